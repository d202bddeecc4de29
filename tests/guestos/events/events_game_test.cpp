// The VI state and the retrace and audio messages once a game runs.
#include <cstring>

#include "events_fixture.h"
#include "own_process.h"
#include "zrv/runtime.h"

namespace guestos::test {
namespace {

using namespace std::chrono_literals;

constexpr uint32_t kFb1 = 0x80100000;
constexpr uint32_t kFb2 = 0x80180000;

// In a process of its own, where no suite has started the game yet (which
// can't be undone in a process).
class LauncherToGameTest : public EventsTest {};

TEST_F(LauncherToGameTest, GameThatSetsOnlyItsRetraceEventGetsMessagesOverTheBuiltInMode) {
    zrvtest::in_own_process([this] {
        make_queue(0);
        start();
        ASSERT_TRUE(g_renderer_log.wait_for("send_dummy_workload", 3));
        zrv::start_game("events_test", "");
        set_vi_event(queue_addr(0), 0x7701, 1);
        EXPECT_EQ(receive(0, 2000), 0x7701u);
        EXPECT_EQ(receive(0, 2000), 0x7701u);
        // No dummy frames once the game runs (one pass may have been under way).
        const size_t dummies = g_renderer_log.calls("send_dummy_workload").size();
        const size_t passes = retrace_count();
        ASSERT_TRUE(wait_retraces(passes + 5));
        EXPECT_LE(g_renderer_log.calls("send_dummy_workload").size(), dummies + 1);
        EXPECT_EQ(get_current_vi_state().mode, get_next_vi_state().mode);
        EXPECT_NE(get_current_vi_state().mode, nullptr);
    });
}

class GameEventsTest : public EventsTest {
protected:
    static void SetUpTestSuite() { zrv::start_game("events_test", ""); }

    // A mode record in guest memory; the second field set differs so that
    // using it would show.
    void write_mode() {
        const uint32_t mode[20] = {0x02000000, 0x3216, 0x280, 0x03E52239, 0x20C, 0xC15, 0x0C150C15,
                                   0x006C02EC, 0x400, 0,
                                   0x500, 0x800, 0x002301FD, 0x000E0204, 4,
                                   0x111, 0x222, 0x333, 0x444, 0x555};
        std::memcpy(rdram() + zrv::guest_offset(kModeAddress), mode, sizeof(mode));
    }
};

// Messages of queue i up to the marker, which the VI thread posts after the
// messages of the same pass.
constexpr uint32_t kMarker = 0xFFFF0000;

struct RetraceCase {
    int32_t retrace_count;
    int messages_in_ten;
};
class RetraceMessageTest : public GameEventsTest, public ::testing::WithParamInterface<RetraceCase> {};

TEST_P(RetraceMessageTest, OneMessageEveryCountRetracesAndAnAudioMessageOnEach) {
    make_queue(0);  // retrace
    make_queue(1);  // audio
    write_mode();
    set_vi_mode(rdram(), kModeAddress);
    set_next_framebuffer(kFb1);
    std::atomic<size_t> set_at{0};
    const int32_t count = GetParam().retrace_count;
    const OnRetrace on_retrace([&](size_t pass) {
        if (pass == 3) {
            // Before this the game has no retrace queue: nothing is posted.
            set_vi_event(queue_addr(0), 0x7700, count);
            set_event_message(kEventAi, queue_addr(1), 0xA100);
            set_at = pass;
        } else if (set_at != 0 && pass == set_at + 10) {
            send_queued_message(queue_addr(0), kMarker, false, MessageSource::VI);
            send_queued_message(queue_addr(1), kMarker, false, MessageSource::AI);
        }
    });
    start();
    auto count_until_marker = [&](int q, uint32_t msg) {
        int n = 0;
        for (;;) {
            auto m = receive(q);
            if (!m || *m == kMarker) return m ? n : -1;
            EXPECT_EQ(*m, msg);
            n++;
        }
    };
    EXPECT_EQ(count_until_marker(0, 0x7700), GetParam().messages_in_ten);
    EXPECT_EQ(count_until_marker(1, 0xA100), 10);
}

INSTANTIATE_TEST_SUITE_P(Counts, RetraceMessageTest,
                         ::testing::Values(RetraceCase{1, 10}, RetraceCase{2, 5}, RetraceCase{3, 4},
                                           RetraceCase{0, 1}),
                         [](const auto& info) { return "Every" + std::to_string(info.param.retrace_count); });

TEST_F(GameEventsTest, FramebufferSwapShowsFromTheSecondRetraceAfterIt) {
    write_mode();
    set_vi_mode(rdram(), kModeAddress);
    set_next_framebuffer(kFb1);
    std::atomic<size_t> swap_pass{0};
    std::atomic<uint32_t> seen_right_after{0}, seen_next_retrace{0};
    const OnRetrace on_retrace([&](size_t pass) {
        if (pass == 4) {
            set_next_framebuffer(kFb2);
            seen_right_after = get_current_framebuffer();
            swap_pass = pass;
        } else if (pass == 5) {
            seen_next_retrace = get_current_framebuffer();
        }
    });
    start();
    ASSERT_TRUE(g_renderer_log.wait_for("update_screen", 8));
    EXPECT_EQ(seen_right_after.load(), kFb1);
    EXPECT_EQ(seen_next_retrace.load(), kFb2);

    auto screens = g_renderer_log.calls("update_screen");
    const size_t k = swap_pass;  // update_screen number k is queued by pass k
    ASSERT_GE(screens.size(), k + 2);
    EXPECT_EQ(screens[k].words[vi_reg::origin], 0x00100000u + 0x500);      // pass k + 1
    EXPECT_EQ(screens[k + 1].words[vi_reg::origin], 0x00180000u + 0x500);  // pass k + 2
    const std::vector<uint32_t> regs = screens[k + 1].words;
    const std::vector<uint32_t> expected = {0x3216,     0x00180500, 0x280, 4,          0,     0x03E52239, 0x20C,
                                            0xC15,      0x0C150C15, 0x006C02EC, 0x002301FD, 0x000E0204, 0x400, 0x800};
    EXPECT_EQ(regs, expected);
    EXPECT_TRUE(g_renderer_log.calls("send_dummy_workload").empty());
}

TEST_F(GameEventsTest, SpecialFeaturesChangeTheNextControlWord) {
    // Without a mode, 0x80 only clears.
    set_vi_special_features(0x40);
    EXPECT_EQ(get_next_vi_state().control, 0x10000u);
    set_vi_special_features(0x80);
    EXPECT_EQ(get_next_vi_state().control, 0u);

    struct Case {
        uint32_t control, features, expected;
    } cases[] = {
        {0x0000, 0x01, 0x0008},  {0x00FF, 0x02, 0x00F7},  {0x0000, 0x04, 0x0004}, {0x00FF, 0x08, 0x00FB},
        {0x0000, 0x10, 0x0010},  {0x00FF, 0x20, 0x00EF},  {0x0300, 0x40, 0x10000},
        {0x10000, 0x80, 0x0200},                     // bits 0x300 from the mode's control word
        {0x0000, 0x01 | 0x02, 0x0000},               // set, then cleared
        {0x0300, 0x40 | 0x80, 0x0200},
    };
    write_mode();
    for (auto& c : cases) {
        zrv::mem_wu(rdram(), kModeAddress + vi_mode_field::control) = c.control;
        set_vi_mode(rdram(), kModeAddress);
        zrv::mem_wu(rdram(), kModeAddress + vi_mode_field::control) = 0x3216;  // read again by 0x80
        set_vi_special_features(c.features);
        EXPECT_EQ(get_next_vi_state().control, c.expected)
            << std::hex << "control 0x" << c.control << " features 0x" << c.features;
    }
}

TEST_F(GameEventsTest, OnlyTheFourEventNumbersAreRecorded) {
    make_queue(0);
    for (uint32_t event : {0u, 1u, 2u, 3u, 7u, 8u, 10u, 14u}) {
        set_event_message(event, queue_addr(0), 0xBAD0 + event);
    }
    set_event_message(kEventSi, queue_addr(0), 0x5500);
    sp_complete();
    dp_complete();
    si_complete();
    EXPECT_EQ(receive(0), 0x5500u);
    EXPECT_EQ(try_receive(0), std::nullopt);
}

}  // namespace
}  // namespace guestos::test
