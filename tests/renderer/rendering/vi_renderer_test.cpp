// The video-interface output: where the picture goes in the window, and the
// pass recorded on the recording fake with the descriptor set kept or
// rebuilt as the filtering changes its sampler.
#include <gtest/gtest.h>

#include "dlr/rendering/vi_renderer.h"
#include "recording_render.h"

namespace {

// A VI showing a 320-wide 16-bit picture of the given lines.
DLR::VI pictureVI(uint32_t width = 320, uint32_t lines = 240) {
    // The defaults fit together: the horizontal region spans two units per picture column, the
    // vertical region two units per line, and the origin lies one 16-bit line past 0x100000.
    // Changing one argument moves the dependent fields with it.
    DLR::VI vi;
    vi.status = 2;
    vi.width = width;
    vi.origin = 0x100000 + width * 2;
    // Start in the high half, end in the low half. A width of 320 gives 108 to 748, a span of 640.
    vi.hRegion = (108u << 16) | (108u + 2 * width);
    // For 240 lines this is 37 to 513, a span of 476; halved, that is 238, which the rounding
    // brings to 240.
    vi.vRegion = (37u << 16) | (37u + 2 * lines - 4);  // lines are rounded to fours
    vi.xTransform = 0x200;
    vi.yTransform = 0x400;
    return vi;
}

struct Window {
    uint32_t width, height;
};

// Swap chain reduced to a settable size. It has no textures to hand out and refuses to acquire
// one, so a pass recorded against it can depend on little more than getWidth() and getHeight().
struct SizedSwapChain : rhi::RenderSwapChain {
    uint32_t width = 1920, height = 1080;
    bool present(uint32_t, rhi::RenderCommandSemaphore **, uint32_t) override { return true; }
    void wait() override {}
    bool resize() override { return true; }
    bool needsResize() const override { return false; }
    void setVsyncEnabled(bool) override {}
    bool isVsyncEnabled() const override { return false; }
    uint32_t getWidth() const override { return width; }
    uint32_t getHeight() const override { return height; }
    rhi::RenderTexture *getTexture(uint32_t) override { return nullptr; }
    uint32_t getTextureCount() const override { return 0; }
    bool acquireTexture(rhi::RenderCommandSemaphore *, uint32_t *) override { return false; }
    rhi::RenderWindow getWindow() const override { return {}; }
    bool isEmpty() const override { return false; }
    uint32_t getRefreshRate() const override { return 0; }
};

}  // namespace

TEST(VIRendererOutput, PictureFittedIntoTheWindow) {
    // A 4:3 picture in a 1920 x 1080 window is limited by the height: 1080 * 4 / 3 = 1440 wide,
    // leaving (1920 - 1440) / 2 = 240 on either side. In a 1000 x 1000 window the width limits it:
    // 750 high, 125 above and below.
    const struct {
        const char *name;
        Window window;
        DLR::VI vi;
        float scale;
        uint32_t downsample;
        bool removeBlackBorders;
        // The viewport holds a position and a size, the scissor holds edges. For the wide window
        // the same area is therefore written with 1440 as the width in one and 240 + 1440 = 1680
        // as the right edge in the other.
        rhi::RenderViewport viewport;
        rhi::RenderRect scissor;
    } cases[] = {
        {"wide window", {1920, 1080}, pictureVI(), 4.0f, 1, true, {240, 0, 1440, 1080}, {240, 0, 1680, 1080}},
        {"square window", {1000, 1000}, pictureVI(), 4.0f, 1, true, {0, 125, 1000, 750}, {0, 125, 1000, 875}},
        {"downsampling keeps the viewport", {1920, 1080}, pictureVI(), 4.0f, 2, true, {240, 0, 1440, 1080}, {240, 0, 1680, 1080}},
        {"same aspect fills", {640, 480}, pictureVI(), 1.0f, 1, true, {0, 0, 640, 480}, {0, 0, 640, 480}},
        {"borders kept: 4:3", {1000, 1000}, pictureVI(304, 224), 1.0f, 1, false, {0, 125, 1000, 750}, {0, 125, 1000, 875}},
    };
    for (const auto &c : cases) {
        rhi::RenderViewport viewport;
        rhi::RenderRect scissor;
        DLR::VIRenderer::computeOutputRect(c.window.width, c.window.height, c.vi, {c.scale, c.scale}, c.downsample,
                                           c.removeBlackBorders, viewport, scissor);
        EXPECT_FLOAT_EQ(viewport.x, c.viewport.x) << c.name;
        EXPECT_FLOAT_EQ(viewport.y, c.viewport.y) << c.name;
        EXPECT_FLOAT_EQ(viewport.width, c.viewport.width) << c.name;
        EXPECT_FLOAT_EQ(viewport.height, c.viewport.height) << c.name;
        EXPECT_EQ(viewport.maxDepth, 1.0f);
        EXPECT_EQ(scissor.left, c.scissor.left) << c.name;
        EXPECT_EQ(scissor.top, c.scissor.top) << c.name;
        EXPECT_EQ(scissor.right, c.scissor.right) << c.name;
        EXPECT_EQ(scissor.bottom, c.scissor.bottom) << c.name;
    }
    // Without the borders removed a 304 x 224 picture takes its own shape.
    rhi::RenderViewport viewport;
    rhi::RenderRect scissor;
    DLR::VIRenderer::computeOutputRect(1000, 1000, pictureVI(304, 224), {1.0f, 1.0f}, 1, true, viewport, scissor);
    // 304 / 224 is about 1.357 and 4:3 about 1.333, so the tolerance is tight enough to tell this
    // shape from the one in the last table row.
    EXPECT_NEAR(viewport.width / viewport.height, 304.0f / 224.0f, 1e-4f);
}

TEST(VIRendererOutput, FilteringPicksThePipelineAndKeepsTheSetPerSampler) {
    rhi_test::RecordingDevice device;
    rhi_test::RecordingInterface renderInterface;
    DLR::ShaderLibrary library(false, false);
    library.setupCommonShaders(&renderInterface, &device);
    SizedSwapChain swapChain;
    auto queue = device.createCommandQueue(rhi::RenderCommandListType::DIRECT);
    auto list = queue->createCommandList();
    rhi::RenderTextureDesc desc;
    rhi_test::RecordingTexture texture(&device.log, desc);
    const DLR::VI vi = pictureVI();

    // Declared after the device, library and texture, so it is destroyed before them and its
    // descriptor set is released while they still exist.
    DLR::VIRenderer renderer;
    DLR::VIRenderer::RenderParams params;
    params.device = &device;
    params.commandList = list.get();
    params.texture = &texture;
    params.swapChain = &swapChain;
    params.shaderLibrary = &library;
    // The scale has to agree with the texture size below: 320 x 240 at four times is 1280 x 960.
    params.resolutionScale = {4.0f, 4.0f, 1.0f, 1.0f};
    params.textureWidth = 1280;
    params.textureHeight = 960;
    params.vi = &vi;
    // Clears the log first, so the counts read after a call belong to that pass alone. The
    // returned pointer is borrowed; the renderer keeps owning the set and may replace it in a
    // later pass.
    auto render = [&](int32_t filtering) {
        device.log.clear();
        params.filtering = filtering;
        renderer.render(params);
        return renderer.descriptorSet.get();
    };
    const DLR::VideoInterfaceDescriptorSet *linear = render(DLR::VIRenderer::Linear);
    ASSERT_NE(linear, nullptr);
    EXPECT_EQ(device.log.count("RenderDevice::createDescriptorSet"), 1u);
    const auto pipelines = device.log.named("RenderCommandList::setPipeline");
    ASSERT_EQ(pipelines.size(), 1u);
    EXPECT_EQ(pipelines[0].args[1], rhi_test::ptr(library.videoInterfaceLinear.pipeline.get()));
    const auto draws = device.log.named("RenderCommandList::drawInstanced");
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].args[1], 3u);

    // Equal addresses show that the set from the first pass was kept, although the pipeline
    // changes between the two filters.
    EXPECT_EQ(render(DLR::VIRenderer::AntiAliasedPixelScaling), linear) << "the same linear sampler";
    EXPECT_EQ(device.log.count("RenderDevice::createDescriptorSet"), 0u);
    EXPECT_EQ(device.log.named("RenderCommandList::setPipeline")[0].args[1],
              rhi_test::ptr(library.videoInterfacePixelScaling.pipeline.get()));
    EXPECT_EQ(device.log.count("RenderDescriptorSet::setTexture"), 1u) << "the picture is written every time";

    // The returned address is not compared with the earlier one, because a new set could be
    // allocated where a released one was. The creation count and the recorded sampler show the
    // change instead.
    render(DLR::VIRenderer::Nearest);
    EXPECT_EQ(device.log.count("RenderDevice::createDescriptorSet"), 1u) << "the point sampler needs a new set";
    EXPECT_EQ(renderer.descriptorSetSampler, library.nearestSamplers.borderBorder.get());
}
