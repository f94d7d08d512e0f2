#pragma once

#include <QFont>

// The two fonts the windows are drawn in. Their Windows originals ("MS Sans Serif", "Terminal")
// are missing on Linux desktops, and many desktops have no Chinese font at all, so every window
// text is drawn from one font file that ships in the program folder: WenQuanYi Micro Hei, whose
// Latin letters and Chinese characters then look the same on every desktop. The file is
// registered with the application on first use, and its families are asked for by name, so no
// system font is looked for or matched to stand in for them.
enum class WindowsFont {
    MsSansSerif,
    Terminal,
};

// The name of the font file in the program folder.
inline constexpr char windowFontFileName[] = "wqy-microhei.ttc";

QFont windowsFont(WindowsFont which, int pixelSize, bool bold = false);

// Registers the window font (if that has not happened yet) and makes it the application's
// default family, so message boxes and dialogs are drawn with it too. Returns false when the
// font file is missing or unreadable; the windows then fall back to the desktop's fonts.
bool useWindowFontEverywhere();
