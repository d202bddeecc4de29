#pragma once
// The steps the debris and spark routines are written in: the two hit sounds, a
// debris burst centred on a record, and spark processes at packed offsets
// (dy in the high half, signed dx in the low half) from the own object.
#include "game/common/game_addresses.h"
#include "game/common/game_data.h"
#include "game/common/guest_calls.h"
#include "game/common/stack_frame.h"
#include "game/moves/move_steps.h"
#include "recompiled/funcs.h"

namespace recompiled::game::sparks {

inline constexpr int32_t kSparkProcess = 513;
inline constexpr int32_t kSparkEntry = int32_t(0x8002FFDC);
inline constexpr int32_t kProcOffset = 0x440;
inline constexpr int32_t spark_palette_table = int32_t(0x800A5490);

inline gpr current(uint8_t* rdram) { return MEM_W(0, data::process_current); }
inline gpr own_object(uint8_t* rdram) { return MEM_W(data::GameProcess::owner, current(rdram)); }
inline void set_own_object(uint8_t* rdram, gpr object) { MEM_W(data::GameProcess::owner, current(rdram)) = object; }

inline void sounds(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t first, int32_t second) {
    call2(rdram, ctx, func_800054A8, first, 0);
    call2(rdram, ctx, func_800054A8, second, 0);
}

// A burst from `table` centred on `centre` (kept in +0x41C); afterwards the
// own object is the last piece made.
inline void burst_at(uint8_t* __restrict rdram, zrv_context* __restrict ctx, gpr centre, int32_t table,
                     int32_t object_word = data::scatter_image_word, int32_t base = 0) {
    MEM_W(data::GameProcess::anim_cursor, current(rdram)) = centre;
    ctx->r4 = table;
    ctx->r5 = object_word;
    ctx->r6 = base;
    func_8002F358(rdram, ctx);
}

// The own object back from +0x41C, where the last burst kept its centre.
inline void own_object_from_centre(uint8_t* rdram) {
    set_own_object(rdram, MEM_W(data::GameProcess::anim_cursor, current(rdram)));
}

// v0 of starting process `id` at `entry`.
inline void start(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t id, int32_t entry) {
    call2(rdram, ctx, func_8005A380, id, entry);
}

// A spark at the offset already in +0x440.
inline void spark(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    start(rdram, ctx, kSparkProcess, kSparkEntry);
}
inline void spark_at(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t dx, int32_t dy) {
    MEM_W(kProcOffset, current(rdram)) = int32_t(uint32_t(dy) << 16 | (uint32_t(dx) & 0xFFFF));
    spark(rdram, ctx);
}

inline void shake(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t amplitude, int32_t steps) {
    call2(rdram, ctx, func_8002A750, amplitude, steps);
}

// 1..n (0 for n = 0).
inline int32_t random_up_to(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t n) {
    call1(rdram, ctx, func_8006E490, n);
    return S32(ctx->r2);
}

// A new object from the frame record `frame` (palette given) with its
// sizes and its image slot at `base`; it becomes the own object. Takes its
// own frame for the maker's stack word. v0 = the object.
inline gpr object_from_frame(uint8_t* __restrict rdram, zrv_context* __restrict ctx, gpr frame, gpr object_word, gpr base) {
    using Frame = StackFrame<0x18, 0>;
    Frame::enter(rdram, ctx);
    ctx->r4 = frame;
    ctx->r5 = object_word;
    ctx->r6 = base;
    ctx->r7 = 0;
    MEM_W(0x10, ctx->r29) = 1;
    func_8006DBC8(rdram, ctx);
    Frame::leave(rdram, ctx);
    steps::take_frame_image(rdram, ctx, ctx->r2, frame, base);
    return ctx->r2;
}

// The palette of `object`'s kind from the 32-word `table` (kinds 32 and
// above take entry 0), kept in +0x420 and given to `piece` unless it is
// `own`, the value that leaves the piece its own palette.
inline void kind_palette(uint8_t* __restrict rdram, zrv_context* __restrict ctx, gpr object, gpr piece, int32_t table, int32_t own) {
    const uint32_t kind = MEM_HU(0x38, object);
    const gpr palette = MEM_W(0, ADD32(table, kind < 32 ? kind * 4 : 0));
    MEM_W(0x420, current(rdram)) = palette;
    if (S32(palette) != own) {
        call2(rdram, ctx, func_8006D5DC, palette, piece);
    }
}

inline void end_process(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    func_8005A69C(rdram, ctx);
}

// The spark process's body: the spark script played once at the own
// object's position plus the packed offset in +0x440, in the spark palette
// of that object's kind; then its slots are released and the process ends.
inline void play_spark(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    const gpr object = own_object(rdram);
    MEM_W(data::GameProcess::anim_cursor, current(rdram)) = int32_t(0x800DB5EC);
    call2(rdram, ctx, func_8006DA14, data::scatter_image_word, 0);
    const gpr spark = own_object(rdram);
    const gpr offset = MEM_W(kProcOffset, current(rdram));
    MEM_H(0x14, spark) = MEM_H(0x14, object) + offset;
    MEM_H(0x1C, spark) = 100;
    MEM_H(0x18, spark) = MEM_H(0x18, object) + (S32(offset) >> 16);
    call2(rdram, ctx, func_8000126C, spark, data::object_list);
    kind_palette(rdram, ctx, object, spark, spark_palette_table, int32_t(0x800B9998));
    ctx->r4 = 5;
    func_8000DB98(rdram, ctx);
    call1(rdram, ctx, func_80002C14, MEM_HU(0x40, spark));
    call2(rdram, ctx, func_80001730, spark, data::object_list);
    end_process(rdram, ctx);
}

}  // namespace recompiled::game::sparks
