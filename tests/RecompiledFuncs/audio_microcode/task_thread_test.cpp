// An audio task whose command reaches no label, run as the runtime runs
// tasks: the task thread reports it and the process ends.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "events_fixture.h"
#include "recompiled/aspMain.h"
#include "zrv/rsp.h"

namespace {

class AudioTaskDeathTest : public guestos::test::EventsTest {};

zrv::rsp::RspUcodeFunc* audio_microcode(const guestos::OSTask*) { return aspMain; }

TEST_F(AudioTaskDeathTest, AnUnknownJumpTargetEndsTheProgram) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            constexpr uint32_t kData = 0x80280000;
            constexpr uint32_t kList = 0x80290000;
            zrv::rsp::set_callbacks({audio_microcode});
            guestos::rsp::set_callbacks({zrv::rsp::init, zrv::rsp::run_task});
            start();
            // Opcode 1's table entry names no label.
            for (uint32_t a = 0; a < 0xF80; a += 4) word(kData + a) = 0;
            word(kData + 0x010) = 0x11180777;
            word(kList) = 0x01000000;
            word(kList + 4) = 0;
            write_task(0, guestos::kAudioTask, kList);
            word(guestos::test::task_addr(0) + 0x18) = kData;
            word(guestos::test::task_addr(0) + 0x34) = 8;
            guestos::submit_rsp_task(rdram(), guestos::test::task_addr(0));
            std::this_thread::sleep_for(std::chrono::seconds(5));
        },
        ::testing::ExitedWithCode(1), "RSP ucode 2 exited unexpectedly. exit_reason: 3\nFailed to execute task type: 2\n");
}

}  // namespace
