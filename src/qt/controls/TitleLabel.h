#pragma once

#include <QLabel>
#include <QPixmap>

// A one-line label that keeps its text drawn in a picture: moving it (as the scrolling title
// does every second) then repaints by copying that picture instead of laying the text out again.
class TitleLabel : public QLabel
{
    Q_OBJECT

public:
    explicit TitleLabel(QWidget* parent = nullptr) : QLabel(parent) {}

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QPixmap drawn;
    QString drawnText;
};
