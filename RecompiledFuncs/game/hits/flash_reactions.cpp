// Reactions in the opponent's process: put by its attacker, turned round
// and flashed between two palettes for some cycles before the collapse;
// and the chain that gives it overlay 10's animation table and plays a
// burst effect object over it.
#include "game/common/game_data.h"
#include "game/fighters/reaction_routine_steps.h"

using namespace recompiled::game;
using namespace recompiled::game::rsteps;
using namespace recompiled::game::data;

namespace {

constexpr int32_t kKindSteps = int32_t(0x800A5020);
constexpr int32_t kBurstTable = int32_t(0x803EF544);
constexpr int32_t kBurstChainEnd = int32_t(0x80025F60);

void flash_and_collapse(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t cycles) {
    voice(rdram, ctx, 9);
    call1(rdram, ctx, func_80026CBC, cycles);
    restart(rdram, ctx, stand_routine);
}

// Overlay 10's table with `script`; the chain goes on at its last routine.
void burst_table(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t script_at) {
    set_script(rdram, script_at);
    MEM_W(GameObject::anim_base, obj(rdram)) = 0;
    MEM_W(GameObject::create_param, obj(rdram)) = kBurstTable;
    restart(rdram, ctx, kBurstChainEnd);
}

}  // namespace

// a0 = cycles (at least 1): animation 76's first frame, flashed in cycles
// of 24 ticks with effect 20 at the start of each.
ZRV_FUNC void func_80026CBC(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    using Frame = Keep<2>;
    Frame::enter(rdram, ctx);
    ctx->r17 = S32(ctx->r4) & 0xFFFF;  // s1: cycles left
    select(rdram, ctx, 0, 76);
    ctx->r16 = script(rdram);  // s0: the kept position
    call1(rdram, ctx, func_8000E13C, 4);
    step(rdram, ctx);
    do {
        set_script(rdram, ctx->r16);
        set_word(rdram, kProcWord440, 3);
        helper(rdram, ctx, 20);
        call2(rdram, ctx, func_8005A570, 28, 0xFFFF);
        set_word(rdram, kProcWord444, 4);
        do {
            sleep(rdram, ctx, 3);
            func_8000FD28(rdram, ctx);
            sleep(rdram, ctx, 3);
            call2(rdram, ctx, func_8006D5DC, flash_palette, obj(rdram));
            MEM_H(GameProcess::control_bits, self(rdram)) = MEM_HU(GameProcess::control_bits, self(rdram)) | 0x20;
            set_word(rdram, kProcWord444, SUB32(word(rdram, kProcWord444), 1));
        } while (word(rdram, kProcWord444) != 0);
        ctx->r17 = (ctx->r17 - 1) & 0xFFFF;
    } while (ctx->r17 != 0);
    Frame::leave(rdram, ctx);
}

// a0 = object, a1 = dx, a2 = dy: put on the opponent, turned round and
// moved.
ZRV_FUNC void func_80026DDC(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    const gpr object = ctx->r4;
    const int32_t dx = int16_t(ctx->r5);
    const int32_t dy = int16_t(ctx->r6);
    func_8006D9E8(rdram, ctx);
    turn_around(rdram, ctx, object);
    move_by(rdram, ctx, object, dx, dy);
}

ZRV_FUNC void func_80025134(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    const int32_t dx = MEM_H(0, ADD32(kKindSteps, MEM_HU(GameObject::character, obj(rdram)) * 2));
    call3(rdram, ctx, func_80026DDC, obj(rdram), dx, 0);
    view_shake(rdram, ctx, 10, 16);
    main_sound(rdram, ctx, 30);
    flash_and_collapse(rdram, ctx, 9);
}

ZRV_FUNC void func_80025278(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    call3(rdram, ctx, func_80026DDC, obj(rdram), -147, 0);
    main_sound(rdram, ctx, 0);
    main_sound(rdram, ctx, 1);
    view_shake(rdram, ctx, 10, 13);
    flash_and_collapse(rdram, ctx, 4);
}

ZRV_FUNC void func_80025DDC(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    call1(rdram, ctx, func_800061DC, 10);
    turn_to_opponent(rdram, ctx);
    func_8006E0EC(rdram, ctx);
    burst_table(rdram, ctx, int32_t(0x803E63E8));
}

ZRV_FUNC void func_80025E80(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    func_8006E0EC(rdram, ctx);
    restart(rdram, ctx, int32_t(0x80025ED8));
}

ZRV_FUNC void func_80025ED8(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    call1(rdram, ctx, func_800061DC, 10);
    burst_table(rdram, ctx, int32_t(0x803E63E0));
}

ZRV_FUNC void func_80025F60(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    voice(rdram, ctx, 9);
    start(rdram, ctx, 10, int32_t(0x80025FD0));
    sleep(rdram, ctx, 18);
    hide(rdram, obj(rdram));
    idle(rdram, ctx);
}

// The burst effect object over the fighter, turned the other way; its
// second section three times, then the rest with two sounds.
ZRV_FUNC void func_80025FD0(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    set_word(rdram, kProcWord440, obj(rdram));
    const gpr effect = image_from_script(rdram, ctx, obj(rdram));
    place_on(rdram, ctx, word(rdram, kProcWord440), effect);
    turn_around(rdram, ctx, effect);
    MEM_H(GameObject::sort_key, effect) = 81;
    MEM_H(GameObject::pos_y, effect) = MEM_H(GameObject::pos_y, effect) - 3;
    insert(rdram, ctx, effect);
    main_sound(rdram, ctx, 32);
    run(rdram, ctx, 5);
    set_word(rdram, kProcWord440, script(rdram));
    set_word(rdram, kProcWord444, 3);
    do {
        set_script(rdram, word(rdram, kProcWord440));
        run(rdram, ctx, 5);
        set_word(rdram, kProcWord444, SUB32(word(rdram, kProcWord444), 1));
    } while (word(rdram, kProcWord444) != 0);
    run(rdram, ctx, 5);
    sleep(rdram, ctx, 6);
    main_sound(rdram, ctx, 33);
    run(rdram, ctx, 6);
    idle(rdram, ctx);
}
