// Measures what the launcher costs beside a bare Qt window of the same size, on the X display
// in $DISPLAY (a virtual one will do):
// - the time from starting the program to its first mapped window (median of several runs);
// - its peak memory once the window is up;
// - the processor time it uses over a stretch of idle seconds, with its title scrolling.
//
//   bench_startup <launcher> <bare window> [runs] [idle seconds]

#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <dirent.h>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

struct Started
{
    pid_t pid = -1;
    double mapMilliseconds = -1;
};

pid_t spawn(const std::string& program)
{
    const pid_t pid = fork();
    if (pid == 0) {
        const std::string folder = program.substr(0, program.rfind('/') + 1);
        if (!folder.empty() && chdir(folder.c_str()) != 0)
            _exit(126);
        execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    return pid;
}

// Starts the program and waits for the first top-level window to be mapped.
Started startAndWaitForMap(xcb_connection_t* connection, xcb_window_t root, const std::string& program)
{
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(connection, root, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(connection);
    Started started;
    const auto begin = Clock::now();
    started.pid = spawn(program);
    while (xcb_generic_event_t* event = xcb_wait_for_event(connection)) {
        const bool mapped = (event->response_type & 0x7F) == XCB_MAP_NOTIFY;
        free(event);
        if (mapped) {
            started.mapMilliseconds =
                std::chrono::duration<double, std::milli>(Clock::now() - begin).count();
            break;
        }
    }
    const uint32_t none = 0;
    xcb_change_window_attributes(connection, root, XCB_CW_EVENT_MASK, &none);
    xcb_flush(connection);
    return started;
}

void stop(pid_t pid)
{
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
}

long statusKilobytes(pid_t pid, const std::string& field)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(field + ":", 0) == 0)
            return std::atol(line.c_str() + field.size() + 1);
    return -1;
}

// Processor time of all the threads of a process so far, in seconds, from the scheduler's own
// nanosecond count (the tick counts of /proc/PID/stat are too coarse for an idle minute).
double processorSeconds(pid_t pid)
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
                total += double(nanoseconds) / 1e9;
        }
        closedir(folder);
    }
    return total;
}

struct Figures
{
    double medianMap = 0;
    long peakKilobytes = 0;
};

Figures measure(xcb_connection_t* connection, xcb_window_t root, const std::string& program, int runs)
{
    std::vector<double> maps;
    long peak = 0;
    for (int i = 0; i < runs; ++i) {
        const Started started = startAndWaitForMap(connection, root, program);
        std::this_thread::sleep_for(std::chrono::milliseconds(700));
        peak = std::max(peak, statusKilobytes(started.pid, "VmHWM"));
        stop(started.pid);
        maps.push_back(started.mapMilliseconds);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    std::sort(maps.begin(), maps.end());
    return {maps[maps.size() / 2], peak};
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: bench_startup <launcher> <bare window> [runs] [idle seconds]\n");
        return 2;
    }
    const std::string launcher = argv[1];
    const std::string bare = argv[2];
    const int runs = argc > 3 ? std::max(1, std::atoi(argv[3])) : 9;
    const int idleSeconds = argc > 4 ? std::max(1, std::atoi(argv[4])) : 60;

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

    // One start of each first, so that both find the libraries and fonts in the page cache.
    stop(startAndWaitForMap(connection, root, launcher).pid);
    stop(startAndWaitForMap(connection, root, bare).pid);

    const Figures ours = measure(connection, root, launcher, runs);
    const Figures theirs = measure(connection, root, bare, runs);
    std::printf("start to first mapped window (median of %d): launcher %.1f ms, bare window %.1f ms, "
                "ratio %.2f\n",
                runs, ours.medianMap, theirs.medianMap, ours.medianMap / theirs.medianMap);
    std::printf("peak memory (VmHWM): launcher %ld KiB, bare window %ld KiB, ratio %.2f\n",
                ours.peakKilobytes, theirs.peakKilobytes,
                double(ours.peakKilobytes) / double(theirs.peakKilobytes));

    const Started idle = startAndWaitForMap(connection, root, launcher);
    std::this_thread::sleep_for(std::chrono::seconds(1));
    const double before = processorSeconds(idle.pid);
    std::this_thread::sleep_for(std::chrono::seconds(idleSeconds));
    const double used = processorSeconds(idle.pid) - before;
    stop(idle.pid);
    std::printf("processor time while idle for %d s with the title scrolling: %.3f s, %.4f %% of "
                "one core\n",
                idleSeconds, used, 100.0 * used / idleSeconds);
    xcb_disconnect(connection);
    return 0;
}
