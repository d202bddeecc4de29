// Stands between the loader and the kernel's files about a thread, so that
// a test sees what the loader does where the kernel shows less: open and
// ioctl here take the place of the C library's for the whole test program.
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

// The query of one mapping, 'f' 17, is not known to older kernels.
int ioctl(int fd, unsigned long request, ...) {
    va_list more;
    va_start(more, request);
    void* arg = va_arg(more, void*);
    va_end(more);
    if ((atomic_load(&g_hidden) & ZRV_HIDE_MAP_QUERY) && ((request >> 8) & 0xFF) == 'f' && (request & 0xFF) == 17) {
        errno = ENOTTY;
        return -1;
    }
    return (int)syscall(SYS_ioctl, fd, request, arg);
}
