// Starting players with real processes: a small script in a temporary program folder stands in
// for each player and records what it was given.

#include "LaunchCommands.h"
#include "LauncherMainForm.h"
#include "PictureButton.h"
#include "ProgramFolder.h"
#include "ShellOpen.h"
#include "TestSupport.h"

#include <QAbstractButton>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <optional>

#include <csignal>
#include <fcntl.h>
#include <pthread.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Records the working folder, the descriptors it inherited and every argument (NUL-separated)
// into "<script>.out", written whole at once.
const QByteArray recorder = R"(#!/bin/sh
fds=$(ls /proc/self/fd | tr '\n' ' ')
{
  printf '%s\n' "$PWD"
  printf '%s\n' "$fds"
  printf '%s\n' "$#"
  for a in "$@"; do printf '%s\0' "$a"; done
} > "$0.tmp.$$" && mv "$0.tmp.$$" "$0.out"
)";

struct Record
{
    QString folder;
    QString descriptors;
    QStringList arguments;
};

std::optional<Record> waitForRecord(const QString& script)
{
    const QString out = script + ".out";
    QElapsedTimer clock;
    clock.start();
    while (!QFile::exists(out) && clock.elapsed() < 10000)
        QTest::qWait(10);
    if (!QFile::exists(out))
        return std::nullopt;
    const QByteArray bytes = readBytes(out);
    QFile::remove(out);
    QList<QByteArray> lines = bytes.split('\n');
    Record record;
    record.folder = QString::fromUtf8(lines.value(0));
    record.descriptors = QString::fromUtf8(lines.value(1)).trimmed();
    const int count = lines.value(2).toInt();
    const qsizetype start =
        lines.value(0).size() + lines.value(1).size() + lines.value(2).size() + 3;
    const QList<QByteArray> args = bytes.mid(start).split('\0');
    for (int i = 0; i < count; ++i)
        record.arguments.append(QString::fromUtf8(args.value(i)));
    return record;
}

void makeExecutable(const QString& path, const QByteArray& content, mode_t mode = 0755)
{
    writeBytes(path, content);
    ::chmod(QFile::encodeName(path).constData(), mode);
}

// Our own children that have ended and were never reaped.
int zombieChildren()
{
    int zombies = 0;
    for (const QString& entry : QDir("/proc").entryList(QDir::Dirs)) {
        bool isPid = false;
        entry.toInt(&isPid);
        if (!isPid)
            continue;
        const QByteArray stat = readBytes("/proc/" + entry + "/stat");
        const qsizetype close = stat.lastIndexOf(')');
        const QList<QByteArray> fields = stat.mid(close + 2).split(' ');
        if (fields.size() > 1 && fields[0] == "Z" && fields[1].toInt() == ::getpid())
            ++zombies;
    }
    return zombies;
}

int openDescriptors()
{
    return int(QDir("/proc/self/fd").entryList(QDir::NoDotAndDotDot | QDir::AllEntries).size());
}

} // namespace

class TestLaunch : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<TemporaryProgramFolder> folder;
    QTemporaryDir desktop; // an empty desktop: no application opens any kind of file
    QString player() const { return folder->filePath("player.sh"); }

    void writeSettings(const QByteArray& frame, const QByteArray& players)
    {
        writeBytes(folder->filePath("Launcher.ini"),
                   "[Frame]\n" + frame + "\n[Player]\n" + players + "\n");
    }

    void click(TForm1& form, const char* button)
    {
        QTest::mouseClick(form.findChild<PictureButton*>(button), Qt::LeftButton);
    }

private slots:
    void initTestCase()
    {
        for (const char* name :
             {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_DATA_DIRS", "XDG_CONFIG_DIRS"})
            qputenv(name, QFile::encodeName(desktop.path()));
        qputenv("GIO_USE_VFS", "local");
        ::signal(SIGPIPE, SIG_IGN);
    }

    void init()
    {
        folder = std::make_unique<TemporaryProgramFolder>();
        makeExecutable(player(), recorder);
        QDir(folder->path()).mkdir("System_Pack");
        makeExecutable(folder->filePath("System_Pack/systempack.exe"), recorder);
        writeBytes(folder->filePath("movie.avi"), "a movie");
    }

    void cleanup() { folder.reset(); }

    void messageTable()
    {
        QCOMPARE(ShellErrorText(2), Text(u"The specified file was not found."));
        QCOMPARE(ShellErrorText(11),
                 Text(u"The .EXE file is invalid (non-Win32 .EXE or error in .EXE image)."));
        QCOMPARE(ShellErrorText(0), Text(u"The operating system is out of memory or resources."));
        QCOMPARE(ShellErrorText(32), Text(u"The specified dynamic-link library was not found."));
        for (int code : {1, 4, 6, 7, 9, 10, 12, 25, 33, 42, 1000, -1})
            QVERIFY2(ShellErrorText(code).empty(), qPrintable(QString::number(code)));
        for (int code : {0, 2, 3, 5, 8, 11, 26, 27, 28, 29, 30, 31, 32})
            QVERIFY(!ShellErrorText(code).empty());
    }

    // Whatever the movie path holds reaches the player unchanged, as exactly one argument, and
    // the player runs in the program folder; a path that begins with "-", which the player would
    // take for an option, is named from that folder ("./-rf movie.avi", the same file).
    void moviePathReachesThePlayerUnchanged_data()
    {
        QTest::addColumn<QString>("movie");
        QTest::addColumn<QByteArray>("button");
        QTest::addColumn<QString>("received"); // when not the movie path itself
        QTest::newRow("blank, WMP") << "My Movie.avi" << QByteArray("WMP") << QString();
        QTest::newRow("blank, GDivX") << "My Movie.avi" << QByteArray("GDivX") << QString();
        QTest::newRow("quotes") << "\"quoted\" 'movie'.avi" << QByteArray("WMP") << QString();
        QTest::newRow("leading dash, WMP")
            << "-rf movie.avi" << QByteArray("WMP") << "./-rf movie.avi";
        QTest::newRow("leading dash, GDivX") << "-v.avi" << QByteArray("GDivX") << "./-v.avi";
        QTest::newRow("command substitution and semicolon")
            << "$(touch pwned); rm -rf x `id`.avi" << QByteArray("WMP") << QString();
        QTest::newRow("Chinese text")
            << QString::fromUtf8("星際旅程 第一集.avi") << QByteArray("GDivX") << QString();
        QTest::newRow("absolute path")
            << "<folder>/films/movie.avi" << QByteArray("WMP") << QString();
    }

    void moviePathReachesThePlayerUnchanged()
    {
        QFETCH(QString, movie);
        QFETCH(QByteArray, button);
        QFETCH(QString, received);
        movie.replace("<folder>", folder->path());
        QDir(folder->path()).mkdir("films");
        writeBytes(movie.startsWith('/') ? movie : folder->filePath(movie), "a movie");
        writeSettings("MoviePath=" + movie.toUtf8(),
                      "WMP_Path=" + player().toUtf8() + "\nGDivX_Path=" + player().toUtf8());
        MessageRecorder messages;
        TForm1 form;
        click(form, button.constData());
        const auto record = waitForRecord(player());
        QVERIFY(record);
        QCOMPARE(record->arguments, QStringList{received.isEmpty() ? movie : received});
        QCOMPARE(record->folder, QDir(folder->path()).canonicalPath());
        QCOMPARE(record->descriptors, QStringLiteral("0 1 2 3"));
        QCOMPARE(messages.texts(), QStringList());
        QVERIFY(!QFile::exists(folder->filePath("pwned")));
    }

    // A movie path with a line break cannot come from a settings file, but can from the editor.
    void newlineInMovieReachesThePlayer()
    {
        TForm1 form;
        LauncherSettings settings = form.currentSettings();
        settings.wmpPath = toText(player());
        settings.moviePath = u"first line\nsecond line";
        writeBytes(folder->filePath("first line\nsecond line"), "a movie");
        form.applySettings(settings);
        form.LaunchPlayer(laWMP);
        const auto record = waitForRecord(player());
        QVERIFY(record);
        QCOMPARE(record->arguments, QStringList{"first line\nsecond line"});
    }

    void powerDvdGetsTheListFile()
    {
        writeSettings("MoviePath=films/My Movie.avi", "PowerDVD_Path=player.sh");
        QDir(folder->path()).mkdir("films");
        writeBytes(folder->filePath("films/My Movie.avi"), "a movie");
        MessageRecorder messages;
        TForm1 form;
        click(form, "PowerDVD");
        const auto record = waitForRecord(player());
        QVERIFY(record);
        const QString list = qEnvironmentVariable("XDG_RUNTIME_DIR") + "/Divx.m3u";
        QCOMPARE(record->arguments, QStringList{list});
        QCOMPARE(readBytes(list), (folder->path() + "/films/My Movie.avi").toUtf8());
        struct stat info;
        QVERIFY(::lstat(QFile::encodeName(list).constData(), &info) == 0);
        QCOMPARE(info.st_mode & 07777, mode_t(0600));
        QCOMPARE(messages.texts(), QStringList());
    }

    // A link planted where the list goes is not followed, nothing is said, and the player starts.
    void linkPlantedAsListFileIsNotFollowed()
    {
        const QString list = qEnvironmentVariable("XDG_RUNTIME_DIR") + "/Divx.m3u";
        const QString victim = folder->filePath("victim.txt");
        writeBytes(victim, "precious");
        QFile::remove(list);
        QVERIFY(QFile::link(victim, list));
        writeSettings("MoviePath=" + folder->filePath("movie.avi").toUtf8(),
                      "PowerDVD_Path=" + player().toUtf8());
        MessageRecorder messages;
        TForm1 form;
        click(form, "PowerDVD");
        QVERIFY(waitForRecord(player()));
        QCOMPARE(readBytes(victim), QByteArray("precious"));
        QCOMPARE(messages.texts(), QStringList());
        QFile::remove(list);
    }

    void systemPackRunsWhateverTheSettingsHold()
    {
        writeSettings("MoviePath=movie.avi", "WMP_Path=nowhere");
        const QString setup = folder->filePath("System_Pack/systempack.exe");
        TForm1 form;
        click(form, "SystemPack");
        const auto record = waitForRecord(setup);
        QVERIFY(record);
        QCOMPARE(record->arguments, QStringList());
        // It runs in its own folder, beside the files it installs from.
        QCOMPARE(record->folder, QDir(folder->filePath("System_Pack")).canonicalPath());
    }

    // Each kind of player path that cannot be started gives its one message, and the launcher
    // goes on.
    void failures_data()
    {
        QTest::addColumn<QString>("setup");   // what to put at the player's path
        QTest::addColumn<QString>("message"); // the first line
        QTest::addColumn<QString>("reason");  // what the second line says
        // No player of this system: the desktop's own player is asked for the movie; this test's
        // desktop has none.
        QTest::newRow("empty path")
            << "empty"
            << "There is no application associated with the given filename extension."
            << "沒有設定這台電腦可用的播放程式";
        QTest::newRow("a program of the other system")
            << "windows"
            << "There is no application associated with the given filename extension."
            << "沒有設定這台電腦可用的播放程式";
        QTest::newRow("missing file") << "missing"
                                      << "The specified file was not found."
                                      << "找不到這個檔案";
        QTest::newRow("file in a missing folder") << "missingfolder"
                                                  << "The specified path was not found."
                                                  << "找不到檔案所在的資料夾";
        QTest::newRow("a file as folder") << "filefolder"
                                          << "The specified path was not found."
                                          << "找不到檔案所在的資料夾";
        QTest::newRow("unknown program name") << "unknowncommand"
                                              << "The specified file was not found."
                                              << "找不到這個檔案";
        QTest::newRow("a folder, with no application for it")
            << "folder"
            << "There is no application associated with the given filename extension."
            << "這個位置是一個資料夾，不是程式";
        QTest::newRow("a document, with no application for it")
            << "document"
            << "There is no application associated with the given filename extension."
            << "沒有可以開啟這個檔案的應用程式";
        QTest::newRow("a program without the execute bit")
            << "noexec"
            << "The operating system denied access to the specified file."
            << "沒有執行權限";
        QTest::newRow("a file nobody may read or run")
            << "unreadable"
            << "The operating system denied access to the specified file."
            << "系統拒絕存取";
        QTest::newRow("a folder that may not be entered")
            << "lockedfolder"
            << "The operating system denied access to the specified file."
            << "系統拒絕存取";
        QTest::newRow("an executable that is no program")
            << "garbage"
            << "The .EXE file is invalid (non-Win32 .EXE or error in .EXE image)."
            << "不是這台電腦可以執行的程式";
        QTest::newRow("a script whose interpreter is missing")
            << "nointerpreter"
            << "The specified dynamic-link library was not found."
            << "找不到這個程式需要的程式庫";
    }

    void failures()
    {
        QFETCH(QString, setup);
        QFETCH(QString, message);
        QFETCH(QString, reason);
        const QString base = folder->path();
        QString path;
        if (setup == "empty") {
            path = "";
        } else if (setup == "windows") {
            path = "C:\\Program Files\\Player\\player.exe";
        } else if (setup == "missing") {
            path = base + "/nothing";
        } else if (setup == "missingfolder") {
            path = base + "/no/such/player";
        } else if (setup == "filefolder") {
            path = player() + "/inside";
        } else if (setup == "unknowncommand") {
            path = "no-such-player-anywhere";
        } else if (setup == "folder") {
            path = base + "/System_Pack";
        } else if (setup == "document") {
            path = base + "/notes.txt";
            writeBytes(path, "hello");
        } else if (setup == "noexec") {
            path = base + "/player.bin";
            makeExecutable(path, recorder, 0644);
        } else if (setup == "unreadable") {
            path = base + "/secret.bin";
            makeExecutable(path, "x", 0000);
        } else if (setup == "lockedfolder") {
            QDir(base).mkdir("locked");
            path = base + "/locked/player";
            makeExecutable(path, recorder);
            ::chmod(QFile::encodeName(base + "/locked").constData(), 0600);
        } else if (setup == "garbage") {
            path = base + "/garbage.exe";
            makeExecutable(path, QByteArray("MZ\x90\0\x03\0\0\0", 8));
        } else if (setup == "nointerpreter") {
            path = base + "/script";
            makeExecutable(path, "#!/no/such/interpreter\necho hi\n");
        }
        writeSettings("MoviePath=movie.avi", "WMP_Path=" + path.toUtf8());
        MessageRecorder messages;
        TForm1 form;
        click(form, "WMP");
        QCOMPARE(messages.messages.size(), 1);
        const QStringList lines = messages.messages[0].text.split(u'\n');
        QCOMPARE(lines.value(0), message);
        QVERIFY2(lines.value(1).contains(reason), qPrintable(lines.value(1)));
        QVERIFY2(lines.value(1).contains("Windows Media Player"), qPrintable(lines.value(1)));
        // The file as resolved, and the setting that names it.
        if (setup == "empty" || setup == "windows") {
            QVERIFY(lines.contains("檔案：" + folder->filePath("movie.avi") +
                                   "（設定值「movie.avi」）"));
        } else if (!path.isEmpty() && path.startsWith('/')) {
            QVERIFY2(lines.contains("檔案：" + path), qPrintable(messages.messages[0].text));
            QVERIFY(lines.contains("設定：Launcher.ini 的 [Player] 區段的 WMP_Path"));
        }
        QCOMPARE(messages.messages[0].kind, MessageKind::Plain);
        QCOMPARE(messages.messages[0].caption, applicationTitle());
        ::chmod(QFile::encodeName(base + "/locked").constData(), 0700);

        // The launcher goes on: the next launch works.
        LauncherSettings settings = form.currentSettings();
        settings.wmpPath = toText(player());
        form.applySettings(settings);
        click(form, "WMP");
        QVERIFY(waitForRecord(player()));
    }

    // A movie that is not there starts no player, which would show nothing or end at once: the
    // viewer is told which file is missing and which setting names it.
    void missingMovieStartsNoPlayer_data()
    {
        QTest::addColumn<QByteArray>("movie");
        QTest::addColumn<QString>("reason");
        QTest::newRow("a file that is not there") << QByteArray("不存在.mkv") << "找不到影片檔";
        QTest::newRow("a folder") << QByteArray("System_Pack") << "是一個資料夾";
        QTest::newRow("no movie set") << QByteArray("") << "沒有設定影片檔";
    }

    void missingMovieStartsNoPlayer()
    {
        QFETCH(QByteArray, movie);
        QFETCH(QString, reason);
        writeSettings("MoviePath=" + movie, "WMP_Path=" + player().toUtf8());
        MessageRecorder messages;
        TForm1 form;
        click(form, "WMP");
        QCOMPARE(messages.messages.size(), 1);
        const QStringList lines = messages.messages[0].text.split(u'\n');
        QCOMPARE(lines.value(0), "The specified file was not found.");
        QVERIFY2(lines.value(1).contains(reason), qPrintable(lines.value(1)));
        if (!movie.isEmpty())
            QVERIFY(lines.contains("檔案：" + folder->filePath(QString::fromUtf8(movie)) +
                                   "（設定值「" + QString::fromUtf8(movie) + "」）"));
        QVERIFY(lines.contains("設定：Launcher.ini 的 [Frame] 區段的 MoviePath"));
        QTest::qWait(200);
        QVERIFY(!QFile::exists(player() + ".out"));
    }

    // Fifty launches leave no zombie and no descriptor behind.
    void manyLaunchesLeaveNothingBehind()
    {
        makeExecutable(player(), "#!/bin/sh\nexit 0\n");
        const int descriptors = openDescriptors();
        for (int i = 0; i < 50; ++i)
            QCOMPARE(ShellOpen(toText(player()), u"movie.avi", toText(folder->path())),
                     ShellResult::Success);
        QTest::qWait(300);
        QCOMPARE(zombieChildren(), 0);
        QCOMPARE(openDescriptors(), descriptors);
    }

    // A double click on a player button starts one player; another button, or the same one a
    // second later, starts its own.
    void doubleClickStartsOnePlayer()
    {
        const QString starts = folder->filePath("starts.txt");
        makeExecutable(player(), "#!/bin/sh\necho \"$1\" >> \"${0%/*}/starts.txt\"\n");
        writeSettings("MoviePath=movie.avi", "WMP_Path=./player.sh\nGDivX_Path=./player.sh");
        MessageRecorder messages;
        TForm1 form;
        auto* wmp = form.findChild<PictureButton*>("WMP");
        QTest::mouseClick(wmp, Qt::LeftButton);
        QTest::mouseDClick(wmp, Qt::LeftButton); // the second press and release of a double click
        QTest::mouseClick(wmp, Qt::LeftButton);
        click(form, "GDivX");
        QTRY_COMPARE(readBytes(starts).count('\n'), 2);
        QTest::qWait(300); // a late start would show here
        QCOMPARE(readBytes(starts).count('\n'), 2);
        QTest::qWait(1000);
        click(form, "WMP");
        QTRY_COMPARE(readBytes(starts).count('\n'), 3);
        QCOMPARE(messages.texts(), QStringList());
    }

    // The ▶ in the skin's bottom bar plays as the first enabled player's button does: through the
    // same launch, so the same double-click guard holds across the two; with every player off it
    // is disabled.
    void playInTheBottomBar_data()
    {
        QTest::addColumn<QByteArray>("flags");
        QTest::addColumn<QString>("started"); // the player script, or none
        QTest::newRow("all on: PowerDVD") << QByteArray("PowerDVD=1\nGDivX=1\nWMP=1") << "powerdvd";
        QTest::newRow("PowerDVD off: Global DivX")
            << QByteArray("PowerDVD=0\nGDivX=1\nWMP=1") << "gdivx";
        QTest::newRow("only WMP on") << QByteArray("PowerDVD=0\nGDivX=0\nWMP=1") << "wmp";
        QTest::newRow("all off: nothing") << QByteArray("PowerDVD=0\nGDivX=0\nWMP=0") << QString();
    }

    void playInTheBottomBar()
    {
        QFETCH(QByteArray, flags);
        QFETCH(QString, started);
        for (const char* name : {"powerdvd", "gdivx", "wmp"})
            makeExecutable(folder->filePath(QString::fromLatin1(name) + ".sh"),
                           "#!/bin/sh\necho \"$0\" >> \"${0%/*}/starts.txt\"\n");
        writeSettings("MoviePath=movie.avi", flags + "\nPowerDVD_Path=./powerdvd.sh\n"
                                                     "GDivX_Path=./gdivx.sh\nWMP_Path=./wmp.sh");
        const QString starts = folder->filePath("starts.txt");
        MessageRecorder messages;
        TForm1 form;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        auto* play = form.findChild<QAbstractButton*>("PlayBtn");
        QVERIFY(play);
        QCOMPARE(play->isEnabled(), !started.isEmpty());
        QTest::mouseClick(play, Qt::LeftButton, {}, play->rect().center());
        if (started.isEmpty()) {
            QTest::qWait(300);
            QVERIFY(!QFile::exists(starts));
            return;
        }
        QTRY_VERIFY2(readBytes(starts).endsWith("/" + started.toUtf8() + ".sh\n"),
                     readBytes(starts).constData());
        // The player's own button at once after it is the second click of a double click.
        click(form, started == "powerdvd" ? "PowerDVD" : started == "gdivx" ? "GDivX" : "WMP");
        QTest::qWait(300);
        QCOMPARE(readBytes(starts).count('\n'), 1);
        QCOMPARE(messages.texts(), QStringList());
    }

    // A press on the ▶ that moves drags the window and plays nothing; one that stays plays.
    void pressOnPlayThatMovesDragsTheWindow()
    {
        makeExecutable(player(), "#!/bin/sh\necho \"$1\" >> \"${0%/*}/starts.txt\"\n");
        writeSettings("MoviePath=movie.avi", "PowerDVD=0\nGDivX=0\nWMP_Path=./player.sh");
        TForm1 form;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        auto* play = form.findChild<QAbstractButton*>("PlayBtn");
        const QPoint grip = play->rect().center();
        const QPoint start = form.pos();
        const QPoint gripOnScreen = play->mapToGlobal(grip);
        QTest::mousePress(play, Qt::LeftButton, {}, grip);
        for (const QPoint step : {QPoint(2, 1), QPoint(20, 10), QPoint(40, -30)}) {
            QMouseEvent move(QEvent::MouseMove, QPointF(grip + step), QPointF(gripOnScreen + step),
                             Qt::NoButton, Qt::LeftButton, {});
            QCoreApplication::sendEvent(play, &move);
        }
        QTest::mouseRelease(play, Qt::LeftButton, {}, grip + QPoint(40, -30));
        // Where the window system does not move it (as here), the window follows the pointer.
        QCOMPARE(form.pos(), start + QPoint(40, -30));
        QVERIFY(!play->isDown());
        QTest::qWait(300);
        QVERIFY(!QFile::exists(folder->filePath("starts.txt")));

        QTest::mouseClick(play, Qt::LeftButton, {}, grip);
        QTRY_COMPARE(readBytes(folder->filePath("starts.txt")), QByteArray("movie.avi\n"));
    }

    // On a mount that may not run programs (a stick mounted "noexec"), a program is refused
    // access and says so, rather than being handed to the desktop as a document no application
    // opens. The mount is made in a user and mount namespace of a child process of its own.
    void programOnANoexecMountIsRefusedAccess()
    {
        const QString mountPoint = folder->filePath("stick");
        QVERIFY(QDir(folder->path()).mkdir("stick"));
        const QByteArray point = QFile::encodeName(mountPoint);
        const uid_t uid = ::getuid();
        const gid_t gid = ::getgid();
        const pid_t child = ::fork();
        if (child == 0) {
            const auto writeFile = [](const char* name, const QByteArray& text) {
                const int fd = ::open(name, O_WRONLY | O_CLOEXEC);
                const bool ok = fd >= 0 && ::write(fd, text.constData(), size_t(text.size())) ==
                                               ssize_t(text.size());
                if (fd >= 0)
                    ::close(fd);
                return ok;
            };
            // A process that changed its user is not dumpable, and could not write its maps.
            ::prctl(PR_SET_DUMPABLE, 1);
            if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0 ||
                !writeFile("/proc/self/setgroups", "deny") ||
                !writeFile("/proc/self/uid_map", "0 " + QByteArray::number(uid) + " 1") ||
                !writeFile("/proc/self/gid_map", "0 " + QByteArray::number(gid) + " 1") ||
                ::mount("tmpfs", point.constData(), "tmpfs", MS_NOEXEC, "size=1m") != 0)
                ::_exit(100);
            const QString setup = mountPoint + "/System_Pack/systempack.exe";
            const QString notes = mountPoint + "/notes.sh";
            QDir(mountPoint).mkdir("System_Pack");
            makeExecutable(setup, "#!/bin/sh\nexit 0\n");
            makeExecutable(notes, "#!/bin/sh\nexit 0\n", 0644);
            const int executable = ShellOpen(toText(setup), Text(), toText(mountPoint));
            const int unmarked = ShellOpen(toText(notes), Text(), toText(mountPoint));
            // The message says that the medium runs no programs, not that the file is missing.
            const Text message = launchResultMessage(
                planLaunch(laSystemPack, {}, toText(mountPoint + "/"), Text(), System::Linux),
                executable);
            const bool saysWhy = message.find(u"不允許執行程式") != Text::npos &&
                                 message.find(u"找不到") == Text::npos &&
                                 message.find(u"請確認") == Text::npos;
            ::_exit(executable == ShellResult::AccessDenied &&
                            unmarked == ShellResult::AccessDenied && saysWhy
                        ? 0
                        : 1);
        }
        int status = 0;
        QCOMPARE(::waitpid(child, &status, 0), child);
        QVERIFY(WIFEXITED(status));
        if (WEXITSTATUS(status) == 100)
            QSKIP("no user namespace for a noexec mount here");
        QCOMPARE(WEXITSTATUS(status), 0);
        QCOMPARE(ShellErrorText(ShellResult::AccessDenied),
                 Text(u"The operating system denied access to the specified file."));
    }

    // A started program begins as one started from a terminal: every signal at its default and
    // none blocked, whatever the launcher ignores (it ignores SIGXFSZ) or blocks. An ignored
    // signal outlives exec, so a player would otherwise never stop at its own file-size limit.
    void startedProgramHasDefaultSignals_data()
    {
        QTest::addColumn<int>("signal");
        QTest::addColumn<bool>("blocked"); // else ignored
        QTest::newRow("SIGXFSZ ignored, as the launcher does") << int(SIGXFSZ) << false;
        QTest::newRow("SIGPIPE ignored") << int(SIGPIPE) << false;
        QTest::newRow("SIGTERM ignored") << int(SIGTERM) << false;
        QTest::newRow("SIGUSR1 blocked") << int(SIGUSR1) << true;
        QTest::newRow("SIGINT blocked") << int(SIGINT) << true;
    }

    void startedProgramHasDefaultSignals()
    {
        QFETCH(int, signal);
        QFETCH(bool, blocked);
        // The shell reports its own state as it got it: a shell leaves the signals it was given
        // as they are. It reads its status with builtins only: a shell blocks every signal for
        // a moment around each child it starts and waits for, which a child reading the
        // shell's status could see.
        makeExecutable(player(),
                       "#!/bin/sh\nwhile IFS= read -r line; do case $line in SigBlk:* | SigIgn:*) "
                       "printf '%s\\n' \"$line\" ;; esac; done </proc/$$/status >\"$1.tmp\" && "
                       "mv \"$1.tmp\" \"$1\"\n");
        const QString out = folder->filePath("signals.txt");

        struct sigaction before;
        sigset_t maskBefore;
        sigset_t one;
        sigemptyset(&one);
        sigaddset(&one, signal);
        ::sigaction(signal, nullptr, &before);
        ::pthread_sigmask(SIG_SETMASK, nullptr, &maskBefore);
        if (blocked) {
            ::pthread_sigmask(SIG_BLOCK, &one, nullptr);
        } else {
            ::signal(signal, SIG_IGN);
        }
        const int result = ShellOpen(toText(player()), toText(out), toText(folder->path()));
        ::sigaction(signal, &before, nullptr);
        ::pthread_sigmask(SIG_SETMASK, &maskBefore, nullptr);

        QCOMPARE(result, ShellResult::Success);
        QTRY_VERIFY(QFile::exists(out));
        QCOMPARE(QString::fromLatin1(readBytes(out)),
                 QStringLiteral("SigBlk:\t0000000000000000\nSigIgn:\t0000000000000000\n"));
    }

    // A started player keeps running when the launcher that started it ends.
    void playerOutlivesTheLauncher()
    {
        const QString pidFile = folder->filePath("sleeper.pid");
        makeExecutable(player(),
                       "#!/bin/sh\necho $$ > \"$1.tmp\" && mv \"$1.tmp\" \"$1\"\nexec sleep 30\n");
        const pid_t launcher = ::fork();
        if (launcher == 0)
            ::_exit(ShellOpen(toText(player()), toText(pidFile), toText(folder->path())) ==
                            ShellResult::Success
                        ? 0
                        : 1);
        int status = 0;
        QCOMPARE(::waitpid(launcher, &status, 0), launcher);
        QVERIFY(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        QTRY_VERIFY(QFile::exists(pidFile));
        const pid_t sleeper = readBytes(pidFile).trimmed().toInt();
        QVERIFY(sleeper > 0);
        QVERIFY(::kill(sleeper, 0) == 0);
        QVERIFY(::getsid(sleeper) != ::getsid(0)); // a session of its own
        ::kill(sleeper, SIGTERM);
    }
};

LAUNCHER_TEST_MAIN(TestLaunch)
#include "tst_launch.moc"
