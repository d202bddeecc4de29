// Descriptor colour, view values, the set-up routine, the entry and
// centring lists, data-set changes, the mirrored image and the reset.
#include <gtest/gtest.h>

#include "call.h"
#include "fakes.h"
#include "recompiled/funcs.h"
#include "zrv/overlays.h"

using namespace kit;

// Runs func_800090CC, which turns a scene descriptor into display state, and the start and reset
// routines around it, with loading, unpacking and process creation faked. It applies the colour
// and view values, walks the lists at the descriptor's end, calls the descriptor's own set-up
// routine and, when an image block follows, loads and unpacks the image. The order of the faked
// calls is part of what is checked. Results are read from fixed guest addresses and from the
// output area the descriptor points to.
ZRV_FAKE(func_80005DC8)
ZRV_FAKE(func_80005CAC)
ZRV_FAKE(func_80080330)
ZRV_FAKE(func_80002AD8)
ZRV_FAKE(func_80005C48)
ZRV_FAKE(func_80081C4C)
ZRV_FAKE_MEMCPY(func_80093D50)
ZRV_FAKE(func_8000AEE4)
ZRV_FAKE(func_8005A380)
ZRV_FAKE_SLEEP(func_8005A88C)

// The descriptor's set-up routine, bound at its guest address in the table.
ZRV_FAKE(func_80012340)

namespace {

constexpr uint32_t kDesc = 0x80380000;
constexpr uint32_t kOut = 0x80381000;
constexpr uint32_t kSceneNumber = 0x802576C6;
constexpr uint32_t kBank = 0x80257668;
constexpr uint32_t kViewWords = 0x8015D6B8;

class Scene : public testing::Test {
protected:
    void SetUp() override {
        fakes().reset();
        // The code knows this routine only as the guest address at descriptor + 12, so the fake
        // must be registered for the lookup to find it.
        zrv::overlays::add_loaded_function(int32_t(0x80012340), func_80012340);
        m.h(kSceneNumber) = 5;
        // Scene 5 asks for data set 2, which is also the current one, so no change of data set
        // happens unless a test alters one of the two.
        m.bu(0x800A2260 + 5) = 2;
        m.bu(kBank) = 2;
        m.w(kDesc + 12) = 0x80012340;
        m.w(kDesc + 24) = kOut;
    }
    // Descriptor fields and the words from +28 on.
    void descriptor(uint16_t colour, int16_t v, uint16_t floor, int16_t h, std::initializer_list<uint32_t> words) {
        m.h(kDesc) = colour;
        m.h(kDesc + 2) = uint16_t(v);
        m.h(kDesc + 4) = floor;
        m.h(kDesc + 6) = uint16_t(h);
        uint32_t a = kDesc + 28;
        for (uint32_t w : words) {
            m.w(a) = w;
            a += 4;
        }
    }
    GameMemory m;
    Caller c{m};
};

TEST_F(Scene, ColourAndViewValues) {
    struct Case { uint16_t colour; uint16_t before, after; int16_t h; };
    // 444 and -2 mean leave the colour or the view words alone. Other colours have red in the
    // lowest five bits; the channels are put in reverse order and the lowest bit is set, so 0x001F
    // becomes 0xF800 | 1.
    const Case cases[] = {
        {444, 0x1234, 0x1234, -2},
        {0, 0x1234, 0x0001, 7},
        {0x7FFF, 0, 0xFFFF, -1},
        {0x001F, 0, 0xF801, 0},  // red into the top bits
    };
    for (const Case& k : cases) {
        fakes().reset();
        m.h(0x8025772A) = k.before;
        for (uint32_t i = 0; i < 9; ++i) m.w(kViewWords + 4 * i) = 0xAB0000 + i;
        descriptor(k.colour, -3, 10, k.h, {0xFFFF, 0});
        c.call(func_800090CC, {kDesc});
        EXPECT_EQ(uint16_t(m.h(0x8025772A)), k.after) << k.colour;
        for (uint32_t i = 0; i < 9; ++i) {
            EXPECT_EQ(m.w(kViewWords + 4 * i), k.h == -2 ? 0xAB0000 + i : uint32_t(k.h) << 16) << i;
        }
        EXPECT_EQ(m.w(0x8015D690), 0xFFFD0000u);
        // Floor plus v: 10 - 3 = 7.
        EXPECT_EQ(int16_t(m.h(0x802576CE)), 7);
        EXPECT_EQ(m.w(0x8025765C), 0x10000u);
    }
    // The set-up routine through the lookup with a0 = descriptor + 16.
    const auto& calls = fakes().calls;
    // The fakes are reset in each round, so these are the calls of the last case.
    ASSERT_EQ(fakes().names(), std::vector<std::string>{"func_80012340"});
    EXPECT_EQ(calls[0].a[0], kDesc + 16);
}

TEST_F(Scene, EntryAndCentringLists) {
    m.h(0x80382000) = 318;
    m.h(0x80382002) = 316;
    m.h(0x80382004) = 400;
    m.w(kOut + 12) = 0x5555;
    // After the entry, 0xFFFFFFFE leads on to pairs of source and target address. The first 0 ends
    // the pairs and the second means there is no image block.
    descriptor(444, 0, 0, -2,
               {1, 0x80AA0000, 0x22, 0xFFFFFFFE, 0x80382000, 0x80383000, 0x80382002, 0x80383004, 0x80382004,
                0x80383008, 0, 0});
    c.call(func_800090CC, {kDesc});
    EXPECT_EQ(m.w(kOut), 1u);
    // The output refers back into the descriptor, to the word after the leading 1 at +28.
    EXPECT_EQ(m.w(kOut + 4), kDesc + 32);
    EXPECT_EQ(m.w(kOut + 12), 0x5555u);
    // 318, 316 and 400 become 0, -1 and 40, each in the high half of its target word.
    EXPECT_EQ(m.w(0x80383000), 0u);
    EXPECT_EQ(m.w(0x80383004), 0xFFFF0000u);
    EXPECT_EQ(m.w(0x80383008), 40u << 16);
    // No image block after the lists.
    EXPECT_EQ(fakes().names(), std::vector<std::string>{"func_80012340"});

    // A word whose low half is 0xFFFF ends the entry list.
    fakes().reset();
    m.w(kOut + 4) = 0;
    // The high half is 1, which shows that the low half alone decides. The list ends before an
    // address is stored, so kOut + 4 stays 0.
    descriptor(444, 0, 0, -2, {1, 0x0001FFFF, 0, 0});
    c.call(func_800090CC, {kDesc});
    EXPECT_EQ(m.w(kOut + 4), 0u);
}

TEST_F(Scene, DataSetChangesAndNoneStored) {
    descriptor(444, 0, 0, -2, {0xFFFF, 0});
    // 0xFF stands for no data set: the calls of a change are made and 0xFF is stored, but the load
    // through func_80005CAC is left out.
    m.bu(0x800A2260 + 5) = 0xFF;
    c.call(func_800090CC, {kDesc});
    EXPECT_EQ(fakes().names(), (std::vector<std::string>{"func_80005DC8", "func_80080330", "func_80012340"}));
    EXPECT_EQ(m.bu(kBank), 0xFF);

    fakes().reset();
    m.bu(0x800A2260 + 5) = 3;
    c.call(func_800090CC, {kDesc});
    EXPECT_EQ(fakes().names(),
              (std::vector<std::string>{"func_80005DC8", "func_80080330", "func_80012340", "func_80005CAC"}));
    EXPECT_EQ(fakes().calls[0].a[0], 3u);
    EXPECT_EQ(fakes().calls[3].a[0], 3u);
    EXPECT_EQ(fakes().calls[3].a[1], 0u);
    EXPECT_EQ(m.bu(kBank), 3);

    // Layer records and words are reset.
    m.w(0x80156AD0 + 72 * 7) = 9;
    m.w(0x80257724) = 0;
    // Set 3 is already current here, so the layer reset is seen to happen without a change of data
    // set.
    c.call(func_800090CC, {kDesc});
    EXPECT_EQ(m.w(0x80156AD0 + 72 * 7), 0u);
    EXPECT_EQ(m.w(0x80257724), 1u);
}

TEST_F(Scene, MirroredImageRows) {
    // W takes the unpacked image and B the finished rows. G is the image block, which starts right
    // after the 0xFFFF at +28.
    constexpr uint32_t B = 0x80300000, W = 0x80340000, G = kDesc + 32;
    m.w(0x801B3D14) = B;
    m.w(0x80169B40) = 1;
    m.w(0x80169C2C) = 0x80390000;
    m.w(0x80390000 + 20) = W;
    m.w(0x802575E0) = 0x80123450;
    m.w(0x8015D690) = 0x00100000;
    // The block holds the start and end of the packed data, the palette resource, the row offset
    // 0xFFF6 = -10 and two words that are stored as they are.
    descriptor(444, 16, 0, -2, {0xFFFF, 0xB0000000, 0xB0001000, 0x80395000, 0x0000FFF6, 0x11, 0x22});
    m.bu(0x800A3260 + 5) = 1;
    // The faked func_80081C4C writes no output, so the unpacked image is put into W beforehand.
    for (uint32_t i = 0; i < 2 * 480; ++i) m.bu(W + i) = uint8_t(i * 7);
    fakes().script("func_80002AD8", {12});
    c.call(func_800090CC, {kDesc});
    EXPECT_EQ(fakes().names(), (std::vector<std::string>{"func_80012340", "func_80002AD8", "func_80005C48",
                                                         "func_80081C4C", "func_80093D50", "func_80093D50"}));
    EXPECT_EQ(fakes().calls[1].a[0], 0x80395000u);
    EXPECT_EQ(fakes().calls[2].a[0], 0xB0000000u);
    EXPECT_EQ(fakes().calls[2].a[1], 0x1000u);
    EXPECT_EQ(fakes().calls[2].a[2], B);
    EXPECT_EQ(fakes().calls[3].a[0], B);
    // The output cursor has its earlier value again after the unpacking.
    EXPECT_EQ(m.w(0x802575E0), 0x80123450u);
    // r = -10: rows 0 and 1, each followed by its mirror.
    for (uint32_t row = 0; row < 2; ++row) {
        // A finished row is 960 bytes: 480 from W, then the same 480 backwards. Byte 480 of row 0
        // is therefore W[479], which is 479 * 7 mod 256 = 25.
        for (uint32_t i = 0; i < 480; i += 97) {
            EXPECT_EQ(m.bu(B + 960 * row + i), uint8_t(((480 * row + i) * 7)));
            EXPECT_EQ(m.bu(B + 960 * row + 480 + i), uint8_t(((480 * row + 479 - i) * 7)));
        }
    }
    EXPECT_EQ(m.bu(B + 960 * 2), 0);
    EXPECT_EQ(int16_t(m.h(0x80257764)), 12);
    EXPECT_EQ(int16_t(m.h(0x80257754)), -10);
    // v minus the row offset plus 230, here 256.
    EXPECT_EQ(int16_t(m.h(0x8025774C)), 16 + 10 + 230);
    EXPECT_EQ(m.w(0x8012C65C), 0x11u);
    EXPECT_EQ(m.w(0x8025776C), 0x22u);
    EXPECT_EQ(m.w(0x8012C650), B + 320);
    EXPECT_EQ(m.h(0x80257734), 1);

    // Below -11 rows no rows are copied; unmirrored scenes unpack W into B.
    fakes().reset();
    m.w(G + 12) = 0xFFF4;
    c.call(func_800090CC, {kDesc});
    EXPECT_EQ(fakes().names(), (std::vector<std::string>{"func_80012340", "func_80002AD8", "func_80005C48",
                                                         "func_80081C4C"}));
    fakes().reset();
    m.bu(0x800A3260 + 5) = 0;
    c.call(func_800090CC, {kDesc});
    EXPECT_EQ(fakes().calls[2].a[2], W);
    EXPECT_EQ(fakes().calls[3].a[0], W);
}

TEST_F(Scene, ReverseCopy) {
    for (uint32_t i = 0; i < 4; ++i) m.bu(0x80382000 + i) = uint8_t(i + 1);
    // The source address is one past the last byte and is read downwards, giving 4, 3, 2, 1. A
    // negative count returns 0.
    EXPECT_EQ(c.call(func_800093C8, {0x80383000, 0x80382004, 4}), 4u);
    EXPECT_EQ(m.w(0x80383000), 0x04030201u);
    EXPECT_EQ(c.call(func_800093C8, {0x80383000, 0x80382004, uint32_t(-3)}), 0u);
}

TEST_F(Scene, ArenaStartAndReset) {
    m.w(0x800F94A0 + 4 * 7) = kDesc;
    descriptor(444, 0, 0, -2, {0xFFFF, 0});
    // Scene 7's data set byte is not set up here and differs from the current 2, so the calls of a
    // change appear too, among them the second func_80080330.
    c.call(func_80008E30, {7});
    EXPECT_EQ(m.h(kSceneNumber), 7);
    EXPECT_EQ(fakes().names(), (std::vector<std::string>{"func_80080330", "func_80005DC8", "func_80080330",
                                                         "func_80012340", "func_80005CAC", "func_8005A88C",
                                                         "func_8005A380"}));
    EXPECT_EQ(fakes().calls[5].a[0], 1u);
    EXPECT_EQ(fakes().calls[6].a[0], 9u);
    // The process started last enters at the layer loop, after a sleep of one tick.
    EXPECT_EQ(fakes().calls[6].a[1], 0x80009748u);

    fakes().reset();
    m.w(0x80156AB8) = 5;
    m.w(0x80156AD0 + 72 * 3 + 60) = 5;
    m.w(0x80156AD0 + 72 * 3 + 64) = 5;
    m.w(kViewWords + 32) = 5;
    c.call(func_80008E94);
    EXPECT_EQ(m.w(0x80156AB8), 0u);
    EXPECT_EQ(m.w(0x80156AD0 + 72 * 3 + 60), 0u);
    // +64 keeps its 5 although +60 beside it is cleared: the reset does not wipe whole records.
    EXPECT_EQ(m.w(0x80156AD0 + 72 * 3 + 64), 5u);
    EXPECT_EQ(m.w(kViewWords + 32), 0u);
    EXPECT_EQ(m.w(0x80257708), 0xFFFFFFFFu);
    EXPECT_EQ(m.w(0x80257724), 0xFFFFFFFFu);
    EXPECT_EQ(fakes().names(), std::vector<std::string>{"func_8000AEE4"});
}

}  // namespace
