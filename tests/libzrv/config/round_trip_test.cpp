// The settings file fuzz target's round trip, replayed over inputs it met,
// many times in one process while a timer signal keeps interrupting the
// thread, as libFuzzer's own timer does; and the save writer's commits under
// the same timer, as they share the one commit path.
#include <gtest/gtest.h>

#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <string_view>

#include "config_round_trip.h"
#include "own_process.h"
#include "zrv/runtime.h"
#include "zrv/save.h"

namespace zrv::config {
namespace {

using namespace std::string_view_literals;

volatile sig_atomic_t g_alarms = 0;

// SIGALRM at the calling thread every `period_ns` (four times a millisecond
// by default) through a handler set without SA_RESTART, as libFuzzer sets
// its own: an interrupted system call returns EINTR. Puts the old handler
// back when done.
class InterruptingTimer {
public:
    explicit InterruptingTimer(long period_ns = 250000) {
        struct sigaction action = {};
        action.sa_flags = SA_SIGINFO;
        action.sa_sigaction = [](int, siginfo_t*, void*) { g_alarms = g_alarms + 1; };
        sigemptyset(&action.sa_mask);
        sigaction(SIGALRM, &action, &previous_);
        sigevent event = {};
        event.sigev_notify = SIGEV_THREAD_ID;
        event.sigev_signo = SIGALRM;
        event._sigev_un._tid = gettid();
        armed_ = timer_create(CLOCK_MONOTONIC, &event, &timer_) == 0;
        const itimerspec every = {{0, period_ns}, {0, period_ns}};
        armed_ = armed_ && timer_settime(timer_, 0, &every, nullptr) == 0;
    }
    ~InterruptingTimer() {
        timer_delete(timer_);
        sigaction(SIGALRM, &previous_, nullptr);
    }
    InterruptingTimer(const InterruptingTimer&) = delete;
    InterruptingTimer& operator=(const InterruptingTimer&) = delete;

    bool armed() const { return armed_; }

private:
    struct sigaction previous_ = {};
    timer_t timer_ = {};
    bool armed_ = false;
};

TEST(ConfigRoundTrip, FuzzInputsSurviveSaveAndReloadWhileSignalsArrive) {
    // The input that failed the fuzz target and its neighbours: numbers at
    // the edges of a double and of the stored integers, NULs raw and escaped
    // in keys and texts, bytes after the document.
    const std::string_view inputs[] = {
        "{\"rate\": 99999999999, \"gamm\0a\": 17.976931348623157e53}8 0trailing"sv,
        "{\"rate\": 99999999999, \"gamma\": 1.7976931348623157e308} trailing"sv,
        "{\"rate\": -2147483649, \"gamma\": 1.7976931348623159e308}"sv,
        "{\"gamma\": 4.9406564584124654e-324, \"rate\": 1e-400, \"ds\": 4294967295.9}"sv,
        "{\"gamm\\u0000a\": 1, \"name\": \"a\\u0000b\", \"ds\": 4294967296}"sv,
        "{\"mode\": \"SEVEN\", \"rate\": 2147483647.5, \"gamma\": -0.0}\0trailing"sv,
        "{\"storage\": {\"rate\": 300, \"gamma\": 2.5e-308, \"mode\": \"Seven\"}}8 0trailing"sv,
        "\0"sv,
    };
    const std::filesystem::path scratch = test::make_round_trip_scratch();
    ASSERT_FALSE(scratch.empty());
    std::string failure;
    // Each unreadable input says so on stderr; only the last lines matter.
    testing::internal::CaptureStderr();
    {
        InterruptingTimer timer;
        ASSERT_TRUE(timer.armed());
        for (int pass = 0; pass < 200 && failure.empty(); pass++) {
            for (size_t i = 0; i < std::size(inputs) && failure.empty(); i++) {
                const auto* data = reinterpret_cast<const uint8_t*>(inputs[i].data());
                for (bool mod : {false, true}) {
                    std::string problem = test::round_trip(scratch, mod, data, inputs[i].size());
                    if (!problem.empty()) {
                        failure = "pass " + std::to_string(pass) + ", input " + std::to_string(i) +
                                  (mod ? ", mod store: " : ", page store: ") + problem;
                        break;
                    }
                }
            }
        }
    }
    const std::string log = testing::internal::GetCapturedStderr();
    std::error_code ec;
    std::filesystem::remove_all(scratch, ec);
    EXPECT_EQ(failure, "") << log.substr(log.size() > 600 ? log.size() - 600 : 0);
    EXPECT_GT(g_alarms, 0);
}

// Every save commit succeeds while the signal keeps interrupting its calls.
TEST(ConfigRoundTrip, SaveCommitsSurviveSignals) {
    // Made and removed in the child, which runs the test again from its start.
    std::filesystem::path scratch;
    zrvtest::in_own_process(
        [&] {
            scratch = test::make_round_trip_scratch();
            ASSERT_FALSE(scratch.empty());
            set_app_folder_path(scratch);
            set_save_type(SaveType::AllowAll);
            save::init_saves(nullptr);
            int failed = 0;
            const int before = g_alarms;
            testing::internal::CaptureStderr();
            {
                InterruptingTimer timer(200000);
                ASSERT_TRUE(timer.armed());
                for (int i = 0; i < 300; i++) {
                    failed += save::write_save_file() ? 0 : 1;
                }
            }
            const std::string log = testing::internal::GetCapturedStderr();
            EXPECT_EQ(failed, 0) << log.substr(0, 600);
            EXPECT_GT(g_alarms, before);
        },
        [&] {
            quit();
            save::join_save_thread();
            std::error_code ec;
            if (!scratch.empty()) std::filesystem::remove_all(scratch, ec);
        });
}

}  // namespace
}  // namespace zrv::config
