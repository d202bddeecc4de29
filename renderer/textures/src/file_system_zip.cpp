/*
 * Serves the entries of a zip archive as a file system over a mapping of the file. The constructor
 * maps and opens the archive, rewriting entry names to forward slashes and cutting off the base
 * path, and create turns a failed open into null. Lookups and iteration then work on the archive's
 * rewritten names.
 */
#include "dlr/textures/file_system_zip.h"

#include "platform/zip_archive.h"

namespace DLR {

// The archive is opened over the mapping's memory and the iterators refer to the archive's name
// list, so these are kept together for the life of the file system.
struct FileSystemZip::State {
    platform::ZipArchive archive;
    std::shared_ptr<FileSystemIteratorImplementation> endIterator;
    std::filesystem::path zipPath;
    FileMapping mapping;
    std::string basePath;
    bool valid = false;
};

namespace {

// Walks the name list by index. The list is held by reference, so an iterator must not outlive the
// file system that made it.
class FileSystemZipIterator : public FileSystemIteratorImplementation {
public:
    FileSystemZipIterator(const std::vector<std::string> &names, size_t position) : names(names), position(position) {}

    const std::string &value() override { return names[position]; }
    void increment() override { position++; }
    bool equal(const FileSystemIteratorImplementation &other) const override {
        // Only positions are compared, so both iterators must come from the same archive.
        return position == static_cast<const FileSystemZipIterator &>(other).position;
    }

private:
    const std::vector<std::string> &names;
    size_t position;
};

}  // namespace

std::unique_ptr<FileSystem> FileSystemZip::create(const std::filesystem::path &zipPath, const std::string &basePath) {
    auto zip = std::make_unique<FileSystemZip>(zipPath, basePath);
    if (!zip->state->valid) {
        return nullptr;
    }
    return zip;
}

FileSystemZip::FileSystemZip(const std::filesystem::path &zipPath, const std::string &basePath)
    : state(std::make_unique<State>()) {
    State &s = *state;
    s.zipPath = zipPath;
    // The added slash makes the base path hd match hd/a.dds, which becomes a.dds, but not
    // hd2/a.dds.
    s.basePath = basePath.empty() ? std::string() : basePath + "/";
    // Entry paths use "/" and are relative to the base path.
    auto rename = [&s](std::string &name) {
        name = toForwardSlashes(std::move(name));
        if (s.basePath.empty()) {
            return true;
        }
        // A name shorter than the base path compares unequal as well, so the erase below stays in
        // range.
        if (name.compare(0, s.basePath.size(), s.basePath) != 0) {
            return false;
        }
        name.erase(0, s.basePath.size());
        return true;
    };
    // If the mapping or the archive fails to open, valid stays false and create discards the
    // object.
    if (s.mapping.open(zipPath)) {
        s.valid = s.archive.open({s.mapping.getData(), size_t(s.mapping.getSize())}, rename);
    }
    // Made after the open, because the end position is the number of names found by it.
    s.endIterator = std::make_shared<FileSystemZipIterator>(s.archive.names(), s.archive.names().size());
}

FileSystemZip::~FileSystemZip() = default;

FileSystemIterator FileSystemZip::begin() {
    return FileSystemIterator(std::make_shared<FileSystemZipIterator>(state->archive.names(), 0));
}

FileSystemIterator FileSystemZip::end() {
    return FileSystemIterator(state->endIterator);
}

bool FileSystemZip::load(const std::string &path, uint8_t *data, uint64_t size) {
    const platform::ZipArchive::Entry *entry = state->archive.find(path);
    return entry != nullptr && state->archive.read(*entry, data, size);
}

uint64_t FileSystemZip::getSize(const std::string &path) {
    const platform::ZipArchive::Entry *entry = state->archive.find(path);
    // A missing entry and an empty one both give 0.
    return entry == nullptr ? 0 : entry->uncompressedSize;
}

bool FileSystemZip::exists(const std::string &path) {
    return state->archive.find(path) != nullptr;
}

// The path comes back unchanged even when no entry has it, so a caller must still ask exists.
std::string FileSystemZip::makeCanonical(const std::string &path) {
    return path;
}

}  // namespace DLR
