#pragma once

#include "Text.h"

#include <windows.h>

#include <exception>
#include <new>
#include <stdexcept>

// What the Windows launcher's windows share: the error guard with the standard error report, the
// plain message box, the question with two answers, the message loop with its keys and the scale
// of a monitor.

// The caption of every message box: "Launcher" for Launcher.exe.
Text applicationTitle();

// The standard error report: the application title as caption, the error icon, one OK button.
// It sits over `owner` where one is given, else over the active window of the program.
void showErrorReport(TextView message, HWND owner = nullptr);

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
void reportError(const std::exception& error, HWND owner = nullptr);
template <typename Handler> void guarded(Handler&& handler)
{
    try {
        handler();
    } catch (const std::exception& error) {
        reportError(error);
    }
}

// The focus of a window that loses the activation, given back when it is activated again (after a
// message box, the file dialog or the editor), as a dialog does: what is typed then goes where it
// went before, and Tab goes on from there. Called from a window procedure's WM_ACTIVATE; returns
// true where the focus was given back (the default handling would put it on the window itself).
class FocusKeeper
{
public:
    bool onActivate(HWND window, WPARAM wParam);

private:
    HWND remembered = nullptr;
};

// The way every window procedure of the launcher is entered: an error that escapes a handler is
// reported and never unwinds through the system's frames. `fallback` is answered then.
template <typename Dispatch> LRESULT guardedDispatch(Dispatch&& dispatch, LRESULT fallback)
{
    try {
        return dispatch();
    } catch (const std::exception& error) {
        reportError(error);
    } catch (...) {
        reportError(std::runtime_error("An unexpected error occurred"));
    }
    return fallback;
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
