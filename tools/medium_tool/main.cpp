// What movie-launcher-medium needs of the launcher's own rules when it makes, updates and writes a
// medium as a disc image: the settings of a new medium, written as the editors write them, and the
// disc's labels, taken from the title (see src/core/MediumLabels.h).
//
//   medium_tool settings <Launcher.ini> <title> <movie> <cover>
//       writes the title, the movie and the cover into the settings file (made if missing); the
//       players stay enabled with empty paths, which play the movie with the viewer's own player
//   medium_tool labels <Launcher.ini> [label]
//       prints "iso=", "joliet=" and "autorun=" lines: the labels for the title, or for `label`
//   medium_tool autorun <Launcher.ini> <autorun.inf> [label]
//       writes autorun.inf with the label for the title, or `label`
//   medium_tool joliet <image> <Launcher.ini> [label]
//       writes the Joliet volume ID into a disc image made without one of its own
//
// Texts on the command line and printed are UTF-8.

#include "Files.h"
#include "LauncherError.h"
#include "LauncherSettings.h"
#include "MediumLabels.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

namespace {

// The label of the medium: the one given, else the title in the settings (none where the file is
// missing: a new medium before its first save).
Text labelFor(const char* settings, int argc, char** argv, int labelIndex)
{
    if (argc > labelIndex && argv[labelIndex][0] != '\0')
        return textFromUtf8(argv[labelIndex]);
    const Text path = textFromUtf8(settings);
    if (!pathExists(path))
        return Text();
    return readLauncherSettings(path, System::Linux).frameName;
}

int usage()
{
    std::fprintf(stderr, "usage: medium_tool settings <Launcher.ini> <title> <movie> <cover>\n"
                         "       medium_tool labels <Launcher.ini> [label]\n"
                         "       medium_tool autorun <Launcher.ini> <autorun.inf> [label]\n"
                         "       medium_tool joliet <image> <Launcher.ini> [label]\n");
    return 2;
}

int writeJolietLabel(const char* image, const Text& label)
{
    std::fstream file(image, std::ios::in | std::ios::out | std::ios::binary);
    if (!file) {
        std::fprintf(stderr, "medium_tool: cannot open %s: %s\n", image, std::strerror(errno));
        return 1;
    }
    // The volume descriptors start at sector 16 and end with a terminator (type 255).
    for (int number = 16; number < 64; ++number) {
        std::string sector(2048, '\0');
        file.seekg(std::streamoff(number) * 2048);
        if (!file.read(sector.data(), std::streamsize(sector.size())))
            break;
        if (static_cast<unsigned char>(sector[0]) == 255)
            break;
        if (setJolietVolumeId(sector, label)) {
            file.seekp(std::streamoff(number) * 2048);
            if (!file.write(sector.data(), std::streamsize(sector.size())).flush()) {
                std::fprintf(stderr, "medium_tool: cannot write %s\n", image);
                return 1;
            }
            return 0;
        }
    }
    std::fprintf(stderr, "medium_tool: %s has no Joliet volume descriptor\n", image);
    return 1;
}

int run(int argc, char** argv)
{
    const std::string command = argc > 1 ? argv[1] : "";
    if (command == "settings" && argc == 6) {
        LauncherSettings settings;
        settings.frameName = textFromUtf8(argv[3]);
        settings.moviePath = textFromUtf8(argv[4]);
        settings.coverPic = textFromUtf8(argv[5]);
        writeLauncherSettings(textFromUtf8(argv[2]), settings, System::Linux);
        return 0;
    }
    if (command == "labels" && (argc == 3 || argc == 4)) {
        const MediumLabels labels = mediumLabels(labelFor(argv[2], argc, argv, 3));
        std::printf("iso=%s\njoliet=%s\nautorun=%s\n", labels.isoVolumeId.c_str(),
                    utf8FromText(labels.jolietVolumeId).c_str(),
                    utf8FromText(labels.autorunLabel).c_str());
        return 0;
    }
    if (command == "autorun" && (argc == 4 || argc == 5)) {
        const MediumLabels labels = mediumLabels(labelFor(argv[2], argc, argv, 4));
        const Text file = textFromUtf8(argv[3]);
        if (replaceFileContent(file, autorunInfBytes(labels.autorunLabel), LinkedFile::Replace) !=
            WriteFailure::None) {
            std::fprintf(stderr, "medium_tool: cannot write %s\n", argv[3]);
            return 1;
        }
        return 0;
    }
    if (command == "joliet" && (argc == 4 || argc == 5))
        return writeJolietLabel(argv[2],
                                mediumLabels(labelFor(argv[3], argc, argv, 4)).jolietVolumeId);
    return usage();
}

} // namespace

int main(int argc, char** argv)
{
    try {
        return run(argc, argv);
    } catch (const LauncherError& error) {
        std::fprintf(stderr, "medium_tool: %s\n", error.what());
        return 1;
    }
}
