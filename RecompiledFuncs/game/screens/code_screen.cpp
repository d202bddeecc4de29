// The pre-fight code screen: a row of six symbols set during a countdown
// from 9, compared with the stored sequence; a match is celebrated and
// skips the screen afterwards.
#include "game/common/game_addresses.h"
#include "game/common/game_data.h"
#include "game/common/guest_calls.h"
#include "game/common/match_globals.h"
#include "game/common/process_calls.h"
#include "game/common/process_restart.h"
#include "game/common/stack_frame.h"
#include "recompiled/funcs.h"

using namespace recompiled::game;
using namespace recompiled::game::match;
using namespace recompiled::game::data;

namespace {

constexpr int32_t kSequence = int32_t(0x800A74E0);
constexpr int32_t kCelebration = int32_t(0x800363A0);
constexpr int32_t kCountdownEntry = int32_t(0x8003648C);
constexpr int32_t kCountdownProcess = 39;
constexpr int32_t kCodePhase = 19;
constexpr int32_t kCodeStage = 35;
constexpr uint16_t kEndMarker = 0xFFFF;
constexpr uint16_t kHurry = 0x0100;

// Process words.
constexpr int32_t kStamp = 0x3B8;
constexpr int32_t kCount = 0x440;

constexpr int32_t kSymbolMarkers[6] = {int32_t(0x8012C670), int32_t(0x8012C672), int32_t(0x8012C674),
                                       int32_t(0x8012C676), int32_t(0x8012C678), int32_t(0x8012C67A)};
constexpr int32_t kSlotFlags[10] = {frame_countdown, int32_t(0x8025773A), second_stamps,
                                    int32_t(0x80257742), stamps_a, int32_t(0x8025774A),
                                    int32_t(0x80257750), int32_t(0x80257752), stamps_b,
                                    int32_t(0x8025775A)};

void sound(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t n) {
    call2(rdram, ctx, func_800054A8, n, 0);
}

}  // namespace

// The screen; returns only when the sequence was matched before, else
// leaves through the celebration or the message to 0x800713F0.
ZRV_FUNC void func_80036054(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    if (MEM_HU(0, code_flag_c) == 1 && MEM_HU(0, code_flag_b) == 1) {
        StackFrame<0x18, 0>::enter(rdram, ctx);
        func_80036324(rdram, ctx);
        StackFrame<0x18, 0>::leave(rdram, ctx);
        return;
    }
    // s0 = the row's frame, s1 = the previous input word.
    using Frame = StackFrame<0x20, 2>;
    Frame::enter(rdram, ctx);
    MEM_HU(0, game_state) = kCodePhase;
    func_8006C810(rdram, ctx);
    func_8006D2FC(rdram, ctx);
    MEM_HU(0, scene_number) = kCodeStage;
    call1(rdram, ctx, func_800090CC, stage_data);
    func_800097A4(rdram, ctx);
    MEM_W(0, backdrop) = plain_backdrop;
    MEM_HU(0, screen_ready) = 0;
    call1(rdram, ctx, func_80093DF0, 1);
    call3(rdram, ctx, func_80004220, int32_t(0x800A7484), 153, 60);
    call2(rdram, ctx, func_8005A380, kCountdownProcess, kCountdownEntry);
    call3(rdram, ctx, func_80004220, int32_t(0x800A74D0), 153, 29);
    call1(rdram, ctx, func_80036878, 116);
    ctx->r16 = ctx->r2;
    sleep_ticks(rdram, ctx, 2);
    call1(rdram, ctx, func_80002184, 3);
    MEM_W(kStamp, current_process(rdram)) = MEM_HU(0, frame_stamp);
    for (int32_t marker : kSymbolMarkers) {
        MEM_HU(0, marker) = 0;
    }
    ctx->r17 = 0;
    for (;;) {
        call2(rdram, ctx, func_8005A614, kCountdownProcess, 0xFFFF);
        if (ctx->r2 == 0) {
            break;
        }
        sleep_ticks(rdram, ctx, 1);
        const int32_t now = MEM_W(0, input_p2);
        for (int32_t flag : kSlotFlags) {
            MEM_HU(0, flag) = 0;
        }
        call2(rdram, ctx, func_800365E4, now, S32(ctx->r17));
        call1(rdram, ctx, func_80036A2C, S32(ctx->r16));
        ctx->r17 = now;
    }
    call2(rdram, ctx, func_8003634C, kSequence, S32(ctx->r16));
    if (S32(ctx->r2) == kYes) {
        restart_current_process(rdram, ctx, kCelebration, S32(ctx->r3));
        return;
    }
    call3(rdram, ctx, func_800043EC, int32_t(0x800A7458), 160, 206);
    sleep_ticks(rdram, ctx, 32);
    MEM_W(GameProcess::owner, current_process(rdram)) = S32(ctx->r16);
    func_800051B4(rdram, ctx);
    sleep_ticks(rdram, ctx, 118);
    func_80036324(rdram, ctx);
    restart_current_process(rdram, ctx, after_screen_entry, S32(ctx->r3));
}

// Scene reset and a 3-tick wait.
ZRV_FUNC void func_80036324(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    func_8006D2FC(rdram, ctx);
    sleep_ticks(rdram, ctx, 3);
    StackFrame<0x18, 0>::leave(rdram, ctx);
}

// a0 = sequence ended by 0xFFFF, a1 = a row's frame or 0: v0 = 0x8000 when
// the slots behind the frame show the sequence, else 0x4000.
ZRV_FUNC void func_8003634C(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    int32_t sequence = S32(ctx->r4);
    int32_t slot = S32(ctx->r5);
    if (slot == 0) {
        ctx->r2 = kNo;
        return;
    }
    for (;; sequence = ADD32(sequence, 2)) {
        const uint16_t symbol = MEM_HU(0, sequence);
        if (symbol == kEndMarker) {
            ctx->r2 = kYes;
            return;
        }
        slot = MEM_W(0x04, slot);
        // A sequence longer than the row does not match (the row ends).
        if (slot == 0 || MEM_HU(0x42, slot) != symbol) {
            ctx->r2 = kNo;
            return;
        }
    }
}

// After a match: both flags up, the celebration's sounds and flashes and
// its two texts, then 0x800713F0.
ZRV_FUNC void func_800363A0(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    MEM_HU(0, code_flag_c) = 1;
    MEM_HU(0, code_flag_b) = 1;
    sound(rdram, ctx, 126);
    sleep_ticks(rdram, ctx, 64);
    for (ctx->r16 = 0; ctx->r16 < 4; ctx->r16 += 1) {
        sound(rdram, ctx, 0);
        sound(rdram, ctx, 1);
        func_8002FDD4(rdram, ctx);
        sleep_ticks(rdram, ctx, 2);
    }
    call3(rdram, ctx, func_800043EC, int32_t(0x800A746C), 160, 192);
    call3(rdram, ctx, func_800043EC, int32_t(0x800A74A8), 160, 206);
    sleep_ticks(rdram, ctx, 144);
    restart_current_process(rdram, ctx, after_screen_entry);
}

// Process 39: a countdown digit from 9 to 0, 64 ticks a step (4 while
// either player holds 0x100), then the end.
ZRV_FUNC void func_8003648C(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    func_80001208(rdram, ctx);
    ctx->r16 = ctx->r2;
    if (ctx->r16 == 0) {
        call1(rdram, ctx, func_80082B24, kStopNoObject);
        return;
    }
    const int32_t digit = S32(ctx->r16);
    MEM_W(0x48, digit) = 0x000A000A;
    call1(rdram, ctx, func_80002AD8, digit_palette);
    MEM_HU(0x40, digit) = uint16_t(ctx->r2);
    MEM_H(0x1C, digit) = 2;
    call2(rdram, ctx, func_80031578, 9, digit);
    MEM_H(0x18, digit) = 168;
    MEM_H(0x14, digit) = 159 - (MEM_HU(0x4A, digit) >> 1);
    call2(rdram, ctx, func_8000126C, digit, object_list);
    for (MEM_W(kCount, current_process(rdram)) = 9; MEM_W(kCount, current_process(rdram)) != 0;
         MEM_W(kCount, current_process(rdram)) -= 1) {
        call1(rdram, ctx, func_800365B8, S32(ctx->r16));
        const bool hurry = ((MEM_HU(0, input_p1) | MEM_HU(0, input_p2)) & kHurry) != 0;
        sleep_ticks(rdram, ctx, hurry ? 4 : 64);
    }
    call1(rdram, ctx, func_800365B8, S32(ctx->r16));
    sleep_ticks(rdram, ctx, 4);
    func_8005A69C(rdram, ctx);
}
