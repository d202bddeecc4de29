/*
 * Builds zip archives in memory from a list of entries. Each entry is compressed and written
 * behind its local header, while its offset, CRC-32 and sizes are noted; the central directory is
 * then written from those notes, and the end records from the directory's position. Because an
 * entry can override what is recorded, headers can contradict the data they describe. Streams made
 * by deflatedZeros fit into an entry's compressed field, together with the CRC-32 it returns. The
 * finished bytes can be read from memory or put on disk with writeFile.
 */
#pragma once
// A small zip writer for the tests' archives: stored, deflate (zlib) and
// Zstandard entries, any method number, raw names and attributes, ZIP64
// records, and a table of every record's offset for cutting archives.
#include <zlib.h>
#include <zstd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace zip_test {

// In the signed 64-bit fields a negative value means no override. That leaves 0 and every 32-bit
// CRC usable as real overrides.
struct ZipEntry {
    std::string name;
    std::vector<uint8_t> data;      // uncompressed
    uint16_t method = 0;            // 0 stored, 8 deflate, 93 zstd, other: data as given
    uint32_t externalAttributes = 0;
    // Changes only the first byte of the local header's signature, 0x50 to 0x51. The central
    // record stays valid and still points at it.
    bool badLocalSignature = false;
    // Overrides of the recorded sizes (deflate and zstd streams that
    // decode to fewer bytes).
    int64_t recordedSize = -1;
    // Keep only this many bytes of the compressed stream.
    int64_t cutCompressed = -1;
    // A stream made elsewhere, written as it is (data is then left empty and
    // recordedSize gives the size); recordedCrc overrides the CRC-32.
    std::vector<uint8_t> compressed;
    int64_t recordedCrc = -1;
};

inline std::vector<uint8_t> bytesOf(const std::string &text) {
    return std::vector<uint8_t>(text.begin(), text.end());
}

// Negative window bits give a bare deflate stream without the zlib header and trailer, which is
// the form zip's method 8 stores.
inline std::vector<uint8_t> deflateRaw(const std::vector<uint8_t> &data) {
    z_stream z{};
    deflateInit2(&z, 6, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    // The bound depends on the stream's settings, so it is asked for after deflateInit2. A buffer
    // of that size lets a single Z_FINISH call complete the stream; the unused tail is trimmed
    // afterwards.
    std::vector<uint8_t> out(deflateBound(&z, uLong(data.size())) + 16);
    z.next_in = const_cast<uint8_t *>(data.data());
    z.avail_in = uInt(data.size());
    z.next_out = out.data();
    z.avail_out = uInt(out.size());
    deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

inline std::vector<uint8_t> zstdCompress(const std::vector<uint8_t> &data) {
    std::vector<uint8_t> out(ZSTD_compressBound(data.size()));
    // The inner call compresses into the full buffer first, and its result, the compressed size,
    // then shrinks the buffer.
    out.resize(ZSTD_compress(out.data(), out.size(), data.data(), data.size(), 3));
    return out;
}

// Gives the bytes that follow the local header. A ready-made stream is returned before method and
// cutCompressed are looked at, so neither changes it.
inline std::vector<uint8_t> compress(const ZipEntry &e) {
    if (!e.compressed.empty()) {
        return e.compressed;
    }
    std::vector<uint8_t> c = e.method == 8 ? deflateRaw(e.data) : e.method == 93 ? zstdCompress(e.data) : e.data;
    // A cut can only shorten. A limit at or above the stream's length changes nothing.
    if (e.cutCompressed >= 0 && size_t(e.cutCompressed) < c.size()) {
        c.resize(size_t(e.cutCompressed));
    }
    return c;
}

// The offsets are in file order: local headers, central records, then one end record, or three
// with ZIP64. Two entries with ZIP64 give 2 + 2 + 3 = 7 offsets.
struct ZipArchive {
    std::vector<uint8_t> bytes;
    // Offsets of every local header, central record and end record, for cuts.
    std::vector<uint64_t> recordOffsets;
};

// Entries are kept in the order they were added, and duplicate names stay separate records.
// Nothing is compressed until build, which leaves the writer unchanged.
class ZipWriter {
public:
    void add(ZipEntry e) { entries.push_back(std::move(e)); }
    void add(const std::string &name, const std::string &text, uint16_t method = 0) {
        ZipEntry e;
        e.name = name;
        e.data = bytesOf(text);
        e.method = method;
        add(std::move(e));
    }
    // Read only by build, and applies to every entry and to the end records alike, however small
    // the archive is.
    bool zip64 = false;

    ZipArchive build() const {
        ZipArchive a;
        // Nothing is written ahead, so the size of out is always the offset of the next record.
        std::vector<uint8_t> &out = a.bytes;
        struct Placed {
            uint64_t offset;
            uint32_t crc;
            uint64_t csize, usize;
        };
        std::vector<Placed> placed;
        for (const ZipEntry &e : entries) {
            const std::vector<uint8_t> c = compress(e);
            // Only the uncompressed size and the CRC-32 can be overridden; the compressed size is
            // always the length really written. For a ready-made stream data is empty, so without
            // overrides the records would describe zero bytes.
            const uint64_t usize = e.recordedSize >= 0 ? uint64_t(e.recordedSize) : e.data.size();
            const uint32_t crc = e.recordedCrc >= 0 ? uint32_t(e.recordedCrc)
                                                    : uint32_t(crc32(0, e.data.data(), uInt(e.data.size())));
            placed.push_back({out.size(), crc, c.size(), usize});
            a.recordOffsets.push_back(out.size());
            put32(out, e.badLocalSignature ? 0x04034B51 : 0x04034B50);
            put16(out, 20);
            put16(out, 0);
            put16(out, e.method);
            put32(out, 0);
            put32(out, crc);
            // All ones in a 32-bit field sends the reader to the ZIP64 extra field for the real
            // value.
            put32(out, zip64 ? 0xFFFFFFFF : uint32_t(c.size()));
            put32(out, zip64 ? 0xFFFFFFFF : uint32_t(usize));
            put16(out, uint16_t(e.name.size()));
            // 20 is 2 bytes of id, 2 of length and two 8-byte sizes. The length stored inside the
            // field, 16, leaves out its own 4-byte head.
            put16(out, zip64 ? 20 : 0);
            out.insert(out.end(), e.name.begin(), e.name.end());
            if (zip64) {
                put16(out, 1);
                put16(out, 16);
                // The extra field holds the uncompressed size first, the reverse of the 32-bit
                // fields above.
                put64(out, usize);
                put64(out, c.size());
            }
            out.insert(out.end(), c.begin(), c.end());
        }
        const uint64_t cdOffset = out.size();
        for (size_t i = 0; i < entries.size(); i++) {
            const ZipEntry &e = entries[i];
            const Placed &p = placed[i];
            a.recordOffsets.push_back(out.size());
            put32(out, 0x02014B50);
            put16(out, 0x031E);
            put16(out, 20);
            put16(out, 0);
            put16(out, e.method);
            put32(out, 0);
            put32(out, p.crc);
            put32(out, zip64 ? 0xFFFFFFFF : uint32_t(p.csize));
            put32(out, zip64 ? 0xFFFFFFFF : uint32_t(p.usize));
            put16(out, uint16_t(e.name.size()));
            // 8 more than in the local header, since the central extra field also carries the
            // header's offset: 4 + 3 * 8 = 28.
            put16(out, zip64 ? 28 : 0);
            put16(out, 0);
            put16(out, 0);
            put16(out, 0);
            put32(out, e.externalAttributes);
            put32(out, zip64 ? 0xFFFFFFFF : uint32_t(p.offset));
            out.insert(out.end(), e.name.begin(), e.name.end());
            if (zip64) {
                put16(out, 1);
                put16(out, 24);
                put64(out, p.usize);
                put64(out, p.csize);
                put64(out, p.offset);
            }
        }
        // Taken before any end record is appended, or those would count as part of the directory.
        const uint64_t cdSize = out.size() - cdOffset;
        if (zip64) {
            const uint64_t record = out.size();
            a.recordOffsets.push_back(record);
            put32(out, 0x06064B50);
            // Size of the rest of the record, without the signature and this field: 2 + 2 + 4 + 4
            // + 4 * 8 = 44.
            put64(out, 44);
            put16(out, 45);
            put16(out, 45);
            put32(out, 0);
            put32(out, 0);
            put64(out, entries.size());
            put64(out, entries.size());
            put64(out, cdSize);
            put64(out, cdOffset);
            a.recordOffsets.push_back(out.size());
            put32(out, 0x07064B50);
            put32(out, 0);
            // The locator points back at the ZIP64 end record, whose offset was saved before it
            // was written.
            put64(out, record);
            put32(out, 1);
        }
        a.recordOffsets.push_back(out.size());
        put32(out, 0x06054B50);
        put16(out, 0);
        put16(out, 0);
        put16(out, zip64 ? 0xFFFF : uint16_t(entries.size()));
        put16(out, zip64 ? 0xFFFF : uint16_t(entries.size()));
        put32(out, zip64 ? 0xFFFFFFFF : uint32_t(cdSize));
        put32(out, zip64 ? 0xFFFFFFFF : uint32_t(cdOffset));
        put16(out, 0);
        return a;
    }

private:
    // Zip numbers are little-endian, so the low byte goes first; put32 and put64 build on this by
    // writing their low half first. 0x04034B50 comes out as 50 4B 03 04.
    static void put16(std::vector<uint8_t> &o, uint16_t v) {
        o.push_back(uint8_t(v));
        o.push_back(uint8_t(v >> 8));
    }
    static void put32(std::vector<uint8_t> &o, uint32_t v) {
        put16(o, uint16_t(v));
        put16(o, uint16_t(v >> 16));
    }
    static void put64(std::vector<uint8_t> &o, uint64_t v) {
        put32(o, uint32_t(v));
        put32(o, uint32_t(v >> 32));
    }
    std::vector<ZipEntry> entries;
};

// A raw deflate stream of count zero bytes, made from one compressed
// megabyte repeated (each copy ends on a full flush, so copies stand alone),
// and the CRC-32 of those bytes: a bomb of any size in little time.
inline std::vector<uint8_t> deflatedZeros(uint64_t count, uint32_t &crc) {
    // Output grows in whole chunks: a count of 3 << 20 gives three copies, a count of 1 gives one
    // full copy, and 0 gives only the closing block with a CRC-32 of 0.
    constexpr uint64_t chunk = 1 << 20;
    const std::vector<uint8_t> zeros(chunk, 0);
    z_stream z{};
    deflateInit2(&z, 9, Z_DEFLATED, -MAX_WBITS, 9, Z_DEFAULT_STRATEGY);
    std::vector<uint8_t> block(deflateBound(&z, chunk) + 64);
    z.next_in = const_cast<uint8_t *>(zeros.data());
    z.avail_in = uInt(chunk);
    z.next_out = block.data();
    z.avail_out = uInt(block.size());
    deflate(&z, Z_FULL_FLUSH);
    block.resize(block.size() - z.avail_out);
    deflateEnd(&z);
    const uLong chunkCrc = crc32(0, zeros.data(), uInt(chunk));
    std::vector<uint8_t> out;
    uLong total = crc32(0, nullptr, 0);
    for (uint64_t done = 0; done < count; done += chunk) {
        out.insert(out.end(), block.begin(), block.end());
        // Joins the two checksums from their values and the second length alone, so the zeros are
        // never walked again.
        total = crc32_combine(total, chunkCrc, chunk);
    }
    // The flush leaves the stream open, so no copy is marked as the last block. Without these two
    // bytes a decoder would go on expecting input.
    out.push_back(0x03);  // a final, empty fixed block
    out.push_back(0x00);
    crc = uint32_t(total);
    return out;
}

inline void writeFile(const std::filesystem::path &path, const std::vector<uint8_t> &bytes) {
    std::filesystem::create_directories(path.parent_path());
    // Truncation lets a test reuse one path without leftovers of a longer archive. The stream
    // closes on return, so the file can be read right after the call.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char *>(bytes.data()), std::streamsize(bytes.size()));
}

}  // namespace zip_test
