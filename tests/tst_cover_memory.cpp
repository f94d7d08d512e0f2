// What a cover costs in memory: every cover the launcher takes is read and decoded (at the scale
// the cover's square asks for) in less than 100 MB, a 60 MB file included, and a picture that
// would need more is refused as too large, not left to exhaust memory. Each case runs in a child
// process whose private writable memory (RLIMIT_DATA: the heap and every anonymous mapping, so
// libjpeg's buffers as well) may grow by 100 MB at most from what it held when it started.

#include "CoreTest.h"
#include "CoverPicture.h"
#include "LauncherError.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <new>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <jerror.h>

using namespace coretest;

namespace {

constexpr long long budget = 100'000'000; // bytes, "100 MB"

// What the child saw.
enum Result
{
    Decoded = 0,
    RefusedAsTooLarge = 1,
    OtherError = 2,
    OutOfMemory = 3,
    NoLimit = 4,
};

// The private writable memory the process holds now, as the kernel counts it for RLIMIT_DATA.
long long dataBytes()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmData:", 0) == 0)
            return std::stoll(line.substr(7)) * 1024;
    return -1;
}

// Reads the cover at `path` and decodes it for the cover's square at 200 %, in a child process
// limited to `budget` bytes more than it holds.
Result coverInChild(TextView path)
{
    const pid_t child = ::fork();
    if (child == 0) {
        const long long held = dataBytes();
        const rlimit limit{rlim_t(held + budget), rlim_t(held + budget)};
        if (held < 0 || ::setrlimit(RLIMIT_DATA, &limit) != 0)
            ::_exit(NoLimit);
        try {
            auto picture = readCoverPicture(path);
            Bitmap decoded;
            picture->decodeCovering(602, 638, decoded);
            ::_exit(decoded.isNull() ? OtherError : Decoded);
        } catch (const LauncherError& error) {
            const Text tooLarge = u"JPEG error #" + decimalText(JERR_IMAGE_TOO_BIG);
            ::_exit(error.message().rfind(tooLarge, 0) == 0 ? RefusedAsTooLarge
                    : error.message().find(u"#" + decimalText(JERR_OUT_OF_MEMORY)) != Text::npos
                        ? OutOfMemory
                        : OtherError);
        } catch (const std::bad_alloc&) {
            ::_exit(OutOfMemory);
        }
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) ? Result(WEXITSTATUS(status)) : OutOfMemory;
}

std::string corpusFile(const char* name)
{
    return readBytes(textOf(std::filesystem::path(JPEG_CORPUS) / name));
}

// Sets the size in the first frame header (SOF0/SOF2) of a JPEG stream.
std::string withSize(std::string jpeg, int width, int height)
{
    for (std::size_t i = 2; i + 9 < jpeg.size(); ++i)
        if (std::uint8_t(jpeg[i]) == 0xFF &&
            (std::uint8_t(jpeg[i + 1]) == 0xC0 || std::uint8_t(jpeg[i + 1]) == 0xC2)) {
            jpeg[i + 5] = char(height >> 8);
            jpeg[i + 6] = char(height & 0xFF);
            jpeg[i + 7] = char(width >> 8);
            jpeg[i + 8] = char(width & 0xFF);
            break;
        }
    return jpeg;
}

std::string show(Result result)
{
    const char* names[] = {"decoded", "refused as too large", "another error", "out of memory",
                           "no limit could be set"};
    return names[result];
}

} // namespace

CORE_CASE(everyCoverFitsInItsBudget)
{
    TemporaryFolder folder;
    const std::string padding(60 << 20, '\0');
    struct Case
    {
        const char* name;
        std::string bytes;
        Result expected;
    };
    const Case cases[] = {
        // The bytes after the end-of-image marker are never decoded, but they are read and kept.
        {"a 60 MB cover", corpusFile("baseline.jpg") + padding, Decoded},
        {"a 60 MB progressive cover", corpusFile("progressive.jpg") + padding, Decoded},
        {"a progressive 5600 x 4200 header, 4:2:0",
         withSize(corpusFile("limits-progressive-7000-420.jpg"), 5600, 4200), Decoded},
        {"a baseline 7000 x 7000 header", withSize(corpusFile("baseline.jpg"), 7000, 7000),
         Decoded},
        {"a progressive 7000 x 7000 header, 4:2:0", corpusFile("limits-progressive-7000-420.jpg"),
         RefusedAsTooLarge},
        {"a progressive 7000 x 7000 header, 4:4:4", corpusFile("limits-progressive-7000-444.jpg"),
         RefusedAsTooLarge},
        {"a progressive 7000 x 7000 header, CMYK", corpusFile("limits-progressive-7000-cmyk.jpg"),
         RefusedAsTooLarge},
        {"a progressive 4000 x 3000 header in 60 MB",
         withSize(corpusFile("limits-progressive-7000-420.jpg"), 4000, 3000) + padding,
         RefusedAsTooLarge},
    };
    for (const Case& c : cases) {
        ROW(c.name);
        const Text path = folder.file("cover.jpg");
        writeBytes(path, c.bytes);
        CHECK_EQ(coverInChild(path), c.expected);
    }
}
