// The main loop's start and one iteration as a call trace, the button-event
// dispatch, the display-list prologue, the input tick's tables, edges and
// random state, game start's seed, the status bars and the restart process.
#include <gtest/gtest.h>

#include <functional>

#include "call.h"
#include "fakes.h"
#include "hooks/hook_points.h"
#include "recompiled/funcs.h"
#include "zrv/overlays.h"

using namespace kit;

// Each function named here is replaced by a fake that records its call and can be given results or
// a handler. The loop, the input tick, game start, the status-bar step and the restart process are
// not in the list, so the tests run the real ones.
ZRV_FAKE(func_80081230)
ZRV_FAKE(func_800059D0)
ZRV_FAKE(func_8000192C)
ZRV_FAKE(func_8005A380)
ZRV_FAKE(func_8005A758)
ZRV_FAKE(func_80003780)
ZRV_FAKE(func_80002F10)
ZRV_FAKE(func_80001894)
ZRV_FAKE(func_80001B40)
ZRV_FAKE(func_80084510)
ZRV_FAKE(func_80013D80)
ZRV_FAKE(func_80080394)
ZRV_FAKE(func_80080420)
ZRV_FAKE(func_8001465C)
ZRV_FAKE(func_800812D8)
ZRV_FAKE(func_80083370)
ZRV_FAKE(func_80082B3C)
ZRV_FAKE(func_80081BE4)
ZRV_FAKE(func_80081B6C)
ZRV_FAKE(func_80015A98)
ZRV_FAKE(func_8006E384)
ZRV_FAKE(func_80014950)
ZRV_FAKE(func_8005A2C0)
ZRV_FAKE(func_80001050)
ZRV_FAKE(func_8006E490)
ZRV_FAKE(func_80093DF0)
ZRV_FAKE(func_8005A570)
ZRV_FAKE(func_8006C810)
ZRV_FAKE_SLEEP(func_8005A88C)

namespace {

bool g_override_seed = false;
// Run inside each game_yield, which lets a test change guest memory while the code under test is
// waiting.
std::function<void()> g_on_yield;

// Hooks go into the same list as the faked guest functions, so one trace shows the order of both.
void record_hook(const char* name) {
    fakes().calls.push_back(FakeCall{name, {0, 0, 0, 0}, {0, 0}});
}

}  // namespace

[[noreturn]] void pause_self(uint8_t*) {
    record_hook("pause_self");
    // The caller expects no return from here, so the fake leaves by exception; a test catches
    // GuestExit where the game would stand still.
    throw GuestExit{"pause_self", 0};
}

extern "C" {
void game_yield(uint8_t*) {
    record_hook("game_yield");
    if (g_on_yield) {
        g_on_yield();
    }
}
void apply_test_player_switches(uint8_t*) { record_hook("apply_test_player_switches"); }
void trace_point(const char* name) { record_hook((std::string("trace_point:") + name).c_str()); }
void trace_switches(uint8_t*) { record_hook("trace_switches"); }
void online_exchange_inputs(uint8_t*) { record_hook("online_exchange_inputs"); }
void online_override_seed(zrv_context* ctx) {
    // Records the registers before any override, so a test sees the seed the game made itself: r5,
    // and r10 with its half in the upper 16 bits.
    fakes().calls.push_back(FakeCall{"online_override_seed", {uint32_t(ctx->r4), uint32_t(ctx->r5), uint32_t(ctx->r10), 0}, {0, 0}});
    if (g_override_seed) {
        ctx->r5 = 0x1234;
        // Registers are 64 bits wide and hold 32-bit values sign-extended, so the constant passes
        // through int32_t first.
        ctx->r10 = int64_t(int32_t(0xABCD0000));
    }
}
}

namespace {

constexpr uint32_t kList = 0x80300000;   // the frame's display list
constexpr uint32_t kCallback = 0x80040000;
// Holds the address of the next free slot in a stack of halfwords that grows upward from
// kEventBottom. The stack is empty when the word equals kEventBottom.
constexpr uint32_t kEventTop = 0x8014C38C;
constexpr uint32_t kEventBottom = 0x8014C398;
int g_callback_calls = 0;

extern "C" void frame_callback(uint8_t*, zrv_context*) {
    ++g_callback_calls;
    record_hook("callback");
}

// The loop under test has no exit of its own; throwing this from a fake is how run gets out of it.
struct StopLoop {};

class MainLoop : public testing::Test {
protected:
    void SetUp() override {
        fakes().reset();
        g_on_yield = nullptr;
        g_callback_calls = 0;
        // Gives the guest address a host function. ordinary_frame_state stores that address at
        // 0x8015D638, and the loop's call through it arrives in frame_callback.
        zrv::overlays::add_loaded_function(int32_t(kCallback), frame_callback);
    }

    // Runs the loop's start and `frames` iterations; `setup` runs once game
    // start is done. The slot check gives (1, 1, 0) in the first frame.
    void run(int frames, const std::function<void()>& setup) {
        int slot_calls = 0;
        // The first frame checks the slots three times (1, 1, 0) and a later one once, so the call
        // after the last wanted frame is number frames + 3. For one frame that is the fourth,
        // which is recorded before the throw and ends the trace.
        const int stop_at = frames + 3;
        // func_80015A98 is called after game start and before the first frame. State written
        // earlier could be lost, since game start resets the event stack among other things.
        fakes().on("func_80015A98", [&](uint8_t*, zrv_context*) { setup(); });
        fakes().script("func_80081230", {1, 1, 0});
        fakes().on("func_80081230", [&](uint8_t*, zrv_context*) {
            if (++slot_calls == stop_at) {
                throw StopLoop{};
            }
        });
        c.prepare();
        EXPECT_THROW(func_80013EB8(m.rdram(), &c.ctx()), StopLoop);
    }

    void ordinary_frame_state() {
        m.w(0x80169C54) = kList;
        m.w(addr::kProcessFreeList) = addr::kProcessPool;
        m.w(addr::kPlayer1Object) = 0x80390000;
        m.w(addr::kPlayer2Object) = 0x80390070;
        m.w(0x8015D638) = kCallback;
        m.h(0x802576EC) = -10;
        m.h(0x802576F0) = 20;
    }

    // Button events waiting on the stack, oldest first.
    void push_events(std::initializer_list<uint16_t> codes) {
        uint32_t top = kEventBottom;
        for (uint16_t code : codes) {
            m.hu(top) = code;
            top += 2;
        }
        // Written last, one slot past the newest event: three codes leave it at kEventBottom + 6.
        m.w(kEventTop) = top;
    }

    GameMemory m;
    Caller c{m};
};

TEST_F(MainLoop, StartAndOneFrameRunTheStepsInOrder) {
    run(1, [&] {
        ordinary_frame_state();
        m.h(0x802575F0) = 0;
    });
    std::vector<std::string> names = fakes().names();
    // In order: game start from the seed hook to func_80093DF0, the loop's set-up, then the frame.
    // Each nonzero slot check is followed by a yield, and the third lets the frame go on. The last
    // entry belongs to the next frame, where run stops.
    const std::vector<std::string> frame = {
        "trace_point:main loop",
        "online_override_seed", "func_8006E384", "func_80014950", "func_8005A2C0", "func_80001050",
        "func_8006E490", "func_80093DF0",
        "func_80015A98", "func_8005A380",
        "func_80081230", "game_yield", "func_80081230", "game_yield", "func_80081230",
        "apply_test_player_switches", "func_800059D0", "func_8000192C", "func_8005A758",
        "func_80003780", "func_80002F10", "callback", "func_80001894", "func_80001894", "func_80001B40",
        "func_80080394", "func_80080420", "func_8001465C", "func_800812D8",
        "func_80083370", "func_80082B3C", "online_exchange_inputs", "func_80081BE4", "func_80081BE4",
        "trace_switches",
        "func_80081230",
    };
    EXPECT_EQ(names, frame);
    EXPECT_EQ(m.w(0x8014C36C), 0x1A2B3C4Du);
    EXPECT_EQ(m.hu(0x8016A020), 1u);
    EXPECT_EQ(m.hu(0x8016997E), 2u);
    auto start = fakes().calls_of("func_8005A380").at(0);
    EXPECT_EQ(start.a[0], 21u);
    EXPECT_EQ(start.a[1], 0x800713F0u);
    auto bounds = fakes().calls_of("func_80001894");
    EXPECT_EQ(bounds.at(0).a[0], 0x80390000u);
    EXPECT_EQ(bounds.at(1).a[0], 0x80390070u);
    EXPECT_EQ(bounds.at(1).a[1], 36u);
    EXPECT_EQ(bounds.at(1).a[2], 301u);
}

// A scheduler that leaves a live process current stops the game for good
// right after it: nothing of the frame's later steps runs.
TEST_F(MainLoop, LiveProcessAfterTheSchedulerStopsTheLoop) {
    fakes().on("func_8005A758", [&](uint8_t*, zrv_context*) {
        m.w(addr::kProcessCurrent) = addr::kProcessPool;
        // A process counts as live when its block's first word is not zero, so both the current
        // pointer and that word are set.
        m.w(addr::kProcessPool) = 0x80380000;
    });
    fakes().on("func_80015A98", [&](uint8_t*, zrv_context*) { ordinary_frame_state(); });
    fakes().script("func_80081230", {0});
    c.prepare();
    EXPECT_THROW(func_80013EB8(m.rdram(), &c.ctx()), GuestExit);
    std::vector<std::string> names = fakes().names();
    ASSERT_GE(names.size(), 2u);
    EXPECT_EQ(names[names.size() - 2], "func_8005A758");
    EXPECT_EQ(names.back(), "pause_self");
}

TEST_F(MainLoop, DisplayListPrologueAndEnd) {
    run(1, [&] { ordinary_frame_state(); });
    // Eight commands of two words each. The drawing functions are fakes that add nothing to the
    // list, so the end commands follow the prologue directly, and the list pointer moves by 8 * 8
    // bytes.
    const uint32_t expect[][2] = {
        {0xBC000806, 0}, {0xBC000006, 0}, {0xBC000406, 0x1000}, {0xBC000C06, 0},
        {0x06000000, 0x000F7850}, {0xFF10013F, 0x02000000}, {0xE9000000, 0}, {0xB8000000, 0},
    };
    for (uint32_t i = 0; i < std::size(expect); ++i) {
        EXPECT_EQ(m.w(kList + 8 * i), expect[i][0]) << i;
        EXPECT_EQ(m.w(kList + 8 * i + 4), expect[i][1]) << i;
    }
    EXPECT_EQ(m.w(0x80169C54), kList + 8 * 8);
}

TEST_F(MainLoop, DrawingStepsByTheirSwitches) {
    struct Case { uint16_t clear_only; int16_t setting; uint32_t skip; std::vector<std::string> calls; };
    const Case cases[] = {
        {1, 4, 0, {"func_80084510"}},
        {0, 0, 0, {"func_80080394", "func_80080420", "func_8001465C"}},
        {0, 4, 0, {"func_80013D80", "func_80080394", "func_80080420", "func_8001465C"}},
        {0, 4, 1, {"func_80013D80", "func_80080394", "func_80080420"}},
        {0, 9, 0, {"func_80013D80"}},
    };
    for (const Case& k : cases) {
        // SetUp clears the records but not guest memory, which carries over from one case to the
        // next; each case therefore writes all three switches.
        SetUp();
        run(1, [&] {
            ordinary_frame_state();
            m.hu(0x8012C67C) = k.clear_only;
            m.h(0x802575F0) = k.setting;
            m.w(0x80169C04) = k.skip;
        });
        std::vector<std::string> drawing;
        for (const std::string& n : fakes().names()) {
            if (n == "func_80084510" || n == "func_80013D80" || n == "func_80080394" || n == "func_80080420" ||
                n == "func_8001465C") {
                drawing.push_back(n);
            }
        }
        EXPECT_EQ(drawing, k.calls) << k.clear_only << " " << k.setting << " " << k.skip;
        if (k.clear_only == 1) {
            auto clear = fakes().calls_of("func_80084510").at(0);
            EXPECT_EQ(clear.a[0], 0xFFFFu);
            EXPECT_EQ(clear.a[1], 0u);
            EXPECT_EQ(clear.a[2], 240u);
        }
    }
}

TEST_F(MainLoop, StageSumsAndPlayerStepsFollowTheGameState) {
    for (int16_t state : {0, 2, 3, 4, 5, 6, 7}) {
        SetUp();
        run(1, [&] {
            ordinary_frame_state();
            m.h(addr::kFreezeLevel) = state;
            for (uint32_t i = 0; i < 8; ++i) {
                m.w(0x8015D694 + 4 * i) = 0x10000 + i;
                m.w(0x8015D6B8 + 4 * i) = 5;
            }
            m.w(0x8015D650) = 0x30000;
            m.w(0x8015D690) = 7;
        });
        // Of the states tried, 0, 2, 5 and 6 let the stage move. The eighth sum then goes from 5
        // to 0x10007 + 5 = 0x1000C; in the others it keeps its 5 and the player steps are skipped.
        const bool moves = state < 3 || state == 5 || state == 6;
        EXPECT_EQ(fakes().calls_of("func_80001894").size(), moves ? 2u : 0u) << state;
        EXPECT_EQ(fakes().calls_of("func_80001B40").size(), moves ? 1u : 0u) << state;
        EXPECT_EQ(m.w(0x8015D6B8 + 4 * 7), moves ? 0x10000u + 7 + 5 : 5u) << state;
        EXPECT_EQ(m.w(0x8015D690), moves ? 0x30007u : 7u) << state;
    }
}

TEST_F(MainLoop, ButtonEventsStartProcessesNewestFirst) {
    run(1, [&] {
        ordinary_frame_state();
        // code 3: kind 0x105 at 0x80050000; code 40: no process; code 63: kind 7.
        m.hu(0x800A4AD0 + 3 * 8) = 0x105;
        // The table has 8 bytes for each event code: the kind in the first halfword, the process
        // address at offset 4. An address of 0, as for code 40, starts nothing.
        m.w(0x800A4AD0 + 3 * 8 + 4) = 0x80050000;
        m.hu(0x800A4AD0 + 63 * 8) = 7;
        m.w(0x800A4AD0 + 63 * 8 + 4) = 0x80051000;
        push_events({3, 40, 63});
    });
    auto starts = fakes().calls_of("func_8005A380");
    ASSERT_EQ(starts.size(), 3u);  // the loop's own first, then the events
    EXPECT_EQ(starts[1].a[0], 7u);
    EXPECT_EQ(starts[1].a[1], 0x80051000u);
    EXPECT_EQ(starts[2].a[0], 0x105u);
    EXPECT_EQ(m.w(kEventTop), kEventBottom);
}

TEST_F(MainLoop, EventsWaitWithoutAFreeBlockAndDropAtState3) {
    run(1, [&] {
        ordinary_frame_state();
        m.w(0x800A4AD0 + 3 * 8 + 4) = 0x80050000;
        push_events({3, 3});
        // With no free block the events are kept for a later frame, so the top stays two halfwords
        // above the bottom.
        m.w(addr::kProcessFreeList) = 0;
    });
    EXPECT_EQ(fakes().calls_of("func_8005A380").size(), 1u);
    EXPECT_EQ(m.w(kEventTop), kEventBottom + 4);

    SetUp();
    run(1, [&] {
        ordinary_frame_state();
        m.w(0x800A4AD0 + 3 * 8 + 4) = 0x80050000;
        push_events({3, 3});
        // Here a block is free, yet nothing starts and the top still returns to the bottom: the
        // events are thrown away.
        m.h(addr::kFreezeLevel) = 3;
    });
    EXPECT_EQ(fakes().calls_of("func_8005A380").size(), 1u);
    EXPECT_EQ(m.w(kEventTop), kEventBottom);
}

TEST_F(MainLoop, StatusBarsGetTheirFourRecords) {
    run(1, [&] {
        ordinary_frame_state();
        m.h(0x8016998C) = 100;   // player 1's energy, displayed 0
        m.h(0x80169C60) = 0;     // player 2's, displayed 50
        m.h(0x8014C3C0) = 50;
        m.h(0x80169994) = 10;    // player 1's meter, refill delay 0
        m.h(0x80169C68) = 48;
    });
    // A displayed value climbs by 3 a frame but falls by 1, so 0 goes to 3 while 50 goes to 49.
    EXPECT_EQ(m.h(0x8014C3BC), 3);
    EXPECT_EQ(m.h(0x8014C3C0), 49);
    EXPECT_EQ(m.h(0x80169994), 11);
    EXPECT_EQ(m.h(0x8014C3D0), 3);
    EXPECT_EQ(m.h(0x80169C68), 48);
}

// The input tick on its own.
class InputTick : public MainLoop {
protected:
    // One tick with the controllers giving (p1, p2) and the tables giving
    // (m1, m2); returns the masks pushed (pressed, released) or none.
    std::vector<uint32_t> tick(uint16_t p1, uint16_t p2, uint16_t m1, uint16_t m2) {
        // Clears the calls of the previous tick but leaves guest memory, because edges are found
        // against the masks of earlier ticks.
        fakes().reset();
        fakes().on("func_80082B3C", [=](uint8_t* rdram, zrv_context*) {
            zrv::mem_hu(rdram, 0x8014C376) = p1;
            // Player 2's halfword comes first in memory, so in the big-endian word at 0x8014C374
            // player 2 has the upper 16 bits and player 1 the lower.
            zrv::mem_hu(rdram, 0x8014C374) = p2;
        });
        fakes().script("func_80081BE4", {m1, m2});
        c.call(func_80014450);
        std::vector<uint32_t> out;
        for (const FakeCall& call : fakes().calls_of("func_80081B6C")) {
            out.push_back(call.a[0]);
            out.push_back(call.a[1]);
        }
        return out;
    }
};

TEST_F(InputTick, TablesByMode) {
    struct Case { int16_t mode; uint32_t t1, t2; };
    // Modes 2 and 7 give each player a table of their own; in 0 and 5 both share one.
    const Case cases[] = {{2, 0x80169FB0, 0x80169FD8}, {7, 0x80169FB0, 0x80169FD8}, {0, 0x8016A000, 0x8016A000},
                          {5, 0x8016A000, 0x8016A000}};
    for (const Case& k : cases) {
        m.h(0x80169924) = k.mode;
        tick(0x0102, 0x8001, 0, 0);
        auto maps = fakes().calls_of("func_80081BE4");
        ASSERT_EQ(maps.size(), 2u);
        EXPECT_EQ(maps[0].a[0], 0x0102u);
        EXPECT_EQ(maps[0].a[1], k.t1) << k.mode;
        EXPECT_EQ(maps[1].a[0], 0x8001u);
        EXPECT_EQ(maps[1].a[1], k.t2) << k.mode;
        EXPECT_EQ(fakes().names(), (std::vector<std::string>{"func_80083370", "func_80082B3C",
                                                             "online_exchange_inputs", "func_80081BE4",
                                                             "func_80081BE4", "trace_switches"}));
    }
}

TEST_F(InputTick, PressReleasePressGivesOnePressAndOneRelease) {
    // Player 1's bit 0 and player 2's bit 3 (bit 19 of the word).
    EXPECT_EQ(tick(0, 0, 0x0001, 0x0008), (std::vector<uint32_t>{0x00080001, 32, 0, 0}));
    EXPECT_EQ(m.w(0x8014C37C), 0x00080001u);
    EXPECT_EQ(tick(0, 0, 0, 0), (std::vector<uint32_t>{0, 32, 0x00080001, 0}));
    EXPECT_EQ(m.w(0x8014C384), 0x00080001u);
    // Both bits are down again after a single tick up, and no press is reported: a press needs the
    // bit clear in the two ticks before. The calls are still made because the mask changed.
    EXPECT_EQ(tick(0, 0, 0x0001, 0x0008), (std::vector<uint32_t>{0, 32, 0, 0}));
    // A new bit clear in both earlier ticks is a press.
    EXPECT_EQ(tick(0, 0, 0x0003, 0x0008), (std::vector<uint32_t>{0x0002, 32, 0, 0}));
}

TEST_F(InputTick, RandomStateTakesTheSumEvenWhenNothingChanges) {
    // Chosen so that the 16-bit sum wraps: 0xFFF0 + 0x0010 + 0x0005 = 0x10005 is stored as 0x0005.
    // The second tick adds 0x15 again and gives 0x1A.
    m.hu(0x80257790) = 0xFFF0;
    EXPECT_TRUE(tick(0x0010, 0x0005, 0, 0).empty());
    EXPECT_EQ(m.hu(0x80257790), 0x0005u);
    EXPECT_TRUE(tick(0x0010, 0x0005, 0, 0).empty());
    EXPECT_EQ(m.hu(0x80257790), 0x001Au);
}

TEST_F(MainLoop, GameStartSeedsFromTheClockAndPresets) {
    fakes().script("func_8006E490", {5});
    c.call(func_80014824);
    auto seed_hook = fakes().calls_of("online_override_seed").at(0);
    EXPECT_EQ(seed_hook.a[2] & 0xFFFF, 0u);                        // t2: first low word << 16
    EXPECT_EQ(int32_t(seed_hook.a[1]), int32_t(int16_t(seed_hook.a[1])));  // a1 sign-extended
    auto seed = fakes().calls_of("func_8006E384").at(0);
    // The clock differs from run to run, so the test checks how the values relate, not what they
    // are: a0 is r10 shifted down by 16 with its sign kept.
    EXPECT_EQ(seed.a[0], uint32_t(int32_t(seed_hook.a[2]) >> 16));
    EXPECT_EQ(seed.a[1], seed_hook.a[1]);
    EXPECT_EQ(m.w(kEventTop), kEventBottom);
    EXPECT_EQ(m.w(0x8025765C), 0x10000u);
    EXPECT_EQ(m.hu(0x802576C6), 0xFFFFu);
    EXPECT_EQ(m.bu(0x80257668), 255);
    EXPECT_EQ(m.bu(0x8025766C), 255);
    EXPECT_EQ(m.hu(0x80169BD8), 0xFFFFu);
    EXPECT_EQ(m.hu(0x8016993A), 0xFFFFu);
    EXPECT_EQ(m.hu(0x80257648), 85u);
    EXPECT_EQ(m.hu(0x80257652), 115u);
    EXPECT_EQ(m.hu(0x80257728), 4u);
    EXPECT_EQ(fakes().calls_of("func_8006E490").at(0).a[0], 27u);
    EXPECT_EQ(m.hu(0x8014C3E4), 1u);
    EXPECT_EQ(fakes().calls_of("func_80093DF0").at(0).a[0], 0u);

    // An online session's shared seed: a0 its high half, a1 its low half.
    fakes().reset();
    g_override_seed = true;
    c.call(func_80014824);
    // Cleared at once because the flag is global and later tests would otherwise get the fixed
    // seed.
    g_override_seed = false;
    seed = fakes().calls_of("func_8006E384").at(0);
    // The shift keeps the sign: 0xABCD0000 becomes 0xFFFFABCD.
    EXPECT_EQ(seed.a[0], 0xFFFFABCDu);
    EXPECT_EQ(seed.a[1], 0x1234u);
}

TEST_F(MainLoop, StatusBarSteps) {
    // value, displayed, delay, refill flag -> value, displayed, delay
    struct Case { int16_t v, d, delay; uint32_t refill; int16_t v2, d2, delay2; };
    // The displayed value stops at the target, so 99 goes to 100 and not 102. It does not fall
    // below 3 while the value is above 0: 1 keeps 3, but 0 drops 3 straight to 0. Refill waits for
    // the delay: 2 goes to 1 with no gain, 1 goes to 0 and adds one. At 48 the refill adds
    // nothing.
    const Case cases[] = {
        {100, 0, 0, 0, 100, 3, 0},     {100, 99, 0, 0, 100, 100, 0}, {100, 120, 0, 0, 100, 119, 0},
        {1, 3, 0, 0, 1, 3, 0},         {0, 10, 0, 0, 0, 9, 0},       {0, 3, 0, 0, 0, 0, 0},
        {0, 0, 0, 0, 0, 0, 0},         {10, 10, 2, 1, 10, 10, 1},    {10, 10, 1, 1, 11, 11, 0},
        {48, 48, 0, 1, 48, 48, 0},     {-32768 + 5, 7, 0, 1, -32768 + 5, 7, 0},
    };
    constexpr uint32_t kV = 0x80380000, kD = 0x80380004, kDelay = 0x80380008;
    for (const Case& k : cases) {
        m.h(kV) = k.v;
        m.h(kD) = k.d;
        m.h(kDelay) = k.delay;
        c.call(func_80014740, {kV, kD, kDelay, k.refill});
        EXPECT_EQ(m.h(kV), k.v2) << k.v << "/" << k.d;
        EXPECT_EQ(m.h(kD), k.d2) << k.v << "/" << k.d;
        EXPECT_EQ(m.h(kDelay), k.delay2) << k.v << "/" << k.d;
    }
    // At level 3 the step does nothing; otherwise the displayed 0 would go to 3 as in the first
    // case.
    m.h(addr::kFreezeLevel) = 3;
    m.h(kV) = 100;
    m.h(kD) = 0;
    c.call(func_80014740, {kV, kD, kDelay, 0});
    EXPECT_EQ(m.h(kD), 0);
}

TEST_F(MainLoop, RestartProcessWaitsForTheClock) {
    m.hu(addr::kGameClock) = 40;
    m.hu(0x8025772A) = 0x7FFF;
    int yields = 0;
    g_on_yield = [&] {
        // The clock moves during the third yield, so the process must yield exactly three times
        // before it goes on. A wait that did not read the clock again after each yield would never
        // end.
        if (++yields == 3) {
            m.hu(addr::kGameClock) = 41;
        }
    };
    c.call(func_80014A48);
    EXPECT_EQ(fakes().names(), (std::vector<std::string>{"func_8005A570", "func_80001050", "game_yield",
                                                         "game_yield", "game_yield", "func_8006C810",
                                                         "func_8005A88C", "func_8006C810", "func_8005A88C",
                                                         "func_80093DF0"}));
    auto kill = fakes().calls_of("func_8005A570").at(0);
    EXPECT_EQ(kill.a[0], 0u);
    EXPECT_EQ(kill.a[1], 0x8000u);
    // Adds up the ticks asked for by the two func_8005A88C calls.
    EXPECT_EQ(fakes().ticks, 2u);
    EXPECT_EQ(m.hu(0x8025772A), 0u);
    EXPECT_EQ(m.hu(0x8014C3E4), 1u);
}

}  // namespace
