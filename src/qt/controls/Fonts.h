#pragma once

#include "WindowFont.h"

#include <QFont>
#include <QString>

// The two fonts the windows are drawn in. Their Windows originals ("MS Sans Serif", "Terminal")
// are missing on Linux desktops, and many desktops have no Chinese font at all, so every window
// text is drawn from one font file that ships in the program folder: WenQuanYi Micro Hei, whose
// Latin letters and Chinese characters then look the same on every desktop. The file is
// registered with the application on first use, and its families are asked for by name, so no
// system font is looked for or matched to stand in for them.
//
// What is registered first is the subset of the file beside the settings (src/core/WindowFont.h)
// when it holds every window text and the movie's title, so the first paint reads kilobytes, not
// megabytes; the full file follows before any other window (the editor, a message box, a file
// dialog) is made or shown, since their texts may hold any character. The pixels are the same.
enum class WindowsFont
{
    MsSansSerif,
    Terminal,
};

QFont windowsFont(WindowsFont which, int pixelSize, bool bold = false);

// Registers the window font (if that has not happened yet) and makes it the application's
// default family, so message boxes and dialogs are drawn with it too. Returns false when the
// font file is missing or unreadable; the windows then fall back to the desktop's fonts.
bool useWindowFontEverywhere();

// Registers the full window font file if only its subset was; every text is then drawn from it.
void useFullWindowFont();

// Rewrites the subset of the window font beside the settings so that it holds this title (the
// editor calls it when it saves one). Atomic; a subset that cannot be written is no error: the
// next start finds the title missing from the old subset and registers the full font.
void writeWindowFontSubsetFor(const QString& title);
