// The data-block cache: emptying, loading into a slot, sharing by group,
// the slot hint, a full cache and dropping references.
#include <gtest/gtest.h>

#include "call.h"
#include "fakes.h"
#include "recompiled/funcs.h"

using namespace kit;

ZRV_FAKE(func_80005E94)

namespace {

constexpr uint32_t kEntries = 0x80257530;
constexpr uint32_t kSmall = 0x802575DA;
constexpr uint32_t kGroups = 0x800A3770;
constexpr uint32_t kArea = 0x802B5B80;

class FighterSlots : public testing::Test {
protected:
    void SetUp() override {
        fakes().reset();
        for (uint32_t i = 0; i < 20; ++i) {
            m.hu(kEntries + 8 * i) = 0x1234;
            m.hu(kEntries + 8 * i + 2) = 7;
            m.w(kEntries + 8 * i + 4) = 0x80001234;
        }
        m.hu(kSmall) = 1;
        c.call(func_8000F318);
        // Characters 3 and 9 share group 5; 4 is alone in group 6.
        m.bu(kGroups + 3) = 5;
        m.bu(kGroups + 9) = 5;
        m.bu(kGroups + 4) = 6;
    }
    uint32_t value(uint32_t i) { return m.hu(kEntries + 8 * i); }
    uint32_t count(uint32_t i) { return m.hu(kEntries + 8 * i + 2); }
    uint32_t block(uint32_t i) { return m.w(kEntries + 8 * i + 4); }
    GameMemory m;
    Caller c{m};
};

TEST_F(FighterSlots, EmptiedCache) {
    for (uint32_t i = 0; i < 20; ++i) {
        EXPECT_EQ(value(i), 0xFFFFu);
        EXPECT_EQ(count(i), 0u);
        EXPECT_EQ(block(i), 0u);
    }
    EXPECT_EQ(m.hu(kSmall), 0u);
}

TEST_F(FighterSlots, LoadsSharesAndHints) {
    EXPECT_EQ(c.call(func_8000F52C, {3, 1}), kArea + 0x1C400);  // free hint taken
    auto load = fakes().calls_of("func_80005E94");
    ASSERT_EQ(load.size(), 1u);
    EXPECT_EQ(load[0].a[0], 3u);
    EXPECT_EQ(load[0].a[1], 1u);
    EXPECT_EQ(load[0].a[2], kArea + 0x1C400);
    EXPECT_EQ(load[0].a[3], 0u);
    EXPECT_EQ(value(1), 3u);
    EXPECT_EQ(count(1), 1u);
    // The same group: one more reference, no load.
    EXPECT_EQ(c.call(func_8000F52C, {9, 0}), kArea + 0x1C400);
    EXPECT_EQ(count(1), 2u);
    EXPECT_EQ(fakes().calls_of("func_80005E94").size(), 1u);
    // The hint is held: the first free slot.
    EXPECT_EQ(c.call(func_8000F52C, {4, 1}), kArea);
    EXPECT_EQ(value(0), 4u);
    // Dropping: 9 drops from group 5 (value 3); an unknown group does nothing.
    c.call(func_8000F3D8, {9});
    EXPECT_EQ(count(1), 1u);
    c.call(func_8000F3D8, {12});
    EXPECT_EQ(count(0), 1u);
    EXPECT_EQ(count(1), 1u);
    c.call(func_8000F3D8, {3});
    c.call(func_8000F3D8, {3});
    EXPECT_EQ(count(1), 0u);  // stays at 0
    EXPECT_EQ(value(1), 3u);
    // A loaded block of count 0 is found again without a load.
    EXPECT_EQ(c.call(func_8000F52C, {3, 5}), kArea + 0x1C400);
    EXPECT_EQ(fakes().calls_of("func_80005E94").size(), 2u);
}

TEST_F(FighterSlots, SmallSlotsAndFullCache) {
    m.hu(kSmall) = 1;
    for (uint32_t k = 0; k < 20; ++k) {
        m.bu(kGroups + 100 + k) = uint8_t(100 + k);
        EXPECT_EQ(c.call(func_8000F52C, {100 + k, 0}), kArea + k * 0xB400) << k;
    }
    EXPECT_EQ(fakes().calls_of("func_80005E94").back().a[1], 4u);
    m.bu(kGroups + 200) = 200;
    EXPECT_EQ(c.call(func_8000F52C, {200, 0}), 0u);
    EXPECT_EQ(fakes().calls_of("func_80005E94").size(), 20u);
    // Eight large slots only.
    c.call(func_8000F318);
    for (uint32_t k = 0; k < 8; ++k) {
        c.call(func_8000F52C, {100 + k, 0});
    }
    EXPECT_EQ(c.call(func_8000F52C, {108, 0}), 0u);
}

TEST_F(FighterSlots, ColourLoadPerPlayer) {
    c.call(func_8000F6DC, {0x10007, 1});
    auto load = fakes().calls_of("func_80005E94").at(0);
    EXPECT_EQ(load.a[0], 7u);
    EXPECT_EQ(load.a[1], 4u);
    EXPECT_EQ(load.a[2], 0x80326060u + 0xB400);
    EXPECT_EQ(load.a[3], 0u);
}

// From power on the cache is all zeros (value 0, no block) until it is
// first emptied: a request loads a block rather than taking address 0.
TEST_F(FighterSlots, ZeroedCacheHoldsNoBlock) {
    for (uint32_t i = 0; i < 20; ++i) {
        m.hu(kEntries + 8 * i) = 0;
        m.hu(kEntries + 8 * i + 2) = 0;
        m.w(kEntries + 8 * i + 4) = 0;
    }
    m.bu(kGroups + 0) = 5;
    EXPECT_EQ(c.call(func_8000F52C, {3, 0}), kArea);
    EXPECT_EQ(fakes().calls_of("func_80005E94").size(), 1u);
    EXPECT_EQ(value(0), 3u);
    EXPECT_EQ(count(0), 1u);
}

}  // namespace
