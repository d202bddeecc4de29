#pragma once
// Files that are there but are no regular file, which every reader of a
// file a user or a folder gives must refuse at once: a FIFO without a
// writer (an open of it would wait), a folder, a device (/dev/zero, which
// never ends). Each with the reason the program gives for it.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "deadline.h"

namespace zrvtest {

inline constexpr const char* kNotRegularReason = "it is not a regular file (a pipe, socket or device)";

struct UnreadableKind {
    const char* name;
    const char* reason;
};

inline constexpr UnreadableKind kUnreadableKinds[] = {
    {"fifo", kNotRegularReason},
    {"folder", "it is a folder, not a file"},
    {"device", kNotRegularReason},
};

// Puts a file of the kind (a name of kUnreadableKinds) at path, making its
// folder first; the device is a link to /dev/zero.
inline void put_unreadable(const std::filesystem::path& path, const std::string& kind) {
    std::filesystem::create_directories(path.parent_path());
    if (kind == "fifo") {
        ASSERT_EQ(mkfifo(path.c_str(), 0600), 0) << path;
    }
    if (kind == "folder") std::filesystem::create_directories(path);
    if (kind == "device") std::filesystem::create_symlink("/dev/zero", path);
}

}  // namespace zrvtest
