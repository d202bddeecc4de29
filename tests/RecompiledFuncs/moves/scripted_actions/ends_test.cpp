// How each action and reaction ends: the closing chain with its flag, a
// restart at the base routine (or at the recovery) after the closing step,
// or idle; the break-off path skips the closing step.
#include "action_fixture.h"

using namespace kit;
using namespace actions;

namespace {

// Runs a table of actions and reactions to their exit and compares how they left with the expected
// kind of ending. The name of the exit call separates three groups: the closing chain, idle and
// process_exec. Within a group the argument or the stored entry decides: flag 1 or 0 for the
// chain, and the word at kProc + 8 for a restart at the base routine or the recovery. The number
// of closing steps is checked apart from that, since idle endings occur both with and without one.
enum class End { kCloseStay, kCloseRestart, kIdle, kRestart, kRecovery };

TEST_F(Actions, EveryActionEndsAsItsTextSays) {
    const struct {
        zrv_func_t* f;
        const char* name;
        End end;
        // Expected calls of func_80026FC4. In this table the closing chain and the recovery go
        // with 0 and a base restart with 1, while idle rows have either.
        size_t closing_steps;
    } cases[] = {
        {func_800167C8, "800167C8", End::kIdle, 1},         {func_8001737C, "8001737C", End::kCloseStay, 0},
        {func_80017A1C, "80017A1C", End::kIdle, 1},         {func_80018044, "80018044", End::kCloseRestart, 0},
        {func_80018164, "80018164", End::kCloseStay, 0},    {func_800181F0, "800181F0", End::kCloseStay, 0},
        {func_800182D8, "800182D8", End::kCloseRestart, 0}, {func_80018434, "80018434", End::kCloseStay, 0},
        {func_80018C10, "80018C10", End::kCloseStay, 0},    {func_80018E90, "80018E90", End::kRestart, 1},
        {func_800190F8, "800190F8", End::kCloseStay, 0},    {func_8001925C, "8001925C", End::kCloseRestart, 0},
        {func_80019A08, "80019A08", End::kCloseRestart, 0}, {func_80019B90, "80019B90", End::kCloseRestart, 0},
        {func_800193AC, "800193AC", End::kCloseStay, 0},    {func_8001AB24, "8001AB24", End::kRestart, 1},
        {func_8001B200, "8001B200", End::kIdle, 0},         {func_8001B534, "8001B534", End::kRestart, 1},
        {func_8001BE70, "8001BE70", End::kIdle, 1},         {func_8001C038, "8001C038", End::kIdle, 1},
        {func_8001C0DC, "8001C0DC", End::kIdle, 1},         {func_8001C2C8, "8001C2C8", End::kRestart, 1},
        {func_8001C8C4, "8001C8C4", End::kRestart, 1},      {func_8001CCE0, "8001CCE0", End::kRestart, 1},
        {func_8001CFBC, "8001CFBC", End::kRestart, 1},      {func_800169DC, "800169DC", End::kIdle, 0},
        {func_80016FD8, "80016FD8", End::kIdle, 0},         {func_80017538, "80017538", End::kRecovery, 0},
        {func_80018334, "80018334", End::kIdle, 0},         {func_80018D94, "80018D94", End::kIdle, 0},
        {func_800194BC, "800194BC", End::kIdle, 0},         {func_800191B0, "800191B0", End::kIdle, 0},
        {func_8001AE04, "8001AE04", End::kIdle, 0},         {func_8001B23C, "8001B23C", End::kIdle, 0},
        {func_8001BBD8, "8001BBD8", End::kIdle, 0},         {func_8001C870, "8001C870", End::kIdle, 0},
        {func_8001C898, "8001C898", End::kIdle, 0},         {func_8001CC78, "8001CC78", End::kIdle, 0},
        {func_8001CE18, "8001CE18", End::kIdle, 0},         {func_80016750, "80016750", End::kIdle, 0},
    };
    for (const auto& k : cases) {
        SetUp();
        // The wobble reaction 8001BBD8 is among the rows and computes with its frame's width at +6
        // and height at +4, so the frame record at kBase + 0x40 is given 32 by 32.
        m.h(kBase + 0x40 + 6) = 32;
        m.h(kBase + 0x40 + 4) = 32;
        // Some rows sleep for a long time; the shower 8001BE70 starts its last round only at tick
        // 174. The budget therefore leaves plenty of room.
        fakes().tick_budget = 5000;
        const std::string exit = c.run_to_exit(k.f);
        switch (k.end) {
            case End::kCloseStay:
            case End::kCloseRestart:
                EXPECT_EQ(exit, "func_80019F60") << k.name;
                // Both closing kinds leave through the same call, so only its first argument tells
                // them apart: 1 stays, 0 restarts.
                EXPECT_EQ(fakes().calls.back().a[0], k.end == End::kCloseStay ? 1u : 0u) << k.name;
                break;
            case End::kIdle:
                EXPECT_EQ(exit, "func_8006D628") << k.name;
                break;
            case End::kRestart:
            case End::kRecovery:
                EXPECT_EQ(exit, "process_exec") << k.name;
                // process_exec receives the address of the process's word at +8, not the entry
                // itself, so the entry is read from memory and the address is checked separately.
                EXPECT_EQ(m.w(kProc + 8), k.end == End::kRestart ? 0x8005C300u : 0x8005C9F8u) << k.name;
                EXPECT_EQ(fakes().calls.back().a[0], kProc + 8) << k.name;
                break;
        }
        // An exact count, so a closing step run twice fails just as a missing one does.
        EXPECT_EQ(fakes().calls_of("func_80026FC4").size(), k.closing_steps) << k.name;
    }
}

}  // namespace
