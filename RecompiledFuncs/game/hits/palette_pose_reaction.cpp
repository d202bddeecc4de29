// The reaction with animation 85 in the palette its frames ask for, pushed
// back and shaken, with a sound repeater and an effect process that shakes
// an effect object of overlay 11 and starts effect 25 in four waves.
#include "game/common/game_data.h"
#include "game/fighters/reaction_routine_steps.h"

using namespace recompiled::game;
using namespace recompiled::game::rsteps;
using namespace recompiled::game::data;

namespace {

constexpr uint32_t kPaletteLow = 0x80000000;
constexpr uint32_t kPaletteHigh = 0x80600000;
constexpr int32_t kKindPaletteKeys = int32_t(0x800A4FC8);
constexpr int32_t kKind6Palette = int32_t(0x800B9CF4);
constexpr int32_t kEffectImageWord = int32_t(0x803EEED4);

void wave(uint8_t* __restrict rdram, zrv_context* __restrict ctx, uint32_t offset) {
    set_word(rdram, kProcWord444, S32(offset));
    helper(rdram, ctx, 25);
}

}  // namespace

ZRV_FUNC void func_80024910(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    Keep<1>::enter(rdram, ctx);
    ctx->r16 = obj(rdram);  // s0
    start(rdram, ctx, kSideProcess, int32_t(0x800248D0));
    view_shake(rdram, ctx, 6, 48);
    turn_to_opponent(rdram, ctx);
    const gpr child = start(rdram, ctx, kSideProcess, int32_t(0x80024B40));
    if (S32(child) != 0) {
        MEM_W(GameProcess::opponent, child) = opp_obj(rdram);
        MEM_W(GameProcess::opponent_process, child) = opp_proc(rdram);
    }
    select(rdram, ctx, 0, 85);
    func_800249EC(rdram, ctx);
    func_80024AF0(rdram, ctx);
    call3(rdram, ctx, func_8006EBB0, self(rdram), ctx->r16, 0x8000);
    sleep(rdram, ctx, 20);
    call1(rdram, ctx, func_8003DB54, ctx->r16);
    hide(rdram, ctx->r16);
    idle(rdram, ctx);
}

ZRV_FUNC void func_800248D0(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    main_sound(rdram, ctx, 112);
    sleep(rdram, ctx, 64);
    main_sound(rdram, ctx, 112);
    end_process(rdram, ctx);
}

// The palette the current frame names (when it is a palette address), the
// kind's palette, kind 6's special one against kind 6, and one step.
ZRV_FUNC void func_800249EC(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    const gpr object = obj(rdram);
    const uint32_t named = U32(MEM_W(SpriteFrame::palette_source, frame_at_script(rdram, object)));
    if (named >= kPaletteLow && named <= kPaletteHigh) {
        call2(rdram, ctx, func_8006D5DC, S32(named), object);
        MEM_H(GameProcess::control_bits, self(rdram)) = MEM_HU(GameProcess::control_bits, self(rdram)) | 0x20;
    }
    call2(rdram, ctx, func_8001A1F8, MEM_HU(GameObject::character, obj(rdram)), kKindPaletteKeys);
    if (MEM_HU(GameObject::character, obj(rdram)) == 6 && MEM_HU(GameObject::id, obj(rdram)) == 2 &&
        MEM_HU(GameObject::character, opp_obj(rdram)) == 6) {
        call2(rdram, ctx, func_8006D5DC, kKind6Palette, obj(rdram));
    }
    step(rdram, ctx);
}

ZRV_FUNC void func_80024AF0(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    call3(rdram, ctx, func_8006EBB0, self(rdram), obj(rdram), 26214);
    shake_object(rdram, ctx, obj(rdram), 3, 0, 6, 3);
}

// The effect object of overlay 11 on the reacting fighter, shaken and
// played, then four waves of effect 25.
ZRV_FUNC void func_80024B40(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    const gpr fighter = obj(rdram);
    call1(rdram, ctx, func_800061DC, 11);
    const uint32_t kind = MEM_HU(GameObject::character, fighter);
    set_script(rdram, kind == 11 ? int32_t(0x803EB6E0) : pose_script);
    call2(rdram, ctx, func_8006DA14, kEffectImageWord, 0);
    const gpr effect = obj(rdram);
    insert(rdram, ctx, effect);
    place_on(rdram, ctx, fighter, effect);
    MEM_H(GameObject::character, effect) = kind;
    const gpr entry = ADD32(kind_offsets, kind * 4);
    move_by(rdram, ctx, effect, MEM_H(0, entry), MEM_H(2, entry));
    func_80024AF0(rdram, ctx);
    run(rdram, ctx, 8);
    func_80024C50(rdram, ctx);
    func_80024C50(rdram, ctx);
    func_80024C50(rdram, ctx);
    func_80024C50(rdram, ctx);
    idle(rdram, ctx);
}

// Seven effects 25 at fixed offsets in three groups 16 ticks apart.
ZRV_FUNC void func_80024C50(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    wave(rdram, ctx, 0x0010FFF0);
    wave(rdram, ctx, 0x0020FFFC);
    wave(rdram, ctx, 0x0030FFF8);
    sleep(rdram, ctx, 16);
    wave(rdram, ctx, 0x0030FFF2);
    wave(rdram, ctx, 0x0040FFF0);
    sleep(rdram, ctx, 16);
    wave(rdram, ctx, 0x0040FFF8);
    wave(rdram, ctx, 0x0038FFF8);
    sleep(rdram, ctx, 16);
}
