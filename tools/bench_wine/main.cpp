// Start-up of the Windows launcher under Wine beside a bare Win32 window that shows the same skin
// (bare_window.cpp), on the X display in $DISPLAY (a virtual one without a window manager), in
// the Wine prefix in $WINEPREFIX; run through tools/bench_wine.sh, which makes both.
// - start to first paint: from starting the program to the moment its window shows its final
//   pixels in the sampled rows (skin, buttons, cover; the scrolling title is left out), read back
//   from the X server every millisecond or two;
// - with --idle, wake-ups per second while each sits idle (the launcher with its title scrolling):
//   bursts of activity of any of its threads, a burst ending after 20 ms without a context switch.
//   Under Wine every request to the wine server is a context switch of its own, so the switches
//   themselves would count one tick many times.
// The two run in interleaved rounds, the order turning every round, after a warm-up round that
// also takes each program's final pixels. Figures are medians with the quartiles; the ratio is the
// median of the ratios of the same round.
//
//   bench_wine <folder with Launcher.exe> <folder with bare_window.exe> [--rounds N] [--idle S]
#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fstream>
#include <string>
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

// Blanks the sampled rows, so that the next program's pixels are its own.
void clearScreen(xcb_connection_t* connection, xcb_window_t root)
{
    xcb_clear_area(connection, 0, root, 0, 0, 0, 0);
    xcb_flush(connection);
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

// Milliseconds from the start to the final pixels, or -1 when they did not come within 30 s.
double firstPaint(xcb_connection_t* connection, xcb_window_t root, Program& program, pid_t* pid)
{
    // The window of the round before is gone once the sampled rows no longer show it.
    for (int i = 0; i < 5000 && readPixels(connection, root) == program.finalPixels; ++i) {
        clearScreen(connection, root);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    const auto start = Clock::now();
    *pid = spawn(program);
    while (Clock::now() - start < std::chrono::seconds(30)) {
        if (readPixels(connection, root) == program.finalPixels)
            return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return -1;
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

} // namespace

int main(int argc, char** argv)
{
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
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    std::vector<Program> programs = {{"Launcher.exe", argv[1], "Launcher.exe", {}},
                                     {"bare window", argv[2], "bare_window.exe", {}}};

    // Warm-up: each program once, its pixels once it has settled taken as its final ones.
    for (Program& program : programs) {
        clearScreen(connection, root);
        const pid_t pid = spawn(program);
        std::this_thread::sleep_for(std::chrono::seconds(6));
        program.finalPixels = readPixels(connection, root);
        stop(pid);
    }

    std::vector<std::vector<double>> times(programs.size());
    std::vector<double> ratios;
    for (int round = 0; round < rounds; ++round) {
        std::vector<double> these(programs.size(), -1);
        for (std::size_t k = 0; k < programs.size(); ++k) {
            const std::size_t i = (k + std::size_t(round)) % programs.size();
            pid_t pid = 0;
            these[i] = firstPaint(connection, root, programs[i], &pid);
            stop(pid);
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
        }
        for (std::size_t i = 0; i < programs.size(); ++i)
            if (these[i] > 0)
                times[i].push_back(these[i]);
        if (these[0] > 0 && these[1] > 0)
            ratios.push_back(these[0] / these[1]);
    }
    std::printf("start to first paint under Wine, %d rounds (median, quartiles):\n", rounds);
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

    if (idleSeconds > 0) {
        std::printf("idle, %d s after the first paint: wake-ups a second\n", idleSeconds);
        for (Program& program : programs) {
            pid_t pid = 0;
            firstPaint(connection, root, program, &pid);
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
