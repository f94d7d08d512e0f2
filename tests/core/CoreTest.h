#pragma once

// A small test harness for the launcher's portable core, so that the same cases run in the Linux
// build and, under Wine, in the Windows build. Cases register themselves; a table's rows are
// checked inside a ROW scope that names them in failures; a failed check reports and the case
// goes on. Run a test program with names of cases to run only those.

#include "Text.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace coretest {

using CaseFunction = void (*)();

struct Register
{
    Register(const char* name, CaseFunction run);
};

// Reports a failed check of the current case (and row).
void fail(const char* file, int line, const std::string& what);

// Names the row of a table being checked while it lives.
class Row
{
public:
    explicit Row(std::string name);
    ~Row();
    Row(const Row&) = delete;
    Row& operator=(const Row&) = delete;
};

// Readable forms of values for failure messages.
std::string show(const std::string& bytes);
std::string show(TextView text);
inline std::string show(const Text& text)
{
    return show(TextView(text));
}
inline std::string show(const char16_t* text)
{
    return show(TextView(text));
}
inline std::string show(const char* bytes)
{
    return show(std::string(bytes));
}
inline std::string show(bool value)
{
    return value ? "true" : "false";
}
template <typename Value> std::string show(const std::optional<Value>& value)
{
    return value ? show(*value) : std::string("(missing)");
}
template <typename Number> std::string show(Number value)
{
    std::ostringstream out;
    out << value;
    return out.str();
}

template <typename A, typename B>
void checkEqual(const A& actual, const B& expected, const char* actualText, const char* file,
                int line)
{
    if (!(actual == expected))
        fail(file, line,
             std::string(actualText) + "\n    actual:   " + show(actual) +
                 "\n    expected: " + show(expected));
}

// A folder of the test's own under the system's temporary folder (TMPDIR where it is set),
// removed with everything in it when the object goes.
class TemporaryFolder
{
public:
    TemporaryFolder();
    ~TemporaryFolder();
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;

    const std::filesystem::path& path() const { return folder; }
    // The full path of `name` in the folder, as the launcher's texts hold paths.
    Text file(const std::string& name) const;
    // The folder as a program folder: with its trailing separator.
    Text asProgramFolder() const;

private:
    std::filesystem::path folder;
};

// A path as the launcher's texts hold it.
Text textOf(const std::filesystem::path& path);
std::filesystem::path pathOf(TextView text);

// Whole files, as bytes. A missing file reads as "<missing>".
std::string readBytes(TextView path);
void writeBytes(TextView path, const std::string& bytes);
bool exists(TextView path);

// The bytes of a file of the test data folder (tests/data).
std::string dataFile(const std::string& name);

// `text` as a UTF-16 file with its byte-order mark.
std::string utf16(TextView text, bool bigEndian = false);

// UTF-8 literals as texts: u8("星際旅程").
Text u8(const char* utf8);

} // namespace coretest

#define CORE_CASE(name)                                                                            \
    static void name();                                                                            \
    static const coretest::Register name##Registered(#name, name);                                 \
    static void name()

#define CHECK(condition)                                                                           \
    do {                                                                                           \
        if (!(condition))                                                                          \
            coretest::fail(__FILE__, __LINE__, #condition);                                        \
    } while (false)

#define CHECK_EQ(actual, expected)                                                                 \
    coretest::checkEqual((actual), (expected), #actual, __FILE__, __LINE__)

#define ROW(name) const coretest::Row row_(name)
