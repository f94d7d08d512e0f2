/*
 * Paints one of two sources, a fixed pixmap or a shared JPEG, and the JPEG wins while it is set.
 * The setters store the source and ask for a repaint; decoding and scaling wait for paintEvent,
 * which keeps the scaled copy for later paints. Setting a pixmap drops the JPEG, whereas setting a
 * JPEG leaves the pixmap stored.
 */
#include "PictureBox.h"

#include "JpegImage.h"
#include "LauncherApplication.h"
#include "Pictures.h"

#include <QFile>
#include <QMouseEvent>
#include <QPainter>

PictureBox::PictureBox(QWidget* parent) : QWidget(parent) {}

PictureBox::~PictureBox() = default;

void PictureBox::setPicture(const QPixmap& picture)
{
    pixmap = picture;
    jpegPicture.reset();
    update();
}

void PictureBox::setJpeg(std::shared_ptr<JpegImage> jpeg)
{
    jpegPicture = std::move(jpeg);
    scaled = QImage();
    // Cleared together with the copy, because the next picture could be decoded at the address of
    // the old one and would then pass for it.
    scaledFrom = nullptr;
    update();
}

void PictureBox::setPictureFile(const QString& fileName)
{
    pictureFileName = fileName;
    setPicture(loadPicture(fileName));
}

void PictureBox::setJpegFile(const QString& fileName)
{
    jpegFileName = fileName;
    QFile file(pictureFileForScreen(fileName));
    // A file that cannot be opened leaves the current picture in place.
    if (file.open(QIODevice::ReadOnly))
        setJpeg(std::make_shared<JpegImage>(file.readAll()));
}

void PictureBox::setStretch(bool on)
{
    stretched = on;
    update();
}

void PictureBox::paintEvent(QPaintEvent*)
{
    if (!hasPicture())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    if (jpegPicture) {
        // The first paint decodes; a decoding error comes from here, once.
        const QImage* decoded = nullptr;
        LauncherApplication::guardedPaint(this, [&] { decoded = &jpegPicture->bitmap(); });
        if (!decoded || decoded->isNull())
            return;
        if (!stretched) {
            painter.drawImage(QPoint(0, 0), *decoded);
            return;
        }
        // A cover may be far larger than the control: it is scaled once, not on every paint.
        const QSize target = size() * devicePixelRatioF();
        if (scaled.isNull() || scaledFrom != decoded || scaled.size() != target) {
            scaled = decoded->scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
            // The copy is made in device pixels: a control of 100 x 50 at ratio 1.5 gets 150 x 75,
            // and this ratio makes it cover 100 x 50 again when drawn.
            scaled.setDevicePixelRatio(devicePixelRatioF());
            scaledFrom = decoded;
        }
        painter.drawImage(QPoint(0, 0), scaled);
        return;
    }
    if (stretched)
        painter.drawPixmap(rect(), pixmap);
    else
        painter.drawPixmap(QPoint(0, 0), pixmap);
}

void PictureBox::mousePressEvent(QMouseEvent* event)
{
    emit mousePressed(event->button(), event->modifiers(), event->position().toPoint());
}

void PictureBox::mouseMoveEvent(QMouseEvent* event)
{
    emit mouseMoved(event->globalPosition().toPoint());
}

void PictureBox::mouseReleaseEvent(QMouseEvent* event)
{
    emit mouseReleased(event->button());
}
