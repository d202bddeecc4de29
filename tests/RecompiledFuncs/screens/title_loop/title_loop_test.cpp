// The title loop against fakes: the scrolling text with its lines, waits and
// holds (a printer that takes glyphs from the free list, a frame that moves
// them while the motion switch is 0), the title text list, the hand-over of
// new glyphs, the sweeper, the caption screen and the show entries' ends.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "call.h"
#include "fakes.h"
#include "records.h"
#include "recompiled/funcs.h"

using namespace kit;

// Drives the title loop's routines against a small model of the screen: a printer that moves one
// object per line from the free list to the glyph list, and a sleep that moves the main list by
// its speeds. Between the two, the code under test has to hand new glyphs to the main list, so
// text positions follow from the ticks slept. Routines that end in a restart are checked through
// the block they leave in the process record. The tests share the fixture's memory, lists and
// sleep log, and loops call SetUp again before each case.
ZRV_FAKE(func_800106B8)
ZRV_FAKE(func_80005A90)
ZRV_FAKE(func_8006D2FC)
ZRV_FAKE(func_80008E30)
ZRV_FAKE(func_80070F9C)
ZRV_FAKE(func_8006DF8C)
ZRV_FAKE_SLEEP(func_8005A88C)
ZRV_FAKE(func_8005A380)
ZRV_FAKE(func_80004448)
ZRV_FAKE(func_8003A770)
ZRV_FAKE_NORETURN(process_exec)
ZRV_FAKE(func_8006E490)
ZRV_FAKE(func_8003B498)
ZRV_FAKE(func_8003B5D4)
ZRV_FAKE(func_8003B518)
ZRV_FAKE(func_80005BD0)
ZRV_FAKE(func_803E3588_s24)
ZRV_FAKE(func_8000FAC0)
ZRV_FAKE(func_8000E184)
ZRV_FAKE(func_800043EC)
ZRV_FAKE(func_80005650)
ZRV_FAKE(func_80002094)
ZRV_FAKE(func_8006C810)
ZRV_FAKE(func_80093DF0)
ZRV_FAKE(func_8005A570)
ZRV_FAKE(func_800020E0)
ZRV_FAKE(func_80002C14)
ZRV_FAKE(func_80001730)

namespace {

constexpr uint32_t kMain = 0x80156A70, kGlyphs = 0x80156A78, kFree = 0x80156A68, kHold = 0x802575F4;
constexpr uint32_t kScript = 0x80300000, kTitleList = 0x800A7428;
const uint32_t kProc = process_record(5);

class TitleLoop : public testing::Test {
protected:
    void SetUp() override {
        fakes().reset();
        m.w(addr::kProcessCurrent) = kProc;
        m.w(kMain) = 0;
        m.w(kGlyphs) = 0;
        sleeps.clear();
        // Free objects 30 onward; the printer takes one glyph per line from
        // the free list into the glyph list at the line's y.
        std::vector<uint32_t> free;
        // Starting at 30 keeps the free objects apart from the low-numbered ones that tests place
        // on lists by hand.
        for (uint32_t i = 30; i < 60; ++i) {
            free.push_back(object_record(i));
        }
        write_object_list(m, kFree, free);
        fakes().on("func_80004448", [this](uint8_t*, zrv_context* ctx) {
            const uint32_t o = m.w(kFree);
            // The first word of an object is its link to the next. It has to be read before the
            // object is written to the glyph list, which sets that link anew.
            m.w(kFree) = m.w(o);
            // The glyph list is replaced, not extended: a line not yet handed to the main list
            // when the next one prints would be lost, and the list checks would show it.
            write_object_list(m, kGlyphs, {o});
            m.h(o + 0x18) = int16_t(ctx->r6);
        });
        // A tick of the frame: the main list moves by its speeds unless the
        // motion switch holds it.
        fakes().on("func_8005A88C", [this](uint8_t*, zrv_context* ctx) {
            // Logged before anything moves, together with the motion switch as the sleeper set it,
            // so a test can tell a hold from an ordinary wait.
            sleeps.push_back({uint32_t(ctx->r4), m.hu(kHold)});
            // Only the low 16 bits of the argument count as ticks.
            for (uint64_t t = 0; t < (uint32_t(ctx->r4) & 0xFFFF) && m.hu(kHold) == 0; ++t) {
                for (uint32_t o : m.list(kMain)) {
                    // Position and speed are 16.16 fixed point, with the whole part in the upper
                    // half. A speed of 0xFFFF0000 is -1 per tick, so adding it to y 216 gives 215,
                    // which m.h reads at the same address.
                    m.w(o + 0x18) = m.w(o + 0x18) + m.w(o + 0x10);
                }
            }
        });
    }
    // Scripts contain zero bytes, so the strings are built with an explicit length; a plain
    // literal would stop at the first one.
    void put(uint32_t at, const std::string& bytes) {
        for (size_t i = 0; i < bytes.size(); ++i) {
            m.bu(at + uint32_t(i)) = uint8_t(bytes[i]);
        }
    }
    std::vector<uint32_t> printed() const {
        std::vector<uint32_t> out;
        for (const FakeCall& k : fakes().calls_of("func_80004448")) {
            out.push_back(k.a[0]);
        }
        return out;
    }
    // The restart the routine ended in: entry, sp and fp of the block.
    void expect_restart(uint32_t entry, uint32_t fp) {
        // The restart must be the last recorded call, and its argument points at the block itself:
        // entry at +8, stack pointer at +12, frame pointer at +16 of the process record.
        EXPECT_EQ(fakes().calls.back().name, "process_exec");
        EXPECT_EQ(fakes().calls.back().a[0], kProc + 8);
        EXPECT_EQ(m.w(kProc + 8), entry);
        EXPECT_EQ(m.w(kProc + 12), kProc + 0x3A0);
        EXPECT_EQ(m.w(kProc + 16), fp);
    }
    struct Sleep {
        uint32_t ticks;
        uint16_t hold;
        bool operator==(const Sleep&) const = default;
    };
    GameMemory m;
    Caller c{m};
    std::vector<Sleep> sleeps;
};

TEST_F(TitleLoop, ScrollingTextShowsItsLinesWithTheirWaits) {
    // A line ends with a 0 byte and costs 19 ticks, 0xFD waits for the number of ticks in the next
    // byte, and 0xFF ends the script. The second case thus takes 19 + 5 + 19 + 2 + 3 = 48 ticks,
    // and its second line begins at offset 4, past the wait's two bytes. The literals are split
    // after \x05 because B and C would be read as further hex digits.
    const struct {
        std::string bytes;
        std::vector<uint32_t> lines;
        uint64_t ticks;
    } cases[] = {
        {std::string("A\0\xFF", 3), {kScript}, 19},
        {std::string("A\0\xFD\x05" "BC\0\xFD\x02\xFD\x03\xFF", 12), {kScript, kScript + 4}, 19 + 5 + 19 + 2 + 3},
        {std::string("AB\0" "C\0\xFF", 6), {kScript, kScript + 3}, 38},
    };
    for (const auto& k : cases) {
        SetUp();
        put(kScript, k.bytes);
        c.call(func_8003436C, {kScript});
        EXPECT_EQ(printed(), k.lines) << k.bytes.size();
        EXPECT_EQ(fakes().ticks, k.ticks) << k.bytes.size();
        for (const FakeCall& p : fakes().calls_of("func_80004448")) {
            EXPECT_EQ(p.a[1], 160u);
            EXPECT_EQ(p.a[2], 216u);
        }
        ASSERT_EQ(fakes().calls_of("func_8005A380").size(), 1u);
        EXPECT_EQ(fakes().calls_of("func_8005A380")[0].a[0], 0x100u);
        // The scrolling text starts the sweeper as a process of its own, once, however many lines
        // follow.
        EXPECT_EQ(fakes().calls_of("func_8005A380")[0].a[1], 0x80035FD4u);
        // Each line scrolls up at the end of the main list.
        EXPECT_EQ(m.list(kMain).size(), k.lines.size());
        EXPECT_EQ(m.w(kGlyphs), 0u);
    }
}

TEST_F(TitleLoop, AHoldWaitsForThePagesFirstObjectThenStandsStill) {
    // 0xFE asks for the hold. The text after it starts a new literal, since B is a hex digit and
    // would join the escape.
    put(kScript, std::string("A\0\xFE" "B\0\xFF", 6));
    c.call(func_8003436C, {kScript});
    // The first line prints at 216, scrolls 19 ticks, then 170 more to 27.
    std::vector<Sleep> want = {{19, 0}};
    // The wait for the position goes one tick at a time, so the hold begins exactly at 27 and not
    // a few lines past it.
    want.insert(want.end(), 170, Sleep{1, 0});
    // The switch is already 1 when the long sleep starts, so the 384 ticks move nothing. Without
    // it the object would end far above the 8 expected below.
    want.push_back({384, 1});
    want.push_back({19, 0});
    EXPECT_EQ(sleeps, want);
    EXPECT_EQ(m.w(kProc + 0x418), object_record(30));
    EXPECT_EQ(m.h(object_record(30) + 0x18), 27 - 19);  // then the next line's 19 ticks
    EXPECT_EQ(m.w(kProc + 0x3E8), object_record(31));  // the next page starts at the next line
    EXPECT_EQ(m.hu(kHold), 0);
}

TEST_F(TitleLoop, TitleTextShowsItsListAndAStepWithoutTextOnlyWaits) {
    // A step takes 8 bytes, the text's address and then its ticks as a halfword at +4. An address
    // of 0 waits without printing, and 0xFFFFFFFF ends the list without being taken for a text.
    m.w(kTitleList) = 0x80301000;
    m.hu(kTitleList + 4) = 10;
    m.w(kTitleList + 8) = 0;
    m.hu(kTitleList + 12) = 7;
    m.w(kTitleList + 16) = 0x80302000;
    m.hu(kTitleList + 20) = 3;
    m.w(kTitleList + 24) = 0xFFFFFFFF;
    c.call(func_80035E7C);
    EXPECT_EQ(printed(), (std::vector<uint32_t>{0x80301000, 0x80302000}));
    EXPECT_EQ(fakes().calls_of("func_80004448")[0].a[2], 255u);
    // The three middle sleeps are the steps' own ticks, including the 7 of the step without text;
    // the 4 before and the 192 after do not come from the list.
    EXPECT_EQ(sleeps, (std::vector<Sleep>{{4, 0}, {10, 0}, {7, 0}, {3, 0}, {192, 0}}));
    EXPECT_EQ(m.hu(0x800A7424), 1);
    EXPECT_EQ(m.hu(0x8014C3E4), 1);
    EXPECT_EQ(fakes().calls_of("func_80008E30")[0].a[0], 9u);
    EXPECT_EQ(fakes().calls_of("func_80005A90")[0].a[0], 617u);
    const FakeCall end = fakes().calls_of("func_8005A570")[0];
    EXPECT_EQ(end.a[0], 0u);
    EXPECT_EQ(end.a[1], 0x8000u);
    EXPECT_EQ(fakes().calls.back().name, "func_800020E0");
    EXPECT_EQ(fakes().calls.back().a[0], 10u);
    EXPECT_EQ(m.list(kMain).size(), 2u);
}

TEST_F(TitleLoop, NewGlyphsScrollUpAtTheEndOfTheMainList) {
    // An empty main list is a case of its own: there is no last object to link to, so the list's
    // head has to take the new glyphs.
    for (bool main_empty : {false, true}) {
        SetUp();
        const std::vector<uint32_t> old = main_empty ? std::vector<uint32_t>{}
                                                     : std::vector<uint32_t>{object_record(1), object_record(2)};
        write_object_list(m, kMain, old);
        write_object_list(m, kGlyphs, {object_record(5), object_record(6)});
        c.call(func_80035F54);
        std::vector<uint32_t> want = old;
        want.insert(want.end(), {object_record(5), object_record(6)});
        EXPECT_EQ(m.list(kMain), want);
        EXPECT_EQ(m.w(kGlyphs), 0u);
        for (uint32_t o : {object_record(5), object_record(6)}) {
            // The speed of one line up per tick; only the glyphs just handed over are checked for
            // it.
            EXPECT_EQ(m.w(o + 0x10), 0xFFFF0000u);
            EXPECT_EQ(m.hu(o + 0x1C), 100);
        }
        EXPECT_EQ(m.hu(kHold), 0);
    }
    // Nothing new: the main list stays.
    write_object_list(m, kMain, {object_record(1)});
    write_object_list(m, kGlyphs, {});
    c.call(func_80035F54);
    EXPECT_EQ(m.list(kMain), (std::vector<uint32_t>{object_record(1)}));
}

TEST_F(TitleLoop, SweeperReleasesWhatLeftTheTop) {
    // The limit lies between -13, which is released, and -12, which stays. The last object is far
    // out as well, so the sweep has to go on past those it keeps.
    const int16_t ys[] = {-13, -12, 0, -200};
    std::vector<uint32_t> objects;
    for (uint32_t i = 0; i < 4; ++i) {
        objects.push_back(object_record(10 + i));
        m.h(objects.back() + 0x18) = ys[i];
        m.hu(objects.back() + 0x40) = uint16_t(40 + i);
    }
    write_object_list(m, kMain, objects);
    fakes().on("func_80001730", [this](uint8_t*, zrv_context* ctx) {
        std::vector<uint32_t> l = m.list(kMain);
        std::erase(l, uint32_t(ctx->r4));
        write_object_list(m, kMain, l);
        // Releasing an object overwrites its link. The sweeper must fetch the next object before
        // the call, or it would follow 0xDEAD0000 instead of reaching the rest of the list.
        m.w(uint32_t(ctx->r4)) = 0xDEAD0000;  // now on the free list
    });
    // Enough for the first sleep but not for the second, so exactly one sweep runs before the
    // exception ends the endless loop.
    fakes().tick_budget = 8;
    EXPECT_THROW(c.run_to_exit(func_80035FD4), TickBudgetExceeded);
    EXPECT_EQ(fakes().names(), (std::vector<std::string>{"func_8005A88C", "func_80002C14", "func_80001730",
                                                         "func_80002C14", "func_80001730", "func_8005A88C"}));
    // The first release call gets the halfword at +0x40 of the object, 40 for the first one here,
    // before the object itself is taken off the list.
    EXPECT_EQ(fakes().calls_of("func_80002C14")[0].a[0], 40u);
    EXPECT_EQ(fakes().calls_of("func_80001730")[1].a[0], objects[3]);
    EXPECT_EQ(fakes().calls_of("func_80001730")[1].a[1], kMain);
    EXPECT_EQ(m.list(kMain), (std::vector<uint32_t>{objects[1], objects[2]}));
}

TEST_F(TitleLoop, CaptionPutsTheFirstTextBelowTheSecond) {
    for (uint32_t text2 : {0u, 0x80302000u}) {
        SetUp();
        // The text printer is a fake and leaves this word alone, so 90 stands for the y after the
        // second text. The first text then goes 27 lines below it, 90 + 27 = 117; without a second
        // text the 90 is ignored and the caller's 40 is used.
        m.h(0x80169C7E) = 90;  // where the second text left the style
        c.call(func_800357D0, {0x80301000, text2, 160, 40}, {37});
        EXPECT_EQ(fakes().calls_of("func_80008E30")[0].a[0], 37u);
        const auto texts = fakes().calls_of("func_800043EC");
        ASSERT_EQ(texts.size(), text2 == 0 ? 1u : 2u);
        EXPECT_EQ(texts.back().a[0], 0x80301000u);
        EXPECT_EQ(texts.back().a[1], 160u);
        EXPECT_EQ(texts.back().a[2], text2 == 0 ? 40u : 117u);
        if (text2 != 0) {
            // The second text is printed first, because the position of the other depends on where
            // it ended.
            EXPECT_EQ(texts[0].a[0], text2);
            EXPECT_EQ(texts[0].a[2], 40u);
        }
        EXPECT_EQ(fakes().calls_of("func_80005650")[0].a[0], 387u);
        EXPECT_EQ(fakes().ticks, 192u);
        EXPECT_EQ(fakes().calls_of("func_80002094")[0].a[0], 32u);
        EXPECT_EQ(fakes().calls.back().name, "func_8006D2FC");
    }
}

TEST_F(TitleLoop, RestartPointAndSceneResetRestartTheProcess) {
    // The scene reset's return value lands in the frame pointer of the restart block; a
    // recognizable 0x33 shows that it is passed through.
    fakes().script("func_8006D2FC", {0x33});
    EXPECT_EQ(c.run_to_exit(func_80034528), "process_exec");
    EXPECT_EQ(fakes().names(), (std::vector<std::string>{"func_8006D2FC", "process_exec"}));
    expect_restart(0x800344C0, 0x33);

    SetUp();
    // The end marker as the first word leaves the title text without steps, so the routine goes
    // straight on to its end.
    m.w(kTitleList) = 0xFFFFFFFF;
    fakes().script("func_800020E0", {0x44});
    EXPECT_EQ(c.run_to_exit(func_800344C0), "process_exec");
    EXPECT_EQ(fakes().calls.front().name, "func_8003A770");
    EXPECT_EQ(m.hu(0x80169924), 11);
    expect_restart(0x800387B8, 0x44);
}

TEST_F(TitleLoop, RandomShowPicksAWordOfTheTable) {
    for (uint32_t n : {1u, 12u}) {
        SetUp();
        // Word 0 is filled too, although the draw counts from 1: an index one too low would yield
        // 0x80500000 for a draw of 1 instead of the expected 0x80500001.
        for (uint32_t i = 0; i <= 12; ++i) {
            m.w(0x800A6820 + 4 * i) = 0x80500000 + i;
        }
        fakes().script("func_8006E490", {n});
        EXPECT_EQ(c.run_to_exit(func_80034B68), "process_exec");
        EXPECT_EQ(fakes().calls_of("func_8006E490")[0].a[0], 12u);
        EXPECT_EQ(fakes().calls.front().name, "func_8006D2FC");
        // The drawn number itself ends up as the frame pointer, as it is the last value returned
        // before the restart.
        expect_restart(0x80500000 + n, n);
    }
}

TEST_F(TitleLoop, SpecialModeShowsWaitForgetTheFightersAndStartTheirMode) {
    const struct {
        zrv_func_t* entry;
        uint16_t state1;
        const char* mode;
        // For func_80034CDC the first argument is 0 when state 1 is exactly 1, and 1 otherwise;
        // the case with 2 tells this apart from a plain test for nonzero.
        int32_t a0;  // -1: no arguments looked at
    } cases[] = {
        {func_80034C5C, 1, "func_8003B498", -1},
        {func_80034C9C, 1, "func_8003B5D4", -1},
        {func_80034CDC, 1, "func_8003B518", 0},
        {func_80034CDC, 0, "func_8003B518", 1},
        {func_80034CDC, 2, "func_8003B518", 1},
    };
    for (const auto& k : cases) {
        SetUp();
        m.w(0x8016994C) = object_record(1);
        m.w(0x80169BF4) = object_record(2);
        m.hu(0x80169938) = k.state1;
        // The two fighter pointers must be 0 before the mode starts, which only a look from inside
        // its call can show.
        fakes().on(k.mode, [this](uint8_t*, zrv_context*) {
            EXPECT_EQ(m.w(0x8016994C), 0u);
            EXPECT_EQ(m.w(0x80169BF4), 0u);
        });
        EXPECT_EQ(c.run_to_exit(k.entry), "process_exec");
        EXPECT_EQ(fakes().names(),
                  (std::vector<std::string>{"func_8005A88C", k.mode, "func_8006D2FC", "process_exec"}));
        EXPECT_EQ(fakes().ticks, 128u);
        if (k.a0 >= 0) {
            EXPECT_EQ(fakes().calls[1].a[0], uint32_t(k.a0)) << k.state1;
            EXPECT_EQ(fakes().calls[1].a[1], 1u);
        }
        EXPECT_EQ(m.w(kProc + 8), 0x800344C0u);
    }
}

TEST_F(TitleLoop, OverlayShowCaptionsThenRunsTheSectionsRoutine) {
    EXPECT_EQ(c.run_to_exit(func_80034D3C), "process_exec");
    EXPECT_EQ(m.w(0x80169954), 0x800A7D90u);
    EXPECT_EQ(m.w(0x80169C00), 0x800A7D90u);
    const auto texts = fakes().calls_of("func_800043EC");
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].a[0], 0x800A62CCu);
    EXPECT_EQ(texts[0].a[2], 40u);
    EXPECT_EQ(fakes().calls_of("func_80005BD0")[0].a[0], 30u);
    const FakeCall overlay = fakes().calls_of("func_803E3588_s24")[0];
    EXPECT_EQ(overlay.a[0], 5u);
    EXPECT_EQ(overlay.a[1], 23u);
    const auto names = fakes().names();
    // Compares just the tail: the section's routine has to run before the scene reset, and the
    // reset before the restart.
    EXPECT_EQ(std::vector<std::string>(names.end() - 4, names.end()),
              (std::vector<std::string>{"func_80005BD0", "func_803E3588_s24", "func_8006D2FC", "process_exec"}));
    EXPECT_EQ(m.w(kProc + 8), 0x800344C0u);
}

TEST_F(TitleLoop, AnimationShowTicks32TimesThenRestartsWithAFreshFrame) {
    EXPECT_EQ(c.run_to_exit(func_80034DB4), "process_exec");
    std::vector<std::string> want = {"func_8000FAC0"};
    for (int i = 0; i < 32; ++i) {
        // The sleep comes first in each of the 32 rounds, so the animation step runs after the
        // tick it belongs to.
        want.insert(want.end(), {"func_8005A88C", "func_8000E184"});
    }
    want.push_back("process_exec");
    EXPECT_EQ(fakes().names(), want);
    EXPECT_EQ(fakes().ticks, 32u);
    // Here the frame pointer equals the stack pointer, not a value left by the last call, and the
    // process goes on at another entry than the title loop's restart point.
    expect_restart(0x80073F5C, kProc + 0x3A0);
}

TEST_F(TitleLoop, ClosingTextFixesThePictureAndScrollsTheCharactersText) {
    // The same character is scripted for two calls. It selects word 5 of the text table, at
    // 0x800B50C0 + 20, and is also passed on to func_80070F9C.
    fakes().script("func_800106B8", {5, 5});
    m.w(0x800B50C0 + 4 * 5) = kScript;
    put(kScript, std::string("A\0\xFF", 3));
    const std::vector<uint32_t> picture = {object_record(1), object_record(2)};
    write_object_list(m, kMain, picture);
    for (uint32_t o : picture) {
        // A nonzero start value, so the 0 expected afterwards proves that the routine cleared this
        // word in both picture objects.
        m.w(o + 0x0C) = 0x12345;
    }
    EXPECT_EQ(c.run_to_exit(func_800342CC), "process_exec");
    EXPECT_EQ(fakes().calls_of("func_80005A90")[0].a[0], 608u);
    EXPECT_EQ(fakes().calls_of("func_80008E30")[0].a[0], 37u);
    EXPECT_EQ(fakes().calls_of("func_80070F9C")[0].a[0], 5u);
    for (uint32_t o : picture) {
        EXPECT_EQ(m.w(o + 0x0C), 0u);
    }
    const FakeCall move = fakes().calls_of("func_8006DF8C")[0];
    EXPECT_EQ(move.a[0], kMain);
    // The picture is moved from the main list to another group before the text scrolls there.
    EXPECT_EQ(move.a[1], 0x80156AB8u);
    EXPECT_EQ(printed(), (std::vector<uint32_t>{kScript}));
    // Two ticks at the start, 19 for the single line and 192 at the end, 213 in all.
    EXPECT_EQ(fakes().ticks, 2u + 19 + 192);
    EXPECT_EQ(m.w(kProc + 8), 0x800344C0u);
}

}  // namespace
