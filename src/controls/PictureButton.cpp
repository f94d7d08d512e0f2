/*
 * Draws a button from a strip of one to four images side by side, choosing the image by the
 * button's state. Changing the strip or the count only marks the cut images as stale; ensureImages
 * cuts them again at the next paint or size query. A strip that is not set leaves a plain
 * background and a 16 x 16 size hint.
 */
#include "PictureButton.h"

#include "Pictures.h"

#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>

PictureButton::PictureButton(QWidget* parent) : QAbstractButton(parent)
{
    setFocusPolicy(Qt::StrongFocus);
}

void PictureButton::setGlyph(const QPixmap& glyph)
{
    strip = glyph;
    cutImages();
}

void PictureButton::setGlyphFile(const QString& fileName)
{
    glyphFileName = fileName;
    setGlyph(loadPicture(fileName));
}

void PictureButton::setNumGlyphs(int count)
{
    glyphCount = qBound(1, count, 4);
    cutImages();
}

void PictureButton::cutImages()
{
    // Cut when first shown: the strip and the number of images are set one after the other.
    images.clear();
    imagesCut = false;
    update();
}

void PictureButton::ensureImages() const
{
    if (imagesCut)
        return;
    imagesCut = true;
    images.clear();
    if (strip.isNull())
        return;
    QImage source = strip.toImage().convertToFormat(QImage::Format_ARGB32);
    // The bottom-left pixel names the transparent colour; each pixel of exactly that value, alpha
    // included, is cleared in the whole strip.
    const QRgb transparent = source.pixel(0, source.height() - 1);
    for (int y = 0; y < source.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(source.scanLine(y));
        for (int x = 0; x < source.width(); ++x)
            if (row[x] == transparent)
                row[x] = 0;
    }
    // The width of one image is counted in the strip's own units, so a twice-size strip is cut at
    // the same places as the normal one.
    const int ratio = qMax(1, qRound(strip.devicePixelRatio()));
    // Dividing by the ratio first keeps each cut on a whole unit: 66 pixels at ratio 2 with 2
    // images give 33 / 2 = 16 units, so 32 pixels each, and the last 2 pixels are left out.
    const int width = source.width() / ratio / glyphCount * ratio;
    for (int i = 0; i < glyphCount; ++i) {
        images.append(source.copy(i * width, 0, width, source.height()));
        images.back().setDevicePixelRatio(strip.devicePixelRatio());
    }
}

QImage PictureButton::currentImage() const
{
    ensureImages();
    if (images.isEmpty())
        return {};
    // The strip's order is normal, disabled, pressed. A strip too short for the state falls back
    // to the normal image.
    int index = 0;
    if (!isEnabled())
        index = 1;
    else if (isDown())
        index = 2;
    return index < images.size() ? images[index] : images[0];
}

QSize PictureButton::sizeHint() const
{
    ensureImages();
    return images.isEmpty() ? QSize(16, 16) : images.first().deviceIndependentSize().toSize();
}

void PictureButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Button));
    const QImage image = currentImage();
    if (!image.isNull()) {
        const QSize size = image.deviceIndependentSize().toSize();
        const QPoint corner((width() - size.width()) / 2, (height() - size.height()) / 2);
        painter.drawImage(corner, image);
    }
    if (hasFocus()) {
        QPen pen(palette().color(QPalette::ButtonText), 1, Qt::DotLine);
        painter.setPen(pen);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF inner = QRectF(rect()).adjusted(3.5, 3.5, -3.5, -3.5);
        const qreal radius = qMin(inner.width(), inner.height()) / 2;
        painter.drawRoundedRect(inner, radius, radius);
    }
}

void PictureButton::keyPressEvent(QKeyEvent* event)
{
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && isEnabled()) {
        // Shows the button pressed for a moment and then clicks it, as a mouse click would look.
        animateClick();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}
