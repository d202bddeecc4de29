// Operations that need framebuffers, pipelines, swap chains and
// acceleration structures. Until those objects exist here, creation yields
// nothing and recording that needs them records nothing.
#include "rhi/vulkan.h"

namespace rhi {

// The description isn't read, and the result is an empty pointer, so callers have to test it
// before use.
std::unique_ptr<RenderPipeline> VulkanDevice::createComputePipeline(const RenderComputePipelineDesc &) {
    return nullptr;
}

std::unique_ptr<RenderPipeline> VulkanDevice::createGraphicsPipeline(const RenderGraphicsPipelineDesc &) {
    return nullptr;
}

std::unique_ptr<RenderPipeline> VulkanDevice::createRaytracingPipeline(const RenderRaytracingPipelineDesc &,
                                                                       const RenderPipeline *) {
    return nullptr;
}

std::unique_ptr<RenderAccelerationStructure> VulkanDevice::createAccelerationStructure(const RenderAccelerationStructureDesc &) {
    return nullptr;
}

std::unique_ptr<RenderFramebuffer> VulkanDevice::createFramebuffer(const RenderFramebufferDesc &) {
    return nullptr;
}

// Leaves the build info exactly as the caller passed it, so whatever is read from it afterwards is
// what it held before the call.
void VulkanDevice::setBottomLevelASBuildInfo(RenderBottomLevelASBuildInfo &, const RenderBottomLevelASMesh *, uint32_t, bool,
                                             bool) {}

void VulkanDevice::setTopLevelASBuildInfo(RenderTopLevelASBuildInfo &, const RenderTopLevelASInstance *, uint32_t, bool, bool) {}

void VulkanDevice::setShaderBindingTableInfo(RenderShaderBindingTableInfo &, const RenderShaderBindingGroups &,
                                             const RenderPipeline *, RenderDescriptorSet **) {}

// Returns an empty pointer without touching the queue or the window system.
std::unique_ptr<RenderSwapChain> VulkanCommandQueue::createSwapChain(const RenderSwapChainDesc &) {
    return nullptr;
}

void VulkanDescriptorSet::setAccelerationStructure(uint32_t, const RenderAccelerationStructure *) {}

void VulkanCommandList::traceRays(uint32_t, uint32_t, uint32_t, RenderBufferReference, const RenderShaderBindingGroupsInfo &) {}

void VulkanCommandList::setPipeline(const RenderPipeline *) {}

// The one recording call here with an effect: it ends the active render pass, so that a pass begun
// earlier doesn't stay open across the change of framebuffer. The argument is ignored, so null
// does the same.
void VulkanCommandList::setFramebuffer(const RenderFramebuffer *) {
    endActiveRenderPass();
}

// Begins no pass, so calling it before a draw leaves the command list's state as it was.
void VulkanCommandList::checkActiveRenderPass() {}

// The rectangles aren't read, so a null pointer with a zero count is accepted.
void VulkanCommandList::clearColor(uint32_t, RenderColor, const RenderRect *, uint32_t) {}

void VulkanCommandList::clearDepth(bool, bool, float, uint32_t, const RenderRect *, uint32_t) {}

void VulkanCommandList::buildBottomLevelAS(const RenderAccelerationStructure *, RenderBufferReference,
                                           const RenderBottomLevelASBuildInfo &) {}

void VulkanCommandList::buildTopLevelAS(const RenderAccelerationStructure *, RenderBufferReference, RenderBufferReference,
                                        const RenderTopLevelASBuildInfo &) {}

} // namespace rhi
