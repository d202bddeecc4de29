// DDS and PNG bytes into textures through the recording GPU interface: the
// staging layout, the copies, and the files that are refused.
#include <gtest/gtest.h>
#include <stb/stb_image_write.h>

#include <algorithm>
#include <string>

#include "dds_builder.h"
#include "dlr/textures/texture_decoding.h"
#include "recording_render.h"

namespace {
using namespace DLR;
using dds_test::bc1;
using dds_test::DDSFile;
using dds_test::rgba8;

// Feeds built DDS and PNG bytes to loadTextureFromBytes and checks where each level lands in the
// staging buffer and which copies follow. CopyRecorder turns each copy into a Footprint that tests
// compare as a whole, while FailingDevice can withhold a texture, a buffer or its mapping. Tests
// of good files call load and then read list.copies and the staging bytes; tests of bad files go
// through expectRefused, which also reads stderr and the log. Rows in staging are 256 bytes apart
// or a multiple of that, and levels start at multiples of 512, which explains most of the expected
// numbers.
struct Footprint {
    uint32_t level, width, height, rowWidth;
    uint64_t offset;
    // Defaults to one slice, so expectations for 2D textures can leave it out.
    uint32_t depth = 1;
    friend bool operator==(const Footprint &, const Footprint &) = default;
};

// Keeps the source footprint of every texture copy.
struct CopyRecorder : rhi_test::RecordingCommandList {
    using RecordingCommandList::RecordingCommandList;
    // Grows with each copy until it is cleared; load does that, but a test that records without
    // load must do it itself.
    std::vector<Footprint> copies;
    // Does not call the base method, so these copies appear here and not in the device log.
    void copyTextureRegion(const rhi::RenderTextureCopyLocation &dst, const rhi::RenderTextureCopyLocation &src, uint32_t,
                           uint32_t, uint32_t, const rhi::RenderBox *) override {
        // The order must follow the fields of Footprint, since this is aggregate initialization.
        copies.push_back({dst.subresource.index, src.placedFootprint.width, src.placedFootprint.height,
                          src.placedFootprint.rowWidth, src.placedFootprint.offset, src.placedFootprint.depth});
    }
};

// A recording device that can refuse textures, buffers or their mapping, as
// a real one does when memory runs out.
struct FailingDevice : rhi_test::RecordingDevice {
    // With all three off the device acts as a plain RecordingDevice. A failing buffer is tested
    // first, so failMap has no effect while failBuffer is set.
    bool failTexture = false, failBuffer = false, failMap = false;
    // The buffer itself is made without trouble; the failure shows up at map.
    struct UnmappableBuffer : rhi_test::RecordingBuffer {
        using RecordingBuffer::RecordingBuffer;
        void *map(uint32_t, const rhi::RenderRange *) override { return nullptr; }
    };
    std::unique_ptr<rhi::RenderTexture> createTexture(const rhi::RenderTextureDesc &desc) override {
        return failTexture ? nullptr : RecordingDevice::createTexture(desc);
    }
    std::unique_ptr<rhi::RenderBuffer> createBuffer(const rhi::RenderBufferDesc &desc) override {
        if (failBuffer) {
            return nullptr;
        }
        if (failMap) {
            // Made here and not by the base class, which would return a buffer that can be mapped.
            return std::make_unique<UnmappableBuffer>(&log, desc);
        }
        return RecordingDevice::createBuffer(desc);
    }
};

class TextureDecoding : public ::testing::Test {
protected:
    // Clears the old copies first, so list.copies describes this file alone. The loader receives
    // staging by reference, and the tests read the buffer from there afterwards.
    std::unique_ptr<Texture> load(const std::vector<uint8_t> &bytes, std::string_view name = {}) {
        list.copies.clear();
        return loadTextureFromBytes(&device, &list, bytes, staging, name);
    }
    // Loads a file that must be refused: null, one line naming it, and
    // nothing recorded.
    void expectRefused(const std::vector<uint8_t> &bytes, const std::string &name) {
        // The checks after the load count calls, so calls from earlier files must be gone.
        device.log.clear();
        testing::internal::CaptureStderr();
        EXPECT_EQ(load(bytes, name), nullptr) << name;
        const std::string err = testing::internal::GetCapturedStderr();
        // One newline means exactly one line of output, however many checks the file fails.
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << name << ": " << err;
        EXPECT_NE(err.find(name), std::string::npos) << err;
        EXPECT_TRUE(list.copies.empty()) << name;
        EXPECT_EQ(device.log.count("RenderCommandList::barriers"), 0u) << name;
    }
    // Valid only after a load that left a staging buffer, as the pointer is not checked.
    const std::vector<uint8_t> &stagingBytes() const {
        return static_cast<rhi_test::RecordingBuffer *>(staging.get())->bytes;
    }
    // Must stay above list, which takes the address of its log when it is constructed.
    FailingDevice device;
    CopyRecorder list{&device.log};
    std::unique_ptr<rhi::RenderBuffer> staging;
};

TEST_F(TextureDecoding, Rgba8LevelsArePlacedAtTheCopyAlignments) {
    const std::vector<uint8_t> file = rgba8(8, 8, 2, 8 * 8 * 4 + 4 * 4 * 4).build();
    auto texture = load(file);
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->width, 8u);
    EXPECT_EQ(texture->height, 8u);
    EXPECT_EQ(texture->mipmaps, 2u);
    EXPECT_EQ(texture->format, rhi::RenderFormat::R8G8B8A8_UNORM);
    // Level 0 has 8 rows of 256 bytes, 2048 in all; level 1 has 4 rows, 1024 more.
    EXPECT_EQ(texture->memorySize, 3072u);
    // Row widths are in texels: 64 texels of 4 bytes make the 256 byte row.
    EXPECT_EQ(list.copies, (std::vector<Footprint>{{0, 8, 8, 64, 0}, {1, 4, 4, 64, 2048}}));
    const std::vector<uint8_t> &s = stagingBytes();
    ASSERT_EQ(s.size(), 3072u);
    for (int row = 0; row < 8; row++) {
        // The texels start at byte 128 of the file, after the magic and the header, and its rows
        // are packed at 32 bytes.
        EXPECT_EQ(0, std::memcmp(&s[row * 256], &file[128 + row * 32], 32)) << row;
        // The first byte after the texels of a row: the padding is zeroed.
        EXPECT_EQ(s[row * 256 + 32], 0) << row;
    }
    for (int row = 0; row < 4; row++) {
        // Level 1 starts in the file at 128 + 256 = 384.
        EXPECT_EQ(0, std::memcmp(&s[2048 + row * 256], &file[384 + row * 16], 16)) << row;
    }
    EXPECT_EQ(device.log.named("RenderCommandList::textureBarrier").at(0).args[1],
              uint64_t(rhi::RenderTextureLayout::COPY_DEST));
}

TEST_F(TextureDecoding, BlockCompressedChainsAndPartialBlocks) {
    uint64_t data = 0;
    // 8 bytes per 4 x 4 block, and at least one block each way, so the 2 x 2 and 1 x 1 levels take
    // 8 bytes too.
    for (uint32_t s = 256; s >= 1; s /= 2) data += std::max<uint64_t>(s / 4, 1) * std::max<uint64_t>(s / 4, 1) * 8;
    auto texture = load(bc1(256, 256, 9, data).build());
    ASSERT_NE(texture, nullptr);
    ASSERT_EQ(list.copies.size(), 9u);
    // Copies give the true level size, 2 x 2, even though a whole block is stored. Level 6 ends at
    // 48640 + 256 = 48896, which rounds up to 49152.
    EXPECT_EQ(list.copies[7], (Footprint{7, 2, 2, 128, 49152}));
    EXPECT_EQ(list.copies[8], (Footprint{8, 1, 1, 128, 49664}));
    // The last level adds a single 256 byte row and no padding after it: 49664 + 256.
    EXPECT_EQ(texture->memorySize, 49920u);

    // 8 x 9: the rounded-up 8 x 12 has a second block row at level 1 that the
    // file does not hold; it stays zero and nothing past the file is read.
    const std::vector<uint8_t> file = bc1(8, 9, 2, 2 * 3 * 8 + 1 * 1 * 8).build();
    texture = load(file);
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->height, 12u);
    const std::vector<uint8_t> &s = stagingBytes();
    const uint64_t level1 = list.copies[1].offset;
    EXPECT_EQ(list.copies[1].height, 6u);
    // The file holds 2 x 3 blocks for level 0, 48 bytes, so level 1 starts at 128 + 48.
    EXPECT_EQ(0, std::memcmp(&s[level1], &file[128 + 48], 8));
    // 256 bytes further is the second block row.
    EXPECT_EQ(std::vector<uint8_t>(s.begin() + long(level1 + 256), s.begin() + long(level1 + 256 + 8)),
              std::vector<uint8_t>(8, 0));
}

TEST_F(TextureDecoding, HeaderFormatsAndDefaults) {
    struct Case {
        DDSFile file;
        uint32_t dxgi;
    };
    DDSFile yuy2 = rgba8(4, 4, 1, 64);
    // Marks the format as given by fourCC, so the bit count and masks left over from rgba8 do not
    // decide it.
    yuy2.pixelFlags = 0x4;
    yuy2.fourCC = dds_test::code("YUY2");
    DDSFile b5g6r5 = rgba8(4, 4, 1, 64);
    b5g6r5.bits = 16;
    // Red has the top 5 bits, green the middle 6 and blue the low 5; an alpha mask of 0 means no
    // alpha.
    b5g6r5.masks[0] = 0xF800;
    b5g6r5.masks[1] = 0x07E0;
    b5g6r5.masks[2] = 0x001F;
    b5g6r5.masks[3] = 0;
    DDSFile bgra = rgba8(4, 4, 1, 64);
    // Red and blue trade places compared with rgba8, and that alone changes the format found.
    bgra.masks[0] = 0xFF0000;
    bgra.masks[2] = 0xFF;
    DDSFile dx10 = rgba8(4, 4, 1, 64);
    // The extra header names the DXGI format directly.
    dx10.dx10 = true;
    dx10.dxgiFormat = 98;
    for (const Case &c : {Case{yuy2, 107}, Case{b5g6r5, 85}, Case{bgra, 87}, Case{dx10, 98}}) {
        const std::vector<uint8_t> bytes = c.file.build();
        DDSHeaderInfo info;
        ASSERT_TRUE(decodeDDSHeader(bytes.data(), bytes.size(), info));
        EXPECT_EQ(info.dxgiFormat, c.dxgi);
    }
    // 85 and 107 were just read from headers without error; they have no render format, so it is
    // this step that rules them out.
    EXPECT_EQ(renderFormatFromDXGI(85), rhi::RenderFormat::UNKNOWN);
    EXPECT_EQ(renderFormatFromDXGI(107), rhi::RenderFormat::UNKNOWN);
    EXPECT_EQ(renderFormatFromDXGI(19), rhi::RenderFormat::UNKNOWN);
    EXPECT_EQ(renderFormatFromDXGI(87), rhi::RenderFormat::B8G8R8A8_UNORM);
    EXPECT_EQ(renderFormatFromDXGI(99), rhi::RenderFormat::BC7_UNORM_SRGB);
    EXPECT_EQ(renderFormatFromDXGI(41), rhi::RenderFormat::R32_FLOAT);
    EXPECT_EQ(renderFormatFromDXGI(56), rhi::RenderFormat::R16_UNORM);

    // A mip count of 0 is one level; a width of 0 is 1.
    DDSFile zero = rgba8(0, 4, 0, 16);
    auto texture = load(zero.build());
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->width, 1u);
    EXPECT_EQ(texture->mipmaps, 1u);
}

TEST_F(TextureDecoding, RefusedBytes) {
    DDSFile cubeMissingFace = rgba8(4, 4, 1, 6 * 64);
    // 0x200 marks a cube map and 0xFC00 its six faces; clearing 0x2000 drops one face. The
    // complete cube below is refused as well.
    cubeMissingFace.caps2 = 0x200 | (0xFC00 & ~0x2000);
    DDSFile cube = rgba8(4, 4, 1, 6 * 64);
    cube.caps2 = 0x200 | 0xFC00;
    DDSFile yuy2 = rgba8(4, 4, 1, 64);
    yuy2.pixelFlags = 0x4;
    yuy2.fourCC = dds_test::code("YUY2");
    std::vector<uint8_t> headerCut = rgba8(8, 8, 1, 256).build();
    // Shorter than the 128 bytes of magic and header.
    headerCut.resize(100);
    // Several cases sit just past a limit: one byte missing from the last level, 5 levels where 8
    // x 8 has 4 (8, 4, 2, 1), and a width one above 16384. The bad PNG has a correct signature and
    // nothing usable after it.
    const std::vector<std::pair<const char *, std::vector<uint8_t>>> cases = {
        {"jpeg", {0xFF, 0xD8, 0xFF, 0xE0, 0, 0x10}},
        {"three bytes", {'D', 'D', 'S'}},
        {"header cut", headerCut},
        {"levels cut", rgba8(8, 8, 2, 8 * 8 * 4 + 4 * 4 * 4 - 1).build()},
        {"cube missing a face", cubeMissingFace.build()},
        {"cube", cube.build()},
        {"no GPU format", yuy2.build()},
        {"too many levels", rgba8(8, 8, 5, 4096).build()},
        {"too wide", rgba8(16385, 1, 1, 16385 * 4).build()},
        {"bad png", {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 1, 2, 3}},
    };
    for (const auto &[name, bytes] : cases) {
        expectRefused(bytes, name);
        // The bytes are judged before the device is asked for anything.
        EXPECT_EQ(device.log.count("RenderDevice::createTexture"), 0u) << name;
        EXPECT_EQ(device.log.count("RenderDevice::createBuffer"), 0u) << name;
    }
}

// Sizes whose products leave 64 bits or the device's limits are refused
// before anything is made or read.
TEST_F(TextureDecoding, HugeDeclaredSizesAreRefused) {
    // 16384 x 16384 x 2^29 texels of 128 bits: the level's bits wrap to 0.
    DDSFile wrapping = rgba8(16384, 16384, 1, 84);
    // 2^14 * 2^14 * 2^29 is 2^57 texels, and times 2^7 bits that is 2^64, which is 0 in 64 bits. A
    // size check made on the wrapped product would accept this tiny file.
    wrapping.pixelFlags = 0x4;
    wrapping.fourCC = 116;  // R32G32B32A32_FLOAT
    // Declares the depth field as present, which makes the file a volume.
    wrapping.headerFlags |= 0x800000;
    wrapping.depth = 1u << 29;
    ASSERT_EQ(wrapping.build().size(), 212u);
    DDSFile maximal = rgba8(0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 64);
    maximal.depth = 0xFFFFFFFF;
    maximal.headerFlags = 0xFFFFFFFF;
    DDSFile maximalDx10 = maximal;
    maximalDx10.dx10 = true;
    maximalDx10.dxgiFormat = 2;
    maximalDx10.resourceDimension = 4;
    // The file really holds its 4096 texels, so it is the slice count that gets it refused and not
    // missing data.
    DDSFile deepVolume = rgba8(1, 1, 1, 4096 * 4);
    deepVolume.headerFlags |= 0x800000;
    deepVolume.depth = 4096;
    DDSFile wideVolume = rgba8(4096, 1, 1, 4096 * 4);
    // Marks a volume through caps2 this time. A width of 4096 is too much for a volume, a lower
    // limit than the one for 2D textures.
    wideVolume.caps2 = 0x200000;
    const std::vector<std::pair<const char *, DDSFile>> cases = {
        {"wrapping volume", wrapping},
        {"every field at its maximum", maximal},
        {"every field at its maximum, DX10", maximalDx10},
        {"4096 slices", deepVolume},
        {"4096 wide volume", wideVolume},
    };
    for (const auto &[name, file] : cases) {
        expectRefused(file.build(), name);
        EXPECT_EQ(device.log.count("RenderDevice::createTexture"), 0u) << name;
    }
}

// A texture, buffer or mapping the device cannot make leaves no texture and
// no staging buffer; the next file loads as usual.
TEST_F(TextureDecoding, DeviceFailuresGiveOneLineAndNoTexture) {
    const std::vector<uint8_t> dds = rgba8(8, 8, 2, 8 * 8 * 4 + 4 * 4 * 4).build();
    std::vector<uint8_t> png;
    const uint8_t rgb[3] = {1, 2, 3};
    // The writer hands its output to a callback, which appends it to the vector.
    stbi_write_png_to_func(
        [](void *out, void *data, int size) {
            auto *v = static_cast<std::vector<uint8_t> *>(out);
            v->insert(v->end(), static_cast<uint8_t *>(data), static_cast<uint8_t *>(data) + size);
        },
        &png, 1, 1, 3, rgb, 3);
    // One failure at a time, so each step of the loader is reached with the steps before it
    // working.
    const struct {
        const char *name;
        bool texture, buffer, map;
    } cases[] = {{"texture", true, false, false}, {"buffer", false, true, false}, {"map", false, false, true}};
    for (const auto &c : cases) {
        const std::pair<const char *, const std::vector<uint8_t> *> files[] = {{"dds", &dds}, {"png", &png}};
        for (const auto &[kind, bytes] : files) {
            const std::string name = std::string(c.name) + " fails for " + kind;
            device.failTexture = c.texture;
            device.failBuffer = c.buffer;
            device.failMap = c.map;
            expectRefused(*bytes, name);
            // From the second round on, staging still holds the buffer of the last good load, so
            // null shows that a failed load drops it.
            EXPECT_EQ(staging, nullptr) << name;
            device.failTexture = device.failBuffer = device.failMap = false;
            // The same bytes again with the device working: the failure was not remembered.
            auto texture = load(*bytes);
            ASSERT_NE(texture, nullptr) << name;
            EXPECT_NE(texture->texture, nullptr) << name;
        }
    }
}

// Every slice of every level of a volume reaches the staging buffer, slices
// of a level one after the other, and each level is one copy of its depth.
TEST_F(TextureDecoding, VolumesKeepEverySlice) {
    // Level 0 has 3 slices of 64 bytes. Depth halves like the other sizes, 3 / 2 = 1, so level 1
    // is a single slice of 16 bytes.
    DDSFile file = rgba8(4, 4, 2, 3 * 64 + 2 * 2 * 4);
    file.headerFlags |= 0x800000;
    file.depth = 3;
    const std::vector<uint8_t> bytes = file.build();
    auto texture = load(bytes);
    ASSERT_NE(texture, nullptr);
    const auto *made = static_cast<const rhi_test::RecordingTexture *>(texture->texture.get());
    EXPECT_EQ(made->desc.dimension, rhi::RenderTextureDimension::TEXTURE_3D);
    EXPECT_EQ(made->desc.depth, 3u);
    // Level 0: 3 slices of 4 rows 256 apart; level 1 (2 x 2 x 1) at 3072.
    EXPECT_EQ(list.copies, (std::vector<Footprint>{{0, 4, 4, 64, 0, 3}, {1, 2, 2, 64, 3072, 1}}));
    EXPECT_EQ(texture->memorySize, 3072u + 2 * 256);
    const std::vector<uint8_t> &s = stagingBytes();
    for (int slice = 0; slice < 3; slice++) {
        for (int row = 0; row < 4; row++) {
            // A slice takes 4 * 256 = 1024 bytes in staging but 64 in the file.
            EXPECT_EQ(0, std::memcmp(&s[slice * 1024 + row * 256], &bytes[128 + slice * 64 + row * 16], 16))
                << slice << " " << row;
        }
    }
    for (int row = 0; row < 2; row++) {
        // Level 1 follows the three slices in the file, at 128 + 192, with rows of 2 * 4 = 8
        // bytes.
        EXPECT_EQ(0, std::memcmp(&s[3072 + row * 256], &bytes[128 + 192 + row * 8], 8)) << row;
    }
}

TEST_F(TextureDecoding, PngAndRgba32Rows) {
    // A 3 x 2 RGB image comes back as RGBA with opaque alpha.
    const uint8_t rgb[3 * 2 * 3] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18};
    std::vector<uint8_t> png;
    stbi_write_png_to_func(
        [](void *out, void *data, int size) {
            auto *v = static_cast<std::vector<uint8_t> *>(out);
            v->insert(v->end(), static_cast<uint8_t *>(data), static_cast<uint8_t *>(data) + size);
        },
        &png, 3, 2, 3, rgb, 9);
    auto texture = load(png);
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->mipmaps, 1u);
    EXPECT_EQ(texture->format, rhi::RenderFormat::R8G8B8A8_UNORM);
    const std::vector<uint8_t> &s = stagingBytes();
    // Two rows of 256 bytes, though each holds just 12 bytes of texels.
    ASSERT_EQ(s.size(), 512u);
    EXPECT_EQ(std::vector<uint8_t>(s.begin(), s.begin() + 8), (std::vector<uint8_t>{1, 2, 3, 255, 4, 5, 6, 255}));
    // The second row starts with the fourth pixel of the source, 10, 11, 12.
    EXPECT_EQ(std::vector<uint8_t>(s.begin() + 256, s.begin() + 260), (std::vector<uint8_t>{10, 11, 12, 255}));

    std::vector<uint8_t> pixels(400 * 50, 0x5A);
    Texture image;
    // setRGBA32 is called directly here, so the copy of the PNG has to be cleared by hand.
    list.copies.clear();
    image.setRGBA32(&device, &list, pixels.data(), 100, 50, 400, staging);
    // Rows of 400 bytes are padded to 512, and 512 * 50 = 25600.
    EXPECT_EQ(image.memorySize, 25600u);
    EXPECT_EQ(list.copies, (std::vector<Footprint>{{0, 100, 50, 128, 0}}));
    // Byte 511 is the end of the padding of row 0, and byte 512 is the first texel byte of row 1.
    EXPECT_EQ(stagingBytes()[511], 0);
    EXPECT_EQ(stagingBytes()[512], 0x5A);
}

}  // namespace
