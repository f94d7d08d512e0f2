#pragma once

#include <windows.h>

#include <utility>

// Owners of GDI and user handles: each releases its handle on every path, the way the API that
// made it asks (DeleteObject, DeleteDC, ReleaseDC, EndPaint, DestroyIcon, DestroyWindow).

// A GDI object (region, bitmap, font, brush, pen) that the program made and owns.
template <typename T> class GdiObject
{
public:
    GdiObject() = default;
    explicit GdiObject(T handle) : value(handle) {}
    GdiObject(const GdiObject&) = delete;
    GdiObject& operator=(const GdiObject&) = delete;
    GdiObject(GdiObject&& other) noexcept : value(std::exchange(other.value, nullptr)) {}
    GdiObject& operator=(GdiObject&& other) noexcept
    {
        if (this != &other) {
            reset();
            value = std::exchange(other.value, nullptr);
        }
        return *this;
    }
    ~GdiObject() { reset(); }

    T get() const { return value; }
    explicit operator bool() const { return value != nullptr; }
    // Gives the handle away, to a window that takes it over (SetWindowRgn).
    T release() { return std::exchange(value, nullptr); }
    void reset(T handle = nullptr)
    {
        if (value)
            ::DeleteObject(value);
        value = handle;
    }

private:
    T value = nullptr;
};

using Region = GdiObject<HRGN>;
using BitmapHandle = GdiObject<HBITMAP>;
using Font = GdiObject<HFONT>;
using Brush = GdiObject<HBRUSH>;
using Pen = GdiObject<HPEN>;

// A memory drawing context compatible with another one.
class MemoryDC
{
public:
    explicit MemoryDC(HDC compatibleWith) : dc(::CreateCompatibleDC(compatibleWith)) {}
    MemoryDC(const MemoryDC&) = delete;
    MemoryDC& operator=(const MemoryDC&) = delete;
    ~MemoryDC()
    {
        if (dc)
            ::DeleteDC(dc);
    }
    HDC get() const { return dc; }
    explicit operator bool() const { return dc != nullptr; }

private:
    HDC dc;
};

// The drawing context of a window's client area, outside painting.
class WindowDC
{
public:
    explicit WindowDC(HWND window) : window(window), dc(::GetDC(window)) {}
    WindowDC(const WindowDC&) = delete;
    WindowDC& operator=(const WindowDC&) = delete;
    ~WindowDC()
    {
        if (dc)
            ::ReleaseDC(window, dc);
    }
    HDC get() const { return dc; }

private:
    HWND window;
    HDC dc;
};

// The painting of one WM_PAINT.
class PaintDC
{
public:
    explicit PaintDC(HWND window) : window(window) { dc = ::BeginPaint(window, &paint); }
    PaintDC(const PaintDC&) = delete;
    PaintDC& operator=(const PaintDC&) = delete;
    ~PaintDC() { ::EndPaint(window, &paint); }
    HDC get() const { return dc; }
    const RECT& area() const { return paint.rcPaint; }

private:
    HWND window;
    PAINTSTRUCT paint{};
    HDC dc = nullptr;
};

// An object selected into a drawing context, put back when the scope ends.
class Selected
{
public:
    Selected(HDC dc, HGDIOBJ object) : dc(dc), previous(::SelectObject(dc, object)) {}
    Selected(const Selected&) = delete;
    Selected& operator=(const Selected&) = delete;
    ~Selected()
    {
        if (previous && previous != HGDI_ERROR)
            ::SelectObject(dc, previous);
    }

private:
    HDC dc;
    HGDIOBJ previous;
};

// The drawing state of a context (clip region, colours, mode), restored when the scope ends.
class SavedDC
{
public:
    explicit SavedDC(HDC dc) : dc(dc), level(::SaveDC(dc)) {}
    SavedDC(const SavedDC&) = delete;
    SavedDC& operator=(const SavedDC&) = delete;
    ~SavedDC()
    {
        if (level)
            ::RestoreDC(dc, level);
    }

private:
    HDC dc;
    int level;
};

// An icon loaded at a given size (LoadImageW makes a copy that must be destroyed).
class Icon
{
public:
    Icon() = default;
    explicit Icon(HICON handle) : value(handle) {}
    Icon(const Icon&) = delete;
    Icon& operator=(const Icon&) = delete;
    Icon(Icon&& other) noexcept : value(std::exchange(other.value, nullptr)) {}
    Icon& operator=(Icon&& other) noexcept
    {
        if (this != &other) {
            reset();
            value = std::exchange(other.value, nullptr);
        }
        return *this;
    }
    ~Icon() { reset(); }
    HICON get() const { return value; }
    void reset()
    {
        if (value)
            ::DestroyIcon(value);
        value = nullptr;
    }

private:
    HICON value = nullptr;
};

// A top-level window the program made; destroyed with its children when the owner goes.
class Window
{
public:
    Window() = default;
    explicit Window(HWND handle) : value(handle) {}
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;
    ~Window() { reset(); }
    HWND get() const { return value; }
    void reset(HWND handle = nullptr)
    {
        if (value && ::IsWindow(value))
            ::DestroyWindow(value);
        value = handle;
    }
    // The window was destroyed by the system (its close box): nothing is left to destroy.
    void forget() { value = nullptr; }

private:
    HWND value = nullptr;
};
