// Setting up the two players for a fight: each side's character data, its
// fighter object and main process, then the arrangement of the fight's
// opening.
#include "game/common/game_addresses.h"
#include "game/common/game_data.h"
#include "game/common/stack_frame.h"
#include "recompiled/funcs.h"

using namespace recompiled::game;
using namespace recompiled::game::data;

namespace {

constexpr int32_t kPlayerEntry = int32_t(0x8003C010);
constexpr int32_t kComputerEntry = int32_t(0x8005DD70);
// The leaving figures: kind 41 at 0x8005CAD4, kind 40 at 0x8005CAB0.
constexpr int32_t kOpeningEntryA = int32_t(0x8005CAD4);
constexpr int32_t kOpeningEntryB = int32_t(0x8005CAB0);
constexpr int32_t kOpeningKindA = 41;
constexpr int32_t kOpeningKindB = 40;

struct Side {
    int32_t character;  // halfword
    int32_t state;      // halfword: 1 = steered by its player
    int32_t fighter;    // word
    int32_t process;    // word
    int32_t kind;
    zrv_func_t* load;
    int32_t input;      // the player's held-buttons halfword
};
constexpr Side kPlayer1{choice_p1, side_state_p1, fighter_object_p1, fighter_process_p1, 1,
                        func_8000F0DC, input_p1};
constexpr Side kPlayer2{choice_p2, side_state_p2, fighter_object_p2, fighter_process_p2, 2,
                        func_8000F18C, input_p2};

// Fighter process words: the input halfword's address, the opponent's
// object and process.
// A character's data block: its second file, the animation data, lies here.
constexpr int32_t kAnimationData = 0x100;
// The state bit of an object whose frames are shown in its own record.
constexpr uint32_t kFighterStyle = 0x2;

// Each side's process names the other side's fighter and process.
inline void link_opponents(uint8_t* rdram, const Side& side, const Side& other) {
    const int32_t p = MEM_W(0, side.process);
    if (p != 0) {
        MEM_W(GameProcess::opponent, p) = MEM_W(0, other.fighter);
        MEM_W(GameProcess::opponent_process, p) = MEM_W(0, other.process);
    }
}

// Loads the side's data, creates its fighter (func_8000ED20 with the
// loaded block as the image key) and starts its main process, which gets
// the fighter at +0x418; the fighter goes into the list at 0x80156A70.
inline void set_up_side(uint8_t* __restrict rdram, zrv_context* __restrict ctx, const Side& side) {
    using Frame = StackFrame<0x20, 1>;
    Frame::enter(rdram, ctx);
    side.load(rdram, ctx);
    ctx->r6 = ctx->r2;
    ctx->r4 = MEM_HU(0, side.character);
    ctx->r5 = 0;
    func_8000ED20(rdram, ctx);
    ctx->r16 = ctx->r2;
    MEM_W(0, side.fighter) = S32(ctx->r16);
    ctx->r4 = side.kind;
    ctx->r5 = MEM_H(0, side.state) == 1 ? kPlayerEntry : kComputerEntry;
    func_8005A380(rdram, ctx);
    MEM_W(0, side.process) = S32(ctx->r2);
    MEM_W(GameProcess::owner, ctx->r2) = S32(ctx->r16);
    MEM_W(GameProcess::input_ptr, ctx->r2) = side.input;
    // No fighter when the object pool is empty: nothing to link.
    if (ctx->r16 != 0) {
        ctx->r4 = ctx->r16;
        ctx->r5 = object_list;
        func_8000126C(rdram, ctx);
    }
    Frame::leave(rdram, ctx);
}

// A new display object from the pool with its number at +0x38, or 0.
inline bool new_object(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    func_80001208(rdram, ctx);
    if (ctx->r2 == 0) {
        return false;
    }
    MEM_H(0x38, ctx->r2) = S32(ctx->r16);
    return true;
}

// The set-up names no figure for the process (read: it starts without one,
// rather than with the creator's owner, which is no figure).
inline void start_opening(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t kind, int32_t entry) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    ctx->r4 = kind;
    ctx->r5 = entry;
    func_8005A380(rdram, ctx);
    if (ctx->r2 != 0) {
        MEM_W(GameProcess::owner, ctx->r2) = 0;
    }
    StackFrame<0x18, 0>::leave(rdram, ctx);
}

inline void call_in_frame(uint8_t* __restrict rdram, zrv_context* __restrict ctx, std::initializer_list<zrv_func_t*> funcs) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    for (zrv_func_t* f : funcs) {
        f(rdram, ctx);
    }
    StackFrame<0x18, 0>::leave(rdram, ctx);
}

inline void load_character(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t character, int32_t slot) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    ctx->r4 = MEM_HU(0, character);
    ctx->r5 = slot;
    func_8000F52C(rdram, ctx);
    StackFrame<0x18, 0>::leave(rdram, ctx);
}

}  // namespace

// Both sides, player 1 first unless the random word is negative, each
// process linked to the other side, then the opening arrangement.
ZRV_FUNC void func_8000E7D4(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    func_8006E454(rdram, ctx);
    if (S32(ctx->r2) < 0) {
        func_8000EF28(rdram, ctx);
        func_8000EE04(rdram, ctx);
    } else {
        func_8000EE04(rdram, ctx);
        func_8000EF28(rdram, ctx);
    }
    link_opponents(rdram, kPlayer1, kPlayer2);
    link_opponents(rdram, kPlayer2, kPlayer1);
    func_8000E870(rdram, ctx);
    StackFrame<0x18, 0>::leave(rdram, ctx);
}

// The opening: none when 0x8015D610 is 2; func_8000E94C when 0x80169922
// is 0; otherwise func_8000EA58 when 0x8015D610 is 0, else func_8000EAB4
// (read: the first round has its own arrangement, later rounds one per
// result choice).
ZRV_FUNC void func_8000E870(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    const int32_t result = MEM_H(0, selection_mode);
    if (result == 2) {
        return;
    }
    if (MEM_H(0, reset_entries) == 0) {
        call_in_frame(rdram, ctx, {func_8000E94C});
    } else if (result == 0) {
        call_in_frame(rdram, ctx, {func_8000EA58});
    } else {
        call_in_frame(rdram, ctx, {func_8000EAB4});
    }
}

// The three arrangements start the opening processes (both, the first,
// the second). The texts they draw at x 160 are not named, so none is drawn.
ZRV_FUNC void func_8000E94C(uint8_t* __restrict rdram, zrv_context* __restrict ctx) { call_in_frame(rdram, ctx, {func_8000EB60, func_8000EBDC}); }
ZRV_FUNC void func_8000EA58(uint8_t* __restrict rdram, zrv_context* __restrict ctx) { call_in_frame(rdram, ctx, {func_8000EB60}); }
ZRV_FUNC void func_8000EAB4(uint8_t* __restrict rdram, zrv_context* __restrict ctx) { call_in_frame(rdram, ctx, {func_8000EBDC}); }

// v0 = a new leaving figure's process: kind 41 at 0x8005CAD4, kind 40 at
// 0x8005CAB0.
ZRV_FUNC void func_8000EB60(uint8_t* __restrict rdram, zrv_context* __restrict ctx) { start_opening(rdram, ctx, kOpeningKindA, kOpeningEntryA); }
ZRV_FUNC void func_8000EBDC(uint8_t* __restrict rdram, zrv_context* __restrict ctx) { start_opening(rdram, ctx, kOpeningKindB, kOpeningEntryB); }

// v0 = the portrait of character a0 at (a1, a2), or 0: the character's
// data is loaded into the area from 0x80326060 (the second player's, which
// the announcement loads again when it is done), and the fighter object of
// that block (func_8000ED20) becomes the current process's own object, so
// that its scripts run on it.
ZRV_FUNC void func_8000EC54(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    using Frame = StackFrame<0x20, 3>;
    Frame::enter(rdram, ctx);
    ctx->r16 = ctx->r4;
    ctx->r17 = ctx->r5;
    ctx->r18 = ctx->r6;
    ctx->r5 = 0;
    ctx->r6 = colour_area;
    ctx->r7 = 0;
    func_80005E94(rdram, ctx);
    ctx->r4 = ctx->r16;
    ctx->r5 = 0;
    ctx->r6 = colour_area;
    func_8000ED20(rdram, ctx);
    if (ctx->r2 != 0) {
        MEM_H(0x14, ctx->r2) = S32(ctx->r17);
        MEM_H(0x18, ctx->r2) = S32(ctx->r18);
        MEM_W(GameProcess::owner, MEM_W(0, process_current)) = S32(ctx->r2);
    }
    Frame::leave(rdram, ctx);
}

// v0 = the fighter object of character a0 (a1 = 0) from its data block a2,
// the image key (+0x5C), whose second file at +0x100 is the animation data
// (+0x58), as the other fighter-object builders lay a block out; flag 0x200
// by character (func_8000F8D8); or 0. It is a fighter-style object (state
// bit 0x2, as func_8006DAF4 makes them): its frame (+0x3C) is its own record
// inside the object (+0x60), showing the frame that the first word of its
// standing script (script 0 of the first table) references, so that the
// fighter has an extent and an anchor before its process first runs.
ZRV_FUNC void func_8000ED20(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    using Frame = StackFrame<0x20, 2>;
    Frame::enter(rdram, ctx);
    ctx->r16 = ctx->r4;
    ctx->r17 = ctx->r6;
    if (new_object(rdram, ctx)) {
        MEM_W(GameObject::create_param, ctx->r2) = S32(ctx->r17);
        ctx->r17 = ADD32(S32(ctx->r17), kAnimationData);
        MEM_W(GameObject::anim_base, ctx->r2) = S32(ctx->r17);
        ctx->r8 = ADD32(S32(ctx->r17), MEM_W(0, ctx->r17));
        ctx->r9 = MEM_W(0, ctx->r8);
        ctx->r17 = ctx->r2;
        // Stepped as a fighter-style object (through its own record).
        MEM_W(GameObject::flags, ctx->r2) = MEM_W(GameObject::flags, ctx->r2) | kFighterStyle;
        if (U32(ctx->r9) >= 16) {
            MEM_W(GameObject::frame, ctx->r2) = ADD32(S32(ctx->r2), GameObject::own_frame);
            // As the script interpreter shows a frame reference.
            ctx->r4 = ctx->r2;
            ctx->r5 = ADD32(MEM_W(GameObject::anim_base, ctx->r2), S32(ctx->r9));
            func_8000D2A4(rdram, ctx);
        }
        ctx->r4 = ctx->r17;
        func_8000F8D8(rdram, ctx);
        ctx->r2 = ctx->r17;
    }
    Frame::leave(rdram, ctx);
}

ZRV_FUNC void func_8000EE04(uint8_t* __restrict rdram, zrv_context* __restrict ctx) { set_up_side(rdram, ctx, kPlayer1); }
ZRV_FUNC void func_8000EF28(uint8_t* __restrict rdram, zrv_context* __restrict ctx) { set_up_side(rdram, ctx, kPlayer2); }

// The current owner's palette slot (+0x40) for its character's key in the
// word table at a0.
ZRV_FUNC void func_8000F098(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    ctx->r8 = MEM_W(GameProcess::owner, MEM_W(0, process_current));
    ctx->r4 = MEM_W(0, ADD32(S32(ctx->r4), MEM_HU(0x38, ctx->r8) * 4));
    func_80002AD8(rdram, ctx);
    ctx->r8 = MEM_W(GameProcess::owner, MEM_W(0, process_current));
    MEM_H(0x40, ctx->r8) = S32(ctx->r2);
    StackFrame<0x18, 0>::leave(rdram, ctx);
}

// v0 = the data block of player 1's / player 2's character, from the cache
// with the player's slot as the hint.
ZRV_FUNC void func_8000F0DC(uint8_t* __restrict rdram, zrv_context* __restrict ctx) { load_character(rdram, ctx, kPlayer1.character, 0); }
ZRV_FUNC void func_8000F18C(uint8_t* __restrict rdram, zrv_context* __restrict ctx) { load_character(rdram, ctx, kPlayer2.character, 1); }
