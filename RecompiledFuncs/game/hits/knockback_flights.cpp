// Knock-back flights and floor reactions: the flights thrown along a
// parabola into a knockdown (one mechanism over a table of rows), the
// wrap-around flight with its edge hook, the recoils on the spot, the
// crumple and the fall-and-rise.
#include "game/common/game_addresses.h"
#include "game/common/game_data.h"
#include "game/common/process_restart.h"
#include "game/common/stack_frame.h"
#include "game/fighters/fighter_access.h"
#include "game/hits/reaction_steps.h"
#include "recompiled/funcs.h"

using namespace recompiled::game;
using namespace recompiled::game::reaction;
using namespace recompiled::game::data;

namespace {

// Plays a struck fighter's reactions as scripts that end by handing the process to a landing, a
// recovery or the fighter's own routine instead of returning. Most flights name a row of kFlights
// by number and go through flight(), which clears the tick hook, flies the row and picks the
// landing from its tail. func_80056ECC and func_80056960 call fly() themselves, the first because
// it needs a hook during the flight. The floor reactions share tails such as func_800565F0,
// func_80056814 and func_80056960. State lives in the current process and its owner object, so
// as_opponent must put the process pointer back after its swap.
constexpr int32_t kProcActiveHook = 0x3D8;
constexpr int32_t kProcSpecialMarker = 0x440;
// These three offsets are scratch words of the process, filled again by func_80056FEC on each tick
// with movement; no value has to survive from one tick to the next.
constexpr int32_t kWrapFrom = 0x420;
constexpr int32_t kWrapTo = 0x424;
constexpr int32_t kWrapAt = 0x42C;
constexpr int32_t kFullHealth = 166;

// Chooses the routine that ends a flight: Knockdown goes to func_80058780, Bounce to
// func_800587C0.
enum class Tail { Knockdown, Bounce };

// One flight: vx, vy, g, then the landing tail.
struct Flight {
    // Signed 16.16 fixed point with y growing downward, so a negative vy rises and a positive g
    // pulls back down. Row 10 has vx 4.0, vy -4.25 and g 0.425, so ten ticks' worth of pull cancel
    // its rise. Row 1 is the only one with a negative vx, -2.4.
    int32_t vx, vy, g;
    Tail tail;
};

// The rows, in the order of the routines below.
constexpr Flight kFlights[] = {
    {0xCCCC, int32_t(0xFFF6A667), 0x5199, Tail::Knockdown},      // 0 func_80055E6C
    {int32_t(0xFFFD999A), int32_t(0xFFF5CCCD), 0x5199, Tail::Knockdown},  // 1 func_80055F38
    {0xCCCC, int32_t(0xFFF5CCCD), 0x5199, Tail::Knockdown},      // 2 func_80055FE8
    {0x19999, int32_t(0xFFF5CCCD), 0x5199, Tail::Knockdown},     // 3 func_800560A0
    {0x19999, int32_t(0xFFF5CCCD), 0x5199, Tail::Knockdown},     // 4 func_800561B0
    {0x4CCCC, int32_t(0xFFFC999A), 0x5199, Tail::Bounce},        // 5 func_80056C80
    {0x33333, int32_t(0xFFFD7334), 0x5199, Tail::Bounce},        // 6 func_80056D10
    {0x33333, int32_t(0xFFFC999A), 0x3666, Tail::Bounce},        // 7 func_80056DA0
    {0x4CCCC, int32_t(0xFFF93334), 0x6CCC, Tail::Bounce},        // 8 func_80056E30
    {0x70000, int32_t(0xFFF6A667), 0x7473, Tail::Bounce},        // 9 func_80056ECC
    {0x40000, int32_t(0xFFFBC000), 0x6CCC, Tail::Bounce},        // 10 func_800570B8
    {0x26666, int32_t(0xFFFAE667), 0x5F33, Tail::Bounce},        // 11 func_80056B74
    {0x40000, int32_t(0xFFFD7334), 0x6CCC, Tail::Bounce},        // 12 func_800576F0
    {0x2CCCC, int32_t(0xFFFAE667), 0x6CCC, Tail::Bounce},        // 13 func_800577C0
    {0x33333, int32_t(0xFFFC999A), 0x6CCC, Tail::Knockdown},     // 14 func_80057D08
    {0x33333, int32_t(0xFFFAE667), 0x8800, Tail::Knockdown},     // 15 func_80057D68
    {0x33333, int32_t(0xFFF93334), 0x6CCC, Tail::Bounce},        // 16 func_80059608
};

// The entry of kind 0.
inline void entry(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t airborne, int32_t index, int32_t pre) {
    // The qualifier is needed: inside this namespace an unqualified lookup would stop at this
    // three-number wrapper and not find the four-number one.
    reaction::entry(rdram, ctx, 0, airborne, index, pre);
}

// The flight of row `f` under whatever tick_hook is installed.
inline void fly(uint8_t* __restrict rdram, zrv_context* __restrict ctx, const Flight& f) { reaction::fly(rdram, ctx, f.vx, f.vy, f.g); }

// Clears tick_hook, flies row `row` and ends in its tail; never returns.
inline void flight(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int row) {
    // A hook left over from an earlier script would otherwise run during this flight. For the same
    // reason a script that wants its own hook can't go through here.
    MEM_W(GameProcess::tick_hook, current_process(rdram)) = 0;
    fly(rdram, ctx, kFlights[row]);
    // The row is a plain index, so a row inserted in the middle of the table would change both the
    // speeds and the landing of every routine that names a later number.
    if (kFlights[row].tail == Tail::Knockdown) {
        func_80058780(rdram, ctx);
    } else {
        func_800587C0(rdram, ctx);
    }
}

// func_8003F558 with the opponent's process as the current one.
inline void as_opponent(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    // The swap makes code that looks up the current process act on the opponent. The caller must
    // have entered its 0x20 frame first, because the own process is kept in that frame at 0x18
    // across the call.
    const gpr self = current_process(rdram);
    MEM_W(0x18, ctx->r29) = S32(self);
    MEM_W(0, process_current) = MEM_W(GameProcess::opponent_process, self);
    func_8003F558(rdram, ctx);
    // Without this restore, the steps that follow in the caller, such as the move_id write in
    // func_80055E6C, would land on the opponent.
    MEM_W(0, process_current) = MEM_W(0x18, ctx->r29);
}

// The steps after the entry of the two heavy flights 55FE8 and 560A0.
inline void heavy_steps(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    effect(rdram, ctx, 1);
    shake(rdram, ctx, 6, 6);
    func_8000527C(rdram, ctx);
    voice(rdram, ctx, 2);
    call1(rdram, ctx, func_8002A820, 14);
}

// The three throws that differ only by their row.
inline void throw_steps(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int row) {
    // The entry comes before the shake and the sounds here, with no airborne script, index 3 and
    // no step of its own before it.
    entry(rdram, ctx, 0, 3, 0);
    shake(rdram, ctx, 6, 6);
    voice(rdram, ctx, 2);
    func_8000527C(rdram, ctx);
    flight(rdram, ctx, row);
}

// The recoil on the spot after the entry: animation 28 at 4 ticks a frame,
// then the fighter's routine; never returns.
inline void recoil_on_the_spot(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    // Despite the name, the owner gets a speed of 0.8 (0xCCCC) while the animation plays. Callers
    // make their entry first, since none is made here.
    set_flags(rdram, 0x4);
    speed(rdram, ctx, 0xCCCC);
    ctx->r4 = 4;
    ctx->r5 = 28;
    func_8000D98C(rdram, ctx);
    owner_call(rdram, ctx, func_8004C13C);
}

using Frame = StackFrame<0x20, 0>;

}  // namespace

// ---- Flights (none returns) ----

ZRV_FUNC void func_80055E6C(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    // Unlike most flights, the sounds, the shake and the opponent's step come before the entry.
    // The move number 520 is written after as_opponent has restored the pointer, so it goes to the
    // fighter's own process.
    Frame::enter(rdram, ctx);
    voice(rdram, ctx, 2);
    func_8000527C(rdram, ctx);
    shake(rdram, ctx, 6, 6);
    as_opponent(rdram, ctx);
    MEM_HU(GameProcess::move_id, current_process(rdram)) = 520;
    entry(rdram, ctx, 0, 4, 0);
    set_action(rdram, 1558);
    flight(rdram, ctx, 0);
}

// Flies row 1, the one whose horizontal speed has the opposite sign to the rest, after two extra
// calls on the owner.
ZRV_FUNC void func_80055F38(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    Frame::enter(rdram, ctx);
    entry(rdram, ctx, 0, 1, 0);
    voice(rdram, ctx, 2);
    func_8000527C(rdram, ctx);
    shake(rdram, ctx, 6, 6);
    owner_call(rdram, ctx, func_8006D1CC);
    owner_call(rdram, ctx, func_8000E374);
    flight(rdram, ctx, 1);
}

// Flag 0x800 is already set when the entry runs, whereas func_800561B0 sets it only afterwards.
ZRV_FUNC void func_80055FE8(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    Frame::enter(rdram, ctx);
    set_flags(rdram, 0x800);
    entry(rdram, ctx, 0, 4, corner_push_entry);
    heavy_steps(rdram, ctx);
    flight(rdram, ctx, 2);
}

ZRV_FUNC void func_800560A0(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    Frame::enter(rdram, ctx);
    // The opponent's character decides the flag: 13 or 4 gives 0x1000, every other number gives
    // 0x800, and never both.
    const uint16_t foe = MEM_HU(GameObject::character, MEM_W(GameProcess::opponent, current_process(rdram)));
    set_flags(rdram, foe == 13 || foe == 4 ? 0x1000 : 0x800);
    // The corner push runs as part of the entry unless the process word at 0x440 holds exactly
    // 0xEDB00, in which case 0 is passed and the push is left out.
    entry(rdram, ctx, 0, 4, MEM_W(kProcSpecialMarker, current_process(rdram)) == 0xEDB00 ? 0 : corner_push_entry);
    heavy_steps(rdram, ctx);
    flight(rdram, ctx, 3);
}

// Row 4 holds the same numbers as row 3 but is kept apart, so either flight can be tuned alone.
// This one passes no corner push and sets action 1579 as well.
ZRV_FUNC void func_800561B0(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    Frame::enter(rdram, ctx);
    entry(rdram, ctx, 0, 4, 0);
    set_flags(rdram, 0x800);
    set_action(rdram, 1579);
    effect(rdram, ctx, 1);
    shake(rdram, ctx, 6, 6);
    func_8000527C(rdram, ctx);
    voice(rdram, ctx, 2);
    flight(rdram, ctx, 4);
}

ZRV_FUNC void func_80056C80(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    Frame::enter(rdram, ctx);
    throw_steps(rdram, ctx, 5);
}

ZRV_FUNC void func_80056D10(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    Frame::enter(rdram, ctx);
    throw_steps(rdram, ctx, 6);
}

ZRV_FUNC void func_80056DA0(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    Frame::enter(rdram, ctx);
    throw_steps(rdram, ctx, 7);
}

// Effect, sounds and shake come before the entry here, the reverse of throw_steps, and the corner
// push is passed along.
ZRV_FUNC void func_80056E30(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    Frame::enter(rdram, ctx);
    effect(rdram, ctx, 0);
    voice(rdram, ctx, 2);
    func_8000527C(rdram, ctx);
    shake(rdram, ctx, 6, 6);
    entry(rdram, ctx, 0, 1, corner_push_entry);
    flight(rdram, ctx, 8);
}

// The flight that wraps around the screen edges; a share of the health
// above 30 percent marks the owner with bit 0x800.
ZRV_FUNC void func_80056ECC(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    Frame::enter(rdram, ctx);
    // Shifting left by 16 keeps the fraction through the whole-number division. A combo damage of
    // 51 gives 3342336 / 166 = 20134, times 100 and shifted back is 30, so no flag; 52 gives 31
    // and sets it. The full 166 gives 100.
    const int32_t damage = int32_t(uint32_t(MEM_HU(GameProcess::combo_damage, current_process(rdram))) << 16);
    const int32_t share = ((damage / kFullHealth) * 100) >> 16;
    if (share > 30) {
        set_flags(rdram, 0x800);
    }
    MEM_HU(GameProcess::move_id, current_process(rdram)) = 261;
    effect(rdram, ctx, 0);
    voice(rdram, ctx, 2);
    func_8000527C(rdram, ctx);
    shake(rdram, ctx, 6, 6);
    entry(rdram, ctx, 0, 1, corner_push_entry);
    call1(rdram, ctx, func_80046EEC, camera_follows_opponent_entry);
    set_flags(rdram, 0x400);
    // The hook is stored as a game address, not a host pointer, and must stay the address of
    // func_80056FEC. It is installed after the entry and right before the flight.
    MEM_W(GameProcess::tick_hook, current_process(rdram)) = int32_t(0x80056FEC);
    // Calls fly() instead of flight(), which would clear the hook just installed. The tail of row
    // 9 is therefore not read, and the landing is named on the next line; a change of that tail
    // has to be made here too.
    fly(rdram, ctx, kFlights[9]);
    func_800587C0(rdram, ctx);
}

// The wrap-around flight's tick: once the owner has left the screen on the
// side it moves to, it reappears at the other edge and the hook goes.
ZRV_FUNC void func_80056FEC(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    // Needs no stack frame, as it only reads and writes fields through inline helpers. It returns
    // normally each tick, unlike the flights.
    const gpr p = current_process(rdram);
    const gpr o = current_owner(rdram);
    const int32_t v = MEM_W(GameObject::vel_x, o);
    // With no horizontal speed there is no side to leave by, so the hook stays installed and tries
    // again next tick.
    if (v == 0) {
        return;
    }
    const int16_t x = MEM_H(GameObject::pos_x, o);
    const int16_t camera = MEM_H(0, view_x);
    if (v < 0) {
        // The two branches fill the words so that one test serves both directions: the wrap is due
        // once "to" is no longer less than "from". With the camera at 100, a fighter moving left
        // wraps at x 100 or less and reappears at 419.
        MEM_W(kWrapFrom, p) = x;
        MEM_W(kWrapTo, p) = camera;
        MEM_W(kWrapAt, p) = camera + 319;
    } else {
        // Moving right swaps the roles: with the camera at 100 the wrap is due at x 419 or more,
        // and the fighter reappears at 100.
        MEM_W(kWrapTo, p) = x;
        MEM_W(kWrapFrom, p) = camera + 319;
        MEM_W(kWrapAt, p) = camera;
    }
    if (MEM_W(kWrapTo, p) < MEM_W(kWrapFrom, p)) {
        return;
    }
    MEM_H(GameObject::pos_x, o) = int16_t(MEM_W(kWrapAt, p));
    // Ends the hook after one wrap. If it kept running, the fighter now standing on the far edge
    // could be judged again on a later tick.
    MEM_W(kProcActiveHook, p) = 0;
    // Bit 0x400 was set by func_80056ECC for this flight; bit 0x20 goes with it.
    clear_flags(rdram, 0x20 | 0x400);
}

// The stronger shake, 8 and 8 against the 6 and 6 of the other flights, goes with row 10.
ZRV_FUNC void func_800570B8(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    Frame::enter(rdram, ctx);
    voice(rdram, ctx, 2);
    func_8000527C(rdram, ctx);
    shake(rdram, ctx, 8, 8);
    entry(rdram, ctx, 0, 1, 0);
    flight(rdram, ctx, 10);
}

// Also the airborne script that func_80056A44 and func_80056AD0 pass to their entries by address.
// It makes no entry call itself and runs the corner push directly with threshold 2.
ZRV_FUNC void func_80056B74(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    Frame::enter(rdram, ctx);
    func_80005254(rdram, ctx);
    func_80005434(rdram, ctx);
    set_action(rdram, 1561);
    as_opponent(rdram, ctx);
    call1(rdram, ctx, func_80056C24, 2);
    flight(rdram, ctx, 11);
}

// Makes no entry call, so whatever state the caller left in the process, apart from tick_hook,
// carries into the flight.
ZRV_FUNC void func_800576F0(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    Frame::enter(rdram, ctx);
    voice(rdram, ctx, 2);
    func_8000527C(rdram, ctx);
    shake(rdram, ctx, 6, 6);
    flight(rdram, ctx, 12);
}

// Adds two sounds in front of func_800577C0, which never comes back; that is why neither routine
// has a matching Frame::leave.
ZRV_FUNC void func_80057790(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    Frame::enter(rdram, ctx);
    func_80005254(rdram, ctx);
    voice(rdram, ctx, 6);
    func_800577C0(rdram, ctx);
}

ZRV_FUNC void func_800577C0(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    Frame::enter(rdram, ctx);
    flight(rdram, ctx, 13);
}

// A bare flight without sound, shake or entry. Row 14 rises at 3.4 against a pull of 0.425, so
// eight ticks' worth of pull cancel the rise.
ZRV_FUNC void func_80057D08(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    Frame::enter(rdram, ctx);
    flight(rdram, ctx, 14);
}

// The same horizontal speed as func_80057D08, but a faster rise of 5.1 and a harder pull of
// 0.53125.
ZRV_FUNC void func_80057D68(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    Frame::enter(rdram, ctx);
    flight(rdram, ctx, 15);
}

// Shares flag 0x800 and the func_8002A820 call with the heavier flights, but has no shake and no
// entry of its own.
ZRV_FUNC void func_80059608(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    Frame::enter(rdram, ctx);
    effect(rdram, ctx, 4);
    set_flags(rdram, 0x800);
    call1(rdram, ctx, func_8002A820, 14);
    flight(rdram, ctx, 16);
}

// ---- Floor reactions (none returns) ----

ZRV_FUNC void func_80055D6C(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    Frame::enter(rdram, ctx);
    entry(rdram, ctx, int32_t(0x80057768), 1, corner_push_entry);
    func_8000522C(rdram, ctx);
    voice(rdram, ctx, 6);
    speed(rdram, ctx, 0x26666);
    func_8006CE9C(rdram, ctx);
    // The result of func_8006CE9C picks the animation and is read before another call can replace
    // r2: 108 gives animation 7, 109 gives 29.
    ctx->r5 = S32(ctx->r2) < 109 ? 7 : 29;
    ctx->r4 = 3;
    func_8000D98C(rdram, ctx);
    owner_call(rdram, ctx, func_8003DB54);
    // Only a computer fighter is restarted on another script; a player goes on to the fighter's
    // own routine. The return keeps the two endings apart.
    if (computer_controlled(rdram, ctx)) {
        restart_current_process(rdram, ctx, int32_t(0x80060ADC));
        return;
    }
    owner_call(rdram, ctx, func_8004C13C);
}

// The common ending of func_80056590 and func_800565C8 as well as a script of its own, so a change
// here alters all three.
ZRV_FUNC void func_800565F0(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    Frame::enter(rdram, ctx);
    effect(rdram, ctx, 4);
    voice(rdram, ctx, 6);
    shake(rdram, ctx, 4, 4);
    entry(rdram, ctx, airborne_a_entry, 1, 0);
    recoil_on_the_spot(rdram, ctx);
}

// Starts effect 4 twice, and func_800565F0 starts it once more, so it is requested three times in
// total.
ZRV_FUNC void func_80056590(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    Frame::enter(rdram, ctx);
    effect(rdram, ctx, 4);
    effect(rdram, ctx, 4);
    func_800053E4(rdram, ctx);
    func_800565F0(rdram, ctx);
}

ZRV_FUNC void func_800565C8(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    Frame::enter(rdram, ctx);
    func_80005254(rdram, ctx);
    func_800565F0(rdram, ctx);
}

// Like func_800565F0 but without effect 4, and with the func_80005254 call after the entry instead
// of ahead of everything.
ZRV_FUNC void func_80056684(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    Frame::enter(rdram, ctx);
    voice(rdram, ctx, 6);
    shake(rdram, ctx, 4, 4);
    entry(rdram, ctx, airborne_a_entry, 1, 0);
    func_80005254(rdram, ctx);
    recoil_on_the_spot(rdram, ctx);
}

// Passes no airborne script to the entry, so it sets the owner on the floor itself before the
// crumple restarts the process.
ZRV_FUNC void func_80056718(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    Frame::enter(rdram, ctx);
    entry(rdram, ctx, 0, 1, 0);
    func_800052F4(rdram, ctx);
    voice(rdram, ctx, 6);
    MEM_H(GameObject::pos_y, current_owner(rdram)) = MEM_H(GameProcess::floor, current_process(rdram));
    restart_current_process(rdram, ctx, int32_t(0x80056814));
}

// The counterpart of func_80056718: an airborne script is passed to the entry, and the height is
// left alone.
ZRV_FUNC void func_8005679C(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    Frame::enter(rdram, ctx);
    entry(rdram, ctx, airborne_a_entry, 1, 0);
    func_800052F4(rdram, ctx);
    voice(rdram, ctx, 5);
    restart_current_process(rdram, ctx, int32_t(0x80056814));
}

// The crumple: a computer fighter hands over, a player gets up.
ZRV_FUNC void func_80056814(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    // Reached by restart from the two routines above, so it relies on what they stored in the
    // process and owner, not on registers or stack.
    Frame::enter(rdram, ctx);
    ctx->r4 = 5;
    ctx->r5 = 31;
    func_8000D98C(rdram, ctx);
    func_80058BA0(rdram, ctx);
    if (computer_controlled(rdram, ctx)) {
        call1(rdram, ctx, func_800682A0, 4);
        return;
    }
    call1(rdram, ctx, func_8000DB98, 4);
    func_80058B18(rdram, ctx);
    call1(rdram, ctx, func_800587FC, 34);
}

ZRV_FUNC void func_800568B4(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    Frame::enter(rdram, ctx);
    func_80005254(rdram, ctx);
    call1(rdram, ctx, func_80055154, 8);
    // The index comes from func_80055154 and is still in r2; a call placed between the two would
    // change which index the entry gets.
    entry(rdram, ctx, airborne_a_entry, S32(ctx->r2), 0);
    set_flags(rdram, 0x800);
    set_action(rdram, 1287);
    func_80056960(rdram, ctx);
}

// The plain way into func_80056960, with a fixed index of 1 and neither the flag nor the action of
// func_800568B4.
ZRV_FUNC void func_80056920(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    Frame::enter(rdram, ctx);
    func_80005254(rdram, ctx);
    entry(rdram, ctx, airborne_a_entry, 1, 0);
    func_80056960(rdram, ctx);
}

// The fall and rise: a short flight, the impact, then a player gets up and
// a computer fighter hands over.
ZRV_FUNC void func_80056960(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    Frame::enter(rdram, ctx);
    voice(rdram, ctx, 6);
    effect(rdram, ctx, 2);
    // Done by hand because this flight bypasses flight().
    MEM_W(GameProcess::tick_hook, current_process(rdram)) = 0;
    // The numbers stand here instead of in the table. The tail only completes the struct: fly()
    // doesn't look at it, and the landing is the call below. The rise of 6.8 against 0.425 is
    // cancelled by 16 ticks' worth of pull.
    fly(rdram, ctx, {0x26666, int32_t(0xFFF93334), 0x6CCC, Tail::Knockdown});
    func_80058BA0(rdram, ctx);
    call1(rdram, ctx, func_8000D12C, 30);
    if (computer_controlled(rdram, ctx)) {
        call1(rdram, ctx, func_800682A0, 3);
        return;
    }
    call1(rdram, ctx, func_8000DB98, 5);
    call1(rdram, ctx, func_8005A88C, 4);
    call1(rdram, ctx, func_800587FC, 33);
}

ZRV_FUNC void func_80056A44(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    Frame::enter(rdram, ctx);
    func_8006C740(rdram, ctx);
    // The first address is func_80056B74 above, which serves as the airborne version of this hit;
    // the last is the step run with the entry.
    entry(rdram, ctx, int32_t(0x80056B74), 1, int32_t(0x80057210));
    voice(rdram, ctx, 6);
    func_8000522C(rdram, ctx);
    call1(rdram, ctx, func_8006C568, S32(current_process(rdram)));
    effect(rdram, ctx, 3);
    set_action(rdram, 1289);
    ctx->r4 = 3;
    ctx->r5 = 28;
    func_8000D98C(rdram, ctx);
    owner_call(rdram, ctx, func_8004C13C);
}

ZRV_FUNC void func_80056AD0(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    Frame::enter(rdram, ctx);
    func_8006C740(rdram, ctx);
    entry(rdram, ctx, int32_t(0x80056B74), 1, int32_t(0x80057234));
    voice(rdram, ctx, 6);
    func_800052F4(rdram, ctx);
    call1(rdram, ctx, func_8006C568, S32(current_process(rdram)));
    set_action(rdram, 1289);
    func_8006D038(rdram, ctx);
    // Only the exact value 0x4000 from func_8006D038 selects animation 29; anything else plays 7.
    ctx->r5 = ctx->r2 == 0x4000 ? 29 : 7;
    ctx->r4 = 3;
    func_8000D98C(rdram, ctx);
    owner_call(rdram, ctx, func_8004C13C);
}
