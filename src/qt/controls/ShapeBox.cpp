/*
 * Two stacked fills make the outlined box, and each colour setter schedules a repaint.
 */
#include "ShapeBox.h"

#include <QPainter>

void ShapeBox::setBrushColor(const QColor& color)
{
    brush = color;
    update();
}

void ShapeBox::setPenColor(const QColor& color)
{
    pen = color;
    update();
}

void ShapeBox::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), pen);
    // A 10 by 6 box gets an 8 by 4 inside.
    painter.fillRect(rect().adjusted(1, 1, -1, -1), brush);
}
