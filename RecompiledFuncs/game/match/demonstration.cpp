// The demonstration fight of the title sequence, and the blinking of the
// status indicators of the sides whose player does not play.
#include "game/common/game_data.h"
#include "game/common/guest_calls.h"
#include "game/common/match_globals.h"
#include "game/common/process_calls.h"
#include "game/common/stack_frame.h"
#include "recompiled/funcs.h"

using namespace recompiled::game;
using namespace recompiled::game::match;
using namespace recompiled::game::data;

namespace {

constexpr int32_t kDemoLevel = 6;
constexpr int32_t kDemoResources[] = {int32_t(0x800B8E7C), int32_t(0x800B8E10), int32_t(0x800B8E34),
                                      int32_t(0x800B8E58), int32_t(0x800B9004)};
constexpr int32_t kVisible2 = int32_t(0x80169B65);  // player 2's indicator
constexpr int32_t kVisible1 = int32_t(0x80169B6B);  // player 1's indicator
constexpr int32_t kBlinkTicks = 14;

}  // namespace

// Process 21: a computer-against-computer fight at level 6 in the arena
// chosen before it, with the mute kept; idles if the fight runner returns.
ZRV_FUNC void func_8003AA24(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    using Frame = StackFrame<0x20, 2>;
    Frame::enter(rdram, ctx);
    ctx->r16 = MEM_HU(0, sound_off);
    ctx->r17 = MEM_HU(0, arena_id);
    func_80038914(rdram, ctx);
    MEM_H(0, sound_off) = S32(ctx->r16);
    MEM_H(0, arena_id) = S32(ctx->r17);
    func_80001050(rdram, ctx);
    func_80002FE0(rdram, ctx);
    for (int32_t resource : kDemoResources) {
        call1(rdram, ctx, func_80002AD8, resource);
    }
    call1(rdram, ctx, func_8003A9EC, kDemoLevel);
    MEM_H(0, reset_entries) = 0;
    func_80038A48(rdram, ctx);
    func_8006D628(rdram, ctx);
}

// Process 12: waits, 3 ticks at a time, until both indicators are hidden,
// then blinks.
ZRV_FUNC void func_8003AAD4(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    while (MEM_BU(0, kVisible2) != 0 || MEM_BU(0, kVisible1) != 0) {
        sleep_ticks(rdram, ctx, 3);
    }
    func_8003AB3C(rdram, ctx);
}

// Forever: the indicator of a side not in state 1 is hidden for 14 ticks,
// then its remembered value comes back unless other code set it meanwhile.
// The frame (ra at +0x2C, s5 down to s0 at +0x28..+0x14) is the one that
// func_8003ABF0 releases.
ZRV_FUNC void func_8003AB3C(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    ctx->r29 = ADD32(ctx->r29, -0x30);
    MEM_W(0x2C, ctx->r29) = S32(ctx->r31);
    for (int i = 0; i < 6; ++i) {
        MEM_W(0x14 + 4 * i, ctx->r29) = S32(saved_register(ctx, i));
    }
    for (;;) {
        ctx->r16 = MEM_BU(0, kVisible1);  // s0, s1: the remembered bytes
        ctx->r17 = MEM_BU(0, kVisible2);
        if (MEM_HU(0, side_state_p1) != kPlaying) {
            MEM_B(0, kVisible1) = 0;
        }
        if (MEM_HU(0, side_state_p2) != kPlaying) {
            MEM_B(0, kVisible2) = 0;
        }
        sleep_ticks(rdram, ctx, kBlinkTicks);
        if (MEM_BU(0, kVisible1) == 0) {
            MEM_B(0, kVisible1) = S32(ctx->r16);
        }
        if (MEM_BU(0, kVisible2) == 0) {
            MEM_B(0, kVisible2) = S32(ctx->r17);
        }
        sleep_ticks(rdram, ctx, kBlinkTicks);
    }
}
