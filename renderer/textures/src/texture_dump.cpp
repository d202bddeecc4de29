// The dump files of one texture: the TMEM image, a PNG of the decoded tile,
// the guest-memory bytes of the texture's and the palette's loads with
// their load records, and the sampled tile.
#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>
#include <stb_image_write.h>

#include "dlr/textures/texture_upload_tracker.h"
#include "dlr/textures/tmem_decoding.h"

namespace DLR {
namespace {

// A unique_ptr calls its deleter only for a non-null pointer, so a failed fopen gives an empty
// File and fclose never receives null.
struct FileCloser {
    void operator()(std::FILE *file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

File openFile(const std::filesystem::path &path, const char *mode) {
    return File(std::fopen(path.c_str(), mode));
}

// A count of zero still creates the file, or truncates an older one, and leaves it empty. A path
// that cannot be opened is silently skipped.
void writeBytes(const std::filesystem::path &path, const uint8_t *bytes, size_t count) {
    File file = openFile(path, "wb");
    if (file != nullptr && count > 0) {
        std::fwrite(bytes, 1, count, file.get());
    }
}

void writeJson(const std::filesystem::path &path, const nlohmann::json &value) {
    File file = openFile(path, "w");
    if (file != nullptr) {
        const std::string text = value.dump(4) + "\n";
        std::fwrite(text.data(), 1, text.size(), file.get());
    }
}

// The part of [start, start + length) inside guest memory.
void writeGuestRange(const std::filesystem::path &path, const TextureUploadSource &source, uint32_t start,
                     uint32_t length) {
    // Both ends are clamped in 64 bits, so start + length cannot wrap and begin never passes end.
    // With rdramSize 0x800000, start 0x7FFFF0 and length 0x40, 0x10 bytes are written; a start
    // beyond the end gives an empty file.
    const uint64_t begin = std::min<uint64_t>(start, source.rdramSize);
    const uint64_t end = std::min<uint64_t>(uint64_t(start) + length, source.rdramSize);
    writeBytes(path, source.rdram != nullptr ? source.rdram + begin : nullptr, size_t(end - begin));
}

nlohmann::json tileJson(const LoadTile &tile) {
    return {{"cms", tile.cms},       {"cmt", tile.cmt},       {"fmt", tile.fmt},     {"line", tile.line},
            {"lrs", tile.lrs},       {"lrt", tile.lrt},       {"masks", tile.masks}, {"maskt", tile.maskt},
            {"palette", tile.palette}, {"shifts", tile.shifts}, {"shiftt", tile.shiftt}, {"siz", tile.siz},
            {"tmem", tile.tmem},     {"uls", tile.uls},       {"ult", tile.ult}};
}

const char *loadTypeName(uint32_t type) {
    switch (type) {
    case LoadOperation::Block:
        return "Block";
    case LoadOperation::TLUT:
        return "TLUT";
    default:
        return "Tile";
    }
}

nlohmann::json loadOperationJson(const LoadOperation &operation) {
    const TextureImage &t = operation.texture;
    return {{"texture", {{"address", t.address}, {"fmt", t.fmt}, {"siz", t.siz}, {"width", t.width}}},
            {"tile", tileJson(operation.tile)},
            {"type", loadTypeName(operation.type)}};
}

const char *tlutName(uint32_t tlut) {
    switch (tlut) {
    case TLUTRGBA16:
        return "RGBA16";
    case TLUTIA16:
        return "IA16";
    default:
        return "None";
    }
}

// The shift by siz counts half bytes, since siz 0 is 4 bits a texel and each step doubles that;
// the final shift turns them into bytes. Width 64 at siz 2 gives 256 half bytes, so 128 bytes. An
// odd width at siz 0 loses its last half byte.
uint32_t rowBytesOf(const TextureImage &texture) {
    return (uint32_t(texture.width) << (texture.siz & 3)) >> 1;
}

// Matches the callback stb_image_write expects; context is the FILE pointer that dumpTexture hands
// over with it.
void appendToFile(void *context, void *data, int size) {
    std::fwrite(data, 1, size_t(size), static_cast<std::FILE *>(context));
}

}  // namespace

// Writes the files of one hash at most once per tracker entry in dumpedHashes. The insert stands
// last in the condition, so a hash seen while no dump path is set is not marked and can still be
// dumped later. Once marked it stays so even if a file fails to open.
void TextureUploadTracker::dumpTexture(uint64_t hash, const TextureUploadSource &source, const LoadTile &tile,
                                       uint16_t width, uint16_t height, uint32_t tlut, bool writePng) {
    if (source.dumpPath == nullptr || source.dumpPath->empty() || !dumpedHashes.insert(hash).second) {
        return;
    }
    // Sixteen zero-padded hex digits, ".v5" and the terminator take 20 of the 32 characters.
    char name[32];
    std::snprintf(name, sizeof(name), "%016" PRIx64 ".v%u", hash, 5u);
    const std::filesystem::path base = *source.dumpPath / name;
    auto pathWith = [&](const char *suffix) {
        std::filesystem::path path = base;
        // += appends to the file name itself, where / would start a new path component.
        path += suffix;
        return path;
    };

    writeBytes(pathWith(".tmem"), source.tmem, TMEMBytes);

    if (writePng) {
        File file = openFile(pathWith(".png"), "wb");
        if (file != nullptr) {
            // Decoding waits until the file is open, so a bad path costs no work. The pixels go
            // through the dumpPixels member, and the PNG is written from them as four bytes a
            // pixel.
            decodeTMEMTile(source.tmem, tile, width, height, tlut, dumpPixels);
            stbi_write_png_to_func(appendToFile, file.get(), width, height, 4, dumpPixels.data(), int(width) * 4);
        }
    }

    // All of it in 32-bit arithmetic, as the load records are.
    const LoadOperation &load = source.loadOperations[tile.tmem % TMEMWords];
    const LoadTile &l = load.tile;
    const TextureImage &t = load.texture;
    const uint32_t rowBytes = rowBytesOf(t);
    uint32_t start = t.address;
    uint32_t loaded = 0;
    uint32_t stride = rowBytes;
    if (load.type == LoadOperation::Tile) {
        // Tile load coordinates carry two fraction bits, hence the shifts by 2. With width 64, siz
        // 2, uls 32 and ult 16, the start lies 4 rows of 128 bytes plus 8 texels of 2 bytes into
        // the image, at address + 528.
        start = t.address + uint32_t(l.ult >> 2) * rowBytes + (((uint32_t(l.uls) >> 2) << (t.siz & 3)) >> 1);
        // Both edge rows are included: lrt 124 and ult 16 give 31 - 4 + 1 = 28 rows, or 3584 bytes
        // at 128 a row.
        loaded = (uint32_t(l.lrt >> 2) - uint32_t(l.ult >> 2) + 1) * rowBytes;
    } else if (load.type == LoadOperation::Block) {
        // Block coordinates are whole texels, so nothing is shifted out here.
        start = t.address + uint32_t(l.ult) * rowBytes + ((uint32_t(l.uls) << (t.siz & 3)) >> 1);
        // The shift turns the texel distance into 8-byte words, and the last 8 bytes add the final
        // word. With uls 0, lrs 1023 and siz 2, 1023 >> 2 is 255, so 2048 bytes.
        loaded = ((uint32_t(l.lrs) - uint32_t(l.uls)) >> (4 - (l.siz & 3))) * 8 + 8;
        stride = std::max(rowBytes, uint32_t(tile.line) * 8);
    }
    const uint32_t sampledRow = (uint32_t(width) << (tile.siz & 3)) >> 1;
    // Covers the larger of what was loaded and what the tile's rows span. In the Tile example
    // above, a height of 32 spans 32 * 128 = 4096 bytes, more than the 3584 loaded, so 4096 are
    // dumped.
    const uint32_t length = std::max(loaded, uint32_t(height) * std::max(sampledRow, stride));
    if (length != 0) {
        writeGuestRange(pathWith(".rice.rdram"), source, start, length);
        writeJson(pathWith(".rice.json"), loadOperationJson(load));
    }

    if (tlut != 0) {
        // Palettes start at word 256, the upper half of TMEM. A 4-bit tile picks one of 16
        // palettes of 16 words each, so palette 3 is looked up at word 304; other sizes use word
        // 256.
        const uint32_t word = 256 + (tile.siz == 0 ? uint32_t(tile.palette & 15) * 16 : 0);
        const LoadOperation &paletteLoad = source.loadOperations[word];
        const LoadTile &pl = paletteLoad.tile;
        const TextureImage &pt = paletteLoad.texture;
        const uint32_t paletteRow = rowBytesOf(pt);
        const uint32_t paletteLength = (uint32_t(pl.lrt >> 2) - uint32_t(pl.ult >> 2)) * paletteRow +
                                       (uint32_t(pl.lrs >> 2) - uint32_t(pl.uls >> 2)) * 8 + 8;
        const uint32_t paletteStart =
            pt.address + uint32_t(pl.ult >> 2) * paletteRow + (((uint32_t(pl.uls) >> 2) << (pt.siz & 3)) >> 1);
        if (paletteLength != 0) {
            writeGuestRange(pathWith(".rice.palette.rdram"), source, paletteStart, paletteLength);
        }
        // Unlike the texture's record, this one is written even when the range is empty.
        writeJson(pathWith(".rice.palette.json"), loadOperationJson(paletteLoad));
    }

    // Width, height and TLUT type are not part of the tile, so they are stored beside it; together
    // they are the arguments the decoder takes besides TMEM.
    writeJson(pathWith(".tile.json"),
              {{"height", height}, {"tile", tileJson(tile)}, {"tlut", tlutName(tlut)}, {"width", width}});
}

}  // namespace DLR
