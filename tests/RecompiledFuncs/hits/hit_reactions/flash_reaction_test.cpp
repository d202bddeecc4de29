// The flash reaction and its companions against fakes: the first hit
// starts a companion, a repeated one shortens it and turns the reaction on
// the attacker; the companion's cycles, sounds and early end; the image
// that follows while the companion flashes.
#include <gtest/gtest.h>

#include "call.h"
#include "fakes.h"
#include "reaction_trace.h"
#include "records.h"
#include "recompiled/funcs.h"

using namespace kit;

// Follows the flash through three routines that run as separate processes: the reaction on the
// fighter, the companion that counts the cycles, and the image beside the fighter. They share
// state through their records: the companion's word 440 names the fighter it serves, its word at
// 0x3E8 holds the cycles left, and the image's 0x3E8 points back to the companion, whose wait tag
// tells it when to stop. Each test runs one routine alone and plays the others by writing those
// fields from hooks. The hooks see the tick count before the sleep adds to it.
ZRV_FAKE_NORETURN(func_8004C13C)
ZRV_FAKE_NORETURN(func_8005A69C)
ZRV_FAKE_SLEEP(func_8005A88C)
ZRV_FAKE(func_800054A8)
ZRV_FAKE(func_80057538)
ZRV_FAKE(func_8007F628)
ZRV_FAKE(func_8005A380)
ZRV_FAKE(func_8006D730)
ZRV_FAKE(func_8006EBB0)
ZRV_FAKE(func_8000D98C)
ZRV_FAKE(func_8005A614)
ZRV_FAKE(func_8006CD44)
ZRV_FAKE(func_8006D5DC)
ZRV_FAKE(func_80073AF8)
ZRV_FAKE(func_800058B0)
ZRV_FAKE(func_8006DBC8)
ZRV_FAKE(func_80080538)
ZRV_FAKE(func_8000126C)
ZRV_FAKE(func_8000E13C)
ZRV_FAKE(func_8000DD3C)
ZRV_FAKE(func_8000E184)
ZRV_FAKE(func_8000D1A4)
ZRV_FAKE(func_8000E59C)
ZRV_FAKE(func_80002C14)
ZRV_FAKE(func_80001730)

namespace {

constexpr uint32_t kA = 0x8012D328;
constexpr uint32_t kB = kA + 0x450;
constexpr uint32_t kC = kA + 2 * 0x450;  // a companion
constexpr uint32_t kI = kA + 3 * 0x450;  // an image
constexpr uint32_t kOA = 0x80390000;
constexpr uint32_t kOB = 0x80391000;
constexpr uint32_t kImage = 0x80392000;
constexpr uint32_t kPlayer1Object = 0x8016994C;

class Flash : public testing::Test {
protected:
    void SetUp() override {
        fakes().reset();
        write_fighter_pair(m, kA, kOA, kB, kOB);
        m.w(kPlayer1Object) = kOA;
    }
    GameMemory m;
    Caller c{m};
};

TEST_F(Flash, FirstHitStartsACompanion) {
    // 0x4000 means that no companion was found, so the reaction has to create one.
    fakes().script("func_8007F628", {0x4000});
    fakes().script("func_8005A380", {kC});
    EXPECT_EQ(c.run_to_exit(func_80052EE0), "func_8004C13C");
    EXPECT_EQ(reaction_trace(), (Trace{"func_800054A8", "entry 0 0 0 0", "func_8007F628", "func_8005A380",
                                       "speed 33333", "recoil 4 32", "control"}));
    const FakeCall made = fakes().calls_of("func_8005A380").at(0);
    EXPECT_EQ(made.a[0], 292u);
    // The new process starts at func_80053164, the routine the Companion tests run.
    EXPECT_EQ(made.a[1], 0x80053164u);
    EXPECT_EQ(m.w(kC + proc::kWord440), kA);
}

TEST_F(Flash, RepeatedHitShortensTheCompanionAndTurnsOnTheAttacker) {
    fakes().script("func_8007F628", {0x8000});
    // 0x8000 alone is not enough: the search also leaves the companion it found at 0x420, and the
    // reaction reads it from there.
    fakes().on("func_8007F628", [&](uint8_t*, zrv_context*) { m.w(kA + 0x420) = kC; });
    m.w(kC + 0x3E8) = 17;
    EXPECT_EQ(c.run_to_exit(func_80052EE0), "func_8004C13C");
    // No process is created this time. Instead the opponent is reset into 0x80052EE0, the address
    // of this same reaction.
    EXPECT_EQ(reaction_trace(), (Trace{"func_800054A8", "entry 0 0 0 0", "func_8007F628", "reset 0 80052EE0",
                                       "speed 33333", "recoil 4 32", "control"}));
    // Cut from 17 to 1 rather than 0, so that the cycle now running is the last.
    EXPECT_EQ(m.w(kC + 0x3E8), 1u);
}

class Companion : public Flash {
protected:
    void SetUp() override {
        Flash::SetUp();
        // The companion runs with the fighter's owner, serving process a.
        write_fighter(m, kC, {.owner = kOA, .kind = 292});
        m.w(kC + proc::kWord440) = kA;
        m.w(addr::kProcessCurrent) = kC;
        fakes().script("func_8005A380", {kI});
    }
};

TEST_F(Companion, CyclesAndSounds) {
    // The answer of func_8006CD44 chooses 40 or 20 cycles. The sound first plays after one cycle
    // of 6 ticks and then every 12 cycles, 72 ticks apart; the short run ends at tick 122, before
    // a third one at 150.
    struct Case {
        uint32_t player;
        uint32_t cycles;
        std::vector<uint64_t> sounds;  // ticks at which the sound plays
    } cases[] = {{0x8000, 40, {6, 78, 150, 222}}, {0x4000, 20, {6, 78}}};
    for (const Case& k : cases) {
        fakes().reset();
        fakes().script("func_8005A380", {kI});
        fakes().script("func_8006CD44", {k.player});
        std::vector<uint64_t> sounds;
        std::vector<uint16_t> tags;
        fakes().on("func_800058B0", [&](uint8_t*, zrv_context*) { sounds.push_back(fakes().ticks); });
        fakes().on("func_8005A88C", [&](uint8_t*, zrv_context*) { tags.push_back(m.hu(kC + proc::kWaitTag)); });
        EXPECT_EQ(c.run_to_exit(func_80053164), "func_8005A69C");
        // Six ticks a cycle and a closing sleep of 2: 242 ticks for 40 cycles, 122 for 20.
        EXPECT_EQ(fakes().ticks, 6 * k.cycles + 2);
        EXPECT_EQ(sounds, k.sounds);
        EXPECT_EQ(fakes().calls_of("func_8006D5DC").size(), k.cycles);
        EXPECT_EQ(fakes().calls_of("func_8006D5DC").at(0).a[0], 0x800B9570u);
        EXPECT_EQ(fakes().calls_of("func_8006D5DC").at(0).a[1], kOA);
        // Once a cycle and once more at the end, so the fighter is left with its own palette.
        EXPECT_EQ(fakes().calls_of("func_80073AF8").size(), k.cycles + 1);
        // The tag is 26 while the companion flashes and 0 in the closing sleep. The image watches
        // for exactly this change.
        EXPECT_EQ(tags.front(), 26u);
        EXPECT_EQ(tags.back(), 0u);  // the closing sleep
    }
    // Kind 293 for player 1's fighter; the fighter's opponents copied; the
    // image made for this companion; the flash bit on the fighter process.
    EXPECT_EQ(m.hu(kC + proc::kKind), 293u);
    EXPECT_EQ(m.w(kC + fighter::kOpponent), kOB);
    EXPECT_EQ(m.w(kC + fighter::kOpponentProcess), kB);
    EXPECT_EQ(fakes().calls_of("func_8005A380").at(0).a[0], 299u);
    EXPECT_EQ(fakes().calls_of("func_8005A380").at(0).a[1], 0x80052FA0u);
    EXPECT_EQ(m.w(kI + 0x3E8), kC);
    // The fake func_80073AF8 of this program only records and clears nothing, so the bit the
    // companion set is still there to be seen.
    EXPECT_EQ(m.hu(kA + fighter::kControlBits) & 0x20, 0x20);
}

TEST_F(Companion, EndsAfterTheRunningCycleWhenShortened) {
    fakes().script("func_8006CD44", {0x4000});
    fakes().on("func_8005A88C", [&](uint8_t*, zrv_context*) {
        // Five cycles are done at tick 30. The sixth still runs to tick 36, and the closing sleep
        // of 2 follows.
        if (fakes().ticks == 30) {
            m.w(kC + 0x3E8) = 1;  // the repeated hit, in the sixth cycle
        }
    });
    EXPECT_EQ(c.run_to_exit(func_80053164), "func_8005A69C");
    EXPECT_EQ(fakes().ticks, 36u + 2);
}

TEST_F(Companion, OneServingTheFighterAlreadyEndsItAtOnce) {
    // The search goes by kind, so it can also find a companion that serves the other fighter. That
    // one must not stop the new companion, which goes on to make its image.
    for (const auto& [served, ends] : {std::pair{kA, true}, {kB, false}}) {
        fakes().reset();
        fakes().script("func_8005A614", {kI});
        fakes().script("func_8005A380", {kI + 0x450});
        m.w(kI + proc::kWord440) = served;
        EXPECT_EQ(c.run_to_exit(func_80053164), "func_8005A69C");
        EXPECT_EQ(fakes().calls_of("func_8005A380").size(), ends ? 0u : 1u);
        EXPECT_EQ(fakes().calls_of("func_8005A614").at(0).a[0], 293u);
    }
}

TEST_F(Flash, ImageFollowsWhileTheCompanionFlashes) {
    write_fighter(m, kI, {.owner = kOA, .kind = 299});
    m.w(kI + 0x3E8) = kC;
    m.w(kC + fighter::kOpponent) = kOB;
    m.w(addr::kProcessCurrent) = kI;
    m.h(kOA + fobj::kX) = 120;
    m.h(kOA + fobj::kY) = 170;
    m.hu(kOA + 0x50) = 0x7F42;
    m.hu(0x800CA750) = 11;
    m.hu(0x800CA752) = 22;
    m.w(0x800CA74C) = 0x80AA0000;
    m.w(kImage + 0x5C) = 0x1234;
    m.hu(kImage + 0x52) = 0xFFFF;
    m.hu(kImage + 0x40) = 7;
    // Making the image object also makes it the process's owner, so from here on the fighter's
    // object can no longer be reached through that field.
    fakes().on("func_8006DBC8", [&](uint8_t*, zrv_context*) { m.w(kI + proc::kOwner) = kImage; });
    fakes().script("func_8006DBC8", {kImage});
    fakes().script("func_80080538", {5});
    m.hu(kC + proc::kWaitTag) = 26;
    std::vector<uint32_t> during;
    fakes().on("func_8005A88C", [&](uint8_t*, zrv_context*) {
        during.push_back(m.w(kOB + 0x24));
        EXPECT_EQ(m.hu(kOA + 0x50), 0x8043u);
        // The hook runs at ticks 0, 1 and 2, and the tag drops in the third sleep, hence the three
        // values recorded in during.
        if (fakes().ticks == 2) {
            m.hu(kC + proc::kWaitTag) = 0;
        }
    });
    EXPECT_EQ(c.run_to_exit(func_80052FA0), "func_8005A69C");
    EXPECT_EQ(during, (std::vector<uint32_t>{0x108, 0x108, 0x108}));
    EXPECT_EQ(m.w(kOB + 0x24), 0u);
    // The fighter's 0x7F42 has its upper byte replaced by 0x80 and its low byte kept. Bit 1 is
    // added only while the image is up: 0x8043 during, 0x8042 after.
    EXPECT_EQ(m.hu(kOA + 0x50), 0x8042u);
    // The two halfwords change places: the one at 0x800CA752 goes to 0x28 and the one at
    // 0x800CA750 to 0x2A.
    EXPECT_EQ(m.hu(kImage + 0x28), 22u);
    EXPECT_EQ(m.hu(kImage + 0x2A), 11u);
    EXPECT_EQ(m.hu(kImage + 0x52), 5u);
    EXPECT_EQ(m.hu(kImage + 0x1C), 85u);
    // The fighter's position is copied first. The offset of -46 and 26 goes through func_8000DD3C,
    // which only records here, so the copy stays visible.
    EXPECT_EQ(m.h(kImage + fobj::kX), 120);
    EXPECT_EQ(m.h(kImage + fobj::kY), 170);
    const FakeCall made = fakes().calls_of("func_8006DBC8").at(0);
    EXPECT_EQ((std::vector<uint32_t>{made.a[0], made.a[1], made.a[2], made.a[3], made.stack[0]}),
              (std::vector<uint32_t>{0x800CA74C, 0x800CA7A8, 0, 0, 1}));
    const FakeCall slot = fakes().calls_of("func_80080538").at(0);
    EXPECT_EQ((std::vector<uint32_t>{slot.a[0], slot.a[1], slot.a[2], slot.a[3]}),
              (std::vector<uint32_t>{0x1234, 0x80AA0000, 0xFFFF, 1}));
    const auto beside = fakes().calls_of("func_8000DD3C");
    // Placed anew on each of the three passes, which is how the image follows a moving fighter.
    ASSERT_EQ(beside.size(), 3u);
    EXPECT_EQ(beside[0].a[0], kImage);
    EXPECT_EQ(int32_t(beside[0].a[1]), -46);
    EXPECT_EQ(beside[0].a[2], 26u);
    // This 7 is what the test put in the image's field 0x40.
    EXPECT_EQ(fakes().calls_of("func_80002C14").at(0).a[0], 7u);
    EXPECT_EQ(fakes().calls_of("func_80001730").at(0).a[0], kImage);
    EXPECT_EQ(fakes().calls_of("func_8000126C").at(0).a[1], 0x80156A70u);
    EXPECT_EQ(fakes().calls_of("func_8000E59C").at(0).a[0], 3u);
    EXPECT_EQ(m.w(kI + proc::kAnim), 0x800CA720u);
}

}  // namespace
