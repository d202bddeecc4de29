#pragma once
// A zip archive as a pack: mapped once and read through the platform's zip
// reader (platform/zip_archive.h, whose rules for folders and for two
// records of one name apply), names with "/" between folders. Nothing
// changes after creation, so any number of threads may read at once.
#include <memory>
#include <string>

#include "dlr/common/file_mapping.h"
#include "dlr/textures/file_system.h"

namespace DLR {

class FileSystemZip : public FileSystem {
public:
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
