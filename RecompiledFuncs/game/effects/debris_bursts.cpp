// Short sequences of debris bursts and rows of spark processes placed at
// packed offsets from an object, run in a fighter's process or in side
// processes of id 513 that start each other.
#include "game/common/game_data.h"
#include "game/effects/spark_steps.h"
#include "game/common/game_addresses.h"
#include "game/common/stack_frame.h"
#include "game/common/guest_calls.h"
#include "game/moves/move_steps.h"
#include "recompiled/funcs.h"

using namespace recompiled::game;
using namespace recompiled::game::sparks;
using namespace recompiled::game::data;
using recompiled::game::steps::sleep;

namespace {

constexpr int32_t kRowStep = 0x180000;  // 24 pixels down

// Routine entries started as side processes.
constexpr int32_t kRowEntry = int32_t(0x8002BC44);
constexpr int32_t kPairRowsEntry = int32_t(0x8002B8D8);
constexpr int32_t kPairBurstEntry = int32_t(0x8002B994);
constexpr int32_t kColumnEntry = int32_t(0x8002BA74);

void sparks_at(uint8_t* __restrict rdram, zrv_context* __restrict ctx, std::initializer_list<std::pair<int16_t, int16_t>> at) {
    for (const auto& [dx, dy] : at) {
        spark_at(rdram, ctx, dx, dy);
    }
}

// Side process 513 at `entry` that, when made, gets the current process's
// opponent object and process.
void start_with_opponent(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t entry) {
    start(rdram, ctx, kSparkProcess, entry);
    const gpr child = ctx->r2;
    if (S32(child) != 0) {
        MEM_W(GameProcess::opponent_process, child) = MEM_W(GameProcess::opponent_process, current(rdram));
        MEM_W(GameProcess::opponent, child) = MEM_W(GameProcess::opponent, current(rdram));
    }
}

}  // namespace

// Shaken burst whose closing spark sits at the offset found on entry.
ZRV_FUNC void func_8002ADC8(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    const gpr object = own_object(rdram);
    const int32_t offset = MEM_W(kProcOffset, current(rdram));
    sounds(rdram, ctx, 0, 1);
    shake(rdram, ctx, 12, 18);
    burst_at(rdram, ctx, object, int32_t(0x800A56FC));
    set_own_object(rdram, object);
    MEM_W(kProcOffset, current(rdram)) = offset;
    spark(rdram, ctx);
    end_process(rdram, ctx);
}

ZRV_FUNC void func_8002AE7C(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    burst_at(rdram, ctx, own_object(rdram), int32_t(0x800A57A4));
    end_process(rdram, ctx);
}

ZRV_FUNC void func_8002AEC4(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    burst_at(rdram, ctx, own_object(rdram), int32_t(0x800A5814));
    own_object_from_centre(rdram);
    sparks_at(rdram, ctx, {{0, 0}, {32, 0}, {-32, 0}});
    end_process(rdram, ctx);
}

ZRV_FUNC void func_8002AF74(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    const gpr object = own_object(rdram);
    start(rdram, ctx, kSparkProcess, kRowEntry);
    burst_at(rdram, ctx, object, int32_t(0x800A58BC));
    end_process(rdram, ctx);
}

// Six sparks in a row 112 below the object.
ZRV_FUNC void func_8002B69C(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    sparks_at(rdram, ctx, {{-32, 112}, {-16, 112}, {0, 112}, {16, 112}, {32, 112}, {48, 112}});
    end_process(rdram, ctx);
}

ZRV_FUNC void func_8002B77C(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    burst_at(rdram, ctx, own_object(rdram), int32_t(0x800A5964));
    own_object_from_centre(rdram);
    shake(rdram, ctx, 6, 16);
    sounds(rdram, ctx, 0, 1);
    func_8002FDD4(rdram, ctx);
    end_process(rdram, ctx);
}

// A row-making process and two bursting ones 20 ticks apart, all handed
// the opponent; +0x440 counts the bursting ones down from 2.
ZRV_FUNC void func_8002B800(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 1>::enter(rdram, ctx);
    sleep(rdram, ctx, 32);
    start_with_opponent(rdram, ctx, kPairRowsEntry);
    MEM_W(kProcOffset, current(rdram)) = 2;
    for (ctx->r16 = 0; ctx->r16 < 2; ctx->r16 = ctx->r16 + 1) {  // s0 counts across the sleeps
        start_with_opponent(rdram, ctx, kPairBurstEntry);
        sleep(rdram, ctx, 20);
        MEM_W(kProcOffset, current(rdram)) = MEM_W(kProcOffset, current(rdram)) - 1;
    }
    end_process(rdram, ctx);
}

ZRV_FUNC void func_8002B8D8(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    func_8002B930(rdram, ctx);
    sleep(rdram, ctx, 20);
    func_8002B930(rdram, ctx);
    sleep(rdram, ctx, 20);
    sounds(rdram, ctx, 36, 37);
    end_process(rdram, ctx);
}

ZRV_FUNC void func_8002B930(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    sounds(rdram, ctx, 36, 37);
    start_with_opponent(rdram, ctx, kColumnEntry);
}

ZRV_FUNC void func_8002B994(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    burst_at(rdram, ctx, own_object(rdram), int32_t(0x800A5A0C));
    end_process(rdram, ctx);
}

ZRV_FUNC void func_8002B9DC(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 1>::enter(rdram, ctx);
    ctx->r16 = own_object(rdram);  // kept in s0 across the sleep
    func_8002BA2C(rdram, ctx);
    sleep(rdram, ctx, 24);
    set_own_object(rdram, ctx->r16);
    func_8002BA2C(rdram, ctx);
    end_process(rdram, ctx);
}

// A column of sparks (not handed the opponent), a burst and two sounds.
ZRV_FUNC void func_8002BA2C(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    start(rdram, ctx, kSparkProcess, kColumnEntry);
    func_8002BAF0(rdram, ctx);
    sounds(rdram, ctx, 36, 37);
}

ZRV_FUNC void func_8002BA74(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    sparks_at(rdram, ctx, {{0, 16}, {0, 32}, {0, 48}});
    end_process(rdram, ctx);
}

ZRV_FUNC void func_8002BAF0(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    burst_at(rdram, ctx, own_object(rdram), int32_t(0x800A5A98));
}

// Bursts at both fighters; the sparks then sit on the opponent.
ZRV_FUNC void func_8002BB30(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    const gpr object = own_object(rdram);
    sounds(rdram, ctx, 0, 1);
    shake(rdram, ctx, 12, 18);
    burst_at(rdram, ctx, object, int32_t(0x800A5964));
    const gpr opponent = MEM_W(GameProcess::opponent, current(rdram));
    burst_at(rdram, ctx, opponent, int32_t(0x800A5964));
    set_own_object(rdram, opponent);
    sparks_at(rdram, ctx, {{0, 32}, {0, 64}, {0, 96}});
    func_8002FDD4(rdram, ctx);
    end_process(rdram, ctx);
}

ZRV_FUNC void func_8002BC44(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    MEM_W(kProcOffset, current(rdram)) = 0;
    func_8002BC6C(rdram, ctx);
}

// Three sparks 24 apart downwards from the offset in +0x440, in one tick.
ZRV_FUNC void func_8002BC6C(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    for (int i = 0; i < 3; ++i) {
        if (i > 0) {
            MEM_W(kProcOffset, current(rdram)) = ADD32(MEM_W(kProcOffset, current(rdram)), kRowStep);
        }
        spark(rdram, ctx);
    }
    end_process(rdram, ctx);
}

ZRV_FUNC void func_8002BCE8(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    sparks_at(rdram, ctx, {{-16, 0}, {32, 0}});
    end_process(rdram, ctx);
}

ZRV_FUNC void func_8002BD48(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    sparks_at(rdram, ctx, {{0, 112}, {16, 112}, {32, 112}, {48, 112}});
    end_process(rdram, ctx);
}

// Two passes of func_80042934 (1) with +0x440 counting down from 2, then
// a burst.
ZRV_FUNC void func_8002C074(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    const gpr object = own_object(rdram);
    MEM_W(kProcOffset, current(rdram)) = 2;
    for (int i = 0; i < 2; ++i) {
        call1(rdram, ctx, func_80042934, 1);
        MEM_W(kProcOffset, current(rdram)) = MEM_W(kProcOffset, current(rdram)) - 1;
    }
    burst_at(rdram, ctx, object, int32_t(0x800A5964));
    end_process(rdram, ctx);
}
