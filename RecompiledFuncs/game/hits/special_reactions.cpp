// Special reactions: the heavy hit whose outcome depends on the arena
// (the arena overlay's routine takes over, or the victim is knocked into
// another arena), the arena change itself (the freeze of every unrelated
// process, the victim's rise and fall, the attacker's re-entry), the stun
// on an animation from the arena overlay and the low recoils that end in a
// bow.
#include "game/common/game_addresses.h"
#include "game/common/game_data.h"
#include "game/common/match_globals.h"
#include "game/common/stack_frame.h"
#include "game/fighters/fighter_access.h"
#include "game/hits/reaction_steps.h"
#include "recompiled/funcs.h"

using namespace recompiled::game;
using namespace recompiled::game::reaction;
using namespace recompiled::game::data;

namespace {

constexpr int32_t kMarker = 0x440;
constexpr uint32_t kArenaHit = 0xEDB00;
constexpr uint32_t kPlainHit = 0xDEDB00;
constexpr int32_t kArenaRoutine7 = int32_t(0x803F0F38);
constexpr int32_t kObjSource0 = 0x58;
constexpr int32_t kObjSource1 = 0x5C;
constexpr int32_t kObjWord34 = 0x34;
constexpr int32_t kStunSounds = 0x3CC;
constexpr uint16_t kKept = 0x8000;

// A row of the arena change: the process's four parameters by arena.
struct Change {
    uint16_t arena;
    int32_t a0, a1, a2, a3;
};
constexpr Change kChanges[] = {
    {0, 228, int32_t(0x803F786C), int32_t(0x803F7964), 1},
    {6, 249, int32_t(0x803F8E80), int32_t(0x803F8A4C), 4},
    {12, 249, int32_t(0x803F35A8), int32_t(0x803F3A6C), 13},
    {20, 249, int32_t(0x803F59C8), int32_t(0x803F5BA0), 25},
    {24, 249, int32_t(0x803F4678), int32_t(0x803F5B04), 20},
};

inline gpr owner(uint8_t* rdram) { return current_owner(rdram); }
inline uint16_t arena(uint8_t* rdram) { return MEM_HU(0, arena_id); }

// The health of the current owner's fighter.
inline uint16_t victim_health(uint8_t* rdram) {
    return MEM_HU(0, S32(owner(rdram)) == MEM_W(0, fighter_object_p1) ? player_health_p1 : player_health_p2);
}

// Process p's kind with bit 15 set (mark) or cleared.
inline void keep(uint8_t* rdram, gpr p, bool on) {
    MEM_HU(GameProcess::kind, p) = on ? uint16_t(MEM_HU(GameProcess::kind, p) | kKept) : uint16_t(MEM_HU(GameProcess::kind, p) & 0x7FFF);
}
inline void keep_found(uint8_t* __restrict rdram, zrv_context* __restrict ctx, uint32_t kind, bool on) {
    const gpr p = find_other_process(rdram, ctx, kind);
    if (p != 0) {
        keep(rdram, p, on);
    }
}

// The flight with the speeds kept (13) at gravity g and period p.
inline void kept_flight(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t vx, int32_t vy, int32_t g, int32_t period) {
    plain_flight(rdram, ctx, vx, vy, g, period, -1);
    func_8000F978(rdram, ctx);
}

// The low recoil's opening: voice and shake, the entry.
inline void recoil_opening(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t index) {
    func_80059908(rdram, ctx);
    entry(rdram, ctx, 0, airborne_flight_entry, index, 0);
}
// The opening, flag 0x4 and the sound.
inline void recoil(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t index, zrv_func_t* sound) {
    recoil_opening(rdram, ctx, index);
    set_flags(rdram, 0x4);
    sound(rdram, ctx);
}

inline bool finishing(uint8_t* rdram) { return MEM_H(0, sequence_cue) == 6; }

using Frame = StackFrame<0x20, 0>;

}  // namespace

// ---- The heavy hit (never returns) ----

ZRV_FUNC void func_80056270(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    Frame::enter(rdram, ctx);
    const uint32_t marker = uint32_t(MEM_W(kMarker, current_process(rdram)));
    const bool special = marker == kArenaHit || marker == kPlainHit;
    entry(rdram, ctx, 0, 0, 4, special ? 0 : corner_push_entry);
    effect(rdram, ctx, 1);
    shake(rdram, ctx, 6, 6);
    func_8000527C(rdram, ctx);
    if (uint32_t(MEM_W(kMarker, current_process(rdram))) == kArenaHit) {
        MEM_HU(0, game_state) = 17;
        switch (arena(rdram)) {
        case 0:
            func_803F1780_s17(rdram, ctx);
            return;
        case 7:
            LOOKUP_FUNC(kArenaRoutine7)(rdram, ctx);
            return;
        case 10:
            MEM_HU(0, game_state) = 18;
            func_803F157C_s16(rdram, ctx);
            return;
        case 12:
            func_803F1028_s06(rdram, ctx);
            return;
        case 17:
            func_803F1098_s09(rdram, ctx);
            return;
        case 25:
            func_803F18B4_s02(rdram, ctx);
            return;
        default:
            break;
        }
    }
    func_80051DD0(rdram, ctx);
    if (uint32_t(ctx->r2) == kYes && arena(rdram) == 3 && MEM_HU(0, round_over) == 1) {
        func_803F1468_s08(rdram, ctx);
        return;
    }
    voice(rdram, ctx, 2);
    if (MEM_HU(0, game_state) != 1 && victim_health(rdram) != 0 && find_other_process(rdram, ctx, 33) == 0 &&
        find_other_process(rdram, ctx, 53) == 0 && find_other_process(rdram, ctx, 37) == 0) {
        for (const Change& c : kChanges) {
            if (c.arena == arena(rdram)) {
                ctx->r4 = c.a0;
                ctx->r5 = S64(c.a1);
                ctx->r6 = S64(c.a2);
                ctx->r7 = c.a3;
                func_80058CF4(rdram, ctx);
                return;
            }
        }
    }
    side_process(rdram, ctx, 14);
    plain_flight(rdram, ctx, 0x19999, int32_t(0xFFF5CCCD), 0x5199, 5, 30);
    func_80058780(rdram, ctx);
}

// ---- The arena change ----

// The victim's side: the freeze, a rise and a fall into the new arena, the
// attacker sent to re-enter; ends in the get-up. Never returns.
ZRV_FUNC void func_80058CF4(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    using Victim = StackFrame<0x20, 1>;
    Victim::enter(rdram, ctx);
    ctx->r16 = owner(rdram);
    MEM_HU(0, meter_burst_block) = 1;
    func_80058EA4(rdram, ctx);
    call2(rdram, ctx, func_8006D3B4, MEM_W(GameProcess::opponent_process, current_process(rdram)), idle_entry);
    func_8006CA64(rdram, ctx);
    speed(rdram, ctx, 0xCCCC);
    MEM_W(GameObject::vel_y, ctx->r16) = int32_t(0xFFF0B334);
    MEM_W(GameObject::accel_y, ctx->r16) = 0x4ACC;
    call2(rdram, ctx, func_8000F910, 0, 30);
    frame_period(rdram, ctx, 15);
    do {
        sleep(rdram, ctx, 1);
        tick(rdram, ctx);
    } while (SIGNED(MEM_W(GameObject::vel_y, ctx->r16)) < 0);
    kept_flight(rdram, ctx, 13, 13, 0x8000, 5);
    MEM_HU(GameProcess::floor, current_process(rdram)) = MEM_HU(GameObject::pos_y, ctx->r16);
    call2(rdram, ctx, func_8006D3B4, MEM_W(GameProcess::opponent_process, current_process(rdram)), int32_t(0x80059014));
    func_80058BA0(rdram, ctx);
    call1(rdram, ctx, func_8000D12C, 30);
    call1(rdram, ctx, func_8000DB98, 4);
    sleep(rdram, ctx, 32);
    MEM_HU(0, meter_burst_block) = 0;
    func_80058E3C(rdram, ctx);
    call1(rdram, ctx, func_800587FC, 33);
}

// a0-a3 = the arena-change process's parameters: every process but the
// fighters, the flow process (kind 7), the first of kinds 55 and 56, those
// of kind 265 and the running one is freed, then the process of kind 272
// starts.
ZRV_FUNC void func_80058EA4(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    using Freeze = StackFrame<0x28, 4>;
    Freeze::enter(rdram, ctx);
    ctx->r16 = ctx->r4;
    ctx->r17 = ctx->r5;
    ctx->r18 = ctx->r6;
    ctx->r19 = ctx->r7;
    for (int32_t half = 0; half < 4; half += 2) {
        if (MEM_HU(half, meter_busy) == 1) {
            MEM_HU(half, meter_busy) = 0;
        }
    }
    keep(rdram, MEM_W(GameProcess::opponent_process, current_process(rdram)), true);
    call1(rdram, ctx, func_8006CA1C, 7);
    keep(rdram, ctx->r2, true);
    keep_found(rdram, ctx, 55, true);
    keep_found(rdram, ctx, 56, true);
    func_8006EF00(rdram, ctx);
    call2(rdram, ctx, func_8005A570, 0, kKept);
    call2(rdram, ctx, func_8005A380, 272, int32_t(0x80009F94));
    MEM_W(0x3DC, ctx->r2) = S32(ctx->r16);
    MEM_W(0x3E8, ctx->r2) = S32(ctx->r17);
    MEM_W(0x3E4, ctx->r2) = S32(ctx->r18);
    MEM_W(0x3E0, ctx->r2) = S32(ctx->r19);
    keep(rdram, MEM_W(GameProcess::opponent_process, current_process(rdram)), false);
    call1(rdram, ctx, func_8006CA1C, 0x8007);
    keep(rdram, ctx->r2, false);
    keep_found(rdram, ctx, 0x8037, false);
    keep_found(rdram, ctx, 0x8038, false);
    func_8006EECC(rdram, ctx);
    Freeze::leave(rdram, ctx);
}

// The attacker comes back from the screen edge away from its victim and
// drops to its floor. Never returns.
ZRV_FUNC void func_80059014(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    Frame::enter(rdram, ctx);
    call3(rdram, ctx, func_8006CE0C, MEM_W(GameProcess::opponent, current_process(rdram)), S32(ADD32(ctx->r29, 0x18)),
          S32(ADD32(ctx->r29, 0x1A)));
    const gpr o = owner(rdram);
    MEM_H(GameObject::pos_x, o) = MEM_H(0x18, ctx->r29) < 160 ? 268 : 51;
    MEM_H(GameObject::pos_y, o) = 239;
    owner_call(rdram, ctx, func_8006CE3C);
    call2(rdram, ctx, func_8000F910, 0, 22);
    move_cursor(rdram, 4);
    show(rdram, ctx);
    owner_call(rdram, ctx, func_8006D1CC);
    MEM_W(GameObject::accel_y, owner(rdram)) = 0;
    MEM_W(GameObject::vel_y, owner(rdram)) = int32_t(0xFFF5CCCD);
    while (int32_t(MEM_H(GameProcess::floor, current_process(rdram))) < MEM_H(GameObject::pos_y, owner(rdram))) {
        sleep(rdram, ctx, 1);
    }
    kept_flight(rdram, ctx, 0, S32(MEM_W(GameObject::vel_y, owner(rdram))), 0xD999, 4095);
    MEM_HU(GameProcess::floor, current_process(rdram)) = MEM_HU(GameObject::pos_y, owner(rdram));
    clear_flags(rdram, 0x100);
    func_80058E3C(rdram, ctx);
    func_80076E48(rdram, ctx);
    control(rdram, ctx);
}

// The landing extras: character 14's effect process, the kind-54 process
// when control bit 0x800 is set.
ZRV_FUNC void func_80058E3C(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    Frame::enter(rdram, ctx);
    if (character(rdram) == 14) {
        side_process(rdram, ctx, 31);
    }
    if ((MEM_HU(GameProcess::control_bits, current_process(rdram)) & 0x800) != 0) {
        call2(rdram, ctx, func_8005A380, 54, colour_process_entry);
        MEM_W(0x444, ctx->r2) = 0;
    }
    Frame::leave(rdram, ctx);
}

// ---- The overlay stun (never returns) ----

namespace {

// One frame of the overlay animation from the cursor `from`: the owner's
// animation sources switched to the overlay's for one step, the cursor the
// step leaves kept at sp+0x18, the fighter's animation 0 selected again.
// The list is taken in its order: +0x34 is put back after the selection.
inline void overlay_frame(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t from) {
    set_word(rdram, GameProcess::anim_cursor, from);
    const gpr o = owner(rdram);
    const int32_t s0 = MEM_W(kObjSource0, o), s1 = MEM_W(kObjSource1, o), w34 = MEM_W(kObjWord34, o);
    MEM_W(kObjSource0, o) = 0;
    MEM_W(kObjSource1, o) = pose_image_word;
    show(rdram, ctx);
    MEM_W(kObjSource0, o) = s0;
    MEM_W(kObjSource1, o) = s1;
    MEM_W(0x18, ctx->r29) = S32(word(rdram, GameProcess::anim_cursor));
    call2(rdram, ctx, func_8000F910, 0, 0);
    MEM_W(kObjWord34, o) = w34;
}

}  // namespace

ZRV_FUNC void func_80057820(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    Frame::enter(rdram, ctx);
    call1(rdram, ctx, func_80055154, 1);
    entry(rdram, ctx, 0, 0, S32(ctx->r2), 0);
    if (MEM_HU(0, stun_sound_off) == 0) {
        call1(rdram, ctx, func_800061DC, 9);
    }
    stop(rdram, ctx);
    set_flags(rdram, 0x4);
    set_action(rdram, 1559);
    overlay_frame(rdram, ctx, pose_script);
    set_word(rdram, kStunSounds, 4);
    set_word(rdram, kMarker, 48);
    do {
        sleep(rdram, ctx, 2);
        overlay_frame(rdram, ctx, S32(MEM_W(0x18, ctx->r29)));
        if (count_down(rdram, kStunSounds) == 0) {
            func_80005344(rdram, ctx);
            set_word(rdram, kStunSounds, 4);
        }
    } while (count_down(rdram, kMarker) != 0);
    const gpr p = current_process(rdram);
    const uint16_t hits = MEM_HU(GameProcess::combo_hits, p), damage = MEM_HU(GameProcess::combo_damage, p);
    MEM_HU(GameProcess::combo_hits, p) = 0;
    MEM_HU(GameProcess::combo_damage, p) = 0;
    func_8006C3B0(rdram, ctx);
    MEM_HU(GameProcess::combo_hits, p) = hits;
    MEM_HU(GameProcess::combo_damage, p) = damage;
    set_action(rdram, 1559);
    if (airborne(rdram, ctx)) {
        func_80058728(rdram, ctx);
        return;
    }
    MEM_H(GameObject::pos_y, owner(rdram)) = MEM_H(GameProcess::floor, current_process(rdram));
    func_8006168C(rdram, ctx);
    if (uint32_t(ctx->r2) == kNo) {
        call2(rdram, ctx, func_8000F910, 0, 37);
        call2(rdram, ctx, func_8000E0C0, 5, 12);
    }
    control(rdram, ctx);
}

// ---- Low recoils and the bow (none returns) ----

namespace {

// The bow from its animation on: animation 28's frame at +12 shown for 3
// ticks, then played to its end at 4; parks while the finish runs.
inline void bow_pose(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    call2(rdram, ctx, func_8000F910, 0, 28);
    set_word(rdram, kMarker, S32(word(rdram, GameProcess::anim_cursor)));
    move_cursor(rdram, 12);
    show(rdram, ctx);
    sleep(rdram, ctx, 3);
    set_word(rdram, GameProcess::anim_cursor, S32(word(rdram, kMarker)));
    call1(rdram, ctx, func_8000DB98, 4);
    if (finishing(rdram)) {
        func_8006D628(rdram, ctx);
        return;
    }
    control(rdram, ctx);
}

}  // namespace

ZRV_FUNC void func_8005914C(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    Frame::enter(rdram, ctx);
    effect(rdram, ctx, 4);
    recoil(rdram, ctx, 5, func_8000527C);
    bow_pose(rdram, ctx);
}

ZRV_FUNC void func_80059234(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    Frame::enter(rdram, ctx);
    recoil(rdram, ctx, 5, func_800053E4);
    func_800593EC(rdram, ctx);
}

ZRV_FUNC void func_800592C4(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    Frame::enter(rdram, ctx);
    recoil(rdram, ctx, 5, func_800053E4);
    func_800593EC(rdram, ctx);
}

ZRV_FUNC void func_80059354(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    Frame::enter(rdram, ctx);
    recoil_opening(rdram, ctx, 5);
    effect(rdram, ctx, 4);
    set_flags(rdram, 0x4);
    func_8000522C(rdram, ctx);
    func_800593EC(rdram, ctx);
}

ZRV_FUNC void func_800593EC(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    Frame::enter(rdram, ctx);
    effect(rdram, ctx, 4);
    speed(rdram, ctx, finishing(rdram) ? 0xCCCC : 0x19999);
    bow_pose(rdram, ctx);
}

ZRV_FUNC void func_800594E8(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    Frame::enter(rdram, ctx);
    recoil(rdram, ctx, 9, func_800053E4);
    func_80059608(rdram, ctx);
}

ZRV_FUNC void func_80059578(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    Frame::enter(rdram, ctx);
    recoil(rdram, ctx, 9, func_8000527C);
    func_80059608(rdram, ctx);
}
