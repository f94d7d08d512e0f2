// What of a file the page cache holds, for the benchmarks that count what a start reads from a
// medium: drop a file's pages before a start, see which came back after it.
#pragma once

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <utility>
#include <vector>

namespace pagecache {

// Drops a file's pages from the page cache. Pages not yet written back stay, so a file the
// benchmark has just copied (a medium made for the run) is written back first.
inline void evict(const std::filesystem::path& file)
{
    const int fd = open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return;
    fdatasync(fd);
    posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
    close(fd);
}

using Runs = std::vector<std::pair<long long, long long>>;

// The runs of a file's pages that are in the page cache, as byte ranges.
inline Runs residentRuns(const std::filesystem::path& file)
{
    Runs runs;
    const int fd = open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return runs;
    struct stat status
    {
    };
    if (fstat(fd, &status) == 0 && status.st_size > 0) {
        void* map = mmap(nullptr, status.st_size, PROT_READ, MAP_SHARED, fd, 0);
        if (map != MAP_FAILED) {
            const long page = sysconf(_SC_PAGESIZE);
            std::vector<unsigned char> resident((status.st_size + page - 1) / page);
            if (mincore(map, status.st_size, resident.data()) == 0)
                for (std::size_t i = 0; i < resident.size(); ++i) {
                    if (!(resident[i] & 1))
                        continue;
                    const long long at = static_cast<long long>(i) * page;
                    if (!runs.empty() && runs.back().second == at)
                        runs.back().second += page;
                    else
                        runs.emplace_back(at, at + page);
                }
            munmap(map, status.st_size);
        }
    }
    close(fd);
    return runs;
}

inline long long bytesOf(const Runs& runs)
{
    long long bytes = 0;
    for (const auto& run : runs)
        bytes += run.second - run.first;
    return bytes;
}

// The bytes of the file that are in the page cache.
inline long long residentBytes(const std::filesystem::path& file)
{
    return bytesOf(residentRuns(file));
}

} // namespace pagecache
