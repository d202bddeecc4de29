// The move routine dispatcher of the table 0x800A80D0, and the move entries
// that each pass one constant to a routine dispatcher: the address a
// command action restarts a fighter at is one of these.
#include "game/common/game_addresses.h"
#include "game/common/game_data.h"
#include "game/common/process_restart.h"
#include "game/fighters/fighter_access.h"
#include "recompiled/funcs.h"

using namespace recompiled::game;
using namespace recompiled::game::data;

namespace {

// Gives each move a function of its own that takes no argument from its caller, so a process can
// be started at a bare address and still reach the right numbered routine. An entry loads its
// constant into r4 and calls one of four dispatchers; func_80045050 is the one defined here, and
// it restarts the current process at a table word instead of calling the routine. Two entries
// written out by hand change a word in game memory first, and they must do so before dispatching
// because the restart takes the process elsewhere.
constexpr int32_t kMoveRoutines = int32_t(0x800A80D0);
// Valid numbers are 0 to 39, so the last word read is at 0x800A80D0 + 156 = 0x800A816C. Raising
// the count without more table words would restart a process at whatever follows.
constexpr uint32_t kMoveRoutineCount = 40;

}  // namespace

// a0 = routine number (low 16 bits): the process starts afresh at that
// routine of the table, or ends its move for numbers of 40 or more.
ZRV_FUNC void func_80045050(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    // The upper half of r4 is dropped, so 0x10003 selects routine 3. The value is unsigned, so -1
    // becomes 65535 and fails the range test; no lower bound is needed.
    const uint32_t n = uint32_t(ctx->r4) & 0xFFFF;
    if (n < kMoveRoutineCount) {
        // The table word is the routine's game address; number 12 reads it at +48. The old flow of
        // the process is given up here, so work meant to precede the routine has to be done by the
        // caller.
        restart_current_process(rdram, ctx, MEM_W(0, ADD32(kMoveRoutines, n * 4)));
        return;
    }
    // r4 still holds the number at this point, while the end of the move works on an object, so
    // the process's owner replaces it.
    ctx->r4 = current_owner(rdram);
    func_8004C13C(rdram, ctx);
}

// Every entry: name, constant, dispatcher.
#define ZRV_MOVE_ENTRIES(X) \
    X(func_8004EB60, 34, func_80072020) \
    X(func_8004EB80, 33, func_80072020) \
    X(func_8004EBA0, 29, func_80072020) \
    X(func_8004EBC0, 31, func_80072020) \
    X(func_8004EBE0, 32, func_80072020) \
    X(func_8004EC00, 28, func_80072020) \
    X(func_8004EC20, 27, func_80072020) \
    X(func_8004EC40, 26, func_80072020) \
    X(func_8004EC60, 25, func_80072020) \
    X(func_8004EC80, 24, func_80072020) \
    X(func_8004ECA0, 23, func_80072020) \
    X(func_8004ECC0, 22, func_80072020) \
    X(func_8004ECE0, 21, func_80072020) \
    X(func_8004ED00, 20, func_80072020) \
    X(func_8004ED20, 19, func_80072020) \
    X(func_8004ED40, 18, func_80072020) \
    X(func_8004ED60, 17, func_80072020) \
    X(func_8004ED80, 16, func_80072020) \
    X(func_8004EDA0, 11, func_80072020) \
    X(func_8004EDC0, 10, func_80072020) \
    X(func_8004EDE0, 9, func_80072020) \
    X(func_8004EE00, 8, func_80072020) \
    X(func_8004EE20, 7, func_80072020) \
    X(func_8004EE40, 6, func_80072020) \
    X(func_8004EE60, 5, func_80072020) \
    X(func_8004EE80, 4, func_80072020) \
    X(func_8004EEA0, 3, func_80072020) \
    X(func_8004EEC0, 2, func_80072020) \
    X(func_8004EEE0, 1, func_80072020) \
    X(func_8004EF00, 0, func_80072020) \
    X(func_8004EF20, 0, func_80045050) \
    X(func_8004EF40, 1, func_80045050) \
    X(func_8004EF60, 2, func_80045050) \
    X(func_8004EF80, 32, func_80045050) \
    X(func_8004EFA0, 3, func_80045050) \
    X(func_8004EFC0, 4, func_80045050) \
    X(func_8004EFE0, 5, func_80045050) \
    X(func_8004F000, 6, func_80045050) \
    X(func_8004F020, 36, func_80045050) \
    X(func_8004F040, 37, func_80045050) \
    X(func_8004F060, 38, func_80045050) \
    X(func_8004F080, 39, func_80045050) \
    X(func_8004F0A0, 7, func_80045050) \
    X(func_8004F0C0, 8, func_80045050) \
    X(func_8004F0E0, 9, func_80045050) \
    X(func_8004F100, 10, func_80045050) \
    X(func_8004F120, 12, func_80045050) \
    X(func_8004F140, 13, func_80045050) \
    X(func_8004F160, 35, func_80045050) \
    X(func_8004F180, 14, func_80045050) \
    X(func_8004F1A0, 15, func_80045050) \
    X(func_8004F1C0, 16, func_80045050) \
    X(func_8004F1E0, 17, func_80045050) \
    X(func_8004F200, 18, func_80045050) \
    X(func_8004F220, 19, func_80045050) \
    X(func_8004F240, 20, func_80045050) \
    X(func_8004F260, 21, func_80045050) \
    X(func_8004F280, 22, func_80045050) \
    X(func_8004F2A0, 33, func_80045050) \
    X(func_8004F2C0, 23, func_80045050) \
    X(func_8004F2E0, 24, func_80045050) \
    X(func_8004F300, 25, func_80045050) \
    X(func_8004F320, 26, func_80045050) \
    X(func_8004F340, 27, func_80045050) \
    X(func_8004F360, 28, func_80045050) \
    X(func_8004F380, 34, func_80045050) \
    X(func_8004F3A0, 30, func_80045050) \
    X(func_8004F3F8, 29, func_80045050) \
    X(func_8004F444, 0, func_80076F70) \
    X(func_8004F464, 1, func_80076F70) \
    X(func_8004F484, 2, func_80076F70) \
    X(func_8004F4A4, 3, func_80076F70) \
    X(func_8004F4C4, 4, func_80076F70) \
    X(func_8004F4E4, 5, func_80076F70) \
    X(func_8004F504, 6, func_80076F70) \
    X(func_8004F524, 7, func_80076F70) \
    X(func_8004F544, 8, func_80076F70) \
    X(func_8004F564, 9, func_80076F70) \
    X(func_8004F584, 51, func_80076F70) \
    X(func_8004F5A4, 10, func_80076F70) \
    X(func_8004F5C4, 11, func_80076F70) \
    X(func_8004F5E4, 52, func_80076F70) \
    X(func_8004F604, 53, func_80076F70) \
    X(func_8004F624, 13, func_80076F70) \
    X(func_8004F644, 14, func_80076F70) \
    X(func_8004F664, 15, func_80076F70) \
    X(func_8004F684, 16, func_80076F70) \
    X(func_8004F6A4, 17, func_80076F70) \
    X(func_8004F6C4, 18, func_80076F70) \
    X(func_8004F6E4, 19, func_80076F70) \
    X(func_8004F704, 20, func_80076F70) \
    X(func_8004F724, 21, func_80076F70) \
    X(func_8004F744, 22, func_80076F70) \
    X(func_8004F764, 23, func_80076F70) \
    X(func_8004F784, 24, func_80076F70) \
    X(func_8004F7A4, 25, func_80076F70) \
    X(func_8004F7C4, 26, func_80076F70) \
    X(func_8004F7E4, 49, func_80076F70) \
    X(func_8004F804, 50, func_80076F70) \
    X(func_8004F824, 27, func_80076F70) \
    X(func_8004F844, 55, func_80076F70) \
    X(func_8004F864, 28, func_80076F70) \
    X(func_8004F884, 30, func_80076F70) \
    X(func_8004F8A4, 32, func_80076F70) \
    X(func_8004F8C4, 33, func_80076F70) \
    X(func_8004F8E4, 34, func_80076F70) \
    X(func_8004F904, 35, func_80076F70) \
    X(func_8004F924, 36, func_80076F70) \
    X(func_8004F944, 37, func_80076F70) \
    X(func_8004F964, 38, func_80076F70) \
    X(func_8004F984, 39, func_80076F70) \
    X(func_8004F9A4, 40, func_80076F70) \
    X(func_8004F9C4, 41, func_80076F70) \
    X(func_8004F9E4, 42, func_80076F70) \
    X(func_8004FA04, 43, func_80076F70) \
    X(func_8004FA24, 44, func_80076F70) \
    X(func_8004FA44, 46, func_80076F70) \
    X(func_8004FA64, 54, func_80076F70) \
    X(func_8004FA84, 45, func_80076F70) \
    X(func_8004FAA4, 47, func_80076F70) \
    X(func_8004FAC4, 48, func_80076F70) \
    X(func_8004FFD8, 0, func_80050318) \
    X(func_8004FFF8, 1, func_80050318) \
    X(func_80050018, 2, func_80050318) \
    X(func_80050038, 3, func_80050318) \
    X(func_80050058, 4, func_80050318) \
    X(func_80050078, 5, func_80050318) \
    X(func_80050098, 6, func_80050318) \
    X(func_800500B8, 7, func_80050318) \
    X(func_800500D8, 8, func_80050318) \
    X(func_800500F8, 9, func_80050318) \
    X(func_80050118, 10, func_80050318) \
    X(func_80050138, 11, func_80050318) \
    X(func_80050158, 13, func_80050318) \
    X(func_80050178, 14, func_80050318) \
    X(func_80050198, 15, func_80050318) \
    X(func_800501B8, 16, func_80050318) \
    X(func_800501D8, 17, func_80050318) \
    X(func_800501F8, 18, func_80050318) \
    X(func_80050218, 19, func_80050318) \
    X(func_80050238, 20, func_80050318) \
    X(func_80050258, 21, func_80050318) \
    X(func_80050278, 22, func_80050318) \
    X(func_80050298, 26, func_80050318) \
    X(func_800502B8, 23, func_80050318) \
    X(func_800502D8, 24, func_80050318) \
    X(func_800502F8, 25, func_80050318)

// Whatever the caller left in r4 is overwritten, and the other registers pass through untouched.
// The same constant means different things per dispatcher: 0 occurs with all four. With
// func_80050318 it is the character to change into, so the entry passing 14 also gets the
// companion process started there.
#define X(name, constant, dispatcher)                          \
    ZRV_FUNC void name(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {     \
        ctx->r4 = constant;                                    \
        dispatcher(rdram, ctx);                                \
    }
// Constants don't follow address order: func_80050298 passes 26 and the next entry, func_800502B8,
// passes 23. A new row must therefore state its number, not continue a count. In these rows
// func_80045050 gets neither 11 nor 31; 31 has its own function below.
ZRV_MOVE_ENTRIES(X)
#undef X

// Entry 30 of the table with the opponent object marked (flag 0x0800).
ZRV_FUNC void func_8004F3C0(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    // Expects the current process to hold an opponent object already; the pointer is read afresh
    // from the process, not taken from an argument.
    const gpr opponent = MEM_W(GameProcess::opponent, current_process(rdram));
    // The OR keeps the other flags of the word: 0x0004 becomes 0x0804. A second run with the bit
    // already set changes nothing.
    MEM_W(0x24, opponent) = MEM_W(0x24, opponent) | 0x0800;
    // The same number func_8004F3A0 passes, so both entries restart at the table word at +120 and
    // differ just in the mark on the opponent.
    ctx->r4 = 30;
    func_80045050(rdram, ctx);
}

// Entry 31 of the table with the process word +0x3CC cleared first.
ZRV_FUNC void func_8004F418(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    // Cleared in the process that is about to restart, so it has to come before the dispatch; the
    // routine then begins with this word written as 0 here.
    MEM_W(0x3CC, current_process(rdram)) = 0;
    // 31 lies below 40, so this takes the restart path, with the routine address read at
    // 0x800A80D0 + 124 = 0x800A814C.
    ctx->r4 = 31;
    func_80045050(rdram, ctx);
}
