// The zooming overlay pictures against fakes of the overlay load, the
// object, palette and animation calls; the centring's guarded division.
#include <gtest/gtest.h>

#include <unistd.h>

#include <vector>

#include "call.h"
#include "fakes.h"
#include "records.h"
#include "recompiled/funcs.h"

using namespace kit;

// Runs three routines that show a zooming picture from an overlay, and the helper that centres the
// picture at a given scale. A routine waits until the shared overlay area is free, loads its
// overlay, makes the picture, lowers the scale value step by step, flashes two palettes and
// releases the area. The frame's size is kept in the process record shifted left by 8, and
// dividing it by the scale gives the size on screen, so a smaller scale value means a larger
// picture.
ZRV_FAKE_NORETURN(func_8005A69C)
ZRV_FAKE_SLEEP(func_8005A88C)
ZRV_FAKE(func_800061DC)
ZRV_FAKE(func_8006DBC8)
ZRV_FAKE(func_80080538)
ZRV_FAKE(func_8000126C)
ZRV_FAKE(func_8006C9F8)
ZRV_FAKE(func_800054A8)
ZRV_FAKE(func_8006D5DC)
ZRV_FAKE(func_8000E59C)
ZRV_FAKE(func_80002C14)
ZRV_FAKE(func_80001730)

namespace {

constexpr uint32_t kProc = 0x8012D328;
constexpr uint32_t kPicture = 0x80391000;
constexpr uint32_t kOverlayInUse = 0x8025766C;
constexpr uint32_t kFrame = 0x803E1568;

class Zoom : public testing::Test {
protected:
    void SetUp() override {
        fakes().reset();
        m.w(addr::kProcessCurrent) = kProc;
        m.hu(kFrame + 4) = 72;   // height
        m.hu(kFrame + 6) = 144;  // width
        fakes().on("func_8006DBC8", [&](uint8_t*, zrv_context*) {
            m.w(kProc + 0x418) = kPicture;
            fakes().script("func_8006DBC8", {kPicture});
        });
    }
    GameMemory m;
    Caller c{m};
};

TEST_F(Zoom, WaitsForTheAreaThenGrowsFlashesAndFreesIt) {
    struct Case {
        zrv_func_t* routine;
        uint32_t overlay, sound, word;
    } cases[] = {{func_8002DBAC, 4, 0, 0x803E3554}, {func_8002DC30, 5, 21, 0x803E461C},
                 {func_8002DCB4, 6, 22, 0x803E489C}};
    for (const Case& t : cases) {
        SetUp();
        m.bu(kOverlayInUse) = 3;  // another overlay holds the area for 3 ticks
        std::vector<uint32_t> scales;
        fakes().on("func_8005A88C", [&](uint8_t*, zrv_context*) {
            // 255 marks the area as free. The handler runs before its tick is counted, so the
            // routine notices at tick 3, when the load is expected.
            if (fakes().ticks == 2) {
                m.bu(kOverlayInUse) = 255;
            }
            // Leaves out the sleeps spent waiting for the area, when there is no picture yet.
            if (!fakes().calls_of("func_800061DC").empty()) {
                scales.push_back(m.w(kPicture + 0x4C));
            }
        });
        fakes().on("func_800061DC", [&](uint8_t*, zrv_context*) {
            EXPECT_EQ(fakes().ticks, 3u);
            // The load marks the area as taken, so the 255 checked at the end must come from the
            // routine itself.
            m.bu(kOverlayInUse) = uint8_t(t.overlay);
        });
        EXPECT_EQ(c.run_to_exit(t.routine), "func_8005A69C");
        EXPECT_EQ(fakes().calls_of("func_800061DC")[0].a[0], t.overlay);
        const FakeCall make = fakes().calls_of("func_8006DBC8")[0];
        EXPECT_EQ(make.a[0], kFrame);
        EXPECT_EQ(make.a[1], t.word);
        EXPECT_EQ(make.stack[0], 1u);
        // A sound of 0 in the table means that the routine plays none.
        EXPECT_EQ(fakes().calls_of("func_800054A8").size(), t.sound ? 1u : 0u);
        if (t.sound) {
            EXPECT_EQ(fakes().calls_of("func_800054A8")[0].a[0], t.sound);
        }
        EXPECT_EQ(m.hu(kProc + 0x40C), 258);
        EXPECT_EQ(m.w(kProc + 0x440), 72u << 8);
        EXPECT_EQ(m.w(kProc + 0x444), 144u << 8);
        EXPECT_EQ(m.w(kPicture + 0x24) & 1, 1u);
        EXPECT_EQ(fakes().calls_of("func_8006C9F8")[0].a[1], 159u);
        // 16 passes from 0x300 to 0x120, then the 12 flash sleeps.
        ASSERT_EQ(scales.size(), 16u + 12u);
        for (uint32_t i = 0; i < 16; ++i) {
            // Both halves fall by 0x20 a pass: 0x300 - 15 * 0x20 = 0x120. The width on screen
            // grows meanwhile from 0x9000 / 0x300 = 48 to 128.
            EXPECT_EQ(scales[i], 0x03000300u - i * 0x00200020u) << i;
        }
        EXPECT_EQ(m.w(kPicture + 0x4C), 0x01200120u);
        // Centred on (159, 79) at 0x120: 0x9000 / 0x120 = 128, 0x4800 / 0x120 = 64.
        EXPECT_EQ(m.h(kPicture + 0x14), 159 - 64);
        EXPECT_EQ(m.h(kPicture + 0x18), 79 - 32);
        const auto palettes = fakes().calls_of("func_8006D5DC");
        ASSERT_EQ(palettes.size(), 12u);
        for (size_t i = 0; i < 12; ++i) {
            EXPECT_EQ(palettes[i].a[0], i % 2 ? 0x800BDAA4u : 0x800BDA60u);
            EXPECT_EQ(palettes[i].a[1], kPicture);
        }
        // 3 ticks of waiting, 16 passes of one tick and 12 flash sleeps of 4 ticks make 67.
        EXPECT_EQ(fakes().ticks, 3u + 16u + 48u);
        EXPECT_EQ(m.hu(0x80169B3C), 1);
        EXPECT_EQ(m.w(kProc + 0x41C), 0x803E1540u);
        EXPECT_EQ(fakes().calls_of("func_8000E59C")[0].a[0], 3u);
        EXPECT_EQ(fakes().calls_of("func_80001730")[0].a[0], kPicture);
        EXPECT_EQ(m.bu(kOverlayInUse), 255);
    }
}

TEST_F(Zoom, CentringUsesSignedDivisionTruncatedTo16Bits) {
    // The low half of the scale, 0x120, divides the width: -0x9000 / 0x120 = -128, and taking half
    // of that from 159 gives 223.
    m.w(kProc + 0x444) = uint32_t(-0x9000);
    // The high half, 0x100, divides the height to 0x123456. Only the low 16 bits, 0x3456 = 13398,
    // are kept, and half of them, 6699, is taken from 79.
    m.w(kProc + 0x440) = 0x12345600;
    c.call(func_8002DF2C, {kPicture, 0x01000120});
    EXPECT_EQ(m.h(kPicture + 0x14), 159 + 64);
    EXPECT_EQ(m.h(kPicture + 0x18), 79 - int16_t(int16_t(0x123456) >> 1));
}

TEST_F(Zoom, CentringBreaksOnAZeroDivisorOrOverflow) {
    m.w(kProc + 0x444) = 0x9000;
    m.w(kProc + 0x440) = 0x4800;
    // EXPECT_EXIT matches stderr only, so the child process first points stdout there to have the
    // break message seen. The low half of the scale is 0, which makes the width's divisor zero.
    EXPECT_EXIT((dup2(2, 1), c.call(func_8002DF2C, {kPicture, 0x01200000})), testing::ExitedWithCode(1),
                "Encountered break at original vram 0x8002DF2C");
    m.w(kProc + 0x444) = 0x80000000;
    // The low half 0xFFFF is -1 as a signed scale, and 0x80000000 / -1 doesn't fit in 32 bits.
    EXPECT_EXIT((dup2(2, 1), c.call(func_8002DF2C, {kPicture, 0x0120FFFF})), testing::ExitedWithCode(1),
                "Encountered break at original vram 0x8002DF2C");
}

}  // namespace
