#pragma once
// The steps the fighters' move routines are written in: the current
// process and its fighters, the state code, the start and end of an
// action, a wait, animations and sounds, stamps, a move's hit test, and
// the effect object made from an animation frame.
#include "game/common/game_addresses.h"
#include "recompiled/funcs.h"

namespace recompiled::game::steps {

inline constexpr int32_t kMoveTables = int32_t(0x800AFDB0);
inline constexpr uint32_t kYes = 0x8000;
inline constexpr uint32_t kNo = 0x4000;
inline constexpr int32_t kObjCharacterNumber = 0x38;

inline gpr current(uint8_t* rdram) { return MEM_W(0, kProcessCurrent); }
inline gpr own_object(uint8_t* rdram) { return MEM_W(kProcOwner, current(rdram)); }
inline gpr opponent_object(uint8_t* rdram) { return MEM_W(kProcOpponent, current(rdram)); }
inline gpr opponent_process(uint8_t* rdram) { return MEM_W(kProcOpponentProcess, current(rdram)); }
// The opponent has broken free of a hold (bit 0x40 of its process flags).
inline bool opponent_broke_free(uint8_t* rdram) {
    return (MEM_HU(kProcControlBits, opponent_process(rdram)) & 0x40) != 0;
}

inline void set_state(uint8_t* rdram, int32_t state) { MEM_H(kProcActionCode, current(rdram)) = state; }

// func_80050420 with the own object: the action starts on the floor line.
inline void start_action(uint8_t* rdram, zrv_context* ctx) {
    ctx->r4 = own_object(rdram);
    func_80050420(rdram, ctx);
}
// func_8004C13C with the own object; never returns.
inline void end_action(uint8_t* rdram, zrv_context* ctx) {
    ctx->r4 = own_object(rdram);
    func_8004C13C(rdram, ctx);
}
inline void sleep(uint8_t* rdram, zrv_context* ctx, int32_t ticks) {
    ctx->r4 = ticks;
    func_8005A88C(rdram, ctx);
}
inline void select_animation(uint8_t* rdram, zrv_context* ctx, int32_t set, int32_t number) {
    ctx->r4 = set;
    ctx->r5 = number;
    func_8000F910(rdram, ctx);
}
inline void play_to_end(uint8_t* rdram, zrv_context* ctx, int32_t ticks) {
    ctx->r4 = ticks;
    func_8000DB98(rdram, ctx);
}
// Set-1 animation `number` played to its end at `ticks` per frame.
inline void play_set1(uint8_t* rdram, zrv_context* ctx, int32_t ticks, int32_t number) {
    ctx->r4 = ticks;
    ctx->r5 = number;
    func_8000D9CC(rdram, ctx);
}
inline void own_sound(uint8_t* rdram, zrv_context* ctx, int32_t n) {
    ctx->r4 = n;
    func_80005760(rdram, ctx);
}
// The own player's stamp in the pair at `pair`.
inline void stamp(uint8_t* rdram, zrv_context* ctx, int32_t pair) {
    ctx->r4 = pair;
    ctx->r5 = own_object(rdram);
    func_8006D010(rdram, ctx);
}
// The word at `offset` of the move property array of `object`'s character
// (move n is at 4n).
inline gpr move_entry(uint8_t* rdram, gpr object, int32_t offset) {
    return MEM_W(offset, MEM_W(0, ADD32(kMoveTables, MEM_HU(kObjCharacterNumber, object) * 4)));
}
// v0 of func_8003E620 for move `move` of the own character.
inline void hit_test(uint8_t* rdram, zrv_context* ctx, int32_t move) {
    ctx->r4 = move_entry(rdram, own_object(rdram), move * 4);
    ctx->r5 = 0;
    func_8003E620(rdram, ctx);
}

// A held opponent's routine: the hold countdown (0x802575E4) kept at 4,
// two ticks at a time, while the holder's state code is `state`; then the
// end of its action. Never returns.
inline void held_while_holder_in(uint8_t* rdram, zrv_context* ctx, uint32_t state) {
    while (MEM_HU(kProcActionCode, opponent_process(rdram)) == state) {
        MEM_H(0, int32_t(0x802575E4)) = 4;
        sleep(rdram, ctx, 2);
    }
    end_action(rdram, ctx);
}

// A new object made from the frame record at `frame`: its +0x28 and +0x2A
// from the record's halfwords 6 and 4 and its image slot taken for the
// frame's image at `base`. v0 = the object.
inline void take_frame_image(uint8_t* rdram, zrv_context* ctx, gpr object, gpr frame, gpr base) {
    MEM_H(0x28, object) = MEM_HU(6, frame);
    MEM_H(0x2A, object) = MEM_HU(4, frame);
    ctx->r4 = MEM_W(0x5C, object);
    ctx->r5 = ADD32(base, MEM_W(0, frame));
    ctx->r6 = MEM_HU(0x52, object);
    ctx->r7 = 1;
    func_80080538(rdram, ctx);
    MEM_H(0x52, object) = S32(ctx->r2);
    ctx->r2 = object;
}

// An effect object from the animation frame record at `frame` of
// `source`'s graphics (func_8006DBC8 with flag 1: it takes a palette slot,
// which the effect releases when it ends; the object also becomes the
// current process's own object): its +0x28 and +0x2A from the record's
// halfwords 6 and 4 and its graphics slot taken for the frame's image.
// Needs the caller's frame for the stack word. v0 = the object.
inline void effect_from_frame(uint8_t* rdram, zrv_context* ctx, gpr source, gpr frame) {
    ctx->r4 = frame;
    ctx->r5 = MEM_W(0x5C, source);
    ctx->r6 = MEM_W(0x58, source);
    ctx->r7 = 0;
    MEM_W(0x10, ctx->r29) = 1;
    func_8006DBC8(rdram, ctx);
    take_frame_image(rdram, ctx, ctx->r2, frame, MEM_W(0x58, ctx->r2));
}

}  // namespace recompiled::game::steps
