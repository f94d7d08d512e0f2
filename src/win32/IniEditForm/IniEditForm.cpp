#include "IniEditForm.h"

#include "Application.h"
#include "Fonts.h"
#include "LauncherError.h"
#include "ProgramFolder.h"
#include "Resources.h"
#include "SystemFunctions.h"
#include "Screens.h"
#include "WideText.h"
#include "WindowPlace.h"

#include <commdlg.h>

#include <string>

namespace {

enum ControlId
{
    idMoviePath = 201,
    idMovieBrowseBtn,
    idCoverPic,
    idCoverBrowseBtn,
    idFrameName,
    idPowerDVD,
    idPowerDVD_FP,
    idPowerDVD_Btn,
    idGDivX,
    idGDivX_FP,
    idGDivX_Btn,
    idWMP,
    idWMP_FP,
    idWMP_Btn,
    idSaveBtn,
    idButton3,
    idLabel,
};

constexpr int clientWidth = 445, clientHeight = 547;
constexpr POINT designedPlace{365, 109};
// A dialog frame: fixed size, a caption bar with a close box.
constexpr DWORD windowStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN;
constexpr DWORD windowExtendedStyle = WS_EX_DLGMODALFRAME | WS_EX_CONTROLPARENT;
constexpr RECT logoArea{56, 8, 56 + 353, 8 + 145};

struct Control
{
    int id;
    const wchar_t* kind;
    const wchar_t* text;
    DWORD style;
    int left, top, width, height;
};

constexpr DWORD label = SS_LEFT | SS_NOPREFIX;
constexpr DWORD edit = WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL;
constexpr DWORD button = WS_TABSTOP | BS_PUSHBUTTON;
constexpr DWORD checkBox = WS_TABSTOP | BS_AUTOCHECKBOX;

// In the order of the tab stops. Each label comes just before the box it names, which is how a
// screen reader finds a box's name.
constexpr Control controls[] = {
    {idLabel, L"STATIC", L"封套圖片：", label, 8, 215, 73, 13},
    {idCoverPic, L"EDIT", L"", edit, 8, 231, 393, 21},
    {idCoverBrowseBtn, L"BUTTON", L"...", button, 408, 231, 33, 22},
    {idLabel, L"STATIC", L"片名：", label, 8, 276, 41, 14},
    {idFrameName, L"EDIT", L"", edit, 50, 273, 391, 21},
    {idLabel, L"STATIC", L"可用的播放器：", label, 8, 316, 97, 17},
    {idPowerDVD, L"BUTTON", L"Cyberlink Power DVD Player", checkBox, 8, 340, 161, 25},
    {idGDivX, L"BUTTON", L"Global DivX Player", checkBox, 8, 396, 113, 25},
    {idWMP, L"BUTTON", L"Windows Media Player", checkBox, 8, 452, 137, 25},
    {idSaveBtn, L"BUTTON", L"儲存", button, 176, 511, 129, 25},
    {idButton3, L"BUTTON", L"放棄", button, 312, 511, 129, 25},
    {idPowerDVD_FP, L"EDIT", L"", edit, 24, 364, 377, 21},
    {idPowerDVD_Btn, L"BUTTON", L"...", button, 406, 364, 33, 22},
    {idGDivX_FP, L"EDIT", L"", edit, 24, 420, 377, 21},
    {idGDivX_Btn, L"BUTTON", L"...", button, 406, 420, 33, 22},
    {idWMP_FP, L"EDIT", L"", edit, 24, 476, 377, 21},
    {idWMP_Btn, L"BUTTON", L"...", button, 406, 476, 33, 22},
    {idLabel, L"STATIC", L"影片位置：", label, 8, 159, 73, 13},
    {idMoviePath, L"EDIT", L"", edit, 8, 175, 393, 21},
    {idMovieBrowseBtn, L"BUTTON", L"...", button, 408, 175, 33, 22},
};

Text textOf(HWND control)
{
    const int length = ::GetWindowTextLengthW(control);
    std::wstring text(std::size_t(length) + 1, L'\0');
    const int got = ::GetWindowTextW(control, text.data(), length + 1);
    return fromWide(text.data(), std::size_t(got < 0 ? 0 : got));
}

void setText(HWND control, TextView text)
{
    const Text value(text);
    ::SetWindowTextW(control, wide(value));
}

bool isChecked(HWND box)
{
    return ::SendMessageW(box, BM_GETCHECK, 0, 0) == BST_CHECKED;
}

void setChecked(HWND box, bool checked)
{
    ::SendMessageW(box, BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
}

} // namespace

TForm2::TForm2(HWND owner, LauncherSession& session, SavedFunction saved)
    : FOwner(owner), FSession(session), FSavedFunction(std::move(saved))
{
    static const ATOM windowClass = [] {
        WNDCLASSEXW description{};
        description.cbSize = sizeof description;
        description.lpfnWndProc = &TForm2::windowProc;
        description.hInstance = ::GetModuleHandleW(nullptr);
        description.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
        description.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
        description.lpszClassName = className;
        return ::RegisterClassExW(&description);
    }();
    (void)windowClass;

    // Made at the scale of the launcher's screen, then drawn at its own screen's scale, or at the
    // largest scale at which it fits that screen's work area, and placed there (placeOnScreen).
    FDpi = dpiForWindow(owner);
    RECT frame{0, 0, scaled(clientWidth, FDpi), scaled(clientHeight, FDpi)};
    adjustWindowRectForDpi(&frame, windowStyle, FALSE, windowExtendedStyle, FDpi);
    const HWND created = ::CreateWindowExW(
        windowExtendedStyle, className, L"INI 編輯器", windowStyle, scaled(designedPlace.x, FDpi),
        scaled(designedPlace.y, FDpi), frame.right - frame.left, frame.bottom - frame.top, owner,
        nullptr, ::GetModuleHandleW(nullptr), this);
    if (!created)
        throw LauncherError(u"The settings editor could not be created");
    createControls();
    placeOnScreen(dpiForWindow(created));
    guarded([this] { FormCreate(); });
}

void TForm2::placeOnScreen(int screenDpi)
{
    // The caption bar and the frame are drawn at the screen's scale whatever the client area's.
    const SIZE frame = frameSize(screenDpi);
    const WindowRect work = workAreaOf(window.get());
    FDpi = fittingDpi(clientWidth, clientHeight, frame.cx, frame.cy, screenDpi, work);
    const int width = scaled(clientWidth, FDpi) + frame.cx;
    const int height = scaled(clientHeight, FDpi) + frame.cy;
    const WindowPoint place = windowPlace(
        width, height, {scaled(designedPlace.x, FDpi), scaled(designedPlace.y, FDpi)}, work);
    layOut();
    ::SetWindowPos(window.get(), nullptr, place.left, place.top, width, height,
                   SWP_NOZORDER | SWP_NOACTIVATE);
}

SIZE TForm2::frameSize(int screenDpi) const
{
    RECT frame{0, 0, 0, 0};
    adjustWindowRectForDpi(&frame, windowStyle, FALSE, windowExtendedStyle, screenDpi);
    return SIZE{frame.right - frame.left, frame.bottom - frame.top};
}

void TForm2::layOut()
{
    // The font, the logo and every control at the scale the dialog is drawn at.
    font = Font(::CreateFontW(-scaled(11, FDpi), 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE,
                              DEFAULT_CHARSET, OUT_TT_PRECIS, CLIP_DEFAULT_PRECIS,
                              CLEARTYPE_QUALITY, DEFAULT_PITCH, sansFamily));
    logo = loadPicture(IDP_LOGO, FDpi);
    for (std::size_t i = 0; i < FControls.size() && i < std::size(controls); ++i) {
        const Control& control = controls[i];
        ::MoveWindow(FControls[i], scaled(control.left, FDpi), scaled(control.top, FDpi),
                     scaled(control.width, FDpi), scaled(control.height, FDpi), FALSE);
        ::SendMessageW(FControls[i], WM_SETFONT, reinterpret_cast<WPARAM>(font.get()), FALSE);
    }
    ::InvalidateRect(window.get(), nullptr, TRUE);
}

void TForm2::onDpiChanged(int dpi, const RECT& suggested)
{
    // Another monitor's scale: the suggested rectangle (sized by WM_GETDPISCALEDSIZE) where the
    // dialog fits that monitor at its scale, else the largest scale that fits, moved into its
    // work area.
    const SIZE frame = frameSize(dpi);
    const WindowRect work = workAreaOf(suggested);
    FDpi = fittingDpi(clientWidth, clientHeight, frame.cx, frame.cy, dpi, work);
    const int width = scaled(clientWidth, FDpi) + frame.cx;
    const int height = scaled(clientHeight, FDpi) + frame.cy;
    RECT place = suggested;
    if (place.right - place.left != width || place.bottom - place.top != height) {
        const WindowPoint moved = windowPlace(width, height, {suggested.left, suggested.top}, work);
        place = RECT{moved.left, moved.top, moved.left + width, moved.top + height};
    }
    guarded([this] { layOut(); });
    ::SetWindowPos(window.get(), nullptr, place.left, place.top, place.right - place.left,
                   place.bottom - place.top, SWP_NOZORDER | SWP_NOACTIVATE);
}

TForm2::~TForm2() = default;

void TForm2::createControls()
{
    // Made at no size: layOut places them at the dialog's scale.
    const HINSTANCE instance = ::GetModuleHandleW(nullptr);
    for (const Control& control : controls) {
        const HWND handle = ::CreateWindowExW(
            0, control.kind, control.text, WS_CHILD | WS_VISIBLE | control.style, 0, 0, 0, 0,
            window.get(), reinterpret_cast<HMENU>(INT_PTR(control.id)), instance, nullptr);
        FControls.push_back(handle);
        HWND* const field = control.id == idMoviePath     ? &MoviePath
                            : control.id == idCoverPic    ? &CoverPic
                            : control.id == idFrameName   ? &FrameName
                            : control.id == idPowerDVD    ? &PowerDVD
                            : control.id == idPowerDVD_FP ? &PowerDVD_FP
                            : control.id == idGDivX       ? &GDivX
                            : control.id == idGDivX_FP    ? &GDivX_FP
                            : control.id == idWMP         ? &WMP
                            : control.id == idWMP_FP      ? &WMP_FP
                                                          : nullptr;
        if (field)
            *field = handle;
    }
    // A path may be as long as Windows allows, and a value of Launcher.ini as long as 2047.
    for (const HWND box : {MoviePath, CoverPic, FrameName, PowerDVD_FP, GDivX_FP, WMP_FP})
        ::SendMessageW(box, EM_SETLIMITTEXT, 32767, 0);
}

std::optional<LauncherSettings> TForm2::showModal()
{
    const HWND owner = FOwner;
    // The control that had the focus gets it back when the dialog closes, as after any dialog.
    const HWND focusBefore = ::GetFocus();
    ::EnableWindow(owner, FALSE);
    ::ShowWindow(window.get(), SW_SHOW);
    // When the dialog opens, the focus is in the cover's box.
    ::SetFocus(CoverPic);
    // On a disc, the publisher learns before editing that nothing can be saved there.
    guarded([this] {
        const Text notice = FSession.editorOpeningNotice();
        if (!notice.empty())
            showPlainMessage(notice, window.get());
    });
    runMessages([this] { return closed || !window.get(); });
    ::EnableWindow(owner, TRUE);
    ::SetForegroundWindow(owner);
    ::SetActiveWindow(owner);
    window.reset();
    if (focusBefore && ::IsChild(owner, focusBefore))
        ::SetFocus(focusBefore);
    return FSaved;
}

void TForm2::close()
{
    closed = true;
    // The owner is enabled before the dialog goes, so the activation passes back to it.
    ::EnableWindow(FOwner, TRUE);
    ::ShowWindow(window.get(), SW_HIDE);
}

namespace {
// A path as every field shows it: relative to the medium where it lies on it, as it is stored.
Text shown(TextView path, bool isProgram)
{
    return shownSettingsPath(programFolder(), path, isProgram, System::Windows);
}
} // namespace

void TForm2::FormCreate()
{
    showSettings(FSession.shownInEditor());
}

void TForm2::showSettings(const LauncherSettings& shown)
{
    setText(CoverPic, shown.coverPic);
    setText(FrameName, shown.frameName);
    setChecked(PowerDVD, shown.powerDVD);
    setText(PowerDVD_FP, shown.powerDVDPath);
    setChecked(GDivX, shown.gDivX);
    setText(GDivX_FP, shown.gDivXPath);
    setChecked(WMP, shown.wmp);
    setText(WMP_FP, shown.wmpPath);
    setText(MoviePath, shown.moviePath);
}

namespace {

// The common dialogs are loaded when a browse button is first pressed, not at start (see the
// shell in ShellOpen.cpp); from the system folder only.
using GetOpenFileNameFunction = BOOL(WINAPI*)(LPOPENFILENAMEW);
GetOpenFileNameFunction getOpenFileName()
{
    static const GetOpenFileNameFunction function = libraryFunction<GetOpenFileNameFunction>(
        loadSystemLibrary(L"comdlg32.dll"), "GetOpenFileNameW");
    return function;
}

} // namespace

namespace {

// What a browse button lists at first, as the dialog's first file type; the second lists every
// file. Each pattern list ends with two zero characters, as the dialog reads it.
constexpr wchar_t pictureTypes[] =
    L"JPEG 圖片 (*.jpg;*.jpeg;*.jpe;*.jfif)\0*.jpg;*.jpeg;*.jpe;*.jfif\0"
    L"所有檔案 (*.*)\0*.*\0";
constexpr wchar_t movieTypes[] =
    L"影片 (*.avi;*.divx;*.mp4;*.mkv;*.wmv;*.mpg;…)\0"
    L"*.avi;*.divx;*.mp4;*.m4v;*.mkv;*.webm;*.mov;*.mpg;*.mpeg;*.m2v;*.vob;*.ts;*.m2ts;*.mts;"
    L"*.wmv;*.asf;*.flv;*.ogv;*.ogm;*.3gp;*.rm;*.rmvb\0"
    L"所有檔案 (*.*)\0*.*\0";
constexpr wchar_t programTypes[] = L"程式 (*.exe;*.com;*.bat;*.cmd)\0*.exe;*.com;*.bat;*.cmd\0"
                                   L"所有檔案 (*.*)\0*.*\0";

// A program confirmed by a name that is no file, directly in the folder the dialog started in:
// the name was typed without a folder ("mpv", "vlc"), and is a command the shell looks up when
// the player starts, as the Run box does.
bool isBareCommand(const std::wstring& confirmed, std::size_t nameOffset, const Text& startFolder)
{
    if (nameOffset == 0 || nameOffset > confirmed.size() ||
        ::GetFileAttributesW(confirmed.c_str()) != INVALID_FILE_ATTRIBUTES)
        return false;
    std::wstring folder = confirmed.substr(0, nameOffset);
    std::wstring start = wide(startFolder);
    for (std::wstring* path : {&folder, &start})
        while (!path->empty() && (path->back() == L'\\' || path->back() == L'/'))
            path->pop_back();
    return ::CompareStringOrdinal(folder.c_str(), int(folder.size()), start.c_str(),
                                  int(start.size()), TRUE) == CSTR_EQUAL;
}

} // namespace

void TForm2::browse(HWND target, const wchar_t* title, const wchar_t* types,
                    const wchar_t* defaultExt, bool isProgram)
{
    // Every browse starts in the program folder, where a publisher's files are, listing the files
    // of the field's type at first; whatever name the user confirms is taken with its full
    // folder, whether or not the file exists, and shown as it will be stored. No hook and no
    // template: Windows then shows its current dialog, not the one from before Vista.
    const Text folder = programFolder();
    std::wstring file(32768, L'\0');
    OPENFILENAMEW dialog{};
    dialog.lStructSize = sizeof dialog;
    dialog.hwndOwner = window.get();
    dialog.lpstrFilter = types;
    dialog.nFilterIndex = 1;
    dialog.lpstrFile = file.data();
    dialog.nMaxFile = DWORD(file.size());
    dialog.lpstrInitialDir = wide(folder);
    dialog.lpstrTitle = title;
    // A new name without an extension gets the field's own (".JPEG", ".AVI", as on Linux); a
    // program gets none, so that a command typed by its bare name stays that name.
    dialog.lpstrDefExt = defaultExt;
    dialog.Flags = OFN_EXPLORER | OFN_HIDEREADONLY | OFN_ENABLESIZING | OFN_NOCHANGEDIR;
    const GetOpenFileNameFunction open = getOpenFileName();
    if (!open)
        throw LauncherError(u"The file dialog of Windows (comdlg32.dll) could not be loaded");
    if (!open(&dialog))
        return;
    std::wstring confirmed = file.c_str();
    // A new name without an extension gets the field's, as the Linux editor gives it (Windows' own
    // dialog adds it already; Wine's does not where the list shows several file types).
    if (defaultExt && confirmed.find(L'.', dialog.nFileOffset) == std::wstring::npos &&
        ::GetFileAttributesW(confirmed.c_str()) == INVALID_FILE_ATTRIBUTES)
        confirmed += std::wstring(L".") + defaultExt;
    if (isProgram && isBareCommand(confirmed, dialog.nFileOffset, folder)) {
        // A program given by its bare name is a command: the publisher learns whether this
        // computer has it, and that a viewer's must have it too.
        const Text typed = fromWide(confirmed.substr(dialog.nFileOffset));
        setText(target, typed);
        showPlainMessage(commandNote(typed), window.get());
        return;
    }
    setText(target, shown(fromWide(confirmed), isProgram));
}

void TForm2::CoverBrowseBtnClick()
{
    browse(CoverPic, L"選擇封套圖片", pictureTypes, L"JPEG", false);
}

void TForm2::PowerDVD_BtnClick()
{
    browse(PowerDVD_FP, L"選擇 Cyberlink Power DVD Player 程式", programTypes, nullptr, true);
}

void TForm2::GDivX_BtnClick()
{
    browse(GDivX_FP, L"選擇 Global DivX Player 程式", programTypes, nullptr, true);
}

void TForm2::WMP_BtnClick()
{
    browse(WMP_FP, L"選擇 Windows Media Player 程式", programTypes, nullptr, true);
}

void TForm2::MovieBrowseBtnClick()
{
    browse(MoviePath, L"選擇影片", movieTypes, L"AVI", false);
}

LauncherSettings TForm2::editedSettings() const
{
    LauncherSettings settings;
    settings.moviePath = textOf(MoviePath);
    settings.frameName = textOf(FrameName);
    settings.coverPic = textOf(CoverPic);
    settings.powerDVD = isChecked(PowerDVD);
    settings.powerDVDPath = textOf(PowerDVD_FP);
    settings.gDivX = isChecked(GDivX);
    settings.gDivXPath = textOf(GDivX_FP);
    settings.wmp = isChecked(WMP);
    settings.wmpPath = textOf(WMP_FP);
    return settings;
}

void TForm2::SaveBtnClick()
{
    save();
}

void TForm2::save()
{
    const SaveOutcome outcome = FSession.save(editedSettings(), [](const Text& question) {
        return askQuestion(question, saveAnywayAnswer, backToEditingAnswer);
    });
    // Going back leaves the fields as they are, to be mended; a failed write raised above, and
    // the dialog stays open.
    if (!outcome.saved)
        return;
    writeWindowFontSubsetFor(outcome.subsetTitle);
    FSaved = FSession.settings();
    if (FSavedFunction)
        FSavedFunction(*FSaved);
    // Saved, but without waiting for other saves of the file: the publisher is told.
    if (!outcome.notice.empty())
        showPlainMessage(outcome.notice, window.get());
    close();
}

void TForm2::Button3Click()
{
    discard();
}

void TForm2::discard()
{
    close();
}

void TForm2::onCommand(int id)
{
    switch (id) {
    case idCoverBrowseBtn:
        guarded([this] { CoverBrowseBtnClick(); });
        break;
    case idPowerDVD_Btn:
        guarded([this] { PowerDVD_BtnClick(); });
        break;
    case idGDivX_Btn:
        guarded([this] { GDivX_BtnClick(); });
        break;
    case idWMP_Btn:
        guarded([this] { WMP_BtnClick(); });
        break;
    case idMovieBrowseBtn:
        guarded([this] { MovieBrowseBtnClick(); });
        break;
    case idSaveBtn:
        guarded([this] { SaveBtnClick(); });
        break;
    case idButton3:
        guarded([this] { Button3Click(); });
        break;
    default:
        break; // IDOK and IDCANCEL (Enter, Escape): neither saves nor discards
    }
}

LRESULT CALLBACK TForm2::windowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_NCCREATE) {
        auto* form = static_cast<TForm2*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
        ::SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(form));
        form->window.reset(hwnd);
    }
    auto* form = reinterpret_cast<TForm2*>(::GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (!form)
        return ::DefWindowProcW(hwnd, message, wParam, lParam);
    return guardedDispatch([&] { return form->dispatch(message, wParam, lParam); }, 0);
}

LRESULT TForm2::dispatch(UINT message, WPARAM wParam, LPARAM lParam)
{
    const HWND hwnd = window.get();
    switch (message) {
    case WM_PAINT: {
        PaintDC dc(hwnd);
        // Image1: the logo, stretched into its place.
        const RECT area{scaled(logoArea.left, FDpi), scaled(logoArea.top, FDpi),
                        scaled(logoArea.right, FDpi), scaled(logoArea.bottom, FDpi)};
        if (logo.bitmap)
            drawBitmap(dc.get(), area, logo.bitmap.get(), RECT{0, 0, logo.width(), logo.height()},
                       true);
        return 0;
    }
    case WM_COMMAND:
        if (HIWORD(wParam) == BN_CLICKED)
            onCommand(LOWORD(wParam));
        return 0;
    case WM_ACTIVATE:
        if (FFocus.onActivate(hwnd, wParam))
            return 0;
        return ::DefWindowProcW(hwnd, message, wParam, lParam);
    case WM_GETDPISCALEDSIZE: {
        // The size at the new scale, exactly as the dialog will take it.
        const int dpi = int(wParam);
        const SIZE frame = frameSize(dpi);
        *reinterpret_cast<SIZE*>(lParam) =
            SIZE{scaled(clientWidth, dpi) + frame.cx, scaled(clientHeight, dpi) + frame.cy};
        return TRUE;
    }
    case WM_DPICHANGED:
        onDpiChanged(HIWORD(wParam), *reinterpret_cast<const RECT*>(lParam));
        return 0;
    case WM_CLOSE:
        // The close box discards, as the discard button does.
        guarded([this] { Button3Click(); });
        return 0;
    case WM_NCDESTROY:
        ::SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
        window.forget();
        return ::DefWindowProcW(hwnd, message, wParam, lParam);
    default:
        return ::DefWindowProcW(hwnd, message, wParam, lParam);
    }
}
