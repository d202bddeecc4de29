// Starting a program: the arguments reach it as they are, never through a
// shell.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "platform/process.h"

namespace {

namespace fs = std::filesystem;

TEST(StartProgram, ArgumentsReachTheProgramUnchanged) {
    const fs::path folder = fs::temp_directory_path() / ("zrv-process-" + std::to_string(::getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    // A shell would split, run or expand each of these.
    const fs::path file = folder / "a b; touch c $(touch d) `touch e` *";
    ASSERT_TRUE(platform::start_program({"touch", file.string()}));
    for (int i = 0; i < 200 && !fs::exists(file); i++) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_TRUE(fs::exists(file));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    size_t count = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(folder)) count++;
    EXPECT_EQ(count, 1u);
    fs::remove_all(folder);

    EXPECT_FALSE(platform::start_program({}));
    EXPECT_FALSE(platform::start_program({"zrv-no-such-program-here"}));
}

}  // namespace
