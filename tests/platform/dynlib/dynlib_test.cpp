// Native libraries by path: anything but a regular file is refused before
// the loader sees it, without waiting on it.
#include <gtest/gtest.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <future>
#include <string>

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

}  // namespace
