// The callees of the object pool's code as the real object makers meet them
// in a test (real_object_pool.h).
#include "real_object_pool.h"

#include "call.h"

namespace {

void none(zrv_context* ctx) {
    kit::Fakes::scramble(ctx);
}

}  // namespace

extern "C" {

void pool_func_80001208(uint8_t* rdram, zrv_context* ctx) {
    const uint32_t r = kit::allocate_object(rdram);
    none(ctx);
    ctx->r2 = kit::sx(r);
}
void pool_func_80002AD8(uint8_t*, zrv_context* ctx) {
    none(ctx);
    ctx->r2 = 0;
}
void pool_func_80082B24(uint8_t*, zrv_context* ctx) {
    throw kit::GuestExit{"func_80082B24", uint32_t(ctx->r4)};
}
void pool_func_8000D2A4(uint8_t*, zrv_context* ctx) { none(ctx); }
void pool_func_800806E8(uint8_t*, zrv_context* ctx) { none(ctx); }
void pool_func_80002C14(uint8_t*, zrv_context* ctx) { none(ctx); }
void pool_func_8005A488(uint8_t*, zrv_context* ctx) { none(ctx); }
void pool_func_80001730(uint8_t*, zrv_context* ctx) { none(ctx); }
void pool_func_800029A4(uint8_t*, zrv_context* ctx) { none(ctx); }
void pool_func_80002EA8(uint8_t*, zrv_context* ctx) { none(ctx); }
// The palette cycle's sleep: a test of the makers never reaches it.
void pool_func_8005A88C(uint8_t*, zrv_context* ctx) {
    throw kit::GuestExit{"func_8005A88C", uint32_t(ctx->r4)};
}

}  // extern "C"
