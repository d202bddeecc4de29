// The decoy: the fighter hops back and leaves a copy of its frame in a
// special palette that strikes an opponent walking into it, jitters and
// vanishes; and the fighter's reappearance beside the opponent.
#include "game/common/game_addresses.h"
#include "game/common/game_data.h"
#include "game/common/process_restart.h"
#include "game/common/stack_frame.h"
#include "game/moves/move_steps.h"
#include "recompiled/funcs.h"

using namespace recompiled::game;
using namespace recompiled::game::steps;
using namespace recompiled::game::data;

namespace {

constexpr int32_t kProcSide = 0x3CC;
constexpr int32_t kProcEndsWith = 0x3D4;
constexpr int32_t kProcCounter = 0x440;
constexpr int32_t kProcDistance = 0x444;
constexpr int32_t kDecoyEntry = int32_t(0x80049378);
constexpr int32_t kVanish = int32_t(0x800495A0);
constexpr int32_t kStruckOpponent = int32_t(0x80059C14);

// The decoy test's frame: the decoy box (top, left, bottom, right) at
// 0x18, the opponent's at 0x20, the low-guard halfword at 0x28.
constexpr int32_t kTestFrame = 0x38;
constexpr int32_t kDecoyBox = 0x18;
constexpr int32_t kBodyBox = 0x20;
constexpr int32_t kLowGuard = 0x28;

// The four edges of `object`'s body box into the halfwords at sp + at.
void body_box(uint8_t* __restrict rdram, zrv_context* __restrict ctx, gpr object, int32_t at) {
    zrv_func_t* const edges[] = {func_8000DE80, func_8000DEE4, func_8000DEB0, func_8000DF14};
    for (int i = 0; i < 4; ++i) {
        ctx->r4 = object;
        edges[i](rdram, ctx);
        MEM_H(at + 2 * i, ctx->r29) = S32(ctx->r2);
    }
}
void show_box(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t at, int32_t kind) {
    ctx->r4 = ADD32(ctx->r29, at);
    ctx->r5 = ADD32(ctx->r29, at + 4);
    ctx->r6 = kind;
    func_8005B8C0(rdram, ctx);
}
// Moved in by w/8 + w/4 from both ends of [low, high] (w = |high - low|).
void shrink(uint8_t* rdram, gpr sp, int32_t low, int32_t high) {
    const int32_t a = MEM_H(low, sp);
    const int32_t b = MEM_H(high, sp);
    const int32_t w = a > b ? a - b : b - a;
    const int32_t in = (w >> 3) + (w >> 2);
    MEM_H(low, sp) = a + in;
    MEM_H(high, sp) = b - in;
}

// The decoy's ticks with a test each; a strike restarts the process at the
// vanishing.
bool test_and_vanish(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    func_80049704(rdram, ctx);
    if (!connected(ctx)) {
        return false;
    }
    restart_current_process(rdram, ctx, kVanish);
    return true;
}

// The decoy moved `step` pixels along x, then three tested ticks; true
// when it struck (the process then vanishes).
bool jitter_half(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t step) {
    ctx->r8 = own_object(rdram);
    MEM_H(0x14, ctx->r8) = MEM_H(0x14, ctx->r8) + step;
    ctx->r17 = 3;
    do {
        sleep(rdram, ctx, 1);
        if (test_and_vanish(rdram, ctx)) {
            return true;
        }
        ctx->r17 = ADD32(ctx->r17, -1);
    } while (ctx->r17 != 0);
    return false;
}

}  // namespace

// The decoy move (action code 0x202): the decoy's process starts, the
// fighter hops back 4.8 pixels a tick and lands facing the opponent.
// Never returns.
ZRV_FUNC void func_80049218(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x20, 1>::enter(rdram, ctx);
    ctx->r16 = own_object(rdram);
    ctx->r4 = ctx->r16;
    func_800504A0(rdram, ctx);
    set_state(rdram, 0x202);
    stamp(rdram, ctx, decoy_stamps);
    ctx->r4 = MEM_HU(0x30, ctx->r16) == 2 ? 0x205 : 0x204;
    ctx->r5 = kDecoyEntry;
    func_8005A380(rdram, ctx);
    ctx->r8 = current(rdram);
    MEM_W(GameProcess::opponent, ctx->r2) = MEM_W(GameProcess::opponent, ctx->r8);
    MEM_W(GameProcess::opponent_process, ctx->r2) = MEM_W(GameProcess::opponent_process, ctx->r8);
    const int32_t d = MEM_H(0x14, ctx->r16) - MEM_H(0x14, opponent_object(rdram));
    MEM_W(kProcDistance, ctx->r2) = d < 0 ? -d : d;
    own_sound(rdram, ctx, 23);
    select_past_first(rdram, ctx, 0, 27);
    own_arc(rdram, ctx, 0x4CCCC, int32_t(0xFFFAE667), 0x6CCC, 3);
    set_state(rdram, 0x304);
    face_opponent(rdram, ctx);
    ctx->r4 = 26;
    func_8000D3C8(rdram, ctx);
    sleep(rdram, ctx, 3);
    end_action(rdram, ctx);
}

// The decoy's process (id 0x204 or 0x205): none when made closer than 64
// pixels; else a copy of the fighter's frame drifts back 30 pixels, tests
// the opponent for 32 ticks (42 against a player), jitters and vanishes.
// Never returns.
ZRV_FUNC void func_80049378(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x20, 2>::enter(rdram, ctx);
    if (S32(MEM_W(kProcDistance, current(rdram))) < 64) {
        ctx->r4 = 3;
        func_8002A820(rdram, ctx);
        func_8005A69C(rdram, ctx);
        return;
    }
    ctx->r17 = own_object(rdram);  // F
    ctx->r8 = current(rdram);
    MEM_W(kProcSide, ctx->r8) = MEM_HU(0x30, ctx->r17);
    MEM_W(kProcCounter, ctx->r8) = MEM_W(GameProcess::anim_cursor, ctx->r8);
    select_animation(rdram, ctx, 0, 0);
    MEM_W(kProcDistance, current(rdram)) = S32(ctx->r17);
    ctx->r4 = MEM_W(0x5C, ctx->r17);
    ctx->r5 = MEM_W(0x58, ctx->r17);
    func_8006DA14(rdram, ctx);
    ctx->r16 = own_object(rdram);  // D
    MEM_W(kProcEndsWith, current(rdram)) = 0;
    ctx->r4 = ctx->r17;
    ctx->r5 = ctx->r16;
    func_8000DD94(rdram, ctx);
    MEM_H(0x50, ctx->r16) = MEM_HU(0x50, ctx->r17) & ~0x0040;
    MEM_H(GameObject::character, ctx->r16) = MEM_H(GameObject::character, ctx->r17);
    ctx->r4 = ctx->r16;
    ctx->r5 = MEM_W(0x34, ctx->r17);
    func_8000D2A4(rdram, ctx);
    func_8000FD28(rdram, ctx);
    ctx->r4 = ctx->r16;
    ctx->r5 = S64(object_list);
    func_8000126C(rdram, ctx);
    ctx->r4 = 3;
    func_8002A820(rdram, ctx);
    MEM_W(kProcCounter, current(rdram)) = 10;
    do {
        move_by(rdram, ctx, ctx->r16, -3, 0);
        sleep(rdram, ctx, 1);
    } while (ticks_left(rdram, kProcCounter));
    func_80061654(rdram, ctx);
    if (connected(ctx)) {
        restart_current_process(rdram, ctx, kVanish);
        return;
    }
    func_8006CD14(rdram, ctx);
    ctx->r17 = connected(ctx) ? 42 : 32;
    do {
        sleep(rdram, ctx, 1);
        if (test_and_vanish(rdram, ctx)) {
            return;
        }
        ctx->r17 = ADD32(ctx->r17, -1);
    } while (ctx->r17 != 0);
    ctx->r4 = 6;
    func_80049614(rdram, ctx);
    restart_current_process(rdram, ctx, kVanish);
}

// The decoy vanishes: sound 23, the effect, its object freed, the process
// (and the one in +0x3D4) ended.
ZRV_FUNC void func_800495A0(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 1>::enter(rdram, ctx);
    ctx->r16 = own_object(rdram);
    own_sound(rdram, ctx, 23);
    ctx->r4 = 3;
    func_8002A820(rdram, ctx);
    sleep(rdram, ctx, 3);
    ctx->r4 = MEM_W(kProcEndsWith, current(rdram));
    func_8005A488(rdram, ctx);
    ctx->r4 = MEM_HU(0x40, ctx->r16);
    func_80002C14(rdram, ctx);
    ctx->r4 = ctx->r16;
    ctx->r5 = S64(object_list);
    func_80001730(rdram, ctx);
    func_8005A69C(rdram, ctx);
}

// a0 = n: n times the decoy 3 pixels right for three tested ticks and
// back for three; a strike vanishes it (no return).
ZRV_FUNC void func_80049614(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x20, 2>::enter(rdram, ctx);
    ctx->r16 = int16_t(ctx->r4);
    while (SIGNED(ctx->r16) > 0) {
        if (jitter_half(rdram, ctx, 3) || jitter_half(rdram, ctx, -3)) {
            return;
        }
        ctx->r16 = ADD32(ctx->r16, -1);
    }
    StackFrame<0x20, 2>::leave(rdram, ctx);
}

// One decoy test: v0 = 0x8000 when the opponent, neither guarding nor
// character 16 with its partner, touches the middle of the decoy's frame;
// it is then struck (its status and a restart of its process).
ZRV_FUNC void func_80049704(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<kTestFrame, 2>::enter(rdram, ctx);
    MEM_H(0, alt_sound_switch) = 0;
    ctx->r2 = kNo;
    ctx->r4 = ADD32(ctx->r29, kLowGuard);
    ctx->r5 = 0;
    func_8006CBE4(rdram, ctx);
    if (!connected(ctx)) {
        func_8007F5C0(rdram, ctx);
        if (!connected(ctx)) {
            ctx->r16 = own_object(rdram);
            ctx->r17 = opponent_object(rdram);
            body_box(rdram, ctx, ctx->r16, kDecoyBox);
            shrink(rdram, ctx->r29, kDecoyBox + 2, kDecoyBox + 6);
            shrink(rdram, ctx->r29, kDecoyBox, kDecoyBox + 4);
            show_box(rdram, ctx, kDecoyBox, 0);
            body_box(rdram, ctx, ctx->r17, kBodyBox);
            show_box(rdram, ctx, kBodyBox, 1);
            const gpr sp = ctx->r29;
            const auto h = [&](int32_t at) { return MEM_H(at, sp); };
            ctx->r2 = kNo;
            if (h(kBodyBox + 6) >= h(kDecoyBox + 2) && h(kBodyBox + 4) >= h(kDecoyBox) &&
                h(kDecoyBox + 6) >= h(kBodyBox + 2) && h(kDecoyBox + 4) >= h(kBodyBox)) {
                ctx->r4 = ctx->r17;
                ctx->r5 = held_hit_areas;
                func_8003DA3C(rdram, ctx);
                ctx->r4 = opponent_process(rdram);
                ctx->r5 = kStruckOpponent;
                func_8006D3B4(rdram, ctx);
                ctx->r2 = kYes;
            }
            StackFrame<kTestFrame, 2>::leave(rdram, ctx);
            return;
        }
    }
    ctx->r2 = kNo;
    StackFrame<kTestFrame, 2>::leave(rdram, ctx);
}

// The own object 67 pixels behind the opponent, or in front of it when
// the opponent stands within 102 pixels of a stage wall.
ZRV_FUNC void func_80049910(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 1>::enter(rdram, ctx);
    ctx->r16 = reappear_offset(rdram);
    func_8006D9E8(rdram, ctx);
    move_by(rdram, ctx, own_object(rdram), S32(ctx->r16), 0);
    StackFrame<0x18, 1>::leave(rdram, ctx);
}
