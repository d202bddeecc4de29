// The fight's head-up display: a table of 22 records (position, kind,
// visible) filled with fixed positions, counters written as digit records,
// and the pass's drawing of every visible record as an image or a bar,
// followed by the side meters' step.
#include "game/common/game_addresses.h"
#include "game/common/game_data.h"
#include "game/common/stack_frame.h"
#include "recompiled/funcs.h"

using namespace recompiled::game;
using namespace recompiled::game::data;

namespace {

constexpr int32_t hud_layout = int32_t(0x80169B48);  // 22 HudRecords
constexpr int32_t kRecords = 22;
// One element of the HUD's layout.
struct HudRecord {
    static constexpr int32_t x = 0;        // s16
    static constexpr int32_t y = 2;        // s16
    static constexpr int32_t kind = 4;     // u8
    static constexpr int32_t visible = 5;  // u8
    static constexpr int32_t size = 6;
};
constexpr int32_t hud_digit_glyphs = int32_t(0x800A1870);  // image number per digit
constexpr int32_t kMiddleDigits = int32_t(0x800A187C);
constexpr int32_t kImages = int32_t(0x800F0764);      // image record per image number
constexpr int32_t kSideImages = int32_t(0x800F06E4);  // image record per side image number
constexpr int32_t kSide2ImageX = int32_t(0x800A1830);
constexpr int32_t kSideState[] = {side_state_p1, side_state_p2};
constexpr int32_t kSideCounter[] = {side_counter_p1, side_counter_p2};
constexpr int32_t marker_count[] = {rounds_won_p1, rounds_won_p2};
constexpr int32_t kHealth[] = {player_health_p1, player_health_p2};
constexpr int32_t kShownHealth[] = {int32_t(0x8014C3BC), int32_t(0x8014C3C0)};
constexpr int32_t kSecondBar[] = {int32_t(0x8014C3D0), int32_t(0x8014C3D2)};
constexpr int32_t kSecondMirror[] = {int32_t(0x80169994), int32_t(0x80169C68)};
constexpr int32_t kSideImage[] = {int32_t(0x80169980), int32_t(0x80169C50)};
constexpr int32_t kSideObject[] = {fighter_object_p1, fighter_object_p2};
constexpr int32_t kHealthEdge = int32_t(0x8014C3C8);
constexpr int32_t kSecondEdge = int32_t(0x8014C3D4);
constexpr int32_t kMeterSwitchB = int32_t(0x80257664);
constexpr int32_t kFullHealth = 166;
constexpr int32_t kFullSecond = 48;
constexpr int32_t kScoreProcess = 12;
constexpr int32_t kScoreRoutine = int32_t(0x8003AB3C);
constexpr int32_t kSideImageWithPalette = 27;
constexpr int32_t kFrameColour = 0xF801;
constexpr int32_t kSecondColour = 0x05C1;
constexpr int32_t kHealthColour = 63;

// Sprite record fields.
constexpr int32_t kSprPalette = 0x00, kSprImage = 0x04, kSprX = 0x08, kSprY = 0x0A, kSprW = 0x0C, kSprH = 0x0E;
constexpr int32_t kSprScaleX = 0x10, kSprScaleY = 0x12, kSpr14 = 0x14, kSprFirstRow = 0x16, kSprFlags = 0x18;

constexpr int32_t record(int32_t k) {
    return hud_layout + HudRecord::size * k;
}

inline void set_record(uint8_t* rdram, int32_t k, int32_t x, int32_t y, int32_t kind, int32_t visible) {
    MEM_H(HudRecord::x, record(k)) = x;
    MEM_H(HudRecord::y, record(k)) = y;
    MEM_B(HudRecord::kind, record(k)) = kind;
    MEM_B(HudRecord::visible, record(k)) = visible;
}

inline void show(uint8_t* rdram, int32_t k, int32_t visible) {
    MEM_B(HudRecord::visible, record(k)) = visible;
}

// A digit record at (x, y): a 1 two pixels right, the digit's image.
inline void digit_record(uint8_t* rdram, int32_t rec, int32_t x, int32_t y, uint32_t digit, int32_t images) {
    MEM_H(HudRecord::x, rec) = digit == 1 ? x + 2 : x;
    MEM_H(HudRecord::y, rec) = y;
    MEM_B(HudRecord::kind, rec) = MEM_BU(0, ADD32(images, S32(digit)));
    MEM_B(HudRecord::visible, rec) = 1;
}

inline void call_rect(uint8_t* __restrict rdram, zrv_context* __restrict ctx, zrv_func_t* f, int32_t x, int32_t y, int32_t w, int32_t h,
                      int32_t colour, int32_t extra) {
    ctx->r4 = x;
    ctx->r5 = y;
    ctx->r6 = w;
    ctx->r7 = h;
    MEM_W(0x10, ctx->r29) = colour;
    MEM_W(0x14, ctx->r29) = extra;
    f(rdram, ctx);
}

// A second bar (38 x 4 frame, fill of second_bar * 80 / 100) or a health
// bar (132 x 8 frame, fill of shown_health * 80 / 100); side 2's grow
// leftward from x.
void draw_bar(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t x, int32_t y, int32_t kind) {
    const bool health = kind >= 254;
    const int32_t side = (kind & 1) ? 0 : 1;
    const int32_t v = MEM_HU(0, health ? kShownHealth[side] : kSecondBar[side]);
    const int32_t w = v * 80 / 100;
    if (health) {
        call_rect(rdram, ctx, func_800849E8, side ? x - 132 : x + 1, y + 1, 132, 8, kFrameColour, 128);
        if (v != 0) {
            call_rect(rdram, ctx, func_800847D0, side ? x - w : x + 1, y + 1, w, 7, kHealthColour, 0);
        }
    } else {
        call_rect(rdram, ctx, func_800849E8, side ? x - 38 : x, y, 38, 4, kFrameColour, 128);
        if (v != 0) {
            call_rect(rdram, ctx, func_800847D0, side ? x - w : x, y, w, 3, kSecondColour, 0);
        }
    }
}

// The image record of a record of kind 1-251, and the palette buffer of
// the sprite.
int32_t image_of(uint8_t* rdram, int32_t kind) {
    if (kind < 250) {
        return MEM_W(0, ADD32(kImages, kind * 4));
    }
    const int32_t side = kind == 251 ? 0 : 1;
    const int32_t n = MEM_HU(0, kSideImage[side]);
    const int32_t object = MEM_W(0, kSideObject[side]);
    if (n == kSideImageWithPalette && object != 0) {
        static constexpr int32_t kKindPalettes[] = {int32_t(0x80169BF8), int32_t(0x80169BE2), int32_t(0x80169BEC)};
        const int32_t k = MEM_HU(0x38, object);
        if (k >= 15 && k <= 17) {
            MEM_W(kSprPalette, hud_sprite) = ADD32(palette_buffers, MEM_HU(0, kKindPalettes[k - 15]) << 9);
        }
    }
    return MEM_W(0, ADD32(kSideImages, n * 4));
}

}  // namespace

// Fills the layout table with its fixed positions; the HUD is not ready
// during the fill.
ZRV_FUNC void func_80002FE0(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    MEM_H(0, hud_ready) = 0;
    set_record(rdram, 0, 21, 53, 1, 0);
    set_record(rdram, 1, 36, 53, 1, 0);
    set_record(rdram, 2, 288, 53, 1, 0);
    set_record(rdram, 3, 273, 53, 1, 0);
    set_record(rdram, 4, 0, 0, 0, 0);
    set_record(rdram, 5, 0, 0, 0, 0);
    set_record(rdram, 6, 149, 23, 26, 1);
    set_record(rdram, 7, 160, 23, 26, 1);
    for (int32_t i = 0; i < 3; ++i) {
        set_record(rdram, 8 + i, 18 + 10 * i, 26, 6, 1);
        set_record(rdram, 11 + i, 282 + 10 * i, 26, 6, 1);
    }
    set_record(rdram, 14, 18, 39, 2, 1);
    set_record(rdram, 15, 165, 39, 3, 1);
    for (int32_t side = 0; side < 2; ++side) {
        const int32_t h = MEM_HU(0, kHealth[side]);
        set_record(rdram, 16 + side, side ? 298 : 18, 39, side ? 254 : 255, h < 2 ? 2 : h);
    }
    set_record(rdram, 18, 19, 48, 253, 1);
    set_record(rdram, 19, 298, 48, 252, 1);
    set_record(rdram, 20, 24, 40, 251, 1);
    set_record(rdram, 21, MEM_H(0, ADD32(kSide2ImageX, MEM_HU(0, kSideImage[1]) << 1)), 40, 250, 1);
}

// Markers: a count of 0 hides both of a side's, 1 shows the first, 2 both.
ZRV_FUNC void func_80003520(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    for (int32_t side = 0; side < 2; ++side) {
        const int32_t first = 2 * side;
        switch (MEM_HU(0, marker_count[side])) {
            case 0: show(rdram, first, 0); show(rdram, first + 1, 0); break;
            case 1: show(rdram, first, 1); show(rdram, first + 1, 0); break;
            case 2: show(rdram, first, 1); show(rdram, first + 1, 1); break;
            default: break;
        }
    }
}

ZRV_FUNC void func_80003700(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    ctx->r2 = 5;
}

ZRV_FUNC void func_800035E4(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {}

// Counter labels: a played side's label beside its counter, another side's
// fixed label in place of its hidden digits; then process 12, when there
// is one, restarts at 0x8003AB3C.
ZRV_FUNC void func_800035EC(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    using Frame = StackFrame<0x18, 0>;
    Frame::enter(rdram, ctx);
    for (int32_t side = 0; side < 2; ++side) {
        const int32_t label = side ? 4 : 5, digits = side ? 11 : 8;
        if (MEM_HU(0, kSideState[side]) == 1) {
            set_record(rdram, label, side ? 240 : 41, 28, 16, 1);
        } else {
            show(rdram, digits, 0);
            show(rdram, digits + 1, 0);
            show(rdram, digits + 2, 0);
            func_80003700(rdram, ctx);
            set_record(rdram, label, side ? 226 : 18, 26, S32(ctx->r2), 1);
        }
    }
    ctx->r4 = kScoreProcess;
    ctx->r5 = 0xFFFF;
    func_8005A614(rdram, ctx);
    if (ctx->r2 != 0) {
        ctx->r4 = ctx->r2;
        ctx->r5 = S64(kScoreRoutine);
        func_8006D3B4(rdram, ctx);
    }
    Frame::leave(rdram, ctx);
}

// Writes a0 (0..999) into the three records at a1 from x a2 at y a3: the
// hundreds only from 100 on, the tens always, then the units, 10 apart.
ZRV_FUNC void func_800032F8(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    const uint32_t value = U32(ctx->r4) & 0xFFFF;
    int32_t rec = S32(ctx->r5), x = S32(ctx->r6);
    const int32_t y = S32(ctx->r7);
    for (int32_t i = 0; i < 3; ++i) {
        MEM_B(HudRecord::visible + HudRecord::size * i, rec) = 0;
    }
    if (value >= 100) {
        digit_record(rdram, rec, x, y, value / 100, hud_digit_glyphs);
        x += 10;
    }
    rec = ADD32(rec, 6);
    digit_record(rdram, rec, x, y, value / 10 % 10, hud_digit_glyphs);
    digit_record(rdram, ADD32(rec, 6), x + 10, y, value % 10, hud_digit_glyphs);
}

// Counters of the played sides, and their labels' positions.
ZRV_FUNC void func_80003238(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    using Frame = StackFrame<0x18, 0>;
    Frame::enter(rdram, ctx);
    for (int32_t side = 0; side < 2; ++side) {
        if (MEM_HU(0, kSideState[side]) != 1) {
            continue;
        }
        ctx->r4 = MEM_HU(0, kSideCounter[side]);
        ctx->r5 = record(side ? 11 : 8);
        ctx->r6 = side ? 271 : 54;
        ctx->r7 = 26;
        func_800032F8(rdram, ctx);
        const int32_t label = record(side ? 4 : 5);
        MEM_H(HudRecord::y, label) = 26;
        MEM_H(HudRecord::x, label) = side == 0 ? 18 : MEM_HU(0, kSideCounter[1]) > 100 ? 226 : 236;
    }
    Frame::leave(rdram, ctx);
}

// Record a0 shows middle digit a3 at (a1, a2).
ZRV_FUNC void func_800034BC(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    digit_record(rdram, S32(ctx->r4), S32(ctx->r5), S32(ctx->r6), U32(ctx->r7) & 0xFFFF, kMiddleDigits);
}

// The bar edges of side 2.
ZRV_FUNC void func_80003780(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    MEM_H(0, kHealthEdge) = 332 - MEM_HU(0, kShownHealth[1]);
    MEM_H(0, kSecondEdge) = 308 - MEM_HU(0, kSecondBar[1]);
}

// Full health and second bars on both sides.
ZRV_FUNC void func_8000370C(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    for (int32_t side = 0; side < 2; ++side) {
        MEM_H(0, kHealth[side]) = kFullHealth;
        MEM_H(0, kShownHealth[side]) = kFullHealth;
        MEM_H(0, kSecondBar[side]) = kFullSecond;
        MEM_H(0, kSecondMirror[side]) = kFullSecond;
    }
    func_80003780(rdram, ctx);
}

// The HUD's set-up: the layout, markers, labels, counters and the middle
// display's two digits.
ZRV_FUNC void func_8000419C(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    using Frame = StackFrame<0x18, 0>;
    Frame::enter(rdram, ctx);
    func_80002FE0(rdram, ctx);
    MEM_H(0, hud_ready) = 1;
    func_80003520(rdram, ctx);
    func_800035EC(rdram, ctx);
    func_80003238(rdram, ctx);
    ctx->r4 = record(7);
    ctx->r5 = 160;
    ctx->r6 = 23;
    ctx->r7 = MEM_HU(0, clock_units);
    func_800034BC(rdram, ctx);
    ctx->r4 = record(6);
    ctx->r5 = 149;
    ctx->r6 = 23;
    ctx->r7 = MEM_HU(0, round_stage);
    func_800034BC(rdram, ctx);
    Frame::leave(rdram, ctx);
}

// Draws every visible record (images through the HUD sprite, bars as
// frames and fills), then steps the side meters when the game state lets
// them run, else clears them.
ZRV_FUNC void func_80003BE4(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    using Frame = StackFrame<0x28, 2>;
    Frame::enter(rdram, ctx);
    MEM_H(kSprScaleX, hud_sprite) = 256;
    MEM_H(kSprScaleY, hud_sprite) = 256;
    MEM_H(kSpr14, hud_sprite) = 0;
    MEM_H(kSprFirstRow, hud_sprite) = 0;
    for (ctx->r16 = 0; S32(ctx->r16) < kRecords; ctx->r16 = ADD32(ctx->r16, 1)) {
        const int32_t rec = record(S32(ctx->r16));
        if (MEM_BU(HudRecord::visible, rec) == 0) {
            continue;
        }
        const int32_t x = MEM_H(HudRecord::x, rec), y = MEM_H(HudRecord::y, rec), kind = MEM_BU(HudRecord::kind, rec);
        MEM_H(kSprX, hud_sprite) = x;
        MEM_H(kSprY, hud_sprite) = y;
        MEM_W(kSprPalette, hud_sprite) = ADD32(palette_buffers, MEM_HU(0, hud_palette_slot) << 9);
        if (kind == 0) {
            continue;
        }
        if (kind >= 252) {
            draw_bar(rdram, ctx, x, y, kind);
            continue;
        }
        ctx->r17 = image_of(rdram, kind);
        ctx->r4 = MEM_W(SpriteFrame::image, ctx->r17);
        ctx->r5 = S64(unpack_option);
        func_80081C4C(rdram, ctx);
        MEM_W(kSprImage, hud_sprite) = S32(ctx->r2);
        MEM_H(kSprW, hud_sprite) = MEM_H(SpriteFrame::width, ctx->r17);
        MEM_H(kSprH, hud_sprite) = MEM_H(SpriteFrame::height, ctx->r17);
        MEM_H(kSprFlags, hud_sprite) = MEM_BU(HudRecord::kind, record(S32(ctx->r16))) == 3 ? 16 : 0;
        func_80085FA0(rdram, ctx);
    }
    if (MEM_HU(0, gfx_heap_end) != 0 && MEM_HU(0, kMeterSwitchB) != 0 && MEM_HU(0, mode_flag) == 0) {
        ctx->r4 = 0;
        func_800039D0(rdram, ctx);
        ctx->r4 = 1;
        func_800039D0(rdram, ctx);
    } else {
        func_80003BA0(rdram, ctx);
    }
    Frame::leave(rdram, ctx);
}
