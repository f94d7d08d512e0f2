/*
 * Finds the screen for the designed point and passes its work area, with the window's size, to
 * windowPlace.
 */
#include "ScreenPlace.h"

#include "WindowPlace.h"

#include <QGuiApplication>
#include <QScreen>

QPoint placeOnScreen(QSize size, QPoint designed)
{
    QScreen* screen = QGuiApplication::screenAt(designed);
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    // Without a screen there is no work area, so the designed point comes back unchanged.
    if (!screen)
        return designed;
    // The work area: the screen without the desktop's panels.
    const QRect area = screen->availableGeometry();
    const WindowPoint place = windowPlace(size.width(), size.height(), {designed.x(), designed.y()},
                                          {area.x(), area.y(), area.width(), area.height()});
    return {place.left, place.top};
}
