// Sliding text lines: a block of strings printed line by line, the first
// line still, the others sliding in alternately from the right and the
// left until each line's rightmost glyph stands at x 284.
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

constexpr int32_t kFirstLine = 2560;
constexpr int32_t kLineProcessKind = 12;
constexpr int32_t kLineNumber = 0x446;  // low half of the line process's +0x444
constexpr int32_t kStopX = 284;

}  // namespace

// Line process: the line's rightmost glyph is followed until it reaches
// x 284 (from the left) or passes below 285 (from the right); then the
// whole line stops with that glyph at exactly 284.
ZRV_FUNC void func_80071074(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    // s0 the reference glyph, s1 the line number.
    ctx->r17 = MEM_HU(kLineNumber, current_process(rdram));
    ctx->r16 = 0;
    int32_t best = -9999;
    for (gpr o = MEM_W(0, object_list); o != 0; o = MEM_W(0, o)) {
        if (MEM_HU(GameObject::id, o) == ctx->r17 && MEM_H(GameObject::pos_x, o) > best) {
            best = MEM_H(GameObject::pos_x, o);
            ctx->r16 = o;
        }
    }
    if (ctx->r16 == 0) {
        func_8005A69C(rdram, ctx);
        return;
    }
    for (;;) {
        sleep_ticks(rdram, ctx, 1);
        const int32_t v = MEM_W(GameObject::vel_x, ctx->r16);
        const int32_t x = MEM_H(GameObject::pos_x, ctx->r16);
        if ((v > 0 && x >= kStopX) || (v < 0 && x < kStopX + 1)) {
            break;
        }
    }
    const int32_t dx = kStopX - MEM_H(GameObject::pos_x, ctx->r16);
    for (gpr o = MEM_W(0, object_list); o != 0; o = MEM_W(0, o)) {
        if (MEM_HU(GameObject::id, o) == ctx->r17) {
            MEM_W(GameObject::vel_x, o) = 0;
            MEM_H(GameObject::pos_x, o) = ADD32(MEM_H(GameObject::pos_x, o), dx);
        }
    }
    func_8005A69C(rdram, ctx);
}

// Sets the line just printed (the text list) in motion: priority 100, kind
// a0, x velocity +4.0 (a1 = 1) or -3.0 (a1 = 0) unless it is the first
// line; appends it to the main list and starts its line process.
ZRV_FUNC void func_80071180(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    using Frame = StackFrame<0x18, 0>;
    Frame::enter(rdram, ctx);
    const int32_t line = int16_t(ctx->r4);
    const int32_t speed = (ctx->r5 & 0xFFFF) == 1 ? 0x40000 : -0x30000;
    MEM_H(0, countdown_done) = 1;
    const int32_t taken = MEM_W(0, text_list);
    MEM_W(0, text_list) = 0;
    for (gpr o = taken; o != 0; o = MEM_W(0, o)) {
        MEM_H(GameObject::sort_key, o) = 100;
        MEM_H(GameObject::id, o) = line;
        if (line != kFirstLine) {
            MEM_W(GameObject::vel_x, o) = speed;
        }
    }
    gpr link = object_list;
    while (MEM_W(0, link) != 0) {
        link = MEM_W(0, link);
    }
    MEM_W(0, link) = taken;
    call2(rdram, ctx, func_8005A380, kLineProcessKind, int32_t(0x80071074));
    MEM_W(0x444, ctx->r2) = line;
    MEM_H(0, countdown_done) = 0;
    Frame::leave(rdram, ctx);
}

// Prints the text block a0 from y a1: line 2560 at x 220, then odd lines
// at x 320 (sliding left) and even ones at x 0 (sliding right), each 2
// above where the previous one left the printer's y. 0xFF after a string's
// terminator ends the block.
ZRV_FUNC void func_80071284(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    // s0 the string, s1 y, s2 the line number.
    using Frame = StackFrame<0x28, 3>;
    Frame::enter(rdram, ctx);
    ctx->r16 = ctx->r4;
    ctx->r17 = int64_t(int16_t(ctx->r5));
    ctx->r18 = kFirstLine;
    for (;;) {
        int32_t direction = 1;
        if (ctx->r18 == kFirstLine) {
            call3(rdram, ctx, func_80004448, S32(ctx->r16), 220, S32(ctx->r17));
        } else if ((ctx->r18 & 1) == 0) {
            call3(rdram, ctx, func_800044A4, S32(ctx->r16), 0, S32(ctx->r17));
        } else {
            call3(rdram, ctx, func_80004500, S32(ctx->r16), 320, S32(ctx->r17));
            direction = 0;
        }
        ctx->r17 = int64_t(int16_t(MEM_H(0, text_y) - 2));
        call2(rdram, ctx, func_80071180, S32(ctx->r18), direction);
        while (MEM_BU(0, ctx->r16) != 0) {
            ctx->r16 = ADD32(ctx->r16, 1);
        }
        ctx->r16 = ADD32(ctx->r16, 1);
        if (MEM_BU(0, ctx->r16) == 0xFF) {
            break;
        }
        ctx->r18 = ADD32(ctx->r18, 1);
    }
    Frame::leave(rdram, ctx);
}
