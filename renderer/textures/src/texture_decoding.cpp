#include "dlr/textures/texture_decoding.h"

#include <stb_image.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <utility>

namespace DLR {
namespace {

using rhi::RenderFormat;

constexpr uint32_t DDSMagic = 0x20534444;  // "DDS "
constexpr uint32_t PNGMagic = 0x474E5089;  // 0x89 "PNG"
constexpr uint64_t LegacyHeaderSize = 128;
constexpr uint64_t DX10HeaderSize = 148;
constexpr uint64_t RowAlignment = 256;
constexpr uint64_t LevelAlignment = 512;

constexpr uint32_t fourCC(const char (&code)[5]) {
    return uint32_t(uint8_t(code[0])) | uint32_t(uint8_t(code[1])) << 8 | uint32_t(uint8_t(code[2])) << 16 |
           uint32_t(uint8_t(code[3])) << 24;
}

uint32_t read32(const uint8_t *p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

uint64_t alignUp(uint64_t value, uint64_t alignment) {
    return (value + alignment - 1) / alignment * alignment;
}

uint64_t ceilDiv(uint64_t value, uint64_t divisor) {
    return (value + divisor - 1) / divisor;
}

// DXGI formats by number, as the published enumeration numbers them.
namespace dxgi {
constexpr uint32_t R32G32B32A32_FLOAT = 2, R16G16B16A16_FLOAT = 10, R16G16B16A16_UNORM = 11,
                   R16G16B16A16_SNORM = 13, R32G32_FLOAT = 16, R10G10B10A2_UNORM = 24, R8G8B8A8_UNORM = 28,
                   R8G8B8A8_SNORM = 31, R16G16_FLOAT = 34, R16G16_UNORM = 35, R16G16_SNORM = 37, R32_FLOAT = 41,
                   R8G8_UNORM = 49, R8G8_SNORM = 51, R16_FLOAT = 54, R16_UNORM = 56, R8_UNORM = 61, A8_UNORM = 65,
                   R8G8_B8G8_UNORM = 68, G8R8_G8B8_UNORM = 69, BC1_UNORM = 71, BC2_UNORM = 74, BC3_UNORM = 77,
                   BC4_UNORM = 80, BC4_SNORM = 81, BC5_UNORM = 83, BC5_SNORM = 84, B5G6R5_UNORM = 85,
                   B5G5R5A1_UNORM = 86, B8G8R8A8_UNORM = 87, B8G8R8X8_UNORM = 88, YUY2 = 107,
                   B4G4R4A4_UNORM = 115;
}  // namespace dxgi

struct CodeFormat {
    uint32_t code;
    uint32_t format;
};

// Legacy four-character codes, Direct3D 9 format numbers among them.
constexpr CodeFormat FourCCFormats[] = {
    {fourCC("DXT1"), dxgi::BC1_UNORM}, {fourCC("DXT2"), dxgi::BC2_UNORM},
    {fourCC("DXT3"), dxgi::BC2_UNORM}, {fourCC("DXT4"), dxgi::BC3_UNORM},
    {fourCC("DXT5"), dxgi::BC3_UNORM}, {fourCC("ATI1"), dxgi::BC4_UNORM},
    {fourCC("BC4U"), dxgi::BC4_UNORM}, {fourCC("BC4S"), dxgi::BC4_SNORM},
    {fourCC("ATI2"), dxgi::BC5_UNORM}, {fourCC("BC5U"), dxgi::BC5_UNORM},
    {fourCC("BC5S"), dxgi::BC5_SNORM}, {fourCC("RGBG"), dxgi::R8G8_B8G8_UNORM},
    {fourCC("GRGB"), dxgi::G8R8_G8B8_UNORM}, {fourCC("YUY2"), dxgi::YUY2},
    {23, dxgi::B5G6R5_UNORM}, {25, dxgi::B5G5R5A1_UNORM}, {26, dxgi::B4G4R4A4_UNORM}, {28, dxgi::R8_UNORM},
    {31, dxgi::R10G10B10A2_UNORM}, {36, dxgi::R16G16B16A16_UNORM}, {110, dxgi::R16G16B16A16_SNORM},
    {111, dxgi::R16_FLOAT}, {112, dxgi::R16G16_FLOAT}, {113, dxgi::R16G16B16A16_FLOAT}, {114, dxgi::R32_FLOAT},
    {115, dxgi::R32G32_FLOAT}, {116, dxgi::R32G32B32A32_FLOAT},
};

struct MaskFormat {
    uint32_t flag;
    uint32_t bits;
    uint32_t r, g, b, a;
    bool anyAlpha;
    uint32_t format;
};

// Uncompressed legacy pixel formats by flag, bit count and masks; the first
// row that matches wins.
constexpr MaskFormat MaskFormats[] = {
    {0x40, 16, 0x7C00, 0x03E0, 0x001F, 0x8000, false, dxgi::B5G5R5A1_UNORM},
    {0x40, 16, 0xF800, 0x07E0, 0x001F, 0, false, dxgi::B5G6R5_UNORM},
    {0x40, 16, 0x0F00, 0x00F0, 0x000F, 0xF000, false, dxgi::B4G4R4A4_UNORM},
    {0x40, 24, 0xFF0000, 0xFF00, 0xFF, 0, true, dxgi::B8G8R8X8_UNORM},
    {0x40, 32, 0xFF, 0xFF00, 0xFF0000, 0xFF000000, false, dxgi::R8G8B8A8_UNORM},
    {0x40, 32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000, false, dxgi::B8G8R8A8_UNORM},
    {0x40, 32, 0xFF0000, 0xFF00, 0xFF, 0, false, dxgi::B8G8R8X8_UNORM},
    {0x40, 32, 0x3FF00000, 0xFFC00, 0x3FF, 0xC0000000, false, dxgi::R10G10B10A2_UNORM},
    {0x40, 32, 0xFFFF, 0xFFFF0000, 0, 0, false, dxgi::R16G16_UNORM},
    {0x40, 32, 0xFFFFFFFF, 0, 0, 0, false, dxgi::R32_FLOAT},
    {0x20000, 8, 0xFF, 0, 0, 0, false, dxgi::R8_UNORM},
    {0x20000, 16, 0xFFFF, 0, 0, 0, false, dxgi::R16_UNORM},
    {0x20000, 8, 0xFF, 0, 0, 0xFF00, false, dxgi::R8G8_UNORM},
    {0x20000, 16, 0xFF, 0, 0, 0xFF00, false, dxgi::R8G8_UNORM},
    {0x80000, 32, 0xFF, 0xFF00, 0xFF0000, 0xFF000000, false, dxgi::R8G8B8A8_SNORM},
    {0x80000, 32, 0xFFFF, 0xFFFF0000, 0, 0, false, dxgi::R16G16_SNORM},
    {0x80000, 16, 0xFF, 0xFF00, 0, 0, false, dxgi::R8G8_SNORM},
};

uint32_t legacyFormat(const uint8_t *header) {
    const uint32_t flags = read32(header + 80);
    const uint32_t code = read32(header + 84);
    const uint32_t bits = read32(header + 88);
    const uint32_t r = read32(header + 92), g = read32(header + 96), b = read32(header + 100),
                   a = read32(header + 104);
    if (flags & 0x4) {
        for (const CodeFormat &c : FourCCFormats) {
            if (c.code == code) {
                return c.format;
            }
        }
        return 0;
    }
    for (uint32_t flag : {0x40u, 0x20000u}) {
        if (flags & flag) {
            for (const MaskFormat &m : MaskFormats) {
                if (m.flag == flag && m.bits == bits && m.r == r && m.g == g && m.b == b && (m.anyAlpha || m.a == a)) {
                    return m.format;
                }
            }
            return 0;
        }
    }
    if ((flags & 0x2) && bits == 8) {
        return dxgi::A8_UNORM;
    }
    if (flags & 0x80000) {
        for (const MaskFormat &m : MaskFormats) {
            if (m.flag == 0x80000 && m.bits == bits && m.r == r && m.g == g && m.b == b && m.a == a) {
                return m.format;
            }
        }
    }
    return 0;
}

// Bits per element of a DXGI format, and whether it is in 4 x 4 blocks.
std::pair<uint32_t, bool> formatBits(uint32_t f) {
    if ((f >= 70 && f <= 72) || (f >= 79 && f <= 81)) return {64, true};
    if ((f >= 73 && f <= 78) || (f >= 82 && f <= 84) || (f >= 94 && f <= 99)) return {128, true};
    if (f >= 1 && f <= 4) return {128, false};
    if (f >= 5 && f <= 8) return {96, false};
    if (f >= 9 && f <= 22) return {64, false};
    if ((f >= 23 && f <= 47) || f == 67 || (f >= 87 && f <= 93)) return {32, false};
    if ((f >= 48 && f <= 59) || f == 68 || f == 69 || f == 85 || f == 86 || f == 107 || f == 115) return {16, false};
    if (f >= 60 && f <= 65) return {8, false};
    if (f == 66) return {1, false};
    return {0, false};
}

struct FormatPair {
    uint32_t dxgi;
    RenderFormat render;
};

// Runs of consecutive DXGI numbers that map to consecutive GPU formats.
constexpr std::array<std::pair<FormatPair, uint32_t>, 11> FormatRuns = {{
    {{1, RenderFormat::R32G32B32A32_TYPELESS}, 18},
    {{27, RenderFormat::R8G8B8A8_TYPELESS}, 2},
    {{30, RenderFormat::R8G8B8A8_UINT}, 3},
    {{33, RenderFormat::R16G16_TYPELESS}, 6},
    {{39, RenderFormat::R32_TYPELESS}, 2},
    {{41, RenderFormat::R32_FLOAT}, 3},
    {{48, RenderFormat::R8G8_TYPELESS}, 5},
    {{53, RenderFormat::R16_TYPELESS}, 12},
    {{70, RenderFormat::BC1_TYPELESS}, 15},
    {{87, RenderFormat::B8G8R8A8_UNORM}, 1},
    {{94, RenderFormat::BC6H_TYPELESS}, 6},
}};

}  // namespace

RenderFormat renderFormatFromDXGI(uint32_t dxgiFormat) {
    for (const auto &[first, count] : FormatRuns) {
        if (dxgiFormat >= first.dxgi && dxgiFormat < first.dxgi + count) {
            return RenderFormat(uint32_t(first.render) + (dxgiFormat - first.dxgi));
        }
    }
    return RenderFormat::UNKNOWN;
}

bool decodeDDSHeader(const uint8_t *data, uint64_t size, DDSHeaderInfo &info) {
    if (size < LegacyHeaderSize || read32(data) != DDSMagic) {
        return false;
    }
    info = DDSHeaderInfo();
    info.width = std::max<uint32_t>(read32(data + 16), 1);
    info.height = std::max<uint32_t>(read32(data + 12), 1);
    info.mipLevels = std::max<uint32_t>(read32(data + 28), 1);
    const uint32_t headerFlags = read32(data + 8);
    const uint32_t caps2 = read32(data + 112);
    const bool dx10 = (read32(data + 80) & 0x4) && read32(data + 84) == fourCC("DX10");
    if (dx10) {
        if (size < DX10HeaderSize) {
            return false;
        }
        info.dxgiFormat = read32(data + 128);
        const uint32_t resourceDimension = read32(data + 132);
        if (resourceDimension == 2) {
            info.dimension = 0;
        } else if (resourceDimension == 3) {
            info.dimension = (read32(data + 136) & 0x4) ? 3 : 1;
        } else if (resourceDimension == 4) {
            info.dimension = 2;
        }
    } else {
        info.dxgiFormat = legacyFormat(data);
        if ((headerFlags & 0x800000) || (caps2 & 0x200000)) {
            info.dimension = 2;
        } else if (caps2 & 0x200) {
            if ((caps2 & 0xFE00) != 0xFE00) {
                return false;
            }
            info.dimension = 3;
        }
    }
    if (info.dimension == 2) {
        info.depth = std::max<uint32_t>(read32(data + 24), 1);
    }
    const auto [bits, blocks] = formatBits(info.dxgiFormat);
    info.bitsPerElement = bits;
    info.blockWidth = blocks ? 4 : 1;
    info.blockHeight = blocks ? 4 : 1;
    info.headerSize = dx10 ? DX10HeaderSize : LegacyHeaderSize;
    return true;
}

bool loadTextureDDS(Texture *texture, rhi::RenderDevice *device, rhi::RenderCommandList *commandList,
                    const uint8_t *data, uint64_t size, std::unique_ptr<rhi::RenderBuffer> &stagingSlot) {
    DDSHeaderInfo info;
    if (!decodeDDSHeader(data, size, info)) {
        return false;
    }
    const RenderFormat format = renderFormatFromDXGI(info.dxgiFormat);
    const uint32_t W = info.width, H = info.height, L = info.mipLevels;
    const uint32_t bw = info.blockWidth, bh = info.blockHeight, B = info.bitsPerElement;
    const uint32_t levelLimit = 32 - uint32_t(__builtin_clz(std::max(W, H)));
    // Formats and shapes the GPU cannot take are refused before anything is made.
    if (format == RenderFormat::UNKNOWN || info.dimension == 3 || (info.dimension == 0 && H > 1) || B == 0 || W > MaxTextureSize ||
        H > MaxTextureSize || L > levelLimit) {
        return false;
    }
    const uint32_t W2 = uint32_t(alignUp(W, bw)), H2 = uint32_t(alignUp(H, bh));

    struct Level {
        uint64_t fileOffset, fileRows, rows, rowBytes, pitch, offset;
    };
    std::vector<Level> levels(L);
    uint64_t fileAt = info.headerSize, stagingSize = 0;
    for (uint32_t i = 0; i < L; i++) {
        Level &l = levels[i];
        const uint64_t columns = ceilDiv(std::max(W >> i, 1u), bw);
        l.fileRows = ceilDiv(std::max(H >> i, 1u), bh);
        l.rows = ceilDiv(std::max(H2 >> i, 1u), bh);
        l.rowBytes = ceilDiv(columns * B, 8);
        l.pitch = alignUp(l.rowBytes, RowAlignment);
        l.offset = alignUp(stagingSize, LevelAlignment);
        stagingSize = l.offset + l.rows * l.pitch;
        l.fileOffset = fileAt;
        const uint64_t slices = info.dimension == 2 ? std::max(info.depth >> i, 1u) : 1;
        fileAt += l.fileRows * columns * B * slices / 8;
    }
    // Every level the header describes must be in the file.
    if (fileAt > size) {
        return false;
    }

    rhi::RenderTextureDesc desc;
    desc.dimension = info.dimension == 0   ? rhi::RenderTextureDimension::TEXTURE_1D
                     : info.dimension == 2 ? rhi::RenderTextureDimension::TEXTURE_3D
                                           : rhi::RenderTextureDimension::TEXTURE_2D;
    desc.width = W2;
    desc.height = H2;
    desc.depth = 1;
    desc.mipLevels = L;
    desc.arraySize = 1;
    desc.format = format;
    texture->texture = device->createTexture(desc);
    texture->width = W2;
    texture->height = H2;
    texture->mipmaps = L;
    texture->format = format;

    rhi::RenderBufferDesc bufferDesc;
    bufferDesc.size = stagingSize;
    bufferDesc.heapType = rhi::RenderHeapType::UPLOAD;
    stagingSlot = device->createBuffer(bufferDesc);
    texture->memorySize = stagingSize;

    auto *staging = static_cast<uint8_t *>(stagingSlot->map());
    std::memset(staging, 0, stagingSize);
    for (const Level &l : levels) {
        // A block row the rounded-up size adds beyond the file's rows stays zero.
        const uint64_t rows = std::min(l.rows, l.fileRows);
        if (l.rowBytes == l.pitch) {
            std::memcpy(staging + l.offset, data + l.fileOffset, rows * l.rowBytes);
        } else {
            for (uint64_t r = 0; r < rows; r++) {
                std::memcpy(staging + l.offset + r * l.pitch, data + l.fileOffset + r * l.rowBytes, l.rowBytes);
            }
        }
    }
    stagingSlot->unmap();

    const rhi::RenderTextureBarrier barrier(texture->texture.get(), rhi::RenderTextureLayout::COPY_DEST);
    commandList->barriers(rhi::RenderBarrierStage::COPY, nullptr, 0, &barrier, 1);
    const uint64_t elementBytes = rhi::getRenderFormatBlockSize(format);
    for (uint32_t i = 0; i < L; i++) {
        rhi::RenderTextureCopyLocation dst;
        dst.texture = texture->texture.get();
        dst.type = rhi::RenderTextureCopyType::SUBRESOURCE;
        dst.subresource.index = i;
        dst.subresource.arrayIndex = 0;
        rhi::RenderTextureCopyLocation src;
        src.buffer = stagingSlot.get();
        src.type = rhi::RenderTextureCopyType::PLACED_FOOTPRINT;
        src.placedFootprint.format = format;
        src.placedFootprint.width = std::max(W2 >> i, 1u);
        src.placedFootprint.height = std::max(H2 >> i, 1u);
        src.placedFootprint.depth = 1;
        src.placedFootprint.rowWidth = uint32_t(ceilDiv(levels[i].pitch, elementBytes) * bw);
        src.placedFootprint.offset = levels[i].offset;
        commandList->copyTextureRegion(dst, src, 0, 0, 0, nullptr);
    }
    return true;
}

std::unique_ptr<Texture> loadTextureFromBytes(rhi::RenderDevice *device, rhi::RenderCommandList *commandList,
                                              const std::vector<uint8_t> &bytes,
                                              std::unique_ptr<rhi::RenderBuffer> &stagingSlot) {
    if (bytes.size() < 4) {
        return nullptr;
    }
    auto texture = std::make_unique<Texture>();
    const uint32_t magic = read32(bytes.data());
    if (magic == DDSMagic) {
        if (loadTextureDDS(texture.get(), device, commandList, bytes.data(), bytes.size(), stagingSlot)) {
            return texture;
        }
    } else if (magic == PNGMagic && bytes.size() <= uint64_t(INT32_MAX)) {
        int width = 0, height = 0, channels = 0;
        stbi_uc *pixels = stbi_load_from_memory(bytes.data(), int(bytes.size()), &width, &height, &channels, 4);
        if (pixels != nullptr) {
            texture->setRGBA32(device, commandList, pixels, uint32_t(width), uint32_t(height), uint32_t(width) * 4,
                               stagingSlot);
            stbi_image_free(pixels);
            return texture;
        }
    }
    return nullptr;
}

}  // namespace DLR
