// One audio task of a full frame (16 resumed voices, each decoded,
// resampled and envelope-mixed over 368 samples in passes of 160, 160 and
// 48, no reverb; then interleaved and saved) through the translated
// microcode, against the scalar reference model over the same list.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <vector>

#include "platform/memory.h"
#include "recompiled/aspMain.h"
#include "reference.h"
#include "synthetic_task.h"
#include "zrv/rsp.h"

namespace {

using namespace audio_test;
// Builds one synthetic audio task in guest memory and times it two ways: through the translated
// microcode, started by the runtime's task call, and through the reference model, which works on a
// local copy of the task's data. Both benchmarks generate the same task before their clocks start,
// then rerun it on that one memory, so an iteration sees whatever earlier ones wrote there.
// Results are microseconds per task and the share of a 60 Hz frame.
constexpr double kFrameNs = 1e9 / 60;

// Guest memory with the task: the tests' data segment, random compressed
// samples and codebooks, and resumed voices whose envelopes ramp slowly.
GuestView make_frame() {
    auto* rdram = static_cast<uint8_t*>(platform::reserve_no_access(zrv::kGuestWindowSize));
    platform::protect_read_write(rdram, zrv::kGuestMemorySize);
    Task t;
    default_segment(t);
    set_segments(t);
    uint32_t done = 0;
    for (uint32_t samples : {160u, 160u, 48u}) {
        // Two bytes a sample and 16 samples a frame: 160 samples are 320 bytes and 10 frames, 48
        // are 96 bytes and 3.
        const uint32_t bytes = 2 * samples, frames = samples / 16;
        t.commands.push_back(cmd(2, 0, 0x300, 2 * bytes));  // dry left and right
        for (uint32_t v = 0; v < 16; v++) {
            const uint32_t state = 0x02000000 | (0x100 * v);
            // Each frame takes 9 bytes, so the second pass starts 90 bytes into the voice's
            // samples. The load size is rounded up to a multiple of 8: 90 becomes 96, 27 becomes
            // 32. The three stages keep their state at 0x00, 0x20 and 0x40 of the voice's
            // 0x100-byte block.
            const uint64_t voice[] = {
                cmd(11, 0, 64, 0x04000000 | (0x40 * v)),
                cmd(8, 0, 0x000, (frames * 9 + 7) & ~7u),
                cmd(4, 0, 0, 0x01000000 | (0x100 * v + 9 * (done / 16))),
                cmd(8, 0, 0x000, 0x00600000 | bytes), cmd(1, 0, 0, state),
                cmd(8, 0, 0x080, 0x01C00000 | bytes), cmd(5, 0, 0x8000 - 0x100 * v, state + 0x20),
                cmd(8, 8, 0x300 + bytes, 0x07F007F0),
                cmd(8, 0, 0x1C0, 0x03000000 | bytes), cmd(3, 0, 0, state + 0x40),
            };
            t.commands.insert(t.commands.end(), std::begin(voice), std::end(voice));
        }
        t.commands.push_back(cmd(8, 0, 0x000, bytes));
        // The left buffer is in the high half, the right one, bytes above it, in the low half:
        // 0x03000440 for 160 samples, 0x03000360 for 48.
        t.commands.push_back(cmd(13, 0, 0, 0x03000300 + bytes));
        t.commands.push_back(cmd(8, 0, 0x000, 2 * bytes));
        // Four bytes per stereo sample: the passes land back to back at offsets 0, 640 and 1280.
        t.commands.push_back(cmd(6, 0, 0, 0x03000000 | (4 * done)));
        done += samples;
    }
    t.extra = [](const GuestView& g) {
        uint32_t x = 1;
        // The low 8 bits are dropped because in a generator modulo 2^32 they repeat in short
        // cycles.
        auto next = [&] { return x = x * 1664525u + 1013904223u, x >> 8; };
        for (uint32_t i = 0; i < 16 * 0x100; i++) g.b(kSamples + i) = uint8_t(next());
        // Dividing by 8 keeps the codebook entries within -4096 to 4095.
        for (uint32_t i = 0; i < 16 * 0x40; i += 2) g.w16(kBook + i, uint32_t(int16_t(next()) / 8));
        for (uint32_t v = 0; v < 16; v++) {
            const uint32_t s = kStates + 0x100 * v;
            for (uint32_t i = 0; i < 8; i++) {
                g.w16(s + 0x40 + 2 * i, 0x1000 + 0x100 * v);  // L
                g.w16(s + 0x60 + 2 * i, 0x1800);              // R
            }
            const int params[8] = {0x7000, 1, 0x0400, 0x6000, 1, 0x0200, 0x5000, 0x2000};
            for (uint32_t i = 0; i < 8; i++) g.w16(s + 0x80 + 2 * i, uint32_t(params[i]));
        }
    };
    const GuestView g{rdram};
    t.write(g);
    return g;
}

zrv::rsp::RspUcodeFunc* audio_microcode(const guestos::OSTask*) { return aspMain; }

void report(benchmark::State& state, std::chrono::nanoseconds total) {
    // For example, 250000 ns per task reports 250 us and 1.5 percent of the frame.
    const double per_task = double(total.count()) / double(state.iterations());
    state.counters["us_per_task"] = per_task / 1000;
    state.counters["frame_share_pct"] = 100 * per_task / kFrameNs;
}

void BM_AudioFrameTask(benchmark::State& state) {
    const GuestView f = make_frame();
    zrv::rsp::set_callbacks({audio_microcode});
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        if (!zrv::rsp::run_task(f.rdram(), f.task(kTask))) {
            state.SkipWithError("the task failed");
            break;
        }
    }
    report(state, std::chrono::steady_clock::now() - start);
}
BENCHMARK(BM_AudioFrameTask);

void BM_AudioFrameTaskReference(benchmark::State& state) {
    const GuestView f = make_frame();
    auto* d = new ref::Dmem{};
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        // Reloaded before each run, as run may change the block it is given; the copying counts in
        // the measured time.
        for (uint32_t a = 0; a < 0xF80; a++) d->b[a] = f.b(kData + a);
        for (uint32_t a = 0; a < 0x40; a++) d->b[0xFC0 + a] = f.b(kTask + a);
        if (ref::run(f.rdram(), *d) != 1) {
            state.SkipWithError("the task failed");
            break;
        }
    }
    report(state, std::chrono::steady_clock::now() - start);
    delete d;
}
BENCHMARK(BM_AudioFrameTaskReference);

}  // namespace
