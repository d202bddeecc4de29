// The game's DEFLATE decoder against raw streams made by zlib (stored,
// fixed, dynamic and mixed blocks, from guest memory and from the
// cartridge), hand-made broken streams and the set-up's limits.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <random>
#include <vector>

#include "call.h"
#include "fakes.h"
#include "game_memory.h"
#include "recompiled/funcs.h"
#include "zrv/game.h"
#include "zrv/pi.h"

// The cartridge transfer copies from the test's cartridge image at once.
extern "C" void func_80082EE0(uint8_t* rdram, zrv_context* ctx) {
    kit::fakes().enter("func_80082EE0", rdram, ctx);
    // The cartridge address arrives in r4 and the guest destination in r5, so the two trade places
    // on the way into the copy; r6 is the byte count. Recorded calls show them as a[0], a[1] and
    // a[2].
    zrv::copy_rom_to_guest(rdram, uint32_t(ctx->r5), uint32_t(ctx->r4), uint32_t(ctx->r6));
    kit::fakes().leave("func_80082EE0", ctx);
}

namespace {

constexpr uint32_t kImage = 0x80400000;   // compressed image in guest memory
// Holds the output address. The decoder writes from where this word points and leaves it one past
// the last byte, so a test that decodes twice must set it back to kOutput in between.
constexpr uint32_t kDestWord = 0x80300000;
constexpr uint32_t kOutput = 0x80500000;
constexpr uint32_t kWork = 0x80200000;
constexpr uint32_t kWorkSize = 0x4B000;
constexpr uint32_t kCart = zrv::kRomRegionStart;
constexpr uint32_t kWindowBase = 0x802AFD58;
constexpr uint32_t kPoolBase = 0x802AFD60;

// Compresses each part with the strategy of the same index into one continuous stream, so
// strategies needs an entry for each part.
std::vector<uint8_t> deflate_raw(const std::vector<std::vector<uint8_t>>& parts, const std::vector<int>& strategies,
                                 int level = 6) {
    z_stream z{};
    // Negative window bits ask zlib for a raw stream: a 32 KiB window with no zlib header or
    // checksum around the blocks.
    EXPECT_EQ(deflateInit2(&z, level, Z_DEFLATED, -15, 8, strategies[0]), Z_OK);
    std::vector<uint8_t> out(1 << 22);
    z.next_out = out.data();
    z.avail_out = uInt(out.size());
    for (size_t i = 0; i < parts.size(); ++i) {
        if (i > 0) {
            EXPECT_EQ(deflateParams(&z, level, strategies[i]), Z_OK);
        }
        z.next_in = const_cast<Bytef*>(parts[i].data());
        z.avail_in = uInt(parts[i].size());
        // Z_BLOCK ends the current block without padding to a byte, so the next one can begin in
        // the middle of a byte. It also separates two parts that share a strategy, which
        // deflateParams alone would not do.
        EXPECT_EQ(deflate(&z, i + 1 == parts.size() ? Z_FINISH : Z_BLOCK), i + 1 == parts.size() ? Z_STREAM_END : Z_OK);
    }
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

// Text-like data with repeats, so that every block kind has matches.
std::vector<uint8_t> sample(size_t n, uint32_t seed) {
    // A given size and seed give the same bytes on each run, so a failure can be repeated.
    std::mt19937 rng(seed);
    static const char* words[] = {"steel ", "fist ", "saga ", "round ", "fight ", "kick ", "punch ", "\n"};
    std::vector<uint8_t> v;
    while (v.size() < n) {
        if (rng() % 7 == 0) {
            v.push_back(uint8_t(rng()));
        } else {
            for (const char* p = words[rng() % 8]; *p != 0; ++p) {
                v.push_back(uint8_t(*p));
            }
        }
    }
    v.resize(n);
    return v;
}

// LSB-first bit writer for hand-made streams.
struct Bits {
    std::vector<uint8_t> bytes;
    unsigned used = 0;
    void put(uint32_t v, unsigned n) {
        for (unsigned i = 0; i < n; ++i) {
            if (used % 8 == 0) {
                bytes.push_back(0);
            }
            // Bits fill each byte from its low end: put(1, 1) then put(1, 2) writes 1, 1, 0 and
            // leaves 0x03, the start of a final block with fixed codes.
            bytes.back() |= uint8_t(((v >> i) & 1) << (used % 8));
            ++used;
        }
    }
    // A Huffman code, most significant bit first.
    void code(uint32_t c, unsigned n) {
        // put writes the low bit first, so the code is handed over one bit at a time from its top.
        // For code(1, 7) that gives six zeros and then a one.
        for (unsigned i = n; i-- > 0;) {
            put((c >> i) & 1, 1);
        }
    }
};

// One guest memory with fixed places for input, output, work area and destination word, and a
// helper for each source. from_memory and from_cart return the decoder's result code, 0 on
// success; expect_output then checks the destination word and the bytes.
class Inflate : public ::testing::Test {
protected:
    void SetUp() override {
        kit::fakes().reset();
        write_format_tables();
        m.w(kDestWord) = kOutput;
    }
    void TearDown() override { zrv::set_rom_contents({}); }

    // The format's tables as the game's data holds them.
    void write_format_tables() {
        // The decoder reads these tables from guest memory, so their addresses must be exact. The
        // first holds 19 words from 0x800F7928 and ends at 0x800F7974, where the halfword tables
        // begin.
        static const uint32_t border[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};
        static const uint16_t lbase[31] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27, 31,
                                           35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258, 0,  0};
        static const uint16_t lext[31] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2,
                                          3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0, 99, 99};
        static const uint16_t dbase[30] = {1,   2,   3,   4,   5,   7,    9,    13,   17,   25,   33,   49,   65,    97,    129,
                                           193, 257, 385, 513, 769, 1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
        static const uint16_t dext[30] = {0, 0, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};
        for (uint32_t i = 0; i < 19; ++i) m.w(0x800F7928 + 4 * i) = border[i];
        for (uint32_t i = 0; i < 31; ++i) m.hu(0x800F7974 + 2 * i) = lbase[i];
        for (uint32_t i = 0; i < 31; ++i) m.hu(0x800F79B4 + 2 * i) = lext[i];
        for (uint32_t i = 0; i < 30; ++i) m.hu(0x800F79F4 + 2 * i) = dbase[i];
        for (uint32_t i = 0; i < 30; ++i) m.hu(0x800F7A30 + 2 * i) = dext[i];
        // Entry i masks the low i bits: 7 for three, 0xFFFF for sixteen. The shift is done on an
        // unsigned int, so i = 16 is not cut off before the subtraction.
        for (uint32_t i = 0; i <= 16; ++i) m.hu(0x800F7A6C + 2 * i) = uint16_t((1u << i) - 1);
    }

    // Decodes a stream held in guest memory (behind a 4-byte header).
    uint32_t from_memory(const std::vector<uint8_t>& stream, uint32_t work_size = kWorkSize) {
        std::vector<uint8_t> image = {0x09, 0, 0, 0};
        image.insert(image.end(), stream.begin(), stream.end());
        zrv::copy_to_guest(m.rdram(), kImage, image.data(), image.size());
        return caller.call(func_800885C8, {kImage, kDestWord, kWork, work_size});
    }
    // Puts the stream on the cartridge at `offset` (the image ends with it
    // unless `tail` adds bytes) and decodes it.
    uint32_t from_cart(const std::vector<uint8_t>& stream, uint32_t offset = 0x1000, size_t tail = 64) {
        // The filler makes a wrong start show: the low three bits of 0xEE are 0, 1, 1, which read
        // as a block of type 3, so decoding from the filler would fail at once.
        std::vector<uint8_t> rom(offset, 0xEE);
        rom.insert(rom.end(), stream.begin(), stream.end());
        rom.resize(rom.size() + tail, 0);
        zrv::set_rom_contents(std::move(rom));
        return caller.call(func_80088624, {kCart + offset, kDestWord, kWork, 0x16800});
    }
    std::vector<uint8_t> output(size_t n) const {
        std::vector<uint8_t> v(n);
        zrv::copy_from_guest(m.rdram(), v.data(), kOutput, n);
        return v;
    }
    void expect_output(const std::vector<uint8_t>& want) {
        EXPECT_EQ(m.w(kDestWord), kOutput + want.size());
        EXPECT_TRUE(output(want.size()) == want) << "output differs";
    }

    kit::GameMemory m;
    kit::Caller caller{m};
};

TEST_F(Inflate, ZlibStreamsFromMemoryDecodeExactly) {
    const auto a = sample(3000, 1), b = sample(5000, 2), c = sample(2000, 3), e = sample(4000, 7);
    std::vector<uint8_t> abc = a;
    abc.insert(abc.end(), b.begin(), b.end());
    abc.insert(abc.end(), c.begin(), c.end());
    std::vector<uint8_t> abec = a;
    abec.insert(abec.end(), b.begin(), b.end());
    abec.insert(abec.end(), e.begin(), e.end());
    abec.insert(abec.end(), c.begin(), c.end());
    struct Case {
        const char* name;
        std::vector<uint8_t> stream;
        std::vector<uint8_t> data;
    } cases[] = {
        {"stored", deflate_raw({a}, {Z_DEFAULT_STRATEGY}, 0), a},
        {"fixed", deflate_raw({a}, {Z_FIXED}), a},
        {"dynamic", deflate_raw({abc}, {Z_DEFAULT_STRATEGY}), abc},
        {"fixed, dynamic, fixed", deflate_raw({a, b, c}, {Z_FIXED, Z_DEFAULT_STRATEGY, Z_FIXED}), abc},
        // the second dynamic block's tables take the fixed tables' storage:
        // the later fixed block must build them again
        {"fixed, dynamic, dynamic, fixed",
         deflate_raw({a, b, e, c}, {Z_FIXED, Z_DEFAULT_STRATEGY, Z_DEFAULT_STRATEGY, Z_FIXED}), abec},
        {"dynamic, stored, fixed", deflate_raw({b, a, c}, {Z_DEFAULT_STRATEGY, Z_DEFAULT_STRATEGY, Z_FIXED}), [&] {
             std::vector<uint8_t> v = b;
             v.insert(v.end(), a.begin(), a.end());
             v.insert(v.end(), c.begin(), c.end());
             return v;
         }()},
        {"empty", deflate_raw({{}}, {Z_DEFAULT_STRATEGY}), {}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        m.w(kDestWord) = kOutput;
        EXPECT_EQ(from_memory(k.stream), 0u);
        expect_output(k.data);
        EXPECT_EQ(m.w(kWindowBase), kOutput + k.data.size());
    }
}

TEST_F(Inflate, LongMatchesAndTheSmallestWorkArea) {
    // one literal and runs at distance 1; a 24,000-byte work area is enough
    std::vector<uint8_t> run(70000, 'x');
    // One different byte, then 69,999 equal ones. A match at distance 1 reads bytes that it has
    // just written itself, so copying it as one block instead of byte by byte would spoil the
    // output.
    run[0] = 'y';
    EXPECT_EQ(from_memory(deflate_raw({run}, {Z_DEFAULT_STRATEGY}, 9), 24000), 0u);
    expect_output(run);
    const auto d = sample(40000, 9);
    m.w(kDestWord) = kOutput;
    EXPECT_EQ(from_memory(deflate_raw({d}, {Z_DEFAULT_STRATEGY}, 9), 24000), 0u);
    expect_output(d);
}

TEST_F(Inflate, CartridgeStreamsFetchSixtyFourKiBSteps) {
    const auto d = sample(600000, 4);
    const auto stream = deflate_raw({d}, {Z_DEFAULT_STRATEGY}, 1);
    ASSERT_GT(stream.size(), 0x20000u);
    // The tail adds three more steps of zeros, so the image's end does not shorten the last fetch
    // and each length is a full 0x10000.
    EXPECT_EQ(from_cart(stream, 0x1000, 0x30000), 0u);
    expect_output(d);
    const auto dmas = kit::fakes().calls_of("func_80082EE0");
    ASSERT_GE(dmas.size(), 3u);
    for (size_t i = 0; i < dmas.size(); ++i) {
        EXPECT_EQ(dmas[i].a[0], kCart + 0x1000 + 0x10000 * i);
        EXPECT_EQ(dmas[i].a[1], kWork);  // the staging buffer at the work area's start
        EXPECT_EQ(dmas[i].a[2], 0x10000u);
        // The fake ignores the fourth argument when it copies, so this check is what pins it: 2 on
        // the first fetch, 0 on the later ones.
        EXPECT_EQ(dmas[i].a[3], i == 0 ? 2u : 0u);
    }
}

TEST_F(Inflate, InputStopsAtTheCartridgeImagesEnd) {
    const auto d = sample(20000, 5);
    const auto stream = deflate_raw({d}, {Z_DEFAULT_STRATEGY});
    // the stream ends the image: the one fetch stops there
    EXPECT_EQ(from_cart(stream, 0x800, 0), 0u);
    expect_output(d);
    auto dmas = kit::fakes().calls_of("func_80082EE0");
    ASSERT_EQ(dmas.size(), 1u);
    EXPECT_EQ(dmas[0].a[2], stream.size());

    // a stream cut short answers 7 instead of running on past the image
    kit::fakes().reset();
    m.w(kDestWord) = kOutput;
    const std::vector<uint8_t> cut(stream.begin(), stream.begin() + stream.size() / 2);
    EXPECT_EQ(from_cart(cut, 0x800, 0), 7u);
    EXPECT_EQ(kit::fakes().calls_of("func_80082EE0").size(), 1u);
    // How much comes out before the cut depends on where zlib placed its codes, so just the upper
    // bound is checked.
    EXPECT_LE(m.w(kDestWord), kOutput + d.size());
}

// Hand-made streams and the result each gives.
TEST_F(Inflate, BrokenStreamsGiveTheirResultCodes) {
    // a stored block of 2 bytes, then one whose complement is wrong
    Bits bad_complement;
    // A non-final stored block: five zero bits pad the three header bits to a byte, then come
    // length 2, its complement 0xFFFD and two bytes. It decodes, so two bytes are out before the
    // failure.
    bad_complement.put(0, 1), bad_complement.put(0, 2), bad_complement.put(0, 5);
    bad_complement.put(2, 16), bad_complement.put(0xFFFD, 16), bad_complement.put('o', 8), bad_complement.put('k', 8);
    bad_complement.put(1, 1), bad_complement.put(0, 2), bad_complement.put(0, 5);
    // The complement of 5 is 0xFFFA, so 0xFFFB is wrong in its lowest bit.
    bad_complement.put(5, 16), bad_complement.put(0xFFFB, 16);
    Bits type3;
    type3.put(1, 1), type3.put(3, 2), type3.put(0, 13);
    // fixed block: literal 'a', then length 3 with distance code 30 or 31
    auto fixed_distance = [](uint32_t code) {
        Bits b;
        b.put(1, 1), b.put(1, 2);
        b.code(0x30 + 'a', 8);
        b.code(1, 7);  // length code 257
        b.code(code, 5);
        b.put(0, 16);
        return b;
    };
    // fixed block whose first match reaches before the output's start
    Bits before_start;
    before_start.put(1, 1), before_start.put(1, 2);
    before_start.code(0x30 + 'a', 8), before_start.code(1, 7), before_start.code(1, 5);  // distance 2
    before_start.put(0, 16);
    // A dynamic block of 258 literal/length codes whose code-length code
    // gives the symbols 0, 1, 2 and 18 two bits each (00, 01, 10, 11) unless
    // `cl` says otherwise; `lengths` are (symbol, extra bits) pairs. The
    // codes: 'A' 1 bit, end and length 257 2 bits; the data is 'A' and a
    // length 3.
    using Lengths = std::vector<std::pair<uint32_t, uint32_t>>;
    // Adds up to 258 lengths: 65 zeros, 1 for 'A' (symbol 65), 138 + 52 zeros for symbols 66 to
    // 255, then 2 each for 256 and 257. Symbol 18 stands for 11 zeros plus its extra bits, hence
    // the - 11.
    const Lengths lit = {{18, 65 - 11}, {1, 0}, {18, 138 - 11}, {18, 52 - 11}, {2, 0}, {2, 0}};
    auto dynamic = [](Lengths lengths, uint32_t ndist,
                      std::vector<uint32_t> cl = {0, 0, 2, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 2}) {
        static const uint32_t code_of[19] = {0, 1, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3};
        Bits b;
        b.put(1, 1), b.put(2, 2);
        // The first field is the literal/length count less 257, so 1 declares 258 codes; the
        // second is the distance count less 1.
        b.put(1, 5), b.put(ndist - 1, 5);
        b.put(14, 4);  // 18 code-length codes, in the order 16 17 18 0 8 7 9 6 10 5 11 4 12 3 13 2 14 1
        for (uint32_t v : cl) b.put(v, 3);
        for (auto [sym, extra] : lengths) {
            b.code(code_of[sym], 2);
            if (sym == 18) b.put(extra, 7);
        }
        b.code(0, 1);  // 'A'
        b.code(3, 2);  // length 3
        b.put(0, 16);
        return b;
    };
    auto with = [&](Lengths tail) {
        Lengths l = lit;
        l.insert(l.end(), tail.begin(), tail.end());
        return l;
    };
    // Three one-bit distance codes are over-subscribed because one bit tells just two apart. Two
    // repeats of 138 after 66 lengths reach 342, past the declared 258 + 1. Taking symbol 18 out
    // of the code-length code leaves three two-bit codes, so one of the four patterns has no
    // symbol.
    struct Case {
        const char* name;
        std::vector<uint8_t> stream;
        uint32_t result;
        // Bytes produced before the fault; the destination word moves on by this much even when
        // the result is an error.
        size_t written;
    } cases[] = {
        {"stored complement wrong", bad_complement.bytes, 3, 2},
        {"block type 3", type3.bytes, 5, 0},
        {"fixed distance code 30", fixed_distance(30).bytes, 7, 1},
        {"fixed distance code 31", fixed_distance(31).bytes, 7, 1},
        {"distance before the output", before_start.bytes, 7, 1},
        {"length without distance codes", dynamic(with({{0, 0}}), 1).bytes, 7, 1},
        {"over-subscribed distance lengths", dynamic(with({{1, 0}, {1, 0}, {1, 0}}), 3).bytes, 6, 0},
        {"repeat past the declared lengths", dynamic({{18, 65 - 11}, {1, 0}, {18, 127}, {18, 127}}, 1).bytes, 8, 0},
        {"over-subscribed literal lengths",
         dynamic({{18, 65 - 11}, {1, 0}, {18, 138 - 11}, {18, 52 - 11}, {1, 0}, {1, 0}, {1, 0}}, 1).bytes, 6, 0},
        {"incomplete code-length code",
         dynamic(with({{1, 0}}), 1, {0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 2}).bytes, 2, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        m.w(kDestWord) = kOutput;
        m.w(kOutput) = 0x5A5A5A5A;
        EXPECT_EQ(from_memory(k.stream), k.result);
        EXPECT_EQ(m.w(kDestWord), kOutput + k.written);
    }
    // The last case fails while its tables are being read, so the filler put there before it must
    // be intact.
    EXPECT_EQ(output(2), (std::vector<uint8_t>{0x5A, 0x5A}));
}

TEST_F(Inflate, BudgetLimitsWhatIsWritten) {
    Bits stored;
    stored.put(1, 1), stored.put(0, 2), stored.put(0, 5);
    stored.put(10, 16), stored.put(0xFFF5, 16);
    for (int i = 0; i < 10; ++i) stored.put(0x30 + i, 8);
    const auto run = deflate_raw({std::vector<uint8_t>(1000, 'z')}, {Z_DEFAULT_STRATEGY});
    struct Case {
        const char* name;
        std::vector<uint8_t> stream;
        uint32_t budget;
        std::vector<uint8_t> want;
    } cases[] = {
        {"stored", stored.bytes, 3, {'0', '1', '2'}},
        {"inside a match", run, 100, std::vector<uint8_t>(100, 'z')},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        std::vector<uint8_t> rom(0x100, 0);
        rom.insert(rom.end(), k.stream.begin(), k.stream.end());
        zrv::set_rom_contents(std::move(rom));
        m.w(kDestWord) = kOutput;
        for (uint32_t i = 0; i < 0x200; i += 4) m.w(kOutput + i) = 0xA5A5A5A5;
        // The work size is the fifth argument and goes in the call's second list. Running out of
        // budget is no error: the result is 0 although the stream has more data.
        EXPECT_EQ(caller.call(func_80088678, {kCart + 0x100, kDestWord, k.budget, kWork}, {0x16800}), 0u);
        expect_output(k.want);
        // The byte after the budget still holds the filler, so a match is cut in the middle, not
        // finished.
        EXPECT_EQ(m.bu(kOutput + uint32_t(k.want.size())), 0xA5);
    }
    // a budget of 0 reads nothing and leaves the destination word
    kit::fakes().reset();
    m.w(kDestWord) = kOutput;
    EXPECT_EQ(caller.call(func_80088678, {kCart + 0x100, kDestWord, 0, kWork}, {0x16800}), 0u);
    EXPECT_TRUE(kit::fakes().calls.empty());
    EXPECT_EQ(m.w(0x802AFD54), 0u);
}

TEST_F(Inflate, SetUpRefusesMissingOrSmallWorkAreas) {
    const auto stream = deflate_raw({sample(100, 6)}, {Z_DEFAULT_STRATEGY});
    std::vector<uint8_t> rom(0x100, 0);
    rom.insert(rom.end(), stream.begin(), stream.end());
    zrv::set_rom_contents(std::move(rom));
    // The cartridge limit is the memory limit plus the staging buffer: 24,000 + 65,536 = 89,536,
    // so 89,535 is one byte short.
    EXPECT_EQ(caller.call(func_80088624, {kCart + 0x100, kDestWord, kWork, 89535}), 1u);
    EXPECT_EQ(caller.call(func_80088624, {kCart + 0x100, kDestWord, 0, 0x16800}), 1u);
    EXPECT_EQ(from_memory(stream, 23999), 1u);
    EXPECT_EQ(m.w(kDestWord), kOutput);
    EXPECT_TRUE(kit::fakes().calls.empty());
    EXPECT_EQ(caller.call(func_80088624, {kCart + 0x100, kDestWord, kWork, 89536}), 0u);
    EXPECT_EQ(m.w(kDestWord), kOutput + 100);
}

TEST_F(Inflate, PoolStartsWhereTheWorkAreaSaysAndEndsWithIt) {
    // The pool starts at the rounded start (memory) or 64 KiB on
    // (cartridge), and the set-up writes nothing of its own into it.
    static_assert(kWork % 8 == 0);
    // Mode 1 is the memory case and mode 0 the cartridge case. Both calls below pass kWork + 1,
    // which rounds up to the next multiple of 8, kWork + 8.
    for (const auto& [mode, start] : {std::pair{1u, kWork + 8}, std::pair{0u, kWork + 8 + 0x10000}}) {
        for (uint32_t a = start; a < start + 16; a += 4) {
            m.w(a) = 0xA5A5A5A5;
        }
        EXPECT_EQ(caller.call(func_8008820C, {kWork + 1, 0x16800, mode}), 0u);
        EXPECT_EQ(m.w(kPoolBase), start) << mode;
        EXPECT_EQ(m.w(0x802AFD64), start) << mode;
        for (uint32_t a = start; a < start + 16; a += 4) {
            EXPECT_EQ(m.w(a), 0xA5A5A5A5u) << mode;
        }
    }
    m.w(0x802AFD3C) = kOutput;
    EXPECT_EQ(caller.call(func_8008820C, {kWork + 1, 24000, 1}), 0u);
    const uint32_t base = m.w(kPoolBase);
    EXPECT_EQ(base, kWork + 8);
    // Rounding the start up costs 7 bytes, so room is 23,993. Asking for one more gives 0 and
    // leaves the pool's next-free word alone.
    const uint32_t room = kWork + 1 + 24000 - base;
    EXPECT_EQ(caller.call(func_800882D0, {room + 1}), 0u);
    EXPECT_EQ(m.w(0x802AFD64), base);
    EXPECT_EQ(caller.call(func_800882D0, {100}), base);
    EXPECT_EQ(m.w(0x802AFD64), base + 104);
    // 100 bytes took 104, as sizes round up to 8. Here 23,993 - 112 = 23,881 rounds to 23,888 and
    // ends at 23,992, which still fits.
    EXPECT_EQ(caller.call(func_800882D0, {room - 104 - 8}), base + 104);
}

}  // namespace
