// Option codes: the dispatcher of an entered six-symbol code (an option
// flag, the next arena, an effect process or a hidden-character fight),
// the flashing message that announces it, and the hand-over of values to
// the process of kind 282.
#include "game/common/display_object.h"
#include "game/common/game_addresses.h"
#include "game/common/game_data.h"
#include "game/common/guest_calls.h"
#include "game/common/match_globals.h"
#include "game/common/process_calls.h"
#include "game/common/stack_frame.h"
#include "recompiled/funcs.h"

using namespace recompiled::game;
using namespace recompiled::game::data;

namespace {

// Turns the index in matched_code into its effect by writing a global, starting a process,
// choosing an arena or arming a fight routine. The message and the hand-overs run as processes of
// their own, so the dispatcher starts them and goes on without waiting for their sleeps. Processes
// and text objects are found again by kind or tag, so those numbers link the routines together. A
// hand-over polls until its receiver exists and then writes one word into it. The message process
// owns the flashing and clears its texts away at the end.
constexpr int32_t kCodeCount = 78;

// The message process and its text objects share one kind.
constexpr int32_t kMessageKind = 35;
// Address of func_8006FD58 below. Processes are started by address and not by a C++ pointer, so
// this number has to stay equal to the one in the function's name.
constexpr int32_t kMessageEntry = int32_t(0x8006FD58);
constexpr int32_t kMessageX = 160, kMessageY = 212;
// Added to and subtracted from the current row: a text at 212 goes to 812 and comes back to 212.
constexpr int32_t kOutOfSight = 600;
// Ten rounds of 8 ticks shown and 8 hidden take 160 ticks, after the 2 ticks the process sleeps
// before it prints.
constexpr int32_t kFlashes = 10, kFlashTicks = 8;

constexpr int32_t kHandOverKind = 256;
constexpr int32_t kReceiverKind = 282;
// Offsets into the receiving process, indexed by side. func_8006FC48 turns a non-zero side into
// index 1, so the array is not read past its end.
constexpr int32_t kReceiverValue[] = {0x440, 0x444};  // side 0, side 1

// Effect processes (kind, entry).
struct Effect {
    // The kind is the number a process can later be found or removed by, and the entry is the
    // address it starts running at.
    int32_t kind, entry;
};
constexpr Effect kObjectMover = {33, int32_t(0x80070240)};
constexpr Effect kFormChanges = {37, int32_t(0x8006FE28)};
constexpr Effect kFlicker = {38, int32_t(0x8006FA7C)};
constexpr Effect kRegeneration = {53, int32_t(0x80070150)};
// Both special screens use kind 7, so a search by kind alone cannot tell them apart.
constexpr Effect kSpecialScreen1 = {7, int32_t(0x80070500)};
constexpr Effect kSpecialScreen2 = {7, int32_t(0x8007054C)};
// The names give the side counted from 1 and then the value: kHandOver2_83 starts func_8006FBDC,
// which passes side 1 and value 83. All six share one kind, and code 20 starts two of them
// together.
constexpr Effect kHandOver1_41 = {kHandOverKind, int32_t(0x8006FB70)};
constexpr Effect kHandOver1_83 = {kHandOverKind, int32_t(0x8006FB94)};
constexpr Effect kHandOver2_41 = {kHandOverKind, int32_t(0x8006FBB8)};
constexpr Effect kHandOver2_83 = {kHandOverKind, int32_t(0x8006FBDC)};
constexpr Effect kHandOver1_1 = {kHandOverKind, int32_t(0x8006FC00)};
constexpr Effect kHandOver2_1 = {kHandOverKind, int32_t(0x8006FC24)};

// The new process is left in v0 by the call, but the dispatcher has no use for it; func_8006FCC8
// makes the same call itself because it must fill in a field.
void start(uint8_t* __restrict rdram, zrv_context* __restrict ctx, const Effect& e) {
    call2(rdram, ctx, func_8005A380, e.kind, e.entry);
}

void message(uint8_t* __restrict rdram, zrv_context* __restrict ctx, uint32_t text) {
    call1(rdram, ctx, func_8006FCC8, int32_t(text));
}

// Stores a halfword of 1, so entering the same code twice changes nothing more. The addresses lie
// above 0x7FFFFFFF, and the cast to int32_t makes them negative so that they sign-extend when
// widened.
void set_flag(uint8_t* rdram, uint32_t flag) {
    MEM_H(0, int32_t(flag)) = 1;
}

// ORs the bits in, so options from earlier codes survive: code 21 and then code 40 add 0x1 and
// 0x2, which gives 0x3 if the word started at 0.
void set_bits(uint8_t* rdram, int32_t bits) {
    MEM_W(0, option_flags) = MEM_W(0, option_flags) | bits;
}

void arena(uint8_t* __restrict rdram, zrv_context* __restrict ctx, uint32_t text, int32_t number) {
    call2(rdram, ctx, func_80070840, int32_t(text), number);
}

void hidden_fight(uint8_t* __restrict rdram, zrv_context* __restrict ctx, uint32_t text, uint32_t routine) {
    call2(rdram, ctx, func_8006FB20, int32_t(text), int32_t(routine));
}

// Only codes 41 and 42 ask this. In any other mode they set nothing and show no message, though
// the index stays in matched_code.
bool mode_takes_codes(uint8_t* rdram) {
    const uint32_t mode = MEM_HU(0, selection_mode);
    return mode == 1 || mode == 4;
}

}  // namespace

// Dispatches the code at 0x8014C3EA; -1 or an index of 78 or more does
// nothing. The index stays set, except where a hidden-character fight
// clears it.
ZRV_FUNC void func_8006F0F0(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    using Frame = StackFrame<0x18, 0>;
    const int32_t code = MEM_H(0, matched_code);
    // The unsigned compare covers both ends at once: -1 becomes 0xFFFFFFFF, which is above 77.
    // Returning here needs no Frame::leave because the frame has not been entered yet.
    if (U32(code) >= U32(kCodeCount)) {
        return;
    }
    Frame::enter(rdram, ctx);
    switch (code) {
        case 0: set_flag(rdram, grab_lock); message(rdram, ctx, 0x800AA770); break;
        case 1: set_flag(rdram, 0x80156A30); message(rdram, ctx, 0x800AA75C); break;
        case 2: start(rdram, ctx, kHandOver1_83); message(rdram, ctx, 0x800AA7AC); break;
        case 3: start(rdram, ctx, kHandOver2_83); message(rdram, ctx, 0x800AA7D8); break;
        case 4: start(rdram, ctx, kObjectMover); message(rdram, ctx, 0x800AA750); break;
        case 5:
        case 22: start(rdram, ctx, kFormChanges); message(rdram, ctx, 0x800AA70C); break;
        // For this code the dispatcher does no more than show a message; the index left in
        // matched_code is the other trace of it. The same goes for 13, 18, 39, 43 to 47, 74, 75
        // and 77.
        case 6: message(rdram, ctx, 0x800AA6EC); break;
        case 7: start(rdram, ctx, kHandOver1_41); message(rdram, ctx, 0x800AA7C0); break;
        case 8: start(rdram, ctx, kHandOver2_41); message(rdram, ctx, 0x800AA7EC); break;
        case 9: start(rdram, ctx, kSpecialScreen1); message(rdram, ctx, 0x800AA668); break;
        // The message is passed along and not shown here, because func_8006FB20 may refuse the
        // fight and then nothing should be announced.
        case 10: hidden_fight(rdram, ctx, 0x800AA644, 0x80070618); break;
        case 11: hidden_fight(rdram, ctx, 0x800AA5F4, 0x800705D8); break;
        case 12: hidden_fight(rdram, ctx, 0x800AA5C8, 0x800705B8); break;
        case 13: message(rdram, ctx, 0x800AA6C0); break;
        // Unlike the flag codes, this one works by writing 0.
        case 14: MEM_H(0, hud_ready) = 0; message(rdram, ctx, 0x800AA6B0); break;
        case 15: set_flag(rdram, 0x80156A6C); message(rdram, ctx, 0x800AA508); break;
        case 16: set_flag(rdram, 0x80156A74); message(rdram, ctx, 0x800AA528); break;
        // Combines codes 15, 16, 1, 5 and 4 and adds the flicker process, which no other code
        // starts. The parts are written out again so that one message appears and not one for each
        // part.
        case 17:
            set_flag(rdram, 0x80156A6C);
            set_flag(rdram, 0x80156A74);
            set_flag(rdram, 0x80156A30);
            start(rdram, ctx, kFlicker);
            start(rdram, ctx, kFormChanges);
            start(rdram, ctx, kObjectMover);
            message(rdram, ctx, 0x800AA4F8);
            break;
        case 18: message(rdram, ctx, 0x800AA4D0); break;
        case 19: hidden_fight(rdram, ctx, 0x800AA5A4, 0x80070598); break;
        case 20:
            // Sets one won round for both players, then hands the value 1 to both sides of the
            // kind-282 process. Those writes come later, since each hand-over sleeps at least 5
            // ticks first.
            MEM_H(0, rounds_won_p2) = 1;
            MEM_H(0, rounds_won_p1) = 1;
            start(rdram, ctx, kHandOver1_1);
            start(rdram, ctx, kHandOver2_1);
            message(rdram, ctx, 0x800AABD4);
            break;
        case 21: set_bits(rdram, 0x1); message(rdram, ctx, 0x800AABC4); break;
        // The arena number does not follow from the index: 25 gives 19, 26 gives 4 and 58 gives 2.
        // Each pair has to be kept as listed.
        case 23: arena(rdram, ctx, 0x800AA890, 0); break;
        case 24: arena(rdram, ctx, 0x800AA8A4, 1); break;
        case 25: arena(rdram, ctx, 0x800AAA84, 19); break;
        case 26: arena(rdram, ctx, 0x800AA8B8, 4); break;
        case 27: arena(rdram, ctx, 0x800AA8D4, 5); break;
        case 28: arena(rdram, ctx, 0x800AA8EC, 6); break;
        case 29: arena(rdram, ctx, 0x800AA908, 7); break;
        case 30: arena(rdram, ctx, 0x800AA920, 8); break;
        case 31: arena(rdram, ctx, 0x800AA93C, 9); break;
        case 32: arena(rdram, ctx, 0x800AA958, 10); break;
        case 33: arena(rdram, ctx, 0x800AA970, 11); break;
        case 34: arena(rdram, ctx, 0x800AA98C, 12); break;
        case 35: arena(rdram, ctx, 0x800AA9FC, 13); break;
        case 36: arena(rdram, ctx, 0x800AAA14, 14); break;
        case 37: arena(rdram, ctx, 0x800AAB84, 15); break;
        case 38: arena(rdram, ctx, 0x800AABA4, 38); break;
        case 39: message(rdram, ctx, 0x800AABF4); break;
        case 40: set_bits(rdram, 0x2); message(rdram, ctx, 0x800AAC08); break;
        case 41:
            if (mode_takes_codes(rdram)) {
                set_bits(rdram, 0x4);
                message(rdram, ctx, 0x800AAC1C);
            }
            break;
        case 42:
            if (mode_takes_codes(rdram)) {
                // Code 0's flag together with code 41's bit, under the same mode test.
                set_flag(rdram, grab_lock);
                set_bits(rdram, 0x4);
                message(rdram, ctx, 0x800AAC30);
            }
            break;
        case 43: message(rdram, ctx, 0x800AA86C); break;
        case 44: message(rdram, ctx, 0x800AA848); break;
        case 45: message(rdram, ctx, 0x800AA81C); break;
        case 46: message(rdram, ctx, 0x800AA834); break;
        case 47: message(rdram, ctx, 0x800AA804); break;
        case 48: set_flag(rdram, 0x80169FA8); message(rdram, ctx, 0x800AA794); break;
        case 49: set_flag(rdram, 0x80169FA6); message(rdram, ctx, 0x800AA784); break;
        case 50: set_flag(rdram, 0x80169FA2); message(rdram, ctx, 0x800AA538); break;
        case 51: set_flag(rdram, 0x80169FA0); message(rdram, ctx, 0x800AA550); break;
        case 52: set_flag(rdram, 0x80169F98); message(rdram, ctx, 0x800AA570); break;
        case 53:
            // Codes 52 and 51 in one, with a message of its own.
            set_flag(rdram, 0x80169F98);
            set_flag(rdram, 0x80169FA0);
            message(rdram, ctx, 0x800AA590);
            break;
        case 54: start(rdram, ctx, kRegeneration); message(rdram, ctx, 0x800AA71C); break;
        case 55:
            // Codes 16, 52, 51 and 54 in one.
            set_flag(rdram, 0x80156A74);
            set_flag(rdram, 0x80169F98);
            set_flag(rdram, 0x80169FA0);
            start(rdram, ctx, kRegeneration);
            message(rdram, ctx, 0x800AA734);
            break;
        case 56:
            set_flag(rdram, 0x80169FA2);
            start(rdram, ctx, kRegeneration);
            message(rdram, ctx, 0x800AA744);
            break;
        case 57: start(rdram, ctx, kSpecialScreen2); message(rdram, ctx, 0x800AA68C); break;
        case 58: arena(rdram, ctx, 0x800AAB34, 2); break;
        case 59: arena(rdram, ctx, 0x800AAA50, 17); break;
        case 60: arena(rdram, ctx, 0x800AAA6C, 18); break;
        case 61: arena(rdram, ctx, 0x800AAB50, 3); break;
        case 62: arena(rdram, ctx, 0x800AAAA0, 20); break;
        case 63: arena(rdram, ctx, 0x800AAAB8, 21); break;
        case 64: arena(rdram, ctx, 0x800AAAD4, 22); break;
        case 65: arena(rdram, ctx, 0x800AAAEC, 23); break;
        case 66: arena(rdram, ctx, 0x800AAB04, 24); break;
        case 67: arena(rdram, ctx, 0x800AAB1C, 25); break;
        case 68: arena(rdram, ctx, 0x800AA9C4, 26); break;
        case 69: arena(rdram, ctx, 0x800AA9DC, 27); break;
        case 70: set_flag(rdram, 0x80169F48); message(rdram, ctx, 0x800AAC58); break;
        case 71: set_flag(rdram, 0x80169F68); message(rdram, ctx, 0x800AAC68); break;
        case 72: hidden_fight(rdram, ctx, 0x800AA61C, 0x800705F8); break;
        case 73: arena(rdram, ctx, 0x800AAB68, 28); break;
        case 74: message(rdram, ctx, 0x800AAC7C); break;
        case 75: message(rdram, ctx, 0x800AAC98); break;
        case 76:
            start(rdram, ctx, kFormChanges);
            start(rdram, ctx, kRegeneration);
            message(rdram, ctx, 0x800AACB8);
            break;
        case 77: message(rdram, ctx, 0x800AACCC); break;
        // Not reached while the cases cover 0 to 77 without a gap, as they do now. Raising
        // kCodeCount without adding a case would lead here.
        default: switch_error("func_8006F0F0", 0x8006F11C, 0x800F9360);
    }
    Frame::leave(rdram, ctx);
}

// Arms the hidden-character fight routine a1 with message a0, only while
// the fight flow accepts one (0x80169A1C non-zero).
ZRV_FUNC void func_8006FB20(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    // s0 the text, s1 the routine.
    using Frame = StackFrame<0x20, 2>;
    Frame::enter(rdram, ctx);
    // Text and routine move to s0 and s1 because the calls below reuse the argument registers.
    ctx->r16 = ctx->r4;
    ctx->r17 = ctx->r5;
    // When the gate is zero the whole request is dropped: no message, no hook, and matched_code
    // keeps its index.
    if (MEM_HU(0, kind_round_runs) != 0) {
        MEM_H(0, matched_code) = 0;
        func_800388EC(rdram, ctx);
        call1(rdram, ctx, func_8006FCC8, S32(ctx->r16));
        // A plain store with room for one routine, so a second hidden-fight code accepted before
        // the hook is used replaces the first.
        MEM_W(0, after_round_hook) = S32(ctx->r17);
    }
    Frame::leave(rdram, ctx);
}

// Hand-over entries: each gives one value to the process of kind 282.
#define HAND_OVER(name, side, value)                          \
    ZRV_FUNC void name(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {     \
        StackFrame<0x18, 0>::enter(rdram, ctx);                \
        call2(rdram, ctx, func_8006FC48, side, value);         \
    }
// These are process entries, reached by address through the kHandOver constants. They enter a
// frame without leaving it because func_8006FC48 ends the process and does not come back.
HAND_OVER(func_8006FB70, 0, 41)
HAND_OVER(func_8006FB94, 0, 83)
HAND_OVER(func_8006FBB8, 1, 41)
HAND_OVER(func_8006FBDC, 1, 83)
HAND_OVER(func_8006FC00, 0, 1)
HAND_OVER(func_8006FC24, 1, 1)
#undef HAND_OVER

// Stores the low half of a1 in the kind-282 process's +0x440 (a0 = 0) or
// +0x444 (a0 = 1), once that process exists, and ends the caller.
ZRV_FUNC void func_8006FC48(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    // s0 the side, s1 the value.
    using Frame = StackFrame<0x20, 2>;
    Frame::enter(rdram, ctx);
    ctx->r16 = ctx->r4;
    // Keeps 16 bits, so the word stored below is between 0 and 65535.
    ctx->r17 = ctx->r5 & 0xFFFF;
    // May sleep many times, which is why side and value wait in s0 and s1. The process found comes
    // back in v0 and is used at once, with no sleep in between.
    func_8006FC94(rdram, ctx);
    MEM_W(kReceiverValue[ctx->r16 != 0 ? 1 : 0], ctx->r2) = S32(ctx->r17);
    // Ends the hand-over process, so neither this frame nor the entry's frame is unwound.
    func_8005A69C(rdram, ctx);
}

// v0 the process of kind 282: sleeps 5 ticks before every look, until one
// exists.
ZRV_FUNC void func_8006FC94(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    using Frame = StackFrame<0x18, 0>;
    Frame::enter(rdram, ctx);
    do {
        // Sleeping inside the loop lets other processes run, and one of them has to create the
        // receiver. There is no limit on the tries: without a receiver the process keeps polling.
        sleep_ticks(rdram, ctx, 5);
        call2(rdram, ctx, func_8005A614, kReceiverKind, 0xFFFF);
    } while (ctx->r2 == 0);
    Frame::leave(rdram, ctx);
}

// Starts a flashing message of the text a0: a process of kind 35 that
// keeps the text in its +0x418.
ZRV_FUNC void func_8006FCC8(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    using Frame = StackFrame<0x18, 0>;
    Frame::enter(rdram, ctx);
    // Read before the call, which puts the kind and the entry in the argument registers.
    const int32_t text = S32(ctx->r4);
    call2(rdram, ctx, func_8005A380, kMessageKind, kMessageEntry);
    // The new process sleeps 2 ticks before it reads this word, so the text is in place by then.
    MEM_W(GameProcess::owner, ctx->r2) = text;
    Frame::leave(rdram, ctx);
}

// Moves every message text object (kind 35 in the text list) 600 rows
// down, out of sight (a0 = 1), or back up (any other a0).
ZRV_FUNC void func_8006FCF8(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    // The move is relative, so calls must alternate. Two hides in a row would take row 212 to
    // 1412, and one show would then bring it back only to 812.
    const int32_t dy = S32(ctx->r4) == 1 ? kOutOfSight : -kOutOfSight;
    // The word at offset 0 of an object links to the next one, and 0 ends the list, so an empty
    // list is simply skipped.
    for (ctx->r8 = MEM_W(0, text_list); ctx->r8 != 0; ctx->r8 = MEM_W(0, ctx->r8)) {
        if (MEM_HU(GameObject::id, ctx->r8) == kMessageKind) {
            MEM_H(GameObject::pos_y, ctx->r8) = ADD32(MEM_H(GameObject::pos_y, ctx->r8), dy);
        }
    }
}

// The flashing message process: prints its text at (160, 212) after 2
// ticks, shows it 8 ticks in every 16, ten times, then removes every
// message text and every other message process and ends.
ZRV_FUNC void func_8006FD58(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    // s0 the flashes left.
    using Frame = StackFrame<0x20, 1>;
    Frame::enter(rdram, ctx);
    sleep_ticks(rdram, ctx, 2);
    call3(rdram, ctx, func_80004334, MEM_W(GameProcess::owner, current_process(rdram)), kMessageX, kMessageY);
    // Freshly printed text carries kNewTextTag. Changing it to the message kind is what lets
    // func_8006FCF8 and the removal at the end find it, and doing so before any sleep keeps later
    // prints by other processes out of the match.
    for (ctx->r8 = MEM_W(0, text_list); ctx->r8 != 0; ctx->r8 = MEM_W(0, ctx->r8)) {
        if (MEM_HU(GameObject::id, ctx->r8) == match::kNewTextTag) {
            MEM_H(GameObject::id, ctx->r8) = kMessageKind;
        }
    }
    // Hides the text first, because each round begins by moving it up. Each round ends with it
    // hidden again, so the moves cancel out.
    call1(rdram, ctx, func_8006FCF8, 1);
    // The count lives in s0 so that it lasts across the sleeps.
    for (ctx->r16 = kFlashes; ctx->r16 != 0; ctx->r16 = ADD32(ctx->r16, -1)) {
        call1(rdram, ctx, func_8006FCF8, 0);
        sleep_ticks(rdram, ctx, kFlashTicks);
        call1(rdram, ctx, func_8006FCF8, 1);
        sleep_ticks(rdram, ctx, kFlashTicks);
    }
    // Texts go first, then the other processes of this kind, and the process ends itself last,
    // since nothing after that call would run.
    call2(rdram, ctx, func_8006D45C, kMessageKind, 0xFFFF);
    call2(rdram, ctx, func_8005A570, kMessageKind, 0xFFFF);
    func_8005A69C(rdram, ctx);
}

// The next fight's arena := a1, then the flashing message a0.
ZRV_FUNC void func_80070840(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    using Frame = StackFrame<0x18, 0>;
    Frame::enter(rdram, ctx);
    // Stored before the message call, which replaces a1. The text is still in a0 at that point, so
    // func_8006FCC8 receives it without being passed it again.
    MEM_H(0, arena_id) = S32(ctx->r5);
    func_8006FCC8(rdram, ctx);
    Frame::leave(rdram, ctx);
}
