#pragma once

#include <QWidget>

// A panel with a raised outer bevel and a lowered inner bevel, each one pixel wide, filled with
// its palette's window colour.
class BevelPanel : public QWidget
{
    Q_OBJECT

public:
    explicit BevelPanel(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};
