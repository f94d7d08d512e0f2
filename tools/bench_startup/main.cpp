// Measures what the launcher costs beside the floor (the least Qt program that shows the same
// pixels, floor_window.cpp) and a bare Qt window (bare_window.cpp), on the X display in $DISPLAY
// (a virtual one without a window manager is the steadiest):
// - the time from starting the program to its first mapped window, and to its first paint: the
//   moment the window's cover, skin and buttons show their final pixels, read back from the X
//   server (the title, which scrolls, is left out);
// - the processor time the program has used by then, all its threads;
// - its peak memory (VmHWM) once it is up;
// - with --idle, the launcher's processor use and wake-ups per second while it sits with its
//   title scrolling, per thread.
//
// The programs are started in interleaved rounds, in an order that turns every round, after
// warm-up rounds that are not counted, so that a machine whose load changes weighs on all of
// them alike. Figures are medians with the lowest and highest quartile; the launcher / floor ratio
// is the median of the ratios of the same round.
//
// With --baseline, another build of the launcher (an earlier one, say) runs in the same rounds
// from a folder of its own with the same settings and cover.
//
// The window font goes with the launcher as on the medium: the font file beside the launcher
// given (wqy-microhei.ttc) is copied beside each copy, with its subset for the title written by
// the build's font_subset, where these lie beside it. --baseline-full-font leaves the subset out
// of the baseline's folder, so the same launcher there shows what the subset saves.
//
//   bench_startup <launcher> <floor window> <bare window> --cover <jpeg> [--title <text>]
//                 [--rounds N] [--warmup N] [--idle seconds] [--baseline <launcher>]
//                 [--baseline-full-font]

#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fstream>
#include <map>
#include <poll.h>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double millisecondsSince(Clock::time_point begin)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - begin).count();
}

// Where the programs put their window (no window manager moves it) and the rows read back to
// see its pixels: through the close button, the buttons and the cover, the logo, and the cover's
// lower part; the scrolling title strip is left out.
constexpr int windowX = 200;
constexpr int windowY = 130;
constexpr int windowWidth = 582;
constexpr int sampledRows[] = {24, 80, 160, 250, 340};

struct Program
{
    std::string name;
    std::string executable;
    std::vector<std::string> arguments;
    std::string folder; // its working folder
    std::vector<uint8_t> finalPixels;
};

struct Round
{
    double map = -1;
    double paint = -1;
    double processor = -1; // milliseconds of processor time by the first paint
    double peakMiB = -1;
};

pid_t spawn(const Program& program)
{
    const pid_t pid = fork();
    if (pid == 0) {
        if (!program.folder.empty() && chdir(program.folder.c_str()) != 0)
            _exit(126);
        std::vector<char*> argv;
        argv.push_back(const_cast<char*>(program.executable.c_str()));
        for (const std::string& argument : program.arguments)
            argv.push_back(const_cast<char*>(argument.c_str()));
        argv.push_back(nullptr);
        execv(program.executable.c_str(), argv.data());
        _exit(127);
    }
    return pid;
}

void stop(pid_t pid)
{
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
}

std::vector<uint8_t> readPixels(xcb_connection_t* connection, xcb_window_t root)
{
    std::vector<xcb_get_image_cookie_t> cookies;
    for (int row : sampledRows)
        cookies.push_back(xcb_get_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, root, windowX,
                                        int16_t(windowY + row), windowWidth, 1, ~0u));
    std::vector<uint8_t> pixels;
    for (const xcb_get_image_cookie_t cookie : cookies) {
        xcb_get_image_reply_t* reply = xcb_get_image_reply(connection, cookie, nullptr);
        if (!reply)
            continue;
        const uint8_t* data = xcb_get_image_data(reply);
        pixels.insert(pixels.end(), data, data + xcb_get_image_data_length(reply));
        free(reply);
    }
    return pixels;
}

// Processor time of all the threads of a process so far, in milliseconds, from the scheduler's
// nanosecond counts.
double processorMilliseconds(pid_t pid)
{
    const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
    double total = 0;
    if (DIR* folder = opendir(tasks.c_str())) {
        while (const dirent* entry = readdir(folder)) {
            if (entry->d_name[0] == '.')
                continue;
            std::ifstream stat(tasks + "/" + entry->d_name + "/schedstat");
            unsigned long long nanoseconds = 0;
            if (stat >> nanoseconds)
                total += double(nanoseconds) / 1e6;
        }
        closedir(folder);
    }
    return total;
}

long statusField(const std::string& file, const std::string& field)
{
    std::ifstream status(file);
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(field + ":", 0) == 0)
            return std::atol(line.c_str() + field.size() + 1);
    return -1;
}

// Starts the program, waits for its window to be mapped and then for the sampled rows to show
// `program.finalPixels` (or, when they are not known yet, for `settle` and records them).
Round runOnce(xcb_connection_t* connection, xcb_window_t root, Program& program,
              std::chrono::milliseconds settle = std::chrono::milliseconds(0))
{
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(connection, root, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(connection);
    Round round;
    const auto begin = Clock::now();
    const pid_t pid = spawn(program);
    // Waits for the map, or for the program to end without one (reported, and the round left
    // out).
    const auto deadline = begin + std::chrono::seconds(20);
    while (round.map < 0 && Clock::now() < deadline) {
        pollfd socket{xcb_get_file_descriptor(connection), POLLIN, 0};
        poll(&socket, 1, 5);
        while (xcb_generic_event_t* event = xcb_poll_for_event(connection)) {
            if ((event->response_type & 0x7F) == XCB_MAP_NOTIFY && round.map < 0)
                round.map = millisecondsSince(begin);
            free(event);
        }
        int status = 0;
        if (round.map < 0 && waitpid(pid, &status, WNOHANG) == pid) {
            std::fprintf(stderr,
                         "bench_startup: %s ended before its window was mapped (status %d)\n",
                         program.name.c_str(), status);
            return round;
        }
    }
    const uint32_t none = 0;
    xcb_change_window_attributes(connection, root, XCB_CW_EVENT_MASK, &none);
    xcb_flush(connection);

    if (round.map < 0) {
        std::fprintf(stderr, "bench_startup: no window of %s was mapped\n", program.name.c_str());
    } else if (program.finalPixels.empty()) {
        std::this_thread::sleep_for(settle);
        program.finalPixels = readPixels(connection, root);
    } else {
        while (Clock::now() < deadline) {
            if (readPixels(connection, root) == program.finalPixels) {
                round.paint = millisecondsSince(begin);
                round.processor = processorMilliseconds(pid);
                break;
            }
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    round.peakMiB = double(statusField("/proc/" + std::to_string(pid) + "/status", "VmHWM")) / 1024;
    stop(pid);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    return round;
}

struct Spread
{
    double low, median, high;
};

Spread spread(std::vector<double> values)
{
    values.erase(std::remove(values.begin(), values.end(), -1.0), values.end());
    if (values.empty())
        return {-1, -1, -1};
    std::sort(values.begin(), values.end());
    const auto at = [&](double q) { return values[size_t(q * double(values.size() - 1) + 0.5)]; };
    return {at(0.25), at(0.5), at(0.75)};
}

std::string shown(const Spread& s, const char* unit)
{
    char text[96];
    if (s.median < 0)
        return "—";
    std::snprintf(text, sizeof text, "%.1f %s (%.1f–%.1f)", s.median, unit, s.low, s.high);
    return text;
}

void idle(const Program& launcher, int seconds)
{
    const pid_t pid = spawn(launcher);
    std::this_thread::sleep_for(std::chrono::seconds(3));
    const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
    struct Thread
    {
        std::string name;
        long switches = 0;
        double processor = 0;
    };
    const auto sample = [&] {
        std::map<std::string, Thread> threads;
        if (DIR* folder = opendir(tasks.c_str())) {
            while (const dirent* entry = readdir(folder)) {
                if (entry->d_name[0] == '.')
                    continue;
                const std::string task = tasks + "/" + entry->d_name;
                Thread thread;
                std::ifstream comm(task + "/comm");
                std::getline(comm, thread.name);
                // A thread that sleeps gives up the processor of its own accord: one voluntary
                // switch for every wake-up (the others are preemptions by a busy machine).
                thread.switches = statusField(task + "/status", "voluntary_ctxt_switches");
                std::ifstream stat(task + "/schedstat");
                unsigned long long nanoseconds = 0;
                stat >> nanoseconds;
                thread.processor = double(nanoseconds) / 1e9;
                threads[entry->d_name] = thread;
            }
            closedir(folder);
        }
        return threads;
    };
    const auto before = sample();
    std::this_thread::sleep_for(std::chrono::seconds(seconds));
    const auto after = sample();
    stop(pid);
    double processor = 0;
    double wakeUps = 0;
    for (const auto& [id, thread] : after) {
        const auto earlier = before.find(id);
        const Thread start = earlier == before.end() ? Thread{} : earlier->second;
        const double used = thread.processor - start.processor;
        const double switches = double(thread.switches - start.switches) / seconds;
        processor += used;
        wakeUps += switches;
        std::printf("  thread %-16s %7.4f %% of one core, %5.2f wake-ups/s\n", thread.name.c_str(),
                    100.0 * used / seconds, switches);
    }
    std::printf("idle for %d s with the title scrolling: %.4f %% of one core, %.2f wake-ups/s in "
                "the whole process\n",
                seconds, 100.0 * processor / seconds, wakeUps);
}

std::string copyInto(const std::string& folder, const std::string& file, const std::string& name)
{
    const std::string target = folder + "/" + name;
    std::ifstream in(file, std::ios::binary);
    std::ofstream out(target, std::ios::binary);
    out << in.rdbuf();
    return target;
}

std::string absolute(const std::string& path)
{
    if (path.empty() || path[0] == '/')
        return path;
    char here[4096];
    return std::string(getcwd(here, sizeof here) ? here : ".") + "/" + path;
}

} // namespace

int main(int argc, char** argv)
{
    std::vector<std::string> positional;
    std::string cover;
    std::string title = "星際旅程：歸途 (Starbound: The Way Home)";
    int rounds = 30;
    int warmup = 3;
    int idleSeconds = 0;
    std::string baseline;
    bool baselineFullFont = false;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        const bool hasValue = i + 1 < argc;
        if (argument == "--cover" && hasValue)
            cover = absolute(argv[++i]);
        else if (argument == "--title" && hasValue)
            title = argv[++i];
        else if (argument == "--rounds" && hasValue)
            rounds = std::max(1, std::atoi(argv[++i]));
        else if (argument == "--warmup" && hasValue)
            warmup = std::max(1, std::atoi(argv[++i]));
        else if (argument == "--baseline" && hasValue)
            baseline = absolute(argv[++i]);
        else if (argument == "--baseline-full-font")
            baselineFullFont = true;
        else if (argument == "--idle" && hasValue)
            idleSeconds = std::max(1, std::atoi(argv[++i]));
        else
            positional.push_back(argument);
    }
    if (positional.size() != 3 || cover.empty()) {
        std::fprintf(stderr, "usage: bench_startup <launcher> <floor window> <bare window> --cover "
                             "<jpeg> [--title <text>] [--rounds N] [--warmup N] [--idle seconds] "
                             "[--baseline <launcher>] [--baseline-full-font]\n");
        return 2;
    }

    int screenNumber = 0;
    xcb_connection_t* connection = xcb_connect(nullptr, &screenNumber);
    if (xcb_connection_has_error(connection)) {
        std::fprintf(stderr, "bench_startup: no X display\n");
        return 1;
    }
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
    for (int i = 0; i < screenNumber; ++i)
        xcb_screen_next(&screens);
    const xcb_window_t root = screens.data->root;

    // The launcher runs from a folder of its own with its settings and the cover beside it.
    char folderTemplate[] = "/tmp/bench_startup.XXXXXX";
    const char* folder = mkdtemp(folderTemplate);
    if (!folder) {
        std::perror("bench_startup: mkdtemp");
        return 1;
    }
    const auto layOut = [&](const std::string& where, const std::string& launcher, bool subset) {
        mkdir(where.c_str(), 0755);
        const std::string copy = copyInto(where, launcher, "Launcher");
        chmod(copy.c_str(), 0755);
        copyInto(where, cover, "cover.jpg");
        {
            std::ofstream ini(where + "/Launcher.ini", std::ios::binary);
            ini << "[Frame]\r\nFrameName=" << title
                << "\r\nMoviePath=movie.avi\r\nCoverPic=cover.jpg\r\n"
                << "[Player]\r\nPowerDVD=1\r\nPowerDVD_Path=xdg-open\r\nGDivX=1\r\nGDivX_Path=xdg-"
                   "open\r\n"
                << "WMP=1\r\nWMP_Path=xdg-open\r\n";
        }
        const std::string beside = launcher.substr(0, launcher.rfind('/') + 1);
        const std::string font = beside + "wqy-microhei.ttc", subsetter = beside + "font_subset";
        if (access(font.c_str(), R_OK) == 0) {
            copyInto(where, font, "wqy-microhei.ttc");
            if (subset && access(subsetter.c_str(), X_OK) == 0 &&
                std::system(("'" + subsetter + "' '" + font + "' '" + where + "/Launcher.ini' '" +
                             where + "/wqy-microhei-subset.ttc' >/dev/null")
                                .c_str()) != 0)
                std::fprintf(stderr, "bench_startup: the font subset could not be written\n");
        }
        return copy;
    };
    const std::string launcherCopy = layOut(folder, absolute(positional[0]), true);
    const std::string coverCopy = std::string(folder) + "/cover.jpg";
    const std::string baselineFolder = std::string(folder) + "/baseline";
    std::vector<Program> programs = {
        {"launcher", launcherCopy, {}, folder, {}},
        {"floor", absolute(positional[1]), {coverCopy, title}, folder, {}},
        {"bare Qt", absolute(positional[2]), {}, folder, {}},
    };
    if (!baseline.empty())
        programs.push_back({"baseline",
                            layOut(baselineFolder, baseline, !baselineFullFont),
                            {},
                            baselineFolder,
                            {}});

    // Warm-up: the page cache, the font cache, and each program's final pixels.
    for (int i = 0; i < warmup; ++i)
        for (Program& program : programs)
            runOnce(connection, root, program, std::chrono::milliseconds(i == 0 ? 2000 : 0));

    std::vector<std::vector<Round>> results(programs.size());
    for (int r = 0; r < rounds; ++r)
        for (size_t k = 0; k < programs.size(); ++k) {
            const size_t which = (size_t(r) + k) % programs.size();
            results[which].push_back(runOnce(connection, root, programs[which]));
        }

    std::printf("%d interleaved rounds after %d warm-up rounds; median (lower–upper quartile)\n",
                rounds, warmup);
    std::printf("%-10s %-28s %-28s %-28s %-28s\n", "program", "start to map",
                "start to first paint", "processor time to paint", "peak memory");
    for (size_t k = 0; k < programs.size(); ++k) {
        std::vector<double> maps, paints, processors, peaks;
        for (const Round& round : results[k]) {
            maps.push_back(round.map);
            paints.push_back(round.paint);
            processors.push_back(round.processor);
            peaks.push_back(round.peakMiB);
        }
        std::printf("%-10s %-28s %-28s %-28s %-28s\n", programs[k].name.c_str(),
                    shown(spread(maps), "ms").c_str(), shown(spread(paints), "ms").c_str(),
                    shown(spread(processors), "ms").c_str(), shown(spread(peaks), "MiB").c_str());
    }
    // Ratios of the same round, launcher over another program.
    const auto ratio = [&](double Round::*field, size_t other) {
        std::vector<double> ratios;
        for (int r = 0; r < rounds; ++r) {
            const double ours = results[0][size_t(r)].*field;
            const double theirs = results[other][size_t(r)].*field;
            ratios.push_back(ours > 0 && theirs > 0 ? ours / theirs : -1.0);
        }
        const Spread s = spread(ratios);
        char text[64];
        std::snprintf(text, sizeof text, "%.2f (%.2f–%.2f)", s.median, s.low, s.high);
        return std::string(text);
    };
    std::printf("launcher / floor: map %s, first paint %s, processor %s, peak memory %s\n",
                ratio(&Round::map, 1).c_str(), ratio(&Round::paint, 1).c_str(),
                ratio(&Round::processor, 1).c_str(), ratio(&Round::peakMiB, 1).c_str());
    if (!baseline.empty())
        std::printf("launcher / baseline: map %s, first paint %s, processor %s, peak memory %s\n",
                    ratio(&Round::map, 3).c_str(), ratio(&Round::paint, 3).c_str(),
                    ratio(&Round::processor, 3).c_str(), ratio(&Round::peakMiB, 3).c_str());

    if (idleSeconds > 0)
        idle(programs[0], idleSeconds);

    xcb_disconnect(connection);
    for (const std::string& where : {baselineFolder, std::string(folder)}) {
        for (const char* name : {"/Launcher", "/cover.jpg", "/Launcher.ini", "/wqy-microhei.ttc",
                                 "/wqy-microhei-subset.ttc"})
            unlink((where + name).c_str());
        rmdir(where.c_str());
    }
    return 0;
}
