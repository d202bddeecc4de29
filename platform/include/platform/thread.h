#pragma once
// Threads: names and ids (SetThreadDescription, GetCurrentThreadId).
#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

// Names the calling thread; the system keeps the first 15 bytes.
void set_current_thread_name(std::string_view name);
std::string get_current_thread_name();

// A small id unique among the process's live threads (the kernel's tid).
uint32_t current_thread_id();

// SetThreadPriority stand-in: the level is accepted and the system priority
// left unchanged (raising it needs privileges here).
void set_current_thread_priority(int level);

}  // namespace platform
