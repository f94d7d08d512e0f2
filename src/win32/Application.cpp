#include "Application.h"

#include "Messages.h"
#include "ProgramFolder.h"
#include "WideText.h"

#include <string>

namespace {

std::wstring executablePath()
{
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = ::GetModuleFileNameW(nullptr, path.data(), DWORD(path.size()));
        if (length == 0)
            return std::wstring();
        if (length < path.size()) {
            path.resize(length);
            return path;
        }
        path.resize(path.size() * 2);
    }
}

// The window that a message box belongs to: the active window of the program, so that a report
// raised in the editor sits over the editor and keeps it waiting.
HWND ownerForMessage()
{
    const HWND active = ::GetActiveWindow();
    return active && ::IsWindowEnabled(active) ? active : nullptr;
}

// A message box: with an owner, over it; without one, task-modal, after which the window that was
// active is active again (Windows may leave the activation nowhere once an unowned box has gone,
// and with it the focus), so that its focus comes back (see FocusKeeper).
int messageBox(HWND owner, const Text& text, const Text& caption, UINT style)
{
    const HWND before = ::GetActiveWindow();
    const int answer =
        ::MessageBoxW(owner, wide(text), wide(caption), style | (owner ? 0 : MB_TASKMODAL));
    if (before && ::IsWindow(before) && ::IsWindowEnabled(before) && ::GetActiveWindow() != before)
        ::SetActiveWindow(before);
    return answer;
}

bool isPushButton(HWND window)
{
    wchar_t kind[16] = {};
    if (!window || !::GetClassNameW(window, kind, 16) || ::lstrcmpiW(kind, L"Button") != 0)
        return false;
    const LONG_PTR style = ::GetWindowLongPtrW(window, GWL_STYLE) & BS_TYPEMASK;
    return style == BS_PUSHBUTTON || style == BS_DEFPUSHBUTTON || style == BS_OWNERDRAW;
}

} // namespace

Text applicationTitle()
{
    const std::wstring path = executablePath();
    return titleFromExecutableName(fromWide(path.substr(path.find_last_of(L"\\/:") + 1)));
}

void showErrorReport(TextView message, HWND ownerWindow)
{
    const Text text = withFullStop(message);
    const Text caption = applicationTitle();
    const HWND owner = ownerWindow ? ownerWindow : ownerForMessage();
    messageBox(owner, text, caption, MB_OK | MB_ICONERROR);
}

void showPlainMessage(TextView text, HWND owner)
{
    const Text message(text);
    const Text caption = applicationTitle();
    // Without an owner the box is centred on the screen, and task-modal, so every window of the
    // launcher waits until it is closed.
    messageBox(owner, message, caption, MB_OK);
}

namespace {

// The names a question's two buttons get, while its message box is being opened.
struct QuestionButtons
{
    Text proceed;
    Text back;
};
QuestionButtons* questionOpening = nullptr;

// A message box names its buttons in the system's language and cannot be told other names; it is
// the smallest dialog that has the system's look, keys and reading by screen readers. Its buttons
// are renamed when the box is first activated, after it has been laid out and before it shows.
LRESULT CALLBACK nameQuestionButtons(int code, WPARAM wParam, LPARAM lParam)
{
    if (code == HCBT_ACTIVATE && questionOpening) {
        const HWND box = reinterpret_cast<HWND>(wParam);
        wchar_t kind[16] = {};
        if (::GetClassNameW(box, kind, 16) && ::lstrcmpW(kind, L"#32770") == 0) {
            ::SetDlgItemTextW(box, IDOK, wide(questionOpening->proceed));
            ::SetDlgItemTextW(box, IDCANCEL, wide(questionOpening->back));
            questionOpening = nullptr;
        }
    }
    return ::CallNextHookEx(nullptr, code, wParam, lParam);
}

} // namespace

bool askQuestion(TextView text, TextView proceed, TextView back)
{
    const Text question(text);
    const Text caption = applicationTitle();
    QuestionButtons buttons{Text(proceed), Text(back)};
    questionOpening = &buttons;
    const HHOOK hook =
        ::SetWindowsHookExW(WH_CBT, &nameQuestionButtons, nullptr, ::GetCurrentThreadId());
    const HWND owner = ownerForMessage();
    // OK and Cancel: Escape and the close box answer Cancel, which is going back; going back
    // loses nothing and lets the publisher read the warning again, so it is the default too.
    const int answer =
        messageBox(owner, question, caption, MB_OKCANCEL | MB_ICONQUESTION | MB_DEFBUTTON2);
    questionOpening = nullptr;
    if (hook)
        ::UnhookWindowsHookEx(hook);
    return answer == IDOK;
}

void reportError(const std::exception& error, HWND owner)
{
    showErrorReport(errorReportText(error), owner);
}

bool FocusKeeper::onActivate(HWND window, WPARAM wParam)
{
    if (LOWORD(wParam) == WA_INACTIVE) {
        const HWND focus = ::GetFocus();
        if (focus && ::IsChild(window, focus))
            remembered = focus;
        return false;
    }
    // Minimised windows take no focus; a control that has gone or was greyed out meanwhile (a
    // player switched off in the editor) leaves it to the default handling.
    if (HIWORD(wParam) || !remembered || !::IsWindow(remembered) ||
        !::IsChild(window, remembered) || !::IsWindowEnabled(remembered))
        return false;
    ::SetFocus(remembered);
    return true;
}

int runMessagesUntil(bool (*done)(void*), void* context)
{
    MSG message;
    while (!done(context)) {
        const BOOL got = ::GetMessageW(&message, nullptr, 0, 0);
        if (got == 0) {
            // The quit message ends every loop: put it back for the loops outside this one.
            ::PostQuitMessage(int(message.wParam));
            return int(message.wParam);
        }
        if (got < 0)
            return 0;
        if (message.message == WM_KEYDOWN && message.wParam == VK_RETURN) {
            // Enter presses the focused button only; anywhere else it does nothing.
            const HWND focus = ::GetFocus();
            if (isPushButton(focus) && ::IsWindowEnabled(focus))
                ::SendMessageW(focus, BM_CLICK, 0, 0);
            continue;
        }
        const HWND top = message.hwnd ? ::GetAncestor(message.hwnd, GA_ROOT) : nullptr;
        if (top && ::IsDialogMessageW(top, &message))
            continue;
        ::TranslateMessage(&message);
        ::DispatchMessageW(&message);
    }
    return 0;
}
