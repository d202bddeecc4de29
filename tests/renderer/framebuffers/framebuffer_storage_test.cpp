#include <gtest/gtest.h>

#include <cstring>
#include <utility>
#include <vector>

#include "dlr/framebuffers/framebuffer_storage.h"
#include "gpu_fixture.h"

namespace {

using DLR::FramebufferChange;
using DLR::FramebufferStorage;

class FramebufferStorageTest : public dlr_test::ShaderLibraryWorkerTest {
protected:
    DLR::FramebufferChangePool pool;

    void TearDown() override {
        pool.changeMap.clear();
        dlr_test::ShaderLibraryWorkerTest::TearDown();
    }

    // One upload in its own job; the change's textures hold the result.
    uint32_t upload(FramebufferStorage &storage, FramebufferChange &change, uint32_t width, uint32_t height, uint8_t siz,
                    uint8_t fmt, const std::vector<uint8_t> &bytes, bool noCompare) {
        DLR::RenderWorkerExecution execution(worker.get());
        return storage.copyFromRAM(worker.get(), change, width, height, siz, fmt, bytes.data(), noCompare, *library);
    }

    std::vector<uint8_t> mask(FramebufferChange &change, uint32_t width, uint32_t height) {
        return readTexture(change.booleanTexture.get(), rhi::RenderFormat::R8_UINT, 1, width, height);
    }

    // A colour target of the console's size filled with one RGBA8 texel.
    std::unique_ptr<DLR::RenderTarget> colorTarget(uint32_t width, uint32_t height, const uint8_t (&rgba)[4]) {
        auto target = std::make_unique<DLR::RenderTarget>(0x100000, 1, rhi::RenderMultisampling(), false);
        EXPECT_TRUE(target->resize(worker.get(), width, height));
        fill(*target, rgba);
        return target;
    }

    void fill(DLR::RenderTarget &target, const uint8_t (&rgba)[4]) {
        std::vector<uint8_t> texels(size_t(target.width) * target.height * 4);
        for (size_t i = 0; i < texels.size(); i++) {
            texels[i] = rgba[i % 4];
        }
        writeTexture(target.texture.get(), rhi::RenderFormat::R8G8B8A8_UNORM, texels.data(), 4, target.width,
                     target.height);
    }

    // Reads rows [rowStart, rowEnd) back in one job; the bytes in guest order.
    std::vector<uint8_t> readback(FramebufferStorage &storage, DLR::RenderTarget &target, uint32_t width,
                                  uint32_t rowStart, uint32_t rowEnd, uint8_t siz, uint8_t fmt, uint32_t dither) {
        {
            DLR::RenderWorkerExecution execution(worker.get());
            storage.copyToRAM(worker.get(), target, width, rowStart, rowEnd, siz, fmt, dither, 1234, *library);
        }
        std::vector<uint8_t> bytes(FramebufferStorage::imageBytes(width, rowEnd - rowStart, siz));
        storage.copyNextReadback(rowStart, rowEnd, width, siz, bytes.data());
        return bytes;
    }

    static uint16_t word16(const std::vector<uint8_t> &bytes, size_t i) {
        return uint16_t(bytes[2 * i] << 8 | bytes[2 * i + 1]);
    }
};

TEST_F(FramebufferStorageTest, ImageBytes) {
    EXPECT_EQ(FramebufferStorage::imageBytes(320, 240, 2), 153600u);
    EXPECT_EQ(FramebufferStorage::imageBytes(320, 1, 0), 160u);
}

// Guest words in memory order decode to the expected colour and depth
// texels, and an upload without comparison marks every pixel.
TEST_F(FramebufferStorageTest, UploadDecodesColourAndDepthWords) {
    struct Case {
        uint8_t siz;
        uint8_t fmt;
        std::vector<uint8_t> bytes;
        std::vector<uint8_t> rgba;  // expected RGBA8 texels
    };
    const Case cases[] = {
        {2, 0, {0xF8, 0x01, 0x07, 0xC0, 0x00, 0x3E, 0x84, 0x21},
         {255, 0, 0, 255, 0, 255, 0, 0, 0, 0, 255, 0, 132, 132, 132, 255}},
        {3, 0, {0x11, 0x22, 0x33, 0x44, 0xFF, 0x00, 0x80, 0x01, 0, 0, 0, 0, 1, 2, 3, 4},
         {0x11, 0x22, 0x33, 0x44, 0xFF, 0x00, 0x80, 0x01, 0, 0, 0, 0, 1, 2, 3, 4}},
        {1, 4, {0x00, 0x40, 0x80, 0xFF}, {0, 0, 0, 0, 0x40, 0x40, 0x40, 0x40, 0x80, 0x80, 0x80, 0x80, 255, 255, 255, 255}},
        // Colour-indexed 16-bit and YUV images have no colour decoding.
        {2, 2, {0xF8, 0x01, 0x07, 0xC0, 0x00, 0x3E, 0x84, 0x21}, std::vector<uint8_t>(16, 0)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "siz " << int(c.siz) << " fmt " << int(c.fmt));
        FramebufferStorage storage;
        FramebufferChange &change = pool.get(worker.get(), FramebufferChange::Color, 4, 1, false);
        EXPECT_EQ(upload(storage, change, 4, 1, c.siz, c.fmt, c.bytes, false), 4u);
        EXPECT_EQ(readTexture(change.pixelTexture.get(), rhi::RenderFormat::R8G8B8A8_UNORM, 4, 4, 1), c.rgba);
        EXPECT_EQ(mask(change, 4, 1), std::vector<uint8_t>(4, 1));
    }

    // A change made for HDR targets holds 16-bit channels.
    FramebufferStorage hdrStorage;
    FramebufferChange &hdr = pool.get(worker.get(), FramebufferChange::Color, 1, 1, true);
    upload(hdrStorage, hdr, 1, 1, 3, 0, {0x11, 0x22, 0x33, 0x44}, true);
    const std::vector<uint8_t> wide = readTexture(hdr.pixelTexture.get(), rhi::RenderFormat::R16G16B16A16_UNORM, 8, 1, 1);
    uint16_t channels[4];
    std::memcpy(channels, wide.data(), sizeof(channels));
    EXPECT_EQ(channels[0], 0x1111);
    EXPECT_EQ(channels[3], 0x4444);

    // Depth words: (exponent 0, mantissa 0x400), the largest word, zero.
    FramebufferStorage storage;
    FramebufferChange &depth = pool.get(worker.get(), FramebufferChange::Depth, 3, 1, false);
    EXPECT_EQ(upload(storage, depth, 3, 1, 2, 5, {0x10, 0x00, 0xFF, 0xFC, 0x00, 0x00}, true), 3u);
    const std::vector<uint8_t> texels = readTexture(depth.pixelTexture.get(), rhi::RenderFormat::R32_FLOAT, 4, 3, 1);
    float values[3];
    std::memcpy(values, texels.data(), sizeof(values));
    EXPECT_FLOAT_EQ(values[0], 65536.0f / 262143.0f);
    EXPECT_FLOAT_EQ(values[1], 1.0f);
    EXPECT_FLOAT_EQ(values[2], 0.0f);
}

// The first upload never compares; an identical compared upload reports and
// marks nothing; one changed pixel is reported and marked alone.
TEST_F(FramebufferStorageTest, ComparedUploadsCountChangedPixels) {
    const uint32_t width = 20, height = 10;
    std::vector<uint8_t> bytes(FramebufferStorage::imageBytes(width, height, 2));
    for (size_t i = 0; i < bytes.size(); i++) {
        bytes[i] = uint8_t(i * 13);
    }
    FramebufferStorage storage;
    FramebufferChange &change = pool.get(worker.get(), FramebufferChange::Color, width, height, false);
    EXPECT_EQ(upload(storage, change, width, height, 2, 0, bytes, false), width * height);
    EXPECT_EQ(upload(storage, change, width, height, 2, 0, bytes, false), 0u);
    EXPECT_EQ(mask(change, width, height), std::vector<uint8_t>(width * height, 0));

    const uint32_t pixel = 3 * width + 7;
    bytes[2 * pixel + 1] ^= 0x02;
    EXPECT_EQ(upload(storage, change, width, height, 2, 0, bytes, false), 1u);
    std::vector<uint8_t> expected(width * height, 0);
    expected[pixel] = 1;
    EXPECT_EQ(mask(change, width, height), expected);
    EXPECT_EQ(storage.copyCount, 3u);
}

// A previous upload smaller than this one holds no bytes to compare the
// rest with: the upload is in full, whatever the bytes it does hold.
TEST_F(FramebufferStorageTest, LargerUploadThanThePreviousIsInFull) {
    const uint32_t width = 16;
    std::vector<uint8_t> bytes(FramebufferStorage::imageBytes(width, 16, 2), 0x5A);
    FramebufferStorage storage;
    FramebufferChange &change = pool.get(worker.get(), FramebufferChange::Color, width, 16, false);
    const std::vector<uint8_t> small(bytes.begin(), bytes.begin() + FramebufferStorage::imageBytes(width, 4, 2));
    EXPECT_EQ(upload(storage, change, width, 4, 2, 0, small, false), width * 4);
    EXPECT_EQ(upload(storage, change, width, 16, 2, 0, bytes, false), width * 16);
    EXPECT_EQ(mask(change, width, 16), std::vector<uint8_t>(width * 16, 1));
    // Now the previous upload holds the whole range.
    EXPECT_EQ(upload(storage, change, width, 16, 2, 0, bytes, false), 0u);
}

// An upload buffer that cannot be mapped skips the upload with one line, and
// the next upload does not compare with the copy that never got its bytes.
TEST_F(FramebufferStorageTest, UnmappableUploadIsSkipped) {
    const uint32_t width = 8, height = 8;
    std::vector<uint8_t> bytes(FramebufferStorage::imageBytes(width, height, 2), 0x11);
    FramebufferStorage storage;
    FramebufferChange &change = pool.get(worker.get(), FramebufferChange::Color, width, height, false);
    EXPECT_EQ(upload(storage, change, width, height, 2, 0, bytes, false), width * height);

    static PFN_vkMapMemory realMap = nullptr;
    realMap = std::exchange(vkMapMemory, [](VkDevice, VkDeviceMemory, VkDeviceSize, VkDeviceSize, VkMemoryMapFlags, void **data) {
        *data = nullptr;
        return VK_ERROR_MEMORY_MAP_FAILED;
    });
    testing::internal::CaptureStderr();
    const uint32_t failed = upload(storage, change, width, height, 2, 0, bytes, true);
    const std::string messages = testing::internal::GetCapturedStderr();
    vkMapMemory = realMap;
    EXPECT_EQ(failed, 0u);
    EXPECT_NE(messages.find("FramebufferStorage: the upload buffer could not be mapped; the upload is skipped.\n"),
              std::string::npos)
        << messages;
    EXPECT_EQ(storage.copyCount, 1u);
    EXPECT_EQ(upload(storage, change, width, height, 2, 0, bytes, false), 0u);
}

// A pixel size above 3 has no buffer view format: no upload, no read-back,
// nothing recorded (the validation layer refuses a view of format 0).
TEST_F(FramebufferStorageTest, UnsupportedPixelSizeIsNeitherUploadedNorReadBack) {
    const uint32_t width = 8, height = 8;
    std::vector<uint8_t> bytes(FramebufferStorage::imageBytes(width, height, 4), 0x11);
    FramebufferStorage storage;
    FramebufferChange &change = pool.get(worker.get(), FramebufferChange::Color, width, height, false);
    EXPECT_EQ(upload(storage, change, width, height, 4, 0, bytes, true), 0u);
    EXPECT_EQ(storage.copyCount, 0u);

    auto target = colorTarget(width, height, {255, 255, 255, 255});
    {
        DLR::RenderWorkerExecution execution(worker.get());
        storage.copyToRAM(worker.get(), *target, width, 0, height, 4, 0, 3, 0, *library);
    }
    EXPECT_EQ(storage.readbackCount, 0u);
    EXPECT_TRUE(storage.copies.empty());
}

// trimCopies keeps the newest copy of the frame, which need not be the last
// record of the list, as the reference of the next comparison.
TEST_F(FramebufferStorageTest, TrimCopiesKeepsTheNewestCopy) {
    const uint32_t width = 8, height = 8;
    auto frameBytes = [&](uint8_t seed) {
        std::vector<uint8_t> bytes(FramebufferStorage::imageBytes(width, height, 2));
        for (size_t i = 0; i < bytes.size(); i++) {
            bytes[i] = uint8_t(i + seed);
        }
        return bytes;
    };
    FramebufferStorage storage;
    FramebufferChange &change = pool.get(worker.get(), FramebufferChange::Color, width, height, false);
    for (uint8_t seed : {1, 2, 3}) {
        upload(storage, change, width, height, 2, 0, frameBytes(seed), true);
    }
    storage.trimCopies();
    EXPECT_EQ(storage.copyCount, 1u);
    EXPECT_EQ(storage.copies.size(), 3u);

    EXPECT_EQ(upload(storage, change, width, height, 2, 0, frameBytes(3), false), 0u);
    upload(storage, change, width, height, 2, 0, frameBytes(9), true);
    storage.trimCopies();
    EXPECT_EQ(upload(storage, change, width, height, 2, 0, frameBytes(9), false), 0u);
}

// White reads back as 0xFFFF under every dither pattern: 255 plus the dither
// is capped, and 255 mod 8 has bit 2 set.
TEST_F(FramebufferStorageTest, WhiteReadsBackAsAllOnesUnderEveryDither) {
    auto target = colorTarget(16, 8, {255, 255, 255, 255});
    FramebufferStorage storage;
    for (uint32_t dither = 0; dither < 4; dither++) {
        SCOPED_TRACE(dither);
        EXPECT_EQ(readback(storage, *target, 16, 0, 8, 2, 0, dither), std::vector<uint8_t>(16 * 8 * 2, 0xFF));
    }
}

// Magic-square dither adds 0, 6, 1, 7 along the first row; no dither adds
// nothing. 32-bit and 8-bit images take the channels unchanged.
TEST_F(FramebufferStorageTest, ReadbackEncodesDitheredAndPlainWords) {
    auto target = colorTarget(8, 8, {2, 2, 2, 255});
    FramebufferStorage storage;
    const std::vector<uint8_t> magic = readback(storage, *target, 8, 0, 8, 2, 0, 0);
    EXPECT_EQ(word16(magic, 0), 0x0001);
    EXPECT_EQ(word16(magic, 1), 0x0843);
    EXPECT_EQ(word16(magic, 2), 0x0001);
    EXPECT_EQ(word16(magic, 3), 0x0843);
    const std::vector<uint8_t> none = readback(storage, *target, 8, 0, 8, 2, 0, 3);
    for (size_t i = 0; i < 64; i++) {
        ASSERT_EQ(word16(none, i), 0x0001) << i;
    }
    fill(*target, {0x12, 0x34, 0x56, 0x78});
    const std::vector<uint8_t> rgba32 = readback(storage, *target, 8, 0, 1, 3, 0, 0);
    EXPECT_EQ(std::vector<uint8_t>(rgba32.begin(), rgba32.begin() + 8),
              (std::vector<uint8_t>{0x12, 0x34, 0x56, 0x78, 0x12, 0x34, 0x56, 0x78}));
    // Intensity bytes: red in even columns, green in odd ones.
    const std::vector<uint8_t> i8 = readback(storage, *target, 8, 0, 1, 1, 4, 0);
    EXPECT_EQ(i8, (std::vector<uint8_t>{0x12, 0x34, 0x12, 0x34, 0x12, 0x34, 0x12, 0x34}));
}

// Depth texels encode as console depth words; the round trip of a decoded
// word gives the word back.
TEST_F(FramebufferStorageTest, DepthReadbackEncodesDepthWords) {
    DLR::RenderTarget target(0x200000, 2, rhi::RenderMultisampling(), false);
    ASSERT_TRUE(target.resize(worker.get(), 4, 1));
    const float depths[4] = {1.0f, 65536.0f / 262143.0f, 0.5f, 0.0f};
    writeTexture(target.texture.get(), rhi::RenderFormat::D32_FLOAT, depths, 4, 4, 1);
    FramebufferStorage storage;
    const std::vector<uint8_t> words = readback(storage, target, 4, 0, 1, 2, 5, 0);
    EXPECT_EQ(word16(words, 0), 0xFFFC);
    EXPECT_EQ(word16(words, 1), 0x1000);
    EXPECT_EQ(word16(words, 2), 0x2000);
    EXPECT_EQ(word16(words, 3), 0x0000);
}

// A readback of rows 100..120 copies only those rows into the readback
// buffer; the rows of an earlier frame's full readback stay as they were.
TEST_F(FramebufferStorageTest, ReadbackOfRowsCopiesOnlyThoseRows) {
    const uint32_t width = 8, height = 128;
    auto target = colorTarget(width, height, {255, 255, 255, 255});
    FramebufferStorage storage;
    readback(storage, *target, width, 0, height, 2, 0, 3);
    storage.trimCopies();

    fill(*target, {0, 0, 0, 0});
    EXPECT_EQ(readback(storage, *target, width, 100, 120, 2, 0, 3), std::vector<uint8_t>(width * 20 * 2, 0));
    ASSERT_EQ(storage.readbacks.size(), 1u);
    const auto *all = static_cast<const uint8_t *>(storage.readbacks[0].buffer->map());
    for (uint32_t row = 0; row < height; row++) {
        const uint8_t expected = (row >= 100 && row < 120) ? 0x00 : 0xFF;
        for (uint32_t b = 0; b < width * 2; b++) {
            ASSERT_EQ(all[row * width * 2 + b], expected) << "row " << row;
        }
    }
    storage.readbacks[0].buffer->unmap();
}

// A multisampled colour target is resolved in hardware before it is read
// (a single-sample one reads its own texture); a multisampled depth target
// is read from sample 0.
TEST_F(FramebufferStorageTest, MultisampledTargetsReadBack) {
    DLR::ShaderLibrary hardware(false, true);
    hardware.setupCommonShaders(renderInterface.get(), device.get());
    auto single = colorTarget(8, 8, {255, 255, 255, 255});
    EXPECT_FALSE(single->hasResolvedTexture());
    EXPECT_EQ(single->getResolvedTexture(), single->texture.get());

    rhi::RenderMultisampling multisampling;
    multisampling.sampleCount = 4;
    DLR::RenderTarget color(0, 1, multisampling, false);
    DLR::RenderTarget depth(0, 2, multisampling, false);
    color.resize(worker.get(), 8, 8);
    depth.resize(worker.get(), 8, 8);
    ASSERT_TRUE(color.hasResolvedTexture());
    EXPECT_FALSE(depth.hasResolvedTexture());
    EXPECT_EQ(color.getResolvedTextureView(), color.resolvedTextureView.get());

    auto framebuffer = [&](const rhi::RenderTexture *colorTexture, const rhi::RenderTexture *depthTexture) {
        rhi::RenderFramebufferDesc desc;
        desc.colorAttachments = &colorTexture;
        desc.colorAttachmentsCount = colorTexture != nullptr ? 1 : 0;
        desc.depthAttachment = depthTexture;
        return device->createFramebuffer(desc);
    };
    auto colorFramebuffer = framebuffer(color.texture.get(), nullptr);
    auto depthFramebuffer = framebuffer(nullptr, depth.texture.get());
    FramebufferStorage colorStorage, depthStorage;
    {
        DLR::RenderWorkerExecution execution(worker.get());
        rhi::RenderCommandList *list = worker->commandList.get();
        const rhi::RenderTextureBarrier barriers[] = {
            {color.texture.get(), rhi::RenderTextureLayout::COLOR_WRITE},
            {depth.texture.get(), rhi::RenderTextureLayout::DEPTH_WRITE},
        };
        list->barriers(rhi::RenderBarrierStage::GRAPHICS, nullptr, 0, barriers, 2);
        list->setFramebuffer(colorFramebuffer.get());
        list->clearColor(0, rhi::RenderColor{1.0f, 1.0f, 1.0f, 1.0f});
        list->setFramebuffer(depthFramebuffer.get());
        list->clearDepth(true, false, 1.0f, 0);
        color.markForResolve();
        colorStorage.copyToRAM(worker.get(), color, 8, 0, 8, 2, 0, 3, 0, hardware);
        depthStorage.copyToRAM(worker.get(), depth, 8, 0, 8, 2, 5, 3, 0, hardware);
    }
    EXPECT_FALSE(color.resolvedTextureDirty);
    std::vector<uint8_t> bytes(8 * 8 * 2);
    ASSERT_TRUE(colorStorage.copyNextReadback(0, 8, 8, 2, bytes.data()));
    EXPECT_EQ(bytes, std::vector<uint8_t>(bytes.size(), 0xFF));
    ASSERT_TRUE(depthStorage.copyNextReadback(0, 8, 8, 2, bytes.data()));
    for (size_t i = 0; i < 64; i++) {
        ASSERT_EQ(word16(bytes, i), 0xFFFC) << i;
    }
}

}  // namespace
