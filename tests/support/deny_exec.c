// deny_exec <folder>... -- <command> [<argument>...]
//
// Runs the command where no program inside the folders may be started, while the system still
// says that one may (access(2) answers as before, so the shell's [ -x ] says yes): what a FUSE
// mount that checks no permissions does to a program on it. Built on Landlock, which can only
// allow: starting programs is allowed everywhere else, folder by folder. The folders must exist.
// Exits 77 where the kernel has no Landlock.

#define _GNU_SOURCE
#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <linux/landlock.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

static int ruleset = -1;
static char* denied[16];
static int deniedCount = 0;

// Whether `path` is one of the folders, or lies on the way to one.
static int isDenied(const char* path)
{
    for (int i = 0; i < deniedCount; ++i)
        if (strcmp(path, denied[i]) == 0)
            return 1;
    return 0;
}
static int leadsToDenied(const char* path)
{
    const size_t length = strlen(path);
    for (int i = 0; i < deniedCount; ++i)
        if (strncmp(denied[i], path, length) == 0 && denied[i][length] == '/')
            return 1;
    return 0;
}

static void allow(const char* path)
{
    const int fd = open(path, O_PATH | O_CLOEXEC);
    if (fd < 0)
        return; // gone meanwhile: nothing to allow
    struct stat info;
    struct landlock_path_beneath_attr rule = {.allowed_access = LANDLOCK_ACCESS_FS_EXECUTE,
                                              .parent_fd = fd};
    if (syscall(SYS_landlock_add_rule, ruleset, LANDLOCK_RULE_PATH_BENEATH, &rule, 0) != 0 &&
        fstat(fd, &info) == 0 && S_ISDIR(info.st_mode)) {
        fprintf(stderr, "deny_exec: cannot allow %s: %s\n", path, strerror(errno));
        exit(1);
    }
    close(fd);
}

// Allows starting programs beneath every entry of the folder, except where a denied folder lies.
static void walk(const char* folder)
{
    DIR* entries = opendir(folder);
    if (!entries) {
        fprintf(stderr, "deny_exec: cannot read %s: %s\n", folder, strerror(errno));
        exit(1);
    }
    struct dirent* entry;
    while ((entry = readdir(entries))) {
        if (strcmp(entry->d_name, ".") == 0 || strcmp(entry->d_name, "..") == 0)
            continue;
        char path[PATH_MAX];
        snprintf(path, sizeof path, "%s%s%s", folder, strcmp(folder, "/") == 0 ? "" : "/",
                 entry->d_name);
        if (isDenied(path))
            continue;
        if (leadsToDenied(path))
            walk(path);
        else
            allow(path);
    }
    closedir(entries);
}

int main(int argc, char** argv)
{
    int command = 1;
    while (command < argc && strcmp(argv[command], "--") != 0) {
        if (deniedCount == (int)(sizeof denied / sizeof denied[0]) ||
            !(denied[deniedCount] = realpath(argv[command], NULL))) {
            fprintf(stderr, "deny_exec: no folder %s\n", argv[command]);
            return 2;
        }
        ++deniedCount;
        ++command;
    }
    if (deniedCount == 0 || command + 1 >= argc) {
        fprintf(stderr, "usage: deny_exec <folder>... -- <command> [<argument>...]\n");
        return 2;
    }

    if (syscall(SYS_landlock_create_ruleset, NULL, 0, LANDLOCK_CREATE_RULESET_VERSION) < 1) {
        fprintf(stderr, "deny_exec: this kernel has no Landlock\n");
        return 77;
    }
    struct landlock_ruleset_attr handled = {.handled_access_fs = LANDLOCK_ACCESS_FS_EXECUTE};
    ruleset = (int)syscall(SYS_landlock_create_ruleset, &handled, sizeof handled, 0);
    if (ruleset < 0) {
        perror("deny_exec: landlock_create_ruleset");
        return 77;
    }
    walk("/");
    if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0 ||
        syscall(SYS_landlock_restrict_self, ruleset, 0) != 0) {
        perror("deny_exec: landlock_restrict_self");
        return 1;
    }
    close(ruleset);
    execvp(argv[command + 1], argv + command + 1);
    fprintf(stderr, "deny_exec: %s: %s\n", argv[command + 1], strerror(errno));
    return 127;
}
