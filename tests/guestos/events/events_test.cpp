// The Gfx, task and VI threads while no game runs (the launcher phase).
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <semaphore>

#include "events_fixture.h"
#include "guestos/error_handling.h"
#include "guestos/guestos.h"
#include "guestos/timers.h"
#include "zrv/runtime.h"

namespace guestos::test {
namespace {

using namespace std::chrono_literals;
using clock = std::chrono::steady_clock;

class LauncherEventsTest : public EventsTest {
protected:
    void SetUp() override {
        ASSERT_FALSE(zrv::is_game_started());
        EventsTest::SetUp();
    }
};

// A mode record that does not lie whole inside guest memory would fault the
// retrace thread: it is reported once and the mode stays as it was.
TEST_F(EventsTest, ModeRecordOutsideGuestMemoryIsIgnored) {
    set_dummy_vi_frame(false);
    const ViState before = get_next_vi_state();
    testing::internal::CaptureStderr();
    for (uint32_t mode : {0x7FFFFFF0u, 0xA0000000u - vi_mode_field::size + 4, 0x80100002u, 0xC0000000u}) {
        set_vi_mode(rdram(), mode);
        EXPECT_EQ(get_next_vi_state().mode, before.mode) << std::hex << mode;
        EXPECT_EQ(get_next_vi_state().control, before.control) << std::hex << mode;
    }
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err, "[WARN] Ignoring a video mode record at 0x7FFFFFF0, outside guest memory\n");
    set_vi_mode(rdram(), 0xA0000000u - vi_mode_field::size);  // the last whole record
    EXPECT_EQ(get_next_vi_state().mode,
              reinterpret_cast<const uint32_t*>(rdram() + zrv::guest_offset(0xA0000000u - vi_mode_field::size)));
}

TEST_F(LauncherEventsTest, StartsRendererOnGfxThreadAndShutsItDownAfterMainLoop) {
    start();
    ASSERT_TRUE(wait_retraces(3));
    auto calls = g_renderer_log.calls();
    ASSERT_GE(calls.size(), 3u);
    EXPECT_EQ(calls[0].op, "create");
    EXPECT_EQ(calls[0].words, (std::vector<uint32_t>{1234u, 0u}));  // the window, no developer mode
    EXPECT_EQ(calls[1].op, "get_chosen_api");
    EXPECT_EQ(calls[2].op, "valid");
    for (auto& c : calls) {
        EXPECT_EQ(c.thread, "Gfx Thread") << c.op;
    }
    EXPECT_EQ(g_gfx_init_calls.load(), 1);
    EXPECT_EQ(g_rsp_init_calls.load(), 1);
    EXPECT_TRUE(g_rsp_init_after_gfx_init.load());
    EXPECT_EQ(g_rsp_init_thread, "Gfx Thread");

    // The renderer is shut down only once the main thread has left its loop.
    std::thread stopper([] { events_shutdown(); });
    std::this_thread::sleep_for(50ms);
    EXPECT_TRUE(g_renderer_log.calls("shutdown").empty());
    notify_main_loop_exited();
    started_ = false;
    stopper.join();
    auto ops = g_renderer_log.ops();
    ASSERT_GE(ops.size(), 2u);
    EXPECT_EQ(ops[ops.size() - 2], "shutdown");
    EXPECT_EQ(ops.back(), "destroy");
    EXPECT_EQ(g_renderer_log.calls("destroy")[0].thread, "Gfx Thread");
}

TEST_F(LauncherEventsTest, DummyFramesAlternateBetweenTheTwoFramebuffers) {
    start();
    ASSERT_TRUE(g_renderer_log.wait_for("send_dummy_workload", 8));
    ASSERT_TRUE(g_renderer_log.wait_for("update_screen", 8));
    notify_main_loop_exited();
    started_ = false;
    events_shutdown();

    // Per retrace: a dummy workload, then a screen update with the registers
    // of the previous retrace, whose framebuffer is the other one.
    std::vector<RendererCall> frames;
    for (auto& c : g_renderer_log.calls()) {
        if (c.op == "send_dummy_workload" || c.op == "update_screen") frames.push_back(c);
    }
    const std::vector<uint32_t> expected_regs = {0x311E,     0,          0x140,      2,          0,
                                                 0x03E52239, 0x20D,      0xC15,      0x0C150C15, 0x006C02EC,
                                                 0x002501FF, 0x000E0204, 0x200,      0x400};
    ASSERT_GE(frames.size(), 16u);
    for (size_t i = 0; i + 1 < frames.size(); i += 2) {
        SCOPED_TRACE(i);
        ASSERT_EQ(frames[i].op, "send_dummy_workload");
        ASSERT_EQ(frames[i + 1].op, "update_screen");
        const uint32_t fb = frames[i].words[0];
        EXPECT_EQ(fb, i % 4 == 0 ? kDummyFramebuffer0 : kDummyFramebuffer1);
        std::vector<uint32_t> regs = frames[i + 1].words;
        if (i == 0) {
            EXPECT_EQ(regs, std::vector<uint32_t>(kViRegCount, 0));  // nothing computed yet
            continue;
        }
        const uint32_t previous = frames[i - 2].words[0];
        EXPECT_EQ(regs[vi_reg::origin], (previous & 0x1FFFFFFF) + 0x280);
        regs[vi_reg::origin] = 0;
        EXPECT_EQ(regs, expected_regs);
    }
}

// Phase of a time against the 60 Hz grid that starts at the start time point.
double phase_ms(clock::time_point t) {
    const double since = std::chrono::duration<double, std::milli>(t - get_start_time()).count();
    return std::fmod(since, 1000.0 / 60.0);
}

TEST_F(LauncherEventsTest, RetracesKeepTheSixtyHertzScheduleWithoutDrift) {
    // Measured over windows of 2.5 s with a tolerance, not 10 s: a schedule
    // that adds a period to each wake-up shows its drift as a moving phase.
    // No window may hold a burst; a busy machine wakes the thread late or
    // not at all for a while, so the schedule's phase is judged by the best
    // of the windows of a minute.
    start();
    ASSERT_TRUE(wait_retraces(3));
    auto median = [](std::vector<double> v) {
        std::nth_element(v.begin(), v.begin() + v.size() / 2, v.end());
        return v[v.size() / 2];
    };
    std::string late;
    for (int round = 0; round < 24; ++round) {
        const auto t0 = clock::now();
        std::this_thread::sleep_for(2500ms);
        const auto t1 = clock::now();
        std::vector<Retrace> window;
        {
            std::lock_guard lock(g_retrace_mutex);
            for (auto& r : g_retraces) {
                if (r.time >= t0 && r.time < t1) window.push_back(r);
            }
        }
        const double expected = std::chrono::duration<double>(t1 - t0).count() * 60.0;
        ASSERT_LE(double(window.size()), expected + 1.5);
        std::vector<double> phases;
        for (size_t i = 0; i < window.size(); i++) {
            phases.push_back(phase_ms(window[i].time));
            if (i > 0) {
                ASSERT_GT(window[i].count, window[i - 1].count) << "two retraces in one slot";
            }
        }
        // Retraces a loaded machine skips are lost, never made up.
        if (double(window.size()) < expected * 0.8) {
            late = std::to_string(window.size()) + " retraces in a window of " + std::to_string(expected);
            continue;
        }
        std::vector<double> first(phases.begin(), phases.begin() + phases.size() / 2);
        std::vector<double> second(phases.begin() + phases.size() / 2, phases.end());
        if (median(first) < 5.0 && median(second) < 5.0) return;
        late = "phase medians " + std::to_string(median(first)) + " and " + std::to_string(median(second)) + " ms";
    }
    ADD_FAILURE() << "no window of a minute kept the schedule: " << late;
}

TEST_F(LauncherEventsTest, LateRetraceSkipsMissedOnesInsteadOfBursting) {
    g_on_retrace = [](size_t pass) {
        if (pass == 5) {
            std::this_thread::sleep_for(400ms);  // like a process stopped for a while
        }
    };
    start();
    ASSERT_TRUE(wait_retraces(5));
    ASSERT_TRUE(wait_retraces(6, 2000));
    std::this_thread::sleep_for(100ms);
    const size_t after = retrace_count() - 5;
    // About six retraces fit into 100 ms; catching up would give 24 more.
    EXPECT_LE(after, 14u);
    std::lock_guard lock(g_retrace_mutex);
    EXPECT_GE(g_retraces[5].count - g_retraces[4].count, 20u);
}

TEST(RetraceScheduleTest, DueTimesWaitsAndCountsAfterAPass) {
    const auto start = get_start_time();
    EXPECT_EQ(retrace_due_time(0), start);
    EXPECT_EQ(retrace_due_time(1), start + 16666us);
    EXPECT_EQ(retrace_due_time(60), start + 1s);
    EXPECT_EQ(retrace_due_time(61), start + 1016666us);

    const auto now = start + 10s;
    struct WaitCase {
        clock::duration ahead;
        bool wait;
    } waits[] = {{-1ms, false}, {0ms, true}, {16ms, true}, {1999ms, true}, {2000ms, false}, {5s, false}};
    for (auto& w : waits) {
        EXPECT_EQ(retrace_should_wait(now + w.ahead, now), w.wait) << w.ahead.count();
    }

    struct CountCase {
        std::chrono::nanoseconds since;
        uint64_t count;
    } counts[] = {{0ns, 1}, {16666666ns, 1}, {16666667ns, 2}, {1s, 61}, {5s + 1ms, 301}};
    for (auto& c : counts) {
        EXPECT_EQ(retrace_count_after(c.since), c.count) << c.since.count();
    }
}

struct FailureCase {
    renderer::SetupResult result;
    const char* message;  // nullptr: none
};

class RendererFailureTest : public LauncherEventsTest, public ::testing::WithParamInterface<FailureCase> {};

std::vector<std::string> g_shown;
void record_shown(const std::string& text) { g_shown.push_back(text); }

TEST_P(RendererFailureTest, ReportsAndThrowsWithoutRetraceThread) {
    g_renderer_setup.valid = false;
    g_renderer_setup.result = GetParam().result;
    g_renderer_setup.api = renderer::GraphicsApi::Vulkan;
    g_shown.clear();
    error_handling::set_callbacks({record_shown});
    try {
        start();
        ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Failed to initialize the renderer");
    }
    started_ = false;
    error_handling::set_callbacks({});
    if (GetParam().message != nullptr) {
        ASSERT_EQ(g_shown.size(), 1u);
        EXPECT_EQ(g_shown[0], std::string("An error has been encountered on startup: ") + GetParam().message);
    } else {
        EXPECT_TRUE(g_shown.empty());
    }
    std::this_thread::sleep_for(60ms);
    EXPECT_EQ(retrace_count(), 0u);
    EXPECT_EQ(g_renderer_log.ops(),
              (std::vector<std::string>{"create", "get_chosen_api", "valid", "get_setup_result", "destroy"}));
    EXPECT_EQ(g_rsp_init_calls.load(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Results, RendererFailureTest,
    ::testing::Values(
        FailureCase{renderer::SetupResult::DynamicLibrariesNotFound,
                    "Failed to load dynamic libraries. Make sure the DLLs are next to the zrv executable."},
        FailureCase{renderer::SetupResult::InvalidGraphicsAPI,
                    "Vulkan is not supported on this platform. Please select a different graphics API."},
        FailureCase{renderer::SetupResult::GraphicsAPINotFound,
                    "Unable to initialize Vulkan.\nPlease make sure your GPU drivers and your OS are up to date."},
        FailureCase{renderer::SetupResult::GraphicsDeviceNotFound,
                    "Unable to find compatible graphics device.\nPlease make sure your GPU drivers and your OS "
                    "are up to date."},
        FailureCase{renderer::SetupResult(7), nullptr}),
    [](const auto& info) { return "Result" + std::to_string(int(info.param.result)); });

void record_rate(uint32_t rate) {
    g_renderer_log.add({"set_frequency", platform::get_current_thread_name(), {rate}, {}, {}});
}
std::string api_name(renderer::GraphicsApi) { return "Test API"; }

TEST_F(LauncherEventsTest, PreinitStoresTheRecordsAndInitStartsTheLayer) {
    preinit({nullptr, nullptr}, {create_recording_context, api_name}, {nullptr, nullptr, record_rate}, {},
            {nullptr, nullptr, nullptr}, {nullptr, nullptr}, {}, {});
    EXPECT_EQ(renderer::get_graphics_api_name(renderer::GraphicsApi::Vulkan), "Test API");
    init_guestos(rdram(), renderer::WindowHandle{nullptr, 77});
    started_ = true;
    // The renderer first, then the audio output at 48000 Hz.
    auto calls = g_renderer_log.calls();
    ASSERT_GE(calls.size(), 4u);
    EXPECT_EQ(calls[0].op, "create");
    EXPECT_EQ(calls[0].words[0], 77u);
    auto rates = g_renderer_log.calls("set_frequency");
    ASSERT_EQ(rates.size(), 1u);
    EXPECT_EQ(rates[0].words[0], 48000u);
    EXPECT_TRUE(is_game_thread());
    ASSERT_TRUE(g_renderer_log.wait_for("update_screen", 2));
    stop_timer_thread();
    join_thread_cleaner_thread();
    set_audio_callbacks({});
}

std::unique_ptr<renderer::RendererContext> no_context(uint8_t*, renderer::WindowHandle, bool) { return nullptr; }

TEST_F(LauncherEventsTest, HostThatGivesNoContextIsAFailedSetUp) {
    renderer::set_callbacks({no_context, nullptr});
    EXPECT_THROW(start(), std::runtime_error);
    started_ = false;
    std::this_thread::sleep_for(40ms);
    EXPECT_EQ(retrace_count(), 0u);
}

// The game frees and rewrites its display list on the SP message, so both
// messages wait for the renderer to have read the list.
TEST_F(LauncherEventsTest, GraphicsTaskPostsSpThenDpOnceTheRendererHasReadTheList) {
    make_queue(0);
    set_event_message(kEventSp, queue_addr(0), 0x5001);
    set_event_message(kEventDp, queue_addr(0), 0xD009);
    hold_send_dl();
    start();
    write_task(0, kGraphicsTask, 0x80123450);
    submit_rsp_task(rdram(), task_addr(0));
    ASSERT_TRUE(send_dl_entered_.try_acquire_for(5s));
    std::this_thread::sleep_for(20ms);
    EXPECT_EQ(try_receive(0), std::nullopt);  // not while the renderer reads
    send_dl_release_.release();
    EXPECT_EQ(receive(0), 0x5001u);
    EXPECT_EQ(receive(0), 0xD009u);

    auto dl = g_renderer_log.calls("send_dl");
    ASSERT_EQ(dl.size(), 1u);
    std::vector<uint32_t> record(16);
    std::memcpy(record.data(), rdram() + zrv::guest_offset(task_addr(0)), 64);
    EXPECT_EQ(dl[0].words, record);  // the whole record, copied
    EXPECT_EQ(dl[0].thread, "Gfx Thread");
    EXPECT_TRUE(g_tasks_run.empty());
}

// An audio task must not wait for the renderer: the game builds one every
// retrace into two command lists, and one that waited two retraces ran a
// later frame's list. The graphics task gives way at once, keeps being read,
// and is neither freed (SP) nor finished (DP) before both the renderer is
// done and the game started it again, in either order.
TEST_F(LauncherEventsTest, GraphicsTaskGivesWayToAnAudioTaskWhileTheRendererReadsIt) {
    make_queue(0);
    set_event_message(kEventSp, queue_addr(0), 0x5001);
    set_event_message(kEventDp, queue_addr(0), 0xD009);
    // send_dl waits for a release (every one, once the test has ended).
    std::counting_semaphore<64> entered{0}, released{0};
    std::atomic<bool> holding{true};
    g_renderer_setup.on_send_dl = [&](const OSTask&) {
        entered.release();
        if (holding.load()) released.acquire();
    };
    struct Unhold {
        std::atomic<bool>& holding;
        std::counting_semaphore<64>& released;
        ~Unhold() {
            holding.store(false);
            released.release(8);
        }
    } unhold{holding, released};
    start();
    EXPECT_FALSE(graphics_task_yielded());
    yield_graphics_task();  // nothing to give way
    write_task(0, kGraphicsTask, 0x80123450);
    write_task(1, kAudioTask, 0x80100000);
    for (const bool drawn_first : {false, true}) {
        SCOPED_TRACE(drawn_first ? "drawn before it is started again" : "started again while drawn");
        submit_rsp_task(rdram(), task_addr(0));
        ASSERT_TRUE(entered.try_acquire_for(5s));
        yield_graphics_task();
        ASSERT_EQ(receive(0, 500), 0x5001u);
        EXPECT_TRUE(graphics_task_yielded());
        yield_graphics_task();  // the next audio task while it is away
        ASSERT_EQ(receive(0, 500), 0x5001u);
        submit_rsp_task(rdram(), task_addr(1));
        ASSERT_EQ(receive(0), 0x5001u);
        if (drawn_first) {
            released.release();
            std::this_thread::sleep_for(20ms);
            EXPECT_EQ(try_receive(0), std::nullopt);
            submit_rsp_task(rdram(), task_addr(0));
        } else {
            submit_rsp_task(rdram(), task_addr(0));
            std::this_thread::sleep_for(20ms);
            EXPECT_EQ(try_receive(0), std::nullopt);
            released.release();
        }
        EXPECT_EQ(receive(0), 0x5001u);
        EXPECT_EQ(receive(0), 0xD009u);
        EXPECT_FALSE(graphics_task_yielded());
    }
    std::this_thread::sleep_for(20ms);
    EXPECT_EQ(try_receive(0), std::nullopt);
    EXPECT_EQ(g_renderer_log.calls("send_dl").size(), 2u);  // not drawn again when started again
    std::lock_guard lock(g_task_mutex);
    EXPECT_EQ(g_tasks_run.size(), 2u);
}

// The game builds a later frame's command list where a task it started
// reads its own; before, a slow task thread ran the task over the later
// list.
TEST_F(LauncherEventsTest, AnAudioTaskHasRunWhenItsSubmissionReturns) {
    make_queue(0);
    set_event_message(kEventSp, queue_addr(0), 0x5001);
    start();
    g_task_ms = 30;
    for (uint32_t i = 0; i < 3; i++) {
        write_task(0, kAudioTask, 0x80100000 + i);
        submit_rsp_task(rdram(), task_addr(0));
        write_task(0, kAudioTask, 0x80200000 + i);
        std::lock_guard lock(g_task_mutex);
        ASSERT_EQ(g_tasks_run.size(), i + 1);
        EXPECT_EQ(g_tasks_run[i].first, 0x80100000 + i);
    }
    for (int i = 0; i < 3; i++) {
        EXPECT_EQ(receive(0), 0x5001u);
    }
}

// The game's scheduler, held up, finds retraces waiting in its queue; each
// takes over the audio task built at the last one. Before, the SP message of
// the task under way came behind them, so a retrace put the next audio task
// in the place of the one waiting to start, which never ran. The SP message
// now comes first. (The DP message, on a queue of its own here, tells the
// test that the graphics thread has posted both.)
TEST_F(LauncherEventsTest, AnSpMessageComesBeforeTheRetracesWaitingInTheQueue) {
    constexpr uint32_t kRetrace = 3, kSp = 1, kDp = 2;
    make_queue(0);
    make_queue(1);
    set_event_message(kEventSp, queue_addr(0), kSp);
    set_event_message(kEventDp, queue_addr(1), kDp);
    hold_send_dl();
    start();
    write_task(0, kGraphicsTask, 0x80123450);
    write_task(1, kAudioTask, 0x80100000);
    auto retraces_waiting = [&] {
        for (int i = 0; i < 2; i++) ASSERT_EQ(send_message(rdram(), queue_addr(0), kRetrace, 0), 0);
    };
    auto received = [&] {
        std::vector<uint32_t> all;
        while (all.size() < 3) {
            const std::optional<uint32_t> m = receive(0);
            if (!m) break;
            all.push_back(*m);
        }
        return all;
    };
    const std::vector<uint32_t> sp_first{kSp, kRetrace, kRetrace};

    // A graphics task that gives way to an audio task, the audio task, and
    // the graphics task's end once it is started again.
    submit_rsp_task(rdram(), task_addr(0));
    ASSERT_TRUE(send_dl_entered_.try_acquire_for(5s));
    retraces_waiting();
    yield_graphics_task();
    EXPECT_EQ(received(), sp_first) << "giving way";
    retraces_waiting();
    submit_rsp_task(rdram(), task_addr(1));
    EXPECT_EQ(received(), sp_first) << "an audio task";
    send_dl_release_.release();
    retraces_waiting();
    submit_rsp_task(rdram(), task_addr(0));
    ASSERT_EQ(receive(1), kDp);
    EXPECT_EQ(received(), sp_first) << "started again";

    // A graphics task that ends.
    submit_rsp_task(rdram(), task_addr(0));
    ASSERT_TRUE(send_dl_entered_.try_acquire_for(5s));
    retraces_waiting();
    send_dl_release_.release();
    ASSERT_EQ(receive(1), kDp);
    EXPECT_EQ(received(), sp_first) << "ended";
}

TEST_F(LauncherEventsTest, OtherTasksRunInOrderOnTheTaskThreadWithOnlyAnSpMessage) {
    make_queue(0);
    make_queue(1);
    set_event_message(kEventSp, queue_addr(0), 0x5001);
    set_event_message(kEventDp, queue_addr(1), 0xD009);
    start();
    for (int i = 0; i < 3; i++) {
        write_task(i, kAudioTask, 0x80100000 + i);
        submit_rsp_task(rdram(), task_addr(i));
    }
    for (int i = 0; i < 3; i++) {
        EXPECT_EQ(receive(0), 0x5001u);
    }
    std::this_thread::sleep_for(20ms);
    EXPECT_EQ(try_receive(0), std::nullopt);
    EXPECT_EQ(try_receive(1), std::nullopt);
    std::lock_guard lock(g_task_mutex);
    ASSERT_EQ(g_tasks_run.size(), 3u);
    for (uint32_t i = 0; i < 3; i++) {
        EXPECT_EQ(g_tasks_run[i].first, 0x80100000 + i);
        EXPECT_EQ(g_tasks_run[i].second, "SP Task Thread");
    }
    EXPECT_TRUE(g_renderer_log.calls("send_dl").empty());
}

TEST_F(LauncherEventsTest, FailingTaskEndsTheProcess) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            g_task_result = false;
            start();
            write_task(0, kAudioTask, 0);
            submit_rsp_task(rdram(), task_addr(0));
            std::this_thread::sleep_for(5s);
        },
        ::testing::ExitedWithCode(1), "Failed to execute task type: 2\n.*task_thread_func");
}

// A renderer slower than the retraces draws the launcher's frames a few
// behind them at most: a settings change (the window-mode key's) reaches
// it after two or three frames, not after every retrace it fell behind.
TEST_F(LauncherEventsTest, ASlowRendererGetsASettingsChangeAfterAFewFrames) {
    renderer::set_graphics_config({});
    g_renderer_setup.on_dummy_workload = [] { std::this_thread::sleep_for(60ms); };
    start();
    ASSERT_TRUE(g_renderer_log.wait_for("send_dummy_workload", 10, 10000));
    const size_t drawn = g_renderer_log.calls("send_dummy_workload").size();
    const size_t updates = g_renderer_log.calls("update_config").size();
    renderer::GraphicsConfig full;
    full.wm_option = 1;
    renderer::set_graphics_config(full);
    ASSERT_TRUE(g_renderer_log.wait_for("update_config", updates + 1, 10000));
    size_t before = 0;
    for (const RendererCall& c : g_renderer_log.calls()) {
        if (c.op == "update_config" && c.new_config == full) break;
        before += c.op == "send_dummy_workload";
    }
    EXPECT_LE(before - drawn, 3u);
    renderer::set_graphics_config({});
}

struct ConfigCase {
    bool context_takes_it;
};
class ConfigUpdateTest : public LauncherEventsTest, public ::testing::WithParamInterface<ConfigCase> {};

TEST_P(ConfigUpdateTest, EachUpdateOffersTheSettingsCurrentWhenHandled) {
    renderer::set_graphics_config({});
    g_renderer_setup.update_config_result = GetParam().context_takes_it;
    hold_send_dl();
    start();
    // Hold the Gfx thread so that both changes are queued before either is handled.
    write_task(0, kGraphicsTask, 0);
    submit_rsp_task(rdram(), task_addr(0));
    ASSERT_TRUE(send_dl_entered_.try_acquire_for(5s));
    renderer::GraphicsConfig a, b;
    a.msaa_option = 1;
    b.msaa_option = 2;
    b.rr_manual_value = 144;
    const size_t before = g_renderer_log.calls("update_config").size();  // changes queued earlier
    renderer::set_graphics_config(a);
    renderer::set_graphics_config(b);
    send_dl_release_.release();
    ASSERT_TRUE(g_renderer_log.wait_for("update_config", before + 2));
    auto updates = g_renderer_log.calls("update_config");
    ASSERT_EQ(updates.size(), before + 2);
    // Both read b; the second compares against b only if the first was taken.
    EXPECT_EQ(updates[before].new_config, b);
    EXPECT_EQ(updates[before + 1].new_config, b);
    EXPECT_EQ(updates[before + 1].old_config, GetParam().context_takes_it ? b : updates[before].old_config);
    EXPECT_EQ(updates[before + 1].thread, "Gfx Thread");
    renderer::set_graphics_config({});
}

INSTANTIATE_TEST_SUITE_P(Context, ConfigUpdateTest, ::testing::Values(ConfigCase{true}, ConfigCase{false}),
                         [](const auto& info) { return info.param.context_takes_it ? "Taken" : "NotTaken"; });

TEST_F(LauncherEventsTest, ScreenUpdatesPublishTheRendererValues) {
    g_renderer_setup.framerate = 144;
    g_renderer_setup.scale = 2.5f;
    start();
    ASSERT_TRUE(g_renderer_log.wait_for("get_resolution_scale", 2));
    EXPECT_EQ(get_display_refresh_rate(), 144);
    EXPECT_EQ(get_resolution_scale(), 2.5f);
    // After every update_screen, both values are read.
    auto ops = g_renderer_log.ops();
    for (size_t i = 0; i + 2 < ops.size(); i++) {
        if (ops[i] == "update_screen") {
            EXPECT_EQ(ops[i + 1], "get_display_framerate");
            EXPECT_EQ(ops[i + 2], "get_resolution_scale");
        }
    }
}

}  // namespace
}  // namespace guestos::test
