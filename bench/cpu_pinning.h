#pragma once
// Binds benchmark threads to chosen processors. A hand-over's cost depends
// much on where its two threads run (one core complex or two), which a
// ratio against a baseline is not about: a pair and its baseline share the
// same two processors.
#include <sched.h>
#include <sys/types.h>

namespace bench_pinning {

// The processors the process may use at its start, before any binding.
inline const cpu_set_t g_allowed = [] {
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    sched_getaffinity(0, sizeof(allowed), &allowed);
    return allowed;
}();

// Binds the thread with this kernel id (0: the caller) to the which-th of
// those processors; leaves it alone when there are fewer.
inline void pin_to(pid_t tid, int which) {
    for (int cpu = 0, seen = 0; cpu < CPU_SETSIZE; ++cpu) {
        if (CPU_ISSET(cpu, &g_allowed) && seen++ == which) {
            cpu_set_t one;
            CPU_ZERO(&one);
            CPU_SET(cpu, &one);
            sched_setaffinity(tid, sizeof(one), &one);
            return;
        }
    }
}

}  // namespace bench_pinning
