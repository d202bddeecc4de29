// Two programs saving one shared file through its lock: no save is written
// over the file without the lock, a waiting save has the lock against a
// program that saves back to back, the saves queued behind a held lock are
// written as one, and what still waits at the end is written once the other
// program lets go (from a journal beside the file, kept from the moment a
// save waits, which a process started fresh writes at the end, or else the
// next program that saves it). The programs are processes forked by the
// test.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <pwd.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "deadline.h"
#include "lock_holder.h"
#include "own_process.h"
#include "platform/file_limit.h"
#include "shared_files.h"
#include "zrv/config/config.h"
#include "zrv/files.h"
#include "zrv/mods/mod_context.h"

namespace {
// This process stops before the n-th rename from when it is set, as one
// stopped at a debugger's breakpoint would (0: never).
std::atomic<int> stop_before_rename{0};
}  // namespace

// Every rename of the test program, the saves' among them.
extern "C" int rename(const char* from, const char* to) noexcept {
    if (stop_before_rename.load() > 0 && --stop_before_rename == 0) ::raise(SIGSTOP);
    return static_cast<int>(::syscall(SYS_renameat2, AT_FDCWD, from, AT_FDCWD, to, 0));
}

namespace {
namespace fs = std::filesystem;
using nlohmann::json;
using Clock = std::chrono::steady_clock;

using zrvtest::read_json;
using zrvtest::read_text;
using zrvtest::wait_for;

// The file holds document and no program holds its lock: a save left to a
// process of its own has ended.
bool settled(const fs::path& path, const json& document) {
    return read_json(path) == document && zrvtest::lock_file_free(zrv::with_suffix(path, ".lock"));
}

// A process of the test's that runs body and ends as the program does,
// with the end's saves.
template <typename Body>
pid_t start_program(Body body) {
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        const bool ok = body();
        zrv::finish_deferred_saves();
        std::fflush(nullptr);
        std::_Exit(ok ? 0 : 1);
    }
    return pid;
}

bool ended_well(pid_t pid, const std::string& what) {
    int status = 0;
    const bool ended = wait_for(what + " to end", [&] { return ::waitpid(pid, &status, WNOHANG) == pid; });
    if (!ended) ::kill(pid, SIGKILL);
    EXPECT_TRUE(ended && WIFEXITED(status) && WEXITSTATUS(status) == 0) << what << ": status " << status;
    return ended;
}

// Reads the file over and over while it runs: no number member may go back.
// It is a process of its own: the test forks its programs without exec, and
// a thread of the test's that allocates as one is forked can leave the
// allocator's lock held in it (AddressSanitizer's has no fork handler).
class Watcher {
public:
    explicit Watcher(const fs::path& path) {
        int stop[2], report[2];
        if (::pipe(stop) != 0 || ::pipe(report) != 0) {
            ADD_FAILURE() << "no pipe for the watcher";
            return;
        }
        std::fflush(nullptr);
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(stop[1]);
            ::close(report[0]);
            ::fcntl(stop[0], F_SETFL, O_NONBLOCK);
            const std::string found = watch(path, stop[0]);
            for (size_t at = 0; at < found.size();) {
                const ssize_t n = ::write(report[1], found.data() + at, found.size() - at);
                if (n <= 0) break;
                at += size_t(n);
            }
            std::_Exit(0);
        }
        ::close(stop[0]);
        ::close(report[1]);
        stop_ = stop[1];
        report_ = report[0];
        if (pid_ < 0) ADD_FAILURE() << "no process for the watcher";
    }
    ~Watcher() { stop(); }
    void stop() {
        if (stop_ < 0) return;
        if (::write(stop_, "s", 1) != 1) ADD_FAILURE() << "the watcher was not told to stop";
        ::close(stop_);
        stop_ = -1;
        char buffer[256];
        for (ssize_t n; (n = ::read(report_, buffer, sizeof buffer)) > 0;) went_back_.append(buffer, size_t(n));
        ::close(report_);
        report_ = -1;
        if (pid_ > 0) ::waitpid(pid_, nullptr, 0);
    }
    // What went back, once stopped.
    const std::string& went_back() const { return went_back_; }

private:
    static std::string watch(const fs::path& path, int stop) {
        std::map<std::string, int64_t> seen;
        std::string went_back;
        char c = 0;
        for (; ::read(stop, &c, 1) != 1; std::this_thread::sleep_for(std::chrono::microseconds(500))) {
            const json document = read_json(path);
            if (!document.is_object()) continue;
            for (const auto& [key, value] : document.items()) {
                if (!value.is_number()) continue;
                const auto now = value.template get<int64_t>();
                auto [it, fresh] = seen.try_emplace(key, now);
                if (!fresh && now < it->second) {
                    went_back += key + " went back from " + std::to_string(it->second) + " to " +
                                 std::to_string(now) + "; ";
                }
                it->second = now;
            }
        }
        return went_back;
    }
    pid_t pid_ = -1;
    int stop_ = -1, report_ = -1;
    std::string went_back_;
};

// The process is gone (or a zombie nobody reaps).
bool gone(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string number, name, state;
    if (!(stat >> number >> name >> state)) return true;
    return state == "Z";
}

// The journals beside path.
size_t journals_of(const fs::path& path) { return zrvtest::journals_beside(path).size(); }

class FileLock : public ::testing::Test {
protected:
    void SetUp() override {
        char name[] = "/tmp/zrv_file_lock_XXXXXX";
        ASSERT_NE(::mkdtemp(name), nullptr);
        dir_ = name;
        fs::permissions(dir_, fs::perms::all);
        zrv::set_journal_helper(ZRV_JOURNAL_HELPER);
    }
    void TearDown() override { fs::remove_all(dir_); }

    void write_json(const fs::path& path, const json& document) {
        std::ofstream(path) << document.dump(4);
        fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                                  fs::perms::group_write | fs::perms::others_read | fs::perms::others_write);
    }
    // A settings store's save of `document` over what this program last
    // read or wrote, `base`, which then becomes document.
    static bool save_store(const fs::path& path, json& base, const json& document) {
        const bool saved = zrv::config::write_store_changes(path, base, document, false);
        if (saved) base = document;
        return saved;
    }

    // The program's change of "a" (to a) stayed out of path, left to its
    // journal: the next program, changing "b", writes both.
    static void expect_written_by_the_next_program(const fs::path& path, int a = 1) {
        EXPECT_EQ(read_json(path), json({{"a", 0}, {"b", 0}}));
        const pid_t next = start_program([&] {
            json base = {{"a", 0}, {"b", 0}};
            return save_store(path, base, {{"a", 0}, {"b", 1}});
        });
        ASSERT_GT(next, 0);
        ASSERT_TRUE(ended_well(next, "the next program"));
        EXPECT_EQ(read_json(path), json({{"a", a}, {"b", 1}}));
        EXPECT_EQ(journals_of(path), 0u);
    }

    fs::path dir_;
};

// Program B saves the store back to back the whole time, as a slider dragged
// in a mod's options does; program A makes one save and ends, four times,
// then a fifth A makes 300 saves back to back: every change of both is in
// the file at the end, and a reader never sees a value go back.
TEST_F(FileLock, TwoProgramsSavingBackToBackKeepEveryChange) {
    const fs::path path = dir_ / "general.json";
    write_json(path, {{"a", 0}, {"b", 0}});
    Watcher watcher(path);
    int stop[2], last[2];
    ASSERT_EQ(::pipe(stop), 0);
    ASSERT_EQ(::pipe(last), 0);
    const pid_t b = start_program([&] {
        ::fcntl(stop[0], F_SETFL, O_NONBLOCK);
        json base = read_json(path);
        int64_t n = 0;
        char c = 0;
        while (::read(stop[0], &c, 1) != 1) {
            json document = base;
            document["b"] = ++n;
            if (!save_store(path, base, document)) return false;
        }
        return ::write(last[1], &n, sizeof n) == sizeof n;
    });
    ASSERT_GT(b, 0);
    // B is under way first.
    wait_for("B's first save", [&] {
        const json now = read_json(path);
        return now.is_object() && now.value("b", 0) > 0;
    });
    int64_t a = 0;
    for (int round = 1; round <= 5; ++round) {
        const int saves = round < 5 ? 1 : 300;
        const pid_t pid = start_program([&] {
            json base = read_json(path);
            for (int i = 0; i < saves; ++i) {
                json document = base;
                document["a"] = a + i + 1;
                if (!save_store(path, base, document)) return false;
            }
            return true;
        });
        ASSERT_GT(pid, 0);
        ASSERT_TRUE(ended_well(pid, "A of round " + std::to_string(round)));
        a += saves;
    }
    ASSERT_EQ(::write(stop[1], "s", 1), 1);
    int64_t b_last = 0;
    ASSERT_EQ(::read(last[0], &b_last, sizeof b_last), ssize_t(sizeof b_last));
    ASSERT_TRUE(ended_well(b, "B"));
    wait_for("a = " + std::to_string(a) + " and b = " + std::to_string(b_last), [&] {
        return settled(path, json{{"a", a}, {"b", b_last}});
    });
    watcher.stop();
    EXPECT_EQ(watcher.went_back(), "");
    for (int fd : {stop[0], stop[1], last[0], last[1]}) ::close(fd);
}

// Program B is stopped inside its save (as Ctrl+Z or a debugger stops it)
// at each point, holding the lock, and program A saves and ends meanwhile:
// A writes nothing over the file without the lock and ends all the same;
// once B is let go, the file holds both programs' changes.
TEST_F(FileLock, AProgramStoppedInsideItsSaveLosesNoChangeOfAnother) {
    enum class Point { AfterRead, BeforeTemporaryFile, BeforeFirstRename, BeforeSecondRename };
    const std::pair<Point, const char*> points[] = {{Point::AfterRead, "after its read"},
                                                    {Point::BeforeTemporaryFile, "before its temporary file"},
                                                    {Point::BeforeFirstRename, "before the backup's rename"},
                                                    {Point::BeforeSecondRename, "before the file's rename"}};
    struct File {
        const char* name;
        json start, a_document, b_document, merged;
        std::function<bool(const fs::path&, const json&, const json&)> a_save;
    };
    const json mods = {{"enabled_mods", json::array()}, {"latest_game_mode", ""}, {"mod_order", {"m1", "m2"}}};
    json mods_a = mods, mods_b = mods, mods_merged = mods;
    mods_a["enabled_mods"] = mods_merged["enabled_mods"] = {"m1"};
    mods_b["latest_game_mode"] = mods_merged["latest_game_mode"] = "sfs";
    const File files[] = {
        {"general.json", {{"a", 0}, {"b", 0}}, {{"a", 1}, {"b", 0}}, {{"a", 0}, {"b", 1}}, {{"a", 1}, {"b", 1}},
         [](const fs::path& p, const json& base, const json& doc) {
             return zrv::config::write_store_changes(p, base, doc, false);
         }},
        {"mods.json", mods, mods_a, mods_b, mods_merged, zrv::mods::write_mods_json_changes},
    };
    for (const File& file : files) {
        for (const auto& [point, point_name] : points) {
            SCOPED_TRACE(std::string(file.name) + ", B stopped " + point_name);
            const fs::path path = dir_ / file.name;
            fs::remove_all(dir_);
            fs::create_directories(dir_);
            write_json(path, file.start);
            const std::string before = read_text(path);
            const pid_t b = start_program([&, point = point] {
                return zrv::config::save_changes(path, file.start, [&](const json& from) {
                    json current;
                    zrv::config::read_json_with_backup(path, current, false);
                    if (point == Point::AfterRead) ::raise(SIGSTOP);
                    const json merged = zrv::config::merge_json_changes(current, from, file.b_document);
                    if (point == Point::BeforeTemporaryFile) ::raise(SIGSTOP);
                    if (point == Point::BeforeFirstRename) stop_before_rename = 1;
                    if (point == Point::BeforeSecondRename) stop_before_rename = 2;
                    return zrv::config::write_json_with_backup(path, merged);
                });
            });
            ASSERT_GT(b, 0);
            int status = 0;
            ASSERT_EQ(::waitpid(b, &status, WUNTRACED), b);
            ASSERT_TRUE(WIFSTOPPED(status)) << "status " << status;
            Watcher watcher(path);
            const pid_t a = start_program([&] { return file.a_save(path, file.start, file.a_document); });
            ASSERT_GT(a, 0);
            const bool a_ended = ended_well(a, "A");
            EXPECT_EQ(read_text(path), before) << "A wrote without the lock";
            ::kill(b, SIGCONT);
            ASSERT_TRUE(ended_well(b, "B"));
            ASSERT_TRUE(a_ended);
            wait_for("both changes in " + std::string(file.name), [&] { return settled(path, file.merged); });
            watcher.stop();
            EXPECT_EQ(watcher.went_back(), "");
        }
    }
}

// A page store of options "o0" to "o<n-1>", loaded from its file where
// each is 0, that another program then holds locked.
struct Store {
    zrv::config::Config config{"General", "general", false};
    fs::path path;
    json file;
    std::string before;
    std::unique_ptr<zrvtest::LockHolder> holder;
    Store(const fs::path& folder, int n) : path(folder / "general.json") {
        config.set_folder_path(folder);
        for (int i = 0; i < n; ++i) {
            const std::string id = "o" + std::to_string(i);
            config.add_number_option(id, id, "", 0, 1000, 1, 0, false, 0);
            file[id] = 0;
        }
        std::ofstream(path) << file.dump(4);
        before = read_text(path);
        EXPECT_TRUE(config.load_config());
        holder = std::make_unique<zrvtest::LockHolder>(zrv::with_suffix(path, ".lock"));
        EXPECT_TRUE(holder->held());
    }
    json changed() const {
        json all;
        for (const auto& [id, value] : file.items()) all[id] = std::stoi(id.substr(1)) + 1;
        return all;
    }
    // Option i set to i + 1 and saved, for each.
    void save_each() {
        for (size_t i = 0; i < file.size(); ++i) {
            config.set_option_value("o" + std::to_string(i), zrv::config::ConfigValue(double(i + 1)));
            EXPECT_TRUE(config.save_config());
        }
    }
};

using zrvtest::count;

// A save made just after this program's own write, inside the pause it
// keeps before it locks again, waits for its write however long that takes
// (here longer than a save waits for another program) and says nothing of
// another program: none holds the lock, and a read right after the save
// finds it in the file.
TEST_F(FileLock, ASaveBehindThisProgramsOwnWriteIsInTheFileWhenItReturns) {
    const fs::path path = dir_ / "general.json";
    zrvtest::in_own_process(
        [&] {
            const auto write = [&](const std::string& text, std::chrono::milliseconds takes) {
                return zrv::with_file_lock(path, [=] {
                    std::this_thread::sleep_for(takes);
                    std::ofstream(path) << text;
                    return true;
                });
            };
            testing::internal::CaptureStderr();
            EXPECT_TRUE(write("1", std::chrono::milliseconds(0)));
            EXPECT_TRUE(write("2", std::chrono::milliseconds(300)));
            EXPECT_EQ(read_text(path), "2");
            EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
        },
        [&] { fs::remove_all(dir_); });
}

// 200 saves made while another program holds the lock are one write once it
// lets go (the backup is the file as it was), holding every change; the
// file says once that it waits.
TEST_F(FileLock, SavesQueuedBehindAHeldLockAreWrittenAsOne) {
    zrvtest::ends_within(std::chrono::seconds(120), "the queued saves", [&] {
        Store store(dir_, 200);
        const fs::path& path = store.path;
        testing::internal::CaptureStderr();
        store.save_each();
        store.holder->let_go();
        zrv::finish_deferred_saves();
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(read_json(path), store.changed());
        EXPECT_EQ(read_text(zrv::with_suffix(path, ".bak")), store.before) << "written more than once";
        EXPECT_EQ(count(said, path.string()), 1u) << said;
        EXPECT_EQ(count(said, "is locked by another program"), 1u) << said;
    });
}

// The program ends with 500 saves waiting for a lock that another program
// keeps: the end returns after its short wait with one line for the file and
// nothing written without the lock; once the other program lets go, the
// file holds every change.
TEST_F(FileLock, SavesStillWaitingAtTheEndAreWrittenOnceTheLockGoes) {
    zrvtest::ends_within(std::chrono::seconds(120), "the end", [&] {
        Store store(dir_, 500);
        const fs::path& path = store.path;
        store.save_each();
        testing::internal::CaptureStderr();
        const auto start = Clock::now();
        zrv::finish_deferred_saves();
        const auto took = std::chrono::duration<double>(Clock::now() - start).count();
        const std::string said = testing::internal::GetCapturedStderr();
        std::printf("the end took %.2f s\n", took);
        EXPECT_EQ(count(said, "\n"), 1u) << said;
        EXPECT_EQ(count(said, path.string() + " stayed locked by another program until this one ended: a process of "
                                              "its own saves it"),
                  1u)
            << said;
        EXPECT_EQ(read_text(path), store.before);
        store.holder->let_go();
        wait_for("every change in the file", [&] { return settled(path, store.changed()); });
    });
}

// A save that waits for the lock as the end begins, on a thread of the
// program's, is waited for by the end and not written without the lock:
// it is in the file once the other program lets go.
TEST_F(FileLock, ASaveWaitingAsTheEndBeginsIsWrittenOnceTheLockGoes) {
    zrvtest::ends_within(std::chrono::seconds(120), "the end", [&] {
        const fs::path path = dir_ / "general.json";
        write_json(path, {{"a", 0}});
        const std::string before = read_text(path);
        zrvtest::LockHolder holder(zrv::with_suffix(path, ".lock"));
        ASSERT_TRUE(holder.held());
        std::thread saver([&] { zrv::config::write_store_changes(path, {{"a", 0}}, {{"a", 1}}, false); });
        zrv::finish_deferred_saves();
        saver.join();
        EXPECT_EQ(read_text(path), before);
        holder.let_go();
        wait_for("the save in the file", [&] { return settled(path, json{{"a", 1}}); });
    });
}

// Saves left waiting for another program's lock are in one journal at once,
// kept current; once that program lets go while this one runs, they are
// written once (the backup is the file as it was) and the journal is gone.
TEST_F(FileLock, SavesWaitingWhileTheProgramRunsAreJournaledAndWrittenOnce) {
    zrvtest::ends_within(std::chrono::seconds(120), "the saves", [&] {
        Store store(dir_, 3);
        store.save_each();
        EXPECT_EQ(journals_of(store.path), 1u);
        store.holder->let_go();
        wait_for("every change in the file", [&] { return settled(store.path, store.changed()); });
        EXPECT_EQ(journals_of(store.path), 0u);
        EXPECT_EQ(read_text(zrv::with_suffix(store.path, ".bak")), store.before) << "written more than once";
    });
}

// A program whose saves wait for another program's lock is killed before
// its end's hand-off (SIGKILL, or SIGTERM taken as default, no quit run) or
// during the end's wait: its latest change is beside the file, and once the
// lock goes the next program that saves the file writes it with its own.
TEST_F(FileLock, AProgramKilledWhileASaveWaitsLeavesItsChangeToTheNextProgramThatSaves) {
    const fs::path path = dir_ / "general.json";
    struct Case {
        int signal;
        bool ending;
    } cases[] = {{SIGKILL, false}, {SIGTERM, false}, {SIGKILL, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(::strsignal(c.signal)) + (c.ending ? " during the end" : " while it runs"));
        write_json(path, {{"a", 0}, {"b", 0}});
        zrvtest::LockHolder holder(zrv::with_suffix(path, ".lock"));
        ASSERT_TRUE(holder.held());
        int saved[2];
        ASSERT_EQ(::pipe(saved), 0);
        const pid_t program = start_program([&] {
            ::close(saved[0]);
            json base = {{"a", 0}, {"b", 0}};
            const bool ok = save_store(path, base, {{"a", 1}, {"b", 0}}) && save_store(path, base, {{"a", 2}, {"b", 0}});
            if (!ok || ::write(saved[1], "s", 1) != 1) return false;
            while (!c.ending) ::pause();
            return true;
        });
        ASSERT_GT(program, 0);
        ::close(saved[1]);
        char byte = 0;
        ASSERT_EQ(::read(saved[0], &byte, 1), 1);
        ::close(saved[0]);
        if (!c.ending) {
            EXPECT_EQ(journals_of(path), 1u);
        }
        ASSERT_EQ(::kill(program, c.signal), 0);
        int status = 0;
        ASSERT_EQ(::waitpid(program, &status, 0), program);
        EXPECT_TRUE(WIFSIGNALED(status) || c.ending) << "status " << status;
        holder.let_go();
        expect_written_by_the_next_program(path, 2);
    }
}

// Where no thread can be had (the process limit reached), a save waits for
// a held lock on its caller's thread no longer than the end's wait, and its
// change goes with the next save once the lock is free.
TEST_F(FileLock, WithoutThreadsASaveWaitsNoLongerThanTheEnd) {
    const passwd* nobody = ::getpwnam("nobody");
    if (::getuid() == 0 && nobody == nullptr) GTEST_SKIP() << "no user to limit the processes of";
    const fs::path path = dir_ / "general.json";
    write_json(path, {{"a", 0}, {"b", 0}});
    zrvtest::ends_within(std::chrono::seconds(60), "a save without threads", [&] {
        zrvtest::LockHolder holder(zrv::with_suffix(path, ".lock"));
        ASSERT_TRUE(holder.held());
        if (::getuid() == 0) {
            ASSERT_EQ(::setgid(nobody->pw_gid), 0);
            ASSERT_EQ(::setuid(nobody->pw_uid), 0);
        }
        const rlimit none{0, 0};
        ASSERT_EQ(::setrlimit(RLIMIT_NPROC, &none), 0);
        ASSERT_THROW(std::thread([] {}).join(), std::system_error);
        json base = {{"a", 0}, {"b", 0}};
        testing::internal::CaptureStderr();
        EXPECT_TRUE(save_store(path, base, {{"a", 1}, {"b", 0}}));
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_NE(said.find("Couldn't save " + path.string() + " for now"), std::string::npos) << said;
        EXPECT_EQ(read_json(path), json({{"a", 0}, {"b", 0}}));
        holder.let_go();
        EXPECT_TRUE(save_store(path, base, {{"a", 1}, {"b", 1}}));
        EXPECT_EQ(read_json(path), json({{"a", 1}, {"b", 1}}));
    });
}

// 200 programs end while a thread of each saves a file of its own back to
// back and a save of a shared file waits for another program's lock: once
// that program lets go, nothing still holds the lock, no journal of it is
// left and the file holds every program's change.
TEST_F(FileLock, ProgramsEndingWhileAThreadSavesLoseNoChangeAndLeaveNoLockHeld) {
    constexpr int kPrograms = 200, kAtOnce = 25;
    const fs::path path = dir_ / "general.json";
    json start = json::object();
    for (int i = 0; i < kPrograms; ++i) start["p" + std::to_string(i)] = 0;
    write_json(path, start);
    auto holder = std::make_unique<zrvtest::LockHolder>(zrv::with_suffix(path, ".lock"));
    ASSERT_TRUE(holder->held());
    json all = start;
    for (int first = 0; first < kPrograms; first += kAtOnce) {
        std::vector<pid_t> programs;
        for (int i = first; i < first + kAtOnce; ++i) {
            const std::string key = "p" + std::to_string(i);
            all[key] = 1;
            programs.push_back(start_program([&, i, key] {
                const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
                ::dup2(null, 2);
                const fs::path busy = dir_ / ("busy" + std::to_string(i) + ".json");
                std::thread([busy] {
                    json base = {{"n", 0}};
                    for (int64_t n = 1;; ++n) save_store(busy, base, {{"n", n}});
                }).detach();
                json base = start, document = start;
                document[key] = 1;
                return save_store(path, base, document);
            }));
            ASSERT_GT(programs.back(), 0);
        }
        for (pid_t program : programs) ASSERT_TRUE(ended_well(program, "a program"));
    }
    holder->let_go();
    wait_for("every program's change, the lock free", [&] { return settled(path, all); });
    EXPECT_EQ(journals_of(path), 0u);
}

// The process that waits for the lock after the program's end is one
// started fresh, not a copy of the program, and takes the quit signals as
// any program does: killed by SIGTERM or SIGKILL, it leaves the change
// beside the file, and the next program that saves it writes it with its
// own. It has the soft limit of open files the program was started with,
// not the one the program raised it to.
TEST_F(FileLock, AKilledHandOffLeavesItsChangeToTheNextProgramThatSaves) {
    struct rlimit limit{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &limit), 0);
    const bool room = limit.rlim_max == RLIM_INFINITY || limit.rlim_max > 200;
    const fs::path path = dir_ / "general.json";
    const fs::path lock = zrv::with_suffix(path, ".lock");
    for (int signal : {SIGTERM, SIGKILL}) {
        SCOPED_TRACE(::strsignal(signal));
        write_json(path, {{"a", 0}, {"b", 0}});
        zrvtest::LockHolder holder(lock);
        ASSERT_TRUE(holder.held());
        const pid_t program = start_program([&] {
            struct rlimit low = limit;
            low.rlim_cur = 200;
            if (room && (::setrlimit(RLIMIT_NOFILE, &low) != 0 || platform::raise_open_file_limit() <= 200)) {
                return false;
            }
            json base = {{"a", 0}, {"b", 0}};
            return save_store(path, base, {{"a", 1}, {"b", 0}});
        });
        ASSERT_GT(program, 0);
        ASSERT_TRUE(ended_well(program, "the program"));
        std::vector<pid_t> waiting;
        ASSERT_TRUE(wait_for("a process waiting for the lock", [&] {
            waiting = zrvtest::lock_waiters(lock);
            return !waiting.empty();
        }));
        std::string waiters;
        for (pid_t pid : waiting) {
            std::error_code error;
            const fs::path exe = fs::read_symlink("/proc/" + std::to_string(pid) + "/exe", error);
            waiters += " " + std::to_string(pid) + " " + exe.string();
        }
        ASSERT_EQ(waiting.size(), 1u) << "waiting:" << waiters;
        std::error_code error;
        EXPECT_EQ(fs::read_symlink("/proc/" + std::to_string(waiting[0]) + "/exe", error),
                  fs::path(ZRV_JOURNAL_HELPER));
        if (room) {
            std::ifstream limits("/proc/" + std::to_string(waiting[0]) + "/limits");
            std::string line, soft;
            while (std::getline(limits, line)) {
                if (line.rfind("Max open files", 0) == 0) std::istringstream(line.substr(14)) >> soft;
            }
            EXPECT_EQ(soft, "200") << "the hand-off's soft limit of open files";
        }
        ASSERT_EQ(::kill(waiting[0], signal), 0);
        ASSERT_TRUE(wait_for("the hand-off to end", [&] { return gone(waiting[0]); }));
        holder.let_go();
        expect_written_by_the_next_program(path);
    }
}

// The kernel hands /proc/locks out in pieces, so a list that changed while
// it was read shows a waiter twice or not at all: each process counts once,
// and the answer is the one three readings in a row give.
TEST(LockWaiters, EachProcessCountsOnceAndThreeReadingsInARowAgree) {
    const fs::path dir = fs::temp_directory_path() / ("lock-waiters-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const fs::path lock = dir / "a.lock";
    std::ofstream(lock).put('x');
    const std::string inode = zrvtest::lock_file_key(lock);
    ASSERT_FALSE(inode.empty());
    const std::string device = inode.substr(0, inode.rfind(':') + 1);
    const std::string holder = "1: FLOCK  ADVISORY  WRITE 100 " + inode + " 0 EOF\n";
    const std::string waiter = "1: -> FLOCK  ADVISORY  WRITE 200 " + inode + " 0 EOF\n";
    const std::string other = "2: FLOCK  ADVISORY  WRITE 300 " + device + "1 0 EOF\n" +
                              "2: -> FLOCK  ADVISORY  WRITE 400 " + device + "1 0 EOF\n" +
                              "3: POSIX  ADVISORY  WRITE 500 " + inode + " 0 EOF\n";
    const std::string twice = holder + waiter + other + holder + waiter, once = other + holder + waiter,
                      none = other + holder;
    struct Case {
        const char* name;
        std::vector<std::string> readings;
        std::vector<pid_t> waiters;
        size_t read;
    } cases[] = {
        {"the waiter twice", {twice, twice, twice}, {200}, 3},
        {"the waiter dropped, then three alike", {twice, none, once, twice, once}, {200}, 5},
        {"nobody waits", {none, once, none, none, none}, {}, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        size_t read = 0;
        EXPECT_EQ(zrvtest::lock_waiters(lock, [&] { return c.readings[std::min(read++, c.readings.size() - 1)]; }),
                  c.waiters);
        EXPECT_EQ(read, c.read);
    }
    // Readings that never agree end after a hundred, with the last.
    size_t read = 0;
    EXPECT_EQ(zrvtest::lock_waiters(lock, [&] { return ++read % 2 == 0 ? once : none; }), std::vector<pid_t>{200});
    EXPECT_EQ(read, 100u);
    fs::remove_all(dir);
}

// The process that would wait for the lock can't be started: the line says
// so and that the change is kept, and the next program that saves the file
// writes it with its own.
TEST_F(FileLock, AHandOffThatCantStartLeavesItsChangeToTheNextProgramThatSaves) {
    const passwd* nobody = ::getpwnam("nobody");
    const fs::path path = dir_ / "general.json";
    struct Case {
        const char* name;
        std::function<bool()> hinder;
    } cases[] = {
        {"a process limit",
         [&] {
             if (::getuid() == 0 && (nobody == nullptr || ::setgid(nobody->pw_gid) != 0 ||
                                     ::setuid(nobody->pw_uid) != 0)) {
                 return false;
             }
             const rlimit none{0, 0};
             return ::setrlimit(RLIMIT_NPROC, &none) == 0;
         }},
        {"no program at the helper's path",
         [&] {
             zrv::set_journal_helper(dir_ / "no-such-helper");
             return true;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        write_json(path, {{"a", 0}, {"b", 0}});
        const fs::path said = dir_ / "said";
        zrvtest::LockHolder holder(zrv::with_suffix(path, ".lock"));
        ASSERT_TRUE(holder.held());
        const pid_t program = start_program([&] {
            const int err = ::open(said.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
            ::dup2(err, 2);
            json base = {{"a", 0}, {"b", 0}};
            return save_store(path, base, {{"a", 1}, {"b", 0}}) && c.hinder();
        });
        ASSERT_GT(program, 0);
        ASSERT_TRUE(ended_well(program, "the program"));
        const std::string line = read_text(said);
        EXPECT_NE(line.find("Couldn't save " + path.string() + " for now"), std::string::npos) << line;
        EXPECT_NE(line.find("written by the next program that saves it"), std::string::npos) << line;
        holder.let_go();
        expect_written_by_the_next_program(path);
    }
}

// Two files wait for locks that two other programs hold as the program
// ends: the one let go first is written at once, while the other's lock is
// still held.
TEST_F(FileLock, AFileLetGoIsWrittenAtOnceBesideOneStillHeld) {
    const fs::path a = dir_ / "a.json", b = dir_ / "b.json";
    write_json(a, {{"x", 0}});
    write_json(b, {{"x", 0}});
    zrvtest::LockHolder holder_a(zrv::with_suffix(a, ".lock")), holder_b(zrv::with_suffix(b, ".lock"));
    ASSERT_TRUE(holder_a.held() && holder_b.held());
    const pid_t program = start_program([&] {
        json base_a = {{"x", 0}}, base_b = {{"x", 0}};
        return save_store(a, base_a, {{"x", 1}}) && save_store(b, base_b, {{"x", 1}});
    });
    ASSERT_GT(program, 0);
    ASSERT_TRUE(ended_well(program, "the program"));
    ASSERT_TRUE(wait_for("a process waiting for b.json's lock",
                         [&] { return !zrvtest::lock_waiters(zrv::with_suffix(b, ".lock")).empty(); }));
    holder_b.let_go();
    wait_for("b.json written", [&] { return settled(b, json{{"x", 1}}); });
    EXPECT_TRUE(holder_a.held());
    EXPECT_EQ(read_json(a), json({{"x", 0}}));
    holder_a.let_go();
    wait_for("a.json written", [&] { return settled(a, json{{"x", 1}}); });
}

}  // namespace
