// Stack capture of other threads from several threads at once (the profiler
// and the stack dump share it), and reads of a sampled frame's code.
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "platform/faults.h"
#include "platform/thread.h"

// Exported, so that captures can name the frames.
[[gnu::noinline]] void zrv_faults_test_park(std::atomic<bool>* stop, std::atomic<uint32_t>* tid) {
    tid->store(platform::current_thread_id());
    while (!stop->load()) {
        std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
    asm volatile("" ::: "memory");  // keeps the frame
}

namespace {

// Under ThreadSanitizer its own thread never answers, so that every capture
// waits out its time-out for it: fewer rounds there.
#if defined(__SANITIZE_THREAD__)
constexpr int kRounds = 2;
#else
constexpr int kRounds = 20;
#endif

bool stack_holds(void* const* frames, int count, const char* symbol) {
    for (int i = 0; i < count; ++i) {
        char name[256];
        uint64_t offset = 0;
        if (platform::symbolize(frames[i], name, sizeof(name), &offset) && std::string(name).find(symbol) == 0) {
            return true;
        }
    }
    return false;
}

// Each capture sees the stack of the thread it names, also while another
// thread captures at the same time.
TEST(StackCapture, ConcurrentCapturesEachGetTheirOwnThreadsStack) {
    std::atomic<bool> stop{false};
    std::atomic<uint32_t> parked{0};
    std::thread park(zrv_faults_test_park, &stop, &parked);
    while (parked.load() == 0) std::this_thread::yield();
    std::atomic<int> wrong{0}, seen{0};
    auto capture = [&] {
        for (int round = 0; round < kRounds; ++round) {
            platform::for_each_other_thread_stack(
                [&](uint32_t tid, void* const* frames, int count) {
                    const bool holds = stack_holds(frames, count, "zrv_faults_test_park");
                    if (tid == parked.load()) {
                        ++seen;
                        wrong += holds ? 0 : 1;
                    } else if (holds) {
                        ++wrong;  // another thread's capture got the parked stack
                    }
                },
                32);
        }
    };
    // The test's own thread captures too: a thread blocked in a join answers
    // late under a sanitizer, which defers signals.
    std::thread other(capture);
    capture();
    other.join();
    stop = true;
    park.join();
    EXPECT_EQ(seen.load(), 2 * kRounds);
    EXPECT_EQ(wrong.load(), 0);
}

TEST(CodeBytes, ReadOnlyFromExecutableMappings) {
    const long page = sysconf(_SC_PAGESIZE);
    auto* p = static_cast<uint8_t*>(mmap(nullptr, size_t(page) * 3, PROT_READ | PROT_WRITE,
                                         MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
    ASSERT_NE(p, MAP_FAILED);
    p[page] = 0x0F;
    p[page + 1] = 0x05;
    ASSERT_EQ(mprotect(p, size_t(page), PROT_NONE), 0);
    ASSERT_EQ(mprotect(p + page, size_t(page), PROT_READ | PROT_EXEC), 0);
    uint8_t out[2] = {};
    EXPECT_TRUE(platform::read_code_bytes(p + page, out, 2));
    EXPECT_EQ(out[0], 0x0F);
    EXPECT_EQ(out[1], 0x05);
    EXPECT_FALSE(platform::read_code_bytes(p + page - 1, out, 2));  // starts in the no-access page
    EXPECT_FALSE(platform::read_code_bytes(p + 2 * page, out, 2));  // readable, not executable
    EXPECT_FALSE(platform::read_code_bytes(reinterpret_cast<void*>(uintptr_t(0x10)), out, 2));
    EXPECT_FALSE(platform::read_code_bytes(reinterpret_cast<void*>(~uintptr_t(0)), out, 2));
    munmap(p, size_t(page) * 3);
}

}  // namespace
