// The layer pass's entries and windows, culling of a layer list, and the
// script callbacks.
#include <gtest/gtest.h>

#include "call.h"
#include "fakes.h"
#include "recompiled/funcs.h"

using namespace kit;

// Checks the pass over the layer table, the culling of one layer's objects and the callbacks that
// feed a script, with the release routines and the sleep faked. The pass walks 20-byte entries up
// to an end mark and hands each layer that is on, with its window, to func_80009A00. As that is a
// fake here, culling is tested by calling func_800098EC directly with a window of its own. The
// process routine repeats the pass between sleeps until the tick budget throws.
ZRV_FAKE(func_80009A00)
ZRV_FAKE(func_80002C14)
ZRV_FAKE(func_800806E8)
ZRV_FAKE_SLEEP(func_8005A88C)

namespace {

constexpr uint32_t kTable = 0x800A3280;
constexpr uint32_t kFreeList = 0x80156A68;
constexpr uint32_t kData = 0x80380000;

class Layers : public testing::Test {
protected:
    void SetUp() override {
        fakes().reset();
        m.h(0x80156A32) = 10;  // left
        m.h(0x80156A4C) = 300; // right
        m.h(0x80156A3C) = 20;  // top
        m.h(0x80156A5C) = 200; // bottom
    }
    // Entry k: a2 word, list head, y, x and map word kept in the data area.
    void entry(int k, uint32_t map, int16_t y = 0, int16_t x = 0) {
        // The table holds addresses, and the pass reads y, x and the map word through them. The
        // word at +0 carries k, so a recorded call shows which entry it came from.
        const uint32_t e = kTable + 20 * k;
        const uint32_t d = kData + 0x40 * k;
        m.w(e + 0) = 0x100 + k;
        m.w(e + 4) = d;        // head
        m.w(e + 8) = d + 8;    // y
        m.w(e + 12) = d + 12;  // x
        m.w(e + 16) = d + 16;  // map word
        m.h(d + 8) = uint16_t(y);
        m.h(d + 12) = uint16_t(x);
        m.w(d + 16) = map;
    }
    GameMemory m;
    Caller c{m};
};

TEST_F(Layers, PassStopsAtEndAndSkipsLayersThatAreOff) {
    entry(0, 0xFFFFFFFF);
    entry(1, 0x80390000);
    c.call(func_800097A4);
    EXPECT_TRUE(fakes().calls.empty());

    // Map word 1 marks a layer that is off. Entry 3 looks live but lies behind the end mark, so it
    // must not be reached.
    entry(0, 1);
    entry(1, 0x80390000, 100, -50);
    entry(2, 0xFFFFFFFF);
    entry(3, 0x80391000);
    c.call(func_800097A4);
    ASSERT_EQ(fakes().names(), std::vector<std::string>{"func_80009A00"});
    const FakeCall& k = fakes().calls[0];
    EXPECT_EQ(k.a[0], kData + 0x40);
    EXPECT_EQ(k.a[1], 0x80390000u);
    EXPECT_EQ(k.a[2], 0x101u);
    // Minimum and maximum {y, x}: position plus margins, 64 and 6 beyond.
    EXPECT_EQ(int16_t(m.h(k.a[3])), 100 + 20 - 6);
    // The window is passed as two guest addresses, y at +0 and x at +2. Here x runs from -104 to
    // 314 and y from 114 to 306.
    EXPECT_EQ(int16_t(m.h(k.a[3] + 2)), -50 + 10 - 64);
    EXPECT_EQ(int16_t(m.h(k.stack[0])), 100 + 200 + 6);
    EXPECT_EQ(int16_t(m.h(k.stack[0] + 2)), -50 + 300 + 64);
}

TEST_F(Layers, CullingUnlinksObjectsOutsideTheWindow) {
    constexpr uint32_t head = kData, mn = kData + 8, mx = kData + 12, mask = kData + 16;
    m.h(mn) = 0; m.h(mn + 2) = 0;      // min y, x
    m.h(mx) = 100; m.h(mx + 2) = 200;  // max y, x
    m.w(kFreeList) = 0x80399000;
    m.w(mask) = 0xFF;
    // bits is the object's part of the shared word at mask, which culling clears: 0xFF without
    // 0x01, 0x04 and 0x08 is 0xF2.
    struct Obj { int16_t x, y; uint16_t w, h, pal, img; uint32_t bits; };
    const Obj objs[] = {
        {201, 10, 5, 5, 7, 21, 0x01},   // right of the window: culled (the head)
        {-5, 10, 5, 5, 0, 22, 0x02},    // right edge on the minimum: stays
        {10, 101, 5, 5, 0, 23, 0x04},   // below: culled, no palette slot
        {10, -10, 5, 9, 3, 24, 0x08},   // bottom one above the top: culled
    };
    uint32_t prev = head;
    for (size_t i = 0; i < std::size(objs); ++i) {
        const uint32_t o = 0x80398000 + 0x70 * uint32_t(i);
        // The first object hangs on the head cell itself, so culling it must rewrite the head and
        // not another object's link.
        m.w(prev) = o;
        m.w(o) = 0;
        m.w(o + 4) = mask;
        m.w(o + 0x20) = objs[i].bits;
        m.h(o + 0x14) = uint16_t(objs[i].x);
        m.h(o + 0x18) = uint16_t(objs[i].y);
        m.h(o + 0x28) = objs[i].w;
        m.h(o + 0x2A) = objs[i].h;
        m.h(o + 0x40) = objs[i].pal;
        m.h(o + 0x52) = objs[i].img;
        prev = o;
    }
    c.call(func_800098EC, {head, mn, mx});
    const uint32_t o0 = 0x80398000, o1 = o0 + 0x70, o2 = o1 + 0x70, o3 = o2 + 0x70;
    EXPECT_EQ(m.w(head), o1);
    EXPECT_EQ(m.w(o1), 0u);
    // Culled objects are pushed on the front one by one in list order, which leaves o3, o2, o0 and
    // then the old first element.
    EXPECT_EQ(m.w(kFreeList), o3);
    EXPECT_EQ(m.w(o3), o2);
    EXPECT_EQ(m.w(o2), o0);
    EXPECT_EQ(m.w(o0), 0x80399000u);
    EXPECT_EQ(m.w(mask), 0xF2u);
    EXPECT_EQ(fakes().names(), (std::vector<std::string>{"func_80002C14", "func_800806E8", "func_800806E8",
                                                         "func_80002C14", "func_800806E8"}));
    EXPECT_EQ(fakes().calls[0].a[0], 7u);
    EXPECT_EQ(fakes().calls[1].a[0], 21u);
    EXPECT_EQ(fakes().calls[2].a[0], 23u);
    EXPECT_EQ(fakes().calls[3].a[0], 3u);
}

TEST_F(Layers, ScriptCallbacks) {
    // The callback takes the address under the cursor, fetches the halfword there and moves the
    // cursor on by one word.
    m.w(0x8014C3CC) = kData;
    m.w(kData) = kData + 0x20;
    m.h(kData + 0x20) = 0xFFF0;
    c.call(func_80009688);
    EXPECT_EQ(m.w(0x8014C3CC), kData + 4);
    EXPECT_EQ(int16_t(m.h(0x8014C3C4)), -16);

    m.w(0x8015D690) = 0x00420000;
    c.call(func_800096B4);
    EXPECT_EQ(m.h(0x8014C3C4), 0x42);

    struct Case { int16_t kind; int16_t expected; };
    for (const Case k : {Case{0, 15}, Case{2, 15}, Case{3, 10}, Case{4, 10}, Case{5, 15}, Case{6, 15}, Case{7, 10}}) {
        m.h(0x801B3D00) = uint16_t(k.kind);
        // Set anew in each round, because the callback writes its result back here and the sums
        // would pile up. Kinds 0, 2, 5 and 6 give 10 + 5; kinds 3, 4 and 7 keep 10.
        m.h(0x801698F4) = 10;
        m.h(0x8015D650) = 5;
        c.call(func_800096CC);
        EXPECT_EQ(int16_t(m.h(0x8014C3C4)), k.expected) << k.kind;
        EXPECT_EQ(int16_t(m.h(0x801698F4)), k.expected) << k.kind;
    }

    m.w(0x8014C3CC) = kData;
    m.h(0x802576CA) = 0;
    c.call(func_80009724);
    EXPECT_EQ(m.w(0x8014C3CC), kData);
    m.h(0x802576CA) = 1;
    c.call(func_80009724);
    EXPECT_EQ(m.w(0x8014C3CC), 0x803F7A08u);
}

TEST_F(Layers, ProcessRunsThePassEveryEightTicks) {
    constexpr uint32_t block = 0x80370000;
    m.w(0x8014C31C) = block;
    // With the end mark first, no layer is handed on and the recorded calls are the sleeps.
    entry(0, 0xFFFFFFFF);
    fakes().tick_budget = 24;
    c.prepare();
    EXPECT_THROW(func_80009748(m.rdram(), &c.ctx()), TickBudgetExceeded);
    EXPECT_EQ(m.w(block + 0x440), 8u);
    // The sleep that breaks the budget of 24 is still counted: 4 * 8 = 32.
    EXPECT_EQ(fakes().ticks, 32u);
    for (const FakeCall& k : fakes().calls) {
        EXPECT_EQ(k.a[0], 8u);
    }
}

}  // namespace
