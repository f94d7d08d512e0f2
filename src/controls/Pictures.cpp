#include "Pictures.h"

#include <QFile>
#include <QGuiApplication>

QString pictureFileForScreen(const QString& fileName)
{
    if (qApp && qApp->devicePixelRatio() > 1.0) {
        QString larger = fileName;
        const qsizetype dot = larger.lastIndexOf(u'.');
        larger.insert(dot < 0 ? larger.size() : dot, QStringLiteral("@2x"));
        if (QFile::exists(larger))
            return larger;
    }
    return fileName;
}

QPixmap loadPicture(const QString& fileName)
{
    const QString file = pictureFileForScreen(fileName);
    QPixmap picture(file);
    if (file != fileName)
        picture.setDevicePixelRatio(2.0);
    return picture;
}
