#pragma once
// Starting another program: an argument vector handed to the program as it
// is, never through a shell.
#include <string>
#include <vector>

namespace platform {

// Starts argv[0] (looked up on PATH) with the arguments and does not wait
// for it; a thread of its own reaps it. False when it could not be started.
bool start_program(const std::vector<std::string>& argv);

// Starts the program at path (not looked up) with the arguments as a
// process of its own, outside this one's session: the signals at their
// defaults and none blocked, /dev/null for its input and output, no
// descriptor of this program's but standard error. The program must end at
// once and go on in a child of its own (this one reaps it, waiting only for
// that); it ends with 0 once that child runs. False with why (strerror's
// text, or "it ended with status N") when it could not be started.
bool start_detached_program(const std::string& path, const std::vector<std::string>& args, std::string* why);

}  // namespace platform
