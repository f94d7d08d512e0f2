// A process that saves settings, for the tests of saves by several processes at once and of saves
// killed half-way: it starts clean (no threads, no locks held by a parent) as an editor would.
//
//   ini_saver key <file> <key> <rounds>     writes <key>=1, 2, ... <rounds> into [Player]
//   ini_saver settings <file> <variant>     saves the nine keys of variant "old" or "new" again and
//                                           again, until it is killed

#include "IniFile.h"
#include "LauncherSettings.h"

#include <cstdlib>
#include <string>

int main(int argc, char** argv)
{
    if (argc == 5 && std::string(argv[1]) == "key") {
        const Text path = textFromUtf8(argv[2]);
        const Text key = textFromUtf8(argv[3]);
        const int rounds = std::atoi(argv[4]);
        for (int i = 1; i <= rounds; ++i)
            TIniFile(path).WriteString(u"Player", key, decimalText(i));
        return 0;
    }
    if (argc == 4 && std::string(argv[1]) == "settings") {
        const Text path = textFromUtf8(argv[2]);
        LauncherSettings settings;
        if (std::string(argv[3]) == "new") {
            settings.frameName = u"New title";
            settings.moviePath = u"new.avi";
            settings.wmp = false;
            settings.wmpPath = u"new-player";
        } else {
            settings.frameName = u"Old title";
            settings.moviePath = u"old.avi";
            settings.wmpPath = u"old-player";
        }
        for (;;)
            writeLauncherSettings(path, settings, System::Linux);
    }
    return 2;
}
