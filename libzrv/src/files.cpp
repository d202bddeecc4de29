#include "zrv/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <map>
#include <mutex>
#include <vector>

namespace zrv {
namespace fs = std::filesystem;

namespace {

using platform::retry_interrupted;
using platform::write_all;

// Every call below is run again when a signal interrupts it, so a program
// with a timer signal set without SA_RESTART still commits. close is the
// exception: the descriptor is released even when close is interrupted.

bool fail(std::string* reason, int error) {
    if (reason != nullptr) *reason = std::strerror(error);
    errno = error;
    return false;
}

// A new ".part" file beside dst to write dst's next contents to.
bool create_part(const fs::path& dst, unsigned permissions, platform::NewFile& part, std::string* reason) {
    if (part.create(dst, ".part", permissions)) return true;
    return fail(reason, part.error());
}

// Makes `part` durable and renames it over dst, then makes the rename
// durable too; on failure part is removed, dst is untouched and reason (when
// given) says why. part stays open, and so locked, until it has dst's name:
// no other writer's clean-up takes it for a stale one.
bool commit_part(platform::NewFile& part, const fs::path& dst, std::string* reason) {
    int error = 0;
    if (retry_interrupted([&] { return ::fsync(part.fd()); }) != 0) error = errno;
    if (error == 0 && retry_interrupted([&] { return ::rename(part.path().c_str(), dst.c_str()); }) != 0) {
        error = errno;
    }
    if (error != 0) {
        part.remove();
        return fail(reason, error);
    }
    part.close();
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
// to a new sibling that is fsynced and renamed over dst.
bool durable_copy(platform::RegularFile& src, const fs::path& dst, std::string* reason) {
    platform::NewFile part;
    if (!create_part(dst, src.permissions(), part, reason)) {
        return false;
    }
    std::vector<char> buffer(256 * 1024);
    for (uint64_t offset = 0;;) {
        const int64_t n = src.read_at(buffer.data(), buffer.size(), offset);
        const int error = errno;
        if (n < 0 || (n > 0 && !write_all(part.fd(), buffer.data(), size_t(n)))) {
            const int write_error = n < 0 ? error : errno;
            part.remove();
            return fail(reason, write_error);
        }
        if (n == 0) break;
        offset += uint64_t(n);
    }
    return commit_part(part, dst, reason);
}

// This process's temporary files that are not committed yet, by the path
// they will replace. Each stays open, and so locked, until it is committed
// or replaced: a writer in another process does not remove it as stale.
struct TempFiles {
    std::mutex mutex;
    std::map<fs::path, platform::NewFile> open;
};

TempFiles& temp_files() {
    // Never destroyed: a writer thread may still commit while the program ends.
    static TempFiles* files = new TempFiles;
    return *files;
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

fs::path backup_path(const fs::path& path) { return platform::fitted_sibling(path, ".bak"); }

platform::FileOutputStream open_temp_output_file(const fs::path& path, std::ios_base::openmode) {
    platform::NewFile temp;
    if (!temp.create(path, ".temp")) {
        errno = temp.error();
        return platform::FileOutputStream();
    }
    // The stream writes through a descriptor of its own; the one kept here
    // holds the lock after the caller closes the stream.
    const int fd = ::fcntl(temp.fd(), F_DUPFD_CLOEXEC, 0);
    if (fd < 0) {
        const int error = errno;
        temp.remove();
        errno = error;
        return platform::FileOutputStream();
    }
    TempFiles& files = temp_files();
    std::lock_guard lock(files.mutex);
    platform::NewFile& slot = files.open[path];
    slot.remove();
    slot = std::move(temp);
    return platform::FileOutputStream(fd);
}

void remove_temp_output_file(const fs::path& path) {
    TempFiles& files = temp_files();
    std::lock_guard lock(files.mutex);
    if (auto it = files.open.find(path); it != files.open.end()) {
        it->second.remove();
        files.open.erase(it);
    }
}

bool commit_temp_output_file(const fs::path& path, std::string* reason) {
    fs::path temp;
    {
        TempFiles& files = temp_files();
        std::lock_guard lock(files.mutex);
        auto it = files.open.find(path);
        if (it == files.open.end()) return fail(reason, ENOENT);
        temp = it->second.path();
    }
    const fs::path bak = backup_path(path);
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
    TempFiles& files = temp_files();
    std::lock_guard lock(files.mutex);
    if (auto it = files.open.find(path); it != files.open.end() && it->second.path() == temp) {
        it->second.remove();
        files.open.erase(it);
    }
    return true;
}

bool replace_file_contents(const fs::path& path, std::string_view data, std::string* failure) {
    auto fail_at = [&](const char* step, const std::string& reason) {
        const int error = errno;
        remove_temp_output_file(path);
        if (failure != nullptr) {
            *failure = std::string(step) + " (" +
                       (!reason.empty() ? reason : error != 0 ? std::strerror(error) : "unknown reason") + ")";
        }
        return false;
    };
    errno = 0;
    auto out = open_temp_output_file(path);
    if (!out.is_open()) {
        return fail_at("the new file can't be created", {});
    }
    out.write(data.data(), std::streamsize(data.size()));
    out.close();
    // A short write (full disk) must not replace the good file.
    if (out.fail()) {
        return fail_at("the new contents can't be written", {});
    }
    std::string reason;
    if (!commit_temp_output_file(path, &reason)) {
        return fail_at("the file can't be replaced", reason);
    }
    return true;
}

bool write_file_durably(const fs::path& path, std::span<const uint8_t> data, std::string* reason) {
    platform::NewFile part;
    if (!create_part(path, 0644, part, reason)) {
        return false;
    }
    if (!write_all(part.fd(), reinterpret_cast<const char*>(data.data()), data.size())) {
        const int error = errno;
        part.remove();
        return fail(reason, error);
    }
    return commit_part(part, path, reason);
}

platform::RegularFileStream open_backup_input_file(const fs::path& path, std::ios_base::openmode) {
    return platform::RegularFileStream(backup_path(path));
}

platform::RegularFileStream open_input_file_or_backup(const fs::path& path, std::ios_base::openmode mode,
                                                      std::string* refused) {
    if (refused != nullptr) refused->clear();
    platform::RegularFileStream in(path);
    if (in.good()) {
        return in;
    }
    note_refusal(path, in.file(), refused);
    // Not the backup in the file's place: the file is there and may well be
    // good, and the older copy would pass for it.
    if (in.file().passing()) {
        return in;
    }
    platform::RegularFileStream backup = open_backup_input_file(path, mode);
    if (!backup.good()) {
        note_refusal(backup_path(path), backup.file(), refused);
    }
    return backup;
}

}  // namespace zrv
