// Runtime services of the translated code: status register, traps and the
// 64-bit arithmetic replacements with their calling convention.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>

#include "../fixtures/guest_memory_fixture.h"
#include "zrv/guest_call.h"
#include "zrv/forms.h"

namespace {

// Bit 26 of the status word. It is the one bit the tests below change without ending the process.
constexpr uint32_t kFr = 0x04000000u;

// The index counts 32-bit words from the base in f_odd, two to a register. For f3 it is (3 - 1) *
// 2 = 4 words, two registers on: from f0's high half that reaches f2's high half, from f1's low
// half it reaches f3 itself. A status write therefore only has to move the base. The base points
// into the context, so init_context must run on the object that is used.
TEST(Cop0Status, FrBitMovesTheOddRegisterView) {
    zrv_context c;
    zrv_context* ctx = &c;
    zrv::init_context(ctx);
    ctx->f2.u64 = 0x1111111122222222ull;
    ctx->f3.u64 = 0x3333333344444444ull;
    EXPECT_EQ(ctx->f_odd[(3 - 1) * 2], 0x11111111u);  // FR clear: f2's high half

    cop0_status_write(ctx, kFr);
    EXPECT_EQ(ctx->fr_mode, 1);
    EXPECT_EQ(cop0_status_read(ctx), kFr);
    EXPECT_EQ(ctx->f_odd[(3 - 1) * 2], 0x44444444u);  // FR set: f3 on its own
    EXPECT_EQ(ctx->f_odd[(31 - 1) * 2], ctx->f31.u32l);

    cop0_status_write(ctx, kFr);  // unchanged: nothing to do
    EXPECT_EQ(ctx->fr_mode, 1);
    cop0_status_write(ctx, 0);
    EXPECT_EQ(ctx->fr_mode, 0);
    EXPECT_EQ(ctx->f_odd, &ctx->f0.u32h);
    EXPECT_EQ(cop0_status_read(ctx), 0u);
}

// Fatal services print their line on the standard output (sent to stderr
// here, where the death test looks) and exit with status 1.
void to_stderr() { dup2(2, 1); }

// The message holds the changed bits alone, less FR. EXPECT_EXIT runs its statement in a child
// process, so the first write leaves the parent's context as init_context made it. For the same
// reason to_stderr redirects the child's output and not the test program's.
TEST(Cop0Status, UnhandledBitsAreFatal) {
    zrv_context c;
    zrv::init_context(&c);
    EXPECT_EXIT((to_stderr(), cop0_status_write(&c, 1)), ::testing::ExitedWithCode(1),
                "^Unhandled status register bits changed: 0x00000001\n$");
    // FR itself is handled and not reported with the rest.
    EXPECT_EXIT((to_stderr(), cop0_status_write(&c, kFr | 0x10000000u)), ::testing::ExitedWithCode(1),
                "^Unhandled status register bits changed: 0x10000000\n$");
}

// The handlers need only the address they are given, so the null memory and context pointers are
// never looked at. int32_t(0x80001000) is negative, yet it must print as eight hex digits without
// a sign or extension.
TEST(Traps, BreakAndSyscallAreFatal) {
    EXPECT_EXIT((to_stderr(), do_break(0x80012344u)), ::testing::ExitedWithCode(1),
                "^Encountered break at original vram 0x80012344\n$");
    EXPECT_EXIT((to_stderr(), zrv_syscall_handler(nullptr, nullptr, int32_t(0x80001000))),
                ::testing::ExitedWithCode(1), "^Encountered syscall at original vram 0x80001000\n$");
    EXPECT_EXIT((to_stderr(), switch_error("alFxNew", 0x80090000u, 0x800F0000u)), ::testing::ExitedWithCode(1),
                "^Switch-case out of bounds in alFxNew at 0x80090000 for jump table at 0x800F0000\n$");
}

// Splits two 64-bit operands over the argument registers, high word first: x in r4 and r5, y in r6
// and r7. Each half is sign-extended, as a 32-bit value is held in a 64-bit register. For x = -7,
// r4 gets all ones and r5 gets 0xFFFFFFFFFFFFFFF9; for y = 2, r6 gets 0 and r7 gets 2.
void set_pair_args(zrv_context* ctx, uint64_t x, uint64_t y) {
    ctx->r4 = uint64_t(int64_t(int32_t(x >> 32)));
    ctx->r5 = uint64_t(int64_t(int32_t(x)));
    ctx->r6 = uint64_t(int64_t(int32_t(y >> 32)));
    ctx->r7 = uint64_t(int64_t(int32_t(y)));
}

TEST(LongHelpers, ResultsInV0V1SignExtended) {
    struct Case {
        zrv_func_t* helper;
        uint64_t x, y, result;
    };
    const uint64_t min64 = 0x8000000000000000ull, ones = ~0ull;
    // Results are taken modulo 2^64: 0x100000001 squared is 2^64 + 0x200000001, of which the lower
    // part stays. Signed division cuts toward zero, so -7 / 2 gives -3. In the left shift by 33,
    // bit 31 falls off the top and bit 0 lands on bit 33.
    const Case cases[] = {
        {__ll_mul_zrv, 0x100000001ull, 0x100000001ull, 0x200000001ull},
        {__ll_mul_zrv, ones, min64, min64},
        {__ll_div_zrv, uint64_t(-7), 2, uint64_t(-3)},
        {__ll_div_zrv, min64, ones, min64},  // wraps, no fault
        {__ll_div_zrv, 7, 0, ones},          // zero divisor, no fault
        {__ull_div_zrv, ones, 2, 0x7FFFFFFFFFFFFFFFull},
        {__ull_div_zrv, 7, 0, ones},
        {__ull_rem_zrv, ones, 10, 5},
        {__ull_rem_zrv, 7, 0, 7},
        {__ll_lshift_zrv, 0x80000001ull, 33, 0x0000000200000000ull},
        {__ll_rshift_zrv, min64, 63, ones},
        {__ull_rshift_zrv, min64, 63, 1},
    };
    zrv_context c{};
    for (const Case& k : cases) {
        set_pair_args(&c, k.x, k.y);
        k.helper(nullptr, &c);
        // The high word comes back in r2 and the low word in r3, each sign-extended by itself. The
        // result 0x7FFFFFFFFFFFFFFF thus gives r2 = 0x7FFFFFFF, but r3 = all ones.
        EXPECT_EQ(c.r2, uint64_t(int64_t(int32_t(k.result >> 32)))) << std::hex << k.x << " " << k.y;
        EXPECT_EQ(c.r3, uint64_t(int64_t(int32_t(k.result)))) << std::hex << k.x << " " << k.y;
    }
    // The example from the library: -7 / 2.
    set_pair_args(&c, uint64_t(-7), 2);
    __ll_div_zrv(nullptr, &c);
    EXPECT_EQ(c.r2, 0xFFFFFFFFFFFFFFFFull);
    EXPECT_EQ(c.r3, 0xFFFFFFFFFFFFFFFDull);
}

TEST(LongHelpers, UnsignedConversionsRoundLikeTheHost) {
    zrv_context c{};
    // Two of the values lie just above a rounding tie. 0x8000008000000001 is 2^63 + 2^39 + 1, and
    // floats are 2^40 apart there, so it must round up; going through a double would drop the 1
    // first and then round the tie down. 0x8000000000000401 does the same for doubles, which are
    // 2048 apart: 1025 is just over half.
    for (uint64_t x : {0ull, 1ull, 0x7FFFFFFFFFFFFFFFull, 0x8000000000000000ull, 0x8000008000000001ull,
                       0x8000000000000401ull, 0xFFFFFFFFFFFFFFFFull, 0x123456789ABCDEF1ull}) {
        set_pair_args(&c, x, 0);
        __ull_to_d_zrv(nullptr, &c);
        EXPECT_EQ(c.f0.d, static_cast<double>(x)) << std::hex << x;
        __ull_to_f_zrv(nullptr, &c);
        EXPECT_EQ(c.f0.fl, static_cast<float>(x)) << std::hex << x;
        __ll_to_f_zrv(nullptr, &c);
        EXPECT_EQ(c.f0.fl, static_cast<float>(int64_t(x))) << std::hex << x;
    }
    // 64 one bits don't fit a float's 24-bit significand, so the value rounds up to exactly 2^64.
    set_pair_args(&c, ~0ull, 0);
    __ull_to_f_zrv(nullptr, &c);
    EXPECT_EQ(c.f0.fl, std::ldexp(1.0f, 64));
}

TEST(LongHelpers, DivRemWithSmallDivisorStoresBothResults) {
    zrv::test::GuestMemory memory;
    uint8_t* rdram = memory.rdram();
    zrv_context c{};
    c.r29 = 0xFFFFFFFF80200000ull;
    c.r4 = 0xFFFFFFFF80100000ull;  // quotient
    c.r5 = 0xFFFFFFFF80100008ull;  // remainder
    for (uint32_t divisor : {10u, 0u}) {
        // The two result pointers and the dividend fill r4 to r7, so the divisor is passed on the
        // stack, at r29 + 0x10. A zero divisor must not fault: the quotient becomes all ones and
        // the remainder is the dividend.
        zrv::mem_w(rdram, 0x80200010) = int32_t(divisor);
        c.r6 = 0x12345678;
        c.r7 = uint64_t(int64_t(int32_t(0x9ABCDEF0)));
        __ull_divremi_zrv(rdram, &c);
        const uint64_t x = 0x123456789ABCDEF0ull;
        EXPECT_EQ(zrv::load_u64(rdram, c.r4), divisor ? x / divisor : ~0ull);
        EXPECT_EQ(zrv::load_u64(rdram, c.r5), divisor ? x % divisor : x);
    }
}

TEST(GuestCall, ArgumentsAndResults) {
    zrv::test::GuestMemory memory;
    uint8_t* rdram = memory.rdram();
    zrv_context c{};
    // The upper half of r4 is junk on purpose: a 32-bit argument is read from the low word alone,
    // so 0xFFFFFFFE gives -2.
    c.r4 = 0x00000001FFFFFFFEull;
    c.r6 = 0x80000000ull;
    c.r29 = 0xFFFFFFFF80200000ull;
    // Stack argument 1 is at r29 + 0x10 + 1 * 4, after the room for the four register arguments.
    zrv::mem_w(rdram, 0x80200014) = 77;
    EXPECT_EQ(zrv::get_arg_a0(&c), -2);
    EXPECT_EQ(zrv::get_arg_a2(&c), INT32_MIN);
    EXPECT_EQ(zrv::get_stack_arg(rdram, &c, 1), 77u);
    zrv::set_return_s32(&c, -5);
    EXPECT_EQ(c.r2, 0xFFFFFFFFFFFFFFFBull);
    zrv::set_return_64(&c, 0x80000000FFFFFFFFull);
    EXPECT_EQ(c.r2, 0xFFFFFFFF80000000ull);
    EXPECT_EQ(c.r3, 0xFFFFFFFFFFFFFFFFull);
}

}  // namespace
