// Two twin actions: at close range the opponent is launched high up, and
// its leap hook brings it back down from a fixed place, brakes it and lays
// it on the floor. The first twin leaves a copy image of the fighter.
#include "game/common/game_addresses.h"
#include "game/common/game_data.h"
#include "game/common/guest_calls.h"
#include "game/common/process_restart.h"
#include "game/common/stack_frame.h"
#include "game/fighters/fighter_access.h"
#include "game/moves/move_steps.h"
#include "recompiled/funcs.h"

using namespace recompiled::game;
using namespace recompiled::game::data;
namespace st = recompiled::game::steps;

namespace {

constexpr int32_t launch_x_table = int32_t(0x800A4FDC);

// How far the own object is above the floor.
int32_t height(uint8_t* rdram) {
    return MEM_H(0, floor_y) - MEM_H(GameObject::pos_y, st::own_object(rdram));
}

// The common start; false when the opponent was out of range and the
// fighter has been restarted.
bool open_launch(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t reaction) {
    func_80026E34(rdram, ctx);
    func_8003DCC4(rdram, ctx);
    st::sleep(rdram, ctx, 8);
    func_8000536C(rdram, ctx);
    call2(rdram, ctx, func_8000D98C, 2, 11);
    if (fighter_distance(rdram) > 64) {
        restart_current_process(rdram, ctx, base_routine);
        return false;
    }
    st::opponent_runs(rdram, ctx, reaction);
    return true;
}

// The reaction of both twins: the launch with the twin's hook.
void launched(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t hook, int32_t speed) {
    using Frame = StackFrame<0x20, 0>;
    Frame::enter(rdram, ctx);
    func_8000F9B0(rdram, ctx);
    call1(rdram, ctx, func_80042934, 1);
    st::view_shake(rdram, ctx, 6, 6);
    func_8000527C(rdram, ctx);
    st::voice(rdram, ctx, 9);
    MEM_W(GameProcess::tick_hook, st::current(rdram)) = hook;
    ctx->r4 = st::own_object(rdram);
    ctx->r5 = speed;
    ctx->r6 = int32_t(-0xD9999);
    ctx->r7 = 0;
    MEM_W(0x10, ctx->r29) = 5;
    MEM_W(0x14, ctx->r29) = -1;
    func_8006EC50(rdram, ctx);
    func_80058780(rdram, ctx);
    Frame::leave(rdram, ctx);
}

// The first twin's fall ends below a height of 170, the second's at 258.
struct Return {
    bool first;
    int32_t end_height;
    int32_t effect;
};
constexpr Return kReturnA{true, 170, 16};
constexpr Return kReturnB{false, 258, 10};

// The hook once it fires: stop, turn back over the fighter, fall from the
// return place, brake and lie; idle.
template <const Return& r>
void bring_back(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    gpr object = st::own_object(rdram);
    call1(rdram, ctx, func_8003DB54, object);
    st::sleep(rdram, ctx, 64);
    object = st::own_object(rdram);
    MEM_H(GameObject::sort_key, object) = r.first ? 180 : 81;
    if (r.first) {
        func_8003E170(rdram, ctx);
    }
    func_8006D9E8(rdram, ctx);
    call1(rdram, ctx, func_8000E374, object);
    if (r.first) {
        MEM_H(GameObject::sort_key, object) = 180;
        st::move_by(rdram, ctx, object, -104, -231);
        st::select_animation(rdram, ctx, 0, 77);
    } else {
        const int32_t dx = MEM_H(0, ADD32(launch_x_table, 2 * MEM_HU(0x38, object)));
        st::move_by(rdram, ctx, object, dx, -231);
        call1(rdram, ctx, func_8000D12C, 30);
    }
    call1(rdram, ctx, func_8000D408, st::own_object(rdram));
    object = st::own_object(rdram);
    MEM_W(GameObject::vel_y, object) = 222822;
    MEM_W(GameObject::accel_y, object) = 111411;
    do {
        st::sleep(rdram, ctx, 1);
    } while (r.first ? height(rdram) >= r.end_height : height(rdram) > r.end_height);
    func_800053E4(rdram, ctx);
    st::voice(rdram, ctx, 9);
    MEM_W(GameObject::accel_y, st::own_object(rdram)) = 0;
    func_8001D6B4(rdram, ctx);
    func_8001D6B4(rdram, ctx);
    MEM_W(GameObject::vel_y, st::own_object(rdram)) = 0;
    call1(rdram, ctx, func_80042934, r.effect);
    call1(rdram, ctx, func_8003DB54, st::own_object(rdram));
    func_8006D628(rdram, ctx);
}

}  // namespace

// The copy process of the first twin: the second part of animation 26; idle.
ZRV_FUNC void func_8001D06C(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    MEM_H(GameObject::sort_key, st::own_object(rdram)) = 0;
    st::select_animation(rdram, ctx, 1, 26);
    func_8000D1A4(rdram, ctx);
    st::play_to_end(rdram, ctx, 4);
    func_8006D628(rdram, ctx);
}

// The first twin: strike, launch, a copy image that finishes the animation.
ZRV_FUNC void func_8001D0B8(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    if (!open_launch(rdram, ctx, int32_t(0x8001D248))) {
        return;
    }
    func_8001A050(rdram, ctx);
    func_80026E20(rdram, ctx);
    st::sleep(rdram, ctx, 32);
    st::sound(rdram, ctx, 39);
    func_8003E1A0(rdram, ctx);
    call2(rdram, ctx, func_8000D9CC, 4, 26);
    st::select_animation(rdram, ctx, 1, 26);
    func_8000D1A4(rdram, ctx);
    call1(rdram, ctx, func_8007F9E8, st::own_object(rdram));
    const gpr copy = MEM_W(0x440, st::current(rdram));
    MEM_H(GameObject::sort_key, copy) = 0;
    call2(rdram, ctx, func_8000126C, copy, object_list);
    call1(rdram, ctx, func_8007F014, int32_t(0x8001D06C));
    st::sleep(rdram, ctx, 96);
    func_80026FC4(rdram, ctx);
    restart_current_process(rdram, ctx, base_routine);
}

ZRV_FUNC void func_8001D248(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    launched(rdram, ctx, int32_t(0x8001D2DC), 0x2CCCC);
}

// Fires above a height of 352.
ZRV_FUNC void func_8001D2DC(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    if (height(rdram) <= 352) {
        return;
    }
    bring_back<kReturnA>(rdram, ctx);
}

// The second twin: strike and launch; idle.
ZRV_FUNC void func_8001D3FC(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    if (!open_launch(rdram, ctx, int32_t(0x8001D508))) {
        return;
    }
    func_80026E20(rdram, ctx);
    st::sleep(rdram, ctx, 32);
    st::sound(rdram, ctx, 39);
    call2(rdram, ctx, func_8000D9CC, 4, 11);
    st::sleep(rdram, ctx, 4);
    func_8006D288(rdram, ctx);
    st::sleep(rdram, ctx, 32);
    func_80026FC4(rdram, ctx);
    func_8006D628(rdram, ctx);
}

ZRV_FUNC void func_8001D508(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    launched(rdram, ctx, int32_t(0x8001D59C), 0x19999);
}

// Fires at a height of 374 or more.
ZRV_FUNC void func_8001D59C(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    if (height(rdram) < 374) {
        return;
    }
    bring_back<kReturnB>(rdram, ctx);
}

// The vertical speed halved (arithmetically); one tick.
ZRV_FUNC void func_8001D6B4(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    const gpr object = st::own_object(rdram);
    MEM_W(GameObject::vel_y, object) = MEM_W(GameObject::vel_y, object) >> 1;
    st::sleep(rdram, ctx, 1);
}
