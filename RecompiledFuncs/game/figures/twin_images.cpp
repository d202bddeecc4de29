// A fighter action with an extra animation set: an effect of two images
// built from one frame, one placed beside the fighter and nudged into
// place, the other laid over it, both then stepped frame by frame.
#include "game/common/game_addresses.h"
#include "game/common/game_data.h"
#include "game/common/guest_calls.h"
#include "game/common/stack_frame.h"
#include "game/effects/piece_steps.h"
#include "game/moves/move_steps.h"
#include "recompiled/funcs.h"

using namespace recompiled::game;
using namespace recompiled::game::data;
namespace st = recompiled::game::steps;

namespace {

constexpr int32_t kProcFirstImage = 0x3D4;
constexpr int32_t kProcSecondImage = 0x440;
constexpr int32_t kProcFighter = 0x444;

void step_object(uint8_t* __restrict rdram, zrv_context* __restrict ctx, gpr object) {
    call1(rdram, ctx, func_8000E20C, object);
}

}  // namespace

ZRV_FUNC void func_8001E664(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    func_80026E34(rdram, ctx);
    st::own_sound(rdram, ctx, 10);
    MEM_W(kProcFighter, st::current(rdram)) = st::own_object(rdram);
    func_8001F158(rdram, ctx);
    st::opponent_runs(rdram, ctx, int32_t(0x8002719C));
    st::sleep(rdram, ctx, 48);
    st::select_animation(rdram, ctx, 1, 14);
    func_8000D244(rdram, ctx);
    call1(rdram, ctx, func_8000D408, st::own_object(rdram));

    // One frame step of the second display object, then moved by (14, 22).
    const gpr self = st::current(rdram);
    const gpr kept_object = MEM_W(GameProcess::owner, self), kept_script = MEM_W(GameProcess::anim_cursor, self);
    const gpr second = MEM_W(0x3D0, self);
    MEM_W(GameProcess::owner, self) = second;
    MEM_W(GameProcess::anim_cursor, self) = ADD32(MEM_W(GameProcess::anim_cursor, self), 12);
    step_object(rdram, ctx, second);
    st::move_by(rdram, ctx, second, 14, 22);
    MEM_W(GameProcess::owner, self) = kept_object;
    MEM_W(GameProcess::anim_cursor, self) = kept_script;

    st::start_process(rdram, ctx, 513, int32_t(0x8001E788));
    st::sleep(rdram, ctx, 24);
    st::opponent_runs(rdram, ctx, int32_t(0x80025E80));
    st::sleep(rdram, ctx, 96);
    func_80026FC4(rdram, ctx);
    func_8006D628(rdram, ctx);
}

// The effect: images A and B from the first frame of animation 0 of ROM
// file 24. The object maker makes each new image the process's object, so
// B is the one placed and nudged; A is then laid over B and both show the
// same frame until the section ends.
ZRV_FUNC void func_8001E788(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    using Frame = StackFrame<0x18, 0>;
    Frame::enter(rdram, ctx);
    const gpr fighter = st::own_object(rdram);
    const gpr image_data = MEM_W(0x5C, fighter), kept_base = MEM_W(0x58, fighter);
    call2(rdram, ctx, func_80006138, 24, st::side_of(rdram, fighter));
    const gpr loaded = ctx->r2;
    MEM_W(0x58, fighter) = loaded;
    st::sound(rdram, ctx, 31);
    MEM_W(kProcFighter, st::current(rdram)) = fighter;
    st::select_animation(rdram, ctx, 0, 0);
    const gpr frame = ADD32(loaded, MEM_W(0, MEM_W(GameProcess::anim_cursor, st::current(rdram))));
    const gpr a = pieces::object_from_frame(rdram, ctx, frame, image_data, loaded);
    MEM_W(kProcFirstImage, st::current(rdram)) = a;
    const gpr b = pieces::object_from_frame(rdram, ctx, frame, image_data, loaded);
    call2(rdram, ctx, func_8006E02C, b, MEM_W(kProcFighter, st::current(rdram)));
    MEM_H(0x1C, b) = 100;
    st::move_by(rdram, ctx, b, 9, 12);
    pieces::insert(rdram, ctx, b);
    MEM_W(0x58, fighter) = kept_base;

    st::to_marker(rdram, ctx, 4);
    call2(rdram, ctx, func_8001EA74, -12, -13);
    call2(rdram, ctx, func_8001EA74, -12, -13);
    st::to_marker(rdram, ctx, 4);
    st::view_shake(rdram, ctx, 8, 13);

    gpr self = st::current(rdram);
    const gpr second = MEM_W(GameProcess::owner, self);
    MEM_W(kProcSecondImage, self) = second;
    const gpr first = MEM_W(kProcFirstImage, self);
    MEM_W(GameProcess::owner, self) = first;
    pieces::insert(rdram, ctx, first);
    func_8001EACC(rdram, ctx);
    MEM_W(GameProcess::anim_cursor, self) = ADD32(MEM_W(GameProcess::anim_cursor, self), -4);
    MEM_W(0x14, first) = MEM_W(0x14, second);
    MEM_W(0x18, first) = MEM_W(0x18, second);
    MEM_H(0x1C, first) = MEM_H(0x1C, second);
    MEM_H(0x50, first) = MEM_HU(0x50, second);
    call1(rdram, ctx, func_8000E564, first);
    st::move_by(rdram, ctx, first, -36, 0);
    do {
        func_8001EACC(rdram, ctx);
        st::sleep(rdram, ctx, 4);
        self = st::current(rdram);
    } while (MEM_W(0, MEM_W(GameProcess::anim_cursor, self)) != 0);
    pieces::release(rdram, ctx, MEM_W(kProcFirstImage, self));
    pieces::release(rdram, ctx, MEM_W(kProcSecondImage, self));
    func_8005A69C(rdram, ctx);
}

// a0 = dx, a1 = dy: the process's object moved and stepped; 4 ticks.
ZRV_FUNC void func_8001EA74(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    const int32_t dx = int16_t(ctx->r4), dy = int16_t(ctx->r5);
    st::move_by(rdram, ctx, st::own_object(rdram), dx, dy);
    step_object(rdram, ctx, st::own_object(rdram));
    st::sleep(rdram, ctx, 4);
}

// One frame step of the process's object, and the same frame on the
// object in +0x440.
ZRV_FUNC void func_8001EACC(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    step_object(rdram, ctx, st::own_object(rdram));
    const gpr self = st::current(rdram);
    MEM_W(GameProcess::anim_cursor, self) = ADD32(MEM_W(GameProcess::anim_cursor, self), -4);
    const gpr kept = MEM_W(GameProcess::owner, self);
    MEM_W(GameProcess::owner, self) = MEM_W(kProcSecondImage, self);
    step_object(rdram, ctx, MEM_W(kProcSecondImage, self));
    MEM_W(GameProcess::owner, self) = kept;
}
