// The diagonal jump: take-off (speed, script, status), the airborne arc
// with its per-tick hook and jump sounds, and the landing that ends the
// move.
#include "game/common/game_addresses.h"
#include "game/common/game_data.h"
#include "game/common/stack_frame.h"
#include "recompiled/funcs.h"

using namespace recompiled::game;
using namespace recompiled::game::data;

namespace {

constexpr int32_t kBlkComputerHook = 0x3CC;
constexpr int32_t kBlkArcHook = 0x3D8;
constexpr int32_t kBlkTakeOffX = 0x3E8;
constexpr int32_t kBlkAction = 0x3F6;
constexpr int32_t kBlkGround = 0x3F8;
constexpr int32_t kBlkOldCursor = 0x434;
constexpr int32_t kBlkHook = 0x438;
constexpr int32_t kBlkScriptStart = 0x43C;
constexpr int32_t kBlkSoundTicks = 0x444;
constexpr int32_t kAltSpeedSwitch = int32_t(0x80169FA6);
constexpr int32_t kJumpStatus = int32_t(0x800A7DA4);
constexpr int32_t kJumpScript = 74;
constexpr int32_t kLaunch = int32_t(0xFFF78000);
constexpr int32_t kGravity = 0x6CCC;
constexpr int32_t kYes = 0x8000;

inline gpr current(uint8_t* rdram) { return MEM_W(0, process_current); }
inline gpr own_object(uint8_t* rdram) { return MEM_W(GameProcess::owner, current(rdram)); }

}  // namespace

// The jump: a0 = script when the own object faces with bit 0x0010, a1 =
// script otherwise, a2 = horizontal speed, a3 = the speed of a jump started
// from within the jump script (while 0x80169FA6 is set). Never returns.
// Reading: +0x3E8 takes the integer x.
ZRV_FUNC void func_8003DD84(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    using Frame = StackFrame<0x30, 6>;
    Frame::enter(rdram, ctx);
    ctx->r16 = ctx->r4;
    ctx->r17 = ctx->r5;
    ctx->r18 = ctx->r6;
    ctx->r19 = ctx->r7;
    ctx->r20 = own_object(rdram);
    MEM_W(kBlkOldCursor, current(rdram)) = MEM_W(GameProcess::anim_cursor, current(rdram));
    func_8006168C(rdram, ctx);
    ctx->r21 = ctx->r2;  // 0x8000 for characters 30 and 31
    if (ctx->r21 != kYes) {
        ctx->r4 = 0;
        ctx->r5 = kJumpScript;
        func_8000F910(rdram, ctx);
        MEM_W(kBlkScriptStart, current(rdram)) = S32(ctx->r2);
        func_8000D244(rdram, ctx);
        ctx->r8 = current(rdram);
        const uint32_t old = U32(MEM_W(kBlkOldCursor, ctx->r8));
        if (old >= U32(MEM_W(kBlkScriptStart, ctx->r8)) && old < U32(ctx->r2) && MEM_HU(0, kAltSpeedSwitch) != 0) {
            ctx->r18 = ctx->r19;
        }
    }
    ctx->r4 = 1;
    func_80004FE4(rdram, ctx);
    ctx->r19 = (MEM_HU(0x50, ctx->r20) & 0x0010) != 0 ? ctx->r16 : ctx->r17;
    ctx->r4 = ctx->r20;
    func_8003DB54(rdram, ctx);
    ctx->r4 = ctx->r20;
    ctx->r5 = S64(held_hit_areas);
    func_8003DA3C(rdram, ctx);
    ctx->r4 = ctx->r20;
    ctx->r5 = ctx->r21 == kYes ? S64(held_hit_areas) : S64(kJumpStatus);
    func_8003DA3C(rdram, ctx);
    ctx->r8 = current(rdram);
    MEM_H(kBlkAction, ctx->r8) = 0x0308;
    MEM_W(kBlkTakeOffX, ctx->r8) = MEM_H(0x14, ctx->r20);
    ctx->r4 = ctx->r8;
    func_8006D228(rdram, ctx);
    if (ctx->r2 == kYes) {
        ctx->r18 = SUB32(0, ctx->r18);
    }
    ctx->r8 = current(rdram);
    MEM_W(kBlkHook, ctx->r8) = int32_t(0x8003DF50);
    MEM_W(kBlkSoundTicks, ctx->r8) = 4;
    ctx->r4 = ctx->r20;
    ctx->r5 = ctx->r18;
    ctx->r6 = S64(kLaunch);
    ctx->r7 = kGravity;
    MEM_W(0x10, ctx->r29) = 3;
    MEM_W(0x14, ctx->r29) = S32(ctx->r19);
    func_8006EC50(rdram, ctx);
    func_80076C78(rdram, ctx);
    ctx->r4 = ctx->r20;
    func_8004C13C(rdram, ctx);
}

// Per tick in the air: a computer-steered fighter's own routine (+0x3CC);
// a human-steered one's jump sounds and, falling within 20 pixels of the
// ground, the status back and the hook cleared.
ZRV_FUNC void func_8003DF50(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 1>::enter(rdram, ctx);
    func_8006CD44(rdram, ctx);
    if (ctx->r2 != kYes) {
        ctx->r8 = MEM_W(kBlkComputerHook, current(rdram));
        if (ctx->r8 != 0) {
            LOOKUP_FUNC(ctx->r8)(rdram, ctx);
        }
    } else {
        func_8003DFFC(rdram, ctx);
        ctx->r16 = own_object(rdram);
        ctx->r8 = SUB32(MEM_HU(kBlkGround, current(rdram)), MEM_H(0x18, ctx->r16));
        if (S32(MEM_W(0x10, ctx->r16)) > 0 && SIGNED(ctx->r8) > -20 && SIGNED(ctx->r8) < 20) {
            ctx->r4 = ctx->r16;
            ctx->r5 = S64(held_hit_areas);
            func_8003DA3C(rdram, ctx);
            MEM_W(kBlkArcHook, current(rdram)) = 0;
        }
    }
    StackFrame<0x18, 1>::leave(rdram, ctx);
}

// The jump sound timer: every 12 ticks (the first after 4) sound 7 of the
// first table for side 1, else 6.
ZRV_FUNC void func_8003DFFC(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    ctx->r8 = current(rdram);
    ctx->r9 = ADD32(MEM_W(kBlkSoundTicks, ctx->r8), -1);
    MEM_W(kBlkSoundTicks, ctx->r8) = S32(ctx->r9);
    if (ctx->r9 != 0) {
        return;
    }
    StackFrame<0x18, 0>::enter(rdram, ctx);
    MEM_W(kBlkSoundTicks, ctx->r8) = 12;
    ctx->r4 = MEM_HU(0x30, own_object(rdram)) == 1 ? 7 : 6;
    ctx->r5 = 0;
    func_800054A8(rdram, ctx);
    StackFrame<0x18, 0>::leave(rdram, ctx);
}
