// Background scrolling of the stage: the nine speed setters, the stop, the
// handler chosen by the players' words, the small scroll and effect
// helpers, and the script counter callback.
#include "game/common/game_addresses.h"
#include "game/common/game_data.h"
#include "game/common/stack_frame.h"
#include "recompiled/funcs.h"

using namespace recompiled::game;
using namespace recompiled::game::data;

namespace {

constexpr int32_t kSpeedCount = 9;
constexpr int32_t kHandlers = int32_t(0x800A3210);   // (threshold, handler) pairs

// Speeds = base × num / den (toward zero), negated when a0 is not 0.
inline void set_speeds(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t num, int32_t den) {
    ctx->r8 = MEM_W(0, scene_word16);
    for (ctx->r9 = 0; S32(ctx->r9) < kSpeedCount * 4; ctx->r9 = ADD32(ctx->r9, 4)) {
        int32_t v = int32_t(int64_t(MEM_W(0, ADD32(ctx->r8, ctx->r9))) * num / den);
        if (ctx->r4 != 0) {
            v = -v;
        }
        MEM_W(0, ADD32(speeds, ctx->r9)) = v;
    }
}

inline int32_t magnitude(int32_t v) {
    return v < 0 ? -v : v;
}

}  // namespace

ZRV_FUNC void func_8000B84C(uint8_t* __restrict rdram, zrv_context* __restrict ctx) { set_speeds(rdram, ctx, 1, 2); }
ZRV_FUNC void func_8000BA94(uint8_t* __restrict rdram, zrv_context* __restrict ctx) { set_speeds(rdram, ctx, 1, 1); }
ZRV_FUNC void func_8000BBBC(uint8_t* __restrict rdram, zrv_context* __restrict ctx) { set_speeds(rdram, ctx, 5, 4); }
ZRV_FUNC void func_8000BE4C(uint8_t* __restrict rdram, zrv_context* __restrict ctx) { set_speeds(rdram, ctx, 3, 2); }
ZRV_FUNC void func_8000C0DC(uint8_t* __restrict rdram, zrv_context* __restrict ctx) { set_speeds(rdram, ctx, 2, 1); }
ZRV_FUNC void func_8000C24C(uint8_t* __restrict rdram, zrv_context* __restrict ctx) { set_speeds(rdram, ctx, 3, 1); }
ZRV_FUNC void func_8000C404(uint8_t* __restrict rdram, zrv_context* __restrict ctx) { set_speeds(rdram, ctx, 7, 2); }
ZRV_FUNC void func_8000C8DC(uint8_t* __restrict rdram, zrv_context* __restrict ctx) { set_speeds(rdram, ctx, 4, 1); }
ZRV_FUNC void func_8000C724(uint8_t* __restrict rdram, zrv_context* __restrict ctx) { set_speeds(rdram, ctx, 5, 1); }

// Stops the background scrolling.
ZRV_FUNC void func_8000AEE4(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    for (ctx->r9 = 0; S32(ctx->r9) < kSpeedCount * 4; ctx->r9 = ADD32(ctx->r9, 4)) {
        MEM_W(0, ADD32(speeds, ctx->r9)) = 0;
    }
}

// Calls the handler of the first threshold not below the larger magnitude
// of the two players' words (a 0 threshold ends the table: the entry
// before it), with a0; both words 0 call the 5/4 setter.
ZRV_FUNC void func_8000B764(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    const int32_t p1 = magnitude(MEM_W(0, fighter_speed_p1));
    const int32_t p2 = magnitude(MEM_W(0, fighter_speed_p2));
    if (p1 == 0 && p2 == 0) {
        func_8000BBBC(rdram, ctx);
    } else {
        ctx->r8 = p1 > p2 ? p1 : p2;
        ctx->r9 = S64(kHandlers);
        // A table that starts with its end uses its first entry.
        while (MEM_W(0, ctx->r9) != 0 && MEM_W(0, ctx->r9) < S32(ctx->r8)) {
            ctx->r9 = ADD32(ctx->r9, 8);
        }
        if (MEM_W(0, ctx->r9) == 0 && S64(ctx->r9) != S64(kHandlers)) {
            ctx->r9 = ADD32(ctx->r9, -8);
        }
        ctx->r10 = MEM_W(4, ctx->r9);
        LOOKUP_FUNC(ctx->r10)(rdram, ctx);
    }
    StackFrame<0x18, 0>::leave(rdram, ctx);
}

// Empty.
ZRV_FUNC void func_8000A624(uint8_t*, zrv_context*) {}

// Lower the word at 0x8025773C by a0 >> 7 and a0 >> 8.
ZRV_FUNC void func_8000A62C(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    MEM_W(0, row_step) = SUB32(MEM_W(0, row_step), S32(SIGNED(S32(ctx->r4)) >> 7));
}
ZRV_FUNC void func_8000A64C(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    MEM_W(0, row_step) = SUB32(MEM_W(0, row_step), S32(SIGNED(S32(ctx->r4)) >> 8));
}

// Effects 26, 28 and 10 for the current process's object.
#define ZRV_EFFECT_CALLBACK(name, effect)                 \
    ZRV_FUNC void name(uint8_t* __restrict rdram, zrv_context* __restrict ctx) { \
        ctx->r4 = (effect);                                \
        func_80005760(rdram, ctx);                         \
    }
ZRV_EFFECT_CALLBACK(func_8000CDC0, 26)
ZRV_EFFECT_CALLBACK(func_8000CDE0, 28)
ZRV_EFFECT_CALLBACK(func_8000CE00, 10)

// Counts its calls in the current process's +0x3CC; every second call
// selects script 0 of the second table.
ZRV_FUNC void func_8000CE20(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    ctx->r8 = MEM_W(0, process_current);
    ctx->r9 = ADD32(MEM_W(0x3CC, ctx->r8), 1);
    MEM_W(0x3CC, ctx->r8) = S32(ctx->r9);
    if ((ctx->r9 & 1) == 0) {
        ctx->r4 = 1;
        ctx->r5 = 0;
        func_8000F910(rdram, ctx);
    }
}
