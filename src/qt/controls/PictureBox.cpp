#include "PictureBox.h"

#include "JpegImage.h"
#include "LauncherApplication.h"
#include "Pictures.h"
#include "QtPictures.h"

#include <QFile>
#include <QMouseEvent>
#include <QPainter>

PictureBox::PictureBox(QWidget* parent) : QWidget(parent) {}

PictureBox::~PictureBox() = default;

void PictureBox::setPicture(const QPixmap& picture)
{
    pixmap = picture;
    jpegPicture.reset();
    shown = QImage();
    shownReady = false;
    update();
}

void PictureBox::setJpeg(std::shared_ptr<JpegImage> jpeg)
{
    jpegPicture = std::move(jpeg);
    shown = QImage();
    shownReady = false;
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
    if (file.open(QIODevice::ReadOnly)) {
        const QByteArray bytes = file.readAll();
        setJpeg(
            std::make_shared<JpegImage>(std::string(bytes.constData(), std::size_t(bytes.size()))));
    }
}

void PictureBox::setStretch(bool on)
{
    stretched = on;
    update();
}

QSize PictureBox::jpegTarget() const
{
    return stretched ? size() * devicePixelRatioF() : QSize();
}

void PictureBox::paintEvent(QPaintEvent*)
{
    if (!hasPicture())
        return;
    if (jpegPicture) {
        // A JPEG picture is decoded after the paint that first needs it, so that the rest of the
        // window is on the screen while it decodes; this control follows as soon as it is done.
        if (!shownReady || shownFor != jpegTarget()) {
            if (!preparePending) {
                preparePending = true;
                QMetaObject::invokeMethod(this, &PictureBox::prepareJpeg, Qt::QueuedConnection);
            }
            return;
        }
        if (!shown.isNull())
            QPainter(this).drawImage(QPoint(0, 0), shown);
        return;
    }
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    if (stretched)
        painter.drawPixmap(rect(), pixmap);
    else
        painter.drawPixmap(QPoint(0, 0), pixmap);
}

void PictureBox::prepareJpeg()
{
    preparePending = false;
    if (!jpegPicture)
        return;
    const std::shared_ptr<JpegImage> jpeg = jpegPicture;
    const QSize target = jpegTarget();
    // Marked first: a decoding error is reported once, and the paints while the report is up
    // draw nothing instead of asking again.
    shownFor = target;
    shownReady = true;
    shown = QImage();
    Bitmap decoded;
    // A decoding error is raised here, by the first decoding, and reported once; what was decoded
    // before it is shown.
    LauncherApplication::guarded([&] {
        if (stretched)
            jpeg->decodeCovering(target.width(), target.height(), decoded);
        else
            decoded = jpeg->bitmap();
    });
    QImage picture = imageOf(std::move(decoded));
    if (jpegPicture != jpeg || !shownReady || shownFor != target)
        return; // replaced while the report was up
    if (stretched && !picture.isNull() && !target.isEmpty()) {
        // The decoded picture is only a little larger than the control; the full-size pixels of
        // a large cover are never held.
        if (picture.size() != target)
            picture = picture.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        picture.setDevicePixelRatio(devicePixelRatioF());
    }
    shown = std::move(picture);
    update();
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
