#pragma once
// Starting another program: an argument vector handed to the program as it
// is, never through a shell.
#include <string>
#include <vector>

namespace platform {

// Starts argv[0] (looked up on PATH) with the arguments and does not wait
// for it; a thread of its own reaps it. False when it could not be started.
bool start_program(const std::vector<std::string>& argv);

}  // namespace platform
