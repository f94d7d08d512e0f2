#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <optional>

// An initialization file read and written the way Windows does it, one value at a time. The
// object holds no state but the file's name: every call goes straight to the file.
//
// Reading: section and key names match without regard to letter case; the first section of a
// name, and its first key of a name, win. A line whose first non-blank character is ";" is a
// comment, one that starts with "[" opens a section (its name runs to the first "]"), one with
// "=" holds a key (split at the first "="), and any other line is ignored. Blanks around names
// and values are removed, then one pair of quotation marks enclosing the whole value. At most
// 2047 bytes of a value are returned. CRLF, LF and a lone CR all end a line; a UTF-8 byte order
// mark is skipped. Values are UTF-8, or code page 950 (Big5) where they are not valid UTF-8.
//
// Writing: an existing key is replaced in place, a new key goes after the last key of its
// section, a new section goes at the end of the file, and a missing file is created. Every other
// byte of the file is kept, and added lines use the line end the file already uses. The file is
// replaced atomically; a write that fails raises LauncherError("Unable to write to <path>") and
// leaves the file as it was.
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

    // The longest value, in bytes, that reading returns; the rest is dropped.
    static constexpr qsizetype maxValueLength = 2047;

private:
    QString path;
};

// The rules above on a file's bytes, without the file.
//
// The value of `key` in `section` as reading returns it (blanks and enclosing quotes removed,
// at most maxValueLength bytes), or nothing when the key or its section is missing.
std::optional<QByteArray> iniValue(const QByteArray& file, QByteArrayView section,
                                   QByteArrayView key);

// The file's bytes with `key` in `section` set to `value`, every other byte kept.
QByteArray iniWithValue(const QByteArray& file, QByteArrayView section, QByteArrayView key,
                        QByteArrayView value);

// Reads an integer as the flags of a settings file hold it: after leading blanks, decimal with an
// optional sign, or hexadecimal without a sign after "$", "x", "X", "0x" or "0X". Decimal values
// outside the 32-bit range, more than eight hexadecimal digits after leading zeros, and any other
// text give no value.
std::optional<qint32> parseIniInteger(QByteArrayView text);

// Turns the bytes of a value into text: UTF-8 where they are valid UTF-8, code page 950 (the
// Traditional Chinese code page of files written on Windows) otherwise.
QString decodeIniText(QByteArrayView bytes);
