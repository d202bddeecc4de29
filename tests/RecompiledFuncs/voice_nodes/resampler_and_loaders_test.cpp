// The resampler and the sample loaders: parameters, the commands of their
// pulls, loops and the end of a wave.
#include <gtest/gtest.h>

#include <bit>
#include <vector>

#include "call.h"
#include "fakes.h"
#include "game_memory.h"
#include "recompiled/funcs.h"
#include "zrv/overlays.h"

using namespace kit;

ZRV_FAKE(node_pull)
ZRV_FAKE(node_param)
ZRV_FAKE(transfer_routine)
ZRV_FAKE(dma_new)
// What the linked library files call beyond this test.
ZRV_FAKE(func_8009A560)
ZRV_FAKE(func_80096A90)
ZRV_FAKE(func_80097570)

namespace {

constexpr uint32_t kList = 0x80500000, kNode = 0x80510000, kSource = 0x80511000, kLoader = 0x80512000;
constexpr uint32_t kWave = 0x80513000, kLoop = 0x80513100, kBook = 0x80513200, kHeapRecord = 0x80514000;
constexpr uint32_t kSlot = 0x80515000;
constexpr uint32_t kPull = 0x80380400, kParam = 0x80380500, kTransfer = 0x80380600, kDmaNew = 0x80380700;

using Words = std::vector<uint32_t>;

class VoiceNodes : public testing::Test {
protected:
    void SetUp() override {
        fakes().reset();
        const std::pair<uint32_t, zrv_func_t*> routines[] = {
            {kPull, node_pull}, {kParam, node_param}, {kTransfer, transfer_routine}, {kDmaNew, dma_new}};
        for (auto [address, f] : routines) zrv::overlays::add_loaded_function(int32_t(address), f);
        c.call(func_80095A80, {kHeapRecord, 0x80600000, 0x10000});
        m.w(kSource + 4) = kPull;
        m.w(kSource + 8) = kParam;
        // The source's pull: its output starts where the slot says.
        fakes().on("node_pull", [](uint8_t* rdram, zrv_context* ctx) {
            fakes().script("node_pull", {zrv::mem_wu(rdram, ctx->r29 + 0x10)});
        });
        // The game's transfer: the bytes are readable at 0x80700000 + 3.
        fakes().on("transfer_routine", [](uint8_t*, zrv_context*) { fakes().script("transfer_routine", {0x80700003}); });
        fakes().on("dma_new", [](uint8_t*, zrv_context*) { fakes().script("dma_new", {kTransfer}); });
    }
    Words words(uint32_t to) {
        Words out;
        for (uint32_t a = kList; a < to; a += 4) out.push_back(m.w(a));
        return out;
    }
    void set_float(uint32_t a, float v) { m.w(a) = std::bit_cast<uint32_t>(v); }
    uint32_t pull(zrv_func_t* f, uint32_t node, uint32_t out, uint32_t n) {
        m.h(kSlot) = int16_t(out);
        return c.call(f, {node, kSlot, n, 0}, {kList});
    }

    GameMemory m;
    Caller c{m};
};

TEST_F(VoiceNodes, ResamplerParametersAndPulls) {
    c.call(func_8009A68C, {kNode, kHeapRecord});
    EXPECT_EQ(m.w(kNode + 4), 0x8009BB4Cu);
    EXPECT_EQ(m.w(kNode + 8), 0x8009BA60u);
    EXPECT_EQ(std::bit_cast<float>(m.w(kNode + 0x18)), 1.0f);
    EXPECT_EQ(m.w(kNode + 0x24), 1u);
    // Nothing goes on without a source; then 1 sets it, 4 and 9 go on with 0.
    c.call(alResampleParam, {kNode, 5, 77});
    EXPECT_TRUE(fakes().calls_of("node_param").empty());
    c.call(alResampleParam, {kNode, 1, kSource});
    c.call(alResampleParam, {kNode, 9, 5});
    c.call(alResampleParam, {kNode, 5, 77});
    c.call(alResampleParam, {kNode, 12, 3});
    const auto passed = fakes().calls_of("node_param");
    ASSERT_EQ(passed.size(), 3u);
    EXPECT_EQ(passed[0].a[1], 9u);
    EXPECT_EQ(passed[0].a[2], 0u);
    EXPECT_EQ(passed[1].a[2], 77u);
    EXPECT_EQ(passed[2].a[1], 12u);
    EXPECT_EQ(m.w(kNode + 0x30), 1u);

    // A ratio of 1.0 without the unity flag still resamples at 0x8000.
    const uint64_t limit = std::bit_cast<uint64_t>(1.99996);
    m.w(0x800F99A8) = uint32_t(limit >> 32);
    m.w(0x800F99AC) = uint32_t(limit);
    set_float(0x800F99B0, 1.5f);
    const uint32_t state_phys = m.w(kNode + 0x14) & 0x1FFFFFFF;
    uint32_t end = pull(func_8009BB4C, kNode, 0x440, 160);
    EXPECT_EQ(words(end), (Words{0x08000140, 0x04400140, 0x05018000, state_phys}));
    EXPECT_EQ(fakes().calls_of("node_pull")[0].a[2], 160u);
    EXPECT_EQ(m.w(kNode + 0x24), 0u);
    // Above the limit: replaced, stored back, and the fraction carried.
    set_float(kNode + 0x18, 3.0f);
    fakes().calls.clear();
    end = pull(func_8009BB4C, kNode, 0x440, 15);
    EXPECT_EQ(std::bit_cast<float>(m.w(kNode + 0x18)), 1.5f);
    EXPECT_EQ(fakes().calls_of("node_pull")[0].a[2], 22u);  // 22.5
    EXPECT_EQ(std::bit_cast<float>(m.w(kNode + 0x20)), 0.5f);
    EXPECT_EQ(words(end), (Words{0x08000140, 0x0440001E, 0x0500C000, state_phys}));
    // Unity: the source's output is moved.
    c.call(alResampleParam, {kNode, 8, 0});
    end = pull(func_8009BB4C, kNode, 0x440, 16);
    EXPECT_EQ(words(end), (Words{0x0A000140, 0x04400020}));
    EXPECT_EQ(pull(func_8009BB4C, kNode, 0x440, 0), kList);
}

TEST_F(VoiceNodes, LoaderSetUpAndWaves) {
    c.call(func_8009A714, {kLoader, kDmaNew, kHeapRecord});
    EXPECT_EQ(m.w(kLoader + 4), 0x8009B5BCu);
    EXPECT_EQ(m.w(kLoader + 8), 0x8009AF10u);
    EXPECT_EQ(fakes().calls_of("dma_new")[0].a[0], kLoader + 0x34);
    EXPECT_EQ(m.w(kLoader + 0x30), kTransfer);
    EXPECT_EQ(m.w(kLoader + 0x40), 1u);
    // A compressed wave: length rounded down to 9s, codebook size, loop.
    m.w(kWave + 0x00) = 0x80700000;
    m.w(kWave + 0x04) = 100;
    m.bu(kWave + 0x08) = 0;
    m.w(kWave + 0x0C) = kLoop;
    m.w(kWave + 0x10) = kBook;
    m.w(kBook + 0x00) = 2;
    m.w(kBook + 0x04) = 4;
    m.w(kLoop + 0x00) = 32;
    m.w(kLoop + 0x04) = 96;
    m.w(kLoop + 0x08) = 1;
    for (uint32_t i = 0; i < 32; i++) m.bu(kLoop + 0x0C + i) = uint8_t(i + 1);
    c.call(func_8009AF10, {kLoader, 5, kWave});
    EXPECT_EQ(m.w(kWave + 0x04), 99u);
    EXPECT_EQ(m.w(kLoader + 0x2C), 128u);
    EXPECT_EQ(m.w(kLoader + 0x1C), 32u);
    EXPECT_EQ(m.w(kLoader + 0x20), 96u);
    EXPECT_EQ(m.w(kLoader + 0x24), 1u);
    EXPECT_EQ(m.w(kLoader + 0x44), 0x80700000u);
    EXPECT_EQ(m.bu(m.w(kLoader + 0x18) + 31), 32u);
    // A raw wave takes the raw pull.
    m.bu(kWave + 0x08) = 1;
    c.call(func_8009AF10, {kLoader, 5, kWave});
    EXPECT_EQ(m.w(kLoader + 4), 0x8009B0E4u);
    EXPECT_EQ(m.w(kWave + 0x04), 99u);
}

TEST_F(VoiceNodes, CompressedPullToTheEndOfTheWave) {
    c.call(func_8009A714, {kLoader, kDmaNew, kHeapRecord});
    m.w(kWave + 0x00) = 0x80700000;
    m.w(kWave + 0x04) = 27;  // three frames, no loop
    m.bu(kWave + 0x08) = 0;
    m.w(kWave + 0x0C) = 0;
    m.w(kWave + 0x10) = kBook;
    m.w(kBook + 0x00) = 2;
    m.w(kBook + 0x04) = 1;
    c.call(func_8009AF10, {kLoader, 5, kWave});
    const uint32_t state = m.w(kLoader + 0x14) & 0x1FFFFFFF, book = (kBook + 8) & 0x1FFFFFFF;
    // 64 samples of a 48-sample wave: three frames decoded, 16 cleared.
    uint32_t end = pull(func_8009B5BC, kLoader, 0x140, 64);
    EXPECT_EQ(words(end), (Words{0x0B000020, book,                                  // codebook
                                 0x08000000, 0x20, 0x04000000, 0x80700000,        // 27 + 3 bytes from 3 below
                                 0x08000003, 0x01400060, 0x01010000, state,       // 48 samples, first
                                 0x020001C0, 32}));                               // then silence
    EXPECT_EQ(fakes().calls_of("transfer_routine")[0].a[1], 27u);
    EXPECT_EQ(m.h(kSlot), 0x160);  // after the 32 bytes of history
    // Exhausted: only the clear.
    end = pull(func_8009B5BC, kLoader, 0x140, 32);
    EXPECT_EQ(words(end), (Words{0x0B000020, book, 0x02000140, 64}));
}

TEST_F(VoiceNodes, RawPullLoopsAndEnds) {
    c.call(func_8009A714, {kLoader, kDmaNew, kHeapRecord});
    m.w(kWave + 0x00) = 0x80700000;
    m.w(kWave + 0x04) = 40;  // 20 samples
    m.bu(kWave + 0x08) = 1;
    m.w(kWave + 0x0C) = 0;
    c.call(func_8009AF10, {kLoader, 5, kWave});
    // 16 samples: 32 bytes loaded 3 below an 8-byte boundary, out moves on.
    uint32_t end = pull(func_8009B0E4, kLoader, 0x140, 16);
    EXPECT_EQ(words(end), (Words{0x08000140, 40, 0x04000000, 0x80700000}));
    EXPECT_EQ(m.h(kSlot), 0x143);
    // The last 4 samples, then 12 of silence.
    end = pull(func_8009B0E4, kLoader, 0x140, 16);
    EXPECT_EQ(words(end), (Words{0x08000140, 16, 0x04000000, 0x80700000, 0x02000143 + 8, 24}));
}

}  // namespace
