// Services around the process scheduler: restarting, replacing, finding and
// parking processes, the camera process, the game's full reset, a setting
// held for a few frames, the wait for the retrace counter, time stamps on
// the game clock and the approximate vector length.
#include "game/common/game_addresses.h"
#include "game/common/game_data.h"
#include "hooks/hook_points.h"
#include "recompiled/funcs.h"

using namespace recompiled::game;
using namespace recompiled::game::data;

namespace {

// A frame of 0x20 bytes that keeps ra and s0-s1 (restored by frame_leave).
inline void frame_enter(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    ctx->r29 = ADD32(ctx->r29, -0x20);
    MEM_W(0x1C, ctx->r29) = S32(ctx->r31);
    MEM_W(0x18, ctx->r29) = S32(ctx->r17);
    MEM_W(0x14, ctx->r29) = S32(ctx->r16);
}
inline void frame_leave(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    ctx->r16 = MEM_W(0x14, ctx->r29);
    ctx->r17 = MEM_W(0x18, ctx->r29);
    ctx->r31 = MEM_W(0x1C, ctx->r29);
    ctx->r29 = ADD32(ctx->r29, 0x20);
}

// Frees every process of the exact kind a0 but the running one.
inline void free_kind(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t kind) {
    ctx->r4 = kind;
    ctx->r5 = 0xFFFF;
    func_8005A570(rdram, ctx);
}

}  // namespace

// Restarts the process a0 at the routine a1 on its next turn, with an empty
// stack.
ZRV_FUNC void func_8006D3B4(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    MEM_H(GameProcess::wait, ctx->r4) = 1;
    ctx->r8 = ADD32(ctx->r4, GameProcess::stack_top);
    MEM_W(GameProcess::block_sp, ctx->r4) = S32(ctx->r8);
    MEM_W(GameProcess::block_fp, ctx->r4) = S32(ctx->r8);
    MEM_W(GameProcess::block_ra, ctx->r4) = S32(ctx->r5);
    MEM_H(GameProcess::wait_tag, ctx->r4) = 0;
}

// Replaces the processes of kind a0 with a new one at a1; v0 = the new one.
ZRV_FUNC void func_8006D3D8(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    frame_enter(rdram, ctx);
    ctx->r16 = ctx->r4;
    ctx->r17 = ctx->r5;
    free_kind(rdram, ctx, S32(ctx->r16));
    ctx->r4 = ctx->r16;
    ctx->r5 = ctx->r17;
    func_8005A380(rdram, ctx);
    frame_leave(rdram, ctx);
}

// v0 = a process of kind a0, created at a1 when there is none.
ZRV_FUNC void func_8006D410(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    frame_enter(rdram, ctx);
    ctx->r16 = ctx->r4;
    ctx->r17 = ctx->r5;
    ctx->r5 = 0xFFFF;
    func_8005A614(rdram, ctx);
    if (ctx->r2 == 0) {
        ctx->r4 = ctx->r16;
        ctx->r5 = ctx->r17;
        func_8005A380(rdram, ctx);
    }
    frame_leave(rdram, ctx);
}

// v0 = the process of kind a0; none stops the game (code 4).
ZRV_FUNC void func_8006CA1C(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    frame_enter(rdram, ctx);
    ctx->r5 = 0xFFFF;
    func_8005A614(rdram, ctx);
    if (ctx->r2 == 0) {
        ctx->r4 = kStopNoProcess;
        func_80082B24(rdram, ctx);
        return;
    }
    frame_leave(rdram, ctx);
}

// Parks the running process for good: sleeps of 64 passes with wait_tag 15.
ZRV_FUNC void func_8006D628(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    frame_enter(rdram, ctx);
    for (;;) {
        ctx->r8 = MEM_W(0, process_current);
        MEM_H(GameProcess::wait_tag, ctx->r8) = 15;
        ctx->r4 = 64;
        func_8005A88C(rdram, ctx);
        ctx->r8 = MEM_W(0, process_current);
        MEM_H(GameProcess::wait_tag, ctx->r8) = 0;
    }
}

// Parks the running process for good: sleeps of 4096 passes with wait_tag 23.
ZRV_FUNC void func_8006DAAC(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    frame_enter(rdram, ctx);
    for (;;) {
        ctx->r8 = MEM_W(0, process_current);
        MEM_H(GameProcess::wait_tag, ctx->r8) = 23;
        ctx->r4 = 4096;
        func_8005A88C(rdram, ctx);
    }
}

// Deletes the objects of id 256 and frees the processes of kind 256.
ZRV_FUNC void func_8006D19C(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    frame_enter(rdram, ctx);
    ctx->r4 = 256;
    ctx->r5 = 0xFFFF;
    func_8006D45C(rdram, ctx);
    free_kind(rdram, ctx, 256);
    frame_leave(rdram, ctx);
}

// Frees the camera process (kind 8) and kind 259.
ZRV_FUNC void func_8006E11C(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    frame_enter(rdram, ctx);
    free_kind(rdram, ctx, 8);
    free_kind(rdram, ctx, 259);
    frame_leave(rdram, ctx);
}

// A new camera process at 0x8000AF50 whose word +0x41C is a0 (s16).
ZRV_FUNC void func_8006E0B4(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    frame_enter(rdram, ctx);
    ctx->r16 = S64(int16_t(ctx->r4));
    func_8006E11C(rdram, ctx);
    ctx->r4 = 8;
    ctx->r5 = S64(int32_t(0x8000AF50));
    func_8005A380(rdram, ctx);
    MEM_W(GameProcess::anim_cursor, ctx->r2) = S32(ctx->r16);
    frame_leave(rdram, ctx);
}

// A new camera process at 0x8000B058.
ZRV_FUNC void func_8006E0EC(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    frame_enter(rdram, ctx);
    func_8006E11C(rdram, ctx);
    ctx->r4 = 8;
    ctx->r5 = S64(int32_t(0x8000B058));
    func_8005A380(rdram, ctx);
    frame_leave(rdram, ctx);
}

// Releases the image resources, resets objects and palettes and frees every
// process but the running one whose kind has bit 15 clear.
ZRV_FUNC void func_8006D380(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    frame_enter(rdram, ctx);
    func_8008074C(rdram, ctx);
    func_80001050(rdram, ctx);
    ctx->r4 = 0;
    ctx->r5 = 0x8000;
    func_8005A570(rdram, ctx);
    frame_leave(rdram, ctx);
}

// Full reset, then the display records and five standard palettes.
ZRV_FUNC void func_8006D2FC(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    static constexpr uint32_t kPalettes[5][2] = {
        {0x800B8E7C, 0x80169BD2}, {0x800B8E10, 0x80169BE2}, {0x800B8E34, 0x80169BEC},
        {0x800B8E58, 0x80169BF8}, {0x800B90AC, 0},
    };
    frame_enter(rdram, ctx);
    func_8006D380(rdram, ctx);
    func_80002FE0(rdram, ctx);
    for (const auto& p : kPalettes) {
        ctx->r4 = S64(int32_t(p[0]));
        func_80002AD8(rdram, ctx);
        if (p[1] != 0) {
            MEM_H(0, S64(int32_t(p[1]))) = S32(ctx->r2);
        }
    }
    frame_leave(rdram, ctx);
}

// Holds the setting at 0x802575F0 at 9 for three passes.
ZRV_FUNC void func_8006C810(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    frame_enter(rdram, ctx);
    MEM_H(0x10, ctx->r29) = MEM_H(0, draw_setting);
    MEM_H(0, draw_setting) = 9;
    ctx->r4 = 3;
    func_8005A88C(rdram, ctx);
    MEM_H(0, draw_setting) = MEM_H(0x10, ctx->r29);
    frame_leave(rdram, ctx);
}

ZRV_FUNC void func_8006C7FC(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    MEM_H(0, S64(hold_countdown)) = 3;
}

// Back to the neutral script, then one animation tick a pass until the flag
// at 0x802575EC is set.
ZRV_FUNC void func_8006CEFC(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    frame_enter(rdram, ctx);
    func_8000FAC0(rdram, ctx);
    do {
        ctx->r4 = 1;
        func_8005A88C(rdram, ctx);
        func_8000E184(rdram, ctx);
    } while (MEM_HU(0, S64(selection_active)) == 0);
    frame_leave(rdram, ctx);
}

// Waits for two changes of pass_ticks, giving the turn away between reads.
ZRV_FUNC void func_8006DF44(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    ctx->r8 = MEM_HU(0, pass_ticks);
    for (int change = 0; change < 2; ++change) {
        ctx->r9 = MEM_HU(0, pass_ticks);
        while (ctx->r9 == ctx->r8) {
            game_yield(rdram);
            ctx->r9 = MEM_HU(0, pass_ticks);
        }
        ctx->r8 = ctx->r9;
    }
}

// Stamps the game clock into the use_stamps pair a0: player 1's slot for
// an object a1 of id 1, else player 2's.
ZRV_FUNC void func_8006D010(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    ctx->r8 = MEM_HU(0, frame_stamp);
    if (MEM_HU(GameObject::id, ctx->r5) == 1) {
        MEM_H(use_stamps::player1, ctx->r4) = S32(ctx->r8);
    } else {
        MEM_H(use_stamps::player2, ctx->r4) = S32(ctx->r8);
    }
}

// v0 = passes since the stamp in the use_stamps pair a0 (player 2's slot
// for an object of id 2, else player 1's); 1920 for a slot never stamped.
ZRV_FUNC void func_8006D7E0(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    ctx->r8 = MEM_HU(GameObject::id, ctx->r5) == 2 ? MEM_HU(use_stamps::player2, ctx->r4) : MEM_HU(use_stamps::player1, ctx->r4);
    if (ctx->r8 == 0) {
        ctx->r2 = 1920;
        return;
    }
    ctx->r2 = SUB32(MEM_HU(0, frame_stamp), ctx->r8) & 0xFFFF;
}

// v0 = approximate length of (a0, a1): the longer side plus half the other.
ZRV_FUNC void func_8006C9C0(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    ctx->r8 = S32(ctx->r4) < 0 ? SUB32(0, ctx->r4) : S32(ctx->r4);
    ctx->r9 = S32(ctx->r5) < 0 ? SUB32(0, ctx->r5) : S32(ctx->r5);
    if (SIGNED(ctx->r9) < SIGNED(ctx->r8)) {
        ctx->r2 = ADD32(ctx->r8, S32(ctx->r9) >> 1);
    } else {
        ctx->r2 = ADD32(S32(ctx->r8) >> 1, ctx->r9);
    }
}
