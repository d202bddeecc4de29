// The side meters: the drawn value follows what other code accumulates, a
// partly full meter shows as an image revealed from the bottom, and a full
// one starts a burst process that raises the level setting for its
// animation and empties the meter.
#include "game/common/game_addresses.h"
#include "game/common/game_data.h"
#include "game/common/process_calls.h"
#include "game/common/stack_frame.h"
#include "recompiled/funcs.h"

using namespace recompiled::game;
using namespace recompiled::game::data;

namespace {

constexpr int32_t kDrawn = int32_t(0x801699B4);
constexpr int32_t kMeterX = int32_t(0x801699C4);
constexpr int32_t kMeterY = int32_t(0x80169A20);
constexpr int32_t kMeterImage = int32_t(0x800F0ACC);  // packed image, height +4, width +6
constexpr int32_t kBurstScript = int32_t(0x800F0AB0);
constexpr int32_t kSideObject[] = {fighter_object_p1, fighter_object_p2};
constexpr int32_t kSideProcess[] = {fighter_process_p1, fighter_process_p2};
constexpr int32_t kFull = 0x5100;
constexpr int32_t kRows = 81;
constexpr int32_t kBurstRoutine = 56;
constexpr int32_t kBurstSound = 153;
constexpr int32_t kBurstSpeed = 734003;  // 16.16, outward
constexpr int32_t kProcSide = 0x440;  // the burst's side, then its repetitions
constexpr int32_t kNoLevelRaise = 1;  // bit of the side process's +0x3FA

inline int32_t at(int32_t base, uint64_t side) {
    return ADD32(base, S32(U32(side) << 1));
}

}  // namespace

// Both sides idle and empty.
ZRV_FUNC void func_80003BA0(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    for (int32_t side = 0; side < 2; ++side) {
        MEM_H(0, at(meter_busy, side)) = 0;
        MEM_H(0, at(kDrawn, side)) = 0;
        MEM_H(0, at(meter_value, side)) = 0;
    }
}

// One meter step of side a0: unless a burst runs, the drawn value takes the
// accumulated one; a full meter starts a burst unless bursts are blocked;
// one of 256 or more is drawn with its top rows cut.
ZRV_FUNC void func_800039D0(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    using Frame = StackFrame<0x20, 1>;
    Frame::enter(rdram, ctx);
    ctx->r16 = ctx->r4 & 0xFFFF;
    if (MEM_HU(0, at(meter_busy, ctx->r16)) != 0) {
        Frame::leave(rdram, ctx);
        return;
    }
    MEM_H(0, at(kDrawn, ctx->r16)) = MEM_H(0, at(meter_value, ctx->r16));
    if (MEM_H(0, at(kDrawn, ctx->r16)) >= kFull && MEM_HU(0, meter_burst_block) == 0) {
        MEM_H(0, at(meter_busy, ctx->r16)) = 1;
        MEM_H(0, at(kDrawn, ctx->r16)) = 0;
        MEM_H(0, at(meter_value, ctx->r16)) = 0;
        ctx->r4 = ctx->r16 == 0 ? 55 : 56;
        ctx->r5 = S64(S32(0x800037B8));
        func_8005A380(rdram, ctx);
        MEM_W(kProcSide, ctx->r2) = S32(ctx->r16);
        ctx->r4 = kBurstRoutine;
        func_8002A820(rdram, ctx);
        MEM_W(GameProcess::palette, ctx->r2) = S32(ctx->r16);
        MEM_W(GameProcess::owner, ctx->r2) = MEM_W(0, kSideObject[ctx->r16]);
    }
    ctx->r8 = MEM_H(0, at(kDrawn, ctx->r16));
    if (SIGNED(ctx->r8) >= 256) {
        MEM_W(0x00, hud_sprite) = ADD32(palette_buffers, MEM_HU(0, hud_palette_slot) << 9);
        MEM_H(0x10, hud_sprite) = 256;
        MEM_H(0x12, hud_sprite) = 256;
        MEM_H(0x08, hud_sprite) = MEM_H(0, at(kMeterX, ctx->r16));
        MEM_H(0x0A, hud_sprite) = MEM_H(0, at(kMeterY, ctx->r16));
        MEM_H(0x16, hud_sprite) = kRows - (S32(ctx->r8) >> 8);
        MEM_H(0x18, hud_sprite) = 0;
        ctx->r4 = MEM_W(SpriteFrame::image, kMeterImage);
        ctx->r5 = S64(unpack_option);
        func_80081C4C(rdram, ctx);
        MEM_W(0x04, hud_sprite) = S32(ctx->r2);
        MEM_H(0x0C, hud_sprite) = MEM_H(SpriteFrame::width, kMeterImage);
        MEM_H(0x0E, hud_sprite) = MEM_H(SpriteFrame::height, kMeterImage);
        func_80085FA0(rdram, ctx);
    }
    Frame::leave(rdram, ctx);
}

// The burst of the side in +0x440: the level raised by 2 (unless the
// side's process forbids it), a flying meter image with sound 153 and
// seven runs of its animation, 15 ticks outward, then the level restored
// and the object and process gone.
ZRV_FUNC void func_800037B8(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    // s0 side, s1 remembered level, s2 object.
    using Frame = StackFrame<0x28, 3>;
    Frame::enter(rdram, ctx);
    ctx->r16 = MEM_W(kProcSide, MEM_W(0, process_current));
    MEM_H(0, at(kDrawn, ctx->r16)) = 0;
    ctx->r17 = MEM_HU(0, cpu_level);
    if ((MEM_HU(GameProcess::control_bits, MEM_W(0, kSideProcess[ctx->r16])) & kNoLevelRaise) == 0) {
        ctx->r4 = ADD32(ctx->r17, 2);
        func_8003A9EC(rdram, ctx);
    }
    ctx->r4 = S64(kMeterImage);
    ctx->r5 = S64(unpack_option);
    ctx->r6 = 0;
    ctx->r7 = 0;
    MEM_W(0x10, ctx->r29) = 1;
    func_8006DBC8(rdram, ctx);
    ctx->r18 = ctx->r2;
    MEM_H(GameObject::width, ctx->r18) = MEM_H(SpriteFrame::width, kMeterImage);
    MEM_H(GameObject::height, ctx->r18) = MEM_H(SpriteFrame::height, kMeterImage);
    ctx->r4 = MEM_W(GameObject::create_param, ctx->r18);
    ctx->r5 = MEM_W(SpriteFrame::image, kMeterImage);
    ctx->r6 = MEM_HU(GameObject::resource, ctx->r18);
    ctx->r7 = 1;
    func_80080538(rdram, ctx);
    MEM_H(GameObject::resource, ctx->r18) = S32(ctx->r2);
    MEM_H(0x14, ctx->r18) = MEM_H(0, at(kMeterX, ctx->r16));
    MEM_H(0x18, ctx->r18) = MEM_H(0, at(kMeterY, ctx->r16));
    MEM_W(0x24, ctx->r18) = MEM_W(0x24, ctx->r18) | 1;
    MEM_H(0x30, ctx->r18) = 0x201;
    ctx->r4 = ctx->r18;
    ctx->r5 = S64(text_list);
    func_8000126C(rdram, ctx);
    ctx->r4 = kBurstSound;
    ctx->r5 = 0;
    func_800054A8(rdram, ctx);
    for (MEM_W(kProcSide, MEM_W(0, process_current)) = 7; MEM_W(kProcSide, MEM_W(0, process_current)) != 0;
         MEM_W(kProcSide, MEM_W(0, process_current)) = SUB32(MEM_W(kProcSide, MEM_W(0, process_current)), 1)) {
        ctx->r4 = 8;
        func_8000E13C(rdram, ctx);
        MEM_W(GameProcess::anim_cursor, MEM_W(0, process_current)) = kBurstScript;
        while (MEM_W(0, MEM_W(GameProcess::anim_cursor, MEM_W(0, process_current))) != 0) {
            MEM_H(0, at(meter_busy, ctx->r16)) = 1;
            func_8000E184(rdram, ctx);
            sleep_ticks(rdram, ctx, 1);
        }
    }
    MEM_W(0x0C, ctx->r18) = ctx->r16 == 0 ? -kBurstSpeed : kBurstSpeed;
    MEM_H(0, at(meter_busy, ctx->r16)) = 2;
    sleep_ticks(rdram, ctx, 15);
    MEM_H(0, at(meter_busy, ctx->r16)) = 0;
    ctx->r4 = ctx->r17;
    func_8003A9EC(rdram, ctx);
    ctx->r4 = MEM_HU(0x40, ctx->r18);
    func_80002C14(rdram, ctx);
    ctx->r4 = ctx->r18;
    ctx->r5 = S64(text_list);
    func_80001730(rdram, ctx);
    func_8005A69C(rdram, ctx);
}
