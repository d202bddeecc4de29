#include "platform/dialog_thread.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace platform {
namespace {

// Never destroyed: a thread started after the last finish may still wait
// on it while the program's statics go.
struct Job {
    std::function<void()> run;
    std::function<void()> dropped;
    // A dropped job's handler: no later close drops it.
    bool told = false;
};

struct DialogThread {
    std::mutex mutex;
    std::condition_variable changed;
    std::deque<Job> jobs;
    std::thread thread;
    // The thread serving now is the one started at this generation; a finish
    // moves it on, and the thread that sees it ends.
    uint64_t generation = 0;
    bool started = false;
    bool busy = false;
    uint64_t closes = 0;
};

DialogThread& dialog_thread() {
    static DialogThread* thread = new DialogThread;
    return *thread;
}

// The close count its job began at, on the dialog thread; elsewhere none.
thread_local bool on_dialog_thread = false;
thread_local uint64_t job_closes = 0;

void serve(uint64_t generation) {
    DialogThread& d = dialog_thread();
    on_dialog_thread = true;
    std::unique_lock lock(d.mutex);
    for (;;) {
        d.changed.wait(lock, [&] { return !d.jobs.empty() || d.generation != generation; });
        if (d.generation != generation) return;
        std::function<void()> job = std::move(d.jobs.front().run);
        d.jobs.pop_front();
        d.busy = true;
        job_closes = d.closes;
        lock.unlock();
        job();
        job = nullptr;
        lock.lock();
        d.busy = false;
        d.changed.notify_all();
    }
}

}  // namespace

void run_on_dialog_thread(std::function<void()> job, std::function<void()> dropped) {
    DialogThread& d = dialog_thread();
    std::lock_guard lock(d.mutex);
    d.jobs.push_back({std::move(job), std::move(dropped)});
    if (!d.started) {
        d.started = true;
        // A finish took the last one's handle and joined it.
        d.thread = std::thread(serve, d.generation);
    }
    d.changed.notify_all();
}

void close_dialogs() {
    DialogThread& d = dialog_thread();
    std::deque<Job> dropped;
    {
        std::lock_guard lock(d.mutex);
        d.closes++;
        dropped.swap(d.jobs);
        // Whoever waits on a dropped job hears of it from the dialog thread,
        // which holds no lock of the caller's.
        for (Job& job : dropped) {
            if (job.told) d.jobs.push_back(std::move(job));
            else if (job.dropped) d.jobs.push_back({std::move(job.dropped), {}, true});
        }
        d.changed.notify_all();
    }
}

void wait_for_dialogs() {
    if (on_dialog_thread) return;
    DialogThread& d = dialog_thread();
    std::unique_lock lock(d.mutex);
    d.changed.wait(lock, [&] { return !d.busy && d.jobs.empty(); });
}

void finish_dialogs() {
    close_dialogs();
    if (on_dialog_thread) return;
    // The thread ends, with what GTK and GLib keep for it; a later job starts
    // another.
    DialogThread& d = dialog_thread();
    std::thread ending;
    {
        std::unique_lock lock(d.mutex);
        d.changed.wait(lock, [&] { return !d.busy && d.jobs.empty(); });
        if (!d.started) return;
        d.started = false;
        d.generation++;
        ending = std::move(d.thread);
        d.changed.notify_all();
    }
    if (ending.joinable()) ending.join();
}

uint64_t close_count_at_open() {
    if (on_dialog_thread) return job_closes;
    return close_count();
}

uint64_t close_count() {
    DialogThread& d = dialog_thread();
    std::lock_guard lock(d.mutex);
    return d.closes;
}

}  // namespace platform
