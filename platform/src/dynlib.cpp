#include "platform/dynlib.h"

#include <dlfcn.h>

namespace platform {

namespace {
thread_local std::string g_last_error;

void remember_error() {
    const char* e = dlerror();
    g_last_error = e != nullptr ? e : "unknown error";
}
}  // namespace

LibraryHandle open_library(const std::filesystem::path& path) {
    void* h = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (h == nullptr) {
        remember_error();
    }
    return h;
}

void* find_symbol(LibraryHandle lib, const char* name) {
    dlerror();
    void* s = dlsym(lib, name);
    if (s == nullptr) {
        remember_error();
    }
    return s;
}

void close_library(LibraryHandle lib) {
    if (lib != nullptr) {
        dlclose(lib);
    }
}

std::string last_library_error() {
    return g_last_error;
}

}  // namespace platform
