#include "Fonts.h"

#include <QCoreApplication>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QStringList>

namespace {
struct WindowFontFamilies
{
    bool registered = false;
    QString sans = QStringLiteral("WenQuanYi Micro Hei");
    QString mono = QStringLiteral("WenQuanYi Micro Hei Mono");
};

// The font file beside the executable (not in the folder of the settings, which tests may move);
// a font collection whose two faces are the proportional and the fixed-width family.
const WindowFontFamilies& windowFontFamilies()
{
    static const WindowFontFamilies families = [] {
        WindowFontFamilies found;
        const QString file = QCoreApplication::applicationDirPath() + u'/' +
                             QLatin1StringView(windowFontFileName);
        // The system's fonts are listed first: a font registered later under the same family
        // takes its place, so a desktop that has its own copy of the family still draws with
        // this file.
        QFontDatabase::families();
        const int id = QFontDatabase::addApplicationFont(file);
        if (id < 0) {
            qWarning("The window font %s could not be loaded; the desktop's fonts are used instead.",
                     qPrintable(file));
            return found;
        }
        const QStringList names = QFontDatabase::applicationFontFamilies(id);
        for (const QString& name : names) {
            if (name.contains(QLatin1StringView("Mono"), Qt::CaseInsensitive))
                found.mono = name;
            else
                found.sans = name;
        }
        found.registered = !names.isEmpty();
        return found;
    }();
    return families;
}
} // namespace

QFont windowsFont(WindowsFont which, int pixelSize, bool bold)
{
    const WindowFontFamilies& families = windowFontFamilies();
    QFont font;
    const QString& family = which == WindowsFont::Terminal ? families.mono : families.sans;
    if (families.registered)
        font.setFamilies({family});
    else
        font.setFamilies({family, which == WindowsFont::Terminal ? QStringLiteral("monospace")
                                                                 : QStringLiteral("sans-serif")});
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    return font;
}

bool useWindowFontEverywhere()
{
    const WindowFontFamilies& families = windowFontFamilies();
    if (!families.registered)
        return false;
    QFont font = QGuiApplication::font();
    font.setFamilies({families.sans});
    QGuiApplication::setFont(font);
    return true;
}
