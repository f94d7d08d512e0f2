#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include <optional>

// An initialization file read and written the way Windows does it, one value at a time. The
// object holds no state but the file's name: every call goes straight to the file.
//
// Encodings: a file that starts with a byte-order mark of UTF-16 (little or big endian) is
// UTF-16; one that starts with the UTF-8 mark, or whose bytes are valid UTF-8 and not all ASCII,
// is UTF-8; any other file is in code page 950 (Traditional Chinese), mapped exactly as Windows
// maps it.
//
// Reading: only LF ends a line. Section and key names match without regard to letter case; the
// first section of a name, and its first key of a name, win. A line whose first non-blank
// character is ";" is a comment. A line that starts with "[" and holds a "]" opens a section
// whose name runs to the last "]" on the line; without a "]" it is no header. A line with "="
// holds a key (split at the first "="), and any other line is ignored. Blanks (space, tab,
// vertical tab, form feed, CR and ^Z) around names and values are removed, then one pair of
// quotation marks enclosing the whole value. At most 2047 characters of a value are returned.
//
// Writing: an existing key is replaced in place, a new key goes after the last key of its
// section, a new section goes at the end of the file (before a closing ^Z), and a missing file is
// created. Every other byte of the file is kept, and added lines use the line end the file
// already uses. A value goes into the file in the file's own encoding; where that encoding
// cannot hold it (a character code page 950 lacks, or code page 950 bytes that would make the
// file read as UTF-8), the file is rewritten as UTF-16LE with a byte-order mark, which Windows
// reads natively, every line keeping its text and line end. A value holding a line break is
// refused. The file is replaced atomically; a write that fails raises
// LauncherError("Unable to write to <path>...") and leaves the file as it was.
class TIniFile
{
public:
    explicit TIniFile(QString fileName) : path(std::move(fileName)) {}

    const QString& fileName() const { return path; }

    // The value of `key` in `section`, or `defaultValue` when either is missing.
    QString ReadString(const QString& section, const QString& key,
                       const QString& defaultValue) const;

    // The value read as an integer (see parseIniInteger): true unless it is 0; `defaultValue`
    // when the key is missing or its value is not an integer.
    bool ReadBool(const QString& section, const QString& key, bool defaultValue) const;

    // Stores `value` as the key's value ("key=value", no blanks around the "=").
    void WriteString(const QString& section, const QString& key, const QString& value);

    // Stores "1" for true and "0" for false.
    void WriteBool(const QString& section, const QString& key, bool value);

    // Raises the error WriteString would raise for a value no settings file can hold, so that a
    // caller writing several keys can refuse before it changes anything.
    void CheckValue(const QString& key, const QString& value) const;

    // The longest value, in characters (UTF-16 code units), that reading returns.
    static constexpr qsizetype maxValueLength = 2047;

private:
    QString path;
};

enum class IniEncoding
{
    Utf8,
    CodePage950,
    Utf16LE,
    Utf16BE
};

// The encoding a file's bytes are read in (see above).
IniEncoding iniEncoding(QByteArrayView file);

// The rules above on a file's bytes, without the file.
//
// The value of `key` in `section` as reading returns it (blanks and enclosing quotes removed,
// at most maxValueLength characters), or nothing when the key or its section is missing.
std::optional<QString> iniValue(const QByteArray& file, QStringView section, QStringView key);

// The file's bytes with `key` in `section` set to `value`, every other line kept. Nothing, and
// the reason in `refusal`, when no settings file can hold the value.
std::optional<QByteArray> iniWithValue(const QByteArray& file, QStringView section, QStringView key,
                                       QStringView value, QString* refusal = nullptr);

// Why no settings file can hold `value` as the value of `key`, or an empty text when one can.
QString iniValueRefusal(QStringView key, QStringView value);

// Reads an integer as the flags of a settings file hold it: after leading blanks, decimal with an
// optional sign, or hexadecimal without a sign after "$", "x", "X", "0x" or "0X". Decimal values
// outside the 32-bit range, more than eight hexadecimal digits after leading zeros, and any other
// text give no value.
std::optional<qint32> parseIniInteger(QByteArrayView text);

// Code page 950 as Windows maps it, both ways.
QString decodeCodePage950(QByteArrayView bytes);
// The bytes of `text` in code page 950, or nothing when a character has no code there that reads
// back as the same character.
std::optional<QByteArray> encodeCodePage950(QStringView text);
