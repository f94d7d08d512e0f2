#include "CodePage950.h"

#include <windows.h>

namespace {

constexpr UINT codePage950 = 950;
constexpr char16_t replacement = u'\uFFFD';

bool isLeadByte(unsigned char byte)
{
    return byte >= 0x81 && byte <= 0xFE;
}

bool isTrailByte(unsigned char byte)
{
    return (byte >= 0x40 && byte <= 0x7E) || (byte >= 0xA1 && byte <= 0xFE);
}

// The characters of `bytes` as Windows maps them, or false when a byte or pair has none.
bool decodeStrictly(std::string_view bytes, Text& text)
{
    if (bytes.empty()) {
        text.clear();
        return true;
    }
    const int length = ::MultiByteToWideChar(codePage950, MB_ERR_INVALID_CHARS, bytes.data(),
                                             int(bytes.size()), nullptr, 0);
    if (length <= 0)
        return false;
    text.resize(std::size_t(length));
    return ::MultiByteToWideChar(codePage950, MB_ERR_INVALID_CHARS, bytes.data(), int(bytes.size()),
                                 reinterpret_cast<wchar_t*>(text.data()), length) == length;
}

Text decodeSegment(std::string_view bytes, bool* valid)
{
    Text text;
    if (decodeStrictly(bytes, text)) {
        if (valid)
            *valid = true;
        return text;
    }
    if (valid)
        *valid = false;
    // Character by character: a pair whose second byte belongs to a pair but that has no
    // character is one U+FFFD; a first byte followed by anything else is one U+FFFD, and what
    // follows is read afresh. Without the strict flag Windows would give its own default
    // character instead, which no other system reads as "not a character".
    text.clear();
    std::size_t i = 0;
    while (i < bytes.size()) {
        const auto byte = static_cast<unsigned char>(bytes[i]);
        const bool pair = isLeadByte(byte) && i + 1 < bytes.size() &&
                          isTrailByte(static_cast<unsigned char>(bytes[i + 1]));
        const std::size_t width = pair ? 2 : 1;
        Text piece;
        if (decodeStrictly(bytes.substr(i, width), piece))
            text += piece;
        else
            text += replacement;
        i += width;
    }
    return text;
}

std::optional<std::string> encodeSegment(TextView text)
{
    if (text.empty())
        return std::string();
    const auto* wideText = reinterpret_cast<const wchar_t*>(text.data());
    BOOL usedDefault = FALSE;
    // No best fit: a character without a code of its own must not become a look-alike.
    const int length = ::WideCharToMultiByte(codePage950, WC_NO_BEST_FIT_CHARS, wideText,
                                             int(text.size()), nullptr, 0, nullptr, &usedDefault);
    if (length <= 0 || usedDefault)
        return std::nullopt;
    std::string bytes(std::size_t(length), '\0');
    if (::WideCharToMultiByte(codePage950, WC_NO_BEST_FIT_CHARS, wideText, int(text.size()),
                              bytes.data(), length, nullptr, &usedDefault) != length ||
        usedDefault)
        return std::nullopt;
    return bytes;
}

// Windows maps the byte FF, which no pair can hold, to U+F8F8 and back; Wine's table has no
// character for it, so the launcher maps it itself, the same on both.
constexpr char lastByte = '\xFF';
constexpr char16_t lastByteCharacter = u'\uF8F8';

} // namespace

Text decodeCodePage950(std::string_view bytes, bool* valid)
{
    Text text;
    bool allValid = true;
    for (;;) {
        const std::size_t cut = bytes.find(lastByte);
        bool segmentValid = true;
        text += decodeSegment(bytes.substr(0, cut), &segmentValid);
        allValid = allValid && segmentValid;
        if (cut == std::string_view::npos)
            break;
        text += lastByteCharacter;
        bytes.remove_prefix(cut + 1);
    }
    if (valid)
        *valid = allValid;
    return text;
}

std::optional<std::string> encodeCodePage950(TextView text)
{
    std::string bytes;
    for (;;) {
        const std::size_t cut = text.find(lastByteCharacter);
        const std::optional<std::string> segment = encodeSegment(text.substr(0, cut));
        if (!segment)
            return std::nullopt;
        bytes += *segment;
        if (cut == TextView::npos)
            return bytes;
        bytes += lastByte;
        text.remove_prefix(cut + 1);
    }
}
