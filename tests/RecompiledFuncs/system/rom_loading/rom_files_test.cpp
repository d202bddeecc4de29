// Side files at the top of their area, overlays with the shared area's
// record and flags, and the two files of a data id with their size classes
// and packed data.
#include <gtest/gtest.h>

#include "call.h"
#include "fakes.h"
#include "recompiled/funcs.h"

using namespace kit;

// Two transfer routines are faked and their argument orders differ: func_80005C48 records source,
// length, destination, while func_80082EE0 records source, destination, length. Having both apart
// also lets a test tell file copies from overlay loads.
ZRV_FAKE(func_80005C48)
ZRV_FAKE(func_80082EE0)
ZRV_FAKE(func_8005A570)
ZRV_FAKE(func_80088624)
ZRV_FAKE(func_80088678)

namespace {

constexpr uint32_t kSideFiles = 0x800A270C, kFirst = 0x800A257C, kSecond = 0x800A247C;
constexpr uint32_t kPacked = 0x800A260C, kOverlays = 0x800A27D4;
constexpr uint32_t kInUse = 0x8025766C, kFlag9 = 0x80257640, kFlag10 = 0x80257646, kFlag11 = 0x80257650;

class RomFiles : public testing::Test {
protected:
    void SetUp() override { fakes().reset(); }
    // Writes an entry of a file table, a pair of start and end addresses 8 bytes apart, so the
    // size is the difference of the two words.
    void file(uint32_t table, uint32_t i, uint32_t start, uint32_t size) {
        m.w(table + 8 * i) = start;
        m.w(table + 8 * i + 4) = start + size;
    }
    GameMemory m;
    Caller c{m};
};

TEST_F(RomFiles, SideFilesEndAtTheirAreasTop) {
    // Each area is 460000 bytes, so a file of that size starts exactly at the area's bottom:
    // 0x80326060 - 460000 = 0x802B5B80. Smaller files are pushed against the top and then rounded
    // down to 8, so 1001 bytes start at 0x80325C70 and leave a gap of 7.
    struct Case {
        uint32_t size, side, dest;
    } cases[] = {
        {460000, 0, 0x802B5B80}, {460000, 1, 0x80326060}, {1001, 0, (0x80326060 - 1001) & ~7u},
        {1001, 0x10001, (0x80396540 - 1001) & ~7u}, {8, 0, 0x80326058},
    };
    for (const Case& k : cases) {
        fakes().reset();
        file(kSideFiles, 9, 0x400000, k.size);
        // Both the index and the side are cut to 16 bits: 0x10009 means file 9, and 0x10001 means
        // side 1.
        EXPECT_EQ(c.call(func_80006138, {0x10009, k.side}), k.dest) << k.size;
        EXPECT_EQ(k.dest % 8, 0u);
        const uint32_t end = (k.side & 0xFFFF) == 0 ? 0x80326060 : 0x80396540;
        // The subtraction is unsigned, so a file running past the area's end would wrap to a huge
        // number and fail here too.
        EXPECT_LE(end - (k.dest + k.size), 7u);
        const FakeCall& f = fakes().calls.at(0);
        EXPECT_EQ((std::vector<uint32_t>{f.a[0], f.a[1], f.a[2]}), (std::vector<uint32_t>{0x400000, k.size, k.dest}));
    }
}

TEST_F(RomFiles, OverlaysKeepTheSharedAreasRecordAndFlags) {
    // Most overlays store their index as the one in use. Overlay 9 leaves that byte alone, and 10
    // and 11 change it only when it held 7: they then set 0xFF and make the 0x11C call. As all
    // flags start at 1, the rows show which are cleared: 7 clears the last two, 8, 12 and 14 clear
    // all three, and 10 and 11 clear only the first.
    struct Case {
        uint32_t index;
        uint8_t in_use_before, in_use_after;
        uint16_t f9, f10, f11;  // after, from all set
        bool ends_0x11c;
    } cases[] = {
        {7, 3, 7, 1, 0, 0, false},    {8, 3, 8, 0, 0, 0, false},    {9, 3, 3, 1, 1, 1, false},
        {10, 7, 0xFF, 0, 1, 1, true}, {10, 3, 3, 0, 1, 1, false},   {11, 7, 0xFF, 0, 1, 1, true},
        {12, 3, 12, 0, 0, 0, false},  {13, 3, 13, 1, 1, 1, false},  {14, 3, 14, 0, 0, 0, false},
        {2, 3, 2, 1, 1, 1, false},    {20, 3, 20, 1, 1, 1, false},
    };
    for (const Case& k : cases) {
        fakes().reset();
        m.bu(kInUse) = k.in_use_before;
        m.hu(kFlag9) = 1;
        m.hu(kFlag10) = 1;
        m.hu(kFlag11) = 1;
        const uint32_t e = kOverlays + 24 * k.index;
        // The index is mixed into the ROM addresses, so a load from another overlay's record would
        // show up in the transfer's source.
        m.w(e) = 0x500000 + k.index;
        m.w(e + 4) = 0x500800 + k.index;
        m.w(e + 8) = 0x80340000;
        EXPECT_EQ(c.call(func_800061DC, {k.index}), 0u);
        EXPECT_EQ(m.bu(kInUse), k.in_use_after) << k.index;
        EXPECT_EQ(m.hu(kFlag9), k.f9) << k.index;
        EXPECT_EQ(m.hu(kFlag10), k.f10) << k.index;
        EXPECT_EQ(m.hu(kFlag11), k.f11) << k.index;
        const auto ended = fakes().calls_of("func_8005A570");
        ASSERT_EQ(ended.size(), k.ends_0x11c ? 1u : 0u) << k.index;
        if (k.ends_0x11c) {
            EXPECT_EQ(ended[0].a[0], 0x11Cu);
            EXPECT_EQ(ended[0].a[1], 0xFFFFu);
        }
        const auto dma = fakes().calls_of("func_80082EE0");
        ASSERT_EQ(dma.size(), 1u);
        EXPECT_EQ((std::vector<uint32_t>{dma[0].a[0], dma[0].a[1], dma[0].a[2], dma[0].a[3]}),
                  (std::vector<uint32_t>{0x500000 + k.index, 0x80340000, 0x800, 6}));
    }
}

TEST_F(RomFiles, TheSecondFileIsLimitedByItsSizeClass) {
    // Class 0 copies the whole file. Class 1 is a ceiling: 0x20000 is cut to 0x1C000, but 0x1000
    // stays. Class 3 is a fixed length, so even a file of 0x100 bytes copies 0xC800. The class is
    // cut to 16 bits, which makes 0x10000 behave as 0.
    struct Case {
        uint32_t size, cls, copied;
    } cases[] = {
        {0x20000, 0, 0x20000}, {0x20000, 1, 0x1C000}, {0x1000, 1, 0x1000}, {0x20000, 3, 0xC800},
        {0x100, 3, 0xC800},    {0x20000, 4, 0xB000},  {0x20000, 2, 100000}, {0x20000, 0x10000, 0x20000},
    };
    for (const Case& k : cases) {
        fakes().reset();
        file(kFirst, 4, 0x600000, 0x80);
        file(kSecond, 4, 0x610000, k.size);
        EXPECT_EQ(c.call(func_80005E94, {4, k.cls, 0x80400000, 0xDEAD}), 0u);
        const auto dma = fakes().calls_of("func_80005C48");
        ASSERT_EQ(dma.size(), 2u);
        EXPECT_EQ((std::vector<uint32_t>{dma[0].a[0], dma[0].a[1], dma[0].a[2]}),
                  (std::vector<uint32_t>{0x600000, 0x80, 0x80400000}));
        // The second file goes 0x100 above the destination, although the first is only 0x80 bytes
        // long.
        EXPECT_EQ((std::vector<uint32_t>{dma[1].a[0], dma[1].a[1], dma[1].a[2]}),
                  (std::vector<uint32_t>{0x610000, k.copied, 0x80400100}))
            << k.size << " class " << k.cls;
        // An ordinary id makes no calls beyond the two copies: no decoder and no overlay load.
        EXPECT_EQ(fakes().calls.size(), 2u);
    }
}

TEST_F(RomFiles, PackedDataOfIds1EAnd1F) {
    m.w(0x80169B40) = 1;
    // With 1 as the selector, the buffer pointer is read 20 bytes into the table.
    m.w(0x80169C2C + 20) = 0x80500000;
    // Class 0 decodes straight into the current buffer. The other classes tried use the second
    // decoder, which takes a size that depends on the class, an address 0x1E000 into the buffer,
    // and 0x16800 as a fifth argument.
    struct Case {
        uint32_t id, cls;
        const char* decoder;
        uint32_t a2, a3, fifth;
    } cases[] = {
        {0x1E, 0, "func_80088624", 0x80500000, 0x16800, 0},
        {0x1F, 0, "func_80088624", 0x80500000, 0x16800, 0},
        {0x1E, 1, "func_80088678", 0x17800, 0x8051E000, 0x16800},
        {0x1F, 4, "func_80088678", 0x7800, 0x8051E000, 0x16800},
    };
    for (const Case& k : cases) {
        fakes().reset();
        file(kFirst, k.id, 0x600000, 0x80);
        file(kSecond, k.id, 0x610000, 0x1000);
        m.w(kPacked + 8 * k.id) = 0x00ABC000 + k.id;
        uint32_t p = 0;
        fakes().on(k.decoder, [&](uint8_t* rdram, zrv_context* ctx) { p = zrv::mem_wu(rdram, uint32_t(ctx->r5)); });
        c.call(func_80005E94, {k.id, k.cls, 0x80400000});
        const auto d = fakes().calls_of(k.decoder);
        ASSERT_EQ(d.size(), 1u) << k.id << " " << k.cls;
        EXPECT_EQ(d[0].a[0], 0x00ABC000 + k.id);
        // The pointer handed over is the second file's place plus its size, so it lies directly
        // behind the 0x1000 bytes of that file.
        EXPECT_EQ(p, 0x80400100u + 0x1000u);
        EXPECT_EQ(d[0].a[2], k.a2);
        EXPECT_EQ(d[0].a[3], k.a3);
        if (k.fifth != 0) {
            // The fifth argument travels on the stack, because the calling convention has only
            // four argument registers.
            EXPECT_EQ(d[0].stack[0], k.fifth);
        }
    }
}

TEST_F(RomFiles, Id10BringsInOverlay9WhenNeeded) {
    struct Case {
        uint16_t flag9, state;
        bool loads;
    } cases[] = {{0, 0, true}, {1, 0, false}, {0, 4, false}, {0, 13, false}, {0, 5, true}};
    // The overlay is loaded only if its flag is 0 and the state is neither 4 nor 13; state 5 loads
    // again.
    for (const Case& k : cases) {
        fakes().reset();
        m.hu(kFlag9) = k.flag9;
        m.hu(0x80169924) = k.state;
        m.bu(kInUse) = 3;
        c.call(func_80005E94, {10, 0, 0x80400000});
        // Ordinary file copies go through the other fake, so a call recorded here can only be the
        // overlay's transfer.
        EXPECT_EQ(fakes().calls_of("func_80082EE0").size(), k.loads ? 1u : 0u) << k.flag9 << " " << k.state;
        if (k.loads) {
            // The flag starts at 0 in these rows, so this shows that loading overlay 9 sets it.
            // The byte for the overlay in use keeps its 3.
            EXPECT_EQ(m.hu(kFlag9), 1);
            EXPECT_EQ(m.bu(kInUse), 3);
        }
    }
}

}  // namespace
