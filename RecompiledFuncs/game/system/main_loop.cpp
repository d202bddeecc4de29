// The game's main loop (one frame and one logic tick per iteration), the
// dispatch of button events, the status bars, the input tick, game start
// and the process that restarts the drawing state after a retrace.
#include "game/common/display_list.h"
#include "game/common/game_addresses.h"
#include "game/common/game_data.h"
#include "game/common/stack_frame.h"
#include "hooks/hook_points.h"
#include "recompiled/funcs.h"

using namespace recompiled::game;
using namespace recompiled::game::data;

namespace {

constexpr int32_t kLoopMark = int32_t(0x8014C36C);
constexpr int32_t kEventBottom = int32_t(0x8014C398);
constexpr int32_t kEventTable = int32_t(0x800A4AD0);

// The status bars: (value, displayed value, refill delay, refill flag).
constexpr int32_t kStatusBars[4][4] = {
    {player_health_p1, int32_t(0x8014C3BC), 0, 0},
    {int32_t(0x80169994), int32_t(0x8014C3D0), int32_t(0x80169B44), 1},
    {player_health_p2, int32_t(0x8014C3C0), 0, 0},
    {int32_t(0x80169C68), int32_t(0x8014C3D2), int32_t(0x80169EF8), 1},
};

inline bool game_state_moves(uint8_t* rdram) {
    const int32_t state = MEM_H(0, freeze_level);
    return state < 3 || state == 5 || state == 6;
}

// Starts processes for the waiting button events, newest first, while a
// process block is free; events of state 3 and above are dropped.
inline void dispatch_button_events(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    for (;;) {
        ctx->r8 = MEM_W(0, event_list_top);
        if (S64(ctx->r8) == S64(kEventBottom) || MEM_W(0, process_free_list) == 0) {
            return;
        }
        ctx->r8 = ADD32(ctx->r8, -2);
        MEM_W(0, event_list_top) = S32(ctx->r8);
        ctx->r9 = MEM_HU(0, ctx->r8);
        ctx->r10 = ADD32(kEventTable, S32(ctx->r9 << 3));
        ctx->r5 = MEM_W(4, ctx->r10);
        if (ctx->r5 != 0 && MEM_H(0, freeze_level) < 3) {
            ctx->r4 = MEM_HU(0, ctx->r10);
            func_8005A380(rdram, ctx);
        }
    }
}

// The frame's display-list prologue: segments 2, 0, 1 and 3, the static
// list at 0x800F7850 and the 320-wide colour image.
inline void display_list_prologue(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    append_command(rdram, ctx, 0xBC000806, 0);
    append_command(rdram, ctx, 0xBC000006, 0);
    append_command(rdram, ctx, 0xBC000406, 0x1000);
    append_command(rdram, ctx, 0xBC000C06, 0);
    ctx->r4 = S64(S32(0x800F7850));
    osVirtualToPhysical_zrv(rdram, ctx);
    append_command(rdram, ctx, 0x06000000, uint32_t(ctx->r2));
    append_command(rdram, ctx, 0xFF10013F, 0x02000000);
}

inline void main_loop_frame(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    // 1-2: a free frame slot, giving the turn away while there is none.
    for (;;) {
        func_80081230(rdram, ctx);
        if (ctx->r2 == 0) {
            break;
        }
        game_yield(rdram);
    }
    apply_test_player_switches(rdram);
    // 3-7: requests, display order, button events, the processes.
    func_800059D0(rdram, ctx);
    func_8000192C(rdram, ctx);
    MEM_W(0, process_current) = process_active_list;
    dispatch_button_events(rdram, ctx);
    func_8005A758(rdram, ctx);
    ctx->r8 = MEM_W(0, process_current);
    if (MEM_W(0, ctx->r8) != 0) {
        pause_self(rdram);
    }
    // 8-10: status bars, the frame's game drawing, the per-frame callback.
    for (const auto& bar : kStatusBars) {
        ctx->r4 = S64(bar[0]);
        ctx->r5 = S64(bar[1]);
        ctx->r6 = S64(bar[2]);
        ctx->r7 = bar[3];
        func_80014740(rdram, ctx);
    }
    func_80003780(rdram, ctx);
    MEM_W(0, process_current) = process_active_list;
    func_80002F10(rdram, ctx);
    ctx->r8 = MEM_W(0, frame_routine);
    if (ctx->r8 != 0) {
        LOOKUP_FUNC(ctx->r8)(rdram, ctx);
    }
    // 11: the players' x bounds, the stage sums and the background.
    if (game_state_moves(rdram)) {
        for (int32_t player : {fighter_object_p1, fighter_object_p2}) {
            ctx->r4 = MEM_W(0, player);
            if (ctx->r4 != 0) {
                ctx->r5 = ADD32(MEM_H(0, arena_left), 46);
                ctx->r6 = ADD32(MEM_H(0, arena_right), 281);
                func_80001894(rdram, ctx);
            }
        }
        for (ctx->r8 = 0; S32(ctx->r8) < 8 * 4; ctx->r8 = ADD32(ctx->r8, 4)) {
            ctx->r9 = ADD32(view_words, ctx->r8);
            MEM_W(0, ctx->r9) = ADD32(MEM_W(0, ctx->r9), MEM_W(0, ADD32(speeds, ctx->r8)));
        }
        MEM_W(0, view_y) = ADD32(MEM_W(0, view_y), MEM_W(0, scroll_speeds));
        func_80001B40(rdram, ctx);
    }
    // 12-16: the display list, its drawing, the hand-over, the input tick.
    display_list_prologue(rdram, ctx);
    if (MEM_H(0, white_flash) == 1) {
        ctx->r4 = 0xFFFF;
        ctx->r5 = 0;
        ctx->r6 = 240;
        func_80084510(rdram, ctx);
    } else {
        if (MEM_H(0, draw_setting) != 0) {
            func_80013D80(rdram, ctx);
        }
        if (MEM_H(0, draw_setting) != 9) {
            func_80080394(rdram, ctx);
            func_80080420(rdram, ctx);
            if (MEM_W(0, reset_pending) != 1) {
                func_8001465C(rdram, ctx);
            }
        }
    }
    append_command(rdram, ctx, 0xE9000000, 0);
    append_command(rdram, ctx, 0xB8000000, 0);
    func_800812D8(rdram, ctx);
    func_80014450(rdram, ctx);
}

}  // namespace

// The main loop: game start, the first process, then one frame per
// iteration for ever.
ZRV_FUNC void func_80013EB8(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    trace_point("main loop");
    StackFrame<0x18, 0>::enter(rdram, ctx);
    MEM_W(0, kLoopMark) = 0;
    MEM_H(0, audio_on) = 0;
    MEM_H(0, int32_t(0x8016997E)) = 2;
    MEM_H(0, int32_t(0x80169982)) = 0;
    func_80014824(rdram, ctx);
    func_80015A98(rdram, ctx);
    MEM_W(0, kLoopMark) = 0x1A2B3C4D;
    MEM_H(0, int32_t(0x80169928)) = 0;
    MEM_H(0, code_level) = 1;
    ctx->r4 = 21;
    ctx->r5 = S64(S32(0x800713F0));
    func_8005A380(rdram, ctx);
    for (;;) {
        main_loop_frame(rdram, ctx);
    }
}

// One status bar: a0 value, a1 displayed value, a2 refill delay, a3 refill
// flag. The refill raises the value by one a frame up to 48 once the delay
// has counted down to 0; a value with bit 15 set is left alone.
ZRV_FUNC void func_80014740(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    if (MEM_H(0, freeze_level) > 2) {
        return;
    }
    ctx->r8 = MEM_H(0, ctx->r4);
    if ((ctx->r8 & 0x8000) != 0) {
        return;
    }
    if ((ctx->r7 & 0xFFFF) != 0) {
        ctx->r9 = MEM_H(0, ctx->r6);
        if (ctx->r9 != 0) {
            ctx->r9 = ADD32(ctx->r9, -1);
            MEM_H(0, ctx->r6) = S32(ctx->r9);
        }
        if (ctx->r9 == 0 && SIGNED(ctx->r8) < 48) {
            ctx->r8 = ADD32(ctx->r8, 1);
            MEM_H(0, ctx->r4) = S32(ctx->r8);
        }
    }
    ctx->r10 = MEM_H(0, ctx->r5);
    if (ctx->r8 != 0) {
        if (SIGNED(ctx->r10) < SIGNED(ctx->r8)) {
            ctx->r10 = ADD32(ctx->r10, 1);
        } else if (SIGNED(ctx->r10) > SIGNED(ctx->r8)) {
            ctx->r10 = ADD32(ctx->r10, -1);
        }
        if (SIGNED(ctx->r10) < 3) {
            ctx->r10 = 3;
        }
    } else if (ctx->r10 != 0) {
        ctx->r10 = ADD32(ctx->r10, -1);
        if (SIGNED(ctx->r10) < 3) {
            ctx->r10 = 0;
        }
    }
    MEM_H(0, ctx->r5) = S32(ctx->r10);
}

// The input tick: the controllers, the online exchange, the random state,
// the button tables, the edge words and the button events.
ZRV_FUNC void func_80014450(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    using Frame = StackFrame<0x20, 2>;
    Frame::enter(rdram, ctx);
    func_80083370(rdram, ctx);
    func_80082B3C(rdram, ctx);
    online_exchange_inputs(rdram);
    ctx->r16 = MEM_HU(0, input_p1);
    ctx->r17 = MEM_HU(0, input_p2);
    MEM_H(0, rng_x) = ADD32(MEM_HU(0, rng_x), ADD32(ctx->r16, ctx->r17));
    const int32_t mode = MEM_H(0, game_state);
    const bool own_tables = mode == 2 || mode == 7;
    ctx->r4 = ctx->r16;
    ctx->r5 = S64(own_tables ? remap_table2 : remap_table3);
    func_80081BE4(rdram, ctx);
    MEM_H(0, input_p1) = S32(ctx->r2);
    ctx->r4 = ctx->r17;
    ctx->r5 = S64(own_tables ? remap_table1 : remap_table3);
    func_80081BE4(rdram, ctx);
    MEM_H(0, input_p2) = S32(ctx->r2);
    ctx->r16 = MEM_W(0, input_p2);     // current
    ctx->r17 = MEM_W(0, input_edges_p1);   // previous
    ctx->r8 = MEM_W(0, input_edges_p2);
    MEM_W(0, input_edges_p1) = S32(ctx->r16);
    MEM_W(0, input_edges_p2) = S32(ctx->r17);
    if (ctx->r16 != ctx->r17) {
        ctx->r4 = S32(ctx->r16 & ~ctx->r17 & ~ctx->r8);
        ctx->r5 = 32;
        func_80081B6C(rdram, ctx);
        ctx->r4 = S32(ctx->r17 & ~ctx->r16);
        ctx->r5 = 0;
        func_80081B6C(rdram, ctx);
    }
    trace_switches(rdram);
    Frame::leave(rdram, ctx);
}

// Game start: the event stack, fade and arena state, the random seed from
// two readings of the clock, the presets, the process pool and the drawing
// state.
ZRV_FUNC void func_80014824(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    using Frame = StackFrame<0x20, 1>;
    Frame::enter(rdram, ctx);
    MEM_W(0, event_list_top) = kEventBottom;
    MEM_W(0, fade_level) = 0x10000;
    MEM_H(0, scene_number) = 0xFFFF;
    MEM_B(0, int32_t(0x80257668)) = 255;
    MEM_B(0, overlay_in_use) = 255;
    MEM_H(0, arena_id) = 0;
    MEM_H(0, shadows_off) = 0;
    MEM_H(0, int32_t(0x80257646)) = 0;
    MEM_H(0, stun_sound_off) = 0;
    osGetTime_zrv(rdram, ctx);
    ctx->r16 = S32(ctx->r3 << 16);
    osGetTime_zrv(rdram, ctx);
    ctx->r5 = S64(int16_t(ctx->r3));
    ctx->r10 = ctx->r16;
    online_override_seed(ctx);
    ctx->r4 = S32(SIGNED(ctx->r10) >> 16);
    func_8006E384(rdram, ctx);
    func_80014950(rdram, ctx);
    func_8005A2C0(rdram, ctx);
    func_80001050(rdram, ctx);
    MEM_H(0, int32_t(0x80169BD8)) = 0xFFFF;
    MEM_H(0, int32_t(0x8016993A)) = 0xFFFF;
    MEM_H(0, int32_t(0x80169C50)) = 0;
    MEM_H(0, int32_t(0x80169980)) = 0;
    MEM_H(0, setting648) = 85;
    MEM_H(0, setting652) = 115;
    ctx->r4 = 27;
    func_8006E490(rdram, ctx);
    MEM_H(0, int32_t(0x80257728)) = ADD32(ctx->r2, -1);
    MEM_H(0, special_trigger) = 0;
    MEM_H(0, screen_ready) = 1;
    ctx->r4 = 0;
    func_80093DF0(rdram, ctx);
    Frame::leave(rdram, ctx);
}

// Process: ends the other ordinary processes, resets the drawing state,
// waits for the game clock to move, runs two one-frame steps and shows the
// screen again. It then returns (nothing names an end).
ZRV_FUNC void func_80014A48(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    using Frame = StackFrame<0x20, 1>;
    Frame::enter(rdram, ctx);
    MEM_H(0, int32_t(0x80169928)) = 0;
    ctx->r4 = 0;
    ctx->r5 = 0x8000;
    func_8005A570(rdram, ctx);
    func_80001050(rdram, ctx);
    ctx->r16 = MEM_HU(0, frame_stamp);
    ctx->r8 = MEM_HU(0, frame_stamp);
    while (ctx->r8 == ctx->r16) {
        game_yield(rdram);
        ctx->r8 = MEM_HU(0, frame_stamp);
    }
    func_8006C810(rdram, ctx);
    ctx->r4 = 1;
    func_8005A88C(rdram, ctx);
    func_8006C810(rdram, ctx);
    ctx->r4 = 1;
    func_8005A88C(rdram, ctx);
    MEM_H(0, fade_colour) = 0;
    MEM_H(0, screen_ready) = 1;
    ctx->r4 = 0;
    func_80093DF0(rdram, ctx);
    Frame::leave(rdram, ctx);
}
