#pragma once

#include <QGlyphRun>
#include <QLabel>
#include <QPixmap>

#include <memory>

// A one-line label for a text that may be far wider than what shows of it: the scrolling title,
// which its strip shows a few hundred pixels of however long it is. What it costs does not grow
// with the text:
// - the text is laid out piece by piece as the marquee brings it into the strip (in pieces that
//   break where no glyph depends on its neighbour across the break: after a blank, between two
//   Chinese characters), once for the title and its shadow, which show the same text in the same
//   font. The label is as wide as the pieces laid out, which always reach beyond the strip's
//   right edge until the whole text is laid out; so the marquee, which brings the title back once
//   it has left the strip, sees it leave only once its whole width is known. A text with
//   right-to-left letters is laid out whole, at once, since its order on the screen depends on
//   all of it;
// - what is drawn is a piece of it a few strips wide around the part being painted, kept as a
//   picture that the marquee's moves copy from until they leave it; no picture of the whole text
//   is kept.
// The label stays a QLabel with its whole text, which is what a screen reader reads.
class TitleLabel : public QLabel
{
    Q_OBJECT

public:
    explicit TitleLabel(QWidget* parent = nullptr) : QLabel(parent) {}

    // The size of the part laid out, which reaches some strips beyond the strip's right edge.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

    // The glyphs of the pieces laid out so far, each run ordered from left to right.
    struct Layout
    {
        QString text;
        QFont font;
        bool inPieces = true; // false: the text is laid out whole
        qsizetype laidOutTo = 0;
        qreal width = 0;
        int height = 0;
        qreal ascent = 0;
        qreal lineHeight = 0;
        QList<QGlyphRun> runs;
        QSize size() const;
    };

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;
    void moveEvent(QMoveEvent* event) override;

private:
    Layout& layout() const;
    // How far to the right of the label's left edge the laid-out text must reach here.
    qreal reachNeeded() const;

    mutable std::shared_ptr<Layout> laidOut;
    // The piece of the text drawn last, and where in the label it lies.
    static constexpr int tileWidth = 1024;
    QPixmap tile;
    QRect tileRect;
    std::shared_ptr<Layout> tileOf;
    qreal tileWidthOf = 0;
    QColor tileColour;
};
