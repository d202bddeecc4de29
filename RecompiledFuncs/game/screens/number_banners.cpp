// A pair of sliding number banners: each a panel with a two-digit number
// in front of it, sliding in from one side, slowing down, waiting and
// sliding back out. A new pair replaces an old one (tag and id 279).
#include "game/common/display_object.h"
#include "game/common/game_addresses.h"
#include "game/common/game_data.h"
#include "game/common/process_calls.h"
#include "game/common/process_restart.h"
#include "game/common/stack_frame.h"
#include "recompiled/funcs.h"

using namespace recompiled::game;
using namespace recompiled::game::data;

namespace {

constexpr int32_t kBannerTag = 279;
constexpr int32_t kFirstPanel = int32_t(0x800F0808);
constexpr int32_t kSecondPanel = int32_t(0x800F0818);
constexpr int32_t kPanelPalette = int32_t(0x800B8E7C);
constexpr int32_t kGlyphTable = int32_t(0x800A1894);
constexpr int32_t kSpeed = 0xC6666;
constexpr int32_t kSlide = int32_t(0x8002D5A4);

// Banner process words.
constexpr int32_t kPanel = 0x418;
constexpr int32_t kOnes = 0x41C;
constexpr int32_t kTens = 0x440;  // the first banner's number before the build
constexpr int32_t kSecondNumber = 0x444;
constexpr int32_t kSide = 0x3CC;
constexpr int32_t kStartSpeed = 0x42C;

// Object fields.
constexpr int32_t kObjStartSpeed = 0x04;

// The banner objects of the current process: panel, ones and, when it is
// another object, tens.
inline int32_t banner_objects(uint8_t* rdram, int32_t out[3]) {
    const int32_t p = current_process(rdram);
    out[0] = MEM_W(kPanel, p);
    out[1] = MEM_W(kOnes, p);
    out[2] = MEM_W(kTens, p);
    return out[2] != out[1] ? 3 : 2;
}

inline void set_speeds(uint8_t* rdram, int32_t speed) {
    int32_t o[3];
    const int32_t n = banner_objects(rdram, o);
    for (int32_t i = 0; i < n; ++i) {
        MEM_W(GameObject::vel_x, o[i]) = speed;
    }
}

// v0 = a screen-fixed object of frame record `frame` with +0x5C `param`
// at (x, y).
inline void fixed_object(uint8_t* __restrict rdram, zrv_context* __restrict ctx, uint64_t frame, int32_t param, uint64_t x, uint64_t y) {
    ctx->r4 = frame;
    ctx->r5 = S64(param);
    ctx->r6 = 0;
    ctx->r7 = 0;
    MEM_W(0x10, ctx->r29) = 1;
    func_8006DBC8(rdram, ctx);
    MEM_H(GameObject::pos_x, ctx->r2) = S32(x);
    MEM_W(GameObject::flags, ctx->r2) = MEM_W(GameObject::flags, ctx->r2) | 1;
    MEM_H(GameObject::pos_y, ctx->r2) = S32(y);
}

}  // namespace

// v0 = a screen-fixed object at (a1, a2) from frame record a3, showing
// digit a0's glyph.
ZRV_FUNC void func_8002D4EC(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    // s0 digit, s1 x, s2 y, s3 the object, s4 the glyph.
    using Frame = StackFrame<0x30, 5>;
    Frame::enter(rdram, ctx);
    ctx->r16 = ctx->r4 & 0xFFFF;
    ctx->r17 = ctx->r5;
    ctx->r18 = ctx->r6;
    fixed_object(rdram, ctx, ctx->r7, digit_param, ctx->r17, ctx->r18);
    ctx->r19 = ctx->r2;
    ctx->r20 = MEM_W(0, ADD32(ADD32(MEM_W(0, kGlyphTable), 0x3C), S32(ctx->r16 << 2)));
    MEM_W(GameObject::image, ctx->r19) = S32(ctx->r20);
    MEM_W(GameObject::frame, ctx->r19) = S32(ctx->r20);
    ctx->r8 = current_process(rdram);
    ctx->r16 = MEM_W(GameProcess::owner, ctx->r8);
    MEM_W(GameProcess::owner, ctx->r8) = S32(ctx->r19);
    ctx->r4 = 0;
    ctx->r5 = ctx->r20;
    ctx->r6 = MEM_HU(GameObject::draw_flags, ctx->r19);
    func_8000E61C(rdram, ctx);
    MEM_W(GameProcess::owner, current_process(rdram)) = S32(ctx->r16);
    ctx->r2 = ctx->r19;
    Frame::leave(rdram, ctx);
}

// Builds a banner at (a0, a1) from panel frame a2 with the digits a3 apart
// from it, showing the stack word at sp + 0x10 (at most 99), at the edge it
// slides in from.
ZRV_FUNC void func_8002D25C(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    // s0 x, s1 y, s2 frame, s3 gap, s4 number, s5 panel.
    using Frame = StackFrame<0x38, 6>;
    const int32_t number = MEM_W(0x10, ctx->r29);
    Frame::enter(rdram, ctx);
    ctx->r16 = ctx->r4;
    ctx->r17 = ctx->r5;
    ctx->r18 = ctx->r6;
    ctx->r19 = ctx->r7;
    ctx->r20 = U32(number) & 0xFFFF;
    if (ctx->r20 > 99) {
        ctx->r20 = 99;
    }
    MEM_W(kTens, current_process(rdram)) = MEM_W(0, object_free_list);
    if (ctx->r20 / 10 != 0) {
        ctx->r4 = ctx->r20 / 10;
        ctx->r5 = ctx->r16;
        ctx->r6 = ctx->r17;
        ctx->r7 = ctx->r18;
        func_8002D4EC(rdram, ctx);
        MEM_W(kTens, current_process(rdram)) = S32(ctx->r2);
    }
    ctx->r4 = ctx->r20 % 10;
    ctx->r5 = ctx->r16;
    ctx->r6 = ctx->r17;
    ctx->r7 = ctx->r18;
    func_8002D4EC(rdram, ctx);
    MEM_W(kOnes, current_process(rdram)) = S32(ctx->r2);
    fixed_object(rdram, ctx, ctx->r18, unpack_option, ctx->r16, ctx->r17);
    ctx->r21 = ctx->r2;
    MEM_H(GameObject::width, ctx->r21) = MEM_H(SpriteFrame::width, ctx->r18);
    MEM_H(GameObject::height, ctx->r21) = MEM_H(SpriteFrame::height, ctx->r18);
    ctx->r4 = MEM_W(GameObject::create_param, ctx->r21);
    ctx->r5 = MEM_W(SpriteFrame::image, ctx->r18);
    ctx->r6 = MEM_HU(GameObject::resource, ctx->r21);
    ctx->r7 = 1;
    func_80080538(rdram, ctx);
    MEM_H(GameObject::resource, ctx->r21) = S32(ctx->r2);
    ctx->r4 = MEM_HU(GameObject::palette, ctx->r21);
    func_80002C14(rdram, ctx);
    ctx->r4 = S64(kPanelPalette);
    func_80002AD8(rdram, ctx);
    MEM_H(GameObject::palette, ctx->r21) = S32(ctx->r2);
    MEM_W(kPanel, current_process(rdram)) = S32(ctx->r21);
    int32_t o[3];
    int32_t n = banner_objects(rdram, o);
    for (int32_t i = 0; i < 3; ++i) {
        MEM_H(GameObject::id, o[i]) = kBannerTag;
    }
    ctx->r8 = kSpeed;
    if (MEM_W(kSide, current_process(rdram)) == 2) {
        MEM_H(GameObject::pos_x, ctx->r21) = -MEM_H(GameObject::frame_w, ctx->r21);
    } else {
        MEM_H(GameObject::pos_x, ctx->r21) = 319;
        ctx->r8 = -kSpeed;
    }
    MEM_W(kStartSpeed, current_process(rdram)) = S32(ctx->r8);
    MEM_H(GameObject::pos_x, o[1]) = MEM_H(GameObject::pos_x, ctx->r21) - MEM_H(GameObject::frame_w, o[1]) - S32(ctx->r19);
    if (n == 3) {
        MEM_H(GameObject::pos_x, o[2]) = MEM_H(GameObject::pos_x, o[1]) - MEM_H(GameObject::frame_w, o[2]);
    }
    for (int32_t i = 0; i < n; ++i) {
        MEM_W(GameObject::vel_x, o[i]) = S32(ctx->r8);
        MEM_W(kObjStartSpeed, o[i]) = S32(ctx->r8);
    }
    for (int32_t i = 0; i < n; ++i) {
        ctx->r4 = o[i];
        ctx->r5 = S64(object_list);
        func_8000126C(rdram, ctx);
    }
    Frame::leave(rdram, ctx);
}

// The first banner of a pair: the old pair gone, the second banner's
// process started, its own banner after 10 ticks, then the slide.
ZRV_FUNC void func_8002D098(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    using Frame = StackFrame<0x20, 0>;
    Frame::enter(rdram, ctx);
    if (MEM_HU(0, script_block) != 0) {
        func_8005A69C(rdram, ctx);
        return;
    }
    ctx->r8 = current_process(rdram);
    MEM_W(kSide, ctx->r8) = MEM_HU(GameObject::id, MEM_W(GameProcess::owner, ctx->r8));
    ctx->r4 = kBannerTag;
    ctx->r5 = 0xFFFF;
    func_8005A570(rdram, ctx);
    ctx->r4 = kBannerTag;
    ctx->r5 = 0xFFFF;
    func_8006D45C(rdram, ctx);
    MEM_H(GameProcess::kind, current_process(rdram)) = kBannerTag;
    ctx->r4 = kBannerTag;
    ctx->r5 = S64(S32(0x8002D188));
    func_8005A380(rdram, ctx);
    MEM_W(kSide, ctx->r2) = MEM_W(kSide, current_process(rdram));
    sleep_ticks(rdram, ctx, 10);
    ctx->r4 = 0;
    ctx->r5 = 90;
    ctx->r6 = S64(kFirstPanel);
    ctx->r7 = 1;
    MEM_W(0x10, ctx->r29) = MEM_W(kTens, current_process(rdram));
    func_8002D25C(rdram, ctx);
    restart_current_process(rdram, ctx, kSlide);
}

// The second banner: its number from +0x444, moved 38 right unless it
// comes from side 2, then the slide.
ZRV_FUNC void func_8002D188(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    using Frame = StackFrame<0x20, 0>;
    Frame::enter(rdram, ctx);
    ctx->r4 = 0;
    ctx->r5 = 77;
    ctx->r6 = S64(kSecondPanel);
    ctx->r7 = 7;
    MEM_W(0x10, ctx->r29) = MEM_W(kSecondNumber, current_process(rdram));
    func_8002D25C(rdram, ctx);
    if (MEM_W(kSide, current_process(rdram)) != 2) {
        int32_t o[3];
        const int32_t n = banner_objects(rdram, o);
        for (int32_t i = 0; i < n; ++i) {
            MEM_H(GameObject::pos_x, o[i]) = MEM_H(GameObject::pos_x, o[i]) + 38;
        }
    }
    restart_current_process(rdram, ctx, kSlide);
}

// The slide: 31 ticks slowing by an eighth a tick, a stop of 77 ticks, 10
// ticks out at the start speed reversed, then the objects and the process
// gone.
ZRV_FUNC void func_8002D5A4(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    using Frame = StackFrame<0x20, 1>;
    Frame::enter(rdram, ctx);
    for (ctx->r16 = 0; S32(ctx->r16) < 31; ctx->r16 = ADD32(ctx->r16, 1)) {
        sleep_ticks(rdram, ctx, 1);
        ctx->r8 = MEM_W(kPanel, current_process(rdram));
        ctx->r9 = MEM_W(GameObject::vel_x, ctx->r8);
        set_speeds(rdram, SUB32(ctx->r9, S32(ctx->r9) >> 3));
    }
    sleep_ticks(rdram, ctx, 2);
    set_speeds(rdram, 0);
    sleep_ticks(rdram, ctx, 75);
    set_speeds(rdram, -MEM_W(kObjStartSpeed, MEM_W(kPanel, current_process(rdram))));
    sleep_ticks(rdram, ctx, 10);
    int32_t o[3];
    const int32_t n = banner_objects(rdram, o);
    for (int32_t i = 0; i < n; ++i) {
        ctx->r4 = MEM_HU(GameObject::palette, o[i]);
        func_80002C14(rdram, ctx);
        ctx->r4 = o[i];
        ctx->r5 = S64(object_list);
        func_80001730(rdram, ctx);
    }
    func_8005A69C(rdram, ctx);
}
