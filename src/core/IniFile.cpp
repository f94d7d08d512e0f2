#include "IniFile.h"

#include "AtomicFile.h"
#include "LauncherError.h"

#include <QFile>
#include <QStringDecoder>

#include <unicode/ucnv.h>
#include <unicode/ucnv_err.h>

#include <string_view>
#include <vector>

namespace {

constexpr char utf8Bom[] = "\xEF\xBB\xBF";
constexpr char utf16LeBom[] = "\xFF\xFE";
constexpr char utf16BeBom[] = "\xFE\xFF";
constexpr char16_t ctrlZ = 0x1A;

using View = std::u16string_view;

View viewOf(const QString& text)
{
    return View(reinterpret_cast<const char16_t*>(text.utf16()), std::size_t(text.size()));
}

QStringView textOf(View units)
{
    return QStringView(units.data(), qsizetype(units.size()));
}

// The blanks Windows removes around names and values; ^Z ends files copied from old discs.
bool isBlank(char16_t c)
{
    return c == ' ' || c == '\t' || c == '\v' || c == '\f' || c == '\r' || c == ctrlZ;
}

View trimmed(View text)
{
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && isBlank(text[begin]))
        ++begin;
    while (end > begin && isBlank(text[end - 1]))
        --end;
    return text.substr(begin, end - begin);
}

// One line of the file: [begin, end) is its text, `next` is where the following line starts.
struct Line
{
    std::size_t begin;
    std::size_t end;
    std::size_t next;
    bool terminated() const { return next > end; }
};

// Walks the lines of a file; only LF ends a line (a CR before it is a blank of the line).
class LineReader
{
public:
    explicit LineReader(View text) : data(text) {}

    bool next(Line* line)
    {
        if (position >= data.size())
            return false;
        std::size_t end = data.find(u'\n', position);
        if (end == View::npos)
            end = data.size();
        line->begin = position;
        line->end = end;
        line->next = end < data.size() ? end + 1 : end;
        position = line->next;
        return true;
    }

private:
    View data;
    std::size_t position = 0;
};

enum class LineKind
{
    Other,
    Section,
    Key
};

struct ParsedLine
{
    LineKind kind = LineKind::Other;
    View name;
    View value;
};

ParsedLine parse(View data, const Line& line)
{
    const View text = trimmed(data.substr(line.begin, line.end - line.begin));
    ParsedLine parsed;
    if (text.empty() || text.front() == ';')
        return parsed;
    if (text.front() == '[') {
        // The name runs to the last "]"; a line without one is no header, but may hold a key.
        const std::size_t close = text.rfind(u']');
        if (close != View::npos && close > 0) {
            parsed.kind = LineKind::Section;
            parsed.name = trimmed(text.substr(1, close - 1));
            return parsed;
        }
    }
    const std::size_t equals = text.find(u'=');
    if (equals == View::npos)
        return parsed;
    parsed.kind = LineKind::Key;
    parsed.name = trimmed(text.substr(0, equals));
    parsed.value = trimmed(text.substr(equals + 1));
    return parsed;
}

bool sameName(View name, QStringView wanted)
{
    return textOf(name).compare(wanted, Qt::CaseInsensitive) == 0;
}

// Where a key is, or would go, in a file.
struct Location
{
    bool sectionFound = false;
    bool keyFound = false;
    Line keyLine{};
    View value;
    // Where a new key line of the section goes, and whether the line before it lacks a line end.
    std::size_t insertAt = 0;
    bool insertAfterUnterminated = false;
};

Location locate(View data, QStringView section, QStringView key)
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
QString lineEndOf(View data)
{
    const std::size_t lf = data.find(u'\n');
    if (lf != View::npos && lf > 0 && data[lf - 1] == '\r')
        return QStringLiteral("\r\n");
    return QStringLiteral("\n");
}

View unquoted(View value)
{
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
        value.back() == value.front())
        return value.substr(1, value.size() - 2);
    return value;
}

// A value as reading returns it, cut to the longest value (never between the two halves of a
// surrogate pair).
QString valueText(View value)
{
    QString text = textOf(unquoted(value)).toString();
    if (text.size() > TIniFile::maxValueLength) {
        qsizetype length = TIniFile::maxValueLength;
        if (text.at(length - 1).isHighSurrogate())
            --length;
        text.truncate(length);
    }
    return text;
}

// A write as a change of the file's text: [begin, end) becomes `text`.
struct Edit
{
    std::size_t begin;
    std::size_t end;
    QString text;
};

Edit editFor(View data, QStringView section, QStringView key, QStringView value)
{
    // A ^Z that closes the file (DOS' end-of-file mark) stays at its end.
    std::size_t bodySize = data.size();
    while (bodySize > 0 && data[bodySize - 1] == ctrlZ)
        --bodySize;
    const View body = data.substr(0, bodySize);

    QString newLine = key.toString();
    newLine.append(u'=').append(value);
    const QString lineEnd = lineEndOf(data);
    const Location found = locate(body, section, key);
    if (found.keyFound) {
        // The key's text is replaced; blanks after it (a CR before the LF, a ^Z) stay.
        std::size_t end = found.keyLine.end;
        while (end > found.keyLine.begin && isBlank(body[end - 1]))
            --end;
        return {found.keyLine.begin, end, newLine};
    }
    if (found.sectionFound) {
        const QString before = found.insertAfterUnterminated ? lineEnd : QString();
        return {found.insertAt, found.insertAt, before + newLine + lineEnd};
    }
    QString added;
    if (!body.empty() && body.back() != '\n')
        added += lineEnd;
    added.append(u'[').append(section).append(u']').append(lineEnd).append(newLine).append(lineEnd);
    return {bodySize, bodySize, added};
}

bool isValidUtf8(QByteArrayView bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // decode() converts only when its result becomes a string.
    const QString decoded = decoder.decode(bytes);
    return !decoder.hasError();
}

bool isAscii(QByteArrayView bytes)
{
    for (char c : bytes) {
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    }
    return true;
}

// An ICU converter. "windows-950-2000" is code page 950 as Windows maps it, including the euro
// sign, the seven characters and the box drawing at F9D6 to F9FE, and the user-defined areas as
// private use characters; Qt's codecs map several hundred of its codes otherwise.
class Converter
{
public:
    explicit Converter(const char* name)
    {
        UErrorCode status = U_ZERO_ERROR;
        converter = ucnv_open(name, &status);
        if (U_FAILURE(status))
            converter = nullptr;
        if (converter) {
            // A character without a code stops the conversion instead of becoming "?".
            status = U_ZERO_ERROR;
            ucnv_setFromUCallBack(converter, UCNV_FROM_U_CALLBACK_STOP, nullptr, nullptr, nullptr,
                                  &status);
        }
    }
    ~Converter()
    {
        if (converter)
            ucnv_close(converter);
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    // The text of `bytes`; `offsets`, where given, receives the offset of the bytes each UTF-16
    // unit comes from. Bytes without a character become U+FFFD.
    QString decode(QByteArrayView bytes, std::vector<int32_t>* offsets = nullptr) const
    {
        if (converter) {
            ucnv_resetToUnicode(converter);
            // Each byte gives at most one unit, except where four give a surrogate pair.
            QString text(bytes.size() + 1, Qt::Uninitialized);
            if (offsets)
                offsets->resize(std::size_t(text.size()));
            UChar* const begin = reinterpret_cast<UChar*>(text.data());
            UChar* target = begin;
            const char* source = bytes.data();
            UErrorCode status = U_ZERO_ERROR;
            ucnv_toUnicode(converter, &target, begin + text.size(), &source,
                           bytes.data() + bytes.size(), offsets ? offsets->data() : nullptr, true,
                           &status);
            if (U_SUCCESS(status)) {
                text.truncate(target - begin);
                if (offsets)
                    offsets->resize(std::size_t(text.size()));
                return text;
            }
        }
        if (offsets) {
            offsets->resize(std::size_t(bytes.size()));
            for (std::size_t i = 0; i < offsets->size(); ++i)
                (*offsets)[i] = int32_t(i);
        }
        return QString::fromLatin1(bytes);
    }

    // The bytes of `text`, or nothing when a character has no code that reads back as it.
    std::optional<QByteArray> encode(QStringView text) const
    {
        if (!converter)
            return std::nullopt;
        ucnv_resetFromUnicode(converter);
        QByteArray bytes(text.size() * 4 + 1, Qt::Uninitialized);
        UErrorCode status = U_ZERO_ERROR;
        const int32_t length = ucnv_fromUChars(converter, bytes.data(), int32_t(bytes.size()),
                                               reinterpret_cast<const UChar*>(text.data()),
                                               int32_t(text.size()), &status);
        if (U_FAILURE(status))
            return std::nullopt;
        bytes.truncate(length);
        if (decode(bytes) != text)
            return std::nullopt;
        return bytes;
    }

private:
    UConverter* converter = nullptr;
};

const char* converterName(IniEncoding encoding)
{
    return encoding == IniEncoding::CodePage950 ? "windows-950-2000" : "UTF-8";
}

bool isUtf16(IniEncoding encoding)
{
    return encoding == IniEncoding::Utf16LE || encoding == IniEncoding::Utf16BE;
}

QString utf16Text(QByteArrayView bytes, bool bigEndian)
{
    QString text((bytes.size() - 2) / 2, Qt::Uninitialized);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const auto first = static_cast<unsigned char>(bytes[2 + 2 * i]);
        const auto second = static_cast<unsigned char>(bytes[3 + 2 * i]);
        text[i] = QChar(bigEndian ? char16_t(first << 8 | second) : char16_t(second << 8 | first));
    }
    return text;
}

QByteArray utf16Bytes(View units, bool bigEndian)
{
    QByteArray bytes(qsizetype(units.size() * 2), Qt::Uninitialized);
    for (std::size_t i = 0; i < units.size(); ++i) {
        const char high = char(units[i] >> 8);
        const char low = char(units[i] & 0xFF);
        bytes[qsizetype(2 * i)] = bigEndian ? high : low;
        bytes[qsizetype(2 * i + 1)] = bigEndian ? low : high;
    }
    return bytes;
}

// A file's text as Windows parses it: an 8-bit file is converted first, a UTF-16 file (an odd
// last byte left out) is taken as it is.
struct FileText
{
    IniEncoding encoding;
    qsizetype markSize; // the byte-order mark's bytes
    QString text;
    std::vector<int32_t> offsets; // 8-bit files: where each unit's bytes start after the mark
};

FileText fileText(const QByteArray& file)
{
    FileText result{iniEncoding(file), 0, {}, {}};
    if (isUtf16(result.encoding)) {
        result.markSize = 2;
        result.text = utf16Text(file, result.encoding == IniEncoding::Utf16BE);
        return result;
    }
    result.markSize = file.startsWith(utf8Bom) ? 3 : 0;
    result.text = Converter(converterName(result.encoding))
                      .decode(QByteArrayView(file).sliced(result.markSize), &result.offsets);
    return result;
}

QString applied(const FileText& file, const Edit& edit)
{
    const View text = viewOf(file.text);
    QString result = textOf(text.substr(0, edit.begin)).toString();
    result.append(edit.text).append(textOf(text.substr(edit.end)));
    return result;
}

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

QString writeError(const QString& path, const QString& reason = QString())
{
    QString message = QStringLiteral("Unable to write to %1").arg(path);
    if (!reason.isEmpty())
        message += QStringLiteral(": ") + reason;
    return message;
}

} // namespace

IniEncoding iniEncoding(QByteArrayView file)
{
    if (file.startsWith(utf16LeBom))
        return IniEncoding::Utf16LE;
    if (file.startsWith(utf16BeBom))
        return IniEncoding::Utf16BE;
    if (file.startsWith(utf8Bom))
        return IniEncoding::Utf8;
    // ASCII reads alike in both; code page 950 is what Windows reads it in.
    if (!isAscii(file) && isValidUtf8(file))
        return IniEncoding::Utf8;
    return IniEncoding::CodePage950;
}

std::optional<qint32> parseIniInteger(QByteArrayView text)
{
    qsizetype i = 0;
    while (i < text.size() && isBlank(char16_t(static_cast<unsigned char>(text[i]))))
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

QString decodeCodePage950(QByteArrayView bytes)
{
    return Converter(converterName(IniEncoding::CodePage950)).decode(bytes);
}

std::optional<QByteArray> encodeCodePage950(QStringView text)
{
    return Converter(converterName(IniEncoding::CodePage950)).encode(text);
}

std::optional<QString> iniValue(const QByteArray& file, QStringView section, QStringView key)
{
    const FileText text = fileText(file);
    const Location found = locate(viewOf(text.text), section, key);
    if (!found.keyFound)
        return std::nullopt;
    return valueText(found.value);
}

QString iniValueRefusal(QStringView key, QStringView value)
{
    if (value.contains(u'\n') || value.contains(u'\r'))
        return QStringLiteral(
                   "the value of %1 holds a line break, which a settings file cannot hold")
            .arg(key);
    return {};
}

std::optional<QByteArray> iniWithValue(const QByteArray& file, QStringView section, QStringView key,
                                       QStringView value, QString* refusal)
{
    QString reason = iniValueRefusal(key, value);
    if (reason.isEmpty() && (section.contains(u'\n') || section.contains(u'\r') ||
                             key.contains(u'\n') || key.contains(u'\r')))
        reason = QStringLiteral("a name holds a line break");
    if (!reason.isEmpty()) {
        if (refusal)
            *refusal = reason;
        return std::nullopt;
    }

    const FileText text = fileText(file);
    const Edit edit = editFor(viewOf(text.text), section, key, value);

    if (isUtf16(text.encoding)) {
        const bool bigEndian = text.encoding == IniEncoding::Utf16BE;
        QByteArray result = file.first(2) + utf16Bytes(viewOf(applied(text, edit)), bigEndian);
        if (file.size() % 2 != 0)
            result.append(file.back()); // an odd last byte stays last
        return result;
    }

    // An 8-bit file keeps every byte outside the change, and its encoding where that holds the
    // new text and the file still reads in it afterwards (ASCII reads alike in both).
    const auto byteAt = [&](std::size_t unit) {
        return text.markSize + (unit < text.offsets.size() ? qsizetype(text.offsets[unit])
                                                           : file.size() - text.markSize);
    };
    if (const auto bytes = Converter(converterName(text.encoding)).encode(edit.text)) {
        QByteArray result = file.first(byteAt(edit.begin));
        result.append(*bytes);
        result.append(QByteArrayView(file).sliced(byteAt(edit.end)));
        if (iniEncoding(result) == text.encoding || isAscii(result))
            return result;
    }

    // Code page 950 lacks a character, or its bytes would make the file valid UTF-8 and so read
    // as another text: the file becomes UTF-16LE, which Windows reads as it reads code page 950.
    return QByteArray(utf16LeBom) + utf16Bytes(viewOf(applied(text, edit)), false);
}

QString TIniFile::ReadString(const QString& section, const QString& key,
                             const QString& defaultValue) const
{
    const auto value = iniValue(readFile(path), section, key);
    return value ? *value : defaultValue;
}

bool TIniFile::ReadBool(const QString& section, const QString& key, bool defaultValue) const
{
    const auto value = iniValue(readFile(path), section, key);
    if (!value)
        return defaultValue;
    const auto number = parseIniInteger(value->toUtf8());
    return number ? *number != 0 : defaultValue;
}

void TIniFile::WriteString(const QString& section, const QString& key, const QString& value)
{
    CheckValue(key, value);
    bool readable = false;
    const QByteArray data = readFile(path, &readable);
    // A file we cannot read cannot be rewritten without losing what it holds.
    if (!readable)
        throw LauncherError(writeError(path));
    QString refusal;
    const auto edited = iniWithValue(data, section, key, value, &refusal);
    if (!edited)
        throw LauncherError(writeError(path, refusal));
    if (!writeFileAtomically(path, *edited))
        throw LauncherError(writeError(path));
}

void TIniFile::WriteBool(const QString& section, const QString& key, bool value)
{
    WriteString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

void TIniFile::CheckValue(const QString& key, const QString& value) const
{
    const QString refusal = iniValueRefusal(key, value);
    if (!refusal.isEmpty())
        throw LauncherError(writeError(path, refusal));
}
