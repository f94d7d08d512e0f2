/*
 * Draws two nested one-pixel outlines, their shades worked out from the palette at every paint.
 */
#include "BevelPanel.h"

#include <QPainter>

BevelPanel::BevelPanel(QWidget* parent) : QWidget(parent)
{
    // Qt fills the background before paintEvent runs, which itself draws only the edges.
    setAutoFillBackground(true);
}

void BevelPanel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QColor face = palette().color(QPalette::Window);
    const QColor light = face.lighter(150);
    const QColor dark = face.darker(160);
    const auto bevel = [&](QRect r, const QColor& topLeft, const QColor& bottomRight) {
        painter.setPen(topLeft);
        painter.drawLine(r.topLeft(), r.topRight());
        painter.drawLine(r.topLeft(), r.bottomLeft());
        // Drawn second, so this colour takes the two corners both pairs of lines share.
        painter.setPen(bottomRight);
        painter.drawLine(r.bottomLeft(), r.bottomRight());
        painter.drawLine(r.topRight(), r.bottomRight());
    };
    bevel(rect(), light, dark);                        // raised outer bevel
    // In a 100x50 panel this outline is 98x48, starting at (1, 1).
    bevel(rect().adjusted(1, 1, -1, -1), dark, light); // lowered inner bevel
}
