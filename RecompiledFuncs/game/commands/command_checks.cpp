// Command processes that test their commands in code: close throws by
// distance and height, commands guarded by the opponent's action code or
// by frame stamps, and the crouch button test they share.
#include <cstdlib>

#include "game/common/game_addresses.h"
#include "game/common/game_data.h"
#include "game/fighters/fighter_access.h"
#include "recompiled/funcs.h"

using namespace recompiled::game;
using namespace recompiled::game::data;

namespace {

constexpr uint32_t kYes = 0x8000;
constexpr uint32_t kNo = 0x4000;

gpr own(uint8_t* rdram) { return current_owner(rdram); }
gpr opponent(uint8_t* rdram) { return MEM_W(GameProcess::opponent, current_process(rdram)); }
uint32_t opponent_action(uint8_t* rdram) {
    return MEM_HU(GameProcess::action_code, MEM_W(GameProcess::opponent_process, current_process(rdram)));
}
// Height of an object above the ground line.
int32_t height(uint8_t* rdram, gpr object) { return MEM_H(0, floor_y) - MEM_H(0x18, object); }
int32_t dx(uint8_t* rdram) { return std::abs(MEM_H(0x14, own(rdram)) - MEM_H(0x14, opponent(rdram))); }
int32_t dy(uint8_t* rdram) { return std::abs(MEM_H(0x18, own(rdram)) - MEM_H(0x18, opponent(rdram))); }

uint32_t ask(uint8_t* __restrict rdram, zrv_context* __restrict ctx, zrv_func_t* f) {
    f(rdram, ctx);
    return uint32_t(ctx->r2);
}

// func_8004BFD4 with both masks `mask` on the input part at `part`.
bool input(uint8_t* __restrict rdram, zrv_context* __restrict ctx, uint32_t mask, uint32_t part) {
    ctx->r4 = mask;
    ctx->r5 = mask;
    ctx->r6 = int32_t(part);
    return ask(rdram, ctx, func_8004BFD4) == kYes;
}

void start(uint8_t* __restrict rdram, zrv_context* __restrict ctx, uint32_t kind, uint32_t routine) {
    ctx->r4 = kind;
    ctx->r5 = int32_t(routine);
    func_8004FDDC(rdram, ctx);
}

void timed_start(uint8_t* __restrict rdram, zrv_context* __restrict ctx, uint32_t kind, uint32_t routine, uint32_t pair, uint32_t frames) {
    ctx->r4 = kind;
    ctx->r5 = int32_t(routine);
    ctx->r6 = int32_t(pair);
    ctx->r7 = frames;
    func_8004E964(rdram, ctx);
}

void end(uint8_t* __restrict rdram, zrv_context* __restrict ctx) { func_8005A69C(rdram, ctx); }

// The rest of a close throw's test, from the opponent's character on.
bool throw_tail(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    return opponent_action(rdram) != 0x507 && ask(rdram, ctx, func_8007F628) != kYes;
}

// Close-throw test A: each step in turn, the first failure deciding.
bool close_throw_a(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    return height(rdram, own(rdram)) >= 136 && dx(rdram) <= 70 && dy(rdram) < 75 &&
           height(rdram, opponent(rdram)) >= 156 && ask(rdram, ctx, func_80061654) == kNo && throw_tail(rdram, ctx);
}

// Test B: the opponent's character first, then tighter distances.
bool close_throw_b(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    return ask(rdram, ctx, func_80061654) == kNo && height(rdram, own(rdram)) >= 136 && dx(rdram) <= 64 &&
           dy(rdram) < 69 && height(rdram, opponent(rdram)) >= 157 && throw_tail(rdram, ctx);
}

bool crouch_buttons(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    return ask(rdram, ctx, func_8004D71C) == kYes;
}

}  // namespace

// Close throw A, else list 0x800ABF88.
ZRV_FUNC void func_8004D104(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    if (close_throw_a(rdram, ctx)) {
        start(rdram, ctx, 1, 0x8003FF30);
        return;
    }
    func_8004D20C(rdram, ctx);
}

// Close throw B, else nothing.
ZRV_FUNC void func_8004D230(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    if (close_throw_b(rdram, ctx)) {
        start(rdram, ctx, 1, 0x8003FF30);
        return;
    }
    end(rdram, ctx);
}

ZRV_FUNC void func_8004D428(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    if (opponent_action(rdram) != 0x10D) {
        ctx->r4 = shot_stamps;
        ctx->r5 = own(rdram);
        if (S32(ask(rdram, ctx, func_8006D7E0)) > 64) {
            timed_start(rdram, ctx, 0, 0x8004EF20, 0x80257758, 80);
        }
    }
    end(rdram, ctx);
}

ZRV_FUNC void func_8004D558(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    if (input(rdram, ctx, 32, 0x800AB34C) && opponent_action(rdram) != 0x61A) {
        start(rdram, ctx, 0, 0x8004EF40);
        return;
    }
    end(rdram, ctx);
}

ZRV_FUNC void func_8004D5EC(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    if (input(rdram, ctx, 128, 0x800AB368)) {
        start(rdram, ctx, 0, 0x8004F464);
        return;
    }
    if (crouch_buttons(rdram, ctx)) {
        start(rdram, ctx, 0, 0x8004EDE0);
        return;
    }
    end(rdram, ctx);
}

ZRV_FUNC void func_8004D668(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    if (crouch_buttons(rdram, ctx)) {
        start(rdram, ctx, 0, 0x8004EDE0);
        return;
    }
    end(rdram, ctx);
}

// Exactly the buttons 0x88, the opponent in neither 0x506 nor 0x600, and
// crouch held (v0 of that last test).
ZRV_FUNC void func_8004D71C(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    ctx->r4 = own(rdram);
    ctx->r5 = 0x88;
    ctx->r6 = 0x88;
    if (ask(rdram, ctx, func_8004EA64) != kYes || opponent_action(rdram) == 0x506 || opponent_action(rdram) == 0x600) {
        ctx->r2 = kNo;
        return;
    }
    ctx->r4 = current_process(rdram);
    ctx->r5 = 0x4000;
    func_8003E13C(rdram, ctx);
}

ZRV_FUNC void func_8004D808(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    if (input(rdram, ctx, 64, 0x800AB330) && height(rdram, own(rdram)) >= 150) {
        timed_start(rdram, ctx, 1, 0x8004F624, 0x80156A50, 48);
    }
    end(rdram, ctx);
}

ZRV_FUNC void func_8004D884(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    if (input(rdram, ctx, 32, 0x800AB314) && ask(rdram, ctx, func_80061654) == kNo) {
        start(rdram, ctx, 0, 0x8004EFE0);
        return;
    }
    end(rdram, ctx);
}

ZRV_FUNC void func_8004D9C4(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    if (input(rdram, ctx, 248, 0x800AB410)) {
        start(rdram, ctx, 0, 0x8004F020);
        return;
    }
    if (input(rdram, ctx, 248, 0x800AB42C)) {
        start(rdram, ctx, 0, 0x8004F000);
        return;
    }
    end(rdram, ctx);
}

ZRV_FUNC void func_8004DA44(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    if (input(rdram, ctx, 128, 0x800AB464) && ask(rdram, ctx, func_8004FECC) == kNo) {
        start(rdram, ctx, 0, 0x8004F644);
        return;
    }
    end(rdram, ctx);
}

// The command at height, or this fighter's blocking process, starts the move.
ZRV_FUNC void func_8004DAAC(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    if ((input(rdram, ctx, 32, 0x800AB448) && height(rdram, own(rdram)) >= 136) ||
        ask(rdram, ctx, func_8007F628) == kYes) {
        start(rdram, ctx, 1, 0x8004F0A0);
        return;
    }
    end(rdram, ctx);
}

// Close throw A into 0x80041D6C, else the empty process.
ZRV_FUNC void func_8004DB80(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    if (close_throw_a(rdram, ctx)) {
        start(rdram, ctx, 1, 0x80041D6C);
        return;
    }
    func_8004DC88(rdram, ctx);
}

ZRV_FUNC void func_8004DD5C(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    timed_start(rdram, ctx, 0, 0x8004EE20, 0x80257758, 80);
    end(rdram, ctx);
}

namespace {

uint32_t side(uint8_t* rdram) { return MEM_HU(0x30, own(rdram)); }
gpr opponent_main(uint8_t* rdram) { return MEM_W(GameProcess::opponent_process, current_process(rdram)); }
uint32_t opponent_combo(uint8_t* rdram) { return MEM_HU(GameProcess::combo_hits, opponent_main(rdram)); }

// func_8004E118 with `routine`; never returns.
void companion_start(uint8_t* __restrict rdram, zrv_context* __restrict ctx, uint32_t routine) {
    ctx->r4 = int32_t(routine);
    func_8004E118(rdram, ctx);
}

}  // namespace

// Four commands of one character, then the general list.
ZRV_FUNC void func_8004DF00(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    if (input(rdram, ctx, 16, 0x800AB3A0) && ask(rdram, ctx, func_800509E4) == kYes) {
        ctx->r4 = int32_t(0x8001A148);
        func_8004FCB4(rdram, ctx);
        return;
    }
    const struct { uint32_t part, routine; } companions[] = {
        {0x800AB384, 0x8004F4E4}, {0x800AB3BC, 0x8004F504}, {0x800AB3D8, 0x8004F524}};
    for (const auto& c : companions) {
        if (input(rdram, ctx, 16, c.part)) {
            companion_start(rdram, ctx, c.routine);
            return;
        }
    }
    ctx->r4 = int32_t(0x800AD354);
    func_8004BEB0(rdram, ctx);
}

// a0 = routine: kind 0 unless the side's companion process (0x204 for
// side 1, 0x205 for side 2) is alive for this side. The first such process
// decides. Never returns.
ZRV_FUNC void func_8004E118(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    const int32_t routine = S32(ctx->r4);
    const uint32_t s = side(rdram);
    const gpr companion = find_other_process(rdram, ctx, s == 2 ? 0x205 : 0x204);
    if (companion != 0 && uint32_t(MEM_W(GameProcess::air_routine, companion)) == s) {
        end(rdram, ctx);
        return;
    }
    start(rdram, ctx, 0, uint32_t(routine));
}

// Held away from the opponent with exactly the buttons 0xC8: kind 0 into
// 0x8004F1C0; otherwise v0 = 0x4000.
ZRV_FUNC void func_8004E1BC(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    ctx->r4 = current_process(rdram);
    if (ask(rdram, ctx, func_8003E0F8) == kYes) {
        ctx->r4 = own(rdram);
        ctx->r5 = 0xC8;
        ctx->r6 = 0xC8;
        if (ask(rdram, ctx, func_8004EA64) == kYes) {
            start(rdram, ctx, 0, 0x8004F1C0);
            return;
        }
    }
    ctx->r2 = kNo;
}

// Close range while the controlled process is in state 3.
ZRV_FUNC void func_8004E3A4(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    const gpr controlled = MEM_W(GameProcess::tick_routine, current_process(rdram));
    if (MEM_HU(0x414, controlled) == 3 && dy(rdram) <= 40 && dx(rdram) <= 64) {
        start(rdram, ctx, 2, 0x8003FF30);
        return;
    }
    end(rdram, ctx);
}

// Two commands on the button set 8, none while a linked process 0x125 /
// 0x126 of this fighter exists.
ZRV_FUNC void func_8004E460(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    if (ask(rdram, ctx, func_8007F628) != kYes) {
        if (input(rdram, ctx, 8, 0x800AB2DC)) {
            start(rdram, ctx, 1, 0x8004F100);
            return;
        }
        if (input(rdram, ctx, 8, 0x800AB2F8) && ask(rdram, ctx, func_80061654) != kYes &&
            ask(rdram, ctx, func_8006CDCC) == kYes) {
            const gpr opp = opponent(rdram);
            const int32_t above = MEM_HU(GameProcess::floor, opponent_main(rdram)) - MEM_H(0x18, opp);
            if (!(MEM_W(0x10, opp) > 0 && std::abs(above) < 40)) {
                start(rdram, ctx, 0, 0x8004F0E0);
                return;
            }
        }
    }
    end(rdram, ctx);
}

// Exactly the buttons 0x60 held against an opponent out of a combo and
// not in 0x607: two commands, each 16 frames after the side's stamp in
// the pair 0x80257758. A start refused as too soon goes on to the next
// command.
ZRV_FUNC void func_8004E574(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    ctx->r4 = own(rdram);
    ctx->r5 = 96;
    ctx->r6 = 96;
    if (ask(rdram, ctx, func_8004EA64) == kYes && opponent_combo(rdram) < 2 && opponent_action(rdram) != 0x607) {
        if (input(rdram, ctx, 96, 0x800AB2C0)) {
            timed_start(rdram, ctx, 0, 0x8004F664, 0x80257758, 16);
        }
        if (input(rdram, ctx, 96, 0x800AB2A4)) {
            timed_start(rdram, ctx, 0, 0x8004F684, 0x80257758, 16);
        }
    }
    end(rdram, ctx);
}

// Two commands on the button set 128, each only without another process
// 0x705 (side 1) / 0x805 (side 2).
ZRV_FUNC void func_8004E678(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    const uint32_t id = side(rdram) == 2 ? 0x805 : 0x705;
    if (input(rdram, ctx, 128, 0x800AB26C)) {
        if (find_other_process(rdram, ctx, id) == 0) {
            start(rdram, ctx, 0, 0x8004F684);
            return;
        }
    } else if (input(rdram, ctx, 128, 0x800AB250) && find_other_process(rdram, ctx, id) == 0) {
        start(rdram, ctx, 0, 0x8004F664);
        return;
    }
    end(rdram, ctx);
}

// One command, while fewer than three processes 0x704 (side 1) / 0x804
// (side 2) are in the active list.
ZRV_FUNC void func_8004E780(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    if (input(rdram, ctx, 16, 0x800AB288)) {
        const uint32_t id = side(rdram) == 2 ? 0x804 : 0x704;
        int count = 0;
        for (gpr p = MEM_W(0, process_active_list); p != 0; p = MEM_W(0, p)) {
            count += MEM_HU(GameProcess::kind, p) == id ? 1 : 0;
        }
        if (count < 3) {
            start(rdram, ctx, 0, 0x8004F5A4);
            return;
        }
    }
    end(rdram, ctx);
}

// One command on the button set 64 against an opponent out of a combo and
// not in 0x616, none while a linked process 0x125 / 0x126 exists.
ZRV_FUNC void func_8004E8A4(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    if (ask(rdram, ctx, func_8007F628) != kYes && input(rdram, ctx, 64, 0x800AB2C0) &&
        opponent_action(rdram) != 0x616 && opponent_combo(rdram) < 2) {
        start(rdram, ctx, 1, 0x8004F0C0);
        return;
    }
    end(rdram, ctx);
}
