#include "semantic_cases.h"

#include <bit>
#include <cmath>
#include <limits>

namespace mips_test {

namespace {

constexpr uint64_t sx(int64_t v) { return uint64_t(v); }
constexpr uint64_t kData = 0xFFFFFFFF80008000ull;  // guest data address as a register holds it

uint32_t float_bits(float f) { return std::bit_cast<uint32_t>(f); }

// A multiply or divide of r4 by r5, whose lo and hi the fixture moves to r2 and r3.
struct HiLoCase {
    const char* func;
    uint64_t a, b, lo, hi;
};

void check_hi_lo(const Runner& run, std::initializer_list<HiLoCase> cases) {
    for (const HiLoCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.func << " " << int64_t(c.a) << ", " << int64_t(c.b));
        Machine m;
        m.ctx.r4 = c.a;
        m.ctx.r5 = c.b;
        run(c.func, m);
        EXPECT_EQ(m.ctx.r2, c.lo);
        EXPECT_EQ(m.ctx.r3, c.hi);
    }
}

}  // namespace

Machine::Machine() {
    zrv::init_context(&ctx);
    ctx.r29 = 0xFFFFFFFF8000F000ull;
}

uint32_t& Machine::word(uint32_t address) {
    return *reinterpret_cast<uint32_t*>(rdram.data() + (address - 0x80000000u));
}

void check_division(const Runner& run) {
    check_hi_lo(run, {
                         {"sem_div", sx(-7), 0, 1, sx(-7)},
                         {"sem_div", 7, 0, sx(-1), 7},
                         {"sem_div", sx(-7), 2, sx(-3), sx(-1)},
                         {"sem_div", sx(INT32_MIN), sx(-1), sx(INT32_MIN), 0},
                         {"sem_divu", 7, 0, ~0ull, 7},
                         {"sem_divu", sx(-1), 2, 0x7FFFFFFF, 1},
                         {"sem_ddiv", sx(INT64_MIN), sx(-1), sx(INT64_MIN), 0},
                         {"sem_ddiv", sx(-9), sx(-1), 9, 0},
                         {"sem_ddiv", sx(INT64_MIN), 1, sx(INT64_MIN), 0},
                         {"sem_ddiv", sx(-9), 0, 1, sx(-9)},
                         {"sem_ddiv", sx(-9), 4, sx(-2), sx(-1)},
                         {"sem_ddivu", ~0ull, 0, ~0ull, ~0ull},
                         {"sem_ddivu", ~0ull, 16, 0x0FFFFFFFFFFFFFFFull, 15},
                     });
}

void check_multiplication(const Runner& run) {
    check_hi_lo(run, {
                         {"sem_mult", sx(-1), 2, sx(-2), sx(-1)},
                         {"sem_mult", 0x40000000, 8, 0, 2},
                         {"sem_multu", sx(-1), 2, sx(-2), 1},
                         {"sem_dmult", sx(-1), 2, sx(-2), sx(-1)},
                         {"sem_dmultu", 0x8000000000000000ull, 4, 0, 2},
                         {"sem_dmultu", ~0ull, ~0ull, 1, ~0ull - 1},
                     });
}

void check_compare_immediate(const Runner& run) {
    // sltiu against the sign-extended 0xFFFF: below all ones is everything else.
    struct Case {
        uint64_t value, sltiu, slti;
    } cases[] = {{0, 1, 0}, {sx(-2), 1, 1}, {~0ull, 0, 0}, {0x7FFFFFFF, 1, 0}, {sx(INT32_MIN), 1, 1}};
    for (const Case& c : cases) {
        Machine m;
        m.ctx.r4 = c.value;
        run("sem_sltiu", m);
        EXPECT_EQ(m.ctx.r2, c.sltiu) << int64_t(c.value);
        EXPECT_EQ(m.ctx.r3, c.slti) << int64_t(c.value);
    }
}

void check_float_rounding(const Runner& run) {
    // round.w rounds halfway cases away from zero.
    for (auto [in, out] : {std::pair{2.5f, 3}, {-2.5f, -3}, {0.5f, 1}, {1.4f, 1}}) {
        Machine m;
        m.ctx.f12.u32l = float_bits(in);
        run("sem_round_w_s", m);
        EXPECT_EQ(int64_t(m.ctx.r2), out) << in;
    }
    // cvt.w follows the mode ctc1 selected (low two bits), which cfc1 reads back.
    struct Case {
        float in;
        uint64_t mode;
        int out, cs;
    } cases[] = {{2.5f, 0, 2, 0}, {3.5f, 0, 4, 0}, {2.5f, 1, 2, 1}, {2.5f, 2, 3, 2},
                 {-2.5f, 3, -3, 3}, {2.5f, 7, 2, 3}};
    for (const Case& c : cases) {
        Machine m;
        m.ctx.f12.u32l = float_bits(c.in);
        m.ctx.r5 = c.mode;
        run("sem_cvt_w_s", m);
        EXPECT_EQ(int64_t(m.ctx.r2), c.out) << c.in << " mode " << c.mode;
        EXPECT_EQ(m.ctx.r3, uint64_t(c.cs)) << c.mode;
    }
}

void check_float_compare(const Runner& run) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // c.un clears the flag even where a NaN makes the operands unordered.
    for (float other : {2.0f, nan}) {
        Machine m;
        m.ctx.f12.u32l = float_bits(1.0f);
        m.ctx.f14.u32l = float_bits(other);
        run("sem_c_un", m);
        EXPECT_EQ(m.ctx.r2, 0u) << other;
    }
    // Ordered: false on NaN.
    for (auto [a, b, lt] : {std::tuple{1.0f, 2.0f, 1}, {2.0f, 1.0f, 0}, {nan, 1.0f, 0}, {1.0f, nan, 0}}) {
        Machine m;
        m.ctx.f12.u32l = float_bits(a);
        m.ctx.f14.u32l = float_bits(b);
        run("sem_c_lt", m);
        EXPECT_EQ(m.ctx.r2, uint64_t(lt)) << a << " < " << b;
    }
}

void check_float_arithmetic(const Runner& run) {
    Machine m;
    m.ctx.f12.d = 2.0;
    m.ctx.f14.d = 3.0;
    run("sem_fpu_double", m);
    EXPECT_EQ(m.ctx.f0.d, 5.0);
    EXPECT_EQ(m.ctx.f2.d, 6.0);
    EXPECT_EQ(m.ctx.f4.d, std::sqrt(2.0));
    EXPECT_EQ(m.ctx.f6.u32l, float_bits(5.0f));
}

void check_memory(const Runner& run) {
    Machine m;
    m.word(0x80008000) = 0x11223344;  // guest bytes 11 22 33 44
    m.ctx.r4 = kData;
    m.ctx.r5 = 0x0102030405060708ull;
    run("sem_memory", m);
    EXPECT_EQ(m.ctx.r2, 0x3344u);  // lh of the halfword at A + 2
    EXPECT_EQ(m.ctx.r3, 0x22u);    // lbu of the byte at A + 1
    EXPECT_EQ(m.word(0x80008008), 0x01020304u);  // sd: high word first
    EXPECT_EQ(m.word(0x8000800C), 0x05060708u);
    EXPECT_EQ(m.ctx.r6, m.ctx.r5);
    // sh at A + 16, sb at A + 19: guest bytes 07 08 00 08.
    EXPECT_EQ(m.word(0x80008010), 0x07080008u);

    // lwc1 of an odd register with FR clear: the high word of register 0's slot.
    Machine f;
    f.word(0x80008000) = 0xCAFEF00D;
    f.ctx.r4 = kData;
    f.ctx.f0.u64 = 0x1111111122222222ull;
    run("sem_lwc1_odd", f);
    EXPECT_EQ(f.ctx.f0.u64, 0xCAFEF00D22222222ull);
}

void check_unaligned(const Runner& run) {
    Machine m;
    m.word(0x80008000) = 0x81223344;
    m.ctx.r4 = kData;
    m.ctx.r5 = 0x1122334455667788ull;
    m.ctx.r6 = 0xAAAABBBBCCCCDDDDull;
    run("sem_unaligned_loads", m);
    EXPECT_EQ(m.ctx.r2, 0xFFFFFFFF81223344ull);  // lwl at k = 0: the whole word
    EXPECT_EQ(m.ctx.r3, 0xFFFFFFFF81223344ull);  // lwr at k = 3: the whole word, sign-extended
    EXPECT_EQ(m.ctx.r5, 0x1122334455668122ull);  // partial lwr keeps the upper 32 bits
    EXPECT_EQ(m.ctx.r6, 0x000000003344DDDDull);  // lwl at k = 2, sign-extended from bit 31

    Machine s;
    s.word(0x80008000) = 0x11223344;
    s.word(0x80008004) = 0x55667788;
    s.ctx.r4 = kData;
    s.ctx.r5 = 0xAABBCCDD;
    run("sem_unaligned_stores", s);
    EXPECT_EQ(s.word(0x80008000), 0x11AABBCCu);  // swl at k = 1: byte 0 kept
    EXPECT_EQ(s.word(0x80008004), 0xBBCCDD88u);  // swr at k = 2: byte 3 kept
}

void check_registers_and_shifts(const Runner& run) {
    Machine z;
    z.ctx.r4 = 5;
    z.ctx.r5 = 6;
    z.ctx.r2 = 99;
    run("sem_zero_output", z);
    EXPECT_EQ(z.ctx.r0, 0u);
    EXPECT_EQ(z.ctx.r2, 0u);

    Machine m;
    m.ctx.r4 = 0xFFFFFFFF87654321ull;
    run("sem_shifts", m);
    EXPECT_EQ(m.ctx.r2, 0x76543210u);
    EXPECT_EQ(m.ctx.r3, 0xFFFFFFFFF8765432ull);
    EXPECT_EQ(m.ctx.r6, 0x08765432u);
    EXPECT_EQ(m.ctx.r7, 0x7654321000000000ull);
}

void check_control_flow(const Runner& run) {
    // The call's delay slot runs once, before the call.
    Machine c;
    c.ctx.r4 = 5;
    c.ctx.r31 = 0x1234;
    run("sem_call", c);
    EXPECT_EQ(c.ctx.r2, 7u);
    EXPECT_EQ(c.ctx.r29, 0xFFFFFFFF8000F000ull);

    for (auto [in, out] : {std::pair{0u, 1u}, {1u, 10u}}) {
        Machine l;
        l.ctx.r4 = in;
        run("sem_likely", l);
        EXPECT_EQ(l.ctx.r2, out) << in;
    }

    Machine loop;
    loop.ctx.r4 = 4;
    run("sem_loop", loop);
    EXPECT_EQ(loop.ctx.r2, 10u);
}

void check_switch(const Runner& run) {
    for (uint64_t i = 0; i < 3; i++) {
        Machine m;
        m.ctx.r4 = i;
        run("sem_switch", m);
        EXPECT_EQ(m.ctx.r2, 10 + i);
    }
    // Past the table's three entries, or before it (an unsigned compare):
    // switch_error with the function's name.
    for (uint64_t index : {uint64_t(3), ~uint64_t(0)}) {
        EXPECT_EXIT(
            {
                Machine m;
                m.ctx.r4 = index;
                run("sem_switch", m);
            },
            testing::ExitedWithCode(kSwitchErrorExit), "switch_error sem_switch 0x[0-9A-F]{8} 0x[0-9A-F]{8}");
    }
}

}  // namespace mips_test
