// Overlays with their zero-filled areas, overlays by id, unpacked ROM
// blocks bracketed by their start and end words, decoded images and the
// word fill.
#include <gtest/gtest.h>

#include "call.h"
#include "fakes.h"
#include "recompiled/funcs.h"

using namespace kit;

// These two only need their calls recorded. The unpacker further down is written by hand, because
// the code that calls it depends on the allocation pointer it moves.
ZRV_FAKE(func_80082EE0)
ZRV_FAKE(func_80088624)

namespace {

constexpr uint32_t kAllocTop = 0x802575E0;
// Three tables with different strides: 24-byte overlay records, 16-bit overlay numbers indexed by
// id (0xFFFF for none), and 32-bit pointers to block lists.
constexpr uint32_t kRecords = 0x800A1F60, kOverlayOfId = 0x800A2024, kBlockLists = 0x800A2378;
constexpr uint32_t kStart = 0x801B3D10, kEnd = 0x801B3D14, kDest = 0x801B3D04;

}  // namespace

// The unpacker: writes its output (size in the low 24 bits of the packed
// data's first word) at the allocation pointer and moves it past, 8-aligned.
extern "C" void func_80081C4C(uint8_t* rdram, zrv_context* ctx) {
    fakes().enter("func_80081C4C", rdram, ctx);
    // The top byte of the packed word is not part of the size: 0x0100001D gives 0x1D, or 29 bytes.
    const uint32_t size = zrv::mem_wu(rdram, uint32_t(ctx->r4)) & 0xFFFFFF;
    const uint32_t at = zrv::mem_wu(rdram, kAllocTop);
    for (uint32_t i = 0; i < size; ++i) {
        zrv::mem_bu(rdram, at + i) = 0x5A;
    }
    // With 29 bytes written at 0x8016A028 the pointer moves on by 32, which is the distance the
    // block test expects between the start and end words.
    zrv::mem_wu(rdram, kAllocTop) = (at + size + 7) & ~7u;
    fakes().leave("func_80081C4C", ctx);
}

namespace {

class RomBlocks : public testing::Test {
protected:
    void SetUp() override { fakes().reset(); }
    void overlay(uint32_t k, uint32_t rom, uint32_t rom_end, uint32_t load, uint32_t zero, uint32_t zero_end) {
        // Fills one 24-byte record. The word at offset 0xC is left unwritten.
        const uint32_t r = kRecords + 24 * k;
        m.w(r) = rom;
        m.w(r + 4) = rom_end;
        m.w(r + 8) = load;
        m.w(r + 0x10) = zero;
        m.w(r + 0x14) = zero_end;
    }
    GameMemory m;
    Caller c{m};
};

TEST_F(RomBlocks, DmaTakesDestinationThenLength) {
    c.call(func_80005C48, {0x123400, 0x800, 0x80300000});
    ASSERT_EQ(fakes().calls.size(), 1u);
    const FakeCall& f = fakes().calls[0];
    // The wrapper takes source, length, destination, but passes source, destination, length and a
    // constant 6, so swapping the last two would be easy to miss without distinct values.
    EXPECT_EQ((std::vector<uint32_t>{f.a[0], f.a[1], f.a[2], f.a[3]}),
              (std::vector<uint32_t>{0x123400, 0x80300000, 0x800, 6}));
}

TEST_F(RomBlocks, OverlaysLoadAndClearTheirZeroArea) {
    // Memory is filled with ones first, so that the cleared range and the words on both sides of
    // it can be told apart.
    for (uint32_t a = 0x80380000; a < 0x80380040; a += 4) {
        m.w(a) = 0xFFFFFFFF;
    }
    overlay(2, 0x200000, 0x201000, 0x80370000, 0x80380008, 0x80380020);
    overlay(3, 0x300000, 0x300100, 0x80390000, 0x80380030, 0x80380030);  // nothing to clear
    m.hu(kOverlayOfId + 2 * 5) = 2;
    m.hu(kOverlayOfId + 2 * 6) = 0xFFFF;
    m.hu(kOverlayOfId + 2 * 42) = 3;
    // An id of 43, just past the last one used here, is refused with -1. An id whose entry is
    // 0xFFFF counts as success and loads nothing.
    EXPECT_EQ(c.call(func_80005DC8, {43}), 0xFFFFFFFFu);
    EXPECT_EQ(c.call(func_80005DC8, {6}), 0u);
    EXPECT_TRUE(fakes().calls.empty());
    EXPECT_EQ(c.call(func_80005DC8, {0x10005}), 0u);  // 16 bits: id 5
    EXPECT_EQ(c.call(func_80005DC8, {42}), 0u);
    const auto dma = fakes().calls_of("func_80082EE0");
    ASSERT_EQ(dma.size(), 2u);
    EXPECT_EQ((std::vector<uint32_t>{dma[0].a[0], dma[0].a[1], dma[0].a[2], dma[0].a[3]}),
              (std::vector<uint32_t>{0x200000, 0x80370000, 0x1000, 6}));
    EXPECT_EQ(dma[1].a[1], 0x80390000u);
    for (uint32_t a = 0x80380000; a < 0x80380040; a += 4) {
        // The zero area's end is exclusive: the word at 0x80380020 keeps its ones. Overlay 3 has
        // equal start and end, so the word at 0x80380030 must also be untouched.
        EXPECT_EQ(m.w(a), a >= 0x80380008 && a < 0x80380020 ? 0u : 0xFFFFFFFFu) << std::hex << a;
    }
}

TEST_F(RomBlocks, ABlockIsUnpackedBetweenItsStartAndEndWords) {
    const uint32_t list = 0x80400000, packed = 0x802B5B80;
    m.w(kBlockLists + 4 * 3) = list;
    m.w(list) = 0x150000;
    m.w(list + 4) = 0x150400;
    m.w(kAllocTop) = 0x80600000;
    // The faked transfer copies nothing, so the packed data's first word is placed in the staging
    // area by hand before the call.
    m.w(packed) = 0x0100001D;  // 29 bytes unpacked (the fake reads the staged word)
    EXPECT_EQ(c.call(func_80005CAC, {3}), 0u);
    EXPECT_EQ(fakes().names(), (std::vector<std::string>{"func_80082EE0", "func_80081C4C"}));
    EXPECT_EQ(fakes().calls[0].a[0], 0x150000u);
    EXPECT_EQ(fakes().calls[0].a[1], packed);
    EXPECT_EQ(fakes().calls[0].a[2], 0x400u);
    EXPECT_EQ(fakes().calls[1].a[0], packed);
    EXPECT_EQ(fakes().calls[1].a[1], 0u);
    // The block is unpacked at this fixed address and not at 0x80600000, where the allocation
    // pointer stood. The pointer is borrowed for the unpacking and put back afterwards, as the
    // last check shows.
    EXPECT_EQ(m.w(kStart), 0x8016A028u);
    EXPECT_EQ(m.w(kEnd), 0x8016A028u + 32);
    EXPECT_EQ(m.w(kDest), 0x8016A028u + 32);
    EXPECT_EQ(m.bu(0x8016A028), 0x5A);
    EXPECT_EQ(m.w(kAllocTop), 0x80600000u);

    // A block with no ROM end loads nothing; an index without a list only resets.
    fakes().reset();
    m.w(list + 4) = 0;
    c.call(func_80005CAC, {3});
    EXPECT_TRUE(fakes().calls.empty());
    // Equal start and end words mark an empty block.
    EXPECT_EQ(m.w(kStart), 0x8016A028u);
    EXPECT_EQ(m.w(kEnd), 0x8016A028u);
    // A junk value is planted so that the reset to 0 is visible. The destination word still
    // returns to the base address.
    m.w(kStart) = 5;
    c.call(func_80005CAC, {4});
    EXPECT_EQ(m.w(kStart), 0u);
    EXPECT_EQ(m.w(kEnd), 0u);
    EXPECT_EQ(m.w(kDest), 0x8016A028u);
}

TEST_F(RomBlocks, ImagesDecodeIntoTheCurrentBuffer) {
    m.w(0x800A267C + 8 * 7) = 0x00345678;
    m.w(0x80169B40) = 2;
    // The word set to 2 selects a buffer pointer from entries 20 bytes apart, hence the offset 40.
    m.w(0x80169C2C + 40) = 0x80500000;
    fakes().on("func_80088624", [&](uint8_t* rdram, zrv_context* ctx) {
        // The decoder gets the address of a word holding the pointer, not the pointer itself. It
        // is read during the call, while that word is sure to be valid.
        EXPECT_EQ(zrv::mem_wu(rdram, uint32_t(ctx->r5)), 0x80310000u);  // the word holding a1
    });
    // The index is cut to 16 bits, so 0x10007 picks entry 7 of the 8-byte table.
    EXPECT_EQ(c.call(func_80005E28, {0x10007, 0x80310000}), 0u);
    const FakeCall& f = fakes().calls.at(0);
    EXPECT_EQ(f.a[0], 0x00345678u);
    EXPECT_EQ(f.a[2], 0x80500000u);
    EXPECT_EQ(f.a[3], 0x16800u);
}

TEST_F(RomBlocks, WordFillAndTheIdleRoutine) {
    for (uint32_t i = 0; i < 6; ++i) {
        m.w(0x80300000 + 4 * i) = 1;
    }
    c.call(func_80005B50, {0x80300000, 3, 0xAB});
    c.call(func_80005B50, {0x80300010, 0, 0xCD});
    // The count is signed: -2 writes nothing, just like 0, instead of running through memory as a
    // huge unsigned count.
    c.call(func_80005B50, {0x80300010, uint32_t(-2), 0xCD});
    // The second routine clears instead of filling: it zeroes one word in the middle of the three
    // just set, and the neighbours must keep 0xAB.
    c.call(func_80005BB0, {0x80300004, 1});
    EXPECT_EQ(m.w(0x80300000), 0xABu);
    EXPECT_EQ(m.w(0x80300004), 0u);
    EXPECT_EQ(m.w(0x80300008), 0xABu);
    EXPECT_EQ(m.w(0x8030000C), 1u);
    EXPECT_EQ(m.w(0x80300010), 1u);
    c.call(func_80005B38, {1, 2, 3});
    // The idle routine only leaves its arguments in the home slots that the MIPS calling
    // convention reserves in the caller's frame, one word each, so the third argument is at offset
    // 8.
    EXPECT_EQ(m.w(Caller::kFrameSp), 1u);
    EXPECT_EQ(m.w(Caller::kFrameSp + 8), 3u);
}

}  // namespace
