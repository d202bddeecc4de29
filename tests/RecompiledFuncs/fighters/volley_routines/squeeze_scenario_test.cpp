// The squeezes on the real scheduler with both fighters' processes: the
// real opening and closing steps, opponent hand-overs, animation scripts
// and placement. The opponent idles, is stood on the floor and pressed
// down (30 + 27 + 27 by the first squeeze, 30 by the second, whose
// reaction then shows it again), while the fighter restarts at its base
// routine.
#include <gtest/gtest.h>

#include <vector>

#include "fakes.h"
#include "records.h"
#include "scheduler_runner.h"
#include "recompiled/funcs.h"
#include "zrv/overlays.h"

using namespace kit;

// Sounds and voices: recorded; the voice of each squeeze notes the
// opponent's y, height and +0x2A.
ZRV_FAKE(func_800054A8)
ZRV_FAKE(func_80005760)
ZRV_FAKE(func_80005868)
ZRV_FAKE(func_80004FE4)
ZRV_FAKE(func_80005140)
ZRV_FAKE(func_800053E4)
ZRV_FAKE(func_80005630)
ZRV_FAKE(func_80005650)
ZRV_FAKE(func_800057C0)
ZRV_FAKE(func_80005A90)
ZRV_FAKE(func_80005AF4)
ZRV_FAKE(func_8008AA30)
// Off this scenario's paths or outside what it checks: the cue marker and
// its script, the scene and palette resets, colours, hit areas, turns,
// the floor pose at the start, the fighter state and the unpacker.
ZRV_FAKE(func_80002474)
ZRV_FAKE(func_80002FE0)
ZRV_FAKE(func_80008E94)
ZRV_FAKE(func_8000F8D8)
ZRV_FAKE(func_8000F9B0)
ZRV_FAKE(func_8000FAC0)
ZRV_FAKE(func_8003DA3C)
ZRV_FAKE(func_8003DCC4)
ZRV_FAKE(func_8003EB54)
ZRV_FAKE(func_80050420)
ZRV_FAKE(func_8006CDCC)
ZRV_FAKE(func_8006D1CC)
ZRV_FAKE(func_800745C4)
ZRV_FAKE(func_80081C4C)
ZRV_FAKE_NORETURN(func_80082B24)
// Stops the object, as its text says.
extern "C" void func_8003DB54(uint8_t* rdram, zrv_context* ctx) {
    zrv::mem_wu(rdram, uint32_t(ctx->r4) + 0x0C) = 0;
    zrv::mem_wu(rdram, uint32_t(ctx->r4) + 0x10) = 0;
}
ZRV_FAKE_MEMCPY(func_80093D50)
ZRV_FAKE_MEMSET(func_80082AE8)
ZRV_SCHEDULER_HOOK_STUBS()

[[noreturn]] void pause_self(uint8_t*) {
    throw kit::GuestExit{"pause_self", 0};
}

namespace {

constexpr uint32_t kFloorY = 0x802576CE;
constexpr uint32_t kBase = 0x80600000;  // both fighters' animation base
bool at_base = false;

void base_routine(uint8_t* rdram, zrv_context* ctx) {
    at_base = true;
    sleeping_routine(rdram, ctx);
}

void ending_routine(uint8_t* rdram, zrv_context* ctx) {
    func_8005A69C(rdram, ctx);
}

struct Case {
    uint32_t entry;
    zrv_func_t* routine;
    size_t squeezes;
    bool shown;  // the reaction shows the opponent again
};

class SqueezeScenario : public testing::TestWithParam<Case> {};

TEST_P(SqueezeScenario, SqueezesAndBothProcessesEndWhereTheyShould) {
    const Case k = GetParam();
    on_fresh_thread([k] {
        fakes().reset();
        at_base = false;
        GameMemory m;
        SchedulerRunner run(m);
        run.caller().call(func_8006DE14);
        run.caller().call(func_800029EC);
        zrv::overlays::add_loaded_function(int32_t(0x8005C300), base_routine);
        zrv::overlays::add_loaded_function(int32_t(0x800218E8), func_800218E8);
        zrv::overlays::add_loaded_function(int32_t(0x8006D628), func_8006D628);
        zrv::overlays::add_loaded_function(int32_t(0x80040000), ending_routine);
        // The opening step's cue processes and the view shake, real; the
        // cue marker ends at once.
        zrv::overlays::add_loaded_function(int32_t(0x80026F08), func_80026F08);
        zrv::overlays::add_loaded_function(int32_t(0x80026F7C), func_80026F7C);
        zrv::overlays::add_loaded_function(int32_t(0x8002A78C), func_8002A78C);
        zrv::overlays::add_loaded_function(int32_t(0x80002708), ending_routine);
        for (uint32_t k = 0; k < 64; ++k) {
            m.w(0x800A5590 + 4 * k) = 0x80040000;  // every helper ends at once
        }
        for (uint32_t k = 0; k <= 16; ++k) {
            m.w(0x800A7FE0 + 4 * k) = 0x80040000;  // and every effect
        }
        // One script for every animation: two frames and the end word.
        const uint32_t script = kBase + 0x800, frame = kBase + 0x400;
        for (uint32_t i = 0; i < 180; ++i) {
            m.w(kBase + 4 * i) = script - kBase;
        }
        m.w(script) = frame - kBase;
        m.w(script + 4) = frame - kBase;
        m.w(script + 8) = 0;
        write_frame(m, frame, {.image = 0, .h = 120, .w = 60, .hx = 0, .hy = 0, .palette = 0});
        // Animation 83, the frame the squeezes give the opponent, has a
        // record of its own: the object takes that record as its frame data.
        const uint32_t script83 = kBase + 0xA00, frame83 = kBase + 0x600;
        m.w(kBase + 4 * 83) = script83 - kBase;
        m.w(script83) = frame83 - kBase;
        m.w(script83 + 4) = 0;
        write_frame(m, frame83, {.image = 0, .h = 120, .w = 60, .hx = 0, .hy = 0, .palette = 0});
        m.h(kFloorY) = 200;

        const uint32_t fighter = run.caller().call(func_80001208);
        const uint32_t opponent = run.caller().call(func_80001208);
        for (uint32_t o : {fighter, opponent}) {
            m.w(o + 0x58) = kBase;
            m.w(o + 0x5C) = 0x80318000;
            m.w(o + 0x3C) = o + 0x60;  // the frame data inside the object
            m.h(o + 0x18) = 200;
            m.hu(o + 0x38) = 5;
        }
        m.h(opponent + 0x48) = 120;  // the height of the frame it shows
        m.h(opponent + 0x2A) = 118;
        m.h(fighter + 0x14) = 100;
        m.h(opponent + 0x14) = 180;
        m.w(0x8016994C) = fighter;
        const uint32_t a = run.start(1, k.entry, k.routine);
        const uint32_t b = run.start(2, 0x80031000, sleeping_routine);
        write_fighter(m, a, {.owner = fighter, .opponent = opponent, .opponent_process = b, .kind = 1, .floor = 200});
        write_fighter(m, b, {.owner = opponent, .opponent = fighter, .opponent_process = a, .kind = 2, .floor = 200});

        struct Seen { int16_t y, h, t; };
        std::vector<Seen> seen;
        fakes().on("func_80005140", [&](uint8_t*, zrv_context*) {
            seen.push_back({m.h(opponent + 0x18), m.h(opponent + 0x48), m.h(opponent + 0x2A)});
        });
        const int passes = run.run_until([&] { return at_base; }, 2000);
        ASSERT_TRUE(at_base) << passes;
        for (int i = 0; i < 10; ++i) {
            run.pass();
        }
        ASSERT_EQ(seen.size(), k.squeezes);
        // Stood on the floor by its height of 120, each squeeze
        // moves the top down by what it takes off the height: the bottom
        // stays on the floor.
        const int16_t pressed = k.squeezes == 3 ? 84 : 30;
        for (const Seen& s : seen) {
            EXPECT_EQ(s.y + s.h, 200);
        }
        EXPECT_EQ(seen[0].h, 120 - 30);
        EXPECT_EQ(m.h(opponent + 0x18), 200 - 120 + pressed);
        EXPECT_EQ(m.h(opponent + 0x48), 120 - pressed);
        EXPECT_EQ(m.h(opponent + 0x2A), 118 - pressed);
        // The fighter restarted at its base routine; the opponent idles
        // after its reaction, shown again.
        EXPECT_TRUE(run.active(a));
        EXPECT_TRUE(run.active(b));
        EXPECT_EQ(m.hu(b + 0x414), 15);
        if (k.shown) {
            EXPECT_EQ(m.w(opponent + 0x24) & 0x30, 0x20u);
        }
        EXPECT_EQ(run.count(256), 0) << "the helpers came and went";
    });
}

INSTANTIATE_TEST_SUITE_P(Squeezes, SqueezeScenario,
                         testing::Values(Case{0x800216C4, func_800216C4, 3, false},
                                         Case{0x80021980, func_80021980, 1, true}));

}  // namespace
