// Native libraries by path: anything but a regular file is refused before
// the loader sees it, without waiting on it, the file looked at is the one
// loaded, and it is known by its path, so that it finds those beside it.
#include <gtest/gtest.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <future>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "kernel_view.h"
#include "platform/dynlib.h"

namespace {
namespace fs = std::filesystem;
using namespace std::chrono_literals;

class LibraryPaths : public ::testing::Test {
protected:
    void SetUp() override {
        // Short: a socket's path has room for about a hundred bytes.
        dir_ = fs::temp_directory_path() / ("zrv_dl_" + std::to_string(getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }
    fs::path dir_;
};

// What the kernel shows the loader, for one scope.
struct HiddenFromLoader {
    explicit HiddenFromLoader(unsigned what) { zrv_test_hide_from_loader(what); }
    ~HiddenFromLoader() { zrv_test_hide_from_loader(0); }
};

// Opens `library` on another thread, and its handle and error: a load that
// still waits after a generous deadline waits on `fifo`, which a writer then
// lets go on with bytes that are no library.
std::pair<platform::LibraryHandle, std::string> open_without_waiting(const fs::path& library, const fs::path& fifo) {
    auto opened = std::async(std::launch::async, [&] {
        platform::LibraryHandle h = platform::open_library(library);
        return std::make_pair(h, platform::last_library_error());
    });
    while (opened.wait_for(20s) != std::future_status::ready) {
        ADD_FAILURE() << "the load still waits on the FIFO";
        const int writer = open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
        if (writer >= 0) {
            const char bytes[64] = {};
            if (write(writer, bytes, sizeof(bytes)) < 0) ADD_FAILURE() << std::strerror(errno);
            close(writer);
        }
    }
    return opened.get();
}

// Holds the FIFO open for writing from the load's open of it until the end
// of the scope, and writes nothing.
class SilentWriter {
public:
    explicit SilentWriter(const fs::path& fifo) : fifo_(fifo) {
        thread_ = std::thread([this] {
            tid_ = static_cast<int>(gettid());
            const int fd = open(fifo_.c_str(), O_WRONLY | O_CLOEXEC);
            std::unique_lock lock(mutex_);
            done_.wait(lock, [this] { return stop_; });
            if (fd >= 0) close(fd);
        });
        // The load finds a writer only once the thread waits in its open:
        // until then the FIFO has none.
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!in_open() && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~SilentWriter() {
        {
            std::lock_guard lock(mutex_);
            stop_ = true;
        }
        done_.notify_one();
        // A reader lets the writer's open go on when the load never opened the FIFO.
        const int reader = open(fifo_.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        thread_.join();
        if (reader >= 0) close(reader);
    }

private:
    // Whether the thread waits in openat (257 on x86-64), as /proc shows it.
    bool in_open() const {
        const int tid = tid_.load();
        if (tid == 0) return false;
        char line[32] = {};
        FILE* f = std::fopen(("/proc/self/task/" + std::to_string(tid) + "/syscall").c_str(), "r");
        if (!f) return false;
        const bool open_call = std::fgets(line, sizeof(line), f) && std::strncmp(line, "257 ", 4) == 0;
        std::fclose(f);
        return open_call;
    }

    fs::path fifo_;
    std::atomic<int> tid_{0};
    std::mutex mutex_;
    std::condition_variable done_;
    bool stop_ = false;
    std::thread thread_;
};

TEST_F(LibraryPaths, NoRegularFileIsRefusedWithoutWaiting) {
    const fs::path folder = dir_ / "Folder.offline.so", fifo = dir_ / "Fifo.offline.so",
                   device = dir_ / "Device.so", socket_path = dir_ / "Socket.so";
    fs::create_directory(folder);
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    fs::create_symlink("/dev/null", device);
    const int s = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    ASSERT_LT(socket_path.string().size(), sizeof(address.sun_path));
    std::strcpy(address.sun_path, socket_path.c_str());
    ASSERT_EQ(bind(s, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);

    for (const fs::path& path : {folder, fifo, device, fs::path("/dev/null"), socket_path}) {
        auto opened = std::async(std::launch::async, [&] {
            platform::LibraryHandle h = platform::open_library(path);
            return std::make_pair(h, platform::last_library_error());
        });
        if (opened.wait_for(20s) != std::future_status::ready) {
            ADD_FAILURE() << path << ": the open still waits";
            // A writer lets a reader's open of the FIFO go on.
            const int writer = open(path.c_str(), O_WRONLY | O_NONBLOCK);
            if (writer >= 0) close(writer);
        }
        const auto [handle, error] = opened.get();
        EXPECT_EQ(handle, nullptr) << path;
        EXPECT_EQ(error, path.string() + ": not a regular file") << path;
        platform::close_library(handle);
    }
    close(s);
}

// The type is that of the file a link leads to: a link to a library loads.
TEST_F(LibraryPaths, LinkToALibraryLoads) {
    Dl_info info{};
    ASSERT_NE(dladdr(reinterpret_cast<void*>(&std::fopen), &info), 0);
    ASSERT_NE(info.dli_fname, nullptr);
    const fs::path link = dir_ / "libc_link.so";
    fs::create_symlink(fs::canonical(info.dli_fname), link);
    platform::LibraryHandle h = platform::open_library(link);
    EXPECT_NE(h, nullptr) << platform::last_library_error();
    EXPECT_NE(platform::find_symbol(h, "fopen"), nullptr);
    platform::close_library(h);
}

int value_of(platform::LibraryHandle h) {
    const void* value = platform::find_symbol(h, "dynlib_test_value");
    return value != nullptr ? *static_cast<const int*>(value) : -1;
}

// Libraries loaded one after another, some held while the next loads, a
// file loaded twice, and a library that stays loaded after its close: each
// load gives the library of its own path.
TEST_F(LibraryPaths, EachLoadIsTheLibraryOfItsPath) {
    Dl_info info{};
    ASSERT_NE(dladdr(reinterpret_cast<void*>(&std::fopen), &info), 0);
    const fs::path libc_link = dir_ / "libc_link.so";
    fs::create_symlink(fs::canonical(info.dli_fname), libc_link);
    platform::close_library(platform::open_library(libc_link));

    platform::LibraryHandle one = platform::open_library(ZRV_TEST_LIB_1);
    ASSERT_NE(one, nullptr) << platform::last_library_error();
    EXPECT_EQ(value_of(one), 1);
    platform::LibraryHandle one_again = platform::open_library(ZRV_TEST_LIB_1);
    EXPECT_EQ(one_again, one);
    platform::close_library(one_again);
    platform::LibraryHandle two = platform::open_library(ZRV_TEST_LIB_2);
    ASSERT_NE(two, nullptr) << platform::last_library_error();
    EXPECT_EQ(value_of(two), 2);
    EXPECT_EQ(value_of(one), 1);
    platform::close_library(one);
    platform::close_library(two);
    two = platform::open_library(ZRV_TEST_LIB_2);
    EXPECT_EQ(value_of(two), 2);
    platform::close_library(two);
}

// A library that finds libdep.so beside it through $ORIGIN, in RUNPATH or
// in RPATH: its own folder is searched, and dladdr names both by the paths
// they were found at.
TEST_F(LibraryPaths, ALibraryFindsOneBesideItThroughItsOrigin) {
    for (const char* built : {ZRV_TEST_ORIGIN_RUNPATH, ZRV_TEST_ORIGIN_RPATH}) {
        SCOPED_TRACE(built);
        const fs::path folder = dir_ / fs::path(built).stem(), library = folder / "Foo.offline.so";
        fs::create_directory(folder);
        fs::copy_file(built, library);
        fs::copy_file(ZRV_TEST_DEP, folder / "libdep.so");
        ASSERT_EQ(dlopen("libdep.so", RTLD_LAZY | RTLD_NOLOAD), nullptr) << "libdep.so is loaded already";

        platform::LibraryHandle h = platform::open_library(library);
        ASSERT_NE(h, nullptr) << platform::last_library_error();
        auto* value = reinterpret_cast<int (*)()>(platform::find_symbol(h, "dynlib_origin_value"));
        ASSERT_NE(value, nullptr);
        EXPECT_EQ(value(), 70);
        for (auto [symbol, file] : {std::pair{"dynlib_origin_value", library},
                                    std::pair{"dynlib_dep_value", folder / "libdep.so"}}) {
            Dl_info info{};
            ASSERT_NE(dladdr(platform::find_symbol(h, symbol), &info), 0) << symbol;
            EXPECT_EQ(fs::path(info.dli_fname), file) << symbol;
        }
        platform::close_library(h);
    }
}

// A library it needs that is a FIFO does not hold the load either, in its
// open when nothing writes into it or in its read when a writer holds it
// open and writes nothing, whatever the kernel shows of the load's wait.
TEST_F(LibraryPaths, ANeededLibraryThatIsAFifoIsRefusedWithoutWaiting) {
    const fs::path library = dir_ / "Foo.offline.so", fifo = dir_ / "libdep.so";
    fs::copy_file(ZRV_TEST_ORIGIN_RUNPATH, library);
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    for (unsigned hidden : {0u, unsigned(ZRV_HIDE_WAIT_CHANNEL), unsigned(ZRV_HIDE_WAIT_CHANNEL | ZRV_HIDE_SYSCALL)}) {
        for (bool writer : {false, true}) {
            SCOPED_TRACE("hidden " + std::to_string(hidden) + (writer ? ", a writer that writes nothing" : ""));
            const HiddenFromLoader hide(hidden);
            std::optional<SilentWriter> silent;
            if (writer) silent.emplace(fifo);
            const auto [handle, error] = open_without_waiting(library, fifo);
            EXPECT_EQ(handle, nullptr);
            EXPECT_EQ(error, writer ? fifo.string() + ": not a regular file" : "libdep.so: not a regular file");
            platform::close_library(handle);
        }
    }
}

// A library loaded before that took the loader's wake signal, ignoring it or
// with a handler that restarts what it interrupts, leaves later loads
// guarded.
TEST_F(LibraryPaths, ALibraryThatTakesTheWakeSignalLeavesLaterLoadsGuarded) {
    const fs::path library = dir_ / "Foo.offline.so", fifo = dir_ / "libdep.so";
    fs::copy_file(ZRV_TEST_ORIGIN_RUNPATH, library);
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    for (const char* taker : {ZRV_TEST_SIGNAL_IGNORE, ZRV_TEST_SIGNAL_RESTART}) {
        SCOPED_TRACE(taker);
        platform::LibraryHandle taken = platform::open_library(taker);
        ASSERT_NE(taken, nullptr) << platform::last_library_error();
        const auto [handle, error] = open_without_waiting(library, fifo);
        EXPECT_EQ(handle, nullptr);
        EXPECT_EQ(error, "libdep.so: not a regular file");
        platform::close_library(handle);
        platform::close_library(taken);
    }
}

// A folder whose path holds what the system loader reads as its own ($LIB,
// $ORIGIN, ...) loads its library, which finds libdep.so beside it through
// its $ORIGIN and which dladdr names by a path to it.
TEST_F(LibraryPaths, AFolderWhosePathHoldsADollarLoadsItsLibrary) {
    for (const fs::path folder_name : {"$LIB", "$ORIGIN", "$PLATFORM", "${ORIGIN}", "$ORIGIN/mods", "a$LIB.b"}) {
        SCOPED_TRACE(folder_name);
        const fs::path folder = dir_ / folder_name, library = folder / "Foo.offline.so", dep = folder / "libdep.so";
        fs::create_directories(folder);
        fs::copy_file(ZRV_TEST_ORIGIN_RUNPATH, library);
        fs::copy_file(ZRV_TEST_DEP, dep);
        platform::LibraryHandle h = platform::open_library(library);
        ASSERT_NE(h, nullptr) << platform::last_library_error();
        auto* value = reinterpret_cast<int (*)()>(platform::find_symbol(h, "dynlib_origin_value"));
        ASSERT_NE(value, nullptr);
        EXPECT_EQ(value(), 70);
        for (auto [symbol, file] : {std::pair{"dynlib_origin_value", library}, std::pair{"dynlib_dep_value", dep}}) {
            Dl_info info{};
            ASSERT_NE(dladdr(platform::find_symbol(h, symbol), &info), 0) << symbol;
            EXPECT_TRUE(fs::equivalent(info.dli_fname, file)) << symbol << ": " << info.dli_fname;
        }
        EXPECT_EQ(platform::open_library(library), h);
        platform::close_library(h);
        platform::close_library(h);
        // The loader's messages name the folder as it is.
        fs::remove(dep);
        std::FILE* garbage = std::fopen(dep.c_str(), "w");
        ASSERT_NE(garbage, nullptr);
        std::fputs(std::string(256, 'x').c_str(), garbage);
        std::fclose(garbage);
        EXPECT_EQ(platform::open_library(library), nullptr);
        EXPECT_EQ(platform::last_library_error(), dep.string() + ": invalid ELF header");
    }
}

// A file name holding one of the loader's own tokens is refused with that
// token named; a "$" before any other name loads.
TEST_F(LibraryPaths, AFileNameHoldingALoaderTokenIsRefusedByName) {
    struct Case {
        const char* name;
        const char* token;  // empty: it loads
    };
    const Case cases[] = {{"$ORIGIN.so", "$ORIGIN"}, {"a${LIB}b.so", "${LIB}"}, {"m$PLATFORM.x.so", "$PLATFORM"},
                          {"a$b.so", ""}, {"$origin.so", ""}, {"$LIB_x.so", ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path library = dir_ / c.name;
        fs::copy_file(ZRV_TEST_DEP, library);
        platform::LibraryHandle h = platform::open_library(library);
        if (*c.token == '\0') {
            EXPECT_NE(h, nullptr) << platform::last_library_error();
        } else {
            EXPECT_EQ(h, nullptr);
            EXPECT_EQ(platform::last_library_error(),
                      library.string() + ": refused, since the file name holds \"" + c.token +
                          "\", which the system loader replaces by a value of its own; rename the file");
        }
        platform::close_library(h);
    }
}

// A library that stays loaded, loaded again and again with few descriptors
// to spare: no load keeps one, and the last load works as the first did.
TEST_F(LibraryPaths, LoadsOfALibraryThatStaysLoadedKeepNoDescriptor) {
    const auto open_descriptors = [] {
        std::vector<int> numbers;
        for (const auto& entry : fs::directory_iterator("/proc/self/fd")) {
            numbers.push_back(std::stoi(entry.path().filename().string()));
        }
        return numbers;
    };
    platform::LibraryHandle held = platform::open_library(ZRV_TEST_LIB_1);
    ASSERT_NE(held, nullptr) << platform::last_library_error();
    std::vector<int> before = open_descriptors();
    rlimit limit{};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &limit), 0);
    rlimit lowered = limit;
    lowered.rlim_cur = rlim_t(*std::max_element(before.begin(), before.end()) + 16);
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &lowered), 0);
    int loads = 0;
    for (; loads < 2000; ++loads) {
        platform::LibraryHandle h = platform::open_library(ZRV_TEST_LIB_1);
        platform::close_library(h);
        if (h != held) {
            ADD_FAILURE() << "load " << loads + 1 << ": " << (h == nullptr ? platform::last_library_error() : "");
            break;
        }
    }
    setrlimit(RLIMIT_NOFILE, &limit);
    EXPECT_EQ(loads, 2000);
    std::vector<int> after = open_descriptors();
    // The listing's own descriptor is among both.
    EXPECT_EQ(after.size(), before.size());
    platform::close_library(held);
}

// A library still loaded from a path whose file has since been replaced:
// the path loads the new file beside it, a path to the file by its name;
// also where the memory map is only read as text.
TEST_F(LibraryPaths, APathWhoseEarlierFileIsStillLoadedLoadsItsNewFile) {
    for (unsigned hidden : {0u, unsigned(ZRV_HIDE_MAP_QUERY)}) {
        SCOPED_TRACE(hidden);
        const HiddenFromLoader hide(hidden);
        const fs::path folder = dir_ / std::to_string(hidden), path = folder / "Replaced.so",
                       staged = folder / "staged.so";
        fs::create_directory(folder);
        fs::copy_file(ZRV_TEST_LIB_1, path);
        platform::LibraryHandle old = platform::open_library(path);
        ASSERT_EQ(value_of(old), 1) << platform::last_library_error();
        fs::copy_file(ZRV_TEST_LIB_2, staged);
        fs::rename(staged, path);
        platform::LibraryHandle replaced = platform::open_library(path);
        ASSERT_NE(replaced, nullptr) << platform::last_library_error();
        EXPECT_EQ(value_of(replaced), 2);
        EXPECT_EQ(value_of(old), 1);
        Dl_info info{};
        ASSERT_NE(dladdr(platform::find_symbol(replaced, "dynlib_test_value"), &info), 0);
        EXPECT_TRUE(fs::equivalent(info.dli_fname, path)) << info.dli_fname;
        EXPECT_EQ(platform::open_library(path), replaced);
        platform::close_library(replaced);
        platform::close_library(replaced);
        platform::close_library(old);
    }
}

void swap_with_a_fifo_while_loading(const fs::path& dir) {
    fs::create_directory(dir);
    const fs::path library = dir / "library.so", fifo = dir / "fifo", path = dir / "Swapped.so";
    fs::copy_file(ZRV_TEST_LIB_1, library);
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    fs::copy_file(library, path);

    std::atomic<bool> stop{false};
    std::thread swapper([&] {
        const fs::path staged = dir / "staged";
        for (int i = 0; i < 1'000'000 && !stop.load(); ++i) {
            const fs::path& next = i % 2 == 0 ? fifo : library;
            if (link(next.c_str(), staged.c_str()) != 0 || rename(staged.c_str(), path.c_str()) != 0) break;
        }
    });
    std::atomic<int> loads{0}, loaded{0}, refused{0};
    std::atomic<bool> done{false};
    std::string unexpected;
    std::thread loader([&] {
        const auto end = std::chrono::steady_clock::now() + 30s;
        for (int i = 0; i < 3000 && !stop.load() && std::chrono::steady_clock::now() < end; ++i) {
            platform::LibraryHandle h = platform::open_library(path);
            const std::string error = platform::last_library_error();
            if (h != nullptr && value_of(h) == 1) {
                ++loaded;
            } else if (h == nullptr && error == path.string() + ": not a regular file") {
                ++refused;
            } else if (unexpected.empty()) {
                unexpected = h != nullptr ? "another library" : error;
            }
            platform::close_library(h);
            ++loads;
        }
        done = true;
    });
    // Each load returns well within the wait; one that doesn't waits on
    // the FIFO, and a writer lets it go on.
    int seen = -1;
    auto last_progress = std::chrono::steady_clock::now();
    while (!done.load()) {
        std::this_thread::sleep_for(10ms);
        if (loads.load() != seen) {
            seen = loads.load();
            last_progress = std::chrono::steady_clock::now();
        } else if (std::chrono::steady_clock::now() - last_progress > 10s) {
            if (!stop.exchange(true)) ADD_FAILURE() << "load " << seen + 1 << " waits on the FIFO";
            const int writer = open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
            if (writer >= 0) close(writer);
        }
    }
    stop = true;
    loader.join();
    swapper.join();
    EXPECT_EQ(unexpected, "");
    EXPECT_EQ(loaded + refused, loads.load());
    std::printf("%d loads: %d loaded, %d refused\n", loads.load(), loaded.load(), refused.load());
}

// A library path that turns into a FIFO and back while it is loaded again
// and again: a load finds the library or refuses the FIFO, and none waits
// on the FIFO, also where the kernel does not name the wait.
TEST_F(LibraryPaths, PathSwappedWithAFifoNeverHoldsALoad) {
    for (unsigned hidden : {0u, unsigned(ZRV_HIDE_WAIT_CHANNEL)}) {
        SCOPED_TRACE(hidden);
        const HiddenFromLoader hide(hidden);
        swap_with_a_fifo_while_loading(dir_ / std::to_string(hidden));
    }
}

}  // namespace
