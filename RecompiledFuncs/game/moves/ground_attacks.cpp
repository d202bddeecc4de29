// The fighters' plain ground attacks: each starts its action, runs the
// shared hit window of one move, holds the pose a little after a hit and
// finishes with the action's closing animation.
#include "game/common/game_addresses.h"
#include "game/common/game_data.h"
#include "game/common/stack_frame.h"
#include "game/moves/move_steps.h"
#include "recompiled/funcs.h"

using namespace recompiled::game;
using namespace recompiled::game::steps;
using namespace recompiled::game::data;

namespace {

constexpr int32_t kProcLastHitBy = 0x400;  // on the opponent: state code of the last attack that hit it
constexpr int32_t kProcHitResult = 0x420;
constexpr int32_t kModeFlag = int32_t(0x80156A6C);
constexpr int32_t kStrongStamps = int32_t(0x80156C30);

using Frame = StackFrame<0x20, 0>;

void voice0(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    ctx->r4 = 0;
    func_80004FE4(rdram, ctx);
}
void finish(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t state, int32_t ticks) {
    ctx->r4 = state;
    ctx->r5 = ticks;
    func_800762E0(rdram, ctx);
}
void set_move(uint8_t* rdram, int32_t move) {
    MEM_H(GameProcess::move_slot, current(rdram)) = move;
}
// The shared hit window (func_8003F298); v0 = 0x8000 on a hit. Needs the
// caller's frame for the two stack words.
void hit_window(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t mode, gpr ticks, gpr state, gpr animation, int32_t window,
                gpr move) {
    ctx->r4 = mode;
    ctx->r5 = ticks;
    ctx->r6 = state;
    ctx->r7 = animation;
    MEM_W(0x10, ctx->r29) = window;
    MEM_W(0x14, ctx->r29) = S32(move);
    func_8003F298(rdram, ctx);
}

// The attacks of voice 0, a random one of four sounds, then the window of
// mode 2 at 3 ticks per frame, finished at (0, 3).
void voiced_attack(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t state, int32_t animation, int32_t window, int32_t move) {
    Frame::enter(rdram, ctx);
    voice0(rdram, ctx);
    func_80005344(rdram, ctx);
    start_action(rdram, ctx);
    set_move(rdram, move);
    hit_window(rdram, ctx, 2, 3, state, animation, window, move);
    ctx->r8 = ctx->r2;
    if (state == 262) {
        MEM_W(kProcHitResult, current(rdram)) = S32(ctx->r8);
    }
    finish(rdram, ctx, 0, 3);
    Frame::leave(rdram, ctx);
}

}  // namespace

// Attack of state code 287 with move 18; 10 ticks held, hit or not, then
// the end of the action. Never returns.
ZRV_FUNC void func_80073194(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    Frame::enter(rdram, ctx);
    start_action(rdram, ctx);
    voice0(rdram, ctx);
    ctx->r4 = 6;
    ctx->r5 = 0;
    func_800054A8(rdram, ctx);
    set_move(rdram, 18);
    hit_window(rdram, ctx, 3, 3, 287, 1, 4, 18);
    sleep(rdram, ctx, 10);
    finish(rdram, ctx, 0, 4);
    ctx->r4 = own_object(rdram);
    func_8004C13C(rdram, ctx);
}

// Attack of state code 261 with move 13; for character 26 the stronger
// form (move 31) unless the opponent was just hit by this attack and the
// player's stamp is at most 80 ticks old.
ZRV_FUNC void func_80074260(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    Frame::enter(rdram, ctx);
    start_action(rdram, ctx);
    ctx->r4 = 2;
    ctx->r5 = 0;
    func_800054A8(rdram, ctx);
    voice0(rdram, ctx);
    bool strong = false;
    if (MEM_HU(GameObject::character, own_object(rdram)) == 26) {
        ctx->r4 = S64(kStrongStamps);
        ctx->r5 = own_object(rdram);
        func_8006D7E0(rdram, ctx);
        strong = S32(ctx->r2) > 80 ||
                 MEM_HU(kProcLastHitBy, MEM_W(GameProcess::opponent_process, current(rdram))) != 261;
    }
    if (strong) {
        ctx->r4 = S64(kStrongStamps);
        ctx->r5 = own_object(rdram);
        func_8006D010(rdram, ctx);
        set_move(rdram, 31);
        hit_window(rdram, ctx, 2, 2, 261, 21, 3, 31);
        if (U32(ctx->r2) == kYes) {
            sleep(rdram, ctx, 5);
        }
        finish(rdram, ctx, 0, 3);
    } else {
        set_move(rdram, 13);
        hit_window(rdram, ctx, 2, 3, 261, 21, 3, 13);
        if (U32(ctx->r2) == kYes) {
            sleep(rdram, ctx, 10);
        }
        finish(rdram, ctx, 0, 4);
    }
    Frame::leave(rdram, ctx);
}

// Attack of state code 269 with move 4, closing state code 1536.
ZRV_FUNC void func_800743AC(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    Frame::enter(rdram, ctx);
    start_action(rdram, ctx);
    set_move(rdram, 4);
    hit_window(rdram, ctx, 1, 3, 269, 20, 1, 4);
    if (U32(ctx->r2) == kYes) {
        sleep(rdram, ctx, 6);
        finish(rdram, ctx, 1536, 6);
    } else {
        finish(rdram, ctx, 1536, 5);
    }
    Frame::leave(rdram, ctx);
}

// Attack of state code 264 with move 5.
ZRV_FUNC void func_80074438(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    voiced_attack(rdram, ctx, 264, 8, 1, 5);
}

// Attack of state code 262 with move 6; the window's answer stays in
// +0x420.
ZRV_FUNC void func_800744B8(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    voiced_attack(rdram, ctx, 262, 9, 5, 6);
}

// Attack of state code 263 with move 7.
ZRV_FUNC void func_80074544(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    voiced_attack(rdram, ctx, 263, 10, 2, 7);
}

// Attack of state code 270 with move 8 from the frames of animation 11,
// held by the hit and the guard, then (unless 0x802576A8 is set) until the
// opponent is down, recovering, or no more than 68 above its floor line;
// closing state code 1539.
ZRV_FUNC void func_800745C4(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    Frame::enter(rdram, ctx);
    start_action(rdram, ctx);
    func_8000536C(rdram, ctx);
    ctx->r4 = 11;
    func_8000D3C8(rdram, ctx);
    sleep(rdram, ctx, 1);
    ctx->r4 = own_object(rdram);
    func_8000D408(rdram, ctx);
    sleep(rdram, ctx, 1);
    set_move(rdram, 8);
    hit_window(rdram, ctx, 0, 2, 270, 11, 1, 8);
    ctx->r8 = ctx->r2;
    MEM_H(GameProcess::action_code, current(rdram)) = 1539;
    if (U32(ctx->r8) != kYes) {
        sleep(rdram, ctx, 10);
    } else if (MEM_HU(0, alt_sound_switch) == 1) {
        sleep(rdram, ctx, 18);
    } else {
        sleep(rdram, ctx, MEM_HU(0, kModeFlag) == 1 ? 4 : 32);
    }
    if (MEM_HU(0, round_result) == 0) {
        for (;;) {
            sleep(rdram, ctx, 1);
            ctx->r8 = MEM_W(GameProcess::opponent_process, current(rdram));
            ctx->r9 = MEM_HU(GameProcess::action_code, ctx->r8);
            const int32_t height = SUB32(MEM_H(GameProcess::floor, ctx->r8), MEM_H(GameObject::pos_y, MEM_W(GameProcess::opponent, current(rdram))));
            if (ctx->r9 == 1552 || ctx->r9 == 515 || MEM_HU(0, kModeFlag) != 0 || height <= 68) {
                break;
            }
        }
    }
    MEM_H(GameProcess::action_code, current(rdram)) = 1539;
    ctx->r4 = 4;
    func_8000DB98(rdram, ctx);
    func_8006C3B0(rdram, ctx);
    Frame::leave(rdram, ctx);
}

// Attack of state code 260 with move 1.
ZRV_FUNC void func_80074760(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    Frame::enter(rdram, ctx);
    start_action(rdram, ctx);
    func_8000536C(rdram, ctx);
    voice0(rdram, ctx);
    set_move(rdram, 1);
    ctx->r4 = 1;
    ctx->r5 = 260;
    ctx->r6 = 18;
    ctx->r7 = 1;
    func_800747BC(rdram, ctx);
    Frame::leave(rdram, ctx);
}

// a0 = ticks per frame, a1 = state code, a2 = animation, a3 = move: the
// window of mode 2 for 6 ticks, 12 held after a hit, closing state code
// 1547.
ZRV_FUNC void func_800747BC(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    Frame::enter(rdram, ctx);
    hit_window(rdram, ctx, 2, ctx->r4, ctx->r5, ctx->r6, 6, ctx->r7);
    if (U32(ctx->r2) == kYes) {
        sleep(rdram, ctx, 12);
    }
    finish(rdram, ctx, 1547, 3);
    Frame::leave(rdram, ctx);
}

// Attack of state code 259 with move 0.
ZRV_FUNC void func_80074828(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    Frame::enter(rdram, ctx);
    start_action(rdram, ctx);
    set_move(rdram, 0);
    func_8000536C(rdram, ctx);
    voice0(rdram, ctx);
    ctx->r4 = 1;
    ctx->r5 = 259;
    ctx->r6 = 17;
    ctx->r7 = 0;
    func_800747BC(rdram, ctx);
    Frame::leave(rdram, ctx);
}
