// The countdown screen of a side in selection state 2: the match cleared,
// scene 32 with the side texts slid in, then a digit counted down from 9
// while a watched count, a restart request and the inputs are followed.
#include <cstdio>

#include "game/common/display_object.h"
#include "game/common/game_addresses.h"
#include "game/common/game_data.h"
#include "game/common/process_calls.h"
#include "game/common/stack_frame.h"
#include "recompiled/funcs.h"

using namespace recompiled::game;
using namespace recompiled::game::data;

namespace {

constexpr int32_t kSideState[] = {side_state_p1, side_state_p2};
constexpr int32_t kSideCounter[] = {side_counter_p1, side_counter_p2};
constexpr int32_t kFixedString = int32_t(0x800A5E00);
constexpr int32_t kInputs[] = {input_p1, input_p2};
constexpr int32_t kHurryBits = 0x00FC;
constexpr int32_t kStyle = int32_t(0x800B4128);
constexpr int32_t kNumberRecord[] = {int32_t(0x800B40D4), int32_t(0x800B40B8)};
constexpr int32_t kCaption[] = {int32_t(0x800B40F0), int32_t(0x800B410C)};
constexpr int32_t kTextPlayed = int32_t(0x800B413C);
constexpr int32_t kTextCountdown = int32_t(0x800B415C);
constexpr int32_t kTextCounted = int32_t(0x800B4174);
constexpr int32_t kTextOther = int32_t(0x800B418C);
constexpr int32_t kSceneDescriptor = int32_t(0x803F0FE8);
constexpr int32_t kCyclerRecord = int32_t(0x800B4198);
constexpr int32_t kSplitKey = 100;

// Current process words.
constexpr int32_t kDigitObject = 0x3CC;
constexpr int32_t kWatchedCopy = 0x3F2;
constexpr int32_t kRestartsLeft = 0x3F4;

inline void call1(uint8_t* __restrict rdram, zrv_context* __restrict ctx, zrv_func_t* f, int32_t a0) {
    ctx->r4 = a0;
    f(rdram, ctx);
}

inline void call2(uint8_t* __restrict rdram, zrv_context* __restrict ctx, zrv_func_t* f, int32_t a0, int32_t a1) {
    ctx->r4 = a0;
    ctx->r5 = a1;
    f(rdram, ctx);
}

inline void call3(uint8_t* __restrict rdram, zrv_context* __restrict ctx, zrv_func_t* f, int32_t a0, int32_t a1, int32_t a2) {
    ctx->r4 = a0;
    ctx->r5 = a1;
    ctx->r6 = a2;
    f(rdram, ctx);
}

// Splits the list at `from` before its first object of sort key 100: that
// object and the rest become the list at `to`. A list without one is left
// as it is (the search would run off its end).
void split_list(uint8_t* rdram, int32_t from, int32_t to) {
    int32_t link = from;
    for (int32_t o = MEM_W(0, link); o != 0; link = o, o = MEM_W(0, o)) {
        if (MEM_HU(GameObject::sort_key, o) == kSplitKey) {
            MEM_W(0, link) = 0;
            MEM_W(0, to) = o;
            return;
        }
    }
    std::fprintf(stderr, "countdown screen: the list at 0x%08X holds no object of sort key %d; left unsplit\n",
                 U32(from), kSplitKey);
}

}  // namespace

// Places at a0 and a1 (halfwords) the digit's position: x 77 when side 1
// counts down, else 237; y 220.
ZRV_FUNC void func_8003153C(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    MEM_H(0, ctx->r4) = MEM_HU(0, kSideState[0]) == 2 ? 77 : 237;
    MEM_H(0, ctx->r5) = 220;
}

// Makes the countdown digit (showing 9) on the text list; current +0x3CC.
ZRV_FUNC void func_80031494(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    using Frame = StackFrame<0x20, 1>;
    Frame::enter(rdram, ctx);
    func_80001208(rdram, ctx);
    ctx->r16 = ctx->r2;
    if (ctx->r16 == 0) {
        call1(rdram, ctx, func_80082B24, kStopNoObject);
        return;
    }
    MEM_W(GameObject::frame_size, ctx->r16) = 0x000A000A;
    call1(rdram, ctx, func_80002AD8, digit_palette);
    MEM_H(GameObject::palette, ctx->r16) = S32(ctx->r2);
    MEM_W(GameObject::create_param, ctx->r16) = digit_param;
    MEM_H(GameObject::sort_key, ctx->r16) = 2;
    call2(rdram, ctx, func_8003153C, ADD32(ctx->r16, GameObject::pos_x), ADD32(ctx->r16, GameObject::pos_y));
    call2(rdram, ctx, func_8000126C, S32(ctx->r16), text_list);
    call2(rdram, ctx, func_80031578, 9, S32(ctx->r16));
    MEM_W(kDigitObject, current_process(rdram)) = S32(ctx->r16);
    Frame::leave(rdram, ctx);
}

// Copies style a0 into the text style; v0 = the text for side state a1
// (state 2 also makes the countdown digit).
ZRV_FUNC void func_800313A4(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    using Frame = StackFrame<0x20, 1>;
    Frame::enter(rdram, ctx);
    for (int32_t i = 0; i < 16; i += 4) {
        MEM_W(i, text_style) = MEM_W(i, ctx->r4);
    }
    ctx->r16 = ctx->r5 & 0xFFFF;
    const bool counted = MEM_HU(0, continues) != 0 || MEM_HU(0, code_flag_a) != 0;
    switch (ctx->r16) {
        case 0: ctx->r2 = S64(counted ? kTextCounted : kTextOther); break;
        case 1: ctx->r2 = S64(kTextPlayed); break;
        case 2:
            func_80031494(rdram, ctx);
            ctx->r2 = S64(MEM_HU(0, continues) != 0 || MEM_HU(0, code_flag_a) != 0 ? kTextCountdown : kTextOther);
            break;
        default: ctx->r2 = S64(kTextOther); break;
    }
    Frame::leave(rdram, ctx);
}

// Mode 0 (a0) sends the objects of list a1 down 192 to rise back at 3 a
// tick; mode 1 lifts them 191 to fall at 3 a tick. Neither is screen-fixed.
ZRV_FUNC void func_80031268(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    const bool rise = (ctx->r4 & 0xFFFF) == 0;
    for (ctx->r8 = MEM_W(0, ctx->r5); ctx->r8 != 0; ctx->r8 = MEM_W(0, ctx->r8)) {
        MEM_W(GameObject::vel_y, ctx->r8) = rise ? -0x30000 : 0x30000;
        MEM_W(GameObject::flags, ctx->r8) = MEM_W(GameObject::flags, ctx->r8) & ~1;
        MEM_H(GameObject::pos_y, ctx->r8) = ADD32(MEM_H(GameObject::pos_y, ctx->r8), rise ? 192 : -191);
    }
}

// The text list joins the object list, and all of it rises into place.
ZRV_FUNC void func_8003122C(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    using Frame = StackFrame<0x18, 0>;
    Frame::enter(rdram, ctx);
    call2(rdram, ctx, func_8006DF8C, text_list, object_list);
    call2(rdram, ctx, func_80031268, 0, object_list);
    Frame::leave(rdram, ctx);
}

// The frame routine: the countdown's frames run down; the last one marks
// it done.
ZRV_FUNC void func_800312E4(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    ctx->r8 = MEM_HU(0, frame_countdown);
    MEM_H(0, frame_countdown) = SUB32(ctx->r8, 1);
    if (ctx->r8 == 1) {
        MEM_H(0, countdown_done) = 1;
    }
}

// A side in state 2 goes to state 0 with its counter cleared.
ZRV_FUNC void func_80031384(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    if (MEM_HU(0, ctx->r4) == 2) {
        MEM_H(0, ctx->r4) = 0;
        MEM_H(0, ctx->r5) = 0;
    }
}

// Resets the side states: both 1 in selection modes 1 and 4, else the
// sides in state 2 to 0.
ZRV_FUNC void func_80031314(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    using Frame = StackFrame<0x18, 0>;
    Frame::enter(rdram, ctx);
    ctx->r8 = MEM_HU(0, selection_mode);
    if (ctx->r8 == 1 || ctx->r8 == 4) {
        MEM_H(0, kSideState[0]) = 1;
        MEM_H(0, kSideState[1]) = 1;
    } else {
        call2(rdram, ctx, func_80031384, kSideState[0], kSideCounter[0]);
        call2(rdram, ctx, func_80031384, kSideState[1], kSideCounter[1]);
    }
    Frame::leave(rdram, ctx);
}

// The countdown screen (see the file's head); returns at once when no side
// is in state 2.
ZRV_FUNC void func_80030DA0(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    // s0 digit, s1 steps left of the digit.
    using Frame = StackFrame<0x20, 2>;
    if (MEM_HU(0, kSideState[0]) == 2) {
        MEM_H(0, kSideCounter[0]) = 0;
    } else if (MEM_HU(0, kSideState[1]) == 2) {
        MEM_H(0, kSideCounter[1]) = 0;
    } else {
        return;
    }
    Frame::enter(rdram, ctx);
    call2(rdram, ctx, func_8005A570, 0, 0x8000);
    sleep_ticks(rdram, ctx, 4);
    func_8006EE58(rdram, ctx);
    func_80008E94(rdram, ctx);
    MEM_W(0, fighter_object_p1) = 0;
    MEM_W(0, fighter_object_p2) = 0;
    MEM_H(0, floor_images) = 0;
    MEM_H(0, game_state) = 3;
    MEM_H(0, hud_ready) = 0;
    MEM_H(0, scene_number) = 32;
    call1(rdram, ctx, func_800090CC, kSceneDescriptor);
    func_800097A4(rdram, ctx);

    for (int32_t i = 0; i < 16; i += 4) {
        MEM_W(i, text_style) = MEM_W(i, kStyle);
    }
    const int32_t counting = MEM_HU(0, kSideState[0]) == 2 ? 0 : 1;
    if (MEM_HU(0, code_flag_a) != 0) {
        call3(rdram, ctx, func_80004220, kFixedString, counting == 0 ? 244 : 84, 184);
    } else {
        call2(rdram, ctx, func_80004650, kNumberRecord[counting], MEM_HU(0, continues));
    }
    for (int32_t side = 0; side < 2; ++side) {
        if (MEM_HU(0, kSideState[side]) != 2) {
            continue;
        }
        call1(rdram, ctx, func_80004614, kCaption[side]);
        call3(rdram, ctx, func_800313A4, kStyle, MEM_HU(0, kSideState[side]), side);
        call3(rdram, ctx, func_80004220, S32(ctx->r2), side == 0 ? 84 : 240, 184);
        func_8003122C(rdram, ctx);
    }
    call2(rdram, ctx, func_8005A380, 256, int32_t(0x8006C850));
    MEM_W(GameProcess::palette, ctx->r2) = kCyclerRecord;
    split_list(rdram, object_list_c8, object_list_b8);
    split_list(rdram, object_list_c0, object_list_b0);
    call2(rdram, ctx, func_80031268, 1, object_list_c8);
    call2(rdram, ctx, func_80031268, 1, object_list_b8);
    call2(rdram, ctx, func_80031268, 0, object_list_c0);
    call2(rdram, ctx, func_80031268, 0, object_list_b0);

    MEM_H(0, frame_countdown) = 68;
    MEM_W(0, frame_routine) = int32_t(0x800312E4);
    MEM_H(0, countdown_done) = 0;
    MEM_H(0, screen_ready) = 1;
    call1(rdram, ctx, func_80093DF0, 0);
    call2(rdram, ctx, func_800054A8, 3, 0);
    while (MEM_HU(0, countdown_done) == 0) {
        sleep_ticks(rdram, ctx, 1);
    }
    call2(rdram, ctx, func_800054A8, 4, 0);
    MEM_H(0, draw_setting) = 1;
    call1(rdram, ctx, func_8006DFC4, object_list_b8);
    call1(rdram, ctx, func_8006DFC4, object_list_b0);
    call2(rdram, ctx, func_8002A750, 3, 5);
    sleep_ticks(rdram, ctx, 32);
    call1(rdram, ctx, func_80005A90, 626);

    MEM_H(kRestartsLeft, current_process(rdram)) = 3;
restart:
    MEM_H(kWatchedCopy, current_process(rdram)) = MEM_HU(0, continues);
    MEM_H(0, request_seen) = 0;
    for (ctx->r16 = 9; SIGNED(S32(ctx->r16)) >= 0; ctx->r16 = ADD32(ctx->r16, -1)) {
        call2(rdram, ctx, func_80031578, S32(ctx->r16), MEM_W(kDigitObject, current_process(rdram)));
        ctx->r17 = 48;
        for (;;) {
            sleep_ticks(rdram, ctx, 2);
            if (MEM_HU(0, continues) != MEM_HU(kWatchedCopy, current_process(rdram))) {
                goto restart;
            }
            if (MEM_HU(0, request_seen) != 0) {
                MEM_H(0, request_seen) = 0;
                if (MEM_HU(kRestartsLeft, current_process(rdram)) != 0) {
                    MEM_H(kRestartsLeft, current_process(rdram)) = MEM_HU(kRestartsLeft, current_process(rdram)) - 1;
                    goto restart;
                }
            }
            if (S32(ctx->r17) >= 6 &&
                ((MEM_HU(0, kInputs[0]) | MEM_HU(0, kInputs[1])) & kHurryBits) != 0) {
                ctx->r17 = 4;
                continue;
            }
            ctx->r17 = SUB32(ctx->r17, 1);
            if (ctx->r17 == 0) {
                break;
            }
        }
    }
    func_80031314(rdram, ctx);
    Frame::leave(rdram, ctx);
}
