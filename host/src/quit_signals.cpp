#include "host/quit_signals.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <mutex>
#include <thread>

#include "zrv/runtime.h"

namespace host {
namespace {

constexpr int kQuitSignals[] = {SIGTERM, SIGINT, SIGHUP};

std::atomic<int> g_signal{0};
static_assert(std::atomic<int>::is_always_lock_free);
// Set once the program's end has begun (end_quit_signals_at_once).
std::atomic<bool> g_ending{false};
static_assert(std::atomic<bool>::is_always_lock_free);
// The handler's end of the self-pipe is [1]; a thread reads [0].
int g_pipe[2] = {-1, -1};

// Held by the quit thread while it quits, and by the end as it begins: once
// the end has begun no quit is under way or to come. Never destroyed: the
// end may begin while statics are destroyed.
std::mutex& quit_mutex() {
    static auto* mutex = new std::mutex;
    return *mutex;
}

// The signal's default action, as soon as the handler returns (it is
// blocked while the handler runs).
void die_of(int number) {
    signal(number, SIG_DFL);
    raise(number);
}

// Only async-signal-safe work: the pipe's write, or the default action for
// a second signal and for any once the end has begun. The signal is taken
// before the end is looked at, and the end is marked before the signal is
// looked at: one of the two sees the other.
void on_quit_signal(int number) {
    int none = 0;
    if (!g_signal.compare_exchange_strong(none, number) || g_ending.load()) {
        die_of(number);
        return;
    }
    const int saved = errno;
    const char byte = char(number);
    while (write(g_pipe[1], &byte, 1) < 0 && errno == EINTR) {
    }
    errno = saved;
}

void quit_on_signal() {
    char byte = 0;
    while (read(g_pipe[0], &byte, 1) < 0 && errno == EINTR) {
    }
    std::lock_guard lock(quit_mutex());
    if (!g_ending.load()) zrv::quit();
}

void end_by_quit_signal() {
    end_quit_signals_at_once();
    const int number = g_signal.load();
    if (number == 0) {
        return;
    }
    signal(number, SIG_DFL);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, number);
    pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
    raise(number);
    _exit(128 + number);
}

}  // namespace

void end_by_quit_signal_at_exit() {
    std::atexit(end_by_quit_signal);
}

void catch_quit_signals() {
    if (g_pipe[0] >= 0 || pipe2(g_pipe, O_CLOEXEC) != 0) {
        return;
    }
    std::thread(quit_on_signal).detach();
    struct sigaction action {};
    action.sa_handler = on_quit_signal;
    action.sa_flags = SA_RESTART;
    // One at a time: a second waits for the first's write.
    sigemptyset(&action.sa_mask);
    for (const int number : kQuitSignals) {
        sigaddset(&action.sa_mask, number);
    }
    for (const int number : kQuitSignals) {
        // One ignored from the start stays so (nohup, a background job).
        struct sigaction before {};
        if (sigaction(number, nullptr, &before) == 0 && before.sa_handler != SIG_IGN) {
            sigaction(number, &action, nullptr);
        }
    }
}

void end_quit_signals_at_once() {
    std::lock_guard lock(quit_mutex());
    g_ending.store(true);
}

int quit_signal() {
    return g_signal.load();
}

}  // namespace host
