#include "TestSupport.h"

#include "ProgramFolder.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <ftw.h>
#include <grp.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

pid_t testProcess = 0;

// A stop asked of the waiting parent (by CTest's timeout, or Ctrl+C) goes to the test.
void passOnToTest(int signal)
{
    if (testProcess > 0)
        ::kill(testProcess, signal);
}

// Removes a folder and everything in it, also where a test left a folder without permissions.
void removeTree(const char* path)
{
    ::nftw(
        path,
        [](const char* entry, const struct stat* info, int kind, FTW*) {
            if (kind == FTW_D || kind == FTW_DNR)
                ::chmod(entry, (info->st_mode & 07777) | S_IRWXU);
            return 0;
        },
        16, FTW_PHYS);
    ::nftw(
        path, [](const char* entry, const struct stat*, int, FTW*) { return ::remove(entry), 0; },
        16, FTW_PHYS | FTW_DEPTH);
}

// Whether another user may reach into the folder: each folder on its way lets others pass.
bool othersMayEnter(const std::string& folder)
{
    for (std::size_t end = 1; end != std::string::npos; end = folder.find('/', end + 1)) {
        struct stat info;
        if (::stat(folder.substr(0, end).c_str(), &info) != 0 || !(info.st_mode & S_IXOTH))
            return false;
    }
    struct stat info;
    return ::stat(folder.c_str(), &info) == 0 && (info.st_mode & S_IXOTH);
}

} // namespace

void becomeOrdinaryUser()
{
    const bool root = ::geteuid() == 0;
    constexpr uid_t nobody = 65534;
    const char* given = std::getenv("TMPDIR");
    std::string temporary = given && *given ? given : "/tmp";
    // The ordinary user a test run by root becomes must reach its folder.
    if (root && !othersMayEnter(temporary))
        temporary = "/tmp";
    std::string home = temporary + "/launcher-test-XXXXXX";
    if (!::mkdtemp(home.data()) || (root && ::chown(home.c_str(), nobody, nobody) != 0)) {
        std::perror("launcher test: cannot make its folder");
        std::exit(1);
    }

    testProcess = ::fork();
    if (testProcess < 0) {
        std::perror("launcher test: fork");
        std::exit(1);
    }
    if (testProcess > 0) {
        for (int signal : {SIGTERM, SIGINT, SIGHUP, SIGQUIT})
            ::signal(signal, passOnToTest);
        int status = 0;
        while (::waitpid(testProcess, &status, 0) < 0 && errno == EINTR) {
        }
        removeTree(home.c_str());
        if (WIFSIGNALED(status)) {
            ::signal(WTERMSIG(status), SIG_DFL);
            ::raise(WTERMSIG(status));
            std::_Exit(128 + WTERMSIG(status));
        }
        std::_Exit(WIFEXITED(status) ? WEXITSTATUS(status) : 1);
    }

    if (root && (::setgroups(0, nullptr) != 0 || ::setresgid(nobody, nobody, nobody) != 0 ||
                 ::setresuid(nobody, nobody, nobody) != 0)) {
        std::perror("could not leave root");
        std::exit(1);
    }
    ::setenv("HOME", home.c_str(), 1);
    ::setenv("TMPDIR", home.c_str(), 1);
    // Qt Test answers a fatal signal, a stop included, by attaching gdb to itself for a stack
    // trace; that attach can hang, so a test that is stopped would never end. The signal then
    // ends the test at once, and the parent above removes its folder.
    ::setenv("QTEST_DISABLE_STACK_DUMP", "1", 0);
    const std::string runtime = home + "/runtime";
    ::mkdir(runtime.c_str(), 0700);
    ::setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
}

static void registerFixtures()
{
    Q_INIT_RESOURCE(fixtures);
}

QByteArray fixture(const QString& name)
{
    registerFixtures();
    QFile file(QStringLiteral(":/data/") + name);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing fixture %s", qPrintable(name));
    return file.readAll();
}

QByteArray readBytes(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray("<unreadable>");
    return file.readAll();
}

void writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
}

QByteArray makeJpeg(int width, int height, QColor colour)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 95);
    return bytes;
}

TemporaryProgramFolder::TemporaryProgramFolder()
{
    setProgramFolder(toText(dir.path()));
}

TemporaryProgramFolder::~TemporaryProgramFolder()
{
    setProgramFolder(Text());
}

MessageRecorder::MessageRecorder()
{
    setMessageSink([this](MessageKind kind, const QString& caption, const QString& text) {
        messages.append({kind, caption, text});
    });
}

MessageRecorder::~MessageRecorder()
{
    setMessageSink({});
}

QStringList MessageRecorder::texts() const
{
    QStringList all;
    for (const Message& message : messages)
        all.append(message.text);
    return all;
}

QStringList MessageRecorder::firstLines() const
{
    QStringList all;
    for (const Message& message : messages)
        all.append(message.text.section(u'\n', 0, 0));
    return all;
}

void answerQuestionsByDefault()
{
    setQuestionSink([](const QString&, const QString& text) {
        qInfo("Answered \"go on\" to: %s", qPrintable(text));
        return true;
    });
}

QuestionRecorder::QuestionRecorder()
{
    setQuestionSink([this](const QString&, const QString& text) {
        asked.append(text);
        return answer;
    });
}

QuestionRecorder::~QuestionRecorder()
{
    answerQuestionsByDefault();
}
