#include "IniEditForm.h"
#include "ui_IniEditForm.h"

#include "Accessibility.h"
#include "Fonts.h"
#include "LauncherApplication.h"
#include "MessageBoxes.h"
#include "OpenDialog.h"
#include "ProgramFolder.h"
#include "QtText.h"
#include "ScreenPlace.h"

#include <QCheckBox>
#include <QKeyEvent>
#include <QTimer>

#include <algorithm>

TForm2::TForm2(QWidget* owner, LauncherSession& session, SavedFunction saved)
    : QDialog(owner, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                         Qt::WindowSystemMenuHint),
      FSession(session), FSavedFunction(std::move(saved)), ui(std::make_unique<Ui::TForm2>()),
      OpenDialog1(new OpenDialog(this))
{
    installAccessibleInterfaces();
    ui->setupUi(this);
    OpenDialog1->setObjectName(QStringLiteral("OpenDialog1"));
    // The logo is decoration; a screen reader goes straight to the fields.
    hideFromAssistiveTechnology(ui->Image1);
    setFixedSize(445, 547);
    // The designed place, or the nearest one on a screen too small for it.
    move(placeOnScreen(size(), QPoint(365, 109)));
    setFont(windowsFont(WindowsFont::MsSansSerif, 11));
    // The check boxes' labels are wider in this platform's fonts than the form allows for; the
    // rows have room to their right, so the boxes grow rather than cut the player names off.
    for (QCheckBox* box : {ui->PowerDVD, ui->GDivX, ui->WMP})
        box->resize(std::max(box->width(), box->sizeHint().width()), box->height());

    connect(ui->CoverBrowseBtn, &QPushButton::clicked, this,
            guard(this, &TForm2::CoverBrowseBtnClick));
    connect(ui->PowerDVD_Btn, &QPushButton::clicked, this, guard(this, &TForm2::PowerDVD_BtnClick));
    connect(ui->GDivX_Btn, &QPushButton::clicked, this, guard(this, &TForm2::GDivX_BtnClick));
    connect(ui->WMP_Btn, &QPushButton::clicked, this, guard(this, &TForm2::WMP_BtnClick));
    connect(ui->MovieBrowseBtn, &QPushButton::clicked, this,
            guard(this, &TForm2::MovieBrowseBtnClick));
    connect(ui->SaveBtn, &QPushButton::clicked, this, guard(this, &TForm2::SaveBtnClick));
    connect(ui->Button3, &QPushButton::clicked, this, guard(this, &TForm2::Button3Click));

    LauncherApplication::guarded([this] { FormCreate(); });
    ui->CoverPic->setFocus();
    // On a disc, the publisher learns before editing that nothing can be saved there: said once
    // the editor shows.
    QTimer::singleShot(0, this, [this] {
        LauncherApplication::guarded([this] {
            const Text notice = FSession.editorOpeningNotice();
            if (!notice.empty())
                showPlainMessage(toQString(notice));
        });
    });
}

TForm2::~TForm2() = default;

namespace {
// A path as every field shows it: relative to the medium where it lies on it, as it is stored.
QString shown(TextView path, bool isProgram)
{
    return toQString(shownSettingsPath(programFolder(), path, isProgram, System::Linux));
}
} // namespace

void TForm2::FormCreate()
{
    showSettings(FSession.shownInEditor());
}

void TForm2::showSettings(const LauncherSettings& shown)
{
    ui->CoverPic->setText(toQString(shown.coverPic));
    ui->FrameName->setText(toQString(shown.frameName));
    ui->PowerDVD->setChecked(shown.powerDVD);
    ui->PowerDVD_FP->setText(toQString(shown.powerDVDPath));
    ui->GDivX->setChecked(shown.gDivX);
    ui->GDivX_FP->setText(toQString(shown.gDivXPath));
    ui->WMP->setChecked(shown.wmp);
    ui->WMP_FP->setText(toQString(shown.wmpPath));
    ui->MoviePath->setText(toQString(shown.moviePath));
}

void TForm2::browse(OpenDialog::Kind kind, const QString& defaultExt, QLineEdit* target)
{
    // Every browse starts in the program folder (the medium's, also when the launcher runs from
    // a copy), where a publisher's files are; it lists the kind of file asked for at first.
    OpenDialog1->Lists = kind;
    OpenDialog1->InitialDir = toQString(programFolder());
    OpenDialog1->DefaultExt = defaultExt;
    OpenDialog1->FileName = QString();
    if (!OpenDialog1->Execute(this))
        return;
    target->setText(shown(toText(OpenDialog1->FileName), kind == OpenDialog::Kind::Program));
    // A program given by its bare name is a command: the publisher learns whether this computer
    // has it, and that a viewer's must have it too.
    if (kind == OpenDialog::Kind::Program && !OpenDialog1->FileName.contains(u'/'))
        showPlainMessage(toQString(commandNote(toText(OpenDialog1->FileName))));
}

void TForm2::CoverBrowseBtnClick()
{
    OpenDialog1->Title = QString::fromUtf8("選擇封套圖片");
    browse(OpenDialog::Kind::Picture, QStringLiteral("JPEG"), ui->CoverPic);
}

// Programs carry no extension here: a name is stored exactly as picked.
void TForm2::PowerDVD_BtnClick()
{
    OpenDialog1->Title = QString::fromUtf8("選擇 Cyberlink Power DVD Player 程式");
    browse(OpenDialog::Kind::Program, QString(), ui->PowerDVD_FP);
}

void TForm2::GDivX_BtnClick()
{
    OpenDialog1->Title = QString::fromUtf8("選擇 Global DivX Player 程式");
    browse(OpenDialog::Kind::Program, QString(), ui->GDivX_FP);
}

void TForm2::WMP_BtnClick()
{
    OpenDialog1->Title = QString::fromUtf8("選擇 Windows Media Player 程式");
    browse(OpenDialog::Kind::Program, QString(), ui->WMP_FP);
}

void TForm2::MovieBrowseBtnClick()
{
    OpenDialog1->Title = QString::fromUtf8("選擇影片");
    browse(OpenDialog::Kind::Movie, QStringLiteral("AVI"), ui->MoviePath);
}

LauncherSettings TForm2::editedSettings() const
{
    LauncherSettings settings;
    settings.moviePath = toText(ui->MoviePath->text());
    settings.frameName = toText(ui->FrameName->text());
    settings.coverPic = toText(ui->CoverPic->text());
    settings.powerDVD = ui->PowerDVD->isChecked();
    settings.powerDVDPath = toText(ui->PowerDVD_FP->text());
    settings.gDivX = ui->GDivX->isChecked();
    settings.gDivXPath = toText(ui->GDivX_FP->text());
    settings.wmp = ui->WMP->isChecked();
    settings.wmpPath = toText(ui->WMP_FP->text());
    return settings;
}

void TForm2::SaveBtnClick()
{
    save();
}

void TForm2::save()
{
    const SaveOutcome outcome = FSession.save(editedSettings(), [](const Text& question) {
        return askQuestion(toQString(question), toQString(saveAnywayAnswer),
                           toQString(backToEditingAnswer));
    });
    // Going back leaves the fields as they are, to be mended; a failed write raised above, and
    // the dialog stays open.
    if (!outcome.saved)
        return;
    writeWindowFontSubsetFor(toQString(outcome.subsetTitle));
    FSaved = FSession.settings();
    if (FSavedFunction)
        FSavedFunction(*FSaved);
    // Saved, but without waiting for other saves of the file: the publisher is told.
    if (!outcome.notice.empty())
        showPlainMessage(toQString(outcome.notice));
    close();
}

void TForm2::Button3Click()
{
    discard();
}

void TForm2::discard()
{
    close();
}

void TForm2::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Escape:
        // Escape neither saves nor discards; only the buttons and the close box end the dialog.
        event->accept();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // No button is the default: Enter presses the button that has the focus, and nothing
        // anywhere else.
        if (auto* button = qobject_cast<QPushButton*>(focusWidget()); button && button->isEnabled())
            button->click();
        event->accept();
        return;
    default:
        QDialog::keyPressEvent(event);
    }
}
