// The vector unit's tables, the data memory a task starts with, and how a
// task that can't run ends the process.
#include <gtest/gtest.h>

#include <cstring>

#include "events_fixture.h"
#include "guest_memory_fixture.h"
#include "zrv/rsp.h"

namespace zrv::rsp {
namespace {

TEST(RspTablesTest, BitExact) {
    init();
    // Index 0 of the reciprocal table is checked only here: the formula below would give 0x20000
    // for it, cut to 0, while the table holds 0xFFFF.
    const uint16_t rcp_first[] = {0xFFFF, 0xFF00, 0xFE01, 0xFD04, 0xFC07, 0xFB0C};
    const uint16_t rsq_first[] = {0x6A09, 0xFFFF, 0x6955, 0xFF00, 0x68A1, 0xFE02};
    for (int i = 0; i < 6; i++) {
        EXPECT_EQ(rcp_table[i], rcp_first[i]) << i;
        EXPECT_EQ(rsq_table[i], rsq_first[i]) << i;
    }
    EXPECT_EQ(rcp_table[509], 0x00C0);
    EXPECT_EQ(rcp_table[510], 0x0080);
    EXPECT_EQ(rcp_table[511], 0x0040);
    EXPECT_EQ(rsq_table[509], 0x6ABF);
    EXPECT_EQ(rsq_table[510], 0x0040);
    EXPECT_EQ(rsq_table[511], 0x6A64);

    // Every entry against the definitions, the square root by plain counting.
    for (uint64_t i = 1; i < 512; i++) {
        // For i = 1, 2^34 / 513 is 33489023; plus 1 and shifted right by 8 that is 0x1FF00, and
        // the cast drops the leading one, leaving 0xFF00.
        ASSERT_EQ(rcp_table[i], uint16_t((((1ull << 34) / (i + 512)) + 1) >> 8)) << i;
    }
    for (uint64_t i = 0; i < 512; i++) {
        // Odd entries use half the divisor, which is why neighbouring entries don't form one
        // falling row. The loop ends at the largest b with b * b * d below 2^44. For i = 0, d is
        // 512 and b is 185363; half of that is 0x16A09, stored as 0x6A09. The start value 0x20000
        // isn't too high for any entry, as d stays below 1024.
        const uint64_t d = (i + 512) >> (i & 1);
        uint64_t b = 0x20000;
        while ((b + 1) * (b + 1) * d < (1ull << 44)) b++;
        ASSERT_EQ(rsq_table[i], uint16_t(b >> 1)) << i;
    }
}

// The callbacks are plain functions without a context argument, so the fake microcode reports
// through these globals and takes its exit reason from one.
std::vector<uint32_t> g_ucode_args;
uint32_t g_dmem_word_at_call = 0;
RspExitReason g_exit = RspExitReason::NormalEnd;
RspExitReason microcode(uint8_t*, uint32_t ucode) {
    g_ucode_args.push_back(ucode);
    // Read during the call, which shows that the task record is already in data memory when the
    // microcode starts. The record lies at 0xFC0 and data_ptr is 0x30 bytes into it.
    std::memcpy(&g_dmem_word_at_call, dmem + 0xFF0, 4);  // the task's data_ptr
    return g_exit;
}
RspUcodeFunc* g_microcode_for_task = microcode;
RspUcodeFunc* get_microcode(const guestos::OSTask*) { return g_microcode_for_task; }

class RunTaskTest : public ::testing::Test {
protected:
    // The globals and callbacks belong to the whole process, so each case starts from known values
    // and TearDown takes the callbacks out again.
    void SetUp() override {
        g_ucode_args.clear();
        g_exit = RspExitReason::NormalEnd;
        g_microcode_for_task = microcode;
        set_callbacks({get_microcode});
    }
    void TearDown() override { set_callbacks({}); }

    guestos::OSTask* write_task(uint32_t ucode_data) {
        auto* task = reinterpret_cast<guestos::OSTask*>(rdram() + 0x300000);
        auto* words = reinterpret_cast<uint32_t*>(task);
        // Gives all 16 words distinct values before some fields are set, so that a comparison of
        // the 64 bytes notices a word that wasn't copied or went to the wrong place.
        for (uint32_t i = 0; i < 16; i++) words[i] = 0xC0DE0000 + i;
        task->type = guestos::kAudioTask;
        task->ucode = 0x80045670;
        task->ucode_data = ucode_data;
        task->data_ptr = 0x80201230;
        return task;
    }
    uint8_t* rdram() const { return memory_.rdram(); }
    test::GuestMemory memory_;
};

TEST_F(RunTaskTest, LoadsRecordAndDataThenRunsTheMicrocode) {
    // Guest bytes 0x80123450 + i, written as the guest sees them.
    for (uint32_t i = 0; i < 0x1000; i++) mem_bu(rdram(), 0x80123450 + i) = uint8_t(i * 7 + 3);
    // A known pattern, to tell bytes that run_task writes from those it leaves alone.
    std::memset(dmem, 0x5A, sizeof(dmem));
    guestos::OSTask* task = write_task(0x80123457);  // not a multiple of 8: rounded down

    ASSERT_TRUE(run_task(rdram(), task));
    EXPECT_EQ(g_ucode_args, std::vector<uint32_t>{0x80045670});
    EXPECT_EQ(g_dmem_word_at_call, 0x80201230u);
    for (uint32_t a = 0; a < 0xF80; a++) {
        // Data memory keeps each word in host order, so the guest's byte a is found at a ^ 3:
        // guest byte 0, with the value 3, is at dmem[3]. The data ends at 0xF80 although the guest
        // has 0x1000 bytes ready.
        ASSERT_EQ(dmem[a ^ 3], uint8_t(a * 7 + 3)) << std::hex << a;
    }
    for (uint32_t a = 0xF80; a < 0xFC0; a++) {
        ASSERT_EQ(dmem[a], 0x5A) << std::hex << a;  // left from before
    }
    // The record is compared without the ^ 3, since both sides hold words in the same order.
    EXPECT_EQ(std::memcmp(dmem + 0xFC0, task, 64), 0);
}

TEST_F(RunTaskTest, MissingOrFailingMicrocodeReportsAndFails) {
    // A lookup that returns null and a lookup that was never set give the same message. An exit
    // reason of 0 is a failure too: only NormalEnd counts as success.
    struct Case {
        RspUcodeFunc* microcode;
        bool callbacks;
        RspExitReason exit;
        const char* message;
    } cases[] = {
        {nullptr, true, RspExitReason::NormalEnd, "No registered RSP ucode for 2 (returned `nullptr`)\n"},
        {microcode, false, RspExitReason::NormalEnd, "No registered RSP ucode for 2 (returned `nullptr`)\n"},
        {microcode, true, RspExitReason::UnhandledJumpTarget, "RSP ucode 2 exited unexpectedly. exit_reason: 3\n"},
        {microcode, true, RspExitReason(0), "RSP ucode 2 exited unexpectedly. exit_reason: 0\n"},
    };
    guestos::OSTask* task = write_task(0x80100000);
    for (auto& c : cases) {
        g_microcode_for_task = c.microcode;
        set_callbacks(c.callbacks ? callbacks_t{get_microcode} : callbacks_t{});
        g_exit = c.exit;
        testing::internal::CaptureStderr();
        EXPECT_FALSE(run_task(rdram(), task));
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.message);
    }
}

// Through the task thread: a task that can't run ends the process.
class TaskThreadDeathTest : public guestos::test::EventsTest {};

RspExitReason jump_to_nowhere(uint8_t*, uint32_t) { return RspExitReason::UnhandledJumpTarget; }
RspUcodeFunc* jump_microcode(const guestos::OSTask*) { return jump_to_nowhere; }
RspUcodeFunc* no_microcode(const guestos::OSTask*) { return nullptr; }

TEST_F(TaskThreadDeathTest, FailingMicrocodeEndsTheProcessWithItsMessage) {
    // start() brings up threads, and a plain fork would copy only the calling one. In this style
    // the child runs the test program afresh up to the statement under test.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    struct Case {
        callbacks_t::get_rsp_microcode_t* lookup;
        const char* message;
    } cases[] = {
        {jump_microcode, "RSP ucode 2 exited unexpectedly. exit_reason: 3\nFailed to execute task type: 2\n"},
        {no_microcode, "No registered RSP ucode for 2 \\(returned `nullptr`\\)\nFailed to execute task type: 2\n"},
    };
    for (auto& c : cases) {
        // The first line of the message comes from run_task, the second from the task thread that
        // ends the process. The sleep gives that thread time to do so; if it doesn't, the
        // statement returns and the case fails. The messages are regular expressions here, hence
        // the escaped brackets.
        EXPECT_EXIT(
            {
                set_callbacks({c.lookup});
                guestos::rsp::set_callbacks({init, run_task});
                start();
                write_task(0, guestos::kAudioTask, 0x80100000);
                guestos::submit_rsp_task(rdram(), guestos::test::task_addr(0));
                std::this_thread::sleep_for(std::chrono::seconds(5));
            },
            ::testing::ExitedWithCode(1), c.message);
    }
}

}  // namespace
}  // namespace zrv::rsp
