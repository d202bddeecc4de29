// The fighters' side of a round's end: the winner's victory pose per
// character with its side processes, the loser's defeat, the dazed fighter
// of result 3 and the end of fighters without health under result 4.
#include "game/common/game_addresses.h"
#include "game/common/game_data.h"
#include "game/common/process_restart.h"
#include "game/common/stack_frame.h"
#include "game/fighters/fighter_access.h"
#include "game/moves/move_steps.h"
#include "recompiled/funcs.h"

using namespace recompiled::game;
using namespace recompiled::game::data;

namespace {

constexpr int32_t kObjWord4 = 0x04;
// Only the low half of each word is compared later. The store is a big-endian 32-bit word, so a
// count of 2 written at 0x420 reads back as 2 from the halfword at 0x422.
constexpr int32_t kProcOwnRounds = 0x420;  // words; the u16 halves at +2
constexpr int32_t kProcOtherRounds = 0x424;
// 0x440 and 0x444 each carry two meanings, depending on the routine that runs in the process. The
// fighter's own process uses them for character 6's hover and character 24's flash count, while
// the process running func_8005C82C keeps an image and the winner there. Code that runs in one
// process must not mix the two uses.
constexpr int32_t kProcFirstImage = 0x440;
constexpr int32_t kProcHover = 0x440;
constexpr int32_t kProcWinner = 0x444;
constexpr int32_t kProcFlashes = 0x444;
constexpr int32_t kProcSecondImage = 0x448;
// Each entry is four bytes. Character 5 starts at +20, with dx at +20 and dy at +22.
constexpr int32_t kDefeatShift = int32_t(0x800A8E24);  // s16 dx, dy per character
constexpr int32_t kComputerResult3 = int32_t(0x80061BBC);
constexpr int32_t kResult4Routine = int32_t(0x8003C084);
constexpr int32_t kVictoryAnimation = 13;
// Answers that the yes/no routines leave in r2. Callers here test for one of the two values and
// let anything else take the other path, so the direction of each comparison matters.
constexpr uint32_t kYes = 0x8000;
constexpr uint32_t kNo = 0x4000;

// Clearing comes before setting, so a bit present in both masks ends up set. The owner is looked
// up anew on each call, since a process can change its owner.
inline void owner_flags(uint8_t* rdram, uint32_t set, uint32_t clear) {
    const gpr o = current_owner(rdram);
    MEM_W(GameObject::flags, o) = S32((U32(MEM_W(GameObject::flags, o)) & ~clear) | set);
}

inline void play_animation(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t ticks, int32_t animation) {
    ctx->r4 = ticks;
    ctx->r5 = animation;
    func_8000D98C(rdram, ctx);
}

inline void start_process(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t kind, int32_t routine) {
    ctx->r4 = kind;
    // Sign extension gives the 64-bit register form of a 32-bit address: 0x8005C82C becomes
    // 0xFFFFFFFF8005C82C.
    ctx->r5 = S64(routine);
    func_8005A380(rdram, ctx);
}

// The victory animation to its end at `ticks`, then parked for good.
inline void pose_and_park(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t ticks) {
    steps::play_to_end(rdram, ctx, ticks);
    func_8006D628(rdram, ctx);
}

// Character 6's hover, for good.
inline void hover(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    // The first push is twice the later ones (0x3666 = 2 * 0x1B33). Starting from rest and with
    // the acceleration added once a tick, 12 ticks of it give -24 * 0x1B33, which the opposite
    // acceleration needs 24 ticks to cancel. Later swings build up for 13 ticks and brake for 13,
    // so the motion settles into a smaller, even sway.
    MEM_W(GameObject::accel_y, current_owner(rdram)) = -0x3666;
    for (int32_t pause = 12;; pause = 13) {
        steps::sleep(rdram, ctx, pause);
        MEM_W(kProcHover, current_process(rdram)) = 0x1B33;
        MEM_W(GameObject::accel_y, current_owner(rdram)) = 0x1B33;
        // Waits for the upward speed to be used up. The test is on the velocity rather than on a
        // tick count, so the turning point holds for the long first swing as well as the shorter
        // later ones.
        while (SIGNED(MEM_W(GameObject::vel_y, current_owner(rdram))) < 0) {
            steps::sleep(rdram, ctx, 1);
        }
        steps::sleep(rdram, ctx, 13);
        // Negating the stored value reverses the pull for the second half. It stays negative
        // through the pause at the top of the loop, which is what starts the next rise, and is
        // then set to 0x1B33 again.
        MEM_W(kProcHover, current_process(rdram)) = SUB32(0, MEM_W(kProcHover, current_process(rdram)));
        MEM_W(GameObject::accel_y, current_owner(rdram)) = MEM_W(kProcHover, current_process(rdram));
        while (SIGNED(MEM_W(GameObject::vel_y, current_owner(rdram))) > 0) {
            steps::sleep(rdram, ctx, 1);
        }
    }
}

}  // namespace

// ---- The results ----

// a0 = result 1 or 2: the victory for the fighter it names, else the defeat.
ZRV_FUNC void func_8005C130(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    // The process kind is the player number, so result 1 sends the kind 1 process to the victory
    // and the kind 2 process to the defeat. Neither path leaves the frame here: both go on to
    // routines that finish in the parking call or, for character 6, in the endless hover.
    if (MEM_HU(GameProcess::kind, current_process(rdram)) == (ctx->r4 & 0xFFFF)) {
        func_8005C300(rdram, ctx);
        return;
    }
    ctx->r4 = current_owner(rdram);
    ctx->r5 = S64(held_hit_areas);
    func_8003DA3C(rdram, ctx);
    func_8005C9F8(rdram, ctx);
}

// Result 3: the fighter behind in rounds stands dazed; the other goes back
// to its control (once: bit 0x2 of control_bits marks it done).
ZRV_FUNC void func_8005BDC4(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    const gpr p = current_process(rdram);
    if ((MEM_HU(GameProcess::control_bits, p) & 0x2) != 0) {
        StackFrame<0x18, 0>::leave(rdram, ctx);
        return;
    }
    const bool p1 = MEM_HU(GameProcess::kind, p) == 1;
    MEM_W(kProcOwnRounds, p) = MEM_HU(0, p1 ? rounds_won_p1 : rounds_won_p2);
    MEM_W(kProcOtherRounds, p) = MEM_HU(0, p1 ? rounds_won_p2 : rounds_won_p1);
    // Strictly fewer rounds are needed to be dazed. At 1 against 2 the first fighter sways and the
    // second resumes; at 1 against 1 neither is behind and both resume control.
    if (MEM_HU(kProcOwnRounds + 2, p) < MEM_HU(kProcOtherRounds + 2, p)) {
        func_8005BEFC(rdram, ctx);
        return;
    }
    // Marked only on the path back to control. Later calls then return at the test above instead
    // of restarting the process again, for as long as the bit stays set.
    MEM_H(GameProcess::control_bits, p) = S32(MEM_HU(GameProcess::control_bits, p) | 0x2);
    func_8006CD44(rdram, ctx);
    if (ctx->r2 == kNo) {
        restart_current_process(rdram, ctx, kComputerResult3);
        return;
    }
    // The code has to be in place before the restart, because the restart abandons the rest of
    // this routine and player_routine begins afresh.
    MEM_H(GameProcess::resume_code, current_process(rdram)) = 1;
    restart_current_process(rdram, ctx, player_routine);
}

// The dazed fighter: faces the opponent and sways until the result is no
// longer 3 and no scripted sequence runs; then the defeat.
ZRV_FUNC void func_8005BEFC(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    ctx->r4 = current_owner(rdram);
    ctx->r5 = S64(held_hit_areas);
    func_8003DA3C(rdram, ctx);
    ctx->r4 = current_owner(rdram);
    func_8006D1CC(rdram, ctx);
    MEM_H(GameProcess::combo_hits, current_process(rdram)) = 0;
    // The flag changes apply only while the result is still 3. With another result the routine
    // still sets up the sway, and the loop below sleeps at least one tick before it can go on to
    // the defeat.
    if (MEM_HU(0, round_result) == 3) {
        owner_flags(rdram, 0, 0x8);
        MEM_H(GameProcess::control_bits, current_process(rdram)) = S32(MEM_HU(GameProcess::control_bits, current_process(rdram)) | 0x8);
        owner_flags(rdram, 0x4, 0);
    }
    func_8006D038(rdram, ctx);
    if (ctx->r2 == kYes) {
        func_80053AE8(rdram, ctx);
        play_animation(rdram, ctx, 4, 33);
        func_8000F9B0(rdram, ctx);
    }
    MEM_H(GameProcess::action_code, current_process(rdram)) = 0x400;
    ctx->r4 = 6;
    func_8000E13C(rdram, ctx);
    steps::select_animation(rdram, ctx, 0, 37);
    ctx->r8 = MEM_HU(GameObject::character, current_owner(rdram));
    if (ctx->r8 == 7 || ctx->r8 == 8) {
        func_8005C064(rdram, ctx);
    }
    for (;;) {
        // The tag is 2 only while this process sleeps and goes back to 0 on waking, so other
        // processes can tell this wait from the process's own work.
        MEM_H(GameProcess::wait_tag, current_process(rdram)) = 2;
        steps::sleep(rdram, ctx, 1);
        MEM_H(GameProcess::wait_tag, current_process(rdram)) = 0;
        func_8000E184(rdram, ctx);
        // Both conditions must hold in the same tick. If the result turns to 1 while sequence_cue
        // is still nonzero, the fighter keeps swaying until the cue returns to 0.
        if (MEM_HU(0, round_result) != 3 && MEM_H(0, sequence_cue) == 0) {
            func_8005C9F8(rdram, ctx);
            return;
        }
    }
}

// Side process 7 with +0x3CC = the current process.
ZRV_FUNC void func_8005C064(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    ctx->r4 = 7;
    func_8002A820(rdram, ctx);
    MEM_W(0x3CC, ctx->r2) = S32(current_process(rdram));
    // Unlike the routines that park, this one returns to func_8005BEFC, which carries on into its
    // sway loop, so the frame has to be undone.
    StackFrame<0x18, 0>::leave(rdram, ctx);
}

// Result 4: a fighter without health is defeated; any other continues.
ZRV_FUNC void func_8005C08C(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    const gpr o = current_owner(rdram);
    // Each process checks only its own object against its own health. With both healths at 0, both
    // fighters are therefore defeated; with 0 and 40, only the first is.
    if ((S32(o) == MEM_W(0, fighter_object_p1) && MEM_HU(0, player_health_p1) == 0) ||
        (S32(o) == MEM_W(0, fighter_object_p2) && MEM_HU(0, player_health_p2) == 0)) {
        func_8005C9F8(rdram, ctx);
        return;
    }
    restart_current_process(rdram, ctx, kResult4Routine);
}

// ---- Into the victory ----

// The owner stopped on its floor, then the victory.
inline void stop_then_victory(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    const gpr p = current_process(rdram);
    const gpr o = current_owner(rdram);
    MEM_W(GameObject::vel_y, o) = 0;
    MEM_W(GameObject::vel_x, o) = 0;
    // Only the whole-number half of the position is replaced by the floor; the fraction below it
    // keeps its value.
    MEM_H(GameObject::pos_y, o) = MEM_HU(GameProcess::floor, p);
    MEM_H(GameProcess::control_bits, p) = S32(MEM_HU(GameProcess::control_bits, p) | 0x10);
    // The pose is not called from here. The 2 stays behind across the restart as a mark for
    // func_8005C300, which then skips its preparation of the owner and replaces the mark with 1.
    MEM_H(0, hold2) = 2;
    restart_current_process(rdram, ctx, base_routine);
}

// From a routine table: the animation position from the owner's word +4,
// then as func_8005C268.
ZRV_FUNC void func_8005C190(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    const gpr p = current_process(rdram);
    MEM_H(GameProcess::control_bits, p) = S32(MEM_HU(GameProcess::control_bits, p) & ~0x20u);
    MEM_W(GameProcess::anim_cursor, p) = MEM_W(kObjWord4, current_owner(rdram));
    stop_then_victory(rdram, ctx);
}

ZRV_FUNC void func_8005C268(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    // The same stop, but with control bit 0x20 and the animation position left as they are.
    stop_then_victory(rdram, ctx);
}

// The victory pose of the owner's character; parks in it for good.
ZRV_FUNC void func_8005C300(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    using Frame = StackFrame<0x18, 1>;
    Frame::enter(rdram, ctx);
    // The character is kept in a saved register because the object's halfword may be replaced by
    // 12 just below; case 12 needs the real value to put it back.
    ctx->r16 = MEM_HU(GameObject::character, current_owner(rdram));  // C0
    // The preparation is skipped in two cases: character 6 with comeback_flag at 3, and any
    // character arriving with hold2 at 2.
    if (!(ctx->r16 == 6 && MEM_HU(0, comeback_flag) == 3) && MEM_HU(0, hold2) != 2) {
        owner_flags(rdram, 0x10, 0x20);
        ctx->r4 = current_owner(rdram);
        func_80050420(rdram, ctx);
        func_8006E8F4(rdram, ctx);
        if (ctx->r2 == kYes) {
            // 12 serves here as a detour into case 12. Character 3 would have 12 in its object and
            // 3 in r16, and case 12 writes the 3 back before choosing the animation.
            MEM_H(GameObject::character, current_owner(rdram)) = 12;
        }
    }
    MEM_H(0, hold2) = 1;
    if (MEM_HU(0, game_state) == 18) {
        func_8006D628(rdram, ctx);
        return;
    }
    // The switch reads the object again rather than r16, so that the detour through 12 takes
    // effect. Many cases differ only in the ticks handed to play_to_end; a character without a
    // case, such as 4, gets 5.
    switch (MEM_HU(GameObject::character, current_owner(rdram))) {
    case 0:
        steps::select_animation(rdram, ctx, 0, kVictoryAnimation);
        pose_and_park(rdram, ctx, 4);
        return;
    case 1:
        steps::select_animation(rdram, ctx, 0, kVictoryAnimation);
        steps::play_to_end(rdram, ctx, 5);
        steps::sleep(rdram, ctx, 12);
        pose_and_park(rdram, ctx, 4);
        return;
    case 2:
        steps::select_animation(rdram, ctx, 0, kVictoryAnimation);
        pose_and_park(rdram, ctx, 6);
        return;
    case 3:
        play_animation(rdram, ctx, 7, kVictoryAnimation);
        steps::sleep(rdram, ctx, 8);
        steps::own_sound(rdram, ctx, 2);
        ctx->r4 = current_owner(rdram);
        func_8000D408(rdram, ctx);
        steps::sleep(rdram, ctx, 9);
        pose_and_park(rdram, ctx, 6);
        return;
    case 5:
        steps::select_animation(rdram, ctx, 0, kVictoryAnimation);
        steps::play_to_end(rdram, ctx, 6);
        for (int32_t i = 0; i < 3; ++i) {
            steps::sleep(rdram, ctx, 6);
            ctx->r4 = kVictoryAnimation;
            func_8000D12C(rdram, ctx);
            steps::play_to_end(rdram, ctx, 2);
        }
        func_8006D288(rdram, ctx);
        pose_and_park(rdram, ctx, 6);
        return;
    case 6:
        if (MEM_HU(0, game_state) == 4) {
            ctx->r4 = kVictoryAnimation;
            func_8000D12C(rdram, ctx);
            pose_and_park(rdram, ctx, 4);
            return;
        }
        owner_flags(rdram, 0x80, 0);
        steps::select_animation(rdram, ctx, 0, kVictoryAnimation);
        if (MEM_HU(0, comeback_flag) != 3) {
            ctx->r4 = current_owner(rdram);
            func_8003DB54(rdram, ctx);
        }
        steps::play_to_end(rdram, ctx, 4);
        // In state 11 the pose is played but the hover is left out. State 4 has already parked
        // above, so it does not hover either.
        if (MEM_HU(0, game_state) == 11) {
            func_8006D628(rdram, ctx);
            return;
        }
        // The hover loops without end, so no parking call follows it.
        hover(rdram, ctx);
        return;
    case 12:
        MEM_H(GameObject::character, current_owner(rdram)) = S32(ctx->r16);
        // A genuine character 12 has 12 in r16 and goes straight to the pose; only a fighter sent
        // here by the detour waits first.
        if (ctx->r16 != 12) {
            ctx->r4 = current_owner(rdram);
            func_80030D40(rdram, ctx);
            // With the character written back, r16 is free to count the ticks slept. The wait has
            // no upper limit: it lasts as long as the answer is kNo, and an immediate other answer
            // leaves the count at 0.
            for (ctx->r16 = 0;; ctx->r16 = ADD32(ctx->r16, 1)) {
                func_8006E5CC(rdram, ctx);
                if (ctx->r2 != kNo) {
                    break;
                }
                steps::sleep(rdram, ctx, 1);
            }
            // The extra call is made only after a short wait: a count of 119 makes it, 120 does
            // not.
            if (U32(ctx->r16) < 120) {
                ctx->r4 = 3;
                func_8006E964(rdram, ctx);
            }
        }
        steps::select_animation(rdram, ctx, 0, kVictoryAnimation);
        pose_and_park(rdram, ctx, 5);
        return;
    case 16:
        play_animation(rdram, ctx, 5, kVictoryAnimation);
        func_8006D628(rdram, ctx);
        return;
    case 24: {
        play_animation(rdram, ctx, 6, kVictoryAnimation);
        const gpr mode = MEM_HU(0, game_state);
        if (mode != 11 && mode != 4 && mode != 13) {
            start_process(rdram, ctx, 291, int32_t(0x8005C82C));
            steps::sleep(rdram, ctx, 2);
            if (MEM_HU(0, cue_shown) == 0) {
                start_process(rdram, ctx, 257, int32_t(0x8005C7E8));
            }
            steps::own_sound(rdram, ctx, 14);
            // Six rounds of 4 + 4 ticks make 48 ticks. Each round ends with func_8000F9B0, so the
            // sequence does not stop on the func_8000FD28 half.
            for (MEM_W(kProcFlashes, current_process(rdram)) = 6; MEM_W(kProcFlashes, current_process(rdram)) != 0;
                 MEM_W(kProcFlashes, current_process(rdram)) = SUB32(MEM_W(kProcFlashes, current_process(rdram)), 1)) {
                func_8000FD28(rdram, ctx);
                steps::sleep(rdram, ctx, 4);
                func_8000F9B0(rdram, ctx);
                steps::sleep(rdram, ctx, 4);
            }
        }
        func_8006D628(rdram, ctx);
        return;
    }
    case 25:
        play_animation(rdram, ctx, 6, kVictoryAnimation);
        pose_and_park(rdram, ctx, 6);
        return;
    case 27:
        // Reading: the form shown is 14 + func_8006E490(3), as the call
        // gives it (1 to 3).
        ctx->r4 = 3;
        func_8006E490(rdram, ctx);
        // The borrowed number must be in the object while play_animation runs, and 27 goes back
        // straight afterwards. An answer of 2 shows form 16.
        MEM_H(GameObject::character, current_owner(rdram)) = ADD32(ctx->r2, 14);
        play_animation(rdram, ctx, 5, kVictoryAnimation);
        MEM_H(GameObject::character, current_owner(rdram)) = 27;
        func_8006D628(rdram, ctx);
        return;
    case 30:
        steps::own_sound(rdram, ctx, 1);
        func_8006E0EC(rdram, ctx);
        [[fallthrough]];
    case 10:
    case 11:
    case 31:
        steps::select_animation(rdram, ctx, 0, kVictoryAnimation);
        pose_and_park(rdram, ctx, 7);
        return;
    default:
        steps::select_animation(rdram, ctx, 0, kVictoryAnimation);
        pose_and_park(rdram, ctx, 5);
        return;
    }
}

// ---- Side processes of a victory ----

ZRV_FUNC void func_8005C7E8(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    ctx->r4 = 22;
    ctx->r5 = 0xFFFF;
    func_8005A570(rdram, ctx);
    func_80002294(rdram, ctx);
    // The 45 ticks separate the two paired calls. They fall within the 48 ticks that the winner's
    // process spends on its flashes.
    steps::sleep(rdram, ctx, 45);
    func_800022C0(rdram, ctx);
    func_8005A69C(rdram, ctx);
}

// Two after-images of the winner W (the owner): one on it, one turned and
// 6 behind, played to their end with the winner's animation; then removed.
ZRV_FUNC void func_8005C82C(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    using Frame = StackFrame<0x20, 3>;
    Frame::enter(rdram, ctx);
    // Kept in a saved register because the field is pointed at this very process for the playback
    // further down and must be restored afterwards.
    ctx->r16 = MEM_W(GameProcess::opponent_process, current_process(rdram));
    ctx->r17 = current_owner(rdram);  // W
    MEM_W(kProcWinner, current_process(rdram)) = S32(ctx->r17);
    steps::select_animation(rdram, ctx, 1, 5);
    for (ctx->r18 = 0; ctx->r18 < 2; ctx->r18 = ADD32(ctx->r18, 1)) {
        ctx->r4 = MEM_W(GameObject::create_param, ctx->r17);
        ctx->r5 = MEM_W(GameObject::anim_base, ctx->r17);
        func_8006DA14(rdram, ctx);
        // func_8006DA14 leaves the new image as this process's owner. It is therefore stored in
        // its slot first, and the owner is then set back to the winner.
        const gpr image = current_owner(rdram);
        MEM_W(ctx->r18 == 0 ? kProcFirstImage : kProcSecondImage, current_process(rdram)) = S32(image);
        MEM_W(GameProcess::owner, current_process(rdram)) = S32(ctx->r17);
        ctx->r4 = ctx->r17;
        ctx->r5 = image;
        func_8000DD94(rdram, ctx);
        // Only the second image is turned and shifted, and it has to be the owner for that. The
        // first pass thus ends with the winner as owner, the second with the second image.
        if (ctx->r18 != 0) {
            MEM_W(GameProcess::owner, current_process(rdram)) = S32(image);
            ctx->r4 = image;
            func_8000E374(rdram, ctx);
            ctx->r4 = MEM_W(GameProcess::owner, current_process(rdram));
            ctx->r5 = S64(-6);
            ctx->r6 = 0;
            func_8000DD3C(rdram, ctx);
        }
        ctx->r4 = MEM_W(ctx->r18 == 0 ? kProcFirstImage : kProcSecondImage, current_process(rdram));
        ctx->r5 = S64(object_list);
        func_8000126C(rdram, ctx);
    }
    steps::own_sound(rdram, ctx, 0);
    // From here on the slot no longer holds the winner but this process's animation position. It
    // must be filled before func_8000DC24 plays the animation.
    MEM_W(kProcWinner, current_process(rdram)) = MEM_W(GameProcess::anim_cursor, current_process(rdram));
    MEM_W(GameProcess::opponent_process, current_process(rdram)) = S32(current_process(rdram));
    ctx->r4 = 4;
    func_8000DC24(rdram, ctx);
    MEM_W(GameProcess::opponent_process, current_process(rdram)) = S32(ctx->r16);
    for (int32_t slot : {kProcFirstImage, kProcSecondImage}) {
        ctx->r18 = MEM_W(slot, current_process(rdram));
        // The palette number is read from the image before the image is taken off the object list,
        // as it is needed to release the palette.
        ctx->r4 = MEM_HU(GameObject::palette, ctx->r18);
        func_80002C14(rdram, ctx);
        ctx->r4 = ctx->r18;
        ctx->r5 = S64(object_list);
        func_80001730(rdram, ctx);
    }
    func_8005A69C(rdram, ctx);
}

// ---- The defeat ----

// The loser falls, lies still with its character's shift and parks, frozen.
ZRV_FUNC void func_8005C9F8(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    func_8000F9B0(rdram, ctx);
    owner_flags(rdram, 0x400, 0);
    ctx->r4 = current_owner(rdram);
    func_8003DB54(rdram, ctx);
    ctx->r4 = 18;
    func_80068650(rdram, ctx);
    play_animation(rdram, ctx, 4, 75);
    ctx->r4 = 30;
    func_8000D12C(rdram, ctx);
    func_8000D244(rdram, ctx);
    ctx->r4 = current_owner(rdram);
    func_8000D408(rdram, ctx);
    // The entry is the character times four: character 5 reads dx at 0x800A8E38 and dy at
    // 0x800A8E3A. Both are read as signed, so the shift can go either way.
    ctx->r8 = ADD32(kDefeatShift, S32(MEM_HU(GameObject::character, current_owner(rdram)) << 2));
    ctx->r4 = current_owner(rdram);
    ctx->r5 = MEM_H(0, ctx->r8);
    ctx->r6 = MEM_H(2, ctx->r8);
    func_8000DD3C(rdram, ctx);
    func_80058BA0(rdram, ctx);
    // These flags change only after the fall and the shift, as the last step before parking. Bit
    // 0x10, which the victory sets for the winner, is cleared for the loser.
    owner_flags(rdram, 0x8000, 0x10);
    func_8006D628(rdram, ctx);
}
