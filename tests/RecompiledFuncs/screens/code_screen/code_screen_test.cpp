// The code screen: skipped once solved; the poll of the input words while
// the countdown lives; the comparison (end marker alone, first difference,
// a row shorter than the sequence); the celebration and the message; the
// countdown's 64- or 4-tick steps.
#include <gtest/gtest.h>

#include "call.h"
#include "fakes.h"
#include "records.h"
#include "recompiled/funcs.h"

using namespace kit;

// Follows the code screen from its build through polling and comparison to one of two exits, and
// tests the countdown process beside it. The screen starts process 39 and polls the input for as
// long as that process lives, then compares the row of slots with the stored sequence. A match
// hands the process over to the celebration, which raises the two solved flags that make a later
// visit return early; a mismatch shows a message. Both paths end by storing the next routine in
// the process record and calling process_exec, so the tests check that record after the run stops.
ZRV_FAKE(func_8006D2FC)
ZRV_FAKE(func_8006C810)
ZRV_FAKE(func_800090CC)
ZRV_FAKE(func_800097A4)
ZRV_FAKE(func_80093DF0)
ZRV_FAKE(func_80004220)
ZRV_FAKE(func_8005A380)
ZRV_FAKE(func_80036878)
ZRV_FAKE(func_80002184)
ZRV_FAKE(func_8005A614)
ZRV_FAKE(func_800365E4)
ZRV_FAKE(func_80036A2C)
ZRV_FAKE(func_800043EC)
ZRV_FAKE(func_800051B4)
ZRV_FAKE(func_800054A8)
ZRV_FAKE(func_8002FDD4)
ZRV_FAKE(func_80001208)
ZRV_FAKE(func_80002AD8)
ZRV_FAKE(func_80031578)
ZRV_FAKE(func_8000126C)
ZRV_FAKE(func_800365B8)
ZRV_FAKE_SLEEP(func_8005A88C)
ZRV_FAKE_NORETURN(func_8005A69C)
ZRV_FAKE_NORETURN(func_80082B24)
ZRV_FAKE_NORETURN(process_exec)

namespace {

constexpr uint32_t kSolvedA = 0x80257658, kSolvedB = 0x80257656, kSequence = 0x800A74E0;
const uint32_t kProc = process_record(5), kFrame = object_record(1);

class CodeScreen : public testing::Test {
protected:
    void SetUp() override {
        fakes().reset();
        m.w(addr::kProcessCurrent) = kProc;
    }
    // A row: the frame, then slots with these symbols.
    void row(std::initializer_list<uint16_t> symbols) {
        // Object 1 is the frame, so the slots start at object 2.
        uint32_t link = kFrame, i = 2;
        for (uint16_t s : symbols) {
            const uint32_t slot = object_record(i++);
            m.w(link + 4) = slot;
            m.hu(slot + 0x42) = s;
            link = slot;
        }
        // Memory survives between cases, so the end link must be written each time. Without it the
        // two-slot row 1 2 would run on into an old third slot holding 3 and wrongly match the
        // sequence 1 2 3.
        m.w(link + 4) = 0;
    }
    void sequence(std::initializer_list<uint16_t> symbols) {
        uint32_t a = kSequence;
        for (uint16_t s : symbols) {
            m.hu(a) = s;
            a += 2;
        }
        // 0xFFFF ends the sequence, so an empty list writes just the marker.
        m.hu(a) = 0xFFFF;
    }
    GameMemory m;
    Caller c{m};
};

TEST_F(CodeScreen, OnceSolvedTheScreenOnlyResetsTheSceneAndWaits) {
    m.hu(kSolvedA) = 1;
    m.hu(kSolvedB) = 1;
    c.call(func_80036054);
    EXPECT_EQ(fakes().names(), (std::vector<std::string>{"func_8006D2FC", "func_8005A88C"}));
    EXPECT_EQ(fakes().ticks, 3u);
}

TEST_F(CodeScreen, TheComparisonFollowsTheSequenceToItsEndMarker) {
    struct Case {
        const char* name;
        std::initializer_list<uint16_t> row, sequence;
        uint32_t frame;
        uint32_t v0;
    };
    // The result is 0x8000 for a match and 0x4000 otherwise. Slots beyond the end marker are not
    // compared, so 1 2 3 9 9 9 matches 1 2 3. A null frame fails even against an empty sequence,
    // and a row that runs out before the marker fails as well.
    const Case cases[] = {
        {"equal", {1, 2, 3, 4, 5, 6}, {1, 2, 3, 4, 5, 6}, kFrame, 0x8000},
        {"end marker alone", {7, 7, 7, 7, 7, 7}, {}, kFrame, 0x8000},
        {"prefix", {1, 2, 3, 9, 9, 9}, {1, 2, 3}, kFrame, 0x8000},
        {"first slot differs", {0, 2, 3, 4, 5, 6}, {1, 2, 3, 4, 5, 6}, kFrame, 0x4000},
        {"last slot differs", {1, 2, 3, 4, 5, 0}, {1, 2, 3, 4, 5, 6}, kFrame, 0x4000},
        {"no row", {1}, {}, 0, 0x4000},
        {"row shorter than the sequence", {1, 2}, {1, 2, 3}, kFrame, 0x4000},
    };
    for (const Case& k : cases) {
        SetUp();
        row(k.row);
        sequence(k.sequence);
        EXPECT_EQ(c.call(func_8003634C, {kSequence, k.frame}), k.v0) << k.name;
    }
}

TEST_F(CodeScreen, TheScreenPollsTheInputWhileTheCountdownLivesThenCelebratesAMatch) {
    m.hu(0x8012C6A4) = 0x1234;
    m.hu(0x8012C674) = 2;
    m.hu(0x80257752) = 1;
    row({3, 1, 4, 1, 5, 9});
    sequence({3, 1, 4});
    fakes().script("func_80036878", {kFrame});
    // The countdown is reported alive for three polls and gone on the fourth, which gives three
    // passes of the loop.
    fakes().script("func_8005A614", {1, 1, 1, 0});
    const uint32_t words[] = {0x10000000, 0x00001000, 0};
    int tick = 0;
    // New input arrives during the one-tick sleeps alone, so the longer opening sleep does not use
    // up a word. The low 16 bits of r4 hold the sleep length.
    fakes().on("func_8005A88C", [&](uint8_t*, zrv_context* ctx) {
        if ((ctx->r4 & 0xFFFF) == 1) {
            m.w(0x8014C374) = words[tick++];
            m.hu(0x80257752) = 1;
        }
    });
    // The sleep hook sets this halfword again on each tick, so it must be cleared before every
    // raising of flags, not just once at the start.
    fakes().on("func_800365E4", [&](uint8_t*, zrv_context*) { EXPECT_EQ(m.hu(0x80257752), 0); });
    EXPECT_EQ(c.run_to_exit(func_80036054), "process_exec");
    const auto raised = fakes().calls_of("func_800365E4");
    ASSERT_EQ(raised.size(), 3u);
    // Each call pairs the new word with the one from the pass before, starting from 0:
    // (0x10000000, 0), then (0x1000, 0x10000000), then 0 with 0x1000.
    EXPECT_EQ(raised[0].a[0], 0x10000000u);
    EXPECT_EQ(raised[0].a[1], 0u);
    EXPECT_EQ(raised[1].a[0], 0x1000u);
    EXPECT_EQ(raised[1].a[1], 0x10000000u);
    EXPECT_EQ(raised[2].a[1], 0x1000u);
    for (const FakeCall& u : fakes().calls_of("func_80036A2C")) {
        EXPECT_EQ(u.a[0], kFrame);
    }
    for (const FakeCall& q : fakes().calls_of("func_8005A614")) {
        EXPECT_EQ(q.a[0], 39u);
        EXPECT_EQ(q.a[1], 0xFFFFu);
    }
    // The row 3 1 4 1 5 9 matches the sequence 3 1 4, so the next routine is the celebration at
    // 0x800363A0.
    EXPECT_EQ(m.w(kProc + 8), 0x800363A0u);
    EXPECT_EQ(m.w(kProc + 12), kProc + 0x3A0);
    EXPECT_EQ(m.w(kProc + 0x3B8), 0x1234u);
    EXPECT_EQ(m.hu(0x8012C674), 0);
    EXPECT_EQ(m.hu(0x80169924), 19);
    EXPECT_EQ(m.hu(0x802576C6), 35);
    EXPECT_EQ(m.w(0x802576FC), 0x800F9610u);
    EXPECT_EQ(fakes().calls_of("func_800090CC")[0].a[0], 0x803F94E4u);
    EXPECT_EQ(fakes().calls_of("func_80093DF0")[0].a[0], 1u);
    EXPECT_EQ(fakes().calls_of("func_80036878")[0].a[0], 116u);
    EXPECT_EQ(fakes().calls_of("func_80002184")[0].a[0], 3u);
    const auto countdown = fakes().calls_of("func_8005A380");
    EXPECT_EQ(countdown[0].a[0], 39u);
    EXPECT_EQ(countdown[0].a[1], 0x8003648Cu);
    // Two opening ticks, then one for each of the three polls.
    EXPECT_EQ(fakes().ticks, 2u + 3u);
}

TEST_F(CodeScreen, AMismatchShowsTheMessageAndLeavesFor800713F0) {
    row({0, 0, 0, 0, 0, 0});
    sequence({1});
    fakes().script("func_80036878", {kFrame});
    // A different object is put here first, so the check inside the hook shows that the frame was
    // stored before func_800051B4 was called. The call count below makes sure the hook ran at all.
    m.w(kProc + 0x418) = object_record(30);
    fakes().on("func_800051B4", [&](uint8_t*, zrv_context*) { EXPECT_EQ(m.w(kProc + 0x418), kFrame); });
    EXPECT_EQ(c.run_to_exit(func_80036054), "process_exec");
    const auto text = fakes().calls_of("func_800043EC");
    ASSERT_EQ(text.size(), 1u);
    EXPECT_EQ(text[0].a[0], 0x800A7458u);
    EXPECT_EQ(text[0].a[1], 160u);
    EXPECT_EQ(text[0].a[2], 206u);
    EXPECT_EQ(fakes().calls_of("func_800051B4").size(), 1u);
    // No poll adds a tick here, because func_8005A614 has no scripted result and the loop ends at
    // once.
    EXPECT_EQ(fakes().ticks, 2u + 32 + 118 + 3);
    EXPECT_EQ(m.w(kProc + 8), 0x800713F0u);
    EXPECT_EQ(m.hu(kSolvedA), 0);
}

TEST_F(CodeScreen, TheCelebrationRaisesBothFlagsAndLeavesFor800713F0) {
    EXPECT_EQ(c.run_to_exit(func_800363A0), "process_exec");
    EXPECT_EQ(m.hu(kSolvedA), 1);
    EXPECT_EQ(m.hu(kSolvedB), 1);
    std::vector<uint32_t> sounds;
    for (const FakeCall& s : fakes().calls_of("func_800054A8")) {
        sounds.push_back(s.a[0]);
    }
    // One opening sound, 126, then the pair 0 and 1 four times, in step with the four calls of
    // func_8002FDD4.
    EXPECT_EQ(sounds, (std::vector<uint32_t>{126, 0, 1, 0, 1, 0, 1, 0, 1}));
    EXPECT_EQ(fakes().calls_of("func_8002FDD4").size(), 4u);
    EXPECT_EQ(fakes().calls_of("func_800043EC").size(), 2u);
    EXPECT_EQ(fakes().ticks, 64u + 8 + 144);
    EXPECT_EQ(m.w(kProc + 8), 0x800713F0u);
    EXPECT_EQ(m.w(kProc + 16), kProc + 0x3A0);
}

TEST_F(CodeScreen, TheCountdownStepsEvery64TicksOr4WhileEitherPlayerHolds0x100) {
    struct Case {
        uint32_t b1, b2;
        uint64_t ticks;
    };
    // Ten digits have nine waits between them, plus 4 ticks at the end: 9 * 64 + 4 = 580, or 9 * 4
    // + 4 = 40 with 0x100 held. The last case holds other buttons on both sides and keeps the slow
    // pace.
    const Case cases[] = {{0, 0, 9 * 64 + 4}, {0x100, 0, 9 * 4 + 4}, {0, 0x100, 9 * 4 + 4}, {0x200, 0x1000, 9 * 64 + 4}};
    const uint32_t digit = object_record(8);
    for (const Case& k : cases) {
        SetUp();
        m.hu(0x8014C376) = k.b1;
        m.hu(0x8014C374) = k.b2;
        m.hu(digit + 0x4A) = 10;
        fakes().script("func_80001208", {digit});
        fakes().script("func_80002AD8", {6});
        std::vector<uint32_t> shown;
        // Reads the countdown word at the moment of each draw, since later steps overwrite it.
        fakes().on("func_800365B8", [&](uint8_t*, zrv_context*) { shown.push_back(m.w(kProc + 0x440)); });
        EXPECT_EQ(c.run_to_exit(func_8003648C), "func_8005A69C");
        EXPECT_EQ(fakes().ticks, k.ticks);
        EXPECT_EQ(shown, (std::vector<uint32_t>{9, 8, 7, 6, 5, 4, 3, 2, 1, 0}));
        // The 10 written at +0x4A must also appear at +0x48, so the two halfwords read as one
        // word.
        EXPECT_EQ(m.w(digit + 0x48), 0x000A000Au);
        EXPECT_EQ(m.hu(digit + 0x40), 6);
        EXPECT_EQ(m.h(digit + 0x1C), 2);
        EXPECT_EQ(m.h(digit + 0x18), 168);
        EXPECT_EQ(m.h(digit + 0x14), 154);
        EXPECT_EQ(fakes().calls_of("func_80002AD8")[0].a[0], 0x800B90ACu);
        const auto first = fakes().calls_of("func_80031578");
        EXPECT_EQ(first[0].a[0], 9u);
        EXPECT_EQ(fakes().calls_of("func_8000126C")[0].a[1], 0x80156A70u);
    }
    // Without a scripted object from func_80001208 the countdown does not start, and the run stops
    // in func_80082B24 with the argument 5.
    SetUp();
    EXPECT_EQ(c.run_to_exit(func_8003648C), "func_80082B24");
    EXPECT_EQ(fakes().calls_of("func_80082B24")[0].a[0], 5u);
}

}  // namespace
