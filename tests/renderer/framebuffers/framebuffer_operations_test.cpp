// The set-up and record passes of the framebuffer operations on the
// recording device: sizes, skips, descriptor sets and the order of commands.
#include <gtest/gtest.h>

#include <algorithm>
#include <unordered_set>
#include <vector>

#include "dlr/framebuffers/framebuffer_manager.h"
#include "read_ranges.h"
#include "recording_render.h"

namespace {

using namespace DLR;
using rhi_test::ptr;

class FramebufferOperationsTest : public ::testing::Test {
protected:
    rhi_test::RecordingDevice device;
    RenderWorker worker{&device, "Test", rhi::RenderCommandListType::DIRECT};
    ShaderLibrary library{false, false};
    FramebufferManager manager;
    RenderTargetManager targets;
    FramebufferChangePool pool;
    std::unordered_set<RenderTarget *> resized;

    // A 16-bit colour framebuffer last drawn on the GPU.
    Framebuffer &framebuffer(uint32_t address, uint32_t width, uint32_t height) {
        Framebuffer &fb = manager.get(address, 2, width, height);
        fb.lastWriteUsage = 1;
        return fb;
    }

    static FramebufferReadRange range(uint32_t address, uint32_t left, uint32_t top, uint32_t right, uint32_t bottom) {
        return dlr_test::readRange16(address, left, top, right, bottom, 2);
    }

    static FramebufferOperation reinterpret(uint64_t source, uint8_t sourceSiz, uint64_t destination,
                                            uint8_t destinationSiz, uint64_t tlutHash = 0) {
        return reinterpretTile(source, sourceSiz, 0, destination, destinationSiz, 2, true, false, 1, 2, 0x3F, 0x1F,
                               tlutHash, 0x8000);
    }

    void setup(const std::vector<FramebufferOperation> &operations, float2 scale) {
        manager.setupOperations(&worker, operations, scale, targets, &resized);
    }

    void record(const std::vector<FramebufferOperation> &operations, PaletteTextures *palettes = nullptr) {
        manager.recordOperations(&worker, pool, nullptr, library, palettes, operations, targets, 0, 9);
    }

    void perform(const std::vector<FramebufferOperation> &operations, float2 scale,
                 PaletteTextures *palettes = nullptr) {
        manager.performOperations(&worker, pool, nullptr, library, palettes, operations, targets, scale, 0, 9,
                                  &resized);
    }

    // The texture the last write of binding index of a descriptor set names.
    uint64_t boundTexture(const DescriptorSetBase &set, uint32_t index) const {
        uint64_t texture = 0;
        for (const rhi_test::RecordedCall &call : device.log.named("RenderDescriptorSet::setTexture")) {
            if (call.args[0] == ptr(set.get()) && call.args[1] == set.builderIndices[index]) {
                texture = call.args[2];
            }
        }
        return texture;
    }

    // Index of the first call of that name in the log, or the log's size.
    size_t firstCall(const std::string &name) const {
        const auto &calls = device.log.calls;
        return size_t(std::find_if(calls.begin(), calls.end(), [&](const auto &c) { return c.name == name; }) -
                      calls.begin());
    }
};

// A CreateTileCopy sizes its copy at the scale (texture rounded up to 32),
// sizes the framebuffer's targets (the depth one too when the framebuffer
// served as depth) and reports those it created, once.
TEST_F(FramebufferOperationsTest, SetupSizesTheCopyAndTheTargets) {
    Framebuffer &fb = framebuffer(0x1000, 80, 16);
    fb.usedAsDepth = 1;
    const uint64_t id = manager.findOrCreateTileCopy(64, 16);
    const std::vector<FramebufferOperation> operations = {createTileCopy(id, range(0x1000, 10, 0, 74, 16))};
    setup(operations, {2.0f, 2.0f});

    const TileCopy &c = manager.tileCopies.at(id);
    EXPECT_EQ(c.left, 20u);
    EXPECT_EQ(c.top, 0u);
    EXPECT_EQ(c.width, 128u);
    EXPECT_EQ(c.height, 32u);
    EXPECT_EQ(c.textureWidth, 128u);
    EXPECT_EQ(c.textureHeight, 32u);
    ASSERT_NE(c.texture, nullptr);
    EXPECT_NE(c.framebuffer, nullptr);
    EXPECT_TRUE(c.textureCreated);
    EXPECT_EQ(c.address, 0x1000u);
    EXPECT_EQ(c.ulScaleS, 1);
    EXPECT_EQ(c.texelMaskT, 0xFFFFFFFFu);
    EXPECT_EQ(c.ditherOffset[0], 20u);
    EXPECT_EQ(c.ditherPattern, 2u);
    EXPECT_TRUE(c.colorTargetCreated);
    EXPECT_TRUE(c.depthTargetCreated);

    RenderTarget *color = targets.get(RenderTargetKey(0x1000, 80, 2, 1));
    RenderTarget *depth = targets.get(RenderTargetKey(0x1000, 80, 2, 2));
    EXPECT_EQ(resized, (std::unordered_set<RenderTarget *>{color, depth}));
    EXPECT_EQ(color->width, 160u);
    EXPECT_EQ(color->height, 32u);
    EXPECT_EQ(color->resolutionScale, float2(2.0f, 2.0f));
    EXPECT_EQ(depth->format, RenderTarget::depthBufferFormat());

    // Again: nothing is recreated.
    const rhi::RenderTexture *texture = c.texture.get();
    resized.clear();
    setup(operations, {2.0f, 2.0f});
    EXPECT_EQ(c.texture.get(), texture);
    EXPECT_FALSE(c.colorTargetCreated);
    EXPECT_TRUE(resized.empty());

    // A larger copy needs a larger texture.
    setup({createTileCopy(id, range(0x1000, 0, 0, 80, 16))}, {2.0f, 2.0f});
    EXPECT_EQ(c.textureWidth, 160u);
}

// A copy is handed out again in a later frame when its texture has the
// rounded size asked for.
TEST_F(FramebufferOperationsTest, CopiesAreReusedByTextureSize) {
    framebuffer(0x1000, 100, 50);
    EXPECT_EQ(manager.findOrCreateTileCopy(100, 50), 1u);
    EXPECT_EQ(manager.findOrCreateTileCopy(100, 50), 2u);
    setup({createTileCopy(1, range(0x1000, 0, 0, 100, 50))}, {1.0f, 1.0f});
    EXPECT_EQ(manager.tileCopies.at(1).textureWidth, 128u);
    EXPECT_EQ(manager.tileCopies.at(1).textureHeight, 64u);
    manager.nextFrame();
    EXPECT_EQ(manager.findOrCreateTileCopy(120, 60), 1u);
    EXPECT_EQ(manager.tileCopies.at(1).width, 120u);
    EXPECT_EQ(manager.tileCopies.at(1).height, 60u);
}

// Reinterpretations into another pixel size change the width and the
// horizontal sample scale; a source without a texture is skipped.
TEST_F(FramebufferOperationsTest, ReinterpretationsScaleTheWidth) {
    framebuffer(0x1000, 64, 8);
    setup({createTileCopy(1, range(0x1000, 0, 0, 64, 8))}, {1.0f, 1.0f});
    struct Case {
        uint8_t sourceSiz, destinationSiz;
        uint32_t width;
        float sampleScale;
    };
    uint64_t destination = 10;
    for (const Case &c : {Case{2, 1, 128, 0.5f}, Case{1, 2, 32, 2.0f}, Case{2, 2, 64, 1.0f}, Case{3, 0, 512, 0.125f}}) {
        setup({reinterpret(1, c.sourceSiz, destination, c.destinationSiz)}, {1.0f, 1.0f});
        const TileCopy &d = manager.tileCopies.at(destination);
        EXPECT_EQ(d.width, c.width) << int(c.sourceSiz) << "->" << int(c.destinationSiz);
        EXPECT_EQ(d.height, 8u);
        EXPECT_EQ(d.sampleScale, c.sampleScale);
        EXPECT_EQ(d.textureWidth, (c.width + 31) & ~31u);
        EXPECT_NE(d.texture, nullptr);
        EXPECT_EQ(d.framebuffer, nullptr);
        EXPECT_EQ(d.ulScaleS, 1);
        EXPECT_EQ(d.ulScaleT, 0);
        EXPECT_EQ(d.texelMaskS, 0x3Fu);
        EXPECT_EQ(d.ditherPattern, 2u);
        destination++;
    }

    manager.tileCopies[5].id = 5;
    setup({reinterpret(5, 2, 6, 1)}, {1.0f, 1.0f});
    EXPECT_TRUE(manager.tileCopies.at(5).skip);
    EXPECT_EQ(manager.tileCopies.count(6), 0u);
}

// A WriteChanges draws its change onto the framebuffer's target only when
// the GPU drew the framebuffer and the target and the change exist.
TEST_F(FramebufferOperationsTest, WriteChangesDrawOnlyOntoTargetsDrawnOnTheGpu) {
    Framebuffer &fb = framebuffer(0x1000, 16, 8);
    fb.lastWriteUsage = 0;
    FramebufferChange &change = pool.get(&worker, FramebufferChange::Color, 16, 8, false);
    const std::vector<FramebufferOperation> operations = {FramebufferOperation::writeChangesOperation(0x1000, change.id)};
    device.log.clear();
    record(operations);
    EXPECT_EQ(device.log.count("RenderCommandList::drawInstanced"), 0u);

    fb.lastWriteUsage = 1;
    record(operations);
    EXPECT_EQ(device.log.count("RenderCommandList::drawInstanced"), 0u) << "the target is empty";

    targets.get(RenderTargetKey(0x1000, 16, 2, 1))->resize(&worker, 16, 8);
    record({FramebufferOperation::writeChangesOperation(0x1000, change.id + 1)});
    EXPECT_EQ(device.log.count("RenderCommandList::drawInstanced"), 0u) << "no such change";
    record(operations);
    EXPECT_EQ(device.log.count("RenderCommandList::drawInstanced"), 1u);
    record({FramebufferOperation::writeChangesOperation(0x2000, change.id)});
    EXPECT_EQ(device.log.count("RenderCommandList::drawInstanced"), 1u) << "no such framebuffer";
}

// A copy draw comes before the dispatch of a reinterpretation that reads it,
// and the new textures are discarded first.
TEST_F(FramebufferOperationsTest, CopiesAreRecordedBeforeReinterpretations) {
    framebuffer(0x1000, 64, 8);
    device.log.clear();
    perform({createTileCopy(1, range(0x1000, 0, 0, 64, 8)), reinterpret(1, 2, 2, 1)}, {1.0f, 1.0f});
    ASSERT_EQ(device.log.count("RenderCommandList::dispatch"), 1u);
    // Both new textures, the copy's and the destination's.
    EXPECT_EQ(device.log.count("RenderCommandList::discardTexture"), 2u);
    const auto draws = device.log.named("RenderCommandList::drawInstanced");
    ASSERT_EQ(draws.size(), 1u);
    size_t lastDraw = 0;
    for (size_t i = 0; i < device.log.calls.size(); i++) {
        if (device.log.calls[i].name == "RenderCommandList::drawInstanced") {
            lastDraw = i;
        }
    }
    EXPECT_LT(lastDraw, firstCall("RenderCommandList::dispatch"));
    EXPECT_LT(firstCall("RenderCommandList::discardTexture"), lastDraw);
    const auto dispatch = device.log.named("RenderCommandList::dispatch")[0];
    EXPECT_EQ(dispatch.args[1], 16u);  // 128 wide in groups of 8
    EXPECT_EQ(dispatch.args[2], 1u);
    EXPECT_FALSE(manager.tileCopies.at(1).textureCreated);
    EXPECT_FALSE(manager.tileCopies.at(2).textureCreated);
}

// Mended: a copy whose framebuffer was discarded stays skipped even though it
// kept a texture from an earlier use, so its reinterpretation records
// nothing rather than converting that older picture.
TEST_F(FramebufferOperationsTest, ASkippedCopyIsNotReinterpreted) {
    framebuffer(0x1000, 64, 8);
    const std::vector<FramebufferOperation> operations = {createTileCopy(1, range(0x1000, 0, 0, 64, 8)),
                                                          reinterpret(1, 2, 2, 1)};
    perform(operations, {1.0f, 1.0f});
    ASSERT_NE(manager.tileCopies.at(1).texture, nullptr);

    manager.discardFramebuffers({0x1000});
    device.log.clear();
    perform(operations, {1.0f, 1.0f});
    EXPECT_TRUE(manager.tileCopies.at(1).skip);
    EXPECT_TRUE(manager.tileCopies.at(2).skip);
    EXPECT_EQ(device.log.count("RenderCommandList::drawInstanced"), 0u);
    EXPECT_EQ(device.log.count("RenderCommandList::dispatch"), 0u);

    // The framebuffer drawn again: both are valid once more.
    framebuffer(0x1000, 64, 8);
    perform(operations, {1.0f, 1.0f});
    EXPECT_FALSE(manager.tileCopies.at(1).skip);
    EXPECT_FALSE(manager.tileCopies.at(2).skip);
    EXPECT_EQ(device.log.count("RenderCommandList::dispatch"), 1u);
}

struct OnePalette : PaletteTextures {
    uint64_t hash = 0;
    const rhi::RenderTexture *texture = nullptr;
    std::vector<std::pair<uint64_t, uint64_t>> asked;

    const rhi::RenderTexture *usePaletteTexture(uint64_t tlutHash, uint64_t useStamp) override {
        asked.emplace_back(tlutHash, useStamp);
        return tlutHash == hash ? texture : nullptr;
    }
};

// Pooled sets are reused after a reset; a palette the cache has is bound,
// and (mended) one it lacks binds the dummy, as does a tile without palette,
// even over what an earlier use of the set bound.
TEST_F(FramebufferOperationsTest, PalettesAndThePooledSets) {
    framebuffer(0x1000, 64, 8);
    rhi::RenderTextureDesc desc;
    auto paletteTexture = device.createTexture(desc);
    OnePalette palettes;
    palettes.hash = 0xAB;
    palettes.texture = paletteTexture.get();
    const FramebufferOperation copy = createTileCopy(1, range(0x1000, 0, 0, 64, 8));
    perform({copy, reinterpret(1, 2, 2, 1, 0xAB), reinterpret(1, 2, 3, 1, 0xCD), reinterpret(1, 2, 4, 1)}, {1.0f, 1.0f},
            &palettes);
    ASSERT_EQ(manager.reinterpretDescriptorSets.size(), 3u);
    EXPECT_EQ(manager.reinterpretDescriptorSetIndex, 3u);
    ASSERT_NE(manager.dummyTLUTTexture, nullptr);
    const auto *dummy = static_cast<const rhi_test::RecordingTexture *>(manager.dummyTLUTTexture.get());
    EXPECT_EQ(dummy->desc.dimension, rhi::RenderTextureDimension::TEXTURE_1D);
    EXPECT_EQ(dummy->desc.width, 4u);
    EXPECT_EQ(dummy->desc.format, rhi::RenderFormat::R8_UINT);
    EXPECT_EQ(dummy->desc.flags, rhi::RenderTextureFlag::NONE);
    const auto &sets = manager.reinterpretDescriptorSets;
    EXPECT_EQ(boundTexture(*sets[0], sets[0]->gInputTLUT), ptr(paletteTexture.get()));
    EXPECT_EQ(boundTexture(*sets[1], sets[1]->gInputTLUT), ptr(dummy));
    EXPECT_EQ(boundTexture(*sets[2], sets[2]->gInputTLUT), ptr(dummy));
    EXPECT_EQ(boundTexture(*sets[0], sets[0]->gOutput), ptr(manager.tileCopies.at(2).texture.get()));
    EXPECT_EQ(palettes.asked, (std::vector<std::pair<uint64_t, uint64_t>>{{0xAB, 9}, {0xCD, 9}}));

    // After the reset the first set serves a palette the cache lacks: it is
    // rewritten with the dummy, and no set is made.
    device.log.clear();
    perform({copy, reinterpret(1, 2, 2, 1, 0xEF)}, {1.0f, 1.0f}, &palettes);
    EXPECT_EQ(device.log.count("RenderDevice::createDescriptorSet"), 0u);
    EXPECT_EQ(boundTexture(*sets[0], sets[0]->gInputTLUT), ptr(dummy));
    EXPECT_EQ(device.log.count("RenderDevice::createTexture"), 0u) << "the dummy is made once";

    // Without a cache at all the dummy serves too.
    device.log.clear();
    perform({copy, reinterpret(1, 2, 2, 1, 0xAB)}, {1.0f, 1.0f}, nullptr);
    EXPECT_EQ(boundTexture(*sets[0], sets[0]->gInputTLUT), ptr(dummy));
}

}  // namespace
