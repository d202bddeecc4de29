// The palette cache: 94 reference-counted slots whose buffers the display
// code reads, filled through an upload ring that the main loop drains once
// per pass; and the colour effects built on it (scaling, the fade-in from
// black, palette cycling).
#include <cstdio>

#include "game/common/display_object.h"
#include "game/common/game_addresses.h"
#include "game/common/game_data.h"
#include "game/common/process_calls.h"
#include "game/common/stack_frame.h"
#include "recompiled/funcs.h"

using namespace recompiled::game;
using namespace recompiled::game::data;

namespace {

constexpr int32_t kSlotCount = 94;
struct PaletteSlot {
    static constexpr int32_t key = 0;
    static constexpr int32_t refs = 4;
    static constexpr int32_t stamp = 6;
};
constexpr int32_t kNoSlot = 0xFFFF;
constexpr int32_t palette_upload_ring = int32_t(0x8015D6F0);      // 8 bytes: u16 slot, u16 count, source
constexpr int32_t kRingEnd = int32_t(0x8015D9E0);
constexpr int32_t kRingRead = int32_t(0x8015D9E4);
constexpr int32_t kRingWrite = int32_t(0x8015D9EC);
constexpr int32_t kFull = 0x10000;
constexpr int32_t kMaxColours = 256;

// A palette: a word whose low 16 bits count the colours, then the colours.
struct PaletteResource {
    static constexpr int32_t count = 2;
    static constexpr int32_t colours = 4;
};

// A queued copy into a slot's buffer.
struct PaletteUpload {
    static constexpr int32_t slot = 0;
    static constexpr int32_t count = 2;
    static constexpr int32_t source = 4;
};

// Process words of the effects.
constexpr int32_t kFadeStep = 0x41C;
constexpr int32_t kFadeTarget = 0x442;  // low half of +0x440
constexpr int32_t kCycleParams = 0x41C;  // first, count, ticks in bytes 0-2
constexpr int32_t kCycleCopy = 0x038;    // the process's copy of the resource

inline int32_t slot_address(uint64_t slot) {
    return ADD32(palette_slots, S32(U32(slot) << 3));
}

inline int32_t ring_next(uint8_t*, int32_t record) {
    record = ADD32(record, 8);
    return record == kRingEnd ? palette_upload_ring : record;
}

// A broken invariant of the cache stops the calling process for good.
[[noreturn]] void stop_process(uint8_t* rdram, const char* what, uint32_t value) {
    std::fprintf(stderr, "palette cache: %s (0x%X); the process stops\n", what, value);
    pause_self(rdram);
}

// Copies the upload at the read pointer into its slot's buffer and moves
// the read pointer on.
inline void perform_oldest(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    ctx->r8 = MEM_W(0, kRingRead);
    ctx->r4 = ADD32(palette_buffers, S32(U32(MEM_HU(PaletteUpload::slot, ctx->r8)) << 9));
    ctx->r5 = MEM_W(PaletteUpload::source, ctx->r8);
    ctx->r6 = S32(U32(MEM_HU(PaletteUpload::count, ctx->r8)) << 1);
    func_80093D50(rdram, ctx);
    MEM_W(0, kRingRead) = ring_next(rdram, MEM_W(0, kRingRead));
}

// Slots from..to-1 cleared, 8 bytes each, through the system memset.
void clear_slots(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t from, int32_t to) {
    using Frame = StackFrame<0x20, 1>;
    Frame::enter(rdram, ctx);
    for (ctx->r16 = from; S32(ctx->r16) < to; ctx->r16 = ADD32(ctx->r16, 1)) {
        ctx->r4 = slot_address(ctx->r16);
        ctx->r5 = 0;
        ctx->r6 = 8;
        func_80082AE8(rdram, ctx);
    }
    Frame::leave(rdram, ctx);
}

bool g_ring_overflow_reported = false;

}  // namespace

// Both ring pointers at the ring's first record: nothing pending.
ZRV_FUNC void func_80002980(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    MEM_W(0, kRingRead) = palette_upload_ring;
    MEM_W(0, kRingWrite) = palette_upload_ring;
}

// v0 = the slot holding resource a0 (references unchanged), or 0xFFFF.
ZRV_FUNC void func_800029A4(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    for (ctx->r2 = 0; S32(ctx->r2) < kSlotCount; ctx->r2 = ADD32(ctx->r2, 1)) {
        if (MEM_W(PaletteSlot::key, slot_address(ctx->r2)) == S32(ctx->r4)) {
            return;
        }
    }
    ctx->r2 = kNoSlot;
}

// Slots 0-46 cleared.
ZRV_FUNC void func_80002A1C(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    clear_slots(rdram, ctx, 0, kSlotCount / 2);
}

// Slots 47-93 cleared.
ZRV_FUNC void func_80002A78(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    clear_slots(rdram, ctx, kSlotCount / 2, kSlotCount);
}

// The cache reset at game start: an empty ring and 94 unused slots.
ZRV_FUNC void func_800029EC(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    func_80002980(rdram, ctx);
    func_80002A1C(rdram, ctx);
    func_80002A78(rdram, ctx);
}

// v0 = a slot holding resource a0, with one more reference. A miss takes
// the first slot without references that was not released in this frame
// and queues the resource's upload into it.
ZRV_FUNC void func_80002AD8(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    using Frame = StackFrame<0x20, 2>;
    Frame::enter(rdram, ctx);
    ctx->r16 = ctx->r4;
    for (ctx->r17 = 0; S32(ctx->r17) < kSlotCount; ctx->r17 = ADD32(ctx->r17, 1)) {
        ctx->r8 = slot_address(ctx->r17);
        if (MEM_W(PaletteSlot::key, ctx->r8) == S32(ctx->r16)) {
            MEM_H(PaletteSlot::refs, ctx->r8) = ADD32(MEM_H(PaletteSlot::refs, ctx->r8), 1);
            ctx->r2 = ctx->r17;
            Frame::leave(rdram, ctx);
            return;
        }
    }
    for (ctx->r17 = 0; S32(ctx->r17) < kSlotCount; ctx->r17 = ADD32(ctx->r17, 1)) {
        ctx->r8 = slot_address(ctx->r17);
        ctx->r9 = MEM_HU(PaletteSlot::stamp, ctx->r8);
        if (MEM_H(PaletteSlot::refs, ctx->r8) == 0 && (ctx->r9 == 0 || ctx->r9 != MEM_HU(0, frame_stamp))) {
            break;
        }
    }
    if (S32(ctx->r17) == kSlotCount) {
        stop_process(rdram, "no free palette slot for a resource", U32(ctx->r16));
    }
    ctx->r4 = ctx->r17;
    ctx->r5 = ctx->r16;
    func_80002EA8(rdram, ctx);
    ctx->r8 = slot_address(ctx->r17);
    MEM_W(PaletteSlot::key, ctx->r8) = S32(ctx->r16);
    MEM_H(PaletteSlot::refs, ctx->r8) = ADD32(MEM_H(PaletteSlot::refs, ctx->r8), 1);
    ctx->r2 = ctx->r17;
    Frame::leave(rdram, ctx);
}

// Drops one reference of slot a0 (0xFFFF: none); the last one stamps the
// slot with the frame, so that it is not reused before the next frame.
ZRV_FUNC void func_80002C14(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    ctx->r4 &= 0xFFFF;
    if (ctx->r4 == kNoSlot) {
        return;
    }
    if (S32(ctx->r4) >= kSlotCount) {
        stop_process(rdram, "release of a palette slot number that is not a slot", U32(ctx->r4));
    }
    ctx->r8 = slot_address(ctx->r4);
    ctx->r9 = MEM_H(PaletteSlot::refs, ctx->r8);
    if (SIGNED(ctx->r9) <= 0) {
        stop_process(rdram, "release of a palette slot that holds no reference", U32(ctx->r4));
    }
    if (ctx->r9 == 1) {
        MEM_H(PaletteSlot::stamp, ctx->r8) = MEM_HU(0, frame_stamp);
    }
    MEM_H(PaletteSlot::refs, ctx->r8) = SUB32(ctx->r9, 1);
}

// Object a0 draws with slot a1 instead of its own: its old slot released,
// a reference added to a1.
ZRV_FUNC void func_80002BC4(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    using Frame = StackFrame<0x20, 2>;
    Frame::enter(rdram, ctx);
    ctx->r16 = ctx->r4;
    ctx->r17 = ctx->r5 & 0xFFFF;
    ctx->r4 = MEM_HU(GameObject::palette, ctx->r16);
    func_80002C14(rdram, ctx);
    MEM_H(GameObject::palette, ctx->r16) = S32(ctx->r17);
    if (ctx->r17 != kNoSlot) {
        if (S32(ctx->r17) >= kSlotCount) {
            stop_process(rdram, "reference to a palette slot number that is not a slot", U32(ctx->r17));
        }
        ctx->r8 = slot_address(ctx->r17);
        MEM_H(PaletteSlot::refs, ctx->r8) = ADD32(MEM_H(PaletteSlot::refs, ctx->r8), 1);
    }
    Frame::leave(rdram, ctx);
}

// Queues the upload of resource a1's colours into slot a0's buffer. A full
// ring first performs its oldest upload, so that none is lost.
ZRV_FUNC void func_80002EA8(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    using Frame = StackFrame<0x20, 2>;
    Frame::enter(rdram, ctx);
    ctx->r16 = ctx->r4;
    ctx->r17 = ctx->r5;
    if (ring_next(rdram, MEM_W(0, kRingWrite)) == MEM_W(0, kRingRead)) {
        if (!g_ring_overflow_reported) {
            g_ring_overflow_reported = true;
            std::fprintf(stderr, "palette cache: the upload ring is full; the oldest upload is done at once\n");
        }
        perform_oldest(rdram, ctx);
    }
    ctx->r8 = MEM_W(0, kRingWrite);
    MEM_H(PaletteUpload::slot, ctx->r8) = S32(ctx->r16);
    MEM_H(PaletteUpload::count, ctx->r8) = MEM_HU(PaletteResource::count, ctx->r17);
    MEM_W(PaletteUpload::source, ctx->r8) = ADD32(ctx->r17, PaletteResource::colours);
    MEM_W(0, kRingWrite) = ring_next(rdram, ctx->r8);
    Frame::leave(rdram, ctx);
}

// Performs every queued upload, oldest first (the main loop, once a pass).
ZRV_FUNC void func_80002F10(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    using Frame = StackFrame<0x18, 0>;
    Frame::enter(rdram, ctx);
    while (MEM_W(0, kRingRead) != MEM_W(0, kRingWrite)) {
        perform_oldest(rdram, ctx);
    }
    Frame::leave(rdram, ctx);
}

// v0 = colour a0 with each channel scaled by the 16.16 factor a1 (the
// products truncated), the alpha bit set.
ZRV_FUNC void func_80002914(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    const uint32_t c = U32(ctx->r4) & 0xFFFF;
    const uint32_t f = U32(ctx->r5);
    const uint32_t red = ((c & 0xF800) * f) & 0xF8000000u;
    const uint32_t green = ((c & 0x07C0) * f) & 0x07C00000u;
    const uint32_t blue = ((c & 0x003E) * f) & 0x003E0000u;
    ctx->r2 = S32(((red | green | blue) >> 16) | 1);
}

// The fade process: the target colour of +0x440 shown from black upward by
// the step at +0x41C each tick, then exactly; then the process ends.
ZRV_FUNC void func_80002868(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    using Frame = StackFrame<0x20, 2>;
    Frame::enter(rdram, ctx);
    MEM_W(0, fade_level) = 0;
    ctx->r4 = MEM_HU(kFadeTarget, MEM_W(0, process_current));
    ctx->r5 = 0;
    func_80002914(rdram, ctx);
    MEM_H(0, fade_colour) = S32(ctx->r2);
    sleep_ticks(rdram, ctx, 1);
    ctx->r16 = MEM_W(kFadeStep, MEM_W(0, process_current));
    while (SIGNED(S32(ctx->r16)) < kFull) {
        MEM_W(0, fade_level) = S32(ctx->r16);
        ctx->r4 = MEM_HU(kFadeTarget, MEM_W(0, process_current));
        ctx->r5 = ctx->r16;
        func_80002914(rdram, ctx);
        MEM_H(0, fade_colour) = S32(ctx->r2);
        sleep_ticks(rdram, ctx, 1);
        ctx->r16 = ADD32(ctx->r16, MEM_W(kFadeStep, MEM_W(0, process_current)));
    }
    MEM_W(0, fade_level) = kFull;
    MEM_H(0, fade_colour) = MEM_HU(kFadeTarget, MEM_W(0, process_current));
    func_8005A69C(rdram, ctx);
}

// The palette cycling process for resource a0, which must be cached: its
// colours copied into the process record, then forever one range rotated
// by one place (a1 = 0: upward), uploaded, and the step's ticks slept.
ZRV_FUNC void func_80002C9C(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    using Frame = StackFrame<0x20, 3>;
    Frame::enter(rdram, ctx);
    ctx->r16 = ctx->r4;
    ctx->r17 = ctx->r5 & 0xFFFF;
    ctx->r8 = MEM_W(0, process_current);
    MEM_W(kCycleParams, ctx->r8) = MEM_W(GameProcess::palette, ctx->r8);
    func_800029A4(rdram, ctx);
    if (ctx->r2 == kNoSlot) {
        stop_process(rdram, "palette cycling of a resource that is not cached", U32(ctx->r16));
    }
    ctx->r18 = ctx->r2;
    // The copy holds at most 256 colours (a longer one would run over the
    // process record).
    ctx->r6 = MEM_HU(PaletteResource::count, ctx->r16);
    if (S32(ctx->r6) > kMaxColours) {
        ctx->r6 = kMaxColours;
    }
    ctx->r6 = ADD32(S32(ctx->r6) << 1, 4);
    ctx->r4 = ADD32(MEM_W(0, process_current), kCycleCopy);
    ctx->r5 = ctx->r16;
    func_80093D50(rdram, ctx);
    for (;;) {
        ctx->r8 = MEM_W(0, process_current);
        ctx->r9 = MEM_W(kCycleParams, ctx->r8);
        const int32_t first = S32(U32(ctx->r9) >> 24);
        const int32_t count = S32((U32(ctx->r9) >> 16) & 0xFF);
        const int32_t colours = ADD32(ctx->r8, kCycleCopy + 4);
        if (count > 0) {
            const int32_t lo = ADD32(colours, first * 2);
            const int32_t hi = ADD32(colours, (first + count - 1) * 2);
            if (ctx->r17 == 0) {
                const int32_t last = MEM_HU(0, hi);
                for (int32_t a = hi; a != lo; a = SUB32(a, 2)) {
                    MEM_H(0, a) = MEM_HU(-2, a);
                }
                MEM_H(0, lo) = last;
            } else {
                const int32_t head = MEM_HU(0, lo);
                for (int32_t a = lo; a != hi; a = ADD32(a, 2)) {
                    MEM_H(0, a) = MEM_HU(2, a);
                }
                MEM_H(0, hi) = head;
            }
        }
        ctx->r4 = ctx->r18;
        ctx->r5 = ADD32(ctx->r8, kCycleCopy);
        func_80002EA8(rdram, ctx);
        ctx->r8 = MEM_W(0, process_current);
        sleep_ticks(rdram, ctx, (U32(MEM_W(kCycleParams, ctx->r8)) >> 8) & 0xFF);
    }
}
