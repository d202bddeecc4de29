// The locks of files that programs share ("<file>.lock" beside each), and
// the saves left to threads of their own while another program holds one
// (kept in journals meanwhile, which at the end a process of their own
// writes).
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
#include <cstdlib>
#include <exception>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "platform/files.h"
#include "platform/new_file.h"
#include "platform/process.h"

namespace zrv {
namespace fs = std::filesystem;

using platform::retry_interrupted;

namespace {

// A save on its caller's thread waits this long for another program to let
// go of the file's lock, a save holding it for milliseconds; then it is left
// to a thread of its own, so that the window never waits on another program.
constexpr auto kLockWait = std::chrono::milliseconds(100);
// Once the program ends, a save waits this long for the lock before it is
// left to its journal.
constexpr auto kEndWait = std::chrono::seconds(2);
// After a write this program takes the file's lock again only this much
// later, so that another program blocked on it has it first; the next save
// gathers what changes meanwhile.
constexpr auto kRelockPause = std::chrono::milliseconds(5);

using Clock = std::chrono::steady_clock;

// The saves of one file. A file is served while a save of it runs or one
// waits; the one that waits stands for every save made since the last write.
struct FileSaves {
    std::function<bool()> waiting;
    SaveJournal waiting_journal;
    uint64_t waiting_id = 0;
    // The last save that ran (or that was handed on) and what it returned.
    uint64_t done_id = 0;
    bool done_result = true;
    bool served = false;
    bool running = false;
    bool threaded = false;
    // Another program held the lock when this one last tried: a save then
    // doesn't wait on its caller's thread.
    bool held_elsewhere = false;
    bool said_waiting = false;
    // The waiting save's journal is written: only then is the wait told.
    bool journal_kept = false;
    // Left to a journal at the end: so is every later save of the file,
    // after the one before.
    bool handed = false;
    Clock::time_point quiet_until;
    // The process whose write set the pause: a forked child, another
    // program, takes no pause of its parent's (nor a thread for it).
    pid_t quiet_pid = 0;
};

struct DeferredSaves {
    std::mutex mutex;
    std::condition_variable changed;
    std::map<fs::path, FileSaves> files;
    uint64_t last_id = 0;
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

Taken try_lock(const fs::path& lock_path, int fd, bool wait) {
    if (retry_interrupted([&] { return ::flock(fd, wait ? LOCK_EX : LOCK_EX | LOCK_NB); }) == 0) {
        return Taken::Locked;
    }
    if (errno == EWOULDBLOCK && !wait) return Taken::Busy;
    say_unlocked_once(lock_path, std::strerror(errno));
    return Taken::Unlockable;
}

// Runs update holding path's lock, blocked in the kernel until it is had,
// or without it where none can be had.
bool run_locked(const fs::path& path, const std::function<bool()>& update) {
    const fs::path lock_path = platform::fitted_sibling(path, ".lock");
    LockFile lock;
    open_lock_file(lock_path, lock);
    if (lock.fd >= 0) try_lock(lock_path, lock.fd, true);
    try {
        return update();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "[files] Couldn't save %s: %s\n", path.c_str(), e.what());
    }
    return false;
}

struct JournalHelper {
    std::mutex mutex;
    fs::path program;
};

JournalHelper& journal_helper_setting() {
    static JournalHelper* helper = new JournalHelper;
    return *helper;
}

// A save handed on: its file, and how to keep it in a journal.
struct Handed {
    fs::path path;
    SaveJournal journal;
};

// Keeps the journal of a save that waits for another program's lock
// current, so that no end of this program loses it; whether it is written
// (without a journal, the save waits in memory). Without the mutex.
bool keep_journal(const fs::path& path, const SaveJournal& journal) {
    if (!journal) return true;
    try {
        return journal.keep();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "[files] Couldn't save %s: %s\n", path.c_str(), e.what());
    }
    return false;
}

// Saves that can't wait here for their locks (the program ends, or no
// thread can be had) go to their journals, and a process started fresh
// writes each file's journal once its lock is free: nothing is written over
// a file without its lock, this program does not wait for another, and
// what the process can't write stays for the next program that saves the
// file.
void hand_to_journals(const std::vector<Handed>& saves, bool ending) {
    std::vector<std::string> journaled;
    for (const Handed& save : saves) {
        bool kept = false;
        if (save.journal) {
            try {
                kept = save.journal.hand_on();
            } catch (const std::exception& e) {
                std::fprintf(stderr, "[files] Couldn't save %s: %s\n", save.path.c_str(), e.what());
            }
        } else {
            std::fprintf(stderr, "[files] Couldn't save %s: it %s locked by another program%s\n", save.path.c_str(),
                         ending ? "stayed" : "is", ending ? " until this one ended" : "");
        }
        if (kept) journaled.push_back(save.path.string());
    }
    if (journaled.empty()) return;
    std::string why;
    const bool started = platform::start_detached_program(journal_helper().string(), journaled, &why);
    for (const std::string& path : journaled) {
        if (started) {
            std::fprintf(stderr, "[files] %s %s locked by another program%s: a process of its own saves it once "
                                 "that program lets go\n",
                         path.c_str(), ending ? "stayed" : "is", ending ? " until this one ended" : "");
        } else {
            std::fprintf(stderr, "[files] Couldn't save %s for now: it %s locked by another program%s, and no "
                                 "process can be started to wait for it (%s: %s); its changes are kept beside it "
                                 "and written by the next program that saves it\n",
                         path.c_str(), ending ? "stayed" : "is", ending ? " until this one ended" : "",
                         journal_helper().c_str(), why.c_str());
        }
    }
}

// Under the mutex: the waiting save of a file, handed on.
Handed take_waiting(const fs::path& path, FileSaves& file) {
    Handed handed{path, std::move(file.waiting_journal)};
    file.waiting = nullptr;
    file.waiting_journal = {};
    file.done_id = file.waiting_id;
    file.done_result = true;
    return handed;
}

// Hands on what waits for the locks of the files, once per file, and waits
// for the saves that hold one. Under the mutex, which it lets go meanwhile.
void hand_on_waiting(DeferredSaves& saves, std::unique_lock<std::mutex>& guard) {
    std::vector<Handed> handed;
    for (auto& [path, file] : saves.files) {
        if (file.waiting) {
            handed.push_back(take_waiting(path, file));
            file.handed = true;
        }
    }
    saves.changed.notify_all();
    saves.changed.wait(guard, [&] {
        for (const auto& entry : saves.files) {
            if (entry.second.running) return false;
        }
        return true;
    });
    guard.unlock();
    hand_to_journals(handed, true);
    guard.lock();
}

// The thread of a file that waits for its lock, blocked in the kernel, and
// then writes the save that waits by then; again while one waits.
void serve_file(const fs::path& path, bool own_thread) {
    DeferredSaves& saves = deferred_saves();
    const fs::path lock_path = platform::fitted_sibling(path, ".lock");
    std::unique_lock guard(saves.mutex);
    FileSaves& file = saves.files[path];
    while (file.waiting) {
        const Clock::time_point quiet_until = file.quiet_until;
        guard.unlock();
        std::this_thread::sleep_until(quiet_until);
        LockFile lock;
        open_lock_file(lock_path, lock);
        Taken taken = Taken::Unlockable;
        if (lock.fd >= 0 && own_thread) {
            taken = try_lock(lock_path, lock.fd, false);
            if (taken == Taken::Busy) {
                guard.lock();
                const SaveJournal journal = file.waiting_journal;
                guard.unlock();
                const bool kept = keep_journal(path, journal);
                guard.lock();
                file.held_elsewhere = true;
                file.journal_kept = kept;
                saves.changed.notify_all();
                guard.unlock();
                taken = try_lock(lock_path, lock.fd, true);
            }
        } else if (lock.fd >= 0) {
            // No thread to be had: the caller waits, but no longer than the end's wait.
            for (const auto until = Clock::now() + kEndWait;
                 (taken = try_lock(lock_path, lock.fd, false)) == Taken::Busy && Clock::now() < until;) {
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
        }
        guard.lock();
        if (taken == Taken::Busy) {
            const Handed handed = take_waiting(path, file);
            file.served = false;
            file.threaded = false;
            saves.changed.notify_all();
            guard.unlock();
            hand_to_journals({handed}, false);
            return;
        }
        file.held_elsewhere = false;
        if (!file.waiting) break;  // handed on at the end
        const uint64_t id = file.waiting_id;
        std::function<bool()> update = std::move(file.waiting);
        file.waiting = nullptr;
        file.waiting_journal = {};
        file.running = true;
        guard.unlock();
        bool result = false;
        try {
            result = update();
        } catch (const std::exception& e) {
            std::fprintf(stderr, "[files] Couldn't save %s: %s\n", path.c_str(), e.what());
        }
        lock.release();
        guard.lock();
        file.running = false;
        file.done_id = id;
        file.done_result = result;
        file.quiet_until = Clock::now() + kRelockPause;
        file.quiet_pid = ::getpid();
        saves.changed.notify_all();
    }
    file.served = false;
    file.threaded = false;
    file.said_waiting = false;
    file.journal_kept = false;
    saves.changed.notify_all();
}

// Under the mutex: a thread for a file that has none.
void start_serving(const fs::path& path, FileSaves& file, std::unique_lock<std::mutex>& guard) {
    if (file.threaded) return;
    file.threaded = true;
    try {
        std::thread(serve_file, path, true).detach();
    } catch (const std::system_error&) {
        guard.unlock();
        serve_file(path, false);
        guard.lock();
    }
}

}  // namespace

bool with_file_lock(const fs::path& path, std::function<bool()> update, SaveJournal journal) {
    DeferredSaves& saves = deferred_saves();
    std::unique_lock guard(saves.mutex);
    FileSaves& file = saves.files[path];
    const uint64_t id = ++saves.last_id;
    const bool journaled = bool(journal);
    const bool held = file.held_elsewhere;
    if (file.handed) {
        guard.unlock();
        hand_to_journals({{path, std::move(journal)}}, true);
        return true;
    }
    // A save left waiting for another program's lock is in its journal
    // before this returns; one that finds the lock free writes none.
    SaveJournal keep;
    // At the end the pause would only delay this program: it saves no more.
    if (!file.served && (saves.ending || Clock::now() >= file.quiet_until || file.quiet_pid != ::getpid())) {
        // In flight from here: the end waits for it.
        file.served = true;
        file.running = true;
        guard.unlock();
        const fs::path lock_path = platform::fitted_sibling(path, ".lock");
        LockFile lock;
        open_lock_file(lock_path, lock);
        const Taken taken = lock.fd >= 0 ? try_lock(lock_path, lock.fd, false) : Taken::Unlockable;
        std::optional<bool> result;
        std::exception_ptr thrown;
        if (taken != Taken::Busy) {
            try {
                result = update();
            } catch (...) {
                thrown = std::current_exception();
            }
        }
        lock.release();
        guard.lock();
        file.running = false;
        saves.changed.notify_all();
        if (result || thrown) {
            file.quiet_until = Clock::now() + kRelockPause;
            file.quiet_pid = ::getpid();
            // A save another thread made meanwhile waits for the pause.
            file.served = file.waiting != nullptr || file.threaded;
            if (file.served) start_serving(path, file, guard);
            if (thrown) std::rethrow_exception(thrown);
            return *result;
        }
        file.held_elsewhere = true;
        keep = journal;
        if (!file.waiting) {
            // Else a save another thread made meanwhile holds this one's changes.
            file.waiting = std::move(update);
            file.waiting_journal = std::move(journal);
            file.waiting_id = id;
        }
    } else {
        if (held) keep = journal;
        if (file.waiting) file.done_id = file.waiting_id;  // taken over by this one
        file.waiting = std::move(update);
        file.waiting_journal = std::move(journal);
        file.waiting_id = id;
        file.served = true;
    }
    start_serving(path, file, guard);
    if (keep) {
        guard.unlock();
        const bool kept = keep_journal(path, keep);
        guard.lock();
        file.journal_kept = kept;
    }
    const auto written = [&] { return file.done_id >= id; };
    if (saves.ending) {
        saves.changed.wait_until(guard, saves.end_by, written);
    } else if (!held) {
        // Until another program is found holding the lock, only this
        // program's own pause and write stand before this save: it waits for
        // them as for a write of its own. Another program's lock it waits
        // for a short while; while one holds it, later saves return at once.
        const Clock::time_point until = Clock::now() + kLockWait;
        saves.changed.wait(guard, [&] { return written() || file.held_elsewhere; });
        saves.changed.wait_until(guard, until, written);
    }
    if (file.done_id == id) return file.done_result;
    if (file.done_id > id) return true;
    if (saves.ending && Clock::now() >= saves.end_by) {
        if (file.waiting) {
            const Handed handed = take_waiting(path, file);
            file.handed = true;
            guard.unlock();
            hand_to_journals({handed}, true);
        }
        return true;
    }
    if (!file.said_waiting && (file.journal_kept || !journaled)) {
        file.said_waiting = true;
        std::fprintf(stderr, "[files] %s is locked by another program: saving it once that program lets go\n",
                     path.c_str());
    }
    return true;
}

bool with_file_lock_waiting(const fs::path& path, const std::function<bool()>& update) {
    return run_locked(path, update);
}

std::optional<bool> with_free_file_lock(const fs::path& path, const std::function<bool()>& update) {
    const fs::path lock_path = platform::fitted_sibling(path, ".lock");
    LockFile lock;
    open_lock_file(lock_path, lock);
    if (lock.fd >= 0 && try_lock(lock_path, lock.fd, false) == Taken::Busy) return std::nullopt;
    return update();
}

void set_journal_helper(const fs::path& program) {
    JournalHelper& helper = journal_helper_setting();
    std::lock_guard guard(helper.mutex);
    helper.program = program;
}

fs::path journal_helper() {
    JournalHelper& helper = journal_helper_setting();
    std::lock_guard guard(helper.mutex);
    if (helper.program.empty()) {
        std::error_code error;
        const fs::path self = fs::read_symlink("/proc/self/exe", error);
        helper.program = (error ? fs::path() : self.parent_path()) / "zrv-journal";
    }
    return helper.program;
}

void finish_deferred_saves() {
    DeferredSaves& saves = deferred_saves();
    std::unique_lock guard(saves.mutex);
    if (!saves.ending) {
        saves.ending = true;
        saves.end_by = Clock::now() + kEndWait;
    }
    saves.changed.wait_until(guard, saves.end_by, [&] {
        for (const auto& entry : saves.files) {
            if (entry.second.served) return false;
        }
        return true;
    });
    hand_on_waiting(saves, guard);
}

}  // namespace zrv
