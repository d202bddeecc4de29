// The synthesizer driver's set-up and audio frame, client registration and
// recycling; the busses, the main bus pull, the reverb and its low-pass.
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

// The voice nodes' set-up routines: their headers as their own routines
// give them (pull, parameter routine, type), recorded.
namespace {
// Fills in the header words at +0, +4, +8 and +0x10 and leaves +0x0C as memory held it. The tests
// read the same layout back from other nodes, such as the stage's pull at +4 and parameter routine
// at +8.
void node_header(uint8_t* rdram, uint32_t node, uint32_t pull, uint32_t param, uint32_t type) {
    zrv::mem_wu(rdram, node) = 0;
    zrv::mem_wu(rdram, node + 4) = pull;
    zrv::mem_wu(rdram, node + 8) = param;
    zrv::mem_wu(rdram, node + 0x10) = type;
}
}  // namespace
extern "C" void func_8009A714(uint8_t* rdram, zrv_context* ctx) {
    fakes().enter("loader init", rdram, ctx);
    // The third address must be one that SetUp registers, here 0x8009AF10 for loader_param;
    // otherwise the set-up's calls through the node header would not reach the recording fake. The
    // same holds for the resampler's and the mixer's headers.
    node_header(rdram, uint32_t(ctx->r4), 0x8009B5BC, 0x8009AF10, 0);
    fakes().leave("loader init", ctx);
}
extern "C" void func_8009A68C(uint8_t* rdram, zrv_context* ctx) {
    fakes().enter("resampler init", rdram, ctx);
    node_header(rdram, uint32_t(ctx->r4), 0x8009BB4C, 0x8009BA60, 1);
    fakes().leave("resampler init", ctx);
}
extern "C" void func_8009A7BC(uint8_t* rdram, zrv_context* ctx) {
    fakes().enter("mixer init", rdram, ctx);
    node_header(rdram, uint32_t(ctx->r4), 0x8009C46C, 0x8009BE74, 4);
    fakes().leave("mixer init", ctx);
}
// Each fake records its calls under its own name, which is the string the tests pass to calls_of.
// It has no guest address until SetUp registers one.
ZRV_FAKE(loader_param)
ZRV_FAKE(resampler_param)
ZRV_FAKE(mixer_param)
ZRV_FAKE(effect_param)
ZRV_FAKE(stage_param)
ZRV_FAKE(stage_pull)
ZRV_FAKE(client_handler)
ZRV_FAKE(source_pull)

namespace {

// Guest addresses the tests hand out themselves. The heap starts at kHeapBase and takes 0x40000
// bytes, so it ends at 0x80450000, where the frame test places its clients.
constexpr uint32_t kDriver = 0x802AFD94, kConfig = 0x80400000, kHeapRecord = 0x80400100;
constexpr uint32_t kHeapBase = 0x80410000, kList = 0x80500000, kCount = 0x80400200;
constexpr uint32_t kActiveSynth = 0x800F8670;

class Synthesizer : public testing::Test {
protected:
    void SetUp() override {
        fakes().reset();
        // Routines the code under test reaches through addresses stored in guest memory. Most lead
        // to fakes; 0x8009ADC0 and 0x8009C9C0 lead to the real routines, so sources added during
        // set-up really land in the busses.
        const std::pair<uint32_t, zrv_func_t*> routines[] = {
            {0x8009AF10, loader_param}, {0x8009BA60, resampler_param}, {0x8009BE74, mixer_param},
            {0x8009EC80, effect_param}, {0x8009CAD0, stage_param},     {0x8009CB04, stage_pull},
            {0x80380000, client_handler}, {0x80380100, source_pull},   {0x8009ADC0, func_8009ADC0},
            {0x8009C9C0, func_8009C9C0},
        };
        for (auto [address, f] : routines) zrv::overlays::add_loaded_function(int32_t(address), f);
        // Makes the guest heap from its record, base and size. It has to exist before set-up runs,
        // because config hands the same record over and the graph is allocated from it.
        c.call(func_80095A80, {kHeapRecord, kHeapBase, 0x40000});
        m.w(kActiveSynth) = kDriver;
        // The stage's pull writes one command and reports n in it.
        fakes().on("stage_pull", [](uint8_t* rdram, zrv_context* ctx) {
            // The fifth argument lies on the guest stack at +0x10, after the four passed in
            // registers; here it is the place in the command list to write to. A pull for 160
            // samples at position 37 gives the words 0xAA0000A0 and 37.
            const uint32_t at = zrv::mem_wu(rdram, ctx->r29 + 0x10);
            zrv::mem_wu(rdram, at) = 0xAA000000 | uint32_t(ctx->r6);
            zrv::mem_wu(rdram, at + 4) = uint32_t(ctx->r7);
            // Queues the answer of this very call: the list end, 8 bytes further on. The caller
            // goes on writing from there, so a wrong answer would shift the commands that follow.
            fakes().script("stage_pull", {at + 8});
        });
    }
    // Writes the configuration record that set-up reads. The effect number is a single byte at
    // +0x1C, unlike the words before it. The custom effect table at +0x20 is not written here, so
    // a test that uses effect 6 must set it itself.
    void config(uint32_t voices, uint32_t updates, uint32_t effect, uint32_t rate = 32000) {
        m.w(kConfig + 0x04) = voices;
        m.w(kConfig + 0x08) = updates;
        m.w(kConfig + 0x10) = 0x80390000;
        m.w(kConfig + 0x14) = kHeapRecord;
        m.w(kConfig + 0x18) = rate;
        m.bu(kConfig + 0x1C) = uint8_t(effect);
    }
    std::vector<uint32_t> words(uint32_t at, uint32_t n) {
        std::vector<uint32_t> out;
        for (uint32_t i = 0; i < n; i++) out.push_back(m.w(at + 4 * i));
        return out;
    }

    // Has to stay declared before the caller, which is constructed from it; members are
    // initialised in order of declaration.
    GameMemory m;
    Caller c{m};
};

TEST_F(Synthesizer, SetUpConnectsTheGraph) {
    config(3, 4, 0);
    c.call(func_80096A90, {kDriver, kConfig});
    EXPECT_EQ(m.w(kDriver + 0x3C), 3u);
    EXPECT_EQ(m.w(kDriver + 0x40), 1u);
    EXPECT_EQ(m.w(kDriver + 0x44), 32000u);
    // The same 160 that bounds one pass in the frame test, where 176 samples are split into 160
    // and 16.
    EXPECT_EQ(m.w(kDriver + 0x48), 160u);
    EXPECT_EQ(m.w(kDriver + 0x24), 0x80390000u);
    EXPECT_EQ(m.w(kDriver + 0x28), kHeapRecord);
    const uint32_t stage = m.w(kDriver + 0x38), aux = m.w(kDriver + 0x34), main = m.w(kDriver + 0x30);
    EXPECT_EQ(words(stage + 4, 2), (std::vector<uint32_t>{0x8009CB04, 0x8009CAD0}));
    EXPECT_EQ(m.w(stage + 0x10), 3u);
    EXPECT_EQ(m.w(stage + 0x18), 1u);
    // Without an effect the aux bus is the main bus's one source.
    EXPECT_EQ(m.w(main + 0x10), 7u);
    // A bus keeps its number of connected sources at +0x14 and the address of its source array at
    // +0x1C, so the first source takes two reads: the array's address, then its first entry.
    EXPECT_EQ(m.w(main + 0x14), 1u);
    EXPECT_EQ(m.w(main + 0x18), 3u);
    EXPECT_EQ(m.w(m.w(main + 0x1C)), aux);
    EXPECT_EQ(m.w(aux + 0x10), 6u);
    EXPECT_EQ(m.w(aux + 0x14), 3u);  // the three mixers
    // The output stage pulls the main bus.
    const auto stage_source = fakes().calls_of("stage_param");
    ASSERT_EQ(stage_source.size(), 1u);
    EXPECT_EQ(stage_source[0].a[0], stage);
    EXPECT_EQ(stage_source[0].a[1], 1u);
    EXPECT_EQ(stage_source[0].a[2], main);
    // Voices in array order, each inserted after the free-list head: the
    // last one first in the list.
    const uint32_t first = m.w(kDriver + 0x04);
    // The aux bus's first source is the mixer inside voice 0, at +0x8C of the voice. Subtracting
    // that offset gives the start of the voice array, whose records are 220 bytes apart.
    const uint32_t voices = m.w(m.w(aux + 0x1C)) - 0x8C;
    EXPECT_EQ(first, voices + 2 * 220);
    for (uint32_t i = 0; i < 3; i++) {
        const uint32_t v = voices + 220 * i;
        EXPECT_EQ(m.w(m.w(aux + 0x1C) + 4 * i), v + 0x8C);
        // +0x0C points to the voice's own mixer, the end of its chain. +0x08 holds the voice bound
        // to this one and is zero while it is free.
        EXPECT_EQ(m.w(v + 0x0C), v + 0x8C);
        EXPECT_EQ(m.w(v + 0x08), 0u);
    }
    // The nodes' source settings went through their parameter routines.
    const auto loader = fakes().calls_of("loader_param"), resampler = fakes().calls_of("resampler_param");
    const auto mixer = fakes().calls_of("mixer_param");
    ASSERT_EQ(loader.size(), 3u);
    // Parameter 1 sets a node's source. The loader gets none, as it begins the chain; the
    // resampler at +0x58 pulls the node at +0x10, and the mixer at +0x8C pulls the resampler.
    EXPECT_EQ(loader[0].a[1], 1u);
    EXPECT_EQ(loader[0].a[2], 0u);
    EXPECT_EQ(resampler[0].a[0], voices + 0x58);
    EXPECT_EQ(resampler[0].a[2], voices + 0x10);
    EXPECT_EQ(mixer[0].a[0], voices + 0x8C);
    EXPECT_EQ(mixer[0].a[2], voices + 0x58);
    EXPECT_EQ(fakes().calls_of("loader init")[0].a[1], 0x80390000u);
    // The update pool: the last record on top, linked down to the first.
    uint32_t u = m.w(kDriver + 0x2C);
    int n = 0;
    for (; u != 0; u = m.w(u)) n++;
    EXPECT_EQ(n, 4);
    // Starting from the top record, three links lead down to the first one. Records are 28 bytes
    // long, so the first lies 84 bytes below the top.
    EXPECT_EQ(m.w(m.w(m.w(m.w(kDriver + 0x2C)))) + 3 * 28, m.w(kDriver + 0x2C) + 0u);
}

TEST_F(Synthesizer, SetUpWithAnEffectPutsTheReverbBetweenTheBusses) {
    config(1, 1, 1);
    const uint32_t table = 0x800F87C0;
    // One section with a delay length of 64, input 8 and output 40, followed by three
    // coefficients. The last three words are modulation rate, depth and low-pass cutoff; being
    // zero, they leave the section without a modulator or a filter.
    const int32_t words_[] = {1, 64, 8, 40, 0x1000, 0x2000, 0x3000, 0, 0, 0};
    for (uint32_t i = 0; i < std::size(words_); i++) m.w(table + 4 * i) = uint32_t(words_[i]);
    c.call(func_80096A90, {kDriver, kConfig});
    const uint32_t aux = m.w(kDriver + 0x34), main = m.w(kDriver + 0x30);
    // The effect's record directly follows the aux bus's 0x20 bytes. The signal then runs from the
    // voices through the aux bus and the effect to the main bus, which still has a single source.
    const uint32_t effect = aux + 0x20;
    EXPECT_EQ(m.w(main + 0x14), 1u);
    EXPECT_EQ(m.w(m.w(main + 0x1C)), effect);
    const auto set_source = fakes().calls_of("effect_param");
    ASSERT_EQ(set_source.size(), 1u);
    EXPECT_EQ(set_source[0].a[1], 1u);
    EXPECT_EQ(set_source[0].a[2], aux);
    EXPECT_EQ(words(effect + 4, 2), (std::vector<uint32_t>{0x8009EC98, 0x8009EC80}));
    EXPECT_EQ(m.w(effect + 0x28), 0x8009EA68u);
    EXPECT_EQ(m.w(effect + 0x1C), 64u);
    EXPECT_EQ(m.bu(effect + 0x24), 1u);
    const uint32_t section = m.w(effect + 0x20);
    EXPECT_EQ(m.w(section + 0x00), 8u);
    EXPECT_EQ(m.w(section + 0x04), 40u);
    EXPECT_EQ(m.hu(section + 0x0A), 0x1000u);  // feedback: the third word
    EXPECT_EQ(m.hu(section + 0x08), 0x2000u);
    EXPECT_EQ(m.hu(section + 0x0C), 0x3000u);
    EXPECT_EQ(m.w(section + 0x24), 0u);  // no modulation rate: no modulator
    EXPECT_EQ(m.w(section + 0x20), 0u);
}

TEST_F(Synthesizer, ReverbSectionsModulatorsAndLowPass) {
    config(1, 1, 6);
    const uint32_t table = 0x80420000, effect = 0x80430000;
    // Effect 6 takes its parameters from the table the configuration points to, not from one at a
    // fixed address.
    m.w(kConfig + 0x20) = table;
    m.w(0x800F9968) = std::bit_cast<uint32_t>(2.0f);
    // Guest memory is big-endian, so the high word of a double goes to the lower address: 4.0 is
    // stored as 0x40100000 and then 0.
    const uint64_t g = std::bit_cast<uint64_t>(4.0);
    m.w(0x800F9970) = uint32_t(g >> 32);
    m.w(0x800F9974) = uint32_t(g);
    // Word 0's low byte counts; the section's output lies below its input.
    const uint32_t words_[] = {0x302, 16, 100, 90, 1, 2, 3, 10, 8, 0x2000, 0, 0, 0, 0, 0, 0, 0, 1};
    for (uint32_t i = 0; i < std::size(words_); i++) m.w(table + 4 * i) = words_[i];
    for (uint32_t i = 0; i < 16; i++) m.hu(kHeapBase + 0x8000 + 2 * i) = 0x5555;
    c.call(alFxNew, {effect, kConfig, kHeapRecord});
    EXPECT_EQ(m.bu(effect + 0x24), 2u);
    const uint32_t delay = m.w(effect + 0x14);
    EXPECT_EQ(m.w(effect + 0x18), delay);
    for (uint32_t i = 0; i < 16; i++) EXPECT_EQ(m.hu(delay + 2 * i), 0u);
    const uint32_t s0 = m.w(effect + 0x20), s1 = s0 + 40;
    EXPECT_EQ(std::bit_cast<float>(m.w(s0 + 0x10)), 5.0f);
    EXPECT_EQ(std::bit_cast<float>(m.w(s0 + 0x14)), 1.0f);
    // depth = 8 / 4 × (2^32 - 10)
    EXPECT_EQ(std::bit_cast<float>(m.w(s0 + 0x1C)), float(2.0 * 4294967286.0));
    const uint32_t mod = m.w(s0 + 0x24);
    ASSERT_NE(mod, 0u);
    EXPECT_NE(m.w(mod + 0x14), 0u);
    EXPECT_EQ(m.w(mod + 0x24), 1u);
    const uint32_t lp = m.w(s0 + 0x20);
    ASSERT_NE(lp, 0u);
    EXPECT_EQ(m.hu(lp + 0x00), 0x2000u);
    EXPECT_EQ(m.hu(lp + 0x02), 0x3000u);  // 0x4000 - 0x1000
    EXPECT_EQ(m.hu(lp + 0x18), 0x1000u);
    EXPECT_EQ(m.hu(lp + 0x1A), 0x0400u);  // 16384 × 0.25^2
    // 16384 × 0.25^8 is only 0.25, so the last power truncates to 0. The powers fill eight
    // halfwords from +0x18 to +0x26.
    EXPECT_EQ(m.hu(lp + 0x26), uint32_t(std::trunc(16384 * std::pow(0.25, 8))));
    EXPECT_NE(m.w(lp + 0x28), 0u);
    // The second section: cutoff 1 gives h = 0 and gain 0x4000.
    const uint32_t lp1 = m.w(s1 + 0x20);
    ASSERT_NE(lp1, 0u);
    EXPECT_EQ(m.hu(lp1 + 0x02), 0x4000u);
    for (uint32_t i = 0; i < 16; i++) EXPECT_EQ(m.hu(lp1 + 0x08 + 2 * i), 0u) << i;
    EXPECT_EQ(m.w(s1 + 0x24), 0u);
}

TEST_F(Synthesizer, MainBusPullClearsThenAddsTheWetBuffersAfterEachSource) {
    const uint32_t bus = 0x80440000, sources = 0x80440100, src = 0x80440200;
    c.call(func_8009A5E4, {bus, sources, 4});
    // No source: the two clears only.
    EXPECT_EQ(c.call(func_8009ADF0, {bus, 0x80440300, 16, 0}, {kList}), kList + 16);
    // Each clear names a buffer and a byte count: 16 samples of 2 bytes are 32 bytes. The buffers
    // at 0x440 and 0x580 are 320 bytes apart, room for exactly 160 samples.
    EXPECT_EQ(words(kList, 4), (std::vector<uint32_t>{0x02000440, 32, 0x02000580, 32}));
    m.w(src + 4) = 0x80380100;
    c.call(func_8009ADC0, {bus, 2, src});
    c.call(func_8009ADC0, {bus, 3, src});  // ignored
    EXPECT_EQ(m.w(bus + 0x14), 1u);
    fakes().on("source_pull", [](uint8_t* rdram, zrv_context* ctx) {
        // The fake source claims one command's space without filling it, so the words from kList +
        // 16 to kList + 24 are not compared.
        fakes().script("source_pull", {zrv::mem_wu(rdram, ctx->r29 + 0x10) + 8});
    });
    // Six commands of 8 bytes: two clears, the source's one, the buffer size and two mixes.
    EXPECT_EQ(c.call(func_8009ADF0, {bus, 0x80440300, 160, 777}, {kList}), kList + 6 * 8);
    EXPECT_EQ(fakes().calls_of("source_pull")[0].a[2], 160u);
    EXPECT_EQ(fakes().calls_of("source_pull")[0].a[3], 777u);
    EXPECT_EQ(fakes().calls_of("source_pull")[0].stack[0], kList + 16);
    // The size is 160 × 2 = 320 bytes. The mixes, at gain 0x7FFF, add buffer 0x6C0 into 0x440 and
    // 0x800 into 0x580.
    EXPECT_EQ(words(kList + 24, 6),
              (std::vector<uint32_t>{0x08000000, 320, 0x0C007FFF, 0x06C00440, 0x0C007FFF, 0x08000580}));
}

TEST_F(Synthesizer, AFrameWithoutClientsMakesNoPass) {
    config(1, 1, 0);
    c.call(func_80096A90, {kDriver, kConfig});
    // A value other than zero beforehand shows that the frame writes the count even when it makes
    // no commands.
    m.w(kCount) = 99;
    EXPECT_EQ(c.call(func_80096808, {kList, kCount, 0x80600000, 176}), kList);
    EXPECT_EQ(m.w(kCount), 0u);
    EXPECT_TRUE(fakes().calls_of("stage_pull").empty());
}

TEST_F(Synthesizer, AFrameRunsDueClientsThenPassesOfAtMost160) {
    config(1, 1, 0, 32000);
    c.call(func_80096A90, {kDriver, kConfig});
    const uint64_t k = std::bit_cast<uint64_t>(1000000.0);
    m.w(0x800F97F8) = uint32_t(k >> 32);
    m.w(0x800F97FC) = uint32_t(k);
    const uint32_t a = 0x80450000, b = 0x80450100;
    m.w(a + 8) = 0x80380000;
    m.w(b + 8) = 0x80380000;
    c.call(func_80096D90, {kDriver, a});
    c.call(func_80096D90, {kDriver, b});  // b at the head, both due at 0
    EXPECT_EQ(m.w(kDriver), b);
    EXPECT_EQ(m.w(b), a);
    // The frame covers samples 37 to 212. Starting off a multiple of 16 shows the rounding of the
    // update time: 37 becomes 32 and 133 becomes 128.
    m.w(kDriver + 0x20) = 37;
    m.w(a + 0x10) = 37;
    m.w(b + 0x10) = 37;
    // Each call asks to run again 3 ms later: 96 samples.
    std::vector<uint32_t> update_times;
    fakes().on("client_handler", [&](uint8_t* rdram, zrv_context*) {
        update_times.push_back(zrv::mem_wu(rdram, kDriver + 0x1C));
        // The answer is in microseconds: 3000 × 32000 / 1000000 = 96 samples.
        fakes().script("client_handler", {3000});
    });
    const uint32_t end = c.call(func_80096808, {kList, kCount, 0x80600000, 176});
    const auto calls = fakes().calls_of("client_handler");
    ASSERT_EQ(calls.size(), 4u);  // at 37 (b, a) and 133 (b, a)
    EXPECT_EQ(calls[0].a[0], b);
    EXPECT_EQ(calls[1].a[0], a);
    EXPECT_EQ(calls[2].a[0], b);
    EXPECT_EQ(update_times, (std::vector<uint32_t>{32, 32, 128, 128}));
    // Due next at 37 + 2 × 96 = 229. The frame ends at 213, so neither client runs a third time.
    EXPECT_EQ(m.w(a + 0x10), 37u + 192);
    // Two passes: [7, 0], the stage's command, for 160 and then 16 samples.
    EXPECT_EQ(end, kList + 32);
    EXPECT_EQ(m.w(kCount), 4u);
    EXPECT_EQ(words(kList, 8), (std::vector<uint32_t>{0x07000000, 0, 0xAA0000A0, 37, 0x07000000, 0, 0xAA000010,
                                                      37 + 160}));
    std::vector<FakeCall> outputs;
    for (const FakeCall& call : fakes().calls_of("stage_param")) {
        // Set-up has already called this routine with parameter 1 for the source; only parameter
        // 6, the output address, belongs to the passes.
        if (call.a[1] == 6) outputs.push_back(call);
    }
    ASSERT_EQ(outputs.size(), 2u);
    EXPECT_EQ(outputs[0].a[1], 6u);
    EXPECT_EQ(outputs[0].a[2], 0x80600000u);
    // The first pass's 160 samples take 4 bytes each, so the second pass writes 640 bytes further
    // on.
    EXPECT_EQ(outputs[1].a[2], 0x80600000u + 640);
    EXPECT_EQ(m.w(kDriver + 0x20), 37u + 176);
}

TEST_F(Synthesizer, FreedVoicesReturnToTheFreeListAtTheFrameEnd) {
    config(2, 1, 0);
    c.call(func_80096A90, {kDriver, kConfig});
    // Both voices onto the freed list.
    for (int i = 0; i < 2; i++) {
        // The head is read afresh each time round, because the unlinking below takes that voice
        // off the free list.
        const uint32_t v = m.w(kDriver + 0x04);
        c.call(func_80096540, {v});
        c.call(func_80096570, {v, kDriver + 0x14});
    }
    EXPECT_EQ(m.w(kDriver + 0x04), 0u);
    c.call(func_80096758, {kDriver});
    EXPECT_EQ(m.w(kDriver + 0x14), 0u);
    uint32_t n = 0;
    for (uint32_t v = m.w(kDriver + 0x04); v != 0; v = m.w(v)) n++;
    EXPECT_EQ(n, 2u);
    c.call(func_8009A560, {kDriver});
    EXPECT_EQ(m.w(kDriver), 0u);
}

}  // namespace
