// Arena overlay section 16 (arena 10): the fighter is thrown up and falls
// far below the floor onto a row of objects while the restarted camera
// process lifts the screen-fixed layers and follows it down.
#include "game/common/game_data.h"
#include "overlays/arena_overlay.h"

using namespace recompiled::overlays;
using namespace recompiled::game::data;

namespace {

constexpr int32_t kImages = int32_t(0x803F5220);
// The restarted camera routine, func_803F1124_s16, writes this tag on its own process once the
// view has stopped; func_803F157C_s16 polls for it before it lets the landing go on.
constexpr int32_t kSignal = 20;

int32_t current(uint8_t* rdram) {
    return MEM_W(0, process_current);
}

void wait(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t frames) {
    call1(rdram, ctx, func_8005A88C, frames);
}

// The opponent hidden: flag 0x10 off, 0x20 on.
void hide_opponent(uint8_t* rdram) {
    const int32_t opponent = MEM_W(GameProcess::opponent, current(rdram));
    MEM_W(GameObject::flags, opponent) = S32((U32(MEM_W(GameObject::flags, opponent)) & ~0x10u) | 0x20);
}

// A process that plays a sound every 16 frames a number of times, then ends.
void sound_process(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t sound, int32_t times) {
    StackFrame<0x20, 1>::enter(rdram, ctx);
    for (ctx->r16 = times; S32(ctx->r16) > 0; ctx->r16 = SUB32(ctx->r16, 1)) {
        call2(rdram, ctx, func_800054A8, sound, 0);
        wait(rdram, ctx, 16);
    }
    func_8005A69C(rdram, ctx);
}

}  // namespace

ZRV_FUNC void func_803F0F30_s16(uint8_t*, zrv_context*) {}

// The row of three animated objects on the lowered floor, 118 apart; the
// first x by the limit the fighter is near. The group-8 process gets the
// last object.
ZRV_FUNC void func_803F0F38_s16(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x20, 2>::enter(rdram, ctx);
    // The owner word is kept in +0x440 while the row is made and put back at the end. The fall's
    // hook finds the fighter through that word, so it must be right again before the hook next
    // runs.
    MEM_W(0x440, current(rdram)) = MEM_W(GameProcess::owner, current(rdram));
    func_8006CAD4(rdram, ctx);
    ctx->r8 = current(rdram);
    // The left limit is tested first and wins if both are near. With the fighter at x 480 away
    // from both limits the row starts at 480 - 204 = 276 and goes on at 394 and 512; near the left
    // it starts 128 before him, near the right 307.
    ctx->r9 = MEM_W(GameProcess::edge_dist_left, ctx->r8) < 89 ? 128 : MEM_W(GameProcess::edge_dist_right, ctx->r8) < 90 ? 307 : 204;
    ctx->r16 = SUB32(MEM_H(GameObject::pos_x, MEM_W(0x440, ctx->r8)), ctx->r9);
    // The count uses +0x444, the same word the fall's hook writes in this process, and leaves it
    // 0.
    MEM_W(0x444, current(rdram)) = 3;
    while (MEM_W(0x444, current(rdram)) != 0) {
        make_object(rdram, ctx, int32_t(0x803F1970), kImages);
        ctx->r17 = ctx->r2;
        MEM_H(GameObject::pos_x, ctx->r17) = int16_t(ctx->r16);
        // Taken from the process's floor word, so the caller has to finish changing that word
        // before it builds the row.
        MEM_H(GameObject::pos_y, ctx->r17) = int16_t(MEM_H(GameProcess::floor, current(rdram)) + 6);
        call2(rdram, ctx, func_8000126C, S32(ctx->r17), object_list);
        start_process(rdram, ctx, kBackdropGroup, int32_t(0x803F10D8));
        ctx->r16 = ADD32(ctx->r16, 118);
        MEM_W(0x444, current(rdram)) = SUB32(MEM_W(0x444, current(rdram)), 1);
    }
    call2(rdram, ctx, func_8005A614, 8, 0xFFFF);
    if (ctx->r2 != 0) {
        // This gives the camera loop its stopping target. It must come after the restarted process
        // has cleared +0x3CC in its setup: an earlier value would be wiped and the loop would
        // never find a reason to stop.
        MEM_W(0x3CC, ctx->r2) = S32(ctx->r17);
    }
    MEM_W(GameProcess::owner, current(rdram)) = MEM_W(0x440, current(rdram));
    StackFrame<0x20, 2>::leave(rdram, ctx);
}

ZRV_FUNC void func_803F10D8_s16(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    for (;;) {
        play_script(rdram, ctx, int32_t(0x803F1960), 3);
    }
}

// The restarted group-8 process (the fighter in +0x444).
ZRV_FUNC void func_803F1124_s16(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x20, 2>::enter(rdram, ctx);
    ctx->r16 = MEM_W(GameProcess::palette, current(rdram));
    func_8000AEE4(rdram, ctx);
    MEM_W(0, scroll_speeds) = 0;
    func_8002FDD4(rdram, ctx);

    // The screen pair, the second turned and beside the first.
    make_object_with_slot(rdram, ctx, int32_t(0x803F1998), kImages);
    ctx->r17 = ctx->r2;
    MEM_W(GameObject::flags, ctx->r17) = S32(U32(MEM_W(GameObject::flags, ctx->r17)) | 0x1);
    MEM_H(GameObject::pos_x, ctx->r17) = 0;
    call2(rdram, ctx, func_8000126C, S32(ctx->r17), object_list_b0);
    make_object(rdram, ctx, int32_t(0x803F1998), kImages);
    // Kept in the stack frame, since r16 and r17 are both taken and r8 is loaded anew after each
    // call.
    MEM_W(0x10, ctx->r29) = S32(ctx->r2);
    call1(rdram, ctx, func_8000E564, MEM_W(0x10, ctx->r29));
    ctx->r8 = MEM_W(0x10, ctx->r29);
    MEM_W(GameObject::flags, ctx->r8) = S32(U32(MEM_W(GameObject::flags, ctx->r8)) | 0x1);
    MEM_H(GameObject::pos_x, ctx->r8) = int16_t(MEM_H(GameObject::pos_x, ctx->r17) + MEM_H(GameObject::frame_w, ctx->r17));
    MEM_H(GameObject::pos_y, ctx->r8) = MEM_H(GameObject::pos_y, ctx->r17);
    call2(rdram, ctx, func_8000126C, S32(ctx->r8), object_list_b0);
    ctx->r8 = MEM_W(0x10, ctx->r29);
    call2(rdram, ctx, func_800804AC, int32_t(0x803F5D58), MEM_HU(GameObject::resource, ctx->r8));

    // The layers fixed to the screen.
    call2(rdram, ctx, func_803F1520_s16, object_list_b8, MEM_H(0, int32_t(0x8015D6CC)));
    // The pair added above is already in object_list_b0, so it is shifted together with the rest
    // of that list.
    call2(rdram, ctx, func_803F1520_s16, object_list_b0, MEM_H(0, kLayerC8));
    MEM_W(0, int32_t(0x80257710)) = 1;
    MEM_W(0, int32_t(0x80257714)) = 1;
    call2(rdram, ctx, func_8005A614, 9, 0xFFFF);
    if (ctx->r2 != 0) {
        MEM_W(0x440, ctx->r2) = 1;
    }
    MEM_W(0x3CC, current(rdram)) = 0;
    MEM_W(0x440, current(rdram)) = 64;

    for (;;) {
        follow_sideways(rdram, ctx, ctx->r16);
        if (MEM_W(0x440, current(rdram)) > 0) {
            MEM_W(0x440, current(rdram)) = SUB32(MEM_W(0x440, current(rdram)), 1);
            // True on one pass only, when the count goes from 1 to 0. The value 0xFFFF2667 is
            // -0.85 in 16.16 fixed point, so the fixed layers drift upward from here until the
            // view stops.
            if (MEM_W(0x440, current(rdram)) == 0) {
                call2(rdram, ctx, func_803F14F8_s16, object_list_b8, int32_t(0xFFFF2667));
                call2(rdram, ctx, func_803F14F8_s16, object_list_b0, int32_t(0xFFFF2667));
            }
        } else {
            ctx->r8 = MEM_W(GameObject::vel_y, ctx->r16);
            // The camera moves at 1 + 1/8 + 1/16 = 1.1875 times the fighter's speed. At the capped
            // fall of 0x102666, about 16.15 a frame, it scrolls about 19.18 and so gains on him.
            MEM_W(0, scroll_speeds) = ADD32(ADD32(ctx->r8, S32(ctx->r8) >> 3), S32(ctx->r8) >> 4);
            ctx->r9 = MEM_W(0x3CC, current(rdram));
            // The target stays 0 until func_803F0F38_s16 has built the row; until then the camera
            // follows without an end.
            if (ctx->r9 != 0) {
                MEM_W(0x420, current(rdram)) = SUB32(MEM_H(GameObject::pos_y, ctx->r9), 158);
                // +0x422 is the low half of the big-endian word stored at +0x420, so the compare
                // uses the target as a signed 16-bit value. A last object at y 1000 stops the view
                // at 842.
                if (MEM_H(0, view_y) >= MEM_H(0x422, current(rdram))) {
                    break;
                }
            }
        }
        wait(rdram, ctx, 1);
    }
    MEM_W(0, scroll_speeds) = 0;
    // A step of many pixels can carry the view past the target, so it is set back to the exact
    // value: with target 842, a step from 838 to 857 ends at 842.
    MEM_H(0, view_y) = MEM_H(0x422, current(rdram));
    func_8000AEE4(rdram, ctx);
    call2(rdram, ctx, func_803F14F8_s16, object_list_b8, 0);
    call2(rdram, ctx, func_803F14F8_s16, object_list_b0, 0);
    for (;;) {
        MEM_H(GameProcess::wait_tag, current(rdram)) = kSignal;
        wait(rdram, ctx, 10);
    }
}

// (a0 list head, a1 value): every object's vertical speed word.
ZRV_FUNC void func_803F14F8_s16(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    for (ctx->r8 = MEM_W(0, ctx->r4); ctx->r8 != 0; ctx->r8 = MEM_W(0, ctx->r8)) {
        MEM_W(GameObject::vel_y, ctx->r8) = S32(ctx->r5);
    }
}

// (a0 list head, a1 layer position): every object fixed to the screen where
// it shows now.
ZRV_FUNC void func_803F1520_s16(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    for (ctx->r8 = MEM_W(0, ctx->r4); ctx->r8 != 0; ctx->r8 = MEM_W(0, ctx->r8)) {
        MEM_H(GameObject::pos_x, ctx->r8) = int16_t(MEM_H(GameObject::pos_x, ctx->r8) - S32(ctx->r5));
        MEM_H(GameObject::pos_y, ctx->r8) = int16_t(MEM_H(GameObject::pos_y, ctx->r8) - MEM_H(0, view_y));
        MEM_W(GameObject::flags, ctx->r8) = S32(U32(MEM_W(GameObject::flags, ctx->r8)) | 0x1);
    }
}

// Arena 10's special sequence. Without a group-8 process there is no camera
// to restart or wait for; the fall goes on.
ZRV_FUNC void func_803F157C_s16(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x28, 2>::enter(rdram, ctx);
    ctx->r16 = MEM_W(GameProcess::owner, current(rdram));
    call1(rdram, ctx, func_80004FE4, 9);
    call2(rdram, ctx, func_8005A614, 8, 0xFFFF);
    ctx->r17 = ctx->r2;
    if (ctx->r17 != 0) {
        call2(rdram, ctx, func_8006D3B4, S32(ctx->r17), int32_t(0x803F1124));
        // Hands over the fighter; the camera routine reads this word as its first step.
        MEM_W(GameProcess::palette, ctx->r17) = S32(ctx->r16);
    }
    MEM_H(GameProcess::floor, current(rdram)) = int16_t(MEM_H(GameProcess::floor, current(rdram)) - 1088);
    ctx->r8 = MEM_H(GameObject::pos_x, ctx->r16);
    MEM_W(GameProcess::tick_hook, current(rdram)) = int32_t(0x803F1910);
    ctx->r4 = ctx->r16;
    // Both ends count: x from 360 to 601 gives 0x19999, or 1.6 a frame sideways, and any other x
    // gives 0x6666, or 0.4.
    ctx->r5 = S32(ctx->r8) >= 360 && S32(ctx->r8) <= 601 ? 0x19999 : 0x6666;
    ctx->r6 = int32_t(0xFFF5CCCD);
    ctx->r7 = 20889;
    // The fifth and sixth arguments go on the stack at 0x10 and 0x14, as the MIPS calling
    // convention wants, so the frame must keep room for them.
    MEM_W(0x10, ctx->r29) = 5;
    MEM_W(0x14, ctx->r29) = 30;
    func_8006EC50(rdram, ctx);

    hide_opponent(rdram);
    // Second change of the floor word, 1088 + 952 = 2040 in all. It has to come before the row is
    // built, because the row's y is read from it.
    MEM_H(GameProcess::floor, current(rdram)) = int16_t(MEM_H(GameProcess::floor, current(rdram)) - 952);
    func_803F0F38_s16(rdram, ctx);
    // 19.0 a frame is above the hook's limit, so the hook's next run brings it down to 0x102666
    // and clears the acceleration.
    MEM_W(GameObject::vel_y, ctx->r16) = 0x130000;
    MEM_W(GameObject::vel_x, ctx->r16) = MEM_W(GameProcess::palette, current(rdram));
    if (ctx->r17 != 0) {
        while (MEM_H(GameProcess::wait_tag, ctx->r17) != kSignal) {
            wait(rdram, ctx, 1);
        }
    }

    hide_opponent(rdram);
    MEM_W(GameObject::vel_x, ctx->r16) = 0;
    MEM_W(GameObject::vel_y, ctx->r16) = 0;
    wait(rdram, ctx, 32);
    MEM_W(GameObject::flags, ctx->r16) = S32(U32(MEM_W(GameObject::flags, ctx->r16)) & ~0x20u);
    // The hook must be off before the next throw, or it would keep resetting any downward speed of
    // 0x102666 or more and clearing its acceleration.
    MEM_W(GameProcess::tick_hook, current(rdram)) = 0;
    ctx->r4 = ctx->r16;
    ctx->r5 = MEM_W(GameProcess::palette, current(rdram));
    ctx->r6 = 0x102666;
    ctx->r7 = 20889;
    MEM_W(0x10, ctx->r29) = 5;
    MEM_W(0x14, ctx->r29) = 30;
    func_8006EC50(rdram, ctx);

    call1(rdram, ctx, func_8002A820, 26);
    if (MEM_HU(GameObject::character, ctx->r16) == 14) {
        call2(rdram, ctx, func_8005A570, 28, 0xFFFF);
    }
    MEM_H(0, floor_y) = int16_t(MEM_H(GameObject::pos_y, ctx->r16) + 68);
    // The two sound processes run beside this one: 6 sounds 16 frames apart take 96 frames, the
    // length of the wait below, and 3 take 48.
    start_process(rdram, ctx, 256, int32_t(0x803F1830));
    start_process(rdram, ctx, 256, int32_t(0x803F18A0));
    ctx->r4 = ctx->r16;
    ctx->r5 = 5;
    ctx->r6 = 0;
    ctx->r7 = 3;
    MEM_W(0x10, ctx->r29) = 3;
    func_8006D674(rdram, ctx);
    hide_opponent(rdram);
    wait(rdram, ctx, 96);
    func_80026FC4(rdram, ctx);
    func_8006D628(rdram, ctx);
}

ZRV_FUNC void func_803F1830_s16(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    sound_process(rdram, ctx, 34, 6);
}

ZRV_FUNC void func_803F18A0_s16(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    sound_process(rdram, ctx, 35, 3);
}

// The fall's hook: keeps the horizontal speed in +0x444 and caps the fall
// at 0x102666.
ZRV_FUNC void func_803F1910_s16(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    ctx->r8 = MEM_W(GameProcess::owner, current(rdram));
    MEM_W(GameProcess::palette, current(rdram)) = MEM_W(GameObject::vel_x, ctx->r8);
    // Rising speeds are negative and pass untouched. A fall at exactly the limit also loses its
    // acceleration, so the speed then stays constant.
    if (MEM_W(GameObject::vel_y, ctx->r8) >= 0x102666) {
        MEM_W(GameObject::accel_y, ctx->r8) = 0;
        MEM_W(GameObject::vel_y, ctx->r8) = 0x102666;
    }
}
