// The hand-written command checks: the close throws' distances and
// heights, the guarded commands, the crouch button test, and the checks
// limited by companion processes.
#include <gtest/gtest.h>

#include <string>

#include "call.h"
#include "fakes.h"
#include "process_search_fake.h"
#include "records.h"
#include "recompiled/funcs.h"

using namespace kit;

// Drives the command checks through scripted callees and judges a run by the fake it ends in and
// by the arguments that fake was given. The fixture lays out a command process, both fighters'
// objects and the opponent's main process in guest memory; a case then changes a few fields,
// scripts the callees' answers and runs a check. An end in func_8004FDDC means a move was started,
// with a kind in a0 and a routine in a1, while func_8005A69C is the end without one. The fakes
// share one recorder, so the case loops call SetUp() again before a run.
ZRV_FAKE_NORETURN(func_8005A69C)
ZRV_FAKE_NORETURN(func_8004FDDC)
ZRV_FAKE_NORETURN(func_8004D20C)
ZRV_FAKE_NORETURN(func_8004DC88)
ZRV_FAKE(func_8004E964)
ZRV_FAKE(func_8004BFD4)
ZRV_FAKE(func_8007F628)
ZRV_FAKE(func_8004EA64)
ZRV_FAKE(func_8003E13C)
ZRV_FAKE(func_8006D7E0)
ZRV_FAKE(func_8004FECC)
ZRV_FAKE(func_800509E4)
ZRV_FAKE(func_8003E0F8)
ZRV_FAKE(func_8006CDCC)
ZRV_FAKE_NORETURN(func_8004FCB4)
ZRV_FAKE_NORETURN(func_8004BEB0)

namespace {

// 0x8A0 is 2 * 0x450 and 0xCF0 is 3 * 0x450: records 2 and 3 of the process table at 0x8012D328.
// kMain further down is record 4 with the same stride, so the three do not overlap.
constexpr uint32_t kCommand = 0x8012D328 + 0x8A0;
constexpr uint32_t kOppMain = 0x8012D328 + 0xCF0;
constexpr uint32_t kOwn = 0x80390000;
constexpr uint32_t kOpp = 0x80391000;
// Height is ground minus y, so y gets smaller as a fighter rises: height 140 is stored as y = 200
// - 140 = 60.
constexpr int16_t kGround = 200;

}  // namespace

// The opponent object's character is 30 or 31.
extern "C" void func_80061654(uint8_t* rdram, zrv_context* ctx) {
    // The character is read when the call is made, so a case may set it after SetUp(). The answer
    // is put in r2 after leave(), where nothing leave() does to the context can overwrite it.
    fakes().enter("func_80061654", rdram, ctx);
    const uint32_t ch = zrv::mem_hu(rdram, kOpp + 0x38);
    fakes().leave("func_80061654", ctx);
    // 0x8000 is yes and 0x4000 is no, as in the scripted answers below; a no is therefore not
    // zero.
    ctx->r2 = ch == 30 || ch == 31 ? 0x8000 : 0x4000;
}

namespace {

class Checks : public testing::Test {
protected:
    // Sets a state in which neither the opponent's character, its action code nor a blocking
    // process refuses a move. A case needs to change just the field it is about.
    void SetUp() override {
        fakes().reset();
        m.w(addr::kProcessCurrent) = kCommand;
        // The command process reaches everything through these links: +0x418 its own object,
        // +0x3BC the opponent's object, +0x3C0 the opponent's main process.
        m.w(kCommand + 0x418) = kOwn;
        m.w(kCommand + 0x3BC) = kOpp;
        m.w(kCommand + 0x3C0) = kOppMain;
        m.h(0x802576CE) = kGround;
        // Both high in the air (the heights are ground - y), close together.
        place(100, kGround - 140, 150, kGround - 160);
        m.hu(kOpp + 0x38) = 3;
        m.hu(kOppMain + 0x3F6) = 0;
        // Four answers of no are queued for func_8007F628. Tests about a blocking process replace
        // this list after SetUp().
        fakes().results["func_8007F628"].assign(4, 0x4000);
    }
    // Takes raw coordinates, not heights: callers that think in heights pass kGround - height as
    // y.
    void place(int16_t own_x, int16_t own_y, int16_t opp_x, int16_t opp_y) {
        m.h(kOwn + 0x14) = own_x;
        m.h(kOwn + 0x18) = own_y;
        m.h(kOpp + 0x14) = opp_x;
        m.h(kOpp + 0x18) = opp_y;
    }
    // Gives the name of the fake that ended the run. It fits checks that leave through a
    // non-returning callee; those that return a v0 go through c.call() instead.
    std::string run(zrv_func_t* f) { return c.run_to_exit(f); }
    // Valid only after a started move: at(0) throws if func_8004FDDC was not called since the last
    // reset.
    uint32_t routine() const { return fakes().calls_of("func_8004FDDC").at(0).a[1]; }
    // c is built from m, and members are initialised in the order of declaration, so m has to stay
    // first.
    GameMemory m;
    Caller c{m};
};

// Three checks run on each row. func_8004D104 and func_8004DB80 share the expectation a: up to 70
// apart, opponent height from 156, height difference up to 74. func_8004D230 is stricter: it
// refuses 70 apart, opponent height 156 and a height difference of 74.
TEST_F(Checks, CloseThrowAAndB) {
    const struct {
        const char* what;
        // dx is the horizontal distance and the heights are above ground. In the row "dy 74" the y
        // values are 200 - 140 = 60 and 200 - 214 = -14, which are 74 apart.
        int16_t dx, own_h, opp_h, dy_extra;
        uint16_t opp_character, opp_action;
        bool a, b;
    } cases[] = {
        {"close and high", 60, 140, 160, 0, 3, 0, true, true},
        {"dx 70", 70, 140, 160, 0, 3, 0, true, false},
        {"dx 71", 71, 140, 160, 0, 3, 0, false, false},
        {"own height 135", 20, 135, 160, 0, 3, 0, false, false},
        {"opponent height 155", 20, 140, 155, 0, 3, 0, false, false},
        {"opponent height 156", 20, 140, 156, 0, 3, 0, true, false},
        {"opponent height 157", 20, 140, 157, 0, 3, 0, true, true},
        {"dy 74", 20, 140, 214, 0, 3, 0, true, false},
        {"dy 75", 20, 140, 215, 0, 3, 0, false, false},
        {"opponent 31", 20, 140, 160, 0, 31, 0, false, false},
        {"opponent throwing", 20, 140, 160, 0, 3, 0x507, false, false},
    };
    for (const auto& k : cases) {
        // gtest calls SetUp() once per test, so each run repeats it by hand. Without that, at(0)
        // would still find the start recorded by an earlier run.
        SetUp();
        place(100, kGround - k.own_h, 100 + k.dx, kGround - k.opp_h);
        m.hu(kOpp + 0x38) = k.opp_character;
        m.hu(kOppMain + 0x3F6) = k.opp_action;
        // A refusal here goes on to func_8004D20C and does not end in func_8005A69C, so the two
        // refusals must not be mixed up.
        EXPECT_EQ(run(func_8004D104), k.a ? "func_8004FDDC" : "func_8004D20C") << k.what;
        if (k.a) {
            EXPECT_EQ(routine(), 0x8003FF30u);
            EXPECT_EQ(fakes().calls_of("func_8004FDDC").at(0).a[0], 1u);
        }
        SetUp();
        // The pair keeps its order and its distance but stands dx further left: for dx 60 the
        // fighters are at 40 and 100, not at 100 and 160.
        place(100 - k.dx, kGround - k.own_h, 100, kGround - k.opp_h);
        m.hu(kOpp + 0x38) = k.opp_character;
        m.hu(kOppMain + 0x3F6) = k.opp_action;
        // The same limits as func_8004D104, with another routine to start and func_8004DC88 as the
        // way on after a refusal.
        EXPECT_EQ(run(func_8004DB80), k.a ? "func_8004FDDC" : "func_8004DC88") << k.what;
        if (k.a) {
            EXPECT_EQ(routine(), 0x80041D6Cu);
        }
        SetUp();
        place(100, kGround - k.own_h, 100 + k.dx, kGround - k.opp_h);
        m.hu(kOpp + 0x38) = k.opp_character;
        m.hu(kOppMain + 0x3F6) = k.opp_action;
        EXPECT_EQ(run(func_8004D230), k.b ? "func_8004FDDC" : "func_8005A69C") << k.what;
    }
    // A blocking process of this fighter stops both.
    SetUp();
    // Both runs below take their answers from this list, as there is no SetUp() between them. The
    // fighters stand 50 apart at heights 140 and 160, closer than the first row that passes both
    // checks, so the refusal comes from this answer.
    fakes().results["func_8007F628"].assign(4, 0x8000);
    EXPECT_EQ(run(func_8004D104), "func_8004D20C");
    EXPECT_EQ(run(func_8004D230), "func_8005A69C");
}

// func_8004D428 ends in func_8005A69C whether it acts or not. What tells the cases apart is
// whether the move was handed to func_8004E964 on the way.
TEST_F(Checks, StampGuardedCommand) {
    // The limit lies between 64 and 65 frames. The last row has plenty of frames (1920), so its
    // refusal is due to the action code 0x10D.
    const struct { uint32_t frames; uint16_t opp_action; bool timed; } cases[] = {
        {64, 0, false}, {65, 0, true}, {1920, 0x10D, false}};
    for (const auto& k : cases) {
        SetUp();
        m.hu(kOppMain + 0x3F6) = k.opp_action;
        fakes().script("func_8006D7E0", {k.frames});
        EXPECT_EQ(run(func_8004D428), "func_8005A69C");
        const auto timed = fakes().calls_of("func_8004E964");
        ASSERT_EQ(timed.size(), k.timed ? 1u : 0u) << k.frames;
        if (k.timed) {
            EXPECT_EQ(timed[0].a[0], 0u);
            EXPECT_EQ(timed[0].a[1], 0x8004EF20u);
            // This address differs from the one func_8006D7E0 was asked about, 0x80156BE8 below.
            // The wait is read from one place and another is handed on.
            EXPECT_EQ(timed[0].a[2], 0x80257758u);
            EXPECT_EQ(timed[0].a[3], 80u);
            EXPECT_EQ(fakes().calls_of("func_8006D7E0").at(0).a[0], 0x80156BE8u);
        }
    }
}

// Each row scripts the answers of the input test and names the routine that must start.
// func_8004D9C4 has two inputs: a yes to the first starts 0x8004F020, a no and then a yes starts
// 0x8004F000, and two noes end the process.
TEST_F(Checks, InputCommands) {
    const struct {
        zrv_func_t* check;
        std::initializer_list<uint32_t> inputs;  // v0 of func_8004BFD4 in turn
        // With 0x61A the input of func_8004D558 still matches, yet nothing starts: the action code
        // alone turns the first row's start into a refusal.
        uint16_t opp_action;
        uint32_t mask, part, routine;  // of the first input test; the routine started (0: none)
    } cases[] = {
        {func_8004D558, {0x8000}, 0, 32, 0x800AB34C, 0x8004EF40},
        {func_8004D558, {0x8000}, 0x61A, 32, 0x800AB34C, 0},
        {func_8004D5EC, {0x8000}, 0, 128, 0x800AB368, 0x8004F464},
        {func_8004D884, {0x8000}, 0, 32, 0x800AB314, 0x8004EFE0},
        {func_8004D9C4, {0x8000}, 0, 248, 0x800AB410, 0x8004F020},
        {func_8004D9C4, {0x4000, 0x8000}, 0, 248, 0x800AB410, 0x8004F000},
        {func_8004D9C4, {0x4000, 0x4000}, 0, 248, 0x800AB410, 0},
        {func_8004DA44, {0x8000}, 0, 128, 0x800AB464, 0x8004F644},
    };
    for (const auto& k : cases) {
        SetUp();
        m.hu(kOppMain + 0x3F6) = k.opp_action;
        fakes().script("func_8004BFD4", k.inputs);
        // A no from func_8004FECC lets func_8004DA44 start. The last case of this test gives it a
        // yes, and the same input is refused.
        fakes().script("func_8004FECC", {0x4000});
        const std::string end = run(k.check);
        // Only the first input test is compared with mask and part, so for func_8004D9C4 the
        // second one shows just through the routine it starts.
        const FakeCall input = fakes().calls_of("func_8004BFD4").at(0);
        EXPECT_EQ(input.a[0], k.mask);
        EXPECT_EQ(input.a[1], k.mask);
        EXPECT_EQ(input.a[2], k.part);
        if (k.routine != 0) {
            EXPECT_EQ(end, "func_8004FDDC");
            EXPECT_EQ(routine(), k.routine);
            EXPECT_EQ(fakes().calls_of("func_8004FDDC").at(0).a[0], 0u);
        } else {
            EXPECT_EQ(end, "func_8005A69C");
        }
    }
    // The opponent being 30 or 31 refuses func_8004D884's move.
    SetUp();
    // The fake func_80061654 reads this halfword, so no answer has to be scripted for the
    // character test.
    m.hu(kOpp + 0x38) = 30;
    fakes().script("func_8004BFD4", {0x8000});
    EXPECT_EQ(run(func_8004D884), "func_8005A69C");
    SetUp();
    fakes().script("func_8004BFD4", {0x8000});
    fakes().script("func_8004FECC", {0x8000});
    EXPECT_EQ(run(func_8004DA44), "func_8005A69C");
}

// func_8007F628 works the other way round here than in the close throws: a yes starts the move.
// The last row has no input and height 0 and still starts, while without that yes both the input
// and a height of at least 136 are needed.
TEST_F(Checks, HeightCommandAndBlockingProcess) {
    const struct { uint32_t input; int16_t height; uint32_t blocking; bool starts; } cases[] = {
        {0x8000, 136, 0x4000, true}, {0x8000, 135, 0x4000, false}, {0x4000, 200, 0x4000, false},
        {0x4000, 0, 0x8000, true}};
    for (const auto& k : cases) {
        SetUp();
        // The opponent stands on the ground, so the own height is what varies between the rows.
        place(100, kGround - k.height, 150, kGround);
        fakes().script("func_8004BFD4", {k.input});
        fakes().results["func_8007F628"] = {k.blocking};
        EXPECT_EQ(run(func_8004DAAC), k.starts ? "func_8004FDDC" : "func_8005A69C") << k.height;
        if (k.starts) {
            EXPECT_EQ(routine(), 0x8004F0A0u);
            EXPECT_EQ(fakes().calls_of("func_8004FDDC").at(0).a[0], 1u);
        }
    }
    // The timed jump needs height 150.
    for (int16_t h : {150, 149}) {
        SetUp();
        place(100, kGround - h, 150, kGround);
        fakes().script("func_8004BFD4", {0x8000});
        // Both heights end in func_8005A69C, hence the count of func_8004E964 calls is what shows
        // the limit: y = 50 (height 150) hands the jump over and y = 51 (height 149) does not.
        EXPECT_EQ(run(func_8004D808), "func_8005A69C");
        const auto timed = fakes().calls_of("func_8004E964");
        ASSERT_EQ(timed.size(), h == 150 ? 1u : 0u);
        if (h == 150) {
            EXPECT_EQ(timed[0].a[0], 1u);
            EXPECT_EQ(timed[0].a[1], 0x8004F624u);
            EXPECT_EQ(timed[0].a[2], 0x80156A50u);
            EXPECT_EQ(timed[0].a[3], 48u);
        }
    }
    SetUp();
    // The untouched fixture is enough for func_8004DD5C to hand its routine over; no input is
    // scripted.
    EXPECT_EQ(run(func_8004DD5C), "func_8005A69C");
    EXPECT_EQ(fakes().calls_of("func_8004E964").at(0).a[1], 0x8004EE20u);
}

// func_8004D71C returns its answer in v0, so it is called and not run to an exit. The exact button
// test comes first and is made in each row, even when the action code refuses; the crouch test
// follows only if both of these let it.
TEST_F(Checks, CrouchButtonTest) {
    // asks_crouch pins the order of the tests: in the rows with 0x506 and 0x600 the crouch answer
    // would be yes, but it must not be asked for.
    const struct { uint32_t exact; uint16_t opp_action; uint32_t crouch; uint32_t v0; bool asks_crouch; } cases[] = {
        {0x8000, 0, 0x8000, 0x8000, true}, {0x8000, 0, 0x4000, 0x4000, true},
        {0x4000, 0, 0x8000, 0x4000, false}, {0x8000, 0x506, 0x8000, 0x4000, false},
        {0x8000, 0x600, 0x8000, 0x4000, false}};
    for (const auto& k : cases) {
        SetUp();
        m.hu(kOppMain + 0x3F6) = k.opp_action;
        fakes().script("func_8004EA64", {k.exact});
        fakes().script("func_8003E13C", {k.crouch});
        EXPECT_EQ(c.call(func_8004D71C), k.v0);
        const FakeCall exact = fakes().calls_of("func_8004EA64").at(0);
        EXPECT_EQ(exact.a[0], kOwn);
        EXPECT_EQ(exact.a[1], 0x88u);
        EXPECT_EQ(exact.a[2], 0x88u);
        ASSERT_EQ(fakes().calls_of("func_8003E13C").size(), k.asks_crouch ? 1u : 0u);
        if (k.asks_crouch) {
            EXPECT_EQ(fakes().calls_of("func_8003E13C").at(0).a[0], kCommand);
            // 0x4000 is the bit func_8003E13C is asked about; as a mask it has nothing to do with
            // the 0x4000 that means no in v0.
            EXPECT_EQ(fakes().calls_of("func_8003E13C").at(0).a[1], 0x4000u);
        }
    }
    SetUp();
    // With the same two yes answers that make func_8004D71C say yes, func_8004D668 starts its
    // routine.
    fakes().script("func_8004EA64", {0x8000});
    fakes().script("func_8003E13C", {0x8000});
    EXPECT_EQ(run(func_8004D668), "func_8004FDDC");
    EXPECT_EQ(routine(), 0x8004EDE0u);
}

}  // namespace

namespace {

constexpr uint32_t kMain = 0x8012D328 + 0x450 * 4;

// The checks limited by other processes and by the opponent's state.
class UpperChecks : public Checks {
protected:
    // The base fixture has to run first, since it resets the fakes and writes the links; sides,
    // the link to kMain and the process list are added on top.
    void SetUp() override {
        Checks::SetUp();
        // Sides are 1 and 2. Tests that play side 2 overwrite just this halfword and leave the
        // opponent's as it is.
        m.hu(kOwn + 0x30) = 1;
        m.hu(kOpp + 0x30) = 2;
        m.w(kCommand + 0x3D8) = kMain;
        processes({});
    }
    // The command process, the opponent's main process and others of
    // these ids (each with its word +0x3CC) in the active list.
    void processes(std::initializer_list<std::pair<uint16_t, uint32_t>> others) {
        std::vector<uint32_t> active{kCommand, kOppMain};
        // Extra processes take records from 10 upwards, clear of records 2 to 4, which the fixture
        // itself uses.
        uint32_t i = 10;
        for (auto [id, word] : others) {
            const uint32_t r = process_record(i++);
            m.hu(r + 0x40C) = id;
            m.w(r + 0x3CC) = word;
            active.push_back(r);
        }
        // The command process gets an id that none of the cases below uses for a companion, so its
        // own presence in the list does not decide a search.
        m.hu(kCommand + 0x40C) = 0x300;
        write_process_lists(m, active, kCommand);
    }
    // func_8004E118 takes the routine to start as its argument, unlike the checks, which are run
    // without arguments.
    std::string run_routine(uint32_t routine) { return c.run_to_exit(func_8004E118, {routine}); }
    FakeCall started() const { return fakes().calls_of("func_8004FDDC").at(0); }
    // Collects a2 of the input tests in call order. Its length tells how many commands were tried
    // and its contents which ones.
    std::vector<uint32_t> parts() const {
        std::vector<uint32_t> out;
        for (const FakeCall& c : fakes().calls_of("func_8004BFD4")) {
            out.push_back(c.a[2]);
        }
        return out;
    }
};

// The four inputs are tried in turn until one matches; if none does, func_8004BEB0 runs the list
// at 0x800AD354. A match of the first also needs the distance condition. In the second row the
// first input matches, func_800509E4 says no, the second input matches, and 0x8004F4E4 starts
// after two tries.
TEST_F(UpperChecks, FourCommandsInOrderThenTheGeneralList) {
    const struct {
        std::initializer_list<uint32_t> inputs;
        // The answer of func_800509E4. The rows with 0 have a no as their first input, so this
        // value is not used there.
        uint32_t window;
        std::initializer_list<std::pair<uint16_t, uint32_t>> others;
        const char* end;
        uint32_t target;  // routine started, or the list run
        size_t tried;     // commands tested
    } cases[] = {
        {{0x8000}, 0x8000, {}, "func_8004FCB4", 0x8001A148, 1},
        {{0x8000, 0x8000}, 0x4000, {}, "func_8004FDDC", 0x8004F4E4, 2},  // no distance: the second
        {{0x4000, 0x8000}, 0x8000, {}, "func_8004FDDC", 0x8004F4E4, 2},
        {{0x4000, 0x4000, 0x8000}, 0, {}, "func_8004FDDC", 0x8004F504, 3},
        {{0x4000, 0x4000, 0x4000, 0x8000}, 0, {}, "func_8004FDDC", 0x8004F524, 4},
        {{0x4000, 0x4000, 0x4000, 0x4000}, 0, {}, "func_8004BEB0", 0x800AD354, 4},
        // A refused start still ends the process, the list is not run.
        {{0x4000, 0x8000}, 0, {{0x204, 1}}, "func_8005A69C", 0, 2},
        {{0x4000, 0x4000, 0x4000, 0x8000}, 0, {{0x204, 1}}, "func_8005A69C", 0, 4},
    };
    for (const auto& k : cases) {
        SetUp();
        processes(k.others);
        fakes().script("func_8004BFD4", k.inputs);
        fakes().script("func_800509E4", {k.window});
        EXPECT_EQ(run(func_8004DF00), k.end);
        // The order of trial, which is not the order of the addresses: 0x800AB3A0 comes before
        // 0x800AB384. Comparing with a prefix of it checks the order and the number of tries at
        // once.
        const std::vector<uint32_t> all{0x800AB3A0, 0x800AB384, 0x800AB3BC, 0x800AB3D8};
        EXPECT_EQ(parts(), std::vector<uint32_t>(all.begin(), all.begin() + k.tried));
        for (const FakeCall& c : fakes().calls_of("func_8004BFD4")) {
            EXPECT_EQ(c.a[0], 16u);
            EXPECT_EQ(c.a[1], 16u);
        }
        // The distance condition only after the first command matched.
        EXPECT_EQ(fakes().calls_of("func_800509E4").size(), *k.inputs.begin() == 0x8000 ? 1u : 0u);
        if (k.target == 0) {
            continue;
        }
        // The fake that ended the run is the last call recorded. func_8004FDDC carries its target
        // in a1 because a0 is the kind; the other two ends carry theirs in a0.
        const FakeCall last = fakes().calls.back();
        if (std::string(k.end) == "func_8004FDDC") {
            EXPECT_EQ(last.a[0], 0u);
            EXPECT_EQ(last.a[1], k.target);
        } else {
            EXPECT_EQ(last.a[0], k.target);
        }
    }
}

// A start is refused when a process with the side's id (0x204 for side 1, 0x205 for side 2) is in
// the list and its word +0x3CC equals the side. One of the two alone is not enough, as the rows
// {1, 0x204, 2} and {1, 0x205, 1} show.
TEST_F(UpperChecks, CompanionOfTheSideRefusesTheStart) {
    const struct { uint16_t side, id; uint32_t word; bool starts; } cases[] = {
        {1, 0x204, 1, false}, {1, 0x204, 2, true},  // side 2's companion lets side 1 start
        {1, 0x205, 1, true},  {2, 0x205, 2, false},
        {2, 0x204, 2, true},  {2, 0x205, 1, true},
    };
    for (const auto& k : cases) {
        SetUp();
        m.hu(kOwn + 0x30) = k.side;
        processes({{k.id, k.word}});
        // The routine address is made up: func_8004E118 must pass on whatever it was given, which
        // a1 confirms below.
        EXPECT_EQ(run_routine(0x80412340), k.starts ? "func_8004FDDC" : "func_8005A69C") << k.side << " " << k.id;
        EXPECT_EQ(fakes().calls_of("func_8005A614").at(0).a[0], k.side == 2 ? 0x205u : 0x204u);
        EXPECT_EQ(fakes().calls_of("func_8005A614").at(0).a[1], 0xFFFFu);
        if (k.starts) {
            EXPECT_EQ(started().a[0], 0u);
            EXPECT_EQ(started().a[1], 0x80412340u);
        }
    }
}

// When it does not act, func_8004E1BC returns 0x4000 to its caller and does not end the process. A
// no to the direction question also spares the button test, hence the count of 0 in the last row.
TEST_F(UpperChecks, AwayWithButtonsC8ReturnsWhenItDoesNotAct) {
    const struct { uint32_t away, exact; bool starts; size_t exact_calls; } cases[] = {
        {0x8000, 0x8000, true, 1}, {0x8000, 0x4000, false, 1}, {0x4000, 0x8000, false, 0}};
    for (const auto& k : cases) {
        SetUp();
        fakes().script("func_8003E0F8", {k.away});
        fakes().script("func_8004EA64", {k.exact});
        if (k.starts) {
            EXPECT_EQ(run(func_8004E1BC), "func_8004FDDC");
            EXPECT_EQ(started().a[0], 0u);
            EXPECT_EQ(started().a[1], 0x8004F1C0u);
        } else {
            EXPECT_EQ(c.call(func_8004E1BC), 0x4000u);
        }
        EXPECT_EQ(fakes().calls_of("func_8003E0F8").at(0).a[0], kCommand);
        const auto exact = fakes().calls_of("func_8004EA64");
        ASSERT_EQ(exact.size(), k.exact_calls);
        if (!exact.empty()) {
            EXPECT_EQ(exact[0].a[0], kOwn);
            EXPECT_EQ(exact[0].a[1], 0xC8u);
            EXPECT_EQ(exact[0].a[2], 0xC8u);
        }
    }
}

// The limits are 64 across and 40 up or down, both inclusive and without regard to sign. State 2
// refuses even at distance 0.
TEST_F(UpperChecks, CloseRangeInStateThree) {
    const struct { uint16_t state; int16_t dx, dy; bool starts; } cases[] = {
        {3, 64, 40, true}, {3, -64, -40, true}, {3, 65, 0, false}, {3, 0, 41, false}, {2, 0, 0, false}};
    for (const auto& k : cases) {
        SetUp();
        // The state is read from the process linked at +0x3D8 of the command process, not from the
        // command process itself.
        m.hu(kMain + 0x414) = k.state;
        place(100, 150, 100 + k.dx, 150 + k.dy);
        EXPECT_EQ(run(func_8004E3A4), k.starts ? "func_8004FDDC" : "func_8005A69C") << k.dx << " " << k.dy;
        if (k.starts) {
            // The routine is the one func_8004D104 starts, but with kind 2 where that check passes
            // 1.
            EXPECT_EQ(started().a[0], 2u);
            EXPECT_EQ(started().a[1], 0x8003FF30u);
        }
    }
}

// A linked process ends the check before an input is read. The first command needs its input
// alone; the second also needs an opponent that is moving, is not 30 or 31, and is either rising
// or at least 40 above its floor.
TEST_F(UpperChecks, ButtonSet8Commands) {
    const struct {
        const char* what;
        uint32_t linked;
        std::initializer_list<uint32_t> inputs;
        uint16_t opp_character;
        uint32_t moving;
        // A negative value is upward movement: with -5 a height of 10 passes, while with 5 the
        // height must reach 40.
        int32_t fall;      // opponent word +0x10
        int16_t above;     // opponent's floor minus its y
        uint32_t kind, routine;  // routine 0: the process ends
    } cases[] = {
        {"linked process", 0x8000, {0x8000}, 3, 0x8000, 0, 100, 0, 0},
        {"first command", 0x4000, {0x8000}, 3, 0x8000, 0, 100, 1, 0x8004F100},
        {"second, opponent rising", 0x4000, {0x4000, 0x8000}, 3, 0x8000, -5, 10, 0, 0x8004F0E0},
        {"second, falling high", 0x4000, {0x4000, 0x8000}, 3, 0x8000, 5, 40, 0, 0x8004F0E0},
        {"second, falling low", 0x4000, {0x4000, 0x8000}, 3, 0x8000, 5, 39, 0, 0},
        {"second, opponent 31", 0x4000, {0x4000, 0x8000}, 31, 0x8000, 0, 100, 0, 0},
        {"second, opponent at rest", 0x4000, {0x4000, 0x8000}, 3, 0x4000, 0, 100, 0, 0},
        {"neither", 0x4000, {0x4000, 0x4000}, 3, 0x8000, 0, 100, 0, 0},
    };
    for (const auto& k : cases) {
        SetUp();
        fakes().results["func_8007F628"] = {k.linked};
        fakes().script("func_8004BFD4", k.inputs);
        fakes().script("func_8006CDCC", {k.moving});
        m.hu(kOpp + 0x38) = k.opp_character;
        m.w(kOpp + 0x10) = uint32_t(k.fall);
        // This floor of 150 differs from kGround on purpose of the arithmetic: at 39 above it y is
        // 111, which would count as 89 above 200 and pass if the wrong floor were read.
        m.hu(kOppMain + 0x3F8) = 150;
        m.h(kOpp + 0x18) = int16_t(150 - k.above);
        EXPECT_EQ(run(func_8004E460), k.routine != 0 ? "func_8004FDDC" : "func_8005A69C") << k.what;
        if (k.routine != 0) {
            EXPECT_EQ(started().a[0], k.kind) << k.what;
            EXPECT_EQ(started().a[1], k.routine) << k.what;
        }
        if (k.linked == 0x8000) {
            // An early end must leave the scripted inputs untouched, so not a single input test
            // may be recorded.
            EXPECT_TRUE(fakes().calls_of("func_8004BFD4").empty());
        } else {
            EXPECT_EQ(parts().at(0), 0x800AB2DCu);
            EXPECT_EQ(fakes().calls_of("func_8004BFD4").at(0).a[0], 8u);
        }
    }
}

// func_8004E964 returns here, so a match of the first command does not end the check: the second
// is still tried and both routines may be handed over in one run. Buttons other than 96, a combo
// of 2 or the action code 0x607 leave nothing handed over.
TEST_F(UpperChecks, TimedCommandsOnButtons60) {
    const struct {
        uint32_t exact;
        uint16_t combo, action;
        std::initializer_list<uint32_t> inputs;
        std::vector<uint32_t> timed;  // routines handed to func_8004E964
    } cases[] = {
        {0x8000, 1, 0, {0x8000, 0x4000}, {0x8004F664}},
        {0x8000, 1, 0, {0x8000, 0x8000}, {0x8004F664, 0x8004F684}},  // too soon: the second is tried
        {0x8000, 0, 0, {0x4000, 0x8000}, {0x8004F684}},
        {0x8000, 2, 0, {0x8000}, {}},
        {0x8000, 0, 0x607, {0x8000}, {}},
        {0x4000, 0, 0, {0x8000}, {}},
    };
    for (const auto& k : cases) {
        SetUp();
        fakes().script("func_8004EA64", {k.exact});
        fakes().script("func_8004BFD4", k.inputs);
        m.hu(kOppMain + 0x408) = k.combo;
        m.hu(kOppMain + 0x3F6) = k.action;
        EXPECT_EQ(run(func_8004E574), "func_8005A69C");
        const FakeCall exact = fakes().calls_of("func_8004EA64").at(0);
        EXPECT_EQ(exact.a[1], 96u);
        EXPECT_EQ(exact.a[2], 96u);
        const auto timed = fakes().calls_of("func_8004E964");
        ASSERT_EQ(timed.size(), k.timed.size());
        for (size_t i = 0; i < timed.size(); ++i) {
            EXPECT_EQ(timed[i].a[0], 0u);
            EXPECT_EQ(timed[i].a[1], k.timed[i]);
            EXPECT_EQ(timed[i].a[2], 0x80257758u);
            EXPECT_EQ(timed[i].a[3], 16u);
        }
        // Rows that refuse early may have no input test at all, and at(0) would throw on an empty
        // list.
        if (!fakes().calls_of("func_8004BFD4").empty()) {
            EXPECT_EQ(parts().at(0), 0x800AB2C0u);
            EXPECT_EQ(fakes().calls_of("func_8004BFD4").at(0).a[0], 96u);
        }
    }
}

// The input is tested before the process. Once the first input matches, a process of the side
// (0x705 for side 1, 0x805 for side 2) ends the check without a try of the second command; the
// other side's process has no effect.
TEST_F(UpperChecks, ButtonSet128CommandsWithoutTheSidesProcess) {
    const struct {
        uint16_t side;
        std::initializer_list<uint32_t> inputs;
        std::initializer_list<std::pair<uint16_t, uint32_t>> others;
        uint32_t routine;
        size_t tried;
    } cases[] = {
        {1, {0x8000}, {}, 0x8004F684, 1},
        {1, {0x8000}, {{0x705, 0}}, 0, 1},  // the second command is not tried
        {1, {0x4000, 0x8000}, {}, 0x8004F664, 2},
        {1, {0x4000, 0x8000}, {{0x705, 0}}, 0, 2},
        {1, {0x4000, 0x8000}, {{0x805, 0}}, 0x8004F664, 2},
        {2, {0x8000}, {{0x705, 0}}, 0x8004F684, 1},
        {2, {0x8000}, {{0x805, 0}}, 0, 1},
        {1, {0x4000, 0x4000}, {}, 0, 2},
    };
    for (const auto& k : cases) {
        SetUp();
        m.hu(kOwn + 0x30) = k.side;
        processes(k.others);
        fakes().script("func_8004BFD4", k.inputs);
        EXPECT_EQ(run(func_8004E678), k.routine != 0 ? "func_8004FDDC" : "func_8005A69C");
        EXPECT_EQ(parts().size(), k.tried);
        EXPECT_EQ(parts().at(0), 0x800AB26Cu);
        if (k.tried == 2) {
            EXPECT_EQ(parts().at(1), 0x800AB250u);
        }
        if (k.routine != 0) {
            EXPECT_EQ(started().a[0], 0u);
            EXPECT_EQ(started().a[1], k.routine);
        }
    }
}

// Two processes of the side allow a third and three refuse a fourth. Just the own side's id
// counts: side 2 starts with three of 0x704 and two of 0x804 in the list.
TEST_F(UpperChecks, AtMostThreeProcessesOfTheSide) {
    const struct {
        uint16_t side;
        uint32_t input;
        std::initializer_list<std::pair<uint16_t, uint32_t>> others;
        bool starts;
    } cases[] = {
        {1, 0x8000, {{0x704, 0}, {0x704, 0}}, true},
        {1, 0x8000, {{0x704, 0}, {0x704, 0}, {0x704, 0}}, false},
        {2, 0x8000, {{0x704, 0}, {0x704, 0}, {0x704, 0}, {0x804, 0}, {0x804, 0}}, true},
        {2, 0x8000, {{0x804, 0}, {0x804, 0}, {0x804, 0}}, false},
        {1, 0x4000, {}, false},
    };
    for (const auto& k : cases) {
        SetUp();
        m.hu(kOwn + 0x30) = k.side;
        processes(k.others);
        fakes().script("func_8004BFD4", {k.input});
        EXPECT_EQ(run(func_8004E780), k.starts ? "func_8004FDDC" : "func_8005A69C");
        EXPECT_EQ(parts().at(0), 0x800AB288u);
        if (k.starts) {
            EXPECT_EQ(started().a[0], 0u);
            EXPECT_EQ(started().a[1], 0x8004F5A4u);
        }
    }
}

// A combo of 1 still passes and 2 does not. The last row would pass on input, action and combo, so
// the linked process is what refuses it.
TEST_F(UpperChecks, ButtonSet64AgainstAnOpponentOutOfACombo) {
    const struct { uint32_t linked, input; uint16_t action, combo; bool starts; } cases[] = {
        {0x4000, 0x8000, 0, 1, true}, {0x4000, 0x8000, 0, 2, false}, {0x4000, 0x8000, 0x616, 0, false},
        {0x4000, 0x4000, 0, 0, false}, {0x8000, 0x8000, 0, 0, false}};
    for (const auto& k : cases) {
        SetUp();
        fakes().results["func_8007F628"] = {k.linked};
        fakes().script("func_8004BFD4", {k.input});
        m.hu(kOppMain + 0x3F6) = k.action;
        m.hu(kOppMain + 0x408) = k.combo;
        EXPECT_EQ(run(func_8004E8A4), k.starts ? "func_8004FDDC" : "func_8005A69C");
        if (k.linked == 0x4000) {
            EXPECT_EQ(parts().at(0), 0x800AB2C0u);
            // The part is the one TimedCommandsOnButtons60 expects, here asked with mask 64 in
            // place of 96.
            EXPECT_EQ(fakes().calls_of("func_8004BFD4").at(0).a[0], 64u);
        }
        if (k.starts) {
            EXPECT_EQ(started().a[0], 1u);
            EXPECT_EQ(started().a[1], 0x8004F0C0u);
        }
    }
}

}  // namespace
