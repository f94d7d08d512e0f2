#pragma once

#include <QFont>

// The two fonts the windows are drawn in, asked for by their Windows names first. Where those
// are missing (as on most Linux desktops) the Chinese font the launcher installs comes next: it
// has Latin letters too, so a whole window is drawn from one font file, which starts faster and
// takes less memory than a Latin font with a Chinese fallback. A family every desktop has comes
// last.
enum class WindowsFont {
    MsSansSerif,
    Terminal,
};

QFont windowsFont(WindowsFont which, int pixelSize, bool bold = false);
