// The rising carry: the fighter with file 7's animations rises off its
// level line with its attached object, turns upside down, comes down
// through the floor while the opponent bursts into pieces, and is put back
// at the opponent's place.
#include "game/common/game_data.h"
#include "game/fighters/reaction_routine_steps.h"

using namespace recompiled::game;
using namespace recompiled::game::rsteps;
using namespace recompiled::game::data;

namespace {

// Kept apart from +0x440 because both countdowns run in the same loop: the sound pair there, the
// effects here.
constexpr int32_t kEffectCountdown = 0x3DC;

// Height of the object over the floor line. Y grows downward, so the result is positive above the
// line and negative below: floor 200 and y 92 give 108, y 308 gives -108.
int32_t above_level_line(uint8_t* rdram) {
    return MEM_H(GameProcess::floor, self(rdram)) - MEM_H(GameObject::pos_y, obj(rdram));
}

}  // namespace

// One tick of the carry: the attached object follows, the sound pair every
// 32 ticks, an animation tick.
ZRV_FUNC void func_800237E0(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    place_on(rdram, ctx, obj(rdram), word(rdram, GameProcess::attached));
    sleep(rdram, ctx, 1);
    // The caller must start this count at 1 or more. A start of 1 sounds the pair on the first
    // tick and then every 32; a start of 0 would step to -1 and miss the test.
    set_word(rdram, kProcWord440, SUB32(word(rdram, kProcWord440), 1));
    if (word(rdram, kProcWord440) == 0) {
        set_word(rdram, kProcWord440, 32);
        func_80023850(rdram, ctx);
    }
    func_8000E184(rdram, ctx);
}

ZRV_FUNC void func_80023850(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    char_sound(rdram, ctx, 29);
    char_sound(rdram, ctx, 30);
}

// Runs the whole action in one process: opening sections, rise, fall to the floor, slower sinking,
// then the restoring of everything changed. func_800237E0 supplies the sleep of each loop, so a
// loop without it would never let other processes run.
ZRV_FUNC void func_80023270(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    Keep<2>::enter(rdram, ctx);
    ctx->r17 = obj(rdram);  // s1: the object
    func_80026E34(rdram, ctx);
    ctx->r16 = MEM_W(GameObject::anim_base, ctx->r17);  // s0: the kept base
    load_file(rdram, ctx, 7);
    func_80026E20(rdram, ctx);
    call2(rdram, ctx, func_8000DA0C, 0, 0);
    sleep(rdram, ctx, 32);
    func_80023850(rdram, ctx);
    call2(rdram, ctx, func_8000E0C0, 2, 16);
    call2(rdram, ctx, func_8000E0C0, 1, 16);
    func_80023850(rdram, ctx);
    call1(rdram, ctx, func_8000D12C, 0);
    call2(rdram, ctx, func_8000E0C0, 1, 16);
    func_80023850(rdram, ctx);
    call1(rdram, ctx, func_8000D12C, 0);
    skip_section(rdram, ctx);

    set_word(rdram, kProcWord440, 1);
    call1(rdram, ctx, func_8000E13C, 2);
    // Speeds and accelerations are in 1/65536 pixel, so this is about 0.106 pixel a tick gained
    // upward each tick. The loop ends once the object is at least 108 above the line.
    MEM_W(GameObject::accel_y, ctx->r17) = -6963;
    do {
        func_800237E0(rdram, ctx);
    } while (above_level_line(rdram) < 108);
    call1(rdram, ctx, func_8003DB54, ctx->r17);
    // Taken while the object is up in the air, so that the descent comes down on the opponent.
    MEM_H(GameObject::pos_x, ctx->r17) = MEM_H(GameObject::pos_x, opp_obj(rdram));
    call1(rdram, ctx, func_8000E3A0, ctx->r17);
    call1(rdram, ctx, func_8000E3A0, word(rdram, GameProcess::attached));
    // 222822 / 65536 is 3.4 pixels a tick downward. The drop to the floor line runs at this speed,
    // and the sinking below it at half, 1.7.
    MEM_W(GameObject::vel_y, ctx->r17) = 222822;
    while (MEM_H(GameObject::pos_y, ctx->r17) < MEM_H(GameProcess::floor, self(rdram))) {
        func_800237E0(rdram, ctx);
    }

    // Only this process's sound countdown is set; the reaction uses +0x440 of the opponent's
    // process for its own purposes.
    set_word(rdram, kProcWord440, 20);
    react(rdram, ctx, int32_t(0x8002353C));
    MEM_W(GameObject::vel_y, ctx->r17) = 111411;
    // Starting at 1 makes the first effect on the first tick; the reload then spaces them 22 ticks
    // apart, at ticks 1, 23, 45 and so on, until the object is 108 below the line.
    set_word(rdram, kEffectCountdown, 1);
    do {
        func_800237E0(rdram, ctx);
        set_word(rdram, kEffectCountdown, SUB32(word(rdram, kEffectCountdown), 1));
        if (word(rdram, kEffectCountdown) == 0) {
            const gpr effect = helper(rdram, ctx, 35);
            MEM_W(GameProcess::owner, effect) = opp_obj(rdram);
            set_word(rdram, kEffectCountdown, 22);
        }
    } while (above_level_line(rdram) >= -107);
    do {
        func_800237E0(rdram, ctx);
    } while (above_level_line(rdram) >= -308);
    call1(rdram, ctx, func_8008AC9C, 284);
    call1(rdram, ctx, func_8008AC9C, 285);

    func_8006D288(rdram, ctx);
    MEM_W(GameObject::vel_x, ctx->r17) = 0;
    MEM_W(GameObject::vel_y, ctx->r17) = 0;
    // The kept base has to return before the restart, or the base routine would animate from file
    // 7.
    MEM_W(GameObject::anim_base, ctx->r17) = ctx->r16;
    func_8006C3B0(rdram, ctx);
    call1(rdram, ctx, func_80050420, ctx->r17);
    hide(rdram, ctx->r17);
    func_8006D9E8(rdram, ctx);
    // The object ended more than 300 pixels under the floor, so its height is reset; its x is
    // still based on the one taken from the opponent.
    MEM_H(GameObject::pos_y, ctx->r17) = MEM_H(GameProcess::floor, self(rdram));
    func_80047D50(rdram, ctx);
    func_80026FC4(rdram, ctx);
    restart(rdram, ctx, base_routine);
}

// The opponent bursts into the pieces of animation 81, each a process
// living 10 ticks longer than the one before, and sinks in steps of 8.
ZRV_FUNC void func_8002353C(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    Keep<1>::enter(rdram, ctx);
    view_shake(rdram, ctx, 6, 32);
    func_8006C3B0(rdram, ctx);
    // piece_from makes each new piece the process's object, so the opponent's own object is saved
    // here. The pieces also take their position from this word.
    set_word(rdram, kProcWord440, obj(rdram));
    hide(rdram, obj(rdram));
    select(rdram, ctx, 0, 81);
    // Used here as a plain counter for the sort keys: 10 for the first piece, 9 for the next, and
    // so on down.
    set_word(rdram, GameProcess::tick_hook, 10);
    set_word(rdram, kProcWord444, 16);
    // The list holds frame offsets from the animation base and ends at a zero word; an empty list
    // makes no pieces.
    for (ctx->r16 = script(rdram); MEM_W(0, ctx->r16) != 0; ctx->r16 = ADD32(ctx->r16, 4)) {
        const gpr source = obj(rdram);
        const gpr piece = piece_from(rdram, ctx, ADD32(MEM_W(GameObject::anim_base, source), MEM_W(0, ctx->r16)), source);
        func_8001A2B0(rdram, ctx);
        MEM_H(GameObject::sort_key, piece) = word(rdram, GameProcess::tick_hook);
        set_word(rdram, GameProcess::tick_hook, SUB32(word(rdram, GameProcess::tick_hook), 1));
        // The piece routine finds its object, its reference and its lifetime in its own process's
        // words, so they must be set before this call. Lifetimes run 16, 26, 36 and up.
        start(rdram, ctx, kSideProcess, int32_t(0x80023758));
        set_word(rdram, kProcWord444, ADD32(word(rdram, kProcWord444), 10));
    }
    // Has to come before +0x440 is reused as a counter, and before the sinking, which would
    // otherwise move the last piece.
    set_obj(rdram, word(rdram, kProcWord440));
    voice(rdram, ctx, 9);
    set_word(rdram, kProcWord440, 10);
    // Of the ten passes, those with counts 9, 7, 5, 3 and 1 sink the object, 40 in all. With s0
    // starting at 1 and reloaded with 2, the effect comes at 9, 5 and 1.
    ctx->r16 = 1;  // s0: odd counts to the next effect 46
    do {
        sleep(rdram, ctx, 8);
        if ((word(rdram, kProcWord440) & 1) != 0) {
            MEM_H(GameObject::pos_y, obj(rdram)) = MEM_H(GameObject::pos_y, obj(rdram)) + 8;
            ctx->r16 = ctx->r16 - 1;
            if (ctx->r16 == 0) {
                helper(rdram, ctx, 46);
                ctx->r16 = 2;
            }
        }
        func_800053E4(rdram, ctx);
        set_word(rdram, kProcWord440, SUB32(word(rdram, kProcWord440), 1));
    } while (word(rdram, kProcWord440) != 0);
    idle(rdram, ctx);
}

// One piece of the burst, for the ticks in +0x446.
ZRV_FUNC void func_80023758(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    place_with(rdram, ctx, obj(rdram), word(rdram, kProcWord440));
    insert(rdram, ctx, obj(rdram));
    // +0x446 is the low half of the big-endian word at +0x444, where the burst routine counts up
    // the lifetime.
    sleep(rdram, ctx, MEM_HU(0x446, self(rdram)));
    release(rdram, ctx, obj(rdram));
    end_process(rdram, ctx);
}
