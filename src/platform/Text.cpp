/*
 * Converts between UTF-8 and UTF-16, and compares, fills in and builds texts, keeping no state
 * between calls. Decoding and validation both step through decodeUtf8At, so they agree on what
 * counts as valid; it reports a length of 0 for a bad sequence. The two append helpers check
 * nothing: their callers pass them only code points up to U+10FFFF that are no surrogates.
 */
#include "Text.h"

namespace {

char32_t foldCase(char32_t c)
{
    if (c >= u'A' && c <= u'Z')
        return c + 32;
    if (c < 0xC0)
        return c;
    if (c <= 0xDE && c != 0xD7) // Latin-1 capitals, not the multiplication sign
        return c + 32;
    if (c >= 0x391 && c <= 0x3AB && c != 0x3A2) // Greek capitals
        return c + 32;
    if (c >= 0x410 && c <= 0x42F) // Cyrillic capitals
        return c + 32;
    // These capitals lie 80 below their small letters, not 32: U+0401 becomes U+0451.
    if (c >= 0x400 && c <= 0x40F)
        return c + 80;
    if (c >= 0xFF21 && c <= 0xFF3A) // full-width Latin capitals
        return c + 32;
    return c;
}

void appendUtf8(std::string& out, char32_t c)
{
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | (c >> 6));
        out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += char(0xE0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xF0 | (c >> 18));
        out += char(0x80 | ((c >> 12) & 0x3F));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
}

void appendUtf16(Text& out, char32_t c)
{
    if (c < 0x10000) {
        out += char16_t(c);
    } else {
        // U+1F600 leaves 0xF600 here, which splits into the units D83D and DE00.
        c -= 0x10000;
        out += char16_t(0xD800 + (c >> 10));
        out += char16_t(0xDC00 + (c & 0x3FF));
    }
}

// The code point of the UTF-8 sequence at `i` and its length, or 0 as the length when the bytes
// there start no valid sequence.
char32_t decodeUtf8At(std::string_view bytes, std::size_t i, std::size_t* length)
{
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(bytes[k]); };
    const unsigned char first = byte(i);
    *length = 0;
    if (first < 0x80) {
        *length = 1;
        return first;
    }
    std::size_t count;
    char32_t c;
    char32_t minimum;
    // C0 and C1 could start only overlong forms, and 80 to BF only continue a sequence, so none of
    // them is accepted as a first byte.
    if (first >= 0xC2 && first <= 0xDF) {
        count = 2;
        c = first & 0x1F;
        minimum = 0x80;
    } else if (first >= 0xE0 && first <= 0xEF) {
        count = 3;
        c = first & 0x0F;
        minimum = 0x800;
    } else if (first >= 0xF0 && first <= 0xF4) {
        count = 4;
        c = first & 0x07;
        minimum = 0x10000;
    } else {
        return 0;
    }
    // Tested before the loop reads on, so a sequence cut off by the end of the bytes is invalid
    // rather than read past.
    if (i + count > bytes.size())
        return 0;
    for (std::size_t k = 1; k < count; ++k) {
        const unsigned char next = byte(i + k);
        if ((next & 0xC0) != 0x80)
            return 0;
        c = c << 6 | (next & 0x3F);
    }
    // The minimum catches overlong forms: E0 80 80 decodes to 0, below the 0x800 a three-byte
    // sequence must reach.
    if (c < minimum || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
        return 0;
    *length = count;
    return c;
}

} // namespace

Text textFromUtf8(std::string_view bytes)
{
    Text text;
    text.reserve(bytes.size());
    std::size_t i = 0;
    while (i < bytes.size()) {
        std::size_t length;
        const char32_t c = decodeUtf8At(bytes, i, &length);
        if (length == 0) {
            text += u'\xFFFD';
            // Only one byte is skipped, so valid text right after it survives: C3 41 gives U+FFFD
            // and then "A".
            ++i;
            continue;
        }
        appendUtf16(text, c);
        i += length;
    }
    return text;
}

std::string utf8FromText(TextView text)
{
    std::string out;
    // Three bytes per unit is the most needed, as a surrogate pair takes four bytes for its two
    // units.
    out.reserve(text.size() * 3);
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t c = text[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            c = 0xFFFD;
        }
        appendUtf8(out, c);
    }
    return out;
}

bool isValidUtf8(std::string_view bytes)
{
    std::size_t i = 0;
    while (i < bytes.size()) {
        std::size_t length;
        decodeUtf8At(bytes, i, &length);
        if (length == 0)
            return false;
        i += length;
    }
    return true;
}

bool sameTextIgnoringCase(TextView a, TextView b)
{
    // Folding maps one unit to one unit, so texts of different lengths can never match.
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i] != b[i] && foldCase(a[i]) != foldCase(b[i]))
            return false;
    }
    return true;
}

Text formatText(TextView pattern, std::initializer_list<TextView> arguments)
{
    Text out;
    out.reserve(pattern.size());
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] == u'%' && i + 1 < pattern.size() && pattern[i + 1] >= u'1' &&
            pattern[i + 1] <= u'9') {
            const std::size_t index = std::size_t(pattern[i + 1] - u'1');
            // Only one digit is read, so "%12" is the first argument followed by "2"; a number
            // without an argument stays in the text as written.
            if (index < arguments.size()) {
                out += *(arguments.begin() + index);
                ++i;
                continue;
            }
        }
        out += pattern[i];
    }
    return out;
}

Text decimalText(std::int64_t value)
{
    const std::string digits = std::to_string(value);
    return Text(digits.begin(), digits.end());
}
