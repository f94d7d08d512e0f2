#pragma once

#include <QString>

// The action a launcher button asks for.
enum TLaunchAction {
    laPowerDVD = 1,
    laGDivX = 2,
    laWMP = 3,
    laSystemPack = 4,
};

// The message for a result code of opening a file; empty for success (codes above 32) and for
// codes that have no message.
QString ShellErrorText(int code);

// What the launcher reads to start a player.
struct PlayerPaths
{
    QString powerDVDPath;
    QString gDivXPath;
    QString wmpPath;
    QString moviePath;
};

// A program to open and the one parameter text it gets (none when empty).
struct LaunchCommand
{
    QString file;
    QString parameters;
};

// The command for `action`: a player with the movie path (PowerDVD with the list file at
// `playlistPath` instead), or the system pack's setup program under the program folder, which
// gets no parameters whatever the settings hold.
LaunchCommand launchCommandFor(TLaunchAction action, const PlayerPaths& paths,
                               const QString& programFolder, const QString& playlistPath);

// Where the one-line list for PowerDVD goes: "Divx.m3u" in the user's private runtime folder,
// where no other user can plant a file or a link.
QString playlistFilePath();

// The list's one entry: the movie path, made absolute against the program folder when relative,
// so the player finds it from any folder.
QString playlistEntry(const QString& programFolder, const QString& moviePath);

// Writes `entry` as the whole content of the list file (no line end), readable by this user
// only. A symbolic link at `path` is not followed. Returns false when the file could not be
// written; the caller starts the player all the same.
bool writePlaylist(const QString& path, const QString& entry);
