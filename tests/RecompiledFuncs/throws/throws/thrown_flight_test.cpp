// The thrown fighter's flights against fakes: arcs, damage, bonus and
// combo damage per routine, and the thrower's hop.
#include <gtest/gtest.h>

#include "call.h"
#include "fakes.h"
#include "recompiled/funcs.h"

using namespace kit;

// Runs thrown-fighter routines on a small hand-built game state and checks what they pass on and
// leave in memory. Most calls they make land in recording fakes, while func_8006EC50 is written
// out by hand so that it can read stack arguments and store each flight in g_arcs. Routines that
// end in a never-returning call leave through a GuestExit exception, which run() turns into a name
// to compare. SetUp must come before each routine, because the recorded calls, g_arcs and the
// fighter's fields are shared between runs.
ZRV_FAKE_NORETURN(func_8004C13C)
ZRV_FAKE_NORETURN(func_800587C0)
ZRV_FAKE_NORETURN(func_800587FC)
ZRV_FAKE(func_8006D824)
ZRV_FAKE(func_8006C684)
ZRV_FAKE(func_80004FE4)
ZRV_FAKE(func_80058BA0)
ZRV_FAKE(func_80058C78)
ZRV_FAKE(func_80058B18)
ZRV_FAKE(func_8000D12C)
ZRV_FAKE(func_8000D244)
ZRV_FAKE(func_8000D408)
ZRV_FAKE(func_8000DB98)
ZRV_FAKE(func_8000E374)
ZRV_FAKE(func_8000531C)
ZRV_FAKE(func_8002A750)
ZRV_FAKE(func_80076E48)
ZRV_FAKE_SLEEP(func_8005A88C)

namespace {

constexpr uint32_t kProc = 0x8012D328 + 3 * 0x450;
constexpr uint32_t kOwn = 0x80390000;
constexpr uint32_t kThrower = 0x80391000;

struct Arc { uint32_t h, v, g, f, script; };
// Global because the flight runner below is a plain C function with no access to the fixture.
std::vector<Arc> g_arcs;

class ThrownFlight : public testing::Test {
protected:
    void SetUp() override {
        fakes().reset();
        g_arcs.clear();
        m.w(addr::kProcessCurrent) = kProc;
        m.w(kProc + 0x418) = kOwn;
        m.w(kProc + 0x3BC) = kThrower;
        // Nonzero on purpose: the flight runner expects 0 here, so a routine that skips the
        // clearing is noticed.
        m.w(kProc + 0x438) = 0x80041234;
        m.hu(kProc + 0x3F8) = 160;
        m.hu(kProc + 0x402) = 7;
        m.hu(kThrower + 0x38) = 5;
        // Halfword entry 5 (5 * 2 = 10), matching the thrower's 5 above; its 21 is the damage
        // three rows of the table expect.
        m.hu(0x800A7F50 + 10) = 21;
        // Differs from the 160 stored above, so a later 160 here proves a write.
        m.h(kOwn + 0x18) = 100;
    }
    // Runs a routine to its never-returning end; the name of that end.
    std::string run(zrv_func_t* f, uint32_t a0 = 0) {
        c.prepare();
        c.ctx().r4 = a0;
        try {
            f(m.rdram(), &c.ctx());
        } catch (const GuestExit& e) {
            return e.name;
        }
        // Matches no expected end, so a routine that comes back fails the comparison.
        return "returned";
    }
    std::vector<uint32_t> damages() {
        std::vector<uint32_t> d;
        for (const auto& call : fakes().calls_of("func_8006D824")) {
            EXPECT_EQ(call.a[1], kOwn);
            d.push_back(call.a[0]);
        }
        return d;
    }
    GameMemory m;
    Caller c{m};
};

}  // namespace

// The flight runner: its arguments recorded, the hook checked cleared.
extern "C" void func_8006EC50(uint8_t* rdram, zrv_context* ctx) {
    EXPECT_EQ(zrv::mem_wu(rdram, kProc + 0x438), 0u);
    EXPECT_EQ(uint32_t(ctx->r4), kOwn);
    // The first four arguments come in r4 to r7; the fifth and sixth lie on the stack, past the 16
    // bytes kept for those four.
    const uint32_t sp = uint32_t(ctx->r29);
    g_arcs.push_back({uint32_t(ctx->r5), uint32_t(ctx->r6), uint32_t(ctx->r7), zrv::mem_wu(rdram, sp + 0x10),
                      zrv::mem_wu(rdram, sp + 0x14)});
    Fakes::scramble(ctx);
}

namespace {

TEST_F(ThrownFlight, DamageBonusAndArcsPerRoutine) {
    const struct {
        zrv_func_t* f;
        std::vector<uint32_t> damage;
        size_t bonuses;
        // Compared as unsigned words, so negative values appear in two's complement: 0xFFFAE667 is
        // -0x51999.
        std::vector<uint32_t> first_arc;  // h, v, g, f
        size_t arcs;
        const char* end;
    } cases[] = {
        {func_80041428, {}, 0, {0x26666, 0xFFFAE667, 0x6CCC, 4}, 1, "func_800587C0"},
        {func_800415E0, {25}, 1, {0x26666, 0xFFFAE667, 0x6CCC, 4}, 1, "func_800587C0"},
        {func_80041600, {32}, 1, {0x26666, 0xFFFAE667, 0x6CCC, 4}, 1, "func_800587C0"},
        {func_8004031C, {16}, 0, {0x4CCCC, 0x28CCC, 0x6CCC, 4}, 2, "func_800587C0"},
        {func_80040A58, {21}, 0, {0x80000, 0xFFFF2667, 0x5199, 6}, 1, "func_800587C0"},
        {func_80040F48, {21}, 0, {0x66666, 0, 0x5199, 6}, 1, "func_800587C0"},
        {func_80040FA0, {21}, 0, {0x73333, 0, 0x4400, 6}, 1, "func_800587C0"},
        {func_80041448, {26}, 1, {0xFFFD999A, 0xFFF78000, 0x6CCC, 4}, 1, "func_800587C0"},
        {func_80041528, {35}, 1, {0x33333, 0xFFF78000, 0x6CCC, 4}, 2, "func_800587C0"},
        {func_800416E4, {20}, 0, {0x33333, 0xFFFAE667, 0x6CCC, 0xFFF}, 1, "func_800587FC"},
        {func_800417CC, {20}, 0, {0x8CCCC, 0xFFFE4CCD, 0x6CCC, 6}, 1, "func_8004C13C"},
        {func_80041D04, {25}, 0, {0x4CCCC, 0xFFFAE667, 0x8800, 0xFFF}, 1, "func_800587C0"},
        {func_80042060, {}, 0, {0x2CCCC, 0xFFF93334, 0x8800, 0xFFF}, 1, "func_800587C0"},
    };
    for (const auto& k : cases) {
        // gtest calls SetUp once per test, so each further row needs its own; it rewrites the
        // listed fields but leaves other memory as the previous row left it.
        SetUp();
        // The row's label on failure is its h in decimal; the first three rows share 157286
        // (0x26666).
        EXPECT_EQ(run(k.f), k.end) << k.first_arc[0];
        EXPECT_EQ(damages(), k.damage) << k.first_arc[0];
        EXPECT_EQ(fakes().calls_of("func_8006C684").size(), k.bonuses) << k.first_arc[0];
        // Fatal, since g_arcs[0] is read next; a mismatch also skips the remaining rows.
        ASSERT_EQ(g_arcs.size(), k.arcs) << k.first_arc[0];
        const Arc& a = g_arcs[0];
        EXPECT_EQ((std::vector<uint32_t>{a.h, a.v, a.g, a.f}), k.first_arc);
        EXPECT_EQ(a.script, 0xFFFFFFFFu);
    }
}

TEST_F(ThrownFlight, ComboDamageSetBySlamAndAddedByImpact) {
    EXPECT_EQ(run(func_80041448), "func_800587C0");
    // Replaces the 7 from SetUp; adding would give 33.
    EXPECT_EQ(m.hu(kProc + 0x402), 26u);
    EXPECT_EQ(m.hu(kProc + 0x3F6), 0x62Eu);
    EXPECT_EQ(m.w(kOwn + 0x24), 0x800u);
    EXPECT_EQ(m.h(kOwn + 0x18), 160);
    SetUp();
    EXPECT_EQ(run(func_80041528), "func_800587C0");
    // Added to the 7 that SetUp put back: 42. Without that reset the sum would start from 26.
    EXPECT_EQ(m.hu(kProc + 0x402), 7u + 35);
    EXPECT_EQ(fakes().ticks, 3u);
    EXPECT_EQ(m.w(kOwn + 0x24), 0x800u);
}

TEST_F(ThrownFlight, ImpactShowsScript30OnTheGround) {
    c.call(func_80041948);
    // The full ordered list, so an extra call such as func_8006D824 for damage would fail here.
    EXPECT_EQ(fakes().names(),
              (std::vector<std::string>{"func_8000D12C", "func_8000D408", "func_80004FE4", "func_80058BA0"}));
    EXPECT_EQ(fakes().calls_of("func_8000D12C").at(0).a[0], 30u);
    EXPECT_EQ(fakes().calls_of("func_80004FE4").at(0).a[0], 2u);
    EXPECT_EQ(m.h(kOwn + 0x18), 160);
}

TEST_F(ThrownFlight, ThrowerHop) {
    c.call(func_80040BA0);
    ASSERT_EQ(g_arcs.size(), 1u);
    EXPECT_EQ(g_arcs[0].h, 0u);
    EXPECT_EQ(g_arcs[0].v, 0x14666u);
    EXPECT_EQ(g_arcs[0].f, 0xFFFu);
    // The flight runner doesn't appear among these names, as it records into g_arcs instead.
    EXPECT_EQ(fakes().names().back(), "func_80076E48");
    SetUp();
    EXPECT_EQ(run(func_80040BFC), "func_8004C13C");
    EXPECT_EQ(fakes().calls_of("func_80076E48").size(), 1u);
}

}  // namespace
