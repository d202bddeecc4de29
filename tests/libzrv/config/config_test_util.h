/*
 * Gives a test its own temporary folder for as long as a ScratchFolder lives, and reads and writes
 * whole files as raw bytes for setting up and checking what a store saved.
 */
#pragma once
// Shared by the settings store tests: a scratch folder and file helpers.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "zrv/config/config.h"

namespace zrv::config::test {

namespace fs = std::filesystem;

class ScratchFolder {
public:
    ScratchFolder() {
        std::string pattern = (fs::temp_directory_path() / "zrv_config_XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) {
            ADD_FAILURE() << "mkdtemp failed";
        }
        // mkdtemp writes the real name over the XXXXXX in place, so the path is taken only after
        // the call.
        path_ = pattern;
    }
    ~ScratchFolder() {
        std::error_code ec;
        // The error_code overload reports failure without throwing, which a destructor must not
        // do.
        fs::remove_all(path_, ec);
    }
    // A copy would delete the folder while the other object still uses it.
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

inline void write_text(const fs::path& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

inline std::string read_text(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

inline size_t count_lines_with(const std::string& text, const std::string& needle) {
    size_t count = 0;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        // A line counts once, however often it contains the needle.
        if (line.find(needle) != std::string::npos) {
            count++;
        }
    }
    return count;
}

}  // namespace zrv::config::test
