// The journals beside a shared file as input another program, a crash or a
// person may have left: one that can't be taken is left where it is and
// said once, and stops neither the program nor the journals after it; each
// change is written once, in the order the journals were written, never
// over a later change; a reader takes them in before it reads. The programs
// are processes forked by the test.
#include <gtest/gtest.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <unordered_set>
#include <vector>

#include <nlohmann/json.hpp>

#include "file_size_limit.h"
#include "lock_holder.h"
#include "shared_files.h"
#include "platform/new_file.h"
#include "zrv/config/config.h"
#include "zrv/files.h"
#include "zrv/mods/mod_context.h"

namespace {
// This process dies as a power cut would at its next removal of a journal.
std::atomic<bool> die_at_journal_removal{false};
// This process can't remove a journal (EPERM).
std::atomic<bool> refuse_journal_removal{false};
// The wall clock reads this many seconds ahead.
std::atomic<int64_t> clock_ahead{0};
}  // namespace

extern "C" int remove(const char* path) noexcept {
    const std::string_view name(path);
    if (die_at_journal_removal.load() && name.size() > 8 && name.substr(name.size() - 8) == ".journal") {
        ::raise(SIGKILL);
    }
    if (refuse_journal_removal.load() && name.size() > 8 && name.substr(name.size() - 8) == ".journal") {
        errno = EPERM;
        return -1;
    }
    if (::syscall(SYS_unlinkat, AT_FDCWD, path, 0) == 0) return 0;
    if (errno != EISDIR) return -1;
    return static_cast<int>(::syscall(SYS_unlinkat, AT_FDCWD, path, AT_REMOVEDIR));
}

extern "C" int clock_gettime(clockid_t clock, struct timespec* now) noexcept {
    using Real = int (*)(clockid_t, struct timespec*);
    static const Real real = reinterpret_cast<Real>(::dlsym(RTLD_NEXT, "clock_gettime"));
    const int result = real(clock, now);
    if (result == 0 && clock == CLOCK_REALTIME) now->tv_sec += clock_ahead.load();
    return result;
}

namespace {
namespace fs = std::filesystem;
using nlohmann::json;
using zrvtest::read_json;
using zrvtest::read_text;

void write_text(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

bool wait_for(const std::string& what, const std::function<bool()>& done) {
    return zrvtest::wait_for(what, done, std::chrono::seconds(120));
}

bool lock_free(const fs::path& path) { return zrvtest::lock_file_free(zrv::with_suffix(path, ".lock")); }

using zrvtest::count;

std::vector<fs::path> journals_of(const fs::path& path) { return zrvtest::journals_beside(path); }

// A journal's name beside path, written in that order by that writer.
fs::path journal_name(const fs::path& path, uint64_t order, uint64_t writer) {
    char suffix[64];
    std::snprintf(suffix, sizeof suffix, ".%016llx%016llx.journal", static_cast<unsigned long long>(order),
                  static_cast<unsigned long long>(writer));
    return platform::fitted_sibling(path, suffix);
}

json store_journal(const fs::path& path, const json& base, const json& document) {
    return {{"file", fs::absolute(path).string()},
            {"kind", "store"},
            {"base", base},
            {"data", {{"document", document}, {"mod_store", false}}}};
}

// A process of the test's that runs body, ends as the program does (the
// end's saves), and says on stderr, kept in `said`.
template <typename Body>
int run_program(const fs::path& said, Body body) {
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int err = ::open(said.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
        ::dup2(err, 2);
        const bool ok = body();
        zrv::finish_deferred_saves();
        std::fflush(nullptr);
        std::_Exit(ok ? 0 : 1);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return status;
}

// A page store of "k" and "b" in folder, as the program has it.
struct Store {
    zrv::config::Config config{"General", "general", false};
    explicit Store(const fs::path& folder) {
        config.set_folder_path(folder);
        config.add_number_option("k", "k", "", 0, 100, 1, 0, false, 0);
        config.add_number_option("b", "b", "", 0, 100, 1, 0, false, 0);
    }
    bool set_and_save(const char* id, double value) {
        config.set_option_value(id, zrv::config::ConfigValue(value));
        return config.save_config();
    }
    double value(const char* id) const { return std::get<double>(config.get_option_value(id)); }
};

class Journal : public ::testing::Test {
protected:
    void SetUp() override {
        char name[] = "/tmp/zrv_journal_XXXXXX";
        ASSERT_NE(::mkdtemp(name), nullptr);
        dir_ = name;
        fs::permissions(dir_, fs::perms::all);
        path_ = dir_ / "general.json";
        said_ = dir_.parent_path() / (dir_.filename().string() + ".said");
        zrv::set_journal_helper(dir_ / "no-helper");
        zrv::mods::register_mods_journal();
    }
    void TearDown() override {
        std::error_code error;
        fs::remove_all(dir_, error);
        fs::remove(said_, error);
        // The bad journals' link target.
        fs::remove(dir_.parent_path() / (dir_.filename().string() + ".elsewhere"), error);
    }
    std::string said() const { return read_text(said_); }

    // zrv-journal run on path; true once it has ended (the lock free and
    // the journal `gone` gone).
    bool run_helper(const fs::path& gone) {
        std::fflush(nullptr);
        const pid_t pid = ::fork();
        if (pid == 0) {
            const int err = ::open(said_.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
            ::dup2(err, 2);
            ::execl(ZRV_JOURNAL_HELPER, ZRV_JOURNAL_HELPER, path_.c_str(), static_cast<char*>(nullptr));
            std::_Exit(127);
        }
        int status = 0;
        ::waitpid(pid, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
        return wait_for("the helper's write", [&] { return !fs::exists(gone) && lock_free(path_); });
    }

    fs::path dir_, path_, said_;
};

// What a journal that can't be taken is made of.
struct BadJournal {
    const char* name;
    std::function<void(const fs::path& journal, const fs::path& file, const fs::path& folder)> make;
    // Made only by root; the other rows run for any user.
    bool needs_root = false;
};

void write_member(const fs::path& journal, const fs::path& file, const char* member, const json& value) {
    json text = store_journal(file, {{"k", 3}}, {{"k", 4}});
    text[member] = value;
    write_text(journal, text.dump());
}

void write_data(const fs::path& journal, const fs::path& file, const char* kind, const json& data) {
    json text = store_journal(file, {{"k", 3}}, {{"k", 4}});
    text["kind"] = kind;
    text["data"] = data;
    write_text(journal, text.dump());
}

const BadJournal kBadJournals[] = {
    {"kind a number", [](auto& j, auto& f, auto&) { write_member(j, f, "kind", 5); }},
    {"kind null", [](auto& j, auto& f, auto&) { write_member(j, f, "kind", nullptr); }},
    {"kind an object", [](auto& j, auto& f, auto&) { write_member(j, f, "kind", json::object()); }},
    {"kind an unknown text", [](auto& j, auto& f, auto&) { write_member(j, f, "kind", "ledger"); }},
    {"base an array", [](auto& j, auto& f, auto&) { write_member(j, f, "base", json::array({1})); }},
    {"base a text", [](auto& j, auto& f, auto&) { write_member(j, f, "base", "k"); }},
    {"base a number", [](auto& j, auto& f, auto&) { write_member(j, f, "base", 3); }},
    {"data an array", [](auto& j, auto& f, auto&) { write_member(j, f, "data", json::array({1})); }},
    {"data a text", [](auto& j, auto& f, auto&) { write_member(j, f, "data", "k"); }},
    {"data a number", [](auto& j, auto& f, auto&) { write_member(j, f, "data", 3); }},
    {"mod_store a text",
     [](auto& j, auto& f, auto&) { write_data(j, f, "store", {{"document", {{"k", 4}}}, {"mod_store", "no"}}); }},
    {"a store's document a number",
     [](auto& j, auto& f, auto&) { write_data(j, f, "store", {{"document", 4}, {"mod_store", false}}); }},
    {"a mod store's document without storage as an object",
     [](auto& j, auto& f, auto&) {
         write_data(j, f, "store", {{"document", {{"mod_id", "m"}, {"storage", 4}}}, {"mod_store", true}});
     }},
    {"mods.json's document a number", [](auto& j, auto& f, auto&) { write_data(j, f, "mods", {{"document", 4}}); }},
    {"the controls' document a text",
     [](auto& j, auto& f, auto&) { write_data(j, f, "controls", {{"document", "x"}, {"unread_base", false}}); }},
    {"file naming another file", [](auto& j, auto& f, auto&) { write_member(j, f, "file", (f.parent_path() / "b.json").string()); }},
    {"file missing",
     [](auto& j, auto& f, auto&) {
         json text = store_journal(f, {{"k", 3}}, {{"k", 4}});
         text.erase("file");
         write_text(j, text.dump());
     }},
    {"zero bytes", [](auto& j, auto&, auto&) { write_text(j, ""); }},
    {"cut short", [](auto& j, auto& f, auto&) { write_text(j, store_journal(f, {{"k", 3}}, {{"k", 4}}).dump().substr(0, 40)); }},
    {"random bytes",
     [](auto& j, auto&, auto&) {
         std::string bytes;
         for (int i = 0; i < 512; ++i) bytes.push_back(char((i * 7919 + 13) & 0xff));
         write_text(j, bytes);
     }},
    {"not UTF-8",
     [](auto& j, auto& f, auto&) {
         std::string text = store_journal(f, {{"k", 3}}, {{"k", 4}}).dump();
         text.replace(text.find("store"), 5, "st\xff\xfe" "e");
         write_text(j, text);
     }},
    {"over the bound",
     [](auto& j, auto& f, auto&) {
         write_text(j, store_journal(f, {{"k", 3}}, {{"k", 4}}).dump());
         fs::resize_file(j, zrv::config::kJournalBytes + 1);
     }},
    {"a link to a valid journal elsewhere",
     [](auto& j, auto& f, auto& folder) {
         const fs::path elsewhere = folder.parent_path() / (folder.filename().string() + ".elsewhere");
         write_text(elsewhere, store_journal(f, {{"k", 3}}, {{"k", 4}}).dump());
         fs::create_symlink(elsewhere, j);
     }},
    {"a FIFO", [](auto& j, auto&, auto&) { ASSERT_EQ(::mkfifo(j.c_str(), 0666), 0); }},
    {"a folder", [](auto& j, auto&, auto&) { fs::create_directory(j); }},
    {"another user's",
     [](auto& j, auto& f, auto&) {
         write_text(j, store_journal(f, {{"k", 3}}, {{"k", 4}}).dump());
         ASSERT_EQ(::chown(j.c_str(), 65534, 65534), 0);
     },
     true},
};

enum class Way { FileMissing, Save, Helper };

class BadJournals : public Journal, public ::testing::WithParamInterface<Way> {};

// Each journal that can't be taken, sorted before a valid one: the program
// starts and saves (or zrv-journal ends) as usual, the file is a valid
// document with the valid journal's change, the bad one stays as it is and
// is said once, and no save is said to have failed.
TEST_P(BadJournals, AreLeftSaidOnceAndStopNeitherTheProgramNorTheJournalsAfter) {
    const Way way = GetParam();
    for (const BadJournal& bad : kBadJournals) {
        if (bad.needs_root && ::geteuid() != 0) continue;
        SCOPED_TRACE(bad.name);
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        fs::remove(said_);
        if (way != Way::FileMissing) write_text(path_, R"({"k": 3, "b": 0})");
        const fs::path bad_journal = journal_name(path_, 1, 0xaaaa);
        const fs::path good_journal = journal_name(path_, 2, 0xbbbb);
        bad.make(bad_journal, path_, dir_);
        if (testing::Test::HasFatalFailure()) return;
        write_text(good_journal, store_journal(path_, {{"k", 3}, {"b", 0}}, {{"k", 5}, {"b", 0}}).dump());
        if (way == Way::Helper) {
            ASSERT_TRUE(run_helper(good_journal));
            EXPECT_EQ(read_json(path_), json({{"k", 5}, {"b", 0}}));
        } else {
            const int status = run_program(said_, [&] {
                Store store(dir_);
                store.config.load_config();
                return store.value("k") == 5 && store.set_and_save("b", 1) && store.set_and_save("b", 2);
            });
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
            EXPECT_EQ(read_json(path_), json({{"k", 5}, {"b", 2}}));
        }
        const std::string text = said();
        EXPECT_EQ(count(text, bad_journal.filename().string()), 1u) << text;
        EXPECT_EQ(count(text, "Couldn't save"), 0u) << text;
        std::error_code error;
        EXPECT_NE(fs::symlink_status(bad_journal, error).type(), fs::file_type::not_found) << "the bad one went";
        EXPECT_FALSE(fs::exists(good_journal));
    }
}

INSTANTIATE_TEST_SUITE_P(Ways, BadJournals, ::testing::Values(Way::FileMissing, Way::Save, Way::Helper),
                         [](const auto& info) {
                             switch (info.param) {
                             case Way::FileMissing: return std::string("AStartWithTheFileMissing");
                             case Way::Save: return std::string("ASaveOfTheFile");
                             case Way::Helper: return std::string("TheJournalHelper");
                             }
                             return std::string();
                         });

// A journal written into the file whose removal fails (refused here as a
// sticky folder refuses another user's) is said once and not taken again:
// later changes here stay.
TEST_F(Journal, AJournalThatCantBeRemovedIsNotTakenAgain) {
    write_text(path_, R"({"k": 3, "b": 0})");
    const fs::path journal = journal_name(path_, 1, 0xaaaa);
    write_text(journal, store_journal(path_, {{"k", 3}, {"b", 0}}, {{"k", 5}, {"b", 0}}).dump());
    const int status = run_program(said_, [&] {
        refuse_journal_removal = true;
        Store store(dir_);
        store.config.load_config();
        return store.value("k") == 5 && store.set_and_save("k", 9) && store.set_and_save("b", 1);
    });
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
    EXPECT_EQ(read_json(path_), json({{"k", 9}, {"b", 1}}));
    const std::string text = said();
    EXPECT_EQ(count(text, journal.filename().string()), 1u) << text;
    EXPECT_NE(text.find("can't be removed"), std::string::npos) << text;
}

// Several writers' journals beside one file are merged and written in one
// write: the backup is the file as it was.
TEST_F(Journal, AFilesJournalsAreWrittenInOneWrite) {
    write_text(path_, R"({"k": 3, "b": 0})");
    const std::string before = read_text(path_);
    json document = {{"k", 3}, {"b", 0}};
    for (int i = 1; i <= 20; ++i) {
        json next = document;
        next[i % 2 ? "k" : "b"] = i;
        write_text(journal_name(path_, uint64_t(i), 0x1000 + uint64_t(i)), store_journal(path_, document, next).dump());
        document = next;
    }
    ASSERT_TRUE(run_helper(journal_name(path_, 20, 0x1000 + 20)));
    EXPECT_EQ(read_json(path_), document);
    EXPECT_EQ(read_text(zrv::with_suffix(path_, ".bak")), before) << "written more than once";
    EXPECT_TRUE(journals_of(path_).empty());
}

// A program whose save waits for another program's lock is stopped (as
// Ctrl+Z or a debugger stops it) and the lock let go; a third program
// writes the stopped one's journal with its own change, a fourth changes k
// again; the stopped one, let go, writes nothing of its journal again.
TEST_F(Journal, AStoppedOwnerWritesNoChangeItsJournalAlreadyWrote) {
    write_text(path_, R"({"k": 3, "b": 0})");
    auto holder = std::make_unique<zrvtest::LockHolder>(zrv::with_suffix(path_, ".lock"));
    ASSERT_TRUE(holder->held());
    int saved[2], go[2];
    ASSERT_EQ(::pipe(saved), 0);
    ASSERT_EQ(::pipe(go), 0);
    std::fflush(nullptr);
    const pid_t owner = ::fork();
    if (owner == 0) {
        Store store(dir_);
        store.config.load_config();
        const bool ok = store.set_and_save("k", 5) && ::write(saved[1], "s", 1) == 1;
        char c = 0;
        (void)!::read(go[0], &c, 1);
        zrv::finish_deferred_saves();
        std::_Exit(ok ? 0 : 1);
    }
    char c = 0;
    ASSERT_EQ(::read(saved[0], &c, 1), 1);
    ASSERT_EQ(journals_of(path_).size(), 1u);
    ASSERT_EQ(::kill(owner, SIGSTOP), 0);
    // Stopped before the lock goes, or it could take the lock first.
    int stopped = 0;
    ASSERT_EQ(::waitpid(owner, &stopped, WUNTRACED), owner);
    ASSERT_TRUE(WIFSTOPPED(stopped)) << "status " << stopped;
    holder->let_go();
    const auto save = [&](const char* id, double value) {
        return run_program(said_, [&] {
            Store store(dir_);
            store.config.load_config();
            return store.set_and_save(id, value);
        });
    };
    EXPECT_EQ(save("b", 1), 0);
    EXPECT_EQ(read_json(path_), json({{"k", 5}, {"b", 1}}));
    EXPECT_EQ(save("k", 9), 0);
    EXPECT_EQ(read_json(path_), json({{"k", 9}, {"b", 1}}));
    ::kill(owner, SIGCONT);
    ASSERT_EQ(::write(go[1], "g", 1), 1);
    int status = 0;
    ASSERT_EQ(::waitpid(owner, &status, 0), owner);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
    EXPECT_EQ(read_json(path_), json({{"k", 9}, {"b", 1}}));
    EXPECT_TRUE(journals_of(path_).empty());
}

// A writer killed between writing its newer journal and removing its older
// one (a power cut): only the newer is written, so a change taken back
// (k 3 to 5 to 3) stays taken back.
TEST_F(Journal, AWriterKilledBetweenItsTwoJournalsHasOnlyItsNewerWritten) {
    write_text(path_, R"({"k": 3, "b": 0})");
    zrvtest::LockHolder holder(zrv::with_suffix(path_, ".lock"));
    ASSERT_TRUE(holder.held());
    const int status = run_program(said_, [&] {
        Store store(dir_);
        store.config.load_config();
        if (!store.set_and_save("k", 5)) return false;
        die_at_journal_removal = true;
        return store.set_and_save("k", 3);
    });
    ASSERT_TRUE(WIFSIGNALED(status)) << "status " << status;
    std::vector<fs::path> journals = journals_of(path_);
    ASSERT_EQ(journals.size(), 2u);
    std::sort(journals.begin(), journals.end());
    holder.let_go();
    ASSERT_TRUE(run_helper(journals.back()));
    EXPECT_EQ(read_json(path_), json({{"k", 3}, {"b", 0}}));
    EXPECT_TRUE(journals_of(path_).empty());
}

// A journal written while the wall clock was ahead (or before it was set
// back) is written before one written after it: k 3 to 5, then 5 to 7,
// ends at 7.
TEST_F(Journal, JournalsAreWrittenInTheOrderTheyWereMadeWhateverTheClockSays) {
    write_text(path_, R"({"k": 3, "b": 0})");
    zrvtest::LockHolder holder(zrv::with_suffix(path_, ".lock"));
    ASSERT_TRUE(holder.held());
    const auto change = [&](int64_t ahead, double to) {
        return run_program(said_, [&] {
            clock_ahead = ahead;
            Store store(dir_);
            store.config.load_config();
            return store.set_and_save("k", to);
        });
    };
    EXPECT_EQ(change(int64_t(10) * 365 * 24 * 3600, 5), 0);
    EXPECT_EQ(change(0, 7), 0);
    std::vector<fs::path> journals = journals_of(path_);
    ASSERT_EQ(journals.size(), 2u);
    holder.let_go();
    for (const fs::path& journal : journals) {
        wait_for("the journals written", [&] { return !fs::exists(journal) || run_helper(journal); });
    }
    EXPECT_EQ(read_json(path_), json({{"k", 7}, {"b", 0}}));
}

// A reader of a file with a journal beside it (its helper killed) takes the
// journal's change with no save made: written into the file when its lock
// is free; merged in memory, the journal left for its writer, while another
// program holds it.
TEST_F(Journal, AReaderTakesInTheJournalsBesideTheFile) {
    struct File {
        const char* name;
        json start, journal, read;
        std::function<json(const fs::path&)> reader;
    };
    const json mods = {{"enabled_mods", json::array()}, {"latest_game_mode", ""}, {"mod_order", {"m1"}}};
    json mods_on = mods;
    mods_on["enabled_mods"] = {"m1"};
    const File files[] = {
        {"general.json", {{"k", 3}, {"b", 0}}, {{"k", 5}, {"b", 0}}, {{"k", 5}, {"b", 0}},
         [&](const fs::path&) {
             Store store(dir_);
             store.config.load_config();
             return json{{"k", store.value("k")}, {"b", store.value("b")}};
         }},
        {"mods.json", mods, mods_on, json::array({"m1"}),
         [](const fs::path& path) {
             std::string latest;
             std::unordered_set<std::string> enabled;
             std::vector<std::string> order;
             zrv::mods::read_mods_json(path, latest, enabled, order);
             return json(std::vector<std::string>(enabled.begin(), enabled.end()));
         }},
    };
    enum class Lock { Free, Held, FreeOnAFullDisk };
    for (const File& file : files) {
        for (const Lock lock : {Lock::Free, Lock::Held, Lock::FreeOnAFullDisk}) {
            SCOPED_TRACE(std::string(file.name) + (lock == Lock::Held   ? ", the lock held"
                                                   : lock == Lock::Free ? ", the lock free"
                                                                        : ", the lock free, the disk full"));
            // Where the journal can't be written in, the reader takes it in memory.
            const bool stays = lock != Lock::Free;
            const fs::path path = dir_ / file.name;
            write_text(path, file.start.dump());
            json journal = store_journal(path, file.start, file.journal);
            if (std::string(file.name) == "mods.json") journal["kind"] = "mods", journal["data"].erase("mod_store");
            const fs::path name = journal_name(path, 1, 0xaaaa);
            write_text(name, journal.dump());
            std::unique_ptr<zrvtest::LockHolder> holder;
            if (lock == Lock::Held) holder = std::make_unique<zrvtest::LockHolder>(zrv::with_suffix(path, ".lock"));
            json read;
            {
                std::optional<zrvtest::FileSizeLimit> full;
                if (lock == Lock::FreeOnAFullDisk) full.emplace(8);
                read = file.reader(path);
            }
            EXPECT_EQ(read, file.read);
            EXPECT_EQ(read_json(path), stays ? file.start : file.journal);
            EXPECT_EQ(fs::exists(name), stays);
            holder.reset();
            fs::remove(name);
        }
    }
}

// Two files whose names agree on all the bytes a journal's name keeps of
// them: each takes only its own journals.
TEST_F(Journal, TwoFilesWhoseJournalNamesAgreeTakeOnlyTheirOwn) {
    const std::string stem(230, 'n');
    const fs::path a = dir_ / (stem + "A.json"), b = dir_ / (stem + "B.json");
    write_text(a, R"({"x": 0})");
    write_text(b, R"({"x": 0})");
    const fs::path journal = journal_name(a, 1, 0xaaaa);
    ASSERT_EQ(journal, journal_name(b, 1, 0xaaaa)) << "the names are not cut to one";
    write_text(journal, store_journal(a, {{"x", 0}}, {{"x", 1}}).dump());
    const auto apply = [](const fs::path& path) {
        return zrv::with_file_lock_waiting(path, [&] { return zrv::config::apply_journals(path); });
    };
    testing::internal::CaptureStderr();
    EXPECT_TRUE(apply(b));
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(read_json(b), json({{"x", 0}}));
    ASSERT_TRUE(fs::exists(journal));
    EXPECT_TRUE(apply(a));
    EXPECT_EQ(read_json(a), json({{"x", 1}}));
    EXPECT_FALSE(fs::exists(journal));
}

// A save behind another program's lock whose journal can't be written (a
// full disk) says only that its change can't be kept, not that it is saved
// once that program lets go.
TEST_F(Journal, ASaveThatCantBeJournaledDoesNotPromiseALaterSave) {
    write_text(path_, R"({"k": 3, "b": 0})");
    zrvtest::LockHolder holder(zrv::with_suffix(path_, ".lock"));
    ASSERT_TRUE(holder.held());
    // What it says goes through a pipe, which the limit of a file's size
    // leaves alone.
    int said[2];
    ASSERT_EQ(::pipe(said), 0);
    const int status = run_program(said_, [&] {
        ::dup2(said[1], 2);
        Store store(dir_);
        store.config.load_config();
        zrvtest::FileSizeLimit full(8);
        store.set_and_save("k", 5);
        zrv::finish_deferred_saves();
        return true;
    });
    EXPECT_TRUE(WIFEXITED(status)) << "status " << status;
    ::close(said[1]);
    std::string text;
    char buffer[4096];
    for (ssize_t n; (n = ::read(said[0], buffer, sizeof buffer)) > 0;) text.append(buffer, size_t(n));
    ::close(said[0]);
    EXPECT_NE(text.find("its changes can't be kept for later"), std::string::npos) << text;
    EXPECT_EQ(text.find("once that program lets go"), std::string::npos) << text;
    EXPECT_EQ(text.find("a process of its own saves it"), std::string::npos) << text;
}

}  // namespace
