#pragma once

#include <QImage>
#include <QPixmap>
#include <QWidget>

#include <memory>

class JpegImage;

// A picture control: shows a fixed picture or a JPEG picture, at its natural size from the
// top-left corner or stretched over the whole control, without keeping proportions. A JPEG
// picture is decoded right after the paint that first needs it (that paint leaves the control
// empty), at the smallest scale that still covers the control when stretched. Mouse presses, moves
// and releases are passed on as signals so that the owning window decides what they do.
class PictureBox : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(QPixmap picture READ picture WRITE setPicture)
    Q_PROPERTY(QString pictureFile READ pictureFile WRITE setPictureFile)
    Q_PROPERTY(bool stretch READ stretch WRITE setStretch)
    Q_PROPERTY(QString jpegFile READ jpegFile WRITE setJpegFile)

public:
    explicit PictureBox(QWidget* parent = nullptr);
    ~PictureBox() override;

    QPixmap picture() const { return pixmap; }
    void setPicture(const QPixmap& picture);

    // Shows the picture of a file, in its twice-size version on a screen scaled by two.
    QString pictureFile() const { return pictureFileName; }
    void setPictureFile(const QString& fileName);

    // Shows `jpeg` instead of the fixed picture; the control keeps its own reference to it.
    void setJpeg(std::shared_ptr<JpegImage> jpeg);
    const std::shared_ptr<JpegImage>& jpeg() const { return jpegPicture; }

    // Shows the JPEG picture of a file (a resource of the program, say), decoded by the same
    // route as the cover and only when first painted.
    QString jpegFile() const { return jpegFileName; }
    void setJpegFile(const QString& fileName);

    bool stretch() const { return stretched; }
    void setStretch(bool on);

    // Whether anything is shown.
    bool hasPicture() const { return jpegPicture || !pixmap.isNull(); }

signals:
    void mousePressed(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, QPoint position);
    void mouseMoved(QPoint globalPosition);
    void mouseReleased(Qt::MouseButton button);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    // The size in device pixels the JPEG picture is drawn at: the control's when stretched, the
    // picture's own (an empty size) otherwise.
    QSize jpegTarget() const;
    // Decodes the JPEG picture for the control as it is now, and repaints.
    void prepareJpeg();

    QPixmap pixmap;
    std::shared_ptr<JpegImage> jpegPicture;
    QString jpegFileName;
    QString pictureFileName;
    bool stretched = false;
    // The JPEG picture as it is drawn (scaled to the control when stretched), whether it was made
    // for the present picture, and the target it was made for.
    QImage shown;
    bool shownReady = false;
    QSize shownFor;
    bool preparePending = false;
};
