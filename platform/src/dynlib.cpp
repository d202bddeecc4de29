#include "platform/dynlib.h"

#include <dlfcn.h>
#include <elf.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace platform {

namespace {
thread_local std::string g_last_error;

void remember_error() {
    const char* e = dlerror();
    g_last_error = e != nullptr ? e : "unknown error";
}

#if defined(__x86_64__)
constexpr uint16_t kMachine = EM_X86_64;
#elif defined(__aarch64__)
constexpr uint16_t kMachine = EM_AARCH64;
#endif

bool read_at(int fd, void* out, size_t size, uint64_t offset) {
    return pread(fd, out, size, off_t(offset)) == ssize_t(size);
}

// The system loader maps a library's segments without looking at the
// file's size, so one cut short faults the process when a page past its end
// is touched. Anything but a regular file is refused before it is opened:
// the open of a FIFO waits for a writer, and that of a device may act on it.
// The open itself does not wait, and the opened file is looked at again, in
// case the path changed in between. The descriptor of a whole library of
// this machine, or -1 with the problem.
int open_library_file(const std::filesystem::path& path, std::string& problem) {
    struct stat st {};
    if (stat(path.c_str(), &st) != 0) {
        problem = path.string() + ": " + std::strerror(errno);
        return -1;
    }
    if (!S_ISREG(st.st_mode)) {
        problem = path.string() + ": not a regular file";
        return -1;
    }
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        problem = path.string() + ": " + std::strerror(errno);
        return -1;
    }
    Elf64_Ehdr header{};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        problem = "not a regular file";
    } else if (!read_at(fd, &header, sizeof(header), 0) || std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0) {
        problem = "not an ELF file";
    } else if (header.e_ident[EI_CLASS] != ELFCLASS64 || header.e_ident[EI_DATA] != ELFDATA2LSB ||
               header.e_machine != kMachine) {
        problem = "a library for another machine";
    } else if (header.e_phentsize != sizeof(Elf64_Phdr) || header.e_phoff > uint64_t(st.st_size) ||
               header.e_phnum > (uint64_t(st.st_size) - header.e_phoff) / sizeof(Elf64_Phdr)) {
        problem = "its program headers lie outside the file";
    } else {
        std::vector<Elf64_Phdr> segments(header.e_phnum);
        if (!read_at(fd, segments.data(), segments.size() * sizeof(Elf64_Phdr), header.e_phoff)) {
            problem = "its program headers lie outside the file";
        }
        for (const Elf64_Phdr& s : segments) {
            if (problem.empty() &&
                (s.p_offset > uint64_t(st.st_size) || s.p_filesz > uint64_t(st.st_size) - s.p_offset)) {
                problem = "it is cut short: a segment reaches past the end of the file";
            }
        }
    }
    if (problem.empty()) return fd;
    close(fd);
    problem = path.string() + ": " + problem;
    return -1;
}

std::string descriptor_name(int fd) {
    return "/proc/self/fd/" + std::to_string(fd);
}

// The loader knows a library by the name it was opened by, and for a name it
// knows hands back the library already there: "/proc/self/fd/N" may name one
// loaded earlier through the same number (and still there, or kept for
// good). A number never used before names nothing (no other code loads by
// such names). One used before is taken again when the loader has nothing
// under that name nor this file; else the descriptor moves to another
// number. Returns the descriptor to load by.
std::mutex g_used_mutex;
std::set<int> g_used_numbers;

int loadable_descriptor(int fd, std::vector<int>& moved_from) {
    for (;;) {
        {
            std::lock_guard lock(g_used_mutex);
            if (g_used_numbers.insert(fd).second) return fd;
        }
        // The probe opens the descriptor's file, a regular one: it does not wait.
        void* known = dlopen(descriptor_name(fd).c_str(), RTLD_LAZY | RTLD_LOCAL | RTLD_NOLOAD);
        if (known == nullptr) {
            dlerror();
            return fd;
        }
        dlclose(known);
        const int next = fcntl(fd, F_DUPFD_CLOEXEC, 0);
        if (next < 0) return -1;
        moved_from.push_back(fd);
        fd = next;
    }
}

// The loader's message names the file by the path it was asked for.
void remember_error(const std::string& name, const std::string& path) {
    remember_error();
    std::string& e = g_last_error;
    for (size_t at = e.find(name); at != std::string::npos; at = e.find(name, at)) {
        const size_t end = at + name.size();
        if (end < e.size() && std::isdigit(static_cast<unsigned char>(e[end]))) {
            at = end;
            continue;
        }
        e.replace(at, name.size(), path);
        at += path.size();
    }
}

// Loads the library on an open descriptor, which stays open.
void* load_descriptor(int fd, const std::filesystem::path& path) {
    std::vector<int> moved_from;
    const int load_fd = loadable_descriptor(fd, moved_from);
    void* h = nullptr;
    if (load_fd < 0) {
        g_last_error = path.string() + ": " + std::strerror(errno);
    } else {
        const std::string name = descriptor_name(load_fd);
        h = dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (h == nullptr) remember_error(name, path.string());
        if (load_fd != fd) close(load_fd);
    }
    for (int moved : moved_from) {
        if (moved != fd) close(moved);
    }
    return h;
}

}  // namespace

LibraryHandle open_library(const std::filesystem::path& path) {
    // A bare name is looked up in the system's folders, which hold whole libraries.
    if (!path.has_parent_path()) {
        void* h = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (h == nullptr) remember_error();
        return h;
    }
    // The loader loads the file that was looked at, by its descriptor: the
    // path, looked up again, may lead to another file by then.
    std::string problem;
    const int fd = open_library_file(path, problem);
    if (fd < 0) {
        g_last_error = std::move(problem);
        return nullptr;
    }
    void* h = load_descriptor(fd, path);
    close(fd);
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
