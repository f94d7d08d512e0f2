#include "AtomicFile.h"

#include <QFile>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool writeAll(int fd, const QByteArray& bytes)
{
    const char* next = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, next, size_t(left));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        next += written;
        left -= written;
    }
    return true;
}

// Closes fd, keeping the errno of an earlier failure.
void closeKeepingErrno(int fd)
{
    const int saved = errno;
    ::close(fd);
    errno = saved;
}

// The file a link points to, so that the link itself is kept; the path itself otherwise.
QByteArray resolveLinks(const QByteArray& path)
{
    struct stat info;
    if (::lstat(path.constData(), &info) == 0 && S_ISLNK(info.st_mode)) {
        char resolved[PATH_MAX];
        if (::realpath(path.constData(), resolved))
            return QByteArray(resolved);
    }
    return path;
}

mode_t modeForNewFile()
{
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

// Makes the bytes durable. File systems that cannot sync a file (some FUSE and network ones) say
// so rather than fail a write; their bytes are as safe as they can be.
bool syncFile(int fd)
{
    return ::fsync(fd) == 0 || errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP;
}

bool writeInPlace(const QByteArray& target, const QByteArray& bytes)
{
    const int fd = ::open(target.constData(), O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    // Reserve the room first: a full disk then refuses before any byte of the file is touched.
    const int reserved = ::posix_fallocate(fd, 0, off_t(bytes.size()));
    if (reserved != 0 && reserved != EOPNOTSUPP && reserved != EINVAL) {
        ::close(fd);
        errno = reserved;
        return false;
    }
    if (!writeAll(fd, bytes) || ::ftruncate(fd, off_t(bytes.size())) != 0 || !syncFile(fd)) {
        closeKeepingErrno(fd);
        return false;
    }
    return ::close(fd) == 0;
}

} // namespace

bool writeFileAtomically(const QString& path, const QByteArray& bytes)
{
    const QByteArray target = resolveLinks(QFile::encodeName(path));
    struct stat existing;
    const bool exists = ::stat(target.constData(), &existing) == 0;
    if (exists && !S_ISREG(existing.st_mode)) {
        errno = EISDIR;
        return false;
    }

    const qsizetype slash = target.lastIndexOf('/');
    const QByteArray folder = slash < 0 ? QByteArray(".") : target.left(slash == 0 ? 1 : slash);
    const QByteArray name = target.mid(slash + 1);
    QByteArray temporary = folder + "/." + name + ".XXXXXX";

    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0) {
        const int error = errno;
        if (exists && (error == EACCES || error == EPERM))
            return writeInPlace(target, bytes);
        errno = error;
        return false;
    }

    // The old file's mode and owner are kept where the file system lets us (a publisher's file
    // edited by root stays theirs). File systems without Unix permissions (FAT, exFAT and NTFS
    // through FUSE, network shares) refuse to change them, and then decide both themselves: a
    // refusal costs nothing there and must not cost the save.
    (void)!::fchmod(fd, exists ? existing.st_mode & 07777 : modeForNewFile());
    if (exists && (existing.st_uid != ::geteuid() || existing.st_gid != ::getegid()))
        (void)!::fchown(fd, existing.st_uid, existing.st_gid);
    const bool ok = writeAll(fd, bytes) && syncFile(fd);
    if (!ok) {
        closeKeepingErrno(fd);
        const int error = errno;
        ::unlink(temporary.constData());
        errno = error;
        return false;
    }
    if (::close(fd) != 0) {
        const int error = errno;
        ::unlink(temporary.constData());
        errno = error;
        return false;
    }
    if (::rename(temporary.constData(), target.constData()) != 0) {
        const int error = errno;
        ::unlink(temporary.constData());
        // Some network shares refuse to replace a file by renaming over it; the file is then
        // written in place, the way a folder that forbids new files is served.
        if (exists && (error == EPERM || error == EACCES || error == EEXIST || error == EBUSY ||
                       error == EOPNOTSUPP))
            return writeInPlace(target, bytes);
        errno = error;
        return false;
    }
    // Make the rename itself durable; a folder that cannot be synced changes nothing above.
    const int folderFd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folderFd >= 0) {
        ::fsync(folderFd);
        ::close(folderFd);
    }
    return true;
}
