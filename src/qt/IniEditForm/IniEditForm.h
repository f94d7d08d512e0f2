#pragma once

#include "LauncherSession.h"
#include "LauncherSettings.h"
#include "OpenDialog.h"

#include <QDialog>

#include <functional>
#include <memory>
#include <optional>

namespace Ui {
class TForm2;
}
class QLineEdit;

// The settings editor: a modal dialog that starts from the settings of the launcher's session,
// lets the user browse for the movie, the cover and the players, and saves through the session
// (which asks first about settings that will not work, and writes "Launcher.ini").
class TForm2 : public QDialog
{
    Q_OBJECT

public:
    // Called with the settings the launcher shows from now on, once they were written; it may
    // raise (a cover that cannot be shown), and the dialog then stays open. A direct call, not a
    // signal: an error must not cross Qt's own frames.
    using SavedFunction = std::function<void(const LauncherSettings&)>;

    // A dialog owned by `owner` (the launcher's window) that edits the settings of `session`.
    TForm2(QWidget* owner, LauncherSession& session, SavedFunction saved = {});
    ~TForm2() override;

    // The settings the launcher shows from now on, once they were saved; nothing while the
    // dialog is open or when it was discarded.
    const std::optional<LauncherSettings>& savedSettings() const { return FSaved; }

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
    void showSettings(const LauncherSettings& shown);
    LauncherSettings editedSettings() const;
    void save();
    void discard();

    LauncherSession& FSession;
    SavedFunction FSavedFunction;
    std::optional<LauncherSettings> FSaved;
    std::unique_ptr<Ui::TForm2> ui;
    OpenDialog* OpenDialog1;
};
