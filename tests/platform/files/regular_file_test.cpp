// The one open for files a user or a folder gives the program: a FIFO, a
// folder or a device is refused at once with its reason, through each of
// the ways of reading built on it.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "deadline.h"
#include "platform/files.h"

namespace fs = std::filesystem;

namespace {

// Compared word for word with the reported reason for the FIFO and both device links, so a change
// of wording in the platform code has to be made here too.
constexpr const char* kNotRegular = "it is not a regular file (a pipe, socket or device)";

class RegularFiles : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and the test's name keep runs at the same time apart. What an earlier run
        // left under this name goes first, as mkfifo fails on a path that exists.
        dir_ = fs::temp_directory_path() / ("zrv_regular_file_" + std::to_string(getpid()) + "_" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_ / "folder");
        ASSERT_EQ(mkfifo((dir_ / "fifo").c_str(), 0600), 0);
        // The devices are reached through links, so the check has to judge what a link points to
        // and not the link itself.
        fs::create_symlink("/dev/zero", dir_ / "zero");
        fs::create_symlink("/dev/null", dir_ / "null");
        std::ofstream(dir_ / "text", std::ios::binary) << "some text";
    }
    void TearDown() override { fs::remove_all(dir_); }

    struct Case {
        const char* name;
        const char* reason;  // empty: read
    };
    // SetUp creates each name except "missing", whose reason is the system's own text for ENOENT.
    static constexpr Case kCases[] = {
        {"fifo", kNotRegular},
        {"folder", "it is a folder, not a file"},
        {"zero", kNotRegular},
        {"null", kNotRegular},
        {"missing", "No such file or directory"},
        {"text", ""},
    };

    fs::path dir_;
};

TEST_F(RegularFiles, OnlyRegularFilesOpenAndNothingWaits) {
    for (const Case& c : kCases) {
        const fs::path path = dir_ / c.name;
        // Opening a FIFO that has no writer can block, and /dev/zero never ends, so a wrong open
        // would hang here instead of failing.
        zrvtest::ends_within(std::chrono::seconds(10), c.name, [&] {
            const bool readable = *c.reason == '\0';
            platform::RegularFile file;
            EXPECT_EQ(file.open(path), readable) << c.name;
            EXPECT_EQ(file.reason(), c.reason) << c.name;
            EXPECT_EQ(file.absent(), std::string(c.name) == "missing") << c.name;

            platform::RegularFileStream stream(path);
            EXPECT_EQ(stream.is_open(), readable) << c.name;
            EXPECT_EQ(stream.good(), readable) << c.name;
            const std::string streamed{std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>()};
            EXPECT_EQ(streamed, readable ? "some text" : "") << c.name;

            std::string whole, reason;
            EXPECT_EQ(platform::read_regular_file(path, 1024, whole, reason), readable) << c.name;
            EXPECT_EQ(reason, c.reason) << c.name;
            EXPECT_EQ(whole, readable ? "some text" : "") << c.name;
        });
    }
}

// A stream moved out of a function keeps its file and position.
TEST_F(RegularFiles, AMovedStreamReadsOn) {
    auto open = [&] { return platform::RegularFileStream(dir_ / "text"); };
    platform::RegularFileStream first = open();
    std::string word;
    first >> word;
    EXPECT_EQ(word, "some");
    // Reading "some" may already have buffered the whole file, so the move has to carry the buffer
    // and its position along for "text" to come next.
    platform::RegularFileStream second(std::move(first));
    second >> word;
    EXPECT_EQ(word, "text");
    EXPECT_FALSE(second >> word);
}

}  // namespace
