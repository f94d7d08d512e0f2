#pragma once

#include <QString>

#include <functional>

// The two kinds of message window the program shows.
enum class MessageKind {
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
using MessageSink = std::function<void(MessageKind kind, const QString& caption, const QString& text)>;
void setMessageSink(MessageSink sink);
