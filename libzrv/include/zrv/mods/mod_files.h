#pragma once
// Mod packages: a zip archive (on disk or in memory) or a plain folder, read
// through one handle so that nothing else cares which it is. Names are
// relative to the package root, "/" between folders; a zip package matches
// them byte for byte, case included, by the rules of the platform's zip
// reader (platform/zip_archive.h).
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "guestmem/guest_memory.h"
#include "platform/file_mapping.h"
#include "platform/zip_archive.h"
#include "zrv/mods/bps.h"
#include "zrv/mods/mod_errors.h"

namespace zrv::mods {

// What a file of a package may take when read, by what it is for, so that
// no package can make the mod system hold more than it will use.
// A manifest of real mods is a few KiB.
inline constexpr uint64_t kMaxManifestSize = 1ull << 20;
// A thumbnail: a 1024 x 1024 RGBA image with its mipmaps fits.
inline constexpr uint64_t kMaxThumbnailSize = 8ull << 20;
// Code and its symbols are placed in guest memory from 0x81000000 on.
inline constexpr uint64_t kMaxModCodeSize = kGuestMemorySize - 0x01000000u;
// A ROM patch writes at most two bytes per byte of the largest cartridge,
// plus its header and description.
inline constexpr uint64_t kMaxRomPatchSize = 2 * kMaxBpsResultSize + (1ull << 20);

struct ModFileHandle {
    virtual ~ModFileHandle() = default;
    // The whole file when it holds at most max_size bytes; exists tells
    // whether it was found and read. A larger file reads as absent and sets
    // too_large (when given); a missing or unreadable file, a folder in its
    // place or a damaged entry give an empty vector and false; nothing
    // throws.
    virtual std::vector<char> read_file(const std::string& filepath, bool& exists, uint64_t max_size,
                                        bool* too_large = nullptr) = 0;
    virtual bool file_exists(const std::string& filepath) = 0;
    // The system error of the last read that failed for a passing cause
    // (platform::is_passing_error): the file may be there. 0 otherwise.
    virtual int passing_error() const { return 0; }
};

class ZipModFileHandle final : public ModFileHandle {
public:
    // error: FileError when the file can't be opened, InvalidZip when it is
    // no zip archive (shorter than its 22-byte end record included). The
    // file stays open and mapped while the handle lives.
    ZipModFileHandle(const std::filesystem::path& path, ModOpenError& error);
    // Over bytes that outlive the handle (an embedded mod); not copied.
    ZipModFileHandle(std::span<const uint8_t> data, ModOpenError& error);

    // An entry reads only when it decodes to exactly its size and CRC-32.
    std::vector<char> read_file(const std::string& filepath, bool& exists, uint64_t max_size,
                                bool* too_large = nullptr) override;
    bool file_exists(const std::string& filepath) override;
    // The archive's index (empty when the handle failed).
    const platform::ZipArchive& get_archive() const { return archive; }
    // With FileError: the system error of the open (0 for what is no
    // regular file).
    int open_error() const { return open_error_; }

private:
    int open_error_ = 0;
    platform::FileMapping file;
    platform::ZipArchive archive;
    bool valid = false;
};

class LooseModFileHandle final : public ModFileHandle {
public:
    LooseModFileHandle(const std::filesystem::path& path, ModOpenError& error);

    std::vector<char> read_file(const std::string& filepath, bool& exists, uint64_t max_size,
                                bool* too_large = nullptr) override;
    bool file_exists(const std::string& filepath) override;
    int passing_error() const override { return passing_error_; }

private:
    std::filesystem::path root_path;
    int passing_error_ = 0;
};

}  // namespace zrv::mods
