// Standing hits: the family of entries that differ in sound, shake and
// reaction index, the push-back tail, the stun, the combo breaker and the
// attacker's slide-back from the wall.
#include "game/common/game_addresses.h"
#include "game/common/game_data.h"
#include "game/common/stack_frame.h"
#include "game/fighters/fighter_access.h"
#include "recompiled/funcs.h"

using namespace recompiled::game;
using namespace recompiled::game::data;

namespace {

constexpr int32_t kStunTicks = 0x440;
constexpr int32_t kSlideTicks = 0x444;
constexpr int32_t kRecoil = 32;
constexpr int32_t kPush = 0x33333;

// The reaction entry of kind 0 with no pre-routine.
inline void entry(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t airborne, int32_t index) {
    ctx->r4 = 0;
    ctx->r5 = S64(airborne);
    ctx->r6 = index;
    ctx->r7 = 0;
    func_80057538(rdram, ctx);
}

inline void shake(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    ctx->r4 = 6;
    ctx->r5 = 6;
    func_8002A750(rdram, ctx);
}

inline void voice(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t n) {
    ctx->r4 = n;
    func_80004FE4(rdram, ctx);
}

inline void sound(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t n) {
    ctx->r4 = n;
    func_80005810(rdram, ctx);
}

// The owner's horizontal speed s, away from the opponent.
inline void speed(uint8_t* __restrict rdram, zrv_context* __restrict ctx, gpr s) {
    ctx->r4 = current_process(rdram);
    ctx->r5 = current_owner(rdram);
    ctx->r6 = S64(S32(s));
    func_8006EBB0(rdram, ctx);
}

inline void sleep_frames(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t n) {
    ctx->r4 = n;
    func_8005A88C(rdram, ctx);
}

// The push-back tail at `s`; never returns.
inline void push_back(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t s) {
    MEM_W(GameProcess::push_speed, current_process(rdram)) = s;
    func_80057F94(rdram, ctx);
}

// Animation `a` played to its end at t ticks a frame, then back to the
// fighter's routine; never returns.
inline void recoil_and_back(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t t) {
    ctx->r4 = t;
    ctx->r5 = kRecoil;
    func_8000D98C(rdram, ctx);
    ctx->r4 = current_owner(rdram);
    func_8004C13C(rdram, ctx);
}

}  // namespace

// ---- The standing-hit family (none returns) ----

ZRV_FUNC void func_80057BEC(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    entry(rdram, ctx, airborne_a_entry, 6);
    shake(rdram, ctx);
    push_back(rdram, ctx, kPush);
}

ZRV_FUNC void func_80057AC0(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    func_80057BEC(rdram, ctx);
}

ZRV_FUNC void func_80057AE0(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    sound(rdram, ctx, 2);
    func_80057BEC(rdram, ctx);
}

ZRV_FUNC void func_80057B34(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    sound(rdram, ctx, 2);
    func_80057BEC(rdram, ctx);
}

ZRV_FUNC void func_80057BC4(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    sound(rdram, ctx, 1);
    func_80057BEC(rdram, ctx);
}

ZRV_FUNC void func_80057B88(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    sound(rdram, ctx, 9);
    MEM_W(GameObject::flags, current_owner(rdram)) = S32(MEM_W(GameObject::flags, current_owner(rdram)) | 0x800);
    func_80057BEC(rdram, ctx);
}

ZRV_FUNC void func_80057B5C(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    ctx->r4 = 2;
    ctx->r5 = 11;
    func_800058B0(rdram, ctx);
    func_80057BEC(rdram, ctx);
}

ZRV_FUNC void func_80057B08(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    shake(rdram, ctx);
    func_80057BEC(rdram, ctx);
}

ZRV_FUNC void func_80057A64(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    shake(rdram, ctx);
    entry(rdram, ctx, airborne_a_entry, 1);
    sound(rdram, ctx, 0);
    push_back(rdram, ctx, kPush);
}

ZRV_FUNC void func_80057C40(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    voice(rdram, ctx, 2);
    entry(rdram, ctx, airborne_a_entry, 1);
    push_back(rdram, ctx, kPush);
}

ZRV_FUNC void func_80057E44(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    voice(rdram, ctx, 2);
    shake(rdram, ctx);
    entry(rdram, ctx, airborne_b_entry, 1);
    push_back(rdram, ctx, kPush);
}

ZRV_FUNC void func_80057C90(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    MEM_H(GameProcess::action_code, current_process(rdram)) = 275;
    entry(rdram, ctx, airborne_a_entry, 6);
    voice(rdram, ctx, 2);
    speed(rdram, ctx, 0x20000);
    recoil_and_back(rdram, ctx, 4);
}

ZRV_FUNC void func_80057DC8(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    func_8000527C(rdram, ctx);
    voice(rdram, ctx, 2);
    shake(rdram, ctx);
    entry(rdram, ctx, airborne_b_entry, 6);
    speed(rdram, ctx, 0x40000);
    recoil_and_back(rdram, ctx, 3);
}

ZRV_FUNC void func_80057144(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    voice(rdram, ctx, 2);
    ctx->r4 = 15;
    ctx->r5 = 0;
    func_800054A8(rdram, ctx);
    ctx->r4 = 1;
    func_80042934(rdram, ctx);
    entry(rdram, ctx, airborne_b_entry, 1);
    ctx->r4 = 0;
    ctx->r5 = kRecoil;
    func_8000DA0C(rdram, ctx);
    speed(rdram, ctx, 0x4CCCC);
    sleep_frames(rdram, ctx, 8);
    push_back(rdram, ctx, kPush);
}

// ---- Push-back and stun ----

// Pushed away at push_speed, the recoil played (a computer fighter through
// its per-tick step), then back to the fighter's routine.
ZRV_FUNC void func_80057F94(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    speed(rdram, ctx, MEM_W(GameProcess::push_speed, current_process(rdram)));
    func_8006CD44(rdram, ctx);
    if (ctx->r2 == 0x4000) {
        ctx->r4 = 0;
        ctx->r5 = kRecoil;
        func_8000F910(rdram, ctx);
        ctx->r4 = 4;
        ctx->r5 = 3;
        func_8000E0C0(rdram, ctx);
        ctx->r4 = 4;
        func_800682A0(rdram, ctx);
        return;
    }
    recoil_and_back(rdram, ctx, 4);
}

// The stun: a slow push and 36 passes of the recoil (wait_tag 12 while
// asleep), then back to the fighter's routine.
ZRV_FUNC void func_80057EA0(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    ctx->r4 = 1;
    func_80055154(rdram, ctx);
    entry(rdram, ctx, 0, S32(ctx->r2));
    voice(rdram, ctx, 2);
    ctx->r4 = kRecoil;
    func_8000D12C(rdram, ctx);
    speed(rdram, ctx, 0x26666);
    ctx->r4 = 6;
    func_8000E13C(rdram, ctx);
    MEM_W(kStunTicks, current_process(rdram)) = 36;
    MEM_H(GameProcess::wait_tag, current_process(rdram)) = 12;
    for (;;) {
        sleep_frames(rdram, ctx, 1);
        MEM_H(GameProcess::wait_tag, current_process(rdram)) = 0;
        if (MEM_HU(GameProcess::frame_countdown, current_process(rdram)) == 1) {
            ctx->r4 = 5;
            func_80042934(rdram, ctx);
        }
        func_8000E184(rdram, ctx);
        MEM_W(kStunTicks, current_process(rdram)) = SUB32(MEM_W(kStunTicks, current_process(rdram)), 1);
        if (MEM_W(kStunTicks, current_process(rdram)) == 0) {
            break;
        }
        MEM_H(GameProcess::wait_tag, current_process(rdram)) = 12;
    }
    ctx->r4 = current_owner(rdram);
    func_8004C13C(rdram, ctx);
}

// ---- Combo breaker ----

// a0 = threshold for a player not holding back, a1 = the threshold
// otherwise: from that many second-kind hits on, the victim is pushed out
// (or, cornered, the attacker slides back). Returns below the threshold.
ZRV_FUNC void func_80057258(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    using Frame = StackFrame<0x20, 2>;
    Frame::enter(rdram, ctx);
    ctx->r16 = ctx->r5 & 0xFFFF;
    ctx->r17 = ctx->r4 & 0xFFFF;
    func_8006CD44(rdram, ctx);
    if (ctx->r2 == 0x8000) {
        ctx->r4 = current_process(rdram);
        func_8003E0F8(rdram, ctx);
        if (ctx->r2 == 0x4000) {
            ctx->r16 = ctx->r17;
        }
    }
    if (MEM_HU(GameProcess::second_hits, current_process(rdram)) < ctx->r16) {
        Frame::leave(rdram, ctx);
        return;
    }
    ctx->r4 = current_process(rdram);
    func_8006D0AC(rdram, ctx);
    if (ctx->r2 == 0x4000) {
        push_back(rdram, ctx, 0x26666);
        return;
    }
    ctx->r4 = 0;
    ctx->r5 = S64(slide_back_entry);
    func_8006D730(rdram, ctx);
    func_80058438(rdram, ctx);
    Frame::leave(rdram, ctx);
}

ZRV_FUNC void func_80057210(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    ctx->r4 = 6;
    ctx->r5 = 4;
    func_80057258(rdram, ctx);
    StackFrame<0x18, 0>::leave(rdram, ctx);
}

ZRV_FUNC void func_80057234(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    ctx->r4 = 5;
    ctx->r5 = 3;
    func_80057258(rdram, ctx);
    StackFrame<0x18, 0>::leave(rdram, ctx);
}

// ---- The attacker's slide-back ----

// Airborne: a flight back and the bouncing knockdown. On the ground: ten
// passes at 0x59999, then the speed halved each pass while half of it is
// above 0x1000; then it waits for the opponent to come down and goes back
// to its routine. The attached object follows throughout.
ZRV_FUNC void func_80057390(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x20, 0>::enter(rdram, ctx);
    ctx->r4 = current_owner(rdram);
    func_8003E07C(rdram, ctx);
    if (ctx->r2 == 0x8000) {
        MEM_W(GameProcess::tick_hook, current_process(rdram)) = 0;
        ctx->r4 = current_owner(rdram);
        ctx->r5 = 0x2CCCC;
        ctx->r6 = S64(int32_t(0xFFFAE667));
        ctx->r7 = 0x6CCC;
        MEM_W(0x10, ctx->r29) = 5;
        MEM_W(0x14, ctx->r29) = 30;
        func_8006EC50(rdram, ctx);
        func_800587C0(rdram, ctx);
        return;
    }
    speed(rdram, ctx, 0x59999);
    MEM_W(kSlideTicks, current_process(rdram)) = 10;
    do {
        sleep_frames(rdram, ctx, 1);
        func_800574E0(rdram, ctx);
        MEM_W(kSlideTicks, current_process(rdram)) = SUB32(MEM_W(kSlideTicks, current_process(rdram)), 1);
    } while (MEM_W(kSlideTicks, current_process(rdram)) != 0);
    auto half = [&]() {
        const gpr v = S32(MEM_W(GameObject::vel_x, current_owner(rdram))) >> 1;
        return SIGNED(v) < 0 ? SUB32(0, v) : v;
    };
    do {
        sleep_frames(rdram, ctx, 1);
        func_800574E0(rdram, ctx);
        speed(rdram, ctx, half());
    } while (SIGNED(half()) > 0x1000);
    func_800574E0(rdram, ctx);
    ctx->r4 = 68;
    func_8006CFB0(rdram, ctx);
    ctx->r4 = current_owner(rdram);
    func_8004C13C(rdram, ctx);
}

// The attached object, if any, takes the owner's speeds and place.
ZRV_FUNC void func_800574E0(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    ctx->r5 = MEM_W(GameProcess::attached, current_process(rdram));
    if (ctx->r5 != 0) {
        ctx->r4 = current_owner(rdram);
        MEM_W(GameObject::vel_x, ctx->r5) = MEM_W(GameObject::vel_x, ctx->r4);
        MEM_W(GameObject::vel_y, ctx->r5) = MEM_W(GameObject::vel_y, ctx->r4);
        func_8000DD94(rdram, ctx);
    }
    StackFrame<0x18, 0>::leave(rdram, ctx);
}
