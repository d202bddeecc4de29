// The locks of files that programs share ("<file>.lock" beside each), and
// the saves left to threads of their own while another program holds one.
#include "zrv/files.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <deque>
#include <exception>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <system_error>
#include <thread>

#include "platform/files.h"
#include "platform/new_file.h"

namespace zrv {
namespace fs = std::filesystem;

using platform::retry_interrupted;

namespace {

// A save on its caller's thread waits this long for another program to let
// go of the file's lock, a save holding it for milliseconds; then it is left
// to a thread of its own, so that the window never waits on another program.
constexpr auto kLockWait = std::chrono::milliseconds(100);
// Once the program ends, a save waits this long for the lock before it is
// written without it.
constexpr auto kEndWait = std::chrono::seconds(2);

using Clock = std::chrono::steady_clock;

// Saves left to threads, oldest first, by the path of their file. A path is
// listed while its thread runs; the saves of a listed path all queue there,
// so they reach the file in the order they were made.
struct DeferredSaves {
    std::mutex mutex;
    std::condition_variable done;
    std::map<fs::path, std::deque<std::function<bool()>>> queued;
    size_t threads = 0;
    bool ending = false;
    Clock::time_point end_by;
};

DeferredSaves& deferred_saves() {
    // Never destroyed: a save may still be made while the program ends.
    static DeferredSaves* saves = new DeferredSaves;
    return *saves;
}

// One line per lock file that can't be had, the first time.
void say_unlocked_once(const fs::path& lock_path, const std::string& why) {
    static std::mutex mutex;
    static std::set<fs::path>* said = new std::set<fs::path>;
    {
        std::lock_guard guard(mutex);
        if (!said->insert(lock_path).second) return;
    }
    std::fprintf(stderr, "[files] Can't lock %s (%s): saving without the lock, so a save another program makes at "
                         "the same moment may be lost\n",
                 lock_path.c_str(), why.c_str());
}

const char* what_stands(const struct stat& st) {
    if (S_ISLNK(st.st_mode)) return "a link is there";
    if (S_ISDIR(st.st_mode)) return "a folder is there";
    if (S_ISFIFO(st.st_mode)) return "a FIFO is there";
    return "it is not a regular file";
}

struct LockFile {
    int fd = -1;
    LockFile() = default;
    LockFile(const LockFile&) = delete;
    LockFile& operator=(const LockFile&) = delete;
    ~LockFile() { release(); }
    void release() {
        if (fd >= 0) ::close(fd);
        fd = -1;
    }
};

// Opens the lock file, a regular file at its name or a new one; nothing else
// that stands there is followed or waited on. flock needs only a read
// descriptor, so a lock file that this program may not write (another
// user's, an immutable one) still serves. Without one, says so once, unless
// nothing is there.
void open_lock_file(const fs::path& lock_path, LockFile& lock) {
    constexpr int kFlags = O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    lock.fd = retry_interrupted([&] { return ::open(lock_path.c_str(), O_RDWR | O_CREAT | kFlags, 0666); });
    if (lock.fd < 0 && (errno == EACCES || errno == EPERM || errno == EROFS)) {
        lock.fd = retry_interrupted([&] { return ::open(lock_path.c_str(), O_RDONLY | kFlags); });
    }
    const int error = errno;
    struct stat st{};
    if (lock.fd >= 0) {
        if (::fstat(lock.fd, &st) == 0 && S_ISREG(st.st_mode)) return;
        lock.release();
        say_unlocked_once(lock_path, what_stands(st));
    } else if (::lstat(lock_path.c_str(), &st) != 0) {
        // Nothing there and none can be made: the folder refuses the save's
        // own files too, and the save says so.
    } else if (!S_ISREG(st.st_mode)) {
        say_unlocked_once(lock_path, what_stands(st));
    } else {
        say_unlocked_once(lock_path, std::strerror(error));
    }
}

enum class Taken { Locked, Busy, Unlockable };

// Tries the lock every step until it is had or stop() says to give up.
template <typename Stop>
Taken take_lock(const fs::path& lock_path, int fd, std::chrono::milliseconds step, Stop stop) {
    for (;;) {
        if (retry_interrupted([&] { return ::flock(fd, LOCK_EX | LOCK_NB); }) == 0) return Taken::Locked;
        if (errno != EWOULDBLOCK) {
            say_unlocked_once(lock_path, std::strerror(errno));
            return Taken::Unlockable;
        }
        if (stop()) return Taken::Busy;
        std::this_thread::sleep_for(step);
    }
}

// The saves of a listed path, one after another, each once it has the lock;
// at the program's end, without it after the wait.
void run_deferred_saves(const fs::path& path) {
    DeferredSaves& saves = deferred_saves();
    const fs::path lock_path = platform::fitted_sibling(path, ".lock");
    for (;;) {
        std::function<bool()> update;
        {
            std::lock_guard guard(saves.mutex);
            auto it = saves.queued.find(path);
            if (it->second.empty()) {
                saves.queued.erase(it);
                saves.threads--;
                saves.done.notify_all();
                return;
            }
            update = std::move(it->second.front());
            it->second.pop_front();
        }
        LockFile lock;
        open_lock_file(lock_path, lock);
        if (lock.fd >= 0 && take_lock(lock_path, lock.fd, std::chrono::milliseconds(20), [&] {
                std::lock_guard guard(saves.mutex);
                return saves.ending && Clock::now() >= saves.end_by;
            }) == Taken::Busy) {
            std::fprintf(stderr, "[files] %s stayed locked by another program until this one ended: saving it "
                                 "without the lock\n",
                         path.c_str());
        }
        try {
            update();
        } catch (const std::exception& e) {
            std::fprintf(stderr, "[files] Couldn't save %s: %s\n", path.c_str(), e.what());
        }
    }
}

// Queues update behind the saves of a listed path; false when it is not
// listed.
bool queue_behind(const fs::path& path, std::function<bool()>& update) {
    DeferredSaves& saves = deferred_saves();
    std::lock_guard guard(saves.mutex);
    auto it = saves.queued.find(path);
    if (it == saves.queued.end()) return false;
    it->second.push_back(std::move(update));
    return true;
}

}  // namespace

bool with_file_lock(const fs::path& path, std::function<bool()> update) {
    if (queue_behind(path, update)) return true;
    const fs::path lock_path = platform::fitted_sibling(path, ".lock");
    LockFile lock;
    open_lock_file(lock_path, lock);
    if (lock.fd < 0) return update();
    DeferredSaves& saves = deferred_saves();
    bool ending = false;
    {
        std::lock_guard guard(saves.mutex);
        ending = saves.ending;
    }
    const Clock::time_point until = Clock::now() + (ending ? Clock::duration(kEndWait) : kLockWait);
    const Taken taken = take_lock(lock_path, lock.fd, std::chrono::milliseconds(1),
                                  [&] { return Clock::now() >= until; });
    if (taken == Taken::Locked) {
        // A save of this path that another thread left to a thread meanwhile
        // goes first.
        if (queue_behind(path, update)) return true;
        return update();
    }
    if (taken == Taken::Unlockable) return update();
    if (ending) {
        std::fprintf(stderr, "[files] %s stayed locked by another program until this one ended: saving it without "
                             "the lock\n",
                     path.c_str());
        return update();
    }
    lock.release();
    {
        std::lock_guard guard(saves.mutex);
        auto [it, fresh] = saves.queued.try_emplace(path);
        it->second.push_back(std::move(update));
        if (!fresh) return true;
        saves.threads++;
    }
    std::fprintf(stderr, "[files] %s is locked by another program: saving it once that program lets go\n",
                 path.c_str());
    try {
        std::thread(run_deferred_saves, path).detach();
    } catch (const std::system_error&) {
        // No thread to be had: the save waits here after all.
        run_deferred_saves(path);
    }
    return true;
}

void finish_deferred_saves() {
    DeferredSaves& saves = deferred_saves();
    std::unique_lock guard(saves.mutex);
    if (!saves.ending) {
        saves.ending = true;
        saves.end_by = Clock::now() + kEndWait;
    }
    saves.done.wait(guard, [&] { return saves.threads == 0; });
}

}  // namespace zrv
