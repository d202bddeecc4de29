// The workload thread's frame rendering on the recording fake: which pairs
// are fitted and recorded, the dummy depth target, and the half scale of
// tall images.
#include <gtest/gtest.h>

#include "dlr/app/frame_rendering.h"
#include "dlr/gpu_core/multisampling.h"
#include "dlr/gpu_core/raster_shader_cache.h"
#include "recording_render.h"
#include "workload_builder.h"

namespace {

// Everything the frame renderer needs is wired by hand, so the tests call it directly on their own
// thread. The order within a test is workload(), which fills slot 0 of the queue, then frame(),
// which groups that slot's projections, then renderFrame() or setupPairTargets(). The worker and
// uploaders hold pointers to the device, which is declared first so that it is destroyed after
// them.
class FrameRenderingTest : public testing::Test {
protected:
    rhi_test::RecordingDevice device;
    rhi_test::RecordingInterface renderInterface;
    DLR::RenderWorker worker{&device, "Workload Graphics", rhi::RenderCommandListType::DIRECT};
    DLR::BufferUploader uploaders[3] = {DLR::BufferUploader(&device), DLR::BufferUploader(&device),
                                        DLR::BufferUploader(&device)};
    DLR::ShaderLibrary library{false, false};
    DLR::RasterShaderCache cache{1, 1};
    DLR::SharedRenderState shared;
    DLR::WorkloadQueue queue;
    std::unique_ptr<DLR::WorkloadFrameRenderer> renderer;
    DLR::WorkloadConfiguration configuration;

    void SetUp() override {
        library.setupCommonShaders(&renderInterface, &device);
        library.setupMultisamplingShaders(&renderInterface, &device, DLR::createMultisampling(1, false));
        cache.setup(&device, rhi::RenderShaderFormat::SPIRV, library, DLR::createMultisampling(1, false));
        queue.ext.device = &device;
        queue.ext.worker = &worker;
        for (int i = 0; i < 3; i++) {
            queue.ext.uploaders[i] = &uploaders[i];
        }
        queue.ext.sharedRenderState = &shared;
        queue.ext.rasterShaderCache = &cache;
        queue.ext.shaderLibrary = &library;
        // Created last, because it is built from the queue, whose ext pointers are all set by now.
        renderer = std::make_unique<DLR::WorkloadFrameRenderer>(queue);
    }
    // The queue is declared after the uploaders and so is destroyed before them. Waiting for idle
    // here keeps an upload from still reading the workload's arrays when they go away.
    void TearDown() override {
        renderer.reset();
        for (DLR::BufferUploader &uploader : uploaders) {
            uploader.waitForIdle();
        }
    }

    // Pairs without projections that drew the rectangle given (in pixels), at the
    // colour addresses given; the workload's VI shows 320 x 240.
    DLR::Workload &workload(std::initializer_list<uint32_t> addresses, uint32_t lines = 240) {
        DLR::Workload &w = queue.workloads[0];
        match_test::WorkloadBuilder b(w);
        for (uint32_t address : addresses) {
            b.addPair(address);
            // Rectangle coordinates are in quarter pixels: 320 x 240 becomes 1280 x 960, and 480
            // lines become 1920.
            b.pair().drawColorArea = DLR::FixedRect(0, 0, 320 * 4, int32_t(lines) * 4);
            b.pair().drawCallCount = 1;  // keeps the next image from reusing the pair
        }
        // Stays at 240 lines whatever the pair drew, so a pair of 480 lines counts as twice the
        // shown height.
        w.viewRect = {320, 240};
        return w;
    }
    DLR::WorkloadFrame frame() {
        // Grouping reads the workload as it is now, so frame() has to follow the last workload()
        // call.
        renderer->groupProjections(0, queue.workloads[0], 0);
        DLR::WorkloadFrame f;
        f.workload = &queue.workloads[0];
        f.configuration = &configuration;
        return f;
    }
};

}  // namespace

TEST_F(FrameRenderingTest, TheDebuggerPairLimitStopsTheFrame) {
    DLR::Workload &w = workload({0x100000, 0x200000});
    // The limit is inclusive: pair 0 is still drawn and pair 1 is the first one left out.
    w.debuggerLastPairIndex = 0;
    renderer->renderFrame(frame());
    EXPECT_EQ(renderer->lastRecordedPairs, std::vector<uint32_t>{0});
    EXPECT_NE(shared.framebufferManager.find(0x100000), nullptr);
    EXPECT_EQ(shared.framebufferManager.find(0x200000), nullptr) << "the second pair was not even fitted";

    // A negative index lifts the limit, and the same workload now records both pairs.
    w.debuggerLastPairIndex = -1;
    renderer->renderFrame(frame());
    EXPECT_EQ(renderer->lastRecordedPairs, (std::vector<uint32_t>{0, 1}));
    EXPECT_NE(shared.framebufferManager.find(0x200000), nullptr);
}

// Every recorded pair carries a fresh scene preset, whatever the groups'
// presets held before the workload.
TEST_F(FrameRenderingTest, EachPairCarriesAFreshScenePreset) {
    workload({0x100000, 0x200000});
    for (auto &group : renderer->pairGroups) {
        // 7 differs from both expected values, 1.5 and 0.35, so a value left over in a group would
        // show up below.
        group.presetScene.giDiffuseStrength = 7.0f;
        group.presetScene.tonemapExposure = 7.0f;
    }
    for (int round = 0; round < 2; round++) {
        renderer->renderFrame(frame());
        ASSERT_EQ(renderer->lastRecordedScenePresets.size(), 2u);
        for (const DLR::PresetScene &preset : renderer->lastRecordedScenePresets) {
            EXPECT_EQ(preset.giDiffuseStrength, 1.5f);
            EXPECT_EQ(preset.tonemapExposure, 0.35f);
            EXPECT_TRUE(preset.enabled);
        }
    }
    // The groups themselves were overwritten, not just the recorded copies.
    EXPECT_EQ(renderer->pairGroups[0].presetScene.tonemapExposure, 0.35f);
    EXPECT_EQ(renderer->pairGroups[1].presetScene.tonemapExposure, 0.35f);
}

// Pairs without a depth image share the dummy depth target, made once.
TEST_F(FrameRenderingTest, PairsWithoutDepthDrawWithTheDummyTarget) {
    workload({0x100000, 0x200000});
    renderer->renderFrame(frame());
    // A second frame has to reuse the depth target and both framebuffers: the creation count stays
    // at 1 and the storage map at two entries, one for each colour address.
    renderer->renderFrame(frame());
    EXPECT_EQ(renderer->dummyDepthCreations, 1u);
    ASSERT_NE(renderer->dummyDepthTarget, nullptr);
    EXPECT_FALSE(renderer->dummyDepthTarget->isEmpty());
    ASSERT_EQ(renderer->renderFramebufferManager->storageMap.size(), 2u);
    for (const auto &[hash, storage] : renderer->renderFramebufferManager->storageMap) {
        EXPECT_EQ(storage.depthTarget, renderer->dummyDepthTarget.get());
        EXPECT_NE(storage.colorTarget, nullptr);
    }
}

TEST_F(FrameRenderingTest, TallImagesAreDrawnAtHalfTheScale) {
    // The rows cover a halved scale and downsample (4 and 4 become 2 and 2), an image of 359 lines
    // that is not tall enough, a scale of 1.5 that is kept since half of it would fall below 1,
    // and a downsample of 1 that stays 1 while the scale halves.
    const struct {
        float scale;
        uint32_t downsample, lines;
        float expectedScale;
        uint32_t expectedDownsample;
    } cases[] = {
        {4.0f, 4, 480, 2.0f, 2},
        {4.0f, 4, 359, 4.0f, 4},
        {1.5f, 2, 480, 1.5f, 2},
        {2.0f, 1, 480, 1.0f, 1},
    };
    for (const auto &c : cases) {
        DLR::Workload &w = workload({0x100000}, c.lines);
        configuration.resolutionScale = {c.scale, c.scale};
        configuration.downsampleMultiplier = c.downsample;
        const DLR::WorkloadFrame f = frame();
        DLR::WorkloadFrameRenderer::PairTargets t;
        // renderFrame() is called without this mutex elsewhere, but setupPairTargets() is called
        // directly here, so the test holds it around the shared framebuffer managers.
        std::lock_guard lock(shared.framebufferMutex);
        ASSERT_TRUE(renderer->setupPairTargets(f, w, 0, t));
        EXPECT_FLOAT_EQ(t.resolutionScale.y, c.expectedScale) << c.scale << " " << c.lines;
        EXPECT_EQ(t.downsampleMultiplier, c.expectedDownsample) << c.scale << " " << c.lines;
        ASSERT_NE(t.colorTarget, nullptr);
        EXPECT_EQ(t.colorTarget->downsampleMultiplier, c.expectedDownsample);
        // For the four rows this is 960, 1436, 720 and 480.
        EXPECT_EQ(t.scaledHeight, uint32_t(float(c.lines) * c.expectedScale));
        // All cases use the same address, so the framebuffer fitted for this one must not carry
        // over into the next.
        shared.framebufferManager.clear();
    }
}

// An interpolated frame without multisampling: the displayed pair draws
// straight into the interpolation target through an override, which is gone
// after the frame; the device framebuffer is told apart by the target number.
TEST_F(FrameRenderingTest, TheDisplayedPairDrawsIntoTheInterpolationTarget) {
    workload({0x100000});
    DLR::RenderTarget interpolationTarget(0x100000, 1, rhi::RenderMultisampling(), false);
    DLR::WorkloadFrame f = frame();
    // Has to name the pair's own colour image, by address and 320 pixel width, for the override to
    // catch its drawing.
    f.displayedTargetKey = DLR::RenderTargetKey(0x100000, 320, 2, 1);
    f.displayedPairIndex = 0;
    f.target = &interpolationTarget;
    f.targetNumber = 1;
    f.currentWeight = 0.5f;
    renderer->renderFrame(f);
    // An override left behind would send later drawing to a target that lives only as long as this
    // test body.
    EXPECT_TRUE(shared.renderTargetManager.overrideMap.empty()) << "the override is removed";
    ASSERT_EQ(renderer->renderFramebufferManager->storageMap.size(), 1u);
    const DLR::RenderFramebufferStorage &storage = renderer->renderFramebufferManager->storageMap.begin()->second;
    EXPECT_EQ(storage.colorTarget, &interpolationTarget);
    // The target number ends up in the framebuffer key.
    EXPECT_EQ(storage.key.discriminator, 1u);
    EXPECT_FALSE(interpolationTarget.isEmpty()) << "fitted to the pair";
    // The stored framebuffer points at interpolationTarget, a local that is destroyed before
    // TearDown() resets the renderer, so it is dropped while the target still exists.
    renderer->renderFramebufferManager->destroyAll();
}
