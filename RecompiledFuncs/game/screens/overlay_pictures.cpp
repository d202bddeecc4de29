// Pictures kept in an overlay: once the shared overlay area is free, the
// overlay is loaded, display objects are built from its frame records,
// animated or dropped, and the area is freed again.
#include "game/common/game_data.h"
#include "game/common/stack_frame.h"
#include "game/common/game_addresses.h"
#include "game/screens/overlay_area.h"
#include "game/common/guest_calls.h"
#include "game/moves/move_steps.h"
#include "game/effects/spark_steps.h"
#include "recompiled/funcs.h"

using namespace recompiled::game;
using namespace recompiled::game::sparks;
using namespace recompiled::game::data;
using recompiled::game::steps::sleep;

namespace {

constexpr int32_t kTileProcess = 256;
constexpr int32_t kTileNumber = 0x440;
constexpr int32_t kTileFloor = 73;

void sound(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t n) {
    call2(rdram, ctx, func_800054A8, n, 0);
}

void free_area_and_end(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    free_overlay_area(rdram);
    end_process(rdram, ctx);
}

// A picture from the fixed frame record `frame` with base word `word`, at
// (x, y); it becomes the own object. Not yet inserted.
gpr picture(uint8_t* __restrict rdram, zrv_context* __restrict ctx, gpr frame, int32_t word, int32_t x, int32_t y) {
    const gpr object = object_from_frame(rdram, ctx, frame, word, 0);
    MEM_W(0x24, object) = MEM_W(0x24, object) | 1;
    MEM_H(0x14, object) = x;
    MEM_H(0x18, object) = y;
    return object;
}

void insert(uint8_t* __restrict rdram, zrv_context* __restrict ctx, gpr object) {
    call2(rdram, ctx, func_8000126C, object, object_list);
}

void centre_on_159(uint8_t* __restrict rdram, zrv_context* __restrict ctx, gpr object) {
    call2(rdram, ctx, func_8006C9F8, object, 159);
}

void step_script(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t script) {
    MEM_W(GameProcess::anim_cursor, current(rdram)) = script;
    call1(rdram, ctx, func_8000E59C, 4);
}

// Children numbered from `last` down to 0 in +0x440, all in one tick: the
// last one is started after the counter has reached 0.
void start_tiles(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t last, int32_t entry) {
    MEM_W(kTileNumber, current(rdram)) = last;
    while (MEM_W(kTileNumber, current(rdram)) != 0) {
        start(rdram, ctx, kTileProcess, entry);
        MEM_W(kTileNumber, current(rdram)) = MEM_W(kTileNumber, current(rdram)) - 1;
    }
    start(rdram, ctx, kTileProcess, entry);
}

// The overlay's tiles numbered `last` down to 0, held on screen for 96
// ticks, then `sound` and the area freed.
void tile_sequence(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t overlay, int32_t last, int32_t entry, int32_t closing) {
    wait_and_load_overlay(rdram, ctx, overlay);
    sleep(rdram, ctx, 4);
    start_tiles(rdram, ctx, last, entry);
    sleep(rdram, ctx, 96);
    sound(rdram, ctx, closing);
    free_area_and_end(rdram, ctx);
}

gpr tile_frame(uint8_t* rdram, int32_t k) {
    const gpr frame = MEM_W(0, ADD32(framebuffer_end, k * 4));
    MEM_W(GameProcess::anim_cursor, current(rdram)) = frame;
    return frame;
}

}  // namespace

// Eight falling tiles of overlay 3 to song 586.
ZRV_FUNC void func_8002AFCC(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    call1(rdram, ctx, func_80005A90, 586);
    tile_sequence(rdram, ctx, 3, 7, int32_t(0x8002B0B0), 101);
}

// Falling tile k (+0x440): dropped from above the screen, then two hops;
// it stays where it lands. Tile 7 sorts first.
ZRV_FUNC void func_8002B0B0(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    sleep(rdram, ctx, 15 + random_up_to(rdram, ctx, 16));
    const int32_t k = MEM_W(kTileNumber, current(rdram));
    const gpr tile = picture(rdram, ctx, tile_frame(rdram, k), int32_t(0x803E2338), 30 * k + 44, -40);
    MEM_H(0x1C, tile) = k == 7 ? 0 : k + 500;
    insert(rdram, ctx, tile);
    call1(rdram, ctx, func_8002B22C, 0x1B333);
    call1(rdram, ctx, func_8002B22C, -(0x1B332 + random_up_to(rdram, ctx, 0x1B333)));
    call1(rdram, ctx, func_8002B22C, -(55704 + random_up_to(rdram, ctx, 55705)));
    end_process(rdram, ctx);
}

// a0 = starting vertical speed: the own object falls under 0.159 a tick
// and, once no longer rising, stops at y 73.
ZRV_FUNC void func_8002B22C(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 1>::enter(rdram, ctx);
    // The object is kept in s0 across the sleeps.
    ctx->r16 = own_object(rdram);
    MEM_W(0x10, ctx->r16) = S32(ctx->r4);
    sleep(rdram, ctx, 2);
    for (;;) {
        sleep(rdram, ctx, 1);
        MEM_W(0x10, ctx->r16) = ADD32(MEM_W(0x10, ctx->r16), 10444);
        if (MEM_W(0x10, ctx->r16) >= 0 && MEM_H(0x18, ctx->r16) >= kTileFloor) {
            MEM_H(0x18, ctx->r16) = kTileFloor;
            MEM_W(0x10, ctx->r16) = 0;
            MEM_W(0x0C, ctx->r16) = 0;
            StackFrame<0x18, 1>::leave(rdram, ctx);
            return;
        }
    }
}

// Two pictures of overlay 2 with their sounds; the first to finish frees
// the area.
ZRV_FUNC void func_8002B2A0(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    wait_and_load_overlay(rdram, ctx, 2);
    start(rdram, ctx, kTileProcess, int32_t(0x8002B404));
    start(rdram, ctx, kTileProcess, int32_t(0x8002B33C));
    call1(rdram, ctx, func_8002B378, framebuffer_end);
}

ZRV_FUNC void func_8002B33C(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    call1(rdram, ctx, func_8002B378, int32_t(0x803E1598));
}

// a0 = script: its picture played once in the middle of the screen.
ZRV_FUNC void func_8002B378(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    MEM_W(GameProcess::anim_cursor, current(rdram)) = S32(ctx->r4);
    call2(rdram, ctx, func_8006DA14, int32_t(0x803E66D8), 0);
    const gpr object = own_object(rdram);
    MEM_H(0x1C, object) = 256;
    MEM_W(0x24, object) = MEM_W(0x24, object) | 1;
    MEM_H(0x14, object) = 159;
    MEM_H(0x18, object) = 72;
    insert(rdram, ctx, object);
    call1(rdram, ctx, func_8000DB98, 4);
    free_area_and_end(rdram, ctx);
}

ZRV_FUNC void func_8002B404(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    sound(rdram, ctx, 104);
    sleep(rdram, ctx, 64);
    sound(rdram, ctx, 105);
    sleep(rdram, ctx, 64);
    sound(rdram, ctx, 106);
    end_process(rdram, ctx);
}

// The overlay-7 picture with its cue processes, two palette changes from
// its frames and a voice of the second table; the scene's song after.
ZRV_FUNC void func_8002BDF4(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    // The picture is kept in s0 across the sleeps.
    StackFrame<0x20, 1>::enter(rdram, ctx);
    MEM_H(GameProcess::kind, current(rdram)) = 284;
    start(rdram, ctx, 284, int32_t(0x80026F7C));
    start(rdram, ctx, 257, int32_t(0x8002C004));
    wait_and_load_overlay(rdram, ctx, 7);
    sleep(rdram, ctx, 48);
    sound(rdram, ctx, 148);
    ctx->r16 = picture(rdram, ctx, int32_t(0x803E1598), int32_t(0x803EB5C4), 0, -48);
    centre_on_159(rdram, ctx, ctx->r16);
    insert(rdram, ctx, ctx->r16);
    step_script(rdram, ctx, framebuffer_end);
    func_8002BFC4(rdram, ctx);
    call1(rdram, ctx, func_8000E59C, 4);
    func_8002BFC4(rdram, ctx);
    call1(rdram, ctx, func_8000E59C, 4);
    MEM_H(GameProcess::wait_tag, current(rdram)) = 999;
    call2(rdram, ctx, func_800054A8, ADD32(MEM_W(kTileNumber, current(rdram)), 64), 1);
    sleep(rdram, ctx, 8);
    call1(rdram, ctx, func_80002C14, MEM_HU(0x40, ctx->r16));
    call2(rdram, ctx, func_80001730, ctx->r16, object_list);
    sleep(rdram, ctx, 8);
    free_overlay_area(rdram);
    func_8003B270(rdram, ctx);
    end_process(rdram, ctx);
}

// The own object takes the palette source of the frame at its script
// position.
ZRV_FUNC void func_8002BFC4(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    const gpr object = own_object(rdram);
    const gpr frame = ADD32(MEM_W(GameObject::anim_base, object), MEM_W(0, MEM_W(GameProcess::anim_cursor, current(rdram))));
    call2(rdram, ctx, func_8006D5DC, MEM_W(SpriteFrame::palette_source, frame), object);
}

// Cue process 257: the cue marker restarted with 1024 in its +0x41C.
ZRV_FUNC void func_8002C004(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    call2(rdram, ctx, func_8005A570, 22, 0xFFFF);
    const int32_t kept = MEM_W(GameProcess::anim_cursor, current(rdram));
    MEM_W(GameProcess::anim_cursor, current(rdram)) = 1024;
    start(rdram, ctx, 257, int32_t(0x800027B0));
    MEM_W(GameProcess::anim_cursor, current(rdram)) = kept;
    call1(rdram, ctx, func_80002070, int32_t(0x800A1730));
    end_process(rdram, ctx);
}

// The overlay-0 picture, played once; it stays.
ZRV_FUNC void func_8002C55C(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    sound(rdram, ctx, 98);
    wait_and_load_overlay(rdram, ctx, 0);
    const gpr object = picture(rdram, ctx, int32_t(0x803E1584), int32_t(0x803E62D4), 0, 72);
    centre_on_159(rdram, ctx, object);
    MEM_H(0x1C, object) = 1000;
    insert(rdram, ctx, object);
    step_script(rdram, ctx, framebuffer_end);
    free_area_and_end(rdram, ctx);
}

// Tile k (+0x440) of overlay 13, 3k + 4 ticks after its parent; odd tiles
// add particle effect 1.
ZRV_FUNC void func_8002C67C(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    // The tile number is kept in s0 across the sleep.
    StackFrame<0x20, 1>::enter(rdram, ctx);
    ctx->r16 = MEM_W(kTileNumber, current(rdram));
    sleep(rdram, ctx, S32(3 * ctx->r16 + 4));
    const gpr frame = tile_frame(rdram, S32(ctx->r16));
    const gpr tile = picture(rdram, ctx, frame, int32_t(0x803E2BF8), MEM_H(0, view_x) + MEM_H(SpriteFrame::hot_x, frame) + 51,
                             MEM_H(0, view_y) + kTileFloor);
    MEM_H(0x1C, tile) = 800;
    insert(rdram, ctx, tile);
    if (ctx->r16 & 1) {
        set_own_object(rdram, tile);
        call1(rdram, ctx, func_80042934, 1);
    }
    func_80005254(rdram, ctx);
    end_process(rdram, ctx);
}

// Nine tiles of overlay 13.
ZRV_FUNC void func_8002C7C8(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    tile_sequence(rdram, ctx, 13, 8, int32_t(0x8002C67C), 150);
}

// The overlay-1 picture, played once, then sound 100; it stays.
ZRV_FUNC void func_8002C8A4(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    sound(rdram, ctx, 149);
    wait_and_load_overlay(rdram, ctx, 1);
    const gpr object = picture(rdram, ctx, int32_t(0x803E1574), int32_t(0x803E82E0), 64, 72);
    MEM_H(0x1C, object) = 100;
    insert(rdram, ctx, object);
    step_script(rdram, ctx, framebuffer_end);
    sleep(rdram, ctx, 42);
    sound(rdram, ctx, 100);
    free_area_and_end(rdram, ctx);
}
