// The envelope mixer: its updates applied at their times, the sub-frames'
// commands, the first ramps and the ramp arithmetic.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <vector>

#include "call.h"
#include "fakes.h"
#include "game_memory.h"
#include "recompiled/funcs.h"
#include "zrv/overlays.h"

using namespace kit;

ZRV_FAKE(mixer_source_pull)
ZRV_FAKE(mixer_source_param)

namespace {

constexpr uint32_t kList = 0x80500000, kMixer = 0x80520000, kSource = 0x80521000, kHeapRecord = 0x80522000;
constexpr uint32_t kDriver = 0x80523000, kUpdates = 0x80524000;
constexpr uint32_t kPull = 0x80380800, kParam = 0x80380900;

using Words = std::vector<uint32_t>;

class EnvelopeMixer : public testing::Test {
protected:
    void SetUp() override {
        fakes().reset();
        zrv::overlays::add_loaded_function(int32_t(kPull), mixer_source_pull);
        zrv::overlays::add_loaded_function(int32_t(kParam), mixer_source_param);
        zrv::overlays::add_loaded_function(int32_t(0x8009BE74), func_8009BE74);
        // The source reports its output at 0x000 and appends nothing.
        fakes().on("mixer_source_pull", [](uint8_t* rdram, zrv_context* ctx) {
            fakes().script("mixer_source_pull", {zrv::mem_wu(rdram, ctx->r29 + 0x10)});
        });
        c.call(func_80095A80, {kHeapRecord, 0x80600000, 0x10000});
        for (uint32_t i = 0; i < 128; i++) m.h(0x800F8950 + 2 * i) = int16_t(i * 258);
        m.w(0x800F8670) = kDriver;
        m.w(kDriver + 0x2C) = 0;
        m.w(kSource + 4) = kPull;
        m.w(kSource + 8) = kParam;
        c.call(func_8009A7BC, {kMixer, kHeapRecord});
        c.call(func_8009BE74, {kMixer, 1, kSource});
        state_ = m.w(kMixer + 0x14) & 0x1FFFFFFF;
    }
    // An update record posted at time t.
    uint32_t post(uint32_t i, uint32_t time, uint32_t type, uint32_t value, uint32_t ramp = 0) {
        const uint32_t u = kUpdates + 28 * i;
        for (uint32_t k = 0; k < 28; k += 4) m.w(u + k) = 0;
        m.w(u + 4) = time;
        m.hu(u + 8) = type;
        m.w(u + 0x0C) = value;
        m.w(u + 0x10) = ramp;
        c.call(func_8009BE74, {kMixer, 3, u});
        return u;
    }
    Words pull(uint32_t n, uint32_t time) {
        const uint32_t end = c.call(alEnvmixerPull, {kMixer, 0, n, time}, {kList});
        Words out;
        for (uint32_t a = kList; a < end; a += 4) out.push_back(m.w(a));
        return out;
    }

    GameMemory m;
    Caller c{m};
    uint32_t state_ = 0;
};

TEST_F(EnvelopeMixer, AVolumeChangeWithoutRampSetsTheTargetsAtOnce) {
    c.call(func_8009BE74, {kMixer, 9, 0});  // playing
    EXPECT_EQ(fakes().calls_of("mixer_source_param").size(), 1u);
    post(0, 100, 11, 0x4000);
    const Words first = pull(16, 100);
    // Pan 0: the left gain is 0 (a fall: rate 0:0), the right one full (a
    // rise: rate 0x7FFF:0xFFFF); the first sub-frame ends with 0x03090000.
    EXPECT_EQ(first, (Words{0x08000000, 0x04400020, 0x08080580, 0x06C00800, 0x09060001, 0, 0x09040001, 0,
                            0x09020000, 0x00000000, 0x09001FFF, 0x7FFFFFFF, 0x09080000, 0, 0x03090000, state_}));
    EXPECT_EQ(m.w(kDriver + 0x2C), kUpdates);  // the record went back to the pool
    EXPECT_EQ(m.w(kMixer + 0x3C), 0u);
    EXPECT_EQ(m.w(kMixer + 0x40), 0u);
    // Later sub-frames mix with the running envelope, at the offset into the buffers.
    EXPECT_EQ(pull(16, 116), (Words{0x08000000, 0x04400020, 0x08080580, 0x06C00800, 0x03080000, state_}));
    EXPECT_EQ(fakes().calls_of("mixer_source_pull").size(), 2u);
}

TEST_F(EnvelopeMixer, UpdatesSplitThePassAndAStoppedMixerStillConsumesThem) {
    c.call(func_8009BE74, {kMixer, 9, 0});
    m.w(kMixer + 0x38) = 0;  // no new ramps
    post(0, 208, 12, 64);
    const Words split = pull(32, 200);
    // 8 samples before the pan change, 24 after it at mix offset 16.
    ASSERT_GE(split.size(), 12u);
    EXPECT_EQ(split[1], 0x04400010u);
    EXPECT_EQ(split[3], 0x06C00800u);
    EXPECT_EQ(split[4], 0x03080000u);
    EXPECT_EQ(split[6], 0x08000010u);  // the source's output moved on by 16 bytes
    EXPECT_EQ(split[7], 0x04500030u);
    EXPECT_EQ(split[8], 0x08080590u);
    EXPECT_EQ(split[9], 0x06D00810u);
    EXPECT_EQ(m.h(kMixer + 0x18), 64);
    const auto pulls = fakes().calls_of("mixer_source_pull");
    ASSERT_EQ(pulls.size(), 2u);
    EXPECT_EQ(pulls[0].a[2], 8u);
    EXPECT_EQ(pulls[1].a[2], 24u);
    EXPECT_EQ(pulls[1].a[3], 200u);  // the pass's time for every sub-frame

    // Stopped: nothing mixed, the due updates applied and returned.
    c.call(func_8009BE74, {kMixer, 4, 0});
    EXPECT_EQ(m.w(kMixer + 0x48), 0u);
    post(1, 232, 12, 10);
    post(2, 240, 16, 20);
    post(3, 400, 12, 30);  // after this pass: kept
    EXPECT_TRUE(pull(32, 232).empty());
    EXPECT_EQ(m.h(kMixer + 0x18), 10);
    EXPECT_EQ(m.h(kMixer + 0x20), 20 * 258);
    EXPECT_EQ(m.h(kMixer + 0x22), 107 * 258);
    EXPECT_EQ(m.w(kMixer + 0x3C), kUpdates + 28 * 3);
}

TEST_F(EnvelopeMixer, AStartSetsItsVoiceGoing) {
    const uint32_t u = post(0, 0, 13, std::bit_cast<uint32_t>(2.0f));
    m.h(u + 0x0A) = 1;          // unity pitch
    m.h(u + 0x10) = 0x7FFF;     // volume
    m.bu(u + 0x12) = 127;       // pan
    m.bu(u + 0x13) = 0;         // all dry
    m.w(u + 0x14) = 0;          // no ramp: the full panned volume at once
    m.w(u + 0x18) = 0x80530000;  // the wave
    pull(16, 0);
    const auto params = fakes().calls_of("mixer_source_param");
    ASSERT_EQ(params.size(), 4u);
    EXPECT_EQ(params[0].a[1], 8u);
    EXPECT_EQ(params[1].a[1], 5u);
    EXPECT_EQ(params[1].a[2], 0x80530000u);
    EXPECT_EQ(params[2].a[1], 9u);
    EXPECT_EQ(params[3].a[1], 7u);
    EXPECT_EQ(params[3].a[2], std::bit_cast<uint32_t>(2.0f));
    EXPECT_EQ(m.w(kMixer + 0x48), 1u);
    EXPECT_EQ(m.h(kMixer + 0x1A), 0x7FFE);  // (v × v) >> 15
    EXPECT_EQ(m.h(kMixer + 0x1C), (0x7FFE * (127 * 258)) >> 15);
    EXPECT_EQ(m.h(kMixer + 0x1E), 0);  // T[0] = 0 (a zero becomes 1 only on volume changes)
}

TEST_F(EnvelopeMixer, RampArithmetic) {
    // The mantissa split.
    const uint32_t word = 0x80525000;
    struct Split {
        double x, mantissa;
        int32_t exponent;
    } splits[] = {{8.0, 0.5, 4}, {0.3, 0.6, -1}, {-3.0, -0.75, 2}, {0.0, 0.0, 0}};
    for (const Split& s : splits) {
        c.ctx().f12.d = s.x;
        c.call(func_8009BD88, {0, 0, word});
        EXPECT_EQ(c.ctx().f0.d, s.mantissa) << s.x;
        EXPECT_EQ(int32_t(m.w(word)), s.exponent) << s.x;
    }
    c.ctx().f12.d = 3.0;
    c.call(func_8009BD60, {0, 0, 4});
    EXPECT_EQ(c.ctx().f0.d, 48.0);
    // The volume after 24 samples of a rate 2.0 per 8: three doublings.
    c.ctx().f12.fl = 100.0f;
    c.call(func_8009C3BC, {24, 2, 0});
    EXPECT_EQ(c.ctx().f0.fl, 800.0f);
    c.call(func_8009C3BC, {7, 2, 0});
    EXPECT_EQ(c.ctx().f0.fl, 100.0f);
    // A rate over 8 samples toward twice the volume with a table and
    // constants that make it the plain exponential: 2^(1/8) per sample,
    // 2.0 per 8 samples.
    for (uint32_t j = 0; j < 8; j++) {
        const double d = std::log2((8 + j) / 16.0);
        const uint64_t bits = std::bit_cast<uint64_t>(d);
        m.w(0x800F8A50 + 8 * j) = uint32_t(bits >> 32);
        m.w(0x800F8A54 + 8 * j) = uint32_t(bits);
    }
    const uint64_t c1 = std::bit_cast<uint64_t>(0.6931471805599453), c2 = std::bit_cast<uint64_t>(65536.0);
    m.w(0x800F99C0) = uint32_t(c1 >> 32), m.w(0x800F99C4) = uint32_t(c1);
    m.w(0x800F99C8) = uint32_t(c2 >> 32), m.w(0x800F99CC) = uint32_t(c2);
    const uint32_t fraction = 0x80525100;
    c.ctx().f16.d = 1000.0;
    c.ctx().f14.d = 2000.0;
    c.ctx().r17 = sx(fraction);
    c.ctx().r4 = 8;
    func_8009BF54(m.rdram(), &c.ctx());
    EXPECT_NEAR(int32_t(c.ctx().r2) * 65536 + int32_t(m.hu(fraction)), 2 * 65536, 8);
    // Over 64 samples: 2^(1/8) per 8 samples, about 1.0905.
    c.ctx().r4 = 64;
    func_8009BF54(m.rdram(), &c.ctx());
    EXPECT_EQ(int32_t(c.ctx().r2), 1);
    EXPECT_NEAR(m.hu(fraction), 0x172B, 8);
    // No samples: a rise or a fall at once.
    c.ctx().r4 = 0;
    c.ctx().f16.d = 5.0;
    c.ctx().f14.d = 5.0;
    func_8009BF54(m.rdram(), &c.ctx());
    EXPECT_EQ(int32_t(c.ctx().r2), 0x7FFF);
    EXPECT_EQ(m.hu(fraction), 0xFFFFu);
    c.ctx().f14.d = 4.0;
    func_8009BF54(m.rdram(), &c.ctx());
    EXPECT_EQ(int32_t(c.ctx().r2), 0);
    EXPECT_EQ(m.hu(fraction), 0u);
}

}  // namespace
