// Fighter routines that act through a copy of the fighter made from the
// first entry of an animation script: the copy slides, replays a section
// with a looping sound, throws debris, jumps on the opponent or rides it;
// with the opponents' reactions and the side processes they start.
#include "game/common/game_data.h"
#include "game/moves/action_steps.h"

using namespace recompiled::game;
using namespace recompiled::game::act;
using namespace recompiled::game::data;

namespace {

constexpr int32_t kCopyKey = 81;

gpr script(uint8_t* rdram) { return MEM_W(GameProcess::anim_cursor, self(rdram)); }
void set_script(uint8_t* rdram, gpr position) { MEM_W(GameProcess::anim_cursor, self(rdram)) = S32(position); }
// The copy: made from the script, placed on the fighter kept in +0x444.
gpr placed_copy(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    const gpr copy = copy_from_script(rdram, ctx);
    place_on(rdram, ctx, copy, MEM_W(kWord444, self(rdram)));
    return copy;
}
// The script position back at the keep word, then to the next marker.
void replay(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t k) {
    set_script(rdram, MEM_W(kKeep, self(rdram)));
    to_marker(rdram, ctx, k);
}

// Moved by (4, 0) and back, 3 ticks each way.
void jolt(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    move_by(rdram, ctx, object(rdram), 4, 0);
    sleep(rdram, ctx, 3);
    move_by(rdram, ctx, object(rdram), -4, 0);
    sleep(rdram, ctx, 3);
}

}  // namespace

// The sliding copy.
ZRV_FUNC void func_800167C8(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    Frame::enter(rdram, ctx);
    load_file(rdram, ctx, 10);
    func_80016F44(rdram, ctx);
    MEM_W(kWord444, self(rdram)) = S32(object(rdram));
    animation(rdram, ctx, 0, 0);
    const gpr copy = copy_from_script(rdram, ctx);
    sort_key(rdram, copy, kCopyKey);
    place_on(rdram, ctx, copy, MEM_W(kWord444, self(rdram)));
    floor_placement(rdram, ctx);
    add_to_list(rdram, ctx, copy);
    opponent_runs(rdram, ctx, int32_t(0x800169DC));
    sleep(rdram, ctx, 80);
    call1(rdram, ctx, func_800169B0, 0x33333);
    animation(rdram, ctx, 0, 0);
    sound(rdram, ctx, 179);
    const auto slide = [](uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
        frame_step(rdram, ctx, object(rdram));
        sleep(rdram, ctx, 4);
    };
    count_down(rdram, ctx, kWord440, 20, slide);
    func_80026FC4(rdram, ctx);
    count_down(rdram, ctx, kWord440, 40, slide);
    idle(rdram, ctx);
}

// The opponent's reaction to the sliding copy: shaken, then pushed away.
ZRV_FUNC void func_800169DC(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    Frame::enter(rdram, ctx);
    func_8006E0EC(rdram, ctx);
    voice(rdram, ctx, 9);
    turn_to_opponent(rdram, ctx, object(rdram));
    call2(rdram, ctx, func_8000DA0C, 0, 76);
    shake_object(rdram, ctx, 3, 0, 8);
    sleep(rdram, ctx, 20);
    flip(rdram, ctx, object(rdram));
    func_8001A020(rdram, ctx);
    func_80026E20(rdram, ctx);
    func_8006CECC(rdram, ctx);
    push_away(rdram, ctx, self(rdram), object(rdram), 0x66666);
    animation(rdram, ctx, 0, 74);
    period(rdram, ctx, 3);
    count_down(rdram, ctx, kWord440, 80, [](uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
        sleep(rdram, ctx, 1);
        func_8000E184(rdram, ctx);
    });
    stop(rdram, ctx, object(rdram));
    idle(rdram, ctx);
}

// The copy with a looping sound: it replays its kept section for good.
ZRV_FUNC void func_80016AF0(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    Frame::enter(rdram, ctx);
    load_file(rdram, ctx, 10);
    func_80026E20(rdram, ctx);
    func_80016F44(rdram, ctx);
    MEM_W(kWord444, self(rdram)) = S32(object(rdram));
    animation(rdram, ctx, 0, 1);
    const gpr copy = placed_copy(rdram, ctx);
    floor_placement(rdram, ctx);
    add_to_list(rdram, ctx, copy);
    sound(rdram, ctx, 180);
    MEM_W(kKeep, self(rdram)) = S32(script(rdram));
    to_marker(rdram, ctx, 4);
    replay(rdram, ctx, 4);
    replay(rdram, ctx, 4);
    sound(rdram, ctx, 180);
    replay(rdram, ctx, 4);
    replay(rdram, ctx, 4);
    sort_key(rdram, object(rdram), 1080);
    to_marker(rdram, ctx, 4);
    animation(rdram, ctx, 0, 1);
    skip(rdram, ctx, 3);
    opponent_runs(rdram, ctx, int32_t(0x80017FD0));
    view_shake(rdram, ctx, 10, 10);
    to_marker(rdram, ctx, 5);
    sleep(rdram, ctx, 32);
    func_80026FC4(rdram, ctx);
    for (;;) {
        sound(rdram, ctx, 180);
        for (ctx->r16 = 3; ctx->r16 != 0; ctx->r16 = ctx->r16 - 1) {  // s0 counts across the runs
            replay(rdram, ctx, 5);
        }
    }
}

// The return tail of func_80016AF0, behind its endless loop.
ZRV_FUNC void func_80016D40(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    Frame::leave(rdram, ctx);
}

// The copy with a recoil of the opponent.
ZRV_FUNC void func_80016D54(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    Frame::enter(rdram, ctx);
    func_80026E20(rdram, ctx);
    func_80016F44(rdram, ctx);
    MEM_W(kWord444, self(rdram)) = S32(object(rdram));
    animation(rdram, ctx, 1, 12);
    const gpr copy = placed_copy(rdram, ctx);
    move_by(rdram, ctx, copy, 68, 0);
    sort_key(rdram, copy, kCopyKey);
    floor_placement(rdram, ctx);
    add_to_list(rdram, ctx, copy);
    MEM_W(kKeep, self(rdram)) = S32(script(rdram));
    to_marker(rdram, ctx, 3);
    replay(rdram, ctx, 3);
    sound(rdram, ctx, 146);
    to_marker(rdram, ctx, 3);
    MEM_W(kWord444, self(rdram)) = S32(script(rdram));
    to_marker(rdram, ctx, 3);
    opponent_runs(rdram, ctx, int32_t(0x80024708));
    func_80016F14(rdram, ctx);
    func_80016F14(rdram, ctx);
    func_80016F14(rdram, ctx);
    sleep(rdram, ctx, 16);
    to_marker(rdram, ctx, 3);
    replay(rdram, ctx, 5);
    func_80026FC4(rdram, ctx);
    for (;;) {
        replay(rdram, ctx, 5);
    }
}

ZRV_FUNC void func_80016F14(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    set_script(rdram, MEM_W(kWord444, self(rdram)));
    to_marker(rdram, ctx, 5);
}

// The opponent's reaction to the debris: shaken under a view shake, then
// marked and left idle.
ZRV_FUNC void func_80016FD8(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    Frame::enter(rdram, ctx);
    func_800271E8(rdram, ctx);
    sleep(rdram, ctx, 10);
    shake_object(rdram, ctx, 7, 7, 8);
    start(rdram, ctx, kSideId, int32_t(0x8001E0D0));
    view_shake(rdram, ctx, 6, 16);
    shake_object(rdram, ctx, 4, 0, 3);
    func_8001A020(rdram, ctx);
    shake_object(rdram, ctx, 4, 0, 10);
    stop(rdram, ctx, object(rdram));
    mark_hit(rdram, object(rdram));
    helper(rdram, ctx, 24);
    idle(rdram, ctx);
}

// One piece of debris: flies back from the emitter's copy until it is
// within 12 of the opponent, then lies for 20 ticks.
ZRV_FUNC void func_800170EC(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    Frame::enter(rdram, ctx);
    MEM_W(kWord440, self(rdram)) = S32(object(rdram));
    animation(rdram, ctx, 0, 7);
    skip(rdram, ctx, 5);
    const gpr debris = copy_from_script(rdram, ctx);
    const gpr from = MEM_W(kWord440, self(rdram));
    place_on(rdram, ctx, debris, from);
    move_by(rdram, ctx, debris, (MEM_HU(0x50, from) & 0x10) != 0 ? -19 : 19, 12);
    sort_key(rdram, debris, kCopyKey);
    add_to_list(rdram, ctx, debris);
    speed(rdram, ctx, debris, int32_t(0xFFF66667), 0xFFFF);
    call1(rdram, ctx, func_8006E490, 0x44000);
    MEM_W(0x10, object(rdram)) = SUB32(0, ctx->r2);
    do {
        sleep(rdram, ctx, 1);
    } while (abs_dx(rdram, object(rdram), MEM_W(kWord444, self(rdram))) > 12);
    func_8006E454(rdram, ctx);
    if (SIGNED(S32(ctx->r2)) < 0) {
        func_800053E4(rdram, ctx);
    }
    set_speeds(rdram, object(rdram), 0, 0);
    count_down(rdram, ctx, kWord440, 20, [](uint8_t* __restrict rdram, zrv_context* __restrict ctx) { sleep(rdram, ctx, 1); });
    remove(rdram, ctx, object(rdram));
    end_process(rdram, ctx);
}

// The debris emitter: 60 pieces of debris, two a tick, and 30 sounds.
ZRV_FUNC void func_800172E4(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    MEM_W(kWord440, self(rdram)) = 30;
    start(rdram, ctx, kSideId, int32_t(0x800170EC));
    sleep(rdram, ctx, 1);
    for (;;) {
        start(rdram, ctx, kSideId, int32_t(0x800170EC));
        sleep(rdram, ctx, 1);
        func_80005204(rdram, ctx);
        MEM_W(kWord440, self(rdram)) = ADD32(MEM_W(kWord440, self(rdram)), -1);
        if (MEM_W(kWord440, self(rdram)) == 0) {
            end_process(rdram, ctx);
            return;
        }
        start(rdram, ctx, kSideId, int32_t(0x800170EC));
        sleep(rdram, ctx, 1);
    }
}

// The copy that throws debris.
ZRV_FUNC void func_8001737C(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    Frame::enter(rdram, ctx);
    load_file(rdram, ctx, 10);
    func_80026E20(rdram, ctx);
    func_80016F44(rdram, ctx);
    MEM_W(kWord444, self(rdram)) = S32(object(rdram));
    animation(rdram, ctx, 0, 7);
    const gpr copy = placed_copy(rdram, ctx);
    floor_placement(rdram, ctx);
    add_to_list(rdram, ctx, copy);
    sleep(rdram, ctx, 22);
    to_marker(rdram, ctx, 7);
    to_marker(rdram, ctx, 7);
    mirror(rdram, ctx, object(rdram));
    opponent_runs(rdram, ctx, int32_t(0x80016FD8));
    to_marker(rdram, ctx, 5);
    sleep(rdram, ctx, 32);
    to_marker(rdram, ctx, 5);
    const gpr emitter = start(rdram, ctx, kSideId, int32_t(0x800172E4));
    if (emitter != 0) {
        MEM_W(kWord444, emitter) = S32(opponent(rdram));
    }
    sleep(rdram, ctx, 144);
    animation(rdram, ctx, 0, 7);
    skip(rdram, ctx, 6);
    to_marker(rdram, ctx, 5);
    close_and_stay(rdram, ctx);
}

// The opponent's reaction to the jumping copy: 14 shakes with flashes,
// then its process restarts at its recovery.
ZRV_FUNC void func_80017538(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    Frame::enter(rdram, ctx);
    voice(rdram, ctx, 9);
    animation(rdram, ctx, 0, 76);
    step(rdram, ctx, object(rdram));
    for (ctx->r16 = 14; ctx->r16 != 0; ctx->r16 = ctx->r16 - 1) {  // s0 counts across the sleeps
        character_sound(rdram, ctx, 5, 24);
        jolt(rdram, ctx);
        func_8000FD28(rdram, ctx);
        jolt(rdram, ctx);
        func_8000F9B0(rdram, ctx);
    }
    restart_current_process(rdram, ctx, stand_routine);
}

// The jumping copy: it jumps at the opponent, lands on it with an offset
// by the opponent's character and strikes three times.
ZRV_FUNC void func_80017658(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    Frame::enter(rdram, ctx);
    ctx->r17 = MEM_HU(0x38, opponent(rdram));  // the opponent's character, kept in s1
    func_80026E20(rdram, ctx);
    func_80016F44(rdram, ctx);
    MEM_W(kWord444, self(rdram)) = S32(object(rdram));
    animation(rdram, ctx, 1, 7);
    ctx->r16 = placed_copy(rdram, ctx);  // the copy, kept in s0
    move_by(rdram, ctx, ctx->r16, -16, 0);
    floor_placement(rdram, ctx);
    add_to_list(rdram, ctx, ctx->r16);
    to_marker(rdram, ctx, 4);
    animation(rdram, ctx, 1, 7);
    func_8000D1A4(rdram, ctx);
    speed(rdram, ctx, ctx->r16, 0x26666, 4);
    ctx->r18 = SIGNED(MEM_W(0x0C, ctx->r16)) > 0 ? 64 : 48;  // the stop distance, kept in s2
    do {
        func_8000E184(rdram, ctx);
        sleep(rdram, ctx, 1);
    } while (abs_dx(rdram, object(rdram), opponent(rdram)) > S32(ctx->r18));
    set_speeds(rdram, ctx->r16, 0, 0);
    animation(rdram, ctx, 1, 7);
    skip(rdram, ctx, 3);
    frame_step(rdram, ctx, ctx->r16);
    sleep(rdram, ctx, 32);
    frame_step(rdram, ctx, ctx->r16);
    sleep(rdram, ctx, 8);

    const gpr target = opponent(rdram);
    place_on(rdram, ctx, ctx->r16, target);
    const int32_t p = int16_t(MEM_H(0x4A, ctx->r16) - MEM_H(0x4A, target));
    const int32_t r = (int32_t(MEM_H(0x48, ctx->r16)) - int32_t(MEM_H(0x48, target))) / 2;
    const uint32_t c = uint32_t(ctx->r17);
    int32_t dx = -p - 24;
    int32_t dy = -r;
    if (c == 11) {
        dx = -p - 28;
    } else if (c == 12) {
        dx = -p;
        dy = -r - 5;
    } else if ((c >= 4 && c <= 6) || (c >= 15 && c <= 23) || c == 26) {
        dx = -p - 9;
    }
    move_by(rdram, ctx, ctx->r16, dx, dy);
    sort_key(rdram, ctx->r16, 566);
    opponent_runs(rdram, ctx, int32_t(0x80017538));
    mirror(rdram, ctx, ctx->r16);
    for (ctx->r19 = 3; ctx->r19 != 0; ctx->r19 = ctx->r19 - 1) {  // s3 counts across the runs
        animation(rdram, ctx, 1, 7);
        skip(rdram, ctx, 4);
        to_marker(rdram, ctx, 4);
    }
    animation(rdram, ctx, 1, 7);
    floor_placement(rdram, ctx);
    move_by(rdram, ctx, object(rdram), -55, 16);
    to_marker(rdram, ctx, 4);
    close_and_stay(rdram, ctx);
}

// The leaping copy that rides the opponent for 192 ticks.
ZRV_FUNC void func_80017A1C(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    Frame::enter(rdram, ctx);
    func_80026E20(rdram, ctx);
    func_80016F44(rdram, ctx);
    ctx->r17 = object(rdram);  // the fighter's object, kept in s1
    animation(rdram, ctx, 1, 9);
    ctx->r16 = copy_from_script(rdram, ctx);  // the copy, kept in s0
    place_on(rdram, ctx, ctx->r16, ctx->r17);
    floor_placement(rdram, ctx);
    add_to_list(rdram, ctx, ctx->r16);
    to_marker(rdram, ctx, 8);
    to_marker(rdram, ctx, 3);
    sound(rdram, ctx, 146);
    sort_key(rdram, ctx->r16, kCopyKey);
    MEM_W(0x10, ctx->r16) = int32_t(0xFFF93334);
    speed(rdram, ctx, ctx->r16, 0x4CCCC, 0xFFFF);
    sleep(rdram, ctx, 9);
    func_8001A020(rdram, ctx);
    set_speeds(rdram, ctx->r16, 0, 0);
    opponent_runs(rdram, ctx, int32_t(0x80017C34));
    period(rdram, ctx, 4);
    MEM_W(kWord440, self(rdram)) = S32(opponent(rdram));
    count_down(rdram, ctx, kWord444, 192, [](uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
        sleep(rdram, ctx, 1);
        MEM_W(0x0C, ctx->r16) = MEM_W(0x0C, MEM_W(kWord440, self(rdram)));
        func_8000E184(rdram, ctx);
    });
    MEM_W(0x0C, ctx->r16) = 0;
    MEM_W(kWord444, self(rdram)) = S32(ctx->r16);
    set_object(rdram, ctx->r17);
    MEM_H(0x14, ctx->r17) = MEM_H(0x14, ctx->r16);
    remove(rdram, ctx, ctx->r16);
    func_80026FC4(rdram, ctx);
    func_8000F9B0(rdram, ctx);
    idle(rdram, ctx);
}

// The opponent's reaction to the riding copy: pushed away for 320 ticks
// with a particle effect every 5, under a sound process.
ZRV_FUNC void func_80017C34(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    call1(rdram, ctx, func_8000D12C, 32);
    period(rdram, ctx, 4);
    voice(rdram, ctx, 9);
    turn_to_opponent(rdram, ctx, object(rdram));
    push_away(rdram, ctx, self(rdram), object(rdram), 0x26666);
    start(rdram, ctx, 256, int32_t(0x80017D4C));
    MEM_W(kKeep, self(rdram)) = 1;
    count_down(rdram, ctx, kWord440, 320, [](uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
        sleep(rdram, ctx, 1);
        func_8000E184(rdram, ctx);
        MEM_W(kKeep, self(rdram)) = ADD32(MEM_W(kKeep, self(rdram)), -1);
        if (MEM_W(kKeep, self(rdram)) == 0) {
            particle(rdram, ctx, 5);
            MEM_W(kKeep, self(rdram)) = 5;
        }
    });
    stop(rdram, ctx, object(rdram));
    idle(rdram, ctx);
}

// The sound process of the riding copy: six pairs of sounds.
ZRV_FUNC void func_80017D4C(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    count_down(rdram, ctx, kWord440, 6, [](uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
        sound(rdram, ctx, 36);
        sound(rdram, ctx, 37);
        sleep(rdram, ctx, 16);
    });
    end_process(rdram, ctx);
}
