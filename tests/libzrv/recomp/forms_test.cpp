// The forms' own facts and edge cases: what the checked-in reference data
// cannot hold (undefined on the CPU model) and what must never fault.
#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <limits>
#include <thread>

#include "../fixtures/guest_memory_fixture.h"
#include "zrv/forms.h"

ZRV_FUNC void func_80300000(uint8_t*, zrv_context* ctx) {
    ctx->r2 = 0x300;
}

// Two functions with the same body stay two symbols.
ZRV_FUNC void func_80300010(uint8_t*, zrv_context* ctx) {
    ctx->r3 = ADD32(ctx->r4, 1);
}
ZRV_FUNC void func_80300020(uint8_t*, zrv_context* ctx) {
    ctx->r3 = ADD32(ctx->r4, 1);
}

// A word load, a halfword store and a word load again, possibly of one
// address: the second load must see the store.
ZRV_FUNC void func_80300030(uint8_t* rdram, zrv_context* ctx) {
    ctx->r2 = MEM_W(0, ctx->r4);
    MEM_H(0, ctx->r5) = ctx->r6;
    ctx->r3 = MEM_W(0, ctx->r4);
}

namespace {

struct RoundingGuard {
    ~RoundingGuard() { std::fesetround(FE_TONEAREST); }
};

TEST(Forms, IntegerFacts) {
    // ADDU wraps into a sign-extended word; LUI sign-extends.
    gpr r = ADD32(0x7FFFFFFFull, 1);
    EXPECT_EQ(r, 0xFFFFFFFF80000000ull);
    r = S32(0x8000 << 16);
    EXPECT_EQ(r, 0xFFFFFFFF80000000ull);
    // SRA shifts the whole register, then keeps its low word sign-extended.
    const gpr rt = 0x0000000180000000ull;
    r = S32(SIGNED(rt) >> 4);
    EXPECT_EQ(r, 0x18000000ull);
    // SLTIU with 0xFFFF compares against all ones.
    EXPECT_TRUE(U64(0xFFFFFFFFFFFFFFFEull) < U64(S64(int16_t(0xFFFF))));
    // 32-bit forms look only at the low words.
    r = SUB32(0x1234567800000000ull, 1);
    EXPECT_EQ(r, 0xFFFFFFFFFFFFFFFFull);
}

// Every divide form with a zero divisor and with the most negative dividend
// over -1: no host fault, the documented results.
TEST(Forms, DivideFormsNeverFault) {
    struct Case {
        void (*form)(uint64_t, uint64_t, uint64_t*, uint64_t*);
        uint64_t n, d, lo, hi;
    };
    const uint64_t min32 = 0xFFFFFFFF80000000ull, min64 = 0x8000000000000000ull, ones = ~0ull;
    const Case cases[] = {
        {DIV, min32, ones, min32, 0},
        {DIV, 7, 0, ones, 7},
        {DIV, min32, 0, 1, min32},
        {DIVU, 7, 0, ones, 7},
        {DIVU, min32, 0, ones, min32},
        {DIVU, min32, ones, 0, min32},
        {DDIV, min64, ones, min64, 0},
        {DDIV, 5, ones, ~4ull, 0},
        {DDIV, 7, 0, ones, 7},
        {DDIV, min64, 0, 1, min64},
        {DDIVU, min64, 0, ones, min64},
        {DDIVU, ones, ones, 1, 0},
    };
    for (const Case& c : cases) {
        uint64_t lo = 0x55, hi = 0x55;
        c.form(c.n, c.d, &lo, &hi);
        EXPECT_EQ(lo, c.lo) << std::hex << c.n << " / " << c.d;
        EXPECT_EQ(hi, c.hi) << std::hex << c.n << " / " << c.d;
    }
}

TEST(Forms, MultiplyFormsSplitTheProduct) {
    uint64_t lo, hi;
    MULT(0xFFFFFFFF80000000ull, 0xFFFFFFFF80000000ull, &lo, &hi);  // 2^62
    EXPECT_EQ(lo, 0u);
    EXPECT_EQ(hi, 0x40000000u);
    MULTU(0xFFFFFFFFull, 0xFFFFFFFFull, &lo, &hi);
    EXPECT_EQ(lo, 1u);
    EXPECT_EQ(hi, 0xFFFFFFFFFFFFFFFEull);  // 0xFFFFFFFE sign-extended
    DMULT(~0ull, 0x8000000000000000ull, &lo, &hi);  // -1 * -2^63
    EXPECT_EQ(lo, 0x8000000000000000ull);
    EXPECT_EQ(hi, 0u);
    DMULTU(~0ull, ~0ull, &lo, &hi);
    EXPECT_EQ(lo, 1u);
    EXPECT_EQ(hi, ~1ull);
}

TEST(Forms, MemoryLayoutAndStoreTargets) {
    zrv::test::GuestMemory memory;
    uint8_t* rdram = memory.rdram();
    const gpr base = 0xFFFFFFFF80100000ull;
    gpr value = 0x1122334455667788ull;
    MEM_W(0, base) = value;  // the low word is stored
    EXPECT_EQ(*reinterpret_cast<uint32_t*>(rdram + 0x100000), 0x55667788u);
    // LH of 0x80100000 is the host halfword at 0x100002; LB of 0x80100001
    // the host byte at 0x100002.
    EXPECT_EQ(U64(MEM_HU(0, base)), *reinterpret_cast<uint16_t*>(rdram + 0x100002));
    EXPECT_EQ(U64(MEM_BU(1, base)), rdram[0x100002]);
    gpr r = MEM_H(0, base);
    EXPECT_EQ(r, 0x5566u);
    r = MEM_B(3, base);
    EXPECT_EQ(r, 0xFFFFFFFFFFFFFF88ull);
    value = 0xABCDEF01ull;
    MEM_H(2, base) = value;
    value = 0x1FFull;
    MEM_B(0, base) = value;
    EXPECT_EQ(U32(MEM_W(0, base)), 0xFF66EF01u);
    r = MEM_W(0, base);
    EXPECT_EQ(r, 0xFFFFFFFFFF66EF01ull);
    r = MEM_WU(0, base);
    EXPECT_EQ(r, 0xFF66EF01ull);
    // Negative offsets, and a register whose upper half is not the sign
    // extension, still land in the window at the low word's offset.
    MEM_W(-4, base + 8) = 42;
    EXPECT_EQ(MEM_W(4, base), 42);
    EXPECT_EQ(MEM_W(4, 0x0000000080100000ull), 42);
    // Doublewords: high word first.
    SD(0x0123456789ABCDEFull, 8, base);
    EXPECT_EQ(U32(MEM_W(8, base)), 0x01234567u);
    EXPECT_EQ(U32(MEM_W(12, base)), 0x89ABCDEFu);
    EXPECT_EQ(LD(8, base), 0x0123456789ABCDEFull);
    // A halfword store followed by a word load of the same address.
    MEM_H(8, base) = 0x7777;
    EXPECT_EQ(U32(MEM_W(8, base)), 0x77774567u);
}

TEST(Forms, AccessesOfDifferentWidthsStayInOrder) {
    zrv::test::GuestMemory memory;
    zrv_context c{};
    c.r4 = c.r5 = 0xFFFFFFFF80100000ull;
    c.r6 = 0xBEEF;
    zrv::mem_w(memory.rdram(), 0x80100000) = 0x11223344;
    func_80300030(memory.rdram(), &c);
    EXPECT_EQ(c.r2, 0x11223344u);
    EXPECT_EQ(c.r3, 0xFFFFFFFFBEEF3344ull);
}

// LWL/LWR and LDL/LDR pairs read, and SWL/SWR and SDL/SDR pairs write, an
// unaligned value at every byte offset.
TEST(Forms, UnalignedPairsAtEveryOffset) {
    zrv::test::GuestMemory memory;
    uint8_t* rdram = memory.rdram();
    const gpr base = 0xFFFFFFFF80100000ull;
    for (unsigned i = 0; i < 24; ++i) {
        MEM_BU(i, base) = uint8_t(0xA0 + i);
    }
    for (int k = 0; k < 8; ++k) {
        uint32_t word = 0;
        uint64_t dword = 0;
        for (int i = 0; i < 8; ++i) {
            dword = (dword << 8) | U64(MEM_BU(k + i, base));
            if (i < 4) {
                word = (word << 8) | U32(MEM_BU(k + i, base));
            }
        }
        gpr r = 0x5555555555555555ull;
        r = do_lwl(rdram, r, k, base);
        r = do_lwr(rdram, r, k + 3, base);
        EXPECT_EQ(r, U64(S64(S32(word)))) << k;
        r = 0x5555555555555555ull;
        r = do_ldl(rdram, r, k, base);
        r = do_ldr(rdram, r, k + 7, base);
        EXPECT_EQ(r, dword) << k;

        const gpr dst = base + 0x100;
        for (unsigned i = 0; i < 24; ++i) {
            MEM_BU(i, dst) = 0;
        }
        do_swl(rdram, k, dst, 0xFFFFFFFF11223344ull);
        do_swr(rdram, k + 3, dst, 0xFFFFFFFF11223344ull);
        do_sdl(rdram, k + 8, dst, 0x0102030405060708ull);
        do_sdr(rdram, k + 15, dst, 0x0102030405060708ull);
        for (int i = 0; i < 8; ++i) {
            if (i < 4) {
                EXPECT_EQ(U32(MEM_BU(k + i, dst)), 0x11u + 0x11u * unsigned(i)) << k;
            }
            EXPECT_EQ(U32(MEM_BU(k + 8 + i, dst)), unsigned(i + 1)) << k;
        }
        EXPECT_EQ(U32(MEM_BU(k + 4, dst)) | U32(MEM_BU(k + 7, dst)), 0u) << k;
    }
}

TEST(Forms, RoundingModeThroughControlRegister31) {
    RoundingGuard guard;
    struct Mode {
        uint32_t rm;
        int32_t of_2_5, of_minus_2_5;
    };
    for (const Mode& m : {Mode{0, 2, -2}, Mode{1, 2, -2}, Mode{2, 3, -2}, Mode{3, 2, -3}}) {
        set_cop1_cs(m.rm);
        EXPECT_EQ(get_cop1_cs(), int(m.rm));
        EXPECT_EQ(CVT_W_S(2.5f), m.of_2_5) << m.rm;
        EXPECT_EQ(CVT_W_S(-2.5f), m.of_minus_2_5) << m.rm;
        EXPECT_EQ(CVT_W_D(2.5), m.of_2_5) << m.rm;
        EXPECT_EQ(CVT_L_S(2.5f), m.of_2_5) << m.rm;
        EXPECT_EQ(CVT_L_D(-2.5), m.of_minus_2_5) << m.rm;
        EXPECT_EQ(TRUNC_W_S(-2.5f), -2) << m.rm;
    }
    // All ones: the mode field is 3 and nothing else reads back.
    set_cop1_cs(0xFFFFFFFFu);
    EXPECT_EQ(get_cop1_cs(), 3);
    EXPECT_EQ(std::fegetround(), FE_DOWNWARD);
    // The guest's float-to-integer cast: save, toward zero, convert, restore.
    set_cop1_cs(0);
    const int saved = get_cop1_cs();
    set_cop1_cs(1);
    EXPECT_EQ(CVT_W_S(2.7f), 2);
    EXPECT_EQ(CVT_W_D(-2.7), -2);
    set_cop1_cs(uint32_t(saved));
    EXPECT_EQ(CVT_W_S(2.7f), 3);
    // Each thread has its own mode.
    set_cop1_cs(2);
    int other = -1;
    std::thread([&] {
        set_cop1_cs(3);
        other = get_cop1_cs();
    }).join();
    EXPECT_EQ(other, 3);
    EXPECT_EQ(get_cop1_cs(), 2);
}

// NaN and out-of-range values convert to the most negative integer; values
// just inside the range convert normally.
TEST(Forms, OutOfRangeConversionsNeverFault) {
    RoundingGuard guard;
    const float nanf = std::numeric_limits<float>::quiet_NaN();
    const float inff = std::numeric_limits<float>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_EQ(CVT_W_S(3e9f), INT32_MIN);
    EXPECT_EQ(CVT_W_S(nanf), INT32_MIN);
    EXPECT_EQ(CVT_W_S(-inff), INT32_MIN);
    EXPECT_EQ(CVT_W_S(-2147483648.0f), INT32_MIN);
    EXPECT_EQ(CVT_W_S(2147483520.0f), 2147483520);
    EXPECT_EQ(TRUNC_W_S(2147483648.0f), INT32_MIN);
    EXPECT_EQ(TRUNC_W_S(nanf), INT32_MIN);
    EXPECT_EQ(CVT_W_D(1e20), INT32_MIN);
    EXPECT_EQ(CVT_W_D(nan), INT32_MIN);
    EXPECT_EQ(CVT_W_D(2147483647.5), INT32_MIN);  // rounds to 2^31
    EXPECT_EQ(CVT_W_D(-2147483648.4), -2147483648);  // inside after rounding
    EXPECT_EQ(CVT_W_D(-2147483648.6), INT32_MIN);
    EXPECT_EQ(TRUNC_W_D(-2147483648.9), -2147483648);  // inside after truncation
    EXPECT_EQ(TRUNC_W_D(-2147483649.0), INT32_MIN);
    EXPECT_EQ(TRUNC_W_D(2147483647.9), 2147483647);
    EXPECT_EQ(TRUNC_W_D(1e300), INT32_MIN);
    set_cop1_cs(1);
    EXPECT_EQ(CVT_W_D(2147483647.5), 2147483647);
    set_cop1_cs(0);
    EXPECT_EQ(CVT_L_S(1e19f), INT64_MIN);
    EXPECT_EQ(CVT_L_S(nanf), INT64_MIN);
    EXPECT_EQ(CVT_L_D(-1e19), INT64_MIN);
    EXPECT_EQ(CVT_L_D(nan), INT64_MIN);
    EXPECT_EQ(TRUNC_L_S(inff), INT64_MIN);
    EXPECT_EQ(TRUNC_L_D(9223372036854775808.0), INT64_MIN);
    EXPECT_EQ(TRUNC_L_D(-9223372036854775808.0), INT64_MIN);
    EXPECT_EQ(TRUNC_L_D(9223372036854774784.0), 9223372036854774784);
    // Division by zero in floating point is the host's infinity.
    EXPECT_EQ(DIV_S(1.0f, 0.0f), inff);
    EXPECT_TRUE(std::isnan(DIV_D(0.0, 0.0)));
}

TEST(Forms, ConversionsFromIntegersUseTheViews) {
    EXPECT_EQ(CVT_S_W(0xFFFFFFFFu), -1.0f);
    EXPECT_EQ(CVT_D_W(0x80000000u), -2147483648.0);
    EXPECT_EQ(CVT_D_L(0x8000000000000000ull), -9223372036854775808.0);
    EXPECT_EQ(CVT_S_L(0xFFFFFFFFFFFFFFFFull), -1.0f);
    EXPECT_EQ(CVT_S_D(0.1), 0.1f);
    EXPECT_EQ(CVT_D_S(0.1f), double(0.1f));
    CHECK_FR(nullptr, 1);
    NAN_CHECK(0.0);
}

TEST(Forms, LookupTakesTheLowWordAsASignedAddress) {
    zrv::overlays::add_loaded_function(int32_t(0x80300000), func_80300000);
    zrv_context c{};
    zrv_context* ctx = &c;
    uint8_t* rdram = nullptr;
    for (gpr target : {0xFFFFFFFF80300000ull, 0x0000000080300000ull}) {
        ctx->r2 = 0;
        LOOKUP_FUNC(target)(rdram, ctx);
        EXPECT_EQ(ctx->r2, 0x300u);
    }
    EXPECT_EQ(reinterpret_cast<uintptr_t>(&func_80300000) % 16, 0u);
    zrv_func_t* volatile twins[2] = {func_80300010, func_80300020};
    EXPECT_NE(twins[0], twins[1]);
}

}  // namespace
