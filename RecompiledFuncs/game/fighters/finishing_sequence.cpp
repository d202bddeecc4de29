// The finishing sequence: the winner records the result and strikes a
// pose; the beaten opponent vanishes in an effect, is replaced by an effect
// object, and comes back for a last animation only when its player holds
// exactly the four buttons (or, for the computer, by chance).
#include "game/common/game_addresses.h"
#include "game/common/game_data.h"
#include "game/common/process_restart.h"
#include "game/common/stack_frame.h"
#include "game/moves/move_steps.h"
#include "recompiled/funcs.h"

using namespace recompiled::game;
using namespace recompiled::game::steps;
using namespace recompiled::game::data;

namespace {

constexpr int32_t kProcMarked = 0x3E8;
constexpr int32_t kProcTickMark = 0x414;
constexpr int32_t kProcFighter = 0x440;
constexpr int32_t kProcTicks = 0x444;
constexpr uint32_t kShown = 0x10;
constexpr uint32_t kHidden = 0x20;
constexpr int32_t kBankTable = int32_t(0x800AB060);
constexpr uint32_t kFourButtons = 0xF0;

void bank0_sound(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t n) {
    ctx->r4 = n;
    ctx->r5 = 0;
    func_800054A8(rdram, ctx);
}
void hide(uint8_t* rdram, gpr object) {
    MEM_W(GameObject::flags, object) = (MEM_W(GameObject::flags, object) & ~kShown) | kHidden;
}
void park(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    func_8006D628(rdram, ctx);
}

}  // namespace

// The winner: marks the opponent's marker process, the result pose, the
// beaten opponent's routine, the announcement; then the process continues
// at 0x8005C300. Never returns.
ZRV_FUNC void func_80073E58(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    ctx->r4 = own_object(rdram);
    func_80050420(rdram, ctx);
    ctx->r4 = MEM_W(GameProcess::opponent, current(rdram)) == MEM_W(0, fighter_object_p1) ? 293 : 294;
    ctx->r5 = 0xFFFF;
    func_8005A614(rdram, ctx);
    if (ctx->r2 != 0) {
        MEM_W(kProcMarked, ctx->r2) = 1;
    }
    func_80073F28(rdram, ctx);
    ctx->r4 = 0;
    ctx->r5 = S64(beaten_entry);
    func_8006D730(rdram, ctx);
    sleep(rdram, ctx, 80);
    func_80026FC4(rdram, ctx);
    func_8000F9B0(rdram, ctx);
    restart_current_process(rdram, ctx, base_routine);
}

// Result code 5 and the pose: the first frame of animation 0 of set 0 for
// 32 ticks.
ZRV_FUNC void func_80073F28(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    ctx->r4 = 5;
    func_80026E84(rdram, ctx);
    ctx->r4 = 0;
    ctx->r5 = 0;
    func_8000DA0C(rdram, ctx);
    sleep(rdram, ctx, 32);
    StackFrame<0x18, 0>::leave(rdram, ctx);
}

// The beaten opponent (in its own process): vanishes into an effect object
// of its character's bank; comes back for 96 ticks when its player holds
// exactly 0x10, 0x20, 0x40 and 0x80 (a computer-driven one with a chance
// of 15 %) and the result is still 5; otherwise parks for good. Reading:
// the process's own object is the effect object from its creation until
// the comeback, which gives it back the fighter. Never returns.
ZRV_FUNC void func_80073F5C(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x20, 2>::enter(rdram, ctx);
    ctx->r16 = own_object(rdram);  // the fighter's object
    bank0_sound(rdram, ctx, 140);
    MEM_W(kProcFighter, current(rdram)) = S32(ctx->r16);
    ctx->r4 = 30;
    func_8002A820(rdram, ctx);
    sleep(rdram, ctx, 8);
    hide(rdram, ctx->r16);

    ctx->r4 = 0;
    ctx->r5 = 78;
    func_8000F910(rdram, ctx);
    ctx->r8 = current(rdram);
    MEM_W(GameProcess::anim_cursor, ctx->r8) = ADD32(MEM_W(GameObject::anim_base, ctx->r16), MEM_W(0, MEM_W(GameProcess::anim_cursor, ctx->r8)));
    ctx->r17 = MEM_W(GameProcess::anim_cursor, ctx->r8);  // the frame record
    effect_from_frame(rdram, ctx, ctx->r16, ctx->r17);
    ctx->r17 = ctx->r2;  // the effect object from here on
    ctx->r4 = MEM_HU(GameObject::character, ctx->r16);
    ctx->r5 = S64(kBankTable);
    func_8001A1F8(rdram, ctx);
    MEM_H(GameObject::pos_x, ctx->r17) = MEM_H(GameObject::pos_x, ctx->r16);
    MEM_H(GameObject::pos_y, ctx->r17) = SUB32(MEM_H(0, floor_y), MEM_H(GameObject::frame_h, ctx->r17));
    ctx->r4 = ctx->r17;
    ctx->r5 = S64(object_list);
    func_8000126C(rdram, ctx);

    sleep(rdram, ctx, 40);
    bank0_sound(rdram, ctx, 141);
    sleep(rdram, ctx, 8);
    ctx->r4 = ctx->r16;
    ctx->r5 = kFourButtons;
    ctx->r6 = kFourButtons;
    func_8004EA64(rdram, ctx);
    if (U32(ctx->r2) != kYes) {
        func_8006CD44(rdram, ctx);
        if (U32(ctx->r2) == kYes) {
            park(rdram, ctx);
            return;
        }
        ctx->r4 = 150;
        func_8006E50C(rdram, ctx);
        if (U32(ctx->r2) != kYes) {
            park(rdram, ctx);
            return;
        }
    }
    if (MEM_H(0, sequence_cue) != 5) {
        park(rdram, ctx);
        return;
    }

    MEM_W(GameProcess::owner, current(rdram)) = S32(ctx->r16);
    MEM_H(0, comeback_flag) = 1;
    ctx->r4 = 442;
    func_8008AC9C(rdram, ctx);
    MEM_H(GameObject::pos_y, ctx->r16) = MEM_H(GameProcess::floor, current(rdram));
    ctx->r4 = 30;
    func_8002A820(rdram, ctx);
    sleep(rdram, ctx, 8);
    MEM_W(GameObject::flags, ctx->r16) = MEM_W(GameObject::flags, ctx->r16) & ~kHidden;
    hide(rdram, ctx->r17);
    MEM_W(kProcTicks, current(rdram)) = 96;
    ctx->r4 = 6;
    func_8000E13C(rdram, ctx);
    ctx->r4 = 0;
    ctx->r5 = 37;
    func_8000F910(rdram, ctx);
    if (MEM_HU(GameObject::character, ctx->r16) == 7 || MEM_HU(GameObject::character, ctx->r16) == 8) {
        func_8005C064(rdram, ctx);
    }
    do {
        MEM_H(kProcTickMark, current(rdram)) = 2;
        sleep(rdram, ctx, 1);
        MEM_H(kProcTickMark, current(rdram)) = 0;
        func_8000E184(rdram, ctx);
        ctx->r8 = current(rdram);
        MEM_W(kProcTicks, ctx->r8) = ADD32(MEM_W(kProcTicks, ctx->r8), -1);
    } while (MEM_W(kProcTicks, current(rdram)) != 0);
    hide(rdram, ctx->r16);
    ctx->r4 = 51;
    func_8002A820(rdram, ctx);
    MEM_W(kProcFighter, ctx->r2) = S32(0xFFF00010);
    park(rdram, ctx);
}
