/*
 * Sets Qt up with Traditional Chinese texts and turns exceptions from event handlers into error
 * reports. guarded() and notify() both catch everything and pass on to reportCurrentError(), which
 * reads the message from the active exception and shows it at once, or from a zero timer after a
 * paint. The constructor records which translation file it loaded, for qtTranslationLoaded() to
 * return.
 */
#include "LauncherApplication.h"

#include "MessageBoxes.h"
#include "Messages.h"
#include "QtText.h"

#include <QLibraryInfo>
#include <QLocale>
#include <QPointer>
#include <QTimer>
#include <QTranslator>
#include <QWidget>

#include <exception>

namespace {
// Rethrows the active exception to learn its type, so it must run inside a catch block; with none
// active, `throw;` ends the program.
QString currentErrorMessage()
{
    try {
        throw;
    } catch (const std::exception& error) {
        return toQString(errorReportText(error));
    } catch (...) {
        return QStringLiteral("Unknown error");
    }
}

// The file Qt's translation was loaded from.
QString& loadedTranslation()
{
    static QString file;
    return file;
}
} // namespace

LauncherApplication::LauncherApplication(int& argc, char** argv) : QApplication(argc, argv)
{
    // Texts Qt takes from the locale (the kinds of file the file dialog names) follow the
    // windows' language too.
    QLocale::setDefault(
        QLocale(QLocale::Chinese, QLocale::TraditionalChineseScript, QLocale::Taiwan));
    // The first folder whose file loads wins; if none does, the translator is never installed and
    // the recorded path stays empty.
    auto* translator = new QTranslator(this);
    for (const QString& folder : qtTranslationFolders()) {
        const QString file = folder + u'/' + QLatin1StringView(qtTranslationFile);
        if (translator->load(file)) {
            installTranslator(translator);
            loadedTranslation() = file;
            break;
        }
    }
}

QStringList LauncherApplication::qtTranslationFolders()
{
    QStringList folders{applicationDirPath() + QStringLiteral("/translations"),
                        QLibraryInfo::path(QLibraryInfo::TranslationsPath),
                        QStringLiteral("/usr/share/qt6/translations")};
    // Qt's own path may equal the fixed one; the first occurrence stays, so the search order
    // holds.
    folders.removeDuplicates();
    return folders;
}

QString LauncherApplication::qtTranslationLoaded()
{
    return loadedTranslation();
}

bool LauncherApplication::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        reportCurrentError(event->type() == QEvent::Paint ? qobject_cast<QWidget*>(receiver)
                                                          : nullptr);
    }
    // The event counts as handled although its handler failed.
    return true;
}

void LauncherApplication::guarded(const std::function<void()>& work)
{
    try {
        work();
    } catch (...) {
        reportCurrentError();
    }
}

void LauncherApplication::reportCurrentError(QWidget* painting)
{
    // Taken now, because the exception is gone when the timer fires.
    const QString message = currentErrorMessage();
    if (painting) {
        // A modal box opened from inside a paint would paint re-entrantly; show it afterwards.
        QTimer::singleShot(0, [message, widget = QPointer<QWidget>(painting)] {
            showErrorReport(message);
            // The widget may have been destroyed since the paint; the QPointer is then null.
            if (widget)
                widget->update();
        });
        return;
    }
    showErrorReport(message);
}
