#pragma once
// Another program that holds a file's lock (flock on "<file>.lock"), as one
// stopped in a debugger would: a child process that takes it and keeps it
// until it is let go or the test ends.
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace zrvtest {

class LockHolder {
public:
    explicit LockHolder(const std::filesystem::path& lock_path) {
        int held[2];
        if (::pipe(held) != 0) return;
        if (::pipe(release_) != 0) {
            ::close(held[0]);
            ::close(held[1]);
            return;
        }
        pid_ = ::fork();
        if (pid_ == 0) {
            ::prctl(PR_SET_PDEATHSIG, SIGKILL);
            const int fd = ::open(lock_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
            const bool ok = fd >= 0 && ::flock(fd, LOCK_EX) == 0 && ::write(held[1], "h", 1) == 1;
            char c = 0;
            if (ok) (void)!::read(release_[0], &c, 1);
            ::_exit(ok ? 0 : 1);
        }
        ::close(held[1]);
        ::close(release_[0]);
        char c = 0;
        held_ = pid_ > 0 && ::read(held[0], &c, 1) == 1;
        ::close(held[0]);
    }
    ~LockHolder() { let_go(); }
    LockHolder(const LockHolder&) = delete;
    LockHolder& operator=(const LockHolder&) = delete;

    // Whether the child holds the lock.
    bool held() const { return held_; }
    // The child lets go of the lock and ends.
    void let_go() {
        if (pid_ <= 0) return;
        (void)!::write(release_[1], "r", 1);
        ::close(release_[1]);
        ::waitpid(pid_, nullptr, 0);
        pid_ = -1;
        held_ = false;
    }

private:
    pid_t pid_ = -1;
    int release_[2] = {-1, -1};
    bool held_ = false;
};

// The processes blocked waiting for a lock in one reading of /proc/locks,
// each once: the lines of FLOCK waiters ("->") on the file `inode` names
// (lock_file_key).
inline std::vector<pid_t> lock_waiters_in(const std::string& locks, const std::string& inode) {
    std::vector<pid_t> waiters;
    std::istringstream lines(locks);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream fields(line);
        std::string number, arrow, kind, mode, access, pid, where;
        fields >> number >> arrow;
        if (arrow != "->") continue;
        fields >> kind >> mode >> access >> pid >> where;
        if (kind == "FLOCK" && where == inode) {
            waiters.push_back(pid_t(std::stol(pid)));
        }
    }
    std::sort(waiters.begin(), waiters.end());
    waiters.erase(std::unique(waiters.begin(), waiters.end()), waiters.end());
    return waiters;
}

// The file as /proc/locks names it, "maj:min:inode" (an inode number alone
// may be another file system's, where other tests wait on locks of their
// own); empty when there is no such file.
inline std::string lock_file_key(const std::filesystem::path& path) {
    struct stat st{};
    if (::stat(path.c_str(), &st) != 0) return {};
    char device[32];
    std::snprintf(device, sizeof device, "%02x:%02x:", unsigned(major(st.st_dev)), unsigned(minor(st.st_dev)));
    return device + std::to_string(st.st_ino);
}

inline std::string read_proc_locks() {
    std::ifstream locks("/proc/locks");
    std::ostringstream text;
    text << locks.rdbuf();
    return text.str();
}

// The processes blocked waiting for the lock on lock_path (as /proc/locks
// lists them, in pid order), none while nobody waits or no such file is
// there. The kernel hands the list out a page at a time, and one that
// changes between two pieces shows an entry twice or not at all: a
// reading is a sample, and the answer is the one three readings in a row
// give (or, if none do within a hundred, the last).
inline std::vector<pid_t> lock_waiters(const std::filesystem::path& lock_path,
                                       const std::function<std::string()>& read = read_proc_locks) {
    const std::string inode = lock_file_key(lock_path);
    if (inode.empty()) return {};
    std::vector<pid_t> last = lock_waiters_in(read(), inode);
    for (int same = 1, readings = 1; same < 3 && readings < 100; ++readings) {
        std::vector<pid_t> now = lock_waiters_in(read(), inode);
        same = now == last ? same + 1 : 1;
        last = std::move(now);
    }
    return last;
}

}  // namespace zrvtest
