/*
 * Reads ZIP archives held in memory, ZIP64 included. Opening finds the end record at the tail,
 * walks the central directory it points at and builds a table of entries by name. Both ways of
 * reading take such an entry, locate its stored bytes through its local header and unpack them,
 * either into one buffer or piecewise into a sink. Nothing is unpacked at opening, so the
 * archive's memory must stay valid and unchanged while entries are read.
 */
#include "platform/zip_archive.h"

#include <zlib.h>
#include <zstd.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <vector>

namespace platform {
namespace {

constexpr uint32_t LocalHeaderSignature = 0x04034B50;
constexpr uint32_t CentralHeaderSignature = 0x02014B50;
constexpr uint32_t EndSignature = 0x06054B50;
constexpr uint32_t Zip64EndSignature = 0x06064B50;
constexpr uint32_t Zip64LocatorSignature = 0x07064B50;
// The sizes here cover only the fixed part of each record; names, extra fields and comments come
// on top and are added where a record is walked.
constexpr uint64_t LocalHeaderSize = 30;
constexpr uint64_t CentralHeaderSize = 46;
constexpr uint64_t EndSize = 22;
constexpr uint64_t Zip64EndSize = 56;
constexpr uint64_t Zip64LocatorSize = 20;
constexpr uint32_t DosDirectoryAttribute = 0x10;
constexpr uint32_t UnixHost = 3;
constexpr uint32_t UnixFileType = 0170000;
constexpr uint32_t UnixSymlink = 0120000;
// Must stay within zlib's uInt, because read_chunks casts piece sizes to that type.
constexpr size_t ChunkSize = 256 * 1024;

// Little-endian reads; callers have checked that the bytes lie inside.
uint16_t read16(const uint8_t *p) { return uint16_t(p[0] | (p[1] << 8)); }
// Assembled from single bytes, so neither alignment nor the host's byte order matters: 50 4B 03 04
// in memory gives 0x04034B50.
uint32_t read32(const uint8_t *p) { return uint32_t(read16(p)) | (uint32_t(read16(p + 2)) << 16); }
uint64_t read64(const uint8_t *p) { return uint64_t(read32(p)) | (uint64_t(read32(p + 4)) << 32); }

// The bytes [offset, offset + length) of an archive of size bytes.
bool inside(uint64_t offset, uint64_t length, uint64_t size) { return offset <= size && length <= size - offset; }

struct Directory {
    uint64_t offset = 0;
    uint64_t size = 0;
    uint64_t count = 0;
};

// The end-of-central-directory record, the last one in the file, and the
// ZIP64 record its locator points at.
bool findDirectory(const uint8_t *data, uint64_t size, Directory &out) {
    // The subtractions below would wrap for anything shorter than an end record.
    if (size < EndSize) {
        return false;
    }
    // The end record may be followed by a comment of up to 65535 bytes, so the search goes back no
    // further than that: with 70000 bytes it covers offsets 69978 down to 4443.
    const uint64_t lowest = size - EndSize > 0xFFFF ? size - EndSize - 0xFFFF : 0;
    // The start is one too high because the condition decrements before the body runs; this also
    // lets offset 0 be tested without the unsigned counter wrapping.
    for (uint64_t at = size - EndSize + 1; at-- > lowest;) {
        const uint8_t *end = data + at;
        if (read32(end) != EndSignature) {
            continue;
        }
        out.count = read16(end + 10);
        out.size = read32(end + 12);
        out.offset = read32(end + 16);
        // The locator, when present, sits directly before the end record. The test on the offset
        // comes first so that nothing is read ahead of the archive's start.
        if (at >= Zip64LocatorSize && read32(end - Zip64LocatorSize) == Zip64LocatorSignature) {
            const uint64_t record = read64(end - Zip64LocatorSize + 8);
            if (!inside(record, Zip64EndSize, size) || read32(data + record) != Zip64EndSignature) {
                return false;
            }
            out.count = read64(data + record + 32);
            out.size = read64(data + record + 40);
            out.offset = read64(data + record + 48);
        }
        // Besides rejecting a directory outside the archive, this guarantees that offset plus size
        // cannot overflow when open adds them.
        return inside(out.offset, out.size, size);
    }
    return false;
}

// The ZIP64 extra field supplies, in order, the sizes and the offset that
// the record marks with all bits set.
bool readZip64Extra(const uint8_t *extra, uint64_t length, uint32_t usize, uint32_t csize, uint32_t offset,
                    ZipArchive::Entry &entry) {
    for (uint64_t at = 0; at + 4 <= length;) {
        const uint16_t id = read16(extra + at);
        const uint64_t fieldSize = read16(extra + at + 2);
        if (at + 4 + fieldSize > length) {
            return false;
        }
        if (id == 0x0001) {
            const uint8_t *p = extra + at + 4;
            uint64_t left = fieldSize;
            // Takes the next eight bytes of the field and moves on; fails when fewer are left,
            // which makes the whole record invalid.
            auto take = [&](uint64_t &value) {
                if (left < 8) {
                    return false;
                }
                value = read64(p);
                p += 8;
                left -= 8;
                return true;
            };
            // An unmarked value must not consume bytes, and the order of the terms is the order in
            // the field. With only usize and offset marked, the first eight bytes go to
            // uncompressedSize and the next eight to localHeaderOffset.
            return (usize != UINT32_MAX || take(entry.uncompressedSize)) &&
                   (csize != UINT32_MAX || take(entry.compressedSize)) &&
                   (offset != UINT32_MAX || take(entry.localHeaderOffset));
        }
        at += 4 + fieldSize;
    }
    // Without a ZIP64 field the 32-bit values already in the entry stand.
    return true;
}

// Raw deflate into out; produced receives the bytes written. True when the
// stream ended within outSize bytes.
bool inflateRaw(uint8_t *out, uint64_t outSize, const uint8_t *in, uint64_t inSize, uint64_t &produced) {
    produced = 0;
    z_stream z{};
    // Negative window bits select deflate data with no zlib header or trailer, so no checksum is
    // verified here; that is left to the caller.
    if (inflateInit2(&z, -MAX_WBITS) != Z_OK) {
        return false;
    }
    uint8_t dummy = 0;
    // zlib refuses a null output pointer, which an empty entry may come with. avail_out is 0 in
    // that case, so the dummy is never written.
    z.next_out = outSize != 0 ? out : &dummy;
    z.next_in = const_cast<uint8_t *>(in);
    uint64_t outLeft = outSize, inLeft = inSize;
    int result = Z_OK;
    while (result == Z_OK) {
        const uInt outChunk = uInt(std::min<uint64_t>(outLeft, UINT_MAX));
        const uInt inChunk = uInt(std::min<uint64_t>(inLeft, UINT_MAX));
        z.avail_out = outChunk;
        z.avail_in = inChunk;
        // zlib counts in 32 bits, so larger buffers go through in turns. Z_FINISH is right only
        // when this turn holds all remaining input and output; 5 GiB of output takes at least two
        // turns.
        const bool last = outChunk == outLeft && inChunk == inLeft;
        result = inflate(&z, last ? Z_FINISH : Z_NO_FLUSH);
        const uint64_t wrote = outChunk - z.avail_out, consumed = inChunk - z.avail_in;
        outLeft -= wrote;
        inLeft -= consumed;
        produced += wrote;
        // Running out of a partial chunk is no error as long as something moved. Without the
        // progress test a stalled stream would loop forever.
        if (result == Z_BUF_ERROR && !last && (wrote != 0 || consumed != 0)) {
            result = Z_OK;  // room or input of the next chunk follows
        }
    }
    inflateEnd(&z);
    // Output that does not fit, or a stream cut off, leaves the end unseen.
    return result == Z_STREAM_END;
}

// Split into chunks because crc32 takes a 32-bit length; empty data give 0.
uint32_t crcOf(const uint8_t *data, uint64_t size) {
    uLong crc = crc32(0, nullptr, 0);
    for (uint64_t at = 0; at < size;) {
        const uInt chunk = uInt(std::min<uint64_t>(size - at, UINT_MAX));
        crc = crc32(crc, data + at, chunk);
        at += chunk;
    }
    return uint32_t(crc);
}

// The entry's stored bytes, behind its local header; null when they lie
// outside the archive.
const uint8_t *entryData(std::span<const uint8_t> bytes, const ZipArchive::Entry &entry) {
    const uint8_t *archive = bytes.data();
    const uint64_t archiveSize = bytes.size();
    if (!inside(entry.localHeaderOffset, LocalHeaderSize, archiveSize)) {
        return nullptr;
    }
    const uint8_t *header = archive + entry.localHeaderOffset;
    if (read32(header) != LocalHeaderSignature) {
        return nullptr;
    }
    // The lengths come from the local header, since its extra field may differ from the central
    // one. A header at 1000 with a name of 8 and an extra field of 28 bytes puts the data at 1066.
    const uint64_t dataOffset = entry.localHeaderOffset + LocalHeaderSize + read16(header + 26) + read16(header + 28);
    if (!inside(dataOffset, entry.compressedSize, archiveSize)) {
        return nullptr;
    }
    return archive + dataOffset;
}

}  // namespace

// Replaces the previous contents. Directories, entries the rename callback turns down and unknown
// compression methods are left out silently, while a malformed record fails the whole call.
bool ZipArchive::open(std::span<const uint8_t> archive, const Rename &rename) {
    bytes = archive;
    order.clear();
    entries.clear();
    const uint8_t *data = bytes.data();
    const uint64_t size = bytes.size();
    Directory dir;
    if (!findDirectory(data, size, dir)) {
        return false;
    }
    const uint64_t end = dir.offset + dir.size;
    uint64_t at = dir.offset;
    for (uint64_t i = 0; i < dir.count; i++) {
        // Records are bounded by the directory's end, not the archive's, so a wrong count cannot
        // run on into the bytes behind it.
        if (!inside(at, CentralHeaderSize, end) || read32(data + at) != CentralHeaderSignature) {
            return false;
        }
        const uint8_t *record = data + at;
        const uint16_t madeBy = read16(record + 4);
        const uint16_t method = read16(record + 10);
        const uint32_t crc = read32(record + 16);
        const uint32_t csize = read32(record + 20);
        const uint32_t usize = read32(record + 24);
        const uint64_t nameLength = read16(record + 28);
        const uint64_t extraLength = read16(record + 30);
        const uint64_t commentLength = read16(record + 32);
        const uint32_t attributes = read32(record + 38);
        const uint32_t offset = read32(record + 42);
        const uint64_t recordSize = CentralHeaderSize + nameLength + extraLength + commentLength;
        if (!inside(at, recordSize, end)) {
            return false;
        }
        Entry entry;
        entry.crc32 = crc;
        entry.compressedSize = csize;
        entry.uncompressedSize = usize;
        entry.localHeaderOffset = offset;
        // The upper 16 bits of the attributes hold a Unix mode only if the high byte of madeBy
        // names that host. Attributes 0xA1FF0000 give mode 0120777, whose type bits mark a
        // symlink.
        entry.symlink = (madeBy >> 8) == UnixHost && ((attributes >> 16) & UnixFileType) == UnixSymlink;
        if (!readZip64Extra(record + CentralHeaderSize + nameLength, extraLength, usize, csize, offset, entry)) {
            return false;
        }
        // Advanced before the first continue below, so that a skipped entry still moves the walk
        // to the next record.
        at += recordSize;

        // The name ends at its first zero byte.
        const char *rawName = reinterpret_cast<const char *>(record + CentralHeaderSize);
        std::string name(rawName, strnlen(rawName, nameLength));
        if ((!name.empty() && name.back() == '/') || (attributes & DosDirectoryAttribute) != 0) {
            continue;
        }
        // Whatever the name is after this call becomes the key for find.
        if (rename && !rename(name)) {
            continue;
        }
        switch (method) {
        case 0:
            entry.compression = Compression::Stored;
            break;
        case 8:
            entry.compression = Compression::Deflate;
            break;
        case 93:
            entry.compression = Compression::Zstd;
            break;
        default:
            // Continues the record loop, not the switch: the entry is missing from the table but
            // the archive still opens.
            continue;
        }
        // For a repeated name the later record wins but keeps the first one's place: a, b, a
        // leaves the order a, b with the second a's data.
        auto [it, added] = entries.insert_or_assign(name, entry);
        if (added) {
            order.push_back(it->first);
        }
    }
    return true;
}

// The pointer refers into the table, so it must not be used after another open.
const ZipArchive::Entry *ZipArchive::find(const std::string &name) const {
    const auto it = entries.find(name);
    return it == entries.end() ? nullptr : &it->second;
}

// Needs room for the full uncompressed size. With exact false the CRC is not compared, and a
// deflate stream that ends early still counts as success.
bool ZipArchive::read(const Entry &entry, uint8_t *data, uint64_t size, bool exact) const {
    if (size < entry.uncompressedSize) {
        return false;
    }
    const uint8_t *source = entryData(bytes, entry);
    if (source == nullptr) {
        return false;
    }
    uint64_t produced = 0;
    switch (entry.compression) {
    case Compression::Zstd: {
        // The limit passed is the entry's size, not the buffer's, so bytes beyond the entry stay
        // untouched.
        const size_t n = ZSTD_decompress(data, entry.uncompressedSize, source, entry.compressedSize);
        if (ZSTD_isError(n) || n != entry.uncompressedSize) {
            return false;
        }
        produced = n;
        break;
    }
    case Compression::Deflate:
        if (!inflateRaw(data, entry.uncompressedSize, source, entry.compressedSize, produced)) {
            return false;
        }
        break;
    case Compression::Stored:
        // entryData checked only compressedSize bytes against the archive; copying more could read
        // past its end.
        if (entry.compressedSize < entry.uncompressedSize) {
            return false;
        }
        if (entry.uncompressedSize != 0) {
            std::memcpy(data, source, entry.uncompressedSize);
        }
        produced = entry.uncompressedSize;
        break;
    }
    return !exact || (produced == entry.uncompressedSize && crcOf(data, produced) == entry.crc32);
}

// Hands the entry on in pieces of at most ChunkSize. Size and CRC are settled only after the last
// piece, so a caller must discard what the sink received when this returns false.
bool ZipArchive::read_chunks(const Entry &entry, const Sink &sink) const {
    const uint8_t *source = entryData(bytes, entry);
    if (source == nullptr) {
        return false;
    }
    std::vector<uint8_t> chunk(ChunkSize);
    uint64_t produced = 0;
    uLong crc = crc32(0, nullptr, 0);
    // Past the entry's size the data are wrong: stop before handing them on.
    auto give = [&](const uint8_t *data, size_t size) {
        // produced never exceeds the entry's size, so the subtraction cannot wrap.
        if (size > entry.uncompressedSize - produced) {
            return false;
        }
        produced += size;
        crc = crc32(crc, data, uInt(size));
        // Empty pieces are not passed on, and a sink returning false ends the read as a failure.
        return size == 0 || sink(data, size);
    };
    switch (entry.compression) {
    case Compression::Stored: {
        if (entry.compressedSize < entry.uncompressedSize) {
            return false;
        }
        for (uint64_t at = 0; at < entry.uncompressedSize;) {
            // An entry of 600 KiB is given as 256, 256 and 88 KiB, straight from the archive
            // without a copy.
            const size_t size = size_t(std::min<uint64_t>(ChunkSize, entry.uncompressedSize - at));
            if (!give(source + at, size)) {
                return false;
            }
            at += size;
        }
        break;
    }
    case Compression::Deflate: {
        z_stream z{};
        if (inflateInit2(&z, -MAX_WBITS) != Z_OK) {
            return false;
        }
        uint64_t inLeft = entry.compressedSize;
        z.next_in = const_cast<uint8_t *>(source);
        int result = Z_OK;
        // Failures are noted here instead of returned at once, so that inflateEnd runs on every
        // path.
        bool ok = true;
        while (ok && result != Z_STREAM_END) {
            // Refilled only when zlib has used up its input; next_in moves on by itself, as the
            // source is contiguous.
            if (z.avail_in == 0 && inLeft != 0) {
                z.avail_in = uInt(std::min<uint64_t>(inLeft, UINT_MAX));
                inLeft -= z.avail_in;
            }
            z.next_out = chunk.data();
            z.avail_out = uInt(chunk.size());
            result = inflate(&z, Z_NO_FLUSH);
            const size_t wrote = chunk.size() - z.avail_out;
            if (result != Z_OK && result != Z_STREAM_END) {
                ok = false;
            } else if (!give(chunk.data(), wrote)) {
                ok = false;
            } else if (result == Z_OK && wrote == 0 && z.avail_in == 0 && inLeft == 0) {
                ok = false;  // cut off
            }
        }
        inflateEnd(&z);
        if (!ok) {
            return false;
        }
        break;
    }
    case Compression::Zstd: {
        ZSTD_DStream *stream = ZSTD_createDStream();
        if (stream == nullptr) {
            return false;
        }
        ZSTD_inBuffer in{source, size_t(entry.compressedSize), 0};
        bool ok = true;
        // Any nonzero start lets the loop run; zstd returns 0 once a frame is fully decoded and
        // flushed.
        size_t left = 1;
        while (ok && left != 0) {
            ZSTD_outBuffer out{chunk.data(), chunk.size(), 0};
            left = ZSTD_decompressStream(stream, &out, &in);
            if (ZSTD_isError(left) || !give(chunk.data(), out.pos)) {
                ok = false;
            } else if (left != 0 && out.pos == 0 && in.pos == in.size) {
                ok = false;  // cut off
            }
        }
        ZSTD_freeDStream(stream);
        if (!ok) {
            return false;
        }
        break;
    }
    }
    // The sink has seen only data within the size limit; this catches entries that ended short or
    // whose contents differ.
    return produced == entry.uncompressedSize && uint32_t(crc) == entry.crc32;
}

}  // namespace platform
