#include "host/crash_report.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cinttypes>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <exception>
#include <ctime>

#include "platform/env.h"
#include "platform/faults.h"
#include "platform/memory.h"
#include "platform/paths.h"
#include "guestmem/guest_memory.h"

namespace host {
namespace {

std::atomic<const uint8_t*> g_rdram{nullptr};
std::atomic<bool> g_exit_backtrace_done{false};

// Resolved once at install time: the handlers must not allocate.
char g_crash_log_path[4096] = "crash.log";
// The reason a terminate gave (the text of the exception that ended the
// program), kept for the abort report that follows.
char g_abort_reason[512] = "";

constexpr const char* kVersion = ZRV_PROJECT_VERSION;

const char* signal_name(int sig) {
    switch (sig) {
        case SIGSEGV: return "SIGSEGV";
        case SIGBUS: return "SIGBUS";
        case SIGILL: return "SIGILL";
        case SIGFPE: return "SIGFPE";
        case SIGABRT: return "SIGABRT";
        default: return "signal";
    }
}

// "YYYY-MM-DD hh:mm:ss UTC" of now, without the locale or the allocator.
void format_utc_now(char* out, size_t size) {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    int64_t secs = now.tv_sec;
    int64_t days = secs / 86400;
    int64_t rem = secs % 86400;
    // Civil date from days since 1970-01-01.
    days += 719468;
    const int64_t era = days / 146097;
    const int64_t doe = days - era * 146097;
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    const int64_t d = doy - (153 * mp + 2) / 5 + 1;
    const int64_t m = mp < 10 ? mp + 3 : mp - 9;
    const int64_t y = yoe + era * 400 + (m <= 2);
    std::snprintf(out, size, "%04lld-%02lld-%02lld %02lld:%02lld:%02lld UTC", (long long)y, (long long)m, (long long)d,
                  (long long)(rem / 3600), (long long)(rem / 60 % 60), (long long)(rem % 60));
}

// Appends one backtrace line per address to buf, never past its end. The
// signal handlers ask for mangled names: they may run inside the allocator.
size_t append_backtrace(char* buf, size_t cap, size_t len, void* const* addresses, int count, const char* indent,
                        platform::SymbolForm form = platform::SymbolForm::Demangled) {
    for (int i = 0; i < count && len + 1 < cap; ++i) {
        char name[256];
        uint64_t offset = 0;
        char line[512];
        if (platform::symbolize(addresses[i], name, sizeof(name), &offset, form)) {
            std::snprintf(line, sizeof(line), "%s%s+0x%llx\n", indent, name, static_cast<unsigned long long>(offset));
        } else {
            std::snprintf(line, sizeof(line), "%s%p\n", indent, addresses[i]);
        }
        size_t n = std::strlen(line);
        if (len + n >= cap) {
            n = cap - 1 - len;
        }
        std::memcpy(buf + len, line, n);
        len += n;
        buf[len] = '\0';
    }
    return len;
}

void write_all(int fd, const char* text, size_t size) {
    while (size > 0) {
        ssize_t n = ::write(fd, text, size);
        if (n <= 0) {
            return;
        }
        text += n;
        size -= size_t(n);
    }
}

// Report buffers: one report at a time per thread; large enough for the
// longest report (header lines plus 40 backtrace lines).
constexpr size_t kReportSize = 40 * 512 + 1024;
thread_local char t_report[kReportSize];

void on_unhandled_exception(const platform::FaultInfo& fault) {
    const uint8_t* rdram = g_rdram.load();
    const auto data = reinterpret_cast<uintptr_t>(fault.data_address);
    if (rdram != nullptr && fault.access_violation) {
        const auto base = reinterpret_cast<uintptr_t>(rdram);
        if (data >= base && data < base + zrv::kGuestMemorySize) {
            platform::RegionInfo region{};
            if (platform::query_region(fault.data_address, &region)) {
                if (region.state == platform::RegionState::Free) {
                    // Guest memory is gone (shut-down with a guest thread
                    // still running): this thread just stops here.
                    for (;;) {
                        pause();
                    }
                }
                char line[160];
                std::snprintf(line, sizeof(line), "[host] RDRAM fault: page state 0x%lX protect 0x%lX\n",
                              static_cast<unsigned long>(region.state), static_cast<unsigned long>(region.protect));
                write_all(STDERR_FILENO, line, std::strlen(line));
            }
        }
    }
    char* buf = t_report;
    int len = std::snprintf(buf, kReportSize, "[host] signal %d (%s) at %p\n", fault.signal, signal_name(fault.signal),
                            fault.instruction);
    if (fault.sent) {
        len += std::snprintf(buf + len, kReportSize - size_t(len), "[host] sent by process %d (uid %u), not a fault\n",
                             fault.sender_pid, static_cast<unsigned>(fault.sender_uid));
    } else if (fault.access_violation) {
        const uint32_t n64 = rdram != nullptr
                                 ? uint32_t(uint32_t(data) - uint32_t(reinterpret_cast<uintptr_t>(rdram)) + zrv::kGuestBase)
                                 : 0;
        len += std::snprintf(buf + len, kReportSize - size_t(len), "[host] %s %p (N64 address 0x%08X)\n",
                             fault.write ? "writing" : "reading", fault.data_address, n64);
    }
    void* frames[32];
    frames[0] = const_cast<void*>(fault.instruction);
    int count = 1 + platform::capture_backtrace(frames + 1, 31, 0);
    append_backtrace(buf, kReportSize, size_t(len), frames, count, "  ", platform::SymbolForm::Mangled);
    write_crash_report(buf);
}

// A report of the calling thread's stack, without this function's frame and
// those of the `handlers` callers above it.
[[gnu::noinline]] void report_current_stack(const char* header, int handlers) {
    void* frames[40];
    int count = platform::capture_backtrace(frames, 40, 1 + handlers);
    char* buf = t_report;
    int len = std::snprintf(buf, kReportSize, "%s", header);
    append_backtrace(buf, kReportSize, size_t(len), frames, count, "  ", platform::SymbolForm::Mangled);
    write_crash_report(buf);
}

// Called by the platform's signal handler: the report starts below both.
void on_abort_signal(const platform::AbortInfo& info) {
    char header[700];
    if (info.sent) {
        std::snprintf(header, sizeof(header), "[host] signal %d (SIGABRT): sent by process %d (uid %u), not abort()\n",
                      SIGABRT, info.sender_pid, static_cast<unsigned>(info.sender_uid));
    } else if (g_abort_reason[0] != '\0') {
        std::snprintf(header, sizeof(header), "[host] signal %d (SIGABRT): %s\n", SIGABRT, g_abort_reason);
    } else {
        std::snprintf(header, sizeof(header),
                      "[host] signal %d (SIGABRT): abort() (the console output just before gives the reason)\n", SIGABRT);
    }
    report_current_stack(header, 2);
}

// An exception nothing caught: its text becomes the abort report's reason.
void on_terminate() {
    const char* what = "terminate called without an exception";
    std::string text;
    if (std::exception_ptr e = std::current_exception()) {
        try {
            std::rethrow_exception(e);
        } catch (const std::exception& ex) {
            text = std::string("uncaught exception: ") + ex.what();
        } catch (...) {
            text = "uncaught exception of an unknown type";
        }
        what = text.c_str();
    }
    std::snprintf(g_abort_reason, sizeof(g_abort_reason), "%s", what);
    std::abort();
}

void on_exit_backtrace() {
    if (g_exit_backtrace_done.exchange(true)) {
        return;
    }
    report_current_stack("[host] exit() called from:\n", 1);
}

void resolve_crash_log_path() {
    std::filesystem::path folder = platform::program_folder();
    std::string path = folder.empty() ? "crash.log" : (folder / "crash.log").string();
    if (path.size() < sizeof(g_crash_log_path)) {
        std::memcpy(g_crash_log_path, path.c_str(), path.size() + 1);
    }
}

}  // namespace

void install_crash_handlers() {
    resolve_crash_log_path();
    if (platform::get_env("ZRV_EXIT_STACK")) {
        std::atexit(on_exit_backtrace);
    }
    platform::install_fault_handler(on_unhandled_exception);
    platform::install_abort_handler(on_abort_signal);
    std::set_terminate(on_terminate);
    // Nothing stands for the C runtime's abort dialog flags here: abort()
    // shows no dialog on this platform.
}

void set_crash_guest_memory_base(const uint8_t* rdram) {
    g_rdram.store(rdram);
}

std::string crash_log_path() {
    return g_crash_log_path;
}

void write_crash_report(const char* text) {
    const size_t len = std::strlen(text);
    std::fflush(stderr);
    write_all(STDERR_FILENO, text, len);
    int fd = ::open(g_crash_log_path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0) {
        return;
    }
    // The log keeps many reports: each starts with when and which build.
    char stamp[64];
    format_utc_now(stamp, sizeof(stamp));
    char header[160];
    std::snprintf(header, sizeof(header), "---- %s, zrv %s ----\n", stamp, kVersion);
    write_all(fd, header, std::strlen(header));
    write_all(fd, text, len);
    write_all(fd, "\n", 1);
    ::close(fd);
}

std::string format_backtrace(void* const* addresses, int count) {
    std::string out;
    char buf[1024];
    for (int i = 0; i < count; ++i) {
        append_backtrace(buf, sizeof(buf), 0, addresses + i, 1, "  ");
        out += buf;
    }
    return out;
}

void dump_thread_stacks() {
    platform::for_each_other_thread_stack(
        [](uint32_t tid, void* const* frames, int count) {
            std::string text = "[stacks] thread " + std::to_string(tid) + "\n";
            char buf[400 * 2];
            for (int i = 0; i < count && frames[i] != nullptr; ++i) {
                append_backtrace(buf, sizeof(buf), 0, frames + i, 1, "    ");
                text += buf;
            }
            write_all(STDOUT_FILENO, text.data(), text.size());
        },
        24);
}

}  // namespace host
