// Landing, launch and pose routines, and the state switch, against fakes
// of the animation, sound and flight services and of the process exec.
#include <gtest/gtest.h>

#include "call.h"
#include "fakes.h"
#include "recompiled/funcs.h"

using namespace kit;

// Each routine is checked by the order of its calls, the state word it leaves at +0x3F6 and the
// ticks it sleeps. Poses return to their caller, while launches and the state switch end in one of
// the two no-return fakes and are run through run_to_end, which hands back the exit. Restarts are
// recognised by three words the routine writes into the process block before the exec. Handlers on
// the drawing and flight fakes record the script cursor at the moment of the call, because later
// steps move it again.
ZRV_FAKE_NORETURN(process_exec)
ZRV_FAKE_NORETURN(func_8004C13C)
ZRV_FAKE(func_8000DB98)
ZRV_FAKE(func_8006C3B0)
ZRV_FAKE(func_8000F910)
ZRV_FAKE(func_8000D244)
ZRV_FAKE(func_8000D408)
ZRV_FAKE(func_8003DB54)
ZRV_FAKE(func_8003DA3C)
ZRV_FAKE(func_8000F9B0)
ZRV_FAKE(func_8006D1CC)
ZRV_FAKE(func_800054A8)
ZRV_FAKE(func_80004FE4)
ZRV_FAKE(func_8006CD44)
ZRV_FAKE(func_8006EC50)
ZRV_FAKE_SLEEP(func_8005A88C)

namespace {

// The block is the sixth of its row, at a stride of 0x450, so a routine that used the first
// block's address instead of the current process would fail.
constexpr uint32_t kProc = 0x8012D328 + 5 * 0x450;
constexpr uint32_t kOwn = 0x80390000;
constexpr uint32_t kScript = 0x80380100;
constexpr uint32_t kStateTable = 0x800AB140;

using Names = std::vector<std::string>;

class Landing : public testing::Test {
protected:
    void SetUp() override {
        fakes().reset();
        m.w(addr::kProcessCurrent) = kProc;
        m.w(kProc + 0x418) = kOwn;
        m.w(kProc + 0x41C) = kScript;
        // 0x55 is a marker that no routine here stores, so a case that expects it says that the
        // routine leaves the state alone.
        m.hu(kProc + 0x3F6) = 0x55;
        // Each of the 56 states gets its own made-up entry, so the restart address tells which
        // slot was read: state 3 gives 0x80050300.
        for (uint32_t i = 0; i < 56; ++i) m.w(kStateTable + 4 * i) = 0x80050000 + 0x100 * i;
    }
    // Runs a routine that should not return; the name and a0 of its end.
    GuestExit run_to_end(zrv_func_t* f, std::initializer_list<uint32_t> args = {}) {
        c.prepare(args);
        try {
            f(m.rdram(), &c.ctx());
        } catch (const GuestExit& e) {
            // The exit is returned unchecked, since these routines may end in either the exec or
            // the end of the move; the caller must compare the name.
            return e;
        }
        ADD_FAILURE() << "returned";
        return {};
    }
    void expect_restart(uint32_t entry) {
        EXPECT_EQ(m.w(kProc + 0x08), entry);
        EXPECT_EQ(m.w(kProc + 0x0C), kProc + 0x3A0);
        // Both stack words point at the block's +0x3A0, so the new routine starts with nothing of
        // the old one's stack.
        EXPECT_EQ(m.w(kProc + 0x10), kProc + 0x3A0);
    }
    GameMemory m;
    Caller c{m};
};

TEST_F(Landing, PosesAndTheEndOfAnAction) {
    // The call lists are exact, order included, and a sleep shows up in them as a call. One sleep
    // may last several ticks: func_80076C78 sleeps once, for 3.
    const struct { zrv_func_t* f; Names calls; uint16_t state; uint32_t ticks; } cases[] = {
        {func_800763C0, {"func_8003DB54", "func_8000F910", "func_8000F9B0", "func_8000DB98"}, 1792, 0},
        {func_80076414, {"func_8003DB54", "func_8003DA3C", "func_8000F910", "func_8000F9B0", "func_8000DB98"}, 0x55, 0},
        {func_80076470, {"func_8000F910", "func_8000F9B0", "func_8000DB98"}, 0x55, 0},
        {func_80076C78, {"func_8006D1CC", "func_800054A8", "func_8000F910", "func_8003DA3C", "func_8006C3B0",
                         "func_8000D408", "func_8005A88C"}, 772, 3},
        {func_80076F30, {"func_8003DA3C", "func_8006C3B0"}, 0x55, 0},
    };
    for (const auto& k : cases) {
        SetUp();
        c.call(k.f);
        EXPECT_EQ(fakes().names(), k.calls);
        EXPECT_EQ(m.hu(kProc + 0x3F6), k.state);
        EXPECT_EQ(fakes().ticks, k.ticks);
        for (const FakeCall& call : fakes().calls_of("func_8003DB54")) EXPECT_EQ(call.a[0], kOwn);
    }
    SetUp();
    c.call(func_800762E0, {1547, 5});
    EXPECT_EQ(m.hu(kProc + 0x3F6), 1547u);
    EXPECT_EQ(fakes().names(), (Names{"func_8000DB98", "func_8006C3B0"}));
    EXPECT_EQ(fakes().calls_of("func_8000DB98").at(0).a[0], 5u);
    SetUp();
    c.call(func_80076414);
    EXPECT_EQ(fakes().calls_of("func_8003DA3C").at(0).a[1], 0x800A7D90u);
    EXPECT_EQ(fakes().calls_of("func_8000F910").at(0).a[1], 3u);
    SetUp();
    c.call(func_80076C78);
    EXPECT_EQ(fakes().calls_of("func_8003DA3C").at(0).a[1], 0x800A7DCCu);
    EXPECT_EQ(fakes().calls_of("func_800054A8").at(0).a[0], 24u);
    EXPECT_EQ(fakes().calls_of("func_8000F910").at(0).a[1], 26u);
}

TEST_F(Landing, PoseOfAnimation12ShowsTwoEarlierFrames) {
    std::vector<uint32_t> drawn;
    // The cursor is stepped back by one word before each drawing, so the log holds kScript - 4 and
    // then kScript - 8.
    fakes().on("func_8000D408", [&](uint8_t*, zrv_context*) { drawn.push_back(m.w(kProc + 0x41C)); });
    c.call(func_80076328);
    EXPECT_EQ(m.hu(kProc + 0x3F6), 0u);
    EXPECT_EQ(drawn, (std::vector<uint32_t>{kScript - 4, kScript - 8}));
    EXPECT_EQ(fakes().ticks, 8u);
}

TEST_F(Landing, BounceOnLandingReturnsForAPlayerAndHandsOverForTheComputer) {
    std::vector<uint32_t> drawn;
    fakes().on("func_8000D408", [&](uint8_t*, zrv_context*) { drawn.push_back(m.w(kProc + 0x41C)); });
    fakes().script("func_8006CD44", {0x8000});
    c.call(func_80076E48);
    EXPECT_EQ(fakes().ticks, 6u);
    // The bounce draws the next frame and then the first one again, which leaves the cursor where
    // it started.
    EXPECT_EQ(m.w(kProc + 0x41C), kScript);
    EXPECT_EQ(drawn, (std::vector<uint32_t>{kScript + 4, kScript}));
    EXPECT_EQ(m.hu(kProc + 0x3F6), 772u);
    EXPECT_EQ(fakes().calls_of("func_8000F910").at(0).a[1], 22u);

    SetUp();
    // 0x4000 stands for a computer-steered fighter. It restarts at another entry before any frame
    // is drawn or any tick passes.
    fakes().script("func_8006CD44", {0x4000});
    const GuestExit end = run_to_end(func_80076E48);
    EXPECT_EQ(end.name, "process_exec");
    EXPECT_EQ(end.a0, kProc + 8);
    expect_restart(0x80068278);
    EXPECT_EQ(fakes().ticks, 0u);
    EXPECT_EQ(fakes().calls_of("func_8000D408").size(), 0u);
}

TEST_F(Landing, LaunchesIntoAFallAndUpward) {
    const GuestExit fall = run_to_end(func_80076CE8);
    EXPECT_EQ(fall.name, "process_exec");
    // The new entry is the address of func_80076D70, which is run on its own at the end of this
    // test: it does the bounce and then ends the move.
    expect_restart(0x80076D70);
    const FakeCall f = fakes().calls_of("func_8006EC50").at(0);
    EXPECT_EQ((std::vector<uint32_t>{f.a[0], f.a[1], f.a[2], f.a[3], f.stack[0], f.stack[1]}),
              (std::vector<uint32_t>{kOwn, 0, 0, 0x6CCC, 0xFFF, 0xFFFFFFFF}));
    // With no callback set, nothing is called during the fall; the upward launch stores its own a0
    // in this word instead.
    EXPECT_EQ(m.w(kProc + 0x438), 0u);

    SetUp();
    fakes().script("func_8006CD44", {0x8000});
    uint32_t script_at_flight = 0;
    // The cursor has to be read at the flight, since the bounce afterwards moves it too. It is
    // already one word further on at this point.
    fakes().on("func_8006EC50", [&](uint8_t*, zrv_context*) { script_at_flight = m.w(kProc + 0x41C); });
    const GuestExit up = run_to_end(func_80076DA0, {0x80412340});
    EXPECT_EQ(up.name, "func_8004C13C");
    EXPECT_EQ(up.a0, kOwn);
    const FakeCall u = fakes().calls_of("func_8006EC50").at(0);
    EXPECT_EQ((std::vector<uint32_t>{u.a[0], u.a[1], u.a[2], u.a[3], u.stack[0], u.stack[1]}),
              (std::vector<uint32_t>{kOwn, 0, 0xFFF78000, 0x6CCC, 4, 0xFFFFFFFF}));
    EXPECT_EQ(m.w(kProc + 0x438), 0x80412340u);
    EXPECT_EQ(script_at_flight, kScript + 4);
    EXPECT_EQ(fakes().calls_of("func_80004FE4").at(0).a[0], 1u);
    EXPECT_EQ(fakes().ticks, 6u) << "the bounce ran";
    EXPECT_EQ(m.hu(kProc + 0x3F6), 772u);

    SetUp();
    fakes().script("func_8006CD44", {0x8000});
    EXPECT_EQ(run_to_end(func_80076D70).name, "func_8004C13C");
    EXPECT_EQ(fakes().ticks, 6u);
}

TEST_F(Landing, StateSwitch) {
    // Just the low half of a0 is used: 0x10003 selects state 3. 55 is the last valid state; 56 and
    // 0xFFFF are beyond the table, and 0x1FFFF is cut to 0xFFFF first.
    const struct { uint32_t a0; uint32_t entry; } cases[] = {
        {0, 0x80050000}, {55, 0x80053700}, {0x10003, 0x80050300}, {56, 0}, {0xFFFF, 0}, {0x1FFFF, 0}};
    for (const auto& k : cases) {
        SetUp();
        // A marker for the out-of-range cases: they must end the move without having written the
        // restart words.
        m.w(kProc + 0x0C) = 0x12345678;
        const GuestExit end = run_to_end(func_80076F70, {k.a0});
        if (k.entry != 0) {
            EXPECT_EQ(end.name, "process_exec") << k.a0;
            EXPECT_EQ(end.a0, kProc + 8);
            expect_restart(k.entry);
        } else {
            EXPECT_EQ(end.name, "func_8004C13C") << k.a0;
            EXPECT_EQ(end.a0, kOwn);
            EXPECT_EQ(m.w(kProc + 0x0C), 0x12345678u);
        }
    }
}

}  // namespace
