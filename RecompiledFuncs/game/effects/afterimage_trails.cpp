// Afterimage trails: still copies of a moving fighter's current frame left
// behind every few ticks, each side with its own trail process and copy
// tag, so that a new trail replaces the old one of the same side.
#include "game/common/game_addresses.h"
#include "game/common/game_data.h"
#include "game/common/guest_calls.h"
#include "game/common/stack_frame.h"
#include "game/effects/piece_steps.h"
#include "recompiled/funcs.h"

using namespace recompiled::game;
using namespace recompiled::game::pieces;
using namespace recompiled::game::data;

namespace {

// Two process routines leave copies of a fighter's frame behind it and keep them as a chain: the
// process holds the oldest copy, and each copy's owner field names the next newer one, 0 ending
// it. Both first replace the side's earlier trail, then repeat make_copy, number_copy and a sleep,
// and finally walk the chain in remove_copies before ending their process. The small entry points
// give trail ids, copy tags and action codes by side.
constexpr int32_t kProcCopies = 0x3CC;
constexpr int32_t kProcOldest = 0x3D0;
constexpr int32_t kProcKindWord = 0x420;
constexpr int32_t kProcFrame = 0x434;
// An argument on entry, a variant flag for the short trail and a side index for the long one; both
// routines read it before overwriting it with the fighter object.
constexpr int32_t kProcWord444 = 0x444;
constexpr int32_t kObjStamp = 0x42;
constexpr int32_t kCopyPalette = int32_t(0x800BE4D8);

bool side1(uint8_t* rdram, gpr o) { return MEM_HU(GameObject::id, o) == 1; }
int32_t meter_busy_of(uint8_t* rdram, gpr o) { return side1(rdram, o) ? meter_busy : meter_busy + 2; }
int32_t trail_id(uint8_t* rdram, gpr o) { return side1(rdram, o) ? 260 : 285; }
int32_t copy_tag(uint8_t* rdram, gpr o) { return side1(rdram, o) ? 262 : 263; }

// The side's running trail ended, this process its new one, its copies gone.
void replace_trail(uint8_t* __restrict rdram, zrv_context* __restrict ctx, gpr o) {
    call2(rdram, ctx, func_8005A570, trail_id(rdram, o), 0xFFFF);
    // The id is taken after its earlier holders are ended; the other way round this process would
    // match its own search.
    MEM_H(GameProcess::kind, current(rdram)) = trail_id(rdram, o);
    call2(rdram, ctx, func_8006D45C, copy_tag(rdram, o), 0xFFFF);
}

// Steps 1 to 3 of a copy: P shows O's current frame at O's place. v0 = P.
gpr make_copy(uint8_t* __restrict rdram, zrv_context* __restrict ctx, gpr o) {
    // Callers need an entered stack frame, because the fifth argument below is written at 0x10
    // above the stack pointer.
    MEM_W(kProcKindWord, current(rdram)) = MEM_HU(GameObject::character, o);
    MEM_W(GameProcess::owner, current(rdram)) = S32(o);
    call2(rdram, ctx, func_8000F910, 0, 0);
    gpr p = MEM_W(GameProcess::anim_cursor, current(rdram));
    while (MEM_W(0, p) == 8) p = ADD32(p, 12);
    MEM_W(GameProcess::anim_cursor, current(rdram)) = S32(p);
    MEM_W(kProcFrame, current(rdram)) = ADD32(MEM_W(GameObject::anim_base, o), MEM_W(0, p));
    ctx->r4 = MEM_W(kProcFrame, current(rdram));
    ctx->r5 = kCopyPalette;
    ctx->r6 = MEM_W(GameObject::create_param, o);
    ctx->r7 = MEM_W(GameObject::anim_base, o);
    MEM_W(0x10, ctx->r29) = 1;
    func_8006DAF4(rdram, ctx);
    const gpr copy = ctx->r2;
    MEM_H(GameObject::id, copy) = copy_tag(rdram, o);
    call2(rdram, ctx, func_8000D2A4, copy, MEM_W(GameObject::script_entry, o));
    call2(rdram, ctx, func_8000DD94, o, copy);
    return copy;
}
// Step 4: numbered, marked and inserted.
void number_copy(uint8_t* __restrict rdram, zrv_context* __restrict ctx, gpr copy) {
    const gpr p = current(rdram);
    MEM_W(kProcCopies, p) = ADD32(MEM_W(kProcCopies, p), 1);
    // The running count is the sort key, so the first copy gets 1 and each later one a higher key.
    MEM_H(GameObject::sort_key, copy) = MEM_W(kProcCopies, p);
    MEM_HU(kObjFacing, copy) = MEM_HU(kObjFacing, copy) | 1;
    insert(rdram, ctx, copy);
}

// The short trail's copy palette by the fighter's kind; 0 keeps its own.
int32_t short_copy_palette(uint8_t* rdram, gpr o, bool variant) {
    switch (MEM_HU(GameObject::character, o)) {
    case 31: return int32_t(0x800BE4D8);
    case 23: return int32_t(0x800BE6CC);
    case 3: return variant ? int32_t(0x800BB5D0) : int32_t(0x800BB58C);
    case 4: return variant ? int32_t(0x800BB978) : int32_t(0x800BB934);
    // Side 1 keeps its palette; the other side changes only when both fighters are the same
    // character or its process has control bit 0x200.
    case 13: {
        if (side1(rdram, o)) return 0;
        const bool same = MEM_HU(GameObject::character, MEM_W(0, fighter_object_p1)) == MEM_HU(GameObject::character, MEM_W(0, fighter_object_p2));
        const bool marked = (MEM_HU(GameProcess::control_bits, MEM_W(0, fighter_process_p2)) & 0x200) != 0;
        return same || marked ? int32_t(0x800BD078) : 0;
    }
    default: return 0;
    }
}

// The copies from the oldest on, released one every 2 ticks.
void remove_copies(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    for (gpr c = MEM_W(kProcOldest, current(rdram)); c != 0;) {
        release(rdram, ctx, c);
        c = MEM_W(GameObject::owner, c);
        // The head is stored before the sleep, so during the wait the process names the next copy
        // to release, not the one just released.
        MEM_W(kProcOldest, current(rdram)) = S32(c);
        call1(rdram, ctx, func_8005A88C, 2);
    }
}

}  // namespace

ZRV_FUNC void func_8002F2B0(uint8_t* __restrict rdram, zrv_context* __restrict ctx) { ctx->r2 = trail_id(rdram, ctx->r4); }

ZRV_FUNC void func_8002F2D4(uint8_t* __restrict rdram, zrv_context* __restrict ctx) { ctx->r2 = copy_tag(rdram, ctx->r4); }

ZRV_FUNC void func_80030904(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    const int32_t process = side1(rdram, ctx->r4) ? fighter_process_p1 : fighter_process_p2;
    ctx->r2 = MEM_HU(GameProcess::action_code, MEM_W(0, process));
}

// The side's running trail ended and its copies removed, if it has one.
ZRV_FUNC void func_80030D40(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    using Frame = StackFrame<0x20, 1>;
    // The id, tag and search calls reuse a0, so the fighter is kept in s0, which the frame saves.
    Frame::enter(rdram, ctx);
    ctx->r16 = ctx->r4;
    call2(rdram, ctx, func_8005A614, trail_id(rdram, ctx->r16), 0xFFFF);
    if (ctx->r2 != 0) {
        call2(rdram, ctx, func_8005A570, trail_id(rdram, ctx->r16), 0xFFFF);
        call2(rdram, ctx, func_8006D45C, copy_tag(rdram, ctx->r16), 0xFFFF);
    }
    Frame::leave(rdram, ctx);
}

// A short trail: up to 5 copies (12 for kind 13) while the fighter moves.
ZRV_FUNC void func_8002EE3C(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    // No leave matches this enter: both ways out go through func_8005A69C, which ends the process.
    StackFrame<0x28, 0>::enter(rdram, ctx);
    const gpr self = current(rdram);
    const gpr o = own(rdram);
    const bool variant = MEM_W(kProcWord444, self) != 0;
    MEM_W(kProcWord444, self) = S32(o);
    // No short trail starts while the side's meter is busy, and the running trail is left
    // untouched.
    if (MEM_HU(0, meter_busy_of(rdram, o)) == 1) {
        func_8005A69C(rdram, ctx);
        return;
    }
    replace_trail(rdram, ctx, o);
    MEM_W(kProcCopies, current(rdram)) = 0;
    gpr prev = MEM_W(0, object_free_list);
    // The head is set before a copy exists, so it is right only if the first copy is allocated
    // from the front of the free list. That copy is then briefly linked to itself, until the next
    // copy or the final 0 overwrites the link.
    MEM_W(kProcOldest, current(rdram)) = S32(prev);
    const bool kind13 = MEM_HU(GameObject::character, o) == 13;
    int32_t n = kind13 ? 12 : 5;
    gpr copy = 0;
    // The test comes last, so even a fighter standing still leaves one copy and the closing link
    // has an object to write to.
    do {
        copy = make_copy(rdram, ctx, o);
        MEM_W(GameObject::owner, prev) = S32(copy);
        prev = copy;
        const int32_t palette = short_copy_palette(rdram, o, variant);
        if (palette != 0) call2(rdram, ctx, func_8006D5DC, palette, copy);
        number_copy(rdram, ctx, copy);
        // The level rises as n falls: n = 5 gives 25 - 16 = 9, so 0x8900, and n = 1 gives 112, so
        // 0xF000. Kind 13 starts at 12, where 128 / 12 - 16 would be negative, and uses a fixed
        // 0x8000.
        const uint16_t level = kind13 ? 0x8000 : uint16_t(0x8000 + ((128 / n - 16) << 8));
        MEM_HU(kObjFacing, copy) = MEM_HU(kObjFacing, copy) | level;
        call1(rdram, ctx, func_8005A88C, kind13 ? 6 : 4);
        n -= 1;
    } while (MEM_W(GameObject::vel_x, o) != 0 && n != 0);
    MEM_W(GameObject::owner, copy) = 0;
    remove_copies(rdram, ctx);
    func_8005A69C(rdram, ctx);
}

// A long trail: a copy every 8 ticks (20 with both meters busy) while the
// side's meter is busy, each removed when 16 frames old.
ZRV_FUNC void func_80030934(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x28, 0>::enter(rdram, ctx);
    const gpr self = current(rdram);
    const gpr o = own(rdram);
    // Side index 0 selects the first busy halfword and 1 the second, 2 bytes on.
    const int32_t busy = ADD32(meter_busy, 2 * S32(MEM_W(kProcWord444, self)));
    const gpr base = MEM_W(GameObject::anim_base, o);
    const uint16_t slot = MEM_HU(GameObject::palette, o);
    MEM_W(kProcWord444, self) = S32(o);
    replace_trail(rdram, ctx, o);
    MEM_W(kProcCopies, current(rdram)) = 0;
    MEM_W(kProcOldest, current(rdram)) = 0;
    gpr newest = 0;
    while (MEM_HU(0, busy) == 1) {
        call1(rdram, ctx, func_80030904, o);
        // During action 1559 or with flag 0x20 set, copies are neither added nor aged; the state
        // is tested again a tick later.
        if (U32(ctx->r2) == 1559 || (U32(MEM_W(GameObject::flags, o)) & 0x20) != 0) {
            call1(rdram, ctx, func_8005A88C, 1);
            continue;
        }
        const gpr kept = MEM_W(GameObject::anim_base, o);
        // make_copy adds the frame offset to anim_base, so the base from the trail's start is lent
        // to the fighter for the call and put back afterwards.
        MEM_W(GameObject::anim_base, o) = S32(base);
        const gpr copy = make_copy(rdram, ctx, o);
        MEM_W(GameObject::anim_base, o) = S32(kept);
        // A copy follows the newest one still kept; with none it is the oldest.
        if (MEM_W(kProcOldest, current(rdram)) == 0) {
            MEM_W(kProcOldest, current(rdram)) = S32(copy);
        } else {
            MEM_W(GameObject::owner, newest) = S32(copy);
        }
        newest = copy;
        number_copy(rdram, ctx, copy);
        call2(rdram, ctx, func_80002BC4, copy, slot);
        MEM_HU(kObjFacing, copy) = MEM_HU(kObjFacing, copy) | 0x8000;
        MEM_H(kObjStamp, copy) = MEM_HU(0, frame_stamp);
        MEM_W(GameObject::owner, copy) = 0;
        const gpr oldest = MEM_W(kProcOldest, current(rdram));
        // The 16-bit difference survives wrapping: 0x000A - 0xFFFA is 16, which is over 15. At
        // most one copy goes per pass, and never the new one, whose age is 0, so the chain keeps a
        // valid newest copy.
        if (uint16_t(MEM_HU(0, frame_stamp) - MEM_HU(kObjStamp, oldest)) > 15) {
            MEM_W(kProcOldest, current(rdram)) = MEM_W(GameObject::owner, oldest);
            release(rdram, ctx, oldest);
        }
        const bool both = MEM_HU(0, meter_busy) != 0 && MEM_HU(0, meter_busy + 2) != 0;
        call1(rdram, ctx, func_8005A88C, both ? 20 : 8);
    }
    const uint32_t oldest = U32(MEM_W(kProcOldest, current(rdram)));
    // A head of 0, left when no copy was made, falls outside this 4 MB address range and skips the
    // removal.
    if (oldest >= 0x80000000u && oldest <= 0x803FFFFFu) remove_copies(rdram, ctx);
    func_8005A69C(rdram, ctx);
}
