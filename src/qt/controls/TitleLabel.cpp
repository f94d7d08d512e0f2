#include "TitleLabel.h"

#include <QEvent>
#include <QPainter>

void TitleLabel::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::FontChange || event->type() == QEvent::PaletteChange)
        drawn = QPixmap();
    QLabel::changeEvent(event);
}

void TitleLabel::paintEvent(QPaintEvent*)
{
    const qreal ratio = devicePixelRatioF();
    if (drawn.isNull() || drawnText != text() || drawn.size() != size() * ratio ||
        drawn.devicePixelRatio() != ratio) {
        drawnText = text();
        drawn = QPixmap(size() * ratio);
        drawn.setDevicePixelRatio(ratio);
        drawn.fill(Qt::transparent);
        QPainter painter(&drawn);
        painter.setFont(font());
        painter.setPen(palette().color(QPalette::WindowText));
        painter.drawText(QRect(QPoint(0, 0), size()), int(alignment()), drawnText);
    }
    QPainter(this).drawPixmap(0, 0, drawn);
}
