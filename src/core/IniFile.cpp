#include "IniFile.h"

#include "AtomicFile.h"
#include "LauncherError.h"

#include <QFile>
#include <QStringDecoder>
#include <QStringEncoder>

#include <cstring>

namespace {

constexpr char utf8Bom[] = "\xEF\xBB\xBF";

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

QByteArrayView trimmed(QByteArrayView text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isBlank(text[begin]))
        ++begin;
    while (end > begin && isBlank(text[end - 1]))
        --end;
    return text.sliced(begin, end - begin);
}

bool sameName(QByteArrayView a, QByteArrayView b)
{
    return qstrnicmp(a.data(), a.size(), b.data(), b.size()) == 0;
}

// One line of the file: [begin, end) is its text, `next` is where the following line starts.
struct Line
{
    qsizetype begin;
    qsizetype end;
    qsizetype next;
    bool terminated() const { return next > end; }
};

// Walks the lines of a file's bytes; CRLF, LF and a lone CR each end a line.
class LineReader
{
public:
    explicit LineReader(const QByteArray& bytes) : data(bytes)
    {
        if (data.startsWith(utf8Bom))
            position = 3;
    }

    bool next(Line* line)
    {
        if (position >= data.size())
            return false;
        const char* start = data.constData() + position;
        const qsizetype left = data.size() - position;
        qsizetype length = 0;
        while (length < left && start[length] != '\n' && start[length] != '\r')
            ++length;
        line->begin = position;
        line->end = position + length;
        qsizetype after = line->end;
        if (after < data.size()) {
            if (data[after] == '\r' && after + 1 < data.size() && data[after + 1] == '\n')
                after += 2;
            else
                after += 1;
        }
        line->next = after;
        position = after;
        return true;
    }

private:
    const QByteArray& data;
    qsizetype position = 0;
};

enum class LineKind { Other, Section, Key };

struct ParsedLine
{
    LineKind kind = LineKind::Other;
    QByteArrayView name;
    QByteArrayView value;
};

ParsedLine parse(const QByteArray& data, const Line& line)
{
    const QByteArrayView text = trimmed(QByteArrayView(data).sliced(line.begin, line.end - line.begin));
    ParsedLine parsed;
    if (text.isEmpty() || text.front() == ';')
        return parsed;
    if (text.front() == '[') {
        const QByteArrayView inside = text.sliced(1);
        const qsizetype close = inside.indexOf(']');
        parsed.kind = LineKind::Section;
        parsed.name = trimmed(close < 0 ? inside : inside.first(close));
        return parsed;
    }
    const qsizetype equals = text.indexOf('=');
    if (equals < 0)
        return parsed;
    parsed.kind = LineKind::Key;
    parsed.name = trimmed(text.first(equals));
    parsed.value = trimmed(text.sliced(equals + 1));
    return parsed;
}

// Where a key is, or would go, in a file's bytes.
struct Location
{
    bool sectionFound = false;
    bool keyFound = false;
    Line keyLine{};
    QByteArrayView value;
    // Where a new key line of the section goes, and whether the line before it lacks a line end.
    qsizetype insertAt = 0;
    bool insertAfterUnterminated = false;
};

Location locate(const QByteArray& data, QByteArrayView section, QByteArrayView key)
{
    Location found;
    LineReader reader(data);
    Line line;
    bool inSection = false;
    while (reader.next(&line)) {
        const ParsedLine parsed = parse(data, line);
        if (parsed.kind == LineKind::Section) {
            if (inSection)
                break; // only the first section of the name counts
            if (sameName(parsed.name, section)) {
                inSection = true;
                found.sectionFound = true;
                found.insertAt = line.next;
                found.insertAfterUnterminated = !line.terminated();
            }
        } else if (inSection && parsed.kind == LineKind::Key) {
            found.insertAt = line.next;
            found.insertAfterUnterminated = !line.terminated();
            if (sameName(parsed.name, key)) {
                found.keyFound = true;
                found.keyLine = line;
                found.value = parsed.value;
                return found;
            }
        }
    }
    return found;
}

// The line end a file already uses: that of its first line, LF where it has none.
QByteArray lineEndOf(const QByteArray& data)
{
    for (qsizetype i = 0; i < data.size(); ++i) {
        if (data[i] == '\n')
            return "\n";
        if (data[i] == '\r')
            return i + 1 < data.size() && data[i + 1] == '\n' ? "\r\n" : "\r";
    }
    return "\n";
}

bool isValidUtf8(QByteArrayView bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // decode() converts only when its result becomes a string.
    const QString decoded = decoder.decode(bytes);
    return !decoder.hasError();
}

// Drops the bytes of a UTF-8 sequence that a cut at `length` split, so the text stays valid.
QByteArrayView cutAtCharacter(QByteArrayView bytes, qsizetype length)
{
    if (!isValidUtf8(bytes))
        return bytes.first(length);
    while (length > 0 && (uchar(bytes[length]) & 0xC0) == 0x80)
        --length;
    return bytes.first(length);
}

QByteArrayView unquoted(QByteArrayView value)
{
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
        value.back() == value.front())
        return value.sliced(1, value.size() - 2);
    return value;
}

// Reads the whole file; a missing or unreadable file reads as empty.
QByteArray readFile(const QString& path, bool* readable = nullptr)
{
    QFile file(path);
    if (!file.exists()) {
        if (readable)
            *readable = true;
        return {};
    }
    const bool opened = file.open(QIODevice::ReadOnly);
    if (readable)
        *readable = opened;
    return opened ? file.readAll() : QByteArray();
}

// The bytes to store for `value` in a file: files written on Windows in code page 950 (bytes
// that are not valid UTF-8) get their new values in that code page too, where it can hold them.
QByteArray encodeFor(const QByteArray& file, const QString& value)
{
    if (!isValidUtf8(file)) {
        QStringEncoder big5("CP950");
        if (big5.isValid()) {
            QByteArray bytes = big5.encode(value);
            if (!big5.hasError())
                return bytes;
        }
    }
    return value.toUtf8();
}

int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

} // namespace

std::optional<qint32> parseIniInteger(QByteArrayView text)
{
    qsizetype i = 0;
    while (i < text.size() && isBlank(text[i]))
        ++i;
    text = text.sliced(i);
    if (text.isEmpty())
        return std::nullopt;

    qsizetype hexStart = -1;
    if (text.front() == '$' || text.front() == 'x' || text.front() == 'X')
        hexStart = 1;
    else if (text.size() >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X'))
        hexStart = 2;

    if (hexStart > 0) {
        QByteArrayView digits = text.sliced(hexStart);
        if (digits.isEmpty())
            return std::nullopt;
        quint32 value = 0;
        int significant = 0;
        for (char c : digits) {
            const int digit = hexDigit(c);
            if (digit < 0)
                return std::nullopt;
            if (value == 0 && digit == 0)
                continue; // leading zeros do not count
            if (++significant > 8)
                return std::nullopt;
            value = value * 16 + quint32(digit);
        }
        return qint32(value);
    }

    bool negative = false;
    if (text.front() == '+' || text.front() == '-') {
        negative = text.front() == '-';
        text = text.sliced(1);
    }
    if (text.isEmpty())
        return std::nullopt;
    qint64 value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + (c - '0');
        if (value > qint64(1) << 31)
            return std::nullopt;
    }
    if (negative)
        value = -value;
    if (value < INT32_MIN || value > INT32_MAX)
        return std::nullopt;
    return qint32(value);
}

QString decodeIniText(QByteArrayView bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (!utf8.hasError())
        return text;
    QStringDecoder big5("CP950");
    if (big5.isValid())
        return big5.decode(bytes);
    return QString::fromLocal8Bit(bytes);
}

std::optional<QByteArray> iniValue(const QByteArray& file, QByteArrayView section,
                                   QByteArrayView key)
{
    const Location found = locate(file, section, key);
    if (!found.keyFound)
        return std::nullopt;
    QByteArrayView text = unquoted(found.value);
    if (text.size() > TIniFile::maxValueLength)
        text = cutAtCharacter(text, TIniFile::maxValueLength);
    return text.toByteArray();
}

QByteArray iniWithValue(const QByteArray& file, QByteArrayView section, QByteArrayView key,
                        QByteArrayView value)
{
    const QByteArray newLine = key.toByteArray() + '=' + value.toByteArray();
    const QByteArray lineEnd = lineEndOf(file);
    const Location found = locate(file, section, key);
    const QByteArrayView bytes(file);

    QByteArray result;
    result.reserve(file.size() + newLine.size() + section.size() + 8);
    if (found.keyFound) {
        result.append(bytes.first(found.keyLine.begin));
        result.append(newLine);
        result.append(bytes.sliced(found.keyLine.end));
    } else if (found.sectionFound) {
        result.append(bytes.first(found.insertAt));
        if (found.insertAfterUnterminated)
            result.append(lineEnd);
        result.append(newLine).append(lineEnd);
        result.append(bytes.sliced(found.insertAt));
    } else {
        result.append(file);
        if (!file.isEmpty() && !file.endsWith('\n') && !file.endsWith('\r') && file != utf8Bom)
            result.append(lineEnd);
        result.append('[').append(section).append(']').append(lineEnd);
        result.append(newLine).append(lineEnd);
    }
    return result;
}

QString TIniFile::ReadString(const QString& section, const QString& key,
                             const QString& defaultValue) const
{
    const auto value = iniValue(readFile(path), section.toUtf8(), key.toUtf8());
    return value ? decodeIniText(*value) : defaultValue;
}

bool TIniFile::ReadBool(const QString& section, const QString& key, bool defaultValue) const
{
    const auto value = iniValue(readFile(path), section.toUtf8(), key.toUtf8());
    if (!value)
        return defaultValue;
    const auto number = parseIniInteger(*value);
    return number ? *number != 0 : defaultValue;
}

void TIniFile::WriteString(const QString& section, const QString& key, const QString& value)
{
    bool readable = false;
    const QByteArray data = readFile(path, &readable);
    // A file we cannot read cannot be rewritten without losing what it holds.
    if (!readable ||
        !writeFileAtomically(path, iniWithValue(data, section.toUtf8(), key.toUtf8(),
                                                encodeFor(data, value))))
        throw LauncherError(QStringLiteral("Unable to write to %1").arg(path));
}

void TIniFile::WriteBool(const QString& section, const QString& key, bool value)
{
    WriteString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}
