// Form changes of character 12, the shape changer: whether a change may
// happen now, and the change back into its own form, automatic after 512
// ticks in a borrowed form or on request.
#include "game/common/display_object.h"
#include "game/common/game_addresses.h"
#include "game/common/game_data.h"
#include "game/common/guest_calls.h"
#include "game/common/process_calls.h"
#include "game/common/stack_frame.h"
#include "recompiled/funcs.h"

using namespace recompiled::game;
using namespace recompiled::game::data;

namespace {

constexpr int32_t kShapeChanger = 12;
constexpr int32_t kBorrowedForm = 0x200;
constexpr int32_t kChangedBack = 0x20;
constexpr int32_t kNoChange[] = {meter_busy, int32_t(0x8016999A)};
constexpr int32_t kYes = 0x8000, kNo = 0x4000;

struct KindTest {
    int32_t kind, mask;
};
constexpr KindTest kBlockingFirst[] = {{295, 0xFFFF}, {276, 0xFFFF}, {277, 0xFFFF}, {270, 0xFFFF}};
constexpr KindTest kBlockingSecond[] = {{36, 0xFFFF},  {261, 0xFFFF}, {522, 0xFFFF}, {283, 0xFFFF},
                                        {515, 0xFFFF}, {519, 0xFFFF}, {518, 0xFFFF}, {286, 0xFFFF}};
constexpr KindTest kBlockingPlayer[2][7] = {
    {{516, 0xFFFF}, {0x0700, 0xFF00}, {1799, 0xFFFF}, {2054, 0xFFFF}, {2052, 0xFFFF}, {2053, 0xFFFF}, {296, 0xFFFF}},
    {{517, 0xFFFF}, {0x0800, 0xFF00}, {2055, 0xFFFF}, {1798, 0xFFFF}, {1796, 0xFFFF}, {1797, 0xFFFF}, {297, 0xFFFF}},
};

int32_t fighter(uint8_t* rdram) {
    return MEM_W(GameProcess::owner, current_process(rdram));
}

// Whether another process of one of the kinds lives.
template <size_t N>
bool any_process(uint8_t* __restrict rdram, zrv_context* __restrict ctx, const KindTest (&kinds)[N]) {
    for (const KindTest& k : kinds) {
        call2(rdram, ctx, func_8005A614, k.kind, k.mask);
        if (ctx->r2 != 0) {
            return true;
        }
    }
    return false;
}

int32_t opponent_state(uint8_t* rdram) {
    return MEM_HU(GameProcess::action_code, MEM_W(GameProcess::opponent_process, current_process(rdram)));
}

}  // namespace

// v0 0x8000 when the current fighter is in a borrowed form, else 0x4000.
ZRV_FUNC void func_8006E8F4(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    ctx->r2 = (MEM_HU(GameProcess::control_bits, current_process(rdram)) & kBorrowedForm) != 0 ? kYes : kNo;
}

// v0 0x8000 when the current fighter may change form now: its player not
// barred, no process of the blocking kinds, the opponent in neither state
// 1559 nor 274.
ZRV_FUNC void func_8006E5CC(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    using Frame = StackFrame<0x18, 0>;
    Frame::enter(rdram, ctx);
    const int32_t barred = fighter(rdram) == MEM_W(0, fighter_object_p1) ? kNoChange[0] : kNoChange[1];
    bool allowed = MEM_HU(0, barred) == 0 && !any_process(rdram, ctx, kBlockingFirst) &&
                   opponent_state(rdram) != 1559 && !any_process(rdram, ctx, kBlockingSecond) &&
                   opponent_state(rdram) != 274;
    if (allowed) {
        const int32_t player = MEM_HU(GameObject::id, fighter(rdram)) == 1 ? 0 : 1;
        allowed = !any_process(rdram, ctx, kBlockingPlayer[player]);
    }
    ctx->r2 = allowed ? kYes : kNo;
    Frame::leave(rdram, ctx);
}

// The automatic change back: a borrowed form held 512 ticks or more, when
// a change is allowed.
ZRV_FUNC void func_8006E554(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    using Frame = StackFrame<0x18, 0>;
    Frame::enter(rdram, ctx);
    func_8006E8F4(rdram, ctx);
    if (ctx->r2 == kYes && MEM_HU(GameObject::character, fighter(rdram)) != kShapeChanger) {
        call2(rdram, ctx, func_8006D7E0, change_stamps, fighter(rdram));
        if ((ctx->r2 & 0xFFFF) >= 512) {
            func_8006E5CC(rdram, ctx);
            if (ctx->r2 == kYes) {
                call1(rdram, ctx, func_8006E964, 0);
            }
        }
    }
    Frame::leave(rdram, ctx);
}

// One frame of the fighter's script shown, the script pointer one entry
// back, 4 ticks.
ZRV_FUNC void func_8006E920(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    using Frame = StackFrame<0x18, 0>;
    Frame::enter(rdram, ctx);
    call1(rdram, ctx, func_8000D408, fighter(rdram));
    const int32_t cur = current_process(rdram);
    MEM_W(GameProcess::anim_cursor, cur) = ADD32(MEM_W(GameProcess::anim_cursor, cur), -8);
    sleep_ticks(rdram, ctx, 4);
    Frame::leave(rdram, ctx);
}

// Changes the current fighter back into character 12 (mode a0; 3 is quiet:
// no transition frames, and the stance is left to the caller).
ZRV_FUNC void func_8006E964(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    // s0 the mode, s1 the object, s2 the old character.
    using Frame = StackFrame<0x28, 3>;
    Frame::enter(rdram, ctx);
    ctx->r16 = ctx->r4 & 0xFFFF;
    ctx->r17 = fighter(rdram);
    MEM_H(GameProcess::action_code, current_process(rdram)) = 1025;
    call1(rdram, ctx, func_80050420, S32(ctx->r17));
    MEM_W(GameObject::flags, ctx->r17) = MEM_W(GameObject::flags, ctx->r17) & ~0x20;
    call2(rdram, ctx, func_800058B0, 4, kShapeChanger);
    ctx->r18 = MEM_HU(GameObject::character, ctx->r17);
    MEM_H(GameObject::character, ctx->r17) = kShapeChanger;
    call1(rdram, ctx, func_8000F8D8, S32(ctx->r17));
    if (ctx->r18 == 14 || ctx->r18 == 22) {
        for (gpr p = MEM_W(0, process_active_list); p != 0; p = MEM_W(0, p)) {
            if (MEM_HU(GameProcess::kind, p) == 28 && MEM_W(GameProcess::owner, p) == S32(ctx->r17)) {
                call1(rdram, ctx, func_8005A488, S32(p));
                break;
            }
        }
    }
    MEM_H(GameObject::pos_y, ctx->r17) = MEM_H(GameObject::pos_y, ctx->r17) + MEM_H(floor_offsets + 2 * S32(ctx->r18), 0) -
                             MEM_H(floor_offsets + 2 * kShapeChanger, 0);
    call2(rdram, ctx, func_8003FBDC, kShapeChanger, S32(ctx->r16));
    func_8000419C(rdram, ctx);
    MEM_H(GameObject::character, ctx->r17) = kShapeChanger;
    call1(rdram, ctx, func_8000F8D8, S32(ctx->r17));
    func_8000F978(rdram, ctx);
    MEM_H(GameProcess::floor, current_process(rdram)) = MEM_H(GameObject::pos_y, ctx->r17);
    call2(rdram, ctx, func_8000F910, 1, S32(ctx->r18));
    // The palette: 12 bytes past the block that the chosen script's word
    // +0x0C gives relative to the animation table base.
    const int32_t cur = current_process(rdram);
    const int32_t base = MEM_W(GameObject::anim_base, ctx->r17);
    call2(rdram, ctx, func_8006D5DC, ADD32(ADD32(base, MEM_W(0xC, MEM_W(GameProcess::anim_cursor, cur))), 12), S32(ctx->r17));
    MEM_H(GameProcess::control_bits, current_process(rdram)) = MEM_HU(GameProcess::control_bits, current_process(rdram)) | kChangedBack;
    MEM_W(GameProcess::anim_cursor, current_process(rdram)) = ADD32(MEM_W(GameProcess::anim_cursor, current_process(rdram)), 16);
    if (ctx->r16 != 3) {
        func_8006E920(rdram, ctx);
        func_8006E920(rdram, ctx);
    }
    func_8000F9B0(rdram, ctx);
    call1(rdram, ctx, func_8000D3C8, 0);
    sleep_ticks(rdram, ctx, 4);
    if (ctx->r16 != 3) {
        call1(rdram, ctx, func_8004C13C, S32(ctx->r17));
        return;
    }
    Frame::leave(rdram, ctx);
}
