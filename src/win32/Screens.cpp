/*
 * Finds the monitor nearest to a rectangle or window and returns its work area as position and
 * size.
 */
#include "Screens.h"

namespace {

WindowRect workAreaOfMonitor(HMONITOR monitor)
{
    MONITORINFO info{};
    // GetMonitorInfoW fails unless the size is set; failure gives an empty rectangle.
    info.cbSize = sizeof info;
    if (!monitor || !::GetMonitorInfoW(monitor, &info))
        return WindowRect{};
    const RECT& work = info.rcWork;
    return WindowRect{work.left, work.top, work.right - work.left, work.bottom - work.top};
}

} // namespace

WindowRect workAreaOf(const RECT& area)
{
    return workAreaOfMonitor(::MonitorFromRect(&area, MONITOR_DEFAULTTONEAREST));
}

WindowRect workAreaOf(HWND window)
{
    return workAreaOfMonitor(::MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST));
}
