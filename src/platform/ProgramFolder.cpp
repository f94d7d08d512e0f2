/*
 * Keeps one process-wide folder override, which setProgramFolder writes and programFolder prefers
 * over the folder Qt reports for the executable; either result ends in a slash.
 */
#include "ProgramFolder.h"

#include <QCoreApplication>

namespace {
QString& overriddenFolder()
{
    static QString folder;
    return folder;
}
} // namespace

QString programFolder()
{
    if (!overriddenFolder().isEmpty())
        return overriddenFolder();
    QString folder = QCoreApplication::applicationDirPath();
    if (!folder.endsWith(u'/'))
        folder += u'/';
    return folder;
}

void setProgramFolder(const QString& folder)
{
    overriddenFolder() = folder;
    if (!folder.isEmpty() && !folder.endsWith(u'/'))
        overriddenFolder() += u'/';
}
