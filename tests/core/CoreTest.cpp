/*
 * Collects test cases during static initialization, then runs them one after another in main and
 * turns the count of failed checks into the exit code. Each registration object appends to one
 * shared list before main starts. While a case runs, its name and the stack of live row names are
 * kept in globals, which the failure report reads to say where a check failed. The remaining
 * helpers give cases temporary folders, byte-exact file access and printable values.
 */
#include "CoreTest.h"

#include <chrono>
#include <exception>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <random>

namespace coretest {

namespace {

struct Case
{
    const char* name;
    CaseFunction run;
};

// The list is a local static because registrations run from static constructors in several source
// files, whose order across files is unspecified. The first call builds the vector, so no
// registration can reach it unconstructed.
std::vector<Case>& cases()
{
    static std::vector<Case> all;
    return all;
}

// Holds the pointer without copying; CORE_CASE passes a string literal, which lives as long as the
// program.
const char* currentCase = "";
std::vector<std::string> rows;
int failures = 0;

} // namespace

Register::Register(const char* name, CaseFunction run)
{
    cases().push_back({name, run});
}

void fail(const char* file, int line, const std::string& what)
{
    ++failures;
    std::cout << "FAIL: " << currentCase;
    for (const std::string& row : rows)
        std::cout << " [" << row << "]";
    std::cout << "\n  " << file << ":" << line << ": " << what << std::endl;
}

Row::Row(std::string name)
{
    rows.push_back(std::move(name));
}

Row::~Row()
{
    // Rows are scoped objects, so they end in reverse order and the last name is this one's. When
    // a case throws, unwinding pops its rows before main's handler calls fail, so that report
    // names the case but no row.
    rows.pop_back();
}

std::string show(const std::string& bytes)
{
    std::string out = "\"";
    for (const char c : bytes) {
        // Plain char may be signed: without the cast, byte 0xE6 would be negative, and would be
        // printed sign-extended instead of as \xE6.
        const auto byte = static_cast<unsigned char>(c);
        if (byte == '\\' || byte == '"') {
            out += '\\';
            out += c;
        } else if (byte >= 0x20 && byte < 0x7F) {
            out += c;
        } else {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", byte);
            out += hex;
        }
    }
    return out + "\"";
}

std::string show(TextView text)
{
    std::string out = "u\"";
    for (const char16_t c : text) {
        // Quotes and backslashes become hex here, unlike in the byte version: a double quote
        // prints as \x22.
        if (c < 0x20 || c == u'\\' || c == u'"') {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", unsigned(c));
            out += escaped;
        } else {
            out += utf8FromText(TextView(&c, 1));
        }
    }
    return out + "\"";
}

TemporaryFolder::TemporaryFolder()
{
    std::random_device random;
    const auto base = std::filesystem::temp_directory_path();
    for (int attempt = 0; attempt < 100; ++attempt) {
        const auto candidate =
            base / ("launcher-core-test-" + std::to_string(random() % 1000000000));
        std::error_code error;
        // Returns false when the name is already taken as well as on an error, so both lead to
        // another random name until 100 tries are used up.
        if (std::filesystem::create_directory(candidate, error)) {
            folder = candidate;
            return;
        }
    }
    std::cerr << "cannot make a temporary folder in " << base << std::endl;
    std::exit(1);
}

TemporaryFolder::~TemporaryFolder()
{
    std::error_code error;
    // Files a case made read-only must go too.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder, error))
        std::filesystem::permissions(entry.path(), std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, error);
    std::filesystem::remove_all(folder, error);
}

Text TemporaryFolder::file(const std::string& name) const
{
    return textOf(folder / name);
}

Text TemporaryFolder::asProgramFolder() const
{
    Text text = textOf(folder);
    text += char16_t(std::filesystem::path::preferred_separator);
    return text;
}

Text textOf(const std::filesystem::path& path)
{
    return path.u16string();
}

std::filesystem::path pathOf(TextView text)
{
    return std::filesystem::path(std::u16string(text));
}

std::string readBytes(TextView path)
{
    // Binary mode keeps CR LF and ^Z as they are on Windows, which the byte-for-byte comparisons
    // depend on.
    std::ifstream file(pathOf(path), std::ios::binary);
    if (!file)
        return "<missing>";
    return std::string(std::istreambuf_iterator<char>(file), {});
}

void writeBytes(TextView path, const std::string& bytes)
{
    std::ofstream file(pathOf(path), std::ios::binary | std::ios::trunc);
    file.write(bytes.data(), std::streamsize(bytes.size()));
}

bool exists(TextView path)
{
    std::error_code error;
    return std::filesystem::exists(pathOf(path), error);
}

std::string dataFile(const std::string& name)
{
    std::ifstream file(std::filesystem::path(LAUNCHER_TEST_DATA) / name, std::ios::binary);
    if (!file) {
        std::cerr << "missing test data " << name << std::endl;
        // Ends the whole program, so no later case runs and no summary is printed.
        std::exit(1);
    }
    return std::string(std::istreambuf_iterator<char>(file), {});
}

std::string utf16(TextView text, bool bigEndian)
{
    std::string bytes = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
    for (const char16_t c : text) {
        const char high = char(c >> 8);
        const char low = char(c & 0xFF);
        // 星 is U+661F: 66 1F in big endian, 1F 66 in little endian.
        bytes += bigEndian ? high : low;
        bytes += bigEndian ? low : high;
    }
    return bytes;
}

Text u8(const char* utf8)
{
    return textFromUtf8(utf8);
}

} // namespace coretest

int main(int argc, char** argv)
{
    using namespace coretest;
    int run = 0;
    for (const Case& each : cases()) {
        bool wanted = argc < 2;
        for (int i = 1; i < argc; ++i)
            wanted = wanted || std::string(argv[i]) == each.name;
        if (!wanted)
            continue;
        currentCase = each.name;
        // The total runs across all cases, so a case passed only if it left this number unchanged.
        const int before = failures;
        const auto start = std::chrono::steady_clock::now();
        // A case that throws fails, and the cases after it still run.
        try {
            each.run();
        } catch (const std::exception& error) {
            fail(__FILE__, __LINE__, std::string("the case threw: ") + error.what());
        } catch (...) {
            fail(__FILE__, __LINE__, "the case threw something that is no std::exception");
        }
        const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                            std::chrono::steady_clock::now() - start)
                            .count();
        std::cout << (failures == before ? "PASS: " : "FAIL: ") << each.name << " (" << ms << " ms)"
                  << std::endl;
        ++run;
    }
    std::cout << run << " cases, " << failures << " failed checks" << std::endl;
    // Requiring at least one run makes a mistyped case name exit with 1 instead of passing with
    // nothing checked.
    return failures == 0 && run > 0 ? 0 : 1;
}
