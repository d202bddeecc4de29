// The flash reaction and its two companion processes: a companion that
// alternates the flash palette with the fighter's own every three ticks
// with a sound every twelve cycles, and an image that follows the fighter
// while the companion flashes. A repeated hit while a companion serves the
// fighter ends its flashing after the running cycle and turns the reaction
// on the attacker.
#include "game/common/game_addresses.h"
#include "game/common/game_data.h"
#include "game/common/stack_frame.h"
#include "game/fighters/fighter_access.h"
#include "game/hits/reaction_steps.h"
#include "recompiled/funcs.h"

using namespace recompiled::game;
using namespace recompiled::game::reaction;
using namespace recompiled::game::data;

namespace {

constexpr int32_t kFighterProcess = 0x440;  // in the companion
constexpr int32_t kCycles = 0x3E8;          // in the companion
constexpr int32_t kCompanion = 0x3E8;       // in the image
constexpr int32_t kFound = 0x420;           // in the fighter process
constexpr uint16_t kFreshCompanion = 292;
constexpr uint16_t kImageKind = 299;
constexpr uint16_t kFlashTag = 26;
constexpr int32_t kObjPaletteSlot = 0x52;

inline void set_tag(uint8_t* rdram, uint16_t tag) { MEM_HU(GameProcess::wait_tag, current_process(rdram)) = tag; }
// Sleeps n with the flashing tag shown.
inline void flash_sleep(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t n) {
    set_tag(rdram, kFlashTag);
    sleep(rdram, ctx, n);
    set_tag(rdram, 0);
}
// Bits 0x100 and 0x8 of the flags of the companion's opponent object.
inline gpr held_opponent(uint8_t* rdram) {
    return MEM_W(GameProcess::opponent, MEM_W(kCompanion, current_process(rdram)));
}

using Frame = StackFrame<0x20, 1>;

}  // namespace

// The reaction: starts the companion, or when one serves the fighter
// already, shortens it to its running cycle and restarts the opponent at
// this routine. Never returns.
ZRV_FUNC void func_80052EE0(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    Frame::enter(rdram, ctx);
    call2(rdram, ctx, func_800054A8, 1, 0);
    entry(rdram, ctx, 0, 0, 0, 0);
    func_8007F628(rdram, ctx);
    if (uint32_t(ctx->r2) != kYes) {
        call2(rdram, ctx, func_8005A380, kFreshCompanion, int32_t(0x80053164));
        MEM_W(kFighterProcess, ctx->r2) = S32(current_process(rdram));
    } else {
        MEM_W(kCycles, MEM_W(kFound, current_process(rdram))) = 1;
        call2(rdram, ctx, func_8006D730, 0, int32_t(0x80052EE0));
    }
    speed(rdram, ctx, 0x33333);
    call2(rdram, ctx, func_8000D98C, 4, 32);
    control(rdram, ctx);
}

// The companion: 20 or 40 cycles of the flash palette and the own one,
// three ticks each. Ends its process.
ZRV_FUNC void func_80053164(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    Frame::enter(rdram, ctx);
    const uint16_t kind = S32(current_owner(rdram)) == MEM_W(0, fighter_object_p1) ? 293 : 294;
    const gpr other = find_other_process(rdram, ctx, kind);
    if (other != 0 && MEM_W(kFighterProcess, other) == MEM_W(kFighterProcess, current_process(rdram))) {
        func_8005A69C(rdram, ctx);
        return;
    }
    const gpr self = current_process(rdram);
    MEM_HU(GameProcess::kind, self) = kind;
    const gpr fighter = MEM_W(kFighterProcess, self);
    MEM_W(GameProcess::opponent, self) = MEM_W(GameProcess::opponent, fighter);
    MEM_W(GameProcess::opponent_process, self) = MEM_W(GameProcess::opponent_process, fighter);
    call2(rdram, ctx, func_8005A380, kImageKind, int32_t(0x80052FA0));
    MEM_W(kCompanion, ctx->r2) = S32(current_process(rdram));
    // The creation leaves the control bits (+0x3FA) as the record's last
    // user left them; a record never used before holds 0 here, so 20.
    func_8006CD44(rdram, ctx);
    set_word(rdram, kCycles, uint32_t(ctx->r2) == kYes ? 40 : 20);
    // s0: the sound countdown.
    ctx->r16 = 1;
    do {
        call2(rdram, ctx, func_8006D5DC, flash_palette, S32(current_owner(rdram)));
        const gpr p = MEM_W(kFighterProcess, current_process(rdram));
        MEM_HU(GameProcess::control_bits, p) = uint16_t(MEM_HU(GameProcess::control_bits, p) | 0x20);
        flash_sleep(rdram, ctx, 3);
        func_80073AF8(rdram, ctx);
        flash_sleep(rdram, ctx, 3);
        ctx->r16 = SUB32(ctx->r16, 1);
        if (ctx->r16 == 0) {
            call2(rdram, ctx, func_800058B0, 12, 23);
            ctx->r16 = 12;
        }
    } while (count_down(rdram, kCycles) != 0);
    func_80073AF8(rdram, ctx);
    sleep(rdram, ctx, 2);
    func_8005A69C(rdram, ctx);
}

// The image beside the fighter while its companion flashes, then its
// closing animation. Ends its process.
ZRV_FUNC void func_80052FA0(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    Frame::enter(rdram, ctx);
    // s0: the fighter object, the owner before the image takes its place.
    ctx->r16 = current_owner(rdram);
    MEM_W(0x10, ctx->r29) = 1;
    ctx->r4 = S64(image_frame);
    ctx->r5 = S64(image_param);
    ctx->r6 = 0;
    ctx->r7 = 0;
    func_8006DBC8(rdram, ctx);
    gpr o = ctx->r2;
    MEM_HU(GameObject::width, o) = MEM_HU(SpriteFrame::width, image_frame);
    MEM_HU(GameObject::height, o) = MEM_HU(SpriteFrame::height, image_frame);
    ctx->r4 = S64(MEM_W(GameObject::create_param, o));
    ctx->r5 = S64(MEM_W(SpriteFrame::image, image_frame));
    ctx->r6 = MEM_HU(kObjPaletteSlot, o);
    ctx->r7 = 1;
    func_80080538(rdram, ctx);
    o = current_owner(rdram);
    MEM_HU(kObjPaletteSlot, o) = uint16_t(ctx->r2);
    MEM_HU(0x1C, o) = 85;
    call2(rdram, ctx, func_8000126C, S32(o), object_list);
    set_word(rdram, GameProcess::anim_cursor, image_script);
    frame_period(rdram, ctx, 4);
    do {
        o = current_owner(rdram);
        MEM_H(GameObject::pos_x, o) = MEM_H(GameObject::pos_x, ctx->r16);
        MEM_H(GameObject::pos_y, o) = MEM_H(GameObject::pos_y, ctx->r16);
        call3(rdram, ctx, func_8000DD3C, S32(o), -46, 26);
        tick(rdram, ctx);
        MEM_HU(GameObject::draw_flags, ctx->r16) = uint16_t((MEM_HU(GameObject::draw_flags, ctx->r16) & 0xFF) | 0x0001 | 0x8000);
        const gpr held = held_opponent(rdram);
        MEM_W(GameObject::flags, held) = S32(uint32_t(MEM_W(GameObject::flags, held)) | 0x108);
        sleep(rdram, ctx, 1);
    } while (MEM_HU(GameProcess::wait_tag, MEM_W(kCompanion, current_process(rdram))) == kFlashTag);
    const gpr held = held_opponent(rdram);
    MEM_W(GameObject::flags, held) = S32(uint32_t(MEM_W(GameObject::flags, held)) & ~0x108u);
    MEM_HU(GameObject::draw_flags, ctx->r16) = uint16_t(MEM_HU(GameObject::draw_flags, ctx->r16) & ~0x0001);
    set_word(rdram, GameProcess::anim_cursor, image_script);
    func_8000D1A4(rdram, ctx);
    call1(rdram, ctx, func_8000E59C, 3);
    o = current_owner(rdram);
    call1(rdram, ctx, func_80002C14, MEM_HU(0x40, o));
    call2(rdram, ctx, func_80001730, S32(current_owner(rdram)), object_list);
    func_8005A69C(rdram, ctx);
}
