/*
 * Draws, copies, resolves and downsamples render targets on a real device and compares the texels
 * read back on the CPU with values worked out in the tests. A test fills its source textures,
 * records the target operations inside a RenderWorkerExecution scope and reads the results after
 * that scope has closed. The scopes matter because readTexture and writeTexture are called outside
 * them. The fixture builds a shader library for the sample count at hand and fills the pixel and
 * mask textures of pooled framebuffer changes. Multisampled targets are checked through a
 * resolved, single-sample texture.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "dlr/framebuffers/color_conversions.h"
#include "dlr/framebuffers/render_target.h"
#include "gpu_fixture.h"

namespace {

using DLR::FramebufferChange;
using DLR::RenderTarget;
using rhi::RenderFormat;

// Adds a pool of framebuffer changes and texel helpers to the worker fixture. The device, the
// worker and the texture transfers are inherited, and the pool's textures are made through that
// same worker.
class RenderTargetGpuTest : public dlr_test::RenderWorkerTest {
protected:
    // Holds the changes that get returns by reference, so such a reference must not be used once
    // changeMap has been cleared.
    DLR::FramebufferChangePool pool;

    void TearDown() override {
        // The changes go before the base class tears down. As a member, the pool would otherwise
        // keep its textures until the fixture object is destroyed, which is after TearDown has
        // run.
        pool.changeMap.clear();
        dlr_test::RenderWorkerTest::TearDown();
    }

    // A library whose multisampled entries are those of sampleCount.
    std::unique_ptr<DLR::ShaderLibrary> makeLibrary(uint32_t sampleCount, bool hardwareResolve, bool usesHDR = false) {
        // The constructor takes usesHDR first and hardwareResolve second, the reverse of
        // makeLibrary's own parameters. Both are bool, so swapping them would compile without
        // complaint.
        auto library = std::make_unique<DLR::ShaderLibrary>(usesHDR, hardwareResolve);
        library->setupCommonShaders(renderInterface.get(), device.get());
        library->setupMultisamplingShaders(renderInterface.get(), device.get(), samples(sampleCount));
        return library;
    }

    // Sets the count alone; the sample locations keep their default values.
    static rhi::RenderMultisampling samples(uint32_t count) {
        rhi::RenderMultisampling multisampling;
        multisampling.sampleCount = count;
        return multisampling;
    }

    // Returns the depths row by row, so pixel (x, y) is at y * width + x. The bytes are copied
    // into floats with memcpy instead of being read through a cast pointer, which would break the
    // aliasing rules.
    std::vector<float> readDepth(RenderTarget &target) {
        const std::vector<uint8_t> bytes = readTexture(target.texture.get(), RenderFormat::D32_FLOAT, 4, target.width,
                                                       target.height);
        std::vector<float> depths(bytes.size() / 4);
        std::memcpy(depths.data(), bytes.data(), bytes.size());
        return depths;
    }

    // Takes a bare texture and its size because the resolved and downsampled textures are read
    // this way too, and a downsampled one is smaller than its target. The format is fixed at four
    // bytes per texel, so it does not suit targets with 16-bit channels.
    std::vector<uint8_t> readColor(rhi::RenderTexture *texture, uint32_t width, uint32_t height) {
        return readTexture(texture, RenderFormat::R8G8B8A8_UNORM, 4, width, height);
    }

    // A change of width x height whose pixels are all rgba, drawn where mask
    // is not 0.
    FramebufferChange &colorChange(uint32_t width, uint32_t height, const uint8_t (&rgba)[4],
                                   const std::vector<uint8_t> &mask) {
        FramebufferChange &change = pool.get(worker.get(), FramebufferChange::Color, width, height, false);
        // Both arrays follow the change's own width and height, not the requested ones, so the
        // rows stay aligned if the pool hands out larger textures. Texels beyond the requested
        // area keep the mask value 0 and are not drawn.
        std::vector<uint8_t> texels(size_t(change.width) * change.height * 4);
        std::vector<uint8_t> booleans(size_t(change.width) * change.height, 0);
        for (uint32_t y = 0; y < change.height; y++) {
            for (uint32_t x = 0; x < change.width; x++) {
                const size_t i = size_t(y) * change.width + x;
                std::memcpy(&texels[i * 4], rgba, 4);
                if (x < width && y < height) {
                    // The two indices use different strides: mask is packed at the requested
                    // width, booleans at the texture's. With width 4, pixel (1, 1) is mask[5] but
                    // booleans[change.width + 1].
                    booleans[i] = mask[y * width + x];
                }
            }
        }
        writeTexture(change.pixelTexture.get(), RenderFormat::R8G8B8A8_UNORM, texels.data(), 4, change.width,
                     change.height);
        writeTexture(change.booleanTexture.get(), RenderFormat::R8_UINT, booleans.data(), 1, change.width,
                     change.height);
        return change;
    }

    // The console's 16-bit colour word of an RGBA8 texel widened from it.
    static uint16_t colorWord(const uint8_t *texel) {
        // Undoes widen exactly: the shifts drop the three low bits that widen filled in, and alpha
        // becomes one bit, set above 127. White with alpha 255 gives 31 << 11 | 31 << 6 | 31 << 1
        // | 1, which is 0xFFFF.
        return uint16_t((texel[0] >> 3) << 11 | (texel[1] >> 3) << 6 | (texel[2] >> 3) << 1 | (texel[3] > 127 ? 1 : 0));
    }

    static void widen(uint16_t word, uint8_t *texel) {
        // Repeats the top three of the five bits below them, so that the ends of the range are
        // kept: 0 stays 0, 31 becomes 248 | 7 = 255, and 16 becomes 128 | 4 = 132.
        auto w = [](uint32_t v) { return uint8_t((v << 3) | (v >> 2)); };
        texel[0] = w((word >> 11) & 31);
        texel[1] = w((word >> 6) & 31);
        texel[2] = w((word >> 1) & 31);
        texel[3] = (word & 1) ? 255 : 0;
    }
};

// Colour words become the depth they read as (0xFFFF is 1.0) and depth
// becomes the word again with the two slope bits clear (1.0 is 0xFFFC).
TEST_F(RenderTargetGpuTest, ColourAndDepthWordsConvertBothWays) {
    // One word per pixel of a single row. Several have low bits set that must be lost on the way
    // back: 0xC3A5 returns as 0xC3A4 and 0x2001 as 0x2000.
    const std::vector<uint16_t> words = {0xFFFF, 0x0000, 0x2001, 0x1FFC, 0x0842, 0xC3A5, 0xE7FF, 0x8001};
    const uint32_t width = uint32_t(words.size()), height = 1;
    // 8-bit targets, and 16-bit ones whose channels hold each byte times 257.
    for (const bool hdr : {false, true}) {
        SCOPED_TRACE(hdr ? "16-bit channels" : "8-bit channels");
        auto library = makeLibrary(1, false, hdr);
        RenderTarget color(0x1000, 1, samples(1), hdr), depth(0x2000, 2, samples(1), hdr);
        RenderTarget back(0x3000, 1, samples(1), hdr);
        color.resize(worker.get(), width, height);
        depth.resize(worker.get(), width, height);
        back.resize(worker.get(), width, height);
        const RenderFormat format = RenderTarget::colorBufferFormat(hdr);
        const uint32_t texelBytes = hdr ? 8 : 4;
        std::vector<uint8_t> texels(width * 4);
        for (uint32_t i = 0; i < width; i++) {
            widen(words[i], &texels[i * 4]);
        }
        std::vector<uint16_t> wide(texels.begin(), texels.end());
        for (uint16_t &channel : wide) {
            // Multiplying by 257 keeps the normalised value, since 255 * 257 = 65535 and so b *
            // 257 / 65535 equals b / 255. Both channel widths therefore start from the same
            // colours.
            channel = uint16_t(channel * 257);
        }
        // The cast gives both branches of the conditional a common type; a uint16_t pointer and a
        // uint8_t pointer have none.
        writeTexture(color.texture.get(), format, hdr ? static_cast<const void *>(wide.data()) : texels.data(),
                     texelBytes, width, height);
        {
            DLR::RenderWorkerExecution execution(worker.get());
            depth.clearDepthTarget(worker.get());
            // The order matters: the second copy reads the depth that the first one has just
            // written.
            depth.copyFromTarget(worker.get(), color, 0, 0, width, height, *library);
            back.copyFromTarget(worker.get(), depth, 0, 0, width, height, *library);
            // Two colour targets do not copy: back keeps what it has.
            back.copyFromTarget(worker.get(), color, 0, 0, width, height, *library);
        }
        // Being copied into leaves a target's resolved texture out of date. The dummy must exist
        // as well, since a depth target's framebuffer uses it as its colour attachment.
        EXPECT_TRUE(depth.resolvedTextureDirty);
        ASSERT_NE(depth.dummyTexture, nullptr);
        const std::vector<float> depths = readDepth(depth);
        std::vector<uint8_t> result = readTexture(back.texture.get(), format, texelBytes, width, height);
        if (hdr) {
            std::vector<uint16_t> channels(result.size() / 2);
            std::memcpy(channels.data(), result.data(), result.size());
            result.assign(channels.size(), 0);
            for (size_t i = 0; i < channels.size(); i++) {
                // Adding 128 before the division rounds to the nearest byte, so a channel slightly
                // off an exact multiple of 257 still gives the byte meant: 65535 becomes 65663 /
                // 257 = 255.
                result[i] = uint8_t((channels[i] + 128) / 257);
            }
        }
        for (uint32_t i = 0; i < width; i++) {
            EXPECT_NEAR(depths[i], DLR::decodeN64Depth(words[i]), 1e-6f) << std::hex << words[i];
            EXPECT_EQ(colorWord(&result[i * 4]), words[i] & 0xFFFC) << std::hex << words[i];
        }
        EXPECT_FLOAT_EQ(depths[0], 1.0f);
    }
}

// Changes draw only the pixels their mask marks, each console pixel over
// scale x scale target pixels, from rowStart down.
TEST_F(RenderTargetGpuTest, ChangesDrawTheMaskedPixelsAtTheTargetScale) {
    auto library = makeLibrary(1, false);
    RenderTarget target(0x1000, 1, samples(1), false);
    target.resolutionScale = {2.0f, 2.0f};
    target.resize(worker.get(), 8, 8);
    // Row by row for a 4 x 2 change: the outer two pixels of the first row and the inner two of
    // the second.
    const std::vector<uint8_t> mask = {1, 0, 0, 1, 0, 1, 1, 0};
    FramebufferChange &change = colorChange(4, 2, {255, 128, 0, 255}, mask);
    {
        DLR::RenderWorkerExecution execution(worker.get());
        target.clearColorTarget(worker.get());
        // rowStart is 1 in console rows, which is target row 2 at this scale. The change's two
        // rows then cover target rows 2 to 5, and rows 0, 1, 6 and 7 must keep the clear colour.
        target.copyFromChanges(worker.get(), change, 4, 2, 1, *library);
    }
    const std::vector<uint8_t> texels = readColor(target.texture.get(), 8, 8);
    for (uint32_t y = 0; y < 8; y++) {
        for (uint32_t x = 0; x < 8; x++) {
            const uint8_t *t = &texels[(y * 8 + x) * 4];
            const bool inRows = y >= 2 && y < 6;
            // inRows has to be tested first: y is unsigned, so y - 2 would wrap for the top two
            // rows and index far outside mask. Pixel (3, 4), for example, looks up mask[1 * 4 +
            // 1], which is 1, and is drawn.
            const bool drawn = inRows && mask[((y - 2) / 2) * 4 + x / 2] != 0;
            EXPECT_EQ(t[0], drawn ? 255 : 0) << x << "," << y;
            EXPECT_EQ(t[1], drawn ? 128 : 0) << x << "," << y;
            // Alpha is 255 both in the change and after the clear, so it holds for drawn and
            // undrawn pixels alike.
            EXPECT_EQ(t[3], 255) << x << "," << y;
        }
    }
}

// A depth change writes its first channel as depth where its mask is set.
TEST_F(RenderTargetGpuTest, DepthChangesWriteDepth) {
    auto library = makeLibrary(1, false);
    RenderTarget target(0x1000, 2, samples(1), false);
    target.resize(worker.get(), 2, 1);
    FramebufferChange &change = pool.get(worker.get(), FramebufferChange::Depth, 2, 1, false);
    // Every texel carries 0.25 and the mask alone decides where it lands. Pixel 0 must keep the
    // 1.0 of the clear, which shows that the mask is obeyed and not just the rectangle.
    std::vector<float> depths(size_t(change.width) * change.height, 0.25f);
    std::vector<uint8_t> mask(depths.size(), 0);
    mask[1] = 1;
    writeTexture(change.pixelTexture.get(), RenderFormat::R32_FLOAT, depths.data(), 4, change.width, change.height);
    writeTexture(change.booleanTexture.get(), RenderFormat::R8_UINT, mask.data(), 1, change.width, change.height);
    {
        DLR::RenderWorkerExecution execution(worker.get());
        target.clearDepthTarget(worker.get());
        target.copyFromChanges(worker.get(), change, 2, 1, 0, *library);
    }
    EXPECT_EQ(readDepth(target), (std::vector<float>{1.0f, 0.25f}));
}

// Without the hardware resolve a 4-sample target resolves through the
// shader, averaging its samples, and says nothing; the hardware resolve and
// the resolves into another target agree with it.
TEST_F(RenderTargetGpuTest, MultisampledTargetsResolveThroughTheShader) {
    // The two libraries have the same sample count and differ only in the resolve they choose, so
    // their results can be compared directly.
    auto shader = makeLibrary(4, false);
    auto hardware = makeLibrary(4, true);
    ASSERT_NE(shader->textureResolve.pipeline, nullptr);
    RenderTarget target(0x1000, 1, samples(4), false);
    target.resize(worker.get(), 2, 1);
    // With x scaled by 1.5 the one pixel is drawn from x = 0.25: three of the
    // first pixel's four standard sample positions.
    target.resolutionScale = {1.5f, 1.0f};
    FramebufferChange &change = colorChange(1, 1, {255, 255, 255, 255}, {1});

    RenderTarget single(0x2000, 1, samples(1), false), singleHardware(0x3000, 1, samples(1), false);
    single.resize(worker.get(), 2, 1);
    singleHardware.resize(worker.get(), 2, 1);
    // Starts out different from the target's scale, so that the equality checked below can come
    // only from resolveFromTarget. The multiplier and misalignment set on target serve the same
    // purpose.
    single.resolutionScale = {2.0f, 2.0f};
    target.downsampleMultiplier = 2;
    target.misalignX = 1;
    target.invMisalignX = 1;

    testing::internal::CaptureStderr();
    {
        DLR::RenderWorkerExecution execution(worker.get());
        target.clearColorTarget(worker.get());
        target.copyFromChanges(worker.get(), change, 1, 1, 0, *shader);
        target.resolveTarget(worker.get(), *shader);
        // This writes into the texture of single itself, not into a resolvedTexture, which is why
        // single.texture is read below.
        single.resolveFromTarget(worker.get(), target, *shader);
        singleHardware.resolveFromTarget(worker.get(), target, *hardware);
    }
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_FALSE(target.resolvedTextureDirty);
    const std::vector<uint8_t> resolved = readColor(target.resolvedTexture.get(), 2, 1);
    // Three of four samples are white over a black clear: 255 * 3 / 4 = 191.25. The tolerance of 1
    // leaves room for rounding.
    EXPECT_NEAR(resolved[0], 191, 1);
    EXPECT_EQ(resolved[3], 255);
    EXPECT_EQ(readColor(single.texture.get(), 2, 1), resolved);
    EXPECT_EQ(readColor(singleHardware.texture.get(), 2, 1), resolved);
    EXPECT_EQ(single.resolutionScale, target.resolutionScale);
    EXPECT_EQ(single.downsampleMultiplier, 2u);
    EXPECT_EQ(single.invMisalignX, 1);

    // The hardware path over the same samples.
    target.markForResolve();
    {
        DLR::RenderWorkerExecution execution(worker.get());
        target.resolveTarget(worker.get(), *hardware);
    }
    EXPECT_EQ(readColor(target.resolvedTexture.get(), 2, 1), resolved);
}

// The multisampled copies read every sample: colour white becomes depth 1.0
// and comes back as the word 0xFFFC.
TEST_F(RenderTargetGpuTest, MultisampledCopiesConvertEverySample) {
    auto library = makeLibrary(4, false);
    ASSERT_NE(library->colorToDepthCopyMS.pipeline, nullptr);
    RenderTarget color(0x1000, 1, samples(4), false), depth(0x2000, 2, samples(4), false);
    color.resize(worker.get(), 4, 4);
    depth.resize(worker.get(), 4, 4);
    {
        DLR::RenderWorkerExecution execution(worker.get());
        // The clear to white is recorded by hand because clearColorTarget clears to opaque black.
        // The framebuffer has to be set up first, and the texture moved to the colour write
        // layout, before it is bound and cleared.
        color.setupColorFramebuffer(worker.get());
        const rhi::RenderTextureBarrier barrier(color.texture.get(), rhi::RenderTextureLayout::COLOR_WRITE);
        worker->commandList->barriers(rhi::RenderBarrierStage::GRAPHICS, nullptr, 0, &barrier, 1);
        worker->commandList->setFramebuffer(color.textureFramebuffer.get());
        worker->commandList->clearColor(0, rhi::RenderColor{1.0f, 1.0f, 1.0f, 1.0f});
        depth.clearDepthTarget(worker.get());
        depth.copyFromTarget(worker.get(), color, 0, 0, 4, 4, *library);
        color.copyFromTarget(worker.get(), depth, 0, 0, 4, 4, *library);
        color.resolveTarget(worker.get(), *library);
    }
    const std::vector<uint8_t> texels = readColor(color.resolvedTexture.get(), 4, 4);
    for (uint32_t i = 0; i < 16; i++) {
        // One sample left white would show in the average. Blue is 30 in 0xFFFC, or 247 as a byte,
        // and (3 * 247 + 255) / 4 = 249 gives 31 again after the shift.
        ASSERT_EQ(colorWord(&texels[i * 4]), 0xFFFC) << i;
    }
}

// The downsampled copy averages m x m blocks moved by the misalignment, is
// named and sized for its multiplier, and is made again when that changes.
TEST_F(RenderTargetGpuTest, DownsamplingAveragesBlocks) {
    auto library = makeLibrary(1, false);
    RenderTarget target(0x1000, 1, samples(1), false);
    target.resize(worker.get(), 8, 4);
    std::vector<uint8_t> texels(8 * 4 * 4);
    for (uint32_t y = 0; y < 4; y++) {
        for (uint32_t x = 0; x < 8; x++) {
            uint8_t *t = &texels[(y * 8 + x) * 4];
            // Red depends only on the column and green only on the row, so each channel shows
            // which texels went into a block. The largest values, 140 and 120, fit a byte.
            t[0] = uint8_t(x * 20);
            t[1] = uint8_t(y * 40);
            t[2] = 0;
            t[3] = 255;
        }
    }
    writeTexture(target.texture.get(), RenderFormat::R8G8B8A8_UNORM, texels.data(), 4, 8, 4);
    target.downsampleMultiplier = 2;
    {
        DLR::RenderWorkerExecution execution(worker.get());
        target.downsampleTarget(worker.get(), *library);
    }
    ASSERT_NE(target.downsampledTexture, nullptr);
    EXPECT_EQ(target.downsampledTextureMultiplier, 2u);
    std::vector<uint8_t> out = readColor(target.downsampledTexture.get(), 4, 2);
    for (uint32_t y = 0; y < 2; y++) {
        for (uint32_t x = 0; x < 4; x++) {
            // Neighbouring values differ by an even step, so the averages are whole numbers:
            // column 1 takes source columns 2 and 3, (40 + 60) / 2 = 50.
            EXPECT_EQ(out[(y * 4 + x) * 4 + 0], (x * 2 * 20 + (x * 2 + 1) * 20) / 2) << x;
            EXPECT_EQ(out[(y * 4 + x) * 4 + 1], (y * 2 * 40 + (y * 2 + 1) * 40) / 2) << y;
        }
    }

    // m = 4 with the offset 1: columns 1-4 and 5-8, the last clamped to 7.
    target.downsampleMultiplier = 4;
    // Only the columns are moved. Green still averages rows 0 to 3, giving 60, while red gives 50
    // for the first block and 125 for the second, whose last column is read twice.
    target.invMisalignX = 1;
    {
        DLR::RenderWorkerExecution execution(worker.get());
        target.downsampleTarget(worker.get(), *library);
    }
    EXPECT_EQ(target.downsampledTextureMultiplier, 4u);
    out = readColor(target.downsampledTexture.get(), 2, 1);
    EXPECT_EQ(out[0], (20 + 40 + 60 + 80) / 4);
    EXPECT_EQ(out[4], (100 + 120 + 140 + 140) / 4);
    EXPECT_EQ(out[1], (0 + 40 + 80 + 120) / 4);

    // A recreation drops every secondary object.
    EXPECT_TRUE(target.resize(worker.get(), 16, 4));
    EXPECT_EQ(target.downsampledTexture, nullptr);
    EXPECT_EQ(target.downsampledTextureMultiplier, 0u);
    EXPECT_EQ(target.downsampleDescriptorSet, nullptr);
    EXPECT_EQ(target.textureFramebuffer, nullptr);
}

}  // namespace
