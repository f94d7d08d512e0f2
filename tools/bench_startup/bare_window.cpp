// The yardstick for the launcher's start-up: a bare Qt window of the launcher's size.
#include <QApplication>
#include <QWidget>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("bare window"));
    window.setGeometry(200, 130, 582, 496);
    window.show();
    return app.exec();
}
