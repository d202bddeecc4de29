// The held flash: the opponent held in a pose of its own animation set
// flashes for seven rounds; with the fighter's state bit set an old stamp
// breaks the hold off.
#include "game/common/game_data.h"
#include "game/moves/action_steps.h"

using namespace recompiled::game;
using namespace recompiled::game::act;
using namespace recompiled::game::data;

namespace {

// Byte offset of a field in the fighter's process, not a starting value; the count itself is set
// to 2 where the field is written.
constexpr int32_t kSoundCountdown = 0x3E8;
constexpr int32_t kMaxAge = 10;

// The result is zero-extended, so a negative one would compare as a very large age.
gpr stamp_age(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t pair) {
    call2(rdram, ctx, func_8006D7E0, pair, S32(object(rdram)));
    return U32(ctx->r2);
}

}  // namespace

ZRV_FUNC void func_8001C5CC(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    Frame::enter(rdram, ctx);
    func_80026E34(rdram, ctx);
    animation(rdram, ctx, 1, 3);
    run(rdram, ctx, 1);
    sleep(rdram, ctx, 32);
    opponent_runs(rdram, ctx, idle_entry);
    func_800733F8(rdram, ctx);
    const gpr flasher = helper(rdram, ctx, 20);
    // A zero result is tolerated: the move goes on without the helper and nothing is written
    // through address 0.
    if (flasher != 0) {
        MEM_W(kWord440, flasher) = 1;
        MEM_W(GameProcess::owner, flasher) = S32(opponent(rdram));
    }
    // Counted down before it is tested, so 2 means every second round: func_80005760 runs once
    // here and again in rounds 2, 4 and 6, four times in a full hold.
    MEM_W(kSoundCountdown, self(rdram)) = 2;
    call1(rdram, ctx, func_80005760, 1);
    call1(rdram, ctx, func_80073378, 3);
    for (ctx->r16 = 7; ctx->r16 != 0; ctx->r16 = ctx->r16 - 1) {  // s0 counts the rounds
        call1(rdram, ctx, func_80073378, 1);
        MEM_W(kSoundCountdown, self(rdram)) = ADD32(MEM_W(kSoundCountdown, self(rdram)), -1);
        if (MEM_W(kSoundCountdown, self(rdram)) == 0) {
            call1(rdram, ctx, func_80005760, 1);
            MEM_W(kSoundCountdown, self(rdram)) = 2;
        }
        func_8006CD44(rdram, ctx);
        // Either stamp is enough, and an age of exactly 10 does not count. The ages are asked for
        // only after a yes.
        if (U32(ctx->r2) == steps::kYes &&
            (stamp_age(rdram, ctx, stamps_b) > kMaxAge || stamp_age(rdram, ctx, stamps_a) > kMaxAge)) {
            // The break-off does its own restart_base, so the return must skip the ending below.
            func_8001C7E8(rdram, ctx);
            return;
        }
    }
    // The guest address of func_8001C898 below, which the opponent runs only after all seven
    // rounds.
    opponent_runs(rdram, ctx, int32_t(0x8001C898));
    call2(rdram, ctx, func_8006D45C, 29, 0xFFFF);
    call2(rdram, ctx, func_8005A570, 29, 0xFFFF);
    call2(rdram, ctx, func_8005A570, 28, 0xFFFF);
    func_8001C7B4(rdram, ctx);
    func_80026FC4(rdram, ctx);
    restart_base(rdram, ctx);
}

ZRV_FUNC void func_8001C7B4(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    animation(rdram, ctx, 1, 3);
    run(rdram, ctx, 4);
    sleep(rdram, ctx, 48);
}

// The break-off: the opponent hops away and the fighter restarts at its
// base routine without the closing step.
ZRV_FUNC void func_8001C7E8(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    opponent_runs(rdram, ctx, fall_and_park_entry);
    call2(rdram, ctx, func_8005A570, 28, 0xFFFF);
    MEM_H(0, sequence_cue) = 0xFFFF;
    // Keeps the cue at 0xFFFF for one tick; without this sleep the 0 would overwrite it before
    // another process could run.
    sleep(rdram, ctx, 1);
    MEM_H(0, sequence_cue) = 0;
    restart_base(rdram, ctx);
}

ZRV_FUNC void func_8001C870(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    func_80058728(rdram, ctx);
    idle(rdram, ctx);
}

ZRV_FUNC void func_8001C898(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    sound(rdram, ctx, 1);
    call1(rdram, ctx, func_8001C3A4, 0);
}
