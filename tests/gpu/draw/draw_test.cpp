// Framebuffers, render passes, pipelines and the command list on lavapipe:
// what is recorded (seen through wrappers around the Vulkan entry points,
// which still forward to the driver) and what is drawn (read back pixel by
// pixel).
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

#include "../common/gpu_work.h"
#include "../common/vulkan_test_env.h"
#include "spec_comp.h"
#include "triangle_pipeline.h"
#include "vulkan_conversions.h"

using namespace rhi;
using rhi_test::GpuWork;

namespace {

using BF = RenderBufferFlag::Bits;
using TF = RenderTextureFlag::Bits;

// Records what the back end hands to a few Vulkan entry points.
struct Spy {
    // Holds copies, because the arrays behind a create info belong to the caller and need to be
    // valid only during the call. The depth reference has meaning only when hasDepth is set.
    struct RenderPassInfo {
        std::vector<VkAttachmentDescription> attachments;
        std::vector<VkAttachmentReference> colorReferences;
        bool hasDepth = false;
        VkAttachmentReference depthReference = {};
    };
    // Keeps the stage masks and the image barriers of one call. Memory and buffer barriers are
    // forwarded but not kept.
    struct Barrier {
        VkPipelineStageFlags srcStageMask;
        VkPipelineStageFlags dstStageMask;
        std::vector<VkImageMemoryBarrier> images;
    };

    // All of this is static because the wrappers are lambdas without captures. The tests therefore
    // share one record, and install has to clear it.
    static inline int beginRenderPassCount = 0;
    static inline int endRenderPassCount = 0;
    static inline std::vector<Barrier> barriers;
    // One outer entry per call, with that call's regions inside, so a test can tell one copy of
    // three regions from three copies.
    static inline std::vector<std::vector<VkImageCopy>> imageCopies;
    static inline std::vector<std::vector<VkClearRect>> clearRects;
    static inline std::vector<RenderPassInfo> renderPasses;
    // Makes the render pass wrapper fail after it has recorded the request, without asking the
    // driver.
    static inline bool failRenderPasses = false;

    // The real entry points, null until the first install. The wrappers forward through them and
    // remove writes them back.
    static inline PFN_vkCmdBeginRenderPass beginRenderPass = nullptr;
    static inline PFN_vkCmdEndRenderPass endRenderPass = nullptr;
    static inline PFN_vkCmdPipelineBarrier pipelineBarrier = nullptr;
    static inline PFN_vkCmdCopyImage copyImage = nullptr;
    static inline PFN_vkCmdClearAttachments clearAttachments = nullptr;
    static inline PFN_vkCreateRenderPass createRenderPass = nullptr;

    // Must be paired with remove. A second install in a row would save the wrappers as the real
    // functions, and each would then call itself without end.
    static void install() {
        beginRenderPassCount = endRenderPassCount = 0;
        barriers.clear();
        imageCopies.clear();
        clearRects.clear();
        renderPasses.clear();
        failRenderPasses = false;
        // The exchange swaps in the wrapper and returns the driver's function, which the wrapper
        // reaches through the static member.
        beginRenderPass = std::exchange(vkCmdBeginRenderPass, [](VkCommandBuffer b, const VkRenderPassBeginInfo *i, VkSubpassContents c) {
            beginRenderPassCount++;
            beginRenderPass(b, i, c);
        });
        endRenderPass = std::exchange(vkCmdEndRenderPass, [](VkCommandBuffer b) {
            endRenderPassCount++;
            endRenderPass(b);
        });
        pipelineBarrier = std::exchange(
            vkCmdPipelineBarrier, [](VkCommandBuffer b, VkPipelineStageFlags src, VkPipelineStageFlags dst, VkDependencyFlags f,
                                     uint32_t mc, const VkMemoryBarrier *m, uint32_t bc, const VkBufferMemoryBarrier *bb,
                                     uint32_t ic, const VkImageMemoryBarrier *ib) {
                // Copied for the same reason as the render pass arrays. With a count of 0 the two
                // pointers are equal and the list is empty, so a call without image barriers still
                // leaves an entry.
                barriers.push_back({src, dst, std::vector<VkImageMemoryBarrier>(ib, ib + ic)});
                pipelineBarrier(b, src, dst, f, mc, m, bc, bb, ic, ib);
            });
        copyImage = std::exchange(vkCmdCopyImage, [](VkCommandBuffer b, VkImage s, VkImageLayout sl, VkImage d, VkImageLayout dl,
                                                     uint32_t n, const VkImageCopy *r) {
            imageCopies.emplace_back(r, r + n);
            copyImage(b, s, sl, d, dl, n, r);
        });
        clearAttachments = std::exchange(vkCmdClearAttachments, [](VkCommandBuffer b, uint32_t ac, const VkClearAttachment *a,
                                                                   uint32_t rc, const VkClearRect *r) {
            clearRects.emplace_back(r, r + rc);
            clearAttachments(b, ac, a, rc, r);
        });
        createRenderPass = std::exchange(vkCreateRenderPass, [](VkDevice d, const VkRenderPassCreateInfo *info,
                                                                const VkAllocationCallbacks *a, VkRenderPass *out) {
            RenderPassInfo record;
            record.attachments.assign(info->pAttachments, info->pAttachments + info->attachmentCount);
            // Only the first subpass is looked at, so a second one would go unnoticed by the
            // tests.
            const VkSubpassDescription &subpass = info->pSubpasses[0];
            record.colorReferences.assign(subpass.pColorAttachments, subpass.pColorAttachments + subpass.colorAttachmentCount);
            record.hasDepth = subpass.pDepthStencilAttachment != nullptr;
            if (record.hasDepth) {
                record.depthReference = *subpass.pDepthStencilAttachment;
            }
            // Recorded before the forced failure, so that a test can inspect a render pass the
            // driver is never asked to create.
            renderPasses.push_back(record);
            if (failRenderPasses) {
                return VK_ERROR_INITIALIZATION_FAILED;
            }
            return createRenderPass(d, info, a, out);
        });
    }

    // Writes the saved pointers back but keeps the records. Calling it before any install would
    // leave the entry points null.
    static void remove() {
        vkCmdBeginRenderPass = beginRenderPass;
        vkCmdEndRenderPass = endRenderPass;
        vkCmdPipelineBarrier = pipelineBarrier;
        vkCmdCopyImage = copyImage;
        vkCmdClearAttachments = clearAttachments;
        vkCreateRenderPass = createRenderPass;
    }
};

// Puts the wrappers around each test's work: they go in once the base fixture is ready and come
// out before it is torn down.
class DrawTest : public rhi_test::VulkanTest {
protected:
    void SetUp() override {
        VulkanTest::SetUp();
        // A fatal failure in the base only returns from the base's SetUp, so it has to be asked
        // for here. The entry points are not wrapped when the base did not get ready.
        if (!HasFatalFailure()) {
            Spy::install();
        }
    }
    void TearDown() override {
        // A null pointer means install has never run, and remove would then overwrite the entry
        // points with null.
        if (Spy::beginRenderPass != nullptr) {
            Spy::remove();
        }
        VulkanTest::TearDown();
    }

    std::unique_ptr<RenderTexture> makeTexture(uint32_t width, uint32_t height, RenderFormat format, RenderTextureFlags flags,
                                               uint32_t mipLevels = 1) {
        RenderTextureDesc desc;
        desc.dimension = RenderTextureDimension::TEXTURE_2D;
        desc.width = width;
        desc.height = height;
        desc.depth = 1;
        desc.mipLevels = mipLevels;
        desc.arraySize = 1;
        desc.format = format;
        desc.flags = flags;
        return device->createTexture(desc);
    }

    std::unique_ptr<RenderBuffer> makeBuffer(uint64_t size, RenderHeapType heap, RenderBufferFlags flags) {
        RenderBufferDesc desc;
        desc.size = size;
        desc.heapType = heap;
        desc.flags = flags;
        return device->createBuffer(desc);
    }

    // The description points into the vector parameter, which lives until this function returns.
    // The framebuffer must therefore have its own copy of whatever it needs later. An empty list
    // with a depth texture makes a depth-only framebuffer.
    std::unique_ptr<RenderFramebuffer> makeFramebuffer(std::vector<const RenderTexture *> colors, const RenderTexture *depth,
                                                       bool readOnly = false) {
        RenderFramebufferDesc desc;
        desc.colorAttachments = colors.data();
        desc.colorAttachmentsCount = uint32_t(colors.size());
        desc.depthAttachment = depth;
        desc.depthAttachmentReadOnly = readOnly;
        return device->createFramebuffer(desc);
    }

    // The size is in bytes, not in 32-bit words, and the entry point has to be called main.
    std::unique_ptr<RenderShader> makeShader(const uint32_t *code, size_t size) {
        return device->createShader(code, size, "main", RenderShaderFormat::SPIRV);
    }
};

using rhi_test::TrianglePipeline;
using rhi_test::TriangleSlot;
using rhi_test::TriangleVertex;

VkImageLayout oldLayoutOf(const Spy::Barrier &barrier) {
    // The checked access throws for a call without image barriers, which the test framework
    // reports as a failure instead of reading past the list.
    return barrier.images.at(0).oldLayout;
}

// Recording.

TEST_F(DrawTest, ClearAndTwoDrawsShareOneRenderPassUntilABarrier) {
    auto color = makeTexture(64, 64, RenderFormat::R8G8B8A8_UNORM, TF::RENDER_TARGET);
    auto framebuffer = makeFramebuffer({color.get()}, nullptr);
    TrianglePipeline p = rhi_test::makeTrianglePipeline(device.get(), RenderFormat::R8G8B8A8_UNORM);
    // All corners are zero because this test looks only at which commands are recorded, not at
    // pixels. Six of them allow two draws of three.
    const TriangleVertex corners[6] = {};
    auto vertices = rhi_test::makeTriangleVertices(device.get(), corners, 6);
    auto *list = static_cast<VulkanCommandList *>(nullptr);

    GpuWork work(device.get());
    // The cast to the Vulkan class gives access to activeRenderPass, which the test follows from
    // step to step.
    list = static_cast<VulkanCommandList *>(work.begin());
    RenderTextureBarrier toColor(color.get(), RenderTextureLayout::COLOR_WRITE);
    list->barriers(RenderBarrierStage::GRAPHICS, nullptr, 0, &toColor, 1);
    list->setFramebuffer(framebuffer.get());
    rhi_test::bindTrianglePipeline(list, p, vertices.get(), 6, 64, 64);
    EXPECT_EQ(Spy::beginRenderPassCount, 0) << "binding a framebuffer opens no render pass";
    // The clear opens the render pass, because Vulkan allows vkCmdClearAttachments only inside
    // one. The two draws find it open and join it.
    list->clearColor(0, RenderColor{0.0f, 0.0f, 0.0f, 1.0f}, nullptr, 0);
    list->drawInstanced(3, 1, 0, 0);
    list->drawInstanced(3, 1, 3, 0);
    EXPECT_EQ(Spy::beginRenderPassCount, 1);
    EXPECT_EQ(list->activeRenderPass, static_cast<const VulkanFramebuffer *>(framebuffer.get())->renderPass);

    // Four barrier calls are made in this test but only three reach Vulkan: this one has to return
    // early and leave the render pass open.
    list->barriers(RenderBarrierStage::GRAPHICS, nullptr, 0, nullptr, 0);
    EXPECT_EQ(Spy::endRenderPassCount, 0) << "an empty barrier call records nothing";
    RenderTextureBarrier toRead(color.get(), RenderTextureLayout::SHADER_READ);
    // A layout change cannot be recorded in the middle of this render pass, so the list has to
    // close it first.
    list->barriers(RenderBarrierStage::GRAPHICS, nullptr, 0, &toRead, 1);
    EXPECT_EQ(Spy::endRenderPassCount, 1);
    EXPECT_EQ(list->activeRenderPass, VK_NULL_HANDLE);
    // The render pass expects the image in the colour attachment layout, so it has to be moved
    // back before the next draw.
    list->barriers(RenderBarrierStage::GRAPHICS, nullptr, 0, &toColor, 1);
    list->drawInstanced(3, 1, 0, 0);
    EXPECT_EQ(Spy::beginRenderPassCount, 2) << "the next draw begins it again";
    work.submitAndWait();
    // One end comes from the barrier and one from closing the list. A missing second end would
    // leave the command buffer invalid.
    EXPECT_EQ(Spy::endRenderPassCount, 2) << "end closes the open render pass";

    // The clear without rectangles covers the framebuffer.
    ASSERT_EQ(Spy::clearRects.size(), 1u);
    ASSERT_EQ(Spy::clearRects[0].size(), 1u);
    EXPECT_EQ(Spy::clearRects[0][0].rect.extent.width, 64u);
    EXPECT_EQ(Spy::clearRects[0][0].rect.extent.height, 64u);

    // Layouts and source stages come from the texture's previous barrier.
    ASSERT_EQ(Spy::barriers.size(), 3u);
    // Built with the same conversion and the device's own geometry shader support, so the expected
    // mask fits whatever stages this device has.
    const VkPipelineStageFlags graphics = vkconv::toStageFlags(RenderBarrierStage::GRAPHICS, vulkanDevice()->capabilities.geometryShader, false);
    EXPECT_EQ(oldLayoutOf(Spy::barriers[0]), VK_IMAGE_LAYOUT_UNDEFINED);
    // A new texture has no earlier barrier, so its source is the top of the pipe alone. The third
    // barrier below has the graphics stages of the second as its source.
    EXPECT_EQ(Spy::barriers[0].srcStageMask, VkPipelineStageFlags(VK_PIPELINE_STAGE_TOP_OF_PIPE_BIT));
    EXPECT_EQ(oldLayoutOf(Spy::barriers[1]), VK_IMAGE_LAYOUT_COLOR_ATTACHMENT_OPTIMAL);
    EXPECT_EQ(Spy::barriers[1].images[0].newLayout, VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL);
    EXPECT_EQ(oldLayoutOf(Spy::barriers[2]), VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL);
    EXPECT_EQ(Spy::barriers[2].images[0].newLayout, VK_IMAGE_LAYOUT_COLOR_ATTACHMENT_OPTIMAL);
    EXPECT_EQ(Spy::barriers[2].srcStageMask, VK_PIPELINE_STAGE_TOP_OF_PIPE_BIT | graphics);
    EXPECT_EQ(Spy::barriers[2].dstStageMask, graphics | VK_PIPELINE_STAGE_BOTTOM_OF_PIPE_BIT);
}

// A count of 0 records nothing and reads nothing of the array.
TEST_F(DrawTest, NoViewportsOrScissorsRecordNothing) {
    // Static locals, because the lambdas have no captures and can still reach these. The counts
    // are set to 0 below so that a repeated run in one process starts afresh.
    static int viewportCalls = 0;
    static int scissorCalls = 0;
    static PFN_vkCmdSetViewport realViewport = nullptr;
    static PFN_vkCmdSetScissor realScissor = nullptr;
    viewportCalls = scissorCalls = 0;
    realViewport = std::exchange(vkCmdSetViewport, [](VkCommandBuffer b, uint32_t first, uint32_t count, const VkViewport *v) {
        viewportCalls++;
        realViewport(b, first, count, v);
    });
    realScissor = std::exchange(vkCmdSetScissor, [](VkCommandBuffer b, uint32_t first, uint32_t count, const VkRect2D *r) {
        scissorCalls++;
        realScissor(b, first, count, r);
    });
    {
        // The inner block ends the work object before the real entry points are put back.
        GpuWork work(device.get());
        RenderCommandList *list = work.begin();
        // A null array with a count of 0: reading even one element would crash here.
        list->setViewports(nullptr, 0);
        list->setScissors(nullptr, 0);
        const RenderViewport viewport{0, 0, 16, 16};
        const RenderRect scissor{0, 0, 16, 16};
        list->setViewports(&viewport, 1);
        list->setScissors(&scissor, 1);
        work.submitAndWait();
    }
    vkCmdSetViewport = realViewport;
    vkCmdSetScissor = realScissor;
    // Two calls were made for each kind, and only the one with an element may reach Vulkan.
    EXPECT_EQ(viewportCalls, 1);
    EXPECT_EQ(scissorCalls, 1);
}

// Checks the recorded regions, not the texels. A copy of three levels has to be a single command
// with one region per level.
TEST_F(DrawTest, CopyTextureCopiesEveryLevel) {
    auto source = makeTexture(64, 32, RenderFormat::R8G8B8A8_UNORM, TF::NONE, 3);
    auto destination = makeTexture(64, 32, RenderFormat::R8G8B8A8_UNORM, TF::NONE, 3);
    GpuWork work(device.get());
    RenderCommandList *list = work.begin();
    // Both textures change layout in one call, and the copy relies on it: each must be in its
    // transfer layout before copyTexture is recorded.
    RenderTextureBarrier barriers[] = {{source.get(), RenderTextureLayout::COPY_SOURCE},
                                       {destination.get(), RenderTextureLayout::COPY_DEST}};
    list->barriers(RenderBarrierStage::COPY, nullptr, 0, barriers, 2);
    list->copyTexture(destination.get(), source.get());
    work.submitAndWait();
    ASSERT_EQ(Spy::imageCopies.size(), 1u);
    const std::vector<VkImageCopy> &regions = Spy::imageCopies[0];
    ASSERT_EQ(regions.size(), 3u);
    // Each level halves the one before: 64 x 32, then 32 x 16, then 16 x 8.
    const uint32_t extents[3][2] = {{64, 32}, {32, 16}, {16, 8}};
    for (uint32_t level = 0; level < 3; level++) {
        SCOPED_TRACE(level);
        EXPECT_EQ(regions[level].srcSubresource.mipLevel, level);
        EXPECT_EQ(regions[level].dstSubresource.mipLevel, level);
        EXPECT_EQ(regions[level].extent.width, extents[level][0]);
        EXPECT_EQ(regions[level].extent.height, extents[level][1]);
        EXPECT_EQ(regions[level].extent.depth, 1u);
    }
}

// Framebuffers and render passes.

TEST_F(DrawTest, FramebufferAttachmentsAndRenderPass) {
    // The two colour formats differ, so that the checks below would notice attachments in the
    // wrong order.
    auto color0 = makeTexture(48, 40, RenderFormat::R8G8B8A8_UNORM, TF::RENDER_TARGET);
    auto color1 = makeTexture(48, 40, RenderFormat::R16G16B16A16_FLOAT, TF::RENDER_TARGET);
    auto depth = makeTexture(48, 40, RenderFormat::D32_FLOAT, TF::DEPTH_TARGET);
    auto framebuffer = makeFramebuffer({color0.get(), color1.get()}, depth.get());
    const auto *vulkan = static_cast<const VulkanFramebuffer *>(framebuffer.get());
    EXPECT_NE(vulkan->vk, VK_NULL_HANDLE);
    EXPECT_EQ(framebuffer->getWidth(), 48u);
    EXPECT_EQ(framebuffer->getHeight(), 40u);
    EXPECT_EQ(vulkan->colorAttachments.size(), 2u);
    EXPECT_EQ(vulkan->depthAttachment, depth.get());
    EXPECT_EQ(vulkan->depthAttachmentView, nullptr);
    ASSERT_EQ(Spy::renderPasses.size(), 1u);
    // A reference into a vector that grows when the next framebuffer is made. It may be used only
    // up to that point, which is why its checks come first.
    const Spy::RenderPassInfo &pass = Spy::renderPasses[0];
    ASSERT_EQ(pass.attachments.size(), 3u);
    EXPECT_EQ(pass.attachments[0].format, VK_FORMAT_R8G8B8A8_UNORM);
    EXPECT_EQ(pass.attachments[1].format, VK_FORMAT_R16G16B16A16_SFLOAT);
    EXPECT_EQ(pass.attachments[2].format, VK_FORMAT_D32_SFLOAT);
    // Loading keeps what is already in the image. A render pass that was closed by a barrier can
    // thus be begun again without losing earlier draws, and clearing stays a command of its own.
    EXPECT_EQ(pass.attachments[0].loadOp, VK_ATTACHMENT_LOAD_OP_LOAD);
    EXPECT_EQ(pass.attachments[0].initialLayout, VK_IMAGE_LAYOUT_COLOR_ATTACHMENT_OPTIMAL);
    ASSERT_EQ(pass.colorReferences.size(), 2u);
    EXPECT_EQ(pass.colorReferences[1].attachment, 1u);
    ASSERT_TRUE(pass.hasDepth);
    // The depth attachment follows the colours, so its index equals the number of colours, here 2.
    EXPECT_EQ(pass.depthReference.attachment, 2u);
    EXPECT_EQ(pass.depthReference.layout, VK_IMAGE_LAYOUT_DEPTH_STENCIL_ATTACHMENT_OPTIMAL);

    // Depth only: the size comes from the depth texture.
    auto depthOnly = makeFramebuffer({}, depth.get());
    EXPECT_EQ(depthOnly->getWidth(), 48u);
    EXPECT_EQ(depthOnly->getHeight(), 40u);

    // The depth-stencil format gets a view of the framebuffer's own.
    auto depthStencil = makeTexture(16, 16, RenderFormat::D32_FLOAT_S8X24_UINT, TF::DEPTH_TARGET);
    auto withStencil = makeFramebuffer({}, depthStencil.get());
    // The plain depth format above left this pointer null; only the combined format is expected to
    // fill it.
    EXPECT_NE(static_cast<const VulkanFramebuffer *>(withStencil.get())->depthAttachmentView, nullptr);
    EXPECT_NE(static_cast<const VulkanFramebuffer *>(withStencil.get())->vk, VK_NULL_HANDLE);

    // A colour view selects the format.
    RenderTextureViewDesc viewDesc;
    viewDesc.format = RenderFormat::R8G8B8A8_UNORM;
    viewDesc.dimension = RenderTextureViewDimension::TEXTURE_2D;
    auto view = color0->createTextureView(viewDesc);
    // The texture entry is null on purpose. The framebuffer has to take texture and size from the
    // view, and the check below expects colorAttachments[0] to be the view's texture.
    const RenderTexture *unused = nullptr;
    const RenderTextureView *views[] = {view.get()};
    RenderFramebufferDesc viewFramebufferDesc;
    viewFramebufferDesc.colorAttachments = &unused;
    viewFramebufferDesc.colorAttachmentViews = views;
    viewFramebufferDesc.colorAttachmentsCount = 1;
    auto viewFramebuffer = device->createFramebuffer(viewFramebufferDesc);
    EXPECT_EQ(static_cast<const VulkanFramebuffer *>(viewFramebuffer.get())->colorAttachments[0], color0.get());
    EXPECT_EQ(viewFramebuffer->getWidth(), 48u);

    // Views of higher mip levels take their level's size (at least 1).
    auto mipped = makeTexture(48, 40, RenderFormat::R8G8B8A8_UNORM, TF::RENDER_TARGET, 6);
    auto mippedDepth = makeTexture(48, 40, RenderFormat::D32_FLOAT, TF::DEPTH_TARGET, 6);
    // A level's size is the base size shifted right by the level. For level 3 that is 48 >> 3 = 6
    // and 40 >> 3 = 5; for level 5 both shifts give 1, the end of the six-level chain.
    const struct {
        uint32_t level, width, height;
    } levels[] = {{1, 24, 20}, {3, 6, 5}, {5, 1, 1}};
    for (const auto &level : levels) {
        RenderTextureViewDesc levelDesc;
        levelDesc.format = RenderFormat::R8G8B8A8_UNORM;
        levelDesc.dimension = RenderTextureViewDimension::TEXTURE_2D;
        levelDesc.mipSlice = level.level;
        // Vulkan requires a framebuffer attachment view to cover exactly one mip level.
        levelDesc.mipLevels = 1;
        auto levelView = mipped->createTextureView(levelDesc);
        const RenderTextureView *levelViews[] = {levelView.get()};
        RenderFramebufferDesc levelFramebufferDesc;
        levelFramebufferDesc.colorAttachments = &unused;
        levelFramebufferDesc.colorAttachmentViews = levelViews;
        levelFramebufferDesc.colorAttachmentsCount = 1;
        auto levelFramebuffer = device->createFramebuffer(levelFramebufferDesc);
        EXPECT_NE(static_cast<const VulkanFramebuffer *>(levelFramebuffer.get())->vk, VK_NULL_HANDLE);
        EXPECT_EQ(levelFramebuffer->getWidth(), level.width) << level.level;
        EXPECT_EQ(levelFramebuffer->getHeight(), level.height) << level.level;

        // The description is used again for the depth texture with only the format changed, so
        // both views name the same level. Without colours, the size has to come from the depth
        // view.
        levelDesc.format = RenderFormat::D32_FLOAT;
        auto depthView = mippedDepth->createTextureView(levelDesc);
        RenderFramebufferDesc depthFramebufferDesc;
        depthFramebufferDesc.depthAttachmentView = depthView.get();
        auto depthFramebuffer = device->createFramebuffer(depthFramebufferDesc);
        EXPECT_EQ(depthFramebuffer->getWidth(), level.width) << level.level;
        EXPECT_EQ(depthFramebuffer->getHeight(), level.height) << level.level;
    }
}

TEST_F(DrawTest, ReadOnlyDepthUsesNoneOperationsOnlyWithTheExtension) {
    auto depth = makeTexture(16, 16, RenderFormat::D32_FLOAT, TF::DEPTH_TARGET);
    VulkanDevice *vulkan = vulkanDevice();
    // Kept so that the device's real flag can be put back after the loop has forced it both ways.
    const bool supported = vulkan->loadStoreOpNoneSupported;
    for (bool withExtension : {false, true}) {
        SCOPED_TRACE(withExtension);
        // Emptied in each round, so that entry 0 is the render pass of this round.
        Spy::renderPasses.clear();
        vulkan->loadStoreOpNoneSupported = withExtension;
        // The none operations are invalid on a device without the extension:
        // the render pass is only inspected there, and its creation fails.
        Spy::failRenderPasses = withExtension && !supported;
        testing::internal::CaptureStderr();
        auto framebuffer = makeFramebuffer({}, depth.get(), true);
        const std::string printed = testing::internal::GetCapturedStderr();
        ASSERT_EQ(Spy::renderPasses.size(), 1u);
        const VkAttachmentDescription &attachment = Spy::renderPasses[0].attachments.at(0);
        // Without the extension the render pass falls back to load and store, which keep the depth
        // contents as well. The stencil operations have to match the depth ones in both cases.
        const VkAttachmentLoadOp load = withExtension ? VK_ATTACHMENT_LOAD_OP_NONE_EXT : VK_ATTACHMENT_LOAD_OP_LOAD;
        const VkAttachmentStoreOp store = withExtension ? VK_ATTACHMENT_STORE_OP_NONE_EXT : VK_ATTACHMENT_STORE_OP_STORE;
        EXPECT_EQ(attachment.loadOp, load);
        EXPECT_EQ(attachment.storeOp, store);
        EXPECT_EQ(attachment.stencilLoadOp, load);
        EXPECT_EQ(attachment.stencilStoreOp, store);
        // The layout is the read-only one in both rounds: only the load and store operations
        // depend on the extension.
        EXPECT_EQ(attachment.initialLayout, VK_IMAGE_LAYOUT_DEPTH_STENCIL_READ_ONLY_OPTIMAL);
        EXPECT_EQ(Spy::renderPasses[0].depthReference.layout, VK_IMAGE_LAYOUT_DEPTH_STENCIL_READ_ONLY_OPTIMAL);
        const auto *built = static_cast<const VulkanFramebuffer *>(framebuffer.get());
        if (Spy::failRenderPasses) {
            // VK_ERROR_INITIALIZATION_FAILED is -3, printed as 0xFFFFFFFD. The text is compared as
            // a whole, so the failure must give one line and no follow-up message from the
            // framebuffer step.
            EXPECT_EQ(printed, "vkCreateRenderPass failed with error code 0xFFFFFFFD.\n");
            EXPECT_EQ(built->renderPass, VK_NULL_HANDLE);
            EXPECT_EQ(built->vk, VK_NULL_HANDLE);
        } else {
            EXPECT_EQ(printed, "");
            EXPECT_NE(built->vk, VK_NULL_HANDLE);
        }
    }
    vulkan->loadStoreOpNoneSupported = supported;
}

TEST_F(DrawTest, StandaloneRenderPassWithOneColourFormat) {
    const VkFormat format = VK_FORMAT_R8G8B8A8_UNORM;
    // An undefined depth format means no depth attachment. The function returns a bare Vulkan
    // handle, which the caller has to destroy.
    VkRenderPass renderPass = createVulkanRenderPass(vulkanDevice(), &format, 1, VK_FORMAT_UNDEFINED, VK_SAMPLE_COUNT_1_BIT);
    ASSERT_NE(renderPass, VK_NULL_HANDLE);
    vkDestroyRenderPass(vulkanDevice()->vk, renderPass, nullptr);
    ASSERT_EQ(Spy::renderPasses.size(), 1u);
    EXPECT_EQ(Spy::renderPasses[0].attachments.size(), 1u);
    EXPECT_FALSE(Spy::renderPasses[0].hasDepth);

    const VkFormat formats[] = {VK_FORMAT_R8G8B8A8_UNORM, VK_FORMAT_B8G8R8A8_UNORM};
    renderPass = createVulkanRenderPass(vulkanDevice(), formats, 2, VK_FORMAT_D32_SFLOAT, VK_SAMPLE_COUNT_4_BIT);
    ASSERT_NE(renderPass, VK_NULL_HANDLE);
    vkDestroyRenderPass(vulkanDevice()->vk, renderPass, nullptr);
    // Entry 1, because this test does not clear the record after the first render pass.
    const Spy::RenderPassInfo &pass = Spy::renderPasses.at(1);
    ASSERT_EQ(pass.attachments.size(), 3u);
    EXPECT_EQ(pass.attachments[2].samples, VK_SAMPLE_COUNT_4_BIT);
    // The stencil part is loaded as well, although this depth format has no stencil; Vulkan
    // ignores the value there.
    EXPECT_EQ(pass.attachments[2].stencilLoadOp, VK_ATTACHMENT_LOAD_OP_LOAD);
    EXPECT_EQ(pass.depthReference.attachment, 2u);
}

TEST_F(DrawTest, PipelineWithoutItsRenderPassIsHalfBuilt) {
    // Every render pass creation from here to the end of the test fails, the pipeline's own
    // included.
    Spy::failRenderPasses = true;
    testing::internal::CaptureStderr();
    TrianglePipeline p = rhi_test::makeTrianglePipeline(device.get(), RenderFormat::R8G8B8A8_UNORM);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "vkCreateRenderPass failed with error code 0xFFFFFFFD.\n");
    // The pipeline object exists although its creation failed. As with a framebuffer, callers have
    // to look at vk to see whether it can be used.
    const auto *pipeline = static_cast<const VulkanGraphicsPipeline *>(p.pipeline.get());
    EXPECT_EQ(pipeline->renderPass, VK_NULL_HANDLE);
    EXPECT_EQ(pipeline->vk, VK_NULL_HANDLE);
    ASSERT_EQ(Spy::renderPasses.size(), 1u);
    EXPECT_EQ(Spy::renderPasses[0].attachments.size(), 1u);
    EXPECT_FALSE(Spy::renderPasses[0].hasDepth);
}

// Drawing.

// Pixel space (64 × 64) to normalised device coordinates.
TriangleVertex vertex(float x, float y, float z, float r, float g, float b) {
    // Pixel 0 maps to -1, 32 to 0 and 64 to 1. No flip is needed, because y points down in
    // Vulkan's device coordinates as it does in the image.
    return {x / 32.0f - 1.0f, y / 32.0f - 1.0f, z, r, g, b};
}

// Edge-function sign test at the pixel centre; exact for these coordinates.
bool covers(const float (*t)[2], int px, int py, bool &onEdge) {
    // The rasteriser samples a pixel at its centre, so pixel 0 is tested at 0.5.
    const double cx = px + 0.5;
    const double cy = py + 0.5;
    double e[3];
    for (int i = 0; i < 3; i++) {
        const float *a = t[i];
        const float *b = t[(i + 1) % 3];
        // The sign tells on which side of the edge the centre lies. For an edge from (0, 0) to (4,
        // 0), pixel (1, 1) gives 4 * 1.5 - 0 * 1.5 = 6, which is positive.
        e[i] = (double(b[0]) - a[0]) * (cy - a[1]) - (double(b[1]) - a[1]) * (cx - a[0]);
    }
    // Set when the centre lies on the line through an edge, even beyond the edge's ends. That is
    // stricter than needed, but it cannot miss a doubtful pixel.
    onEdge = e[0] == 0.0 || e[1] == 0.0 || e[2] == 0.0;
    // All signs must agree, and either sign will do, so the order of the corners does not matter.
    return (e[0] > 0 && e[1] > 0 && e[2] > 0) || (e[0] < 0 && e[1] < 0 && e[2] < 0);
}

// Written only when ZRV_TEST_IMAGES names a folder, for a look by eye.
void savePng(const std::vector<uint8_t> &rgba, int width, int height, const char *name) {
    const char *folder = getenv("ZRV_TEST_IMAGES");
    if (folder == nullptr) {
        return;
    }
    const std::string path = std::string(folder) + "/" + name;
    // The last argument is the length of a row in bytes, four per pixel without padding. The
    // result is not checked: a picture that cannot be written does not fail the test.
    stbi_write_png(path.c_str(), width, height, 4, rgba.data(), width * 4);
}

TEST_F(DrawTest, TrianglesAreDrawnWithDepthAndSpecializedColours) {
    // The vertex function above divides by half of this size, so the two have to be changed
    // together.
    constexpr uint32_t Size = 64;
    // The near triangle first; the far one then loses where they overlap.
    const float nearTriangle[3][2] = {{6.3125f, 4.0625f}, {58.1875f, 12.4375f}, {20.5625f, 57.8125f}};
    const float farTriangle[3][2] = {{30.0625f, 20.1875f}, {62.4375f, 44.5625f}, {12.8125f, 62.3125f}};
    std::vector<TriangleVertex> vertices;
    for (const auto &p : nearTriangle) {
        // Depth 0.25 against 0.75 for the other triangle. Drawing the near one first makes the
        // depth test matter: without it the far triangle would overwrite the overlap.
        vertices.push_back(vertex(p[0], p[1], 0.25f, 1.0f, 0.0f, 0.0f));
    }
    for (const auto &p : farTriangle) {
        vertices.push_back(vertex(p[0], p[1], 0.75f, 0.0f, 0.0f, 200.0f / 255.0f));
    }
    auto vertexBuffer = rhi_test::makeTriangleVertices(device.get(), vertices.data(), uint32_t(vertices.size()));

    auto color = makeTexture(Size, Size, RenderFormat::R8G8B8A8_UNORM, TF::RENDER_TARGET);
    auto depth = makeTexture(Size, Size, RenderFormat::D32_FLOAT, TF::DEPTH_TARGET);
    auto framebuffer = makeFramebuffer({color.get()}, depth.get());
    TrianglePipeline p = rhi_test::makeTrianglePipeline(device.get(), RenderFormat::R8G8B8A8_UNORM, RenderFormat::D32_FLOAT);
    ASSERT_NE(static_cast<const VulkanGraphicsPipeline *>(p.pipeline.get())->vk, VK_NULL_HANDLE);
    // Four bytes per pixel give 64 * 64 * 4 = 16384 bytes. The buffer lies in the readback heap so
    // that the CPU can map it.
    auto readback = makeBuffer(Size * Size * 4, RenderHeapType::READBACK, BF::NONE);

    GpuWork work(device.get());
    RenderCommandList *list = work.begin();
    RenderTextureBarrier targets[] = {{color.get(), RenderTextureLayout::COLOR_WRITE},
                                      {depth.get(), RenderTextureLayout::DEPTH_WRITE}};
    list->barriers(RenderBarrierStage::GRAPHICS, nullptr, 0, targets, 2);
    list->setFramebuffer(framebuffer.get());
    // Each channel is a whole number over 255, so the 8-bit format stores exactly 16, 32, 48 and
    // 255.
    list->clearColor(0, RenderColor{16.0f / 255.0f, 32.0f / 255.0f, 48.0f / 255.0f, 1.0f});
    // Clears depth but not stencil, which this format lacks. 1.0 is the farthest depth, so both
    // triangles pass against the empty background.
    list->clearDepth(true, false, 1.0f, 0);
    rhi_test::bindTrianglePipeline(list, p, vertexBuffer.get(), uint32_t(vertices.size()), Size, Size);
    list->drawInstanced(3, 1, 0, 0);
    list->drawInstanced(3, 1, 3, 0);
    RenderTextureBarrier toCopy(color.get(), RenderTextureLayout::COPY_SOURCE);
    // Closes the render pass and makes the copy wait for the draws. The copy below expects the
    // image in this layout.
    list->barriers(RenderBarrierStage::COPY, nullptr, 0, &toCopy, 1);
    RenderTextureCopyLocation dst;
    dst.buffer = readback.get();
    dst.type = RenderTextureCopyType::PLACED_FOOTPRINT;
    dst.placedFootprint.format = RenderFormat::R8G8B8A8_UNORM;
    dst.placedFootprint.width = Size;
    dst.placedFootprint.height = Size;
    dst.placedFootprint.depth = 1;
    // Counted in pixels, not bytes. It equals the width, so rows lie directly behind each other
    // and the index (y * Size + x) * 4 used below is right.
    dst.placedFootprint.rowWidth = Size;
    dst.placedFootprint.offset = 0;
    RenderTextureCopyLocation src;
    src.texture = color.get();
    src.type = RenderTextureCopyType::SUBRESOURCE;
    src.subresource.index = 0;
    src.subresource.arrayIndex = 0;
    list->copyTextureRegion(dst, src);
    work.submitAndWait();
    // Both clears and both draws have to share a single render pass.
    EXPECT_EQ(Spy::beginRenderPassCount, 1);

    std::vector<uint8_t> pixels(Size * Size * 4);
    // Valid only after submitAndWait, when the GPU has finished writing. The pixels are copied out
    // so that the buffer can be unmapped before the comparison.
    memcpy(pixels.data(), readback->map(), pixels.size());
    readback->unmap();
    savePng(pixels, Size, Size, "zrv_vulkan_triangles.png");

    const uint8_t clearColor[4] = {16, 32, 48, 255};
    // The corners carry (255, 0, 0) and, for the far triangle, (0, 0, 200). The expected pixels
    // have 7 more in green and 1 more in blue, so a pipeline that lost its specialisation
    // constants would fail here.
    const uint8_t nearColor[4] = {255, 7, 1, 255};
    const uint8_t farColor[4] = {0, 7, 201, 255};
    int mismatches = 0;
    int nearCount = 0;
    int farCount = 0;
    for (int y = 0; y < int(Size); y++) {
        for (int x = 0; x < int(Size); x++) {
            bool nearEdge = false;
            bool farEdge = false;
            const bool inNear = covers(nearTriangle, x, y, nearEdge);
            const bool inFar = covers(farTriangle, x, y, farEdge);
            // An edge through a pixel centre would leave the result to the rasteriser's tie rule,
            // which covers does not model. This guards against corners changed later.
            ASSERT_FALSE(nearEdge || farEdge) << "no pixel centre may lie on an edge (" << x << ", " << y << ")";
            // The near triangle is asked first, which is the result the depth test has to produce
            // in the overlap.
            const uint8_t *expected = inNear ? nearColor : inFar ? farColor : clearColor;
            nearCount += inNear;
            farCount += !inNear && inFar;
            const uint8_t *actual = &pixels[(y * Size + x) * 4];
            // The second part runs only for a wrong pixel, so every mismatch is counted but only
            // the first eight are printed.
            if (memcmp(actual, expected, 4) != 0 && mismatches++ < 8) {
                ADD_FAILURE() << "pixel (" << x << ", " << y << ") is " << int(actual[0]) << "," << int(actual[1]) << ","
                              << int(actual[2]) << "," << int(actual[3]) << ", expected " << int(expected[0]) << ","
                              << int(expected[1]) << "," << int(expected[2]) << "," << int(expected[3]);
            }
        }
    }
    EXPECT_EQ(mismatches, 0);
    // Guards the expectation itself: if the corners or covers went wrong and hardly any triangle
    // was expected, a nearly empty picture could otherwise pass.
    EXPECT_GT(nearCount, 500);
    EXPECT_GT(farCount, 300);
}

TEST_F(DrawTest, ComputePipelineRunsWithSpecializationConstants) {
    // The layout and the set are made from the same description, so they agree. The descriptions
    // only point at this range and at each other, so these locals must outlive the create calls.
    RenderDescriptorRange range(RenderDescriptorRangeType::READ_WRITE_STRUCTURED_BUFFER, 0, 1);
    RenderDescriptorSetDesc setDesc;
    setDesc.descriptorRanges = &range;
    setDesc.descriptorRangesCount = 1;
    RenderPipelineLayoutDesc layoutDesc;
    layoutDesc.descriptorSetDescs = &setDesc;
    layoutDesc.descriptorSetDescsCount = 1;
    auto layout = device->createPipelineLayout(layoutDesc);
    auto set = device->createDescriptorSet(setDesc);
    // Holds 64 values of 4 bytes. It is both storage for the shader and readback memory for the
    // CPU, so no copy is needed in between.
    auto output = makeBuffer(64 * 4, RenderHeapType::READBACK, BF::STORAGE);
    set->setBuffer(0, output.get());
    // The sizeof has to be taken here, on the array itself; inside makeShader there is only a
    // pointer.
    auto shader = makeShader(spec_comp, sizeof(spec_comp));
    RenderComputePipelineDesc desc;
    desc.pipelineLayout = layout.get();
    desc.computeShader = shader.get();
    desc.specConstants = rhi_test::TriangleColorSteps;
    desc.specConstantsCount = 2;
    auto pipeline = device->createComputePipeline(desc);
    ASSERT_NE(static_cast<const VulkanComputePipeline *>(pipeline.get())->vk, VK_NULL_HANDLE);
    // Any name gives program 0 on a compute pipeline, as the made-up name shows.
    EXPECT_EQ(pipeline->getProgram("anything").programIndex, 0u);

    GpuWork work(device.get());
    RenderCommandList *list = work.begin();
    list->setPipeline(pipeline.get());
    list->setComputePipelineLayout(layout.get());
    list->setComputeDescriptorSet(set.get(), 0);
    // A single work group has to fill all 64 values.
    list->dispatch(1, 1, 1);
    work.submitAndWait();
    const auto *values = static_cast<const uint32_t *>(output->map());
    for (int i = 0; i < 64; i++) {
        // Stops at the first wrong value, so a shader that did not run gives one message and not
        // 64.
        ASSERT_EQ(values[i], 7001u) << i;
    }
    output->unmap();
}

} // namespace
