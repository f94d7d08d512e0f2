// A process that saves settings, for the tests of saves by several processes at once and of saves
// killed half-way: it starts clean (no threads, no locks held by a parent) as an editor would. The
// same program is built for both systems, so that the Linux and the Windows launchers' saves can
// be tried on one file at once.
//
//   ini_saver key <file> <key> <rounds>   writes <key>=1, 2, ... <rounds> into [Player]; prints
//                                         "unserialised <n>" for each save that could not wait
//                                         for other saves (and said so)
//   ini_saver settings <file>             saves the nine keys of an old and a new variant in
//                                         turn, again and again, until it is killed; after each
//                                         save, writes a line to its standard output
//   ini_saver settings <file> old|new     saves that variant once
//   ini_saver lock <file> <wait> <hold>   waits up to <wait> ms for the file's save lock, prints
//                                         "held", "busy" or "unserialised", and keeps a held lock
//                                         for <hold> ms

#include "Files.h"
#include "IniFile.h"
#include "LauncherSettings.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

int main(int argc, char** argv)
{
    if (argc == 5 && std::string(argv[1]) == "key") {
        const Text path = textFromUtf8(argv[2]);
        const Text key = textFromUtf8(argv[3]);
        const int rounds = std::atoi(argv[4]);
        for (int i = 1; i <= rounds; ++i) {
            const Text notice = writeIniValues(path, {IniWrite{u"Player", key, decimalText(i)}});
            if (!notice.empty())
                std::printf("unserialised %d\n", i);
        }
        std::fflush(stdout);
        return 0;
    }
    if ((argc == 3 || argc == 4) && std::string(argv[1]) == "settings") {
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
        if (argc == 4) {
            writeLauncherSettings(path, std::string(argv[3]) == "old" ? old : edited,
                                  System::Linux);
            return 0;
        }
        for (unsigned long i = 0;; ++i) {
            writeLauncherSettings(path, i % 2 ? old : edited, System::Linux);
            std::printf("%lu\n", i);
            std::fflush(stdout);
        }
    }
    if (argc == 5 && std::string(argv[1]) == "lock") {
        const auto lock = SaveLock::acquire(textFromUtf8(argv[2]), std::atoi(argv[3]));
        std::printf("%s\n", !lock ? "busy" : lock->serialises() ? "held" : "unserialised");
        std::fflush(stdout);
        if (lock)
            std::this_thread::sleep_for(std::chrono::milliseconds(std::atoi(argv[4])));
        return 0;
    }
    return 2;
}
