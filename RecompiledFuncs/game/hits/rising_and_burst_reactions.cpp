// Reactions that the fighter routines start in the opponent's process: a
// rising hold, a burst into flying pieces, a push-back and a pose from a
// script of overlay 9.
#include "game/common/game_data.h"
#include "game/fighters/reaction_routine_steps.h"

using namespace recompiled::game;
using namespace recompiled::game::rsteps;
using namespace recompiled::game::data;

namespace {

constexpr int32_t kRiseSpeed = -111411;

int32_t above_level_line(uint8_t* rdram) {
    return MEM_H(GameProcess::floor, self(rdram)) - MEM_H(GameObject::pos_y, obj(rdram));
}

}  // namespace

// Rising hold: up at 1.7 pixels a tick to 54 above the level line, with
// effect 32 every 30 ticks and a clip every 9; replaced by the next
// reaction.
ZRV_FUNC void func_800240EC(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    voice(rdram, ctx, 9);
    set_flags(rdram, obj(rdram), 0, 0x80);
    view_shake(rdram, ctx, 4, 14);
    set_word(rdram, kProcWord444, 1);
    set_word(rdram, kProcWord440, 1);
    call1(rdram, ctx, func_8000D12C, 32);
    call1(rdram, ctx, func_8000E13C, 3);
    set_word(rdram, GameProcess::scratch_value, kRiseSpeed);
    for (;;) {
        MEM_W(GameObject::vel_y, obj(rdram)) = word(rdram, GameProcess::scratch_value);
        sleep(rdram, ctx, 1);
        set_word(rdram, kProcWord444, SUB32(word(rdram, kProcWord444), 1));
        if (word(rdram, kProcWord444) == 0) {
            set_word(rdram, kProcWord444, 30);
            helper(rdram, ctx, 32);
        }
        set_word(rdram, kProcWord440, SUB32(word(rdram, kProcWord440), 1));
        if (word(rdram, kProcWord440) == 0) {
            func_800053E4(rdram, ctx);
            set_word(rdram, kProcWord440, 9);
        }
        func_8000E184(rdram, ctx);
        set_word(rdram, GameProcess::scratch_value, above_level_line(rdram) > 53 ? 0 : kRiseSpeed);
    }
}

// Burst: a piece object and a flying-piece process for every entry of
// animation 81's piece list, sort keys 90, 89, ...
ZRV_FUNC void func_80024240(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    Keep<1>::enter(rdram, ctx);
    set_word(rdram, kProcWord440, obj(rdram));
    hide(rdram, obj(rdram));
    set_word(rdram, kProcWord444, 10);
    select(rdram, ctx, 0, 81);
    for (ctx->r16 = script(rdram); MEM_W(0, ctx->r16) != 0; ctx->r16 = ADD32(ctx->r16, 4)) {
        const gpr source = obj(rdram);
        const gpr piece = piece_from(rdram, ctx, ADD32(MEM_W(GameObject::anim_base, source), MEM_W(0, ctx->r16)), source);
        func_8001A2B0(rdram, ctx);
        MEM_H(GameObject::sort_key, piece) = ADD32(word(rdram, kProcWord444), 80);
        set_word(rdram, kProcWord444, SUB32(word(rdram, kProcWord444), 1));
        start(rdram, ctx, kSideProcess, int32_t(0x80024398));
    }
    idle(rdram, ctx);
}

// One flying piece: a drop onto the floor line, a bounce sideways with a
// random speed and direction, then it lies still.
ZRV_FUNC void func_80024398(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    place_with(rdram, ctx, obj(rdram), word(rdram, kProcWord440));
    insert(rdram, ctx, obj(rdram));
    sleep(rdram, ctx, 31 + random(rdram, ctx, 32));
    MEM_H(GameProcess::floor, self(rdram)) = MEM_H(0, floor_y);
    set_word(rdram, GameProcess::tick_hook, 0);
    set_word(rdram, GameProcess::anim_cursor, 0);
    call3(rdram, ctx, func_8006E1AC, 4095, 0, 20889);
    const int32_t r = random(rdram, ctx, 157286);
    func_8006E454(rdram, ctx);
    MEM_W(GameObject::vel_x, obj(rdram)) = (S32(ctx->r2) & 0x8000) != 0 ? r + 52427 : -r - 52427;
    set_word(rdram, GameProcess::tick_hook, 0);
    set_word(rdram, GameProcess::anim_cursor, 0);
    call3(rdram, ctx, func_8006E1AC, 4095, -222822, 20889);
    func_800053E4(rdram, ctx);
    MEM_W(GameObject::vel_x, obj(rdram)) = 0;
    MEM_W(GameObject::vel_y, obj(rdram)) = 0;
    idle(rdram, ctx);
}

// Push-back at 3.2 pixels a tick until more than 120 from the opponent.
ZRV_FUNC void func_80024680(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    call3(rdram, ctx, func_8006EBB0, self(rdram), obj(rdram), 209715);
    for (;;) {
        const int32_t dx = MEM_H(GameObject::pos_x, obj(rdram)) - MEM_H(GameObject::pos_x, opp_obj(rdram));
        if ((dx < 0 ? -dx : dx) > 120) {
            break;
        }
        sleep(rdram, ctx, 1);
    }
    call1(rdram, ctx, func_8003DB54, obj(rdram));
    idle(rdram, ctx);
}

// The pose of overlay 9's script: 48 steps two ticks apart, then its next
// section.
ZRV_FUNC void func_80024708(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    voice(rdram, ctx, 9);
    func_8006E0EC(rdram, ctx);
    call2(rdram, ctx, func_800058B0, 7, 6);
    call2(rdram, ctx, func_800058B0, 8, 6);
    view_shake(rdram, ctx, 5, 32);
    helper(rdram, ctx, 37);
    call1(rdram, ctx, func_800061DC, 9);
    MEM_W(GameObject::anim_base, obj(rdram)) = 0;
    MEM_W(GameObject::create_param, obj(rdram)) = pose_image_word;
    set_script(rdram, pose_script);
    step(rdram, ctx);
    set_word(rdram, kProcWord444, script(rdram));
    set_word(rdram, kProcWord440, 48);
    do {
        sleep(rdram, ctx, 2);
        step(rdram, ctx);
        set_word(rdram, kProcWord440, SUB32(word(rdram, kProcWord440), 1));
    } while (word(rdram, kProcWord440) != 0);
    set_script(rdram, pose_script);
    skip_section(rdram, ctx);
    run(rdram, ctx, 4);
    hide(rdram, obj(rdram));
    idle(rdram, ctx);
}
