// The floor for the launcher's start-up: the least Qt Widgets program that shows the launcher's
// window with the same pixels. One frameless widget, shaped by Qt's own mask route, paints the
// skin, the cover scaled into its square, the logo, the button pictures, the close picture and the
// title in the same font; nothing else (no settings file, no controls, no timer).
//
//   floor_window <cover.jpg> <title>

#include <QApplication>
#include <QBitmap>
#include <QImageReader>
#include <QPainter>
#include <QWidget>

static void registerPictures()
{
    Q_INIT_RESOURCE(launcher);
}

namespace {

class Floor : public QWidget
{
public:
    Floor(QString coverPath, QString title)
        : QWidget(nullptr, Qt::FramelessWindowHint), coverPath(std::move(coverPath)),
          title(std::move(title))
    {
        setWindowTitle(QStringLiteral("floor window"));
        setGeometry(200, 130, 582, 496);
        skin = QPixmap(QStringLiteral(":/skin.bmp"));
        setMask(QBitmap::fromImage(skin.toImage().createMaskFromColor(qRgb(0, 255, 0))));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), QColor(113, 113, 255));
        p.drawPixmap(0, 0, skin);

        QImageReader cover(coverPath);
        cover.setScaledSize(QSize(301, 319));
        p.drawImage(19, 54, cover.read());
        p.drawImage(QRect(371, 215, 169, 82), QImage(QStringLiteral(":/logo.jpg")));

        const char* strips[] = {":/btn_powerdvd.bmp", ":/btn_gdivx.bmp", ":/btn_wmp.bmp",
                                ":/btn_systempack.bmp", ":/btn_iniedit.bmp"};
        const int tops[] = {68, 116, 164, 302, 354};
        for (int i = 0; i < 5; ++i) {
            QPixmap strip(QString::fromLatin1(strips[i]));
            strip.setMask(strip.createMaskFromColor(QColor(255, 0, 255)));
            p.drawPixmap(367, tops[i] - 3, strip, 0, 0, 173, 31);
        }
        p.drawPixmap(552, 16, QPixmap(QStringLiteral(":/close.bmp")));

        p.setPen(QColor(128, 128, 128));
        p.setBrush(Qt::black);
        p.drawRect(80, 408, 453, 70);
        p.fillRect(87, 418, 438, 50, QColor(187, 200, 198));

        QFont caption(QStringLiteral("WenQuanYi Micro Hei Mono"));
        caption.setPixelSize(13);
        p.setFont(caption);
        p.setPen(Qt::gray);
        p.drawText(87 + 7, 418 + 5 + 11, QStringLiteral("片名："));
        p.setPen(Qt::black);
        p.drawText(87 + 5, 418 + 4 + 11, QStringLiteral("片名："));
        QFont big = caption;
        big.setPixelSize(24);
        big.setBold(true);
        p.setFont(big);
        p.setClipRect(87 + 40, 418 + 8, 393, 38);
        p.setPen(QColor(128, 128, 128));
        p.drawText(87 + 40 + 3, 418 + 8 + 10 + 20, title);
        p.setPen(Qt::black);
        p.drawText(87 + 40 + 1, 418 + 8 + 9 + 20, title);
    }

private:
    QString coverPath;
    QString title;
    QPixmap skin;
};

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    registerPictures();
    Floor window(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString(),
                 argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString());
    window.show();
    return app.exec();
}
