// Sound-effect requests: game sound indices turned into the driver's sound
// numbers through the game's tables, panned from the current object's
// screen position, and silenced as a whole by the sound switch.
#include "game/common/display_object.h"
#include "game/common/game_addresses.h"
#include "game/common/game_data.h"
#include "game/common/stack_frame.h"
#include "recompiled/funcs.h"

using namespace recompiled::game;
using namespace recompiled::game::data;

namespace {

constexpr int32_t main_sound_table = int32_t(0x800A1AA8);
constexpr int32_t kMainTableEnd = int32_t(0x800A1CE0);
constexpr int32_t second_sound_table = int32_t(0x800A1C20);
constexpr int32_t kSecondTableEnd = int32_t(0x800A1CE4);
constexpr int32_t kind_sound_lists = int32_t(0x800A1ED4);
constexpr int32_t kPositional = 0x8000;
constexpr int32_t kCentre = 64;
constexpr int32_t kSelectPan = 2;  // SoundParams select bit of the pan byte +5
constexpr int32_t kScreenWidth = 320;

using OneSaved = StackFrame<0x20, 1>;
using TwoSaved = StackFrame<0x20, 2>;

inline int32_t current_object(uint8_t* rdram) {
    return MEM_W(GameProcess::owner, MEM_W(0, process_current));
}

// The address of entry a0 of the current object's kind list, in s0.
inline void kind_entry(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    ctx->r8 = current_object(rdram);
    ctx->r9 = MEM_W(0, ADD32(kind_sound_lists, S32(MEM_HU(GameObject::character, ctx->r8) << 2)));
    ctx->r16 = ADD32(ctx->r9, S32((ctx->r4 & 0xFFFF) << 1));
}

}  // namespace

// Hands the entry at a0 to the driver with pan a1, unless sounds are off.
ZRV_FUNC void func_80005590(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    using Frame = StackFrame<0x28, 0>;
    if (MEM_HU(0, sound_off) != 0) {
        return;
    }
    Frame::enter(rdram, ctx);
    ctx->r8 = ADD32(ctx->r29, 0x18);  // the SoundParams record
    MEM_W(0, ctx->r8) = kSelectPan;
    MEM_B(5, ctx->r8) = S32(ctx->r5 & 0xFF);
    ctx->r4 = MEM_H(0, ctx->r4) & 0x7FFF;
    ctx->r5 = ctx->r8;
    func_8008AA50(rdram, ctx);
    Frame::leave(rdram, ctx);
}

// v0 = the pan of the current object: 32 at the screen's left edge, 64 at
// x 160 and 96 at its right edge (the divisor is 159).
ZRV_FUNC void func_8000590C(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    ctx->r8 = current_object(rdram);
    ctx->r9 = MEM_H(GameObject::pos_x, ctx->r8);
    if ((MEM_W(GameObject::flags, ctx->r8) & 1) == 0) {
        ctx->r9 = S64(int16_t(SUB32(ctx->r9, MEM_H(0, view_x))));
    }
    if (SIGNED(ctx->r9) < 0) {
        ctx->r9 = 0;
    } else if (SIGNED(ctx->r9) >= kScreenWidth) {
        ctx->r9 = kScreenWidth - 1;
    }
    ctx->r2 = S32(S32(ctx->r9) * 128 / 159 / 4 + 32) & 0xFFFF;
}

// Plays entry a0 of the main (a1 = 0) or second table when it lies before
// the table's end; v0 = the entry's sound number in every case.
ZRV_FUNC void func_800054A8(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    OneSaved::enter(rdram, ctx);
    const bool main = (ctx->r5 & 0xFFFF) == 0;
    ctx->r8 = S64(main ? main_sound_table : second_sound_table);
    ctx->r9 = MEM_W(0, main ? kMainTableEnd : kSecondTableEnd);
    ctx->r16 = ADD32(ctx->r8, S32((ctx->r4 & 0xFFFF) << 1));
    if (U32(ctx->r16) < U32(ctx->r9)) {
        if ((MEM_HU(0, ctx->r16) & kPositional) != 0) {
            func_8000590C(rdram, ctx);
            ctx->r5 = ctx->r2;
        } else {
            ctx->r5 = kCentre;
        }
        ctx->r4 = ctx->r16;
        func_80005590(rdram, ctx);
    }
    ctx->r2 = MEM_H(0, ctx->r16) & 0x7FFF;
    OneSaved::leave(rdram, ctx);
}

// Plays entry a0 of the current object's kind list, always panned.
ZRV_FUNC void func_80005760(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    OneSaved::enter(rdram, ctx);
    kind_entry(rdram, ctx);
    func_8000590C(rdram, ctx);
    ctx->r4 = ctx->r16;
    ctx->r5 = ctx->r2;
    func_80005590(rdram, ctx);
    OneSaved::leave(rdram, ctx);
}

// Stops every voice of entry a0 of the current object's kind list, whether
// sounds are off or not.
ZRV_FUNC void func_800057C0(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    OneSaved::enter(rdram, ctx);
    kind_entry(rdram, ctx);
    ctx->r4 = MEM_H(0, ctx->r16);
    func_8008AC9C(rdram, ctx);
    OneSaved::leave(rdram, ctx);
}

// Kind sound a0 with the current object's kind taken as a1 for the call.
ZRV_FUNC void func_800058B0(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    TwoSaved::enter(rdram, ctx);
    ctx->r16 = current_object(rdram);
    ctx->r17 = MEM_HU(GameObject::character, ctx->r16);
    MEM_H(GameObject::character, ctx->r16) = S32(ctx->r5);
    func_80005760(rdram, ctx);
    MEM_H(GameObject::character, ctx->r16) = S32(ctx->r17);
    TwoSaved::leave(rdram, ctx);
}

// Kind sound a0 of the opponent's kind, panned by the current object.
ZRV_FUNC void func_80005810(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    TwoSaved::enter(rdram, ctx);
    ctx->r8 = MEM_W(0, process_current);
    ctx->r16 = MEM_W(GameProcess::owner, ctx->r8);
    ctx->r17 = MEM_HU(GameObject::character, ctx->r16);
    MEM_H(GameObject::character, ctx->r16) = MEM_H(GameObject::character, MEM_W(GameProcess::opponent, ctx->r8));
    func_80005760(rdram, ctx);
    MEM_H(GameObject::character, ctx->r16) = S32(ctx->r17);
    TwoSaved::leave(rdram, ctx);
}

// One of the a0 kind sounds from index a1 on, at random.
ZRV_FUNC void func_80005868(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    OneSaved::enter(rdram, ctx);
    ctx->r16 = ctx->r5 & 0xFFFF;
    ctx->r4 &= 0xFFFF;
    func_8006E490(rdram, ctx);
    ctx->r4 = S64(SUB32(ADD32(ctx->r16, ctx->r2), 1) & 0xFFFF);
    func_80005760(rdram, ctx);
    OneSaved::leave(rdram, ctx);
}

// Main-table sound a1 when the alternative switch is set, else a0.
ZRV_FUNC void func_80005708(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    if (MEM_HU(0, alt_sound_switch) != 0) {
        ctx->r4 = ctx->r5;
    }
    ctx->r5 = 0;
    func_800054A8(rdram, ctx);
}

// Kind sound a1 when the alternative switch is set, else a0.
ZRV_FUNC void func_800056B0(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    if (MEM_HU(0, alt_sound_switch) != 0) {
        ctx->r4 = ctx->r5;
    }
    func_80005760(rdram, ctx);
}

// Main-table sound a0 as the opponent's process: its object pans it.
ZRV_FUNC void func_800055E4(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    OneSaved::enter(rdram, ctx);
    ctx->r16 = MEM_W(0, process_current);
    MEM_W(0, process_current) = MEM_W(GameProcess::opponent_process, ctx->r16);
    ctx->r5 = 0;
    func_800054A8(rdram, ctx);
    MEM_W(0, process_current) = S32(ctx->r16);
    OneSaved::leave(rdram, ctx);
}
