// The finishing sequence against fakes: the winner's steps and hand-over,
// and the beaten opponent's comeback test by its player's buttons or by
// chance.
#include <gtest/gtest.h>

#include "call.h"
#include "fakes.h"
#include "recompiled/funcs.h"

using namespace kit;

// The two exits tell the halves apart: the winner's run ends in process_exec, the beaten
// opponent's in func_8006D628.
ZRV_FAKE_NORETURN(process_exec)
ZRV_FAKE_NORETURN(func_8006D628)
ZRV_FAKE(func_80050420)
ZRV_FAKE(func_8005A614)
ZRV_FAKE(func_8006D730)
ZRV_FAKE(func_80026E84)
ZRV_FAKE(func_80026FC4)
ZRV_FAKE(func_8000DA0C)
ZRV_FAKE(func_8000F9B0)
ZRV_FAKE(func_800054A8)
ZRV_FAKE(func_8002A820)
ZRV_FAKE(func_8000F910)
ZRV_FAKE(func_8006DBC8)
ZRV_FAKE(func_8001A1F8)
ZRV_FAKE(func_8000126C)
ZRV_FAKE(func_8006CD44)
ZRV_FAKE(func_8008AC9C)
ZRV_FAKE(func_8000E13C)
ZRV_FAKE(func_8000E184)
ZRV_FAKE(func_8005C064)
ZRV_FAKE(func_8006E50C)
ZRV_FAKE(func_80080538)
ZRV_FAKE_SLEEP(func_8005A88C)

namespace {

constexpr uint32_t kProc = 0x8012D328 + 3 * 0x450;
constexpr uint32_t kMarker = 0x8012D328 + 8 * 0x450;
constexpr uint32_t kEffectProc = 0x8012D328 + 9 * 0x450;
constexpr uint32_t kOwn = 0x80390000;
constexpr uint32_t kOpponent = 0x80391000;
constexpr uint32_t kEffect = 0x80395000;

// The input that the fake of func_8004EA64 reads. SetUp leaves it alone, so a case that depends on
// it has to set it.
uint32_t g_buttons = 0;

}  // namespace

// As its own text has it: the player's input AND 0xFC against the mask.
extern "C" void func_8004EA64(uint8_t* rdram, zrv_context* ctx) {
    fakes().enter("func_8004EA64", rdram, ctx);
    // The object in r4 decides which mask counts: r5 for player 1, r6 for the other. SetUp makes
    // kOwn player 1, so r5 applies in these tests.
    const bool p1 = uint32_t(ctx->r4) == zrv::mem_wu(rdram, addr::kPlayer1Object);
    const uint32_t mask = uint32_t(p1 ? ctx->r5 : ctx->r6);
    fakes().leave("func_8004EA64", ctx);
    // Equality, not a test for bits being present: 0xF3 & 0xFC is 0xF0 and passes, 0xF4 keeps its
    // 0x04 and fails, and 0x70 lacks a bit and fails too.
    ctx->r2 = (g_buttons & 0xFC) == mask ? 0x8000 : 0x4000;
}

namespace {

class Finishing : public testing::Test {
protected:
    // Also called by hand before each case, since both tests count ticks and calls from zero.
    void SetUp() override {
        fakes().reset();
        m.w(addr::kProcessCurrent) = kProc;
        m.w(kProc + 0x418) = kOwn;
        m.w(kProc + 0x3BC) = kOpponent;
        m.w(addr::kPlayer1Object) = kOwn;
        // Bit 0x10 starts set and 0x20 clear; the comeback test expects exactly the reverse at the
        // end.
        m.w(kOwn + 0x24) = 0x10;
        m.w(kOwn + 0x58) = 0x80310000;
        m.w(kProc + 0x41C) = 0x80320000;
        // The script word is an offset from the animation data at +0x58: 0x80310000 + 0x100 gives
        // the 0x80310100 that func_8006DBC8 must receive.
        m.w(0x80320000) = 0x100;  // the frame at animation data + 0x100
        m.hu(0x802575D8) = 5;
        fakes().script("func_8006DBC8", {kEffect});
        fakes().script("func_8002A820", {kEffectProc, kEffectProc, kEffectProc});
    }
    GuestExit run_to_end(zrv_func_t* f) {
        c.prepare();
        try {
            f(m.rdram(), &c.ctx());
        } catch (const GuestExit& e) {
            return e;
        }
        ADD_FAILURE() << "returned";
        return {};
    }
    GameMemory m;
    Caller c{m};
};

TEST_F(Finishing, WinnerMarksPosesHandsOverAndContinues) {
    for (bool marker : {true, false}) {
        SetUp();
        // Guest memory carries over between the two passes, so the 1 written with a marker has to
        // go before the pass without one.
        m.w(kMarker + 0x3E8) = 0;
        // A lookup that finds nothing answers 0, and the winner must then skip the mark and carry
        // on through the same steps.
        fakes().script("func_8005A614", {marker ? kMarker : 0});
        EXPECT_EQ(run_to_end(func_80073E58).name, "process_exec");
        EXPECT_EQ(m.w(kProc + 0x08), 0x8005C300u);
        EXPECT_EQ(fakes().calls_of("func_8005A614").at(0).a[0], 294u);
        EXPECT_EQ(m.w(kMarker + 0x3E8), marker ? 1u : 0u);
        EXPECT_EQ(fakes().calls_of("func_80026E84").at(0).a[0], 5u);
        // This is the address of func_80073F5C, the routine tested below: the winner hands the
        // opponent's process over to it.
        EXPECT_EQ(fakes().calls_of("func_8006D730").at(0).a[1], 0x80073F5Cu);
        EXPECT_EQ(fakes().ticks, 32u + 80);
    }
}

TEST_F(Finishing, ComebackOnlyWithExactlyTheFourButtons) {
    // The driver answer picks the test: with 0x8000 the buttons decide, with 0x4000 the answer of
    // func_8006E50C does. Either way the result word must still be 5.
    const struct { uint32_t buttons; uint32_t driver; uint32_t chance; uint16_t result; bool comeback; } cases[] = {
        {0xF0, 0x8000, 0, 5, true},
        {0xF3, 0x8000, 0, 5, true},    // bits outside 0xFC are ignored
        {0xF4, 0x8000, 0, 5, false},   // 0x04 as well fails
        {0xF8, 0x8000, 0, 5, false},
        {0x70, 0x8000, 0, 5, false},
        {0xF0, 0x8000, 0, 4, false},   // the result is no longer 5
        {0x00, 0x4000, 0x8000, 5, true},   // the computer, by chance
        {0x00, 0x4000, 0x4000, 5, false},
    };
    for (const auto& k : cases) {
        SetUp();
        g_buttons = k.buttons;
        fakes().script("func_8006CD44", {k.driver});
        fakes().script("func_8006E50C", {k.chance});
        m.hu(0x802575D8) = k.result;
        m.h(kProc + 0x3F8) = 180;
        EXPECT_EQ(run_to_end(func_80073F5C).name, "func_8006D628") << k.buttons;
        // Without a comeback the run sleeps 56 ticks; the comeback adds 8 + 96 and makes it 160.
        EXPECT_EQ(fakes().ticks, k.comeback ? 8u + 40 + 8 + 8 + 96 : 8u + 40 + 8) << k.buttons;
        EXPECT_EQ(m.w(kOwn + 0x24) & 0x30, 0x20u) << "hidden in the end either way";
        // at(0) throws when there was no call, so the button test has to be made in every case,
        // the computer's included.
        const FakeCall test = fakes().calls_of("func_8004EA64").at(0);
        EXPECT_EQ(test.a[1], 0xF0u);
        EXPECT_EQ(test.a[2], 0xF0u);
        if (k.comeback) {
            EXPECT_EQ(m.hu(0x8014C328), 1u);
            EXPECT_EQ(m.h(kOwn + 0x18), 180);
            // Two halfwords in one word, -16 above and 16 below.
            EXPECT_EQ(m.w(kEffectProc + 0x440), 0xFFF00010u);
            EXPECT_EQ(m.w(kProc + 0x418), kOwn);
        }
        // Chance must not be asked on a player's behalf, or a failed press could still bring a
        // comeback.
        if (k.driver == 0x8000) { EXPECT_EQ(fakes().calls_of("func_8006E50C").size(), 0u); }
        const FakeCall create = fakes().calls_of("func_8006DBC8").at(0);
        EXPECT_EQ(create.a[0], 0x80310100u);
        EXPECT_EQ(create.a[3], 0u);
        EXPECT_EQ(create.stack[0], 1u) << "the effect object takes a palette slot";
    }
}

}  // namespace
