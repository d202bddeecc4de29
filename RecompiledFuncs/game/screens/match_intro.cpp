// The intro before a match between two players: both characters' pictures
// sliding in from the sides, the versus counter, the corner emblems, the
// title, and the code entry's 208 ticks.
#include "game/common/game_addresses.h"
#include "game/common/game_data.h"
#include "game/common/guest_calls.h"
#include "game/common/match_globals.h"
#include "game/common/process_calls.h"
#include "game/common/stack_frame.h"
#include "game/screens/screen_sprites.h"
#include "recompiled/funcs.h"

using namespace recompiled::game;
using namespace recompiled::game::match;
using namespace recompiled::game::data;

namespace {

constexpr int32_t kPictures = int32_t(0x800A6080);
constexpr int32_t kPictureGraphics = int32_t(0x800A60F8);
constexpr int32_t kPictureBanks = int32_t(0x800A6170);
constexpr int32_t kBank2 = int32_t(0x8033F060);
constexpr int32_t kDigitBlock = int32_t(0x803F1880);
constexpr int32_t kDigitFrames = int32_t(0x803F1694);
constexpr int32_t kEmblemBlock = int32_t(0x803F16C0);
constexpr int32_t kEmblemScript = int32_t(0x803F15F8);
constexpr int32_t kCaptionBlock = int32_t(0x803F1870);
constexpr int32_t kIntroPhase = 9;
constexpr int32_t kIntroStage = 35;
constexpr int32_t kIntroTicks = 208;
constexpr int32_t kCodeEntry = 0x22;
constexpr int32_t kSlideSpeed = 314572;  // 4.8 pixels a tick

// Process words.
constexpr int32_t kScript = 0x41C;
constexpr int32_t kValue = 0x420;
constexpr int32_t kNextX = 0x42C;
constexpr int32_t kDigitSlots[3] = {0x440, 0x41C, 0x418};

// The guest's divide check (its divisors here are constants).
int32_t divide(int32_t a, int32_t b, uint32_t at) {
    if (b == 0) {
        do_break(at);
    }
    return a / b;
}

void sound(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t n) {
    call2(rdram, ctx, func_800054A8, n, 0);
}

void start(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t id, int32_t entry) {
    call2(rdram, ctx, func_8005A380, id, entry);
}

// A sprite of the screen in the main list; it is the process's owner.
int32_t sprite(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t block, int32_t x, int32_t y, int32_t image = 0) {
    const int32_t o = screen_sprites::create(rdram, ctx, block, panel_graphics, image);
    MEM_H(0x14, o) = x;
    MEM_H(0x18, o) = y;
    call2(rdram, ctx, func_8000126C, o, object_list);
    return o;
}

// The own script at `script` runs to its end, `ticks` a step.
void run_script(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t script, int32_t ticks) {
    MEM_W(kScript, current_process(rdram)) = script;
    call1(rdram, ctx, func_8000E59C, ticks);
}

// The picture parts of character c for `side` from bank `bank`.
void picture(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t c, int32_t bank, int32_t side) {
    const int32_t record = MEM_W(4 * c, kPictures);
    const int32_t graphics = MEM_W(4 * c, kPictureGraphics);
    for (int32_t e = ADD32(record, 8); MEM_W(0, e) != 0; e = ADD32(e, 8)) {
        ctx->r29 = ADD32(ctx->r29, -0x18);
        MEM_W(0x10, ctx->r29) = MEM_H(4 * side + 2, record);
        MEM_W(0x14, ctx->r29) = side;
        ctx->r4 = graphics;
        ctx->r5 = bank;
        ctx->r6 = e;
        ctx->r7 = MEM_H(4 * side, record);
        func_80032EEC(rdram, ctx);
        ctx->r29 = ADD32(ctx->r29, 0x18);
    }
}

uint32_t bank_number(uint8_t* rdram, int32_t c) {
    return MEM_BU(c, kPictureBanks);
}

}  // namespace

// The intro screen; when one player plays outside the title sequence the
// one-player screen stands in for it.
ZRV_FUNC void func_80032550(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    if (MEM_HU(0, game_state) != 1) {
        func_8003A09C(rdram, ctx);
        if (S32(ctx->r2) == 1) {
            func_80012300(rdram, ctx);
            StackFrame<0x18, 0>::leave(rdram, ctx);
            return;
        }
        MEM_HU(0, game_state) = kIntroPhase;
    }
    func_8006D380(rdram, ctx);
    MEM_HU(0, fade_colour) = 0;
    MEM_HU(0, scene_number) = kIntroStage;
    call1(rdram, ctx, func_800090CC, stage_data);
    func_800097A4(rdram, ctx);
    MEM_W(0, backdrop) = plain_backdrop;
    call1(rdram, ctx, func_80005BD0, 27);
    MEM_HU(0, screen_ready) = 0;
    call1(rdram, ctx, func_80093DF0, 1);
    func_80005630(rdram, ctx);
    start(rdram, ctx, 0x100, int32_t(0x80032C18));
    start(rdram, ctx, 0x100, int32_t(0x80032BC8));
    start(rdram, ctx, 0x100, int32_t(0x8003283C));
    start(rdram, ctx, 0x100, int32_t(0x800326D0));
    start(rdram, ctx, kCodeEntry, int32_t(0x8003312C));
    sleep_ticks(rdram, ctx, 1);
    call1(rdram, ctx, func_80002184, 0);
    func_80032D08(rdram, ctx);
    sound(rdram, ctx, 176);
    sleep_ticks(rdram, ctx, kIntroTicks);
    call2(rdram, ctx, func_8005A570, kCodeEntry, 0xFFFF);
    sleep_ticks(rdram, ctx, 4);
    func_8006D2FC(rdram, ctx);
    func_8006C810(rdram, ctx);
    sleep_ticks(rdram, ctx, 8);
    StackFrame<0x18, 0>::leave(rdram, ctx);
}

// Process 0x100: the two title parts, each animated to its end.
ZRV_FUNC void func_800326D0(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    sprite(rdram, ctx, int32_t(0x803F1718), 136, 72);
    run_script(rdram, ctx, int32_t(0x803F161C), 2);
    sprite(rdram, ctx, int32_t(0x803F17B8), 168, 72);
    run_script(rdram, ctx, int32_t(0x803F1654), 2);
    func_8005A69C(rdram, ctx);
}

// Process 0x100: the caption and the versus counter (999 at most) in
// centred digits, the leading zeros left out.
ZRV_FUNC void func_8003283C(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    const int32_t caption = screen_sprites::create(rdram, ctx, kCaptionBlock, panel_graphics);
    MEM_H(0x18, caption) = 14;
    call2(rdram, ctx, func_8006C9F8, caption, 159);
    call2(rdram, ctx, func_8000126C, caption, object_list);
    int32_t p = current_process(rdram);
    const int32_t v = MEM_HU(0, versus_counter) >= 1000 ? 999 : MEM_HU(0, versus_counter);
    MEM_W(kValue, p) = v;
    const int32_t h = divide(v, 100, 0x800328E4);
    const int32_t t = divide(v % 100, 10, 0x80032910);
    const int32_t o = v % 10;
    const int32_t digits[3] = {h, t, o};
    const int n = h != 0 ? 3 : t != 0 ? 2 : 1;
    int32_t objects[3] = {0, 0, 0};
    int32_t width = 0;
    for (int k = 0; k < n; ++k) {
        call1(rdram, ctx, func_80032B00, digits[3 - n + k]);
        p = current_process(rdram);
        objects[k] = MEM_W(GameProcess::owner, p);
        MEM_W(kDigitSlots[k], p) = objects[k];
        width += MEM_H(0x4A, objects[k]);
    }
    MEM_W(kNextX, p) = 159 - width / 2;
    for (int k = 0; k < n; ++k) {
        MEM_H(0x14, objects[k]) = MEM_W(kNextX, p);
        MEM_W(kNextX, p) += MEM_H(0x4A, objects[k]);
    }
    func_8005A69C(rdram, ctx);
}

// a0 = digit: a digit object at (160, 34) showing its frame; it is the
// process's owner.
ZRV_FUNC void func_80032B00(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    using Frame = StackFrame<0x20, 1>;
    Frame::enter(rdram, ctx);
    ctx->r16 = ctx->r4 & 0xFFFF;
    const int32_t o = sprite(rdram, ctx, kDigitBlock, 160, 34);
    call3(rdram, ctx, func_8000E61C, 1, MEM_W(4 * S32(ctx->r16), kDigitFrames), MEM_HU(0x50, o));
    Frame::leave(rdram, ctx);
}

// Process 0x100: the right emblem, mirrored, animated to its end.
ZRV_FUNC void func_80032BC8(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    call2(rdram, ctx, func_80032C60, 253, 4);
    call1(rdram, ctx, func_8000E564, S32(ctx->r2));
    run_script(rdram, ctx, kEmblemScript, 6);
    func_8005A69C(rdram, ctx);
}

// Process 0x100: the left emblem, animated to its end.
ZRV_FUNC void func_80032C18(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    call2(rdram, ctx, func_80032C60, -2, 4);
    run_script(rdram, ctx, kEmblemScript, 6);
    func_8005A69C(rdram, ctx);
}

// a0 = x, a1 = y: an emblem object there; v0 = the object.
ZRV_FUNC void func_80032C60(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    using Frame = StackFrame<0x20, 2>;
    Frame::enter(rdram, ctx);
    ctx->r16 = int16_t(ctx->r4);
    ctx->r17 = int16_t(ctx->r5);
    ctx->r2 = sprite(rdram, ctx, kEmblemBlock, S32(ctx->r16), S32(ctx->r17), kDigitBlock);
    Frame::leave(rdram, ctx);
}

// Both players' pictures (one bank load when their banks agree), sliding
// for 27 ticks.
ZRV_FUNC void func_80032D08(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    call1(rdram, ctx, func_80005650, 387);
    MEM_HU(0, countdown_done) = 1;
    call1(rdram, ctx, func_80032E38, MEM_HU(0, choice_p1));
    const int32_t c2 = MEM_HU(0, choice_p2);
    int32_t bank = colour_area;
    if (bank_number(rdram, c2) != bank_number(rdram, MEM_HU(0, choice_p1))) {
        bank = kBank2;
        call2(rdram, ctx, func_80005E28, bank_number(rdram, c2), kBank2);
    }
    picture(rdram, ctx, c2, bank, 1);
    MEM_HU(0, countdown_done) = 0;
    sleep_ticks(rdram, ctx, 27);
    MEM_HU(0, countdown_done) = 1;
    StackFrame<0x18, 0>::leave(rdram, ctx);
}

// a0 = character: player 1's picture from the first bank.
ZRV_FUNC void func_80032E38(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    using Frame = StackFrame<0x20, 1>;
    Frame::enter(rdram, ctx);
    ctx->r16 = ctx->r4 & 0xFFFF;
    call2(rdram, ctx, func_80005E28, bank_number(rdram, S32(ctx->r16)), colour_area);
    picture(rdram, ctx, S32(ctx->r16), colour_area, 0);
    Frame::leave(rdram, ctx);
}

// a0 = graphics, a1 = bank, a2 = part entry, a3 = x parameter, sp+0x10 =
// y parameter, sp+0x14 = side: one picture part, placed, moving in from
// its side (player 2's mirrored, with the alternate palette when both
// play the same character).
ZRV_FUNC void func_80032EEC(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    // s0 = the entry, s1 = x, s2 = y, s3 = side.
    using Frame = StackFrame<0x28, 4>;
    const int32_t y = MEM_W(0x10, ctx->r29), side = MEM_W(0x14, ctx->r29);
    Frame::enter(rdram, ctx);
    ctx->r16 = ctx->r6;
    ctx->r17 = int16_t(ctx->r7);
    ctx->r18 = int16_t(y);
    ctx->r19 = side;
    const int32_t entry = S32(ctx->r16);
    MEM_W(kScript, current_process(rdram)) = entry;
    const int32_t b = MEM_W(0, MEM_W(0, entry));
    if (MEM_W(0, b) >= 0) {
        MEM_W(0, b) = ADD32(MEM_W(0, b), S32(ctx->r5));
    }
    call2(rdram, ctx, func_8006DA14, S32(ctx->r4), 0);
    const int32_t o = MEM_W(GameProcess::owner, current_process(rdram));
    const bool second = ctx->r19 == 1;
    if (second && MEM_HU(0, choice_p1) == MEM_HU(0, choice_p2) && MEM_W(4, S32(ctx->r16)) != 0) {
        call2(rdram, ctx, func_8006D5DC, MEM_W(4, S32(ctx->r16)), o);
    }
    const int32_t x = divide(S32(ctx->r17) * 80, 100, 0x80032FE4);
    MEM_H(0x18, o) = divide(S32(ctx->r18) * 85, 100, 0x80033014);
    if (second) {
        call1(rdram, ctx, func_8000E374, o);
        MEM_H(0x14, o) = x + 140;
        MEM_W(0x0C, o) = -kSlideSpeed;
    } else {
        MEM_H(0x14, o) = x - 140;
        MEM_W(0x0C, o) = kSlideSpeed;
    }
    MEM_H(0x1C, o) = 0;
    MEM_W(0x24, o) |= 1;
    MEM_HU(0x30, o) = 0;
    call2(rdram, ctx, func_8000126C, o, object_list);
    Frame::leave(rdram, ctx);
}
