// The projectile thrown in a ballistic arc, trailed by a chain of six
// segments that replay the lead's velocities a tick behind each other; a
// reflector turns the chain back, a hit removes the segments and plays the
// lead out.
#include "game/common/game_addresses.h"
#include "game/common/game_data.h"
#include "game/common/guest_calls.h"
#include "game/common/stack_frame.h"
#include "game/moves/move_steps.h"
#include "recompiled/funcs.h"

using namespace recompiled::game;
using namespace recompiled::game::steps;
using namespace recompiled::game::data;

namespace {

constexpr int32_t kProcEntry = 0x3B8;
constexpr int32_t kProcLeadLink = 0x3CC;
constexpr int32_t kProcToBuild = 0x438;
constexpr int32_t kProcPrevious = 0x43C;
constexpr int32_t kProcLead = 0x440;  // at the start: the initial vertical velocity
constexpr int32_t kProcWork = 0x444;  // horizontal speed, the segment kind, then gravity
constexpr int32_t kObjKind = 0x30;
constexpr uint32_t kMirrored = 0x10;
constexpr uint32_t kReflector = 30;
constexpr uint32_t kReflectingState = 0x402;
constexpr int32_t kChain = int32_t(0x8007FD8C);

inline void throw_chain(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t state, int32_t vy, int32_t vx, int32_t g) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    begin_move(rdram, ctx, 1, state);
    call3(rdram, ctx, func_8007FC90, vy, vx, g);
}

// Every segment (their kind, func_800802F4) out of the draw lists.
inline void remove_segments(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    func_800802F4(rdram, ctx);
    call2(rdram, ctx, func_8006D45C, S32(ctx->r2), 0xFFFF);
}

}  // namespace

// The chain thrown high and slow (state code 47). Never returns.
ZRV_FUNC void func_8007FBFC(uint8_t* __restrict rdram, zrv_context* __restrict ctx) { throw_chain(rdram, ctx, 47, -0x88000, 0x80000, 27852); }

// The chain thrown flat and fast (state code 48). Never returns.
ZRV_FUNC void func_8007FC44(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    throw_chain(rdram, ctx, 48, -334233, 629145, 20889);
}

// a0 = initial vertical velocity, a1 = horizontal speed, a2 = gravity: the
// lead object stepped with the wind-up, the chain's process with the
// three values, the wind-down and the end of the move. Never returns.
ZRV_FUNC void func_8007FC90(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x20, 3>::enter(rdram, ctx);
    ctx->r16 = ctx->r4;
    ctx->r17 = ctx->r5;
    ctx->r18 = ctx->r6;
    select_animation(rdram, ctx, 0, 67);
    call1(rdram, ctx, func_8007F9E8, S32(own_object(rdram)));
    const gpr lead = ctx->r2;
    to_draw_list(rdram, ctx, lead);
    ctx->r8 = current(rdram);
    MEM_W(kProcWork, ctx->r8) = MEM_W(GameProcess::anim_cursor, ctx->r8);
    MEM_H(GameObject::sort_key, lead) = MEM_H(GameObject::sort_key, own_object(rdram)) + 1;
    own_sound(rdram, ctx, 2);
    select_animation(rdram, ctx, 0, 36);
    func_8000E3CC(rdram, ctx);
    sleep(rdram, ctx, 8);
    call1(rdram, ctx, func_8000DC24, 4);
    one_step(rdram, ctx, own_object(rdram));
    spawn_driver(rdram, ctx, kChain);
    MEM_W(kProcLead, ctx->r2) = S32(ctx->r16);
    MEM_W(kProcWork, ctx->r2) = S32(ctx->r17);
    MEM_W(GameProcess::anim_cursor, ctx->r2) = S32(ctx->r18);
    play_to_end(rdram, ctx, 4);
    wind_down(rdram, ctx, 32);
    end_action(rdram, ctx);
}

// The chain's process (own object = the lead): six segments built behind
// the lead, then the arc until it hits or leaves the screen. Never
// returns.
ZRV_FUNC void func_8007FD8C(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x30, 5>::enter(rdram, ctx);
    ctx->r8 = current(rdram);
    ctx->r18 = MEM_W(GameProcess::anim_cursor, ctx->r8);  // gravity
    ctx->r17 = MEM_W(kProcLead, ctx->r8);  // initial vertical velocity
    ctx->r19 = MEM_W(kProcWork, ctx->r8);  // horizontal speed
    ctx->r16 = own_object(rdram);
    select_animation(rdram, ctx, 0, 67);
    func_8000D1A4(rdram, ctx);
    one_step(rdram, ctx, ctx->r16);
    move_by(rdram, ctx, ctx->r16, 25, 54);
    select_animation(rdram, ctx, 0, 67);
    ctx->r8 = current(rdram);
    MEM_W(kProcLead, ctx->r8) = MEM_W(GameProcess::anim_cursor, ctx->r8);
    func_8000D1A4(rdram, ctx);
    func_8000D1A4(rdram, ctx);
    // Reading: the segments' frame record F = A + word[A + word[start]],
    // A the lead's animation table and start the animation's first word.
    {
        const gpr table = MEM_W(GameObject::anim_base, ctx->r16);
        ctx->r20 = ADD32(table, MEM_W(0, ADD32(table, MEM_W(0, MEM_W(kProcLead, current(rdram))))));
    }
    func_800802F4(rdram, ctx);
    ctx->r8 = current(rdram);
    MEM_W(kProcWork, ctx->r8) = S32(ctx->r2);
    MEM_W(kProcLead, ctx->r8) = S32(ctx->r16);
    MEM_W(kProcLeadLink, ctx->r8) = MEM_W(GameObject::owner, ctx->r16);
    MEM_W(kProcToBuild, ctx->r8) = 6;
    while (MEM_W(kProcToBuild, current(rdram)) != 0) {
        MEM_W(kProcPrevious, current(rdram)) = own_object(rdram);
        effect_from_frame(rdram, ctx, ctx->r16, ctx->r20);
        const gpr segment = ctx->r2;
        ctx->r8 = current(rdram);
        ctx->r4 = 0;
        ctx->r5 = ADD32(MEM_W(GameObject::anim_base, segment), MEM_W(0, MEM_W(GameProcess::anim_cursor, ctx->r8)));
        ctx->r6 = MEM_HU(GameObject::draw_flags, segment);
        func_8000E61C(rdram, ctx);
        ctx->r8 = current(rdram);
        MEM_W(GameProcess::anim_cursor, ctx->r8) = ADD32(MEM_W(GameProcess::anim_cursor, ctx->r8), 4);
        MEM_H(kObjKind, segment) = MEM_W(kProcWork, ctx->r8);
        const gpr frame = MEM_W(GameObject::frame, segment);
        if ((MEM_HU(GameObject::draw_flags, ctx->r16) & kMirrored) != 0) {
            MEM_H(GameObject::pos_x, segment) = MEM_H(GameObject::pos_x, ctx->r16) + MEM_H(SpriteFrame::hot_x, frame) - MEM_H(GameObject::frame_w, segment);
        } else {
            MEM_H(GameObject::pos_x, segment) = MEM_H(GameObject::pos_x, ctx->r16) - MEM_H(SpriteFrame::hot_x, frame);
        }
        MEM_H(GameObject::pos_y, segment) = MEM_H(GameObject::pos_y, ctx->r16) - MEM_H(SpriteFrame::hot_y, frame);
        const gpr previous = MEM_W(kProcPrevious, ctx->r8);
        MEM_H(GameObject::sort_key, segment) = MEM_H(GameObject::sort_key, previous) - 1;
        to_draw_list(rdram, ctx, segment);
        MEM_W(GameObject::owner, previous) = S32(segment);
        ctx->r8 = current(rdram);
        MEM_W(kProcToBuild, ctx->r8) = ADD32(MEM_W(kProcToBuild, ctx->r8), -1);
    }
    ctx->r8 = current(rdram);
    MEM_W(GameObject::owner, MEM_W(GameProcess::owner, ctx->r8)) = 0;
    MEM_W(GameProcess::owner, ctx->r8) = S32(ctx->r16);
    MEM_W(kProcWork, ctx->r8) = S32(ctx->r18);
    MEM_W(GameObject::vel_y, ctx->r16) = S32(ctx->r17);
    push(rdram, ctx, ctx->r16, S32(ctx->r19), 3);
    do {
        property(rdram, ctx, 18);
        ctx->r8 = current(rdram);
        bool turned = false;
        if (MEM_HU(GameObject::character, MEM_W(GameProcess::opponent, ctx->r8)) == kReflector ||
            MEM_HU(GameProcess::action_code, MEM_W(GameProcess::opponent_process, ctx->r8)) == kReflectingState) {
            call2(rdram, ctx, func_8003E620, MEM_W(kProcEntry, current(rdram)), 1);
            if (U32(ctx->r2) == kYes) {
                func_80080238(rdram, ctx);
                MEM_W(GameObject::vel_y, ctx->r16) = S32(ctx->r17) / 2;
                turned = true;
            }
        }
        // Reading: a reflector that does not connect leaves the plain hit
        // test, as in the flight loop.
        if (!turned) {
            move_hits(rdram, ctx, ctx->r16, 18);
            if (U32(ctx->r2) == kYes) {
                func_80080108(rdram, ctx);
                return;
            }
        }
        MEM_W(GameObject::vel_y, ctx->r16) = ADD32(MEM_W(GameObject::vel_y, ctx->r16), MEM_W(kProcWork, current(rdram)));
        sleep(rdram, ctx, 1);
        func_800801F4(rdram, ctx);
        ctx->r4 = ctx->r16;
        func_8007F8F4(rdram, ctx);
    } while (U32(ctx->r2) == kYes);
    remove_segments(rdram, ctx);
    func_800801B8(rdram, ctx);
}

// Each segment takes the velocity its predecessor had before this call
// (the first one the lead's).
ZRV_FUNC void func_800801F4(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    ctx->r8 = MEM_W(kProcLead, current(rdram));
    ctx->r10 = MEM_W(GameObject::vel_x, ctx->r8);
    ctx->r11 = MEM_W(GameObject::vel_y, ctx->r8);
    for (ctx->r9 = MEM_W(GameObject::owner, ctx->r8); ctx->r9 != 0; ctx->r9 = MEM_W(GameObject::owner, ctx->r9)) {
        ctx->r12 = MEM_W(GameObject::vel_x, ctx->r9);
        ctx->r13 = MEM_W(GameObject::vel_y, ctx->r9);
        MEM_W(GameObject::vel_x, ctx->r9) = S32(ctx->r10);
        MEM_W(GameObject::vel_y, ctx->r9) = S32(ctx->r11);
        ctx->r10 = ctx->r12;
        ctx->r11 = ctx->r13;
    }
}

// The chain's hit: state code 0x500, sound 3 or 4, the segments removed,
// the lead stopped and played out. Never returns.
ZRV_FUNC void func_80080108(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 1>::enter(rdram, ctx);
    set_state(rdram, kHitState);
    call2(rdram, ctx, func_800056B0, 3, 4);
    remove_segments(rdram, ctx);
    ctx->r8 = current(rdram);
    ctx->r16 = MEM_W(kProcLead, ctx->r8);
    MEM_W(GameProcess::owner, ctx->r8) = S32(ctx->r16);
    select_segment(rdram, ctx, 0, 67, 4);
    stop_object(rdram, ctx->r16);
    play_to_end(rdram, ctx, 3);
    func_800801B8(rdram, ctx);
}

// The lead's +0x04 put back from +0x3CC, then the lead destroyed. Never
// returns.
ZRV_FUNC void func_800801B8(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    ctx->r8 = current(rdram);
    ctx->r4 = MEM_W(kProcLead, ctx->r8);
    MEM_W(GameObject::owner, ctx->r4) = MEM_W(kProcLeadLink, ctx->r8);
    func_8007F75C(rdram, ctx);
}
