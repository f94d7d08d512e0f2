// The settings editor: what it shows, what it writes, how it updates the launcher, and what a
// failed save leaves behind.

#include "FontSubset.h"
#include "IniEditForm.h"
#include "LauncherError.h"
#include "LauncherMainForm.h"
#include "LauncherSettings.h"
#include "OpenDialog.h"
#include "PictureBox.h"
#include "PictureButton.h"
#include "ProgramFolder.h"
#include "TestSupport.h"
#include "WindowFont.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QHeaderView>
#include <QScreen>
#include <QLabel>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QPointer>
#include <QStyleOptionViewItem>
#include <QTimer>
#include <QTreeView>

#include <sys/stat.h>

Q_DECLARE_METATYPE(OpenDialog::Kind)

namespace {

template <typename T> T* control(QWidget* form, const char* name)
{
    T* child = form->findChild<T*>(QString::fromLatin1(name));
    if (!child)
        qFatal("no control %s", name);
    return child;
}

QString text(QWidget* form, const char* name)
{
    return control<QLineEdit>(form, name)->text();
}

} // namespace

class TestEditor : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<TemporaryProgramFolder> folder;
    QString ini() const { return folder->filePath("Launcher.ini"); }
    QString path(const QString& name) const { return folder->filePath(name); }

    void setReadOnly(bool readOnly)
    {
        ::chmod(QFile::encodeName(ini()).constData(), readOnly ? 0444 : 0644);
        ::chmod(QFile::encodeName(folder->path()).constData(), readOnly ? 0555 : 0755);
    }

private slots:
    void init()
    {
        folder = std::make_unique<TemporaryProgramFolder>();
        writeBytes(path("cover.jpg"), QByteArray()); // replaced where a test needs a picture
        QFile::remove(path("cover.jpg"));
    }

    void cleanup() { folder.reset(); }

    // The editor starts from the launcher's state, not from the file; paths on the medium show
    // relative to it, as they are stored (the launcher holds the cover's full path).
    void opensWithTheLaunchersState()
    {
        writeBytes(ini(), "[Frame]\nFrameName=Title\nMoviePath=m.avi\nCoverPic=c.jpg\n"
                          "[Player]\nPowerDVD=0\nPowerDVD_Path=/p\nGDivX_Path=/g\nWMP_Path=/w\n");
        TForm1 launcher;
        writeBytes(ini(), "[Frame]\nFrameName=Changed on disk\n");
        const auto editorOwned = launcher.makeEditor();
        TForm2& editor = *editorOwned;
        QCOMPARE(text(&editor, "CoverPic"), QStringLiteral("c.jpg"));
        QCOMPARE(text(&editor, "FrameName"), QStringLiteral("Title"));
        QCOMPARE(text(&editor, "MoviePath"), QStringLiteral("m.avi"));
        QCOMPARE(text(&editor, "PowerDVD_FP"), QStringLiteral("/p"));
        QCOMPARE(text(&editor, "GDivX_FP"), QStringLiteral("/g"));
        QCOMPARE(text(&editor, "WMP_FP"), QStringLiteral("/w"));
        QVERIFY(!control<QCheckBox>(&editor, "PowerDVD")->isChecked());
        QVERIFY(control<QCheckBox>(&editor, "GDivX")->isChecked());
        QVERIFY(control<QCheckBox>(&editor, "WMP")->isChecked());
        QCOMPARE(editor.windowTitle(), QString::fromUtf8("INI 編輯器"));
        // The test's screen is 800 pixels wide: the editor moves left from its designed place
        // (365, 109) until its right edge shows.
        QCOMPARE(editor.screen()->availableGeometry().width(), 800);
        QCOMPARE(editor.geometry(), QRect(355, 109, 445, 547));
        editor.show();
        QVERIFY(QTest::qWaitForWindowExposed(&editor));
        QCOMPARE(editor.focusWidget(), control<QWidget>(&editor, "CoverPic"));
    }

    void tabOrder()
    {
        TForm1 launcher;
        const auto editorOwned = launcher.makeEditor();
        TForm2& editor = *editorOwned;
        const char* order[] = {
            "CoverPic", "CoverBrowseBtn", "FrameName",   "PowerDVD",      "GDivX",    "WMP",
            "SaveBtn",  "Button3",        "PowerDVD_FP", "PowerDVD_Btn",  "GDivX_FP", "GDivX_Btn",
            "WMP_FP",   "WMP_Btn",        "MoviePath",   "MovieBrowseBtn"};
        QWidget* widget = control<QWidget>(&editor, order[0]);
        for (const char* name : order) {
            QCOMPARE(widget->objectName(), QString::fromLatin1(name));
            widget = widget->nextInFocusChain();
            while (widget->focusPolicy() == Qt::NoFocus || widget == &editor)
                widget = widget->nextInFocusChain();
        }
    }

    // Saving without a change writes all nine keys, replacing keys of other letter cases in
    // place and keeping comments, unknown keys and CRLF line ends.
    void saveWithoutChangeWritesAllNineKeys()
    {
        writeBytes(ini(), fixture("windows-edited.ini"));
        TForm1 launcher;
        const auto editorOwned = launcher.makeEditor();
        TForm2& editor = *editorOwned;
        editor.SaveBtnClick();
        QCOMPARE(readBytes(ini()), fixture("windows-edited.saved.ini"));
    }

    void uncheckingWmpDisablesItsButtonAndWrites0()
    {
        TForm1 launcher;
        const auto editorOwned = launcher.makeEditor();
        TForm2& editor = *editorOwned;
        control<QCheckBox>(&editor, "WMP")->setChecked(false);
        editor.SaveBtnClick();
        QVERIFY(!control<PictureButton>(&launcher, "WMP")->isEnabled());
        QVERIFY(control<PictureButton>(&launcher, "GDivX")->isEnabled());
        QVERIFY(readBytes(ini()).contains("\nWMP=0\n"));
        QVERIFY(readBytes(ini()).contains("\nGDivX=1\n"));
    }

    // Each browse button: what its dialog lists at first, the folder it opens in, and where the
    // path picked goes, shown as it is stored; a cancelled dialog changes nothing.
    void browseButtons_data()
    {
        QTest::addColumn<QByteArray>("button");
        QTest::addColumn<OpenDialog::Kind>("lists");
        QTest::addColumn<QString>("defaultExt");
        QTest::addColumn<QByteArray>("target");
        QTest::addColumn<QString>("shown");
        QTest::newRow("cover") << QByteArray("CoverBrowseBtn") << OpenDialog::Kind::Picture
                               << "JPEG" << QByteArray("CoverPic") << "chosen.file";
        QTest::newRow("PowerDVD") << QByteArray("PowerDVD_Btn") << OpenDialog::Kind::Program
                                  << QString() << QByteArray("PowerDVD_FP") << "./chosen.file";
        QTest::newRow("GDivX") << QByteArray("GDivX_Btn") << OpenDialog::Kind::Program << QString()
                               << QByteArray("GDivX_FP") << "./chosen.file";
        QTest::newRow("WMP") << QByteArray("WMP_Btn") << OpenDialog::Kind::Program << QString()
                             << QByteArray("WMP_FP") << "./chosen.file";
        QTest::newRow("movie") << QByteArray("MovieBrowseBtn") << OpenDialog::Kind::Movie << "AVI"
                               << QByteArray("MoviePath") << "chosen.file";
    }

    void browseButtons()
    {
        QFETCH(QByteArray, button);
        QFETCH(OpenDialog::Kind, lists);
        QFETCH(QString, defaultExt);
        QFETCH(QByteArray, target);
        QFETCH(QString, shown);
        writeBytes(path("chosen.file"), "x");
        TForm1 launcher;
        const auto editorOwned = launcher.makeEditor();
        TForm2& editor = *editorOwned;
        QLineEdit* edit = control<QLineEdit>(&editor, target.constData());
        edit->setText("before");

        OpenDialog::setNextAnswer(std::nullopt); // cancelled: nothing changes
        control<QPushButton>(&editor, button.constData())->click();
        QCOMPARE(edit->text(), QStringLiteral("before"));
        const auto request = OpenDialog::lastRequest();
        QVERIFY(request);
        QCOMPARE(request->lists, lists);
        QCOMPARE(request->defaultExt, defaultExt);
        QCOMPARE(request->initialDir, folder->path() + "/");

        OpenDialog::setNextAnswer(path("chosen.file"));
        control<QPushButton>(&editor, button.constData())->click();
        QCOMPARE(edit->text(), shown);
    }

    // The path picked is kept as it is, shown relative to the medium where it lies on it: a
    // program, or any file that exists, never gets an extension; a new name without one gets the
    // default extension of its kind. A name typed without a folder is one in the program folder,
    // where the dialog opens, unless it is a program that is not there: that is a command, found
    // on PATH when it starts, and is kept as typed.
    void browseStoresThePathPicked_data()
    {
        QTest::addColumn<QByteArray>("button");
        QTest::addColumn<QByteArray>("target");
        QTest::addColumn<QString>("existing"); // made in the program folder, executable
        QTest::addColumn<QString>("answer");   // "@" stands for the program folder
        QTest::addColumn<QString>("shown");
        QTest::newRow("program without extension")
            << QByteArray("WMP_Btn") << QByteArray("WMP_FP") << "vlc"
            << "@/vlc"
            << "./vlc";
        QTest::newRow("program typed by name, in the folder")
            << QByteArray("GDivX_Btn") << QByteArray("GDivX_FP") << "player"
            << "player"
            << "./player";
        QTest::newRow("program typed by name, not in the folder, is a command")
            << QByteArray("GDivX_Btn") << QByteArray("GDivX_FP") << QString() << "mpv"
            << "mpv";
        QTest::newRow("program not there yet, typed with its folder")
            << QByteArray("PowerDVD_Btn") << QByteArray("PowerDVD_FP") << QString() << "@/later"
            << "./later";
        QTest::newRow("program elsewhere")
            << QByteArray("WMP_Btn") << QByteArray("WMP_FP") << QString() << "/usr/bin/env"
            << "/usr/bin/env";
        QTest::newRow("existing cover without extension")
            << QByteArray("CoverBrowseBtn") << QByteArray("CoverPic") << "front"
            << "@/front"
            << "front";
        QTest::newRow("new cover name")
            << QByteArray("CoverBrowseBtn") << QByteArray("CoverPic") << QString() << "@/front"
            << "front.JPEG";
        QTest::newRow("cover with another extension")
            << QByteArray("CoverBrowseBtn") << QByteArray("CoverPic") << QString() << "@/front.jpeg"
            << "front.jpeg";
        QTest::newRow("new movie name")
            << QByteArray("MovieBrowseBtn") << QByteArray("MoviePath") << QString() << "film"
            << "film.AVI";
        QTest::newRow("movie of another kind")
            << QByteArray("MovieBrowseBtn") << QByteArray("MoviePath") << QString() << "@/film.mkv"
            << "film.mkv";
    }

    void browseStoresThePathPicked()
    {
        QFETCH(QByteArray, button);
        QFETCH(QByteArray, target);
        QFETCH(QString, existing);
        QFETCH(QString, answer);
        QFETCH(QString, shown);
        if (!existing.isEmpty()) {
            writeBytes(path(existing), "#!/bin/sh\n");
            ::chmod(QFile::encodeName(path(existing)).constData(), 0755);
        }
        answer.replace(u'@', folder->path());
        TForm1 launcher;
        const auto editorOwned = launcher.makeEditor();
        TForm2& editor = *editorOwned;
        MessageRecorder messages;
        OpenDialog::setNextAnswer(answer);
        control<QPushButton>(&editor, button.constData())->click();
        QCOMPARE(text(&editor, target.constData()), shown);
        // A command is looked for at once, and the publisher told what was found.
        const bool command = target.endsWith("_FP") && !shown.contains(u'/');
        QCOMPARE(messages.texts(),
                 command ? QStringList{toQString(commandNote(toText(shown)))} : QStringList());
        // Stored as shown (a program picked as a cover is no picture: that is said after saving).
        control<QPushButton>(&editor, "SaveBtn")->click();
        const QByteArray key = target == "CoverPic"    ? "CoverPic"
                               : target == "MoviePath" ? "MoviePath"
                                                       : target.chopped(3) + "_Path";
        QVERIFY2(readBytes(ini()).contains("\n" + key + "=" + shown.toUtf8() + "\n"),
                 readBytes(ini()).constData());
    }

    // What each kind of browse lists before the user asks for every file.
    void browseListsItsKindAtFirst_data()
    {
        QTest::addColumn<OpenDialog::Kind>("lists");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("executable");
        QTest::addColumn<bool>("listed");
        const auto picture = OpenDialog::Kind::Picture;
        const auto program = OpenDialog::Kind::Program;
        const auto movie = OpenDialog::Kind::Movie;
        QTest::newRow("picture .jpg") << picture << "a.jpg" << false << true;
        QTest::newRow("picture .JPG") << picture << "b.JPG" << false << true;
        QTest::newRow("picture .Jpeg") << picture << "c.Jpeg" << false << true;
        QTest::newRow("picture .jpe") << picture << "d.jpe" << false << true;
        QTest::newRow("picture .JFIF") << picture << "e.JFIF" << false << true;
        QTest::newRow("picture not .png") << picture << "f.png" << false << false;
        QTest::newRow("picture not .jpg.txt") << picture << "g.jpg.txt" << false << false;
        QTest::newRow("program without extension") << program << "vlc" << true << true;
        QTest::newRow("program script") << program << "play.sh" << true << true;
        QTest::newRow("program not a plain .exe") << program << "setup.exe" << false << false;
        QTest::newRow("program not a document") << program << "notes.txt" << false << false;
        QTest::newRow("movie .avi") << movie << "m.avi" << false << true;
        QTest::newRow("movie .AVI") << movie << "m.AVI" << false << true;
        QTest::newRow("movie .mp4") << movie << "m.mp4" << false << true;
        QTest::newRow("movie .mkv") << movie << "m.mkv" << false << true;
        QTest::newRow("movie .webm") << movie << "m.webm" << false << true;
        QTest::newRow("movie not .srt") << movie << "m.srt" << false << false;
        QTest::newRow("movie not a folder-less name") << movie << "avi" << false << false;
        QTest::newRow("any file") << OpenDialog::Kind::AnyFile << "x.bin" << false << true;
    }

    void browseListsItsKindAtFirst()
    {
        QFETCH(OpenDialog::Kind, lists);
        QFETCH(QString, name);
        QFETCH(bool, executable);
        QFETCH(bool, listed);
        writeBytes(path(name), "x");
        ::chmod(QFile::encodeName(path(name)).constData(), executable ? 0755 : 0644);
        QCOMPARE(OpenDialog::listsAtFirst(lists, QFileInfo(path(name))), listed);
        // Folders are always listed, to move through them.
        QVERIFY(QDir(folder->path()).mkdir("sub"));
        QVERIFY(OpenDialog::listsAtFirst(lists, QFileInfo(path("sub"))));
    }

    void discardAfterBrowsingChangesNothing()
    {
        writeBytes(ini(), "[Frame]\nFrameName=Keep\n");
        TForm1 launcher;
        const LauncherSettings before = launcher.currentSettings();
        const auto editorOwned = launcher.makeEditor();
        TForm2& editor = *editorOwned;
        editor.show();
        OpenDialog::setNextAnswer(path("other.avi"));
        QTest::mouseClick(control<QPushButton>(&editor, "MovieBrowseBtn"), Qt::LeftButton);
        control<QLineEdit>(&editor, "FrameName")->setText("Changed");
        QTest::mouseClick(control<QPushButton>(&editor, "Button3"), Qt::LeftButton);
        QVERIFY(!editor.isVisible());
        QCOMPARE(readBytes(ini()), QByteArray("[Frame]\nFrameName=Keep\n"));
        QCOMPARE(launcher.currentSettings().moviePath, before.moviePath);
        QCOMPARE(control<QLabel>(&launcher, "FrameName")->text(), QStringLiteral("Keep"));
    }

    // A settings file that cannot be written: the report, the dialog still open, the launcher
    // as it was, and the file whole.
    void readOnlyFolderKeepsEverything()
    {
        const QByteArray original = "[Frame]\r\nFrameName=Old\r\n";
        writeBytes(ini(), original);
        TForm1 launcher;
        const auto editorOwned = launcher.makeEditor();
        TForm2& editor = *editorOwned;
        editor.show();
        control<QLineEdit>(&editor, "FrameName")->setText("New");
        setReadOnly(true);
        MessageRecorder messages;
        QTest::mouseClick(control<QPushButton>(&editor, "SaveBtn"), Qt::LeftButton);
        setReadOnly(false);
        QCOMPARE(messages.firstLines(), QStringList{"Unable to write to " + ini() + "."});
        QVERIFY(messages.texts()[0].contains("檔案：" + ini()));
        QCOMPARE(messages.messages[0].kind, MessageKind::ErrorReport);
        QVERIFY(editor.isVisible());
        QCOMPARE(control<QLabel>(&launcher, "FrameName")->text(), QStringLiteral("Old"));
        QCOMPARE(readBytes(ini()), original);
    }

    // A cover that cannot be loaded: its error, but the file written and the launcher updated;
    // the dialog stays open.
    void badCoverOnSave()
    {
        writeBytes(path("bad.jpg"), "not a picture");
        TForm1 launcher;
        const auto editorOwned = launcher.makeEditor();
        TForm2& editor = *editorOwned;
        editor.show();
        control<QLineEdit>(&editor, "CoverPic")->setText(path("bad.jpg"));
        control<QLineEdit>(&editor, "FrameName")->setText("New");
        MessageRecorder messages;
        QTest::mouseClick(control<QPushButton>(&editor, "SaveBtn"), Qt::LeftButton);
        QCOMPARE(messages.texts().size(), 1);
        QVERIFY(messages.texts()[0].startsWith("JPEG error #"));
        QVERIFY(editor.isVisible());
        QVERIFY(readBytes(ini()).contains("\nCoverPic=bad.jpg\n"));
        QCOMPARE(control<QLabel>(&launcher, "FrameName")->text(), QStringLiteral("New"));
    }

    // Another program replaced the file while the editor was open: the save goes into the new
    // file and keeps what only it holds.
    void fileReplacedWhileTheEditorIsOpen()
    {
        writeBytes(ini(), "[Frame]\nFrameName=Old\n");
        TForm1 launcher;
        const auto editorOwned = launcher.makeEditor();
        TForm2& editor = *editorOwned;
        QFile::remove(ini());
        writeBytes(ini(), "; replaced\n[Player]\nNote=from the other program\n");
        editor.SaveBtnClick();
        const QByteArray saved = readBytes(ini());
        QVERIFY(saved.startsWith("; replaced\n[Player]\nNote=from the other program\n"));
        QVERIFY(saved.contains("\n[Frame]\nMoviePath=\nFrameName=Old\n"));
    }

    // The settings file is a link: the save goes through it, and the link stays, only where it
    // leads to a file in the medium's own folder. A link out of it (to the viewer's home, or
    // through /proc/self/cwd to wherever the launcher was started from) would have the editor
    // rewrite a file of the viewer's: that save is refused, and the file is left as it was.
    void settingsFileBehindALink_data()
    {
        QTest::addColumn<QString>("where"); // "medium", "outside", "cwd"
        QTest::addColumn<bool>("saved");
        QTest::newRow("a link to a file in a folder of the medium is saved through")
            << "medium" << true;
        QTest::newRow("a link to a file outside the medium is refused") << "outside" << false;
        QTest::newRow("a link through /proc/self/cwd is refused") << "cwd" << false;
    }

    void settingsFileBehindALink()
    {
        QFETCH(QString, where);
        QFETCH(bool, saved);
        QTemporaryDir home;
        const QString current = QDir::currentPath();
        QVERIFY(QDir().mkdir(path("settings")));
        const QString target =
            where == "medium" ? path("settings/shared.ini") : home.filePath("notes.ini");
        const QByteArray before = "[Frame]\nFrameName=Shared\n";
        writeBytes(target, before);
        if (where == "cwd") {
            QVERIFY(QDir::setCurrent(home.path()));
            QVERIFY(QFile::link("/proc/self/cwd/notes.ini", ini()));
        } else {
            QVERIFY(QFile::link(target, ini()));
        }
        TForm1 launcher;
        const auto editorOwned = launcher.makeEditor();
        TForm2& editor = *editorOwned;
        control<QLineEdit>(&editor, "FrameName")->setText("Changed");
        editor.show();
        MessageRecorder messages;
        // Clicked, so that a refusal reaches the viewer as it would.
        QTest::mouseClick(control<QPushButton>(&editor, "SaveBtn"), Qt::LeftButton);
        QDir::setCurrent(current);
        QVERIFY(QFileInfo(ini()).isSymLink());
        if (saved) {
            QCOMPARE(messages.texts(), QStringList());
            QVERIFY(readBytes(target).contains("FrameName=Changed\n"));
            return;
        }
        QCOMPARE(readBytes(target), before);
        QCOMPARE(messages.firstLines(), QStringList{"Unable to write to " + ini() + "."});
        QVERIFY2(messages.texts()[0].contains("指向它所在資料夾以外的檔案"),
                 qPrintable(messages.texts()[0]));
        // Nothing of a save is left beside the file it would have replaced.
        QCOMPARE(QDir(home.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"notes.ini"});
    }

    // The font subset beside the settings is the launcher's own file: where a link stands in its
    // place, the link is replaced by the subset, and the file it led to is left as it was.
    void fontSubsetIsNeverWrittenThroughALink_data()
    {
        QTest::addColumn<bool>("outside");
        QTest::newRow("a link to a file of the viewer's") << true;
        QTest::newRow("a link to a file in the medium's folder") << false;
    }

    void fontSubsetIsNeverWrittenThroughALink()
    {
        QFETCH(bool, outside);
        QTemporaryDir home;
        const QString notes = outside ? home.filePath("notes.txt") : path("notes.txt");
        writeBytes(notes, "my notes\n");
        const QString subset = path(QStringLiteral("wqy-microhei-subset.ttc"));
        QVERIFY(QFile::link(notes, subset));
        TForm1 launcher;
        const auto editorOwned = launcher.makeEditor();
        TForm2& editor = *editorOwned;
        control<QLineEdit>(&editor, "FrameName")->setText(QString::fromUtf8("龍門客棧"));
        MessageRecorder messages;
        editor.SaveBtnClick();
        QCOMPARE(messages.texts(), QStringList());
        QCOMPARE(readBytes(notes), QByteArray("my notes\n"));
        QVERIFY(!QFileInfo(subset).isSymLink());
        const QByteArray written = readBytes(subset);
        QVERIFY(windowFontSubsetCovers(
            {written.constData(), static_cast<std::size_t>(written.size())}, u"龍門客棧"));
    }

    // Files on the medium are stored relative to it, so that it works wherever it is mounted;
    // files elsewhere keep their full path.
    void pathsOnTheMediumAreStoredRelative_data()
    {
        QTest::addColumn<QByteArray>("edit");
        QTest::addColumn<QString>("typed"); // "@" stands for the program folder
        QTest::addColumn<QByteArray>("stored");
        QTest::newRow("cover in the folder")
            << QByteArray("CoverPic") << "@/cover.jpg" << QByteArray("CoverPic=cover.jpg");
        QTest::newRow("movie in a subfolder") << QByteArray("MoviePath") << "@/movies/a b.avi"
                                              << QByteArray("MoviePath=movies/a b.avi");
        QTest::newRow("player in the folder keeps off PATH")
            << QByteArray("WMP_FP") << "@/play.sh" << QByteArray("WMP_Path=./play.sh");
        QTest::newRow("player elsewhere stays absolute")
            << QByteArray("GDivX_FP") << "/usr/bin/xdg-open"
            << QByteArray("GDivX_Path=/usr/bin/xdg-open");
        QTest::newRow("relative stays as typed")
            << QByteArray("MoviePath") << "x/../y.avi" << QByteArray("MoviePath=x/../y.avi");
        QTest::newRow("a folder that only starts like it stays absolute")
            << QByteArray("CoverPic") << "@x/cover.jpg" << QByteArray("CoverPic=@x/cover.jpg");
    }

    void pathsOnTheMediumAreStoredRelative()
    {
        QFETCH(QByteArray, edit);
        QFETCH(QString, typed);
        QFETCH(QByteArray, stored);
        const QByteArray folderBytes = QFile::encodeName(folder->path());
        typed.replace(u'@', folder->path());
        stored.replace('@', folderBytes);
        TForm1 launcher;
        const auto editorOwned = launcher.makeEditor();
        TForm2& editor = *editorOwned;
        control<QLineEdit>(&editor, edit.constData())->setText(typed);
        editor.SaveBtnClick();
        QVERIFY2(readBytes(ini()).contains("\n" + stored + "\n"), readBytes(ini()).constData());
        // Opened again, the editor shows the path as it was stored.
        const auto reopenedOwned = launcher.makeEditor();
        TForm2& reopened = *reopenedOwned;
        QCOMPARE(control<QLineEdit>(&reopened, edit.constData())->text(),
                 QString::fromUtf8(stored.mid(stored.indexOf('=') + 1)));
    }

    // No cover stays no cover: the editor shows it empty and saves it empty, not as the program
    // folder, which would tie the medium to one mount point.
    void emptyCoverIsSavedEmpty()
    {
        writeBytes(ini(), "[Frame]\r\nFrameName=No cover\r\nCoverPic=\r\n");
        TForm1 launcher;
        const auto editorOwned = launcher.makeEditor();
        TForm2& editor = *editorOwned;
        QCOMPARE(text(&editor, "CoverPic"), QString());
        editor.SaveBtnClick();
        QVERIFY2(readBytes(ini()).contains("\r\nCoverPic=\r\n"), readBytes(ini()).constData());
    }

    // A medium that may not run programs: the launcher runs from a copy in a private folder
    // beside links to the medium. The editor shows and stores the medium's paths, browses there,
    // and a failed save names the medium's file, never the hidden copy.
    void launcherRunFromACopyBesideLinksToItsMedium()
    {
        // As autorun.sh lays it out: a folder for the start in the folder of a whole copy.
        QTemporaryDir cache;
        writeBytes(cache.filePath(".complete"), QByteArray());
        QVERIFY(QDir(cache.path()).mkdir("run.Ab12Cd"));
        QDir copy(cache.filePath("run.Ab12Cd"));
        const QString medium = folder->path();
        writeBytes(path("Launcher"), "the launcher");
        writeBytes(path("autorun.sh"), "#!/bin/sh\n");
        writeBytes(path("cover.jpg"), makeJpeg(8, 8, Qt::red));
        writeBytes(ini(),
                   "[Frame]\r\nFrameName=Stick\r\nMoviePath=movie.avi\r\nCoverPic=cover.jpg\r\n");
        for (const char* name : {"Launcher.ini", "autorun.sh", "cover.jpg"})
            QVERIFY(QFile::link(path(name), copy.filePath(name)));
        writeBytes(copy.filePath("Launcher"), "the launcher");
        setProgramFolder(toText(copy.path()));
        QCOMPARE(toQString(programFolder()), medium + "/");

        TForm1 launcher;
        const auto editorOwned = launcher.makeEditor();
        TForm2& editor = *editorOwned;
        QCOMPARE(text(&editor, "CoverPic"), QStringLiteral("cover.jpg"));
        OpenDialog::setNextAnswer(std::nullopt);
        control<QPushButton>(&editor, "MovieBrowseBtn")->click();
        QCOMPARE(OpenDialog::lastRequest()->initialDir, medium + "/");

        // A path picked through the copy names the same file on the medium: stored relative.
        control<QLineEdit>(&editor, "MoviePath")->setText(copy.filePath("cover.jpg"));
        editor.SaveBtnClick();
        const QByteArray saved = readBytes(ini());
        QVERIFY2(saved.contains("\r\nCoverPic=cover.jpg\r\n"), saved.constData());
        QVERIFY2(saved.contains("\r\nMoviePath=cover.jpg\r\n"), saved.constData());
        QVERIFY(QFileInfo(copy.filePath("Launcher.ini")).isSymLink());

        const auto againOwned = launcher.makeEditor();
        TForm2& again = *againOwned;
        again.show();
        setReadOnly(true);
        MessageRecorder messages;
        QTest::mouseClick(control<QPushButton>(&again, "SaveBtn"), Qt::LeftButton);
        setReadOnly(false);
        QCOMPARE(messages.firstLines(), QStringList{"Unable to write to " + ini() + "."});
        QVERIFY(messages.texts()[0].contains("檔案：" + ini()));
    }

    // Only a folder autorun.sh made for a start of its copy stands for a medium elsewhere: a
    // folder whose settings (or script) link to a folder elsewhere, with or without a launcher of
    // its own (a folder of the viewer's), is the program folder itself, and saves stay in it.
    void settingsLinkedToAnotherFolderMoveNothing_data()
    {
        QTest::addColumn<bool>("launcherThere");
        QTest::addColumn<QString>("ownName"); // the name of the folder that holds the links
        QTest::newRow("settings linked to a folder without a launcher") << false << "medium";
        QTest::newRow("settings linked to a folder with a launcher") << true << "medium";
        QTest::newRow("a folder named as a start's, in no copy") << true << "run.Ab12Cd";
    }

    void settingsLinkedToAnotherFolderMoveNothing()
    {
        QFETCH(bool, launcherThere);
        QFETCH(QString, ownName);
        QTemporaryDir shared;
        QTemporaryDir parent;
        QVERIFY(QDir(parent.path()).mkdir(ownName));
        const QString own = parent.filePath(ownName);
        writeBytes(shared.filePath("Launcher.ini"), "[Frame]\n");
        writeBytes(shared.filePath("autorun.sh"), "#!/bin/sh\n");
        if (launcherThere)
            writeBytes(shared.filePath("Launcher"), "a launcher");
        writeBytes(own + "/Launcher", "the launcher");
        QVERIFY(QFile::link(shared.filePath("Launcher.ini"), own + "/Launcher.ini"));
        QVERIFY(QFile::link(shared.filePath("autorun.sh"), own + "/autorun.sh"));
        setProgramFolder(toText(own));
        QCOMPARE(toQString(programFolder()), own + "/");
    }

    void coverNamingNoFileIsAccepted()
    {
        TForm1 launcher;
        const auto editorOwned = launcher.makeEditor();
        TForm2& editor = *editorOwned;
        control<QLineEdit>(&editor, "CoverPic")->setText(path("none.jpg"));
        MessageRecorder messages;
        editor.SaveBtnClick();
        QCOMPARE(messages.texts(), QStringList());
        QCOMPARE(launcher.currentSettings().coverPic, path("none.jpg"));
    }

    // The subset of the window font beside the settings holds the title the next start shows;
    // a subset that cannot be written is no error (the next start takes the full font).
    void savingATitleKeepsTheFontSubsetHoldingIt_data()
    {
        QTest::addColumn<QString>("before"); // "none", "old title", "same title", "unwritable"
        QTest::addColumn<bool>("rewritten");
        QTest::newRow("no subset yet: one is written") << "none" << true;
        QTest::newRow("the subset of the old title is replaced") << "old title" << true;
        QTest::newRow("a subset that holds the title already stays as it is")
            << "same title" << false;
        QTest::newRow("a subset that cannot be written is no error") << "unwritable" << false;
    }

    void savingATitleKeepsTheFontSubsetHoldingIt()
    {
        QFETCH(QString, before);
        QFETCH(bool, rewritten);
        const QString title = QString::fromUtf8("龍門客棧 (Dragon Inn)");
        const QByteArray full =
            readBytes(QCoreApplication::applicationDirPath() + QStringLiteral("/wqy-microhei.ttc"));
        const auto subsetFor = [&](const QString& forTitle) {
            const std::string bytes =
                windowFontSubset({full.constData(), static_cast<std::size_t>(full.size())},
                                 {reinterpret_cast<const char16_t*>(forTitle.utf16()),
                                  static_cast<std::size_t>(forTitle.size())});
            return QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size()));
        };
        const QString subset = path(QStringLiteral("wqy-microhei-subset.ttc"));
        QByteArray old;
        if (before == "old title")
            old = subsetFor(QString::fromUtf8("星際旅程"));
        else if (before == "same title")
            old = subsetFor(title + QStringLiteral(" and more"));
        if (!old.isEmpty())
            writeBytes(subset, old);
        if (before == "unwritable")
            QVERIFY(QDir().mkdir(subset));
        TForm1 launcher;
        const auto editorOwned = launcher.makeEditor();
        TForm2& editor = *editorOwned;
        control<QLineEdit>(&editor, "FrameName")->setText(title);
        MessageRecorder messages;
        editor.SaveBtnClick();
        QCOMPARE(messages.texts(), QStringList());
        QCOMPARE(readLauncherSettings(toText(ini()), System::Linux).frameName, title);
        if (before == "unwritable") {
            QVERIFY(QFileInfo(subset).isDir());
            return;
        }
        const QByteArray after = readBytes(subset);
        QCOMPARE(after != old, rewritten);
        const std::u32string points =
            codePointsOf({reinterpret_cast<const char16_t*>(title.utf16()),
                          static_cast<std::size_t>(title.size())});
        QVERIFY(fontCovers({after.constData(), static_cast<std::size_t>(after.size())}, points));
        QVERIFY(windowFontSubsetCovers({after.constData(), static_cast<std::size_t>(after.size())},
                                       u"龍門客棧 (Dragon Inn)"));
        // No temporary file of the atomic write is left behind (they are hidden; the save lock's
        // file is not).
        QCOMPARE(QDir(folder->path()).entryList({".*"}, QDir::Files | QDir::Hidden), QStringList());
    }

    void newTitleContinuesFromTheMarqueePosition()
    {
        TForm1 launcher;
        launcher.Timer1Timer();
        launcher.Timer1Timer();
        QLabel* title = control<QLabel>(&launcher, "FrameName");
        const int left = title->x();
        const auto editorOwned = launcher.makeEditor();
        TForm2& editor = *editorOwned;
        control<QLineEdit>(&editor, "FrameName")->setText(QString::fromUtf8("新片名"));
        editor.SaveBtnClick();
        QCOMPARE(title->text(), QString::fromUtf8("新片名"));
        QCOMPARE(control<QLabel>(&launcher, "FrameName_Shadow")->text(),
                 QString::fromUtf8("新片名"));
        QCOMPARE(title->x(), left);
    }

    void escapeLeavesTheDialogOpenAndEnterPressesTheFocusedButton()
    {
        writeBytes(ini(), "[Frame]\nFrameName=Keep\n");
        TForm1 launcher;
        const auto editorOwned = launcher.makeEditor();
        TForm2& editor = *editorOwned;
        editor.show();
        QVERIFY(QTest::qWaitForWindowExposed(&editor));
        QTest::keyClick(&editor, Qt::Key_Escape);
        QVERIFY(editor.isVisible());
        QTest::keyClick(control<QLineEdit>(&editor, "FrameName"), Qt::Key_Return);
        QVERIFY(editor.isVisible());
        QCOMPARE(readBytes(ini()), QByteArray("[Frame]\nFrameName=Keep\n"));
        QPushButton* discard = control<QPushButton>(&editor, "Button3");
        discard->setFocus();
        QTest::keyClick(discard, Qt::Key_Return);
        QVERIFY(!editor.isVisible());
        QCOMPARE(readBytes(ini()), QByteArray("[Frame]\nFrameName=Keep\n"));
    }

    // What the editor saves is what the next start shows, the cover included.
    void saveThenRestartShowsTheSameState()
    {
        QTemporaryDir elsewhere;
        const QString cover = elsewhere.filePath("poster.jpg");
        writeBytes(cover, makeJpeg(20, 20, Qt::blue));
        LauncherSettings saved;
        {
            TForm1 launcher;
            const auto editorOwned = launcher.makeEditor();
            TForm2& editor = *editorOwned;
            control<QLineEdit>(&editor, "CoverPic")->setText(cover);
            control<QLineEdit>(&editor, "FrameName")->setText(QString::fromUtf8("歸途"));
            control<QLineEdit>(&editor, "MoviePath")->setText("movie with blank.avi");
            control<QLineEdit>(&editor, "GDivX_FP")->setText("/usr/bin/player");
            control<QCheckBox>(&editor, "PowerDVD")->setChecked(false);
            editor.SaveBtnClick();
            saved = launcher.currentSettings();
            QVERIFY(control<PictureBox>(&launcher, "Cover")->hasPicture());
        }
        TForm1 restarted;
        const LauncherSettings again = restarted.currentSettings();
        QCOMPARE(again.coverPic, saved.coverPic);
        QCOMPARE(again.frameName, saved.frameName);
        QCOMPARE(again.moviePath, saved.moviePath);
        QCOMPARE(again.gDivXPath, saved.gDivXPath);
        QCOMPARE(again.powerDVD, false);
        QVERIFY(control<PictureBox>(&restarted, "Cover")->hasPicture());
    }

    // Settings that will not work where the medium goes are saved only when the publisher says
    // so: the question names each field and file at fault; "返回" writes nothing and leaves the
    // editor open with the fields as they were, "儲存" saves them all the same. Each row starts
    // from a medium whose movie and cover are in place and changes one field.
    void saveWarnsAboutSettingsThatWillNotWork_data()
    {
        QTest::addColumn<QByteArray>("edit");
        QTest::addColumn<QString>("typed");   // "@" stands for the program folder, "~" for another
        QTest::addColumn<QString>("warning"); // a line of the question; none: no question
        QTest::newRow("everything in place") << QByteArray("FrameName") << "新片名" << QString();
        QTest::newRow("movie that is not there")
            << QByteArray("MoviePath") << "none.avi"
            << "・影片位置：找不到「none.avi」（@/none.avi）。";
        QTest::newRow("no movie while players are enabled")
            << QByteArray("MoviePath") << ""
            << "・影片位置：沒有設定影片檔，播放按鈕不會播放任何東西。";
        QTest::newRow("movie outside the medium")
            << QByteArray("MoviePath") << "~/movie.avi"
            << "・影片位置：「~/movie.avi」不在光碟或隨身碟的資料夾裡，觀眾的電腦上不會有這個檔案。"
               "請把它複製到這個資料夾裡，再重新選擇。";
        QTest::newRow("movie that is a folder")
            << QByteArray("MoviePath") << "sub"
            << "・影片位置：「sub」（@/sub）是一個資料夾，不是檔案。";
        QTest::newRow("cover that is not there")
            << QByteArray("CoverPic") << "none.jpg"
            << "・封套圖片：找不到「none.jpg」（@/none.jpg）。";
        QTest::newRow("no cover is no fault") << QByteArray("CoverPic") << "" << QString();
        QTest::newRow("player that is not there")
            << QByteArray("WMP_FP") << "./none.sh"
            << "・Windows Media Player：找不到播放程式「./none.sh」（@/./none.sh）。";
        QTest::newRow("player found nowhere by its name")
            << QByteArray("GDivX_FP") << "no-such-player-here"
            << "・Global DivX Player：這台電腦上找不到程式「no-such-player-here」；觀眾的電腦上也要"
               "有它才能播放。";
        QTest::newRow("player found on PATH by its name")
            << QByteArray("GDivX_FP") << "sh" << QString();
        QTest::newRow("player that is a folder")
            << QByteArray("PowerDVD_FP") << "./sub"
            << "・Cyberlink Power DVD Player：「./sub」（@/./sub）是一個資料夾，不是播放程式。";
        QTest::newRow("player of the other system opens the system's own")
            << QByteArray("WMP_FP") << "C:\\Program Files\\player.exe" << QString();
    }

    void saveWarnsAboutSettingsThatWillNotWork()
    {
        QFETCH(QByteArray, edit);
        QFETCH(QString, typed);
        QFETCH(QString, warning);
        QTemporaryDir elsewhere;
        writeBytes(elsewhere.filePath("movie.avi"), "a movie elsewhere");
        QVERIFY(QDir(folder->path()).mkdir("sub"));
        writeBytes(path("movie.avi"), "a movie");
        writeBytes(path("cover.jpg"), makeJpeg(8, 8, Qt::red));
        const QByteArray original =
            "[Frame]\nFrameName=Old\nMoviePath=movie.avi\nCoverPic=cover.jpg\n";
        writeBytes(ini(), original);
        typed.replace(u'@', folder->path()).replace(u'~', elsewhere.path());
        warning.replace(u'@', folder->path()).replace(u'~', elsewhere.path());

        TForm1 launcher;
        const auto editorOwned = launcher.makeEditor();
        TForm2& editor = *editorOwned;
        editor.show();
        control<QLineEdit>(&editor, edit.constData())->setText(typed);
        QuestionRecorder questions;
        questions.answer = false;
        QTest::mouseClick(control<QPushButton>(&editor, "SaveBtn"), Qt::LeftButton);
        if (warning.isEmpty()) {
            QCOMPARE(questions.asked, QStringList());
            QVERIFY(!editor.isVisible());
            return;
        }
        QCOMPARE(questions.asked.size(), 1);
        const QStringList lines = questions.asked[0].split(u'\n');
        QCOMPARE(lines.value(0), QString::fromUtf8("有些設定在觀眾的電腦上可能無法使用："));
        QCOMPARE(lines.mid(1, lines.size() - 3), QStringList{warning});
        QCOMPARE(lines.last(), QString::fromUtf8("仍要儲存嗎？按「返回」可以繼續修改。"));
        // Back to editing: nothing written, the field as it was typed.
        QVERIFY(editor.isVisible());
        QCOMPARE(readBytes(ini()), original);
        QCOMPARE(text(&editor, edit.constData()), typed);
        QCOMPARE(control<QLabel>(&launcher, "FrameName")->text(), QStringLiteral("Old"));
        // Saved all the same.
        questions.answer = true;
        QTest::mouseClick(control<QPushButton>(&editor, "SaveBtn"), Qt::LeftButton);
        QCOMPARE(questions.asked.size(), 2);
        QVERIFY(!editor.isVisible());
        QVERIFY(readBytes(ini()) != original);
    }

    // The question itself: its two buttons, "返回" the default and the answer of Escape.
    void questionOffersSaveAndBack_data()
    {
        QTest::addColumn<QString>("press"); // a button's text, or "Escape"
        QTest::addColumn<bool>("saved");
        QTest::newRow("儲存 saves") << "儲存" << true;
        QTest::newRow("返回 goes back") << "返回" << false;
        QTest::newRow("Escape goes back") << "Escape" << false;
    }

    void questionOffersSaveAndBack()
    {
        QFETCH(QString, press);
        QFETCH(bool, saved);
        setQuestionSink({});
        QStringList buttons;
        QString defaultButton;
        QString caption;
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box)
                return;
            caption = box->windowTitle();
            for (QAbstractButton* button : box->buttons())
                buttons.append(button->text());
            defaultButton = box->defaultButton() ? box->defaultButton()->text() : QString();
            if (press == "Escape") {
                QTest::keyClick(box, Qt::Key_Escape);
                return;
            }
            for (QAbstractButton* button : box->buttons())
                if (button->text() == press)
                    button->click();
        });
        const bool answer = askQuestion("仍要儲存嗎？", "儲存", "返回");
        answerQuestionsByDefault();
        QCOMPARE(answer, saved);
        QCOMPARE(buttons, (QStringList{"儲存", "返回"}));
        QCOMPARE(defaultButton, QStringLiteral("返回"));
        QCOMPARE(caption, applicationTitle());
    }

    // The real file dialog speaks the windows' language, whatever the system's: its buttons,
    // labels and column headings are Qt's own texts in Traditional Chinese, and its columns show
    // whole times and sizes written in that language.
    void realFileDialogSpeaksChinese()
    {
        QVERIFY2(!LauncherApplication::qtTranslationLoaded().isEmpty(), "no translation loaded");
        // Beside the test program, as it lies beside the launcher on the medium.
        QCOMPARE(LauncherApplication::qtTranslationLoaded(),
                 QCoreApplication::applicationDirPath() + "/translations/qtbase_zh_TW.qm");
        // Without it there, the system's copy.
        const QStringList folders = LauncherApplication::qtTranslationFolders();
        QCOMPARE(folders.value(0), QCoreApplication::applicationDirPath() + "/translations");
        QVERIFY(folders.contains(QLibraryInfo::path(QLibraryInfo::TranslationsPath)));
        writeBytes(path("movie.avi"), QByteArray(78336, 'x'));
        QVERIFY(QDir(folder->path()).mkdir("Extras"));
        const QDateTime modified(QDate(2026, 1, 15), QTime(12, 34));
        {
            QFile movie(path("movie.avi"));
            QVERIFY(movie.open(QIODevice::ReadWrite));
            QVERIFY(movie.setFileTime(modified, QFileDevice::FileModificationTime));
        }
        TForm1 launcher;
        const auto editorOwned = launcher.makeEditor();
        TForm2& editor = *editorOwned;
        editor.show();
        QStringList texts;
        QStringList headings;
        QStringList cells;
        QString folderType;
        QList<int> cutColumns;
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            for (const char* name : {"lookInLabel", "fileNameLabel", "fileTypeLabel"})
                if (auto* label = dialog->findChild<QLabel*>(name))
                    texts.append(label->text());
            if (auto* buttons = dialog->findChild<QDialogButtonBox*>("buttonBox"))
                for (QAbstractButton* button : buttons->buttons())
                    texts.append(button->text());
            auto* list = dialog->findChild<QTreeView*>("treeView");
            if (!list)
                return dialog->reject();
            QAbstractItemModel* model = list->model();
            for (int column = 0; column < model->columnCount(); ++column)
                headings.append(model->headerData(column, Qt::Horizontal).toString());
            QPersistentModelIndex movie; // the model sorts and filters as the folder is read
            const bool listed = QTest::qWaitFor([&] {
                for (int row = 0; row < model->rowCount(list->rootIndex()); ++row) {
                    const QModelIndex index = model->index(row, 0, list->rootIndex());
                    if (index.data().toString() == "movie.avi")
                        movie = index;
                    if (index.data().toString() == "Extras")
                        folderType = index.siblingAtColumn(2).data().toString();
                }
                return movie.isValid();
            });
            if (!listed)
                return dialog->reject();
            for (int column = 0; column < model->columnCount(); ++column)
                cells.append(model->index(movie.row(), column, movie.parent()).data().toString());
            // The columns that cut their text short.
            const auto cut = [&] {
                QList<int> columns;
                QStyleOptionViewItem option;
                option.initFrom(list);
                option.features |= QStyleOptionViewItem::HasDisplay;
                for (int column = 1; movie.isValid() && column < model->columnCount(); ++column) {
                    const int needed =
                        list->itemDelegate()
                            ->sizeHint(option, model->index(movie.row(), column, movie.parent()))
                            .width();
                    if (list->header()->sectionSize(column) < needed)
                        columns.append(column);
                }
                return columns;
            };
            // The columns are laid out for what is listed some moment after it is listed: as
            // soon as none is cut, or after a while, the columns cut then are the answer.
            [[maybe_unused]] const bool laidOut = QTest::qWaitFor([&] { return cut().isEmpty(); });
            cutColumns = cut();
            dialog->reject();
        });
        control<QPushButton>(&editor, "MovieBrowseBtn")->click();
        QCOMPARE(texts, (QStringList{"尋找於：", "檔名(&N)：", "檔案型態：", "開啟(&O)", "取消"}));
        QCOMPARE(headings, (QStringList{"名稱", "大小", "型態", "修改日期"}));
        QCOMPARE(cells, (QStringList{"movie.avi", "76.5 kB", "AVI 視訊", "2026/1/15 下午 12:34"}));
        QCOMPARE(folderType, QStringLiteral("資料夾"));
        QCOMPARE(cutColumns, QList<int>());
    }

    // In the real dialog, what the user typed tells a command from a file of the folder: a bare
    // name that is no file there stays as typed; one that is, or a path, gives the file.
    void realDialogTellsACommandFromAFile_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::newRow("a command") << "no-such-player-here"
                                   << "no-such-player-here";
        QTest::newRow("a program of the folder") << "play.sh"
                                                 << "./play.sh";
        QTest::newRow("a path") << "@/later"
                                << "./later";
    }

    void realDialogTellsACommandFromAFile()
    {
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        writeBytes(path("play.sh"), "#!/bin/sh\n");
        ::chmod(QFile::encodeName(path("play.sh")).constData(), 0755);
        typed.replace(u'@', folder->path());
        TForm1 launcher;
        const auto editorOwned = launcher.makeEditor();
        TForm2& editor = *editorOwned;
        editor.show();
        MessageRecorder messages; // what a command is, and whether it was found
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            if (auto* name = dialog->findChild<QLineEdit*>("fileNameEdit"))
                name->setText(typed);
            static_cast<QDialog*>(dialog)->accept(); // the dialog's own, as its Open button does
        });
        control<QPushButton>(&editor, "WMP_Btn")->click();
        QCOMPARE(text(&editor, "WMP_FP"), shown);
        QCOMPARE(messages.texts().size(), shown.contains(u'/') ? 0 : 1);
    }

    // The file dialog's sizes and times, whatever the system's language.
    void fileDialogValues_data()
    {
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<QDateTime>("time");
        QTest::addColumn<QString>("size");
        QTest::addColumn<QString>("shownTime");
        QTest::newRow("small file, morning")
            << qint64(148) << QDateTime(QDate(2026, 1, 5), QTime(9, 5)) << "148 位元組"
            << "2026/1/5 上午 9:05";
        QTest::newRow("kilobytes, afternoon")
            << qint64(78336) << QDateTime(QDate(2026, 12, 15), QTime(15, 43)) << "76.5 kB"
            << "2026/12/15 下午 3:43";
        QTest::newRow("megabytes, noon")
            << qint64(17721344) << QDateTime(QDate(2026, 1, 15), QTime(12, 34)) << "16.9 MB"
            << "2026/1/15 下午 12:34";
    }

    void fileDialogValues()
    {
        QFETCH(qint64, bytes);
        QFETCH(QDateTime, time);
        QFETCH(QString, size);
        QFETCH(QString, shownTime);
        QCOMPARE(OpenDialog::shownSize(bytes), size);
        QCOMPARE(OpenDialog::shownTime(time), shownTime);
    }

    // The editor button opens the dialog modally and deletes it when it closes.
    void editorButtonOpensAModalDialog()
    {
        TForm1 launcher;
        launcher.show();
        QPointer<QWidget> seen;
        bool wasModal = false;
        QTimer::singleShot(0, [&] {
            seen = QApplication::activeModalWidget();
            wasModal = seen && seen->isModal();
            if (seen)
                control<QPushButton>(seen, "SaveBtn")->click();
        });
        QTest::mouseClick(control<PictureButton>(&launcher, "IniEdit"), Qt::LeftButton);
        QVERIFY(wasModal);
        QVERIFY(seen.isNull()); // deleted
        QVERIFY(QFile::exists(ini()));
    }
};

LAUNCHER_TEST_MAIN(TestEditor)
#include "tst_editor.moc"
