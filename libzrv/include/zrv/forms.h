#pragma once
// The forms translated guest code is written in: function marker, memory
// access, integer and floating-point semantics, conversions, the rounding
// mode and the runtime services the code calls. Everything here is inline;
// translated functions use `rdram` and `ctx` by those names.
#include <cfenv>
#include <cmath>
#include <cstdint>

#include "zrv/context.h"
#include "guestmem/guest_memory.h"
#include "zrv/overlays.h"

// Every translated function: a separate symbol that is never inlined,
// cloned or merged, at a 16-byte-aligned address (mods patch its entry),
// written `ZRV_FUNC void f(uint8_t* __restrict rdram, zrv_context*
// __restrict ctx)`. The context never lies in guest memory, so the memory
// forms below (which may alias one another) leave context registers in host
// registers across guest stores.
#if defined(__clang__)
// No noipa here; external linkage keeps the interprocedural passes away.
#define ZRV_FUNC extern "C" __attribute__((noinline, used, aligned(16)))
#else
#define ZRV_FUNC extern "C" __attribute__((noipa, used, aligned(16)))
#endif

// ---- Integer views -------------------------------------------------------
#define S32(x) ((int32_t)(x))
#define U32(x) ((uint32_t)(x))
#define S64(x) ((int64_t)(x))
#define U64(x) ((uint64_t)(x))
#define SIGNED(x) ((int64_t)(x))

namespace zrv::forms {

// A + offset as the 64-bit register sum the guest computes.
inline constexpr uint64_t address(int64_t offset, uint64_t reg) { return reg + uint64_t(offset); }

inline constexpr int32_t add32(uint64_t a, uint64_t b) { return int32_t(uint32_t(a) + uint32_t(b)); }
inline constexpr int32_t sub32(uint64_t a, uint64_t b) { return int32_t(uint32_t(a) - uint32_t(b)); }

}  // namespace zrv::forms

// 32-bit sum or difference of the low words; assigned to a register it is
// sign-extended.
#define ADD32(a, b) (::zrv::forms::add32(U64(a), U64(b)))
#define SUB32(a, b) (::zrv::forms::sub32(U64(a), U64(b)))

// ---- Memory --------------------------------------------------------------
// All are lvalues: `MEM_W(0x10, ctx->r29) = ctx->r4;` stores the low word.
#define MEM_W(offset, reg) (::zrv::mem_w(rdram, ::zrv::forms::address((offset), U64(reg))))
#define MEM_WU(offset, reg) (::zrv::mem_wu(rdram, ::zrv::forms::address((offset), U64(reg))))
#define MEM_H(offset, reg) (::zrv::mem_h(rdram, ::zrv::forms::address((offset), U64(reg))))
#define MEM_HU(offset, reg) (::zrv::mem_hu(rdram, ::zrv::forms::address((offset), U64(reg))))
#define MEM_B(offset, reg) (::zrv::mem_b(rdram, ::zrv::forms::address((offset), U64(reg))))
#define MEM_BU(offset, reg) (::zrv::mem_bu(rdram, ::zrv::forms::address((offset), U64(reg))))
#define LD(offset, reg) (::zrv::load_u64(rdram, ::zrv::forms::address((offset), U64(reg))))
#define SD(value, offset, reg) (::zrv::store_u64(rdram, ::zrv::forms::address((offset), U64(reg)), U64(value)))

// Unaligned word and doubleword forms (LWL, LWR, SWL, SWR, LDL, LDR, SDL,
// SDR): the guest's big-endian merges on the aligned word or doubleword.
inline int32_t do_lwl(uint8_t* rdram, uint64_t initial, int64_t offset, uint64_t reg) {
    const uint64_t a = ::zrv::forms::address(offset, reg);
    const uint32_t w = ::zrv::mem_wu(rdram, a & ~uint64_t(3));
    const unsigned s = unsigned(a & 3) * 8;
    return int32_t((uint32_t(initial) & ~(0xFFFFFFFFu << s)) | (w << s));
}
inline int32_t do_lwr(uint8_t* rdram, uint64_t initial, int64_t offset, uint64_t reg) {
    const uint64_t a = ::zrv::forms::address(offset, reg);
    const uint32_t w = ::zrv::mem_wu(rdram, a & ~uint64_t(3));
    const unsigned s = 24 - unsigned(a & 3) * 8;
    return int32_t((uint32_t(initial) & ~(0xFFFFFFFFu >> s)) | (w >> s));
}
inline void do_swl(uint8_t* rdram, int64_t offset, uint64_t reg, uint64_t value) {
    const uint64_t a = ::zrv::forms::address(offset, reg);
    ::zrv::guest_u32& w = ::zrv::mem_wu(rdram, a & ~uint64_t(3));
    const unsigned s = unsigned(a & 3) * 8;
    w = (w & ~(0xFFFFFFFFu >> s)) | (uint32_t(value) >> s);
}
inline void do_swr(uint8_t* rdram, int64_t offset, uint64_t reg, uint64_t value) {
    const uint64_t a = ::zrv::forms::address(offset, reg);
    ::zrv::guest_u32& w = ::zrv::mem_wu(rdram, a & ~uint64_t(3));
    const unsigned s = 24 - unsigned(a & 3) * 8;
    w = (w & ~(0xFFFFFFFFu << s)) | (uint32_t(value) << s);
}
inline uint64_t do_ldl(uint8_t* rdram, uint64_t initial, int64_t offset, uint64_t reg) {
    const uint64_t a = ::zrv::forms::address(offset, reg);
    const uint64_t d = ::zrv::load_u64(rdram, a & ~uint64_t(7));
    const unsigned s = unsigned(a & 7) * 8;
    return (initial & ~(~uint64_t(0) << s)) | (d << s);
}
inline uint64_t do_ldr(uint8_t* rdram, uint64_t initial, int64_t offset, uint64_t reg) {
    const uint64_t a = ::zrv::forms::address(offset, reg);
    const uint64_t d = ::zrv::load_u64(rdram, a & ~uint64_t(7));
    const unsigned s = 56 - unsigned(a & 7) * 8;
    return (initial & ~(~uint64_t(0) >> s)) | (d >> s);
}
inline void do_sdl(uint8_t* rdram, int64_t offset, uint64_t reg, uint64_t value) {
    const uint64_t a = ::zrv::forms::address(offset, reg) & ~uint64_t(7);
    const unsigned s = unsigned(::zrv::forms::address(offset, reg) & 7) * 8;
    const uint64_t d = ::zrv::load_u64(rdram, a);
    ::zrv::store_u64(rdram, a, (d & ~(~uint64_t(0) >> s)) | (value >> s));
}
inline void do_sdr(uint8_t* rdram, int64_t offset, uint64_t reg, uint64_t value) {
    const uint64_t a = ::zrv::forms::address(offset, reg) & ~uint64_t(7);
    const unsigned s = 56 - unsigned(::zrv::forms::address(offset, reg) & 7) * 8;
    const uint64_t d = ::zrv::load_u64(rdram, a);
    ::zrv::store_u64(rdram, a, (d & ~(~uint64_t(0) << s)) | (value << s));
}

// ---- Multiply and divide -------------------------------------------------
// Results into the function's `lo` and `hi` locals through pointers. A zero
// divisor gives the divider's own result (quotient all ones for a
// non-negative dividend, one for a negative one; remainder the dividend) and
// the most negative dividend over -1 wraps to itself with remainder 0; the
// guest's BREAK checks that follow decide what happens next.
inline void MULT(uint64_t rs, uint64_t rt, uint64_t* lo, uint64_t* hi) {
    const uint64_t result = uint64_t(int64_t(int32_t(rs)) * int64_t(int32_t(rt)));
    *lo = uint64_t(int64_t(int32_t(result)));
    *hi = uint64_t(int64_t(int32_t(result >> 32)));
}
inline void MULTU(uint64_t rs, uint64_t rt, uint64_t* lo, uint64_t* hi) {
    const uint64_t result = uint64_t(uint32_t(rs)) * uint64_t(uint32_t(rt));
    *lo = uint64_t(int64_t(int32_t(result)));
    *hi = uint64_t(int64_t(int32_t(result >> 32)));
}
inline void DIV(uint64_t rs, uint64_t rt, uint64_t* lo, uint64_t* hi) {
    const int64_t n = int32_t(rs);
    const int64_t d = int32_t(rt);
    if (d == 0) {
        *lo = uint64_t(int64_t(n >= 0 ? -1 : 1));
        *hi = uint64_t(n);
        return;
    }
    // In 64 bits, so that -2^31 / -1 does not overflow.
    *lo = uint64_t(int64_t(int32_t(n / d)));
    *hi = uint64_t(int64_t(int32_t(n % d)));
}
inline void DIVU(uint64_t rs, uint64_t rt, uint64_t* lo, uint64_t* hi) {
    const uint32_t n = uint32_t(rs);
    const uint32_t d = uint32_t(rt);
    if (d == 0) {
        *lo = ~uint64_t(0);
        *hi = uint64_t(int64_t(int32_t(n)));
        return;
    }
    *lo = uint64_t(int64_t(int32_t(n / d)));
    *hi = uint64_t(int64_t(int32_t(n % d)));
}
inline void DMULT(uint64_t rs, uint64_t rt, uint64_t* lo, uint64_t* hi) {
    const __int128 p = __int128(int64_t(rs)) * __int128(int64_t(rt));
    *lo = uint64_t(p);
    *hi = uint64_t(static_cast<unsigned __int128>(p) >> 64);
}
inline void DMULTU(uint64_t rs, uint64_t rt, uint64_t* lo, uint64_t* hi) {
    const unsigned __int128 p = static_cast<unsigned __int128>(rs) * rt;
    *lo = uint64_t(p);
    *hi = uint64_t(p >> 64);
}
inline void DDIV(uint64_t rs, uint64_t rt, uint64_t* lo, uint64_t* hi) {
    const int64_t n = int64_t(rs);
    const int64_t d = int64_t(rt);
    if (d == 0) {
        *lo = uint64_t(int64_t(n >= 0 ? -1 : 1));
        *hi = rs;
    } else if (d == -1) {
        *lo = uint64_t(0) - rs;  // wraps for INT64_MIN
        *hi = 0;
    } else {
        *lo = uint64_t(n / d);
        *hi = uint64_t(n % d);
    }
}
inline void DDIVU(uint64_t rs, uint64_t rt, uint64_t* lo, uint64_t* hi) {
    if (rt == 0) {
        *lo = ~uint64_t(0);
        *hi = rs;
        return;
    }
    *lo = rs / rt;
    *hi = rs % rt;
}

// ---- Floating point ------------------------------------------------------
inline float MUL_S(float a, float b) { return a * b; }
inline double MUL_D(double a, double b) { return a * b; }
inline float DIV_S(float a, float b) { return a / b; }
inline double DIV_D(double a, double b) { return a / b; }

namespace zrv::forms {

// A NaN or a value outside the target range converts to the host's
// "integer indefinite" (the most negative integer), never to undefined
// behaviour.
inline constexpr double kTwo31 = 2147483648.0;
inline constexpr double kTwo63 = 9223372036854775808.0;

inline int32_t to_w_rounded(double v) {
    if (!(v > -kTwo31 - 1.0 && v < kTwo31)) {
        return INT32_MIN;
    }
    const long r = std::lrint(v);  // the current rounding mode
    return (r < INT32_MIN || r > INT32_MAX) ? INT32_MIN : int32_t(r);
}
inline int32_t to_w_truncated(double v) {
    if (!(v > -kTwo31 - 1.0 && v < kTwo31)) {
        return INT32_MIN;
    }
    return int32_t(v);
}
inline int64_t to_l_rounded(double v) {
    if (!(v >= -kTwo63 && v < kTwo63)) {
        return INT64_MIN;
    }
    return std::llrint(v);
}
inline int64_t to_l_truncated(double v) {
    if (!(v >= -kTwo63 && v < kTwo63)) {
        return INT64_MIN;
    }
    return int64_t(v);
}

}  // namespace zrv::forms

// Conversions to integers: CVT_* round in the current mode, TRUNC_* toward
// zero. Float arguments widen to double exactly, so one range check serves.
inline int32_t CVT_W_S(float v) {
    if (!(v >= -2147483648.0f && v < 2147483648.0f)) {
        return INT32_MIN;
    }
    return int32_t(std::lrintf(v));
}
inline int32_t CVT_W_D(double v) { return ::zrv::forms::to_w_rounded(v); }
inline int64_t CVT_L_S(float v) {
    if (!(v >= -9223372036854775808.0f && v < 9223372036854775808.0f)) {
        return INT64_MIN;
    }
    return std::llrintf(v);
}
inline int64_t CVT_L_D(double v) { return ::zrv::forms::to_l_rounded(v); }
inline int32_t TRUNC_W_S(float v) { return ::zrv::forms::to_w_truncated(v); }
inline int32_t TRUNC_W_D(double v) { return ::zrv::forms::to_w_truncated(v); }
inline int64_t TRUNC_L_S(float v) { return ::zrv::forms::to_l_truncated(v); }
inline int64_t TRUNC_L_D(double v) { return ::zrv::forms::to_l_truncated(v); }

// Conversions from integers (the 32-bit view or all 64 bits) and between
// precisions: the host's, in the current rounding mode.
inline float CVT_S_W(uint32_t v) { return float(int32_t(v)); }
inline double CVT_D_W(uint32_t v) { return double(int32_t(v)); }
inline float CVT_S_L(uint64_t v) { return float(int64_t(v)); }
inline double CVT_D_L(uint64_t v) { return double(int64_t(v)); }
inline double CVT_D_S(float v) { return double(v); }
inline float CVT_S_D(double v) { return float(v); }

// Debugging checks; they have no effect in this system's translated code.
#define CHECK_FR(ctx, n) ((void)0)
#define NAN_CHECK(value) ((void)0)

// CFC1 / CTC1 of control register 31: only the rounding-mode field lives,
// in the host floating-point environment of the calling thread.
inline int get_cop1_cs() {
    switch (std::fegetround()) {
        case FE_TONEAREST: return 0;
        case FE_TOWARDZERO: return 1;
        case FE_UPWARD: return 2;
        case FE_DOWNWARD: return 3;
        default: return 0;
    }
}
inline void set_cop1_cs(uint32_t value) {
    static constexpr int kModes[4] = {FE_TONEAREST, FE_TOWARDZERO, FE_UPWARD, FE_DOWNWARD};
    std::fesetround(kModes[value & 3]);
}

// ---- Calls and runtime services ------------------------------------------
// The native function for a computed guest target (fatal when none).
#define LOOKUP_FUNC(x) (get_function(S32(x)))

extern "C" {
// Jump-table index out of range in `func`: prints one line, exits 1.
[[noreturn]] void switch_error(const char* func, uint32_t vram, uint32_t jtbl);
// Guest BREAK at vram: prints one line, exits 1.
[[noreturn]] void do_break(uint32_t vram);
// Guest SYSCALL at vram: none of the game's code has one; fatal.
[[noreturn]] void zrv_syscall_handler(uint8_t* rdram, zrv_context* ctx, int32_t vram);
// MFC0 / MTC0 of the status register.
uint32_t cop0_status_read(zrv_context* ctx);
void cop0_status_write(zrv_context* ctx, uint32_t value);

// Replacements of the guest's 64-bit arithmetic library routines:
// x = a0:a1, y = a2:a3, results in v0:v1 (or f0). __ull_divremi_zrv:
// a0 = quotient address, a1 = remainder address, a2:a3 = dividend,
// sp+0x10 = 16-bit divisor; both results stored as guest doublewords.
void __ll_mul_zrv(uint8_t* rdram, zrv_context* ctx);
void __ll_div_zrv(uint8_t* rdram, zrv_context* ctx);
void __ull_div_zrv(uint8_t* rdram, zrv_context* ctx);
void __ull_rem_zrv(uint8_t* rdram, zrv_context* ctx);
void __ull_divremi_zrv(uint8_t* rdram, zrv_context* ctx);
void __ll_lshift_zrv(uint8_t* rdram, zrv_context* ctx);
void __ll_rshift_zrv(uint8_t* rdram, zrv_context* ctx);
void __ull_rshift_zrv(uint8_t* rdram, zrv_context* ctx);
void __ull_to_d_zrv(uint8_t* rdram, zrv_context* ctx);
void __ull_to_f_zrv(uint8_t* rdram, zrv_context* ctx);
void __ll_to_f_zrv(uint8_t* rdram, zrv_context* ctx);
}

// A guest branch to itself: never returns.
[[noreturn]] void pause_self(uint8_t* rdram);
