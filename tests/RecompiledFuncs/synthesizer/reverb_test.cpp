// The aux bus and output stage pulls, the reverb's delay-line transfers,
// modulated taps, parameters and the command list of its pull.
#include <gtest/gtest.h>

#include <bit>
#include <vector>

#include "call.h"
#include "fakes.h"
#include "game_memory.h"
#include "recompiled/funcs.h"
#include "zrv/overlays.h"

using namespace kit;

// A source node's pull: one marker command, as a pull appends its own.
ZRV_FAKE(marker_pull)

namespace {

constexpr uint32_t kList = 0x80500000, kEffect = 0x80510000, kSections = 0x80510100, kDelay = 0x80520000;
constexpr uint32_t kSource = 0x80530000, kMarkerPull = 0x80380300;
constexpr uint32_t kPhysDelay = kDelay & 0x1FFFFFFF;

using Words = std::vector<uint32_t>;

class Reverb : public testing::Test {
protected:
    void SetUp() override {
        fakes().reset();
        zrv::overlays::add_loaded_function(int32_t(kMarkerPull), marker_pull);
        fakes().on("marker_pull", [](uint8_t* rdram, zrv_context* ctx) {
            const uint32_t at = zrv::mem_wu(rdram, ctx->r29 + 0x10);
            zrv::mem_wu(rdram, at) = 0xEE000000 | uint32_t(ctx->r6);
            zrv::mem_wu(rdram, at + 4) = uint32_t(ctx->r4);
            fakes().script("marker_pull", {at + 8});
        });
        m.w(kSource + 4) = kMarkerPull;
        m.w(kEffect + 0x00) = kSource;
        m.w(kEffect + 0x14) = kDelay;
        m.w(kEffect + 0x18) = kDelay + 0x100;
        m.w(kEffect + 0x1C) = 0x200;  // samples: 0x400 bytes
        m.w(kEffect + 0x20) = kSections;
        m.bu(kEffect + 0x24) = 1;
        for (uint32_t i = 0; i < 80; i += 4) m.w(kSections + i) = 0;
    }
    Words words(uint32_t from, uint32_t to) {
        Words out;
        for (uint32_t a = from; a < to; a += 4) out.push_back(m.w(a));
        return out;
    }
    // A delay-line routine's words for (position, buffer, count).
    Words transfer(zrv_func_t* f, uint32_t position, uint32_t buffer, uint32_t count) {
        const uint32_t end = c.call(f, {kEffect, position, buffer, count}, {kList});
        return words(kList, end);
    }

    GameMemory m;
    Caller c{m};
};

TEST_F(Reverb, DelayLineTransfersSplitAtTheEnd) {
    const uint32_t end = kDelay + 0x400;
    // 10 bytes before the end, 8 samples: 10 at the position, 6 at the base.
    EXPECT_EQ(transfer(func_8009E530, end - 10, 0x6C0, 8),
              (Words{0x08000000, 0x06C0000A, 0x06000000, kPhysDelay + 0x3F6, 0x08000000, 0x06CA0006, 0x06000000,
                     kPhysDelay, 0x08000000, 16}));
    EXPECT_EQ(transfer(func_8009E6B8, end - 10, 0x140, 8),
              (Words{0x08000140, 10, 0x04000000, kPhysDelay + 0x3F6, 0x0800014A, 6, 0x04000000, kPhysDelay,
                     0x08000000, 16}));
    // Within the line; a position below the base moves up by the length.
    EXPECT_EQ(transfer(func_8009E530, kDelay + 0x20, 0x000, 16),
              (Words{0x08000000, 32, 0x06000000, kPhysDelay + 0x20}));
    EXPECT_EQ(transfer(func_8009E6B8, kDelay - 0x40, 0x000, 16),
              (Words{0x08000000, 32, 0x04000000, kPhysDelay + 0x3C0, 0x08000000, 32}));
    // A count of 0 still emits its commands.
    EXPECT_EQ(transfer(func_8009E6B8, kDelay, 0x140, 0), (Words{0x08000140, 0, 0x04000000, kPhysDelay, 0x08000000, 0}));
}

TEST_F(Reverb, AuxBusAndOutputStagePulls) {
    const uint32_t bus = 0x80540000, inputs = 0x80540100, stage = 0x80540200;
    m.w(bus + 0x14) = 2;
    m.w(bus + 0x1C) = inputs;
    m.w(inputs) = kSource;
    m.w(inputs + 4) = kSource;
    uint32_t end = c.call(func_8009C9F0, {bus, 0x80540300, 160, 5}, {kList});
    EXPECT_EQ(words(kList, end), (Words{0x020006C0, 320, 0x02000800, 320, 0xEE0000A0, kSource, 0xEE0000A0, kSource}));
    EXPECT_EQ(fakes().calls_of("marker_pull")[1].stack[0], kList + 24);
    EXPECT_EQ(fakes().calls_of("marker_pull")[0].a[3], 5u);

    c.call(func_8009CAD0, {stage, 1, kSource});
    c.call(func_8009CAD0, {stage, 6, 0x80600000});
    c.call(func_8009CAD0, {stage, 2, 0x1234});
    EXPECT_EQ(m.w(stage), kSource);
    EXPECT_EQ(m.w(stage + 0x14), 0x80600000u);
    end = c.call(func_8009CB04, {stage, 0x80540300, 16, 0}, {kList});
    EXPECT_EQ(words(kList, end), (Words{0xEE000010, kSource, 0x08000000, 32, 0x0D000000, 0x04400580, 0x08000000, 64,
                                       0x06000000, 0x00600000}));
}

TEST_F(Reverb, ParametersSelectSectionAndField) {
    m.bu(kEffect + 0x24) = 2;
    const uint32_t s1 = kSections + 40, value = 0x80550000, filter = 0x80550100;
    m.w(0x800F9B20) = std::bit_cast<uint32_t>(4.0f);
    const uint64_t g = std::bit_cast<uint64_t>(2.0);
    m.w(0x800F9B28) = uint32_t(g >> 32);
    m.w(0x800F9B2C) = uint32_t(g);
    auto set = [&](uint32_t p, uint32_t v) {
        m.w(value) = v;
        EXPECT_EQ(c.call(func_8009EA68, {kEffect, p, value}), 0u);
    };
    set(10, 100);  // section 1, input tap
    set(11, 300);
    set(12, 0x12345);
    set(13, 0xFFFF8000);
    set(14, 7);
    set(15, 10);
    set(16, 3);
    set(17, 0x4444);  // no filter: nothing
    set(2, 55);       // section 0, input tap
    EXPECT_EQ(m.w(s1 + 0x00), 100u);
    EXPECT_EQ(m.w(s1 + 0x04), 300u);
    EXPECT_EQ(m.hu(s1 + 0x0A), 0x2345u);
    EXPECT_EQ(m.hu(s1 + 0x08), 0x8000u);
    EXPECT_EQ(m.hu(s1 + 0x0C), 7u);
    EXPECT_EQ(std::bit_cast<float>(m.w(s1 + 0x10)), 2.5f);
    EXPECT_EQ(std::bit_cast<float>(m.w(s1 + 0x1C)), 300.0f);  // 3 × 200 / 2
    EXPECT_EQ(m.w(kSections), 55u);
    m.w(s1 + 0x20) = filter;
    set(17, 0x4444);
    EXPECT_EQ(m.hu(filter), 0x4444u);
}

TEST_F(Reverb, AnUnmodulatedSectionsPull) {
    // One section: input tap 8, output tap 4, feed-forward, feedback, gain.
    m.w(kSections + 0x00) = 8;
    m.w(kSections + 0x04) = 4;
    m.h(kSections + 0x08) = 0x1000;
    m.h(kSections + 0x0A) = -0x2000;
    m.h(kSections + 0x0C) = 0x3000;
    const uint32_t end = c.call(func_8009EC98, {kEffect, 0x80540300, 16, 9}, {kList});
    const uint32_t pos = kPhysDelay + 0x100;
    EXPECT_EQ(words(kList, end),
              (Words{0xEE000010, kSource,                                       // the source
                     0x08000000, 32, 0x0C00DA83, 0x06C006C0, 0x0C005A82, 0x080006C0,  // sends to mono
                     0x08000000, 0x06C00020, 0x06000000, pos,                   // into the delay line
                     0x02000800, 32,                                            // clear the wet output
                     0x08000000, 32, 0x04000000, pos - 16, 0x08000000, 32,      // input tap into A
                     0x08000140, 32, 0x04000000, pos - 8, 0x08000000, 32,       // output tap into B
                     0x0C001000, 0x00000140, 0x08000000, 0x01400020, 0x06000000, pos - 8,  // ff, save B
                     0x0C00E000, 0x01400000, 0x08000000, 0x00000020, 0x06000000, pos - 16,  // fb, save A
                     0x08000000, 0x01400020, 0x06000000, pos - 8,               // save B
                     0x0C003000, 0x01400800,                                    // gain into the output
                     0x0A000800, 0x06C00020}));                                 // output replaces the send
    EXPECT_EQ(m.w(kEffect + 0x18), kDelay + 0x120);
    // The position wraps once it is past the end.
    m.w(kEffect + 0x18) = kDelay + 0x3F0;
    c.call(func_8009EC98, {kEffect, 0x80540300, 16, 9}, {kList});
    EXPECT_EQ(m.w(kEffect + 0x18), kDelay + 0x10);
    m.w(kEffect + 0x18) = kDelay + 0x3E0;
    c.call(func_8009EC98, {kEffect, 0x80540300, 16, 9}, {kList});
    EXPECT_EQ(m.w(kEffect + 0x18), kDelay + 0x400);  // exactly at the end stays
}

TEST_F(Reverb, AModulatedTapAtRestIsAUnitResample) {
    const uint32_t mod = 0x80560000;
    m.w(kSections + 0x00) = 8;
    m.w(kSections + 0x04) = 20;
    m.w(kSections + 0x10) = 0;                                // rate
    m.w(kSections + 0x14) = std::bit_cast<uint32_t>(1.0f);   // phase
    m.w(kSections + 0x1C) = std::bit_cast<uint32_t>(30.0f);  // depth
    m.w(kSections + 0x24) = mod;
    m.w(mod + 0x14) = 0x80560100;
    m.w(mod + 0x20) = 0;
    m.w(mod + 0x24) = 1;
    c.call(func_8009E3D0, {kSections, 16});
    EXPECT_EQ(c.ctx().f0.fl, 0.0f);
    const uint32_t end = c.call(func_8009E844, {kEffect, kSections, 0x140, 16}, {kList});
    const uint32_t q = kPhysDelay + 0x100 - 40;
    EXPECT_EQ(words(kList, end), (Words{0x08000280, 32, 0x04000000, q, 0x08000000, 32,  // 16 samples from q
                                       0x08000280, 0x01400020, 0x05018000, 0x00560100}));
    EXPECT_EQ(m.w(mod + 0x24), 0u);
    EXPECT_EQ(m.w(mod + 0x20), 0u);
    EXPECT_EQ(m.w(kSections + 0x18), 0u);
    // A phase past 2 wraps by 4; the result is a triangle.
    m.w(kSections + 0x10) = std::bit_cast<uint32_t>(0.25f);
    c.call(func_8009E3D0, {kSections, 6});  // 1 + 1.5 = 2.5 → -1.5
    EXPECT_EQ(std::bit_cast<float>(m.w(kSections + 0x14)), -1.5f);
    EXPECT_EQ(c.ctx().f0.fl, 15.0f);
}

}  // namespace
