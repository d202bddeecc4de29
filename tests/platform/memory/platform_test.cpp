/*
 * Checks the platform layer against the running system: page states and protections, path rules,
 * thread names and signal stacks. The memory tests take one reserved range through its changes and
 * look at it after each step, by query or by reading the bytes. The write that must crash runs in
 * a child process, so the test itself goes on. The signal stack tests use fresh threads, because
 * such a stack belongs to a single thread.
 */
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <thread>

#include "platform/env.h"
#include "platform/memory.h"
#include "platform/paths.h"
#include "platform/thread.h"

namespace {

TEST(PlatformMemory, GuestWindowStatesAndProtections) {
    // Of the 4 GiB window only the first 512 MiB become writable: kRw - 1 is the last byte that
    // takes a write, and base + kRw the first without access.
    constexpr size_t kWindow = size_t(1) << 32, kRw = size_t(512) << 20;
    auto* base = static_cast<uint8_t*>(platform::reserve_no_access(kWindow));
    ASSERT_NE(base, nullptr);
    ASSERT_TRUE(platform::protect_read_write(base, kRw));
    base[kRw - 1] = 7;
    platform::RegionInfo info{};
    // The address need not lie at the start of a page or range.
    ASSERT_TRUE(platform::query_region(base + 100, &info));
    EXPECT_EQ(info.state, platform::RegionState::Committed);
    EXPECT_EQ(info.protect, platform::RegionProtect::ReadWrite);
    ASSERT_TRUE(platform::query_region(base + kRw, &info));
    EXPECT_EQ(info.protect, platform::RegionProtect::NoAccess);
    // Takes 4 KiB out of the middle of the writable part, so one range now holds pieces with
    // different protections.
    ASSERT_TRUE(platform::protect_no_access(base + 4096, 4096));
    ASSERT_TRUE(platform::query_region(base + 4096, &info));
    EXPECT_EQ(info.protect, platform::RegionProtect::NoAccess);

    ASSERT_TRUE(platform::release(base, kWindow));
    ASSERT_TRUE(platform::query_region(base + 100, &info));
    EXPECT_EQ(info.state, platform::RegionState::Free);
    // A released window still gets an answer, Free, while an ordinary stack variable gets none,
    // although its memory is mapped.
    int x = 0;
    EXPECT_FALSE(platform::query_region(&x, &info));
    // The addresses stay reserved: a new reservation does not reuse them.
    void* again = platform::reserve_no_access(4096);
    EXPECT_TRUE(again < base || again >= base + kWindow);
}

TEST(PlatformMemory, ZeroedRangeTakesWritesOnlyWhereMadeWritable) {
    constexpr size_t kSize = size_t(64) << 20, kPart = 1 << 16;
    auto* base = static_cast<uint8_t*>(platform::reserve_zeroed(kSize));
    ASSERT_NE(base, nullptr);
    // An OR of the bytes is 0 only when each of them is 0, so one check covers the start, middle
    // and end.
    EXPECT_EQ(base[0] | base[kSize / 2] | base[kSize - 1], 0);
    ASSERT_TRUE(platform::protect_read_write(base + kPart, kPart));
    base[kPart] = 5;
    base[2 * kPart - 1] = 6;
    EXPECT_EQ(base[kPart] + base[2 * kPart - 1], 11);
    ASSERT_TRUE(platform::reset_zeroed(base + kPart, kPart));
    EXPECT_EQ(base[kPart] | base[2 * kPart - 1], 0) << "given back, it reads as zeros again";
    EXPECT_EXIT(
        {
            std::signal(SIGSEGV, SIG_DFL);  // not a fault handler another test left
            *static_cast<volatile uint8_t*>(base + kPart) = 1;
        },
        testing::KilledBySignal(SIGSEGV), "")
        << "and takes no writes";
    EXPECT_TRUE(platform::unreserve(base, kSize));
}

TEST(PlatformPaths, SafePathComponents) {
    for (const char* ok : {"sfs", "steel.fist", "mod-1_2", "a b"}) EXPECT_TRUE(platform::is_safe_path_component(ok)) << ok;
    for (const char* bad : {"", ".", "..", "a/b", "/abs", "a\\b", "c:"}) EXPECT_FALSE(platform::is_safe_path_component(bad)) << bad;
    // The length is given because a plain C string would end at the zero byte, and only the
    // acceptable "a" would be checked.
    EXPECT_FALSE(platform::is_safe_path_component(std::string_view("a\0b", 3)));
}

TEST(PlatformPaths, DataFolderFollowsXdg) {
    setenv("XDG_DATA_HOME", "/tmp/xdg-test", 1);
    EXPECT_EQ(platform::local_app_data_folder(), "/tmp/xdg-test");
    // A relative XDG_DATA_HOME is ignored, and the folder then comes from HOME.
    setenv("XDG_DATA_HOME", "relative/ignored", 1);
    setenv("HOME", "/home/someone", 1);
    EXPECT_EQ(platform::local_app_data_folder(), "/home/someone/.local/share");
    EXPECT_FALSE(platform::program_path().empty());
    EXPECT_EQ(platform::program_path().parent_path(), platform::program_folder());
}

TEST(PlatformThread, NamesAndIds) {
    std::thread t([] {
        platform::set_current_thread_name("Game Thread 12345678");
        // Linux keeps 15 bytes of a thread name and a terminator, so the 20 characters set above
        // are cut after "123".
        EXPECT_EQ(platform::get_current_thread_name(), "Game Thread 123");
        EXPECT_NE(platform::current_thread_id(), 0u);
    });
    uint32_t mine = platform::current_thread_id();
    t.join();
    EXPECT_EQ(mine, platform::current_thread_id());
    EXPECT_FALSE(platform::get_env("ZRV_SURELY_NOT_SET_ANYWHERE").has_value());
}

}  // namespace

#include <signal.h>

#include "platform/faults.h"

namespace {

TEST(PlatformFaults, AltStackIsKeptWhenOneIsThereAndOursIsFreedAtThreadEnd) {
    std::thread with_own([] {
        static char own[256 * 1024];
        stack_t ss{};
        ss.ss_sp = own;
        ss.ss_size = sizeof(own);
        ASSERT_EQ(sigaltstack(&ss, nullptr), 0);
        platform::ensure_alt_signal_stack();
        stack_t now{};
        sigaltstack(nullptr, &now);
        EXPECT_EQ(now.ss_sp, static_cast<void*>(own));
        // Takes the stack off the thread again before the thread ends.
        ss.ss_flags = SS_DISABLE;
        sigaltstack(&ss, nullptr);
    });
    with_own.join();
    for (int i = 0; i < 20; ++i) {
        std::thread t([] {
            platform::ensure_alt_signal_stack();
            stack_t now{};
            sigaltstack(nullptr, &now);
            EXPECT_EQ(now.ss_flags & SS_DISABLE, 0);
            EXPECT_GE(now.ss_size, size_t(64 * 1024));
        });
        t.join();
    }
}

}  // namespace
