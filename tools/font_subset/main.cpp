// Writes the subset of the window font that a launcher's first paint reads: the characters of
// every window text and of the movie's title (see src/core/WindowFont.h). The medium is made
// with it; the launcher's editor writes the same file through the same code when a title is
// saved.
//
//   font_subset <full font file> <settings file (Launcher.ini)> <subset file to write>

#include "AtomicFile.h"
#include "FontSubset.h"
#include "LauncherError.h"
#include "LauncherSettings.h"
#include "WindowFont.h"

#include <QCoreApplication>
#include <QFile>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() != 4) {
        std::fprintf(stderr, "usage: font_subset <full font file> <Launcher.ini> <subset file>\n");
        return 2;
    }
    QFile font(arguments[1]);
    if (!font.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "font_subset: %s cannot be read\n", qPrintable(arguments[1]));
        return 1;
    }
    const QByteArray full = font.readAll();
    try {
        const QString title = readLauncherSettings(arguments[2]).frameName;
        const std::string subset = windowFontSubset(
            std::string_view(full.constData(), static_cast<std::size_t>(full.size())),
            std::u16string_view(reinterpret_cast<const char16_t*>(title.utf16()),
                                static_cast<std::size_t>(title.size())));
        if (!writeFileAtomically(
                arguments[3], QByteArray(subset.data(), static_cast<qsizetype>(subset.size())))) {
            std::perror(qPrintable("font_subset: " + arguments[3]));
            return 1;
        }
        std::printf("%s: %zu bytes for the title \"%s\"\n", qPrintable(arguments[3]), subset.size(),
                    qPrintable(title));
    } catch (const FontFileError& error) {
        std::fprintf(stderr, "font_subset: %s: %s\n", qPrintable(arguments[1]), error.what());
        return 1;
    } catch (const LauncherError& error) {
        std::fprintf(stderr, "font_subset: %s\n", qPrintable(error.message()));
        return 1;
    }
    return 0;
}
