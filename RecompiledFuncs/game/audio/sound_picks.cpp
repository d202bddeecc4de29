// Random sound picks: one entry of a fixed list of alternatives, or of the
// current object's row of a voice group, played panned by the current
// object; and the stop of a whole row.
#include "game/common/display_object.h"
#include "game/common/game_addresses.h"
#include "game/common/game_data.h"
#include "game/common/stack_frame.h"
#include "recompiled/funcs.h"

using namespace recompiled::game;
using namespace recompiled::game::data;

namespace {

constexpr int32_t voice_group_table = int32_t(0x800A19D4);  // words: group records
constexpr int32_t voice_row_table = int32_t(0x800A19FC);    // s16 per kind
constexpr int32_t kGroupCount = 0x428;                 // process scratch words
constexpr int32_t kStopsLeft = 0x42C;

using OneSaved = StackFrame<0x20, 1>;

// The voice group record a0 in s0 (its count in both scratch words of the
// current process) and the row of the kind of the object in a1, in v0.
inline void voice_row(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    ctx->r16 = MEM_W(0, ADD32(voice_group_table, S32((ctx->r4 & 0xFFFF) << 2)));
    ctx->r8 = MEM_HU(0, ctx->r16);
    ctx->r9 = MEM_W(0, process_current);
    MEM_W(kGroupCount, ctx->r9) = S32(ctx->r8);
    MEM_W(kStopsLeft, ctx->r9) = S32(ctx->r8);
    ctx->r2 = MEM_H(0, ADD32(voice_row_table, S32(MEM_HU(GameObject::character, ctx->r5) << 1)));
}

// The address of the first entry of row v0 of the group in s0, in t0.
inline void row_start(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    ctx->r8 = S64(S32(MEM_HU(0, ctx->r16)) * S32(ctx->r2));
    ctx->r8 = ADD32(ADD32(ctx->r16, 2), S32(ctx->r8 << 1));
}

inline void pick(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t list, int32_t n) {
    ctx->r4 = n;
    ctx->r5 = S64(list);
    func_80005454(rdram, ctx);
}

}  // namespace

// Plays list a1[r - 1], r one of 1..a0 at random, panned by the current
// object; there is no end check.
ZRV_FUNC void func_80005454(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    OneSaved::enter(rdram, ctx);
    ctx->r16 = ctx->r5;
    ctx->r4 &= 0xFFFF;
    func_8006E490(rdram, ctx);
    ctx->r16 = ADD32(ctx->r16, S32(SUB32(ctx->r2, 1) << 1));
    func_8000590C(rdram, ctx);
    ctx->r4 = ctx->r16;
    ctx->r5 = ctx->r2;
    func_80005590(rdram, ctx);
    OneSaved::leave(rdram, ctx);
}

// One random voice of group a0 of the current object's row; nothing for a
// kind without voices.
ZRV_FUNC void func_80004FE4(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    OneSaved::enter(rdram, ctx);
    ctx->r5 = MEM_W(GameProcess::owner, MEM_W(0, process_current));
    voice_row(rdram, ctx);
    if (SIGNED(ctx->r2) >= 0) {
        row_start(rdram, ctx);
        ctx->r4 = MEM_HU(0, ctx->r16);
        ctx->r5 = ctx->r8;
        func_80005454(rdram, ctx);
    }
    OneSaved::leave(rdram, ctx);
}

// A voice of group a0 as the opponent's object makes it.
ZRV_FUNC void func_80005140(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    using Frame = StackFrame<0x20, 2>;
    Frame::enter(rdram, ctx);
    ctx->r16 = MEM_W(0, process_current);
    ctx->r17 = MEM_W(GameProcess::owner, ctx->r16);
    MEM_W(GameProcess::owner, ctx->r16) = MEM_W(GameProcess::opponent, ctx->r16);
    func_80004FE4(rdram, ctx);
    MEM_W(GameProcess::owner, ctx->r16) = S32(ctx->r17);
    Frame::leave(rdram, ctx);
}

// Stops every entry of object a1's row of group a0, in order; the count
// runs down in the current process's scratch word.
ZRV_FUNC void func_8000507C(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    OneSaved::enter(rdram, ctx);
    voice_row(rdram, ctx);
    if (SIGNED(ctx->r2) >= 0) {
        row_start(rdram, ctx);
        ctx->r16 = ctx->r8;
        while (MEM_W(kStopsLeft, MEM_W(0, process_current)) != 0) {
            ctx->r4 = MEM_H(0, ctx->r16);
            ctx->r16 = ADD32(ctx->r16, 2);
            func_8008AC9C(rdram, ctx);
            ctx->r9 = MEM_W(0, process_current);
            MEM_W(kStopsLeft, ctx->r9) = SUB32(MEM_W(kStopsLeft, ctx->r9), 1);
        }
    }
    OneSaved::leave(rdram, ctx);
}

ZRV_FUNC void func_800052CC(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    func_8000536C(rdram, ctx);
    ctx->r4 = 0;
    func_80004FE4(rdram, ctx);
}

ZRV_FUNC void func_80005434(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    ctx->r4 = 6;
    func_80004FE4(rdram, ctx);
}

// The fixed lists of alternatives: address and length of each.
#define ZRV_FIXED_PICK(name, list, n)                          \
    ZRV_FUNC void name(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {     \
        pick(rdram, ctx, int32_t(list), n);                    \
    }
ZRV_FIXED_PICK(func_8000518C, 0x800A1A3C, 4)
ZRV_FIXED_PICK(func_800051B4, 0x800A1A44, 5)
ZRV_FIXED_PICK(func_800051DC, 0x800A1A50, 2)
ZRV_FIXED_PICK(func_80005204, 0x800A1A54, 2)
ZRV_FIXED_PICK(func_8000522C, 0x800A1A58, 2)
ZRV_FIXED_PICK(func_80005254, 0x800A1A5C, 3)
ZRV_FIXED_PICK(func_8000527C, 0x800A1A64, 2)
ZRV_FIXED_PICK(func_800052A4, 0x800A1A68, 5)
ZRV_FIXED_PICK(func_800052F4, 0x800A1A74, 2)
ZRV_FIXED_PICK(func_8000531C, 0x800A1A78, 4)
ZRV_FIXED_PICK(func_80005344, 0x800A1A80, 4)
ZRV_FIXED_PICK(func_8000536C, 0x800A1A88, 2)
ZRV_FIXED_PICK(func_80005394, 0x800A1A8C, 3)
ZRV_FIXED_PICK(func_800053BC, 0x800A1A94, 3)
ZRV_FIXED_PICK(func_800053E4, 0x800A1A9C, 4)
ZRV_FIXED_PICK(func_8000540C, 0x800A1AA4, 2)
#undef ZRV_FIXED_PICK
