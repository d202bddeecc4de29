#pragma once
// Reading files that a user or a folder gives the program: one open that
// never waits and takes regular files only, a stream over it, and reading
// small text files whole with a size cap.
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <istream>
#include <memory>
#include <streambuf>
#include <string>
#include <utility>

namespace platform {

// Runs a system call again while a signal interrupts it (-1 with EINTR).
template <typename Call>
auto retry_interrupted(Call call) {
    decltype(call()) result;
    do {
        result = call();
    } while (result == -1 && errno == EINTR);
    return result;
}

// A failure that says nothing of the file: the process or the system is out
// of descriptors or memory for now (EMFILE, ENFILE, ENOMEM). A file that
// fails so is neither missing nor broken, and its readers must not take
// defaults for it.
inline bool is_passing_error(int error) { return error == EMFILE || error == ENFILE || error == ENOMEM; }

// A regular file opened for reading. The open does not wait (a FIFO without
// a writer) and refuses what is not a regular file: a folder, a FIFO, a
// socket, a device such as /dev/zero.
class RegularFile {
public:
    RegularFile() = default;
    explicit RegularFile(const std::filesystem::path& path) { open(path); }
    ~RegularFile() { close(); }
    RegularFile(RegularFile&& other) noexcept;
    RegularFile& operator=(RegularFile&& other) noexcept;
    RegularFile(const RegularFile&) = delete;
    RegularFile& operator=(const RegularFile&) = delete;

    // False when the file can't be opened or is not a regular file; reason()
    // then says why, in words fit for a message after the path.
    bool open(const std::filesystem::path& path);
    // The same for a file another program or person may have put there: no
    // link at the name is followed, and a file of another user is refused.
    bool open_own(const std::filesystem::path& path);
    void close();
    // Hands the descriptor to the caller, who closes it.
    int release() { return std::exchange(fd_, -1); }

    bool is_open() const { return fd_ >= 0; }
    int fd() const { return fd_; }
    // The size at the open.
    uint64_t size() const { return size_; }
    // The permission bits at the open.
    unsigned permissions() const { return permissions_; }
    const std::string& reason() const { return reason_; }
    // The last open failed because nothing is at the path.
    bool absent() const { return error_ == ENOENT || error_ == ENOTDIR; }
    // The system error of the last failed open; 0 when it opened, or when
    // what is there is no regular file.
    int error() const { return error_; }
    // The last open failed for a passing cause (is_passing_error).
    bool passing() const { return is_passing_error(error_); }

    // Up to `count` bytes at `offset` (interrupted reads are retried): the
    // count read, less at the end of the file, or -1 with reason() set.
    int64_t read_at(void* out, size_t count, uint64_t offset);
    // The same from the current position.
    int64_t read(void* out, size_t count);

private:
    bool open_with(const std::filesystem::path& path, bool own);
    int fd_ = -1;
    int error_ = 0;
    uint64_t size_ = 0;
    unsigned permissions_ = 0;
    std::string reason_;
};

// An input stream over a RegularFile, for readers that parse a stream.
class RegularFileBuf : public std::streambuf {
public:
    RegularFileBuf() = default;
    RegularFileBuf(RegularFileBuf&& other) noexcept;
    RegularFileBuf& operator=(RegularFileBuf&&) = delete;

    RegularFile& file() { return file_; }
    const RegularFile& file() const { return file_; }

protected:
    int_type underflow() override;

private:
    RegularFile file_;
    std::unique_ptr<char[]> storage_;
};

class RegularFileStream : public std::istream {
public:
    RegularFileStream();
    explicit RegularFileStream(const std::filesystem::path& path);
    RegularFileStream(RegularFileStream&& other) noexcept;
    RegularFileStream& operator=(RegularFileStream&&) = delete;

    // As RegularFile::open; a failure sets failbit.
    bool open(const std::filesystem::path& path);
    bool is_open() const { return buf_.file().is_open(); }
    const RegularFile& file() const { return buf_.file(); }

private:
    RegularFileBuf buf_;
};

// Reads the whole of a regular file of at most max_bytes into out. Anything
// else is refused without blocking or reading past the cap: what RegularFile
// refuses, a larger file. On refusal out is empty and reason says why, in
// words fit for a message after the path.
bool read_regular_file(const std::filesystem::path& path, size_t max_bytes, std::string& out, std::string& reason);

}  // namespace platform
