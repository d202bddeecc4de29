// The 200 reference-counted resource slots: assets keyed by their guest
// address, taken and released by the game's objects, expanded into the
// frame's work heap every frame (mode 1) or used in place (mode 0), and
// permanent slots loaded once into a fixed area.
#include "game/common/game_addresses.h"
#include "game/common/game_data.h"
#include "recompiled/funcs.h"

using namespace recompiled::game::data;

namespace {

constexpr int32_t kSlotCount = 200;
constexpr int32_t kTakenCount = int32_t(0x802577B0);

// One slot: key, data, reference count, mode, parameter.
struct ResourceSlot {
    static constexpr int32_t size = 16;
    static constexpr int32_t key = 0x0;
    static constexpr int32_t data = 0x4;
    static constexpr int32_t refs = 0x8;
    static constexpr int32_t mode = 0xA;
    static constexpr int32_t param = 0xC;
};
constexpr uint32_t kPermanent = 0xFFFF;
constexpr uint32_t kNone = 0xFFFF;
constexpr int32_t kStopTableFull = 0xF;

inline gpr slot(gpr i) {
    return ADD32(image_slot_table, S32(i << 4));
}

inline void frame_enter(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    ctx->r29 = ADD32(ctx->r29, -0x28);
    MEM_W(0x24, ctx->r29) = S32(ctx->r31);
    MEM_W(0x20, ctx->r29) = S32(ctx->r19);
    MEM_W(0x1C, ctx->r29) = S32(ctx->r18);
    MEM_W(0x18, ctx->r29) = S32(ctx->r17);
    MEM_W(0x14, ctx->r29) = S32(ctx->r16);
}
inline void frame_leave(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    ctx->r16 = MEM_W(0x14, ctx->r29);
    ctx->r17 = MEM_W(0x18, ctx->r29);
    ctx->r18 = MEM_W(0x1C, ctx->r29);
    ctx->r19 = MEM_W(0x20, ctx->r29);
    ctx->r31 = MEM_W(0x24, ctx->r29);
    ctx->r29 = ADD32(ctx->r29, 0x28);
}

// Walks the slots for `key` whose references pass `match`: v0 = the slot
// found or -1, v1 = the first free slot or -1.
template <typename Match>
inline void find(uint8_t* __restrict rdram, zrv_context* __restrict ctx, gpr key, Match match) {
    ctx->r2 = -1;
    ctx->r3 = -1;
    for (ctx->r8 = 0; S32(ctx->r8) < kSlotCount; ctx->r8 = ADD32(ctx->r8, 1)) {
        ctx->r9 = slot(ctx->r8);
        ctx->r10 = MEM_HU(ResourceSlot::refs, ctx->r9);
        if (ctx->r10 == 0 && SIGNED(ctx->r3) < 0) {
            ctx->r3 = ctx->r8;
        }
        if (MEM_W(ResourceSlot::key, ctx->r9) == S32(key) && match(U32(ctx->r10))) {
            ctx->r2 = ctx->r8;
            return;
        }
    }
}

// Clears a counted slot's key, data and mode and uncounts it.
inline void forget(uint8_t* rdram, gpr at) {
    MEM_W(ResourceSlot::key, at) = 0;
    MEM_W(ResourceSlot::data, at) = 0;
    MEM_H(ResourceSlot::mode, at) = 0;
    MEM_H(0, kTakenCount) = ADD32(MEM_HU(0, kTakenCount), -1);
}

}  // namespace

// Clears all 200 slots and the count.
ZRV_FUNC void func_80080330(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    frame_enter(rdram, ctx);
    for (ctx->r16 = 0; S32(ctx->r16) < kSlotCount; ctx->r16 = ADD32(ctx->r16, 1)) {
        ctx->r4 = slot(ctx->r16);
        ctx->r5 = 0;
        ctx->r6 = ResourceSlot::size;
        func_80082AE8(rdram, ctx);
    }
    MEM_H(0, kTakenCount) = 0;
    frame_leave(rdram, ctx);
}

// Frame start: every slot of mode 1 loses its expanded data.
ZRV_FUNC void func_80080394(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    for (ctx->r8 = 0; S32(ctx->r8) < kSlotCount; ctx->r8 = ADD32(ctx->r8, 1)) {
        ctx->r9 = slot(ctx->r8);
        if (MEM_HU(ResourceSlot::mode, ctx->r9) == 1) {
            MEM_W(ResourceSlot::data, ctx->r9) = 0;
        }
    }
}

// Expands every slot of mode 1 that has no data.
ZRV_FUNC void func_80080420(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    frame_enter(rdram, ctx);
    for (ctx->r16 = 0; S32(ctx->r16) < kSlotCount; ctx->r16 = ADD32(ctx->r16, 1)) {
        ctx->r17 = slot(ctx->r16);
        if (MEM_W(ResourceSlot::data, ctx->r17) == 0 && MEM_HU(ResourceSlot::mode, ctx->r17) == 1) {
            ctx->r4 = MEM_W(ResourceSlot::key, ctx->r17);
            ctx->r5 = MEM_W(ResourceSlot::param, ctx->r17);
            func_80081C4C(rdram, ctx);
            MEM_W(ResourceSlot::data, ctx->r17) = S32(ctx->r2);
        }
    }
    frame_leave(rdram, ctx);
}

// a0 = destination, a1 = slot: expands a mode-1 slot without data once
// into the destination and makes it mode 0.
ZRV_FUNC void func_800804AC(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    frame_enter(rdram, ctx);
    ctx->r16 = slot(ctx->r5 & 0xFFFF);
    if (MEM_W(ResourceSlot::data, ctx->r16) == 0 && MEM_HU(ResourceSlot::mode, ctx->r16) == 1) {
        MEM_H(ResourceSlot::mode, ctx->r16) = 0;
        ctx->r17 = MEM_W(0, alloc_top);
        MEM_W(0, alloc_top) = S32(ctx->r4);
        ctx->r4 = MEM_W(ResourceSlot::key, ctx->r16);
        ctx->r5 = MEM_W(ResourceSlot::param, ctx->r16);
        func_80081C4C(rdram, ctx);
        MEM_W(ResourceSlot::data, ctx->r16) = S32(ctx->r2);
        MEM_W(0, alloc_top) = S32(ctx->r17);
    }
    frame_leave(rdram, ctx);
}

// Acquire: a0 = parameter, a1 = key, a2 = slot held so far (0xFFFF none),
// a3 = mode. v0 = the slot of the key; a full table stops the thread.
ZRV_FUNC void func_80080538(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    frame_enter(rdram, ctx);
    ctx->r16 = ctx->r4;
    ctx->r17 = ctx->r5;
    ctx->r18 = ctx->r6 & 0xFFFF;
    ctx->r19 = ctx->r7 & 0xFFFF;
    find(rdram, ctx, ctx->r17, [](uint32_t refs) { return refs != 0; });
    if (SIGNED(ctx->r2) >= 0) {
        if (ctx->r2 != ctx->r18) {
            ctx->r16 = ctx->r2;
            ctx->r4 = ctx->r18;
            func_800806E8(rdram, ctx);
            ctx->r4 = ctx->r16;
            func_800806AC(rdram, ctx);
            ctx->r2 = ctx->r16;
        }
        frame_leave(rdram, ctx);
        return;
    }
    if (SIGNED(ctx->r3) < 0) {
        pause_self(rdram);
    }
    MEM_W(0x10, ctx->r29) = S32(ctx->r3);
    ctx->r4 = ctx->r18;
    func_800806E8(rdram, ctx);
    MEM_H(0, kTakenCount) = ADD32(MEM_HU(0, kTakenCount), 1);
    ctx->r2 = MEM_W(0x10, ctx->r29);
    ctx->r8 = slot(ctx->r2);
    MEM_H(ResourceSlot::refs, ctx->r8) = 1;
    MEM_W(ResourceSlot::key, ctx->r8) = S32(ctx->r17);
    MEM_W(ResourceSlot::data, ctx->r8) = ctx->r19 == 0 ? S32(ctx->r17) : 0;
    MEM_H(ResourceSlot::mode, ctx->r8) = S32(ctx->r19);
    MEM_W(ResourceSlot::param, ctx->r8) = S32(ctx->r16);
    frame_leave(rdram, ctx);
}

// Adds a reference to slot a0 (not to none or a permanent slot).
ZRV_FUNC void func_800806AC(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    ctx->r8 = ctx->r4 & 0xFFFF;
    if (ctx->r8 == kNone) {
        return;
    }
    ctx->r9 = slot(ctx->r8);
    ctx->r10 = MEM_HU(ResourceSlot::refs, ctx->r9);
    if (ctx->r10 != kPermanent) {
        MEM_H(ResourceSlot::refs, ctx->r9) = ADD32(ctx->r10, 1);
    }
}

// Releases a reference to slot a0; the last one frees the slot.
ZRV_FUNC void func_800806E8(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    ctx->r8 = ctx->r4 & 0xFFFF;
    if (ctx->r8 == kNone) {
        return;
    }
    ctx->r9 = slot(ctx->r8);
    ctx->r10 = MEM_HU(ResourceSlot::refs, ctx->r9);
    if (ctx->r10 == kPermanent) {
        return;
    }
    ctx->r10 = ADD32(ctx->r10, -1);
    MEM_H(ResourceSlot::refs, ctx->r9) = S32(ctx->r10);
    if ((ctx->r10 & 0xFFFF) == 0) {
        forget(rdram, ctx->r9);
    }
}

// Forgets every counted slot (their references stay as they are).
ZRV_FUNC void func_8008074C(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    for (ctx->r8 = 0; S32(ctx->r8) < kSlotCount; ctx->r8 = ADD32(ctx->r8, 1)) {
        ctx->r9 = slot(ctx->r8);
        ctx->r10 = MEM_HU(ResourceSlot::refs, ctx->r9);
        if (ctx->r10 != 0 && ctx->r10 != kPermanent) {
            forget(rdram, ctx->r9);
        }
    }
}

// Loads a list permanently: a0 = zero-terminated list of pointers to keys,
// a1 = parameter, a2 = destination. v0 = the end of the loaded data (the
// destination when the game mode loads nothing).
ZRV_FUNC void func_800807B4(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    ctx->r8 = MEM_HU(0, game_state);
    if (ctx->r8 == 1 || ctx->r8 == 11) {
        ctx->r2 = ctx->r6;
        return;
    }
    frame_enter(rdram, ctx);
    ctx->r16 = ctx->r4;
    ctx->r17 = ctx->r5;
    ctx->r18 = MEM_W(0, alloc_top);
    MEM_W(0, alloc_top) = S32(ctx->r6);
    for (; MEM_W(0, ctx->r16) != 0; ctx->r16 = ADD32(ctx->r16, 4)) {
        ctx->r4 = MEM_W(0, MEM_W(0, ctx->r16));
        ctx->r5 = ctx->r17;
        func_80080860(rdram, ctx);
    }
    ctx->r2 = MEM_W(0, alloc_top);
    MEM_W(0, alloc_top) = S32(ctx->r18);
    frame_leave(rdram, ctx);
}

// Loads one asset permanently at the work heap's cursor: a0 = key, a1 =
// parameter. v0 = its slot; a full table is the game's halt 0xF.
ZRV_FUNC void func_80080860(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    frame_enter(rdram, ctx);
    ctx->r16 = ctx->r4;
    ctx->r17 = ctx->r5;
    find(rdram, ctx, ctx->r16, [](uint32_t refs) { return refs == kPermanent; });
    if (SIGNED(ctx->r2) >= 0) {
        frame_leave(rdram, ctx);
        return;
    }
    if (SIGNED(ctx->r3) < 0) {
        ctx->r4 = kStopTableFull;
        func_80082B24(rdram, ctx);
        return;
    }
    ctx->r18 = ctx->r3;
    ctx->r19 = slot(ctx->r18);
    MEM_H(ResourceSlot::refs, ctx->r19) = S32(kPermanent);
    MEM_W(ResourceSlot::key, ctx->r19) = S32(ctx->r16);
    MEM_W(ResourceSlot::param, ctx->r19) = S32(ctx->r17);
    MEM_H(ResourceSlot::mode, ctx->r19) = 0;
    ctx->r4 = ctx->r16;
    ctx->r5 = ctx->r17;
    func_80081C4C(rdram, ctx);
    MEM_W(ResourceSlot::data, ctx->r19) = S32(ctx->r2);
    ctx->r2 = ctx->r18;
    frame_leave(rdram, ctx);
}
