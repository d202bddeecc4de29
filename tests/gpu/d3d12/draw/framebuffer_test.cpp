// Direct3D 12 framebuffers on vkd3d: their descriptor slots, the views of
// array textures (cleared through and read back slice by slice) and a full
// render-target heap.
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "d3d12_test_env.h"

namespace {

using namespace rhi;
using D3D12FramebufferTest = rhi_test::D3D12Test;

// Textures are 8x8 with one mip level, so a subresource index is simply the slice number. The
// flags default to a colour target, and a depth target has to ask for its own.
RenderTextureDesc target(RenderFormat format, uint32_t arraySize = 1, RenderTextureFlags flags = RenderTextureFlag::RENDER_TARGET) {
    RenderTextureDesc desc;
    desc.dimension = RenderTextureDimension::TEXTURE_2D;
    desc.width = 8;
    desc.height = 8;
    desc.depth = 1;
    desc.mipLevels = 1;
    desc.arraySize = arraySize;
    desc.format = format;
    desc.flags = flags;
    return desc;
}

// The cast is unchecked, so the texture must come from a device of this back end. Ownership stays
// with the caller.
D3D12Texture *asTexture(const std::unique_ptr<RenderTexture> &texture) { return static_cast<D3D12Texture *>(texture.get()); }

// The first texel of each slice of an 8x8 RGBA8 array texture.
std::vector<uint32_t> firstTexels(RenderDevice *device, rhi_test::NativeWork &work, D3D12Texture *texture, uint32_t slices) {
    RenderBufferDesc desc;
    // A row of 8 texels holds 32 bytes but is padded to the 256 that Direct3D 12 requires, so a
    // slice takes 8 * 256 = 2048 bytes, and four slices take 8192.
    desc.size = 256 * 8 * slices;
    desc.heapType = RenderHeapType::READBACK;
    std::unique_ptr<RenderBuffer> readback = device->createBuffer(desc);
    // The state before is given by hand and not looked up, so the caller must have left every
    // slice as a render target.
    work.transition(texture->d3d, D3D12_RESOURCE_STATE_RENDER_TARGET, D3D12_RESOURCE_STATE_COPY_SOURCE);
    for (uint32_t slice = 0; slice < slices; slice++) {
        D3D12_TEXTURE_COPY_LOCATION dst = {};
        dst.pResource = static_cast<D3D12Buffer *>(readback.get())->d3d;
        dst.Type = D3D12_TEXTURE_COPY_TYPE_PLACED_FOOTPRINT;
        // Slice 2, for example, starts at byte 4096. Multiples of 2048 also meet the 512-byte
        // alignment Direct3D 12 asks of a placed footprint.
        dst.PlacedFootprint.Offset = uint64_t(slice) * 256 * 8;
        dst.PlacedFootprint.Footprint = {DXGI_FORMAT_R8G8B8A8_UNORM, 8, 8, 1, 256};
        D3D12_TEXTURE_COPY_LOCATION src = {};
        src.pResource = texture->d3d;
        src.Type = D3D12_TEXTURE_COPY_TYPE_SUBRESOURCE_INDEX;
        // Subresources are numbered mip level first, then slice. With one mip level the two
        // numbers are equal.
        src.SubresourceIndex = slice;
        work.list->CopyTextureRegion(&dst, 0, 0, 0, &src, nullptr);
    }
    // This runs the copies together with whatever the caller recorded on the same work list
    // before, such as its clears. The buffer may be mapped only after the wait.
    work.submitAndWait();
    std::vector<uint32_t> texels;
    const auto *bytes = static_cast<const uint8_t *>(readback->map(0, nullptr));
    for (uint32_t slice = 0; slice < slices; slice++) {
        uint32_t texel;
        // Copying the bytes avoids reading the mapped memory through a pointer of another type.
        // The first byte, red, ends up as the lowest one on a little-endian machine.
        std::memcpy(&texel, bytes + slice * 256 * 8, 4);
        texels.push_back(texel);
    }
    readback->unmap(0, nullptr);
    return texels;
}

TEST_F(D3D12FramebufferTest, TwoColourTargetsAndADepthTargetTakeAndGiveBackTheirSlots) {
    D3D12Device *d = d3d12Device();
    auto colorA = device->createTexture(target(RenderFormat::R8G8B8A8_UNORM));
    auto colorB = device->createTexture(target(RenderFormat::R16G16B16A16_FLOAT));
    auto depth = device->createTexture(target(RenderFormat::D32_FLOAT, 1, RenderTextureFlag::DEPTH_TARGET));
    // The counts are taken after the textures exist and right before the framebuffer is made, so
    // the differences below come from the framebuffer alone. Comparing differences also keeps the
    // test independent of the size of the heaps.
    const uint32_t colorFree = d->colorTargetHeapAllocator->freeCount;
    const uint32_t depthFree = d->depthTargetHeapAllocator->freeCount;
    const RenderTexture *colors[] = {colorA.get(), colorB.get()};
    RenderFramebufferDesc desc;
    desc.colorAttachments = colors;
    desc.colorAttachmentsCount = 2;
    desc.depthAttachment = depth.get();
    std::unique_ptr<RenderFramebuffer> framebuffer = device->createFramebuffer(desc);
    ASSERT_NE(framebuffer, nullptr);
    auto *fb = static_cast<D3D12Framebuffer *>(framebuffer.get());
    // Each colour attachment costs one descriptor, and the depth attachment takes its one from a
    // separate heap.
    EXPECT_EQ(d->colorTargetHeapAllocator->freeCount, colorFree - 2);
    EXPECT_EQ(d->depthTargetHeapAllocator->freeCount, depthFree - 1);
    EXPECT_EQ(fb->colorHandles.size(), 2u);
    EXPECT_NE(fb->depthHandleIndex, D3D12Framebuffer::NoHandle);
    EXPECT_EQ(framebuffer->getWidth(), 8u);
    // Destroying the framebuffer has to return its descriptors, since a heap that never got them
    // back would run full. Both counts must be back at their earlier values.
    framebuffer.reset();
    EXPECT_EQ(d->colorTargetHeapAllocator->freeCount, colorFree);
    EXPECT_EQ(d->depthTargetHeapAllocator->freeCount, depthFree);
}

TEST_F(D3D12FramebufferTest, AnArrayTextureIsTargetedWholeOrByItsViewsSlices) {
    auto array = device->createTexture(target(RenderFormat::R8G8B8A8_UNORM, 4));
    D3D12Texture *texture = asTexture(array);
    // A null view stands for the whole texture: the range starts at slice 0 and spans all 4
    // layers.
    const D3D12_RENDER_TARGET_VIEW_DESC whole = D3D12Framebuffer::renderTargetView(texture, nullptr);
    EXPECT_EQ(whole.ViewDimension, D3D12_RTV_DIMENSION_TEXTURE2DARRAY);
    EXPECT_EQ(whole.Texture2DArray.FirstArraySlice, 0u);
    EXPECT_EQ(whole.Texture2DArray.ArraySize, 4u);

    RenderTextureViewDesc viewDesc;
    viewDesc.format = RenderFormat::R8G8B8A8_UNORM;
    viewDesc.dimension = RenderTextureViewDimension::TEXTURE_2D;
    // The view covers slice 2 alone. Being neither the first nor the last slice, it would show a
    // view that ignored the index or ran on to the end.
    viewDesc.arrayIndex = 2;
    viewDesc.arraySize = 1;
    viewDesc.mipLevels = 1;
    std::unique_ptr<RenderTextureView> view = array->createTextureView(viewDesc);
    const RenderTextureView *views[] = {view.get()};
    RenderFramebufferDesc desc;
    // The attachment is given as a view this time and not as a texture, so the descriptor has to
    // take its range from the view.
    desc.colorAttachmentViews = views;
    desc.colorAttachmentsCount = 1;
    std::unique_ptr<RenderFramebuffer> framebuffer = device->createFramebuffer(desc);
    auto *fb = static_cast<D3D12Framebuffer *>(framebuffer.get());
    // The handle is used without a further check in the clear below, so a missing one has to stop
    // the test here.
    ASSERT_EQ(fb->colorHandles.size(), 1u);

    // Clear everything to one colour, then the view's slice to another.
    rhi_test::NativeWork work(device.get());
    // The starting state is taken from what the back end tracks for the texture, because a native
    // transition has to name the state the resource is really in.
    work.transition(texture->d3d, D3D12_RESOURCE_STATES(texture->resourceStates), D3D12_RESOURCE_STATE_RENDER_TARGET);
    const RenderTexture *wholeTexture[] = {array.get()};
    RenderFramebufferDesc wholeDesc;
    wholeDesc.colorAttachments = wholeTexture;
    wholeDesc.colorAttachmentsCount = 1;
    std::unique_ptr<RenderFramebuffer> wholeFramebuffer = device->createFramebuffer(wholeDesc);
    const FLOAT red[4] = {1, 0, 0, 1}, green[4] = {0, 1, 0, 1};
    work.list->ClearRenderTargetView(static_cast<D3D12Framebuffer *>(wholeFramebuffer.get())->colorHandles[0], red, 0, nullptr);
    // The order matters: the clear of the whole array covers slice 2 as well and would wipe out
    // the green if it came second.
    work.list->ClearRenderTargetView(fb->colorHandles[0], green, 0, nullptr);
    // Texels are read as little-endian words, so red, with bytes FF 00 00 FF, becomes 0xFF0000FF,
    // and green becomes 0xFF00FF00. Only index 2 may be green.
    EXPECT_EQ(firstTexels(device.get(), work, texture, 4),
              (std::vector<uint32_t>{0xFF0000FF, 0xFF0000FF, 0xFF00FF00, 0xFF0000FF}));
}

TEST_F(D3D12FramebufferTest, AFullRenderTargetHeapLeavesTheAttachmentOut) {
    D3D12Device *d = d3d12Device();
    std::vector<uint32_t> taken;
    // The loop runs until even one descriptor is refused, so the framebuffer below is certain to
    // find no room for its colour attachment.
    for (uint32_t index; (index = d->colorTargetHeapAllocator->allocate(1)) != D3D12DescriptorHeapAllocator::INVALID_OFFSET;) {
        taken.push_back(index);
    }
    auto color = device->createTexture(target(RenderFormat::R8G8B8A8_UNORM));
    const RenderTexture *colors[] = {color.get()};
    RenderFramebufferDesc desc;
    desc.colorAttachments = colors;
    desc.colorAttachmentsCount = 1;
    testing::internal::CaptureStderr();
    std::unique_ptr<RenderFramebuffer> framebuffer = device->createFramebuffer(desc);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Allocator was unable to find free space for the set.");
    auto *fb = static_cast<D3D12Framebuffer *>(framebuffer.get());
    // The attachment is dropped and no invalid handle is stored, so code that walks the handles
    // sees only usable ones.
    EXPECT_TRUE(fb->colorHandles.empty());
    EXPECT_EQ(framebuffer->getWidth(), 8u);  // the size still comes from the texture
    // The slots were taken straight from the device's allocator and no object owns them, so they
    // have to be given back one by one.
    for (uint32_t index : taken) d->colorTargetHeapAllocator->free(index, 1);
}

} // namespace

namespace {

// The view descriptions of a texture used whole, by its dimension, layers
// and samples; depth views have no 3D form.
TEST(D3D12FramebufferViews, EachDimensionGetsItsViewKindAndRange) {
    // Each case pairs what goes into the texture description with the view dimension expected for
    // a colour and for a depth view.
    struct Case {
        rhi::RenderTextureDimension dimension;
        uint32_t arraySize, samples;
        D3D12_RTV_DIMENSION rtv;
        D3D12_DSV_DIMENSION dsv;
    };
    using D = rhi::RenderTextureDimension;
    // More than one layer selects the array form and more than one sample the MS form, so 3 layers
    // with 4 samples need both. The last two rows have no depth counterpart and expect UNKNOWN
    // there.
    const Case cases[] = {
        {D::TEXTURE_1D, 1, 1, D3D12_RTV_DIMENSION_TEXTURE1D, D3D12_DSV_DIMENSION_TEXTURE1D},
        {D::TEXTURE_1D, 3, 1, D3D12_RTV_DIMENSION_TEXTURE1DARRAY, D3D12_DSV_DIMENSION_TEXTURE1DARRAY},
        {D::TEXTURE_2D, 1, 1, D3D12_RTV_DIMENSION_TEXTURE2D, D3D12_DSV_DIMENSION_TEXTURE2D},
        {D::TEXTURE_2D, 3, 1, D3D12_RTV_DIMENSION_TEXTURE2DARRAY, D3D12_DSV_DIMENSION_TEXTURE2DARRAY},
        {D::TEXTURE_2D, 1, 4, D3D12_RTV_DIMENSION_TEXTURE2DMS, D3D12_DSV_DIMENSION_TEXTURE2DMS},
        {D::TEXTURE_2D, 3, 4, D3D12_RTV_DIMENSION_TEXTURE2DMSARRAY, D3D12_DSV_DIMENSION_TEXTURE2DMSARRAY},
        {D::TEXTURE_3D, 1, 1, D3D12_RTV_DIMENSION_TEXTURE3D, D3D12_DSV_DIMENSION_UNKNOWN},
        {D::UNKNOWN, 1, 1, D3D12_RTV_DIMENSION_UNKNOWN, D3D12_DSV_DIMENSION_UNKNOWN},
    };
    for (const Case &c : cases) {
        // All cases share the same expectations, so the trace names the values of the one that
        // failed.
        SCOPED_TRACE(testing::Message() << "dimension " << uint32_t(c.dimension) << ", layers " << c.arraySize
                                        << ", samples " << c.samples);
        // No device or native resource stands behind this texture. The view functions can work
        // from its description alone, which is why these cases need no fixture.
        rhi::D3D12Texture texture;
        texture.desc.dimension = c.dimension;
        texture.desc.arraySize = c.arraySize;
        texture.desc.multisampling.sampleCount = c.samples;
        texture.desc.format = rhi::RenderFormat::D32_FLOAT;
        const D3D12_RENDER_TARGET_VIEW_DESC rtv = rhi::D3D12Framebuffer::renderTargetView(&texture, nullptr);
        // The last argument asks for a read-only depth view, which must show up as the flag below
        // in every case, also where the dimension is UNKNOWN.
        const D3D12_DEPTH_STENCIL_VIEW_DESC dsv = rhi::D3D12Framebuffer::depthStencilView(&texture, nullptr, true);
        EXPECT_EQ(rtv.ViewDimension, c.rtv);
        EXPECT_EQ(dsv.ViewDimension, c.dsv);
        EXPECT_EQ(dsv.Flags, D3D12_DSV_FLAG_READ_ONLY_DEPTH);
        // The views keep their range in a union, so only the member that belongs to the dimension
        // may be read. The colour dimension picks the branch for both views, as their array forms
        // go together.
        if (c.rtv == D3D12_RTV_DIMENSION_TEXTURE1DARRAY) {
            EXPECT_EQ(rtv.Texture1DArray.ArraySize, 3u);
            EXPECT_EQ(dsv.Texture1DArray.ArraySize, 3u);
        } else if (c.rtv == D3D12_RTV_DIMENSION_TEXTURE2DARRAY) {
            EXPECT_EQ(rtv.Texture2DArray.ArraySize, 3u);
            EXPECT_EQ(dsv.Texture2DArray.ArraySize, 3u);
        } else if (c.rtv == D3D12_RTV_DIMENSION_TEXTURE2DMSARRAY) {
            EXPECT_EQ(rtv.Texture2DMSArray.ArraySize, 3u);
            EXPECT_EQ(dsv.Texture2DMSArray.ArraySize, 3u);
        } else if (c.rtv == D3D12_RTV_DIMENSION_TEXTURE3D) {
            // A 3D colour view counts depth slices in WSize where the others count layers. There
            // is no depth view to compare here.
            EXPECT_EQ(rtv.Texture3D.WSize, 1u);
        }
    }
}

}  // namespace
