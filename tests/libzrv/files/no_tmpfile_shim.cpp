#undef _FORTIFY_SOURCE  // its inline open would clash with the one defined here
// Preloaded by the safe-files test: a file system without unnamed files.
// open(O_TMPFILE) fails with EOPNOTSUPP, as on such a file system, and an
// exclusive create takes a millisecond longer to return, as on a slow one,
// so that what another writer does right after a create is seen.
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <stdarg.h>
#include <time.h>

namespace {

using OpenFn = int (*)(const char*, int, ...);
using OpenAtFn = int (*)(int, const char*, int, ...);

bool is_tmpfile(int flags) { return (flags & O_TMPFILE) == O_TMPFILE; }

void after_create(int fd, int flags) {
    if (fd >= 0 && (flags & (O_CREAT | O_EXCL)) == (O_CREAT | O_EXCL)) {
        const timespec pause{0, 1'000'000};
        nanosleep(&pause, nullptr);
    }
}

mode_t mode_of(int flags, va_list args) {
    return (flags & O_CREAT) != 0 || is_tmpfile(flags) ? mode_t(va_arg(args, int)) : 0;
}

int shim_open(const char* path, int flags, mode_t mode) {
    if (is_tmpfile(flags)) {
        errno = EOPNOTSUPP;
        return -1;
    }
    static const auto real = reinterpret_cast<OpenFn>(dlsym(RTLD_NEXT, "open"));
    const int fd = real(path, flags, mode);
    after_create(fd, flags);
    return fd;
}

int shim_openat(int dir, const char* path, int flags, mode_t mode) {
    if (is_tmpfile(flags)) {
        errno = EOPNOTSUPP;
        return -1;
    }
    static const auto real = reinterpret_cast<OpenAtFn>(dlsym(RTLD_NEXT, "openat"));
    const int fd = real(dir, path, flags, mode);
    after_create(fd, flags);
    return fd;
}

}  // namespace

// Each entry point reads the mode only where open(2) has one.
#define ZRV_MODE(flags)                     \
    mode_t mode = 0;                        \
    {                                       \
        va_list args;                       \
        va_start(args, flags);              \
        mode = mode_of(flags, args);        \
        va_end(args);                       \
    }

extern "C" {

int open(const char* path, int flags, ...) {
    ZRV_MODE(flags);
    return shim_open(path, flags, mode);
}

int open64(const char* path, int flags, ...) {
    ZRV_MODE(flags);
    return shim_open(path, flags, mode);
}

int openat(int dir, const char* path, int flags, ...) {
    ZRV_MODE(flags);
    return shim_openat(dir, path, flags, mode);
}

int openat64(int dir, const char* path, int flags, ...) {
    ZRV_MODE(flags);
    return shim_openat(dir, path, flags, mode);
}

}
