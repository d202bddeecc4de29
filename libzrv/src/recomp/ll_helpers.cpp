// Replacements of the guest library's 64-bit arithmetic routines. None may
// fault the host: a zero divisor and the most negative dividend over -1 take
// the results of the DDIV/DDIVU forms.
#include "zrv/guest_call.h"
#include "zrv/forms.h"

namespace {

uint64_t x_of(const zrv_context* ctx) { return zrv::get_arg_a0a1(ctx); }
uint64_t y_of(const zrv_context* ctx) { return zrv::get_arg_a2a3(ctx); }

// Unsigned to floating point: a value with the top bit set is halved
// (keeping its lowest bit sticky), converted and doubled.
template <typename F>
F unsigned_to(uint64_t x) {
    if (int64_t(x) >= 0) {
        return F(int64_t(x));
    }
    const uint64_t half = (x >> 1) | (x & 1);
    const F f = F(int64_t(half));
    return f + f;
}

}  // namespace

extern "C" {

void __ll_mul_zrv(uint8_t*, zrv_context* ctx) {
    zrv::set_return_64(ctx, x_of(ctx) * y_of(ctx));
}

void __ll_div_zrv(uint8_t*, zrv_context* ctx) {
    uint64_t lo, hi;
    DDIV(x_of(ctx), y_of(ctx), &lo, &hi);
    zrv::set_return_64(ctx, lo);
}

void __ull_div_zrv(uint8_t*, zrv_context* ctx) {
    uint64_t lo, hi;
    DDIVU(x_of(ctx), y_of(ctx), &lo, &hi);
    zrv::set_return_64(ctx, lo);
}

void __ull_rem_zrv(uint8_t*, zrv_context* ctx) {
    uint64_t lo, hi;
    DDIVU(x_of(ctx), y_of(ctx), &lo, &hi);
    zrv::set_return_64(ctx, hi);
}

void __ull_divremi_zrv(uint8_t* rdram, zrv_context* ctx) {
    uint64_t lo, hi;
    DDIVU(y_of(ctx), uint16_t(zrv::get_stack_arg(rdram, ctx, 0)), &lo, &hi);
    zrv::store_u64(rdram, ctx->r4, lo);
    zrv::store_u64(rdram, ctx->r5, hi);
}

void __ll_lshift_zrv(uint8_t*, zrv_context* ctx) {
    zrv::set_return_64(ctx, x_of(ctx) << (y_of(ctx) & 63));
}

void __ll_rshift_zrv(uint8_t*, zrv_context* ctx) {
    zrv::set_return_64(ctx, uint64_t(int64_t(x_of(ctx)) >> (y_of(ctx) & 63)));
}

void __ull_rshift_zrv(uint8_t*, zrv_context* ctx) {
    zrv::set_return_64(ctx, x_of(ctx) >> (y_of(ctx) & 63));
}

void __ull_to_d_zrv(uint8_t*, zrv_context* ctx) {
    ctx->f0.d = unsigned_to<double>(x_of(ctx));
}

void __ull_to_f_zrv(uint8_t*, zrv_context* ctx) {
    ctx->f0.fl = unsigned_to<float>(x_of(ctx));
}

void __ll_to_f_zrv(uint8_t*, zrv_context* ctx) {
    ctx->f0.fl = float(int64_t(x_of(ctx)));
}

}  // extern "C"
