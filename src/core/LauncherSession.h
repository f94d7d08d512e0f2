#pragma once

#include "LaunchCommands.h"
#include "LauncherSettings.h"
#include "Text.h"

#include <array>
#include <chrono>
#include <functional>
#include <optional>

// One run of the launcher, as both front ends drive it: the settings it loaded and shows, what a
// button starts and the message that follows, what a save asks and writes, and the names a screen
// reader gives the window and its buttons. The front ends only show what it returns: a behaviour
// decided here is never decided again in a window.

// What the session needs from the system to start a program: the platform layer's own calls by
// default (ShellOpen.h); a test puts a fake in their place.
class LaunchStarter
{
public:
    virtual ~LaunchStarter() = default;
    // Opens `command` from `workingFolder` and returns the result code (above 32 is success).
    virtual int open(const LaunchCommand& command, TextView workingFolder);
    // Writes the list file; false when it could not be written (the player starts all the same).
    virtual bool writeList(TextView path, TextView entry);
    // Where the list file goes.
    virtual Text listPath();
};

// The outcome of one press of a player or system pack button.
struct LaunchOutcome
{
    // A second press within a second of the same action's last start: nothing was started and
    // nothing is to be said.
    bool ignoredAsDoubleClick = false;
    // What was started, when anything was (a refused launch starts nothing).
    std::optional<LaunchCommand> started;
    // The result code of starting it; 0 when nothing was started.
    int result = 0;
    // The message to show in a plain message box; empty when there is nothing to say.
    Text message;
};

// The outcome of one press of the editor's save button.
struct SaveOutcome
{
    // What the user was asked about settings that will not work where the medium goes; empty
    // when there was nothing to ask.
    Text question;
    // The settings were written, and the launcher now shows these: the edited ones, with the
    // cover as the next start will find it. False when the user went back to the editor.
    bool saved = false;
    // The title the window font's subset is to hold from now on (see WindowFont.h); the front end
    // rewrites it, since only it knows where its full font lies.
    Text subsetTitle;
    // Saved, but without waiting for other saves of the file (no lock could be had there): what
    // to tell the publisher in a plain message; empty otherwise.
    Text notice;
};

// The controls a screen reader names.
enum class SpokenControl
{
    PowerDVD,
    GDivX,
    WMP,
    SystemPack,
    IniEdit,
    CloseBtn,
    PlayBtn,
};

// What a screen reader says for a control: its name (on Windows the button's text, never painted)
// and what it does.
struct SpokenName
{
    Text name;
    Text description;
};

class LauncherSession
{
public:
    // A session of the launcher of `system`; `starter` (kept, not owned) starts the programs, the
    // platform's own calls when none is given.
    explicit LauncherSession(System system, LaunchStarter* starter = nullptr);

    System system() const { return FSystem; }

    // Reads the settings file in the program folder, with the cover as a full path. Raises
    // LauncherError as readLauncherSettings does; the session then keeps what it had.
    const LauncherSettings& load();

    // The settings the launcher shows: loaded, then saved.
    const LauncherSettings& settings() const { return FSettings; }
    // Takes over settings as they are (a test, say, or a front end that edits them in place).
    void setSettings(const LauncherSettings& settings) { FSettings = settings; }

    // Starts the movie in a player, or the system pack's setup. A second press within a second of
    // the same action's last successful start is part of a double click and starts nothing; a
    // failed start arms nothing, so trying again after its message works at once. `now` is a
    // monotonic clock's. `playBar`: asked for by the ▶, whose messages name it.
    LaunchOutcome launch(TLaunchAction action, std::chrono::steady_clock::time_point now,
                         bool playBar = false);

    // What the ▶ of the skin starts: the first enabled player; none with every player off.
    std::optional<TLaunchAction> playAction() const;

    // Asks the user a question whose answers are saveAnywayAnswer (true) and backToEditingAnswer
    // (false), in a message box of the front end.
    using AskFunction = std::function<bool(const Text& question)>;

    // Saves edited settings. Settings that will not work on the viewer's computer are saved only
    // when `askToSaveAnyway` says so; going back writes nothing. The paths on the medium are
    // stored relative to it; a failed write raises LauncherError, and the session keeps its
    // settings.
    SaveOutcome save(const LauncherSettings& edited, const AskFunction& askToSaveAnyway);

    // The paths as the editor shows them: relative to the medium where they lie on it.
    LauncherSettings shownInEditor() const;

    // What the editor says as it opens: that nothing can be saved where the settings lie on a
    // medium that cannot be written (a disc); else an empty text.
    Text editorOpeningNotice() const;

    // The name a screen reader and window lists give the launcher's window: the movie's title
    // first, as for a document, then the application's; just the application's without a title.
    Text windowName(TextView applicationTitle) const;
    // The cover's name: the title's cover.
    Text coverName() const;

    // Whether the subset of the window font at `subsetFile` draws everything the first paint shows
    // (the window's texts and the title of the settings file). A settings file that cannot be read
    // is reported in a message that may name any file, so the full font serves then.
    static bool subsetServesFirstPaint(TextView subsetFile, System system);

private:
    System FSystem;
    LaunchStarter* FStarter;
    LauncherSettings FSettings;
    // When each action last started its program, indexed by the action's number.
    std::array<std::optional<std::chrono::steady_clock::time_point>, 5> FLastStart;
};

// What a screen reader says for a control of the launcher's window. The ▶ names the player it
// starts (none when every player is off).
SpokenName spokenName(SpokenControl control, std::optional<TLaunchAction> playAction = {});

// The picture buttons a screen reader names, in the order of the window's tab stops.
inline constexpr std::array<SpokenControl, 7> spokenControls{
    SpokenControl::PowerDVD,   SpokenControl::GDivX,   SpokenControl::WMP,
    SpokenControl::SystemPack, SpokenControl::IniEdit, SpokenControl::CloseBtn,
    SpokenControl::PlayBtn};
