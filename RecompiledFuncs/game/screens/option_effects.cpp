// The effects that option codes switch on, each a game process that sleeps
// between its steps and ends with the fight: a flag flickering at random,
// random form changes of both fighters, energy regeneration, an object
// mover that replaces the main loop's object pass and yields to it while
// the fighters' moves ask for a pause, and two delayed special screens.
#include "game/common/game_addresses.h"
#include "game/common/game_data.h"
#include "game/common/guest_calls.h"
#include "game/common/match_globals.h"
#include "game/common/process_calls.h"
#include "recompiled/funcs.h"

using namespace recompiled::game;
using namespace recompiled::game::data;

namespace {

constexpr int32_t kMoverTable = int32_t(0x80257730);
constexpr int32_t kPauseRequest = int32_t(0x80156CC0);

constexpr int32_t kMover = int32_t(0x8007042C);
constexpr int32_t kEmptyRoutine = int32_t(0x800035E4);
constexpr int32_t kFormChangeMove = int32_t(0x8003C16C);
constexpr int32_t kScriptStep = int32_t(0x80009688);
constexpr int32_t kAttractKind = 21;

// Fields of the effect processes.
constexpr int32_t kProcCountdowns[] = {0x3CC, 0x3D0};  // players 1 and 2
constexpr int32_t kProcStatus = 0x3FA;                 // in the fighter's process
constexpr int32_t kProcMoverTicks = 0x420;
constexpr int32_t kProcFighter = 0x434;
constexpr int32_t kProcSavedPass = 0x440;
constexpr uint32_t kStatusBlocksChange = 0x10 | 0x4;

bool energies_left(uint8_t* rdram) {
    return MEM_HU(0, player_health_p1) != 0 && MEM_HU(0, player_health_p2) != 0;
}

bool fight_goes_on(uint8_t* rdram) {
    return energies_left(rdram) && MEM_HU(0, round_over) == 0;
}

void wait_for_fight(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    while (MEM_HU(0, selection_active) == 0) {
        sleep_ticks(rdram, ctx, 1);
    }
}

void end_process(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    func_8005A69C(rdram, ctx);
}

// v0 = func_8006E490(n) + 1: a random value 1..n, plus one.
gpr random_plus_one(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t n) {
    call1(rdram, ctx, func_8006E490, n);
    return ADD32(ctx->r2, 1);
}

uint16_t grown_energy(uint16_t e) {
    return e + 2 > match::kFullHealth ? match::kFullHealth : e + 2;
}

// After 128 ticks: the special screen, the screen reset and the process
// that leads back to the attract loop; the sound switched back on.
void delayed_special_screen(uint8_t* __restrict rdram, zrv_context* __restrict ctx, zrv_func_t* screen) {
    sleep_ticks(rdram, ctx, 128);
    screen(rdram, ctx);
    func_8006D2FC(rdram, ctx);
    call2(rdram, ctx, func_8005A380, kAttractKind, match_over_entry);
    MEM_H(0, sound_off) = 0;
    end_process(rdram, ctx);
}

}  // namespace

// The flicker: the flag at 0x801D7D20 off and on for random spans until the
// round has a winner.
ZRV_FUNC void func_8006FA7C(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    for (;;) {
        MEM_H(0, hud_ready) = 0;
        func_8006FAD4(rdram, ctx);
        sleep_ticks(rdram, ctx, ctx->r2);
        MEM_H(0, hud_ready) = 1;
        func_8006FAD4(rdram, ctx);
        sleep_ticks(rdram, ctx, ctx->r2);
    }
}

// v0: the span of the flicker's next phase, 32..63 ticks; once the round
// has a winner the process ends with the flag on.
ZRV_FUNC void func_8006FAD4(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    if (MEM_HU(0, round_result) != 0) {
        MEM_H(0, hud_ready) = 1;
        end_process(rdram, ctx);
        return;
    }
    call1(rdram, ctx, func_8006E490, 32);
    ctx->r2 = ADD32(ctx->r2, 31);
}

// Random form changes of both fighters, fight after fight: two countdowns
// of 1..16 ticks (apart when they draw alike), counted down by 2 every 2
// ticks while both fighters have energy. Never returns.
ZRV_FUNC void func_8006FE28(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    for (;;) {
        do {
            sleep_ticks(rdram, ctx, 8);
        } while (MEM_HU(0, selection_active) == 0);
        for (int32_t field : kProcCountdowns) {
            const gpr c = random_plus_one(rdram, ctx, 16);
            MEM_W(field, current_process(rdram)) = S32(c);
        }
        if (MEM_W(kProcCountdowns[0], current_process(rdram)) == MEM_W(kProcCountdowns[1], current_process(rdram))) {
            func_8006E454(rdram, ctx);
            const int32_t field = (ctx->r2 & 0x8000) != 0 ? kProcCountdowns[0] : kProcCountdowns[1];
            const gpr extra = random_plus_one(rdram, ctx, 7);
            MEM_W(field, current_process(rdram)) = ADD32(MEM_W(field, current_process(rdram)), extra);
        }
        while (energies_left(rdram)) {
            if (MEM_HU(0, round_over) != 0) {
                end_process(rdram, ctx);
                return;
            }
            sleep_ticks(rdram, ctx, 2);
            const int32_t objects[] = {fighter_object_p1, fighter_object_p2};
            const int32_t fighters[] = {fighter_process_p1, fighter_process_p2};
            for (int i = 0; i < 2; ++i) {
                const int32_t self = current_process(rdram);
                MEM_W(GameProcess::owner, self) = MEM_W(0, objects[i]);
                MEM_W(kProcFighter, self) = MEM_W(0, fighters[i]);
                call2(rdram, ctx, func_8007000C, ADD32(self, kProcCountdowns[i]),
                      MEM_W(kProcCountdowns[1 - i], self));
            }
        }
    }
}

// One fighter's step of the random form changes: the countdown at a0
// lowered by 2 (not below 0); at 0 the fighter (the caller's +0x434, its
// object the caller's +0x418) changes form unless it is airborne, its
// status blocks it or a change is not allowed now; then the countdown is
// 256..319 ticks, kept 4 or more above the other's value a1.
ZRV_FUNC void func_8007000C(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    const gpr countdown = ctx->r4, other = ctx->r5;
    gpr c = MEM_W(0, countdown);
    if (c != 0) {
        c = SIGNED(ADD32(c, -2)) < 0 ? 0 : ADD32(c, -2);
        MEM_W(0, countdown) = S32(c);
        if (SIGNED(c) > 0) {
            return;
        }
    }
    const int32_t caller = current_process(rdram);
    const int32_t fighter = MEM_W(kProcFighter, caller);
    MEM_W(0, process_current) = fighter;
    call1(rdram, ctx, func_8003E07C, MEM_W(GameProcess::owner, caller));
    bool refused = U32(ctx->r2) == match::kYes || (MEM_HU(kProcStatus, fighter) & kStatusBlocksChange) != 0;
    if (!refused) {
        func_8006E5CC(rdram, ctx);
        refused = U32(ctx->r2) == match::kNo;
    }
    if (!refused) {
        call2(rdram, ctx, func_8006D3B4, fighter, kFormChangeMove);
        call1(rdram, ctx, func_8006E490, 64);
        c = ADD32(ctx->r2, 255);
        if (U32(SUB32(c, other)) < 4) {
            c = ADD32(c, random_plus_one(rdram, ctx, 10));
        }
        MEM_W(0, countdown) = S32(c);
    }
    MEM_W(0, process_current) = caller;
}

// Energy regeneration: once a fight runs, both energies grow by 2 (up to
// 166) every 30 ticks until one is 0 or the fight is decided; then the
// process ends.
ZRV_FUNC void func_80070150(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    wait_for_fight(rdram, ctx);
    while (fight_goes_on(rdram)) {
        MEM_HU(0, player_health_p1) = grown_energy(MEM_HU(0, player_health_p1));
        MEM_HU(0, player_health_p2) = grown_energy(MEM_HU(0, player_health_p2));
        sleep_ticks(rdram, ctx, 30);
    }
    end_process(rdram, ctx);
}

// The object mover's controller: once a fight runs, the mover replaces the
// main loop's object pass, which comes back for the ticks of each pause
// request. Never returns; the process ends with the pass restored.
ZRV_FUNC void func_80070240(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    wait_for_fight(rdram, ctx);
    MEM_H(0, kPauseRequest) = 0;
    const int32_t table = MEM_W(0, backdrop);
    MEM_W(0, kMoverTable) = table;
    MEM_W(kProcSavedPass, current_process(rdram)) = table;
    sleep_ticks(rdram, ctx, 8);
    for (;;) {
        func_800703D8(rdram, ctx);
        do {
            MEM_W(kProcMoverTicks, current_process(rdram)) = 1;
            func_80070328(rdram, ctx);
        } while (MEM_HU(0, kPauseRequest) == 0);
        func_80070400(rdram, ctx);
        // Read as written: the mover goes back on within the loop, which
        // clears the request, so a request made during a pause is dropped.
        while (MEM_HU(0, kPauseRequest) != 0) {
            MEM_W(kProcMoverTicks, current_process(rdram)) = MEM_HU(0, kPauseRequest);
            MEM_H(0, kPauseRequest) = 0;
            func_80070328(rdram, ctx);
            func_800703D8(rdram, ctx);
        }
    }
}

// The mover's ticks: +0x420 counted down a tick at a time while the fight
// goes on; when it is over the mover is switched off and the process ends.
ZRV_FUNC void func_80070328(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    for (;;) {
        sleep_ticks(rdram, ctx, 1);
        if (!fight_goes_on(rdram)) {
            func_80070400(rdram, ctx);
            end_process(rdram, ctx);
            return;
        }
        const int32_t self = current_process(rdram);
        MEM_W(kProcMoverTicks, self) = ADD32(MEM_W(kProcMoverTicks, self), -1);
        if (MEM_W(kProcMoverTicks, self) == 0) {
            return;
        }
    }
}

// The mover on: it runs each frame in place of the object pass.
ZRV_FUNC void func_800703D8(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    MEM_W(0, frame_routine) = kMover;
    MEM_H(0, kPauseRequest) = 0;
    MEM_W(0, backdrop) = 0;
}

// The mover off: the empty frame routine and the saved object pass back.
ZRV_FUNC void func_80070400(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    MEM_W(0, frame_routine) = kEmptyRoutine;
    MEM_W(0, backdrop) = MEM_W(kProcSavedPass, current_process(rdram));
}

// The mover, once a frame: every object of the lists that the saved table
// names moves by its velocity. Entries of -1 are skipped (12 bytes with the
// script step routine, else 8); a word of 0 ends the table, and a saved
// table of 0 (no object pass) has nothing to walk.
ZRV_FUNC void func_8007042C(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    gpr entry = MEM_W(0, kMoverTable);
    while (entry != 0 && MEM_W(0, entry) != 0) {
        const int32_t head = MEM_W(0, entry);
        if (head == -1) {
            entry = ADD32(entry, MEM_W(4, entry) == kScriptStep ? 12 : 8);
            continue;
        }
        for (gpr o = MEM_W(0, head); o != 0; o = MEM_W(0, o)) {
            MEM_W(GameObject::pos_x, o) = ADD32(MEM_W(GameObject::pos_x, o), MEM_W(GameObject::vel_x, o));
            MEM_W(GameObject::pos_y, o) = ADD32(MEM_W(GameObject::pos_y, o), MEM_W(GameObject::vel_y, o));
        }
        entry = ADD32(entry, 8);
    }
    func_800035E4(rdram, ctx);
}

// A pause of the mover for 24 ticks; a later request replaces one not
// taken yet.
ZRV_FUNC void func_800704D8(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    MEM_H(0, kPauseRequest) = 24;
}

// A pause of the mover for 56 ticks.
ZRV_FUNC void func_800704EC(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    MEM_H(0, kPauseRequest) = 56;
}

// Delayed special screen 1 (overlay section 24). Never returns.
ZRV_FUNC void func_80070500(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    delayed_special_screen(rdram, ctx, func_8003B498);
}

// Delayed special screen 2 (overlay section 23). Never returns.
ZRV_FUNC void func_8007054C(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    delayed_special_screen(rdram, ctx, func_8003B5D4);
}
