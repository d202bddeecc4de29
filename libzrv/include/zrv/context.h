#pragma once
// The guest register context handed to every translated function.
#include <cstdint>

// A general register: 64 bits; signed operations reinterpret the value.
typedef uint64_t gpr;

// A floating-point register and its views.
typedef union {
    double d;
    struct {
        float fl;  // single-precision value in the low word
        float fh;
    };
    struct {
        uint32_t u32l;
        uint32_t u32h;
    };
    uint64_t u64;
} fpr;

typedef struct {
    gpr r0, r1, r2, r3, r4, r5, r6, r7,
        r8, r9, r10, r11, r12, r13, r14, r15,
        r16, r17, r18, r19, r20, r21, r22, r23,
        r24, r25, r26, r27, r28, r29, r30, r31;
    fpr f0, f1, f2, f3, f4, f5, f6, f7,
        f8, f9, f10, f11, f12, f13, f14, f15,
        f16, f17, f18, f19, f20, f21, f22, f23,
        f24, f25, f26, f27, f28, f29, f30, f31;
    uint64_t hi, lo;
    // Single-precision view of odd register n: f_odd[(n - 1) * 2]. With FR
    // clear it points at f0's high word, with FR set at f1's low word.
    uint32_t* f_odd;
    uint32_t cop0_status;
    uint8_t fr_mode;
} zrv_context;

// Every translated function and every replacement has this form.
typedef void(zrv_func_t)(uint8_t* rdram, zrv_context* ctx);

namespace zrv {

// A fresh context: all zero, FR clear.
inline void init_context(zrv_context* ctx) {
    *ctx = zrv_context{};
    ctx->f_odd = &ctx->f0.u32h;
    ctx->fr_mode = 0;
}

}  // namespace zrv
