#pragma once

#include "Handles.h"
#include "LauncherSettings.h"
#include "Pictures.h"

#include <windows.h>

class TForm1;

// The settings editor: a modal dialog that starts from the launcher's current state, lets the
// user browse for the movie, the cover and the players, and on saving writes Launcher.ini and
// updates the launcher at once. No button is the default: Enter presses the focused button only,
// and Escape does nothing, so a stray key loses nothing.
class TForm2
{
public:
    explicit TForm2(TForm1& launcher);
    TForm2(const TForm2&) = delete;
    TForm2& operator=(const TForm2&) = delete;
    ~TForm2();

    // Shows the dialog and returns when it is closed (saved, discarded or its close box); the
    // launcher takes no input meanwhile, but its title goes on scrolling.
    void showModal();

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
    void onCommand(int id);
    void browse(HWND target, const wchar_t* title, const wchar_t* defaultExt,
                const wchar_t* initialName, bool isProgram);
    LauncherSettings editedSettings() const;
    void close();

    TForm1& FLauncher;
    Window window;
    int FDpi = 96;
    Font font;
    Picture logo;
    bool closed = false;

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
