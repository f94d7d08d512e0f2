// Fuzz target for the settings file layer: arbitrary file bytes are read and written, and what
// is written must read back as written.

#include "IniFile.h"

#include <QByteArray>

#include <cstdint>
#include <cstdlib>

namespace {

const char* const sections[] = {"Frame", "Player", "frame", ""};
const char* const keys[] = {"FrameName", "MoviePath", "WMP", "powerdvd", ""};

// A value the file can hold exactly: no line break, no blank at either end, not enclosed in
// quotes, and short enough to read back whole.
bool storable(const QByteArray& value)
{
    if (value.contains('\n') || value.contains('\r') || value.size() > TIniFile::maxValueLength)
        return false;
    if (!value.isEmpty() && (value.front() == ' ' || value.front() == '\t' ||
                             value.back() == ' ' || value.back() == '\t'))
        return false;
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
        value.back() == value.front())
        return false;
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    const char* section = sections[data[0] % 4];
    const char* key = keys[(data[0] >> 2) % 5];
    const size_t valueLength = std::min<size_t>(data[1], size - 2);
    const QByteArray value(reinterpret_cast<const char*>(data) + 2, qsizetype(valueLength));
    const QByteArray file(reinterpret_cast<const char*>(data) + 2 + valueLength,
                          qsizetype(size - 2 - valueLength));

    if (const auto found = iniValue(file, section, key)) {
        if (found->size() > TIniFile::maxValueLength)
            std::abort();
        (void)decodeIniText(*found);
        (void)parseIniInteger(*found);
    }

    if (*key == '\0' || *section == '\0')
        return 0; // names the program never writes
    const QByteArray written = iniWithValue(file, section, key, value);
    if (storable(value)) {
        const auto back = iniValue(written, section, key);
        if (!back || *back != value)
            std::abort();
        // Writing the same value again changes nothing.
        if (iniWithValue(written, section, key, value) != written)
            std::abort();
    }
    return 0;
}
