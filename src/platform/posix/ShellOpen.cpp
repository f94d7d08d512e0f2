// GIO first: its headers use "signals" as a name, which Qt's headers define as a keyword.
#include <gio/gdesktopappinfo.h>
#include <gio/gio.h>

#include "ShellOpen.h"

#include <QByteArray>
#include <QFile>
#include <QUrl>

#include <dlfcn.h>

#include <cerrno>
#include <algorithm>
#include <optional>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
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

bool isDirectory(const QByteArray& path)
{
    struct stat info;
    return ::stat(path.constData(), &info) == 0 && S_ISDIR(info.st_mode);
}

// A missing file whose folder is missing too (or is no folder) is a missing path.
int codeForMissing(const QByteArray& path)
{
    const int slash = path.lastIndexOf('/');
    if (slash <= 0)
        return ShellResult::FileNotFound;
    return isDirectory(path.left(slash)) ? ShellResult::FileNotFound : ShellResult::PathNotFound;
}

// A program that the system will not run from where it lies: a file that starts like a program of
// this system (a script or an ELF executable) on a mount that may not run programs (a stick
// mounted "noexec"). Handing it to the desktop would only find no application for it; the access
// is what is refused. Documents there, executable bits or not, still go to the desktop.
bool isRefusedProgram(const QByteArray& path)
{
    struct statvfs mount;
    if (::statvfs(path.constData(), &mount) != 0 || !(mount.f_flag & ST_NOEXEC))
        return false;
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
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
QByteArray findOnPath(const QByteArray& name)
{
    const char* pathVariable = std::getenv("PATH");
    const QByteArray path = pathVariable ? QByteArray(pathVariable) : QByteArray("/usr/bin:/bin");
    for (const QByteArray& folder : path.split(':')) {
        const QByteArray candidate = (folder.isEmpty() ? QByteArray(".") : folder) + '/' + name;
        struct stat info;
        if (::stat(candidate.constData(), &info) == 0 && S_ISREG(info.st_mode) &&
            ::access(candidate.constData(), X_OK) == 0)
            return candidate;
    }
    return {};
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
int spawnDetached(const QByteArray& program, const QByteArray& argument, bool withArgument,
                  const QByteArray& workingFolder)
{
    int report[2];
    if (::pipe2(report, O_CLOEXEC) != 0)
        return codeForErrno(errno, false);

    // Everything the child needs is prepared before fork: only async-signal-safe calls follow.
    char* argv[3] = {const_cast<char*>(program.constData()),
                     withArgument ? const_cast<char*>(argument.constData()) : nullptr, nullptr};
    const char* folder = workingFolder.isEmpty() ? nullptr : workingFolder.constData();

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
int openWithDesktop(const QByteArray& path)
{
    const Gio* library = gio();
    if (!library)
        return ShellResult::NoAssociation;
    GFile* file = library->fileNewForPath(path.constData());
    GError* error = nullptr;
    GAppInfo* application = library->queryDefaultHandler(file, nullptr, &error);
    library->unref(file);
    bool started = false;
    if (application) {
        QByteArray uri = QUrl::fromLocalFile(QFile::decodeName(path)).toEncoded();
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

} // namespace

int ShellOpen(const QString& file, const QString& parameters, const QString& workingFolder)
{
    if (file.isEmpty())
        return ShellResult::FileNotFound;

    QByteArray path = QFile::encodeName(file);
    if (path.contains('\0'))
        return ShellResult::FileNotFound;
    if (!path.contains('/')) {
        // A bare name is a command on PATH; failing that, a file in the working folder, as a
        // publisher writing "player.exe" beside the launcher means.
        const QByteArray found = findOnPath(path);
        if (!found.isEmpty())
            path = found;
        else if (!workingFolder.isEmpty())
            path.prepend(QFile::encodeName(workingFolder.endsWith(u'/') ? workingFolder
                                                                        : workingFolder + u'/'));
        else
            return ShellResult::FileNotFound;
    } else if (!path.startsWith('/') && !workingFolder.isEmpty()) {
        QByteArray folder = QFile::encodeName(workingFolder);
        if (!folder.endsWith('/'))
            folder += '/';
        path.prepend(folder);
    }

    struct stat info;
    if (::stat(path.constData(), &info) != 0)
        return errno == ENOENT ? codeForMissing(path) : codeForErrno(errno, false);

    if (S_ISREG(info.st_mode) && ::access(path.constData(), X_OK) == 0) {
        const QByteArray argument = QFile::encodeName(parameters);
        if (argument.contains('\0'))
            return ShellResult::FileNotFound;
        return spawnDetached(path, argument, !parameters.isEmpty(), QFile::encodeName(workingFolder));
    }
    if (::access(path.constData(), R_OK) != 0)
        return ShellResult::AccessDenied;
    if (S_ISREG(info.st_mode) && isRefusedProgram(path))
        return ShellResult::AccessDenied;
    return openWithDesktop(path);
}
