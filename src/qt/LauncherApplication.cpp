#include "LauncherApplication.h"

#include "LauncherError.h"
#include "MessageBoxes.h"
#include "QtText.h"

#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <exception>
#include <new>

namespace {
QString currentErrorMessage()
{
    try {
        throw;
    } catch (const LauncherError& error) {
        return toQString(error.message());
    } catch (const std::bad_alloc&) {
        return QStringLiteral("Out of memory");
    } catch (const std::exception& error) {
        return QString::fromLocal8Bit(error.what());
    } catch (...) {
        return QStringLiteral("Unknown error");
    }
}
} // namespace

LauncherApplication::LauncherApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool LauncherApplication::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        reportCurrentError(event->type() == QEvent::Paint ? qobject_cast<QWidget*>(receiver)
                                                          : nullptr);
    }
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
    const QString message = currentErrorMessage();
    if (painting) {
        // A modal box opened from inside a paint would paint re-entrantly; show it afterwards.
        QTimer::singleShot(0, [message, widget = QPointer<QWidget>(painting)] {
            showErrorReport(message);
            if (widget)
                widget->update();
        });
        return;
    }
    showErrorReport(message);
}
