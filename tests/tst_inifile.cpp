// The settings file layer: how values are found and read, how flags read, how writes change the
// file byte for byte, and that a failed write leaves the file whole.

#include "IniFile.h"
#include "LauncherError.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>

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
        QTest::newRow("header without closing bracket runs to the line end")
            << QByteArray("[F\nK=v\n") << "F"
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
        QTest::newRow("lone CR line ends") << QByteArray("[F]\rA=1\rK=v\r") << "F"
                                           << "K"
                                           << "v";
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
        QTest::newRow("a cut never splits a UTF-8 character")
            << QByteArray("[F]\nK=") + QByteArray(2046, 'a') + "星\n" << "F"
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
        QTest::newRow("lone CR file keeps CR")
            << QByteArray("[F]\rA=1\r") << "F"
            << "A"
            << "2" << QByteArray("[F]\rA=2\r");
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
