#pragma once

#include "Text.h"

// The window font of the Windows launcher: WenQuanYi Micro Hei from the medium, registered for
// this process alone, so the windows look as they do on Linux whatever fonts the system has.
//
// What is registered at start is the subset beside the settings (src/core/WindowFont.h) when it
// holds every window text and the movie's title: the first paint then reads kilobytes of font, not
// the five megabytes of the full file, which the system reads and scans whole when it is
// registered. The full font takes the subset's place before the editor opens, since a path or a
// title typed there may hold any character. The pixels are the same.

// The families of both files: the proportional one for "MS Sans Serif", the fixed-width one for
// "Terminal".
inline constexpr const wchar_t* sansFamily = L"WenQuanYi Micro Hei";
inline constexpr const wchar_t* monoFamily = L"WenQuanYi Micro Hei Mono";

// Registers the window font for the process (the subset when it serves the first paint, else the
// full font) and releases it when the object goes. Without either file the system's fonts stand
// in, as they would on Linux.
class WindowFontFile
{
public:
    WindowFontFile();
    WindowFontFile(const WindowFontFile&) = delete;
    WindowFontFile& operator=(const WindowFontFile&) = delete;
    ~WindowFontFile();
};

// Registers the full font in the subset's place. Returns true when it did: fonts made from the
// subset before are then to be made anew, so that every text is drawn from the full file.
bool useFullWindowFont();

// Makes the subset beside the settings hold this title (the editor calls it on every save). A
// subset that cannot be written is no error: the next start finds the title missing from the old
// subset and registers the full font.
void writeWindowFontSubsetFor(TextView title);
