#pragma once
// The picture objects of the menu, intro and code-entry screens: a
// display object of the current process from a data block, fixed to the
// screen, its image loaded, at (x, y) in a display list.
#include "game/common/display_object.h"
#include "game/common/guest_calls.h"
#include "recompiled/funcs.h"

namespace recompiled::game::screen_sprites {

// The object, before it is placed and listed; its image key is the first
// word of `image_block` (the data block itself unless named).
inline int32_t create(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t block, int32_t graphics, int32_t image_block = 0) {
    ctx->r29 = ADD32(ctx->r29, -0x18);
    MEM_W(0x10, ctx->r29) = 1;
    ctx->r4 = block;
    ctx->r5 = graphics;
    ctx->r6 = 0;
    ctx->r7 = 0;
    func_8006DBC8(rdram, ctx);
    ctx->r29 = ADD32(ctx->r29, 0x18);
    const int32_t object = S32(ctx->r2);
    MEM_W(data::GameObject::flags, object) |= 1;
    MEM_H(data::GameObject::width, object) = MEM_H(data::SpriteFrame::width, block);
    MEM_H(data::GameObject::height, object) = MEM_H(data::SpriteFrame::height, block);
    ctx->r4 = MEM_W(data::GameObject::create_param, object);
    ctx->r5 = MEM_W(data::SpriteFrame::image, image_block != 0 ? image_block : block);
    ctx->r6 = MEM_HU(data::GameObject::resource, object);
    ctx->r7 = 1;
    func_80080538(rdram, ctx);
    MEM_H(data::GameObject::resource, object) = S32(ctx->r2);
    MEM_H(data::GameObject::sort_key, object) = 0;
    return object;
}

// The object at (x, y) in the list whose head word is at `list`.
inline int32_t place(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t block, int32_t graphics, int32_t x, int32_t y,
                     int32_t list) {
    const int32_t object = create(rdram, ctx, block, graphics);
    MEM_H(0x14, object) = x;
    MEM_H(0x18, object) = y;
    call2(rdram, ctx, func_8000126C, object, list);
    return object;
}

}  // namespace recompiled::game::screen_sprites
