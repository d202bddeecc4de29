// The default attack step with its per-character script, the debug display
// of hit boxes, and two empty routines of the same stretch.
#include "game/common/game_addresses.h"
#include "game/common/game_data.h"
#include "game/common/stack_frame.h"
#include "game/fighters/fighter_access.h"
#include "recompiled/funcs.h"

using namespace recompiled::game;
using namespace recompiled::game::data;

namespace {

constexpr int32_t kObjColour = 0x42;
constexpr int32_t char_script_b = int32_t(0x800A8F28);  // word per character
constexpr int32_t kDebugBoxes = int32_t(0x8014C390);
constexpr uint32_t kBoxId = 0x800;
constexpr uint32_t kFightMode = 2;

}  // namespace

// The attack step: the attack with its hit test, the character's script
// when it is enabled, action 0x601 (15 passes more after a hit), then the
// animation to its end and the state reset.
ZRV_FUNC void func_8005CC80(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    using Frame = StackFrame<0x28, 3>;
    Frame::enter(rdram, ctx);
    ctx->r16 = MEM_W(GameProcess::owner, MEM_W(0, process_current));
    ctx->r4 = ctx->r16;
    func_80050420(rdram, ctx);
    ctx->r17 = S32(ctx->r16) == MEM_W(0, fighter_object_p1) ? MEM_HU(0, script_mode_p1) : MEM_HU(0, script_mode_p2);
    ctx->r4 = 2;
    ctx->r5 = 1;
    ctx->r6 = 265;
    ctx->r7 = 19;
    MEM_W(0x10, ctx->r29) = 1;
    MEM_W(0x14, ctx->r29) = 14;
    func_8003F298(rdram, ctx);
    ctx->r18 = ctx->r2;
    ctx->r8 = MEM_W(0, ADD32(char_script_b, S32(MEM_HU(GameObject::character, ctx->r16) << 2)));
    if (ctx->r8 != 0 && MEM_H(0, script_block) == 0 && ctx->r17 != 0) {
        ctx->r16 = ctx->r8;
        func_8003E170(rdram, ctx);
        ctx->r4 = ctx->r16;
        func_8005CFBC(rdram, ctx);
    }
    MEM_H(GameProcess::action_code, MEM_W(0, process_current)) = 0x601;
    if (U32(ctx->r18) == 0x8000) {
        ctx->r4 = 15;
        func_8005A88C(rdram, ctx);
    }
    ctx->r4 = 0;
    ctx->r5 = 6;
    func_800762E0(rdram, ctx);
    Frame::leave(rdram, ctx);
}

// One hit box between the corners a0 and a1 ({s16 y, s16 x}) while the
// debug switch is on in a fight; a2 = 0 first deletes the boxes drawn
// before. With no object free the box is skipped.
ZRV_FUNC void func_8005B8C0(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    using Frame = StackFrame<0x20, 3>;
    Frame::enter(rdram, ctx);
    if (MEM_HU(0, kDebugBoxes) != 0 && MEM_HU(0, game_state) == kFightMode) {
        ctx->r16 = ctx->r4;
        ctx->r17 = ctx->r5;
        ctx->r18 = ctx->r6;
        if (ctx->r18 == 0) {
            ctx->r4 = kBoxId;
            ctx->r5 = 0xFFFF;
            ctx->r6 = S64(text_list);
            func_800017D4(rdram, ctx);
        }
        func_80001208(rdram, ctx);
        if (ctx->r2 != 0) {
            MEM_H(GameObject::id, ctx->r2) = kBoxId;
            MEM_H(GameObject::pos_y, ctx->r2) = MEM_H(0, ctx->r16);
            MEM_H(GameObject::frame_h, ctx->r2) = S32(abs32(SUB32(MEM_H(0, ctx->r16), MEM_H(0, ctx->r17))));
            MEM_H(GameObject::pos_x, ctx->r2) = MEM_H(2, ctx->r16);
            MEM_H(GameObject::frame_w, ctx->r2) = S32(abs32(SUB32(MEM_H(2, ctx->r16), MEM_H(2, ctx->r17))));
            MEM_H(GameObject::draw_flags, ctx->r2) = S32(MEM_HU(GameObject::draw_flags, ctx->r2) | 0x3);
            MEM_H(GameObject::draw_flags, ctx->r2) = S32(MEM_HU(GameObject::draw_flags, ctx->r2) | 0x8000);
            MEM_H(kObjColour, ctx->r2) = ctx->r18 != 0 ? 0xF800 : 0x3C;
            ctx->r4 = ctx->r2;
            ctx->r5 = S64(text_list);
            func_8000126C(rdram, ctx);
        }
    }
    Frame::leave(rdram, ctx);
}

ZRV_FUNC void func_8005B8B0(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {}

ZRV_FUNC void func_8005B8B8(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {}
