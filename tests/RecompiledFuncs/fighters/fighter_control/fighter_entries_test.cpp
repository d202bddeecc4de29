// The entries at which a fighter's process starts: the start, the
// pre-fight wait and the change into a random other character.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "call.h"
#include "fakes.h"
#include "records.h"
#include "recompiled/funcs.h"

using namespace kit;

ZRV_FAKE_NORETURN(process_exec)
ZRV_FAKE_SLEEP(func_8005A88C)
ZRV_FAKE(func_8003F6A0)
ZRV_FAKE(func_8006C3B0)
ZRV_FAKE(func_8003DA3C)
ZRV_FAKE(func_8000FAC0)
ZRV_FAKE(func_8006CD70)
ZRV_FAKE(func_80076414)
ZRV_FAKE(func_8000E184)
ZRV_FAKE(func_8006E490)
ZRV_FAKE(func_8003FBDC)
ZRV_FAKE(func_8002A820)
ZRV_FAKE(func_8000419C)
ZRV_FAKE(func_800034BC)
ZRV_FAKE(func_800054A8)
ZRV_FAKE(func_8000F9B0)
ZRV_FAKE(func_8000DA0C)
ZRV_FAKE(func_8000F978)

namespace {

constexpr uint32_t kProc = 0x8012D328 + 0x450;
// The process record right after kProc: records are 0x450 bytes apart. It is linked into the
// process list only by the companion test.
constexpr uint32_t kOther = 0x8012D328 + 0x8A0;
constexpr uint32_t kOwn = 0x80390000;

// Fixture for the three entries func_8003C010, func_8003C084 and func_8003C16C. Each of them ends
// by restarting the process at the control routine, so the tests share expect_control_routine and
// check in addition what the entry did on the way there.
class FighterEntries : public testing::Test {
protected:
    void SetUp() override {
        fakes().reset();
        fakes().tick_budget = 100;
        m.w(kProc + 0x418) = kOwn;
        // Not 0, so the cleared command expected after the restart must come from the entry
        // itself.
        m.hu(kProc + 0x412) = 9;
        // A flag set in advance. The start keeps it and adds bit 0, giving 0x0801, while the
        // random change drops it.
        m.hu(kProc + 0x3FA) = 0x0800;
        m.w(addr::kPlayer1Object) = kOwn;
        m.hu(kOwn + 0x38) = 5;
        m.h(kOwn + 0x18) = 170;
        // Two bits are set so that the test can see one go: the random change clears 0x20 and
        // keeps 0x01.
        m.w(kOwn + 0x24) = 0x21;
        // Control is withheld, which keeps the wait entry in its loop until a test gives control.
        m.hu(0x802575EC) = 0;
        write_process_lists(m, {kProc}, kProc);
    }
    std::string run(zrv_func_t* f) { return c.run_to_exit(f); }
    size_t count(const std::string& name) const { return fakes().calls_of(name).size(); }
    void expect_control_routine() {
        // The address is that of func_8003C45C. The two words after it both point at +0x3A0 of the
        // process, and the command is 0, so the control routine begins with its idle set-up.
        EXPECT_EQ(m.w(kProc + 0x08), 0x8003C45Cu);
        EXPECT_EQ(m.w(kProc + 0x0C), kProc + 0x3A0);
        EXPECT_EQ(m.w(kProc + 0x10), kProc + 0x3A0);
        EXPECT_EQ(m.hu(kProc + 0x412), 0u);
    }
    GameMemory m;
    Caller c{m};
};

TEST_F(FighterEntries, StartMarksThePlayerAndStartsTheCompanions) {
    EXPECT_EQ(run(func_8003C010), "process_exec");
    EXPECT_EQ(m.hu(kProc + 0x3FA), 0x0801u);
    // The complete list of calls: nothing else may run between the companions' start and the
    // restart.
    EXPECT_EQ(fakes().names(), (std::vector<std::string>{"func_8003F6A0", "process_exec"}));
    expect_control_routine();
}

TEST_F(FighterEntries, WaitTurnsAwayUntilControlIsGiven) {
    // Facing on the first tick: turn and start again; then two ticks of
    // the stance, control given during the second.
    fakes().script("func_8006CD70", {0x8000, 0x4000, 0x4000});
    int ticks = 0;
    // Counts animation calls, not sleeps. The tick spent on turning is not counted, so control is
    // given in the third tick of the run.
    fakes().on("func_8000E184", [&](uint8_t* rdram, zrv_context*) {
        if (++ticks == 2) {
            zrv::mem_hu(rdram, 0x802575EC) = 1;
        }
    });
    EXPECT_EQ(run(func_8003C084), "process_exec");
    EXPECT_EQ(fakes().calls_of("func_8003DA3C").at(0).a[1], 0x800A7D90u);
    // One start of the stance on entry and one more after the turn.
    EXPECT_EQ(count("func_8000FAC0"), 2u);
    EXPECT_EQ(count("func_80076414"), 1u);
    EXPECT_EQ(fakes().ticks, 3u);
    expect_control_routine();
}

TEST_F(FighterEntries, RandomChangeNeverKeepsTheCharacter) {
    const struct {
        bool player1;
        // A draw is one more than the character it stands for. With character 5 in place, a draw
        // of 6 is refused and drawn again, and 13 gives 12. A draw of 1 gives character 0.
        std::initializer_list<uint32_t> draws;  // 1..26
        uint16_t character;
        uint16_t flags;
    } cases[] = {
        {true, {6, 6, 13}, 12, 0x0220},  // 5 drawn twice, then 12
        {false, {1}, 0, 0x0020},
    };
    for (const auto& k : cases) {
        SetUp();
        // Ownership is decided by comparing the own object with player 1's. Another object there
        // makes this fighter player 2, so the second pair of addresses is expected.
        if (!k.player1) {
            m.w(addr::kPlayer1Object) = 0x80391000;
        }
        fakes().script("func_8006E490", k.draws);
        EXPECT_EQ(run(func_8003C16C), "process_exec");
        // No draw may follow the first accepted one.
        EXPECT_EQ(count("func_8006E490"), k.draws.size());
        EXPECT_EQ(fakes().calls_of("func_8006E490").at(0).a[0], 26u);
        EXPECT_EQ(m.hu(kOwn + 0x38), k.character);
        // The new character is stored in the object and in two halfwords of the player's side. All
        // three must agree.
        EXPECT_EQ(m.hu(k.player1 ? 0x80169980 : 0x80169C50), k.character);
        EXPECT_EQ(m.hu(k.player1 ? 0x8016997C : 0x80169C20), k.character);
        EXPECT_EQ(m.hu(kProc + 0x3FA), k.flags);
        EXPECT_EQ(m.w(kOwn + 0x24), 0x01u);
        // The object's height value from SetUp is copied into the process.
        EXPECT_EQ(m.hu(kProc + 0x3F8), 170u);
        const auto load = fakes().calls_of("func_8003FBDC").at(0);
        EXPECT_EQ(load.a[0], k.character);
        EXPECT_EQ(load.a[1], 0u);
        const auto digits = fakes().calls_of("func_800034BC");
        ASSERT_EQ(digits.size(), 2u);
        EXPECT_EQ(digits[0].a[0], 0x80169B72u);
        EXPECT_EQ(digits[0].a[1], 160u);
        EXPECT_EQ(digits[1].a[0], 0x80169B6Cu);
        EXPECT_EQ(digits[1].a[2], 23u);
        EXPECT_EQ(fakes().calls_of("func_800054A8").at(0).a[1], 1u);
        expect_control_routine();
    }
}

TEST_F(FighterEntries, Characters14And22GetTheirCompanionOnce) {
    // Characters 14 and 22 are drawn as 15 and 23. A companion counts as present only if a process
    // has kind 28 and the fighter's own object as owner, so kind 28 of another owner or kind 27
    // still leads to a start. The last row draws character 13, which gets none.
    const struct { uint32_t draw; uint16_t other_kind; uint32_t other_owner; size_t started; } cases[] = {
        {15, 0, 0, 1}, {23, 0, 0, 1}, {15, 28, kOwn, 0}, {15, 28, 0x80391000, 1}, {15, 27, kOwn, 1}, {14, 0, 0, 0}};
    for (const auto& k : cases) {
        SetUp();
        // Kind 0 means no second process: the list from SetUp, holding kProc alone, stays in use.
        // Otherwise the list is written again with both records, since filling in the fields does
        // not link kOther.
        if (k.other_kind != 0) {
            m.hu(kOther + 0x40C) = k.other_kind;
            m.w(kOther + 0x418) = k.other_owner;
            write_process_lists(m, {kProc, kOther}, kProc);
        }
        fakes().script("func_8006E490", {k.draw});
        run(func_8003C16C);
        EXPECT_EQ(count("func_8002A820"), k.started) << k.draw << " " << k.other_kind;
        if (k.started) {
            EXPECT_EQ(fakes().calls_of("func_8002A820").at(0).a[0], 31u);
        }
    }
}

}  // namespace
