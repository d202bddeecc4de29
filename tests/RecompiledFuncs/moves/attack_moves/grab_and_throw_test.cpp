// The grab-and-throw against fakes: the recoils, the seizure and the
// thrown fighter's damage and flight.
#include <gtest/gtest.h>

#include "call.h"
#include "fakes.h"
#include "recompiled/funcs.h"

using namespace kit;

// Runs that must not return end here with GuestExit, which run_to_end catches.
ZRV_FAKE_NORETURN(func_8004C13C)
ZRV_FAKE(func_80050420)
ZRV_FAKE(func_8000536C)
ZRV_FAKE(func_800051DC)
ZRV_FAKE(func_8000F910)
ZRV_FAKE(func_8000E0C0)
ZRV_FAKE(func_8000DB98)
ZRV_FAKE(func_80061654)
ZRV_FAKE(func_8003E620)
ZRV_FAKE(func_8005769C)
ZRV_FAKE(func_8006D1CC)
ZRV_FAKE(func_80005140)
ZRV_FAKE(func_800425B4)
ZRV_FAKE(func_8006C5C0)
ZRV_FAKE(func_8006D8D0)
ZRV_FAKE(func_8000D1A4)
ZRV_FAKE(func_8000E3CC)
ZRV_FAKE(func_8006D674)
ZRV_FAKE(func_8000DC24)
ZRV_FAKE(func_8006D730)
ZRV_FAKE(func_8000D12C)
ZRV_FAKE(func_8000D408)
ZRV_FAKE(func_80004FE4)
ZRV_FAKE(func_80058BA0)
ZRV_FAKE(func_800587C0)
ZRV_FAKE(func_8006EC50)
ZRV_FAKE_SLEEP(func_8005A88C)

namespace {

constexpr uint32_t kProc = 0x8012D328 + 3 * 0x450;
constexpr uint32_t kOpponentProc = 0x8012D328;
constexpr uint32_t kOwn = 0x80390000;
constexpr uint32_t kOpponent = 0x80391000;

uint32_t g_damage = 0;
// Starts at a value that is neither side, so a 0 or 1 found later was written by the damage
// routine.
uint32_t g_side = 9;

}  // namespace

// The damage routine reads the amount through its address.
extern "C" void func_8003EB54(uint8_t* rdram, zrv_context* ctx) {
    fakes().enter("func_8003EB54", rdram, ctx);
    g_side = uint32_t(ctx->r4);
    // Recorded arguments keep just the address of the amount, so the value is read during the
    // call, while the caller's storage still holds it.
    g_damage = zrv::mem_hu(rdram, uint32_t(ctx->r5));
    fakes().leave("func_8003EB54", ctx);
}

namespace {

// Both tests share this fixture although they run in different processes: the seizure as the
// attacker, the thrown part as the opponent, after switching the current process itself.
class Throw : public testing::Test {
protected:
    void SetUp() override {
        fakes().reset();
        m.w(addr::kProcessCurrent) = kProc;
        m.w(kProc + 0x418) = kOwn;
        m.w(kProc + 0x3BC) = kOpponent;
        m.w(kProc + 0x3C0) = kOpponentProc;
        // The opponent's record needs its own object as well, because the thrown fighter's routine
        // runs on that record.
        m.w(kOpponentProc + 0x418) = kOpponent;
        // Bit 0x20 hides the opponent. The seizure has to clear it, so it starts set and a miss
        // can be seen to leave it alone.
        m.w(kOpponent + 0x24) = 0x20;
        m.hu(0x8014C3B8) = 0;
        m.w(0x800AFDB0) = 0x80280000;
        m.w(0x80280000 + 4 * 16) = 0x80281600;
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

TEST_F(Throw, RecoilsAndTheSeizure) {
    // The rows go through the tests in order: special character, hit, guard. A failure at the
    // first or second costs 16 ticks of recoil; a guarded hit shows the opponent again and takes 8
    // more, 24 in all.
    const struct { uint32_t special, hit; uint16_t guard; uint32_t recoil_ticks; bool shown; } cases[] = {
        {0x8000, 0x8000, 0, 16, false},  // characters 30 and 31: never grabbed
        {0x4000, 0x4000, 0, 16, false},
        {0x4000, 0x8000, 1, 24, true},  // guarded: shown again, then the recoil
        {0x4000, 0x8000, 0, 0, true},
    };
    for (const auto& k : cases) {
        SetUp();
        fakes().script("func_80061654", {k.special});
        fakes().script("func_8003E620", {k.hit});
        fakes().script("func_8006D8D0", {0x80288000});
        m.hu(0x8014C3B8) = k.guard;
        // The exit itself is not looked at; run_to_end already reports a failure if the routine
        // returns.
        run_to_end(func_8007494C);
        EXPECT_EQ(fakes().ticks, k.recoil_ticks);
        EXPECT_EQ(m.w(kOpponent + 0x24), k.shown ? 0u : 0x20u);
        EXPECT_EQ(m.hu(kProc + 0x3FE), 16u);
        // The special characters are refused before the hit test, so the hit scripted in that row
        // must stay unasked.
        if (k.special == 0x8000) { EXPECT_EQ(fakes().calls_of("func_8003E620").size(), 0u); }
        if (k.recoil_ticks != 0) {
            EXPECT_EQ(m.hu(kProc + 0x3F6), 1544u);
            EXPECT_EQ(fakes().calls_of("func_8000DB98").size(), 3u) << "the reach, then twice";
            EXPECT_EQ(fakes().calls_of("func_8006D730").size(), 0u);
        } else {
            EXPECT_EQ(m.hu(0x802575E4), 96u);
            EXPECT_EQ(m.w(kProc + 0x444), 0x80288000u);
            EXPECT_EQ(m.w(kProc + 0x440), kOpponent);
            EXPECT_EQ(fakes().calls_of("func_8006D8D0").at(0).a[1], 66u);
            EXPECT_EQ(fakes().calls_of("func_8005769C").at(0).a[0], 272u);
            EXPECT_EQ(fakes().calls_of("func_800425B4").at(0).a[0], 272u);
            EXPECT_EQ(fakes().calls_of("func_8006D1CC").at(0).a[0], kOpponent);
            // The address of func_80074B90, tested below: the opponent's process goes on there as
            // the thrown fighter. The recoils must not reach this call.
            EXPECT_EQ(fakes().calls_of("func_8006D730").at(0).a[1], 0x80074B90u);
            const FakeCall shake = fakes().calls_of("func_8006D674").at(0);
            EXPECT_EQ((std::vector<uint32_t>{shake.a[0], shake.a[1], shake.a[2], shake.a[3], shake.stack[0]}),
                      (std::vector<uint32_t>{kOpponent, 0, 3, 5, 3}));
            // Whatever is done on the opponent's behalf, the attacker must be the current process
            // again at the end.
            EXPECT_EQ(m.w(addr::kProcessCurrent), kProc);
        }
    }
}

TEST_F(Throw, ThrownFighterDamageByItsComboHits) {
    // The step lies between 3 and 4 hits: up to 3 the throw costs 35, from 4 on 8. The side passed
    // with it is 0 for player 1 and 1 for the other.
    const struct { uint16_t hits; bool player1; uint32_t damage; } cases[] = {
        {0, true, 35}, {3, false, 35}, {4, true, 8}, {9, false, 8}};
    for (const auto& k : cases) {
        SetUp();
        m.w(addr::kProcessCurrent) = kOpponentProc;
        m.w(addr::kPlayer1Object) = k.player1 ? kOpponent : kOwn;
        m.hu(kOpponentProc + 0x408) = k.hits;
        // The damage is added to this count, so 10 becomes 45 or 18.
        m.hu(kOpponentProc + 0x402) = 10;
        m.h(kOpponentProc + 0x3F8) = 180;
        // 60 above the floor line of 180; the routine must set the fighter down on the line before
        // the flight starts.
        m.h(kOpponent + 0x18) = 120;
        m.w(kOpponentProc + 0x438) = 0x1234;
        c.call(func_80074B90);
        EXPECT_EQ(g_damage, k.damage);
        EXPECT_EQ(g_side, k.player1 ? 0u : 1u);
        EXPECT_EQ(m.hu(kOpponentProc + 0x402), 10 + k.damage);
        EXPECT_EQ(m.hu(kOpponentProc + 0x3F6), 1286u);
        EXPECT_EQ(m.h(kOpponent + 0x18), 180);
        EXPECT_EQ(m.w(kOpponentProc + 0x438), 0u);
        const FakeCall f = fakes().calls_of("func_8006EC50").at(0);
        // Speeds in 16.16: 0x26666 is 2.4 across, 0xFFFAE667 is -5.1, which is upwards, and 0x6CCC
        // is a gravity of about 0.42. The last two values travel on the stack.
        EXPECT_EQ((std::vector<uint32_t>{f.a[0], f.a[1], f.a[2], f.a[3], f.stack[0], f.stack[1]}),
                  (std::vector<uint32_t>{kOpponent, 0x26666, 0xFFFAE667, 0x6CCC, 4, 0xFFFFFFFF}));
        EXPECT_EQ(fakes().names().back(), "func_800587C0");
    }
}

}  // namespace
