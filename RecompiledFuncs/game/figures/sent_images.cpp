// Fighter routines that send an image at the opponent from a process of
// its own: a sliding copy of the fighter that turns the opponent through
// two reactions, and a piece animated in step with the fighter and thrown
// in an arc that homes onto the opponent.
#include "game/common/game_data.h"
#include "game/fighters/reaction_routine_steps.h"

using namespace recompiled::game;
using namespace recompiled::game::rsteps;
using namespace recompiled::game::data;

namespace {

constexpr int32_t kSlideDistance = 141;
constexpr int32_t kThrowSpeed = 0x434;

void hand_opponent(uint8_t* rdram, gpr child) {
    if (S32(child) != 0) {
        MEM_W(GameProcess::opponent, child) = opp_obj(rdram);
        MEM_W(GameProcess::opponent_process, child) = opp_proc(rdram);
    }
}

void add_word(uint8_t* rdram, gpr object, int32_t offset, int32_t amount) {
    MEM_W(offset, object) = ADD32(MEM_W(offset, object), amount);
}

}  // namespace

ZRV_FUNC void func_80025560(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    Keep<2>::enter(rdram, ctx);
    ctx->r17 = obj(rdram);  // s1
    func_80026E34(rdram, ctx);
    select(rdram, ctx, 1, 2);
    run(rdram, ctx, 5);
    select(rdram, ctx, 1, 4);
    set_word(rdram, kProcWord444, script(rdram));
    const gpr image = image_from_script(rdram, ctx, ctx->r17);
    insert(rdram, ctx, image);
    set_word(rdram, kProcWord440, image);
    set_obj(rdram, ctx->r17);
    place_on(rdram, ctx, ctx->r17, image);
    move_by(rdram, ctx, image, -25, -13);
    char_sound(rdram, ctx, 6);
    hand_opponent(rdram, start(rdram, ctx, 10, int32_t(0x800256AC)));
    char_sound(rdram, ctx, 7);
    pieces::for_opponent(rdram, ctx, func_8006E0EC);
    sleep(rdram, ctx, 144);
    func_80026FC4(rdram, ctx);
    restart(rdram, ctx, base_routine);
}

// The slide: toward the opponent until 141 or less from it, set exactly
// 141 off, then the two reactions and the image's last sections.
ZRV_FUNC void func_800256AC(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    Keep<1>::enter(rdram, ctx);
    ctx->r16 = word(rdram, kProcWord440);  // s0: the image
    set_obj(rdram, ctx->r16);
    MEM_H(GameObject::sort_key, ctx->r16) = 81;
    set_script(rdram, word(rdram, kProcWord444));
    run(rdram, ctx, 3);
    call3(rdram, ctx, func_8007F27C, ctx->r16, 104857, 0);
    call1(rdram, ctx, func_8000E13C, 6);
    for (;;) {
        sleep(rdram, ctx, 1);
        func_8000E184(rdram, ctx);
        const int32_t dx = MEM_H(GameObject::pos_x, ctx->r16) - MEM_H(GameObject::pos_x, opp_obj(rdram));
        if ((dx < 0 ? -dx : dx) <= kSlideDistance) {
            break;
        }
    }
    MEM_W(GameObject::vel_x, ctx->r16) = 0;
    MEM_W(GameObject::vel_y, ctx->r16) = 0;
    place_on(rdram, ctx, opp_obj(rdram), ctx->r16);
    move_by(rdram, ctx, ctx->r16, -kSlideDistance, 0);
    react(rdram, ctx, int32_t(0x800257F0));
    call2(rdram, ctx, func_8000E0C0, 5, 13);
    react(rdram, ctx, int32_t(0x80025870));
    set_script(rdram, word(rdram, kProcWord444));
    skip_section(rdram, ctx);
    skip_section(rdram, ctx);
    run(rdram, ctx, 4);
    release(rdram, ctx, ctx->r16);
    idle(rdram, ctx);
}

ZRV_FUNC void func_800257F0(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    turn_to_opponent(rdram, ctx);
    voice(rdram, ctx, 9);
    call1(rdram, ctx, func_8000D12C, 32);
    run(rdram, ctx, 4);
    idle(rdram, ctx);
}

// The opponent in the attacker's animation table, put below its floor
// pose.
ZRV_FUNC void func_80025870(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    Keep<1>::enter(rdram, ctx);
    start(rdram, ctx, kSideProcess, int32_t(0x80025838));
    ctx->r16 = MEM_W(GameObject::anim_base, opp_obj(rdram));  // s0: the attacker's base
    helper(rdram, ctx, 44);
    view_shake(rdram, ctx, 12, 12);
    main_sound(rdram, ctx, 35);
    call2(rdram, ctx, func_8000D98C, 4, 4);
    MEM_W(GameObject::anim_base, obj(rdram)) = ctx->r16;
    select(rdram, ctx, 1, 5);
    step(rdram, ctx);
    MEM_H(GameObject::pos_y, obj(rdram)) = MEM_H(0, floor_y);
    move_by(rdram, ctx, obj(rdram), -134, -122);
    call2(rdram, ctx, func_8005A570, 8, 0xFFFF);
    call2(rdram, ctx, func_8005A570, 11, 0xFFFF);
    idle(rdram, ctx);
}

ZRV_FUNC void func_80025838(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    call1(rdram, ctx, func_80042934, 1);
    sleep(rdram, ctx, 4);
    call1(rdram, ctx, func_80042934, 1);
    end_process(rdram, ctx);
}

ZRV_FUNC void func_8002595C(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    Keep<4>::enter(rdram, ctx);
    ctx->r19 = obj(rdram);  // s3
    func_80026E34(rdram, ctx);
    call1(rdram, ctx, func_8000D0B4, 2);
    set_word(rdram, kProcWord444, script(rdram));
    const gpr piece = piece_from(rdram, ctx, frame_at_script(rdram, ctx->r19), ctx->r19);
    set_word(rdram, kProcWord440, piece);
    insert(rdram, ctx, piece);
    set_obj(rdram, ctx->r19);
    place_with(rdram, ctx, piece, ctx->r19);
    select(rdram, ctx, 1, 2);
    func_80025D1C(rdram, ctx);
    func_80025D1C(rdram, ctx);
    const gpr thrown = word(rdram, kProcWord440);
    const gpr record = ADD32(MEM_W(GameObject::anim_base, thrown), MEM_W(0, word(rdram, kProcWord444)));
    call2(rdram, ctx, func_8006D5DC, MEM_W(SpriteFrame::palette_source, record), thrown);
    do {
        func_80025D1C(rdram, ctx);
    } while (MEM_W(0, script(rdram)) != 0);
    char_sound(rdram, ctx, 6);
    hand_opponent(rdram, start(rdram, ctx, 256, int32_t(0x80025B10)));
    sleep(rdram, ctx, 144);
    func_80026FC4(rdram, ctx);
    restart(rdram, ctx, base_routine);
}

// One lockstep frame: a step of the fighter and a step of the piece along
// its own script in +0x444, then 4 ticks. The fighter keeps the position
// its step reached (read: kept after that step, else the loop of its
// caller could not end).
ZRV_FUNC void func_80025D1C(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    step(rdram, ctx);
    const gpr fighter = obj(rdram);
    const gpr position = script(rdram);
    set_obj(rdram, word(rdram, kProcWord440));
    set_script(rdram, word(rdram, kProcWord444));
    call1(rdram, ctx, func_8000E20C, obj(rdram));
    set_word(rdram, kProcWord444, script(rdram));
    set_obj(rdram, fighter);
    set_script(rdram, position);
    sleep(rdram, ctx, 4);
}

// The throw: up in an arc with a pull back, a slowing fall, then 16 ticks
// homing onto the opponent's x, 74 above the floor line.
ZRV_FUNC void func_80025B10(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    Keep<2>::enter(rdram, ctx);
    ctx->r16 = word(rdram, kProcWord440);  // s0: the piece
    set_obj(rdram, ctx->r16);
    set_script(rdram, word(rdram, kProcWord444));
    call1(rdram, ctx, func_8006D228, self(rdram));
    const bool left_of = (S32(ctx->r2) & 0xFFFF) == 0x8000;
    set_word(rdram, kThrowSpeed, left_of ? 314572 : -314572);
    set_word(rdram, kProcWord444, left_of ? -26214 : 26214);
    MEM_W(GameObject::vel_x, ctx->r16) = word(rdram, kThrowSpeed);
    sleep(rdram, ctx, 4);
    MEM_W(GameObject::vel_y, ctx->r16) = -389939;
    func_80025DB4(rdram, ctx);
    int32_t v;
    for (;;) {
        add_word(rdram, ctx->r16, GameObject::vel_x, word(rdram, kProcWord444));
        v = ADD32(MEM_W(GameObject::vel_y, ctx->r16), 13926);
        if (v >= 0) {
            break;
        }
        MEM_W(GameObject::vel_y, ctx->r16) = v;
        func_80025DB4(rdram, ctx);
    }
    MEM_W(GameObject::vel_y, ctx->r16) = v;
    set_word(rdram, kProcWord444, 10);
    do {
        func_80025DB4(rdram, ctx);
        add_word(rdram, ctx->r16, GameObject::vel_x, word(rdram, kProcWord444));
        add_word(rdram, ctx->r16, GameObject::vel_y, 27852);
        set_word(rdram, kProcWord444, SUB32(word(rdram, kProcWord444), 1));
    } while (word(rdram, kProcWord444) != 0);
    MEM_W(GameObject::vel_x, ctx->r16) = 0;
    MEM_W(GameObject::vel_y, ctx->r16) = 0;
    const int32_t dx = MEM_H(GameObject::pos_x, opp_obj(rdram)) - MEM_H(GameObject::pos_x, ctx->r16);
    const int32_t dy = MEM_H(0, floor_y) - MEM_H(GameObject::pos_y, ctx->r16) - 74;
    MEM_W(GameObject::vel_x, ctx->r16) = S32(U32(dx) << 16) / 16;
    MEM_W(GameObject::vel_y, ctx->r16) = S32(U32(dy) << 16) / 16;
    call1(rdram, ctx, func_8000E13C, 3);
    for (ctx->r17 = 16; ctx->r17 != 0; ctx->r17 = ctx->r17 - 1) {  // s1 counts the homing ticks
        func_80025DB4(rdram, ctx);
    }
    react(rdram, ctx, int32_t(0x80025ED8));
    release(rdram, ctx, ctx->r16);
    end_process(rdram, ctx);
}

ZRV_FUNC void func_80025DB4(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    func_8000E184(rdram, ctx);
    sleep(rdram, ctx, 1);
}
