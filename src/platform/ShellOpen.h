#pragma once

#include <QString>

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
// - An executable file is started as a new process with `parameters` as its one argument (none
//   when the text is empty), passed unchanged and never through a shell. The process runs in its
//   own session, inherits no descriptors but the standard ones, has `workingFolder` as its
//   current folder, and lives on when the launcher ends; it is not waited for.
// - A file that exists but cannot be run (a document, a folder) is opened with the desktop's
//   preferred application; the parameters do not apply to it.
// - A name without "/" is looked up on PATH, then in `workingFolder`; a relative path with "/" is
//   taken from `workingFolder`.
int ShellOpen(const QString& file, const QString& parameters, const QString& workingFolder);
