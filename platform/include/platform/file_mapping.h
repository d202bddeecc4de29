#pragma once
// A whole file mapped read-only (CreateFileMappingW, MapViewOfFile), for the
// readers of large files: texture packs and mod packages.
#include <cstdint>
#include <filesystem>

namespace platform {

class FileMapping {
public:
    FileMapping() = default;
    FileMapping(const FileMapping &) = delete;
    FileMapping &operator=(const FileMapping &) = delete;
    ~FileMapping() { close(); }

    // Failures print one line with the system error on standard error. An
    // empty file can't be mapped.
    bool open(const std::filesystem::path &path);
    // Unmaps and closes; a second call does nothing.
    void close();
    const uint8_t *getData() const { return view; }
    int64_t getSize() const { return size; }
    bool isOpen() const { return view != nullptr; }
    // The system error of the last failed open (0 for a file that is no
    // regular file, or after a good open).
    int error() const { return openError; }

private:
    int openError = 0;
    int fileHandle = -1;
    const uint8_t *view = nullptr;
    int64_t size = 0;
};

}  // namespace platform
