// The stretched-column lift: three pieces of the attached object's
// animation (top, bottom and a middle stretched between them) lift the
// held opponent, whose pose is set from this side frame by frame; then a
// new image over the fighter, and the pieces go.
#include "game/common/game_data.h"
#include "game/fighters/reaction_routine_steps.h"

using namespace recompiled::game;
using namespace recompiled::game::rsteps;
using namespace recompiled::game::data;

namespace {

// Offsets of words in the process record. The routine yields many times between making the pieces
// and releasing them, and func_80026B04, func_80026A08 and func_80026A58 find the pieces only
// through these slots, so the slots must be filled before those run.
constexpr int32_t kMiddle = 0x3CC;
constexpr int32_t kTop = 0x3D0;
constexpr int32_t kBottom = 0x3D4;
constexpr int32_t kFighter = 0x3D8;
constexpr int32_t kAttachedScript = 0x3DC;
constexpr int32_t kImage = 0x3E0;
constexpr int32_t kImageScript = 0x3E4;

// Writes only the high half of the 16.16 position, so the fraction below it stays as it was.
void add_y(uint8_t* rdram, gpr object, int32_t dy) {
    MEM_H(GameObject::pos_y, object) = MEM_H(GameObject::pos_y, object) + dy;
}

// Leaves the piece as the process's own object; the caller has to set the object it needs next.
void piece_step(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t slot) {
    set_obj(rdram, word(rdram, slot));
    call1(rdram, ctx, func_8000E20C, obj(rdram));
}

}  // namespace

// A piece from the first frame of animation 2 of the process's object O,
// placed on O; O's script position stays.
ZRV_FUNC void func_80026B80(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    const gpr source = obj(rdram);
    // The source is parked here only during the making; on return the same word holds the new
    // piece, and the next call overwrites it, so a caller copies it out first.
    set_word(rdram, kProcWord440, source);
    const gpr kept = script(rdram);
    select(rdram, ctx, 0, 2);
    const gpr record = frame_at_script(rdram, source);
    set_script(rdram, kept);
    const gpr piece = piece_from(rdram, ctx, record, source);
    place_with(rdram, ctx, piece, source);
    MEM_H(GameObject::sort_key, piece) = 81;
    insert(rdram, ctx, piece);
    set_word(rdram, kProcWord440, piece);
    // Back to the source, so that a further call takes its piece from the same object.
    set_obj(rdram, source);
}

// Works on the piece still in +0x440, so it has to follow func_80026B80 directly. The top and
// bottom pieces get 78 here, while the middle one skips this step and keeps 81.
ZRV_FUNC void func_80026C74(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    const gpr piece = word(rdram, kProcWord440);
    MEM_H(GameObject::sort_key, piece) = 78;
    call1(rdram, ctx, func_8000E20C, piece);
}

// The middle piece from the top piece's y down to the bottom piece's foot,
// at least 2 high.
ZRV_FUNC void func_80026B04(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    const gpr middle = word(rdram, kMiddle);
    const gpr top = word(rdram, kTop);
    const gpr bottom = word(rdram, kBottom);
    MEM_H(GameObject::pos_y, middle) = MEM_H(GameObject::pos_y, top);
    // With the top at y 100 and a bottom piece 20 high at y 130, the height is 130 + 20 - 100 =
    // 50. Pieces that have crossed give a negative value, which the minimum of 2 catches.
    int32_t height = int16_t(MEM_H(GameObject::pos_y, bottom) + MEM_H(GameObject::frame_h, bottom) - MEM_H(GameObject::pos_y, top));
    if (height < 2) {
        height = 2;
    }
    MEM_H(GameObject::frame_h, middle) = height;
    MEM_H(0x2A, middle) = height;
    // This wait paces the whole lift: each stretch step lasts 4 ticks because it ends here.
    sleep(rdram, ctx, 4);
}

// a0 = dy of the bottom piece, a1 = dy of the top piece.
ZRV_FUNC void func_80026A08(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    // Moves the two ends only; the middle piece keeps its old span until func_80026B04 runs.
    add_y(rdram, word(rdram, kBottom), int16_t(ctx->r4));
    add_y(rdram, word(rdram, kTop), int16_t(ctx->r5));
}

// a0 = dy, a1 = frame, a2 = animation: the column stretched by dy with the
// opponent lifted; its pose set only while +0x41C is not 0.
ZRV_FUNC void func_80026A58(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    // The arguments are copied out first, since the calls below load the same registers.
    const int32_t dy = int16_t(ctx->r4);
    const int32_t frame = S32(ctx->r5);
    const int32_t animation = S32(ctx->r6);
    add_y(rdram, word(rdram, kBottom), dy);
    call2(rdram, ctx, func_8006D940, 0, dy);
    // The ends move in opposite directions, so the height changes by twice dy: with -9 the bottom
    // rises 9, the top sinks 9 and the column is 18 shorter.
    add_y(rdram, word(rdram, kTop), -dy);
    if (script(rdram) != 0) {
        const gpr kept = self(rdram);
        // The pose call acts on the current process, so the opponent's is swapped in for it. The
        // own one must be back before func_80026B04, which reads the piece slots from the current
        // process and sleeps.
        MEM_W(0, process_current) = opp_proc(rdram);
        func_8000F9B0(rdram, ctx);
        call2(rdram, ctx, func_8000DA0C, frame, animation);
        MEM_W(0, process_current) = kept;
    }
    func_80026B04(rdram, ctx);
}

// Runs the lift from start to end, with the process's own object changing from the fighter to the
// attached object, then to the new image and back to the fighter.
ZRV_FUNC void func_800265B0(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    Keep<1>::enter(rdram, ctx);
    func_80026E34(rdram, ctx);
    call1(rdram, ctx, func_8007CE38, obj(rdram));
    char_sound(rdram, ctx, 22);
    // Loading block 4 replaces the animation base, so the old one is held in s0 across the sleeps
    // until it is put back near the end.
    ctx->r16 = MEM_W(GameObject::anim_base, obj(rdram));  // s0: the kept base
    load_file(rdram, ctx, 4);
    pieces::for_opponent(rdram, ctx, func_8006E0EC);
    set_word(rdram, kFighter, obj(rdram));
    select(rdram, ctx, 0, 0);
    step(rdram, ctx);
    sleep(rdram, ctx, 6);
    set_word(rdram, kProcWord440, obj(rdram));
    // From here the attached object is the own object, which makes it the source of the three
    // pieces.
    set_obj(rdram, word(rdram, GameProcess::attached));
    MEM_H(GameObject::sort_key, obj(rdram)) = 78;
    run(rdram, ctx, 5);
    func_80026B80(rdram, ctx);
    set_word(rdram, kMiddle, word(rdram, kProcWord440));
    run(rdram, ctx, 5);
    func_80026B80(rdram, ctx);
    set_word(rdram, kTop, word(rdram, kProcWord440));
    func_80026C74(rdram, ctx);
    func_80026B80(rdram, ctx);
    set_word(rdram, kBottom, word(rdram, kProcWord440));
    func_80026C74(rdram, ctx);
    call2(rdram, ctx, func_8006D3B4, opp_proc(rdram), idle_entry);
    // The process has one script position for whichever object it drives; this one is saved for
    // stepping the pieces after the image has used it.
    set_word(rdram, kAttachedScript, script(rdram));
    sleep(rdram, ctx, 16);
    char_sound(rdram, ctx, 23);
    call1(rdram, ctx, func_80005140, 9);

    // Four steps of 4 ticks bring each end 9 + 9 + 9 + 15 = 42 inward, with the opponent going
    // from animation 0 to frames 0, 1 and 2 of animation 4.
    call3(rdram, ctx, func_80026A58, -9, 0, 0);
    call3(rdram, ctx, func_80026A58, -9, 0, 4);
    call3(rdram, ctx, func_80026A58, -9, 1, 4);
    call3(rdram, ctx, func_80026A58, -15, 2, 4);
    set_flags(rdram, obj(rdram), 0x10, 0);
    hide(rdram, opp_obj(rdram));
    char_sound(rdram, ctx, 24);
    call2(rdram, ctx, func_8000507C, 9, opp_obj(rdram));

    select(rdram, ctx, 0, 1);
    set_word(rdram, kImageScript, script(rdram));
    const gpr image = image_from_script(rdram, ctx, obj(rdram));
    MEM_H(GameObject::sort_key, image) = 81;
    set_word(rdram, GameProcess::scratch_value, image);
    set_obj(rdram, word(rdram, kFighter));
    place_on(rdram, ctx, word(rdram, kFighter), image);
    insert(rdram, ctx, image);
    set_word(rdram, kImage, image);
    set_obj(rdram, image);
    helper(rdram, ctx, 12);
    set_script(rdram, word(rdram, kAttachedScript));
    piece_step(rdram, ctx, kBottom);
    piece_step(rdram, ctx, kTop);
    // The ends now part by 40 + 36 = 76, and func_80026B04 refits the middle piece to them.
    call2(rdram, ctx, func_80026A08, 40, -36);
    func_80026B04(rdram, ctx);
    set_obj(rdram, word(rdram, kImage));
    // The first script entry already made the image, so its animation goes on one word later.
    set_script(rdram, ADD32(word(rdram, kImageScript), 4));
    sleep(rdram, ctx, 6);
    call2(rdram, ctx, func_80026A08, 4, -8);
    step(rdram, ctx);
    func_80026B04(rdram, ctx);
    call2(rdram, ctx, func_80026A08, 3, -3);
    run(rdram, ctx, 5);

    release(rdram, ctx, word(rdram, kMiddle));
    release(rdram, ctx, word(rdram, kTop));
    release(rdram, ctx, word(rdram, kBottom));
    set_obj(rdram, word(rdram, kFighter));
    set_word(rdram, kProcWord440, word(rdram, GameProcess::attached));
    call1(rdram, ctx, func_8000D12C, 0);
    skip_section(rdram, ctx);
    skip_section(rdram, ctx);
    run(rdram, ctx, 6);
    func_8006D288(rdram, ctx);
    // The fighter needs its own base again before the restart hands the process to base_routine.
    MEM_W(GameObject::anim_base, obj(rdram)) = ctx->r16;
    call1(rdram, ctx, func_8007CECC, obj(rdram));
    func_80026FC4(rdram, ctx);
    restart(rdram, ctx, base_routine);
}
