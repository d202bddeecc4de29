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

ZRV_FAKE(func_80080538)
ZRV_FAKE(func_800054A8)
ZRV_FAKE(func_800057C0)
ZRV_FAKE(func_80005760)
ZRV_FAKE(func_8006D5DC)
ZRV_FAKE(func_8000126C)
ZRV_FAKE_SLEEP(func_8005A88C)
ZRV_FAKE_NORETURN(func_80082B24)

namespace {

// The block and the objects are at least 0x1000 bytes apart, so that their fields, which reach
// past 0x440 in the block, do not overlap.
constexpr uint32_t kBlock = 0x80380000;
constexpr uint32_t kObj = 0x80390000;
constexpr uint32_t kCompanion = 0x80391000;
constexpr uint32_t kSecond = 0x80392000;
// Offsets in scripts count from here. The word 0x300 names kRef, which holds 0x400, which names
// kRecord, whose image offset 0x1000 becomes kBase + 0x1000 in the object.
constexpr uint32_t kBase = 0x803A0000;
constexpr uint32_t kScript = kBase + 0x100;
constexpr uint32_t kRef = kBase + 0x300;     // a frame reference: holds 0x400
constexpr uint32_t kRef2 = kBase + 0x304;    // holds 0x410
constexpr uint32_t kRecord = kBase + 0x400;  // h 20, w 10, anchor (3, 5)
constexpr uint32_t kRecord2 = kBase + 0x410; // h 30, w 16, anchor (7, 9)
constexpr uint32_t kCallback = 0x80041230;

}  // namespace

// The companion builder reads its offset word from the script itself.
extern "C" void func_8006DA14(uint8_t* rdram, zrv_context* ctx) {
    fakes().enter("func_8006DA14", rdram, ctx);
    // Reads the operand at the stream position and moves the stream past it. Without the step the
    // interpreter would take the operand for its next script word.
    const uint32_t p = zrv::mem_wu(rdram, kBlock + 0x41C);
    // enter has just added this call's record, so back() is that record. The operand goes into
    // a[1], where the test for word 11 looks for it.
    fakes().calls.back().a[1] = zrv::mem_wu(rdram, p);
    zrv::mem_wu(rdram, kBlock + 0x41C) = p + 4;
    fakes().leave("func_8006DA14", ctx);
    ctx->r2 = sx(kCompanion);
}

// Not called by name: SetUp registers it at kCallback, and the interpreter reaches it through the
// guest address in its callback table.
extern "C" void script_callback(uint8_t* rdram, zrv_context* ctx) {
    fakes().enter("callback", rdram, ctx);
    fakes().leave("callback", ctx);
}

namespace {

class Scripts : public testing::Test {
public:
    void SetUp() override {
        fakes().reset();
        zrv::overlays::add_loaded_function(int32_t(kCallback), script_callback);
        m.w(addr::kProcessCurrent) = kBlock;
        m.w(kBlock + 0x418) = kObj;
        // Each object gets its base address at +0x58, a pointer at +0x3C to its frame data at
        // +0x60, its current frame reference at +0x34 and cleared flags at +0x50.
        for (uint32_t o : {kObj, kCompanion, kSecond}) {
            m.w(o + 0x58) = kBase;
            m.w(o + 0x3C) = o + 0x60;
            m.w(o + 0x34) = kRef;
            m.hu(o + 0x50) = 0;
        }
        m.w(kBlock + 0x3BC) = kSecond;
        m.w(kBlock + 0x3C4) = kCompanion;
        m.w(kRef) = 0x400;
        m.w(kRef2) = 0x410;
        frame_record(kRecord, 0x1000, 20, 10, 3, 5);
        frame_record(kRecord2, 0x2000, 30, 16, 7, 9);
    }
    // A record stores anchor x at +8 and y at +10. The object's frame data has them the other way
    // round: y at +12 and x at +14.
    void frame_record(uint32_t a, uint32_t image, uint16_t h, uint16_t w, uint16_t ax, uint16_t ay) {
        m.w(a) = image;
        m.hu(a + 4) = h;
        m.hu(a + 6) = w;
        m.hu(a + 8) = ax;
        m.hu(a + 10) = ay;
    }
    // Writes the words from at onwards but always points the stream at kScript, so script({}) only
    // rewinds the stream.
    void script(std::initializer_list<uint32_t> words, uint32_t at = kScript) {
        for (uint32_t w : words) {
            m.w(at) = w;
            at += 4;
        }
        m.w(kBlock + 0x41C) = kScript;
    }
    // The low half goes through uint16_t so that a negative value does not spill into the high
    // half: halves(100, -20) is 0x0064FFEC.
    static uint32_t halves(int16_t hi, int16_t lo) { return uint32_t(uint16_t(hi)) << 16 | uint16_t(lo); }
    // Positions are 16.16 fixed point and the guest is big-endian, so the halfword at the field's
    // own address is the whole part.
    int16_t x(uint32_t o) const { return m.h(o + 0x14); }
    int16_t y(uint32_t o) const { return m.h(o + 0x18); }
    uint32_t stream() const { return m.w(kBlock + 0x41C); }
    void at(uint32_t o, int16_t px, int16_t py) {
        m.w(o + 0x14) = uint32_t(px) << 16;
        m.w(o + 0x18) = uint32_t(py) << 16;
    }

    GameMemory m;
    Caller c{m};
};

// Commands are 0 to 15; 16 is the first word taken as a frame reference. The statuses tell the
// driver how the step stopped: 0x4002 at the end of the script, 0x4001 after a frame to be shown,
// 0x8001 after a frame set by word 5, which goes on. Horizontal moves are scaled by four fifths
// and cut toward zero, so 50 gives 40 and -7 gives -5; a vertical 20 gives 17.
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
             // 0x10 is the horizontal flip and 0x20 the vertical one. Flipping replaces the anchor
             // by its distance from the other side: width 10 - 3 = 7.
             EXPECT_EQ(t.m.hu(kObj + 0x50) & 0x30, 0x10u);
             EXPECT_EQ(t.m.h(kObj + 0x60 + 14), 7);  // anchor x = width - x
             EXPECT_EQ(t.m.h(kObj + 0x60 + 12), 5);
         }},
        {"3 moves by dx", {3, uint32_t(-7), 3, 50, 0}, 0x4002, none,
         [](Scripts& t) { EXPECT_EQ(t.x(kObj), 100 - 5 + 40); }},
        {"3 mirrored", {3, 50, 0}, 0x4002, [](Scripts& t) { t.m.hu(kObj + 0x50) = 0x10; },
         [](Scripts& t) { EXPECT_EQ(t.x(kObj), 60); }},
        {"4 moves by dx, dy", {4, halves(100, -20), 0}, 0x4002, none, [](Scripts& t) {
             EXPECT_EQ(t.x(kObj), 180);
             EXPECT_EQ(t.y(kObj), 50 - 17);
         }},
        {"5 frame, go on", {5, 0x304}, 0x8001, none, [](Scripts& t) {
             EXPECT_EQ(t.m.w(kObj + 0x34), kRef2);
             EXPECT_EQ(t.m.w(kObj + 0x60), kBase + 0x2000);
             EXPECT_EQ(t.m.hu(kObj + 0x60 + 4), 30u);
             EXPECT_EQ(t.m.hu(kObj + 0x60 + 6), 16u);
             EXPECT_EQ(t.m.w(kObj + 0x48), (30u << 16) | 16u);
             EXPECT_EQ(t.m.hu(kObj + 0x52), 0x55u);  // the cache's slot
         }},
        {"6 callback", {6, 2, 6, 0, 0}, 0x4002, [](Scripts& t) { t.m.w(0x800A3530 + 8) = kCallback; },
         [](Scripts&) {
             // Index 2 selects the table word at 2 * 4 = 8 bytes, which the setup fills. The
             // second word 6 uses index 0, which the setup leaves alone, and that adds no call.
             ASSERT_EQ(fakes().calls_of("callback").size(), 1u);
             EXPECT_EQ(fakes().calls_of("callback")[0].a[0], kObj);
         }},
        {"7 effect", {7, 0x12345, 0}, 0x4002, none,
         [](Scripts&) { EXPECT_EQ(fakes().calls_of("func_800054A8").at(0).a[0], 0x2345u); }},
        {"8 jumps on the index", {8, 3, 0x200}, 0x4002, [](Scripts& t) {
             t.m.h(kObj + 0x38) = 3;
             t.m.w(kBase + 0x200) = 0;
         }, [](Scripts& t) { EXPECT_EQ(t.stream(), kBase + 0x204); }},
        {"8 skips on another index", {8, 3, 0x200, 0}, 0x4002, [](Scripts& t) { t.m.h(kObj + 0x38) = 4; },
         [](Scripts& t) { EXPECT_EQ(t.stream(), kScript + 16); }},
        {"9 flips vertically", {9, 0}, 0x4002, none, [](Scripts& t) {
             EXPECT_EQ(t.m.hu(kObj + 0x50) & 0x30, 0x20u);
             EXPECT_EQ(t.m.h(kObj + 0x60 + 12), 15);  // height - y
         }},
        {"10 places by the second object", {10, halves(10, 20), 0}, 0x4002,
         [](Scripts& t) { t.at(kSecond, 200, 60); }, [](Scripts& t) {
             // The second object's position plus the scaled offset: 200 + 8 and 60 + 17. When
             // mirrored, the horizontal part is subtracted, 200 - 8 = 192.
             EXPECT_EQ(t.x(kObj), 208);
             EXPECT_EQ(t.y(kObj), 77);
         }},
        {"10 mirrored", {10, halves(10, 20), 0}, 0x4002, [](Scripts& t) {
             t.at(kSecond, 200, 60);
             t.m.hu(kObj + 0x50) = 0x10;
         }, [](Scripts& t) { EXPECT_EQ(t.x(kObj), 192); }},
        {"11 companion", {11, 0x777, 0}, 0x4002, [](Scripts& t) {
             t.m.h(kObj + 0x38) = 9;
             t.m.w(kBlock + 0x3C4) = 0;
         }, [](Scripts& t) {
             EXPECT_EQ(fakes().calls_of("func_8006DA14").at(0).a[1], 0x777u);
             EXPECT_EQ(t.m.h(kCompanion + 0x38), 9);
             EXPECT_EQ(t.m.h(kCompanion + 0x1C), 81);
             EXPECT_EQ(t.x(kCompanion), 100);
             EXPECT_EQ(t.y(kCompanion), 50);
             auto link = fakes().calls_of("func_8000126C").at(0);
             EXPECT_EQ(link.a[0], kCompanion);
             EXPECT_EQ(link.a[1], 0x80156A70u);
             EXPECT_EQ(t.m.w(kBlock + 0x3C4), kCompanion);
         }},
        {"12 acts on the companion, then goes on", {12, 3, 50, 0x300, 0}, 0x4002, none, [](Scripts& t) {
             EXPECT_EQ(t.x(kCompanion), 140);
             EXPECT_EQ(t.y(kCompanion), 50);
             EXPECT_EQ(t.m.w(kCompanion + 0x34), kRef);
             EXPECT_EQ(t.x(kObj), 100);
             // All five words are used: 12, then the companion's move and frame, then the 0 that
             // ends the object's own step.
             EXPECT_EQ(t.stream(), kScript + 20);
         }},
        {"13 graphics data", {13, 0}, 0x4002, none, [](Scripts& t) {
             auto call = fakes().calls_of("func_8006D5DC").at(0);
             EXPECT_EQ(call.a[0], kBase);
             EXPECT_EQ(call.a[1], kObj);
             // The flag 0x20 is added to the 1 that was there before.
             EXPECT_EQ(t.m.hu(kBlock + 0x3FA), 0x21u);
         }},
        {"14 acts on the companion and ends the step", {14, 0x304, 0}, 0x4001, none, [](Scripts& t) {
             EXPECT_EQ(t.m.w(kCompanion + 0x34), kRef2);
             EXPECT_EQ(t.stream(), kScript + 8);
         }},
        {"15 sound", {15, 0x10007, 0}, 0x4002, none, [](Scripts&) {
             // Only the low half of the operand is passed on, 0x10007 as 7.
             EXPECT_EQ(fakes().calls_of("func_800057C0").at(0).a[0], 7u);
             EXPECT_EQ(fakes().calls_of("func_80005760").at(0).a[0], 7u);
         }},
        {"a frame reference", {0x300}, 0x4001, none, [](Scripts& t) {
             EXPECT_EQ(t.m.w(kObj + 0x34), kRef);
             EXPECT_EQ(t.m.w(kObj + 0x60), kBase + 0x1000);
             EXPECT_EQ(t.stream(), kScript + 4);
         }},
        {"16 is a frame reference", {16}, 0x4001, [](Scripts& t) { t.m.w(kBase + 16) = 0x410; },
         [](Scripts& t) { EXPECT_EQ(t.m.w(kObj + 0x34), kBase + 16); }},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        // Resets the fakes and the fields SetUp names. Guest memory is otherwise carried over from
        // case to case, so a case has to set any other field it depends on.
        SetUp();
        fakes().script("func_80080538", {0x55, 0x55, 0x55});
        at(kObj, 100, 50);
        m.hu(kBlock + 0x3FA) = 1;
        // Runs after the default position and flags, so that a case can replace them.
        k.setup(*this);
        // Only rewinds the stream. The words are written by the loop below, because a vector does
        // not convert to the initializer_list that script takes.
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
    // Two plain frames each sleep the given 2 ticks, 4 in all. The frame after word 5 passes
    // without a sleep, and the jump leads to the 0 at 0x120, after which the stream is at 0x124.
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
    m.w(kBase + 4 * 3) = 0x100;
    // The second table of script offsets starts 360 bytes, or 90 words, after the first. Entry 3
    // gives 0x100 in the first and 0x180 in the second.
    m.w(kBase + 360 + 4 * 3) = 0x180;
    m.w(kBase + 0x100) = 0x300;
    m.w(kBase + 0x104) = 0;
    m.w(kBase + 0x180) = 0x300;
    m.w(kBase + 0x184) = 0x300;
    m.w(kBase + 0x188) = 0;
    // The first argument is the sleep per frame, the second the table index. One frame gives one
    // tick, and the stream stops behind the closing 0.
    c.call(func_8000D98C, {1, 3});
    EXPECT_EQ(stream(), kBase + 0x108);
    EXPECT_EQ(fakes().ticks, 1u);
    fakes().reset();
    c.call(func_8000D9CC, {1, 3});
    EXPECT_EQ(stream(), kBase + 0x18C);
    EXPECT_EQ(fakes().ticks, 2u);
    // One step after skipping a0 words.
    EXPECT_EQ(c.call(func_8000DA0C, {1, 3}), 0x4002u);
    // Skipping one word of the second script lands on its second frame at 0x184, hence 0x4001. In
    // the first script the same skip lands on the closing 0.
    EXPECT_EQ(c.call(func_8000DAC4, {1, 3}), 0x4001u);
    EXPECT_EQ(stream(), kBase + 0x188);
}

TEST_F(Scripts, LimitedRunsAndBackwardsPlay) {
    script({0x300, 0x300, 0x300, 0x300, 0});
    // At most three frames of one tick each; the fourth frame word stays unread.
    c.call(func_8000E0C0, {3, 1});
    EXPECT_EQ(fakes().ticks, 3u);
    EXPECT_EQ(stream(), kScript + 12);

    // Backwards: references 0x300, 0x304, 0x300 (last first), 2 frames apart.
    fakes().reset();
    script({0x300, 0x304, 0x308, 0});
    // Gives the third reference a record of its own to resolve to.
    m.w(kBase + 0x308) = 0x400;
    std::vector<uint32_t> refs;
    // Notes the object's frame reference each time the image cache is asked for a slot, which
    // requires +0x34 to be set before that call.
    fakes().on("func_80080538", [&](uint8_t* rdram, zrv_context*) { refs.push_back(zrv::mem_wu(rdram, kObj + 0x34)); });
    c.call(func_8000E004, {2});
    EXPECT_EQ(refs, (std::vector<uint32_t>{kBase + 0x308, kBase + 0x304, kBase + 0x300}));
    // Three frames have two gaps of 2 ticks; there is no sleep after the last one.
    EXPECT_EQ(fakes().ticks, 4u);
    EXPECT_EQ(m.w(kBlock + 0x440), kScript);
}

TEST_F(Scripts, AnimationTickCountsTheDelayDown) {
    m.w(kObj + 0x24) = 2;  // the full interpreter
    script({0x300, 0x300, 0x300, 0x300, 0});
    c.call(func_8000E13C, {2});
    // A delay of 2 starts the counter at 1, so the first tick already steps. After that every
    // second tick does, which gives the offsets 4, 4, 8, 8, 12.
    EXPECT_EQ(m.hu(kBlock + 0x3F4), 1u);
    std::vector<uint32_t> streams;
    for (int i = 0; i < 5; ++i) {
        c.call(func_8000E184);
        streams.push_back(stream() - kScript);
    }
    EXPECT_EQ(streams, (std::vector<uint32_t>{4, 4, 8, 8, 12}));
    c.call(func_8000E13C, {4095});
    // 4095 is stored as it is, so three more ticks only count down and the stream stays where it
    // was.
    EXPECT_EQ(m.hu(kBlock + 0x3F4), 4095u);
    for (int i = 0; i < 3; ++i) {
        c.call(func_8000E184);
    }
    EXPECT_EQ(stream() - kScript, 12u);
}

TEST_F(Scripts, SimpleFrameScriptStep) {
    at(kObj, 100, 50);
    // frame 0x400, move 10 at once, frame 0x400, then frame 0x410 and the end.
    script({0x400, 3, 10, 0x400, 0x410, 0});
    EXPECT_EQ(c.call(func_8000E20C, {kObj}), 0x4000u);
    EXPECT_EQ(x(kObj), 100 - 3 + 8);  // the first frame's anchor, then the move
    EXPECT_EQ(stream(), kScript + 16);
    // The step looks ahead: after the last frame it sees the 0, reports 0x8000 and leaves the
    // stream on it. The driver func_8000E59C moves past that word, to offset 24.
    EXPECT_EQ(c.call(func_8000E20C, {kObj}), 0x8000u);
    EXPECT_EQ(stream(), kScript + 20);  // on the 0 word
    EXPECT_EQ(m.w(kObj + 0x60), kBase + 0x2000);

    script({0x400, 3, 10, 0x400, 0x410, 0});
    at(kObj, 100, 50);
    c.call(func_8000E59C, {1});
    EXPECT_EQ(stream(), kScript + 24);
    EXPECT_EQ(fakes().ticks, 2u);

    // In this step word 13 takes its data address from the script, 0x5000, instead of the object's
    // base. Word 1 then jumps to a 2, which this step does not accept, and it leaves through
    // GuestExit.
    script({13, 0x5000, 1, 0x200});
    m.w(kBase + 0x200) = 2;
    // Prepares the arguments and then calls the function directly, so that EXPECT_THROW sees the
    // exception itself.
    c.prepare({kObj});
    EXPECT_THROW(func_8000E20C(m.rdram(), &c.ctx()), GuestExit);
    EXPECT_EQ(fakes().calls_of("func_8006D5DC").at(0).a[0], 0x5000u);
}

TEST_F(Scripts, SettingAFrameKeepsTheAnchorInPlace) {
    at(kObj, 100, 50);
    m.hu(kObj + 0x60 + 14) = 3;
    m.hu(kObj + 0x60 + 12) = 5;
    c.call(func_8000E61C, {kObj, kRecord2});
    // The position moves by old anchor minus new anchor: 100 + 3 - 7 = 96 and 50 + 5 - 9 = 46.
    EXPECT_EQ(x(kObj), 96);
    EXPECT_EQ(y(kObj), 46);
    EXPECT_EQ(m.w(kBlock + 0x438), 7u << 16);
    // Mirrored: anchor x becomes 16 - 7 = 9.
    c.call(func_8000E564, {kObj, kRecord2});
    // The old anchor x is now 7, so 96 + 7 - 9 = 94.
    EXPECT_EQ(x(kObj), 94);
}

TEST_F(Scripts, GeometryAndEdges) {
    at(kObj, 100, 50);
    m.hu(kObj + 0x60 + 4) = 30;   // height
    m.hu(kObj + 0x60 + 6) = 16;   // width
    m.hu(kObj + 0x60 + 12) = 9;   // anchor y
    m.hu(kObj + 0x60 + 14) = 7;   // anchor x
    // Left 100 - 7 = 93, top 50 - 9 = 41, bottom 41 + 30 = 71, right 93 + 16 = 109.
    EXPECT_EQ(c.call(func_8000DE80, {kObj}), 93u);
    EXPECT_EQ(c.call(func_8000DEB0, {kObj}), 41u);
    EXPECT_EQ(c.call(func_8000DEE4, {kObj}), 71u);
    EXPECT_EQ(c.call(func_8000DF14, {kObj}), 109u);
    at(kObj, -10000, -100);
    // The edges are clamped: the bottom would be -79 and becomes 0, and the right edge would be
    // -9991 and becomes -5000.
    EXPECT_EQ(c.call(func_8000DEE4, {kObj}), 0u);
    EXPECT_EQ(int32_t(c.call(func_8000DF14, {kObj})), -5000);
    at(kObj, 32767, 32767);
    m.hu(kObj + 0x60 + 14) = 0xFFF0;  // -16
    // 32767 + 16 = 32783 does not fit a signed halfword, so the left edge stops at 0x7FFF.
    EXPECT_EQ(c.call(func_8000DE80, {kObj}), 0x7FFFu);

    at(kObj, 100, 50);
    m.h(0x802576CC) = 200;
    c.call(func_8000DD04, {kObj});
    // Puts the bottom edge on the stored height: 200 - 30 + 9 = 179.
    EXPECT_EQ(y(kObj), 179);

    at(kSecond, 7, 8);
    m.hu(kSecond + 0x50) = 0x30;
    m.hu(kObj + 0x50) = 0x41;
    c.call(func_8000DD94, {kObj, kSecond});
    EXPECT_EQ(x(kObj), 7);
    EXPECT_EQ(y(kObj), 8);
    // The flip bits 0x30 come from the second object, while the object's own 0x41 stays.
    EXPECT_EQ(m.hu(kObj + 0x50), 0x71u);
}

TEST_F(Scripts, StreamUtilities) {
    script({1, 2, 0, 3, 0, 4, 5, 0});
    c.call(func_8000D1A4);
    // Moves behind the next 0, which is the third word.
    EXPECT_EQ(stream(), kScript + 12);
    script({1, 2, 0, 3, 0, 4, 5, 0});
    c.call(func_8000D1F4, {3});
    // Counts runs of words closed by 0, starting from 1: run 3 begins at word 5, 20 bytes in. Run
    // 1 therefore leaves the stream at the start.
    EXPECT_EQ(stream(), kScript + 20);
    c.call(func_8000D244);
    EXPECT_EQ(stream(), kScript + 24);
    script({1, 2, 0});
    c.call(func_8000D1F4, {1});
    EXPECT_EQ(stream(), kScript);
    m.w(kBase + 4 * 2) = 0x100;
    m.w(kBase + 360 + 4 * 2) = 0x180;
    c.call(func_8000F910, {0, 2});
    // The first argument chooses the table and the second the entry; only the stream is set, no
    // step is run.
    EXPECT_EQ(stream(), kBase + 0x100);
    c.call(func_8000F910, {1, 2});
    EXPECT_EQ(stream(), kBase + 0x180);
}

TEST_F(Scripts, LinkedProcessAndSecondObjectSteps) {
    // A second process block with its own object at +0x418 and its own stream at +0x41C; one call
    // has to step both.
    constexpr uint32_t kLinked = 0x80384000;
    m.w(kBlock + 0x3C0) = kLinked;
    m.w(kLinked + 0x418) = kSecond;
    m.w(kLinked + 0x41C) = kBase + 0x500;
    m.w(kBase + 0x500) = 0x304;
    script({0x300, 0});
    EXPECT_EQ(c.call(func_8000E3CC), 0x4001u);
    EXPECT_EQ(m.w(kObj + 0x34), kRef);
    EXPECT_EQ(m.w(kSecond + 0x34), kRef2);
    EXPECT_EQ(m.w(kLinked + 0x41C), kBase + 0x504);
    // The current process must be back to the caller's block after the linked one has been
    // stepped.
    EXPECT_EQ(m.w(addr::kProcessCurrent), kBlock);

    // The second object's stream lives at +0x444.
    m.w(kBlock + 0x444) = kBase + 0x600;
    m.w(kBase + 0x600) = 0x300;
    // Cleared first, so that the check for kRef below can only pass if this step set the frame.
    m.w(kSecond + 0x34) = 0;
    EXPECT_EQ(c.call(func_8000DC84), 0x4001u);
    EXPECT_EQ(m.w(kSecond + 0x34), kRef);
    EXPECT_EQ(m.w(kBlock + 0x444), kBase + 0x604);
    // The block's own stream keeps its position from the earlier step; only the one at +0x444
    // moves.
    EXPECT_EQ(stream(), kScript + 4);
}

}  // namespace
