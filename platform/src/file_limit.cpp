#include "platform/file_limit.h"

#include <pthread.h>
#include <sys/resource.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>

namespace platform {
namespace {

// The soft limit before the raise; 0 while not raised.
std::atomic<uint64_t> started_soft_limit{0};
// What a forked child puts back: the started soft limit under the hard
// limit of the raise. Written once, before any thread, and only read after.
struct rlimit child_limit{};

uint64_t as_count(rlim_t value) { return value == RLIM_INFINITY ? UINT64_MAX : uint64_t(value); }

// In every forked child, before it runs anything else (GLib's start of
// dbus-launch, a program of our own): the programs this one starts get the
// limit it was started with. One system call: async-signal-safe.
void put_back_in_child() { ::setrlimit(RLIMIT_NOFILE, &child_limit); }

}  // namespace

uint64_t raise_open_file_limit() {
    struct rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0) return 0;
    if (limit.rlim_cur != limit.rlim_max) {
        const rlim_t started = limit.rlim_cur;
        limit.rlim_cur = limit.rlim_max;
        if (::setrlimit(RLIMIT_NOFILE, &limit) == 0 && started_soft_limit.load() == 0) {
            started_soft_limit = as_count(started);
            child_limit = {started, limit.rlim_max};
            ::pthread_atfork(nullptr, nullptr, put_back_in_child);
        }
    }
    return open_file_limit();
}

uint64_t open_file_limit() {
    struct rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0) return 0;
    return as_count(limit.rlim_cur);
}

uint64_t started_open_file_limit() { return started_soft_limit.load(); }

void take_starter_open_file_limit() {
    const char* told = std::getenv(kStarterOpenFileLimit);
    if (told == nullptr) return;
    char* end = nullptr;
    errno = 0;
    const unsigned long long soft = std::strtoull(told, &end, 10);
    struct rlimit limit{};
    if (errno == 0 && end != told && *end == '\0' && ::getrlimit(RLIMIT_NOFILE, &limit) == 0 &&
        soft < as_count(limit.rlim_max)) {
        limit.rlim_cur = rlim_t(soft);
        ::setrlimit(RLIMIT_NOFILE, &limit);
    }
    ::unsetenv(kStarterOpenFileLimit);
}

}  // namespace platform
