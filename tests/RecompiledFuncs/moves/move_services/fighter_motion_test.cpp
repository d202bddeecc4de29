// Fighter motion: the pushes through the player speed words and the
// flight until landing, against fakes of the sleep, the animation and the
// speed store.
#include <gtest/gtest.h>

#include "call.h"
#include "fakes.h"
#include "recompiled/funcs.h"
#include "zrv/overlays.h"

using namespace kit;

// Pushes and flights run here for one process, its opponent's block and an object, with time and
// movement supplied by the fakes. The sleep fake counts ticks, and the handler set by arc() moves
// the object each time the motion step is called, so the number of passes until landing can be
// worked out by hand. The speed store has a real body, because the pushes are checked through the
// player speed words it writes. The hook is a host function registered under kHook and counts its
// own calls.
ZRV_FAKE(func_8000DD3C)
ZRV_FAKE(func_8006D228)
ZRV_FAKE(func_8003DB54)
ZRV_FAKE(func_8000F910)
ZRV_FAKE(func_8000E13C)
ZRV_FAKE(func_8000E184)
ZRV_FAKE(func_8006CD70)
ZRV_FAKE_SLEEP(func_8005A88C)

namespace {

constexpr uint32_t kProc = 0x8012D328;
constexpr uint32_t kOpponentProc = kProc + 0x450;
constexpr uint32_t kObject = 0x80390000;
constexpr uint32_t kPlayer1Speed = 0x80169984;
constexpr uint32_t kPlayer2Speed = 0x80169C58;
constexpr uint32_t kHook = 0x80412000;
// Larger y is lower on the screen, so a fighter in the air has a y below 180 and has landed at 180
// or more.
constexpr int16_t kFloor = 180;

uint32_t g_hook_calls = 0;
uint32_t g_hook_v0 = 0;
// v0 is read on entry because the calling routine is expected to hold the callback's address in
// that register at the indirect call.
ZRV_FUNC void flight_hook(uint8_t*, zrv_context* ctx) {
    ++g_hook_calls;
    g_hook_v0 = uint32_t(ctx->r2);
}

}  // namespace

// As its own text has it: the speed goes to the player whose object a0 is.
extern "C" void func_8003DB80(uint8_t* rdram, zrv_context* ctx) {
    // The call is logged by hand, since this function has its own body; the test of the value 13
    // relies on the log to show that no call was made.
    fakes().enter("func_8003DB80", rdram, ctx);
    const uint32_t o = uint32_t(ctx->r4);
    if (o == zrv::mem_wu(rdram, addr::kPlayer1Object)) {
        zrv::mem_wu(rdram, kPlayer1Speed) = uint32_t(ctx->r5);
    } else if (o == zrv::mem_wu(rdram, addr::kPlayer2Object)) {
        zrv::mem_wu(rdram, kPlayer2Speed) = uint32_t(ctx->r5);
    }
    fakes().leave("func_8003DB80", ctx);
}

namespace {

class Motion : public testing::Test {
protected:
    void SetUp() override {
        fakes().reset();
        zrv::overlays::add_loaded_function(int32_t(kHook), flight_hook);
        g_hook_calls = 0;
        m.w(addr::kProcessCurrent) = kProc;
        m.w(kProc + 0x418) = kObject;
        m.w(kProc + 0x3C0) = kOpponentProc;
        m.h(kProc + 0x3F8) = kFloor;
        m.w(kProc + 0x438) = kHook;
        m.w(kProc + 0x3D8) = 0;
        m.w(addr::kPlayer1Object) = kObject;
        m.w(addr::kPlayer2Object) = 0x80391000;
        // These odd start values are markers: a word that still holds 0x11111, 0x1234 or 0x5678
        // after the call was not written.
        m.w(kPlayer1Speed) = 0x11111;
        m.w(kObject + 0x08) = 0x1234;
        m.w(kObject + 0x10) = 0x5678;
        m.h(kObject + 0x18) = kFloor;
    }
    // The object rises by 10 pixels a tick for `up` ticks, then falls by 10.
    void arc(int up) {
        // The call being served is already in the log, so the count is 1 on the first step. With
        // up = 3, steps 1 to 3 rise and the fall begins at step 4; with up = 0 the object falls
        // from the start.
        fakes().on("func_8000E184", [this, up](uint8_t*, zrv_context*) {
            const int n = int(fakes().calls_of("func_8000E184").size());
            m.h(kObject + 0x18) = int16_t(m.h(kObject + 0x18) + (n <= up ? -10 : 10));
        });
    }
    GameMemory m;
    Caller c{m};
};

TEST_F(Motion, PushesAwayAndTowardTheOpponentOnlyForPlayers) {
    // func_8006EBB0 pushes away from the opponent and func_8006EC00 toward it. The speed passed in
    // is a size and the side gives the sign: on the left, away is -0x20000 and toward is +0x20000.
    const struct { zrv_func_t* f; uint32_t side; uint32_t object; uint32_t expect; } cases[] = {
        {func_8006EBB0, 0x8000, kObject, uint32_t(-0x20000)},  // left of the opponent: away is left
        {func_8006EBB0, 0x4000, kObject, 0x20000},
        {func_8006EC00, 0x8000, kObject, 0x20000},
        {func_8006EC00, 0x4000, kObject, uint32_t(-0x20000)},
        {func_8006EBB0, 0x8000, 0x80392000, 0x11111},  // neither player's object: nothing
        {func_8006EC00, 0x4000, 0x80392000, 0x11111},
    };
    for (const auto& k : cases) {
        SetUp();
        fakes().script("func_8006D228", {k.side});
        c.call(k.f, {kProc, k.object, 0x20000});
        EXPECT_EQ(fakes().calls_of("func_8006D228").at(0).a[0], kProc);
        EXPECT_EQ(m.w(kPlayer1Speed), k.expect);
    }
}

// Both routines move the object at the block's +0x3C4 and not the fighter's own, each by a fixed
// step in x and y.
TEST_F(Motion, SecondObjectNudges) {
    m.w(kProc + 0x3C4) = 0x80393000;
    c.call(func_8006EB50);
    c.call(func_8006EB80);
    const auto moves = fakes().calls_of("func_8000DD3C");
    ASSERT_EQ(moves.size(), 2u);
    EXPECT_EQ(moves[0].a[0], 0x80393000u);
    EXPECT_EQ(int32_t(moves[0].a[1]), 32);
    EXPECT_EQ(int32_t(moves[0].a[2]), -34);
    EXPECT_EQ(int32_t(moves[1].a[1]), 23);
    EXPECT_EQ(int32_t(moves[1].a[2]), 40);
}

TEST_F(Motion, AJumpRisesFallsAndLandsOnTheFloorLine) {
    fakes().script("func_8006D228", {0x4000});
    arc(3);
    // The last stack word packs the animation: 0x10005 is set 1, animation 5. From 180 the object
    // goes to 170, 160 and 150, then back through 160 and 170 to 180, where the flight ends.
    c.call(func_8006EC50, {kObject, 0x30000, 0xFFF80000, 0x6000}, {3, 0x10005});
    // Up 3 ticks, down until at or below 180: 6 passes, one hook call each.
    EXPECT_EQ(fakes().ticks, 6u);
    EXPECT_EQ(g_hook_calls, 6u);
    EXPECT_EQ(g_hook_v0, kHook) << "v0 holds the routine's address at the call";
    EXPECT_EQ(fakes().calls_of("func_8000E184").size(), 6u);
    EXPECT_EQ(m.h(kObject + 0x18), kFloor);
    EXPECT_EQ(m.w(kObject + 0x08), 0u);
    EXPECT_EQ(m.w(kObject + 0x10), 0xFFF80000u) << "the stop itself is the fake's";
    EXPECT_EQ(m.w(kPlayer1Speed), 0x30000u);
    EXPECT_EQ(fakes().calls_of("func_8003DB54").at(0).a[0], kObject);
    const auto anim = fakes().calls_of("func_8000F910").at(0);
    EXPECT_EQ(anim.a[0], 1u);
    EXPECT_EQ(anim.a[1], 5u);
    EXPECT_EQ(fakes().calls_of("func_8000E13C").at(0).a[0], 3u);
    EXPECT_EQ(m.w(kProc + 0x3D8), kHook);
}

TEST_F(Motion, ThirteenKeepsAndOnTheFloorStillRunsOnePass) {
    m.w(kProc + 0x438) = 0;  // no callback
    // 13 means keep the present value. The first stack word is 0xABCD000D to show that just its
    // low half is compared, and 0xFFFFFFFF selects no animation.
    c.call(func_8006EC50, {kObject, 13, 13, 13}, {0xABCD000D, 0xFFFFFFFF});
    EXPECT_EQ(fakes().ticks, 1u);
    EXPECT_EQ(g_hook_calls, 0u);
    EXPECT_EQ(fakes().calls_of("func_8000E184").size(), 1u);
    EXPECT_EQ(fakes().calls_of("func_8003DB80").size(), 0u);
    EXPECT_EQ(fakes().calls_of("func_8000F910").size(), 0u);
    EXPECT_EQ(fakes().calls_of("func_8000E13C").size(), 0u);
    EXPECT_EQ(m.w(kObject + 0x10), 0x5678u);
    EXPECT_EQ(m.w(kPlayer1Speed), 0x11111u);
    EXPECT_EQ(m.w(kObject + 0x08), 0u) << "gravity goes at the landing";
}

TEST_F(Motion, BelowTheFloorIsLiftedBeforeTheFirstPass) {
    m.h(kObject + 0x18) = kFloor + 25;
    int16_t y_at_first_tick = 0;
    fakes().on("func_8005A88C", [&](uint8_t*, zrv_context*) {
        // The handler runs before the sleep is counted, so a count of 0 marks the first sleep and
        // y is caught before any motion step.
        if (fakes().ticks == 0) y_at_first_tick = m.h(kObject + 0x18);
    });
    // Bit 16 is clear, which means set 0, and the top four bits of the low half are dropped:
    // 0xFFF7 becomes 0xFF7.
    c.call(func_8006EC50, {kObject, 13, 13, 13}, {13, 0x0FFF7});
    EXPECT_EQ(y_at_first_tick, kFloor);
    EXPECT_EQ(fakes().ticks, 1u);
    const auto anim = fakes().calls_of("func_8000F910").at(0);
    EXPECT_EQ(anim.a[0], 0u);
    EXPECT_EQ(anim.a[1], 0xFF7u) << "set 0 takes the low 12 bits";
}

TEST_F(Motion, MotionUnderWayRunsToTheFloorWithoutInstallingAHook) {
    m.w(kProc + 0x3D8) = 0;
    // From 165 the object falls to 175 and then 185; the second pass is beyond the floor and is
    // set back to 180. The callback at +0x438 is present but must not be called, as this entry
    // does not install it.
    m.h(kObject + 0x18) = kFloor - 15;
    arc(0);
    c.call(func_8006ED94, {kObject});
    EXPECT_EQ(fakes().ticks, 2u);
    EXPECT_EQ(g_hook_calls, 0u);
    EXPECT_EQ(m.h(kObject + 0x18), kFloor);
}

TEST_F(Motion, OpponentFacingIsAskedAsTheOpponent) {
    uint32_t asked_as = 0;
    // The current process is read during the call: it has to be the opponent's block then, and the
    // caller's own again once the routine has returned.
    fakes().on("func_8006CD70", [&](uint8_t* rdram, zrv_context*) { asked_as = zrv::mem_wu(rdram, addr::kProcessCurrent); });
    fakes().script("func_8006CD70", {0x8000});
    EXPECT_EQ(c.call(func_8006EE1C), 0x8000u);
    EXPECT_EQ(asked_as, kOpponentProc);
    EXPECT_EQ(m.w(addr::kProcessCurrent), kProc);
}

}  // namespace
