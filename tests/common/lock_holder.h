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

#include <cstdio>
#include <filesystem>
#include <fstream>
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

// The processes blocked waiting for the lock on lock_path (as /proc/locks
// lists them), none while nobody waits or no such file is there.
inline std::vector<pid_t> lock_waiters(const std::filesystem::path& lock_path) {
    std::vector<pid_t> waiters;
    struct stat st{};
    if (::stat(lock_path.c_str(), &st) != 0) return waiters;
    // "maj:min:inode" as the kernel prints it: an inode number alone may be
    // another file system's, where other tests wait on locks of their own.
    char device[32];
    std::snprintf(device, sizeof device, "%02x:%02x:", unsigned(major(st.st_dev)), unsigned(minor(st.st_dev)));
    const std::string inode = device + std::to_string(st.st_ino);
    std::ifstream locks("/proc/locks");
    for (std::string line; std::getline(locks, line);) {
        std::istringstream fields(line);
        std::string number, arrow, kind, mode, access, pid, where;
        fields >> number >> arrow;
        if (arrow != "->") continue;
        fields >> kind >> mode >> access >> pid >> where;
        if (kind == "FLOCK" && where == inode) {
            waiters.push_back(pid_t(std::stol(pid)));
        }
    }
    return waiters;
}

}  // namespace zrvtest
