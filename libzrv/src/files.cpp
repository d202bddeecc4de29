#include "zrv/files.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace zrv {
namespace fs = std::filesystem;

namespace {

using platform::retry_interrupted;

// Every call below is run again when a signal interrupts it, so a program
// with a timer signal set without SA_RESTART still commits. close is the
// exception: the descriptor is released even when close is interrupted.

bool fail(std::string* reason, int error) {
    if (reason != nullptr) *reason = std::strerror(error);
    errno = error;
    return false;
}

bool write_all(int fd, const char* data, size_t size) {
    for (size_t done = 0; done < size;) {
        const ssize_t n = retry_interrupted([&] { return ::write(fd, data + done, size - done); });
        if (n <= 0) {
            if (n == 0) errno = EIO;
            return false;
        }
        done += size_t(n);
    }
    return true;
}

// A new `part` sibling for writing. An old one, whatever it is (a FIFO
// would hold the open), is removed first.
int create_part(const fs::path& part, unsigned permissions) {
    ::unlink(part.c_str());
    return retry_interrupted(
        [&] { return ::open(part.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode_t(permissions)); });
}

// Makes `part` (written through fd, which this closes) durable and renames
// it over dst, then makes the rename durable too; on failure part is
// removed, dst is untouched and reason (when given) says why.
bool commit_part(int fd, const fs::path& part, const fs::path& dst, std::string* reason) {
    int error = 0;
    if (retry_interrupted([&] { return ::fsync(fd); }) != 0) error = errno;
    if (::close(fd) != 0 && errno != EINTR && error == 0) error = errno;
    if (error == 0 && retry_interrupted([&] { return ::rename(part.c_str(), dst.c_str()); }) != 0) error = errno;
    if (error != 0) {
        ::unlink(part.c_str());
        return fail(reason, error);
    }
    fs::path folder = dst.parent_path();
    const char* name = folder.empty() ? "." : folder.c_str();
    if (int dir = retry_interrupted([&] { return ::open(name, O_RDONLY | O_DIRECTORY | O_CLOEXEC); }); dir >= 0) {
        retry_interrupted([&] { return ::fsync(dir); });
        ::close(dir);
    }
    return true;
}

// Copies src over dst and makes the bytes durable before returning, so that
// a crash right after a commit can't leave dst empty or torn: the copy goes
// to a sibling that is fsynced and renamed over dst.
bool durable_copy(platform::RegularFile& src, const fs::path& dst, std::string* reason) {
    const fs::path part = with_suffix(dst, ".part");
    const int fd = create_part(part, src.permissions());
    if (fd < 0) {
        return fail(reason, errno);
    }
    std::vector<char> buffer(256 * 1024);
    for (uint64_t offset = 0;;) {
        const int64_t n = src.read_at(buffer.data(), buffer.size(), offset);
        const int error = errno;
        if (n < 0 || (n > 0 && !write_all(fd, buffer.data(), size_t(n)))) {
            const int write_error = n < 0 ? error : errno;
            ::close(fd);
            ::unlink(part.c_str());
            return fail(reason, write_error);
        }
        if (n == 0) break;
        offset += uint64_t(n);
    }
    return commit_part(fd, part, dst, reason);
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

// The reason a file that is there can't be read, after a failed open.
void note_refusal(const fs::path& path, const platform::RegularFile& file, std::string* refused) {
    if (refused == nullptr || file.absent()) return;
    if (!refused->empty()) *refused += "; ";
    *refused += path.string() + ": " + file.reason();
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

bool commit_temp_output_file(const fs::path& path, std::string* reason) {
    const fs::path temp = with_suffix(path, ".temp");
    const fs::path bak = with_suffix(path, ".bak");
    platform::RegularFile contents;
    if (!contents.open(temp)) {
        if (reason != nullptr) *reason = contents.reason();
        return false;
    }
    // Make the new contents durable before anything old is replaced.
    retry_interrupted([&] { return ::fsync(contents.fd()); });
    std::error_code ec;
    if (fs::exists(path, ec)) {
        platform::RegularFile old;
        if (!old.open(path)) {
            if (reason != nullptr) *reason = old.reason();
            errno = EINVAL;
            return false;
        }
        if (!durable_copy(old, bak, reason)) {
            return false;
        }
    }
    if (!writable_or_absent(path)) {
        return fail(reason, EACCES);
    }
    if (!durable_copy(contents, path, reason)) {
        return false;
    }
    ::unlink(temp.c_str());
    return true;
}

bool write_file_durably(const fs::path& path, std::span<const uint8_t> data, std::string* reason) {
    const fs::path part = with_suffix(path, ".part");
    const int fd = create_part(part, 0644);
    if (fd < 0) {
        return fail(reason, errno);
    }
    if (!write_all(fd, reinterpret_cast<const char*>(data.data()), data.size())) {
        const int error = errno;
        ::close(fd);
        ::unlink(part.c_str());
        return fail(reason, error);
    }
    return commit_part(fd, part, path, reason);
}

platform::RegularFileStream open_backup_input_file(const fs::path& path, std::ios_base::openmode) {
    return platform::RegularFileStream(with_suffix(path, ".bak"));
}

platform::RegularFileStream open_input_file_or_backup(const fs::path& path, std::ios_base::openmode mode,
                                                      std::string* refused) {
    if (refused != nullptr) refused->clear();
    platform::RegularFileStream in(path);
    if (in.good()) {
        return in;
    }
    note_refusal(path, in.file(), refused);
    platform::RegularFileStream backup = open_backup_input_file(path, mode);
    if (!backup.good()) {
        note_refusal(with_suffix(path, ".bak"), backup.file(), refused);
    }
    return backup;
}

}  // namespace zrv
