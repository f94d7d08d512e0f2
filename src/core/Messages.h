#pragma once

#include "Files.h"
#include "JpegImage.h"
#include "Text.h"

#include <cstdint>
#include <exception>

// Every message the launchers show, in one place, so that both say the same words. A message
// starts with the program's own English sentence (the one Windows users of the launcher know),
// unchanged, and goes on in Traditional Chinese: what failed, the file at fault, the setting of
// Launcher.ini that names it, and the one thing to do. Lines are separated by "\n".

// The non-empty parts, one a line: how every message is put together.
Text joinLines(std::initializer_list<TextView> parts);

// What a viewer who can change the settings file at `settingsPath` (see mayChangeFile) is told to
// do, else what a viewer of a disc or a read-only medium can do: the editor cannot save there.
Text whatTheViewerCanDo(TextView settingsPath, TextView withEditor, TextView withoutEditor);

// The settings file could not be read at all: a FIFO, a device, a folder, a file too large to be
// settings, or one the system refused to open.
Text settingsReadMessage(TextView path, ReadOutcome outcome, std::uint64_t limit);

// A save of the settings file failed; the file is as it was.
Text writeFailedMessage(TextView path, WriteFailure failure);

// What the editor says when it opens settings on a medium that cannot be written (a disc).
Text readOnlyMediumNotice(TextView path);

// A save was refused before anything was written; `reason` is one of the refusals below.
Text writeRefusedMessage(TextView path, TextView reason);

// Another process held the settings file's save lock for the whole wait.
Text saveLockMessage(TextView path);

// A save was made, but without the lock that makes saves of the file wait for each other (the
// medium offers no locks, or the lock file `lockPath` cannot be made or opened for writing).
Text unserialisedSaveNotice(TextView path, TextView lockPath);

// Refusals: a value with a line break, and a line of a code page 950 file with bytes that are no
// text, which turning the file into UTF-16 would lose.
Text lineBreakRefusal(TextView key);
Text undecodableLineRefusal(TextView key, std::size_t lineNumber);
// A write Windows would read into another line (the line before ends in bytes that swallow its
// line end as Windows reads the file), in a file that cannot become UTF-16 without losing bytes.
Text lineEndSwallowedRefusal(TextView key);
// A file too large to be settings is not replaced: it may be something else given that name.
Text tooLargeRefusal(std::uint64_t limit);

// The cover could not be read: "Cannot open file <path>" and why.
Text coverReadMessage(TextView path, ReadOutcome outcome, std::uint64_t limit);

// The cover names a network or device path, which is never opened.
Text coverNetworkMessage(TextView path);

// What follows "JPEG error #N" when the cover cannot be decoded: the cause (a damaged file, one
// too large, a kind of JPEG not decoded here), which file and what to do.
Text coverDecodeDetails(TextView path, JpegProblem problem);

// The title of the application for an executable file name, used as the caption of every message
// box: the name up to its first full stop, every letter after the first in lower case
// ("LAUNCHER.exe" gives "Launcher").
Text titleFromExecutableName(TextView fileName);

// An error message as the standard error report shows it: a full stop is added to its first line
// when that line's last character sorts after the full stop (a letter or a digit, say), so
// "JPEG error #42" reads "JPEG error #42."; the lines below it are left as they are.
Text withFullStop(TextView message);

// What the standard error report says for an error that reached a front end's guard: a
// LauncherError's own message, "Out of memory", or any other exception's what() read as UTF-8
// (the standard library's texts are ASCII; a LauncherError's what() is its message in UTF-8).
Text errorReportText(const std::exception& error);
