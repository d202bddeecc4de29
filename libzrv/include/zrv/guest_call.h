#pragma once
// The calling convention of native functions that stand in for guest
// functions: a0-a3 in r4-r7 (low 32 bits), further words on the guest stack
// from sp + 0x10, 64-bit values as register pairs high word first; results
// in v0 (sign-extended), v0:v1 or f0.
#include <cstdint>

#include "zrv/context.h"
#include "guestmem/guest_memory.h"

namespace zrv {

inline int32_t get_arg_a0(const zrv_context* ctx) { return int32_t(ctx->r4); }
inline int32_t get_arg_a1(const zrv_context* ctx) { return int32_t(ctx->r5); }
inline int32_t get_arg_a2(const zrv_context* ctx) { return int32_t(ctx->r6); }
inline int32_t get_arg_a3(const zrv_context* ctx) { return int32_t(ctx->r7); }

// Argument word n past the four register arguments: sp + 0x10 + 4 n.
inline uint32_t get_stack_arg(uint8_t* rdram, const zrv_context* ctx, unsigned n) {
    return mem_wu(rdram, ctx->r29 + 0x10 + 4 * uint64_t(n));
}

// 64-bit arguments: a0:a1 and a2:a3, high word in the first register.
inline uint64_t get_arg_a0a1(const zrv_context* ctx) { return (uint64_t(uint32_t(ctx->r4)) << 32) | uint32_t(ctx->r5); }
inline uint64_t get_arg_a2a3(const zrv_context* ctx) { return (uint64_t(uint32_t(ctx->r6)) << 32) | uint32_t(ctx->r7); }

inline void set_return_s32(zrv_context* ctx, int32_t value) { ctx->r2 = uint64_t(int64_t(value)); }
inline void set_return_u32(zrv_context* ctx, uint32_t value) { ctx->r2 = value; }
// v0 = high word, v1 = low word, each sign-extended.
inline void set_return_64(zrv_context* ctx, uint64_t value) {
    ctx->r2 = uint64_t(int64_t(int32_t(value >> 32)));
    ctx->r3 = uint64_t(int64_t(int32_t(value)));
}

// The guest call that asked for a controller read, while the host's
// input-poll callback runs for it on this thread; null otherwise.
struct GuestCall {
    uint8_t* rdram;
    zrv_context* ctx;
};
const GuestCall* current_controller_read();

}  // namespace zrv
