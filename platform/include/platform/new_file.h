#pragma once
// Files made new for writing beside the file they will replace: a name of
// their own per writer, never a link, a FIFO or a folder that stands at a
// name, and a lock that tells a live writer's file from a crashed one's.
#include <cstddef>
#include <filesystem>
#include <memory>
#include <ostream>
#include <streambuf>
#include <string>
#include <string_view>

namespace platform {

// A new regular file beside `target`, named target + "." + 16 hex digits
// drawn at random + suffix ("save.bin.3f09c2a17be4d658.temp"), with target's
// name cut short where that would not fit the file system's name length:
// nothing that
// stands at a name is opened, and writers that share a folder never share a
// file. It is locked (flock) from before it has its name until it is closed,
// so one that nobody holds is a stale one; each create first removes the
// stale ones of its target and suffix.
class NewFile {
public:
    NewFile() = default;
    ~NewFile() { close(); }
    NewFile(NewFile&& other) noexcept;
    NewFile& operator=(NewFile&& other) noexcept;
    NewFile(const NewFile&) = delete;
    NewFile& operator=(const NewFile&) = delete;

    // False when no file can be made in target's folder; reason() and
    // error() then say why. permissions are those of open(2), less the umask.
    bool create(const std::filesystem::path& target, std::string_view suffix, unsigned permissions = 0666);
    // Releases the descriptor and the lock; the file stays.
    void close();
    // Removes the file, then closes it.
    void remove();

    bool is_open() const { return fd_ >= 0; }
    // Open for writing only.
    int fd() const { return fd_; }
    const std::filesystem::path& path() const { return path_; }
    int error() const { return error_; }
    const std::string& reason() const { return reason_; }

private:
    int fd_ = -1;
    int error_ = 0;
    std::filesystem::path path_;
    std::string reason_;
};

// Whether `name` (a file name, no folder) is one that NewFile makes for the
// target file name with the suffix, in a folder whose names hold at most
// name_max bytes.
bool is_new_file_name(std::string_view name, std::string_view target_name, std::string_view suffix,
                      size_t name_max = 255);

// The name beside target that is target's name followed by suffix, with
// target's name cut short as above where the whole would not fit the
// folder's name length ("<file>.lock").
std::filesystem::path fitted_sibling(const std::filesystem::path& target, std::string_view suffix);

// Writes all of data to fd, again after an interrupted or short write;
// false with errno set when a write fails.
bool write_all(int fd, const void* data, size_t size);

// An output stream over a descriptor it owns, for writers that print to a
// stream. A failed write sets badbit and leaves errno as the write left it.
class FileOutputBuf : public std::streambuf {
public:
    explicit FileOutputBuf(int fd = -1) : fd_(fd) {}
    ~FileOutputBuf() override { close(); }
    FileOutputBuf(FileOutputBuf&& other) noexcept;
    FileOutputBuf& operator=(FileOutputBuf&&) = delete;

    bool is_open() const { return fd_ >= 0; }
    // Writes what is buffered and releases the descriptor; false when a
    // write or the close failed.
    bool close();

protected:
    int_type overflow(int_type c) override;
    std::streamsize xsputn(const char* data, std::streamsize size) override;
    int sync() override;

private:
    bool flush_buffer();

    int fd_;
    int error_ = 0;  // errno of the first failed write
    std::unique_ptr<char[]> storage_;
};

class FileOutputStream : public std::ostream {
public:
    // A stream that is not open and has failbit set: a file that could not
    // be made.
    FileOutputStream();
    explicit FileOutputStream(int fd);
    // Out of line: the vtables then live in one object only, which the
    // fuzzers' clang links with the GCC-built library.
    ~FileOutputStream() override;
    FileOutputStream(FileOutputStream&& other) noexcept;
    FileOutputStream& operator=(FileOutputStream&&) = delete;

    bool is_open() const { return buf_.is_open(); }
    // As std::ofstream::close: a failure sets failbit.
    void close();

private:
    FileOutputBuf buf_;
};

}  // namespace platform
