#pragma once

#include <QGlyphRun>
#include <QLabel>
#include <QPixmap>

#include <memory>

// A one-line label for a text that may be far wider than what shows of it: the scrolling title,
// which its strip shows a few hundred pixels of however long it is. The text is laid out once
// (shared by the title and its shadow, which show the same text in the same font); what is drawn
// is a piece of it a few strips wide around the part being painted, kept as a picture that the
// marquee's moves copy from until they leave it. So painting and memory cost the same for a title
// of a hundred characters or of thousands, and no picture of the whole text is kept. The label
// stays a QLabel with its whole text, which is what a screen reader reads.
class TitleLabel : public QLabel
{
    Q_OBJECT

public:
    explicit TitleLabel(QWidget* parent = nullptr) : QLabel(parent) {}

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

    // The text's glyphs, each run ordered from left to right, with the size of its line.
    struct Layout
    {
        QString text;
        QFont font;
        QList<QGlyphRun> runs;
        QSize size;
        qreal ascent = 0;
    };

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    const Layout& layout() const;

    mutable std::shared_ptr<const Layout> laidOut;
    // The piece of the text drawn last, and where in the label it lies.
    static constexpr int tileWidth = 1024;
    QPixmap tile;
    QRect tileRect;
    std::shared_ptr<const Layout> tileOf;
    QColor tileColour;
};
