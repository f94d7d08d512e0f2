#pragma once

#include "LaunchCommands.h"
#include "LauncherSession.h"
#include "LauncherSettings.h"

#include <QWidget>

#include <memory>
#include <optional>

namespace Ui {
class TForm1;
}
class QTimer;
class TForm2;

// The launcher window: the movie's cover, its scrolling title, the buttons that start the movie
// in a player, run the system pack's setup or open the settings editor, and a close button. The
// window has no frame; it takes the outline of its skin picture and is moved by dragging the
// skin.
class TForm1 : public QWidget
{
    Q_OBJECT

public:
    explicit TForm1(QWidget* parent = nullptr);
    ~TForm1() override;

    // Shows the JPEG picture at `path` as the cover. A path that names no file is ignored and the
    // cover keeps its picture. Raises "Cannot open file <path>" for a file that cannot be read and
    // "JPEG error #N" for one that is no JPEG picture; the previous picture then stays.
    void LoadCover(const QString& path);

    // The launcher's settings as they stand: title, paths, which players are enabled, and as
    // cover the full path last handed to LoadCover.
    const LauncherSettings& currentSettings() const { return FSession.settings(); }

    // The session this window shows.
    LauncherSession& session() { return FSession; }

    // The settings editor over this launcher's session, owned by this window; what it saves is
    // shown here at once.
    std::unique_ptr<TForm2> makeEditor();

    // Takes over edited settings at once: the paths, the title (which goes on scrolling from
    // where it is) and which player buttons are enabled. The cover is loaded by LoadCover.
    void applySettings(const LauncherSettings& settings);

    // Event handlers, named after their control and event.
    void FormCreate();
    void CloseBtnClick();
    void PowerDVDClick();
    void GDivXClick();
    void WMPClick();
    void SystemPackClick();
    void BitBtn2Click();
    void PlayBtnClick();
    void Image2MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, QPoint position);
    void Timer1Timer();

    // Starts the movie in a player, or the system pack's setup, through the session, and shows
    // its message (see LauncherSession::launch). `playBar`: asked for by the ▶, whose messages
    // name it.
    void LaunchPlayer(TLaunchAction action, bool playBar = false);

private:
    void showSettings();
    void applyLook();
    void applyAccessibility();
    void applyShapes();
    void startMove(QPoint windowPosition);
    void followDrag(QPoint globalPosition);
    void endDrag(Qt::MouseButton button);

    std::unique_ptr<Ui::TForm1> ui;
    QTimer* Timer1;

    LauncherSession FSession{System::Linux};

    // Where the mouse holds the window while it is moved by hand (when the window system does not
    // move it itself).
    std::optional<QPoint> FDragOffset;
    // The window system was asked to move the window on the last press.
    bool FSystemMove = false;
};
