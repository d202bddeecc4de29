// The console library routines kept as translated code: copies, string
// routines, the black-screen bit, the buffer print, the 64-bit remainder,
// the task copy, the controller request block, the double conversion, the
// byte-wise word routines, the masked counter and the empty routines.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "call.h"
#include "fakes.h"
#include "game_memory.h"
#include "recompiled/funcs.h"

using namespace kit;

namespace {

// Runs translated library routines against guest memory and checks what they leave in registers
// and memory. The fixture owns that memory and a caller bound to it, so a test can write inputs at
// guest addresses, make the call and read the results from the same bytes. Where a routine calls a
// faked function, the test scripts its return value or hooks it to look at the arguments. The
// fakes live outside the fixture, so SetUp resets them before a test begins.
class OsRoutines : public testing::Test {
protected:
    void SetUp() override { fakes().reset(); }
    // Writes the text one byte at a time, so any alignment works, and adds a zero byte. Eight dots
    // therefore touch nine bytes, and an empty string still writes its terminator.
    void put(uint32_t a, const std::string& s) {
        for (size_t i = 0; i <= s.size(); ++i) {
            m.bu(a + uint32_t(i)) = i < s.size() ? uint8_t(s[i]) : 0;
        }
    }
    // Reads exactly n bytes and does not stop at a zero, so the result can show what lies beyond a
    // terminator.
    std::string bytes(uint32_t a, uint32_t n) const {
        std::string out;
        for (uint32_t i = 0; i < n; ++i) {
            out.push_back(char(m.bu(a + i)));
        }
        return out;
    }

    GameMemory m;
    Caller c{m};
};

TEST_F(OsRoutines, ByteCopiesAndStringRoutines) {
    put(0x80300000, "abcdefgh");
    put(0x80310000, "........");
    EXPECT_EQ(c.call(func_80093D50, {0x80310001, 0x80300002, 0}), 0x80310001u);
    EXPECT_EQ(bytes(0x80310000, 8), "........");
    // Source and destination have different alignments here. Five bytes from offset 2, "cdefg",
    // land at offset 1, and the dots on both sides must survive.
    EXPECT_EQ(c.call(func_80093D50, {0x80310001, 0x80300002, 5}), 0x80310001u);
    EXPECT_EQ(bytes(0x80310000, 8), ".cdefg..");

    // Source first for this one; nothing for a count of 0 or less.
    put(0x80310000, "..........");
    // The count is signed: -3 arrives as 0xFFFFFFFD, which an unsigned comparison would take for a
    // copy of almost 4 GB.
    for (uint32_t n : {0u, uint32_t(-3)}) {
        c.call(func_8009EFE0, {0x80300000, 0x80310001, n});
        EXPECT_EQ(bytes(0x80310000, 10), "..........") << n;
    }
    c.call(func_8009EFE0, {0x80300001, 0x80310002, 7});
    EXPECT_EQ(bytes(0x80310000, 10), "..bcdefgh.");

    put(0x80300000, "");
    EXPECT_EQ(c.call(func_80093D7C, {0x80300000}), 0u);
    // The byte 0xE9 has its top bit set, so it shows that the length and the search handle bytes
    // above 0x7F.
    put(0x80300000, "hello\xE9x");
    EXPECT_EQ(c.call(func_80093D7C, {0x80300000}), 7u);
    EXPECT_EQ(c.call(func_80093DA4, {0x80300000, 'l'}), 0x80300002u);
    EXPECT_EQ(c.call(func_80093DA4, {0x80300000, 0}), 0x80300007u) << "the terminator";
    EXPECT_EQ(c.call(func_80093DA4, {0x80300000, 'z'}), 0u);
    EXPECT_EQ(c.call(func_80093DA4, {0x80300000, 0xFFFFFFE9}), 0x80300005u) << "compared as a byte";
}

TEST_F(OsRoutines, BlackScreenBitWithInterruptsMasked) {
    const uint32_t state = 0x80320000;
    m.w(0x800F86F4) = state;
    struct Case {
        uint32_t flag;
        uint16_t before, after;
    };
    // The bit is 0x20 and the others must stay: 0x0101 becomes 0x0121, and 0xFFFF becomes 0xFFDF.
    // Just the low byte of the flag counts, so 0x100 clears the bit like 0 does.
    const Case cases[] = {{1, 0x0101, 0x0121}, {0xFF, 0x0020, 0x0020}, {0, 0xFFFF, 0xFFDF}, {0x100, 0x0020, 0x0000}};
    for (const Case& k : cases) {
        fakes().calls.clear();
        fakes().script("__osDisableInt_zrv", {0x77});
        m.hu(state) = k.before;
        // A marker in the next halfword, which a store wider than 16 bits would overwrite.
        m.hu(state + 2) = 0xAAAA;
        c.call(func_80093DF0, {k.flag});
        EXPECT_EQ(m.hu(state), k.after) << k.flag;
        EXPECT_EQ(m.hu(state + 2), 0xAAAAu);
        EXPECT_EQ(fakes().names(), (std::vector<std::string>{"__osDisableInt_zrv", "__osRestoreInt_zrv"}));
        EXPECT_EQ(fakes().calls[1].a[0], 0x77u) << "the mask goes back";
    }
}

TEST_F(OsRoutines, BufferPrintHandsTheVariableArgumentsOnAndTerminates) {
    const uint32_t buffer = 0x80330000;
    put(buffer, "xxxxxxxxxx");
    put(0x80300000, "HELLO");
    uint32_t args[2] = {};
    // Stands in for the formatting engine. It receives the output routine, the destination, the
    // format and a pointer to the variable arguments, which must lie in memory as consecutive
    // words although the caller passed them in registers.
    fakes().on("func_80097570", [&](uint8_t* rdram, zrv_context* ctx) {
        EXPECT_EQ(uint32_t(ctx->r4), 0x80093ECCu);
        EXPECT_EQ(uint32_t(ctx->r5), buffer);
        EXPECT_EQ(uint32_t(ctx->r6), 0x80340000u);
        args[0] = zrv::mem_wu(rdram, ctx->r7);
        args[1] = zrv::mem_wu(rdram, ctx->r7 + 4);
        // The engine's first output through the routine.
        zrv_context out = *ctx;
        out.r4 = ctx->r5;
        out.r5 = int32_t(0x80300000);
        out.r6 = 5;
        func_80093ECC(rdram, &out);
        EXPECT_EQ(uint32_t(out.r2), buffer + 5) << "destination plus count";
    });
    // The engine's return value is the length, and the terminator goes at buffer + 5. The sixth x
    // must still follow it, which is why the expected string below is built with an explicit
    // length.
    fakes().script("func_80097570", {5});
    EXPECT_EQ(c.call(func_80093E60, {buffer, 0x80340000, 111, 222}), 5u);
    EXPECT_EQ(args[0], 111u);
    EXPECT_EQ(args[1], 222u);
    EXPECT_EQ(bytes(buffer, 7), std::string("HELLO\0x", 7));

    // Replaces the hook with an empty one, so a change in the buffer could come just from the
    // routine under test.
    fakes().on("func_80097570", [](uint8_t*, zrv_context*) {});
    fakes().script("func_80097570", {uint32_t(-1)});
    put(buffer, "xxxxxxxxxx");
    EXPECT_EQ(int32_t(c.call(func_80093E60, {buffer, 0x80340000})), -1);
    EXPECT_EQ(bytes(buffer, 10), "xxxxxxxxxx") << "no terminator for a negative count";
}

TEST_F(OsRoutines, UnsignedRemainderOf64BitValues) {
    struct Case {
        uint64_t x, y, r;
    };
    const Case cases[] = {
        {100, 7, 2}, {0xFFFFFFFFFFFFFFFFull, 10, 5}, {0x123456789ull, 0x100000000ull, 0x23456789},
        {5, 0, 5},  // a zero divisor gives the dividend
        {3, 0xFFFFFFFFFFFFFFFFull, 3},
    };
    for (const Case& k : cases) {
        // A 64-bit value travels as two registers, high word first: x in the first pair, y in the
        // second. The remainder comes back the same way in r2 and r3, each half sign-extended from
        // 32 bits.
        c.call(func_80094D40, {uint32_t(k.x >> 32), uint32_t(k.x), uint32_t(k.y >> 32), uint32_t(k.y)});
        EXPECT_EQ(c.ctx().r2, gpr(int64_t(int32_t(k.r >> 32)))) << k.x;
        EXPECT_EQ(c.ctx().r3, gpr(int64_t(int32_t(k.r)))) << k.x;
        EXPECT_EQ(m.w(Caller::kFrameSp + 0), uint32_t(k.x >> 32)) << "argument area";
        EXPECT_EQ(m.w(Caller::kFrameSp + 0xC), uint32_t(k.y));
    }
}

TEST_F(OsRoutines, TaskCopyWithPhysicalAddresses) {
    const uint32_t task = 0x80350000;
    for (uint32_t i = 0; i < 16; ++i) {
        m.w(task + 4 * i) = 0x80100000 + 0x100 * i;
    }
    m.w(task + 0x20) = 0;  // no address: left 0
    // The hook computes the answer from the argument of the current call and scripts it as the
    // return value, for example 0x80100400 gives 0x00100400.
    fakes().on("osVirtualToPhysical_zrv", [](uint8_t*, zrv_context* ctx) {
        fakes().script("osVirtualToPhysical_zrv", {uint32_t(ctx->r4) & 0x1FFFFFFF});
    });
    // The block copy is the real one.
    EXPECT_EQ(c.call(func_800957C0, {task}), 0x802B53F0u);
    for (uint32_t i = 0; i < 16; ++i) {
        const uint32_t off = 4 * i;
        // These fields must hold physical addresses in the copy. The field at 0x20 is zero in this
        // task, so it is not translated, which leaves six calls.
        const bool address = off == 0x10 || off == 0x18 || off == 0x28 || off == 0x2C || off == 0x30 || off == 0x38;
        const uint32_t v = off == 0x20 ? 0 : 0x80100000 + 0x100 * i;
        EXPECT_EQ(m.w(0x802B53F0 + off), address ? v & 0x1FFFFFFF : v) << std::hex << off;
    }
    EXPECT_EQ(fakes().calls_of("osVirtualToPhysical_zrv").size(), 6u);
}

TEST_F(OsRoutines, ControllerRequestBlock) {
    for (uint32_t count : {0u, 2u, 4u}) {
        // Fills the block with a nonzero pattern first, so the zeros expected after the end byte
        // must have been written by the routine.
        for (uint32_t a = 0x802B5360; a < 0x802B53A0; a += 4) {
            m.w(a) = 0xA5A5A5A5;
        }
        m.bu(0x802B53A1) = uint8_t(count);
        c.call(func_8009602C);
        std::string expect;
        for (uint32_t i = 0; i < count; ++i) {
            expect += std::string("\xFF\x01\x04\x01\xFF\xFF\xFF\xFF", 8);
        }
        // The end byte follows the last entry directly: with a count of 2 the entries take 16
        // bytes, it sits at offset 0x10, and zeros run up to offset 0x3B.
        expect += '\xFE';
        expect.resize(0x3C, '\0');
        EXPECT_EQ(bytes(0x802B5360, 0x3C), expect) << count;
        EXPECT_EQ(m.w(0x802B539C), 1u);
    }
}

TEST_F(OsRoutines, DoubleToUnsigned64Truncating) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Values that truncate to zero give 0, so -0.5 is not an error, but -2.0 is.
    // 9223372036854774784 is the largest double below 2^63; from 2^63 on, and for NaN, the result
    // is all ones.
    const std::pair<double, uint64_t> cases[] = {
        {3.75, 3}, {-0.5, 0}, {-2.0, ~0ull}, {0.0, 0}, {-0.0, 0}, {4294967296.5, 4294967296ull},
        {9223372036854774784.0, 9223372036854774784ull}, {9223372036854775808.0, ~0ull}, {1e30, ~0ull}, {nan, ~0ull},
    };
    set_cop1_cs(2);  // upward: the routine truncates anyway and restores it
    for (auto [v, expect] : cases) {
        c.prepare();
        // The argument goes in f12, which is set by hand after prepare has set up the context.
        c.ctx().f12.d = v;
        func_80096208(m.rdram(), &c.ctx());
        EXPECT_EQ(c.ctx().r2, gpr(int64_t(int32_t(expect >> 32)))) << v;
        EXPECT_EQ(c.ctx().r3, gpr(int64_t(int32_t(expect)))) << v;
        EXPECT_EQ(get_cop1_cs(), 2);
    }
    // The rounding mode is not part of what SetUp resets, so the test puts it back itself.
    set_cop1_cs(0);
}

TEST_F(OsRoutines, ByteWiseWordsAndTheirFixedBufferUsers) {
    c.call(func_8009DD00, {0x12345678, 0x80300001});
    EXPECT_EQ(bytes(0x80300001, 4), "\x12\x34\x56\x78");
    EXPECT_EQ(c.call(func_8009DD30, {0x80300001}), 0x12345678u);
    // Fills two words at odd fixed addresses. The routine called next takes no arguments and
    // leaves them in r4 and r5; the first has its top bit set and so shows the sign extension.
    c.call(func_8009DD00, {0x89ABCDEF, 0x802B54B1});
    c.call(func_8009DD00, {0x01020304, 0x802B54B5});
    c.call(func_8009DF20);
    EXPECT_EQ(c.ctx().r4, 0xFFFFFFFF89ABCDEFull);
    EXPECT_EQ(c.ctx().r5, 0x01020304u);
    c.call(func_8009DF6C);
    EXPECT_EQ(c.ctx().r4, 0xFFFFFFFF802B55D0ull);
    EXPECT_EQ(c.ctx().r5, 400u);
}

TEST_F(OsRoutines, MaskedCounterDecrement) {
    // The return value tells whether the counter was nonzero before the call, so 1 still gives 1
    // although memory then holds 0. Zero stays zero instead of wrapping, and 0xFFFFFFFF counts as
    // nonzero.
    const std::pair<uint32_t, uint32_t> cases[] = {{2, 1}, {1, 1}, {0, 0}, {0xFFFFFFFF, 1}};
    for (auto [before, v0] : cases) {
        m.w(0x80360000) = before;
        EXPECT_EQ(c.call(func_8009F200, {0x80360000}), v0) << before;
        EXPECT_EQ(m.w(0x80360000), before == 0 ? 0 : before - 1);
    }
}

TEST_F(OsRoutines, EmptyRoutinesChangeNoRegister) {
    for (zrv_func_t* f : {func_80093D10, func_80093D30, func_8009DD88, func_8009DE48, func_8009E180, func_800966C0,
                          func_80096800}) {
        c.prepare({1, 2, 3, 4});
        // A nonzero r2 makes a routine that returns 0 fail the comparison below.
        c.ctx().r2 = 0x1234;
        const zrv_context before = c.ctx();
        f(m.rdram(), &c.ctx());
        EXPECT_EQ(std::memcmp(&before, &c.ctx(), sizeof before), 0);
    }
}

TEST_F(OsRoutines, EpilogueFragmentRestoresRaAndS0) {
    c.prepare();
    const uint32_t sp = Caller::kFrameSp;
    // The fragment is entered without its prologue, so the test lays out the stack slots it reads.
    // It must also release the frame of 0x38 bytes.
    m.w(sp + 0x1C) = 0x80012340;
    m.w(sp + 0x18) = 0x80255550;
    func_80094A20(m.rdram(), &c.ctx());
    EXPECT_EQ(c.ctx().r31, 0xFFFFFFFF80012340ull);
    EXPECT_EQ(c.ctx().r16, 0xFFFFFFFF80255550ull);
    EXPECT_EQ(c.ctx().r29, gpr(int64_t(int32_t(sp + 0x38))));
}

}  // namespace
