#pragma once

class QWindow;

// Ends a move of `window` that QWindow::startSystemMove() asked the window system for and that it
// has not taken yet: the button that started it is already up. On X11 the request goes to the
// window manager as a message, which may arrive after the button's release; a window manager that
// then takes the move (openbox does) has the window follow the pointer with no button held, until
// the next click. Nothing happens where the window system is not X11.
void cancelSystemMove(QWindow* window);
