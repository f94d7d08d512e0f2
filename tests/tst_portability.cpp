// Settings written on Windows (Big5 titles, CRLF, "\" paths), and using the launcher from the
// keyboard and with a screen reader.

#include "IniEditForm.h"
#include "IniFile.h"
#include "LauncherMainForm.h"
#include "PictureBox.h"
#include "PictureButton.h"
#include "ProgramFolder.h"
#include "TestSupport.h"

#include <QAccessible>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>

#include <sys/stat.h>

class TestPortability : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<TemporaryProgramFolder> folder;
    QString path(const QString& name) const { return folder->filePath(name); }

private slots:
    void init() { folder = std::make_unique<TemporaryProgramFolder>(); }

    void cleanup() { folder.reset(); }

    void big5TitleIsReadAsTraditionalChinese()
    {
        writeBytes(path("Launcher.ini"), fixture("big5-windows.ini"));
        TForm1 form;
        QCOMPARE(form.findChild<QLabel*>("FrameName")->text(), QString::fromUtf8("星際旅程：歸途"));
    }

    // Relative paths with "\" separators find the files they name.
    void backslashPathsResolve()
    {
        writeBytes(path("Launcher.ini"), fixture("big5-windows.ini"));
        QDir(folder->path()).mkpath("images");
        QDir(folder->path()).mkpath("movies");
        QDir(folder->path()).mkpath("players");
        writeBytes(path("images/cover.jpg"), makeJpeg(8, 8, Qt::red));
        writeBytes(path("movies/film one.avi"), "movie");
        writeBytes(path("players/play.sh"),
                   "#!/bin/sh\nprintf '%s' \"$1\" > \"$0.tmp\" && mv \"$0.tmp\" \"$0.out\"\n");
        ::chmod(QFile::encodeName(path("players/play.sh")).constData(), 0755);

        MessageRecorder messages;
        TForm1 form;
        QVERIFY(form.findChild<PictureBox*>("Cover")->hasPicture());
        QTest::mouseClick(form.findChild<PictureButton*>("WMP"), Qt::LeftButton);
        QTRY_VERIFY(QFile::exists(path("players/play.sh.out")));
        QCOMPARE(readBytes(path("players/play.sh.out")), QByteArray("movies/film one.avi"));
        QCOMPARE(messages.texts(), QStringList());
    }

    // Saving a file written on Windows keeps its CRLF line ends and writes the title back in
    // the code page the file uses.
    void editorKeepsTheFilesEncodingAndLineEnds()
    {
        writeBytes(path("Launcher.ini"), fixture("big5-windows.ini"));
        TForm1 form;
        const auto editorOwned = form.makeEditor();
        TForm2& editor = *editorOwned;
        editor.findChild<QLineEdit*>("FrameName")->setText(QString::fromUtf8("新的片名"));
        editor.SaveBtnClick();
        const QByteArray saved = readBytes(path("Launcher.ini"));
        QVERIFY(saved.contains("\r\nFrameName=\xB7\x73\xAA\xBA\xA4\xF9\xA6\x57\r\n"));
        QVERIFY(!saved.contains(QString::fromUtf8("新的片名").toUtf8()));
        QCOMPARE(saved.count("\r\n"), saved.count('\n'));
        QCOMPARE(saved.count('\r'), saved.count('\n'));
        // And it reads back as written.
        TForm1 again;
        QCOMPARE(again.findChild<QLabel*>("FrameName")->text(), QString::fromUtf8("新的片名"));
    }

    // A character the code page cannot hold turns the file into UTF-16LE, which Windows reads as
    // it reads the code page, rather than into mojibake; every other value and line end stays.
    void characterOutsideBig5IsNotLost()
    {
        writeBytes(path("Launcher.ini"), fixture("big5-windows.ini"));
        TForm1 form;
        const auto editorOwned = form.makeEditor();
        TForm2& editor = *editorOwned;
        editor.findChild<QLineEdit*>("FrameName")->setText(QString::fromUtf8("Movie 🎬"));
        editor.SaveBtnClick();
        const QByteArray saved = readBytes(path("Launcher.ini"));
        QVERIFY(saved.startsWith("\xFF\xFE[\0F\0"));
        QCOMPARE(saved.count(QByteArray("\r\0\n\0", 4)), 11);
        QVERIFY(!saved.contains(QString::fromUtf8("Movie 🎬").toUtf8()));
        TForm1 again;
        QCOMPARE(again.findChild<QLabel*>("FrameName")->text(), QString::fromUtf8("Movie 🎬"));
        const TIniFile ini(toText(path("Launcher.ini")));
        QCOMPARE(ini.ReadString(u"Frame", u"MoviePath", u""), Text(u"movies\\film one.avi"));
    }

    void buttonsAreNamedForScreenReaders()
    {
        TForm1 form;
        for (const char* name :
             {"PowerDVD", "GDivX", "WMP", "PlayBtn", "SystemPack", "IniEdit", "CloseBtn"}) {
            QWidget* button = form.findChild<QWidget*>(name);
            QAccessibleInterface* spoken = QAccessible::queryAccessibleInterface(button);
            QVERIFY2(spoken, name);
            QVERIFY2(!spoken->text(QAccessible::Name).isEmpty(), name);
            QVERIFY2(!spoken->text(QAccessible::Description).isEmpty(), name);
            QCOMPARE(spoken->role(), QAccessible::Button);
        }
        QCOMPARE(QAccessible::queryAccessibleInterface(form.findChild<QWidget*>("WMP"))
                     ->text(QAccessible::Name),
                 QStringLiteral("Windows Media Player"));
    }

    // Tab walks the buttons; Space and Enter press the one that has the focus.
    void keyboardAlone()
    {
        MessageRecorder messages; // there is no movie: each press says so
        TForm1 form;
        form.show();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        auto* first = form.findChild<PictureButton*>("PowerDVD");
        first->setFocus();
        const char* order[] = {"GDivX",   "WMP",      "PlayBtn", "SystemPack",
                               "IniEdit", "CloseBtn", "PowerDVD"};
        for (const char* name : order) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget()->objectName(), QString::fromLatin1(name));
        }
        auto* wmp = form.findChild<PictureButton*>("WMP");
        wmp->setFocus();
        QTest::keyClick(wmp, Qt::Key_Space);
        QCOMPARE(messages.texts().size(), 1);
        QVERIFY(messages.texts()[0].startsWith("The specified file was not found.\n"));
        QTest::keyClick(wmp, Qt::Key_Return);
        QTRY_COMPARE(messages.texts().size(), 2);
        // The ▶ of the skin, too.
        auto* play = form.findChild<QAbstractButton*>("PlayBtn");
        play->setFocus();
        QTest::keyClick(play, Qt::Key_Space);
        QCOMPARE(messages.texts().size(), 3);
        QTest::keyClick(play, Qt::Key_Return);
        QTRY_COMPARE(messages.texts().size(), 4);
    }

    // The focused button shows a focus outline that the others do not have.
    void focusIsVisible()
    {
        TForm1 form;
        form.show();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        auto* button = form.findChild<PictureButton*>("GDivX");
        button->clearFocus();
        const QImage plain = button->grab().toImage();
        button->setFocus();
        QVERIFY(button->hasFocus());
        const QImage focused = button->grab().toImage();
        QVERIFY(plain != focused);
    }
};

LAUNCHER_TEST_MAIN(TestPortability)
#include "tst_portability.moc"
