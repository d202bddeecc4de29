/*
 * Turns the bytes of a DDS or PNG file into a texture and records its upload. loadTextureFromBytes
 * chooses by the first four bytes: PNG is decoded by stb_image and passed to Texture::setRGBA32,
 * DDS goes to loadDDS. There, decodeHeader reads the header and layOutLevels places every mip
 * level and checks it against the file's length, all before any GPU object is made. The helpers
 * return the reason for a refusal as text, with null or an empty string for success. The staging
 * buffer must stay alive until the GPU has executed the recorded copies.
 */
#include "dlr/textures/texture_decoding.h"

#include <stb_image.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>

namespace DLR {
namespace {

using rhi::RenderFormat;

constexpr uint32_t DDSMagic = 0x20534444;  // "DDS "
constexpr uint32_t PNGMagic = 0x474E5089;  // 0x89 "PNG"
// Four bytes of magic and a header of 124. The DX10 extension adds 20 more, and the pixel data
// begins right after.
constexpr uint64_t LegacyHeaderSize = 128;
constexpr uint64_t DX10HeaderSize = 148;
// Direct3D 12 wants rows at multiples of 256 bytes and each subresource at a multiple of 512 in
// the buffer it is copied from.
constexpr uint64_t RowAlignment = 256;
constexpr uint64_t LevelAlignment = 512;

// Puts the first character in the lowest byte, which is how read32 sees it in the file: "DXT1"
// becomes 0x31545844.
constexpr uint32_t fourCC(const char (&code)[5]) {
    return uint32_t(uint8_t(code[0])) | uint32_t(uint8_t(code[1])) << 8 | uint32_t(uint8_t(code[2])) << 16 |
           uint32_t(uint8_t(code[3])) << 24;
}

// Reads byte by byte, so the pointer needs no alignment and the host's byte order does not matter.
uint32_t read32(const uint8_t *p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

uint64_t alignUp(uint64_t value, uint64_t alignment) {
    return (value + alignment - 1) / alignment * alignment;
}

// Counts blocks, the last one possibly partial: 5 texels in blocks of 4 take 2.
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

// One row of the table below: the code stored in the file and the DXGI number it stands for.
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

// One row of the mask table. The flag, the bit count and the colour masks must match exactly; the
// alpha mask must too, unless anyAlpha is set.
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

// Finds the DXGI number for a header without the DX10 extension, or 0 if there is none. A number
// found here may still lack a GPU format: B5G6R5 is 85 and lies in no run of FormatRuns, so
// loadDDS refuses it.
uint32_t legacyFormat(const uint8_t *header) {
    const uint32_t flags = read32(header + 80);
    const uint32_t code = read32(header + 84);
    const uint32_t bits = read32(header + 88);
    const uint32_t r = read32(header + 92), g = read32(header + 96), b = read32(header + 100),
                   a = read32(header + 104);
    // A four-character code takes precedence; when it is unknown, the masks are not tried.
    if (flags & 0x4) {
        for (const CodeFormat &c : FourCCFormats) {
            if (c.code == code) {
                return c.format;
            }
        }
        return 0;
    }
    // The first of these flags that is set decides. If no row matches, the result is 0 and the
    // checks below are skipped. For example, 32 bits with masks FF0000, FF00, FF give B8G8R8A8
    // when the alpha mask is FF000000 and B8G8R8X8 when it is 0.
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
    // For block formats the size is that of a whole block: BC1, number 71, has 64 bits per 16
    // texels, while R8G8B8A8, number 28, has 32 bits per texel. Unlisted numbers give 0 bits,
    // which loadDDS refuses.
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

// The first format of a run, in both numberings.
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

// Adds the distance from the start of the run to the GPU format, so 28 becomes the format right
// after R8G8B8A8_TYPELESS. This relies on RenderFormat listing the formats of a run in DXGI order.
// A number between runs, such as 29, gives UNKNOWN.
RenderFormat renderFormatFromDXGI(uint32_t dxgiFormat) {
    for (const auto &[first, count] : FormatRuns) {
        if (dxgiFormat >= first.dxgi && dxgiFormat < first.dxgi + count) {
            return RenderFormat(uint32_t(first.render) + (dxgiFormat - first.dxgi));
        }
    }
    return RenderFormat::UNKNOWN;
}

namespace {

// The header's fields, or why it is refused.
const char *decodeHeader(const uint8_t *data, uint64_t size, DDSHeaderInfo &info) {
    // Every legacy field read below lies within these 128 bytes, so this one check covers them
    // all.
    if (size < LegacyHeaderSize) {
        return "the DDS header is cut short";
    }
    if (read32(data) != DDSMagic) {
        return "not a DDS file";
    }
    // Starts from the defaults, so nothing from an earlier use of info survives in fields that
    // this header does not set.
    info = DDSHeaderInfo();
    // Writers may leave unused sizes at zero. Counting them as 1 keeps the level arithmetic and
    // the bit scan in loadDDS away from zero.
    info.width = std::max<uint32_t>(read32(data + 16), 1);
    info.height = std::max<uint32_t>(read32(data + 12), 1);
    info.mipLevels = std::max<uint32_t>(read32(data + 28), 1);
    const uint32_t headerFlags = read32(data + 8);
    const uint32_t caps2 = read32(data + 112);
    const bool dx10 = (read32(data + 80) & 0x4) && read32(data + 84) == fourCC("DX10");
    if (dx10) {
        // The extension's fields lie beyond the legacy header, so the length is checked again
        // before they are read.
        if (size < DX10HeaderSize) {
            return "the DDS header is cut short";
        }
        info.dxgiFormat = read32(data + 128);
        const uint32_t resourceDimension = read32(data + 132);
        // In info.dimension, 0 is one-dimensional, 1 is two-dimensional, 2 is a volume and 3 is a
        // cube map. The file's own numbers differ, and an unknown one leaves the default.
        if (resourceDimension == 2) {
            info.dimension = 0;
        } else if (resourceDimension == 3) {
            info.dimension = (read32(data + 136) & 0x4) ? 3 : 1;
        } else if (resourceDimension == 4) {
            info.dimension = 2;
        }
    } else {
        info.dxgiFormat = legacyFormat(data);
        // Either field is enough to mark a volume, as the two are not relied on to agree.
        if ((headerFlags & 0x800000) || (caps2 & 0x200000)) {
            info.dimension = 2;
        } else if (caps2 & 0x200) {
            // The mask holds the cube map bit and one bit for each of the six faces, so a single
            // missing face fails the comparison.
            if ((caps2 & 0xFE00) != 0xFE00) {
                return "a cube map without all six faces";
            }
            info.dimension = 3;
        }
    }
    // Depth is read only for volumes; other files may carry a stray value there.
    if (info.dimension == 2) {
        info.depth = std::max<uint32_t>(read32(data + 24), 1);
    }
    // An unknown format is not refused here: it gives 0 bits, and the header still decodes.
    const auto [bits, blocks] = formatBits(info.dxgiFormat);
    info.bitsPerElement = bits;
    info.blockWidth = blocks ? 4 : 1;
    info.blockHeight = blocks ? 4 : 1;
    info.headerSize = dx10 ? DX10HeaderSize : LegacyHeaderSize;
    return nullptr;
}

// a * b + c, false when it leaves 64 bits.
bool mulAdd(uint64_t a, uint64_t b, uint64_t c, uint64_t &out) {
    uint64_t product;
    // The value c is passed by copy, so out may be the same variable, as in the running total of
    // layOutLevels. After a false result out must not be used.
    return !__builtin_mul_overflow(a, b, &product) && !__builtin_add_overflow(product, c, &out);
}

// One mip level in two layouts: fileOffset and fileRows describe the tightly packed file, while
// rows, pitch and offset describe the padded staging buffer. Rows are block rows for block
// formats, and rowBytes is the part both layouts share.
struct Level {
    uint64_t fileOffset, fileRows, rows, rowBytes, pitch, offset, slices;
};

// The staging layout of every level and where each begins in the file, all
// sizes checked against 64 bits and the file's length.
std::string layOutLevels(const DDSHeaderInfo &info, uint32_t H2, uint64_t size, std::vector<Level> &levels,
                         uint64_t &stagingSize) {
    const uint32_t W = info.width, H = info.height, bw = info.blockWidth, bh = info.blockHeight;
    const uint64_t B = info.bitsPerElement;
    levels.resize(info.mipLevels);
    // Counted in bits, since formats state their size in bits; it grows by each level's size and
    // so gives the next level's start.
    uint64_t fileBits = 0;
    stagingSize = 0;
    for (uint32_t i = 0; i < info.mipLevels; i++) {
        Level &l = levels[i];
        // For a 6 x 6 BC1 image, level 0 has 2 x 2 blocks: 16 bytes per row, a pitch of 256,
        // staging bytes 0 to 511 and file offset 128. Level 1, 3 x 3 texels, is one block of 8
        // bytes at staging offset 512 and file offset 160.
        const uint64_t columns = ceilDiv(std::max(W >> i, 1u), bw);
        l.fileRows = ceilDiv(std::max(H >> i, 1u), bh);
        // H2 is the height rounded up to whole blocks, which can give a smaller level one block
        // row more than the file has. Height 9 becomes 12; level 1 is then 4 texels or 1 row in
        // the file, but 6 texels or 2 rows in the texture.
        l.rows = ceilDiv(std::max(H2 >> i, 1u), bh);
        l.slices = info.dimension == 2 ? std::max(info.depth >> i, 1u) : 1;
        uint64_t rowBits, levelBits, slicePitch, levelEnd;
        // Adding 7 makes the division by 8 round up to whole bytes.
        if (!mulAdd(columns, B, 7, rowBits)) {
            return "its sizes overflow";
        }
        l.rowBytes = rowBits / 8;
        l.pitch = alignUp(l.rowBytes, RowAlignment);
        l.offset = alignUp(stagingSize, LevelAlignment);
        l.fileOffset = info.headerSize + fileBits / 8;
        // The product of fileRows and columns needs no check of its own, because both factors fit
        // in 32 bits.
        if (!mulAdd(l.fileRows * columns, B, 0, levelBits) || !mulAdd(levelBits, l.slices, fileBits, fileBits) ||
            !mulAdd(l.rows, l.pitch, 0, slicePitch) || !mulAdd(slicePitch, l.slices, l.offset, levelEnd)) {
            return "its sizes overflow";
        }
        stagingSize = levelEnd;
    }
    // Passing this check is what lets loadDDS copy from the file without further bounds checks.
    // Extra bytes at the end are accepted.
    const uint64_t needed = info.headerSize + fileBits / 8;
    if (needed > size) {
        return "the file holds " + std::to_string(size) + " bytes of the " + std::to_string(needed) +
               " its levels need";
    }
    return {};
}

// Sets the texture up, or says why not; nothing is recorded on a refusal,
// and a texture made before a failure is released again.
std::string loadDDS(Texture *texture, rhi::RenderDevice *device, rhi::RenderCommandList *commandList,
                    const uint8_t *data, uint64_t size, std::unique_ptr<rhi::RenderBuffer> &stagingSlot) {
    DDSHeaderInfo info;
    if (const char *refusal = decodeHeader(data, size, info)) {
        return refusal;
    }
    const RenderFormat format = renderFormatFromDXGI(info.dxgiFormat);
    const uint32_t W = info.width, H = info.height, D = info.depth, L = info.mipLevels;
    const uint32_t bw = info.blockWidth, bh = info.blockHeight;
    const bool volume = info.dimension == 2;
    const uint32_t largest = std::max({W, H, volume ? D : 1u});
    // The number of halvings down to 1, plus one: 256 gives 9 levels. The largest side is at least
    // 1 thanks to decodeHeader, which matters because the bit scan is undefined for 0.
    const uint32_t levelLimit = 32 - uint32_t(__builtin_clz(largest));
    const uint32_t sideLimit = volume ? MaxVolumeSize : MaxTextureSize;
    // Formats and shapes the GPU cannot take are refused before anything is made.
    if (format == RenderFormat::UNKNOWN || info.bitsPerElement == 0) {
        return "DXGI format " + std::to_string(info.dxgiFormat) + " has no GPU counterpart";
    }
    if (info.dimension == 3) {
        return "cube maps are not supported";
    }
    // Height has no meaning for a one-dimensional texture, so a file that claims one is taken as
    // malformed.
    if (info.dimension == 0 && H > 1) {
        return "a one-dimensional texture " + std::to_string(H) + " rows high";
    }
    if (largest > sideLimit) {
        return "a side of " + std::to_string(largest) + " is above the largest of " + std::to_string(sideLimit);
    }
    // Apart from rejecting bad files, this keeps the level index below 32, so the shifts by it in
    // layOutLevels and below are defined.
    if (L > levelLimit) {
        return std::to_string(L) + " levels are more than the " + std::to_string(levelLimit) + " its size has";
    }
    // Direct3D 12 wants the top level of a block-compressed texture to measure whole blocks, so 6
    // x 6 becomes 8 x 8. The texture reports these rounded sizes, not those in the file.
    const uint32_t W2 = uint32_t(alignUp(W, bw)), H2 = uint32_t(alignUp(H, bh));
    std::vector<Level> levels;
    uint64_t stagingSize = 0;
    if (std::string refusal = layOutLevels(info, H2, size, levels, stagingSize); !refusal.empty()) {
        return refusal;
    }

    rhi::RenderTextureDesc desc;
    desc.dimension = info.dimension == 0 ? rhi::RenderTextureDimension::TEXTURE_1D
                     : volume            ? rhi::RenderTextureDimension::TEXTURE_3D
                                         : rhi::RenderTextureDimension::TEXTURE_2D;
    desc.width = W2;
    desc.height = H2;
    desc.depth = volume ? D : 1;
    desc.mipLevels = L;
    desc.arraySize = 1;
    desc.format = format;
    texture->texture = device->createTexture(desc);
    if (texture->texture == nullptr) {
        return "the device texture could not be created";
    }
    rhi::RenderBufferDesc bufferDesc;
    bufferDesc.size = stagingSize;
    bufferDesc.heapType = rhi::RenderHeapType::UPLOAD;
    stagingSlot = device->createBuffer(bufferDesc);
    auto *staging = stagingSlot != nullptr ? static_cast<uint8_t *>(stagingSlot->map()) : nullptr;
    // Both objects are released here, and nothing has been recorded yet, so the command list holds
    // no reference to them.
    if (staging == nullptr) {
        texture->texture.reset();
        stagingSlot.reset();
        return "its staging buffer of " + std::to_string(stagingSize) + " bytes could not be made";
    }
    // The fields are set only once both GPU objects exist, so a refusal leaves them as they were.
    texture->width = W2;
    texture->height = H2;
    texture->mipmaps = L;
    texture->format = format;
    // This is the staging size, so it includes the padding between rows and levels.
    texture->memorySize = stagingSize;

    // Clears the padding and any block rows the file lacks, which would otherwise reach the
    // texture as leftover memory.
    std::memset(staging, 0, stagingSize);
    for (const Level &l : levels) {
        // A block row the rounded-up size adds beyond the file's rows stays zero.
        const uint64_t rows = std::min(l.rows, l.fileRows);
        for (uint64_t slice = 0; slice < l.slices; slice++) {
            // Slices follow each other at the full row count of their own layout, so the two
            // strides differ even where the same number of rows is copied.
            uint8_t *to = staging + l.offset + slice * l.rows * l.pitch;
            const uint8_t *from = data + l.fileOffset + slice * l.fileRows * l.rowBytes;
            // Rows without padding lie the same way in both layouts, so a slice can be copied in
            // one go.
            if (l.rowBytes == l.pitch) {
                std::memcpy(to, from, rows * l.rowBytes);
            } else {
                for (uint64_t r = 0; r < rows; r++) {
                    std::memcpy(to + r * l.pitch, from + r * l.rowBytes, l.rowBytes);
                }
            }
        }
    }
    stagingSlot->unmap();

    // One barrier before the first copy covers the whole texture. It stays in the copy layout
    // afterwards, and moving it to a readable one is up to the caller.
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
        // Level sizes derive from the rounded size, as those of the texture do, and match the rows
        // that layOutLevels reserved.
        src.placedFootprint.width = std::max(W2 >> i, 1u);
        src.placedFootprint.height = std::max(H2 >> i, 1u);
        src.placedFootprint.depth = uint32_t(levels[i].slices);
        // The width is given in texels, so the pitch is converted to elements and then multiplied
        // by the block width: 256 bytes of BC1 are 32 blocks of 8 bytes, or 128 texels.
        src.placedFootprint.rowWidth = uint32_t(ceilDiv(levels[i].pitch, elementBytes) * bw);
        src.placedFootprint.offset = levels[i].offset;
        commandList->copyTextureRegion(dst, src, 0, 0, 0, nullptr);
    }
    return {};
}

}  // namespace

// Tells whether the header can be read, not whether the texture can be loaded: formats without a
// GPU counterpart and cube maps pass here and are refused by loadDDS. After false, info may be
// partly filled.
bool decodeDDSHeader(const uint8_t *data, uint64_t size, DDSHeaderInfo &info) {
    return decodeHeader(data, size, info) == nullptr;
}

// Reduces the reason to a yes or no and prints nothing.
bool loadTextureDDS(Texture *texture, rhi::RenderDevice *device, rhi::RenderCommandList *commandList,
                    const uint8_t *data, uint64_t size, std::unique_ptr<rhi::RenderBuffer> &stagingSlot) {
    return loadDDS(texture, device, commandList, data, size, stagingSlot).empty();
}

// Returns null after printing one line with the reason, so callers need no message of their own.
// The name serves only that message.
std::unique_ptr<Texture> loadTextureFromBytes(rhi::RenderDevice *device, rhi::RenderCommandList *commandList,
                                              const std::vector<uint8_t> &bytes,
                                              std::unique_ptr<rhi::RenderBuffer> &stagingSlot, std::string_view name) {
    auto texture = std::make_unique<Texture>();
    std::string refusal;
    // Fewer than four bytes give 0, which matches neither format and ends in the last branch.
    const uint32_t magic = bytes.size() >= 4 ? read32(bytes.data()) : 0;
    if (magic == DDSMagic) {
        refusal = loadDDS(texture.get(), device, commandList, bytes.data(), bytes.size(), stagingSlot);
    } else if (magic == PNGMagic && bytes.size() <= uint64_t(INT32_MAX)) {
        int width = 0, height = 0, channels = 0;
        // The final 4 asks for four channels whatever the file has, which matches the row pitch of
        // width * 4 passed on below.
        stbi_uc *pixels = stbi_load_from_memory(bytes.data(), int(bytes.size()), &width, &height, &channels, 4);
        if (pixels == nullptr) {
            refusal = std::string("the PNG image cannot be decoded (") + stbi_failure_reason() + ")";
        } else if (uint32_t(std::max(width, height)) > MaxTextureSize) {
            refusal = "a side of " + std::to_string(std::max(width, height)) + " is above the largest of " +
                      std::to_string(MaxTextureSize);
            stbi_image_free(pixels);
        } else {
            if (!texture->setRGBA32(device, commandList, pixels, uint32_t(width), uint32_t(height),
                                    uint32_t(width) * 4, stagingSlot)) {
                refusal = "its texture or staging buffer could not be made";
            }
            // setRGBA32 has already copied the pixels to the staging buffer, so they can be freed
            // before the GPU runs the copy.
            stbi_image_free(pixels);
        }
    } else {
        refusal = magic == PNGMagic ? "the PNG file is too large" : "not a DDS or PNG file";
    }
    if (!refusal.empty()) {
        const std::string_view shown = name.empty() ? std::string_view("(unnamed)") : name;
        // The name is printed with an explicit length, because a string_view need not end in a
        // zero byte.
        std::fprintf(stderr, "Image %.*s is not loaded: %s\n", int(shown.size()), shown.data(), refusal.c_str());
        return nullptr;
    }
    return texture;
}

}  // namespace DLR
