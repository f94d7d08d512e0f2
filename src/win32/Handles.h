#pragma once

#include "UniqueHandle.h"

#include <windows.h>

#include <utility>

// Owners of GDI and user handles: each releases its handle on every path, the way the API that
// made it asks (DeleteObject, DeleteDC, ReleaseDC, EndPaint, DestroyWindow).

// A GDI object (region, bitmap, font, pen) that the program made and owns.
template <typename T> struct GdiObjectTraits
{
    using Handle = T;
    static T none() { return nullptr; }
    static bool close(T handle) { return ::DeleteObject(handle) != 0; }
};

using Region = UniqueHandle<GdiObjectTraits<HRGN>>;
using BitmapHandle = UniqueHandle<GdiObjectTraits<HBITMAP>>;
using Font = UniqueHandle<GdiObjectTraits<HFONT>>;
using Pen = UniqueHandle<GdiObjectTraits<HPEN>>;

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
