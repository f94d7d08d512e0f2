#include "IniFile.h"

#include "AtomicFile.h"
#include "LauncherError.h"

#include <QFile>
#include <QStringDecoder>

#include <unicode/ucnv.h>
#include <unicode/ucnv_err.h>

#include <string>
#include <string_view>

namespace {

constexpr char utf8Bom[] = "\xEF\xBB\xBF";
constexpr char utf16LeBom[] = "\xFF\xFE";
constexpr char utf16BeBom[] = "\xFE\xFF";
constexpr int ctrlZ = 0x1A;

template <typename Unit> using View = std::basic_string_view<Unit>;
template <typename Unit> using Units = std::basic_string<Unit>;

// The blanks Windows removes around names and values; ^Z ends files copied from old discs.
template <typename Unit> bool isBlank(Unit c)
{
    return c == ' ' || c == '\t' || c == '\v' || c == '\f' || c == '\r' || c == ctrlZ;
}

template <typename Unit> View<Unit> trimmed(View<Unit> text)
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
template <typename Unit> class LineReader
{
public:
    explicit LineReader(View<Unit> text) : data(text) {}

    bool next(Line* line)
    {
        if (position >= data.size())
            return false;
        std::size_t end = data.find(Unit('\n'), position);
        if (end == View<Unit>::npos)
            end = data.size();
        line->begin = position;
        line->end = end;
        line->next = end < data.size() ? end + 1 : end;
        position = line->next;
        return true;
    }

private:
    View<Unit> data;
    std::size_t position = 0;
};

// Where the "]" that closes a section name is: the last one on the line. In code page 950 a "]"
// byte may be the second byte of a character, which is no bracket.
template <typename Unit> std::size_t closingBracket(View<Unit> text, bool doubleByte)
{
    if (!doubleByte)
        return text.rfind(Unit(']'));
    std::size_t found = View<Unit>::npos;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const unsigned byte = static_cast<unsigned char>(text[i]);
        if (byte >= 0x81 && byte <= 0xFE && i + 1 < text.size()) {
            const unsigned trail = static_cast<unsigned char>(text[i + 1]);
            if ((trail >= 0x40 && trail <= 0x7E) || (trail >= 0xA1 && trail <= 0xFE)) {
                ++i;
                continue;
            }
        }
        if (byte == ']')
            found = i;
    }
    return found;
}

enum class LineKind { Other, Section, Key };

template <typename Unit> struct ParsedLine
{
    LineKind kind = LineKind::Other;
    View<Unit> name;
    View<Unit> value;
};

template <typename Unit>
ParsedLine<Unit> parse(View<Unit> data, const Line& line, bool doubleByte)
{
    const View<Unit> text = trimmed(data.substr(line.begin, line.end - line.begin));
    ParsedLine<Unit> parsed;
    if (text.empty() || text.front() == ';')
        return parsed;
    if (text.front() == '[') {
        const std::size_t close = closingBracket(text, doubleByte);
        if (close != View<Unit>::npos && close > 0) {
            parsed.kind = LineKind::Section;
            parsed.name = trimmed(text.substr(1, close - 1));
            return parsed;
        }
        // Without a "]" the line is no header; it may still hold a key.
    }
    const std::size_t equals = text.find(Unit('='));
    if (equals == View<Unit>::npos)
        return parsed;
    parsed.kind = LineKind::Key;
    parsed.name = trimmed(text.substr(0, equals));
    parsed.value = trimmed(text.substr(equals + 1));
    return parsed;
}

// Where a key is, or would go, in a file.
template <typename Unit> struct Location
{
    bool sectionFound = false;
    bool keyFound = false;
    Line keyLine{};
    View<Unit> value;
    // Where a new key line of the section goes, and whether the line before it lacks a line end.
    std::size_t insertAt = 0;
    bool insertAfterUnterminated = false;
};

// `nameText` turns a name of the file into text, so that names compare as Windows compares them.
template <typename Unit, typename NameText>
Location<Unit> locate(View<Unit> data, QStringView section, QStringView key, bool doubleByte,
                      const NameText& nameText)
{
    Location<Unit> found;
    LineReader<Unit> reader(data);
    Line line;
    bool inSection = false;
    while (reader.next(&line)) {
        const ParsedLine<Unit> parsed = parse(data, line, doubleByte);
        if (parsed.kind == LineKind::Section) {
            if (inSection)
                break; // only the first section of the name counts
            if (nameText(parsed.name).compare(section, Qt::CaseInsensitive) == 0) {
                inSection = true;
                found.sectionFound = true;
                found.insertAt = line.next;
                found.insertAfterUnterminated = !line.terminated();
            }
        } else if (inSection && parsed.kind == LineKind::Key) {
            found.insertAt = line.next;
            found.insertAfterUnterminated = !line.terminated();
            if (nameText(parsed.name).compare(key, Qt::CaseInsensitive) == 0) {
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
template <typename Unit> Units<Unit> lineEndOf(View<Unit> data)
{
    const std::size_t lf = data.find(Unit('\n'));
    if (lf != View<Unit>::npos && lf > 0 && data[lf - 1] == '\r')
        return {Unit('\r'), Unit('\n')};
    return {Unit('\n')};
}

template <typename Unit> View<Unit> unquoted(View<Unit> value)
{
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
        value.back() == value.front())
        return value.substr(1, value.size() - 2);
    return value;
}

// The file with `key` in `section` set to `value`; names and value are already in the file's
// encoding.
template <typename Unit, typename NameText>
Units<Unit> withValue(View<Unit> data, QStringView section, QStringView key,
                      const Units<Unit>& sectionUnits, const Units<Unit>& keyUnits,
                      const Units<Unit>& valueUnits, bool doubleByte, const NameText& nameText)
{
    // A ^Z that closes the file (DOS' end-of-file mark) stays at its end.
    std::size_t bodySize = data.size();
    while (bodySize > 0 && data[bodySize - 1] == ctrlZ)
        --bodySize;
    const View<Unit> body = data.substr(0, bodySize);
    const View<Unit> endMark = data.substr(bodySize);

    const Units<Unit> newLine = keyUnits + Unit('=') + valueUnits;
    const Units<Unit> lineEnd = lineEndOf(data);
    const Location<Unit> found = locate(body, section, key, doubleByte, nameText);

    Units<Unit> result;
    result.reserve(data.size() + newLine.size() + sectionUnits.size() + 8);
    if (found.keyFound) {
        // The key's text is replaced; blanks after it (a CR before the LF, a ^Z) stay.
        std::size_t end = found.keyLine.end;
        while (end > found.keyLine.begin && isBlank(body[end - 1]))
            --end;
        result.append(body.substr(0, found.keyLine.begin));
        result.append(newLine);
        result.append(body.substr(end));
    } else if (found.sectionFound) {
        result.append(body.substr(0, found.insertAt));
        if (found.insertAfterUnterminated)
            result.append(lineEnd);
        result.append(newLine).append(lineEnd);
        result.append(body.substr(found.insertAt));
    } else {
        result.append(body);
        if (!body.empty() && body.back() != '\n')
            result.append(lineEnd);
        result.append(1, Unit('[')).append(sectionUnits).append(1, Unit(']')).append(lineEnd);
        result.append(newLine).append(lineEnd);
    }
    result.append(endMark);
    return result;
}

// A value as reading returns it: without enclosing quotes, cut to the longest value (never
// between the two halves of a surrogate pair).
QString valueText(QString text)
{
    if (text.size() > TIniFile::maxValueLength) {
        qsizetype length = TIniFile::maxValueLength;
        if (text.at(length - 1).isHighSurrogate())
            --length;
        text.truncate(length);
    }
    return text;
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

// Windows' code page 950 through ICU: "windows-950-2000" is the table Windows uses, including
// the euro sign, the seven characters and the box drawing at F9D6 to F9FE, and the user-defined
// area as private use characters.
class CodePage950
{
public:
    CodePage950()
    {
        UErrorCode status = U_ZERO_ERROR;
        converter = ucnv_open("windows-950-2000", &status);
        if (U_FAILURE(status))
            converter = nullptr;
        if (converter) {
            // A character without a code stops the conversion instead of becoming "?".
            status = U_ZERO_ERROR;
            ucnv_setFromUCallBack(converter, UCNV_FROM_U_CALLBACK_STOP, nullptr, nullptr,
                                  nullptr, &status);
        }
    }
    ~CodePage950()
    {
        if (converter)
            ucnv_close(converter);
    }
    CodePage950(const CodePage950&) = delete;
    CodePage950& operator=(const CodePage950&) = delete;

    QString decode(QByteArrayView bytes) const
    {
        if (!converter)
            return QString::fromLatin1(bytes);
        // Every byte gives at most one UTF-16 unit.
        QString text(bytes.size(), Qt::Uninitialized);
        UErrorCode status = U_ZERO_ERROR;
        const int32_t length = ucnv_toUChars(converter, reinterpret_cast<UChar*>(text.data()),
                                             int32_t(text.size()), bytes.data(),
                                             int32_t(bytes.size()), &status);
        if (U_FAILURE(status))
            return QString::fromLatin1(bytes);
        text.truncate(length);
        return text;
    }

    std::optional<QByteArray> encode(QStringView text) const
    {
        if (!converter)
            return std::nullopt;
        QByteArray bytes(text.size() * 2 + 1, Qt::Uninitialized);
        UErrorCode status = U_ZERO_ERROR;
        const int32_t length = ucnv_fromUChars(converter, bytes.data(), int32_t(bytes.size()),
                                               reinterpret_cast<const UChar*>(text.data()),
                                               int32_t(text.size()), &status);
        if (U_FAILURE(status))
            return std::nullopt;
        bytes.truncate(length);
        // Best-fit codes (a middle dot as a full stop) read back as another character.
        if (decode(bytes) != text)
            return std::nullopt;
        return bytes;
    }

private:
    UConverter* converter = nullptr;
};

QStringView textOf(View<char16_t> units)
{
    return QStringView(units.data(), qsizetype(units.size()));
}

Units<char16_t> unitsOf(QStringView text)
{
    return Units<char16_t>(text.utf16(), std::size_t(text.size()));
}

// A UTF-16 file's text without its byte-order mark, as code units in this machine's order; an
// odd last byte is not part of it.
Units<char16_t> utf16Units(QByteArrayView bytes, bool bigEndian)
{
    Units<char16_t> units((bytes.size() - 2) / 2, u'\0');
    for (std::size_t i = 0; i < units.size(); ++i) {
        const auto first = static_cast<unsigned char>(bytes[qsizetype(2 + 2 * i)]);
        const auto second = static_cast<unsigned char>(bytes[qsizetype(3 + 2 * i)]);
        units[i] = bigEndian ? char16_t(first << 8 | second) : char16_t(second << 8 | first);
    }
    return units;
}

QByteArray utf16Bytes(View<char16_t> units, bool bigEndian)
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

View<char> viewOf(const QByteArray& bytes)
{
    return View<char>(bytes.constData(), std::size_t(bytes.size()));
}

// An 8-bit file's text, whichever of its two encodings it is in.
struct EightBitFile
{
    QByteArrayView bom;
    View<char> body;
    bool codePage950;
};

EightBitFile eightBit(const QByteArray& file, IniEncoding encoding)
{
    const qsizetype bomSize = file.startsWith(utf8Bom) ? 3 : 0;
    return {QByteArrayView(file).first(bomSize),
            View<char>(file.constData() + bomSize, std::size_t(file.size() - bomSize)),
            encoding == IniEncoding::CodePage950};
}

// The whole text of a file, for rewriting it in UTF-16.
QString wholeText(const QByteArray& file, IniEncoding encoding, const CodePage950& cp950)
{
    switch (encoding) {
    case IniEncoding::Utf16LE:
    case IniEncoding::Utf16BE: {
        const Units<char16_t> units = utf16Units(file, encoding == IniEncoding::Utf16BE);
        return textOf(units).toString();
    }
    case IniEncoding::Utf8:
        return QString::fromUtf8(viewOf(file).substr(file.startsWith(utf8Bom) ? 3 : 0));
    case IniEncoding::CodePage950:
        break;
    }
    return cp950.decode(file);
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

QString decodeCodePage950(QByteArrayView bytes)
{
    return CodePage950().decode(bytes);
}

std::optional<QByteArray> encodeCodePage950(QStringView text)
{
    return CodePage950().encode(text);
}

std::optional<QString> iniValue(const QByteArray& file, QStringView section, QStringView key)
{
    const IniEncoding encoding = iniEncoding(file);
    if (encoding == IniEncoding::Utf16LE || encoding == IniEncoding::Utf16BE) {
        const Units<char16_t> units = utf16Units(file, encoding == IniEncoding::Utf16BE);
        const auto found = locate<char16_t>(units, section, key, false, textOf);
        if (!found.keyFound)
            return std::nullopt;
        return valueText(textOf(unquoted(found.value)).toString());
    }

    const EightBitFile text = eightBit(file, encoding);
    const CodePage950 cp950;
    const auto decode = [&](View<char> bytes) {
        const QByteArrayView view(bytes.data(), qsizetype(bytes.size()));
        return text.codePage950 ? cp950.decode(view) : QString::fromUtf8(view);
    };
    const auto found = locate<char>(text.body, section, key, text.codePage950, decode);
    if (!found.keyFound)
        return std::nullopt;
    return valueText(decode(unquoted(found.value)));
}

QString iniValueRefusal(QStringView key, QStringView value)
{
    if (value.contains(u'\n') || value.contains(u'\r'))
        return QStringLiteral("the value of %1 holds a line break, which a settings file cannot hold")
            .arg(key);
    return {};
}

std::optional<QByteArray> iniWithValue(const QByteArray& file, QStringView section,
                                       QStringView key, QStringView value, QString* refusal)
{
    QString reason = iniValueRefusal(key, value);
    if (reason.isEmpty() && (section.contains(u'\n') || key.contains(u'\n')))
        reason = QStringLiteral("a name holds a line break");
    if (!reason.isEmpty()) {
        if (refusal)
            *refusal = reason;
        return std::nullopt;
    }

    const IniEncoding encoding = iniEncoding(file);
    const CodePage950 cp950;
    if (encoding == IniEncoding::Utf16LE || encoding == IniEncoding::Utf16BE) {
        const bool bigEndian = encoding == IniEncoding::Utf16BE;
        const Units<char16_t> units = utf16Units(file, bigEndian);
        const Units<char16_t> edited =
            withValue<char16_t>(units, section, key, unitsOf(section), unitsOf(key),
                                unitsOf(value), false, textOf);
        QByteArray result = file.first(2) + utf16Bytes(edited, bigEndian);
        if (file.size() % 2 != 0)
            result.append(file.back()); // an odd last byte stays last
        return result;
    }

    // An 8-bit file keeps its encoding where that holds the value and the file still reads in
    // it afterwards.
    const EightBitFile text = eightBit(file, encoding);
    std::optional<QByteArray> sectionBytes, keyBytes, valueBytes;
    if (text.codePage950) {
        sectionBytes = cp950.encode(section);
        keyBytes = cp950.encode(key);
        valueBytes = cp950.encode(value);
    } else {
        const auto utf8 = [](QStringView name) -> std::optional<QByteArray> {
            QByteArray bytes = name.toUtf8();
            return QString::fromUtf8(bytes) == name ? std::optional(bytes) : std::nullopt;
        };
        sectionBytes = utf8(section);
        keyBytes = utf8(key);
        valueBytes = utf8(value);
    }
    if (sectionBytes && keyBytes && valueBytes) {
        const auto decode = [&](View<char> bytes) {
            const QByteArrayView view(bytes.data(), qsizetype(bytes.size()));
            return text.codePage950 ? cp950.decode(view) : QString::fromUtf8(view);
        };
        const Units<char> edited = withValue<char>(
            text.body, section, key, Units<char>(viewOf(*sectionBytes)),
            Units<char>(viewOf(*keyBytes)), Units<char>(viewOf(*valueBytes)), text.codePage950,
            decode);
        QByteArray result = text.bom.toByteArray();
        result.append(edited.data(), qsizetype(edited.size()));
        // ASCII reads alike in both 8-bit encodings.
        if (iniEncoding(result) == encoding || isAscii(result))
            return result;
    }

    // Code page 950 lacks a character, or its bytes would make the file valid UTF-8 and so read
    // as another text: the file becomes UTF-16LE, which Windows reads as it reads code page 950.
    const Units<char16_t> units = unitsOf(wholeText(file, encoding, cp950));
    const Units<char16_t> edited = withValue<char16_t>(
        units, section, key, unitsOf(section), unitsOf(key), unitsOf(value), false, textOf);
    return QByteArray(utf16LeBom) + utf16Bytes(edited, false);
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
