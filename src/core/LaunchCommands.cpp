#include "LaunchCommands.h"

#include "LauncherSettings.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

QString ShellErrorText(int code)
{
    switch (code) {
    case 0:
        return QStringLiteral("The operating system is out of memory or resources.");
    case 2:
        return QStringLiteral("The specified file was not found.");
    case 3:
        return QStringLiteral("The specified path was not found.");
    case 5:
        return QStringLiteral("The operating system denied access to the specified file.");
    case 8:
        return QStringLiteral("There was not enough memory to complete the operation.");
    case 11:
        return QStringLiteral("The .EXE file is invalid (non-Win32 .EXE or error in .EXE image).");
    case 26:
        return QStringLiteral("A sharing violation occurred.");
    case 27:
        return QStringLiteral("The filename association is incomplete or invalid.");
    case 28:
        return QStringLiteral(
            "The DDE transaction could not be completed because the request timed out.");
    case 29:
        return QStringLiteral("The DDE transaction failed.");
    case 30:
        return QStringLiteral("The DDE transaction could not be completed because other DDE "
                              "transactions were being processed.");
    case 31:
        return QStringLiteral(
            "There is no application associated with the given filename extension.");
    case 32:
        return QStringLiteral("The specified dynamic-link library was not found.");
    default:
        return QString();
    }
}

LaunchCommand launchCommandFor(TLaunchAction action, const PlayerPaths& paths,
                               const QString& programFolder, const QString& playlistPath)
{
    const QString movie = nativeSettingsPath(programFolder, paths.moviePath);
    switch (action) {
    case laPowerDVD:
        return {nativeSettingsPath(programFolder, paths.powerDVDPath), playlistPath};
    case laGDivX:
        return {nativeSettingsPath(programFolder, paths.gDivXPath), movie};
    case laWMP:
        return {nativeSettingsPath(programFolder, paths.wmpPath), movie};
    case laSystemPack:
        break;
    }
    return {programFolder + QStringLiteral("System_Pack/systempack.exe"), QString()};
}

QString playlistFilePath()
{
    return QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation) +
           QStringLiteral("/Divx.m3u");
}

QString playlistEntry(const QString& programFolder, const QString& moviePath)
{
    const QString movie = nativeSettingsPath(programFolder, moviePath);
    if (movie.isEmpty() || movie.startsWith(u'/'))
        return movie;
    return QDir::cleanPath(programFolder + movie);
}

bool writePlaylist(const QString& path, const QString& entry)
{
    const QByteArray name = QFile::encodeName(path);
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC,
                          S_IRUSR | S_IWUSR);
    if (fd < 0)
        return false;
    bool ok = ::fchmod(fd, S_IRUSR | S_IWUSR) == 0;
    const QByteArray bytes = entry.toLocal8Bit();
    qsizetype done = 0;
    while (ok && done < bytes.size()) {
        const ssize_t written = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (written < 0 && errno == EINTR)
            continue;
        ok = written > 0;
        done += ok ? written : 0;
    }
    return ::close(fd) == 0 && ok;
}
