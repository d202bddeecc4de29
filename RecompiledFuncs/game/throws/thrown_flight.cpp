// The flight of a thrown fighter, run in its own process after the
// release: one or two arcs, the throw's damage and bonus, the impact and
// the knockdown; and the thrower's own hop back to the ground.
#include "game/common/game_addresses.h"
#include "game/common/game_data.h"
#include "game/common/stack_frame.h"
#include "game/moves/move_steps.h"
#include "recompiled/funcs.h"

using namespace recompiled::game;
using namespace recompiled::game::steps;
using namespace recompiled::game::data;

namespace {

constexpr int32_t kThrowDamage = int32_t(0x800A7F50);  // u16 per thrower's character
constexpr uint32_t kSlammed = 0x0800;
constexpr uint32_t kFrozen = 0xFFF;
constexpr int32_t kFall = 0x6CCC;
constexpr int32_t kHeavyFall = 0x8800;
constexpr int32_t kBounceUp = int32_t(0xFFFAE667);
constexpr int32_t kHighUp = int32_t(0xFFF78000);

// The frame these routines take: room for the flight runner's two stack
// words.
using Frame = StackFrame<0x20, 0>;

// The flight runner on the own object with the hook cleared: speeds h and
// v, fall g, f ticks per frame, the current script kept. Needs the
// caller's frame.
void fly(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t h, int32_t v, int32_t g, uint32_t f) {
    MEM_W(GameProcess::tick_hook, current(rdram)) = 0;
    ctx->r4 = own_object(rdram);
    ctx->r5 = h;
    ctx->r6 = v;
    ctx->r7 = g;
    MEM_W(0x10, ctx->r29) = S32(f);
    MEM_W(0x14, ctx->r29) = -1;
    func_8006EC50(rdram, ctx);
}
void damage(uint8_t* __restrict rdram, zrv_context* __restrict ctx, gpr amount) {
    ctx->r4 = amount;
    ctx->r5 = own_object(rdram);
    func_8006D824(rdram, ctx);
}
// The thrower character's entry of the throw damage table.
gpr table_damage(uint8_t* rdram) {
    return MEM_HU(0, ADD32(kThrowDamage, MEM_HU(GameObject::character, opponent_object(rdram)) * 2));
}
void sound_group(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t group) {
    ctx->r4 = group;
    func_80004FE4(rdram, ctx);
}
void shake(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t a, int32_t n) {
    ctx->r4 = a;
    ctx->r5 = n;
    func_8002A750(rdram, ctx);
}
// Script `number` past its leading word list, one frame of it shown.
void show_script(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t number) {
    ctx->r4 = number;
    func_8000D12C(rdram, ctx);
    ctx->r4 = own_object(rdram);
    func_8000D408(rdram, ctx);
}
void on_ground(uint8_t* rdram) {
    MEM_H(GameObject::pos_y, own_object(rdram)) = MEM_H(GameProcess::floor, current(rdram));
}
void set_object_flags(uint8_t* rdram, uint32_t bits) {
    const gpr own = own_object(rdram);
    MEM_W(GameObject::flags, own) = S32(U32(MEM_W(GameObject::flags, own)) | bits);
}
void play_script30_once(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    ctx->r4 = 3;
    ctx->r5 = 1;
    func_80058C78(rdram, ctx);
}
// The thrower's hop: down to the ground with the animation frozen, then
// the landing (which restarts a computer-steered fighter's process).
void hop_and_land(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    fly(rdram, ctx, 0, 0x14666, kFall, kFrozen);
    func_80076E48(rdram, ctx);
}

}  // namespace

ZRV_FUNC void func_8004031C(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    Frame::enter(rdram, ctx);
    fly(rdram, ctx, 0x4CCCC, 0x28CCC, kFall, 4);
    sound_group(rdram, ctx, 2);
    func_80058BA0(rdram, ctx);
    damage(rdram, ctx, 16);
    fly(rdram, ctx, 0x26666, kBounceUp, kFall, 4);
    func_800587C0(rdram, ctx);
}

ZRV_FUNC void func_80040A58(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    Frame::enter(rdram, ctx);
    fly(rdram, ctx, 0x80000, int32_t(0xFFFF2667), 0x5199, 6);
    damage(rdram, ctx, table_damage(rdram));
    func_800587C0(rdram, ctx);
}

// The thrower's hop and landing; returns.
ZRV_FUNC void func_80040BA0(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    Frame::enter(rdram, ctx);
    hop_and_land(rdram, ctx);
    Frame::leave(rdram, ctx);
}

// The thrower's hop and landing, then the end of the move.
ZRV_FUNC void func_80040BFC(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    Frame::enter(rdram, ctx);
    hop_and_land(rdram, ctx);
    end_action(rdram, ctx);
}

ZRV_FUNC void func_80040F48(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    Frame::enter(rdram, ctx);
    fly(rdram, ctx, 0x66666, 0, 0x5199, 6);
    ctx->r4 = own_object(rdram);
    func_80040FF8(rdram, ctx);
}

ZRV_FUNC void func_80040FA0(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    Frame::enter(rdram, ctx);
    fly(rdram, ctx, 0x73333, 0, 0x4400, 6);
    ctx->r4 = own_object(rdram);
    func_80040FF8(rdram, ctx);
}

// a0 = own object: the table's damage, then the knockdown.
ZRV_FUNC void func_80040FF8(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    const gpr own = S32(ctx->r4);
    ctx->r4 = table_damage(rdram);
    ctx->r5 = own;
    func_8006D824(rdram, ctx);
    func_800587C0(rdram, ctx);
}

// The bounce without damage or bonus.
ZRV_FUNC void func_80041428(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    ctx->r4 = 0;
    func_80041998(rdram, ctx);
}

// The slam: 26 as the combo's damage.
ZRV_FUNC void func_80041448(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    Frame::enter(rdram, ctx);
    on_ground(rdram);
    show_script(rdram, ctx, 30);
    sound_group(rdram, ctx, 2);
    func_8000531C(rdram, ctx);
    shake(rdram, ctx, 8, 8);
    set_object_flags(rdram, kSlammed);
    MEM_H(GameProcess::action_code, current(rdram)) = 0x62E;
    MEM_H(GameProcess::combo_damage, current(rdram)) = 26;
    damage(rdram, ctx, 26);
    func_8006C684(rdram, ctx);
    fly(rdram, ctx, int32_t(0xFFFD999A), kHighUp, kFall, 4);
    func_800587C0(rdram, ctx);
}

// The impact for 35 added to the combo's damage, then a bounce.
ZRV_FUNC void func_80041528(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    Frame::enter(rdram, ctx);
    func_80041948(rdram, ctx);
    func_8006C684(rdram, ctx);
    MEM_H(GameProcess::combo_damage, current(rdram)) = ADD32(MEM_HU(GameProcess::combo_damage, current(rdram)), 35);
    damage(rdram, ctx, 35);
    set_object_flags(rdram, kSlammed);
    sleep(rdram, ctx, 3);
    fly(rdram, ctx, 0x33333, kHighUp, kFall, 4);
    ctx->r4 = 0;
    func_80041998(rdram, ctx);
}

ZRV_FUNC void func_800415E0(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    ctx->r4 = 25;
    func_80041998(rdram, ctx);
}

ZRV_FUNC void func_80041600(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    ctx->r4 = 32;
    func_80041998(rdram, ctx);
}

// The throw that lands on the back: script 63, a frozen bounce, a turn
// and the get-up.
ZRV_FUNC void func_800416E4(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    Frame::enter(rdram, ctx);
    const gpr own = own_object(rdram);
    MEM_H(GameObject::draw_flags, own) = S32(MEM_HU(GameObject::draw_flags, own) & ~0x20u);
    damage(rdram, ctx, 20);
    show_script(rdram, ctx, 63);
    shake(rdram, ctx, 8, 8);
    func_8000531C(rdram, ctx);
    on_ground(rdram);
    play_script30_once(rdram, ctx);
    fly(rdram, ctx, 0x33333, kBounceUp, kFall, kFrozen);
    func_80058BA0(rdram, ctx);
    play_script30_once(rdram, ctx);
    func_80058B18(rdram, ctx);
    ctx->r4 = own_object(rdram);
    func_8000E374(rdram, ctx);
    ctx->r4 = 33;
    func_800587FC(rdram, ctx);
}

// A long flight on the last frame of script 30, no knockdown.
ZRV_FUNC void func_800417CC(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    Frame::enter(rdram, ctx);
    ctx->r4 = 30;
    func_8000D12C(rdram, ctx);
    func_8000D244(rdram, ctx);
    fly(rdram, ctx, 0x8CCCC, int32_t(0xFFFE4CCD), kFall, 6);
    damage(rdram, ctx, 20);
    func_80058BA0(rdram, ctx);
    ctx->r4 = 30;
    func_8000D12C(rdram, ctx);
    play_to_end(rdram, ctx, 4);
    end_action(rdram, ctx);
}

// The impact: on the ground, a frame of script 30, a cry and the shake.
ZRV_FUNC void func_80041948(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    on_ground(rdram);
    show_script(rdram, ctx, 30);
    sound_group(rdram, ctx, 2);
    func_80058BA0(rdram, ctx);
    StackFrame<0x18, 0>::leave(rdram, ctx);
}

// a0 = damage (0: none, and no bonus): the impact, a bounce, the knockdown.
ZRV_FUNC void func_80041998(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x20, 1>::enter(rdram, ctx);
    ctx->r16 = U32(ctx->r4) & 0xFFFF;
    func_80041948(rdram, ctx);
    if (ctx->r16 != 0) {
        func_8006C684(rdram, ctx);
        damage(rdram, ctx, ctx->r16);
    }
    fly(rdram, ctx, 0x26666, kBounceUp, kFall, 4);
    func_800587C0(rdram, ctx);
}

ZRV_FUNC void func_80041D04(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    Frame::enter(rdram, ctx);
    fly(rdram, ctx, 0x4CCCC, kBounceUp, kHeavyFall, kFrozen);
    damage(rdram, ctx, 25);
    func_800587C0(rdram, ctx);
}

// The carry throw's flight: its damage was dealt by the thrower.
ZRV_FUNC void func_80042060(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    Frame::enter(rdram, ctx);
    fly(rdram, ctx, 0x2CCCC, int32_t(0xFFF93334), kHeavyFall, kFrozen);
    func_800587C0(rdram, ctx);
}
