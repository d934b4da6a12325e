// A preload library for the kill harness: counts the calls that change files (opens for
// writing, writes, syncs, truncations, renames, links, removals) and kills its process with
// SIGKILL just before the call numbered QM_KILL_AFTER, so a test can stop a program at every
// step of a save. With QM_KILL_TALLY set, the count is written to that file when the program
// ends by itself, so the test knows how many steps there are.
#define _GNU_SOURCE
#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/types.h>
#include <sys/uio.h>
#include <unistd.h>

static long g_limit = -1;
static long g_count = 0;

__attribute__((constructor)) static void readLimit(void)
{
    const char *text = getenv("QM_KILL_AFTER");
    if (text)
        g_limit = atol(text);
}

__attribute__((destructor)) static void writeTally(void)
{
    const char *path = getenv("QM_KILL_TALLY");
    if (!path)
        return;
    FILE *f = fopen(path, "w");
    if (f) {
        fprintf(f, "%ld\n", __atomic_load_n(&g_count, __ATOMIC_SEQ_CST));
        fclose(f);
    }
}

static void step(void)
{
    const long n = __atomic_add_fetch(&g_count, 1, __ATOMIC_SEQ_CST);
    if (g_limit > 0 && n >= g_limit)
        kill(getpid(), SIGKILL);
}

#define REAL(name) ((__typeof__(&name))dlsym(RTLD_NEXT, #name))

static int writes(int flags) { return (flags & (O_WRONLY | O_RDWR | O_CREAT | O_TRUNC)) != 0; }

// The start of every open wrapper: takes the mode argument when the flags say there is one (a
// variadic argument can only be read in the function itself), and counts an open for writing.
#define OPEN_STEP(flags)                                                                           \
    mode_t mode = 0;                                                                               \
    if ((flags) & (O_CREAT | O_TMPFILE)) {                                                         \
        va_list args;                                                                              \
        va_start(args, flags);                                                                     \
        mode = va_arg(args, mode_t);                                                               \
        va_end(args);                                                                              \
    }                                                                                              \
    writes(flags) ? step() : (void)0

int open(const char *path, int flags, ...)
{
    OPEN_STEP(flags);
    return REAL(open)(path, flags, mode);
}

int open64(const char *path, int flags, ...)
{
    OPEN_STEP(flags);
    return REAL(open64)(path, flags, mode);
}

int openat(int dir, const char *path, int flags, ...)
{
    OPEN_STEP(flags);
    return REAL(openat)(dir, path, flags, mode);
}

int openat64(int dir, const char *path, int flags, ...)
{
    OPEN_STEP(flags);
    return REAL(openat64)(dir, path, flags, mode);
}

ssize_t write(int fd, const void *data, size_t size)
{
    step();
    return REAL(write)(fd, data, size);
}

ssize_t writev(int fd, const struct iovec *parts, int count)
{
    step();
    return REAL(writev)(fd, parts, count);
}

ssize_t pwrite(int fd, const void *data, size_t size, off_t at)
{
    step();
    return REAL(pwrite)(fd, data, size, at);
}

ssize_t pwrite64(int fd, const void *data, size_t size, off64_t at)
{
    step();
    return REAL(pwrite64)(fd, data, size, at);
}

int fsync(int fd)
{
    step();
    return REAL(fsync)(fd);
}

int fdatasync(int fd)
{
    step();
    return REAL(fdatasync)(fd);
}

int ftruncate(int fd, off_t size)
{
    step();
    return REAL(ftruncate)(fd, size);
}

int ftruncate64(int fd, off64_t size)
{
    step();
    return REAL(ftruncate64)(fd, size);
}

int rename(const char *from, const char *to)
{
    step();
    return REAL(rename)(from, to);
}

int renameat(int fromDir, const char *from, int toDir, const char *to)
{
    step();
    return REAL(renameat)(fromDir, from, toDir, to);
}

int renameat2(int fromDir, const char *from, int toDir, const char *to, unsigned int flags)
{
    step();
    return REAL(renameat2)(fromDir, from, toDir, to, flags);
}

int link(const char *from, const char *to)
{
    step();
    return REAL(link)(from, to);
}

int linkat(int fromDir, const char *from, int toDir, const char *to, int flags)
{
    step();
    return REAL(linkat)(fromDir, from, toDir, to, flags);
}

// The worker leaves through _exit(), which runs no destructor.
void _exit(int status)
{
    writeTally();
    REAL(_exit)(status);
    __builtin_unreachable();
}

int unlink(const char *path)
{
    step();
    return REAL(unlink)(path);
}
