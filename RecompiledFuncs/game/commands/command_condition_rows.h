/*
 * Holds the condition tables as X-macro lists, together with the small constexpr vocabulary their
 * rows are written in. A window or gate row becomes a function that loads its constants into r4
 * (and r5) and calls its base condition. A test row becomes a static array of Step values that
 * run_row walks through passes(), stopping at the first failure. When every test has passed, the
 * row's Tail gives the answer in r2, either yes directly or whatever the tail function leaves
 * there.
 */
#pragma once
// The command conditions that are rows of one table each: the distance
// windows, the gate entries of the character change, and the conditions
// made of a list of tests taken in order (the first failing one answers
// 0x4000), ended by yes or by the answer of another condition. Each row is
// expanded into its own translated function (command_conditions.cpp).
#include <cstdint>

#include "recompiled/funcs.h"

namespace recompiled::game::conditions {

// Selects the case that passes() runs for a step. A value without a case there falls out of the
// switch and counts as a failed test, so a new check needs its case in passes() as well as a
// helper below.
enum class Check : uint8_t {
    // The count is read through the opponent link of the current process. With a = 0 the test
    // passes only while the count is zero.
    kComboAtMost,      // the opponent process's combo count (u16 +0x408) <= a
    kActionNot,        // its action code (u16 +0x3F6) != a
    // The comparison is signed and the limit itself passes: with b = 96, 95 frames fail and 96
    // pass.
    kSince,            // func_8006D7E0 (pair a, own) >= b frames
    // Only an owner whose id is 2 selects b; any other id uses a.
    kNoProcess,        // func_8005A614 finds no id a (side 1) / b (side 2)
    kOpponentFlag,     // func_8006CD14 gives yes
    // Passes on any answer other than 0x8000, while the tests that need a yes demand exactly
    // 0x8000.
    kOpponentOffWall,  // func_80061A7C does not give yes
    kOwnOffWall,       // func_80061B2C does not give yes
    kNotCharacter,     // func_80061654 does not give yes
    // The call refreshes the two wall distances, so it has to come before the reads. A word of
    // 0xFFFFFFF0 has the low halfword -16 here and fails a limit of 76.
    kWallsSigned,      // func_8006CB44, then both low halfwords (s16) >= a
    // The same refresh, but the full words compare as unsigned: 0xFFFFFFF0 is a huge number here
    // and passes a limit of 102. The two wall checks are therefore not interchangeable.
    kWallsUnsigned,    // func_8006CB44, then both words (u32) >= a
    // Signed comparison with the limit included: with a = 129, a distance of 129 passes and 128
    // fails.
    kDistanceAtLeast,  // d >= a
    // The limit is excluded: with a = 90, a distance of 89 passes and 90 fails.
    kDistanceBelow,    // d < a
    kButtons,          // func_8004EA64 (own, a, a) gives yes
    // The 0x4000 is an argument passed in r5 here, not the "no" answer that has the same value.
    kCrouch,           // func_8003E13C (current process, 0x4000) gives yes
    // Needs exactly 0x8000. func_80051CDC asks the same function but turns away only 0x4000, so
    // the two differ for any other answer.
    kFlag,             // func_80051D18 gives yes
};

// One test of a row. It stays a plain constexpr aggregate so that a row can expand into a static
// constexpr array; the meaning of a and b depends on check.
struct Step {
    Check check;
    // Limit, code, id, button set or pair address. An address such as 0x80156A38 is cast to
    // int32_t before it goes into r4, so it arrives there as a negative value.
    uint32_t a;
    // Read only by kSince, as a signed frame count, and by kNoProcess, as the id for side 2; the
    // other helpers leave it 0.
    uint32_t b;
};

// What answers once every test passed: yes (no function), or the function
// called with a0/a1 when it takes them.
struct Tail {
    // May itself be a row. func_80051654 first wants 64 frames, then hands over to func_800516A0,
    // which tests the flag and goes on to func_800509E4 for the window 25 to 57 and at last the
    // winner code. run_row leaves r2 as the function set it.
    zrv_func_t* f;
    // When false, r4 and r5 keep whatever the tests left in them, so the function must not depend
    // on them.
    bool args;
    // The window conditions narrow both bounds to int16_t, so bounds for them must lie within
    // -32768 to 32767.
    int32_t a0;
    int32_t a1;
};

inline constexpr Tail kYesTail{nullptr, false, 0, 0};
// For functions that load their own arguments, such as func_800509E4, or read none, such as
// func_80050B74. func_80050AE0 and func_80051878 take their window from r4/r5 and need the
// overload with bounds.
constexpr Tail then(zrv_func_t* f) { return {f, false, 0, 0}; }
// The bounds are loaded after the tests, since tests such as buttons() overwrite r4 and r5. In
// func_800512BC, buttons(12) leaves the owner and 12 there, then 89 and 128 replace them;
// distances 89 and 128 are both inside, 88 and 129 outside.
constexpr Tail then(zrv_func_t* f, int32_t a0, int32_t a1) { return {f, true, a0, a1}; }

constexpr Step combo_at_most(uint32_t n) { return {Check::kComboAtMost, n, 0}; }
constexpr Step action_not(uint32_t code) { return {Check::kActionNot, code, 0}; }
// Steps can be stacked, and all of them must hold: func_80051D3C wants 64 frames on one pair and
// 40 on another.
constexpr Step since(uint32_t pair, uint32_t frames) { return {Check::kSince, pair, frames}; }
// Giving the same id twice, as in no_process(0x206, 0x206), makes the test independent of the
// side.
constexpr Step no_process(uint32_t side1, uint32_t side2) { return {Check::kNoProcess, side1, side2}; }
constexpr Step opponent_flag() { return {Check::kOpponentFlag, 0, 0}; }
constexpr Step opponent_off_wall() { return {Check::kOpponentOffWall, 0, 0}; }
constexpr Step own_off_wall() { return {Check::kOwnOffWall, 0, 0}; }
constexpr Step not_character() { return {Check::kNotCharacter, 0, 0}; }
// Its place in a row matters because it refreshes the wall distances: in func_80050D70 an opponent
// action of 0x610 ends the row before that happens.
constexpr Step walls_signed(uint32_t n) { return {Check::kWallsSigned, n, 0}; }
constexpr Step walls_unsigned(uint32_t n) { return {Check::kWallsUnsigned, n, 0}; }
constexpr Step distance_at_least(uint32_t n) { return {Check::kDistanceAtLeast, n, 0}; }
constexpr Step distance_below(uint32_t n) { return {Check::kDistanceBelow, n, 0}; }
// The set goes into both r5 and r6, with the current owner in r4.
constexpr Step buttons(uint32_t set) { return {Check::kButtons, set, 0}; }
constexpr Step crouch() { return {Check::kCrouch, 0, 0}; }
constexpr Step flag() { return {Check::kFlag, 0, 0}; }

}  // namespace recompiled::game::conditions

// Window conditions: name, base condition, smallest and largest distance.
#define ZRV_WINDOW_CONDITIONS(X)                  \
    X(func_8005099C, func_80050AE0, 153, 204)     \
    X(func_800509C0, func_80050AE0, 204, 243)     \
    X(func_800509E4, func_80050AE0, 25, 57)       \
    X(func_80050A08, func_80050AE0, 192, 268)     \
    X(func_80050A2C, func_80050AE0, 76, 102)      \
    X(func_80050A50, func_80050AE0, 128, 179)     \
    X(func_80050A74, func_80050AE0, 128, 179)     \
    X(func_80050A98, func_80050AE0, 115, 160)     \
    X(func_80050ABC, func_80050AE0, 102, 140)     \
    X(func_80050D28, func_80050AE0, 102, 179)     \
    X(func_80050D4C, func_80050AE0, 38, 64)       \
    X(func_80051354, func_80050AE0, 166, 256)     \
    X(func_8005159C, func_80050AE0, 25, 89)       \
    X(func_8005160C, func_80050AE0, 64, 115)      \
    X(func_80051630, func_80050AE0, 166, 256)     \
    X(func_80051EEC, func_80050AE0, 76, 115)      \
    X(func_80051FB4, func_80050AE0, 38, 64)       \
    X(func_80051FD8, func_80050AE0, 76, 153)      \
    X(func_80051FFC, func_80050AE0, 0, 102)       \
    X(func_80052020, func_80050AE0, 0, 76)        \
    X(func_80051578, func_80051878, 70, 96)       \
    X(func_800517C0, func_80051878, 70, 115)      \
    X(func_800517E4, func_80051878, 128, 268)     \
    X(func_80051854, func_80051878, 140, 153)     \
    X(func_80051F10, func_80051878, 57, 89)

// Gate entries of the character change: name, the constant in a0 that
// func_80050834 does not read.
#define ZRV_GATE_CONDITIONS(X) \
    X(func_80050514, 13)       \
    X(func_80050534, 14)       \
    X(func_80050554, 22)       \
    X(func_80050574, 26)       \
    X(func_80050594, 11)       \
    X(func_800505B4, 9)        \
    X(func_800505D4, 7)        \
    X(func_800505F4, 5)        \
    X(func_80050614, 10)       \
    X(func_80050634, 3)        \
    X(func_80050654, 8)        \
    X(func_80050674, 0)        \
    X(func_80050694, 2)        \
    X(func_800506B4, 4)        \
    X(func_800506D4, 6)        \
    X(func_800506F4, 15)       \
    X(func_80050714, 19)       \
    X(func_80050734, 23)       \
    X(func_80050754, 20)       \
    X(func_80050774, 21)       \
    X(func_80050794, 17)       \
    X(func_800507B4, 24)       \
    X(func_800507D4, 25)       \
    X(func_800507F4, 16)       \
    X(func_80050814, 18)

// Conditions of distance, buttons and the winner code: name, tail, tests.
#define ZRV_DISTANCE_ROWS(X)                                                  \
    X(func_80050E88, kYesTail, distance_at_least(129))                        \
    X(func_800512BC, then(func_80050AE0, 89, 128), buttons(12))               \
    X(func_80051308, then(func_80050AE0, 166, 256), buttons(12))              \
    X(func_800513E0, then(func_800509E4), walls_unsigned(102))                \
    X(func_80051438, then(func_80050B74), buttons(12))                        \
    X(func_8005153C, then(func_80050AE0, 76, 179), opponent_off_wall())       \
    X(func_800515C0, then(func_800509E4), buttons(12))                        \
    X(func_800516A0, then(func_800509E4), flag())                             \
    X(func_800519E8, then(func_80051BAC), distance_at_least(153))             \
    X(func_80051A48, then(func_80051BAC), distance_at_least(192))             \
    X(func_80051AA8, then(func_80051BAC), distance_at_least(166))             \
    X(func_80051B08, then(func_80051BAC), distance_at_least(128))             \
    X(func_80051B68, then(func_80051BAC), crouch())                           \
    X(func_80051C14, then(func_80051BAC), distance_below(90))                 \
    X(func_80051EA0, then(func_80051BAC), buttons(4))

// Conditions on the opponent's main process and on other processes.
#define ZRV_OPPONENT_ROWS(X)                                                                          \
    X(func_800508EC, kYesTail, action_not(0x623))                                                     \
    X(func_8005091C, kYesTail, combo_at_most(3), action_not(0x50B))                                   \
    X(func_8005095C, kYesTail, combo_at_most(1), action_not(0x616))                                   \
    X(func_80050C88, kYesTail, combo_at_most(3))                                                      \
    X(func_80050E24, kYesTail, combo_at_most(1), action_not(0x60C), action_not(0x60B),                \
      action_not(0x617), action_not(0x600), action_not(0x509))                                        \
    X(func_8005105C, kYesTail, action_not(0x503))                                                     \
    X(func_800510E4, kYesTail, combo_at_most(2), not_character())                                     \
    X(func_80051138, kYesTail, combo_at_most(1), no_process(0x204, 0x205), no_process(0x707, 0x807), \
      action_not(0x509))                                                                              \
    X(func_80051DA0, kYesTail, action_not(0x60C))                                                     \
    X(func_80051E20, kYesTail, no_process(0x206, 0x206), no_process(0x207, 0x207), combo_at_most(2),  \
      action_not(0x617))                                                                              \
    X(func_80051F34, kYesTail, action_not(0x62B), combo_at_most(2))                                   \
    X(func_80051F74, kYesTail, action_not(0x62B), combo_at_most(2))                                   \
    X(func_800523BC, kYesTail, opponent_flag())                                                       \
    X(func_800524EC, kYesTail, combo_at_most(0))

// Cooldowns: frames since a side's stamp, with the opponent's state or a
// window.
#define ZRV_COOLDOWN_ROWS(X)                                                                              \
    X(func_80050B9C, kYesTail, combo_at_most(0), since(0x80156A38, 256), action_not(0x610))               \
    X(func_80050C0C, kYesTail, no_process(0x128, 0x129), since(0x80156A94, 208))                          \
    X(func_80050CB8, kYesTail, combo_at_most(0), since(0x80156A38, 256), action_not(0x400))               \
    X(func_80050D70, kYesTail, action_not(0x610), walls_signed(76), since(0x80156ABC, 192),              \
      combo_at_most(1))                                                                                   \
    X(func_80050ED0, kYesTail, since(0x8012C668, 96))                                                     \
    X(func_80050F10, kYesTail, since(0x8012C668, 64))                                                     \
    X(func_80050F50, then(func_800509E4), since(0x80257758, 128))                                         \
    X(func_80050F9C, then(func_800509E4), since(0x80257738, 256))                                         \
    X(func_80050FE8, kYesTail, since(0x80257738, 56), opponent_flag(), action_not(0x633))                 \
    X(func_8005108C, kYesTail, action_not(0x600), since(0x80257758, 128))                                 \
    X(func_800511FC, kYesTail, since(0x80156A84, 128))                                                    \
    X(func_8005123C, kYesTail, since(0x80156BE8, 56))                                                     \
    X(func_8005127C, kYesTail, since(0x80257738, 64))                                                     \
    X(func_80051378, then(func_800509E4), since(0x80257740, 64), own_off_wall())                          \
    X(func_80051654, then(func_800516A0), since(0x80257738, 64))                                          \
    X(func_800516DC, then(func_800509E4), since(0x80257750, 64))                                          \
    X(func_80051728, then(func_800509E4), since(0x80257740, 64))                                          \
    X(func_80051774, then(func_80050AE0, 128, 179), since(0x80257758, 64))                                \
    X(func_80051808, then(func_80051878, 89, 128), since(0x80257738, 64))                                 \
    X(func_80051D3C, kYesTail, since(0x80156BE8, 64), since(0x80156AAC, 40))                              \
    X(func_80052110, kYesTail, combo_at_most(2), action_not(0x607), since(0x80156AAC, 48),               \
      since(0x80156A58, 80))                                                                              \
    X(func_800521A4, kYesTail, since(0x80156AAC, 32))                                                     \
    X(func_800521E4, kYesTail, since(0x80156AAC, 32))                                                     \
    X(func_80052224, kYesTail, combo_at_most(4), since(0x80156B10, 128))                                  \
    X(func_8005227C, kYesTail, since(0x80156AAC, 32), since(0x80257758, 40))                              \
    X(func_800522E0, kYesTail, since(0x80156AAC, 32), since(0x80257738, 40))                              \
    X(func_80052344, kYesTail, combo_at_most(2), since(0x80156AAC, 32), since(0x80156AB4, 32))            \
    X(func_800523DC, kYesTail, since(0x80156A9C, 128))                                                    \
    X(func_8005241C, kYesTail, combo_at_most(4), since(0x80156A94, 32))                                   \
    X(func_80052474, kYesTail, action_not(0x60C), action_not(0x509), action_not(0x600), combo_at_most(1), \
      since(0x80156AAC, 32))                                                                              \
    X(func_80052518, kYesTail, action_not(0x509), action_not(0x600), since(0x80156AAC, 48))               \
    X(func_80052574, kYesTail, action_not(0x509), action_not(0x600), since(0x80156AAC, 48))               \
    X(func_800525D0, kYesTail, since(0x80156AAC, 48), since(0x80156AA4, 96), combo_at_most(4))            \
    X(func_80052650, kYesTail, since(0x80156ACC, 80))
