// The launcher window: start-up from its settings, the cover, the error report, closing, the
// marquee, the window's shape and moving it by hand.

#include "LauncherMainForm.h"
#include "PictureBox.h"
#include "PictureButton.h"
#include "JpegImage.h"
#include "Messages.h"
#include "QtPictures.h"
#include "LauncherError.h"
#include "ProgramFolder.h"
#include "TestSupport.h"

#include <QAccessible>
#include <QBuffer>
#include <QElapsedTimer>
#include <QFrame>
#include <QLabel>
#include <QPainter>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>
#include <QtMath>

#include <atomic>
#include <chrono>
#include <fcntl.h>
#include <jerror.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

// Whether two pictures of the same size differ nowhere by more than tolerance in any channel.
bool sameWithin(const QImage& a, const QImage& b, int tolerance)
{
    if (a.size() != b.size())
        return false;
    const QImage left = a.convertToFormat(QImage::Format_ARGB32);
    const QImage right = b.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < left.height(); ++y)
        for (int x = 0; x < left.width(); ++x) {
            const QRgb p = left.pixel(x, y), q = right.pixel(x, y);
            if (qAbs(qRed(p) - qRed(q)) > tolerance || qAbs(qGreen(p) - qGreen(q)) > tolerance ||
                qAbs(qBlue(p) - qBlue(q)) > tolerance || qAbs(qAlpha(p) - qAlpha(q)) > tolerance)
                return false;
        }
    return true;
}

struct Window
{
    explicit Window(QWidget* form) : form(form) {}
    template <typename T> T* get(const char* name) const
    {
        T* child = form->findChild<T*>(QString::fromLatin1(name));
        if (!child)
            qFatal("no control %s", name);
        return child;
    }
    QWidget* form;
};

// The most memory this process has held, in bytes.
qint64 peakMemory()
{
    for (const QByteArray& line : readBytes("/proc/self/status").split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong() * 1024;
    }
    return 0;
}

// The error report of a JPEG error, full stop added.
QString jpegReport(int code)
{
    return QStringLiteral("JPEG error #%1.").arg(code);
}

} // namespace

class TestLauncherForm : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<TemporaryProgramFolder> folder;
    QString path(const QString& name) const { return folder->filePath(name); }

private slots:
    void init() { folder = std::make_unique<TemporaryProgramFolder>(); }

    void cleanup() { folder.reset(); }

    // A font subset beside the settings that is no file (a FIFO, /dev/zero) is read as the
    // settings file is, never waited on or read whole: the window opens at once with the full
    // font. First of the tests, since the window font is registered once a process; CTest runs
    // each row in a process of its own as well. Were the FIFO waited on, a writer that opens it
    // after 5 s (and closes it at once) ends the wait, and the time shows it.
    void fontSubsetThatIsNoFileHoldsNothingUp_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("fifo") << "fifo";
        QTest::newRow("zero") << "zero";
    }

    void fontSubsetThatIsNoFileHoldsNothingUp()
    {
        QFETCH(QString, kind);
        const QString subset = path(QStringLiteral("wqy-microhei-subset.ttc"));
        const QByteArray name = QFile::encodeName(subset);
        writeBytes(path("Launcher.ini"), "[Frame]\nFrameName=Subset\n");
        if (kind == "fifo")
            QVERIFY(::mkfifo(name.constData(), 0644) == 0);
        else
            QVERIFY(QFile::link("/dev/zero", subset));
        std::atomic<bool> done{false};
        std::thread writer([&] {
            for (int waited = 0; waited < 5000 && !done; waited += 10)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            if (kind != "fifo")
                return;
            const int fd = ::open(name.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (fd >= 0)
                ::close(fd);
        });
        const qint64 before = peakMemory();
        QElapsedTimer clock;
        clock.start();
        {
            MessageRecorder messages;
            TForm1 form;
            form.show();
            QVERIFY(QTest::qWaitForWindowExposed(&form));
            QCOMPARE(messages.texts(), QStringList());
        }
        const qint64 elapsed = clock.elapsed();
        done = true;
        writer.join();
        QVERIFY2(elapsed < 4000, qPrintable(QString::number(elapsed)));
        QVERIFY2(peakMemory() - before < (qint64(100) << 20),
                 qPrintable(QString::number(peakMemory() - before)));
    }

    // Files that are no settings or no cover, or far too large for either, are never waited on
    // or read whole: the window opens with a message that names the file and says why.
    void hostileFilesGiveAWindowAndAMessage_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("reason");
        QTest::newRow("settings file is a FIFO") << "fifo"
                                                 << "Launcher.ini"
                                                 << "不是一般的檔案";
        QTest::newRow("settings file links to /dev/zero") << "zero"
                                                          << "Launcher.ini"
                                                          << "不是一般的檔案";
        QTest::newRow("a settings file of 100 MB") << "large"
                                                   << "Launcher.ini"
                                                   << "1 MB";
        QTest::newRow("a sparse cover of 1 GB") << "cover"
                                                << "cover.jpg"
                                                << "64 MB";
    }

    void hostileFilesGiveAWindowAndAMessage()
    {
        QFETCH(QString, kind);
        QFETCH(QString, file);
        QFETCH(QString, reason);
        const QByteArray ini = QFile::encodeName(path("Launcher.ini"));
        if (kind == "fifo") {
            QVERIFY(::mkfifo(ini.constData(), 0644) == 0);
        } else if (kind == "zero") {
            QVERIFY(QFile::link("/dev/zero", path("Launcher.ini")));
        } else if (kind == "large") {
            writeBytes(path("Launcher.ini"), "[Frame]\nFrameName=Large\n");
            QVERIFY(QFile::resize(path("Launcher.ini"), 100 << 20));
        } else {
            writeBytes(path("Launcher.ini"), "[Frame]\nCoverPic=cover.jpg\n");
            writeBytes(path("cover.jpg"), makeJpeg(8, 8, Qt::red));
            QVERIFY(QFile::resize(path("cover.jpg"), qint64(1) << 30));
        }
        const qint64 before = peakMemory();
        MessageRecorder messages;
        TForm1 form;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QCOMPARE(messages.firstLines(), QStringList{"Cannot open file " + path(file) + "."});
        QVERIFY2(messages.texts()[0].contains(reason), qPrintable(messages.texts()[0]));
        QVERIFY2(peakMemory() - before < (qint64(100) << 20),
                 qPrintable(QString::number(peakMemory() - before)));
    }

    void startUp_data()
    {
        QTest::addColumn<QByteArray>("ini");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QList<bool>>("enabled"); // PowerDVD, GDivX, WMP, SystemPack, IniEdit
        QTest::addColumn<bool>("cover");

        const QList<bool> all{true, true, true, true, true};
        QTest::newRow("no settings file: empty title, no cover, every button enabled")
            << QByteArray() << QString() << all << false;
        QTest::newRow("PowerDVD=0 disables only that button")
            << QByteArray("[Player]\nPowerDVD=0\n") << QString()
            << QList<bool>{false, true, true, true, true} << false;
        QTest::newRow("every key read, cover from the program folder")
            << QByteArray("[Frame]\nFrameName=星際旅程\nMoviePath=m.avi\nCoverPic=cover.jpg\n"
                          "[Player]\nPowerDVD=1\nGDivX=0\nWMP=$0\n")
            << QString::fromUtf8("星際旅程") << QList<bool>{true, false, false, true, true} << true;
        QTest::newRow("cover path naming no file is silent")
            << QByteArray("[Frame]\nCoverPic=missing.jpg\n") << QString() << all << false;
    }

    void startUp()
    {
        QFETCH(QByteArray, ini);
        QFETCH(QString, title);
        QFETCH(QList<bool>, enabled);
        QFETCH(bool, cover);
        if (!ini.isEmpty())
            writeBytes(path("Launcher.ini"), ini);
        writeBytes(path("cover.jpg"), makeJpeg(30, 30, Qt::red));

        MessageRecorder messages;
        TForm1 form;
        const Window w(&form);
        QCOMPARE(messages.texts(), QStringList());
        QCOMPARE(w.get<QLabel>("FrameName")->text(), title);
        QCOMPARE(w.get<QLabel>("FrameName_Shadow")->text(), title);
        QCOMPARE(w.get<QLabel>("FrameName")->x(), 1);
        QCOMPARE(w.get<QLabel>("FrameName_Shadow")->x(), 3);
        const char* buttons[] = {"PowerDVD", "GDivX", "WMP", "SystemPack", "IniEdit"};
        for (int i = 0; i < 5; ++i)
            QVERIFY2(w.get<PictureButton>(buttons[i])->isEnabled() == enabled[i], buttons[i]);
        QCOMPARE(w.get<PictureBox>("Cover")->hasPicture(), cover);
    }

    void windowAndControlsAreWhereTheyBelong()
    {
        TForm1 form;
        const Window w(&form);
        // At its designed place where the test's screen (800 x 800 pixels) has room for it; scaled
        // by two, the screen is 400 x 400 and the window's top left corner shows at its corner
        // (the windows on a screen too small for them: tests/e2e/launcher_e2e.sh).
        const QRect designed(200, 130, 582, 496);
        const QRect screen = form.screen()->availableGeometry();
        QCOMPARE(form.geometry(),
                 screen.contains(designed) ? designed : QRect(screen.topLeft(), designed.size()));
        QVERIFY(form.windowFlags() & Qt::FramelessWindowHint);
        QCOMPARE(form.windowTitle(), QStringLiteral("Corvale DivX Launcher"));
        // Every control shows whole: it lies inside the window's shape (the skin's outline), and
        // no two of the cover, the buttons and the title strip cover each other.
        const char* shown[] = {"Cover", "Image1",     "Shape1",  "PowerDVD", "GDivX",
                               "WMP",   "SystemPack", "IniEdit", "CloseBtn", "PlayBtn"};
        const QRegion shape = form.mask();
        QVERIFY(!shape.isEmpty());
        for (const char* name : shown) {
            const QWidget* control = w.get<QWidget>(name);
            const QRect place(control->mapTo(&form, QPoint(0, 0)), control->size());
            QVERIFY2(shape.intersected(place) == QRegion(place), name);
        }
        const char* apart[] = {"Cover",      "PowerDVD", "GDivX",    "WMP",
                               "SystemPack", "IniEdit",  "CloseBtn", "Panel1"};
        for (const char* one : apart)
            for (const char* other : apart)
                if (qstrcmp(one, other) != 0)
                    QVERIFY2(!w.get<QWidget>(one)->geometry().intersects(
                                 w.get<QWidget>(other)->geometry()),
                             qPrintable(QStringLiteral("%1 / %2").arg(one, other)));
        QCOMPARE(w.get<QLabel>("FrameName")->parentWidget()->objectName(), QStringLiteral("Mask"));
        QCOMPARE(w.get<QTimer>("Timer1")->interval(), 1000);
        QVERIFY(w.get<QTimer>("Timer1")->isActive());
    }

    // An absolute "CoverPic" (what the editor stores) is used as it is, not behind the folder.
    void absoluteCoverPathIsUsedUnchanged()
    {
        QTemporaryDir elsewhere;
        const QString cover = elsewhere.filePath("poster.jpg");
        writeBytes(cover, makeJpeg(10, 10, Qt::green));
        writeBytes(path("Launcher.ini"), "[Frame]\nCoverPic=" + cover.toUtf8() + "\n");
        TForm1 form;
        QVERIFY(Window(&form).get<PictureBox>("Cover")->hasPicture());
        QCOMPARE(form.currentSettings().coverPic, cover);
    }

    // A text file named like a JPEG: one error report at start-up, and the window still opens
    // with everything read before the cover.
    void badCoverAtStartUpIsReportedOnce()
    {
        writeBytes(path("cover.jpg"), "not a picture\n");
        writeBytes(path("Launcher.ini"), "[Frame]\nFrameName=T\nCoverPic=cover.jpg\n");
        MessageRecorder messages;
        TForm1 form;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QCoreApplication::processEvents();
        QCOMPARE(messages.messages.size(), 1);
        QCOMPARE(messages.messages[0].kind, MessageKind::ErrorReport);
        QCOMPARE(messages.firstLines(), QStringList{jpegReport(JERR_NO_SOI)});
        QVERIFY(messages.texts()[0].contains("檔案：" + path("cover.jpg")));
        QVERIFY(messages.texts()[0].contains("[Frame] 區段的 CoverPic"));
        QCOMPARE(messages.messages[0].caption, applicationTitle());
        QCOMPARE(Window(&form).get<QLabel>("FrameName")->text(), QStringLiteral("T"));
        QCOMPARE(form.currentSettings().coverPic, path("cover.jpg"));
    }

    void coverReplacement()
    {
        TForm1 form;
        PictureBox* cover = Window(&form).get<PictureBox>("Cover");
        writeBytes(path("a.jpg"), makeJpeg(10, 10, Qt::red));
        writeBytes(path("b.jpg"), makeJpeg(10, 10, Qt::blue));
        writeBytes(path("bad.jpg"), "text");

        form.LoadCover(path("a.jpg"));
        const auto first = cover->jpeg();
        form.LoadCover(path("b.jpg"));
        const auto second = cover->jpeg();
        QVERIFY(second && second != first);

        form.LoadCover(path("missing.jpg"));
        QCOMPARE(cover->jpeg(), second);
        QCOMPARE(form.currentSettings().coverPic, path("missing.jpg"));

        form.LoadCover(folder->path());
        QCOMPARE(cover->jpeg(), second);

        QVERIFY_THROWS_EXCEPTION(LauncherError, form.LoadCover(path("bad.jpg")));
        QCOMPARE(cover->jpeg(), second);
        QCOMPARE(form.currentSettings().coverPic, path("bad.jpg"));
    }

    void unreadableCoverCannotBeOpened()
    {
        writeBytes(path("locked.jpg"), makeJpeg(10, 10, Qt::red));
        QFile::setPermissions(path("locked.jpg"), QFileDevice::WriteOwner);
        TForm1 form;
        try {
            form.LoadCover(path("locked.jpg"));
            QFAIL("no error");
        } catch (const LauncherError& error) {
            QCOMPARE(toQString(error.message()).section(u'\n', 0, 0),
                     "Cannot open file " + path("locked.jpg"));
            QVERIFY(toQString(error.message()).contains("系統拒絕讀取"));
        }
    }

    // Data that fail only in decoding fail at the first paint: the report comes after the paint,
    // once, and later paints raise nothing.
    void paintErrorIsReportedOnceAfterThePaint()
    {
        writeBytes(path("empty.jpg"), QByteArray());
        writeBytes(path("Launcher.ini"), "[Frame]\nCoverPic=empty.jpg\n");
        MessageRecorder messages;
        TForm1 form;
        QCOMPARE(messages.messages.size(), 0);
        PictureBox* cover = Window(&form).get<PictureBox>("Cover");
        cover->grab();                         // paints the cover
        QCOMPARE(messages.messages.size(), 0); // not from inside the paint
        QTRY_COMPARE(messages.messages.size(), 1);
        QCOMPARE(messages.firstLines(), QStringList{jpegReport(JERR_INPUT_EMPTY)});
        cover->grab();
        QCoreApplication::processEvents();
        QCOMPARE(messages.messages.size(), 1);
    }

    // The cover's bytes are read when it is loaded: a file deleted before the first paint still
    // shows, with no error.
    void coverDeletedBeforeTheFirstPaint()
    {
        writeBytes(path("cover.jpg"), makeJpeg(12, 12, Qt::red));
        writeBytes(path("Launcher.ini"), "[Frame]\nCoverPic=cover.jpg\n");
        MessageRecorder messages;
        TForm1 form;
        QFile::remove(path("cover.jpg"));
        PictureBox* cover = Window(&form).get<PictureBox>("Cover");
        cover->grab(); // the first paint leaves the cover to be decoded right after it
        QCoreApplication::processEvents();
        const QImage painted = cover->grab().toImage();
        QCOMPARE(messages.texts(), QStringList());
        QVERIFY(painted.pixelColor(150, 150).red() > 200);
    }

    // The window paints at once and the cover follows: the first paint leaves it empty, the next
    // one shows it. A large cover is decoded at a reduced scale, yet it shows the same picture as
    // a full-size decode scaled into the control, on a plain screen and on one scaled by two.
    void coverFollowsTheWindowAndMatchesTheFullSizePicture()
    {
        // 8 x 8 times the control: libjpeg's smallest scale covers it at scale factor 1, and a
        // quarter at factor 2. Soft shapes and hard edges, as a poster has.
        QImage poster(2408, 2552, QImage::Format_RGB32);
        for (int y = 0; y < poster.height(); ++y) {
            auto* row = reinterpret_cast<QRgb*>(poster.scanLine(y));
            for (int x = 0; x < poster.width(); ++x)
                row[x] = qRgb(x * 255 / poster.width(), y * 255 / poster.height(),
                              ((x / 97 + y / 131) % 2) ? 220 : 40);
        }
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QVERIFY(poster.save(&buffer, "JPEG", 90));
        writeBytes(path("cover.jpg"), bytes);
        writeBytes(path("Launcher.ini"), "[Frame]\nCoverPic=cover.jpg\n");

        TForm1 form;
        PictureBox* cover = Window(&form).get<PictureBox>("Cover");
        const qreal ratio = cover->devicePixelRatioF();
        JpegImage full(std::string(bytes.constData(), std::size_t(bytes.size())));
        const QImage expected =
            imageOf(Bitmap(full.bitmap()))
                .scaled(cover->size() * ratio, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                .convertToFormat(QImage::Format_RGB32);
        const auto meanDifference = [&expected](const QImage& painted) {
            const QImage shown = painted.convertToFormat(QImage::Format_RGB32);
            if (shown.size() != expected.size())
                return 255.0;
            qint64 sum = 0;
            for (int y = 0; y < shown.height(); ++y) {
                const auto* a = reinterpret_cast<const QRgb*>(shown.constScanLine(y));
                const auto* b = reinterpret_cast<const QRgb*>(expected.constScanLine(y));
                for (int x = 0; x < shown.width(); ++x)
                    sum += qAbs(qRed(a[x]) - qRed(b[x])) + qAbs(qGreen(a[x]) - qGreen(b[x])) +
                           qAbs(qBlue(a[x]) - qBlue(b[x]));
            }
            return double(sum) / (3.0 * shown.width() * shown.height());
        };

        QVERIFY(meanDifference(cover->grab().toImage()) > 20); // not yet there
        QCoreApplication::processEvents();
        const double mean = meanDifference(cover->grab().toImage());
        QVERIFY2(mean < 1.5, qPrintable(QString::number(mean)));
    }

    void fullStopRule_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("shown");
        QTest::newRow("ends in a digit") << "JPEG error #42"
                                         << "JPEG error #42.";
        QTest::newRow("ends in a letter") << "Unable to write to /a/Launcher.ini"
                                          << "Unable to write to /a/Launcher.ini.";
        QTest::newRow("ends in a full stop") << "Done."
                                             << "Done.";
        QTest::newRow("ends in a bracket") << "Failed (code 5)"
                                           << "Failed (code 5)";
        QTest::newRow("ends in a blank") << "Failed "
                                         << "Failed ";
        QTest::newRow("ends in a Chinese character")
            << QString::fromUtf8("失敗") << QString::fromUtf8("失敗.");
        QTest::newRow("empty") << ""
                               << "";
        // The lines below the first are the explanation; they are left as they are.
        QTest::newRow("only the first line gets the full stop")
            << QString::fromUtf8("JPEG error #42\n封套圖片無法顯示。")
            << QString::fromUtf8("JPEG error #42.\n封套圖片無法顯示。");
        QTest::newRow("a first line with its full stop")
            << QString::fromUtf8("Done.\n完成") << QString::fromUtf8("Done.\n完成");
    }

    void fullStopRule()
    {
        QFETCH(QString, message);
        QFETCH(QString, shown);
        QCOMPARE(toQString(withFullStop(toText(message))), shown);
    }

    void applicationTitleRule_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("title");
        QTest::newRow("Launcher.exe") << "Launcher.exe"
                                      << "Launcher";
        QTest::newRow("Launcher") << "Launcher"
                                  << "Launcher";
        QTest::newRow("upper case") << "LAUNCHER.BIN"
                                    << "Launcher";
        QTest::newRow("several dots") << "my.launcher.x"
                                      << "my";
    }

    void applicationTitleRule()
    {
        QFETCH(QString, file);
        QFETCH(QString, title);
        QCOMPARE(toQString(titleFromExecutableName(toText(file))), title);
    }

    void closeButtonClosesTheWindow()
    {
        TForm1 form;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QTest::mouseClick(Window(&form).get<PictureButton>("CloseBtn"), Qt::LeftButton);
        QVERIFY(!form.isVisible());
    }

    // With a title 118 pixels wide the title runs 1, -39, -79, -119, 393, 353; the shadow stays
    // two pixels to the right.
    void marquee()
    {
        TForm1 form;
        QLabel* title = Window(&form).get<QLabel>("FrameName");
        QLabel* shadow = Window(&form).get<QLabel>("FrameName_Shadow");
        title->resize(118, title->height());
        const int expected[] = {-39, -79, -119, 393, 353, 313};
        for (int left : expected) {
            form.Timer1Timer();
            QCOMPARE(title->x(), left);
            QCOMPARE(shadow->x(), left + 2);
        }
        QCOMPARE(title->y(), 9);
        QCOMPARE(shadow->y(), 10);
    }

    // A long title is laid out in pieces as it comes into the strip and drawn from a picture of a
    // part of it; what shows is what drawing the whole text shows, at every place the marquee
    // takes it to, and it comes back from the right only once all of it has passed.
    void longTitleShowsAsTheWholeText_data()
    {
        QTest::addColumn<QString>("title");
        const QString words = QStringLiteral("星際旅程：歸途 (Starbound: The Way Home) ");
        QTest::newRow("Chinese and Latin words, 2,000 characters") << words.repeated(50).left(2000);
        QTest::newRow("accents that combine with the letter before them")
            << QStringLiteral("Cafe\u0301 re\u0301sume\u0301 nai\u0308ve ").repeated(20);
        QTest::newRow("Hebrew words among Latin ones, laid out whole")
            << QStringLiteral("Home \u05D1\u05D9\u05EA \u05E9\u05DC\u05D5\u05DD way ").repeated(20);
    }
    void longTitleShowsAsTheWholeText()
    {
        QFETCH(QString, title);
        TForm1 form;
        QLabel* label = Window(&form).get<QLabel>("FrameName");
        Window(&form).get<QLabel>("FrameName_Shadow")->hide();
        QWidget* strip = label->parentWidget();
        label->setText(title);
        label->adjustSize();
        QCOMPARE(QAccessible::queryAccessibleInterface(label)->text(QAccessible::Name), title);
        const qreal whole = QFontMetricsF(label->font()).horizontalAdvance(title);

        int previous = label->x(), checked = 0;
        for (int tick = 0; tick < 2000; ++tick) {
            if (tick % 23 == 0) {
                const QImage shown = strip->grab().toImage();
                label->hide();
                QImage expected = strip->grab().toImage();
                label->show();
                {
                    QPainter painter(&expected);
                    painter.setFont(label->font());
                    painter.setPen(label->palette().color(QPalette::WindowText));
                    painter.drawText(QRectF(label->x(), label->y(), whole + 1, label->height()),
                                     Qt::AlignLeft | Qt::AlignVCenter, title);
                }
                QVERIFY2(sameWithin(shown, expected, 2),
                         qPrintable(QStringLiteral("title at %1").arg(label->x())));
                ++checked;
            }
            form.Timer1Timer();
            if (label->x() > previous) {
                // Back from the right: the title had left the strip with all of its width.
                QVERIFY2(
                    previous < -qFloor(whole),
                    qPrintable(QStringLiteral("back after %1 of %2").arg(previous).arg(whole)));
                QVERIFY(qAbs(label->width() - whole) <= 1);
                QCOMPARE(label->x(), strip->width());
                QVERIFY(checked > 3);
                return;
            }
            previous = label->x();
        }
        QFAIL("the title never came back");
    }

    void emptyTitleStillScrolls()
    {
        TForm1 form;
        QLabel* title = Window(&form).get<QLabel>("FrameName");
        form.Timer1Timer();
        QCOMPARE(title->x(), -39);
        form.Timer1Timer();
        QCOMPARE(title->x(), 393);
    }

    void disabledButtonShowsItsSecondImage()
    {
        writeBytes(path("Launcher.ini"), "[Player]\nPowerDVD=0\n");
        TForm1 form;
        auto* button = Window(&form).get<PictureButton>("PowerDVD");
        const QImage strip = button->glyph().toImage().convertToFormat(QImage::Format_ARGB32);
        const int ratio = qRound(strip.devicePixelRatio());
        const int width = 173 * ratio;
        const QImage disabled = strip.copy(width, 0, width, strip.height());
        const QImage shown = button->currentImage();
        QCOMPARE(shown.size(), disabled.size());
        // Same pixels where the strip is not magenta.
        const QPoint middle(86 * ratio, 15 * ratio);
        QCOMPARE(shown.pixel(middle), disabled.pixel(middle));
        QVERIFY(shown.pixel(middle) != strip.pixel(middle));
    }

    void windowShapeCutsTheGreenCorners()
    {
        TForm1 form;
        const QRegion shape = form.mask();
        QVERIFY(!shape.isEmpty());
        QVERIFY(shape.contains(QPoint(0, 0)));
        QVERIFY(shape.contains(QPoint(579, 435)));
        QVERIFY(!shape.contains(QPoint(0, 495)));   // bottom-left corner
        QVERIFY(!shape.contains(QPoint(579, 495))); // bottom-right corner
        QVERIFY(!shape.contains(QPoint(580, 10)));  // the two columns beyond the skin
        QVERIFY(!shape.contains(QPoint(581, 10)));
        QVERIFY(shape.contains(QPoint(290, 495)));

        const QRegion pill = Window(&form).get<QWidget>("PowerDVD")->mask();
        QVERIFY(!pill.contains(QPoint(0, 12)));
        QVERIFY(!pill.contains(QPoint(1, 1)));
        QVERIFY(pill.contains(QPoint(87, 1)));
        QVERIFY(pill.contains(QPoint(2, 12)));
        QVERIFY(!pill.contains(QPoint(173, 12)) || pill.contains(QPoint(172, 12)));
        QVERIFY(!pill.contains(QPoint(87, 25)));
    }

    // A compositor shows what the window paints, not its shape: every pixel the shape cuts is
    // painted fully transparent, every pixel it keeps opaque, and no key colour is painted.
    void windowPaintsExactlyItsShape()
    {
        TForm1 form;
        QVERIFY(form.testAttribute(Qt::WA_TranslucentBackground));
        const QRegion shape = form.mask();
        const QImage painted = form.grab().toImage().convertToFormat(QImage::Format_ARGB32);
        const qreal ratio = painted.devicePixelRatio();
        QCOMPARE(painted.size(), form.size() * ratio);
        int opaque = 0;
        for (int y = 0; y < painted.height(); ++y) {
            for (int x = 0; x < painted.width(); ++x) {
                const QRgb pixel = painted.pixel(x, y);
                const bool kept = shape.contains(QPoint(int(x / ratio), int(y / ratio)));
                if (qAlpha(pixel) != (kept ? 255 : 0) || (kept && (pixel & 0xFFFFFF) == 0x00FF00))
                    QFAIL(qPrintable(
                        QStringLiteral("pixel %1, %2 is %3").arg(x).arg(y).arg(pixel, 8, 16)));
                opaque += kept;
            }
        }
        // The skin less its 1130 green pixels (four times as many device pixels at twice the size).
        QCOMPARE(opaque, int((580 * 496 - 1130) * ratio * ratio));
    }

    // On a screen scaled by two the pictures come from their twice-size files, drawn at the same
    // logical size; run with QT_SCALE_FACTOR=2 (the test list runs it so).
    void picturesAreSharpWhenScaled()
    {
        if (qApp->devicePixelRatio() < 2.0)
            QSKIP("the screen is not scaled by two");
        TForm1 form;
        const QPixmap skin = Window(&form).get<PictureBox>("Image2")->picture();
        QCOMPARE(skin.devicePixelRatio(), 2.0);
        QCOMPARE(skin.size(), QSize(1160, 992));
        const QImage face = Window(&form).get<PictureButton>("WMP")->currentImage();
        QCOMPARE(face.devicePixelRatio(), 2.0);
        QCOMPARE(face.deviceIndependentSize().toSize(), QSize(173, 31));
        QCOMPARE(form.size(), QSize(582, 496));
    }

    // Where the window system does not move the window (as here), it follows the mouse while the
    // left button is down on the skin; the right button does nothing.
    void draggingTheSkinMovesTheWindow()
    {
        TForm1 form;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QWidget* skin = Window(&form).get<QWidget>("Image2");
        const QPoint grip(300, 30);

        QTest::mousePress(skin, Qt::RightButton, {}, grip);
        QTest::mouseMove(skin, grip + QPoint(50, 20));
        const QPoint start = form.pos();
        QTest::mouseRelease(skin, Qt::RightButton, {}, grip + QPoint(50, 20));
        QCOMPARE(form.pos(), start);

        form.Image2MouseDown(Qt::LeftButton, {}, grip);
        QMouseEvent move(QEvent::MouseMove, QPointF(grip + QPoint(50, 20)),
                         QPointF(form.mapToGlobal(grip) + QPoint(50, 20)), Qt::NoButton,
                         Qt::LeftButton, {});
        QCoreApplication::sendEvent(skin, &move);
        QCOMPARE(form.pos(), start + QPoint(50, 20));
        QTest::mouseRelease(skin, Qt::LeftButton, {}, grip);
        QMouseEvent after(QEvent::MouseMove, QPointF(grip),
                          QPointF(form.mapToGlobal(grip) + QPoint(90, 90)), Qt::NoButton,
                          Qt::NoButton, {});
        QCoreApplication::sendEvent(skin, &after);
        QCOMPARE(form.pos(), start + QPoint(50, 20));
    }
};

LAUNCHER_TEST_MAIN(TestLauncherForm)
#include "tst_launcherform.moc"
