#pragma once

#include <QPixmap>
#include <QString>

// The file of a picture for this screen: "name@2x.ext" beside "name.ext" where the screen is
// scaled by more than one and that file exists, the file itself otherwise.
QString pictureFileForScreen(const QString& fileName);

// Loads a picture for this screen; a twice-size picture carries its device pixel ratio, so it is
// drawn at the same logical size, only sharper.
QPixmap loadPicture(const QString& fileName);
