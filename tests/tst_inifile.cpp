// The settings file layer: how values are found and read, how flags read, how writes change the
// file byte for byte in each encoding Windows tools write, code page 950 as Windows maps it, and
// that a failed or refused write leaves the file whole.

#include "IniFile.h"
#include "LauncherError.h"
#include "LauncherSettings.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>

namespace {

// `text` as a UTF-16 file with its byte-order mark.
QByteArray utf16(const QString& text, bool bigEndian = false)
{
    QByteArray bytes = bigEndian ? QByteArray("\xFE\xFF") : QByteArray("\xFF\xFE");
    for (QChar c : text) {
        const char high = char(c.unicode() >> 8);
        const char low = char(c.unicode() & 0xFF);
        bytes.append(bigEndian ? high : low).append(bigEndian ? low : high);
    }
    return bytes;
}

QByteArray utf16be(const QString& text)
{
    return utf16(text, true);
}

QString unicode(std::initializer_list<char32_t> codes)
{
    QString text;
    for (char32_t code : codes)
        text += QString::fromUcs4(&code, 1);
    return text;
}

} // namespace

class TestIniFile : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir dir;
    QString iniPath() const { return dir.filePath(QStringLiteral("Launcher.ini")); }

private slots:
    void init() { QFile::remove(iniPath()); }

    void readString_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("expected");

        QTest::newRow("plain value") << QByteArray("[Frame]\nFrameName=Movie\n") << "Frame"
                                     << "FrameName"
                                     << "Movie";
        QTest::newRow("names match in any letter case")
            << QByteArray("[FRAME]\nframename=Movie\n") << "Frame"
            << "FrameName"
            << "Movie";
        QTest::newRow("blanks around name and value are removed")
            << QByteArray("  [ Frame ]  \n\t FrameName \t=  Movie  \n") << "Frame"
            << "FrameName"
            << "Movie";
        QTest::newRow("one pair of double quotes is removed")
            << QByteArray("[F]\nK=\"  spaced  \"\n") << "F"
            << "K"
            << "  spaced  ";
        QTest::newRow("one pair of single quotes is removed")
            << QByteArray("[F]\nK='x'\n") << "F"
            << "K"
            << "x";
        QTest::newRow("only one pair of quotes is removed") << QByteArray("[F]\nK=\"\"x\"\"\n")
                                                            << "F"
                                                            << "K"
                                                            << "\"x\"";
        QTest::newRow("unbalanced quotes stay") << QByteArray("[F]\nK=\"x'\n") << "F"
                                                << "K"
                                                << "\"x'";
        QTest::newRow("value splits at the first equals sign") << QByteArray("[F]\nK=a=b\n") << "F"
                                                               << "K"
                                                               << "a=b";
        QTest::newRow("semicolon line is a comment, never a key")
            << QByteArray("[F]\n;K=commented\nK=real\n") << "F"
            << "K"
            << "real";
        QTest::newRow("indented semicolon line is a comment too")
            << QByteArray("[F]\n  ;K=commented\n") << "F"
            << "K"
            << "default";
        QTest::newRow("hash is ordinary text") << QByteArray("[F]\n#K=hash\n") << "F"
                                               << "#K"
                                               << "hash";
        QTest::newRow("text after the closing bracket is ignored")
            << QByteArray("[F] trailing text\nK=v\n") << "F"
            << "K"
            << "v";
        QTest::newRow("a header name runs to the last closing bracket")
            << QByteArray("[Fr]ame]\nK=v\n") << "Fr]ame"
            << "K"
            << "v";
        QTest::newRow("a line without closing bracket opens no section")
            << QByteArray("[F\nK=v\n") << "F"
            << "K"
            << "default";
        QTest::newRow("keys after a line without closing bracket stay in the section before")
            << QByteArray("[G]\n[F\nK=v\n") << "G"
            << "K"
            << "v";
        QTest::newRow("first key of a name wins") << QByteArray("[F]\nK=first\nK=second\n") << "F"
                                                  << "K"
                                                  << "first";
        QTest::newRow("first section of a name wins")
            << QByteArray("[F]\nA=1\n[f]\nK=second\n") << "F"
            << "K"
            << "default";
        QTest::newRow("key in another section is not found")
            << QByteArray("[Other]\nK=v\n[F]\n") << "F"
            << "K"
            << "default";
        QTest::newRow("text before the first header belongs to no section")
            << QByteArray("K=loose\n[F]\n") << "F"
            << "K"
            << "default";
        QTest::newRow("line without equals sign is not a key") << QByteArray("[F]\nK\nK=v\n") << "F"
                                                               << "K"
                                                               << "v";
        QTest::newRow("CRLF line ends") << QByteArray("[F]\r\nK=v\r\n") << "F"
                                        << "K"
                                        << "v";
        QTest::newRow("a lone CR ends no line") << QByteArray("[F]\rA=1\rK=v\r\n") << "F"
                                                << "K"
                                                << "default";
        QTest::newRow("CR, vertical tab, form feed and ^Z are blanks around a value")
            << QByteArray("[F]\nK=\r\x0B\x0C\x1A v \x1A\x0C\x0B\r\r\n") << "F"
            << "K"
            << "v";
        QTest::newRow("a ^Z closing the file belongs to no value")
            << QByteArray("[Player]\r\nWMP=0\x1A") << "Player"
            << "WMP"
            << "0";
        QTest::newRow("a ^Z line closing the file")
            << QByteArray("[Player]\r\nWMP=0\r\n\x1A") << "Player"
            << "WMP"
            << "0";
        QTest::newRow("no final line end") << QByteArray("[F]\nK=v") << "F"
                                           << "K"
                                           << "v";
        QTest::newRow("UTF-8 byte order mark is skipped")
            << QByteArray("\xEF\xBB\xBF[F]\nK=v\n") << "F"
            << "K"
            << "v";
        QTest::newRow("UTF-8 text") << QByteArray("[F]\nK=星際旅程\n") << "F"
                                    << "K"
                                    << QString::fromUtf8("星際旅程");
        QTest::newRow("empty value is empty, not the default") << QByteArray("[F]\nK=\n") << "F"
                                                               << "K"
                                                               << "";
        QTest::newRow("missing key gives the default") << QByteArray("[F]\nA=1\n") << "F"
                                                       << "K"
                                                       << "default";
        QTest::newRow("missing section gives the default") << QByteArray("[G]\nK=1\n") << "F"
                                                           << "K"
                                                           << "default";
        QTest::newRow("a value of 3000 characters reads as its first 2047")
            << QByteArray("[F]\nK=") + QByteArray(3000, 'a') + "\n" << "F"
            << "K" << QString(2047, u'a');
        QTest::newRow("the limit counts characters: 1000 Chinese characters read whole")
            << QByteArray("[F]\nK=") + QString(1000, QChar(0x661F)).toUtf8() + "\n"
            << "F"
            << "K" << QString(1000, QChar(0x661F));
        QTest::newRow("3000 Chinese characters read as their first 2047")
            << QByteArray("[F]\nK=") + QString(3000, QChar(0x661F)).toUtf8() + "\n"
            << "F"
            << "K" << QString(2047, QChar(0x661F));
        QTest::newRow("a cut never splits a character outside the BMP")
            << QByteArray("[F]\nK=") + QByteArray(2046, 'a') + "\xF0\x9F\x8E\xAC\n"
            << "F"
            << "K" << QString(2046, u'a');
    }

    void readString()
    {
        QFETCH(QByteArray, file);
        QFETCH(QString, section);
        QFETCH(QString, key);
        QFETCH(QString, expected);
        writeBytes(iniPath(), file);
        QCOMPARE(TIniFile(iniPath()).ReadString(section, key, QStringLiteral("default")),
                 expected);
    }

    void missingFileGivesDefaults()
    {
        const TIniFile ini(iniPath());
        QCOMPARE(ini.ReadString("Frame", "FrameName", "none"), QStringLiteral("none"));
        QCOMPARE(ini.ReadBool("Player", "WMP", true), true);
        QCOMPARE(ini.ReadBool("Player", "WMP", false), false);
    }

    void readBool_data()
    {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<bool>("expected"); // read with the default true

        QTest::newRow("1 is true") << QByteArray("1") << true;
        QTest::newRow("0 is false") << QByteArray("0") << false;
        QTest::newRow("-0 is false") << QByteArray("-0") << false;
        QTest::newRow("+0 is false") << QByteArray("+0") << false;
        QTest::newRow("0x0 is false") << QByteArray("0x0") << false;
        QTest::newRow("x0 is false") << QByteArray("x0") << false;
        QTest::newRow("$0 is false") << QByteArray("$0") << false;
        QTest::newRow("0X0 is false") << QByteArray("0X0") << false;
        QTest::newRow("000 is false") << QByteArray("000") << false;
        QTest::newRow("quoted 0 is false") << QByteArray("\"0\"") << false;
        QTest::newRow("blanks before 0 are skipped") << QByteArray("   0") << false;
        QTest::newRow("0 and a ^Z is false") << QByteArray("0\x1A") << false;
        QTest::newRow("0x10 is true") << QByteArray("0x10") << true;
        QTest::newRow("$10 is true") << QByteArray("$10") << true;
        QTest::newRow("x10 is true") << QByteArray("x10") << true;
        QTest::newRow("-5 is true") << QByteArray("-5") << true;
        QTest::newRow("hex in either case") << QByteArray("$aBc") << true;
        QTest::newRow("eight hex digits are an integer") << QByteArray("$FFFFFFFF") << true;
        QTest::newRow("leading hex zeros do not count") << QByteArray("$000000000") << false;
        QTest::newRow("largest int") << QByteArray("2147483647") << true;
        QTest::newRow("smallest int") << QByteArray("-2147483648") << true;
        QTest::newRow("zero with leading zeros past the range of digits")
            << QByteArray("00000000000000000000") << false;
        // Not integers: the default, true, even where the number would be 0.
        QTest::newRow("yes is the default") << QByteArray("yes") << true;
        QTest::newRow("no is the default") << QByteArray("no") << true;
        QTest::newRow("false is the default") << QByteArray("false") << true;
        QTest::newRow("true is the default") << QByteArray("true") << true;
        QTest::newRow("empty is the default") << QByteArray("") << true;
        QTest::newRow("0abc is the default") << QByteArray("0abc") << true;
        QTest::newRow("signed hex is the default") << QByteArray("-$0") << true;
        QTest::newRow("sign alone is the default") << QByteArray("-") << true;
        QTest::newRow("hex prefix alone is the default") << QByteArray("0x") << true;
        QTest::newRow("nine hex digits are the default") << QByteArray("$100000000") << true;
        QTest::newRow("above the int range is the default") << QByteArray("2147483648") << true;
        QTest::newRow("below the int range is the default") << QByteArray("-2147483649") << true;
        QTest::newRow("blank inside is the default") << QByteArray("1 0") << true;
    }

    void readBool()
    {
        QFETCH(QByteArray, value);
        QFETCH(bool, expected);
        writeBytes(iniPath(), "[Player]\nWMP=" + value + "\n");
        QCOMPARE(TIniFile(iniPath()).ReadBool("Player", "WMP", true), expected);
    }

    void readBoolFalseDefault()
    {
        writeBytes(iniPath(), "[Player]\nWMP=yes\n");
        QCOMPARE(TIniFile(iniPath()).ReadBool("Player", "WMP", false), false);
    }

    void write_data()
    {
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QByteArray>("after");

        QTest::newRow("missing file is created with LF line ends")
            << QByteArray() << "Frame"
            << "FrameName"
            << "Movie" << QByteArray("[Frame]\nFrameName=Movie\n");
        QTest::newRow("existing key is replaced in place, other lines kept")
            << QByteArray("; note\n[Frame]\nA = 1\nFrameName = Old\n  B=2\n") << "Frame"
            << "FrameName"
            << "New" << QByteArray("; note\n[Frame]\nA = 1\nFrameName=New\n  B=2\n");
        QTest::newRow("key in another letter case is replaced, not duplicated")
            << QByteArray("[frame]\nframename=Old\n") << "Frame"
            << "FrameName"
            << "New" << QByteArray("[frame]\nFrameName=New\n");
        QTest::newRow("commented key is not replaced")
            << QByteArray("[F]\n;K=old\n") << "F"
            << "K"
            << "v" << QByteArray("[F]\nK=v\n;K=old\n");
        QTest::newRow("new key goes after the last key, before blank lines and comments")
            << QByteArray("[F]\nA=1\n\n; next\n[G]\n") << "F"
            << "K"
            << "v" << QByteArray("[F]\nA=1\nK=v\n\n; next\n[G]\n");
        QTest::newRow("new key goes right after the header of a section without keys")
            << QByteArray("[F]\n\n[G]\nX=1\n") << "F"
            << "K"
            << "v" << QByteArray("[F]\nK=v\n\n[G]\nX=1\n");
        QTest::newRow("new key after an unterminated last line")
            << QByteArray("[F]\nA=1") << "F"
            << "K"
            << "v" << QByteArray("[F]\nA=1\nK=v\n");
        QTest::newRow("new section at the end, no blank line before it")
            << QByteArray("[F]\nA=1\n") << "G"
            << "K"
            << "v" << QByteArray("[F]\nA=1\n[G]\nK=v\n");
        QTest::newRow("new section after a file without final line end")
            << QByteArray("[F]\nA=1") << "G"
            << "K"
            << "v" << QByteArray("[F]\nA=1\n[G]\nK=v\n");
        QTest::newRow("CRLF file keeps CRLF")
            << QByteArray("[F]\r\nA=1\r\n") << "F"
            << "K"
            << "v" << QByteArray("[F]\r\nA=1\r\nK=v\r\n");
        QTest::newRow("CRLF file gets a CRLF section")
            << QByteArray("[F]\r\nA=1\r\n") << "G"
            << "K"
            << "v" << QByteArray("[F]\r\nA=1\r\n[G]\r\nK=v\r\n");
        QTest::newRow("replaced value keeps the CR of its CRLF and blanks after it")
            << QByteArray("[F]\r\nA=1 \t\r\nB=2\r\n") << "F"
            << "A"
            << "2" << QByteArray("[F]\r\nA=2 \t\r\nB=2\r\n");
        QTest::newRow("a lone CR ends no line, so a key follows the line with an LF")
            << QByteArray("[F]\rA=1\r") << "F"
            << "A"
            << "2" << QByteArray("[F]\rA=1\r\nA=2\n");
        QTest::newRow("a ^Z closing the file stays after a replaced value")
            << QByteArray("[Player]\r\nWMP=0\x1A") << "Player"
            << "WMP"
            << "1" << QByteArray("[Player]\r\nWMP=1\x1A");
        QTest::newRow("a ^Z closing the file stays after a new section")
            << QByteArray("[Player]\r\nWMP=0\x1A") << "Frame"
            << "FrameName"
            << "T" << QByteArray("[Player]\r\nWMP=0\r\n[Frame]\r\nFrameName=T\r\n\x1A");
        QTest::newRow("a line without closing bracket is no header of the section")
            << QByteArray("[G]\r\nA=1\r\n[F\r\nB=2\r\n") << "F"
            << "K"
            << "v" << QByteArray("[G]\r\nA=1\r\n[F\r\nB=2\r\n[F]\r\nK=v\r\n");
        QTest::newRow("keys after a line without closing bracket belong to the section before")
            << QByteArray("[G]\r\nA=1\r\n[F\r\nB=2\r\n; end\r\n") << "G"
            << "K"
            << "v" << QByteArray("[G]\r\nA=1\r\n[F\r\nB=2\r\nK=v\r\n; end\r\n");
        QTest::newRow("byte order mark is kept")
            << QByteArray("\xEF\xBB\xBF[F]\nA=1\n") << "F"
            << "A"
            << "2" << QByteArray("\xEF\xBB\xBF[F]\nA=2\n");
        QTest::newRow("empty value is written as key and equals sign")
            << QByteArray("[F]\nK=old\n") << "F"
            << "K"
            << "" << QByteArray("[F]\nK=\n");
        QTest::newRow("replaced value keeps its line's ending")
            << QByteArray("[F]\nK=old") << "F"
            << "K"
            << "new" << QByteArray("[F]\nK=new");
        QTest::newRow("only the first section of a name is written")
            << QByteArray("[F]\nA=1\n[F]\nK=second\n") << "F"
            << "K"
            << "v" << QByteArray("[F]\nA=1\nK=v\n[F]\nK=second\n");
        QTest::newRow("text before the first header is left alone")
            << QByteArray("K=loose\n") << "F"
            << "K"
            << "v" << QByteArray("K=loose\n[F]\nK=v\n");
        QTest::newRow("NUL bytes and garbage elsewhere are kept")
            << QByteArray("\x01\x02\0\xff\n[F]\nA=\0x\n", 14) << "F"
            << "K"
            << "v" << QByteArray("\x01\x02\0\xff\n[F]\nA=\0x\nK=v\n", 18);
    }

    void write()
    {
        QFETCH(QByteArray, before);
        QFETCH(QString, section);
        QFETCH(QString, key);
        QFETCH(QString, value);
        QFETCH(QByteArray, after);
        if (!before.isNull())
            writeBytes(iniPath(), before);
        TIniFile(iniPath()).WriteString(section, key, value);
        QCOMPARE(readBytes(iniPath()), after);
        QCOMPARE(TIniFile(iniPath()).ReadString(section, key, "default"), value);
    }

    // Files as Windows tools write them: Notepad's "Unicode" (UTF-16LE), UTF-16BE, code page 950.
    void readEncoded_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("expected");

        const QString title = QString::fromUtf8("星際旅程：歸途");
        const QString notepad =
            u"[Frame]\r\nFrameName = "_qs + title + u"\r\n[Player]\r\nWMP=0\r\n"_qs;
        QTest::newRow("UTF-16LE text") << utf16(notepad) << "Frame"
                                       << "FrameName" << title;
        QTest::newRow("UTF-16LE flag") << utf16(notepad) << "player"
                                       << "wmp"
                                       << "0";
        QTest::newRow("UTF-16BE text") << utf16be(notepad) << "Frame"
                                       << "FrameName" << title;
        QTest::newRow("UTF-16LE with an odd last byte") << utf16(notepad) + '\0' << "Player"
                                                        << "WMP"
                                                        << "0";
        QTest::newRow("UTF-16 blanks, quotes and ^Z")
            << utf16(u"[F]\r\nK=\t\"x \"\x1A\r\n\x1A"_qs) << "F"
            << "K"
            << "x ";
        QTest::newRow("UTF-16 limit counts characters")
            << utf16(u"[F]\r\nK="_qs + QString(3000, QChar(0x661F)) + u"\r\n"_qs) << "F"
            << "K" << QString(2047, QChar(0x661F));
        QTest::newRow("code page 950 title")
            << QByteArray("[Frame]\r\nFrameName=\xAC\x50\xBB\xDA\xAE\xC8\xB5\x7B\r\n") << "Frame"
            << "FrameName" << QString::fromUtf8("星際旅程");
        QTest::newRow("code page 950 euro sign A3E1")
            << QByteArray("[F]\r\nK=\xA3\xE1 5\r\n") << "F"
            << "K" << QString::fromUtf8("€ 5");
        QTest::newRow("code page 950 F9D6 to F9DC")
            << QByteArray("[F]\r\nK=\xF9\xD6\xF9\xD7\xF9\xD8\xF9\xD9\xF9\xDA\xF9\xDB\xF9\xDC\r\n")
            << "F"
            << "K" << QString::fromUtf8("碁銹裏墻恒粧嫺");
        QTest::newRow("code page 950 box drawing F9DD and F9FE")
            << QByteArray("[F]\r\nK=\xF9\xDD\xF9\xFE\r\n") << "F"
            << "K" << QString::fromUtf8("╔▓");
        QTest::newRow("code page 950 A1E3 is the fullwidth tilde")
            << QByteArray("[F]\r\nK=\xA1\xE3\r\n") << "F"
            << "K" << QString::fromUtf8("～");
        // 也 is A4 5D: its second byte is "]", which closes no header.
        QTest::newRow("a ] inside a code page 950 character closes no header")
            << QByteArray("[F] \xA4\x5D\r\nK=v\r\n") << "F"
            << "K"
            << "v";
        QTest::newRow("a header closed only inside a character is no header")
            << QByteArray("[G]\r\nK=g\r\n[F\xA4\x5D\r\nK=v\r\n") << "G"
            << "K"
            << "g";
        QTest::newRow("1000 Chinese characters in code page 950 read whole")
            << QByteArray("[F]\r\nK=") + QByteArray("\xAC\x50").repeated(1000) + "\r\n"
            << "F"
            << "K" << QString(1000, QChar(0x661F));
    }

    void readEncoded()
    {
        QFETCH(QByteArray, file);
        QFETCH(QString, section);
        QFETCH(QString, key);
        QFETCH(QString, expected);
        writeBytes(iniPath(), file);
        QCOMPARE(TIniFile(iniPath()).ReadString(section, key, QStringLiteral("default")), expected);
        if (key == "WMP")
            QCOMPARE(TIniFile(iniPath()).ReadBool(section, key, true), false);
    }

    void writeEncoded_data()
    {
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QByteArray>("after");

        const QString title = QString::fromUtf8("新的片名");
        QTest::newRow("UTF-16LE value replaced in place")
            << utf16(u"; note\r\n[Frame]\r\nFrameName=Old\r\nX=1\r\n"_qs) << "Frame"
            << "FrameName" << title
            << utf16(u"; note\r\n[Frame]\r\nFrameName="_qs + title + u"\r\nX=1\r\n"_qs);
        QTest::newRow("UTF-16LE new key and new section keep CRLF")
            << utf16(u"[Frame]\r\nA=1\r\n"_qs) << "Player"
            << "WMP"
            << "0" << utf16(u"[Frame]\r\nA=1\r\n[Player]\r\nWMP=0\r\n"_qs);
        QTest::newRow("UTF-16LE with LF line ends keeps LF") << utf16(u"[F]\nA=1"_qs) << "F"
                                                             << "K"
                                                             << "v" << utf16(u"[F]\nA=1\nK=v\n"_qs);
        QTest::newRow("UTF-16BE stays big endian")
            << utf16be(u"[Frame]\r\nFrameName=Old\r\n"_qs) << "Frame"
            << "FrameName" << title << utf16be(u"[Frame]\r\nFrameName="_qs + title + u"\r\n"_qs);
        QTest::newRow("UTF-16 ^Z closing the file stays last")
            << utf16(u"[F]\r\nK=old\r\n\x1A"_qs) << "G"
            << "K"
            << "v" << utf16(u"[F]\r\nK=old\r\n[G]\r\nK=v\r\n\x1A"_qs);
        QTest::newRow("UTF-16LE odd last byte stays last")
            << utf16(u"[F]\r\nK=old\r\n"_qs) + 'x' << "F"
            << "K"
            << "new" << utf16(u"[F]\r\nK=new\r\n"_qs) + 'x';
        QTest::newRow("code page 950 file gets code page 950")
            << QByteArray("[Frame]\r\nFrameName=\xAC\x50\r\n") << "Frame"
            << "FrameName" << title
            << QByteArray("[Frame]\r\nFrameName=\xB7\x73\xAA\xBA\xA4\xF9\xA6\x57\r\n");
        QTest::newRow("em dash is A158, euro A3E1, fullwidth tilde A1E3")
            << QByteArray("[F]\r\nT=\xAC\x50\r\nK=x\r\n") << "F"
            << "K" << QString::fromUtf8("—€～–")
            << QByteArray("[F]\r\nT=\xAC\x50\r\nK=\xA1\x58\xA3\xE1\xA1\xE3\xA1\x56\r\n");
        QTest::newRow("ASCII file gets a Chinese title in code page 950")
            << QByteArray("[Frame]\r\nFrameName=Old\r\n") << "Frame"
            << "FrameName" << title
            << QByteArray("[Frame]\r\nFrameName=\xB7\x73\xAA\xBA\xA4\xF9\xA6\x57\r\n");
        QTest::newRow("UTF-8 file stays UTF-8")
            << QByteArray("[F]\nT=星\nK=old\n") << "F"
            << "K" << QString::fromUtf8("—€") << QByteArray("[F]\nT=星\nK=—€\n");
        // The file's lines keep their text and line ends; Windows reads UTF-16 natively.
        QTest::newRow("a character code page 950 lacks makes the file UTF-16LE")
            << QByteArray("; \xA4\xA4\xA4\xE5\r\n[Frame]\r\nFrameName=\xAC\x50\r\nWMP=0\r\n")
            << "Frame"
            << "FrameName" << QString::fromUtf8("Movie 🎬 个")
            << utf16(QString::fromUtf8("; 中文\r\n[Frame]\r\nFrameName=Movie 🎬 个\r\nWMP=0\r\n"));
        // Windows would write a look-alike ("‧", A145) for a bullet.
        QTest::newRow("a best-fit code is no code: a bullet makes the file UTF-16LE")
            << QByteArray("[F]\r\nK=\xAC\x50\r\n") << "F"
            << "K" << QString::fromUtf8("a•b") << utf16(QString::fromUtf8("[F]\r\nK=a•b\r\n"));
        // 矇 is C3 A9 in code page 950, which alone would read as UTF-8 "é".
        QTest::newRow("code page 950 bytes that would read as UTF-8 make the file UTF-16LE")
            << QByteArray("[F]\r\nK=old\r\n") << "F"
            << "K" << QString::fromUtf8("矇") << utf16(QString::fromUtf8("[F]\r\nK=矇\r\n"));
        QTest::newRow("a code page 950 file that would become UTF-8 becomes UTF-16LE")
            << QByteArray("[F]\r\nA=\xC3\xA9\r\nK=\xAC\x50\r\n") << "F"
            << "K"
            << "x" << utf16(QString::fromUtf8("[F]\r\nA=矇\r\nK=x\r\n"));
    }

    void writeEncoded()
    {
        QFETCH(QByteArray, before);
        QFETCH(QString, section);
        QFETCH(QString, key);
        QFETCH(QString, value);
        QFETCH(QByteArray, after);
        writeBytes(iniPath(), before);
        TIniFile(iniPath()).WriteString(section, key, value);
        QCOMPARE(readBytes(iniPath()), after);
        QCOMPARE(TIniFile(iniPath()).ReadString(section, key, "default"), value);
    }

    // Code page 950 both ways as Windows maps it.
    void codePage950_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("onlyCode"); // the text has no other code

        const auto row = [](const char* name, const char* bytes, const QString& text) {
            QTest::newRow(name) << QByteArray(bytes) << text << true;
        };
        row("A3E1 euro sign", "\xA3\xE1", unicode({0x20AC}));
        row("F9D6 to F9DC", "\xF9\xD6\xF9\xD7\xF9\xD8\xF9\xD9\xF9\xDA\xF9\xDB\xF9\xDC",
            unicode({0x7881, 0x92B9, 0x88CF, 0x58BB, 0x6052, 0x7CA7, 0x5AFA}));
        row("F9DD box drawing", "\xF9\xDD", unicode({0x2554}));
        row("F9FE box drawing", "\xF9\xFE", unicode({0x2593}));
        row("A1E3 fullwidth tilde", "\xA1\xE3", unicode({0xFF5E}));
        row("A158 em dash", "\xA1\x58", unicode({0x2014}));
        row("A156 en dash", "\xA1\x56", unicode({0x2013}));
        row("A145 hyphenation point", "\xA1\x45", unicode({0x2027}));
        row("ASCII", "Movie 1", QStringLiteral("Movie 1"));
        row("user-defined area FA40", "\xFA\x40", unicode({0xE000}));
        row("user-defined area C8FE", "\xC8\xFE", unicode({0xF848}));

        QFile sample(QStringLiteral(":/data/cp950-sample.txt"));
        QVERIFY(sample.open(QIODevice::ReadOnly));
        int rows = 0;
        while (!sample.atEnd()) {
            const QByteArray line = sample.readLine().trimmed();
            if (line.isEmpty() || line.startsWith('#'))
                continue;
            const QList<QByteArray> fields = line.split(' ');
            const uint code = fields[0].toUInt(nullptr, 16);
            QTest::addRow("published %s", fields[0].constData())
                << QByteArray().append(char(code >> 8)).append(char(code & 0xFF))
                << unicode({char32_t(fields[1].toUInt(nullptr, 16))}) << false;
            ++rows;
        }
        QVERIFY(rows > 300);
    }

    void codePage950()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, text);
        QFETCH(bool, onlyCode);
        QCOMPARE(decodeCodePage950(bytes), text);
        const auto encoded = encodeCodePage950(text);
        QVERIFY(encoded);
        if (onlyCode)
            QCOMPARE(*encoded, bytes);
        else
            QCOMPARE(decodeCodePage950(*encoded), text);
    }

    // The user-defined areas map to private use characters as Windows maps them, every code.
    void codePage950UserDefinedAreas()
    {
        struct Area
        {
            uint first, last;
            char16_t firstCharacter;
        };
        const Area areas[] = {{0xFA40, 0xFEFE, 0xE000},
                              {0x8E40, 0xA0FE, 0xE311},
                              {0x8140, 0x8DFE, 0xEEB8},
                              {0xC6A1, 0xC8FE, 0xF6B1}};
        int codes = 0;
        for (const Area& area : areas) {
            char16_t expected = area.firstCharacter;
            for (uint code = area.first; code <= area.last; ++code) {
                const uint trail = code & 0xFF;
                if (trail < 0x40 || (trail > 0x7E && trail < 0xA1) || trail == 0xFF)
                    continue;
                const QByteArray bytes = QByteArray().append(char(code >> 8)).append(char(trail));
                const QString text(QChar(expected++));
                QCOMPARE(decodeCodePage950(bytes), text);
                QCOMPARE(encodeCodePage950(text).value_or(QByteArray()), bytes);
                ++codes;
            }
        }
        QCOMPARE(codes, 6217);
    }

    void codePage950LacksSomeCharacters()
    {
        for (char32_t code : {0x223C, 0x4E2A, 0x1F3AC, 0xE9}) // ∼ 个 🎬 é
            QVERIFY2(!encodeCodePage950(unicode({code})), qPrintable(QString::number(code, 16)));
    }

    // A value with a line break would add lines to the file; the write is refused and the file
    // stays as it was.
    void lineBreakIsRefused_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("value");
        QTest::newRow("LF adding a key") << QByteArray("[F]\r\nK=old\r\n") << "a\nB=c";
        QTest::newRow("CRLF") << QByteArray("[F]\r\nK=old\r\n") << "a\r\nb";
        QTest::newRow("lone CR") << QByteArray("[F]\r\nK=old\r\n") << "a\rb";
        QTest::newRow("UTF-16 file") << utf16(u"[F]\r\nK=old\r\n"_qs) << "a\nB=c";
        QTest::newRow("missing file") << QByteArray() << "a\nb";
    }

    void lineBreakIsRefused()
    {
        QFETCH(QByteArray, file);
        QFETCH(QString, value);
        if (!file.isEmpty())
            writeBytes(iniPath(), file);
        QString message;
        try {
            TIniFile(iniPath()).WriteString("F", "K", value);
        } catch (const LauncherError& error) {
            message = error.message();
        }
        QCOMPARE(message, "Unable to write to " + iniPath() +
                              ": the value of K holds a line break, which a settings file "
                              "cannot hold");
        QCOMPARE(QFile::exists(iniPath()), !file.isEmpty());
        if (!file.isEmpty())
            QCOMPARE(readBytes(iniPath()), file);
    }

    // Saving the nine keys refuses a line break in any of them before it writes the first.
    void settingsWithLineBreakChangeNothing()
    {
        const QByteArray original = "[Frame]\r\nMoviePath=old.avi\r\n";
        writeBytes(iniPath(), original);
        LauncherSettings settings;
        settings.moviePath = "new.avi";
        settings.wmpPath = "player\n[Frame]";
        QVERIFY_THROWS_EXCEPTION(LauncherError, writeLauncherSettings(iniPath(), settings));
        QCOMPARE(readBytes(iniPath()), original);
    }

    void writeBool()
    {
        TIniFile ini(iniPath());
        ini.WriteBool("Player", "WMP", false);
        ini.WriteBool("Player", "GDivX", true);
        QCOMPARE(readBytes(iniPath()), QByteArray("[Player]\nWMP=0\nGDivX=1\n"));
    }

    // Each row makes one write fail; the file must then be exactly as it was.
    void failedWriteLeavesFileWhole_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::newRow("read-only folder and read-only file") << "readonly";
        QTest::newRow("file nobody may read") << "unreadable";
        QTest::newRow("file-size limit below the new size (a full disk)") << "sizelimit";
        QTest::newRow("settings path is a folder") << "folder";
    }

    void failedWriteLeavesFileWhole()
    {
        QFETCH(QString, fault);
        QTemporaryDir folder;
        const QString path = folder.filePath("Launcher.ini");
        const QByteArray original = "[Frame]\r\nFrameName=Keep me\r\n" + QByteArray(4000, ';') + "\r\n";
        if (fault == "folder") {
            QVERIFY(QDir(folder.path()).mkdir("Launcher.ini"));
        } else {
            writeBytes(path, original);
        }
        if (fault == "readonly") {
            QVERIFY(::chmod(QFile::encodeName(path).constData(), 0444) == 0);
            QVERIFY(::chmod(QFile::encodeName(folder.path()).constData(), 0555) == 0);
        }
        if (fault == "unreadable")
            QVERIFY(::chmod(QFile::encodeName(path).constData(), 0200) == 0);

        struct rlimit saved;
        ::getrlimit(RLIMIT_FSIZE, &saved);
        const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        if (fault == "sizelimit") {
            struct rlimit small = saved;
            small.rlim_cur = 1024;
            QVERIFY(::setrlimit(RLIMIT_FSIZE, &small) == 0);
        }

        QString message;
        try {
            TIniFile(path).WriteString("Frame", "FrameName", "A new title");
        } catch (const LauncherError& error) {
            message = error.message();
        }

        ::setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, oldHandler);
        ::chmod(QFile::encodeName(folder.path()).constData(), 0755);
        ::chmod(QFile::encodeName(path).constData(), 0644);

        QCOMPARE(message, "Unable to write to " + path);
        if (fault != "folder")
            QCOMPARE(readBytes(path), original);
        // No temporary file is left behind.
        QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden).size(),
                 fault == "folder" ? 0 : 1);
    }

    void missingFileInReadOnlyFolderIsNotCreated()
    {
        QTemporaryDir folder;
        const QString path = folder.filePath("Launcher.ini");
        QVERIFY(::chmod(QFile::encodeName(folder.path()).constData(), 0555) == 0);
        QVERIFY_THROWS_EXCEPTION(LauncherError, TIniFile(path).WriteString("F", "K", "v"));
        ::chmod(QFile::encodeName(folder.path()).constData(), 0755);
        QVERIFY(!QFile::exists(path));
    }

    // Where the folder refuses new files but the file may be written, it is written in place.
    void readOnlyFolderWithWritableFileIsWrittenInPlace()
    {
        QTemporaryDir folder;
        const QString path = folder.filePath("Launcher.ini");
        writeBytes(path, "[F]\nK=old value that is longer\n");
        QVERIFY(::chmod(QFile::encodeName(folder.path()).constData(), 0555) == 0);
        TIniFile(path).WriteString("F", "K", "new");
        ::chmod(QFile::encodeName(folder.path()).constData(), 0755);
        QCOMPARE(readBytes(path), QByteArray("[F]\nK=new\n"));
    }

    void writeKeepsPermissionsAndLinks()
    {
        QTemporaryDir folder;
        const QString real = folder.filePath("real.ini");
        const QString link = folder.filePath("Launcher.ini");
        writeBytes(real, "[F]\nK=old\n");
        QVERIFY(::chmod(QFile::encodeName(real).constData(), 0640) == 0);
        QVERIFY(QFile::link(real, link));
        TIniFile(link).WriteString("F", "K", "new");
        QVERIFY(QFileInfo(link).isSymLink());
        QCOMPARE(readBytes(real), QByteArray("[F]\nK=new\n"));
        struct stat info;
        QVERIFY(::stat(QFile::encodeName(real).constData(), &info) == 0);
        QCOMPARE(info.st_mode & 07777, mode_t(0640));
    }

    // Whatever bytes the file holds, reading returns and neither crashes nor hangs.
    void readsTolerateAnything_data()
    {
        QTest::addColumn<QByteArray>("file");
        QByteArray garbage(65536, '\0');
        quint32 state = 12345;
        for (char& c : garbage) {
            state = state * 1103515245 + 12345;
            c = char(state >> 24);
        }
        QTest::newRow("binary garbage") << garbage;
        QTest::newRow("NUL bytes in names and values") << QByteArray("[Fr\0me]\nK\0=\0\n", 13);
        QTest::newRow("a 10 MB line") << "[Frame]\nFrameName=" + QByteArray(10 << 20, 'x');
        QTest::newRow("only brackets") << QByteArray(1000, '[');
        QTest::newRow("only line ends") << QByteArray(100000, '\r');
    }

    void readsTolerateAnything()
    {
        QFETCH(QByteArray, file);
        writeBytes(iniPath(), file);
        const TIniFile ini(iniPath());
        const QString title = ini.ReadString("Frame", "FrameName", "default");
        QVERIFY(title.size() <= TIniFile::maxValueLength);
        ini.ReadBool("Player", "WMP", true);
        TIniFile(iniPath()).WriteString("Frame", "FrameName", "written");
        QCOMPARE(ini.ReadString("Frame", "FrameName", "default"), QStringLiteral("written"));
    }
};

LAUNCHER_TEST_MAIN(TestIniFile)
#include "tst_inifile.moc"
