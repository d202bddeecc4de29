// The projectile flight loop and its tests, with the real move-script
// services, against fakes of the process system, the animation, the edges
// and the hit tests.
#include <gtest/gtest.h>

#include "call.h"
#include "fakes.h"
#include "records.h"
#include "recompiled/funcs.h"
#include "zrv/overlays.h"

using namespace kit;

// The flight loop func_8007F2C8 runs here with the real services it relies on, while fakes supply
// the world around it. In each pass the animation fake moves the shot, the sleep fake counts a
// tick, and the hit test gives the next scripted answer, where 0x8000 means yes and 0x4000 no. A
// flight ends in one of two ways: the loop returns after a hit, or the shot is destroyed with its
// process and GuestExit comes out of func_8005A69C. The helper fly() turns these into true and
// false, and the number of ticks tells when it happened.
ZRV_FAKE_NORETURN(func_8005A69C)
ZRV_FAKE(func_8005A488)
ZRV_FAKE(func_8005A614)
ZRV_FAKE(func_8000E184)
ZRV_FAKE(func_8000E13C)
ZRV_FAKE(func_8000DD3C)
ZRV_FAKE(func_8003E620)
ZRV_FAKE(func_8003E2A0)
ZRV_FAKE(func_80002C14)
ZRV_FAKE(func_80001730)
// Callees of the other move-script services, not reached here.
ZRV_FAKE(func_8005A380)
ZRV_FAKE(func_80050420)
ZRV_FAKE(func_800504A0)
ZRV_FAKE(func_8000F910)
ZRV_FAKE(func_8000DB98)
ZRV_FAKE(func_8000DF4C)
ZRV_FAKE(func_80005760)
ZRV_FAKE(func_8002A820)
ZRV_FAKE(func_8000DD94)
ZRV_FAKE(func_8006D9E8)
ZRV_FAKE(func_8000126C)
ZRV_FAKE(func_8006DA14)
ZRV_FAKE_SLEEP(func_8005A88C)

namespace {

// The shot's process is record 4 and the opponent's is record 1. Record 0 appears in SetUp as the
// process on the other side, which the shot turns against when it is reflected.
constexpr uint32_t kProc = 0x8012D328 + 4 * 0x450;
constexpr uint32_t kOpponentProc = 0x8012D328 + 1 * 0x450;
constexpr uint32_t kShot = 0x80390000;
constexpr uint32_t kOpponent = 0x80391000;
constexpr uint32_t kOwnFighter = 0x80392000;
constexpr uint32_t kFrame = 0x80393000;
constexpr uint32_t kRoutine = 0x80412000;
// The loop knows this routine by its address: with it at 0x438, a shot that leaves the screen is
// kept. The same per_tick body is registered at both addresses, so only the address can make the
// difference.
constexpr uint32_t kStays = 0x80078070;
constexpr int16_t kLeft = 100;
constexpr int16_t kLeftOffset = 10, kWidth = 40;

uint32_t g_routine_calls = 0;
ZRV_FUNC void per_tick(uint8_t*, zrv_context*) { ++g_routine_calls; }

}  // namespace

// The edges as their own texts have them (from the frame header).
extern "C" void func_8000DEE4(uint8_t* rdram, zrv_context* ctx) {
    fakes().enter("func_8000DEE4", rdram, ctx);
    // The argument is read before leave() and r2 is written after it, so nothing leave() does to
    // the registers can reach the result.
    const int16_t x = zrv::mem_h(rdram, uint32_t(ctx->r4) + 0x14);
    const uint32_t frame = zrv::mem_wu(rdram, uint32_t(ctx->r4) + 0x3C);
    fakes().leave("func_8000DEE4", ctx);
    ctx->r2 = gpr(int64_t(x - zrv::mem_h(rdram, frame + 14)));
}
// The right edge is the left edge plus the frame width at offset 6. With the fixture's offset 10
// and width 40, a shot at x has its edges at x - 10 and x + 30.
extern "C" void func_8000DF14(uint8_t* rdram, zrv_context* ctx) {
    fakes().enter("func_8000DF14", rdram, ctx);
    const int16_t x = zrv::mem_h(rdram, uint32_t(ctx->r4) + 0x14);
    const uint32_t frame = zrv::mem_wu(rdram, uint32_t(ctx->r4) + 0x3C);
    fakes().leave("func_8000DF14", ctx);
    ctx->r2 = gpr(int64_t(x - zrv::mem_h(rdram, frame + 14) + zrv::mem_h(rdram, frame + 6)));
}
// Turns flip the mirrored bit.
extern "C" void func_8000E374(uint8_t* rdram, zrv_context* ctx) {
    fakes().enter("func_8000E374", rdram, ctx);
    zrv::mem_hu(rdram, uint32_t(ctx->r4) + 0x50) ^= 0x10;
    fakes().leave("func_8000E374", ctx);
}
// It has the same effect as func_8000E374 but is recorded under its own name, which lets the
// geometry test tell which of the two turns was chosen.
extern "C" void func_8000E564(uint8_t* rdram, zrv_context* ctx) {
    fakes().enter("func_8000E564", rdram, ctx);
    zrv::mem_hu(rdram, uint32_t(ctx->r4) + 0x50) ^= 0x10;
    fakes().leave("func_8000E564", ctx);
}

namespace {

class Flight : public testing::Test {
protected:
    void SetUp() override {
        fakes().reset();
        zrv::overlays::add_loaded_function(int32_t(kRoutine), per_tick);
        zrv::overlays::add_loaded_function(int32_t(kStays), per_tick);
        g_routine_calls = 0;
        m.w(addr::kProcessCurrent) = kProc;
        m.w(kProc + 0x418) = kShot;
        m.w(kProc + 0x3BC) = kOpponent;
        m.w(kProc + 0x3C0) = kOpponentProc;
        m.w(kProc + 0x438) = kRoutine;
        // The opponent's process names its own opponent here. A shot that is turned back copies
        // these two words and so gets a new target.
        m.w(kOpponentProc + 0x3BC) = kOwnFighter;
        m.w(kOpponentProc + 0x3C0) = 0x8012D328;
        m.h(0x8015D6D8) = kLeft;
        m.w(kShot + 0x3C) = kFrame;
        m.h(kFrame + 14) = kLeftOffset;
        m.h(kFrame + 6) = kWidth;
        m.hu(kShot + 0x38) = 3;
        m.hu(kOpponent + 0x38) = 5;
        // Character 3 is the shot's, and slot 9 of its table is the property number that fly()
        // passes. The hit tests must receive this entry.
        m.w(0x800AFDB0 + 4 * 3) = 0x80384000;
        m.w(0x80384000 + 4 * 9) = 0x80385550;
        // Bit 0x2 says that the object has a frame box; without it the on-screen test uses x and
        // the width at 0x4A.
        m.w(kShot + 0x24) = 0x2;
        // 40 pixels a tick in 16.16.
        m.w(kShot + 0x0C) = 0x280000;
        m.h(kShot + 0x14) = 200;
        m.hu(kShot + 0x50) = 0;
        // Each animation tick moves the shot by its speed's integer part.
        fakes().on("func_8000E184", [this](uint8_t*, zrv_context*) {
            m.h(kShot + 0x14) = int16_t(m.h(kShot + 0x14) + (int32_t(m.w(kShot + 0x0C)) >> 16));
        });
    }
    // The move's hit test misses `n` times, then hits.
    void hits_after(int n) {
        // The answers form a queue used up one per call, so hits_after(2) gives two misses and
        // then a hit on the third test.
        for (int i = 0; i < n; ++i) fakes().script("func_8003E620", {0x4000});
        fakes().script("func_8003E620", {0x8000});
    }
    // Runs the loop; true when it returned (v0 in *v0), false when the shot
    // was destroyed.
    bool fly(uint32_t* v0) {
        c.prepare({kShot, 9});
        try {
            func_8007F2C8(m.rdram(), &c.ctx());
        } catch (const GuestExit& e) {
            EXPECT_EQ(e.name, "func_8005A69C");
            return false;
        }
        // The saved registers are checked only after a normal return; GuestExit leaves the
        // function before it can restore them.
        c.check_saved();
        *v0 = uint32_t(c.ctx().r2);
        return true;
    }
    GameMemory m;
    Caller c{m};
};

TEST_F(Flight, OnScreenInTheDirectionOfTravel) {
    // The last visible column: 100 + 319 = 419.
    const int16_t r = kLeft + 319;
    // A speed of 0 is treated as moving right. With a box, x = 429 puts the left edge on 419,
    // still on screen, and 430 puts it past. Going left, the two forms differ at the limit: the
    // box edge must be greater than 100, so x = 71 passes with 101 and 70 fails with 100, while
    // without a box x + width = 100 still counts as on screen.
    const struct { bool box; int32_t vx; int16_t x; uint16_t w; uint32_t want; } cases[] = {
        // With a frame box: moving right by the left edge (x - 10).
        {true, 0x10000, int16_t(r + 10), 0, 0x8000}, {true, 0x10000, int16_t(r + 11), 0, 0x4000},
        {true, 0, int16_t(r + 10), 0, 0x8000}, {true, 0, int16_t(r + 11), 0, 0x4000},
        // Moving left by the right edge (x + 30), which must pass L.
        {true, -0x10000, int16_t(kLeft - 29), 0, 0x8000}, {true, -0x10000, int16_t(kLeft - 30), 0, 0x4000},
        // Without: x against R, x + width against L.
        {false, 0x10000, r, 0, 0x8000}, {false, 0x10000, int16_t(r + 1), 0, 0x4000},
        {false, -1, int16_t(kLeft - 8), 8, 0x8000}, {false, -1, int16_t(kLeft - 9), 8, 0x4000},
    };
    for (const auto& k : cases) {
        SetUp();
        m.w(kShot + 0x24) = k.box ? 0x2 : 0;
        m.w(kShot + 0x0C) = uint32_t(k.vx);
        m.h(kShot + 0x14) = k.x;
        m.hu(kShot + 0x4A) = k.w;
        EXPECT_EQ(c.call(func_8007F8F4, {kShot}), k.want) << k.box << " " << k.vx << " " << k.x;
    }
}

TEST_F(Flight, FliesUntilTheMoveHits) {
    hits_after(2);
    uint32_t v0 = 0;
    ASSERT_TRUE(fly(&v0));
    EXPECT_EQ(v0, 0x8000u);
    EXPECT_EQ(fakes().ticks, 3u);
    EXPECT_EQ(g_routine_calls, 3u);
    // The loop copies the per-tick routine from 0x438 to 0x3CC.
    EXPECT_EQ(m.w(kProc + 0x3CC), kRoutine);
    EXPECT_EQ(m.w(kProc + 0x3B8), 0x80385550u);
    for (const FakeCall& t : fakes().calls_of("func_8003E620")) {
        EXPECT_EQ(t.a[0], 0x80385550u);
        // A second argument of 0 marks the ordinary hit test; the turn-back try passes 1.
        EXPECT_EQ(t.a[1], 0u);
    }
}

TEST_F(Flight, OffScreenDestroysTheShotUnlessItsRoutineKeepsIt) {
    // 200 + 40 a tick: past R = 419 (left edge 190 + 40n > 419) at the 6th pass.
    uint32_t v0 = 0;
    // More misses than the flight has passes, so a hit cannot end it before the screen edge does.
    hits_after(10);
    EXPECT_FALSE(fly(&v0));
    EXPECT_EQ(fakes().ticks, 6u);
    EXPECT_EQ(fakes().calls_of("func_80001730").at(0).a[0], kShot);

    SetUp();
    m.w(kProc + 0x438) = kStays;
    // The hit comes on the ninth test, three passes after the point where an ordinary shot is
    // destroyed, so returning at all proves that the shot was kept.
    hits_after(8);
    ASSERT_TRUE(fly(&v0));
    EXPECT_EQ(fakes().ticks, 9u);
    EXPECT_EQ(fakes().calls_of("func_80001730").size(), 0u);

    SetUp();
    m.w(kProc + 0x438) = 0;  // no per-tick routine: skipped
    hits_after(10);
    EXPECT_FALSE(fly(&v0));
    EXPECT_EQ(g_routine_calls, 0u);
    EXPECT_EQ(fakes().ticks, 6u);
}

TEST_F(Flight, ExcludedOpponentsAreNeverHit) {
    // Character 30 without a successful turn-back: passes through.
    m.hu(kOpponent + 0x38) = 30;
    hits_after(10);
    uint32_t v0 = 0;
    EXPECT_FALSE(fly(&v0));
    for (const FakeCall& t : fakes().calls_of("func_8003E620")) EXPECT_EQ(t.a[1], 1u) << "only the turn-back try";
    // Five tries for a flight that leaves the screen on its sixth pass: the on-screen test comes
    // before the hit tests, so the last pass makes none.
    EXPECT_EQ(fakes().calls_of("func_8003E620").size(), 5u);
    EXPECT_EQ(fakes().calls_of("func_80001730").size(), 1u);

    // Character 16 under its guard process.
    SetUp();
    m.hu(kOpponent + 0x38) = 16;
    const uint32_t guard = process_record(20);
    write_process_lists(m, {process_record(0), guard}, kProc);
    // Three things must agree for the guard to count: the opponent is character 16, a listed
    // process has kind 287, and that process drives the opponent's object. The checks below spoil
    // the kind and then the character.
    m.hu(guard + 0x40C) = 287;
    m.w(guard + 0x418) = kOpponent;
    EXPECT_EQ(c.call(func_8007F5C0), 0x8000u);
    EXPECT_EQ(c.call(func_8007F878, {kShot, 9}), 0x4000u);
    EXPECT_EQ(c.call(func_8007FB7C, {9, 1, 2, 3}, {4}), 0x4000u);
    // Both hit tests answered no from the guard alone, without asking the underlying test.
    EXPECT_EQ(fakes().calls_of("func_8003E620").size() + fakes().calls_of("func_8003E2A0").size(), 0u);
    // The whole halfword is compared, so a kind with bit 0x8000 added no longer matches.
    m.hu(guard + 0x40C) = 287 | 0x8000;
    EXPECT_EQ(c.call(func_8007F5C0), 0x4000u);
    m.hu(guard + 0x40C) = 287;
    m.hu(kOpponent + 0x38) = 17;
    EXPECT_EQ(c.call(func_8007F5C0), 0x4000u);
}

TEST_F(Flight, BoxHitTestPassesTheBoxAsHalfwords) {
    m.w(kProc + 0x418) = kOwnFighter;
    fakes().script("func_8003E2A0", {0x8000});
    // The own object goes in front, which shifts the other arguments by one and moves the last two
    // to the stack. Each is cut to a signed halfword: 0x10009 becomes 9, 0x1FFFB becomes -5 and
    // 0x20014 becomes 20.
    EXPECT_EQ(c.call(func_8007FB7C, {0x10009, 0xFFF0, 0x1FFFB, 30}, {0x20014}), 0x8000u);
    const FakeCall t = fakes().calls_of("func_8003E2A0").at(0);
    EXPECT_EQ((std::vector<uint32_t>{t.a[0], t.a[1], t.a[2], t.a[3], t.stack[0], t.stack[1]}),
              (std::vector<uint32_t>{kOwnFighter, 9, uint32_t(-16), uint32_t(-5), 30, 20}));
}

TEST_F(Flight, TurnedBackByAReflectingOpponent) {
    m.hu(kOpponentProc + 0x3F6) = 0x402;
    m.hu(kProc + 0x3F2) = 3;
    // The try connects on the first pass, then the shot hits the new side.
    hits_after(0);
    hits_after(0);
    uint32_t v0 = 0;
    ASSERT_TRUE(fly(&v0));
    EXPECT_EQ(fakes().ticks, 2u);
    EXPECT_EQ(m.w(kProc + 0x3BC), kOwnFighter);
    EXPECT_EQ(m.w(kProc + 0x3C0), 0x8012D328u);
    EXPECT_EQ(m.hu(kShot + 0x50) & 0x10, 0x10u);
    EXPECT_EQ(int32_t(m.w(kShot + 0x0C)), -0x280000) << "the same speed, now to the left";
    // The 3 stored at 0x3F2 above is passed on when the shot is turned.
    EXPECT_EQ(fakes().calls_of("func_8000E13C").at(0).a[0], 3u);
    const auto tries = fakes().calls_of("func_8003E620");
    ASSERT_EQ(tries.size(), 2u);
    EXPECT_EQ(tries[0].a[1], 1u);
    EXPECT_EQ(tries[1].a[1], 0u) << "the new opponent is an ordinary one";
}

TEST_F(Flight, TurnBackGeometry) {
    // Front edge right (x + 30 = 230) before, left (x - 10 = 190) after: d = 40;
    // width |230 - 190| = 40; moved by 0. Without a frame box: the other turn.
    for (uint32_t flags : {0x2u, 0u}) {
        SetUp();
        m.w(kShot + 0x24) = flags;
        c.call(func_8007F488, {kShot});
        EXPECT_EQ(fakes().calls_of(flags ? "func_8000E374" : "func_8000E564").size(), 1u);
        EXPECT_EQ(int32_t(fakes().calls_of("func_8000DD3C").at(0).a[1]), 0);
        // The front edge before the turn is kept at 0x430. The turn flips the direction, so asking
        // for the front edge afterwards gives the left one, 190.
        EXPECT_EQ(m.w(kProc + 0x430), 230u);
        EXPECT_EQ(c.call(func_8007F710, {kShot}), 190u);
    }
}

TEST_F(Flight, SimpleOpponentAndMarkerTests) {
    m.hu(kOpponent + 0x38) = 30;
    EXPECT_EQ(c.call(func_8007FB1C), 0x8000u);
    m.hu(kOpponent + 0x38) = 31;
    EXPECT_EQ(c.call(func_8007FB1C), 0x4000u);
    // Only bit 0x4 counts: 0x3 sets both bits below it and still gives no.
    m.hu(kOpponentProc + 0x3FA) = 0x4;
    EXPECT_EQ(c.call(func_8007FB4C), 0x8000u);
    m.hu(kOpponentProc + 0x3FA) = 0x3;
    EXPECT_EQ(c.call(func_8007FB4C), 0x4000u);

    const uint32_t marker = process_record(30);
    m.w(addr::kPlayer1Object) = kShot;
    // The two functions look for different kinds and owners: func_8007F628 wants a 293 that drives
    // the own object, func_8007F69C a 294 that drives the opponent's. A process of the right kind
    // with the wrong owner is refused.
    const struct { zrv_func_t* f; uint32_t owner; uint32_t kind; uint32_t want; } cases[] = {
        {func_8007F628, kShot, 293, 0x8000}, {func_8007F628, kOpponent, 293, 0x4000},
        {func_8007F69C, kOpponent, 294, 0x8000}, {func_8007F69C, kShot, 294, 0x4000}};
    for (const auto& k : cases) {
        fakes().reset();
        // Cleared for each case, since a match stores the marker here and a refusal must leave the
        // word at 0.
        m.w(kProc + 0x420) = 0;
        m.w(marker + 0x418) = k.owner;
        fakes().script("func_8005A614", {marker});
        EXPECT_EQ(c.call(k.f), k.want);
        EXPECT_EQ(fakes().calls_of("func_8005A614").at(0).a[0], k.kind);
        EXPECT_EQ(fakes().calls_of("func_8005A614").at(0).a[1], 0xFFFFu);
        EXPECT_EQ(m.w(kProc + 0x420), k.want == 0x8000 ? marker : 0u);
    }
    fakes().reset();
    EXPECT_EQ(c.call(func_8007F628), 0x4000u) << "none found";
}

}  // namespace
