// The alternative-chance, distance, multi-step, fixed-action and closing
// reactions on the real chance path (random generator, level chances, the
// reaction choice and the move tests) against fakes of the routines they
// hand over to: every path's outcome and its number of draws, thresholds
// at their edges, the declines, the tests and their answers.
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "call.h"
#include "fakes.h"
#include "records.h"
#include "recompiled/funcs.h"
#include "zrv/overlays.h"

using namespace kit;

// Hand-overs and routines that do not return.
ZRV_FAKE_NORETURN(process_exec)
ZRV_FAKE_NORETURN(func_8004C13C)
ZRV_FAKE_NORETURN(func_80061204)
ZRV_FAKE_NORETURN(func_8006070C)
ZRV_FAKE_NORETURN(func_80061008)
ZRV_FAKE_NORETURN(func_8005F478)
ZRV_FAKE_NORETURN(func_8005F11C)
ZRV_FAKE_NORETURN(func_80060344)
ZRV_FAKE_NORETURN(func_8005F1C0)
ZRV_FAKE_NORETURN(func_800606E4)
ZRV_FAKE_NORETURN(func_80060520)
ZRV_FAKE_NORETURN(func_8005F618)
ZRV_FAKE_NORETURN(func_80076DA0)
ZRV_FAKE_NORETURN(func_8005E4D4)
ZRV_FAKE_NORETURN(func_80060608)
ZRV_FAKE_NORETURN(func_80076F70)
ZRV_FAKE_NORETURN(func_80060734)
ZRV_FAKE_NORETURN(func_8006028C)
ZRV_FAKE_NORETURN(func_80064B2C)
ZRV_FAKE_NORETURN(func_80062B34)
ZRV_FAKE_NORETURN(func_80072020)
ZRV_FAKE_NORETURN(func_80045050)
ZRV_FAKE_NORETURN(func_8004EEE0)
ZRV_FAKE_NORETURN(func_800612B0)
ZRV_FAKE_NORETURN(func_80060424)
ZRV_FAKE_NORETURN(func_8005F6B8)
ZRV_FAKE_SLEEP(func_8005A88C)
// Routines that return.
ZRV_FAKE(func_8005EB2C)
ZRV_FAKE(func_8005EC4C)
ZRV_FAKE(func_8005ED68)
ZRV_FAKE(func_8005FE30)
ZRV_FAKE(func_8005FEB4)
ZRV_FAKE(func_8005FF88)
ZRV_FAKE(func_8005FF38)
ZRV_FAKE(func_8005FD70)
ZRV_FAKE(func_8006CDCC)
ZRV_FAKE(func_8006CD70)
ZRV_FAKE(func_8006D1CC)
ZRV_FAKE(func_8003DB54)
ZRV_FAKE(func_8003DCC4)
ZRV_FAKE(func_8003F4E0)
ZRV_FAKE(func_8003F5BC)
ZRV_FAKE(func_8000E184)
ZRV_FAKE(func_80060D08)
ZRV_FAKE(func_800614DC)
ZRV_FAKE(func_80061878)
ZRV_FAKE(func_80061B2C)
ZRV_FAKE(func_8005F5F0)
ZRV_FAKE(func_8007F628)
ZRV_FAKE(func_8000DE80)
ZRV_FAKE(func_8005A614)
ZRV_FAKE(func_80061098)
ZRV_FAKE(func_800739B4)
ZRV_FAKE(func_80076470)
ZRV_FAKE(func_80061808)
ZRV_FAKE(func_8003E620)
ZRV_FAKE(func_800054A8)
ZRV_FAKE(func_80076608)
ZRV_FAKE(func_8000E13C)
ZRV_FAKE(func_800601F4)
ZRV_FAKE(func_8006D7E0)
ZRV_FAKE(func_8005A260)

namespace {

// The two fighter process records lie 0x450 bytes apart; ProcessesOfAKind places a third one
// directly behind at kB + 0x450. kA is the fighter under test in each run, kB its opponent.
constexpr uint32_t kA = 0x8012D328;
constexpr uint32_t kB = kA + 0x450;
// Objects, move list and move record are separate blocks of game memory. Tests put extra move
// records at kMove + 0x40 and kMove + 0x80 when a slot has to differ from the shared one.
constexpr uint32_t kOA = 0x80390000;
constexpr uint32_t kOB = 0x80391000;
constexpr uint32_t kMoveList = 0x80392000;
constexpr uint32_t kMove = 0x80393000;
constexpr uint32_t kReturning = 0x80410000;  // a choice routine that returns
// The two answers of the game's test routines. Both are non-zero, so an answer has to be compared
// with one of them; a plain truth test would take no for yes.
constexpr uint32_t kYes = 0x8000, kNo = 0x4000;
constexpr uint32_t kLevel = 0x80257694;
// Chance and limit tables. The tests write entry 3 by hand, as in kRepeatLimits + 6 for halfwords
// or kHistoryLimits + 3 for bytes. SetUp gives both the level and the owner's character the value
// 3, so a change to either can leave those writes at an entry the code no longer reads.
constexpr uint32_t kAlternative = 0x800A9BD0;
constexpr uint32_t kRepeatLimits = 0x800A9BF8;
constexpr uint32_t kReactionChances = 0x800A9BE4;
constexpr uint32_t kHistoryLimits = 0x800A98E0;
// What the tick would have saved from the running action. Both differ from the live values run()
// writes (7 and 0x80389000), so a restore shows up as a change.
constexpr uint32_t kSavedBudget = 0x111, kSavedTable = 0x80388000;

// What one run of a reaction did.
struct Outcome {
    std::string exit;          // the never-returning fake it ended in, or "returned"
    uint32_t continued = 0;    // ra of the block when it ended in process_exec
    // -1 when the replay in run() doesn't reach the final generator state within its bound, which
    // fails every comparison with an expected count.
    int draws = 0;             // draws of the generator (two steps each)
    bool declined = false;     // budget and param_table back as saved
    // Names of the fakes entered during this run, in call order; run() empties the log first, so
    // nothing from an earlier run appears here.
    std::vector<std::string> calls;
};

// Fixture for one reaction at a time: the game routines under test are real, while the routines
// they wait in or hand over to are fakes. SetUp lays out two fighters with neutral answers, a test
// then bends the distance, level, tables or fake answers, and run() executes the reaction and
// reports how it ended.
class Reactions : public testing::Test {
public:
    // Runs before each test, and again for each case in Paths::check, so it has to work on memory
    // that was already used. It resets the fakes, positions, level, generator and move pointers,
    // but not the chance tables or other table words a test has written; those stay until they are
    // overwritten.
    void SetUp() override {
        fakes().reset();
        write_fighter_pair(m, kA, kOA, kB, kOB);
        m.hu(kOA + fobj::kCharacter) = 3;
        m.hu(kOB + fobj::kCharacter) = 5;
        m.w(0x8016994C) = kOA;
        at(100);
        level(3);
        c.call(func_8006E384, {1234, 77});
        // All 32 characters share one move list and its 16 slots share one move, so a lookup by
        // any of these characters and slots finds kMove. A test that needs to tell slots apart
        // points one of them elsewhere.
        for (uint32_t ch = 0; ch < 32; ++ch) m.w(0x800AFDB0 + 4 * ch) = kMoveList;
        for (uint32_t s = 0; s < 16; ++s) m.w(kMoveList + 4 * s) = kMove;
        // Neutral answers: no move fits, the fighter faces its opponent, and the opponent is not
        // busy. Tests override these for the branch they want.
        always("func_8003E620", kNo);
        always("func_8006CD70", kYes);
        always("func_80061808", kNo);
        // The history scan starts at the owner's (empty) history.
        fakes().on("func_8005A260", [](uint8_t* rdram, zrv_context*) {
            // The scan reads its start address from the scratch field, so a code written to
            // 0x802576D0 becomes the first history entry. Tests store 531, 0x102 or 0x305 there to
            // make a code count as already used.
            zrv::mem_wu(rdram, kA + fighter::kScratchValue) = 0x802576D0;
        });
        // Registers a host function under a game address, so a table word can name it like a
        // translated routine. Unlike the hand-over fakes it comes back, which lets tests see what
        // a reaction does after its choice or special response returns.
        zrv::overlays::add_loaded_function(int32_t(kReturning), [](uint8_t* r, zrv_context* x) {
            fakes().enter("choice routine", r, x);
            fakes().leave("choice routine", x);
        });
    }
    // Replaces the queue of answers with 4096 equal ones, enough for routines that ask the same
    // question frame after frame. Later assignments to results[name] replace these answers;
    // push_front puts one before them.
    void always(const std::string& name, uint32_t v) { fakes().results[name].assign(1 << 12, v); }
    // The own fighter stays at x 100 and the opponent goes to 100 + dx, so a negative dx puts it
    // on the other side: at(-101) gives x -1.
    void at(int16_t dx) { m.h(kOA + fobj::kX) = 100, m.h(kOB + fobj::kX) = int16_t(100 + dx); }
    void level(int16_t l) { m.h(kLevel) = l; }
    // Every level entry of a chance table.
    void chance(uint32_t table, uint16_t per_mille) {
        // Ten halfwords, one for each level from 0 to 9, so the result doesn't depend on the level
        // a test has set.
        for (uint32_t i = 0; i < 10; ++i) m.hu(table + 2 * i) = per_mille;
    }
    // 1000 per mille passes on every draw and 0 on none, which fixes the outcome without faking
    // the generator. The draw still happens and is counted.
    void alternative(bool yes) { chance(kAlternative, yes ? 1000 : 0); }

    // The complete generator state. run() compares all three halfwords to tell whether, and how
    // far, the generator moved.
    std::array<uint16_t, 3> rng() const { return {m.hu(addr::kRngX), m.hu(addr::kRngY), m.hu(addr::kRngN)}; }

    // Runs one reaction for fighter A and gathers its effects. The budget, table and continuation
    // are read before the replay, because the replay calls into the game code again. Memory and
    // queued fake answers carry over to the next run in the same test; the call log does not.
    Outcome run(zrv_func_t* f, std::initializer_list<uint32_t> args = {}) {
        m.w(kA + fighter::kSavedBudget) = kSavedBudget;
        m.w(kA + fighter::kSavedParamTable) = kSavedTable;
        m.w(kA + fighter::kBudget) = 7;
        m.w(kA + fighter::kParamTable) = 0x80389000;
        // Cleared so that an address left by an earlier run can't pass for the continuation of
        // this one.
        m.w(kA + 8) = 0;
        fakes().calls.clear();
        const auto before = rng();
        Outcome out;
        out.exit = c.run_to_exit(f, args);
        // Checking saved state makes sense only after a real return: a run that ends inside a fake
        // never reaches the reaction's own epilogue.
        if (out.exit == "returned") c.check_saved();
        // process_exec is one fake for many targets, so the exit name alone can't tell them apart;
        // the address in the process record names the routine that would run next.
        if (out.exit == "process_exec") out.continued = m.w(kA + 8);
        // Both values have to be back. A reaction that restores only one of them does not count as
        // a decline.
        out.declined = m.w(kA + fighter::kBudget) == kSavedBudget && m.w(kA + fighter::kParamTable) == kSavedTable;
        out.calls = fakes().names();
        // Replay single steps from the state before to count the draws.
        const auto after = rng();
        // Puts the generator back to its state before the run, then steps it until it matches the
        // state after. On a match, memory again holds exactly what the reaction left, so the count
        // doesn't disturb the next run.
        m.hu(addr::kRngX) = before[0], m.hu(addr::kRngY) = before[1], m.hu(addr::kRngN) = before[2];
        int steps = 0;
        Caller replay{m};
        // The bound of 64 steps, or 32 draws, stops the loop if the state was changed by something
        // other than stepping.
        while (rng() != after && steps < 64) {
            replay.call(func_8006E3DC);
            ++steps;
        }
        // Two steps make one draw: a reaction that passed one chance gate gives steps = 2 and
        // draws = 1.
        out.draws = rng() == after ? steps / 2 : -1;
        return out;
    }

    // Has to stay above the caller, which is built from it; members are initialised in the order
    // of their declaration.
    GameMemory m;
    Caller c{m};
};

using Names = std::vector<std::string>;

// ---- Gates ----

TEST_F(Reactions, GateNoRestoresBudgetAndTableAndDoesNothingElse) {
    alternative(false);  // func_80068428 no, its negation yes
    struct Case {
        const char* name;
        zrv_func_t* f;
    } cases[] = {
        {"80064FE8", func_80064FE8}, {"80065A4C", func_80065A4C}, {"800659F0", func_800659F0},
        {"80065AF8", func_80065AF8}, {"80065B54", func_80065B54}, {"80065BB0", func_80065BB0},
        {"80065CC8", func_80065CC8}, {"80065D60", func_80065D60}, {"80065EEC", func_80065EEC},
        {"80066038", func_80066038}, {"8006611C", func_8006611C}, {"80066170", func_80066170},
        {"80067A2C", func_80067A2C},
    };
    // The cases share one fixture and the generator runs on from case to case. With the chance at
    // 0 the outcome doesn't depend on its state.
    for (const Case& k : cases) {
        const Outcome o = run(k.f);
        EXPECT_EQ(o.exit, "returned") << k.name;
        EXPECT_TRUE(o.declined) << k.name;
        // No fake is entered, so the gate comes before any turn, wait or move test.
        EXPECT_EQ(o.calls, Names{}) << k.name;
        // Declining still costs one draw. Without it, later random decisions would see a different
        // sequence.
        EXPECT_EQ(o.draws, 1) << k.name << ": the gate's draw only";
    }
}

// func_80066304 turns the alternative chance round: 0 per mille, which never passes, gives yes,
// and 1000 gives no.
TEST_F(Reactions, NegatedAlternativeChance) {
    alternative(false);
    EXPECT_EQ(c.call(func_80066304), kYes);
    alternative(true);
    EXPECT_EQ(c.call(func_80066304), kNo);
}

// ---- Paths, hand-overs and draws ----

struct PathCase {
    const char* name;
    zrv_func_t* f;
    int16_t dx;
    // Runs last before the reaction, so it can override the distance, the chance or any fake
    // answer the check has set; nullptr keeps the defaults.
    std::function<void(Reactions&)> setup;
    std::string exit;
    // The continuation address, compared only when the exit is process_exec; the other rows carry
    // 0 as a filler.
    uint32_t continued;
    int draws;
};

// Table-driven form of the fixture: one PathCase names a reaction, a distance and the exit,
// continuation and draws expected from them.
class Paths : public Reactions {
protected:
    void check(const PathCase& k) {
        // The test framework has already called this once for the test. Calling it again for each
        // case drops the fake answers, positions and level the previous case left.
        SetUp();
        at(k.dx);
        // Gates pass unless the case says otherwise, so that the distance decides the path. The
        // order matters: setup comes afterwards and may turn the chance off again.
        alternative(true);
        if (k.setup) k.setup(*this);
        const Outcome o = run(k.f);
        EXPECT_EQ(o.exit, k.exit) << k.name << " at " << k.dx;
        if (k.exit == "process_exec") { EXPECT_EQ(o.continued, k.continued) << std::hex << k.name << " at " << std::dec << k.dx; }
        EXPECT_EQ(o.draws, k.draws) << k.name << " at " << k.dx;
    }
};

// For rows that need the gate closed; it undoes the alternative(true) that check() has just
// applied.
const auto kAltNo = [](Reactions& r) { r.alternative(false); };

// Neighbouring distances pin each threshold from both sides: func_80064FE8 ends in func_8004C13C
// at 115 and in func_8005F478 at 116, and func_80066170 changes its target between 140 and 141.
// Each row costs exactly one draw, the gate's, whichever path follows.
TEST_F(Paths, AlternativeChanceReactionsAnswerByDistance) {
    const PathCase cases[] = {
        {"80064FE8", func_80064FE8, 115, nullptr, "func_8004C13C", 0, 1},
        {"80064FE8", func_80064FE8, 116, nullptr, "func_8005F478", 0, 1},
        {"80065A4C", func_80065A4C, 115, nullptr, "func_8004C13C", 0, 1},
        {"800659F0", func_800659F0, 50, nullptr, "func_8006070C", 0, 1},
        {"80065AF8", func_80065AF8, 50, nullptr, "func_8006070C", 0, 1},
        {"80065B54", func_80065B54, 50, nullptr, "func_80061008", 0, 1},
        {"80065BB0", func_80065BB0, 68, nullptr, "func_80060344", 0, 1},
        {"80065BB0", func_80065BB0, 69, nullptr, "func_8005F11C", 0, 1},
        {"80066038", func_80066038, 166, nullptr, "process_exec", 0x80060520, 1},
        {"80066038", func_80066038, 167, nullptr, "process_exec", 0x8005F478, 1},
        {"80066170", func_80066170, 140, nullptr, "process_exec", 0x8005F2CC, 1},
        {"80066170", func_80066170, 141, nullptr, "process_exec", 0x8005F478, 1},
        {"8006611C", func_8006611C, 60, nullptr, "process_exec", 0x800606E4, 1},
        {"80065EEC", func_80065EEC, 60, nullptr, "func_8005F1C0", 0, 1},
        {"80065EEC", func_80065EEC, 60, [](Reactions& r) { r.alternative(true); r.always("func_8006CDCC", kYes); },
         "func_800606E4", 0, 1},
        // A special response that returns lets the reaction go on.
        {"80065CC8", func_80065CC8, 127,
         [](Reactions& r) {
             r.alternative(true);
             // Entry 3 of the special responses now names the routine that returns. func_80065CC8
             // therefore carries on after it at distance 127 and ends in func_8005F11C.
             r.m.w(0x800A9A04 + 4 * 3) = kReturning;
         },
         "func_8005F11C", 0, 1},
        {"80065D60", func_80065D60, 128, nullptr, "returned", 0, 1},
    };
    for (const PathCase& k : cases) check(k);
}

// The order of the tests matters: distance first, then the projectile, then the response. At 128
// the projectile test isn't even called, and the reaction goes straight to its move test.
TEST_F(Reactions, SpecialResponseOnlyNearAndWithoutAProjectile) {
    alternative(true);
    m.w(0x800A9A04 + 4 * 3) = kReturning;
    at(127);
    fakes().script("func_8007F628", {kYes});
    Outcome o = run(func_80065D60);
    EXPECT_EQ(o.calls, (Names{"func_8007F628", "func_8003E620"})) << "the projectile is out: no response";
    EXPECT_TRUE(o.declined) << "func_80065DF8 declines after its move test";
    // The single scripted yes was used up by the run before, so the projectile no longer holds the
    // response back and the choice routine runs.
    o = run(func_80065D60);
    EXPECT_EQ(o.calls, (Names{"func_8007F628", "choice routine", "func_8003E620"}));
    at(128);
    o = run(func_80065D60);
    EXPECT_EQ(o.calls, (Names{"func_8003E620"}));
}

TEST_F(Reactions, ApproachesKeepTheirBudgetInTheirOwnFrame) {
    alternative(true);
    at(60);
    // The checks sit inside the fake because the budget lives in the stack frame of the calling
    // reaction; once the run has ended, that frame no longer belongs to it.
    fakes().on("func_8005EB2C", [](uint8_t* rdram, zrv_context* ctx) {
        // The budget lies in the caller's frame, below the caller's sp.
        EXPECT_EQ(zrv::mem_hu(rdram, uint32_t(ctx->r4)), 48u);
        EXPECT_EQ(uint32_t(ctx->r4), uint32_t(ctx->r29) + 0x18);
    });
    run(func_8006611C);
    const auto fc = fakes().calls_of("func_8005EB2C");
    ASSERT_EQ(fc.size(), 1u);
    EXPECT_EQ(fc[0].a[1], 51u);
    const auto steps = fakes().calls_of("func_8005FE30");
    ASSERT_EQ(steps.size(), 1u);
    // The step after the approach gets 48 and the address of func_800662C8, the test RiseTest
    // covers, as its stop condition.
    EXPECT_EQ(steps[0].a[0], 48u);
    EXPECT_EQ(steps[0].a[1], 0x800662C8u);
}

// The gate answers without a draw once h reaches the limit, and otherwise leaves it to the
// alternative chance. With 531 first in the history h acts as 1: it meets limit 1 but not 2. With
// 531 absent h is 2: it meets limit 2 but not 3, so {3, false} draws once.
TEST_F(Reactions, HistoryGate) {
    struct Case {
        uint8_t limit;
        bool history_has_531;
        bool alt;
        std::string exit;
        int draws;
    } cases[] = {
        {0, true, false, "func_80061204", 0},  // always answers, without a draw
        {1, true, false, "func_80061204", 0},
        {2, false, false, "func_80061204", 0},  // absent: h = 2
        {2, true, false, "returned", 1},
        {2, true, true, "func_80061204", 1},
        {3, false, false, "returned", 1},
        {3, false, true, "func_80061204", 1},
    };
    for (const Case& k : cases) {
        m.bu(kHistoryLimits + 3) = k.limit;
        m.hu(0x802576D0) = k.history_has_531 ? 531 : 0;
        alternative(k.alt);
        const Outcome o = run(func_80063F1C);
        EXPECT_EQ(o.exit, k.exit) << int(k.limit) << " " << k.history_has_531;
        EXPECT_EQ(o.draws, k.draws) << int(k.limit);
        if (k.exit == "returned") { EXPECT_TRUE(o.declined); }
    }
}

// The rise is the floor minus y, since smaller y is higher. With the floor at 200, y 146 gives 54
// and passes, y 145 gives 55 and fails; an opponent below the floor, y 250, gives -50 and passes.
TEST_F(Reactions, RiseTest) {
    m.hu(kB + fighter::kFloor) = 200;
    for (auto [y, v] : {std::pair{146, kYes}, {145, kNo}, {250, kYes}}) {
        m.h(kOB + fobj::kY) = int16_t(y);
        EXPECT_EQ(c.call(func_800662C8), v) << y;
    }
}

// ---- Distance and situation responses ----

TEST_F(Paths, DistanceResponsesAtTheirEdges) {
    // Makes func_80061B2C say yes; at the same distance of 192 this sends func_8006448C to
    // func_80076DA0 instead of func_8005F618.
    const auto edge_far = [](Reactions& r) { r.always("func_80061B2C", kYes); };
    // The row with -101 ends like the one with 101, so the side of the opponent doesn't matter.
    // func_8006448C has three ranges, seen at 152, 192 and 193. None of these responses draws.
    const PathCase cases[] = {
        {"80064060", func_80064060, 101, nullptr, "process_exec", 0x80060424, 0},
        {"80064060", func_80064060, 102, nullptr, "process_exec", 0x80060520, 0},
        {"80064060", func_80064060, -101, nullptr, "process_exec", 0x80060424, 0},
        {"80064144", func_80064144, 152, nullptr, "process_exec", 0x800612B0, 0},
        {"80064144", func_80064144, 153, nullptr, "process_exec", 0x80065778, 0},
        {"80064230", func_80064230, 101, nullptr, "process_exec", 0x800612B0, 0},
        {"80064230", func_80064230, 102, nullptr, "process_exec", 0x80065778, 0},
        {"8006448C", func_8006448C, 152, nullptr, "func_800606E4", 0, 0},
        {"8006448C", func_8006448C, 193, nullptr, "func_80060520", 0, 0},
        {"8006448C", func_8006448C, 192, nullptr, "func_8005F618", 0, 0},
        {"8006448C", func_8006448C, 192, edge_far, "func_80076DA0", 0, 0},
        {"80064748", func_80064748, 165, nullptr, "func_8005F1C0", 0, 0},
        {"80064748", func_80064748, 166, nullptr, "func_80060520", 0, 0},
        {"80064748", func_80064748, 192, nullptr, "func_80064B2C", 0, 0},
        {"80065F78", func_80065F78, 89, nullptr, "func_8005F1C0", 0, 0},
        {"80065F78", func_80065F78, 88, nullptr, "func_8005E4D4", 0, 0},
        {"800674E4", func_800674E4, 50, nullptr, "process_exec", 0x80060424, 0},
        {"800674E4", func_800674E4, 50, [](Reactions& r) { r.always("func_80061B2C", kYes); }, "process_exec",
         0x80061204, 0},
        {"80065C48", func_80065C48, 50, nullptr, "func_80060734", 0, 0},
        {"80065C84", func_80065C84, 50, nullptr, "func_8006028C", 0, 0},
        {"80063EC8", func_80063EC8, 50, nullptr, "func_80060344", 0, 0},
        {"80064610", func_80064610, 50, nullptr, "func_800612B0", 0, 0},
        {"80066430", func_80066430, 50, nullptr, "func_8005F1C0", 0, 0},
    };
    for (const PathCase& k : cases) check(k);
}

// With the opponent in the air, its rise decides. The floor is 200, so y 188 is a rise of 12 and
// gives func_800606E4, while y 187 is a rise of 13 and approaches through func_8005EB2C before
// ending in func_80060608.
TEST_F(Reactions, AirCheckLadder) {
    always("func_8006CDCC", kYes);
    m.hu(kB + fighter::kFloor) = 200;
    at(60);
    m.h(kOB + fobj::kY) = 188;  // rise 12
    EXPECT_EQ(run(func_80065F78).exit, "func_800606E4");
    m.h(kOB + fobj::kY) = 187;  // rise 13
    EXPECT_EQ(run(func_80065F78).exit, "func_80060608");
    EXPECT_EQ(fakes().calls_of("func_8005EB2C")[0].a[1], 51u);
}

TEST_F(Reactions, HeightCheckAgainstTheOpponentsMove) {
    // Slot 5 gets a move record of its own, so the offsets 10 and 20 are found only if the
    // reaction looks up the opponent's current slot.
    m.hu(kB + fighter::kMoveSlot) = 5;
    m.w(kMoveList + 4 * 5) = kMove + 0x40;
    m.h(kMove + 0x40 + 2) = 10;
    m.h(kMove + 0x40 + 6) = 20;
    struct Case {
        int16_t y;
        uint32_t t;
        std::string exit;
    } cases[] = {
        {70, 100, "func_80061204"},     // equal: answers
        {69, 100, "returned"},          // smaller: declines
        {0x7FF0, 100, "returned"},      // 0x800E wraps below t
        {-40, 0xFFFFFFF6u, "func_80061204"},  // -10 against -10
    };
    for (const Case& k : cases) {
        m.h(kOB + fobj::kY) = k.y;
        fakes().script("func_8000DE80", {k.t});
        const Outcome o = run(func_80063CB8);
        EXPECT_EQ(o.exit, k.exit) << k.y;
        // The threshold is asked for the fighter's own object, while the height comes from the
        // opponent.
        EXPECT_EQ(fakes().calls_of("func_8000DE80").back().a[0], kOA);
        if (k.exit == "returned") { EXPECT_TRUE(o.declined); }
    }
}

// The sign bit of the table entry chooses the branch: -1 and 0x8003 wait and then attack close,
// whereas 0 is a valid code and is handed to func_80076F70 as its argument.
TEST_F(Reactions, AttackCodeOrTheShotWait) {
    struct Case {
        int16_t code;
        std::string exit;
    } cases[] = {{-1, "func_8005F1C0"}, {int16_t(0x8003), "func_8005F1C0"}, {0, "func_80076F70"}, {0x7FFF, "func_80076F70"}};
    for (const Case& k : cases) {
        m.h(0x800A91DC + 2 * 3) = k.code;
        const Outcome o = run(func_800663E0);
        EXPECT_EQ(o.exit, k.exit) << k.code;
        const bool waits = !fakes().calls_of("func_8005FEB4").empty();
        EXPECT_EQ(waits, k.exit == "func_8005F1C0") << k.code;
        if (!waits) { EXPECT_EQ(fakes().calls.back().a[0], uint32_t(uint16_t(k.code))); }
    }
    EXPECT_EQ(fakes().calls_of("func_8005FEB4").size(), 0u);
    // The last case, 0x7FFF, took the branch without a wait, so a negative code is run once more
    // to look at the arguments of the wait: 128 and the test func_80066460.
    m.h(0x800A91DC + 2 * 3) = -1;
    run(func_800663E0);
    EXPECT_EQ(fakes().calls_of("func_8005FEB4")[0].a[0], 128u);
    EXPECT_EQ(fakes().calls_of("func_8005FEB4")[0].a[1], 0x80066460u);
}

// func_8005F5F0 is scripted here, so the level field itself plays no part. Up to 101 both answers
// lead to func_80060424; at 167 a yes gives func_8005F478 and a no gives func_80061204.
TEST_F(Reactions, LevelLadder) {
    struct Case {
        uint32_t from_level2;
        int16_t dx;
        std::string exit;
    } cases[] = {
        {kYes, 101, "func_80060424"}, {kYes, 167, "func_8005F478"}, {kYes, 166, "func_80061204"},
        {kNo, 101, "func_80060424"},  {kNo, 167, "func_80061204"},
    };
    for (const Case& k : cases) {
        fakes().script("func_8005F5F0", {k.from_level2});
        at(k.dx);
        EXPECT_EQ(run(func_80067238).exit, k.exit) << k.dx;
    }
}

TEST_F(Reactions, ProcessesOfAKind) {
    // A third process record, right behind the opponent's, stands for whatever the process search
    // finds.
    const uint32_t other = kB + 0x450;
    const uint32_t other_obj = 0x80398000;
    m.w(other + proc::kOwner) = other_obj;
    m.w(other + fighter::kOpponent) = kOA;
    m.h(other_obj + fobj::kX) = 100 + 64;
    // func_800647E8 and func_80064824.
    fakes().script("func_8005A614", {0});
    // Finding nothing means no for func_800647E8. func_80064824 below answers yes in the same
    // situation, so the two must not be swapped.
    EXPECT_EQ(c.call(func_800647E8), kNo);
    EXPECT_EQ(m.w(kA + fighter::kScratchValue), 0u);
    EXPECT_EQ(fakes().calls_of("func_8005A614")[0].a[0], 518u);
    EXPECT_EQ(fakes().calls_of("func_8005A614")[0].a[1], 0xFFFFu);
    // func_80064824 says no in just one of these cases: the process found targets the own fighter
    // and stands more than 64 away. With the own x at 100, 164 and 36 are both exactly 64 off and
    // give yes, 165 gives no. The table pointer is cleared only when the process targets this
    // fighter and is within range.
    struct Case {
        uint32_t found;
        uint32_t its_opponent;
        int16_t its_x;
        uint32_t v;
        bool cleared;
    } cases[] = {
        {0, kOA, 164, kYes, false},
        {other, kOB, 164, kYes, false},
        {other, kOA, 165, kNo, false},
        {other, kOA, 164, kYes, true},
        {other, kOA, 36, kYes, true},
    };
    for (const Case& k : cases) {
        m.w(other + fighter::kOpponent) = k.its_opponent;
        m.h(other_obj + fobj::kX) = k.its_x;
        // Set again for each case, because a case that clears the pointer would otherwise make the
        // next one look cleared too.
        m.w(kA + fighter::kParamTable) = 0x80389000;
        fakes().script("func_8005A614", {k.found});
        EXPECT_EQ(c.call(func_80064824), k.v) << k.its_x;
        EXPECT_EQ(m.w(kA + fighter::kParamTable) == 0, k.cleared) << k.its_x;
        EXPECT_EQ(m.w(kA + fighter::kScratchValue), k.found);
    }
    // func_80066460: the kind by the owner's player slot.
    for (auto [id, kind] : {std::pair{2u, 516u}, {1u, 517u}}) {
        m.hu(kOA + 0x30) = uint16_t(id);
        fakes().calls.clear();
        // One process found, then none: the first call answers yes and the second no. The kind
        // searched for follows the player slot, 516 for slot 2 and 517 for slot 1.
        fakes().script("func_8005A614", {other, 0});
        EXPECT_EQ(c.call(func_80066460), kYes);
        EXPECT_EQ(c.call(func_80066460), kNo);
        EXPECT_EQ(fakes().calls_of("func_8005A614")[0].a[0], kind);
    }
}

// ---- Multi-step reactions ----

TEST_F(Reactions, MultiStepTests) {
    // func_80066884 says no only for code 524 at a distance above 88; code 523 passes even at 200.
    // func_800671D0 accepts the codes 512 to 767, that is 0x200 to 0x2FF, so both neighbours
    // outside, 511 and 768, are tried.
    struct Case {
        zrv_func_t* f;
        uint16_t code;
        int16_t dx;
        uint32_t v;
    } cases[] = {
        {func_80066884, 524, 89, kNo},   {func_80066884, 524, 88, kYes},  {func_80066884, 523, 200, kYes},
        {func_800671D0, 767, 0, kYes},   {func_800671D0, 768, 0, kNo},    {func_800671D0, 512, 0, kYes},
        {func_800671D0, 511, 0, kNo},
    };
    for (const Case& k : cases) {
        m.hu(kB + fighter::kActionCode) = k.code;
        at(k.dx);
        EXPECT_EQ(c.call(k.f), k.v) << k.code << " " << k.dx;
    }
    // Landed or not in the air.
    m.hu(kB + fighter::kActionCode) = 1290;
    // Code 1290 settles the answer alone, which is why the air test must not have been called.
    // With 1289 the air test decides, and its answer is turned round: in the air gives no.
    EXPECT_EQ(c.call(func_800670E4), kYes);
    EXPECT_TRUE(fakes().calls_of("func_8006CDCC").empty());
    m.hu(kB + fighter::kActionCode) = 1289;
    fakes().script("func_8006CDCC", {kYes, kNo});
    EXPECT_EQ(c.call(func_800670E4), kNo);
    EXPECT_EQ(c.call(func_800670E4), kYes);
    // Assigned directly, since the queue still holds the answers from SetUp. func_800671A0 returns
    // the opposite of each.
    fakes().results["func_8006CD70"] = {kYes, kNo};
    EXPECT_EQ(c.call(func_800671A0), kNo);
    EXPECT_EQ(c.call(func_800671A0), kYes);
}

// The budget field itself is the frame counter: the 7 that run() put there is overwritten, and it
// stands at 0 when the walk ends. Sixteen ticks with one func_8003F5BC and one func_8000E184 each
// show that no frame skips its movement.
TEST_F(Reactions, WalkOfSixteenFramesCountedInBudget) {
    const Outcome o = run(func_80066610);
    EXPECT_EQ(o.exit, "func_8005F1C0");
    EXPECT_EQ(m.w(kA + fighter::kBudget), 0u);
    EXPECT_EQ(fakes().ticks, 16u);
    EXPECT_EQ(fakes().calls_of("func_8003F5BC").size(), 16u);
    EXPECT_EQ(fakes().calls_of("func_8000E184").size(), 16u);
    // The walk's length is covered by the counts above, so only the closing sequence is compared
    // by name: stance, turn, wait, attack.
    const Names tail(o.calls.end() - 4, o.calls.end());
    EXPECT_EQ(tail, (Names{"func_8003DB54", "func_80060D08", "func_8005FEB4", "func_8005F1C0"}));
    EXPECT_EQ(o.calls[0], "func_8003F4E0");
    EXPECT_EQ(o.calls[1], "func_8006D1CC");
}

TEST_F(Reactions, GuardUntilTheOpponentIsFree) {
    // One step beyond the guard's reach of 88: a single wait of up to 64, with the busy test
    // func_80061808 as its condition, replaces the stance.
    at(89);
    Outcome o = run(func_800666E4);
    EXPECT_EQ(o.exit, "func_8004C13C");
    EXPECT_EQ(o.calls, (Names{"func_8005FEB4", "func_8004C13C"}));
    EXPECT_EQ(fakes().calls[0].a[0], 64u);
    EXPECT_EQ(fakes().calls[0].a[1], 0x80061808u);
    // dx 88: the stance, then frames until the opponent is free.
    at(88);
    // Busy twice, then free. Three sleeps for three answers show that a frame passes before each
    // test, the first included.
    fakes().results["func_80061808"] = {kYes, kYes, kNo};
    o = run(func_800666E4);
    EXPECT_EQ(o.exit, "func_8004C13C");
    EXPECT_EQ(fakes().calls_of("func_8005A88C").size(), 3u);
    EXPECT_EQ(o.calls[0], "func_8003DCC4");
    // Facing away: the turn and the busy wait first.
    fakes().results["func_8006CD70"] = {kYes, kNo};
    fakes().results["func_80061808"] = {kYes, kNo};
    o = run(func_800666E4);
    EXPECT_EQ(o.exit, "func_8004C13C");
    const Names tail(o.calls.end() - 4, o.calls.end());
    EXPECT_EQ(tail, (Names{"func_80076470", "func_8005A88C", "func_80061808", "func_8004C13C"})) << "the busy wait";
    EXPECT_EQ(fakes().calls_of("func_8005A88C").size(), 3u);
}

TEST_F(Reactions, WaitsThenAnswer) {
    // func_80066830: after the dash test, code 524 still on answers.
    m.hu(kB + fighter::kActionCode) = 524;
    EXPECT_EQ(run(func_80066830).exit, "func_80061204");
    EXPECT_EQ(fakes().calls_of("func_8005FE30")[0].a[0], 48u);
    EXPECT_EQ(fakes().calls_of("func_8005FE30")[0].a[1], 0x80066884u);
    m.hu(kB + fighter::kActionCode) = 525;
    EXPECT_EQ(run(func_80066830).exit, "func_8004C13C");
    // func_8006691C: the turn only when facing away.
    fakes().results["func_8006CD70"] = {kNo};
    Outcome o = run(func_8006691C);
    EXPECT_EQ(o.continued, 0x8006070Cu);
    EXPECT_EQ(o.calls, (Names{"func_8005FE30", "func_8006CD70", "func_80060D08", "func_8005FD70", "process_exec"}));
    EXPECT_EQ(fakes().calls_of("func_8005FD70")[0].a[0], 16u);
    o = run(func_8006691C);
    EXPECT_EQ(o.calls, (Names{"func_8005FE30", "func_8006CD70", "func_8005FD70", "process_exec"}));
    // func_80066C30 and func_80067140.
    o = run(func_80066C30);
    EXPECT_EQ(o.continued, 0x80061204u);
    // The wait takes its stop condition as a game address, so the test checks the address passed
    // and not a call; the faked wait itself never evaluates it.
    EXPECT_EQ(fakes().calls_of("func_8005FE30")[0].a[1], 0x800619A4u);
    o = run(func_80067140);
    EXPECT_EQ(o.continued, 0x8005F0DCu);
    EXPECT_EQ(fakes().calls_of("func_8005ED68")[0].a[1], 0x800671A0u);
    // func_8006739C: everything, then the end.
    o = run(func_8006739C);
    EXPECT_EQ(o.calls, (Names{"func_80061098", "func_8005A88C", "func_80061808", "func_8003E620", "func_8003E620",
                              "func_8004C13C"}));
    // func_800667D4 returns.
    o = run(func_800667D4);
    // This one ends with a plain return after its wait, unlike the other routines in this test.
    EXPECT_EQ(o.exit, "returned");
    EXPECT_EQ(fakes().calls_of("func_8005FEB4")[0].a[1], 0x8006CDCCu);
}

TEST_F(Reactions, LandingLadder) {
    // Expected stops along one long reaction. At 202 it leaves after a single wait, at 64 after
    // three, and at 63 it goes the whole way with four. There the edge distance picks the end: 63
    // gives 0x800606E4 and 64 gives 0x8006070C.
    struct Case {
        int16_t dx;
        uint32_t edge;
        uint32_t continued;
        size_t waits;
    } cases[] = {
        {64, 0, 0x8005F478, 3},    // after step 2
        {63, 63, 0x800606E4, 4},   // near the edge
        {63, 64, 0x8006070C, 4},
        {202, 0, 0x8005F478, 1},   // no turn first
    };
    for (const Case& k : cases) {
        at(k.dx);
        // This fake returns a distance, not a yes or no.
        always("func_800614DC", k.edge);
        const Outcome o = run(func_80066A84);
        EXPECT_EQ(o.continued, k.continued) << k.dx;
        // Turns count as steps here too, so both kinds are added; the sum shows how far the
        // reaction got before it left.
        EXPECT_EQ(fakes().calls_of("func_8005FE30").size() + fakes().calls_of("func_80060D08").size(), k.waits) << k.dx;
    }
}

TEST_F(Reactions, ApproachAnswerLadder) {
    // The floor minus y gives the rise: y 150 is 50 and counts as high, while y 167 in the "low"
    // case is 33.
    m.hu(kB + fighter::kFloor) = 200;
    m.h(kOB + fobj::kY) = 150;  // rise 50
    // The rows follow the order of the decisions, each one failing the tests of the rows before
    // it. If the opponent doesn't come toward the fighter, 50 and 51 separate the hand-over from
    // the move test. If it does, a fitting move wins even at 200, then come the edge at 101, the
    // upward speed, and finally 127 against 128, where only the nearer one asks whether the
    // opponent is in the air.
    struct Case {
        const char* what;
        int16_t dx;
        uint32_t toward;  // func_80061878
        uint32_t fits;    // func_8003E620 from the opponent's side
        int32_t vel_y;
        int16_t y;
        uint32_t in_air;
        std::string exit;
        uint32_t continued;
    } cases[] = {
        {"not toward, 50", 50, kNo, kNo, 0, 150, kNo, "process_exec", 0x80061204},
        {"not toward, fits", 51, kNo, kYes, 0, 150, kNo, "process_exec", 0x8005F4C8},
        {"not toward", 51, kNo, kNo, 0, 150, kNo, "func_80061204", 0},
        {"fits", 200, kYes, kYes, 0, 150, kNo, "func_80061204", 0},
        {"near", 101, kYes, kNo, 0, 150, kNo, "process_exec", 0x80061204},
        {"rising", 102, kYes, kNo, -1, 150, kNo, "process_exec", 0x80067140},
        {"low", 102, kYes, kNo, 0, 167, kNo, "func_8003DCC4 path", 0},
        {"far", 128, kYes, kNo, 0, 150, kYes, "func_8004C13C", 0},
        {"grounded", 127, kYes, kNo, 0, 150, kNo, "func_8004C13C", 0},
        {"in the air", 127, kYes, kNo, 0, 150, kYes, "process_exec", 0x80061204},
    };
    for (const Case& k : cases) {
        at(k.dx);
        // The answer queues are replaced in each case, so an answer left unused by one row can't
        // decide the next.
        fakes().results["func_80061878"] = {k.toward};
        always("func_8003E620", k.fits);
        m.w(kOB + fobj::kVelY) = uint32_t(k.vel_y);
        m.h(kOB + fobj::kY) = k.y;
        fakes().results["func_8006CDCC"] = {k.in_air};
        const Outcome o = run(func_80066DF4);
        // A label for this row, not the name of an exit: the low branch passes through the stance
        // and ends in the close attack.
        if (k.exit == "func_8003DCC4 path") {
            // rise 33 < 48: the stance, the landing wait, slot 8, close attack.
            EXPECT_EQ(o.exit, "func_8005F1C0") << k.what;
            EXPECT_EQ(fakes().calls_of("func_8003DCC4").size(), 1u) << k.what;
            continue;
        }
        EXPECT_EQ(o.exit, k.exit) << k.what;
        if (k.continued) { EXPECT_EQ(o.continued, k.continued) << k.what; }
    }
}

// The edge lies at a rise of 48: y 152 hands over at once to 0x80067140, and y 153, a rise of 47,
// takes the stance, waits up to 48 for the landing test func_800670E4 and then attacks.
TEST_F(Reactions, HighOrLowOpponent) {
    m.hu(kB + fighter::kFloor) = 200;
    m.h(kOB + fobj::kY) = 152;  // rise 48
    Outcome o = run(func_8006704C);
    EXPECT_EQ(o.continued, 0x80067140u);
    EXPECT_EQ(o.calls, Names{"process_exec"});
    m.h(kOB + fobj::kY) = 153;  // rise 47
    o = run(func_8006704C);
    EXPECT_EQ(o.calls, (Names{"func_8003DCC4", "func_8005FF88", "func_8003E620", "func_8005F1C0"}));
    EXPECT_EQ(fakes().calls_of("func_8005FF88")[0].a[0], 48u);
    EXPECT_EQ(fakes().calls_of("func_8005FF88")[0].a[1], 0x800670E4u);
}

TEST_F(Reactions, MultiStepReactionsDrawNothing) {
    for (zrv_func_t* f : {func_80066610, func_800666E4, func_800667A4, func_80066830, func_8006691C, func_80066A84,
                          func_80066C30, func_80066DF4, func_8006704C, func_80067140, func_8006739C}) {
        // Zero means the generator state is untouched. Each reaction is run along one path only,
        // at the default distance of 100 and level 3.
        EXPECT_EQ(run(f).draws, 0);
    }
}

// ---- Fixed actions ----

TEST_F(Reactions, FixedActionsAlwaysAct) {
    struct Case {
        zrv_func_t* f;
        const char* starts;
        // The action number expected as first argument; 0 marks the rows where no argument is
        // checked.
        uint32_t n;
    } cases[] = {
        {func_80064C34, "func_80062B34", 23}, {func_80064C54, "func_80072020", 4},
        {func_80064C7C, "func_80076F70", 18}, {func_80064CA4, "func_80072020", 11},
        {func_80064CCC, "func_80072020", 10}, {func_80064CF4, "func_80072020", 28},
        {func_80064D1C, "func_80045050", 10}, {func_80064D44, "func_80045050", 29},
        {func_80065E84, "func_80072020", 9},  {func_80065ECC, "func_80045050", 13},
        {func_80065EA4, "func_8004EEE0", 0},  {func_800659D0, "func_8006070C", 0},
        {func_80066A08, "func_80061204", 0},  {func_80066DA0, "func_80061204", 0},
    };
    for (const Case& k : cases) {
        // Near and far, at the lowest and at a high level: the outcome has to be the same in all
        // four combinations, which shows that these reactions look at neither.
        for (int16_t dx : {0, 500}) {
            for (int16_t l : {0, 9}) {
                at(dx);
                level(l);
                const Outcome o = run(k.f);
                EXPECT_EQ(o.exit, k.starts);
                EXPECT_EQ(o.calls, Names{k.starts});
                EXPECT_EQ(o.draws, 0);
                if (k.n) { EXPECT_EQ(fakes().calls.back().a[0], k.n) << k.starts; }
            }
        }
    }
    Outcome o = run(func_80066A28);
    EXPECT_EQ(o.calls, (Names{"func_8005FD70", "func_80061204"}));
    EXPECT_EQ(fakes().calls[0].a[0], 6u);
    o = run(func_80064E08);
    EXPECT_EQ(o.calls, (Names{"func_800739B4", "func_8005F1C0"}));
    // Both showed the same behaviour in the table above, yet they have to remain two functions.
    // Merging identical bodies at link time would give them one address and fail here.
    EXPECT_NE(reinterpret_cast<void*>(func_80066A08), reinterpret_cast<void*>(func_80066DA0));
}

// ---- The closing group ----

TEST_F(Reactions, NearCodeReaction) {
    // The entry's pair of choices, A and B at +4. Both return, so the decline behind the choice
    // can be observed.
    m.w(0x800A9B84) = kReturning;
    m.w(0x800A9B84 + 4) = kReturning;
    chance(kReactionChances, 1000);
    m.hu(kRepeatLimits + 6) = 7;
    m.hu(kA + fighter::kLastReactionCode) = 0x101;
    // One step too far for the choice: the reaction declines without a draw, although the chance
    // is 1000, and clears the last reaction code.
    at(77);
    Outcome o = run(func_80067B18);
    EXPECT_EQ(o.exit, "returned");
    EXPECT_TRUE(o.declined);
    EXPECT_EQ(o.calls, Names{});
    EXPECT_EQ(o.draws, 0);
    EXPECT_EQ(m.hu(kA + fighter::kLastReactionCode), 0u);
    // Nearer: the choice with the entry's own code, and the decline after.
    m.hu(kA + fighter::kLastReactionCode) = 0x101;
    m.hu(0x802576D0) = 0x102;
    m.hu(kRepeatLimits + 6) = 1;  // the history holds the code: B at once
    at(76);
    o = run(func_80067B38);
    EXPECT_EQ(o.calls, (Names{"func_8005A260", "choice routine"}));
    EXPECT_TRUE(o.declined);
    EXPECT_EQ(o.draws, 0);
    // At 76 the field keeps its value, in contrast to the far case above.
    EXPECT_EQ(m.hu(kA + fighter::kLastReactionCode), 0x101u);
    // Without the code in the history: the level's chance and the alternative.
    m.hu(0x802576D0) = 0;
    o = run(func_80067B38);
    // One draw for the reaction chance and one for the alternative; with the code in the history
    // neither was needed.
    EXPECT_EQ(o.draws, 2);
}

TEST_F(Reactions, FittingMoveReactionRunsTheSlotTestAfterAReturningChoice) {
    m.w(0x800A9B8C) = kReturning;
    m.w(0x800A9B8C + 4) = kReturning;
    m.hu(kRepeatLimits + 6) = 0;  // the history count 0 is not below 0: B without a draw
    // The opponent's move fits, then the own slot 4 does not: the decline.
    fakes().results["func_8003E620"] = {kYes, kNo};
    Outcome o = run(func_80067C24);
    EXPECT_EQ(o.calls, (Names{"func_8003E620", "func_8005A260", "choice routine", "func_8003E620"}));
    EXPECT_TRUE(o.declined);
    EXPECT_EQ(o.exit, "returned");
    // Slot 4 fits: it hands over and does not decline.
    fakes().results["func_8003E620"] = {kYes, kYes};
    o = run(func_80067D40);
    EXPECT_EQ(o.continued, 0x8006069Cu);
    // The opponent's move does not fit: no choice.
    fakes().results["func_8003E620"] = {kNo, kNo};
    o = run(func_80067D60);
    EXPECT_EQ(o.calls, (Names{"func_8003E620", "func_8003E620"}));
    EXPECT_TRUE(o.declined);
    // The entries pass their own code to the choice's history count.
    for (auto [f, code] : {std::pair<zrv_func_t*, uint32_t>{func_80067C24, 0x111u}, {func_80067C04, 0x112u},
                           {func_80067D40, 0x103u}, {func_80067D60, 0x104u}}) {
        // Different from all four entry codes, so a match in the history can only come from the
        // code the entry itself passes, not from the opponent's action.
        m.hu(kB + fighter::kActionCode) = 0x200;
        m.hu(0x802576D0) = uint16_t(code);
        m.hu(kRepeatLimits + 6) = 1;
        m.w(0x800A9B8C + 4) = kReturning;
        // Only B is filled in. With a limit of 1 and one match in the history, A must not be
        // taken.
        m.w(0x800A9B8C) = 0;
        fakes().results["func_8003E620"] = {kYes, kNo};
        o = run(f);
        EXPECT_EQ(o.draws, 0) << std::hex << code << ": the history holds the fixed code";
        EXPECT_TRUE(o.declined);
    }
}

TEST_F(Paths, ClosingGroupAtItsEdges) {
    // Puts one yes before the row of no answers from SetUp: the first move test passes and later
    // ones fail.
    const auto move_fits = [](Reactions&) { fakes().results["func_8003E620"].push_front(kYes); };
    // The draws tell where a gate sits. func_8006803C answers at 114 without one and asks the
    // chance only from 115 on, where a refusal ends in func_8004C13C. func_80067A2C has its gate
    // in front, so both of its distances cost a draw.
    const PathCase cases[] = {
        {"80067A2C", func_80067A2C, 166, nullptr, "process_exec", 0x80061204, 1},
        {"80067A2C", func_80067A2C, 165, nullptr, "process_exec", 0x8005F4C8, 1},
        {"80067C44", func_80067C44, 167, nullptr, "returned", 0, 0},
        {"80067C44", func_80067C44, 166, nullptr, "process_exec", 0x8005F478, 0},
        {"80067C44", func_80067C44, 166, move_fits, "process_exec", 0x80067DE0, 0},
        {"80067F20", func_80067F20, 50, nullptr, "func_8005F6B8", 0, 0},
        {"8006803C", func_8006803C, 114, nullptr, "process_exec", 0x80061204, 0},
        {"8006803C", func_8006803C, 115, nullptr, "process_exec", 0x8005F478, 1},
        {"8006803C", func_8006803C, 115, kAltNo, "func_8004C13C", 0, 1},
        {"80068110", func_80068110, 50, nullptr, "returned", 0, 0},
        {"8006817C", func_8006817C, 50, nullptr, "process_exec", 0x80061204, 0},
        {"80068208", func_80068208, 50, nullptr, "func_8004C13C", 0, 0},
        {"80068208", func_80068208, 50, move_fits, "process_exec", 0x80061204, 0},
    };
    for (const PathCase& k : cases) check(k);
}

// func_80067DE0 is the routine func_80067C44 hands over to when the move fits. Code 0x104 is
// decided before any move test; the other code depends on the move in slot 8.
TEST_F(Reactions, MoveAnswerAfterTheHandOver) {
    m.hu(kB + fighter::kActionCode) = 0x104;
    Outcome o = run(func_80067DE0);
    EXPECT_EQ(o.continued, 0x80061008u);
    EXPECT_EQ(o.calls, Names{"process_exec"}) << "the slot-8 move is not tested";
    m.hu(kB + fighter::kActionCode) = 0x103;
    // A record of its own for slot 8, so the argument check below proves which slot was tested.
    m.w(kMoveList + 4 * 8) = kMove + 0x80;
    fakes().results["func_8003E620"] = {kYes};
    o = run(func_80067DE0);
    EXPECT_EQ(o.continued, 0x80061038u);
    EXPECT_EQ(fakes().calls[0].a[0], kMove + 0x80);
    EXPECT_EQ(fakes().calls[0].a[1], 1u);
    fakes().results["func_8003E620"] = {kNo};
    EXPECT_EQ(run(func_80067DE0).continued, 0x8006069Cu);
}

TEST_F(Reactions, WalkInBelowLevelFour) {
    // Level 3 walks in first and level 4 skips that part. Level -1 also walks, so the level is
    // compared as a signed value. Apart from this, a distance of 102 adds the func_8005FD70 wait
    // and 101 does not.
    struct Case {
        int16_t level;
        int16_t dx;
        Names calls;
    } cases[] = {
        {3, 102, {"func_8005EB2C", "func_8003E620", "func_8005FD70", "func_8005F478"}},
        {3, 101, {"func_8005EB2C", "func_8003E620", "func_8005F478"}},
        {4, 102, {"func_8005FD70", "func_8005F478"}},
        {-1, 50, {"func_8005EB2C", "func_8003E620", "func_8005F478"}},
    };
    for (const Case& k : cases) {
        level(k.level);
        at(k.dx);
        // The walk's budget is passed by pointer, so its 192 is read while the call is running;
        // the distance to stop at, 112, comes as a plain value.
        fakes().on("func_8005EB2C", [](uint8_t* rdram, zrv_context* ctx) {
            EXPECT_EQ(zrv::mem_hu(rdram, uint32_t(ctx->r4)), 192u);
            EXPECT_EQ(uint32_t(ctx->r5), 112u);
        });
        EXPECT_EQ(run(func_80067F7C).calls, k.calls) << k.level << " " << k.dx;
    }
}

TEST_F(Reactions, PlainEntriesPassTheOpponentsCodeAndPair) {
    for (auto [f, pair] : {std::pair<zrv_func_t*, uint32_t>{func_80067EEC, 0x800A9B94u}, {func_80067F48, 0x800A9B9Cu},
                           {func_80068008, 0x800A9BA4u}, {func_800681D4, 0x800A9BB4u}}) {
        // With A left empty, the run can only succeed through B, and B is reached without a draw
        // because the opponent's own code 0x305 is already in the history.
        m.w(pair) = 0;
        m.w(pair + 4) = kReturning;
        m.hu(kB + fighter::kActionCode) = 0x305;
        m.hu(0x802576D0) = 0x305;
        m.hu(kRepeatLimits + 6) = 1;
        const Outcome o = run(f);
        EXPECT_EQ(o.exit, "returned");
        EXPECT_EQ(o.calls, (Names{"func_8005A260", "choice routine"})) << std::hex << pair;
        // A returned choice ends the reaction here without restoring budget and table, unlike the
        // near-code and fitting-move reactions above.
        EXPECT_FALSE(o.declined) << "a choice that answers does not decline";
    }
    // func_80068110 with a fitting move: its pair.
    m.w(0x800A9BAC + 4) = kReturning;
    fakes().results["func_8003E620"] = {kYes};
    EXPECT_EQ(run(func_80068110).calls, (Names{"func_8003E620", "func_8005A260", "choice routine"}));
}

}  // namespace
