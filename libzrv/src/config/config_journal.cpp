// The journals of saves left for another program to write.
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cinttypes>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <system_error>

#include "config_internal.h"
#include "platform/new_file.h"
#include "zrv/files.h"

namespace zrv::config {
namespace fs = std::filesystem;

namespace {

constexpr std::string_view kSuffix = ".journal";
// "." and 32 hex digits: the time written, the process and its count, so
// that names sort in the order they were written.
constexpr size_t kOrderLength = 1 + 32;

std::string journal_suffix(uint64_t time, uint32_t pid, uint32_t count) {
    char order[kOrderLength + 1];
    std::snprintf(order, sizeof order, ".%016" PRIx64 "%08" PRIx32 "%08" PRIx32, time, pid, count);
    return std::string(order) + std::string(kSuffix);
}

bool is_hex(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

}  // namespace

bool write_journal(const fs::path& path, const nlohmann::json& journal, std::string& why, fs::path* name) {
    static std::atomic<uint32_t> count{0};
    struct timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    const uint64_t time = uint64_t(now.tv_sec) * 1000000000u + uint64_t(now.tv_nsec);
    const fs::path journal_path =
        platform::fitted_sibling(path, journal_suffix(time, uint32_t(::getpid()), count++));
    if (name != nullptr) *name = journal_path;
    const std::string text = journal.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    return write_file_durably(journal_path, {reinterpret_cast<const uint8_t*>(text.data()), text.size()}, &why);
}

bool read_journal(const fs::path& journal_path, nlohmann::json& journal, std::string& why) {
    platform::RegularFileStream in(journal_path);
    if (!in.is_open()) {
        why = in.file().reason();
        return false;
    }
    try {
        in >> journal;
    } catch (const std::exception& e) {
        why = e.what();
        return false;
    }
    if (!journal.is_object() || !journal.contains("base") || !journal.contains("data")) {
        why = "not a journal of a save";
        return false;
    }
    return true;
}

std::vector<fs::path> find_journals(const fs::path& path) {
    const std::string sample = platform::fitted_sibling(path, journal_suffix(0, 0, 0)).filename().string();
    const std::string prefix = sample.substr(0, sample.size() - kOrderLength - kSuffix.size());
    const fs::path folder = path.parent_path().empty() ? fs::path(".") : path.parent_path();
    std::vector<fs::path> found;
    std::error_code error;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        const std::string name = it->path().filename().string();
        if (name.size() != sample.size() || name.compare(0, prefix.size(), prefix) != 0 ||
            name.compare(name.size() - kSuffix.size(), kSuffix.size(), kSuffix) != 0 ||
            name[prefix.size()] != '.' || !is_hex(std::string_view(name).substr(prefix.size() + 1, 32))) {
            continue;
        }
        found.push_back(it->path());
    }
    std::sort(found.begin(), found.end());
    return found;
}

}  // namespace zrv::config
