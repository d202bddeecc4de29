/*
 * Turns a framebuffer description into Direct3D 12 render-target and depth-stencil views, each in
 * a CPU descriptor slot of its own. The constructor handles the color attachments first and then
 * depth: attachmentRange reduces a texture and its optional view to one AttachmentRange,
 * setViewDimension writes that into the native description, and the view is created in a slot from
 * the device's heap allocators. The slot indices are kept so that the destructor can hand them
 * back, which means the device must outlive the framebuffer. Textures are held as plain pointers,
 * with no reference taken here.
 */
#include <cstdio>

#include "d3d12_formats.h"
#include "rhi/d3d12.h"

namespace rhi {

namespace {

// What one attachment's view selects: its format, dimension, level and layers.
struct AttachmentRange {
    RenderFormat format = RenderFormat::UNKNOWN;
    uint32_t dimension = 0;  // RenderTextureViewDimension's and RenderTextureDimension's 1D, 2D, 3D
    // The level and first layer keep these zeros when an attachment has no view, which selects the
    // top level and the layers from 0 on.
    uint32_t mipSlice = 0;
    uint32_t firstArraySlice = 0;
    uint32_t arraySize = 0;
    // Both flags describe the texture itself, even when a view narrows the layers, because the
    // native dimension has to suit the resource.
    bool layered = false;
    bool multisampled = false;
};

AttachmentRange attachmentRange(const D3D12Texture *texture, const D3D12TextureView *view) {
    AttachmentRange range;
    const RenderTextureDesc &desc = texture->desc;
    // A view of one layer of a six-layer 2D texture still counts as layered: arrayIndex 2 with
    // arraySize 1 becomes a TEXTURE2DARRAY view with FirstArraySlice 2 and ArraySize 1. A plain
    // TEXTURE2D description has no field for the layer and would reach layer 0.
    range.layered = desc.arraySize > 1;
    range.multisampled = desc.multisampling.sampleCount > 1;
    if (view != nullptr) {
        range.format = view->desc.format;
        range.dimension = uint32_t(view->desc.dimension);
        range.mipSlice = view->desc.mipSlice;
        range.firstArraySlice = view->desc.arrayIndex;
        range.arraySize = view->desc.arraySize;
    } else {
        range.format = desc.format;
        range.dimension = uint32_t(desc.dimension);
        range.arraySize = desc.arraySize;
    }
    return range;
}

// The view dimensions of one kind of view description.
template <typename Dimension>
struct ViewDimensions {
    // The render-target and depth-stencil enums number their dimensions differently, so each
    // caller passes its own table. The tables are filled by position, so their entries must follow
    // this order.
    Dimension unknown, texture1D, texture1DArray, texture2D, texture2DArray, texture2DMS, texture2DMSArray, texture3D;
};

// Fills the dimension and its subresource fields of a render-target or
// depth-stencil view description from the attachment's range.
template <typename Desc, typename Dimension>
void setViewDimension(Desc &v, const AttachmentRange &r, const ViewDimensions<Dimension> &d) {
    // The unknown dimension remains if no case below applies.
    v.ViewDimension = d.unknown;
    switch (r.dimension) {
    case 1:
        if (r.layered) {
            v.ViewDimension = d.texture1DArray;
            v.Texture1DArray.MipSlice = r.mipSlice;
            v.Texture1DArray.FirstArraySlice = r.firstArraySlice;
            v.Texture1DArray.ArraySize = r.arraySize;
        } else {
            v.ViewDimension = d.texture1D;
            v.Texture1D.MipSlice = r.mipSlice;
        }
        break;
    case 2:
        // The combined case has to be tested first; either single test would also match a
        // multisampled array and pick the wrong dimension.
        if (r.layered && r.multisampled) {
            v.ViewDimension = d.texture2DMSArray;
            v.Texture2DMSArray.FirstArraySlice = r.firstArraySlice;
            v.Texture2DMSArray.ArraySize = r.arraySize;
        } else if (r.layered) {
            v.ViewDimension = d.texture2DArray;
            v.Texture2DArray.MipSlice = r.mipSlice;
            v.Texture2DArray.FirstArraySlice = r.firstArraySlice;
            v.Texture2DArray.ArraySize = r.arraySize;
        } else if (r.multisampled) {
            // There is no level to set, since multisampled textures have a single mip level.
            v.ViewDimension = d.texture2DMS;
        } else {
            v.ViewDimension = d.texture2D;
            v.Texture2D.MipSlice = r.mipSlice;
        }
        break;
    case 3:
        // The depth-stencil description has no Texture3D member. The compile-time test drops this
        // body for it, where an ordinary if would not compile; a 3D depth attachment therefore
        // keeps the unknown dimension.
        if constexpr (requires { v.Texture3D; }) {
            v.ViewDimension = d.texture3D;
            v.Texture3D.MipSlice = r.mipSlice;
            // A 3D target is bound as one depth slice, slice 0 of the chosen level; the range's
            // layer fields play no part.
            v.Texture3D.FirstWSlice = 0;
            v.Texture3D.WSize = 1;
        }
        break;
    default: break;
    }
}

// Only prints; the callers then return without adding the target, and construction goes on.
void reportFullHeap() {
    std::fprintf(stderr, "Allocator was unable to find free space for the set.");
}

} // namespace

D3D12_RENDER_TARGET_VIEW_DESC D3D12Framebuffer::renderTargetView(const D3D12Texture *texture, const D3D12TextureView *view) {
    const AttachmentRange r = attachmentRange(texture, view);
    D3D12_RENDER_TARGET_VIEW_DESC v = {};
    v.Format = DXGI_FORMAT(d3d12conv::toDXGI(r.format));
    setViewDimension(v, r,
                     ViewDimensions<D3D12_RTV_DIMENSION>{D3D12_RTV_DIMENSION_UNKNOWN, D3D12_RTV_DIMENSION_TEXTURE1D,
                                                         D3D12_RTV_DIMENSION_TEXTURE1DARRAY,
                                                         D3D12_RTV_DIMENSION_TEXTURE2D,
                                                         D3D12_RTV_DIMENSION_TEXTURE2DARRAY,
                                                         D3D12_RTV_DIMENSION_TEXTURE2DMS,
                                                         D3D12_RTV_DIMENSION_TEXTURE2DMSARRAY,
                                                         D3D12_RTV_DIMENSION_TEXTURE3D});
    return v;
}

D3D12_DEPTH_STENCIL_VIEW_DESC D3D12Framebuffer::depthStencilView(const D3D12Texture *texture, const D3D12TextureView *view,
                                                                 bool readOnly) {
    const AttachmentRange r = attachmentRange(texture, view);
    D3D12_DEPTH_STENCIL_VIEW_DESC v = {};
    // The combined depth-stencil format maps to 19, a typeless format that a depth view cannot
    // use, so the helper turns it into 20. Other formats pass through as they are.
    v.Format = DXGI_FORMAT(d3d12conv::toDepthStencilViewFormat(r.format));
    v.Flags = readOnly ? D3D12_DSV_FLAG_READ_ONLY_DEPTH : D3D12_DSV_FLAG_NONE;
    // Depth views have no 3D form.
    setViewDimension(v, r,
                     ViewDimensions<D3D12_DSV_DIMENSION>{D3D12_DSV_DIMENSION_UNKNOWN, D3D12_DSV_DIMENSION_TEXTURE1D,
                                                         D3D12_DSV_DIMENSION_TEXTURE1DARRAY,
                                                         D3D12_DSV_DIMENSION_TEXTURE2D,
                                                         D3D12_DSV_DIMENSION_TEXTURE2DARRAY,
                                                         D3D12_DSV_DIMENSION_TEXTURE2DMS,
                                                         D3D12_DSV_DIMENSION_TEXTURE2DMSARRAY,
                                                         D3D12_DSV_DIMENSION_UNKNOWN});
    return v;
}

D3D12Framebuffer::D3D12Framebuffer(D3D12Device *device, const RenderFramebufferDesc &desc) : device(device) {
    for (uint32_t i = 0; i < desc.colorAttachmentsCount; i++) {
        // The view array may be missing as a whole or hold null entries, so views and plain
        // textures can be mixed within one framebuffer.
        const RenderTextureView *viewEntry = desc.colorAttachmentViews != nullptr ? desc.colorAttachmentViews[i] : nullptr;
        const auto *view = static_cast<const D3D12TextureView *>(viewEntry);
        // A view takes precedence and brings its own texture; colorAttachments is read only for an
        // entry without a view.
        const D3D12Texture *texture =
            view != nullptr ? view->texture : static_cast<const D3D12Texture *>(desc.colorAttachments[i]);
        addColorTarget(texture, view);
        // The first color attachment sets the framebuffer's size, taken from the texture's full
        // extent.
        if (i == 0) {
            width = texture->desc.width;
            height = texture->desc.height;
        }
    }
    if (desc.depthAttachment != nullptr || desc.depthAttachmentView != nullptr) {
        const auto *view = static_cast<const D3D12TextureView *>(desc.depthAttachmentView);
        const D3D12Texture *texture =
            view != nullptr ? view->texture : static_cast<const D3D12Texture *>(desc.depthAttachment);
        addDepthTarget(texture, view, desc.depthAttachmentReadOnly);
        // Depth supplies the size only for a depth-only framebuffer; otherwise color attachment 0
        // has already set it.
        if (desc.colorAttachmentsCount == 0) {
            width = texture->desc.width;
            height = texture->desc.height;
        }
    }
}

D3D12Framebuffer::~D3D12Framebuffer() {
    // One index was stored for each slot obtained, so attachments that found the heap full have
    // nothing to give back.
    for (uint32_t index : colorHandleIndices) {
        device->colorTargetHeapAllocator->free(index, 1);
    }
    if (depthHandleIndex != NoHandle) {
        device->depthTargetHeapAllocator->free(depthHandleIndex, 1);
    }
}

void D3D12Framebuffer::addColorTarget(const D3D12Texture *texture, const D3D12TextureView *view) {
    const uint32_t index = device->colorTargetHeapAllocator->allocate(1);
    // Leaving before the lists grow keeps colorTargets, colorHandles and colorHandleIndices the
    // same length, with matching entries at each position.
    if (index == D3D12DescriptorHeapAllocator::INVALID_OFFSET) {
        reportFullHeap();
        return;
    }
    const D3D12_RENDER_TARGET_VIEW_DESC viewDesc = renderTargetView(texture, view);
    const D3D12_CPU_DESCRIPTOR_HANDLE handle = device->colorTargetHeapAllocator->getCPUHandleAt(index);
    device->d3d->CreateRenderTargetView(texture->d3d, &viewDesc, handle);
    colorTargets.push_back(texture);
    colorHandles.push_back(handle);
    colorHandleIndices.push_back(index);
}

void D3D12Framebuffer::addDepthTarget(const D3D12Texture *texture, const D3D12TextureView *view, bool readOnly) {
    const uint32_t index = device->depthTargetHeapAllocator->allocate(1);
    if (index == D3D12DescriptorHeapAllocator::INVALID_OFFSET) {
        reportFullHeap();
        return;
    }
    const D3D12_DEPTH_STENCIL_VIEW_DESC viewDesc = depthStencilView(texture, view, readOnly);
    depthHandle = device->depthTargetHeapAllocator->getCPUHandleAt(index);
    device->d3d->CreateDepthStencilView(texture->d3d, &viewDesc, depthHandle);
    depthTarget = texture;
    // Stored only once a slot has been obtained, because the destructor takes this index as the
    // sign that there is a depth slot to free.
    depthHandleIndex = index;
}

uint32_t D3D12Framebuffer::getWidth() const { return width; }
uint32_t D3D12Framebuffer::getHeight() const { return height; }

} // namespace rhi
