// The command conditions: every row of the window, gate and test tables
// checked from the same rows at the edges of its windows and thresholds
// (min - 1, min, max, max + 1; n - 1 and n frames), with its calls in order
// and the first failing test deciding, for both sides; the hand-written
// base conditions by their own cases; and one property over all of them:
// v0 is 0x8000 or 0x4000 and guest memory is left as it was, but for what
// a row writes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "call.h"
#include "fakes.h"
#include "game/commands/command_condition_rows.h"
#include "process_search_fake.h"
#include "records.h"
#include "recompiled/funcs.h"

using namespace kit;
using namespace recompiled::game::conditions;

namespace {

// Puts guest memory into a state in which a condition passes, changes one thing and compares v0
// and the recorded calls with what the tables predict. needs_of() follows a row through its tail
// calls to find the distance, winner code and flag it depends on, and fixture() builds the state
// for a side and a distance. The faked callees work out their answers from that same memory, apart
// from the two wall answers, which are globals that fixture() resets. fixture() runs again before
// each change, so none carries over into the next.
constexpr uint32_t kCommand = 0x8012D328 + 0x450 * 2;
constexpr uint32_t kOppMain = 0x8012D328 + 0x450 * 3;
constexpr uint32_t kOwn = 0x80390000;
constexpr uint32_t kOpp = 0x80391000;
// The clock is a halfword and wraps at 0x10000, so ages in frames are differences modulo 0x10000.
constexpr uint32_t kClock = 0x8012C6A4;
constexpr uint32_t kWinner = 0x802576A8;
constexpr uint32_t kFlag = 0x80156A34;
constexpr uint32_t kLeft = 0x802576EC, kRight = 0x802576F0;
// Player 1's halfword is the higher of the two. In the stamp pairs it is the other way round: side
// 1 has the first halfword and side 2 the one at +2.
constexpr uint32_t kButtons1 = 0x8014C376, kButtons2 = 0x8014C374;
constexpr uint32_t kYes = 0x8000, kNo = 0x4000;
// The opponent stays at this x while distance() moves the own fighter, so the distances to the
// walls do not change with d.
constexpr int16_t kOppX = 500;

// These answers are set directly because the two wall callees are not computed from positions
// here. Moving a fighter or a wall in memory does not change them.
uint32_t g_opponent_near_wall = kNo;  // v0 of func_80061A7C
uint32_t g_own_near_wall = kNo;       // v0 of func_80061B2C

uint32_t current(uint8_t* rdram) { return zrv::mem_wu(rdram, addr::kProcessCurrent); }

}  // namespace

// The callees as their texts have them.
extern "C" void func_8006D7E0(uint8_t* rdram, zrv_context* ctx) {
    fakes().enter("func_8006D7E0", rdram, ctx);
    // a0 is the address of a stamp pair and a1 a fighter's object, whose side picks the halfword.
    const uint32_t at = uint32_t(ctx->r4) + (zrv::mem_hu(rdram, uint32_t(ctx->r5) + 0x30) == 2 ? 2 : 0);
    const uint16_t stamp = zrv::mem_hu(rdram, at);
    fakes().leave("func_8006D7E0", ctx);
    // A stamp of 0 means none was taken and counts as 0x780 (1920) frames. Otherwise the cast
    // keeps the difference right across the wrap: clock 7 and stamp 0xFFD7 give 48.
    ctx->r2 = stamp == 0 ? 0x780 : uint16_t(zrv::mem_hu(rdram, kClock) - stamp);
}

extern "C" void func_8006CB44(uint8_t* rdram, zrv_context* ctx) {
    fakes().enter("func_8006CB44", rdram, ctx);
    const uint32_t k = current(rdram);
    const int32_t x = zrv::mem_h(rdram, zrv::mem_wu(rdram, k + 0x3BC) + 0x14);
    // Computed as a 32-bit value from signed halfwords, so it may exceed 32767. With the opponent
    // at 500 and the fixture's walls at 0 and 1000 the words become 500 and |1000 - 500 + 319| =
    // 819.
    zrv::mem_wu(rdram, k + 0x434) = uint32_t(std::abs(x - zrv::mem_h(rdram, kLeft)));
    zrv::mem_wu(rdram, k + 0x438) = uint32_t(std::abs(zrv::mem_h(rdram, kRight) - x + 319));
    fakes().leave("func_8006CB44", ctx);
}

extern "C" void func_8006CD14(uint8_t* rdram, zrv_context* ctx) {
    fakes().enter("func_8006CD14", rdram, ctx);
    const uint32_t p = zrv::mem_wu(rdram, current(rdram) + 0x3C0);
    // Bit 0 alone decides; 0x0002 counts as clear.
    const bool set = (zrv::mem_hu(rdram, p + 0x3FA) & 1) != 0;
    fakes().leave("func_8006CD14", ctx);
    ctx->r2 = set ? kYes : kNo;
}

extern "C" void func_80061654(uint8_t* rdram, zrv_context* ctx) {
    fakes().enter("func_80061654", rdram, ctx);
    // The opponent is found through the current process, so the character follows whichever object
    // that process is linked to.
    const uint32_t ch = zrv::mem_hu(rdram, zrv::mem_wu(rdram, current(rdram) + 0x3BC) + 0x38);
    fakes().leave("func_80061654", ctx);
    ctx->r2 = ch == 30 || ch == 31 ? kYes : kNo;
}

extern "C" void func_80061A7C(uint8_t* rdram, zrv_context* ctx) {
    fakes().enter("func_80061A7C", rdram, ctx);
    fakes().leave("func_80061A7C", ctx);
    // A yes means near the wall, so a row that wants the fighter off the wall passes on a no.
    ctx->r2 = g_opponent_near_wall;
}

extern "C" void func_80061B2C(uint8_t* rdram, zrv_context* ctx) {
    fakes().enter("func_80061B2C", rdram, ctx);
    fakes().leave("func_80061B2C", ctx);
    ctx->r2 = g_own_near_wall;
}

extern "C" void func_8004EA64(uint8_t* rdram, zrv_context* ctx) {
    fakes().enter("func_8004EA64", rdram, ctx);
    const uint32_t object = uint32_t(ctx->r4);
    // a1 is the set wanted of player 1 and a2 the set wanted of player 2; the object word decides
    // which one counts.
    const uint32_t set = (object == zrv::mem_wu(rdram, addr::kPlayer2Object) ? uint32_t(ctx->r6) : uint32_t(ctx->r5)) & 0xFFFF;
    const uint32_t held =
        zrv::mem_hu(rdram, object == zrv::mem_wu(rdram, addr::kPlayer1Object) ? kButtons1 : kButtons2) & 0xFC;
    fakes().leave("func_8004EA64", ctx);
    // An exact match within 0xFC: one button more is a no, while bits outside the mask, such as
    // 0x4000, do not matter.
    ctx->r2 = held == set ? kYes : kNo;
}

extern "C" void func_8003E13C(uint8_t* rdram, zrv_context* ctx) {
    fakes().enter("func_8003E13C", rdram, ctx);
    // The buttons are reached through the pointer at +0x3B8 of the process, and one common bit
    // with a1 is enough, unlike the exact test above.
    const uint32_t held = zrv::mem_hu(rdram, zrv::mem_wu(rdram, uint32_t(ctx->r4) + 0x3B8)) & uint32_t(ctx->r5) & 0xFFFF;
    fakes().leave("func_8003E13C", ctx);
    ctx->r2 = held != 0 ? kYes : kNo;
}

extern "C" void func_80051D18(uint8_t* rdram, zrv_context* ctx) {
    fakes().enter("func_80051D18", rdram, ctx);
    fakes().leave("func_80051D18", ctx);
    ctx->r2 = zrv::mem_hu(rdram, kFlag) != 0 ? kYes : kNo;
}

namespace {

// One table row as data: the function under test, the tests it makes in order, and the function it
// hands over to when they all pass.
struct Row {
    std::string name;
    zrv_func_t* f;
    Tail tail;
    std::vector<Step> steps;
};
// A distance window, min and max included, together with the base function that does the
// comparing.
struct Window {
    std::string name;
    zrv_func_t* f;
    zrv_func_t* base;
    int min, max;
};
struct Gate {
    std::string name;
    zrv_func_t* f;
};

// #name turns the function's name into the text shown on a failure, while name itself is the
// pointer to call. X is undefined after each table because the next one has other columns.
#define X(name, tail, ...) Row{#name, name, tail, {__VA_ARGS__}},
const std::vector<Row> kRows = {ZRV_DISTANCE_ROWS(X) ZRV_OPPONENT_ROWS(X) ZRV_COOLDOWN_ROWS(X)};
#undef X
#define X(name, base, min, max) Window{#name, name, base, min, max},
const std::vector<Window> kWindows = {ZRV_WINDOW_CONDITIONS(X)};
#undef X
// The constant is dropped, as the gates are all held to the same answers.
#define X(name, constant) Gate{#name, name},
const std::vector<Gate> kGates = {ZRV_GATE_CONDITIONS(X)};
#undef X

// What a row needs beyond its own tests, from its tail down.
struct Needs {
    // Both ends are included. 2000 stands for no upper limit, and the test of the upper edge
    // relies on that.
    int lo = 0, hi = 2000;     // the distance
    bool winner = false;       // the winner code 3
    bool flag = false;         // the hand-over flag (via func_80051D18)
    bool side_stamp = false;   // the side's halfword of 0x80257748 clear
    std::vector<std::string> tail_calls;
};

// Gives nullptr for tests that read guest memory themselves, such as combo, action code and
// distance; these leave no trace in the recorded calls.
const char* call_of(Check t) {
    switch (t) {
        case Check::kSince: return "func_8006D7E0";
        case Check::kNoProcess: return "func_8005A614";
        case Check::kOpponentFlag: return "func_8006CD14";
        case Check::kOpponentOffWall: return "func_80061A7C";
        case Check::kOwnOffWall: return "func_80061B2C";
        case Check::kNotCharacter: return "func_80061654";
        // Both wall tests ask the same callee and differ only in how they compare the words it
        // wrote.
        case Check::kWallsSigned:
        case Check::kWallsUnsigned: return "func_8006CB44";
        case Check::kButtons: return "func_8004EA64";
        case Check::kCrouch: return "func_8003E13C";
        case Check::kFlag: return "func_80051D18";
        default: return nullptr;
    }
}

// The calls expected of the first n tests, in order. With n = i + 1 this is what a row that fails
// at test i may have called.
std::vector<std::string> calls_of(const std::vector<Step>& steps, size_t n) {
    std::vector<std::string> out;
    for (size_t i = 0; i < n && i < steps.size(); ++i) {
        if (const char* c = call_of(steps[i].check)) {
            out.push_back(c);
        }
    }
    return out;
}

// Narrows the range to what all distance tests allow together. The upper test is strict, so "below
// 58" becomes hi = 57.
void add_steps(Needs& n, const std::vector<Step>& steps) {
    for (const Step& s : steps) {
        if (s.check == Check::kDistanceAtLeast) {
            n.lo = std::max(n.lo, int(s.a));
        } else if (s.check == Check::kDistanceBelow) {
            n.hi = std::min(n.hi, int(s.a) - 1);
        }
    }
}

// Intersects the window with the range found so far, so a row's own tests and its tail may both
// limit the distance.
void add_window(Needs& n, zrv_func_t* base, int min, int max) {
    n.lo = std::max(n.lo, min);
    n.hi = std::min(n.hi, max);
    n.winner = true;
    // func_80051878 is the base that also asks for the flag, so it adds a call; func_80050AE0 adds
    // none.
    if (base == func_80051878) {
        n.flag = true;
        n.tail_calls.push_back("func_80051D18");
    }
}

// Follows the chain of tails. A base or a window ends it, another row adds its own tests and the
// search goes on from that row's tail, and a null tail means there is nothing more to pass.
void add_tail(Needs& n, const Tail& t) {
    if (t.f == nullptr) {
        return;
    }
    if (t.f == func_80050AE0 || t.f == func_80051878) {
        add_window(n, t.f, t.a0, t.a1);
    } else if (t.f == func_80050B74) {
        n.winner = true;
    } else if (t.f == func_80051BAC) {
        n.winner = true;
        n.side_stamp = true;
    } else {
        for (const Window& w : kWindows) {
            if (w.f == t.f) {
                add_window(n, w.base, w.min, w.max);
                return;
            }
        }
        for (const Row& r : kRows) {
            if (r.f == t.f) {
                add_steps(n, r.steps);
                // The tail's own calls must be added before the recursion, since it makes them
                // before it hands over in turn.
                const auto own = calls_of(r.steps, r.steps.size());
                n.tail_calls.insert(n.tail_calls.end(), own.begin(), own.end());
                add_tail(n, r.tail);
                return;
            }
        }
        // An unknown tail fails the test here; otherwise its requirements would be left out and
        // the expectations would be wrong.
        ADD_FAILURE() << "a tail outside the tables";
    }
}

// The calls of the row's own tests are not part of the result; the caller puts them in front of
// tail_calls.
Needs needs_of(const Row& r) {
    Needs n;
    add_steps(n, r.steps);
    add_tail(n, r.tail);
    return n;
}

class Conditions : public testing::Test {
protected:
    void SetUp() override { fixture(1, 100); }

    // Every test of every row passes at distance d, for `side`.
    void fixture(uint16_t side, int d, uint32_t buttons = 0) {
        fakes().reset();
        // Both records are cleared completely, because conditions write into them (+0x434, +0x438,
        // +0x420) and a value from the case before could pass for a new one.
        for (uint32_t a : {kCommand, kOppMain}) {
            for (uint32_t i = 0; i < 0x450; i += 4) {
                m.w(a + i) = 0;
            }
        }
        for (uint32_t a = 0x80156A30; a < 0x80156C00; a += 4) {
            m.w(a) = 0;  // the stamp pairs
        }
        for (uint32_t a : {0x8012C660u, 0x8012C668u, 0x80257738u, 0x80257740u, 0x80257748u, 0x80257750u,
                           0x80257758u}) {
            m.w(a) = 0;
        }
        g_opponent_near_wall = kNo;
        g_own_near_wall = kNo;
        // Has to be set before own_buttons(), distance() and processes(), which read the side from
        // here.
        side_ = side;
        m.w(kCommand + 0x418) = kOwn;
        m.w(kCommand + 0x3BC) = kOpp;
        m.w(kCommand + 0x3C0) = kOppMain;
        m.w(kCommand + 0x3B8) = own_buttons();
        m.hu(kOwn + 0x30) = side;
        m.hu(kOpp + 0x30) = 3 - side;
        m.w(addr::kPlayer1Object) = side == 1 ? kOwn : kOpp;
        m.w(addr::kPlayer2Object) = side == 1 ? kOpp : kOwn;
        // Bit 0x4000 answers the crouch test. It lies outside 0xFC, so the exact test sees just
        // the given buttons.
        m.hu(own_buttons()) = uint16_t(buttons | 0x4000);
        // The other player holds all of 0xFC without 0x4000, so reading the wrong player's
        // halfword gives a wrong answer in both button tests.
        m.hu(other_buttons()) = 0x00FC;
        m.hu(kClock) = 7;
        m.hu(kWinner) = 3;
        m.hu(kFlag) = 1;
        m.hu(kOppMain + 0x408) = 0;
        m.hu(kOppMain + 0x3F6) = 0x001;
        m.hu(kOppMain + 0x3FA) = 0x0001;
        m.hu(kOpp + 0x38) = 3;
        m.hu(kOwn + 0x38) = 3;
        // With the opponent at 500 these walls are 500 and 819 away.
        m.h(kLeft) = 0;
        m.h(kRight) = 1000;
        distance(d);
        processes({});
    }
    uint32_t own_buttons() const { return side_ == 1 ? kButtons1 : kButtons2; }
    uint32_t other_buttons() const { return side_ == 1 ? kButtons2 : kButtons1; }
    // The own fighter stands left of the opponent as side 1 and right of it as side 2, so the
    // signed difference has both signs over a run of both sides.
    void distance(int d) {
        m.h(kOpp + 0x14) = kOppX;
        m.h(kOwn + 0x14) = int16_t(side_ == 1 ? kOppX - d : kOppX + d);
    }
    // Records are handed out from 10 in the order of the ids. The flow process tests rely on this:
    // a first id of 7 is always process_record(10).
    void processes(std::initializer_list<uint16_t> ids) {
        std::vector<uint32_t> active{kCommand, kOppMain};
        uint32_t i = 10;
        for (uint16_t id : ids) {
            m.hu(process_record(i) + 0x40C) = id;
            active.push_back(process_record(i++));
        }
        m.hu(kCommand + 0x40C) = 0x300;
        m.hu(kOppMain + 0x40C) = 3 - side_;
        write_process_lists(m, active, kCommand);
    }
    // The own side's stamp in `pair` taken `frames` ago (with the clock at
    // 7, most of them before the 16-bit wrap); the other side's is fresh.
    void stamped(uint32_t pair, uint32_t frames) {
        const uint16_t clock = m.hu(kClock);
        // 48 frames with the clock at 7 is stored as 0xFFD7. An age equal to the clock would store
        // 0, which reads as no stamp at all, and 0x10000 frames stores the clock itself, which
        // reads as an age of 0.
        m.hu(pair + (side_ == 2 ? 2 : 0)) = uint16_t(clock - frames);
        // The fresh stamp gives an age of 0 to a condition that reads the wrong half of the pair.
        m.hu(pair + (side_ == 2 ? 0 : 2)) = clock;
    }
    // The recorded calls are cleared first, so names() afterwards covers this one call. v0 has to
    // be exactly 0x8000 or 0x4000; a 0 or 1 counts as a failure.
    uint32_t call(zrv_func_t* f) {
        fakes().calls.clear();
        const uint32_t v = c.call(f);
        EXPECT_TRUE(v == kYes || v == kNo) << std::hex << v;
        return v;
    }
    GameMemory m;
    Caller c{m};
    uint16_t side_ = 1;
};

// The held buttons a row needs.
uint32_t buttons_of(const Row& r) {
    for (const Step& s : r.steps) {
        if (s.check == Check::kButtons) {
            return s.a;
        }
    }
    return 0;
}

// One change of the fixture and whether the row then passes.
struct Variant {
    std::string what;
    std::function<void()> apply;
    bool passes;
    size_t step;  // the test it concerns (its calls are made up to it)
};

// For both sides, the passing state is checked once with all its calls, then each variant on its
// own. A change that should fail must also stop the calls right at the test it concerns.
TEST_F(Conditions, EveryRowAtTheEdgesOfItsTests) {
    EXPECT_EQ(kRows.size(), 15u + 14u + 34u);
    for (const Row& row : kRows) {
        const Needs needs = needs_of(row);
        // An empty range would mean that no distance lets the row pass, and there would be no
        // state to start from.
        ASSERT_LE(needs.lo, needs.hi) << row.name;
        for (uint16_t side : {1, 2}) {
            const auto base = [&] { fixture(side, needs.lo, buttons_of(row)); };
            std::vector<Variant> variants;
            // Whether the row as a whole allows d. A distance that meets one test may still fall
            // outside the tail's window.
            const auto in = [&](int d) { return d >= needs.lo && d <= needs.hi; };
            for (size_t i = 0; i < row.steps.size(); ++i) {
                // A copy, which the lambdas capture by value: they run after this loop, when s no
                // longer exists.
                const Step s = row.steps[i];
                const auto v = [&](std::string what, std::function<void()> f, bool p) {
                    variants.push_back({what, f, p, i});
                };
                switch (s.check) {
                    case Check::kComboAtMost:
                        // n itself still passes, n + 1 does not.
                        v("combo n", [&, s] { m.hu(kOppMain + 0x408) = uint16_t(s.a); }, true);
                        v("combo n + 1", [&, s] { m.hu(kOppMain + 0x408) = uint16_t(s.a + 1); }, false);
                        break;
                    case Check::kActionNot:
                        v("action code", [&, s] { m.hu(kOppMain + 0x3F6) = uint16_t(s.a); }, false);
                        // Flipping bit 0x1000 gives a code that differs from the refused one only
                        // in that bit, so the comparison must take the whole halfword.
                        v("other action code", [&, s] { m.hu(kOppMain + 0x3F6) = uint16_t(s.a ^ 0x1000); }, true);
                        break;
                    case Check::kSince:
                        v("n frames", [&, s] { stamped(s.a, s.b); }, true);
                        v("n - 1 frames", [&, s] { stamped(s.a, s.b - 1); }, false);
                        // The difference wraps to 0 frames, so the oldest stamp looks like the
                        // newest and is refused.
                        v("stamped 0x10000 frames ago", [&, s] { stamped(s.a, 0x10000); }, false);
                        break;
                    case Check::kNoProcess:
                        // s.a is the id sought for side 1 and s.b the one for side 2. Where both
                        // are the same there is no other side's id to try.
                        v("the side's process", [&, s] { processes({uint16_t(side == 2 ? s.b : s.a)}); }, false);
                        if (s.a != s.b) {
                            v("the other side's", [&, s] { processes({uint16_t(side == 2 ? s.a : s.b)}); }, true);
                        }
                        break;
                    case Check::kOpponentFlag:
                        // Another bit is set, so a test for a nonzero halfword would wrongly pass.
                        v("opponent flag clear", [&] { m.hu(kOppMain + 0x3FA) = 0x0002; }, false);
                        break;
                    case Check::kOpponentOffWall:
                        v("opponent near a wall", [&] { g_opponent_near_wall = kYes; }, false);
                        break;
                    case Check::kOwnOffWall:
                        v("own near a wall", [&] { g_own_near_wall = kYes; }, false);
                        break;
                    case Check::kNotCharacter:
                        v("opponent 30", [&] { m.hu(kOpp + 0x38) = 30; }, false);
                        v("opponent 31", [&] { m.hu(kOpp + 0x38) = 31; }, false);
                        // One below the refused pair 30 and 31.
                        v("opponent 29", [&] { m.hu(kOpp + 0x38) = 29; }, true);
                        break;
                    case Check::kWallsSigned:
                    case Check::kWallsUnsigned: {
                        const int n = int(s.a);
                        v("left wall n", [&, n] { m.h(kLeft) = int16_t(kOppX - n); }, true);
                        v("left wall n - 1", [&, n] { m.h(kLeft) = int16_t(kOppX - n + 1); }, false);
                        // The fake adds 319 to the right wall, so it is taken off here: (500 + n -
                        // 319) - 500 + 319 = n.
                        v("right wall n", [&, n] { m.h(kRight) = int16_t(kOppX + n - 319); }, true);
                        v("right wall n - 1", [&, n] { m.h(kRight) = int16_t(kOppX + n - 320); }, false);
                        // 40000 (0x9C40) away: negative as a halfword, far as a word.
                        v("left wall 40000", [&] {
                            // |20000 - (-20000)| = 40000, which is -25536 as a signed halfword;
                            // just the unsigned comparison takes it as far. The own fighter moves
                            // along, so that the distance stays at needs.lo.
                            m.h(kLeft) = -20000;
                            m.h(kOpp + 0x14) = 20000;
                            m.h(kOwn + 0x14) = int16_t(side == 1 ? 20000 - needs.lo : 20000 + needs.lo);
                        }, s.check == Check::kWallsUnsigned);
                        break;
                    }
                    case Check::kDistanceAtLeast:
                    case Check::kDistanceBelow: {
                        const int n = int(s.a);
                        // The expected answer comes from in() and not from this test alone,
                        // because a tail or another test may be narrower.
                        v("d = n - 1", [&, n] { distance(n - 1); }, in(n - 1));
                        v("d = n", [&, n] { distance(n); }, in(n));
                        break;
                    }
                    case Check::kButtons:
                        v("one more button", [&, s] {
                            // Looks for the lowest button from 4 upwards that the row does not
                            // want. For 12, which is 4 and 8, the extra one is 16.
                            uint32_t extra = 4;
                            while ((extra & s.a) != 0) {
                                extra <<= 1;
                            }
                            m.hu(own_buttons()) = uint16_t(s.a | extra | 0x4000);
                        }, false);
                        v("bits outside 0xFC", [&, s] { m.hu(own_buttons()) = uint16_t(s.a | 0x4003); }, true);
                        // The own player holds nothing of the mask while the other holds all of
                        // it.
                        v("another player's buttons", [&] { m.hu(own_buttons()) = 0x4000; }, false);
                        break;
                    case Check::kCrouch:
                        v("no crouch", [&] { m.hu(own_buttons()) = 0x00FC; }, false);
                        break;
                    case Check::kFlag:
                        v("flag clear", [&] { m.hu(kFlag) = 0; }, false);
                        break;
                }
            }
            const size_t all = row.steps.size();
            // The tail's variants carry step = all, which keeps them out of the check on where the
            // calls stop.
            if (needs.winner) {
                variants.push_back({"winner code 2", [&] { m.hu(kWinner) = 2; }, false, all});
            } else {
                // A row whose chain does not look at the winner code has to pass with 2 as well.
                variants.push_back({"winner code 2", [&] { m.hu(kWinner) = 2; }, true, all});
            }
            if (needs.flag) {
                variants.push_back({"flag clear", [&] { m.hu(kFlag) = 0; }, false, all});
            }
            if (needs.side_stamp) {
                // The base state has both halves clear. The own half alone refuses; the other
                // side's is ignored.
                variants.push_back({"side stamped", [&] { m.hu(0x80257748 + (side == 2 ? 2 : 0)) = 5; }, false, all});
                variants.push_back({"other side stamped", [&] { m.hu(0x80257748 + (side == 2 ? 0 : 2)) = 5; }, true, all});
            }
            // Skipped when there is no upper limit, as 2001 would then be refused by in() although
            // nothing in the row refuses it.
            if (needs.hi < 2000) {
                for (int d : {needs.lo - 1, needs.hi, needs.hi + 1}) {
                    if (d >= 0) {
                        variants.push_back({"d = " + std::to_string(d), [&, d] { distance(d); }, in(d), all});
                    }
                }
            }

            base();
            EXPECT_EQ(call(row.f), kYes) << row.name << " side " << side;
            // The row's own calls come first, then those of the tail, and names() has to match the
            // whole sequence.
            std::vector<std::string> expected = calls_of(row.steps, all);
            expected.insert(expected.end(), needs.tail_calls.begin(), needs.tail_calls.end());
            EXPECT_EQ(fakes().names(), expected) << row.name << " side " << side;
            for (const Variant& k : variants) {
                base();
                k.apply();
                EXPECT_EQ(call(row.f), k.passes ? kYes : kNo) << row.name << " side " << side << ": " << k.what;
                if (!k.passes && k.step < all) {
                    // Nothing after the failing test is asked.
                    EXPECT_EQ(fakes().names(), calls_of(row.steps, k.step + 1)) << row.name << ": " << k.what;
                }
            }
        }
    }
}

TEST_F(Conditions, EveryWindowAtItsEdges) {
    EXPECT_EQ(kWindows.size(), 25u);
    for (const Window& w : kWindows) {
        for (uint16_t side : {1, 2}) {
            // Covers both edges and one step beyond each. A cleared flag refuses only windows
            // built on func_80051878, and a winner code of 2 refuses them all.
            const struct { int d; uint16_t winner, flag; bool passes; } cases[] = {
                {w.min - 1, 3, 1, false}, {w.min, 3, 1, true},   {w.max, 3, 1, true},
                {w.max + 1, 3, 1, false}, {w.min, 2, 1, false},  {w.max, 3, 0, w.base == func_80050AE0},
            };
            for (const auto& k : cases) {
                // A window that starts at 0 has no distance below it to try.
                if (k.d < 0) {
                    continue;
                }
                fixture(side, k.d);
                m.hu(kWinner) = k.winner;
                m.hu(kFlag) = k.flag;
                EXPECT_EQ(call(w.f), k.passes ? kYes : kNo) << w.name << " d " << k.d << " side " << side;
            }
        }
    }
    // The texts' own cases.
    const struct { zrv_func_t* f; int d; uint16_t winner; uint32_t v; } cases[] = {
        {func_800509E4, 25, 3, kYes}, {func_800509E4, 57, 3, kYes}, {func_800509E4, 58, 3, kNo},
        {func_800509E4, 25, 2, kNo},  {func_80051FFC, 0, 3, kYes},  {func_80050E88, 128, 3, kNo},
        {func_80050E88, 129, 3, kYes}, {func_80050E88, 129, 2, kYes}, {func_80050E88, 128, 1, kNo},
    };
    // func_80050E88 has only a lower limit: 129 passes with winner code 2 as well as 3, and 128
    // does not.
    for (const auto& k : cases) {
        fixture(1, k.d);
        m.hu(kWinner) = k.winner;
        EXPECT_EQ(call(k.f), k.v) << k.d;
    }
}

TEST_F(Conditions, WindowBoundsAreTheLowHalvesSigned) {
    const struct { uint32_t a0, a1; int d; uint32_t v; } cases[] = {
        {0x00010019, 0xFFFF0039, 25, kYes}, {0x00010019, 0xFFFF0039, 57, kYes},
        {0x00010019, 0xFFFF0039, 58, kNo},  {0x0000FFFF, 10, 0, kYes},  // -1 to 10
        {0, 0x0000FFFF, 0, kNo},                                          // 0 to -1: empty
    };
    // Both bases must cut the bounds the same way: 0x00010019 is 25 and 0xFFFF0039 is 57. 0xFFFF
    // is -1, so as a lower bound it lets 0 pass and as an upper bound it leaves nothing.
    for (zrv_func_t* base : {func_80050AE0, func_80051878}) {
        for (const auto& k : cases) {
            fixture(1, k.d);
            fakes().calls.clear();
            EXPECT_EQ(c.call(base, {k.a0, k.a1}), k.v) << std::hex << k.a0 << " " << k.a1 << std::dec << " " << k.d;
        }
    }
    // The distance is 32-bit: fighters 60000 apart are not -5536 apart.
    fixture(1, 0);
    // Overrides the positions from fixture(). The difference of 60000 is -5536 in 16 bits, which
    // would fall short of the 129 that func_80050E88 needs.
    m.h(kOwn + 0x14) = -30000;
    m.h(kOpp + 0x14) = 30000;
    EXPECT_EQ(c.call(func_80050E88), kYes);
}

TEST_F(Conditions, WinnerCodeFlagAndSideStamp) {
    // 3 is the one passing code among these; 4 shows that it is not a lower limit.
    for (uint16_t winner : {0, 1, 2, 3, 4}) {
        fixture(1, 0);
        m.hu(kWinner) = winner;
        EXPECT_EQ(call(func_80050B74), winner == 3 ? kYes : kNo);
    }
    const struct { uint16_t flag, winner; uint32_t v; } flags[] = {{1, 3, kYes}, {0, 3, kNo}, {1, 2, kNo}, {0, 2, kNo}};
    for (const auto& k : flags) {
        fixture(1, 0);
        m.hu(kFlag) = k.flag;
        m.hu(kWinner) = k.winner;
        EXPECT_EQ(call(func_80051CDC), k.v);
    }
    // first is side 1's halfword and second side 2's. A stamp of the own side refuses whatever its
    // age, and with both clear the winner code still has to be 3.
    const struct { uint16_t side, first, second, winner; uint32_t v; } stamps[] = {
        {1, 0, 0, 3, kYes}, {1, 9, 0, 3, kNo},  {1, 0, 9, 3, kYes},
        {2, 9, 0, 3, kYes}, {2, 0, 9, 3, kNo},  {2, 0, 0, 2, kNo},
    };
    for (zrv_func_t* f : {func_80051BAC, func_80051C74}) {
        for (const auto& k : stamps) {
            fixture(k.side, 0);
            m.hu(0x80257748) = k.first;
            m.hu(0x8025774A) = k.second;
            m.hu(kWinner) = k.winner;
            EXPECT_EQ(call(f), k.v) << k.side << " " << k.first << " " << k.second;
        }
    }
}

// In the rows for stages 0, 7, 10, 12 and 17 the window is 25 to 57. On stage 25 characters 8 and
// 14 pass from 4, and 57 is already too far there. Stages 1 and 26 refuse, and so does a nonzero
// 0x8025761C of either sign.
TEST_F(Conditions, StageAndCharacterWindow) {
    const struct { uint16_t stage; int16_t effects_off; uint16_t character; int d; uint32_t v; } cases[] = {
        {0, 0, 3, 25, kYes},  {7, 0, 3, 57, kYes},  {10, 0, 3, 58, kNo}, {12, 0, 3, 24, kNo},
        {17, 0, 3, 40, kYes}, {25, 0, 8, 4, kYes},  {25, 0, 8, 56, kYes}, {25, 0, 8, 57, kNo},
        {25, 0, 7, 3, kNo},   {25, 0, 14, 4, kYes}, {26, 0, 8, 30, kNo},  {1, 0, 3, 30, kNo},
        {0, 1, 3, 30, kNo},   {0, -1, 3, 30, kNo},
    };
    for (const auto& k : cases) {
        fixture(1, k.d);
        m.hu(0x80257684) = k.stage;
        m.h(0x8025761C) = k.effects_off;
        m.hu(kOwn + 0x38) = k.character;
        EXPECT_EQ(call(func_80051484), k.v) << k.stage << " " << k.character << " " << k.d;
    }
}

// 0x203 closes the gate for both sides, 0x700 for side 1 and 0x800 for side 2, as does the side's
// boost halfword. func_8004FECC answers yes to the side's 0x700 or 0x800 alone, so 0x203 and the
// boost leave it at no.
TEST_F(Conditions, ProcessesOfTheSideAndTheDamageBoost) {
    const struct {
        uint16_t side;
        std::initializer_list<uint16_t> ids;
        uint16_t boost1, boost2;
        uint32_t gate, exists;  // func_80050834, func_8004FECC
    } cases[] = {
        {1, {}, 0, 0, kYes, kNo},        {2, {}, 0, 0, kYes, kNo},
        {1, {0x203}, 0, 0, kNo, kNo},    {2, {0x203}, 0, 0, kNo, kNo},
        {1, {0x700}, 0, 0, kNo, kYes},   {1, {0x800}, 0, 0, kYes, kNo},
        {2, {0x800}, 0, 0, kNo, kYes},   {2, {0x700}, 0, 0, kYes, kNo},
        {1, {}, 1, 0, kNo, kNo},         {1, {}, 0, 1, kYes, kNo},
        {2, {}, 1, 0, kYes, kNo},        {2, {}, 0, 1, kNo, kNo},
    };
    for (const auto& k : cases) {
        fixture(k.side, 0);
        processes(k.ids);
        m.hu(0x80169998) = k.boost1;
        m.hu(0x8016999A) = k.boost2;
        EXPECT_EQ(call(func_80050834), k.gate) << k.side;
        EXPECT_EQ(call(func_8004FECC), k.exists) << k.side;
        for (const Gate& g : kGates) {
            // The gates from the table have to agree with func_80050834 in each case, whatever
            // constant their row carries.
            EXPECT_EQ(call(g.f), k.gate) << g.name;
        }
    }
    EXPECT_EQ(kGates.size(), 25u);
    // The boost halfword follows the player-1 object word, not the side.
    fixture(2, 0);
    // fixture(2, 0) had put the opponent here. Now the own object is player 1 although its side is
    // 2, and the first halfword applies.
    m.w(addr::kPlayer1Object) = kOwn;
    m.hu(0x80169998) = 1;
    EXPECT_EQ(call(func_80050834), kNo);
}

TEST_F(Conditions, FlowProcessIsKeptWhateverItsState) {
    const uint32_t flow = process_record(10);
    fixture(1, 0);
    // A recognisable value, so that a stored null would be noticed as well as a stored pointer.
    m.w(kCommand + 0x420) = 0x11111111;
    EXPECT_EQ(call(func_80051DD0), kNo);
    EXPECT_EQ(m.w(kCommand + 0x420), 0x11111111u) << "nothing stored without a process 7";
    for (uint16_t state : {19, 18, 0}) {
        fixture(1, 0);
        processes({7});
        m.hu(flow + 0x414) = state;
        EXPECT_EQ(call(func_80051DD0), state == 19 ? kYes : kNo);
        // The pointer is stored in state 18 and 0 too, although the answer is no. A caller can
        // therefore not take a filled +0x420 as a yes.
        EXPECT_EQ(m.w(kCommand + 0x420), flow);
    }
}

TEST_F(Conditions, HandOverToTheFinalSequence) {
    const uint32_t flow = process_record(10);
    // The state in which func_8005190C says yes, each limit met exactly: distance 128 and a stamp
    // 48 frames old. fixture() must come first, since it clears memory and sets the flag to 1,
    // which this condition needs at 0.
    const auto ready = [&] {
        fixture(1, 128);
        processes({7});
        m.hu(flow + 0x414) = 19;
        m.hu(kFlag) = 0;
        m.hu(0x80169922) = 0;
        m.hu(0x801699B8) = 1;
        m.hu(0x80169C8A) = 1;
        stamped(0x8012C660, 48);
    };
    // stamp_read pins the order: all refusals but two come before the stamp is looked at. The
    // winner code is tested after it, so that refusal still shows one read.
    const struct { const char* what; std::function<void()> change; uint32_t v; bool stamp_read; } cases[] = {
        {"all hold", [] {}, kYes, true},
        {"flow in state 18", [&] { m.hu(flow + 0x414) = 18; }, kNo, false},
        {"no flow process", [&] { processes({}); }, kNo, false},
        {"flag set", [&] { m.hu(kFlag) = 1; }, kNo, false},
        {"d = 127", [&] { distance(127); }, kNo, false},
        {"0x80169922 is 1", [&] { m.hu(0x80169922) = 1; }, kNo, false},
        {"0x80169922 is 2", [&] { m.hu(0x80169922) = 2; }, kYes, true},
        {"player 1 without a round", [&] { m.hu(0x801699B8) = 0; }, kNo, false},
        {"player 2 without a round", [&] { m.hu(0x80169C8A) = 0; }, kNo, false},
        {"47 frames", [&] { stamped(0x8012C660, 47); }, kNo, true},
        {"winner code 1", [&] { m.hu(kWinner) = 1; }, kNo, true},
    };
    for (const auto& k : cases) {
        ready();
        k.change();
        EXPECT_EQ(call(func_8005190C), k.v) << k.what;
        EXPECT_EQ(fakes().calls_of("func_8006D7E0").size(), k.stamp_read ? 1u : 0u) << k.what;
        // The search for the flow process is the first call in each case, even where a later test
        // refuses.
        EXPECT_EQ(fakes().calls.at(0).name, "func_8005A614") << k.what;
    }
}

TEST_F(Conditions, TheTextsCases) {
    // func_80050E24: a combo of 2 answers no before the action code counts.
    for (uint16_t action : {0x001, 0x60C}) {
        fixture(1, 0);
        m.hu(kOppMain + 0x408) = 2;
        m.hu(kOppMain + 0x3F6) = action;
        EXPECT_EQ(call(func_80050E24), kNo);
    }
    // func_80051138 on side 2: 0x205 blocks, 0x204 does not.
    fixture(2, 0);
    processes({0x204});
    EXPECT_EQ(call(func_80051138), kYes);
    // The new list replaces the one with 0x204, so just 0x205 is there to be found.
    processes({0x205});
    EXPECT_EQ(call(func_80051138), kNo);
    // func_80050ED0: 95 frames no, 96 yes, a stamp of 0 counts as 0x780.
    const struct { uint16_t side; uint32_t frames; uint32_t v; } stamps[] = {
        {1, 95, kNo}, {1, 96, kYes}, {2, 95, kNo}, {2, 96, kYes}};
    for (const auto& k : stamps) {
        fixture(k.side, 0);
        // With the clock at 1000 the stamps are 905 and 904 and nothing wraps, unlike in the row
        // test with its clock at 7.
        m.hu(kClock) = 1000;
        stamped(0x8012C668, k.frames);
        EXPECT_EQ(call(func_80050ED0), k.v) << k.frames;
    }
    fixture(1, 0);
    // No stamp was taken, so the age is 0x780 and well over 96.
    EXPECT_EQ(call(func_80050ED0), kYes);
    // A fresh stamp of side 1 does not hold side 2 back.
    fixture(2, 0);
    m.hu(0x8012C668) = m.hu(kClock);
    EXPECT_EQ(call(func_80050ED0), kYes);
    // func_80050D70: within 75 of a wall answers no before the stamp is read.
    for (bool left : {true, false}) {
        fixture(1, 0);
        if (left) {
            // The wall at 425 is exactly 75 away. On the right, 500 + 75 - 319 = 256 gives the
            // same distance.
            m.h(kLeft) = kOppX - 75;
        } else {
            m.h(kRight) = int16_t(kOppX + 75 - 319);
        }
        EXPECT_EQ(call(func_80050D70), kNo);
        EXPECT_TRUE(fakes().calls_of("func_8006D7E0").empty());
    }
}

// Every condition answers yes or no and leaves guest memory as it was,
// but for the words its row writes: +0x434/+0x438 (the wall distances)
// and +0x420 (the flow process).
TEST_F(Conditions, NothingChangesButWhatTheRowSays) {
    struct Member {
        std::string name;
        zrv_func_t* f;
        bool walls, flow;
    };
    std::vector<Member> members;
    for (const Row& r : kRows) {
        bool walls = false;
        for (const Step& s : r.steps) {
            // Marks the rows that have a wall test, whose callee writes the two distance words.
            walls = walls || s.check == Check::kWallsSigned || s.check == Check::kWallsUnsigned;
        }
        members.push_back({r.name, r.f, walls, false});
    }
    for (const Window& w : kWindows) {
        members.push_back({w.name, w.f, false, false});
    }
    for (const Gate& g : kGates) {
        members.push_back({g.name, g.f, false, false});
    }
    const Member hand[] = {
        {"func_80050B74", func_80050B74, false, false}, {"func_80050AE0", func_80050AE0, false, false},
        {"func_80051878", func_80051878, false, false}, {"func_80051CDC", func_80051CDC, false, false},
        {"func_80051BAC", func_80051BAC, false, false}, {"func_80051C74", func_80051C74, false, false},
        {"func_80051484", func_80051484, false, false}, {"func_8004FECC", func_8004FECC, false, false},
        {"func_80050834", func_80050834, false, false}, {"func_80051DD0", func_80051DD0, false, true},
        {"func_8005190C", func_8005190C, false, true},
    };
    members.insert(members.end(), std::begin(hand), std::end(hand));
    // 63 rows, 25 windows, 25 gates and 11 written by hand. The sum fails if a table changes its
    // size, as a reminder to look at the lists here.
    EXPECT_EQ(members.size(), 124u);

    // The watched memory: the range with the process records, stamps and buttons, the block with
    // the winner code and walls, both objects, and the top 0x400 bytes of the test stack.
    const struct { uint32_t from, to; } ranges[] = {
        {0x8012C600, 0x80170000}, {0x80257600, 0x80257800}, {kOwn, kOwn + 0x70}, {kOpp, kOpp + 0x70},
        {addr::kTestStackTop - 0x400, addr::kTestStackTop}};
    const auto snapshot = [&] {
        std::vector<uint8_t> out;
        for (const auto& r : ranges) {
            // Guest addresses start at 0x80000000, and rdram() is indexed from 0.
            const uint8_t* p = m.rdram() + (r.from - 0x80000000u);
            out.insert(out.end(), p, p + (r.to - r.from));
        }
        return out;
    };
    // Zeroes the words a member may write, both before the first snapshot and after the call, so
    // that the comparison overlooks exactly these.
    const auto clear_writes = [&](const Member& k) {
        if (k.walls) {
            m.w(kCommand + 0x434) = 0;
            m.w(kCommand + 0x438) = 0;
        }
        if (k.flow) {
            m.w(kCommand + 0x420) = 0;
        }
    };
    // The seed is fixed, so the generator yields the same numbers on each run.
    std::mt19937 rng(1234);
    const auto pick = [&](uint32_t n) { return uint32_t(rng() % n); };
    for (int round = 0; round < 6; ++round) {
        for (const Member& k : members) {
            fixture(uint16_t(1 + pick(2)), int(pick(300)), pick(2) ? 12 : 0x3C & rng());
            m.hu(kClock) = uint16_t(rng());
            for (uint32_t pair : {0x8012C660u, 0x8012C668u, 0x80156A38u, 0x80156A84u, 0x80156AACu, 0x80156ABCu,
                                  0x80257738u, 0x80257748u, 0x80257758u}) {
                // About a third of the pairs are left without a stamp, which takes the 0x780 path.
                m.w(pair) = pick(3) == 0 ? 0 : rng();
            }
            m.hu(kOppMain + 0x408) = uint16_t(pick(5));
            m.hu(kOppMain + 0x3F6) = uint16_t(pick(2) ? 0x600 + pick(0x30) : 0x509);
            m.hu(kOppMain + 0x3FA) = uint16_t(rng());
            m.hu(kWinner) = uint16_t(1 + pick(3));
            m.hu(kFlag) = uint16_t(pick(2));
            m.h(kLeft) = int16_t(pick(600));
            m.hu(0x80257684) = uint16_t(pick(27));
            m.hu(kOwn + 0x38) = uint16_t(pick(32));
            m.hu(kOpp + 0x38) = uint16_t(pick(32));
            // The first id lands in record 10 and is either the flow process or 0x203, so the
            // states 18 and 19 set below reach func_80051DD0 about half the time.
            processes({uint16_t(pick(2) ? 7 : 0x203), uint16_t(0x700 + pick(2) * 0x100)});
            m.hu(process_record(10) + 0x414) = uint16_t(18 + pick(2));
            g_opponent_near_wall = pick(2) ? kYes : kNo;
            // Must come before the snapshot: the second clearing leaves zeroes, which match only
            // if the words were zero at the start.
            clear_writes(k);
            const std::vector<uint8_t> before = snapshot();
            call(k.f);
            clear_writes(k);
            EXPECT_TRUE(before == snapshot()) << k.name << " changed guest memory";
        }
    }
}

}  // namespace
