// The first nodes of a physical voice: the resampler, which changes the
// pitch by a ratio, and the sample loader, which fetches a wave through the
// game's transfer routine and has the microcode decode it (compressed) or
// take it as it is (raw 16-bit), with loops and silence after the end.
#include <algorithm>
#include <bit>

#include "lib/audio_node_calls.h"
#include "recompiled/funcs.h"

namespace {

// AudioFilter fields.
constexpr int kSource = 0x00, kPull = 0x04;
// Resampler fields.
constexpr int kResamplerState = 0x14, kRatio = 0x18, kUnity = 0x1C, kCarry = 0x20, kResamplerFirst = 0x24;
constexpr int kCleared1 = 0x28, kCleared2 = 0x2C, kMotion = 0x30;
// SampleLoader fields.
constexpr int kDecoderState = 0x14, kLoopState = 0x18, kLoopStart = 0x1C, kLoopEnd = 0x20, kLoopCount = 0x24;
// kPosition counts samples from the start of the wave and is compared with the loop points, which
// are in samples too.
constexpr int kWave = 0x28, kBookSize = 0x2C, kTransfer = 0x30, kTransferState = 0x34, kPosition = 0x38;
// kConsumed is how many samples of the last decoded 16-sample frame are already handed out, 0
// meaning none are left over. kNext is a byte address and may run past the end of the wave.
constexpr int kConsumed = 0x3C, kLoaderFirst = 0x40, kNext = 0x44;
// WaveTable, WaveLoop and AdpcmBook fields.
constexpr int kWaveBase = 0x00, kWaveLength = 0x04, kWaveType = 0x08, kWaveLoop = 0x0C, kWaveBook = 0x10;
constexpr int kBookOrder = 0x00, kBookPredictors = 0x04, kBookCoefficients = 0x08;
// Game data.
constexpr int32_t kRatioLimit = int32_t(0x800F99A8), kRatioReplacement = int32_t(0x800F99B0);
constexpr uint32_t kSourceBuffer = 0x140;

// The word is read as an integer and its bits are taken as a float, with no conversion: 0x3F800000
// gives 1.0.
float load_float(uint8_t* rdram, int32_t address) { return std::bit_cast<float>(MEM_W(0, address)); }
void store_float(uint8_t* rdram, int32_t address, float v) { MEM_W(0, address) = std::bit_cast<int32_t>(v); }

// The game's transfer routine: v0 = where the bytes can be read.
int32_t transfer(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t loader, int32_t from, int32_t bytes) {
    // The argument registers are overwritten here, so a caller must have copied its own a0 to a2
    // into locals first.
    ctx->r4 = from;
    ctx->r5 = bytes;
    ctx->r6 = MEM_W(kTransferState, loader);
    LOOKUP_FUNC(MEM_W(kTransfer, loader))(rdram, ctx);
    return S32(ctx->r2);
}

// Buffer set-up and load of a transfer's bytes, aligned down to 8.
void load_pair(uint8_t* rdram, int32_t& at, uint32_t dmem, int32_t bytes, int32_t address, int32_t align) {
    // The samples begin align bytes into the buffer, so the load has to cover them as well. With
    // 20 bytes and align 4 the size is (24 & ~7) + 8 = 32; a size that is already a multiple of 8
    // still gains 8.
    audio_lib::put_command(rdram, at, 0x08000000 | (dmem & 0xFFFF), U32(((bytes + align) & ~7) + 8) & 0xFFFF);
    audio_lib::put_command(rdram, at, 0x04000000, U32(address - align));
}

// One compressed chunk through the translated routine, with its operands
// in s0-s6 as it takes them; the caller's s-registers come back as they were.
int32_t chunk(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t at, int32_t bytes, int32_t loader, int32_t input,
              int32_t flags, int32_t output, int32_t samples) {
    // The callers of this file keep their values in C++ locals, but code further up still expects
    // its s-registers unchanged.
    const gpr saved[] = {ctx->r16, ctx->r17, ctx->r18, ctx->r19, ctx->r20, ctx->r21, ctx->r22};
    ctx->r16 = at;
    ctx->r17 = bytes;
    ctx->r18 = loader;
    ctx->r19 = input;
    ctx->r20 = flags;
    ctx->r21 = output;
    ctx->r22 = samples;
    func_8009B490(rdram, ctx);
    ctx->r16 = saved[0], ctx->r17 = saved[1], ctx->r18 = saved[2], ctx->r19 = saved[3];
    ctx->r20 = saved[4], ctx->r21 = saved[5], ctx->r22 = saved[6];
    return S32(ctx->r2);
}

// -1 loops without end and 0 means no loops left. Counting 0 down would give -1 and turn a
// finished loop into an endless one.
bool counts_down(int32_t count) { return count != -1 && count != 0; }

}  // namespace

// Resampler a0 with its state from heap a1: stopped, first, ratio 1.0.
ZRV_FUNC void func_8009A68C(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    ctx->r29 = ADD32(ctx->r29, -0x20);
    const int32_t sp = S32(ctx->r29);
    MEM_W(0x1C, sp) = S32(ctx->r31);
    const int32_t node = S32(ctx->r4), heap = S32(ctx->r5);
    // The pull and parameter handlers go in as guest addresses. a0 still holds the node, and the
    // heap from a1 was saved above because a1 is reused here.
    ctx->r5 = S32(0x8009BB4C);
    ctx->r6 = S32(0x8009BA60);
    ctx->r7 = 1;
    func_8009E3B0(rdram, ctx);
    MEM_W(kResamplerState, node) = audio_lib::allocate(rdram, ctx, heap, 1, 32);
    // A first flag of 1 goes out with the next resample command, so that the microcode starts from
    // a fresh state instead of reading the 32 bytes allocated above.
    MEM_W(kResamplerFirst, node) = 1;
    MEM_W(kMotion, node) = 0;
    MEM_W(kUnity, node) = 0;
    MEM_W(kCleared1, node) = 0;
    MEM_W(kCleared2, node) = 0;
    store_float(rdram, node + kCarry, 0.0f);
    store_float(rdram, node + kRatio, 1.0f);
    ctx->r31 = MEM_W(0x1C, sp);
    ctx->r29 = ADD32(ctx->r29, 0x20);
}

// Resampler parameters (a1 command, a2 value): 1 source, 4 reset, 7 ratio,
// 8 unity, 9 start; 4 and 9 go on to the source with 0, other commands with
// their value. v0 = 0.
ZRV_FUNC void alResampleParam(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    ctx->r29 = ADD32(ctx->r29, -0x20);
    const int32_t sp = S32(ctx->r29);
    MEM_W(0x1C, sp) = S32(ctx->r31);
    const int32_t node = S32(ctx->r4), cmd = S32(ctx->r5), value = S32(ctx->r6);
    bool pass_on = true;
    int32_t passed = value;
    // Command 0 wraps to 0xFFFFFFFF, fails the range test and is passed on like any command above
    // 9.
    const uint32_t index = U32(cmd) - 1;
    if (index < 9) {
        switch (index) {
        case 0:
            MEM_W(kSource, node) = value;
            pass_on = false;
            break;
        case 3:
            // A reset drops the saved fraction and the unity mode but leaves the ratio as it was.
            MEM_W(kResamplerFirst, node) = 1;
            MEM_W(kMotion, node) = 0;
            MEM_W(kUnity, node) = 0;
            store_float(rdram, node + kCarry, 0.0f);
            passed = 0;
            break;
        case 6:
            // The value holds the bits of a float, so it is stored as a word and read back through
            // load_float.
            MEM_W(kRatio, node) = value;
            pass_on = false;
            break;
        case 7:
            // Unity stays on until command 4 clears it; the pull does not look at the ratio
            // meanwhile.
            MEM_W(kUnity, node) = 1;
            pass_on = false;
            break;
        case 8:
            MEM_W(kMotion, node) = 1;
            passed = 0;
            break;
        // These commands, 2, 3, 5 and 6, mean nothing to the resampler and travel on unchanged.
        // Command 5 reaches a sample loader this way and sets its wave.
        case 1: case 2: case 4: case 5:
            break;
        default:
            switch_error(__func__, 0x8009BA60, 0x800F9980);
        }
    }
    if (pass_on && MEM_W(kSource, node) != 0) {
        audio_lib::node_parameter(rdram, ctx, MEM_W(kSource, node), cmd, passed);
    }
    ctx->r2 = 0;
    ctx->r31 = MEM_W(0x1C, sp);
    ctx->r29 = ADD32(ctx->r29, 0x20);
}

// Resampler pull: the source pulled into DMEM 0x140, then moved (unity) or
// resampled by the ratio in steps of 1/32768 to the node's output.
ZRV_FUNC void func_8009BB4C(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    ctx->r29 = ADD32(ctx->r29, -0x20);
    const int32_t sp = S32(ctx->r29);
    MEM_W(0x1C, sp) = S32(ctx->r31);
    const int32_t node = S32(ctx->r4), n = S32(ctx->r6), offset = S32(ctx->r7);
    const uint32_t out = MEM_HU(0, ctx->r5);
    // The fifth argument, the position in the command list, lies at 0x10 in the caller's frame,
    // which is 0x30 from here after the 0x20 taken above.
    int32_t at = MEM_W(0x30, sp);
    // A slot in this frame tells the source where to put its samples. The source may move it, as
    // the sample loaders do, so the commands below read the address back after the pull.
    const int32_t input = sp + 0x18;
    if (n != 0) {
        MEM_H(0, input) = S32(kSourceBuffer);
        if (MEM_W(kUnity, node) != 0) {
            at = audio_lib::node_pull(rdram, ctx, MEM_W(kSource, node), input, n, offset, at);
            audio_lib::put_command(rdram, at, 0x0A000000 | (U32(MEM_H(0, input)) & 0xFFFFFF), (out << 16) | (U32(2 * n) & 0xFFFF));
        } else {
            // The replacement is written to the node, so a ratio over the limit stays replaced in
            // later pulls.
            if (CVT_D_S(load_float(rdram, node + kRatio)) > std::bit_cast<double>(LD(0, kRatioLimit))) {
                MEM_W(kRatio, node) = MEM_W(0, kRatioReplacement);
            }
            // The ratio is cut to the step the command can carry, and the same cut value decides
            // how many samples to pull. Otherwise the count here and the microcode's own stepping
            // would drift apart.
            const int32_t pitch = TRUNC_W_S(MUL_S(load_float(rdram, node + kRatio), 32768.0f));
            const float ratio = DIV_S(CVT_S_W(U32(pitch)), 32768.0f);
            // The fraction left over is kept for the next pull. For n = 10 and ratio 1.25, t is
            // 12.5, so 12 samples are pulled and 0.5 carried; the next pull gets 13.0 and takes
            // 13, together 25 for 20.
            const float t = MUL_S(CVT_S_W(U32(n)), ratio) + load_float(rdram, node + kCarry);
            const int32_t k = TRUNC_W_S(t);
            store_float(rdram, node + kCarry, t - CVT_S_W(U32(k)));
            at = audio_lib::node_pull(rdram, ctx, MEM_W(kSource, node), input, k, offset, at);
            audio_lib::put_command(rdram, at, 0x08000000 | (U32(MEM_H(0, input)) & 0xFFFF), (out << 16) | (U32(2 * n) & 0xFFFF));
            ctx->r4 = MEM_W(kResamplerState, node);
            osVirtualToPhysical_zrv(rdram, ctx);
            // The flag sits in bits 16 to 23 of the command and is cleared after it. Unity pulls
            // leave it set, as they never run the resampler.
            const uint32_t first = U32(MEM_W(kResamplerFirst, node)) & 0xFF;
            audio_lib::put_command(rdram, at,
                    0x05000000 | (first << 16) | (U32(TRUNC_W_S(MUL_S(ratio, 32768.0f))) & 0xFFFF), U32(ctx->r2));
            MEM_W(kResamplerFirst, node) = 0;
        }
    }
    ctx->r2 = at;
    ctx->r31 = MEM_W(0x1C, sp);
    ctx->r29 = ADD32(ctx->r29, 0x20);
}

// Sample loader a0 with DMA-new callback a1 and heap a2: its states, and
// the transfer routine the callback answers for its transfer state word.
ZRV_FUNC void func_8009A714(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    ctx->r29 = ADD32(ctx->r29, -0x20);
    const int32_t sp = S32(ctx->r29);
    MEM_W(0x1C, sp) = S32(ctx->r31);
    const int32_t node = S32(ctx->r4), callback = S32(ctx->r5), heap = S32(ctx->r6);
    // The compressed pull is the starting handler; command 5 replaces it to suit the type of the
    // wave.
    ctx->r5 = S32(0x8009B5BC);
    ctx->r6 = S32(0x8009AF10);
    ctx->r7 = 0;
    func_8009E3B0(rdram, ctx);
    MEM_W(kDecoderState, node) = audio_lib::allocate(rdram, ctx, heap, 1, 32);
    MEM_W(kLoopState, node) = audio_lib::allocate(rdram, ctx, heap, 1, 32);
    ctx->r4 = node + kTransferState;
    LOOKUP_FUNC(callback)(rdram, ctx);
    MEM_W(kTransfer, node) = S32(ctx->r2);
    // Command 5 must set a wave before the first pull with samples to deliver, since the pulls
    // read the wave table, loop and position.
    MEM_W(kConsumed, node) = 0;
    MEM_W(kLoaderFirst, node) = 1;
    MEM_W(kNext, node) = 0;
    ctx->r31 = MEM_W(0x1C, sp);
    ctx->r29 = ADD32(ctx->r29, 0x20);
}

// Sample loader parameters: 4 resets the playback, 5 sets the wave table
// (its pull, loop and codebook size by its type). v0 = 0.
ZRV_FUNC void func_8009AF10(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    ctx->r29 = ADD32(ctx->r29, -0x20);
    const int32_t sp = S32(ctx->r29);
    MEM_W(0x1C, sp) = S32(ctx->r31);
    const int32_t node = S32(ctx->r4), cmd = S32(ctx->r5), value = S32(ctx->r6);
    if (cmd == 4) {
        MEM_W(kConsumed, node) = 0;
        MEM_W(kLoaderFirst, node) = 1;
        MEM_W(kPosition, node) = 0;
        // With a wave already set, playback returns to its base. The loop count is taken afresh
        // from the wave because the pulls count the node's copy down.
        if (const int32_t wave = MEM_W(kWave, node); wave != 0) {
            MEM_W(kNext, node) = MEM_W(kWaveBase, wave);
            const int32_t loop = MEM_W(kWaveLoop, wave);
            if (MEM_BU(kWaveType, wave) <= 1 && loop != 0) {
                MEM_W(kLoopCount, node) = MEM_W(0x08, loop);
            }
        }
    } else if (cmd == 5) {
        const int32_t wave = value;
        // The consumed count and the first flag are left alone here; command 4 is the one that
        // puts them back to their starting values.
        MEM_W(kWave, node) = wave;
        MEM_W(kPosition, node) = 0;
        MEM_W(kNext, node) = MEM_W(kWaveBase, wave);
        const uint32_t type = MEM_BU(kWaveType, wave);
        const int32_t loop = MEM_W(kWaveLoop, wave);
        if (type <= 1) {
            // A wave without a loop gets a count of 0, which keeps the pulls off their loop path.
            MEM_W(kLoopStart, node) = loop != 0 ? MEM_W(0x00, loop) : 0;
            MEM_W(kLoopEnd, node) = loop != 0 ? MEM_W(0x04, loop) : 0;
            MEM_W(kLoopCount, node) = loop != 0 ? MEM_W(0x08, loop) : 0;
        }
        if (type == 0) {
            MEM_W(kPull, node) = S32(0x8009B5BC);
            // The length is cut to whole 9-byte frames in the wave table itself, 1000 becoming
            // 999. The pull relies on this when it turns bytes past the end into frames; doing it
            // again changes nothing.
            MEM_W(kWaveLength, wave) = S32((U32(MEM_W(kWaveLength, wave)) / 9) * 9);
            const int32_t book = MEM_W(kWaveBook, wave);
            // Each predictor takes 16 bytes per order: order 2 with 4 predictors gives 4 * 32 =
            // 128 bytes.
            MEM_W(kBookSize, node) = MEM_W(kBookPredictors, book) * (MEM_W(kBookOrder, book) << 4);
            if (loop != 0) {
                // The 32 bytes of decoder state lie behind the three words of the loop record.
                // They are meant for the buffer that a decode with flag 2 starts from.
                ctx->r4 = loop + 0x0C;
                ctx->r5 = MEM_W(kLoopState, node);
                ctx->r6 = 32;
                func_8009EFE0(rdram, ctx);
            }
        } else if (type == 1) {
            MEM_W(kPull, node) = S32(0x8009B0E4);
        }
    }
    ctx->r2 = 0;
    ctx->r31 = MEM_W(0x1C, sp);
    ctx->r29 = ADD32(ctx->r29, 0x20);
}

// One compressed chunk; operands in s0 (list position), s1 (bytes), s2
// (loader), s3 (input DMEM), s4 (flags), s5 (output DMEM), s6 (samples):
// transfer and load, the loop state with flag 2, then the decode.
ZRV_FUNC void func_8009B490(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    ctx->r29 = ADD32(ctx->r29, -0x20);
    const int32_t sp = S32(ctx->r29);
    MEM_W(0x1C, sp) = S32(ctx->r31);
    int32_t at = S32(ctx->r16), bytes = S32(ctx->r17);
    const int32_t loader = S32(ctx->r18), input = S32(ctx->r19), flags = S32(ctx->r20);
    const int32_t output = S32(ctx->r21), samples = S32(ctx->r22);
    int32_t align = 0;
    // No bytes are needed when the leftover of the last frame covers the request. The decode below
    // is still issued, as it brings that frame back from the decoder state.
    if (bytes > 0) {
        const int32_t a = transfer(rdram, ctx, loader, MEM_W(kNext, loader), bytes);
        // For an address ending in 3, the load starts 3 bytes earlier and the first frame lies at
        // input + 3, which the decode's buffer command allows for.
        align = a & 7;
        bytes += align;
        audio_lib::put_command(rdram, at, 0x08000000 | (U32(input) & 0xFFFF), U32((bytes & ~7) + 8) & 0xFFFF);
        audio_lib::put_command(rdram, at, 0x04000000, U32(a - align));
    }
    if (flags & 2) {
        // The loop address must be set before the decode command that carries flag 2. The mask
        // turns the address into a physical one.
        audio_lib::put_command(rdram, at, 0x0F000000, U32(MEM_W(kLoopState, loader)) & 0x1FFFFFFF);
    }
    audio_lib::put_command(rdram, at, 0x08000000 | (U32(input + align) & 0xFFFF), (U32(output) << 16) | (U32(2 * samples) & 0xFFFF));
    audio_lib::put_command(rdram, at, 0x01000000 | ((U32(flags) & 0xFF) << 16), U32(MEM_W(kDecoderState, loader)) & 0x1FFFFFFF);
    // Cleared at once, so that later chunks of the same pull go on from the saved state.
    MEM_W(kLoaderFirst, loader) = 0;
    ctx->r2 = at;
    ctx->r31 = MEM_W(0x1C, sp);
    ctx->r29 = ADD32(ctx->r29, 0x20);
}

// Pull of a compressed wave: the codebook, then whole frames decoded up to
// the loop end (and the loop again as often as the request needs), or up to
// the end of the wave with silence after it.
ZRV_FUNC void func_8009B5BC(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    ctx->r29 = ADD32(ctx->r29, -0x20);
    const int32_t sp = S32(ctx->r29);
    MEM_W(0x1C, sp) = S32(ctx->r31);
    const int32_t loader = S32(ctx->r4), slot = S32(ctx->r5), n = S32(ctx->r6);
    int32_t at = MEM_W(0x30, sp);
    if (n != 0) {
        const int32_t wave = MEM_W(kWave, loader);
        int32_t out = MEM_H(0, slot);
        // The codebook is loaded on each pull, before any decode, because the reverb's low-pass
        // filter loads its own table with the same command.
        audio_lib::put_command(rdram, at, 0x0B000000 | (U32(MEM_W(kBookSize, loader)) & 0xFFFFFF),
                U32(MEM_W(kWaveBook, wave) + kBookCoefficients) & 0x1FFFFFFF);
        const int32_t position = MEM_W(kPosition, loader);
        const int32_t loop_start = MEM_W(kLoopStart, loader), loop_end = MEM_W(kLoopEnd, loader);
        // A request that ends exactly on the loop end takes the plain path; the next one then
        // starts with m = 0 and jumps back. With position 900, loop end 1000 and n = 184, m is
        // 100.
        const bool looped = loop_end < position + n && MEM_W(kLoopCount, loader) != 0;
        int32_t m = looped ? loop_end - position : n;
        const int32_t consumed = MEM_W(kConsumed, loader);
        // Samples still unused in the last frame come first, and only the rest needs decoding.
        // With consumed = 4 there are 12 left, so m = 100 needs s = 88, which is 6 frames or 54
        // bytes.
        const int32_t left = consumed != 0 ? 16 - consumed : 0;
        int32_t s = std::max(m - left, 0);
        int32_t frames = (s + 15) >> 4;
        const int32_t first = MEM_W(kLoaderFirst, loader);
        // The decoder writes the previous frame's 16 samples ahead of the new ones. The first
        // wanted sample is therefore 2 * consumed bytes in, or 32 when that frame is used up.
        auto advance_out = [&] { out += consumed == 0 ? 32 : 2 * consumed; };
        if (looped) {
            at = chunk(rdram, ctx, at, 9 * frames, loader, 0, first, out, s);
            advance_out();
            // The loop state supplies the frame that holds the loop start, so fetching resumes one
            // frame later. A loop start of 100 gives consumed 4 and frame 6, hence base + 54 + 9.
            // This must follow the chunk above, which still reads the old kNext.
            MEM_W(kConsumed, loader) = loop_start & 15;
            MEM_W(kNext, loader) = MEM_W(kWaveBase, wave) + 9 * (loop_start >> 4) + 9;
            MEM_W(kPosition, loader) = loop_start;
            int32_t d = out, r = n;
            // r counts the samples wanted including the current pass and m those the pass gives.
            // The loop ends when they are equal, so r is then the length of the last pass.
            while (m < r) {
                r -= m;
                // Computed while frames still describes the previous pass; the extra 32 bytes
                // stand for the state frame the decoder writes first.
                const int32_t decode = (d + 32 * (frames + 1)) & ~31;
                d += 2 * m;
                if (counts_down(MEM_W(kLoopCount, loader))) {
                    MEM_W(kLoopCount, loader) = MEM_W(kLoopCount, loader) - 1;
                }
                m = std::min(r, loop_end - loop_start);
                // Here consumed = 0 means that all 16 samples of the loop state are still to be
                // used, unlike at the start of a pull, so there is no special case.
                s = std::max(MEM_W(kConsumed, loader) - 16 + m, 0);
                frames = (s + 15) >> 4;
                at = chunk(rdram, ctx, at, 9 * frames, loader, 0, MEM_W(kLoaderFirst, loader) | 2, decode, s);
                // The pass is decoded elsewhere and then moved to d, without the samples before
                // the loop start, so that it joins the previous one without a gap.
                audio_lib::put_command(rdram, at, 0x0A000000 | (U32(decode + 2 * MEM_W(kConsumed, loader)) & 0xFFFFFF),
                        (U32(d) << 16) | (U32(2 * m) & 0xFFFF));
            }
            MEM_W(kConsumed, loader) = (r + MEM_W(kConsumed, loader)) & 15;
            MEM_W(kPosition, loader) = MEM_W(kPosition, loader) + r;
            // kNext stayed at the loop's frame through all passes, so only the last pass is added.
            MEM_W(kNext, loader) = MEM_W(kNext, loader) + 9 * frames;
        } else {
            const int32_t bytes = 9 * frames;
            const int32_t over = std::max(
                SUB32(ADD32(MEM_W(kNext, loader), bytes), ADD32(MEM_W(kWaveBase, wave), MEM_W(kWaveLength, wave))), 0);
            // Bytes past the end become samples of silence, at most the whole request. With n =
            // 184, nothing left over and 45 bytes past the end, 12 frames are asked for and z is 5
            // * 16 = 80, which leaves 63 bytes and 112 samples to decode.
            const int32_t z = std::min((over / 9) * 16, 16 * frames + left);
            bool decoded = false;
            if ((z & ~15) < n) {
                at = chunk(rdram, ctx, at, bytes - over, loader, 0, first, out, 16 * frames - z);
                advance_out();
                MEM_W(kConsumed, loader) = (n + consumed) & 15;
                MEM_W(kPosition, loader) = position + n;
                decoded = true;
            } else {
                MEM_W(kConsumed, loader) = 0;
            }
            // The full size is added even past the end, so that later pulls find themselves wholly
            // beyond the wave and give silence.
            MEM_W(kNext, loader) = MEM_W(kNext, loader) + bytes;
            if (z != 0) {
                MEM_W(kConsumed, loader) = 0;
                // Silence follows the decoded samples, in the example 224 bytes after out, or
                // starts at out when nothing was decoded.
                const int32_t o = decoded ? 2 * (16 * frames + left - z) : 0;
                audio_lib::put_command(rdram, at, 0x02000000 | (U32(out + o) & 0xFFFFFF), U32(2 * z));
            }
        }
        // The slot now tells the puller where the first sample really lies.
        MEM_H(0, slot) = out;
    }
    ctx->r2 = at;
    ctx->r31 = MEM_W(0x1C, sp);
    ctx->r29 = ADD32(ctx->r29, 0x20);
}

// Pull of a raw 16-bit wave: the bytes loaded as they are, the loop loaded
// again as often as the request needs, silence after the end.
ZRV_FUNC void func_8009B0E4(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    ctx->r29 = ADD32(ctx->r29, -0x20);
    const int32_t sp = S32(ctx->r29);
    MEM_W(0x1C, sp) = S32(ctx->r31);
    const int32_t loader = S32(ctx->r4), slot = S32(ctx->r5), n = S32(ctx->r6);
    int32_t at = MEM_W(0x30, sp);
    if (n != 0) {
        const int32_t wave = MEM_W(kWave, loader);
        int32_t out = MEM_H(0, slot);
        const int32_t position = MEM_W(kPosition, loader);
        const int32_t loop_start = MEM_W(kLoopStart, loader), loop_end = MEM_W(kLoopEnd, loader);
        if (loop_end < position + n && MEM_W(kLoopCount, loader) != 0) {
            int32_t m = loop_end - position;
            // When the position is already on the loop end there is nothing to load before the
            // jump back.
            if (m >= 1) {
                const int32_t a = transfer(rdram, ctx, loader, MEM_W(kNext, loader), 2 * m);
                const int32_t align = a & 7;
                load_pair(rdram, at, U32(out), 2 * m, a, align);
                // No move is needed for this first part, because the slot reports the shifted
                // start.
                out += align;
            }
            MEM_W(kPosition, loader) = loop_start;
            MEM_W(kNext, loader) = MEM_W(kWaveBase, wave) + 2 * loop_start;
            int32_t d = out, r = n;
            while (m < r) {
                if (counts_down(MEM_W(kLoopCount, loader))) {
                    MEM_W(kLoopCount, loader) = MEM_W(kLoopCount, loader) - 1;
                }
                d += 2 * m;
                r -= m;
                m = std::min(r, loop_end - loop_start);
                const int32_t a = transfer(rdram, ctx, loader, MEM_W(kNext, loader), 2 * m);
                const int32_t align = a & 7;
                // A load must start on a multiple of 8 in DMEM. If d ends in 6, pad is 2 and the
                // samples land at d + 2 + align, from where they are moved down to d; with both at
                // 0 they are already in place.
                const int32_t pad = (d & 7) != 0 ? 8 - (d & 7) : 0;
                load_pair(rdram, at, U32(d + pad), 2 * m, a, align);
                if (align != 0 || pad != 0) {
                    audio_lib::put_command(rdram, at, 0x0A000000 | (U32(d + pad + align) & 0xFFFFFF),
                            (U32(d) << 16) | (U32(2 * m) & 0xFFFF));
                }
            }
            MEM_W(kPosition, loader) = MEM_W(kPosition, loader) + r;
            MEM_W(kNext, loader) = MEM_W(kNext, loader) + 2 * r;
        } else {
            const int32_t bytes = 2 * n;
            // Negative while the request ends inside the wave, hence the limits where it is used.
            // For 368 bytes with 100 past the end, 268 are loaded and 100 cleared behind them;
            // from 368 on, nothing is loaded and all of it is cleared.
            const int32_t over =
                SUB32(ADD32(MEM_W(kNext, loader), bytes), ADD32(MEM_W(kWaveBase, wave), MEM_W(kWaveLength, wave)));
            if (over < bytes) {
                const int32_t length = bytes - std::max(over, 0);
                const int32_t a = transfer(rdram, ctx, loader, MEM_W(kNext, loader), length);
                const int32_t align = a & 7;
                load_pair(rdram, at, U32(out), length, a, align);
                out += align;
                MEM_W(kPosition, loader) = position + n;
            }
            MEM_W(kNext, loader) = MEM_W(kNext, loader) + bytes;
            if (over > 0) {
                audio_lib::put_command(rdram, at, 0x02000000 | (U32(out + std::max(bytes - over, 0)) & 0xFFFFFF),
                        U32(std::min(over, bytes)));
            }
        }
        MEM_H(0, slot) = out;
    }
    ctx->r2 = at;
    ctx->r31 = MEM_W(0x1C, sp);
    ctx->r29 = ADD32(ctx->r29, 0x20);
}
