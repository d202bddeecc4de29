// The framebuffer renderer's frame protocol on the recording fake: the
// preamble, texture slots outside the cache, the texture descriptor arrays
// in both forms and the dummy targets.
#include <gtest/gtest.h>

#include <algorithm>

#include "dlr/gpu_core/texture_desc.h"
#include "renderer_fixture.h"

namespace {

using rhi_test::ptr;

// Runs the renderer's frame steps and checks which texture slots the tiles get and how many
// descriptors are written. The order is frame(), which starts the frame and takes the cache's
// state, then setupTiles, which turns drawn tiles into slots, then uploadBuffers, which writes the
// slots that changed, and for the preamble recordSetup followed by waitForUploaders. What earlier
// frames wrote decides what is written again, so the steps within a test depend on each other.
// Tests use the small arrays of 32 slots unless they call useBoundlessArrays first.
class FrameTest : public dlr_test::RendererTest {
protected:
    DLR::RenderWorker copyWorker{&device, "Copy", rhi::RenderCommandListType::COPY};
    // The cache is built with copyWorker, which therefore has to stay declared above it: members
    // are constructed in order of declaration and destroyed in reverse.
    std::unique_ptr<DLR::TextureCache> textureCache =
        std::make_unique<DLR::TextureCache>(&worker, &copyWorker, 1, &library);
    DLR::FramebufferManager framebufferManager;

    void TearDown() override {
        // The renderer lives in the base class, so without this it would outlive the cache whose
        // state it took; members of the derived class are destroyed first.
        renderer.reset();
        textureCache.reset();
    }

    // The renderer of a device with descriptor indexing: one boundless array.
    void useBoundlessArrays() {
        // SetUp has already built a renderer for a device without the capability, so the flag is
        // set and the renderer replaced. Call this before frame(), as the new renderer knows
        // nothing of earlier steps.
        device.capabilities.descriptorIndexing = true;
        renderer = std::make_unique<DLR::FramebufferRenderer>(&worker, &library);
    }

    // Cache textures under hashes 1..count, each with a decoded and a TMEM texture.
    void addCachedTextures(uint32_t count) {
        std::lock_guard lock(textureCache->textureMapMutex);
        for (uint32_t i = 0; i < count; i++) {
            // The map keeps a raw pointer, and freeCacheSlots deletes it through the slot.
            auto *texture = new DLR::Texture();
            texture->width = texture->height = 8;
            texture->texture = device.createTexture(DLR::texture2DDesc(8, 8, rhi::RenderFormat::R8G8B8A8_UNORM, 0));
            texture->tmem = device.createTexture(DLR::texture2DDesc(4096, 1, rhi::RenderFormat::R8_UINT, 0));
            // Hashes start at 1 and slots at 0, so in an empty cache hash 3 lands in slot 2.
            textureCache->textureMap.add(i + 1, 0, texture);
        }
    }
    // Frees cache slots as eviction does: the last freed is handed out first.
    void freeCacheSlots(std::initializer_list<uint32_t> slots) {
        std::lock_guard lock(textureCache->textureMapMutex);
        for (uint32_t slot : slots) {
            // The slot is emptied and offered again, but nothing here removes its hash from the
            // map. A test should therefore not ask for the hash of a freed slot: freeing slots 1
            // and 3 rules out hashes 2 and 4.
            delete textureCache->textureMap.textures[slot];
            textureCache->textureMap.textures[slot] = nullptr;
            textureCache->textureMap.freeIndices.push_back(slot);
        }
    }
    // A drawn tile of a cached texture, or of a tile copy made here.
    DLR::DrawTile cachedTile(uint64_t hash) {
        DLR::DrawTile tile;
        tile.valid = 1;
        // The id field carries the texture hash here; fromTileCopy is what makes tileCopyTile's id
        // refer to a tile copy instead.
        tile.tileCopyId = hash;
        return tile;
    }
    DLR::DrawTile tileCopyTile(uint64_t id) {
        DLR::TileCopy &copy = framebufferManager.tileCopies[id];
        copy.id = id;
        copy.width = copy.textureWidth = 64;
        copy.height = copy.textureHeight = 32;
        copy.ulScaleS = 1;
        copy.texture = device.createTexture(DLR::texture2DDesc(64, 32, rhi::RenderFormat::R8G8B8A8_UNORM, 0));
        DLR::DrawTile tile;
        tile.valid = 1;
        tile.fromTileCopy = 1;
        tile.tileCopyId = id;
        // The tile uses 32 of the copy's 64 texels across, which gives the horizontal scale of 64
        // / 32 = 2 that the tests expect.
        tile.copyWidth = 32;
        tile.copyHeight = 32;
        return tile;
    }
    std::vector<DLR::GPUTile> setupTiles(const std::vector<DLR::DrawTile> &tiles) {
        // The elements start out zeroed, and setupGPUTiles leaves invalid tiles alone, so a zero
        // texelMask afterwards shows that a tile was skipped.
        std::vector<DLR::GPUTile> gpuTiles(tiles.size());
        renderer->setupGPUTiles(tiles.data(), uint32_t(tiles.size()), gpuTiles.data(), framebufferManager, *textureCache, 1);
        return gpuTiles;
    }
    void frame() {
        beginFrame();
        renderer->copyTextureCacheState(*textureCache);
    }
    size_t textureWrites(const DLR::TextureArrayDescriptorSet *set) const {
        size_t n = 0;
        for (const auto &call : calls("RenderDescriptorSet::setTexture")) {
            // args[0] is the descriptor set written to, and the comparison adds 0 or 1.
            n += call.args[0] == ptr(set->get());
        }
        return n;
    }
    size_t uploadAndCountWrites() {
        device.log.clear();
        renderer->uploadBuffers(&worker, workload.gpuBuffers, workload.processBuffers);
        // The set is looked up after the upload because a growing array is replaced by a new one
        // during it. Writes to the TMEM array are not in this count.
        return textureWrites(renderer->textureArraySet.get());
    }
};

TEST_F(FrameTest, AFrameWithoutPairsRecordsOnlyThePreamble) {
    upload();
    frame();
    setupTiles({});
    renderer->uploadBuffers(&worker, workload.gpuBuffers, workload.processBuffers);
    device.log.clear();
    renderer->recordSetup(&worker, {}, nullptr, nullptr, workload.processBuffers);
    renderer->waitForUploaders();
    // The first frame moves the dummies into their layouts; only the frame
    // constants are copied, the render indices being empty.
    const auto copies = calls("RenderCommandList::copyBufferRegion");
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_EQ(copies[0].args[1], ptr(renderer->frameParamsDestination.gpuBuffer.get()));
    EXPECT_EQ(copies[0].args[5], sizeof(DLR::FrameParams));
    EXPECT_NE(renderer->renderIndicesDestination.gpuBuffer, nullptr);
    for (const std::string &name : commandNames()) {
        EXPECT_TRUE(name == "barriers" || name == "textureBarrier" || name == "copyBufferRegion") << name;
    }
    // copyTextureCacheState took this lock in frame(), and recording the preamble does not release
    // it; the caller has to do so with unlockTextureCache.
    EXPECT_EQ(textureCache->lockCounter, 1);
    renderer->unlockTextureCache();
    EXPECT_EQ(textureCache->lockCounter, 0);
}

TEST_F(FrameTest, TileCopiesTakeTheFreeSlotsThenNewOnes) {
    useBoundlessArrays();
    addCachedTextures(4);
    // Slot 3 is freed last and so reused first: copy 10 gets 3, copy 11 gets 1, and with no free
    // slot left copy 12 gets the new slot 4. The cached tile takes none, so copy 13 gets 5 and the
    // count goes from 4 to 6.
    freeCacheSlots({1, 3});
    frame();
    EXPECT_EQ(renderer->textureCount, 4u);
    const auto tiles = setupTiles({tileCopyTile(10), tileCopyTile(11), tileCopyTile(12), cachedTile(3), tileCopyTile(13)});
    EXPECT_EQ(tiles[0].textureIndex, 3u);
    EXPECT_EQ(tiles[1].textureIndex, 1u);
    EXPECT_EQ(tiles[2].textureIndex, 4u);
    EXPECT_EQ(tiles[3].textureIndex, 2u) << "a cache texture keeps its slot";
    EXPECT_EQ(tiles[4].textureIndex, 5u);
    EXPECT_EQ(renderer->textureCount, 6u);
    // Copy width 64 over a copied width of 32.
    EXPECT_FLOAT_EQ(tiles[0].tcScale[0], 2.0f);
    EXPECT_FLOAT_EQ(tiles[0].ulScale[0], 2.0f);
    EXPECT_FLOAT_EQ(tiles[0].ulScale[1], 1.0f);
    EXPECT_EQ(tiles[0].flags, 0x7u);
    EXPECT_EQ(renderer->tileCopyBarriers.size(), 4u);
    // Each tile copy is written into its slot.
    EXPECT_EQ(uploadAndCountWrites(), 2u + 4u);
}

TEST_F(FrameTest, CachedTilesTakeTheCachesAnswer) {
    useBoundlessArrays();
    addCachedTextures(2);
    frame();
    DLR::DrawTile large = cachedTile(2);
    large.exceedsTMEM = 1;
    DLR::DrawTile invalid = cachedTile(1);
    invalid.valid = 0;
    const auto tiles = setupTiles({large, cachedTile(99), invalid});
    EXPECT_EQ(tiles[0].textureIndex, 1u);
    EXPECT_EQ(tiles[0].flags, 0x8u) << "not replaced and beyond texture memory";
    // The 8 x 8 size comes from the texture that addCachedTextures made, not from the tile.
    EXPECT_FLOAT_EQ(tiles[0].textureDimensions[0], 8.0f);
    EXPECT_EQ(tiles[0].texelMask[0], 0xFFFFFFFFu);
    EXPECT_EQ(tiles[1].textureIndex, 0u) << "an unknown hash reads slot 0";
    EXPECT_EQ(tiles[2].texelMask[0], 0u) << "an invalid tile is left as it was";
}

TEST_F(FrameTest, TheBoundlessArrayGrowsByHalfAndRewritesOnlyChangedSlots) {
    useBoundlessArrays();
    addCachedTextures(10);
    frame();
    EXPECT_EQ(uploadAndCountWrites(), 10u);
    // Capacity leaves room to grow: 10 + 5 + 1 = 16, and further down 16 + 8 + 1 = 25.
    EXPECT_EQ(renderer->textureArraySet->textureCount, 16u);
    frame();
    EXPECT_EQ(uploadAndCountWrites(), 0u) << "nothing changed";
    // This brings the count to 16, exactly the capacity, and the array is still expected to grow.
    addCachedTextures(6);
    frame();
    EXPECT_EQ(uploadAndCountWrites(), 16u) << "a new array is written whole";
    EXPECT_EQ(renderer->textureArraySet->textureCount, 25u);
    // Switching replacements off and on rewrites every slot.
    textureCache->textureMap.replacementsEnabled = false;
    frame();
    EXPECT_EQ(uploadAndCountWrites(), 16u);
    frame();
    EXPECT_EQ(uploadAndCountWrites(), 0u);
    textureCache->textureMap.replacementsEnabled = true;
    frame();
    EXPECT_EQ(uploadAndCountWrites(), 16u);
}

// Without descriptor indexing the frame's textures take the 32 slots in order
// of first use; a slot is rewritten only when what it holds changed.
TEST_F(FrameTest, TheSmallArraysMapTheFramesTexturesInOrderOfUse) {
    addCachedTextures(3);
    frame();
    // Hash 3 is seen first and takes slot 0, hash 1 takes slot 1, the repeated hash 3 finds slot 0
    // again and the tile copy takes slot 2. The remaining slots are filled too, which makes 32
    // writes for three textures.
    auto tiles = setupTiles({cachedTile(3), cachedTile(1), cachedTile(3), tileCopyTile(10)});
    EXPECT_EQ(tiles[0].textureIndex, 0u);
    EXPECT_EQ(tiles[1].textureIndex, 1u);
    EXPECT_EQ(tiles[2].textureIndex, 0u);
    EXPECT_EQ(tiles[3].textureIndex, 2u);
    EXPECT_EQ(uploadAndCountWrites(), 32u) << "every slot is written once";
    // The log still holds the same upload: the TMEM array has its own set with the same slots.
    EXPECT_EQ(textureWrites(renderer->tmemArraySet.get()), 32u);

    frame();
    // Hashes 3 and 1 keep slots 0 and 1, while copy 11 brings another texture than copy 10 into
    // slot 2.
    setupTiles({cachedTile(3), cachedTile(1), tileCopyTile(11)});
    EXPECT_EQ(uploadAndCountWrites(), 1u) << "only the tile copy's slot";
    frame();
    setupTiles({cachedTile(1), cachedTile(3)});
    EXPECT_EQ(uploadAndCountWrites(), 3u) << "slots 0 and 1 swapped; slot 2 back to the dummy";

    textureCache->textureMap.replacementsEnabled = false;
    frame();
    setupTiles({cachedTile(1), cachedTile(3)});
    EXPECT_EQ(uploadAndCountWrites(), 32u);
}

TEST_F(FrameTest, TilesBeyondTheSmallArrayReadSlotZero) {
    addCachedTextures(40);
    frame();
    std::vector<DLR::DrawTile> drawTiles;
    for (uint64_t hash = 1; hash <= 34; hash++) {
        drawTiles.push_back(cachedTile(hash));
    }
    // Hashes 33 and 34 both find the array full, yet a single line is expected, so the message
    // must not be printed per tile.
    testing::internal::CaptureStderr();
    const auto tiles = setupTiles(drawTiles);
    const std::string printed = testing::internal::GetCapturedStderr();
    EXPECT_EQ(tiles[31].textureIndex, 31u);
    EXPECT_EQ(tiles[32].textureIndex, 0u);
    EXPECT_EQ(tiles[33].textureIndex, 0u);
    EXPECT_EQ(std::count(printed.begin(), printed.end(), '\n'), 1);
}

TEST_F(FrameTest, ResetDummiesAreMadeAgainWithTheNewMultisampling) {
    upload();
    // The dummy pointers are read when the lambda runs, so it also matches textures made again
    // after a reset.
    auto dummyBarriers = [&] {
        size_t n = 0;
        for (const auto &call : calls("RenderCommandList::textureBarrier")) {
            n += call.args[0] == ptr(renderer->dummyColorTexture.get()) ||
                 call.args[0] == ptr(renderer->dummyDepthTexture.get());
        }
        return n;
    };
    // Calls startFrame directly because beginFrame() fixes the multisampling. The log is cleared
    // after the upload, leaving the preamble's barriers to be counted.
    auto setupFrame = [&](const rhi::RenderMultisampling &multisampling) {
        renderer->startFrame(&worker, false, 1.0f, multisampling);
        renderer->uploadBuffers(&worker, workload.gpuBuffers, workload.processBuffers);
        device.log.clear();
        renderer->recordSetup(&worker, {}, nullptr, nullptr, workload.processBuffers);
        renderer->waitForUploaders();
    };
    setupFrame(rhi::RenderMultisampling());
    EXPECT_EQ(dummyBarriers(), 2u);
    setupFrame(rhi::RenderMultisampling());
    EXPECT_EQ(dummyBarriers(), 0u);

    rhi::RenderMultisampling four;
    four.sampleCount = 4;
    // The reset drops the textures at once and the next frame makes them again. New textures need
    // their layout barriers anew, hence 2 after the 0 of the frame before.
    renderer->resetDummyTargets();
    EXPECT_EQ(renderer->dummyColorTexture, nullptr);
    setupFrame(four);
    EXPECT_EQ(dummyBarriers(), 2u);
    EXPECT_EQ(static_cast<rhi_test::RecordingTexture *>(renderer->dummyDepthTexture.get())->desc.multisampling.sampleCount, 4u);
}

}  // namespace
