// Overlay section 23: the two-player bat-and-ball game. A court of white
// rectangles, one bat a side, a ball served towards the player who lost
// the point and two seven-segment digits per player; 7 points end it.
#include "game/common/display_object.h"
#include "game/common/game_addresses.h"
#include "game/common/game_data.h"
#include "game/common/guest_calls.h"
#include "game/common/stack_frame.h"
#include "recompiled/funcs.h"

using namespace recompiled::game;
using namespace recompiled::game::data;

namespace {

// These are guest addresses, so every access goes through MEM_W or MEM_H. kPatterns, kSegmentTable
// and kDigitTable are tables that the shown routines only read; the rest is state shared by the
// routines below.
constexpr int32_t kPatterns = int32_t(0x802B67F0);
constexpr int32_t kSegmentTable = int32_t(0x802B6810);
constexpr int32_t kDigitTable = int32_t(0x802B6848);
constexpr int32_t kLeftPoints = int32_t(0x802B6860);
constexpr int32_t kRightPoints = int32_t(0x802B6862);
// kBall, the two bats, the three lines and the entries of kSegments hold pointers to display
// objects, not the objects themselves. func_802B6578_s23 and func_802B6448_s23 must fill them
// before anything reads them.
constexpr int32_t kBall = int32_t(0x802B6864);
constexpr int32_t kSpeedX = int32_t(0x802B6868);
constexpr int32_t kSpeedY = int32_t(0x802B686C);
constexpr int32_t kLeftBat = int32_t(0x802B6870);
constexpr int32_t kRightBat = int32_t(0x802B6874);
// Speeds are 16.16 fixed point in pixels a frame, so 0x10000 is one pixel. These three are
// magnitudes; the direction is applied when they are copied into kSpeedX or kSpeedY.
constexpr int32_t kServeSpeed = int32_t(0x802B6878);
constexpr int32_t kShallowSpeed = int32_t(0x802B687C);
constexpr int32_t kSteepSpeed = int32_t(0x802B6880);
// 28 pointers, seven for each of four digits. The right player's fourteen start 14 * 4 = 0x38
// bytes on, at kRightSegments, so a walk over all 28 from kSegments covers both players.
constexpr int32_t kSegments = int32_t(0x802B6888);
constexpr int32_t kRightSegments = int32_t(0x802B68C0);
constexpr int32_t kTopLine = int32_t(0x802B68F8);
constexpr int32_t kBottomLine = int32_t(0x802B68FC);
constexpr int32_t kCentreLine = int32_t(0x802B6900);
// Results passed in r2 by the ball and point routines: kYes ends the game loop, kNo keeps it
// going.
constexpr int32_t kYes = 0x8000;
constexpr int32_t kNo = 0x4000;

void wait(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t frames) {
    call1(rdram, ctx, func_8005A88C, frames);
}

// The new object is left in r2, and the caller must store it before its next guest call. The y
// given here ends up 16 lower on screen.
void rectangle(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t width, int32_t height, int32_t x, int32_t y) {
    ctx->r4 = width;
    ctx->r5 = height;
    ctx->r6 = x;
    ctx->r7 = y;
    func_802B5C60_s23(rdram, ctx);
}

void sound(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t number) {
    call2(rdram, ctx, func_800054A8, number, 0);
}

// A serve: the ball at (x, y) with whole-pixel positions, across at `across`,
// down at the shallow speed.
void serve(uint8_t* rdram, int32_t x, int32_t y, int32_t across) {
    const gpr ball = MEM_W(0, kBall);
    // The word write also clears the fraction. MEM_H on the same field later reads just the high
    // half, the whole pixel.
    MEM_W(GameObject::pos_x, ball) = x << 16;
    MEM_W(GameObject::pos_y, ball) = y << 16;
    MEM_W(0, kSpeedX) = across;
    MEM_W(0, kSpeedY) = MEM_W(0, kShallowSpeed);
}

// The game is over at the seventh point; otherwise the loser serves.
void point(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t points, zrv_func_t* serve_routine) {
    const uint16_t before = MEM_HU(0, points);
    MEM_H(0, points) = int16_t(before + 1);
    // The seventh point returns before the serve and before the score redraw, so the game routine
    // has to show the final score itself.
    if (before == 6) {
        ctx->r2 = kYes;
        return;
    }
    // The serve comes before the speed-up, so the ball leaves at the old speeds and the raised
    // ones are first used at the next bat hit. r2 is set last because both calls may change it.
    serve_routine(rdram, ctx);
    func_802B5E50_s23(rdram, ctx);
    ctx->r2 = kNo;
}

// The return off a bat: the base by where the ball met it and a small
// random part.
void bat_hit(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t dy, int32_t across) {
    // The direction is set outright rather than negated, so a ball still touching the same bat on
    // the next frame keeps moving away from it instead of turning back.
    MEM_W(0, kSpeedX) = across;
    int32_t base;
    // dy is the ball's top minus the bat's top, from -5 to 38 pixels. Up to 6 sends the ball
    // steeply up, up to 16 shallowly up, up to 27 shallowly down, and beyond that steeply down. A
    // dy of 20 pixels, 0x140000, therefore gives the shallow downward speed.
    if (dy <= 0x60000) {
        base = -MEM_W(0, kSteepSpeed);
    } else if (dy <= 0x100000) {
        base = -MEM_W(0, kShallowSpeed);
    } else if (dy <= 0x1B0000) {
        base = MEM_W(0, kShallowSpeed);
    } else {
        base = MEM_W(0, kSteepSpeed);
    }
    func_8006E454(rdram, ctx);
    // The arithmetic shift leaves -8192 to 8191, at most an eighth of a pixel a frame either way,
    // so it varies the path without changing which way the ball goes.
    MEM_W(0, kSpeedY) = ADD32(base, S32(ctx->r2) >> 18);
    sound(rdram, ctx, 13);
}

bool touches(uint8_t* rdram, int32_t bat, int32_t ball) {
    const int32_t dx = SUB32(MEM_W(GameObject::pos_x, bat), MEM_W(GameObject::pos_x, ball));
    const int32_t dy = SUB32(MEM_W(GameObject::pos_y, ball), MEM_W(GameObject::pos_y, bat));
    // The ball counts as touching within 4 pixels across. Down the bat the range runs from -5, the
    // 5-pixel ball resting on the top edge, to 38, the last row of the 39-pixel bat. Both ends are
    // included.
    return dx >= -0x40000 && dx <= 0x40000 && dy >= -0x50000 && dy <= 0x260000;
}

int32_t faster(int32_t v, int32_t cap) {
    // 256 / 4096 is 1/16: 0x38000 grows by 0x3800 to 0x3B800. The cap also works downwards: a
    // shallow speed that the timed speed-up has taken from 0x37FFE to 0x3EFFD returns to 0x37FFE
    // at the next point.
    const int32_t up = ADD32(v, S32(U32(v) * 256u) >> 12);
    return up > cap ? cap : up;
}

int32_t times_nine_eighths(int32_t v) {
    // 4608 / 4096 is 9/8: the opening serve speed 0x38000 becomes 0x3F000, from 3.5 to 3.9375
    // pixels a frame.
    return S32(U32(v) * 4608u) >> 12;
}

}  // namespace

// Draws the object (a0) as a filled white rectangle unless it is hidden.
ZRV_FUNC void func_802B5B80_s23(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    const gpr object = ctx->r4;
    // Bit 0x20 is the hidden flag that the score routine sets on unlit segments. The test returns
    // before the stack frame is entered, so there is nothing to undo.
    if ((MEM_W(GameObject::flags, object) & 0x20) != 0) {
        return;
    }
    StackFrame<0x20, 0>::enter(rdram, ctx);
    ctx->r4 = MEM_H(GameObject::pos_x, object);
    ctx->r5 = MEM_H(GameObject::pos_y, object);
    ctx->r6 = MEM_H(0x28, object);
    ctx->r7 = MEM_H(0x2A, object);
    // The fifth argument, the white colour, goes on the guest stack at sp + 0x10, which is why the
    // frame must be entered first.
    MEM_W(0x10, ctx->r29) = 0xFFFF;
    func_800847D0(rdram, ctx);
    StackFrame<0x20, 0>::leave(rdram, ctx);
}

// Draws the whole court directly: the lines, the segments, the bats, the ball.
ZRV_FUNC void func_802B5BD0_s23(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x20, 1>::enter(rdram, ctx);
    call1(rdram, ctx, func_802B5B80_s23, MEM_W(0, kTopLine));
    call1(rdram, ctx, func_802B5B80_s23, MEM_W(0, kBottomLine));
    call1(rdram, ctx, func_802B5B80_s23, MEM_W(0, kCentreLine));
    for (ctx->r16 = 0; ctx->r16 < 28; ctx->r16 = ctx->r16 + 1) {
        call1(rdram, ctx, func_802B5B80_s23, MEM_W(ADD32(kSegments, S32(ctx->r16) * 4), 0));
    }
    call1(rdram, ctx, func_802B5B80_s23, MEM_W(0, kLeftBat));
    call1(rdram, ctx, func_802B5B80_s23, MEM_W(0, kRightBat));
    call1(rdram, ctx, func_802B5B80_s23, MEM_W(0, kBall));
    StackFrame<0x20, 1>::leave(rdram, ctx);
}

// A white filled rectangle a0 x a1 at (a2, a3 + 16) in the main list; v0.
ZRV_FUNC void func_802B5C60_s23(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    // The four registers overwritten here must be restored on leaving, since func_802B6578_s23
    // keeps its loop counters in r16 and r17 across this call.
    StackFrame<0x28, 4>::enter(rdram, ctx);
    ctx->r16 = ctx->r4;
    ctx->r17 = ctx->r5;
    ctx->r18 = ctx->r6;
    ctx->r19 = ctx->r7;
    func_80001208(rdram, ctx);
    const gpr object = ctx->r2;
    MEM_H(GameObject::frame_w, object) = int16_t(ctx->r16);
    MEM_H(0x28, object) = int16_t(ctx->r16);
    MEM_H(GameObject::frame_h, object) = int16_t(ctx->r17);
    MEM_H(0x2A, object) = int16_t(ctx->r17);
    MEM_H(GameObject::pos_x, object) = int16_t(ctx->r18);
    // Layout coordinates are 16 less than screen ones. The top line at 2 covers rows 18 to 22 and
    // the bottom line at 209 starts at row 225; the bat and bounce limits are built on these
    // numbers.
    MEM_H(GameObject::pos_y, object) = int16_t(ADD32(ctx->r19, 16));
    MEM_H(GameObject::draw_flags, object) = 2;
    MEM_W(GameObject::flags, object) = 1;
    MEM_H(0x42, object) = int16_t(0xFFFF);
    // r2 is overwritten by the list call, so the object is kept in r16 and put back as the result.
    ctx->r16 = object;
    call2(rdram, ctx, func_8000126C, S32(object), object_list);
    ctx->r2 = ctx->r16;
    StackFrame<0x28, 4>::leave(rdram, ctx);
}

// One player's score (a0) on its fourteen segments from a1 on.
ZRV_FUNC void func_802B5CEC_s23(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    // One halfword per score, one bit per segment: bits 0 to 6 drive the first digit and bits 7 to
    // 13 the second.
    const uint32_t pattern = MEM_HU(ADD32(kPatterns, S32(ctx->r4) * 2), 0);
    for (int32_t k = 0; k < 14; ++k) {
        const gpr segment = MEM_W(ADD32(ctx->r5, 4 * k), 0);
        // 1 shows the segment and 0x21 hides it. The whole flags word is replaced, so any other
        // bit set on a segment would be lost.
        MEM_W(GameObject::flags, segment) = (pattern >> k) & 1 ? 1 : 0x21;
    }
}

ZRV_FUNC void func_802B5E10_s23(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    call2(rdram, ctx, func_802B5CEC_s23, MEM_HU(0, kLeftPoints), kSegments);
    call2(rdram, ctx, func_802B5CEC_s23, MEM_HU(0, kRightPoints), kRightSegments);
}

// After a point: a cheer, the scores, and every speed about 1/16 up, capped.
ZRV_FUNC void func_802B5E50_s23(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    call1(rdram, ctx, func_8006E490, 3);
    sound(rdram, ctx, ADD32(ctx->r2, 26));
    func_802B5E10_s23(rdram, ctx);
    // Each cap is three times the opening value from func_802B6480_s23, for example 3 * 0x38000 =
    // 0xA8000.
    MEM_W(0, kServeSpeed) = faster(MEM_W(0, kServeSpeed), 0xA8000);
    MEM_W(0, kShallowSpeed) = faster(MEM_W(0, kShallowSpeed), 0x37FFE);
    MEM_W(0, kSteepSpeed) = faster(MEM_W(0, kSteepSpeed), 0x6FFFF);
}

ZRV_FUNC void func_802B5F38_s23(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    // From the right half towards the left player, after the right player scores.
    serve(rdram, 270, 33, -MEM_W(0, kServeSpeed));
}

ZRV_FUNC void func_802B5F94_s23(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    // From the left half towards the right player, after the left player scores and for the
    // opening serve.
    serve(rdram, 36, 33, MEM_W(0, kServeSpeed));
}

ZRV_FUNC void func_802B5FEC_s23(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    point(rdram, ctx, kLeftPoints, func_802B5F94_s23);
}

ZRV_FUNC void func_802B6040_s23(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    point(rdram, ctx, kRightPoints, func_802B5F38_s23);
}

// One frame of the ball; v0 0x8000 once the game is over, else 0x4000.
ZRV_FUNC void func_802B6094_s23(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    const gpr ball = MEM_W(0, kBall);
    MEM_W(GameObject::pos_x, ball) = ADD32(MEM_W(GameObject::pos_x, ball), MEM_W(0, kSpeedX));
    // A ball off the left side is the right player's point, and one off the right side the left
    // player's. Both exits return at once with the result of the point routine in r2, because the
    // ball has already been served again or the game is over.
    if (MEM_H(GameObject::pos_x, ball) < -12) {
        func_802B6040_s23(rdram, ctx);
        return;
    }
    if (MEM_H(GameObject::pos_x, ball) > 318) {
        func_802B5FEC_s23(rdram, ctx);
        return;
    }
    MEM_W(GameObject::pos_y, ball) = ADD32(MEM_W(GameObject::pos_y, ball), MEM_W(0, kSpeedY));
    // Row 23 is the first below the top line, and a 5-pixel ball at 220 ends just above the bottom
    // line at 225.
    if (MEM_H(GameObject::pos_y, ball) < 23 || MEM_H(GameObject::pos_y, ball) > 220) {
        sound(rdram, ctx, 12);
        MEM_W(0, kSpeedY) = -MEM_W(0, kSpeedY);
        // Adding the reversed speed twice undoes the step that crossed the line and takes it the
        // other way. From 23.5 at -1.167 the ball reaches 22.333, then goes to 24.667.
        MEM_W(GameObject::pos_y, MEM_W(0, kBall)) = ADD32(MEM_W(GameObject::pos_y, MEM_W(0, kBall)), 2 * MEM_W(0, kSpeedY));
    }
    // The bats are tested after the wall bounce, so when both happen in one frame the bat's
    // vertical speed replaces the bounced one.
    if (touches(rdram, MEM_W(0, kLeftBat), MEM_W(0, kBall))) {
        bat_hit(rdram, ctx, SUB32(MEM_W(GameObject::pos_y, MEM_W(0, kBall)), MEM_W(GameObject::pos_y, MEM_W(0, kLeftBat))),
                MEM_W(0, kServeSpeed));
    }
    if (touches(rdram, MEM_W(0, kRightBat), MEM_W(0, kBall))) {
        bat_hit(rdram, ctx, SUB32(MEM_W(GameObject::pos_y, MEM_W(0, kBall)), MEM_W(GameObject::pos_y, MEM_W(0, kRightBat))),
                -MEM_W(0, kServeSpeed));
    }
    // Set last, since the sound and random calls above may leave something else in r2.
    ctx->r2 = kNo;
}

// The bat (a0) 3 up, not above 23.
ZRV_FUNC void func_802B6348_s23(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    const int32_t y = MEM_H(GameObject::pos_y, ctx->r4) - 3;
    // 23 is the first row under the top line.
    MEM_H(GameObject::pos_y, ctx->r4) = int16_t(y < 23 ? 23 : y);
}

// The bat (a0) 3 down, not below 186.
ZRV_FUNC void func_802B6374_s23(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    const int32_t y = MEM_H(GameObject::pos_y, ctx->r4) + 3;
    // 186 + 39, the bat's height, is 225, where the bottom line starts.
    MEM_H(GameObject::pos_y, ctx->r4) = int16_t(y > 186 ? 186 : y);
}

ZRV_FUNC void func_802B63A0_s23(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    // Both bits are tested in turn, not as alternatives. With both held the moves cancel, except
    // near the top: from 23 the upward move is clamped and the downward one still gives 26.
    const int32_t pads[2][2] = {{input_p1, kLeftBat}, {input_p2, kRightBat}};
    for (const auto& pad : pads) {
        if ((MEM_HU(0, pad[0]) & 0x1000) != 0) {
            call1(rdram, ctx, func_802B6348_s23, MEM_W(0, pad[1]));
        }
        if ((MEM_HU(0, pad[0]) & 0x4000) != 0) {
            call1(rdram, ctx, func_802B6374_s23, MEM_W(0, pad[1]));
        }
    }
}

// The ball, served at once from the left.
ZRV_FUNC void func_802B6448_s23(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    // The position given here is replaced at once by the serve, which also needs the three speeds
    // to be set already.
    rectangle(rdram, ctx, 5, 5, 90, 10);
    MEM_W(0, kBall) = S32(ctx->r2);
    func_802B5F94_s23(rdram, ctx);
}

ZRV_FUNC void func_802B6480_s23(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    MEM_W(0, kServeSpeed) = 0x38000;
    MEM_W(0, kShallowSpeed) = 0x12AAA;
    MEM_W(0, kSteepSpeed) = 0x25555;
}

// The timed speed-up: after 500 frames, every 400 frames six times, each
// speed x 1.125 (no cap).
ZRV_FUNC void func_802B64B8_s23(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    // The first rise comes at frame 900 and the last at 500 + 6 * 400 = 2900. The speed in flight
    // is untouched; a rise shows at the next serve or bat hit.
    wait(rdram, ctx, 500);
    for (ctx->r16 = 0; S32(ctx->r16) < 6; ctx->r16 = ADD32(ctx->r16, 1)) {
        wait(rdram, ctx, 400);
        MEM_W(0, kServeSpeed) = times_nine_eighths(MEM_W(0, kServeSpeed));
        MEM_W(0, kShallowSpeed) = times_nine_eighths(MEM_W(0, kShallowSpeed));
        MEM_W(0, kSteepSpeed) = times_nine_eighths(MEM_W(0, kSteepSpeed));
    }
    func_8005A69C(rdram, ctx);
}

// The court, the bats and the 28 score segments.
ZRV_FUNC void func_802B6578_s23(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x28, 2>::enter(rdram, ctx);
    func_8006D2FC(rdram, ctx);
    MEM_H(0, scene_number) = -1;
    MEM_W(0, backdrop) = plain_backdrop;
    MEM_H(0, fade_colour) = 0;
    rectangle(rdram, ctx, 330, 5, -5, 2);
    MEM_W(0, kTopLine) = S32(ctx->r2);
    rectangle(rdram, ctx, 330, 5, -5, 209);
    MEM_W(0, kBottomLine) = S32(ctx->r2);
    rectangle(rdram, ctx, 5, 208, 157, 2);
    MEM_W(0, kCentreLine) = S32(ctx->r2);
    rectangle(rdram, ctx, 6, 39, 12, 80);
    MEM_W(0, kLeftBat) = S32(ctx->r2);
    rectangle(rdram, ctx, 6, 39, 294, 80);
    MEM_W(0, kRightBat) = S32(ctx->r2);
    for (ctx->r16 = 0; S32(ctx->r16) < 4; ctx->r16 = ADD32(ctx->r16, 1)) {
        for (ctx->r17 = 0; S32(ctx->r17) < 7; ctx->r17 = ADD32(ctx->r17, 1)) {
            const int32_t corner = ADD32(kDigitTable, S32(ctx->r16) * 4);
            const int32_t row = ADD32(kSegmentTable, S32(ctx->r17) * 8);
            // A segment row holds x, y, width and height as halfwords, with x and y relative to
            // its digit's corner.
            rectangle(rdram, ctx, MEM_H(4, row), MEM_H(6, row), MEM_H(0, corner) + MEM_H(0, row),
                      MEM_H(2, corner) + MEM_H(2, row));
            // Digits 0 and 1 belong to the left player, 2 and 3 to the right. Digit 2, segment 3
            // lands at index 17, which is entry 3 of kRightSegments.
            MEM_W(ADD32(kSegments, 4 * (7 * S32(ctx->r16) + S32(ctx->r17))), 0) = S32(ctx->r2);
        }
    }
    StackFrame<0x28, 2>::leave(rdram, ctx);
}

// The game: build, serve, play a frame at a time until a player has 7.
ZRV_FUNC void func_802B6718_s23(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x20, 1>::enter(rdram, ctx);
    call1(rdram, ctx, func_80005650, 0);
    func_802B6578_s23(rdram, ctx);
    MEM_H(0, screen_ready) = 1;
    call1(rdram, ctx, func_80093DF0, 0);
    // This is the guest address of func_802B64B8_s23. It waits 500 frames before scaling anything,
    // so the speeds set below are in place by then.
    call2(rdram, ctx, func_8005A380, 30, int32_t(0x802B64B8));
    MEM_H(0, kLeftPoints) = 0;
    MEM_H(0, kRightPoints) = 0;
    // The segments are created visible, so the zero scores must be drawn once to hide the unlit
    // ones.
    func_802B5E10_s23(rdram, ctx);
    func_802B6480_s23(rdram, ctx);
    func_802B6448_s23(rdram, ctx);
    for (;;) {
        func_802B63A0_s23(rdram, ctx);
        func_802B6094_s23(rdram, ctx);
        if (S32(ctx->r2) == kYes) {
            break;
        }
        wait(rdram, ctx, 1);
    }
    // Shows the seventh point, which the point routine counted without redrawing.
    func_802B5E10_s23(rdram, ctx);
    call2(rdram, ctx, func_8005A570, 30, 0xFFFF);
    for (ctx->r16 = 0; S32(ctx->r16) < 127; ctx->r16 = ADD32(ctx->r16, 1)) {
        wait(rdram, ctx, 1);
    }
    StackFrame<0x20, 1>::leave(rdram, ctx);
}
