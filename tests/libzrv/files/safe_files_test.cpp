#include <fcntl.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "deadline.h"
#include "lock_holder.h"
#include "temp_name_squatters.h"
#include "unreadable_files.h"
#include "zrv/files.h"

extern char** environ;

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

    // The names in the folder besides the file and its backup: temporary
    // files that are left.
    std::vector<std::string> left_over() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(dir_)) {
            const std::string name = entry.path().filename().string();
            if (name != "save.bin" && name != "save.bin.bak") names.push_back(name);
        }
        return names;
    }

    // The contents of the one temporary file left in the folder.
    std::string temp_contents() const {
        const std::vector<std::string> names = left_over();
        if (names.size() != 1 || !names[0].ends_with(".temp")) {
            ADD_FAILURE() << "not one temporary file left but " << names.size();
            return {};
        }
        return read(dir_ / names[0]);
    }

    fs::path dir_, file_;
};

TEST_F(SafeFiles, FirstCommitCreatesFileWithoutBackup) {
    ASSERT_TRUE(write("one"));
    EXPECT_EQ(read(file_), "one");
    EXPECT_FALSE(fs::exists(zrv::with_suffix(file_, ".bak")));
    EXPECT_TRUE(left_over().empty());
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
            EXPECT_EQ(temp_contents(), "new");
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
        EXPECT_EQ(temp_contents(), "new");
        fs::remove(file_);
        // The next write replaces the temporary file.
        ASSERT_TRUE(write("newer"));
        EXPECT_TRUE(left_over().empty());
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
    EXPECT_EQ(temp_contents(), "new");
    fs::permissions(file_, fs::perms::owner_all);
    ASSERT_TRUE(write("newer"));
    EXPECT_TRUE(left_over().empty());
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

// A FIFO, a folder or a link at a temporary file's name, to /dev/null or to
// a file outside the folder, neither holds nor fails a commit or a durable
// write, and nothing is written through it.
TEST_F(SafeFiles, WritesMakeTheirTemporaryFilesNewBesideWhatStandsAtTheirNames) {
    zrvtest::writes_beside_squatters(file_, [&] { return write("new"); });
    const std::string rom = "stored";
    zrvtest::writes_beside_squatters(dir_ / "rom.z64", [&] {
        return zrv::write_file_durably(dir_ / "rom.z64", {reinterpret_cast<const uint8_t*>(rom.data()), rom.size()});
    });
}

// A temporary file of a writer that died before its commit is removed by
// the next write of the file, so is one of the names such files have that
// holds a FIFO or a link; one that a live writer holds stays, and its
// commit still goes through.
TEST_F(SafeFiles, TemporaryFilesOfDeadWritersGoAtTheNextWrite) {
    ASSERT_TRUE(write("first"));
    const pid_t dead = fork();
    ASSERT_GE(dead, 0);
    if (dead == 0) {
        auto out = zrv::open_temp_output_file(file_);
        out << "dead";
        out.close();
        std::_Exit(out ? 0 : 1);
    }
    int status = 0;
    waitpid(dead, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    ASSERT_EQ(temp_contents(), "dead");
    ASSERT_EQ(mkfifo((dir_ / "save.bin.00000000000000ff.part").c_str(), 0600), 0);
    fs::create_symlink("/dev/null", dir_ / "save.bin.bak.00000000000000ff.part");

    int to_live[2], from_live[2];
    ASSERT_EQ(pipe(to_live), 0);
    ASSERT_EQ(pipe(from_live), 0);
    const pid_t live = fork();
    ASSERT_GE(live, 0);
    if (live == 0) {
        auto out = zrv::open_temp_output_file(file_);
        out << "live";
        out.close();
        char c = 0;
        bool ok = ::write(from_live[1], "w", 1) == 1 && ::read(to_live[0], &c, 1) == 1;
        ok = ok && zrv::commit_temp_output_file(file_);
        std::_Exit(ok ? 0 : 1);
    }
    char c = 0;
    ASSERT_EQ(::read(from_live[0], &c, 1), 1);
    // The dead writer's files go, the live one's stays.
    ASSERT_TRUE(write("second"));
    EXPECT_EQ(temp_contents(), "live");
    ASSERT_EQ(::write(to_live[1], "c", 1), 1);
    waitpid(live, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(read(file_), "live");
    EXPECT_EQ(read(zrv::with_suffix(file_, ".bak")), "second");
    EXPECT_TRUE(left_over().empty());
    for (int fd : {to_live[0], to_live[1], from_live[0], from_live[1]}) close(fd);
}

// One writer's version n: a header that names both, then a body whose length
// and bytes follow from them, then "end".
std::string writer_version(int writer, int n) {
    std::string s = "w" + std::to_string(writer) + " " + std::to_string(n) + "\n";
    s.append(size_t(32 * 1024 + writer * 40 * 1024 + n % 7 * 1000), char('a' + (writer * 13 + n) % 26));
    return s + "end";
}

bool is_whole_writer_version(const std::string& s) {
    int writer = -1, n = -1;
    if (std::sscanf(s.c_str(), "w%d %d", &writer, &n) != 2 || (writer != 0 && writer != 1)) return false;
    return s == writer_version(writer, n);
}

// Two writer processes, each saving `saves` versions of its own with
// save(writer, n, reason); each ends with 0 when every save went through.
template <typename Save>
void start_writers(pid_t (&writers)[2], int saves, Save save) {
    for (int w = 0; w < 2; ++w) {
        writers[w] = fork();
        ASSERT_GE(writers[w], 0);
        if (writers[w] == 0) {
            int failed = 0;
            for (int n = 1; n <= saves; ++n) {
                std::string reason;
                if (!save(w, n, reason) && failed++ < 5) {
                    std::fprintf(stderr, "writer %d, save %d: %s\n", w, n, reason.c_str());
                }
            }
            if (failed != 0) std::fprintf(stderr, "writer %d: %d saves failed\n", w, failed);
            std::_Exit(failed == 0 ? 0 : 1);
        }
    }
}

// Two programs that share a data folder commit one file at the same time:
// every commit goes through, and every read of the file and of its backup
// finds a whole version that one of them wrote.
TEST_F(SafeFiles, TwoProcessesCommittingOneFileNeverTearIt) {
    ASSERT_TRUE(write(writer_version(0, 0)));
    pid_t writers[2];
    start_writers(writers, 1000, [&](int w, int n, std::string& reason) {
        auto out = zrv::open_temp_output_file(file_);
        out << writer_version(w, n);
        out.close();
        return out && zrv::commit_temp_output_file(file_, &reason);
    });
    int reads = 0, running = 2;
    std::string torn;
    const fs::path bak = zrv::with_suffix(file_, ".bak");
    while (running > 0) {
        for (const fs::path& p : {file_, bak}) {
            if (p == bak && !fs::exists(bak)) continue;  // before the first commit
            const std::string s = read(p);
            if (torn.empty() && !is_whole_writer_version(s)) torn = p.string() + ": " + s.substr(0, 16) + "…, " +
                                                                     std::to_string(s.size()) + " bytes";
            ++reads;
        }
        for (pid_t& w : writers) {
            int status = 0;
            if (w > 0 && waitpid(w, &status, WNOHANG) == w) {
                EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a writer's commit failed";
                w = 0;
                --running;
            }
        }
    }
    EXPECT_EQ(torn, "") << "after " << reads << " reads";
    EXPECT_TRUE(is_whole_writer_version(read(file_)));
    EXPECT_TRUE(left_over().empty());
}

// Names as long as those that saved before the temporary files' names had a
// token in them (246 bytes, so "<file>.bak.part" fit): two commits, the
// second with a backup, in ASCII and in UTF-8 cut short within a character.
TEST_F(SafeFiles, TheLongestNamesThatSavedBeforeStillSave) {
    std::string utf8;
    for (int i = 0; i < 123; ++i) utf8 += "\xC3\xA9";
    for (const std::string& name : {std::string(246, 'm'), utf8}) {
        SCOPED_TRACE(name.size());
        file_ = dir_ / name;
        std::string failure;
        ASSERT_TRUE(zrv::replace_file_contents(file_, "one", &failure)) << failure;
        ASSERT_TRUE(zrv::replace_file_contents(file_, "two", &failure)) << failure;
        EXPECT_EQ(read(file_), "two");
        EXPECT_EQ(read(zrv::with_suffix(file_, ".bak")), "one");
        size_t entries = 0;
        for ([[maybe_unused]] const auto& entry : fs::directory_iterator(dir_)) ++entries;
        EXPECT_EQ(entries, 2u) << "temporary files left";
        fs::remove(file_);
        fs::remove(zrv::with_suffix(file_, ".bak"));
    }
}

// Where the file system has no unnamed files (the test runs itself again
// with a preloaded shim that refuses O_TMPFILE and slows exclusive creates),
// two programs save one file at once: no save fails, as none of a writer's
// new files is taken by the other's clean-up of stale ones.
TEST_F(SafeFiles, TwoWritersWithoutUnnamedFilesLoseNoSave) {
    if (std::getenv("ZRV_TEST_NO_TMPFILE") == nullptr) {
        std::vector<std::string> env;
        for (char** e = environ; *e != nullptr; ++e) env.emplace_back(*e);
        env.push_back("LD_PRELOAD=" ZRV_NO_TMPFILE_SHIM);
        env.push_back("ZRV_TEST_NO_TMPFILE=1");
        // A sanitizer's run-time then comes after the shim.
        const char* asan = std::getenv("ASAN_OPTIONS");
        env.push_back(std::string("ASAN_OPTIONS=") + (asan != nullptr ? std::string(asan) + ":" : "") +
                      "verify_asan_link_order=0");
        std::string filter = "--gtest_filter=SafeFiles.TwoWritersWithoutUnnamedFilesLoseNoSave";
        std::string self = fs::read_symlink("/proc/self/exe").string();
        std::vector<char*> argv{self.data(), filter.data(), nullptr};
        std::vector<char*> envp;
        for (std::string& e : env) envp.push_back(e.data());
        envp.push_back(nullptr);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::execve(self.c_str(), argv.data(), envp.data());
            std::_Exit(127);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
        return;
    }
    const int unnamed = ::open(dir_.c_str(), O_TMPFILE | O_WRONLY, 0600);
    ASSERT_LT(unnamed, 0) << "the shim is not in place";
    ASSERT_EQ(errno, EOPNOTSUPP);
    ASSERT_TRUE(write(writer_version(0, 0)));
    pid_t writers[2];
    start_writers(writers, 300, [&](int w, int n, std::string& failure) {
        return zrv::replace_file_contents(file_, writer_version(w, n), &failure);
    });
    for (pid_t w : writers) {
        int status = 0;
        ASSERT_EQ(waitpid(w, &status, 0), w);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a writer's save failed";
    }
    EXPECT_TRUE(is_whole_writer_version(read(file_)));
    EXPECT_TRUE(left_over().empty());
}

// Another program holds the file's lock: a save returns at once and is
// made once that program lets go, and a later save takes the place of the
// one that waits; saves are then made on their caller's thread again. Each
// case runs in a child of its own, as the end of the program is for good.
TEST_F(SafeFiles, SavesWhileAnotherProgramHoldsTheLockAreMadeOnceItLetsGo) {
    zrvtest::ends_within(std::chrono::seconds(120), "saves", [&] {
        ASSERT_TRUE(write("old"));
        zrvtest::LockHolder holder(zrv::with_suffix(file_, ".lock"));
        ASSERT_TRUE(holder.held());
        std::mutex mutex;
        std::vector<std::string> made;
        const auto save = [&](const std::string& text) {
            return zrv::with_file_lock(file_, [&, text] {
                const bool ok = write(text);
                std::lock_guard lock(mutex);
                made.push_back(text);
                return ok;
            });
        };
        EXPECT_TRUE(save("one"));
        EXPECT_TRUE(save("two"));
        {
            std::lock_guard lock(mutex);
            EXPECT_TRUE(made.empty());
        }
        EXPECT_EQ(read(file_), "old");
        holder.let_go();
        zrv::finish_deferred_saves();
        EXPECT_EQ(made, (std::vector<std::string>{"two"}));
        EXPECT_EQ(read(file_), "two");
        EXPECT_TRUE(save("three"));
        EXPECT_EQ(made.back(), "three");
    });
}

// At the program's end a save that still waits for another program's lock
// is not written without it: after a short wait a save that keeps no
// journal (a bare update) is given up, and a line says so; so is a save made
// after the end.
TEST_F(SafeFiles, SavesWithoutAJournalStillWaitingAtTheEndAreGivenUp) {
    zrvtest::ends_within(std::chrono::seconds(120), "the end", [&] {
        ASSERT_TRUE(write("old"));
        zrvtest::LockHolder holder(zrv::with_suffix(file_, ".lock"));
        ASSERT_TRUE(holder.held());
        testing::internal::CaptureStderr();
        EXPECT_TRUE(zrv::with_file_lock(file_, [&] { return write(read(file_) + " late"); }));
        zrv::finish_deferred_saves();
        EXPECT_TRUE(zrv::with_file_lock(file_, [&] { return write(read(file_) + " later"); }));
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(read(file_), "old");
        const std::string line =
            "Couldn't save " + file_.string() + ": it stayed locked by another program until this one ended\n";
        EXPECT_NE(said.find(line), std::string::npos) << said;
        EXPECT_NE(said.find(line, said.find(line) + 1), std::string::npos) << said;
        EXPECT_TRUE(holder.held());
    });
}

// Saves that append their letter to what they read of the file, each holding
// the file's lock from that read to its write; a save that takes the place
// of one still waiting appends that one's letters too.
bool append_save(const fs::path& file, char letter) {
    static std::mutex mutex;
    static std::string unwritten;
    {
        std::lock_guard lock(mutex);
        unwritten += letter;
    }
    return zrv::with_file_lock(file, [file] {
        std::lock_guard lock(mutex);
        if (!zrv::replace_file_contents(file, zrvtest::read_whole(file) + unwritten)) return false;
        unwritten.clear();
        return true;
    });
}

// Two writers of one file in processes of their own, as uid when it is not
// 0: the first reads the file holding its lock and writes "A" after it only
// once the second's two saves ("B", then "b") have returned. The file as it
// is after both have ended, and what each wrote to its standard error.
struct Raced {
    std::string file, said[2];
};
Raced race_two_writers(const fs::path& file, uid_t uid) {
    Raced raced;
    int read_done[2], saves_done[2], go[2];
    EXPECT_EQ(pipe(read_done), 0);
    EXPECT_EQ(pipe(saves_done), 0);
    EXPECT_EQ(pipe(go), 0);
    const fs::path said[2] = {zrv::with_suffix(file, ".a.err"), zrv::with_suffix(file, ".b.err")};
    auto start = [&](int writer, auto body) {
        const pid_t pid = fork();
        if (pid == 0) {
            prctl(PR_SET_PDEATHSIG, SIGKILL);
            const int err = ::open(said[writer].c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
            if (err >= 0) dup2(err, 2);
            if (uid != 0 && (setgid(uid) != 0 || setuid(uid) != 0)) std::_Exit(2);
            const bool ok = body();
            zrv::finish_deferred_saves();
            std::_Exit(ok ? 0 : 1);
        }
        return pid;
    };
    char c = 0;
    const pid_t first = start(0, [&] {
        return zrv::with_file_lock(file, [&] {
            const std::string read = zrvtest::read_whole(file);
            return ::write(read_done[1], "r", 1) == 1 && ::read(go[0], &c, 1) == 1 &&
                   zrv::replace_file_contents(file, read + "A");
        });
    });
    EXPECT_EQ(::read(read_done[0], &c, 1), 1);
    const pid_t second = start(1, [&] {
        const bool ok = append_save(file, 'B') && append_save(file, 'b');
        return ::write(saves_done[1], "d", 1) == 1 && ok;
    });
    EXPECT_EQ(::read(saves_done[0], &c, 1), 1);
    EXPECT_EQ(::write(go[1], "g", 1), 1);
    for (const pid_t pid : {first, second}) {
        int status = 0;
        EXPECT_EQ(waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
    }
    for (int fd : {read_done[0], read_done[1], saves_done[0], saves_done[1], go[0], go[1]}) close(fd);
    raced.file = zrvtest::read_whole(file);
    for (int w = 0; w < 2; ++w) raced.said[w] = zrvtest::read_whole(said[w]);
    return raced;
}

size_t count(const std::string& text, const std::string& part) {
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

// What may stand at the name of a file's lock file, and the file of the
// name given, as two writers race to save it: where the lock can be had
// (made new, another user's file that the writers may only read, a name
// whose ".lock" name would pass 255 bytes) neither loses the other's
// changes; where none can be had (a FIFO, a folder, a link) each writer
// says so in one line, nothing waits and nothing is written through a link.
TEST_F(SafeFiles, TwoWritersKeepEachOthersChangesOrSayThatTheyCantLock) {
    const passwd* nobody = getpwnam("nobody");
    struct Case {
        std::string name, file, squatter;
    };
    std::vector<Case> cases = {{"made new", "settings.json", ""},
                               {"another user's, to read only", "settings.json", "read only"},
                               {"a 251-byte name", std::string(246, 'n') + ".json", ""}};
    for (const char* kind : zrvtest::kSquatterKinds) cases.push_back({kind, "settings.json", kind});
    const fs::path outside = dir_ / "outside";
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        const fs::path folder = dir_ / ("case " + std::to_string(&row - cases.data()));
        fs::create_directories(folder);
        fs::permissions(folder, fs::perms::all);
        const fs::path file = folder / row.file;
        std::ofstream(file) << "x";
        fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                                  fs::perms::group_write | fs::perms::others_read | fs::perms::others_write);
        std::ofstream(outside, std::ios::trunc) << "outside";
        const fs::path lock = folder / (row.file + ".lock");
        uid_t uid = 0;
        if (row.squatter == "read only") {
            // Made by this process: as root the writers are another user.
            std::ofstream(lock).close();
            if (getuid() == 0) {
                ASSERT_NE(nobody, nullptr);
                uid = nobody->pw_uid;
                fs::permissions(lock, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                                          fs::perms::others_read);
            } else {
                fs::permissions(lock, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
            }
        } else if (!row.squatter.empty()) {
            ASSERT_NO_FATAL_FAILURE(zrvtest::put_squatter(lock, row.squatter, outside));
        }
        zrvtest::ends_within(std::chrono::seconds(60), row.name, [&] {
            const Raced raced = race_two_writers(file, uid);
            if (row.squatter.empty() || row.squatter == "read only") {
                EXPECT_EQ(raced.file, "xABb") << "a writer lost the other's change";
                for (const std::string& said : raced.said) EXPECT_EQ(count(said, "Can't lock"), 0u) << said;
            } else {
                for (const std::string& said : raced.said) {
                    EXPECT_EQ(count(said, "Can't lock " + lock.string()), 1u) << said;
                }
            }
        });
        EXPECT_EQ(zrvtest::read_whole(outside), "outside");
        EXPECT_TRUE(row.squatter.find("link") == std::string::npos || fs::is_symlink(lock));
    }
}

}  // namespace
