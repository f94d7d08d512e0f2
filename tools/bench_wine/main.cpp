// Start-up of the Windows launcher under Wine beside a bare Win32 window that shows the same skin
// (bare_window.cpp), on the X display in $DISPLAY (a virtual one without a window manager), in
// the Wine prefix in $WINEPREFIX; run through tools/bench_wine.sh, which makes both.
// - start to first paint: from starting the program to the moment its window shows its own skin
//   (the title band of the sampled rows at its final pixels), and start to complete (every sampled
//   row at its final pixels: skin, buttons, cover; the scrolling title is left out), read back from
//   the X server every millisecond or two. A curtain of one colour, a window of the benchmark's
//   own, lies under the program's window: what shows before the program paints is the curtain,
//   never the pixels a window of the round before left on the screen;
// - with --idle, wake-ups per second while each sits idle (the launcher with its title scrolling):
//   bursts of activity of any of its threads, a burst ending after 20 ms without a context switch.
//   Under Wine every request to the wine server is a context switch of its own, so the switches
//   themselves would count one tick many times.
// The two run in interleaved rounds, the order turning every round, after a warm-up round that
// also takes each program's final pixels. Figures are medians with the quartiles; the ratio is the
// median of the ratios of the same round.
//
//   bench_wine <folder with Launcher.exe> <folder with bare_window.exe> [--rounds N] [--idle S]
//
// With --reads, what a start of Launcher.exe reads from its medium before its window first maps:
// every file of the medium (and the disc image it is mounted from, if given) is dropped from the
// page cache, Launcher.exe is started from the medium, and when its window maps, the pages of each
// file in the page cache are counted: what the start read, with the read-ahead of the file system.
// From an image, the separate runs of its pages are the seeks a drive makes; a 24x CD-ROM reads
// 3.6 MB/s and seeks in about 0.1 s.
//
//   bench_wine --reads <medium folder> [--image <the image it is mounted from>] [--rounds N]
#include "../common/PageCache.h"

#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
constexpr int windowX = 200, windowY = 130, windowWidth = 582;
constexpr int sampledRows[] = {24, 80, 160, 250, 340};
const char* const wine = "/usr/lib/wine/wine64";

struct Program
{
    std::string name;
    std::string folder;
    std::string executable;
    std::vector<uint8_t> finalPixels;
};

pid_t spawn(const Program& program)
{
    const pid_t pid = fork();
    if (pid == 0) {
        if (chdir(program.folder.c_str()) != 0)
            _exit(126);
        execl(wine, wine, program.executable.c_str(), static_cast<char*>(nullptr));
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

// The curtain: a window of one colour where the programs' windows open, below them (each maps its
// own above it). Where a window has not painted yet, the X server shows the curtain, which it
// paints itself, so that the next program's pixels are its own.
void hangCurtain(xcb_connection_t* connection, xcb_screen_t* screen)
{
    const xcb_window_t curtain = xcb_generate_id(connection);
    const uint32_t values[] = {0x010203, 1};
    xcb_create_window(connection, XCB_COPY_FROM_PARENT, curtain, screen->root, windowX, windowY,
                      windowWidth, 496, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
                      XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT, values);
    xcb_map_window(connection, curtain);
    free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
}

// The skin's title band in the sampled pixels (the first row, left of the close button): what the
// first paint of both programs shows.
bool titleBandShown(const std::vector<uint8_t>& pixels, const std::vector<uint8_t>& final)
{
    const std::size_t bytes = std::size_t(540) * 4;
    return pixels.size() >= bytes && final.size() >= bytes &&
           std::equal(pixels.begin(), pixels.begin() + long(bytes), final.begin());
}

long contextSwitches(pid_t pid)
{
    long total = 0;
    const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
    if (DIR* folder = opendir(tasks.c_str())) {
        while (const dirent* entry = readdir(folder)) {
            if (entry->d_name[0] == '.')
                continue;
            std::ifstream status(tasks + "/" + entry->d_name + "/status");
            std::string line;
            while (std::getline(status, line))
                if (line.rfind("voluntary_ctxt_switches:", 0) == 0 ||
                    line.rfind("nonvoluntary_ctxt_switches:", 0) == 0)
                    total += std::atol(line.substr(line.find(':') + 1).c_str());
        }
        closedir(folder);
    }
    return total;
}

// Milliseconds the threads of a process have run on a processor so far (their schedstat): unlike
// the time from the start, hardly changed by other work on the machine.
double processorMs(pid_t pid)
{
    double total = 0;
    const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
    if (DIR* folder = opendir(tasks.c_str())) {
        while (const dirent* entry = readdir(folder)) {
            if (entry->d_name[0] == '.')
                continue;
            std::ifstream stat(tasks + "/" + entry->d_name + "/schedstat");
            double ns = 0;
            if (stat >> ns)
                total += ns / 1e6;
        }
        closedir(folder);
    }
    return total;
}

// Milliseconds from the start to the first paint (the skin's title band) and to the final pixels,
// each -1 when it did not come within 30 s.
struct Paint
{
    double first = -1;
    double complete = -1;
    double firstProcessor = -1; // processor time of the program's own threads by its first paint
};
Paint firstPaint(xcb_connection_t* connection, xcb_window_t root, Program& program, pid_t* pid)
{
    // The window of the round before is gone once the sampled rows no longer show it.
    for (int i = 0; i < 5000 && readPixels(connection, root) == program.finalPixels; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    Paint paint;
    const auto start = Clock::now();
    *pid = spawn(program);
    while (Clock::now() - start < std::chrono::seconds(30)) {
        const std::vector<uint8_t> pixels = readPixels(connection, root);
        const double now = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        if (paint.first < 0 && titleBandShown(pixels, program.finalPixels)) {
            paint.first = now;
            paint.firstProcessor = processorMs(*pid);
        }
        if (pixels == program.finalPixels) {
            paint.complete = now;
            if (paint.first < 0) {
                paint.first = now;
                paint.firstProcessor = processorMs(*pid);
            }
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return paint;
}

struct Quartiles
{
    double low, median, high;
};

Quartiles quartiles(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const auto at = [&](double q) {
        return values[std::size_t(q * double(values.size() - 1) + 0.5)];
    };
    return {at(0.25), at(0.5), at(0.75)};
}

namespace fs = std::filesystem;

using pagecache::bytesOf;
using pagecache::evict;
using pagecache::residentRuns;

// Starts Launcher.exe from the medium with every cache of it dropped and waits for its first map;
// prints what was read by then. Returns the bytes read from the image (or from the medium).
long long coldStart(xcb_connection_t* connection, xcb_window_t root, const fs::path& medium,
                    const fs::path& image, bool print)
{
    std::vector<fs::path> files;
    for (const auto& entry : fs::recursive_directory_iterator(medium))
        if (entry.is_regular_file())
            files.push_back(entry.path());
    for (const fs::path& file : files)
        evict(file);
    if (!image.empty())
        evict(image);
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(connection, root, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(connection);
    const auto start = Clock::now();
    const pid_t pid =
        spawn({"Launcher.exe", medium.string(), (medium / "Launcher.exe").string(), {}});
    while (xcb_generic_event_t* event = xcb_wait_for_event(connection)) {
        const bool mapped = (event->response_type & 0x7F) == XCB_MAP_NOTIFY;
        free(event);
        if (mapped)
            break;
    }
    const double mapMs = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    const uint32_t none = 0;
    xcb_change_window_attributes(connection, root, XCB_CW_EVENT_MASK, &none);
    xcb_flush(connection);
    std::map<std::string, long long> byFile;
    long long total = 0;
    std::size_t fileRuns = 0;
    for (const fs::path& file : files) {
        const auto runs = residentRuns(file);
        if (runs.empty())
            continue;
        byFile[fs::relative(file, medium).string()] = bytesOf(runs);
        total += bytesOf(runs);
        fileRuns += runs.size();
    }
    long long imageBytes = 0;
    std::size_t imageRuns = 0;
    if (!image.empty()) {
        const auto runs = residentRuns(image);
        imageBytes = bytesOf(runs);
        imageRuns = runs.size();
    }
    stop(pid);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    if (print) {
        std::printf(
            "  first map after %.0f ms; read from the medium's files: %.2f MB in %zu runs\n", mapMs,
            total / 1e6, fileRuns);
        for (const auto& [name, bytes] : byFile)
            std::printf("    %-28s %9.1f kB\n", name.c_str(), bytes / 1e3);
        if (!image.empty())
            std::printf("  from the image: %.2f MB in %zu extents: %.1f s on a 24x CD-ROM\n",
                        imageBytes / 1e6, imageRuns, imageBytes / 3.6e6 + imageRuns * 0.1);
    }
    return image.empty() ? total : imageBytes;
}

int readsBenchmark(int argc, char** argv)
{
    fs::path medium, image;
    int rounds = 3;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "--image" && i + 1 < argc)
            image = argv[++i];
        else if (argument == "--rounds" && i + 1 < argc)
            rounds = std::max(1, std::atoi(argv[++i]));
        else if (argument != "--reads")
            medium = argument;
    }
    if (medium.empty() || !fs::exists(medium / "Launcher.exe")) {
        std::fprintf(stderr, "bench_wine --reads: no Launcher.exe in the medium folder given\n");
        return 2;
    }
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection)) {
        std::fprintf(stderr, "bench_wine: no X display\n");
        return 1;
    }
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    // A first start fills Wine's own caches (its libraries, the prefix's registry), which are no
    // part of the medium and are warm on any computer that has run a program before.
    coldStart(connection, root, medium, image, false);
    std::vector<double> megabytes;
    for (int round = 0; round < rounds; ++round) {
        std::printf("start %d of %s:\n", round + 1, medium.c_str());
        megabytes.push_back(coldStart(connection, root, medium, image, true) / 1e6);
    }
    const Quartiles q = quartiles(megabytes);
    std::printf("read before the first map: %.2f MB (%.2f-%.2f)%s\n", q.median, q.low, q.high,
                image.empty() ? "" : ", from the image");
    xcb_disconnect(connection);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc > 1 && std::strcmp(argv[1], "--reads") == 0)
        return readsBenchmark(argc, argv);
    if (argc < 3) {
        std::fprintf(
            stderr,
            "usage: bench_wine <launcher folder> <bare window folder> [--rounds N] [--idle S]\n");
        return 2;
    }
    int rounds = 10, idleSeconds = 0;
    for (int i = 3; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--rounds") == 0)
            rounds = std::max(1, std::atoi(argv[i + 1]));
        else if (std::strcmp(argv[i], "--idle") == 0)
            idleSeconds = std::max(1, std::atoi(argv[i + 1]));
    }
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection)) {
        std::fprintf(stderr, "bench_wine: no X display\n");
        return 1;
    }
    xcb_screen_t* const screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    const xcb_window_t root = screen->root;
    hangCurtain(connection, screen);
    std::vector<Program> programs = {{"Launcher.exe", argv[1], "Launcher.exe", {}},
                                     {"bare window", argv[2], "bare_window.exe", {}}};

    // Warm-up: each program once, its pixels once it has settled taken as its final ones.
    for (Program& program : programs) {
        const pid_t pid = spawn(program);
        std::this_thread::sleep_for(std::chrono::seconds(6));
        program.finalPixels = readPixels(connection, root);
        stop(pid);
    }

    std::vector<std::vector<double>> firsts(programs.size()), completes(programs.size()),
        processors(programs.size());
    std::vector<double> firstRatios, completeRatios, processorRatios;
    for (int round = 0; round < rounds; ++round) {
        std::vector<Paint> these(programs.size());
        for (std::size_t k = 0; k < programs.size(); ++k) {
            const std::size_t i = (k + std::size_t(round)) % programs.size();
            pid_t pid = 0;
            these[i] = firstPaint(connection, root, programs[i], &pid);
            stop(pid);
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
        }
        for (std::size_t i = 0; i < programs.size(); ++i) {
            if (these[i].first > 0)
                firsts[i].push_back(these[i].first);
            if (these[i].complete > 0)
                completes[i].push_back(these[i].complete);
            if (these[i].firstProcessor > 0)
                processors[i].push_back(these[i].firstProcessor);
        }
        if (these[0].firstProcessor > 0 && these[1].firstProcessor > 0)
            processorRatios.push_back(these[0].firstProcessor / these[1].firstProcessor);
        if (these[0].first > 0 && these[1].first > 0)
            firstRatios.push_back(these[0].first / these[1].first);
        if (these[0].complete > 0 && these[1].complete > 0)
            completeRatios.push_back(these[0].complete / these[1].complete);
    }
    const auto report = [&](const char* what, const std::vector<std::vector<double>>& times,
                            const std::vector<double>& ratios) {
        std::printf("start to %s under Wine, %d rounds (median, quartiles):\n", what, rounds);
        for (std::size_t i = 0; i < programs.size(); ++i) {
            if (times[i].empty()) {
                std::printf("  %-14s no paint seen\n", programs[i].name.c_str());
                continue;
            }
            const Quartiles q = quartiles(times[i]);
            std::printf("  %-14s %7.0f ms (%.0f-%.0f)\n", programs[i].name.c_str(), q.median, q.low,
                        q.high);
        }
        if (!ratios.empty()) {
            const Quartiles q = quartiles(ratios);
            std::printf("  launcher / bare window: %.2f (%.2f-%.2f)\n", q.median, q.low, q.high);
        }
    };
    report("first paint (the skin's title band)", firsts, firstRatios);
    report("complete (skin, buttons and cover)", completes, completeRatios);
    report("first paint in processor time of the program's own process (not Wine's server)",
           processors, processorRatios);

    if (idleSeconds > 0) {
        std::printf("idle, %d s after the first paint: wake-ups a second\n", idleSeconds);
        for (Program& program : programs) {
            pid_t pid = 0;
            (void)firstPaint(connection, root, program, &pid);
            std::this_thread::sleep_for(std::chrono::seconds(2));
            long last = contextSwitches(pid);
            int bursts = 0;
            auto quietSince = Clock::now() - std::chrono::seconds(1);
            const auto end = Clock::now() + std::chrono::seconds(idleSeconds);
            while (Clock::now() < end) {
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
                const long now = contextSwitches(pid);
                if (now != last) {
                    if (Clock::now() - quietSince >= std::chrono::milliseconds(20))
                        ++bursts;
                    last = now;
                    quietSince = Clock::now();
                }
            }
            stop(pid);
            std::printf("  %-14s %6.2f\n", program.name.c_str(), double(bursts) / idleSeconds);
        }
    }
    xcb_disconnect(connection);
    return 0;
}
