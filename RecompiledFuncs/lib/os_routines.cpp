// The console library routines that stay translated beside the runtime's
// replacements: byte copies, string length and search, the black-screen
// bit, the buffer print, a 64-bit remainder, the double conversion, and
// routines only the replaced code used (kept, never called). Emitted-empty
// routines return at once and change no register.
#include "recompiled/funcs.h"

namespace {

inline constexpr int32_t kPendingVideoState = int32_t(0x800F86F4);
inline constexpr int32_t kTaskCopy = int32_t(0x802B53F0);
inline constexpr int32_t kContRequest = int32_t(0x802B5360);
inline constexpr int32_t kContRequestControl = int32_t(0x802B539C);
inline constexpr int32_t kContRequestCount = int32_t(0x802B53A1);
inline constexpr int32_t kFixedWords = int32_t(0x802B54B1);
inline constexpr int32_t kFixedBuffer = int32_t(0x802B55D0);

// The word at `field` of the task copy, when non-zero, made physical.
inline void make_physical(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t field) {
    ctx->r4 = MEM_W(0, field);
    if (ctx->r4 != 0) {
        osVirtualToPhysical_zrv(rdram, ctx);
        MEM_W(0, field) = S32(ctx->r2);
    }
}

}  // namespace

// Enter routine of the sound driver's nesting lock: emitted empty.
ZRV_FUNC void func_80093D10(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
}

// Leave routine of that lock: emitted empty.
ZRV_FUNC void func_80093D30(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
}

// Byte copy forward (a0 destination, a1 source, a2 count); v0 = a0.
ZRV_FUNC void func_80093D50(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    ctx->r2 = ctx->r4;
    ctx->r8 = ctx->r4;
    ctx->r9 = ctx->r5;
    for (ctx->r10 = ctx->r6; U32(ctx->r10) != 0; ctx->r10 = ADD32(ctx->r10, -1)) {
        MEM_B(0, ctx->r8) = MEM_BU(0, ctx->r9);
        ctx->r8 = ADD32(ctx->r8, 1);
        ctx->r9 = ADD32(ctx->r9, 1);
    }
}

// v0 = length of the string at a0.
ZRV_FUNC void func_80093D7C(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    for (ctx->r8 = ctx->r4; MEM_BU(0, ctx->r8) != 0; ctx->r8 = ADD32(ctx->r8, 1)) {
    }
    ctx->r2 = SUB32(ctx->r8, ctx->r4);
}

// v0 = address of the first byte a1 (unsigned) in the string a0, tested
// before the terminator; 0 when the terminator comes first.
ZRV_FUNC void func_80093DA4(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    ctx->r5 = ctx->r5 & 0xFF;
    for (ctx->r2 = ctx->r4;; ctx->r2 = ADD32(ctx->r2, 1)) {
        ctx->r8 = MEM_BU(0, ctx->r2);
        if (ctx->r8 == ctx->r5) {
            return;
        }
        if (ctx->r8 == 0) {
            ctx->r2 = 0;
            return;
        }
    }
}

// Sets (a0 low byte non-zero) or clears the black-screen bit 0x20 of the
// pending video state, with interrupts masked.
ZRV_FUNC void func_80093DF0(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    ctx->r29 = ADD32(ctx->r29, -0x20);
    MEM_W(0x1C, ctx->r29) = S32(ctx->r31);
    MEM_W(0x20, ctx->r29) = S32(ctx->r4);
    __osDisableInt_zrv(rdram, ctx);
    MEM_W(0x18, ctx->r29) = S32(ctx->r2);
    ctx->r8 = MEM_W(0, kPendingVideoState);
    ctx->r9 = MEM_HU(0, ctx->r8);
    if ((MEM_W(0x20, ctx->r29) & 0xFF) != 0) {
        MEM_H(0, ctx->r8) = S32(ctx->r9 | 0x20);
    } else {
        MEM_H(0, ctx->r8) = S32(ctx->r9 & ~uint64_t(0x20));
    }
    ctx->r4 = MEM_W(0x18, ctx->r29);
    __osRestoreInt_zrv(rdram, ctx);
    ctx->r31 = MEM_W(0x1C, ctx->r29);
    ctx->r29 = ADD32(ctx->r29, 0x20);
}

// Formatted print into the buffer a0 with the format a1 and the variable
// arguments after it; the text is terminated unless the count is negative.
// v0 = the count.
ZRV_FUNC void func_80093E60(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    ctx->r29 = ADD32(ctx->r29, -0x20);
    MEM_W(0x1C, ctx->r29) = S32(ctx->r31);
    MEM_W(0x20, ctx->r29) = S32(ctx->r4);
    MEM_W(0x24, ctx->r29) = S32(ctx->r5);
    MEM_W(0x28, ctx->r29) = S32(ctx->r6);
    MEM_W(0x2C, ctx->r29) = S32(ctx->r7);
    ctx->r6 = ctx->r5;
    ctx->r5 = ctx->r4;
    ctx->r4 = S64(int32_t(0x80093ECC));
    ctx->r7 = ADD32(ctx->r29, 0x28);
    func_80097570(rdram, ctx);
    if (SIGNED(ctx->r2) >= 0) {
        MEM_B(0, ADD32(MEM_W(0x20, ctx->r29), ctx->r2)) = 0;
    }
    ctx->r31 = MEM_W(0x1C, ctx->r29);
    ctx->r29 = ADD32(ctx->r29, 0x20);
}

// Output routine of the buffer print: copies a2 bytes from a1 to a0; v0 =
// a0 + a2.
ZRV_FUNC void func_80093ECC(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    ctx->r29 = ADD32(ctx->r29, -0x20);
    MEM_W(0x1C, ctx->r29) = S32(ctx->r31);
    MEM_W(0x18, ctx->r29) = S32(ctx->r16);
    ctx->r16 = ADD32(ctx->r4, ctx->r6);
    func_80093D50(rdram, ctx);
    ctx->r2 = ctx->r16;
    ctx->r16 = MEM_W(0x18, ctx->r29);
    ctx->r31 = MEM_W(0x1C, ctx->r29);
    ctx->r29 = ADD32(ctx->r29, 0x20);
}

// Epilogue fragment after a replaced routine: restores ra and s0 and
// releases a 56-byte frame. Nothing calls it; the slots are those of the
// compiler's usual layout for such a frame.
ZRV_FUNC void func_80094A20(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    ctx->r31 = MEM_W(0x1C, ctx->r29);
    ctx->r16 = MEM_W(0x18, ctx->r29);
    ctx->r29 = ADD32(ctx->r29, 0x38);
}

// Unsigned 64-bit remainder of a0:a1 by a2:a3 into v0:v1; a zero divisor
// gives the dividend.
ZRV_FUNC void func_80094D40(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    uint64_t hi = 0, lo = 0;
    MEM_W(0x0, ctx->r29) = S32(ctx->r4);
    MEM_W(0x4, ctx->r29) = S32(ctx->r5);
    MEM_W(0x8, ctx->r29) = S32(ctx->r6);
    MEM_W(0xC, ctx->r29) = S32(ctx->r7);
    DDIVU(LD(0x0, ctx->r29), LD(0x8, ctx->r29), &lo, &hi);
    ctx->r2 = S32(hi >> 32);
    ctx->r3 = S32(hi);
}

// Copies the task record a0 to 0x802B53F0 and makes its addresses
// physical; v0 = the copy.
ZRV_FUNC void func_800957C0(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    ctx->r29 = ADD32(ctx->r29, -0x20);
    MEM_W(0x1C, ctx->r29) = S32(ctx->r31);
    MEM_W(0x18, ctx->r29) = S32(ctx->r16);
    ctx->r5 = S64(kTaskCopy);
    ctx->r6 = 0x40;
    func_80099FD0(rdram, ctx);
    make_physical(rdram, ctx, ADD32(kTaskCopy, 0x10));
    make_physical(rdram, ctx, ADD32(kTaskCopy, 0x18));
    make_physical(rdram, ctx, ADD32(kTaskCopy, 0x20));
    make_physical(rdram, ctx, ADD32(kTaskCopy, 0x28));
    make_physical(rdram, ctx, ADD32(kTaskCopy, 0x2C));
    make_physical(rdram, ctx, ADD32(kTaskCopy, 0x30));
    make_physical(rdram, ctx, ADD32(kTaskCopy, 0x38));
    ctx->r2 = S64(kTaskCopy);
    ctx->r16 = MEM_W(0x18, ctx->r29);
    ctx->r31 = MEM_W(0x1C, ctx->r29);
    ctx->r29 = ADD32(ctx->r29, 0x20);
}

// Builds the controller read request block: a read request per counted
// controller, then the end byte.
ZRV_FUNC void func_8009602C(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    for (ctx->r8 = 0; SIGNED(ctx->r8) < 0x40; ctx->r8 = ADD32(ctx->r8, 4)) {
        MEM_W(kContRequest, ctx->r8) = 0;
    }
    MEM_W(0, kContRequestControl) = 1;
    ctx->r9 = S64(kContRequest);
    for (ctx->r8 = 0; SIGNED(ctx->r8) < SIGNED(MEM_BU(0, kContRequestCount)); ctx->r8 = ADD32(ctx->r8, 1)) {
        MEM_W(0, ctx->r9) = S32(0xFF010401);  // FF 01 04 01 FF FF FF FF
        MEM_W(4, ctx->r9) = -1;
        ctx->r9 = ADD32(ctx->r9, 8);
    }
    MEM_B(0, ctx->r9) = 0xFE;
}

// f12 (double) to an unsigned 64-bit integer, truncating, into v0:v1; a
// result that comes out negative (negative input of magnitude 1 or more,
// 2^63 or more, NaN) gives all ones.
ZRV_FUNC void func_80096208(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    ctx->r8 = get_cop1_cs();
    set_cop1_cs(1);
    ctx->r9 = CVT_L_D(ctx->f12.d);
    set_cop1_cs(U32(ctx->r8));
    if (SIGNED(ctx->r9) < 0) {
        ctx->r9 = ~uint64_t(0);
    }
    ctx->r2 = S32(ctx->r9 >> 32);
    ctx->r3 = S32(ctx->r9);
}

// Returns at once.
ZRV_FUNC void func_800966C0(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
}

// Stores a0 at a1 byte by byte, most significant first.
ZRV_FUNC void func_8009DD00(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    MEM_B(0, ctx->r5) = S32(U32(ctx->r4) >> 24);
    MEM_B(1, ctx->r5) = S32(U32(ctx->r4) >> 16);
    MEM_B(2, ctx->r5) = S32(U32(ctx->r4) >> 8);
    MEM_B(3, ctx->r5) = S32(ctx->r4);
}

// v0 = the big-endian word at a0, read byte by byte (any alignment).
ZRV_FUNC void func_8009DD30(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    ctx->r2 = S32((U32(MEM_BU(0, ctx->r4)) << 24) | (U32(MEM_BU(1, ctx->r4)) << 16) | (U32(MEM_BU(2, ctx->r4)) << 8) |
                  U32(MEM_BU(3, ctx->r4)));
}

// Emitted empty.
ZRV_FUNC void func_8009DD88(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
}

// Emitted empty.
ZRV_FUNC void func_8009DE48(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
}

// Loads a0 and a1 with the two unaligned words at 0x802B54B1 and
// 0x802B54B5; the call that follows in the guest is to an emitted-empty
// routine.
ZRV_FUNC void func_8009DF20(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    ctx->r29 = ADD32(ctx->r29, -0x20);
    MEM_W(0x1C, ctx->r29) = S32(ctx->r31);
    ctx->r4 = S64(kFixedWords);
    func_8009DD30(rdram, ctx);
    MEM_W(0x18, ctx->r29) = S32(ctx->r2);
    ctx->r4 = ADD32(kFixedWords, 4);
    func_8009DD30(rdram, ctx);
    ctx->r5 = ctx->r2;
    ctx->r4 = MEM_W(0x18, ctx->r29);
    ctx->r31 = MEM_W(0x1C, ctx->r29);
    ctx->r29 = ADD32(ctx->r29, 0x20);
}

// Loads a0 with the buffer 0x802B55D0 and a1 with 400; the call that
// follows in the guest is to an emitted-empty routine.
ZRV_FUNC void func_8009DF6C(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    ctx->r4 = S64(kFixedBuffer);
    ctx->r5 = 400;
}

// Emitted empty.
ZRV_FUNC void func_8009E180(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
}

// Byte copy forward (a0 source, a1 destination, a2 count): the count modulo
// 4 first, then four at a time; nothing for a count of 0 or less.
ZRV_FUNC void func_8009EFE0(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    if (SIGNED(S32(ctx->r6)) <= 0) {
        return;
    }
    ctx->r8 = ctx->r4;
    ctx->r9 = ctx->r5;
    ctx->r10 = ctx->r6 & 3;
    ctx->r11 = SUB32(ctx->r6, ctx->r10);
    for (; ctx->r10 != 0; ctx->r10 = ADD32(ctx->r10, -1)) {
        MEM_B(0, ctx->r9) = MEM_BU(0, ctx->r8);
        ctx->r8 = ADD32(ctx->r8, 1);
        ctx->r9 = ADD32(ctx->r9, 1);
    }
    for (; ctx->r11 != 0; ctx->r11 = ADD32(ctx->r11, -4)) {
        MEM_B(0, ctx->r9) = MEM_BU(0, ctx->r8);
        MEM_B(1, ctx->r9) = MEM_BU(1, ctx->r8);
        MEM_B(2, ctx->r9) = MEM_BU(2, ctx->r8);
        MEM_B(3, ctx->r9) = MEM_BU(3, ctx->r8);
        ctx->r8 = ADD32(ctx->r8, 4);
        ctx->r9 = ADD32(ctx->r9, 4);
    }
}

// With interrupts masked: decrements the counter at a0 when it is non-zero
// (v0 = 1), else v0 = 0.
ZRV_FUNC void func_8009F200(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    ctx->r29 = ADD32(ctx->r29, -0x20);
    MEM_W(0x1C, ctx->r29) = S32(ctx->r31);
    MEM_W(0x20, ctx->r29) = S32(ctx->r4);
    __osDisableInt_zrv(rdram, ctx);
    MEM_W(0x18, ctx->r29) = S32(ctx->r2);
    ctx->r8 = MEM_W(0x20, ctx->r29);
    ctx->r9 = MEM_W(0, ctx->r8);
    if (ctx->r9 != 0) {
        MEM_W(0, ctx->r8) = ADD32(ctx->r9, -1);
        MEM_W(0x14, ctx->r29) = 1;
    } else {
        MEM_W(0x14, ctx->r29) = 0;
    }
    ctx->r4 = MEM_W(0x18, ctx->r29);
    __osRestoreInt_zrv(rdram, ctx);
    ctx->r2 = MEM_W(0x14, ctx->r29);
    ctx->r31 = MEM_W(0x1C, ctx->r29);
    ctx->r29 = ADD32(ctx->r29, 0x20);
}
