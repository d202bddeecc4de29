// Chances by level and list choices counted in steps of the real random
// generator, the hand-overs, the busy wait, the per-frame tick's reactions,
// the end of a reaction and the tests judged from the opponent's side.
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <set>

#include "call.h"
#include "fakes.h"
#include "records.h"
#include "recompiled/funcs.h"
#include "zrv/overlays.h"

using namespace kit;

// Checks the small building blocks of a computer fighter's decisions: chances, routine lists,
// hand-overs, the busy wait, the per-frame tick and the tests made as the opponent. The fixture
// seeds the real random generator and sets character 4 and level 3, which select the table entries
// the cases fill in. Routines named in those tables are registered at fixed addresses and log
// their calls. A hand-over shows as a routine address written at kA + 8 followed by process_exec,
// which does not return. Random use is measured by replaying the generator from its state before a
// call.
ZRV_FAKE_NORETURN(process_exec)
ZRV_FAKE_SLEEP(func_8005A88C)
ZRV_FAKE_NORETURN(func_8004C13C)
ZRV_FAKE(func_80061808)
ZRV_FAKE(func_8003E620)
ZRV_FAKE(func_800054A8)
ZRV_FAKE(func_80068428)
ZRV_FAKE(func_80061B2C)

namespace {

constexpr uint32_t kA = 0x8012D328;
constexpr uint32_t kB = kA + 0x450;
constexpr uint32_t kOA = 0x80390000;
constexpr uint32_t kOB = 0x80391000;
constexpr uint32_t kTable = 0x80380000;
// The routines lie 0x100 apart, so kR1 + 0x100 * i reaches r1, r2 and r3 for i = 0, 1 and 2.
constexpr uint32_t kR1 = 0x80410000, kR2 = 0x80410100, kR3 = 0x80410200;
constexpr uint32_t kYes = 0x8000, kNo = 0x4000;

uint32_t current(uint8_t* rdram) { return zrv::mem_wu(rdram, addr::kProcessCurrent); }

// Logs a call together with the process that was current when it ran. The back of the log is the
// record enter has just added, so the process must be stored right after it.
void routine(const char* name, uint8_t* rdram, zrv_context* ctx) {
    fakes().enter(name, rdram, ctx);
    fakes().calls.back().stack[0] = current(rdram);
    fakes().leave(name, ctx);
}

class Cpu : public testing::Test {
protected:
    void SetUp() override {
        fakes().reset();
        write_fighter_pair(m, kA, kOA, kB, kOB);
        m.hu(kOA + fobj::kCharacter) = 4;
        m.h(0x80257694) = 3;
        // A fixed seed makes the draws of a test the same on each run.
        c.call(func_8006E384, {1234, 77});
        zrv::overlays::add_loaded_function(int32_t(kR1), [](uint8_t* r, zrv_context* c) { routine("r1", r, c); });
        zrv::overlays::add_loaded_function(int32_t(kR2), [](uint8_t* r, zrv_context* c) { routine("r2", r, c); });
        zrv::overlays::add_loaded_function(int32_t(kR3), [](uint8_t* r, zrv_context* c) { routine("r3", r, c); });
    }
    std::array<uint16_t, 3> rng() const { return {m.hu(addr::kRngX), m.hu(addr::kRngY), m.hu(addr::kRngN)}; }
    // Generator steps a call took, found by replaying single steps from the
    // state before it.
    int steps(const std::function<void()>& call) {
        const auto before = rng();
        call();
        const auto after = rng();
        // The replay steps overwrite r2, so the measured call's result is kept aside and put back
        // for the caller.
        const auto keep_r2 = c.ctx().r2;
        m.hu(addr::kRngX) = before[0];
        m.hu(addr::kRngY) = before[1];
        m.hu(addr::kRngN) = before[2];
        // The state is compared before stepping, so a call that draws nothing gives 0. Counts from
        // 0 to 7 can be found; -1 matches no expected count and fails the check.
        for (int k = 0; k < 8; ++k) {
            if (rng() == after) {
                m.hu(addr::kRngX) = after[0];
                m.hu(addr::kRngY) = after[1];
                m.hu(addr::kRngN) = after[2];
                c.ctx().r2 = keep_r2;
                return k;
            }
            c.call(func_8006E3DC);
        }
        return -1;
    }
    GameMemory m;
    Caller c{m};
};

TEST_F(Cpu, ChanceByLevelIsOneDraw) {
    // Each pair is a level and the table entry it should read. Levels 0 to 9 index directly, while
    // 10 and 25 both fall back to entry 7.
    for (auto [level, entry] : {std::pair{3, 3}, {9, 9}, {10, 7}, {25, 7}, {0, 0}}) {
        for (uint32_t i = 0; i < 10; ++i) {
            // The expected entry alone holds 1000, a sure yes, and the others hold 0, a sure no,
            // so reading a wrong entry turns the answer round.
            m.hu(kTable + 2 * i) = i == uint32_t(entry) ? 1000 : 0;
        }
        m.h(0x80257694) = int16_t(level);
        for (int k = 0; k < 3; ++k) {
            // One draw moves the generator two steps, even when the chance is certain.
            EXPECT_EQ(steps([&] { EXPECT_EQ(c.call(func_80060930, {kTable}), kYes) << level; }), 2);
        }
        m.hu(kTable + 2 * entry) = 0;
        EXPECT_EQ(c.call(func_80060930, {kTable}), kNo) << level;
    }
}

TEST_F(Cpu, RoutineListsAndTheActionsEnd) {
    // The list holds a chance at +0, a count at +2 and routine addresses from +4. With a count of
    // 0 the first routine runs and gets the number 1.
    m.hu(kTable + 2) = 0;
    m.w(kTable + 4) = kR1;
    m.w(kTable + 8) = kR2;
    m.w(kTable + 12) = kR3;
    EXPECT_EQ(steps([&] { EXPECT_EQ(c.run_to_exit(func_8006097C, {kTable}), "func_8004C13C"); }), 0) << "count 0: no draw";
    EXPECT_EQ(fakes().names(), (std::vector<std::string>{"r1", "func_8004C13C"}));
    EXPECT_EQ(fakes().calls[0].a[0], 1u);
    EXPECT_EQ(fakes().calls[1].a[0], kOA);

    m.hu(kTable + 2) = 3;
    std::set<std::string> seen;
    for (int k = 0; k < 30; ++k) {
        fakes().reset();
        // steps leaves the generator where the call left it, so the 30 runs make different draws
        // from one seed and can reach each of the three routines.
        EXPECT_EQ(steps([&] { c.run_to_exit(func_8006097C, {kTable}); }), 2) << "one draw";
        const FakeCall r = fakes().calls.at(0);
        EXPECT_EQ(r.name, "r" + std::to_string(r.a[0])) << "a0 = its number";
        seen.insert(r.name);
    }
    EXPECT_EQ(seen.size(), 3u);

    // The list's chance: 1000 hands over to the first routine, 0 returns.
    m.hu(kTable) = 1000;
    fakes().reset();
    EXPECT_EQ(c.run_to_exit(func_800609E4, {kTable}), "process_exec");
    EXPECT_EQ(m.w(kA + 8), kR1);
    // The two words after the routine address are both set to kA + 0x3A0, the top of the process's
    // stack, so the new routine starts on an empty one.
    EXPECT_EQ(m.w(kA + 12), kA + 0x3A0);
    EXPECT_EQ(m.w(kA + 16), kA + 0x3A0);
    EXPECT_EQ(fakes().calls.back().a[0], kA + 8);
    EXPECT_EQ(fakes().names(), (std::vector<std::string>{"process_exec"})) << "nothing after the hand-over";
    m.hu(kTable) = 0;
    // "returned" is what run_to_exit reports when no call that does not return was reached.
    EXPECT_EQ(c.run_to_exit(func_800609E4, {kTable}), "returned");
}

TEST_F(Cpu, DispatchByCharacter) {
    // Entries are 8 bytes, a character at +0 and a routine at +4. Character 4 appears twice, so
    // kR3 in place of kR2 would mean the later match was taken; 5 stands behind the closing -1.
    const int16_t chars[] = {2, 4, 4, -1, 5};
    for (uint32_t i = 0; i < 5; ++i) {
        m.h(kTable + 8 * i) = chars[i];
        m.w(kTable + 8 * i + 4) = kR1 + 0x100 * i;
    }
    EXPECT_EQ(c.run_to_exit(func_80060A4C, {kTable}), "process_exec");
    EXPECT_EQ(m.w(kA + 8), kR2) << "the first match";
    m.hu(kOA + fobj::kCharacter) = 5;
    EXPECT_EQ(c.run_to_exit(func_80060A4C, {kTable}), "returned") << "entries after -1 are not read";
}

TEST_F(Cpu, BusyWait) {
    fakes().results["func_80061808"].assign(8, kYes);
    // The count is read as 16 bits, so 0x10001 means 1. It reaches 0 after one frame, before the
    // busy test is asked at all.
    c.call(func_80060B0C, {0x10001});
    EXPECT_EQ(fakes().ticks, 1u);
    EXPECT_TRUE(fakes().calls_of("func_80061808").empty());
    fakes().reset();
    fakes().script("func_80061808", {kYes, kYes, kNo});
    c.call(func_80060B0C, {10});
    EXPECT_EQ(fakes().ticks, 3u);
    fakes().reset();
    fakes().on("func_80061808", [](uint8_t*, zrv_context* ctx) {});
    fakes().results["func_80061808"].assign(70000, kYes);
    // 0 wraps on the first decrement and gives 65536 frames, which the 70000 answers outlast.
    c.call(func_80060B0C, {0});
    EXPECT_EQ(fakes().ticks, 65536u);
}

TEST_F(Cpu, MoveTestHandsOver) {
    // The character picks a move list and the slot picks a word in it: func_80061144 tests slot 8,
    // func_8006111C slot 4.
    m.w(0x800AFDB0 + 4 * 4) = 0x80288000;
    m.w(0x80288000 + 4 * 8) = 0x80289999;
    m.w(0x80288000 + 4 * 4) = 0x80284444;
    // Both functions use this script in turn. The no lets the first return; the 0 is not kYes
    // either but still causes the hand-over.
    fakes().script("func_8003E620", {kNo, 0});
    EXPECT_EQ(c.run_to_exit(func_80061144), "returned");
    EXPECT_EQ(fakes().calls_of("func_8003E620")[0].a[0], 0x80289999u);
    EXPECT_EQ(fakes().calls_of("func_8003E620")[0].a[1], 1u);
    EXPECT_EQ(c.run_to_exit(func_8006111C), "process_exec") << "any answer but 0x4000";
    EXPECT_EQ(fakes().calls_of("func_8003E620")[1].a[0], 0x80284444u);
    EXPECT_EQ(m.w(kA + 8), 0x8006069Cu);
    m.w(0x800A9264 + 4 * 5) = kR3;
    // The index is the low half of the argument, so 0xFFFF0005 reads entry 5.
    EXPECT_EQ(c.run_to_exit(func_80061B5C, {0xFFFF0005}), "process_exec");
    EXPECT_EQ(m.w(kA + 8), kR3);
    EXPECT_EQ(c.run_to_exit(func_800625FC), "process_exec");
    EXPECT_EQ(m.w(kA + 8), 0x8005C300u);
}

TEST_F(Cpu, TickReactsOnceToEachNewCode) {
    // An action code is looked up in three stages: the character's rows, then the high byte as
    // category, then the low byte as item. 0x0321 leads through category 3 and item 0x21 to r1.
    m.w(0x800A96D4 + 4 * 4) = 0x80386000;  // character 4's rows
    m.w(0x80386000 + 4 * 3) = 0x80387000;  // category 3
    m.w(0x80387000 + 4 * 0x21) = kR1;      // item 0x21
    m.w(0x80386000 + 4 * 5) = 0;           // category 5: no row
    m.w(kA + fighter::kBudget) = 40;
    m.w(kA + fighter::kParamTable) = 0x80388000;
    fakes().on("r1", [](uint8_t* rdram, zrv_context*) {
        EXPECT_EQ(zrv::mem_wu(rdram, kA + 0x3E4), 40u) << "saved before the call";
        EXPECT_EQ(zrv::mem_wu(rdram, kA + 0x3E0), 0x80388000u);
    });
    // The steps build on each other because the last code carries over. A repeat or a 0 changes
    // nothing, a new code is noted even when no routine answers it, and with the round decided it
    // is not noted, so 0x0321 still counts as new in the final step.
    struct Step {
        uint16_t code, result;
        bool reacts;
        uint16_t last;
    } steps_[] = {
        {0x0321, 0, true, 0x0321}, {0x0321, 0, false, 0x0321}, {0, 0, false, 0x0321},
        {0x0521, 0, false, 0x0521}, {0x0322, 0, false, 0x0322},  // row 0; routine 0
        {0x0321, 1, false, 0x0322},                              // the round is decided
        {0x0321, 0, true, 0x0321},
    };
    for (const Step& s : steps_) {
        fakes().reset();
        // The count of calls without a sleep starts at 0 for each step, so it cannot add its own
        // calls to the log.
        m.hu(kA + 0x410) = 0;
        m.hu(kB + fighter::kActionCode) = s.code;
        m.hu(0x802576A8) = s.result;
        c.call(func_80062714);
        EXPECT_EQ(fakes().calls_of("r1").size(), s.reacts ? 1u : 0u) << std::hex << s.code;
        EXPECT_EQ(m.hu(kA + fighter::kLastReactionCode), s.last) << std::hex << s.code;
    }
    // Ten calls without a sleep: nothing; the 11th: three sounds and a sleep.
    fakes().reset();
    // With the round decided the tick does not react, which leaves the call count as the one thing
    // that can fill the log.
    m.hu(0x802576A8) = 1;
    m.hu(kA + 0x410) = 0;
    for (int k = 0; k < 10; ++k) {
        c.call(func_80062714);
    }
    EXPECT_TRUE(fakes().calls.empty());
    c.call(func_80062714);
    EXPECT_EQ(fakes().names(), (std::vector<std::string>{"func_800054A8", "func_800054A8", "func_800054A8", "func_8005A88C"}));
    EXPECT_EQ(fakes().calls[0].a[1], 1u);
}

TEST_F(Cpu, EndOfAReactionAndSmallOnes) {
    m.w(0x800A9754 + 4 * 4) = kR2;
    for (uint32_t answer : {kYes, kNo}) {
        fakes().reset();
        // Saved and live values differ on purpose, so the restore shows up. It happens after
        // either answer; the answer decides whether character 4's routine runs.
        m.w(kA + fighter::kSavedBudget) = 7;
        m.w(kA + fighter::kSavedParamTable) = 0x80381000;
        m.w(kA + fighter::kBudget) = 1;
        m.w(kA + fighter::kParamTable) = 2;
        fakes().script("func_80068428", {answer});
        c.call(func_80062674);
        EXPECT_EQ(fakes().calls_of("r2").size(), answer == kYes ? 1u : 0u);
        EXPECT_EQ(m.w(kA + fighter::kBudget), 7u);
        EXPECT_EQ(m.w(kA + fighter::kParamTable), 0x80381000u);
    }
    // Bit 0 is cleared and the other bits stay: 0x0107 becomes 0x0106.
    m.hu(kA + fighter::kControlBits) = 0x0107;
    c.call(func_8006264C);
    EXPECT_EQ(m.hu(kA + fighter::kControlBits), 0x0106u);
    EXPECT_EQ(m.hu(0x80169FAC), 2u);

    m.h(0x80257694) = 12;  // unclamped
    // Level 12 is used as the index as it is, 2 * 12 = 24 bytes in, where the chance lookup would
    // have gone to entry 7.
    m.hu(0x800A989C + 24) = 321;
    EXPECT_EQ(c.call(func_800639FC), 321u);

    zrv::overlays::add_loaded_function(int32_t(0x8006CD70), [](uint8_t* r, zrv_context* c) {
        routine("func_8006CD70", r, c);
        c->r2 = 0x8000;
    });
    // The facing routine's yes comes out as a no here.
    EXPECT_EQ(c.call(func_80061604), kNo);
    m.w(kTable) = kR1;
    EXPECT_EQ(c.call(func_80061AFC, {kR1}), kYes) << "any other answer is no";
}

TEST_F(Cpu, JudgedFromTheOpponentsSide) {
    // The move must come from the opponent's data: character 6 picks the list and slot 2 the word
    // at 4 * 2 = 8. Character 4 would lead elsewhere.
    m.hu(kOB + fobj::kCharacter) = 6;
    m.hu(kB + fighter::kMoveSlot) = 2;
    m.w(0x800AFDB0 + 4 * 6) = 0x80288000;
    m.w(0x80288000 + 8) = 0x80286666;
    std::vector<uint32_t> current_at;
    // Noting the current process inside the callee shows whose side the test runs on, since by the
    // time the call returns it has been switched back.
    fakes().on("func_8003E620", [&](uint8_t* rdram, zrv_context*) {
        current_at.push_back(current(rdram));
        zrv::mem_wu(rdram, kA + 0x418) = 0x80399999;  // the test may move the owner word
    });
    fakes().script("func_8003E620", {0x1234});
    EXPECT_EQ(c.call(func_8006191C), 0x1234u);
    EXPECT_EQ(fakes().calls_of("func_8003E620")[0].a[0], 0x80286666u);
    fakes().on("func_80061B2C", [&](uint8_t* rdram, zrv_context*) { current_at.push_back(current(rdram)); });
    fakes().script("func_80061B2C", {kYes});
    EXPECT_EQ(c.call(func_80061A7C), kYes);
    EXPECT_EQ(current_at, (std::vector<uint32_t>{kB, kB}));
    // The own process has to be current again afterwards, or the code that follows would read and
    // write the opponent's record.
    EXPECT_EQ(current(m.rdram()), kA);
    EXPECT_EQ(m.w(kA + 0x418), kOA) << "the own owner word written back";
}

}  // namespace
