#pragma once

#include "Text.h"

// The system a launcher runs on. One settings file serves the launchers of both; what differs is
// where each reads its player paths, and what a path looks like.
enum class System
{
    Linux,
    Windows,
};

// What "Launcher.ini" holds: the movie, its title and cover, and which players may be used.
struct LauncherSettings
{
    Text frameName; // the movie's title
    Text moviePath; // handed to the players exactly as stored
    Text coverPic;  // the cover picture (a JPEG file)
    bool powerDVD = true;
    Text powerDVDPath;
    bool gDivX = true;
    Text gDivXPath;
    bool wmp = true;
    Text wmpPath;

    bool operator==(const LauncherSettings&) const = default;
};

// The settings file of the program: "Launcher.ini" in the program folder.
Text settingsFilePath();

// The section of a system's own player paths ("Player.Linux", "Player.Windows"); the flags, and
// every path that section lacks, are read from "Player".
Text playerPathSection(System system);

// Reads the nine keys from one read of the file; missing keys take their defaults (empty texts,
// every player enabled). Each player path comes from the system's own section where that has the
// key, else from "Player". A file that is too large, no regular file or unreadable raises
// LauncherError.
LauncherSettings readLauncherSettings(TextView iniPath, System system);

// Writes all nine keys in one replacement of the file, the "Frame" section before the "Player"
// section, each key also when its value did not change. A player path goes where no other
// system's launcher reads it as a program it cannot run:
// - a path the system's own section has stays there, and so does one saved as it was read from
//   "Player" (a save moves no path it did not change);
// - a path this system cannot run either (empty, another system's) goes to "Player", unless that
//   holds another path, which is kept for the other system: then to the system's own section;
// - a Windows path that the Linux launcher takes for a Windows program (a drive letter, a share)
//   goes to "Player", where the original Windows program reads it too;
// - any other path (every Linux path, a bare name, a relative path) goes to the system's own
//   section.
// A value no settings file can hold (a line break) and a failed write raise LauncherError, and the
// file stays as it was. Returns what writeIniValues returns: a note for the user where the save
// could not wait for other saves, else an empty text.
Text writeLauncherSettings(TextView iniPath, const LauncherSettings& settings, System system);

// Whether a path is absolute on that system ("/..." on Linux; "C:\...", "\\server\..." or
// "\..." on Windows).
bool isAbsolutePath(TextView path, System system);

// Whether a path reaches a file by way of the network or names it in a raw form of the system's
// own: it starts with two separators ("\\host\share\...", "//host/...", "\\?\...", "\\.\...",
// slashes and backslashes mixed) or with "\??\". Opening such a path on Windows may connect to
// another computer, which is then sent the user's sign-in response; on both systems these forms
// are refused where a file is opened without the user asking for it.
bool namesNetworkOrDevicePath(TextView path);

// The cover path the launcher uses for a stored "CoverPic": the program folder followed by the
// value. An absolute value is used unchanged, so that a cover chosen in the editor (which stores
// the full path) is still found on the next start. A value written on the other system's form is
// read in this one's where only that names an existing file. An empty value stays empty, and a
// network or device path (see above) stays as it is, on either system, for the cover's reader to
// refuse.
Text coverPathFor(TextView programFolder, TextView coverPic, System system);

// A path as the editor stores it: a file inside the program folder is stored relative to it,
// so that a disc or stick works wherever it is mounted (the folder the settings file really lies
// in counts too, for a launcher run from a copy beside links to its medium). A program directly
// in the folder gets a leading "./" (Linux) or ".\" (Windows), since a bare name is a command
// looked up on the system's search path, never in the program folder. Any other path is stored as
// it is.
Text portableSettingsPath(TextView programFolder, TextView path, bool isProgram, System system);

// A path from the settings as this system reads it (relative paths being taken from the program
// folder): a path with a drive letter that is not the medium's whose rest names a file of the
// program folder is that file, relative ("D:\Movie\m.avi" is "Movie\m.avi", or "Movie/m.avi"
// on Linux); a path with the other system's separators is read with this one's where only that
// names an existing file; any other path is unchanged.
Text nativeSettingsPath(TextView programFolder, TextView path, System system);

// The full path a relative path from the settings stands for: the program folder followed by it;
// an absolute path unchanged.
Text resolvedSettingsPath(TextView programFolder, TextView path, System system);

// Whether a program path is a name alone, without a folder (or drive, on Windows): starting it
// looks it up as the system looks up a typed command (PATH; on Windows App Paths first).
bool isBareProgramName(TextView path, System system);

// Whether a player path plainly names a program of the other system, which this one cannot run:
// on Windows a path starting with "/", or a bare name without a Windows program's extension
// (.exe, .com, .bat, .cmd) that this computer finds no program for (findProgram: "vlc" saved on
// Linux); on Linux one with a drive letter or a "\\" share, or a
// name ending in ".exe" that names no existing file. Such a player plays the movie with the
// system's own player, as an empty path does.
bool namesOtherSystemsProgram(TextView programFolder, TextView path, System system);

// What the editor tells a publisher before it saves settings that will not work where the medium
// goes: a movie, cover or enabled player that names no existing file or names a folder, no movie
// while a player is enabled, and a movie or cover outside the medium's folder (it will not be on
// the viewer's computer), also through "..". A player given as a bare name is looked up as it will
// be when started (on PATH), and a line says when it was not found. A player that is empty or
// another system's program opens the movie with the system's own player and is not warned about.
// Empty when there is nothing to say. Paths are named as the publisher typed them, with the full
// path they were looked for at where that differs. The message ends by asking whether to save
// anyway; its two answers are below.
Text settingsWarnings(const LauncherSettings& edited, TextView programFolder, System system);

// The answers to that question: save all the same, or go back to the editor.
inline constexpr char16_t saveAnywayAnswer[] = u"儲存";
inline constexpr char16_t backToEditingAnswer[] = u"返回";

// What the editor says when a player is given by a bare name ("mpv"): that it is a command, looked
// up on PATH when the player starts, and where this computer finds it, or that it does not.
Text commandNote(TextView name);

// A path as the editor shows it: relative to the program folder where it lies inside it, as it
// is stored (see portableSettingsPath).
Text shownSettingsPath(TextView programFolder, TextView path, bool isProgram, System system);
