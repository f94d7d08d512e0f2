#include "LauncherMainForm.h"

#include "Application.h"
#include "CoverPicture.h"
#include "Files.h"
#include "Fonts.h"
#include "IniEditForm.h"
#include "LauncherError.h"
#include "Messages.h"
#include "Marquee.h"
#include "ProgramFolder.h"
#include "RegionFromBitmap.h"
#include "Resources.h"
#include "Screens.h"
#include "ShellOpen.h"
#include "SystemFunctions.h"
#include "TextDrawing.h"
#include "WideText.h"
#include "WindowPlace.h"

#include <windowsx.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <vector>

namespace {

// Control numbers of the child windows.
enum ControlId
{
    idPowerDVD = 101,
    idGDivX,
    idWMP,
    idSystemPack,
    idIniEdit,
    idCloseBtn,
    idPlayBtn,
};

constexpr UINT_PTR timer1 = 1;
// Decodes the cover once the first paint is on the screen.
constexpr UINT_PTR coverTimer = 2;
// The window's caption, never painted: window lists and screen readers show it.
constexpr TextView applicationName = u"Corvale DivX Launcher";
// Posted when painting raised an error: the report is shown once the paint has finished.
constexpr UINT reportPaintErrorMessage = WM_APP + 1;
// Posted by the window's first paint: the buttons show, then the cover is decoded.
constexpr UINT afterFirstPaintMessage = WM_APP + 2;
// Posted when a cover was loaded: it is decoded once what is on the screen is painted.
constexpr UINT decodeCoverMessage = WM_APP + 3;

// The colour of the skin that is cut out of the window: pure green.
constexpr std::uint32_t skinKeyColour = 0x00FF00;

// Positions and sizes at 96 dpi, as the form description gives them.
constexpr int clientWidth = 582, clientHeight = 496;
constexpr POINT designedPlace{200, 130};
constexpr RECT coverArea{19, 54, 19 + coverShownWidth, 54 + coverShownHeight};
constexpr RECT logoArea{371, 215, 371 + 169, 215 + 82};
constexpr RECT shape1Area{80, 408, 80 + 454, 408 + 71};
constexpr RECT panel1Area{87, 418, 87 + 438, 418 + 50};
constexpr int maskLeft = 87 + 40, maskTop = 418 + 8, maskWidth = 393, maskHeight = 38;

struct ButtonPlace
{
    int id;
    int resource;
    int left, top;
    SpokenControl spoken; // what a screen reader says: the button's text, never painted
};
constexpr ButtonPlace largeButtons[] = {
    {idPowerDVD, IDP_BTN_POWERDVD, 367, 68, SpokenControl::PowerDVD},
    {idGDivX, IDP_BTN_GDIVX, 367, 116, SpokenControl::GDivX},
    {idWMP, IDP_BTN_WMP, 367, 164, SpokenControl::WMP},
    {idSystemPack, IDP_BTN_SYSTEMPACK, 367, 302, SpokenControl::SystemPack},
    {idIniEdit, IDP_BTN_INIEDIT, 367, 354, SpokenControl::IniEdit},
};
constexpr int largeButtonWidth = 174, largeButtonHeight = 25;
// PlayBtn: the round button over the ▶ drawn in the skin's bottom bar.
constexpr RECT playBtnArea{24, 446, 24 + 41, 446 + 41};

// Colours of the form description.
constexpr COLORREF formColour = RGB(113, 113, 255);
constexpr COLORREF stripColour = RGB(187, 200, 198);
// The grey of inactive captions in the classic desktop colours (the title's shadow and the frame
// of the title strip), and the grey of the caption's copy: fixed, so that both launchers look
// the same whatever colours the desktop has.
constexpr COLORREF inactiveCaption = RGB(128, 128, 128);
constexpr COLORREF captionGrey = RGB(160, 160, 164);

bool contains(const RECT& area, POINT point)
{
    return point.x >= area.left && point.x < area.right && point.y >= area.top &&
           point.y < area.bottom;
}

void fill(HDC dc, const RECT& area, COLORREF colour)
{
    const COLORREF old = ::SetBkColor(dc, colour);
    ::ExtTextOutW(dc, 0, 0, ETO_OPAQUE, &area, nullptr, 0, nullptr);
    ::SetBkColor(dc, old);
}

// A raised or lowered bevel one pixel wide around `area`, in the button colours of the system.
void bevel(HDC dc, const RECT& area, bool raised, int width)
{
    const COLORREF light = ::GetSysColor(COLOR_BTNHIGHLIGHT);
    const COLORREF dark = ::GetSysColor(COLOR_BTNSHADOW);
    const COLORREF topLeft = raised ? light : dark;
    const COLORREF bottomRight = raised ? dark : light;
    fill(dc, RECT{area.left, area.top, area.right, area.top + width}, topLeft);
    fill(dc, RECT{area.left, area.top, area.left + width, area.bottom}, topLeft);
    fill(dc, RECT{area.left, area.bottom - width, area.right, area.bottom}, bottomRight);
    fill(dc, RECT{area.right - width, area.top, area.right, area.bottom}, bottomRight);
}

Font makeFont(const wchar_t* family, int pixels, bool bold)
{
    return Font(::CreateFontW(-pixels, 0, 0, 0, bold ? FW_BOLD : FW_NORMAL, FALSE, FALSE, FALSE,
                              DEFAULT_CHARSET, OUT_TT_PRECIS, CLIP_DEFAULT_PRECIS,
                              CLEARTYPE_QUALITY, DEFAULT_PITCH, family));
}

int textWidth(HDC dc, HFONT font, TextView text)
{
    Selected selected(dc, font);
    return ::textWidth(dc, text);
}

// Face `index` of a picture drawn for the screen, one to one with its top left at (x, y), blended
// over what lies below; an outline (the skin, every pixel opaque or outside the window's shape)
// is copied.
void drawShown(HDC dc, int x, int y, const DevicePicture& picture, int index, bool outline = false)
{
    if (!picture.bitmap)
        return;
    MemoryDC memory(dc);
    Selected selected(memory.get(), picture.bitmap.get());
    if (outline) {
        ::BitBlt(dc, x, y, picture.faceWidth, picture.faceHeight, memory.get(),
                 index * picture.faceWidth, 0, SRCCOPY);
        return;
    }
    const BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    ::GdiAlphaBlend(dc, x, y, picture.faceWidth, picture.faceHeight, memory.get(),
                    index * picture.faceWidth, 0, picture.faceWidth, picture.faceHeight, blend);
}

int dpiOf(HWND window)
{
    return window ? dpiForWindow(window) : 96;
}

} // namespace

TForm1::TForm1()
{
    static const ATOM windowClass = [] {
        WNDCLASSEXW description{};
        description.cbSize = sizeof description;
        description.lpfnWndProc = &TForm1::windowProc;
        description.hInstance = ::GetModuleHandleW(nullptr);
        description.hIcon = ::LoadIconW(description.hInstance, MAKEINTRESOURCEW(IDI_LAUNCHER));
        description.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
        description.lpszClassName = className;
        return ::RegisterClassExW(&description);
    }();
    (void)windowClass;

    // The window is made at the system's scale, then drawn at its monitor's, or at the largest
    // scale at which it fits that monitor's work area, and placed there (see placeOnScreen).
    FDpi = dpiForSystem();
    // WS_POPUP: no border and no caption bar. The caption is never painted, but window lists and
    // screen readers show it. The window procedure keeps the handle from WM_NCCREATE on.
    const HWND created = ::CreateWindowExW(
        WS_EX_CONTROLPARENT, className, wide(Text(applicationName)),
        WS_POPUP | WS_CLIPCHILDREN | WS_SYSMENU | WS_MINIMIZEBOX, scaled(designedPlace.x, FDpi),
        scaled(designedPlace.y, FDpi), scaled(clientWidth, FDpi), scaled(clientHeight, FDpi),
        nullptr, nullptr, ::GetModuleHandleW(nullptr), this);
    if (!created)
        throw LauncherError(u"The launcher window could not be created");
    placeOnScreen(dpiOf(created));

    try {
        loadPictures();
        makeFonts();
        createControls();
        placeControls();
        applyShapes();
    } catch (...) {
        // A half-built window goes before the error is reported: the report is the only window
        // of the program then, and the start has failed.
        ::SetWindowLongPtrW(window.get(), GWLP_USERDATA, 0);
        window.reset();
        throw;
    }
    // What the settings and the cover raise is reported over the window once it shows (the
    // report's loop runs after the window is shown), and the launcher goes on.
    try {
        FormCreate();
    } catch (const std::exception& error) {
        FPaintError = errorReportText(error);
        ::PostMessageW(window.get(), reportPaintErrorMessage, 0, 0);
    }
    ::SetTimer(window.get(), timer1, Marquee::intervalMs, nullptr);
    FBuilt = true;
}

TForm1::~TForm1()
{
    if (window.get())
        ::KillTimer(window.get(), timer1);
}

void TForm1::placeOnScreen(int screenDpi)
{
    // Drawn at the screen's scale where the window fits its work area, else at the largest that
    // fits; at the designed place where it fits, else moved into the work area.
    const WindowRect work = workAreaOf(window.get());
    FDpi = fittingDpi(clientWidth, clientHeight, 0, 0, screenDpi, work);
    const int width = scaled(clientWidth, FDpi), height = scaled(clientHeight, FDpi);
    const WindowPoint place = windowPlace(
        width, height, {scaled(designedPlace.x, FDpi), scaled(designedPlace.y, FDpi)}, work);
    ::SetWindowPos(window.get(), nullptr, place.left, place.top, width, height,
                   SWP_NOZORDER | SWP_NOACTIVATE);
}

void TForm1::loadPictures()
{
    // Each picture with its key colour cut out first, then scaled to its size on this screen: the
    // skin without its green (its outline is the window's shape), the strips without the colour
    // of their bottom-left pixel (magenta), four faces each, the close image likewise (dark red).
    const Picture skin = loadPicture(IDP_SKIN, FDpi);
    skinShown = devicePicture(skin, 1, skinKeyColour, scaled(skin.width() / skin.scale, FDpi),
                              scaled(skin.height() / skin.scale, FDpi), true);
    for (std::size_t i = 0; i < strips.size(); ++i) {
        const Picture strip = loadPicture(largeButtons[i].resource, FDpi);
        const int faceWidth = strip.width() / strip.scale / 4;
        strips[i] = devicePicture(strip, 4, bottomLeftColour(strip), scaled(faceWidth, FDpi),
                                  scaled(strip.height() / strip.scale, FDpi));
    }
    const Picture close = loadPicture(IDP_CLOSE, FDpi);
    closeShown =
        devicePicture(close, 1, bottomLeftColour(close), scaled(close.width() / close.scale, FDpi),
                      scaled(close.height() / close.scale, FDpi));
    logo = loadPicture(IDP_LOGO, FDpi);
}

void TForm1::makeFonts()
{
    captionFont = makeFont(monoFamily, scaled(13, FDpi), false);
    titleFont = makeFont(monoFamily, scaled(24, FDpi), true);
}

void TForm1::createControls()
{
    const HINSTANCE instance = ::GetModuleHandleW(nullptr);
    HWND* const handles[] = {&PowerDVD, &GDivX, &WMP, &SystemPack, &IniEdit};
    const auto button = [&](int id, SpokenControl spoken) {
        // Shown once the window's first paint has put the skin beneath them (see afterFirstPaint).
        return ::CreateWindowExW(0, L"BUTTON", wide(spokenName(spoken).name),
                                 WS_CHILD | WS_TABSTOP | BS_OWNERDRAW, 0, 0, 0, 0, window.get(),
                                 reinterpret_cast<HMENU>(INT_PTR(id)), instance, nullptr);
    };
    // Created in the order of the tab stops: the ▶ comes after the player buttons.
    for (std::size_t i = 0; i < std::size(largeButtons); ++i) {
        *handles[i] = button(largeButtons[i].id, largeButtons[i].spoken);
        if (handles[i] == &WMP) {
            PlayBtn = button(idPlayBtn, SpokenControl::PlayBtn);
            ::SetWindowLongPtrW(PlayBtn, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
            FPlayBtnProc = reinterpret_cast<WNDPROC>(::SetWindowLongPtrW(
                PlayBtn, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&TForm1::playBtnProc)));
        }
    }
    CloseBtn = button(idCloseBtn, SpokenControl::CloseBtn);
}

void TForm1::placeControls()
{
    const HWND buttons[] = {PowerDVD, GDivX, WMP, SystemPack, IniEdit};
    for (std::size_t i = 0; i < std::size(buttons); ++i)
        ::MoveWindow(buttons[i], scaled(largeButtons[i].left, FDpi),
                     scaled(largeButtons[i].top, FDpi), scaled(largeButtonWidth, FDpi),
                     scaled(largeButtonHeight, FDpi), FALSE);
    ::MoveWindow(CloseBtn, scaled(552, FDpi), scaled(16, FDpi), scaled(16, FDpi), scaled(16, FDpi),
                 FALSE);
    const RECT play =
        logicalRect(playBtnArea.left, playBtnArea.top, playBtnArea.right - playBtnArea.left,
                    playBtnArea.bottom - playBtnArea.top);
    ::MoveWindow(PlayBtn, play.left, play.top, play.right - play.left, play.bottom - play.top,
                 FALSE);
}

void TForm1::applyShapes()
{
    // The large buttons: rounded rectangles from (1, 1) to the button's width and height, with a
    // corner ellipse of 31 by 31; with buttons 25 high the ends come out fully round.
    for (const HWND button : {PowerDVD, GDivX, WMP, SystemPack, IniEdit}) {
        Region rounded(::CreateRoundRectRgn(
            scaled(1, FDpi), scaled(1, FDpi), scaled(largeButtonWidth, FDpi),
            scaled(largeButtonHeight, FDpi), scaled(31, FDpi), scaled(31, FDpi)));
        if (rounded && ::SetWindowRgn(button, rounded.get(), TRUE))
            rounded.release(); // the window owns it now
    }
    // The ▶: round, so it takes presses inside the circle that fits it and the skin around it
    // gets the rest.
    RECT play{};
    ::GetClientRect(PlayBtn, &play);
    Region round(::CreateEllipticRgn(0, 0, play.right + 1, play.bottom + 1));
    if (round && ::SetWindowRgn(PlayBtn, round.get(), TRUE))
        round.release();

    // The window: the outline of the very skin that is painted, cut and scaled for this scale
    // (see loadPictures); its transparent pixels are the key colour again for the scan.
    std::vector<std::uint32_t> outline = skinShown.pixels.pixels;
    for (std::uint32_t& pixel : outline)
        if (pixel >> 24 == 0)
            pixel = skinKeyColour;
    const PixelRows rows{outline.data(), skinShown.pixels.width, skinShown.pixels.height,
                         skinShown.pixels.width};
    const std::vector<RunRect> runs = scanRuns(rows, skinKeyColour, 0);
    constexpr std::size_t batchSize = regionBatchSize;
    Region shape(::CreateRectRgn(0, 0, 0, 0));
    std::vector<char> buffer(sizeof(RGNDATAHEADER) + batchSize * sizeof(RECT));
    for (std::size_t first = 0; first < runs.size(); first += batchSize) {
        const std::size_t count = std::min(batchSize, runs.size() - first);
        auto* data = reinterpret_cast<RGNDATA*>(buffer.data());
        data->rdh = RGNDATAHEADER{sizeof(RGNDATAHEADER), RDH_RECTANGLES, DWORD(count),
                                  DWORD(count * sizeof(RECT)), RECT{}};
        auto* rects = reinterpret_cast<RECT*>(data->Buffer);
        RECT bounds{LONG_MAX, LONG_MAX, LONG_MIN, LONG_MIN};
        for (std::size_t i = 0; i < count; ++i) {
            const RunRect& run = runs[first + i];
            rects[i] = RECT{run.left, run.top, run.right, run.bottom};
            bounds.left = std::min(bounds.left, rects[i].left);
            bounds.top = std::min(bounds.top, rects[i].top);
            bounds.right = std::max(bounds.right, rects[i].right);
            bounds.bottom = std::max(bounds.bottom, rects[i].bottom);
        }
        data->rdh.rcBound = bounds;
        Region batch(
            ::ExtCreateRegion(nullptr, DWORD(sizeof(RGNDATAHEADER) + count * sizeof(RECT)), data));
        if (!batch || !shape)
            return; // no region: the window stays rectangular
        ::CombineRgn(shape.get(), shape.get(), batch.get(), RGN_OR);
    }
    if (shape && !outline.empty() && ::SetWindowRgn(window.get(), shape.get(), TRUE))
        shape.release();
}

void TForm1::FormCreate()
{
    FSession.load();
    showSettings();
    LoadCover(FSession.settings().coverPic);
}

void TForm1::showSettings()
{
    const LauncherSettings& settings = FSession.settings();
    // The labels keep their left positions; only their width follows the text, measured at 96
    // dpi, where the marquee counts.
    const WindowDC dc(window.get());
    const Font measuring = makeFont(monoFamily, 24, true);
    FTitleWidth = textWidth(dc.get(), measuring.get(), settings.frameName);
    // Window lists and screen readers name the window by the movie's title first.
    ::SetWindowTextW(window.get(), wide(FSession.windowName(applicationName)));
    const RECT mask = maskRect();
    ::InvalidateRect(window.get(), &mask, FALSE);
    ::EnableWindow(PowerDVD, settings.powerDVD);
    ::EnableWindow(GDivX, settings.gDivX);
    ::EnableWindow(WMP, settings.wmp);
    // The ▶ plays as the first enabled player's button does; with every player off, it is off.
    ::EnableWindow(PlayBtn, FSession.playAction().has_value());
}

void TForm1::CloseBtnClick()
{
    ::DestroyWindow(window.get());
}

void TForm1::LoadCover(TextView path)
{
    LauncherSettings settings = FSession.settings();
    settings.coverPic = Text(path);
    FSession.setSettings(settings);
    // No file at the path leaves the cover as it is; a file that cannot be shown raises.
    auto picture = readCoverPicture(path);
    if (!picture)
        return;
    // The picture it replaces shows until this one is decoded, after what is on the screen is
    // painted (and after the window's first paint, which decodes it).
    FCover = std::move(picture);
    FCoverDecoded = false;
    if (FFirstPainted)
        ::PostMessageW(window.get(), decodeCoverMessage, 0, 0);
}

void TForm1::PowerDVDClick()
{
    LaunchPlayer(laPowerDVD);
}

void TForm1::GDivXClick()
{
    LaunchPlayer(laGDivX);
}

void TForm1::WMPClick()
{
    LaunchPlayer(laWMP);
}

void TForm1::SystemPackClick()
{
    LaunchPlayer(laSystemPack);
}

void TForm1::LaunchPlayer(TLaunchAction action, bool playBar)
{
    const LaunchOutcome outcome =
        FSession.launch(action, std::chrono::steady_clock::now(), playBar);
    if (!outcome.message.empty())
        showPlainMessage(outcome.message);
}

void TForm1::PlayBtnClick()
{
    if (const auto player = FSession.playAction())
        LaunchPlayer(*player, true);
}

void TForm1::BitBtn2Click()
{
    editSettings();
}

void TForm1::editSettings()
{
    // A path or a title typed in the editor may hold any character: the full font takes the
    // subset's place, and this window's texts are drawn from it too from now on (the same pixels).
    if (useFullWindowFont()) {
        makeFonts();
        ::InvalidateRect(window.get(), nullptr, FALSE);
    }
    TForm2 editor(window.get(), FSession, [this](const LauncherSettings& saved) {
        showSettings();
        LoadCover(saved.coverPic);
    });
    editor.showModal();
}

void TForm1::Image2MouseDown(int button, POINT position)
{
    if (button != VK_LBUTTON)
        return;
    // Only the skin moves the window: not the cover, the logo, nor the title strip in its frame.
    const POINT logical{::MulDiv(position.x, 96, FDpi), ::MulDiv(position.y, 96, FDpi)};
    for (const RECT& area : {coverArea, logoArea, shape1Area})
        if (contains(area, logical))
            return;
    // A press that has ended by now (a quick click) starts no move: the system's move would
    // otherwise wait for a release that has already come, and the window would follow the
    // pointer.
    if (!(::GetAsyncKeyState(::GetSystemMetrics(SM_SWAPBUTTON) ? VK_RBUTTON : VK_LBUTTON) & 0x8000))
        return;
    ::ReleaseCapture();
    // The system's move command with the caption hit code: the move a caption bar starts.
    ::SendMessageW(window.get(), WM_SYSCOMMAND, SC_MOVE | HTCAPTION, 0);
}

void TForm1::Timer1Timer()
{
    FTitleLeft = Marquee::nextLeft(FTitleLeft, FTitleWidth, maskWidth);
    const RECT mask = maskRect();
    ::InvalidateRect(window.get(), &mask, FALSE);
}

RECT TForm1::logicalRect(int left, int top, int width, int height) const
{
    return RECT{scaled(left, FDpi), scaled(top, FDpi), scaled(left + width, FDpi),
                scaled(top + height, FDpi)};
}

RECT TForm1::maskRect() const
{
    return logicalRect(maskLeft, maskTop, maskWidth, maskHeight);
}

void TForm1::paint(HDC target, const RECT& area)
{
    // Drawn into a picture first and shown in one copy, so the title never flickers.
    const int width = area.right - area.left, height = area.bottom - area.top;
    if (width <= 0 || height <= 0)
        return;
    MemoryDC buffer(target);
    BitmapHandle canvas(::CreateCompatibleBitmap(target, width, height));
    Selected selectedCanvas(buffer.get(), canvas.get());
    const HDC dc = buffer.get();
    ::SetViewportOrgEx(dc, -area.left, -area.top, nullptr);

    const RECT client = logicalRect(0, 0, clientWidth, clientHeight);
    fill(dc, client, formColour);
    // Image2: the skin at its natural size at the top-left corner, not stretched; its cut-out
    // pixels lie outside the window's shape.
    drawShown(dc, 0, 0, skinShown, 0, true);
    paintCover(dc);
    // Image1: the logo, stretched into its place.
    drawBitmap(dc,
               logicalRect(logoArea.left, logoArea.top, logoArea.right - logoArea.left,
                           logoArea.bottom - logoArea.top),
               logo.bitmap.get(), RECT{0, 0, logo.width(), logo.height()}, true);
    // Shape1: filled black, outlined one pixel in the inactive caption's grey.
    const RECT shape1 =
        logicalRect(shape1Area.left, shape1Area.top, shape1Area.right - shape1Area.left,
                    shape1Area.bottom - shape1Area.top);
    fill(dc, shape1, inactiveCaption);
    const int line = std::max(1, scaled(1, FDpi));
    fill(dc, RECT{shape1.left + line, shape1.top + line, shape1.right - line, shape1.bottom - line},
         RGB(0, 0, 0));
    paintTitleStrip(dc);

    ::SetViewportOrgEx(dc, 0, 0, nullptr);
    ::BitBlt(target, area.left, area.top, width, height, dc, 0, 0, SRCCOPY);
}

void TForm1::paintCover(HDC dc)
{
    // Until the cover is decoded (after the first paint, see decodeCover) the skin's frame shows.
    if (!FCoverSquare)
        return;
    const RECT square = logicalRect(coverArea.left, coverArea.top, coverArea.right - coverArea.left,
                                    coverArea.bottom - coverArea.top);
    const int width = square.right - square.left, height = square.bottom - square.top;
    drawBitmap(dc, square, FCoverSquare.get(), RECT{0, 0, width, height}, FCoverOpaque);
}

void TForm1::afterFirstPaint()
{
    // The skin and the title are on the screen: the buttons go over them, painted at once, and
    // only then is the cover decoded, which a large picture takes a while for.
    for (const HWND button : {PowerDVD, GDivX, WMP, PlayBtn, SystemPack, IniEdit, CloseBtn})
        ::ShowWindow(button, SW_SHOWNA);
    ::RedrawWindow(window.get(), nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
    // A timer comes once the queue is empty, when the system has shown what was painted (Wine
    // shows a window's pixels when its thread goes idle, or at most every 50 ms while it paints).
    ::SetTimer(window.get(), coverTimer, USER_TIMER_MINIMUM, nullptr);
}

void TForm1::decodeCover()
{
    if (!FCover || FCoverDecoded)
        return;
    FCoverDecoded = true;
    const RECT square = logicalRect(coverArea.left, coverArea.top, coverArea.right - coverArea.left,
                                    coverArea.bottom - coverArea.top);
    const int width = square.right - square.left, height = square.bottom - square.top;
    // Decoded at the smallest scale that still covers the square in device pixels; only the
    // picture scaled to the square is kept. What was decoded before an error is shown, and the
    // error reported once it is on the screen.
    Bitmap decoded;
    try {
        FCover->decodeCovering(width, height, decoded);
    } catch (const LauncherError& error) {
        FPaintError = error.message();
        ::PostMessageW(window.get(), reportPaintErrorMessage, 0, 0);
    }
    FCoverSquare.reset();
    if (!decoded.isNull()) {
        const BitmapHandle source = bitmapFromPixels(decoded);
        BITMAPINFO info{};
        info.bmiHeader = {sizeof(BITMAPINFOHEADER), width, -height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
        void* bits = nullptr;
        FCoverSquare.reset(::CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
        FCoverOpaque = decoded.opaque;
        if (FCoverSquare && source) {
            const WindowDC screen(window.get());
            MemoryDC squareDc(screen.get());
            Selected selected(squareDc.get(), FCoverSquare.get());
            drawBitmap(squareDc.get(), RECT{0, 0, width, height}, source.get(),
                       RECT{0, 0, decoded.width, decoded.height}, decoded.opaque);
        }
    }
    ::InvalidateRect(window.get(), &square, FALSE);
}

void TForm1::paintTitleStrip(HDC dc)
{
    // Panel1: a raised outer and a lowered inner bevel around the strip's colour.
    const RECT panel =
        logicalRect(panel1Area.left, panel1Area.top, panel1Area.right - panel1Area.left,
                    panel1Area.bottom - panel1Area.top);
    const int line = std::max(1, scaled(1, FDpi));
    fill(dc, panel, stripColour);
    bevel(dc, panel, true, line);
    bevel(dc, RECT{panel.left + line, panel.top + line, panel.right - line, panel.bottom - line},
          false, line);

    ::SetBkMode(dc, TRANSPARENT);
    {
        // Label1, the grey copy of the caption, is cut to its fixed 35 x 11; Label2 is sized to
        // its text.
        SavedDC saved(dc);
        Selected font(dc, captionFont.get());
        const RECT label1 = logicalRect(panel1Area.left + 7, panel1Area.top + 5, 35, 11);
        ::IntersectClipRect(dc, label1.left, label1.top, label1.right, label1.bottom);
        drawText(dc, label1.left, label1.top, u"片名：", captionGrey);
    }
    {
        Selected font(dc, captionFont.get());
        drawText(dc, scaled(panel1Area.left + 5, FDpi), scaled(panel1Area.top + 4, FDpi), u"片名：",
                 ::GetSysColor(COLOR_WINDOWTEXT));
    }
    // Mask: the strip's colour, clipping the title and its shadow.
    const RECT mask = maskRect();
    SavedDC saved(dc);
    fill(dc, mask, stripColour);
    ::IntersectClipRect(dc, mask.left, mask.top, mask.right, mask.bottom);
    Selected font(dc, titleFont.get());
    drawText(dc, scaled(maskLeft + FTitleLeft + Marquee::shadowOffset, FDpi),
             scaled(maskTop + 10, FDpi), FSession.settings().frameName, inactiveCaption);
    drawText(dc, scaled(maskLeft + FTitleLeft, FDpi), scaled(maskTop + 9, FDpi),
             FSession.settings().frameName, RGB(0, 0, 0));
}

void TForm1::drawButton(const DRAWITEMSTRUCT& item)
{
    const HDC dc = item.hDC;
    const RECT face = item.rcItem;
    // Beneath the face lies the skin, as the window shows it around the button: what the
    // rounded shape or the strip's transparent colour leaves uncovered looks the same whether
    // or not the system cuts the button to its shape.
    POINT origin{0, 0};
    ::MapWindowPoints(item.hwndItem, window.get(), &origin, 1);
    fill(dc, face, formColour);
    drawShown(dc, -origin.x, -origin.y, skinShown, 0, true);
    const bool disabled = item.itemState & ODS_DISABLED;
    const bool pressed = item.itemState & ODS_SELECTED;
    if (item.CtlID == idPlayBtn) {
        drawPlayButton(dc, face, pressed,
                       (item.itemState & ODS_FOCUS) && !(item.itemState & ODS_NOFOCUSRECT));
        return;
    }
    const DevicePicture* picture = nullptr;
    int images = 1;
    if (item.CtlID == idCloseBtn) {
        picture = &closeShown;
    } else if (item.CtlID >= idPowerDVD && item.CtlID <= idIniEdit) {
        picture = &strips[item.CtlID - idPowerDVD];
        images = 4;
    }
    if (!picture || !picture->bitmap)
        return;
    // Each strip holds four images side by side (normal, disabled, pressed, unused). The image is
    // centred on the face, drawn over the skin where its transparent colour was cut out.
    const int index = images == 1 ? 0 : disabled ? 1 : pressed ? 2 : 0;
    drawShown(dc, (face.right - face.left - picture->faceWidth) / 2,
              (face.bottom - face.top - picture->faceHeight) / 2, *picture, index);
    if ((item.itemState & ODS_FOCUS) && !(item.itemState & ODS_NOFOCUSRECT)) {
        RECT inner = face;
        const int inset = scaled(3, FDpi);
        ::InflateRect(&inner, -inset, -inset);
        ::DrawFocusRect(dc, &inner);
    }
}

void TForm1::drawPlayButton(HDC dc, const RECT& face, bool pressed, bool focused)
{
    // The skin below is the face; only being pressed and having the focus are drawn on it.
    const int inset = std::max(1, scaled(1, FDpi));
    const RECT circle{face.left + inset, face.top + inset, face.right - inset, face.bottom - inset};
    if (pressed) {
        // A shade of black at a quarter strength over the circle.
        SavedDC saved(dc);
        Region round(::CreateEllipticRgn(circle.left, circle.top, circle.right, circle.bottom));
        ::SelectClipRgn(dc, round.get());
        MemoryDC memory(dc);
        BitmapHandle black(::CreateCompatibleBitmap(dc, 1, 1));
        Selected selected(memory.get(), black.get());
        ::SetPixel(memory.get(), 0, 0, RGB(0, 0, 0));
        const BLENDFUNCTION shade{AC_SRC_OVER, 0, 60, 0};
        ::GdiAlphaBlend(dc, circle.left, circle.top, circle.right - circle.left,
                        circle.bottom - circle.top, memory.get(), 0, 0, 1, 1, shade);
    }
    if (focused) {
        const LOGBRUSH ink{BS_SOLID, ::GetSysColor(COLOR_BTNTEXT), 0};
        Pen dotted(::ExtCreatePen(PS_COSMETIC | PS_ALTERNATE, 1, &ink, 0, nullptr));
        Selected pen(dc, dotted.get());
        Selected brush(dc, ::GetStockObject(NULL_BRUSH));
        ::Ellipse(dc, circle.left, circle.top, circle.right, circle.bottom);
    }
}

LRESULT CALLBACK TForm1::playBtnProc(HWND button, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto* form = reinterpret_cast<TForm1*>(::GetWindowLongPtrW(button, GWLP_USERDATA));
    const WNDPROC original = form->FPlayBtnProc;
    switch (message) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
        POINT screen{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        ::ClientToScreen(button, &screen);
        form->FPlayPressedAt = screen;
        form->FPlayPressed = true;
        break;
    }
    case WM_MOUSEMOVE: {
        if (!form->FPlayPressed || !(wParam & MK_LBUTTON))
            break;
        POINT screen{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        ::ClientToScreen(button, &screen);
        const int dx = screen.x - form->FPlayPressedAt.x, dy = screen.y - form->FPlayPressedAt.y;
        if (std::abs(dx) < ::GetSystemMetrics(SM_CXDRAG) &&
            std::abs(dy) < ::GetSystemMetrics(SM_CYDRAG))
            break;
        // No longer a click: the press moves the window, as a press on the skin does. The button
        // lets go first, so the release clicks nothing; the window catches up with the pointer's
        // way so far, and the system's move takes it on from there.
        form->FPlayPressed = false;
        ::SendMessageW(button, BM_SETSTATE, FALSE, 0);
        ::ReleaseCapture();
        RECT place{};
        ::GetWindowRect(form->window.get(), &place);
        ::SetWindowPos(form->window.get(), nullptr, place.left + dx, place.top + dy, 0, 0,
                       SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        ::SendMessageW(form->window.get(), WM_SYSCOMMAND, SC_MOVE | HTCAPTION, 0);
        return 0;
    }
    case WM_LBUTTONUP:
    case WM_CAPTURECHANGED:
        form->FPlayPressed = false;
        break;
    default:
        break;
    }
    return ::CallWindowProcW(original, button, message, wParam, lParam);
}

void TForm1::onCommand(int id)
{
    switch (id) {
    case idPowerDVD:
        guarded([this] { PowerDVDClick(); });
        break;
    case idGDivX:
        guarded([this] { GDivXClick(); });
        break;
    case idWMP:
        guarded([this] { WMPClick(); });
        break;
    case idSystemPack:
        guarded([this] { SystemPackClick(); });
        break;
    case idIniEdit:
        guarded([this] { BitBtn2Click(); });
        break;
    case idCloseBtn:
        guarded([this] { CloseBtnClick(); });
        break;
    case idPlayBtn:
        guarded([this] { PlayBtnClick(); });
        break;
    default:
        break; // IDOK and IDCANCEL from Enter and Escape: no button is the default
    }
}

void TForm1::reportPaintError()
{
    const Text message = std::move(FPaintError);
    FPaintError.clear();
    if (!message.empty())
        showErrorReport(message, window.get());
}

void TForm1::onDpiChanged(int dpi, const RECT& suggested)
{
    // The window moved to a monitor of another scale: drawn at that scale where it fits there (the
    // suggested rectangle, sized by WM_GETDPISCALEDSIZE, is then taken as it is), else at the
    // largest that fits, at the suggested place moved into the work area.
    const WindowRect work = workAreaOf(suggested);
    FDpi = fittingDpi(clientWidth, clientHeight, 0, 0, dpi, work);
    const int width = scaled(clientWidth, FDpi), height = scaled(clientHeight, FDpi);
    RECT place = suggested;
    if (place.right - place.left != width || place.bottom - place.top != height) {
        const WindowPoint moved = windowPlace(width, height, {suggested.left, suggested.top}, work);
        place = RECT{moved.left, moved.top, moved.left + width, moved.top + height};
    }
    guarded([this] {
        loadPictures();
        makeFonts();
    });
    ::SetWindowPos(window.get(), nullptr, place.left, place.top, place.right - place.left,
                   place.bottom - place.top, SWP_NOZORDER | SWP_NOACTIVATE);
    placeControls();
    applyShapes();
    // The cover's square has another size in device pixels: decoded again for it.
    FCoverDecoded = false;
    FCoverSquare.reset();
    ::InvalidateRect(window.get(), nullptr, FALSE);
    ::PostMessageW(window.get(), decodeCoverMessage, 0, 0);
}

LRESULT CALLBACK TForm1::windowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_NCCREATE) {
        auto* form = static_cast<TForm1*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
        ::SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(form));
        form->window.reset(hwnd);
    }
    auto* form = reinterpret_cast<TForm1*>(::GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (!form)
        return ::DefWindowProcW(hwnd, message, wParam, lParam);
    return guardedDispatch([&] { return form->dispatch(message, wParam, lParam); }, 0);
}

LRESULT TForm1::dispatch(UINT message, WPARAM wParam, LPARAM lParam)
{
    const HWND hwnd = window.get();
    switch (message) {
    case WM_PAINT: {
        {
            PaintDC dc(hwnd);
            paint(dc.get(), dc.area());
        }
        if (!FFirstPainted) {
            FFirstPainted = true;
            ::PostMessageW(hwnd, afterFirstPaintMessage, 0, 0);
        }
        return 0;
    }
    case WM_ERASEBKGND:
        return 1; // the paint covers every pixel
    case WM_DRAWITEM:
        drawButton(*reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
        return TRUE;
    case WM_COMMAND:
        if (HIWORD(wParam) == BN_CLICKED)
            onCommand(LOWORD(wParam));
        return 0;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN: {
        const int button = message == WM_LBUTTONDOWN   ? VK_LBUTTON
                           : message == WM_RBUTTONDOWN ? VK_RBUTTON
                                                       : VK_MBUTTON;
        const POINT position{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        guarded([&] { Image2MouseDown(button, position); });
        return 0;
    }
    case WM_TIMER:
        if (wParam == timer1)
            guarded([this] { Timer1Timer(); });
        if (wParam == coverTimer) {
            ::KillTimer(hwnd, coverTimer);
            decodeCover();
        }
        return 0;
    case reportPaintErrorMessage:
        reportPaintError();
        return 0;
    case afterFirstPaintMessage:
        afterFirstPaint();
        return 0;
    case decodeCoverMessage:
        decodeCover();
        return 0;
    case WM_GETDPISCALEDSIZE: {
        // The size at the new scale, exactly as the window will take it (the system's own scaling
        // of the current size may be a pixel off).
        const int dpi = int(wParam);
        *reinterpret_cast<SIZE*>(lParam) =
            SIZE{scaled(clientWidth, dpi), scaled(clientHeight, dpi)};
        return TRUE;
    }
    case WM_DPICHANGED:
        onDpiChanged(HIWORD(wParam), *reinterpret_cast<const RECT*>(lParam));
        return 0;
    case WM_ACTIVATE:
        if (FFocus.onActivate(hwnd, wParam))
            return 0;
        return ::DefWindowProcW(hwnd, message, wParam, lParam);
    case WM_DESTROY:
        ::KillTimer(hwnd, timer1);
        // The main window: closing it ends the program.
        if (FBuilt)
            ::PostQuitMessage(0);
        return 0;
    case WM_NCDESTROY:
        ::SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
        window.forget();
        return ::DefWindowProcW(hwnd, message, wParam, lParam);
    default:
        return ::DefWindowProcW(hwnd, message, wParam, lParam);
    }
}
