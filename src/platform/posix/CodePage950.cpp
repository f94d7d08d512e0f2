#include "CodePage950.h"

#include <unicode/ucnv.h>
#include <unicode/ucnv_err.h>

#include <memory>

namespace {

// ICU's "windows-950-2000" is code page 950 as Windows maps it; other Big5 tables on this system
// (Qt's, glibc's) map several hundred of its codes otherwise.
struct ConverterClose
{
    void operator()(UConverter* converter) const { ucnv_close(converter); }
};
using Converter = std::unique_ptr<UConverter, ConverterClose>;

Converter openConverter(bool stopAtErrors)
{
    UErrorCode status = U_ZERO_ERROR;
    Converter converter(ucnv_open("windows-950-2000", &status));
    if (U_FAILURE(status) || !converter)
        return nullptr;
    status = U_ZERO_ERROR;
    // A character without a code stops the conversion instead of becoming "?".
    ucnv_setFromUCallBack(converter.get(), UCNV_FROM_U_CALLBACK_STOP, nullptr, nullptr, nullptr,
                          &status);
    if (stopAtErrors) {
        status = U_ZERO_ERROR;
        ucnv_setToUCallBack(converter.get(), UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr,
                            &status);
    }
    return converter;
}

bool decodeWith(UConverter* converter, std::string_view bytes, Text* text)
{
    // Each byte gives at most one unit.
    text->assign(bytes.size() + 1, u'\0');
    UChar* const begin = reinterpret_cast<UChar*>(text->data());
    UChar* target = begin;
    const char* source = bytes.data();
    UErrorCode status = U_ZERO_ERROR;
    ucnv_toUnicode(converter, &target, begin + text->size(), &source, bytes.data() + bytes.size(),
                   nullptr, true, &status);
    text->resize(std::size_t(target - begin));
    return U_SUCCESS(status);
}

} // namespace

Text decodeCodePage950(std::string_view bytes, bool* valid)
{
    Text text;
    if (valid)
        *valid = true;
    if (const Converter strict = openConverter(true);
        strict && decodeWith(strict.get(), bytes, &text))
        return text;
    if (valid)
        *valid = false;
    if (const Converter lenient = openConverter(false);
        lenient && decodeWith(lenient.get(), bytes, &text))
        return text;
    // No converter at all: each byte stands for itself, so nothing is lost.
    return Text(bytes.begin(), bytes.end());
}

std::optional<std::string> encodeCodePage950(TextView text)
{
    const Converter converter = openConverter(true);
    if (!converter)
        return std::nullopt;
    std::string bytes(text.size() * 4 + 1, '\0');
    UErrorCode status = U_ZERO_ERROR;
    const int32_t length =
        ucnv_fromUChars(converter.get(), bytes.data(), int32_t(bytes.size()),
                        reinterpret_cast<const UChar*>(text.data()), int32_t(text.size()), &status);
    if (U_FAILURE(status))
        return std::nullopt;
    bytes.resize(std::size_t(length));
    // Best-fit codes read back as another character: they are no code of this character.
    if (decodeCodePage950(bytes) != text)
        return std::nullopt;
    return bytes;
}
