#pragma once
// Crash reports: unhandled faults, abort() and (on request) every normal
// exit write a report to stderr and append it to "crash.log" next to the
// program. Faults inside guest memory are given with their N64 address.
#include <cstdint>
#include <string>

namespace host {

// Installs the handlers; called first thing in main.
void install_crash_handlers();

// Remembers the guest memory base for translating fault addresses.
void set_crash_guest_memory_base(const uint8_t* rdram);

// stderr (flushed), then appended with one extra line feed to "crash.log".
void write_crash_report(const char* text);

// One line per address: "  name+0xoff\n" or "  0xaddr\n".
std::string format_backtrace(void* const* addresses, int count);

// Prints the stacks of every other thread on stdout ("[stacks] thread N").
void dump_thread_stacks();

// Where reports are appended.
std::string crash_log_path();

}  // namespace host
