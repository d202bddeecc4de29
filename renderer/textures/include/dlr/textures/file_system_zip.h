#pragma once
// A zip archive as a pack: mapped once, its central directory read once into
// an index; entries are stored, deflate or Zstandard (method 93) and are
// read straight from the mapping. Nothing changes after creation, so any
// number of threads may read at once.
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "dlr/common/file_mapping.h"
#include "dlr/textures/file_system.h"

namespace DLR {

class FileSystemZip : public FileSystem {
public:
    enum class Compression : uint32_t {
        Stored = 0,
        Deflate = 1,
        Zstd = 2,
    };

    struct Entry {
        uint64_t localHeaderOffset = 0;
        uint64_t compressedSize = 0;
        uint64_t uncompressedSize = 0;
        uint32_t crc32 = 0;  // recorded, not checked
        Compression compression = Compression::Stored;
    };

    // Null when the file cannot be mapped or is no readable zip archive.
    // basePath (UTF-8) selects the entries below that folder; empty for all.
    static std::unique_ptr<FileSystem> create(const std::filesystem::path &zipPath, const std::string &basePath);

    FileSystemZip(const std::filesystem::path &zipPath, const std::string &basePath);
    ~FileSystemZip() override;
    FileSystemIterator begin() override;
    FileSystemIterator end() override;
    // False when the destination is smaller than the entry, the entry lies
    // outside the archive, or its data do not decode.
    bool load(const std::string &path, uint8_t *data, uint64_t size) override;
    uint64_t getSize(const std::string &path) override;
    bool exists(const std::string &path) override;
    std::string makeCanonical(const std::string &path) override;

    struct State;

private:
    std::unique_ptr<State> state;
};

}  // namespace DLR
