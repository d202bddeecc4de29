// The control routines of a controller-steered fighter against fakes that
// answer as their own texts say: the command table, the idle loop's order
// of tests, the walk's jumps, the attack chains and the routine of
// characters 30 and 31.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "call.h"
#include "fakes.h"
#include "recompiled/funcs.h"

using namespace kit;

namespace {

constexpr uint32_t kProc = 0x8012D328 + 0x450;
constexpr uint32_t kOwn = 0x80390000;
constexpr uint32_t kOpp = 0x80391000;
// The halfword of buttons held. SetUp stores this address in the process at +0x3B8, and the fakes
// read the halfword directly.
constexpr uint32_t kPad = 0x8014C376;
// Status word of the fighter's own side. The fake func_8003DA3C writes it when it is called with
// kOwn, so a test can tell from it which status the routine set last.
constexpr uint32_t kStatus1 = 0x80169954;
constexpr uint32_t kEnable = 0x802575EC;

// What the fakes answer: facing the opponent, and the buttons held after
// the n-th sleep (the last entry holds on).
struct World {
    bool facing = true;
    // An empty script leaves the pad halfword alone. A test can then write kPad once and have that
    // value hold through every sleep.
    std::vector<uint16_t> pads;
    // Sleeps finished since SetUp, used as the index into pads. The first sleep installs pads[0],
    // so before it the routine sees what was written to kPad directly.
    uint32_t sleeps = 0;
};
World world;

uint16_t& pad(uint8_t* rdram) { return zrv::mem_hu(rdram, kPad); }
// Yes is 0x8000 and no is 0x4000. Both are nonzero, so a scripted no has to be 0x4000 and not 0.
uint32_t answer(bool yes) { return yes ? 0x8000 : 0x4000; }

}  // namespace

// Defines a fake whose answer is computed at the moment of the call. The expression can use rdram,
// so it sees the pad and the character as they stand then. r2 is assigned last, after leave, so
// the computed value is the one the routine gets back. The stringized name is what called, before
// and calls_of look for.
#define ZRV_FAKE_ANSWER(name, expr)                         \
    extern "C" void name(uint8_t* rdram, zrv_context* ctx) { \
        ::kit::fakes().enter(#name, rdram, ctx);             \
        const uint32_t v = (expr);                           \
        ::kit::fakes().leave(#name, ctx);                    \
        ctx->r2 = sx(v);                                     \
    }

// Sleep: the next buttons of the script.
extern "C" void func_8005A88C(uint8_t* rdram, zrv_context* ctx) {
    Fakes& f = fakes();
    f.enter("func_8005A88C", rdram, ctx);
    // The tick count is taken from the low halfword of a0, so upper bits in the register do not
    // count as time.
    f.ticks += uint32_t(ctx->r4) & 0xFFFF;
    // The loops under test have no end of their own while the pad stays the same, so this
    // exception is what stops them. The test is strict: with a budget of 3 and sleeps of one tick,
    // the fourth sleep throws, before it changes the pad.
    if (f.ticks > f.tick_budget) {
        throw TickBudgetExceeded{f.ticks};
    }
    // The guard is needed because size() - 1 would wrap around on an empty script. With {0x2000,
    // 0x2000, 0} the first two sleeps install 0x2000, and the third and later ones install 0.
    if (!world.pads.empty()) {
        pad(rdram) = world.pads[std::min<size_t>(world.sleeps, world.pads.size() - 1)];
    }
    ++world.sleeps;
    f.leave("func_8005A88C", ctx);
}

// These four answers follow the state of the game memory, not a script. Guard is bit 0x0008.
// func_8003DBBC gives 1 for 0x3000, 2 for 0x9000 and 0 for anything else, so 0x1000 alone counts
// as no diagonal jump. func_8006168C says yes from character 30 upwards and looks at kOwn whatever
// its arguments are.
ZRV_FAKE_ANSWER(func_8006CD70, answer(world.facing))
ZRV_FAKE_ANSWER(func_8003DA68, answer((pad(rdram) & 0x0008) != 0))
ZRV_FAKE_ANSWER(func_8003DBBC, (pad(rdram) & 0x3000) == 0x3000 ? 1u : (pad(rdram) & 0x9000) == 0x9000 ? 2u : 0u)
ZRV_FAKE_ANSWER(func_8006168C, answer(zrv::mem_hu(rdram, kOwn + 0x38) >= 30))

// The status word of the object's side.
extern "C" void func_8003DA3C(uint8_t* rdram, zrv_context* ctx) {
    fakes().enter("func_8003DA3C", rdram, ctx);
    // A call for another object lands in the other side's word, so it cannot disturb what the
    // tests read from kStatus1.
    zrv::mem_wu(rdram, uint32_t(ctx->r4) == kOwn ? kStatus1 : 0x80169C00) = uint32_t(ctx->r5);
    fakes().leave("func_8003DA3C", ctx);
}
// The stance actions set their action codes.
#define ZRV_FAKE_STANCE(name, code)                           \
    extern "C" void name(uint8_t* rdram, zrv_context* ctx) {   \
        fakes().enter(#name, rdram, ctx);                      \
        zrv::mem_hu(rdram, kProc + 0x3F6) = code;              \
        fakes().leave(#name, ctx);                             \
    }
// Crouching is 0x0302, standing 0x0301 and guarding while crouched 0x0701. The code stays at
// +0x3F6, so the value left there at the end names the last stance taken.
ZRV_FAKE_STANCE(func_8003DCC4, 0x0302)
ZRV_FAKE_STANCE(func_8003DC90, 0x0301)
ZRV_FAKE_STANCE(func_8003DD20, 0x0701)

ZRV_FAKE(func_8006CEFC)
ZRV_FAKE(func_8006CE9C)
ZRV_FAKE(func_8000F910)
ZRV_FAKE(func_8000D408)
ZRV_FAKE(func_8000FAC0)
ZRV_FAKE(func_80076414)
ZRV_FAKE(func_8003DACC)
ZRV_FAKE(func_8006E554)
ZRV_FAKE(func_8000E184)
ZRV_FAKE(func_8000FC90)
ZRV_FAKE(func_8000FBF8)
ZRV_FAKE(func_8003F43C)
ZRV_FAKE(func_8000E13C)
ZRV_FAKE(func_8003DB80)
ZRV_FAKE(func_8003D948)
ZRV_FAKE(func_8003DB54)
ZRV_FAKE(func_8003F4E0)
ZRV_FAKE(func_8003F5BC)
ZRV_FAKE(func_80076470)
ZRV_FAKE(func_8000DF4C)
ZRV_FAKE(func_8000D244)
ZRV_FAKE(func_800763C0)
ZRV_FAKE(func_80076328)
ZRV_FAKE(func_8003E270)
ZRV_FAKE(func_80004FE4)
ZRV_FAKE(func_80005344)
ZRV_FAKE(func_8000DB98)
ZRV_FAKE(func_8003D9D8)
ZRV_FAKE(func_8003E620)
ZRV_FAKE(func_8003E1D0)
ZRV_FAKE(func_8000D12C)
ZRV_FAKE(func_8000D1A4)
ZRV_FAKE(func_8003E170)
ZRV_FAKE(func_8003EED4)
ZRV_FAKE(func_8005CDBC)
ZRV_FAKE(func_8003EF9C)
ZRV_FAKE(func_8003E0F8)
ZRV_FAKE(func_8003EF38)
ZRV_FAKE(func_8005CC80)
ZRV_FAKE(func_800766E8)
ZRV_FAKE(func_80076608)
ZRV_FAKE(func_8006D1CC)
ZRV_FAKE(func_8006D228)
ZRV_FAKE(func_80069F58)
ZRV_FAKE(func_800694C8)
ZRV_FAKE(func_8006A5E0)
ZRV_FAKE(func_80069430)
ZRV_FAKE(func_8006A128)
ZRV_FAKE(func_80069CAC)
ZRV_FAKE_NORETURN(func_8004C13C)
ZRV_FAKE_NORETURN(process_exec)
ZRV_FAKE_NORETURN(func_8003DD84)
ZRV_FAKE_NORETURN(func_80076DA0)
ZRV_FAKE_NORETURN(func_800764A4)
ZRV_FAKE_NORETURN(func_80072020)
ZRV_FAKE_NORETURN(func_8004ECC0)
ZRV_FAKE_NORETURN(func_8004ED20)
ZRV_FAKE_NORETURN(func_8004ED00)
ZRV_FAKE_NORETURN(func_8004ECE0)
ZRV_FAKE_NORETURN(func_8004ECA0)
ZRV_FAKE_NORETURN(func_8004ED80)
ZRV_FAKE_NORETURN(func_8004ED40)
ZRV_FAKE_NORETURN(func_8004ED60)

namespace {

// Fixture for the routines func_8003C45C and func_8003D384. A test sets up memory, the pad script
// and the fakes' answers, then calls run with a command. The routine runs until a fake that never
// returns or the tick budget stops it. After that the test looks at the name of that end, the call
// log and the process fields.
class Control : public testing::Test {
protected:
    // Also called by the tests themselves before each case of a table, so it has to restore what a
    // case changes. It does not clear the whole memory: fields not listed here, such as +0x3CC or
    // +0x440, keep what the previous case left. Settings of a single case must come after this
    // call.
    void SetUp() override {
        fakes().reset();
        // Restored for each case, so a test that wants a shorter run sets its own budget after
        // SetUp.
        fakes().tick_budget = 200;
        world = World{};
        // The routines find their fighter through the current process: own object at +0x418,
        // opponent at +0x3BC, pad address at +0x3B8. These words must agree with kOwn, kOpp and
        // kPad, because the fakes use the constants.
        m.w(addr::kProcessCurrent) = kProc;
        m.w(kProc + 0x418) = kOwn;
        m.w(kProc + 0x3BC) = kOpp;
        m.w(kProc + 0x3B8) = kPad;
        m.w(addr::kPlayer1Object) = kOwn;
        // An ordinary character: below 30, so the full routine handles it, and not 25, which has a
        // case of its own in the chain commands. The attack list entry set below is the one for
        // this number.
        m.hu(kOwn + 0x38) = 3;
        // Control is given from the start. With 0 here the routine stays in the wait func_8006CEFC
        // before it looks at the pad.
        m.hu(kEnable) = 1;
        m.hu(kPad) = 0;
        m.w(kStatus1) = 0;
        m.hu(kProc + 0x3FA) = 0;
        // None of the stance fakes writes this value, so a later 0 or stance code proves that a
        // write took place during the run.
        m.hu(kProc + 0x3F6) = 0xFFFF;
        // Zero leaves attack tests on. A value of 1 ends a chain after its first step.
        m.hu(0x8025762C) = 0;
        // The table holds one word per character, so character 3 is at 0x800AFDBC. A test that
        // changes the character and needs an attack list must fill that character's word too.
        m.w(0x800AFDB0 + 4 * 3) = 0x80410000;  // the own character's attack list
    }
    // Runs the routine with a command to its never-returning end; the
    // name of that end, or "budget" when the ticks ran out.
    std::string run(zrv_func_t* f, uint16_t command) {
        // The command is passed in the process record, not in a register. The routine is expected
        // to set it back to 0 when it takes the command.
        m.hu(kProc + 0x412) = command;
        c.prepare();
        try {
            f(m.rdram(), &c.ctx());
        } catch (const GuestExit& e) {
            // The fakes declared as never returning throw this, which unwinds out of the routine
            // in place of a return it does not expect.
            return e.name;
        } catch (const TickBudgetExceeded&) {
            return "budget";
        }
        // No test here expects this name, so a routine that returns by mistake fails the
        // comparison with its end.
        return "returned";
    }
    bool called(const std::string& name) const {
        const auto n = fakes().names();
        return std::find(n.begin(), n.end(), name) != n.end();
    }
    // Whether `a` is called before `b` (both called).
    bool before(const std::string& a, const std::string& b) const {
        // Compares the first call of each name, so later repeats do not matter. If either name was
        // never called the result is false, which means a true result also proves that both calls
        // happened.
        const auto n = fakes().names();
        const auto ia = std::find(n.begin(), n.end(), a), ib = std::find(n.begin(), n.end(), b);
        return ia != n.end() && ib != n.end() && ia < ib;
    }
    GameMemory m;
    // Built from m, so it must stay declared after it: members are initialised in the order of
    // their declaration.
    Caller c{m};
};

// Where move and end are the same name, the move itself never returns. Otherwise the move comes
// back and the routine leaves through func_8004C13C. The rows for 12 and 13 fix the order of
// questions: with both answers 0x8000, command 12 goes to func_8004ECA0, so holding away wins over
// reach, while command 13 goes to func_8005CC80.
TEST_F(Control, CommandsStartTheirMovesOrLeave) {
    const struct {
        uint16_t command;
        uint32_t away, reach;  // answers of func_8003E0F8 and func_8003EF38
        const char* move;
        const char* end;
    } cases[] = {
        {2, 0, 0, "func_800766E8", "func_8004C13C"}, {3, 0, 0, "func_80076608", "func_8004C13C"},
        {4, 0, 0, "func_8004ECC0", "func_8004ECC0"}, {5, 0, 0, "func_8004ED20", "func_8004ED20"},
        {7, 0, 0, "func_8004ED00", "func_8004ED00"}, {8, 0, 0, "func_8004ECE0", "func_8004ECE0"},
        {12, 0x8000, 0x8000, "func_8004ECA0", "func_8004ECA0"},
        {12, 0x4000, 0x8000, "func_8005CC80", "func_8004C13C"},
        {12, 0x4000, 0x4000, "func_8004ED80", "func_8004ED80"},
        {13, 0x8000, 0x8000, "func_8005CC80", "func_8004C13C"},
        {13, 0x8000, 0x4000, "func_8004ED40", "func_8004ED40"},
        {13, 0x4000, 0x4000, "func_8004ED60", "func_8004ED60"},
        {14, 0, 0, "func_800764A4", "func_800764A4"}, {15, 0, 0, "func_800764A4", "func_800764A4"},
    };
    for (const auto& k : cases) {
        SetUp();
        // Both answers are scripted for every row. The rows whose command does not depend on them
        // carry 0.
        fakes().script("func_8003E0F8", {k.away});
        fakes().script("func_8003EF38", {k.reach});
        EXPECT_EQ(run(func_8003C45C, k.command), k.end) << k.command;
        EXPECT_TRUE(called(k.move)) << k.command;
        EXPECT_EQ(m.hu(kProc + 0x412), 0u);
        if (k.command == 14 || k.command == 15) {
            // Commands 14 and 15 share one routine and differ in its argument: 14 passes 0 and 15
            // passes 1.
            EXPECT_EQ(fakes().calls_of("func_800764A4").at(0).a[0], k.command - 14u);
        }
        // Commands 7 and 8 leave the status word at the 0 from SetUp. The other commands in the
        // table set it before their move starts.
        EXPECT_EQ(m.w(kStatus1), k.command == 7 || k.command == 8 ? 0u : 0x800A7D90u) << k.command;
        // No sleep may come between taking the command and starting the move, otherwise the move
        // would start a tick late.
        EXPECT_EQ(fakes().ticks, 0u);
    }
}

TEST_F(Control, CommandZeroAndAbove21EnterTheIdleSetUp) {
    // Both edges of the command range: 0 lies below the first command, 22 is the first value past
    // the last one, and 0xFFFF is the largest halfword.
    for (uint16_t command : {0, 22, 0xFFFF}) {
        SetUp();
        world.pads = {0x0080};  // a button with no meaning here: stand
        // The idle loop would go on for as long as the pad stays the same. Three ticks are enough
        // to see the set-up and the first passes.
        fakes().tick_budget = 3;
        EXPECT_EQ(run(func_8003C45C, command), "budget");
        auto n = fakes().names();
        ASSERT_GE(n.size(), 4u);
        // One sleep comes between setting the status and the wait for control. Command 1, tested
        // further down, goes to the wait without that tick.
        EXPECT_EQ(std::vector<std::string>(n.begin(), n.begin() + 4),
                  (std::vector<std::string>{"func_8006168C", "func_8003DA3C", "func_8005A88C", "func_8006CEFC"}));
        // Only bit 0 is looked at, so the other flags in this halfword are free to change.
        EXPECT_EQ(m.hu(kProc + 0x3FA) & 1, 1u);
        EXPECT_EQ(m.w(kStatus1), 0x800A7DCCu);
        EXPECT_TRUE(called("func_8006E554"));  // standing: the change check and the stance
    }
}

TEST_F(Control, Characters30And31RestartAtTheirRoutineBeforeAnyCommand) {
    for (uint16_t character : {30, 31}) {
        SetUp();
        m.hu(kOwn + 0x38) = character;
        // Command 4 sends an ordinary character to func_8004ECC0. Here the character test has to
        // come first, so the process restarts and that move is never called.
        EXPECT_EQ(run(func_8003C45C, 4), "process_exec");
        // The three words the restart needs: the address of the routine, then two words that both
        // point at +0x3A0 of the same process record.
        EXPECT_EQ(m.w(kProc + 0x08), 0x8003D384u);
        EXPECT_EQ(m.w(kProc + 0x0C), kProc + 0x3A0);
        EXPECT_EQ(m.w(kProc + 0x10), kProc + 0x3A0);
        EXPECT_EQ(m.hu(kProc + 0x412), 4u);  // the command is left for that routine
        EXPECT_FALSE(called("func_8004ECC0"));
    }
}

TEST_F(Control, ControlDisabledOnlyWaitsInTheStance) {
    m.hu(kEnable) = 0;
    // The direction is held from before the first tick, so a walk that started ahead of the wait
    // would show up in the order of calls.
    m.hu(kPad) = 0x2000;
    // The wait returns once control is given.
    fakes().on("func_8006CEFC", [](uint8_t* rdram, zrv_context*) { zrv::mem_hu(rdram, kEnable) = 1; });
    world.pads = {0x2000};
    // Once control is given the direction stays held, so the walk goes on until the budget runs
    // out.
    EXPECT_EQ(run(func_8003C45C, 1), "budget");
    EXPECT_TRUE(before("func_8006CEFC", "func_8000FBF8"));
    EXPECT_TRUE(before("func_8006CEFC", "func_8005A88C"));  // no tick passes before the wait
    EXPECT_EQ(fakes().calls_of("func_8000FAC0").size(), 2u);  // the idle loop set up again
}

TEST_F(Control, IdleLoopTestsGuardThenDirectionsThenJumpThenCrouch) {
    // Most rows also hold the buttons of tests that come later, so the action reached shows which
    // test comes first. In the first row guard wins over forward, up and down together. In the
    // fourth, 0x1000 without a direction beats 0x4000.
    const struct { uint16_t pad; const char* first; } cases[] = {
        {0x0008 | 0x2000 | 0x1000 | 0x4000, "func_800763C0"},  // standing guard
        {0x2000 | 0x1000 | 0x4000, "func_8000FBF8"},           // forward walk
        {0x8000 | 0x1000, "func_8000FC90"},                    // backward walk (facing right)
        {0x1000 | 0x4000, "func_80076DA0"},                    // neutral jump
        {0x4000, "func_8003DCC4"},                             // crouch down
    };
    for (const auto& k : cases) {
        SetUp();
        world.pads = {k.pad};
        // The end is not compared because it differs by row: the neutral jump never returns, while
        // a held guard or crouch runs into the budget.
        run(func_8003C45C, 1);
        EXPECT_TRUE(called(k.first)) << std::hex << k.pad;
        for (const char* other : {"func_800763C0", "func_8000FBF8", "func_8000FC90", "func_80076DA0", "func_8003DCC4"}) {
            // The crouch is left out of the list of forbidden calls, so a row proves the absence
            // of the guard, the two walks and the neutral jump only.
            if (std::string(other) != k.first && std::string(other) != "func_8003DCC4") {
                EXPECT_FALSE(called(other)) << std::hex << k.pad << " " << other;
            }
        }
    }
}

TEST_F(Control, NeutralJumpKeepsTheHeightAboveTheFloor) {
    // The stored height is the floor minus the object's own height value: 200 - 180 = 20. A
    // smaller value at +0x18 therefore means higher above the floor.
    m.h(0x802576CE) = 200;
    m.h(kOwn + 0x18) = 180;
    world.pads = {0x1000};
    EXPECT_EQ(run(func_8003C45C, 1), "func_80076DA0");
    EXPECT_EQ(m.w(kProc + 0x440), 20u);
    EXPECT_EQ(m.w(kStatus1), 0x800A7DE0u);
    EXPECT_EQ(fakes().calls_of("func_80076DA0").at(0).a[0], 0u);
}

TEST_F(Control, WalkStartsTheDiagonalJumps) {
    // The two rows mirror each other. The first two arguments are swapped, and the last two are
    // negated in two's complement: 0xFFFCCCCD is -0x33333 and 0xFFFA6667 is -0x59999.
    const struct { uint16_t jump_pad; uint32_t a0, a1, a2, a3; } cases[] = {
        {0x3000, 27, 26, 0x33333, 0x59999}, {0x9000, 26, 27, 0xFFFCCCCD, 0xFFFA6667}};
    for (const auto& k : cases) {
        SetUp();
        // The first entry holds the direction alone, so the idle loop enters the walk. The up
        // button arrives with the second sleep and is seen from inside the walk.
        world.pads = {k.jump_pad == 0x3000 ? uint16_t(0x2000) : uint16_t(0x8000), k.jump_pad};
        EXPECT_EQ(run(func_8003C45C, 1), "func_8003DD84");
        // Replaces the 0xFFFF from SetUp, which shows that the walk was entered before the jump.
        EXPECT_EQ(m.hu(kProc + 0x3F6), 0u);  // walking
        EXPECT_TRUE(before("func_8003D948", "func_8003DD84"));
        const FakeCall jump = fakes().calls_of("func_8003DD84").at(0);
        EXPECT_EQ(jump.a[0], k.a0);
        EXPECT_EQ(jump.a[1], k.a1);
        EXPECT_EQ(jump.a[2], k.a2);
        EXPECT_EQ(jump.a[3], k.a3);
    }
}

TEST_F(Control, WalkReleasedKeepsTheScriptWordsWalked) {
    // Two sleeps with the direction held give two animation ticks, then the release ends the walk.
    world.pads = {0x2000, 0x2000, 0};
    fakes().on("func_8000F910", [](uint8_t* rdram, zrv_context*) { zrv::mem_wu(rdram, kProc + 0x41C) = 0x80400000; });
    // Stands in for the animation moving through its script: each call moves the pointer on by one
    // word of 4 bytes. After two calls it is 8 bytes past the start, which makes the 2 words
    // expected at +0x420.
    fakes().on("func_8000E184", [](uint8_t* rdram, zrv_context*) {
        zrv::mem_wu(rdram, kProc + 0x41C) = zrv::mem_wu(rdram, kProc + 0x41C) + 4;
    });
    m.w(kProc + 0x424) = 0x18000;
    // This is the low halfword of the word at +0x420, so it plays the words walked the last time.
    // The routine must hand the 5 to func_8000E13C before it overwrites the word with the new
    // count.
    m.hu(kProc + 0x422) = 5;
    EXPECT_EQ(run(func_8003C45C, 1), "func_8004C13C");
    EXPECT_EQ(m.w(kProc + 0x3CC), 1u);  // the forward walk's script
    EXPECT_EQ(fakes().calls_of("func_8000F910").at(0).a[1], 1u);
    EXPECT_EQ(fakes().calls_of("func_8000E13C").at(0).a[0], 5u);
    EXPECT_EQ(fakes().calls_of("func_8003DB80").at(0).a[1], 0x18000u);
    EXPECT_EQ(m.w(kProc + 0x420), 2u);  // two animation ticks of one word each
    EXPECT_TRUE(called("func_8003DB54"));
}

// The attack chain's steps: which action codes, scripts re-based and
// segments skipped follow from the windows' answers and entries.
TEST_F(Control, AttackChainsFollowTheStepTable) {
    // A window answer of 0x8000 lets the chain go on and 0x4000 ends it. When it goes on, the
    // entry chooses the next step, and an entry of 2 ends the chain as well. Closing a first step
    // costs 2 skips and closing a second step 3, so the last row adds up as 4 + 5 + 2 = 11.
    const struct {
        uint16_t command;
        std::vector<uint32_t> windows;  // v0 of func_8003E1D0 per step
        std::vector<uint32_t> entries;  // high halfword of +0x420 per step
        std::vector<uint16_t> actions;
        std::vector<uint32_t> rebased;  // func_8000D12C's a0 in order
        uint32_t skips;
    } cases[] = {
        // A1, entry 1: script 14 re-based, 4 skips, B2; B2 ends: script 15, 3 skips.
        {9, {0x8000, 0x4000}, {1, 0}, {0x0101, 0x0102}, {14, 15}, 7},
        // A1, entry 0: A2; A2 ends: script 14, 3 skips.
        {9, {0x8000, 0x4000}, {0, 0}, {0x0101, 0x0101}, {14}, 3},
        // A1 with an entry of kind 2: the chain ends: script 14, 2 skips.
        {9, {0x8000}, {2}, {0x0101}, {14}, 2},
        // B1, entry 0: script 15, 4 skips, A2; A2, entry 1: script 14, 5 skips, B1; B1 ends.
        {10, {0x8000, 0x8000, 0x4000}, {0, 1, 0}, {0x0102, 0x0101, 0x0102}, {15, 14, 15}, 11},
    };
    for (const auto& k : cases) {
        SetUp();
        size_t step = 0;
        // Runs inside each window call, so the entry is in memory when the routine reads the
        // answer. The use of at makes a chain with more steps than the row lists fail instead of
        // reading past the end.
        fakes().on("func_8003E1D0", [&](uint8_t* rdram, zrv_context*) {
            zrv::mem_hu(rdram, kProc + 0x420) = uint16_t(k.entries.at(step));
            ++step;
        });
        // Each call adds one answer to the queue, so the windows are answered in the order of the
        // steps.
        for (uint32_t w : k.windows) {
            fakes().script("func_8003E1D0", {w});
        }
        std::vector<uint16_t> actions;
        // A step starts its animation with 3 in the low halfword of a0, so the action code is read
        // at that moment, once per step. Calls with 2 belong to the closing part and are passed
        // over.
        fakes().on("func_8000DB98", [&](uint8_t* rdram, zrv_context* ctx) {
            if ((ctx->r4 & 0xFFFF) == 3) {
                actions.push_back(zrv::mem_hu(rdram, kProc + 0x3F6));
            }
        });
        EXPECT_EQ(run(func_8003C45C, k.command), "func_8004C13C");
        EXPECT_EQ(actions, k.actions) << k.command;
        std::vector<uint32_t> rebased;
        for (const FakeCall& call : fakes().calls_of("func_8000D12C")) {
            rebased.push_back(call.a[0]);
        }
        // Both A steps use code 0x0101 and both B steps 0x0102, so the action codes alone cannot
        // tell a first step from a second. The scripts and the skips settle that.
        EXPECT_EQ(rebased, k.rebased);
        EXPECT_EQ(fakes().calls_of("func_8000D1A4").size(), k.skips);
        EXPECT_EQ(fakes().calls_of("func_8000DB98").back().a[0], 2u);  // the rest at 2 ticks a step
    }
}

TEST_F(Control, AttackStepTestsAndWindow) {
    // Step A1 tests through the attack index; a connect watches with -1.
    fakes().script("func_8003D9D8", {0xFFFFFFFF});
    fakes().script("func_8003E1D0", {0x4000});
    run(func_8003C45C, 9);
    // The argument is the attack index, the same 2 that is expected at +0x3FE below.
    EXPECT_EQ(fakes().calls_of("func_8003D9D8").at(0).a[0], 2u);
    const FakeCall window = fakes().calls_of("func_8003E1D0").at(0);
    EXPECT_EQ(window.a[0], 5u);
    // The scripted -1 reaches the window unchanged. In the chain B case, with no connect scripted,
    // the window gets the descriptor number 3 instead.
    EXPECT_EQ(window.a[1], 0xFFFFFFFFu);
    // This word tells the chains apart: 0 for a start with A, 1 for a start with B.
    EXPECT_EQ(m.w(kProc + 0x440), 0u);
    EXPECT_EQ(m.hu(kProc + 0x3FE), 2u);

    // Chain B's first step tests descriptor 3 of the own character's list.
    SetUp();
    // Descriptor 3 is the fourth word of the list, 3 * 4 = 12 bytes in.
    m.w(0x80410000 + 12) = 0x80410100;
    fakes().script("func_8003E1D0", {0x4000});
    run(func_8003C45C, 10);
    EXPECT_EQ(fakes().calls_of("func_8003E620").at(0).a[0], 0x80410100u);
    EXPECT_EQ(fakes().calls_of("func_8003E1D0").at(0).a[1], 3u);
    EXPECT_EQ(m.w(kProc + 0x440), 1u);

    // While attack tests are off the chain ends after its first step.
    SetUp();
    m.hu(0x8025762C) = 1;
    run(func_8003C45C, 9);
    // Neither the attack test nor the window may run, so no second step can be chosen.
    EXPECT_FALSE(called("func_8003E1D0"));
    EXPECT_FALSE(called("func_8003D9D8"));
}

TEST_F(Control, ChainCommandsGiveWayToGrabsAndCharacter25) {
    // Character 25 holding away runs move routine 30.
    m.hu(kOwn + 0x38) = 25;
    fakes().script("func_8003E0F8", {0x8000});
    EXPECT_EQ(run(func_8003C45C, 9), "func_80072020");
    EXPECT_EQ(fakes().calls_of("func_80072020").at(0).a[0], 30u);
    // Within reach the grab replaces chain A.
    SetUp();
    fakes().script("func_8003EED4", {0x8000});
    EXPECT_EQ(run(func_8003C45C, 9), "func_8004C13C");
    EXPECT_TRUE(called("func_8005CDBC"));
    // A step of the chain would start with this call, so its absence shows that the grab came
    // before the chain and not after a first step.
    EXPECT_FALSE(called("func_8000DB98"));
    // Command 10's grab restarts the process at the escape routine.
    SetUp();
    fakes().script("func_8003EF9C", {0x8000});
    EXPECT_EQ(run(func_8003C45C, 10), "process_exec");
    // The reach question takes the own object and the number 51. On a yes the process is not ended
    // but started again at another routine.
    EXPECT_EQ(fakes().calls_of("func_8003EF9C").at(0).a[0], kOwn);
    EXPECT_EQ(fakes().calls_of("func_8003EF9C").at(0).a[1], 51u);
    EXPECT_EQ(m.w(kProc + 0x08), 0x8003F268u);
}

TEST_F(Control, CrouchGuardAndStandUp) {
    // Crouch, then guard while crouched, then guard released, then stand.
    world.pads = {0x4000, 0x4008, 0x4008, 0x4000, 0};
    EXPECT_EQ(run(func_8003C45C, 17), "func_8004C13C");
    EXPECT_TRUE(before("func_8003DCC4", "func_8003DD20"));
    EXPECT_TRUE(before("func_8003DD20", "func_8000DF4C"));
    EXPECT_TRUE(before("func_8000DF4C", "func_8003DC90"));
    // Releasing guard plays this one call with 3 and 6, and the fighter stays crouched until down
    // is released as well.
    const FakeCall back = fakes().calls_of("func_8000DF4C").at(0);
    EXPECT_EQ(back.a[0], 3u);
    EXPECT_EQ(back.a[1], 6u);
    EXPECT_EQ(m.hu(kProc + 0x3F6), 0x0301u);
    EXPECT_GE(m.hu(kProc + 0x3FC), 3u);
}

TEST_F(Control, LowCeilingCrouchesAtOnce) {
    world.pads = {0x4000, 0};
    // Down is already held before the first sleep, so the crouch can be chosen without waiting for
    // the script.
    m.hu(kPad) = 0x4000;
    fakes().script("func_8006CE9C", {81});
    m.w(kProc + 0x41C) = 0x80400000;
    // The new script starts at an address different from the old pointer, so the expected
    // 0x80400108 can only come from script 4 with two words of 4 bytes skipped.
    fakes().on("func_8000F910", [](uint8_t* rdram, zrv_context*) { zrv::mem_wu(rdram, kProc + 0x41C) = 0x80400100; });
    EXPECT_EQ(run(func_8003C45C, 1), "func_8004C13C");
    // The usual way down is left out, but standing up afterwards still goes through func_8003DC90.
    EXPECT_FALSE(called("func_8003DCC4"));
    EXPECT_EQ(fakes().calls_of("func_8000F910").at(0).a[1], 4u);
    EXPECT_EQ(m.w(kProc + 0x41C), 0x80400108u);
    EXPECT_TRUE(called("func_8003DC90"));
}

// --- Characters 30 and 31. ---

TEST_F(Control, ReducedRoutineReentersTheIdleSetUpForCommandsItLacks) {
    // These commands start no move in the routine of characters 30 and 31 and end up in the idle
    // set-up, as an unknown number does. The commands it acts on are tested below.
    for (uint16_t command : {0, 2, 3, 5, 6, 7, 8, 14, 15, 17, 18, 19, 22}) {
        SetUp();
        m.hu(kOwn + 0x38) = 30;
        world.pads = {0x0080};
        fakes().tick_budget = 2;
        EXPECT_EQ(run(func_8003D384, command), "budget");
        const auto n = fakes().names();
        // The same order as in the full routine, without the character test at its head.
        EXPECT_EQ(n.at(0), "func_8003DA3C") << command;
        EXPECT_EQ(n.at(1), "func_8005A88C") << command;
        EXPECT_EQ(n.at(2), "func_8006CEFC") << command;
        EXPECT_EQ(fakes().calls_of("func_8005A88C").at(0).a[0], 1u);
        EXPECT_EQ(m.hu(kProc + 0x3FA) & 1, 1u) << command;
    }
}

TEST_F(Control, ReducedIdleIgnoresCrouch) {
    m.hu(kOwn + 0x38) = 31;
    world.pads = {0x4000};
    EXPECT_EQ(run(func_8003D384, 1), "budget");
    EXPECT_FALSE(called("func_8003DCC4"));
    EXPECT_FALSE(called("func_8006E554"));
    // With down held for the whole run the standing animation has to keep going. More than 100
    // calls within 200 ticks show that the loop did not stall on the button.
    EXPECT_GT(fakes().calls_of("func_8000E184").size(), 100u);
}

TEST_F(Control, Character30JumpsItsOwnWayTowardTheOpponentsSide) {
    // Character 30 uses its own jump when the direction agrees with the side the opponent is on:
    // 0x3000 with the answer 0x8000, or 0x9000 with 0x4000. The last row repeats the first with
    // character 31, which takes the common jump.
    const struct { uint16_t character; uint16_t pad; uint32_t left_of; const char* end; } cases[] = {
        {30, 0x3000, 0x8000, "func_8004C13C"},  // toward larger x, opponent there: own jump
        {30, 0x3000, 0x4000, "func_8003DD84"},
        {30, 0x9000, 0x4000, "func_8004C13C"},
        {30, 0x9000, 0x8000, "func_8003DD84"},
        {31, 0x3000, 0x8000, "func_8003DD84"},
    };
    for (const auto& k : cases) {
        SetUp();
        m.hu(kOwn + 0x38) = k.character;
        // Written directly because the command reads the pad at once. The pad script is empty, so
        // no sleep changes it.
        m.hu(kPad) = k.pad;
        fakes().script("func_8006D228", {k.left_of});
        EXPECT_EQ(run(func_8003D384, 16), k.end);
        EXPECT_EQ(called("func_80069F58"), std::string(k.end) == "func_8004C13C");
        EXPECT_TRUE(called("func_8003D948"));
        if (std::string(k.end) == "func_8003DD84") {
            const FakeCall jump = fakes().calls_of("func_8003DD84").at(0);
            // Both of these arguments are 22 for either direction, unlike the 26 and 27 of the
            // full routine. The third argument keeps the same values, with its sign following the
            // direction.
            EXPECT_EQ(jump.a[0], 22u);
            EXPECT_EQ(jump.a[1], 22u);
            EXPECT_EQ(jump.a[2], k.pad == 0x3000 ? 0x33333u : 0xFFFCCCCDu);
        }
    }
}

TEST_F(Control, ReducedAttackCommandsPickTheCharactersRoutines) {
    // For character 31, commands 12 and 13 lead to the same routine. For character 30, command 13
    // goes its own way only while away is held; with the answer 0x4000 it runs the routine of
    // command 12.
    const struct { uint16_t character, command; uint32_t away; const char* routine; } cases[] = {
        {31, 9, 0, "func_800694C8"}, {30, 10, 0, "func_8006A5E0"}, {31, 12, 0, "func_80069430"},
        {30, 12, 0, "func_8006A128"}, {31, 13, 0x8000, "func_80069430"}, {30, 13, 0x8000, "func_80069CAC"},
        {30, 13, 0x4000, "func_8006A128"},
    };
    for (const auto& k : cases) {
        SetUp();
        m.hu(kOwn + 0x38) = k.character;
        fakes().script("func_8003E0F8", {k.away});
        // Wider than a halfword, so the check of +0x3D4 below fails if only the low 16 bits are
        // kept.
        fakes().script("func_8003E270", {0x10005});
        EXPECT_EQ(run(func_8003D384, k.command), "func_8004C13C");
        EXPECT_TRUE(called(k.routine)) << k.command << " " << k.routine;
        // Only commands 9 and 10 prepare an attack here, with index 2 and script 14, before the
        // character's routine runs.
        if (k.command <= 10) {
            EXPECT_EQ(m.w(kProc + 0x3D4), 0x10005u);
            EXPECT_EQ(m.hu(kProc + 0x3FE), 2u);
            EXPECT_EQ(fakes().calls_of("func_8000F910").at(0).a[1], 14u);
        }
    }
}

}  // namespace
