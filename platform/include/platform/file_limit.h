#pragma once
// The number of files the process may keep open at once. Every mod package
// stays open while its mod is, so a folder of many mods needs more than the
// soft limit a session usually starts with.
#include <cstdint>

namespace platform {

// Raises the soft limit of open files to the hard limit; called once, first
// thing at start, before any thread. Every child forked from then on (by
// this program or a library in it) starts with the soft limit put back, so
// the programs it runs get the limit this one was started with. Returns the
// limit now in force (0 when it can't be read).
uint64_t raise_open_file_limit();

// The soft limit of open files now in force (0 when it can't be read).
uint64_t open_file_limit();

// The soft limit this program was started with, which the programs it starts
// get back (many use select() or close every descriptor up to the limit);
// 0 when the limit was never raised.
uint64_t started_open_file_limit();

// The environment variable through which a program started detached (with
// posix_spawn, which runs no fork handler) learns that limit.
inline constexpr const char* kStarterOpenFileLimit = "ZRV_STARTER_OPEN_FILES";

// First thing in a program started detached: puts the soft limit back to
// the one its starter was started with, when told, and forgets the variable.
void take_starter_open_file_limit();

}  // namespace platform
