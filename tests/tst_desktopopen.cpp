// Opening a document with the desktop's preferred application for it, on a desktop whose one
// application is a script that records how it was started. A test program of its own: GIO reads
// the desktop's applications once per process, and the launch tests need a desktop without any.

#include "ShellOpen.h"
#include "TestSupport.h"

#include <QDir>
#include <QTemporaryDir>

#include <csignal>
#include <pthread.h>
#include <sys/stat.h>

class TestDesktopOpen : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir desktop;
    QTemporaryDir documents;

private slots:
    void initTestCase()
    {
        QVERIFY(desktop.isValid() && documents.isValid());
        const QString recorder = desktop.filePath("recorder.sh");
        // The shell reads its own status with builtins only: while it waits for a child, a shell
        // may block every signal for a moment, which a child reading the shell's status would see.
        writeBytes(recorder,
                   "#!/bin/sh\n"
                   "while read -r line; do case $line in SigBlk:*|SigIgn:*) "
                   "printf '%s\\n' \"$line\";; esac; done < /proc/$$/status > \"$1.tmp\"\n"
                   "mv \"$1.tmp\" \"$1.out\"\n");
        ::chmod(QFile::encodeName(recorder).constData(), 0755);
        QVERIFY(QDir(desktop.path()).mkdir("applications"));
        writeBytes(desktop.filePath("applications/recorder.desktop"),
                   "[Desktop Entry]\nType=Application\nName=Recorder\nExec=" +
                       QFile::encodeName(recorder) + " %f\nMimeType=text/plain;\n");
        writeBytes(desktop.filePath("applications/mimeapps.list"),
                   "[Default Applications]\ntext/plain=recorder.desktop\n");
        for (const char* name :
             {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_DATA_DIRS", "XDG_CONFIG_DIRS"})
            qputenv(name, QFile::encodeName(desktop.path()));
        qputenv("GIO_USE_VFS", "local");
        // No session bus: GIO would otherwise have one started, to outlive the test.
        qputenv("DBUS_SESSION_BUS_ADDRESS",
                "unix:path=" + QFile::encodeName(desktop.filePath("no-session-bus")));
    }

    // The application begins as a program the launcher starts itself: every signal at its default
    // and none blocked, whatever the launcher ignores (it ignores SIGXFSZ) or blocks.
    void applicationStartsWithDefaultSignals_data()
    {
        QTest::addColumn<int>("signal");
        QTest::addColumn<bool>("blocked"); // else ignored
        QTest::newRow("SIGXFSZ ignored, as the launcher does") << int(SIGXFSZ) << false;
        QTest::newRow("SIGTERM ignored") << int(SIGTERM) << false;
        QTest::newRow("SIGUSR1 blocked") << int(SIGUSR1) << true;
    }

    void applicationStartsWithDefaultSignals()
    {
        QFETCH(int, signal);
        QFETCH(bool, blocked);
        const QString document = documents.filePath(QStringLiteral("notes %1.txt").arg(signal));
        writeBytes(document, "Some notes.\n");

        struct sigaction before;
        sigset_t maskBefore;
        sigset_t one;
        sigemptyset(&one);
        sigaddset(&one, signal);
        ::sigaction(signal, nullptr, &before);
        ::pthread_sigmask(SIG_SETMASK, nullptr, &maskBefore);
        if (blocked)
            ::pthread_sigmask(SIG_BLOCK, &one, nullptr);
        else
            ::signal(signal, SIG_IGN);
        const int result = ShellOpen(toText(document), Text(), toText(documents.path()));
        ::sigaction(signal, &before, nullptr);
        ::pthread_sigmask(SIG_SETMASK, &maskBefore, nullptr);

        QCOMPARE(result, ShellResult::Success);
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(document + ".out"), 10000);
        QCOMPARE(QString::fromLatin1(readBytes(document + ".out")),
                 QStringLiteral("SigBlk:\t0000000000000000\nSigIgn:\t0000000000000000\n"));
    }
};

LAUNCHER_TEST_MAIN(TestDesktopOpen)
#include "tst_desktopopen.moc"
