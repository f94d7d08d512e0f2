#pragma once

#include "Text.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// An initialization file read and written the way Windows does it, one value at a time. The
// object holds no state but the file's name: every call goes straight to the file.
//
// Encodings: a file that starts with a byte-order mark of UTF-16 (little or big endian) is
// UTF-16; one that starts with the UTF-8 mark, or whose bytes are valid UTF-8 and not all ASCII,
// is UTF-8; any other file is in code page 950 (Traditional Chinese), mapped exactly as Windows
// maps it.
//
// Reading: CR LF, LF and a lone CR each end a line. Section and key names match without regard
// to letter case; the first section of a name counts, and in it the first entry of a name. A line
// whose first non-blank character is ";" is a comment. A line that starts with "[" and holds a "]"
// opens a section whose name runs to the last "]" on the line; without a "]" it is no header. A
// line with "=" is a key (split at the first "="); any other line that is not blank is an entry
// without a value, which is found by its name and reads as missing, so it hides a later key of the
// same name, as on Windows. Blanks (space, tab, vertical tab, form feed and ^Z) around names and
// values are removed, then one pair of quotation marks enclosing the whole value. At most 2047
// characters of a value are returned.
//
// Writing: an existing entry is replaced in place, a new key goes after the last entry of its
// section, a new section goes at the end of the file (before a closing ^Z), and a missing file is
// created (see NewIniFileForm). Every other byte of the file is kept, with each line's own line
// end; added lines use the line end of the file's first line (LF where it has none). A value goes
// into the file in the file's own encoding; where that encoding cannot hold it (a character code
// page 950 lacks, or code page 950 bytes that would make the file read as UTF-8), the file is
// rewritten as UTF-16LE with a byte-order mark, which Windows reads natively, every line keeping
// its text and line end; a code page 950 file holding bytes that are no text is then refused rather
// than changed. A value holding a line break is refused.
//
// A write holds the file's save lock (see Files.h) from its read to the replacement, so that
// saves of other processes neither interleave nor get lost, and replaces the file atomically; a
// write that fails raises LauncherError("Unable to write to <path>...") and leaves the file as it
// was. Files larger than maxFileSize, and paths that name no regular file, are refused with a
// message that says so; a file that is missing reads as empty.
class TIniFile
{
public:
    explicit TIniFile(Text fileName) : path(std::move(fileName)) {}

    const Text& fileName() const { return path; }

    // The value of `key` in `section`, or `defaultValue` when either is missing.
    Text ReadString(TextView section, TextView key, TextView defaultValue) const;

    // The value read as an integer (see parseIniInteger): true unless it is 0; `defaultValue`
    // when the key is missing or its value is not an integer.
    bool ReadBool(TextView section, TextView key, bool defaultValue) const;

    // Stores `value` as the key's value ("key=value", no blanks around the "="); a value that
    // reading would take a pair of quotes off is written in one more pair ("key=\"\"v\"\"").
    void WriteString(TextView section, TextView key, TextView value);

    // Stores "1" for true and "0" for false.
    void WriteBool(TextView section, TextView key, bool value);

    // The longest value, in characters (UTF-16 code units), that reading returns.
    static constexpr std::size_t maxValueLength = 2047;
    // The largest settings file read: far beyond any real one (a few hundred bytes), small enough
    // that a wrong file given as settings cannot hold up the start.
    static constexpr std::uint64_t maxFileSize = 1024 * 1024;

private:
    Text path;
};

// The form of a file that a write makes from nothing (there was none, or it was empty).
enum class NewIniFileForm
{
    // The rules above: LF line ends, ASCII, code page 950, or UTF-16LE where that lacks a
    // character.
    Plain,
    // Windows' own: UTF-16LE with a byte-order mark and CR LF line ends, which Windows' profile
    // functions read alike under every system code page (code page 950 bytes, and LF line ends in
    // some tools, are misread on an English Windows). What the Windows launcher makes; it also
    // turns a file of ASCII alone into UTF-16LE (its line ends kept) where a save adds other text.
    Windows,
};

// One key to write.
struct IniWrite
{
    Text section;
    Text key;
    Text value;
};

// Writes several keys in one replacement of the file, with the bytes the same writes made one
// after the other would leave: a crash leaves the old file or the new one, never a mix. A value
// that no settings file can hold refuses the whole write before anything changes.
//
// Saves of one file wait for each other (see SaveLock). Where they cannot (the medium offers no
// lock, the lock file cannot be made), the save is made all the same and returns what to tell the
// user: that a save made at the same moment by another program may have been lost. Otherwise
// it returns an empty text.
Text writeIniValues(TextView path, const std::vector<IniWrite>& writes,
                    NewIniFileForm form = NewIniFileForm::Plain);

// The same, with the keys chosen from the file's bytes as the save reads them under its lock
// (where a key goes may depend on what the file holds).
using IniWritesFor = std::function<std::vector<IniWrite>(std::string_view file)>;
Text writeIniValues(TextView path, const IniWritesFor& writesFor,
                    NewIniFileForm form = NewIniFileForm::Plain);

// The raw bytes of a settings file, read as TIniFile reads it: empty for a missing file, and a
// LauncherError naming the file for one that is too large, no regular file, or unreadable.
std::string readIniFile(TextView path);

enum class IniEncoding
{
    Utf8,
    CodePage950,
    Utf16LE,
    Utf16BE
};

// The encoding a file's bytes are read in (see above).
IniEncoding iniEncoding(std::string_view file);

// A file's entries, parsed once for many look-ups.
class IniContent
{
public:
    explicit IniContent(std::string_view file);
    ~IniContent();
    IniContent(IniContent&&) noexcept;
    IniContent& operator=(IniContent&&) noexcept;

    // The value of `key` in `section` as reading returns it, or nothing when it is missing.
    std::optional<Text> value(TextView section, TextView key) const;

    // Whether the file has a section of that name.
    bool hasSection(TextView section) const;

private:
    struct Entries;
    std::unique_ptr<Entries> entries;
};

// The rules above on a file's bytes, without the file.
std::optional<Text> iniValue(std::string_view file, TextView section, TextView key);

// The file's bytes with the keys set, every other line kept. Nothing, and the reason in
// `refusal`, when the file cannot hold a value.
std::optional<std::string> iniWithValues(std::string_view file, const std::vector<IniWrite>& writes,
                                         Text* refusal = nullptr);
std::optional<std::string> iniWithValue(std::string_view file, TextView section, TextView key,
                                        TextView value, Text* refusal = nullptr);

// Why no settings file can hold `value` as the value of `key`, or an empty text when one can.
Text iniValueRefusal(TextView key, TextView value);

// Reads an integer as the flags of a settings file hold it: after leading blanks, decimal with an
// optional sign, or hexadecimal without a sign after "$", "x", "X", "0x" or "0X". Decimal values
// outside the 32-bit range, more than eight hexadecimal digits after leading zeros, and any other
// text give no value.
std::optional<std::int32_t> parseIniInteger(TextView text);
