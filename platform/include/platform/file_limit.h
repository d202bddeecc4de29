#pragma once
// The number of files the process may keep open at once. Every mod package
// stays open while its mod is, so a folder of many mods needs more than the
// soft limit a session usually starts with.
#include <cstdint>

namespace platform {

// Raises the soft limit of open files to the hard limit; called once, first
// thing at start, before any thread. Returns the limit now in force (0 when
// it can't be read).
uint64_t raise_open_file_limit();

// The soft limit of open files now in force (0 when it can't be read).
uint64_t open_file_limit();

}  // namespace platform
