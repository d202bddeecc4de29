// Framebuffers, their render passes, and the command-list operations that
// begin, clear and end them.
#include <algorithm>

#include "rhi/vulkan.h"
#include "vulkan_conversions.h"

namespace rhi {

namespace {

// Loads and stores the colour so that contents survive when a pass is ended and begun again;
// clearing is done by separate commands. Equal initial and final layouts mean that the pass
// changes no layout, so the image must already be in the colour attachment layout. The stencil
// operations do not matter for a colour format.
VkAttachmentDescription colorAttachmentDescription(VkFormat format, VkSampleCountFlagBits samples) {
    VkAttachmentDescription attachment = {};
    attachment.format = format;
    attachment.samples = samples;
    attachment.loadOp = VK_ATTACHMENT_LOAD_OP_LOAD;
    attachment.storeOp = VK_ATTACHMENT_STORE_OP_STORE;
    attachment.stencilLoadOp = VK_ATTACHMENT_LOAD_OP_DONT_CARE;
    attachment.stencilStoreOp = VK_ATTACHMENT_STORE_OP_DONT_CARE;
    attachment.initialLayout = VK_IMAGE_LAYOUT_COLOR_ATTACHMENT_OPTIMAL;
    attachment.finalLayout = VK_IMAGE_LAYOUT_COLOR_ATTACHMENT_OPTIMAL;
    return attachment;
}

// Builds a pass with a single subpass and no declared dependencies, so synchronisation with
// earlier and later work is left to barriers outside it. A null depthReference means no depth
// attachment. Vulkan reads the arrays during the call only, and callers may reuse them afterwards.
VkRenderPass createRenderPass(VulkanDevice *device, const std::vector<VkAttachmentDescription> &attachments,
                              const std::vector<VkAttachmentReference> &colorReferences,
                              const VkAttachmentReference *depthReference) {
    VkSubpassDescription subpass = {};
    subpass.pipelineBindPoint = VK_PIPELINE_BIND_POINT_GRAPHICS;
    subpass.colorAttachmentCount = uint32_t(colorReferences.size());
    subpass.pColorAttachments = colorReferences.empty() ? nullptr : colorReferences.data();
    subpass.pDepthStencilAttachment = depthReference;
    VkRenderPassCreateInfo info = {VK_STRUCTURE_TYPE_RENDER_PASS_CREATE_INFO};
    info.attachmentCount = uint32_t(attachments.size());
    info.pAttachments = attachments.empty() ? nullptr : attachments.data();
    info.subpassCount = 1;
    info.pSubpasses = &subpass;
    VkRenderPass renderPass = VK_NULL_HANDLE;
    VkResult res = vkCreateRenderPass(device->vk, &info, nullptr, &renderPass);
    if (res != VK_SUCCESS) {
        reportVulkanError("vkCreateRenderPass", res);
        return VK_NULL_HANDLE;
    }
    return renderPass;
}

// Lets a depth texture given without a view be described by a view description. Dimensions not
// listed become UNKNOWN.
RenderTextureViewDimension viewDimension(RenderTextureDimension dimension) {
    switch (dimension) {
    case RenderTextureDimension::TEXTURE_1D: return RenderTextureViewDimension::TEXTURE_1D;
    case RenderTextureDimension::TEXTURE_2D: return RenderTextureViewDimension::TEXTURE_2D;
    case RenderTextureDimension::TEXTURE_3D: return RenderTextureViewDimension::TEXTURE_3D;
    default: return RenderTextureViewDimension::UNKNOWN;
    }
}

} // namespace

// Builds a pass from formats and a sample count alone, with no images. Vulkan treats passes as
// compatible when these match, even if load operations or layouts differ, so the depth attachment
// can be described as writable here although a framebuffer may use it read-only. The caller owns
// the result.
VkRenderPass createVulkanRenderPass(VulkanDevice *device, const VkFormat *colorFormats, uint32_t colorFormatCount,
                                    VkFormat depthFormat, VkSampleCountFlagBits sampleCount) {
    // Kept for each thread to reuse their storage between calls. They still hold the previous
    // call's entries and must be cleared first.
    thread_local std::vector<VkAttachmentDescription> attachments;
    thread_local std::vector<VkAttachmentReference> colorReferences;
    attachments.clear();
    colorReferences.clear();
    for (uint32_t i = 0; i < colorFormatCount; i++) {
        colorReferences.push_back({i, VK_IMAGE_LAYOUT_COLOR_ATTACHMENT_OPTIMAL});
        attachments.push_back(colorAttachmentDescription(colorFormats[i], sampleCount));
    }
    // Depth comes after the colours, so its index equals their count: with two colours at 0 and 1,
    // depth is 2. The reference is used only if a depth format was given.
    VkAttachmentReference depthReference = {colorFormatCount, VK_IMAGE_LAYOUT_DEPTH_STENCIL_ATTACHMENT_OPTIMAL};
    if (depthFormat != VK_FORMAT_UNDEFINED) {
        VkAttachmentDescription attachment = {};
        attachment.format = depthFormat;
        attachment.samples = sampleCount;
        attachment.loadOp = VK_ATTACHMENT_LOAD_OP_LOAD;
        attachment.storeOp = VK_ATTACHMENT_STORE_OP_STORE;
        attachment.stencilLoadOp = VK_ATTACHMENT_LOAD_OP_LOAD;
        attachment.stencilStoreOp = VK_ATTACHMENT_STORE_OP_STORE;
        attachment.initialLayout = VK_IMAGE_LAYOUT_DEPTH_STENCIL_ATTACHMENT_OPTIMAL;
        attachment.finalLayout = VK_IMAGE_LAYOUT_DEPTH_STENCIL_ATTACHMENT_OPTIMAL;
        attachments.push_back(attachment);
    }
    return createRenderPass(device, attachments, colorReferences,
                            depthFormat != VK_FORMAT_UNDEFINED ? &depthReference : nullptr);
}

// Framebuffer.

// A view of mip level n is the texture's size shifted right n times, at
// least 1: Vulkan refuses a framebuffer larger than its attachments.
void VulkanFramebuffer::setSize(const VulkanTexture *texture, uint32_t mipLevel) {
    // At mip level 3 a width of 1920 becomes 240, and at level 5 a width of 4 becomes 0 and is
    // raised to 1. The shift is capped at 31 because shifting a 32-bit value by 32 or more is
    // undefined in C++.
    width = std::max(texture->desc.width >> std::min(mipLevel, 31u), 1u);
    height = std::max(texture->desc.height >> std::min(mipLevel, 31u), 1u);
}

VulkanFramebuffer::VulkanFramebuffer(VulkanDevice *device, const RenderFramebufferDesc &desc)
    : device(device), depthAttachmentReadOnly(desc.depthAttachmentReadOnly) {
    // attachments and imageViews grow together: entry i of one describes entry i of the other.
    // Colours come first and depth last, and the references store positions in this order.
    std::vector<VkAttachmentDescription> attachments;
    std::vector<VkAttachmentReference> colorReferences;
    std::vector<VkImageView> imageViews;

    for (uint32_t i = 0; i < desc.colorAttachmentsCount; i++) {
        // A view takes precedence over a plain texture, slot by slot. A null view array, or a null
        // entry in it, falls back to colorAttachments at the same index.
        const auto *view = desc.colorAttachmentViews != nullptr
                               ? static_cast<const VulkanTextureView *>(desc.colorAttachmentViews[i])
                               : nullptr;
        const VulkanTexture *texture;
        VkFormat format;
        if (view != nullptr) {
            texture = view->texture;
            // The view's format is used, not the texture's, because the two may differ and the
            // pass must match the view that is attached.
            format = vkconv::toVk(view->desc.format);
            imageViews.push_back(view->vk);
        } else {
            texture = static_cast<const VulkanTexture *>(desc.colorAttachments[i]);
            format = texture->imageFormat;
            imageViews.push_back(texture->imageView);
        }
        colorAttachments.push_back(texture);
        // The first colour attachment alone sets the framebuffer's size, so the others must be at
        // least as large at their own mip levels.
        if (i == 0) {
            setSize(texture, view != nullptr ? view->desc.mipSlice : 0);
        }
        // The size is read before the push below, which makes it the index that the new attachment
        // is about to get.
        colorReferences.push_back({uint32_t(attachments.size()), VK_IMAGE_LAYOUT_COLOR_ATTACHMENT_OPTIMAL});
        attachments.push_back(
            colorAttachmentDescription(format, VkSampleCountFlagBits(texture->desc.multisampling.sampleCount)));
    }

    VkAttachmentReference depthReference = {};
    const bool hasDepth = desc.depthAttachment != nullptr || desc.depthAttachmentView != nullptr;
    if (hasDepth) {
        const auto *view = static_cast<const VulkanTextureView *>(desc.depthAttachmentView);
        RenderTextureViewDesc viewDesc;
        VkImageView imageView;
        if (view != nullptr) {
            depthAttachment = view->texture;
            imageView = view->vk;
            viewDesc = view->desc;
        } else {
            depthAttachment = static_cast<const VulkanTexture *>(desc.depthAttachment);
            imageView = depthAttachment->imageView;
            // Describes the whole texture, using the levels and layers of its own subresource
            // range, so that the code below can work from viewDesc in either case.
            viewDesc.format = depthAttachment->desc.format;
            viewDesc.dimension = viewDimension(depthAttachment->desc.dimension);
            viewDesc.mipLevels = depthAttachment->imageSubresourceRange.levelCount;
            viewDesc.arraySize = depthAttachment->imageSubresourceRange.layerCount;
        }
        if (viewDesc.format == RenderFormat::D32_FLOAT_S8X24_UINT) {
            // For this format a view of the framebuffer's own is built, even if the caller
            // supplied one, and it replaces the handle chosen above. The member keeps it alive as
            // long as the framebuffer refers to it.
            depthAttachmentView =
                std::make_unique<VulkanTextureView>(const_cast<VulkanTexture *>(depthAttachment), viewDesc);
            imageView = depthAttachmentView->vk;
        }
        imageViews.push_back(imageView);
        // With colour attachments present the size is already set by the first of them; depth
        // decides it only in a depth-only framebuffer.
        if (desc.colorAttachmentsCount == 0) {
            setSize(depthAttachment, view != nullptr ? view->desc.mipSlice : 0);
        }
        const VkImageLayout layout = depthAttachmentReadOnly ? VK_IMAGE_LAYOUT_DEPTH_STENCIL_READ_ONLY_OPTIMAL
                                                             : VK_IMAGE_LAYOUT_DEPTH_STENCIL_ATTACHMENT_OPTIMAL;
        depthReference = {uint32_t(attachments.size()), layout};
        // A store operation of STORE counts as a write even if nothing was drawn, while NONE
        // leaves the contents alone without an access. It needs both a read-only attachment and
        // the device extension; otherwise LOAD and STORE preserve the contents.
        const bool none = depthAttachmentReadOnly && device->loadStoreOpNoneSupported;
        VkAttachmentDescription attachment = {};
        attachment.format = vkconv::toVk(viewDesc.format);
        attachment.samples = VkSampleCountFlagBits(depthAttachment->desc.multisampling.sampleCount);
        attachment.loadOp = none ? VK_ATTACHMENT_LOAD_OP_NONE_EXT : VK_ATTACHMENT_LOAD_OP_LOAD;
        attachment.storeOp = none ? VK_ATTACHMENT_STORE_OP_NONE_EXT : VK_ATTACHMENT_STORE_OP_STORE;
        attachment.stencilLoadOp = attachment.loadOp;
        attachment.stencilStoreOp = attachment.storeOp;
        attachment.initialLayout = layout;
        attachment.finalLayout = layout;
        attachments.push_back(attachment);
    }

    renderPass = createRenderPass(device, attachments, colorReferences, hasDepth ? &depthReference : nullptr);
    // Leaves vk null as well, since a framebuffer cannot be created without a render pass. The
    // error has already been printed.
    if (renderPass == VK_NULL_HANDLE) {
        return;
    }
    VkFramebufferCreateInfo info = {VK_STRUCTURE_TYPE_FRAMEBUFFER_CREATE_INFO};
    info.renderPass = renderPass;
    info.attachmentCount = uint32_t(imageViews.size());
    info.pAttachments = imageViews.empty() ? nullptr : imageViews.data();
    info.width = width;
    info.height = height;
    // One layer, in agreement with the clear rectangles below, which cover layer 0 only.
    info.layers = 1;
    VkResult res = vkCreateFramebuffer(device->vk, &info, nullptr, &vk);
    if (res != VK_SUCCESS) {
        reportVulkanError("vkCreateFramebuffer", res);
        vk = VK_NULL_HANDLE;
    }
}

// Handles either kind of partial construction: no render pass, or a pass without a framebuffer.
// The framebuffer goes first because it refers to the pass and to the view. Views and textures
// supplied by the caller are not owned and stay untouched.
VulkanFramebuffer::~VulkanFramebuffer() {
    if (vk != VK_NULL_HANDLE) {
        vkDestroyFramebuffer(device->vk, vk, nullptr);
    }
    if (renderPass != VK_NULL_HANDLE) {
        vkDestroyRenderPass(device->vk, renderPass, nullptr);
    }
    depthAttachmentView.reset();
}

// The size at the attached mip level, which can be smaller than the texture's own.
uint32_t VulkanFramebuffer::getWidth() const {
    return width;
}

uint32_t VulkanFramebuffer::getHeight() const {
    return height;
}

// Does not test the result: if Vulkan refused the render pass or the framebuffer, the object is
// still returned, with a null vk handle.
std::unique_ptr<RenderFramebuffer> VulkanDevice::createFramebuffer(const RenderFramebufferDesc &desc) {
    return std::make_unique<VulkanFramebuffer>(this, desc);
}

// Command-list operations on the framebuffer.

void VulkanCommandList::setFramebuffer(const RenderFramebuffer *framebuffer) {
    // An open pass belongs to the old target, so it is ended before the target changes. The new
    // pass is not begun here but by checkActiveRenderPass, which leaves room for commands that
    // Vulkan forbids inside a pass, such as copies. Only a pointer is kept, so the framebuffer
    // must outlive its use.
    endActiveRenderPass();
    targetFramebuffer = static_cast<const VulkanFramebuffer *>(framebuffer);
}

// Begins the target's pass if none is active, so several clears in a row share one pass. A
// non-null framebuffer must have been set before, because its handles and size are read here.
void VulkanCommandList::checkActiveRenderPass() {
    if (activeRenderPass != VK_NULL_HANDLE) {
        return;
    }
    VkRenderPassBeginInfo info = {VK_STRUCTURE_TYPE_RENDER_PASS_BEGIN_INFO};
    // No clear values are supplied, which is valid because the framebuffers' passes never use the
    // CLEAR load operation.
    info.renderPass = targetFramebuffer->renderPass;
    info.framebuffer = targetFramebuffer->vk;
    info.renderArea.offset = {0, 0};
    info.renderArea.extent = {targetFramebuffer->width, targetFramebuffer->height};
    vkCmdBeginRenderPass(vk, &info, VK_SUBPASS_CONTENTS_INLINE);
    activeRenderPass = targetFramebuffer->renderPass;
}

namespace {

// The clear rectangles, or one over the whole framebuffer.
const std::vector<VkClearRect> &clearRectangles(const VulkanFramebuffer *framebuffer, const RenderRect *rects, uint32_t count) {
    // One list for each thread, returned by reference. It holds until the next call on the same
    // thread, so callers must use it at once and not keep it.
    thread_local std::vector<VkClearRect> clearRects;
    clearRects.clear();
    for (uint32_t i = 0; i < count; i++) {
        const RenderRect &r = rects[i];
        // Turns edges into an offset and a size: left 10, top 20, right 110, bottom 70 gives
        // offset (10, 20) and size 100 by 50. Right and bottom must not be less than left and top,
        // or the unsigned size wraps to a huge number.
        clearRects.push_back({{{r.left, r.top}, {uint32_t(r.right - r.left), uint32_t(r.bottom - r.top)}}, 0, 1});
    }
    // A count of zero means the whole framebuffer, not nothing. The rects pointer is not read in
    // that case and may be null.
    if (count == 0) {
        clearRects.push_back({{{0, 0}, {framebuffer->width, framebuffer->height}}, 0, 1});
    }
    return clearRects;
}

} // namespace

void VulkanCommandList::clearColor(uint32_t attachmentIndex, RenderColor colorValue, const RenderRect *clearRects,
                                   uint32_t clearRectsCount) {
    // vkCmdClearAttachments is valid only inside a render pass, so one is begun if needed before
    // the clear is recorded.
    checkActiveRenderPass();
    VkClearAttachment attachment = {};
    attachment.aspectMask = VK_IMAGE_ASPECT_COLOR_BIT;
    // Counts among the colour attachments, in the order in which the framebuffer description lists
    // them.
    attachment.colorAttachment = attachmentIndex;
    attachment.clearValue.color.float32[0] = colorValue.r;
    attachment.clearValue.color.float32[1] = colorValue.g;
    attachment.clearValue.color.float32[2] = colorValue.b;
    attachment.clearValue.color.float32[3] = colorValue.a;
    const std::vector<VkClearRect> &rects = clearRectangles(targetFramebuffer, clearRects, clearRectsCount);
    vkCmdClearAttachments(vk, 1, &attachment, uint32_t(rects.size()), rects.data());
}

// Clears depth, stencil or both within the pass. At least one flag must be true, since Vulkan does
// not accept an empty aspect mask. The framebuffer must not have been made with a read-only depth
// attachment, whose layout does not permit clearing.
void VulkanCommandList::clearDepth(bool clearDepth, bool clearStencil, float depthValue, uint32_t stencilValue,
                                   const RenderRect *clearRects, uint32_t clearRectsCount) {
    checkActiveRenderPass();
    VkClearAttachment attachment = {};
    if (clearDepth) {
        attachment.aspectMask |= VK_IMAGE_ASPECT_DEPTH_BIT;
    }
    if (clearStencil) {
        attachment.aspectMask |= VK_IMAGE_ASPECT_STENCIL_BIT;
    }
    // Both values are filled in regardless of the flags; Vulkan uses just those whose aspect bit
    // is set. With clearStencil alone, depthValue has no effect and the stored depth stays.
    attachment.clearValue.depthStencil = {depthValue, stencilValue};
    const std::vector<VkClearRect> &rects = clearRectangles(targetFramebuffer, clearRects, clearRectsCount);
    vkCmdClearAttachments(vk, 1, &attachment, uint32_t(rects.size()), rects.data());
}

} // namespace rhi
