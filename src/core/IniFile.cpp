#include "IniFile.h"

#include "CodePage950.h"
#include "Files.h"
#include "LauncherError.h"
#include "Messages.h"

#include <algorithm>

namespace {

constexpr char utf8Bom[] = "\xEF\xBB\xBF";
constexpr char utf16LeBom[] = "\xFF\xFE";
constexpr char utf16BeBom[] = "\xFE\xFF";
constexpr char16_t ctrlZ = 0x1A;

// How long a save waits for another process's save of the same file to finish.
constexpr int saveLockTimeoutMs = 5000;

// The blanks Windows removes around names and values; ^Z ends files copied from old discs.
bool isBlank(char16_t c)
{
    return c == u' ' || c == u'\t' || c == u'\v' || c == u'\f' || c == ctrlZ;
}

TextView trimmed(TextView text)
{
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && isBlank(text[begin]))
        ++begin;
    while (end > begin && isBlank(text[end - 1]))
        --end;
    return text.substr(begin, end - begin);
}

bool startsWith(std::string_view bytes, const char* prefix)
{
    return bytes.substr(0, std::char_traits<char>::length(prefix)) == prefix;
}

bool isAscii(std::string_view bytes)
{
    return std::all_of(bytes.begin(), bytes.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

bool isUtf16(IniEncoding encoding)
{
    return encoding == IniEncoding::Utf16LE || encoding == IniEncoding::Utf16BE;
}

// One line of a file. Positions count the file's units after its byte-order mark: bytes in an
// 8-bit file, UTF-16 code units in a UTF-16 file. Line ends are single units in both (CR and LF
// are never part of a character in UTF-8 or code page 950).
struct Line
{
    std::size_t begin;
    std::size_t end;            // where the line's text ends and its line end starts
    std::size_t next;           // where the following line starts
    Text text;                  // the line's text, decoded
    bool decoded;               // every byte of the line is text of the file's encoding
    std::size_t trailingBlanks; // blank units at the end of the line's text
};

// A file's bytes, taken apart for reading and editing.
struct Document
{
    IniEncoding encoding;
    std::size_t markSize = 0; // bytes of the byte-order mark
    std::string_view body;    // 8-bit files: the bytes after the mark
    Text units;               // UTF-16 files: the code units after the mark (an odd byte left out)
    std::size_t size = 0;     // units in all
    std::size_t bodySize = 0; // units before a closing run of ^Z
    std::vector<Line> lines;  // the lines of the units before a closing ^Z

    char16_t unit(std::size_t i) const
    {
        return isUtf16(encoding) ? units[i] : char16_t(static_cast<unsigned char>(body[i]));
    }
};

Text decodedLine(const Document& document, std::size_t begin, std::size_t end, bool* valid)
{
    *valid = true;
    if (isUtf16(document.encoding))
        return document.units.substr(begin, end - begin);
    const std::string_view bytes = document.body.substr(begin, end - begin);
    if (isAscii(bytes))
        return Text(bytes.begin(), bytes.end());
    if (document.encoding == IniEncoding::Utf8) {
        *valid = isValidUtf8(bytes);
        return textFromUtf8(bytes);
    }
    return decodeCodePage950(bytes, valid);
}

Document documentOf(std::string_view file)
{
    Document document;
    document.encoding = iniEncoding(file);
    if (isUtf16(document.encoding)) {
        document.markSize = 2;
        const bool bigEndian = document.encoding == IniEncoding::Utf16BE;
        document.units.resize((file.size() - 2) / 2);
        for (std::size_t i = 0; i < document.units.size(); ++i) {
            const auto first = static_cast<unsigned char>(file[2 + 2 * i]);
            const auto second = static_cast<unsigned char>(file[3 + 2 * i]);
            document.units[i] =
                bigEndian ? char16_t(first << 8 | second) : char16_t(second << 8 | first);
        }
        document.size = document.units.size();
    } else {
        document.markSize = startsWith(file, utf8Bom) ? 3 : 0;
        document.body = file.substr(document.markSize);
        document.size = document.body.size();
    }

    // A ^Z that closes the file (DOS' end-of-file mark) stays at its end, outside every line.
    document.bodySize = document.size;
    while (document.bodySize > 0 && document.unit(document.bodySize - 1) == ctrlZ)
        --document.bodySize;

    std::size_t position = 0;
    while (position < document.bodySize) {
        std::size_t end = position;
        while (end < document.bodySize && document.unit(end) != u'\r' &&
               document.unit(end) != u'\n')
            ++end;
        std::size_t next = end;
        if (next < document.bodySize) {
            // CR LF is one line end; a lone CR and a lone LF are one each.
            next += document.unit(next) == u'\r' && next + 1 < document.bodySize &&
                            document.unit(next + 1) == u'\n'
                        ? 2
                        : 1;
        }
        Line line{position, end, next, {}, true, 0};
        line.text = decodedLine(document, position, end, &line.decoded);
        while (line.trailingBlanks < end - position &&
               isBlank(document.unit(end - 1 - line.trailingBlanks)))
            ++line.trailingBlanks;
        document.lines.push_back(std::move(line));
        position = next;
    }
    return document;
}

enum class LineKind
{
    Blank,
    Comment,
    Section,
    Entry,
};

struct ParsedLine
{
    LineKind kind = LineKind::Blank;
    TextView name;
    std::optional<TextView> value; // entries only; none for a line without "="
};

ParsedLine parse(const Text& line)
{
    const TextView text = trimmed(line);
    ParsedLine parsed;
    if (text.empty())
        return parsed;
    if (text.front() == u';') {
        parsed.kind = LineKind::Comment;
        return parsed;
    }
    if (text.front() == u'[') {
        // The name runs to the last "]"; a line without one is no header, but may be an entry.
        const std::size_t close = text.rfind(u']');
        if (close != TextView::npos && close > 0) {
            parsed.kind = LineKind::Section;
            parsed.name = trimmed(text.substr(1, close - 1));
            return parsed;
        }
    }
    parsed.kind = LineKind::Entry;
    const std::size_t equals = text.find(u'=');
    if (equals == TextView::npos) {
        parsed.name = text;
        return parsed;
    }
    parsed.name = trimmed(text.substr(0, equals));
    parsed.value = trimmed(text.substr(equals + 1));
    return parsed;
}

TextView unquoted(TextView value)
{
    if (value.size() >= 2 && (value.front() == u'"' || value.front() == u'\'') &&
        value.back() == value.front())
        return value.substr(1, value.size() - 2);
    return value;
}

// `value` as it is written: where reading would take a pair of quotes off it (a title typed as
// "Movie" with its quotes), in one more pair, so that it reads back as it was written, also by
// Windows' own profile functions, which take the same pair off.
Text storedValue(TextView value)
{
    if (unquoted(value).size() == value.size())
        return Text(value);
    Text stored(u"\"");
    stored += value;
    stored += u'"';
    return stored;
}

// A value as reading returns it, cut to the longest value (never between the two halves of a
// surrogate pair).
Text valueText(TextView value)
{
    Text text(unquoted(value));
    if (text.size() > TIniFile::maxValueLength) {
        std::size_t length = TIniFile::maxValueLength;
        if (text[length - 1] >= 0xD800 && text[length - 1] <= 0xDBFF)
            --length;
        text.resize(length);
    }
    return text;
}

// Where an entry is, or would go, in a file.
struct Location
{
    bool sectionFound = false;
    const Line* entry = nullptr;
    std::optional<TextView> value;
    // Where a new key line of the section goes, and the line it follows.
    std::size_t insertAt = 0;
    const Line* insertAfter = nullptr;
    const Line* header = nullptr; // the section's header line
};

Location locate(const Document& document, TextView section, TextView key)
{
    Location found;
    bool inSection = false;
    for (const Line& line : document.lines) {
        const ParsedLine parsed = parse(line.text);
        if (parsed.kind == LineKind::Section) {
            if (inSection)
                break; // only the first section of the name counts
            if (sameTextIgnoringCase(parsed.name, section)) {
                inSection = true;
                found.sectionFound = true;
                found.insertAt = line.next;
                found.insertAfter = &line;
                found.header = &line;
            }
        } else if (inSection && parsed.kind == LineKind::Entry) {
            found.insertAt = line.next;
            found.insertAfter = &line;
            if (sameTextIgnoringCase(parsed.name, key)) {
                found.entry = &line;
                found.value = parsed.value;
                return found;
            }
        }
    }
    return found;
}

// The line end a file already uses: that of its first line, LF where it has none.
Text lineEndOf(const Document& document)
{
    for (const Line& line : document.lines) {
        if (line.next == line.end)
            break;
        Text end;
        for (std::size_t i = line.end; i < line.next; ++i)
            end += document.unit(i);
        return end;
    }
    return u"\n";
}

// A write as a change of the file's units: [begin, end) becomes `text`.
struct Edit
{
    std::size_t begin;
    std::size_t end;
    Text text;
    std::size_t section; // where the header of the key's section starts, or `begin` for a new one
};

Edit editFor(const Document& document, TextView section, TextView key, TextView value)
{
    Text newLine(key);
    newLine += u'=';
    newLine += storedValue(value);
    const Text lineEnd = lineEndOf(document);
    const Location found = locate(document, section, key);
    if (found.entry) {
        // The entry's text is replaced; blanks after it (a ^Z, say) and its line end stay.
        return {found.entry->begin, found.entry->end - found.entry->trailingBlanks, newLine,
                found.header->begin};
    }
    if (found.sectionFound) {
        const bool unterminated = found.insertAfter->next == found.insertAfter->end;
        return {found.insertAt, found.insertAt,
                (unterminated ? lineEnd : Text()) + newLine + lineEnd, found.header->begin};
    }
    Text added;
    if (document.bodySize > 0 && document.unit(document.bodySize - 1) != u'\n' &&
        document.unit(document.bodySize - 1) != u'\r')
        added += lineEnd;
    added += u'[';
    added += section;
    added += u']';
    added += lineEnd;
    added += newLine;
    added += lineEnd;
    return {document.bodySize, document.bodySize, added, document.bodySize};
}

std::string utf16Bytes(TextView units, bool bigEndian)
{
    std::string bytes(units.size() * 2, '\0');
    for (std::size_t i = 0; i < units.size(); ++i) {
        const char high = char(units[i] >> 8);
        const char low = char(units[i] & 0xFF);
        bytes[2 * i] = bigEndian ? high : low;
        bytes[2 * i + 1] = bigEndian ? low : high;
    }
    return bytes;
}

// The bytes of `text` in an 8-bit encoding, or nothing when the encoding cannot hold it.
std::optional<std::string> encoded(IniEncoding encoding, TextView text)
{
    if (encoding == IniEncoding::Utf8) {
        // A lone surrogate (a broken pair pasted into a field) has no UTF-8 form.
        for (std::size_t i = 0; i < text.size(); ++i) {
            const char16_t c = text[i];
            if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
                text[i + 1] <= 0xDFFF)
                ++i;
            else if (c >= 0xD800 && c <= 0xDFFF)
                return std::nullopt;
        }
        return utf8FromText(text);
    }
    return encodeCodePage950(text);
}

// Where Windows starts the lines of an 8-bit file without a byte-order mark, which it reads as
// code page 950: it decodes the whole file before it splits it into lines, and a lead byte (81
// to FE) takes the byte after it as its trail whatever that byte is. So a lead byte before a CR
// or LF (a byte that is no Big5 text, or the last byte of a UTF-8 character at a lead byte's
// place) swallows that line end, and the next line becomes part of its line (shown with Wine's
// GetPrivateProfileStringW; with CR LF only the CR goes).
std::vector<bool> windowsLineStarts(std::string_view body)
{
    std::vector<bool> starts(body.size() + 1, false);
    starts[0] = true;
    std::size_t i = 0;
    while (i < body.size()) {
        const auto byte = static_cast<unsigned char>(body[i]);
        if (byte >= 0x81 && byte <= 0xFE && i + 1 < body.size()) {
            i += 2;
        } else if (byte == '\r' || byte == '\n') {
            i += byte == '\r' && i + 1 < body.size() && body[i + 1] == '\n' ? 2 : 1;
            starts[i] = true;
        } else {
            ++i;
        }
    }
    return starts;
}

// Whether Windows starts a line wherever the launcher does among the lines a write made in the
// 8-bit `body`: the header of the key's section (at `section`), and from `begin` to where the
// written bytes (`begin` to `written`) end their line, which is `written` itself when they end
// with a line end (`endsLine`). Windows never sees more line ends than the launcher, and reads
// from the start of the file: when these agree, it reads the lines before and after the change
// as it did before, the changed ones as they are, and them in the same section.
bool windowsSplitsAlike(std::string_view body, std::size_t section, std::size_t begin,
                        std::size_t written, bool endsLine)
{
    const std::vector<bool> windows = windowsLineStarts(body);
    // Written text that starts with a line end ends the line before it (a file without a last
    // line end); other text starts a line of its own, which Windows must start too.
    const auto startsAlike = [&](std::size_t at) {
        const bool startsLine = at == 0 || body[at - 1] == '\r' || body[at - 1] == '\n';
        return !startsLine || windows[at];
    };
    if (!startsAlike(section) || !startsAlike(begin))
        return false;
    for (std::size_t i = begin; i < body.size();) {
        if (endsLine && i >= written)
            break;
        if (body[i] != '\r' && body[i] != '\n') {
            ++i;
            continue;
        }
        i += body[i] == '\r' && i + 1 < body.size() && body[i + 1] == '\n' ? 2 : 1;
        if (!windows[i])
            return false;
        if (i > written)
            break; // the line the written bytes are on has ended
    }
    return true;
}

// The whole file as UTF-16LE text with a byte-order mark, `edit` applied; nothing when a line of
// an 8-bit file that stays holds bytes that are no text, which the conversion would lose.
std::optional<std::string> asUtf16(const Document& document, const Edit& edit, Text* refusal,
                                   TextView key)
{
    Text text;
    text.reserve(document.size + edit.text.size());
    const bool insertion = edit.begin == edit.end;
    bool inserted = false;
    for (std::size_t i = 0; i < document.lines.size(); ++i) {
        const Line& line = document.lines[i];
        if (insertion && !inserted && edit.begin == line.begin) {
            text += edit.text;
            inserted = true;
        }
        if (!insertion && edit.begin == line.begin) {
            // The replaced entry: the new text, then the blanks that followed the old one.
            text += edit.text;
            text += TextView(line.text).substr(line.text.size() - line.trailingBlanks);
        } else if (!line.decoded) {
            if (refusal)
                *refusal = undecodableLineRefusal(key, i + 1);
            return std::nullopt;
        } else {
            text += line.text;
        }
        for (std::size_t unit = line.end; unit < line.next; ++unit)
            text += document.unit(unit);
    }
    if (insertion && !inserted)
        text += edit.text;
    for (std::size_t unit = document.bodySize; unit < document.size; ++unit)
        text += document.unit(unit);
    return std::string(utf16LeBom) + utf16Bytes(text, false);
}

std::optional<std::string> applied(std::string_view file, const Document& document,
                                   const Edit& edit, Text* refusal, TextView key)
{
    if (isUtf16(document.encoding)) {
        Text units = document.units;
        units.replace(edit.begin, edit.end - edit.begin, edit.text);
        std::string result(file.substr(0, 2));
        result += utf16Bytes(units, document.encoding == IniEncoding::Utf16BE);
        if (file.size() % 2 != 0)
            result += file.back(); // an odd last byte stays last
        return result;
    }
    // An 8-bit file keeps every byte outside the change, and its encoding where that holds the
    // new text and the file still reads in it afterwards (ASCII reads alike in both), and where
    // Windows, reading it as code page 950, sees the changed lines as their own lines.
    bool splitAlike = true;
    if (const auto bytes = encoded(document.encoding, edit.text)) {
        std::string result(file.substr(0, document.markSize + edit.begin));
        result += *bytes;
        result += file.substr(document.markSize + edit.end);
        const bool endsLine = !bytes->empty() && (bytes->back() == '\r' || bytes->back() == '\n');
        splitAlike =
            document.markSize > 0 ||
            windowsSplitsAlike(std::string_view(result).substr(document.markSize), edit.section,
                               edit.begin, edit.begin + bytes->size(), endsLine);
        if (splitAlike && (iniEncoding(result) == document.encoding || isAscii(result)))
            return result;
    }
    // Code page 950 lacks a character, or its bytes would make the file valid UTF-8 and so read
    // as another text, or Windows would read the change into another line: the file becomes
    // UTF-16LE, which Windows reads as it reads code page 950, line for line as the launcher.
    auto converted = asUtf16(document, edit, refusal, key);
    if (!converted && !splitAlike && refusal)
        *refusal = lineEndSwallowedRefusal(key);
    return converted;
}

int hexDigit(char16_t c)
{
    if (c >= u'0' && c <= u'9')
        return c - u'0';
    if (c >= u'a' && c <= u'f')
        return c - u'a' + 10;
    if (c >= u'A' && c <= u'F')
        return c - u'A' + 10;
    return -1;
}

bool hasLineBreak(TextView text)
{
    return text.find_first_of(u"\r\n") != TextView::npos;
}

// Whether the valid UTF-8 `bytes` hold no sequence of three or four bytes (no lead byte from E0).
bool hasOnlyTwoByteUtf8(std::string_view bytes)
{
    return std::none_of(bytes.begin(), bytes.end(),
                        [](char byte) { return std::uint8_t(byte) >= 0xE0; });
}

// Whether every byte or pair of `bytes` is a character of code page 950.
bool isCodePage950(std::string_view bytes)
{
    bool valid = false;
    decodeCodePage950(bytes, &valid);
    return valid;
}

} // namespace

struct IniContent::Entries
{
    struct Section
    {
        Text name;
        std::vector<std::pair<Text, std::optional<Text>>> entries;
    };
    std::vector<Section> sections;
};

IniContent::IniContent(std::string_view file) : entries(std::make_unique<Entries>())
{
    const Document document = documentOf(file);
    Entries::Section* current = nullptr;
    for (const Line& line : document.lines) {
        const ParsedLine parsed = parse(line.text);
        if (parsed.kind == LineKind::Section) {
            entries->sections.push_back({Text(parsed.name), {}});
            current = &entries->sections.back();
        } else if (parsed.kind == LineKind::Entry && current) {
            current->entries.emplace_back(
                Text(parsed.name),
                parsed.value ? std::optional<Text>(valueText(*parsed.value)) : std::nullopt);
        }
    }
}

IniContent::~IniContent() = default;
IniContent::IniContent(IniContent&&) noexcept = default;
IniContent& IniContent::operator=(IniContent&&) noexcept = default;

std::optional<Text> IniContent::value(TextView section, TextView key) const
{
    for (const Entries::Section& candidate : entries->sections) {
        if (!sameTextIgnoringCase(candidate.name, section))
            continue;
        // Only the first section of the name counts, and in it the first entry of the name.
        for (const auto& [name, value] : candidate.entries) {
            if (sameTextIgnoringCase(name, key))
                return value;
        }
        return std::nullopt;
    }
    return std::nullopt;
}

bool IniContent::hasSection(TextView section) const
{
    return std::any_of(
        entries->sections.begin(), entries->sections.end(),
        [&](const Entries::Section& s) { return sameTextIgnoringCase(s.name, section); });
}

IniEncoding iniEncoding(std::string_view file)
{
    if (startsWith(file, utf16LeBom))
        return IniEncoding::Utf16LE;
    if (startsWith(file, utf16BeBom))
        return IniEncoding::Utf16BE;
    if (startsWith(file, utf8Bom))
        return IniEncoding::Utf8;
    // ASCII reads alike in both; code page 950 is what Windows reads it in. Valid UTF-8 is read
    // as UTF-8 (a file written on Linux), unless it is just as valid code page 950 and holds no
    // UTF-8 sequence longer than two bytes: 899 Big5 characters (lead C2 to DF, trail A1 to BF)
    // are two-byte UTF-8 as well, and a Big5 title made only of them ("禮礎") is what a Windows
    // tool saved; a UTF-8 title in Chinese has three-byte sequences.
    if (!isAscii(file) && isValidUtf8(file) && !(hasOnlyTwoByteUtf8(file) && isCodePage950(file)))
        return IniEncoding::Utf8;
    return IniEncoding::CodePage950;
}

std::optional<std::int32_t> parseIniInteger(TextView text)
{
    std::size_t i = 0;
    while (i < text.size() && isBlank(text[i]))
        ++i;
    text = text.substr(i);
    if (text.empty())
        return std::nullopt;

    std::size_t hexStart = 0;
    if (text.front() == u'$' || text.front() == u'x' || text.front() == u'X')
        hexStart = 1;
    else if (text.size() >= 2 && text[0] == u'0' && (text[1] == u'x' || text[1] == u'X'))
        hexStart = 2;

    if (hexStart > 0) {
        const TextView digits = text.substr(hexStart);
        if (digits.empty())
            return std::nullopt;
        std::uint32_t value = 0;
        int significant = 0;
        for (char16_t c : digits) {
            const int digit = hexDigit(c);
            if (digit < 0)
                return std::nullopt;
            if (value == 0 && digit == 0)
                continue; // leading zeros do not count
            if (++significant > 8)
                return std::nullopt;
            value = value * 16 + std::uint32_t(digit);
        }
        return std::int32_t(value);
    }

    bool negative = false;
    if (text.front() == u'+' || text.front() == u'-') {
        negative = text.front() == u'-';
        text = text.substr(1);
    }
    if (text.empty())
        return std::nullopt;
    std::int64_t value = 0;
    for (char16_t c : text) {
        if (c < u'0' || c > u'9')
            return std::nullopt;
        value = value * 10 + (c - u'0');
        if (value > std::int64_t(1) << 31)
            return std::nullopt;
    }
    if (negative)
        value = -value;
    if (value < INT32_MIN || value > INT32_MAX)
        return std::nullopt;
    return std::int32_t(value);
}

std::optional<Text> iniValue(std::string_view file, TextView section, TextView key)
{
    const Document document = documentOf(file);
    const Location found = locate(document, section, key);
    if (!found.value)
        return std::nullopt;
    return valueText(*found.value);
}

Text iniValueRefusal(TextView key, TextView value)
{
    return hasLineBreak(value) ? lineBreakRefusal(key) : Text();
}

std::optional<std::string> iniWithValues(std::string_view file, const std::vector<IniWrite>& writes,
                                         Text* refusal)
{
    for (const IniWrite& write : writes) {
        Text reason = iniValueRefusal(write.key, write.value);
        if (reason.empty() && (hasLineBreak(write.section) || hasLineBreak(write.key)))
            reason = lineBreakRefusal(write.key);
        if (!reason.empty()) {
            if (refusal)
                *refusal = reason;
            return std::nullopt;
        }
    }
    std::string result(file);
    for (const IniWrite& write : writes) {
        const Document document = documentOf(result);
        const Edit edit = editFor(document, write.section, write.key, write.value);
        auto next = applied(result, document, edit, refusal, write.key);
        if (!next)
            return std::nullopt;
        result = std::move(*next);
    }
    return result;
}

std::optional<std::string> iniWithValue(std::string_view file, TextView section, TextView key,
                                        TextView value, Text* refusal)
{
    return iniWithValues(file, {IniWrite{Text(section), Text(key), Text(value)}}, refusal);
}

std::string readIniFile(TextView path)
{
    FileContent content = readFileGiven(path, TIniFile::maxFileSize);
    switch (content.outcome) {
    case ReadOutcome::Read:
        return std::move(content.bytes);
    case ReadOutcome::Missing:
        return {};
    default:
        throw LauncherError(settingsReadMessage(path, content.outcome, TIniFile::maxFileSize));
    }
}

Text TIniFile::ReadString(TextView section, TextView key, TextView defaultValue) const
{
    const auto value = iniValue(readIniFile(path), section, key);
    return value ? *value : Text(defaultValue);
}

bool TIniFile::ReadBool(TextView section, TextView key, bool defaultValue) const
{
    const auto value = iniValue(readIniFile(path), section, key);
    if (!value)
        return defaultValue;
    const auto number = parseIniInteger(*value);
    return number ? *number != 0 : defaultValue;
}

Text writeIniValues(TextView path, const std::vector<IniWrite>& writes, NewIniFileForm form)
{
    // A value no settings file can hold is refused before the file is even read.
    for (const IniWrite& write : writes) {
        const Text refusal = iniValueRefusal(write.key, write.value);
        if (!refusal.empty())
            throw LauncherError(writeRefusedMessage(path, refusal));
    }
    return writeIniValues(
        path, [&](std::string_view) { return writes; }, form);
}

namespace {

// A file a save has just made from nothing (`made`: every line end is then an LF, as values with
// line breaks are refused), or from one that was ASCII alone, in Windows' own form: UTF-16LE with a
// byte-order mark, and for a made file CR LF line ends.
std::string inWindowsForm(std::string_view made, bool crlf)
{
    const Document document = documentOf(made);
    bool valid = true;
    const Text text = decodedLine(document, 0, document.size, &valid);
    Text lines;
    lines.reserve(text.size() + text.size() / 8);
    for (const char16_t unit : text) {
        if (crlf && unit == u'\n')
            lines += u'\r';
        lines += unit;
    }
    return std::string(utf16LeBom) + utf16Bytes(lines, false);
}

} // namespace

Text writeIniValues(TextView path, const IniWritesFor& writesFor, NewIniFileForm form)
{
    const auto lock = SaveLock::acquire(path, saveLockTimeoutMs);
    if (!lock)
        throw LauncherError(saveLockMessage(path));
    // Temporary files of a save that a crash cut short are of no use to anyone; without a lock,
    // only those far older than any save, as another saver may be writing its own right now.
    removeLeftoverTemporaryFiles(path, lock->serialises());
    // The file is read through the same open that decides whether it is there: a file being
    // replaced by another program's save is never taken for a missing one.
    FileContent content = readFileGiven(path, TIniFile::maxFileSize);
    if (content.outcome == ReadOutcome::NotAFile || content.outcome == ReadOutcome::Folder)
        throw LauncherError(writeFailedMessage(path, WriteFailure::NotAFile));
    if (content.outcome == ReadOutcome::Unreadable)
        throw LauncherError(writeFailedMessage(path, WriteFailure::AccessDenied));
    if (content.outcome == ReadOutcome::TooLarge)
        throw LauncherError(writeRefusedMessage(path, tooLargeRefusal(TIniFile::maxFileSize)));
    Text refusal;
    auto edited = iniWithValues(content.bytes, writesFor(content.bytes), &refusal);
    if (!edited)
        throw LauncherError(writeRefusedMessage(path, refusal));
    // Where the file had no encoding yet (nothing, or ASCII alone) and the save gives it one,
    // Windows' form takes the encoding Windows reads alike everywhere, not code page 950.
    if (form == NewIniFileForm::Windows &&
        (content.bytes.empty() ||
         (isAscii(content.bytes) && !isAscii(*edited) && !isUtf16(iniEncoding(*edited)))))
        edited = inWindowsForm(*edited, content.bytes.empty());
    WriteFailure failure = replaceFileContent(path, *edited);
    // A disc refuses as a read-only file or a refused right does: the user is told it is the disc.
    if ((failure == WriteFailure::ReadOnly || failure == WriteFailure::AccessDenied) &&
        isOnReadOnlyMedium(path))
        failure = WriteFailure::ReadOnlyMedium;
    if (failure != WriteFailure::None)
        throw LauncherError(writeFailedMessage(path, failure));
    return lock->serialises() ? Text() : unserialisedSaveNotice(path, saveLockFilePath(path));
}

void TIniFile::WriteString(TextView section, TextView key, TextView value)
{
    writeIniValues(path, {IniWrite{Text(section), Text(key), Text(value)}});
}

void TIniFile::WriteBool(TextView section, TextView key, bool value)
{
    WriteString(section, key, value ? u"1" : u"0");
}
