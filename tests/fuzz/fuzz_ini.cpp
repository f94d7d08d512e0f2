// Fuzz target for the settings file layer: arbitrary file bytes (8-bit, UTF-8 or UTF-16) are
// read and written, and what is written must read back as written while every other key keeps
// the value it had.

#include "IniFile.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace {

const char16_t* const sections[] = {u"Frame", u"Player", u"frame", u""};
const char16_t* const keys[] = {u"FrameName", u"MoviePath", u"WMP", u"powerdvd", u""};

bool isBlank(char16_t c)
{
    return c == u' ' || c == u'\t' || c == u'\v' || c == u'\f' || c == u'\r' || c == u'\x1A';
}

// A value the file can hold exactly: no line break, no blank at either end, not enclosed in
// quotes, and short enough to read back whole.
bool storable(const Text& value)
{
    if (value.find_first_of(u"\r\n") != Text::npos || value.size() > TIniFile::maxValueLength)
        return false;
    if (!value.empty() && (isBlank(value.front()) || isBlank(value.back())))
        return false;
    if (value.size() >= 2 && (value.front() == u'"' || value.front() == u'\'') &&
        value.back() == value.front())
        return false;
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    const Text section = sections[data[0] % 4];
    const Text key = keys[(data[0] >> 2) % 5];
    const size_t valueLength = std::min<size_t>(data[1], size - 2);
    const char* valueBytes = reinterpret_cast<const char*>(data) + 2;
    // The value's bytes as UTF-8 or, to reach every code unit, as UTF-16.
    Text value;
    if (data[0] & 0x80) {
        for (size_t i = 0; i + 1 < valueLength; i += 2)
            value += char16_t(uint8_t(valueBytes[i]) | uint8_t(valueBytes[i + 1]) << 8);
    } else {
        value = textFromUtf8(std::string_view(valueBytes, valueLength));
    }
    const std::string file(valueBytes + valueLength, size - 2 - valueLength);

    if (const auto found = iniValue(file, section, key)) {
        if (found->size() > TIniFile::maxValueLength)
            std::abort();
        (void)parseIniInteger(*found);
    }

    if (key.empty() || section.empty())
        return 0; // names the program never writes
    const auto written = iniWithValue(file, section, key, value);
    if (!written) {
        // Refused are a line break, and an 8-bit file (code page 950 or UTF-8) whose other bytes
        // that are no text UTF-16 would lose, when the value needs the file to become UTF-16.
        const IniEncoding encoding = iniEncoding(file);
        if (!iniValueRefusal(key, value).empty() || encoding == IniEncoding::CodePage950 ||
            encoding == IniEncoding::Utf8)
            return 0;
        std::abort();
    }
    // A UTF-16 file stays in its byte order; any other file stays as it is or becomes UTF-16LE.
    const IniEncoding before = iniEncoding(file);
    const IniEncoding after = iniEncoding(*written);
    if ((before == IniEncoding::Utf16LE || before == IniEncoding::Utf16BE) && after != before)
        std::abort();
    if (storable(value)) {
        const auto back = iniValue(*written, section, key);
        if (!back || *back != value)
            std::abort();
        // Writing the same value again changes nothing.
        if (iniWithValue(*written, section, key, value) != written)
            std::abort();
    }
    // Every other key reads as it did.
    for (const char16_t* otherSection : {u"Frame", u"Player"}) {
        for (const char16_t* otherKey : {u"FrameName", u"WMP", u"K"}) {
            if (sameTextIgnoringCase(otherSection, section) && sameTextIgnoringCase(otherKey, key))
                continue;
            if (iniValue(file, otherSection, otherKey) !=
                iniValue(*written, otherSection, otherKey))
                std::abort();
        }
    }
    return 0;
}
