#include "platform/dynlib.h"

#include <dlfcn.h>
#include <elf.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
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
// is touched. Empty when the file is a whole library of this machine.
// Anything but a regular file is refused before it is opened: the open of a
// FIFO waits for a writer, and that of a device may act on it. The open
// itself does not wait, and the opened file is looked at again, in case
// the path changed in between.
std::string check_library_file(const std::filesystem::path& path) {
    struct stat st {};
    if (stat(path.c_str(), &st) != 0) return {};  // the loader says why
    if (!S_ISREG(st.st_mode)) return path.string() + ": not a regular file";
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return path.string() + ": " + std::strerror(errno);
    Elf64_Ehdr header{};
    std::string problem;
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
    close(fd);
    return problem.empty() ? problem : path.string() + ": " + problem;
}
}  // namespace

LibraryHandle open_library(const std::filesystem::path& path) {
    // A bare name is looked up in the system's folders, which hold whole libraries.
    if (path.has_parent_path()) {
        std::string problem = check_library_file(path);
        if (!problem.empty()) {
            g_last_error = std::move(problem);
            return nullptr;
        }
    }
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
