// The debris service: bursts of pieces thrown out of a point from a list
// of descriptors, each piece a process of its own that falls under gravity
// to the floor line and then continues in its descriptor's routine; the
// launch and fall that other pieces share, and three burst routines.
#include "game/common/game_data.h"
#include "game/effects/spark_steps.h"
#include "game/common/game_addresses.h"
#include "game/common/guest_calls.h"
#include "game/moves/move_steps.h"
#include "game/common/process_restart.h"
#include "game/common/stack_frame.h"
#include "recompiled/funcs.h"

using namespace recompiled::game;
using namespace recompiled::game::data;
using recompiled::game::steps::current;
using recompiled::game::steps::sleep;

namespace {

constexpr int32_t kPieceProcess = 276;
constexpr int32_t kPieceEntry = int32_t(0x8002F5D0);
constexpr int32_t kShakeProcess = 259;
constexpr int32_t kShakeEntry = int32_t(0x8002F6F0);
constexpr int32_t debris_routine_table = int32_t(0x800A5C64);
constexpr int32_t kKeepSpeed = 13;
constexpr int32_t kProcRoutineIndex = 0x3CC;
constexpr int32_t kProcPieceWord = 0x440;
constexpr int32_t kProcPeriod = 0x442;
constexpr int32_t kProcGravity = 0x444;
constexpr int32_t kBurstTable = int32_t(0x800A5964);

// Frame: ra and the stack words of the calls that take them.
using Frame = StackFrame<0x20, 0>;

// The opening of the two burst routines: sounds, shake (12, 18) and the
// burst at the own object, which is then made the own object again.
void shaken_burst(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    sparks::sounds(rdram, ctx, 0, 1);
    sparks::shake(rdram, ctx, 12, 18);
    sparks::burst_at(rdram, ctx, sparks::own_object(rdram), kBurstTable);
    sparks::own_object_from_centre(rdram);
}

}  // namespace

// a0 = first descriptor, a1 = the pieces' +0x5C word, a2 = their animation
// base: a burst centred on the record in +0x41C. A negative count makes one
// piece (or one pair).
ZRV_FUNC void func_8002F358(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    gpr descriptor = ctx->r4;
    const int32_t object_word = S32(ctx->r5);
    const int32_t base = S32(ctx->r6);
    Frame::enter(rdram, ctx);
    const gpr centre = MEM_W(GameProcess::anim_cursor, current(rdram));
    for (; MEM_H(DebrisDescriptor::count, descriptor) != 0; descriptor = ADD32(descriptor, DebrisDescriptor::size)) {
        const int32_t x = int16_t(MEM_H(GameObject::pos_x, centre) + MEM_H(DebrisDescriptor::dx, descriptor));
        const int32_t y = int16_t(MEM_H(GameObject::pos_y, centre) + MEM_H(DebrisDescriptor::dy, descriptor));
        const int32_t count = MEM_H(DebrisDescriptor::count, descriptor) < 0 ? 1 : MEM_H(DebrisDescriptor::count, descriptor);
        for (int32_t i = 0; i < count; ++i) {
            for (int32_t mirrored = 0; mirrored < 2; ++mirrored) {
                if (mirrored && (MEM_HU(DebrisDescriptor::spread_x, descriptor) & 1) == 0) {
                    break;
                }
                ctx->r4 = descriptor;
                ctx->r5 = x;
                ctx->r6 = y;
                ctx->r7 = mirrored;
                MEM_W(0x10, ctx->r29) = object_word;
                MEM_W(0x14, ctx->r29) = base;
                func_8002F474(rdram, ctx);
            }
        }
    }
    Frame::leave(rdram, ctx);
}

// One piece of a burst: a process of id 276 with its object, speeds and
// descriptor words. No free process record: no piece.
ZRV_FUNC void func_8002F474(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    const gpr descriptor = ctx->r4;
    const int32_t x = S32(ctx->r5);
    const int32_t y = S32(ctx->r6);
    const bool mirrored = S32(ctx->r7) != 0;
    const int32_t object_word = MEM_W(0x10, ctx->r29);
    const int32_t base = MEM_W(0x14, ctx->r29);
    Frame::enter(rdram, ctx);
    call2(rdram, ctx, func_8005A380, kPieceProcess, kPieceEntry);
    const gpr piece = ctx->r2;
    if (S32(piece) == 0) {
        Frame::leave(rdram, ctx);
        return;
    }
    const gpr frame = MEM_W(DebrisDescriptor::frame, descriptor);
    ctx->r4 = frame;
    ctx->r5 = object_word;
    ctx->r6 = base;
    ctx->r7 = 0;
    MEM_W(0x10, ctx->r29) = 1;
    func_8006DBC8(rdram, ctx);
    const gpr object = ctx->r2;
    steps::take_frame_image(rdram, ctx, object, frame, base);
    MEM_W(GameProcess::owner, piece) = object;

    ctx->r4 = (MEM_HU(DebrisDescriptor::spread_x, descriptor) & 0xFFFE) << 8;
    func_8006E490(rdram, ctx);
    int32_t across = ADD32(ctx->r2, MEM_H(DebrisDescriptor::speed_x, descriptor) << 7);
    MEM_W(GameObject::vel_x, object) = mirrored ? -across : across;
    ctx->r4 = MEM_H(DebrisDescriptor::spread_up, descriptor) << 8;
    func_8006E490(rdram, ctx);
    MEM_W(GameObject::vel_y, object) = -S32(ADD32(ctx->r2, MEM_H(DebrisDescriptor::speed_up, descriptor) << 7));
    MEM_H(GameObject::pos_x, object) = x;
    MEM_H(GameObject::pos_y, object) = y;

    MEM_W(kProcRoutineIndex, piece) = MEM_HU(DebrisDescriptor::routine, descriptor);
    MEM_W(GameProcess::anim_cursor, piece) = MEM_W(DebrisDescriptor::animation, descriptor);
    MEM_H(kProcPieceWord, piece) = MEM_HU(DebrisDescriptor::piece_word, descriptor);
    MEM_W(kProcGravity, piece) = MEM_H(DebrisDescriptor::gravity, descriptor);
    call2(rdram, ctx, func_8000126C, object, object_list);
    Frame::leave(rdram, ctx);
}

// Piece process 276: falls from where the burst put it onto the floor line,
// then continues in its routine.
ZRV_FUNC void func_8002F5D0(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    MEM_H(GameProcess::floor, current(rdram)) = MEM_H(0, floor_y);
    call1(rdram, ctx, func_8000E13C, MEM_HU(kProcPeriod, current(rdram)));
    func_8002F678(rdram, ctx);
    func_8002F61C(rdram, ctx);
}

// Restarts the current process on a fresh stack at the routine that
// debris_routine_table gives for its +0x3CC. Never returns.
ZRV_FUNC void func_8002F61C(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    const gpr index = MEM_W(kProcRoutineIndex, current(rdram));
    restart_current_process(rdram, ctx, MEM_W(0, ADD32(debris_routine_table, index << 2)));
}

// Falls a tick at a time under the gravity in +0x444 until the object is
// no longer rising and has reached the floor line.
ZRV_FUNC void func_8002F678(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    for (;;) {
        sleep(rdram, ctx, 1);
        func_8000E184(rdram, ctx);
        const gpr object = MEM_W(GameProcess::owner, current(rdram));
        MEM_W(GameObject::vel_y, object) = ADD32(MEM_W(GameObject::vel_y, object), MEM_W(kProcGravity, current(rdram)));
        if (MEM_W(GameObject::vel_y, object) < 0) {
            continue;
        }
        call1(rdram, ctx, func_8006E348, object);
        if (S32(ctx->r2) != int32_t(steps::kNo)) {
            return;
        }
    }
}

// a0, a1 = horizontal and vertical speed (13 keeps the object's own),
// a2 = gravity, a3 = animation period: launches the own object and falls
// until it has landed. A positive +0x41C is an animation index of the
// first table.
ZRV_FUNC void func_8002FC54(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    const int32_t across = S32(ctx->r4);
    const int32_t down = S32(ctx->r5);
    const int32_t gravity = S32(ctx->r6);
    const int32_t period = S32(ctx->r7) & 0xFFFF;
    gpr object = MEM_W(GameProcess::owner, current(rdram));
    if (across != kKeepSpeed) {
        MEM_W(GameObject::vel_x, object) = across;
    }
    if (down != kKeepSpeed) {
        MEM_W(GameObject::vel_y, object) = down;
    }
    call1(rdram, ctx, func_8000E13C, period);
    MEM_W(kProcGravity, current(rdram)) = gravity;
    if (MEM_W(GameProcess::anim_cursor, current(rdram)) > 0) {
        call2(rdram, ctx, func_8000F910, 0, MEM_W(GameProcess::anim_cursor, current(rdram)));
    }
    object = MEM_W(GameProcess::owner, current(rdram));
    const int32_t line = int16_t(MEM_H(GameProcess::floor, current(rdram)) + MEM_H(GameObject::frame_h, object));
    if (line < MEM_H(GameObject::pos_y, object)) {
        MEM_H(GameObject::pos_y, object) = line;
    }
    func_8002F678(rdram, ctx);
}

// Sounds, shake process 259 and a burst at the record the creator left in
// +0x41C.
ZRV_FUNC void func_8002F2F8(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    sparks::sounds(rdram, ctx, 0, 1);
    call2(rdram, ctx, func_8006D3D8, kShakeProcess, kShakeEntry);
    sparks::burst_at(rdram, ctx, MEM_W(GameProcess::anim_cursor, current(rdram)), int32_t(0x800A5BF4), drop_object_word);
    func_8005A69C(rdram, ctx);
}

// A shaken burst that continues in the row of three sparks.
ZRV_FUNC void func_8002C9D0(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    shaken_burst(rdram, ctx);
    func_8002BC44(rdram, ctx);
}

// A shaken burst followed by the screen flash.
ZRV_FUNC void func_8002CA48(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    shaken_burst(rdram, ctx);
    sleep(rdram, ctx, 2);
    func_8002FDD4(rdram, ctx);
    func_8005A69C(rdram, ctx);
}
