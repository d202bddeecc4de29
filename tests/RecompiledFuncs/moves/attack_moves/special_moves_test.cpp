// The special-move routines against fakes: the dispatch, the catch test at
// its edges, the floor strike's child against character 30, the drag's
// stop near the screen edge, and the stance strike's cycling.
#include <gtest/gtest.h>

#include <string>

#include "call.h"
#include "fakes.h"
#include "real_object_pool.h"
#include "recompiled/funcs.h"
#include "zrv/overlays.h"

using namespace kit;

// Runs the recompiled special-move routines on a guest memory image while their callees give
// queued answers and log their arguments. A test writes process and object fields, queues answers,
// runs one routine, then reads the memory, the call log and the ticks of the faked sleep. A
// routine that leaves through a callee that does not return comes back as a GuestExit, caught by
// run_to_end. Answers must be queued after SetUp, which resets the fakes. The object maker is
// real, so a made object can be examined in memory.
ZRV_FAKE_NORETURN(func_8004C13C)
ZRV_FAKE_NORETURN(func_8007F75C)
ZRV_FAKE_NORETURN(func_8005A69C)
ZRV_FAKE(func_80050420)
ZRV_FAKE(func_8006D010)
ZRV_FAKE(func_8000D9CC)
ZRV_FAKE(func_8000F910)
ZRV_FAKE(func_8007F9E8)
ZRV_FAKE(func_8000126C)
ZRV_FAKE(func_8007F014)
ZRV_FAKE(func_8000DFA8)
ZRV_FAKE(func_8000E374)
ZRV_FAKE(func_8000DD3C)
ZRV_FAKE(func_8000DB98)
ZRV_FAKE(func_800058B0)
ZRV_FAKE(func_8000E13C)
ZRV_FAKE(func_8000E184)
ZRV_FAKE(func_8003E620)
ZRV_FAKE(func_8002A750)
ZRV_FAKE(func_80005394)
ZRV_FAKE(func_8006D288)
ZRV_FAKE(func_8000D1F4)
ZRV_FAKE(func_8000DA0C)
ZRV_FAKE(func_8005A380)
ZRV_FAKE(func_8003DB54)
ZRV_REAL_OBJECT_MAKER(func_8006DA5C)
ZRV_FAKE(func_8000F978)
ZRV_FAKE(func_8000DD94)
ZRV_FAKE(func_8000F9B0)
ZRV_FAKE(func_8007F27C)
ZRV_FAKE(func_8000D408)
ZRV_FAKE(func_8006CBE4)
ZRV_FAKE(func_8007F69C)
ZRV_FAKE(func_8007F8F4)
ZRV_FAKE(func_8002A820)
ZRV_FAKE(func_80002C14)
ZRV_FAKE(func_80001730)
ZRV_FAKE(func_80061654)
ZRV_FAKE(func_8006CDCC)
ZRV_FAKE(func_8006CD44)
ZRV_FAKE(func_8006D228)
ZRV_FAKE(func_80042698)
ZRV_FAKE(func_8006C580)
ZRV_FAKE(func_8003DA3C)
ZRV_FAKE(func_8006D730)
ZRV_FAKE(func_8006CB44)
ZRV_FAKE(func_80042668)
ZRV_FAKE(func_80042898)
ZRV_FAKE(func_8000E3CC)
ZRV_FAKE(func_80042580)
ZRV_FAKE(func_8003DB80)
ZRV_FAKE(func_8006EC50)
ZRV_FAKE(func_8006D824)
ZRV_FAKE(func_800587C0)
ZRV_FAKE(func_800704EC)
ZRV_FAKE(func_80005344)
ZRV_FAKE(func_80042934)
ZRV_FAKE(func_8006D124)
ZRV_FAKE(func_80057390)
// Callees of the hold-and-shake, for the reach table.
ZRV_FAKE(func_80005760)
ZRV_FAKE(func_80005140)
ZRV_FAKE(func_8006C5C0)
ZRV_FAKE(func_8006C740)
ZRV_FAKE(func_8006D8D0)
ZRV_FAKE(func_8006D980)
ZRV_FAKE(func_8006D940)
ZRV_FAKE(func_8000E0C0)
ZRV_FAKE(func_80058728)
ZRV_FAKE_SLEEP(func_8005A88C)

namespace {

constexpr uint32_t kProc = 0x8012D328 + 3 * 0x450;
constexpr uint32_t kOpponentProc = 0x8012D328;
constexpr uint32_t kOwn = 0x80390000;
constexpr uint32_t kOpponent = 0x80391000;
constexpr uint32_t kRoutine = 0x80412000;

// move_routine is a plain function and cannot capture the fixture, so it hands its argument out
// through this global, which SetUp does not clear.
uint32_t g_routine_a0 = 0;
ZRV_FUNC void move_routine(uint8_t*, zrv_context* ctx) { g_routine_a0 = uint32_t(ctx->r4); }

class Specials130 : public testing::Test {
protected:
    // Loops over cases call this again by hand. It resets the fakes but rewrites just the guest
    // words listed here; anything else a case wrote stays in memory for the next one.
    void SetUp() override {
        fakes().reset();
        m.w(addr::kProcessCurrent) = kProc;
        m.w(kProc + 0x418) = kOwn;
        m.w(kProc + 0x3BC) = kOpponent;
        m.w(kProc + 0x3C0) = kOpponentProc;
        m.hu(kProc + 0x3FA) = 0;
        m.w(kOpponent + 0x24) = 0;
        m.hu(kOpponentProc + 0x3F6) = 0;
        m.w(0x800AFDB0) = 0x80280000;
        m.h(kOwn + 0x14) = 200;
        m.h(kOpponent + 0x14) = 240;
        m.h(0x802576EC) = 0;
        m.h(0x802576F0) = 0;
    }
    // The fake of a no-return callee throws, which unwinds the recompiled code back to here. A
    // plain return is recorded as a failure, and the empty GuestExit lets the checks that follow
    // still run.
    GuestExit run_to_end(zrv_func_t* f, std::initializer_list<uint32_t> args = {}) {
        c.prepare(args);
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

TEST_F(Specials130, DispatchRunsTheTableRoutineThenEndsTheMove) {
    zrv::overlays::add_loaded_function(int32_t(kRoutine), move_routine);
    m.w(0x800AAF00 + 4 * 22) = kRoutine;
    // The low half of 0x10016 is 0x16, or 22. The dispatch must drop the upper half to find the
    // table word written above, and it passes the same 22 on.
    const GuestExit end = run_to_end(func_80072020, {0x10016});
    EXPECT_EQ(end.name, "func_8004C13C");
    EXPECT_EQ(end.a0, kOwn);
    EXPECT_EQ(g_routine_a0, 22u);
}

TEST_F(Specials130, CatchTestAtItsEdges) {
    struct Case {
        const char* what;
        int16_t own_x, opponent_x;
        // These four are the answers of four callees: 0x8000 is yes and 0x4000 is no, except that
        // side names the left edge with 0x8000 and the right with 0x4000.
        uint32_t special, airborne, driver, side;
        uint32_t flags;
        uint16_t state;
        uint32_t want;
    };
    // Each refusal has one cause, with the distance kept within 48. In the player rows the edge
    // alone decides; the right edge counts from 319, so 228 is 91 away and passes while 229 is 90
    // away and fails. The first row stands 70 from the right edge and still passes, because a
    // driver of 0x4000 is not held to that limit.
    const Case cases[] = {
        {"48 on the other side", 249, 201, 0x4000, 0x4000, 0x4000, 0, 0, 0, 0x8000},
        {"characters 30, 31", 200, 220, 0x8000, 0x4000, 0x4000, 0, 0, 0, 0x4000},
        {"flag 0x8", 200, 220, 0x4000, 0x4000, 0x4000, 0, 0x8, 0, 0x4000},
        {"in the air", 200, 220, 0x4000, 0x8000, 0x4000, 0, 0, 0, 0x4000},
        {"state 772", 200, 220, 0x4000, 0x4000, 0x4000, 0, 0, 772, 0x4000},
        {"player, 91 from the left edge", 91, 120, 0x4000, 0x4000, 0x8000, 0x8000, 0, 0, 0x8000},
        {"player, 90 from the left edge", 90, 120, 0x4000, 0x4000, 0x8000, 0x8000, 0, 0, 0x4000},
        {"player, 90 from the right edge", 229, 200, 0x4000, 0x4000, 0x8000, 0x4000, 0, 0, 0x4000},
        {"player, 91 from the right edge", 228, 200, 0x4000, 0x4000, 0x8000, 0x4000, 0, 0, 0x8000},
    };
    for (const Case& k : cases) {
        // A refusal may come before every callee has been asked, so the reset keeps unused answers
        // from reaching the next case.
        SetUp();
        m.h(kOwn + 0x14) = k.own_x;
        m.h(kOpponent + 0x14) = k.opponent_x;
        m.w(kOpponent + 0x24) = k.flags;
        m.hu(kOpponentProc + 0x3F6) = k.state;
        fakes().script("func_80061654", {k.special});
        fakes().script("func_8006CDCC", {k.airborne});
        fakes().script("func_8006CD44", {k.driver});
        fakes().script("func_8006D228", {k.side});
        EXPECT_EQ(c.call(func_80072414), k.want) << k.what;
    }
}

// The reach of the two close grabs at its edges: the sliding catch refuses
// at 49 and allows 48, the hold-and-shake connects at 54 and recoils at 55.
// The catcher is made by the real object maker with a fifth argument of 1
// (a palette, no player's fighter object) and is the object left in
// +0x418; out of reach, it slides for 32 ticks, stops and is removed.
TEST_F(Specials130, CatcherSlidesOutOfReachAndIsRemoved) {
    constexpr uint32_t kCatcher = 0x80395000;
    free_objects(m, {kCatcher});
    m.w(kProc + 0x41C) = 0x80410000;
    first_frame(m, 0x80410000, 0x80440000);
    m.w(kOwn + 0x5C) = 0x80450000;
    m.hu(kOwn + 0x1C) = 30;
    m.h(kOpponent + 0x14) = 300;
    m.w(addr::kPlayer1Object) = kOwn;
    const GuestExit end = run_to_end(func_80072580);
    EXPECT_EQ(end.name, "func_8005A69C");
    const FakeCall made = fakes().calls_of("func_8006DA5C").at(0);
    EXPECT_EQ(made.a[0], 0x80450000u);
    EXPECT_EQ(made.a[2] & 0xFFFF, 1u);
    // The process now works on the catcher while the player's pointer still names the fighter, so
    // the calls checked below must receive the catcher.
    EXPECT_EQ(m.w(kProc + 0x418), kCatcher);
    EXPECT_EQ(m.w(addr::kPlayer1Object), kOwn);
    EXPECT_EQ(m.hu(kCatcher + 0x50) & 0x40, 0u);
    EXPECT_EQ(m.hu(kCatcher + 0x38), 23u);
    EXPECT_EQ(m.hu(kCatcher + 0x1C), 50u);
    EXPECT_EQ(fakes().calls_of("func_8000DD94").at(0).a[1], kCatcher);
    EXPECT_EQ(fakes().calls_of("func_8000126C").at(0).a[0], kCatcher);
    EXPECT_EQ(fakes().calls_of("func_8007F27C").at(0).a[0], kCatcher);
    EXPECT_EQ(fakes().calls_of("func_8007F8F4").size(), 32u);
    EXPECT_EQ(fakes().calls_of("func_8002A820").at(0).a[0], 53u);
    EXPECT_EQ(fakes().calls_of("func_80001730").at(0).a[0], kCatcher);
}

TEST_F(Specials130, ReachOfTheCloseGrabsAtItsEdges) {
    const struct { const char* move; int16_t distance; bool reaches; } cases[] = {
        {"sliding catch", 48, true}, {"sliding catch", 49, false},
        {"hold-and-shake", 54, true}, {"hold-and-shake", 55, false}};
    for (const auto& k : cases) {
        SetUp();
        m.h(kOpponent + 0x14) = int16_t(200 + k.distance);
        const bool catch_move = std::string(k.move) == "sliding catch";
        for (const char* test : {"func_80061654", "func_8006CDCC", "func_8006CD44", "func_8006CBE4"}) {
            fakes().script(test, {0x4000});
        }
        // The catch test returns its verdict. The hold-and-shake is a whole move that ends in a
        // GuestExit, so its reach is read from the log: func_8006D824 is called once if it
        // connects.
        bool reached = false;
        if (catch_move) {
            reached = c.call(func_80072414) == 0x8000;
        } else {
            m.hu(kOpponentProc + 0x3FA) = 0x40;  // free again at once: no shakes
            run_to_end(func_80073228);
            reached = fakes().calls_of("func_8006D824").size() == 1;
        }
        EXPECT_EQ(reached, k.reaches) << k.move << " at " << k.distance;
    }
}

TEST_F(Specials130, FloorStrikeChildNeverHitsCharacter30) {
    // The script has two nonzero words and then the zero that ends the strike's loop, which gives
    // the 2 in the expected 2 + 3 ticks.
    constexpr uint32_t kScript = 0x80300000;
    m.w(kScript) = 1;
    m.w(kScript + 4) = 1;
    m.w(kScript + 8) = 0;
    m.w(kProc + 0x41C) = kScript;
    // The routine relies on this callee to move the script on; with +0x41C stuck on a nonzero word
    // the loop would not end.
    fakes().on("func_8000E184", [this](uint8_t*, zrv_context*) { m.w(kProc + 0x41C) = m.w(kProc + 0x41C) + 4; });
    m.hu(kOpponent + 0x38) = 30;
    // A hit is queued, so the absence of any call shows that the character is ruled out before the
    // hit test.
    fakes().script("func_8003E620", {0x8000});
    EXPECT_EQ(run_to_end(func_80072190).name, "func_8007F75C");
    EXPECT_EQ(fakes().calls_of("func_8003E620").size(), 0u);
    // This is the result that the parent waits for: 1 for a clean hit, 2 for a guarded hit or
    // none.
    EXPECT_EQ(m.w(kProc + 0x3E8), 2u);
    EXPECT_EQ(fakes().ticks, 2u + 3);
    EXPECT_EQ(m.hu(kOwn + 0x1C), 130u);

    for (uint16_t guard : {0, 1}) {
        SetUp();
        m.hu(kOpponent + 0x38) = 5;
        m.w(kProc + 0x41C) = kScript;
        // 0x70 is entry 28 of the word table whose base SetUp stores at 0x800AFDB0.
        m.w(0x80280000 + 0x70) = 0x80287000;
        m.hu(0x8014C3B8) = guard;
        fakes().script("func_8003E620", {0x4000, 0x8000});
        run_to_end(func_80072190);
        EXPECT_EQ(fakes().calls_of("func_8003E620").at(0).a[0], 0x80287000u);
        EXPECT_EQ(m.w(kProc + 0x3E8), guard ? 2u : 1u);
    }
}

TEST_F(Specials130, FloorStrikeRecoversLongerUnlessItHitClean) {
    // No child really runs, because the callee that starts it is faked; the sleep handler below
    // writes its result on the second tick.
    constexpr uint32_t kChild = 0x8012D328 + 9 * 0x450;
    for (uint32_t result : {1u, 2u}) {
        SetUp();
        // SetUp leaves this word alone, so the first pass's result would otherwise be there before
        // the second wait began.
        m.w(kChild + 0x3E8) = 0;
        fakes().script("func_8007F9E8", {0x80395000});
        fakes().script("func_8007F014", {kChild});
        fakes().on("func_8005A88C", [&, this](uint8_t*, zrv_context*) {
            if (fakes().ticks == 2) m.w(kChild + 0x3E8) = result;
        });
        m.h(kOpponentProc + 0x3F8) = 180;
        run_to_end(func_8007207C);
        EXPECT_EQ(fakes().ticks, result == 1 ? 3u : 3u + 32);
        // x comes from the opponent's object, but y comes from the opponent's process at +0x3F8,
        // set to 180 above.
        EXPECT_EQ(m.h(0x80395000 + 0x14), 240);
        EXPECT_EQ(m.h(0x80395000 + 0x18), 180);
        EXPECT_EQ(m.hu(kProc + 0x3F6), 1589u);
        EXPECT_EQ(fakes().calls_of("func_8007F014").at(0).a[0], 0x80072190u);
    }
}

TEST_F(Specials130, DragStopsNearTheEdgeItMovesToward) {
    constexpr uint32_t kCatcherObject = 0x80396000;
    m.w(kProc + 0x418) = kCatcherObject;
    m.w(kCatcherObject + 0x0C) = 0xA6666;  // moving right
    m.h(kCatcherObject + 0x14) = 200;
    uint32_t edge = 120;
    // Plays the measuring of the screen distances, left into +0x434 and right into +0x438. The
    // right one shrinks by 10 a call, which pins the limit between 80 and 70; a drag that looked
    // at the left 5 would stop at once.
    fakes().on("func_8006CB44", [&, this](uint8_t*, zrv_context*) {
        m.w(kProc + 0x434) = 5;  // the left edge does not count moving right
        m.w(kProc + 0x438) = edge;
        edge -= 10;
    });
    fakes().script("func_8000E3CC", {2});
    for (int i = 0; i < 3; ++i) fakes().script("func_8007F8F4", {0x8000});
    EXPECT_EQ(run_to_end(func_80072868).name, "func_8005A69C");
    // 120, 110, 100, 90, 80 go on; 70 stops: 5 ticks of drag.
    EXPECT_EQ(fakes().calls_of("func_8006CB44").size(), 6u);
    EXPECT_EQ(m.w(kOpponent + 0x24) & 0x400, 0u);
    EXPECT_EQ(fakes().calls_of("func_80042580").at(0).a[0], 0x80072794u);
    EXPECT_EQ(m.w(kOpponentProc + 0x3E8), 0xA6666u);
    EXPECT_EQ(m.w(kProc + 0x3BC), kOpponent) << "the links are put back";
    EXPECT_EQ(fakes().calls_of("func_8006D730").at(0).a[1], 0x80072838u);
    EXPECT_EQ(m.w(kCatcherObject + 0x0C), 0xA6666u);

    // Stopped by status bit 0x40: no throw.
    SetUp();
    m.w(kProc + 0x418) = kCatcherObject;
    fakes().on("func_8005A88C", [this](uint8_t*, zrv_context*) { m.hu(kProc + 0x3FA) = 0x40; });
    run_to_end(func_80072868);
    EXPECT_EQ(fakes().calls_of("func_80042580").size(), 0u);
    EXPECT_EQ(fakes().calls_of("func_80042668").size(), 0u);
}

TEST_F(Specials130, StanceStrikeCyclesAndEnds) {
    EXPECT_EQ(run_to_end(func_80072BB8).name, "func_8004C13C");
    EXPECT_EQ(fakes().ticks, 128u + 6);
    // A sound on the first tick, then every 7th: 19, the counter wrapping at 2.
    EXPECT_EQ(fakes().calls_of("func_80005344").size(), 19u);
    // 19 is odd, so a counter that alternates between 0 and 1 ends on 1.
    EXPECT_EQ(m.w(kProc + 0x3CC), 1u);
    EXPECT_EQ(m.hu(kProc + 0x3F6), 0u);
    EXPECT_EQ(m.hu(kProc + 0x3FE), 20u);

    SetUp();
    m.w(0x80280000 + 0x50) = 0x80285000;
    fakes().script("func_8003E620", {0x4000, 0x8000});
    fakes().script("func_8006D124", {0x8000});
    run_to_end(func_80072BB8);
    EXPECT_EQ(fakes().calls_of("func_8003E620").at(0).a[0], 0x80285000u);
    // The second test hits, which gives 2 ticks of strike, 48 after the hit and the same closing 6
    // as above.
    EXPECT_EQ(fakes().ticks, 2u + 48 + 6);
    EXPECT_EQ(fakes().calls_of("func_80042934").at(0).a[0], 13u);
    EXPECT_EQ(fakes().calls_of("func_80057390").size(), 1u);
}

}  // namespace
