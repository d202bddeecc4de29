#pragma once
// Reading small text files whole, with a size cap.
#include <cstddef>
#include <filesystem>
#include <string>

namespace platform {

// Reads the whole of a regular file of at most max_bytes into out. Anything
// else is refused without blocking or reading past the cap: a folder, a FIFO,
// a device such as /dev/zero, a larger file. On refusal out is empty and
// reason says why, in words fit for a message after the path.
bool read_regular_file(const std::filesystem::path& path, size_t max_bytes, std::string& out, std::string& reason);

}  // namespace platform
