// One audio frame: two voices with compressed waves (one with a pan change
// in the middle of its ramp), the reverb on, built through the set-up from
// a configuration record; the frame's command list word for word.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <vector>

#include "call.h"
#include "fakes.h"
#include "game_memory.h"
#include "recompiled/aspMain.h"
#include "recompiled/funcs.h"
#include "synthetic_task.h"
#include "zrv/overlays.h"
#include "zrv/rsp.h"

using namespace kit;

// The code under test reaches these three through guest addresses held in its records, so SetUp
// has to register each one at its address as well as give it a behaviour by name.
ZRV_FAKE(frame_client)
ZRV_FAKE(dma_new_callback)
ZRV_FAKE(identity_transfer)

namespace {

// The heap is created with 0x20000 bytes and so ends at 0x80430000, exactly where kClient begins;
// a larger heap would overlap the client record.
constexpr uint32_t kDriver = 0x802AFD94, kConfig = 0x80400000, kHeapRecord = 0x80400100, kHeap = 0x80410000;
constexpr uint32_t kClient = 0x80430000, kVoices = 0x80450000, kVoiceConfig = 0x80450100;
constexpr uint32_t kWaveA = 0x80440000, kWaveB = 0x80440200, kBook = 0x80440100;
constexpr uint32_t kDataA = 0x80700000, kDataB = 0x80701000;
constexpr uint32_t kList = 0x80500000, kCount = 0x80400200, kOutput = 0x80600000;
constexpr uint32_t kClientRoutine = 0x80380A00, kDmaNew = 0x80380B00, kTransfer = 0x80380C00;

// The guest is big-endian: the high word of a double goes to the lower address.
void put_double(uint8_t* rdram, uint32_t a, double v) {
    const uint64_t bits = std::bit_cast<uint64_t>(v);
    zrv::mem_wu(rdram, a) = uint32_t(bits >> 32);
    zrv::mem_wu(rdram, a + 4) = uint32_t(bits);
}

// The ramp arithmetic as the envelope mixer's description gives it.
struct Rate {
    int32_t integer;
    uint32_t fraction;
};
double table_d(int j) { return std::log2((8 + j) / 16.0); }
constexpr double kC1 = 0.6931471805599453, kC2 = 65536.0;
// Growth factor per 8 samples that takes a to b in n samples, about (b / a) to the power 8 / n. A
// ramp of length 0 has no factor, so it gets the largest rate upward and 0 downward. Raising b to
// 1 and a zero a to 1 keeps the ratio finite and positive; with a ratio of 0 the doubling loop
// below would not end.
Rate rate(double a, double b, int32_t n) {
    if (n == 0) return a <= b ? Rate{0x7FFF, 0xFFFF} : Rate{0, 0};
    if (b < 1.0) b = 1.0;
    if (a <= 0.0) a = 1.0;
    int e = 0;
    // Splits the ratio into m in [0.5, 1) and a power of two. A ratio of 4 becomes m = 0.5, e = 3;
    // then k = 8 picks table_d(0) = -1, and 3 - 1 = 2 is its logarithm. Other mantissas are cut
    // down to sixteenths, and that loss is part of the expected result.
    double m = b / a;
    while (m >= 1.0) m *= 0.5, e++;
    while (m < 0.5) m += m, e--;
    const int k = int(16 * m);
    // x is 1 + ln(ratio) / 2^30, close to the 2^30th root of the ratio. Raising it to p = 2^30 / n
    // by repeated squaring gives the factor for one sample, and z is its eighth power.
    double x = kC1 * (e + table_d(k - 8)) / 1073741824.0 + 1.0;
    int32_t p = int32_t((1.0 / n) * 1073741824.0);
    double y = 1;
    for (; p != 0; p >>= 1) {
        if (p & 1) y *= x;
        x *= x;
    }
    const double z = ((y * y) * (y * y)) * ((y * y) * (y * y));
    const int32_t integer = int16_t(int32_t(z));
    return {integer, uint32_t(int32_t((z - integer) * kC2)) & 0xFFFF};
}
// Volume after s samples of a ramp, in whole steps of 8 samples. For 80 samples there are 10
// steps, binary 1010, so y collects f^2 and f^8. The arithmetic stays in single precision because
// the result must match the emitted word exactly; doubles could truncate to another integer.
int32_t ramped(int32_t s, Rate r, int32_t start) {
    int32_t steps = s >> 3;
    if (steps == 0) return start;
    float f = (float(r.integer << 16) + float(r.fraction)) / 65536.0f, y = 1;
    for (int i = 0; i < 32; i++) {
        if (steps & 1) y *= f;
        steps >>= 1;
        if (steps == 0) break;
        f *= f;
    }
    return int32_t(float(start) * y);
}
// A linear table instead of a curve, so expected gains are easy to work out: entry 127 is 32766,
// just under 1.0 in 15-bit fractions. SetUp writes the same values where the code under test reads
// them.
int32_t pan_gain(int i) { return i * 258; }
int32_t gain(int32_t volume, int i) { return (volume * pan_gain(i)) >> 15; }
uint32_t phys(uint32_t a) { return a & 0x1FFFFFFF; }

struct List {
    std::vector<uint32_t> w;
    void put(uint32_t a, uint32_t b) { w.push_back(a), w.push_back(b); }
};

// SetUp builds the guest state in the order it is needed: callable routines, constant tables and
// waves first, then the heap, then the driver from its configuration, and last the client. No
// voice exists until the first frame calls the client, so the tests begin with a silent driver.
class SynthFrame : public testing::Test {
protected:
    void SetUp() override {
        fakes().reset();
        const std::pair<uint32_t, zrv_func_t*> routines[] = {
            {0x8009ADF0, func_8009ADF0}, {0x8009ADC0, func_8009ADC0}, {0x8009C9F0, func_8009C9F0},
            {0x8009C9C0, func_8009C9C0}, {0x8009CB04, func_8009CB04}, {0x8009CAD0, func_8009CAD0},
            {0x8009EC98, func_8009EC98}, {0x8009EC80, func_8009EC80}, {0x8009B5BC, func_8009B5BC},
            {0x8009B0E4, func_8009B0E4}, {0x8009AF10, func_8009AF10}, {0x8009BB4C, func_8009BB4C},
            {0x8009BA60, alResampleParam}, {0x8009C46C, alEnvmixerPull}, {0x8009BE74, func_8009BE74},
            {kClientRoutine, frame_client}, {kDmaNew, dma_new_callback}, {kTransfer, identity_transfer},
        };
        for (auto [address, f] : routines) zrv::overlays::add_loaded_function(int32_t(address), f);
        uint8_t* rdram = m.rdram();
        for (int i = 0; i < 128; i++) m.h(0x800F8950 + 2 * uint32_t(i)) = int16_t(pan_gain(i));
        for (int j = 0; j < 8; j++) put_double(rdram, 0x800F8A50 + 8 * uint32_t(j), table_d(j));
        put_double(rdram, 0x800F99C0, kC1);
        put_double(rdram, 0x800F99C8, kC2);
        put_double(rdram, 0x800F97F0, 1e6);
        put_double(rdram, 0x800F97F8, 1e6);
        put_double(rdram, 0x800F99A8, 2.0);
        m.w(0x800F99B0) = std::bit_cast<uint32_t>(2.0f);
        // The reverb: one section, feed-forward and gain, no modulation or filter.
        const uint32_t table[] = {1, 320, 16, 8, 0, 0x1000, 0x2000, 0, 0, 0};
        // The length of 320 samples is 640 bytes of delay line, and the taps at 16 and 8 samples
        // lie 32 and 16 bytes back. These are the numbers the expected reverb transfers below are
        // built on.
        for (uint32_t i = 0; i < std::size(table); i++) m.w(0x800F87C0 + 4 * i) = table[i];
        // Two compressed waves without loops, one codebook.
        m.w(kBook + 0) = 2;
        m.w(kBook + 4) = 1;
        const uint32_t waves[][2] = {{kWaveA, kDataA}, {kWaveB, kDataB}};
        for (auto [wave, data] : waves) {
            m.w(wave + 0x00) = data;
            // A compressed frame is 9 bytes for 16 samples, so A holds 20 frames (320 samples) and
            // B 40 (640). Neither runs out within the 160 samples pulled.
            m.w(wave + 0x04) = wave == kWaveA ? 180 : 360;
            m.bu(wave + 0x08) = 0;
            m.w(wave + 0x0C) = 0;
            m.w(wave + 0x10) = kBook;
        }
        fakes().on("dma_new_callback", [](uint8_t*, zrv_context*) { fakes().script("dma_new_callback", {kTransfer}); });
        // Returns the requested address unchanged, which is why the expected loads of wave data
        // carry kDataA and kDataB without going through phys().
        fakes().on("identity_transfer", [](uint8_t*, zrv_context* ctx) {
            fakes().script("identity_transfer", {uint32_t(ctx->r4)});
        });
        // The client: at its first call it starts both voices and asks to
        // run again 2.5 ms (80 samples) later, when it changes B's pan.
        fakes().on("frame_client", [this](uint8_t* rdram, zrv_context* ctx) { client(rdram, ctx); });

        c.call(func_80095A80, {kHeapRecord, kHeap, 0x20000});
        m.w(kConfig + 0x04) = 2;
        m.w(kConfig + 0x08) = 8;
        m.w(kConfig + 0x10) = kDmaNew;
        m.w(kConfig + 0x14) = kHeapRecord;
        m.w(kConfig + 0x18) = 32000;
        m.bu(kConfig + 0x1C) = 1;
        m.w(0x800F8670) = 0;
        c.call(func_800965CC, {kDriver, kConfig});
        m.w(kClient + 8) = kClientRoutine;
        c.call(func_80096D90, {kDriver, kClient});
    }

    // Runs as guest code in the middle of the frame, so it makes its own stack frame and must
    // restore r29 before returning. Arguments beyond the fourth go at + 0x10 and up, and have to
    // be stored before the call that reads them. The call helper has room for four register
    // arguments.
    void client(uint8_t* rdram, zrv_context* ctx) {
        const gpr sp = ctx->r29;
        ctx->r29 = sx(uint32_t(sp) - 0x20);
        auto at = [&](uint32_t off) -> zrv::guest_u32& { return zrv::mem_wu(rdram, uint32_t(ctx->r29) + off); };
        auto call = [&](zrv_func_t* f, std::initializer_list<uint32_t> args) {
            gpr* a[] = {&ctx->r4, &ctx->r5, &ctx->r6, &ctx->r7};
            size_t i = 0;
            for (uint32_t v : args) *a[i++] = sx(v);
            f(rdram, ctx);
        };
        if (calls_++ == 0) {
            zrv::mem_h(rdram, kVoiceConfig) = 5;
            call(func_80096EC8, {kDriver, kVoices, kVoiceConfig});       // A
            call(func_80096EC8, {kDriver, kVoices + 28, kVoiceConfig});  // B
            at(0x10) = 0x7FFF, at(0x14) = 64, at(0x18) = 0, at(0x1C) = 0;
            call(func_80097010, {kDriver, kVoices, kWaveA, std::bit_cast<uint32_t>(1.0f)});
            at(0x10) = 0x6000, at(0x14) = 0, at(0x18) = 32, at(0x1C) = 5000;
            call(func_80097010, {kDriver, kVoices + 28, kWaveB, std::bit_cast<uint32_t>(1.0f)});
            // Microseconds until the next call: 2500 at 32000 Hz is 80 samples, the middle of the
            // 160-sample frame. The later answer of 1000000 lies far beyond the frame, so the
            // client runs exactly twice.
            fakes().script("frame_client", {2500});
        } else {
            call(func_80097230, {kDriver, kVoices + 28, 100});
            fakes().script("frame_client", {1000000});
        }
        ctx->r29 = sp;
    }

    GameMemory m;
    Caller c{m};
    int calls_ = 0;
};

TEST_F(SynthFrame, TheCommandListWordForWord) {
    const uint32_t end = c.call(func_80096808, {kList, kCount, kOutput, 160});
    ASSERT_EQ(calls_, 2);
    // The records the set-up placed: voice A took physical voice 1 (the
    // free list's first), B physical voice 0, which the aux bus pulls first.
    const uint32_t pa = m.w(kVoices + 8), pb = m.w(kVoices + 28 + 8);
    ASSERT_EQ(pb + 220, pa);
    auto mixer_state = [&](uint32_t p) { return phys(m.w(p + 0x8C + 0x14)); };
    auto resampler_state = [&](uint32_t p) { return phys(m.w(p + 0x58 + 0x14)); };
    auto decoder_state = [&](uint32_t p) { return phys(m.w(p + 0x10 + 0x14)); };
    const uint32_t effect = m.w(kDriver + 0x34) + 0x20, line = phys(m.w(effect + 0x14));
    const uint32_t book = phys(kBook + 8);

    List want;
    want.put(0x07000000, 0);
    want.put(0x02000440, 320);  // main bus
    want.put(0x02000580, 320);
    want.put(0x020006C0, 320);  // aux bus
    want.put(0x02000800, 320);
    // Voice B: started at 0 (ramp of 160 samples from 1), its pan changed at 80.
    const int32_t volume_b = (0x6000 * 0x6000) >> 15;
    // Load and decode of one run of B's wave. 80 samples are 5 frames, or 45 bytes. The load must
    // start on a multiple of 8, so the second run at + 45 starts 5 bytes early: (45 + 5) rounded
    // down to 48, plus 8, loads 56 bytes, and the decoder's input offset skips the 5. The flag in
    // first is set only for the first run, which has no saved state to continue from.
    auto chunk = [&](uint32_t data, uint32_t align, uint32_t samples, uint32_t first, uint32_t p) {
        want.put(0x08000000, ((45 + align) & ~7u) + 8);
        want.put(0x04000000, data - align);
        want.put(0x08000000 | align, (0x140 << 16) | (2 * samples));
        want.put(0x01000000 | (first << 16), decoder_state(p));
    };
    want.put(0x0B000020, book);
    chunk(kDataB, 0, 80, 1, pb);
    // Decoded samples start at 0x160, not 0x140, because the decode command first writes the 16
    // samples of its saved state, 32 bytes.
    want.put(0x08000160, 160);
    want.put(0x05018000, resampler_state(pb));
    want.put(0x08000000, 0x044000A0);
    want.put(0x08080580, 0x06C00800);
    // Pan 0 leaves the left target at 0 and puts nearly all of the 18432 on the right, 18430. The
    // left rate treats the 0 as 1, so from a start of 1 it comes out as exactly 1.0 and the left
    // volume stands still.
    const int32_t lt0 = gain(volume_b, 0), rt0 = gain(volume_b, 127);
    const Rate lr0 = rate(1, lt0, 160), rr0 = rate(1, rt0, 160);
    want.put(0x09060001, 0);
    want.put(0x09040001, 0);
    want.put(0x09020000 | uint32_t(lt0), (uint32_t(lr0.integer) << 16) | lr0.fraction);
    want.put(0x09000000 | uint32_t(rt0), (uint32_t(rr0.integer) << 16) | rr0.fraction);
    want.put(0x09080000 | uint32_t(pan_gain(32)), uint32_t(pan_gain(95)));
    want.put(0x03090000, mixer_state(pb));
    // The pan change freezes the volumes where the ramp is after 80 samples.
    int32_t left = ramped(80, lr0, 1), right = ramped(80, rr0, 1);
    left = left == 0 ? 1 : left;
    right = right == 0 ? 1 : right;
    want.put(0x0B000020, book);
    chunk(kDataB + 45, 5, 80, 0, pb);
    want.put(0x08000160, 0x00A000A0);
    want.put(0x05008000, resampler_state(pb));
    // The second half lands 0xA0 bytes, 80 samples, into each of the four buffers: 0x440 becomes
    // 0x4E0, 0x580 becomes 0x620, and so on.
    want.put(0x080000A0, 0x04E000A0);
    want.put(0x08080620, 0x076008A0);
    const int32_t lt1 = gain(volume_b, 100), rt1 = gain(volume_b, 27);
    // The new ramp gets the full 160 samples again, not the 80 left over from the first.
    const Rate lr1 = rate(left, lt1, 160), rr1 = rate(right, rt1, 160);
    want.put(0x09060000 | uint32_t(left), 0);
    want.put(0x09040000 | uint32_t(right), 0);
    want.put(0x09020000 | uint32_t(lt1), (uint32_t(lr1.integer) << 16) | lr1.fraction);
    want.put(0x09000000 | uint32_t(rt1), (uint32_t(rr1.integer) << 16) | rr1.fraction);
    want.put(0x09080000 | uint32_t(pan_gain(32)), uint32_t(pan_gain(95)));
    want.put(0x03090000, mixer_state(pb));
    // Voice A: full panned volume at once, one sub-frame of 160 samples.
    const int32_t volume_a = (0x7FFF * 0x7FFF) >> 15;
    const int32_t la = gain(volume_a, 64), ra = gain(volume_a, 63);
    want.put(0x0B000020, book);
    // 160 samples are 10 frames, or 90 bytes, which the rounding used in chunk turns into 96.
    want.put(0x08000000, 96);
    want.put(0x04000000, kDataA);
    want.put(0x08000000, (0x140 << 16) | 320);
    want.put(0x01010000, decoder_state(pa));
    want.put(0x08000160, 320);
    want.put(0x05018000, resampler_state(pa));
    want.put(0x08000000, 0x04400140);
    want.put(0x08080580, 0x06C00800);
    want.put(0x09060000 | uint32_t(la), 0);
    want.put(0x09040000 | uint32_t(ra), 0);
    // With no ramp time the start equals the target, and the rate is the 0x7FFF and 0xFFFF that
    // rate() gives for n = 0.
    want.put(0x09020000 | uint32_t(la), 0x7FFFFFFF);
    want.put(0x09000000 | uint32_t(ra), 0x7FFFFFFF);
    want.put(0x09080000, uint32_t(pan_gain(127)));
    want.put(0x03090000, mixer_state(pa));
    // The reverb: the sends to mono into the delay line, the section's
    // taps (both reach behind the line's start), feed-forward and gain.
    want.put(0x08000000, 320);
    want.put(0x0C00DA83, 0x06C006C0);
    want.put(0x0C005A82, 0x080006C0);
    want.put(0x08000000, 0x06C00140);
    want.put(0x06000000, line);
    want.put(0x02000800, 320);
    // A tap k bytes behind the line's start wraps to the end of the 640 bytes. For k = 32, 32
    // bytes come from line + 608 and the other 288 from the start of the line. The last command
    // restores the full count of 320 for the mixing that follows.
    auto split_load = [&](uint32_t buffer, uint32_t k) {
        want.put(0x08000000 | buffer, k);
        want.put(0x04000000, line + 640 - k);
        want.put(0x08000000 | (buffer + k), 320 - k);
        want.put(0x04000000, line);
        want.put(0x08000000, 320);
    };
    auto split_save = [&](uint32_t buffer, uint32_t k) {
        want.put(0x08000000, (buffer << 16) | k);
        want.put(0x06000000, line + 640 - k);
        want.put(0x08000000, ((buffer + k) << 16) | (320 - k));
        want.put(0x06000000, line);
        want.put(0x08000000, 320);
    };
    split_load(0x000, 32);
    split_load(0x140, 16);
    want.put(0x0C001000, 0x00000140);
    split_save(0x140, 16);
    // The same save comes twice on purpose: once after the feed-forward mix and once at the end of
    // the section. Feedback is 0 here, so nothing is emitted between them.
    split_save(0x140, 16);
    want.put(0x0C002000, 0x01400800);
    want.put(0x0A000800, 0x06C00140);
    // The main bus adds the wet buffers; the output stage interleaves and saves.
    want.put(0x08000000, 320);
    want.put(0x0C007FFF, 0x06C00440);
    want.put(0x0C007FFF, 0x08000580);
    want.put(0x08000000, 320);
    want.put(0x0D000000, 0x04400580);
    want.put(0x08000000, 640);
    want.put(0x06000000, phys(kOutput));

    std::vector<uint32_t> got;
    for (uint32_t a = kList; a < end; a += 4) got.push_back(m.w(a));
    // Must stop the test on a mismatch, since the loop indexes both lists by the same i.
    ASSERT_EQ(got.size(), want.w.size());
    for (size_t i = 0; i < got.size(); i++) {
        EXPECT_EQ(got[i], want.w[i]) << "word " << i << " (command " << i / 2 << ")";
    }
    EXPECT_EQ(m.w(kCount), uint32_t(want.w.size() / 2));
    EXPECT_EQ(m.w(kDriver + 0x20), 160u);
}

zrv::rsp::RspUcodeFunc* audio_microcode(const guestos::OSTask*) { return aspMain; }

TEST_F(SynthFrame, TheMicrocodeRunsTheFramesList) {
    for (uint32_t i = 0; i < 640; i++) m.bu(kOutput + i) = 0x5A;
    // Voice A's frames: scale 4, predictor 0, codes of every value.
    for (uint32_t f = 0; f < 20; f++) {
        m.bu(kDataA + 9 * f) = 0x40;
        for (uint32_t i = 1; i < 9; i++) m.bu(kDataA + 9 * f + i) = uint8_t(0x17 * (i + f));
    }
    const uint32_t end = c.call(func_80096808, {kList, kCount, kOutput, 160});
    // The task as the audio manager hands it over, with a data segment of
    // the microcode tests.
    audio_test::Task task;
    audio_test::default_segment(task);
    const audio_test::GuestView g{m.rdram()};
    task.write(g);
    const uint32_t record = audio_test::kTask;
    // The record is an offset from the guest base, while the memory helper takes full guest
    // addresses. The list pointer and its length in bytes replace what the task wrote, so they
    // have to come after task.write.
    m.w(zrv::kGuestBase + record + 0x30) = kList;
    m.w(zrv::kGuestBase + record + 0x34) = end - kList;
    zrv::rsp::set_callbacks({audio_microcode});
    ASSERT_TRUE(zrv::rsp::run_task(m.rdram(), g.task(record)));
    // Every byte of the interleaved output written, voice A heard.
    int sentinels = 0, nonzero = 0;
    // Steps through 320 halfwords, 160 left and right pairs; one still holding 0x5A5A counts as
    // not written.
    for (uint32_t i = 0; i < 640; i += 2) {
        sentinels += m.hu(kOutput + i) == 0x5A5A;
        nonzero += m.hu(kOutput + i) != 0;
    }
    EXPECT_EQ(sentinels, 0);
    EXPECT_GT(nonzero, 100);
}

}  // namespace
