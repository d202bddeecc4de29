// A hand-written fake of a function whose v0 is fixed, with the kit's mark
// put beside it by hand: it would answer 0 for the sound driver client's
// period (8333). Only the kit's forms make the mark, and this doesn't
// compile.
#include "fakes.h"

extern "C" void func_80089534(uint8_t*, zrv_context* ctx) {
    ctx->r2 = 0;
}
ZRV_KIT_ANSWERS_FIXED(func_80089534)
