#pragma once
// The texture slot a new display object takes for its image, before it is
// first drawn.
#include "game/common/display_object.h"
#include "recompiled/funcs.h"

namespace recompiled::game {

// func_80080538(object +0x5C, image, object's slot, 1): the object's
// texture slot for the image into +0x52.
inline void take_texture_slot(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t object, int32_t image) {
    ctx->r4 = MEM_W(data::GameObject::create_param, object);
    ctx->r5 = image;
    ctx->r6 = MEM_HU(data::GameObject::resource, object);
    ctx->r7 = 1;
    func_80080538(rdram, ctx);
    MEM_H(data::GameObject::resource, object) = int16_t(ctx->r2);
}

}  // namespace recompiled::game
