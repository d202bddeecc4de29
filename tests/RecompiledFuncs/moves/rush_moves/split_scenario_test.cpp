// The split on the real scheduler and the process fibers: seven image
// processes fly apart beside the fighter's own, seven converge on it, and
// the fighter cannot be hit from the split until the last has arrived; the
// images' objects come from the real pool and go back to it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fakes.h"
#include "scheduler_runner.h"

using namespace kit;

// Sounds, effects and palettes: outside the fight.
ZRV_FAKE(func_80005760)
ZRV_FAKE(func_8000F098)
ZRV_FAKE(func_8002A820)
ZRV_FAKE_NORETURN(func_80082B24)
ZRV_FAKE(func_80002FE0)
ZRV_FAKE(func_8000419C)
ZRV_FAKE(func_800054A8)
ZRV_FAKE(func_800057C0)
ZRV_FAKE(func_80008E94)
ZRV_FAKE(func_8000F8D8)
ZRV_FAKE(func_8000F978)
ZRV_FAKE(func_8000F9B0)
ZRV_FAKE(func_8000FAC0)
ZRV_FAKE(func_8000FD28)
ZRV_FAKE(func_80080538)
ZRV_FAKE(func_800806E8)
ZRV_FAKE(func_8008074C)
ZRV_FAKE(func_80093D50)
// Paths the split does not take: hits, buttons, decisions, other moves.
ZRV_FAKE(func_8003E620)
ZRV_FAKE(func_8003EB54)
ZRV_FAKE(func_8003FBDC)
ZRV_FAKE(func_8004FF24)
ZRV_FAKE(func_8004FF50)
ZRV_FAKE(func_80051DD0)
ZRV_FAKE(func_80058728)
ZRV_FAKE(func_8005B8C0)
ZRV_FAKE(func_8005BDC4)
ZRV_FAKE(func_8005C08C)
ZRV_FAKE(func_8005C130)
ZRV_FAKE(func_80061654)
ZRV_FAKE(func_800617A8)
ZRV_FAKE(func_80061A7C)
ZRV_FAKE(func_8006E554)
ZRV_FAKE(func_8007A44C)
ZRV_FAKE(func_8007A570)
ZRV_FAKE(func_8007F5C0)
ZRV_FAKE(func_80082AE8)
ZRV_SCHEDULER_HOOK_STUBS()

namespace {

constexpr uint32_t kFighterObject = 0x80390000;
constexpr uint32_t kOpponentObject = 0x80391000;
constexpr uint32_t kScripts = 0x80300000;
constexpr uint32_t kFrames = 0x80301000;
constexpr uint32_t kComputerIdle = 0x8005DEA8;
constexpr uint32_t kOpponentEntry = 0x80410100;
constexpr uint16_t kFloor = 180;
constexpr uint16_t kImageKind = 0x112;

bool g_idle = false;

}  // namespace

ZRV_FUNC void split_fighter_idle(uint8_t* rdram, zrv_context* ctx) {
    g_idle = true;
    sleeping_routine(rdram, ctx);
}

namespace {

TEST(SplitScenario, SevenImagesEachWayAndUnhittableUntilTheLastArrives) {
    on_fresh_thread([] {
        fakes().reset();
        g_idle = false;
        GameMemory m;
        SchedulerRunner runner(m);
        runner.caller().call(func_8006DE14);
        runner.caller().call(func_800029EC);  // the palette cache, empty
        const uint32_t free_before = uint32_t(m.list(addr::kObjectFreeList, addr::kObjectCount + 1).size());
        zrv::overlays::add_loaded_function(0x80048074, func_80048074);
        zrv::overlays::add_loaded_function(0x80047F20, func_80047F20);
        zrv::overlays::add_loaded_function(int32_t(kComputerIdle), split_fighter_idle);
        const uint32_t opponent = runner.start(2, kOpponentEntry, sleeping_routine);
        const uint32_t fighter = runner.start(1, 0x80047B0C, func_80047B0C);
        write_fighter(m, fighter, {.owner = kFighterObject, .opponent = kOpponentObject, .opponent_process = opponent,
                                   .kind = 1, .floor = kFloor});
        write_fighter(m, opponent, {.owner = kOpponentObject, .opponent = kFighterObject,
                                    .opponent_process = fighter, .kind = 2, .floor = kFloor});
        m.w(addr::kPlayer1Object) = kFighterObject;
        m.w(addr::kPlayer2Object) = kOpponentObject;
        // Script 7 of bank 1: a frame at each of its eight parts; every other
        // script is empty.
        m.w(kFighterObject + 0x58) = kScripts;
        m.w(kScripts + 360 + 4 * 7) = 0x200;
        // A part's word is its frame record's offset, and the record's first
        // word points back at the record itself, so that the interpreter's
        // reference and the image maker's record are one block.
        for (uint32_t part = 0; part < 8; ++part) {
            const uint32_t record = kFrames + 0x20 * part;
            m.w(kScripts + 0x200 + 8 * part) = record - kScripts;
            m.w(kScripts + 0x200 + 8 * part + 4) = 0;
            m.w(record) = record - kScripts;
            m.h(record + 4) = 40;
            m.h(record + 6) = 20;
            m.h(record + 8) = 10;
            m.h(record + 10) = 20;
        }
        for (uint32_t o : {kFighterObject, kOpponentObject}) m.w(o + 0x3C) = o + 0x60;
        m.h(kFighterObject + 0x14) = 200;
        m.h(kFighterObject + 0x18) = int16_t(kFloor);
        m.h(kOpponentObject + 0x14) = 300;
        m.h(kOpponentObject + 0x18) = int16_t(kFloor);
        m.h(0x802576EC) = 0;
        m.h(0x802576F0) = 300;
        // The images fly 4 pixels a tick apart, to the right.
        for (uint32_t i = 0; i < 7; ++i) {
            m.w(0x800A8238 + 8 * i) = 0x40000;
            m.w(0x800A8238 + 8 * i + 4) = 0;
        }

        int most_images = 0;
        int split_at = 0;
        int whole_at = 0;
        for (int pass = 1; pass <= 120 && !g_idle; ++pass) {
            runner.pass();
            most_images = std::max(most_images, runner.count(kImageKind));
            const bool unhittable = (m.w(kFighterObject + 0x24) & 0x0100) != 0;
            if (unhittable && split_at == 0) {
                split_at = pass;
            }
            if (!unhittable && split_at != 0 && whole_at == 0) {
                whole_at = pass;
                // The last converging image has marked its arrival.
                EXPECT_EQ(m.hu(m.w(fighter + 0x420) + 0x414), 8u);
            }
        }
        ASSERT_TRUE(g_idle) << "the move ends at the computer's idle entry";
        EXPECT_EQ(most_images, 7) << "eight processes: the fighter and seven images";
        EXPECT_GT(split_at, 0);
        // The split lasts the wait of 1 + 10 ticks and the 16 of the
        // converging flight.
        EXPECT_GE(whole_at - split_at, 10 + 16);
        EXPECT_EQ(m.w(kFighterObject + 0x24) & 0x0130, 0x0010u);
        EXPECT_EQ(m.h(kFighterObject + 0x14), 300 - 67) << "67 behind the opponent";
        // All image processes have ended and their objects are free again.
        for (int pass = 0; pass < 8; ++pass) runner.pass();
        EXPECT_EQ(runner.count(kImageKind), 0);
        EXPECT_EQ(uint32_t(m.list(addr::kObjectFreeList, addr::kObjectCount + 1).size()), free_before);
    });
}

}  // namespace
