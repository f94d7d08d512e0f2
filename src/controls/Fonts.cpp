/*
 * Builds a font request from a list of families in order of preference: Qt tries them in turn, and
 * the size counts pixels, not points.
 */
#include "Fonts.h"

#include <QStringList>

QFont windowsFont(WindowsFont which, int pixelSize, bool bold)
{
    QFont font;
    if (which == WindowsFont::Terminal)
        font.setFamilies({QStringLiteral("Terminal"), QStringLiteral("WenQuanYi Micro Hei Mono"),
                          QStringLiteral("monospace")});
    else
        font.setFamilies({QStringLiteral("MS Sans Serif"), QStringLiteral("WenQuanYi Micro Hei"),
                          QStringLiteral("sans-serif")});
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    return font;
}
