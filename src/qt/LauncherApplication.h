#pragma once

#include <QApplication>

#include <functional>

// The application object and its guard. An error raised by an event handler is caught where the
// handler is entered, shown in the standard error report, and the event loop (or the loop of a
// modal dialog) goes on. Handlers themselves catch nothing.
//
// Qt's own code is built without exception support, so an error must never travel through it:
// each handler is entered through guard() (at its connection) or guarded() (at the creation of a
// window). notify() catches whatever might still escape, as a last line; an error raised while a
// widget paints is reported once the paint has finished.
class LauncherApplication : public QApplication
{
    Q_OBJECT

public:
    // Also gives Qt's own texts (the file dialog's buttons and labels, the message boxes'
    // buttons) in Traditional Chinese, the language of the launcher's windows, whatever the
    // desktop's language: see qtTranslationFolders.
    LauncherApplication(int& argc, char** argv);

    // Where Qt's Traditional Chinese translation (qtTranslationFile) is looked for, in order: the
    // "translations" folder beside the executable, which the medium brings, then the folders of
    // the system's Qt, so that a launcher built without the file still speaks Chinese where the
    // system has it.
    static QStringList qtTranslationFolders();
    static constexpr char qtTranslationFile[] = "qtbase_zh_TW.qm";

    // The file the translation was loaded from; empty when none was found.
    static QString qtTranslationLoaded();

    bool notify(QObject* receiver, QEvent* event) override;

    // Runs one piece of work under the guard: an error it raises is reported, and the caller
    // goes on.
    static void guarded(const std::function<void()>& work);

    // Reports the error that is being handled (call only from inside a catch block); when
    // `painting` is set, after the paint of that widget.
    static void reportCurrentError(QWidget* painting = nullptr);
};

// A handler of `object` wrapped to run under the guard, for connecting to a signal:
//     connect(ui->CloseBtn, &QAbstractButton::clicked, this, guard(this, &TForm1::CloseBtnClick));
template <typename Object, typename... Args>
auto guard(Object* object, void (Object::*handler)(Args...))
{
    return [object, handler](Args... args) {
        LauncherApplication::guarded([&] { (object->*handler)(args...); });
    };
}
