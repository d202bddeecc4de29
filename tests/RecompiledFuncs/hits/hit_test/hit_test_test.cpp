// The attack hit test: box geometry and mirroring, edge contact, mode 1,
// the early misses, guarded and clean outcomes, the body-box narrowing and
// the carried attack.
#include <gtest/gtest.h>

#include <array>

#include "call.h"
#include "fakes.h"
#include "recompiled/funcs.h"

using namespace kit;

// Runs the translated hit routines func_8003E620, func_8003ED78 and func_8003E2A0 on a small guest
// memory image. Their callees are fakes whose results choose the outcome. The fixture lays out an
// attacker and a defender whose boxes overlap, a test changes one condition, and the checks read
// the return value, the guest memory and the recorded calls. func_8005B8C0 is written out by hand
// because its arguments point at box corners that must be copied while the call runs. Throughout,
// 0x8000 stands for yes or a hit and 0x4000 for no or a miss.
ZRV_FAKE(func_8007F628)
ZRV_FAKE(func_8007F69C)
ZRV_FAKE(func_8006CBE4)
ZRV_FAKE(func_8006C53C)
ZRV_FAKE(func_8006D3B4)
ZRV_FAKE(func_8005A570)
ZRV_FAKE(func_8006CDCC)
ZRV_FAKE(func_8003DA3C)
ZRV_FAKE(func_8002A820)
// Callees of the animation scripts, which the test links for the edges.
ZRV_FAKE(func_80080538)
ZRV_FAKE(func_800054A8)
ZRV_FAKE(func_800057C0)
ZRV_FAKE(func_80005760)
ZRV_FAKE(func_8006D5DC)
ZRV_FAKE(func_8006DA14)
ZRV_FAKE(func_8000126C)
ZRV_FAKE_SLEEP(func_8005A88C)
ZRV_FAKE_NORETURN(func_80082B24)

namespace {

constexpr uint32_t kBlock = 0x8012D328;
// The second process block, far enough along that the offsets written in kBlock, up to +0x418,
// stay clear of it.
constexpr uint32_t kDefenderBlock = kBlock + 0x450;
constexpr uint32_t kAttacker = 0x80390000;
constexpr uint32_t kDefender = 0x80391000;
constexpr uint32_t kDesc = 0x80392000;
constexpr uint32_t kCleanRoutine = 0x80410000;
constexpr uint32_t kGuardRoutine = 0x80420000;

// The boxes shown, as {top, left, bottom, right}, and whether each was a
// body box.
std::vector<std::array<int16_t, 4>> g_boxes;
// Filled in step with g_boxes, so the same index in both describes one call.
std::vector<uint32_t> g_kinds;

}  // namespace

// Takes the place of the real function at link time, so it needs C linkage and must stay outside
// the unnamed namespace. a0 points at top and left, a1 at bottom and right, and a2 is the kind.
// The enter and leave calls keep it in the shared call record like the macro fakes.
extern "C" void func_8005B8C0(uint8_t* rdram, zrv_context* ctx) {
    fakes().enter("func_8005B8C0", rdram, ctx);
    const uint32_t tl = uint32_t(ctx->r4), br = uint32_t(ctx->r5);
    g_boxes.push_back({zrv::mem_h(rdram, tl), zrv::mem_h(rdram, tl + 2), zrv::mem_h(rdram, br),
                       zrv::mem_h(rdram, br + 2)});
    g_kinds.push_back(uint32_t(ctx->r6));
    fakes().leave("func_8005B8C0", ctx);
}

namespace {

class HitTest : public testing::Test {
protected:
    // Tests call this again between cases. It rewrites positions, health, descriptor and scripted
    // results, but not the facing at +0x50 or the character at +0x38, so cases that vary those
    // must write them each time.
    void SetUp() override {
        fakes().reset();
        g_boxes.clear();
        g_kinds.clear();
        // The routines find both fighters through the current process: its own object at +0x418,
        // the opponent's object at +0x3BC and the opponent's block at +0x3C0.
        m.w(addr::kProcessCurrent) = kBlock;
        m.w(kBlock + 0x418) = kAttacker;
        m.w(kBlock + 0x3BC) = kDefender;
        m.w(kBlock + 0x3C0) = kDefenderBlock;
        m.w(addr::kPlayer1Object) = kAttacker;
        // The defender is player 2, so hits are taken from the health at 0x80169C60.
        m.w(addr::kPlayer2Object) = kDefender;
        m.hu(0x8016998C) = 166;
        m.hu(0x80169C60) = 166;
        place(kAttacker, 100, 80);
        // Defender body box: top 60, bottom 100, left 110, right 130.
        place(kDefender, 120, 100);
        // The body box record hangs off the object: left is 120 - 10 = 110, right is 110 + 20 =
        // 130, and top is 100 - 40 = 60.
        m.w(kDefender + 0x3C) = kDefender + 0x60;
        m.h(kDefender + 0x60 + 4) = 40;
        m.h(kDefender + 0x60 + 6) = 20;
        m.h(kDefender + 0x60 + 12) = 40;
        m.h(kDefender + 0x60 + 14) = 10;
        // Two values are packed in each halfword, the clean one in the high byte. Reactions 0x0203
        // pick entry 2 of the clean table and entry 3 of the guard table; damage 0x1E05 is 30
        // clean and 5 as chip.
        descriptor(30, 0, 20, 20, 0x0203, 0x1E05, 0);
        m.w(0x800A8AE0 + 4 * 2) = kCleanRoutine;
        m.w(0x800A8D28 + 4 * 3) = kGuardRoutine;
        m.hu(kBlock + 0x3F6) = 0x0215;
        fakes().script("func_8007F628", {0x4000});
        fakes().script("func_8006CBE4", {0x4000});
        fakes().script("func_8007F69C", {0x4000});
        fakes().script("func_8002A820", {0x80395000});  // the warning process
    }
    // Positions are 16.16 fixed point with the pixel in the upper half. The cast through uint16_t
    // keeps a negative coordinate within its 16 bits before the shift.
    void place(uint32_t o, int16_t x, int16_t y) {
        m.w(o + 0x14) = uint32_t(uint16_t(x)) << 16;
        m.w(o + 0x18) = uint32_t(uint16_t(y)) << 16;
    }
    void descriptor(int16_t x, int16_t y, int16_t w, int16_t h, uint16_t reactions, uint16_t damage, uint16_t flags) {
        m.h(kDesc + 0) = x;
        m.h(kDesc + 2) = y;
        m.h(kDesc + 4) = w;
        m.h(kDesc + 6) = h;
        m.hu(kDesc + 8) = reactions;
        m.hu(kDesc + 10) = damage;
        m.hu(kDesc + 12) = flags;
    }
    GameMemory m;
    Caller c{m};
};

// The offset 30 and width 20 come out as 24 and 16, four fifths of each. Mirrored, the left edge
// is 100 - 24 = 76 and the right 76 + 16 = 92; otherwise the right edge is 100 + 24 = 124 and the
// left 108.
TEST_F(HitTest, AttackBoxIsScaledAndMirroredAboutTheAttacker) {
    // Facing bit set: 76..92; clear: 108..124; y 80 + 0, height 20 x 85 / 100.
    const struct { uint16_t facing; int16_t left, right; } cases[] = {{0x10, 76, 92}, {0, 108, 124}};
    for (const auto& k : cases) {
        SetUp();
        m.hu(kAttacker + 0x50) = k.facing;
        c.call(func_8003E620, {kDesc, 0});
        ASSERT_GE(g_boxes.size(), 1u);
        EXPECT_EQ(g_boxes[0], (std::array<int16_t, 4>{80, k.left, 97, k.right}));
        EXPECT_EQ(g_kinds[0], 0u);
        // Mode 0 shows the attack box first and the body box last.
        EXPECT_EQ(g_boxes.back(), (std::array<int16_t, 4>{60, 110, 100, 130}));
        EXPECT_EQ(g_kinds.back(), 1u);
    }
}

TEST_F(HitTest, EdgesThatTouchConnectAndModeOneChangesNothing) {
    // The defender moved so that its body's left edge is the attack's right
    // edge (124), then one pixel further.
    const struct { int16_t x; uint32_t v0; } cases[] = {{134, 0x8000}, {135, 0x4000}};
    // The body reaches 10 to the left of the defender, so x 134 puts its edge on 124 and hits,
    // while 135 puts it on 125 and misses.
    for (const auto& k : cases) {
        SetUp();
        place(kDefender, k.x, 100);
        // A leftover value, so that the expected 0 proves the routine cleared it even in mode 1.
        m.hu(0x8014C3B8) = 7;
        EXPECT_EQ(c.call(func_8003E620, {kDesc, 1}), k.v0) << k.x;
        EXPECT_EQ(m.hu(0x8014C3B8), 0u);
        EXPECT_TRUE(fakes().calls_of("func_8003DA3C").empty());
        EXPECT_TRUE(fakes().calls_of("func_8006CBE4").empty());
        EXPECT_EQ(m.hu(0x80169C60), 166u);
        EXPECT_EQ(g_kinds, (std::vector<uint32_t>{1})) << "mode 1 shows only the body box";
    }
}

TEST_F(HitTest, EarlyMissesBuildNoBox) {
    m.w(kDefender + 0x24) = 0x0100;
    EXPECT_EQ(c.call(func_8003E620, {kDesc, 0}), 0x4000u);
    SetUp();
    fakes().results["func_8007F628"] = {0x8000};
    EXPECT_EQ(c.call(func_8003E620, {kDesc, 0}), 0x4000u);
    EXPECT_TRUE(g_boxes.empty());
}

TEST_F(HitTest, CleanHitDamagesAndRestartsTheDefender) {
    EXPECT_EQ(c.call(func_8003E620, {kDesc, 2}), 0x8000u);
    EXPECT_EQ(g_kinds, (std::vector<uint32_t>{1})) << "mode 2 shows no attack box";
    EXPECT_EQ(fakes().calls_of("func_8003DA3C").at(0).a[0], kDefender);
    EXPECT_EQ(fakes().calls_of("func_8003DA3C").at(0).a[1], 0x800A7D90u);
    // Copied from the attacker block's +0x3F6, which SetUp filled.
    EXPECT_EQ(m.hu(kDefenderBlock + 0x400), 0x0215u);
    EXPECT_EQ(fakes().calls_of("func_8006CBE4").at(0).a[2], 1u);
    EXPECT_EQ(m.hu(0x80169C60), 166u - 30);
    EXPECT_EQ(fakes().calls_of("func_8006C53C").at(0).a[0], 30u);
    // The reaction: companions of id 0x301 ended, the restart, flag 0x0004.
    EXPECT_EQ(fakes().calls_of("func_8005A570").at(0).a[0], 0x301u);
    EXPECT_EQ(fakes().calls_of("func_8005A570").at(0).a[1], 0xFFFFu);
    EXPECT_EQ(fakes().calls_of("func_8006D3B4").at(0).a[0], kDefenderBlock);
    EXPECT_EQ(fakes().calls_of("func_8006D3B4").at(0).a[1], kCleanRoutine);
    EXPECT_EQ(m.hu(kDefenderBlock + 0x3FA) & 4, 4u);
    EXPECT_EQ(m.hu(0x8014C3B8), 0u);
}

// Health 6 less a chip of 5 leaves 1 and the guard stands. Health 5 would reach 0, so the clean
// routine and the full 30 are used instead.
TEST_F(HitTest, GuardedHitsTakeTheChipUnlessItWouldFinish) {
    const struct { uint16_t health; uint32_t routine; uint16_t left; uint32_t dealt; } cases[] = {
        {6, kGuardRoutine, 1, 5},  // the chip leaves 1
        {5, kCleanRoutine, 0, 30}, // the chip would finish: a clean hit
    };
    for (const auto& k : cases) {
        SetUp();
        m.hu(0x80169C60) = k.health;
        fakes().results["func_8006CBE4"] = {0x8000};
        EXPECT_EQ(c.call(func_8003E620, {kDesc, 2}), 0x8000u);
        // Set in both rows: the guard was recognised even where the chip rule then made the hit
        // clean. In the partner case below it stays 0.
        EXPECT_EQ(m.hu(0x8014C3B8), 1u);
        EXPECT_EQ(fakes().calls_of("func_8006D3B4").at(0).a[1], k.routine);
        EXPECT_EQ(m.hu(0x80169C60), k.left);
        // The damage reported is the 30 of the descriptor, not the 5 points of health that were
        // left to lose.
        EXPECT_EQ(fakes().calls_of("func_8006C53C").at(0).a[0], k.dealt);
        EXPECT_EQ(fakes().calls_of("func_8005A570").size(), k.routine == kCleanRoutine ? 1u : 0u);
    }
    // The defender's own partner process turns a guard into a clean hit.
    SetUp();
    fakes().results["func_8006CBE4"] = {0x8000};
    fakes().results["func_8007F69C"] = {0x8000};
    c.call(func_8003E620, {kDesc, 2});
    EXPECT_EQ(fakes().calls_of("func_8006D3B4").at(0).a[1], kCleanRoutine);
    EXPECT_EQ(m.hu(0x8014C3B8), 0u);
}

// func_8003ED78 edits the box in place through the two corner pointers. The height of 512 is
// chosen so that its shift by 8 is not zero. The last two rows keep 0x802575D8 at 2, so the sides
// are not narrowed and character 30's own changes show alone: 100 + 29 = 129, or mirrored 100 - 64
// = 36.
TEST_F(HitTest, BodyBoxNarrowing) {
    const uint32_t tl = 0x80393000, br = 0x80393004;
    struct Case {
        uint16_t character, flags, no_narrowing, facing;
        uint32_t busy;
        std::array<int16_t, 4> box;  // top, left, bottom, right after
    };
    const Case cases[] = {
        {0, 0, 0, 0, 0x4000, {0, 100, 512, 140}},       // flag 0x0001 clear: nothing
        {0, 1, 0, 0, 0x4000, {0, 115, 512, 125}},       // width 40: 10 + 5 each side
        {0, 1, 2, 0, 0x4000, {0, 100, 512, 140}},       // 0x802575D8 = 2
        {30, 1, 2, 0, 0x4000, {2, 129, 510, 169}},      // 512 >> 8 = 2; shift 29
        {30, 1, 2, 0x10, 0x8000, {2, 36, 510, 76}},     // busy: 64, mirrored
    };
    for (const Case& k : cases) {
        SetUp();
        m.hu(kDefender + 0x38) = k.character;
        m.hu(kDefender + 0x50) = k.facing;
        m.h(0x802575D8) = int16_t(k.no_narrowing);
        fakes().results["func_8006CDCC"] = {k.busy};
        m.h(tl) = 0;
        m.h(tl + 2) = 100;
        m.h(br) = 512;
        m.h(br + 2) = 140;
        c.call(func_8003ED78, {tl, br, 40, k.flags});
        EXPECT_EQ((std::array<int16_t, 4>{m.h(tl), m.h(tl + 2), m.h(br), m.h(br + 2)}), k.box) << k.character;
    }
}

// Character 4 selects the table pointer at +16 and index 6 the descriptor within it. Size and
// offset come from the arguments, unscaled: 38 + 80 = 118 and 75 + 30 = 105.
TEST_F(HitTest, CarriedAttackUsesTheCarriersTableAndStackArguments) {
    constexpr uint32_t kCarrier = 0x80394000;
    m.hu(kCarrier + 0x38) = 4;
    m.w(0x800AFDB0 + 16) = 0x80280000;
    m.w(0x80280000 + 4 * 6) = kDesc;
    place(kCarrier, 50, 70);
    m.hu(kCarrier + 0x50) = 0x10;
    // Facing: left = 50 - 12 = 38, width 80 (from the stack), y 70 + 5.
    EXPECT_EQ(c.call(func_8003E2A0, {kCarrier, 6, 12, 0xFFFF0005}, {80, 0x10000 | 30}), 0x8000u);
    EXPECT_EQ(g_boxes.at(0), (std::array<int16_t, 4>{75, 38, 105, 118}));
    EXPECT_EQ(g_kinds.at(0), 0u);
    EXPECT_EQ(m.hu(0x80169C60), 166u - 30);
}

}  // namespace
