// The closing sequence after a bout with character 31: the fighters flash,
// the other side vanishes, the character-31 fighter plays its closing
// animation while the screen shakes and figures are thrown across it, a
// large figure is built from its parts, and the text pages and the item
// grid follow.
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

// Number of list heads that the sequence parks in its guest frame. They are single words from
// +0x10, so seven of them end at +0x2B; the 0x40-byte frame has to hold them beside the saved
// registers.
constexpr int32_t kSavedListCount = 7;
// Halfword marks in ticks, closed by 0xFFFF. Only the difference between neighbouring marks is
// used, so the first mark's own value causes no delay.
constexpr int32_t kSchedule = int32_t(0x800A61B0);
// List of block addresses, closed by a 0 word. Its entries pair one to one with the x/y pairs at
// kPartOffsets, so both tables must keep the same order.
constexpr int32_t kFigureParts = int32_t(0x803E15D0);
constexpr int32_t kPartOffsets = int32_t(0x800A6220);
constexpr int32_t kClosingAnimation = int32_t(0x80033F94);
constexpr int32_t kLargeFigure = int32_t(0x80034010);
constexpr int32_t kThrower = int32_t(0x80033858);
constexpr int32_t kThrownFigure = int32_t(0x80033670);
constexpr int32_t kSpecial = 31;
constexpr int32_t kFigureKind = 0x100;
constexpr int32_t kFigures = 26;
constexpr uint32_t kScheduleEnd = 0xFFFF;
// Bit that is set in object ids and in a process kind just before the calls that take value 0 with
// this bit as their mask.
constexpr int32_t kProtected = 0x8000;

// Process words of the sequence.
constexpr int32_t kLoop = 0x3F2;     // loop counter (u16)
// Written by the thrower into the new process; its lowest bit decides whether the landing is
// heard.
constexpr int32_t kNumber = 0x444;   // running number of a figure
// Needed because making a part replaces the process's owner field, which otherwise names the
// figure.
constexpr int32_t kFigure = 0x420;   // the large figure while its parts are made

// Guest frame of the sequence: the saved list heads at +0x10.
using SequenceFrame = StackFrame<0x40, 3>;
// Offset from the guest stack pointer, so r29 must have the same value when the heads are saved
// and when they are put back.
constexpr int32_t kSavedHeads = 0x10;

void sound(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t n) {
    call2(rdram, ctx, func_800054A8, n, 0);
}

void sounds(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t a, int32_t b) {
    sound(rdram, ctx, a);
    sound(rdram, ctx, b);
}

void shake(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t amplitude, int32_t count) {
    call2(rdram, ctx, func_8002A750, amplitude, count);
}

// The ticks come last here but go first in the call, because func_80033F50 takes them in a0.
void shake_and_sleep(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t amplitude, int32_t count, int32_t ticks) {
    call3(rdram, ctx, func_80033F50, ticks, amplitude, count);
}

// Fighter flags after the flashes: bit 0x10 off, bit 0x20 on.
void fade_flags(uint8_t* rdram, int32_t object) {
    // Other bits are kept: 0x14 becomes 0x24. func_80034238 later clears bit 0x20 again for the
    // object it centres.
    MEM_W(GameObject::flags, object) = (MEM_W(GameObject::flags, object) & ~0x10) | 0x20;
}

// The new process is left in r2. The thrower depends on that to fill in the figure's fields.
void start_process(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t entry) {
    call2(rdram, ctx, func_8005A380, kFigureKind, entry);
}

// Reads the owner afresh on each call, since the owner field can change while a process runs, as
// it does during the building of the parts.
int32_t own_object(uint8_t* rdram) {
    return MEM_W(GameProcess::owner, current_process(rdram));
}

// The counter lives in process memory rather than in a local, so each process has its own and it
// lasts across sleeps.
int32_t loop_count(uint8_t* rdram) {
    return MEM_HU(kLoop, current_process(rdram));
}

void count_loop(uint8_t* rdram) {
    const int32_t p = current_process(rdram);
    MEM_H(kLoop, p) = ADD32(MEM_HU(kLoop, p), 1);
}

}  // namespace

// Process 0x100, one thrown figure (own object, running number +0x444):
// launched up from the middle, it falls with its own pull, fades, lands
// with an effect and is released.
ZRV_FUNC void func_80033670(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    // The owner must already be set when this process first runs; the thrower writes it right
    // after starting the process.
    int32_t o = own_object(rdram);
    MEM_H(GameObject::pos_x, o) = ADD32(MEM_H(0, view_x), 159);
    MEM_H(GameObject::pos_y, o) = ADD32(MEM_H(0, view_y), 50);
    MEM_H(GameObject::sort_key, o) = 0;
    call1(rdram, ctx, func_8006E490, 104857);
    // The sideways speed is made positive first, with 78642 as its base; the next call then
    // decides the direction.
    MEM_W(GameObject::vel_x, own_object(rdram)) = ADD32(ctx->r2, 78642);
    call1(rdram, ctx, func_8006E50C, 500);
    if (S32(ctx->r2) == 0x8000) {
        o = own_object(rdram);
        MEM_W(GameObject::vel_x, o) = -MEM_W(GameObject::vel_x, o);
    }
    // This is -696320, an upward start. If the next call returns 1, the pull is 17408 and the
    // vertical speed reaches zero after 40 ticks; a larger pull gives a shorter, lower flight.
    MEM_W(GameObject::vel_y, own_object(rdram)) = S32(0xFFF56000);
    call1(rdram, ctx, func_8006E490, 38297);
    MEM_W(GameObject::accel_y, own_object(rdram)) = ADD32(ctx->r2, 17407);
    call1(rdram, ctx, func_80004FE4, 9);
    call2(rdram, ctx, func_8000F910, 0, 30);
    func_8000D244(rdram, ctx);
    call1(rdram, ctx, func_8000D408, own_object(rdram));
    // Only figures with a positive sideways speed get this call, so it has to come after the sign
    // has been chosen.
    if (MEM_W(GameObject::vel_x, own_object(rdram)) > 0) {
        call1(rdram, ctx, func_8000E374, own_object(rdram));
    }
    o = own_object(rdram);
    // Sets the top byte to 0xFF, the starting value of the fade, together with bit 0.
    MEM_H(GameObject::draw_flags, o) = MEM_HU(GameObject::draw_flags, o) | 0xFF01;
    MEM_W(GameObject::flags, o) = MEM_W(GameObject::flags, o) | 0x80;
    // The landing height depends on the height of the current frame: with floor_y 220 and a frame
    // 80 high, the fall ends at 76.
    MEM_H(GameProcess::floor, current_process(rdram)) = SUB32(SUB32(MEM_H(0, floor_y), MEM_H(GameObject::frame_h, o)), 64);
    // The loop changes only the speed and the fade; the position moves during the sleep. A figure
    // already at or below its landing height skips the loop.
    while (MEM_H(GameObject::pos_y, own_object(rdram)) < MEM_H(GameProcess::floor, current_process(rdram))) {
        o = own_object(rdram);
        MEM_W(GameObject::vel_y, o) = ADD32(MEM_W(GameObject::vel_y, o), MEM_W(GameObject::accel_y, o));
        sleep_ticks(rdram, ctx, 1);
        o = own_object(rdram);
        // Taking off 0x400 lowers the top byte by 4 and leaves the low byte alone, so 0xFF01
        // becomes 0xFB01 after one tick.
        MEM_H(GameObject::draw_flags, o) = SUB32(MEM_HU(GameObject::draw_flags, o), 0x400);
    }
    call1(rdram, ctx, func_8003DB54, own_object(rdram));
    // Only odd running numbers play the landing sound, which makes it every second figure,
    // starting with the second.
    if (MEM_W(kNumber, current_process(rdram)) & 1) {
        sound(rdram, ctx, 129);
    }
    // From here the height is fixed at 132 above the floor, whatever the frame height was.
    MEM_H(GameObject::pos_y, own_object(rdram)) = SUB32(MEM_H(0, floor_y), 132);
    call1(rdram, ctx, func_8002A820, 57);
    sleep_ticks(rdram, ctx, 3);
    fade_flags(rdram, own_object(rdram));
    // The character and palette numbers are read from the object, so both calls come before the
    // object itself is given up. The final call ends the process, and nothing after it would run.
    call1(rdram, ctx, func_8000F3D8, MEM_HU(GameObject::character, own_object(rdram)));
    call1(rdram, ctx, func_80002C14, MEM_HU(GameObject::palette, own_object(rdram)));
    call2(rdram, ctx, func_80001730, own_object(rdram), object_list);
    func_8005A69C(rdram, ctx);
}

// Process 0x100, the thrower: a random figure at every mark of the
// schedule but the last, then it ends.
ZRV_FUNC void func_80033858(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    // The loop state stays in s0 to s3 across the sleeps. No guest frame is opened, as this
    // process ends instead of returning.
    ctx->r16 = 0;          // running number
    ctx->r17 = kSchedule;  // the current mark
    func_8000F318(rdram, ctx);
    MEM_H(0, small_slots) = 1;
    call2(rdram, ctx, func_8005A570, 0x36, 0xFFFF);
    // The test looks at the following mark, so the last one only closes the final wait. Marks 10,
    // 25, 0xFFFF give one figure and a wait of 15 ticks.
    while (uint32_t(MEM_HU(2, ctx->r17)) != kScheduleEnd) {
        call1(rdram, ctx, func_8006E490, kFigures);
        // The drawn number less 1 is the figure index, and it is kept for the retries below:
        // waiting does not draw another figure.
        ctx->r18 = SUB32(ctx->r2, 1);
        for (;;) {
            call2(rdram, ctx, func_800084E8, S32(ctx->r18), 0);
            if (ctx->r2 != 0) {
                break;
            }
            sleep_ticks(rdram, ctx, 1);  // no figure yet: again next tick
        }
        // The object has to leave r2 here, because starting the process puts the new process
        // there.
        ctx->r19 = S32(ctx->r2);
        start_process(rdram, ctx, kThrownFigure);
        // The number and owner are filled in before this process sleeps; the thrown figure uses
        // its owner in its very first step.
        MEM_W(kNumber, ctx->r2) = S32(ctx->r16);
        MEM_W(GameProcess::owner, ctx->r2) = S32(ctx->r19);
        ctx->r16 = ADD32(ctx->r16, 1);
        // The object now belongs to the new process, so the thrower drops its own claim before it
        // sleeps or ends.
        MEM_W(GameProcess::owner, current_process(rdram)) = 0;
        const uint16_t wait = uint16_t(MEM_HU(2, ctx->r17) - MEM_HU(0, ctx->r17));
        ctx->r17 = ADD32(ctx->r17, 2);
        sleep_ticks(rdram, ctx, wait);
    }
    func_8005A69C(rdram, ctx);
}

// The closing sequence; it never returns.
ZRV_FUNC void func_80033988(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    SequenceFrame::enter(rdram, ctx);
    // These are the objects themselves, read once, while the arrays further down hold addresses
    // that are read again at each use.
    const int32_t objects[] = {MEM_W(0, fighter_object_p1), MEM_W(0, fighter_object_p2)};
    for (int32_t o : objects) {
        MEM_H(GameObject::id, o) = MEM_HU(GameObject::id, o) | kProtected;
    }
    call2(rdram, ctx, func_8006D45C, 0, kProtected);

    // s0 = the side with character 31 (0 or 1), s1 = the other's character.
    ctx->r16 = MEM_HU(0, choice_p1) == kSpecial ? 0 : 1;
    // Index 0 is the first player, and 1 - s0 always picks the opposite side. If both players
    // chose character 31, s0 is 0.
    const int32_t fighters[] = {fighter_process_p1, fighter_process_p2};
    const int32_t characters[] = {choice_p1, choice_p2};
    const int32_t object_words[] = {fighter_object_p1, fighter_object_p2};
    const int32_t special = MEM_W(0, fighters[ctx->r16]);
    // The bit is on the character-31 process only around the next call; it is removed before the
    // process is restarted at its idle entry.
    MEM_H(GameProcess::kind, special) = MEM_HU(GameProcess::kind, special) | kProtected;
    call2(rdram, ctx, func_8005A570, 0, kProtected);
    MEM_H(GameProcess::kind, special) = MEM_HU(GameProcess::kind, special) & ~kProtected;
    call2(rdram, ctx, func_8006D3B4, special, idle_entry);
    // Kept in s1 until the end of the sequence, where both choices are overwritten with it.
    ctx->r17 = MEM_HU(0, characters[1 - ctx->r16]);

    MEM_W(0, scroll_speeds) = 0;
    func_8000AEE4(rdram, ctx);
    for (int32_t w : object_words) {
        call1(rdram, ctx, func_8003DB54, MEM_W(0, w));
    }
    for (int32_t w : object_words) {
        call2(rdram, ctx, func_8006D5DC, burst_palette, MEM_W(0, w));
    }
    func_8000AEE4(rdram, ctx);

    // The heads lie 8 bytes apart but are saved as consecutive words. Zeroing them empties the
    // seven lists while the fighters flash.
    for (int32_t i = 0; i < kSavedListCount; ++i) {
        MEM_W(kSavedHeads + 4 * i, ctx->r29) = MEM_W(0, object_list_98 + 8 * i);
        MEM_W(0, object_list_98 + 8 * i) = 0;
    }
    MEM_H(0, hud_ready) = 0;

    // Each round calls func_80034278 twice at 4 ticks each, so the seven flashes last 56 ticks.
    for (MEM_H(kLoop, current_process(rdram)) = 0; loop_count(rdram) < 7; count_loop(rdram)) {
        sound(rdram, ctx, 127);
        call2(rdram, ctx, func_80034278, 0, flash_palette);
        call2(rdram, ctx, func_80034278, 0xFFFF, burst_palette);
    }

    const int32_t other = MEM_W(0, object_words[1 - ctx->r16]);
    fade_flags(rdram, other);
    // The resource number is passed on first and only then replaced by -1, so the object no longer
    // names it.
    call1(rdram, ctx, func_800806E8, MEM_HU(GameObject::resource, other));
    MEM_H(GameObject::resource, MEM_W(0, object_words[1 - ctx->r16])) = -1;
    func_80005630(rdram, ctx);
    sleep_ticks(rdram, ctx, 1);
    sounds(rdram, ctx, 0, 1);
    // The character-31 fighter gets the same flags a few ticks later, but its closing animation
    // clears bit 0x20 again through func_80034238.
    fade_flags(rdram, MEM_W(0, object_words[ctx->r16]));
    sleep_ticks(rdram, ctx, 4);

    // Puts the saved heads back over whatever the lists hold by now, so an object linked at a head
    // in the meantime would be lost. It comes before the fighter's process is restarted.
    for (int32_t i = 0; i < kSavedListCount; ++i) {
        MEM_W(0, object_list_98 + 8 * i) = MEM_W(kSavedHeads + 4 * i, ctx->r29);
    }
    call2(rdram, ctx, func_8006D3B4, MEM_W(0, fighters[ctx->r16]), kClosingAnimation);

    shake(rdram, ctx, 3, 64);
    func_80001F64(rdram, ctx);
    sounds(rdram, ctx, 135, 136);
    sleep_ticks(rdram, ctx, 48);
    func_8006D2FC(rdram, ctx);
    call1(rdram, ctx, func_80008E30, 10);
    // The large figure builds itself in its own process while this one goes on with shakes and
    // sounds.
    start_process(rdram, ctx, kLargeFigure);
    shake(rdram, ctx, 3, 64);
    sleep_ticks(rdram, ctx, 64);
    sounds(rdram, ctx, 135, 136);
    shake_and_sleep(rdram, ctx, 6, 64, 48);
    sounds(rdram, ctx, 135, 136);
    start_process(rdram, ctx, kThrower);
    shake_and_sleep(rdram, ctx, 8, 64, 16);

    // Six rounds of 144 ticks make 864 ticks, during which the thrower works through its schedule
    // alongside.
    for (MEM_H(kLoop, current_process(rdram)) = 0; loop_count(rdram) < 6; count_loop(rdram)) {
        shake_and_sleep(rdram, ctx, 8, 48, 144);
        sounds(rdram, ctx, 135, 136);
    }

    func_8006D2FC(rdram, ctx);
    func_80005630(rdram, ctx);
    call1(rdram, ctx, func_80008E30, 12);
    for (MEM_H(kLoop, current_process(rdram)) = 0; loop_count(rdram) < 3; count_loop(rdram)) {
        sounds(rdram, ctx, 0, 1);
        func_8002FDD4(rdram, ctx);
        sleep_ticks(rdram, ctx, 8);
    }

    // Stored as a halfword, this is 0xFFFF, the same tint as the second half of each flash.
    MEM_H(0, fade_colour) = -1;
    sleep_ticks(rdram, ctx, 3);
    func_80001F64(rdram, ctx);
    sleep_ticks(rdram, ctx, 80);
    call1(rdram, ctx, func_80005A90, 589);

    // Both sides now hold the other fighter's character, so code that reads the choices from here
    // on no longer finds 31 unless that was the other's character too.
    MEM_H(0, choice_p1) = S32(ctx->r17);
    MEM_H(0, choice_p2) = S32(ctx->r17);
    func_80035CC8(rdram, ctx);
    call1(rdram, ctx, func_80005A90, 608);
    func_8006D2FC(rdram, ctx);
    func_8006C810(rdram, ctx);
    sleep_ticks(rdram, ctx, 8);
    // Control does not come back from this call, which is why the guest frame is never left.
    func_80035C70(rdram, ctx);
}

// a0 = ticks, a1 = amplitude, a2 = swings: a screen shake, then the wait.
ZRV_FUNC void func_80033F50(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    using Frame = StackFrame<0x20, 1>;
    // Saving s0 matters to the caller: the closing sequence keeps the side of character 31 there
    // across these calls.
    Frame::enter(rdram, ctx);
    // The ticks move to s0 because the shake call overwrites the argument registers.
    ctx->r16 = ctx->r4 & 0xFFFF;
    call2(rdram, ctx, func_8002A750, S32(ctx->r5 & 0xFFFF), S32(ctx->r6 & 0xFFFF));
    sleep_ticks(rdram, ctx, ctx->r16);
    Frame::leave(rdram, ctx);
}

// The character-31 fighter's closing animation, then it parks.
ZRV_FUNC void func_80033F94(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    // Centres the fighter and clears the flag bit 0x20 that the sequence set after the flashes.
    func_80034238(rdram, ctx);
    const int32_t p = current_process(rdram);
    MEM_H(GameProcess::control_bits, p) = MEM_HU(GameProcess::control_bits, p) | 0x20;
    func_8000F9B0(rdram, ctx);
    // Stands the fighter on its process's floor height before the animation calls begin.
    MEM_H(GameObject::pos_y, own_object(rdram)) = MEM_HU(GameProcess::floor, current_process(rdram));
    call2(rdram, ctx, func_8000F910, 0, 6);
    call2(rdram, ctx, func_8000E0C0, 5, 7);
    call1(rdram, ctx, func_8000D12C, 6);
    call1(rdram, ctx, func_8000DB98, 5);
    func_8006D628(rdram, ctx);
}

// Process 0x100 renumbered 1: the large character-31 figure from its parts,
// animated, then parked.
ZRV_FUNC void func_80034010(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    call1(rdram, ctx, func_800061DC, 14);
    // Start of the figure's script. The same address is set again after the parts are made,
    // because the cursor is borrowed for their list.
    MEM_W(GameProcess::anim_cursor, current_process(rdram)) = framebuffer_end;
    call2(rdram, ctx, func_8006DA14, 0, 0);
    int32_t figure = own_object(rdram);
    // The object's resource is given up and its field set to -1 before the character number
    // becomes 31.
    call1(rdram, ctx, func_800806E8, MEM_HU(GameObject::resource, figure));
    figure = own_object(rdram);
    MEM_H(GameObject::resource, figure) = -1;
    MEM_H(GameObject::character, figure) = kSpecial;
    func_8000F978(rdram, ctx);
    int32_t p = current_process(rdram);
    MEM_H(GameProcess::control_bits, p) = MEM_HU(GameProcess::control_bits, p) | 0x20;
    func_8000F9B0(rdram, ctx);
    p = current_process(rdram);
    figure = own_object(rdram);
    // The process already carries number 1 when it makes the call with 1 below, and it must still
    // be running afterwards.
    MEM_H(GameProcess::kind, p) = 1;
    MEM_H(GameProcess::floor, p) = MEM_H(GameObject::pos_y, figure);
    // The sort key is set before the figure joins the object list; the parts copy it later.
    MEM_H(GameObject::sort_key, figure) = 10;
    call2(rdram, ctx, func_8000126C, figure, object_list);
    call2(rdram, ctx, func_8005A570, 1, 0xFFFF);
    call2(rdram, ctx, func_8005A570, 2, 0xFFFF);
    func_80034238(rdram, ctx);
    for (int i = 0; i < 2; ++i) {
        call1(rdram, ctx, func_8000D408, own_object(rdram));
    }

    // The parts: each block of the list at its offset from the figure; the
    // figure stays the owner.
    p = current_process(rdram);
    // The figure is remembered here and the animation cursor becomes the cursor of the part list.
    MEM_W(kFigure, p) = own_object(rdram);
    MEM_W(GameProcess::anim_cursor, p) = kFigureParts;
    ctx->r16 = kPartOffsets;
    while (MEM_W(0, MEM_W(GameProcess::anim_cursor, current_process(rdram))) != 0) {
        p = current_process(rdram);
        const int32_t block = MEM_W(0, MEM_W(GameProcess::anim_cursor, p));
        // The cursor moves on before the part is made, and a 0 word ends the loop; an empty list
        // makes no parts.
        MEM_W(GameProcess::anim_cursor, p) = ADD32(MEM_W(GameProcess::anim_cursor, p), 4);
        // Room for a fifth argument, which the calling convention places at sp + 0x10. The same
        // 0x18 bytes are given back right after the call.
        ctx->r29 = ADD32(ctx->r29, -0x18);
        MEM_W(0x10, ctx->r29) = 1;
        ctx->r4 = block;
        ctx->r5 = 0;
        ctx->r6 = 0;
        ctx->r7 = 0;
        func_8006DBC8(rdram, ctx);
        ctx->r29 = ADD32(ctx->r29, 0x18);
        const int32_t part = S32(ctx->r2);
        // The new part's resource number is passed in and replaced by the one that comes back in
        // r2.
        ctx->r4 = MEM_W(GameObject::create_param, part);
        ctx->r5 = MEM_W(SpriteFrame::image, block);
        ctx->r6 = MEM_HU(GameObject::resource, part);
        ctx->r7 = 1;
        func_80080538(rdram, ctx);
        MEM_H(GameObject::resource, part) = S32(ctx->r2);
        figure = MEM_W(kFigure, current_process(rdram));
        MEM_H(GameObject::sort_key, part) = MEM_H(GameObject::sort_key, figure);
        // Offsets are signed halfword pairs, less 158 across and 89 down: a pair of 200 and 100
        // places the part 42 right of and 11 below the figure.
        MEM_H(GameObject::pos_x, part) = ADD32(MEM_H(GameObject::pos_x, figure), MEM_H(0, ctx->r16) - 158);
        MEM_H(GameObject::pos_y, part) = ADD32(MEM_H(GameObject::pos_y, figure), MEM_H(2, ctx->r16) - 89);
        ctx->r16 = ADD32(ctx->r16, 4);
        call2(rdram, ctx, func_8000126C, part, object_list);
        // Makes the figure the owner again, so that own_object does not yield the last part when
        // the script is run.
        MEM_W(GameProcess::owner, current_process(rdram)) = MEM_W(kFigure, current_process(rdram));
    }

    // The figure's script from its start again, run to its end.
    MEM_W(GameProcess::anim_cursor, current_process(rdram)) = framebuffer_end;
    for (int i = 0; i < 2; ++i) {
        call1(rdram, ctx, func_8000D408, own_object(rdram));
    }
    call1(rdram, ctx, func_8000DB98, 8);
    func_8006D628(rdram, ctx);
}

// The own object in the middle of the screen, its bit 0x20 cleared.
ZRV_FUNC void func_80034238(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    // Works on the calling process's own object, so the caller must have one. The position is
    // taken from the view once and does not follow later scrolling.
    const int32_t o = own_object(rdram);
    MEM_W(GameObject::flags, o) = MEM_W(GameObject::flags, o) & ~0x20;
    MEM_H(GameObject::pos_x, o) = ADD32(MEM_H(0, view_x), 159);
}

// a0 = tint, a1 = palette: the tint, the palette on both fighters, 4 ticks.
ZRV_FUNC void func_80034278(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    using Frame = StackFrame<0x20, 1>;
    // The frame preserves the caller's s0, which holds the side of character 31 during the
    // flashes.
    Frame::enter(rdram, ctx);
    // The palette is needed for two calls, and the first of them overwrites a1.
    ctx->r16 = S32(ctx->r5);
    MEM_H(0, fade_colour) = S32(ctx->r4);
    call2(rdram, ctx, func_8006D5DC, S32(ctx->r16), MEM_W(0, fighter_object_p1));
    call2(rdram, ctx, func_8006D5DC, S32(ctx->r16), MEM_W(0, fighter_object_p2));
    sleep_ticks(rdram, ctx, 4);
    Frame::leave(rdram, ctx);
}
