// What the medium costs a viewer, on the X display in $DISPLAY (a virtual one will do):
// - its size, in all and by part;
// - the bytes read from the medium before the launcher's window first maps: every file of the
//   medium is dropped from the page cache, autorun.sh is started, and when the window maps, the
//   resident pages of the launcher's mappings of the medium's files are summed, with the pages
//   in memory of the medium's files it did not map (read with read()). That is what the start
//   needs; what a drive reads besides depends on its read-ahead, so the pages of the medium's
//   files in the page cache are given too, with the read-ahead of the device here. From a 24x
//   CD-ROM (3.6 MB/s) 16 MB take about 4.5 s;
// - the time from starting autorun.sh to the first map, for a medium that may run programs and
//   for one that may not (its launcher without the execute bit): the first start there copies
//   the launcher into the user's cache, later starts reuse the copy.
//
// Run as root, it measures the bytes read once more from an image of the medium on a loop device
// whose read-ahead is a CD-ROM drive's (128 kB), which is closer to a viewer's disc than the
// read-ahead of the disk the medium was built on.
//
//   bench_medium <medium folder> [runs]
//
// With --cold (as root), it writes the medium as the disc image a publisher burns
// (packaging/make-iso.sh), puts it on a read-only loop device with a CD-ROM drive's read-ahead
// and mounts it (the kernel's ISO 9660 driver, or fuseiso where the kernel has none). Each run
// mounts the image afresh on a new loop device, so that nothing of it is in any cache (the rest
// of the machine's page cache, the viewer's own system libraries among it, is left alone), gives
// autorun.sh a cache folder of its own (a first start), starts it from the mounted image and,
// when the window first maps,
// reads from the loop device's counters the bytes it served and from its page cache the extents
// (separate runs of blocks, each a seek for a drive). The same for the Xlib floor (xlib_floor,
// beside this program) on an image of its own. A 24x CD-ROM reads 3.6 MB/s and seeks in about
// 0.1 s, which gives the time a viewer waits.
//
//   bench_medium --cold [medium folder (default: medium beside this program)] [runs]
//
// A window that does not map within a minute ends the benchmark with a message, instead of a
// wait without end for a launcher that never shows.

#include "../common/PageCache.h"

#include <xcb/xcb.h>

#include <linux/fs.h>
#include <poll.h>
#include <sys/ioctl.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

// How long a start may take to map its window: a start from a 24x CD takes some seconds.
constexpr std::chrono::seconds mapTimeLimit{60};

// The next X event, or nullptr when none has come by the deadline (or the connection broke).
xcb_generic_event_t* nextEvent(xcb_connection_t* connection, Clock::time_point deadline)
{
    for (;;) {
        if (xcb_generic_event_t* event = xcb_poll_for_event(connection))
            return event;
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (xcb_connection_has_error(connection) || left <= 0)
            return nullptr;
        pollfd descriptor{xcb_get_file_descriptor(connection), POLLIN, 0};
        poll(&descriptor, 1, static_cast<int>(std::min<long long>(left, 1000)));
    }
}

std::vector<fs::path> filesOf(const fs::path& folder)
{
    std::vector<fs::path> files;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        if (entry.is_regular_file() && !entry.is_symlink())
            files.push_back(entry.path());
    return files;
}

using pagecache::evict;
using pagecache::residentBytes;

// The resident bytes of the process's mappings, by mapped file.
std::map<std::string, long long> residentMappings(pid_t pid)
{
    std::map<std::string, long long> resident;
    std::ifstream smaps("/proc/" + std::to_string(pid) + "/smaps");
    std::string line, file;
    while (std::getline(smaps, line)) {
        std::istringstream fields(line);
        std::string first;
        fields >> first;
        if (first == "Rss:") {
            long long kilobytes = 0;
            fields >> kilobytes;
            if (!file.empty())
                resident[file] += kilobytes * 1024;
        } else if (first.find('-') != std::string::npos && first.back() != ':') {
            std::string permissions, offset, device, inode;
            fields >> permissions >> offset >> device >> inode;
            file.clear(); // an anonymous mapping names no file
            std::getline(fields >> std::ws, file);
        }
    }
    return resident;
}

// The process that owns the window, from the _NET_WM_PID property Qt sets.
pid_t ownerOf(xcb_connection_t* connection, xcb_window_t window)
{
    const char name[] = "_NET_WM_PID";
    xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, sizeof name - 1, name), nullptr);
    if (!atom)
        return -1;
    pid_t pid = -1;
    xcb_get_property_reply_t* property = xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, window, atom->atom, XCB_ATOM_CARDINAL, 0, 1),
        nullptr);
    if (property && xcb_get_property_value_length(property) == 4)
        pid = *static_cast<const uint32_t*>(xcb_get_property_value(property));
    free(property);
    free(atom);
    return pid;
}

bool isLauncher(pid_t pid)
{
    std::error_code error;
    const fs::path program = fs::read_symlink("/proc/" + std::to_string(pid) + "/exe", error);
    return pid > 0 && !error && program.filename() == "Launcher";
}

struct Run
{
    double mapMilliseconds = -1;
    long long bytesRead = 0; // mapped resident pages, and pages of files read without mapping
    long long pageCache = 0; // every page of the medium's files in the page cache
    std::map<std::string, long long> byFile;
};

// Starts "sh autorun.sh" from another folder with the cache in cacheHome, waits for the first
// window to map, counts what is in memory of the medium's files, and ends the launcher.
Run startOnce(xcb_connection_t* connection, xcb_window_t root, const fs::path& medium,
              const fs::path& cacheHome)
{
    const std::vector<fs::path> files = filesOf(medium);
    for (const fs::path& file : files)
        evict(file);
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(connection, root, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(connection);
    Run run;
    const auto begin = Clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        setpgid(0, 0);
        setenv("XDG_CACHE_HOME", cacheHome.c_str(), 1);
        if (chdir("/") != 0)
            _exit(126);
        const std::string script = (medium / "autorun.sh").string();
        execlp("sh", "sh", script.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    // The launcher's window: on the copy route autorun.sh shows its progress window first.
    pid_t launcher = -1;
    const auto deadline = begin + mapTimeLimit;
    while (xcb_generic_event_t* event = nextEvent(connection, deadline)) {
        if ((event->response_type & 0x7F) == XCB_MAP_NOTIFY) {
            const pid_t owner =
                ownerOf(connection, reinterpret_cast<xcb_map_notify_event_t*>(event)->window);
            if (isLauncher(owner))
                launcher = owner;
        }
        free(event);
        if (launcher > 0)
            break;
    }
    if (launcher > 0)
        run.mapMilliseconds =
            std::chrono::duration<double, std::milli>(Clock::now() - begin).count();
    const std::map<std::string, long long> mapped =
        launcher > 0 ? residentMappings(launcher) : std::map<std::string, long long>{};
    // A copy in the cache maps the copied files; what it reads of the medium is the rest.
    for (const fs::path& file : files) {
        const long long cached = residentBytes(file);
        const auto found = mapped.find(file.string());
        const long long bytes = found != mapped.end() ? found->second : cached;
        run.pageCache += cached;
        run.bytesRead += bytes;
        if (bytes > 0)
            run.byFile[fs::relative(file, medium).string()] = bytes;
    }
    const uint32_t none = 0;
    xcb_change_window_attributes(connection, root, XCB_CW_EVENT_MASK, &none);
    xcb_flush(connection);
    kill(-pid, SIGTERM);
    waitpid(pid, nullptr, 0);
    usleep(200 * 1000);
    return run;
}

double megabytes(long long bytes)
{
    return bytes / 1e6;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// --- The medium as a disc image, caches dropped -------------------------------------------

fs::path besideThisProgram(const char* name)
{
    return fs::read_symlink("/proc/self/exe").parent_path() / name;
}

int run(const std::string& command)
{
    return std::system(command.c_str());
}

std::string quoted(const fs::path& path)
{
    std::string text = "'";
    for (const char c : path.string())
        text += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return text + "'";
}

struct Device
{
    std::string path, name; // "/dev/loop3", "loop3"

    // Read requests and sectors read, from the block layer's counters.
    std::pair<long long, long long> counters() const
    {
        std::ifstream stat("/sys/block/" + name + "/stat");
        long long requests = 0, merged = 0, sectors = 0;
        stat >> requests >> merged >> sectors;
        return {requests, sectors};
    }

    // The runs of the device's blocks in its page cache: what was read from it since the caches
    // were dropped, read-ahead included.
    std::vector<std::pair<long long, long long>> extents() const
    {
        std::vector<std::pair<long long, long long>> runs;
        const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
        unsigned long long size = 0;
        if (fd < 0 || ioctl(fd, BLKGETSIZE64, &size) != 0 || size == 0) {
            if (fd >= 0)
                close(fd);
            return runs;
        }
        void* map = mmap(nullptr, size, PROT_READ, MAP_SHARED, fd, 0);
        if (map != MAP_FAILED) {
            const long page = sysconf(_SC_PAGESIZE);
            std::vector<unsigned char> resident((size + page - 1) / page);
            if (mincore(map, size, resident.data()) == 0)
                for (std::size_t i = 0; i < resident.size(); ++i)
                    if (resident[i] & 1) {
                        if (!runs.empty() && runs.back().second == static_cast<long long>(i) * page)
                            runs.back().second += page;
                        else
                            runs.emplace_back(static_cast<long long>(i) * page,
                                              static_cast<long long>(i + 1) * page);
                    }
            munmap(map, size);
        }
        close(fd);
        return runs;
    }
};

// A disc image on a read-only loop device, mounted; undone when the object goes.
class MountedImage
{
public:
    MountedImage(const fs::path& image, const fs::path& mountPoint) : mountPoint(mountPoint)
    {
        fs::create_directories(mountPoint);
        // The image file's own pages too, so that the time here is not that of memory.
        pagecache::evict(image);
        FILE* losetup = popen(("losetup --find --show --read-only " + quoted(image)).c_str(), "r");
        char line[256] = {};
        if (!losetup || !std::fgets(line, sizeof line, losetup)) {
            if (losetup)
                pclose(losetup);
            return;
        }
        pclose(losetup);
        device.path = std::string(line, std::strcspn(line, "\n"));
        device.name = fs::path(device.path).filename();
        // Whatever a former user of this loop device left in its buffer cache.
        if (const int fd = open(device.path.c_str(), O_RDONLY | O_CLOEXEC); fd >= 0) {
            ioctl(fd, BLKFLSBUF, 0);
            close(fd);
        }
        // A CD-ROM drive's read-ahead.
        std::ofstream("/sys/block/" + device.name + "/queue/read_ahead_kb") << "128\n";
        if (run("mount -t iso9660 -o ro " + device.path + " " + quoted(mountPoint) +
                " 2>/dev/null") == 0) {
            how = "the kernel's ISO 9660 driver";
            unmount = "umount " + quoted(mountPoint);
        } else if (run("fuseiso " + device.path + " " + quoted(mountPoint) + " 2>/dev/null") == 0) {
            how = "fuseiso (this kernel has no ISO 9660 driver)";
            unmount = "fusermount -u " + quoted(mountPoint);
        }
    }
    ~MountedImage()
    {
        if (!unmount.empty())
            run(unmount);
        if (!device.path.empty())
            run("losetup -d " + device.path);
    }
    bool mounted() const { return !unmount.empty(); }

    Device device;
    fs::path mountPoint;
    std::string how, unmount;
};

// Where the image stores each file's data: its path and byte range.
std::map<std::string, std::pair<long long, long long>> layoutOf(const fs::path& image)
{
    static std::map<fs::path, std::map<std::string, std::pair<long long, long long>>> known;
    if (const auto found = known.find(image); found != known.end())
        return found->second;
    std::map<std::string, std::pair<long long, long long>> layout;
    FILE* report = popen(
        ("xorriso -indev " + quoted(image) + " -find / -type f -exec report_lba -- 2>/dev/null")
            .c_str(),
        "r");
    char line[8192];
    while (report && std::fgets(line, sizeof line, report)) {
        long long extent = 0, lba = 0, blocks = 0, size = 0;
        char path[4096] = {};
        if (std::sscanf(line, "File data lba: %lld , %lld , %lld , %lld , '%4095[^']'", &extent,
                        &lba, &blocks, &size, path) == 5)
            layout[path] = {lba * 2048, lba * 2048 + size};
    }
    if (report)
        pclose(report);
    return known[image] = layout;
}

struct ColdRun
{
    double mapMilliseconds = -1;
    long long bytes = 0, requests = 0;
    std::size_t extents = 0;
    std::vector<std::pair<long long, long long>> runs; // the extents, as byte ranges of the image
    double cdSeconds() const { return bytes / 3.6e6 + extents * 0.1; }
    // The same where the drive reads on through a gap that takes less time than a seek.
    double cdSecondsReadingThroughGaps() const
    {
        double seconds = runs.empty() ? 0 : 0.1;
        for (std::size_t i = 0; i < runs.size(); ++i) {
            seconds += (runs[i].second - runs[i].first) / 3.6e6;
            if (i > 0)
                seconds += std::min(0.1, (runs[i].first - runs[i - 1].second) / 3.6e6);
        }
        return seconds;
    }
};

// Runs the program (argv) from the root folder and waits for its first window to map; what the
// device, freshly set up for this run, served by then. No window within the time limit leaves
// mapMilliseconds at -1.
ColdRun coldStart(xcb_connection_t* connection, xcb_window_t root, const Device& device,
                  const std::vector<std::string>& command, const fs::path& cacheHome)
{
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(connection, root, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(connection);
    const auto before = device.counters();
    const auto begin = Clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        setpgid(0, 0);
        setenv("XDG_CACHE_HOME", cacheHome.c_str(), 1);
        if (chdir("/") != 0)
            _exit(126);
        std::vector<char*> arguments;
        for (const std::string& argument : command)
            arguments.push_back(const_cast<char*>(argument.c_str()));
        arguments.push_back(nullptr);
        execvp(arguments[0], arguments.data());
        _exit(127);
    }
    ColdRun result;
    bool mapped = false;
    while (xcb_generic_event_t* event = nextEvent(connection, begin + mapTimeLimit)) {
        mapped = (event->response_type & 0x7F) == XCB_MAP_NOTIFY;
        free(event);
        if (mapped)
            break;
    }
    if (mapped)
        result.mapMilliseconds =
            std::chrono::duration<double, std::milli>(Clock::now() - begin).count();
    const auto after = device.counters();
    result.requests = after.first - before.first;
    result.bytes = (after.second - before.second) * 512;
    result.runs = device.extents();
    result.extents = result.runs.size();
    const uint32_t none = 0;
    xcb_change_window_attributes(connection, root, XCB_CW_EVENT_MASK, &none);
    xcb_flush(connection);
    kill(-pid, SIGTERM);
    waitpid(pid, nullptr, 0);
    usleep(300 * 1000);
    return result;
}

std::string settingsTitle(const fs::path& ini)
{
    std::ifstream file(ini);
    std::string line;
    while (std::getline(file, line))
        if (line.rfind("FrameName=", 0) == 0) {
            line = line.substr(10);
            while (!line.empty() && (line.back() == '\r' || line.back() == ' '))
                line.pop_back();
            return line;
        }
    return "";
}

int coldBenchmark(xcb_connection_t* connection, xcb_window_t root, const fs::path& medium, int runs)
{
    if (geteuid() != 0) {
        std::fprintf(stderr,
                     "bench_medium --cold: needs root (it mounts images on loop devices)\n");
        return 1;
    }
    const fs::path floor = besideThisProgram("xlib_floor");
    const fs::path makeIso = fs::path(LAUNCHER_SOURCE_DIR) / "packaging" / "make-iso.sh";
    if (!fs::exists(floor)) {
        std::fprintf(
            stderr,
            "bench_medium --cold: %s is missing (cmake --build build --target xlib_floor)\n",
            floor.c_str());
        return 1;
    }
    const fs::path scratch =
        fs::temp_directory_path() / ("bench_medium." + std::to_string(getpid()));
    fs::create_directories(scratch);

    // The launcher's image, and the floor's: its executable with the medium's libjpeg beside it,
    // the font subset and the cover, stored in the order it reads them.
    const fs::path launcherImage = scratch / "medium.iso", floorImage = scratch / "floor.iso";
    const fs::path floorFolder = scratch / "floor";
    fs::create_directories(floorFolder / "lib");
    fs::copy_file(floor, floorFolder / "xlib_floor");
    fs::copy_file(medium / "lib" / "libjpeg.so.62", floorFolder / "lib" / "libjpeg.so.62");
    // (A medium without the subset, to measure what the subset saves, gives the floor the full
    // font.)
    const fs::path subset = medium / "wqy-microhei-subset.ttc";
    fs::copy_file(fs::exists(subset) ? subset : medium / "wqy-microhei.ttc",
                  floorFolder / "wqy-microhei-subset.ttc");
    fs::copy_file(medium / "cover.jpg", floorFolder / "cover.jpg");
    std::ofstream(floorFolder.string() + ".order")
        << "xlib_floor\nlib/libjpeg.so.62\nwqy-microhei-subset.ttc\ncover.jpg\n";
    if (run("strip --strip-all " + quoted(floorFolder / "xlib_floor") +
            " && patchelf --set-rpath '$ORIGIN/lib' " + quoted(floorFolder / "xlib_floor")) != 0 ||
        run("bash " + quoted(makeIso) + " " + quoted(medium) + " " + quoted(launcherImage)) != 0 ||
        run("bash " + quoted(makeIso) + " --order " +
            quoted(fs::path(floorFolder.string() + ".order")) + " " + quoted(floorFolder) + " " +
            quoted(floorImage)) != 0) {
        std::fprintf(stderr, "bench_medium --cold: the images could not be made\n");
        fs::remove_all(scratch);
        return 1;
    }
    const std::string title = settingsTitle(medium / "Launcher.ini");

    struct Subject
    {
        const char* name;
        fs::path image;
        std::vector<ColdRun> runs;
    } subjects[] = {{"launcher", launcherImage, {}}, {"Xlib floor", floorImage, {}}};
    std::string how;
    for (Subject& subject : subjects)
        for (int i = 0; i < runs; ++i) {
            // A new loop device and a new mount each run: nothing of the image is cached, and
            // nothing else is dropped.
            const std::string run = std::to_string(i);
            MountedImage mounted(subject.image,
                                 scratch / (std::string("mnt-") + subject.name[0] + run));
            if (!mounted.mounted()) {
                std::fprintf(stderr,
                             "bench_medium --cold: the image cannot be mounted here (no loop "
                             "device, or neither the kernel's ISO 9660 driver nor fuseiso)\n");
                fs::remove_all(scratch);
                return 1;
            }
            how = mounted.how;
            const bool isLauncher = subject.image == launcherImage;
            const std::vector<std::string> command =
                isLauncher
                    ? std::vector<std::string>{"sh", (mounted.mountPoint / "autorun.sh").string()}
                    : std::vector<std::string>{(mounted.mountPoint / "xlib_floor").string(), title};
            const fs::path cacheHome = scratch / ("cache-" + run + subject.name[0]);
            fs::create_directories(cacheHome);
            subject.runs.push_back(coldStart(connection, root, mounted.device, command, cacheHome));
            if (subject.runs.back().mapMilliseconds < 0) {
                std::fprintf(stderr,
                             "bench_medium --cold: the %s's window did not map within %lld s\n",
                             subject.name, static_cast<long long>(mapTimeLimit.count()));
                fs::remove_all(scratch);
                return 1;
            }
        }

    const auto medianOf = [](const std::vector<ColdRun>& values, auto field) {
        std::vector<double> picked;
        for (const ColdRun& value : values)
            picked.push_back(field(value));
        return median(picked);
    };
    std::printf("\nFrom the disc image, mounted afresh for each start (%s, read-ahead 128 kB,\n"
                "median of %d):\n",
                how.c_str(), runs);
    std::printf("  %-52s %12s %12s\n", "", subjects[0].name, subjects[1].name);
    const auto row = [&](const char* what, const char* format, auto field) {
        std::printf("  %-52s", what);
        for (const Subject& subject : subjects) {
            char cell[32];
            std::snprintf(cell, sizeof cell, format, medianOf(subject.runs, field));
            std::printf(" %12s", cell);
        }
        std::printf("\n");
    };
    row("read from the device before the first map (goal 16 MB)", "%.1f MB",
        [](const ColdRun& r) { return megabytes(r.bytes); });
    row("extents, each a seek (goal 12)", "%.0f",
        [](const ColdRun& r) { return double(r.extents); });
    row("read requests", "%.0f", [](const ColdRun& r) { return double(r.requests); });
    row("start to first map, here", "%.0f ms", [](const ColdRun& r) { return r.mapMilliseconds; });
    row("on a 24x CD: bytes at 3.6 MB/s + 0.1 s a seek (goal 5 s)", "%.1f s",
        [](const ColdRun& r) { return r.cdSeconds(); });
    row("... reading on through gaps shorter than a seek", "%.1f s",
        [](const ColdRun& r) { return r.cdSecondsReadingThroughGaps(); });
    for (const Subject& subject : subjects) {
        // Which file each byte read belongs to, from where the image stores each file.
        std::map<std::string, long long> byFile;
        for (const auto& [begin, end] : subject.runs.back().runs) {
            long long attributed = 0;
            for (const auto& [name, where] : layoutOf(subject.image)) {
                const long long from = std::max(begin, where.first),
                                to = std::min(end, where.second);
                if (from < to) {
                    byFile[name] += to - from;
                    attributed += to - from;
                }
            }
            byFile["(directories and gaps between files)"] += end - begin - attributed;
        }
        std::vector<std::pair<long long, std::string>> largest;
        for (const auto& [file, size] : byFile)
            largest.emplace_back(size, file);
        std::sort(largest.rbegin(), largest.rend());
        std::printf("  Read from the %s's image, by file (last run):\n", subject.name);
        for (std::size_t i = 0; i < std::min<std::size_t>(40, largest.size()); ++i)
            if (largest[i].first >= 10000)
                std::printf("    %-50s %6.2f MB\n", largest[i].second.c_str(),
                            megabytes(largest[i].first));
    }
    fs::remove_all(scratch);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    const bool cold = argc > 1 && std::string(argv[1]) == "--cold";
    if (cold) {
        --argc;
        ++argv;
    }
    if (argc < 2 && !cold) {
        std::fprintf(stderr, "usage: bench_medium <medium folder> [runs]\n"
                             "       bench_medium --cold [medium folder] [runs]\n");
        return 2;
    }
    const fs::path medium =
        fs::canonical(argc > 1 ? fs::path(argv[1]) : besideThisProgram("medium"));
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;

    int screenNumber = 0;
    xcb_connection_t* connection = xcb_connect(nullptr, &screenNumber);
    if (xcb_connection_has_error(connection)) {
        std::fprintf(stderr, "bench_medium: no X display (set DISPLAY)\n");
        return 1;
    }
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
    for (int i = 0; i < screenNumber; ++i)
        xcb_screen_next(&screens);
    const xcb_window_t root = screens.data->root;
    if (cold) {
        const int status = coldBenchmark(connection, root, medium, runs);
        xcb_disconnect(connection);
        return status;
    }

    long long total = 0;
    std::map<std::string, long long> parts;
    for (const fs::path& file : filesOf(medium)) {
        const long long size = static_cast<long long>(fs::file_size(file));
        total += size;
        const std::string top = fs::relative(file, medium).begin()->string();
        parts[top == "lib" && file.filename().string().rfind("libicudata", 0) == 0
                  ? "lib (ICU data)"
              : top == "lib" ? "lib (other libraries and plugins)"
                             : top] += size;
    }
    std::printf("Medium %s: %.1f MB\n", medium.c_str(), megabytes(total));
    for (const auto& [part, size] : parts)
        if (size >= 100000)
            std::printf("  %-36s %6.1f MB\n", part.c_str(), megabytes(size));

    const fs::path scratch =
        fs::temp_directory_path() / ("bench_medium." + std::to_string(getpid()));
    fs::create_directories(scratch / "cache");

    // A medium that may run programs.
    std::vector<double> times, bytes, cached;
    Run last;
    for (int i = 0; i < runs; ++i) {
        last = startOnce(connection, root, medium, scratch / "cache");
        if (last.mapMilliseconds < 0) {
            std::fprintf(stderr, "bench_medium: the launcher's window did not map within %lld s\n",
                         static_cast<long long>(mapTimeLimit.count()));
            fs::remove_all(scratch);
            return 1;
        }
        times.push_back(last.mapMilliseconds);
        bytes.push_back(megabytes(last.bytesRead));
        cached.push_back(megabytes(last.pageCache));
    }
    std::printf("\nRead from the medium before the window maps: %.1f MB (median of %d; goal: at "
                "most 16 MB)\n",
                median(bytes), runs);
    struct stat mediumStatus
    {
    };
    stat(medium.c_str(), &mediumStatus);
    std::ifstream readAhead("/sys/dev/block/" + std::to_string(major(mediumStatus.st_dev)) + ":" +
                            std::to_string(minor(mediumStatus.st_dev)) + "/queue/read_ahead_kb");
    std::string kilobytes = "unknown";
    readAhead >> kilobytes;
    std::printf("  (in the page cache with this device's read-ahead of %s kB: %.1f MB)\n",
                kilobytes.c_str(), median(cached));
    std::vector<std::pair<long long, std::string>> largest;
    for (const auto& [file, size] : last.byFile)
        largest.emplace_back(size, file);
    std::sort(largest.rbegin(), largest.rend());
    for (std::size_t i = 0; i < std::min<std::size_t>(8, largest.size()); ++i)
        std::printf("  %-36s %6.2f MB\n", largest[i].second.c_str(), megabytes(largest[i].first));
    std::printf("Start to first map, from a medium that may run programs: %.0f ms (median)\n",
                median(times));

    // The same from a read-only image of the medium with a CD-ROM drive's read-ahead.
    if (geteuid() == 0) {
        const fs::path image = scratch / "medium.img", mountPoint = scratch / "disc";
        fs::create_directories(mountPoint);
        const std::string makeImage =
            "mke2fs -q -t ext4 -d '" + medium.string() + "' '" + image.string() + "' " +
            std::to_string(total / 1000000 * 12 / 10 + 16) + "M 2>/dev/null";
        if (std::system(makeImage.c_str()) == 0 &&
            std::system(("mount -o loop,ro '" + image.string() + "' '" + mountPoint.string() + "'")
                            .c_str()) == 0) {
            struct stat discStatus
            {
            };
            stat(mountPoint.c_str(), &discStatus);
            std::ofstream("/sys/dev/block/" + std::to_string(major(discStatus.st_dev)) + ":" +
                          std::to_string(minor(discStatus.st_dev)) + "/queue/read_ahead_kb")
                << "128\n";
            std::vector<double> discBytes, discCached;
            for (int i = 0; i < runs; ++i) {
                const Run run = startOnce(connection, root, mountPoint, scratch / "cache");
                discBytes.push_back(megabytes(run.bytesRead));
                discCached.push_back(megabytes(run.pageCache));
            }
            std::printf("From an image of the medium with a CD-ROM's read-ahead (128 kB): %.1f MB "
                        "read before the\n"
                        "  window maps (%.1f MB in the page cache; median of %d)\n",
                        median(discBytes), median(discCached), runs);
            std::system(("umount '" + mountPoint.string() + "'").c_str());
        } else {
            std::printf("(No image of the medium could be mounted here, so no figure for a "
                        "CD-ROM's read-ahead.)\n");
        }
    }

    // A medium that may not: a copy of it whose launcher has no execute bit.
    const fs::path stick = scratch / "stick";
    fs::copy(medium, stick, fs::copy_options::recursive);
    fs::permissions(stick / "Launcher",
                    fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec,
                    fs::perm_options::remove);
    const Run first = startOnce(connection, root, stick, scratch / "cache");
    std::vector<double> again, againBytes;
    for (int i = 0; i < runs; ++i) {
        const Run run = startOnce(connection, root, stick, scratch / "cache");
        again.push_back(run.mapMilliseconds);
        againBytes.push_back(megabytes(run.bytesRead));
    }
    std::printf("From a medium that may not run programs: first start %.0f ms (%.1f MB read, "
                "copied to the cache),\n"
                "  later starts %.0f ms (%.2f MB read; median of %d)\n",
                first.mapMilliseconds, megabytes(first.bytesRead), median(again),
                median(againBytes), runs);

    fs::remove_all(scratch);
    xcb_disconnect(connection);
    return 0;
}
