// Draws every picture the launcher ships with, and the demo's cover and movie, from code, and
// writes them into folders (assets/ and demo/ of the source tree). The output is the same on every
// run, so the committed files can be checked against a fresh run.
//
//   make_assets <assets folder> <demo folder>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace {

const QColor green(0, 255, 0);
const QColor magenta(255, 0, 255);
const QColor buttonBackdrop(38, 34, 104); // the skin behind the buttons

// Writes a 24-bit Windows bitmap with the 12-byte core header.
bool writeCoreBmp(const QImage& source, const QString& path)
{
    const QImage image = source.convertToFormat(QImage::Format_RGB32);
    const int stride = (image.width() * 3 + 3) & ~3;
    QByteArray bytes;
    const auto put16 = [&](quint16 v) { bytes.append(char(v & 0xFF)).append(char(v >> 8)); };
    const auto put32 = [&](quint32 v) {
        for (int i = 0; i < 4; ++i)
            bytes.append(char((v >> (8 * i)) & 0xFF));
    };
    bytes.append("BM");
    put32(quint32(14 + 12 + stride * image.height()));
    put32(0);
    put32(14 + 12);
    put32(12);
    put16(quint16(image.width()));
    put16(quint16(image.height()));
    put16(1);
    put16(24);
    for (int y = image.height() - 1; y >= 0; --y) {
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            bytes.append(char(qBlue(row[x])))
                .append(char(qGreen(row[x])))
                .append(char(qRed(row[x])));
        bytes.append(QByteArray(stride - image.width() * 3, '\0'));
    }
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QFont uiFont(int pixelSize, bool bold = true)
{
    QFont font;
    font.setFamilies({QStringLiteral("DejaVu Sans"), QStringLiteral("WenQuanYi Micro Hei")});
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    font.setHintingPreference(QFont::PreferFullHinting);
    return font;
}

// The green cut-outs beside the rounded ends of the bottom bar: for each of the 60 rows, how many
// pixels of each side are green. The ends are quarter-rounded and then evened out so that both
// corners together hold exactly 1130 pixels.
std::vector<int> cornerProfile()
{
    constexpr int rows = 60;
    constexpr double radius = 30;
    std::vector<int> profile(rows);
    int total = 0;
    for (int r = 0; r < rows; ++r) {
        const double dy = std::abs(r + 0.5 - rows / 2.0);
        profile[r] =
            3 + int(std::lround(radius - std::sqrt(std::max(0.0, radius * radius - dy * dy))));
        total += profile[r];
    }
    // Even the sum out on the straightest rows, one pixel at a time from the middle outwards.
    int step = 0;
    while (total != 565) {
        const int r = rows / 2 + ((step % 2) ? -(step / 2 + 1) : step / 2);
        profile[r] += total < 565 ? 1 : -1;
        total += total < 565 ? 1 : -1;
        ++step;
    }
    return profile;
}

QImage drawSkin(int scale)
{
    QImage image(580 * scale, 496 * scale, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(scale, scale);

    // The blue-violet face.
    QLinearGradient face(0, 0, 0, 496);
    face.setColorAt(0, QColor(104, 98, 232));
    face.setColorAt(0.55, QColor(78, 70, 200));
    face.setColorAt(1, QColor(56, 48, 160));
    p.fillRect(image.rect(), face);

    // Title band at the top, with a thin highlight underneath.
    QLinearGradient band(0, 0, 0, 44);
    band.setColorAt(0, QColor(40, 34, 110));
    band.setColorAt(1, QColor(66, 56, 164));
    p.fillRect(QRect(0, 0, 580, 44), band);
    p.fillRect(QRect(0, 44, 580, 2), QColor(150, 146, 255));
    p.setPen(QColor(236, 236, 255));
    p.setFont(uiFont(17));
    p.drawText(QRect(20, 0, 400, 44), Qt::AlignVCenter | Qt::AlignLeft,
               QStringLiteral("MOVIE LAUNCHER"));
    p.setPen(QColor(178, 174, 255));
    p.setFont(uiFont(11, false));
    p.drawText(QRect(206, 2, 300, 44), Qt::AlignVCenter | Qt::AlignLeft,
               QStringLiteral("影片播放選單"));
    // A dark seat for the close button.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(30, 26, 86));
    p.drawRoundedRect(QRectF(546.5, 10.5, 28, 28), 6, 6);

    // Framed square for the cover (the cover sits at 19, 54, 301 x 319).
    QPainterPath coverFrame;
    coverFrame.addRoundedRect(QRectF(9.5, 44.5 + 4, 321, 337), 10, 10);
    p.setBrush(QColor(30, 26, 86));
    p.setPen(QPen(QColor(168, 164, 255), 2));
    p.drawPath(coverFrame);
    p.setPen(QPen(QColor(20, 16, 60), 1));
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRectF(17.5, 52.5, 303, 321));

    // Rounded frame for the buttons at the right, with the logo seat in it.
    p.setBrush(buttonBackdrop);
    p.setPen(QPen(QColor(168, 164, 255), 2));
    p.drawRoundedRect(QRectF(351.5, 52.5, 206, 342), 18, 18);
    p.setPen(QPen(QColor(90, 84, 190), 1));
    p.drawLine(QPointF(364, 203.5), QPointF(545, 203.5));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(250, 250, 255));
    p.drawRoundedRect(QRectF(367, 211, 177, 90), 6, 6);

    // The orange bar at the bottom, with a play symbol at its left end.
    QLinearGradient bar(0, 436, 0, 496);
    bar.setColorAt(0, QColor(255, 178, 64));
    bar.setColorAt(0.5, QColor(245, 132, 20));
    bar.setColorAt(1, QColor(200, 92, 8));
    p.fillRect(QRect(0, 436, 580, 60), bar);
    p.fillRect(QRect(0, 436, 580, 1), QColor(255, 214, 140));
    p.setBrush(QColor(255, 255, 255));
    p.setPen(QPen(QColor(150, 64, 0), 1.5));
    p.drawEllipse(QPointF(44, 466), 19, 19);
    QPainterPath play;
    play.moveTo(38, 456);
    play.lineTo(38, 476);
    play.lineTo(55, 466);
    play.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(230, 110, 10));
    p.drawPath(play);
    p.setBrush(QColor(255, 240, 214));
    for (int i = 0; i < 3; ++i)
        p.drawEllipse(QPointF(546 + i * 10, 466), 3, 3);
    p.end();

    // Anything that came out as pure green by chance is nudged off it, then the corners are cut.
    for (int y = 0; y < image.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            if (row[x] == green.rgb())
                row[x] = qRgb(0, 254, 0);
    }
    // At twice the size each cut pixel is a 2 x 2 block, so both pictures have the same outline.
    const std::vector<int> profile = cornerProfile();
    for (int r = 0; r < int(profile.size()); ++r)
        for (int dy = 0; dy < scale; ++dy) {
            auto* row = reinterpret_cast<QRgb*>(image.scanLine((436 + r) * scale + dy));
            for (int i = 0; i < profile[r] * scale; ++i) {
                row[i] = green.rgb();
                row[580 * scale - 1 - i] = green.rgb();
            }
        }
    return image;
}

enum class ButtonState
{
    Normal,
    Disabled,
    Pressed,
    Hot
};

// One pill face, 173 x 31, on magenta; the pill covers rows 4 to 27, as the 25-pixel button
// shows the middle of the image.
QImage drawPill(const QString& label, ButtonState state, int scale)
{
    QImage layer(173 * scale, 31 * scale, QImage::Format_ARGB32_Premultiplied);
    layer.fill(Qt::transparent);
    QPainter p(&layer);
    p.scale(scale, scale);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const QRectF pill(1, 4, 172, 24);
    QPainterPath path;
    path.addRoundedRect(pill, 15.5, 12);

    QColor top, bottom, text, rim;
    switch (state) {
    case ButtonState::Normal:
        top = QColor(255, 190, 84), bottom = QColor(226, 104, 8), text = Qt::white,
        rim = QColor(255, 232, 180);
        break;
    case ButtonState::Disabled:
        top = QColor(170, 170, 182), bottom = QColor(118, 118, 132), text = QColor(210, 210, 218),
        rim = QColor(196, 196, 206);
        break;
    case ButtonState::Pressed:
        top = QColor(196, 88, 4), bottom = QColor(244, 150, 50), text = QColor(255, 244, 226),
        rim = QColor(150, 64, 0);
        break;
    case ButtonState::Hot:
        top = QColor(255, 214, 120), bottom = QColor(240, 128, 24), text = Qt::white,
        rim = QColor(255, 246, 220);
        break;
    }
    QLinearGradient fill(0, pill.top(), 0, pill.bottom());
    fill.setColorAt(0, top);
    fill.setColorAt(1, bottom);
    p.fillPath(path, fill);
    p.setPen(QPen(rim, 1));
    p.drawPath(path.translated(0, 0));
    // A soft gloss on the upper half.
    QPainterPath gloss;
    gloss.addRoundedRect(QRectF(8, 5.5, 158, 9), 4.5, 4.5);
    p.fillPath(gloss, QColor(255, 255, 255, state == ButtonState::Pressed ? 24 : 60));

    p.setFont(uiFont(12));
    const QRectF textRect = pill.translated(state == ButtonState::Pressed ? 1 : 0,
                                            state == ButtonState::Pressed ? 1 : 0);
    p.setPen(QColor(0, 0, 0, state == ButtonState::Disabled ? 40 : 90));
    p.drawText(textRect.translated(1, 1), Qt::AlignCenter, label);
    p.setPen(text);
    p.drawText(textRect, Qt::AlignCenter, label);
    p.end();

    // Edge pixels are blended with the skin behind the buttons; untouched pixels become magenta.
    QImage out(layer.size(), QImage::Format_RGB32);
    for (int y = 0; y < out.height(); ++y) {
        const auto* src = reinterpret_cast<const QRgb*>(layer.constScanLine(y));
        auto* dst = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x) {
            const int a = qAlpha(src[x]);
            if (a == 0) {
                dst[x] = magenta.rgb();
                continue;
            }
            const auto mix = [&](int premultiplied, int backdrop) {
                return qMin(255, premultiplied + backdrop * (255 - a) / 255);
            };
            dst[x] = qRgb(mix(qRed(src[x]), buttonBackdrop.red()),
                          mix(qGreen(src[x]), buttonBackdrop.green()),
                          mix(qBlue(src[x]), buttonBackdrop.blue()));
            if (dst[x] == magenta.rgb())
                dst[x] = qRgb(254, 0, 255);
        }
    }
    return out;
}

QImage drawStrip(const QString& label, int scale)
{
    QImage strip(695 * scale, 31 * scale, QImage::Format_RGB32);
    strip.fill(magenta);
    QPainter p(&strip);
    const ButtonState states[] = {ButtonState::Normal, ButtonState::Disabled, ButtonState::Pressed,
                                  ButtonState::Hot};
    for (int i = 0; i < 4; ++i)
        p.drawImage(i * 173 * scale, 0, drawPill(label, states[i], scale));
    return strip;
}

QImage drawClose(int scale)
{
    const QColor transparent(203, 0, 9);
    QImage image(15 * scale, 15 * scale, QImage::Format_RGB32);
    image.fill(QColor(214, 28, 36));
    QPainter p(&image);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(150, 10, 16));
    p.drawRect(0, 0, 15 * scale, scale);
    p.drawRect(0, 14 * scale, 15 * scale, scale);
    p.drawRect(0, 0, scale, 15 * scale);
    p.drawRect(14 * scale, 0, scale, 15 * scale);
    p.setRenderHint(QPainter::Antialiasing, scale > 1);
    p.setPen(QPen(Qt::white, 2 * scale, Qt::SolidLine, Qt::SquareCap));
    p.scale(scale, scale);
    if (scale > 1) {
        p.drawLine(QPointF(4.5, 4.5), QPointF(10.5, 10.5));
        p.drawLine(QPointF(10.5, 4.5), QPointF(4.5, 10.5));
    } else {
        p.setPen(QPen(Qt::white, 2, Qt::SolidLine, Qt::SquareCap));
        p.drawLine(4, 4, 10, 10);
        p.drawLine(10, 4, 4, 10);
    }
    p.end();
    // The four corners and the pixel above the bottom-left one take the transparent colour, which
    // rounds the square off against the button face.
    for (const QPoint pt :
         {QPoint(0, 14), QPoint(0, 0), QPoint(14, 0), QPoint(14, 14), QPoint(0, 13)})
        for (int dy = 0; dy < scale; ++dy)
            for (int dx = 0; dx < scale; ++dx)
                image.setPixel(pt.x() * scale + dx, pt.y() * scale + dy, transparent.rgb());
    return image;
}

QImage drawLogo(int scale)
{
    QImage image(266 * scale, 87 * scale, QImage::Format_RGB32);
    image.fill(QColor(250, 250, 255));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(scale, scale);
    // Emblem: a film frame with a play triangle.
    QLinearGradient disc(10, 10, 74, 76);
    disc.setColorAt(0, QColor(92, 84, 226));
    disc.setColorAt(1, QColor(40, 32, 130));
    p.setPen(Qt::NoPen);
    p.setBrush(disc);
    p.drawRoundedRect(QRectF(10, 12, 64, 63), 14, 14);
    p.setBrush(QColor(250, 250, 255));
    for (int i = 0; i < 4; ++i) {
        p.drawRect(QRectF(15, 18 + i * 15, 5, 7));
        p.drawRect(QRectF(64, 18 + i * 15, 5, 7));
    }
    QPainterPath play;
    play.moveTo(34, 29);
    play.lineTo(34, 58);
    play.lineTo(58, 43.5);
    play.closeSubpath();
    p.setBrush(QColor(255, 150, 30));
    p.drawPath(play);
    // Word mark.
    p.setPen(QColor(44, 36, 140));
    p.setFont(uiFont(30));
    p.drawText(QRect(84, 10, 180, 44), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Corvale"));
    p.setPen(QColor(230, 110, 10));
    p.setFont(uiFont(13, false));
    p.drawText(QRect(86, 52, 180, 24), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("VIDEO  CODEC"));
    return image;
}

// The demo movie's cover: a poster of a night sky over hills, with the title.
QImage drawDemoCover()
{
    QImage image(301, 319, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, 319);
    sky.setColorAt(0, QColor(8, 10, 40));
    sky.setColorAt(0.6, QColor(46, 30, 96));
    sky.setColorAt(1, QColor(210, 96, 40));
    p.fillRect(image.rect(), sky);
    quint32 state = 7;
    const auto next = [&state](int range) {
        state = state * 1664525u + 1013904223u;
        return int((state >> 8) % quint32(range));
    };
    for (int i = 0; i < 140; ++i) {
        const int shade = 150 + next(105);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(shade, shade, 255));
        const qreal r = 0.4 + next(10) / 10.0;
        p.drawEllipse(QPointF(next(301), next(200)), r, r);
    }
    p.setBrush(QColor(255, 236, 200));
    p.drawEllipse(QPointF(222, 70), 26, 26);
    p.setBrush(QColor(18, 12, 30));
    QPainterPath hills;
    hills.moveTo(0, 319);
    hills.lineTo(0, 250);
    hills.cubicTo(60, 215, 110, 270, 170, 240);
    hills.cubicTo(220, 215, 260, 235, 301, 225);
    hills.lineTo(301, 319);
    hills.closeSubpath();
    p.drawPath(hills);
    p.setPen(QColor(255, 232, 190));
    p.setFont(uiFont(30));
    p.drawText(QRect(0, 110, 301, 50), Qt::AlignCenter, QStringLiteral("星際旅程"));
    p.setFont(uiFont(14, false));
    p.drawText(QRect(0, 156, 301, 30), Qt::AlignCenter, QStringLiteral("STARBOUND · THE WAY HOME"));
    return image;
}

// One frame of the demo movie: the cover's night sky, a shooting star crossing it, and the title
// fading in; `time` runs from 0 to 1 over the movie.
QImage drawDemoFrame(double time)
{
    constexpr int width = 320, height = 240;
    QImage image(width, height, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, height);
    sky.setColorAt(0, QColor(8, 10, 40));
    sky.setColorAt(0.6, QColor(46, 30, 96));
    sky.setColorAt(1, QColor(210, 96, 40));
    p.fillRect(image.rect(), sky);
    quint32 state = 11;
    const auto next = [&state](int range) {
        state = state * 1664525u + 1013904223u;
        return int((state >> 8) % quint32(range));
    };
    p.setPen(Qt::NoPen);
    for (int i = 0; i < 60; ++i) {
        const int shade = 150 + next(105);
        p.setBrush(QColor(shade, shade, 255));
        p.drawEllipse(QPointF(next(width), next(150)), 1.0, 1.0);
    }
    // The moon rises a little.
    p.setBrush(QColor(255, 236, 200));
    p.drawEllipse(QPointF(236, 70 - 20 * time), 22, 22);
    // The shooting star and its tail.
    const QPointF head(30 + 260 * time, 30 + 60 * time);
    QLinearGradient tail(head - QPointF(60, 14), head);
    tail.setColorAt(0, QColor(255, 255, 255, 0));
    tail.setColorAt(1, QColor(255, 255, 255, 230));
    p.setPen(QPen(QBrush(tail), 3, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(head - QPointF(60, 14), head);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(18, 12, 30));
    QPainterPath hills;
    hills.moveTo(0, height);
    hills.lineTo(0, 190);
    hills.cubicTo(64, 160, 117, 210, 181, 186);
    hills.cubicTo(234, 166, 277, 182, 320, 174);
    hills.lineTo(width, height);
    hills.closeSubpath();
    p.drawPath(hills);
    p.setPen(QColor(255, 232, 190, int(255 * std::min(1.0, time * 2))));
    p.setFont(uiFont(28));
    p.drawText(QRect(0, 84, width, 44), Qt::AlignCenter, QStringLiteral("星際旅程"));
    p.setFont(uiFont(11, false));
    p.drawText(QRect(0, 126, width, 24), Qt::AlignCenter, QStringLiteral("DEMO · 示範影片"));
    return image;
}

// The demo movie: a few seconds of Motion JPEG in an AVI file, which the common players open.
// Each frame is a JPEG picture in a "00dc" chunk of the "movi" list, found through the index.
bool writeDemoMovie(const QString& path)
{
    constexpr int width = 320, height = 240, framesPerSecond = 10, frameCount = 40;
    QList<QByteArray> frames;
    int largest = 0;
    for (int i = 0; i < frameCount; ++i) {
        QByteArray jpeg;
        QBuffer buffer(&jpeg);
        buffer.open(QIODevice::WriteOnly);
        if (!drawDemoFrame(i / double(frameCount - 1)).save(&buffer, "JPEG", 60))
            return false;
        largest = std::max(largest, int(jpeg.size()));
        frames.append(jpeg);
    }
    QByteArray bytes;
    const auto put16 = [&](quint16 v) { bytes.append(char(v & 0xFF)).append(char(v >> 8)); };
    const auto put32 = [&](quint32 v) {
        for (int i = 0; i < 4; ++i)
            bytes.append(char((v >> (8 * i)) & 0xFF));
    };
    const auto fourcc = [&](const char* code) { bytes.append(code, 4); };
    // Opens a chunk or list; the returned place gets its size when it is closed.
    const auto open = [&](const char* code, const char* listType = nullptr) {
        fourcc(code);
        const int sizeAt = int(bytes.size());
        put32(0);
        if (listType)
            fourcc(listType);
        return sizeAt;
    };
    // A chunk's size leaves out the byte that pads it to an even length.
    const auto close = [&](int sizeAt) {
        qToLittleEndian<quint32>(quint32(bytes.size() - sizeAt - 4), bytes.data() + sizeAt);
        if (bytes.size() % 2)
            bytes.append('\0');
    };

    const int riff = open("RIFF", "AVI ");
    const int hdrl = open("LIST", "hdrl");
    const int avih = open("avih");
    put32(1000000 / framesPerSecond);          // microseconds a frame
    put32(quint32(largest * framesPerSecond)); // bytes a second at most
    put32(0);                                  // padding granularity
    put32(0x10);                               // has an index
    put32(frameCount);
    put32(0);                // initial frames
    put32(1);                // streams
    put32(quint32(largest)); // suggested buffer size
    put32(width);
    put32(height);
    for (int i = 0; i < 4; ++i)
        put32(0);
    close(avih);
    const int strl = open("LIST", "strl");
    const int strh = open("strh");
    fourcc("vids");
    fourcc("MJPG");
    put32(0);                // flags
    put16(0), put16(0);      // priority, language
    put32(0);                // initial frames
    put32(1);                // scale
    put32(framesPerSecond);  // rate: frames a second is rate / scale
    put32(0);                // start
    put32(frameCount);       // length
    put32(quint32(largest)); // suggested buffer size
    put32(0xFFFFFFFF);       // quality: the default
    put32(0);                // sample size: frames vary
    put16(0), put16(0), put16(width), put16(height);
    close(strh);
    const int strf = open("strf");
    put32(40); // BITMAPINFOHEADER
    put32(width);
    put32(height);
    put16(1);
    put16(24);
    fourcc("MJPG");
    put32(width * height * 3);
    for (int i = 0; i < 4; ++i)
        put32(0);
    close(strf);
    close(strl);
    close(hdrl);
    const int movi = open("LIST", "movi");
    const int moviStart = movi; // offsets in the index count from the list's type code
    QList<QPair<quint32, quint32>> index;
    for (const QByteArray& frame : frames) {
        index.append({quint32(bytes.size() - (moviStart + 4)), quint32(frame.size())});
        const int chunk = open("00dc");
        bytes.append(frame);
        close(chunk);
    }
    close(movi);
    const int idx1 = open("idx1");
    for (const auto& [offset, size] : index) {
        fourcc("00dc");
        put32(0x10); // a key frame: every JPEG picture stands alone
        put32(offset);
        put32(size);
    }
    close(idx1);
    close(riff);
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// The application icon: office towers against a blue sky.
QImage drawIcon(int size)
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    // The 32-pixel icon is drawn on whole pixels; every other size smoothed.
    p.setRenderHint(QPainter::Antialiasing, size != 32);
    p.scale(size / 32.0, size / 32.0);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 128));
    p.drawRect(QRectF(1, 1, 30, 30));
    p.setBrush(QColor(0, 0, 255));
    p.drawRect(QRectF(2, 2, 28, 20));
    const struct
    {
        QRectF body;
        QColor colour;
    } towers[] = {{{4, 10, 8, 21}, QColor(128, 128, 128)},
                  {{12, 4, 9, 27}, QColor(192, 192, 192)},
                  {{21, 13, 8, 18}, QColor(128, 128, 128)}};
    for (const auto& tower : towers) {
        p.setBrush(tower.colour);
        p.drawRect(tower.body);
        p.setBrush(QColor(255, 255, 0));
        for (qreal y = tower.body.top() + 2; y < 29; y += 3)
            for (qreal x = tower.body.left() + 1.5; x + 2 < tower.body.right(); x += 3)
                p.drawRect(QRectF(x, y, 1.5, 1.5));
    }
    p.setBrush(QColor(0, 128, 0));
    p.drawRect(QRectF(1, 29, 30, 2));
    return image;
}

// A Windows icon file with the icon at each of `sizes`, in 32-bit colour with its alpha: the
// sizes Windows shows it at (16 in lists, 24 and 32 in the taskbar and Alt+Tab at 100 to 150 %,
// 48 on the desktop and as a drive's icon, 256 in large views and at 200 % and more). The sizes up
// to 48 are bitmaps with the AND mask older Windows reads; 256 is stored as PNG, as Windows does.
bool writeIco(const QList<int>& sizes, const QString& path)
{
    QByteArray bytes;
    const auto put16 = [&](QByteArray& to, quint16 v) {
        to.append(char(v & 0xFF)).append(char(v >> 8));
    };
    const auto put32 = [&](QByteArray& to, quint32 v) {
        for (int i = 0; i < 4; ++i)
            to.append(char((v >> (8 * i)) & 0xFF));
    };
    QList<QByteArray> images;
    for (const int size : sizes) {
        const QImage image = drawIcon(size).convertToFormat(QImage::Format_ARGB32);
        QByteArray entry;
        if (size >= 256) {
            QBuffer buffer(&entry);
            buffer.open(QIODevice::WriteOnly);
            image.save(&buffer, "PNG");
        } else {
            const int maskStride = (size + 31) / 32 * 4;
            put32(entry, 40), put32(entry, quint32(size)), put32(entry, quint32(size * 2));
            put16(entry, 1), put16(entry, 32);
            put32(entry, 0), put32(entry, quint32(size * size * 4 + maskStride * size));
            put32(entry, 0), put32(entry, 0), put32(entry, 0), put32(entry, 0);
            for (int y = size - 1; y >= 0; --y)
                for (int x = 0; x < size; ++x) {
                    const QRgb c = image.pixel(x, y);
                    entry.append(char(qBlue(c))).append(char(qGreen(c))).append(char(qRed(c)));
                    entry.append(char(qAlpha(c)));
                }
            for (int y = size - 1; y >= 0; --y)
                for (int byte = 0; byte < maskStride; ++byte) {
                    int bits = 0;
                    for (int b = 0; b < 8; ++b) {
                        const int x = byte * 8 + b;
                        if (x < size && qAlpha(image.pixel(x, y)) < 128)
                            bits |= 0x80 >> b;
                    }
                    entry.append(char(bits));
                }
        }
        images.append(entry);
    }
    put16(bytes, 0), put16(bytes, 1), put16(bytes, quint16(sizes.size()));
    quint32 offset = quint32(6 + 16 * sizes.size());
    for (qsizetype i = 0; i < sizes.size(); ++i) {
        const int size = sizes[i];
        bytes.append(char(size >= 256 ? 0 : size)).append(char(size >= 256 ? 0 : size));
        bytes.append(char(0)).append(char(0)); // no palette
        put16(bytes, 1), put16(bytes, 32);
        put32(bytes, quint32(images[i].size())), put32(bytes, offset);
        offset += quint32(images[i].size());
    }
    for (const QByteArray& image : images)
        bytes.append(image);
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: make_assets <assets folder> <demo folder>\n");
        return 2;
    }
    const QDir out(QString::fromLocal8Bit(argv[1]));
    // Each picture also at twice the size ("@2x"), for screens scaled by two.
    const auto named = [&out](const char* file, int scale) {
        QString name = QString::fromLatin1(file);
        if (scale > 1)
            name.insert(name.lastIndexOf(u'.'), QStringLiteral("@2x"));
        return out.filePath(name);
    };
    bool ok = true;
    for (int scale : {1, 2}) {
        ok = writeCoreBmp(drawSkin(scale), named("skin.bmp", scale)) && ok;
        ok = writeCoreBmp(drawClose(scale), named("close.bmp", scale)) && ok;
        ok = drawLogo(scale).save(named("logo.jpg", scale), "JPEG", 92) && ok;
    }
    const struct
    {
        const char* file;
        const char* label;
    } strips[] = {{"btn_powerdvd.bmp", "Cyberlink PowerDVD"},
                  {"btn_gdivx.bmp", "Global DivX Player"},
                  {"btn_wmp.bmp", "Windows Media Player"},
                  {"btn_systempack.bmp", "安裝系統套件"},
                  {"btn_iniedit.bmp", "INI 編輯器"}};
    for (const auto& strip : strips)
        for (int scale : {1, 2})
            ok = writeCoreBmp(drawStrip(QString::fromUtf8(strip.label), scale),
                              named(strip.file, scale)) &&
                 ok;
    ok = writeIco({16, 24, 32, 48, 256}, out.filePath("icon.ico")) && ok;
    // The sizes the launcher gives its window (main.cpp); the Windows icon is icon.ico.
    for (int size : {32, 64})
        ok =
            drawIcon(size).save(out.filePath(QStringLiteral("icon-%1.png").arg(size)), "PNG") && ok;
    const QDir demo(QString::fromLocal8Bit(argv[2]));
    ok = drawDemoCover().save(demo.filePath("cover.jpg"), "JPEG", 90) && ok;
    ok = writeDemoMovie(demo.filePath("movie.avi")) && ok;
    if (!ok) {
        std::fprintf(stderr, "make_assets: could not write every picture\n");
        return 1;
    }
    return 0;
}
