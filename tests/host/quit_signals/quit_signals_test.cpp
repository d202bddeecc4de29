// The program's end on SIGTERM, SIGINT and SIGHUP, each case in a process
// of its own: the first signal asks the runtime to quit and the exit then
// dies of it; a second one ends the process at once, as does any once the
// end has begun; SIGQUIT keeps its default, and a signal ignored from the
// start stays ignored.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "host/quit_signals.h"
#include "zrv/runtime.h"

namespace {

// Whether the runtime was asked to quit within the time.
bool quit_asked() {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!zrv::exit_requested() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return zrv::exit_requested();
}

class QuitSignals : public ::testing::Test {
protected:
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

TEST_F(QuitSignals, TheFirstQuitsAndTheExitDiesOfIt) {
    for (const int number : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(strsignal(number));
        EXPECT_EXIT(
            {
                host::end_by_quit_signal_at_exit();
                host::catch_quit_signals();
                raise(number);
                if (!quit_asked()) std::_Exit(2);
                if (host::quit_signal() != number) std::_Exit(3);
                std::exit(0);
            },
            ::testing::KilledBySignal(number), "");
    }
}

TEST_F(QuitSignals, ASecondEndsAtOnce) {
    EXPECT_EXIT(
        {
            host::catch_quit_signals();
            raise(SIGTERM);
            if (!quit_asked()) std::_Exit(2);
            raise(SIGINT);
            std::_Exit(0);
        },
        ::testing::KilledBySignal(SIGINT), "");
}

// Once the end has begun (the program's saves done, or main returned and
// statics on their way out) the runtime is asked nothing more: the signal's
// default action ends the process there and then.
TEST_F(QuitSignals, OnceTheEndHasBegunOneEndsAtOnceAndAsksNoQuit) {
    static const auto signal_then_report = [] {
        raise(SIGTERM);
        std::_Exit(quit_asked() ? 2 : 3);
    };
    EXPECT_EXIT(
        {
            host::catch_quit_signals();
            host::end_quit_signals_at_once();
            signal_then_report();
        },
        ::testing::KilledBySignal(SIGTERM), "")
        << "with the end marked";
    // Registered before the program's own handler, so run after it.
    EXPECT_EXIT(
        {
            std::atexit([] { signal_then_report(); });
            host::end_by_quit_signal_at_exit();
            host::catch_quit_signals();
            std::exit(0);
        },
        ::testing::KilledBySignal(SIGTERM), "")
        << "during the exit";
}

TEST_F(QuitSignals, SigquitAndAnIgnoredSignalAreLeftAlone) {
    EXPECT_EXIT(
        {
            const rlimit no_core{};
            setrlimit(RLIMIT_CORE, &no_core);
            host::catch_quit_signals();
            raise(SIGQUIT);
            std::_Exit(0);
        },
        ::testing::KilledBySignal(SIGQUIT), "");
    // The ignored SIGHUP goes unseen: the quit that follows is SIGTERM's.
    EXPECT_EXIT(
        {
            signal(SIGHUP, SIG_IGN);
            host::catch_quit_signals();
            raise(SIGHUP);
            raise(SIGTERM);
            std::_Exit(quit_asked() && host::quit_signal() == SIGTERM ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

}  // namespace
