// The settings file on this system's file systems: writes that the system refuses leave the file
// whole, modes, owners and links are kept, files that are no settings (a FIFO, a device) are
// never waited on, and saves of several processes at once, or cut short by a kill, lose nothing.
// The file's rules themselves are the core's cases (tests/core), run by both launchers.

#include "Files.h"
#include "IniFile.h"
#include "LauncherError.h"
#include "LauncherSettings.h"
#include "TestSupport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTemporaryFile>

#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

QString raised(const std::function<void()>& call)
{
    try {
        call();
    } catch (const LauncherError& error) {
        return toQString(error.message());
    }
    return QString();
}

QString firstLine(const QString& message)
{
    return message.section(u'\n', 0, 0);
}

// Starts the saver program with these arguments; returns its process id. Its standard output goes
// to `output` where one is given.
pid_t startSaver(const QStringList& arguments, int output = -1,
                 const QList<QByteArray>& environment = {})
{
    std::vector<char*> variables;
    QList<QByteArray> added = environment;
    for (QByteArray& each : added)
        variables.push_back(each.data());
    for (char** each = environ; *each; ++each)
        variables.push_back(*each);
    variables.push_back(nullptr);
    QList<QByteArray> storage{QByteArray(INI_SAVER)};
    for (const QString& argument : arguments)
        storage.append(QFile::encodeName(argument));
    std::vector<char*> argv;
    for (QByteArray& each : storage)
        argv.push_back(each.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (output >= 0)
        posix_spawn_file_actions_adddup2(&actions, output, STDOUT_FILENO);
    pid_t child = -1;
    const int started =
        ::posix_spawn(&child, INI_SAVER, &actions, nullptr, argv.data(), variables.data());
    posix_spawn_file_actions_destroy(&actions);
    return started == 0 ? child : -1;
}

bool exitedCleanly(pid_t child)
{
    int status = 0;
    return ::waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

} // namespace

class TestIniFile : public QObject
{
    Q_OBJECT

private slots:
    // Each row makes one write fail; the file must then be exactly as it was.
    void failedWriteLeavesFileWhole_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("reason"); // in the message's second line
        QTest::newRow("read-only folder and read-only file") << "readonly"
                                                             << "唯讀";
        QTest::newRow("file nobody may read") << "unreadable"
                                              << "權限";
        QTest::newRow("file-size limit below the new size (a full disk)") << "sizelimit"
                                                                          << "空間";
        QTest::newRow("settings path is a folder") << "folder"
                                                   << "不是一般的檔案";
    }

    void failedWriteLeavesFileWhole()
    {
        QFETCH(QString, fault);
        QFETCH(QString, reason);
        QTemporaryDir folder;
        const QString path = folder.filePath("Launcher.ini");
        const QByteArray original =
            "[Frame]\r\nFrameName=Keep me\r\n" + QByteArray(4000, ';') + "\r\n";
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

        const QString message = raised(
            [&] { TIniFile(toText(path)).WriteString(u"Frame", u"FrameName", u"A new title"); });

        ::setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, oldHandler);
        ::chmod(QFile::encodeName(folder.path()).constData(), 0755);
        ::chmod(QFile::encodeName(path).constData(), 0644);

        QCOMPARE(firstLine(message), "Unable to write to " + path);
        QVERIFY2(message.section(u'\n', 1, 1).contains(reason), qPrintable(message));
        if (fault != "folder")
            QCOMPARE(readBytes(path), original);
        // No temporary file is left behind.
        QCOMPARE(QDir(folder.path()).entryList({".Launcher.ini.*"}, QDir::Files | QDir::Hidden),
                 QStringList());
    }

    void missingFileInReadOnlyFolderIsNotCreated()
    {
        QTemporaryDir folder;
        const QString path = folder.filePath("Launcher.ini");
        QVERIFY(::chmod(QFile::encodeName(folder.path()).constData(), 0555) == 0);
        QVERIFY_THROWS_EXCEPTION(LauncherError,
                                 TIniFile(toText(path)).WriteString(u"F", u"K", u"v"));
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
        TIniFile(toText(path)).WriteString(u"F", u"K", u"new");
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
        TIniFile(toText(link)).WriteString(u"F", u"K", u"new");
        QVERIFY(QFileInfo(link).isSymLink());
        QCOMPARE(readBytes(real), QByteArray("[F]\nK=new\n"));
        struct stat info;
        QVERIFY(::stat(QFile::encodeName(real).constData(), &info) == 0);
        QCOMPARE(info.st_mode & 07777, mode_t(0640));
    }

    // Files that are no settings are never waited on or read to their end: the reader says what
    // they are, at once.
    void filesThatAreNoSettingsAreRefusedAtOnce_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("reason");
        QTest::newRow("a FIFO with no writer") << "fifo"
                                               << "不是一般的檔案";
        QTest::newRow("a link to /dev/zero") << "zero"
                                             << "不是一般的檔案";
        QTest::newRow("a folder") << "folder"
                                  << "資料夾";
    }

    void filesThatAreNoSettingsAreRefusedAtOnce()
    {
        QFETCH(QString, kind);
        QFETCH(QString, reason);
        QTemporaryDir folder;
        const QString path = folder.filePath("Launcher.ini");
        const QByteArray name = QFile::encodeName(path);
        if (kind == "fifo")
            QVERIFY(::mkfifo(name.constData(), 0644) == 0);
        else if (kind == "zero")
            QVERIFY(QFile::link("/dev/zero", path));
        else
            QVERIFY(QDir(folder.path()).mkdir("Launcher.ini"));
        QElapsedTimer clock;
        clock.start();
        const QString message = raised([&] { readLauncherSettings(toText(path), System::Linux); });
        QVERIFY(clock.elapsed() < 1000);
        QCOMPARE(firstLine(message), "Cannot open file " + path);
        QVERIFY2(message.contains(reason), qPrintable(message));
    }

    // Two processes saving at once, each its own key, a thousand times each: neither loses a
    // write to the other.
    void twoProcessesSavingAtOnceLoseNothing()
    {
        QTemporaryDir folder;
        const QString file = folder.filePath("Launcher.ini");
        const Text path = toText(file);
        writeBytes(file, "[Frame]\r\nFrameName=Keep\r\n");
        constexpr int rounds = 1000;
        const pid_t first = startSaver({"key", file, "A", QString::number(rounds)});
        const pid_t second = startSaver({"key", file, "B", QString::number(rounds)});
        QVERIFY(exitedCleanly(first));
        QVERIFY(exitedCleanly(second));
        const TIniFile ini(path);
        QCOMPARE(ini.ReadString(u"Player", u"A", u""), decimalText(rounds));
        QCOMPARE(ini.ReadString(u"Player", u"B", u""), decimalText(rounds));
        QCOMPARE(ini.ReadString(u"Frame", u"FrameName", u""), Text(u"Keep"));
    }

    // A save killed at any moment leaves the old file or the new one, never a mix, and the next
    // save clears what it left behind.
    void killedSavesLeaveOldOrNewAndNothingElse()
    {
        QTemporaryDir folder;
        const QString file = folder.filePath("Launcher.ini");
        const Text path = toText(file);
        LauncherSettings old;
        old.frameName = u"Old title";
        old.moviePath = u"old.avi";
        old.wmpPath = u"old-player";
        writeLauncherSettings(path, old, System::Linux);
        const QByteArray oldBytes = readBytes(file);
        LauncherSettings edited = old;
        edited.frameName = u"New title";
        edited.moviePath = u"new.avi";
        edited.wmp = false;
        edited.wmpPath = u"new-player";
        writeLauncherSettings(path, edited, System::Linux);
        const QByteArray newBytes = readBytes(file);

        int mixed = 0;
        for (int round = 0; round < 500; ++round) {
            writeBytes(file, round % 2 ? newBytes : oldBytes);
            int report[2];
            QVERIFY(::pipe2(report, O_CLOEXEC) == 0);
            const pid_t child = startSaver({"settings", file}, report[1]);
            ::close(report[1]);
            QVERIFY(child > 0);
            // Once its first save is done, the saver goes on saving the two in turn: a kill a
            // moment later lands inside a save or between two.
            pollfd saved{report[0], POLLIN, 0};
            const bool running = ::poll(&saved, 1, 10000) == 1;
            ::usleep(useconds_t(round * 37 % 3000));
            ::kill(child, SIGKILL);
            ::waitpid(child, nullptr, 0);
            ::close(report[0]);
            QVERIFY2(running, "the saver saved nothing in 10 s");
            const QByteArray now = readBytes(file);
            if (now != oldBytes && now != newBytes)
                ++mixed;
        }
        QCOMPARE(mixed, 0);
        writeLauncherSettings(path, edited, System::Linux);
        QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden),
                 (QStringList{"Launcher.ini", "Launcher.ini.lock"}));
    }

    // Where no lock works (an NFS mount without its lock service), two savers at once either
    // lose nothing or say of every save that it could not wait for the other; and neither
    // removes the other's temporary file as a leftover, which made its save fail.
    void savesWithoutLocksSaySoAndRemoveNoLiveFile()
    {
        QTemporaryDir folder;
        const QString file = folder.filePath("Launcher.ini");
        writeBytes(file, "[Frame]\r\nFrameName=Keep\r\n");
        constexpr int rounds = 300;
        const QList<QByteArray> environment{"LD_PRELOAD=" NO_LOCKS,
                                            "ASAN_OPTIONS=verify_asan_link_order=0"};
        QTemporaryFile outputs[2];
        pid_t savers[2];
        for (int i = 0; i < 2; ++i) {
            QVERIFY(outputs[i].open());
            savers[i] = startSaver({"key", file, i ? "B" : "A", QString::number(rounds)},
                                   outputs[i].handle(), environment);
            QVERIFY(savers[i] > 0);
        }
        for (int i = 0; i < 2; ++i) {
            QVERIFY2(exitedCleanly(savers[i]), "a save failed");
            outputs[i].seek(0);
            const QByteArray said = outputs[i].readAll();
            QCOMPARE(said.count("unserialised "), qsizetype(rounds));
        }
        const TIniFile ini(toText(file));
        QCOMPARE(ini.ReadString(u"Frame", u"FrameName", u""), Text(u"Keep"));
        QVERIFY(!ini.ReadString(u"Player", u"A", u"").empty());
        QVERIFY(!ini.ReadString(u"Player", u"B", u"").empty());
        QCOMPARE(QDir(folder.path()).entryList({".Launcher.ini.*"}, QDir::Files | QDir::Hidden),
                 QStringList());
    }

    // The lock file is made with the settings file's write permission as its only permission:
    // those who may only read the settings may neither lock nor even read it (a read lock would
    // stop every save). It follows the settings file when that changes.
    void theLockFileFollowsTheSettingsFilesWritePermission_data()
    {
        QTest::addColumn<int>("settingsMode");
        QTest::addColumn<int>("lockMode");
        QTest::newRow("only the owner writes") << 0644 << 0600;
        QTest::newRow("the group writes too") << 0664 << 0660;
        QTest::newRow("everyone writes") << 0666 << 0666;
        QTest::newRow("read-only for the others, executable") << 0755 << 0600;
    }

    void theLockFileFollowsTheSettingsFilesWritePermission()
    {
        QFETCH(int, settingsMode);
        QFETCH(int, lockMode);
        QTemporaryDir folder;
        const QString file = folder.filePath("Launcher.ini");
        writeBytes(file, "[F]\nK=old\n");
        QVERIFY(::chmod(QFile::encodeName(file).constData(), 0600) == 0);
        TIniFile(toText(file)).WriteString(u"F", u"K", u"first");
        QVERIFY(::chmod(QFile::encodeName(file).constData(), mode_t(settingsMode)) == 0);
        TIniFile(toText(file)).WriteString(u"F", u"K", u"second");
        struct stat info;
        QVERIFY(::lstat(QFile::encodeName(file + ".lock").constData(), &info) == 0);
        QVERIFY(S_ISREG(info.st_mode));
        QCOMPARE(int(info.st_mode & 07777), lockMode);
        QCOMPARE(saveLockFilePath(toText(file)), toText(file + ".lock"));
    }

    // A lock file that is a link is not followed (another user could point it at a file of the
    // saver's), nor is one that is a FIFO waited on: the save goes on and says it could not lock.
    void aLockFileThatIsNoFileIsNotUsed_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("a link to another file") << "link";
        QTest::newRow("a FIFO") << "fifo";
        QTest::newRow("a folder") << "folder";
    }

    void aLockFileThatIsNoFileIsNotUsed()
    {
        QFETCH(QString, kind);
        QTemporaryDir folder;
        const QString file = folder.filePath("Launcher.ini");
        const QString lock = file + ".lock";
        const QString other = folder.filePath("other.txt");
        writeBytes(file, "[F]\nK=old\n");
        writeBytes(other, "not a lock");
        if (kind == "link")
            QVERIFY(QFile::link(other, lock));
        else if (kind == "fifo")
            QVERIFY(::mkfifo(QFile::encodeName(lock).constData(), 0600) == 0);
        else
            QVERIFY(QDir(folder.path()).mkdir("Launcher.ini.lock"));
        QElapsedTimer clock;
        clock.start();
        const Text notice = writeIniValues(toText(file), {IniWrite{u"F", u"K", u"new"}});
        QVERIFY(clock.elapsed() < 1000);
        QVERIFY2(toQString(notice).contains(lock), qPrintable(toQString(notice)));
        QCOMPARE(readBytes(file), QByteArray("[F]\nK=new\n"));
        QCOMPARE(readBytes(other), QByteArray("not a lock"));
    }

    // Two savers in one process wait for each other too (the lock belongs to the open file, not
    // to the process), and the lock goes with its holder.
    void theSaveLockIsHeldUntilReleased()
    {
        QTemporaryDir folder;
        const Text path = toText(folder.filePath("Launcher.ini"));
        auto first = SaveLock::acquire(path, 100);
        QVERIFY(first && first->serialises());
        QVERIFY(!SaveLock::acquire(path, 100));
        first.reset();
        const auto second = SaveLock::acquire(path, 100);
        QVERIFY(second && second->serialises());
    }

    // A settings file that a save cut short left missing (the old file moved aside before the new
    // one came in) is found again: the newest complete temporary file takes its place instead of
    // being removed as a leftover; an empty one (cut short before its bytes were written) never
    // does.
    void aMissingFileIsTakenFromTheNewestTemporaryFile()
    {
        QTemporaryDir folder;
        const QString file = folder.filePath("Launcher.ini");
        const auto aged = [](const QString& name, int secondsAgo) {
            const struct timespec times[2] = {{0, UTIME_OMIT}, {::time(nullptr) - secondsAgo, 0}};
            return ::utimensat(AT_FDCWD, QFile::encodeName(name).constData(), times, 0) == 0;
        };
        writeBytes(folder.filePath(".Launcher.ini.older1"), "[F]\nK=older\n");
        QVERIFY(aged(folder.filePath(".Launcher.ini.older1"), 30));
        writeBytes(folder.filePath(".Launcher.ini.newer1"), "[F]\nK=newer\n");
        QVERIFY(aged(folder.filePath(".Launcher.ini.newer1"), 20));
        writeBytes(folder.filePath(".Launcher.ini.empty1"), "");
        QVERIFY(aged(folder.filePath(".Launcher.ini.empty1"), 10));
        TIniFile(toText(file)).WriteString(u"F", u"J", u"added");
        QCOMPARE(readBytes(file), QByteArray("[F]\nK=newer\nJ=added\n"));
        QCOMPARE(QDir(folder.path()).entryList({".Launcher.ini.*"}, QDir::Files | QDir::Hidden),
                 QStringList());
    }
};

LAUNCHER_TEST_MAIN(TestIniFile)
#include "tst_inifile.moc"
