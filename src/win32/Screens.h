#pragma once

#include "WindowPlace.h"

#include <windows.h>

// The screens a window of the launcher lies on, as the core's placing rules take them.

// The work area (the monitor without the taskbar and other docked bars) of the monitor that holds
// the most of `area`, or the nearest one.
WindowRect workAreaOf(const RECT& area);

// The same for a window, where it is now.
WindowRect workAreaOf(HWND window);
