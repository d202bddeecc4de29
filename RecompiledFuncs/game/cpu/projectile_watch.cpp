// The computer fighter's watch of the opponent's projectile: the search
// for its process, the prediction of where its object will be, the tests
// the waits use, the short wait and the watch until it arrives, the guard
// after, and the responses by distance that lead to the watch.
#include "game/common/game_data.h"
#include "game/common/guest_calls.h"
#include "game/common/stack_frame.h"
#include "game/cpu/cpu_steps.h"

using namespace recompiled::game;
using namespace recompiled::game::cpu;
using namespace recompiled::game::data;

namespace {

// Finds the opponent's projectile in the active process list, works out its position from its
// object and motion record, and times the guard by it. Distance responses lead into func_80064AF4,
// which takes the stance, waits briefly and then watches until arrival. Searches and position sums
// share scratch words 0x420 to 0x430 of the current process, so a value there lasts only until the
// next helper writes it. Tests answer in r2 and are also handed to the waiting loops by address.
constexpr int32_t kMotion = 0x3B8;  // the projectile process's motion record
constexpr int32_t kWord420 = 0x420;
constexpr int32_t kWord424 = 0x424;
constexpr int32_t kWord428 = 0x428;
// reaction_choice.cpp keeps its history match count at this same offset, so a projectile
// calculation overwrites that count and neither value can be kept across the other's use.
constexpr int32_t kWord42C = 0x42C;
constexpr int32_t kWord430 = 0x430;
constexpr uint32_t kArrived = 0x505;
// Far enough out to fail the reach test without a special case: with the owner at x 200 the gap is
// 9800, well over the largest reach of 153.
constexpr int32_t kNoProjectileX = 10000;

constexpr int32_t kDispatchList = int32_t(0x800A994C);
// These four are the guest addresses of func_800643EC, func_80064B5C, func_80064BD4 and
// func_8006580C below, in the form the waiting loops take.
constexpr int32_t kGoneOrNear = int32_t(0x800643EC);
constexpr int32_t kWithin192 = int32_t(0x80064B5C);
constexpr int32_t kWithin140OrProjectile = int32_t(0x80064BD4);
constexpr int32_t kInReach = int32_t(0x8006580C);

inline gpr projectile(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    // Besides its result, the search changes r8 and word 0x424, so nothing needed later may be
    // left in either.
    func_8006565C(rdram, ctx);
    return ctx->r2;
}

inline bool mirrored(uint8_t* rdram, gpr object) {
    return (MEM_HU(GameObject::draw_flags, object) & kFacesLeft) != 0;
}

inline gpr owner_x(uint8_t* rdram) {
    return MEM_H(GameObject::pos_x, current_owner(rdram));
}

// The projectile's x and its motion's two offsets into +0x42C, +0x428 and
// +0x430, the offsets negated for a mirrored one.
inline void read_projectile(uint8_t* rdram, gpr proj) {
    // Needs a nonzero proj. The results go to the running fighter's process, while object and
    // motion are reached through the projectile's own process.
    const gpr p = current_process(rdram);
    const gpr object = MEM_W(GameProcess::owner, proj);
    const gpr motion = MEM_W(kMotion, proj);
    MEM_W(kWord42C, p) = MEM_H(GameObject::pos_x, object);
    // Both offsets are read unsigned, so the direction comes only from the mirror flag: 40 and 10
    // stay as they are, or become -40 and -10.
    MEM_W(kWord428, p) = MEM_HU(0, motion);
    MEM_W(kWord430, p) = MEM_HU(4, motion);
    if (mirrored(rdram, object)) {
        MEM_W(kWord428, p) = SUB32(0, MEM_W(kWord428, p));
        MEM_W(kWord430, p) = SUB32(0, MEM_W(kWord430, p));
    }
}

inline void guard_stance(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    // The wait that follows can take 32 frames, so the stance is taken first to cover them.
    func_8003DCC4(rdram, ctx);
    func_80065454(rdram, ctx);
}

}  // namespace

// ---- Search, prediction and tests ----

// v0 = the first active process of the opponent's projectile class, or 0.
ZRV_FUNC void func_8006565C(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    const gpr p = current_process(rdram);
    // Classes go by the owner's player number: player 2 looks for 0x700, anyone else for 0x800.
    ctx->r8 = MEM_HU(GameObject::id, current_owner(rdram)) == 2 ? 0x700 : 0x800;
    MEM_W(kWord424, p) = S32(ctx->r8);
    // r2 is both cursor and result: it holds the matching process at the early return, or 0 once
    // the links run out. The first match in list order wins.
    for (ctx->r2 = MEM_W(0, process_active_list); ctx->r2 != 0; ctx->r2 = MEM_W(0, ctx->r2)) {
        // The low byte of kind is ignored, so 0x0712 matches class 0x700.
        if ((MEM_HU(GameProcess::kind, ctx->r2) & 0xFF00) == ctx->r8) {
            return;
        }
    }
}

// v0 = where the projectile will be (s16), 10000 with none.
ZRV_FUNC void func_800658DC(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    const gpr proj = projectile(rdram, ctx);
    if (proj == 0) {
        ctx->r2 = kNoProjectileX;
        StackFrame<0x18, 0>::leave(rdram, ctx);
        return;
    }
    read_projectile(rdram, proj);
    const gpr p = current_process(rdram);
    MEM_W(kWord42C, p) = ADD32(MEM_W(kWord42C, p), MEM_W(kWord428, p));
    // Both offsets are added: x 300 with offsets 40 and 10 gives 350, or 250 when mirrored.
    // func_80065524 subtracts the second one instead.
    MEM_W(kWord42C, p) = ADD32(MEM_W(kWord42C, p), MEM_W(kWord430, p));
    // Cut to 16 bits and sign-extended, so it compares properly with the signed halfword
    // positions.
    ctx->r2 = S32(int16_t(MEM_W(kWord42C, p)));
    StackFrame<0x18, 0>::leave(rdram, ctx);
}

// 0x8000 when the predicted x lies within the owner's reach.
ZRV_FUNC void func_8006580C(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    using Frame = StackFrame<0x18, 1>;
    Frame::enter(rdram, ctx);
    const gpr character = own_character(rdram);
    // Held in r16 because the prediction calls below may overwrite the temporary registers.
    ctx->r16 = character == 18 || character == 14 || character == 22 ? 153 : 115;
    func_800658DC(rdram, ctx);
    const bool left = SIGNED(SUB32(ctx->r2, owner_x(rdram))) < 0;
    func_800658DC(rdram, ctx);
    // Subtracting in the order chosen by side keeps the gap from going negative. The limit is
    // inclusive: from x 200, a prediction of 315 is in reach for 115, while 316 is in reach only
    // for the three characters with 153.
    const gpr gap = left ? SUB32(owner_x(rdram), ctx->r2) : SUB32(ctx->r2, owner_x(rdram));
    ctx->r2 = SIGNED(gap) <= SIGNED(ctx->r16) ? kYes : kNo;
    Frame::leave(rdram, ctx);
}

ZRV_FUNC void func_80065428(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    // The reverse of func_800657E0: yes means that no projectile was found.
    ctx->r2 = projectile(rdram, ctx) != 0 ? kNo : kYes;
    StackFrame<0x18, 0>::leave(rdram, ctx);
}

ZRV_FUNC void func_800657E0(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    ctx->r2 = projectile(rdram, ctx) != 0 ? kYes : kNo;
    StackFrame<0x18, 0>::leave(rdram, ctx);
}

// 0x8000 with no projectile or one within 89 of the owner.
ZRV_FUNC void func_800643EC(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    const gpr proj = projectile(rdram, ctx);
    // Set before the check so that a vanished projectile also ends a wait built on this test.
    ctx->r2 = kYes;
    if (proj != 0) {
        // Uses the object's present x, not the predicted one, and takes the gap on either side; 88
        // passes, 89 does not.
        const gpr gap = abs32(SUB32(MEM_H(GameObject::pos_x, MEM_W(GameProcess::owner, proj)), owner_x(rdram)));
        ctx->r2 = SIGNED(gap) < 89 ? kYes : kNo;
    }
    StackFrame<0x18, 0>::leave(rdram, ctx);
}

ZRV_FUNC void func_80064B5C(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    ctx->r2 = distance(rdram) < 192 ? kYes : kNo;
}

ZRV_FUNC void func_80064BD4(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    // Nearness settles the answer without a search; from 140 on, the answer func_800657E0 leaves
    // in r2 is passed back unchanged.
    if (distance(rdram) < 140) {
        ctx->r2 = kYes;
        return;
    }
    StackFrame<0x18, 0>::enter(rdram, ctx);
    func_800657E0(rdram, ctx);
    StackFrame<0x18, 0>::leave(rdram, ctx);
}

// ---- Waiting and watching ----

// At most 32 frames: ends early when a process of the searched class
// exists or the opponent's code is 0 or 256 and more.
ZRV_FUNC void func_80065454(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    // Overwrites the process's budget, so a caller can't keep a count of its own there across this
    // wait.
    MEM_W(GameProcess::budget, current_process(rdram)) = 32;
    for (;;) {
        sleep(rdram, ctx, 1);
        gpr p = current_process(rdram);
        MEM_W(GameProcess::budget, p) = SUB32(MEM_W(GameProcess::budget, p), 1);
        // Checked before the search, so the 32nd frame ends the wait with no further test.
        if (MEM_W(GameProcess::budget, p) == 0) {
            break;
        }
        // The class searched here is the reading of its text: 0x800 for
        // player 2, 0x700 otherwise.
        call2(rdram, ctx, func_8005A614, MEM_HU(GameObject::id, current_owner(rdram)) == 2 ? 0x800 : 0x700, 0xF00);
        if (ctx->r2 != 0) {
            break;
        }
        // Fetched again after the call rather than relying on the earlier pointer.
        p = current_process(rdram);
        MEM_W(kWord424, p) = opponent_code(rdram);
        // Only codes 1 to 255 keep the wait going: 255 waits on, 256 ends it.
        if (MEM_W(kWord424, p) == 0 || U32(MEM_W(kWord424, p)) >= 256) {
            break;
        }
    }
    StackFrame<0x18, 0>::leave(rdram, ctx);
}

// Once a frame until the projectile's leading point reaches the owner,
// which marks it 0x505; returns at once when there is none.
ZRV_FUNC void func_80065524(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    using Frame = StackFrame<0x18, 1>;
    Frame::enter(rdram, ctx);
    for (;;) {
        // Comes before the search, so even without a projectile one frame passes. The loop has no
        // frame limit: it lasts until the projectile arrives or is gone.
        sleep(rdram, ctx, 1);
        // Searched anew after each sleep because the process may have ended meanwhile, and an old
        // pointer must not be read.
        ctx->r16 = projectile(rdram, ctx);
        if (ctx->r16 == 0) {
            break;
        }
        const gpr p = current_process(rdram);
        MEM_W(kWord420, p) = MEM_W(kMotion, ctx->r16);
        read_projectile(rdram, ctx->r16);
        // The second offset is taken off: x 300 with 40 and 10 gives 330, mirrored 270. It has to
        // be computed before the next line reuses 0x428 for the owner's x.
        MEM_W(kWord42C, p) = SUB32(ADD32(MEM_W(kWord42C, p), MEM_W(kWord428, p)), MEM_W(kWord430, p));
        MEM_W(kWord428, p) = owner_x(rdram);
        // A mirrored projectile travels the other way, so the two values swap and one comparison
        // serves both. With the point at 470 and the owner at 470, it has arrived; at 471 it has
        // not. Word 0x424 serves as the temporary.
        if (mirrored(rdram, MEM_W(GameProcess::owner, ctx->r16))) {
            MEM_W(kWord424, p) = MEM_W(kWord428, p);
            MEM_W(kWord428, p) = MEM_W(kWord42C, p);
            MEM_W(kWord42C, p) = MEM_W(kWord424, p);
        }
        if (SIGNED(MEM_W(kWord42C, p)) >= SIGNED(MEM_W(kWord428, p))) {
            // Written to the projectile's process, not to the fighter's own.
            MEM_H(GameProcess::action_code, ctx->r16) = kArrived;
            break;
        }
    }
    Frame::leave(rdram, ctx);
}

ZRV_FUNC void func_80064AF4(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    // The stance and its short wait come first because the watch gives up on the first frame
    // without a projectile; the other way round, one launched a few frames later would be missed.
    guard_stance(rdram, ctx);
    func_80065524(rdram, ctx);
    func_800600FC(rdram, ctx);
}

ZRV_FUNC void func_800653E8(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    guard_stance(rdram, ctx);
    // Waits on the opponent's busy state for up to 80 frames instead of following the projectile,
    // then finishes like func_80064AF4.
    call2(rdram, ctx, func_8005FF88, 80, opponent_busy_test_entry);
    func_800600FC(rdram, ctx);
}

ZRV_FUNC void func_80065200(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    face_opponent(rdram, ctx);
    func_800763C0(rdram, ctx);
    // Called directly rather than through guard_stance, since func_800763C0 takes the place of the
    // usual stance call here.
    func_80065454(rdram, ctx);
    call2(rdram, ctx, func_8005FF88, 80, opponent_busy_test_entry);
    end_action(rdram, ctx);
}

ZRV_FUNC void func_80064004(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    func_8006111C(rdram, ctx);
    func_800653E8(rdram, ctx);
}

// ---- Responses that lead to the watch ----

ZRV_FUNC void func_800645A0(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    func_8006111C(rdram, ctx);
    // At 139 the watch starts; at 140 control goes to func_80060520. func_8006466C has the same
    // shape with its limit at 217.
    if (distance(rdram) < 140) {
        func_80064AF4(rdram, ctx);
        return;
    }
    func_80060520(rdram, ctx);
}

ZRV_FUNC void func_8006466C(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    func_8006111C(rdram, ctx);
    if (distance(rdram) < 217) {
        func_80064AF4(rdram, ctx);
        return;
    }
    func_8005F11C(rdram, ctx);
}

ZRV_FUNC void func_80064710(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    func_8006111C(rdram, ctx);
    // No distance is read here: func_8005F11C follows whatever the gap is after at most 48 frames.
    call2(rdram, ctx, func_8005FEB4, 48, opponent_busy_test_entry);
    func_8005F11C(rdram, ctx);
}

ZRV_FUNC void func_80064314(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    func_8006111C(rdram, ctx);
    // Only a start at 179 or more needs the wait of up to 112 frames; nearer, the closing attack
    // begins at once. It also follows when the wait runs out.
    if (distance(rdram) >= 179) {
        func_8005FF38(rdram, ctx);
        call2(rdram, ctx, func_8005FE30, 112, kGoneOrNear);
    }
    continue_as(rdram, ctx, close_in_attack_entry);
}

// The opponent's x (not its y) against ground_y, as the game does.
ZRV_FUNC void func_80065348(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    const gpr x = MEM_H(GameObject::pos_x, MEM_W(GameProcess::opponent, current_process(rdram)));
    if (SIGNED(SUB32(MEM_H(0, floor_y), x)) > 128) {
        func_8005F4C8(rdram, ctx);
    }
    func_80064AF4(rdram, ctx);
}

ZRV_FUNC void func_80065398(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    const gpr p = current_process(rdram);
    // Height is floor minus y, so y grows downward: floor 200 and y 170 give 30, which passes the
    // limit, while y 180 gives 20 and does not.
    const gpr rise = SUB32(MEM_H(GameProcess::floor, MEM_W(GameProcess::opponent_process, p)), MEM_H(GameObject::pos_y, MEM_W(GameProcess::opponent, p)));
    if (SIGNED(rise) > 20) {
        func_8005F4C8(rdram, ctx);
    }
    func_80064AF4(rdram, ctx);
}

ZRV_FUNC void func_800649A8(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    call1(rdram, ctx, func_80060A4C, kDispatchList);
    if (MEM_HU(GameObject::character, MEM_W(GameProcess::opponent, current_process(rdram))) == 8) {
        func_800612B0(rdram, ctx);
    }
    if (distance(rdram) < 128) {
        func_80064AF4(rdram, ctx);
    }
    // The wider limit is tested before 166 because 200 satisfies both. A gap of 180 goes to
    // func_80064BA4, and 128 to 166 passes all three tests and reaches func_800656D0.
    if (distance(rdram) > 192) {
        func_80064B2C(rdram, ctx);
    }
    if (distance(rdram) > 166) {
        func_80064BA4(rdram, ctx);
    }
    func_8006111C(rdram, ctx);
    func_800656D0(rdram, ctx);
    StackFrame<0x18, 0>::leave(rdram, ctx);
}

ZRV_FUNC void func_80064B2C(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    // func_80060520 follows after at most 48 frames, whether or not the gap fell below 192.
    call2(rdram, ctx, func_8005ED68, 48, kWithin192);
    func_80060520(rdram, ctx);
}

ZRV_FUNC void func_80064BA4(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    // A projectile appearing ends this wait as well as a gap under 140, so the watch can start
    // while the opponent is still far off.
    call2(rdram, ctx, func_8005ED68, 48, kWithin140OrProjectile);
    func_80064AF4(rdram, ctx);
}

ZRV_FUNC void func_800656D0(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    // Returns before the frame is entered, so there is nothing to pop. Up to 145 the caller
    // carries on, 146 to 192 goes to func_80060520, and beyond that the projectile guard takes
    // over.
    if (distance(rdram) <= 145) {
        return;
    }
    StackFrame<0x18, 0>::enter(rdram, ctx);
    if (distance(rdram) <= 192) {
        func_80060520(rdram, ctx);
        return;
    }
    continue_as(rdram, ctx, projectile_guard_entry);
}

ZRV_FUNC void func_80065778(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    func_8005FF38(rdram, ctx);
    // Tests the predicted position, not the present one, for up to 32 frames; the jump follows
    // even if it never came into reach.
    call2(rdram, ctx, func_8005FE30, 32, kInReach);
    continue_as(rdram, ctx, jump_at_near_entry);
}
