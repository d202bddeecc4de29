// Stagger reactions: the recoil choice, the rocking between the first
// frames of the recoil, the hand-back of control, and the stagger entries
// that differ in sound, shake, corner push and speed.
#include "game/common/game_addresses.h"
#include "game/common/game_data.h"
#include "game/common/process_restart.h"
#include "game/common/stack_frame.h"
#include "game/fighters/fighter_access.h"
#include "recompiled/funcs.h"

using namespace recompiled::game;
using namespace recompiled::game::data;

namespace {

// Plays stagger reactions on the current process and its owner. An entry starts the reaction
// through func_80057538, in some cases adds a shake or a speed, and then hands over to
// func_800583F8. That core picks animation 6 or 12, rocks between two of its frames while the
// process sleeps, and restarts the process in the computer's or the player's routine. Because the
// core ends in a restart, whatever an entry wants done has to come before it. func_800581B0
// bypasses the core and finishes in the push-back tail instead.
constexpr int32_t kPushSplit = int32_t(0x80057308);
constexpr int32_t kCornerPushC = int32_t(0x80057370);
constexpr int32_t kCpuRoutine = int32_t(0x80060B64);
constexpr int32_t kRockingTag = 18;

// The reaction entry of kind 1 with no airborne routine.
inline void entry(uint8_t* __restrict rdram, zrv_context* __restrict ctx, gpr pre) {
    // The pre-routine comes in by value, so a caller may pass ctx->r4 itself, as func_80058298
    // does, even though r4 is overwritten here first.
    ctx->r4 = 1;
    ctx->r5 = 0;
    ctx->r6 = 0;
    ctx->r7 = S64(S32(pre));
    func_80057538(rdram, ctx);
}

inline void shake(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    ctx->r4 = 4;
    ctx->r5 = 4;
    func_8002A750(rdram, ctx);
}

// Has to run before the rocking starts, since func_80058628 stops the owner once the last rock is
// over.
inline void speed(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t s) {
    ctx->r4 = S64(S32(current_process(rdram)));
    ctx->r5 = S64(S32(current_owner(rdram)));
    ctx->r6 = s;
    func_8006EBB0(rdram, ctx);
}

// A rock is a pair of frames and ticks is the hold of one frame, so 3 rocks at 2 ticks sleep for 3
// * 2 * 2 = 12 ticks.
inline void stagger(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t rocks, int32_t ticks) {
    ctx->r4 = rocks;
    ctx->r5 = ticks;
    func_800583F8(rdram, ctx);
}

// The distance is in bytes and one animation frame takes 4 of them, so -8 goes back over a pair of
// frames.
inline void move_cursor(uint8_t* rdram, int32_t by) {
    const gpr p = current_process(rdram);
    MEM_W(GameProcess::anim_cursor, p) = ADD32(MEM_W(GameProcess::anim_cursor, p), by);
}

inline void two_frames(uint8_t* __restrict rdram, zrv_context* __restrict ctx, gpr ticks) {
    for (int i = 0; i < 2; ++i) {
        // Set again on each pass because func_800586DC reuses r4 for its own calls.
        ctx->r4 = ticks;
        func_800586DC(rdram, ctx);
    }
}

}  // namespace

// ---- The stagger core ----

ZRV_FUNC void func_800583F8(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    // There is no matching leave: func_80058438 restarts the process on both of its branches, so
    // control does not come back through this frame.
    StackFrame<0x20, 2>::enter(rdram, ctx);
    ctx->r16 = ctx->r4 & 0xFFFF;
    ctx->r17 = ctx->r5 & 0xFFFF;
    func_80058554(rdram, ctx);
    ctx->r4 = S64(int16_t(ctx->r2));
    ctx->r5 = ctx->r16;
    ctx->r6 = ctx->r17;
    func_80058628(rdram, ctx);
    func_80058438(rdram, ctx);
}

// v0 = 6 or 12: character 11 by where its cursor stood within the first
// segment of animation 6, the others by func_8006D038.
ZRV_FUNC void func_80058554(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x20, 2>::enter(rdram, ctx);
    if (MEM_HU(GameObject::character, current_owner(rdram)) == 11) {
        // Selecting animation 6 below replaces the cursor, so the old position is kept in r16 for
        // the test and written back afterwards.
        ctx->r16 = MEM_W(GameProcess::anim_cursor, current_process(rdram));
        ctx->r4 = 0;
        ctx->r5 = 6;
        func_8000F910(rdram, ctx);
        ctx->r17 = ctx->r2;
        func_8000D244(rdram, ctx);
        const uint32_t c = uint32_t(ctx->r16);
        // The upper bound is the cursor left by func_8000D244 plus 8, and both ends count as
        // inside. With a start of S and a bound of S + 16, a cursor at S or S + 16 gives 6, while
        // S + 20 gives 12.
        const uint32_t e = uint32_t(MEM_W(GameProcess::anim_cursor, current_process(rdram))) + 8;
        ctx->r2 = uint32_t(ctx->r17) <= c && c <= e ? 6 : 12;
        MEM_W(GameProcess::anim_cursor, current_process(rdram)) = S32(ctx->r16);
    } else {
        func_8006D038(rdram, ctx);
        ctx->r2 = ctx->r2 == 0x8000 ? 6 : 12;
    }
    StackFrame<0x20, 2>::leave(rdram, ctx);
}

// Rocks n times (0 counts as 65536) between the second and third frame of
// animation a, t ticks a frame, then stops the owner.
ZRV_FUNC void func_80058628(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x20, 3>::enter(rdram, ctx);
    ctx->r16 = current_owner(rdram);
    ctx->r17 = ctx->r5 & 0xFFFF;
    ctx->r18 = ctx->r6;
    // The animation number has to leave r4 before r4 is cleared for the call, so these two
    // assignments cannot be swapped.
    ctx->r5 = S64(int16_t(ctx->r4));
    ctx->r4 = 0;
    func_8000F910(rdram, ctx);
    // Skips the first frame, so the rocking uses the second and third only.
    move_cursor(rdram, 4);
    two_frames(rdram, ctx, ctx->r18);
    // The first pair has already played, so the loop adds n - 1 more. For n = 3 the counter runs
    // 2, 1 and stops at 0, three pairs in all; for n = 1 the body is skipped. The 16-bit mask is
    // what turns a count of 0 into 65535 further pairs.
    for (ctx->r17 = (ctx->r17 - 1) & 0xFFFF; ctx->r17 != 0; ctx->r17 = (ctx->r17 - 1) & 0xFFFF) {
        move_cursor(rdram, -8);
        two_frames(rdram, ctx, ctx->r18);
    }
    // Leaves the cursor on the second frame again, as after every earlier pair, before the owner
    // is stopped.
    move_cursor(rdram, -8);
    ctx->r4 = ctx->r16;
    func_8003DB54(rdram, ctx);
    StackFrame<0x20, 3>::leave(rdram, ctx);
}

// One rocking frame held for a0 ticks.
ZRV_FUNC void func_800586DC(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 1>::enter(rdram, ctx);
    ctx->r16 = ctx->r4 & 0xFFFF;
    ctx->r4 = S64(S32(current_owner(rdram)));
    func_8000D408(rdram, ctx);
    // The tag is set only for the length of the sleep and cleared right after it, so a non-zero
    // value of 18 tells other code that this process is asleep in a rocking frame.
    MEM_HU(GameProcess::wait_tag, current_process(rdram)) = kRockingTag;
    ctx->r4 = ctx->r16;
    func_8005A88C(rdram, ctx);
    MEM_HU(GameProcess::wait_tag, current_process(rdram)) = 0;
    StackFrame<0x18, 1>::leave(rdram, ctx);
}

// The end of a stagger: the hit sequence ends and control goes back to the
// computer's routine or the player's.
ZRV_FUNC void func_80058438(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    // Both counters must be cleared before either restart. func_80057258 compares second_hits with
    // its threshold, so a leftover 4 would already satisfy a threshold of 4 on the next hit. That
    // function also ends its slide-back branch here, so changes affect it too.
    MEM_HU(GameProcess::combo_hits, current_process(rdram)) = 0;
    MEM_HU(GameProcess::second_hits, current_process(rdram)) = 0;
    func_8006C3B0(rdram, ctx);
    func_8006CD44(rdram, ctx);
    if (ctx->r2 == 0x4000) {
        restart_current_process(rdram, ctx, kCpuRoutine);
        return;
    }
    func_8006D038(rdram, ctx);
    // The resume code is stored before the restart because nothing after the restart belongs to
    // this routine. The same func_8006D038 test that picks animation 6 for most characters picks
    // code 20 here.
    MEM_HU(GameProcess::resume_code, current_process(rdram)) = ctx->r2 == 0x8000 ? 20 : 21;
    restart_current_process(rdram, ctx, player_routine);
}

// ---- The stagger entries (none returns) ----

ZRV_FUNC void func_80058148(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    func_800051DC(rdram, ctx);
    shake(rdram, ctx);
    entry(rdram, ctx, kCornerPushC);
    speed(rdram, ctx, 0x33333);
    stagger(rdram, ctx, 4, 2);
}

// Calls the rocking directly with animation 12, 3 rocks and 2 ticks, so the choice in
// func_80058554 is not made. The rocking stops the owner, and the tail then sets it moving again
// from push_speed, which must therefore be stored before the tail is called. The hit counters are
// not cleared on this path by the code here.
ZRV_FUNC void func_800581B0(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    entry(rdram, ctx, 0);
    func_800051DC(rdram, ctx);
    speed(rdram, ctx, 0x4CCCC);
    ctx->r4 = 12;
    ctx->r5 = 3;
    ctx->r6 = 2;
    func_80058628(rdram, ctx);
    MEM_W(GameProcess::push_speed, current_process(rdram)) = 0x33333;
    func_80057F94(rdram, ctx);
}

// a0 = the pre-routine of the entry.
ZRV_FUNC void func_80058298(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    entry(rdram, ctx, ctx->r4);
    shake(rdram, ctx);
    speed(rdram, ctx, 0x19999);
    stagger(rdram, ctx, 3, 2);
}

ZRV_FUNC void func_80058224(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    func_800051DC(rdram, ctx);
    ctx->r4 = S64(corner_push_a_entry);
    func_80058298(rdram, ctx);
}

// Zero means no pre-routine, which is the difference from func_80058224 with its corner push.
ZRV_FUNC void func_80058278(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    ctx->r4 = 0;
    func_80058298(rdram, ctx);
}

ZRV_FUNC void func_80058250(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    func_800051DC(rdram, ctx);
    func_80058278(rdram, ctx);
}

ZRV_FUNC void func_800582F4(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    func_80005204(rdram, ctx);
    entry(rdram, ctx, 0);
    stagger(rdram, ctx, 3, 2);
}

ZRV_FUNC void func_80058334(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    func_80005204(rdram, ctx);
    entry(rdram, ctx, corner_push_entry);
    stagger(rdram, ctx, 3, 2);
}

// Sets no speed of its own and runs no shake; it matches func_80058334 except for the
// func_80005204 call.
ZRV_FUNC void func_80058378(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    entry(rdram, ctx, corner_push_entry);
    stagger(rdram, ctx, 3, 2);
}

ZRV_FUNC void func_800583B4(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    func_80005204(rdram, ctx);
    entry(rdram, ctx, kPushSplit);
    stagger(rdram, ctx, 2, 2);
}
