// The animation-script system: script selection and stream utilities, the
// script interpreter, the drivers that run scripts frame by frame, frames
// and anchors, sprite geometry and the per-tick animation step.
#include "game/common/game_addresses.h"
#include "game/common/game_data.h"
#include "game/common/stack_frame.h"
#include "recompiled/funcs.h"

using namespace recompiled::game;
using namespace recompiled::game::data;

namespace {

// Process block fields.
constexpr int32_t kBlkSecond = 0x3BC;     // a second animated object
constexpr int32_t kBlkLinked = 0x3C0;     // a linked process block
constexpr int32_t kBlkCompanion = 0x3C4;  // the companion sprite
constexpr int32_t kBlkAnimPeriod = 0x3F2;  // anim_period: ticks between two steps
constexpr int32_t kBlkCountdown = 0x3F4;
constexpr int32_t kBlkFlags = 0x3FA;
constexpr int32_t kBlkObject = 0x418;
constexpr int32_t kBlkStream = 0x41C;
constexpr int32_t kBlkAnchorX = 0x438;
constexpr int32_t kBlkAnchorY = 0x43C;
constexpr int32_t kBlkStart = 0x440;      // also the effect object of func_8000E3CC
constexpr int32_t kBlkSaved = 0x444;      // a second stream

// Sprite object fields.
constexpr uint32_t kScriptDriven = 2;      // a frame box of its own, the full interpreter
constexpr int32_t kObjRef = 0x34;
constexpr int32_t kObjIndex = 0x38;
constexpr int32_t kObjResource = 0x5C;
constexpr uint32_t kFlipH = 0x10;
constexpr uint32_t kFlipV = 0x20;

constexpr int32_t kSecondTable = 360;
constexpr int32_t kCallbacks = int32_t(0x800A3530);

// Step statuses.
constexpr int32_t kEnded = 0x4002;
constexpr int32_t kFrameShown = 0x4001;
constexpr int32_t kGoOn = 0x8001;
constexpr int32_t kSimpleEnded = 0x8000;
constexpr int32_t kSimpleFrame = 0x4000;

inline gpr current_block(uint8_t* rdram) {
    return MEM_W(0, process_current);
}
inline gpr animated_object(uint8_t* rdram) {
    return MEM_W(kBlkObject, current_block(rdram));
}

// The next script word of the current process; the stream advances.
inline gpr read_word(uint8_t* rdram) {
    const gpr block = current_block(rdram);
    const gpr p = MEM_W(kBlkStream, block);
    MEM_W(kBlkStream, block) = ADD32(p, 4);
    return MEM_W(0, p);
}

inline void sleep_frames(uint8_t* __restrict rdram, zrv_context* __restrict ctx, gpr frames) {
    ctx->r4 = frames;
    func_8005A88C(rdram, ctx);
}

inline bool flipped_h(uint8_t* rdram, gpr object) {
    return (MEM_HU(GameObject::draw_flags, object) & kFlipH) != 0;
}

// dx × 80 / 100 and dy × 85 / 100, truncated.
inline int32_t scale_x(int32_t v) { return (v * 80) / 100; }
inline int32_t scale_y(int32_t v) { return (v * 85) / 100; }

// The image at `image` for object's graphics: the resource cache keeps the
// object's graphics data (+0x5C) with a new entry and releases the slot
// the object held (+0x52) when the image lives in another.
inline void take_image(uint8_t* __restrict rdram, zrv_context* __restrict ctx, gpr object, gpr image) {
    ctx->r4 = MEM_W(kObjResource, object);
    ctx->r5 = image;
    ctx->r6 = MEM_HU(GameObject::resource, object);
    ctx->r7 = 1;
    func_80080538(rdram, ctx);
    MEM_H(GameObject::resource, object) = S32(ctx->r2);
}

// Fills object a0's frame data from the frame record a1 and takes its
// graphics slot.
inline void apply_frame_record(uint8_t* __restrict rdram, zrv_context* __restrict ctx, gpr object, gpr record) {
    const gpr fd = MEM_W(GameObject::frame, object);
    const int32_t height = MEM_H(SpriteFrame::height, record);
    const int32_t width = MEM_H(SpriteFrame::width, record);
    int32_t ax = MEM_H(SpriteFrame::hot_x, record);
    int32_t ay = MEM_H(SpriteFrame::hot_y, record);
    const uint32_t flips = MEM_HU(GameObject::draw_flags, object) & (kFlipH | kFlipV);
    if ((flips & kFlipH) != 0) {
        ax = width - ax;
    }
    if ((flips & kFlipV) != 0) {
        ay = height - ay;
    }
    MEM_W(SpriteFrame::image, fd) = ADD32(MEM_W(GameObject::anim_base, object), MEM_W(SpriteFrame::image, record));
    MEM_H(SpriteFrame::height, fd) = height;
    MEM_H(SpriteFrame::width, fd) = width;
    MEM_H(SpriteFrame::anchor_y, fd) = ay;
    MEM_H(SpriteFrame::anchor_x, fd) = ax;
    MEM_W(GameObject::frame_size, object) = MEM_W(SpriteFrame::size, record);
    take_image(rdram, ctx, object, MEM_W(SpriteFrame::image, fd));
}

// Object a0 placed at object a1's position.
inline void place_at(uint8_t* rdram, gpr object, gpr at) {
    MEM_W(GameObject::pos_x, object) = MEM_W(GameObject::pos_x, at);
    MEM_W(GameObject::pos_y, object) = MEM_W(GameObject::pos_y, at);
}

// a0, a1 for func_8000F910, then the call.
inline void select_script(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t table, gpr index) {
    ctx->r4 = table;
    ctx->r5 = index;
    func_8000F910(rdram, ctx);
}

// One interpreter step for the current process's animated object.
inline void step(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    ctx->r4 = animated_object(rdram);
    func_8000D408(rdram, ctx);
}

inline bool script_ended(gpr status) { return (status & 3) == 2; }
inline bool frame_shown(gpr status) { return (status & 0xC000) == 0x4000; }

// Runs steps until the script ends, sleeping `frames` after every step
// that shows a frame; `one_step` runs a step and leaves its status in v0.
template <typename OneStep>
inline void run_to_end(uint8_t* __restrict rdram, zrv_context* __restrict ctx, OneStep one_step) {
    for (;;) {
        one_step();
        if (script_ended(ctx->r2)) {
            return;
        }
        if (frame_shown(ctx->r2)) {
            sleep_frames(rdram, ctx, ctx->r16);
        }
    }
}

// The current process is the linked one for `body`.
template <typename Body>
inline void with_linked_process(uint8_t* __restrict rdram, zrv_context* __restrict ctx, Body body) {
    ctx->r17 = current_block(rdram);
    MEM_W(0, process_current) = MEM_W(kBlkLinked, ctx->r17);
    body();
    MEM_W(0, process_current) = S32(ctx->r17);
}

using Frame = StackFrame<0x28, 4>;

// Script a1 of `table` selected, then func_8000DB98(a0).
inline void select_and_play(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t table) {
    Frame::enter(rdram, ctx);
    ctx->r16 = ctx->r4;
    select_script(rdram, ctx, table, ctx->r5);
    ctx->r4 = ctx->r16;
    func_8000DB98(rdram, ctx);
    Frame::leave(rdram, ctx);
}

// Script a1 of `table` selected unless a1 (signed 16 bits) is negative, then
// func_8000E004(the animated object, a0).
inline void select_and_play_backwards(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t table) {
    Frame::enter(rdram, ctx);
    ctx->r16 = ctx->r4;
    if (int16_t(ctx->r5) >= 0) {
        select_script(rdram, ctx, table, ctx->r5);
    }
    ctx->r4 = animated_object(rdram);
    ctx->r5 = ctx->r16;
    func_8000E004(rdram, ctx);
    Frame::leave(rdram, ctx);
}

// Script a1 of `table`, a0 (low 16 bits) words skipped, one step; v0 = its
// status.
inline void select_skip_step(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t table) {
    Frame::enter(rdram, ctx);
    ctx->r16 = ctx->r4;
    select_script(rdram, ctx, table, ctx->r5);
    ctx->r8 = current_block(rdram);
    MEM_W(kBlkStream, ctx->r8) = ADD32(MEM_W(kBlkStream, ctx->r8), S32((ctx->r16 & 0xFFFF) << 2));
    step(rdram, ctx);
    Frame::leave(rdram, ctx);
}

}  // namespace

// Selects the current process's animation: a0 (low 16 bits) = 0 for the
// first table of the animated object's animation data, else the second;
// a1 = the script's index (signed 16 bits). v0 = the new stream.
ZRV_FUNC void func_8000F910(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    ctx->r8 = current_block(rdram);
    ctx->r9 = MEM_W(GameObject::anim_base, MEM_W(kBlkObject, ctx->r8));
    ctx->r10 = ADD32(ctx->r9, (ctx->r4 & 0xFFFF) != 0 ? kSecondTable : 0);
    ctx->r10 = ADD32(ctx->r10, S32(int16_t(ctx->r5)) * 4);
    ctx->r2 = ADD32(ctx->r9, MEM_W(0, ctx->r10));
    MEM_W(kBlkStream, ctx->r8) = S32(ctx->r2);
}

// Script a0 of the second table, past its first list.
ZRV_FUNC void func_8000D0B4(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    select_script(rdram, ctx, 1, ctx->r4);
    func_8000D1A4(rdram, ctx);
    StackFrame<0x18, 0>::leave(rdram, ctx);
}

// Script a0 of the first table, past its first list.
ZRV_FUNC void func_8000D12C(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    select_script(rdram, ctx, 0, ctx->r4);
    func_8000D1A4(rdram, ctx);
    StackFrame<0x18, 0>::leave(rdram, ctx);
}

// Skips the stream past the next 0 word; v0 = 0.
ZRV_FUNC void func_8000D1A4(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    ctx->r8 = current_block(rdram);
    ctx->r9 = MEM_W(kBlkStream, ctx->r8);
    while (MEM_W(0, ctx->r9) != 0) {
        ctx->r9 = ADD32(ctx->r9, 4);
    }
    MEM_W(kBlkStream, ctx->r8) = ADD32(ctx->r9, 4);
    ctx->r2 = 0;
}

// Skips k - 1 zero-terminated lists, k = a0's low 16 bits (0 gives 65535).
ZRV_FUNC void func_8000D1F4(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    Frame::enter(rdram, ctx);
    for (ctx->r16 = ADD32(ctx->r4, -1) & 0xFFFF; ctx->r16 != 0; ctx->r16 = ADD32(ctx->r16, -1)) {
        func_8000D1A4(rdram, ctx);
    }
    Frame::leave(rdram, ctx);
}

// Moves the stream past the current list's 0 word and back 8 bytes, onto
// the list's last entry; v0 = the new stream.
ZRV_FUNC void func_8000D244(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    ctx->r8 = current_block(rdram);
    ctx->r9 = MEM_W(kBlkStream, ctx->r8);
    while (MEM_W(0, ctx->r9) != 0) {
        ctx->r9 = ADD32(ctx->r9, 4);
    }
    ctx->r2 = ADD32(ctx->r9, 4 - 8);
    MEM_W(kBlkStream, ctx->r8) = S32(ctx->r2);
}

// Applies the frame whose reference address is a1 to object a0.
ZRV_FUNC void func_8000D2A4(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    Frame::enter(rdram, ctx);
    ctx->r16 = ctx->r4;
    MEM_W(kObjRef, ctx->r16) = S32(ctx->r5);
    ctx->r17 = ADD32(MEM_W(GameObject::anim_base, ctx->r16), MEM_W(0, ctx->r5));
    apply_frame_record(rdram, ctx, ctx->r16, ctx->r17);
    Frame::leave(rdram, ctx);
}

// Script a0 of the first table and one interpreter step; v0 = its status.
ZRV_FUNC void func_8000D3C8(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    select_script(rdram, ctx, 0, ctx->r4);
    step(rdram, ctx);
    StackFrame<0x18, 0>::leave(rdram, ctx);
}

// The script interpreter for object a0: reads the current process's script
// words until a step ends; v0 = the step's status.
ZRV_FUNC void func_8000D408(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    using InterpreterFrame = StackFrame<0x30, 7>;
    InterpreterFrame::enter(rdram, ctx);
    ctx->r16 = ctx->r4;
    ctx->r18 = 80;
    ctx->r19 = 85;
    ctx->r20 = 100;
    for (;;) {
        ctx->r17 = MEM_W(GameObject::anim_base, ctx->r16);
        ctx->r21 = read_word(rdram);
        if (ctx->r21 == 0) {
            ctx->r2 = kEnded;
            break;
        }
        ctx->r8 = ADD32(ctx->r21, -1);
        if (!(U32(ctx->r8) < 15)) {
            ctx->r4 = ctx->r16;
            ctx->r5 = ADD32(ctx->r17, ctx->r21);
            func_8000D2A4(rdram, ctx);
            ctx->r2 = kFrameShown;
            break;
        }
        const uint64_t jr_addend_8000D474 = U32(ctx->r8 << 2);
        switch (jr_addend_8000D474 >> 2) {
        case 0:  // jump
            ctx->r8 = current_block(rdram);
            MEM_W(kBlkStream, ctx->r8) = ADD32(ctx->r17, read_word(rdram));
            continue;
        case 1:  // flip horizontally
            ctx->r4 = ctx->r16;
            func_8000E374(rdram, ctx);
            continue;
        case 2:  // move by dx
            ctx->r4 = ctx->r16;
            ctx->r5 = scale_x(S32(read_word(rdram)));
            ctx->r6 = 0;
            func_8000DD3C(rdram, ctx);
            continue;
        case 3: {  // move by dx, dy
            const gpr p = MEM_W(kBlkStream, current_block(rdram));
            read_word(rdram);
            ctx->r4 = ctx->r16;
            ctx->r5 = scale_x(MEM_H(0, p));
            ctx->r6 = scale_y(MEM_H(2, p));
            func_8000DD3C(rdram, ctx);
            continue;
        }
        case 4:  // frame, go on at once
            ctx->r4 = ctx->r16;
            ctx->r5 = ADD32(ctx->r17, read_word(rdram));
            func_8000D2A4(rdram, ctx);
            ctx->r2 = kGoOn;
            break;
        case 5:  // callback by index
            ctx->r8 = read_word(rdram);
            if (ctx->r8 != 0) {
                ctx->r9 = MEM_W(0, ADD32(kCallbacks, S32(ctx->r8 << 2)));
                ctx->r4 = ctx->r16;
                LOOKUP_FUNC(ctx->r9)(rdram, ctx);
            }
            continue;
        case 6:  // effect
            ctx->r4 = read_word(rdram) & 0xFFFF;
            ctx->r5 = 0;
            func_800054A8(rdram, ctx);
            continue;
        case 7:  // jump when the object's index matches
            ctx->r8 = read_word(rdram);
            ctx->r9 = read_word(rdram);
            if (MEM_H(kObjIndex, ctx->r16) == S32(ctx->r8)) {
                MEM_W(kBlkStream, current_block(rdram)) = ADD32(ctx->r17, ctx->r9);
            }
            continue;
        case 8:  // flip vertically
            ctx->r4 = ctx->r16;
            func_8000E3A0(rdram, ctx);
            continue;
        case 9: {  // place by the second object
            const gpr p = MEM_W(kBlkStream, current_block(rdram));
            read_word(rdram);
            int32_t dx = scale_x(MEM_H(0, p));
            const int32_t dy = scale_y(MEM_H(2, p));
            if (flipped_h(rdram, ctx->r16)) {
                dx = -dx;
            }
            ctx->r8 = MEM_W(kBlkSecond, current_block(rdram));
            MEM_W(GameObject::pos_x, ctx->r16) = ADD32(MEM_W(GameObject::pos_x, ctx->r8), S32(U32(dx) << 16));
            MEM_W(GameObject::pos_y, ctx->r16) = ADD32(MEM_W(GameObject::pos_y, ctx->r8), S32(U32(dy) << 16));
            continue;
        }
        case 10:  // companion sprite
            // func_8006DA14 builds it from the offset word the stream points
            // at and leaves it as the process's animated object.
            ctx->r22 = animated_object(rdram);
            ctx->r4 = MEM_W(kObjResource, ctx->r16);
            ctx->r5 = ctx->r17;
            func_8006DA14(rdram, ctx);
            read_word(rdram);
            ctx->r8 = current_block(rdram);
            ctx->r9 = MEM_W(kBlkObject, ctx->r8);
            MEM_W(kBlkObject, ctx->r8) = S32(ctx->r22);
            ctx->r22 = ctx->r9;
            MEM_H(kObjIndex, ctx->r22) = MEM_H(kObjIndex, ctx->r16);
            MEM_H(GameObject::sort_key, ctx->r22) = 81;
            place_at(rdram, ctx->r22, ctx->r16);
            ctx->r4 = ctx->r22;
            ctx->r5 = S64(object_list);
            func_8000126C(rdram, ctx);
            MEM_W(kBlkCompanion, current_block(rdram)) = S32(ctx->r22);
            continue;
        case 11:  // the next step acts on the companion
        case 13:  // the same, and the step ends
            ctx->r4 = MEM_W(kBlkCompanion, current_block(rdram));
            place_at(rdram, ctx->r4, ctx->r16);
            func_8000D408(rdram, ctx);
            if (ctx->r21 == 14) {
                ctx->r2 = kFrameShown;
                break;
            }
            continue;
        case 12:  // new graphics data
            ctx->r4 = ctx->r17;
            ctx->r5 = ctx->r16;
            func_8006D5DC(rdram, ctx);
            ctx->r8 = current_block(rdram);
            MEM_H(kBlkFlags, ctx->r8) = MEM_HU(kBlkFlags, ctx->r8) | 0x20;
            continue;
        case 14:  // sound effect
            ctx->r22 = read_word(rdram) & 0xFFFF;
            ctx->r4 = ctx->r22;
            func_800057C0(rdram, ctx);
            ctx->r4 = ctx->r22;
            func_80005760(rdram, ctx);
            continue;
        default:
            switch_error(__func__, 0x8000D474, 0x800F8C10);
        }
        break;
    }
    InterpreterFrame::leave(rdram, ctx);
}

// Script a1 of the first table to its end, a0 frames per step.
ZRV_FUNC void func_8000D98C(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    select_and_play(rdram, ctx, 0);
}

// Script a1 of the second table to its end, a0 frames per step.
ZRV_FUNC void func_8000D9CC(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    select_and_play(rdram, ctx, 1);
}

// Script a1 of the first table, a0 words skipped, one step; v0 = status.
ZRV_FUNC void func_8000DA0C(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    select_skip_step(rdram, ctx, 0);
}

// As func_8000DA0C with the second table.
ZRV_FUNC void func_8000DAC4(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    select_skip_step(rdram, ctx, 1);
}

// func_8000DA0C(a0, a1) for the linked process (the opponent's, +0x3C0),
// made current for the call; v0 = the step's status.
ZRV_FUNC void func_8000DA70(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    Frame::enter(rdram, ctx);
    with_linked_process(rdram, ctx, [&] { func_8000DA0C(rdram, ctx); });
    Frame::leave(rdram, ctx);
}

// For the linked process, made current for the call: script a0 of its first
// table unless a0 (signed 16 bits) is negative, then one step of its
// object; v0 = the step's status.
ZRV_FUNC void func_8000DB28(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    Frame::enter(rdram, ctx);
    ctx->r16 = ctx->r4;
    with_linked_process(rdram, ctx, [&] {
        if (int16_t(ctx->r16) >= 0) {
            select_script(rdram, ctx, 0, ctx->r16);
        }
        step(rdram, ctx);
    });
    Frame::leave(rdram, ctx);
}

// Runs the current process's script to its end, sleeping a0 frames after
// every step that shows a frame.
ZRV_FUNC void func_8000DB98(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    Frame::enter(rdram, ctx);
    ctx->r16 = ctx->r4;
    run_to_end(rdram, ctx, [&] { step(rdram, ctx); });
    Frame::leave(rdram, ctx);
}

// Steps the process's script and the effect object's script together
// (func_8000E3CC), sleeping a0 frames between, until the effect script ends.
ZRV_FUNC void func_8000DC24(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    Frame::enter(rdram, ctx);
    ctx->r16 = ctx->r4;
    for (;;) {
        func_8000E3CC(rdram, ctx);
        if (script_ended(ctx->r2)) {
            break;
        }
        sleep_frames(rdram, ctx, ctx->r16);
    }
    Frame::leave(rdram, ctx);
}

// Plays the script kept at +0x444 on the second object (+0x3BC) to its end,
// a0 frames per step (func_8000DB98); the advanced stream goes back to
// +0x444 and the process's own object and stream are put back.
ZRV_FUNC void func_8000DC84(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    Frame::enter(rdram, ctx);
    ctx->r16 = current_block(rdram);
    ctx->r17 = MEM_W(kBlkObject, ctx->r16);
    ctx->r18 = MEM_W(kBlkStream, ctx->r16);
    MEM_W(kBlkStream, ctx->r16) = MEM_W(kBlkSaved, ctx->r16);
    MEM_W(kBlkObject, ctx->r16) = MEM_W(kBlkSecond, ctx->r16);
    func_8000DB98(rdram, ctx);
    MEM_W(kBlkObject, ctx->r16) = S32(ctx->r17);
    MEM_W(kBlkSaved, ctx->r16) = MEM_W(kBlkStream, ctx->r16);
    MEM_W(kBlkStream, ctx->r16) = S32(ctx->r18);
    Frame::leave(rdram, ctx);
}

// Object a0 moved vertically so that its bottom edge lies on ground_y (the
// halfword at 0x802576CE).
ZRV_FUNC void func_8000DD04(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    Frame::enter(rdram, ctx);
    ctx->r16 = ctx->r4;
    func_8000DEB0(rdram, ctx);
    ctx->r9 = SUB32(MEM_H(0, floor_y), ctx->r2);
    MEM_W(GameObject::pos_y, ctx->r16) = ADD32(MEM_W(GameObject::pos_y, ctx->r16), S32(ctx->r9 << 16));
    Frame::leave(rdram, ctx);
}

// Object a0 moved by (a1, a2) pixels (signed 16 bits), a1 negated when it
// is flipped horizontally. a1 and a2 go to the caller's argument slots, as
// the guest's leaf does; v0 = the new y.
ZRV_FUNC void func_8000DD3C(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    MEM_W(4, ctx->r29) = S32(ctx->r5);
    MEM_W(8, ctx->r29) = S32(ctx->r6);
    ctx->r8 = S32(int16_t(ctx->r5));
    if (flipped_h(rdram, ctx->r4)) {
        ctx->r8 = SUB32(0, ctx->r8);
    }
    MEM_H(GameObject::pos_x, ctx->r4) = ADD32(MEM_H(GameObject::pos_x, ctx->r4), ctx->r8);
    MEM_H(GameObject::pos_y, ctx->r4) = ADD32(MEM_H(GameObject::pos_y, ctx->r4), S32(int16_t(ctx->r6)));
    ctx->r2 = MEM_H(GameObject::pos_y, ctx->r4);
}

// Object a1 put on object a0: a1 takes a0's position words. A script-driven
// a1 (flags bit 2) is turned (func_8000E374) when the two face apart; any
// other takes a0's mirror bit and is aligned by the hot spot of its frame
// record (x less hot x, or less width - hot x when mirrored; y plus hot y,
// or less it when flipped vertically).
ZRV_FUNC void func_8000DD94(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    place_at(rdram, ctx->r5, ctx->r4);
    if ((MEM_W(GameObject::flags, ctx->r5) & kScriptDriven) != 0) {
        if (((MEM_HU(GameObject::draw_flags, ctx->r4) ^ MEM_HU(GameObject::draw_flags, ctx->r5)) & kFlipH) != 0) {
            ctx->r4 = ctx->r5;
            func_8000E374(rdram, ctx);
        }
        return;
    }
    ctx->r8 = MEM_HU(GameObject::draw_flags, ctx->r5) & ~gpr(kFlipH);
    MEM_H(GameObject::draw_flags, ctx->r5) = S32(ctx->r8 | (MEM_HU(GameObject::draw_flags, ctx->r4) & kFlipH));
    ctx->r9 = MEM_W(GameObject::frame, ctx->r5);
    ctx->r10 = MEM_H(SpriteFrame::hot_x, ctx->r9);
    if (flipped_h(rdram, ctx->r5)) {
        ctx->r10 = SUB32(MEM_H(SpriteFrame::width, ctx->r9), ctx->r10);
    }
    ctx->r11 = MEM_H(SpriteFrame::hot_y, ctx->r9);
    if ((MEM_HU(GameObject::draw_flags, ctx->r5) & kFlipV) != 0) {
        ctx->r11 = SUB32(0, ctx->r11);
    }
    MEM_H(GameObject::pos_x, ctx->r5) = SUB32(MEM_H(GameObject::pos_x, ctx->r5), ctx->r10);
    MEM_H(GameObject::pos_y, ctx->r5) = ADD32(MEM_H(GameObject::pos_y, ctx->r5), ctx->r11);
}

// Edge queries of object a0's current frame: top and left (y or x less the
// anchor, at most 0x7FFF), bottom (at least 0) and right (at least -5000).
ZRV_FUNC void func_8000DE80(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    ctx->r8 = MEM_W(GameObject::frame, ctx->r4);
    ctx->r2 = SUB32(MEM_H(GameObject::pos_y, ctx->r4), MEM_H(SpriteFrame::anchor_y, ctx->r8));
    ctx->r2 = SIGNED(ctx->r2) > 0x7FFF ? 0x7FFF : ctx->r2;
}
ZRV_FUNC void func_8000DEB0(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    ctx->r9 = MEM_W(GameObject::frame, ctx->r4);
    ctx->r2 = SUB32(ADD32(MEM_H(GameObject::pos_y, ctx->r4), MEM_HU(SpriteFrame::height, ctx->r9)), MEM_H(SpriteFrame::anchor_y, ctx->r9));
    ctx->r2 = SIGNED(ctx->r2) < 0 ? 0 : ctx->r2;
}
ZRV_FUNC void func_8000DEE4(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    ctx->r8 = MEM_W(GameObject::frame, ctx->r4);
    ctx->r2 = SUB32(MEM_H(GameObject::pos_x, ctx->r4), MEM_H(SpriteFrame::anchor_x, ctx->r8));
    ctx->r2 = SIGNED(ctx->r2) > 0x7FFF ? 0x7FFF : ctx->r2;
}
ZRV_FUNC void func_8000DF14(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    ctx->r9 = MEM_W(GameObject::frame, ctx->r4);
    ctx->r2 = SUB32(ADD32(MEM_H(GameObject::pos_x, ctx->r4), MEM_H(SpriteFrame::width, ctx->r9)), MEM_H(SpriteFrame::anchor_x, ctx->r9));
    ctx->r2 = SIGNED(ctx->r2) < -5000 ? gpr(S64(-5000)) : ctx->r2;
}

// Script a1 of the first or second table (kept when a1 is negative) played
// backwards on the animated object, a0 frames per frame.
ZRV_FUNC void func_8000DF4C(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    select_and_play_backwards(rdram, ctx, 0);
}
ZRV_FUNC void func_8000DFA8(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    select_and_play_backwards(rdram, ctx, 1);
}

// Plays the current script backwards on object a0: from the entry before its
// 0 word, one frame reference after another, each held a1 frames, back to
// the script's start (kept at +0x440); returns after the first frame's
// frames.
ZRV_FUNC void func_8000E004(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    Frame::enter(rdram, ctx);
    ctx->r16 = ctx->r4;
    ctx->r17 = ctx->r5;
    ctx->r8 = current_block(rdram);
    MEM_W(kBlkStart, ctx->r8) = MEM_W(kBlkStream, ctx->r8);
    func_8000D244(rdram, ctx);
    for (;;) {
        ctx->r18 = MEM_W(kBlkStream, current_block(rdram));
        ctx->r4 = ctx->r16;
        ctx->r5 = ADD32(MEM_W(GameObject::anim_base, ctx->r16), MEM_W(0, ctx->r18));
        func_8000D2A4(rdram, ctx);
        sleep_frames(rdram, ctx, ctx->r17);
        ctx->r8 = current_block(rdram);
        if (ctx->r18 == gpr(MEM_W(kBlkStart, ctx->r8))) {
            break;
        }
        MEM_W(kBlkStream, ctx->r8) = ADD32(ctx->r18, -4);
    }
    Frame::leave(rdram, ctx);
}

// At most k steps, k = a1's low 16 bits (0 gives 65536), each followed by a
// sleep of a0 frames; a status of exactly 2 stops it.
ZRV_FUNC void func_8000E0C0(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    Frame::enter(rdram, ctx);
    ctx->r16 = ctx->r4;
    ctx->r17 = ctx->r5 & 0xFFFF;
    do {
        step(rdram, ctx);
        if (ctx->r2 == 2) {
            break;
        }
        sleep_frames(rdram, ctx, ctx->r16);
        ctx->r17 = ADD32(ctx->r17, -1) & 0xFFFF;
    } while (ctx->r17 != 0);
    Frame::leave(rdram, ctx);
}

// The current process's animation period (+0x3F2) = a0; its countdown
// (+0x3F4) = 1, or 4095 when a0 is 4095.
ZRV_FUNC void func_8000E13C(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    ctx->r8 = current_block(rdram);
    MEM_H(kBlkAnimPeriod, ctx->r8) = S32(ctx->r4);
    MEM_H(kBlkCountdown, ctx->r8) = (ctx->r4 & 0xFFFF) == 4095 ? 4095 : 1;
}

// Animation tick: counts the countdown down and at 0 reloads it from the
// period and runs one step (the interpreter when bit 2 of the object's
// flags is set, else the simple frame-script step) unless the stream is at
// a 0 word.
ZRV_FUNC void func_8000E184(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    ctx->r8 = current_block(rdram);
    ctx->r9 = ADD32(MEM_HU(kBlkCountdown, ctx->r8), -1);
    MEM_H(kBlkCountdown, ctx->r8) = S32(ctx->r9);
    if ((ctx->r9 & 0xFFFF) == 0) {
        MEM_H(kBlkCountdown, ctx->r8) = MEM_HU(kBlkAnimPeriod, ctx->r8);
        if (MEM_W(0, MEM_W(kBlkStream, ctx->r8)) != 0) {
            ctx->r4 = MEM_W(kBlkObject, ctx->r8);
            if ((MEM_W(GameObject::flags, ctx->r4) & kScriptDriven) != 0) {
                func_8000D408(rdram, ctx);
            } else {
                func_8000E20C(rdram, ctx);
            }
        }
    }
    StackFrame<0x18, 0>::leave(rdram, ctx);
}

// Simple frame-script step for object a0; v0 = 0x8000 at the end of the
// script (the stream stays on its 0 word) or 0x4000 after a frame. Words 4
// to 12, 14 and 15 are not commands of this form and are read over.
ZRV_FUNC void func_8000E20C(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    Frame::enter(rdram, ctx);
    ctx->r16 = ctx->r4;
    for (;;) {
        ctx->r17 = MEM_W(GameObject::anim_base, ctx->r16);
        ctx->r18 = current_block(rdram);
        ctx->r19 = MEM_W(kBlkStream, ctx->r18);
        ctx->r8 = MEM_W(0, ctx->r19);
        if (ctx->r8 == 0) {
            ctx->r2 = kSimpleEnded;
            break;
        }
        MEM_W(kBlkStream, ctx->r18) = ADD32(ctx->r19, 4);
        if (U32(ctx->r8) >= 16) {
            ctx->r4 = 0;
            ctx->r5 = ADD32(ctx->r17, ctx->r8);
            ctx->r6 = MEM_HU(GameObject::draw_flags, ctx->r16);
            func_8000E61C(rdram, ctx);
            ctx->r18 = current_block(rdram);
            if (U32(MEM_W(0, MEM_W(kBlkStream, ctx->r18))) <= 15) {
                continue;
            }
            ctx->r2 = kSimpleFrame;
            break;
        }
        if (ctx->r8 == 1) {
            MEM_W(kBlkStream, ctx->r18) = ADD32(ctx->r17, read_word(rdram));
        } else if (ctx->r8 == 3) {
            ctx->r4 = ctx->r16;
            ctx->r5 = scale_x(MEM_H(2, MEM_W(kBlkStream, ctx->r18)));
            read_word(rdram);
            ctx->r6 = 0;
            func_8000DD3C(rdram, ctx);
        } else if (ctx->r8 == 13) {
            ctx->r4 = read_word(rdram);
            ctx->r5 = ctx->r16;
            func_8006D5DC(rdram, ctx);
        } else if (ctx->r8 == 2) {
            ctx->r4 = 13;
            func_80082B24(rdram, ctx);
            return;
        }
    }
    Frame::leave(rdram, ctx);
}

// Horizontal and vertical flips of object a0, its frame applied again.
ZRV_FUNC void func_8000E374(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    MEM_H(GameObject::draw_flags, ctx->r4) = MEM_HU(GameObject::draw_flags, ctx->r4) ^ kFlipH;
    ctx->r5 = MEM_W(kObjRef, ctx->r4);
    func_8000D2A4(rdram, ctx);
}
ZRV_FUNC void func_8000E3A0(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    MEM_H(GameObject::draw_flags, ctx->r4) = MEM_HU(GameObject::draw_flags, ctx->r4) ^ kFlipV;
    ctx->r5 = MEM_W(kObjRef, ctx->r4);
    func_8000D2A4(rdram, ctx);
}

// One step of the process's own script; then one step of the script kept at
// the process's +0x444 on the effect object at +0x440, with the opponent's
// process (+0x3C0) current and its stream standing in for +0x444; the
// advanced stream goes back to +0x444. v0 = the second step's status.
ZRV_FUNC void func_8000E3CC(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    Frame::enter(rdram, ctx);
    step(rdram, ctx);
    ctx->r16 = current_block(rdram);
    ctx->r17 = MEM_W(kBlkLinked, ctx->r16);
    MEM_W(0, process_current) = S32(ctx->r17);
    ctx->r18 = MEM_W(kBlkStream, ctx->r17);
    MEM_W(kBlkStream, ctx->r17) = MEM_W(kBlkSaved, ctx->r16);
    ctx->r4 = MEM_W(kBlkStart, ctx->r16);
    func_8000D408(rdram, ctx);
    MEM_W(kBlkSaved, ctx->r16) = MEM_W(kBlkStream, ctx->r17);
    MEM_W(kBlkStream, ctx->r17) = S32(ctx->r18);
    MEM_W(0, process_current) = S32(ctx->r16);
    Frame::leave(rdram, ctx);
}

// The anchor of object a0's current frame as 16.16 values at the current
// process's +0x438 (x) and +0x43C (y).
ZRV_FUNC void func_8000E448(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    ctx->r8 = MEM_W(GameObject::frame, ctx->r4);
    ctx->r9 = current_block(rdram);
    MEM_W(kBlkAnchorX, ctx->r9) = S32(U32(MEM_H(SpriteFrame::anchor_x, ctx->r8)) << 16);
    MEM_W(kBlkAnchorY, ctx->r9) = S32(U32(MEM_H(SpriteFrame::anchor_y, ctx->r8)) << 16);
}

// Flips object a0 horizontally and shows its frame record again:
// func_8000E61C(0, +0x3C, the new display flags, the object).
ZRV_FUNC void func_8000E564(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    ctx->r7 = ctx->r4;
    ctx->r6 = MEM_HU(GameObject::draw_flags, ctx->r7) ^ kFlipH;
    MEM_H(GameObject::draw_flags, ctx->r7) = S32(ctx->r6);
    ctx->r5 = MEM_W(GameObject::frame, ctx->r7);
    ctx->r4 = 0;
    func_8000E61C(rdram, ctx);
}

// Plays the current frame script to its end, a0 frames per step, then
// moves past its 0 word and sleeps once more.
ZRV_FUNC void func_8000E59C(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    Frame::enter(rdram, ctx);
    ctx->r16 = ctx->r4;
    for (;;) {
        ctx->r4 = animated_object(rdram);
        func_8000E20C(rdram, ctx);
        if (ctx->r2 == kSimpleEnded) {
            break;
        }
        sleep_frames(rdram, ctx, ctx->r16);
    }
    ctx->r8 = current_block(rdram);
    MEM_W(kBlkStream, ctx->r8) = ADD32(MEM_W(kBlkStream, ctx->r8), 4);
    sleep_frames(rdram, ctx, ctx->r16);
    Frame::leave(rdram, ctx);
}

// Makes the frame record a1 the current process's animated object's frame
// (+0x3C), with the display flags a2 and its image from the cache, and
// shifts the object so that its anchor stays in place. Reading: a0 (0 or 1)
// selects nothing that a caller relies on and is not used.
ZRV_FUNC void func_8000E61C(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    Frame::enter(rdram, ctx);
    ctx->r16 = animated_object(rdram);
    ctx->r17 = ctx->r5;
    MEM_H(GameObject::draw_flags, ctx->r16) = S32(ctx->r6);
    ctx->r4 = ctx->r16;
    func_8000E448(rdram, ctx);
    ctx->r8 = current_block(rdram);
    ctx->r18 = MEM_W(kBlkAnchorX, ctx->r8);
    ctx->r19 = MEM_W(kBlkAnchorY, ctx->r8);
    MEM_W(GameObject::frame, ctx->r16) = S32(ctx->r17);
    take_image(rdram, ctx, ctx->r16, ADD32(MEM_W(GameObject::anim_base, ctx->r16), MEM_W(SpriteFrame::image, ctx->r17)));
    ctx->r4 = ctx->r16;
    func_8000E448(rdram, ctx);
    ctx->r8 = current_block(rdram);
    MEM_W(GameObject::pos_x, ctx->r16) = ADD32(MEM_W(GameObject::pos_x, ctx->r16), SUB32(ctx->r18, MEM_W(kBlkAnchorX, ctx->r8)));
    MEM_W(GameObject::pos_y, ctx->r16) = ADD32(MEM_W(GameObject::pos_y, ctx->r16), SUB32(ctx->r19, MEM_W(kBlkAnchorY, ctx->r8)));
    Frame::leave(rdram, ctx);
}
