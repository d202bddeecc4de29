#undef _FORTIFY_SOURCE  // its inline open would clash with the one defined here
// Preloaded into the mod test game: every open of a mod package (a name
// ending in ".zrm") fails with the errno that PACKAGE_OPEN_ERRNO gives, as
// when the system runs out of open files or memory. Other opens go through.
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <stdarg.h>
#include <stdlib.h>
#include <string.h>
#include <sys/types.h>

typedef int (*OpenFn)(const char*, int, ...);
typedef int (*OpenAtFn)(int, const char*, int, ...);

static int refused(const char* path) {
    const char* error = getenv("PACKAGE_OPEN_ERRNO");
    const size_t n = path != NULL ? strlen(path) : 0;
    if (error == NULL || n < 4 || strcmp(path + n - 4, ".zrm") != 0) return 0;
    errno = atoi(error);
    return 1;
}

// open(2) has a mode only where it creates.
static mode_t mode_of(int flags, va_list args) {
    return (flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE ? (mode_t)va_arg(args, int) : 0;
}

#define SHIM_OPEN(name)                                                          \
    __attribute__((visibility("default"))) int name(const char* path, int flags, ...) { \
        va_list args;                                                            \
        va_start(args, flags);                                                   \
        const mode_t mode = mode_of(flags, args);                                \
        va_end(args);                                                            \
        if (refused(path)) return -1;                                            \
        static OpenFn real = NULL;                                               \
        if (real == NULL) real = (OpenFn)dlsym(RTLD_NEXT, #name);                \
        return real(path, flags, mode);                                          \
    }

#define SHIM_OPENAT(name)                                                                  \
    __attribute__((visibility("default"))) int name(int dir, const char* path, int flags, ...) { \
        va_list args;                                                                      \
        va_start(args, flags);                                                             \
        const mode_t mode = mode_of(flags, args);                                          \
        va_end(args);                                                                      \
        if (refused(path)) return -1;                                                      \
        static OpenAtFn real = NULL;                                                       \
        if (real == NULL) real = (OpenAtFn)dlsym(RTLD_NEXT, #name);                        \
        return real(dir, path, flags, mode);                                               \
    }

SHIM_OPEN(open)
SHIM_OPEN(open64)
SHIM_OPENAT(openat)
SHIM_OPENAT(openat64)
