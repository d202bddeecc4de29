/*
 * Maps a whole regular file read-only into memory and keeps the descriptor and view until close,
 * which open also calls first.
 */
#include "platform/file_mapping.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "platform/files.h"

namespace platform {

bool FileMapping::open(const std::filesystem::path &path) {
    close();
    openError = 0;
    RegularFile file;
    if (!file.open(path)) {
        // Stays 0 when the file is refused for its kind, such as a folder, so the return value
        // tells of failure, not openError.
        openError = file.error();
        std::fprintf(stderr, "Can't map %s: %s.\n", path.string().c_str(), file.reason().c_str());
        return false;
    }
    // A mapping of no bytes is refused by the system.
    void *mapped = mmap(nullptr, static_cast<size_t>(file.size()), PROT_READ, MAP_PRIVATE, file.fd(), 0);
    if (mapped == MAP_FAILED) {
        openError = errno;
        std::fprintf(stderr, "mmap failed with error %d.\n", errno);
        return false;
    }
    // Ownership of the descriptor moves here only once the mapping stands.
    fileHandle = file.release();
    view = static_cast<const uint8_t *>(mapped);
    size = static_cast<int64_t>(file.size());
    return true;
}

void FileMapping::close() {
    if (view != nullptr) {
        munmap(const_cast<uint8_t *>(view), static_cast<size_t>(size));
    }
    if (fileHandle >= 0) {
        ::close(fileHandle);
    }
    // Reset so that a second close does nothing.
    fileHandle = -1;
    view = nullptr;
    size = 0;
}

}  // namespace platform
