#pragma once
// Texture packs are read through one file-system interface, so that a pack
// folder and a zip archive look alike: paths are UTF-8, relative to the
// pack's root. Missing files read as absent (size 0, false, empty text).
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace DLR {

class FileSystemIteratorImplementation {
public:
    virtual ~FileSystemIteratorImplementation() = default;
    // The current file's path; valid until the next increment.
    virtual const std::string &value() = 0;
    virtual void increment() = 0;
    // other is of the same kind, taken from the same file system.
    virtual bool equal(const FileSystemIteratorImplementation &other) const = 0;
};

// A shared position: copies move together.
class FileSystemIterator {
public:
    FileSystemIterator() = default;
    explicit FileSystemIterator(std::shared_ptr<FileSystemIteratorImplementation> implementation)
        : impl(std::move(implementation)) {}

    const std::string &operator*() const { return impl->value(); }
    FileSystemIterator &operator++() {
        impl->increment();
        return *this;
    }
    friend bool operator==(const FileSystemIterator &a, const FileSystemIterator &b) { return a.impl->equal(*b.impl); }

private:
    std::shared_ptr<FileSystemIteratorImplementation> impl;
};

class FileSystem {
public:
    virtual ~FileSystem() = default;
    virtual FileSystemIterator begin() = 0;
    virtual FileSystemIterator end() = 0;
    // Reads up to size bytes of the file into buffer.
    virtual bool load(const std::string &path, uint8_t *buffer, uint64_t size) = 0;
    virtual uint64_t getSize(const std::string &path) = 0;
    virtual bool exists(const std::string &path) = 0;
    // A form of the path that exists, getSize and load accept; empty when
    // there is no such entry (an implementation may return it unchanged).
    virtual std::string makeCanonical(const std::string &path) = 0;

    // The whole file into bytes; false (bytes untouched) for an absent or
    // empty file.
    bool loadIntoVector(const std::string &path, std::vector<uint8_t> &bytes);
};

std::string toForwardSlashes(std::string text);

// A pack folder. Paths that are absolute or lead out of the root (through
// ".." or a link) name no file, and the walk skips links that point out.
class FileSystemDirectory : public FileSystem {
public:
    // Null when nothing exists at rootPath.
    static std::unique_ptr<FileSystem> create(const std::filesystem::path &rootPath);

    explicit FileSystemDirectory(const std::filesystem::path &rootPath);
    FileSystemIterator begin() override;
    FileSystemIterator end() override;
    bool load(const std::string &path, uint8_t *buffer, uint64_t size) override;
    uint64_t getSize(const std::string &path) override;
    bool exists(const std::string &path) override;
    std::string makeCanonical(const std::string &path) override;

private:
    std::filesystem::path rootPath;
    std::shared_ptr<FileSystemIteratorImplementation> endIterator;
};

}  // namespace DLR
