/*
 * Opens and reads regular files only, and gives a readable reason when it refuses one. RegularFile
 * owns the descriptor and does the checks; RegularFileBuf puts a 64 KiB read buffer on top of it,
 * and RegularFileStream makes that an istream. read_regular_file uses RegularFile directly to load
 * a whole file under a size cap. A file has to be open before it is read, and a failed call leaves
 * its explanation in the reason.
 */
#include "platform/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <utility>

namespace platform {

namespace {

constexpr size_t kStreamBufferSize = 64 * 1024;

std::string limit_text(size_t max_bytes) { return "the limit of " + std::to_string(max_bytes) + " bytes"; }

}  // namespace

// The source is left with -1, so just one object closes the descriptor.
RegularFile::RegularFile(RegularFile&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)),
      error_(other.error_),
      size_(other.size_),
      permissions_(other.permissions_),
      reason_(std::move(other.reason_)) {}

RegularFile& RegularFile::operator=(RegularFile&& other) noexcept {
    if (this != &other) {
        close();
        fd_ = std::exchange(other.fd_, -1);
        error_ = other.error_;
        size_ = other.size_;
        permissions_ = other.permissions_;
        reason_ = std::move(other.reason_);
    }
    return *this;
}

bool RegularFile::open(const std::filesystem::path& path) { return open_with(path, false); }

bool RegularFile::open_own(const std::filesystem::path& path) { return open_with(path, true); }

// Both ways of opening end here; own also refuses a link as the last part of the path and a file
// of another user. Refusals for kind, link or owner leave error_ at 0 and set only the reason,
// while system failures set both.
bool RegularFile::open_with(const std::filesystem::path& path, bool own) {
    close();
    error_ = 0;
    size_ = 0;
    permissions_ = 0;
    reason_.clear();
    // Non-blocking, so that opening a FIFO without a writer returns at once;
    // the kind is then checked on the opened file, not on the name.
    const int flags = O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY | (own ? O_NOFOLLOW : 0);
    const int fd = retry_interrupted([&] { return ::open(path.c_str(), flags); });
    struct stat st{};
    // O_NOFOLLOW makes the system answer ELOOP for a link, which is told apart here because its
    // own error text would not explain the refusal.
    if (fd < 0 && own && errno == ELOOP) {
        reason_ = "it is a link";
    } else if (fd < 0 || ::fstat(fd, &st) != 0) {
        error_ = errno;
        reason_ = std::strerror(error_);
    } else if (S_ISDIR(st.st_mode)) {
        reason_ = "it is a folder, not a file";
    } else if (!S_ISREG(st.st_mode)) {
        reason_ = "it is not a regular file (a pipe, socket or device)";
    } else if (own && st.st_uid != ::geteuid()) {
        reason_ = "it belongs to another user";
    } else {
        // Reads of a regular file never wait; blocking mode again all the same.
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
        fd_ = fd;
        size_ = uint64_t(st.st_size);
        permissions_ = unsigned(st.st_mode & 07777);
        return true;
    }
    // Reached with an open descriptor when fstat failed or the file was refused.
    if (fd >= 0) ::close(fd);
    return false;
}

void RegularFile::close() {
    if (fd_ >= 0) {
        // Not retried: the descriptor is released even when close is interrupted.
        ::close(fd_);
        fd_ = -1;
    }
}

// Repeats short reads until count bytes are there, so a smaller result means the end of the file.
// It leaves the file position alone and can be mixed with read. An error gives -1 even if some
// bytes had already arrived.
int64_t RegularFile::read_at(void* out, size_t count, uint64_t offset) {
    size_t done = 0;
    while (done < count) {
        const ssize_t n = retry_interrupted(
            [&] { return ::pread(fd_, static_cast<char*>(out) + done, count - done, off_t(offset + done)); });
        if (n < 0) {
            reason_ = std::strerror(errno);
            return -1;
        }
        if (n == 0) break;
        done += size_t(n);
    }
    return int64_t(done);
}

// One system call: it may give fewer bytes than asked for, and 0 is the end of the file.
int64_t RegularFile::read(void* out, size_t count) {
    const ssize_t n = retry_interrupted([&] { return ::read(fd_, out, count); });
    if (n < 0) {
        reason_ = std::strerror(errno);
    }
    return n;
}

RegularFileBuf::RegularFileBuf(RegularFileBuf&& other) noexcept
    : std::streambuf(other), file_(std::move(other.file_)), storage_(std::move(other.storage_)) {
    // The base copy took over the read pointers. They stay valid, as the heap array they point
    // into moved along without changing its address; the source must forget them.
    other.setg(nullptr, nullptr, nullptr);
}

RegularFileBuf::int_type RegularFileBuf::underflow() {
    if (gptr() < egptr()) {
        return traits_type::to_int_type(*gptr());
    }
    if (!file_.is_open()) {
        return traits_type::eof();
    }
    if (!storage_) {
        storage_ = std::make_unique<char[]>(kStreamBufferSize);
    }
    const int64_t n = file_.read(storage_.get(), kStreamBufferSize);
    // A read error looks like the end of the file to the stream; the cause is left in the file's
    // reason.
    if (n <= 0) {
        return traits_type::eof();
    }
    setg(storage_.get(), storage_.get(), storage_.get() + n);
    return traits_type::to_int_type(*gptr());
}

RegularFileStream::RegularFileStream() : std::istream(nullptr) {
    // The base is built before buf_ exists, so it starts with no buffer and in a bad state;
    // setting the buffer here also clears that state.
    rdbuf(&buf_);
}

RegularFileStream::RegularFileStream(const std::filesystem::path& path) : RegularFileStream() {
    open(path);
}

RegularFileStream::RegularFileStream(RegularFileStream&& other) noexcept
    : std::istream(std::move(other)), buf_(std::move(other.buf_)) {
    // Moving an istream does not carry the buffer over. set_rdbuf, unlike rdbuf, keeps the moved
    // error state.
    set_rdbuf(&buf_);
}

bool RegularFileStream::open(const std::filesystem::path& path) {
    if (buf_.file().open(path)) {
        clear();
        return true;
    }
    setstate(std::ios_base::failbit);
    return false;
}

bool read_regular_file(const std::filesystem::path& path, size_t max_bytes, std::string& out, std::string& reason) {
    // Emptied first and filled only at the end, so a failure never leaves part of a file in it.
    out.clear();
    RegularFile file;
    if (!file.open(path)) {
        reason = file.reason();
        return false;
    }
    if (file.size() > max_bytes) {
        reason = "it is " + std::to_string(file.size()) + " bytes, more than " + limit_text(max_bytes);
        return false;
    }
    // The file may grow after the size was read: one byte more than the cap
    // is asked for, and getting it is a refusal.
    std::string content(size_t(file.size()) + 1 <= max_bytes ? size_t(file.size()) + 1 : max_bytes + 1, '\0');
    size_t got = 0;
    for (;;) {
        // With a cap of 100 and a size of 40 the buffer starts at 41 bytes and, if the file grows,
        // goes to 82 and then 101; filling all 101 is the refusal. A file that reports size 0 yet
        // has content starts at 1 byte and doubles.
        if (got == content.size()) {
            if (content.size() > max_bytes) {
                reason = "it grew past " + limit_text(max_bytes) + " while it was read";
                return false;
            }
            content.resize(std::min(content.size() * 2, max_bytes + 1));
        }
        const int64_t n = file.read(content.data() + got, content.size() - got);
        if (n < 0) {
            reason = file.reason();
            return false;
        }
        if (n == 0) break;
        got += size_t(n);
    }
    content.resize(got);
    out = std::move(content);
    return true;
}

}  // namespace platform
