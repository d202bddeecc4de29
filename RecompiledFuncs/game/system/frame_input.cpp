// The per-frame input step: raw controller records into one input record
// per player (buttons with stick-direction and repeating derived bits, the
// stick normalised before and after a dead zone), press events and their
// consumption; and three helpers of the game's input tick (the input event
// list, button remaps and the held-bit map).
#include "game/common/game_data.h"
#include "game/common/input_addresses.h"
#include "recompiled/funcs.h"

using namespace recompiled::game::input;
using namespace recompiled::game::data;

namespace {

// One stick axis of the player whose raw record is at r9 (player index in
// r8): a0 = axis (0 x, 1 y). The raw value is clamped to the axis's travel
// and written back; f4 = the normalised value, f0 = the value after the dead
// zone around the player's centre.
inline void stick_axis(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    ctx->r11 = S32(ctx->r4 << 2);
    ctx->r12 = ADD32(ctx->r11, stick_travel);
    ctx->r12 = MEM_W(0, ctx->r12);  // m
    ctx->r13 = ADD32(ctx->r9, ctx->r11);
    ctx->r14 = MEM_W(4, ctx->r13);  // v
    if (SIGNED(ctx->r12) < SIGNED(ctx->r14)) {
        ctx->r14 = ctx->r12;
    }
    ctx->r15 = SUB32(0, ctx->r12);
    if (SIGNED(ctx->r14) < SIGNED(ctx->r15)) {
        ctx->r14 = ctx->r15;
    }
    MEM_W(4, ctx->r13) = S32(ctx->r14);
    ctx->r24 = ADD32(ctx->r12, ctx->r14);
    ctx->f4.fl = CVT_S_W(U32(ctx->r24));
    ctx->r25 = S32(ctx->r12 << 1);
    ctx->f6.fl = CVT_S_W(U32(ctx->r25));
    ctx->f4.fl = DIV_S(ctx->f4.fl, ctx->f6.fl);  // f
    ctx->r24 = ADD32(S32(ctx->r8 << 2), dead_zones);
    ctx->f8.u32l = MEM_W(0, ctx->r24);  // dz
    ctx->r25 = ADD32(S32(ctx->r8 << 3), centres);
    ctx->r25 = ADD32(ctx->r25, ctx->r11);
    ctx->f10.u32l = MEM_W(0, ctx->r25);          // c
    ctx->f12.fl = ctx->f10.fl - ctx->f8.fl;      // lo
    ctx->f14.fl = ctx->f10.fl + ctx->f8.fl;      // hi
    if (ctx->f4.fl < ctx->f12.fl) {
        ctx->f0.d = MUL_D(CVT_D_S(ctx->f4.fl), 0.5);
        ctx->f0.d = DIV_D(ctx->f0.d, CVT_D_S(ctx->f12.fl));
        ctx->f0.fl = CVT_S_D(ctx->f0.d);
    } else if (ctx->f4.fl > ctx->f14.fl) {
        ctx->f6.fl = 1.0f - ctx->f12.fl;
        ctx->f6.fl = ctx->f4.fl - ctx->f6.fl;
        ctx->f0.d = MUL_D(0.5, CVT_D_S(ctx->f6.fl));
        ctx->f0.d = DIV_D(ctx->f0.d, CVT_D_S(ctx->f12.fl));
        ctx->f0.d = 0.5 + ctx->f0.d;
        ctx->f0.fl = CVT_S_D(ctx->f0.d);
    } else {
        ctx->f0.fl = 0.5f;
    }
}

}  // namespace

// Per-frame input: raw records marked new become the players' input records.
ZRV_FUNC void func_80083370(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    MEM_W(0, read_count) = MEM_W(0, player_count);
    MEM_W(0, read_ports) = MEM_W(0, player_ports);
    MEM_W(4, read_ports) = MEM_W(4, player_ports);
    for (ctx->r8 = 0;; ctx->r8 = ADD32(ctx->r8, 1)) {
        ctx->r2 = MEM_W(0, read_count);
        if (!(SIGNED(ctx->r8) < SIGNED(ctx->r2))) {
            break;
        }
        ctx->r9 = ADD32(S32(ctx->r8 << 4), raw_pads);
        ctx->r10 = MEM_W(RawPadInput::new_flag, ctx->r9);
        if (ctx->r10 == 0) {
            continue;  // not renewed: last frame's record stays
        }
        ctx->r3 = MEM_W(0, ctx->r9);  // buttons
        MEM_W(RawPadInput::new_flag, ctx->r9) = 0;

        ctx->r4 = 0;
        stick_axis(rdram, ctx);
        ctx->f16.fl = ctx->f4.fl;
        ctx->f18.fl = ctx->f0.fl;
        ctx->r4 = 1;
        stick_axis(rdram, ctx);
        ctx->f2.fl = ctx->f0.fl;  // y after the dead zone
        ctx->f0.fl = ctx->f18.fl;
        ctx->f18.fl = ctx->f4.fl;  // f16/f18: normalised x/y; f0/f2: after the dead zone

        if (CVT_D_S(ctx->f16.fl) <= 0.25) {
            ctx->r3 = ctx->r3 | 0x40000;
        }
        if (CVT_D_S(ctx->f16.fl) >= 0.75) {
            ctx->r3 = ctx->r3 | 0x80000;
        }
        if (CVT_D_S(ctx->f18.fl) <= 0.25) {
            ctx->r3 = ctx->r3 | 0x20000;
        }
        if (CVT_D_S(ctx->f18.fl) >= 0.75) {
            ctx->r3 = ctx->r3 | 0x10000;
        }

        // Derived bits 20-23 from the four (test, set) pairs, in order.
        ctx->r3 = ctx->r3 & 0xFFFFFFFFFF0FFFFFull;
        for (ctx->r11 = 0; SIGNED(ctx->r11) < 4; ctx->r11 = ADD32(ctx->r11, 1)) {
            ctx->r12 = ADD32(S32(ctx->r11 << 3), derived_masks);
            ctx->r13 = MEM_W(0, ctx->r12);
            if ((ctx->r3 & ctx->r13) != 0) {
                ctx->r14 = MEM_W(4, ctx->r12);
                ctx->r3 = ctx->r3 | ctx->r14;
            }
        }

        // Key repeat: first frame, 12 frames later, then every 8.
        ctx->r12 = ADD32(S32(ctx->r8 << 2), repeat_counters);
        if ((ctx->r3 & 0xF00000) == 0) {
            MEM_W(0, ctx->r12) = 0;
        } else {
            ctx->r13 = MEM_W(0, ctx->r12);
            if (ctx->r13 == 0) {
                MEM_W(0, ctx->r12) = 12;
            } else {
                ctx->r13 = ADD32(ctx->r13, -1);
                MEM_W(0, ctx->r12) = S32(ctx->r13);
                if (ctx->r13 == 0) {
                    MEM_W(0, ctx->r12) = 8;
                } else {
                    ctx->r3 = ctx->r3 & 0xFFFFFFFFFF0FFFFFull;
                }
            }
        }

        // Press events: bits down now that were seen released before.
        ctx->r12 = ADD32(S32(ctx->r8 << 2), press_events);
        ctx->r13 = ADD32(S32(ctx->r8 << 2), armed_bits);
        ctx->r14 = MEM_W(0, ctx->r13);
        ctx->r15 = MEM_W(0, ctx->r12);
        ctx->r15 = ctx->r15 | (ctx->r14 & ctx->r3);
        MEM_W(0, ctx->r12) = S32(ctx->r15);
        ctx->r14 = ctx->r14 | ~ctx->r3;
        MEM_W(0, ctx->r13) = S32(ctx->r14);

        ctx->r12 = ADD32(S32(ctx->r8 << 4), S32(ctx->r8 << 2));
        ctx->r12 = ADD32(ctx->r12, player_inputs);
        MEM_W(0x00, ctx->r12) = S32(ctx->r3);
        MEM_W(0x04, ctx->r12) = ctx->f0.u32l;
        MEM_W(0x08, ctx->r12) = ctx->f2.u32l;
        MEM_W(0x0C, ctx->r12) = ctx->f16.u32l;
        MEM_W(0x10, ctx->r12) = ctx->f18.u32l;
    }
}

// Consumes press events of player a0 in mask a1: the consumed bits are
// disarmed until they are seen released again.
ZRV_FUNC void func_800832A0(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    ctx->r8 = S32(ctx->r4 << 2);
    ctx->r9 = ADD32(ctx->r8, press_events);
    ctx->r10 = ADD32(ctx->r8, armed_bits);
    ctx->r11 = MEM_W(0, ctx->r9);
    ctx->r12 = ctx->r11 & ctx->r5;
    ctx->r13 = MEM_W(0, ctx->r10);
    MEM_W(0, ctx->r10) = S32(ctx->r13 & ~ctx->r12);
    MEM_W(0, ctx->r9) = S32(ctx->r11 & ~ctx->r5);
}

// Appends a1 + n to the input event list for every set bit n of a0, lowest
// first, until the list is full; v0 = the bits looked at. The walk ends
// after the highest set bit (read: the mask is shifted until it is 0).
ZRV_FUNC void func_80081B6C(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    ctx->r2 = 0;
    ctx->r8 = MEM_W(0, event_list_top);
    while (ctx->r4 != 0 && U32(ctx->r8) < U32(alt_sound_switch)) {
        if ((ctx->r4 & 1) != 0) {
            MEM_H(0, ctx->r8) = ADD32(ctx->r5, ctx->r2);
            ctx->r8 = ADD32(ctx->r8, 2);
            MEM_W(0, event_list_top) = S32(ctx->r8);
        }
        ctx->r4 = S32(U32(ctx->r4) >> 1);
        ctx->r2 = ADD32(ctx->r2, 1);
    }
}

// v0 = the OR of table a1's halfwords over the set bits of a0's low 16.
ZRV_FUNC void func_80081BE4(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    ctx->r2 = 0;
    for (ctx->r8 = 0; SIGNED(ctx->r8) < 16; ctx->r8 = ADD32(ctx->r8, 1)) {
        ctx->r9 = S32(1u << U32(ctx->r8));
        if ((ctx->r4 & ctx->r9) != 0) {
            ctx->r10 = ADD32(ctx->r5, S32(ctx->r8 << 1));
            ctx->r11 = MEM_HU(0, ctx->r10);
            ctx->r2 = ctx->r2 | ctx->r11;
        }
    }
}

// The players' held bits (low 20 of the input record's buttons) mapped
// through the table at 0x800CA6F0 (entries 1-20) into 0x8014C376 (player 1)
// and 0x8014C374 (player 2). The player count is the input step's copy.
ZRV_FUNC void func_80082B3C(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    MEM_W(0, input_p2) = 0;
    for (ctx->r8 = 0; SIGNED(ctx->r8) < 2; ctx->r8 = ADD32(ctx->r8, 1)) {
        ctx->r9 = MEM_W(0, read_count);
        if (!(SIGNED(ctx->r8) < SIGNED(ctx->r9))) {
            break;
        }
        ctx->r10 = ADD32(S32(ctx->r8 << 4), S32(ctx->r8 << 2));
        ctx->r10 = ADD32(ctx->r10, player_inputs);
        ctx->r10 = MEM_W(0, ctx->r10) & 0xFFFFF;
        ctx->r2 = 0;
        for (ctx->r11 = 0; SIGNED(ctx->r11) < 20; ctx->r11 = ADD32(ctx->r11, 1)) {
            if (((ctx->r10 >> ctx->r11) & 1) != 0) {
                ctx->r12 = ADD32(S32(ctx->r11 << 1), held_mask_table);
                ctx->r13 = MEM_HU(2, ctx->r12);
                ctx->r2 = ctx->r2 | ctx->r13;
            }
        }
        ctx->r12 = SUB32(input_p2, S32(ctx->r8 << 1));
        MEM_H(2, ctx->r12) = S32(ctx->r2);
    }
}
