// Grab checks and grab escape: the close-range tests, the full grab test
// with reach, facing, edge distance and the computer-steered opponent's
// chance of breaking free, and the escaping opponent's process routine.
#include "game/common/game_addresses.h"
#include "game/common/game_data.h"
#include "game/common/stack_frame.h"
#include "recompiled/funcs.h"

using namespace recompiled::game;
using namespace recompiled::game::data;

namespace {

constexpr int32_t kBlkOpponent = 0x3BC;
constexpr int32_t kBlkOpponentProcess = 0x3C0;
constexpr int32_t kBlkAction = 0x3F6;
constexpr int32_t kBlkFlags = 0x3FA;
constexpr int32_t kNoGrabs = int32_t(0x80257660);
constexpr int32_t kEscapeChances = int32_t(0x800A7DF4);  // u16 per level, in thousandths
constexpr int32_t kCloseRange = 60;
constexpr int32_t kEdgeRoom = 90;
constexpr int32_t kYes = 0x8000;
constexpr int32_t kNo = 0x4000;

inline gpr current(uint8_t* rdram) { return MEM_W(0, process_current); }
inline int32_t abs32(int32_t v) { return v < 0 ? -v : v; }
// |own x - opponent x| of the current process's fighters.
inline int32_t distance(uint8_t* rdram) {
    const gpr p = current(rdram);
    return abs32(MEM_H(0x14, MEM_W(GameProcess::owner, p)) - MEM_H(0x14, MEM_W(kBlkOpponent, p)));
}

// The opponent is idle and less than 60 pixels away.
inline void close_range(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    func_8006CDCC(rdram, ctx);
    ctx->r2 = ctx->r2 == kNo && distance(rdram) < kCloseRange ? kYes : kNo;
    StackFrame<0x18, 0>::leave(rdram, ctx);
}

}  // namespace

ZRV_FUNC void func_8003EED4(uint8_t* __restrict rdram, zrv_context* __restrict ctx) { close_range(rdram, ctx); }
ZRV_FUNC void func_8003EF38(uint8_t* __restrict rdram, zrv_context* __restrict ctx) { close_range(rdram, ctx); }

// The full grab test for the object a0 with the reach a1 (signed 16 bits):
// v0 = 0x8000 when the grab may start, 0x4000 at the first test that fails.
// A computer-steered opponent may break free on the way (func_8003F1CC),
// which does not return here.
ZRV_FUNC void func_8003EF9C(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x20, 2>::enter(rdram, ctx);
    ctx->r16 = ctx->r4;
    ctx->r17 = S32(int16_t(ctx->r5));
    ctx->r2 = kNo;
    do {
        func_80061654(rdram, ctx);
        if (ctx->r2 == kYes) {
            ctx->r2 = kNo;
            break;
        }
        ctx->r2 = kNo;
        if (MEM_HU(0, grab_lock) != 0 || MEM_H(0, kNoGrabs) == 1 ||
            (MEM_W(0x24, MEM_W(kBlkOpponent, current(rdram))) & 0x0008) != 0) {
            break;
        }
        func_8006CDCC(rdram, ctx);
        if (ctx->r2 == kYes || SIGNED(distance(rdram)) > SIGNED(ctx->r17)) {
            ctx->r2 = kNo;
            break;
        }
        func_8006CD70(rdram, ctx);
        if (ctx->r2 == kNo) {
            break;
        }
        func_8007F628(rdram, ctx);
        ctx->r8 = MEM_W(kBlkOpponentProcess, current(rdram));
        if (ctx->r2 == kYes || (MEM_HU(kBlkFlags, ctx->r8) & 0x0040) != 0 || MEM_HU(kBlkAction, ctx->r8) == 0x0304) {
            ctx->r2 = kNo;
            break;
        }
        func_8006CD14(rdram, ctx);
        if (ctx->r2 == kNo) {
            ctx->r4 = MEM_W(GameProcess::owner, current(rdram));
            func_8003F1CC(rdram, ctx);
        }
        func_8006CD44(rdram, ctx);
        if (ctx->r2 == kYes) {
            ctx->r4 = current(rdram);
            func_8006D228(rdram, ctx);
            const int32_t x = MEM_H(0x14, ctx->r16);
            const int32_t room = ctx->r2 == kYes ? abs32(x - MEM_H(0, arena_left))
                                                 : abs32(x - MEM_H(0, arena_right) - 319);
            if (room <= kEdgeRoom) {
                ctx->r2 = kNo;
                break;
            }
        }
        ctx->r4 = MEM_W(kBlkOpponentProcess, current(rdram));
        func_8003E0F8(rdram, ctx);
        ctx->r2 = ctx->r2 == kYes ? kNo : kYes;
    } while (false);
    StackFrame<0x20, 2>::leave(rdram, ctx);
}

// The computer-steered opponent breaks free with the level's chance (not
// while the winner code is 3, its action is 0x0610 or the grabber has a
// partner process): it restarts at func_8003F268 and the grabber returns
// to its control routine after 4 ticks. Otherwise returns.
ZRV_FUNC void func_8003F1CC(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 1>::enter(rdram, ctx);
    ctx->r16 = ctx->r4;
    if (MEM_HU(0, round_result) != 3) {
        ctx->r4 = MEM_HU(0, ADD32(kEscapeChances, S32(MEM_HU(0, cpu_level) << 1)));
        func_8006E50C(rdram, ctx);
        if (ctx->r2 == kYes && MEM_HU(kBlkAction, MEM_W(kBlkOpponentProcess, current(rdram))) != 0x0610) {
            func_8007F628(rdram, ctx);
            if (ctx->r2 != kYes) {
                ctx->r4 = S64(int32_t(0x8003F268));
                func_8003EAD4(rdram, ctx);
                ctx->r4 = 4;
                func_8005A88C(rdram, ctx);
                ctx->r4 = ctx->r16;
                func_8004C13C(rdram, ctx);
                return;
            }
        }
    }
    StackFrame<0x18, 1>::leave(rdram, ctx);
}

// The escaping opponent: func_8003FF90, then the end of its move.
ZRV_FUNC void func_8003F268(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    func_8003FF90(rdram, ctx);
    ctx->r4 = MEM_W(GameProcess::owner, current(rdram));
    func_8004C13C(rdram, ctx);
}
