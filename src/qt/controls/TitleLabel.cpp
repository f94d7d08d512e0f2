#include "TitleLabel.h"

#include <QEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QTextLayout>

#include <algorithm>
#include <limits>
#include <numeric>

namespace {

// Lays the text out on one line, as QLabel draws a plain text without line breaks.
std::shared_ptr<const TitleLabel::Layout> layOut(const QString& text, const QFont& font,
                                                 QPaintDevice* device)
{
    auto result = std::make_shared<TitleLabel::Layout>();
    result->text = text;
    result->font = font;
    QTextLayout layout(text, font, device);
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    layout.setTextOption(option);
    layout.setCacheEnabled(true);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    if (!line.isValid()) {
        layout.endLayout();
        return result;
    }
    line.setLineWidth(std::numeric_limits<int>::max() / 256);
    line.setPosition(QPointF(0, 0));
    layout.endLayout();
    result->ascent = line.ascent();
    result->size = QRectF(0, 0, line.naturalTextWidth(), line.height()).toAlignedRect().size();

    // Right-to-left runs hold their glyphs from right to left: each run is put in left-to-right
    // order once, so that a paint finds the glyphs of its part by a binary search.
    result->runs = layout.glyphRuns();
    for (QGlyphRun& run : result->runs) {
        const QList<quint32> glyphs = run.glyphIndexes();
        const QList<QPointF> positions = run.positions();
        if (std::is_sorted(positions.cbegin(), positions.cend(),
                           [](QPointF a, QPointF b) { return a.x() < b.x(); }))
            continue;
        QList<int> order(positions.size());
        std::iota(order.begin(), order.end(), 0);
        std::stable_sort(order.begin(), order.end(),
                         [&](int a, int b) { return positions[a].x() < positions[b].x(); });
        QList<quint32> sortedGlyphs;
        QList<QPointF> sortedPositions;
        for (int i : order) {
            sortedGlyphs.append(glyphs[i]);
            sortedPositions.append(positions[i]);
        }
        run.setGlyphIndexes(sortedGlyphs);
        run.setPositions(sortedPositions);
    }
    return result;
}

// The laid-out text most recently made: the title's shadow shows the same text in the same font
// and takes it instead of laying the text out again.
std::weak_ptr<const TitleLabel::Layout> lastLayout;

// Draws the glyphs of the laid-out text that fall in part (in the text's own coordinates), with
// the text's origin at origin.
void drawGlyphs(QPainter& painter, const TitleLabel::Layout& laid, QPointF origin, QRectF part)
{
    // A glyph may reach beyond its advance (an italic, a wide accent): a margin of the line's
    // height on either side takes those in.
    const qreal reach = laid.size.height();
    for (const QGlyphRun& run : laid.runs) {
        const QList<QPointF> positions = run.positions();
        const auto first =
            std::lower_bound(positions.cbegin(), positions.cend(), part.left() - reach,
                             [](QPointF position, qreal x) { return position.x() < x; });
        const auto last =
            std::upper_bound(first, positions.cend(), part.right() + reach,
                             [](qreal x, QPointF position) { return x < position.x(); });
        if (first == last)
            continue;
        const qsizetype from = first - positions.cbegin();
        const qsizetype count = last - first;
        QGlyphRun shown = run;
        shown.setGlyphIndexes(run.glyphIndexes().mid(from, count));
        shown.setPositions(positions.mid(from, count));
        painter.drawGlyphRun(origin, shown);
    }
}

} // namespace

const TitleLabel::Layout& TitleLabel::layout() const
{
    if (laidOut && laidOut->text == text() && laidOut->font == font())
        return *laidOut;
    auto last = lastLayout.lock();
    if (last && last->text == text() && last->font == font()) {
        laidOut = std::move(last);
        return *laidOut;
    }
    laidOut = layOut(text(), font(), const_cast<TitleLabel*>(this));
    lastLayout = laidOut;
    return *laidOut;
}

QSize TitleLabel::sizeHint() const
{
    if (text().isEmpty())
        return QLabel::sizeHint();
    const QMargins margins = contentsMargins();
    return layout().size.grownBy(margins);
}

void TitleLabel::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::FontChange)
        laidOut.reset();
    QLabel::changeEvent(event);
}

void TitleLabel::paintEvent(QPaintEvent* event)
{
    if (text().isEmpty())
        return;
    const Layout& laid = layout();
    const QRect box = contentsRect();
    // Placed in the label as QLabel places a line: on the left, centred from top to bottom.
    const QRect line(QPoint(box.left(), box.top() + (box.height() - laid.size.height()) / 2),
                     laid.size);
    // Only the part being painted is drawn: the rest of a long title lies outside the strip.
    const QRect wanted = event->rect() & line;
    if (wanted.isEmpty())
        return;
    const qreal ratio = devicePixelRatioF();
    const QColor colour = palette().color(QPalette::WindowText);
    if (tileOf != laidOut || tileColour != colour || tile.devicePixelRatio() != ratio ||
        !tileRect.contains(wanted)) {
        // A piece of the text from the left of what is wanted on, some strips wide: the marquee
        // then copies from it for many ticks before the next piece is drawn, and each glyph is
        // drawn about once a pass of the title instead of at every tick.
        tileRect =
            QRect(wanted.left(), line.top(), std::max(wanted.width(), tileWidth), line.height()) &
            line;
        tile = QPixmap(tileRect.size() * ratio);
        tile.setDevicePixelRatio(ratio);
        tile.fill(Qt::transparent);
        tileOf = laidOut;
        tileColour = colour;
        QPainter painter(&tile);
        painter.setPen(colour);
        drawGlyphs(painter, laid, QPointF(line.topLeft() - tileRect.topLeft()),
                   QRectF(tileRect.translated(-line.topLeft())));
    }
    QPainter(this).drawPixmap(QRectF(wanted), tile,
                              QRectF(QPointF(wanted.topLeft() - tileRect.topLeft()) * ratio,
                                     QSizeF(wanted.size()) * ratio));
}
