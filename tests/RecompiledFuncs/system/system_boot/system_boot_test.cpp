// The system layer on the real runtime: the boot program (boot_game_main.cpp)
// imports its synthetic cartridge image and runs headless for three
// seconds. It must come up with the game's six threads on their queues,
// read a block through the dma thread, load a file and an overlay by table
// number, read the controller through the two controller threads, and have
// the frame scheduler hand the headless renderer one display list per
// retrace.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "boot_game.h"
#include "child_program.h"

namespace {

using child_program::RunResult;

class SystemBoot : public testing::Test {
protected:
    RunResult run(std::vector<std::string> args) { return folder_.run(std::move(args)); }
    std::string rom() const { return folder_.rom_path().string(); }

    child_program::Folder folder_{"zrv_syslayer_boot", BOOT_GAME_PATH, boot_game::make_rom()};
};

TEST_F(SystemBoot, BootsHeadlessToOneDisplayListPerRetrace) {
    ASSERT_EQ(run({"--import", rom(), "--headless"}).status, 0);
    const RunResult r = run({"--headless", "--seconds", "3"});
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    for (const char* line : {
             "[boot] main loop, a0 3\n",
             "[boot] dma ok\n",
             "[boot] file ok\n",
             "[boot] overlay ok\n",
             "[boot] thread 1 priority 0 queue 0xFFFFFFFF\n",  // ready, below everything: idle
             "[boot] thread 2 priority 10 ",                   // running
             "[boot] thread 3 priority 50 queue 0x802AD500\n",  // each waits on its queue
             "[boot] thread 4 priority 90 queue 0x80169CF8\n",
             "[boot] thread 7 priority 70 queue 0x80169F00\n",
             "[boot] thread 8 priority 85 queue 0x80169F50\n",
             "[boot] frame 1 submitted",
             "[boot] frame 120 submitted",
             "[null renderer] display list #1: ucode=0x80270000 data_ptr=0x801B3D20 size=0x10\n",
             "[null renderer] display list #3: ucode=0x80270000 data_ptr=0x801",
             "[null renderer] display list #120: ucode=0x80270000 data_ptr=0x801",
         }) {
        EXPECT_NE(r.out.find(line), std::string::npos) << line << "\n" << r.out << r.err;
    }
    // Every list is one of the two buffers (the first again whenever the
    // frame before has ended by the next retrace, as it does headless).
    for (size_t p = r.out.find("data_ptr="); p != std::string::npos; p = r.out.find("data_ptr=", p + 1)) {
        const std::string ptr = r.out.substr(p + 9, 10);
        EXPECT_TRUE(ptr == "0x801B3D20" || ptr == "0x801C5D20") << ptr;
    }
    // The retrace's timer reaches thread 8, which starts a read; the
    // controller event reaches thread 7, which counts it.
    const size_t at120 = r.out.find("[boot] frame 120 submitted");
    ASSERT_NE(at120, std::string::npos);
    unsigned retrace = 0, reads = 0;
    ASSERT_EQ(std::sscanf(r.out.c_str() + at120, "[boot] frame 120 submitted at retrace %u, %u controller reads",
                          &retrace, &reads),
              2);
    EXPECT_GE(reads, 60u) << "about one read per retrace";
    EXPECT_EQ(r.out.find("unexpected call"), std::string::npos) << r.out;
    EXPECT_EQ(r.err.find("not translated"), std::string::npos) << r.err;

    unsigned lists = 0, updates = 0;
    const size_t at = r.out.find("[null renderer] shutdown after ");
    ASSERT_NE(at, std::string::npos) << r.out;
    ASSERT_EQ(std::sscanf(r.out.c_str() + at, "[null renderer] shutdown after %u display lists, %u screen updates",
                          &lists, &updates),
              2);
    // One per retrace once the game runs (start-up takes a few retraces).
    EXPECT_LE(lists, updates);
    EXPECT_GE(lists + 10, updates * 9 / 10) << lists << " display lists, " << updates << " retraces";
}

}  // namespace
