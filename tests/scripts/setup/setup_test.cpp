// The set-up's package step beside another package manager, and the first
// lines a set-up prints. apt-get is a stand-in on PATH that answers as apt
// does: without a lock timeout it fails at once with "Could not get lock"
// (status 100) while the lock is held; with DPkg::Lock::Timeout an install
// waits for it and an update (which takes the lists lock with no timeout)
// still fails at once.
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

namespace fs = std::filesystem;

namespace {

struct Folder {
    fs::path path;
    Folder() {
        std::string name = (fs::temp_directory_path() / "zrv-setup-XXXXXX").string();
        path = mkdtemp(name.data());
    }
    ~Folder() {
        std::error_code ec;
        fs::remove_all(path, ec);
    }
};

std::string read_file(const fs::path& p) {
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void write_file(const fs::path& p, const std::string& text) {
    std::ofstream(p) << text;
}

// A stand-in apt-get over one lock file: "update" takes it with no wait,
// "install" waits as long as -o DPkg::Lock::Timeout=N gives (0 without it).
void write_fake_apt(const fs::path& bin, const fs::path& lock, const fs::path& log) {
    fs::create_directories(bin);
    write_file(bin / "apt-get",
               "#!/bin/sh\n"
               "wait=0\n"
               "for a in \"$@\"; do case \"$a\" in DPkg::Lock::Timeout=*) wait=\"${a#*=}\" ;; esac; done\n"
               "for a in \"$@\"; do case \"$a\" in update) wait=0 ;; esac; done\n"
               "echo try >>'" + log.string() + ".tries'\n"
               "exec 9>'" + lock.string() + "'\n"
               "if ! flock -w \"$wait\" 9; then\n"
               "  echo \"E: Could not get lock " + lock.string() + ". It is held by process 1 (apt-get)\" >&2\n"
               "  exit 100\n"
               "fi\n"
               "echo \"$*\" >>'" + log.string() + "'\n");
    fs::permissions(bin / "apt-get", fs::perms::owner_all);
}

struct SetupRun {
    int status = -1;
    std::string out;
};

// Runs a bash snippet with the set-up's functions sourced, the stand-ins of
// `bin` first on PATH; `while_running` is called until the snippet ends.
template <typename Poll>
SetupRun run_setup(const std::string& snippet, const fs::path& bin, const fs::path& out_file, Poll while_running) {
    const std::string script = "source '" ZRV_SOURCE_DIR "/scripts/lib.sh'; " + snippet;
    const pid_t child = fork();
    if (child == 0) {
        const int fd = open(out_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(fd, 1);
        dup2(fd, 2);
        const std::string path = bin.string() + ":" + getenv("PATH");
        setenv("PATH", path.c_str(), 1);
        execlp("bash", "bash", "-c", script.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    while (waitpid(child, &status, WNOHANG) == 0) {
        while_running();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    SetupRun r;
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    r.out = read_file(out_file);
    return r;
}

SetupRun run_setup(const std::string& snippet, const fs::path& bin, const fs::path& out_file) {
    return run_setup(snippet, bin, out_file, [] {});
}

int tries(const fs::path& log) {
    const std::string text = read_file(log.string() + ".tries");
    return static_cast<int>(std::count(text.begin(), text.end(), '\n'));
}

int hold(const fs::path& lock) {
    const int fd = open(lock.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd >= 0 && flock(fd, LOCK_EX) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

}  // namespace

// Both package steps wait while another package manager holds the lock and
// go on once it lets go, and say once, as the wait starts, that they wait
// and for how long at most; without the wait the update failed at once with
// status 100, and an install waited inside apt, printing nothing.
TEST(SetUp, PackageStepsWaitForAnotherPackageManagersLockAndSaySo) {
    for (const std::string step : {"update -qq", "install -y -qq --no-install-recommends libfoo-dev"}) {
        SCOPED_TRACE(step);
        Folder dir;
        const fs::path lock = dir.path / "lock", log = dir.path / "apt.log", out = dir.path / "out";
        write_fake_apt(dir.path / "bin", lock, log);
        int held = hold(lock);
        ASSERT_GE(held, 0);
        // The holder lets go once the step has met the lock a few times: an
        // install waits inside apt from its second try, an update comes back
        // every two seconds.
        const int met = step.rfind("update", 0) == 0 ? 4 : 2;
        const SetupRun r = run_setup("ZRV_APT_LOCK_TIMEOUT=120 zrv_apt " + step, dir.path / "bin", out, [&] {
            if (held >= 0 && tries(log) >= met) {
                close(held);
                held = -1;
            }
        });
        if (held >= 0) close(held);
        EXPECT_EQ(r.status, 0) << r.out;
        const std::string said = "[setup] waiting for another package manager, at most 120 s: Could not get lock " +
                                 lock.string() + ". It is held by process 1 (apt-get)\n";
        EXPECT_EQ(r.out, said);
        // The try that got the lock was given what was left of the 120 s.
        const std::string done = read_file(log), option = "-o DPkg::Lock::Timeout=";
        ASSERT_EQ(done.rfind(option, 0), 0u) << done;
        const int left = std::atoi(done.c_str() + option.size());
        EXPECT_TRUE(left > 100 && left <= 120) << done;
        EXPECT_EQ(done.substr(done.find(' ', option.size()) + 1), step + "\n");
    }
}

// With no other package manager the step runs once, without a word.
TEST(SetUp, AFreeLockIsTakenAtOnceInSilence) {
    Folder dir;
    const fs::path lock = dir.path / "lock", log = dir.path / "apt.log", out = dir.path / "out";
    write_fake_apt(dir.path / "bin", lock, log);
    const SetupRun r = run_setup("zrv_apt install -y -qq libfoo-dev", dir.path / "bin", out);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(tries(log), 1);
}

// A lock that stays held past the timeout still fails the step with apt's
// own message and status.
TEST(SetUp, ALockHeldPastTheTimeoutFailsWithAptsMessage) {
    Folder dir;
    const fs::path lock = dir.path / "lock", log = dir.path / "apt.log", out = dir.path / "out";
    write_fake_apt(dir.path / "bin", lock, log);
    const int held = hold(lock);
    ASSERT_GE(held, 0);
    const SetupRun r = run_setup("ZRV_APT_LOCK_TIMEOUT=2 zrv_apt update -qq", dir.path / "bin", out);
    close(held);
    EXPECT_EQ(r.status, 100);
    EXPECT_NE(r.out.find("E: Could not get lock"), std::string::npos) << r.out;
    EXPECT_FALSE(fs::exists(log));
}

// Stand-ins for a machine that has none of the packages: dpkg-query knows
// none, sudo runs its command, and apt-get prints a line per package as
// dpkg does (sixty of them), failing the install when asked.
void write_fresh_machine(const fs::path& bin, bool install_fails) {
    fs::create_directories(bin);
    write_file(bin / "dpkg-query", "#!/bin/sh\nexit 1\n");
    write_file(bin / "sudo", "#!/bin/sh\nexec \"$@\"\n");
    write_file(bin / "apt-get",
               std::string("#!/bin/sh\n"
                           "case \"$*\" in *install*) ;; *) exit 0 ;; esac\n"
                           "i=1; while [ $i -le 60 ]; do echo \"Setting up package-$i ...\"; i=$((i + 1)); done\n") +
                   (install_fails ? "echo 'E: Sub-process /usr/bin/dpkg returned an error code (1)' >&2; exit 100\n" : ""));
    for (const char* name : {"dpkg-query", "sudo", "apt-get"}) fs::permissions(bin / name, fs::perms::owner_all);
}

// A fresh machine's package step says what it installs and that it is done,
// one line each; the package manager's lines go to the log. A failed step
// shows the log's last lines and ends with apt's status.
TEST(SetUp, ThePackageStepSaysOneLineAndKeepsTheRestInItsLog) {
    for (const bool fails : {false, true}) {
        SCOPED_TRACE(fails ? "failing" : "passing");
        Folder dir;
        const fs::path log = dir.path / "build" / "setup-packages.log", out = dir.path / "out";
        write_fresh_machine(dir.path / "bin", fails);
        const SetupRun r = run_setup("ZRV_SETUP_LOG='" + log.string() + "' zrv_install_packages", dir.path / "bin", out);
        const std::string kept = read_file(log);
        EXPECT_NE(kept.find("Setting up package-1 ...\nSetting up package-2 ...\n"), std::string::npos) << kept;
        std::istringstream lines(r.out);
        std::string first;
        std::getline(lines, first);
        EXPECT_EQ(first.rfind("[setup] installing: ", 0), 0u) << r.out;
        EXPECT_NE(first.find(" cmake"), std::string::npos) << first;
        const std::string rest = r.out.substr(std::min(r.out.size(), first.size() + 1));
        if (!fails) {
            EXPECT_EQ(r.status, 0) << r.out;
            EXPECT_EQ(rest, "[setup] done (the package manager's output is in " + log.string() + ")\n");
            continue;
        }
        EXPECT_EQ(r.status, 100) << r.out;
        std::string last;
        for (int i = 42; i <= 60; ++i) last += "Setting up package-" + std::to_string(i) + " ...\n";
        EXPECT_EQ(rest, "[setup] the package step failed (status 100); the last lines of " + log.string() + ":\n" +
                            last + "E: Sub-process /usr/bin/dpkg returned an error code (1)\n");
    }
}

// The names check says nothing where its texts are absent (a clone has none
// beside it), and names a folder that ZRV_DESIGN_TEXTS gives but that is not
// there; both pass.
TEST(SetUp, TheNamesCheckIsSilentWithoutItsTexts) {
    Folder dir;
    const fs::path out = dir.path / "out";
    const SetupRun absent = run_setup("unset ZRV_DESIGN_TEXTS; cp -r '" ZRV_SOURCE_DIR "/scripts' '" + dir.path.string() +
                                     "/'; '" + dir.path.string() + "/scripts/check-game-names'",
                                 dir.path / "bin", out);
    EXPECT_EQ(absent.status, 0);
    EXPECT_EQ(absent.out, "");
    const SetupRun named = run_setup("ZRV_DESIGN_TEXTS='" + (dir.path / "none").string() + "' '" ZRV_SOURCE_DIR
                                "/scripts/check-game-names'",
                                dir.path / "bin", out);
    EXPECT_EQ(named.status, 0);
    EXPECT_NE(named.out.find("no design texts at " + (dir.path / "none").string()), std::string::npos) << named.out;
}
