#pragma once

#include <QAbstractButton>

// A button without a face of its own, over a part of a picture that shows one (the ▶ drawn in the
// skin's bottom bar). It is round: it takes presses inside the circle that fits it, and the
// picture around it gets the rest. A press released without moving clicks it, as Space and Enter
// do when it has the focus (shown as a dotted circle); a press that moves further than the
// desktop's drag distance is handed over as a drag of the window instead, and clicks nothing.
class HotSpotButton : public QAbstractButton
{
    Q_OBJECT

public:
    explicit HotSpotButton(QWidget* parent = nullptr);

signals:
    // The press at `position` (in the button) became a drag; the pointer's moves follow as
    // dragMoved, with its place on the screen, until dragEnded.
    void dragStarted(QPoint position);
    void dragMoved(QPoint globalPosition);
    void dragEnded();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QPoint pressedAt;       // where the left button went down, in the button
    QPoint pressedAtGlobal; // and on the screen
    bool dragging = false;
};
