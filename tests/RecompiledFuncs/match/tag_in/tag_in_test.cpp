// Tag-in: the entry edge away from the opponent and the new process's
// fields; the refill wait's budget counted only while a newcomer enters;
// the extra round's health, rounds, clock, colour and next step.
#include <gtest/gtest.h>

#include "call.h"
#include "fakes.h"
#include "records.h"
#include "recompiled/funcs.h"

using namespace kit;

// Checks how a beaten fighter is replaced and how an extra round is prepared, by setting the
// game's words by hand, running one routine and reading the words back. The process and object
// records link to one another by guest address, and the newcomer takes over the links of the
// fighter it replaces. Sleeping advances the fakes' tick count, which the timing checks rely on,
// and the no-return fakes end the routines that hand over to another one.
ZRV_FAKE(func_8000ED20)
ZRV_FAKE(func_8006D730)
ZRV_FAKE(func_8000E374)
ZRV_FAKE(func_800806E8)
ZRV_FAKE(func_8005A380)
ZRV_FAKE_MEMSET(func_80082AE8)
ZRV_FAKE_SLEEP(func_8005A88C)
ZRV_FAKE(func_80003520)
ZRV_FAKE(func_800035EC)
ZRV_FAKE(func_80003238)
ZRV_FAKE(func_8002A820)
ZRV_FAKE(func_8006D3B4)
ZRV_FAKE(func_80038C94)
ZRV_FAKE(func_8006C3B0)
ZRV_FAKE(func_8006D1CC)
ZRV_FAKE(func_8003DA3C)
ZRV_FAKE(func_8006CEFC)
ZRV_FAKE_NORETURN(func_8004C13C)
ZRV_FAKE_NORETURN(process_exec)

namespace {

constexpr uint32_t kCameraX = 0x8015D6D8, kEntering = 0x80169C22, kHealth1 = 0x8016998C, kHealth2 = 0x80169C60;
constexpr uint32_t kWon1 = 0x801699B8, kWon2 = 0x80169C8A, kTens = 0x8014C3D6, kFlash = 0x8025772A;
const uint32_t kFlow = process_record(7), kOld = process_record(1), kNew = process_record(40);
const uint32_t kOldObject = object_record(1), kOpponent = object_record(2), kNewObject = object_record(3);

class TagIn : public testing::Test {
protected:
    void SetUp() override {
        fakes().reset();
        // The routines find their own process through this word, so results meant for the caller's
        // process are read from kFlow.
        m.w(addr::kProcessCurrent) = kFlow;
    }
    GameMemory m;
    Caller c{m};
};

TEST_F(TagIn, TheNewcomerEntersFromTheEdgeAwayFromTheOpponent) {
    struct Case {
        int16_t camera, opponent_x;
        bool from_right;
    };
    // The opponent's place on the screen decides: 258 - 100 = 158 is still the left half and
    // brings the newcomer in from the right, while 159 brings it in from the left.
    const Case cases[] = {{100, 258, true}, {100, 259, false}, {0, 0, true}, {-20, 500, false}};
    for (const Case& k : cases) {
        // SetUp is called again to drop the recorded calls. Guest memory stays as the last case
        // left it, which is why the fields below are written anew, such as the flags the call
        // changes.
        SetUp();
        m.h(kCameraX) = k.camera;
        m.w(kOld + 0x418) = kOldObject;
        m.w(kOld + 0x3BC) = kOpponent;
        m.w(kOld + 0x3C0) = process_record(2);
        m.w(kOld + 0x3B8) = 0x8014C376;
        // In these flags 0x100 marks a side that is already on its second member.
        m.hu(kOld + 0x3FA) = 0x0101;
        m.w(kOldObject + 0x5C) = 0x80345000;
        m.hu(kOldObject + 0x30) = 2;
        m.h(kOpponent + 0x14) = k.opponent_x;
        m.hu(kNewObject + 0x52) = 17;
        m.w(kNew + 0x3D0) = 0x12345678;  // cleared with the 84 bytes
        fakes().script("func_8000ED20", {kNewObject});
        fakes().script("func_8005A380", {kNew});
        EXPECT_EQ(c.call(func_800394D4, {kOld, 12}), kNew);
        const auto made = fakes().calls_of("func_8000ED20");
        EXPECT_EQ(made[0].a[0], 12u);
        EXPECT_EQ(made[0].a[1], 0u);
        EXPECT_EQ(made[0].a[2], 0x80345000u);
        // The calling process remembers who left and who came: the old process, its object and the
        // new process.
        EXPECT_EQ(m.w(kFlow + 0x3C0), kOld);
        EXPECT_EQ(m.w(kFlow + 0x3BC), kOldObject);
        EXPECT_EQ(m.w(kFlow + 0x440), kNew);
        const auto reset = fakes().calls_of("func_8006D730");
        EXPECT_EQ(reset[0].a[0], 0u);
        EXPECT_EQ(reset[0].a[1], 0x8001CE98u);
        // The screen is 320 pixels wide, so its right edge is camera + 319; with the camera at 100
        // the newcomer starts at 419.
        EXPECT_EQ(m.h(kNewObject + 0x14), k.from_right ? k.camera + 319 : k.camera);
        // The speed is 2 pixels a tick in 16.16 and points into the screen, so it is negative when
        // coming from the right.
        EXPECT_EQ(int32_t(m.w(kNewObject + 0x0C)), k.from_right ? -0x20000 : 0x20000);
        const auto mirrored = fakes().calls_of("func_8000E374");
        // Just the newcomer from the right is passed to func_8000E374; one from the left keeps the
        // direction it was made with.
        ASSERT_EQ(mirrored.size(), k.from_right ? 1u : 0u);
        if (k.from_right) {
            EXPECT_EQ(mirrored[0].a[0], kNewObject);
        }
        EXPECT_EQ(fakes().calls_of("func_800806E8")[0].a[0], 17u);
        const auto process = fakes().calls_of("func_8005A380");
        EXPECT_EQ(process[0].a[0], 42u);
        EXPECT_EQ(process[0].a[1], 0x8005B9F0u);
        EXPECT_EQ(m.w(kNew + 0x3D0), 0u);
        EXPECT_EQ(m.hu(kNew + 0x3FA), 0x0500) << "second member of a side already on its second: third too";
        // The opponent's object and process and the word at +0x3B8 are copied from the old
        // process, so the fight goes on with the same links.
        EXPECT_EQ(m.w(kNew + 0x3BC), kOpponent);
        EXPECT_EQ(m.w(kNew + 0x3C0), process_record(2));
        EXPECT_EQ(m.w(kNew + 0x3B8), 0x8014C376u);
        EXPECT_EQ(m.w(kNew + 0x440), kOld);
        EXPECT_EQ(m.w(kNew + 0x444), kOldObject);
        EXPECT_EQ(m.hu(kNewObject + 0x30), 2);
        // The replaced fighter keeps its flags and gains 0x40: 0x0101 becomes 0x0141.
        EXPECT_EQ(m.hu(kOld + 0x3FA), 0x0141);
    }
}

TEST_F(TagIn, TheFirstNewcomerOfASideIsOnlyTheSecondMember) {
    m.w(kOld + 0x418) = kOldObject;
    m.w(kOld + 0x3BC) = kOpponent;
    fakes().script("func_8000ED20", {kNewObject});
    fakes().script("func_8005A380", {kNew});
    c.call(func_800394D4, {kOld, 3});
    // The old process has flags 0 here, so the newcomer gets 0x100 without the 0x400 seen in the
    // test above.
    EXPECT_EQ(m.hu(kNew + 0x3FA), 0x0100);
}

TEST_F(TagIn, TheRefillWaitCountsOnlyWhileANewcomerEnters) {
    // Never raised: the wait goes on past any budget.
    fakes().tick_budget = 5000;
    EXPECT_THROW(c.call(func_80039434, {kHealth1}), TickBudgetExceeded);
    // Raised and the bar never fills: 192 counted ticks.
    SetUp();
    m.hu(kEntering) = 1;
    // The argument is the address of the health word to watch. It stays 0 here, so the wait can
    // end by its budget alone.
    c.call(func_80039434, {kHealth1});
    EXPECT_EQ(fakes().ticks, 192u);
    EXPECT_EQ(m.hu(kEntering), 0);
    // Raised late, filled at once: the uncounted ticks come first.
    SetUp();
    // The handler changes memory in the middle of the wait: first the entry flag goes up, then the
    // bar reaches its full 166. The total of 40 includes the ticks before the flag, which do not
    // use up the 192.
    fakes().on("func_8005A88C", [&](uint8_t*, zrv_context*) {
        if (fakes().ticks == 29) {
            m.hu(kEntering) = 1;
        }
        if (fakes().ticks == 39) {
            m.hu(kHealth2) = 166;
        }
    });
    c.call(func_80039434, {kHealth2});
    EXPECT_EQ(fakes().ticks, 40u);
    // The flag is lowered when the wait ends, so the next wait starts uncounted again.
    EXPECT_EQ(m.hu(kEntering), 0);
}

TEST_F(TagIn, TheExtraRoundRevivesOnlyASideAtExactlyZeroAndShowsAtLeast40) {
    struct Case {
        const char* name;
        uint16_t h1, h2, won1, won2, streak1, streak2;
        int16_t tens;
        uint16_t kind;
        uint16_t want_h1, want_h2, want_won1, want_won2, want_streak1, want_streak2;
        int16_t want_tens;
        uint32_t next, standing;
    };
    // The revived side gets 5 health, and the other side has one taken off its rounds and its
    // streak: 2 becomes 1 and 3 becomes 2. With both standing nothing is taken back. The tens
    // digit is raised to 4 when lower, and 7 stays.
    const Case cases[] = {
        {"player 2 out", 80, 0, 2, 0, 3, 1, 2, 0, 80, 5, 1, 0, 2, 1, 4, 0x80037684, 21},
        {"player 1 out", 0, 60, 1, 2, 0, 2, 7, 1, 5, 60, 1, 1, 0, 1, 7, 0x80037AA8, 22},
        {"both standing", 1, 1, 2, 1, 0, 0, 4, 4, 1, 1, 2, 1, 0, 0, 4, 0x80037E88, 21},
    };
    for (const Case& k : cases) {
        SetUp();
        m.hu(kHealth1) = k.h1;
        m.hu(kHealth2) = k.h2;
        m.hu(kWon1) = k.won1;
        m.hu(kWon2) = k.won2;
        m.hu(0x802576C0) = k.streak1;
        m.hu(0x802576C4) = k.streak2;
        m.h(kTens) = k.tens;
        m.hu(0x8015D610) = k.kind;
        m.hu(0x8016997C) = 21;
        m.hu(0x80169C20) = 22;
        m.hu(0x8025762C) = 1;
        m.hu(0x802575EC) = 1;
        m.hu(0x802576A8) = 3;
        m.w(0x80169958) = kOld;
        m.w(0x80169C08) = process_record(2);
        m.hu(0x80257684) = 3;
        // The arena number 3 picks the fourth pointer of the table, 12 bytes in, and the colour is
        // the halfword it points to.
        m.w(0x800F93A0 + 12) = 0x80310000;
        m.hu(0x80310000) = 444;
        m.hu(kFlash) = 0x7777;
        fakes().script("func_8002A820", {process_record(50)});
        fakes().script("func_80038C94", {1});
        EXPECT_EQ(c.run_to_exit(func_80039110), "process_exec") << k.name;
        EXPECT_EQ(m.hu(kHealth1), k.want_h1) << k.name;
        EXPECT_EQ(m.hu(kHealth2), k.want_h2) << k.name;
        EXPECT_EQ(m.hu(kWon1), k.want_won1) << k.name;
        EXPECT_EQ(m.hu(kWon2), k.want_won2) << k.name;
        EXPECT_EQ(m.hu(0x802576C0), k.want_streak1) << k.name;
        EXPECT_EQ(m.hu(0x802576C4), k.want_streak2) << k.name;
        EXPECT_EQ(m.h(kTens), k.want_tens) << k.name;
        // The next routine is left at +8 of the process and follows the kind: 0, 1 and 4 lead to
        // three different addresses.
        EXPECT_EQ(m.w(kFlow + 8), k.next) << k.name;
        // The process answered by func_8002A820 is told the character number of the side still
        // standing, or player 1's when both stand.
        EXPECT_EQ(m.w(process_record(50) + 0x440), k.standing) << k.name;
        EXPECT_EQ(fakes().calls_of("func_8002A820")[0].a[0], 29u);
        EXPECT_EQ(m.hu(0x8025762C), 0);
        EXPECT_EQ(m.hu(0x802575EC), 0);
        EXPECT_EQ(m.hu(0x802576A8), 0);
        EXPECT_EQ(m.hu(0x80169924), 7);
        EXPECT_EQ(m.hu(0x801D7D20), 1);
        EXPECT_EQ(m.w(0x8025765C), 0x10000u);
        EXPECT_EQ(m.hu(kFlash), 0x7777) << "colour 444 is none";
        // The 1 answered by func_80038C94 is kept both as the result and at +0x440 of the calling
        // process.
        EXPECT_EQ(m.hu(0x80169ADC), 1);
        EXPECT_EQ(m.w(kFlow + 0x440), 1u);
        EXPECT_EQ(fakes().ticks, 128u);
        const auto restarts = fakes().calls_of("func_8006D3B4");
        ASSERT_EQ(restarts.size(), 2u);
        EXPECT_EQ(restarts[0].a[0], kOld);
        EXPECT_EQ(restarts[1].a[0], process_record(2));
        // Both fighters are sent to 0x800393D4, the routine run by itself in the last test of this
        // suite.
        EXPECT_EQ(restarts[0].a[1], 0x800393D4u);
    }
}

TEST_F(TagIn, TheArenaColourBecomesTheFlashInRgba5551) {
    m.hu(kHealth1) = 1;
    m.hu(0x80257684) = 0;
    m.w(0x800F93A0) = 0x80310000;
    m.hu(0x80310000) = 0x7C1F;  // blue 31, red 31
    fakes().script("func_8002A820", {process_record(50)});
    c.run_to_exit(func_80039110);
    const uint32_t v = 0x7C1F;
    // Red moves from the low five bits to the top, green shifts up by one, blue drops to bits 1 to
    // 5 and the alpha bit is set. For 0x7C1F that is 0xF800 | 0 | 0x3E | 1 = 0xF83F; the cast cuts
    // off what the shift by 11 pushes above 16 bits.
    EXPECT_EQ(m.hu(kFlash), uint16_t((v << 11) | ((v & 0x3E0) << 1) | ((v & 0x7C00) >> 9) | 1));
    EXPECT_EQ(m.hu(kFlash), 0xF83F);
}

TEST_F(TagIn, ARestartedFighterFacesItsOpponentAndWaitsForTheFight) {
    m.w(kFlow + 0x418) = kOldObject;
    EXPECT_EQ(c.run_to_exit(func_800393D4), "func_8004C13C");
    // The exact order is checked, ending in the no-return call that takes the fighter's object.
    EXPECT_EQ(fakes().names(), (std::vector<std::string>{"func_8006C3B0", "func_8006D1CC", "func_8003DA3C",
                                                         "func_8006CEFC", "func_8004C13C"}));
    EXPECT_EQ(fakes().calls_of("func_8006D1CC")[0].a[0], kOldObject);
    EXPECT_EQ(fakes().calls_of("func_8003DA3C")[0].a[1], 0x800A7D90u);
    EXPECT_EQ(fakes().calls_of("func_8004C13C")[0].a[0], kOldObject);
}

}  // namespace
