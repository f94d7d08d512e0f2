#pragma once

#include <QColor>
#include <QWidget>

// A rectangle shape: filled with one colour and outlined one pixel wide in another.
class ShapeBox : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(QColor brushColor READ brushColor WRITE setBrushColor)
    Q_PROPERTY(QColor penColor READ penColor WRITE setPenColor)

public:
    explicit ShapeBox(QWidget* parent = nullptr) : QWidget(parent) {}

    QColor brushColor() const { return brush; }
    void setBrushColor(const QColor& color);
    QColor penColor() const { return pen; }
    void setPenColor(const QColor& color);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor brush = Qt::white;
    QColor pen = Qt::black;
};
