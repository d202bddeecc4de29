// The control processes of a controller-steered fighter: the command the
// last move left in +0x412, then the idle loop and its walk, dash, crouch,
// guard, jump and attack chains; and the reduced routine of characters 30
// and 31. Every decision ends in a restart of the same process.
#include "game/common/game_addresses.h"
#include "game/common/game_data.h"
#include "game/common/process_restart.h"
#include "game/fighters/fighter_access.h"
#include "recompiled/funcs.h"

using namespace recompiled::game;
using namespace recompiled::game::data;

namespace {

// This address goes to status as its record argument, and crouch_loop passes it on each entry, so
// a return from guard or from a turn sets the record again.
constexpr int32_t kStatusCrouch = int32_t(0x800A7DB8);

// These four masks are tested against the halfword that buttons() reads, and several can be set at
// once, so the order of the tests in idle decides which one wins.
constexpr uint32_t kLeft = 0x8000;
constexpr uint32_t kRight = 0x2000;
constexpr uint32_t kCrouch = 0x4000;
constexpr uint32_t kJump = 0x1000;
// These are answers that helper routines leave in r2, not buttons, although they share their
// values with kLeft and kCrouch. Comparisons must be for equality, since a plain nonzero test
// would take kNo for a yes.
constexpr uint32_t kYes = 0x8000;
constexpr uint32_t kNo = 0x4000;

// Offsets into the process, not into the display object, so they go with self(). Those that hold
// walk and crouch state must survive the one-tick sleeps between loop passes.
constexpr int32_t kWalkCursor = 0x3C8;
constexpr int32_t kWalkScript = 0x3CC;
constexpr int32_t kStepEntry = 0x3D4;
constexpr int32_t kWalkBit = 0x3D8;
constexpr int32_t kCrouchTicks = 0x3FC;
constexpr int32_t kChain = 0x3FE;
// This is accessed at two widths. walk_released stores a whole word here, attack_chain reads the
// high halfword at 0x420 as the entry kind, and walk_setup reads the low halfword at 0x422.
constexpr int32_t kLatestEntry = 0x420;
constexpr int32_t kWalkSpeed = 0x424;
constexpr int32_t kBackward = 0x430;
constexpr int32_t kDashSpeed = 0x434;
// One word with two uses: neutral_jump stores a height here, and attack_chain stores a step's
// chain_flag of 0 or 1. A value left by one is overwritten by the other.
constexpr int32_t kJumpDrop = 0x440;

constexpr int32_t kReducedControl = int32_t(0x8003D384);
constexpr int32_t kEscapeRoutine = int32_t(0x8003F268);

// Where a control routine goes next; Done after a call that never returns.
enum class Next {
    // The loops return one of these instead of calling each other, so the dispatchers at the end
    // of the file run states in turn without nesting. Leave makes the dispatcher call leave(),
    // while Done makes it return at once.
    Leave, Done, FirstEntry, Idle, Walk, Dash, CrouchDown, CrouchLoop, StandUp,
    CrouchGuard, CrouchGuardLoop, StandingGuard, StandingGuardLoop, Jump,
};

gpr self(uint8_t* rdram) { return current_process(rdram); }
gpr own(uint8_t* rdram) { return current_owner(rdram); }
// Reads through the pointer stored in the process, so the same code serves either player. The
// value is fetched again on each call, and two calls separated by a sleep can differ.
uint32_t buttons(uint8_t* rdram) { return MEM_HU(0, MEM_W(GameProcess::input_ptr, self(rdram))); }
uint32_t character(uint8_t* rdram) { return MEM_HU(0x38, own(rdram)); }

// The arguments must already be in r4 and up, because this sets none. The result is cut to 32 bits
// so that it compares cleanly with constants such as kYes. The next recompiled call may overwrite
// r2, so take the answer at once.
uint32_t ask(uint8_t* __restrict rdram, zrv_context* __restrict ctx, zrv_func_t* f) {
    f(rdram, ctx);
    return uint32_t(ctx->r2);
}
void status(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t record) {
    ctx->r4 = own(rdram);
    ctx->r5 = record;
    func_8003DA3C(rdram, ctx);
}
void sleep1(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    ctx->r4 = 1;
    func_8005A88C(rdram, ctx);
}
void with_own(uint8_t* __restrict rdram, zrv_context* __restrict ctx, zrv_func_t* f) {
    ctx->r4 = own(rdram);
    f(rdram, ctx);
}
void call1(uint8_t* __restrict rdram, zrv_context* __restrict ctx, zrv_func_t* f, int32_t a0) {
    ctx->r4 = a0;
    f(rdram, ctx);
}
void call2(uint8_t* __restrict rdram, zrv_context* __restrict ctx, zrv_func_t* f, int32_t a0, int32_t a1) {
    ctx->r4 = a0;
    ctx->r5 = a1;
    f(rdram, ctx);
}
void set_action(uint8_t* rdram, int32_t code) { MEM_H(GameProcess::action_code, self(rdram)) = code; }
bool not_facing(uint8_t* __restrict rdram, zrv_context* __restrict ctx) { return ask(rdram, ctx, func_8006CD70) == kNo; }
bool guard_held(uint8_t* __restrict rdram, zrv_context* __restrict ctx) { return ask(rdram, ctx, func_8003DA68) == kYes; }
bool holds_away(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    // This query receives the process in r4, whereas dash_allowed passes the display object. The
    // two arguments are not interchangeable.
    ctx->r4 = self(rdram);
    return ask(rdram, ctx, func_8003E0F8) == kYes;
}
bool dash_allowed(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    ctx->r4 = own(rdram);
    return ask(rdram, ctx, func_8003F43C) == kYes;
}
void face_opponent(uint8_t* __restrict rdram, zrv_context* __restrict ctx) { with_own(rdram, ctx, func_8006D1CC); }
void select_script(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t n) { call2(rdram, ctx, func_8000F910, 0, n); }

void leave(uint8_t* __restrict rdram, zrv_context* __restrict ctx) { with_own(rdram, ctx, func_8004C13C); }

// A neutral jump: the height above the floor kept for the jump routine.
void neutral_jump(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    status(rdram, ctx, stand_status);
    // Both operands are signed halfwords, so the 32-bit difference cannot overflow. With the floor
    // at 200 and the object at 180 the word becomes 20, and on the floor it is 0. It is stored
    // before the call that starts the jump.
    MEM_W(kJumpDrop, self(rdram)) = SUB32(MEM_H(0, floor_y), MEM_H(0x18, own(rdram)));
    call1(rdram, ctx, func_80076DA0, 0);
}

// The diagonal jump of a jump combination (1 toward larger x, 2 toward
// smaller x): the scripts swap and the speeds turn with the direction;
// never returns.
void launch_diagonal(uint8_t* __restrict rdram, zrv_context* __restrict ctx, uint32_t combination, int32_t script_a, int32_t script_b) {
    // Anything other than 1 counts as the second direction, so callers must filter out other
    // answers first. With scripts 27 and 26, combination 1 passes 27 then 26 with positive speeds,
    // and combination 2 passes 26 then 27 with negative ones.
    const bool right = combination == 1;
    ctx->r4 = right ? script_a : script_b;
    ctx->r5 = right ? script_b : script_a;
    ctx->r6 = right ? 0x33333 : -0x33333;
    ctx->r7 = right ? 0x59999 : -0x59999;
    func_8003DD84(rdram, ctx);
}

// The walk's set-up (direction in +0x3D8, backward flag in +0x430): the
// walk script chosen and started, or Dash for a dash forward.
Next walk_setup(uint8_t* __restrict rdram, zrv_context* __restrict ctx, bool dash) {
    const gpr p = self(rdram);
    set_action(rdram, 0);
    // The cursor is set to 1 before the walk script is looked up. On the Dash return it keeps that
    // value as far as this function goes, and kWalkScript and kWalkCursor are not refreshed.
    MEM_W(GameProcess::anim_cursor, p) = 1;
    if (MEM_W(kBackward, p) != 0) {
        func_8000FC90(rdram, ctx);
    } else {
        // A dash is considered only for a forward walk, and the test comes before func_8000FBF8 so
        // that a granted dash does not start the walk script.
        if (dash && dash_allowed(rdram, ctx)) {
            return Next::Dash;
        }
        func_8000FBF8(rdram, ctx);
    }
    // Both branches arrive here with their result still in r2, so it has to be saved before the
    // calls below reuse the register.
    MEM_W(GameProcess::anim_cursor, p) = S32(ctx->r2);
    call1(rdram, ctx, func_8000E13C, MEM_HU(0x422, p));
    call2(rdram, ctx, func_8003DB80, own(rdram), MEM_W(kWalkSpeed, p));
    // The cursor is saved twice because select_script comes between. This first copy is what walk
    // compares with 1 to allow a late dash, and the second, taken after the script is selected, is
    // the starting point from which walk_released measures.
    MEM_W(kWalkScript, p) = MEM_W(GameProcess::anim_cursor, p);
    select_script(rdram, ctx, MEM_HU(0x41E, p));
    MEM_W(kWalkCursor, p) = MEM_W(GameProcess::anim_cursor, p);
    return Next::Walk;
}

// The walk ended by releasing its direction: the script words walked.
void walk_released(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    const gpr p = self(rdram);
    // Script words are four bytes, so the byte distance is shifted right by two and made positive.
    // A start of 0x80100000 and a cursor of 0x80100018 differ by -24, which gives -6 and is stored
    // as 6. The signed casts are needed, since an unsigned shift would turn the negative distance
    // into a huge count.
    MEM_W(kLatestEntry, p) = abs32(gpr(int64_t(S32(SUB32(MEM_W(kWalkCursor, p), MEM_W(GameProcess::anim_cursor, p)))) >> 2));
    with_own(rdram, ctx, func_8003DB54);
}

void set_walk(uint8_t* rdram, uint32_t bit) {
    const gpr p = self(rdram);
    // Bit 0x10 set means that right is the backward direction. With the bit set, kRight stores
    // 0x10 (backward) and kLeft stores 0 (forward); with it clear the two results swap. Only zero
    // or nonzero matters to walk_setup.
    const uint32_t facing = MEM_HU(0x50, own(rdram)) & 0x10;
    MEM_W(kWalkBit, p) = bit;
    MEM_W(kBackward, p) = bit == kRight ? facing : facing ^ 0x10;
}

void first_entry(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    status(rdram, ctx, stand_table);
    // The control bit is added with a read and an OR so that the other bits of the halfword
    // survive, and it is in place before the first sleep lets other processes run.
    MEM_H(GameProcess::control_bits, self(rdram)) = MEM_HU(GameProcess::control_bits, self(rdram)) | kControlPlayer;
    sleep1(rdram, ctx);
    func_8006CEFC(rdram, ctx);
}

// --- The two routines' loops; `reduced` for characters 30 and 31. ---

// The jump combinations of characters 30 and 31: character 30 has its own
// jump toward its opponent's side.
void reduced_diagonal(uint8_t* __restrict rdram, zrv_context* __restrict ctx, uint32_t c) {
    func_8003D948(rdram, ctx);
    if (character(rdram) == 30) {
        ctx->r4 = self(rdram);
        const bool left_of = ask(rdram, ctx, func_8006D228) == kYes;
        // The equality matches the jump's direction to the opponent's side. Combination 1 needs a
        // yes and combination 2 needs anything else. A mismatch, such as a yes with combination 2,
        // falls through to the ordinary diagonal jump.
        if (left_of == (c == 1)) {
            status(rdram, ctx, held_hit_areas);
            func_80069F58(rdram, ctx);
            leave(rdram, ctx);
            return;
        }
    }
    launch_diagonal(rdram, ctx, c, 22, 22);
}

// A jump combination (1 or 2) held: the quick repeats counted, then the
// diagonal jump of the routine; never returns.
void combination_jump(uint8_t* __restrict rdram, zrv_context* __restrict ctx, uint32_t c, bool reduced) {
    // Both branches run func_8003D948 before the launch. They differ in the scripts: 22 for both
    // directions in the reduced routine, and 27 and 26 swapped by direction in the full one.
    if (reduced) {
        reduced_diagonal(rdram, ctx, c);
    } else {
        func_8003D948(rdram, ctx);
        launch_diagonal(rdram, ctx, c, 27, 26);
    }
}

// The idle loop: the stance until a button starts something. Characters 30
// and 31 have no crouch.
Next idle(uint8_t* __restrict rdram, zrv_context* __restrict ctx, bool reduced) {
    status(rdram, ctx, stand_table);
    // Crouch is tested before the stance starts, so a button still held on entry goes straight
    // down without a frame of standing.
    if (!reduced && (buttons(rdram) & kCrouch) != 0) {
        // The result is compared as signed, so a negative value also takes the short path. A
        // result of 81 shows the crouched frame at once, while 82 goes through CrouchDown and its
        // set-up.
        if (S32(ask(rdram, ctx, func_8006CE9C)) < 82) {
            // No room to crouch down: the crouched frame at once.
            select_script(rdram, ctx, 4);
            // Moves the cursor eight bytes, two words, past the start of the script just selected.
            // It must follow select_script, which sets the cursor, and precede func_8000D408.
            MEM_W(GameProcess::anim_cursor, self(rdram)) = ADD32(MEM_W(GameProcess::anim_cursor, self(rdram)), 8);
            with_own(rdram, ctx, func_8000D408);
            return Next::CrouchLoop;
        }
        return Next::CrouchDown;
    }
    // The crouch count restarts here, once the stance is really reached. The paths above that go
    // straight into a crouch return earlier and keep the old count.
    MEM_H(kCrouchTicks, self(rdram)) = 0;
    func_8000FAC0(rdram, ctx);
    for (;;) {
        if (not_facing(rdram, ctx)) {
            func_80076414(rdram, ctx);
            return Next::Leave;
        }
        func_8003DACC(rdram, ctx);
        // Returning Idle makes the dispatcher run this function again from its top, so the status
        // record, the crouch test and the stance set-up are all repeated.
        if (MEM_HU(0, selection_active) == 0) {
            func_8006CEFC(rdram, ctx);
            return Next::Idle;
        }
        sleep1(rdram, ctx);
        if (guard_held(rdram, ctx)) {
            return Next::StandingGuard;
        }
        // One sample taken after the sleep serves all the tests below, so they judge the same
        // tick. Guard comes first, then right, left, jump and crouch. With right and jump together
        // the walk is set up first, and its loop then checks for a jump combination.
        const uint32_t held = buttons(rdram);
        if ((held & kRight) != 0) {
            set_walk(rdram, kRight);
            return walk_setup(rdram, ctx, !reduced);
        }
        if ((held & kLeft) != 0) {
            set_walk(rdram, kLeft);
            return walk_setup(rdram, ctx, !reduced);
        }
        if ((held & kJump) != 0) {
            return Next::Jump;
        }
        if (!reduced) {
            if ((held & kCrouch) != 0) {
                return Next::CrouchDown;
            }
            func_8006E554(rdram, ctx);
        }
        func_8000E184(rdram, ctx);
    }
}

// The walk; characters 30 and 31 cannot dash.
Next walk(uint8_t* __restrict rdram, zrv_context* __restrict ctx, bool reduced) {
    const gpr p = self(rdram);
    do {
        sleep1(rdram, ctx);
        func_8003DACC(rdram, ctx);
        // The dash is tested again on each tick, so a walk whose saved cursor is 1 can still turn
        // into one after walk_setup declined it.
        if (!reduced && MEM_W(kWalkScript, p) == 1 && dash_allowed(rdram, ctx)) {
            return Next::Dash;
        }
        const uint32_t c = ask(rdram, ctx, func_8003DBBC);
        // A combination is handled before the facing test and before the release test, so a
        // diagonal jump wins over both. This path also skips walk_released, leaving the
        // latest-entry word unchanged by it.
        if (c == 1 || c == 2) {
            combination_jump(rdram, ctx, c, reduced);
            return Next::Done;
        }
        if (not_facing(rdram, ctx)) {
            func_80076414(rdram, ctx);
            return Next::Leave;
        }
        func_8000E184(rdram, ctx);
    } while ((buttons(rdram) & MEM_W(kWalkBit, p)) != 0);
    // Reached when the bit saved by set_walk is up, even if the opposite direction is now held.
    // That direction does not continue this walk, which measures its distance and leaves.
    walk_released(rdram, ctx);
    return Next::Leave;
}

Next dash(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    const gpr p = self(rdram);
    func_8003F4E0(rdram, ctx);
    do {
        sleep1(rdram, ctx);
        const uint32_t c = ask(rdram, ctx, func_8003DBBC);
        if (c == 1 || c == 2) {
            combination_jump(rdram, ctx, c, false);
            return Next::Done;
        }
        // Unlike walk, this loop advances func_8000E184 before the remaining exit tests, and it
        // has no facing test, so a dash is not cut short by the opponent changing sides.
        func_8000E184(rdram, ctx);
        func_8003DACC(rdram, ctx);
        if (ask(rdram, ctx, func_8003F5BC) == 2) {
            break;
        }
        const uint32_t held = buttons(rdram);
        if ((held & kRight) != 0) {
            // Right stores the negative value and left the positive one, and right wins when both
            // are held. The loop ends once the object's word at 0x0C equals the stored value. The
            // saved walk bit must still be held too, so reversing direction ends the dash.
            MEM_W(kDashSpeed, p) = -0x66666;
        } else if ((held & kLeft) != 0) {
            MEM_W(kDashSpeed, p) = 0x66666;
        } else {
            break;
        }
        if (MEM_W(kDashSpeed, p) == MEM_W(0x0C, own(rdram))) {
            break;
        }
    } while ((buttons(rdram) & MEM_W(kWalkBit, p)) != 0);
    // Every exit by break or by releasing the direction comes through here. The combination jump
    // returns earlier and skips this call.
    with_own(rdram, ctx, func_8003DB54);
    return Next::Leave;
}

Next crouch_loop(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    set_action(rdram, 0x0302);
    status(rdram, ctx, kStatusCrouch);
    for (;;) {
        sleep1(rdram, ctx);
        if (not_facing(rdram, ctx)) {
            func_80076470(rdram, ctx);
            // Returning the same state reruns the function, so the action code and status record
            // are set again after the turn.
            return Next::CrouchLoop;
        }
        // Counts crouched ticks in a halfword shared with crouch_guard_loop, so going between
        // crouch and guard does not reset it. A tick that ends in the guard is still counted, but
        // one that ends in a turn is not.
        MEM_H(kCrouchTicks, self(rdram)) = MEM_HU(kCrouchTicks, self(rdram)) + 1;
        if (guard_held(rdram, ctx)) {
            return Next::CrouchGuard;
        }
        func_8003DACC(rdram, ctx);
        if ((buttons(rdram) & kCrouch) == 0) {
            return Next::StandUp;
        }
    }
}

Next crouch_guard_loop(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    for (;;) {
        sleep1(rdram, ctx);
        if (not_facing(rdram, ctx)) {
            func_80076470(rdram, ctx);
            // The turn goes back to CrouchGuard rather than to this loop, so the dispatcher
            // repeats the guard's status and set-up.
            return Next::CrouchGuard;
        }
        // Releasing crouch is tested before the guard, so standing up wins even while guard is
        // still held.
        if ((buttons(rdram) & kCrouch) == 0) {
            return Next::StandUp;
        }
        MEM_H(kCrouchTicks, self(rdram)) = MEM_HU(kCrouchTicks, self(rdram)) + 1;
        func_8003DACC(rdram, ctx);
        set_action(rdram, 0x0701);
        if (!guard_held(rdram, ctx)) {
            // Replaces the guard code written just above before the crouched frame is restored.
            // Script 4 is the one idle also selects for its immediate crouch, so the loop resumes
            // without the CrouchDown set-up.
            set_action(rdram, 0x0302);
            call2(rdram, ctx, func_8000DF4C, 3, 6);
            select_script(rdram, ctx, 4);
            func_8000D244(rdram, ctx);
            with_own(rdram, ctx, func_8000D408);
            return Next::CrouchLoop;
        }
    }
}

Next standing_guard_loop(uint8_t* __restrict rdram, zrv_context* __restrict ctx, bool crouch_breaks) {
    for (;;) {
        sleep1(rdram, ctx);
        // Crouch is tested before the guard, so holding both leads to CrouchDown, then CrouchLoop,
        // whose guard test after one sleep can lead on to CrouchGuard. The reduced routine passes
        // false because it has no crouch states.
        if (crouch_breaks && (buttons(rdram) & kCrouch) != 0) {
            return Next::CrouchDown;
        }
        if (not_facing(rdram, ctx)) {
            func_80076414(rdram, ctx);
            return Next::Leave;
        }
        if (!guard_held(rdram, ctx)) {
            func_80076328(rdram, ctx);
            return Next::Leave;
        }
    }
}

// One step of an attack chain.
struct ChainStep {
    uint16_t chain;
    uint16_t action;
    // For kA1 this is an argument to func_8003D9D8; for the other steps it is a word index into
    // the character's attack list.
    int16_t attack;
    int8_t chain_flag;  // +0x440, or -1 to keep it
    // For an entry with high halfword 0 and 1: the next step, the script
    // re-based first (0 = none) and the segments skipped after it.
    uint8_t next[2];
    // Only a change to the other chain re-bases, and it uses the script of the chain being left:
    // 14 for the A rows, 15 for the B rows. From kA1, kind 0 goes to kA2 without a change, while
    // kind 1 re-bases on 14, skips four segments and goes to kB2.
    uint8_t rebase[2];
    uint8_t skip[2];
    // The chain's end: script re-based and segments skipped.
    uint8_t end_script;
    uint8_t end_skip;
};
// These values index kChainSteps directly, so their order must match the order of its rows.
enum : uint8_t { kA1, kA2, kB1, kB2 };
constexpr ChainStep kChainSteps[] = {
    {2, 0x0101, 2, 0, {kA2, kB2}, {0, 14}, {0, 4}, 14, 2},
    {2, 0x0101, 2, -1, {kA1, kB1}, {0, 14}, {0, 5}, 14, 3},
    {3, 0x0102, 3, 1, {kA2, kB2}, {15, 0}, {4, 0}, 15, 2},
    {3, 0x0102, 2, -1, {kA1, kB1}, {15, 0}, {5, 0}, 15, 3},
};

void rebase_and_skip(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t script, int skips) {
    call1(rdram, ctx, func_8000D12C, script);
    for (int i = 0; i < skips; ++i) {
        func_8000D1A4(rdram, ctx);
    }
}

// Runs the chain from `step` until no step follows; then its end.
void attack_chain(uint8_t* __restrict rdram, zrv_context* __restrict ctx, uint8_t step) {
    // The steps can alternate for as long as matching entries arrive, for example kA1, kA2, kA1
    // with kind 0 each time. There is no limit on the number of steps in this loop.
    const gpr p = self(rdram);
    for (;;) {
        const ChainStep& s = kChainSteps[step];
        MEM_W(kStepEntry, p) = S32(ask(rdram, ctx, func_8003E270));
        MEM_H(kChain, p) = s.chain;
        if (s.chain_flag >= 0) {
            MEM_W(kJumpDrop, p) = s.chain_flag;
        }
        call1(rdram, ctx, func_80004FE4, 0);
        func_80005344(rdram, ctx);
        set_action(rdram, s.action);
        call1(rdram, ctx, func_8000DB98, 3);
        // Stays -1 when the round is over, when func_8003E1D0 does not answer yes, or when the
        // kind is above 1. All three cases go to the chain's end below.
        int next = -1;
        if (MEM_HU(0, round_over) == 0) {
            int32_t attack = s.attack;
            if (step == kA1) {
                call1(rdram, ctx, func_8003D9D8, s.attack);
                attack = S32(ctx->r2);
            } else {
                // A table of list pointers is indexed by character. Character 5 reads its pointer
                // at 0x800AFDC4, and attack 2 is then the word 8 bytes into that list.
                const gpr list = MEM_W(0, ADD32(0x800AFDB0, character(rdram) * 4));
                call2(rdram, ctx, func_8003E620, MEM_W(s.attack * 4, list), 0);
                if (uint32_t(ctx->r2) == kYes) {
                    // A yes from func_8003E620 replaces the attack with -1, but func_8003E1D0 is
                    // still called, so the chain can go on.
                    attack = -1;
                }
            }
            call2(rdram, ctx, func_8003E1D0, 5, attack);
            if (uint32_t(ctx->r2) == kYes) {
                // Read only after a yes, from the high halfword of the latest-entry word. It is
                // unsigned, so the single upper comparison is enough to keep the index within the
                // two-element arrays.
                const uint32_t kind = MEM_HU(kLatestEntry, p);
                if (kind <= 1) {
                    next = kind;
                }
            }
        }
        if (next < 0) {
            rebase_and_skip(rdram, ctx, s.end_script, s.end_skip);
            call1(rdram, ctx, func_8000DB98, 2);
            return;
        }
        if (s.rebase[next] != 0) {
            rebase_and_skip(rdram, ctx, s.rebase[next], s.skip[next]);
        }
        step = s.next[next];
    }
}

// Commands 9 and 10: chain A and chain B, or the grab that replaces them.
Next chain_a(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    status(rdram, ctx, held_hit_areas);
    func_8003E170(rdram, ctx);
    // Character 25 holding away is tested before the grab, so its own move wins when both would
    // apply.
    if (character(rdram) == 25 && holds_away(rdram, ctx)) {
        call1(rdram, ctx, func_80072020, 30);
        return Next::Done;
    }
    if (ask(rdram, ctx, func_8003EED4) == kYes) {
        func_8005CDBC(rdram, ctx);
        return Next::Leave;
    }
    with_own(rdram, ctx, func_8003DB54);
    select_script(rdram, ctx, 14);
    attack_chain(rdram, ctx, kA1);
    return Next::Leave;
}

Next chain_b(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    // Called here before the escape test, whereas chain_a calls it only after its alternatives
    // have been declined.
    with_own(rdram, ctx, func_8003DB54);
    status(rdram, ctx, held_hit_areas);
    call2(rdram, ctx, func_8003EF9C, own(rdram), 51);
    if (uint32_t(ctx->r2) == kYes) {
        restart_current_process(rdram, ctx, kEscapeRoutine);
        return Next::Done;
    }
    func_8003E170(rdram, ctx);
    select_script(rdram, ctx, 15);
    attack_chain(rdram, ctx, kB1);
    return Next::Leave;
}

Next jump(uint8_t* __restrict rdram, zrv_context* __restrict ctx, bool reduced) {
    // The fighter turns before the combination is read and before either kind of jump starts.
    face_opponent(rdram, ctx);
    status(rdram, ctx, held_hit_areas);
    const uint32_t c = ask(rdram, ctx, func_8003DBBC);
    if (c == 1 || c == 2) {
        combination_jump(rdram, ctx, c, reduced);
        return Next::Done;
    }
    neutral_jump(rdram, ctx);
    return Next::Leave;
}

// A command that starts one move and leaves.
Next start_move(uint8_t* __restrict rdram, zrv_context* __restrict ctx, zrv_func_t* move, bool with_status) {
    // Callers pass false when they have already set the status, as commands 12 and 13 do, or when
    // the move starts without this record, as commands 7 and 8 do.
    if (with_status) {
        status(rdram, ctx, held_hit_areas);
    }
    move(rdram, ctx);
    return Next::Done;
}

Next command(uint8_t* __restrict rdram, zrv_context* __restrict ctx, uint32_t n) {
    // Commands 16 to 21 enter states directly. The loop variants skip the set-up: 6 starts the
    // crouching guard from its beginning, while 20 resumes its loop, and 11 and 21 differ in the
    // same way for the standing guard.
    switch (n) {
        case 0: return Next::FirstEntry;
        case 1: return Next::Idle;
        case 2:
        case 3:
            status(rdram, ctx, held_hit_areas);
            (n == 2 ? func_800766E8 : func_80076608)(rdram, ctx);
            return Next::Leave;
        case 4: return start_move(rdram, ctx, func_8004ECC0, true);
        case 5: return start_move(rdram, ctx, func_8004ED20, true);
        case 6: return Next::CrouchGuard;
        case 7: return start_move(rdram, ctx, func_8004ED00, false);
        case 8: return start_move(rdram, ctx, func_8004ECE0, false);
        case 9: return chain_a(rdram, ctx);
        case 10: return chain_b(rdram, ctx);
        case 11: return Next::StandingGuard;
        case 12:
            status(rdram, ctx, held_hit_areas);
            // Command 12 tests the held direction before func_8003EF38 and command 13 tests it
            // after. When both answer yes, 12 starts func_8004ECA0 while 13 runs func_8005CC80 and
            // leaves.
            if (holds_away(rdram, ctx)) {
                return start_move(rdram, ctx, func_8004ECA0, false);
            }
            if (ask(rdram, ctx, func_8003EF38) == kYes) {
                func_8005CC80(rdram, ctx);
                return Next::Leave;
            }
            return start_move(rdram, ctx, func_8004ED80, false);
        case 13:
            status(rdram, ctx, held_hit_areas);
            if (ask(rdram, ctx, func_8003EF38) == kYes) {
                func_8005CC80(rdram, ctx);
                return Next::Leave;
            }
            return start_move(rdram, ctx, holds_away(rdram, ctx) ? func_8004ED40 : func_8004ED60, false);
        case 14:
        case 15:
            status(rdram, ctx, held_hit_areas);
            // Commands 14 and 15 become arguments 0 and 1.
            call1(rdram, ctx, func_800764A4, n - 14);
            return Next::Done;
        case 16: return Next::Jump;
        case 17: return Next::CrouchDown;
        case 18: return Next::CrouchLoop;
        case 19: return Next::StandUp;
        case 20: return Next::CrouchGuardLoop;
        case 21: return Next::StandingGuardLoop;
        default: switch_error("func_8003C45C", 0x8003C4EC, 0x800F9090);
    }
}

// The command halfword, read and cleared; above 21 counts as 0.
uint32_t take_command(uint8_t* rdram) {
    const gpr p = self(rdram);
    uint32_t n = MEM_HU(GameProcess::resume_code, p);
    // Cleared as soon as it is read, so a command is used once. If nothing stores a new one before
    // the next start, that start reads 0 and takes FirstEntry. The limit also keeps both command
    // switches away from their default case, so 22 becomes 0.
    MEM_H(GameProcess::resume_code, p) = 0;
    return n > 21 ? 0 : n;
}

// --- The reduced routine of characters 30 and 31. ---

bool is_31(uint8_t* rdram) { return character(rdram) == 31; }

Next reduced_command(uint8_t* __restrict rdram, zrv_context* __restrict ctx, uint32_t n) {
    switch (n) {
        // Commands whose states or moves this routine lacks fall back to a first entry, so a
        // leftover code still ends in a usable stance.
        case 0: case 2: case 3: case 5: case 6: case 7: case 8:
        case 14: case 15: case 17: case 18: case 19:
            return Next::FirstEntry;
        case 1: return Next::Idle;
        case 4: return start_move(rdram, ctx, func_8004ECC0, true);
        case 9:
        case 10:
            status(rdram, ctx, held_hit_areas);
            func_8003E170(rdram, ctx);
            with_own(rdram, ctx, func_8003DB54);
            select_script(rdram, ctx, 14);
            MEM_W(kStepEntry, self(rdram)) = S32(ask(rdram, ctx, func_8003E270));
            // Commands 9 and 10 share one attack here, with script 14 and chain value 2, the
            // values chain A uses in the full routine.
            MEM_H(kChain, self(rdram)) = 2;
            (is_31(rdram) ? func_800694C8 : func_8006A5E0)(rdram, ctx);
            return Next::Leave;
        case 11: return Next::StandingGuard;
        case 12:
            status(rdram, ctx, held_hit_areas);
            (is_31(rdram) ? func_80069430 : func_8006A128)(rdram, ctx);
            return Next::Leave;
        case 13:
            status(rdram, ctx, held_hit_areas);
            // The held direction matters only for the character that is not 31. Character 31 runs
            // the same routine for commands 12 and 13.
            if (is_31(rdram)) {
                func_80069430(rdram, ctx);
            } else {
                (holds_away(rdram, ctx) ? func_80069CAC : func_8006A128)(rdram, ctx);
            }
            return Next::Leave;
        case 16: return Next::Jump;
        // Command 20 resumes a crouching guard in the full routine; with no crouch here, it joins
        // 21 in the standing guard loop.
        case 20:
        case 21: return Next::StandingGuardLoop;
        default: switch_error("func_8003D384", 0x8003D3C4, 0x800F90E8);
    }
}

}  // namespace

// The control routine of a controller-steered fighter; never returns.
ZRV_FUNC void func_8003C45C(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    // Tested before take_command, so this path has not consumed the command halfword when the
    // process restarts in the reduced routine.
    if (ask(rdram, ctx, func_8006168C) == kYes) {
        restart_current_process(rdram, ctx, kReducedControl);
        return;
    }
    Next next = command(rdram, ctx, take_command(rdram));
    // Each pass runs one state to its end and takes the state it returns. A new state needs a case
    // here, or the loop would spin on the unchanged value without sleeping.
    for (;;) {
        switch (next) {
            case Next::Done: return;
            case Next::Leave: leave(rdram, ctx); return;
            case Next::FirstEntry: first_entry(rdram, ctx); next = idle(rdram, ctx, false); break;
            case Next::Idle: next = idle(rdram, ctx, false); break;
            case Next::Walk: next = walk(rdram, ctx, false); break;
            case Next::Dash: next = dash(rdram, ctx); break;
            case Next::CrouchDown:
                status(rdram, ctx, held_hit_areas);
                func_8003DCC4(rdram, ctx);
                next = Next::CrouchLoop;
                break;
            case Next::CrouchLoop: next = crouch_loop(rdram, ctx); break;
            case Next::StandUp:
                status(rdram, ctx, held_hit_areas);
                // The turn toward the opponent happens on standing up, before func_8003DC90, and
                // the state then leaves instead of going directly to Idle.
                face_opponent(rdram, ctx);
                func_8003DC90(rdram, ctx);
                next = Next::Leave;
                break;
            case Next::CrouchGuard:
                status(rdram, ctx, held_hit_areas);
                func_8003DD20(rdram, ctx);
                next = crouch_guard_loop(rdram, ctx);
                break;
            case Next::CrouchGuardLoop: next = crouch_guard_loop(rdram, ctx); break;
            case Next::StandingGuard:
                status(rdram, ctx, held_hit_areas);
                face_opponent(rdram, ctx);
                func_800763C0(rdram, ctx);
                next = standing_guard_loop(rdram, ctx, true);
                break;
            case Next::StandingGuardLoop: next = standing_guard_loop(rdram, ctx, true); break;
            case Next::Jump: next = jump(rdram, ctx, false); break;
        }
    }
}

// The control routine of characters 30 and 31; never returns.
ZRV_FUNC void func_8003D384(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    Next next = reduced_command(rdram, ctx, take_command(rdram));
    for (;;) {
        switch (next) {
            case Next::Done: return;
            case Next::FirstEntry: first_entry(rdram, ctx); next = idle(rdram, ctx, true); break;
            case Next::Idle: next = idle(rdram, ctx, true); break;
            case Next::Walk: next = walk(rdram, ctx, true); break;
            case Next::StandingGuard:
                status(rdram, ctx, held_hit_areas);
                face_opponent(rdram, ctx);
                func_800763C0(rdram, ctx);
                next = standing_guard_loop(rdram, ctx, false);
                break;
            case Next::StandingGuardLoop: next = standing_guard_loop(rdram, ctx, false); break;
            case Next::Jump: next = jump(rdram, ctx, true); break;
            // Handles Leave. The crouch states and Dash do not reach it, because idle and walk do
            // not return them when reduced is true and reduced_command does not produce them.
            default: leave(rdram, ctx); return;
        }
    }
}
