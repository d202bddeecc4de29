// Debris that rains onto the stage around a point: a stream of falling
// pieces around the opponent's x and three pieces rising from the floor,
// and the boulder-like piece that drops, lands, waits for its release and
// is thrown off the screen.
#include "game/common/game_data.h"
#include "game/fighters/reaction_routine_steps.h"

using namespace recompiled::game;
using namespace recompiled::game::rsteps;
using namespace recompiled::game::data;

namespace {

// Drops debris around a point and throws a landed piece away again, each piece in its own process.
// func_800277C4 starts the stream func_8002772C, which keeps starting func_80027554 for falling
// pieces, and after a wait starts three func_8002741C pieces. The word at kPoint carries the x
// from starter to piece, but in func_800278BC it is the release flag. Falling pieces share one
// pattern: store a floor in the process, add the acceleration before each one-tick sleep, test for
// landing, then snap to that floor.
constexpr int32_t kPoint = 0x3CC;
constexpr int32_t kFallSpeed = 0x6000;
// Entries are 4 bytes, indexed by k: a horizontal offset in the first halfword, an amount taken
// off the floor in the second. For k = 3 they lie at bytes 12 and 14.
constexpr int32_t kOffsets = int32_t(0x800A5438);
using StreamFrame = Keep<2>;

// The x is stored only after start returns, and func_80027554 reads it without sleeping first, so
// the child must not run before its starter yields. A start that returns 0 is skipped, since there
// is no process to write to.
void start_at(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t entry, int32_t x) {
    const gpr child = start(rdram, ctx, kSideProcess, entry);
    if (S32(child) != 0) {
        MEM_W(kPoint, child) = x;
    }
}

// The piece falls under its own acceleration +0x08 until the landing test.
bool landed(uint8_t* __restrict rdram, zrv_context* __restrict ctx, gpr piece) {
    call1(rdram, ctx, func_8006E348, piece);
    // Only the low 16 bits hold the answer, so 0xFFFF8000 also counts as landed.
    return (S32(ctx->r2) & 0xFFFF) == 0x8000;
}

void accelerate(uint8_t* rdram, gpr piece) {
    MEM_W(GameObject::vel_y, piece) = ADD32(MEM_W(GameObject::vel_y, piece), MEM_W(GameObject::accel_y, piece));
}

}  // namespace

ZRV_FUNC void func_800277C4(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    Keep<1>::enter(rdram, ctx);
    call2(rdram, ctx, func_8000D9CC, 2, 12);
    // The x is read once, so the opponent moving later does not shift the debris. It stays in s0
    // because the sleep below comes before its last uses.
    ctx->r16 = MEM_H(GameObject::pos_x, opp_obj(rdram));  // s0: x0
    const gpr stream = start(rdram, ctx, kSideProcess, int32_t(0x8002772C));
    if (S32(stream) != 0) {
        MEM_W(kPoint, stream) = ctx->r16;
        MEM_W(GameProcess::owner, stream) = obj(rdram);
    }
    sleep(rdram, ctx, 80);
    // The three centres lie 5 apart while each piece scatters by about 20 either way, so their
    // ranges overlap. Nothing here ends the stream, which runs on beside them.
    start_at(rdram, ctx, int32_t(0x8002741C), S32(ctx->r16) + 5);
    start_at(rdram, ctx, int32_t(0x8002741C), S32(ctx->r16));
    start_at(rdram, ctx, int32_t(0x8002741C), S32(ctx->r16) - 5);
    sleep(rdram, ctx, 15);
    restart(rdram, ctx, kClosingRoutine);
}

// The stream: a falling piece every 4 to 9 ticks until ended from outside.
ZRV_FUNC void func_8002772C(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StreamFrame::enter(rdram, ctx);
    set_word(rdram, kProcWord440, obj(rdram));
    for (;;) {
        set_obj(rdram, word(rdram, kProcWord440));
        start_at(rdram, ctx, int32_t(0x80027554), word(rdram, kPoint));
        sleep(rdram, ctx, 3 + random(rdram, ctx, 6));
    }
}

// The stream's return sequence, which its endless loop never reaches.
ZRV_FUNC void func_800277B0(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StreamFrame::leave(rdram, ctx);
}

ZRV_FUNC void func_80027554(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    const gpr source = obj(rdram);
    set_word(rdram, kProcWord440, source);
    select(rdram, ctx, 0, 36);
    call1(rdram, ctx, func_8000D1F4, 3);
    set_script(rdram, ADD32(script(rdram), 20));
    const gpr record = frame_at_script(rdram, source);
    const gpr piece = make_object(rdram, ctx, record, source, 1);
    MEM_H(GameObject::character, piece) = MEM_HU(GameObject::character, word(rdram, kProcWord440));
    // Scatters the piece about 50 to either side of the point: a random value of 30 gives x + 20.
    MEM_H(GameObject::pos_x, piece) = ADD32(word(rdram, kPoint), 50 - random(rdram, ctx, 100));
    MEM_H(GameObject::pos_y, piece) = -16;
    MEM_H(GameObject::sort_key, piece) = 999;
    insert(rdram, ctx, piece);
    call3(rdram, ctx, func_8000E61C, 0, record, MEM_HU(kObjFacing, piece));
    set_word(rdram, GameProcess::scratch_value, kFallSpeed);
    call3(rdram, ctx, func_8007F27C, piece, kFallSpeed, 1);
    // Kept in the process because the snap after landing reads it back. A floor_y of 200 gives
    // 185.
    MEM_H(GameProcess::floor, self(rdram)) = MEM_H(0, floor_y) - 15;
    MEM_W(GameObject::vel_y, obj(rdram)) = 0;
    MEM_W(GameObject::accel_y, obj(rdram)) = kFallSpeed;
    do {
        do {
            accelerate(rdram, obj(rdram));
            sleep(rdram, ctx, 1);
        } while (MEM_W(GameObject::vel_y, obj(rdram)) < 0);
    } while (!landed(rdram, ctx, obj(rdram)));
    func_800053BC(rdram, ctx);
    MEM_W(GameObject::vel_x, obj(rdram)) = 0;
    MEM_W(GameObject::vel_y, obj(rdram)) = 0;
    MEM_H(GameObject::pos_y, obj(rdram)) = MEM_H(GameProcess::floor, self(rdram));
    select(rdram, ctx, 0, 36);
    call1(rdram, ctx, func_8000D1F4, 4);
    call1(rdram, ctx, func_8000E59C, 4);
    release(rdram, ctx, obj(rdram));
    end_process(rdram, ctx);
}

ZRV_FUNC void func_8002741C(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    // The three pieces are started together; this random wait spreads out their appearance.
    sleep(rdram, ctx, 3 + random(rdram, ctx, 10));
    select(rdram, ctx, 1, 20);
    const gpr piece = frame_object(rdram, ctx, 0);
    MEM_H(GameObject::pos_x, piece) = ADD32(word(rdram, kPoint), 20 - random(rdram, ctx, 40));
    func_8001A08C(rdram, ctx);
    MEM_H(GameObject::pos_y, piece) = MEM_H(GameObject::pos_y, piece) + random(rdram, ctx, 4);
    MEM_H(GameObject::sort_key, piece) = 666;
    insert(rdram, ctx, piece);
    select(rdram, ctx, 1, 20);
    call1(rdram, ctx, func_8000E59C, 3 + random(rdram, ctx, 6));
    end_process(rdram, ctx);
}

// The boulder: index k in +0x442, point m in +0x446; released by +0x3CC
// (never for the keys 186 and 189).
ZRV_FUNC void func_800278BC(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    Keep<4>::enter(rdram, ctx);
    const int32_t k = MEM_H(0x442, self(rdram));
    const int32_t m = MEM_H(0x446, self(rdram));
    // Clears the release flag, so that a value already in the word cannot throw the piece as soon
    // as it lands.
    set_word(rdram, kPoint, 0);
    set_word(rdram, kProcWord440, obj(rdram));
    select(rdram, ctx, 0, 4);
    const gpr source = obj(rdram);
    const gpr record = frame_at_script(rdram, source);
    const gpr piece = make_object(rdram, ctx, record, source, 1);
    const int32_t dx = MEM_H(0, ADD32(kOffsets, k * 4));
    // The distance from view_x is compared as a signed 16-bit value and picks the side. With dx =
    // 10 the piece goes to m - 14 at 160 or more, otherwise to m + 14 and turned round.
    if (int16_t(m - MEM_H(0, view_x)) >= 160) {
        MEM_H(GameObject::pos_x, piece) = m + dx - 24;
    } else {
        MEM_H(GameObject::pos_x, piece) = m - dx + 24;
        call1(rdram, ctx, func_8000E564, piece);
    }
    // Also decides the release below, so it is kept in s3 across the sleeps. The keys 186 and 189
    // belong to k = 6 and k = 9.
    ctx->r19 = k + 180;  // s3: the sort key
    MEM_H(GameObject::pos_y, piece) = -16;
    MEM_H(GameObject::sort_key, piece) = ctx->r19;
    insert(rdram, ctx, piece);
    call3(rdram, ctx, func_8000E61C, 0, record, MEM_HU(kObjFacing, piece));
    // The landing height allows for the frame height and the table's second halfword: floor_y 220,
    // height 40 and entry 5 give 175.
    MEM_H(GameProcess::floor, self(rdram)) =
        MEM_H(0, floor_y) - MEM_H(GameObject::frame_h, piece) - MEM_H(2, ADD32(kOffsets, k * 4));
    sleep(rdram, ctx, random(rdram, ctx, 8));
    MEM_W(GameObject::vel_y, obj(rdram)) = 0;
    MEM_W(GameObject::accel_y, obj(rdram)) = kFallSpeed;
    for (;;) {
        accelerate(rdram, obj(rdram));
        sleep(rdram, ctx, 1);
        // The landing test is skipped while the piece moves upward.
        if (MEM_W(GameObject::vel_y, obj(rdram)) >= 0 && landed(rdram, ctx, obj(rdram))) {
            break;
        }
    }
    main_sound(rdram, ctx, 24);
    MEM_W(GameObject::vel_x, obj(rdram)) = 0;
    MEM_W(GameObject::vel_y, obj(rdram)) = 0;
    MEM_H(GameObject::pos_y, obj(rdram)) = MEM_H(GameProcess::floor, self(rdram));
    // The flag is polled once a tick, and only after landing, so a release set during the fall
    // takes effect on touchdown.
    while (word(rdram, kPoint) == 0 || ctx->r19 == 186 || ctx->r19 == 189) {
        sleep(rdram, ctx, 1);
    }
    call3(rdram, ctx, func_8007F27C, obj(rdram), 367001 + random(rdram, ctx, 0x40000), 2);
    select(rdram, ctx, 0, 4);
    // Negative is upward. With a random part of 0, the speed is still -14 after 24 steps of 20889
    // and turns downward on the 25th.
    MEM_W(GameObject::vel_y, obj(rdram)) = -501350 - random(rdram, ctx, 0x80000);
    MEM_W(GameObject::accel_y, obj(rdram)) = 20889;
    for (;;) {
        accelerate(rdram, obj(rdram));
        sleep(rdram, ctx, 1);
        call1(rdram, ctx, func_8007F8F4, obj(rdram));
        // No landing test in this loop: the piece passes the floor and flies on until the call
        // stops answering 0x8000.
        if ((S32(ctx->r2) & 0xFFFF) != 0x8000) {
            break;
        }
    }
    call1(rdram, ctx, func_8007F75C, obj(rdram));
}
