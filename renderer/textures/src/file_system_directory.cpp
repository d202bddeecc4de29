/*
 * Serves the files below a root folder by UTF-8 relative path. A lookup first resolves links and
 * ".." and then tests the result against the canonical root, so a path that leads outside counts
 * as absent. Iteration walks the tree recursively and stops at regular files, passing over links
 * that end outside the root. Most failures come back as false, 0 or an empty string, but exists
 * and the iterator throw on unexpected status errors.
 */
#include <algorithm>
#include <optional>
#include <system_error>

#include "dlr/textures/file_system.h"
#include "platform/files.h"

namespace DLR {
namespace fs = std::filesystem;

namespace {

// The bytes go through char8_t so that they are read as UTF-8 whatever the platform's narrow
// encoding is.
fs::path fromUtf8(const std::string &text) {
    return fs::path(std::u8string(reinterpret_cast<const char8_t *>(text.data()), text.size()));
}

std::string toUtf8(const fs::path &path) {
    const std::u8string s = path.u8string();
    return std::string(reinterpret_cast<const char *>(s.data()), s.size());
}

// Whole components are compared, so /pack2/a is not within /pack. Both paths must be canonical
// already, since ".." would be compared as plain text.
bool isWithin(const fs::path &path, const fs::path &base) {
    return std::mismatch(base.begin(), base.end(), path.begin(), path.end()).first == base.end();
}

// The type unknown stands for a file that exists but whose attributes cannot be read, so such a
// file counts as missing too.
bool isMissing(const fs::file_status &status) {
    return status.type() == fs::file_type::not_found || status.type() == fs::file_type::unknown;
}

// The file a pack-relative path names, links and ".." resolved, when it lies
// inside the root; a manifest must not reach the rest of the disk.
std::optional<fs::path> resolveInside(const fs::path &root, const std::string &path) {
    const fs::path relative = fromUtf8(path);
    // Joining a rooted path to the root could replace the root, so it is refused before the join.
    if (relative.has_root_name() || relative.has_root_directory()) {
        return std::nullopt;
    }
    std::error_code ec;
    const fs::path base = fs::canonical(root, ec);
    if (ec) {
        return std::nullopt;
    }
    // The weak form accepts a path whose tail does not exist, so a missing file can get through
    // here and is left for the caller to notice.
    fs::path full = fs::weakly_canonical(root / relative, ec);
    if (ec || !isWithin(full, base)) {
        return std::nullopt;
    }
    return full;
}

class FileSystemDirectoryIterator : public FileSystemIteratorImplementation {
public:
    // A null enumeration is the end state.
    FileSystemDirectoryIterator() = default;
    explicit FileSystemDirectoryIterator(const fs::path &root)
        : enumeration(std::make_shared<fs::recursive_directory_iterator>(root)), rootPath(root) {
        // Must be set before skipToFile, which compares link targets with it.
        rootCanonical = fs::canonical(rootPath);
        skipToFile();
    }

    // The text is worked out on the first call after a move and then kept. The returned reference
    // is to that one string, so its content changes once value is called after the next increment.
    const std::string &value() override {
        if (!cacheValid) {
            cachedValue = toUtf8(fs::relative((*enumeration)->path(), rootPath));
            cacheValid = true;
        }
        return cachedValue;
    }

    void increment() override {
        cacheValid = false;
        ++*enumeration;
        skipToFile();
    }

    bool equal(const FileSystemIteratorImplementation &other) const override {
        // Pointers are compared, so two iterators are equal when they share one enumeration or are
        // both at the end.
        return enumeration == static_cast<const FileSystemDirectoryIterator &>(other).enumeration;
    }

private:
    // Stops at a regular file (links followed) whose target is in the pack.
    void skipToFile() {
        const fs::recursive_directory_iterator past;
        while (*enumeration != past) {
            const fs::directory_entry &entry = **enumeration;
            std::error_code ec;
            const fs::file_status status = fs::status(entry.path(), ec);
            // A dangling link, or a file that vanished after it was listed, is passed over below;
            // another status error ends the walk with an exception.
            if (ec && !isMissing(status)) {
                throw fs::filesystem_error("status", entry.path(), ec);
            }
            // Only an entry that is itself a link needs the target test, because the recursive
            // iterator does not enter linked directories by default.
            if (fs::is_regular_file(status) && (!entry.is_symlink() || targetInside(entry.path()))) {
                return;
            }
            ++*enumeration;
        }
        // Dropping the enumeration makes this iterator equal to the end iterator.
        enumeration.reset();
    }

    bool targetInside(const fs::path &link) const {
        std::error_code ec;
        const fs::path target = fs::canonical(link, ec);
        return !ec && isWithin(target, rootCanonical);
    }

    std::shared_ptr<fs::recursive_directory_iterator> enumeration;
    fs::path rootPath;
    fs::path rootCanonical;
    std::string cachedValue;
    bool cacheValid = false;
};

}  // namespace

std::unique_ptr<FileSystem> FileSystemDirectory::create(const fs::path &rootPath) {
    if (!fs::exists(rootPath)) {
        return nullptr;
    }
    return std::make_unique<FileSystemDirectory>(rootPath);
}

FileSystemDirectory::FileSystemDirectory(const fs::path &root)
    : rootPath(root), endIterator(std::make_shared<FileSystemDirectoryIterator>()) {}

FileSystemIterator FileSystemDirectory::begin() {
    return FileSystemIterator(std::make_shared<FileSystemDirectoryIterator>(rootPath));
}

FileSystemIterator FileSystemDirectory::end() {
    return FileSystemIterator(endIterator);
}

bool FileSystemDirectory::load(const std::string &path, uint8_t *buffer, uint64_t size) {
    const std::optional<fs::path> file = resolveInside(rootPath, path);
    if (!file) {
        return false;
    }
    // A FIFO or a device in a pack is refused at once rather than waited on.
    platform::RegularFile opened;
    if (!opened.open(*file)) {
        return false;
    }
    // A shorter file: its bytes lead the buffer.
    return opened.read_at(buffer, size, 0) >= 0;
}

uint64_t FileSystemDirectory::getSize(const std::string &path) {
    const std::optional<fs::path> file = resolveInside(rootPath, path);
    if (!file) {
        return 0;
    }
    std::error_code ec;
    const uintmax_t size = fs::file_size(*file, ec);
    // An error looks the same as an empty file, and loadIntoVector refuses both.
    return ec ? 0 : uint64_t(size);
}

bool FileSystemDirectory::exists(const std::string &path) {
    // An empty path would resolve to the root itself, which exists.
    if (path.empty()) {
        return false;
    }
    const std::optional<fs::path> file = resolveInside(rootPath, path);
    if (!file) {
        return false;
    }
    std::error_code ec;
    const fs::file_status status = fs::status(*file, ec);
    if (isMissing(status)) {
        return false;
    }
    if (ec) {
        throw fs::filesystem_error("status", *file, ec);
    }
    return true;
}

// Unlike resolveInside, this needs the whole path to exist, since canonical fails on a missing
// component. The result is the real location relative to the root: if a.dds links to b/c.dds, it
// is b/c.dds. An empty string means that nothing inside the root was found.
std::string FileSystemDirectory::makeCanonical(const std::string &path) {
    const fs::path relative = fromUtf8(path);
    if (relative.has_root_name() || relative.has_root_directory()) {
        return {};
    }
    std::error_code ec;
    const fs::path full = fs::canonical(rootPath / relative, ec);
    if (ec) {
        return {};
    }
    const fs::path base = fs::canonical(rootPath, ec);
    if (ec || !isWithin(full, base)) {
        return {};
    }
    return toUtf8(full.lexically_relative(base));
}

}  // namespace DLR
