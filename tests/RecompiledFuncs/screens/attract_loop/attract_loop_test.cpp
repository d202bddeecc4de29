// The attract loop: its order over two cycles with the power-on screen
// once, the controller check by the number of players, the power-on screen
// switching audio on, the demonstration script, the rotation of the
// presentations and demonstration pairs, the entry's hand-over and the
// picture object.
#include <gtest/gtest.h>

#include "attract_fakes.h"
#include "call.h"
#include "fakes.h"
#include "records.h"
#include "recompiled/funcs.h"

using namespace kit;

// Drives the attract loop and its parts with time, drawing and process calls replaced by fakes.
// The sleep fake adds up ticks, so a sequence's length can be checked as a sum of its waits, and
// the NORETURN fakes leave the routine by throwing GuestExit. Hooks installed on single fakes read
// game memory at the moment of the call, which matters because later steps overwrite the same
// fields. The tests share a fixture whose SetUp is called again between cases.
ZRV_FAKE(func_8005A380)
ZRV_FAKE(func_8005A570)
ZRV_FAKE_SLEEP(func_8005A88C)
ZRV_FAKE_NORETURN(func_8006D628)
ZRV_FAKE_NORETURN(process_exec)

namespace {

constexpr uint32_t kPowerOnShown = 0x800A4CF0, kAudioOn = 0x800CA6A0, kPlayers = 0x802AECFC;
constexpr uint32_t kButtons1 = 0x8014C376, kButtons2 = 0x8014C374;
constexpr uint32_t kPresentation = 0x80257728, kPresentation27 = 0x80257656, kPairIndex = 0x800AAEAC;
constexpr uint32_t kChar1 = 0x8016997C, kChar2 = 0x80169C20, kScript = 0x800A9C0C;
constexpr uint32_t kTextX = 0x80169C7C, kTextY = 0x80169C7E;
const uint32_t kProc = process_record(0), kStarted = process_record(4);
const uint32_t kFighter1 = object_record(1), kFighter2 = object_record(2);
const uint32_t kFighterProc1 = process_record(6), kFighterProc2 = process_record(7);

// Thrown by a hook to get out of the loop, which does not end by itself. Being a separate type
// from GuestExit, it cannot be confused with a routine reaching a NORETURN fake.
struct Stop {};

class Attract : public testing::Test {
protected:
    // Resets the fakes, including scripts and hooks, but writes just the listed memory fields and
    // leaves printed_ alone. A test that calls this again must install its hooks afterwards, and
    // values it set elsewhere in memory survive.
    void SetUp() override {
        fakes().reset();
        m.w(addr::kProcessCurrent) = kProc;
        m.w(0x8016994C) = kFighter1;
        m.w(0x80169BF4) = kFighter2;
        m.w(0x80169958) = kFighterProc1;
        m.w(0x80169C08) = kFighterProc2;
        m.w(kPlayers) = 2;
        // The values carry the index: pair 16 is 116 and 216, so a wrong or repeated pair shows
        // directly in the characters chosen.
        for (uint32_t i = 0; i < 18; ++i) {
            m.hu(0x800AAEB0 + 4 * i) = uint16_t(100 + i);
            m.hu(0x800AAEB0 + 4 * i + 2) = uint16_t(200 + i);
        }
        // A length of 0 stops the script after its first scene without waiting, so the
        // demonstration adds nothing to the tick totals of the loop test.
        m.hu(kScript + 0x14) = 0;  // one scene, left running
        // Where the printer finds the text style when it prints.
        fakes().on("func_80004808", [this](uint8_t*, zrv_context* ctx) {
            printed_.push_back({uint32_t(ctx->r4), m.hu(kTextX), m.hu(kTextY)});
        });
    }
    // Names of the calls among `of`, in order, with a0 where `with_a0`.
    std::vector<std::string> trace(const std::vector<std::string>& of) {
        std::vector<std::string> out;
        for (const FakeCall& k : fakes().calls) {
            if (std::find(of.begin(), of.end(), k.name) != of.end()) {
                out.push_back(k.name == "func_80032E38" ? k.name + "(" + std::to_string(k.a[0]) + ")" : k.name);
            }
        }
        return out;
    }
    struct Printed {
        uint32_t text, x, y;
    };
    GameMemory m;
    Caller c{m};
    std::vector<Printed> printed_;
};

// Both counters start close to their ends so that they wrap inside the run. Two presentations and
// two pairs are used per cycle: presentations go 25, 26, 0, 1 and pairs 16, 17, 0, 1, which leaves
// 2 stored in each counter.
TEST_F(Attract, TwoCyclesShowThePowerOnScreenOnceAndRotate) {
    m.hu(kPresentation) = 25;
    m.hu(kPairIndex) = 16;
    m.w(0x800AACF0 + 4 * 25) = 0x80301000;
    int titles = 0;
    fakes().on("func_8003436C", [&](uint8_t*, zrv_context*) {
        // The third title screen marks the end of two full cycles. Throwing at that call keeps the
        // third cycle's waits out of the tick count.
        if (++titles == 3) {
            throw Stop{};
        }
    });
    std::vector<std::pair<uint32_t, uint32_t>> pairs;
    // Reads the characters as each fight starts, because the next pair replaces them.
    fakes().on("func_8003A6BC", [&](uint8_t*, zrv_context*) { pairs.push_back({m.hu(kChar1), m.hu(kChar2)}); });
    EXPECT_THROW(c.call(func_800713F0), Stop);

    const std::vector<std::string> expected = {
        "func_80082D94",                                                   // power-on, once
        "func_8003436C", "func_80002184", "func_8000E7D4",                 // titles, demonstration
        "func_80032E38(25)", "func_8003A6BC", "func_80032E38(26)", "func_8003A6BC",
        "func_8003436C", "func_80002184", "func_8000E7D4",
        "func_80032E38(0)", "func_8003A6BC", "func_80032E38(1)", "func_8003A6BC",
        "func_8003436C"};
    EXPECT_EQ(trace({"func_80082D94", "func_8003436C", "func_80002184", "func_8000E7D4", "func_80032E38",
                     "func_8003A6BC"}),
              expected);
    EXPECT_EQ(pairs, (std::vector<std::pair<uint32_t, uint32_t>>{{116, 216}, {117, 217}, {100, 200}, {101, 201}}));
    EXPECT_EQ(m.hu(kPresentation), 2);
    EXPECT_EQ(m.hu(kPairIndex), 2);
    EXPECT_EQ(m.hu(kPowerOnShown), 1);
    EXPECT_EQ(m.w(kAudioOn), 1u);
    // The first text shown must be the one stored for presentation 25, the table entry filled in
    // above.
    const FakeCall text = fakes().calls_of("func_80071284")[0];
    EXPECT_EQ(text.a[0], 0x80301000u);
    EXPECT_EQ(text.a[1], 13u);
    // Later cycles start on tune 626 in place of the power-on screen.
    const auto tunes = fakes().calls_of("func_80005A90");
    std::vector<uint32_t> tune_numbers;
    for (const FakeCall& t : tunes) {
        tune_numbers.push_back(t.a[0]);
    }
    EXPECT_EQ(tune_numbers, (std::vector<uint32_t>{626, 594, 626, 626, 626, 594, 626, 626, 626}));
    EXPECT_EQ(m.hu(0x80169924), 1);
    EXPECT_EQ(m.hu(kProc + 0x40C), 21);
    // Power-on (4 + 2 + 4), titles (192 + 6), presentations (720), fights (828).
    EXPECT_EQ(fakes().ticks, 10u + 2 * (198 + 2 * (720 + 828)));
}

TEST_F(Attract, TheControllerCheckGoesByThePlayers) {
    // None: the message for good.
    m.w(kPlayers) = 0;
    // With no controller the routine never returns, so the exit by exception is the expected
    // result and no tick may have passed.
    EXPECT_THROW(c.call(func_8007188C), GuestExit);
    EXPECT_EQ(fakes().names().front(), "func_8006D380");
    EXPECT_EQ(fakes().names().back(), "func_8006D628");
    ASSERT_EQ(printed_.size(), 1u);
    EXPECT_EQ(printed_[0].text, 0x800AAD74u);
    EXPECT_EQ(printed_[0].x, 160u);
    EXPECT_EQ(printed_[0].y, 52u);
    EXPECT_EQ(fakes().calls_of("func_80004220")[0].a[0], 0x800AAEA0u);
    EXPECT_EQ(fakes().ticks, 0u);
    EXPECT_EQ(m.w(0x802576FC), 0x800F9610u);

    // One: waits, one tick a test, for bit 0x800 of either player.
    for (uint32_t buttons : {kButtons1, kButtons2}) {
        SetUp();
        printed_.clear();
        m.w(kPlayers) = 1;
        // Both values have bit 0x800 clear while many other bits are set, so the wait must test
        // that single bit and not just any button.
        m.hu(kButtons1) = 0x07FF;
        m.hu(kButtons2) = 0xF7FF;
        fakes().on("func_8005A88C", [&](uint8_t*, zrv_context*) {
            // The press appears when the counter reads 4. The total of 9 is five ticks of waiting
            // plus the four that the two-player case takes as well.
            if (fakes().ticks == 4) {
                m.hu(buttons) = 0x0800;
            }
        });
        c.call(func_8007188C);
        EXPECT_EQ(fakes().ticks, 5u + 4) << buttons;
        EXPECT_TRUE(fakes().calls_of("func_8006D380").empty());
        ASSERT_EQ(printed_.size(), 1u);
        EXPECT_EQ(printed_[0].text, 0x800AADE8u);
    }

    // Two: 4 ticks, no message.
    SetUp();
    c.call(func_8007188C);
    EXPECT_EQ(fakes().ticks, 4u);
    EXPECT_TRUE(fakes().calls_of("func_80004220").empty());
}

TEST_F(Attract, ThePowerOnScreenLoadsTheBanksAndSwitchesAudioOn) {
    m.hu(kAudioOn) = 0;
    std::vector<uint32_t> audio_when_checked;
    // Records the tick at which the call is made: after the first wait of 4, with 2 and 4 more to
    // follow for a total of 10.
    fakes().on("func_80082D94", [&](uint8_t*, zrv_context*) { audio_when_checked.push_back(fakes().ticks); });
    c.call(func_80071A44);
    EXPECT_EQ(audio_when_checked, std::vector<uint32_t>{4});
    EXPECT_EQ(m.w(kAudioOn), 1u);
    EXPECT_EQ(m.hu(kPowerOnShown), 1);
    EXPECT_EQ(m.hu(0x800AAD70), 1);
    ASSERT_EQ(printed_.size(), 1u);
    EXPECT_EQ(printed_[0].text, 0x800B8C94u);
    EXPECT_EQ(printed_[0].x, 160u);
    EXPECT_EQ(printed_[0].y, 24u);
    const auto names = fakes().names();
    const auto at = std::find(names.begin(), names.end(), "func_80082D94");
    ASSERT_NE(at, names.end());
    // The order matters here: the three calls after func_80082D94 must come before the next sleep,
    // with no other faked call in between.
    EXPECT_EQ(std::vector<std::string>(at, at + 5), (std::vector<std::string>{"func_80082D94", "func_80004FA0",
                                                                              "func_80005994", "func_80005630",
                                                                              "func_8005A88C"}));
    EXPECT_EQ(names.back(), "func_8006D380");
    EXPECT_EQ(fakes().ticks, 10u);
}

TEST_F(Attract, PresentationsRotateThroughTwentySevenOrTwentyEight) {
    struct Case {
        uint16_t stored, allow27, next;
    };
    // The flag decides just whether 26 is followed by 27 or by 0. A stored 27 goes to 0 either
    // way, so clearing the flag while 27 is stored cannot push the counter further.
    for (const Case& k : {Case{25, 0, 26}, Case{26, 0, 0}, Case{26, 1, 27}, Case{27, 1, 0}, Case{27, 0, 0}}) {
        SetUp();
        m.hu(kPresentation) = k.stored;
        m.hu(kPresentation27) = k.allow27;
        // The argument selects what is shown and played, while the stored counter is merely moved
        // on. That is why 5 is expected below although 5 is never stored.
        c.call(func_80070ED0, {5});
        EXPECT_EQ(m.hu(kPresentation), k.next) << k.stored << " " << k.allow27;
    }
    // SetUp dropped the calls of the earlier cases, so these checks see the last case alone.
    EXPECT_EQ(fakes().calls_of("func_80032E38")[0].a[0], 5u);
    EXPECT_EQ(fakes().calls_of("func_800054A8")[0].a[0], 5u);
    EXPECT_EQ(fakes().ticks, 26u + 4 + 40 + 640 + 10);
}

TEST_F(Attract, TheDemonstrationScriptPlaysItsScenes) {
    // Horizontal base for the fighters: a scene's signed offsets are added to it, so 40 and -20
    // give 1040 and 980, and 10 and 300 give 1010 and 1300.
    m.hu(0x8015D6D8) = 1000;
    m.hu(0x801B3D08) = 7;
    m.w(0x800F94A0 + 4 * 3) = 0x803F0003;
    m.w(0x800F94A0 + 4 * 4) = 0x803F0004;
    const uint32_t e1 = kScript, e2 = kScript + 24;
    // Writes one 24-byte script record. The two words at 0xC and 0x10 go to offset 8 of the
    // fighters' processes, and 0 there means the process keeps what it has.
    auto entry = [&](uint32_t e, uint16_t arena, uint16_t c1, uint16_t c2, int16_t x1, int16_t x2, uint32_t r1,
                     uint32_t r2, uint16_t ticks) {
        m.hu(e) = arena;
        m.hu(e + 2) = c1;
        m.hu(e + 4) = c2;
        m.h(e + 6) = x1;
        m.h(e + 8) = x2;
        m.w(e + 0xC) = r1;
        m.w(e + 0x10) = r2;
        m.hu(e + 0x14) = ticks;
    };
    // The second record ends the script in one of two ways: a length of 0 leaves its scene
    // running, while arena 0xFFFF starts no scene at all. Either way just the first scene's 30
    // ticks are spent.
    for (bool last_runs : {true, false}) {
        SetUp();
        // A marker that shows whether the zero word in the first scene left the process alone.
        m.w(kFighterProc1 + 8) = 0x11111111;
        entry(e1, 3, 5, 6, 40, -20, 0, 0x80099990, 30);
        if (last_runs) {
            entry(e2, 4, 7, 8, 10, 300, 0x80088880, 0, 0);
        } else {
            entry(e2, 0xFFFF, 9, 9, 0, 0, 0, 0, 0);
        }
        std::vector<uint32_t> x1;
        // Samples the first fighter's position once per call, since the second scene overwrites
        // the first one's value.
        fakes().on("func_8006E14C", [&](uint8_t*, zrv_context*) { x1.push_back(m.hu(kFighter1 + 0x14)); });
        c.call(func_80071514);
        EXPECT_EQ(m.hu(0x801B3D08), 7);
        EXPECT_EQ(m.w(0x8025765C), 0x10000u);
        EXPECT_EQ(fakes().ticks, 30u);
        EXPECT_EQ(fakes().calls_of("func_8006EE58").size(), 1u);
        const auto started = fakes().calls_of("func_8005A380");
        const auto backgrounds = fakes().calls_of("func_800090CC");
        if (last_runs) {
            // Three processes are started per scene, hence six for two scenes and three when the
            // second record is the end mark.
            ASSERT_EQ(started.size(), 6u);
            EXPECT_EQ(started[0].a[0], 9u);
            EXPECT_EQ(started[0].a[1], 0x80009748u);
            EXPECT_EQ(started[1].a[1], 0x80070A08u);
            EXPECT_EQ(started[2].a[1], 0x8000B20Cu);
            EXPECT_EQ(x1, (std::vector<uint32_t>{1040, 1010}));
            EXPECT_EQ(m.hu(kFighter2 + 0x14), 1300);
            EXPECT_EQ(m.w(kFighterProc1 + 8), 0x80088880u);  // the first scene left it
            EXPECT_EQ(m.w(kFighterProc2 + 8), 0x80099990u);
            EXPECT_EQ(m.hu(kChar1), 7);
            EXPECT_EQ(m.hu(0x802576C6), 4);
            ASSERT_EQ(backgrounds.size(), 2u);
            EXPECT_EQ(backgrounds[1].a[0], 0x803F0004u);
            EXPECT_EQ(fakes().calls_of("func_80003BA0").size(), 2u);
        } else {
            EXPECT_EQ(started.size(), 3u);
            EXPECT_EQ(m.hu(kFighter2 + 0x14), 980);
            EXPECT_EQ(m.w(kFighterProc1 + 8), 0x11111111u);
            EXPECT_EQ(backgrounds.size(), 1u);
            EXPECT_EQ(m.hu(kChar1), 9);  // the closing reset takes the end entry's characters
            EXPECT_EQ(fakes().calls_of("func_80003BA0").size(), 2u);
        }
        EXPECT_EQ(m.hu(0x8016998C), 166);
        EXPECT_EQ(m.hu(0x8014C3C0), 166);
    }
}

TEST_F(Attract, TheEntryResetsAndContinuesAsTheLoop) {
    // The started process is given a known record so that the 2048 written at its offset 0x41C can
    // be found.
    fakes().script("func_8005A380", {kStarted});
    fakes().script("func_8006E490", {5});
    m.w(0x80169A28 + 4 * 21) = 0xABCD;
    // Filled with 9 so that the reset is visible: word 0 must come back as 1 and word 20, at byte
    // 80, as 0. The marker at word 21 of the block at 0x80169A28 must survive.
    for (uint32_t i = 0; i <= 20; ++i) {
        m.w(0x801699C8 + 4 * i) = 9;
    }
    c.prepare();
    EXPECT_THROW(func_80071F0C(m.rdram(), &c.ctx()), GuestExit);
    EXPECT_EQ(fakes().calls_of("func_8005A380")[0].a[0], 257u);
    EXPECT_EQ(fakes().calls_of("func_8005A380")[0].a[1], 0x80002708u);
    EXPECT_EQ(m.w(kStarted + 0x41C), 2048u);
    EXPECT_EQ(fakes().calls_of("func_800020E0")[0].a[0], 32u);
    EXPECT_EQ(fakes().calls_of("func_8006E490")[0].a[0], 7u);
    EXPECT_EQ(m.hu(kProc + 0x3F6), 4);
    EXPECT_EQ(m.hu(kProc + 0x40C), 21);
    EXPECT_EQ(m.hu(kProc + 0x408), 4);
    EXPECT_EQ(m.w(0x801699C8), 1u);
    EXPECT_EQ(m.w(0x801699C8 + 80), 0u);
    EXPECT_EQ(m.w(0x80169E78), 1u);
    EXPECT_EQ(m.w(0x80169A28 + 4 * 21), 0xABCDu);
    EXPECT_EQ(m.hu(0x80169924), 1);
    EXPECT_EQ(fakes().names().back(), "process_exec");
    // The exec call receives the address of the block at offset 8 of the current process. Its
    // first word is 0x800713F0, the loop run by the first test, and the two words after it both
    // point to offset 0x3A0 of the same record.
    EXPECT_EQ(uint32_t(c.ctx().r4), kProc + 8);
    EXPECT_EQ(m.w(kProc + 8), 0x800713F0u);
    EXPECT_EQ(m.w(kProc + 0xC), kProc + 0x3A0);
    EXPECT_EQ(m.w(kProc + 0x10), kProc + 0x3A0);
}

TEST_F(Attract, ThePictureObjectTakesTheDescriptorsFrame) {
    const uint32_t o = object_record(9);
    m.w(0x803E1540) = 0x80400000;
    m.hu(0x803E1544) = 33;
    m.hu(0x803E1546) = 44;
    m.w(o + 0x5C) = 0x80410000;
    m.hu(o + 0x52) = 7;
    // A bit that is already set, to prove that the routine adds bit 0 and keeps the rest: 0x10
    // becomes 0x11.
    m.w(o + 0x24) = 0x10;
    fakes().script("func_8006DBC8", {o});
    // This result has to turn up twice, as the argument of func_800061DC and in the object's
    // halfword 0x52, where it replaces the 7 that was passed in.
    fakes().script("func_80080538", {12});
    EXPECT_EQ(c.call(func_800717AC), o);
    const FakeCall make = fakes().calls_of("func_8006DBC8")[0];
    EXPECT_EQ(make.a[0], 0x803E1540u);
    EXPECT_EQ(make.a[1] | make.a[2] | make.a[3], 0u);
    EXPECT_EQ(make.stack[0], 1u);
    const FakeCall slot = fakes().calls_of("func_80080538")[0];
    EXPECT_EQ((std::vector<uint32_t>{slot.a[0], slot.a[1], slot.a[2], slot.a[3]}),
              (std::vector<uint32_t>{0x80410000, 0x80400000, 7, 1}));
    EXPECT_EQ(fakes().calls_of("func_800061DC")[0].a[0], 12u);
    EXPECT_EQ(m.bu(0x8025766C), 255);
    // The two descriptor halfwords land in the opposite order: the second, 44, goes to 0x28 and
    // the first, 33, to 0x2A.
    EXPECT_EQ(m.hu(o + 0x28), 44);
    EXPECT_EQ(m.hu(o + 0x2A), 33);
    EXPECT_EQ(m.hu(o + 0x52), 12);
    EXPECT_EQ(m.hu(o + 0x14), 72);
    EXPECT_EQ(m.hu(o + 0x18), 13);
    EXPECT_EQ(m.w(o + 0x24), 0x11u);
    EXPECT_EQ(m.hu(o + 0x1C), 50);
    EXPECT_EQ(fakes().calls_of("func_8000126C")[0].a[1], 0x80156A70u);
}

}  // namespace
