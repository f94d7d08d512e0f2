#include "Fonts.h"

#include "Files.h"
#include "LauncherSession.h"
#include "ProgramFolder.h"
#include "QtText.h"
#include "WindowFont.h"

#include <QChildEvent>
#include <QCoreApplication>
#include <QDialog>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QStringList>
#include <QWidget>

namespace {
struct WindowFontFamilies
{
    bool registered = false;
    bool fullFont = false; // the full font file, not only the subset, is registered
    QString sans = QStringLiteral("WenQuanYi Micro Hei");
    QString mono = QStringLiteral("WenQuanYi Micro Hei Mono");
};

// The full font file beside the executable (not in the folder of the settings, which tests may
// move; a copy of the launcher has its own); a collection whose two faces are the proportional
// and the fixed-width family.
QString fullFontFile()
{
    return QCoreApplication::applicationDirPath() + u'/' + QLatin1StringView(windowFontFileName);
}

// The subset lies beside the settings, where the editor rewrites it for a new title.
QString subsetFontFile()
{
    return toQString(programFolder()) + QLatin1StringView(windowFontSubsetFileName);
}

// Registers the font file; its family names, or none when it could not be loaded.
QStringList registerFontFile(const QString& file)
{
    // The font database reads the file itself: only a regular file is given to it.
    if (!isFile(toText(file)))
        return QStringList();
    const int id = QFontDatabase::addApplicationFont(file);
    return id < 0 ? QStringList() : QFontDatabase::applicationFontFamilies(id);
}

void watchForOtherWindows();

WindowFontFamilies& windowFontFamilies()
{
    static WindowFontFamilies families = [] {
        WindowFontFamilies found;
        // The system's fonts are listed first: a font registered later under the same family
        // takes its place, so a desktop that has its own copy of the family still draws with
        // this file.
        QFontDatabase::families();
        // The subset is a few dozen kilobytes where the full file is five megabytes, which the
        // font database reads and scans whole before the window can show.
        QStringList names;
        if (LauncherSession::subsetServesFirstPaint(toText(subsetFontFile()), System::Linux))
            names = registerFontFile(subsetFontFile());
        if (names.isEmpty()) {
            names = registerFontFile(fullFontFile());
            found.fullFont = true;
        }
        if (names.isEmpty()) {
            qWarning(
                "The window font %s could not be loaded; the desktop's fonts are used instead.",
                qPrintable(fullFontFile()));
            return found;
        }
        for (const QString& name : names) {
            if (name.contains(QLatin1StringView("Mono"), Qt::CaseInsensitive))
                found.mono = name;
            else
                found.sans = name;
        }
        found.registered = true;
        if (!found.fullFont)
            watchForOtherWindows();
        return found;
    }();
    return families;
}

// Registers the full font before any window but the launcher's own shows text: the editor (made
// as a child window of the launcher's), message boxes and file dialogs, whose texts (file paths,
// a title being typed) may hold any character.
class FullFontBeforeOtherWindows : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        bool otherWindow = false;
        if (event->type() == QEvent::ChildAdded) {
            QObject* child = static_cast<QChildEvent*>(event)->child();
            otherWindow = child->isWidgetType() && static_cast<QWidget*>(child)->isWindow();
        } else if (event->type() == QEvent::Polish && watched->isWidgetType()) {
            otherWindow = qobject_cast<QDialog*>(watched) != nullptr;
        }
        if (otherWindow) {
            useFullWindowFont();
            qApp->removeEventFilter(this);
            deleteLater();
        }
        return false;
    }
};

void watchForOtherWindows()
{
    qApp->installEventFilter(new FullFontBeforeOtherWindows(qApp));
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

void useFullWindowFont()
{
    WindowFontFamilies& families = windowFontFamilies();
    if (families.fullFont)
        return;
    // Registered after the subset, under the same families, the full font takes its place; the
    // font database forgets the faces it had made, so every text is drawn anew from the full file.
    families.fullFont = true;
    if (registerFontFile(fullFontFile()).isEmpty())
        qWarning("The window font %s could not be loaded.", qPrintable(fullFontFile()));
}

void writeWindowFontSubsetFor(const QString& title)
{
    // A subset that already holds the title stays; a medium that may not be written keeps its
    // subset, and the next start, finding the title missing from it, registers the full font.
    updateWindowFontSubset(toText(fullFontFile()), toText(subsetFontFile()), toText(title));
}
