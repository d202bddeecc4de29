/*
 * Runs PI transfers between guest memory, the ROM and the save buffer, and checks that saves reach
 * the disk whole. A transfer's physical address selects the save region from 0x08000000 or the ROM
 * from 0x10000000, and a completed one posts a message to a guest queue. Save writes change a
 * buffer in memory that a writer thread later puts in a file, so tests poll the file or a write
 * counter, or join the thread, before they look. Further tests switch files, run out of
 * descriptors, hold the writer in mid-write or kill it. The last test covers the guest copy
 * routines alone.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <memory>
#include <semaphore>
#include <sstream>
#include <thread>

#include "guest_memory_fixture.h"
#include "no_free_descriptors.h"
#include "own_process.h"
#include "temp_name_squatters.h"
#include "guestos/message_queue.h"
#include "zrv/game.h"
#include "zrv/pi.h"
#include "zrv/runtime.h"
#include "zrv/save.h"

namespace fs = std::filesystem;

namespace {

// Guest addresses far enough apart that the queue, its eight-message buffer and the transfer
// target don't overlap.
constexpr uint32_t kQueue = 0x80100000;
constexpr uint32_t kQueueBuffer = 0x80100100;
constexpr uint32_t kDest = 0x80200000;

class DmaSaves : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("zrv_dma_" + std::to_string(getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        zrv::set_app_folder_path(dir_);
        std::vector<uint8_t> rom(0x1000);
        // Because 3 is odd, the pattern repeats only every 256 bytes, so a transfer from a
        // slightly wrong offset shows. ROM byte 2, for example, is 7.
        for (size_t i = 0; i < rom.size(); ++i) rom[i] = uint8_t(i * 3 + 1);
        zrv::set_rom_contents(std::move(rom));
        // With this type the save region accepts transfers; with Eep4k the same access ends the
        // process.
        zrv::set_save_type(zrv::SaveType::AllowAll);
        guestos::create_message_queue(rdram(), kQueue, kQueueBuffer, 8);
    }
    // The save writer must be gone before its folder is: a round still in
    // flight would rename its ".temp" under remove_all.
    void TearDown() override {
        zrv::quit();
        zrv::save::join_save_thread();
        fs::remove_all(dir_);
    }

    // Each case runs in a process of its own: the quit that ends the save
    // writer, the writer itself and the runtime's queues are process state.
    template <typename Body>
    void in_child(Body body) {
        // The call to TearDown is virtual, so for a HeldWriter test it also clears the write hook.
        zrvtest::in_own_process(body, [this] { TearDown(); });
    }

    uint8_t* rdram() { return mem_.rdram(); }
    uint8_t guest_byte(uint32_t a) { return zrv::mem_bu(rdram(), int32_t(a)); }

    // Messages that reached the guest queue.
    int32_t delivered() {
        // Completions wait outside guest memory until this call moves them into the queue. No test
        // receives them, so the count adds up over a test.
        guestos::deliver_external_messages(rdram());
        return zrv::mem_w(rdram(), int32_t(kQueue + guestos::mesg_queue_field::valid_count));
    }

    void start_game() {
        zrv::GameEntry game;
        game.display_name = "Test";
        game.game_id = "sfs.test";
        zrv::register_game(game);
        zrv::start_game("sfs.test", "");
        // The game must be started first, since the save file takes its name from the game id,
        // here sfs.test.bin. Without a game the name is empty.
        zrv::save::init_saves(rdram());
    }

    // A file that is missing or can't be opened gives an empty string, which the polling loops and
    // the fallback to the backup rely on.
    static std::string read(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }

    zrv::test::GuestMemory mem_;
    fs::path dir_;
};

TEST_F(DmaSaves, RegionsOfThePhysicalAddressSpace) {
    in_child([&] {
        testing::internal::CaptureStderr();
        // One byte below the save region, so no region claims it. The last argument is the
        // direction: 0 reads into guest memory, 1 writes from it.
        zrv::do_dma(rdram(), kQueue, kDest, 0x07FFFFFF, 4, 0);
        EXPECT_EQ(testing::internal::GetCapturedStderr(),
                  "[WARN] PI DMA read from unknown region, phys address 0x07FFFFFF\n");
        EXPECT_EQ(delivered(), 0);

        // An odd guest address, an unaligned ROM offset and a length of 7 make the copy handle
        // partial words at its ends. The first byte is ROM byte 2, so 7.
        zrv::do_dma(rdram(), kQueue, kDest + 1, 0x10000002, 7, 0);
        for (uint32_t k = 0; k < 7; ++k) EXPECT_EQ(guest_byte(kDest + 1 + k), uint8_t((2 + k) * 3 + 1)) << k;
        EXPECT_EQ(delivered(), 1);

        zrv::save::init_saves(rdram());  // no game: an empty-named save, but a buffer
        zrv::mem_bu(rdram(), int32_t(kDest)) = 0xAB;
        zrv::do_dma(rdram(), kQueue, kDest, 0x08000000, 1, 1);
        // Clearing the guest byte shows that the 0xAB read back came from the save buffer.
        zrv::mem_bu(rdram(), int32_t(kDest)) = 0;
        zrv::do_dma(rdram(), kQueue, kDest, 0x08000000, 1, 0);
        EXPECT_EQ(guest_byte(kDest), 0xAB);
        // One message from the ROM read and two from the save transfers. The warned read posted
        // none.
        EXPECT_EQ(delivered(), 3);

        testing::internal::CaptureStderr();
        zrv::do_dma(rdram(), kQueue, kDest, 0x04000000, 4, 1);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "[WARN] PI DMA write to unknown region, phys address 0x04000000\n");
        // The ROM can't be written: the transfer throws instead of warning, and like the unknown
        // region it posts no message.
        EXPECT_THROW(zrv::do_dma(rdram(), kQueue, kDest, 0x10000000, 4, 1), std::runtime_error);
        EXPECT_EQ(delivered(), 3);
    });
}

TEST_F(DmaSaves, TransfersPastTheBuffersAreClipped) {
    in_child([&] {
        // The 0xEE fill tells bytes set to zero by the clipped read from bytes it never touched.
        for (uint32_t k = 0; k < 0x20; ++k) zrv::mem_bu(rdram(), int32_t(kDest + k)) = 0xEE;
        testing::internal::CaptureStderr();
        // Only 8 of the 16 bytes lie in the 0x1000-byte ROM. Bytes 0 to 7 are copied, the last
        // being ROM byte 0xFFF, 8 to 15 become zero, and byte 16 stays 0xEE.
        zrv::do_dma(rdram(), kQueue, kDest, 0x10000FF8, 0x10, 0);
        EXPECT_NE(testing::internal::GetCapturedStderr().find("[WARN] PI DMA read past the end of the ROM"), std::string::npos);
        EXPECT_EQ(guest_byte(kDest + 7), uint8_t(0xFFF * 3 + 1));
        for (uint32_t k = 8; k < 0x10; ++k) EXPECT_EQ(guest_byte(kDest + k), 0) << k;
        EXPECT_EQ(guest_byte(kDest + 0x10), 0xEE);

        zrv::save::init_saves(rdram());
        testing::internal::CaptureStderr();
        // The save buffer is 0x20000 bytes, so this write runs four bytes past its end.
        zrv::do_dma(rdram(), kQueue, kDest, 0x08000000 + 0x1FFFC, 8, 1);
        EXPECT_NE(testing::internal::GetCapturedStderr().find("write past the end of save memory"), std::string::npos);
        testing::internal::CaptureStderr();
        zrv::do_dma(rdram(), kQueue, kDest, 0x0FFFFFF0, 4, 0);  // far outside the save buffer
        EXPECT_NE(testing::internal::GetCapturedStderr().find("read past the end of save memory"), std::string::npos);
        // The earlier ROM read left 0xE9 here, so a zero shows that the out-of-range read filled
        // its target.
        EXPECT_EQ(guest_byte(kDest), 0);
    });
}

TEST_F(DmaSaves, SaveRegionNeedsASaveTypeWithIt) {
    zrv::set_save_type(zrv::SaveType::Eep4k);
    // The exit happens in the child process that EXPECT_EXIT makes, so in_child isn't needed.
    EXPECT_EXIT(zrv::do_dma(rdram(), kQueue, kDest, 0x08000000, 4, 0), testing::ExitedWithCode(1),
                "Attempted to use SRAM saving with other save type\nExiting with exit status '1'. Function do_dma, at "
                "file .*pi.cpp:[0-9]+");
}

TEST_F(DmaSaves, BurstsOfWritesBecomeAFewFileWrites) {
    in_child([&] {
        start_game();
        for (int i = 0; i < 300; ++i) {
            zrv::mem_bu(rdram(), int32_t(kDest)) = uint8_t(i);
            zrv::do_dma(rdram(), kQueue, kDest, 0x08000010, 1, 1);
        }
        // Waits up to five seconds for the first file write, and the pause after it lets trailing
        // rounds finish before they are counted.
        for (int i = 0; i < 500 && zrv::save::save_file_writes() == 0; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        const uint64_t writes = zrv::save::save_file_writes();
        EXPECT_GE(writes, 1u);
        // Far below 300, so writes made close together must share a file write.
        EXPECT_LE(writes, 6u);
        const std::string file = read(dir_ / "saves" / "sfs.test.bin");
        ASSERT_EQ(file.size(), 0x20000u);
        // The last value wins: 299 stored in a byte is 43.
        EXPECT_EQ(uint8_t(file[0x10]), uint8_t(299));
    });
}

// A FIFO, a folder or a link at the name of a temporary file of the save
// neither holds nor fails its write, and nothing is written through it.
TEST_F(DmaSaves, SaveFileIsWrittenBesideWhatStandsAtItsTemporaryNames) {
    in_child([&] {
        start_game();  // nothing for the writer thread to write: the test writes
        zrvtest::writes_beside_squatters(dir_ / "saves" / "sfs.test.bin", [] { return zrv::save::write_save_file(); });
    });
}

TEST_F(DmaSaves, SwitchingSaveFiles) {
    in_child([&] {
        fs::create_directories(dir_ / "saves" / "some.mod");
        std::string bak(0x20000, '\0');
        bak[0] = 'B';
        // The temporary stream is destroyed at the end of the statement, so the backup is complete
        // on disk before anything loads it.
        std::ofstream(dir_ / "saves" / "some.mod" / "slot.bin.bak", std::ios::binary) << bak;

        // Before the writer runs, a switch must not wait for it.
        ASSERT_TRUE(zrv::change_save_file("some.mod", "slot"));
        start_game();
        // Starting the game selects its own file again, whatever was chosen before.
        EXPECT_EQ(zrv::get_save_file_path(), dir_ / "saves" / "sfs.test.bin");

        ASSERT_TRUE(zrv::change_save_file("some.mod", "slot"));
        zrv::do_dma(rdram(), kQueue, kDest, 0x08000000, 1, 0);
        EXPECT_EQ(guest_byte(kDest), 'B');  // only the backup was there

        // An empty folder name puts the file directly in saves. Neither other.bin nor a backup of
        // it exists, so the buffer starts as zeros.
        ASSERT_TRUE(zrv::change_save_file("", "other"));
        zrv::do_dma(rdram(), kQueue, kDest, 0x08000000, 1, 0);
        EXPECT_EQ(guest_byte(kDest), 0);
        zrv::mem_bu(rdram(), int32_t(kDest)) = 'N';
        zrv::do_dma(rdram(), kQueue, kDest, 0x08000000, 1, 1);
        // The writer's round ends within about 10 ms; the durable write can take
        // longer on a busy disk.
        std::string other;
        for (int i = 0; i < 500 && (other.empty() || other[0] != 'N'); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            other = read(dir_ / "saves" / "other.bin");
        }
        ASSERT_FALSE(other.empty());
        EXPECT_EQ(other[0], 'N');

        // Parent folders, separators and an empty file name are refused, and the path in use stays
        // as it was.
        for (auto [sub, name] : {std::pair{"..", "x"}, std::pair{"a/b", "x"}, std::pair{"", "../x"}, std::pair{"", ""}}) {
            testing::internal::CaptureStderr();
            EXPECT_FALSE(zrv::change_save_file(sub, name));
            EXPECT_NE(testing::internal::GetCapturedStderr().find("Refused"), std::string::npos);
        }
        EXPECT_EQ(zrv::get_save_file_path(), dir_ / "saves" / "other.bin");
    });
}

// A save file that can't be opened for now, the process being out of
// descriptors, is read neither as blank nor as its backup, and no save is
// written over it; a load that opens it again takes its bytes, and saves
// reach it again.
TEST_F(DmaSaves, ASaveFileShortOfDescriptorsIsNeitherReadNorWrittenOver) {
    in_child([&] {
        const fs::path file = dir_ / "saves" / "sfs.test.bin";
        const fs::path backup = dir_ / "saves" / "sfs.test.bin.bak";
        // Different first bytes show whether the file or its backup was loaded.
        std::string stored(0x20000, '\0'), older(0x20000, '\0');
        stored[0] = 'S';
        older[0] = 'B';
        fs::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << stored;
        std::ofstream(backup, std::ios::binary) << older;
        start_game();

        testing::internal::CaptureStderr();
        {
            // The inner scope gives the descriptors back before the captured text is fetched, and
            // the capture starts before they run out.
            zrv::test::NoFreeDescriptors none;
            zrv::save::load_save_file();
        }
        EXPECT_EQ(testing::internal::GetCapturedStderr(),
                  "[save] " + file.string() +
                      ": Too many open files; not read, and left as it is: the game runs without its save, and "
                      "what it saves is not written over the file\n");
        zrv::do_dma(rdram(), kQueue, kDest, 0x08000000, 1, 0);
        EXPECT_EQ(guest_byte(kDest), 0);
        zrv::mem_bu(rdram(), int32_t(kDest)) = 'N';
        zrv::do_dma(rdram(), kQueue, kDest, 0x08000000, 1, 1);
        // The failed load also blocks later writes, so the blank buffer with its 'N' can't replace
        // the stored save.
        EXPECT_FALSE(zrv::save::write_save_file());
        EXPECT_EQ(read(file), stored);
        EXPECT_EQ(read(backup), older);

        // Choosing the same name again opens the file anew, which replaces the buffer and lets
        // saves through.
        ASSERT_TRUE(zrv::change_save_file("", "sfs.test"));
        zrv::do_dma(rdram(), kQueue, kDest, 0x08000000, 1, 0);
        EXPECT_EQ(guest_byte(kDest), 'S');
        // Taken before the transfer, so that the loop waits for a write that follows it.
        const uint64_t writes = zrv::save::save_file_writes();
        zrv::mem_bu(rdram(), int32_t(kDest + 1)) = 'N';
        zrv::do_dma(rdram(), kQueue, kDest + 1, 0x08000001, 1, 1);
        for (int i = 0; i < 500 && zrv::save::save_file_writes() == writes; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        // 'S' comes from the reloaded file and 'N' from the new transfer. The 'N' put at offset 0
        // earlier went with the old buffer.
        EXPECT_EQ(read(file).substr(0, 2), "SN");
    });
}

// The writer held inside a file write (a slow disk) while the game writes
// again and then switches save files, or quits.
class HeldWriter : public DmaSaves {
protected:
    void SetUp() override {
        DmaSaves::SetUp();
        // Both semaphores start at zero and must exist before the hook is set, because the hook
        // uses them on the writer's thread.
        g_in_write = std::make_unique<std::binary_semaphore>(0);
        g_release = std::make_unique<std::binary_semaphore>(0);
        zrv::save::set_file_write_hook(hold_first_write);
    }
    void TearDown() override {
        // The hook goes first, so that writes made while the base class shuts the writer down
        // don't enter it.
        zrv::save::set_file_write_hook(nullptr);
        DmaSaves::TearDown();
    }
    static void hold_first_write() {
        // Only the first file write in a process is held; the flag stays set, so later writes pass
        // straight through. The five-second limit keeps a test that fails early from blocking the
        // writer for good.
        static std::atomic<bool> held{false};
        if (!held.exchange(true)) {
            g_in_write->release();
            g_release->try_acquire_for(std::chrono::seconds(5));
        }
    }
    void write_save_byte(uint32_t offset, uint8_t value) {
        zrv::mem_bu(rdram(), int32_t(kDest)) = value;
        zrv::do_dma(rdram(), kQueue, kDest, 0x08000000 + offset, 1, 1);
    }
    // Static because the hook is a plain function without a fixture pointer.
    static inline std::unique_ptr<std::binary_semaphore> g_in_write, g_release;
};

TEST_F(HeldWriter, WriteMadeDuringTheOldFilesWriteLandsInTheOldFile) {
    in_child([&] {
        start_game();
        write_save_byte(0, 'A');
        // From here on the writer is known to be inside its write, so the next byte arrives too
        // late for that round to be relied on.
        ASSERT_TRUE(g_in_write->try_acquire_for(std::chrono::seconds(5)));
        write_save_byte(1, 'B');  // the writer is inside its write of 'A'
        // This thread is about to wait inside change_save_file, so another one has to let the
        // writer go. The delay gives the switch time to begin while the write is still held.
        std::thread release([] {
            std::this_thread::sleep_for(std::chrono::milliseconds(30));
            g_release->release();
        });
        ASSERT_TRUE(zrv::change_save_file("", "other"));
        release.join();
        // Read without polling: the switch itself must have put both bytes in the old file before
        // it returned.
        const std::string old_file = read(dir_ / "saves" / "sfs.test.bin");
        ASSERT_EQ(old_file.size(), 0x20000u);
        EXPECT_EQ(old_file.substr(0, 2), "AB");
        // The new file's contents, not the old buffer, go to the new file.
        write_save_byte(2, 'C');
        std::string new_file;
        // The size is tested first, so index 2 is read only from a complete file.
        for (int i = 0; i < 500 && (new_file.size() != 0x20000u || new_file[2] != 'C'); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            new_file = read(dir_ / "saves" / "other.bin");
        }
        ASSERT_EQ(new_file.size(), 0x20000u);
        // The explicit length of 3 is needed because the expected text begins with null bytes.
        EXPECT_EQ(new_file.substr(0, 3), std::string("\0\0C", 3));
    });
}

TEST_F(HeldWriter, WriteMadeJustBeforeQuitIsOnDiskAfterShutdown) {
    in_child([&] {
        start_game();
        write_save_byte(0, 'A');
        ASSERT_TRUE(g_in_write->try_acquire_for(std::chrono::seconds(5)));
        write_save_byte(1, 'Q');
        // Quit comes while the writer is still held and 'Q' is unsaved. The writer must therefore
        // write once more before it ends, and the join makes the file ready to read.
        zrv::quit();
        g_release->release();
        zrv::save::join_save_thread();
        EXPECT_EQ(read(dir_ / "saves" / "sfs.test.bin").substr(0, 2), "AQ");
    });
}

// A writer killed at any moment leaves a whole save behind: the file or,
// failing it, its backup.
TEST_F(DmaSaves, KilledWriterLosesNothingOnDisk) {
    in_child([&] {
        start_game();
        // This first write puts a complete save on disk, so even a child killed before its first
        // write leaves something to check.
        zrv::do_dma(rdram(), kQueue, kDest, 0x08000000, 1, 1);
        // The writer's own write must be over before the children write the same
        // files, or the two would share one ".temp".
        for (int i = 0; i < 500 && zrv::save::save_file_writes() == 0; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        ASSERT_GE(zrv::save::save_file_writes(), 1u);
        for (int round = 0; round < 12; ++round) {
            // Only the calling thread survives a fork, so the child has no writer thread to do the
            // work for it.
            pid_t child = fork();
            ASSERT_GE(child, 0);
            if (child == 0) {
                // Only this thread lives in the child: write the save directly.
                for (uint8_t v = 1;; ++v) {
                    // All 64 bytes get the same value, so a file mixing two saves would show
                    // unequal bytes. The value wraps from 255 to 0, which is harmless as bytes are
                    // compared only with each other.
                    for (uint32_t k = 0; k < 64; ++k) zrv::mem_bu(rdram(), int32_t(kDest + k)) = v;
                    zrv::save::copy_guest_to_save(rdram(), kDest, 0, 64);
                    zrv::save::write_save_file();
                }
            }
            // The wait grows from 3 to 25 ms over the twelve rounds, so kills land at different
            // points of a write.
            std::this_thread::sleep_for(std::chrono::milliseconds(3 + round * 2));
            kill(child, SIGKILL);
            // Reaping the child makes sure it has stopped before its files are read.
            waitpid(child, nullptr, 0);
            std::string s = read(dir_ / "saves" / "sfs.test.bin");
            if (s.empty()) s = read(dir_ / "saves" / "sfs.test.bin.bak");
            ASSERT_EQ(s.size(), 0x20000u) << round;
            for (int k = 1; k < 64; ++k) ASSERT_EQ(s[k], s[0]) << round;
        }
    });
}

}  // namespace

namespace {

TEST(GuestCopies, FollowTheByteLaneRuleAtEveryAlignment) {
    zrv::test::GuestMemory mem;
    uint8_t* rdram = mem.rdram();
    std::vector<uint8_t> src(300), back(300);
    for (size_t i = 0; i < src.size(); ++i) src[i] = uint8_t(i * 13 + 5);
    for (uint32_t align = 0; align < 4; ++align) {
        // The sizes lie on and around 4 and 32 bytes, and include zero, to reach the edges of
        // word-wise and block-wise copying.
        for (size_t size : {0u, 1u, 3u, 4u, 5u, 31u, 32u, 33u, 64u, 300u}) {
            const uint32_t a = 0x80300000 + align;
            zrv::copy_to_guest(rdram, a, src.data(), size);
            for (size_t k = 0; k < size; ++k) {
                // Guest bytes are stored reversed within each 4-byte word, hence the XOR with 3:
                // guest address 0x80300001 is at host offset 0x300002.
                ASSERT_EQ(rdram[((a + k) ^ 3) - 0x80000000u], src[k]) << align << " " << size << " " << k;
            }
            // Without clearing, bytes left from the previous round could hide a copy that did
            // nothing.
            std::fill(back.begin(), back.end(), 0);
            zrv::copy_from_guest(rdram, back.data(), a, size);
            ASSERT_TRUE(std::equal(src.begin(), src.begin() + ptrdiff_t(size), back.begin())) << align << " " << size;
        }
    }
}

}  // namespace
