#pragma once
// What may stand at the name of a writer's temporary file when it starts: a
// FIFO (an open of it would wait), a folder, a link to /dev/null (the new
// contents would vanish) and a link to a file outside the data folder (which
// would be overwritten). Every writer makes its temporary files new beside
// them: it ends, the file outside is untouched and the file it writes whole.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "deadline.h"

namespace zrvtest {

inline constexpr const char* kSquatterKinds[] = {"fifo", "folder", "link to /dev/null", "link outside"};

// The fixed names that writers once used for the temporary files of file,
// and names of the form they use now, with a token that none draws.
inline std::vector<std::filesystem::path> temp_names(const std::filesystem::path& file) {
    std::vector<std::filesystem::path> names;
    for (const char* suffix : {".temp", ".part", ".bak.part", ".0123456789abcdef.temp", ".0123456789abcdef.part",
                               ".bak.0123456789abcdef.part"}) {
        names.push_back(std::filesystem::path(file) += suffix);
    }
    return names;
}

inline std::string read_whole(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

inline void put_squatter(const std::filesystem::path& at, const std::string& kind,
                         const std::filesystem::path& outside) {
    if (kind == "fifo") {
        ASSERT_EQ(mkfifo(at.c_str(), 0600), 0) << at;
    }
    if (kind == "folder") std::filesystem::create_directory(at);
    if (kind == "link to /dev/null") std::filesystem::create_symlink("/dev/null", at);
    if (kind == "link outside") std::filesystem::create_symlink(outside, at);
}

// Runs write, which must return true, with a squatter of each kind at every
// temporary name of file: in a child that must end within a deadline, with
// "old" in file before. file then holds what write gives without squatters,
// and the file outside that links point to is untouched.
template <typename Write>
void writes_beside_squatters(const std::filesystem::path& file, Write write) {
    namespace fs = std::filesystem;
    const fs::path outside =
        fs::temp_directory_path() / ("zrv_outside_" + std::to_string(getpid()) + "_" + file.filename().string());
    ASSERT_TRUE(write());
    const std::string whole = read_whole(file);
    for (const std::string kind : kSquatterKinds) {
        SCOPED_TRACE(kind);
        std::ofstream(file, std::ios::binary | std::ios::trunc) << "old";
        std::ofstream(outside, std::ios::binary | std::ios::trunc) << "outside";
        for (const fs::path& name : temp_names(file)) put_squatter(name, kind, outside);
        ends_within(std::chrono::seconds(10), kind, [&] { EXPECT_TRUE(write()); });
        EXPECT_EQ(read_whole(file), whole);
        EXPECT_EQ(read_whole(outside), "outside");
        EXPECT_FALSE(fs::is_symlink(file)) << file;
        for (const fs::path& name : temp_names(file)) fs::remove_all(name);
    }
    fs::remove(outside);
}

}  // namespace zrvtest
