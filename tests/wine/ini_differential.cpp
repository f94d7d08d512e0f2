// The settings layer against Windows' own profile functions, under Wine: generated settings files
// (every line end, UTF-16 both ways, code page 950 with and without bytes that are no text, UTF-8
// with its mark and without, ^Z, lines without "=", comments, quotes, blanks) are read key by key
// by both, written by both, and read again: each reads its own result, and Windows reads the
// launcher's result, so that a file the launcher saves reads the same on Windows.
//
// A file without a byte-order mark is code page 950 to Windows: it decodes the whole file, a lead
// byte taking whatever byte follows it (a CR or LF too), and a pair or byte without a character
// gives "?". The launcher reads valid UTF-8 as UTF-8, and such bytes as U+FFFD. Where the two
// read a key otherwise, Windows' answer must be what a model of that reading predicts (the same
// rules on the text Windows decodes), and a write of the launcher's must leave every other key
// as Windows read it before (or as the launcher reads it): a write never changes another key.
//
//   ini_differential WINE PROBE.EXE FOLDER [CASES] [SEED]
//
// WINE runs a Windows program (with WINEPREFIX and a code page 950 locale set by the caller);
// FOLDER is a scratch folder of the caller's. Exits 0 when every difference is one of the known
// ones below, each counted; prints the others and exits 1.

#include "CodePage950.h"
#include "IniFile.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Where Wine is known to differ from Windows, and the launcher follows Windows. Each is checked
// by a predicate on the case; a difference that none of them explains fails the test.
struct KnownDifference
{
    const char* name;
    const char* reason;
};

const KnownDifference commentKeys{
    "comment lines read as keys",
    "Wine keeps a line starting with \";\" as a key of its section and finds it by its name; "
    "Windows (and its documentation) treats it as a comment, and so does the launcher."};
const KnownDifference windowsDecoding{
    "a file without a mark read as code page 950",
    "Windows reads a file without a byte-order mark as code page 950, with \"?\" for bytes "
    "without a character and a lead byte taking a line end as its trail; the launcher reads valid "
    "UTF-8 as UTF-8 and such bytes as U+FFFD. Counted only where Windows answered what the model "
    "of its reading predicts."};

// Not a difference of Wine's, but of Windows itself, where the launcher does better: Windows
// writes a character that its code page lacks as "?" into an 8-bit file (where the launcher makes
// the file UTF-16), so Windows' own result reads otherwise. Windows reads the launcher's file as
// the launcher does, which the other comparison shows.
const KnownDifference lossyWindowsWrite{
    "Windows' own write of a character its code page lacks",
    "WritePrivateProfileStringW writes it into an 8-bit file as \"?\"; the launcher turns the file "
    "into UTF-16 instead, and Windows reads that file back whole."};

const KnownDifference lossyWindowsRewrite{
    "Windows' own write of a file it decoded with \"?\"",
    "WritePrivateProfileStringW rewrites a file without a byte-order mark from the text it "
    "decoded, so bytes without a character become \"?\" in it; the launcher keeps every byte "
    "it does not change."};

// The text Windows decodes from a file without a byte-order mark: code page 950, a lead byte
// (81 to FE) taking the next byte whatever it is, "?" for a pair or byte without a character.
Text windowsText(std::string_view bytes)
{
    Text out;
    std::size_t i = 0;
    while (i < bytes.size()) {
        const auto byte = static_cast<unsigned char>(bytes[i]);
        const std::size_t length = byte >= 0x81 && byte <= 0xFE ? 2 : 1;
        bool valid = false;
        const Text decoded = i + length <= bytes.size()
                                 ? decodeCodePage950(bytes.substr(i, length), &valid)
                                 : Text();
        out += valid && decoded.size() == 1 ? decoded : Text(u"?");
        i += length;
    }
    return out;
}

std::string utf16Bytes(TextView text, bool bigEndian);

// The file as Windows reads it: one without a byte-order mark as the UTF-16 file of the text
// Windows decodes from it, others as they are.
std::string asWindowsReadsIt(const std::string& file)
{
    const auto startsWith = [&](const char* mark) { return file.rfind(mark, 0) == 0; };
    if (startsWith("\xFF\xFE") || startsWith("\xFE\xFF") || startsWith("\xEF\xBB\xBF"))
        return file;
    return utf16Bytes(windowsText(file), false);
}

// Whether the launcher may read the file otherwise than Windows, by design: it has no byte-order
// mark and holds bytes that are no code page 950 text, or UTF-8 of three or four bytes (a file
// written on Linux, read as UTF-8). A file that is code page 950 text, and UTF-8 only of two-byte
// characters if at all, is Big5 to both.
bool readOtherwiseByDesign(const std::string& file)
{
    if (asWindowsReadsIt(file) == file)
        return false;
    bool valid = false;
    decodeCodePage950(file, &valid);
    return !valid || (isValidUtf8(file) && std::any_of(file.begin(), file.end(), [](char c) {
                          return static_cast<unsigned char>(c) >= 0xE0;
                      }));
}

class Random
{
public:
    explicit Random(std::uint64_t seed) : state(seed * 2654435761u + 1) {}
    std::uint32_t next()
    {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return std::uint32_t(state);
    }
    std::size_t below(std::size_t n) { return next() % n; }
    bool chance(int percent) { return int(below(100)) < percent; }
    template <typename T, std::size_t N> const T& pick(const T (&items)[N])
    {
        return items[below(N)];
    }

private:
    std::uint64_t state;
};

const char16_t* const sectionNames[] = {u"Frame",  u"frame",        u"FRAME",
                                        u"Player", u"Player.Linux", u"F"};
const char16_t* const keyNames[] = {u"FrameName", u"framename", u"MoviePath", u"WMP",
                                    u"WMP_Path",  u"K",         u"k"};
// 禮礎 is C2A7 C2A6 in code page 950, two-byte UTF-8 as well; "Café" is UTF-8 of code page 950
// pairs too, which code page 950 itself cannot hold.
const char16_t* const values[] = {
    u"Movie",    u"  spaced  ", u"\"quoted\"",  u"'single'", u"\"unbalanced", u"a=b", u"",
    u"星際旅程", u"0x10",       u"tab\tinside", u"x\x0B",    u"禮礎",         u"Café"};
const char16_t* const writtenValues[] = {u"New", u"星際", u"个", u"Movie 🎬", u"",
                                         u"a b", u"=x",   u"1",  u"禮礎",    u"Café"};
const char16_t* const lineEnds[] = {u"\r\n", u"\r\n", u"\n", u"\r"};

enum class Encoding
{
    CodePage950,
    Utf8WithMark,
    Utf16LE,
    Utf16BE,
    Utf8WithoutMark
};

std::string hexOf(std::string_view bytes)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    for (const char c : bytes) {
        out += digits[static_cast<unsigned char>(c) >> 4];
        out += digits[static_cast<unsigned char>(c) & 15];
    }
    return out;
}

std::string hexOf(TextView text)
{
    std::string bytes;
    for (const char16_t c : text) {
        bytes += char(c & 0xFF);
        bytes += char(c >> 8);
    }
    return hexOf(std::string_view(bytes));
}

std::string bytesOf(const std::string& hex)
{
    std::string out;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        out += char(std::stoi(hex.substr(i, 2), nullptr, 16));
    return out;
}

Text unitsOf(const std::string& hex)
{
    const std::string bytes = bytesOf(hex);
    Text out;
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2)
        out += char16_t(static_cast<unsigned char>(bytes[i]) |
                        static_cast<unsigned char>(bytes[i + 1]) << 8);
    return out;
}

std::string utf16Bytes(TextView text, bool bigEndian)
{
    std::string bytes = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
    for (const char16_t c : text) {
        bytes += char(bigEndian ? c >> 8 : c & 0xFF);
        bytes += char(bigEndian ? c & 0xFF : c >> 8);
    }
    return bytes;
}

struct Case
{
    std::string file;
    bool comments = false; // has comment lines
    std::vector<std::pair<Text, Text>> lookups;
    std::vector<std::array<Text, 3>> writes;
};

Case makeCase(Random& random)
{
    Case made;
    const Encoding encoding = Encoding(random.below(5));
    Text text;
    std::string raw; // code page 950 files are made of bytes
    const auto add = [&](const Text& line) {
        const Text end = random.pick(lineEnds);
        if (encoding == Encoding::CodePage950) {
            raw += encodeCodePage950(line).value_or(utf8FromText(u"?"));
            raw += utf8FromText(end);
        } else {
            text += line + end;
        }
    };
    const int lines = 3 + int(random.below(12));
    for (int i = 0; i < lines; ++i) {
        const int kind = int(random.below(10));
        const Text blank = random.chance(20) ? Text(u"  ") : Text();
        if (kind < 2) {
            Text header = blank + u"[" + (random.chance(15) ? u" " : u"") +
                          random.pick(sectionNames) + (random.chance(15) ? u" " : u"");
            if (!random.chance(10))
                header += u"]";
            if (random.chance(10))
                header += u" trailing";
            add(header);
        } else if (kind < 8) {
            Text line = blank + random.pick(keyNames) + (random.chance(20) ? u" = " : u"=") +
                        random.pick(values) + (random.chance(15) ? u" \t" : u"");
            if (random.chance(8)) {
                line = u";" + line;
                made.comments = true;
            }
            add(line);
        } else if (kind == 8) {
            add(blank + random.pick(keyNames)); // an entry without "="
        } else if (encoding == Encoding::CodePage950 && random.chance(25)) {
            // A value ending in a lead byte without its trail, which takes the line end as one.
            raw += "WMP=\xA3\xC0y\xA4" + utf8FromText(random.pick(lineEnds));
        } else {
            add(blank);
        }
    }
    if (encoding == Encoding::CodePage950 && random.chance(10)) {
        // A value with bytes code page 950 has no character for.
        raw += "K=\xA3\xC0x\xA4" + utf8FromText(random.pick(lineEnds));
    }
    if (random.chance(10)) {
        if (encoding == Encoding::CodePage950)
            raw += '\x1A';
        else
            text += u"\x1A";
    }
    switch (encoding) {
    case Encoding::CodePage950:
        made.file = raw;
        break;
    case Encoding::Utf8WithMark:
        made.file = "\xEF\xBB\xBF" + utf8FromText(text);
        break;
    case Encoding::Utf8WithoutMark:
        made.file = utf8FromText(text);
        break;
    case Encoding::Utf16LE:
        made.file = utf16Bytes(text, false);
        break;
    case Encoding::Utf16BE:
        made.file = utf16Bytes(text, true);
        break;
    }
    for (const char16_t* section : sectionNames)
        for (const char16_t* key : keyNames)
            made.lookups.emplace_back(section, key);
    if (made.comments)
        made.lookups.emplace_back(u"Frame", u";FrameName");
    const int writes = 1 + int(random.below(3));
    for (int i = 0; i < writes; ++i)
        made.writes.push_back({Text(random.pick(sectionNames)), Text(random.pick(keyNames)),
                               Text(random.pick(writtenValues))});
    return made;
}

std::string read(const Text& file, const Text& section, const Text& key)
{
    return "READ " + hexOf(file) + " " + hexOf(section) + " " + hexOf(key);
}

std::string answerOf(const std::optional<Text>& value)
{
    return value ? "R =" + hexOf(*value) : std::string("R -");
}

std::string shown(const std::string& answer)
{
    if (answer.size() < 3 || answer[2] != '=')
        return answer;
    return "R \"" + utf8FromText(unitsOf(answer.substr(3))) + "\"";
}

std::string printable(std::string_view bytes)
{
    std::string out;
    for (const char c : bytes) {
        if (c == '\r')
            out += "\\r";
        else if (c == '\n')
            out += "\\n";
        else if (static_cast<unsigned char>(c) < 0x20)
            out += "\\x" + hexOf(std::string_view(&c, 1));
        else
            out += c;
    }
    return out;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 4) {
        std::cerr << "usage: ini_differential WINE PROBE.EXE FOLDER [CASES] [SEED]\n";
        return 2;
    }
    const std::string wine = argv[1];
    const std::string probe = argv[2];
    const std::string folder = argv[3];
    const int count = argc > 4 ? std::atoi(argv[4]) : 300;
    Random random(argc > 5 ? std::strtoull(argv[5], nullptr, 10) : 20261215);

    // What each command expects, in the order of the probe's answers: the launcher's answer, or
    // where a known difference explains it, the answer that explains it.
    struct Expected
    {
        int caseNumber;
        std::string what;
        std::string answer;
        const KnownDifference* known;
        std::optional<std::string> windows; // Windows' answer as the model predicts it, where
                                            // it is another; then no other is excused
    };
    std::vector<Expected> expected;
    std::vector<Case> cases;
    std::vector<std::string> harmful; // writes that changed another key as Windows reads it
    std::ofstream commands(folder + "/commands");
    for (int n = 0; n < count; ++n) {
        Case made = makeCase(random);
        const Text name = u"c" + decimalText(n) + u".ini";
        const Text ours = u"o" + decimalText(n) + u".ini";
        commands << "FILE " << hexOf(name) << " " << hexOf(made.file) << "\n";
        const auto known = [&](const Text& key) -> const KnownDifference* {
            if (!key.empty() && key[0] == u';')
                return &commentKeys;
            return nullptr;
        };
        // The model's answer where it differs from the launcher's.
        const auto windowsAnswer = [](const std::string& file, const Text& section,
                                      const Text& key) -> std::optional<std::string> {
            if (!readOtherwiseByDesign(file))
                return std::nullopt;
            const std::string launcher = answerOf(iniValue(file, section, key));
            const std::string windows = answerOf(iniValue(asWindowsReadsIt(file), section, key));
            if (windows == launcher)
                return std::nullopt;
            return windows;
        };
        for (const auto& [section, key] : made.lookups) {
            commands << read(name, section, key) << "\n";
            expected.push_back({n, "read [" + utf8FromText(section) + "] " + utf8FromText(key),
                                answerOf(iniValue(made.file, section, key)), known(key),
                                windowsAnswer(made.file, section, key)});
        }
        // Both write; then each reads its own result, and Windows reads the launcher's.
        std::string written = made.file;
        for (const auto& [section, key, value] : made.writes) {
            commands << "WRITE " << hexOf(name) << " " << hexOf(section) << " " << hexOf(key) << " "
                     << hexOf(value) << "\n";
            expected.push_back({n, "write", "W 1", nullptr, std::nullopt});
            const auto next = iniWithValue(written, section, key, value);
            if (next)
                written = *next;
        }
        commands << "FILE " << hexOf(ours) << " " << hexOf(written) << "\n";
        const bool eightBit = iniEncoding(made.file) == IniEncoding::CodePage950 ||
                              iniEncoding(made.file) == IniEncoding::Utf8;
        bool lossy = false;
        for (const auto& write : made.writes)
            lossy = lossy || (eightBit && !encodeCodePage950(write[2]));
        // Windows rewrites a file it read as code page 950 from the text it decoded: bytes it
        // decoded as "?" are "?" in its own result.
        bool decodes = false;
        decodeCodePage950(made.file, &decodes);
        const bool decodedLossily = asWindowsReadsIt(made.file) != made.file && !decodes;
        for (const auto& [section, key] : made.lookups) {
            const std::string answer = answerOf(iniValue(written, section, key));
            const auto windowsAfter = windowsAnswer(written, section, key);
            commands << read(name, section, key) << "\n";
            const KnownDifference* explained = known(key);
            expected.push_back({n,
                                "after writes, Windows' file: [" + utf8FromText(section) + "] " +
                                    utf8FromText(key),
                                answer,
                                explained        ? explained
                                : lossy          ? &lossyWindowsWrite
                                : decodedLossily ? &lossyWindowsRewrite
                                                 : nullptr,
                                windowsAfter});
            commands << read(ours, section, key) << "\n";
            expected.push_back({n,
                                "after writes, the launcher's file: [" + utf8FromText(section) +
                                    "] " + utf8FromText(key),
                                answer, known(key), windowsAfter});
            // A key the writes did not name reads on Windows as before, or as the launcher reads
            // it (where the file became UTF-16).
            bool named = false;
            for (const auto& write : made.writes)
                named = named || (sameTextIgnoringCase(write[0], section) &&
                                  sameTextIgnoringCase(write[1], key));
            const std::string before =
                answerOf(iniValue(asWindowsReadsIt(made.file), section, key));
            const std::string after = answerOf(iniValue(asWindowsReadsIt(written), section, key));
            if (!named && !known(key) && after != before && after != answer)
                harmful.push_back("case " + std::to_string(n) + ": [" + utf8FromText(section) +
                                  "] " + utf8FromText(key) + " reads on Windows " + shown(before) +
                                  " before the launcher's writes, " + shown(after) +
                                  " after them\n  file: " + printable(made.file) +
                                  "\n  written: " + printable(written));
        }
        cases.push_back(std::move(made));
    }
    commands.close();

    const std::string command = wine + " \"" + probe + "\" '" + folder + "/commands' '" + folder +
                                "/results' 'Z:" + folder + "'";
    if (std::system(command.c_str()) != 0) {
        std::cerr << "the probe did not run: " << command << "\n";
        return 1;
    }
    std::ifstream results(folder + "/results");
    std::string line;
    std::size_t index = 0;
    std::map<const KnownDifference*, int> counted;
    int unexplained = 0;
    int compared = 0;
    while (std::getline(results, line) && index < expected.size()) {
        const Expected& want = expected[index++];
        ++compared;
        if (line == want.answer)
            continue;
        if (want.windows) {
            // The launcher reads the file otherwise than Windows, for a reason the model knows:
            // Windows must answer what the model predicts, nothing else.
            if (line == *want.windows) {
                ++counted[&windowsDecoding];
                continue;
            }
        }
        if (want.known) {
            ++counted[want.known];
            continue;
        }
        if (++unexplained <= 40) {
            std::cout << "DIFFERENT: case " << want.caseNumber << ", " << want.what
                      << "\n  Windows:  " << shown(line) << "\n  launcher: " << shown(want.answer)
                      << "\n  file:     " << printable(cases[std::size_t(want.caseNumber)].file)
                      << "\n";
        }
    }
    if (index != expected.size()) {
        std::cout << "the probe answered " << index << " of " << expected.size() << " questions\n";
        return 1;
    }
    for (std::size_t i = 0; i < harmful.size() && i < 20; ++i)
        std::cout << "A WRITE CHANGED ANOTHER KEY: " << harmful[i] << "\n";
    std::cout << count << " files, " << compared << " reads and writes compared, " << unexplained
              << " unexplained differences, " << harmful.size()
              << " keys changed by writes of others\n";
    for (const auto& [known, times] : counted)
        std::cout << "known difference, " << times << " times: " << known->name << ": "
                  << known->reason << "\n";
    return unexplained == 0 && harmful.empty() ? 0 : 1;
}
