#pragma once
// Mod packages: a zip archive (on disk or in memory) or a plain folder, read
// through one handle so that nothing else cares which it is. Names are
// relative to the package root, "/" between folders; a zip package matches
// them byte for byte, case included.
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "zrv/mods/mod_errors.h"

struct zip;

namespace zrv::mods {

struct ModFileHandle {
    virtual ~ModFileHandle() = default;
    // The whole file; exists tells whether it was found and read. A missing
    // or unreadable file, a folder in its place or a damaged entry give an
    // empty vector and false; nothing throws.
    virtual std::vector<char> read_file(const std::string& filepath, bool& exists) = 0;
    virtual bool file_exists(const std::string& filepath) = 0;
};

class ZipModFileHandle final : public ModFileHandle {
public:
    // error: FileError when the file can't be opened, InvalidZip when it is
    // no zip archive (shorter than its 22-byte end record included).
    ZipModFileHandle(const std::filesystem::path& path, ModOpenError& error);
    // Over bytes that outlive the handle (an embedded mod); not copied.
    ZipModFileHandle(std::span<const uint8_t> data, ModOpenError& error);
    ~ZipModFileHandle() override;
    ZipModFileHandle(const ZipModFileHandle&) = delete;
    ZipModFileHandle& operator=(const ZipModFileHandle&) = delete;

    std::vector<char> read_file(const std::string& filepath, bool& exists) override;
    bool file_exists(const std::string& filepath) override;

    // An entry may announce at most this many bytes: a forged size must not
    // allocate without bound. The archive's size times the largest deflate
    // ratio, and never more than the absolute cap.
    static constexpr uint64_t kMaxExpansion = 1032;
    static constexpr uint64_t kMaxEntrySize = 512ull << 20;
    uint64_t entry_size_limit() const;

private:
    void open(std::FILE* file, std::span<const uint8_t> data, ModOpenError& error);

    std::FILE* file = nullptr;
    zip* archive = nullptr;
    uint64_t archive_size_ = 0;
};

class LooseModFileHandle final : public ModFileHandle {
public:
    LooseModFileHandle(const std::filesystem::path& path, ModOpenError& error);

    std::vector<char> read_file(const std::string& filepath, bool& exists) override;
    bool file_exists(const std::string& filepath) override;

private:
    std::filesystem::path root_path;
};

}  // namespace zrv::mods
