// The select menu: the time limit, the confirmation by either player with
// player 1 first, the fifth item's combination, the cursor's bounds, and
// the screen's pictures, text and helper processes.
#include <gtest/gtest.h>

#include <functional>

#include "call.h"
#include "fakes.h"
#include "records.h"
#include "recompiled/funcs.h"

using namespace kit;

// Runs the recompiled menu code on a simulated game memory, with the functions it calls replaced
// by fakes that record their arguments and return scripted values. The fixture lays out the
// process, the item table and the cursor frame, and its sleep hook lets a test set the buttons for
// the tick at which the menu wakes. Tests of the whole menu set input, call run() and then check
// memory, ticks and recorded calls. The others call a single helper routine directly on records
// they build themselves. Scripted results are used up in call order, so they must be queued before
// the code runs.
ZRV_FAKE(func_80093DF0)
ZRV_FAKE(func_8005A380)
ZRV_FAKE(func_8006EFF8)
ZRV_FAKE(func_800029A4)
ZRV_FAKE(func_8006D5DC)
ZRV_FAKE(func_800054A8)
ZRV_FAKE(func_8005A570)
ZRV_FAKE(func_8006D45C)
ZRV_FAKE(func_8006D2FC)
ZRV_FAKE(func_80005650)
ZRV_FAKE(func_80008E30)
ZRV_FAKE(func_8006DBC8)
ZRV_FAKE(func_80080538)
ZRV_FAKE(func_8000126C)
ZRV_FAKE(func_80004808)
ZRV_FAKE(func_8000E61C)
ZRV_FAKE(func_8002A750)
ZRV_FAKE(func_80005A90)
ZRV_FAKE_MEMCPY(func_80093D50)
ZRV_FAKE_SLEEP(func_8005A88C)
ZRV_FAKE_NORETURN(func_8005A69C)
ZRV_FAKE_NORETURN(process_exec)

namespace {

constexpr uint32_t kB1 = 0x8014C376, kB2 = 0x8014C374, kKind = 0x8015D610, kItemKinds = 0x800A5E58;
constexpr uint32_t kState1 = 0x80169938, kState2 = 0x80169BD0, kTextList = 0x80156A78;
const uint32_t kProc = process_record(4);
// Record 31 is the second result run() scripts for func_8005A380, so it belongs to the process
// made with kind 0x15.
const uint32_t kCycler = process_record(31);
const uint32_t kFrameA = object_record(1), kFrameB = object_record(2);

class ModeMenu : public testing::Test {
protected:
    // Some tests call this again inside a loop. It resets the fakes and rewrites the words below
    // but does not clear the rest of the memory, so such a test must undo its own list changes.
    void SetUp() override {
        fakes().reset();
        m.w(addr::kProcessCurrent) = kProc;
        // The five items get different kinds, 0x50 to 0x54, so the value found in kKind tells
        // which item was chosen.
        for (uint16_t i = 0; i < 5; ++i) {
            m.hu(kItemKinds + 2 * i) = 0x50 + i;
        }
        // The cursor frame: two chained objects, the first left in +0x440.
        fakes().on("func_8006EFF8", [this](uint8_t*, zrv_context*) {
            m.w(kProc + 0x440) = kFrameA;
            m.w(kFrameA + 4) = kFrameB;
            m.w(kFrameB + 4) = 0;
        });
        // Only the low half, 0xABCD, is expected on the frame objects; the differing high half
        // would show up if the wrong half were taken.
        m.w(0x8015DD04) = 0x1234ABCD;
        // Buttons by the tick a sleep wakes at.
        fakes().on("func_8005A88C", [this](uint8_t*, zrv_context* ctx) {
            // The hook works out the wake tick itself from the current tick and the low half of
            // the sleep's argument. A sleep of 12 begun at tick 20 gives 32, which is kFirstPoll.
            const uint64_t wake = fakes().ticks + (ctx->r4 & 0xFFFF);
            // A test without input leaves the function empty, and calling an empty std::function
            // throws.
            if (input) {
                input(wake);
            }
        });
    }
    // Runs the menu; the fake it ended in, or "returned".
    std::string run() {
        for (uint32_t i = 0; i < 8; ++i) {
            fakes().script("func_8006DBC8", {object_record(40 + i)});
        }
        // The order matters: the first two records go to the processes made at the start, and the
        // third to the one made by a confirmation.
        fakes().script("func_8005A380", {process_record(30), kCycler, process_record(32)});
        try {
            // A fake that must not return throws GuestExit, which carries its name out of the
            // guest code. Reaching the end of the routine is the other way out, so the result
            // tells the two apart.
            c.call(func_80031644);
        } catch (const GuestExit& e) {
            return e.name;
        }
        return "returned";
    }
    std::vector<uint32_t> sounds() const {
        std::vector<uint32_t> out;
        for (const FakeCall& s : fakes().calls_of("func_800054A8")) {
            out.push_back(s.a[0]);
        }
        return out;
    }
    // The first poll reads the buttons after 20 + 12 ticks.
    static constexpr uint64_t kFirstPoll = 32;
    std::function<void(uint64_t)> input;
    // m must stay declared before c, because members are built in declaration order and c takes m.
    GameMemory m;
    Caller c{m};
};

TEST_F(ModeMenu, WithNoInputTheTimeLimitRestartsTheProcessAt800713F0) {
    // Starts out non-zero so that the check for 0 below proves the menu cleared it.
    m.w(0x802576AC) = 0x80300000;
    // The first call returns 0 and the second 0x80345678. Only the second value may end up at +16,
    // so the check there shows which call's result was left over.
    fakes().script("func_8006D2FC", {0, 0x80345678});
    EXPECT_EQ(run(), "process_exec");
    // 960 ticks are eighty poll intervals of 12, counted after the first 20 ticks.
    EXPECT_EQ(fakes().ticks, 20u + 960u);
    EXPECT_EQ(m.w(0x802576AC), 0u);
    EXPECT_EQ(m.w(kProc + 8), 0x800713F0u);
    EXPECT_EQ(m.w(kProc + 12), kProc + 0x3A0);
    EXPECT_EQ(m.w(kProc + 16), 0x80345678u) << "the reset's v0";
    EXPECT_EQ(fakes().calls_of("process_exec")[0].a[0], kProc + 8);
    EXPECT_EQ(m.hu(0x80169924), 20);
    EXPECT_EQ(m.hu(0x8014C3E4), 1);
    EXPECT_EQ(m.hu(kFrameA + 0x42), 0xABCD) << "the cycled colour on the cursor frame";
    EXPECT_EQ(m.hu(kFrameB + 0x42), 0xABCD);
    EXPECT_EQ(fakes().calls_of("func_800029A4")[0].a[0], 0x800B90D0u);
    const auto made = fakes().calls_of("func_8005A380");
    ASSERT_EQ(made.size(), 2u);
    EXPECT_EQ(made[0].a[0], 0x31u);
    // This is the announcer routine that a later test runs on its own.
    EXPECT_EQ(made[0].a[1], 0x80031C7Cu);
    EXPECT_EQ(made[1].a[0], 0x15u);
    EXPECT_EQ(made[1].a[1], 0x8006C850u);
    EXPECT_EQ(m.w(kCycler + 0x444), 0x800B41D0u);
    const auto frame = fakes().calls_of("func_8006EFF8");
    EXPECT_EQ(frame[0].a[0], 0x800A5E34u);
    // The same 0x80A is the key passed to func_8006D45C when a confirmed menu clears up.
    EXPECT_EQ(frame[0].a[1], 0x80Au);
    EXPECT_EQ(frame[0].a[2], 0x7801u);
}

TEST_F(ModeMenu, AConfirmationByBothPlayersInOnePollIsPlayer1s) {
    input = [this](uint64_t t) {
        // The buttons are set once and never released, yet one sound is expected, so a
        // confirmation must end the polling.
        if (t == kFirstPoll) {
            m.hu(kB1) = 0x0800;
            m.hu(kB2) = 0x0800;
        }
    };
    EXPECT_EQ(run(), "returned");
    EXPECT_EQ(m.hu(kState1), 3);
    EXPECT_EQ(m.hu(kState2), 0);
    EXPECT_EQ(m.hu(kKind), 0x50);
    EXPECT_EQ(m.w(kProc + 0x444), 0u);
    EXPECT_EQ(sounds(), std::vector<uint32_t>{111});
    // 32 + 48 + 48, so the menu returns at tick 128.
    EXPECT_EQ(fakes().ticks, kFirstPoll + 8 * 6 + 48) << "the shake and the wait";
    EXPECT_EQ(m.w(kProc + 0x440), 0u);
    const auto ended = fakes().calls_of("func_8005A570");
    ASSERT_EQ(ended.size(), 2u);
    EXPECT_EQ(ended[0].a[1], 0x8000u);
    EXPECT_EQ(fakes().calls_of("func_8006D45C")[0].a[0], 0x80Au);
    // The third process made runs func_80031C50, the shake routine tested at the end.
    EXPECT_EQ(fakes().calls_of("func_8005A380").back().a[1], 0x80031C50u);
}

TEST_F(ModeMenu, Player2ConfirmsAlone) {
    // Tick 44 is the second poll. Writing 0 at the other ticks keeps the button down for that one
    // poll.
    input = [this](uint64_t t) { m.hu(kB2) = t == kFirstPoll + 12 ? 0x0800 : 0; };
    EXPECT_EQ(run(), "returned");
    EXPECT_EQ(m.hu(kState1), 0);
    EXPECT_EQ(m.hu(kState2), 3);
}

TEST_F(ModeMenu, TheCombinationChoosesItem4AndSkipsTheConfirmationAnimation) {
    input = [this](uint64_t t) {
        m.hu(kB2) = t == kFirstPoll ? 0x2000 : 0;  // the cursor on item 1 first
        // 0x1800 holds the confirming bit 0x0800 together with 0x1000. The cursor is on item 1 by
        // then, so ending on item 4 shows that the combination overrides the cursor.
        m.hu(kB1) = t == kFirstPoll + 12 ? 0x1800 : 0;
    };
    EXPECT_EQ(run(), "returned");
    EXPECT_EQ(m.w(kProc + 0x444), 4u);
    EXPECT_EQ(m.hu(kKind), 0x54);
    EXPECT_EQ(m.hu(kState1), 3);
    EXPECT_EQ(fakes().ticks, kFirstPoll + 12) << "no shaking, no 48-tick wait";
    EXPECT_TRUE(fakes().calls_of("func_8002A750").empty()) << "the shake is process 0x31's";
}

TEST_F(ModeMenu, TheCursorStaysBetweenItems0And3) {
    // Right held for six polls, then right and left together at item 3,
    // then left held for five polls, then a confirmation.
    std::vector<uint32_t> at;
    input = [this, &at](uint64_t t) {
        // The first test must come first: t is unsigned, so at tick 20 the subtraction would wrap
        // round to a huge number. The second skips wakes that fall between polls.
        if (t < kFirstPoll || (t - kFirstPoll) % 12 != 0) {
            return;
        }
        const uint64_t poll = (t - kFirstPoll) / 12;
        if (poll > 12) {
            return;  // the confirmation's shake
        }
        // Records the cursor before this poll's buttons act, so each entry shows the effect of the
        // poll before it.
        at.push_back(m.w(kProc + 0x444));
        m.hu(kB1) = poll < 6 ? 0x2000 : poll == 6 ? 0xA000 : poll < 12 ? 0x8000 : 0x0800;
    };
    EXPECT_EQ(run(), "returned");
    // Polls 0 to 2 move right to item 3, and polls 3 to 5 change nothing. Poll 6 holds both
    // directions: right is blocked at 3 and left goes to 2. Polls 7 and 8 reach 0, and the rest
    // stay there.
    EXPECT_EQ(at, (std::vector<uint32_t>{0, 1, 2, 3, 3, 3, 3, 2, 1, 0, 0, 0, 0}));
    // Three steps right, then three left.
    for (const FakeCall& s : fakes().calls_of("func_800054A8")) {
        EXPECT_TRUE(s.a[0] == 110 || s.a[0] == 111);
    }
    // Six moves that changed the item and one confirmation; a press against a bound makes no
    // sound.
    EXPECT_EQ(sounds().size(), 6u + 1u);
    EXPECT_EQ(m.h(kFrameA + 0x14), 0) << "the frame is back where it started";
}

TEST_F(ModeMenu, RightAndLeftInOnePollMoveBothWays) {
    m.h(kFrameA + 0x14) = 10;
    // At item 0 this tells the order of the two tests. Right first goes 0, 1, 0 with two sounds;
    // left first would be blocked and end on item 1 with one.
    input = [this](uint64_t t) {
        m.hu(kB1) = t == kFirstPoll ? 0xA000 : t == kFirstPoll + 12 ? 0x0800 : 0;
    };
    EXPECT_EQ(run(), "returned");
    EXPECT_EQ(m.w(kProc + 0x444), 0u);
    EXPECT_EQ(sounds(), (std::vector<uint32_t>{110, 110, 111}));
    EXPECT_EQ(m.h(kFrameA + 0x14), 10);
    EXPECT_EQ(m.h(kFrameB + 0x14), 0);
}

TEST_F(ModeMenu, AnItemGroupTakesAPaletteAndMovesWithTheOwnerRestored) {
    const uint32_t a = object_record(5), b = object_record(6), other = object_record(7);
    for (uint32_t k = 0; k < 5; ++k) {
        SetUp();
        // Group heads lie 8 bytes apart and run downwards: item 0 is at 0x80156AC0, item 4 at
        // 0x80156AA0.
        const uint32_t head = 0x80156AC0 - 8 * k;
        write_object_list(m, head, {a, b});
        // A bystander in another group, which must not move. Item 0 cannot use its own head for
        // this, so it takes item 1's.
        write_object_list(m, k == 0 ? 0x80156AB8 : 0x80156AC0, {other});
        m.w(kProc + 0x444) = k;
        m.w(kProc + 0x418) = kFrameA;
        m.h(a + 0x14) = 100;
        m.h(b + 0x14) = -3;
        c.call(func_80031A74, {0x800C72F8});
        const auto loads = fakes().calls_of("func_8006D5DC");
        ASSERT_EQ(loads.size(), 2u) << k;
        EXPECT_EQ(loads[0].a[0], 0x800C72F8u);
        EXPECT_EQ(loads[0].a[1], a);
        EXPECT_EQ(loads[1].a[1], b);
        // The step is signed: 100 becomes 96 and -3 becomes -7.
        c.call(func_80031B70, {uint32_t(-4)});
        EXPECT_EQ(m.h(a + 0x14), 96);
        EXPECT_EQ(m.h(b + 0x14), -7);
        EXPECT_EQ(m.h(other + 0x14), 0);
        EXPECT_EQ(m.w(kProc + 0x418), kFrameA);
        // Both lists are emptied because heads are reused between rounds: the bystander's head in
        // round 0 is the tested head in round 1.
        write_object_list(m, head, {});
        write_object_list(m, k == 0 ? 0x80156AB8 : 0x80156AC0, {});
    }
}

TEST_F(ModeMenu, TheScreenPutsTwoPicturesPerItemInItsGroupAndTheTextInTheFifth) {
    const uint32_t glyph = object_record(30), old_text = object_record(31);
    m.w(kTextList) = old_text;
    std::vector<uint32_t> objects;
    for (uint32_t i = 0; i < 8; ++i) {
        objects.push_back(object_record(10 + i));
        fakes().script("func_8006DBC8", {objects.back()});
        fakes().script("func_80080538", {40 + i});
    }
    // Different values in the two halves show that they change places: +4 goes to the object's
    // +0x2A and +6 to its +0x28.
    m.hu(0x803F1078 + 4) = 0x11;
    m.hu(0x803F1078 + 6) = 0x22;
    m.w(0x803F1078) = 0x0ABC0000;
    fakes().on("func_80004808", [&](uint8_t*, zrv_context*) { m.w(kTextList) = glyph; });
    c.call(func_80031DA8);
    EXPECT_EQ(fakes().calls_of("func_80005650")[0].a[0], 0u);
    EXPECT_EQ(fakes().calls_of("func_80008E30")[0].a[0], 42u);
    const auto inserted = fakes().calls_of("func_8000126C");
    ASSERT_EQ(inserted.size(), 8u);
    // Two x values per item, one for each picture; y alternates between the upper and the lower
    // picture.
    const uint32_t xs[] = {24, 24, 102, 97, 175, 170, 242, 243}, ys[] = {102, 114};
    for (uint32_t i = 0; i < 8; ++i) {
        EXPECT_EQ(inserted[i].a[0], objects[i]);
        EXPECT_EQ(inserted[i].a[1], 0x80156AC0u - 8 * (i / 2)) << i;
        EXPECT_EQ(m.h(objects[i] + 0x14), int16_t(xs[i])) << i;
        EXPECT_EQ(m.h(objects[i] + 0x18), int16_t(ys[i % 2])) << i;
        EXPECT_EQ(m.hu(objects[i] + 0x52), 40 + i);
        EXPECT_EQ(m.w(objects[i] + 0x24) & 1, 1u);
    }
    const auto made = fakes().calls_of("func_8006DBC8");
    EXPECT_EQ(made[0].a[0], 0x803F1078u);
    EXPECT_EQ(made[0].a[1], 0x803F1348u);
    EXPECT_EQ(made[0].stack[0], 1u);
    EXPECT_EQ(made[1].a[0], 0x803F10B8u);
    EXPECT_EQ(m.h(objects[0] + 0x28), 0x22);
    EXPECT_EQ(m.h(objects[0] + 0x2A), 0x11);
    EXPECT_EQ(fakes().calls_of("func_80080538")[0].a[1], 0x0ABC0000u);
    // The text: its glyphs in the fifth group; the text list as it was
    // before the text (cleared, its old head kept in +0x448).
    EXPECT_EQ(m.w(0x80156AA0), glyph);
    EXPECT_EQ(m.w(kTextList), 0u);
    // The list is cleared before the text is drawn, so the head saved at that point is 0 and not
    // old_text.
    EXPECT_EQ(m.w(kProc + 0x448), 0u);
    EXPECT_EQ(m.h(0x80169C7C), 154);
    EXPECT_EQ(m.h(0x80169C7E), 218);
    EXPECT_EQ(fakes().calls_of("func_80004808")[0].a[0], 0x800B41DCu);
    EXPECT_EQ(fakes().calls_of("func_80093D50")[0].a[1], 0x800B42A8u);
}

TEST_F(ModeMenu, ATextDrawnIntoItsOwnListLeavesTheTextListAsItWas) {
    const uint32_t glyph = object_record(30), old_text = object_record(31), dest = 0x80300000;
    m.w(kTextList) = old_text;
    m.w(0x800B42A8) = 0x01020304;
    fakes().on("func_80004808", [&](uint8_t*, zrv_context*) {
        // Checked inside the printer's fake, since the list is empty only while the text is being
        // drawn.
        EXPECT_EQ(m.w(kTextList), 0u);
        EXPECT_EQ(m.w(0x80169C78), 0x01020304u);
        m.w(kTextList) = glyph;
    });
    c.call(func_80031D1C, {dest, 0x80301000, 7, 9});
    EXPECT_EQ(m.w(dest), glyph);
    EXPECT_EQ(m.w(kTextList), old_text);
    EXPECT_EQ(m.h(0x80169C7C), 7);
    EXPECT_EQ(m.h(0x80169C7E), 9);
}

TEST_F(ModeMenu, TheAnnouncerCyclesItsFourSoundsEvery192Ticks) {
    for (uint16_t i = 0; i < 4; ++i) {
        m.hu(0x800A5E64 + 2 * i) = 200 + i;
    }
    // The routine loops without end, so the tick budget is what stops it. Six periods are enough
    // to see the sequence wrap from the fourth sound to the first.
    fakes().tick_budget = 192 * 6;
    EXPECT_THROW(c.call(func_80031C7C), TickBudgetExceeded);
    EXPECT_EQ(fakes().calls_of("func_80005A90")[0].a[0], 626u);
    EXPECT_EQ(sounds(), (std::vector<uint32_t>{200, 201, 202, 203, 200, 201}));
}

TEST_F(ModeMenu, AnAnimationEntryIsShownWithTheObjectAsOwnerForTheCall) {
    const uint32_t obj = object_record(3), table = 0x80310000;
    m.w(0x800A1890) = table;
    // Entry 7 of the pointers that begin at +0x3C. The call passes 0xFFFF0007, so only the low
    // half of the index may count.
    m.w(table + 0x3C + 4 * 7) = 0x80320000;
    m.w(obj + 0x58) = 5;
    m.hu(obj + 0x50) = 0x10;
    m.w(kProc + 0x418) = kFrameA;
    fakes().on("func_8000E61C", [&](uint8_t*, zrv_context*) { EXPECT_EQ(m.w(kProc + 0x418), obj); });
    c.call(func_80031578, {0xFFFF0007, obj});
    const auto shown = fakes().calls_of("func_8000E61C");
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].a[0], 0u);
    EXPECT_EQ(shown[0].a[1], 0x80320000u);
    EXPECT_EQ(shown[0].a[2], 0x10u);
    EXPECT_EQ(m.w(obj + 0x54), 0x80320000u);
    EXPECT_EQ(m.w(obj + 0x3C), 0x80320000u);
    EXPECT_EQ(m.w(obj + 0x58), 0u);
    EXPECT_EQ(m.w(kProc + 0x418), kFrameA);
}

TEST_F(ModeMenu, TheShakeProcessShakesAndEnds) {
    EXPECT_EQ(c.run_to_exit(func_80031C50), "func_8005A69C");
    const auto shake = fakes().calls_of("func_8002A750");
    ASSERT_EQ(shake.size(), 1u);
    EXPECT_EQ(shake[0].a[0], 8u);
    EXPECT_EQ(shake[0].a[1], 8u);
}

}  // namespace
