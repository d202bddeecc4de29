#include "platform/file_limit.h"

#include <sys/resource.h>

#include <atomic>

namespace platform {
namespace {

// The soft limit before the raise; 0 while not raised.
std::atomic<uint64_t> started_soft_limit{0};

uint64_t as_count(rlim_t value) { return value == RLIM_INFINITY ? UINT64_MAX : uint64_t(value); }

}  // namespace

uint64_t raise_open_file_limit() {
    struct rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0) return 0;
    if (limit.rlim_cur != limit.rlim_max) {
        const rlim_t started = limit.rlim_cur;
        limit.rlim_cur = limit.rlim_max;
        if (::setrlimit(RLIMIT_NOFILE, &limit) == 0 && started_soft_limit.load() == 0) {
            started_soft_limit = as_count(started);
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

}  // namespace platform
