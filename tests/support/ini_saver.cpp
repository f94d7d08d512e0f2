// A process that saves settings, for the tests of saves by several processes at once and of saves
// killed half-way: it starts clean (no threads, no locks held by a parent) as an editor would.
//
//   ini_saver key <file> <key> <rounds>     writes <key>=1, 2, ... <rounds> into [Player]
//   ini_saver settings <file>               saves the nine keys of an old and a new variant in
//   turn,
//                                           again and again, until it is killed; after each save,
//                                           writes a line to its standard output

#include "IniFile.h"
#include "LauncherSettings.h"

#include <cstdio>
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
    if (argc == 3 && std::string(argv[1]) == "settings") {
        const Text path = textFromUtf8(argv[2]);
        LauncherSettings old;
        old.frameName = u"Old title";
        old.moviePath = u"old.avi";
        old.wmpPath = u"old-player";
        LauncherSettings edited = old;
        edited.frameName = u"New title";
        edited.moviePath = u"new.avi";
        edited.wmp = false;
        edited.wmpPath = u"new-player";
        for (unsigned long i = 0;; ++i) {
            writeLauncherSettings(path, i % 2 ? old : edited, System::Linux);
            std::printf("%lu\n", i);
            std::fflush(stdout);
        }
    }
    return 2;
}
