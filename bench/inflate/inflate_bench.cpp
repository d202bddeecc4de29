// Inflate of a 1 MiB raw DEFLATE stream: the game's decoder on guest
// memory (byte lanes, state in guest words) against zlib's inflate. Both
// run in turns within one run; the ratio of their times is the figure.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstdint>
#include <random>
#include <stdexcept>
#include <vector>

#include "platform/memory.h"
#include "recompiled/funcs.h"
#include "zrv/context.h"
#include "guestmem/guest_memory.h"
#include "zrv/pi.h"

// Not reached: the stream lies in guest memory.
extern "C" void func_80082EE0(uint8_t* rdram, zrv_context* ctx) {
    zrv::copy_rom_to_guest(rdram, uint32_t(ctx->r5), uint32_t(ctx->r4), uint32_t(ctx->r6));
}

namespace {

// The regions must stay apart: the stream grows up from kImage, the stack down from 0x80700000,
// and the output takes 1 MiB from kOutput.
constexpr uint32_t kImage = 0x80400000;
constexpr uint32_t kDestWord = 0x80300000;
constexpr uint32_t kOutput = 0x80800000;
constexpr uint32_t kWork = 0x80200000;
constexpr size_t kSize = 1 << 20;

// Makes the one input both decoders share. The raw stream stays in host memory for zlib, and a
// copy goes into guest memory for the game's decoder.
struct Fixture {
    Fixture() {
        rdram = static_cast<uint8_t*>(platform::reserve_no_access(zrv::kGuestWindowSize));
        if (rdram == nullptr || !platform::protect_read_write(rdram, zrv::kGuestMemorySize)) {
            throw std::runtime_error("no guest memory");
        }
        // The fixed seed gives the same data on every run. About one draw in seven adds a random
        // byte and the others a word, so the stream mixes literals with matches.
        std::mt19937 rng(1);
        static const char* words[] = {"steel ", "fist ", "saga ", "round ", "fight ", "kick ", "punch ", "\n"};
        while (data.size() < kSize) {
            if (rng() % 7 == 0) {
                data.push_back(uint8_t(rng()));
            } else {
                for (const char* p = words[rng() % 8]; *p != 0; ++p) data.push_back(uint8_t(*p));
            }
        }
        // The last word may run past kSize; the cut makes the size exact, which the check after
        // decoding relies on.
        data.resize(kSize);
        z_stream z{};
        // Negative window bits mean raw DEFLATE with a 32 KiB window and no zlib header or
        // checksum; inflateInit2 below must be given the same value.
        deflateInit2(&z, 6, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
        // With room for the worst case, a single deflate call with Z_FINISH can write the whole
        // stream.
        stream.resize(deflateBound(&z, kSize));
        z.next_in = data.data();
        z.avail_in = uInt(kSize);
        z.next_out = stream.data();
        z.avail_out = uInt(stream.size());
        deflate(&z, Z_FINISH);
        stream.resize(z.total_out);
        deflateEnd(&z);
        std::vector<uint8_t> image = {0x09, 0, 0, 0};
        image.insert(image.end(), stream.begin(), stream.end());
        zrv::copy_to_guest(rdram, kImage, image.data(), image.size());
        write_tables();
    }
    ~Fixture() { platform::release(rdram, zrv::kGuestWindowSize); }

    // Puts DEFLATE's constants at fixed guest addresses; it needs rdram mapped and must run before
    // the first decode. Bases and extra bits work in pairs: length symbol 265 has index 8, base 11
    // and one extra bit, so it stands for lengths 11 and 12.
    void write_tables() {
        // The order in which a dynamic block sends the lengths of its code-length codes.
        static const uint32_t border[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};
        static const uint16_t lbase[31] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27, 31,
                                           35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258, 0,  0};
        // The last two entries belong to symbols 286 and 287, which DEFLATE does not allow in
        // data.
        static const uint16_t lext[31] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2,
                                          3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0, 99, 99};
        static const uint16_t dbase[30] = {1,   2,   3,   4,   5,   7,    9,    13,   17,   25,   33,   49,   65,    97,    129,
                                           193, 257, 385, 513, 769, 1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
        static const uint16_t dext[30] = {0, 0, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};
        for (uint32_t i = 0; i < 19; ++i) zrv::mem_wu(rdram, 0x800F7928 + 4 * i) = border[i];
        for (uint32_t i = 0; i < 31; ++i) zrv::mem_hu(rdram, 0x800F7974 + 2 * i) = lbase[i];
        for (uint32_t i = 0; i < 31; ++i) zrv::mem_hu(rdram, 0x800F79B4 + 2 * i) = lext[i];
        for (uint32_t i = 0; i < 30; ++i) zrv::mem_hu(rdram, 0x800F79F4 + 2 * i) = dbase[i];
        for (uint32_t i = 0; i < 30; ++i) zrv::mem_hu(rdram, 0x800F7A30 + 2 * i) = dext[i];
        // Masks for the low i bits: entry 3 is 7, and entry 16 is 65535, which still fits a
        // halfword.
        for (uint32_t i = 0; i <= 16; ++i) zrv::mem_hu(rdram, 0x800F7A6C + 2 * i) = uint16_t((1u << i) - 1);
    }

    uint8_t* rdram = nullptr;
    std::vector<uint8_t> data, stream;
};

Fixture& fixture() {
    static Fixture f;
    return f;
}

void BM_GameInflate(benchmark::State& state) {
    Fixture& f = fixture();
    zrv_context ctx;
    zrv::init_context(&ctx);
    for (auto _ : state) {
        // The decoder moves this word on past its output and may change the registers, so all of
        // them are set anew for each pass.
        zrv::mem_wu(f.rdram, kDestWord) = kOutput;
        // The cast sign-extends the address, as a 64-bit guest register holds it: 0x80400000
        // becomes 0xFFFFFFFF80400000.
        ctx.r4 = int32_t(kImage);
        ctx.r5 = int32_t(kDestWord);
        ctx.r6 = int32_t(kWork);
        ctx.r7 = 0x4B000;
        ctx.r29 = int32_t(0x80700000);
        func_800885C8(f.rdram, &ctx);
        // A full decode leaves the word at 0x80900000, so output that stops short is caught even
        // when r2 is zero.
        if (ctx.r2 != 0 || zrv::mem_wu(f.rdram, kDestWord) != kOutput + kSize) {
            state.SkipWithError("decode failed");
            break;
        }
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kSize));
}

void BM_ZlibInflate(benchmark::State& state) {
    Fixture& f = fixture();
    std::vector<uint8_t> out(kSize);
    for (auto _ : state) {
        z_stream z{};
        inflateInit2(&z, -15);
        z.next_in = f.stream.data();
        z.avail_in = uInt(f.stream.size());
        z.next_out = out.data();
        z.avail_out = uInt(out.size());
        // The output buffer holds the whole result, so one call must reach the end of the stream.
        if (inflate(&z, Z_FINISH) != Z_STREAM_END) {
            state.SkipWithError("zlib failed");
        }
        inflateEnd(&z);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kSize));
}

}  // namespace

BENCHMARK(BM_ZlibInflate)->Unit(benchmark::kMillisecond)->Repetitions(3);
BENCHMARK(BM_GameInflate)->Unit(benchmark::kMillisecond)->Repetitions(3);
