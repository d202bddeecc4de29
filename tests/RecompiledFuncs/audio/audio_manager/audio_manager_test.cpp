// The audio manager: durations in samples under toward-zero rounding, the
// start-up's sizes and allocations, the frame sizes against the output's
// backlog, the rotation of frames and command lists, the audio task, the
// driver's client and the tuning values.
#include <gtest/gtest.h>

#include <bit>
#include <cfenv>

#include "call.h"
#include "fakes.h"
#include "game_memory.h"
#include "physical_fake.h"
#include "recompiled/funcs.h"

using namespace kit;

// Runs the recompiled audio manager against recording fakes of the operating-system and
// synthesizer calls, then compares both the calls and the words left in game memory with fixed
// numbers. The fixture gives each test a fresh heap, tuning table and start record; `start` runs
// the real start-up, which fills the globals that the frame tests read back. A retrace begins with
// the ageing call, hands the previous output to the audio interface and builds a new command list,
// whose fake writes a chosen length. Recorded calls accumulate, so tests clear them between steps
// before counting.
ZRV_FAKE(osCreateMesgQueue_zrv)
ZRV_FAKE(osAiSetFrequency_zrv)
ZRV_FAKE(osAiGetLength_zrv)
ZRV_FAKE(osAiSetNextBuffer_zrv)
ZRV_FAKE(func_800910C8)
ZRV_FAKE(func_80091090)
ZRV_FAKE(func_80096A90)
ZRV_FAKE(func_8009A560)
ZRV_FAKE(func_80096D90)
ZRV_FAKE(func_80089984)
ZRV_FAKE(func_800899E8)
ZRV_FAKE(func_8008F31C)
ZRV_FAKE(func_8008F4D8)
ZRV_FAKE(func_80089354)

// Writes `g_commands` 8-byte commands.
namespace {
// Shared with the fake below so that a test can choose the list's length. SetUp puts it back to
// 10, because a test that changes it leaves it changed.
uint32_t g_commands = 10;
}
// r4 is the start of the list and r5 the address of the word that receives the count. Both are
// copied before `leave` and r2 is written after it, so nothing `leave` does to the context can
// alter the answer. The result is the address just past the last command, sign-extended as a
// 32-bit register value: 10 commands end 80 bytes after the start.
extern "C" void func_80096808(uint8_t* rdram, zrv_context* ctx) {
    fakes().enter("func_80096808", rdram, ctx);
    const uint32_t start = uint32_t(ctx->r4), count_word = uint32_t(ctx->r5);
    fakes().leave("func_80096808", ctx);
    zrv::mem_wu(rdram, count_word) = g_commands;
    ctx->r2 = gpr(int64_t(int32_t(start + 8 * g_commands)));
}

namespace {

// kHeap is the allocator's record and kHeapBase the memory it hands out. kTuning is the first of
// fourteen consecutive words.
constexpr uint32_t kHeap = 0x80400000, kHeapBase = 0x80410000, kConfig = 0x80401000, kTuning = 0x800F7B38;
constexpr uint32_t kMin = 0x802AFDF0, kNominal = 0x802AFDF4, kMax = 0x802AFDF8, kFrames = 0x802AFD88;
// Two list pointers, which end where the three frame pointers at kFrames begin.
constexpr uint32_t kLists = 0x802AFD80;

// Floats are passed in integer words, so the bits are copied instead of converting the value:
// 60.0f becomes 0x42700000.
uint32_t f32(float f) {
    return std::bit_cast<uint32_t>(f);
}

class AudioManager : public testing::Test {
protected:
    void SetUp() override {
        fakes().reset();
        g_commands = 10;
        c.call(func_80095A80, {kHeap, kHeapBase, 0x100000});
        // Value 0 is the number of sample descriptors, value 1 the bound on DMAs in a frame, value
        // 2 the bytes in a sample buffer and value 3 the extra frames in the size calculation.
        const uint32_t tuning[14] = {12, 24, 0x500, 170, 2, 8, 24, 0, 5, 0, 0, 0, 0, 0};
        for (uint32_t i = 0; i < 14; ++i) m.w(kTuning + 4 * i) = tuning[i];
        // Words 5 and 6 are the effect number and the address of its parameter block. They stay 0
        // unless a test sets them before `start`.
        const uint32_t config[7] = {f32(60.0f), 22050, 0xC00, kHeap, 0xAB4370, 0, 0};
        for (uint32_t i = 0; i < 7; ++i) m.w(kConfig + 4 * i) = config[i];
    }
    // Changes to the heap, tuning or start record must come before this call, because the start-up
    // reads them while it runs.
    void start() {
        fakes().script("osAiSetFrequency_zrv", {22050});
        c.call(func_800887FC, {kConfig});
    }
    GameMemory m;
    Caller c{m};
};

TEST_F(AudioManager, DurationsConvertTowardZeroAndRestoreTheRoundingMode) {
    // The rounding mode belongs to the host thread, so an unusual one set here shows whether the
    // call puts it back.
    std::fesetround(FE_UPWARD);
    // 100 ms at 22050 Hz is 2205 samples, cut to the multiple of 8 below it.
    EXPECT_EQ(c.call(func_800887B0, {100, f32(22050.0f)}), 2200u);
    // 15.999 samples: 8 toward zero (16 to nearest or upward).
    EXPECT_EQ(c.call(func_800887B0, {1, f32(15999.0f)}), 8u);
    EXPECT_EQ(std::fegetround(), FE_UPWARD);
    // The mode would otherwise carry over into the tests that run next in this process.
    std::fesetround(FE_TONEAREST);
}

TEST_F(AudioManager, StartUpSizesFramesAllocatesAndStartsTheSynthesizer) {
    uint32_t synth[9] = {};
    // The nine setting words are copied during the call, when r5 is known to point to them.
    fakes().on("func_80096A90", [&](uint8_t* rdram, zrv_context* ctx) {
        EXPECT_EQ(uint32_t(ctx->r4), 0x802AFD94u);
        for (uint32_t i = 0; i < 9; ++i) synth[i] = zrv::mem_wu(rdram, ctx->r5 + 4 * i);
    });
    start();
    // 22050 / 60 = 367.5 gives a nominal 368; the minimum is 16 less, and the maximum is 368 + 170
    // + 16 = 554.
    EXPECT_EQ(m.w(kNominal), 368u);
    EXPECT_EQ(m.w(kMin), 352u);
    EXPECT_EQ(m.w(kMax), 554u);
    EXPECT_EQ(m.w(0x802AFDFC), 0xC00u);
    EXPECT_EQ(m.w(0x800F7AA4), 1u);
    EXPECT_EQ(synth[0], 8u);
    EXPECT_EQ(synth[1], 8u);
    EXPECT_EQ(synth[2], 24u);
    // The synthesizer is handed the function that sets up the sample-fetch cache.
    EXPECT_EQ(synth[4], 0x80089320u);
    EXPECT_EQ(synth[5], kHeap);
    EXPECT_EQ(synth[6], 22050u);
    EXPECT_EQ(synth[7] >> 24, 0u);
    const auto names = fakes().names();
    const std::vector<std::string> tail(names.end() - 3, names.end());
    EXPECT_EQ(tail, (std::vector<std::string>{"func_80096A90", "func_80096D90", "func_80089984"}));
    EXPECT_EQ(fakes().calls_of("func_800910C8").at(0).a[0], 0xAB4370u);
    EXPECT_EQ(fakes().calls_of("func_80091090").at(0).a[0], 22050u);
    const auto queues = fakes().calls_of("osCreateMesgQueue_zrv");
    ASSERT_EQ(queues.size(), 2u);
    EXPECT_EQ(queues[0].a[0], 0x802AFE28u);
    EXPECT_EQ(queues[0].a[1], 0x802AFE40u);
    EXPECT_EQ(queues[0].a[2], 8u);
    EXPECT_EQ(queues[1].a[0], 0x802AFE08u);
    // The message buffer has no fixed address, so the expected one is read from the word where the
    // start-up keeps it.
    EXPECT_EQ(queues[1].a[1], m.w(0x802AFE24));
    EXPECT_EQ(queues[1].a[2], 24u);

    // Twelve descriptors chained in order, each with its own buffer.
    const uint32_t d0 = m.w(0x802AFDEC);
    // The walk follows the link stored at d0, so it counts the eleven descriptors behind the
    // first.
    EXPECT_EQ(m.list(d0).size(), 11u);
    EXPECT_EQ(m.w(d0 + 4), 0u);
    for (uint32_t i = 1; i < 12; ++i) EXPECT_EQ(m.w(d0 + 0x14 * i + 4), d0 + 0x14 * (i - 1));
    for (uint32_t i = 0; i + 1 < 12; ++i) {
        EXPECT_EQ(m.w(d0 + 0x14 * (i + 1) + 0x10), m.w(d0 + 0x14 * i + 0x10) + 0x500) << "buffer " << i;
    }
    // Command lists of 0xC00 commands, three frames with 554-frame buffers,
    // every block cleared.
    EXPECT_EQ(m.w(kLists + 4) - m.w(kLists), 0x6000u);
    for (uint32_t i = 0; i < 3; ++i) {
        const uint32_t f = m.w(kFrames + 4 * i);
        EXPECT_NE(f, 0u);
        EXPECT_EQ(m.w(f + 8), 0u);
    }
    // Buffer to buffer is one frame record plus one output buffer. The record ends at 8 + 64 =
    // 0x48 bytes and takes 0x50 when rounded to 16; 554 frames of 4 bytes are 0x8A8, which takes
    // 0x8B0.
    EXPECT_EQ(m.w(m.w(kFrames + 4) + 0) - m.w(m.w(kFrames)), 0x50u + 0x8B0u);
    // No frame before the first retrace.
    EXPECT_EQ(m.w(0x800F7AA0), 0u);
}

TEST_F(AudioManager, StopsWithAMessageWhenTheHeapCannotHoldItsBlocks) {
    // Twelve buffers of 0x500 bytes need 0x3C00, so a heap of 0x2000 runs out among them.
    c.call(func_80095A80, {kHeap, kHeapBase, 0x2000});
    fakes().script("osAiSetFrequency_zrv", {22050});
    EXPECT_EXIT(c.call(func_800887FC, {kConfig}), testing::ExitedWithCode(1),
                "The audio heap is exhausted: 1280 bytes for a sample-fetch buffer could not be allocated.");
}

TEST_F(AudioManager, EffectSixDurationsBecomeSamples) {
    const uint32_t p = 0x80402000;
    m.w(p) = 2;
    m.w(p + 4) = 100;
    // Each section takes 32 bytes after the two header words. Its first two words are durations;
    // the 77 in the third must come through unchanged.
    for (uint32_t i = 0; i < 2; ++i) {
        m.w(p + 8 + 32 * i) = 10 * (i + 1);
        m.w(p + 12 + 32 * i) = 20 * (i + 1);
        m.w(p + 16 + 32 * i) = 77;
    }
    m.w(kConfig + 0x14) = 6;
    m.w(kConfig + 0x18) = p;
    uint32_t block = 0;
    fakes().on("func_80096A90", [&](uint8_t* rdram, zrv_context* ctx) { block = zrv::mem_wu(rdram, ctx->r5 + 0x20); });
    start();
    EXPECT_EQ(block, p);
    EXPECT_EQ(m.w(p + 4), 2200u);
    // 10 ms is 220.5 samples, cut to 220 and then to the multiple of 8, 216.
    EXPECT_EQ(m.w(p + 8), 216u);   // 220.5
    EXPECT_EQ(m.w(p + 12), 440u);  // 441
    EXPECT_EQ(m.w(p + 40), 440u);
    EXPECT_EQ(m.w(p + 44), 880u);  // 882
    EXPECT_EQ(m.w(p + 16), 77u);
}

TEST_F(AudioManager, FrameSizeFollowsTheBacklogWithinTheBuffers) {
    start();
    // The size starts from x = 368 - queued + 170, then (x AND 0xFFF0) + 16, read back as a signed
    // 16-bit number and raised to 352 if lower. For x = -2 that is 0xFFF0 + 16, which wraps to 0.
    struct Case {
        uint32_t queued_frames, count;
    } cases[] = {
        {0, 544},    // (538 AND 0xFFF0) + 16
        {100, 448},  // 438
        {400, 352},  // 138 -> 144, below the minimum
        {540, 352},  // x = -2: reads back as 0
        {700, 352},  // x = -162: reads back negative
    };
    for (const Case& k : cases) {
        fakes().reset();
        // The length is reported in bytes, and a stereo 16-bit frame takes 4.
        fakes().script("osAiGetLength_zrv", {4 * k.queued_frames});
        const uint32_t f = m.w(kFrames);
        c.call(func_80088FB0, {f});
        EXPECT_EQ(m.hu(f + 4), k.count) << k.queued_frames;
        EXPECT_EQ(fakes().calls_of("func_80096808").at(0).a[3], k.count);
    }
}

TEST_F(AudioManager, RetracesRotateFramesAndQueueThePreviousOne) {
    std::vector<uint32_t> tasks;
    EXPECT_EQ(c.call(func_80088F04), 0u) << "inactive before the start-up";
    EXPECT_TRUE(fakes().calls.empty());
    start();
    // Four passes make both rotations wrap: the two lists on the third pass and the three frames
    // on the fourth.
    for (int i = 0; i < 4; ++i) {
        fakes().reset();
        tasks.push_back(c.call(func_80088F04));
        const auto out = fakes().calls_of("osAiSetNextBuffer_zrv");
        const auto build = fakes().calls_of("func_80096808").at(0);
        EXPECT_EQ(build.a[0], m.w(kLists + 4 * (i % 2))) << i;
        const uint32_t f = m.w(kFrames + 4 * (i % 3));
        EXPECT_EQ(build.a[2], m.w(f) & 0x1FFFFFFF);
        if (i == 0) {
            EXPECT_TRUE(out.empty());
        } else {
            // The buffer handed to the output is the one built a retrace earlier, with the count
            // stored in its own frame; hence the first pass queues nothing.
            const uint32_t prev = m.w(kFrames + 4 * ((i - 1) % 3));
            ASSERT_EQ(out.size(), 1u);
            EXPECT_EQ(out[0].a[0], m.w(prev));
            EXPECT_EQ(out[0].a[1], 4u * m.hu(prev + 4));
        }
        EXPECT_EQ(fakes().names().front(), "func_80089354");
    }
    // The returned task lies 8 bytes into its frame, after the buffer pointer and the count.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(tasks[i], m.w(kFrames + 4 * (i % 3)) + 8) << i;

    const uint32_t task = tasks[3];
    // The fourth pass uses list 1, and its 10 commands give a length of 80 bytes.
    const uint32_t want[16] = {2, 0, 0x8009F260, 0xD0, 0x800A0740, 0, 0x800FA330, 0x800,
                               0, 0, 0, 0, m.w(kLists + 4), 80, 0, 0};
    for (uint32_t i = 0; i < 16; ++i) {
        if (i == 5 || (i >= 8 && i < 12)) continue;  // not written
        EXPECT_EQ(m.w(task + 4 * i), want[i]) << "task word " << i;
    }
    EXPECT_EQ(m.w(task - 8), m.w(m.w(kFrames)));
}

TEST_F(AudioManager, CommandListOverflowOnlyPrints) {
    start();
    // One command more than the 0xC00 the list was sized for.
    g_commands = 0xC01;
    fakes().reset();
    const uint32_t task = c.call(func_80088F04);
    const auto print = fakes().calls_of("func_8008F31C");
    ASSERT_EQ(print.size(), 1u);
    EXPECT_EQ(print[0].a[0], 0x800F9774u);
    // The task is still returned, with the full length of 0x6008 bytes.
    EXPECT_EQ(m.w(task + 0x34), 0xC01u * 8);
}

TEST_F(AudioManager, ClientTicksTheDriverEvery8333Microseconds) {
    m.w(0x800F8670) = 0x802AFD94;
    m.w(0x802AFE74) = 0x1234;
    c.call(func_800894E0);
    // Word 1 is taken from the word at 0x802AFE74, and word 2 is the handler called below.
    const uint32_t want[5] = {0, 0x1234, 0x80089534, 0, 0};
    for (uint32_t i = 0; i < 5; ++i) EXPECT_EQ(m.w(0x802AFE60 + 4 * i), want[i]);
    const auto reg = fakes().calls_of("func_80096D90").at(0);
    EXPECT_EQ(reg.a[0], 0x802AFD94u);
    EXPECT_EQ(reg.a[1], 0x802AFE60u);
    fakes().reset();
    EXPECT_EQ(c.call(func_80089534), 8333u);
    EXPECT_EQ(fakes().names(), std::vector<std::string>{"func_8008F4D8"});
    fakes().reset();
    c.call(func_800894B0);
    EXPECT_EQ(fakes().names(), (std::vector<std::string>{"func_800899E8", "func_8009A560"}));
    EXPECT_EQ(fakes().calls[0].a[0], 1u);
}

TEST_F(AudioManager, TuningSetsOnlyMaskedValuesAndReadsAll) {
    const uint32_t r = 0x80402000;
    // Bits 0 and 13 select the first and last values, so only 900 and 913 may reach the table. The
    // fourteen values follow the mask word.
    m.w(r) = 0x2001;
    for (uint32_t i = 0; i < 14; ++i) m.w(r + 4 + 4 * i) = 900 + i;
    c.call(func_80089560, {r});
    EXPECT_EQ(m.w(kTuning), 900u);
    EXPECT_EQ(m.w(kTuning + 4), 24u);
    EXPECT_EQ(m.w(kTuning + 52), 913u);
    c.call(func_80089728, {r});
    EXPECT_EQ(m.w(r), 0u);
    EXPECT_EQ(m.w(r + 8), 24u);
    EXPECT_EQ(m.w(r + 56), 913u);
    // The byte fill, and a count of 0.
    m.w(r) = 0x11111111;
    // Only the low byte of the fill value counts, so 0x1AB writes 0xAB into the two middle bytes.
    c.call(func_800886E0, {r + 1, 0x1AB, 2});
    c.call(func_800886E0, {r, 0x22, 0});
    EXPECT_EQ(m.w(r), 0x11ABAB11u);
}

}  // namespace
