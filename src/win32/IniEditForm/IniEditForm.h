#pragma once

#include "Application.h"
#include "Handles.h"
#include "LauncherSession.h"
#include "LauncherSettings.h"
#include "Pictures.h"

#include <windows.h>

#include <functional>
#include <optional>
#include <vector>

// The settings editor: a modal dialog that starts from the settings of the launcher's session,
// lets the user browse for the movie, the cover and the players, and saves through the session
// (which asks first about settings that will not work, and writes Launcher.ini). No button is the
// default: Enter presses the focused button only, and Escape does nothing, so a stray key loses
// nothing.
class TForm2
{
public:
    // Called with the settings the launcher shows from now on, once they were written; it may
    // raise (a cover that cannot be shown), and the dialog then stays open.
    using SavedFunction = std::function<void(const LauncherSettings&)>;

    // A dialog owned by the window `owner` that edits the settings of `session`.
    TForm2(HWND owner, LauncherSession& session, SavedFunction saved = {});
    TForm2(const TForm2&) = delete;
    TForm2& operator=(const TForm2&) = delete;
    ~TForm2();

    // Shows the dialog and returns when it is closed (saved, discarded or its close box): the
    // settings the launcher shows from now on when they were saved, else nothing. The owner takes
    // no input meanwhile, but its title goes on scrolling.
    std::optional<LauncherSettings> showModal();

    // Event handlers, named after their control and event.
    void FormCreate();
    void CoverBrowseBtnClick();
    void PowerDVD_BtnClick();
    void GDivX_BtnClick();
    void WMP_BtnClick();
    void MovieBrowseBtnClick();
    void SaveBtnClick();
    void Button3Click();

    static constexpr const wchar_t* className = L"TForm2";

private:
    static LRESULT CALLBACK windowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT dispatch(UINT message, WPARAM wParam, LPARAM lParam);
    void createControls();
    // Draws the dialog at the scale of the screen it is on (of `screenDpi` dots per inch), or at
    // the largest that fits its work area, and places it there.
    void placeOnScreen(int screenDpi);
    void onDpiChanged(int dpi, const RECT& suggested);
    // What the frame and the caption bar add to the client area on a screen of `screenDpi`.
    SIZE frameSize(int screenDpi) const;
    // The font, the logo and the controls at the dialog's scale.
    void layOut();
    void onCommand(int id);
    void browse(HWND target, const wchar_t* title, const wchar_t* types, const wchar_t* defaultExt,
                bool isProgram);
    void showSettings(const LauncherSettings& shown);
    LauncherSettings editedSettings() const;
    void save();
    void discard();
    void close();

    HWND FOwner;
    LauncherSession& FSession;
    SavedFunction FSavedFunction;
    std::optional<LauncherSettings> FSaved;
    Window window;
    int FDpi = 96;
    Font font;
    Picture logo;
    bool closed = false;
    FocusKeeper FFocus;

    // Every control, in the order of the tab stops.
    std::vector<HWND> FControls;
    HWND MoviePath = nullptr;
    HWND CoverPic = nullptr;
    HWND FrameName = nullptr;
    HWND PowerDVD = nullptr;
    HWND PowerDVD_FP = nullptr;
    HWND GDivX = nullptr;
    HWND GDivX_FP = nullptr;
    HWND WMP = nullptr;
    HWND WMP_FP = nullptr;
};
