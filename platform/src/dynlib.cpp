#include "platform/dynlib.h"

#include <dlfcn.h>
#include <elf.h>
#include <fcntl.h>
#include <link.h>
#include <pthread.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cinttypes>
#include <climits>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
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

// The loader opens the library by its path, so that the library's own folder
// is its $ORIGIN and dladdr names it; but a FIFO put at that path (or at
// that of a library it needs) since the check holds that open, and the
// loader with it, until something writes into it, and then its read until
// the writer writes. A thread watches the loads under way and wakes one
// that waits on a FIFO with a signal whose handler does not restart it: the
// load then fails.
int wake_signal() { return SIGRTMIN + 4; }

void on_wake(int) {}

// A library loaded before may have taken the signal for itself.
void take_wake_signal() {
    struct sigaction sa {};
    sa.sa_handler = on_wake;
    sigemptyset(&sa.sa_mask);
    sigaction(wake_signal(), &sa, nullptr);
}

// What a loading thread waits on, as far as the kernel shows it.
enum class Wait { Fifo, Open, Other, Unknown };

std::string task_file(pid_t tid, const char* name) {
    const std::string path = "/proc/self/task/" + std::to_string(tid) + "/" + name;
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return {};
    char text[256] = {};
    const ssize_t n = read(fd, text, sizeof(text) - 1);
    close(fd);
    return n > 0 ? std::string(text, size_t(n)) : std::string();
}

// The text at `address` in this process, read without faulting; empty when
// it cannot be read.
std::string text_at(uintptr_t address) {
    std::string text;
    const uintptr_t page = uintptr_t(sysconf(_SC_PAGESIZE));
    while (text.size() < PATH_MAX) {
        char chunk[PATH_MAX];
        const size_t size = std::min<size_t>(sizeof(chunk), page - address % page);
        iovec local{chunk, size}, remote{reinterpret_cast<void*>(address), size};
        const ssize_t n = process_vm_readv(getpid(), &local, 1, &remote, 1, 0);
        if (n <= 0) return {};
        const char* end = static_cast<const char*>(std::memchr(chunk, 0, size_t(n)));
        text.append(chunk, end != nullptr ? size_t(end - chunk) : size_t(n));
        if (end != nullptr) return text;
        address += uintptr_t(n);
    }
    return {};
}

bool is_fifo(const struct stat& st) { return S_ISFIFO(st.st_mode); }

// The system call the thread is in, with the file it opens or reads: a FIFO
// with a name (an anonymous pipe read by a library's constructor is not the
// loader's).
Wait syscall_wait(pid_t tid) {
    const std::string text = task_file(tid, "syscall");
    long number = 0;
    unsigned long long args[2] = {};
    if (text.rfind("running", 0) == 0) return Wait::Other;
    if (std::sscanf(text.c_str(), "%ld %llx %llx", &number, &args[0], &args[1]) < 1) {
        return Wait::Unknown;
    }
    struct stat st {};
    int dir = -1;
    uintptr_t name = 0;
#ifdef SYS_open
    if (number == SYS_open) dir = AT_FDCWD, name = uintptr_t(args[0]);
#endif
    if (number == SYS_openat || number == SYS_openat2) dir = int(args[0]), name = uintptr_t(args[1]);
    if (name != 0) {
        const std::string path = text_at(name);
        return !path.empty() && fstatat(dir, path.c_str(), &st, 0) == 0 && is_fifo(st) ? Wait::Fifo : Wait::Open;
    }
    if (number == SYS_read || number == SYS_pread64 || number == SYS_readv || number == SYS_preadv ||
        number == SYS_preadv2) {
        const int fd = int(args[0]);
        char target[16] = {};
        const std::string link = "/proc/self/fd/" + std::to_string(fd);
        const bool anonymous = readlink(link.c_str(), target, sizeof(target) - 1) > 0 &&
                               std::strncmp(target, "pipe:", 5) == 0;
        return fstat(fd, &st) == 0 && is_fifo(st) && !anonymous ? Wait::Fifo : Wait::Other;
    }
    return Wait::Other;
}

Wait wait_of(pid_t tid) {
    const Wait wait = syscall_wait(tid);
    if (wait != Wait::Unknown) return wait;
    // The name of the kernel's function it waits in, where the call is not shown.
    const std::string channel = task_file(tid, "wchan");
    for (const char* fifo : {"wait_for_partner", "pipe_read", "anon_pipe_read", "pipe_wait", "pipe_wait_readable"}) {
        if (channel == fifo) return Wait::Fifo;
    }
    return Wait::Unknown;
}

using WatchClock = std::chrono::steady_clock;
// A load is looked at once it has lasted this long, and woken when it has
// lasted kHeldLimit in an open or where the kernel does not show its wait:
// opening a regular file does not take that long, and a wake interrupts
// only a wait that a signal may interrupt.
constexpr auto kWatchAfter = std::chrono::milliseconds(2);
constexpr auto kHeldLimit = std::chrono::milliseconds(500);
constexpr auto kWatchLinger = std::chrono::milliseconds(200);

struct WatchedLoad {
    pid_t tid;
    bool* woken;
    WatchClock::time_point since;
    bool operator==(const WatchedLoad&) const = default;
};

struct LoadWatch {
    std::mutex mutex;
    std::condition_variable loading;
    std::vector<WatchedLoad> loads;
    bool watching = false;
    bool idle = false;  // waits for a load, and is woken by one
};
// Never destroyed: its thread runs until the process ends. A child of a
// fork has a new one, as it has no thread watching.
LoadWatch* g_watch = nullptr;
std::once_flag g_watch_made;

LoadWatch& load_watch() {
    std::call_once(g_watch_made, [] {
        g_watch = new LoadWatch;
        pthread_atfork(nullptr, nullptr, [] { g_watch = new LoadWatch; });
    });
    return *g_watch;
}

// The watch goes on looking for a while after the last load, so that loads
// one after another don't wake it each.
void watch_loads(LoadWatch& watch) {
    std::unique_lock lock(watch.mutex);
    auto last_load = WatchClock::now();
    for (;;) {
        const auto now = WatchClock::now();
        if (!watch.loads.empty()) {
            last_load = now;
        } else if (now - last_load > kWatchLinger) {
            watch.idle = true;
            watch.loading.wait(lock, [&] { return !watch.loads.empty(); });
            watch.idle = false;
            continue;
        }
        auto next = now + kWatchAfter;
        for (const WatchedLoad& load : watch.loads) {
            if (load.since + kWatchAfter > now) {
                next = std::min(next, load.since + kWatchAfter);
                continue;
            }
            const Wait wait = wait_of(load.tid);
            const bool held = now - load.since >= kHeldLimit;
            if ((wait == Wait::Fifo || (held && (wait == Wait::Open || wait == Wait::Unknown))) &&
                syscall(SYS_tgkill, getpid(), load.tid, wake_signal()) == 0) {
                *load.woken = true;
            }
        }
        watch.loading.wait_until(lock, next);
    }
}

// dlopen on the calling thread, woken out of any wait on a FIFO; `woken`
// tells whether it was.
void* watched_dlopen(const std::string& name, bool& woken) {
    LoadWatch& watch = load_watch();
    const pid_t tid = gettid();
    woken = false;
    take_wake_signal();
    sigset_t wake, old;
    sigemptyset(&wake);
    sigaddset(&wake, wake_signal());
    pthread_sigmask(SIG_UNBLOCK, &wake, &old);
    const WatchedLoad load{tid, &woken, WatchClock::now()};
    bool wake_watch = false;
    {
        std::lock_guard lock(watch.mutex);
        if (!watch.watching) {
            // The watch takes no signal meant for the process.
            sigset_t all, mine;
            sigfillset(&all);
            pthread_sigmask(SIG_BLOCK, &all, &mine);
            try {
                std::thread(watch_loads, std::ref(watch)).detach();
                watch.watching = true;
            } catch (const std::system_error& e) {
                g_last_error = name + ": " + e.what();
            }
            pthread_sigmask(SIG_SETMASK, &mine, nullptr);
            if (!watch.watching) {
                pthread_sigmask(SIG_SETMASK, &old, nullptr);
                return nullptr;
            }
        }
        wake_watch = watch.idle;
        watch.loads.push_back(load);
    }
    if (wake_watch) watch.loading.notify_one();
    void* h = dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (h == nullptr) remember_error();
    {
        std::lock_guard lock(watch.mutex);
        std::erase(watch.loads, load);
    }
    // A wake sent as the open went on anyway is taken here, so that it
    // interrupts nothing after the load.
    pthread_sigmask(SIG_BLOCK, &wake, nullptr);
    const timespec now{};
    while (sigtimedwait(&wake, nullptr, &now) > 0) {
    }
    pthread_sigmask(SIG_SETMASK, &old, nullptr);
    return h;
}

struct FileId {
    unsigned long device_major = 0, device_minor = 0, inode = 0;
    bool found = false;
    bool operator==(const FileId&) const = default;
};

// The kernel's query of one mapping (Linux 6.11), as its header gives it.
struct MapQuery {
    uint64_t size, query_flags, query_addr, vma_start, vma_end, vma_flags, vma_page_size, vma_offset, inode;
    uint32_t dev_major, dev_minor, vma_name_size, build_id_size;
    uint64_t vma_name_addr, build_id_addr;
};
static_assert(sizeof(MapQuery) == 104);
constexpr unsigned long kMapQuery = _IOWR('f', 17, MapQuery);

// The files mapped at two addresses, asked of the kernel address by address,
// else read from the whole memory map.
bool queried_files(const void* a, const void* b, FileId& file_a, FileId& file_b) {
    const int maps = open("/proc/self/maps", O_RDONLY | O_CLOEXEC);
    if (maps < 0) return false;
    bool asked = true;
    for (auto [address, file] : {std::pair{a, &file_a}, std::pair{b, &file_b}}) {
        MapQuery q{};
        q.size = sizeof(q);
        q.query_addr = uint64_t(uintptr_t(address));
        if (ioctl(maps, kMapQuery, &q) == 0) {
            *file = {q.dev_major, q.dev_minor, q.inode, true};
        } else if (errno == ENOTTY || errno == EINVAL) {
            asked = false;
            break;
        }
    }
    close(maps);
    return asked;
}

void mapped_files(const void* a, const void* b, FileId& file_a, FileId& file_b) {
    if (queried_files(a, b, file_a, file_b)) return;
    file_a = file_b = {};
    FILE* maps = std::fopen("/proc/self/maps", "re");
    if (maps == nullptr) return;
    char* line = nullptr;
    size_t capacity = 0;
    while (getline(&line, &capacity, maps) > 0 && !(file_a.found && file_b.found)) {
        char* at = line;
        const uintptr_t begin = std::strtoull(at, &at, 16);
        if (*at != '-') continue;
        const uintptr_t end = std::strtoull(at + 1, &at, 16);
        for (auto [address, file] : {std::pair{a, &file_a}, std::pair{b, &file_b}}) {
            FileId& id = *file;
            if (uintptr_t(address) >= begin && uintptr_t(address) < end) {
                id.found = std::sscanf(at, " %*s %*s %lx:%lx %lu", &id.device_major, &id.device_minor, &id.inode) == 3;
            }
        }
    }
    std::free(line);
    std::fclose(maps);
}

// Whether the loaded library is the file on the descriptor. The descriptor's
// file is mapped too and both are looked up in the memory map, which names
// them alike on every file system (an overlay's stat does not).
bool loaded_from(void* handle, int fd) {
    link_map* map = nullptr;
    if (dlinfo(handle, RTLD_DI_LINKMAP, &map) != 0 || map == nullptr || map->l_ld == nullptr) return false;
    void* probe = mmap(nullptr, 1, PROT_READ, MAP_PRIVATE, fd, 0);
    if (probe == MAP_FAILED) return false;
    FileId loaded, checked;
    mapped_files(map->l_ld, probe, loaded, checked);
    munmap(probe, 1);
    return loaded.found && loaded == checked;
}

// Loads the library at `path`, whose file is open on `fd` and was checked,
// by `name`, a path to it, and only that file; `other` tells when another
// one was loaded by that name (refused, and closed again).
void* load_checked(int fd, const std::filesystem::path& path, const std::string& name, bool& other) {
    bool woken = false;
    other = false;
    void* h = watched_dlopen(name, woken);
    if (h == nullptr) {
        // The loader's message names the file it could not open or read.
        size_t at = g_last_error.find(": cannot open shared object file");
        if (at == std::string::npos) at = g_last_error.find(": cannot read file data");
        if (woken && at != std::string::npos) {
            const std::string file = g_last_error.substr(0, at);
            g_last_error = (file == name ? path.string() : file) + ": not a regular file";
        }
        return nullptr;
    }
    if (!loaded_from(h, fd)) {
        dlclose(h);
        other = true;
        return nullptr;
    }
    return h;
}

// The system loader reads "$ORIGIN", "$LIB" and "$PLATFORM" in a path it is
// given as its own, so a folder whose path holds a "$" is named through a
// descriptor of it instead ("/proc/self/fd/N/"), which is then the
// library's $ORIGIN too. The descriptor stays open while libraries may name
// it: one for each folder, and another once the path leads to another one.
std::string loader_folder(const std::filesystem::path& folder) {
    const std::string named = folder.string() + "/";
    if (named.find('$') == std::string::npos) return named;
    static std::mutex mutex;
    static auto* kept = new std::map<std::string, int>;
    struct stat now {}, held {};
    if (stat(folder.c_str(), &now) != 0) return named;
    std::lock_guard lock(mutex);
    auto at = kept->find(named);
    if (at == kept->end() || fstat(at->second, &held) != 0 || held.st_dev != now.st_dev || held.st_ino != now.st_ino) {
        const int fd = open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0) return named;
        at = kept->insert_or_assign(named, fd).first;
    }
    return "/proc/self/fd/" + std::to_string(at->second) + "/";
}

// The first of the loader's tokens ("$ORIGIN", "${LIB}", ...) in a file
// name, as written there; empty when it holds none. A "$" before any other
// name ("$origin", "$LIBS") is a plain character to the loader.
std::string loader_token_in(const std::string& name) {
    for (size_t at = name.find('$'); at != std::string::npos; at = name.find('$', at + 1)) {
        for (const char* token : {"ORIGIN", "LIB", "PLATFORM"}) {
            const std::string word = token, braced = "{" + word + "}";
            if (name.compare(at + 1, braced.size(), braced) == 0) return "$" + braced;
            const size_t end = at + 1 + word.size();
            if (name.compare(at + 1, word.size(), word) == 0 &&
                (end == name.size() || !(std::isalnum(static_cast<unsigned char>(name[end])) || name[end] == '_'))) {
                return "$" + word;
            }
        }
    }
    return {};
}

void replace_all(std::string& text, const std::string& from, const std::string& to) {
    for (size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size()) text.replace(at, from.size(), to);
}

}  // namespace

LibraryHandle open_library(const std::filesystem::path& path) {
    // The loader would put its own value in the token's place and look for
    // another file; the folder's are handled above, the file's can't be.
    if (const std::string token = loader_token_in(path.filename().string()); !token.empty()) {
        g_last_error = path.string() + ": refused, since the file name holds \"" + token +
                       "\", which the system loader replaces by a value of its own; rename the file";
        return nullptr;
    }
    // A bare name is looked up in the system's folders, which hold whole libraries.
    if (!path.has_parent_path()) {
        void* h = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (h == nullptr) remember_error();
        return h;
    }
    // The loader hands back the library it holds under a name, so another
    // file that was loaded by this path (and is still there, or kept for
    // good) is taken instead; the path is then spelt anew ("dir/./name").
    // Another file is also loaded when the path led to one since the check,
    // and the check is made again.
    const std::string named = path.parent_path().string() + "/", folder = loader_folder(path.parent_path()),
                      file = path.filename().string();
    std::string spelling;
    for (int attempt = 0; attempt < 4; ++attempt, spelling += "./") {
        std::string problem;
        const int fd = open_library_file(path, problem);
        if (fd < 0) {
            g_last_error = std::move(problem);
            return nullptr;
        }
        bool other = false;
        void* h = load_checked(fd, path, folder + spelling + file, other);
        close(fd);
        if (h == nullptr && folder != named) replace_all(g_last_error, folder, named);
        if (!other) return h;
    }
    g_last_error = path.string() + ": the file changed during its load";
    return nullptr;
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
