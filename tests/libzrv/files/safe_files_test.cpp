#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <thread>

#include "unreadable_files.h"
#include "zrv/files.h"

namespace fs = std::filesystem;

namespace {

class SafeFiles : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("zrv_safe_files_" + std::to_string(getpid()) + "_" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        file_ = dir_ / "save.bin";
    }
    void TearDown() override {
        std::error_code ec;
        fs::permissions(file_, fs::perms::owner_all, ec);
        fs::remove_all(dir_, ec);
    }

    static std::string read(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }

    bool write(const std::string& contents) {
        auto out = zrv::open_temp_output_file(file_);
        if (!out) return false;
        out << contents;
        out.close();
        return zrv::commit_temp_output_file(file_);
    }

    fs::path dir_, file_;
};

TEST_F(SafeFiles, FirstCommitCreatesFileWithoutBackup) {
    ASSERT_TRUE(write("one"));
    EXPECT_EQ(read(file_), "one");
    EXPECT_FALSE(fs::exists(zrv::with_suffix(file_, ".bak")));
    EXPECT_FALSE(fs::exists(zrv::with_suffix(file_, ".temp")));
}

TEST_F(SafeFiles, BackupHoldsThePreviousCommit) {
    ASSERT_TRUE(write("one"));
    ASSERT_TRUE(write("two"));
    ASSERT_TRUE(write("three"));
    EXPECT_EQ(read(file_), "three");
    EXPECT_EQ(read(zrv::with_suffix(file_, ".bak")), "two");
}

TEST_F(SafeFiles, ReaderFallsBackToBackup) {
    ASSERT_TRUE(write("one"));
    ASSERT_TRUE(write("two"));
    fs::remove(file_);
    auto in = zrv::open_input_file_or_backup(file_);
    ASSERT_TRUE(in.good());
    std::string s;
    std::getline(in, s);
    EXPECT_EQ(s, "one");

    fs::remove(zrv::with_suffix(file_, ".bak"));
    EXPECT_FALSE(zrv::open_input_file_or_backup(file_).good());
}

// A FIFO, a folder or a device in the place of the file or of its backup is
// refused at once and said, and the reader takes the other one; a commit
// over one fails without waiting and leaves the new contents in ".temp".
TEST_F(SafeFiles, FilesThatAreNoRegularFilesAreRefusedAtOnce) {
    const fs::path bak = zrv::with_suffix(file_, ".bak");
    const auto put = zrvtest::put_unreadable;
    for (const zrvtest::UnreadableKind& k : zrvtest::kUnreadableKinds) {
        SCOPED_TRACE(k.name);
        for (bool at_backup : {false, true}) {
            fs::remove_all(file_);
            fs::remove_all(bak);
            std::ofstream(at_backup ? file_ : bak) << "kept";
            put(at_backup ? bak : file_, k.name);
            zrvtest::ends_within(std::chrono::seconds(10), k.name, [&] {
                std::string refused;
                auto in = zrv::open_input_file_or_backup(file_, std::ios_base::binary, &refused);
                ASSERT_TRUE(in.good());
                std::string s;
                std::getline(in, s);
                EXPECT_EQ(s, "kept");
                // The file that is read is not said; a refused backup of a
                // good file is not looked at.
                EXPECT_EQ(refused, at_backup ? "" : file_.string() + ": " + k.reason);
            });
        }
        // Neither readable: both said.
        fs::remove_all(file_);
        fs::remove_all(bak);
        put(file_, k.name);
        put(bak, k.name);
        zrvtest::ends_within(std::chrono::seconds(10), k.name, [&] {
            std::string refused;
            EXPECT_FALSE(zrv::open_input_file_or_backup(file_, std::ios_base::binary, &refused).good());
            EXPECT_EQ(refused, file_.string() + ": " + k.reason + "; " + bak.string() + ": " + k.reason);
        });
        fs::remove_all(bak);
        zrvtest::ends_within(std::chrono::seconds(10), k.name, [&] {
            auto out = zrv::open_temp_output_file(file_);
            out << "new";
            out.close();
            std::string reason;
            EXPECT_FALSE(zrv::commit_temp_output_file(file_, &reason));
            EXPECT_EQ(reason, k.reason);
            EXPECT_EQ(read(zrv::with_suffix(file_, ".temp")), "new");
        });
        fs::remove_all(file_);
    }
}

TEST_F(SafeFiles, ReadOnlyTargetFailsAndKeepsBothContents) {
    if (geteuid() == 0) {
        // Permission bits don't stop root: a folder in the file's place
        // makes the commit fail instead.
        ASSERT_TRUE(write("old"));
        fs::remove(file_);
        fs::create_directory(file_);
        auto out = zrv::open_temp_output_file(file_);
        out << "new";
        out.close();
        EXPECT_FALSE(zrv::commit_temp_output_file(file_));
        EXPECT_EQ(read(zrv::with_suffix(file_, ".temp")), "new");
        fs::remove(file_);
        return;
    }
    ASSERT_TRUE(write("old"));
    fs::permissions(file_, fs::perms::owner_read);
    auto out = zrv::open_temp_output_file(file_);
    out << "new";
    out.close();
    EXPECT_FALSE(zrv::commit_temp_output_file(file_));
    EXPECT_EQ(read(file_), "old");
    EXPECT_EQ(read(zrv::with_suffix(file_, ".bak")), "old");
    EXPECT_EQ(read(zrv::with_suffix(file_, ".temp")), "new");
}

// A version's contents: its number repeated over 256 KiB, then "end".
std::string version_contents(int n) {
    std::string s = "v" + std::to_string(n) + "\n";
    s.append(256 * 1024, char('a' + n % 26));
    return s + "end";
}

bool is_complete_version(const std::string& s) {
    if (s.size() < 5 || s[0] != 'v' || s.substr(s.size() - 3) != "end") return false;
    int n = std::stoi(s.substr(1));
    return s == version_contents(n);
}

// The writer is killed at random points of its saves; whatever the reader
// finds afterwards is one whole version, never a torn or empty file.
TEST_F(SafeFiles, KilledWriterNeverLosesBothContents) {
    ASSERT_TRUE(write(version_contents(0)));
    std::mt19937 rng(1234);
    for (int round = 0; round < 25; ++round) {
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            for (int n = 1;; ++n) {
                auto out = zrv::open_temp_output_file(file_);
                out << version_contents(n);
                out.close();
                zrv::commit_temp_output_file(file_);
            }
        }
        std::this_thread::sleep_for(std::chrono::microseconds(std::uniform_int_distribution<int>(0, 30000)(rng)));
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);

        auto in = zrv::open_input_file_or_backup(file_);
        ASSERT_TRUE(in.good()) << "round " << round;
        std::stringstream ss;
        ss << in.rdbuf();
        ASSERT_TRUE(is_complete_version(ss.str())) << "round " << round << ": " << ss.str().size() << " bytes";
    }
}

}  // namespace
