#pragma once
// Steps of the piece and effect routines: objects made from a frame record
// of a source object's animation data, insertion into and removal from the
// object list, and calls made on the opponent's process's behalf.
#include "game/common/game_addresses.h"
#include "game/common/game_data.h"
#include "recompiled/funcs.h"

namespace recompiled::game::pieces {

inline constexpr int32_t kObjFacing = 0x50;

inline gpr current(uint8_t* rdram) { return MEM_W(0, data::process_current); }
inline gpr own(uint8_t* rdram) { return MEM_W(data::GameProcess::owner, current(rdram)); }

// The object made from frame record `frame` with `image_word` for +0x5C and
// `base` for +0x58 (func_8006DBC8 with a palette; it becomes the process's
// object): its width and height from the record's and its image slot
// for the record's image. Needs the caller's frame for the stack word.
inline gpr object_from_frame(uint8_t* __restrict rdram, zrv_context* __restrict ctx, gpr frame, gpr image_word, gpr base) {
    ctx->r4 = frame;
    ctx->r5 = image_word;
    ctx->r6 = base;
    ctx->r7 = 0;
    MEM_W(0x10, ctx->r29) = 1;
    func_8006DBC8(rdram, ctx);
    const gpr object = ctx->r2;
    MEM_H(data::GameObject::width, object) = MEM_H(data::SpriteFrame::width, frame);
    MEM_H(data::GameObject::height, object) = MEM_H(data::SpriteFrame::height, frame);
    ctx->r4 = MEM_W(data::GameObject::create_param, object);
    ctx->r5 = ADD32(MEM_W(data::GameObject::anim_base, object), MEM_W(data::SpriteFrame::image, frame));
    ctx->r6 = MEM_HU(data::GameObject::resource, object);
    ctx->r7 = 1;
    func_80080538(rdram, ctx);
    MEM_H(data::GameObject::resource, object) = S32(ctx->r2);
    return object;
}

// A piece of `source`'s animation data: the frame record at offset `offset`
// from its base, with its base and image word.
inline gpr piece_of(uint8_t* __restrict rdram, zrv_context* __restrict ctx, gpr source, gpr offset) {
    return object_from_frame(rdram, ctx, ADD32(MEM_W(data::GameObject::anim_base, source), offset), MEM_W(data::GameObject::create_param, source),
                             MEM_W(data::GameObject::anim_base, source));
}

inline void insert(uint8_t* __restrict rdram, zrv_context* __restrict ctx, gpr object) {
    ctx->r4 = object;
    ctx->r5 = data::object_list;
    func_8000126C(rdram, ctx);
}

// The palette slot released and the object taken out of the object list.
inline void release(uint8_t* __restrict rdram, zrv_context* __restrict ctx, gpr object) {
    ctx->r4 = MEM_HU(data::GameObject::palette, object);
    func_80002C14(rdram, ctx);
    ctx->r4 = object;
    ctx->r5 = data::object_list;
    func_80001730(rdram, ctx);
}

// count times: moved by (dx, dy) and back, `ticks` each way (func_8006D674).
// Needs the caller's frame for the stack word.
inline void shake(uint8_t* __restrict rdram, zrv_context* __restrict ctx, gpr object, int32_t dx, int32_t dy, int32_t count, int32_t ticks) {
    ctx->r4 = object;
    ctx->r5 = dx;
    ctx->r6 = dy;
    ctx->r7 = count;
    MEM_W(0x10, ctx->r29) = ticks;
    func_8006D674(rdram, ctx);
}

inline void set_flags(uint8_t* rdram, gpr object, uint32_t clear, uint32_t set) {
    MEM_W(data::GameObject::flags, object) = S32((U32(MEM_W(data::GameObject::flags, object)) & ~clear) | set);
}

// `f` run with the opponent's process as the current process.
inline void for_opponent(uint8_t* __restrict rdram, zrv_context* __restrict ctx, zrv_func_t* f) {
    const gpr self = current(rdram);
    MEM_W(0, data::process_current) = MEM_W(data::GameProcess::opponent_process, self);
    f(rdram, ctx);
    MEM_W(0, data::process_current) = S32(self);
}

}  // namespace recompiled::game::pieces
