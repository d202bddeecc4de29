#pragma once
// The object maker (func_8006DBC8) as its own text says, for the piece
// tests: the head of the free list becomes the current process's object,
// with the base, image word and frame record it was given.
#include "fakes.h"
#include "game_memory.h"

namespace kit::bursts {

inline GameMemory* memory = nullptr;

}  // namespace kit::bursts

extern "C" void func_8006DBC8(uint8_t* rdram, zrv_context* ctx) {
    ::kit::fakes().enter("func_8006DBC8", rdram, ctx);
    ::kit::GameMemory& m = *::kit::bursts::memory;
    const uint32_t o = m.w(::kit::addr::kObjectFreeList);
    m.w(::kit::addr::kObjectFreeList) = m.w(o);
    m.w(o) = 0;
    m.h(o + 0x1C) = 0;
    m.w(o + 0x3C) = uint32_t(ctx->r4);
    m.w(o + 0x58) = uint32_t(ctx->r6);
    m.w(o + 0x5C) = uint32_t(ctx->r5);
    m.w(m.w(::kit::addr::kProcessCurrent) + 0x418) = o;
    ::kit::fakes().leave("func_8006DBC8", ctx);
    ctx->r2 = gpr(int64_t(int32_t(o)));
}
