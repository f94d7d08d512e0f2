#include "Fonts.h"
#include "LauncherApplication.h"
#include "LauncherMainForm.h"

#include <QIcon>

#include <csignal>

int main(int argc, char** argv)
{
    // A write past a file-size limit then fails with an error the user is told about, instead of
    // ending the program.
    std::signal(SIGXFSZ, SIG_IGN);

    LauncherApplication app(argc, argv);
    // The icon's PNG sizes: PNG needs no image plugin to be loaded at start-up.
    QIcon icon(QStringLiteral(":/icon-32.png"));
    icon.addFile(QStringLiteral(":/icon-64.png"));
    app.setWindowIcon(icon);
    // Every text in the font file that ships beside the launcher, also in message boxes.
    useWindowFontEverywhere();
    try {
        TForm1 Form1;
        Form1.show();
        app.exec();
    } catch (...) {
        LauncherApplication::reportCurrentError();
    }
    return 0;
}
