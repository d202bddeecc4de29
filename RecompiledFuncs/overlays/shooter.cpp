// Overlay section 24: the shooter mini-game (one or two ships against a
// fleet of invaders that sway, dive and drop bombs) and the reveal screen
// of scrambled texts over a falling-star field.
#include "game/common/display_object.h"
#include "game/common/game_addresses.h"
#include "game/common/game_data.h"
#include "game/common/guest_calls.h"
#include "game/common/process_restart.h"
#include "game/common/stack_frame.h"
#include "recompiled/funcs.h"

using namespace recompiled::game;
using namespace recompiled::game::data;

namespace {

// These guest addresses hold the state that this section's processes share: fleet position, ships,
// shot slots, chances and the end request. A process acts on the others by changing one of these
// words, which they read again on their next pass.
constexpr int32_t kImageMemory = int32_t(0x803F3DE0);
constexpr int32_t kFormation = int32_t(0x803E3F90);
constexpr int32_t kDivePath = int32_t(0x803E40F8);
constexpr int32_t kRemaining = int32_t(0x80257644);
// The fleet's x is a 16.16 word whose upper half is whole pixels: 16 << 16 written with MEM_W
// reads back as 16 with MEM_H. The two-player mover steps the upper half by 1, while the
// one-player mover adds a fractional speed to the whole word.
constexpr int32_t kFleetX = int32_t(0x80257630);
constexpr int32_t kFleetY = int32_t(0x80257636);
constexpr int32_t kDiveChance = int32_t(0x8025763A);
constexpr int32_t kBombChance = int32_t(0x8025763E);
constexpr int32_t kFleetSpeed = int32_t(0x80257624);
constexpr int32_t kFleetSpeedY = int32_t(0x8025762A);
constexpr int32_t kDirection = int32_t(0x803E4224);
// 0 means no turn is wanted; otherwise the value is the new direction, 1 for right and -1 for
// left. Invaders write it and the one-player fleet mover takes it and clears it.
constexpr int32_t kPendingTurn = int32_t(0x803E4222);
constexpr int32_t kInFlight = int32_t(0x803E4220);
constexpr int32_t kOnePlayer = int32_t(0x803E4226);
// A ship word holds the ship's object, or 0 between its explosion and its respawn. Steering,
// firing, image changes and contact tests skip a ship whose word is 0.
constexpr int32_t kShip1 = int32_t(0x801B3D1C);
constexpr int32_t kShip2 = int32_t(0x802575F8);
constexpr int32_t kLives1 = int32_t(0x801B3D0A);
constexpr int32_t kLives2 = int32_t(0x802575F2);
// Each slot word holds one shot's object, or 0 when it is free, so the number of slots limits how
// many shots a player can have in the air. The addresses are not evenly spaced, hence a table and
// not a base with a stride.
constexpr int32_t kShots1[4] = {int32_t(0x801D7D24), int32_t(0x802575D0), int32_t(0x802575DC), int32_t(0x802575E8)};
constexpr int32_t kShots2[4] = {int32_t(0x80257600), int32_t(0x80257608), int32_t(0x80257610), int32_t(0x80257618)};
constexpr int32_t kLatch1 = int32_t(0x802575EE);
constexpr int32_t kLatch2 = int32_t(0x8025761E);
constexpr int32_t kEndRequest = int32_t(0x80257654);
constexpr int32_t kStars = int32_t(0x8025764C);
constexpr int32_t kText = int32_t(0x803E4228);
constexpr int32_t kTextTable = int32_t(0x800B4CF4);
constexpr int32_t kNotice = int32_t(0x800B4598);
constexpr int32_t kGroup = 30;
// Both answers are nonzero, so a result has to be compared with kYes; testing it for truth would
// take a "no" as a "yes".
constexpr int32_t kYes = 0x8000;
constexpr int32_t kNo = 0x4000;

// Work words of this section's processes.
constexpr int32_t kPosition = 0x41C;
// This word has two uses: in contact tests it is the mask of touched ships, and in show_text it is
// the address of the text.
constexpr int32_t kContact = 0x420;
constexpr int32_t kHold = 0x3CC;
constexpr int32_t kBombCountdown = 0x3DC;
constexpr int32_t kDiveCountdown = 0x438;
constexpr int32_t kSlotUnderTest = 0x440;
constexpr int32_t kRowFrames = 0x444;

gpr current(uint8_t* rdram) {
    return MEM_W(0, process_current);
}

// The object a process works on is whatever its owner word holds now. Functions that create an
// object or swap the owner change the answer, so callers read it again and don't keep an old copy
// across such calls.
gpr own_object(uint8_t* rdram) {
    return MEM_W(GameProcess::owner, current(rdram));
}

void wait(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t frames) {
    call1(rdram, ctx, func_8005A88C, frames);
}

void start(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t group, int32_t entry) {
    call2(rdram, ctx, func_8005A380, group, entry);
}

void sound(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t number) {
    call2(rdram, ctx, func_800054A8, number, 0);
}

void release(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t object) {
    call2(rdram, ctx, func_80001730, object, object_list);
}

// The count covers shots and bombs together. Each launch adds 1 and each release takes 1 off, so a
// new way to remove a shot or bomb needs its own -1.
void in_flight(uint8_t* rdram, int32_t change) {
    MEM_H(0, kInFlight) = int16_t(MEM_HU(0, kInFlight) + change);
}

// A sprite of `descriptor` sized as `size_from`, textured and placed at
// (x, y) in the main list; v0 the object, also the current process's. The
// caller's frame holds sp + 0x10; x and y are taken before the calls.
void sprite(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t descriptor, int32_t size_from, int32_t x, int32_t y,
            bool formation) {
    // The position is parked in the caller's guest frame at sp + 0x14 and sp + 0x18, next to the
    // fifth call argument at sp + 0x10. A caller therefore has to enter a frame with room for
    // these words first; the callers here use 0x28 bytes.
    MEM_W(0x14, ctx->r29) = x;
    MEM_W(0x18, ctx->r29) = y;
    ctx->r4 = descriptor;
    ctx->r5 = kImageMemory;
    ctx->r6 = 0;
    ctx->r7 = 0;
    MEM_W(0x10, ctx->r29) = 1;
    func_8006DBC8(rdram, ctx);
    gpr o = ctx->r2;
    // The size may come from another descriptor than the picture: the invader explosion shows its
    // own images at the ship explosion's size.
    MEM_H(GameObject::width, o) = MEM_H(SpriteFrame::width, size_from);
    MEM_H(GameObject::height, o) = MEM_H(SpriteFrame::height, size_from);
    if (formation) {
        MEM_W(GameObject::flags, o) = MEM_W(GameObject::flags, o) | 1;
    }
    ctx->r4 = MEM_W(GameObject::create_param, o);
    ctx->r5 = MEM_W(SpriteFrame::image, descriptor);
    ctx->r6 = MEM_HU(GameObject::resource, o);
    ctx->r7 = 1;
    func_80080538(rdram, ctx);
    o = own_object(rdram);
    MEM_H(GameObject::resource, o) = int16_t(ctx->r2);
    MEM_H(GameObject::pos_x, o) = int16_t(MEM_W(0x14, ctx->r29));
    MEM_H(GameObject::pos_y, o) = int16_t(MEM_W(0x18, ctx->r29));
    // The object joins the display list last, when its size, texture and position are already set.
    call2(rdram, ctx, func_8000126C, S32(o), object_list);
    ctx->r2 = own_object(rdram);
}

// The clears both games make before their fleet.
void reset_game(uint8_t* rdram, int32_t invaders, int32_t one_player) {
    // The win sequence starts when this count runs out. The one-player fleet is built from the
    // count itself, but the two-player fleet is built from its table, so the 44 passed for it has
    // to agree with the number of rows before the end row.
    MEM_H(0, kRemaining) = int16_t(invaders);
    MEM_H(0, fade_colour) = 0;
    MEM_H(0, kOnePlayer) = int16_t(one_player);
    MEM_W(0, player_data2) = 0;
    MEM_W(0, player_data1) = 0;
    MEM_H(0, side_state_p2) = 0;
    MEM_H(0, side_state_p1) = 0;
    MEM_H(0, kEndRequest) = 0;
    MEM_H(0, kInFlight) = 0;
    for (int i = 0; i < 4; ++i) {
        MEM_W(0, kShots1[i]) = 0;
        MEM_W(0, kShots2[i]) = 0;
    }
}

// Music, scene reset and the mini-game's arena 37.
void prepare_arena(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    call1(rdram, ctx, func_80005A90, 617);
    func_8006D2FC(rdram, ctx);
    MEM_H(0, scene_number) = 37;
    // The argument is entry 37 of a table of words at 0x800F94A0, that is the word at 0x800F94A0 +
    // 148 = 0x800F9534. The index has to match the scene number stored just above.
    call1(rdram, ctx, func_800090CC, MEM_W(0, int32_t(0x800F94A0 + 4 * 37)));
}

void teardown(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    func_8006D2FC(rdram, ctx);
    MEM_W(0, backdrop) = plain_backdrop;
    MEM_H(0, sound_off) = 0;
}

// A round: up to 1,800 waves of three frames (the counters in s0 and s1),
// a wave step after each, then the closing fanfare unless an end was asked
// for, and the teardown.
template <typename Frame>
void run_round(uint8_t* __restrict rdram, zrv_context* __restrict ctx, Frame frame) {
    // The counters live in guest registers s0 and s1, so the calling function must have saved both
    // in its frame, and the frame callback must leave them as it found them. A full round is 1,800
    // x 3 = 5,400 frames.
    for (ctx->r16 = 0; S32(ctx->r16) < 1800 && MEM_HU(0, kEndRequest) == 0; ctx->r16 = ADD32(ctx->r16, 1)) {
        for (ctx->r17 = 0; S32(ctx->r17) < 3; ctx->r17 = ADD32(ctx->r17, 1)) {
            frame();
            wait(rdram, ctx, 1);
            // Other processes run during the wait and may ask for the end there, so the request is
            // tested again before the next frame. The break leaves the inner loop and the outer
            // condition then ends the round.
            if (MEM_HU(0, kEndRequest) != 0) {
                break;
            }
        }
        if (MEM_HU(0, kEndRequest) == 0) {
            func_803E18B0_s24(rdram, ctx);
        }
    }
    if (MEM_HU(0, kEndRequest) == 0) {
        // Time has run out. The started sequence would raise the end request only after 2 + 192
        // frames, so the round counts its own 192 frames and does not wait for the request.
        func_803E17CC_s24(rdram, ctx);
        wait(rdram, ctx, 192);
    }
    teardown(rdram, ctx);
}

// This is more than a question: on a hit the explosion has already been started, the shot released
// and its slot cleared. The invader's own object is still there, and the caller has to dispose of
// it.
bool hit_by_shot(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    func_803E2528_s24(rdram, ctx);
    return S32(ctx->r2) == kYes;
}

// The mask of touched ships also stays in the process's contact word, where func_803E22F4_s24
// looks for it. Call that function directly after a true result, before another test overwrites
// the word.
bool touches_ship(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    func_803E2274_s24(rdram, ctx);
    return ctx->r2 != 0;
}

// One player's firing: the first free slot, and only then the ship and the
// button; a press fires once until it is released.
void fire(uint8_t* __restrict rdram, zrv_context* __restrict ctx, const int32_t* slots, int n, int32_t ship, int32_t latch,
          zrv_func_t* button, zrv_func_t* shot) {
    int32_t free_slot = 0;
    for (int i = 0; i < n && free_slot == 0; ++i) {
        if (MEM_W(0, slots[i]) == 0) {
            free_slot = slots[i];
        }
    }
    // With no free slot or no ship the button is not read and the latch keeps its value. A button
    // released and pressed again while all slots are full thus still counts as held, and has to be
    // seen released once before it fires.
    if (free_slot == 0 || MEM_W(0, ship) == 0) {
        return;
    }
    button(rdram, ctx);
    if (ctx->r2 == 0) {
        MEM_H(0, latch) = 0;
    } else if (MEM_HU(0, latch) == 0) {
        // The latch is set before the shot, so holding the button gives one shot. The shot
        // function receives the slot's address, not its content, and fills the slot itself.
        MEM_H(0, latch) = 1;
        call1(rdram, ctx, shot, free_slot);
    }
}

void retire(uint8_t* __restrict rdram, zrv_context* __restrict ctx, const int32_t* slots, int n) {
    for (int i = 0; i < n; ++i) {
        // func_803E1E7C_s24 reads the shot's position without a null test, so empty slots have to
        // be filtered out here.
        if (MEM_W(0, slots[i]) != 0) {
            call1(rdram, ctx, func_803E1E7C_s24, slots[i]);
        }
    }
}

int32_t direction(uint8_t* rdram, int32_t buttons) {
    const uint32_t b = MEM_HU(0, buttons);
    const bool left = (b & 0x8000) != 0, right = (b & 0x2000) != 0;
    // Left and right held together cancel out just like neither held, both giving 0; otherwise the
    // result is -1 for left and 1 for right.
    return left == right ? 0 : left ? -1 : 1;
}

// The shot test over four slots of one player.
void test_slots(uint8_t* __restrict rdram, zrv_context* __restrict ctx, const int32_t* slots) {
    for (int i = 0; i < 4; ++i) {
        // The slot is handed over in a word of the process, not in a register. func_803E26F4_s24
        // and func_803E2758_s24 both read it from there, so it must stay unchanged until the test
        // is finished.
        MEM_W(kSlotUnderTest, current(rdram)) = slots[i];
        func_803E26F4_s24(rdram, ctx);
        if (S32(ctx->r2) == kYes) {
            // The first hit ends the search with v0 still 0x8000, so an invader uses up one shot
            // and other shots touching it fly on.
            return;
        }
    }
    ctx->r2 = kNo;
}

void start_explosion(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t entry) {
    // x comes in a0 and y in a1, straight from the guest registers, so nothing may run between the
    // caller's call and this line. x = 100 and y = 60 pack to 0x003C0064. The mask keeps the sign
    // bits of a negative x out of y's half: -5 becomes 0xFFFB and reads back as -5 through
    // int16_t.
    const int32_t packed = S32((U32(ctx->r5) << 16) | (U32(ctx->r4) & 0xFFFF));
    MEM_W(kPosition, current(rdram)) = packed;  // inherited by the new process
    start(rdram, ctx, kGroup, entry);
    MEM_W(kPosition, ctx->r2) = packed;
}

void show_images(uint8_t* __restrict rdram, zrv_context* __restrict ctx, const int32_t* images, int n) {
    for (int i = 0; i < n; ++i) {
        call3(rdram, ctx, func_8000E61C, 1, images[i], MEM_HU(GameObject::draw_flags, own_object(rdram)));
        wait(rdram, ctx, 2);
    }
}

// A text in the text box for 256 frames, then its objects removed.
void show_text(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t text) {
    // The text address and the value 26 are left in the process's work words before the call,
    // which takes no arguments. The text has to stay in memory for the 256 frames it is shown.
    MEM_W(kContact, current(rdram)) = text;
    MEM_W(kHold, current(rdram)) = 26;
    func_80035DA8(rdram, ctx);
    MEM_H(0, countdown_done) = 0;
    wait(rdram, ctx, 256);
    call2(rdram, ctx, func_8006D45C, 0x801, 0xFFFF);
}

// The invader of formation row `row` at its slot, its object the current
// process's (and so the next started process's).
void place_invader(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t row) {
    // A formation row is 8 bytes: home x at +0, home y at +2 and the sprite descriptor at +4. The
    // homes are offsets from the fleet's position, not screen positions.
    const int32_t descriptor = MEM_W(4, row);
    const int16_t home_x = MEM_H(0, row), home_y = MEM_H(2, row);
    sprite(rdram, ctx, descriptor, descriptor, MEM_H(0, kFleetX) + home_x, MEM_H(0, kFleetY) + home_y, true);
    // The homes are kept in the object at +0x38 and +0x30, where the invader's process adds them
    // to the fleet position on each pass in formation. They must be written before that process is
    // started.
    MEM_H(0x38, ctx->r2) = home_x;
    MEM_H(0x30, ctx->r2) = home_y;
}

void end_sequence(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t tune) {
    func_80005630(rdram, ctx);
    wait(rdram, ctx, 2);
    sound(rdram, ctx, tune);
    // The restart enters func_803E1860_s24 and nothing after this line runs.
    restart_current_process(rdram, ctx, int32_t(0x803E1860));
}

}  // namespace

// The two-player game: setup, 1800 passes of 3 frames, teardown.
ZRV_FUNC void func_803E1540_s24(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x20, 2>::enter(rdram, ctx);
    prepare_arena(rdram, ctx);
    // The star field's process is started after the scene resets, and the fleet values are set
    // before the fleet's processes are started, because those read them from their first pass on.
    func_8006D2FC(rdram, ctx);
    MEM_W(0, backdrop) = plain_backdrop;
    start(rdram, ctx, kGroup, int32_t(0x803E33F4));
    reset_game(rdram, 44, 0);
    MEM_W(0, kFleetX) = 0;
    MEM_H(0, kFleetY) = 34;
    MEM_H(0, kDiveChance) = 3;
    MEM_H(0, kBombChance) = 3;
    func_803E1998_s24(rdram, ctx);
    func_803E284C_s24(rdram, ctx);
    // Ships are steered before shots are handled; the invaders, bombs and stars run in their own
    // processes during the wait of each frame.
    run_round(rdram, ctx, [&] {
        func_803E1B4C_s24(rdram, ctx);
        func_803E1C00_s24(rdram, ctx);
    });
    StackFrame<0x20, 2>::leave(rdram, ctx);
}

ZRV_FUNC void func_803E1738_s24(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    // The caller, an invader that was the last one, ends its own process right after this, so the
    // winning tune and its waits need a process of their own.
    start(rdram, ctx, kGroup, int32_t(0x803E1760));
}

ZRV_FUNC void func_803E1760_s24(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    end_sequence(rdram, ctx, 109);
}

ZRV_FUNC void func_803E17CC_s24(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    // This sequence serves three cases: a player without lives, a landed fleet and a round that
    // ran out of time. It returns at once, and the caller goes on running beside the sequence.
    start(rdram, ctx, kGroup, int32_t(0x803E17F4));
}

ZRV_FUNC void func_803E17F4_s24(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    end_sequence(rdram, ctx, 130);
}

// Both sequences end here on a fresh stack: the lock, 192 frames, the end.
ZRV_FUNC void func_803E1860_s24(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    // The flag stays set through the 192 frames and beyond the end request; the round's teardown
    // is what clears it.
    MEM_H(0, sound_off) = 1;
    wait(rdram, ctx, 192);
    func_803E189C_s24(rdram, ctx);
    func_8005A69C(rdram, ctx);
}

ZRV_FUNC void func_803E189C_s24(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    // run_round sees this after its next wait and goes to the teardown without starting another
    // closing sequence.
    MEM_H(0, kEndRequest) = 1;
}

// Each existing ship takes its other image.
ZRV_FUNC void func_803E18B0_s24(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    const int32_t ships[2][3] = {{kShip1, int32_t(0x803F34F0), int32_t(0x803F3500)},
                                 {kShip2, int32_t(0x803F3510), int32_t(0x803F3520)}};
    for (const auto& s : ships) {
        const gpr ship = MEM_W(0, s[0]);
        if (ship == 0) {
            continue;
        }
        // The image call below names no object in its arguments, so the ship is first made the
        // current process's object. The round's process keeps the last ship as its object
        // afterwards.
        MEM_W(GameProcess::owner, current(rdram)) = S32(ship);
        // The two images alternate, so a ship changes once per wave, every three frames. A frame
        // that is neither of them is replaced by the first image.
        const int32_t image = MEM_W(GameObject::frame, ship) == s[1] ? s[2] : s[1];
        call3(rdram, ctx, func_8000E61C, 1, image, MEM_HU(GameObject::draw_flags, ship));
    }
}

ZRV_FUNC void func_803E1998_s24(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    // Lives are set before the ships are made. The ship functions don't touch the lives, which is
    // why the respawn processes can use the same functions.
    MEM_H(0, kLives1) = 3;
    MEM_H(0, kLives2) = 3;
    func_803E1A78_s24(rdram, ctx);
    func_803E19D4_s24(rdram, ctx);
}

ZRV_FUNC void func_803E19D4_s24(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x28, 0>::enter(rdram, ctx);
    // Player two starts and respawns at (256, 190), the mirror side of player one's (64, 190) in
    // the two-player game.
    sprite(rdram, ctx, int32_t(0x803F3510), int32_t(0x803F3510), 256, 190, false);
    MEM_W(0, kShip2) = S32(ctx->r2);
    StackFrame<0x28, 0>::leave(rdram, ctx);
}

ZRV_FUNC void func_803E1A78_s24(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x28, 0>::enter(rdram, ctx);
    const bool one = MEM_H(0, kOnePlayer) != 0;
    // With one player the ship starts in the middle and lower, at (160, 206); with two it starts
    // on the left at (64, 190). The mode word must be set before the first call.
    sprite(rdram, ctx, int32_t(0x803F34F0), int32_t(0x803F34F0), one ? 160 : 64, one ? 206 : 190, false);
    MEM_W(0, kShip1) = S32(ctx->r2);
    StackFrame<0x28, 0>::leave(rdram, ctx);
}

ZRV_FUNC void func_803E1B4C_s24(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    if (MEM_W(0, kShip1) != 0) {
        func_803E218C_s24(rdram, ctx);
        // The direction -1, 0 or 1 is doubled, so a ship moves 2 pixels a frame.
        call2(rdram, ctx, func_803E1BB4_s24, 2 * S32(ctx->r2), MEM_W(0, kShip1));
    }
    if (MEM_W(0, kShip2) != 0) {
        func_803E21D4_s24(rdram, ctx);
        call2(rdram, ctx, func_803E1BB4_s24, 2 * S32(ctx->r2), MEM_W(0, kShip2));
    }
}

// Speed a0 into the ship's (a1) sideways speed, 0 at the screen edges.
ZRV_FUNC void func_803E1BB4_s24(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    const int32_t speed = S32(ctx->r4);
    const int32_t x = MEM_H(GameObject::pos_x, ctx->r5);
    // The speed is in whole pixels and goes into the upper half of the object's speed. The limit
    // is tested before the move: at x = 6 a speed of -2 is still accepted, so the ship comes to
    // rest at 4. Moving away from an edge is allowed from any position.
    MEM_H(GameObject::vel_x, ctx->r5) = int16_t((x <= 5 && speed < 0) || (x > 291 && speed > 0) ? 0 : speed);
}

ZRV_FUNC void func_803E1C00_s24(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    // Shots that have left the screen are retired first, so their slots can be used again by a
    // press in the same frame.
    retire(rdram, ctx, kShots1, 4);
    retire(rdram, ctx, kShots2, 4);
    fire(rdram, ctx, kShots1, 4, kShip1, kLatch1, func_803E221C_s24, func_803E2060_s24);
    fire(rdram, ctx, kShots2, 4, kShip2, kLatch2, func_803E2248_s24, func_803E20B4_s24);
}

// The shot in slot a0 retired once it is above the screen.
ZRV_FUNC void func_803E1E7C_s24(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    const gpr slot = ctx->r4;
    const gpr shot = MEM_W(0, slot);
    // A shot at y = 0 stays; the first negative y retires it. The slot has to hold an object here,
    // as it is read without a test.
    if (MEM_H(GameObject::pos_y, shot) >= 0) {
        return;
    }
    StackFrame<0x20, 1>::enter(rdram, ctx);
    ctx->r16 = slot;
    release(rdram, ctx, S32(shot));
    in_flight(rdram, -1);
    // Clearing the slot is what makes it free for fire() and keeps the hit tests away from the
    // released object.
    MEM_W(0, ctx->r16) = 0;
    StackFrame<0x20, 1>::leave(rdram, ctx);
}

// A bomb from the current invader, in a process of its own.
ZRV_FUNC void func_803E1ECC_s24(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x20, 2>::enter(rdram, ctx);
    // The invader is remembered because the process's object is put back to it at the end. Without
    // that, the invader's process would go on steering the bomb.
    ctx->r16 = own_object(rdram);
    call3(rdram, ctx, func_8006EFA0, MEM_H(0, kOnePlayer) != 0 ? 0xE011 : 0xE001, 3, 6);
    ctx->r17 = ctx->r2;
    MEM_H(GameObject::pos_x, ctx->r17) = int16_t(MEM_H(GameObject::pos_x, ctx->r16) + 3);
    MEM_H(GameObject::pos_y, ctx->r17) = MEM_H(GameObject::pos_y, ctx->r16);
    call2(rdram, ctx, func_8000126C, S32(ctx->r17), object_list);
    MEM_W(GameObject::vel_y, ctx->r17) = 2 << 16;
    // The new process works on the object it inherits, so it has to be started while the bomb is
    // still the current process's object, that is before the invader is put back.
    start(rdram, ctx, kGroup, int32_t(0x803E1FA0));
    in_flight(rdram, 1);
    MEM_W(GameProcess::owner, current(rdram)) = S32(ctx->r16);
    StackFrame<0x20, 2>::leave(rdram, ctx);
}

// The bomb: falls until it meets a ship or passes y 221.
ZRV_FUNC void func_803E1FA0_s24(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    while (MEM_H(GameObject::pos_y, own_object(rdram)) <= 221) {
        if (touches_ship(rdram, ctx)) {
            // The contact word was just filled by the bomb's own process, so several bombs falling
            // at once don't disturb each other's masks. The break leads to the same clean-up as a
            // miss.
            func_803E22F4_s24(rdram, ctx);
            break;
        }
        wait(rdram, ctx, 1);
    }
    release(rdram, ctx, S32(own_object(rdram)));
    in_flight(rdram, -1);
    func_8005A69C(rdram, ctx);
}

ZRV_FUNC void func_803E2060_s24(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x20, 1>::enter(rdram, ctx);
    ctx->r16 = ctx->r4;
    sound(rdram, ctx, 128);
    call3(rdram, ctx, func_8006EFA0, 0x7FE0, 3, 6);
    // The ship is read without a null test here; fire() has already checked that it exists. The
    // shot's object comes back in v0 and fills the slot whose address was kept in s0.
    call2(rdram, ctx, func_803E2108_s24, S32(ctx->r2), MEM_W(0, kShip1));
    MEM_W(0, ctx->r16) = S32(ctx->r2);
    StackFrame<0x20, 1>::leave(rdram, ctx);
}

ZRV_FUNC void func_803E20B4_s24(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x20, 1>::enter(rdram, ctx);
    ctx->r16 = ctx->r4;
    sound(rdram, ctx, 128);
    call3(rdram, ctx, func_8006EFA0, 0x7FE0, 3, 6);
    call2(rdram, ctx, func_803E2108_s24, S32(ctx->r2), MEM_W(0, kShip2));
    MEM_W(0, ctx->r16) = S32(ctx->r2);
    StackFrame<0x20, 1>::leave(rdram, ctx);
}

// The shot a0 at the ship a1, rising 5 a frame; v0 the shot.
ZRV_FUNC void func_803E2108_s24(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x20, 1>::enter(rdram, ctx);
    ctx->r16 = ctx->r4;
    // The shot begins 3 pixels right of the ship's left side and at its height, and joins the
    // display list only when placed.
    MEM_H(GameObject::pos_x, ctx->r16) = int16_t(MEM_H(GameObject::pos_x, ctx->r5) + 3);
    MEM_H(GameObject::pos_y, ctx->r16) = MEM_H(GameObject::pos_y, ctx->r5);
    call2(rdram, ctx, func_8000126C, S32(ctx->r16), object_list);
    MEM_W(GameObject::vel_y, ctx->r16) = -5 * 0x10000;
    in_flight(rdram, 1);
    ctx->r2 = ctx->r16;
    StackFrame<0x20, 1>::leave(rdram, ctx);
}

ZRV_FUNC void func_803E218C_s24(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    ctx->r2 = direction(rdram, input_p1);
}

ZRV_FUNC void func_803E21D4_s24(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    ctx->r2 = direction(rdram, input_p2);
}

ZRV_FUNC void func_803E221C_s24(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    ctx->r2 = MEM_HU(0, input_p1) & 0x10;
}

ZRV_FUNC void func_803E2248_s24(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    ctx->r2 = MEM_HU(0, input_p2) & 0x10;
}

// Which existing ships the current process's object touches: mask 1 the
// first, 2 the second, kept in +0x420.
ZRV_FUNC void func_803E2274_s24(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x20, 1>::enter(rdram, ctx);
    ctx->r16 = 0;
    // The overlap test reads its object without a null test, so a missing ship is skipped and its
    // bit stays 0. Both ships touched at once give the mask 3.
    if (MEM_W(0, kShip1) != 0) {
        call1(rdram, ctx, func_803E27AC_s24, MEM_W(0, kShip1));
        ctx->r16 = S32(ctx->r2) == kYes ? 1 : 0;
    }
    if (MEM_W(0, kShip2) != 0) {
        call1(rdram, ctx, func_803E27AC_s24, MEM_W(0, kShip2));
        ctx->r16 = S32(ctx->r16) | (S32(ctx->r2) == kYes ? 2 : 0);
    }
    MEM_W(kContact, current(rdram)) = S32(ctx->r16);
    ctx->r2 = ctx->r16;
    StackFrame<0x20, 1>::leave(rdram, ctx);
}

// The ships in the mask at +0x420 are hit: sounds, explosion, a life, the
// respawn; the lose sequence once a player has no lives.
ZRV_FUNC void func_803E22F4_s24(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    const int32_t ships[2][4] = {{1, kShip1, kLives1, int32_t(0x803E24AC)}, {2, kShip2, kLives2, int32_t(0x803E24F8)}};
    for (const auto& s : ships) {
        // The mask is read again for each ship from the process's word, so the second ship is
        // handled even when the first was hit too.
        if ((MEM_W(kContact, current(rdram)) & s[0]) == 0) {
            continue;
        }
        sound(rdram, ctx, 129);
        start(rdram, ctx, 256, int32_t(0x803E2478));
        // The ship may be gone, and func_803E2438_s24 reads its position without a test, so the
        // word is checked before the explosion. A life is lost only when there was a ship to
        // destroy.
        if (MEM_W(0, s[1]) != 0) {
            call1(rdram, ctx, func_803E2438_s24, s[1]);
            MEM_H(0, s[2]) = int16_t(MEM_HU(0, s[2]) - 1);
            // Starting from 3 lives, the first two hits leave 2 and 1 and bring a new ship; the
            // third leaves 0 and no respawn is started.
            if (MEM_H(0, s[2]) > 0) {
                start(rdram, ctx, kGroup, s[3]);
            }
        }
    }
    // One player at 0 is enough to end the game for both. In the one-player game the second
    // counter stays at 3, so only the first one can trigger this.
    if (MEM_H(0, kLives1) == 0 || MEM_H(0, kLives2) == 0) {
        func_803E17CC_s24(rdram, ctx);
    }
}

// The ship whose word is at a0 explodes and is released.
ZRV_FUNC void func_803E2438_s24(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x20, 1>::enter(rdram, ctx);
    ctx->r16 = ctx->r4;
    const gpr ship = MEM_W(0, ctx->r16);
    // The position is read while the ship still exists; the explosion runs in its own process and
    // needs nothing more from the object.
    call2(rdram, ctx, func_803E307C_s24, MEM_H(GameObject::pos_x, ship), MEM_H(GameObject::pos_y, ship));
    release(rdram, ctx, MEM_W(0, ctx->r16));
    // From here until the respawn the player can't steer, fire or be hit, because all of these
    // test this word.
    MEM_W(0, ctx->r16) = 0;
    StackFrame<0x20, 1>::leave(rdram, ctx);
}

ZRV_FUNC void func_803E2478_s24(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    // The delayed sound runs in a separate process so that the hit handling, called from a bomb or
    // invader, doesn't have to wait 48 frames.
    wait(rdram, ctx, 48);
    sound(rdram, ctx, 27);
    func_8005A69C(rdram, ctx);
}

ZRV_FUNC void func_803E24AC_s24(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    // The lone player waits 50 frames for a new ship, each of two players 100. The ship outlives
    // this process, as its object is held by the ship word.
    wait(rdram, ctx, MEM_H(0, kOnePlayer) != 0 ? 50 : 100);
    func_803E1A78_s24(rdram, ctx);
    func_8005A69C(rdram, ctx);
}

ZRV_FUNC void func_803E24F8_s24(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    wait(rdram, ctx, 100);
    func_803E19D4_s24(rdram, ctx);
    func_8005A69C(rdram, ctx);
}

// v0 0x8000 when a shot of either player hits the current invader.
ZRV_FUNC void func_803E2528_s24(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    func_803E2574_s24(rdram, ctx);
    // The second player's slots are tested only when the first player's gave no hit, so when both
    // hit in the same frame the first player's shot is used up. v0 is whatever the last test left.
    if (S32(ctx->r2) != kYes) {
        func_803E2634_s24(rdram, ctx);
    }
}

ZRV_FUNC void func_803E2574_s24(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    test_slots(rdram, ctx, kShots1);
}

ZRV_FUNC void func_803E2634_s24(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    test_slots(rdram, ctx, kShots2);
}

// The slot at +0x440 against the current invader.
ZRV_FUNC void func_803E26F4_s24(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    const gpr shot = MEM_W(0, MEM_W(kSlotUnderTest, current(rdram)));
    if (shot == 0) {
        ctx->r2 = kNo;
        return;
    }
    call1(rdram, ctx, func_803E27AC_s24, S32(shot));
    if (S32(ctx->r2) == kYes) {
        // func_803E2758_s24 leaves other values in v0, so the answer is set again after it.
        // Without a hit, v0 still holds the 0x4000 of the overlap test.
        func_803E2758_s24(rdram, ctx);
        ctx->r2 = kYes;
    }
}

// The invader explodes; the shot in the slot at +0x440 is released.
ZRV_FUNC void func_803E2758_s24(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    const gpr invader = own_object(rdram);
    // The invader lends its position to the explosion but is not released here; that is left to
    // func_803E2B40_s24 during a dive and to func_803E2EA4_s24 elsewhere.
    call2(rdram, ctx, func_803E321C_s24, MEM_H(GameObject::pos_x, invader), MEM_H(GameObject::pos_y, invader));
    const gpr slot = MEM_W(kSlotUnderTest, current(rdram));
    release(rdram, ctx, MEM_W(0, slot));
    in_flight(rdram, -1);
    MEM_W(0, MEM_W(kSlotUnderTest, current(rdram))) = 0;
}

// Whether the object a0 and the current process's object overlap, edges
// included; v0 0x8000 or 0x4000.
ZRV_FUNC void func_803E27AC_s24(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    const gpr a = ctx->r4, b = own_object(rdram);
    const int32_t ax = MEM_H(GameObject::pos_x, a), ay = MEM_H(GameObject::pos_y, a), bx = MEM_H(GameObject::pos_x, b), by = MEM_H(GameObject::pos_y, b);
    // Each box covers its position up to position + size - 1. A box 3 wide at x = 10 covers 10 to
    // 12, so it meets a box starting at 12 but not one starting at 13. Both axes have to overlap.
    const bool overlap = ax + MEM_H(GameObject::frame_w, a) - 1 >= bx && bx + MEM_H(GameObject::frame_w, b) - 1 >= ax &&
                         ay + MEM_H(GameObject::frame_h, a) - 1 >= by && by + MEM_H(GameObject::frame_h, b) - 1 >= ay;
    ctx->r2 = overlap ? kYes : kNo;
}

ZRV_FUNC void func_803E284C_s24(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    // The formation is placed first, then the process that sways it is started; the invaders read
    // the shared fleet position on their own.
    func_803E2B74_s24(rdram, ctx);
    start(rdram, ctx, kGroup, int32_t(0x803E287C));
}

// The two-player fleet sways 0 to 125 and back, one step per 2 frames; at
// the right end the chances rise.
ZRV_FUNC void func_803E287C_s24(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    for (;;) {
        while (MEM_H(0, kFleetX) < 125) {
            MEM_H(0, kFleetX) = int16_t(MEM_H(0, kFleetX) + 1);
            wait(rdram, ctx, 2);
        }
        // From 3 and 3 the dive and bomb chances go to 6 and 8, 9 and 13, 12 and 18, 15 and 23. At
        // the fifth right end the bomb chance reaches 28, so both become 28 + 25 = 53; after that
        // each sway adds 30. One sway there and back takes about 500 frames.
        MEM_H(0, kDiveChance) = int16_t(MEM_HU(0, kDiveChance) + 3);
        MEM_H(0, kBombChance) = int16_t(MEM_HU(0, kBombChance) + 5);
        if (MEM_HU(0, kBombChance) >= 26) {
            const int16_t chance = int16_t(MEM_HU(0, kBombChance) + 25);
            MEM_H(0, kDiveChance) = chance;
            MEM_H(0, kBombChance) = chance;
        }
        while (MEM_H(0, kFleetX) > 0) {
            MEM_H(0, kFleetX) = int16_t(MEM_H(0, kFleetX) - 1);
            wait(rdram, ctx, 2);
        }
    }
}

// The path a0 at unit scale.
ZRV_FUNC void func_803E293C_s24(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    // The path has to be moved to a2 first, because a0 is overwritten with the factor on the next
    // line. 0x10000 is 1.0 in 16.16.
    ctx->r6 = ctx->r4;
    ctx->r4 = 0x10000;
    ctx->r5 = 0x10000;
    func_803E2964_s24(rdram, ctx);
}

// The current invader dives along the path a2 with the speed factors a0
// (sideways) and a1 (down); v0 0x8000 when it was hit on the way (its
// object released), 0x4000 at the path's end.
ZRV_FUNC void func_803E2964_s24(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x28, 3>::enter(rdram, ctx);
    ctx->r16 = ctx->r4;
    ctx->r17 = ctx->r5;
    ctx->r18 = ctx->r6;
    int32_t result = kNo;
    // A path row is 12 bytes: sideways speed at +0, downward speed at +4, its length in frames at
    // +8 and an extra bomb chance at +10. The pair 3004 and 3192 marks the end; both must match,
    // so a row with just one of them is still flown.
    while (!(MEM_W(0, ctx->r18) == 3004 && MEM_W(4, ctx->r18) == 3192)) {
        call2(rdram, ctx, func_803E3360_s24, MEM_W(0, ctx->r18), S32(ctx->r16));
        MEM_W(GameObject::vel_x, own_object(rdram)) = S32(ctx->r2);
        call2(rdram, ctx, func_803E3360_s24, MEM_W(4, ctx->r18), S32(ctx->r17));
        MEM_W(GameObject::vel_y, own_object(rdram)) = S32(ctx->r2);
        // A countdown of 1 makes the first frame of each row roll for a bomb, then every 15th
        // frame after it: a 40-frame row rolls in frames 1, 16 and 31.
        MEM_W(kDiveCountdown, current(rdram)) = 1;
        MEM_W(kRowFrames, current(rdram)) = MEM_HU(8, ctx->r18);
        while (MEM_W(kRowFrames, current(rdram)) > 0) {
            const gpr o = own_object(rdram);
            const int32_t x = MEM_H(GameObject::pos_x, o);
            // Wide dives are held between 32 pixels left of the screen's origin and x = 352. Only
            // the position is limited; the speed stays, so the invader waits at the limit until a
            // row turns it back.
            MEM_H(GameObject::pos_x, o) = int16_t(x < -32 ? -32 : x > 352 ? 352 : x);
            wait(rdram, ctx, 1);
            if (hit_by_shot(rdram, ctx)) {
                // The object is released here already, and the 0x8000 result tells the caller to
                // report the invader with mode 0, which does not release it a second time.
                func_803E2B40_s24(rdram, ctx);
                result = kYes;
                break;
            }
            if (touches_ship(rdram, ctx)) {
                func_803E22F4_s24(rdram, ctx);
                func_803E2B40_s24(rdram, ctx);
                result = kYes;
                break;
            }
            MEM_W(kDiveCountdown, current(rdram)) = SUB32(MEM_W(kDiveCountdown, current(rdram)), 1);
            if (MEM_W(kDiveCountdown, current(rdram)) == 0) {
                // The row's own chance is added to the fleet's, so some parts of a path can be
                // made to drop more bombs than others.
                call1(rdram, ctx, func_8006E50C, MEM_HU(10, ctx->r18) + MEM_HU(0, kBombChance));
                if (S32(ctx->r2) == kYes) {
                    func_803E1ECC_s24(rdram, ctx);
                }
                MEM_W(kDiveCountdown, current(rdram)) = 15;
            }
            MEM_W(kRowFrames, current(rdram)) = SUB32(MEM_W(kRowFrames, current(rdram)), 1);
        }
        // The break above leaves only the frame loop; this one ends the dive before the next row
        // would touch the released object.
        if (result == kYes) {
            break;
        }
        ctx->r18 = ADD32(ctx->r18, 12);
    }
    ctx->r2 = result;
    StackFrame<0x28, 3>::leave(rdram, ctx);
}

ZRV_FUNC void func_803E2B40_s24(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    release(rdram, ctx, S32(own_object(rdram)));
    ctx->r2 = kYes;
}

// The two-player formation: a sprite and an invader process for every row
// up to one with a negative home y.
ZRV_FUNC void func_803E2B74_s24(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x28, 1>::enter(rdram, ctx);
    // The negative home y is checked before a row is used, so an end row at the very start would
    // give no invaders.
    for (ctx->r16 = kFormation; MEM_H(2, ctx->r16) >= 0; ctx->r16 = ADD32(ctx->r16, 8)) {
        place_invader(rdram, ctx, S32(ctx->r16));
        // The invader must be placed before its process is started, because the process inherits
        // the object placed last.
        start(rdram, ctx, kGroup, int32_t(0x803E2CA8));
    }
    StackFrame<0x28, 1>::leave(rdram, ctx);
}

// A two-player invader: in formation with the fleet, rolling a dive every
// fourth frame; after a dive it flies back to its slot from the top.
ZRV_FUNC void func_803E2CA8_s24(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    for (ctx->r16 = 1;; ctx->r16 = ADD32(ctx->r16, 1)) {
        gpr o = own_object(rdram);
        // In formation the position is written afresh from the fleet and the homes on every pass,
        // so an invader back from a dive snaps exactly into its slot.
        MEM_H(GameObject::pos_x, o) = int16_t(MEM_H(0, kFleetX) + MEM_H(0x38, o));
        MEM_H(GameObject::pos_y, o) = int16_t(MEM_H(0, kFleetY) + MEM_H(0x30, o));
        MEM_W(GameObject::vel_x, o) = MEM_W(0, kFleetSpeed);
        MEM_H(GameObject::vel_y, o) = MEM_H(0, kFleetSpeedY);
        if (hit_by_shot(rdram, ctx)) {
            call1(rdram, ctx, func_803E2EA4_s24, 1);
            return;
        }
        if (touches_ship(rdram, ctx)) {
            func_803E22F4_s24(rdram, ctx);
            call1(rdram, ctx, func_803E2EA4_s24, 1);
            return;
        }
        wait(rdram, ctx, 1);
        // The counter starts at 1, so the rolls fall on passes 4, 8, 12 and so on. It stays intact
        // during a dive because func_803E2964_s24 saves the registers it uses.
        if ((ctx->r16 & 3) != 0) {
            continue;
        }
        call1(rdram, ctx, func_8006E50C, MEM_HU(0, kDiveChance));
        if (S32(ctx->r2) != kYes) {
            continue;
        }
        call1(rdram, ctx, func_8006E4DC, 0x19999);
        ctx->r17 = ctx->r2;
        call1(rdram, ctx, func_8006E4DC, 0x1B33);
        // The sideways factor is the drawn value alone, while the downward factor is a draw on top
        // of 0xF4CC, about 0.956 in 16.16. Dives thus differ much in width but little in speed of
        // descent.
        call3(rdram, ctx, func_803E2964_s24, S32(ctx->r17), ADD32(0xF4CC, ctx->r2), kDivePath);
        if (S32(ctx->r2) == kYes) {
            // Mode 0, because the dive has already released the object; any other mode would
            // release it again.
            call1(rdram, ctx, func_803E2EA4_s24, 0);
            return;
        }
        // The invader reappears just above the screen at the x where its path ended, and flies
        // down from there.
        MEM_H(GameObject::pos_y, own_object(rdram)) = -5;
        for (;;) {
            o = own_object(rdram);
            // The target is worked out again on each pass since the fleet keeps moving under the
            // returning invader. A rest of 1 pixel is close enough, as the formation code sets the
            // exact place next. No new dive is rolled until then.
            call3(rdram, ctx, func_803E2F3C_s24, MEM_H(0, kFleetX) + MEM_H(0x38, o), MEM_H(0, kFleetY) + MEM_H(0x30, o),
                  2);
            if (S32(ctx->r2) <= 1) {
                break;
            }
            wait(rdram, ctx, 1);
            if (hit_by_shot(rdram, ctx)) {
                call1(rdram, ctx, func_803E2EA4_s24, 1);
                return;
            }
            if (touches_ship(rdram, ctx)) {
                func_803E22F4_s24(rdram, ctx);
                call1(rdram, ctx, func_803E2EA4_s24, 1);
                return;
            }
        }
    }
}

// The current invader is done (a0 = mode: 2 speeds the one-player fleet
// up, any but 0 plays the sound and releases its object); the last one
// starts the win sequence. Never returns.
ZRV_FUNC void func_803E2EA4_s24(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    ctx->r16 = ctx->r4;
    if (S32(ctx->r16) == 2) {
        // 0x1000 is 1/16 pixel a frame. From the starting 0x2000 (0.125), 41 destroyed invaders
        // bring the last one to 0x2B000, about 2.69 pixels a frame.
        MEM_W(0, kFleetSpeed) = ADD32(MEM_W(0, kFleetSpeed), 0x1000);
    }
    if (S32(ctx->r16) != 0) {
        func_80005394(rdram, ctx);
        release(rdram, ctx, S32(own_object(rdram)));
    }
    // The old value is compared, so exactly the process that takes the count from 1 to 0 starts
    // the win sequence. That has to happen before the last call, which ends this process.
    const uint16_t before = MEM_HU(0, kRemaining);
    MEM_H(0, kRemaining) = int16_t(before - 1);
    if (before == 1) {
        func_803E1738_s24(rdram, ctx);
    }
    func_8005A69C(rdram, ctx);
}

// One step of at most a2 pixels per axis towards (a0, a1); v0 what is
// left of |dx| + |dy|.
ZRV_FUNC void func_803E2F3C_s24(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    const gpr o = own_object(rdram);
    const int32_t step = S32(ctx->r6);
    // The limit applies to each axis on its own. With step 2, an invader at (100, -5) heading for
    // (107, 34) moves to (102, -3) and v0 becomes 5 + 37 = 42. A distance within the step is
    // covered exactly, so the target is not overshot.
    auto towards = [step](int32_t d) { return d > step ? step : d < -step ? -step : d; };
    const int32_t dx = S32(ctx->r4) - MEM_H(GameObject::pos_x, o), dy = S32(ctx->r5) - MEM_H(GameObject::pos_y, o);
    const int32_t mx = towards(dx), my = towards(dy);
    MEM_H(GameObject::pos_x, o) = int16_t(MEM_H(GameObject::pos_x, o) + mx);
    MEM_H(GameObject::pos_y, o) = int16_t(MEM_H(GameObject::pos_y, o) + my);
    const int32_t rx = dx - mx, ry = dy - my;
    ctx->r2 = (rx < 0 ? -rx : rx) + (ry < 0 ? -ry : ry);
}

ZRV_FUNC void func_803E307C_s24(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    start_explosion(rdram, ctx, int32_t(0x803E30C0));
}

// The ship explosion at the packed position: five images, 2 frames each.
ZRV_FUNC void func_803E30C0_s24(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    static constexpr int32_t kImages[4] = {int32_t(0x803F3480), int32_t(0x803F3490), int32_t(0x803F34A0),
                                           int32_t(0x803F34B0)};
    StackFrame<0x28, 0>::enter(rdram, ctx);
    const int32_t packed = MEM_W(kPosition, current(rdram));
    // The packed word is split again: int16_t takes x from the lower half with its sign, the
    // arithmetic shift takes y from the upper one. The explosion sits 2 pixels right of and 5
    // below the ship's position.
    sprite(rdram, ctx, int32_t(0x803F3470), int32_t(0x803F3470), int16_t(packed) + 2, (packed >> 16) + 5, false);
    wait(rdram, ctx, 2);
    // The sprite itself shows the first image for 2 frames and the loop shows the other four, 10
    // frames in all. The process then removes its sprite and ends.
    show_images(rdram, ctx, kImages, 4);
    release(rdram, ctx, S32(own_object(rdram)));
    func_8005A69C(rdram, ctx);
}

ZRV_FUNC void func_803E321C_s24(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    start_explosion(rdram, ctx, int32_t(0x803E3260));
}

// The invader explosion: the explosion's size with its own three images.
ZRV_FUNC void func_803E3260_s24(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    static constexpr int32_t kImages[2] = {int32_t(0x803F34D0), int32_t(0x803F34E0)};
    StackFrame<0x28, 0>::enter(rdram, ctx);
    const int32_t packed = MEM_W(kPosition, current(rdram));
    // The picture comes from the first descriptor and the size from the second, and unlike the
    // ship's explosion it is placed exactly at the invader's position.
    sprite(rdram, ctx, int32_t(0x803F34C0), int32_t(0x803F3470), int16_t(packed), packed >> 16, false);
    wait(rdram, ctx, 2);
    show_images(rdram, ctx, kImages, 2);
    release(rdram, ctx, S32(own_object(rdram)));
    func_8005A69C(rdram, ctx);
}

// a0 x a1 in 16.16 from the magnitudes' halves, truncated towards zero.
ZRV_FUNC void func_803E3360_s24(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    const int32_t a = S32(ctx->r4), b = S32(ctx->r5);
    // Negating as unsigned also works for the most negative value, which has no positive
    // counterpart in int32_t.
    const uint32_t ua = a < 0 ? 0u - U32(a) : U32(a), ub = b < 0 ? 0u - U32(b) : U32(b);
    const uint32_t ahi = ua >> 16, alo = ua & 0xFFFF, bhi = ub >> 16, blo = ub & 0xFFFF;
    // 1.5 x 0.5 is 0x18000 x 0x8000: the parts are 0, 0x8000, 0 and 0x4000, together 0xC000 or
    // 0.75. The sign is applied after the low bits are dropped, so -1 x 0x8000 gives 0 and not -1.
    // Products beyond 32 bits wrap around.
    const uint32_t p = ((ahi * bhi) << 16) + ahi * blo + alo * bhi + ((alo * blo) >> 16);
    ctx->r2 = S32((a < 0) != (b < 0) ? 0u - p : p);
}

// The star field: 101 falling stars, each back to the top past y 221.
ZRV_FUNC void func_803E33F4_s24(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    // The list has to be empty before the first star, because each new star links to the head it
    // finds.
    MEM_W(0, kStars) = 0;
    for (ctx->r16 = 0; S32(ctx->r16) < 101; ctx->r16 = ADD32(ctx->r16, 1)) {
        func_803E34BC_s24(rdram, ctx);
    }
    for (;;) {
        // The stars are chained through their owner field, with 0 at the end of the chain.
        for (ctx->r16 = MEM_W(0, kStars); ctx->r16 != 0; ctx->r16 = MEM_W(GameObject::owner, ctx->r16)) {
            if (MEM_H(GameObject::pos_y, ctx->r16) > 221) {
                // 229 is subtracted, not a fixed top set: a star at 222 reappears at -7 and one at
                // 224 at -5, so stars that fell different distances stay apart. The x is drawn
                // anew, the speed kept.
                MEM_H(GameObject::pos_y, ctx->r16) = int16_t(MEM_H(GameObject::pos_y, ctx->r16) - 229);
                call1(rdram, ctx, func_8006E490, 320);
                MEM_H(GameObject::pos_x, ctx->r16) = int16_t(S32(ctx->r2) - 1);
            }
        }
        wait(rdram, ctx, 1);
    }
}

// One star, put at the head of the star list.
ZRV_FUNC void func_803E34BC_s24(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x20, 1>::enter(rdram, ctx);
    call3(rdram, ctx, func_8006EFA0, 0x39CF, 2, 2);
    ctx->r16 = ctx->r2;
    MEM_H(GameObject::sort_key, ctx->r16) = 0;
    call1(rdram, ctx, func_8006E490, 320);
    // The draw counts from 1, so 1 is taken off to include the column at 0.
    MEM_H(GameObject::pos_x, ctx->r16) = int16_t(S32(ctx->r2) - 1);
    call1(rdram, ctx, func_8006E490, 215);
    MEM_H(GameObject::pos_y, ctx->r16) = int16_t(S32(ctx->r2) - 1);
    call2(rdram, ctx, func_8000126C, S32(ctx->r16), object_list);
    call1(rdram, ctx, func_8006E490, 0x1B333);
    // 0x1B333 is about 1.7 in 16.16. The same amount is the range of the draw added to it, so
    // stars fall at roughly 1.7 to 3.4 pixels a frame.
    MEM_W(GameObject::vel_y, ctx->r16) = ADD32(0x1B333, ctx->r2);
    MEM_W(GameObject::owner, ctx->r16) = MEM_W(0, kStars);
    MEM_W(0, kStars) = S32(ctx->r16);
    StackFrame<0x20, 1>::leave(rdram, ctx);
}

// The text at a0 (ended by 0xFF) unscrambled into the text buffer.
ZRV_FUNC void func_803E3544_s24(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    int32_t i = 0;
    for (; MEM_BU(i, ctx->r4) != 0xFF; ++i) {
        // Each byte is XORed with its position counted from 1, cut to 8 bits: byte 0 with 1, byte
        // 1 with 2, byte 255 with 0. The end mark is looked for in the scrambled bytes, before the
        // XOR. No length is checked, so a text must carry its 0xFF and fit the buffer.
        MEM_B(i, kText) = int8_t(MEM_BU(i, ctx->r4) ^ uint8_t(i + 1));
    }
    MEM_B(i, kText) = 0;
}

// The reveal screen: a0 texts picked at random from the first a1 of the
// table, each shown once over the star field. The count is kept within
// the pool and the 24-entry pick list, so the picks always end.
ZRV_FUNC void func_803E3588_s24(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    constexpr int32_t kPicks = 0x18;
    StackFrame<0x60, 3>::enter(rdram, ctx);
    ctx->r16 = ctx->r4;
    ctx->r18 = ctx->r5;
    call1(rdram, ctx, func_80005A90, 617);
    func_8006D2FC(rdram, ctx);
    MEM_H(0, scene_number) = -1;
    MEM_W(0, backdrop) = plain_backdrop;
    MEM_H(0, fade_colour) = 0;
    MEM_W(0, fade_level) = 0x10000;
    start(rdram, ctx, kGroup, int32_t(0x803E33F4));
    for (int32_t i = 0; i < 24; ++i) {
        // The pick list lies in the guest frame, 24 halfwords from sp + 0x18 to sp + 0x47. -1
        // can't equal a drawn index, which starts at 0.
        MEM_H(kPicks + 2 * i, ctx->r29) = -1;
    }
    bool notice = false;
    const int16_t p = MEM_H(0, int32_t(0x8025768C));
    // Under these conditions a larger pool is cut to its first 16 texts and the notice is shown
    // first. Five texts from a pool of 20 become three from 16; a count of 3 or less is left as it
    // is.
    if (S32(ctx->r18) > 16 && (MEM_H(0, int32_t(0x8014C36A)) == 1 || p == 0 || p == 1)) {
        ctx->r18 = 16;
        if (S32(ctx->r16) > 3) {
            ctx->r16 = SUB32(ctx->r16, 2);
        }
        notice = true;
    }
    int32_t count = S32(ctx->r16);
    count = count < 0 ? 0 : count;
    // Picks must differ, so asking for more than the pool holds would keep the search below
    // running forever. A negative count shows no texts, and 30 out of 40 becomes 24.
    count = count > S32(ctx->r18) ? S32(ctx->r18) : count;
    ctx->r16 = count > 24 ? 24 : count;
    for (ctx->r17 = 0; S32(ctx->r17) < S32(ctx->r16); ctx->r17 = ADD32(ctx->r17, 1)) {
        bool taken;
        do {
            call1(rdram, ctx, func_8006E490, S32(ctx->r18));
            const int32_t r = SUB32(ctx->r2, 1);
            taken = false;
            for (int32_t j = 0; j < S32(ctx->r17); ++j) {
                // The new index is compared with the earlier picks only. It is stored even when it
                // is taken, which does no harm, as the next try writes to the same entry.
                taken = taken || MEM_H(kPicks + 2 * j, ctx->r29) == r;
            }
            MEM_H(kPicks + 2 * S32(ctx->r17), ctx->r29) = int16_t(r);
        } while (taken);
    }
    if (notice) {
        show_text(rdram, ctx, kNotice);
    }
    for (ctx->r17 = 0; S32(ctx->r17) < S32(ctx->r16); ctx->r17 = ADD32(ctx->r17, 1)) {
        const int32_t pick = MEM_H(kPicks + 2 * S32(ctx->r17), ctx->r29);
        // All texts are unscrambled into one buffer, so each must have finished showing before the
        // next is prepared; show_text returns only after its wait.
        call1(rdram, ctx, func_803E3544_s24, MEM_W(ADD32(kTextTable, 4 * pick), 0));
        show_text(rdram, ctx, kText);
    }
    func_8006D2FC(rdram, ctx);
    StackFrame<0x60, 3>::leave(rdram, ctx);
}

// The one-player game (a0 = 0: the first player's buttons, else the
// second's); v0 0x8000 when the ship still has lives at the end.
ZRV_FUNC void func_803E37A4_s24(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x28, 3>::enter(rdram, ctx);
    ctx->r18 = ctx->r4;
    prepare_arena(rdram, ctx);
    func_800097A4(rdram, ctx);
    MEM_W(0, backdrop) = plain_backdrop;
    reset_game(rdram, 42, 1);
    // The fleet starts at x = 16 moving right, so an invader with home x 0 stands exactly at the
    // left limit without asking for a turn.
    MEM_W(0, kFleetX) = 16 << 16;
    MEM_H(0, kFleetY) = 16;
    MEM_H(0, kPendingTurn) = 0;
    MEM_H(0, kDirection) = 1;
    MEM_H(0, kLives1) = 3;
    // There is no second ship, but the hit handling ends the game when either counter is 0, so
    // this one has to be nonzero as well.
    MEM_H(0, kLives2) = 3;
    func_803E1A78_s24(rdram, ctx);
    // The speed must be nonzero before the mover is started, because the mover takes 0 as the sign
    // that an invader has landed.
    MEM_W(0, kFleetSpeed) = 0x2000;
    MEM_H(0, kDiveChance) = 3;
    MEM_H(0, kBombChance) = 3;
    func_803E3A44_s24(rdram, ctx);
    start(rdram, ctx, kGroup, int32_t(0x803E3D3C));
    run_round(rdram, ctx, [&] {
        if (MEM_W(0, kShip1) != 0) {
            // The choice only selects whose controller is read; the ship, its lives and its shots
            // are player one's in both cases.
            if (ctx->r18 != 0) {
                func_803E21D4_s24(rdram, ctx);
            } else {
                func_803E218C_s24(rdram, ctx);
            }
            call2(rdram, ctx, func_803E1BB4_s24, 2 * S32(ctx->r2), MEM_W(0, kShip1));
        }
        call1(rdram, ctx, func_803E3E70_s24, S32(ctx->r18));
    });
    // Lives decide the result, not the fleet: running out of time with a life left also gives
    // 0x8000. The mover sets the lives to 0 after a landing so that this case counts as lost.
    ctx->r2 = MEM_H(0, kLives1) > 0 ? kYes : kNo;
    StackFrame<0x28, 3>::leave(rdram, ctx);
}

// The one-player formation: as many invaders as remain.
ZRV_FUNC void func_803E3A44_s24(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x28, 1>::enter(rdram, ctx);
    // The count, not the table's end row, limits this fleet, so it takes the first 42 rows of the
    // same table that the two-player game uses.
    for (ctx->r16 = 0; S32(ctx->r16) < S32(MEM_HU(0, kRemaining)); ctx->r16 = ADD32(ctx->r16, 1)) {
        place_invader(rdram, ctx, ADD32(kFormation, 8 * S32(ctx->r16)));
        start(rdram, ctx, kGroup, int32_t(0x803E3B98));
    }
    StackFrame<0x28, 1>::leave(rdram, ctx);
}

// A one-player invader: follows the fleet, asks for the turn past an edge
// on the moving side, stops the fleet when it lands, and drops bombs.
ZRV_FUNC void func_803E3B98_s24(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    // The first pass rolls for a bomb, later ones every 20 frames. Each invader counts in its own
    // process.
    MEM_W(kBombCountdown, current(rdram)) = 1;
    for (;;) {
        const gpr o = own_object(rdram);
        const int32_t x = MEM_H(0, kFleetX) + MEM_H(0x38, o);
        MEM_H(GameObject::pos_x, o) = int16_t(x);
        // The direction test keeps an invader that is still past the edge after the turn from
        // asking again, which would drop the fleet several times. Several invaders may ask in the
        // same frame; they all write the same value.
        if (x < 16 && MEM_H(0, kDirection) == -1) {
            MEM_H(0, kPendingTurn) = 1;
        }
        if (x > 288 && MEM_H(0, kDirection) == 1) {
            MEM_H(0, kPendingTurn) = -1;
        }
        const int32_t y = MEM_H(0, kFleetY) + MEM_H(0x30, o);
        MEM_H(GameObject::pos_y, o) = int16_t(y);
        if (y > 210) {
            // A speed of 0 is the message to the fleet mover that the fleet has landed.
            MEM_W(0, kFleetSpeed) = 0;
        }
        if (hit_by_shot(rdram, ctx)) {
            // Mode 2 also speeds up the remaining fleet; a collision with the ship counts the same
            // as a hit by a shot.
            call1(rdram, ctx, func_803E2EA4_s24, 2);
            return;
        }
        if (touches_ship(rdram, ctx)) {
            func_803E22F4_s24(rdram, ctx);
            call1(rdram, ctx, func_803E2EA4_s24, 2);
            return;
        }
        MEM_W(kBombCountdown, current(rdram)) = SUB32(MEM_W(kBombCountdown, current(rdram)), 1);
        if (MEM_W(kBombCountdown, current(rdram)) == 0) {
            call1(rdram, ctx, func_8006E50C, MEM_HU(0, kBombChance));
            if (S32(ctx->r2) == kYes) {
                func_803E1ECC_s24(rdram, ctx);
            }
            MEM_W(kBombCountdown, current(rdram)) = 20;
        }
        wait(rdram, ctx, 1);
    }
}

// The one-player fleet mover: turns once per request, drops 12, and moves
// by the fleet speed; a landed invader (speed 0) loses the game.
ZRV_FUNC void func_803E3D3C_s24(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    for (;;) {
        wait(rdram, ctx, 1);
        // The speed is read once per frame, so the test for a landing and both moves below use the
        // same value.
        const int32_t speed = MEM_W(0, kFleetSpeed);
        if (speed == 0) {
            break;
        }
        if (MEM_H(0, kPendingTurn) != 0) {
            MEM_H(0, kDirection) = MEM_H(0, kPendingTurn);
            MEM_H(0, kFleetY) = int16_t(MEM_H(0, kFleetY) + 12);
            // Together with the move below, a turn to the left covers two steps in this frame,
            // while a turn to the right comes out at none and the fleet just drops.
            MEM_W(0, kFleetX) = SUB32(MEM_W(0, kFleetX), speed);
            MEM_H(0, kDiveChance) = int16_t(MEM_HU(0, kDiveChance) + 2);
            MEM_H(0, kBombChance) = int16_t(MEM_HU(0, kBombChance) + 14);
            // The request is cleared after it was used, so one turn costs exactly one drop of 12
            // and one rise of the chances: the bomb chance goes from 3 to 17, then 31.
            MEM_H(0, kPendingTurn) = 0;
        }
        MEM_W(0, kFleetX) = MEM_H(0, kDirection) == 1 ? ADD32(MEM_W(0, kFleetX), speed)
                                                      : SUB32(MEM_W(0, kFleetX), speed);
    }
    func_803E17CC_s24(rdram, ctx);
    // The ship may still have lives at this point; setting them to 0 makes the game return 0x4000.
    MEM_H(0, kLives1) = 0;
    for (;;) {
        // The process idles here and moves the fleet no more while the closing sequence runs.
        wait(rdram, ctx, 1);
    }
}

// One-player shots: two slots, the first ship, the selected player's fire
// button (a0 as for the game).
ZRV_FUNC void func_803E3E70_s24(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x20, 1>::enter(rdram, ctx);
    ctx->r16 = ctx->r4;
    // Only the first two of player one's four slots are used, so the lone player has at most two
    // shots in the air. Retiring and firing have to use the same number, or a used slot would not
    // be emptied.
    retire(rdram, ctx, kShots1, 2);
    fire(rdram, ctx, kShots1, 2, kShip1, kLatch1, ctx->r16 != 0 ? func_803E2248_s24 : func_803E221C_s24,
         func_803E2060_s24);
    StackFrame<0x20, 1>::leave(rdram, ctx);
}
