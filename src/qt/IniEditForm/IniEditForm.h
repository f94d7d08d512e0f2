#pragma once

#include "LauncherSettings.h"
#include "OpenDialog.h"

#include <QDialog>

#include <memory>

namespace Ui {
class TForm2;
}
class QLineEdit;
class TForm1;

// The settings editor: a modal dialog that starts from the launcher's current state, lets the
// user browse for the movie, the cover and the players, and on saving writes "Launcher.ini" and
// updates the launcher at once.
class TForm2 : public QDialog
{
    Q_OBJECT

public:
    // `launcher` owns the dialog; the dialog reads and writes the launcher's state through it.
    explicit TForm2(TForm1* launcher);
    ~TForm2() override;

    // Event handlers, named after their control and event.
    void FormCreate();
    void CoverBrowseBtnClick();
    void PowerDVD_BtnClick();
    void GDivX_BtnClick();
    void WMP_BtnClick();
    void MovieBrowseBtnClick();
    void SaveBtnClick();
    void Button3Click();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void browse(OpenDialog::Kind kind, const QString& defaultExt, QLineEdit* target);
    LauncherSettings editedSettings() const;

    TForm1* FLauncher;
    std::unique_ptr<Ui::TForm2> ui;
    OpenDialog* OpenDialog1;
};
