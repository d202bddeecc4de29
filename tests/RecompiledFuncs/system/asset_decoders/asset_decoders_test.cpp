// One hand-built asset per format through the dispatcher: the bytes the
// format's codes give, the work heap's cursor after it, and the types
// without a decoder.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "call.h"
#include "fakes.h"
#include "game_memory.h"
#include "recompiled/funcs.h"

// The inflate entry: records its arguments and writes 13 bytes.
extern "C" void func_800885C8(uint8_t* rdram, zrv_context* ctx) {
    kit::fakes().enter("func_800885C8", rdram, ctx);
    // The second argument is the address of the output pointer, not the output itself. Moving that
    // pointer on by 13 is how the caller learns the length; no data byte is stored.
    const uint32_t dest = uint32_t(ctx->r5);
    zrv::mem_wu(rdram, dest) = zrv::mem_wu(rdram, dest) + 13;
    kit::fakes().leave("func_800885C8", ctx);
}

namespace {

constexpr uint32_t kAsset = 0x80400000;
constexpr uint32_t kDict = 0x80100000;
constexpr uint32_t kHeap = 0x80600000;
// Holds the address of the next unused byte of the work heap. A decoder writes from there, and the
// cursor is then moved on to a multiple of 8.
constexpr uint32_t kCursor = 0x802575E0;

using Bytes = std::vector<uint8_t>;

Bytes repeat(uint8_t v, size_t n) {
    // The parentheses matter: they ask for n copies of v, while braces would be read as a list of
    // two elements.
    return Bytes(n, v);
}
Bytes cat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}
// Dictionary pair i is (0x10 + i, 0x80 + i).
Bytes pair(uint8_t i, bool swapped = false) {
    // Pair 2 is 0x12, 0x82, and swapped it is 0x82, 0x12. An index of up to 127 keeps both values
    // within a byte.
    return swapped ? Bytes{uint8_t(0x80 + i), uint8_t(0x10 + i)} : Bytes{uint8_t(0x10 + i), uint8_t(0x80 + i)};
}

class AssetDecoders : public ::testing::Test {
protected:
    // Also called between the cases of a loop, so it must restore everything a decode changes: the
    // recorded calls, the heap's contents and the cursor.
    void SetUp() override {
        kit::fakes().reset();
        for (uint32_t i = 0; i < 128; ++i) {
            m.bu(kDict + 2 * i) = uint8_t(0x10 + i);
            m.bu(kDict + 2 * i + 1) = uint8_t(0x80 + i);
        }
        // The 0xEE filling makes bytes a decoder did not write recognisable, which the case of
        // type 15 at its end relies on.
        for (uint32_t i = 0; i < 0x400; i += 4) m.w(kHeap + i) = 0xEEEEEEEE;
        m.w(kCursor) = kHeap;
    }
    uint32_t decode(uint32_t header, const Bytes& body, uint32_t param = kDict) {
        m.w(kAsset) = header;
        zrv::copy_to_guest(m.rdram(), kAsset + 4, body.data(), body.size());
        // Puts a value other than zero in the result register first, so that a routine which
        // merely left it alone would not pass as one that answers 0.
        caller.ctx().r2 = 0x1234;
        return caller.call(func_80081C4C, {kAsset, param});
    }
    Bytes heap(size_t n) const {
        Bytes v(n);
        zrv::copy_from_guest(m.rdram(), v.data(), kHeap, n);
        return v;
    }

    kit::GameMemory m;
    kit::Caller caller{m};
};

TEST_F(AssetDecoders, EachFormatGivesTheBytesOfItsCodes) {
    struct Case {
        const char* name;
        // The top byte is the type. The low 24 bits are the output size, except for types 7 and 8,
        // where they are the input size including these 4 bytes. In type 7, 0x45 gives 5 twice and
        // 0xC3, 0x04 gives 3 four times.
        uint32_t header;
        Bytes body;
        // May reach one byte past the output, as the 0xEE of type 15 does, to show that the
        // decoder stopped in time.
        Bytes want;
    } cases[] = {
        // total size 10 with the header; op 0, op 1, pair, counted run
        {"type 7", 0x0700000A, {0x05, 0x45, 0x82, 0xC3, 0x04, 0x00},
         cat({{5, 5, 5}, pair(2), repeat(3, 4), {0}})},
        {"type 8", 0x0800000A, {0x85, 0x07, 0x27, 0x41, 0x62, 0x03},
         cat({pair(5), {7, 7, 7}, repeat(0, 4), repeat(2, 3)})},
        {"type 13", 0x0D000005, {0x45, 0xC7, 0x03}, {5, 5, 7, 7, 7}},
        {"type 14", 0x0E000008, {0x81, 0x42, 0x03}, cat({pair(1), repeat(0, 5), {3}})},
        {"type 19", 0x13000005, {0xAA, 0x40, 0x21}, {0xAA, 0xAA, 0xAA, 1, 1}},
        // 0x0A: hi 1, lo 2 gives the value 2, 1 + 3 times.
        {"type 15", 0x0F00000C, {0x5F, 0x83, 0x0A, 0x18, 0x02}, cat({{3, 7}, repeat(0, 4), repeat(2, 4), {3, 3}})},
        // the second value only while the output is below its end
        {"type 15 at its end", 0x0F000001, {0x5F}, {3, 0xEE}},
        {"type 16", 0x10000019, {0x72, 0xAB, 0xCD, 0xEF, 0x85, 0x03, 0x02, 0x29, 0x71, 0x12, 0x34},
         cat({{0xA, 0xB, 0xC, 0xD, 0xE}, repeat(0, 12), {3, 3, 9, 9}, {1, 2, 3, 4}})},
        {"type 20", 0x14000085, {0x01, 0x41, 0x42, 0xFF, 0x07, 0x80, 0x09},
         cat({{0x41, 0x42, 7, 7}, repeat(9, 129)})},
        // nine pairs: flag byte 0x01 swaps the eighth, the next byte the ninth
        {"type 22", 0x16000016, {0x02, 0x01, 0x80, 0x80, 0x81, 0x82, 0x83, 0x84, 0x85, 0x86, 0x87, 0x88, 0x41},
         cat({pair(0), pair(1), pair(2), pair(3), pair(4), pair(5), pair(6), pair(7, true), pair(8, true),
              repeat(0, 4)})},
        {"type 23", 0x17000007, {0x55, 0x01, 0x40, 0x81, 0x82, 0x40},
         cat({pair(1), pair(2, true), repeat(0x55, 3)})},
        // a two-byte flag-area length (bit 15 cleared) and the fill table
        {"type 24", 0x18000009, {0x10, 0x20, 0x30, 0x40, 0x80, 0x01, 0x00, 0x5A, 0x49},
         cat({repeat(0x40, 5), repeat(0x20, 4)})},
        {"type 25", 0x19000009, {0x01, 0xC0, 0x81, 0x82, 0x05, 0x45, 0xC1, 0x02},
         cat({pair(0x41, true), pair(2), {5, 5, 5, 1, 1}})},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // Without it the second case would start at the cursor the first one left, and its answer
        // would no longer be kHeap.
        SetUp();
        EXPECT_EQ(decode(k.header, k.body), kHeap);
        EXPECT_EQ(heap(k.want.size()), k.want);
        // Types 7 and 8 do not state their output size, so it comes from the expected bytes. The
        // others use the header's: for type 13 the size 5 moves the cursor by 8.
        const uint32_t size = (k.header >> 24) == 7 || (k.header >> 24) == 8 ? uint32_t(k.want.size())
                                                                             : (k.header & 0xFFFFFF);
        EXPECT_EQ(m.w(kCursor), (kHeap + size + 7) & ~7u);
    }
}

TEST_F(AssetDecoders, TypeSevenAnswersTheInputCountLeftMinusOne) {
    const Bytes body = {0x01, 0xC2, 0x03};
    m.w(kAsset) = 0x07000007;
    zrv::copy_to_guest(m.rdram(), kAsset + 4, body.data(), body.size());
    m.w(0x80300000) = kHeap;
    // Called directly, with the address of a word that holds the output pointer. The size 7 leaves
    // 3 input bytes: 0x01 gives one byte and 0xC2, 0x03 gives three, so the pointer moves by 4 and
    // no input is left, which answers -1.
    EXPECT_EQ(int32_t(caller.call(func_80082128, {kAsset, 0x80300000, kDict})), -1);
    EXPECT_EQ(m.w(0x80300000), kHeap + 4);
}

TEST_F(AssetDecoders, StoredAndDeflatedAssets) {
    // A stored asset is used where it lies, just after its header, so it takes nothing from the
    // heap.
    EXPECT_EQ(decode(0x00000000, {1, 2}), kAsset + 4);
    EXPECT_EQ(m.w(kCursor), kHeap);
    struct Case {
        // The last two are the work area and its size, which the dispatcher passes on as the
        // inflate entry's third and fourth arguments; both depend on the type.
        uint32_t header, param, work, size;
    } cases[] = {
        {0x09000000, 1, kAsset + 0xA000, 0xF000},
        {0x12000000, kDict, 0x8034B540, 0x4B000},
    };
    for (const Case& k : cases) {
        SetUp();
        EXPECT_EQ(decode(k.header, {}, k.param), kHeap);
        const auto calls = kit::fakes().calls_of("func_800885C8");
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].a[0], kAsset);
        EXPECT_EQ(calls[0].a[2], k.work);
        EXPECT_EQ(calls[0].a[3], k.size);
        EXPECT_EQ(m.w(kCursor), kHeap + 16);  // 13 bytes, rounded up to 8
    }
}

TEST_F(AssetDecoders, TypesWithoutADecoderAnswerZero) {
    for (uint32_t type : {1u, 6u, 10u, 17u, 21u, 26u, 63u}) {
        SCOPED_TRACE(type);
        EXPECT_EQ(decode(type << 24 | 0x10, {0x45}), 0u);
        EXPECT_EQ(m.w(kCursor), kHeap);
        // The first heap word still holds its filling, so nothing was decoded before the 0 was
        // answered.
        EXPECT_EQ(m.w(kHeap), 0xEEEEEEEEu);
    }
}

}  // namespace
