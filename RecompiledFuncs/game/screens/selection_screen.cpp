// The selection screen in the calling process (id 7): the scene, the logo
// zoom, the grid of cells and its zoom, the selectors of the sides, the
// wait until every selector is done or timed out, and the close, with the
// hidden extra screen; a side that joins while it is up; and the small
// routines the screen's data names.
#include "game/common/display_object.h"
#include "game/common/game_addresses.h"
#include "game/common/game_data.h"
#include "game/common/guest_calls.h"
#include "game/common/match_globals.h"
#include "game/common/process_calls.h"
#include "game/common/stack_frame.h"
#include "game/screens/selection_screen.h"
#include "recompiled/funcs.h"

using namespace recompiled::game;
using namespace recompiled::game::selection;
using namespace recompiled::game::data;

namespace {

constexpr int32_t kSelectionScene = 44;
constexpr int32_t kSceneDescriptor = int32_t(0x803F63C8);
constexpr int32_t kUnset1 = int32_t(0x80169930);
constexpr int32_t kUnset2 = int32_t(0x80169932);
constexpr int32_t kExtraToo = int32_t(0x80169FF8);

constexpr int32_t kSmallDescriptors = int32_t(0x800A2A94);  // 8 bytes per number
constexpr int32_t kLockedDescriptor = int32_t(0x803E40A4);
constexpr int32_t kZoomOffsets = int32_t(0x800A2CB4);
constexpr int32_t kFrameRects = int32_t(0x800A2D24);
constexpr int32_t kFrameRectCount = 14;
constexpr int32_t kFrameColour = 0x7BDB;

constexpr int32_t kExtraTitle = int32_t(0x800A2C2C);
constexpr int32_t kExtraNames = int32_t(0x800A2C40);
constexpr int32_t kExtraStyle = int32_t(0x800B43B4);
constexpr int32_t kExtraTimeout = 0x3DC;

constexpr int32_t kMarkerScript = int32_t(0x803E3D7C);

constexpr int32_t kTextTag = 0x801;
constexpr int32_t kWhole = 0xFFFF;
constexpr int32_t kNone = 0xFFFF;

void sound(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t n) {
    call2(rdram, ctx, func_800054A8, n, 0);
}

void remove_tagged(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t tag) {
    call2(rdram, ctx, func_8006D45C, tag, kWhole);
}

// An object from a frame record with a palette: func_8006DBC8(frame, word,
// 0, palette, 1) from a frame whose stack word sits at sp + 0x10.
void make_object(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t frame, int32_t word, int32_t palette) {
    ctx->r4 = frame;
    ctx->r5 = word;
    ctx->r6 = 0;
    ctx->r7 = palette;
    MEM_W(0x10, ctx->r29) = 1;
    func_8006DBC8(rdram, ctx);
}

// The object's size from its frame record and its image slot for the
// record's image.
void take_frame_image(uint8_t* __restrict rdram, zrv_context* __restrict ctx, gpr object, gpr frame) {
    MEM_H(GameObject::width, object) = MEM_H(SpriteFrame::width, frame);
    MEM_H(GameObject::height, object) = MEM_H(SpriteFrame::height, frame);
    ctx->r4 = MEM_W(GameObject::create_param, object);
    ctx->r5 = MEM_W(SpriteFrame::image, frame);
    ctx->r6 = MEM_HU(GameObject::resource, object);
    ctx->r7 = 1;
    func_80080538(rdram, ctx);
    MEM_H(GameObject::resource, object) = S32(ctx->r2);
}

bool any_selector(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    for (int32_t id = kFirstSelector; id <= kLastSelector; ++id) {
        call2(rdram, ctx, func_8005A614, id, kWhole);
        if (ctx->r2 != 0) {
            return true;
        }
    }
    return false;
}

// The halves of a zooming object's corner: centre - ((size << 8) / s << 16) / 2.
int32_t zoom_corner(int32_t centre, uint32_t size, int32_t s) {
    return centre - int32_t(uint32_t(int32_t(size << 8) / s) << 16) / 2;
}

// A selector: (id, side, state halfword, entry) at the selector entry.
void start_selector(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t id, int32_t side, int32_t state, int32_t entry) {
    ctx->r4 = id;
    ctx->r5 = side;
    ctx->r6 = state;
    ctx->r7 = entry;
    MEM_W(0x10, ctx->r29) = kSelectorEntry;
    func_800070DC(rdram, ctx);
}

}  // namespace

// The whole screen; returns when it is closed.
ZRV_FUNC void func_80006720(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    using Frame = StackFrame<0x30, 4>;
    Frame::enter(rdram, ctx);
    func_8006D380(rdram, ctx);
    MEM_H(0, announced_mask) = 0;
    MEM_H(0, extra_screen_flag) = 0;
    MEM_H(0, hud_ready) = 0;
    MEM_H(0, entering) = 0;
    func_800389FC(rdram, ctx);
    func_8000F318(rdram, ctx);
    call1(rdram, ctx, func_80005650, 0);

    MEM_H(0, scene_number) = kSelectionScene;
    call1(rdram, ctx, func_800090CC, kSceneDescriptor);
    func_800097A4(rdram, ctx);

    call2(rdram, ctx, func_8005A380, 10, int32_t(0x80006644));
    MEM_H(0, kActive) = 0;
    MEM_H(0, selection_active) = 0;
    MEM_H(0, kUnset1) = kNone;
    MEM_H(0, kUnset2) = kNone;
    MEM_H(0, choice_p2) = kNone;
    MEM_H(0, choice_p1) = kNone;

    call1(rdram, ctx, func_80005A90, 0x24E);
    func_800717AC(rdram, ctx);
    ctx->r16 = ctx->r2;  // the logo
    sound(rdram, ctx, 41);
    sleep_ticks(rdram, ctx, 32);

    // The logo zooms out from its centre.
    ctx->r17 = ADD32(MEM_W(GameObject::pos_x, ctx->r16), int32_t(uint32_t(MEM_HU(GameObject::width, ctx->r16)) << 16) / 2);
    ctx->r18 = ADD32(MEM_W(GameObject::pos_y, ctx->r16), int32_t(uint32_t(MEM_HU(GameObject::height, ctx->r16)) << 16) / 2);
    ctx->r19 = 256;
    do {
        sleep_ticks(rdram, ctx, 1);
        ctx->r19 = ADD32(ctx->r19, 48);
        const int32_t s = S32(ctx->r19);
        MEM_W(GameObject::pos_x, ctx->r16) = zoom_corner(S32(ctx->r17), MEM_HU(GameObject::width, ctx->r16), s);
        MEM_W(GameObject::pos_y, ctx->r16) = zoom_corner(S32(ctx->r18), MEM_HU(GameObject::height, ctx->r16), s);
        MEM_W(GameObject::scale, ctx->r16) = S32((uint32_t(s) << 16) | (uint32_t(s) & 0xFFFF));
    } while (S32(ctx->r19) < 1280);

    call1(rdram, ctx, func_80002C14, MEM_HU(GameObject::palette, ctx->r16));
    call2(rdram, ctx, func_80001730, S32(ctx->r16), object_list);
    sleep_ticks(rdram, ctx, 1);

    call1(rdram, ctx, func_800061DC, 8);
    MEM_B(0, overlay_in_use) = 0xFF;

    // The grid, chained through word +4 from +0x3CC, the tail in +0x41C.
    ctx->r19 = current_process(rdram);
    MEM_W(kGridTail, ctx->r19) = MEM_W(0, object_free_list);
    MEM_W(kGridHead, ctx->r19) = MEM_W(0, object_free_list);
    for (ctx->r16 = cell_table; MEM_W(0, ctx->r16) != 0; ctx->r16 = ADD32(ctx->r16, CellEntry::size)) {
        ctx->r17 = MEM_W(0, ctx->r16);
        if (S32(ctx->r17) == 1 || S32(ctx->r17) == 2) {
            // Entry n of the small descriptors, at 8n.
            const int32_t small = ADD32(kSmallDescriptors, 8 * S32(ctx->r17));
            ctx->r17 = MEM_HU(0, MEM_W(4, small)) == 1 ? MEM_W(0, small) : kLockedDescriptor;
        }
        make_object(rdram, ctx, S32(ctx->r17), 0, 0);
        ctx->r18 = ctx->r2;
        MEM_W(GameObject::flags, ctx->r18) = S32(MEM_W(GameObject::flags, ctx->r18) | 1);
        MEM_W(GameObject::owner, MEM_W(kGridTail, ctx->r19)) = S32(ctx->r18);
        MEM_W(kGridTail, ctx->r19) = S32(ctx->r18);
        MEM_H(GameObject::pos_x, ctx->r18) = MEM_H(4, ctx->r16);
        MEM_H(GameObject::pos_y, ctx->r18) = MEM_H(6, ctx->r16);
        MEM_W(kObjCellValue, ctx->r18) = MEM_HU(CellEntry::value, ctx->r16);
        take_frame_image(rdram, ctx, ctx->r18, ctx->r17);
        MEM_W(GameObject::flags, ctx->r18) = S32((MEM_W(GameObject::flags, ctx->r18) & ~0x10u) | 0x20u);
        MEM_H(GameObject::character, ctx->r18) = MEM_HU(CellEntry::value, ctx->r16);
        call2(rdram, ctx, func_8000126C, S32(ctx->r18), object_list_b0);
    }
    MEM_W(GameObject::owner, MEM_W(kGridTail, ctx->r19)) = 0;

    MEM_H(0, kActive) = 1;
    func_80006EB4(rdram, ctx);
    func_80006428(rdram, ctx);

    for (ctx->r16 = kFrameRects; S32(ctx->r16) != kFrameRects + 8 * kFrameRectCount;
         ctx->r16 = ADD32(ctx->r16, 8)) {
        call3(rdram, ctx, func_8006EFA0, kFrameColour, MEM_HU(4, ctx->r16), MEM_HU(6, ctx->r16));
        MEM_H(GameObject::pos_x, ctx->r2) = MEM_HU(0, ctx->r16);
        MEM_H(GameObject::pos_y, ctx->r2) = MEM_HU(2, ctx->r16);
        MEM_H(GameObject::sort_key, ctx->r2) = 1000;
        call2(rdram, ctx, func_8000126C, S32(ctx->r2), object_list_b0);
    }

    MEM_W(kJoined, current_process(rdram)) = 0;
    func_80006BB4(rdram, ctx);
    MEM_H(0, kActive) = 0;
    Frame::leave(rdram, ctx);
}

// Waits until no selector is left (a join restarts the missing ones and
// gives 320 more steps; the timeout makes every one confirm), then closes.
ZRV_FUNC void func_80006BB4(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    using Frame = StackFrame<0x20, 2>;
    Frame::enter(rdram, ctx);
    ctx->r16 = current_process(rdram);
    MEM_W(kTimeout, ctx->r16) = MEM_H(0, selection_mode) == 0 ? 320 : 960;
    MEM_H(kScreenState, ctx->r16) = 0;
    MEM_H(0, entering) = 1;
    while (any_selector(rdram, ctx)) {
        MEM_H(kScreenState, ctx->r16) = 13;
        sleep_ticks(rdram, ctx, 3);
        if (S32(MEM_W(kJoined, ctx->r16)) == 1) {
            MEM_H(kScreenState, ctx->r16) = 0;
            MEM_W(kTimeout, ctx->r16) = 320;
            MEM_W(kJoined, ctx->r16) = 0;
            func_80006EB4(rdram, ctx);
        }
        MEM_W(kTimeout, ctx->r16) = SUB32(MEM_W(kTimeout, ctx->r16), 1);
        if (MEM_W(kTimeout, ctx->r16) == 0) {
            for (ctx->r17 = kFirstSelector; S32(ctx->r17) <= kLastSelector; ctx->r17 = ADD32(ctx->r17, 1)) {
                call1(rdram, ctx, func_80007140, S32(ctx->r17));
            }
            break;
        }
    }
    MEM_H(0, game_state) = 13;
    sleep_ticks(rdram, ctx, 28);
    MEM_H(0, side_state_p1) = MEM_H(0, choice_p1) != -1 ? 1 : 0;
    MEM_H(0, side_state_p2) = MEM_H(0, choice_p2) != -1 ? 1 : 0;
    sleep_ticks(rdram, ctx, 32);
    remove_tagged(rdram, ctx, 0x802);
    remove_tagged(rdram, ctx, 0x803);
    if (MEM_H(0, kExtraToo) != 0 || MEM_H(0, extra_screen_flag) == 1) {
        func_80008B54(rdram, ctx);
    } else {
        sleep_ticks(rdram, ctx, 48);
    }
    sleep_ticks(rdram, ctx, 32);
    remove_tagged(rdram, ctx, kTextTag);
    call2(rdram, ctx, func_8005A570, 0, 0x8000);
    func_8008B048(rdram, ctx);
    Frame::leave(rdram, ctx);
}

// A side joins once the grid is up: its state becomes 3, the screen is told
// and the missing selectors start; the calling process ends.
ZRV_FUNC void func_800063A8(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    using Frame = StackFrame<0x18, 1>;
    Frame::enter(rdram, ctx);
    ctx->r16 = ctx->r4;
    while (MEM_H(0, kActive) == 0) {
        sleep_ticks(rdram, ctx, 1);
    }
    sound(rdram, ctx, 0x93);
    MEM_H(0, ctx->r16) = 3;
    call1(rdram, ctx, func_8006CA1C, kScreenProcess);
    MEM_W(kJoined, ctx->r2) = 1;
    func_80006EB4(rdram, ctx);
    func_8005A69C(rdram, ctx);
}

ZRV_FUNC void func_80006B94(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    using Frame = StackFrame<0x18, 0>;
    Frame::enter(rdram, ctx);
    func_80006EB4(rdram, ctx);
    Frame::leave(rdram, ctx);
}

// The selectors of the sides that are selecting, by the selection mode.
ZRV_FUNC void func_80006EB4(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    using Frame = StackFrame<0x18, 0>;
    Frame::enter(rdram, ctx);
    const int32_t p1 = side_state_p1, p2 = side_state_p2;
    const int32_t mode = MEM_H(0, selection_mode);
    if (mode == 1 || mode == 2 || mode == 4) {
        MEM_H(0, p1) = 1;
        MEM_H(0, p2) = 1;
    }
    if (mode == 0 || mode == 2) {
        start_selector(rdram, ctx, 13, 0, p1, int32_t(0x800A2AAC));
        start_selector(rdram, ctx, 14, 1, p2, int32_t(0x800A2ADC));
    } else if (mode == 1) {
        start_selector(rdram, ctx, 13, 0, p1, int32_t(0x800A2B0C));
        start_selector(rdram, ctx, 14, 0, p1, int32_t(0x800A2B3C));
        start_selector(rdram, ctx, 15, 1, p2, int32_t(0x800A2B6C));
        start_selector(rdram, ctx, 16, 1, p2, int32_t(0x800A2B9C));
    } else if (mode == 4) {
        start_selector(rdram, ctx, 13, 0, p1, int32_t(0x800A2B0C));
        start_selector(rdram, ctx, 14, 0, p1, int32_t(0x800A2B3C));
        start_selector(rdram, ctx, 17, 0, p1, int32_t(0x800A2BCC));
        start_selector(rdram, ctx, 15, 1, p2, int32_t(0x800A2B6C));
        start_selector(rdram, ctx, 16, 1, p2, int32_t(0x800A2B9C));
        start_selector(rdram, ctx, 18, 1, p2, int32_t(0x800A2BFC));
    }
    Frame::leave(rdram, ctx);
}

// One selector (a0 id, a1 side, a2 state halfword, a3 entry, routine at
// sp + 0x10): a side that is selecting (1 becomes 3) gets the process of
// that id, the one there or a new one.
ZRV_FUNC void func_800070DC(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    using Frame = StackFrame<0x20, 2>;
    const int32_t routine = MEM_W(0x10, ctx->r29);
    Frame::enter(rdram, ctx);
    if (MEM_H(0, ctx->r6) == 1) {
        MEM_H(0, ctx->r6) = 3;
    }
    if (MEM_H(0, ctx->r6) == 3) {
        ctx->r16 = ctx->r5;
        ctx->r17 = ctx->r7;
        call2(rdram, ctx, func_8006D410, S32(ctx->r4), routine);
        MEM_W(kSelEntry, ctx->r2) = S32(ctx->r17);
        MEM_H(kSelSide, ctx->r2) = S32(ctx->r16);
    }
    Frame::leave(rdram, ctx);
}

// The selector of id a0, when there is one, confirms on its next turn.
ZRV_FUNC void func_80007140(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    using Frame = StackFrame<0x18, 0>;
    Frame::enter(rdram, ctx);
    call2(rdram, ctx, func_8005A614, S32(ctx->r4) & 0xFFFF, kWhole);
    if (ctx->r2 != 0) {
        call2(rdram, ctx, func_8006D3B4, S32(ctx->r2), kSelectorConfirm);
    }
    Frame::leave(rdram, ctx);
}

// Process 10: the first objects of two scene lists stand 76 pixels apart
// and slide back, 3 pixels a frame, once the grid is up.
ZRV_FUNC void func_80006644(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    ctx->r16 = MEM_W(0, object_list_c0);
    ctx->r17 = MEM_W(0, object_list_b8);
    ctx->r18 = MEM_H(GameObject::pos_x, ctx->r16);
    MEM_H(GameObject::pos_x, ctx->r16) = MEM_H(GameObject::pos_x, ctx->r16) - 76;
    MEM_H(GameObject::pos_x, ctx->r17) = MEM_H(GameObject::pos_x, ctx->r17) + 76;
    while (MEM_H(0, kActive) == 0) {
        sleep_ticks(rdram, ctx, 1);
    }
    while (MEM_H(GameObject::pos_x, ctx->r16) < S32(ctx->r18)) {
        sleep_ticks(rdram, ctx, 1);
        MEM_W(GameObject::pos_x, ctx->r16) = ADD32(MEM_W(GameObject::pos_x, ctx->r16), 0x30000);
        MEM_W(GameObject::pos_x, ctx->r17) = SUB32(MEM_W(GameObject::pos_x, ctx->r17), 0x30000);
    }
    func_8005A69C(rdram, ctx);
}

// The grid zooms in over 33 frames, scale 832 down to 256.
ZRV_FUNC void func_80006428(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    using Frame = StackFrame<0x20, 3>;
    Frame::enter(rdram, ctx);
    sound(rdram, ctx, 152);
    for (ctx->r16 = 0; S32(ctx->r16) <= 32; ctx->r16 = ADD32(ctx->r16, 1)) {
        const double t = double(S32(ctx->r16)) / 32.0;
        const float f = float(t);
        ctx->r18 = int32_t(832.0f - 576.0f * f);
        for (ctx->r17 = MEM_W(kGridHead, current_process(rdram)); ctx->r17 != 0;
             ctx->r17 = MEM_W(GameObject::owner, ctx->r17)) {
            MEM_W(GameObject::flags, ctx->r17) = S32(MEM_W(GameObject::flags, ctx->r17) & ~0x20u);
            call1(rdram, ctx, func_80007E44, MEM_HU(GameObject::character, ctx->r17));
            const int32_t s = S32(ctx->r18);
            MEM_H(GameObject::scale, ctx->r17) = s;
            MEM_H(GameObject::scale + 2, ctx->r17) = s;
            const int32_t at = ADD32(kZoomOffsets, 4 * S32(ctx->r2 & 0xFFFF));
            const int32_t dx = MEM_H(0, at);
            const int32_t dy = MEM_H(2, at) + (S32(ctx->r16) == 32 ? 0 : 2);
            MEM_H(GameObject::pos_x, ctx->r17) = int32_t(float(int32_t(uint32_t(dx) << 16)) / float(s) / 256.0f) + 160;
            MEM_H(GameObject::pos_y, ctx->r17) = int32_t(float(int32_t(uint32_t(dy) << 16)) / float(s) / 256.0f) + 110;
        }
        sleep_ticks(rdram, ctx, 1);
    }
    Frame::leave(rdram, ctx);
}

// The extra screen: a box, its title, and a list of 29 names stepped with
// left and right (repeat delay 6 in modes 1 and 4, else 12); the name's
// arena is the one to play. Any other button or 768 frames end it.
ZRV_FUNC void func_80008B54(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    using Frame = StackFrame<0x20, 3>;
    Frame::enter(rdram, ctx);
    sound(rdram, ctx, 0);
    sound(rdram, ctx, 1);
    const int32_t mode = MEM_H(0, selection_mode);
    ctx->r17 = mode == 1 || mode == 4 ? 6 : 12;
    remove_tagged(rdram, ctx, kTextTag);

    call3(rdram, ctx, func_8006EFA0, 1, 220, 56);
    ctx->r18 = ctx->r2;
    call1(rdram, ctx, func_80002AD8, digit_palette);
    MEM_H(GameObject::palette, ctx->r18) = S32(ctx->r2);
    MEM_H(GameObject::pos_x, ctx->r18) = MEM_H(0, view_x) + 50;
    MEM_H(GameObject::pos_y, ctx->r18) = MEM_H(0, view_y);
    MEM_H(GameObject::draw_flags, ctx->r18) = MEM_HU(GameObject::draw_flags, ctx->r18) | 0xE001;
    MEM_H(GameObject::id, ctx->r18) = 0x805;
    MEM_H(GameObject::sort_key, ctx->r18) = 1;
    call2(rdram, ctx, func_8000126C, S32(ctx->r18), text_list);
    call3(rdram, ctx, func_80004220, kExtraTitle, 160, 20);
    for (gpr o = MEM_W(0, text_list); o != 0; o = MEM_W(0, o)) {
        MEM_H(GameObject::id, o) = 0x23;
    }

    ctx->r16 = current_process(rdram);
    MEM_W(GameProcess::budget, ctx->r16) = 0;
    MEM_W(kExtraTimeout, ctx->r16) = 0x300;
    ctx->r18 = kNone;  // the name shown
    for (;;) {
        const uint32_t input = MEM_HU(0, input_p2) | MEM_HU(0, input_p1);
        if (MEM_W(GameProcess::budget, ctx->r16) != 0) {
            MEM_W(GameProcess::budget, ctx->r16) = SUB32(MEM_W(GameProcess::budget, ctx->r16), 1);
        }
        if (MEM_W(GameProcess::budget, ctx->r16) == 0) {
            if ((input & 0x8000) != 0) {
                const int32_t i = MEM_H(0, rotation_position) - 1;
                MEM_H(0, rotation_position) = i < 0 ? 28 : i;
                MEM_W(GameProcess::budget, ctx->r16) = S32(ctx->r17);
            } else if ((input & 0x2000) != 0) {
                const int32_t i = MEM_H(0, rotation_position) + 1;
                MEM_H(0, rotation_position) = i >= 29 ? 0 : i;
                MEM_W(GameProcess::budget, ctx->r16) = S32(ctx->r17);
            }
        }
        MEM_H(0, arena_id) = MEM_HU(0, ADD32(rotation, 2 * MEM_H(0, rotation_position)));
        if (MEM_HU(0, arena_id) != U32(ctx->r18)) {
            ctx->r18 = MEM_HU(0, arena_id);
            remove_tagged(rdram, ctx, kTextTag);
            call3(rdram, ctx, func_80093D50, text_style, kExtraStyle, 16);
            call1(rdram, ctx, func_80004808, MEM_W(0, ADD32(kExtraNames, 4 * S32(ctx->r18))));
        }
        sleep_ticks(rdram, ctx, 1);
        MEM_W(kExtraTimeout, ctx->r16) = SUB32(MEM_W(kExtraTimeout, ctx->r16), 1);
        if ((input & 0xFC) != 0 || MEM_W(kExtraTimeout, ctx->r16) == 0) {
            break;
        }
    }
    sound(rdram, ctx, 13);
    remove_tagged(rdram, ctx, kTextTag);
    remove_tagged(rdram, ctx, 0x23);
    Frame::leave(rdram, ctx);
}

// Script routine (a1 = object): drawn with flag 0x80, value 0x500, 5 lower.
ZRV_FUNC void func_80006E88(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    MEM_H(GameObject::draw_flags, ctx->r5) = MEM_HU(GameObject::draw_flags, ctx->r5) | 0x80;
    MEM_H(0x44, ctx->r5) = 0x500;
    MEM_H(GameObject::height, ctx->r5) = MEM_HU(GameObject::height, ctx->r5) - 5;
}

// Script routine: a marker over the side named by 0x802576A8 while that
// side is selecting, animated by process 10.
ZRV_FUNC void func_800089D8(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    using Frame = StackFrame<0x20, 1>;
    Frame::enter(rdram, ctx);
    const int32_t side = MEM_H(0, round_result);
    int32_t x = -1;
    if (side == 1) {
        x = MEM_H(0, side_state_p1) == 1 ? 10 : -1;
    } else if (side != 0) {
        x = MEM_H(0, side_state_p2) == 1 ? 271 : -1;
    }
    if (x >= 0) {
        ctx->r16 = x;
        make_object(rdram, ctx, marker_block, marker_graphics, 0);
        const gpr o = ctx->r2;
        MEM_W(GameObject::flags, o) = S32(MEM_W(GameObject::flags, o) | 1);
        MEM_H(GameObject::pos_x, o) = S32(ctx->r16);
        MEM_H(GameObject::pos_y, o) = 19;
        ctx->r16 = o;
        take_frame_image(rdram, ctx, o, marker_block);
        call2(rdram, ctx, func_8000126C, S32(ctx->r16), object_list);
        call2(rdram, ctx, func_8005A380, 10, int32_t(0x80008B18));
    }
    Frame::leave(rdram, ctx);
}

// The marker's process: its script once at 5 ticks a frame, then idle.
ZRV_FUNC void func_80008B18(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    MEM_W(GameProcess::anim_cursor, current_process(rdram)) = kMarkerScript;
    call1(rdram, ctx, func_8000E59C, 5);
    func_8006D628(rdram, ctx);
}
