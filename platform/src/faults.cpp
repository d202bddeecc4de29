#include "platform/faults.h"

#include <cxxabi.h>
#include <dirent.h>
#include <dlfcn.h>
#include <execinfo.h>
#include <semaphore.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <mutex>
#include <utility>
#include <vector>

#include "platform/thread.h"

namespace platform {
namespace {

std::atomic<FaultHandler> g_fault_handler{nullptr};
std::atomic<AbortHandler> g_abort_handler{nullptr};
constexpr int kFaultSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE};

uint32_t windows_code(int sig, int si_code) {
    switch (sig) {
        case SIGSEGV:
        case SIGBUS: return 0xC0000005u;  // EXCEPTION_ACCESS_VIOLATION
        case SIGILL: return 0xC000001Du;  // EXCEPTION_ILLEGAL_INSTRUCTION
        case SIGFPE: return si_code == FPE_INTDIV ? 0xC0000094u : 0xC0000090u;
        default: return 0;
    }
}

void on_fault_signal(int sig, siginfo_t* info, void* ucontext) {
    FaultInfo fi{};
    fi.signal = sig;
    fi.code = windows_code(sig, info->si_code);
    // A signal that a process sends carries its sender where a fault's
    // carries the address.
    fi.sent = info->si_code <= 0;
    if (fi.sent) {
        fi.sender_pid = info->si_pid;
        fi.sender_uid = info->si_uid;
    } else {
        fi.access_violation = sig == SIGSEGV || sig == SIGBUS;
        fi.data_address = info->si_addr;
    }
    auto* uc = static_cast<ucontext_t*>(ucontext);
#if defined(__x86_64__)
    fi.instruction = reinterpret_cast<const void*>(uc->uc_mcontext.gregs[REG_RIP]);
    // Page-fault error code: bit 1 is set for a write.
    fi.write = fi.access_violation && (uc->uc_mcontext.gregs[REG_ERR] & 2) != 0;
#else
    fi.instruction = nullptr;
    fi.write = false;
#endif
    if (FaultHandler h = g_fault_handler.load()) {
        h(fi);
    }
    // Continue as without a handler: default action, then re-raise.
    signal(sig, SIG_DFL);
    raise(sig);
}

void on_abort_signal(int sig, siginfo_t* info, void*) {
    AbortInfo ai{};
    // abort() raises the signal on its own thread (tgkill from this process);
    // anything else that a process sends is told as sent.
    ai.sent = info->si_code <= 0 && !(info->si_code == SI_TKILL && info->si_pid == getpid());
    if (ai.sent) {
        ai.sender_pid = info->si_pid;
        ai.sender_uid = info->si_uid;
    }
    if (AbortHandler h = g_abort_handler.load()) {
        h(ai);
    }
    // A sent signal would otherwise let the program run on: end with the
    // default action, the signal unblocked (it is blocked in its handler).
    signal(sig, SIG_DFL);
    raise(sig);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, sig);
    pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
}

// Stack capture of other threads.
constexpr int kMaxCaptureFrames = 64;
// The handler runs on the signalled thread and hands its frames over through
// atomics: the semaphore orders them, but a checker can't see a signal's
// hand-over as synchronisation.
struct StackRequest {
    std::atomic<int> frames_wanted{0};
    std::atomic<void*> frames[kMaxCaptureFrames];
    std::atomic<int> count{0};
    sem_t done;
};
StackRequest g_stack_request;
std::atomic<bool> g_stack_signal_installed{false};
const int kStackSignal = SIGRTMIN + 3;

void on_stack_signal(int, siginfo_t*, void*) {
    int saved = errno;
    void* frames[kMaxCaptureFrames];
    int n = backtrace(frames, std::min(g_stack_request.frames_wanted.load(), kMaxCaptureFrames));
    for (int i = 0; i < n; ++i) {
        g_stack_request.frames[i].store(frames[i], std::memory_order_relaxed);
    }
    g_stack_request.count.store(n);
    sem_post(&g_stack_request.done);
    errno = saved;
}

}  // namespace

namespace {

// The calling thread's own alternate stack: freed when the thread ends,
// after the stack is switched off.
struct AltStack {
    void* memory = nullptr;
    ~AltStack() {
        if (memory != nullptr) {
            stack_t off{};
            off.ss_flags = SS_DISABLE;
            sigaltstack(&off, nullptr);
            std::free(memory);
        }
    }
};

}  // namespace

void ensure_alt_signal_stack() {
    thread_local AltStack alt;
    thread_local bool done = false;
    if (done) {
        return;
    }
    done = true;
    const size_t size = std::max<size_t>(SIGSTKSZ, 64 * 1024);
    // A large enough stack already set up (by a sanitizer's runtime, say)
    // stays: replacing it would leave its owner freeing ours.
    stack_t current{};
    if (sigaltstack(nullptr, &current) == 0 && (current.ss_flags & SS_DISABLE) == 0 && current.ss_size >= size) {
        return;
    }
    stack_t ss{};
    ss.ss_size = size;
    ss.ss_sp = std::malloc(size);
    if (ss.ss_sp != nullptr && sigaltstack(&ss, nullptr) == 0) {
        alt.memory = ss.ss_sp;
    } else {
        std::free(ss.ss_sp);
    }
}

void install_fault_handler(FaultHandler handler) {
    // Load the unwinder now: the first backtrace() may allocate.
    void* warm[1];
    backtrace(warm, 1);
    g_fault_handler.store(handler);
    ensure_alt_signal_stack();
    struct sigaction sa{};
    sa.sa_sigaction = on_fault_signal;
    sa.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_NODEFER;
    sigemptyset(&sa.sa_mask);
    for (int sig : kFaultSignals) {
        sigaction(sig, &sa, nullptr);
    }
}

void install_abort_handler(AbortHandler handler) {
    g_abort_handler.store(handler);
    struct sigaction sa{};
    sa.sa_sigaction = on_abort_signal;
    sa.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_RESETHAND;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGABRT, &sa, nullptr);
}

int capture_backtrace(void** out, int max, int skip) {
    constexpr int kMax = 128;
    void* frames[kMax];
    int want = std::min(kMax, max + skip + 1);
    int n = backtrace(frames, want);
    int first = std::min(n, skip + 1);  // frame 0 is this function itself
    int count = std::min(max, n - first);
    for (int i = 0; i < count; ++i) {
        out[i] = frames[first + i];
    }
    return count;
}

bool symbolize(const void* address, char* name, size_t name_size, uint64_t* offset, SymbolForm form) {
    Dl_info info{};
    if (dladdr(address, &info) == 0 || info.dli_sname == nullptr || name_size == 0) {
        return false;
    }
    char* demangled = nullptr;
    if (form == SymbolForm::Demangled) {
        int status = -1;
        demangled = abi::__cxa_demangle(info.dli_sname, nullptr, nullptr, &status);
        if (status != 0) {
            std::free(demangled);
            demangled = nullptr;
        }
    }
    const char* text = demangled != nullptr ? demangled : info.dli_sname;
    const size_t n = std::min(std::strlen(text), name_size - 1);
    std::memcpy(name, text, n);
    name[n] = '\0';
    std::free(demangled);
    *offset = reinterpret_cast<uintptr_t>(address) - reinterpret_cast<uintptr_t>(info.dli_saddr);
    return true;
}

namespace {

// Start and end of the executable mappings, from /proc/self/maps; read again
// when an address is not found.
struct CodeRanges {
    std::mutex mutex;
    std::vector<std::pair<uintptr_t, uintptr_t>> ranges;

    void refresh() {
        ranges.clear();
        std::FILE* maps = std::fopen("/proc/self/maps", "re");
        if (maps == nullptr) {
            return;
        }
        char line[512];
        while (std::fgets(line, sizeof(line), maps) != nullptr) {
            unsigned long start = 0, end = 0;
            char perms[8] = {};
            if (std::sscanf(line, "%lx-%lx %7s", &start, &end, perms) == 3 && perms[0] == 'r' && perms[2] == 'x') {
                ranges.emplace_back(start, end);
            }
        }
        std::fclose(maps);
    }

    bool contains(uintptr_t begin, uintptr_t end) const {
        for (const auto& [start, stop] : ranges) {
            if (begin >= start && end <= stop) {
                return true;
            }
        }
        return false;
    }
};

CodeRanges& code_ranges() {
    static CodeRanges* r = new CodeRanges();
    return *r;
}

// One capture at a time: the request record and its semaphore are shared.
std::mutex g_capture_mutex;

}  // namespace

bool read_code_bytes(const void* address, void* out, size_t size) {
    const auto begin = reinterpret_cast<uintptr_t>(address);
    if (begin + size < begin) {
        return false;
    }
    CodeRanges& r = code_ranges();
    std::lock_guard lock(r.mutex);
    if (!r.contains(begin, begin + size)) {
        r.refresh();  // code mapped since (a mod's), or no code at all: rare
        if (!r.contains(begin, begin + size)) {
            return false;
        }
    }
    std::memcpy(out, address, size);
    return true;
}

void for_each_other_thread_stack(const std::function<void(uint32_t, void* const*, int)>& visit, int max_frames) {
    std::lock_guard capture(g_capture_mutex);
    if (!g_stack_signal_installed.exchange(true)) {
        sem_init(&g_stack_request.done, 0, 0);
        void* warm[1];
        backtrace(warm, 1);
        struct sigaction sa{};
        sa.sa_sigaction = on_stack_signal;
        sa.sa_flags = SA_SIGINFO | SA_RESTART;
        sigemptyset(&sa.sa_mask);
        sigaction(kStackSignal, &sa, nullptr);
    }
    std::vector<uint32_t> tids;
    if (DIR* d = opendir("/proc/self/task")) {
        while (dirent* e = readdir(d)) {
            if (e->d_name[0] >= '0' && e->d_name[0] <= '9') {
                tids.push_back(static_cast<uint32_t>(std::strtoul(e->d_name, nullptr, 10)));
            }
        }
        closedir(d);
    }
    std::sort(tids.begin(), tids.end());
    const uint32_t self = current_thread_id();
    const pid_t pid = getpid();
    g_stack_request.frames_wanted.store(std::min(max_frames, kMaxCaptureFrames));
    for (uint32_t tid : tids) {
        if (tid == self) {
            continue;
        }
        while (sem_trywait(&g_stack_request.done) == 0) {
        }
        g_stack_request.count.store(0);
        if (syscall(SYS_tgkill, pid, tid, kStackSignal) != 0) {
            continue;
        }
        timespec deadline{};
        clock_gettime(CLOCK_REALTIME, &deadline);
        deadline.tv_nsec += 500'000'000;
        if (deadline.tv_nsec >= 1'000'000'000) {
            deadline.tv_sec += 1;
            deadline.tv_nsec -= 1'000'000'000;
        }
        int rc;
        while ((rc = sem_timedwait(&g_stack_request.done, &deadline)) != 0 && errno == EINTR) {
        }
        if (rc == 0) {
            void* frames[kMaxCaptureFrames];
            const int count = std::min(g_stack_request.count.load(), kMaxCaptureFrames);
            for (int i = 0; i < count; ++i) {
                frames[i] = g_stack_request.frames[i].load(std::memory_order_relaxed);
            }
            visit(tid, frames, count);
        }
    }
}

}  // namespace platform
