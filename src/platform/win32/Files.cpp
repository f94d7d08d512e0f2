#include "Files.h"

#include "WinHandle.h"

#include <windows.h>

#include <chrono>
#include <random>
#include <thread>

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

// The lock of a save: a named mutex of this computer, named after the settings file's full path
// in one letter case (Windows names files without regard to case). A mutex, unlike a lock file,
// leaves nothing behind on the medium and goes with a process that ends.
class MutexLock : public SaveLock
{
public:
    explicit MutexLock(ObjectHandle mutex) : mutex(std::move(mutex)) {}
    ~MutexLock() override
    {
        if (mutex)
            ::ReleaseMutex(mutex.get());
    }

private:
    ObjectHandle mutex;
};

std::wstring lockNameFor(const std::wstring& path)
{
    std::wstring full(MAX_PATH, L'\0');
    const DWORD length = ::GetFullPathNameW(path.c_str(), DWORD(full.size()), full.data(), nullptr);
    if (length > 0 && length < full.size())
        full.resize(length);
    else
        full = path;
    ::CharUpperBuffW(full.data(), DWORD(full.size()));
    // FNV-1a: a mutex name may not hold "\", and may be shorter than a path.
    std::uint64_t hash = 14695981039346656037ull;
    for (const wchar_t c : full) {
        hash ^= std::uint64_t(c);
        hash *= 1099511628211ull;
    }
    wchar_t digits[17];
    for (int i = 15; i >= 0; --i, hash >>= 4)
        digits[i] = L"0123456789abcdef"[hash & 15];
    digits[16] = L'\0';
    return std::wstring(L"MovieLauncher.Save.") + digits;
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
    // that no replacement is tried (Wine's ReplaceFileW leaves a file of its own behind then).
    if (exists) {
        const FileHandle probe(::CreateFileW(target.c_str(), DELETE,
                                             FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                             nullptr, OPEN_EXISTING, 0, nullptr));
        if (!probe && (::GetLastError() == ERROR_SHARING_VIOLATION ||
                       ::GetLastError() == ERROR_LOCK_VIOLATION))
            return WriteFailure::InUse;
    }

    const std::wstring folder = folderOf(target);
    std::wstring temporary;
    FileHandle file;
    for (int attempt = 0; attempt < 100 && !file; ++attempt) {
        temporary = joined(folder, L"." + nameOf(target) + L"." + randomSuffix());
        file = FileHandle(::CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                        FILE_ATTRIBUTE_NORMAL, nullptr));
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

    if (!exists) {
        if (::MoveFileExW(temporary.c_str(), target.c_str(), MOVEFILE_WRITE_THROUGH))
            return WriteFailure::None;
        const DWORD error = ::GetLastError();
        ::DeleteFileW(temporary.c_str());
        return failureFor(error);
    }
    // ReplaceFileW keeps the replaced file's attributes, security and creation time; where the
    // file system cannot do that (FAT), the plain rename over the file serves.
    if (::ReplaceFileW(target.c_str(), temporary.c_str(), nullptr,
                       REPLACEFILE_IGNORE_MERGE_ERRORS | REPLACEFILE_IGNORE_ACL_ERRORS, nullptr,
                       nullptr))
        return WriteFailure::None;
    DWORD error = ::GetLastError();
    if (error != ERROR_SHARING_VIOLATION && error != ERROR_LOCK_VIOLATION &&
        ::MoveFileExW(temporary.c_str(), target.c_str(),
                      MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return WriteFailure::None;
    if (error != ERROR_SHARING_VIOLATION && error != ERROR_LOCK_VIOLATION)
        error = ::GetLastError();
    ::DeleteFileW(temporary.c_str());
    // Another program holds the file open: writing in place would break its view of the file.
    if (error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION)
        return WriteFailure::InUse;
    // Some network shares refuse to replace a file by renaming over it; the file is then written
    // in place, the way a folder that forbids new files is served.
    if (error == ERROR_ACCESS_DENIED || error == ERROR_NOT_SUPPORTED ||
        error == ERROR_INVALID_FUNCTION || error == ERROR_UNABLE_TO_REMOVE_REPLACED ||
        error == ERROR_UNABLE_TO_MOVE_REPLACEMENT)
        return writeInPlace(target, bytes);
    return failureFor(error);
}

std::unique_ptr<SaveLock> SaveLock::acquire(TextView path, int timeoutMs)
{
    const std::wstring name = lockNameFor(savedFileOrPath(nativePath(path)));
    // One name for every session of the computer; where the global namespace is refused, the
    // session's own.
    ObjectHandle mutex(::CreateMutexW(nullptr, FALSE, (L"Global\\" + name).c_str()));
    if (!mutex)
        mutex = ObjectHandle(::CreateMutexW(nullptr, FALSE, (L"Local\\" + name).c_str()));
    if (!mutex)
        return std::make_unique<MutexLock>(ObjectHandle());
    switch (::WaitForSingleObject(mutex.get(), DWORD(timeoutMs < 0 ? 0 : timeoutMs))) {
    case WAIT_OBJECT_0:
    case WAIT_ABANDONED: // its holder ended without releasing it: the lock is ours now
        return std::make_unique<MutexLock>(std::move(mutex));
    case WAIT_TIMEOUT:
        return nullptr;
    default:
        return std::make_unique<MutexLock>(ObjectHandle());
    }
}

void removeLeftoverTemporaryFiles(TextView path)
{
    const std::wstring target = savedFileOrPath(nativePath(path));
    const std::wstring folder = folderOf(target);
    const std::wstring prefix = L"." + nameOf(target) + L".";
    WIN32_FIND_DATAW found;
    const FindHandle search(::FindFirstFileW(joined(folder, prefix + L"*").c_str(), &found));
    if (!search)
        return;
    do {
        const std::wstring name = found.cFileName;
        if (!(found.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) &&
            isOurTemporaryName(name, prefix))
            ::DeleteFileW(joined(folder, name).c_str());
    } while (::FindNextFileW(search.get(), &found));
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
