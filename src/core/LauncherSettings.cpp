#include "LauncherSettings.h"

#include "IniFile.h"
#include "ProgramFolder.h"

#include <QDir>
#include <QFileInfo>

namespace {
const QString frame = QStringLiteral("Frame");
const QString player = QStringLiteral("Player");

bool existsFrom(const QString& programFolder, const QString& path)
{
    return QFileInfo::exists(path.startsWith(u'/') ? path : programFolder + path);
}
} // namespace

QString settingsFilePath()
{
    return programFolder() + QStringLiteral("Launcher.ini");
}

LauncherSettings readLauncherSettings(const QString& iniPath)
{
    const TIniFile ini(iniPath);
    LauncherSettings settings;
    settings.frameName = ini.ReadString(frame, QStringLiteral("FrameName"), QString());
    settings.moviePath = ini.ReadString(frame, QStringLiteral("MoviePath"), QString());
    settings.coverPic = ini.ReadString(frame, QStringLiteral("CoverPic"), QString());
    settings.powerDVD = ini.ReadBool(player, QStringLiteral("PowerDVD"), true);
    settings.powerDVDPath = ini.ReadString(player, QStringLiteral("PowerDVD_Path"), QString());
    settings.gDivX = ini.ReadBool(player, QStringLiteral("GDivX"), true);
    settings.gDivXPath = ini.ReadString(player, QStringLiteral("GDivX_Path"), QString());
    settings.wmp = ini.ReadBool(player, QStringLiteral("WMP"), true);
    settings.wmpPath = ini.ReadString(player, QStringLiteral("WMP_Path"), QString());
    return settings;
}

void writeLauncherSettings(const QString& iniPath, const LauncherSettings& settings)
{
    TIniFile ini(iniPath);
    // A value no settings file can hold is refused before the first key is written, so that the
    // file stays as it was.
    ini.CheckValue(QStringLiteral("MoviePath"), settings.moviePath);
    ini.CheckValue(QStringLiteral("FrameName"), settings.frameName);
    ini.CheckValue(QStringLiteral("CoverPic"), settings.coverPic);
    ini.CheckValue(QStringLiteral("PowerDVD_Path"), settings.powerDVDPath);
    ini.CheckValue(QStringLiteral("GDivX_Path"), settings.gDivXPath);
    ini.CheckValue(QStringLiteral("WMP_Path"), settings.wmpPath);
    ini.WriteString(frame, QStringLiteral("MoviePath"), settings.moviePath);
    ini.WriteString(frame, QStringLiteral("FrameName"), settings.frameName);
    ini.WriteString(frame, QStringLiteral("CoverPic"), settings.coverPic);
    ini.WriteBool(player, QStringLiteral("PowerDVD"), settings.powerDVD);
    ini.WriteString(player, QStringLiteral("PowerDVD_Path"), settings.powerDVDPath);
    ini.WriteBool(player, QStringLiteral("GDivX"), settings.gDivX);
    ini.WriteString(player, QStringLiteral("GDivX_Path"), settings.gDivXPath);
    ini.WriteBool(player, QStringLiteral("WMP"), settings.wmp);
    ini.WriteString(player, QStringLiteral("WMP_Path"), settings.wmpPath);
}

QString portableSettingsPath(const QString& programFolder, const QString& path, bool isProgram)
{
    if (!path.startsWith(u'/'))
        return path;
    QStringList folders{QDir::cleanPath(programFolder), QFileInfo(programFolder).canonicalFilePath()};
    const QString settings = QFileInfo(programFolder + QStringLiteral("Launcher.ini")).canonicalFilePath();
    if (!settings.isEmpty())
        folders.append(QFileInfo(settings).absolutePath());
    const QString canonical = QFileInfo(path).canonicalFilePath();
    for (const QString& candidate : {QDir::cleanPath(path), canonical}) {
        for (const QString& folder : folders) {
            if (folder.isEmpty() || candidate.isEmpty() || !candidate.startsWith(folder + u'/'))
                continue;
            const QString relative = candidate.mid(folder.size() + 1);
            return isProgram && !relative.contains(u'/') ? QStringLiteral("./") + relative
                                                         : relative;
        }
    }
    return path;
}

QString nativeSettingsPath(const QString& programFolder, const QString& path)
{
    if (!path.contains(u'\\') || existsFrom(programFolder, path))
        return path;
    QString slashed = path;
    slashed.replace(u'\\', u'/');
    return existsFrom(programFolder, slashed) ? slashed : path;
}

QString coverPathFor(const QString& programFolder, const QString& coverPic)
{
    // No cover is no cover, not the program folder: the editor shows it empty and saves it so.
    if (coverPic.isEmpty())
        return QString();
    const QString stored = nativeSettingsPath(programFolder, coverPic);
    if (stored.startsWith(u'/'))
        return stored;
    return programFolder + stored;
}
