// The command actions: which fighters a kind starts a move on, the
// finishing window, the distance tests and the timed dispatch.
#include <gtest/gtest.h>

#include <string>

#include "call.h"
#include "fakes.h"
#include "recompiled/funcs.h"

using namespace kit;

// Runs the command actions with the command process current and checks whether they restart the
// fighter's main process at a given routine. A restart shows up as a call to func_8006D3B4; once
// an action has been carried out or refused, the command process ends through func_8005A69C. The
// two movement fakes work from guest memory instead of fixed answers, so speeds, heights and the
// current process decide the outcome. The fixture starts from values that allow a move, and the
// table rows then change what they want to test.
ZRV_FAKE_NORETURN(func_8005A69C)
ZRV_FAKE(func_8006D3B4)
ZRV_FAKE(func_8006D7E0)

namespace {

// Process records lie 0x450 bytes apart, so these are three neighbouring ones.
constexpr uint32_t kMain = 0x8012D328 + 0x450;
constexpr uint32_t kCommand = 0x8012D328 + 0x8A0;
constexpr uint32_t kOppMain = 0x8012D328 + 0xCF0;
constexpr uint32_t kP1 = 0x80390000;
constexpr uint32_t kP2 = 0x80391000;
constexpr uint32_t kRoutine = 0x80450000;

uint32_t current(uint8_t* rdram) { return zrv::mem_wu(rdram, addr::kProcessCurrent); }

}  // namespace

// Off the ground: vertical speed or y away from the current process's ground.
extern "C" void func_8003E07C(uint8_t* rdram, zrv_context* ctx) {
    fakes().enter("func_8003E07C", rdram, ctx);
    const uint32_t o = uint32_t(ctx->r4);
    // The height is compared with the ground of whichever process is current. The fixture sets
    // that field for the main process but not for the command process, so asking with the wrong
    // one current reports a resting fighter as in the air.
    const bool air = zrv::mem_wu(rdram, o + 0x10) != 0 ||
                     zrv::mem_h(rdram, o + 0x18) != zrv::mem_h(rdram, current(rdram) + 0x3F8);
    // Overwrites the fourth argument in the newest log record, so it has to come after enter() has
    // added that record.
    fakes().calls.back().a[3] = current(rdram);  // who was current
    fakes().leave("func_8003E07C", ctx);
    // 0x8000 means yes and 0x4000 means no, the same pair that func_8006CDCC and func_80051D18
    // answer with.
    ctx->r2 = air ? 0x8000 : 0x4000;
}
// The opponent moving: its object's vertical speed or y off its ground.
extern "C" void func_8006CDCC(uint8_t* rdram, zrv_context* ctx) {
    fakes().enter("func_8006CDCC", rdram, ctx);
    // The opponent's object and process are reached through the current process, and the height is
    // compared with the opponent's own ground.
    const uint32_t o = zrv::mem_wu(rdram, current(rdram) + 0x3BC), p = zrv::mem_wu(rdram, current(rdram) + 0x3C0);
    const bool moving = zrv::mem_wu(rdram, o + 0x10) != 0 || zrv::mem_h(rdram, o + 0x18) != zrv::mem_h(rdram, p + 0x3F8);
    fakes().leave("func_8006CDCC", ctx);
    ctx->r2 = moving ? 0x8000 : 0x4000;
}

namespace {

class Actions : public testing::Test {
protected:
    // Both fighters rest on their ground at y 180, 50 apart, with health left and the finishing
    // window open.
    void SetUp() override {
        fakes().reset();
        m.w(addr::kProcessCurrent) = kCommand;
        m.w(addr::kPlayer1Object) = kP1;
        m.w(addr::kPlayer2Object) = kP2;
        m.w(kCommand + 0x418) = kP1;
        m.w(kCommand + 0x3D8) = kMain;
        m.w(kCommand + 0x3BC) = kP2;
        m.w(kCommand + 0x3C0) = kOppMain;
        m.w(kMain + 0x418) = kP1;
        m.hu(kMain + 0x3F8) = 180;
        m.hu(kMain + 0x3FA) = 0x0001;
        m.h(kP1 + 0x18) = 180;
        m.w(kP1 + 0x10) = 0;
        m.h(kP1 + 0x14) = 100;
        m.h(kP2 + 0x14) = 150;
        m.h(kP2 + 0x18) = 180;
        m.w(kP2 + 0x10) = 0;
        m.hu(kOppMain + 0x3F8) = 180;
        m.hu(kOppMain + 0x414) = 2;
        m.hu(0x8016998C) = 166;
        m.hu(0x80169C60) = 166;
        m.hu(0x802576A8) = 3;
        m.h(0x8025761C) = 0;
        m.h(0x802575D8) = 0;
        m.hu(0x80156A34) = 1;
    }
    // Whether the action restarted the main process at the routine; the
    // command process always ends.
    bool starts(zrv_func_t* f, std::initializer_list<uint32_t> args) {
        // Clears the call log but doesn't reset the fakes, so answers scripted before this call
        // are still there for the action.
        fakes().calls.clear();
        EXPECT_EQ(c.run_to_exit(f, args), "func_8005A69C");
        // An action may make the main process current for a test, and has to put the command
        // process back before it ends.
        EXPECT_EQ(current(m.rdram()), kCommand);
        const auto restarts = fakes().calls_of("func_8006D3B4");
        if (restarts.empty()) {
            return false;
        }
        EXPECT_EQ(restarts[0].a[0], kMain);
        EXPECT_EQ(restarts[0].a[1], kRoutine);
        return true;
    }
    GameMemory m;
    Caller c{m};
};

TEST_F(Actions, StartOfAMoveByMode) {
    // Kind 0 needs a fighter at rest on the ground. Kind 1 accepts one in the air but, like kind
    // 0, refuses the flags 0x0004, 0x0008 and 0x0010. Kind 7 is refused only at zero health.
    const struct { const char* what; uint32_t velocity; uint16_t flags, health; bool p2; bool kind0, kind1, other; } cases[] = {
        {"free on the ground", 0, 0x0001, 166, false, true, true, true},
        {"in the air", 0x10000, 0x0001, 166, false, false, true, true},
        {"flag 0x0008", 0, 0x0009, 166, false, false, false, true},
        {"flag 0x0004", 0, 0x0005, 166, false, false, false, true},
        {"flag 0x0010", 0, 0x0011, 166, false, false, false, true},
        {"knocked out", 0, 0x0001, 0, false, false, false, false},
        {"player 2 knocked out", 0, 0x0001, 0, true, false, false, false},
    };
    for (const auto& k : cases) {
        SetUp();
        m.w(kP1 + 0x10) = k.velocity;
        m.hu(kMain + 0x3FA) = k.flags;
        if (k.p2) {
            // With another object as player 1, kP1 counts as player 2, and its health is read from
            // 0x80169C60 while the other health word stays at 166.
            m.w(addr::kPlayer1Object) = 0x80392000;
            m.hu(0x80169C60) = k.health;
        } else {
            m.hu(0x8016998C) = k.health;
        }
        EXPECT_EQ(starts(func_8004FDDC, {0, kRoutine}), k.kind0) << k.what;
        // The high half of the kind is ignored, so 0x10001 acts as kind 1.
        EXPECT_EQ(starts(func_8004FDDC, {0x10001, kRoutine}), k.kind1) << k.what;
        EXPECT_EQ(starts(func_8004FDDC, {7, kRoutine}), k.other) << k.what;
    }
    // The resting test asks with the main process current.
    SetUp();
    starts(func_8004FDDC, {0, kRoutine});
    EXPECT_EQ(fakes().calls_of("func_8003E07C").at(0).a[3], kMain);
    EXPECT_EQ(fakes().calls_of("func_8003E07C").at(0).a[0], kP1);
}

TEST_F(Actions, FinishingWindow) {
    // Effects off stops kind 2 but not kind 3. Each later row closes the window for both with a
    // single changed value.
    const struct { const char* what; int16_t effects_off, block; uint16_t winner, state; uint32_t opp_velocity; bool kind2, kind3; } cases[] = {
        {"open", 0, 0, 3, 2, 0, true, true},
        {"effects off", 1, 0, 3, 2, 0, false, true},
        {"winner code 1", 0, 0, 1, 2, 0, false, false},
        {"blocked", 0, 1, 3, 2, 0, false, false},
        {"opponent moving", 0, 0, 3, 2, 0x8000, false, false},
        {"opponent state 3", 0, 0, 3, 3, 0, false, false},
    };
    for (const auto& k : cases) {
        SetUp();
        m.h(0x8025761C) = k.effects_off;
        m.h(0x802575D8) = k.block;
        m.hu(0x802576A8) = k.winner;
        m.hu(kOppMain + 0x414) = k.state;
        m.w(kP2 + 0x10) = k.opp_velocity;
        EXPECT_EQ(starts(func_8004FCB4, {kRoutine}), k.kind2) << k.what;
        // Expected to agree with func_8004FCB4 in every row, so both share one column.
        EXPECT_EQ(starts(func_8004FC78, {kRoutine}), k.kind2) << k.what;
        EXPECT_EQ(starts(func_8004FD50, {kRoutine}), k.kind3) << k.what;
    }
}

TEST_F(Actions, DistanceTests) {
    // Player 1 stands at x 100, so kind 5 accepts a distance of up to 64 on either side: 164 and
    // 36 pass, 165 and 35 don't. The last row is only 10 away and fails on the flag alone.
    const struct { int16_t x; uint16_t flag; bool kind5; } cases[] = {
        {164, 1, true}, {36, 1, true}, {165, 1, false}, {35, 1, false}, {110, 0, false}};
    for (const auto& k : cases) {
        SetUp();
        m.h(kP2 + 0x14) = k.x;
        m.hu(0x80156A34) = k.flag;
        EXPECT_EQ(starts(func_8004FBF8, {kRoutine}), k.kind5) << k.x;
    }
    // Both bounds are inclusive: x 130 is 30 away and x 140 is 40 away. The lower bound is a
    // signed 16-bit value, so 0xFFFF is -1 and a distance of 10 passes.
    const struct { int16_t x; uint32_t lo, hi; bool window; } windows[] = {
        {130, 30, 40, true}, {129, 30, 40, false}, {140, 30, 40, true}, {141, 30, 40, false}, {90, 0xFFFF, 10, true}};
    for (const auto& k : windows) {
        SetUp();
        m.h(kP2 + 0x14) = k.x;
        EXPECT_EQ(starts(func_8004FB64, {k.lo, k.hi, kRoutine}), k.window) << k.x;
    }
    // The flag is still 1 from the last SetUp in the loop above.
    EXPECT_EQ(c.call(func_80051D18), 0x8000u);
    m.hu(0x80156A34) = 0;
    EXPECT_EQ(c.call(func_80051D18), 0x4000u);
}

TEST_F(Actions, TimedDispatchActsAfterItsFrames) {
    // The elapsed count must exceed the frames: 96 isn't enough for 96, but 97 is. Only the low 16
    // bits of the frames count, so 0x10060 is again 0x60 = 96.
    const struct { uint32_t kind, frames, elapsed; bool acts; } cases[] = {
        {0, 96, 96, false}, {0, 0x10060, 96, false}, {0, 96, 97, true}, {9, 96, 97, true}, {0, 96, 0x780, true}};
    for (const auto& k : cases) {
        SetUp();
        m.w(kP1 + 0x10) = 0;
        fakes().script("func_8006D7E0", {k.elapsed});
        if (!k.acts) {
            // Before its time the dispatch returns the elapsed count and leaves the process
            // running, which is why this uses call and not run_to_exit.
            EXPECT_EQ(c.call(func_8004E964, {k.kind, kRoutine, 0x80156A50, k.frames}), k.elapsed);
            EXPECT_TRUE(fakes().calls_of("func_8006D3B4").empty());
        } else {
            EXPECT_TRUE(starts(func_8004E964, {k.kind, kRoutine, 0x80156A50, k.frames})) << k.kind;
        }
        const FakeCall stamp = fakes().calls_of("func_8006D7E0").at(0);
        EXPECT_EQ(stamp.a[0], 0x80156A50u);
        EXPECT_EQ(stamp.a[1], kP1);
    }
    // Kind 9 behaves as kind 0: nothing for a fighter in the air.
    SetUp();
    m.w(kP1 + 0x10) = 0x10000;
    fakes().script("func_8006D7E0", {200});
    // Once the frames have passed, the process ends even when the move is refused, as starts()
    // checks.
    EXPECT_FALSE(starts(func_8004E964, {9, kRoutine, 0x80156A50, 96}));
    // The kinds through the dispatch.
    for (uint32_t kind : {1u, 2u, 5u, 6u}) {
        SetUp();
        m.w(kP1 + 0x10) = 0x10000;  // in the air: only kind 1 ignores it...
        m.h(kP2 + 0x14) = 200;      // ...and kind 5 finds the fighters too far apart
        // 200 is well past the 96 frames, so a refusal comes from the kind's own conditions and
        // not from the timer.
        fakes().script("func_8006D7E0", {200});
        EXPECT_EQ(starts(func_8004E964, {kind, kRoutine, 0x80156A50, 96}), kind == 1) << kind;
    }
}

}  // namespace
