#include "dlr/gpu_core/thread.h"

#include <sched.h>
#include <sys/resource.h>

#include <chrono>
#include <thread>

#include "dlr/common/utf8.h"
#include "platform/thread.h"

namespace DLR {

std::string Thread::systemThreadName(std::string_view name) {
    if (name.size() <= MaxNameBytes) {
        return std::string(name);
    }
    size_t n = MaxNameBytes;
    // Step back over continuation bytes to the start of the cut character.
    while (n > 0 && (static_cast<unsigned char>(name[n]) & 0xC0) == 0x80) {
        n--;
    }
    return std::string(name.substr(0, n));
}

void Thread::setCurrentThreadName(const std::string &name) {
    (void)win32::Utf8ToUtf16(name);
    platform::set_current_thread_name(systemThreadName(name));
}

int Thread::niceValue(Priority priority) {
    switch (priority) {
    case Priority::Idle:
        return 19;
    case Priority::Lowest:
        return 10;
    case Priority::Low:
        return 5;
    case Priority::High:
        return -5;
    case Priority::Highest:
        return -10;
    default:
        return 0;
    }
}

void Thread::setCurrentThreadPriority(Priority priority) {
    const id_t tid = platform::current_thread_id();
    // Idle is the highest nice value, not the idle policy: a thread under
    // that policy gets the processor so seldom on a busy machine that the
    // program, which a signal ends only once each of its threads has run,
    // took up to half a minute to end while one compiled.
    sched_param param{};
    if (sched_getscheduler(0) != SCHED_OTHER) {
        sched_setscheduler(0, SCHED_OTHER, &param);
    }
    setpriority(PRIO_PROCESS, tid, niceValue(priority));
}

void Thread::sleepMilliseconds(uint32_t milliseconds) {
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

}  // namespace DLR
