/*
 * Draws a button from one image strip, prepared lazily and then shared by painting, size hint and
 * image lookup. Setting the strip or the image count only discards the prepared copy and asks for
 * a repaint; the next use rebuilds it. All positions within that copy are in device pixels, and
 * are divided by the strip's pixel ratio for layout.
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
    // At least 1, because ensureFaces divides by this count.
    glyphCount = qBound(1, count, 4);
    cutImages();
}

void PictureButton::cutImages()
{
    // Made when first shown: the strip and the number of images are set one after the other.
    faces = QImage();
    facesMade = false;
    update();
}

void PictureButton::ensureFaces() const
{
    if (facesMade)
        return;
    // Set before the null check, so an empty strip is not tried again until cutImages clears the
    // flag.
    facesMade = true;
    faces = QImage();
    if (strip.isNull())
        return;
    faces = strip.toImage().convertToFormat(QImage::Format_ARGB32);
    // Read before the loop, which overwrites this very pixel with 0.
    const QRgb transparent = faces.pixel(0, faces.height() - 1);
    for (int y = 0; y < faces.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(faces.scanLine(y));
        for (int x = 0; x < faces.width(); ++x)
            if (row[x] == transparent)
                row[x] = 0;
    }
    // The width of one image is counted in the strip's own units, so a twice-size strip is cut at
    // the same places as the normal one.
    const int ratio = qMax(1, qRound(strip.devicePixelRatio()));
    // A 132-pixel strip at ratio 2 with 4 images gives 132 / 2 = 66, 66 / 4 = 16, 16 * 2 = 32
    // pixels each, where 132 / 4 would give 33.
    faceWidth = faces.width() / ratio / glyphCount * ratio;
}

QRect PictureButton::currentFace() const
{
    ensureFaces();
    if (faces.isNull() || faceWidth <= 0)
        return {};
    int index = 0;
    if (!isEnabled())
        index = 1;
    else if (isDown())
        index = 2;
    // A strip without an image for this state shows its first one: with two images, a pressed
    // button (index 2) falls back to 0.
    if (index >= glyphCount)
        index = 0;
    return QRect(index * faceWidth, 0, faceWidth, faces.height());
}

QImage PictureButton::currentImage() const
{
    const QRect face = currentFace();
    if (face.isEmpty())
        return {};
    QImage image = faces.copy(face);
    image.setDevicePixelRatio(strip.devicePixelRatio());
    return image;
}

QSize PictureButton::sizeHint() const
{
    ensureFaces();
    if (faces.isNull() || faceWidth <= 0)
        return QSize(16, 16);
    const qreal ratio = strip.devicePixelRatio();
    return QSizeF(faceWidth / ratio, faces.height() / ratio).toSize();
}

void PictureButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Button));
    // The face is drawn from the strip where it lies, not from a copy of its own.
    const QRect face = currentFace();
    if (!face.isEmpty()) {
        const qreal ratio = strip.devicePixelRatio();
        const QSize size = QSizeF(face.width() / ratio, face.height() / ratio).toSize();
        // A face larger than the button gets a negative corner, so it is cropped evenly on both
        // sides.
        const QPoint corner((width() - size.width()) / 2, (height() - size.height()) / 2);
        painter.drawImage(QRectF(corner, QSizeF(size)), faces, QRectF(face));
    }
    if (hasFocus()) {
        QPen pen(palette().color(QPalette::ButtonText), 1, Qt::DotLine);
        painter.setPen(pen);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF inner = QRectF(rect()).adjusted(3.5, 3.5, -3.5, -3.5);
        // Half the shorter side makes the ends semicircles: a 75 by 25 button has a 68 by 18
        // outline with radius 9.
        const qreal radius = qMin(inner.width(), inner.height()) / 2;
        painter.drawRoundedRect(inner, radius, radius);
    }
}

void PictureButton::keyPressEvent(QKeyEvent* event)
{
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && isEnabled()) {
        animateClick();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}
