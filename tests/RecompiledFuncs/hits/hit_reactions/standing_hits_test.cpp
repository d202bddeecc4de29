// The standing-hit family as call traces with their entry arguments and
// speeds, the push-back tail of both controllers, the stun's passes, the
// combo breaker's thresholds and the slide-back's speeds.
#include <gtest/gtest.h>

#include "call.h"
#include "fakes.h"
#include "records.h"
#include "recompiled/funcs.h"

using namespace kit;

// Drives the standing-hit routines with faked callees and checks their calls, arguments and
// ending. The ending carries meaning: func_8004C13C closes the plain recoil of a player,
// func_800682A0 the computer's, func_800587C0 the flight, and "returned" means that control came
// back to the caller. Since func_8006CD44's answer decides between the first two, tests that reach
// the push-back tail script it. Where a routine reads back state that its callees would change, a
// hook on the fake makes that change.
ZRV_FAKE_NORETURN(func_8004C13C)
ZRV_FAKE_NORETURN(func_800682A0)
ZRV_FAKE_NORETURN(func_800587C0)
ZRV_FAKE_SLEEP(func_8005A88C)
ZRV_FAKE(func_80057538)
ZRV_FAKE(func_8002A750)
ZRV_FAKE(func_80005810)
ZRV_FAKE(func_800058B0)
ZRV_FAKE(func_80004FE4)
ZRV_FAKE(func_8000527C)
ZRV_FAKE(func_800054A8)
ZRV_FAKE(func_80042934)
ZRV_FAKE(func_8000DA0C)
ZRV_FAKE(func_8000D98C)
ZRV_FAKE(func_8000F910)
ZRV_FAKE(func_8000E0C0)
ZRV_FAKE(func_8006CD44)
ZRV_FAKE(func_80055154)
ZRV_FAKE(func_8000D12C)
ZRV_FAKE(func_8000E13C)
ZRV_FAKE(func_8000E184)
ZRV_FAKE(func_8003E0F8)
ZRV_FAKE(func_8006D0AC)
ZRV_FAKE(func_8006D730)
ZRV_FAKE(func_80058438)
ZRV_FAKE(func_8003E07C)
ZRV_FAKE(func_8006EC50)
ZRV_FAKE(func_8006CFB0)
ZRV_FAKE(func_8000DD94)
ZRV_FAKE(func_8006EBB0)

namespace {

constexpr uint32_t kA = 0x8012D328;
constexpr uint32_t kB = kA + 0x450;
constexpr uint32_t kOA = 0x80390000;
constexpr uint32_t kOB = 0x80391000;
constexpr uint32_t kA_ = 0x80057790, kB_ = 0x800577C0;  // the two airborne routines

class Standing : public testing::Test {
protected:
    void SetUp() override {
        fakes().reset();
        write_fighter_pair(m, kA, kOA, kB, kOB);
    }
    // The calls but the sleeps and the tail's own.
    std::vector<std::string> trace() const {
        std::vector<std::string> out;
        for (const FakeCall& f : fakes().calls) {
            char text[64];
            if (f.name == "func_80057538") {
                snprintf(text, sizeof text, "entry %X %u", f.a[1], f.a[2]);
            } else if (f.name == "func_8006EBB0") {
                snprintf(text, sizeof text, "speed %X", f.a[2]);
            } else if (f.name == "func_80005810" || f.name == "func_80004FE4" || f.name == "func_8002A750") {
                snprintf(text, sizeof text, "%s %u", f.name == "func_80005810" ? "sound" : f.name == "func_80004FE4" ? "voice" : "shake", f.a[0]);
            } else if (f.name == "func_8000D98C") {
                snprintf(text, sizeof text, "recoil %u %u", f.a[0], f.a[1]);
            } else if (f.name == "func_8006CD44" || f.name == "func_8004C13C") {
                // The controller query and the closing call stay out of the trace; run_to_exit
                // already reports which function ended the run.
                continue;
            } else {
                // A sleep lands here too, so 144 shows func_8005A88C between its two speeds.
                snprintf(text, sizeof text, "%s", f.name.c_str());
            }
            out.push_back(text);
        }
        return out;
    }
    GameMemory m;
    Caller c{m};
};

using Trace = std::vector<std::string>;

TEST_F(Standing, TheFamily) {
    // The full trace of func_80057BEC, which other members of the family repeat after a step of
    // their own: AE0 is "sound 2" followed by these four calls.
    const Trace kBec = {"entry 80057790 6", "shake 6", "speed 33333", "recoil 4 32"};
    auto with = [&](Trace before) {
        before.insert(before.end(), kBec.begin(), kBec.end());
        return before;
    };
    struct Case {
        zrv_func_t* f;
        const char* name;
        Trace want;
    } cases[] = {
        {func_80057BEC, "BEC", kBec},
        {func_80057AC0, "AC0", kBec},
        {func_80057AE0, "AE0", with({"sound 2"})},
        {func_80057B34, "B34", with({"sound 2"})},
        {func_80057BC4, "BC4", with({"sound 1"})},
        {func_80057B88, "B88", with({"sound 9"})},
        {func_80057B5C, "B5C", with({"func_800058B0"})},
        {func_80057B08, "B08", with({"shake 6"})},
        {func_80057A64, "A64", {"shake 6", "entry 80057790 1", "sound 0", "speed 33333", "recoil 4 32"}},
        {func_80057C40, "C40", {"voice 2", "entry 80057790 1", "speed 33333", "recoil 4 32"}},
        {func_80057E44, "E44", {"voice 2", "shake 6", "entry 800577C0 1", "speed 33333", "recoil 4 32"}},
        {func_80057C90, "C90", {"entry 80057790 6", "voice 2", "speed 20000", "recoil 4 32"}},
        {func_80057DC8, "DC8", {"func_8000527C", "voice 2", "shake 6", "entry 800577C0 6", "speed 40000", "recoil 3 32"}},
        {func_80057144, "144", {"voice 2", "func_800054A8", "func_80042934", "entry 800577C0 1", "func_8000DA0C",
                                "speed 4CCCC", "func_8005A88C", "speed 33333", "recoil 4 32"}},
    };
    for (const Case& k : cases) {
        fakes().reset();
        // Both words are cleared for each case because the routines write them: B88 sets a bit in
        // the object's word and C90 stores an action code, and either would carry over into the
        // next case.
        m.w(kOA + 0x24) = 0;
        m.hu(kA + fighter::kActionCode) = 0;
        fakes().results["func_8006CD44"].assign(1, 0x8000);  // a player: the plain recoil
        EXPECT_EQ(c.run_to_exit(k.f), "func_8004C13C") << k.name;
        EXPECT_EQ(trace(), k.want) << k.name;
        for (const FakeCall& e : fakes().calls_of("func_80057538")) {
            EXPECT_EQ(e.a[0], 0u);
            // No routine address is passed in a3 here, unlike several of the stagger entries.
            EXPECT_EQ(e.a[3], 0u);
        }
        EXPECT_EQ(fakes().calls.back().a[0], kOA);
    }
    // Starting from 1 shows that the flag is added and not stored over the word: 1 | 0x800 =
    // 0x801.
    m.w(kOA + 0x24) = 1;
    c.run_to_exit(func_80057B88);
    EXPECT_EQ(m.w(kOA + 0x24), 0x801u);
    EXPECT_EQ(fakes().calls_of("func_800058B0").size(), 0u);
    fakes().reset();
    c.run_to_exit(func_80057B5C);
    EXPECT_EQ(fakes().calls_of("func_800058B0").at(0).a[1], 11u);
    c.run_to_exit(func_80057C90);
    EXPECT_EQ(m.hu(kA + fighter::kActionCode), 275u);
    // C90 ran after B5C without a reset in between, and both set a speed, so the last record is
    // the one that belongs to C90.
    const FakeCall speed = fakes().calls_of("func_8006EBB0").back();
    EXPECT_EQ(speed.a[0], kA);
    EXPECT_EQ(speed.a[1], kOA);
}

TEST_F(Standing, PushBackTailOfAComputerFighter) {
    // An arbitrary value proves that the tail takes its speed from this word and has no fixed one.
    // The stagger entry 1B0 leaves 0x33333 here for the same tail.
    m.w(kA + fighter::kScratchValue) = 0x12345;
    fakes().script("func_8006CD44", {0x4000});
    EXPECT_EQ(c.run_to_exit(func_80057F94), "func_800682A0");
    // The computer's branch loads animation 32 and ends in func_800682A0, where a player's branch
    // makes the single call "recoil 4 32" and ends in func_8004C13C.
    EXPECT_EQ(trace(), (Trace{"speed 12345", "func_8000F910", "func_8000E0C0", "func_800682A0"}));
    EXPECT_EQ(fakes().calls_of("func_8000F910")[0].a[1], 32u);
    EXPECT_EQ(fakes().calls_of("func_8000E0C0")[0].a[0], 4u);
    EXPECT_EQ(fakes().calls_of("func_8000E0C0")[0].a[1], 3u);
    EXPECT_EQ(fakes().calls_of("func_800682A0")[0].a[0], 4u);
}

TEST_F(Standing, StunSleeps36Passes) {
    fakes().script("func_80055154", {1});
    std::vector<uint16_t> tags;
    // The hook runs inside each sleep, the only time the wait tag is set, and also plays the
    // animation by writing the countdown that the routine reads on waking.
    fakes().on("func_8005A88C", [&](uint8_t* rdram, zrv_context*) {
        tags.push_back(zrv::mem_hu(rdram, kA + 0x414));
        // The frame countdown is 1 on the fifth pass.
        zrv::mem_hu(rdram, kA + 0x3F4) = tags.size() == 5 ? 1 : 3;
    });
    EXPECT_EQ(c.run_to_exit(func_80057EA0), "func_8004C13C");
    EXPECT_EQ(fakes().ticks, 36u);
    EXPECT_EQ(tags, std::vector<uint16_t>(36, 12));
    EXPECT_EQ(m.hu(kA + 0x414), 0u);
    EXPECT_EQ(fakes().calls_of("func_8000E184").size(), 36u);
    const auto effects = fakes().calls_of("func_80042934");
    // The effect depends on the countdown being 1. The hook gives that value once in 36 passes and
    // 3 otherwise, so exactly one effect is expected.
    ASSERT_EQ(effects.size(), 1u);
    EXPECT_EQ(effects[0].a[0], 5u);
    const FakeCall e = fakes().calls_of("func_80057538").at(0);
    EXPECT_EQ((std::vector<uint32_t>{e.a[0], e.a[1], e.a[2], e.a[3]}), (std::vector<uint32_t>{0, 0, 1, 0}));
    EXPECT_EQ(fakes().calls_of("func_8000D12C")[0].a[0], 32u);
    EXPECT_EQ(fakes().calls_of("func_8006EBB0")[0].a[2], 0x26666u);
    EXPECT_EQ(fakes().calls_of("func_8000E13C")[0].a[0], 6u);
    EXPECT_EQ(fakes().calls_of("func_80055154")[0].a[0], 1u);
}

TEST_F(Standing, ComboBreakerThresholds) {
    struct Case {
        uint32_t player, holding_back;  // answers of func_8006CD44 and func_8003E0F8
        uint16_t hits;
        uint32_t cornered;
        std::string ends;
    } cases[] = {
        {0x4000, 0, 3, 0, "returned"},               // a computer: threshold b = 4
        {0x4000, 0, 4, 0x4000, "func_8004C13C"},     // exactly the threshold acts
        {0x8000, 0x4000, 5, 0, "returned"},          // not holding back: a = 6
        {0x8000, 0x4000, 6, 0x4000, "func_8004C13C"},
        {0x8000, 0x8000, 4, 0x4000, "func_8004C13C"},  // holding back: b
        {0x4000, 0, 4, 0x8000, "returned"},          // cornered: the attacker slides back
    };
    for (const Case& k : cases) {
        fakes().reset();
        m.hu(kA + fighter::kSecondHits) = k.hits;
        // The first answer picks the threshold and the second is for the push-back tail. With
        // 0x8000 there, even a case that began as a computer ends in func_8004C13C.
        fakes().script("func_8006CD44", {k.player, 0x8000});
        fakes().script("func_8003E0F8", {k.holding_back});
        fakes().script("func_8006D0AC", {k.cornered});
        EXPECT_EQ(c.run_to_exit(func_80057210), k.ends) << k.hits;
        // When cornered, the breaker does act although the run counts as "returned": func_80058438
        // is a fake that comes back, while the real one ends in process_exec. The address handed
        // to func_8006D730 is the slide-back routine tested below.
        if (k.cornered == 0x8000) {
            const FakeCall reset = fakes().calls_of("func_8006D730").at(0);
            EXPECT_EQ(reset.a[0], 0u);
            EXPECT_EQ(reset.a[1], 0x80057390u);
            EXPECT_EQ(fakes().calls_of("func_80058438").size(), 1u);
        } else if (k.ends != "returned") {
            EXPECT_EQ(fakes().calls_of("func_8006EBB0").at(0).a[2], 0x26666u);
        }
    }
    fakes().reset();
    // func_80057234 works the same way with a lower limit: for a computer, 2 hits return and 3
    // act, where func_80057210 needs 4.
    m.hu(kA + fighter::kSecondHits) = 2;
    fakes().script("func_8006CD44", {0x4000});
    EXPECT_EQ(c.run_to_exit(func_80057234), "returned");
    fakes().script("func_8006CD44", {0x4000, 0x8000});
    fakes().script("func_8006D0AC", {0x4000});
    m.hu(kA + fighter::kSecondHits) = 3;
    EXPECT_EQ(c.run_to_exit(func_80057234), "func_8004C13C");
}

TEST_F(Standing, SlideBackHalvesWhileHalfExceeds0x1000) {
    // The object code applies each speed given to vel_x before the next pass.
    m.w(kA + 0x3C4) = 0x80395000;
    fakes().on("func_8006EBB0", [](uint8_t* rdram, zrv_context* ctx) {
        // The routine derives each new speed from vel_x, so the fake must store what it was given
        // or there would be nothing to halve. The sign is flipped because the fighter moves away.
        zrv::mem_wu(rdram, kOA + 0x0C) = uint32_t(-int32_t(ctx->r6));
    });
    EXPECT_EQ(c.run_to_exit(func_80057390), "func_8004C13C");
    std::vector<uint32_t> speeds;
    for (const FakeCall& f : fakes().calls_of("func_8006EBB0")) {
        speeds.push_back(f.a[2]);
    }
    // vel_x moves away (negative here), so each arithmetic halving rounds
    // its magnitude up: -0x59999 >> 1 = -0x2CCCD, ... down to 0x2CCD, whose
    // half 0x1667 still exceeds 0x1000; 0x1667's half 0xB34 does not.
    EXPECT_EQ(speeds, (std::vector<uint32_t>{0x59999, 0x2CCCD, 0x16667, 0xB334, 0x599A, 0x2CCD, 0x1667}));
    // Seven speeds are the first one and six halvings. The sleep total is 10 ticks plus one for
    // each halving.
    EXPECT_EQ(fakes().ticks, 10u + 6);
    EXPECT_EQ(fakes().calls_of("func_8000DD94").size(), 10u + 6 + 1) << "the attached object follows";
    // The attached object ends with the same final speed as the fighter, sign included.
    EXPECT_EQ(m.w(0x80395000 + 0x0C), uint32_t(-0x1667));
    EXPECT_EQ(fakes().calls_of("func_8006CFB0").at(0).a[0], 68u);

    fakes().reset();
    // This answer turns the slide into a flight, which ends in func_800587C0 instead of the
    // recoil.
    fakes().script("func_8003E07C", {0x8000});
    m.w(kA + 0x438) = 5;
    EXPECT_EQ(c.run_to_exit(func_80057390), "func_800587C0");
    const FakeCall flight = fakes().calls_of("func_8006EC50").at(0);
    // The last two arguments travel on the stack. The 5 is the word at kA + 0x438, which is handed
    // over and then cleared, so it is used only once. 0xFFFAE667 is negative: -0x51999.
    EXPECT_EQ((std::vector<uint32_t>{flight.a[0], flight.a[1], flight.a[2], flight.a[3], flight.stack[0], flight.stack[1]}),
              (std::vector<uint32_t>{kOA, 0x2CCCC, 0xFFFAE667, 0x6CCC, 5, 30}));
    EXPECT_EQ(m.w(kA + 0x438), 0u);

    fakes().reset();
    // With no attached object the helper must leave without making a single call.
    m.w(kA + 0x3C4) = 0;
    c.call(func_800574E0);
    EXPECT_TRUE(fakes().calls.empty());
}

}  // namespace
