#include "platform/file_mapping.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace platform {

bool FileMapping::open(const std::filesystem::path &path) {
    close();
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        std::fprintf(stderr, "open for %s failed with error %d.\n", path.string().c_str(), errno);
        return false;
    }
    struct stat st {};
    if (fstat(fd, &st) != 0) {
        std::fprintf(stderr, "fstat failed with error %d.\n", errno);
        ::close(fd);
        return false;
    }
    // A mapping of no bytes is refused by the system.
    void *mapped = mmap(nullptr, static_cast<size_t>(st.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
    if (mapped == MAP_FAILED) {
        std::fprintf(stderr, "mmap failed with error %d.\n", errno);
        ::close(fd);
        return false;
    }
    fileHandle = fd;
    view = static_cast<const uint8_t *>(mapped);
    size = static_cast<int64_t>(st.st_size);
    return true;
}

void FileMapping::close() {
    if (view != nullptr) {
        munmap(const_cast<uint8_t *>(view), static_cast<size_t>(size));
    }
    if (fileHandle >= 0) {
        ::close(fileHandle);
    }
    fileHandle = -1;
    view = nullptr;
    size = 0;
}

}  // namespace platform
