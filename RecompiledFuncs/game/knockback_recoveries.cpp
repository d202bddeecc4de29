// Knock-back and recovery reactions: the staggers of the knock-back
// family, the split corner push, the wait for the opponent's action to
// change, the move-history pick and the park.
#include "game/fighter_access.h"
#include "game/game_addresses.h"
#include "game/process_restart.h"
#include "game/stack_frame.h"
#include "recompiled/funcs.h"

using namespace recompiled::game;

namespace {

// Runs knock-back staggers and a few small helpers for the current process. The stagger entries
// start the reaction through func_80057538 with a corner push as pre-routine, set a speed, and
// finish in func_800583F8, which restarts the process, so the stagger call has to be their last
// step. The split push lends the second hit counter to the ordinary corner push. The remaining
// routines wait on the opponent's action code, store a move-history pointer, or park the process.
constexpr int32_t kCornerPushA = int32_t(0x80057330);
// The address of func_8005A14C below, handed over as a pre-routine rather than called directly.
constexpr int32_t kSplitPush = int32_t(0x8005A14C);
// A word in the process, so it survives the sleeps of the wait. func_80057390 counts its slide in
// the same word, so the two must not be active in one process at once.
constexpr int32_t kWatchedCode = 0x444;
constexpr int32_t kWaitingTag = 10;

inline void entry(uint8_t* rdram, zrv_context* ctx, int32_t airborne, int32_t pre) {
    ctx->r4 = 1;
    ctx->r5 = S64(airborne);
    ctx->r6 = 0;
    ctx->r7 = S64(pre);
    func_80057538(rdram, ctx);
}

inline void shake(uint8_t* rdram, zrv_context* ctx) {
    ctx->r4 = 4;
    ctx->r5 = 4;
    func_8002A750(rdram, ctx);
}

// Speed s away from the opponent, then the stagger (rocks, ticks).
inline void stagger(uint8_t* rdram, zrv_context* ctx, int32_t s, int32_t rocks, int32_t ticks) {
    // The speed goes in first because func_800583F8 does not come back; it lasts until the rocking
    // ends and the owner is stopped.
    ctx->r4 = S64(S32(current_process(rdram)));
    ctx->r5 = S64(S32(current_owner(rdram)));
    ctx->r6 = s;
    func_8006EBB0(rdram, ctx);
    ctx->r4 = rocks;
    ctx->r5 = ticks;
    func_800583F8(rdram, ctx);
}

inline void airborne_stagger(uint8_t* rdram, zrv_context* ctx) {
    entry(rdram, ctx, int32_t(0x80057790), kCornerPushA);
    func_80005204(rdram, ctx);
    stagger(rdram, ctx, 0x19999, 3, 2);
}

using Frame = StackFrame<0x18, 0>;

}  // namespace

ZRV_FUNC void func_80059EA0(uint8_t* rdram, zrv_context* ctx) {
    Frame::enter(rdram, ctx);
    shake(rdram, ctx);
    // Continues at func_80059EFC by restarting the process at its address, so the shake is the
    // only step that differs from entering there directly.
    restart_current_process(rdram, ctx, int32_t(0x80059EFC));
}

ZRV_FUNC void func_80059EFC(uint8_t* rdram, zrv_context* ctx) {
    Frame::enter(rdram, ctx);
    entry(rdram, ctx, 0, kCornerPushA);
    func_800051DC(rdram, ctx);
    stagger(rdram, ctx, 0x30000, 3, 2);
}

ZRV_FUNC void func_80059F54(uint8_t* rdram, zrv_context* ctx) {
    Frame::enter(rdram, ctx);
    shake(rdram, ctx);
    entry(rdram, ctx, 0, kCornerPushA);
    func_800051DC(rdram, ctx);
    // The longest rocking here: 4 rocks at 3 ticks sleep 4 * 2 * 3 = 24 ticks, against 12 for the
    // 3 and 2 used by func_80059EFC.
    stagger(rdram, ctx, 0x3CCCC, 4, 3);
}

ZRV_FUNC void func_80059FBC(uint8_t* rdram, zrv_context* ctx) {
    Frame::enter(rdram, ctx);
    airborne_stagger(rdram, ctx);
}

// The same script as func_80059FBC under an entry of its own.
ZRV_FUNC void func_8005A01C(uint8_t* rdram, zrv_context* ctx) {
    Frame::enter(rdram, ctx);
    airborne_stagger(rdram, ctx);
}

ZRV_FUNC void func_8005A07C(uint8_t* rdram, zrv_context* ctx) {
    Frame::enter(rdram, ctx);
    func_80005204(rdram, ctx);
    entry(rdram, ctx, 0, kSplitPush);
    func_8006D038(rdram, ctx);
    // r2 is read while the arguments are formed, before stagger makes its own calls. Two rocks at
    // 3 ticks last 12 ticks, as long as three at 2.
    stagger(rdram, ctx, ctx->r2 == 0x8000 ? 0x40000 : 0x26666, 2, 3);
}

ZRV_FUNC void func_8005A0F0(uint8_t* rdram, zrv_context* ctx) {
    Frame::enter(rdram, ctx);
    func_80005204(rdram, ctx);
    entry(rdram, ctx, 0, kSplitPush);
    stagger(rdram, ctx, 0x19999, 3, 2);
}

// Unlike the stagger entries this one leaves its frame and returns, so the reaction that was given
// it as a pre-routine can go on.
ZRV_FUNC void func_8005A14C(uint8_t* rdram, zrv_context* ctx) {
    Frame::enter(rdram, ctx);
    ctx->r4 = 3;
    func_8005A16C(rdram, ctx);
    Frame::leave(rdram, ctx);
}

// The corner push (threshold a0) counted on the second hit counter.
ZRV_FUNC void func_8005A16C(uint8_t* rdram, zrv_context* ctx) {
    StackFrame<0x20, 1>::enter(rdram, ctx);
    // func_80056C24 works on combo_hits, so second_hits is put there for the call and the real
    // count is restored after it. With 5 combo hits and 2 second hits it sees 2 against the
    // threshold of 3, and 5 is back afterwards. Anything the call writes to combo_hits is lost.
    ctx->r16 = MEM_HU(kProcComboHits, current_process(rdram));
    MEM_HU(kProcComboHits, current_process(rdram)) = MEM_HU(kProcSecondHits, current_process(rdram));
    ctx->r4 &= 0xFFFF;
    func_80056C24(rdram, ctx);
    MEM_HU(kProcComboHits, current_process(rdram)) = uint16_t(ctx->r16);
    StackFrame<0x20, 1>::leave(rdram, ctx);
}

ZRV_FUNC void func_8005A1B8(uint8_t* rdram, zrv_context* ctx) {
    Frame::enter(rdram, ctx);
    func_8005A1E8(rdram, ctx);
    ctx->r4 = S64(S32(current_owner(rdram)));
    func_8004C13C(rdram, ctx);
}

// Returns after a pass in which the opponent's action code differs from
// the one seen first.
ZRV_FUNC void func_8005A1E8(uint8_t* rdram, zrv_context* ctx) {
    Frame::enter(rdram, ctx);
    const gpr p = current_process(rdram);
    // The code is sampled once, before the first sleep, so at least one pass runs even if the
    // opponent changes at once.
    MEM_W(kWatchedCode, p) = MEM_HU(kProcActionCode, MEM_W(kProcOpponentProcess, p));
    do {
        MEM_HU(kProcWaitTag, current_process(rdram)) = kWaitingTag;
        // Polls every 2 ticks, so a code that changes and returns to its first value within one
        // sleep goes unnoticed and the wait continues.
        ctx->r4 = 2;
        func_8005A88C(rdram, ctx);
        MEM_HU(kProcWaitTag, current_process(rdram)) = 0;
    } while (uint32_t(MEM_HU(kProcActionCode, MEM_W(kProcOpponentProcess, current_process(rdram)))) ==
             uint32_t(MEM_W(kWatchedCode, current_process(rdram))));
    Frame::leave(rdram, ctx);
}

// a0 = a fighter object: its move-history buffer into +0x420.
ZRV_FUNC void func_8005A260(uint8_t* rdram, zrv_context* ctx) {
    // Any object other than player 1's gets the second buffer; there is no separate case for a
    // null or unrelated object.
    MEM_W(kProcScratchValue, current_process(rdram)) =
        S32(ctx->r4) == MEM_W(0, kPlayer1Object) ? kMoveHistoryP1 : kMoveHistoryP2;
}

ZRV_FUNC void func_8005A2A0(uint8_t* rdram, zrv_context* ctx) {
    Frame::enter(rdram, ctx);
    func_8006D628(rdram, ctx);
}
