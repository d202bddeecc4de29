// The announcement's entry, line, shine processes, companion and nesting;
// the swap effect's 12 ticks; the hidden encounter's trigger, which
// changes nothing when any of its conditions fails.
#include <gtest/gtest.h>

#include "call.h"
#include "encounter_fakes.h"
#include "records.h"
#include "recompiled/funcs.h"

using namespace kit;

// Checks the announcement, the swap effect and the hidden encounter's trigger as direct calls,
// with process creation and sleeping faked. Scripted results choose the random entry, the line and
// the objects handed out, and the tests follow those values into later calls and into the current
// process's record. Hooks look at memory while a routine is in the middle of its work, which the
// final state cannot show. Loops call SetUp again for a fresh call log, but emulated memory
// carries over from case to case.
ZRV_FAKE(func_8000EC54)
ZRV_FAKE(func_8005A380)
ZRV_FAKE(func_8005A570)
ZRV_FAKE_SLEEP(func_8005A88C)
ZRV_FAKE_NORETURN(process_exec)

namespace {

constexpr uint32_t kAnnouncing = 0x80169F18, kTable = 0x800A7D14;
const uint32_t kProc = process_record(6), kPortrait = object_record(4), kFigure = object_record(2);

class Encounters : public testing::Test {
protected:
    void SetUp() override {
        fakes().reset();
        m.w(addr::kProcessCurrent) = kProc;
        // The portrait's maker makes it the process's own object.
        fakes().on("func_8000EC54", [this](uint8_t*, zrv_context*) {
            // Looks at the scripted result that this call is about to return. With nothing
            // scripted there is no object, and the process keeps the one it had.
            if (!fakes().results["func_8000EC54"].empty()) {
                m.w(kProc + 0x418) = fakes().results["func_8000EC54"].front();
            }
        });
    }
    GameMemory m;
    Caller c{m};
};

TEST_F(Encounters, TheAnnouncementShowsARandomEntrysLineAndCharacter27BringsItsCompanion) {
    for (uint16_t character : {27, 5}) {
        SetUp();
        // The random results count from 1: entry 3 is index 2, at 8 bytes an entry.
        m.hu(kTable + 8 * 2) = character;  // entry 3 of 4
        m.w(kTable + 8 * 2 + 4) = 0x80300000;
        m.w(0x80300000 + 4 * 6) = 0x80301000;  // line 7 of 10
        // Bit 0x0800 must be gone at the end while the low bit stays, giving 0x0001.
        m.hu(kProc + 0x3FA) = 0x0801;
        m.w(kProc + 0x418) = kFigure;
        // This halfword of the portrait must arrive as the argument of func_80002C14.
        m.hu(kPortrait + 0x40) = 12;
        m.hu(0x80169C20) = 9;
        fakes().script("func_8006E490", {3, 7});
        fakes().script("func_8000EC54", {kPortrait});
        // Blocks are handed out in order of creation. For character 27 the companion is the
        // second, so its word at +0x444 lands in record 11; for character 5 the third block is
        // left over.
        fakes().script("func_8005A380", {process_record(10), process_record(11), process_record(12)});
        // Checked while the line is being shown, because the halfword is back at 0 when the call
        // returns.
        fakes().on("func_800043EC", [&](uint8_t*, zrv_context*) { EXPECT_EQ(m.hu(kAnnouncing), 0x0100); });
        c.call(func_8003B6AC);
        const auto random = fakes().calls_of("func_8006E490");
        ASSERT_EQ(random.size(), 2u);
        EXPECT_EQ(random[0].a[0], 4u);
        EXPECT_EQ(random[1].a[0], 10u);
        const auto portrait = fakes().calls_of("func_8000EC54");
        EXPECT_EQ(portrait[0].a[0], character);
        EXPECT_EQ(portrait[0].a[1], 159u);
        EXPECT_EQ(portrait[0].a[2], 6u);
        const auto line = fakes().calls_of("func_800043EC");
        EXPECT_EQ(line[0].a[0], 0x80301000u);
        EXPECT_EQ(line[0].a[1], 160u);
        EXPECT_EQ(line[0].a[2], 160u);
        const auto made = fakes().calls_of("func_8005A380");
        if (character == 27) {
            ASSERT_EQ(made.size(), 3u);
            EXPECT_EQ(made[1].a[0], 54u);
            EXPECT_EQ(made[1].a[1], 0x8003FC88u);
            EXPECT_EQ(m.w(process_record(11) + 0x444), 1u);
            const auto ended = fakes().calls_of("func_8005A570");
            ASSERT_EQ(ended.size(), 1u);
            EXPECT_EQ(ended[0].a[0], 54u);
        } else {
            ASSERT_EQ(made.size(), 2u);
            EXPECT_TRUE(fakes().calls_of("func_8005A570").empty());
        }
        EXPECT_EQ(made[0].a[0], 0x100u);
        EXPECT_EQ(made[0].a[1], 0x8003B684u);
        EXPECT_EQ(fakes().calls_of("func_8002A820")[0].a[0], 30u);
        const auto script = fakes().calls_of("func_8000F910");
        EXPECT_EQ(script[0].a[1], 13u);
        EXPECT_EQ(fakes().calls_of("func_8000DB98")[0].a[0], 4u);
        // The process started with kFigure, so the portrait has taken its place and is still there
        // after the line.
        EXPECT_EQ(m.w(kProc + 0x418), kPortrait);
        EXPECT_EQ(m.hu(kProc + 0x3FA), 0x0001);
        EXPECT_EQ(fakes().calls_of("func_80002C14")[0].a[0], 12u);
        // Shown on the list it is taken from.
        const auto shown = fakes().calls_of("func_8000126C");
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].a[0], kPortrait);
        EXPECT_EQ(shown[0].a[1], 0x80156A70u);
        EXPECT_EQ(fakes().calls_of("func_80001730")[0].a[0], kPortrait);
        EXPECT_EQ(fakes().calls_of("func_80001730")[0].a[1], 0x80156A70u);
        EXPECT_EQ(m.hu(kAnnouncing), 0);
        const auto load = fakes().calls_of("func_80005E94");
        // The portrait's maker is faked, so any loading of its own does not show here; the one
        // load puts character 9 back into player 2's area.
        ASSERT_EQ(load.size(), 1u);
        EXPECT_EQ(load[0].a[0], 9u);
        EXPECT_EQ(load[0].a[2], 0x80326060u);
        // Every sleep is counted: 24 + 112 + 32 + 10 + 48 = 226 ticks, the same for both
        // characters.
        EXPECT_EQ(fakes().ticks, 24u + 112 + 32 + 10 + 48);
        EXPECT_EQ(fakes().names().back(), "func_8003B270");
    }
}

// Without a free object there is no portrait: nothing is linked, run or
// released and the process keeps its object; the rest goes on.
TEST_F(Encounters, AnAnnouncementWithoutAPortraitRunsNoScript) {
    m.w(kProc + 0x418) = kFigure;
    m.w(kTable + 4) = 0x80300000;
    m.w(0x80300000) = 0x80301000;
    // Results of 1 pick the first entry and its first line, both at offset 0. Nothing is scripted
    // for func_8000EC54, which is how the lack of an object is played.
    fakes().script("func_8006E490", {1, 1});
    c.call(func_8003B6AC);
    for (const char* none : {"func_8000126C", "func_8000F910", "func_8000DB98", "func_80002C14", "func_80001730"}) {
        EXPECT_TRUE(fakes().calls_of(none).empty()) << none;
    }
    EXPECT_EQ(fakes().calls_of("func_800043EC")[0].a[0], 0x80301000u);
    // The timing matches a run with a portrait, so no wait depends on having one.
    EXPECT_EQ(fakes().ticks, 24u + 112 + 32 + 10 + 48);
    EXPECT_EQ(fakes().names().back(), "func_8003B270");
}

TEST_F(Encounters, OnlyTheOutermostAnnouncementReloadsPlayer2sCharacter) {
    // A nonzero halfword on entry means another announcement is under way. This one must put back
    // the 0x0100 it found and leave the reload to the outer one.
    m.hu(kAnnouncing) = 0x0100;
    m.w(kTable + 4) = 0x80300000;
    fakes().script("func_8006E490", {1, 1});
    fakes().script("func_8000EC54", {kPortrait});
    c.call(func_8003B6AC);
    EXPECT_EQ(m.hu(kAnnouncing), 0x0100);
    EXPECT_TRUE(fakes().calls_of("func_80005E94").empty());
}

TEST_F(Encounters, TheSwapEffectFlashesForSixTicksAndPutsBothBack) {
    m.hu(0x8025772A) = 0x1234;
    m.w(0x802576FC) = 0x80305000;
    fakes().on("func_8005A88C", [&](uint8_t*, zrv_context*) {
        // The hook runs before its sleep is counted, so 0 ticks is the first sleep, with the flash
        // on. Any later sleep must already see both old values.
        if (fakes().ticks == 0) {
            EXPECT_EQ(m.hu(0x8025772A), 0xFFFF);
            EXPECT_EQ(m.w(0x802576FC), 0x800F9698u);
        } else {
            EXPECT_EQ(m.hu(0x8025772A), 0x1234);
            EXPECT_EQ(m.w(0x802576FC), 0x80305000u);
        }
    });
    c.call(func_8003B8B4);
    EXPECT_EQ(fakes().ticks, 12u);
    EXPECT_EQ(m.hu(0x8025772A), 0x1234);
}

// The cases break one condition each, for either player, with the others met, so a check that went
// missing would start the encounter and show up in the call log.
TEST_F(Encounters, WithoutItsTriggerTheEncounterReturnsAtOnceAndChangesNothing) {
    struct Case {
        const char* name;
        uint32_t player;
        uint16_t state, phase, stage, announced, clock, buttons;
    };
    // The trigger: state 1, phase 2, stage 7, within 180 frames of the
    // announcement, button 0x0004.
    const Case cases[] = {
        {"state 0", 0, 0, 2, 7, 100, 150, 0x0004},   {"state 2", 1, 2, 2, 7, 100, 150, 0x0004},
        {"phase 1", 0, 1, 1, 7, 100, 150, 0x0004},   {"stage 8", 0, 1, 2, 8, 100, 150, 0x0004},
        {"too late", 1, 1, 2, 7, 100, 280, 0x0004},  {"no button", 0, 1, 2, 7, 100, 150, 0x0008},
        {"other side's button", 0, 1, 2, 7, 65500, 100, 0},
    };
    for (const Case& k : cases) {
        SetUp();
        m.hu(k.player == 0 ? 0x80169938 : 0x80169BD0) = k.state;
        m.hu(0x80169924) = k.phase;
        m.hu(0x80257684) = k.stage;
        m.hu(0x80257734) = k.announced;
        m.hu(0x8012C6A4) = k.clock;
        m.hu(k.player == 0 ? 0x8014C376 : 0x8014C374) = k.buttons;
        // The other side holds the right button in each case, so reading the wrong player's
        // halfword would set the encounter off.
        m.hu(k.player == 0 ? 0x8014C374 : 0x8014C376) = 0x0004;
        // A restart would change the process's kind, so 0x22 has to survive.
        m.hu(kProc + 0x40C) = 0x22;
        c.call(func_8003B928, {k.player});
        EXPECT_TRUE(fakes().calls.empty()) << k.name;
        EXPECT_EQ(m.hu(kProc + 0x40C), 0x22) << k.name;
        EXPECT_EQ(m.hu(0x80169924), k.phase) << k.name;
    }
}

}  // namespace
