#pragma once

#include "LauncherSettings.h"
#include "Text.h"

#include <optional>

// The action a launcher button asks for.
enum TLaunchAction
{
    laPowerDVD = 1,
    laGDivX = 2,
    laWMP = 3,
    laSystemPack = 4,
};

// The message for a result code of opening a file; empty for success (codes above 32) and for
// codes that have no message.
Text ShellErrorText(int code);

// What the launcher reads to start a player.
struct PlayerPaths
{
    Text powerDVDPath;
    Text gDivXPath;
    Text wmpPath;
    Text moviePath;
};

// A program or document to open and the one parameter text it gets (none when empty).
struct LaunchCommand
{
    Text file;
    Text parameters;
    // Opened with the system's default application for it, not run: the movie itself, when no
    // player of this system is set.
    bool asDocument = false;
};

// Everything a launch needs and its messages speak of, worked out before anything is started.
struct LaunchPlan
{
    TLaunchAction action = laSystemPack;
    System system = System::Linux;
    Text programFolder;
    LaunchCommand command;
    // The folder the command runs in: the program folder, where relative paths of the settings
    // resolve; the system pack's setup runs in its own folder, beside the files it installs from.
    Text workingFolder;
    // PowerDVD with a player of this system: the list's one entry, to be written to the list file
    // before the player starts.
    std::optional<Text> playlistEntry;
    // What the command's file is, as the settings hold it and as it was resolved, and the key
    // that names it ("Player"/"WMP_Path", say; none for the system pack).
    Text written;
    Text resolved;
    Text section;
    Text key;
    // A bare program name on Windows: looked up as the Run box does (App Paths, the system's
    // folders, PATH), never in the program folder; `resolved` is what was found, or the name.
    bool lookedUp = false;
    // Why the launch must not start at all, as the message to show: a movie that is not there,
    // or a batch file (run by cmd.exe) whose argument cmd.exe would read as commands.
    Text refusal;
    // Asked for by the ▶ of the bottom bar, which plays with the first enabled player: messages
    // speak of the ▶ the viewer pressed.
    bool playBar = false;
};

// Plans `action`: a player with the movie path (PowerDVD with the list file at `playlistPath`
// instead), or the system pack's setup program under the program folder, which gets no
// parameters whatever the settings hold. A player path that is empty or plainly names a program of
// the other system opens the movie with this system's default player instead. A player launch
// whose movie names no existing file is refused (see LaunchPlan::refusal), and on Windows so is a
// batch-file player whose argument holds what cmd.exe does not take as plain text. `playBar`: asked
// for by the ▶ (see LaunchPlan::playBar).
LaunchPlan planLaunch(TLaunchAction action, const PlayerPaths& paths, TextView programFolder,
                      TextView playlistPath, System system, bool playBar = false);

// The message for the result code of carrying out `plan`: empty when it succeeded, else the
// message table's sentence, then what failed, the file, the setting and what this viewer can do
// (the editor is named only where the settings file can be saved).
Text launchResultMessage(const LaunchPlan& plan, int code);

// The list's one entry: the movie path, made absolute against the program folder when relative,
// so the player finds it from any folder.
Text playlistEntry(TextView programFolder, TextView moviePath, System system);

// The player the ▶ of the skin's bottom bar starts: the first enabled one, in the order of the
// buttons; none when every player is off.
std::optional<TLaunchAction> firstEnabledPlayer(bool powerDVD, bool gDivX, bool wmp);

// What a launcher button is called on screen and in messages.
Text actionName(TLaunchAction action);
