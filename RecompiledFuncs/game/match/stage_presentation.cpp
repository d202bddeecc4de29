// Stage presentation: background pieces built as they come into view, the
// scripted presentation process, the animated background actors, stage
// sprites with their own frame-script processes, and the small callbacks.
#include "game/common/game_addresses.h"
#include "game/common/game_data.h"
#include "game/common/stack_frame.h"
#include "game/common/texture_slot.h"
#include "recompiled/funcs.h"

using namespace recompiled::game;
using namespace recompiled::game::data;

namespace {

constexpr int32_t kActorScripts = int32_t(0x800F6944);
constexpr int32_t kActorScriptsEnd = int32_t(0x800F6B78);
constexpr int32_t kArenaId = arena_id;  // arena_id
constexpr int32_t kBlkNewArena = 0x3E0;           // word
constexpr int32_t kRampScript = int32_t(0x800F5A5C);
// Kind of the backdrop processes (the actors and the spawned sprites' frame
// scripts); the camera process has kind 8.
constexpr int32_t kStageKind = 10;
constexpr int32_t kCameraKind = 8;

// Layout record (10 bytes, halfwords): x, y, graphics address (high, low
// half), draw order.
constexpr int32_t kLayoutSize = 10;

constexpr int32_t kBlkDescriptor1 = 0x3CC;
constexpr int32_t kBlkDescriptor2 = 0x3D0;
constexpr int32_t kBlkDrawList = 0x3D4;
constexpr int32_t kBlkFlags = 0x3FA;
constexpr int32_t kBlkParam = 0x440;  // halfwords at 0x440 and 0x442
constexpr int32_t kBlkSecond = 0x444;

inline gpr current_block(uint8_t* rdram) {
    return MEM_W(0, process_current);
}

inline void sleep_frames(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t n) {
    ctx->r4 = n;
    func_8005A88C(rdram, ctx);
}

inline void link_first_list(uint8_t* __restrict rdram, zrv_context* __restrict ctx, gpr object) {
    ctx->r4 = object;
    ctx->r5 = S64(object_list);
    func_8000126C(rdram, ctx);
}

// The stream of `block` set to script 0 of the first table of `object`.
inline void first_script(uint8_t* rdram, gpr block, gpr object) {
    const gpr base = MEM_W(0x58, object);
    MEM_W(GameProcess::anim_cursor, block) = ADD32(base, MEM_W(0, base));
}

// One coordinate of a map's origin as its selector applies it.
inline gpr origin_offset(gpr origin, gpr selector) {
    if (SIGNED(selector) == -0x8000) {
        return SUB32(0, origin);
    }
    if (SIGNED(selector) == -0x7FFF) {
        return 0;
    }
    return origin;
}

// Sprites from a spawn table of `RowSize`-byte rows {u16 id (0 ends the
// table; bit 0x8000 mirrors), x, y, a halfword not read here, word script,
// word display-list head}: per row a sprite whose first image is the
// script's first word (func_8006DBC8 with the image memory a1 and the
// offset a2 as its animation base), placed and linked into the row's list,
// and a process (kind 10) at func_8000AE80 that plays the script on it with
// the id (less bit 0x8000 when `DropMirror`) at +0x440.
template <int RowSize, bool DropMirror>
void spawn_sprites(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    using Frame = StackFrame<0x30, 6>;
    Frame::enter(rdram, ctx);
    ctx->r16 = ctx->r4;
    ctx->r17 = ctx->r5;
    ctx->r18 = ctx->r6;
    for (;; ctx->r16 = ADD32(ctx->r16, RowSize)) {
        ctx->r19 = MEM_HU(0, ctx->r16);
        if (ctx->r19 == 0) {
            break;
        }
        ctx->r21 = MEM_W(8, ctx->r16);
        ctx->r4 = MEM_W(0, ctx->r21);
        ctx->r5 = ctx->r17;
        ctx->r6 = ctx->r18;
        ctx->r7 = 0;
        MEM_W(0x10, ctx->r29) = 0;
        func_8006DBC8(rdram, ctx);
        ctx->r20 = ctx->r2;
        MEM_H(0x14, ctx->r20) = MEM_H(2, ctx->r16);
        MEM_H(0x18, ctx->r20) = MEM_H(4, ctx->r16);
        if ((ctx->r19 & 0x8000) != 0) {
            MEM_H(0x50, ctx->r20) = MEM_HU(0x50, ctx->r20) | 0x10;
        }
        ctx->r4 = ctx->r20;
        ctx->r5 = MEM_W(12, ctx->r16);
        func_8000126C(rdram, ctx);
        ctx->r4 = kStageKind;
        ctx->r5 = S64(int32_t(0x8000AE80));
        func_8005A380(rdram, ctx);
        if (ctx->r2 != 0) {
            MEM_W(GameProcess::owner, ctx->r2) = S32(ctx->r20);
            MEM_W(GameProcess::anim_cursor, ctx->r2) = S32(ctx->r21);
            MEM_W(kBlkParam, ctx->r2) = S32(DropMirror ? ctx->r19 & 0x7FFF : ctx->r19);
        }
    }
    Frame::leave(rdram, ctx);
}

}  // namespace

// ---- Background pieces coming into view ----

// a0 = the layer's list head, a1 = its map record, a2 = the layer word,
// a3 / sp+0x10 = the window's minimum and maximum {s16 y, s16 x}. The map
// record: word +0 the origin pair {s16 y, s16 x}; s16 +4 / +6 how the y / x
// origin applies (-0x8000 negated, -0x7FFF none, else as it is). Reading:
// words +8 (the layout records) and +12 (the map's mask words) are not
// given; no extent of the map is given either, so the walk alone decides
// which records are inside; the layer word is not used.
ZRV_FUNC void func_80009A00(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    using Frame = StackFrame<0x28, 0>;
    Frame::enter(rdram, ctx);
    ctx->r8 = MEM_W(0, ctx->r5);
    ctx->r9 = origin_offset(MEM_H(0, ctx->r8), MEM_H(4, ctx->r5));   // y
    ctx->r10 = origin_offset(MEM_H(2, ctx->r8), MEM_H(6, ctx->r5));  // x
    ctx->r11 = MEM_W(0x28 + 0x10, ctx->r29);
    MEM_W(0x10, ctx->r29) = S32(ctx->r10);
    MEM_W(0x14, ctx->r29) = S32(ctx->r9);
    MEM_W(0x18, ctx->r29) = S32(ctx->r4);
    ctx->r4 = MEM_W(8, ctx->r5);
    ctx->r6 = SUB32(MEM_H(2, ctx->r7), ctx->r10);
    ctx->r7 = SUB32(MEM_H(2, ctx->r11), ctx->r10);
    ctx->r5 = MEM_W(12, ctx->r5);
    func_80009B3C(rdram, ctx);
    Frame::leave(rdram, ctx);
}

// a0 = layout records (in ascending x), a1 = the map's mask words, a2/a3 =
// the window's left and right in map coordinates, sp+0x10/0x14 = the
// placement offset (x, y), sp+0x18 = the layer's list head. Walks until a
// record lies right of the window and builds each record inside it whose
// bit is clear; a built piece sets its bit and keeps the mask word's
// address (+4) and its bit (+0x20), which the culling clears. A piece the
// empty pool could not build keeps its bit clear, so it comes later.
ZRV_FUNC void func_80009B3C(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    using Frame = StackFrame<0x38, 7>;
    Frame::enter(rdram, ctx);
    ctx->r16 = ctx->r4;
    ctx->r17 = ctx->r5;
    ctx->r18 = ctx->r6;
    ctx->r19 = ctx->r7;
    ctx->r20 = 0;
    while (SIGNED(MEM_H(0, ctx->r16)) <= SIGNED(ctx->r19)) {
        if (SIGNED(MEM_H(0, ctx->r16)) >= SIGNED(ctx->r18)) {
            ctx->r21 = ADD32(ctx->r17, S32((U32(ctx->r20) >> 5) << 2));
            ctx->r22 = MEM_W(0, ADD32(layer_table_end, S32((U32(ctx->r20) & 31) << 2)));
            if ((MEM_W(0, ctx->r21) & ctx->r22) == 0) {
                ctx->r4 = ctx->r16;
                ctx->r5 = MEM_W(0x38 + 0x10, ctx->r29);
                ctx->r6 = MEM_W(0x38 + 0x14, ctx->r29);
                ctx->r7 = MEM_W(0x38 + 0x18, ctx->r29);
                func_80009E6C(rdram, ctx);
                if (ctx->r2 != 0) {
                    MEM_W(0, ctx->r21) = S32(MEM_W(0, ctx->r21) | ctx->r22);
                    MEM_W(4, ctx->r2) = S32(ctx->r21);
                    MEM_W(0x20, ctx->r2) = S32(ctx->r22);
                }
            }
        }
        ctx->r16 = ADD32(ctx->r16, kLayoutSize);
        ctx->r20 = ADD32(ctx->r20, 1);
    }
    Frame::leave(rdram, ctx);
}

// Builds the sprite of the layout record a0 at its position plus (a1, a2)
// and links it into the list a3: the resource is the record's graphics
// address, the palette the word at that address. v0 = the object, 0 when
// the pool is empty.
ZRV_FUNC void func_80009E6C(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    using Frame = StackFrame<0x28, 5>;
    Frame::enter(rdram, ctx);
    ctx->r16 = ctx->r4;
    ctx->r17 = ctx->r5;
    ctx->r18 = ctx->r6;
    ctx->r20 = ctx->r7;
    func_80001208(rdram, ctx);
    ctx->r19 = ctx->r2;
    if (ctx->r19 != 0) {
        MEM_W(0x14, ctx->r19) = S32(ADD32(MEM_H(0, ctx->r16), ctx->r17) << 16);
        MEM_W(0x18, ctx->r19) = S32(ADD32(MEM_H(2, ctx->r16), ctx->r18) << 16);
        MEM_H(0x1C, ctx->r19) = MEM_H(8, ctx->r16);
        ctx->r17 = S32((MEM_HU(4, ctx->r16) << 16) | MEM_HU(6, ctx->r16));
        MEM_W(0x5C, ctx->r19) = S32(ctx->r17);
        ctx->r4 = MEM_HU(0x52, ctx->r19);
        ctx->r5 = ctx->r17;
        func_80080538(rdram, ctx);
        MEM_H(0x52, ctx->r19) = ctx->r2;
        ctx->r4 = MEM_W(0, ctx->r17);
        func_80002AD8(rdram, ctx);
        MEM_H(0x40, ctx->r19) = ctx->r2;
        ctx->r4 = ctx->r19;
        ctx->r5 = ctx->r20;
        func_8000126C(rdram, ctx);
    }
    ctx->r2 = ctx->r19;
    Frame::leave(rdram, ctx);
}

// ---- Presentation ----

// v0 = a sprite of the graphics data a0 with the presentation descriptor,
// at x = a1, 69 pixels above the ground line, linked into the first list.
ZRV_FUNC void func_8000A5A0(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    using Frame = StackFrame<0x20, 2>;
    Frame::enter(rdram, ctx);
    ctx->r16 = ctx->r5;
    ctx->r5 = ctx->r4;
    ctx->r4 = S64(drop_object_word);
    func_8006DBC8(rdram, ctx);
    ctx->r17 = ctx->r2;
    take_texture_slot(rdram, ctx, S32(ctx->r17), MEM_W(GameObject::image, ctx->r17));
    MEM_W(0x14, ctx->r17) = S32(ctx->r16 << 16);
    MEM_W(0x18, ctx->r17) = S32(SUB32(MEM_H(0, second_line), 69) << 16);
    link_first_list(rdram, ctx, ctx->r17);
    ctx->r2 = ctx->r17;
    Frame::leave(rdram, ctx);
}

// Presentation process (the scenery change between two arenas): three
// sprites cross the screen from x = -15 to 319 one pixel a frame; then the
// other processes of its kind are killed, the camera process starts, the
// sprites are removed, the arena number becomes the block's +0x3E0 and the
// process ends. Reading: the other parameters (+0x3DC, +0x3E4, +0x3E8), the
// arena limits and the new arena's processes are not given and not built.
ZRV_FUNC void func_80009F94(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    using Frame = StackFrame<0x28, 4>;
    Frame::enter(rdram, ctx);
    static constexpr int32_t kData[3] = {int32_t(0x800EB5E4), int32_t(0x800EB5F4), int32_t(0x800EB604)};
    ctx->r4 = S64(kData[0]);
    ctx->r5 = -15;
    func_8000A5A0(rdram, ctx);
    ctx->r16 = ctx->r2;
    ctx->r4 = S64(kData[1]);
    ctx->r5 = -15;
    func_8000A5A0(rdram, ctx);
    ctx->r17 = ctx->r2;
    ctx->r4 = S64(kData[2]);
    ctx->r5 = -15;
    func_8000A5A0(rdram, ctx);
    ctx->r18 = ctx->r2;
    for (ctx->r19 = -15; SIGNED(ctx->r19) <= 319; ctx->r19 = ADD32(ctx->r19, 1)) {
        MEM_W(0x14, ctx->r16) = S32(ctx->r19 << 16);
        MEM_W(0x14, ctx->r17) = S32(ctx->r19 << 16);
        MEM_W(0x14, ctx->r18) = S32(ctx->r19 << 16);
        sleep_frames(rdram, ctx, 1);
    }
    ctx->r4 = MEM_HU(GameProcess::kind, current_block(rdram));
    ctx->r5 = 0xFFFF;
    func_8005A570(rdram, ctx);
    ctx->r4 = kCameraKind;
    ctx->r5 = S64(int32_t(0x8000B20C));
    func_8005A380(rdram, ctx);
    for (gpr* s : {&ctx->r16, &ctx->r17, &ctx->r18}) {
        ctx->r4 = *s;
        ctx->r5 = S64(object_list);
        func_80001730(rdram, ctx);
    }
    MEM_H(0, kArenaId) = MEM_HU(kBlkNewArena + 2, current_block(rdram));
    func_8005A69C(rdram, ctx);
}

// ---- Background actors ----

// v0 = a sprite built from the descriptor a0, with the texture slot of its
// image, and linked into the list whose head address the current process
// keeps at +0x3D4.
ZRV_FUNC void func_8000A66C(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    using Frame = StackFrame<0x18, 1>;
    Frame::enter(rdram, ctx);
    func_8006DBC8(rdram, ctx);
    ctx->r16 = ctx->r2;
    take_texture_slot(rdram, ctx, S32(ctx->r16), MEM_W(GameObject::image, ctx->r16));
    ctx->r4 = ctx->r16;
    ctx->r5 = MEM_W(kBlkDrawList, current_block(rdram));
    func_8000126C(rdram, ctx);
    ctx->r2 = ctx->r16;
    Frame::leave(rdram, ctx);
}

// Two sprites from the descriptors at +0x3CC and +0x3D0 (the second kept at
// +0x444; each maker leaves its own at +0x418, so the script 0x800F5A5C,
// delay 10, animates the second); then every frame the animation tick and
// the word at 0x10 of both ramped 13926..27852 by 870.
ZRV_FUNC void func_8000A70C(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    using Frame = StackFrame<0x28, 4>;
    Frame::enter(rdram, ctx);
    ctx->r4 = MEM_W(kBlkDescriptor1, current_block(rdram));
    func_8000A66C(rdram, ctx);
    ctx->r16 = ctx->r2;
    MEM_W(GameProcess::owner, current_block(rdram)) = S32(ctx->r16);
    ctx->r4 = MEM_W(kBlkDescriptor2, current_block(rdram));
    func_8000A66C(rdram, ctx);
    ctx->r17 = ctx->r2;
    MEM_W(kBlkSecond, current_block(rdram)) = S32(ctx->r17);
    MEM_W(GameProcess::anim_cursor, current_block(rdram)) = kRampScript;
    ctx->r4 = 10;
    func_8000E13C(rdram, ctx);
    ctx->r18 = 13926;  // value
    ctx->r19 = 870;    // step, negative on the way down
    for (;;) {
        func_8000E184(rdram, ctx);
        ctx->r18 = ADD32(ctx->r18, ctx->r19);
        if (SIGNED(ctx->r18) >= 27852) {
            ctx->r18 = 27852;
            ctx->r19 = -870;
        } else if (SIGNED(ctx->r18) <= 13926) {
            ctx->r18 = 13926;
            ctx->r19 = 870;
        }
        MEM_W(0x10, ctx->r16) = S32(ctx->r18);
        MEM_W(0x10, ctx->r17) = S32(ctx->r18);
        sleep_frames(rdram, ctx, 1);
    }
}

// a0 actor processes (func_8000A970 when a1 is not 0, else func_8000A924),
// the k-th with script k of the table at 0x800F6944 and the descriptor a2
// at +0x444; then the stage sprites of the spawn table 0x800A3438
// (0x800A34B0 when the halfword at 0x80257684 is 1).
ZRV_FUNC void func_8000A7E4(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    using Frame = StackFrame<0x28, 4>;
    Frame::enter(rdram, ctx);
    ctx->r16 = ctx->r4;
    ctx->r17 = ctx->r5 != 0 ? S64(int32_t(0x8000A970)) : S64(int32_t(0x8000A924));
    ctx->r18 = ctx->r6;
    ctx->r19 = 0;
    // The count is bounded by the script table.
    constexpr int32_t kScripts = (kActorScriptsEnd - kActorScripts) / 4;
    while (SIGNED(ctx->r19) < SIGNED(ctx->r16) && SIGNED(ctx->r19) < kScripts) {
        ctx->r4 = kStageKind;
        ctx->r5 = ctx->r17;
        func_8005A380(rdram, ctx);
        if (ctx->r2 != 0) {
            MEM_W(GameProcess::anim_cursor, ctx->r2) = MEM_W(0, ADD32(kActorScripts, S32(ctx->r19 << 2)));
            MEM_W(kBlkSecond, ctx->r2) = S32(ctx->r18);
        }
        ctx->r19 = ADD32(ctx->r19, 1);
    }
    // Reading: section 0's own table holds full addresses (no image memory,
    // no offset).
    ctx->r4 = MEM_H(0, arena_id) == 1 ? S64(int32_t(0x800A34B0)) : S64(int32_t(0x800A3438));
    ctx->r5 = 0;
    ctx->r6 = 0;
    func_8000CA4C(rdram, ctx);
    Frame::leave(rdram, ctx);
}

// Actor: set up, then animation steps for ever.
ZRV_FUNC void func_8000A924(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    func_8000ACA0(rdram, ctx);
    for (;;) {
        func_8000AAD8(rdram, ctx);
    }
}

// Actor: set up, then for ever a random pause followed by 32 frames of
// moves and animation ticks.
ZRV_FUNC void func_8000A970(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 1>::enter(rdram, ctx);
    func_8000ACA0(rdram, ctx);
    for (;;) {
        func_8000AC10(rdram, ctx);
        for (ctx->r16 = 32; ctx->r16 != 0; ctx->r16 = ADD32(ctx->r16, -1)) {
            func_8000AD78(rdram, ctx);
            func_8000ADD0(rdram, ctx);
            func_8000AB90(rdram, ctx);
            sleep_frames(rdram, ctx, 1);
        }
    }
}

// One animation tick and a frame's sleep.
ZRV_FUNC void func_8000AAD8(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    using Frame = StackFrame<0x18, 0>;
    Frame::enter(rdram, ctx);
    func_8000E184(rdram, ctx);
    sleep_frames(rdram, ctx, 1);
    Frame::leave(rdram, ctx);
}

// One animation tick.
ZRV_FUNC void func_8000AB90(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    using Frame = StackFrame<0x18, 0>;
    Frame::enter(rdram, ctx);
    func_8000E184(rdram, ctx);
    Frame::leave(rdram, ctx);
}

// Random pause: sleeps 1..n frames (n = the halfword at +0x440; none when
// n is 0), then takes the actor's x velocity from func_8006E4DC(n).
ZRV_FUNC void func_8000AC10(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    using Frame = StackFrame<0x18, 1>;
    Frame::enter(rdram, ctx);
    ctx->r16 = MEM_HU(kBlkParam, current_block(rdram));
    ctx->r4 = ctx->r16;
    func_8006E490(rdram, ctx);
    if (ctx->r2 != 0) {
        sleep_frames(rdram, ctx, S32(ctx->r2));
    }
    ctx->r4 = ctx->r16;
    func_8006E4DC(rdram, ctx);
    MEM_W(0x0C, MEM_W(GameProcess::owner, current_block(rdram))) = S32(ctx->r2);
    Frame::leave(rdram, ctx);
}

// Actor set-up: its sprite from the descriptor at +0x444, with the texture
// slot of its image, kept at +0x418, placed at the camera's x, linked into
// the first list.
ZRV_FUNC void func_8000ACA0(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    using Frame = StackFrame<0x18, 1>;
    Frame::enter(rdram, ctx);
    ctx->r4 = MEM_W(kBlkSecond, current_block(rdram));
    func_8006DBC8(rdram, ctx);
    ctx->r16 = ctx->r2;
    take_texture_slot(rdram, ctx, S32(ctx->r16), MEM_W(GameObject::image, ctx->r16));
    MEM_W(GameProcess::owner, current_block(rdram)) = S32(ctx->r16);
    MEM_W(0x14, ctx->r16) = S32(MEM_H(0, view_x) << 16);
    link_first_list(rdram, ctx, ctx->r16);
    Frame::leave(rdram, ctx);
}

// The actor's x moved by its x velocity, with the camera's change of x
// since the last move (kept at +0x438) added so that it stays in view.
ZRV_FUNC void func_8000AD78(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    ctx->r8 = current_block(rdram);
    ctx->r9 = MEM_W(GameProcess::owner, ctx->r8);
    ctx->r10 = S32(MEM_H(0, view_x) << 16);
    MEM_W(0x14, ctx->r9) = ADD32(ADD32(MEM_W(0x14, ctx->r9), MEM_W(0x0C, ctx->r9)),
                                 SUB32(ctx->r10, MEM_W(0x438, ctx->r8)));
    MEM_W(0x438, ctx->r8) = S32(ctx->r10);
}

// The actor's y moved by its y velocity, with the camera's change of y
// since the last move (kept at +0x43C).
ZRV_FUNC void func_8000ADD0(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    ctx->r8 = current_block(rdram);
    ctx->r9 = MEM_W(GameProcess::owner, ctx->r8);
    ctx->r10 = MEM_W(0, view_y);
    MEM_W(0x18, ctx->r9) = ADD32(ADD32(MEM_W(0x18, ctx->r9), MEM_W(0x10, ctx->r9)),
                                 SUB32(ctx->r10, MEM_W(0x43C, ctx->r8)));
    MEM_W(0x43C, ctx->r8) = S32(ctx->r10);
}

// Sleeps the halfword at +0x440 frames, starts effect number (halfword at
// +0x442) of the first table, sleeps again and ends.
ZRV_FUNC void func_8000AE28(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    sleep_frames(rdram, ctx, MEM_HU(kBlkParam, current_block(rdram)));
    ctx->r4 = MEM_HU(kBlkParam + 2, current_block(rdram));
    ctx->r5 = 0;
    func_800054A8(rdram, ctx);
    sleep_frames(rdram, ctx, MEM_HU(kBlkParam, current_block(rdram)));
    func_8005A69C(rdram, ctx);
}

// The epilogue after func_8000AE28's end call.
ZRV_FUNC void func_8000AE70(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::leave(rdram, ctx);
}

// ---- Stage sprites with their own frame-script process ----

// The sprites of the spawn table a0 (20-byte rows), image memory a1, offset
// a2. Reading: the rows start as func_8000CB70's; the last word is not read.
ZRV_FUNC void func_8000CA4C(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    spawn_sprites<20, false>(rdram, ctx);
}

// The sprites of the spawn table a0 (16-byte rows), image memory a1, offset
// a2; the processes get the ids without the mirror bit.
ZRV_FUNC void func_8000CB70(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    spawn_sprites<16, true>(rdram, ctx);
}

// Process: loads the data numbered by the word at +0x440 from the
// cartridge, builds a sprite from the descriptor at +0x444, plays script 0
// of its first table one frame a step and ends.
ZRV_FUNC void func_8000CCCC(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 1>::enter(rdram, ctx);
    ctx->r4 = MEM_W(kBlkParam, current_block(rdram));
    func_80005BD0(rdram, ctx);
    ctx->r4 = MEM_W(kBlkSecond, current_block(rdram));
    func_8006DBC8(rdram, ctx);
    ctx->r16 = ctx->r2;
    link_first_list(rdram, ctx, ctx->r16);
    MEM_W(GameProcess::owner, current_block(rdram)) = S32(ctx->r16);
    first_script(rdram, current_block(rdram), ctx->r16);
    ctx->r4 = 1;
    func_8000E59C(rdram, ctx);
    func_8005A69C(rdram, ctx);
}

// ---- Callbacks ----

// The animated object given graphics data through its animation data, and
// bit 0x20 of the process flags set.
ZRV_FUNC void func_8000CEB8(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    using Frame = StackFrame<0x18, 0>;
    Frame::enter(rdram, ctx);
    ctx->r5 = MEM_W(GameProcess::owner, current_block(rdram));
    ctx->r4 = MEM_W(0x58, ctx->r5);
    func_8006D5DC(rdram, ctx);
    ctx->r8 = current_block(rdram);
    MEM_H(kBlkFlags, ctx->r8) = MEM_HU(kBlkFlags, ctx->r8) | 0x20;
    Frame::leave(rdram, ctx);
}

// The companion (+0x3C4) given graphics data through its animation data.
ZRV_FUNC void func_8000CF40(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    using Frame = StackFrame<0x18, 0>;
    Frame::enter(rdram, ctx);
    ctx->r5 = MEM_W(GameProcess::attached, current_block(rdram));
    ctx->r4 = MEM_W(0x58, ctx->r5);
    func_8006D5DC(rdram, ctx);
    Frame::leave(rdram, ctx);
}

// Effect 2 of the first table when func_8007FB4C gives less than 0x8000.
ZRV_FUNC void func_8000CF88(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    using Frame = StackFrame<0x18, 0>;
    Frame::enter(rdram, ctx);
    func_8007FB4C(rdram, ctx);
    if (SIGNED(S32(ctx->r2)) < 0x8000) {
        ctx->r4 = 2;
        ctx->r5 = 0;
        func_800054A8(rdram, ctx);
    }
    Frame::leave(rdram, ctx);
}

// Effect 5 for the current object when func_8007FB4C gives 0x8000 or more.
ZRV_FUNC void func_8000CFC8(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    using Frame = StackFrame<0x18, 0>;
    Frame::enter(rdram, ctx);
    func_8007FB4C(rdram, ctx);
    if (SIGNED(S32(ctx->r2)) >= 0x8000) {
        ctx->r4 = 5;
        func_80005760(rdram, ctx);
    }
    Frame::leave(rdram, ctx);
}

// The animated object given the graphics entry chosen by its index (+0x38)
// in the table of offsets at the start of its animation data.
ZRV_FUNC void func_8000E770(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    using Frame = StackFrame<0x18, 0>;
    Frame::enter(rdram, ctx);
    ctx->r5 = MEM_W(GameProcess::owner, current_block(rdram));
    ctx->r8 = MEM_W(0x58, ctx->r5);
    ctx->r9 = S32(MEM_H(0x38, ctx->r5) << 2);
    ctx->r4 = ADD32(ctx->r8, MEM_W(0, ADD32(ctx->r8, ctx->r9)));
    func_8006D5DC(rdram, ctx);
    Frame::leave(rdram, ctx);
}
