#include "Files.h"

#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/statvfs.h>
#include <thread>
#include <vector>
#include <unistd.h>

namespace {

// Paths are UTF-8 bytes on this system.
std::string nativePath(TextView path)
{
    return utf8FromText(path);
}

bool writeAll(int fd, std::string_view bytes)
{
    const char* next = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, next, left);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        next += written;
        left -= std::size_t(written);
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

WriteFailure failureFor(int error)
{
    switch (error) {
    case EROFS:
        return WriteFailure::ReadOnly;
    case EACCES:
    case EPERM:
        return WriteFailure::AccessDenied;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
        return WriteFailure::DiskFull;
    case ETXTBSY:
    case EBUSY:
        return WriteFailure::InUse;
    case EISDIR:
        return WriteFailure::NotAFile;
    default:
        return WriteFailure::Other;
    }
}

std::string folderOf(const std::string& path);

// The file a save of `path` writes (see saveTarget); empty where the save is refused.
std::string savedFile(const std::string& path, LinkedFile links)
{
    struct stat info;
    if (links == LinkedFile::Replace || ::lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode))
        return path;
    char resolved[PATH_MAX];
    // A link that leads nowhere is replaced, as a missing file is created.
    if (!::realpath(path.c_str(), resolved))
        return path;
    char folder[PATH_MAX];
    if (!::realpath(folderOf(path).c_str(), folder))
        return std::string();
    const std::string_view inside(folder);
    const std::string_view file(resolved);
    if (inside == "/" || (file.size() > inside.size() + 1 &&
                          file.substr(0, inside.size()) == inside && file[inside.size()] == '/'))
        return resolved;
    return std::string();
}

// The file whose folder holds a save's lock and temporary files: the file saved, or the path
// itself where the save would be refused.
std::string savedFileOrPath(const std::string& path)
{
    const std::string saved = savedFile(path, LinkedFile::FollowInsideFolder);
    return saved.empty() ? path : saved;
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

// Whether the user may write the existing file, as its mode says. The superuser may write any
// file, but a file that nobody may write is read-only for them too, as on Windows.
bool mayWrite(const std::string& target, const struct stat& info)
{
    if (::geteuid() == 0)
        return (info.st_mode & 0222) != 0;
    return ::access(target.c_str(), W_OK) == 0 || errno != EACCES;
}

WriteFailure writeInPlace(const std::string& target, std::string_view bytes)
{
    const int fd = ::open(target.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        return failureFor(errno);
    // Reserve the room first: a full disk then refuses before any byte of the file is touched.
    const int reserved = ::posix_fallocate(fd, 0, off_t(bytes.size()));
    if (reserved != 0 && reserved != EOPNOTSUPP && reserved != EINVAL) {
        ::close(fd);
        return failureFor(reserved);
    }
    if (!writeAll(fd, bytes) || ::ftruncate(fd, off_t(bytes.size())) != 0 || !syncFile(fd)) {
        const int error = errno;
        ::close(fd);
        return failureFor(error);
    }
    return ::close(fd) == 0 ? WriteFailure::None : failureFor(errno);
}

std::string folderOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return path.substr(0, slash == 0 ? 1 : slash);
}

std::string nameOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The lock of a save: a write lock on the first byte of the lock file, taken through an open
// file description (not the process), so that two savers in one process wait for each other as
// two processes do, and a close of another descriptor of the file elsewhere in the process does
// not drop it. Wine keeps a Windows program's LockFileEx as a lock on the same byte of the same
// Unix file, so the Windows launcher's saves wait for these and these for them.
class FileLock : public SaveLock
{
public:
    explicit FileLock(int fd) : fd(fd) {}
    ~FileLock() override
    {
        if (fd >= 0)
            ::close(fd); // the lock goes with the last descriptor of its open file description
    }
    bool serialises() const override { return fd >= 0; }

private:
    int fd;
};

// Reads the open regular file `fd` whole into `bytes`, in a buffer sized once from the file's
// size and read to that bound: a buffer grown while reading would double (a 60 MB cover would
// take 120 MB). A file that grows while it is read (another program writing it) is read again
// from its start at its new size, a few times; one that keeps growing is Unreadable. Returns
// Read, TooLarge (more than `limit` bytes) or Unreadable; `bytes` are empty unless Read.
ReadOutcome readWhole(int fd, std::uint64_t limit, std::string& bytes)
{
    for (int attempt = 0; attempt < 3; ++attempt) {
        std::string().swap(bytes); // the last attempt's buffer goes before the next is made
        struct stat info;
        if (::fstat(fd, &info) != 0)
            return ReadOutcome::Unreadable;
        if (std::uint64_t(info.st_size) > limit)
            return ReadOutcome::TooLarge;
        bytes.resize(std::size_t(info.st_size));
        std::size_t done = 0;
        for (;;) {
            // Once the buffer is full, one byte more tells whether the file ends there.
            char more;
            const bool full = done == bytes.size();
            const ssize_t got =
                full ? ::pread(fd, &more, 1, off_t(done))
                     : ::pread(fd, bytes.data() + done, bytes.size() - done, off_t(done));
            if (got < 0 && errno == EINTR)
                continue;
            if (got < 0) {
                std::string().swap(bytes);
                return ReadOutcome::Unreadable;
            }
            if (got == 0) {
                bytes.resize(done); // a file cut short while read; the capacity stays
                return ReadOutcome::Read;
            }
            if (full)
                break;
            done += std::size_t(got);
        }
    }
    std::string().swap(bytes);
    return ReadOutcome::Unreadable;
}

// The lock file's mode: read and write for those who may write the settings file, nothing for
// the others. A reader's read lock would stop every writer's write lock, so those who may only
// read the settings may not even open the lock file.
mode_t lockFileMode(mode_t settingsMode)
{
    const mode_t writers = settingsMode & 0222;
    return writers | (writers << 1);
}

// Opens (making it when missing) the lock file for writing; -1 when that cannot be done.
int openLockFile(const std::string& target)
{
    struct stat settings;
    const bool settingsExist = ::stat(target.c_str(), &settings) == 0;
    const mode_t mode = lockFileMode(settingsExist ? settings.st_mode : modeForNewFile());
    const std::string lockPath = target + ".lock";
    // Never through a link, never a FIFO or a device another user put in its place.
    constexpr int flags = O_WRONLY | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY | O_NONBLOCK;
    int fd = ::open(lockPath.c_str(), flags | O_CREAT | O_EXCL, mode);
    const bool made = fd >= 0;
    if (!made && errno == EEXIST)
        fd = ::open(lockPath.c_str(), flags);
    if (fd < 0)
        return -1;
    struct stat info;
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return -1;
    }
    // A lock file this user owns follows the settings file's mode, also when that changed since
    // it was made (the umask may have taken bits off at its making), and belongs to the settings
    // file's owner, as the replaced file does. Refusals change nothing (file systems without Unix
    // permissions decide both themselves).
    if (info.st_uid == ::geteuid() && (info.st_mode & 07777) != mode)
        (void)!::fchmod(fd, mode);
    if (made && settingsExist && (settings.st_uid != info.st_uid || settings.st_gid != info.st_gid))
        (void)!::fchown(fd, settings.st_uid, settings.st_gid);
    return fd;
}

// Tries the lock once: 1 taken, 0 held by another saver, -1 locks do not work here.
int tryLock(int fd)
{
    struct flock range
    {
    };
    range.l_type = F_WRLCK;
    range.l_whence = SEEK_SET;
    range.l_start = 0;
    range.l_len = 1;
    for (;;) {
        if (::fcntl(fd, F_OFD_SETLK, &range) == 0)
            return 1;
        if (errno == EINTR)
            continue;
        if (errno == EAGAIN || errno == EACCES)
            return 0;
        // A kernel older than 3.15 knows no open-file-description locks: the process's own lock
        // still serialises saves of different processes.
        if (errno == EINVAL && ::fcntl(fd, F_SETLK, &range) == 0)
            return 1;
        return errno == EAGAIN || errno == EACCES ? 0 : -1;
    }
}

// How old a temporary file of a save must be before a save that could not lock removes it:
// far beyond the longest save (a few hundred bytes written and synced), so that it is never
// the live file of another saver.
constexpr std::time_t abandonedAfterSeconds = 10 * 60;

bool isOurTemporaryName(std::string_view name, const std::string& prefix)
{
    // Exactly the names mkostemp gives: the prefix and six letters or digits.
    if (name.size() != prefix.size() + 6 || name.substr(0, prefix.size()) != prefix)
        return false;
    for (char c : name.substr(prefix.size()))
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')))
            return false;
    return true;
}

} // namespace

FileContent readFileGiven(TextView path, std::uint64_t limit)
{
    FileContent content;
    // Not blocking: opening a FIFO would otherwise wait for a writer that never comes.
    const int fd = ::open(nativePath(path).c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        content.outcome = errno == ENOENT || errno == ENOTDIR ? ReadOutcome::Missing
                          : errno == ENXIO                    ? ReadOutcome::NotAFile
                                                              : ReadOutcome::Unreadable;
        return content;
    }
    struct stat info;
    if (::fstat(fd, &info) != 0) {
        ::close(fd);
        content.outcome = ReadOutcome::Unreadable;
        return content;
    }
    if (!S_ISREG(info.st_mode)) {
        ::close(fd);
        content.outcome = S_ISDIR(info.st_mode) ? ReadOutcome::Folder : ReadOutcome::NotAFile;
        return content;
    }
    content.outcome = readWhole(fd, limit, content.bytes);
    ::close(fd);
    return content;
}

Text saveTarget(TextView path, LinkedFile links)
{
    return textFromUtf8(savedFile(nativePath(path), links));
}

WriteFailure replaceFileContent(TextView path, std::string_view bytes, LinkedFile links)
{
    const std::string target = savedFile(nativePath(path), links);
    if (target.empty())
        return WriteFailure::LinkLeavesFolder;
    // A link still here is replaced (or leads nowhere): the file is new.
    struct stat existing;
    const bool exists = ::lstat(target.c_str(), &existing) == 0 && !S_ISLNK(existing.st_mode) &&
                        ::stat(target.c_str(), &existing) == 0;
    if (exists && !S_ISREG(existing.st_mode))
        return WriteFailure::NotAFile;
    if (exists && !mayWrite(target, existing))
        return WriteFailure::ReadOnly;

    const std::string folder = folderOf(target);
    std::string temporary = folder + "/." + nameOf(target) + ".XXXXXX";

    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0) {
        const int error = errno;
        if (exists && (error == EACCES || error == EPERM || error == EROFS))
            return error == EROFS ? WriteFailure::ReadOnly : writeInPlace(target, bytes);
        return failureFor(error);
    }

    // The old file's mode and owner are kept where the file system lets us (a publisher's file
    // edited by root stays theirs). File systems without Unix permissions (FAT, exFAT and NTFS
    // through FUSE, network shares) refuse to change them, and then decide both themselves: a
    // refusal costs nothing there and must not cost the save.
    (void)!::fchmod(fd, exists ? existing.st_mode & 07777 : modeForNewFile());
    if (exists && (existing.st_uid != ::geteuid() || existing.st_gid != ::getegid()))
        (void)!::fchown(fd, existing.st_uid, existing.st_gid);
    if (!writeAll(fd, bytes) || !syncFile(fd)) {
        closeKeepingErrno(fd);
        const int error = errno;
        ::unlink(temporary.c_str());
        return failureFor(error);
    }
    if (::close(fd) != 0) {
        const int error = errno;
        ::unlink(temporary.c_str());
        return failureFor(error);
    }
    if (::rename(temporary.c_str(), target.c_str()) != 0) {
        const int error = errno;
        ::unlink(temporary.c_str());
        // Some network shares refuse to replace a file by renaming over it; the file is then
        // written in place, the way a folder that forbids new files is served.
        if (exists && (error == EPERM || error == EACCES || error == EEXIST || error == EBUSY ||
                       error == EOPNOTSUPP))
            return writeInPlace(target, bytes);
        return failureFor(error);
    }
    // Make the rename itself durable; a folder that cannot be synced changes nothing above.
    const int folderFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folderFd >= 0) {
        ::fsync(folderFd);
        ::close(folderFd);
    }
    return WriteFailure::None;
}

Text saveLockFilePath(TextView path)
{
    return textFromUtf8(savedFileOrPath(nativePath(path)) + ".lock");
}

std::unique_ptr<SaveLock> SaveLock::acquire(TextView path, int timeoutMs)
{
    const int fd = openLockFile(savedFileOrPath(nativePath(path)));
    // A lock file that cannot be made or opened for writing (a folder that forbids new files, a
    // lock file another user made, a file system without locks) cannot serialise saves; they go
    // on as they would without the lock, and the caller says so.
    if (fd < 0)
        return std::make_unique<FileLock>(-1);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        switch (tryLock(fd)) {
        case 1:
            return std::make_unique<FileLock>(fd);
        case -1:
            ::close(fd);
            return std::make_unique<FileLock>(-1);
        default:
            break;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            ::close(fd);
            return nullptr;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

void removeLeftoverTemporaryFiles(TextView path, bool savesSerialised)
{
    const std::string target = savedFileOrPath(nativePath(path));
    const std::string folder = folderOf(target);
    const std::string prefix = "." + nameOf(target) + ".";
    DIR* listing = ::opendir(folder.c_str());
    if (!listing)
        return;
    struct Leftover
    {
        std::string file;
        struct timespec written;
        off_t size;
    };
    std::vector<Leftover> leftovers;
    const std::time_t now = std::time(nullptr);
    while (const dirent* entry = ::readdir(listing)) {
        const std::string_view name(entry->d_name);
        if (!isOurTemporaryName(name, prefix))
            continue;
        struct stat info;
        const std::string file = folder + "/" + std::string(name);
        if (::lstat(file.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
            continue;
        if (!savesSerialised && now - info.st_mtim.tv_sec < abandonedAfterSeconds)
            continue;
        leftovers.push_back({file, info.st_mtim, info.st_size});
    }
    ::closedir(listing);

    struct stat existing;
    if (::lstat(target.c_str(), &existing) != 0 && errno == ENOENT) {
        // The settings file is missing: the newest complete copy takes its place. A copy cut
        // short while it was written is empty (its few hundred bytes go in one write).
        const Leftover* newest = nullptr;
        for (const Leftover& each : leftovers)
            if (each.size > 0 && (!newest || each.written.tv_sec > newest->written.tv_sec ||
                                  (each.written.tv_sec == newest->written.tv_sec &&
                                   each.written.tv_nsec > newest->written.tv_nsec)))
                newest = &each;
        // Linked in rather than renamed, so that a settings file another program made meanwhile
        // is never replaced; a file system without hard links renames it.
        if (!newest || (::link(newest->file.c_str(), target.c_str()) != 0 &&
                        (errno == EEXIST || ::rename(newest->file.c_str(), target.c_str()) != 0)))
            return; // nothing is removed while the settings file is missing
    }
    for (const Leftover& each : leftovers)
        ::unlink(each.file.c_str());
}

bool isFile(TextView path)
{
    struct stat info;
    return ::stat(nativePath(path).c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

bool pathExists(TextView path)
{
    struct stat info;
    return ::stat(nativePath(path).c_str(), &info) == 0;
}

Text canonicalPath(TextView path)
{
    char resolved[PATH_MAX];
    if (path.empty() || !::realpath(nativePath(path).c_str(), resolved))
        return Text();
    return textFromUtf8(resolved);
}

bool isOnReadOnlyMedium(TextView path)
{
    std::string target = nativePath(path);
    struct stat info;
    if (::stat(target.c_str(), &info) != 0) {
        const std::size_t slash = target.rfind('/');
        target = slash == std::string::npos ? "." : slash == 0 ? "/" : target.substr(0, slash);
    }
    struct statvfs medium;
    return ::statvfs(target.c_str(), &medium) == 0 && (medium.f_flag & ST_RDONLY) != 0;
}

bool mayChangeFile(TextView path)
{
    std::string target = nativePath(path);
    struct stat info;
    if (::stat(target.c_str(), &info) != 0) {
        const std::size_t slash = target.rfind('/');
        target = slash == std::string::npos ? "." : slash == 0 ? "/" : target.substr(0, slash);
    } else if (!mayWrite(target, info)) {
        return false;
    }
    // access() answers EROFS for a read-only mount, also to the superuser.
    return ::access(target.c_str(), W_OK) == 0;
}

bool mayRunProgramsFrom(TextView path)
{
    struct statvfs info;
    return ::statvfs(nativePath(path).c_str(), &info) != 0 || (info.f_flag & ST_NOEXEC) == 0;
}
