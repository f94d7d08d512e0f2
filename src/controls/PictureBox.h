#pragma once

#include <QImage>
#include <QPixmap>
#include <QWidget>

#include <memory>

class JpegImage;

// A picture control: shows a fixed picture or a JPEG picture, at its natural size from the
// top-left corner or stretched over the whole control, without keeping proportions. A JPEG
// picture is decoded when it is first painted. Mouse presses, moves and releases are passed on
// as signals so that the owning window decides what they do.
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
    QPixmap pixmap;
    std::shared_ptr<JpegImage> jpegPicture;
    QString jpegFileName;
    QString pictureFileName;
    bool stretched = false;
    // The JPEG picture scaled to the control, and the decoded picture it was made from.
    QImage scaled;
    const QImage* scaledFrom = nullptr;
};
