#pragma once

#include "Application.h"
#include "Handles.h"
#include "JpegImage.h"
#include "LaunchCommands.h"
#include "LauncherSession.h"
#include "LauncherSettings.h"
#include "Pictures.h"

#include <windows.h>

#include "Marquee.h"

#include <array>
#include <memory>

// The launcher window: the movie's cover, its scrolling title, the buttons that start the movie
// in a player, run the system pack's setup or open the settings editor, and a close button. The
// window has no frame; it takes the outline of its skin picture and is moved by dragging the
// skin. The picture buttons are owner-drawn push buttons, so that the keyboard, the focus and
// screen readers (which read a button's text as its name) treat them as buttons.
class TForm1
{
public:
    TForm1();
    TForm1(const TForm1&) = delete;
    TForm1& operator=(const TForm1&) = delete;
    ~TForm1();

    HWND handle() const { return window.get(); }

    // Shows the JPEG picture at `path` as the cover. A path that names no file is ignored and the
    // cover keeps its picture. Raises "Cannot open file <path>" for a file that cannot be read and
    // "JPEG error #N" for one that is no JPEG picture; the previous picture then stays.
    void LoadCover(TextView path);

    // The session this window shows.
    LauncherSession& session() { return FSession; }

    // Event handlers, named after their control and event.
    void FormCreate();
    void CloseBtnClick();
    void PowerDVDClick();
    void GDivXClick();
    void WMPClick();
    void SystemPackClick();
    void PlayBtnClick();
    void BitBtn2Click();
    void Image2MouseDown(int button, POINT position);
    void Timer1Timer();

    // Starts the movie in a player, or the system pack's setup, through the session, and shows
    // its message (see LauncherSession::launch). `playBar`: asked for by the ▶, whose messages
    // name it.
    void LaunchPlayer(TLaunchAction action, bool playBar = false);

    // Opens the settings editor over the session; what it saves is shown here at once.
    void editSettings();

    // The window class's name, which the editor and the tests find it by.
    static constexpr const wchar_t* className = L"TForm1";

private:
    static LRESULT CALLBACK windowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT dispatch(UINT message, WPARAM wParam, LPARAM lParam);

    void createControls();
    void loadPictures();
    void makeFonts();
    void placeControls();
    void applyShapes();
    // Draws the window at the scale of the screen it is on (of `screenDpi` dots per inch), or at
    // the largest that fits its work area, and places it there.
    void placeOnScreen(int screenDpi);
    void onDpiChanged(int dpi, const RECT& suggested);
    // The first paint has put the skin and the title on the screen: the buttons show, then the
    // cover is decoded.
    void afterFirstPaint();
    // Decodes the cover loaded last for its square, shows it, and reports a decoding error.
    void decodeCover();

    void paint(HDC dc, const RECT& area);
    void paintCover(HDC dc);
    void paintTitleStrip(HDC dc);
    void drawButton(const DRAWITEMSTRUCT& item);
    void drawPlayButton(HDC dc, const RECT& face, bool pressed, bool focused);
    static LRESULT CALLBACK playBtnProc(HWND button, UINT message, WPARAM wParam, LPARAM lParam);
    void onCommand(int id);
    // Shows the session's settings: the title (which goes on scrolling from where it is), the
    // names a screen reader gives, and which player buttons are enabled.
    void showSettings();
    void reportPaintError();

    RECT logicalRect(int left, int top, int width, int height) const;
    RECT maskRect() const;

    Window window;
    int FDpi = 96;
    // The window is whole: only then does closing it end the program (a window that a failed
    // start destroys half-built ends nothing; the start's error says what went wrong first).
    bool FBuilt = false;
    FocusKeeper FFocus;

    // The controls that are windows of their own; the rest is painted by the form.
    HWND PowerDVD = nullptr;
    HWND GDivX = nullptr;
    HWND WMP = nullptr;
    HWND SystemPack = nullptr;
    HWND IniEdit = nullptr;
    HWND CloseBtn = nullptr;
    // PlayBtn: the ▶ of the bottom bar, a button without a face of its own; a press on it that
    // moves drags the window instead (its own window procedure, before the button's).
    HWND PlayBtn = nullptr;
    WNDPROC FPlayBtnProc = nullptr;
    POINT FPlayPressedAt{};
    bool FPlayPressed = false;

    // The pictures cut and scaled for the window's scale (see loadPictures).
    DevicePicture skinShown;
    std::array<DevicePicture, 5> strips;
    DevicePicture closeShown;
    Picture logo;
    Font captionFont;
    Font titleFont;

    LauncherSession FSession{System::Windows};

    // FrameName and FrameName_Shadow: the session's title, its left edge in the strip (the
    // shadow lies 2 pixels right of and 1 below it) and its width, all at 96 dpi.
    int FTitleLeft = Marquee::titleStart;
    int FTitleWidth = 0;

    // The cover: its header read on load, its pixels decoded when first painted, into a picture
    // of the cover's square in device pixels, which alone is kept.
    std::shared_ptr<JpegImage> FCover;
    BitmapHandle FCoverSquare;
    bool FCoverOpaque = true;
    bool FCoverDecoded = false;
    bool FFirstPainted = false;
    Text FPaintError;
};
