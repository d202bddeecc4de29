// The audio heap, the list links, opening and closing the synthesizer, the
// microseconds-to-samples conversion and the graph node header.
#include <gtest/gtest.h>

#include <cstring>

#include "call.h"
#include "fakes.h"
#include "game_memory.h"
#include "recompiled/funcs.h"

using namespace kit;

namespace {

// The record's words as the tests below read them: +0 the rounded base, +4 the next free address,
// +8 the length, +0xC a word that setting up the heap clears.
constexpr uint32_t kHeap = 0x801699A0;

// gtest builds a new fixture for each test, so memory starts anew, but the fakes are shared:
// without the reset, the call counts would include calls from earlier tests.
class AudioHeap : public testing::Test {
protected:
    void SetUp() override { fakes().reset(); }
    // The size is the fifth argument, so it travels on the stack at sp + 0x10, after the four
    // words kept for a0-a3. 0x11 and 0x22 are markers for two arguments that don't affect the
    // result.
    uint32_t alloc(uint32_t count, uint32_t size) { return c.call(func_80095AC0, {0x11, 0x22, kHeap, count}, {size}); }

    GameMemory m;
    Caller c{m};
};

TEST_F(AudioHeap, BaseIsRoundedUpTo16AndTheLengthKept) {
    const std::pair<uint32_t, uint32_t> cases[] = {
        {0x80257A70, 0x80257A70}, {0x80257A71, 0x80257A80}, {0x80257A7F, 0x80257A80}, {0x80257A80, 0x80257A80}};
    for (auto [base, rounded] : cases) {
        // A nonzero start shows that the call itself clears this word.
        m.w(kHeap + 0xC) = 99;
        c.call(func_80095A80, {kHeap, base, 0x52800});
        EXPECT_EQ(m.w(kHeap), rounded) << std::hex << base;
        EXPECT_EQ(m.w(kHeap + 4), rounded);
        EXPECT_EQ(m.w(kHeap + 8), 0x52800u);
        EXPECT_EQ(m.w(kHeap + 0xC), 0u);
    }
}

TEST_F(AudioHeap, AllocationsFitUpToTheHeapEnd) {
    struct Case {
        uint32_t length, count, size;
        bool fits;
        uint32_t advance;
    };
    // The byte count is count * size rounded up to 16: 3 * 5 = 15 takes 0x10. It may equal the
    // space left but not pass it.
    const Case cases[] = {
        {0x100, 1, 0x100, true, 0x100},   // ends exactly at the end
        {0x100, 1, 0x101, false, 0},      // one byte more (rounded to 0x110)
        {0x10F, 0x11, 0x10, false, 0},    // 0x110 over a length of 0x10F
        {0x110, 0x11, 0x10, true, 0x110},
        {0x100, 3, 5, true, 0x10},        // rounded up to 16
        {0x100, 0, 64, true, 0},          // nothing asked: the current next, not advanced
        {0x100, 64, 0, true, 0},
    };
    for (const Case& k : cases) {
        // Setting the heap up again puts the next address back at the base, so each advance is
        // measured from there.
        c.call(func_80095A80, {kHeap, 0x80257A70, k.length});
        const uint32_t v0 = alloc(k.count, k.size);
        EXPECT_EQ(v0, k.fits ? 0x80257A70u : 0u) << k.length << " " << k.count << "x" << k.size;
        EXPECT_EQ(m.w(kHeap + 4), 0x80257A70u + k.advance);
        EXPECT_EQ(m.w(Caller::kFrameSp), 0x11u) << "ignored arguments stored in the argument area";
        EXPECT_EQ(m.w(Caller::kFrameSp + 4), 0x22u);
    }
    // Allocations follow each other until the heap is full.
    c.call(func_80095A80, {kHeap, 0x80257A71, 0x40});
    // The length counts from the rounded base, so the heap ends at 0x80257A80 + 0x40 = 0x80257AC0.
    // The blocks take 0x10, 0x10 and 0x20, the third ending exactly there, and even one more byte
    // gets 0.
    EXPECT_EQ(alloc(1, 0x10), 0x80257A80u);
    EXPECT_EQ(alloc(2, 0x8), 0x80257A90u);
    EXPECT_EQ(alloc(1, 0x20), 0x80257AA0u);
    EXPECT_EQ(alloc(1, 1), 0u);
}

TEST_F(AudioHeap, ListLinks) {
    const uint32_t a = 0x80300000, b = 0x80300010, d = 0x80300020, e = 0x80300030;
    // A node's links as {next, previous}, from +0 and +4.
    auto links = [this](uint32_t n) { return std::pair<uint32_t, uint32_t>{m.w(n), m.w(n + 4)}; };
    using L = std::pair<uint32_t, uint32_t>;
    m.w(a) = 0;
    m.w(a + 4) = 0;
    // The first argument goes in right after the second, so adding b after a places it ahead of d.
    c.call(func_80096570, {d, a});  // a, d
    c.call(func_80096570, {b, a});  // a, b, d
    EXPECT_EQ(links(a), (L{b, 0}));
    EXPECT_EQ(links(b), (L{d, a}));
    EXPECT_EQ(links(d), (L{0, b}));
    // Only the neighbours are rewritten, so the removed node still points into the list.
    c.call(func_80096540, {b});  // a, d; b keeps its links
    EXPECT_EQ(links(a), (L{d, 0}));
    EXPECT_EQ(links(d), (L{0, a}));
    EXPECT_EQ(links(b), (L{d, a}));
    // Removing a node with no neighbours changes nothing else.
    m.w(e) = 0;
    // Zero links on both sides mean there is no neighbour to write to.
    m.w(e + 4) = 0;
    c.call(func_80096540, {e});
    EXPECT_EQ(links(a), (L{d, 0}));
    EXPECT_EQ(links(d), (L{0, a}));
    EXPECT_EQ(links(e), (L{0, 0}));
}

TEST_F(AudioHeap, OneSynthesizerOpensAndCloses) {
    const uint32_t synth = 0x80310000, other = 0x80320000;
    // This word holds the open synthesizer's address, and 0 means none is open.
    m.w(0x800F8670) = 0;
    c.call(func_800965CC, {synth, 0x80330000});
    EXPECT_EQ(m.w(0x800F8670), synth);
    ASSERT_EQ(fakes().calls_of("func_80096A90").size(), 1u);
    EXPECT_EQ(fakes().calls_of("func_80096A90")[0].a[0], synth);
    EXPECT_EQ(fakes().calls_of("func_80096A90")[0].a[1], 0x80330000u);
    // While one is open, a second open neither replaces the address nor runs the set-up again.
    c.call(func_800965CC, {other, 0x80330000});
    EXPECT_EQ(m.w(0x800F8670), synth);
    EXPECT_EQ(fakes().calls_of("func_80096A90").size(), 1u);

    // Closing depends on whether one is open, not on which: `other` was never opened, yet it is
    // passed on and the word is cleared.
    c.call(func_80096594, {other});
    ASSERT_EQ(fakes().calls_of("func_8009A560").size(), 1u);
    EXPECT_EQ(fakes().calls_of("func_8009A560")[0].a[0], other) << "the record given";
    EXPECT_EQ(m.w(0x800F8670), 0u);
    c.call(func_80096594, {synth});
    EXPECT_EQ(fakes().calls_of("func_8009A560").size(), 1u) << "none open";
}

TEST_F(AudioHeap, MicrosecondsToSamplesInSixteens) {
    const uint32_t synth = 0x80310000;
    const double usec_per_second = 1000000.0;
    uint64_t bits;
    std::memcpy(&bits, &usec_per_second, 8);
    m.w(0x800F97F0) = uint32_t(bits >> 32);
    // The double is stored high word first, the guest's big-endian order.
    m.w(0x800F97F4) = uint32_t(bits);
    struct Case {
        uint32_t rate, usec, samples;
    };
    // The result is rate * usec / 1000000 + 0.5, cut to an integer and then down to a multiple of
    // 16: 735.5 gives 735, then 720. In the last case the added half matters, since 15.98 alone
    // would give 0.
    const Case cases[] = {
        {32000, 8333, 256},   // 266.66 + 0.5
        {48000, 1000, 48},
        {48000, 300, 0},      // 14.9: fifteen or fewer samples give 0
        {44100, 16667, 720},  // 735.5
        {48000, 333, 16},     // 15.98 + 0.5 = 16.48
    };
    for (const Case& k : cases) {
        m.w(synth + 0x44) = k.rate;
        EXPECT_EQ(c.call(func_800966C8, {synth, k.usec}), k.samples) << k.rate << " " << k.usec;
    }
}

TEST_F(AudioHeap, GraphNodeHeader) {
    const uint32_t node = 0x80310000;
    // The fill shows that the zeros at +0 and +0xC are really written, and that the header stops
    // short of +0x14.
    for (uint32_t a = node; a < node + 0x18; a += 4) {
        m.w(a) = 0xA5A5A5A5;
    }
    c.call(func_8009E3B0, {node, 0x80090000, 0x80090100, 7});
    EXPECT_EQ(m.w(node), 0u);
    EXPECT_EQ(m.w(node + 4), 0x80090000u);
    EXPECT_EQ(m.w(node + 8), 0x80090100u);
    EXPECT_EQ(m.w(node + 0xC), 0u);
    EXPECT_EQ(m.w(node + 0x10), 7u);
    EXPECT_EQ(m.w(node + 0x14), 0xA5A5A5A5u);
}

}  // namespace
