// The palette-switched pose, its sound repeater and its effect process
// against fakes of the palette, object, animation and process calls.
#include <gtest/gtest.h>

#include <vector>

#include "routine_fixture.h"
#include "recompiled/funcs.h"

using namespace kit;
using namespace kit::routines;

// Covers three linked routines: func_800249EC, which chooses a palette, func_80024B40, the effect
// process, and func_80024910, the reaction that starts two side processes. Each runs against
// fakes, and the checks read the palette calls, the effects started and the words left in guest
// memory. The fixture points the script at a frame record, which is where the palette choice looks
// first. Process starts are faked too, so func_80024B40 is run directly in its own test.
ZRV_FAKE(func_8000126C)
ZRV_FAKE(func_800054A8)
ZRV_FAKE(func_800061DC)
ZRV_FAKE(func_8000D408)
ZRV_FAKE(func_8000DB98)
ZRV_FAKE(func_8000DD3C)
ZRV_FAKE(func_8000DD94)
ZRV_FAKE(func_8000F910)
ZRV_FAKE(func_8001A1F8)
ZRV_FAKE(func_8002A750)
ZRV_FAKE(func_8002A820)
ZRV_FAKE(func_8003DB54)
ZRV_FAKE(func_8005A380)
ZRV_FAKE_NORETURN(func_8005A69C)
ZRV_FAKE_SLEEP(func_8005A88C)
ZRV_FAKE(func_8006D1CC)
ZRV_FAKE(func_8006D5DC)
ZRV_FAKE_NORETURN(func_8006D628)
ZRV_FAKE(func_8006D674)
ZRV_FAKE(func_8006DA14)
ZRV_FAKE(func_8006EBB0)

namespace {

// The script word 0x100 written by SetUp is an offset from kBase and leads here.
constexpr uint32_t kFrame = kBase + 0x100;

class PalettePose : public RoutineTest {
protected:
    // Also called between cases; the script word has to be written after reset() so that the reset
    // cannot undo it.
    void SetUp() override {
        reset();
        m.w(kScript) = 0x100;
    }
    std::vector<uint32_t> palettes() const {
        std::vector<uint32_t> out;
        for (const FakeCall& k : fakes().calls_of("func_8006D5DC")) {
            out.push_back(k.a[0]);
        }
        return out;
    }
};

// The word at frame +12 counts as a palette from 0x80000000 to 0x80600000, both ends included. The
// rows sit on each end and one step outside it.
TEST_F(PalettePose, OnlyAPaletteAddressInTheFrameChangesThePalette) {
    struct Case {
        uint32_t word;
        bool taken;
    } cases[] = {{0, false}, {0x7FFFFFFF, false}, {0x80000000, true}, {0x80600000, true}, {0x80600001, false}};
    for (const Case& k : cases) {
        SetUp();
        m.w(kFrame + 12) = k.word;
        m.hu(kObj + 0x38) = 3;
        // Bits set beforehand show that 0x20 is added and the rest kept: 0x0101 becomes 0x0121,
        // and stays 0x0101 when no palette is taken.
        m.hu(kProc + 0x3FA) = 0x0101;
        c.call(func_800249EC);
        EXPECT_EQ(palettes(), k.taken ? std::vector<uint32_t>{k.word} : std::vector<uint32_t>{}) << k.word;
        EXPECT_EQ(m.hu(kProc + 0x3FA), k.taken ? 0x0121 : 0x0101);
        const auto kind = fakes().calls_of("func_8001A1F8");
        // The kind is handed over whether or not the palette changed.
        ASSERT_EQ(kind.size(), 1u);
        EXPECT_EQ(kind[0].a[0], 3u);
        EXPECT_EQ(kind[0].a[1], 0x800A4FC8u);
        EXPECT_EQ(fakes().calls_of("func_8000D408").size(), 1u);
    }
}

// The first row meets all conditions: own kind 6, tag 2 and opponent kind 6. Each later row breaks
// exactly one, and no palette call may follow.
TEST_F(PalettePose, KindSixSpecialPaletteNeedsAllThreeConditions) {
    struct Case {
        uint16_t kind, tag, opponent_kind;
        bool special;
    } cases[] = {{6, 2, 6, true}, {6, 1, 6, false}, {6, 2, 5, false}, {5, 2, 6, false}};
    for (const Case& k : cases) {
        SetUp();
        m.hu(kObj + 0x38) = k.kind;
        m.hu(kObj + 0x30) = k.tag;
        m.hu(kOppObj + 0x38) = k.opponent_kind;
        c.call(func_800249EC);
        EXPECT_EQ(palettes(), k.special ? std::vector<uint32_t>{0x800B9CF4} : std::vector<uint32_t>{});
    }
}

// 28 effects 25 (seven a wave, four waves) over 192 ticks, on an effect
// object moved by its kind's offset.
TEST_F(PalettePose, EffectProcessStartsFourWavesOfSeven) {
    m.hu(kObj + 0x38) = 3;
    // Two halfwords per kind, so kind 3 starts at 3 * 4 = 12, with the horizontal shift first and
    // the vertical one after it.
    m.h(0x800A51FC + 12) = 7;
    m.h(0x800A51FC + 14) = -5;
    fakes().on("func_8006DA14", [&](uint8_t*, zrv_context*) { m.w(kProc + 0x418) = kMade; });
    std::vector<uint32_t> offsets;
    // The offset is passed in the process's +0x444, which is reused for the next effect, so it has
    // to be read at each call.
    fakes().on("func_8002A820", [&](uint8_t*, zrv_context*) { offsets.push_back(m.w(kProc + 0x444)); });
    EXPECT_EQ(c.run_to_exit(func_80024B40), "func_8006D628");
    EXPECT_EQ(m.w(kProc + 0x41C), 0x803EB6D0u);
    EXPECT_EQ(fakes().calls_of("func_8006DA14")[0].a[0], 0x803EEED4u);
    EXPECT_EQ(m.hu(kMade + 0x38), 3);
    const FakeCall move = fakes().calls_of("func_8000DD3C")[0];
    EXPECT_EQ(move.a[0], kMade);
    EXPECT_EQ(int32_t(move.a[1]), 7);
    EXPECT_EQ(int32_t(move.a[2]), -5);
    EXPECT_EQ(helpers(), std::vector<uint32_t>(28, 25));
    // Each word packs two signed halves: 0x0010FFF0 is 16 and -16. The same seven repeat in every
    // wave, hence i % 7 below.
    const std::vector<uint32_t> wave = {0x0010FFF0, 0x0020FFFC, 0x0030FFF8, 0x0030FFF2,
                                        0x0040FFF0, 0x0040FFF8, 0x0038FFF8};
    for (size_t i = 0; i < 28; ++i) {
        EXPECT_EQ(offsets[i], wave[i % 7]) << i;
    }
    EXPECT_EQ(fakes().ticks, 192u);
    EXPECT_EQ(fakes().calls_of("func_8006D674")[0].a[0], kMade);  // the effect object shakes

    // Kind 11 starts from a different script; the address is the one thing checked in this second
    // run.
    SetUp();
    m.hu(kObj + 0x38) = 11;
    EXPECT_EQ(c.run_to_exit(func_80024B40), "func_8006D628");
    EXPECT_EQ(m.w(kProc + 0x41C), 0x803EB6E0u);
}

// With no free record the two side processes come back 0: nothing is
// stored into them and the pose goes on.
TEST_F(PalettePose, ReactionGoesOnWithoutItsSideProcesses) {
    EXPECT_EQ(c.run_to_exit(func_80024910), "func_8006D628");
    EXPECT_EQ(starts(), (std::vector<std::pair<uint32_t, uint32_t>>{{513, 0x800248D0}, {513, 0x80024B40}}));
    EXPECT_EQ(fakes().ticks, 20u);
    EXPECT_EQ(fakes().calls_of("func_8003DB54")[0].a[0], kObj);
    // Bit 0x20 must be set and bit 0x10 clear.
    EXPECT_EQ(m.w(kObj + 0x24) & 0x30, 0x20u);
    const auto pushes = fakes().calls_of("func_8006EBB0");
    ASSERT_EQ(pushes.size(), 2u);
    // In 16.16 fixed point 26214 is about 0.4, and the second push of 0x8000 is 0.5.
    EXPECT_EQ(pushes[0].a[2], 26214u);
    EXPECT_EQ(pushes[1].a[2], 0x8000u);

    reset();
    // The first start fails and the second succeeds, so one missing process must not keep the
    // other from getting its opponent links.
    fakes().script("func_8005A380", {0, kChild});
    EXPECT_EQ(c.run_to_exit(func_80024910), "func_8006D628");
    EXPECT_EQ(m.w(kChild + 0x3BC), kOppObj);
    EXPECT_EQ(m.w(kChild + 0x3C0), kOppProc);
}

}  // namespace
