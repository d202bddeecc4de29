// Fighter replacement: the incoming fighter jumps in from the screen edge
// away from the opponent once the outgoing one has landed and takes over
// its player's slot; leaving figures jump off and are counted out per side.
#include "game/common/display_object.h"
#include "game/common/game_addresses.h"
#include "game/common/game_data.h"
#include "game/common/guest_calls.h"
#include "game/common/process_calls.h"
#include "game/common/stack_frame.h"
#include "recompiled/funcs.h"

using namespace recompiled::game;
using namespace recompiled::game::data;

namespace {

constexpr int32_t kOneHealth = int32_t(0x8014C36A);
constexpr int32_t kFull = 166;

struct PlayerSlot {
    int32_t object, process, word, characters[3], health, shown;
};
constexpr PlayerSlot kSlots[] = {
    {fighter_object_p1, fighter_process_p1, fighter_speed_p1,
     {int32_t(0x8016993A), choice_p1, int32_t(0x80169980)}, player_health_p1, int32_t(0x8014C3BC)},
    {fighter_object_p2, fighter_process_p2, fighter_speed_p2,
     {int32_t(0x80169BD8), choice_p2, int32_t(0x80169C50)}, player_health_p2, int32_t(0x8014C3C0)},
};

// Process fields of the incoming fighter.
constexpr int32_t kOutgoing = 0x444;
constexpr int32_t kCountdown = 0x440;  // the outgoing fighter's process on entry
constexpr int32_t kOutgoingProcess = 0x3CC;
constexpr int32_t kFollowUp = 0x438;
constexpr int32_t kFigureOpponent = 0x420;

void jump(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    call3(rdram, ctx, func_8006E1AC, 3, -0x88000, 0x6CCC);
}

int32_t owner(uint8_t* rdram) {
    return MEM_W(GameProcess::owner, current_process(rdram));
}

}  // namespace

// The incoming fighter (owner B) replacing A (+0x444), driven by P (+0x440).
ZRV_FUNC void func_8005B9F0(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    // s0 B, s1 A, s2 the opponent's object.
    int32_t cur = current_process(rdram);
    ctx->r16 = MEM_W(GameProcess::owner, cur);
    ctx->r17 = MEM_W(kOutgoing, cur);
    MEM_H(0, entering) = 0;
    MEM_W(kOutgoingProcess, cur) = MEM_W(kCountdown, cur);
    call2(rdram, ctx, func_8005A614, S32(ctx->r17) == MEM_W(0, kSlots[0].object) ? 293 : 294, 0xFFFF);
    if (ctx->r2 != 0) {
        MEM_W(0x3E8, ctx->r2) = 1;
    }
    call1(rdram, ctx, func_80030D40, S32(ctx->r17));
    ctx->r18 = MEM_W(GameProcess::opponent, current_process(rdram));
    if (ctx->r18 != 0) {
        if (MEM_HU(GameObject::character, ctx->r16) == MEM_HU(GameObject::character, ctx->r18) && (MEM_W(GameObject::flags, ctx->r18) & 0x40) == 0) {
            func_8000FA5C(rdram, ctx);
        } else {
            func_8000F9B0(rdram, ctx);
        }
    }
    MEM_W(GameObject::flags, ctx->r17) = MEM_W(GameObject::flags, ctx->r17) | 0x100;
    MEM_W(GameProcess::owner, current_process(rdram)) = S32(ctx->r17);
    for (;;) {
        func_8006E5CC(rdram, ctx);
        if (ctx->r2 == 0x8000) {
            break;
        }
        sleep_ticks(rdram, ctx, 1);
    }
    MEM_W(GameProcess::owner, current_process(rdram)) = S32(ctx->r16);
    ctx->r7 = 0;
    call3(rdram, ctx, func_80005E94, MEM_HU(GameObject::character, ctx->r16), 0, MEM_W(GameObject::create_param, ctx->r16));
    call2(rdram, ctx, func_8000126C, S32(ctx->r16), object_list);
    call1(rdram, ctx, func_800806E8, MEM_HU(GameObject::resource, ctx->r16));
    MEM_H(0, entering) = 1;
    call2(rdram, ctx, func_800054A8, MEM_HU(GameObject::character, ctx->r16), 1);
    call2(rdram, ctx, func_800054A8, MEM_HU(GameObject::character, ctx->r16), 1);

    // Enter from the edge away from the opponent (from the left without one).
    const int32_t left = MEM_H(0, view_x);
    if (ctx->r18 != 0 && MEM_H(GameObject::pos_x, ctx->r18) - left < 159) {
        MEM_H(GameObject::pos_x, ctx->r16) = left + 319;
        MEM_W(GameObject::vel_x, ctx->r16) = -0x20000;
    } else {
        MEM_H(GameObject::pos_x, ctx->r16) = left;
        MEM_W(GameObject::vel_x, ctx->r16) = 0x20000;
    }
    MEM_H(GameProcess::floor, current_process(rdram)) = MEM_H(GameObject::pos_y, ctx->r16);
    call2(rdram, ctx, func_8000F910, 0, 26);
    call1(rdram, ctx, func_8000D408, S32(ctx->r16));
    MEM_W(kFollowUp, current_process(rdram)) = 0;
    jump(rdram, ctx);

    MEM_W(kCountdown, current_process(rdram)) = 192;
    func_8000FAC0(rdram, ctx);
    for (;;) {
        sleep_ticks(rdram, ctx, 1);
        func_8000E184(rdram, ctx);
        cur = current_process(rdram);
        MEM_W(kCountdown, cur) = MEM_W(kCountdown, cur) - 1;
        const int32_t p = MEM_W(kOutgoingProcess, cur);
        if (MEM_W(kCountdown, cur) == 0 ||
            (MEM_H(GameObject::pos_y, ctx->r17) == MEM_H(GameProcess::floor, p) && MEM_W(GameObject::vel_y, ctx->r17) == 0)) {
            break;
        }
    }

    cur = current_process(rdram);
    const PlayerSlot& slot = kSlots[MEM_HU(GameObject::id, ctx->r16) == 1 ? 0 : 1];
    MEM_W(0, slot.word) = 0;
    MEM_W(GameObject::vel_x, MEM_W(0, slot.object)) = 0;
    const int32_t old_process = MEM_W(0, slot.process);
    MEM_W(0, slot.object) = S32(ctx->r16);
    MEM_W(0, slot.process) = cur;
    for (int32_t c : slot.characters) {
        MEM_H(0, c) = MEM_HU(GameObject::character, ctx->r16);
    }
    const int32_t health = MEM_HU(0, kOneHealth) == 1 ? 1 : kFull;
    MEM_H(0, slot.shown) = health;
    MEM_H(0, slot.health) = health;
    func_8003F6A0(rdram, ctx);
    cur = current_process(rdram);
    MEM_H(GameProcess::kind, cur) = MEM_HU(GameProcess::kind, old_process);
    const int32_t opponent = MEM_W(GameProcess::opponent_process, cur);
    MEM_W(GameProcess::opponent_process, opponent) = cur;
    MEM_W(GameProcess::opponent, opponent) = S32(ctx->r16);
    func_8000419C(rdram, ctx);
    call1(rdram, ctx, func_8004C13C, S32(ctx->r16));
}

// A leaving figure: 64 passes of its animation, a jump off with speed a0,
// then removed and counted out of side a1's byte of the exit counter; the
// side's last figure loads that side's next character.
ZRV_FUNC void func_8005CAF8(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    // s0 the speed, s1 the side.
    // A figure process started without its figure ends at once: every
    // step below works on the figure.
    if (owner(rdram) == 0) {
        func_8005A69C(rdram, ctx);
        return;
    }
    ctx->r16 = ctx->r4;
    ctx->r17 = ctx->r5 & 0xFFFF;
    int32_t cur = current_process(rdram);
    MEM_W(GameProcess::opponent, cur) = MEM_W(kFigureOpponent, cur);
    func_8000FAC0(rdram, ctx);
    MEM_W(kCountdown, current_process(rdram)) = 64;
    do {
        sleep_ticks(rdram, ctx, 1);
        func_8000E184(rdram, ctx);
        cur = current_process(rdram);
        MEM_W(kCountdown, cur) = MEM_W(kCountdown, cur) - 1;
    } while (MEM_W(kCountdown, cur) != 0);
    MEM_W(GameObject::vel_x, owner(rdram)) = S32(ctx->r16);
    MEM_H(GameProcess::floor, current_process(rdram)) = MEM_H(GameObject::pos_y, owner(rdram));
    call2(rdram, ctx, func_8000F910, 0, 27);
    MEM_W(kFollowUp, current_process(rdram)) = 0;
    jump(rdram, ctx);
    call1(rdram, ctx, func_80002C14, MEM_HU(GameObject::palette, owner(rdram)));
    call2(rdram, ctx, func_80001730, owner(rdram), object_list);
    const int32_t left = MEM_HU(0, announcing) - (ctx->r17 == 1 ? 0x100 : 1);
    MEM_H(0, announcing) = left;
    ctx->r7 = 0;
    if (ctx->r17 == 1 && ((left >> 8) & 0xFF) == 0) {
        call3(rdram, ctx, func_80005E94, MEM_HU(0, kSlots[1].characters[1]), 0, colour_area);
    } else if (ctx->r17 != 1 && (left & 0xFF) == 0) {
        call3(rdram, ctx, func_80005E94, MEM_HU(0, kSlots[0].characters[1]), 0, staging);
    }
    call2(rdram, ctx, func_8006D45C, 0x801, 0xFFFF);
    func_8005A69C(rdram, ctx);
}

// The kind-40 figures leave to the left, counted in the low byte.
ZRV_FUNC void func_8005CAB0(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    call2(rdram, ctx, func_8005CAF8, -0x40000, 0);
}

// The kind-41 figures leave to the right, counted in the high byte.
ZRV_FUNC void func_8005CAD4(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    call2(rdram, ctx, func_8005CAF8, 0x40000, 1);
}
