#pragma once

#include "Text.h"

// Result codes of opening a file, in the numbering the launcher's messages are keyed by: a code
// above 32 is success, codes 0 to 32 are failures.
namespace ShellResult {
inline constexpr int OutOfResources = 0;
inline constexpr int FileNotFound = 2;
inline constexpr int PathNotFound = 3;
inline constexpr int AccessDenied = 5;
inline constexpr int OutOfMemory = 8;
inline constexpr int BadFormat = 11;
inline constexpr int SharingViolation = 26;
inline constexpr int NoAssociation = 31;
inline constexpr int DllNotFound = 32;
inline constexpr int Success = 42;
} // namespace ShellResult

// Opens `file` the way a user's double click would, and returns a result code.
//
// - A program is started as a new process with `parameters` as its one argument (none when the
//   text is empty): on Linux unchanged and never through a shell; on Windows quoted on the command
//   line so that the program's own CommandLineToArgvW reads it back unchanged, and refused (code
//   5) to a batch file when cmd.exe would take part of it for commands of its own. It has
//   `workingFolder` as its current folder, inherits nothing of the launcher's but the standard
//   descriptors, starts with every signal at its default, and lives on when the launcher ends; it
//   is not waited for.
// - A file that exists but is not a program (a document, a folder) is opened with the desktop's
//   preferred application; the parameters do not apply to it.
// - A name without a folder is looked up as a command typed by the user would be (PATH; on
//   Windows App Paths, the system's folders, then PATH), then, on Linux only, in `workingFolder`;
//   Windows never looks in the program folder or the current folder for it. A relative path with
//   a folder is taken from `workingFolder`.
int ShellOpen(TextView file, TextView parameters, TextView workingFolder);

// The full path of the program a bare name stands for, found as a command typed by the user would
// be (PATH; on Windows as the Run box finds it, but never in the program folder or the current
// folder); an empty text when there is none.
Text findProgram(TextView name);

// Opens the document `file` with the desktop's preferred application for it, also when it could
// be run as a program (a movie on a stick that marks every file executable).
int ShellOpenDocument(TextView file, TextView workingFolder);

// Where the one-line list for PowerDVD goes: "Divx.m3u" in a folder of this user's that no other
// user can write (Linux: the private runtime folder; Windows: the user's temporary folder).
Text playlistFilePath();

// Writes `entry` as the whole content of the list file (no line end; on Windows in the system's
// code page where every character of it has a form there, else UTF-8 with a byte-order mark; on
// Linux in UTF-8), readable by this user only
// where the system has such rights. A link at `path` is not followed. Returns false when the file
// could not be written; the caller starts the player all the same.
bool writePlaylist(TextView path, TextView entry);
