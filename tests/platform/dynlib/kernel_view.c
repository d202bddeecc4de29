// Stands between the loader and the kernel's files about a thread, so that
// a test sees what the loader does where the kernel shows less: open here
// takes the place of the C library's for the whole test program.
#define _GNU_SOURCE
#include <errno.h>
#include <fcntl.h>
#include <stdarg.h>
#include <stdatomic.h>
#include <string.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "kernel_view.h"

static atomic_uint g_hidden;

void zrv_test_hide_from_loader(unsigned what) { atomic_store(&g_hidden, what); }

static int ends_with(const char* text, const char* end) {
    const size_t n = strlen(text), m = strlen(end);
    return n >= m && strcmp(text + n - m, end) == 0;
}

static int hidden(const char* path) {
    const unsigned what = atomic_load(&g_hidden);
    return ((what & ZRV_HIDE_WAIT_CHANNEL) && ends_with(path, "/wchan")) ||
           ((what & ZRV_HIDE_SYSCALL) && ends_with(path, "/syscall"));
}

static int open_file(const char* path, int flags, va_list more) {
    const mode_t mode = (flags & O_CREAT) || (flags & O_TMPFILE) == O_TMPFILE ? va_arg(more, mode_t) : 0;
    if (hidden(path)) {
        errno = EACCES;
        return -1;
    }
    return (int)syscall(SYS_openat, AT_FDCWD, path, flags, mode);
}

int open(const char* path, int flags, ...) {
    va_list more;
    va_start(more, flags);
    const int fd = open_file(path, flags, more);
    va_end(more);
    return fd;
}

int open64(const char* path, int flags, ...) __attribute__((alias("open")));
