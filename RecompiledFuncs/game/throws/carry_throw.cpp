// The carry throw: the opponent lifted above the thrower, carried down to
// the ground, struck for 26 and let fly.
#include "game/common/game_addresses.h"
#include "game/common/game_data.h"
#include "game/common/stack_frame.h"
#include "game/moves/move_steps.h"
#include "recompiled/funcs.h"

using namespace recompiled::game;
using namespace recompiled::game::steps;
using namespace recompiled::game::data;

namespace {

// Offset in the thrower's process block where the script pointer from func_8006D8D0 is parked
// until the opponent's process takes it over.
constexpr int32_t kOpponentScript = 0x3DC;
constexpr int32_t kCarryCode = 0x403;
// Guest address of func_80042040 below. Being int32_t, it sign-extends when widened, as guest
// registers hold addresses.
constexpr int32_t kCarried = int32_t(0x80042040);
constexpr int32_t kLetFly = int32_t(0x80042060);

// Clears just the given bits and keeps the others: flags 0x35 with bits 0x20 become 0x15.
void clear_flags(uint8_t* rdram, gpr object, uint32_t bits) {
    MEM_W(GameObject::flags, object) = S32(U32(MEM_W(GameObject::flags, object)) & ~bits);
}
void stop(uint8_t* __restrict rdram, zrv_context* __restrict ctx, gpr object) {
    ctx->r4 = object;
    func_8003DB54(rdram, ctx);
}
void move_opponent(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t dx, int32_t dy) {
    ctx->r4 = dx;
    ctx->r5 = dy;
    func_8006D940(rdram, ctx);
}
// Works on the object of whichever process is current, so process_current must be right before the
// call.
void own_frame(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    ctx->r4 = own_object(rdram);
    func_8000D408(rdram, ctx);
}

// Steps 10 to 12: the carried opponent set down, struck and let fly.
void set_down_and_strike(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    // An abort in here returns to carry, which still runs func_8003DC90 and reports true.
    if (opponent_broke_free(rdram)) return;
    select_animation(rdram, ctx, 1, 5);
    // Steps the cursor one 32-bit word into the script just selected, before own_frame uses it.
    MEM_W(GameProcess::anim_cursor, current(rdram)) = ADD32(MEM_W(GameProcess::anim_cursor, current(rdram)), 4);
    own_frame(rdram, ctx);
    move_opponent(rdram, ctx, 0, 95);
    ctx->r4 = 0;
    ctx->r5 = 77;
    func_8006D8D0(rdram, ctx);
    // Held in a local because process_current is about to be overwritten and this is the way back
    // to the thrower.
    const gpr self = current(rdram);
    MEM_W(GameProcess::anim_cursor, self) = S32(ctx->r2);
    MEM_W(kOpponentScript, self) = S32(ctx->r2);
    const gpr held = MEM_W(GameProcess::opponent_process, self);
    // func_8000D408 has to run with the opponent as current process, so its cursor is loaded
    // first. The thrower is restored before the sleep, as the later steps look up both fighters
    // from the current process.
    MEM_W(0, process_current) = S32(held);
    MEM_W(GameProcess::anim_cursor, held) = MEM_W(kOpponentScript, self);
    ctx->r4 = MEM_W(GameProcess::owner, held);
    func_8000D408(rdram, ctx);
    MEM_W(0, process_current) = S32(self);
    sleep(rdram, ctx, 3);
    // Checked again after each wait that has steps left to protect, since the opponent can get
    // loose while this process sleeps.
    if (opponent_broke_free(rdram)) return;
    own_sound(rdram, ctx, 11);
    ctx->r4 = 2;
    func_80005140(rdram, ctx);
    ctx->r4 = 5;
    ctx->r5 = 5;
    func_8002A750(rdram, ctx);
    sleep(rdram, ctx, 3);
    if (opponent_broke_free(rdram)) return;
    ctx->r4 = 26;
    ctx->r5 = opponent_object(rdram);
    func_8006D824(rdram, ctx);
    ctx->r4 = 0;
    ctx->r5 = S64(kLetFly);
    func_8006D730(rdram, ctx);
    sleep(rdram, ctx, 24);
}

// Steps 1 to 13 before the end; false at an abort before the descent.
bool carry(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    if (opponent_broke_free(rdram)) return false;
    const gpr own = own_object(rdram);
    ctx->r4 = own;
    func_800504A0(rdram, ctx);
    stop(rdram, ctx, own_object(rdram));
    stop(rdram, ctx, opponent_object(rdram));
    clear_flags(rdram, opponent_object(rdram), 0x20);
    clear_flags(rdram, opponent_object(rdram), 0x10);
    clear_flags(rdram, own_object(rdram), 0x10);
    ctx->r4 = 1;
    ctx->r5 = S64(hold_loop_entry);
    func_8006D730(rdram, ctx);
    MEM_H(GameProcess::action_code, current(rdram)) = kCarryCode;
    MEM_W(GameProcess::param_table, opponent_process(rdram)) = kCarryCode;
    own_sound(rdram, ctx, 6);
    func_8003E170(rdram, ctx);
    select_animation(rdram, ctx, 1, 5);
    own_frame(rdram, ctx);
    const gpr self = current(rdram);
    // func_8000F9B0 and func_800420C0 act on the current process, so the opponent takes that place
    // for these two calls only.
    MEM_W(0, process_current) = MEM_W(GameProcess::opponent_process, self);
    func_8000F9B0(rdram, ctx);
    func_800420C0(rdram, ctx);
    MEM_W(0, process_current) = S32(self);
    func_8006D9BC(rdram, ctx);
    move_opponent(rdram, ctx, 8, -90);
    sleep(rdram, ctx, 6);
    if (opponent_broke_free(rdram)) return false;
    // Installed only once the opponent is still held after the wait, and before the thrower's
    // motion is set up, so that the hook can pass the vertical speed on.
    MEM_W(GameProcess::tick_hook, current(rdram)) = kCarried;
    ctx->r4 = own_object(rdram);
    ctx->r5 = 0;
    ctx->r6 = 0x1B333;
    ctx->r7 = 0x8800;
    // Fifth and sixth arguments go on the guest stack. carry opens no frame of its own, so they
    // land in the one func_80041D6C entered.
    MEM_W(0x10, ctx->r29) = 0xFFF;
    MEM_W(0x14, ctx->r29) = -1;
    func_8006EC50(rdram, ctx);
    stop(rdram, ctx, opponent_object(rdram));
    set_down_and_strike(rdram, ctx);
    func_8003DC90(rdram, ctx);
    return true;
}

}  // namespace

ZRV_FUNC void func_80041D6C(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x20, 0>::enter(rdram, ctx);
    // The result is not needed: an aborted carry and a finished one both go on to end_action.
    carry(rdram, ctx);
    end_action(rdram, ctx);
}

// The flight hook: the carried opponent falls with the thrower.
ZRV_FUNC void func_80042040(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    // Copies vertical velocity only; the opponent's horizontal velocity is left alone.
    MEM_W(GameObject::vel_y, opponent_object(rdram)) = MEM_W(GameObject::vel_y, own_object(rdram));
}

// The current process's fighter on the last frame of its script 30.
ZRV_FUNC void func_800420C0(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    // The caller chooses the fighter through process_current; carry sets it to the opponent, so
    // own_object here yields the opponent's object.
    StackFrame<0x18, 0>::enter(rdram, ctx);
    select_animation(rdram, ctx, 0, 30);
    func_8000D244(rdram, ctx);
    ctx->r4 = own_object(rdram);
    func_8000D408(rdram, ctx);
    StackFrame<0x18, 0>::leave(rdram, ctx);
}
