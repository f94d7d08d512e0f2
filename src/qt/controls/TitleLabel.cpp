#include "TitleLabel.h"

#include <QEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QTextLayout>
#include <QtMath>

#include <algorithm>
#include <limits>
#include <numeric>

namespace {

// A piece holds at least this many characters (more, up to the next place it may break).
constexpr qsizetype pieceCharacters = 64;

// Whether the text's order on the screen depends on all of it: it holds a right-to-left letter
// or an embedding that may turn the direction.
bool needsWholeText(const QString& text)
{
    return std::any_of(text.cbegin(), text.cend(), [](QChar c) {
        switch (c.direction()) {
        case QChar::DirR:
        case QChar::DirAL:
        case QChar::DirAN:
        case QChar::DirRLE:
        case QChar::DirRLO:
        case QChar::DirRLI:
        case QChar::DirFSI:
            return true;
        default:
            return false;
        }
    });
}

// Where the piece that begins at from ends: after at least pieceCharacters, at the first place
// where the glyphs on either side do not depend on each other (after a blank, before a letter
// that is no combining mark; between two Chinese characters), or at the text's end.
qsizetype pieceEnd(const QString& text, qsizetype from)
{
    for (qsizetype i = from + pieceCharacters; i < text.size(); ++i) {
        const QChar before = text[i - 1], after = text[i];
        if (before.isSpace() && !after.isSpace() && !after.isMark())
            return i;
        if (before.script() == QChar::Script_Han && after.script() == QChar::Script_Han)
            return i;
    }
    return text.size();
}

// Lays the next piece out on one line, as QLabel draws a plain text without line breaks, to the
// right of the pieces before it and on their baseline.
void layOutPiece(TitleLabel::Layout& laid, QPaintDevice* device)
{
    const qsizetype end =
        laid.inPieces ? pieceEnd(laid.text, laid.laidOutTo) : qsizetype(laid.text.size());
    QTextLayout layout(laid.text.mid(laid.laidOutTo, end - laid.laidOutTo), laid.font, device);
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    if (line.isValid()) {
        line.setLineWidth(std::numeric_limits<int>::max() / 256);
        line.setPosition(QPointF(0, 0));
    }
    layout.endLayout();
    const bool first = laid.laidOutTo == 0;
    laid.laidOutTo = end;
    if (!line.isValid())
        return;
    if (first) {
        laid.ascent = line.ascent();
        laid.lineHeight = line.height();
        laid.height = QRectF(0, 0, 1, line.height()).toAlignedRect().height();
    }
    // The glyphs' positions are kept on a baseline at 0.
    const QPointF offset(laid.width, -line.ascent());
    laid.width += line.naturalTextWidth();

    // Right-to-left runs hold their glyphs from right to left: each run is put in left-to-right
    // order once, so that a paint finds the glyphs of its part by a binary search.
    for (QGlyphRun run : layout.glyphRuns()) {
        const QList<quint32> glyphs = run.glyphIndexes();
        QList<QPointF> positions = run.positions();
        for (QPointF& position : positions)
            position += offset;
        QList<int> order(positions.size());
        std::iota(order.begin(), order.end(), 0);
        std::stable_sort(order.begin(), order.end(),
                         [&](int a, int b) { return positions[a].x() < positions[b].x(); });
        QList<quint32> sortedGlyphs;
        QList<QPointF> sortedPositions;
        sortedGlyphs.reserve(order.size());
        sortedPositions.reserve(order.size());
        for (int i : order) {
            sortedGlyphs.append(glyphs[i]);
            sortedPositions.append(positions[i]);
        }
        run.setGlyphIndexes(sortedGlyphs);
        run.setPositions(sortedPositions);
        laid.runs.append(run);
    }
}

// Lays pieces out until they reach x or the text's end.
void layOutThrough(TitleLabel::Layout& laid, qreal x, QPaintDevice* device)
{
    while (laid.laidOutTo < laid.text.size() && (laid.width <= x || !laid.inPieces))
        layOutPiece(laid, device);
}

// Draws the glyphs laid out that fall in part (in the text's own coordinates), with the text's
// origin at origin.
void drawGlyphs(QPainter& painter, const TitleLabel::Layout& laid, QPointF origin, QRectF part)
{
    // A glyph may reach beyond its advance (an italic, a wide accent): a margin of the line's
    // height on either side takes those in.
    const qreal reach = laid.height;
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

// The laid-out text most recently made: the title's shadow shows the same text in the same font
// and takes it instead of laying the text out again.
std::weak_ptr<TitleLabel::Layout> lastLayout;

} // namespace

QSize TitleLabel::Layout::size() const
{
    return QSize(qCeil(width), height);
}

TitleLabel::Layout& TitleLabel::layout() const
{
    if (laidOut && laidOut->text == text() && laidOut->font == font())
        return *laidOut;
    auto last = lastLayout.lock();
    if (last && last->text == text() && last->font == font()) {
        laidOut = std::move(last);
        return *laidOut;
    }
    laidOut = std::make_shared<Layout>();
    laidOut->text = text();
    laidOut->font = font();
    laidOut->inPieces = !needsWholeText(laidOut->text);
    lastLayout = laidOut;
    return *laidOut;
}

qreal TitleLabel::reachNeeded() const
{
    // The strip's right edge seen from here, and a tile beyond it: the next moves need no more.
    const QWidget* strip = parentWidget();
    return (strip ? strip->width() - x() : 0) + tileWidth;
}

QSize TitleLabel::sizeHint() const
{
    if (text().isEmpty())
        return QLabel::sizeHint();
    Layout& laid = layout();
    layOutThrough(laid, reachNeeded(), const_cast<TitleLabel*>(this));
    return laid.size().grownBy(contentsMargins());
}

void TitleLabel::moveEvent(QMoveEvent* event)
{
    QLabel::moveEvent(event);
    // Moved left by the marquee, the label lays out what comes into the strip and grows by it.
    if (text().isEmpty())
        return;
    Layout& laid = layout();
    const qreal before = laid.width;
    layOutThrough(laid, reachNeeded(), this);
    if (laid.width > before)
        resize(laid.size().grownBy(contentsMargins()).width(), height());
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
    const QRect line(box.topLeft(), QSize(laid.size().width(), box.height()));
    // The baseline on a whole pixel, where QPainter::drawText puts it.
    const QPointF origin(box.left(),
                         qCeil(box.top() + (box.height() - laid.lineHeight) / 2 + laid.ascent));
    // Only the part being painted is drawn: the rest of a long title lies outside the strip.
    const QRect wanted = event->rect() & line;
    if (wanted.isEmpty())
        return;
    const qreal ratio = devicePixelRatioF();
    const QColor colour = palette().color(QPalette::WindowText);
    if (tileOf != laidOut || tileWidthOf != laid.width || tileColour != colour ||
        tile.devicePixelRatio() != ratio || !tileRect.contains(wanted)) {
        // A piece of the text from the left of what is wanted on, some strips wide: the marquee
        // then copies from it for many ticks before the next piece is drawn, and each glyph is
        // drawn about once a pass of the title instead of at every tick. The first paint draws
        // only what it shows, so that the window shows as soon for a long title as for a short
        // one.
        const int wide = tile.isNull() ? wanted.width() : std::max(wanted.width(), tileWidth);
        tileRect = QRect(wanted.left(), line.top(), wide, line.height()) & line;
        tile = QPixmap(tileRect.size() * ratio);
        tile.setDevicePixelRatio(ratio);
        tile.fill(Qt::transparent);
        tileOf = laidOut;
        tileWidthOf = laid.width;
        tileColour = colour;
        QPainter painter(&tile);
        painter.setPen(colour);
        drawGlyphs(painter, laid, origin - tileRect.topLeft(),
                   QRectF(tileRect).translated(-origin));
    }
    QPainter(this).drawPixmap(QRectF(wanted), tile,
                              QRectF(QPointF(wanted.topLeft() - tileRect.topLeft()) * ratio,
                                     QSizeF(wanted.size()) * ratio));
}
