// A hand-written fake of a function whose v0 is fixed: it leaves the object
// it made in v0, which the real maker never does.
#include <cstdint>

#include "zrv/context.h"

extern "C" void func_8006DA14(uint8_t*, zrv_context* ctx) {
    ctx->r2 = 0x80390000;
}
