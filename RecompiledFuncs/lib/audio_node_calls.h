#pragma once
// What the synthesizer's routines call of the audio heap and of the nodes
// of its graph, with the guest calling convention.
#include "recompiled/funcs.h"

namespace audio_lib {

// count × size bytes from the heap record; the caller's frame (at least
// 0x18 bytes) takes the size argument and the heap routine's home slots.
inline int32_t allocate(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t heap, int32_t count, int32_t size) {
    ctx->r4 = 0;
    ctx->r5 = 0;
    ctx->r6 = heap;
    ctx->r7 = count;
    MEM_W(0x10, ctx->r29) = size;
    func_80095AC0(rdram, ctx);
    return S32(ctx->r2);
}

// A node's parameter routine (its header's +0x08), through the lookup.
inline void node_parameter(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t node, int32_t command, int32_t value) {
    ctx->r4 = node;
    ctx->r5 = command;
    ctx->r6 = value;
    LOOKUP_FUNC(MEM_W(0x08, node))(rdram, ctx);
}

// A node's pull routine (its header's +0x04) with the pull convention's
// arguments, the list position as the stack argument; v0 = the new position.
inline int32_t node_pull(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t node, int32_t out, int32_t count, int32_t offset,
                         int32_t at) {
    ctx->r4 = node;
    ctx->r5 = out;
    ctx->r6 = count;
    ctx->r7 = offset;
    MEM_W(0x10, ctx->r29) = at;
    LOOKUP_FUNC(MEM_W(0x04, node))(rdram, ctx);
    return S32(ctx->r2);
}

// Appends one command of two words at the list position.
inline void put_command(uint8_t* rdram, int32_t& at, uint32_t w0, uint32_t w1) {
    MEM_W(0, at) = S32(w0);
    MEM_W(4, at) = S32(w1);
    at += 8;
}

}  // namespace audio_lib
