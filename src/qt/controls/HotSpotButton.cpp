/*
 * Gives a round area of a picture a button's behaviour, leaving the picture itself visible. A left
 * press is remembered in button and screen coordinates, and the moves that follow decide whether
 * it stays a click or becomes a window drag. Once it is a drag, moves go out as signals and no
 * longer reach the base class until the release ends it.
 */
#include "HotSpotButton.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

HotSpotButton::HotSpotButton(QWidget* parent) : QAbstractButton(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
}

void HotSpotButton::resizeEvent(QResizeEvent* event)
{
    setMask(QRegion(rect(), QRegion::Ellipse));
    QAbstractButton::resizeEvent(event);
}

void HotSpotButton::paintEvent(QPaintEvent*)
{
    // The picture below is the face; only being pressed and having the focus are drawn on it.
    if (!isDown() && !hasFocus())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The inset keeps the antialiased edge inside the mask, which would cut it hard.
    const QRectF circle = QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5);
    if (isDown()) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0, 0, 0, 60));
        painter.drawEllipse(circle);
    }
    if (hasFocus()) {
        painter.setPen(QPen(palette().color(QPalette::ButtonText), 1, Qt::DotLine));
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(circle);
    }
}

void HotSpotButton::keyPressEvent(QKeyEvent* event)
{
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && isEnabled()) {
        animateClick();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

void HotSpotButton::mousePressEvent(QMouseEvent* event)
{
    dragging = false;
    if (event->button() == Qt::LeftButton) {
        pressedAt = event->position().toPoint();
        pressedAtGlobal = event->globalPosition().toPoint();
    }
    QAbstractButton::mousePressEvent(event);
}

void HotSpotButton::mouseMoveEvent(QMouseEvent* event)
{
    if (!(event->buttons() & Qt::LeftButton)) {
        QAbstractButton::mouseMoveEvent(event);
        return;
    }
    const QPoint global = event->globalPosition().toPoint();
    // Distance is horizontal plus vertical travel: 6 right and 4 down count as 10. The move that
    // reaches the limit emits dragStarted and then dragMoved.
    if (!dragging &&
        (global - pressedAtGlobal).manhattanLength() >= QApplication::startDragDistance()) {
        // No longer a click: the press moves the window, as a press on the skin does.
        dragging = true;
        setDown(false);
        emit dragStarted(pressedAt);
    }
    if (dragging) {
        // The base class must not see this move: with the pointer still inside, it would set the
        // button down again.
        emit dragMoved(global);
        return;
    }
    QAbstractButton::mouseMoveEvent(event);
}

void HotSpotButton::mouseReleaseEvent(QMouseEvent* event)
{
    if (dragging && event->button() == Qt::LeftButton) {
        dragging = false;
        setDown(false); // so the release below clicks nothing
        emit dragEnded();
    }
    QAbstractButton::mouseReleaseEvent(event);
}
