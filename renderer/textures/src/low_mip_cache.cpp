/*
 * Reads a file of texture records and records the commands that copy their mip levels to the
 * device. The whole file goes into one upload buffer, from which the copies take their levels in
 * place. All records are parsed and their textures created before the texture map, the memory
 * total or the command list is touched, so a malformed file leaves those three unchanged.
 */
#include "dlr/textures/low_mip_cache.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>

#include "dlr/textures/texture_decoding.h"

namespace DLR {
namespace {

constexpr uint32_t Magic = 0x434D4F4C;  // "LOMC"
constexpr uint32_t MaxVersion = 3;
constexpr uint64_t HeaderSize = 28;
// Level offsets count from the start of the file, which is also the start of the upload buffer, so
// an aligned file offset serves directly as a placed footprint offset.
constexpr uint64_t LevelAlignment = 512;
constexpr uint64_t MaxLevels = 15;  // a chain of a 16384 side

// The value is put together from little-endian bytes, so neither the host's byte order nor the
// alignment of p matters.
uint32_t read32(const uint8_t *p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// Rounds up to a multiple of 512: 600 gives 1111 / 512 * 512 = 1024, while 512 stays 512.
uint64_t alignUp(uint64_t value) {
    return (value + LevelAlignment - 1) / LevelAlignment * LevelAlignment;
}

// The raw pointer stays valid while the owning unique_ptr moves from the created list into the map
// or on to the released list.
struct PendingCopy {
    Texture *texture;
    uint32_t level;
    rhi::RenderTextureCopyLocation source;
};

}  // namespace

// The caller must keep uploadBuffer alive until the device has finished the recorded commands,
// because the copies read from it. A false result can leave uploadBuffer set.
bool loadLowMipCache(rhi::RenderDevice *device, rhi::RenderCommandList *commandList, const uint8_t *bytes,
                     uint64_t size, std::unique_ptr<rhi::RenderBuffer> &uploadBuffer,
                     LowMipCacheTextures &lowMipTextures, uint64_t &totalMemory,
                     std::vector<std::unique_ptr<Texture>> &released) {
    rhi::RenderBufferDesc bufferDesc;
    bufferDesc.size = size;
    bufferDesc.heapType = rhi::RenderHeapType::UPLOAD;
    uploadBuffer = device->createBuffer(bufferDesc);
    if (uploadBuffer == nullptr) {
        return false;
    }
    void *mapped = uploadBuffer->map();
    if (mapped == nullptr) {
        return false;
    }
    std::memcpy(mapped, bytes, size);
    uploadBuffer->unmap();

    std::vector<std::pair<std::string, std::unique_ptr<Texture>>> created;
    std::vector<rhi::RenderTextureBarrier> barriers;
    std::vector<PendingCopy> copies;
    uint64_t offset = 0;
    while (offset < size) {
        // The loop condition keeps offset below size, so the subtraction cannot wrap. Trailing
        // bytes too few for a header fail the whole file.
        if (size - offset < HeaderSize) {
            return false;
        }
        const uint8_t *header = bytes + offset;
        if (read32(header) != Magic || read32(header + 4) > MaxVersion) {
            return false;
        }
        const uint32_t width = read32(header + 8), height = read32(header + 12), dxgiFormat = read32(header + 16);
        // Both are 32-bit values widened to 64 bits, so the sums and products below cannot
        // overflow.
        const uint64_t mipCount = read32(header + 20), nameLength = read32(header + 24);
        // Each level has a 4-byte size and a 4-byte row pitch; all the sizes come first, then all
        // the pitches.
        const uint64_t arraysSize = 8 * mipCount;
        if (size - offset - HeaderSize < arraysSize + nameLength) {
            return false;
        }
        const uint8_t *mipSizes = header + HeaderSize;
        const uint8_t *rowPitches = mipSizes + 4 * mipCount;
        offset += HeaderSize + arraysSize;
        const std::string name = toForwardSlashes(std::string(reinterpret_cast<const char *>(bytes + offset), nameLength));
        offset += nameLength;

        // Every level must lie within the file, the skipped ones too.
        std::vector<uint64_t> levelOffsets(mipCount);
        for (uint64_t i = 0; i < mipCount; i++) {
            const uint64_t start = alignUp(offset);
            const uint64_t levelSize = read32(mipSizes + 4 * i);
            // The test of start comes first, because size - start would wrap if start lay past the
            // end. In a file of 2000 bytes, a level after offset 700 starts at 1024 and may take
            // up to 976 bytes.
            if (start > size || size - start < levelSize) {
                return false;
            }
            levelOffsets[i] = start;
            offset = start + levelSize;
        }
        // A name already loaded is skipped only here, after the levels were walked, because offset
        // must first reach the next record.
        if (lowMipTextures.contains(name)) {
            continue;
        }

        const rhi::RenderFormat format = renderFormatFromDXGI(dxgiFormat);
        // A record the device cannot hold is read but makes no texture.
        if (format == rhi::RenderFormat::UNKNOWN || width == 0 || height == 0 || width > MaxTextureSize ||
            height > MaxTextureSize || mipCount == 0 || mipCount > MaxLevels) {
            continue;
        }
        auto texture = std::make_unique<Texture>();
        rhi::RenderTextureDesc desc;
        desc.dimension = rhi::RenderTextureDimension::TEXTURE_2D;
        desc.width = width;
        desc.height = height;
        desc.depth = 1;
        desc.mipLevels = uint32_t(mipCount);
        desc.arraySize = 1;
        desc.format = format;
        texture->texture = device->createTexture(desc);
        // One failed creation gives up the whole file, and the textures made so far are freed with
        // the created list.
        if (texture->texture == nullptr) {
            return false;
        }
        texture->format = format;
        texture->width = width;
        texture->height = height;
        texture->mipmaps = uint32_t(mipCount);
        const uint32_t bytesPerBlock = std::max(rhi::getRenderFormatBlockSize(format), 1u);
        const uint32_t blockSize = rhi::isRenderFormatBlockCompressed(format) ? 4 : 1;
        for (uint32_t i = 0; i < mipCount; i++) {
            barriers.emplace_back(texture->texture.get(), rhi::RenderTextureLayout::COPY_DEST);
            const uint64_t rowPitch = read32(rowPitches + 4 * i);
            PendingCopy copy{texture.get(), i, {}};
            copy.source.type = rhi::RenderTextureCopyType::PLACED_FOOTPRINT;
            copy.source.buffer = uploadBuffer.get();
            copy.source.placedFootprint.format = format;
            // Small sides stop at 1: level 5 of a 64 x 16 texture is 2 x 1, as 16 >> 5 is 0.
            copy.source.placedFootprint.width = std::max(width >> i, 1u);
            copy.source.placedFootprint.height = std::max(height >> i, 1u);
            copy.source.placedFootprint.depth = 1;
            // The pitch in bytes becomes a width in texels, rounded up to whole blocks. With 8
            // bytes per 4 x 4 block, a pitch of 256 is 32 blocks, or 128 texels.
            copy.source.placedFootprint.rowWidth = uint32_t((rowPitch + bytesPerBlock - 1) / bytesPerBlock * blockSize);
            copy.source.placedFootprint.offset = levelOffsets[i];
            copies.push_back(copy);
            texture->memorySize += read32(mipSizes + 4 * i);
        }
        created.emplace_back(name, std::move(texture));
    }

    for (auto &[name, texture] : created) {
        LowMipCacheTexture &entry = lowMipTextures[name];
        // Names that were in the map before were skipped above, so a texture found here comes from
        // an earlier record of the same name in this file. The pending copies still refer to it,
        // so it is handed to the caller instead of being destroyed.
        if (entry.texture != nullptr) {
            released.push_back(std::move(entry.texture));
        }
        totalMemory += texture->memorySize;
        entry.texture = std::move(texture);
        // The commands below leave the texture in the COPY_DEST layout, so it still needs a
        // transition before it can be sampled.
        entry.transitioned = false;
    }
    if (!barriers.empty()) {
        // One call moves all levels to the copy layout, and it has to precede the copies that
        // write them.
        commandList->barriers(rhi::RenderBarrierStage::COPY, nullptr, 0, barriers.data(), uint32_t(barriers.size()));
        for (const PendingCopy &copy : copies) {
            rhi::RenderTextureCopyLocation destination;
            destination.type = rhi::RenderTextureCopyType::SUBRESOURCE;
            destination.texture = copy.texture->texture.get();
            destination.subresource.index = copy.level;
            destination.subresource.arrayIndex = 0;
            commandList->copyTextureRegion(destination, copy.source, 0, 0, 0, nullptr);
        }
    }
    return true;
}

}  // namespace DLR
