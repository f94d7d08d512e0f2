/* Loaded before the C library (LD_PRELOAD) by the tests of saving on file systems without Unix
 * permissions, such as FAT, exFAT and NTFS through FUSE or a network share: they refuse to change
 * a file's mode or owner. With REFUSE_RENAME set, renaming is refused too, as by shares that
 * will not replace a file by renaming over it. */
#define _GNU_SOURCE
#include <errno.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/types.h>
#include <unistd.h>

int fchmod(int fd, mode_t mode)
{
    (void)fd;
    (void)mode;
    errno = EPERM;
    return -1;
}

int fchown(int fd, uid_t owner, gid_t group)
{
    (void)fd;
    (void)owner;
    (void)group;
    errno = EPERM;
    return -1;
}

int rename(const char* from, const char* to)
{
    const char* refuse = getenv("REFUSE_RENAME");
    if (refuse && *refuse) {
        errno = EPERM;
        return -1;
    }
    return (int)syscall(SYS_renameat2, AT_FDCWD, from, AT_FDCWD, to, 0);
}
