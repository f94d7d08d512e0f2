#pragma once

#include <QApplication>

#include <functional>

// The application object. Its guard catches an error raised by any event handler where the
// event is delivered, shows the standard error report, and lets the event loop (or the loop of
// a modal dialog) go on. Handlers themselves catch nothing.
class LauncherApplication : public QApplication
{
    Q_OBJECT

public:
    LauncherApplication(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;

    // Runs one piece of work under the same guard: the creation handler of a window uses it, so
    // that an error there is reported and creation still completes.
    static void guarded(const std::function<void()>& work);

    // Reports the error that is being handled (call only from inside a catch block). A report
    // raised while painting is shown once the paint has finished, never from inside it; the
    // widget that failed is then painted again with what it could draw.
    static void reportCurrentError(QObject* receiver = nullptr, QEvent* event = nullptr);
};
