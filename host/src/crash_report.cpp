#include "host/crash_report.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cinttypes>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/env.h"
#include "platform/faults.h"
#include "platform/memory.h"
#include "platform/paths.h"
#include "zrv/guest_memory.h"

namespace host {
namespace {

std::atomic<const uint8_t*> g_rdram{nullptr};
std::atomic<bool> g_exit_backtrace_done{false};

// Resolved once at install time: the handlers must not allocate.
char g_crash_log_path[4096] = "crash.log";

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
    int len = std::snprintf(buf, kReportSize, "[host] exception 0x%08lX at %p\n", static_cast<unsigned long>(fault.code),
                            fault.instruction);
    if (fault.access_violation) {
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

// A report of the calling thread's stack below the reporting function.
[[gnu::noinline]] void report_current_stack(const char* header) {
    void* frames[40];
    int count = platform::capture_backtrace(frames, 40, 2);
    char* buf = t_report;
    int len = std::snprintf(buf, kReportSize, "%s", header);
    append_backtrace(buf, kReportSize, size_t(len), frames, count, "  ", platform::SymbolForm::Mangled);
    write_crash_report(buf);
}

void on_abort_signal(int) {
    report_current_stack("[host] abort() (the console output just before gives the reason)\n");
}

void on_exit_backtrace() {
    if (g_exit_backtrace_done.exchange(true)) {
        return;
    }
    report_current_stack("[host] exit() called from:\n");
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
