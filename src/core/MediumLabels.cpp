#include "MediumLabels.h"

namespace {

bool isBlank(char16_t c)
{
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n' || c == 0x3000 || c == 0xA0;
}

// The title with blanks around it dropped and every run of blanks inside it one blank.
Text tidied(TextView title)
{
    Text out;
    bool blank = false;
    for (const char16_t c : title) {
        if (isBlank(c)) {
            blank = !out.empty();
            continue;
        }
        if (blank)
            out += u' ';
        blank = false;
        out += c;
    }
    return out;
}

// At most `units` code units of `text`, never half of a surrogate pair, without blanks at the end.
Text cut(Text text, std::size_t units)
{
    if (text.size() > units) {
        std::size_t end = units;
        if (end > 0 && text[end - 1] >= 0xD800 && text[end - 1] <= 0xDBFF)
            --end;
        text.resize(end);
    }
    while (!text.empty() && text.back() == u' ')
        text.pop_back();
    return text;
}

std::string isoVolumeIdOf(TextView title)
{
    std::string id;
    bool gap = false;
    for (const char16_t c : title) {
        char ascii = 0;
        if (c >= u'a' && c <= u'z')
            ascii = char(c - u'a' + 'A');
        else if ((c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9'))
            ascii = char(c);
        // Full-width Latin letters and digits, as Chinese titles write them, are the same letters.
        else if (c >= 0xFF41 && c <= 0xFF5A)
            ascii = char(c - 0xFF41 + 'A');
        else if ((c >= 0xFF21 && c <= 0xFF3A) || (c >= 0xFF10 && c <= 0xFF19))
            ascii = char(c - 0xFEE0);
        if (!ascii) {
            gap = !id.empty();
            continue;
        }
        if (gap) {
            if (id.size() + 2 > 32)
                break;
            id += '_';
        }
        gap = false;
        if (id.size() + 1 > 32)
            break;
        id += ascii;
    }
    return id.empty() ? std::string("MOVIE") : id;
}

Text jolietVolumeIdOf(const Text& title)
{
    Text id;
    for (std::size_t i = 0; i < title.size(); ++i) {
        const char16_t c = title[i];
        if (c >= 0xD800 && c <= 0xDFFF) {
            // UCS-2 holds no character beyond the basic plane: one "_" for the pair.
            if (c <= 0xDBFF && i + 1 < title.size() && title[i + 1] >= 0xDC00 &&
                title[i + 1] <= 0xDFFF)
                ++i;
            id += u'_';
        } else if (c < 0x20 || c == 0x7F || TextView(u"*/:;?\\").find(c) != TextView::npos) {
            id += u'_';
        } else {
            id += c;
        }
    }
    return cut(id, 16);
}

void appendUtf16Le(std::string& out, TextView text)
{
    for (const char16_t c : text) {
        out += char(c & 0xFF);
        out += char(c >> 8);
    }
}

} // namespace

MediumLabels mediumLabels(TextView title)
{
    const Text tidy = tidied(title);
    if (tidy.empty())
        return {"MOVIE", u"Movie", u"Movie"};
    Text joliet = jolietVolumeIdOf(tidy);
    if (joliet.empty())
        joliet = u"Movie";
    return {isoVolumeIdOf(tidy), joliet, cut(tidy, 32)};
}

std::string autorunInfBytes(TextView label)
{
    Text value(label);
    // Windows' profile functions take one pair of quotes around a value away.
    if (value.size() >= 2 && (value.front() == u'"' || value.front() == u'\'') &&
        value.back() == value.front())
        value = u'"' + value + u'"';
    const Text text =
        u"[autorun]\r\nopen=Launcher.exe\r\nicon=Launcher.exe,0\r\nlabel=" + value + u"\r\n";
    bool ascii = true;
    for (const char16_t c : text)
        ascii = ascii && c < 0x80;
    std::string bytes;
    if (ascii) {
        for (const char16_t c : text)
            bytes += char(c);
        return bytes;
    }
    bytes = "\xFF\xFE";
    appendUtf16Le(bytes, text);
    return bytes;
}

bool setJolietVolumeId(std::string& sector, TextView volumeId)
{
    // A supplementary volume descriptor (type 2, "CD001") whose escape sequences name one of the
    // three UCS-2 levels: "%/@", "%/C", "%/E".
    if (sector.size() < 2048 || sector[0] != 2 || sector.compare(1, 5, "CD001") != 0 ||
        sector[88] != '%' || sector[89] != '/' ||
        (sector[90] != '@' && sector[90] != 'C' && sector[90] != 'E'))
        return false;
    const Text id = jolietVolumeIdOf(tidied(volumeId));
    std::string field;
    for (const char16_t c : id) {
        field += char(c >> 8);
        field += char(c & 0xFF);
    }
    // The rest of the field is UCS-2 blanks.
    while (field.size() < 32)
        field += std::string("\0 ", 2);
    sector.replace(40, 32, field);
    return true;
}
