/*
 * Runs fibers through the platform layer's calls and checks what has to outlast a switch: locals,
 * stack contents, rounding mode and fiber-local values. Threads become fibers only inside a
 * std::thread made for the test or in a death test's child, so the runner's own thread is never
 * converted. A test and its fibers usually share a state struct passed as the entry argument,
 * holding the handles to switch to and the results. Control moves between them only at
 * switch_to_fiber, so that struct needs no lock. Entry functions never return; they loop until
 * their fiber is deleted while suspended.
 */
#include "platform/fiber.h"

#include <sys/resource.h>

#include <cerrno>
#include <cfenv>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace {

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
// The test is nested because a preprocessor without __has_feature cannot parse its call, even
// after a defined() check on the same line.
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

// 0x40000 bytes are 256 KiB. Other sizes here depend on it: run_deep's 200 KiB buffer must fit,
// and run_overflow's array of 0x42000 bytes must not.
constexpr size_t kStack = 0x40000;

// Two fibers and the thread's own take turns and log where they are.
struct PingPong {
    platform::Fiber main = nullptr;
    platform::Fiber a = nullptr;
    platform::Fiber b = nullptr;
    std::string log;
};

// One entry from main gives a full round: a logs, b logs, a logs again, then main resumes.
[[noreturn]] void run_a(void* p) {
    auto* s = static_cast<PingPong*>(p);
    for (int i = 0;; ++i) {
        int local = i * 10;  // must survive the switches
        s->log += "a" + std::to_string(i);
        platform::switch_to_fiber(s->b);
        // The digit is worked out from the local rather than from i: in round 2 local is 20 and
        // this logs "A2", so a damaged stack slot would show in the log.
        s->log += "A" + std::to_string(local / 10);
        platform::switch_to_fiber(s->main);
    }
}

// Switches back only to a, never to main, so its counter advances once for each round of a.
[[noreturn]] void run_b(void* p) {
    auto* s = static_cast<PingPong*>(p);
    for (int i = 0;; ++i) {
        s->log += "b" + std::to_string(i);
        platform::switch_to_fiber(s->a);
    }
}

TEST(Fiber, ThreadConvertsOnceAndFibersResumeWhereTheyLeft) {
    std::thread([] {
        EXPECT_EQ(platform::current_fiber(), nullptr);
        PingPong s;
        s.main = platform::convert_thread_to_fiber();
        ASSERT_NE(s.main, nullptr);
        EXPECT_EQ(platform::convert_thread_to_fiber(), s.main);
        EXPECT_EQ(platform::current_fiber(), s.main);
        // Counted after the conversion and compared as a difference, so the result does not depend
        // on whether the initial fiber is included.
        const size_t live = platform::live_fiber_count();
        s.a = platform::create_fiber(kStack, run_a, &s);
        s.b = platform::create_fiber(kStack, run_b, &s);
        ASSERT_NE(s.a, nullptr);
        ASSERT_NE(s.b, nullptr);
        EXPECT_EQ(platform::live_fiber_count(), live + 2);
        for (int round = 0; round < 3; ++round) {
            platform::switch_to_fiber(s.a);
            EXPECT_EQ(platform::current_fiber(), s.main);
            s.log += "|";
        }
        EXPECT_EQ(s.log, "a0b0A0|a1b1A1|a2b2A2|");
        // Switching to oneself does nothing.
        platform::switch_to_fiber(s.main);
        // Both are suspended mid-loop; deleting them releases the stacks as they are.
        platform::delete_fiber(s.a);
        platform::delete_fiber(s.b);
        EXPECT_EQ(platform::live_fiber_count(), live);
        // Deleting the initial fiber's record only forgets it.
        platform::delete_fiber(s.main);
        EXPECT_EQ(platform::current_fiber(), s.main);
    }).join();
}

// A new fiber's stack is a usable 256 KiB.
struct DeepState {
    platform::Fiber main = nullptr;
    uint64_t sum = 0;
};

// The buffer takes 204800 of the stack's 262144 bytes, leaving 57344 for everything else. It is
// volatile so that the writes and reads really reach the stack.
[[noreturn]] void run_deep(void* p) {
    auto* s = static_cast<DeepState*>(p);
    volatile uint8_t buffer[200 * 1024];
    for (size_t i = 0; i < sizeof(buffer); i += 512) {
        // One write every 512 bytes makes 400 in all. i >> 9 runs from 0 to 399 and wraps at 256,
        // so the sum comes to 42936.
        buffer[i] = uint8_t(i >> 9);
    }
    for (size_t i = 0; i < sizeof(buffer); i += 512) {
        s->sum += buffer[i];
    }
    for (;;) {
        platform::switch_to_fiber(s->main);
    }
}

TEST(Fiber, StackHoldsMostOfItsSize) {
    std::thread([] {
        DeepState s;
        s.main = platform::convert_thread_to_fiber();
        platform::Fiber f = platform::create_fiber(kStack, run_deep, &s);
        platform::switch_to_fiber(f);
        uint64_t expected = 0;
        for (size_t i = 0; i < 200 * 1024; i += 512) {
            expected += uint8_t(i >> 9);
        }
        EXPECT_EQ(s.sum, expected);
        platform::delete_fiber(f);
    }).join();
}

// Fibers of different threads run at the same time without meeting.
TEST(Fiber, ThreadsKeepTheirOwnFibers) {
    std::vector<std::thread> threads;
    // Sized before the threads start, so each writes its own element without a lock and nothing
    // reallocates.
    std::vector<std::string> logs(4);
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([t, &logs] {
            PingPong s;
            s.main = platform::convert_thread_to_fiber();
            s.a = platform::create_fiber(kStack, run_a, &s);
            s.b = platform::create_fiber(kStack, run_b, &s);
            for (int round = 0; round < 200; ++round) {
                platform::switch_to_fiber(s.a);
            }
            platform::delete_fiber(s.a);
            platform::delete_fiber(s.b);
            // The last of 200 rounds has i = 199, and its three entries of four characters make up
            // these 12.
            logs[size_t(t)] = s.log.substr(s.log.size() - 12);
        });
    }
    for (auto& th : threads) {
        th.join();
    }
    for (const auto& log : logs) {
        EXPECT_EQ(log, "a199b199A199");
    }
}

// The rounding mode is callee-saved state: each fiber keeps its own across
// switches.
struct RoundingRun {
    platform::Fiber main = nullptr;
    // -1 is no rounding mode, so a fiber that never resumed fails the check.
    int seen_again = -1;
    double third_again = 0;
};

// The volatile operands keep the division at run time; folded by the compiler, it would ignore the
// current mode. To nearest, 1/3 gives the same double as downward, so only upward stands apart.
double third() {
    volatile double one = 1.0;
    volatile double three = 3.0;
    return one / three;  // through SSE: the MXCSR's mode
}

[[noreturn]] void run_rounding(void* p) {
    auto* r = static_cast<RoundingRun*>(p);
    std::fesetround(FE_UPWARD);
    platform::switch_to_fiber(r->main);
    r->seen_again = std::fegetround();  // the x87 control word's mode
    r->third_again = third();
    for (;;) {
        platform::switch_to_fiber(r->main);
    }
}

TEST(Fiber, EachFiberKeepsItsOwnRoundingMode) {
    std::thread([] {
        RoundingRun r;
        r.main = platform::convert_thread_to_fiber();
        platform::Fiber fiber = platform::create_fiber(kStack, run_rounding, &r);
        std::fesetround(FE_TONEAREST);
        const double nearest = third();
        std::fesetround(FE_UPWARD);
        const double upward = third();
        // The thread enters the fiber in a mode other than the fiber's upward, so a mode leaking
        // out shows in the checks after the switch.
        std::fesetround(FE_DOWNWARD);
        const double downward = third();
        ASSERT_NE(upward, downward);
        platform::switch_to_fiber(fiber);
        EXPECT_EQ(std::fegetround(), FE_DOWNWARD);
        EXPECT_EQ(third(), downward);
        // Changed again while the fiber is suspended: the fiber must still wake in upward, and
        // this thread must get nearest back.
        std::fesetround(FE_TONEAREST);
        platform::switch_to_fiber(fiber);
        EXPECT_EQ(r.seen_again, FE_UPWARD);
        EXPECT_EQ(r.third_again, upward);
        EXPECT_EQ(std::fegetround(), FE_TONEAREST);
        EXPECT_EQ(third(), nearest);
        platform::delete_fiber(fiber);
    }).join();
}

// Fiber-local values: a fiber's own, the thread's shared with its initial
// fiber, and each released once, when its fiber is deleted or its thread
// ends.
std::vector<std::string> g_released;
// Copies the text into the log before freeing the string, so the tests can compare it afterwards.
void release_value(void* value) {
    g_released.push_back(*static_cast<std::string*>(value));
    delete static_cast<std::string*>(value);
}

struct FlsRun {
    uint32_t slot = 0;
    platform::Fiber main = nullptr;
    std::string seen;
};

[[noreturn]] void run_fls(void* p) {
    auto* r = static_cast<FlsRun*>(p);
    r->seen = platform::fls_get_value(r->slot) == nullptr ? "empty" : "inherited";
    // The slot now owns the string; release_value frees it.
    platform::fls_set_value(r->slot, new std::string("fiber"));
    platform::switch_to_fiber(r->main);
    for (;;) {
        platform::switch_to_fiber(r->main);
    }
}

TEST(Fiber, LocalValuesGoWithTheirFiberOrThread) {
    // The log is global, so a repeated run would otherwise start with old entries.
    g_released.clear();
    const uint32_t slot = platform::fls_alloc(release_value);
    ASSERT_NE(slot, platform::kFlsOutOfIndexes);
    EXPECT_FALSE(platform::fls_set_value(platform::kFlsSlots, nullptr));
    EXPECT_EQ(platform::fls_get_value(platform::kFlsSlots), nullptr);
    std::thread([slot] {
        platform::fls_set_value(slot, new std::string("thread"));
        // The conversion happens in this initializer, after the thread has set its value, which is
        // the order the next check needs.
        FlsRun r{slot, platform::convert_thread_to_fiber(), {}};
        // The initial fiber keeps the value the thread set before.
        EXPECT_EQ(*static_cast<std::string*>(platform::fls_get_value(slot)), "thread");
        platform::Fiber fiber = platform::create_fiber(kStack, run_fls, &r);
        platform::switch_to_fiber(fiber);
        EXPECT_EQ(r.seen, "empty");
        EXPECT_EQ(*static_cast<std::string*>(platform::fls_get_value(slot)), "thread");
        EXPECT_TRUE(g_released.empty());
        platform::delete_fiber(fiber);
        // The release has to happen before delete_fiber returns, and must leave the thread's value
        // alone.
        EXPECT_EQ(g_released, std::vector<std::string>{"fiber"});
    }).join();
    EXPECT_EQ(g_released, (std::vector<std::string>{"fiber", "thread"}));
}

[[noreturn]] void run_overflow(void*) {
    // Touches its frame downwards, page by page, into the guard page.
    volatile uint8_t big[0x40000 + 0x2000];
    // The array is 8 KiB larger than the stack. Going from the highest index down reaches the
    // pages in the order a growing stack would, so the stores cannot jump past the guard page.
    for (size_t i = sizeof(big); i-- > 0;) {
        big[i] = uint8_t(i);
    }
    for (;;) {
    }
}

TEST(FiberDeathTest, GuardPageStopsAnOverflow) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            platform::convert_thread_to_fiber();
            platform::switch_to_fiber(platform::create_fiber(kStack, run_overflow, nullptr));
        },
        "");
}

// Gives create_fiber a valid entry point; the creation is expected to fail, so it is not entered.
[[noreturn]] void never_run(void*) {
    for (;;) {
    }
}

TEST(FiberDeathTest, CreationFailureGivesTheSystemError) {
    if (kSanitized) {
        GTEST_SKIP() << "sanitizers reserve address space of their own";
    }
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The limit covers the whole process, so it is set only in the child. Status 3 needs both a
    // null fiber and ENOMEM; anything else exits with 4.
    EXPECT_EXIT(
        {
            rlimit limit{};
            getrlimit(RLIMIT_AS, &limit);
            limit.rlim_cur = 0;  // no new mapping can succeed
            setrlimit(RLIMIT_AS, &limit);
            platform::convert_thread_to_fiber();
            platform::Fiber f = platform::create_fiber(kStack, never_run, nullptr);
            std::_Exit(f == nullptr && platform::last_fiber_error() == ENOMEM ? 3 : 4);
        },
        testing::ExitedWithCode(3), "");
}

}  // namespace
