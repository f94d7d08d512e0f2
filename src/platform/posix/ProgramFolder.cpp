#include "ProgramFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace {
QString& overriddenFolder()
{
    static QString folder;
    return folder;
}

QString withSlash(QString folder)
{
    if (!folder.endsWith(u'/'))
        folder += u'/';
    return folder;
}
} // namespace

QString mediumFolderBehind(const QString& folder)
{
    const QString own = withSlash(folder);
    const QString ownCanonical = QFileInfo(own).canonicalFilePath();
    // Links the copy's folder always holds: the settings where there are any, and the script
    // that made the copy.
    for (const QString& name : {QStringLiteral("Launcher.ini"), QStringLiteral("autorun.sh")}) {
        const QFileInfo link(own + name);
        if (!link.isSymLink())
            continue;
        const QString target = link.canonicalFilePath();
        if (target.isEmpty())
            continue;
        const QString medium = QFileInfo(target).absolutePath();
        if (medium != ownCanonical && QFileInfo(medium + QStringLiteral("/Launcher")).isFile())
            return withSlash(medium);
    }
    return own;
}

QString programFolder()
{
    if (!overriddenFolder().isEmpty())
        return mediumFolderBehind(overriddenFolder());
    return mediumFolderBehind(QCoreApplication::applicationDirPath());
}

void setProgramFolder(const QString& folder)
{
    overriddenFolder() = folder.isEmpty() ? folder : withSlash(folder);
}
