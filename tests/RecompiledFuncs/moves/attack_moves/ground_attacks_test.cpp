// The plain ground attacks against a fake of the shared hit window: the
// window each one asks for, what it holds after a hit, and its finish.
#include <gtest/gtest.h>

#include "call.h"
#include "fakes.h"
#include "recompiled/funcs.h"

using namespace kit;

// Just one of the attacks tested here, func_80073194, ends in this exit; the others return to the
// caller.
ZRV_FAKE_NORETURN(func_8004C13C)
ZRV_FAKE(func_80050420)
ZRV_FAKE(func_80004FE4)
ZRV_FAKE(func_800054A8)
ZRV_FAKE(func_80005344)
ZRV_FAKE(func_8000536C)
ZRV_FAKE(func_8000D3C8)
ZRV_FAKE(func_8000D408)
ZRV_FAKE(func_8000DB98)
ZRV_FAKE(func_8006C3B0)
ZRV_FAKE(func_8006D010)
ZRV_FAKE(func_8006D7E0)
ZRV_FAKE(func_8003F298)
ZRV_FAKE(func_800762E0)
ZRV_FAKE_SLEEP(func_8005A88C)

namespace {

constexpr uint32_t kProc = 0x8012D328 + 3 * 0x450;
constexpr uint32_t kOpponentProc = 0x8012D328;
constexpr uint32_t kOwn = 0x80390000;
constexpr uint32_t kOpponent = 0x80391000;

// The six arguments of func_8003F298 in calling order: four in registers, then window and move on
// the stack.
struct Window { uint32_t mode, ticks, state, animation, window, move; };

class GroundAttacks : public testing::Test {
protected:
    void SetUp() override {
        fakes().reset();
        m.w(addr::kProcessCurrent) = kProc;
        m.w(kProc + 0x418) = kOwn;
        m.w(kProc + 0x3BC) = kOpponent;
        m.w(kProc + 0x3C0) = kOpponentProc;
        // A value that matches no move in the tables, so a number that was not written before the
        // window shows up.
        m.hu(kProc + 0x3FE) = 0x77;
        // Hit-window fake: the move number is written before it is called.
        fakes().on("func_8003F298", [this](uint8_t*, zrv_context*) { move_at_window = m.hu(kProc + 0x3FE); });
    }
    Window window() const {
        // The first call is the one examined; at(0) throws if the attack did not open a window at
        // all.
        const FakeCall w = fakes().calls_of("func_8003F298").at(0);
        return {w.a[0], w.a[1], w.a[2], w.a[3], w.stack[0], w.stack[1]};
    }
    std::pair<uint32_t, uint32_t> finish() const {
        const FakeCall f = fakes().calls_of("func_800762E0").at(0);
        return {f.a[0], f.a[1]};
    }
    // Taken inside the hook, because reading the field after the run would not show whether it was
    // written before or after the window call.
    uint16_t move_at_window = 0;
    GameMemory m;
    Caller c{m};
};

TEST_F(GroundAttacks, WindowHoldAndFinishOfEachAttack) {
    const struct {
        zrv_func_t* f;
        Window w;
        // Ticks slept after a hit. A miss goes straight to the finish, so its count must be 0 in
        // all rows.
        uint32_t hold_after_hit;
        // The pairs are the first two arguments of func_800762E0. In this table func_800743AC
        // alone finishes differently, with 6 after a hit and 5 after a miss.
        std::pair<uint32_t, uint32_t> finish_hit, finish_miss;
    } cases[] = {
        {func_800743AC, {1, 3, 269, 20, 1, 4}, 6, {1536, 6}, {1536, 5}},
        {func_80074438, {2, 3, 264, 8, 1, 5}, 0, {0, 3}, {0, 3}},
        {func_800744B8, {2, 3, 262, 9, 5, 6}, 0, {0, 3}, {0, 3}},
        {func_80074544, {2, 3, 263, 10, 2, 7}, 0, {0, 3}, {0, 3}},
        {func_80074760, {2, 1, 260, 18, 6, 1}, 12, {1547, 3}, {1547, 3}},
        {func_80074828, {2, 1, 259, 17, 6, 0}, 12, {1547, 3}, {1547, 3}},
        {func_80074260, {2, 3, 261, 21, 3, 13}, 10, {0, 4}, {0, 4}},  // not character 26
    };
    for (const auto& k : cases) {
        for (bool hit : {true, false}) {
            SetUp();
            fakes().script("func_8003F298", {hit ? 0x8000u : 0x4000u});
            c.call(k.f);
            const Window w = window();
            EXPECT_EQ((std::vector<uint32_t>{w.mode, w.ticks, w.state, w.animation, w.window, w.move}),
                      (std::vector<uint32_t>{k.w.mode, k.w.ticks, k.w.state, k.w.animation, k.w.window, k.w.move}))
                << k.w.state;
            EXPECT_EQ(move_at_window, k.w.move) << k.w.state;
            EXPECT_EQ(fakes().ticks, hit ? k.hold_after_hit : 0u) << k.w.state;
            EXPECT_EQ(finish(), hit ? k.finish_hit : k.finish_miss) << k.w.state;
            EXPECT_EQ(fakes().calls_of("func_80050420").at(0).a[0], kOwn);
            // This attack also leaves the window's raw answer at +0x420.
            if (k.f == func_800744B8) { EXPECT_EQ(m.w(kProc + 0x420), hit ? 0x8000u : 0x4000u); }
        }
    }
}

TEST_F(GroundAttacks, StateCode287HoldsTenTicksHitOrNotThenEnds) {
    // Both answers must give the same run: 10 ticks, then the finish, then the exit with the own
    // object as its argument.
    for (uint32_t answer : {0x8000u, 0x4000u}) {
        SetUp();
        fakes().script("func_8003F298", {answer});
        c.prepare();
        try {
            func_80073194(m.rdram(), &c.ctx());
            ADD_FAILURE() << "returned";
        } catch (const GuestExit& e) {
            EXPECT_EQ(e.name, "func_8004C13C");
            EXPECT_EQ(e.a0, kOwn);
        }
        const Window w = window();
        EXPECT_EQ((std::vector<uint32_t>{w.mode, w.ticks, w.state, w.animation, w.window, w.move}),
                  (std::vector<uint32_t>{3, 3, 287, 1, 4, 18}));
        EXPECT_EQ(fakes().ticks, 10u);
        EXPECT_EQ(finish(), (std::pair<uint32_t, uint32_t>{0, 4}));
        EXPECT_EQ(fakes().calls_of("func_800054A8").at(0).a[0], 6u);
    }
}

TEST_F(GroundAttacks, StrongerFormOfCharacter26) {
    // The plain form comes up only when both conditions meet: last hit by 261 and no more than 80
    // since the stamp. 81 with 261 is strong again, and so is 80 with 259.
    const struct { uint32_t since; uint16_t last_hit_by; bool strong; } cases[] = {
        {1920, 261, true},  // never stamped
        {81, 261, true}, {80, 261, false}, {80, 259, true}, {3, 0, true}};
    for (const auto& k : cases) {
        SetUp();
        m.hu(kOwn + 0x38) = 26;
        m.hu(kOpponentProc + 0x400) = k.last_hit_by;
        fakes().script("func_8006D7E0", {k.since});
        fakes().script("func_8003F298", {0x8000});
        c.call(func_80074260);
        // The strong form asks for move 31 with a window of 2 ticks, holds for 5 and finishes with
        // 3; the plain one uses move 13 with 3, 10 and 4.
        EXPECT_EQ(window().move, k.strong ? 31u : 13u) << k.since << " " << k.last_hit_by;
        EXPECT_EQ(window().ticks, k.strong ? 2u : 3u);
        EXPECT_EQ(fakes().ticks, k.strong ? 5u : 10u);
        EXPECT_EQ(finish(), (std::pair<uint32_t, uint32_t>{0, k.strong ? 3u : 4u}));
        EXPECT_EQ(fakes().calls_of("func_8006D010").size(), k.strong ? 1u : 0u);
        EXPECT_EQ(fakes().calls_of("func_8006D7E0").at(0).a[0], 0x80156C30u);
    }
}

TEST_F(GroundAttacks, LandingWaitOfStateCode270) {
    // The answer, guard and mode choose the hold: 10 after a miss, 18 after a guarded hit, 4 in
    // the mode, 32 otherwise. A non-zero skip leaves out the wait for the opponent that follows.
    const struct {
        const char* what;
        uint32_t answer;
        uint16_t guard, mode, skip;
        uint32_t ticks;  // all sleeps, the two frames of the wind-up included
    } cases[] = {
        {"miss", 0x4000, 0, 0, 1, 2 + 10},
        {"guarded hit", 0x8000, 1, 0, 1, 2 + 18},
        {"hit in the mode", 0x8000, 0, 1, 1, 2 + 4},
        {"hit", 0x8000, 0, 0, 1, 2 + 32},
        {"hit, then the opponent falls for 3 ticks", 0x8000, 0, 0, 0, 2 + 32 + 3},
    };
    for (const auto& k : cases) {
        SetUp();
        m.hu(0x8014C3B8) = k.guard;
        m.hu(0x80156A6C) = k.mode;
        m.hu(0x802576A8) = k.skip;
        m.h(kOpponentProc + 0x3F8) = 180;
        m.h(kOpponent + 0x18) = 100;  // 80 above its floor line
        m.hu(kOpponentProc + 0x3F6) = 0x111;
        // Count at which the hold is over. For the row with the wait it is 37 - 3 = 34; for the
        // rows that skip it, this equals the full count.
        const uint64_t after_window = 2 + (k.ticks - 2 - (k.skip ? 0 : 3));
        fakes().on("func_8005A88C", [&, this](uint8_t*, zrv_context*) {
            // Sinks 4 a tick from 100. Three ticks of waiting leave the opponent far above 180, so
            // the wait ends before the floor line is reached.
            if (fakes().ticks >= after_window) m.h(kOpponent + 0x18) = int16_t(m.h(kOpponent + 0x18) + 4);
        });
        fakes().script("func_8003F298", {k.answer});
        c.call(func_800745C4);
        EXPECT_EQ(fakes().ticks, k.ticks) << k.what;
        EXPECT_EQ(m.hu(kProc + 0x3F6), 1539u) << k.what;
        EXPECT_EQ(window().mode, 0u);
        EXPECT_EQ(fakes().calls_of("func_8000D3C8").at(0).a[0], 11u);
        EXPECT_EQ(fakes().calls_of("func_8000DB98").at(0).a[0], 4u);
        EXPECT_EQ(fakes().calls_of("func_8006C3B0").size(), 1u);
    }
    // The wait ends at once on the opponent's recovery codes.
    for (uint16_t code : {1552, 515}) {
        // The skip word is still 0 from the last row above, and this loop relies on that: SetUp
        // does not write it, and a non-zero value would leave out the wait.
        SetUp();
        m.h(kOpponentProc + 0x3F8) = 180;
        // 180 above the floor line, so the height alone would not end the wait; the state code has
        // to.
        m.h(kOpponent + 0x18) = 0;
        m.hu(kOpponentProc + 0x3F6) = code;
        fakes().script("func_8003F298", {0x4000});
        c.call(func_800745C4);
        // Two ticks of wind-up, 10 for the miss and one of waiting: the wait sleeps once even when
        // the code is there from the start.
        EXPECT_EQ(fakes().ticks, 2u + 10 + 1) << code;
    }
}

}  // namespace
