#pragma once

#include <QString>

// What "Launcher.ini" holds: the movie, its title and cover, and which players may be used.
struct LauncherSettings
{
    QString frameName;  // the movie's title
    QString moviePath;  // handed to the players exactly as stored
    QString coverPic;   // the cover picture (a JPEG file)
    bool powerDVD = true;
    QString powerDVDPath;
    bool gDivX = true;
    QString gDivXPath;
    bool wmp = true;
    QString wmpPath;
};

// The settings file of the program: "Launcher.ini" in the program folder.
QString settingsFilePath();

// Reads the nine keys, in the order the launcher applies them; missing keys take their defaults
// (empty texts, every player enabled).
LauncherSettings readLauncherSettings(const QString& iniPath);

// Writes all nine keys, the "Frame" section before the "Player" section, each key also when its
// value did not change. A value no settings file can hold (a line break) raises LauncherError
// before anything is written; a failed write raises LauncherError and stops at the failing key,
// the keys before it staying written.
void writeLauncherSettings(const QString& iniPath, const LauncherSettings& settings);

// The cover path the launcher uses for a stored "CoverPic": the program folder followed by the
// value. An absolute value is used unchanged, so that a cover chosen in the editor (which stores
// the full path) is still found on the next start. A value written on Windows with "\"
// separators is read with "/" where only that form names an existing file. An empty value stays
// empty.
QString coverPathFor(const QString& programFolder, const QString& coverPic);

// A path as the editor stores it: a file inside the program folder is stored relative to it,
// so that a disc or stick works wherever it is mounted (the folder the settings file really lies
// in counts too, for a launcher run from a copy beside links to its medium). A program gets a
// leading "./" so that it is not looked for on PATH. Any other path is stored as it is.
QString portableSettingsPath(const QString& programFolder, const QString& path, bool isProgram);

// A path from the settings as this system reads it: unchanged, unless it holds "\" separators
// (a file written on Windows) and only the "/" form exists, relative paths being taken from the
// program folder.
QString nativeSettingsPath(const QString& programFolder, const QString& path);
