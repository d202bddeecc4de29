// Hand-translated control-flow snippets (mips/control.s) in the translated
// form, checked against the lines the CPU model printed for the same inputs.
#include <gtest/gtest.h>

#include <unistd.h>

#include <map>

#include "../fixtures/guest_memory_fixture.h"
#include "reference_lines.h"
#include "zrv/forms.h"

// Guest layout of the snippets here: code at 0x80000400..., the computed-call
// table at 0x80100000, the jump table at 0x80100008.

// delay_overwrite: the delay slot bumps the compared register.
ZRV_FUNC void func_80000400(uint8_t* rdram, zrv_context* ctx) {
    uint64_t hi = 0, lo = 0, result = 0;
    int c1cs = 0;
    (void)hi, (void)lo, (void)result, (void)c1cs, (void)rdram;
    // 0x80000400: beq a0, a1, L_80000414
    if (ctx->r4 == ctx->r5) {
        // 0x80000404: addiu a0, a0, 1
        ctx->r4 = ADD32(ctx->r4, 1);
        goto L_80000414;
    }
    // 0x80000404: addiu a0, a0, 1
    ctx->r4 = ADD32(ctx->r4, 1);
    // 0x80000408: addiu v0, zero, 0x10
    ctx->r2 = ADD32(0, 0x10);
    // 0x8000040C: jr ra; 0x80000410: daddu v0, v0, a0
    ctx->r2 = ctx->r2 + ctx->r4;
    return;
L_80000414:
    // 0x80000414: addiu v0, zero, 0x20
    ctx->r2 = ADD32(0, 0x20);
    // 0x80000418: jr ra; 0x8000041C: daddu v0, v0, a0
    ctx->r2 = ctx->r2 + ctx->r4;
    return;
}

// likely: a likely branch whose delay slot another branch enters.
ZRV_FUNC void func_80000420(uint8_t* rdram, zrv_context* ctx) {
    uint64_t hi = 0, lo = 0, result = 0;
    int c1cs = 0;
    (void)hi, (void)lo, (void)result, (void)c1cs, (void)rdram;
    // 0x80000420: addiu v0, zero, 0
    ctx->r2 = ADD32(0, 0);
    // 0x80000424: beq a2, zero, L_80000430
    if (ctx->r6 == 0) {
        // 0x80000428: nop
        goto L_80000430;
    }
    // 0x80000428: nop
    // 0x8000042C: bnel a0, a1, L_80000438
    if (ctx->r4 != ctx->r5) {
        // 0x80000430: addiu v0, v0, 5
        ctx->r2 = ADD32(ctx->r2, 5);
        goto L_80000438;
    }
    goto skip_0;
L_80000430:
    // 0x80000430: addiu v0, v0, 5
    ctx->r2 = ADD32(ctx->r2, 5);
skip_0:
    // 0x80000434: addiu v0, v0, 0x100
    ctx->r2 = ADD32(ctx->r2, 0x100);
L_80000438:
    // 0x80000438: jr ra; 0x8000043C: addiu v0, v0, 0x1000
    ctx->r2 = ADD32(ctx->r2, 0x1000);
    return;
}

// jtable: a jump through a three-entry table.
ZRV_FUNC void func_80000440(uint8_t* rdram, zrv_context* ctx) {
    uint64_t hi = 0, lo = 0, result = 0;
    int c1cs = 0;
    (void)hi, (void)lo, (void)result, (void)c1cs;
    gpr jr_addend_80000450;
    // 0x80000440: sll t0, a0, 2
    ctx->r8 = S32(ctx->r4 << 2);
    jr_addend_80000450 = ctx->r8;
    // 0x80000444: lui at, 0x8010
    ctx->r1 = S32(0x8010 << 16);
    // 0x80000448: addu at, at, t0
    ctx->r1 = ADD32(ctx->r1, ctx->r8);
    // 0x8000044C: lw t0, 0x8(at)
    ctx->r8 = MEM_W(0x8, ctx->r1);
    // 0x80000450: jr t0; 0x80000454: nop
    switch (jr_addend_80000450 >> 2) {
        case 0: goto L_80000458;
        case 1: goto L_80000460;
        case 2: goto L_80000468;
        default: switch_error(__func__, 0x80000450, 0x80100008);
    }
L_80000458:
    // 0x80000458: b L_8000046C; 0x8000045C: addiu v0, zero, 0x11
    ctx->r2 = ADD32(0, 0x11);
    goto L_8000046C;
L_80000460:
    // 0x80000460: b L_8000046C; 0x80000464: addiu v0, zero, 0x22
    ctx->r2 = ADD32(0, 0x22);
    goto L_8000046C;
L_80000468:
    // 0x80000468: addiu v0, zero, 0x33
    ctx->r2 = ADD32(0, 0x33);
L_8000046C:
    // 0x8000046C: jr ra; 0x80000470: daddu v0, v0, a0
    ctx->r2 = ctx->r2 + ctx->r4;
    return;
}

// callee_add: v0 = a0 + 0x40.
ZRV_FUNC void func_80000480(uint8_t* rdram, zrv_context* ctx) {
    (void)rdram;
    // 0x80000480: jr ra; 0x80000484: addiu v0, a0, 0x40
    ctx->r2 = ADD32(ctx->r4, 0x40);
    return;
}

// callee_neg: v0 = 0 - a0.
ZRV_FUNC void func_80000488(uint8_t* rdram, zrv_context* ctx) {
    (void)rdram;
    // 0x80000488: jr ra; 0x8000048C: subu v0, zero, a0
    ctx->r2 = SUB32(0, ctx->r4);
    return;
}

// tail: a tail call of callee_add.
ZRV_FUNC void func_80000474(uint8_t* rdram, zrv_context* ctx) {
    // 0x80000474: addiu a0, a0, 3
    ctx->r4 = ADD32(ctx->r4, 3);
    // 0x80000478: j func_80000480; 0x8000047C: sll a0, a0, 1
    ctx->r4 = S32(ctx->r4 << 1);
    func_80000480(rdram, ctx);
    return;
}

// computed: a call of targets[a0] with a0 = a1 + 1, doubled.
ZRV_FUNC void func_80000490(uint8_t* rdram, zrv_context* ctx) {
    uint64_t hi = 0, lo = 0, result = 0;
    int c1cs = 0;
    (void)hi, (void)lo, (void)result, (void)c1cs;
    // 0x80000490: addiu sp, sp, -0x10
    ctx->r29 = ADD32(ctx->r29, -0x10);
    // 0x80000494: sd ra, 0x0(sp)
    SD(ctx->r31, 0x0, ctx->r29);
    // 0x80000498: sll t0, a0, 2
    ctx->r8 = S32(ctx->r4 << 2);
    // 0x8000049C: lui at, 0x8010
    ctx->r1 = S32(0x8010 << 16);
    // 0x800004A0: addu at, at, t0
    ctx->r1 = ADD32(ctx->r1, ctx->r8);
    // 0x800004A4: lw t9, 0x0(at)
    ctx->r25 = MEM_W(0x0, ctx->r1);
    // 0x800004A8: jalr t9; 0x800004AC: addiu a0, a1, 1
    ctx->r4 = ADD32(ctx->r5, 1);
    LOOKUP_FUNC(ctx->r25)(rdram, ctx);
    // 0x800004B0: ld ra, 0x0(sp)
    ctx->r31 = LD(0x0, ctx->r29);
    // 0x800004B4: addiu sp, sp, 0x10
    ctx->r29 = ADD32(ctx->r29, 0x10);
    // 0x800004B8: jr ra; 0x800004BC: addu v0, v0, v0
    ctx->r2 = ADD32(ctx->r2, ctx->r2);
    return;
}

namespace {

class ControlFlow : public ::testing::Test {
protected:
    void SetUp() override {
        rdram_ = memory_.rdram();
        zrv::init_context(ctx_);
        ctx_->r29 = 0xFFFFFFFF80200000ull;
        ctx_->r31 = 0xFFFFFFFF80001234ull;
        zrv::mem_w(rdram_, 0x80100000) = int32_t(0x80000480);
        zrv::mem_w(rdram_, 0x80100004) = int32_t(0x80000488);
        zrv::overlays::add_loaded_function(int32_t(0x80000480), func_80000480);
        zrv::overlays::add_loaded_function(int32_t(0x80000488), func_80000488);
    }

    zrv::test::GuestMemory memory_;
    uint8_t* rdram_ = nullptr;
    zrv_context context_{};
    zrv_context* ctx_ = &context_;
};

TEST_F(ControlFlow, SnippetsMatchTheCpuModel) {
    const std::map<std::string, zrv_func_t*> snippets = {
        {"delay", func_80000400}, {"likely", func_80000420}, {"jtable", func_80000440},
        {"tail", func_80000474},  {"computed", func_80000490},
    };
    const auto lines = zrv::test::read_reference_lines("control");
    ASSERT_EQ(lines.size(), 17u);
    std::map<std::string, int> seen;
    for (const auto& line : lines) {
        auto it = snippets.find(line.name);
        ASSERT_NE(it, snippets.end()) << line.name;
        ASSERT_EQ(line.values.size(), 5u);
        ctx_->r4 = line.values[0];
        ctx_->r5 = line.values[1];
        ctx_->r6 = line.values[2];
        it->second(rdram_, ctx_);
        EXPECT_EQ(zrv::test::hex64(ctx_->r2), zrv::test::hex64(line.values[3])) << "line " << line.number;
        EXPECT_EQ(zrv::test::hex64(ctx_->r4), zrv::test::hex64(line.values[4])) << "line " << line.number;
        // Calls never write ra; the stack frame is given back.
        EXPECT_EQ(ctx_->r31, 0xFFFFFFFF80001234ull);
        EXPECT_EQ(ctx_->r29, 0xFFFFFFFF80200000ull);
        ++seen[line.name];
    }
    EXPECT_EQ(seen.size(), snippets.size());
}

TEST_F(ControlFlow, FunctionsAreSeparateAlignedSymbols) {
    for (zrv_func_t* f : {func_80000400, func_80000420, func_80000440, func_80000474, func_80000480}) {
        EXPECT_EQ(reinterpret_cast<uintptr_t>(f) % 16, 0u);
    }
    EXPECT_NE(reinterpret_cast<void*>(func_80000480), reinterpret_cast<void*>(func_80000488));
}

// An index at the table's count, or a negative one, ends in switch_error
// with the function's name and the jump's and table's guest addresses.
TEST_F(ControlFlow, JumpTableIndexOutOfRangeEndsInSwitchError) {
    for (int64_t index : {3, -1}) {
        ctx_->r4 = uint64_t(index);
        EXPECT_EXIT(
            {
                dup2(2, 1);
                func_80000440(rdram_, ctx_);
            },
            ::testing::ExitedWithCode(1),
            "^Switch-case out of bounds in func_80000440 at 0x80000450 for jump table at 0x80100008\n$");
    }
}

TEST_F(ControlFlow, ComputedCallToNoFunctionIsFatal) {
    zrv::mem_w(rdram_, 0x80100008) = int32_t(0x80000999);
    ctx_->r4 = 2;
    EXPECT_EXIT(
        {
            dup2(2, 1);
            func_80000490(rdram_, ctx_);
        },
        ::testing::ExitedWithCode(1), "Failed to find function at 0x80000999\n");
}

}  // namespace
