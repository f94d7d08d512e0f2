// The settings file layer, as both launchers have it: how values are found and read, how flags
// read, how writes change the file byte for byte in each encoding Windows tools write, code page
// 950 as Windows maps it, and that a failed or refused write leaves the file whole.

#include "CodePage950.h"
#include "CoreTest.h"
#include "Files.h"
#include "IniFile.h"
#include "LauncherError.h"

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <thread>

using namespace coretest;

namespace {

std::string bytes(const char* text, std::size_t size)
{
    return std::string(text, size);
}

std::string repeated(const std::string& unit, std::size_t count)
{
    std::string out;
    for (std::size_t i = 0; i < count; ++i)
        out += unit;
    return out;
}

Text repeatedText(char16_t unit, std::size_t count)
{
    return Text(count, unit);
}

// The message a call raises, or an empty text.
template <typename Call> Text raised(Call&& call)
{
    try {
        call();
    } catch (const LauncherError& error) {
        return error.message();
    }
    return Text();
}

Text firstLine(const Text& message)
{
    return message.substr(0, message.find(u'\n'));
}

} // namespace

CORE_CASE(readString)
{
    struct Case
    {
        const char* name;
        std::string file;
        Text section;
        Text key;
        Text expected;
    };
    const Case cases[] = {
        {"plain value", "[Frame]\nFrameName=Movie\n", u"Frame", u"FrameName", u"Movie"},
        {"names match in any letter case", "[FRAME]\nframename=Movie\n", u"Frame", u"FrameName",
         u"Movie"},
        {"blanks around name and value are removed", "  [ Frame ]  \n\t FrameName \t=  Movie  \n",
         u"Frame", u"FrameName", u"Movie"},
        {"one pair of double quotes is removed", "[F]\nK=\"  spaced  \"\n", u"F", u"K",
         u"  spaced  "},
        {"one pair of single quotes is removed", "[F]\nK='x'\n", u"F", u"K", u"x"},
        {"only one pair of quotes is removed", "[F]\nK=\"\"x\"\"\n", u"F", u"K", u"\"x\""},
        {"unbalanced quotes stay", "[F]\nK=\"x'\n", u"F", u"K", u"\"x'"},
        {"value splits at the first equals sign", "[F]\nK=a=b\n", u"F", u"K", u"a=b"},
        {"semicolon line is a comment, never a key", "[F]\n;K=commented\nK=real\n", u"F", u"K",
         u"real"},
        {"indented semicolon line is a comment too", "[F]\n  ;K=commented\n", u"F", u"K",
         u"default"},
        {"hash is ordinary text", "[F]\n#K=hash\n", u"F", u"#K", u"hash"},
        {"text after the closing bracket is ignored", "[F] trailing text\nK=v\n", u"F", u"K", u"v"},
        {"a header name runs to the last closing bracket", "[Fr]ame]\nK=v\n", u"Fr]ame", u"K",
         u"v"},
        {"a line without closing bracket opens no section", "[F\nK=v\n", u"F", u"K", u"default"},
        {"keys after a line without closing bracket stay in the section before", "[G]\n[F\nK=v\n",
         u"G", u"K", u"v"},
        {"first key of a name wins", "[F]\nK=first\nK=second\n", u"F", u"K", u"first"},
        {"first section of a name wins", "[F]\nA=1\n[f]\nK=second\n", u"F", u"K", u"default"},
        {"key in another section is not found", "[Other]\nK=v\n[F]\n", u"F", u"K", u"default"},
        {"text before the first header belongs to no section", "K=loose\n[F]\n", u"F", u"K",
         u"default"},
        // Windows keeps such a line as an entry of its section, found by its name, without a
        // value: it reads as missing and hides a later key of the same name.
        {"a line without equals sign is an entry without a value", "[F]\nK\n", u"F", u"K",
         u"default"},
        {"a line without equals sign hides a later key of its name", "[F]\nK\nK=v\n", u"F", u"K",
         u"default"},
        {"a line without equals sign hides no other key", "[F]\nJ\nK=v\n", u"F", u"K", u"v"},
        {"CRLF line ends", "[F]\r\nK=v\r\n", u"F", u"K", u"v"},
        {"a lone CR ends a line, as on Windows", "[F]\rA=1\rK=v\r\n", u"F", u"K", u"v"},
        {"a key after a lone CR is its own line", "[Frame]\r\nMoviePath=a.avi\rFrameName=T\r\n",
         u"Frame", u"FrameName", u"T"},
        {"LF CR is two line ends", "[F]\n\rK=v\n", u"F", u"K", u"v"},
        {"vertical tab, form feed and ^Z are blanks around a value",
         "[F]\nK=\x0B\x0C\x1A v \x1A\x0C\x0B\r\n", u"F", u"K", u"v"},
        {"a ^Z closing the file belongs to no value", "[Player]\r\nWMP=0\x1A", u"Player", u"WMP",
         u"0"},
        {"a ^Z line closing the file", "[Player]\r\nWMP=0\r\n\x1A", u"Player", u"WMP", u"0"},
        {"no final line end", "[F]\nK=v", u"F", u"K", u"v"},
        {"UTF-8 byte order mark is skipped", "\xEF\xBB\xBF[F]\nK=v\n", u"F", u"K", u"v"},
        {"UTF-8 text", "[F]\nK=星際旅程\n", u"F", u"K", u"星際旅程"},
        // 禮 is C2 A7 and 礎 C2 A6 in code page 950: also the UTF-8 of "§¦". Windows reads Big5.
        {"Big5 made only of characters that are two-byte UTF-8 too reads as Big5",
         "[Frame]\r\nFrameName=\xC2\xA7\xC2\xA6\r\n", u"Frame", u"FrameName", u"禮礎"},
        {"UTF-8 with a three-byte character reads as UTF-8", "[F]\nK=Café 星\n", u"F", u"K",
         u8("Café 星")},
        {"UTF-8 whose two-byte characters are no Big5 reads as UTF-8", "[F]\nK=À la\n", u"F", u"K",
         u8("À la")},
        {"UTF-8 whose two-byte characters are Big5 too reads as Big5, as on Windows",
         "[F]\nK=Café\n", u"F", u"K", u"Caf矇"},
        {"empty value is empty, not the default", "[F]\nK=\n", u"F", u"K", u""},
        {"missing key gives the default", "[F]\nA=1\n", u"F", u"K", u"default"},
        {"missing section gives the default", "[G]\nK=1\n", u"F", u"K", u"default"},
        {"a value of 3000 characters reads as its first 2047",
         "[F]\nK=" + std::string(3000, 'a') + "\n", u"F", u"K", Text(2047, u'a')},
        {"the limit counts characters: 1000 Chinese characters read whole",
         "[F]\nK=" + repeated("星", 1000) + "\n", u"F", u"K", repeatedText(u'星', 1000)},
        {"3000 Chinese characters read as their first 2047",
         "[F]\nK=" + repeated("星", 3000) + "\n", u"F", u"K", repeatedText(u'星', 2047)},
        {"a cut never splits a character outside the BMP",
         "[F]\nK=" + std::string(2046, 'a') + "\xF0\x9F\x8E\xAC\n", u"F", u"K", Text(2046, u'a')},
    };
    TemporaryFolder folder;
    const Text path = folder.file("Launcher.ini");
    for (const Case& c : cases) {
        ROW(c.name);
        writeBytes(path, c.file);
        CHECK_EQ(TIniFile(path).ReadString(c.section, c.key, u"default"), c.expected);
        CHECK_EQ(iniValue(c.file, c.section, c.key).value_or(u"default"), c.expected);
    }
}

CORE_CASE(missingFileGivesDefaults)
{
    TemporaryFolder folder;
    const TIniFile ini(folder.file("Launcher.ini"));
    CHECK_EQ(ini.ReadString(u"Frame", u"FrameName", u"none"), Text(u"none"));
    CHECK_EQ(ini.ReadBool(u"Player", u"WMP", true), true);
    CHECK_EQ(ini.ReadBool(u"Player", u"WMP", false), false);
}

CORE_CASE(readBool)
{
    struct Case
    {
        const char* name;
        std::string value;
        bool expected; // read with the default true
    };
    const Case cases[] = {
        {"1 is true", "1", true},
        {"0 is false", "0", false},
        {"-0 is false", "-0", false},
        {"+0 is false", "+0", false},
        {"0x0 is false", "0x0", false},
        {"x0 is false", "x0", false},
        {"$0 is false", "$0", false},
        {"0X0 is false", "0X0", false},
        {"000 is false", "000", false},
        {"quoted 0 is false", "\"0\"", false},
        {"blanks before 0 are skipped", "   0", false},
        {"0 and a ^Z is false", "0\x1A", false},
        {"0x10 is true", "0x10", true},
        {"$10 is true", "$10", true},
        {"x10 is true", "x10", true},
        {"-5 is true", "-5", true},
        {"hex in either case", "$aBc", true},
        {"eight hex digits are an integer", "$FFFFFFFF", true},
        {"leading hex zeros do not count", "$000000000", false},
        {"largest int", "2147483647", true},
        {"smallest int", "-2147483648", true},
        {"zero with leading zeros past the range of digits", "00000000000000000000", false},
        // Not integers: the default, true, even where the number would be 0.
        {"yes is the default", "yes", true},
        {"no is the default", "no", true},
        {"false is the default", "false", true},
        {"true is the default", "true", true},
        {"empty is the default", "", true},
        {"0abc is the default", "0abc", true},
        {"signed hex is the default", "-$0", true},
        {"sign alone is the default", "-", true},
        {"hex prefix alone is the default", "0x", true},
        {"nine hex digits are the default", "$100000000", true},
        {"above the int range is the default", "2147483648", true},
        {"below the int range is the default", "-2147483649", true},
        {"blank inside is the default", "1 0", true},
        {"full-width digits are the default", "０", true},
    };
    TemporaryFolder folder;
    const Text path = folder.file("Launcher.ini");
    for (const Case& c : cases) {
        ROW(c.name);
        writeBytes(path, "[Player]\nWMP=" + c.value + "\n");
        CHECK_EQ(TIniFile(path).ReadBool(u"Player", u"WMP", true), c.expected);
    }
    writeBytes(path, "[Player]\nWMP=yes\n");
    CHECK_EQ(TIniFile(path).ReadBool(u"Player", u"WMP", false), false);
}

CORE_CASE(write)
{
    struct Case
    {
        const char* name;
        std::string before; // "<none>": no file
        Text section;
        Text key;
        Text value;
        std::string after;
    };
    const Case cases[] = {
        {"missing file is created with LF line ends", "<none>", u"Frame", u"FrameName", u"Movie",
         "[Frame]\nFrameName=Movie\n"},
        {"existing key is replaced in place, other lines kept",
         "; note\n[Frame]\nA = 1\nFrameName = Old\n  B=2\n", u"Frame", u"FrameName", u"New",
         "; note\n[Frame]\nA = 1\nFrameName=New\n  B=2\n"},
        {"key in another letter case is replaced, not duplicated", "[frame]\nframename=Old\n",
         u"Frame", u"FrameName", u"New", "[frame]\nFrameName=New\n"},
        {"commented key is not replaced", "[F]\n;K=old\n", u"F", u"K", u"v", "[F]\nK=v\n;K=old\n"},
        {"new key goes after the last key, before blank lines and comments",
         "[F]\nA=1\n\n; next\n[G]\n", u"F", u"K", u"v", "[F]\nA=1\nK=v\n\n; next\n[G]\n"},
        {"new key goes right after the header of a section without keys", "[F]\n\n[G]\nX=1\n", u"F",
         u"K", u"v", "[F]\nK=v\n\n[G]\nX=1\n"},
        {"new key after an unterminated last line", "[F]\nA=1", u"F", u"K", u"v",
         "[F]\nA=1\nK=v\n"},
        {"new section at the end, no blank line before it", "[F]\nA=1\n", u"G", u"K", u"v",
         "[F]\nA=1\n[G]\nK=v\n"},
        {"new section after a file without final line end", "[F]\nA=1", u"G", u"K", u"v",
         "[F]\nA=1\n[G]\nK=v\n"},
        {"CRLF file keeps CRLF", "[F]\r\nA=1\r\n", u"F", u"K", u"v", "[F]\r\nA=1\r\nK=v\r\n"},
        {"CRLF file gets a CRLF section", "[F]\r\nA=1\r\n", u"G", u"K", u"v",
         "[F]\r\nA=1\r\n[G]\r\nK=v\r\n"},
        {"replaced value keeps the blanks after it and its CRLF", "[F]\r\nA=1 \t\r\nB=2\r\n", u"F",
         u"A", u"2", "[F]\r\nA=2 \t\r\nB=2\r\n"},
        {"a lone CR ends a line: the key on it is replaced in place", "[F]\rA=1\r", u"F", u"A",
         u"2", "[F]\rA=2\r"},
        {"a file of lone CRs gets lone CRs", "[F]\rA=1\r", u"F", u"K", u"v", "[F]\rA=1\rK=v\r"},
        {"saving one key keeps the key after a lone CR",
         "[Frame]\r\nMoviePath=a.avi\rFrameName=T\r\n", u"Frame", u"MoviePath", u"b.avi",
         "[Frame]\r\nMoviePath=b.avi\rFrameName=T\r\n"},
        {"every line keeps its own line end", "[F]\r\nA=1\nB=2\rC=3\r\n", u"F", u"B", u"x",
         "[F]\r\nA=1\nB=x\rC=3\r\n"},
        {"a line without equals sign is replaced as the entry of its name", "[F]\r\nK\r\nK=v\r\n",
         u"F", u"K", u"x", "[F]\r\nK=x\r\nK=v\r\n"},
        {"a ^Z closing the file stays after a replaced value", "[Player]\r\nWMP=0\x1A", u"Player",
         u"WMP", u"1", "[Player]\r\nWMP=1\x1A"},
        {"a ^Z closing the file stays after a new section", "[Player]\r\nWMP=0\x1A", u"Frame",
         u"FrameName", u"T", "[Player]\r\nWMP=0\r\n[Frame]\r\nFrameName=T\r\n\x1A"},
        {"a line without closing bracket is no header of the section",
         "[G]\r\nA=1\r\n[F\r\nB=2\r\n", u"F", u"K", u"v",
         "[G]\r\nA=1\r\n[F\r\nB=2\r\n[F]\r\nK=v\r\n"},
        {"keys after a line without closing bracket belong to the section before",
         "[G]\r\nA=1\r\n[F\r\nB=2\r\n; end\r\n", u"G", u"K", u"v",
         "[G]\r\nA=1\r\n[F\r\nB=2\r\nK=v\r\n; end\r\n"},
        {"byte order mark is kept", "\xEF\xBB\xBF[F]\nA=1\n", u"F", u"A", u"2",
         "\xEF\xBB\xBF[F]\nA=2\n"},
        {"empty value is written as key and equals sign", "[F]\nK=old\n", u"F", u"K", u"",
         "[F]\nK=\n"},
        {"replaced value keeps its line's ending", "[F]\nK=old", u"F", u"K", u"new", "[F]\nK=new"},
        {"only the first section of a name is written", "[F]\nA=1\n[F]\nK=second\n", u"F", u"K",
         u"v", "[F]\nA=1\nK=v\n[F]\nK=second\n"},
        {"text before the first header is left alone", "K=loose\n", u"F", u"K", u"v",
         "K=loose\n[F]\nK=v\n"},
        {"NUL bytes and garbage elsewhere are kept", bytes("\x01\x02\0\xff\n[F]\nA=\0x\n", 14),
         u"F", u"K", u"v", bytes("\x01\x02\0\xff\n[F]\nA=\0x\nK=v\n", 18)},
        {"a value in double quotes gets one more pair, and reads back with its quotes",
         "[F]\nK=old\n", u"F", u"K", u"\"Quoted\"", "[F]\nK=\"\"Quoted\"\"\n"},
        {"a value in single quotes gets a pair of double quotes", "[F]\nK=old\n", u"F", u"K",
         u"'x'", "[F]\nK=\"'x'\"\n"},
        {"quotes inside a value, or at one end only, are written as they are", "[F]\nK=old\n", u"F",
         u"K", u"\"Tom\" & 'Jerry", "[F]\nK=\"Tom\" & 'Jerry\n"},
        {"a lone quote is written as it is", "[F]\nK=old\n", u"F", u"K", u"\"", "[F]\nK=\"\n"},
    };
    TemporaryFolder folder;
    const Text path = folder.file("Launcher.ini");
    for (const Case& c : cases) {
        ROW(c.name);
        std::filesystem::remove(pathOf(path));
        if (c.before != "<none>")
            writeBytes(path, c.before);
        TIniFile(path).WriteString(c.section, c.key, c.value);
        CHECK_EQ(readBytes(path), c.after);
        CHECK_EQ(TIniFile(path).ReadString(c.section, c.key, u"default"), c.value);
    }
}

// A settings file a save makes where there was none (or an empty one), in each form: Windows'
// own (UTF-16LE with CR LF, which its profile functions read alike under every code page; what
// the Windows launcher makes) and the plain one (LF).
CORE_CASE(aMissingFileIsMadeInTheFormAsked)
{
    const struct
    {
        const char* name;
        Text title;
        bool emptyFile;
    } cases[] = {
        {"an ASCII title", u"Movie", false},
        {"a Chinese title that code page 950 holds", u8("星際旅程：歸途"), false},
        {"a title code page 950 lacks", u8("Ünïcødé 🎬"), false},
        {"a title in quotes", u8("\"星際\""), false},
        {"an empty file is made anew", u8("星際旅程"), true},
    };
    TemporaryFolder folder;
    const Text path = folder.file("Launcher.ini");
    for (const auto& c : cases) {
        for (const NewIniFileForm form : {NewIniFileForm::Windows, NewIniFileForm::Plain}) {
            const bool windows = form == NewIniFileForm::Windows;
            ROW(std::string(c.name) + (windows ? ", Windows' form" : ", the plain form"));
            std::filesystem::remove(pathOf(path));
            if (c.emptyFile)
                writeBytes(path, "");
            writeIniValues(path, {{u"Frame", u"FrameName", c.title}, {u"Player", u"WMP", u"0"}},
                           form);
            const std::string bytes = readBytes(path);
            const Text stored = c.title.front() == u'"' ? u"\"" + c.title + u"\"" : c.title;
            if (windows) {
                CHECK_EQ(bytes,
                         utf16(u"[Frame]\r\nFrameName=" + stored + u"\r\n[Player]\r\nWMP=0\r\n"));
            } else {
                CHECK_EQ(bytes.find('\r'), std::string::npos);
            }
            CHECK_EQ(utf8FromText(TIniFile(path).ReadString(u"Frame", u"FrameName", u"")),
                     utf8FromText(c.title));
        }
    }
    // A file of ASCII alone, which a save gives other text: in Windows' form UTF-16LE, each line
    // keeping its line end; in the plain form code page 950.
    {
        ROW("a file of ASCII alone given a Chinese title");
        writeBytes(path, "[Frame]\nFrameName=old\r\n");
        writeIniValues(path, {{u"Frame", u"FrameName", u8("星際")}}, NewIniFileForm::Windows);
        CHECK_EQ(readBytes(path), utf16(u"[Frame]\nFrameName=" + u8("星際") + u"\r\n"));
        writeBytes(path, "[Frame]\nFrameName=old\r\n");
        writeIniValues(path, {{u"Frame", u"FrameName", u8("星際")}}, NewIniFileForm::Plain);
        CHECK_EQ(readBytes(path), std::string("[Frame]\nFrameName=\xAC\x50\xBB\xDA\r\n"));
    }
    ROW("a file of code page 950 keeps it in either form");
    writeBytes(path, "[Frame]\r\nFrameName=\xAC\x50\r\n");
    writeIniValues(path, {{u"Frame", u"FrameName", u8("星際")}}, NewIniFileForm::Windows);
    CHECK_EQ(readBytes(path), std::string("[Frame]\r\nFrameName=\xAC\x50\xBB\xDA\r\n"));
}

// Files as Windows tools write them: Notepad's "Unicode" (UTF-16LE), UTF-16BE, code page 950.
CORE_CASE(readEncoded)
{
    const Text title = u"星際旅程：歸途";
    const Text notepad = u"[Frame]\r\nFrameName = " + title + u"\r\n[Player]\r\nWMP=0\r\n";
    struct Case
    {
        const char* name;
        std::string file;
        Text section;
        Text key;
        Text expected;
    };
    const Case cases[] = {
        {"UTF-16LE text", utf16(notepad), u"Frame", u"FrameName", title},
        {"UTF-16LE flag", utf16(notepad), u"player", u"wmp", u"0"},
        {"UTF-16BE text", utf16(notepad, true), u"Frame", u"FrameName", title},
        {"UTF-16LE with an odd last byte", utf16(notepad) + '\0', u"Player", u"WMP", u"0"},
        {"UTF-16 blanks, quotes and ^Z", utf16(u"[F]\r\nK=\t\"x \"\x1A\r\n\x1A"), u"F", u"K",
         u"x "},
        {"UTF-16 lone CR ends a line", utf16(u"[F]\rA=1\rK=v\r"), u"F", u"K", u"v"},
        {"UTF-16 limit counts characters",
         utf16(u"[F]\r\nK=" + repeatedText(u'星', 3000) + u"\r\n"), u"F", u"K",
         repeatedText(u'星', 2047)},
        {"code page 950 title", "[Frame]\r\nFrameName=\xAC\x50\xBB\xDA\xAE\xC8\xB5\x7B\r\n",
         u"Frame", u"FrameName", u"星際旅程"},
        {"code page 950 euro sign A3E1", "[F]\r\nK=\xA3\xE1 5\r\n", u"F", u"K", u"€ 5"},
        {"code page 950 F9D6 to F9DC",
         "[F]\r\nK=\xF9\xD6\xF9\xD7\xF9\xD8\xF9\xD9\xF9\xDA\xF9\xDB\xF9\xDC\r\n", u"F", u"K",
         u"碁銹裏墻恒粧嫺"},
        {"code page 950 box drawing F9DD and F9FE", "[F]\r\nK=\xF9\xDD\xF9\xFE\r\n", u"F", u"K",
         u"╔▓"},
        {"code page 950 A1E3 is the fullwidth tilde", "[F]\r\nK=\xA1\xE3\r\n", u"F", u"K", u"～"},
        // 也 is A4 5D: its second byte is "]", which closes no header.
        {"a ] inside a code page 950 character closes no header", "[F] \xA4\x5D\r\nK=v\r\n", u"F",
         u"K", u"v"},
        {"a header closed only inside a character is no header",
         "[G]\r\nK=g\r\n[F\xA4\x5D\r\nK=v\r\n", u"G", u"K", u"g"},
        {"1000 Chinese characters in code page 950 read whole",
         "[F]\r\nK=" + repeated("\xAC\x50", 1000) + "\r\n", u"F", u"K", repeatedText(u'星', 1000)},
    };
    TemporaryFolder folder;
    const Text path = folder.file("Launcher.ini");
    for (const Case& c : cases) {
        ROW(c.name);
        writeBytes(path, c.file);
        CHECK_EQ(TIniFile(path).ReadString(c.section, c.key, u"default"), c.expected);
    }
}

CORE_CASE(writeEncoded)
{
    const Text title = u"新的片名";
    struct Case
    {
        const char* name;
        std::string before;
        Text section;
        Text key;
        Text value;
        std::string after;
    };
    const Case cases[] = {
        {"UTF-16LE value replaced in place",
         utf16(u"; note\r\n[Frame]\r\nFrameName=Old\r\nX=1\r\n"), u"Frame", u"FrameName", title,
         utf16(u"; note\r\n[Frame]\r\nFrameName=" + title + u"\r\nX=1\r\n")},
        {"UTF-16LE new key and new section keep CRLF", utf16(u"[Frame]\r\nA=1\r\n"), u"Player",
         u"WMP", u"0", utf16(u"[Frame]\r\nA=1\r\n[Player]\r\nWMP=0\r\n")},
        {"UTF-16LE with LF line ends keeps LF", utf16(u"[F]\nA=1"), u"F", u"K", u"v",
         utf16(u"[F]\nA=1\nK=v\n")},
        {"UTF-16BE stays big endian", utf16(u"[Frame]\r\nFrameName=Old\r\n", true), u"Frame",
         u"FrameName", title, utf16(u"[Frame]\r\nFrameName=" + title + u"\r\n", true)},
        {"UTF-16 ^Z closing the file stays last", utf16(u"[F]\r\nK=old\r\n\x1A"), u"G", u"K", u"v",
         utf16(u"[F]\r\nK=old\r\n[G]\r\nK=v\r\n\x1A")},
        {"UTF-16LE odd last byte stays last", utf16(u"[F]\r\nK=old\r\n") + 'x', u"F", u"K", u"new",
         utf16(u"[F]\r\nK=new\r\n") + 'x'},
        {"code page 950 file gets code page 950", "[Frame]\r\nFrameName=\xAC\x50\r\n", u"Frame",
         u"FrameName", title, "[Frame]\r\nFrameName=\xB7\x73\xAA\xBA\xA4\xF9\xA6\x57\r\n"},
        {"em dash is A158, euro A3E1, fullwidth tilde A1E3", "[F]\r\nT=\xAC\x50\r\nK=x\r\n", u"F",
         u"K", u"—€～–", "[F]\r\nT=\xAC\x50\r\nK=\xA1\x58\xA3\xE1\xA1\xE3\xA1\x56\r\n"},
        {"ASCII file gets a Chinese title in code page 950", "[Frame]\r\nFrameName=Old\r\n",
         u"Frame", u"FrameName", title,
         "[Frame]\r\nFrameName=\xB7\x73\xAA\xBA\xA4\xF9\xA6\x57\r\n"},
        {"UTF-8 file stays UTF-8", "[F]\nT=星際\nK=old\n", u"F", u"K", u"—€",
         "[F]\nT=星際\nK=—€\n"},
        // The file's lines keep their text and line ends; Windows reads UTF-16 natively.
        {"a character code page 950 lacks makes the file UTF-16LE",
         "; \xA4\xA4\xA4\xE5\r\n[Frame]\r\nFrameName=\xAC\x50\r\nWMP=0\r\n", u"Frame", u"FrameName",
         u8("Movie 🎬 个"), utf16(u8("; 中文\r\n[Frame]\r\nFrameName=Movie 🎬 个\r\nWMP=0\r\n"))},
        {"each line keeps its own line end when the file becomes UTF-16LE",
         "[Frame]\r\nFrameName=\xAC\x50\rMoviePath=a.avi\nX=1", u"Frame", u"FrameName", u"个",
         utf16(u"[Frame]\r\nFrameName=个\rMoviePath=a.avi\nX=1")},
        // Windows would write a look-alike ("‧", A145) for a bullet.
        {"a best-fit code is no code: a bullet makes the file UTF-16LE", "[F]\r\nK=\xAC\x50\r\n",
         u"F", u"K", u"a•b", utf16(u"[F]\r\nK=a•b\r\n")},
        // 矇 is C3 A9 in code page 950, also UTF-8 "é"; a file whose only non-ASCII bytes are such
        // two-byte pairs reads as code page 950, as Windows reads it, so it stays so.
        {"code page 950 bytes that are two-byte UTF-8 too stay code page 950", "[F]\r\nK=old\r\n",
         u"F", u"K", u"矇", "[F]\r\nK=\xC3\xA9\r\n"},
        {"a code page 950 file left with two-byte UTF-8 only stays code page 950",
         "[F]\r\nA=\xC3\xA9\r\nK=\xAC\x50\r\n", u"F", u"K", u"x", "[F]\r\nA=\xC3\xA9\r\nK=x\r\n"},
        // E5A4 A440 in code page 950 is E5 A4 A4 (three-byte UTF-8) and "@".
        {"code page 950 bytes that would read as three-byte UTF-8 make the file UTF-16LE",
         "[F]\r\nK=old\r\n", u"F", u"K", decodeCodePage950("\xE5\xA4\xA4\x40"),
         utf16(u"[F]\r\nK=" + decodeCodePage950("\xE5\xA4\xA4\x40") + u"\r\n")},
        // Our own save of a UTF-8 file must read back as written, not as Big5.
        {"a UTF-8 file left with two-byte characters that are Big5 too becomes UTF-16LE",
         "[F]\nT=星\nK=old\n", u"F", u"T", u8("Café"), utf16(u8("[F]\nT=Café\nK=old\n"))},
        {"a UTF-8 file left with two-byte characters that are no Big5 stays UTF-8",
         "[F]\nT=星\nK=old\n", u"F", u"T", u8("À la"), "[F]\nT=\xC3\x80 la\nK=old\n"},
    };
    TemporaryFolder folder;
    const Text path = folder.file("Launcher.ini");
    for (const Case& c : cases) {
        ROW(c.name);
        writeBytes(path, c.before);
        TIniFile(path).WriteString(c.section, c.key, c.value);
        CHECK_EQ(readBytes(path), c.after);
        CHECK_EQ(TIniFile(path).ReadString(c.section, c.key, u"default"), c.value);
    }
}

// A code page 950 file with bytes that are no text cannot become UTF-16 without losing them: the
// write is refused, naming the key, and the file stays as it was.
CORE_CASE(undecodableBytesAreNeverLostToUtf16)
{
    TemporaryFolder folder;
    const Text path = folder.file("Launcher.ini");
    // A3C0 is a pair code page 950 leaves unassigned; the bytes it does map (80 as U+0080, FF as
    // U+F8F8) come back from UTF-16 as they were.
    const std::string original = "[Frame]\r\nNote=\xA3\xC0\r\nFrameName=\xAC\x50\r\n";
    writeBytes(path, original);
    const Text message = raised([&] { TIniFile(path).WriteString(u"Frame", u"FrameName", u"个"); });
    CHECK_EQ(firstLine(message), u"Unable to write to " + path);
    CHECK(message.find(u"FrameName") != Text::npos);
    CHECK(message.find(u"第 2 行") != Text::npos);
    CHECK_EQ(readBytes(path), original);
    // A value code page 950 holds is written as ever, the other bytes kept.
    TIniFile(path).WriteString(u"Frame", u"FrameName", u"新");
    CHECK_EQ(readBytes(path), std::string("[Frame]\r\nNote=\xA3\xC0\r\nFrameName=\xB7\x73\r\n"));

    writeBytes(path, "[Frame]\r\nNote=\x80\xFF\r\nFrameName=\xAC\x50\r\n");
    TIniFile(path).WriteString(u"Frame", u"FrameName", u"个");
    CHECK_EQ(readBytes(path), utf16(u"[Frame]\r\nNote=\u0080\uF8F8\r\nFrameName=个\r\n"));
    CHECK_EQ(encodeCodePage950(u"\u0080\uF8F8").value_or(""), std::string("\x80\xFF"));
}

// Windows reads a file without a byte-order mark as code page 950 and decodes it whole before it
// splits its lines: a lead byte before a CR or LF (a byte that is no Big5 text, or UTF-8 read as
// Big5) takes the line end as its trail, and the next line becomes part of its line. A write of
// the launcher's never changes another key as Windows reads it: where Windows would read the
// written line into the one before it, or the next line into the written one, a UTF-8 file
// becomes UTF-16LE (read line for line alike by both), and a code page 950 file with bytes that
// are no text, which UTF-16 would lose, is refused and left as it was.
CORE_CASE(writesWindowsWouldReadIntoAnotherLine)
{
    struct Case
    {
        const char* name;
        std::string before;
        Text key;
        Text value;
        std::string after; // empty: refused
    };
    const Case cases[] = {
        // A4 takes the CR, so Windows reads "WMP=0" as part of Note's value.
        {"the line before swallows the line end: refused", "[F]\rNote=\xA3\xC0\xA4\rWMP=0\r",
         u"WMP", u"1", ""},
        {"a new key after a line that swallows its LF: refused", "[F]\nNote=\xA3\xC0\xA4\n", u"WMP",
         u"1", ""},
        // Windows reads "[G]" into Note's value, so a key written under [G] would be one of [F].
        {"a section whose header Windows reads into the line before: refused",
         "[F]\nNote=\xA3\xC0\xA4\n[G]\r\nX=1\r\n", u"WMP", u"1", ""},
        {"with CR LF only the CR goes: written in place", "[F]\r\nNote=\xA3\xC0\xA4\r\nWMP=0\r\n",
         u"WMP", u"1", "[F]\r\nNote=\xA3\xC0\xA4\r\nWMP=1\r\n"},
        {"a key away from the swallowed line end: written in place",
         "[F]\rWMP=0\rNote=\xA3\xC0\xA4\rX=1\r", u"WMP", u"1",
         "[F]\rWMP=1\rNote=\xA3\xC0\xA4\rX=1\r"},
        // 星 is E6 98 9F: read as code page 950 from "K=", 9F is a lead byte and takes the LF.
        {"UTF-8 whose last byte would take the line end becomes UTF-16LE", "[F]\nT=星\nK=0\n", u"K",
         u"星", utf16(u"[F]\nT=星\nK=星\n")},
        {"a UTF-8 value whose last byte would take the line end makes the file UTF-16LE",
         "[F]\nT=星際\nK=0\nX=1\n", u"K", u"星", utf16(u"[F]\nT=星際\nK=星\nX=1\n")},
        {"UTF-8 that Windows splits as the launcher does stays UTF-8", "[F]\nT=星際\nK=0\n", u"K",
         u"星際", "[F]\nT=星際\nK=星際\n"},
        {"a UTF-8 file with CR LF stays UTF-8", "[F]\r\nT=星\r\nK=0\r\n", u"K", u"星",
         "[F]\r\nT=星\r\nK=星\r\n"},
    };
    TemporaryFolder folder;
    const Text path = folder.file("Launcher.ini");
    for (const Case& c : cases) {
        ROW(c.name);
        writeBytes(path, c.before);
        const Text section = c.before.find("[G]") != std::string::npos ? u"G" : u"F";
        const Text message = raised([&] { TIniFile(path).WriteString(section, c.key, c.value); });
        if (c.after.empty()) {
            CHECK_EQ(firstLine(message), u"Unable to write to " + path);
            CHECK(message.find(u"Windows") != Text::npos);
            CHECK(message.find(c.key) != Text::npos);
            CHECK_EQ(readBytes(path), c.before);
        } else {
            CHECK_EQ(message, Text());
            CHECK_EQ(readBytes(path), c.after);
        }
    }
}

// A file is read into a buffer the size of the file, not one grown while reading, which would
// double it (a 60 MB cover took 120 MB).
CORE_CASE(aFileIsReadIntoABufferOfItsSize)
{
    TemporaryFolder folder;
    const Text path = folder.file("cover.jpg");
    for (const std::size_t size : {std::size_t(0), std::size_t(1), std::size_t(5) << 20}) {
        ROW(std::to_string(size) + " bytes");
        writeBytes(path, std::string(size, 'x'));
        const FileContent exact = readFileGiven(path, size);
        CHECK_EQ(int(exact.outcome), int(ReadOutcome::Read));
        CHECK_EQ(exact.bytes.size(), size);
        CHECK(exact.bytes.capacity() < size + 64);
        if (size > 0)
            CHECK_EQ(int(readFileGiven(path, size - 1).outcome), int(ReadOutcome::TooLarge));
    }
}

CORE_CASE(codePage950)
{
    struct Case
    {
        const char* name;
        std::string bytes;
        Text text;
    };
    const Case cases[] = {
        {"A3E1 euro sign", "\xA3\xE1", u"\u20AC"},
        {"F9D6 to F9DC", "\xF9\xD6\xF9\xD7\xF9\xD8\xF9\xD9\xF9\xDA\xF9\xDB\xF9\xDC",
         u"\u7881\u92B9\u88CF\u58BB\u6052\u7CA7\u5AFA"},
        {"F9DD box drawing", "\xF9\xDD", u"\u2554"},
        {"F9FE box drawing", "\xF9\xFE", u"\u2593"},
        {"A1E3 fullwidth tilde", "\xA1\xE3", u"\uFF5E"},
        {"A158 em dash", "\xA1\x58", u"\u2014"},
        {"A156 en dash", "\xA1\x56", u"\u2013"},
        {"A145 hyphenation point", "\xA1\x45", u"\u2027"},
        {"ASCII", "Movie 1", u"Movie 1"},
        {"user-defined area FA40", "\xFA\x40", u"\uE000"},
        {"user-defined area C8FE", "\xC8\xFE", u"\uF848"},
    };
    for (const Case& c : cases) {
        ROW(c.name);
        bool valid = false;
        CHECK_EQ(decodeCodePage950(c.bytes, &valid), c.text);
        CHECK(valid);
        CHECK_EQ(encodeCodePage950(c.text).value_or("<none>"), c.bytes);
    }

    // The published table, sampled: every code reads as its character and back.
    std::istringstream sample(dataFile("cp950-sample.txt"));
    std::string line;
    int rows = 0;
    while (std::getline(sample, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream fields(line);
        unsigned code = 0;
        unsigned character = 0;
        fields >> std::hex >> code >> character;
        ROW("published " + line.substr(0, 4));
        const std::string pair{char(code >> 8), char(code & 0xFF)};
        const Text text(1, char16_t(character));
        CHECK_EQ(decodeCodePage950(pair), text);
        CHECK_EQ(decodeCodePage950(encodeCodePage950(text).value_or("")), text);
        ++rows;
    }
    CHECK(rows > 300);
}

// The user-defined areas map to private use characters as Windows maps them, every code.
CORE_CASE(codePage950UserDefinedAreas)
{
    struct Area
    {
        unsigned first, last;
        char16_t firstCharacter;
    };
    const Area areas[] = {{0xFA40, 0xFEFE, 0xE000},
                          {0x8E40, 0xA0FE, 0xE311},
                          {0x8140, 0x8DFE, 0xEEB8},
                          {0xC6A1, 0xC8FE, 0xF6B1}};
    int codes = 0;
    int wrong = 0;
    for (const Area& area : areas) {
        char16_t expected = area.firstCharacter;
        for (unsigned code = area.first; code <= area.last; ++code) {
            const unsigned trail = code & 0xFF;
            if (trail < 0x40 || (trail > 0x7E && trail < 0xA1) || trail == 0xFF)
                continue;
            const std::string pair{char(code >> 8), char(trail)};
            const Text text(1, expected++);
            if (decodeCodePage950(pair) != text || encodeCodePage950(text).value_or("") != pair) {
                if (++wrong < 5)
                    fail(__FILE__, __LINE__, "code " + show(pair) + " is not " + show(text));
            }
            ++codes;
        }
    }
    CHECK_EQ(codes, 6217);
    CHECK_EQ(wrong, 0);
}

CORE_CASE(codePage950LacksSomeCharacters)
{
    for (const Text& text :
         {Text(u"\u223C"), Text(u"\u4E2A"), Text(u"\U0001F3AC"), Text(u"\u00E9")}) {
        ROW(show(text));
        CHECK(!encodeCodePage950(text));
    }
    bool valid = true;
    CHECK_EQ(decodeCodePage950("\xA3\xC0", &valid), Text(u"\uFFFD"));
    CHECK(!valid);
}

// A value with a line break would add lines to the file; the write is refused and the file stays
// as it was.
CORE_CASE(lineBreakIsRefused)
{
    struct Case
    {
        const char* name;
        std::string file;
        Text value;
    };
    const Case cases[] = {
        {"LF adding a key", "[F]\r\nK=old\r\n", u"a\nB=c"},
        {"CRLF", "[F]\r\nK=old\r\n", u"a\r\nb"},
        {"lone CR", "[F]\r\nK=old\r\n", u"a\rb"},
        {"UTF-16 file", utf16(u"[F]\r\nK=old\r\n"), u"a\nB=c"},
        {"missing file", "", u"a\nb"},
    };
    for (const Case& c : cases) {
        ROW(c.name);
        TemporaryFolder folder;
        const Text path = folder.file("Launcher.ini");
        if (!c.file.empty())
            writeBytes(path, c.file);
        const Text message = raised([&] { TIniFile(path).WriteString(u"F", u"K", c.value); });
        CHECK_EQ(firstLine(message), u"Unable to write to " + path);
        CHECK(message.find(u"K 的內容含有換行") != Text::npos);
        CHECK_EQ(exists(path), !c.file.empty());
        if (!c.file.empty())
            CHECK_EQ(readBytes(path), c.file);
    }
}

CORE_CASE(writeBool)
{
    TemporaryFolder folder;
    const Text path = folder.file("Launcher.ini");
    TIniFile ini(path);
    ini.WriteBool(u"Player", u"WMP", false);
    ini.WriteBool(u"Player", u"GDivX", true);
    CHECK_EQ(readBytes(path), std::string("[Player]\nWMP=0\nGDivX=1\n"));
}

// Several keys in one replacement give the bytes the same writes one after the other give.
CORE_CASE(severalKeysInOneWriteAreTheWritesInARow)
{
    const std::vector<IniWrite> writes = {
        {u"Frame", u"MoviePath", u"b.avi"}, {u"Frame", u"FrameName", u"个"},
        {u"Player", u"WMP", u"0"},          {u"Player.Linux", u"WMP_Path", u"mpv"},
        {u"Frame", u"CoverPic", u"c.jpg"},
    };
    const std::string files[] = {"", "[Frame]\r\nMoviePath=a.avi\rFrameName=\xAC\x50\r\n\x1A",
                                 utf16(u"[Player]\nWMP=1\n"), "; x\n[frame]\ncoverpic=old\n"};
    for (const std::string& file : files) {
        ROW(show(file));
        std::string inRow = file;
        for (const IniWrite& write : writes)
            inRow = *iniWithValue(inRow, write.section, write.key, write.value);
        CHECK_EQ(iniWithValues(file, writes).value_or("<refused>"), inRow);
        TemporaryFolder folder;
        const Text path = folder.file("Launcher.ini");
        if (!file.empty())
            writeBytes(path, file);
        writeIniValues(path, writes);
        CHECK_EQ(readBytes(path), inRow);
    }
}

// Whatever bytes the file holds, reading returns and neither crashes nor hangs.
CORE_CASE(readsTolerateAnything)
{
    std::string garbage(65536, '\0');
    std::uint32_t state = 12345;
    for (char& c : garbage) {
        state = state * 1103515245 + 12345;
        c = char(state >> 24);
    }
    // Garbage whose last byte is a lead byte of code page 950 would take the line end a write
    // adds as its trail, as Windows reads it: that write is refused, the file left as it was.
    struct Case
    {
        const char* name;
        std::string file;
        bool mayBeRefused;
    };
    const Case cases[] = {
        {"binary garbage", garbage, true},
        {"NUL bytes in names and values", bytes("[Fr\0me]\nK\0=\0\n", 13), false},
        {"a line as long as the largest file", "[Frame]\nFrameName=" + std::string(1000000, 'x'),
         false},
        {"only brackets", std::string(1000, '['), false},
        {"only CRs", std::string(100000, '\r'), false},
        {"only LFs", std::string(100000, '\n'), false},
    };
    TemporaryFolder folder;
    const Text path = folder.file("Launcher.ini");
    for (const auto& [name, file, mayBeRefused] : cases) {
        ROW(name);
        writeBytes(path, file);
        const TIniFile ini(path);
        const Text title = ini.ReadString(u"Frame", u"FrameName", u"default");
        CHECK(title.size() <= TIniFile::maxValueLength);
        ini.ReadBool(u"Player", u"WMP", true);
        const Text refusal =
            raised([&] { TIniFile(path).WriteString(u"Frame", u"FrameName", u"written"); });
        if (mayBeRefused && !refusal.empty()) {
            CHECK_EQ(firstLine(refusal), u"Unable to write to " + path);
            CHECK_EQ(readBytes(path), file);
        } else {
            CHECK_EQ(refusal, Text());
            CHECK_EQ(ini.ReadString(u"Frame", u"FrameName", u"default"), Text(u"written"));
        }
    }
}

// A file larger than any settings file is not read: the reader says so, naming the file and the
// limit, and a save refuses to replace it.
CORE_CASE(aFileTooLargeForSettingsIsRefused)
{
    TemporaryFolder folder;
    const Text path = folder.file("Launcher.ini");
    writeBytes(path, "[Frame]\nFrameName=x\n");
    std::filesystem::resize_file(pathOf(path), 100 * 1024 * 1024);
    const Text message = raised([&] { TIniFile(path).ReadString(u"Frame", u"FrameName", u""); });
    CHECK_EQ(firstLine(message), u"Cannot open file " + path);
    CHECK(message.find(u"1 MB") != Text::npos);
    CHECK_EQ(firstLine(raised([&] { TIniFile(path).WriteString(u"Frame", u"FrameName", u"y"); })),
             u"Unable to write to " + path);
    CHECK_EQ(std::filesystem::file_size(pathOf(path)), std::uintmax_t(100 * 1024 * 1024));
}

// A settings file the user may not write is refused as Windows refuses it, and left untouched.
CORE_CASE(aReadOnlyFileIsRefused)
{
    TemporaryFolder folder;
    const Text path = folder.file("Launcher.ini");
    const std::string original = "[Frame]\r\nFrameName=Keep\r\n";
    writeBytes(path, original);
    std::filesystem::permissions(pathOf(path),
                                 std::filesystem::perms::owner_write |
                                     std::filesystem::perms::group_write |
                                     std::filesystem::perms::others_write,
                                 std::filesystem::perm_options::remove);
    const Text message =
        raised([&] { TIniFile(path).WriteString(u"Frame", u"FrameName", u"New"); });
    CHECK_EQ(firstLine(message), u"Unable to write to " + path);
    CHECK(message.find(u"唯讀") != Text::npos);
    CHECK_EQ(readBytes(path), original);
}

// Temporary files that a save cut short left behind are removed by the next save.
CORE_CASE(leftoverTemporaryFilesAreRemoved)
{
    TemporaryFolder folder;
    const Text path = folder.file("Launcher.ini");
    writeBytes(path, "[F]\nK=1\n");
    writeBytes(folder.file(".Launcher.ini.a1B2c3"), "half");
    writeBytes(folder.file(".Launcher.ini.keep"), "not ours");
    writeBytes(folder.file("Launcher.ini.a1B2c3"), "not ours either");
    TIniFile(path).WriteString(u"F", u"K", u"2");
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder.path()))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    // The three files that are no leftovers, and the save lock's file.
    CHECK_EQ(names.size(), std::size_t(4));
    CHECK(std::find(names.begin(), names.end(), ".Launcher.ini.a1B2c3") == names.end());
    CHECK(std::find(names.begin(), names.end(), "Launcher.ini.lock") != names.end());
}

// Saves running at once are serialised: none of their keys is lost.
CORE_CASE(concurrentSavesLoseNothing)
{
    TemporaryFolder folder;
    const Text path = folder.file("Launcher.ini");
    constexpr int rounds = 200;
    const auto saver = [&](const Text& key) {
        for (int i = 1; i <= rounds; ++i)
            TIniFile(path).WriteString(u"F", key, decimalText(i));
    };
    std::thread first(saver, Text(u"A"));
    std::thread second(saver, Text(u"B"));
    first.join();
    second.join();
    CHECK_EQ(TIniFile(path).ReadString(u"F", u"A", u""), decimalText(rounds));
    CHECK_EQ(TIniFile(path).ReadString(u"F", u"B", u""), decimalText(rounds));
}
