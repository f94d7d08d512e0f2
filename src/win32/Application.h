#pragma once

#include "Text.h"

#include <windows.h>

#include <exception>
#include <new>

// What the Windows launcher's windows share: the error guard with the standard error report, the
// plain message box, the question with two answers, the message loop with its keys and the scale
// of a monitor.

// The caption of every message box: "Launcher" for Launcher.exe.
Text applicationTitle();

// The standard error report: the application title as caption, the error icon, one OK button.
void showErrorReport(TextView message);

// The plain message box: no icon, one OK button, centred on the screen; the launcher waits until
// it is closed. With an `owner` (a dialog's note about what was just done in it) it sits over
// that window, which waits for it and is active again once it is closed.
void showPlainMessage(TextView text, HWND owner = nullptr);

// A question with two answers: a question icon, the application title as caption, `text`, and two
// buttons named `proceed` (go on with what was asked) and `back` (leave it undone: the default, and
// what Escape and the close box answer). Returns true for `proceed`. The window that is active (the
// editor) waits until it is answered.
bool askQuestion(TextView text, TextView proceed, TextView back);

// Runs `handler`, reporting an error it raises with the standard error report; the loop that
// delivered the event then goes on. Every handler of the windows is entered through it.
void reportError(const std::exception& error);
template <typename Handler> void guarded(Handler&& handler)
{
    try {
        handler();
    } catch (const std::exception& error) {
        reportError(error);
    }
}

// Runs the messages of the thread until `done` returns true (a modal dialog's loop) or the quit
// message comes (the main loop). Tab and the arrow keys move between a window's controls, Space
// and Enter press the focused button and nothing else does: Enter and Escape never act on a
// button that lacks the focus. Returns the quit message's code.
template <typename Done> int runMessages(Done&& done);
int runMessagesUntil(bool (*done)(void*), void* context);
template <typename Done> int runMessages(Done&& done)
{
    return runMessagesUntil([](void* context) { return (*static_cast<Done*>(context))(); }, &done);
}

// `value` pixels at 96 dpi, in device pixels at `dpi`.
inline int scaled(int value, int dpi)
{
    return ::MulDiv(value, dpi, 96);
}
