/*
 * Gives the mod loader one way to read a mod's files, whether they sit in a zip archive or in a
 * plain folder. The zip form checks the package when it is built and keeps the verdict in valid,
 * which each later lookup tests first; the folder form accepts its path as it is and meets errors
 * at the single reads. Both reads refuse a file over the caller's cap before they allocate for it,
 * and report that apart from a missing file.
 */
#include "zrv/mods/mod_files.h"

#include "platform/files.h"

namespace zrv::mods {
namespace fs = std::filesystem;

namespace {

// The end record that every zip archive closes with.
constexpr uint64_t kEndRecordSize = 22;

// The size of a regular file that can be opened for reading, or -1 with
// the system error (0 for what is no regular file).
int64_t readable_file_size(const fs::path& path, int& error) {
    platform::RegularFile file;
    const bool opened = file.open(path);
    error = file.error();
    return opened ? int64_t(file.size()) : -1;
}

}  // namespace

ZipModFileHandle::ZipModFileHandle(const fs::path& path, ModOpenError& error) {
    // This first opening sorts out what can't be read, so that open_error_ holds the system error,
    // or 0 for a path that is no regular file.
    const int64_t size = readable_file_size(path, open_error_);
    if (size < 0) {
        error = ModOpenError::FileError;
        return;
    }
    // Too short to be an archive (an empty file can't even be mapped).
    if (uint64_t(size) < kEndRecordSize) {
        error = ModOpenError::InvalidZip;
        return;
    }
    if (!file.open(path)) {
        open_error_ = file.error();
        error = ModOpenError::FileError;
        return;
    }
    // The archive gets a view into the opened file, not a copy, so file has to stay open as long
    // as archive is used.
    valid = archive.open({file.getData(), size_t(file.getSize())});
    error = valid ? ModOpenError::Good : ModOpenError::InvalidZip;
}

ZipModFileHandle::ZipModFileHandle(std::span<const uint8_t> data, ModOpenError& error) {
    valid = archive.open(data);
    error = valid ? ModOpenError::Good : ModOpenError::InvalidZip;
}

bool ZipModFileHandle::file_exists(const std::string& filepath) {
    return valid && archive.find(filepath) != nullptr;
}

std::vector<char> ZipModFileHandle::read_file(const std::string& filepath, bool& exists, uint64_t max_size,
                                              bool* too_large) {
    exists = false;
    if (too_large != nullptr) {
        *too_large = false;
    }
    const platform::ZipArchive::Entry* entry = valid ? archive.find(filepath) : nullptr;
    if (entry == nullptr) {
        return {};
    }
    // The announced size bounds the allocation; the data must then fill it.
    if (entry->uncompressedSize > max_size) {
        if (too_large != nullptr) {
            *too_large = true;
        }
        return {};
    }
    std::vector<char> out(static_cast<size_t>(entry->uncompressedSize));
    // A failed read returns with exists still false, so half-filled data can't pass for a file.
    if (!archive.read(*entry, reinterpret_cast<uint8_t*>(out.data()), out.size(), true)) {
        return {};
    }
    exists = true;
    return out;
}

LooseModFileHandle::LooseModFileHandle(const fs::path& path, ModOpenError& error) : root_path(path) {
    error = ModOpenError::Good;
}

bool LooseModFileHandle::file_exists(const std::string& filepath) {
    // With the error code, a path that can't be looked up counts as absent instead of throwing.
    std::error_code ec;
    const fs::file_status st = fs::status(root_path / fs::path(filepath), ec);
    return !ec && fs::is_regular_file(st);
}

std::vector<char> LooseModFileHandle::read_file(const std::string& filepath, bool& exists, uint64_t max_size,
                                                bool* too_large) {
    exists = false;
    if (too_large != nullptr) {
        *too_large = false;
    }
    platform::RegularFile file;
    const bool opened = file.open(root_path / fs::path(filepath));
    // Set anew by each read, so an error from an earlier file doesn't outlive the next call.
    passing_error_ = file.passing() ? file.error() : 0;
    if (!opened) {
        return {};
    }
    if (file.size() > max_size) {
        if (too_large != nullptr) {
            *too_large = true;
        }
        return {};
    }
    std::vector<char> out(static_cast<size_t>(file.size()));
    const int64_t got = file.read_at(out.data(), out.size(), 0);
    if (got < 0) {
        return {};
    }
    // A read may bring fewer bytes than the size promised; the unfilled tail is cut off.
    out.resize(size_t(got));
    exists = true;
    return out;
}

}  // namespace zrv::mods
