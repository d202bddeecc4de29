#include "platform/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>

namespace platform {

namespace {

struct Fd {
    int fd;
    ~Fd() {
        if (fd >= 0) close(fd);
    }
};

std::string limit_text(size_t max_bytes) { return "the limit of " + std::to_string(max_bytes) + " bytes"; }

}  // namespace

bool read_regular_file(const std::filesystem::path& path, size_t max_bytes, std::string& out, std::string& reason) {
    out.clear();
    // Non-blocking, so that opening a FIFO without a writer returns at once;
    // the kind is then checked on the opened file, not on the name.
    Fd file{open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC)};
    if (file.fd < 0) {
        reason = std::strerror(errno);
        return false;
    }
    struct stat st{};
    if (fstat(file.fd, &st) != 0) {
        reason = std::strerror(errno);
        return false;
    }
    if (!S_ISREG(st.st_mode)) {
        reason = S_ISDIR(st.st_mode) ? "it is a folder" : "it is not a regular file";
        return false;
    }
    if (uint64_t(st.st_size) > max_bytes) {
        reason = "it is " + std::to_string(uint64_t(st.st_size)) + " bytes, more than " + limit_text(max_bytes);
        return false;
    }
    // The file may grow after the size was read: one byte more than the cap
    // is asked for, and getting it is a refusal.
    std::string content(size_t(st.st_size) + 1 <= max_bytes ? size_t(st.st_size) + 1 : max_bytes + 1, '\0');
    size_t got = 0;
    for (;;) {
        if (got == content.size()) {
            if (content.size() > max_bytes) {
                reason = "it grew past " + limit_text(max_bytes) + " while it was read";
                return false;
            }
            content.resize(std::min(content.size() * 2, max_bytes + 1));
        }
        const ssize_t n = read(file.fd, content.data() + got, content.size() - got);
        if (n < 0) {
            if (errno == EINTR) continue;
            reason = std::strerror(errno);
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
