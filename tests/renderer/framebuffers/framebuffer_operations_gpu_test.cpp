// The framebuffer operations on lavapipe: guest bytes through WriteChanges
// and tile copies into scaled targets, read back as pixels and as guest
// bytes.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <unordered_set>
#include <vector>

#include "dlr/framebuffers/framebuffer_manager.h"
#include "dlr/gpu_core/texture_desc.h"
#include "gpu_fixture.h"
#include "read_ranges.h"

namespace {

using namespace DLR;

class FramebufferOperationsGpuTest : public dlr_test::ShaderLibraryWorkerTest {
protected:
    FramebufferManager manager;
    RenderTargetManager targets;
    FramebufferChangePool pool;

    void TearDown() override {
        pool.changeMap.clear();
        manager.changePool.changeMap.clear();
        manager.tileCopies.clear();
        manager.clear();
        manager.reinterpretDescriptorSets.clear();
        manager.dummyTLUTTexture.reset();
        targets.destroyAll();
        dlr_test::ShaderLibraryWorkerTest::TearDown();
    }

    // 16-bit colour words of a test picture, in guest memory's host word
    // order (each 32-bit word holds two pixels, the first in the high half).
    static std::vector<uint8_t> guestImage(uint32_t width, uint32_t height) {
        std::vector<uint8_t> ram(size_t(width) * height * 2);
        for (uint32_t i = 0; i < width * height; i++) {
            const uint16_t word = uint16_t(i * 0x9E37u + 0x1234u);
            const uint32_t at = (i * 2) ^ 2;  // the half within its host word
            ram[at] = uint8_t(word);
            ram[at + 1] = uint8_t(word >> 8);
        }
        return ram;
    }

    static uint16_t guestWord(const std::vector<uint8_t> &ram, uint32_t i) {
        const uint32_t at = (i * 2) ^ 2;
        return uint16_t(ram[at] | ram[at + 1] << 8);
    }

    // A reinterpretation into the same size and format: a plain copy.
    static FramebufferOperation copyAsIs(uint64_t source, uint64_t destination) {
        return reinterpretTile(source, 2, 0, destination, 2, 0, false, false, 0, 0, 0xFFFFFFFF, 0xFFFFFFFF, 0, 0);
    }

    // The RGBA8 texel a 16-bit colour word decodes to.
    static std::array<uint8_t, 4> texelOf(uint16_t word) {
        auto w = [](uint32_t v) { return uint8_t((v << 3) | (v >> 2)); };
        return {w((word >> 11) & 31), w((word >> 6) & 31), w((word >> 1) & 31), uint8_t((word & 1) ? 255 : 0)};
    }
};

// WriteChanges of guest bytes into a target at scale 2, downsampled back to
// the console's size and read back with dithering off, gives the same bytes.
TEST_F(FramebufferOperationsGpuTest, WriteChangesRoundTripThroughAScaledTarget) {
    const uint32_t address = 0x2000, width = 32, height = 8;
    std::vector<uint8_t> rdram(address + width * height * 2, 0);
    const std::vector<uint8_t> image = guestImage(width, height);
    std::memcpy(rdram.data() + address, image.data(), image.size());

    Framebuffer &fb = manager.get(address, 2, width, height);
    fb.lastWriteUsage = 1;
    fb.ramTrackedBytes = width * height * 2;
    fb.ditherCounts[3] = 1;
    RenderTarget *target = targets.get(RenderTargetKey(address, width, 2, 1));
    target->resize(worker.get(), width * 2, height * 2);
    target->resolutionScale = {2.0f, 2.0f};
    target->downsampleMultiplier = 2;

    Framebuffer *records[] = {&fb};
    std::vector<FramebufferOperation> operations;
    std::vector<uint32_t> discards;
    RenderTarget native(address, 1, rhi::RenderMultisampling(), false);
    native.resize(worker.get(), width, height);
    {
        RenderWorkerExecution execution(worker.get());
        manager.uploadRAMChanges(worker.get(), records, 1, pool, rdram.data(), false, operations, discards, *library);
        ASSERT_EQ(operations.size(), 1u);
        manager.performOperations(worker.get(), pool, nullptr, *library, nullptr, operations, targets, {2.0f, 2.0f}, 0,
                                  0, nullptr);
        target->downsampleTarget(worker.get(), *library);
        const rhi::RenderTextureBarrier barriers[] = {
            {target->downsampledTexture.get(), rhi::RenderTextureLayout::COPY_SOURCE},
            {native.texture.get(), rhi::RenderTextureLayout::COPY_DEST},
        };
        worker->commandList->barriers(rhi::RenderBarrierStage::COPY, nullptr, 0, barriers, 2);
        worker->commandList->copyTexture(native.texture.get(), target->downsampledTexture.get());
        fb.copyRenderTargetToRAM(worker.get(), native, width, 0, height, 0, 0, *library);
    }
    std::vector<uint8_t> memory(image.size(), 0);
    fb.copyRAMRows(memory.data(), width, 0, height);
    EXPECT_EQ(memory, image);
}

// A CreateTileCopy of a framebuffer whose target it created loads the target
// from the snapshot and copies the scaled read range; a reinterpretation to
// the same pixel size copies that texture.
TEST_F(FramebufferOperationsGpuTest, TileCopiesCopyTheScaledReadRange) {
    const uint32_t address = 0x1000, width = 16, height = 8;
    const std::vector<uint8_t> image = guestImage(width, height);
    RAMSnapshot snapshot;
    snapshot.add(3, address, image.data(), uint32_t(image.size()));
    Framebuffer &fb = manager.get(address, 2, width, height);
    fb.lastWriteUsage = 1;
    fb.ramTrackedBytes = uint32_t(image.size());

    const std::vector<FramebufferOperation> operations = {createTileCopy(1, dlr_test::readRange16(address, 2, 1, 10, 5)),
                                                          copyAsIs(1, 2)};
    std::unordered_set<RenderTarget *> resized;
    {
        RenderWorkerExecution execution(worker.get());
        manager.performOperations(worker.get(), pool, &snapshot, *library, nullptr, operations, targets, {2.0f, 2.0f},
                                  3, 0, &resized);
    }
    EXPECT_EQ(resized.size(), 1u);
    const TileCopy &c = manager.tileCopies.at(1);
    ASSERT_EQ(c.width, 16u);
    ASSERT_EQ(c.height, 8u);
    const std::vector<uint8_t> copied =
        readTexture(c.texture.get(), rhi::RenderFormat::R8G8B8A8_UNORM, 4, c.width, c.height);
    for (uint32_t y = 0; y < c.height; y++) {
        for (uint32_t x = 0; x < c.width; x++) {
            const uint32_t pixel = ((c.top + y) / 2) * width + (c.left + x) / 2;
            const auto expected = texelOf(guestWord(image, pixel));
            ASSERT_EQ(0, std::memcmp(&copied[(y * c.width + x) * 4], expected.data(), 4)) << x << "," << y;
        }
    }
    const TileCopy &d = manager.tileCopies.at(2);
    EXPECT_EQ(readTexture(d.texture.get(), rhi::RenderFormat::R8G8B8A8_UNORM, 4, d.width, d.height), copied);
}

// The texture memory a palette lives in, as the texture cache keeps it: a
// 4096-byte one-dimensional texture of bytes, here with RGBA16 entry k (at
// 0x800 + 8k, high byte first) made of k.
class PaletteInTMEM : public PaletteTextures {
public:
    static uint16_t entry(uint32_t k) { return uint16_t(k * 0x0301u ^ 0xA5C3u); }

    PaletteInTMEM(RenderWorker *worker, rhi::RenderBuffer *upload) {
        rhi::RenderTextureDesc desc = texture2DDesc(4096, 1, rhi::RenderFormat::R8_UINT, rhi::RenderTextureFlag::NONE);
        desc.dimension = rhi::RenderTextureDimension::TEXTURE_1D;
        texture = worker->device->createTexture(desc);
        auto *bytes = static_cast<uint8_t *>(upload->map());
        std::memset(bytes, 0, 4096);
        for (uint32_t k = 0; k < 256; k++) {
            bytes[0x800 + 8 * k] = uint8_t(entry(k) >> 8);
            bytes[0x800 + 8 * k + 1] = uint8_t(entry(k));
        }
        upload->unmap();
        RenderWorkerExecution execution(worker);
        const rhi::RenderTextureBarrier toCopy(texture.get(), rhi::RenderTextureLayout::COPY_DEST);
        worker->commandList->barriers(rhi::RenderBarrierStage::COPY, nullptr, 0, &toCopy, 1);
        rhi::RenderTextureCopyLocation src;
        src.buffer = upload;
        src.type = rhi::RenderTextureCopyType::PLACED_FOOTPRINT;
        src.placedFootprint.format = rhi::RenderFormat::R8_UINT;
        src.placedFootprint.width = 4096;
        src.placedFootprint.height = 1;
        src.placedFootprint.depth = 1;
        src.placedFootprint.rowWidth = 4096;
        rhi::RenderTextureCopyLocation dst;
        dst.texture = texture.get();
        dst.type = rhi::RenderTextureCopyType::SUBRESOURCE;
        dst.subresource.index = 0;
        dst.subresource.arrayIndex = 0;
        worker->commandList->copyTextureRegion(dst, src, 0, 0, 0, nullptr);
        const rhi::RenderTextureBarrier toRead(texture.get(), rhi::RenderTextureLayout::SHADER_READ);
        worker->commandList->barriers(rhi::RenderBarrierStage::COMPUTE, nullptr, 0, &toRead, 1);
    }

    const rhi::RenderTexture *usePaletteTexture(uint64_t tlutHash, uint64_t) override {
        return tlutHash == Hash ? texture.get() : nullptr;
    }

    static constexpr uint64_t Hash = 0xAB;
    std::unique_ptr<rhi::RenderTexture> texture;
};

// A 16-bit colour framebuffer read as 8-bit colour indices into an RGBA16
// palette (the reinterpretation a tile of another pixel size and format
// asks for): texel x of a row takes the high byte of pixel x / 2 when x is
// even and its low byte when odd, and shows that palette entry.
TEST_F(FramebufferOperationsGpuTest, ReinterpretedCopiesReadTheFramebufferAsPaletteIndices) {
    const uint32_t address = 0x1000, width = 16, height = 4;
    const std::vector<uint8_t> image = guestImage(width, height);
    RAMSnapshot snapshot;
    snapshot.add(3, address, image.data(), uint32_t(image.size()));
    Framebuffer &fb = manager.get(address, 2, width, height);
    fb.lastWriteUsage = 1;
    fb.ramTrackedBytes = uint32_t(image.size());
    auto upload = buffer(rhi::RenderHeapType::UPLOAD, 4096);
    PaletteInTMEM palette(worker.get(), upload.get());

    constexpr uint32_t NoDither = 3, CI = 2, RGBA16Palette = 0x8000;
    const std::vector<FramebufferOperation> operations = {
        createTileCopy(1, dlr_test::readRange16(address, 0, 0, width, height, NoDither)),
        reinterpretTile(1, 2, 0, 2, 1, CI, false, false, 0, 0, 0xFFFFFFFF, 0xFFFFFFFF, PaletteInTMEM::Hash,
                        RGBA16Palette)};
    {
        RenderWorkerExecution execution(worker.get());
        manager.performOperations(worker.get(), pool, &snapshot, *library, &palette, operations, targets, {1.0f, 1.0f},
                                  3, 0, nullptr);
    }
    const TileCopy &d = manager.tileCopies.at(2);
    ASSERT_EQ(d.width, 2 * width);
    ASSERT_EQ(d.height, height);
    const std::vector<uint8_t> texels = readTexture(d.texture.get(), rhi::RenderFormat::R8G8B8A8_UNORM, 4, d.width, d.height);
    for (uint32_t y = 0; y < height; y++) {
        for (uint32_t x = 0; x < d.width; x++) {
            const uint16_t word = guestWord(image, y * width + x / 2);
            const uint32_t index = (x & 1) == 0 ? word >> 8 : word & 0xFF;
            const auto expected = texelOf(PaletteInTMEM::entry(index));
            ASSERT_EQ(0, std::memcmp(&texels[(y * d.width + x) * 4], expected.data(), 4))
                << x << "," << y << ": index " << index;
        }
    }
}

// A read range outside the framebuffer's target copies nothing; the
// reinterpretation of that copy still reads its texture in the layout its
// descriptor names (the validation layer checks it).
TEST_F(FramebufferOperationsGpuTest, ACopyOutsideItsTargetStillReadsInTheShaderLayout) {
    Framebuffer &fb = manager.get(0x1000, 2, 16, 8);
    fb.lastWriteUsage = 1;
    const std::vector<FramebufferOperation> operations = {createTileCopy(1, dlr_test::readRange16(0x1000, 20, 0, 28, 4)),
                                                          copyAsIs(1, 2)};
    {
        RenderWorkerExecution execution(worker.get());
        manager.performOperations(worker.get(), pool, nullptr, *library, nullptr, operations, targets, {1.0f, 1.0f}, 0,
                                  0, nullptr);
    }
    EXPECT_EQ(manager.tileCopies.at(1).left, 20u);
    EXPECT_NE(manager.tileCopies.at(2).texture, nullptr);
}

}  // namespace
