#pragma once

#include "LauncherApplication.h"
#include "MessageBoxes.h"
#include "QtText.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QTemporaryDir>
#include <QTest>

// Core texts compare with Qt's and print as text in tests.
inline bool operator==(const Text& text, const QString& string)
{
    return toQString(text) == string;
}

namespace QTest {
inline char* toString(const Text& text)
{
    return QTest::toString(toQString(text));
}
} // namespace QTest

// As root, file permissions stop nothing, so the tests that expect a refused write could not
// fail the way a user's would. A test run by root carries on as an ordinary user.
//
// Every test gets a folder of its own in TMPDIR (or /tmp), which is its home, holds its private
// runtime folder and is its TMPDIR, so whatever it makes lies there; the folder is removed when
// the test ends, also when it crashes or is stopped. (A parent process waits for the test, removes
// the folder and ends as the test did.)
void becomeOrdinaryUser();

// The bytes of a fixture of tests/data (compiled into the test, so it reads them whatever user
// it runs as).
QByteArray fixture(const QString& name);

QByteArray readBytes(const QString& path);
void writeBytes(const QString& path, const QByteArray& bytes);

// A temporary folder that the program takes as its own folder while the object lives.
class TemporaryProgramFolder
{
public:
    TemporaryProgramFolder();
    ~TemporaryProgramFolder();
    QString path() const { return dir.path(); }
    QString filePath(const QString& name) const { return dir.filePath(name); }

private:
    QTemporaryDir dir;
};

// Makes a small JPEG picture of one colour.
QByteArray makeJpeg(int width, int height, QColor colour);

// Collects the message boxes the program would have shown, while it lives.
class MessageRecorder
{
public:
    struct Message
    {
        MessageKind kind;
        QString caption;
        QString text;
    };

    MessageRecorder();
    ~MessageRecorder();

    QList<Message> messages;
    QStringList texts() const;
    // The first line of each message: the program's own English sentence, which the lines in
    // Chinese below it explain.
    QStringList firstLines() const;
};

// Answers the questions the program asks (save settings that have warnings?) instead of a user,
// with `answer`, and keeps the texts asked, while it lives. Outside of one, every test program
// answers "go on" (as the program did before it asked), so that a question no test expects never
// waits for a user.
class QuestionRecorder
{
public:
    QuestionRecorder();
    ~QuestionRecorder();

    bool answer = true;
    QStringList asked;
};
void answerQuestionsByDefault();

#define LAUNCHER_TEST_MAIN(TestClass)                                                              \
    int main(int argc, char** argv)                                                                \
    {                                                                                              \
        becomeOrdinaryUser();                                                                      \
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))                                        \
            qputenv("QT_QPA_PLATFORM", "offscreen");                                               \
        LauncherApplication app(argc, argv);                                                       \
        answerQuestionsByDefault();                                                                \
        TestClass test;                                                                            \
        return QTest::qExec(&test, argc, argv);                                                    \
    }
