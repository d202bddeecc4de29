// Many mod packages at the start: each stays open while its mod is, so the
// program takes all the open files the system grants. Runs of the mod test
// game's program under prlimit with 300 data-only packages.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "mod_game.h"
#include "mod_game_folder.h"

namespace {
namespace fs = std::filesystem;

constexpr int kPackages = 300;

std::string mod_id(int i) {
    char id[16];
    std::snprintf(id, sizeof id, "m%03d", i);
    return id;
}

class ModStartFileLimit : public mod_game::GameFolder {
protected:
    void SetUp() override {
        GameFolder::SetUp();
        if (HasFatalFailure()) return;
        for (int i = 0; i < kPackages; ++i) {
            write_zip(mods() / (mod_id(i) + ".zrm"), {{"mod.json", mod_game::manifest(mod_id(i))}});
        }
        // Off by default, so that only what mods.json says is loaded.
        enable({"m000", mod_id(kPackages - 1)});
        fs::create_directories(data() / "mod_config");
        std::ofstream(data() / "mod_config" / "m299.json") << R"({"mod_id": "m299", "storage": {}})";
    }

    fs::path data() const { return game_.dir() / "bin" / "zrv_data"; }

    child_program::RunResult run_with_limits(rlim_t soft, rlim_t hard) {
        game_.set_launcher({"/usr/bin/prlimit", "--nofile=" + std::to_string(soft) + ":" + std::to_string(hard), "--"});
        return game_.run({"--headless", "--seconds", "5"});
    }

    // Every file of the data folder with its bytes.
    std::map<fs::path, std::string> data_files() const {
        std::map<fs::path, std::string> files;
        for (const auto& entry : fs::recursive_directory_iterator(data())) {
            if (entry.is_regular_file()) files[fs::relative(entry.path(), data())] = bytes(entry.path());
        }
        return files;
    }
};

TEST_F(ModStartFileLimit, EveryPackageOpensPastALowSoftLimit) {
    struct rlimit limit{};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &limit), 0);
    if (limit.rlim_max != RLIM_INFINITY && limit.rlim_max < 2 * kPackages) {
        GTEST_SKIP() << "the hard limit of open files here is " << limit.rlim_max;
    }
    const child_program::RunResult r = run_with_limits(256, limit.rlim_max);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out.find("Error opening mod"), std::string::npos) << r.out;
    EXPECT_EQ(r.err.find("[config]"), std::string::npos) << r.err;
    for (const char* line : {"Loading mod m000\n", "Loading mod m299\n", "[game] entry\n"}) {
        EXPECT_NE(r.out.find(line), std::string::npos) << line << r.out << r.err;
    }
}

// More packages than the hard limit lets the program keep open: the start
// says why and fails, and nothing in the data folder changes.
TEST_F(ModStartFileLimit, TooFewForThePackagesStopsTheStartAndChangesNothing) {
    const std::map<fs::path, std::string> before = data_files();
    ASSERT_TRUE(before.count("mods.json"));
    const child_program::RunResult r = run_with_limits(256, 256);
    EXPECT_NE(r.status, 0) << r.out << r.err;
    EXPECT_NE(r.err.find("Can't start: "), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(": Too many open files"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("may keep 256 files open at once"), std::string::npos) << r.err;
    EXPECT_EQ(r.out.find("[game] entry"), std::string::npos) << r.out;
    EXPECT_EQ(r.err.find("Error opening stored ROM"), std::string::npos) << r.err;
    EXPECT_EQ(data_files(), before);
}

// Packages that can't be opened for each passing cause (a preloaded shim
// fails their opens): the start's line names the cause and gives its own
// remedy, none of another cause's.
TEST_F(ModStartFileLimit, EachCauseOfUnopenedPackagesGetsItsOwnRemedy) {
    struct Cause {
        int error;
        const char* remedy;
    };
    const Cause causes[] = {
        {EMFILE, "raise the limit of open files (ulimit -Hn)"},
        {ENFILE, "The system as a whole has no open files left: close other programs, or raise the system's limit "
                 "(fs.file-max), then start again."},
        {ENOMEM, "The system is out of memory: close other programs, then start again."},
    };
    const std::map<fs::path, std::string> before = data_files();
    const char* asan = std::getenv("ASAN_OPTIONS");
    for (const Cause& cause : causes) {
        SCOPED_TRACE(std::strerror(cause.error));
        const child_program::RunResult r =
            game_.run({"--headless", "--seconds", "5"},
                      {"LD_PRELOAD=" ZRV_TEST_PACKAGE_OPEN_ERROR, "PACKAGE_OPEN_ERRNO=" + std::to_string(cause.error),
                       std::string("ASAN_OPTIONS=") + (asan != nullptr ? std::string(asan) + ":" : "") +
                           "verify_asan_link_order=0"});
        EXPECT_EQ(r.status, 1) << r.out << r.err;
        EXPECT_NE(r.err.find(std::string(".zrm: ") + std::strerror(cause.error) + ", and "), std::string::npos)
            << r.err;
        for (const Cause& other : causes) {
            EXPECT_EQ(r.err.find(other.remedy) != std::string::npos, &other == &cause) << other.remedy << "\n"
                                                                                        << r.err;
        }
        EXPECT_EQ(data_files(), before);
    }
}

}  // namespace
