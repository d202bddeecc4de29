#include <gtest/gtest.h>

#include <sched.h>
#include <sys/resource.h>

#include <thread>

#include "dlr/gpu_core/thread.h"
#include "dlr/gpu_core/timer.h"
#include "dlr/common/utf8.h"
#include "platform/thread.h"

using DLR::ProfilingTimer;
using DLR::Thread;

namespace {

template <typename F>
void onNewThread(F f) {
    std::thread t(f);
    t.join();
}

int currentNice() {
    errno = 0;
    return getpriority(PRIO_PROCESS, platform::current_thread_id());
}

}  // namespace

TEST(Thread, NamesFitTheSystemLimit) {
    for (const char *name : {"DLR Buffer", "DLR Workload", "DLR Idle", "DLR Present", "DLR Texture", "DLR Shader", "DLR Stream"}) {
        onNewThread([name] {
            Thread::setCurrentThreadName(name);
            EXPECT_EQ(platform::get_current_thread_name(), name);
        });
    }
    // Cut at 15 bytes, never inside a character.
    EXPECT_EQ(Thread::systemThreadName("Framebuffer Graphics"), "Framebuffer Gra");
    EXPECT_EQ(Thread::systemThreadName("DLR Stream Wo\xE2\x82\xAC"), "DLR Stream Wo");
    EXPECT_EQ(Thread::systemThreadName("DLR Stream Wo\xC3\xB6"), "DLR Stream Wo\xC3\xB6");
    EXPECT_EQ(Thread::systemThreadName("12345678901234\xE2\x82\xAC"), "12345678901234");
    onNewThread([] {
        Thread::setCurrentThreadName("Framebuffer Graphics");
        EXPECT_EQ(platform::get_current_thread_name(), "Framebuffer Gra");
        EXPECT_THROW(Thread::setCurrentThreadName("bad \x80 name"), win32::Utf8ConversionException);
    });
}

TEST(Thread, Priorities) {
    onNewThread([] {
        // Idle is the lowest priority of the normal policy, not the idle
        // policy, under which a busy machine all but never runs the thread.
        Thread::setCurrentThreadPriority(Thread::Priority::Idle);
        EXPECT_EQ(sched_getscheduler(0), SCHED_OTHER);
        EXPECT_EQ(currentNice(), 19);
        EXPECT_EQ(Thread::niceValue(Thread::Priority::Idle), 19);
    });
    onNewThread([] {
        // A thread another library put under the idle policy goes back to
        // the normal policy.
        sched_param param{};
        ASSERT_EQ(sched_setscheduler(0, SCHED_IDLE, &param), 0);
        Thread::setCurrentThreadPriority(Thread::Priority::Low);
        EXPECT_EQ(sched_getscheduler(0), SCHED_OTHER);
        EXPECT_EQ(currentNice(), Thread::niceValue(Thread::Priority::Low));
    });
    onNewThread([] {
        // The nice value is set, not added to the one the thread had.
        Thread::setCurrentThreadPriority(Thread::Priority::Low);
        EXPECT_EQ(currentNice(), Thread::niceValue(Thread::Priority::Low));
        EXPECT_GT(Thread::niceValue(Thread::Priority::Low), 0);
        Thread::setCurrentThreadPriority(Thread::Priority::Lowest);
        EXPECT_GT(currentNice(), Thread::niceValue(Thread::Priority::Low));
    });
    EXPECT_LT(Thread::niceValue(Thread::Priority::Highest), Thread::niceValue(Thread::Priority::High));
    EXPECT_LT(Thread::niceValue(Thread::Priority::High), 0);
    EXPECT_EQ(Thread::niceValue(Thread::Priority::Normal), 0);
    EXPECT_EQ(Thread::niceValue(static_cast<Thread::Priority>(42)), 0);
}

TEST(Timer, MeasuresElapsedTime) {
    DLR::Timer timer;
    Thread::sleepMilliseconds(5);
    const int64_t us = timer.elapsedMicroseconds();
    EXPECT_GE(us, 5000);
    EXPECT_GE(timer.elapsedMilliseconds(), 5.0);
    EXPECT_LT(timer.elapsedSeconds(), 10.0);
}

TEST(ProfilingTimer, RingAccumulationAndAverage) {
    ProfilingTimer timer(4);
    EXPECT_EQ(timer.size(), 4u);
    EXPECT_EQ(timer.startTime, 0);

    // A fresh timer's first logAndRestart stores about 0 and starts timing.
    timer.logAndRestart();
    EXPECT_EQ(timer.index, 1u);
    EXPECT_LT(timer.data()[0], 1.0);
    EXPECT_NE(timer.startTime, 0);
    Thread::sleepMilliseconds(2);
    timer.logAndRestart();
    EXPECT_GE(timer.data()[1], 2.0);

    // Two start/end pairs gathered into one sample.
    timer.reset();
    timer.start();
    Thread::sleepMilliseconds(1);
    const int64_t first = timer.end();
    EXPECT_EQ(timer.startTime, 0);
    timer.start();
    Thread::sleepMilliseconds(1);
    const int64_t second = timer.end();
    EXPECT_NEAR(timer.accumulated, static_cast<double>(first + second) / 1e3, 1e-9);
    timer.log();
    EXPECT_EQ(timer.data()[2], timer.accumulated);

    // After `size` logs the ring wraps to slot 0.
    timer.addValue(8.0);
    EXPECT_EQ(timer.index, 0u);
    timer.addValue(4.0);
    EXPECT_EQ(timer.index, 1u);
    EXPECT_EQ(timer.data()[0], 4.0);
    ProfilingTimer fresh(120);
    fresh.addValue(12.0);
    EXPECT_DOUBLE_EQ(fresh.average(), 0.1);  // the zeros of the unfilled ring count
}
