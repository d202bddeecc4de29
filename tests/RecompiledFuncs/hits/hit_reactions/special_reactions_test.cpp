// The special reactions against fakes: the heavy hit by marker and arena
// (the overlay routines, the arena change by its table and the cases that
// skip it), the victim's rise and fall, the attacker's re-entry side, the
// landing extras, the overlay stun's frames and sounds and the low recoils
// with their bow.
#include <gtest/gtest.h>

#include "call.h"
#include "fakes.h"
#include "reaction_trace.h"
#include "records.h"
#include "recompiled/funcs.h"
#include "zrv/overlays.h"

using namespace kit;

// The no-return fakes stand where control leaves the routine under test. run_to_exit gives the
// name of the one reached, which is what the exit expectations below compare.
ZRV_FAKE_NORETURN(func_803F1780_s17)
ZRV_FAKE_NORETURN(func_803F157C_s16)
ZRV_FAKE_NORETURN(func_803F1028_s06)
ZRV_FAKE_NORETURN(func_803F1098_s09)
ZRV_FAKE_NORETURN(func_803F18B4_s02)
ZRV_FAKE_NORETURN(func_803F1468_s08)
ZRV_FAKE_NORETURN(func_803F0F38_s04)
ZRV_FAKE_NORETURN(func_80058780)
ZRV_FAKE_NORETURN(func_800587FC)
ZRV_FAKE_NORETURN(func_8004C13C)
ZRV_FAKE_NORETURN(func_80058728)
ZRV_FAKE_NORETURN(func_8006D628)
ZRV_FAKE_NORETURN(func_80059608)
ZRV_FAKE_SLEEP(func_8005A88C)
ZRV_FAKE(func_80057538)
ZRV_FAKE(func_80042934)
ZRV_FAKE(func_8002A750)
ZRV_FAKE(func_8000527C)
ZRV_FAKE(func_80051DD0)
ZRV_FAKE(func_80004FE4)
ZRV_FAKE(func_8005A614)
ZRV_FAKE(func_8002A820)
ZRV_FAKE(func_8006EC50)
ZRV_FAKE(func_8006D3B4)
ZRV_FAKE(func_8006CA64)
ZRV_FAKE(func_8006EBB0)
ZRV_FAKE(func_8000F910)
ZRV_FAKE(func_8000E13C)
ZRV_FAKE(func_8000E184)
ZRV_FAKE(func_8000F978)
ZRV_FAKE(func_80058BA0)
ZRV_FAKE(func_8000D12C)
ZRV_FAKE(func_8000DB98)
ZRV_FAKE(func_8006CA1C)
ZRV_FAKE(func_8006EF00)
ZRV_FAKE(func_8005A570)
ZRV_FAKE(func_8005A380)
ZRV_FAKE(func_8006EECC)
ZRV_FAKE(func_8006CE0C)
ZRV_FAKE(func_8006CE3C)
ZRV_FAKE(func_8000D408)
ZRV_FAKE(func_8006D1CC)
ZRV_FAKE(func_80076E48)
ZRV_FAKE(func_80055154)
ZRV_FAKE(func_800061DC)
ZRV_FAKE(func_8003DB54)
ZRV_FAKE(func_80005344)
ZRV_FAKE(func_8006C3B0)
ZRV_FAKE(func_8003E07C)
ZRV_FAKE(func_8006168C)
ZRV_FAKE(func_8000E0C0)
ZRV_FAKE(func_80059908)
ZRV_FAKE(func_800053E4)
ZRV_FAKE(func_8000522C)

namespace {

// Process records lie 0x450 bytes apart: kA and kB are the two fighters, kChange is the record the
// tests hand out when func_8005A380 asks for a new one. Tests that need more records take the next
// multiples.
constexpr uint32_t kA = 0x8012D328;
constexpr uint32_t kB = kA + 0x450;
constexpr uint32_t kChange = kA + 2 * 0x450;
constexpr uint32_t kOA = 0x80390000;
constexpr uint32_t kOB = 0x80391000;
constexpr uint32_t kArena = 0x80257684;
constexpr uint32_t kGameMode = 0x80169924;
constexpr uint32_t kHealth1 = 0x8016998C;
constexpr uint32_t kPlayer1Object = 0x8016994C;

// Two fighters in fresh guest memory for each test, with the values under which an arena change
// may happen: game mode 2 and health left for player 1, whose object is kOA. Within a test only
// the fakes are reset between cases, so a guest value that a routine changes has to be written
// again by the loop.
class Specials : public testing::Test {
protected:
    void SetUp() override {
        fakes().reset();
        write_fighter_pair(m, kA, kOA, kB, kOB);
        m.w(kPlayer1Object) = kOA;
        m.hu(kHealth1) = 100;
        m.hu(kGameMode) = 2;
        // Entered under its guest address, so that a lookup by address leads to the fake.
        zrv::overlays::add_loaded_function(int32_t(0x803F0F38), func_803F0F38_s04);
    }
    // What an arena change needs of its callees: the flow process, a free
    // record, and the top of the rise after the first tick.
    void arena_change_ready() {
        // The lookup is made twice during a change, hence two results.
        fakes().script("func_8006CA1C", {kB + 0x450 * 3, kB + 0x450 * 3});
        fakes().script("func_8005A380", {kChange});
        // No speed is integrated here, so the wait for the top of the rise ends only because this
        // hook clears the vertical speed at the first sleep.
        fakes().on("func_8005A88C", [this](uint8_t*, zrv_context*) { m.w(kOA + fobj::kVelY) = 0; });
    }
    size_t count(const char* name) { return fakes().calls_of(name).size(); }
    GameMemory m;
    Caller c{m};
};

// The marker in kWord440 and the arena together choose the exit. With 0xEDB00 the game mode
// becomes 17, or 18 on arena 10, even where no overlay routine takes over: arenas 5 and 26 still
// end in func_80058780 with mode 17. The other two markers leave the mode at 2, and there the exit
// func_800587FC means that the arena change ran.
TEST_F(Specials, HeavyHitByMarkerAndArena) {
    struct Case {
        uint32_t marker;
        uint16_t arena;
        const char* exit;
        uint16_t mode;  // game_mode afterwards
        uint32_t pre;
    } cases[] = {
        {0xEDB00, 0, "func_803F1780_s17", 17, 0},
        {0xEDB00, 7, "func_803F0F38_s04", 17, 0},
        {0xEDB00, 10, "func_803F157C_s16", 18, 0},
        {0xEDB00, 12, "func_803F1028_s06", 17, 0},
        {0xEDB00, 17, "func_803F1098_s09", 17, 0},
        {0xEDB00, 25, "func_803F18B4_s02", 17, 0},
        {0xEDB00, 5, "func_80058780", 17, 0},
        {0xEDB00, 26, "func_80058780", 17, 0},
        // The plain marker drops the pre-routine only; arena 0 changes.
        {0xDEDB00, 0, "func_800587FC", 2, 0},
        {0xDEDB00, 25, "func_80058780", 2, 0},
        {0, 12, "func_800587FC", 2, 0x80057350},
        {0, 3, "func_80058780", 2, 0x80057350},
    };
    for (const Case& k : cases) {
        fakes().reset();
        // Written for each case because the 0xEDB00 cases leave 17 or 18 behind, which would spoil
        // the later rows that expect 2.
        m.hu(kGameMode) = 2;
        m.w(kA + proc::kWord440) = k.marker;
        m.hu(kArena) = k.arena;
        arena_change_ready();
        EXPECT_EQ(c.run_to_exit(func_80056270), k.exit) << k.marker << " " << k.arena;
        EXPECT_EQ(m.hu(kGameMode), k.mode) << k.arena;
        // The fourth argument of the entry call is the pre-routine, printed in hexadecimal: marker
        // 0 gives "entry 0 0 4 80057350", the two other markers "entry 0 0 4 0".
        EXPECT_EQ(reaction_trace().at(0), "entry 0 0 4 " + [&] {
            char t[16];
            snprintf(t, sizeof t, "%X", k.pre);
            return std::string(t);
        }()) << k.arena;
    }
}

// The four table values travel to the new process in its own record, and not in ascending order:
// a0 goes to +0x3DC, a1 to +0x3E8, a2 to +0x3E4 and a3 to +0x3E0. For arena 0 these are the same
// four values that VictimRisesAndFallsIntoTheNewArena passes to func_80058CF4 directly.
TEST_F(Specials, ArenaChangeByTheTable) {
    struct Case {
        uint16_t arena;
        uint32_t a0, a1, a2, a3;
    } cases[] = {
        {0, 228, 0x803F786C, 0x803F7964, 1},   {6, 249, 0x803F8E80, 0x803F8A4C, 4},
        {12, 249, 0x803F35A8, 0x803F3A6C, 13}, {20, 249, 0x803F59C8, 0x803F5BA0, 25},
        {24, 249, 0x803F4678, 0x803F5B04, 20},
    };
    for (const Case& k : cases) {
        fakes().reset();
        m.hu(kArena) = k.arena;
        arena_change_ready();
        EXPECT_EQ(c.run_to_exit(func_80056270), "func_800587FC") << k.arena;
        EXPECT_EQ((std::vector<uint32_t>{m.w(kChange + 0x3DC), m.w(kChange + 0x3E8), m.w(kChange + 0x3E4),
                                         m.w(kChange + 0x3E0)}),
                  (std::vector<uint32_t>{k.a0, k.a1, k.a2, k.a3}))
            << k.arena;
        EXPECT_EQ(fakes().calls_of("func_8005A380").at(0).a[0], 272u);
        EXPECT_EQ(fakes().calls_of("func_8005A380").at(0).a[1], 0x80009F94u);
    }
}

// Each row spoils one condition of an arena that otherwise changes. The reaction must then make no
// new process and finish with the ordinary flight into func_80058780.
TEST_F(Specials, ArenaChangeSkipped) {
    struct Case {
        const char* why;
        uint16_t mode, health;
        uint32_t kind_found;  // the kind whose process exists (0: none)
    } cases[] = {
        {"mode 1", 1, 100, 0}, {"no health", 2, 0, 0}, {"kind 33", 2, 100, 33},
        {"kind 53", 2, 100, 53}, {"kind 37", 2, 100, 37},
    };
    for (const Case& k : cases) {
        fakes().reset();
        m.hu(kArena) = 0;
        m.hu(kGameMode) = k.mode;
        m.hu(kHealth1) = k.health;
        // The answer depends on the kind asked for, so the hook sets the result at the moment of
        // the call; a fixed script would tie the test to the order in which the kinds are looked
        // up.
        fakes().on("func_8005A614", [&](uint8_t*, zrv_context* ctx) {
            fakes().results["func_8005A614"] = {uint32_t(ctx->r4) == k.kind_found ? kB : 0u};
        });
        EXPECT_EQ(c.run_to_exit(func_80056270), "func_80058780") << k.why;
        EXPECT_EQ(count("func_8005A380"), 0u) << k.why;
        const Trace t = reaction_trace();
        EXPECT_EQ(Trace(t.end() - 3, t.end()), (Trace{"side 14", "fly 19999 FFF5CCCD 5199 5 30", "func_80058780"}))
            << k.why;
    }
    // The other fighter's health is player 2's.
    fakes().reset();
    // The hook refers to the loop's current case, which no longer exists here, so it must be gone
    // before the next run.
    fakes().on("func_8005A614", nullptr);
    fakes().actions.erase("func_8005A614");
    m.hu(kGameMode) = 2;
    // With kOB as player 1's object, the fighter on kOA is player 2. Player 1's health of 0 would
    // block the change if it were the one read; the 50 at 0x80169C60 lets it run.
    m.hu(kHealth1) = 0;
    m.w(kPlayer1Object) = kOB;
    m.hu(0x80169C60) = 50;
    arena_change_ready();
    EXPECT_EQ(c.run_to_exit(func_80056270), "func_800587FC");
}

// Both runs get the same 0x8000 from func_80051DD0, so the halfword at 0x8025762C alone decides: 1
// leads to the overlay routine, 0 to the usual func_80058780.
TEST_F(Specials, FlowStateOnArena3HandsToItsOverlay) {
    m.hu(kArena) = 3;
    m.hu(0x8025762C) = 1;
    fakes().script("func_80051DD0", {0x8000});
    EXPECT_EQ(c.run_to_exit(func_80056270), "func_803F1468_s08");
    fakes().reset();
    m.hu(0x8025762C) = 0;
    fakes().script("func_80051DD0", {0x8000});
    EXPECT_EQ(c.run_to_exit(func_80056270), "func_80058780");
}

TEST_F(Specials, VictimRisesAndFallsIntoTheNewArena) {
    arena_change_ready();
    int rising = 0;
    // This replaces the hook from arena_change_ready, so it has to be set after that call. Only
    // sleeps of one tick count as rising, which keeps the later "sleep 32" out of the count. The
    // halfword at 0x80169C62 must be 1 at every sleep, the long one included, and 0 once the
    // routine has left.
    fakes().on("func_8005A88C", [&](uint8_t*, zrv_context* ctx) {
        EXPECT_EQ(m.hu(0x80169C62), 1u);
        if (uint32_t(ctx->r4) == 1 && ++rising == 5) {
            m.w(kOA + fobj::kVelY) = 0;  // the top of the rise
        }
    });
    // The flight fake moves nothing, so the hook puts the object where the fall ends. The routine
    // is expected to take this height, 190, as the fighter's new floor.
    fakes().on("func_8006EC50", [&](uint8_t*, zrv_context*) { m.h(kOA + fobj::kY) = 190; });
    // Character 14 is the one that gets the func_8002A820 call in LandingExtras, seen here as
    // "side 31" just before the get-up.
    m.hu(kOA + fobj::kCharacter) = 14;
    EXPECT_EQ(c.run_to_exit(func_80058CF4, {228, 0x803F786C, 0x803F7964, 1}), "func_800587FC");
    EXPECT_EQ(rising, 5);
    EXPECT_EQ(m.hu(0x80169C62), 0u);
    EXPECT_EQ(m.hu(kA + fighter::kFloor), 190u);
    EXPECT_EQ(m.w(kOA + fobj::kAccelY), 0x4ACCu);
    // The opponent's process is redirected twice: first to 0x8006D628, then to 0x80059014, the
    // routine that AttackerReentersAwayFromItsVictim runs.
    const auto parked = fakes().calls_of("func_8006D3B4");
    ASSERT_EQ(parked.size(), 2u);
    EXPECT_EQ(parked[0].a[0], kB);
    EXPECT_EQ(parked[0].a[1], 0x8006D628u);
    EXPECT_EQ(parked[1].a[1], 0x80059014u);
    const Trace t = reaction_trace();
    // The last stack word is -1, which the trace prints unsigned as 4294967295.
    EXPECT_NE(std::find(t.begin(), t.end(), "fly D D 8000 5 4294967295"), t.end());
    EXPECT_EQ(Trace(t.end() - 6, t.end()),
              (Trace{"func_80058BA0", "end 30", "play 4", "sleep 32", "side 31", "getup 33"}));
}

// Processes that must survive the free carry bit 0x8000 in their kind while func_8005A570 runs,
// and get their plain kind back afterwards. Kind 55 is 0x37, so it reads 0x8037 in between; 2 and
// 7 read 0x8002 and 0x8007.
TEST_F(Specials, FreezeMarksWhatItKeepsAroundTheFree) {
    constexpr uint32_t kFlow = kA + 3 * 0x450, k55 = kA + 4 * 0x450;
    m.hu(kFlow + proc::kKind) = 7;
    m.hu(k55 + proc::kKind) = 55;
    m.hu(0x80169998) = 1;
    m.hu(0x8016999A) = 2;
    std::vector<uint16_t> at_free;
    fakes().on("func_8006CA1C", [&](uint8_t*, zrv_context*) {});
    fakes().script("func_8006CA1C", {kFlow, kFlow});
    // Once marked, a process can only be found under its marked kind, so the lookup answers for 55
    // as well as for 0x8037.
    fakes().on("func_8005A614", [&](uint8_t*, zrv_context* ctx) {
        const uint32_t k = uint32_t(ctx->r4);
        fakes().results["func_8005A614"] = {k == 55 || k == 0x8037 ? k55 : 0u};
    });
    // The kinds are sampled inside the call because the marks are gone again by the time the
    // routine returns.
    fakes().on("func_8005A570", [&](uint8_t*, zrv_context*) {
        at_free = {m.hu(kB + proc::kKind), m.hu(kFlow + proc::kKind), m.hu(k55 + proc::kKind)};
    });
    fakes().script("func_8005A380", {kChange});
    c.call(func_80058EA4, {1, 2, 3, 4});
    EXPECT_EQ(at_free, (std::vector<uint16_t>{0x8002, 0x8007, 0x8037}));
    EXPECT_EQ((std::vector<uint16_t>{m.hu(kB + proc::kKind), m.hu(kFlow + proc::kKind), m.hu(k55 + proc::kKind)}),
              (std::vector<uint16_t>{2, 7, 55}));
    // Two neighbouring halfwords: the first is cleared, the second must keep its 2.
    EXPECT_EQ(m.hu(0x80169998), 0u);
    EXPECT_EQ(m.hu(0x8016999A), 2u);
    EXPECT_EQ(fakes().calls_of("func_8005A570").at(0).a[1], 0x8000u);
    EXPECT_EQ(fakes().calls_of("func_8006CA1C").at(1).a[0], 0x8007u);
    EXPECT_EQ(count("func_8006EF00"), 1u);
    EXPECT_EQ(count("func_8006EECC"), 1u);
}

// The attacker comes back on the side of the screen away from the victim, with the boundary
// between 159 and 160: a victim at 159 puts it at x 268, one at 160 puts it at x 51.
TEST_F(Specials, AttackerReentersAwayFromItsVictim) {
    // Running in the opponent's process: its opponent is the victim.
    m.w(addr::kProcessCurrent) = kB;
    m.hu(kB + fighter::kFloor) = 180;
    for (const auto& [screen_x, x] : {std::pair{159, 268}, {160, 51}}) {
        fakes().reset();
        // Answers with the victim's screen position, written through the two addresses in a1 and
        // a2.
        fakes().on("func_8006CE0C", [&, sx = screen_x](uint8_t*, zrv_context* ctx) {
            EXPECT_EQ(uint32_t(ctx->r4), kOA);
            m.h(uint32_t(ctx->r5)) = int16_t(sx);
            m.h(uint32_t(ctx->r6)) = 100;
        });
        int16_t at_convert_x = 0, at_convert_y = 0;
        // Position is read at the moment of conversion, since the fake then overwrites y with 183,
        // the height from which the fall to the floor at 180 is counted.
        fakes().on("func_8006CE3C", [&](uint8_t*, zrv_context*) {
            at_convert_x = m.h(kOB + fobj::kX);
            at_convert_y = m.h(kOB + fobj::kY);
            m.h(kOB + fobj::kY) = 183;
        });
        fakes().on("func_8005A88C", [&](uint8_t*, zrv_context*) { m.h(kOB + fobj::kY) -= 2; });
        m.w(kOB + 0x24) = 0x104;
        EXPECT_EQ(c.run_to_exit(func_80059014), "func_8004C13C") << screen_x;
        EXPECT_EQ(at_convert_x, x);
        EXPECT_EQ(at_convert_y, 239);
        EXPECT_EQ(fakes().ticks, 2u);  // 183, 181, then 179 is above 180
        // Starting from 0x104 shows that bit 0x100 is cleared while 0x4 is left set.
        EXPECT_EQ(m.w(kOB + 0x24), 0x4u);
        EXPECT_EQ(m.w(kOB + fobj::kAccelY), 0u);
        const FakeCall fly = fakes().calls_of("func_8006EC50").at(0);
        EXPECT_EQ((std::vector<uint32_t>{fly.a[1], fly.a[2], fly.a[3], fly.stack[0], fly.stack[1]}),
                  (std::vector<uint32_t>{0, 0xFFF5CCCD, 0xD999, 4095, 0xFFFFFFFF}));
        // The floor follows the height at which the fall stopped, 179, and not the 180 it was
        // compared with.
        EXPECT_EQ(m.hu(kB + fighter::kFloor), 179u);
        EXPECT_EQ(fakes().calls.back().a[0], kOB);
    }
}

// Character 14 gets the func_8002A820 call, control bit 0x800 makes another character start a
// process, and without either nothing happens.
TEST_F(Specials, LandingExtras) {
    for (const auto& [character, bits, side, made] :
         {std::tuple{14, 0, 1u, 0u}, {3, 0x800, 0u, 1u}, {3, 0, 0u, 0u}}) {
        fakes().reset();
        fakes().script("func_8005A380", {kChange});
        // A value other than 0 beforehand, so that the check below proves the word was cleared.
        m.w(kChange + proc::kWord444) = 9;
        m.hu(kOA + fobj::kCharacter) = character;
        m.hu(kA + fighter::kControlBits) = bits;
        c.call(func_80058E3C);
        EXPECT_EQ(count("func_8002A820"), side);
        EXPECT_EQ(count("func_8005A380"), made);
        if (made) {
            EXPECT_EQ(fakes().calls_of("func_8005A380").at(0).a[0], 54u);
            EXPECT_EQ(fakes().calls_of("func_8005A380").at(0).a[1], 0x8003FC88u);
            EXPECT_EQ(m.w(kChange + proc::kWord444), 0u);
        }
    }
}

// The stun plays 49 frames of 8 bytes each from 0x803EB6D0, the last at 0x803EB850. For that time
// the object's words at +0x58 and +0x5C point to the overlay's sources, and the old values return
// at the end.
TEST_F(Specials, OverlayStunFramesAndSounds) {
    // Each frame step moves the cursor by 8 and sees the overlay's sources;
    // the selection of animation 0 scribbles +0x34, which comes back.
    m.w(kOA + 0x58) = 0x11;
    m.w(kOA + 0x5C) = 0x22;
    m.w(kOA + 0x34) = 0x33;
    std::vector<uint32_t> starts;
    fakes().on("func_8000D408", [&](uint8_t*, zrv_context*) {
        EXPECT_EQ(m.w(kOA + 0x58), 0u);
        EXPECT_EQ(m.w(kOA + 0x5C), 0x803EFAA8u);
        starts.push_back(m.w(kA + proc::kAnim));
        m.w(kA + proc::kAnim) += 8;
    });
    // The cursor is sent elsewhere too, so the first frame can be right only if the routine sets
    // the overlay's start itself, after selecting the animation.
    fakes().on("func_8000F910", [&](uint8_t*, zrv_context* ctx) {
        if (ctx->r5 == 0) {
            m.w(kOA + 0x34) = 0x99;
            m.w(kA + proc::kAnim) = 0x80200000;
        }
    });
    m.hu(kA + fighter::kComboHits) = 3;
    m.hu(kA + fighter::kComboDamage) = 40;
    // The combo counters must read 0 during this call and hold 3 and 40 again afterwards, so the
    // routine has to save them around it.
    fakes().on("func_8006C3B0", [&](uint8_t*, zrv_context*) {
        EXPECT_EQ(m.hu(kA + fighter::kComboHits), 0u);
        EXPECT_EQ(m.hu(kA + fighter::kComboDamage), 0u);
    });
    // 0x4000 is the answer that keeps the fighter on the ground; the second run below answers
    // 0x8000 and leaves through func_80058728.
    fakes().script("func_8003E07C", {0x4000});
    fakes().script("func_8006168C", {0x4000});
    EXPECT_EQ(c.run_to_exit(func_80057820), "func_8004C13C");
    ASSERT_EQ(starts.size(), 49u);
    EXPECT_EQ(starts[0], 0x803EB6D0u);
    EXPECT_EQ(starts[1], 0x803EB6D8u);
    EXPECT_EQ(starts[48], 0x803EB6D0u + 48 * 8);
    EXPECT_EQ(m.w(kOA + 0x58), 0x11u);
    EXPECT_EQ(m.w(kOA + 0x5C), 0x22u);
    EXPECT_EQ(m.w(kOA + 0x34), 0x33u);
    EXPECT_EQ(count("func_80005344"), 12u);
    EXPECT_EQ(count("func_800061DC"), 1u);
    EXPECT_EQ(fakes().ticks, 96u);
    EXPECT_EQ(m.hu(kA + fighter::kComboHits), 3u);
    EXPECT_EQ(m.hu(kA + fighter::kComboDamage), 40u);
    EXPECT_EQ(m.hu(kA + fighter::kActionCode), 1559u);
    EXPECT_EQ(count("func_8000E0C0"), 1u);
    // In the air it falls; with the sound switch set there is no request.
    fakes().reset();
    m.hu(0x80257640) = 1;
    fakes().script("func_8003E07C", {0x8000});
    EXPECT_EQ(c.run_to_exit(func_80057820), "func_80058728");
    EXPECT_EQ(count("func_800061DC"), 0u);
}

// Four of the recoils end with the same bow and return to control; the two whose entry carries 9
// instead of 5 pass on to func_80059608 without it.
TEST_F(Specials, LowRecoilsAndTheBow) {
    const Trace bow = {"anim 0 28", "show", "sleep 3", "play 4"};
    // Takes the head by value, so each row gets its own list. The closing "control" is the exit
    // call itself, which the trace records like any other.
    auto with_bow = [&](Trace head) {
        head.insert(head.end(), bow.begin(), bow.end());
        head.push_back("control");
        return head;
    };
    struct Case {
        zrv_func_t* f;
        const char* name;
        const char* exit;
        Trace want;
    } cases[] = {
        {func_8005914C, "5914C", "func_8004C13C",
         with_bow({"effect 4", "func_80059908", "entry 0 800576F0 5 0", "func_8000527C"})},
        {func_80059234, "59234", "func_8004C13C",
         with_bow({"func_80059908", "entry 0 800576F0 5 0", "func_800053E4", "effect 4", "speed 19999"})},
        {func_800592C4, "592C4", "func_8004C13C",
         with_bow({"func_80059908", "entry 0 800576F0 5 0", "func_800053E4", "effect 4", "speed 19999"})},
        {func_80059354, "59354", "func_8004C13C",
         with_bow({"func_80059908", "entry 0 800576F0 5 0", "effect 4", "func_8000522C", "effect 4",
                   "speed 19999"})},
        {func_800594E8, "594E8", "func_80059608",
         {"func_80059908", "entry 0 800576F0 9 0", "func_800053E4", "func_80059608"}},
        {func_80059578, "59578", "func_80059608",
         {"func_80059908", "entry 0 800576F0 9 0", "func_8000527C", "func_80059608"}},
    };
    for (const Case& k : cases) {
        fakes().reset();
        // Cleared for each case, because the 4 left by the one before would satisfy the check on
        // its own.
        m.w(kOA + 0x24) = 0;
        EXPECT_EQ(c.run_to_exit(k.f), k.exit) << k.name;
        EXPECT_EQ(reaction_trace(), k.want) << k.name;
        EXPECT_EQ(m.w(kOA + 0x24), 0x4u) << k.name;
    }
    // The bow's frame at +12 for three ticks, then back to the animation's
    // start; during the finish it slows and parks.
    constexpr uint32_t kStart = 0x80300000;
    fakes().reset();
    fakes().on("func_8000F910", [&](uint8_t*, zrv_context*) { m.w(kA + proc::kAnim) = kStart; });
    std::vector<uint32_t> cursors;
    // Both hooks append to one list, so it also proves the order: the frame at +12 is shown first,
    // and the cursor is back at the start before the animation plays on.
    fakes().on("func_8000D408", [&](uint8_t*, zrv_context*) { cursors.push_back(m.w(kA + proc::kAnim)); });
    fakes().on("func_8000DB98", [&](uint8_t*, zrv_context*) { cursors.push_back(m.w(kA + proc::kAnim)); });
    m.h(0x802575D8) = 6;
    EXPECT_EQ(c.run_to_exit(func_800593EC), "func_8006D628");
    EXPECT_EQ(cursors, (std::vector<uint32_t>{kStart + 12, kStart}));
    // 0xCCCC is half of the 0x19999 that the recoils above pass as their speed, rounded down.
    EXPECT_EQ(fakes().calls_of("func_8006EBB0").at(0).a[2], 0xCCCCu);
}

}  // namespace
