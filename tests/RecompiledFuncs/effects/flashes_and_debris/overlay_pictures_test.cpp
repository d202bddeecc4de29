// The overlay picture sequences against fakes of the overlay load, the
// object, animation, palette and sound calls.
#include <gtest/gtest.h>

#include <vector>

#include "call.h"
#include "fakes.h"
#include "records.h"
#include "recompiled/funcs.h"

using namespace kit;

// Runs the picture routines up to func_8005A69C and follows a shared byte, kOverlayInUse, which
// holds the number of the loaded overlay or 255 when the area is free. Parent routines wait for
// 255, load an overlay and start child processes, whose own routines are then run directly in
// separate tests. Fake makers put kPicture in the process record, so position, sort value and
// speed can be read from one known object. Since nothing else moves objects or advances scripts,
// some tests add hooks that do so between ticks or calls.
ZRV_FAKE_NORETURN(func_8005A69C)
ZRV_FAKE_SLEEP(func_8005A88C)
ZRV_FAKE(func_8005A380)
ZRV_FAKE(func_8005A570)
ZRV_FAKE(func_800061DC)
ZRV_FAKE(func_8006DBC8)
ZRV_FAKE(func_8006DA14)
ZRV_FAKE(func_80080538)
ZRV_FAKE(func_8000126C)
ZRV_FAKE(func_8006C9F8)
ZRV_FAKE(func_800054A8)
ZRV_FAKE(func_80005A90)
ZRV_FAKE(func_80005254)
ZRV_FAKE(func_8006D5DC)
ZRV_FAKE(func_8000E59C)
ZRV_FAKE(func_8000DB98)
ZRV_FAKE(func_80002C14)
ZRV_FAKE(func_80001730)
ZRV_FAKE(func_80042934)
ZRV_FAKE(func_8003B270)
ZRV_FAKE(func_80002070)
ZRV_FAKE(func_8006E490)

namespace {

constexpr uint32_t kProc = 0x8012D328;
constexpr uint32_t kPicture = 0x80391000;
constexpr uint32_t kOverlayInUse = 0x8025766C;

class Pictures : public testing::Test {
protected:
    void SetUp() override {
        fakes().reset();
        m.w(addr::kProcessCurrent) = kProc;
        m.bu(kOverlayInUse) = 255;
        // A faked make does two things: it sets the process's object, and it queues kPicture as
        // the answer of func_8006DBC8. The hook queues the answer afresh on each make, so no test
        // has to script it.
        auto make = [&](uint8_t*, zrv_context*) {
            m.w(kProc + 0x418) = kPicture;
            fakes().script("func_8006DBC8", {kPicture});
        };
        fakes().on("func_8006DBC8", make);
        fakes().on("func_8006DA14", make);
        // Records the parent's counter at the moment of a start, before the parent counts on. A
        // test that needs its own hook on this call replaces this one.
        fakes().on("func_8005A380", [&](uint8_t*, zrv_context*) { numbers.push_back(m.w(kProc + 0x440)); });
    }
    GameMemory m;
    Caller c{m};
    std::vector<uint32_t> numbers;
};

TEST_F(Pictures, TileParentsStartOneMoreChildAfterTheCounterReaches0) {
    struct Case {
        zrv_func_t* routine;
        uint32_t overlay, entry;
        std::vector<uint32_t> numbers;
        // A counter starting at 7 gives eight children and one starting at 8 gives nine, because
        // the pass with 0 starts a child too.
        uint32_t last_sound;
    } cases[] = {{func_8002AFCC, 3, 0x8002B0B0, {7, 6, 5, 4, 3, 2, 1, 0}, 101},
                 {func_8002C7C8, 13, 0x8002C67C, {8, 7, 6, 5, 4, 3, 2, 1, 0}, 150}};
    for (const Case& t : cases) {
        SetUp();
        // SetUp does not empty this list, so the first case's numbers would otherwise run into the
        // second's.
        numbers.clear();
        m.bu(kOverlayInUse) = 9;  // taken for two ticks
        // The area is freed when the tick count reads 1, and the load must then come at tick 2,
        // not before.
        fakes().on("func_8005A88C", [&](uint8_t*, zrv_context*) {
            if (fakes().ticks == 1) {
                m.bu(kOverlayInUse) = 255;
            }
        });
        // The fake load marks the area with the overlay number from its first argument. The 255
        // checked at the end must therefore have been written by the routine itself.
        fakes().on("func_800061DC", [&](uint8_t*, zrv_context* ctx) {
            EXPECT_EQ(fakes().ticks, 2u);
            m.bu(kOverlayInUse) = uint8_t(ctx->r4);
        });
        EXPECT_EQ(c.run_to_exit(t.routine), "func_8005A69C");
        EXPECT_EQ(fakes().calls_of("func_800061DC")[0].a[0], t.overlay);
        EXPECT_EQ(numbers, t.numbers);
        for (const FakeCall& s : fakes().calls_of("func_8005A380")) {
            EXPECT_EQ(s.a[0], 256u);
            EXPECT_EQ(s.a[1], t.entry);
        }
        // Two ticks of waiting for the area, then 4 and 96. The total is the same for eight and
        // nine children, so the starts take no ticks that depend on their number.
        EXPECT_EQ(fakes().ticks, 2u + 4u + 96u);
        EXPECT_EQ(fakes().calls_of("func_800054A8").back().a[0], t.last_sound);
        EXPECT_EQ(m.bu(kOverlayInUse), 255);
        const auto songs = fakes().calls_of("func_80005A90");
        // Only the first of the two parents calls func_80005A90, once and with 586.
        EXPECT_EQ(songs.size(), t.routine == func_8002AFCC ? 1u : 0u);
        if (!songs.empty()) {
            EXPECT_EQ(songs[0].a[0], 586u);
        }
    }
}

TEST_F(Pictures, DropNeverStopsWhileRisingAndThenStopsAt73) {
    m.w(kProc + 0x418) = kPicture;
    m.h(kPicture + 0x18) = 90;  // below the line from the start
    m.w(kPicture + 0x0C) = 0x5000;
    std::vector<int32_t> speeds;
    fakes().on("func_8005A88C", [&](uint8_t*, zrv_context*) { speeds.push_back(int32_t(m.w(kPicture + 0x10))); });
    // The speed starts at -31332 and gains 10444 a tick: -31332, -20888, -10444, then 0. Only then
    // is the height compared, although 90 is past 73 all along.
    c.call(func_8002B22C, {uint32_t(-3 * 10444)});
    // The 2-tick pause, then 3 ticks until the speed is no longer negative.
    EXPECT_EQ(fakes().ticks, 2u + 3u);
    // The hook runs at the sleep, so the last speed it sees is the one before the final gain.
    EXPECT_EQ(speeds.back(), -10444);
    // The height is set to 73 exactly rather than left where the fall ended, and both speeds are
    // cleared.
    EXPECT_EQ(m.h(kPicture + 0x18), 73);
    EXPECT_EQ(m.w(kPicture + 0x10), 0u);
    EXPECT_EQ(m.w(kPicture + 0x0C), 0u);
}

TEST_F(Pictures, FallingTilesTakeTheirPlaceAndTile7SortsFirst) {
    // The first, a middle and the last of the eight tiles.
    for (uint32_t k : {0u, 3u, 7u}) {
        SetUp();
        m.w(kProc + 0x440) = k;
        m.w(0x803E1540 + 4 * k) = 0x803E2000 + 0x10 * k;  // frame records are word-aligned
        // The object system moves the tile by its speed between ticks.
        fakes().on("func_8005A88C", [&](uint8_t*, zrv_context*) {
            m.h(kPicture + 0x18) = int16_t(m.h(kPicture + 0x18) + (int32_t(m.w(kPicture + 0x10)) >> 16));
        });
        EXPECT_EQ(c.run_to_exit(func_8002B0B0), "func_8005A69C");
        EXPECT_EQ(m.h(kPicture + 0x18), 73);
        EXPECT_EQ(m.w(kProc + 0x41C), 0x803E2000 + 0x10 * k);
        EXPECT_EQ(fakes().calls_of("func_8006DBC8")[0].a[1], 0x803E2338u);
        EXPECT_EQ(m.h(kPicture + 0x14), int16_t(30 * k + 44));
        // Tiles 0 and 3 get 500 and 503, while tile 7 leaves the series and gets 0. The x places
        // are 44, 134 and 254.
        EXPECT_EQ(m.h(kPicture + 0x1C), k == 7 ? 0 : int16_t(500 + k));
        EXPECT_EQ(m.w(kPicture + 0x24) & 1, 1u);
        EXPECT_EQ(fakes().calls_of("func_8000126C").size(), 1u);
        EXPECT_EQ(fakes().calls_of("func_8005A88C")[0].a[0], 15u);  // 15 + random (0 from the fake)
    }
}

TEST_F(Pictures, OverlayTileOddOnesAddTheEffect) {
    // One even and one odd tile, since the extra call depends on the lowest bit of the number.
    for (uint32_t k : {2u, 5u}) {
        SetUp();
        m.w(kProc + 0x440) = k;
        m.w(0x803E1540 + 4 * k) = 0x803E3000;
        m.h(0x803E3000 + 8) = 10;
        m.h(0x8015D6D8) = 100;
        m.h(0x8015D690) = -20;
        EXPECT_EQ(c.run_to_exit(func_8002C67C), "func_8005A69C");
        // The start is staggered by 3 ticks a tile: tile 2 ends after 10 ticks and tile 5 after
        // 19.
        EXPECT_EQ(fakes().ticks, 3 * k + 4);
        // Both tiles land on the same place, so the tile number does not enter into the position.
        EXPECT_EQ(m.h(kPicture + 0x14), 161);
        EXPECT_EQ(m.h(kPicture + 0x18), 53);
        EXPECT_EQ(m.h(kPicture + 0x1C), 800);
        // The remainder is the expected count: no call for tile 2, one for tile 5.
        EXPECT_EQ(fakes().calls_of("func_80042934").size(), k % 2);
        EXPECT_EQ(fakes().calls_of("func_80005254").size(), 1u);
    }
}

TEST_F(Pictures, FirstOfTheTwoPicturesToFinishFreesTheArea) {
    EXPECT_EQ(c.run_to_exit(func_8002B2A0), "func_8005A69C");
    const auto starts = fakes().calls_of("func_8005A380");
    ASSERT_EQ(starts.size(), 2u);
    EXPECT_EQ(starts[0].a[1], 0x8002B404u);
    // This entry is func_8002B33C, which the second half of the test runs by itself.
    EXPECT_EQ(starts[1].a[1], 0x8002B33Cu);
    EXPECT_EQ(m.w(kProc + 0x41C), 0x803E1540u);
    EXPECT_EQ(fakes().calls_of("func_8006DA14")[0].a[0], 0x803E66D8u);
    EXPECT_EQ(m.h(kPicture + 0x1C), 256);
    EXPECT_EQ(m.h(kPicture + 0x14), 159);
    EXPECT_EQ(m.h(kPicture + 0x18), 72);
    EXPECT_EQ(fakes().calls_of("func_8000DB98")[0].a[0], 4u);
    EXPECT_EQ(m.bu(kOverlayInUse), 255);

    SetUp();
    // Marks the area as taken, so the 255 below is the child's own doing. Parent and child both
    // write it without waiting for each other.
    m.bu(kOverlayInUse) = 2;
    EXPECT_EQ(c.run_to_exit(func_8002B33C), "func_8005A69C");
    EXPECT_EQ(m.w(kProc + 0x41C), 0x803E1598u);
    EXPECT_EQ(m.bu(kOverlayInUse), 255);
}

TEST_F(Pictures, CuedPictureChangesPalettesFromItsFramesAndRestartsTheSong) {
    m.w(kProc + 0x440) = 3;
    // The base that the frame offsets in the script are added to.
    m.w(kPicture + 0x58) = 0x803E0000;
    // The script position stands at a frame whose +0x0C names a palette.
    fakes().on("func_8000E59C", [&](uint8_t*, zrv_context*) {
        const uint32_t pos = m.w(kProc + 0x41C) + 4;
        m.w(kProc + 0x41C) = pos;
        m.w(pos) = 0x100 * (pos & 0xFF);
        m.w(0x803E0000 + 0x100 * (pos & 0xFF) + 12) = 0x800B0000 + pos;
    });
    EXPECT_EQ(c.run_to_exit(func_8002BDF4), "func_8005A69C");
    const auto starts = fakes().calls_of("func_8005A380");
    EXPECT_EQ(starts[0].a[0], 284u);
    EXPECT_EQ(starts[0].a[1], 0x80026F7Cu);
    EXPECT_EQ(starts[1].a[0], 257u);
    EXPECT_EQ(starts[1].a[1], 0x8002C004u);
    // The process takes the same number, 284, that it gave to its first child.
    EXPECT_EQ(m.hu(kProc + 0x40C), 284);
    EXPECT_EQ(fakes().calls_of("func_800061DC")[0].a[0], 7u);
    const auto palettes = fakes().calls_of("func_8006D5DC");
    ASSERT_EQ(palettes.size(), 2u);
    // The sum wraps at 32 bits on both sides of the comparison. It only has to differ between
    // steps, as nothing reads from it.
    EXPECT_EQ(palettes[0].a[0], 0x800B0000u + 0x803E1544u);
    EXPECT_EQ(palettes[1].a[0], 0x800B0000u + 0x803E1548u);
    EXPECT_EQ(m.hu(kProc + 0x414), 999);
    const FakeCall voice = fakes().calls_of("func_800054A8").back();
    EXPECT_EQ(voice.a[0], 67u);
    EXPECT_EQ(voice.a[1], 1u);
    EXPECT_EQ(fakes().ticks, 48u + 16u);
    EXPECT_EQ(fakes().calls_of("func_80001730")[0].a[0], kPicture);
    EXPECT_EQ(fakes().calls_of("func_8003B270").size(), 1u);
    EXPECT_EQ(m.bu(kOverlayInUse), 255);
}

TEST_F(Pictures, StillPicturesAndTheCueRestart) {
    EXPECT_EQ(c.run_to_exit(func_8002C55C), "func_8005A69C");
    EXPECT_EQ(fakes().calls_of("func_800054A8")[0].a[0], 98u);
    EXPECT_EQ(fakes().calls_of("func_8006DBC8")[0].a[0], 0x803E1584u);
    EXPECT_EQ(m.h(kPicture + 0x1C), 1000);
    EXPECT_EQ(fakes().calls_of("func_8006C9F8").size(), 1u);
    // This routine ends without passing its picture to func_80001730, unlike the cued one above.
    EXPECT_TRUE(fakes().calls_of("func_80001730").empty());

    SetUp();
    EXPECT_EQ(c.run_to_exit(func_8002C8A4), "func_8005A69C");
    EXPECT_EQ(m.h(kPicture + 0x14), 64);
    EXPECT_EQ(m.h(kPicture + 0x1C), 100);
    EXPECT_EQ(fakes().ticks, 42u);
    EXPECT_EQ(fakes().calls_of("func_800054A8").back().a[0], 100u);

    SetUp();
    // The routine borrows this word to hold 1024 while it starts a process and must put the old
    // value back afterwards. The hook catches the value in between.
    m.w(kProc + 0x41C) = 0x1234;
    std::vector<uint32_t> seen;
    fakes().on("func_8005A380", [&](uint8_t*, zrv_context*) { seen.push_back(m.w(kProc + 0x41C)); });
    EXPECT_EQ(c.run_to_exit(func_8002C004), "func_8005A69C");
    EXPECT_EQ(seen, (std::vector<uint32_t>{1024}));
    EXPECT_EQ(m.w(kProc + 0x41C), 0x1234u);
    EXPECT_EQ(fakes().calls_of("func_8005A570")[0].a[0], 22u);
    EXPECT_EQ(fakes().calls_of("func_80002070")[0].a[0], 0x800A1730u);
}

TEST_F(Pictures, SoundsOfTheSecondPicture) {
    EXPECT_EQ(c.run_to_exit(func_8002B404), "func_8005A69C");
    EXPECT_EQ(fakes().ticks, 128u);
    const auto s = fakes().calls_of("func_800054A8");
    // Checked before the indexing below, which needs three entries to exist.
    ASSERT_EQ(s.size(), 3u);
    EXPECT_EQ(s[0].a[0], 104u);
    EXPECT_EQ(s[2].a[0], 106u);
}

}  // namespace
