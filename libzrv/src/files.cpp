#include "zrv/files.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace zrv {
namespace fs = std::filesystem;

namespace {

// Makes the sibling `part` durable and renames it over dst, then makes the
// rename durable too; on failure part is removed, dst is untouched and
// reason (when given) says why.
bool commit_part(const fs::path& part, const fs::path& dst, std::string* reason = nullptr) {
    std::error_code ec;
    int fd = ::open(part.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0 || ::fsync(fd) != 0) {
        if (reason != nullptr) *reason = std::strerror(errno);
        if (fd >= 0) ::close(fd);
        fs::remove(part, ec);
        return false;
    }
    ::close(fd);
    fs::rename(part, dst, ec);
    if (ec) {
        if (reason != nullptr) *reason = ec.message();
        fs::remove(part, ec);
        return false;
    }
    fs::path folder = dst.parent_path();
    if (int dir = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}

// Copies src over dst and makes the bytes durable before returning, so that
// a crash right after a commit can't leave dst empty or torn: the copy goes
// to a sibling that is fsynced and renamed over dst.
bool durable_copy(const fs::path& src, const fs::path& dst) {
    fs::path part = with_suffix(dst, ".part");
    std::error_code ec;
    fs::copy_file(src, part, fs::copy_options::overwrite_existing, ec);
    if (ec) {
        fs::remove(part, ec);
        return false;
    }
    return commit_part(part, dst);
}

// A read-only target stays read-only: the copy must fail as it would in place.
bool writable_or_absent(const fs::path& path) {
    std::error_code ec;
    auto st = fs::status(path, ec);
    if (ec || !fs::exists(st)) {
        return true;
    }
    return ::access(path.c_str(), W_OK) == 0;
}

}  // namespace

fs::path with_suffix(const fs::path& path, const char* suffix) {
    fs::path p = path;
    p += suffix;
    return p;
}

std::ofstream open_temp_output_file(const fs::path& path, std::ios_base::openmode mode) {
    return std::ofstream(with_suffix(path, ".temp"), mode | std::ios_base::out | std::ios_base::trunc);
}

bool commit_temp_output_file(const fs::path& path) {
    const fs::path temp = with_suffix(path, ".temp");
    const fs::path bak = with_suffix(path, ".bak");
    std::error_code ec;
    if (!fs::exists(temp, ec)) {
        return false;
    }
    // Make the new contents durable before anything old is replaced.
    if (int fd = ::open(temp.c_str(), O_RDONLY | O_CLOEXEC); fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
    if (fs::exists(path, ec)) {
        if (!durable_copy(path, bak)) {
            return false;
        }
    }
    if (!writable_or_absent(path) || !durable_copy(temp, path)) {
        return false;
    }
    fs::remove(temp, ec);
    return true;
}

bool write_file_durably(const fs::path& path, std::span<const uint8_t> data, std::string* reason) {
    const fs::path part = with_suffix(path, ".part");
    std::error_code ec;
    const int fd = ::open(part.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        if (reason != nullptr) *reason = std::strerror(errno);
        return false;
    }
    for (size_t done = 0; done < data.size();) {
        const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            if (reason != nullptr) *reason = n < 0 ? std::strerror(errno) : "nothing could be written";
            ::close(fd);
            fs::remove(part, ec);
            return false;
        }
        done += size_t(n);
    }
    if (::close(fd) != 0) {
        if (reason != nullptr) *reason = std::strerror(errno);
        fs::remove(part, ec);
        return false;
    }
    return commit_part(part, path, reason);
}

std::ifstream open_backup_input_file(const fs::path& path, std::ios_base::openmode mode) {
    return std::ifstream(with_suffix(path, ".bak"), mode | std::ios_base::in);
}

std::ifstream open_input_file_or_backup(const fs::path& path, std::ios_base::openmode mode) {
    std::ifstream in(path, mode | std::ios_base::in);
    if (in.good()) {
        return in;
    }
    return open_backup_input_file(path, mode);
}

}  // namespace zrv
