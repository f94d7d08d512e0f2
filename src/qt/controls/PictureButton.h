#pragma once

#include <QAbstractButton>
#include <QImage>
#include <QPixmap>

// A button that shows a picture from a strip of images side by side: the first when normal, the
// second when disabled, the third while pressed. Each image is the strip's width divided by the
// number of images (the remainder dropped). Pixels of the strip's bottom-left colour are drawn
// transparent, so the button face shows through them. Space and Enter press the button when it
// has the focus, and the focus is drawn as a dotted outline.
class PictureButton : public QAbstractButton
{
    Q_OBJECT
    Q_PROPERTY(QPixmap glyph READ glyph WRITE setGlyph)
    Q_PROPERTY(QString glyphFile READ glyphFile WRITE setGlyphFile)
    Q_PROPERTY(int numGlyphs READ numGlyphs WRITE setNumGlyphs)

public:
    explicit PictureButton(QWidget* parent = nullptr);

    QPixmap glyph() const { return strip; }
    void setGlyph(const QPixmap& glyph);

    // Takes the strip from a file, in its twice-size version on a screen scaled by two.
    QString glyphFile() const { return glyphFileName; }
    void setGlyphFile(const QString& fileName);
    int numGlyphs() const { return glyphCount; }
    void setNumGlyphs(int count);

    // The image shown in the button's present state, transparency applied.
    QImage currentImage() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void cutImages();
    void ensureFaces() const;
    // Where the image for the present state lies in `faces`; empty when there is none.
    QRect currentFace() const;

    QPixmap strip;
    QString glyphFileName;
    int glyphCount = 1;
    // The strip with its transparent colour made transparent, and the width of one image in it,
    // made when first needed.
    mutable QImage faces;
    mutable int faceWidth = 0;
    mutable bool facesMade = false;
};
