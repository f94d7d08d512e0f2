#include "Files.h"

#include "WinHandle.h"

#include <windows.h>

#include <chrono>
#include <random>
#include <thread>
#include <vector>

namespace {

std::wstring nativePath(TextView path)
{
    return std::wstring(reinterpret_cast<const wchar_t*>(path.data()), path.size());
}

WriteFailure failureFor(DWORD error)
{
    switch (error) {
    case ERROR_WRITE_PROTECT:
    case ERROR_NOT_READY:
        return WriteFailure::ReadOnly;
    case ERROR_ACCESS_DENIED:
    case ERROR_PRIVILEGE_NOT_HELD:
    case ERROR_NETWORK_ACCESS_DENIED:
        return WriteFailure::AccessDenied;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
    case ERROR_FILE_TOO_LARGE:
        return WriteFailure::DiskFull;
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_USER_MAPPED_FILE:
        return WriteFailure::InUse;
    case ERROR_DIRECTORY:
        return WriteFailure::NotAFile;
    default:
        return WriteFailure::Other;
    }
}

std::wstring folderOf(const std::wstring& path)
{
    const std::size_t separator = path.find_last_of(L"\\/");
    if (separator == std::wstring::npos)
        return L".";
    // "C:\" keeps its separator: "C:" alone would be the drive's current folder.
    if (separator == 0 || (separator == 2 && path[1] == L':'))
        return path.substr(0, separator + 1);
    return path.substr(0, separator);
}

std::wstring nameOf(const std::wstring& path)
{
    const std::size_t separator = path.find_last_of(L"\\/");
    return separator == std::wstring::npos ? path : path.substr(separator + 1);
}

std::wstring joined(const std::wstring& folder, const std::wstring& name)
{
    if (!folder.empty() && (folder.back() == L'\\' || folder.back() == L'/'))
        return folder + name;
    return folder + L"\\" + name;
}

// The final path of an open file, without the "\\?\" that GetFinalPathNameByHandleW puts first.
std::wstring finalPathOf(HANDLE file)
{
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = ::GetFinalPathNameByHandleW(file, path.data(), DWORD(path.size()),
                                                         FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
        if (length == 0)
            return std::wstring();
        if (length < path.size()) {
            path.resize(length);
            break;
        }
        path.resize(length + 1);
    }
    if (path.rfind(L"\\\\?\\UNC\\", 0) == 0)
        return L"\\\\" + path.substr(8);
    if (path.rfind(L"\\\\?\\", 0) == 0)
        return path.substr(4);
    return path;
}

bool startsWithIgnoringCase(const std::wstring& text, const std::wstring& start)
{
    return text.size() >= start.size() &&
           ::CompareStringOrdinal(text.c_str(), int(start.size()), start.c_str(), int(start.size()),
                                  TRUE) == CSTR_EQUAL;
}

// The file a save of `path` writes (see saveTarget); empty where the save is refused. A link here
// is any reparse point the system follows to a file (a symbolic link, a junction above it).
std::wstring savedFile(const std::wstring& path, LinkedFile links)
{
    const DWORD attributes = ::GetFileAttributesW(path.c_str());
    if (links == LinkedFile::Replace || attributes == INVALID_FILE_ATTRIBUTES ||
        !(attributes & FILE_ATTRIBUTE_REPARSE_POINT))
        return path;
    const FileHandle file(
        ::CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    // A link that leads nowhere is replaced, as a missing file is created.
    if (!file)
        return path;
    const std::wstring target = finalPathOf(file.get());
    const FileHandle folderHandle(::CreateFileW(
        folderOf(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
        OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (target.empty() || !folderHandle)
        return std::wstring();
    std::wstring folder = finalPathOf(folderHandle.get());
    if (folder.empty())
        return std::wstring();
    if (folder.back() != L'\\')
        folder += L'\\';
    return target.size() > folder.size() && startsWithIgnoringCase(target, folder) ? target
                                                                                   : std::wstring();
}

// The file whose folder holds a save's lock and temporary files: the file saved, or the path
// itself where the save would be refused.
std::wstring savedFileOrPath(const std::wstring& path)
{
    const std::wstring saved = savedFile(path, LinkedFile::FollowInsideFolder);
    return saved.empty() ? path : saved;
}

bool writeAll(HANDLE file, std::string_view bytes)
{
    while (!bytes.empty()) {
        const DWORD chunk = DWORD(std::min<std::size_t>(bytes.size(), 1u << 20));
        DWORD written = 0;
        if (!::WriteFile(file, bytes.data(), chunk, &written, nullptr) || written == 0)
            return false;
        bytes.remove_prefix(written);
    }
    return true;
}

bool setFileSize(HANDLE file, std::uint64_t size)
{
    LARGE_INTEGER position;
    position.QuadPart = LONGLONG(size);
    return ::SetFilePointerEx(file, position, nullptr, FILE_BEGIN) && ::SetEndOfFile(file);
}

// Writes the file's own bytes over it, where no new file can take its place. The room is reserved
// first, so that a full disk refuses before any byte of the file is touched.
WriteFailure writeInPlace(const std::wstring& target, std::string_view bytes)
{
    FileHandle file(::CreateFileW(target.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ,
                                  nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file)
        return failureFor(::GetLastError());
    LARGE_INTEGER size;
    if (!::GetFileSizeEx(file.get(), &size))
        return failureFor(::GetLastError());
    if (std::uint64_t(size.QuadPart) < bytes.size() && !setFileSize(file.get(), bytes.size())) {
        const DWORD error = ::GetLastError();
        setFileSize(file.get(), std::uint64_t(size.QuadPart));
        return failureFor(error);
    }
    LARGE_INTEGER start{};
    if (!::SetFilePointerEx(file.get(), start, nullptr, FILE_BEGIN) ||
        !writeAll(file.get(), bytes) || !setFileSize(file.get(), bytes.size()) ||
        !::FlushFileBuffers(file.get()))
        return failureFor(::GetLastError());
    return file.close() ? WriteFailure::None : failureFor(::GetLastError());
}

// Six letters or digits, as the temporary names of a save end.
std::wstring randomSuffix()
{
    static constexpr wchar_t letters[] =
        L"abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    static std::mt19937 generator{std::random_device{}() ^ ::GetCurrentProcessId() ^
                                  ::GetTickCount()};
    std::uniform_int_distribution<int> pick(0, 61);
    std::wstring suffix;
    for (int i = 0; i < 6; ++i)
        suffix += letters[pick(generator)];
    return suffix;
}

bool isOurTemporaryName(const std::wstring& name, const std::wstring& prefix)
{
    if (name.size() != prefix.size() + 6 ||
        ::CompareStringOrdinal(name.c_str(), int(prefix.size()), prefix.c_str(), int(prefix.size()),
                               TRUE) != CSTR_EQUAL)
        return false;
    for (std::size_t i = prefix.size(); i < name.size(); ++i) {
        const wchar_t c = name[i];
        if (!((c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z') || (c >= L'0' && c <= L'9')))
            return false;
    }
    return true;
}

// The lock of a save: an exclusive lock on the first byte of the lock file, through a handle open
// for writing. Windows keeps it with the file itself, so every spelling of the path (a mapped
// drive and its UNC path, SUBST, 8.3 names) and every computer on a share sees it; Wine keeps it
// as a Unix lock on the same byte, which the Linux launcher's saves see too.
class FileLock : public SaveLock
{
public:
    explicit FileLock(FileHandle file) : file(std::move(file)) {}
    ~FileLock() override
    {
        if (file) {
            OVERLAPPED start{};
            ::UnlockFileEx(file.get(), 0, 1, 0, &start);
        }
    }
    bool serialises() const override { return bool(file); }

private:
    FileHandle file;
};

// How old a temporary file of a save must be before a save that could not lock removes it:
// far beyond the longest save (a few hundred bytes written and flushed), so that it is never the
// live file of another saver.
constexpr std::uint64_t abandonedAfter100ns = 10ull * 60 * 10'000'000;

std::uint64_t ticksOf(const FILETIME& time)
{
    return (std::uint64_t(time.dwHighDateTime) << 32) | time.dwLowDateTime;
}

} // namespace

namespace {

// Reads the open disk file whole into `bytes`, in a buffer sized once from the file's size and
// read to that bound: a buffer grown while reading would double (a 60 MB cover would take
// 120 MB). A file that grows while it is read (another program writing it) is read again from its
// start at its new size, a few times; one that keeps growing is Unreadable. Returns Read,
// TooLarge (more than `limit` bytes) or Unreadable; `bytes` are empty unless Read.
ReadOutcome readWhole(HANDLE file, std::uint64_t limit, std::string& bytes)
{
    for (int attempt = 0; attempt < 3; ++attempt) {
        std::string().swap(bytes); // the last attempt's buffer goes before the next is made
        LARGE_INTEGER size;
        if (!::GetFileSizeEx(file, &size))
            return ReadOutcome::Unreadable;
        if (std::uint64_t(size.QuadPart) > limit)
            return ReadOutcome::TooLarge;
        bytes.resize(std::size_t(size.QuadPart));
        std::size_t done = 0;
        for (;;) {
            // Once the buffer is full, one byte more tells whether the file ends there.
            char more;
            const bool full = done == bytes.size();
            OVERLAPPED at{};
            at.Offset = DWORD(std::uint64_t(done));
            at.OffsetHigh = DWORD(std::uint64_t(done) >> 32);
            const DWORD want =
                full ? 1 : DWORD(std::min<std::size_t>(bytes.size() - done, 1u << 20));
            DWORD got = 0;
            if (!::ReadFile(file, full ? &more : bytes.data() + done, want, &got, &at) &&
                ::GetLastError() != ERROR_HANDLE_EOF) {
                std::string().swap(bytes);
                return ReadOutcome::Unreadable;
            }
            if (got == 0) {
                bytes.resize(done); // a file cut short while read; the capacity stays
                return ReadOutcome::Read;
            }
            if (full)
                break;
            done += got;
        }
    }
    std::string().swap(bytes);
    return ReadOutcome::Unreadable;
}

} // namespace

FileContent readFileGiven(TextView path, std::uint64_t limit)
{
    FileContent content;
    const std::wstring name = nativePath(path);
    const FileHandle file(::CreateFileW(name.c_str(), GENERIC_READ,
                                        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                        nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) {
        const DWORD error = ::GetLastError();
        const DWORD attributes = ::GetFileAttributesW(name.c_str());
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY))
            content.outcome = ReadOutcome::Folder;
        else if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ||
                 error == ERROR_INVALID_NAME || error == ERROR_BAD_NETPATH ||
                 error == ERROR_INVALID_DRIVE)
            content.outcome = ReadOutcome::Missing;
        else
            content.outcome = ReadOutcome::Unreadable;
        return content;
    }
    // Devices ("CON", "COM1") and pipes open too: only a file on a disk is read.
    if (::GetFileType(file.get()) != FILE_TYPE_DISK) {
        content.outcome = ReadOutcome::NotAFile;
        return content;
    }
    content.outcome = readWhole(file.get(), limit, content.bytes);
    return content;
}

Text saveTarget(TextView path, LinkedFile links)
{
    return fromWide(savedFile(nativePath(path), links));
}

WriteFailure replaceFileContent(TextView path, std::string_view bytes, LinkedFile links)
{
    const std::wstring target = savedFile(nativePath(path), links);
    if (target.empty())
        return WriteFailure::LinkLeavesFolder;
    // A link to be replaced goes first (deleting a link leaves what it leads to alone): the file
    // is then a new one, and nothing is written where the link led.
    const DWORD linkAttributes = ::GetFileAttributesW(target.c_str());
    if (links == LinkedFile::Replace && linkAttributes != INVALID_FILE_ATTRIBUTES &&
        (linkAttributes & FILE_ATTRIBUTE_REPARSE_POINT) &&
        !(linkAttributes & FILE_ATTRIBUTE_DIRECTORY) && !::DeleteFileW(target.c_str()))
        return failureFor(::GetLastError());
    const DWORD attributes = ::GetFileAttributesW(target.c_str());
    const bool exists = attributes != INVALID_FILE_ATTRIBUTES;
    if (exists && (attributes & FILE_ATTRIBUTE_DIRECTORY))
        return WriteFailure::NotAFile;
    if (exists && (attributes & FILE_ATTRIBUTE_READONLY))
        return WriteFailure::ReadOnly;

    // A file another program holds open without sharing it cannot be replaced; asked first, so
    // that no temporary file is written for a rename that would be refused.
    if (exists) {
        const FileHandle probe(::CreateFileW(target.c_str(), DELETE,
                                             FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                             nullptr, OPEN_EXISTING, 0, nullptr));
        if (!probe && (::GetLastError() == ERROR_SHARING_VIOLATION ||
                       ::GetLastError() == ERROR_LOCK_VIOLATION))
            return WriteFailure::InUse;
    }

    // The new file takes over what Windows shows of the old one: hidden, system, archive flags
    // and its creation time.
    WIN32_FILE_ATTRIBUTE_DATA old{};
    if (exists)
        ::GetFileAttributesExW(target.c_str(), GetFileExInfoStandard, &old);
    const DWORD keptAttributes =
        old.dwFileAttributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                                FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED);

    const std::wstring folder = folderOf(target);
    std::wstring temporary;
    FileHandle file;
    for (int attempt = 0; attempt < 100 && !file; ++attempt) {
        temporary = joined(folder, L"." + nameOf(target) + L"." + randomSuffix());
        file = FileHandle(::CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                        keptAttributes ? keptAttributes : FILE_ATTRIBUTE_NORMAL,
                                        nullptr));
        if (!file && ::GetLastError() != ERROR_FILE_EXISTS &&
            ::GetLastError() != ERROR_ALREADY_EXISTS)
            break;
    }
    if (!file) {
        const DWORD error = ::GetLastError();
        // A folder that forbids new files, on a file that may still be written.
        if (exists && error == ERROR_ACCESS_DENIED)
            return writeInPlace(target, bytes);
        return failureFor(error);
    }
    if (exists)
        ::SetFileTime(file.get(), &old.ftCreationTime, nullptr, nullptr);
    if (!writeAll(file.get(), bytes) || !::FlushFileBuffers(file.get())) {
        const DWORD error = ::GetLastError();
        file.reset();
        ::DeleteFileW(temporary.c_str());
        return failureFor(error);
    }
    if (!file.close()) {
        const DWORD error = ::GetLastError();
        ::DeleteFileW(temporary.c_str());
        return failureFor(error);
    }

    // One rename over the old file: there is never a moment without the settings file, which a
    // crash could make lasting (ReplaceFileW moves the old file aside first under Wine, and a
    // launcher started meanwhile would find no settings at all).
    if (::MoveFileExW(temporary.c_str(), target.c_str(),
                      (exists ? MOVEFILE_REPLACE_EXISTING : 0) | MOVEFILE_WRITE_THROUGH))
        return WriteFailure::None;
    const DWORD error = ::GetLastError();
    ::DeleteFileW(temporary.c_str());
    // Another program holds the file open: writing in place would break its view of the file.
    if (error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION)
        return WriteFailure::InUse;
    // Some network shares refuse to replace a file by renaming over it; the file is then written
    // in place, the way a folder that forbids new files is served.
    if (exists && (error == ERROR_ACCESS_DENIED || error == ERROR_NOT_SUPPORTED ||
                   error == ERROR_INVALID_FUNCTION))
        return writeInPlace(target, bytes);
    return failureFor(error);
}

Text saveLockFilePath(TextView path)
{
    return fromWide(savedFileOrPath(nativePath(path)) + L".lock");
}

std::unique_ptr<SaveLock> SaveLock::acquire(TextView path, int timeoutMs)
{
    const std::wstring lockPath = savedFileOrPath(nativePath(path)) + L".lock";
    // Opened for writing: only those who may write in the folder may take the lock. Never a
    // device or a pipe given that name.
    FileHandle file(::CreateFileW(lockPath.c_str(), GENERIC_WRITE,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    // A lock file that cannot be made or opened (a folder that forbids new files, a file system
    // without locks) cannot serialise saves; they go on as they would without the lock, and the
    // caller says so.
    if (!file || ::GetFileType(file.get()) != FILE_TYPE_DISK)
        return std::make_unique<FileLock>(FileHandle());
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        // Never a waiting lock: a lock that Wine finds held by a Linux process is refused at once
        // rather than waited for, so both kinds of holder are waited for alike, here.
        OVERLAPPED start{};
        if (::LockFileEx(file.get(), LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0,
                         &start))
            return std::make_unique<FileLock>(std::move(file));
        const DWORD error = ::GetLastError();
        if (error != ERROR_LOCK_VIOLATION && error != ERROR_SHARING_VIOLATION &&
            error != ERROR_IO_PENDING)
            return std::make_unique<FileLock>(FileHandle());
        if (std::chrono::steady_clock::now() >= deadline)
            return nullptr;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

void removeLeftoverTemporaryFiles(TextView path, bool savesSerialised)
{
    const std::wstring target = savedFileOrPath(nativePath(path));
    const std::wstring folder = folderOf(target);
    const std::wstring prefix = L"." + nameOf(target) + L".";
    struct Leftover
    {
        std::wstring file;
        std::uint64_t written;
        std::uint64_t size;
    };
    std::vector<Leftover> leftovers;
    FILETIME now;
    ::GetSystemTimeAsFileTime(&now);
    {
        WIN32_FIND_DATAW found;
        const FindHandle search(::FindFirstFileW(joined(folder, prefix + L"*").c_str(), &found));
        if (!search)
            return;
        do {
            const std::wstring name = found.cFileName;
            if ((found.dwFileAttributes &
                 (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) ||
                !isOurTemporaryName(name, prefix))
                continue;
            const std::uint64_t written = ticksOf(found.ftLastWriteTime);
            if (!savesSerialised && ticksOf(now) < written + abandonedAfter100ns)
                continue;
            leftovers.push_back({joined(folder, name), written,
                                 (std::uint64_t(found.nFileSizeHigh) << 32) | found.nFileSizeLow});
        } while (::FindNextFileW(search.get(), &found));
    }

    if (::GetFileAttributesW(target.c_str()) == INVALID_FILE_ATTRIBUTES &&
        ::GetLastError() == ERROR_FILE_NOT_FOUND) {
        // The settings file is missing: the newest complete copy takes its place. A copy cut short
        // while it was written is empty (its few hundred bytes go in one write). Moved without
        // replacing, so that a settings file another program made meanwhile is kept.
        const Leftover* newest = nullptr;
        for (const Leftover& each : leftovers)
            if (each.size > 0 && (!newest || each.written > newest->written))
                newest = &each;
        if (!newest || !::MoveFileExW(newest->file.c_str(), target.c_str(), MOVEFILE_WRITE_THROUGH))
            return; // nothing is removed while the settings file is missing
    }
    for (const Leftover& each : leftovers)
        ::DeleteFileW(each.file.c_str());
}

bool isFile(TextView path)
{
    const std::wstring name = nativePath(path);
    const DWORD attributes = ::GetFileAttributesW(name.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY))
        return false;
    // A device name ("NUL", "CON") has attributes too, but is no file.
    const FileHandle file(::CreateFileW(name.c_str(), 0,
                                        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                        nullptr, OPEN_EXISTING, 0, nullptr));
    return !file || ::GetFileType(file.get()) == FILE_TYPE_DISK;
}

bool pathExists(TextView path)
{
    return ::GetFileAttributesW(nativePath(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

Text canonicalPath(TextView path)
{
    if (path.empty())
        return Text();
    const FileHandle file(::CreateFileW(
        nativePath(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
        nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (!file)
        return Text();
    return fromWide(finalPathOf(file.get()));
}

bool isOnReadOnlyMedium(TextView path)
{
    const std::wstring name = nativePath(path);
    wchar_t root[MAX_PATH + 1] = {};
    wchar_t fileSystem[MAX_PATH + 1] = {};
    DWORD flags = 0;
    if (!::GetVolumePathNameW(name.c_str(), root, MAX_PATH + 1) ||
        !::GetVolumeInformationW(root, nullptr, 0, nullptr, nullptr, &flags, fileSystem,
                                 MAX_PATH + 1))
        return false;
    // A read-only volume; or an ISO 9660 disc (CDFS), which no drive writes in place, also where
    // the system does not mark it read-only (Wine does not).
    return (flags & FILE_READ_ONLY_VOLUME) != 0 ||
           (::GetDriveTypeW(root) == DRIVE_CDROM && ::lstrcmpiW(fileSystem, L"CDFS") == 0);
}

bool mayChangeFile(TextView path)
{
    const std::wstring name = nativePath(path);
    const DWORD attributes = ::GetFileAttributesW(name.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY) &&
        (attributes & FILE_ATTRIBUTE_READONLY))
        return false;
    // A CD or DVD, or a stick with its write-protect switch on, is a read-only volume.
    wchar_t root[MAX_PATH + 1] = {};
    DWORD flags = 0;
    if (::GetVolumePathNameW(name.c_str(), root, MAX_PATH + 1) &&
        ::GetVolumeInformationW(root, nullptr, 0, nullptr, nullptr, &flags, nullptr, 0))
        return (flags & FILE_READ_ONLY_VOLUME) == 0;
    return true;
}

// Windows has no mount that forbids running programs (a policy may, but cannot be asked here).
bool mayRunProgramsFrom(TextView)
{
    return true;
}
