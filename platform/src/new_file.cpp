#include "platform/new_file.h"

#include <dirent.h>
#include <limits.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <utility>

#include "platform/files.h"

namespace platform {

namespace fs = std::filesystem;

namespace {

constexpr size_t kTokenDigits = 16;
constexpr size_t kStreamBufferSize = 16 * 1024;

std::string new_token() {
    uint64_t value = 0;
    if (::getrandom(&value, sizeof value, GRND_NONBLOCK) != ssize_t(sizeof value)) {
        // No entropy yet: unique enough within the machine, and a name that
        // is taken is drawn again.
        static std::atomic<uint64_t> counter{0};
        value = (uint64_t(::getpid()) << 40) ^ (counter.fetch_add(1) << 20) ^
                uint64_t(std::chrono::steady_clock::now().time_since_epoch().count());
    }
    char text[kTokenDigits + 1];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(value));
    return text;
}

// Whether name is stem + "." + 16 hex digits + suffix.
bool is_token_name(std::string_view name, std::string_view stem, std::string_view suffix) {
    if (name.size() != stem.size() + 1 + kTokenDigits + suffix.size() || !name.starts_with(stem) ||
        name[stem.size()] != '.' || !name.ends_with(suffix)) {
        return false;
    }
    for (char c : name.substr(stem.size() + 1, kTokenDigits)) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    }
    return true;
}

// The part of target_name that a name with `added` more bytes begins with:
// all of it where the name fits in name_max bytes, else as much as fits, cut
// before a UTF-8 sequence rather than within one.
std::string_view cut_name(std::string_view target_name, size_t added, size_t name_max) {
    if (target_name.size() + added <= name_max || name_max <= added) return target_name;
    size_t length = name_max - added;
    while (length > 0 && (static_cast<unsigned char>(target_name[length]) & 0xC0) == 0x80) --length;
    return target_name.substr(0, length);
}

// The part of target_name that the new files' names begin with.
std::string_view name_stem(std::string_view target_name, std::string_view suffix, size_t name_max) {
    return cut_name(target_name, 1 + kTokenDigits + suffix.size(), name_max);
}

size_t folder_name_max(const char* folder) {
    const long n = ::pathconf(folder, _PC_NAME_MAX);
    return n > 0 ? size_t(n) : size_t(NAME_MAX);
}

// Removes what a writer that is gone left of the files with the stem and
// the suffix in the folder: a regular file that nobody holds locked, and a FIFO,
// link or socket at such a name (none of them a writer's file). A folder is
// left; the names drawn never meet it. Nothing is opened that could wait.
void remove_stale(const char* folder, std::string_view stem, std::string_view suffix) {
    DIR* dir = ::opendir(folder);
    if (dir == nullptr) return;
    const int dir_fd = ::dirfd(dir);
    while (const dirent* entry = ::readdir(dir)) {
        if (!is_token_name(entry->d_name, stem, suffix)) continue;
        struct stat st{};
        if (::fstatat(dir_fd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || S_ISDIR(st.st_mode)) continue;
        if (!S_ISREG(st.st_mode)) {
            ::unlinkat(dir_fd, entry->d_name, 0);
            continue;
        }
        const int fd = retry_interrupted([&] {
            return ::openat(dir_fd, entry->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        });
        if (fd < 0) continue;
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) ::unlinkat(dir_fd, entry->d_name, 0);
        ::close(fd);
    }
    ::closedir(dir);
}

// A new file at `name`, locked before it is linked there so that no other
// writer's clean-up can take it for a stale one; -1 with errno when it can't
// be made (EEXIST: the name is taken, or was lost, so draw another). Where
// the file system has no unnamed files, the file is made at its name and
// locked right after; a clean-up may remove it in between, and then it is
// not used.
int create_locked(const char* folder, const fs::path& name, unsigned permissions) {
    int fd = retry_interrupted([&] { return ::open(folder, O_TMPFILE | O_WRONLY | O_CLOEXEC, mode_t(permissions)); });
    if (fd >= 0) {
        ::flock(fd, LOCK_EX);
        const std::string self = "/proc/self/fd/" + std::to_string(fd);
        if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0) return fd;
        const int error = errno;
        ::close(fd);
        if (error == EEXIST) {
            errno = error;
            return -1;
        }
    }
    // O_EXCL never opens what stands at the name, a link included.
    fd = retry_interrupted([&] {
        return ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC,
                      mode_t(permissions));
    });
    if (fd < 0) return -1;
    ::flock(fd, LOCK_EX);
    // A clean-up that locked it first unlinked it before letting go.
    struct stat held{}, named{};
    if (::fstat(fd, &held) == 0 && ::lstat(name.c_str(), &named) == 0 && held.st_dev == named.st_dev &&
        held.st_ino == named.st_ino) {
        return fd;
    }
    ::close(fd);
    errno = EEXIST;
    return -1;
}

}  // namespace

bool write_all(int fd, const void* bytes, size_t size) {
    const char* data = static_cast<const char*>(bytes);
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

bool is_new_file_name(std::string_view name, std::string_view target_name, std::string_view suffix,
                      size_t name_max) {
    return is_token_name(name, name_stem(target_name, suffix, name_max), suffix);
}

fs::path fitted_sibling(const fs::path& target, std::string_view suffix) {
    const fs::path folder = target.parent_path();
    const std::string target_name = target.filename().string();
    const std::string_view stem =
        cut_name(target_name, suffix.size(), folder_name_max(folder.empty() ? "." : folder.c_str()));
    return folder / (std::string(stem) + std::string(suffix));
}

NewFile::NewFile(NewFile&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)),
      error_(other.error_),
      path_(std::move(other.path_)),
      reason_(std::move(other.reason_)) {}

NewFile& NewFile::operator=(NewFile&& other) noexcept {
    if (this != &other) {
        close();
        fd_ = std::exchange(other.fd_, -1);
        error_ = other.error_;
        path_ = std::move(other.path_);
        reason_ = std::move(other.reason_);
    }
    return *this;
}

bool NewFile::create(const fs::path& target, std::string_view suffix, unsigned permissions) {
    close();
    path_.clear();
    error_ = 0;
    reason_.clear();
    const fs::path folder = target.parent_path();
    const char* folder_name = folder.empty() ? "." : folder.c_str();
    const std::string target_name = target.filename().string();
    const std::string stem(name_stem(target_name, suffix, folder_name_max(folder_name)));
    remove_stale(folder_name, stem, suffix);
    for (int attempt = 0; attempt < 8; ++attempt) {
        fs::path name = folder / (stem + "." + new_token() + std::string(suffix));
        const int fd = create_locked(folder_name, name, permissions);
        if (fd >= 0) {
            fd_ = fd;
            path_ = std::move(name);
            return true;
        }
        if (errno != EEXIST) break;
    }
    error_ = errno;
    reason_ = std::strerror(error_);
    return false;
}

void NewFile::close() {
    if (fd_ >= 0) {
        // Not retried: the descriptor is released even when close is interrupted.
        ::close(fd_);
        fd_ = -1;
    }
}

void NewFile::remove() {
    if (fd_ >= 0) ::unlink(path_.c_str());
    close();
}

FileOutputBuf::FileOutputBuf(FileOutputBuf&& other) noexcept
    : std::streambuf(other),
      fd_(std::exchange(other.fd_, -1)),
      error_(other.error_),
      storage_(std::move(other.storage_)) {
    other.setp(nullptr, nullptr);
}

bool FileOutputBuf::flush_buffer() {
    if (pbase() != nullptr && pptr() != pbase() && error_ == 0 &&
        !write_all(fd_, pbase(), size_t(pptr() - pbase()))) {
        error_ = errno;
    }
    setp(pbase(), epptr());
    return error_ == 0;
}

FileOutputBuf::int_type FileOutputBuf::overflow(int_type c) {
    if (fd_ < 0) return traits_type::eof();
    if (!storage_) {
        storage_ = std::make_unique<char[]>(kStreamBufferSize);
        setp(storage_.get(), storage_.get() + kStreamBufferSize);
    } else if (!flush_buffer()) {
        return traits_type::eof();
    }
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    *pptr() = traits_type::to_char_type(c);
    pbump(1);
    return c;
}

std::streamsize FileOutputBuf::xsputn(const char* data, std::streamsize size) {
    if (fd_ < 0 || error_ != 0) return 0;
    // Large pieces go straight to the file after what is buffered.
    if (size >= std::streamsize(kStreamBufferSize)) {
        if (!flush_buffer()) return 0;
        if (!write_all(fd_, data, size_t(size))) {
            error_ = errno;
            return 0;
        }
        return size;
    }
    return std::streambuf::xsputn(data, size);
}

int FileOutputBuf::sync() {
    return fd_ >= 0 && flush_buffer() ? 0 : -1;
}

bool FileOutputBuf::close() {
    if (fd_ < 0) return false;
    flush_buffer();
    if (::close(fd_) != 0 && errno != EINTR && error_ == 0) error_ = errno;
    fd_ = -1;
    // The first failure's errno is the one the caller sees.
    if (error_ != 0) errno = error_;
    return error_ == 0;
}

FileOutputStream::FileOutputStream() : std::ostream(nullptr) {
    rdbuf(&buf_);
    setstate(std::ios_base::failbit);
}

FileOutputStream::FileOutputStream(int fd) : std::ostream(nullptr), buf_(fd) {
    rdbuf(&buf_);
    if (fd < 0) setstate(std::ios_base::failbit);
}

FileOutputStream::~FileOutputStream() = default;

FileOutputStream::FileOutputStream(FileOutputStream&& other) noexcept
    : std::ostream(std::move(other)), buf_(std::move(other.buf_)) {
    set_rdbuf(&buf_);
}

void FileOutputStream::close() {
    if (!buf_.close()) setstate(std::ios_base::failbit);
}

}  // namespace platform
