#include "host/quit_signals.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <thread>

#include "zrv/runtime.h"

namespace host {
namespace {

constexpr int kQuitSignals[] = {SIGTERM, SIGINT, SIGHUP};

std::atomic<int> g_signal{0};
static_assert(std::atomic<int>::is_always_lock_free);
// The handler's end of the self-pipe is [1]; a thread reads [0].
int g_pipe[2] = {-1, -1};

// Only async-signal-safe work: the pipe's write, or for a second signal
// its default action.
void on_quit_signal(int number) {
    int none = 0;
    if (!g_signal.compare_exchange_strong(none, number)) {
        signal(number, SIG_DFL);
        raise(number);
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
    zrv::quit();
}

void end_by_quit_signal() {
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

int quit_signal() {
    return g_signal.load();
}

}  // namespace host
