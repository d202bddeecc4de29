// The command-list runner of the command processes and the input test of
// one command entry: held buttons against the entry's masks, a blocking
// process, and the input rings against the entry's sequence in a window.
#include "game/common/game_addresses.h"
#include "game/common/game_data.h"
#include "game/common/stack_frame.h"
#include "game/commands/command_action_kinds.h"
#include "game/fighters/fighter_access.h"
#include "recompiled/funcs.h"

using namespace recompiled::game;
using namespace recompiled::game::data;

namespace {

constexpr int32_t kEntrySize = 44;
constexpr int32_t kControlled = 0x3D8;
constexpr uint32_t kYes = 0x8000;
constexpr uint32_t kNo = 0x4000;

// The input test's frame: the ring's cursor and address.
using InputFrame = StackFrame<0x28, 0>;
constexpr int32_t kCursor = 0x18;
constexpr int32_t kRing = 0x1C;

}  // namespace

// a0 = command list: the first entry whose input matches and whose
// condition agrees performs its action; never returns.
ZRV_FUNC void func_8004BEB0(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    for (gpr entry = ctx->r4; MEM_HU(0, entry) != 0; entry = ADD32(entry, kEntrySize)) {
        ctx->r4 = MEM_HU(0, entry);
        ctx->r5 = MEM_HU(2, entry);
        ctx->r6 = ADD32(entry, 0x10);
        func_8004BFD4(rdram, ctx);
        if (uint32_t(ctx->r2) != kYes) {
            continue;
        }
        const int32_t condition = MEM_W(8, entry);
        if (condition != 0) {
            LOOKUP_FUNC(condition)(rdram, ctx);
            if (uint32_t(ctx->r2) != kYes) {
                continue;
            }
        }
        const uint32_t kind = uint32_t(MEM_W(4, entry));
        if (kind >= 8) {
            continue;
        }
        perform_action(rdram, ctx, kind, MEM_W(0xC, entry), "func_8004BEB0", 0x8004BF20, 0x800F91A0);
    }
    func_8005A69C(rdram, ctx);
}

// a0/a1 = the button masks of player 1/2, a2 = input part (window,
// sequence A, sequence B): v0 = 0x8000 when the input matches.
ZRV_FUNC void func_8004BFD4(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    InputFrame::enter(rdram, ctx);
    const gpr part = ctx->r6;
    const int32_t now = MEM_HU(0, frame_stamp);
    const gpr self = current_process(rdram);
    ctx->r6 = ctx->r5;
    ctx->r5 = ctx->r4;
    ctx->r4 = MEM_W(GameProcess::owner, self);
    func_8004EAC4(rdram, ctx);
    uint32_t result = kNo;
    if (ctx->r2 != 2) {
        func_8007F628(rdram, ctx);
        if (uint32_t(ctx->r2) != kYes) {
            const int32_t window = MEM_HU(0, part);
            if (window == 0) {
                result = kYes;
            } else {
                ctx->r4 = MEM_W(kControlled, self);
                func_8006D228(rdram, ctx);
                gpr code = uint32_t(ctx->r2) == kYes ? ADD32(part, 2) : ADD32(part, 14);
                ctx->r4 = ADD32(ctx->r29, kRing);
                if (MEM_HU(2, part) < 6) {
                    func_8004FF50(rdram, ctx);
                } else {
                    func_8004FF94(rdram, ctx);
                }
                MEM_W(kCursor, ctx->r29) = S32(ctx->r2);
                int32_t stamp = 0;
                bool same = true;
                for (; MEM_HU(0, code) != 0; code = ADD32(code, 2)) {
                    ctx->r4 = ADD32(ctx->r29, kCursor);
                    ctx->r5 = MEM_W(kRing, ctx->r29);
                    func_8004FF24(rdram, ctx);
                    if ((uint32_t(ctx->r2) >> 16) != MEM_HU(0, code)) {
                        same = false;
                        break;
                    }
                    stamp = int32_t(ctx->r2 & 0xFFFF);
                }
                // On the unsigned values, without wrapping.
                const int32_t age = now - stamp;
                if (same && age >= 0 && age <= window) {
                    result = kYes;
                }
            }
        }
    }
    InputFrame::leave(rdram, ctx);
    ctx->r2 = result;
}
