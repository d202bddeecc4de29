/*
 * Checks the host's crash reports by what a dying process leaves behind. Death tests and a forked
 * child install the handlers, fault or raise a signal, and the parent then matches their stderr,
 * their exit status and the text added to the crash log. Since the handlers, the guest memory base
 * and the environment are changed in those children, nothing carries over from one case to the
 * next except the log file, which only grows. The last two tests stay in the test process and call
 * the stack dump and the backtrace formatter directly.
 */
#include <gtest/gtest.h>

#include <regex>
#include <stdexcept>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

#include "guest_memory_fixture.h"
#include "host/crash_report.h"
#include "platform/memory.h"

// Functions named in backtraces have external linkage: only those have
// dynamic symbols.
[[gnu::noinline]] void guest_write_to_no_access_page();
// Needs external linkage too: two tests look for its name, one in a stack dump and one in a
// formatted backtrace.
[[gnu::noinline]] void park_thread(std::atomic<bool>* stop);

namespace {

// An address the compiler can't see through (no bounds warning for a
// deliberate bad read).
uintptr_t opaque_address(uintptr_t address) {
    // The empty asm emits no instruction, but "+r" says the register may have changed, so the
    // compiler has to forget the constant it held.
    asm volatile("" : "+r"(address));
    return address;
}

// The children append to this file and the parent reads it afterwards. A log that doesn't exist
// yet reads as an empty string, so a first run needs no special case.
std::string read_crash_log() {
    std::ifstream in(host::crash_log_path(), std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

}  // namespace

// Runs in a death test's child. The write at offset 0x100 lands in the protected first page, and
// the report turns it into N64 address 0x80000000 + 0x100 by means of the base set here, so the
// base has to be known before the fault.
void guest_write_to_no_access_page() {
    zrv::test::GuestMemory mem;
    platform::protect_no_access(mem.rdram(), platform::page_size());
    host::install_crash_handlers();
    host::set_crash_guest_memory_base(mem.rdram());
    *reinterpret_cast<volatile uint32_t*>(mem.rdram() + 0x100) = 1;
}

// Polls instead of blocking for good, so the thread stays inside this function while its stack is
// read and still leaves within about a millisecond once the flag is set.
void park_thread(std::atomic<bool>* stop) {
    while (!stop->load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

namespace {

// Both reports that "crash.log" collects, in one test so that parallel
// test processes don't append between the reads.
TEST(CrashReport, ReportsAreAppendedToCrashLog) {
    // The log may hold reports of earlier runs. Its length now marks where this test's first
    // report will begin.
    const std::string before = read_crash_log();
    EXPECT_EXIT(guest_write_to_no_access_page(), testing::KilledBySignal(SIGSEGV),
                "\\[host\\] RDRAM fault: page state 0x1000 protect 0x1\n"
                "\\[host\\] signal 11 \\(SIGSEGV\\) at 0x[0-9a-f]+\n"
                "\\[host\\] writing 0x[0-9a-f]+ \\(N64 address 0x80000100\\)\n"
                "  .*guest_write_to_no_access_page");
    std::string after = read_crash_log();
    ASSERT_GT(after.size(), before.size());
    // Only the new text is checked. In the log, the line with date and build is followed directly
    // by the signal line; the page state line expected on stderr doesn't stand between them.
    std::string report = after.substr(before.size());
    // Each report in the log starts with when and which build.
    EXPECT_TRUE(std::regex_search(report, std::regex("^---- 20[0-9]{2}-[01][0-9]-[0-3][0-9] [0-2][0-9]:[0-5][0-9]:[0-6][0-9] "
                                                     "UTC, zrv [0-9]+\\.[0-9]+\\.[0-9]+ ----\n\\[host\\] signal 11 \\(SIGSEGV\\)")))
        << report;
    EXPECT_NE(report.find("(N64 address 0x80000100)"), std::string::npos);
    // An empty line closes the report and keeps it apart from the header of the next one.
    EXPECT_EQ(report.substr(report.size() - 2), "\n\n");

    // The switch is set before the handlers are installed, and only in the child, so the parent's
    // environment stays as it was.
    EXPECT_EXIT(
        {
            setenv("ZRV_EXIT_STACK", "1", 1);
            host::install_crash_handlers();
            std::exit(0);
        },
        testing::ExitedWithCode(0), "\\[host\\] exit\\(\\) called from:\n");
    const std::string with_exit = read_crash_log();
    // The search starts at the old length, as an exit stack left by an earlier run would match
    // too.
    EXPECT_NE(with_exit.find("[host] exit() called from:\n", after.size()), std::string::npos);

    // The switch may be inherited from the environment of the test run, hence the explicit unset.
    // A plain exit must then leave the log at exactly the same size.
    EXPECT_EXIT(
        {
            unsetenv("ZRV_EXIT_STACK");
            host::install_crash_handlers();
            std::exit(0);
        },
        testing::ExitedWithCode(0), "");
    EXPECT_EQ(read_crash_log().size(), with_exit.size());
}

// With no base set, the N64 address is given as 0. With one set, an address past the guest memory
// is still counted from it: 0x80000000 + kGuestMemorySize + 0x20 gives 0xA0000020 for a size of
// 0x20000000.
TEST(CrashReport, FaultOutsideGuestMemoryStillGetsAnAddressLine) {
    EXPECT_EXIT(
        {
            host::install_crash_handlers();
            (void)*reinterpret_cast<volatile uint32_t*>(opaque_address(0x10));
        },
        testing::KilledBySignal(SIGSEGV), "\\[host\\] reading 0x10 \\(N64 address 0x00000000\\)");
    EXPECT_EXIT(
        {
            zrv::test::GuestMemory mem;
            host::install_crash_handlers();
            host::set_crash_guest_memory_base(mem.rdram());
            (void)*reinterpret_cast<volatile uint32_t*>(mem.rdram() + zrv::kGuestMemorySize + 0x20);
        },
        testing::KilledBySignal(SIGSEGV), "\\[host\\] reading 0x[0-9a-f]+ \\(N64 address 0xA0000020\\)");
}

// A SIGSEGV that a process sends is no fault, nor a SIGABRT an abort(): the
// report names the sender and gives no address, and the process ends by the
// signal all the same.
TEST(CrashReport, SignalSentByAProcessNamesItsSender) {
    enum class How { KillFromAnotherProcess, SigqueueToItself, TgkillToItself };
    // SIGABRT has no tgkill case: glibc's abort() raises its signal in that way as well, so the
    // two would look alike to the handler.
    const struct Case {
        int signal;
        How how;
        const char* header;  // the report's first line, up to the sender
    } cases[] = {
        {SIGSEGV, How::KillFromAnotherProcess, "signal 11 \\(SIGSEGV\\) at 0x[0-9a-f]+\n\\[host\\] sent by process "},
        {SIGSEGV, How::SigqueueToItself, "signal 11 \\(SIGSEGV\\) at 0x[0-9a-f]+\n\\[host\\] sent by process "},
        {SIGSEGV, How::TgkillToItself, "signal 11 \\(SIGSEGV\\) at 0x[0-9a-f]+\n\\[host\\] sent by process "},
        {SIGABRT, How::KillFromAnotherProcess, "signal 6 \\(SIGABRT\\): sent by process "},
        {SIGABRT, How::SigqueueToItself, "signal 6 \\(SIGABRT\\): sent by process "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.signal) + " " + std::to_string(int(c.how)));
        // "out" carries the child's stderr. "ready" holds back the parent's kill until the
        // handlers are installed; an earlier signal would end the child with no report.
        int out[2], ready[2];
        ASSERT_EQ(pipe(out), 0);
        ASSERT_EQ(pipe(ready), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            dup2(out[1], STDERR_FILENO);
            close(out[0]);
            close(ready[0]);
            host::install_crash_handlers();
            if (c.how == How::SigqueueToItself) {
                sigqueue(getpid(), c.signal, sigval{});
            } else if (c.how == How::TgkillToItself) {
                syscall(SYS_tgkill, getpid(), gettid(), c.signal);
            } else if (write(ready[1], "r", 1) != 1) {
                _exit(2);
            } else {
                // A signal that arrives between the write and this call is reported all the same,
                // as the handlers are already in place.
                pause();
            }
            _exit(0);  // the signal's report returned and the program ran on
        }
        // The parent must drop its own write ends, or the reads below would never see the end of
        // the pipe once the child is gone.
        close(out[1]);
        close(ready[1]);
        char ch = 0;
        if (c.how == How::KillFromAnotherProcess) {
            EXPECT_EQ(read(ready[0], &ch, 1), 1);
            kill(child, c.signal);
        }
        std::string report;
        char buf[4096];
        // Reads to the end before waiting for the child: a report larger than the pipe's buffer
        // would block the child's write, and with it the wait.
        for (ssize_t n; (n = read(out[0], buf, sizeof(buf))) > 0;) report.append(buf, size_t(n));
        close(out[0]);
        close(ready[0]);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == c.signal) << status;
        // A child that signals itself is its own sender; otherwise it is this test process.
        const pid_t sender = c.how == How::KillFromAnotherProcess ? getpid() : child;
        const char* after = c.signal == SIGABRT ? "not abort\\(\\)" : "not a fault";
        // For a child 500 of user 1000 that queues SIGABRT to itself, the first line has to read
        // "[host] signal 6 (SIGABRT): sent by process 500 (uid 1000), not abort()". The two spaces
        // after the line break require at least one indented line to follow.
        EXPECT_TRUE(std::regex_search(report, std::regex(std::string("^\\[host\\] ") + c.header + std::to_string(sender) +
                                                         " \\(uid " + std::to_string(getuid()) + "\\), " + after +
                                                         "\n  ")))
            << report;
        EXPECT_EQ(report.find("N64 address"), std::string::npos) << report;
    }
}

// The base still points at the window after its release, so the late read faults at an address the
// host knows. The process has to outlive that fault: the main thread goes on after 200 ms, and the
// pattern, anchored at both ends, allows no other output. _Exit leaves without waiting for the
// detached thread.
TEST(CrashReport, LateAccessAfterReleaseSleepsWithoutReport) {
    EXPECT_EXIT(
        {
            uint8_t* rdram = static_cast<uint8_t*>(platform::reserve_no_access(zrv::kGuestWindowSize));
            platform::protect_read_write(rdram, zrv::kGuestMemorySize);
            host::install_crash_handlers();
            host::set_crash_guest_memory_base(rdram);
            platform::release(rdram, zrv::kGuestWindowSize);
            std::thread late([rdram] { (void)*reinterpret_cast<volatile uint32_t*>(rdram + 0x1000); });
            late.detach();
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            std::fprintf(stderr, "still here\n");
            std::_Exit(3);
        },
        testing::ExitedWithCode(3), "^still here\n$");
}

// An uncaught exception ends in abort() too, so both cases die by SIGABRT and only the text after
// the signal's name tells them apart.
TEST(CrashReport, AbortIsReported) {
    EXPECT_EXIT(
        {
            host::install_crash_handlers();
            std::abort();
        },
        testing::KilledBySignal(SIGABRT),
        "\\[host\\] signal 6 \\(SIGABRT\\): abort\\(\\) \\(the console output just before gives the reason\\)\n  ");
    // An exception nothing catches: the report gives its text.
    EXPECT_EXIT(
        {
            host::install_crash_handlers();
            // Escaping a thread's function: nothing catches it.
            std::thread([] { throw std::runtime_error("Failed to initialize the renderer"); }).join();
        },
        testing::KilledBySignal(SIGABRT),
        "\\[host\\] signal 6 \\(SIGABRT\\): uncaught exception: Failed to initialize the renderer\n  ");
}

TEST(CrashReport, ThreadStacksAreDumped) {
    std::atomic<bool> stop{false};
    std::thread t(park_thread, &stop);
    // Gives the new thread time to get into park_thread before its stack is taken.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    testing::internal::CaptureStdout();
    host::dump_thread_stacks();
    std::string out = testing::internal::GetCapturedStdout();
    // Has to come before the join, which would otherwise wait for ever.
    stop = true;
    t.join();
    EXPECT_NE(out.find("[stacks] thread "), std::string::npos);
    EXPECT_NE(out.find("park_thread"), std::string::npos) << out;
}

// The address of a function's first byte gives its demangled name with offset 0x0. An address that
// belongs to no symbol, such as 0x1234, is printed bare.
TEST(CrashReport, BacktraceLinesNameSymbols) {
    void* addrs[] = {reinterpret_cast<void*>(&park_thread), reinterpret_cast<void*>(uintptr_t(0x1234))};
    std::string text = host::format_backtrace(addrs, 2);
    EXPECT_NE(text.find("  park_thread(std::atomic<bool>*)+0x0\n"), std::string::npos) << text;
    EXPECT_NE(text.find("  0x1234\n"), std::string::npos) << text;
}

}  // namespace
