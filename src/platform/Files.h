#pragma once

#include "Text.h"

#include <cstdint>
#include <memory>
#include <string>

// The files the launcher is given (its settings file, the cover) and the one it writes (the
// settings file), as this system stores them. Paths are full paths in this system's form.

// Reading a file given from outside: it is opened once, and used only when the open shows a
// regular file (a FIFO or a device is never waited on or read), and never more than `limit`
// bytes are read.
enum class ReadOutcome
{
    Read,       // `bytes` hold the whole file
    Missing,    // no file at the path, or a part of the path is missing
    Folder,     // a folder
    NotAFile,   // a FIFO, a device or a socket
    TooLarge,   // more than the limit
    Unreadable, // the system refused to open or read it
};

struct FileContent
{
    ReadOutcome outcome = ReadOutcome::Missing;
    std::string bytes;
};

FileContent readFileGiven(TextView path, std::uint64_t limit);

// Why a write failed, as the user is told.
enum class WriteFailure
{
    None,
    ReadOnly,         // the file may not be written (a read-only file, medium or folder)
    ReadOnlyMedium,   // the medium cannot be written at all (a CD or DVD, a locked stick)
    AccessDenied,     // the system refused for another reason of rights
    DiskFull,         // no room, or a file-size limit
    InUse,            // another program holds the file
    NotAFile,         // the path names a folder or a device
    LinkLeavesFolder, // the file is a link to a file outside its own folder
    Other,
};

// What a save does where the file to replace is a link.
enum class LinkedFile
{
    // The file the link leads to is written, and the link is kept, when that file lies in the
    // link's own folder (both resolved) or below it; a link that leads out of its folder (into
    // the user's home, or through /proc/self/cwd) is refused. A medium is trusted with its own
    // files, not with whatever file of the user's its links name.
    FollowInsideFolder,
    // The link itself is replaced by the file: nothing is written where it leads. For files the
    // launcher makes for itself from others (the font subset).
    Replace,
};

// The file that a save of `path` writes under that rule: `path` itself where it is no link (or
// is a link that leads nowhere, or one to be replaced), the file a link inside its folder leads
// to, or an empty text where the link leads out of its folder and the save is refused.
Text saveTarget(TextView path, LinkedFile links);

// Replaces the content of the file at `path` with `bytes` so that no crash, full disk or refused
// write ever leaves it truncated or half-written: the bytes go to a temporary file in the same
// folder, named "." + the file's name + "." + six characters, which then takes the file's place.
// A file the user may not write (its read-only flag or mode, as the system shows it) is refused
// and left as it is. A file that is a link is served as `links` says (see saveTarget): a link
// kept stays a link. The file keeps its permissions and owner where the file system lets them be
// set. Where the folder refuses new files, or the file
// system refuses to rename over the file, but the file itself may be written, the bytes are
// written in place, after room for them has been reserved. A missing file is created.
//
// Returns None, or why the file could not be written; it is then unchanged.
WriteFailure replaceFileContent(TextView path, std::string_view bytes,
                                LinkedFile links = LinkedFile::FollowInsideFolder);

// The lock of saves of the file at `path`: a file beside it named after it with ".lock" added
// ("Launcher.ini.lock"), made by the first save and left in place (removing it while another
// saver waits for it would let two savers in at once). Never part of the medium.
Text saveLockFilePath(TextView path);

// Serialises saves of one file by every launcher that may write it: both systems' launchers on
// this computer, every spelling of the file's path, every computer on a share. It is a byte-range
// lock (fcntl open-file-description locks on Linux, LockFileEx on Windows, which Wine keeps as
// the same Unix lock) on the lock file, opened for writing: only those who may write the settings
// may take it, so no one who may only read them can hold saves up. Held from the read of the file
// to its replacement; released when the object goes.
class SaveLock
{
public:
    virtual ~SaveLock() = default;

    // Waits up to `timeoutMs` for the lock of the file at `path`. Returns the held lock, or null
    // when another saver held it for the whole wait. Where no lock can be taken at all (a file
    // system without locks, a lock file that cannot be made or opened for writing), the save goes
    // on without one: the lock given then locks nothing, and says so.
    static std::unique_ptr<SaveLock> acquire(TextView path, int timeoutMs);

    // Whether saves of the file wait for each other while this lock is held.
    virtual bool serialises() const = 0;
};

// Removes the temporary files of replaceFileContent for the file at `path` that a save cut short
// (by a crash or a lost power) left in its folder. Call only while holding the file's SaveLock.
// When the lock serialises saves, no save can be under way, and every such file goes; when it
// does not, a file another saver is writing right now must stay, and only files untouched for
// far longer than any save takes (ten minutes) go. Where the file itself is missing, a temporary
// file is the newest copy of the settings (a save cut short between moving the old file away
// and the new one in, as Windows' ReplaceFileW does under Wine): the newest takes its place
// instead of being removed.
void removeLeftoverTemporaryFiles(TextView path, bool savesSerialised);

// Whether a regular file (links followed) is at `path`.
bool isFile(TextView path);

// Whether anything (a file, a folder) is at `path`.
bool pathExists(TextView path);

// Whether this user could save the file at `path` (its folder, where the file is missing): it is
// not marked read-only for them and its medium is not mounted read-only (a disc). Messages offer
// a change of settings only to a viewer who can make it.
bool mayChangeFile(TextView path);

// Whether the file at `path` (or its folder, where it is missing) lies on a medium that cannot be
// written at all: a CD or DVD, a stick with its write-protect switch on, a read-only mount.
bool isOnReadOnlyMedium(TextView path);

// Whether programs in the folder at `path` may be run: false on a medium mounted so that none
// may ("noexec"); true where the system cannot tell.
bool mayRunProgramsFrom(TextView path);

// The path with every link and "." or ".." resolved, or an empty text when nothing is there.
Text canonicalPath(TextView path);
