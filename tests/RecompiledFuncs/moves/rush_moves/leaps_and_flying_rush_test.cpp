// The screen-wrapping leap and its hooks, the flying rush, the wall carry
// and the guarded rebound, against fakes of their callees.
#include "move_fixture.h"

using namespace rush;

// Checks the leaps, the flying rush, the wall carry and the rebound by entering each routine on
// simulated memory with its callees faked. Routines that hand over to another one are checked by
// the address they leave for it: saved_entry after a process_exec, or the hook word at +0x438 or
// +0x3D8. The leap away installs the edge hook, the edge hook installs the strike hook after its
// wrap, and the strike hook ends the move or restarts the process in the guarded rebound.
// Distances and wall readings come from scripted replies, so a loop's length is set by how many
// replies let it continue.
ZRV_FAKE(func_80004FE4)
ZRV_FAKE(func_8000536C)
ZRV_FAKE(func_80005760)
ZRV_FAKE(func_8000D1A4)
ZRV_FAKE(func_8000D244)
ZRV_FAKE(func_8000D408)
ZRV_FAKE(func_8000DA70)
ZRV_FAKE(func_8000DB98)
ZRV_FAKE(func_8000DC24)
ZRV_FAKE(func_8000DD3C)
ZRV_FAKE(func_8000E374)
ZRV_FAKE(func_8000F910)
ZRV_FAKE(func_8002A820)
ZRV_FAKE_STOP(func_8003DB54)
ZRV_FAKE_PLAYER_SPEED(func_8003DB80)
ZRV_FAKE(func_8003E07C)
ZRV_FAKE(func_8003E620)
ZRV_FAKE(func_80046EEC)
ZRV_FAKE_NORETURN(func_8004C13C)
ZRV_FAKE(func_80050420)
ZRV_FAKE(func_800504A0)
ZRV_FAKE_SLEEP(func_8005A88C)
ZRV_FAKE(func_8006152C)
ZRV_FAKE(func_80061654)
ZRV_FAKE(func_8006C7FC)
ZRV_FAKE(func_8006CA84)
ZRV_FAKE(func_8006CDCC)
ZRV_FAKE(func_8006D010)
ZRV_FAKE(func_8006D1CC)
ZRV_FAKE(func_8006D3B4)
ZRV_FAKE(func_8006D8D0)
ZRV_FAKE(func_8006D940)
ZRV_FAKE(func_8006D980)
ZRV_FAKE(func_8006D9E8)
ZRV_FAKE(func_8006EC00)
ZRV_FAKE(func_8006EC50)
ZRV_FAKE_NORETURN(process_exec)

namespace {

// Halfword x of the screen's left edge; the wrap cases put the right edge 319 further on.
constexpr uint32_t kCameraX = 0x8015D6D8;

class Leaps : public MoveTest {};

TEST_F(Leaps, EntryRestartsAtTheLeapAway) {
    for (uint32_t moving : {0x4000u, 0x8000u}) {
        SetUp();
        m.w(kOwn + 0x24) = 0x10;
        fakes().script("func_8003E07C", {moving});
        EXPECT_EQ(run(func_80046A6C), "process_exec");
        // 0x80046BD8 is func_80046BD8, the leap away, which LeapAwayTurnsItsBackAndSendsTheCamera
        // runs by itself.
        EXPECT_EQ(saved_entry(), 0x80046BD8u);
        // Bit 0x10 is taken out of +0x24 and bit 0x20 put in; the edge hook removes 0x20 again
        // when it wraps.
        EXPECT_EQ(m.w(kOwn + 0x24), 0x20u);
        EXPECT_EQ(fakes().calls_of("func_8002A820").size(), moving == 0x4000 ? 1u : 0u);
    }
}

TEST_F(Leaps, LeapAtTheOpponentWaitsSixTicksThenStrikes) {
    EXPECT_EQ(run(func_80046B14), "func_8004C13C");
    const FakeCall arc = last("func_8006EC50");
    // Toward the opponent is negative, -0x80000; the leap away uses the same speed with the
    // opposite sign.
    EXPECT_EQ(arc.a[1], uint32_t(-0x80000));
    EXPECT_EQ(arc.a[2], 0xFFFD7334u);
    EXPECT_EQ(arc.stack[1], 0x10008u);
    EXPECT_EQ(m.w(kProc + 0x438), 0x80046DB4u);
    // Six calls only count down, and the seventh tests attack 23.
    for (int i = 0; i < 6; ++i) c.call(func_80046DB4);
    EXPECT_TRUE(fakes().calls_of("func_8003E620").empty());
    c.call(func_80046DB4);
    EXPECT_EQ(attacks_tested(), (std::vector<uint32_t>{23}));
}

// Velocity sign, x and camera x -> wrapped to which x (or not).
TEST_F(Leaps, EdgeHookWrapsAtTheEdgeItFliesToward) {
    // With camera x at 100 the edges are 100 and 100 + 319 = 419, both inclusive. Moving left, 101
    // stays and 100 goes to 419; moving right, 418 stays and 419 goes to 100. At speed 0 nothing
    // wraps, even at 50, which is already past the left edge. A wrapped_to of 0 means no wrap.
    const struct { int32_t v; int16_t x; int16_t wrapped_to; } cases[] = {
        {-1, 101, 0}, {-1, 100, 419}, {-1, 90, 419}, {1, 418, 0}, {1, 419, 100}, {1, 500, 100}, {0, 50, 0}};
    for (const auto& k : cases) {
        SetUp();
        m.h(kCameraX) = 100;
        m.w(kProc + 0x3D8) = 0x80046CAC;
        m.w(kOwn + 0x24) = 0x421;
        m.w(kOwn + fobj::kVelX) = uint32_t(k.v);
        m.h(kOwn + fobj::kX) = k.x;
        c.call(func_80046CAC);
        if (k.wrapped_to == 0) {
            EXPECT_EQ(m.h(kOwn + fobj::kX), k.x);
            EXPECT_EQ(m.w(kProc + 0x3D8), 0x80046CACu);
        } else {
            EXPECT_EQ(m.h(kOwn + fobj::kX), k.wrapped_to) << k.x;
            // The edge hook replaces itself with the strike hook only when it wraps, so the
            // fighter cannot strike while it is still leaving the screen.
            EXPECT_EQ(m.w(kProc + 0x3D8), 0x80046DB4u);
            EXPECT_EQ(m.w(kProc + 0x3DC), 0u);
            // 0x421 loses 0x400 and 0x20 and keeps bit 1: the marks set for the leap away end with
            // the wrap.
            EXPECT_EQ(m.w(kOwn + 0x24), 0x001u);
        }
        EXPECT_TRUE(fakes().calls_of("func_8003E620").empty()) << "no strike before the wrap";
    }
}

TEST_F(Leaps, LeapAwayTurnsItsBackAndSendsTheCamera) {
    EXPECT_EQ(run(func_80046BD8), "func_8004C13C");
    EXPECT_EQ(last("func_80046EEC").a[0], 0x8000B600u);
    EXPECT_EQ(last("func_8000E374").a[0], kOwn);
    EXPECT_EQ(m.w(kOwn + 0x24) & 0x400, 0x400u);
    EXPECT_EQ(last("func_8006EC50").a[1], 0x80000u);
    EXPECT_EQ(m.w(kProc + 0x438), 0x80046CACu);
}

TEST_F(Leaps, StrikeHookPausesByTheOpponentsFooting) {
    // Reply 0x8000 means airborne and gives the shorter pause, 4 ticks, with the stronger gravity
    // 0xA333; 0x4000 gives 6 ticks and 0x6CCC.
    const struct { uint32_t airborne; uint64_t pause; uint32_t gravity; } cases[] = {
        {0x8000, 4, 0xA333}, {0x4000, 6, 0x6CCC}};
    for (const auto& k : cases) {
        SetUp();
        connect_after(0);
        fakes().script("func_8006CDCC", {k.airborne});
        EXPECT_EQ(run(func_80046DB4), "func_8004C13C");
        EXPECT_EQ(fakes().ticks, k.pause);
        const FakeCall arc = last("func_8006EC50");
        EXPECT_EQ(arc.a[2], 0xD999u);
        EXPECT_EQ(arc.a[3], k.gravity);
        EXPECT_EQ(arc.stack[0], 30u);
    }
    SetUp();
    connect_after(0);
    m.hu(kGuardFlag) = 1;
    EXPECT_EQ(run(func_80046DB4), "process_exec") << "the guarded rebound";
    EXPECT_EQ(saved_entry(), 0x80076D70u);
}

TEST_F(Leaps, FlyingRushIgnoresCharacters30And31AndLandsBelowTheGround) {
    // One pixel down a tick from 175: the flight ends when y is 181.
    m.h(kOwn + fobj::kY) = 175;
    fakes().on("func_8005A88C", [this](uint8_t*, zrv_context*) {
        m.h(kOwn + fobj::kY) = int16_t(m.h(kOwn + fobj::kY) + 1);
    });
    // More replies than the six ticks can use, so the script cannot run out and let a strike test
    // through.
    for (int i = 0; i < 10; ++i) fakes().script("func_80061654", {0x8000});
    EXPECT_EQ(run(func_800472B8), "func_8004C13C");
    EXPECT_TRUE(fakes().calls_of("func_8003E620").empty());
    // The sixth sleep takes y from 175 to 181. Landing needs y beyond the floor, not equal to it,
    // and y is then set back to kFloor.
    EXPECT_EQ(fakes().ticks, 6u);
    EXPECT_EQ(m.h(kOwn + fobj::kY), int16_t(kFloor));
    EXPECT_EQ(m.w(kProc + 0x3CC), 0u);
    EXPECT_EQ(fakes().calls_of("func_8006EC00").at(0).a[2], 0x99999u);
}

TEST_F(Leaps, FlyingRushConnectsGuardedOrClean) {
    for (uint16_t guard : {0, 1}) {
        SetUp();
        fakes().script("func_80061654", {0x4000});
        connect_after(0);
        m.hu(kGuardFlag) = guard;
        // 500 is well past the 178 limit for flag 0x0400, and a wall reading of 0 is below 77, so
        // a clean connect goes through the carry in its shortest form.
        fakes().script("func_8006152C", {500});
        fakes().script("func_8006CA84", {0});
        EXPECT_EQ(run(func_800472B8), guard ? "process_exec" : "func_8004C13C");
        EXPECT_EQ(m.hu(kProc + 0x3F6), guard ? 0x61Eu : 0x211u);
    }
}

// Wall distance at the start -> the opponent's flag 0x0400; the loop's
// stop on the nearer wall (< 77) or the distance apart (>= 39).
TEST_F(Leaps, WallCarry) {
    const struct { uint32_t front; bool flag; } fronts[] = {{178, true}, {179, false}};
    for (const auto& k : fronts) {
        SetUp();
        fakes().script("func_8006152C", {k.front});
        fakes().script("func_8006CA84", {76});
        EXPECT_EQ(run(func_80047434, {kOwn}), "func_8004C13C");
        EXPECT_EQ((m.w(kOpp + 0x24) & 0x400) != 0, k.flag) << k.front;
        // A reading of 76 stops the loop after its first tick, and ten more ticks follow whatever
        // the flag.
        EXPECT_EQ(fakes().ticks, 1u + 10);
    }
    // The replies are 77, 77, near_wall, 76. With 38 apart and 77 third, the fourth reply stops
    // the loop at tick 4; with 76 third it stops at tick 3. At 39 apart the distance stops it at
    // tick 1, before the wall readings matter.
    const struct { uint32_t near_wall; int16_t apart; uint64_t ticks; } stops[] = {
        {77, 38, 4}, {77, 39, 1}, {76, 0, 3}};
    for (const auto& k : stops) {
        SetUp();
        m.h(kOwn + fobj::kX) = 200;
        m.h(kOpp + fobj::kX) = int16_t(200 + k.apart);
        for (int i = 0; i < 2; ++i) fakes().script("func_8006CA84", {77});
        fakes().script("func_8006CA84", {k.near_wall});
        fakes().script("func_8006CA84", {76});
        EXPECT_EQ(run(func_80047434, {kOwn}), "func_8004C13C");
        EXPECT_EQ(fakes().ticks, k.ticks + 10) << k.apart;
        EXPECT_EQ(last("func_8006D3B4").a[1], 0x80054EC8u);
        EXPECT_EQ(last("func_8006D940").a[0], 51u);
    }
}

TEST_F(Leaps, ReboundAgainstTheFlight) {
    for (int32_t v : {-0x10000, 0, 0x10000}) {
        SetUp();
        m.w(kOwn + fobj::kVelX) = uint32_t(v);
        m.hu(kOwn + 0x50) = 0x11;
        EXPECT_EQ(run(func_800475D4, {kOwn}), "process_exec");
        // The offset goes against the flight, 12 for a leftward speed and -12 otherwise; a speed
        // of 0 is treated like a rightward one.
        EXPECT_EQ(int32_t(last("func_8000DD3C").a[1]), v < 0 ? 12 : -12);
        EXPECT_EQ(m.hu(kOwn + 0x50), 0x01u);
        EXPECT_EQ(last("func_8006EC50").a[1], 0xCCCCu);
    }
}

TEST_F(Leaps, StandsOnTheGroundOnceDown) {
    for (int16_t y : {int16_t(kFloor - 1), int16_t(kFloor), int16_t(kFloor + 5)}) {
        SetUp();
        m.h(kOwn + fobj::kY) = y;
        m.w(kOwn + fobj::kAccelY) = 5;
        m.w(kOpp + fobj::kVelY) = 7;
        c.call(func_800476F8, {kOwn});
        // Reaching the floor exactly counts as down here, unlike the end of the flying rush. The
        // routine then clears the opponent's vertical speed along with the fighter's own
        // acceleration.
        const bool down = y >= int16_t(kFloor);
        EXPECT_EQ(m.h(kOwn + fobj::kY), down ? int16_t(kFloor) : y);
        EXPECT_EQ(m.w(kOwn + fobj::kAccelY), down ? 0u : 5u);
        EXPECT_EQ(m.w(kOpp + fobj::kVelY), down ? 0u : 7u);
    }
}

}  // namespace
