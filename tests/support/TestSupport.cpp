#include "TestSupport.h"

#include "ProgramFolder.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>

#include <cstdlib>
#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

void becomeOrdinaryUser()
{
    if (::geteuid() == 0) {
        constexpr uid_t nobody = 65534;
        if (::setgroups(0, nullptr) != 0 || ::setresgid(nobody, nobody, nobody) != 0 ||
            ::setresuid(nobody, nobody, nobody) != 0) {
            std::perror("could not leave root");
            std::exit(1);
        }
    }
    char home[] = "/tmp/launcher-test-XXXXXX";
    if (!::mkdtemp(home)) {
        std::perror("mkdtemp");
        std::exit(1);
    }
    ::setenv("HOME", home, 1);
    const QByteArray runtime = QByteArray(home) + "/runtime";
    ::mkdir(runtime.constData(), 0700);
    ::setenv("XDG_RUNTIME_DIR", runtime.constData(), 1);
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
