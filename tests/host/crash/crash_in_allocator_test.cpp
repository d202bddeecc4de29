// A fault while the allocator is busy (its lock held) is still reported: the
// fault handler allocates nothing. The test binary's allocator can be made to
// block for ever, as a held lock would.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <string>

#include "host/crash_report.h"

extern "C" {
void* __libc_malloc(size_t size);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* p, size_t size);
void __libc_free(void* p);
}

namespace {
std::atomic<bool> g_allocator_locked{false};

void wait_for_ever_if_locked() {
    while (g_allocator_locked.load(std::memory_order_relaxed)) {
        pause();
    }
}
}  // namespace

extern "C" {
void* malloc(size_t size) {
    wait_for_ever_if_locked();
    return __libc_malloc(size);
}
void* calloc(size_t count, size_t size) {
    wait_for_ever_if_locked();
    return __libc_calloc(count, size);
}
void* realloc(void* p, size_t size) {
    wait_for_ever_if_locked();
    return __libc_realloc(p, size);
}
void free(void* p) {
    __libc_free(p);
}
}

// Exported (not in an anonymous namespace), so that the report can name it.
[[gnu::noinline]] void fault_inside_the_allocator() {
    g_allocator_locked.store(true);
    uintptr_t address = 0x18;
    asm volatile("" : "+r"(address));  // no bounds warning for the deliberate bad read
    (void)*reinterpret_cast<volatile uint32_t*>(address);
}

namespace {

TEST(CrashReport, FaultWhileTheAllocatorIsLockedIsReportedAndEnds) {
    int out[2];
    ASSERT_EQ(pipe(out), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        dup2(out[1], STDERR_FILENO);
        alarm(10);  // a hang ends as SIGALRM, not as the expected SIGSEGV
        host::install_crash_handlers();
        fault_inside_the_allocator();
        _exit(0);
    }
    close(out[1]);
    std::string err;
    char buf[4096];
    for (ssize_t n; (n = read(out[0], buf, sizeof(buf))) > 0;) {
        err.append(buf, size_t(n));
    }
    close(out[0]);
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << err;
    EXPECT_EQ(WTERMSIG(status), SIGSEGV) << err;
    EXPECT_NE(err.find("reading 0x18"), std::string::npos) << err;
    // The frame that faulted, by its mangled name.
    EXPECT_NE(err.find("_Z26fault_inside_the_allocatorv+0x"), std::string::npos) << err;
}

}  // namespace
