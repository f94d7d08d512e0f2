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
#include "ShellOpen.h"
#include "SystemFunctions.h"
#include "WideText.h"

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
// The window's caption, never painted: window lists and screen readers show it.
constexpr TextView applicationName = u"Corvale DivX Launcher";
// Posted when painting raised an error: the report is shown once the paint has finished.
constexpr UINT reportPaintErrorMessage = WM_APP + 1;

// The colour of the skin that is cut out of the window: pure green.
constexpr std::uint32_t skinKeyColour = 0x00FF00;

// Positions and sizes at 96 dpi, as the form description gives them.
constexpr int clientWidth = 582, clientHeight = 496;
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
    SIZE size{};
    ::GetTextExtentPoint32W(dc, reinterpret_cast<const wchar_t*>(text.data()), int(text.size()),
                            &size);
    return size.cx;
}

void drawText(HDC dc, int x, int y, TextView text, COLORREF colour)
{
    ::SetTextColor(dc, colour);
    ::TextOutW(dc, x, y, reinterpret_cast<const wchar_t*>(text.data()), int(text.size()));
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

    // The window opens at the system's scale and takes its monitor's once it exists.
    FDpi = dpiForSystem();
    const POINT corner{200, 130};
    // WS_POPUP: no border and no caption bar. The caption is never painted, but window lists and
    // screen readers show it. The window procedure keeps the handle from WM_NCCREATE on.
    const HWND created = ::CreateWindowExW(
        WS_EX_CONTROLPARENT, className, wide(Text(applicationName)),
        WS_POPUP | WS_CLIPCHILDREN | WS_SYSMENU | WS_MINIMIZEBOX, scaled(corner.x, FDpi),
        scaled(corner.y, FDpi), scaled(clientWidth, FDpi), scaled(clientHeight, FDpi), nullptr,
        nullptr, ::GetModuleHandleW(nullptr), this);
    if (!created)
        throw LauncherError(u"The launcher window could not be created");
    if (const int dpi = dpiOf(created); dpi != FDpi)
        ::SetWindowPos(created, nullptr, scaled(corner.x, dpi), scaled(corner.y, dpi),
                       scaled(clientWidth, dpi), scaled(clientHeight, dpi),
                       SWP_NOZORDER | SWP_NOACTIVATE);
    FDpi = dpiOf(window.get());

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

void TForm1::loadPictures()
{
    skin = loadPicture(IDP_SKIN, FDpi);
    for (std::size_t i = 0; i < strips.size(); ++i)
        strips[i] = loadPicture(largeButtons[i].resource, FDpi);
    closePicture = loadPicture(IDP_CLOSE, FDpi);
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
        return ::CreateWindowExW(0, L"BUTTON", wide(spokenName(spoken).name),
                                 WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_OWNERDRAW, 0, 0, 0, 0,
                                 window.get(), reinterpret_cast<HMENU>(INT_PTR(id)), instance,
                                 nullptr);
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

    // The window: the skin's outline without its pure green, from the picture at its own size,
    // so the outline is the same at every scale; each run is scaled to the monitor.
    const Picture outline = FDpi == 96 || skin.scale == 1 ? Picture() : loadPicture(IDP_SKIN, 96);
    const Bitmap& pixels = outline.pixels.isNull() ? skin.pixels : outline.pixels;
    const PixelRows rows{pixels.pixels.data(), pixels.width, pixels.height, pixels.width};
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
            rects[i] = RECT{scaled(run.left, FDpi), scaled(run.top, FDpi), scaled(run.right, FDpi),
                            scaled(run.bottom, FDpi)};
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
    if (shape && !pixels.isNull() && ::SetWindowRgn(window.get(), shape.get(), TRUE))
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
    FCover = std::move(picture);
    FCoverSquare.reset();
    FCoverDecoded = false;
    const RECT area = logicalRect(coverArea.left, coverArea.top, coverArea.right - coverArea.left,
                                  coverArea.bottom - coverArea.top);
    ::InvalidateRect(window.get(), &area, FALSE);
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
    // Image2: the skin at its natural size at the top-left corner, not stretched.
    drawBitmap(dc, logicalRect(0, 0, skin.width() / skin.scale, skin.height() / skin.scale),
               skin.bitmap.get(), RECT{0, 0, skin.width(), skin.height()}, true);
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
    if (!FCover)
        return;
    const RECT square = logicalRect(coverArea.left, coverArea.top, coverArea.right - coverArea.left,
                                    coverArea.bottom - coverArea.top);
    const int width = square.right - square.left, height = square.bottom - square.top;
    if (!FCoverDecoded) {
        FCoverDecoded = true;
        // Decoded at the smallest scale that still covers the square in device pixels; only the
        // picture scaled to the square is kept. An error is reported once the paint is over, and
        // what was decoded before it is shown.
        Bitmap decoded;
        try {
            FCover->decodeCovering(width, height, decoded);
        } catch (const LauncherError& error) {
            FPaintError = error.message();
            ::PostMessageW(window.get(), reportPaintErrorMessage, 0, 0);
        }
        if (!decoded.isNull()) {
            const BitmapHandle source = bitmapFromPixels(decoded);
            BITMAPINFO info{};
            info.bmiHeader = {
                sizeof(BITMAPINFOHEADER), width, -height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
            void* bits = nullptr;
            FCoverSquare.reset(
                ::CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
            FCoverOpaque = decoded.opaque;
            if (FCoverSquare && source) {
                MemoryDC squareDc(dc);
                Selected selected(squareDc.get(), FCoverSquare.get());
                drawBitmap(squareDc.get(), RECT{0, 0, width, height}, source.get(),
                           RECT{0, 0, decoded.width, decoded.height}, decoded.opaque);
            }
        }
    }
    if (FCoverSquare)
        drawBitmap(dc, square, FCoverSquare.get(), RECT{0, 0, width, height}, FCoverOpaque);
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
    drawBitmap(dc,
               RECT{-origin.x, -origin.y, scaled(skin.width() / skin.scale, FDpi) - origin.x,
                    scaled(skin.height() / skin.scale, FDpi) - origin.y},
               skin.bitmap.get(), RECT{0, 0, skin.width(), skin.height()}, true);
    const bool disabled = item.itemState & ODS_DISABLED;
    const bool pressed = item.itemState & ODS_SELECTED;
    if (item.CtlID == idPlayBtn) {
        drawPlayButton(dc, face, pressed,
                       (item.itemState & ODS_FOCUS) && !(item.itemState & ODS_NOFOCUSRECT));
        return;
    }
    const Picture* picture = nullptr;
    int images = 1;
    if (item.CtlID == idCloseBtn) {
        picture = &closePicture;
    } else if (item.CtlID >= idPowerDVD && item.CtlID <= idIniEdit) {
        picture = &strips[item.CtlID - idPowerDVD];
        images = 4;
    }
    if (!picture || picture->pixels.isNull())
        return;
    // Each strip holds four images side by side (normal, disabled, pressed, unused), each a
    // quarter of its width with the remainder dropped. The image is centred on the face; its
    // transparent colour is the strip's bottom-left pixel.
    const int index = images == 1 ? 0 : disabled ? 1 : pressed ? 2 : 0;
    const int imageWidth = picture->width() / images;
    const int shownWidth = scaled(imageWidth / picture->scale, FDpi);
    const int shownHeight = scaled(picture->height() / picture->scale, FDpi);
    const int x = (face.right - face.left - shownWidth) / 2;
    const int y = (face.bottom - face.top - shownHeight) / 2;
    MemoryDC memory(dc);
    Selected selected(memory.get(), picture->bitmap.get());
    ::GdiTransparentBlt(dc, x, y, shownWidth, shownHeight, memory.get(), index * imageWidth, 0,
                        imageWidth, picture->height(), picture->colourAt(0, picture->height() - 1));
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
    FDpi = dpi;
    guarded([this] {
        loadPictures();
        makeFonts();
    });
    FCoverSquare.reset();
    FCoverDecoded = false;
    ::SetWindowPos(window.get(), nullptr, suggested.left, suggested.top, scaled(clientWidth, dpi),
                   scaled(clientHeight, dpi), SWP_NOZORDER | SWP_NOACTIVATE);
    placeControls();
    applyShapes();
    ::InvalidateRect(window.get(), nullptr, FALSE);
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
        PaintDC dc(hwnd);
        paint(dc.get(), dc.area());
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
        return 0;
    case reportPaintErrorMessage:
        reportPaintError();
        return 0;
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
