// The vector unit's operations against the lane-by-lane reference, and the
// listed lane cases of the transfers, the selector and the saturations.
#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "reference.h"
#include "rsp/vector_unit.h"

namespace {

using asp::RspVectorState;
using ref::Op;

// Translates the reference state into the layout under test: element n sits at index 7 - n, flags
// become 0 or 0xFFFF masks, and the accumulator splits into three slices. 0x000123456789 becomes
// 0x0001, 0x2345 and 0x6789.
void to_asp(const ref::Vector& r, RspVectorState& s) {
    std::memset(&s, 0, sizeof(s));
    for (int n = 0; n < 8; n++) {
        for (int v = 0; v < 32; v++) s.regs[v][7 - n] = uint16_t(r.r[v][n]);
        const uint64_t a = uint64_t(r.acc[n]);
        s.acc_high[7 - n] = uint16_t(a >> 32), s.acc_mid[7 - n] = uint16_t(a >> 16), s.acc_low[7 - n] = uint16_t(a);
        s.not_equal[7 - n] = r.not_equal[n] ? 0xFFFF : 0;
        s.carry[7 - n] = r.carry[n] ? 0xFFFF : 0;
        s.clip[7 - n] = r.clip[n] ? 0xFFFF : 0;
        s.compare[7 - n] = r.compare[n] ? 0xFFFF : 0;
        s.clip_extension[7 - n] = r.clip_extension[n] ? 0xFFFF : 0;
    }
}

// Every register, accumulator slice and flag of the two states agree.
void expect_same(const RspVectorState& s, const ref::Vector& r, const char* what) {
    // The reference is converted rather than the tested state, so a lane reads the same way on
    // both sides of each comparison.
    RspVectorState want;
    to_asp(r, want);
    // Registers are compared in one go; the accumulator and flags go lane by lane so that a
    // failure names its element.
    ASSERT_EQ(std::memcmp(s.regs, want.regs, sizeof(s.regs)), 0) << what << ": registers";
    for (int n = 0; n < 8; n++) {
        SCOPED_TRACE(testing::Message() << what << " element " << n);
        ASSERT_EQ(s.acc_high[7 - n], want.acc_high[7 - n]);
        ASSERT_EQ(s.acc_mid[7 - n], want.acc_mid[7 - n]);
        ASSERT_EQ(s.acc_low[7 - n], want.acc_low[7 - n]);
        ASSERT_EQ(s.not_equal[7 - n], want.not_equal[7 - n]);
        ASSERT_EQ(s.carry[7 - n], want.carry[7 - n]);
        ASSERT_EQ(s.clip[7 - n], want.clip[7 - n]);
        ASSERT_EQ(s.compare[7 - n], want.compare[7 - n]);
        ASSERT_EQ(s.clip_extension[7 - n], want.clip_extension[7 - n]);
    }
}

using AspOp = void (*)(RspVectorState&, int, int, int, int);
// Ties an operation's reference code to the function under test and to the name printed on
// failure.
struct Named {
    Op op;
    AspOp fn;
    const char* name;
};
const Named kOps[] = {
    {Op::vmulf, asp::vu::vmulf, "vmulf"}, {Op::vmacf, asp::vu::vmacf, "vmacf"}, {Op::vmudl, asp::vu::vmudl, "vmudl"},
    {Op::vmudm, asp::vu::vmudm, "vmudm"}, {Op::vmudn, asp::vu::vmudn, "vmudn"}, {Op::vmudh, asp::vu::vmudh, "vmudh"},
    {Op::vmadm, asp::vu::vmadm, "vmadm"}, {Op::vmadn, asp::vu::vmadn, "vmadn"}, {Op::vmadh, asp::vu::vmadh, "vmadh"},
    {Op::vadd, asp::vu::vadd, "vadd"},    {Op::vsub, asp::vu::vsub, "vsub"},    {Op::vsubc, asp::vu::vsubc, "vsubc"},
    {Op::vand, asp::vu::vand, "vand"},    {Op::vxor, asp::vu::vxor, "vxor"},    {Op::vge, asp::vu::vge, "vge"},
    {Op::vcl, asp::vu::vcl, "vcl"},
};

// Lane values that sit on the edges of the saturations, mixed with others.
int16_t lane_value(std::mt19937& rng) {
    // About a third of the lanes come from this list, because purely random values would seldom
    // reach a saturation or an exact tie.
    static const int16_t edges[] = {0, 1, -1, 2, 0x7FFF, -0x8000, 0x4000, -0x4000, 0x7FFE, -0x7FFF, 0x0100};
    return (rng() % 3 == 0) ? edges[rng() % std::size(edges)] : int16_t(rng());
}

// Runs 16 operations with 16 selectors for 40 rounds, 10240 comparisons, each from a new random
// state. The fixed seed makes a failure repeat with the same values.
TEST(RspVectorUnit, EveryOperationAndSelectorMatchesTheReference) {
    std::mt19937 rng(48);
    for (const Named& op : kOps) {
        for (int e = 0; e < 16; e++) {
            for (int round = 0; round < 40; round++) {
                ref::Vector r{};
                for (int v = 0; v < 32; v++)
                    for (int n = 0; n < 8; n++) r.r[v][n] = lane_value(rng);
                for (int n = 0; n < 8; n++) {
                    // Accumulators near the 32-bit and 48-bit edges as well.
                    const int64_t pick[] = {0, int64_t(rng()) << 16, 0x7FFFFFFFll, -0x80000000ll, 0x7FFFFFFFFFFFll,
                                            int64_t(int32_t(rng())) * 65536};
                    // The small random offset falls on both sides of each edge, and wrap48 brings
                    // the sum back into range: 0x7FFFFFFFFFFF + 1 becomes the most negative value.
                    r.acc[n] = ref::wrap48(pick[rng() % std::size(pick)] + int16_t(rng()));
                    r.not_equal[n] = rng() & 1, r.carry[n] = rng() & 1, r.clip[n] = rng() & 1;
                    r.compare[n] = rng() & 1, r.clip_extension[n] = rng() & 1;
                }
                RspVectorState s;
                // Must come before either operation runs, so that both start from the same
                // registers, accumulators and flags.
                to_asp(r, s);
                // Chains of accumulate operations use the result of the one before.
                const int vd = int(rng() % 32), vs = int(rng() % 32), vt = int(rng() % 32);
                // The three register numbers are drawn independently, so some rounds have the
                // destination equal to a source and check that sources are read before the result
                // is stored.
                op.fn(s, vd, vs, vt, e);
                ref::apply(r, op.op, vd, vs, vt, e);
                // A fatal assertion only leaves expect_same itself; this wrapper makes it stop the
                // test too, at the first mismatch.
                ASSERT_NO_FATAL_FAILURE(expect_same(s, r, op.name)) << "e = " << e << " round " << round;
            }
        }
    }
}

// One lane, everything else zero.
struct LaneCase {
    const char* name;
    AspOp fn;
    // Placed in element 0 of registers 1 and 2; the result is read from register 3.
    uint16_t s, t;
    uint64_t acc_before;  // 48 bits
    uint16_t want;
    uint64_t acc_after;
};

TEST(RspVectorUnit, ListedLaneCases) {
    // The vmadn cases multiply zero by zero, so the accumulator stays as given and only the choice
    // between low slice and clamp is tested. For 0x4000 x 0x4000, twice the product plus 0x8000 is
    // 0x20008000, hence 0x2000 above and 0x8000 in the low slice.
    const LaneCase cases[] = {
        {"vmulf 0x8000 x 0x8000 saturates", asp::vu::vmulf, 0x8000, 0x8000, 0, 0x7FFF, 0x0000'8000'8000},
        {"vmulf 0x4000 x 0x4000 rounds into the low slice", asp::vu::vmulf, 0x4000, 0x4000, 0, 0x2000, 0x0000'2000'8000},
        {"vmadn 1 << 32 clamps high", asp::vu::vmadn, 0, 0, 0x0001'0000'0000, 0xFFFF, 0x0001'0000'0000},
        {"vmadn negative clamps low", asp::vu::vmadn, 0, 0, 0xFFFF'0000'0000, 0x0000, 0xFFFF'0000'0000},
        {"vmadn fitting value is the low slice", asp::vu::vmadn, 0, 0, 0xFFFF'FFFF'8000, 0x8000, 0xFFFF'FFFF'8000},
    };
    for (const LaneCase& c : cases) {
        SCOPED_TRACE(c.name);
        RspVectorState s{};
        asp::vu::element(s, 1, 0) = c.s;
        asp::vu::element(s, 2, 0) = c.t;
        // Index 7 is element 0, the lane the sources were put in.
        s.acc_high[7] = uint16_t(c.acc_before >> 32), s.acc_mid[7] = uint16_t(c.acc_before >> 16);
        s.acc_low[7] = uint16_t(c.acc_before);
        c.fn(s, 3, 1, 2, 0);
        EXPECT_EQ(asp::vu::element(s, 3, 0), c.want);
        EXPECT_EQ(s.acc_high[7], uint16_t(c.acc_after >> 32));
        EXPECT_EQ(s.acc_mid[7], uint16_t(c.acc_after >> 16));
        EXPECT_EQ(s.acc_low[7], uint16_t(c.acc_after));
    }
}

// Lane 2 borrows and lane 1 does not, so the later vsub shows that the flag is taken per lane, and
// that it is cleared after use.
TEST(RspVectorUnit, CarryLinksSubtractionsAndAdditions) {
    RspVectorState s{};
    asp::vu::element(s, 1, 2) = 0x0001;
    asp::vu::element(s, 2, 2) = 0x0002;
    // 1 - 2 wraps to 0xFFFF instead of clamping, and sets both flags in lane 2.
    asp::vu::vsubc(s, 3, 1, 2, 0);
    EXPECT_EQ(asp::vu::element(s, 3, 2), 0xFFFF);
    EXPECT_EQ(s.carry[7 - 2], 0xFFFF);
    EXPECT_EQ(s.not_equal[7 - 2], 0xFFFF);
    EXPECT_EQ(s.carry[7 - 1], 0);  // equal lanes: no borrow
    // vsub takes the borrow: 5 - 1 - 1 in that lane only.
    asp::vu::element(s, 4, 2) = 5, asp::vu::element(s, 4, 1) = 5;
    asp::vu::element(s, 5, 2) = 1, asp::vu::element(s, 5, 1) = 1;
    asp::vu::vsub(s, 6, 4, 5, 0);
    EXPECT_EQ(asp::vu::element(s, 6, 2), 3);
    EXPECT_EQ(asp::vu::element(s, 6, 1), 4);
    // A borrow left standing would be taken again by the next vadd or vsub.
    EXPECT_EQ(s.carry[7 - 2], 0);

    // vadd with carry at 0x7FFF + 0 saturates; the low slice wraps.
    s.carry[7 - 0] = 0xFFFF;
    asp::vu::element(s, 1, 0) = 0x7FFF, asp::vu::element(s, 2, 0) = 0;
    asp::vu::vadd(s, 3, 1, 2, 0);
    EXPECT_EQ(asp::vu::element(s, 3, 0), 0x7FFF);
    EXPECT_EQ(s.acc_low[7], 0x8000);
    EXPECT_EQ(s.carry[7], 0);
}

// Each row lists, for one selector, the source lane that every result lane should take.
TEST(RspVectorUnit, SelectorsPermuteTheSecondSource) {
    const int want[16][8] = {
        {0, 1, 2, 3, 4, 5, 6, 7}, {0, 1, 2, 3, 4, 5, 6, 7}, {0, 0, 2, 2, 4, 4, 6, 6}, {1, 1, 3, 3, 5, 5, 7, 7},
        {0, 0, 0, 0, 4, 4, 4, 4}, {1, 1, 1, 1, 5, 5, 5, 5}, {2, 2, 2, 2, 6, 6, 6, 6}, {3, 3, 3, 3, 7, 7, 7, 7},
        {0, 0, 0, 0, 0, 0, 0, 0}, {1, 1, 1, 1, 1, 1, 1, 1}, {2, 2, 2, 2, 2, 2, 2, 2}, {3, 3, 3, 3, 3, 3, 3, 3},
        {4, 4, 4, 4, 4, 4, 4, 4}, {5, 5, 5, 5, 5, 5, 5, 5}, {6, 6, 6, 6, 6, 6, 6, 6}, {7, 7, 7, 7, 7, 7, 7, 7},
    };
    RspVectorState s{};
    // Every lane holds its own number, so a result value directly names the lane it came from.
    for (int n = 0; n < 8; n++) asp::vu::element(s, 1, n) = uint16_t(n);
    for (int e = 0; e < 16; e++) {
        asp::vu::set_reg(s, 2, asp::vu::select_elements(asp::vu::reg(s, 1), e));
        for (int n = 0; n < 8; n++) EXPECT_EQ(asp::vu::element(s, 2, n), want[e][n]) << "e " << e << " n " << n;
        EXPECT_EQ(asp::vu::element(s, 1, 5), 5);  // the source stays
    }
}

// DMEM bytes a.. = a + 0x40 (low byte); register bytes start as 0xEE.
class RspTransfers : public testing::Test {
protected:
    // Refills DMEM before each test, as the stores of one test would otherwise be visible to the
    // next. 0xEE marks register bytes that a load left alone.
    void SetUp() override {
        for (uint32_t a = 0; a < 0x1000; a++) asp::dmem_byte(a) = uint8_t(a + 0x40);
        std::memset(s.regs[1], 0xEE, 16);
    }
    uint8_t byte(int j) { return asp::vu::reg_byte(s, 1, j); }
    RspVectorState s{};
};

TEST_F(RspTransfers, LoadsStopAtTheBoundaryAndFillTheRest) {
    // From 0x20C only four bytes remain before the 16-byte boundary at 0x210, so register bytes
    // 0-3 are loaded and the rest keep 0xEE.
    asp::vu::lqv(s, 1, 0x20C, 0);
    for (int j = 0; j < 4; j++) EXPECT_EQ(byte(j), uint8_t(0x20C + j + 0x40)) << j;
    for (int j = 4; j < 16; j++) EXPECT_EQ(byte(j), 0xEE) << j;
    // Fills the other twelve bytes, 4-15, from 0x200-0x20B, the part of the same 16-byte block
    // below the address.
    asp::vu::lrv(s, 1, 0x20C, 0);
    for (int j = 4; j < 16; j++) EXPECT_EQ(byte(j), uint8_t(0x200 + (j - 4) + 0x40)) << j;

    // An aligned lrv loads nothing; an aligned lqv the whole register.
    std::memset(s.regs[1], 0xEE, 16);
    asp::vu::lrv(s, 1, 0x200, 0);
    for (int j = 0; j < 16; j++) EXPECT_EQ(byte(j), 0xEE);
    // The offset counts 16-byte units, so 0x1F0 with offset 1 reads from 0x200.
    asp::vu::lqv(s, 1, 0x1F0, 1);
    for (int j = 0; j < 16; j++) EXPECT_EQ(byte(j), uint8_t(0x200 + j + 0x40));
    // The lower address supplies the high byte of an element: 0x40 and 0x41 make 0x4041.
    EXPECT_EQ(asp::vu::element(s, 1, 0), uint16_t((0x40 << 8) | 0x41));
}

TEST_F(RspTransfers, StoresAndMovesTakeTheirRegisterBytes) {
    // Each byte carries its own index, so a stored value shows which register byte it came from.
    for (int j = 0; j < 16; j++) asp::vu::reg_byte(s, 1, j) = uint8_t(0xA0 + j);
    // Starting at the odd byte 7, the halfword takes the low byte of element 3 and the high byte
    // of element 4.
    asp::vu::ssv(s, 1, 0x300, 0, 7);
    EXPECT_EQ(asp::dmem_byte(0x300), 0xA7);
    EXPECT_EQ(asp::dmem_byte(0x301), 0xA8);
    // Register bytes 8-11 go to 0xFFC-0xFFF and bytes 12-15 to 0x000-0x003.
    asp::vu::sdv(s, 1, 0xFFC, 0, 8);  // wraps to 0x000
    EXPECT_EQ(asp::dmem_byte(0xFFC), 0xA8);
    EXPECT_EQ(asp::dmem_byte(0x003), 0xAF);
    asp::vu::sqv(s, 1, 0x408, 0);  // up to the boundary only
    EXPECT_EQ(asp::dmem_byte(0x40F), 0xA7);
    EXPECT_EQ(asp::dmem_byte(0x410), uint8_t(0x410 + 0x40));
    // Reads back across the same wrap into register 2, so it relies on the sdv above.
    asp::vu::ldv(s, 2, 0xFFC, 0, 8);
    EXPECT_EQ(asp::vu::reg_byte(s, 2, 8), 0xA8);
    EXPECT_EQ(asp::vu::reg_byte(s, 2, 15), 0xAF);

    EXPECT_EQ(asp::vu::mfc2(s, 1, 2), 0xFFFFA2A3u);  // sign-extended
    // Only the low half of the value, 0x5678, is written, high byte first.
    asp::vu::mtc2(s, 0x12345678, 1, 6);
    EXPECT_EQ(asp::vu::reg_byte(s, 1, 6), 0x56);
    EXPECT_EQ(asp::vu::reg_byte(s, 1, 7), 0x78);
    // Loads the halfword that ssv stored at 0x300 into the last two register bytes, which form
    // element 7.
    asp::vu::lsv(s, 1, 0x300, 0, 14);
    EXPECT_EQ(asp::vu::element(s, 1, 7), 0xA7A8);
}

}  // namespace
