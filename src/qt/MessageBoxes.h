#pragma once

#include <QString>

#include <functional>

// The two kinds of message window the program shows.
enum class MessageKind
{
    ErrorReport, // error icon: an error that stopped an action
    Plain,       // no icon: a launch that failed
};

// The title of the application, used as the caption of every message box: the executable's
// file name up to its first full stop, every letter after the first in lower case.
QString applicationTitle();

// The standard error report: application title as caption, error icon, one OK button, modal; the
// message's first line gets its full stop (see withFullStop in Messages.h).
void showErrorReport(const QString& message);

// The plain message box: no icon, one OK button, application title as caption, centred on the
// screen, modal.
void showPlainMessage(const QString& text);

// While a sink is set, message boxes are handed to it instead of being shown (tests read what
// the user would have seen). An empty function restores the real boxes.
using MessageSink =
    std::function<void(MessageKind kind, const QString& caption, const QString& text)>;
void setMessageSink(MessageSink sink);

// A question with two answers: a question icon, the application title as caption, `text`, and
// two buttons, `proceed` (go on with what was asked) and `back` (leave it undone, the default and
// what Escape and the close box answer). Returns true for `proceed`. Modal, centred on the screen.
bool askQuestion(const QString& text, const QString& proceed, const QString& back);

// While a sink is set, questions are handed to it instead of being shown, and its answer is taken
// (true for `proceed`). An empty function restores the real boxes.
using QuestionSink = std::function<bool(const QString& caption, const QString& text)>;
void setQuestionSink(QuestionSink sink);
