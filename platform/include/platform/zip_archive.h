#pragma once
// Zip archives, read for texture packs and mod packages alike: the central
// directory is read once into an index of names, and entries (stored,
// deflate or Zstandard, method 93) are decoded straight from the archive's
// bytes. Nothing changes after opening, so any number of threads may read
// at once.
//
// Rules of the index: a name ends at its first zero byte; a record whose
// name ends in "/" or whose attributes mark a directory (0x10) is a folder
// and left out, as is one of another method; when two records carry one
// name, the later record's data win and the name keeps the place of its
// first record. ZIP64 records are read.
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

namespace platform {

class ZipArchive {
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
        uint32_t crc32 = 0;
        Compression compression = Compression::Stored;
        // Made on Unix with the file type of a symbolic link.
        bool symlink = false;
    };

    // Turns a record's name into the name it is found under; false leaves
    // the record out.
    using Rename = std::function<bool(std::string &name)>;

    // Reads the central directory of bytes, which must outlive the archive.
    // False when they are no zip archive (fewer bytes than its 22-byte end
    // record included) or a central record can't be read.
    bool open(std::span<const uint8_t> bytes, const Rename &rename = {});

    // Null when no entry has the name (compared byte for byte).
    const Entry *find(const std::string &name) const;
    // Every name once, in the order of its first record.
    const std::vector<std::string> &names() const { return order; }

    // Decodes the entry into data, which has room for size bytes. False
    // when size is less than the entry, the entry lies outside the archive
    // or its data don't decode. With exact, the data must also decode to
    // exactly the entry's size and match its CRC-32.
    bool read(const Entry &entry, uint8_t *data, uint64_t size, bool exact = false) const;
    // Decodes the entry piece by piece into sink, which answers false to
    // stop. True when the whole entry decoded to exactly its size and its
    // CRC-32 and the sink took every piece.
    using Sink = std::function<bool(const uint8_t *data, size_t size)>;
    bool read_chunks(const Entry &entry, const Sink &sink) const;

private:
    std::span<const uint8_t> bytes;
    std::vector<std::string> order;
    std::unordered_map<std::string, Entry> entries;
};

}  // namespace platform
