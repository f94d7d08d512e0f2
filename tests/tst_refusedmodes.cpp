// Saving on a file system that refuses to set modes and owners (FAT, exFAT, NTFS through FUSE,
// network shares). Run with the refuse_modes library preloaded, which makes fchmod and fchown
// fail as such file systems do.

#include "Files.h"
#include "IniEditForm.h"
#include "LauncherMainForm.h"
#include "ProgramFolder.h"
#include "TestSupport.h"
#include "WindowFont.h"

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

class TestRefusedModes : public QObject
{
    Q_OBJECT

private:
    static QStringList entries(const QString& folder)
    {
        return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
    }

private slots:
    // Without the preloaded library these tests would prove nothing.
    void modesAreRefused()
    {
        QTemporaryDir folder;
        const QByteArray name = QFile::encodeName(folder.filePath("probe"));
        const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
        QVERIFY(fd >= 0);
        errno = 0;
        const bool refused = ::fchmod(fd, 0644) != 0 && errno == EPERM;
        ::close(fd);
        if (!refused)
            QFAIL("fchmod is not refused: run with LD_PRELOAD naming the refuse_modes library");
    }

    // Replacing a file and making a new one both succeed, whole and with nothing left beside.
    void writeSucceedsWhole_data()
    {
        QTest::addColumn<bool>("exists");
        QTest::addColumn<bool>("renameRefused");
        QTest::newRow("existing file") << true << false;
        QTest::newRow("new file") << false << false;
        QTest::newRow("existing file, no rename over it") << true << true;
    }

    void writeSucceedsWhole()
    {
        QFETCH(bool, exists);
        QFETCH(bool, renameRefused);
        QTemporaryDir folder;
        const QString path = folder.filePath("Launcher.ini");
        if (exists)
            writeBytes(path, "[Frame]\r\nFrameName=An old title that is longer\r\n");
        if (renameRefused)
            qputenv("REFUSE_RENAME", "1");
        const WriteFailure failure =
            replaceFileContent(toText(path), "[Frame]\r\nFrameName=New\r\n");
        qunsetenv("REFUSE_RENAME");
        QCOMPARE(int(failure), int(WriteFailure::None));
        QCOMPARE(readBytes(path), QByteArray("[Frame]\r\nFrameName=New\r\n"));
        QCOMPARE(entries(folder.path()), QStringList{"Launcher.ini"});
    }

    // The editor saves there as anywhere: the file written, the launcher updated, nothing said;
    // the font subset for the new title beside it, and no temporary file left.
    void editorSaves()
    {
        TemporaryProgramFolder folder;
        const QString ini = folder.filePath("Launcher.ini");
        writeBytes(ini, "[Frame]\r\nFrameName=Old\r\nCoverPic=\r\n");
        TForm1 launcher;
        const auto editorOwned = launcher.makeEditor();
        TForm2& editor = *editorOwned;
        editor.findChild<QLineEdit*>("FrameName")->setText("New");
        MessageRecorder messages;
        editor.SaveBtnClick();
        QCOMPARE(messages.texts(), QStringList());
        QVERIFY(
            readBytes(ini).startsWith("[Frame]\r\nFrameName=New\r\nCoverPic=\r\nMoviePath=\r\n"));
        QCOMPARE(launcher.findChild<QLabel*>("FrameName")->text(), QStringLiteral("New"));
        QCOMPARE(entries(folder.path()),
                 (QStringList{"Launcher.ini", "Launcher.ini.lock",
                              QString::fromLatin1(windowFontSubsetFileName)}));
    }
};

LAUNCHER_TEST_MAIN(TestRefusedModes)
#include "tst_refusedmodes.moc"
