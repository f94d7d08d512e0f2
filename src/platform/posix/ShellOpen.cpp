// GIO first: its headers use "signals" as a name, which some toolkits define as a keyword.
#include <gio/gdesktopappinfo.h>
#include <gio/gio.h>

#include "ShellOpen.h"

#include <dlfcn.h>
#include <pwd.h>
#include <string>

#include <cerrno>
#include <algorithm>
#include <optional>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Maps the errno of a failed stat or exec onto a result code.
int codeForErrno(int error, bool afterExec)
{
    switch (error) {
    case ENOENT:
        // The file itself was found before exec: a missing interpreter or loader is meant.
        return afterExec ? ShellResult::DllNotFound : ShellResult::FileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
        return ShellResult::PathNotFound;
    case EACCES:
    case EPERM:
        return ShellResult::AccessDenied;
    case ENOEXEC:
    case ELIBBAD:
    case EISDIR:
        return ShellResult::BadFormat;
    case ENOMEM:
    case E2BIG:
        return ShellResult::OutOfMemory;
    case ETXTBSY:
        return ShellResult::SharingViolation;
    default: // EAGAIN, EMFILE, ENFILE and the rest: the system ran out of something
        return ShellResult::OutOfResources;
    }
}

bool isDirectory(const std::string& path)
{
    struct stat info;
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// A missing file whose folder is missing too (or is no folder) is a missing path.
int codeForMissing(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos || slash == 0)
        return ShellResult::FileNotFound;
    return isDirectory(path.substr(0, slash)) ? ShellResult::FileNotFound
                                              : ShellResult::PathNotFound;
}

// Whether a file that this user may not run starts like a program of this system (a script or an
// ELF executable): one without its execute bit, or on a mount that may not run programs (a stick
// mounted "noexec"). Handing it to the desktop would only find no application for it; the access
// is what is refused. Documents, executable bits or not, still go to the desktop.
bool startsLikeProgram(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0)
        return false;
    char start[4] = {};
    const ssize_t got = ::read(fd, start, sizeof start);
    ::close(fd);
    const bool script = got >= 2 && start[0] == '#' && start[1] == '!';
    const bool elf =
        got == 4 && start[0] == '\x7f' && start[1] == 'E' && start[2] == 'L' && start[3] == 'F';
    return script || elf;
}

// The first executable regular file named `name` in a folder of PATH, or empty.
std::string findOnPath(const std::string& name)
{
    const char* pathVariable = std::getenv("PATH");
    const std::string path =
        pathVariable ? std::string(pathVariable) : std::string("/usr/bin:/bin");
    std::size_t start = 0;
    for (;;) {
        const std::size_t colon = path.find(':', start);
        const std::string folder =
            path.substr(start, colon == std::string::npos ? colon : colon - start);
        const std::string candidate = (folder.empty() ? std::string(".") : folder) + '/' + name;
        struct stat info;
        if (::stat(candidate.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
            ::access(candidate.c_str(), X_OK) == 0)
            return candidate;
        if (colon == std::string::npos)
            return {};
        start = colon + 1;
    }
}

// Marks every descriptor above the standard three close-on-exec in the child about to exec, so
// the started program inherits nothing of the launcher's (the report pipe is closed by its exec).
void closeInheritedDescriptorsOnExec()
{
#ifdef SYS_close_range
    constexpr unsigned closeRangeCloexec = 4; // CLOSE_RANGE_CLOEXEC, Linux 5.11
    if (::syscall(SYS_close_range, 3u, ~0u, closeRangeCloexec) == 0)
        return;
#endif
    struct rlimit limit;
    const int top = ::getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY
                        ? int(std::min<rlim_t>(limit.rlim_cur, 65536))
                        : 4096;
    for (int fd = 3; fd < top; ++fd)
        ::fcntl(fd, F_SETFD, FD_CLOEXEC);
}

// Gives the program about to be started every signal at its default and none blocked, as a
// program started from a terminal has them: an ignored signal (the launcher ignores SIGXFSZ) and
// a blocked one would outlive exec. Only async-signal-safe calls: this runs in the forked child.
void resetSignalsForExec()
{
    struct sigaction byDefault = {};
    byDefault.sa_handler = SIG_DFL;
    sigemptyset(&byDefault.sa_mask);
    for (int signal = 1; signal < NSIG; ++signal)
        ::sigaction(signal, &byDefault, nullptr); // SIGKILL, SIGSTOP and the C library's own refuse
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
}

// Starts `program` detached. Returns Success, or the code of the error that stopped it; an exec
// failure in the child comes back through a pipe that closes on a successful exec.
int spawnDetached(const std::string& program, const std::string& argument, bool withArgument,
                  const std::string& workingFolder)
{
    int report[2];
    if (::pipe2(report, O_CLOEXEC) != 0)
        return codeForErrno(errno, false);

    // Everything the child needs is prepared before fork: only async-signal-safe calls follow.
    char* argv[3] = {const_cast<char*>(program.c_str()),
                     withArgument ? const_cast<char*>(argument.c_str()) : nullptr, nullptr};
    const char* folder = workingFolder.empty() ? nullptr : workingFolder.c_str();

    const pid_t child = ::fork();
    if (child < 0) {
        const int error = errno;
        ::close(report[0]);
        ::close(report[1]);
        return codeForErrno(error, false);
    }
    if (child == 0) {
        // The first child only makes the real one and leaves, so that the player is adopted by
        // init (or the session's reaper) and never becomes our zombie.
        ::setsid();
        const pid_t grandchild = ::fork();
        if (grandchild != 0) {
            if (grandchild < 0) {
                const int error = errno;
                (void)!::write(report[1], &error, sizeof error);
            }
            ::_exit(0);
        }
        resetSignalsForExec();
        closeInheritedDescriptorsOnExec();
        if (folder && ::chdir(folder) != 0) {
            // A folder that cannot be entered leaves the current one; the program still starts.
        }
        ::execv(argv[0], argv);
        const int error = errno;
        (void)!::write(report[1], &error, sizeof error);
        ::_exit(127);
    }

    ::close(report[1]);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    int error = 0;
    ssize_t got;
    do {
        got = ::read(report[0], &error, sizeof error);
    } while (got < 0 && errno == EINTR);
    ::close(report[0]);
    if (got == sizeof error)
        return codeForErrno(error, true);
    return ShellResult::Success;
}

// GIO is loaded the first time a document is opened rather than when the launcher starts: the
// libraries it brings would otherwise add to every start-up.
struct Gio
{
    decltype(&g_file_new_for_path) fileNewForPath = nullptr;
    decltype(&g_file_query_default_handler) queryDefaultHandler = nullptr;
    decltype(&g_desktop_app_info_get_type) desktopAppInfoType = nullptr;
    decltype(&g_type_check_instance_is_a) instanceIsA = nullptr;
    decltype(&g_desktop_app_info_launch_uris_as_manager) launchDesktopApp = nullptr;
    decltype(&g_app_info_launch_uris) launchApp = nullptr;
    decltype(&g_object_unref) unref = nullptr;
    decltype(&g_io_error_quark) ioErrorQuark = nullptr;
    decltype(&g_error_free) errorFree = nullptr;
};

template <typename Function> bool load(void* library, Function& function, const char* name)
{
    function = reinterpret_cast<Function>(::dlsym(library, name));
    return function != nullptr;
}

// The file: URI of an absolute path, every byte outside the unreserved set percent-encoded.
std::string fileUri(const std::string& path)
{
    static const char hex[] = "0123456789ABCDEF";
    std::string uri = "file://";
    for (const char c : path) {
        const auto byte = static_cast<unsigned char>(c);
        const bool plain = (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') ||
                           (byte >= '0' && byte <= '9') || c == '/' || c == '-' || c == '.' ||
                           c == '_' || c == '~';
        if (plain) {
            uri += c;
        } else {
            uri += '%';
            uri += hex[byte >> 4];
            uri += hex[byte & 0xF];
        }
    }
    return uri;
}

const Gio* gio()
{
    static const std::optional<Gio> loaded = []() -> std::optional<Gio> {
        void* library = ::dlopen("libgio-2.0.so.0", RTLD_NOW | RTLD_LOCAL);
        Gio symbols;
        // The library's own dependencies (GObject, GLib) are searched through its handle too.
        if (library && load(library, symbols.fileNewForPath, "g_file_new_for_path") &&
            load(library, symbols.queryDefaultHandler, "g_file_query_default_handler") &&
            load(library, symbols.desktopAppInfoType, "g_desktop_app_info_get_type") &&
            load(library, symbols.instanceIsA, "g_type_check_instance_is_a") &&
            load(library, symbols.launchDesktopApp, "g_desktop_app_info_launch_uris_as_manager") &&
            load(library, symbols.launchApp, "g_app_info_launch_uris") &&
            load(library, symbols.unref, "g_object_unref") &&
            load(library, symbols.ioErrorQuark, "g_io_error_quark") &&
            load(library, symbols.errorFree, "g_error_free"))
            return symbols;
        return std::nullopt;
    }();
    return loaded ? &*loaded : nullptr;
}

// GIO's hook into the child it forks for an application, before exec.
void resetSignalsForApplication(gpointer)
{
    resetSignalsForExec();
}

// Opens a file that cannot be run with the desktop's preferred application for it. The
// application is started the way a program is (see resetSignalsForExec): GIO's own start would
// hand on the signals the launcher ignores.
int openWithDesktop(const std::string& path)
{
    const Gio* library = gio();
    if (!library)
        return ShellResult::NoAssociation;
    GFile* file = library->fileNewForPath(path.c_str());
    GError* error = nullptr;
    GAppInfo* application = library->queryDefaultHandler(file, nullptr, &error);
    library->unref(file);
    bool started = false;
    if (application) {
        std::string uri = fileUri(path);
        GList uris = {uri.data(), nullptr, nullptr};
        if (library->instanceIsA(reinterpret_cast<GTypeInstance*>(application),
                                 library->desktopAppInfoType()))
            started = library->launchDesktopApp(
                reinterpret_cast<GDesktopAppInfo*>(application), &uris, nullptr,
                G_SPAWN_SEARCH_PATH, resetSignalsForApplication, nullptr, nullptr, nullptr, &error);
        else
            started = library->launchApp(application, &uris, nullptr, &error);
        library->unref(application);
    }
    if (started)
        return ShellResult::Success;
    int code = ShellResult::NoAssociation;
    if (error && error->domain == library->ioErrorQuark() && error->code == G_IO_ERROR_NOT_FOUND)
        code = ShellResult::FileNotFound;
    if (error)
        library->errorFree(error);
    return code;
}

// The full path `file` stands for (see ShellOpen), or an empty text when there is none.
std::string resolvedPath(TextView file, TextView workingFolder)
{
    std::string path = utf8FromText(file);
    std::string folder = utf8FromText(workingFolder);
    if (!folder.empty() && folder.back() != '/')
        folder += '/';
    if (path.find('\0') != std::string::npos)
        return {};
    if (path.find('/') == std::string::npos) {
        // A bare name is a command on PATH; failing that, a file in the working folder, as a
        // publisher writing "player.exe" beside the launcher means.
        const std::string found = findOnPath(path);
        if (!found.empty())
            return found;
        return folder.empty() ? std::string() : folder + path;
    }
    if (path.front() != '/' && !folder.empty())
        return folder + path;
    return path;
}

} // namespace

int ShellOpen(TextView file, TextView parameters, TextView workingFolder)
{
    if (file.empty())
        return ShellResult::FileNotFound;
    const std::string path = resolvedPath(file, workingFolder);
    if (path.empty())
        return ShellResult::FileNotFound;

    struct stat info;
    if (::stat(path.c_str(), &info) != 0)
        return errno == ENOENT ? codeForMissing(path) : codeForErrno(errno, false);

    if (S_ISREG(info.st_mode) && ::access(path.c_str(), X_OK) == 0) {
        const std::string argument = utf8FromText(parameters);
        if (argument.find('\0') != std::string::npos)
            return ShellResult::FileNotFound;
        return spawnDetached(path, argument, !parameters.empty(), utf8FromText(workingFolder));
    }
    if (::access(path.c_str(), R_OK) != 0)
        return ShellResult::AccessDenied;
    if (S_ISREG(info.st_mode) && startsLikeProgram(path))
        return ShellResult::AccessDenied;
    return openWithDesktop(path);
}

Text findProgram(TextView name)
{
    const std::string bare = utf8FromText(name);
    if (bare.empty() || bare.find('/') != std::string::npos || bare.find('\0') != std::string::npos)
        return Text();
    return textFromUtf8(findOnPath(bare));
}

int ShellOpenDocument(TextView file, TextView workingFolder)
{
    if (file.empty())
        return ShellResult::FileNotFound;
    std::string path = utf8FromText(file);
    if (path.find('\0') != std::string::npos)
        return ShellResult::FileNotFound;
    if (path.front() != '/') {
        std::string folder = utf8FromText(workingFolder);
        if (!folder.empty() && folder.back() != '/')
            folder += '/';
        path = folder + path;
    }
    struct stat info;
    if (::stat(path.c_str(), &info) != 0)
        return errno == ENOENT ? codeForMissing(path) : codeForErrno(errno, false);
    if (::access(path.c_str(), R_OK) != 0)
        return ShellResult::AccessDenied;
    return openWithDesktop(path);
}

namespace {

// Whether `path` is a folder of this user's that nobody else may enter (not a link).
bool isPrivateFolder(const std::string& path)
{
    struct stat info;
    return ::lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode) &&
           info.st_uid == ::geteuid() && (info.st_mode & 077) == 0;
}

} // namespace

Text playlistFilePath()
{
    // The session's runtime folder; without a session, a folder of this user's in /tmp, made
    // private, as desktops do it.
    std::string folder;
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime && *runtime == '/' && isPrivateFolder(runtime)) {
        folder = runtime;
    } else {
        const passwd* user = ::getpwuid(::geteuid());
        folder = "/tmp/runtime-" +
                 (user && user->pw_name ? std::string(user->pw_name) : std::to_string(::geteuid()));
        ::mkdir(folder.c_str(), 0700);
        // A folder someone else made or may enter is not used: they could plant a link in it.
        if (!isPrivateFolder(folder))
            return Text();
    }
    return textFromUtf8(folder + "/Divx.m3u");
}

bool writePlaylist(TextView path, TextView entry)
{
    if (path.empty())
        return false;
    const std::string name = utf8FromText(path);
    const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC,
                          S_IRUSR | S_IWUSR);
    if (fd < 0)
        return false;
    bool ok = ::fchmod(fd, S_IRUSR | S_IWUSR) == 0;
    const std::string bytes = utf8FromText(entry);
    std::size_t done = 0;
    while (ok && done < bytes.size()) {
        const ssize_t written = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (written < 0 && errno == EINTR)
            continue;
        ok = written > 0;
        done += ok ? std::size_t(written) : 0;
    }
    return ::close(fd) == 0 && ok;
}
