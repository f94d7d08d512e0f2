// What a screen reader is given of both windows, read through the toolkit's accessibility
// interfaces (the same ones the accessibility bus serves): names, roles, states, the title's
// text, the labels of the edit boxes and the titles of the file dialogs.

#include "IniEditForm.h"
#include "LauncherMainForm.h"
#include "OpenDialog.h"
#include "PictureButton.h"
#include "TestSupport.h"

#include <QAccessible>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>

namespace {

// Everything a screen reader can reach from `root`, by object name (unnamed objects by role).
QMap<QString, QAccessibleInterface*> reachable(QAccessibleInterface* root)
{
    // Insert replaces an entry with the same key, so objects that share a name, and those with no
    // object or an empty name, leave only the last one visited.
    QMap<QString, QAccessibleInterface*> found;
    // A queue worked from the front: the root comes first, then its children, then theirs, so the
    // whole tree is visited level by level without recursion.
    QList<QAccessibleInterface*> pending{root};
    while (!pending.isEmpty()) {
        QAccessibleInterface* iface = pending.takeFirst();
        found.insert(iface->object() ? iface->object()->objectName() : QString(), iface);
        for (int i = 0; i < iface->childCount(); ++i) {
            QAccessibleInterface* child = iface->child(i);
            // A broken tree ends the whole test program. QVERIFY cannot be used here because it
            // returns without a value, which a function with a result does not allow.
            if (!child)
                qFatal("a child that is not there");
            // The links must agree both ways: child(i) has to name this interface as its parent
            // and be found again at index i. The pointer comparison works because Qt keeps one
            // interface for each object.
            if (child->parent() != iface || iface->indexOfChild(child) != i)
                qFatal("a child that does not know its place");
            pending.append(child);
        }
    }
    return found;
}

// The interface belongs to Qt's accessibility cache and lives no longer than its widget, so
// callers must neither delete it nor keep it after the form is gone.
QAccessibleInterface* accessible(QWidget* widget)
{
    return QAccessible::queryAccessibleInterface(widget);
}

// The names of the objects that label `iface`.
QStringList labels(QAccessibleInterface* iface)
{
    QStringList names;
    // Each pair holds the related interface and the kind of relation. Only label relations are
    // asked for, so the kind is not looked at again.
    for (const auto& [other, relation] : iface->relations(QAccessible::Label))
        names.append(other->text(QAccessible::Name));
    return names;
}

// Shared by the rows that expect it after the movie's title, the row that expects it alone, and
// the check that the visible window title stays the same.
const QString launcherCaption = QStringLiteral("Corvale DivX Launcher");

} // namespace

// Qt Test calls init before and cleanup after each test function, and for data-driven ones around
// each row. Every test therefore builds its forms anew on a fresh folder and cannot see settings
// saved by an earlier one.
class TestAccessibility : public QObject
{
    Q_OBJECT

private:
    // Held by pointer so that it can be made and removed around each test, not once for the life
    // of the test object.
    std::unique_ptr<TemporaryProgramFolder> folder;
    // Seven characters, each a single UTF-16 unit, so size() is also the number of characters the
    // text interface must report.
    const QString title = QString::fromUtf8("星際旅程：歸途");

private slots:
    void init()
    {
        folder = std::make_unique<TemporaryProgramFolder>();
        // One player is switched off and the others are not mentioned, so a single window shows
        // both a disabled and enabled players. It also makes GDivX the first enabled one, which
        // the PlayBtn row relies on. The file has to be written before a form is built.
        writeBytes(folder->filePath("Launcher.ini"),
                   "[Frame]\nFrameName=" + title.toUtf8() + "\n[Player]\nPowerDVD=0\n");
    }

    void cleanup() { folder.reset(); }

    // The values of each row must be streamed in the order of these columns and with exactly their
    // types, as QFETCH looks them up by name and checks the type.
    void launcherWindow_data()
    {
        QTest::addColumn<QString>("object");
        QTest::addColumn<QAccessible::Role>("role");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("description");
        QTest::addColumn<bool>("focusable");
        const QString t = title;
        QTest::newRow("the window is announced with the movie's title")
            << "Form1" << QAccessible::Window << t + " - " + launcherCaption << "" << false;
        QTest::newRow("the cover is a picture named after the movie")
            << "Cover" << QAccessible::Graphic << t + QString::fromUtf8(" 封套") << "" << false;
        QTest::newRow("the caption is a text")
            << "Label2" << QAccessible::StaticText << QString::fromUtf8("片名：") << "" << false;
        QTest::newRow("the title is a text")
            << "FrameName" << QAccessible::StaticText << t << "" << false;
        // A disabled player stays in the tree with its full name and description; only its states
        // differ from those of the others.
        QTest::newRow("a disabled player is not focusable")
            << "PowerDVD" << QAccessible::Button << "Cyberlink PowerDVD"
            << QString::fromUtf8("用 Cyberlink PowerDVD 播放影片") << false;
        QTest::newRow("an enabled player is focusable")
            << "GDivX" << QAccessible::Button << "Global DivX Player"
            << QString::fromUtf8("用 Global DivX Player 播放影片") << true;
        QTest::newRow("WMP") << "WMP" << QAccessible::Button << "Windows Media Player"
                             << QString::fromUtf8("用 Windows Media Player 播放影片") << true;
        QTest::newRow("system pack")
            << "SystemPack" << QAccessible::Button << QString::fromUtf8("安裝系統套件")
            << QString::fromUtf8("執行系統套件的安裝程式") << true;
        QTest::newRow("editor") << "IniEdit" << QAccessible::Button
                                << QString::fromUtf8("INI 編輯器")
                                << QString::fromUtf8("編輯 Launcher.ini 設定") << true;
        QTest::newRow("close") << "CloseBtn" << QAccessible::Button << QString::fromUtf8("關閉")
                               << QString::fromUtf8("關閉啟動程式") << true;
        QTest::newRow("the skin's ▶ plays with the first enabled player")
            << "PlayBtn" << QAccessible::Button << QString::fromUtf8("播放")
            << QString::fromUtf8("用 Global DivX Player 播放影片") << true;
    }

    void launcherWindow()
    {
        QFETCH(QString, object);
        QFETCH(QAccessible::Role, role);
        QFETCH(QString, name);
        QFETCH(QString, description);
        QFETCH(bool, focusable);
        TForm1 form;
        const auto tree = reachable(accessible(&form));
        // Checked before the lookup: on a constant map, a missing key gives a null pointer, and
        // the next line would dereference it.
        QVERIFY2(tree.contains(object), qPrintable(object));
        QAccessibleInterface* iface = tree[object];
        QCOMPARE(iface->role(), role);
        QCOMPARE(iface->text(QAccessible::Name), name);
        QCOMPARE(iface->text(QAccessible::Description), description);
        // The state flags are one-bit integer fields; the conversion gives QCOMPARE a bool on both
        // sides.
        QCOMPARE(bool(iface->state().focusable), focusable);
        // No column is needed for this state: PowerDVD is the one object in the rows that the
        // settings switch off, so the others must all report that they are enabled.
        QCOMPARE(bool(iface->state().disabled), object == "PowerDVD");
    }

    // The shadow copies and the decorative pictures are not there at all: the title and its
    // caption are each met once.
    void launcherReadsEachTextOnce()
    {
        TForm1 form;
        const auto tree = reachable(accessible(&form));
        for (const char* hidden : {"FrameName_Shadow", "Label1", "Image2", "Image1", "Shape1"})
            QVERIFY2(!tree.contains(QString::fromLatin1(hidden)), hidden);
        QStringList names;
        for (QAccessibleInterface* iface : tree)
            names.append(iface->text(QAccessible::Name));
        // Only an exact match counts. The window and the cover carry the title with more text
        // around it, so the single match left is the title label itself.
        QCOMPARE(names.count(title), 1);
        QCOMPARE(names.count(QString::fromUtf8("片名：")), 1);
        // Only the window itself is a window; the panels of the title strip only group.
        for (QAccessibleInterface* iface : tree)
            if (iface->object() != &form)
                QVERIFY2(iface->role() != QAccessible::Window &&
                             iface->role() != QAccessible::Border,
                         qPrintable(iface->object()->objectName()));
        // A point on the logo finds nothing in the window.
        const QRect logo(form.mapToGlobal(QPoint(371, 215)), QSize(169, 82));
        // childAt takes screen coordinates, hence the mapping above. The point is the middle of
        // the logo, about (455, 255) within the form: 371 + 84 and 215 + 40.
        QCOMPARE(accessible(&form)->childAt(logo.center().x(), logo.center().y()), nullptr);
    }

    void titleExposesItsText()
    {
        TForm1 form;
        form.show();
        // The positions below are compared on the screen, so the window has to be in place before
        // any of them is read.
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        auto* label = form.findChild<QLabel*>("FrameName");
        QAccessibleInterface* iface = accessible(label);
        QAccessibleTextInterface* text = iface->textInterface();
        QVERIFY(text);
        QCOMPARE(text->characterCount(), title.size());
        // An end offset of -1 stands for the end of the text, so this must return the whole title.
        QCOMPARE(text->text(0, -1), title);
        QCOMPARE(text->text(0, 4), QString::fromUtf8("星際旅程"));
        // The interface reports the bounds through these two; only the returned text is compared.
        int start = -1;
        int end = -1;
        QCOMPARE(text->textAtOffset(0, QAccessible::NoBoundary, &start, &end), title);
        // Each character lies inside the label, one after the other, and is found again at its
        // place.
        const QRect onScreen(label->mapToGlobal(QPoint(0, 0)), label->size());
        // The left edge that the next character must have. The first one has to start exactly at
        // the label's own left edge.
        int right = onScreen.left();
        for (int offset = 0; offset < title.size(); ++offset) {
            const QRect character = text->characterRect(offset);
            QVERIFY(onScreen.contains(character));
            QCOMPARE(character.left(), right);
            // QRect::right() is the last column inside the rectangle, so the next character starts
            // one further on: one at 100 that is 20 wide ends at 119, and its neighbour must start
            // at 120.
            right = character.right() + 1;
            // The way back from a point to an offset must agree with the way there, taken at the
            // middle of the character so that edges play no part.
            QCOMPARE(text->offsetAtPoint(character.center()), offset);
        }
        QCOMPARE(labels(iface), QStringList{QString::fromUtf8("片名：")});
    }

    // The marquee carries the title out of its strip and back; out of it, it is off screen.
    void titleIsOffScreenWhileOutOfItsStrip()
    {
        TForm1 form;
        auto* label = form.findChild<QLabel*>("FrameName");
        QAccessibleInterface* iface = accessible(label);
        QVERIFY(!iface->state().offscreen);
        // Steps the marquee by hand until the label's right edge has reached the strip's left
        // edge, where nothing of it is visible any more.
        while (label->x() + label->width() > 0) {
            form.Timer1Timer();
            // Keeps the loop finite: a label that jumped back to 393 while part of it was still
            // visible would fail here instead of going round for ever.
            QVERIFY(label->x() < 393);
        }
        QVERIFY(iface->state().offscreen);
        form.Timer1Timer(); // back at the strip's right edge, still outside it
        QCOMPARE(label->x(), 393);
        QVERIFY(iface->state().offscreen);
        // One more step brings the label's left edge inside the strip, and being partly visible is
        // enough to count as on screen.
        form.Timer1Timer();
        QVERIFY(!iface->state().offscreen);
    }

    // A new title saved in the editor is what the window and the cover are announced with.
    void namesFollowTheSavedTitle_data()
    {
        QTest::addColumn<QString>("saved");
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("cover");
        QTest::newRow("a new title")
            << QString::fromUtf8("新片名") << QString::fromUtf8("新片名 - ") + launcherCaption
            << QString::fromUtf8("新片名 封套");
        // Without a title the separator must go as well: no " - " before the program's name and no
        // space before the cover's word.
        QTest::newRow("no title leaves the program's name")
            << "" << launcherCaption << QString::fromUtf8("封套");
    }

    void namesFollowTheSavedTitle()
    {
        QFETCH(QString, saved);
        QFETCH(QString, window);
        QFETCH(QString, cover);
        TForm1 form;
        // The caller owns the editor. Being declared after the launcher form, it is destroyed
        // before it.
        const auto editorOwned = form.makeEditor();
        TForm2& editor = *editorOwned;
        editor.findChild<QLineEdit*>("FrameName")->setText(saved);
        // The handler is called directly, without showing the editor. The names are compared right
        // afterwards, so the launcher must have taken over the saved title by the time this
        // returns.
        editor.SaveBtnClick();
        QCOMPARE(accessible(&form)->text(QAccessible::Name), window);
        QCOMPARE(accessible(form.findChild<QWidget*>("Cover"))->text(QAccessible::Name), cover);
        QCOMPARE(accessible(form.findChild<QWidget*>("FrameName"))->textInterface()->text(0, -1),
                 saved);
        // Only the accessible name follows the movie; the title of the window itself keeps the
        // program's name.
        QCOMPARE(form.windowTitle(), launcherCaption);
    }

    // "Press" through the screen reader clicks a picture button; a disabled one offers no press.
    void pictureButtonsArePressed()
    {
        TForm1 form;
        auto* close = form.findChild<PictureButton*>("CloseBtn");
        // The spy has to be connected before the press, or a click sent at once would be missed.
        QSignalSpy clicked(close, &QAbstractButton::clicked);
        QAccessibleActionInterface* actions = accessible(close)->actionInterface();
        QVERIFY(actions);
        QVERIFY(actions->actionNames().contains(QAccessibleActionInterface::pressAction()));
        actions->doAction(QAccessibleActionInterface::pressAction());
        // Polled while events are processed, because the click may arrive only after doAction has
        // returned.
        QTRY_COMPARE(clicked.count(), 1);

        // The ▶ of the skin, which has no picture of its own, is pressed the same way.
        auto* play = form.findChild<QAbstractButton*>("PlayBtn");
        MessageRecorder messages; // no movie here: it says so
        QSignalSpy played(play, &QAbstractButton::clicked);
        accessible(play)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QTRY_COMPARE(played.count(), 1);

        auto* disabled = form.findChild<PictureButton*>("PowerDVD");
        QSignalSpy notClicked(disabled, &QAbstractButton::clicked);
        QAccessibleActionInterface* none = accessible(disabled)->actionInterface();
        // A disabled button still has an action interface, but an empty one. The press is
        // requested all the same, since a client may ask for an action that was not offered.
        QVERIFY(none->actionNames().isEmpty());
        none->doAction(QAccessibleActionInterface::pressAction());
        // That something does not happen cannot be polled for, so a late click is given 200 ms to
        // show up before the count is read.
        QTest::qWait(200);
        QCOMPARE(notClicked.count(), 0);
    }

    void editorFields_data()
    {
        QTest::addColumn<QString>("object");
        QTest::addColumn<QAccessible::Role>("role");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("description");
        QTest::addColumn<QString>("label"); // the label that labels it, if any

        // Makes a row for an edit box, with the role and the empty description filled in. An empty
        // last argument means that no label may be related to the box.
        const auto edit = [](const char* row, const char* object, const char* name,
                             const char* label) {
            QTest::newRow(row) << QString::fromLatin1(object) << QAccessible::EditableText
                               << QString::fromUtf8(name) << QString() << QString::fromUtf8(label);
        };
        edit("the movie's box is named by its label", "MoviePath", "影片位置：", "影片位置：");
        edit("the cover's box is named by its label", "CoverPic", "封套圖片：", "封套圖片：");
        edit("the title's box is named by its label", "FrameName", "片名：", "片名：");
        // The players' boxes have a name of their own but no label relation, unlike the three
        // above, so their label column is empty.
        edit("PowerDVD's box", "PowerDVD_FP", "Cyberlink Power DVD Player 程式位置：", "");
        edit("Global DivX Player's box", "GDivX_FP", "Global DivX Player 程式位置：", "");
        edit("Windows Media Player's box", "WMP_FP", "Windows Media Player 程式位置：", "");

        // Makes a row for a browse button. The object name serves as the row's name too, and no
        // label is expected.
        const auto browse = [](const char* object, const char* name, const char* description) {
            QTest::newRow(object) << QString::fromLatin1(object) << QAccessible::Button
                                  << QString::fromUtf8(name) << QString::fromUtf8(description)
                                  << QString();
        };
        browse("MovieBrowseBtn", "瀏覽影片…", "選擇要播放的影片檔");
        browse("CoverBrowseBtn", "瀏覽封套圖片…", "選擇封套的 JPEG 圖片");
        browse("PowerDVD_Btn", "瀏覽 Cyberlink Power DVD Player…",
               "選擇 Cyberlink Power DVD Player 的程式檔");
        browse("GDivX_Btn", "瀏覽 Global DivX Player…", "選擇 Global DivX Player 的程式檔");
        browse("WMP_Btn", "瀏覽 Windows Media Player…", "選擇 Windows Media Player 的程式檔");

        QTest::newRow("the dialog") << "TForm2" << QAccessible::Dialog
                                    << QString::fromUtf8("INI 編輯器") << QString() << QString();
        QTest::newRow("save") << "SaveBtn" << QAccessible::Button << QString::fromUtf8("儲存")
                              << QString() << QString();
        QTest::newRow("discard") << "Button3" << QAccessible::Button << QString::fromUtf8("放棄")
                                 << QString() << QString();
        // The launcher has a button of this name as well; the search starts at the editor, so the
        // check box is the one found.
        QTest::newRow("a player's check box")
            << "WMP" << QAccessible::CheckBox << "Windows Media Player" << QString() << QString();
    }

    void editorFields()
    {
        QFETCH(QString, object);
        QFETCH(QAccessible::Role, role);
        QFETCH(QString, name);
        QFETCH(QString, description);
        QFETCH(QString, label);
        TForm1 launcher;
        const auto editorOwned = launcher.makeEditor();
        TForm2& editor = *editorOwned;
        const auto tree = reachable(accessible(&editor));
        QVERIFY2(tree.contains(object), qPrintable(object));
        QAccessibleInterface* iface = tree[object];
        QCOMPARE(iface->role(), role);
        QCOMPARE(iface->text(QAccessible::Name), name);
        QCOMPARE(iface->text(QAccessible::Description), description);
        // The list must match as a whole: no label at all, or exactly the one expected, so a
        // second label would fail too.
        QCOMPARE(labels(iface), label.isEmpty() ? QStringList() : QStringList{label});
        // The dialog itself is the one row that need not take the focus; every control has to be
        // reachable by keyboard.
        QVERIFY(iface->state().focusable || role == QAccessible::Dialog);
        QVERIFY(!tree.contains("Image1")); // the logo is decoration
    }

    // Each browse button's dialog says what it picks.
    void fileDialogTitles_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("title");
        QTest::newRow("movie") << "MovieBrowseBtn" << QString::fromUtf8("選擇影片");
        QTest::newRow("cover") << "CoverBrowseBtn" << QString::fromUtf8("選擇封套圖片");
        QTest::newRow("PowerDVD") << "PowerDVD_Btn"
                                  << QString::fromUtf8("選擇 Cyberlink Power DVD Player 程式");
        QTest::newRow("GDivX") << "GDivX_Btn" << QString::fromUtf8("選擇 Global DivX Player 程式");
        QTest::newRow("WMP") << "WMP_Btn" << QString::fromUtf8("選擇 Windows Media Player 程式");
    }

    void fileDialogTitles()
    {
        QFETCH(QString, button);
        QFETCH(QString, title);
        TForm1 launcher;
        const auto editorOwned = launcher.makeEditor();
        TForm2& editor = *editorOwned;
        // Prepared before the click so that the request is answered at once and no real dialog
        // waits for a user. What is checked is the request that was recorded.
        OpenDialog::setNextAnswer(std::nullopt);
        editor.findChild<QPushButton*>(button)->click();
        QCOMPARE(OpenDialog::lastRequest()->title, title);
    }

    // The real dialog carries the title, which is also its accessible name.
    void realFileDialogIsTitled()
    {
        TForm1 launcher;
        const auto editorOwned = launcher.makeEditor();
        TForm2& editor = *editorOwned;
        editor.show();
        QString shownTitle;
        QString spokenName;
        // Queued before the click, because click() does not return while the modal dialog is open.
        // The timer fires inside the dialog's own event loop, when the dialog is the active modal
        // widget.
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            // Without a file dialog both strings stay empty, and the comparison with the expected
            // title fails.
            if (!dialog)
                return;
            shownTitle = dialog->windowTitle();
            spokenName = accessible(dialog)->text(QAccessible::Name);
            // Closes the dialog, which lets the click below return; both texts have to be read
            // before this.
            dialog->reject();
        });
        editor.findChild<QPushButton*>("CoverBrowseBtn")->click();
        QCOMPARE(shownTitle, QString::fromUtf8("選擇封套圖片"));
        QCOMPARE(spokenName, shownTitle);
    }
};

// The generated moc code is included after this because the Q_OBJECT class is declared in a source
// file and not in a header.
LAUNCHER_TEST_MAIN(TestAccessibility)
#include "tst_accessibility.moc"
