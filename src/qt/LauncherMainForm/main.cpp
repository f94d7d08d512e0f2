#include "Fonts.h"
#include "LauncherApplication.h"
#include "LauncherMainForm.h"

#include <QEvent>
#include <QIcon>

#include <csignal>

namespace {

// Gives the application its icon once the launcher window has painted: the icon only shows in
// task lists, and decoding its pictures before the first paint would hold the window back.
class IconAfterFirstPaint : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) {
            watched->removeEventFilter(this);
            QMetaObject::invokeMethod(
                qApp,
                [] {
                    // The icon's PNG sizes: PNG needs no image plugin to be loaded.
                    QIcon icon(QStringLiteral(":/icon-32.png"));
                    icon.addFile(QStringLiteral(":/icon-64.png"));
                    QApplication::setWindowIcon(icon);
                },
                Qt::QueuedConnection);
        }
        return false;
    }
};

} // namespace

int main(int argc, char** argv)
{
    // A write past a file-size limit then fails with an error the user is told about, instead of
    // ending the program.
    std::signal(SIGXFSZ, SIG_IGN);

    // On X11, Qt draws through a shared-memory segment and, before each repaint, waits for the
    // server to be done with the last one: a round trip that wakes the program (and Qt's event
    // thread) a second and third time on every tick of the scrolling title. The window's repaints
    // are small, so they go through the connection instead. The setting is Qt's own, read while
    // the application object is made; it is taken back at once, so the players the launcher
    // starts never see it.
    const bool shmSettingGiven = qEnvironmentVariableIsSet("QT_XCB_NO_MITSHM");
    if (!shmSettingGiven)
        qputenv("QT_XCB_NO_MITSHM", "1");
    LauncherApplication app(argc, argv);
    if (!shmSettingGiven)
        qunsetenv("QT_XCB_NO_MITSHM");
    // Every text in the font file that ships beside the launcher, also in message boxes.
    useWindowFontEverywhere();
    try {
        TForm1 Form1;
        IconAfterFirstPaint icon;
        Form1.installEventFilter(&icon);
        Form1.show();
        app.exec();
    } catch (...) {
        LauncherApplication::reportCurrentError();
    }
    return 0;
}
