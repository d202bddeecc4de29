// The script interpreter word by word with its step statuses, the drivers
// and their sleeps, the simple frame-script step, frames and anchors, the
// animation tick and the stream utilities, on scripts built in guest memory.
#include <gtest/gtest.h>

#include <functional>

#include "call.h"
#include "fakes.h"
#include "recompiled/funcs.h"
#include "zrv/overlays.h"

using namespace kit;

// Each test lays script words and frame records out at fixed guest addresses, runs one recompiled
// function through Caller, then reads back memory and the fakes' call log. The process block ties
// it together: its word at +0x418 names the animated object and its word at +0x41C is the stream,
// which the interpreter moves on as it consumes words. Script offsets count from the object's base
// at +0x58. Calls that leave the tested code end in fakes, and slept frames add up in
// fakes().ticks, so timing is checked as a number. SetUp has to run before a script is laid out,
// because it resets both the object fields and the fakes.
ZRV_FAKE(func_80080538)
ZRV_FAKE(func_800054A8)
ZRV_FAKE(func_800057C0)
ZRV_FAKE(func_80005760)
ZRV_FAKE(func_8006D5DC)
ZRV_FAKE(func_8000126C)
ZRV_FAKE_SLEEP(func_8005A88C)
ZRV_FAKE_NORETURN(func_80082B24)

namespace {

// The objects lie 0x1000 bytes apart, so their fields and the frame data at +0x60 cannot overlap.
// Script, references and records share kBase because scripts name them by offset: 0x300 means
// kBase + 0x300, which is kRef.
constexpr uint32_t kBlock = 0x80380000;
constexpr uint32_t kObj = 0x80390000;
constexpr uint32_t kCompanion = 0x80391000;
constexpr uint32_t kSecond = 0x80392000;
constexpr uint32_t kBase = 0x803A0000;
constexpr uint32_t kScript = kBase + 0x100;
// The full interpreter reaches a frame through two offsets. Word 0x304 in a script gives kRef2,
// the 0x410 held there gives kRecord2, and kBase is added both times.
constexpr uint32_t kRef = kBase + 0x300;     // a frame reference: holds 0x400
constexpr uint32_t kRef2 = kBase + 0x304;    // holds 0x410
constexpr uint32_t kRecord = kBase + 0x400;  // h 20, w 10, anchor (3, 5)
constexpr uint32_t kRecord2 = kBase + 0x410; // h 30, w 16, anchor (7, 9)
// Frame records in the form of an object's own frame data (+0x3C): image,
// height, width, hot spot x and y, anchor y and x.
constexpr uint32_t kHeader = kBase + 0x480;   // h 20, w 10, anchor (3, 5)
constexpr uint32_t kHeader2 = kBase + 0x4A0;  // h 30, w 16, anchor (7, 9)
// A guest address without code behind it. SetUp binds it to script_callback, and the row for word
// 6 puts it into the callback table.
constexpr uint32_t kCallback = 0x80041230;

}  // namespace

// The companion builder, as its own description has it: it reads the offset
// word the stream points at (and leaves the stream), makes the new object
// the process's animated object and answers v0 = 0.
ZRV_FAKE_DOING(func_8006DA14) {
    // The inner read fetches the stream address from the block, the outer one the word it points
    // at. Storing that word in the call record lets the row for word 11 prove that the stream
    // stood on the operand 0x777 when the builder was called.
    const uint32_t offset = zrv::mem_wu(rdram, zrv::mem_wu(rdram, kBlock + 0x41C));
    fakes().calls.back().stack[0] = offset;
    // This replaces the current object, so a caller that wants to go on with its own object has to
    // put +0x418 back. The row for word 11 checks for that.
    zrv::mem_wu(rdram, kBlock + 0x418) = kCompanion;
}

// Reached through a guest address rather than by name, which is why it has the recompiled
// signature and C linkage. It only logs the call, so a test can read the a0 it was given.
extern "C" void script_callback(uint8_t* rdram, zrv_context* ctx) {
    fakes().enter("callback", rdram, ctx);
    fakes().leave("callback", ctx);
}

namespace {

class Scripts : public testing::Test {
public:
    // InterpreterWords also calls this by hand before each row. It rewrites the fields listed here
    // and clears nothing else, so a value such as the index at +0x38 survives from row to row, and
    // a row that depends on one must set it.
    void SetUp() override {
        fakes().reset();
        zrv::overlays::add_loaded_function(int32_t(kCallback), script_callback);
        m.w(addr::kProcessCurrent) = kBlock;
        m.w(kBlock + 0x418) = kObj;
        for (uint32_t o : {kObj, kCompanion, kSecond}) {
            m.w(o + 0x58) = kBase;
            // The frame data pointer leads into the object itself. The full interpreter fills that
            // area at +0x60 when it shows a frame, whereas the simple step swaps the pointer for
            // another record.
            m.w(o + 0x3C) = o + 0x60;
            m.w(o + 0x34) = kRef;
            m.hu(o + 0x50) = 0;
        }
        // Word 10 and func_8000DC84 work with the object at +0x3BC, words 12 and 14 with the one
        // at +0x3C4.
        m.w(kBlock + 0x3BC) = kSecond;
        m.w(kBlock + 0x3C4) = kCompanion;
        m.w(kRef) = 0x400;
        m.w(kRef2) = 0x410;
        frame_record(kRecord, 0x1000, 20, 10, 3, 5);
        frame_record(kRecord2, 0x2000, 30, 16, 7, 9);
        header(kHeader, 0x3000, 20, 10, 3, 5);
        header(kHeader2, 0x4000, 30, 16, 7, 9);
    }
    // Anchor y comes first here, at +12, and x follows at +14. A frame_record has x first, at +8.
    // The hot spot at +8 and +10 is left unwritten.
    void header(uint32_t a, uint32_t image, uint16_t h, uint16_t w, uint16_t ax, uint16_t ay) {
        m.w(a) = image;
        m.hu(a + 4) = h;
        m.hu(a + 6) = w;
        m.hu(a + 12) = ay;
        m.hu(a + 14) = ax;
    }
    // The image is an offset too: 0x1000 in kRecord turns up in the object as kBase + 0x1000.
    void frame_record(uint32_t a, uint32_t image, uint16_t h, uint16_t w, uint16_t ax, uint16_t ay) {
        m.w(a) = image;
        m.hu(a + 4) = h;
        m.hu(a + 6) = w;
        m.hu(a + 8) = ax;
        m.hu(a + 10) = ay;
    }
    // The stream is set to kScript whatever `at` is, and also for an empty list. InterpreterWords
    // uses the empty form just to rewind the stream.
    void script(std::initializer_list<uint32_t> words, uint32_t at = kScript) {
        for (uint32_t w : words) {
            m.w(at) = w;
            at += 4;
        }
        m.w(kBlock + 0x41C) = kScript;
    }
    // Both halves go through uint16_t first, since a negative low half would otherwise be
    // sign-extended over the high one. halves(100, -20) is 0x0064FFEC.
    static uint32_t halves(int16_t hi, int16_t lo) { return uint32_t(uint16_t(hi)) << 16 | uint16_t(lo); }
    // Positions are 16.16 fixed point with the whole part in the upper half, so the halfword at
    // +0x14 is x without its fraction.
    int16_t x(uint32_t o) const { return m.h(o + 0x14); }
    int16_t y(uint32_t o) const { return m.h(o + 0x18); }
    uint32_t stream() const { return m.w(kBlock + 0x41C); }
    // Writes the full words and so clears the fractions. A test that needs a fraction has to store
    // it afterwards.
    void at(uint32_t o, int16_t px, int16_t py) {
        m.w(o + 0x14) = uint32_t(px) << 16;
        m.w(o + 0x18) = uint32_t(py) << 16;
    }

    // The order of these two matters: c is built from m, and members are initialised in the order
    // they are declared.
    GameMemory m;
    Caller c{m};
};

// One call of func_8000D408 runs through words until one ends the step: 0x4002 for a 0 word,
// 0x4001 for a shown frame, 0x8001 for the frame of word 5. Rows for words that do not end the
// step therefore carry a closing 0 and expect 0x4002.
TEST_F(Scripts, InterpreterWords) {
    struct Case {
        const char* what;
        std::vector<uint32_t> words;
        uint32_t status;
        std::function<void(Scripts&)> setup;
        std::function<void(Scripts&)> check;
    };
    auto none = [](Scripts&) {};
    const Case cases[] = {
        {"0 ends", {0}, 0x4002, none, [](Scripts& t) { EXPECT_EQ(t.stream(), kScript + 4); }},
        {"1 jumps", {1, 0x200}, 0x4002, [](Scripts& t) { t.m.w(kBase + 0x200) = 0; },
         [](Scripts& t) { EXPECT_EQ(t.stream(), kBase + 0x204); }},
        {"2 flips horizontally", {2, 0}, 0x4002, none, [](Scripts& t) {
             // Bit 0x10 of the display flags is the horizontal flip and 0x20 the vertical one. The
             // frame is taken again from the reference at +0x34: kRecord is 10 wide with anchor x
             // 3, so the flipped anchor is 10 - 3 = 7.
             EXPECT_EQ(t.m.hu(kObj + 0x50) & 0x30, 0x10u);
             EXPECT_EQ(t.m.h(kObj + 0x60 + 14), 7);  // anchor x = width - x
             EXPECT_EQ(t.m.h(kObj + 0x60 + 12), 5);
         }},
        {"3 moves by dx", {3, uint32_t(-7), 3, 50, 0}, 0x4002, none,
         [](Scripts& t) { EXPECT_EQ(t.x(kObj), 100 - 5 + 40); }},
        {"3 mirrored", {3, 50, 0}, 0x4002, [](Scripts& t) { t.m.hu(kObj + 0x50) = 0x10; },
         [](Scripts& t) { EXPECT_EQ(t.x(kObj), 60); }},
        {"4 moves by dx, dy", {4, halves(100, -20), 0}, 0x4002, none, [](Scripts& t) {
             // Script distances are scaled. The x values fit four fifths rounded toward zero (100
             // gives 80, 50 gives 40, -7 gives -5), while y keeps a larger share, -20 giving -17.
             EXPECT_EQ(t.x(kObj), 180);
             EXPECT_EQ(t.y(kObj), 50 - 17);
         }},
        {"5 frame, go on", {5, 0x304}, 0x8001, [](Scripts& t) {
             // The graphics data and the old slot get values of their own, so the check can tell
             // the slot passed in, 0x1234, from the 0x55 the cache answers.
             t.m.w(kObj + 0x5C) = 0x80395000;
             t.m.hu(kObj + 0x52) = 0x1234;
         }, [](Scripts& t) {
             EXPECT_EQ(t.m.w(kObj + 0x34), kRef2);
             EXPECT_EQ(t.m.w(kObj + 0x60), kBase + 0x2000);
             EXPECT_EQ(t.m.hu(kObj + 0x60 + 4), 30u);
             EXPECT_EQ(t.m.hu(kObj + 0x60 + 6), 16u);
             // Height sits in the upper half and width in the lower, 0x001E0010 here. The
             // visibility test for display objects reads its size from these same two halfwords.
             EXPECT_EQ(t.m.w(kObj + 0x48), (30u << 16) | 16u);
             EXPECT_EQ(t.m.hu(kObj + 0x52), 0x55u);  // the cache's slot
             // The cache: graphics data, image address, the slot held, 1.
             auto cache = fakes().calls_of("func_80080538").at(0);
             EXPECT_EQ(cache.a[0], 0x80395000u);
             EXPECT_EQ(cache.a[1], kBase + 0x2000);
             EXPECT_EQ(cache.a[2], 0x1234u);
             EXPECT_EQ(cache.a[3], 1u);
         }},
        {"6 callback", {6, 2, 6, 0, 0}, 0x4002, [](Scripts& t) { t.m.w(0x800A3530 + 8) = kCallback; },
         [](Scripts&) {
             // The operand indexes a table of words, so 2 picks the entry at +8. The second word 6
             // has operand 0 and must add no call. The assertion leaves the check before an empty
             // list is indexed.
             ASSERT_EQ(fakes().calls_of("callback").size(), 1u);
             EXPECT_EQ(fakes().calls_of("callback")[0].a[0], kObj);
         }},
        {"7 effect", {7, 0x12345, 0}, 0x4002, none,
         [](Scripts&) { EXPECT_EQ(fakes().calls_of("func_800054A8").at(0).a[0], 0x2345u); }},
        {"8 jumps on the index", {8, 3, 0x200}, 0x4002, [](Scripts& t) {
             // Word 8 compares its first operand with the halfword at +0x38. When they are equal
             // it jumps to the offset in the second operand, otherwise both are skipped and the
             // next word runs, which the following row shows with index 4.
             t.m.h(kObj + 0x38) = 3;
             t.m.w(kBase + 0x200) = 0;
         }, [](Scripts& t) { EXPECT_EQ(t.stream(), kBase + 0x204); }},
        {"8 skips on another index", {8, 3, 0x200, 0}, 0x4002, [](Scripts& t) { t.m.h(kObj + 0x38) = 4; },
         [](Scripts& t) { EXPECT_EQ(t.stream(), kScript + 16); }},
        {"9 flips vertically", {9, 0}, 0x4002, none, [](Scripts& t) {
             // Only the y anchor changes: the record is 20 high with anchor y 5, so it becomes 15.
             EXPECT_EQ(t.m.hu(kObj + 0x50) & 0x30, 0x20u);
             EXPECT_EQ(t.m.h(kObj + 0x60 + 12), 15);  // height - y
         }},
        {"10 places by the second object", {10, halves(10, 20), 0}, 0x4002,
         [](Scripts& t) { t.at(kSecond, 200, 60); }, [](Scripts& t) {
             // The result starts from the second object at (200, 60), not from the object's own
             // (100, 50). The scaled operands 8 and 17 are added, and the mirrored row below
             // subtracts the 8 instead.
             EXPECT_EQ(t.x(kObj), 208);
             EXPECT_EQ(t.y(kObj), 77);
         }},
        {"10 mirrored", {10, halves(10, 20), 0}, 0x4002, [](Scripts& t) {
             t.at(kSecond, 200, 60);
             t.m.hu(kObj + 0x50) = 0x10;
         }, [](Scripts& t) { EXPECT_EQ(t.x(kObj), 192); }},
        {"11 companion", {11, 0x777, 0}, 0x4002, [](Scripts& t) {
             // The index and graphics data must reach the companion and its builder. SetUp has
             // already stored kCompanion at +0x3C4, so the link is cleared here to show that word
             // 11 writes it.
             t.m.h(kObj + 0x38) = 9;
             t.m.w(kObj + 0x5C) = 0x80395000;
             t.m.w(kBlock + 0x3C4) = 0;
         }, [](Scripts& t) {
             auto build = fakes().calls_of("func_8006DA14").at(0);
             EXPECT_EQ(build.a[0], 0x80395000u);
             EXPECT_EQ(build.a[1], kBase);
             EXPECT_EQ(build.stack[0], 0x777u);  // the word it read
             // The builder made the companion current. The interpreter has to restore the object,
             // or the words after this one would act on the companion.
             EXPECT_EQ(t.m.w(kBlock + 0x418), kObj);
             EXPECT_EQ(t.m.h(kCompanion + 0x38), 9);
             // The halfword at +0x1C is the priority by which func_8000126C orders a list.
             EXPECT_EQ(t.m.h(kCompanion + 0x1C), 81);
             EXPECT_EQ(t.x(kCompanion), 100);
             EXPECT_EQ(t.y(kCompanion), 50);
             auto link = fakes().calls_of("func_8000126C").at(0);
             EXPECT_EQ(link.a[0], kCompanion);
             EXPECT_EQ(link.a[1], 0x80156A70u);
             EXPECT_EQ(t.m.w(kBlock + 0x3C4), kCompanion);
             EXPECT_EQ(t.stream(), kScript + 12);  // the operand consumed
         }},
        {"12 acts on the companion, then goes on", {12, 3, 50, 0x300, 0}, 0x4002, none, [](Scripts& t) {
             // The words after 12 belong to the companion up to and including a shown frame: the
             // move of 50, scaled to 40, and frame 0x300. The last 0 then ends the step for the
             // object itself, whose x stays 100.
             EXPECT_EQ(t.x(kCompanion), 140);
             EXPECT_EQ(t.y(kCompanion), 50);
             EXPECT_EQ(t.m.w(kCompanion + 0x34), kRef);
             EXPECT_EQ(t.x(kObj), 100);
             EXPECT_EQ(t.stream(), kScript + 20);
         }},
        {"13 graphics data", {13, 0}, 0x4002, none, [](Scripts& t) {
             // Word 13 takes no operand here: a0 is the object's base and the following 0 already
             // ends the step. The simple frame-script step does read an operand for its 13.
             auto call = fakes().calls_of("func_8006D5DC").at(0);
             EXPECT_EQ(call.a[0], kBase);
             EXPECT_EQ(call.a[1], kObj);
             // The loop stored 1 in this halfword beforehand, so 0x21 shows that a bit was added
             // and the old one kept.
             EXPECT_EQ(t.m.hu(kBlock + 0x3FA), 0x21u);
         }},
        {"14 acts on the companion and ends the step", {14, 0x304, 0}, 0x4001, none, [](Scripts& t) {
             // Unlike word 12, this returns once the companion's frame is shown. The stream is
             // left on the 0, which is not consumed.
             EXPECT_EQ(t.m.w(kCompanion + 0x34), kRef2);
             EXPECT_EQ(t.stream(), kScript + 8);
         }},
        {"15 sound", {15, 0x10007, 0}, 0x4002, none, [](Scripts&) {
             // Just the low 16 bits of the operand count, so 0x10007 asks both functions for 7.
             // The effect row cuts 0x12345 to 0x2345 in the same way.
             EXPECT_EQ(fakes().calls_of("func_800057C0").at(0).a[0], 7u);
             EXPECT_EQ(fakes().calls_of("func_80005760").at(0).a[0], 7u);
         }},
        {"a frame reference", {0x300}, 0x4001, none, [](Scripts& t) {
             // Words 0 to 15 are commands and larger ones are offsets. The row with 16 checks the
             // boundary: its reference is kBase + 16.
             EXPECT_EQ(t.m.w(kObj + 0x34), kRef);
             EXPECT_EQ(t.m.w(kObj + 0x60), kBase + 0x1000);
             EXPECT_EQ(t.stream(), kScript + 4);
         }},
        {"16 is a frame reference", {16}, 0x4001, [](Scripts& t) { t.m.w(kBase + 16) = 0x410; },
         [](Scripts& t) { EXPECT_EQ(t.m.w(kObj + 0x34), kBase + 16); }},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        SetUp();
        // This has to follow SetUp, which resets the fakes and would drop the queued answers.
        fakes().script("func_80080538", {0x55, 0x55, 0x55});
        at(kObj, 100, 50);
        m.hu(kBlock + 0x3FA) = 1;
        k.setup(*this);
        // script() takes an initializer list and k.words is a vector, so this call only rewinds
        // the stream and the loop below stores the words.
        script({});
        uint32_t a = kScript;
        for (uint32_t w : k.words) {
            m.w(a) = w;
            a += 4;
        }
        EXPECT_EQ(c.call(func_8000D408, {kObj}), k.status);
        k.check(*this);
    }
}

TEST_F(Scripts, RunToEndSleepsAfterShownFrames) {
    // The run takes four steps. Frame 0x300 sleeps, the frame of word 5 goes on without a sleep,
    // the next 0x300 sleeps, and the jump reaches the 0 at 0x120, which ends the run without one.
    // That makes two sleeps of 2 frames, 4 ticks.
    script({0x300, 5, 0x300, 0x300, 1, 0x120});
    m.w(kBase + 0x120) = 0;
    c.call(func_8000DB98, {2});
    auto sleeps = fakes().calls_of("func_8005A88C");
    ASSERT_EQ(sleeps.size(), 2u);
    EXPECT_EQ(sleeps[0].a[0], 2u);
    EXPECT_EQ(fakes().ticks, 4u);
    EXPECT_EQ(stream(), kBase + 0x124);
}

TEST_F(Scripts, SelectingScriptsFromTheTwoTables) {
    // Two tables of script offsets start at the base, the second 360 bytes after the first. Entry
    // 3 leads to a script with one frame in the first table and with two in the second, so the
    // tick counts tell which table was used.
    m.w(kBase + 4 * 3) = 0x100;
    m.w(kBase + 360 + 4 * 3) = 0x180;
    m.w(kBase + 0x100) = 0x300;
    m.w(kBase + 0x104) = 0;
    m.w(kBase + 0x180) = 0x300;
    m.w(kBase + 0x184) = 0x300;
    m.w(kBase + 0x188) = 0;
    c.call(func_8000D98C, {1, 3});
    EXPECT_EQ(stream(), kBase + 0x108);
    EXPECT_EQ(fakes().ticks, 1u);
    fakes().reset();
    c.call(func_8000D9CC, {1, 3});
    EXPECT_EQ(stream(), kBase + 0x18C);
    EXPECT_EQ(fakes().ticks, 2u);
    // One step after skipping a0 words.
    EXPECT_EQ(c.call(func_8000DA0C, {1, 3}), 0x4002u);
    // Skipping one word of script 0x180 leaves its second frame, hence 0x4001. The one-frame
    // script above is already on its 0 by then and answers 0x4002.
    EXPECT_EQ(c.call(func_8000DAC4, {1, 3}), 0x4001u);
    EXPECT_EQ(stream(), kBase + 0x188);
}

TEST_F(Scripts, LimitedRunsAndBackwardsPlay) {
    // a0 = frames after each step, a1 = the step limit.
    script({0x300, 0x300, 0x300, 0x300, 0});
    // Three steps of 2 frames make 6 ticks, and the stream stops before the fourth frame although
    // the script has not ended.
    c.call(func_8000E0C0, {2, 3});
    EXPECT_EQ(fakes().ticks, 6u);
    EXPECT_EQ(stream(), kScript + 12);

    // Backwards: references 0x308, 0x304, 0x300 (last first), each held 2
    // frames, the first one too.
    fakes().reset();
    script({0x300, 0x304, 0x308, 0});
    // SetUp fills the references at 0x300 and 0x304, so the third one needs its record offset
    // here.
    m.w(kBase + 0x308) = 0x400;
    std::vector<uint32_t> refs;
    // The hook reads +0x34 at the moment the image is requested, so it collects the frames in the
    // order shown. The new reference must be stored before the cache is called.
    fakes().on("func_80080538", [&](uint8_t* rdram, zrv_context*) { refs.push_back(zrv::mem_wu(rdram, kObj + 0x34)); });
    c.call(func_8000E004, {kObj, 2});
    EXPECT_EQ(refs, (std::vector<uint32_t>{kBase + 0x308, kBase + 0x304, kBase + 0x300}));
    EXPECT_EQ(fakes().ticks, 6u);
    // In this use +0x440 holds the start of the script. The linked-process test keeps an object in
    // the same word, so the two uses cannot overlap in one process.
    EXPECT_EQ(m.w(kBlock + 0x440), kScript);

    // A negative index keeps the present script; another selects it.
    m.w(kBase + 360 + 4 * 2) = 0x100;
    // 0xFFFF is -1 as a signed halfword. The one frame is held for a0 = 3 frames, so both rows end
    // at 3 ticks.
    for (const auto& [index, played] : {std::pair{0xFFFFu, kScript}, std::pair{2u, kBase + 0x100}}) {
        fakes().reset();
        script({0x300, 0});
        m.w(kBase + 0x100) = 0x304;
        m.w(kBase + 0x104) = 0;
        c.call(func_8000DFA8, {3, index});
        EXPECT_EQ(m.w(kBlock + 0x440), played);
        EXPECT_EQ(fakes().ticks, 3u);
    }
}

TEST_F(Scripts, AnimationTickCountsThePeriodDown) {
    m.w(kObj + 0x24) = 2;  // the full interpreter
    script({0x300, 0x300, 0x300, 0x300, 0});
    c.call(func_8000E13C, {2});
    // The period goes to +0x3F2 and the running count to +0x3F4. For a period of 2 the count
    // starts at 1, so the very first tick steps.
    EXPECT_EQ(m.hu(kBlock + 0x3F2), 2u);
    EXPECT_EQ(m.hu(kBlock + 0x3F4), 1u);
    std::vector<uint32_t> streams;
    for (int i = 0; i < 5; ++i) {
        c.call(func_8000E184);
        streams.push_back(stream() - kScript);
    }
    // Ticks 1, 3 and 5 step and the two between only count down, so each stream position up to the
    // last appears twice.
    EXPECT_EQ(streams, (std::vector<uint32_t>{4, 4, 8, 8, 12}));
    // 4095 is only a long countdown: the tick still counts it down.
    c.call(func_8000E13C, {4095});
    EXPECT_EQ(m.hu(kBlock + 0x3F4), 4095u);
    // These ticks take the count from 4095 to 1, one short of the next step.
    for (int i = 0; i < 4094; ++i) {
        c.call(func_8000E184);
    }
    EXPECT_EQ(stream() - kScript, 12u);
    c.call(func_8000E184);
    EXPECT_EQ(stream() - kScript, 16u);
    // A stream on its 0 word is not stepped.
    c.call(func_8000E13C, {1});
    // With a period of 1 this tick would be due, so an unchanged stream shows that the 0 word
    // holds it back.
    c.call(func_8000E184);
    EXPECT_EQ(stream() - kScript, 16u);
}

TEST_F(Scripts, SimpleFrameScriptStep) {
    at(kObj, 100, 50);
    m.w(kObj + 0x3C) = kHeader;  // anchor (3, 5)
    // frame kHeader2 (offset 0x4A0), move 10 at once, frame kHeader2, then
    // frame kHeader and the end.
    script({0x4A0, 3, 10, 0x4A0, 0x480, 0});
    // This script's offsets lead straight to frame headers, with no reference word between. One
    // call consumes four words: a frame, the move with its operand, and a frame again. It stops
    // before 0x480.
    EXPECT_EQ(c.call(func_8000E20C, {kObj}), 0x4000u);
    // The position shifts against the anchor so that their sum stays put: 100 + 3 = 96 + 7. The
    // move of 10 then adds its scaled 8, giving 104.
    EXPECT_EQ(x(kObj), 100 + 3 - 7 + 8);  // anchor 3 -> 7, then the move
    EXPECT_EQ(y(kObj), 50 + 5 - 9);
    EXPECT_EQ(m.w(kObj + 0x3C), kHeader2);
    EXPECT_EQ(stream(), kScript + 16);
    // The last frame before a 0 is reported as 0x8000, with the stream still on that 0.
    EXPECT_EQ(c.call(func_8000E20C, {kObj}), 0x8000u);
    EXPECT_EQ(stream(), kScript + 20);  // on the 0 word
    EXPECT_EQ(m.w(kObj + 0x3C), kHeader);
    // The image: graphics data, base + image offset, the slot held, 1.
    auto cache = fakes().calls_of("func_80080538").back();
    EXPECT_EQ(cache.a[1], kBase + 0x3000);
    EXPECT_EQ(cache.a[3], 1u);

    script({0x4A0, 3, 10, 0x4A0, 0x480, 0});
    // Both steps are followed by one frame of sleep, the closing one included. Unlike a single
    // step, the run moves the stream past the 0.
    c.call(func_8000E59C, {1});
    EXPECT_EQ(stream(), kScript + 24);
    EXPECT_EQ(fakes().ticks, 2u);

    // 13 gives graphics data; 2 halts the game with code 13.
    script({13, 0x5000, 1, 0x200});
    m.w(kBase + 0x200) = 2;
    // The function is called directly because the fake for func_80082B24 does not return: it
    // throws GuestExit, which is caught here. ADD_FAILURE does not leave the test, so the graphics
    // data check still runs.
    c.prepare({kObj});
    try {
        func_8000E20C(m.rdram(), &c.ctx());
        ADD_FAILURE() << "no halt";
    } catch (const GuestExit& e) {
        EXPECT_EQ(e.a0, 13u);
    }
    // The operand is passed on as it stands, while image offsets have the base added.
    EXPECT_EQ(fakes().calls_of("func_8006D5DC").at(0).a[0], 0x5000u);
}

TEST_F(Scripts, SettingAFrameKeepsTheAnchorInPlace) {
    // func_8000E61C(mode, record, display flags) acts on the process's
    // animated object, whatever a0 holds.
    at(kObj, 100, 50);
    m.w(kObj + 0x3C) = kHeader;
    c.call(func_8000E61C, {0, kHeader2, 0x10});
    EXPECT_EQ(m.w(kObj + 0x3C), kHeader2);
    EXPECT_EQ(m.hu(kObj + 0x50), 0x10u);
    // The sum of position and anchor is kept: 100 + 3 - 7 = 96, and 50 + 5 - 9 = 46 for y. The
    // anchor is not mirrored for this, even though flag 0x10 is being set.
    EXPECT_EQ(x(kObj), 96);
    EXPECT_EQ(y(kObj), 46);
    // The new anchor is also kept in the block as 16.16 fixed point.
    EXPECT_EQ(m.w(kBlock + 0x438), 7u << 16);
    EXPECT_EQ(m.w(kBlock + 0x43C), 9u << 16);

    // The mirror: the bit toggled and the same record shown again.
    fakes().reset();
    c.call(func_8000E564, {kObj});
    EXPECT_EQ(m.hu(kObj + 0x50), 0u);
    EXPECT_EQ(m.w(kObj + 0x3C), kHeader2);
    // The record is the same before and after, so its anchor cancels out and x does not move.
    EXPECT_EQ(x(kObj), 96);
    EXPECT_EQ(fakes().calls_of("func_80080538").at(0).a[1], kBase + 0x4000);
}

TEST_F(Scripts, GeometryAndEdges) {
    constexpr uint32_t fd = kObj + 0x60;
    // Writes straight into the object's frame data, which the queries find through the +0x3C
    // pointer from SetUp.
    auto frame = [&](int16_t px, int16_t py, int16_t ax, int16_t ay) {
        at(kObj, px, py);
        m.hu(fd + 4) = 30;   // height
        m.hu(fd + 6) = 16;   // width
        m.h(fd + 12) = ay;
        m.h(fd + 14) = ax;
    };
    struct Edge {
        zrv_func_t* query;
        int16_t px, py, ax, ay;
        int32_t edge;
    };
    const Edge edges[] = {
        {func_8000DE80, 100, 50, 7, 9, 41},         // top: y - anchor y
        {func_8000DEB0, 100, 50, 7, 9, 71},         // bottom: y + height - anchor y
        {func_8000DEE4, 100, 50, 7, 9, 93},         // left: x - anchor x
        {func_8000DF14, 100, 50, 7, 9, 109},        // right: x + width - anchor x
        {func_8000DE80, 0, 32767, 0, -16, 0x7FFF},  // at most 0x7FFF
        {func_8000DEE4, 32767, 0, -16, 0, 0x7FFF},
        {func_8000DEB0, 0, -100, 0, 9, 0},          // at least 0
        {func_8000DF14, -10000, 0, 7, 0, -5000},    // at least -5000
    };
    for (const Edge& e : edges) {
        frame(e.px, e.py, e.ax, e.ay);
        // v0 is compared as signed because an edge can be negative. The last row computes -10000 +
        // 16 - 7 = -9991 and is held at -5000; the bottom edge -100 + 30 - 9 = -79 is held at 0.
        EXPECT_EQ(int32_t(c.call(e.query, {kObj})), e.edge) << e.px << "," << e.py;
    }

    // The bottom edge onto ground_y.
    frame(100, 50, 7, 9);
    m.h(0x802576CE) = 200;
    c.call(func_8000DD04, {kObj});
    // The bottom edge is y + 30 - 9, so it meets 200 at y = 179.
    EXPECT_EQ(y(kObj), 179);

    // A move by halfwords, mirrored by the facing; v0 = the new y and the
    // arguments in the caller's slots.
    at(kObj, 100, 50);
    m.hu(kObj + 0x50) = 0x10;
    // The low halves are dx 5 and dy -1, and the mirror turns dx around. This move is not scaled
    // as script moves are: 5 stays 5, giving (95, 49).
    EXPECT_EQ(c.call(func_8000DD3C, {kObj, 0x10005, 0xFFFF}), 49u);
    EXPECT_EQ(x(kObj), 95);
    EXPECT_EQ(m.w(Caller::kFrameSp + 4), 0x10005u);
    EXPECT_EQ(m.w(Caller::kFrameSp + 8), 0xFFFFu);
}

TEST_F(Scripts, PuttingOneObjectOnAnother) {
    // func_8000DD94(source a0, target a1).
    struct Case {
        const char* what;
        uint32_t target_flags;
        uint16_t source_display, target_display;
        int16_t x, y;
        uint16_t display;
        bool turned;
    };
    // The target's frame: width 16, hot spot (4, 6).
    const Case cases[] = {
        {"plain target", 0, 0x00, 0x40, 200 - 4, 80 + 6, 0x40, false},
        {"plain target takes the mirror", 0, 0x30, 0x00, 200 - 12, 80 + 6, 0x10, false},
        {"plain target flipped", 0, 0x00, 0x20, 200 - 4, 80 - 6, 0x20, false},
        {"script-driven, same facing", 2, 0x10, 0x10, 200, 80, 0x10, false},
        {"script-driven, turned", 2, 0x10, 0x00, 200, 80, 0x10, true},
    };
    // The target takes the source's 0x10 bit and keeps its other display flags. A plain target is
    // shifted by its hot spot, with x measured from the other side when mirrored (16 - 4 = 12) and
    // y negated under 0x20. A script-driven one gets the exact position.
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        fakes().reset();
        at(kObj, 200, 80);
        at(kSecond, 7, 8);
        m.hu(kObj + 0x50) = k.source_display;
        m.hu(kSecond + 0x50) = k.target_display;
        m.w(kSecond + 0x24) = k.target_flags;
        m.w(kSecond + 0x3C) = kSecond + 0x60;
        m.hu(kSecond + 0x60 + 6) = 16;
        m.hu(kSecond + 0x60 + 8) = 4;
        m.hu(kSecond + 0x60 + 10) = 6;
        // Stored after at(), which clears the fraction. Finding it in the target shows that the
        // whole fixed-point word is carried over.
        m.hu(kObj + 0x16) = 0x1234;  // the fractions go along
        c.call(func_8000DD94, {kObj, kSecond});
        EXPECT_EQ(x(kSecond), k.x);
        EXPECT_EQ(y(kSecond), k.y);
        EXPECT_EQ(m.hu(kSecond + 0x16), 0x1234u);
        EXPECT_EQ(m.hu(kSecond + 0x50), k.display);
        // The image is requested again only where a script-driven target changes its facing.
        EXPECT_EQ(fakes().calls_of("func_80080538").size(), k.turned ? 1u : 0u);
        EXPECT_EQ(m.hu(kObj + 0x50), k.source_display);
    }
}

TEST_F(Scripts, StreamUtilities) {
    script({1, 2, 0, 3, 0, 4, 5, 0});
    EXPECT_EQ(c.call(func_8000D1A4), 0u);
    // The stream lands just past the next 0: the words 1, 2, 0 take 12 bytes.
    EXPECT_EQ(stream(), kScript + 12);
    script({1, 2, 0, 3, 0, 4, 5, 0});
    c.call(func_8000D1F4, {0x10003});  // the low 16 bits count
    // Lists are counted from 1, so 3 skips the two lists before it, five words in all. An argument
    // of 1 leaves the stream alone.
    EXPECT_EQ(stream(), kScript + 20);
    EXPECT_EQ(c.call(func_8000D244), kScript + 24);
    EXPECT_EQ(stream(), kScript + 24);
    script({1, 2, 0});
    c.call(func_8000D1F4, {1});
    EXPECT_EQ(stream(), kScript);
    // k = 0 skips 65535 lists (here 0 words, one each).
    m.w(kBlock + 0x41C) = 0x80500000;
    // The wrapped count walks from 0x80500000 up to 0x8053FFFC, so that stretch of guest memory
    // must hold zeros.
    c.call(func_8000D1F4, {0});
    EXPECT_EQ(stream(), 0x80500000u + 4 * 65535);

    // The table by a0's low 16 bits, the index signed 16 bits; v0 = stream.
    m.w(kBase + 4 * 2) = 0x100;
    m.w(kBase + 360 + 4 * 2) = 0x180;
    // Index -1 of the second table falls on the word before it, which is still entry 89 of the
    // first.
    m.w(kBase + 360 - 4) = 0x1C0;
    struct Select {
        uint32_t a0, a1, stream;
    };
    // The last two rows set bits that must be ignored: 0x10000 still selects the first table and
    // 0xFFFF0002 is index 2, while 0xFFFF counts as -1.
    for (const Select& k : {Select{0, 2, kBase + 0x100}, Select{1, 2, kBase + 0x180},
                            Select{0x10000, 0xFFFF0002, kBase + 0x100}, Select{1, 0xFFFF, kBase + 0x1C0}}) {
        EXPECT_EQ(c.call(func_8000F910, {k.a0, k.a1}), k.stream) << k.a0 << " " << k.a1;
        EXPECT_EQ(stream(), k.stream);
    }
}

TEST_F(Scripts, LinkedProcessAndSecondObjectSteps) {
    constexpr uint32_t kLinked = 0x80384000;
    constexpr uint32_t kEffect = 0x80393000;
    m.w(kEffect + 0x58) = kBase;
    m.w(kEffect + 0x3C) = kEffect + 0x60;
    m.w(kBlock + 0x3C0) = kLinked;
    m.w(kBlock + 0x440) = kEffect;
    m.w(kLinked + 0x418) = kSecond;
    m.w(kLinked + 0x41C) = kBase + 0x500;
    // The own script shows a frame; the effect script at +0x444 has ended.
    m.w(kBlock + 0x444) = kBase + 0x600;
    m.w(kBase + 0x600) = 0;
    script({0x300, 0});
    std::vector<uint32_t> currents;
    // Records which process is current whenever an image is requested. One entry is expected,
    // since the effect script shows no frame in this step.
    fakes().on("func_80080538", [&](uint8_t* rdram, zrv_context*) {
        currents.push_back(zrv::mem_wu(rdram, addr::kProcessCurrent));
    });
    // Both scripts advance: the own one on its object shows a frame, then the one at +0x444 runs
    // on the object at +0x440 and meets its 0. The linked process keeps its stream.
    EXPECT_EQ(c.call(func_8000E3CC), 0x4002u);  // the second step's status
    EXPECT_EQ(m.w(kObj + 0x34), kRef);
    EXPECT_EQ(m.w(kBlock + 0x444), kBase + 0x604);
    EXPECT_EQ(m.w(kLinked + 0x41C), kBase + 0x500);
    EXPECT_EQ(m.w(addr::kProcessCurrent), kBlock);
    EXPECT_EQ(currents, (std::vector<uint32_t>{kBlock}));

    // Both together until the effect script ends, a0 frames between steps.
    fakes().reset();
    script({0x300, 0x300, 0x300, 0});
    m.w(kBlock + 0x444) = kBase + 0x600;
    m.w(kBase + 0x600) = 0x304;
    m.w(kBase + 0x604) = 0x304;
    m.w(kBase + 0x608) = 0;
    // Two rounds show a frame in both scripts and sleep 3 frames each. In the third the own script
    // still shows its last frame, but the effect script ends, so no sleep follows and the stream
    // is at +12.
    c.call(func_8000DC24, {3});
    EXPECT_EQ(fakes().ticks, 6u);
    EXPECT_EQ(m.w(kEffect + 0x34), kRef2);
    EXPECT_EQ(m.w(kBlock + 0x444), kBase + 0x60C);
    EXPECT_EQ(stream(), kScript + 12);

    // The script at +0x444 played to its end on the second object.
    fakes().reset();
    // The 0 at kBase + 0x608 remains from the run above and ends this one. Two frames held for 2
    // make 4 ticks, and the own stream and object must come out unchanged.
    m.w(kBlock + 0x444) = kBase + 0x600;
    m.w(kBase + 0x600) = 0x300;
    m.w(kBase + 0x604) = 0x304;
    c.call(func_8000DC84, {2});
    EXPECT_EQ(m.w(kSecond + 0x34), kRef2);
    EXPECT_EQ(m.w(kBlock + 0x444), kBase + 0x60C);
    EXPECT_EQ(fakes().ticks, 4u);
    EXPECT_EQ(stream(), kScript + 12);
    EXPECT_EQ(m.w(kBlock + 0x418), kObj);

    // func_8000DA0C for the linked process: its script 3, 1 word on.
    m.w(kBase + 4 * 3) = 0x700;
    m.w(kBase + 0x700) = 0x300;
    m.w(kBase + 0x704) = 0x304;
    // The linked process is made current for the step and the caller's put back after it. One word
    // is skipped, then 0x304 is shown on the linked object.
    EXPECT_EQ(c.call(func_8000DA70, {1, 3}), 0x4001u);
    EXPECT_EQ(m.w(kSecond + 0x34), kRef2);
    EXPECT_EQ(m.w(kLinked + 0x41C), kBase + 0x708);
    EXPECT_EQ(m.w(addr::kProcessCurrent), kBlock);
    // func_8000DB28: a negative a0 keeps the linked process's script.
    m.w(kLinked + 0x41C) = kBase + 0x700;
    EXPECT_EQ(c.call(func_8000DB28, {0xFFFF}), 0x4001u);
    EXPECT_EQ(m.w(kLinked + 0x41C), kBase + 0x704);
    // Index 3 starts the script over at 0x700, so the stream ends at 0x704 again. Had the script
    // merely gone on, it would be at 0x708.
    EXPECT_EQ(c.call(func_8000DB28, {3}), 0x4001u);
    EXPECT_EQ(m.w(kLinked + 0x41C), kBase + 0x704);
    EXPECT_EQ(m.w(addr::kProcessCurrent), kBlock);
}

}  // namespace
