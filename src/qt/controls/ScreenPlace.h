#pragma once

#include <QPoint>
#include <QSize>

// Where a window of `size` designed to open at `designed` opens on the screen that holds that
// place (the primary screen where none does): see windowPlace in the core.
QPoint placeOnScreen(QSize size, QPoint designed);
