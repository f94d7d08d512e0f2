#pragma once

#include <QByteArray>
#include <QString>

// Replaces the content of the file at `path` with `bytes` so that no crash, full disk or
// refused write ever leaves it truncated or half-written: the bytes go to a temporary file in
// the same folder, which then takes the file's place. A file that is a symbolic link stays a link
// (the file it points to is replaced), and the file keeps its permissions and owner where the
// file system lets them be set; where it refuses (FAT, exFAT, NTFS, network shares) the file
// system's own ones apply and the write goes on.
//
// Where the folder refuses new files, or the file system refuses to rename over the file, but the
// file itself may be written, the bytes are written in place instead, after room for them has
// been reserved.
//
// Returns false, with errno set, when the file could not be written; it is then unchanged.
bool writeFileAtomically(const QString& path, const QByteArray& bytes);
