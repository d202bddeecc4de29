/*
 * Turns a finished builder description into a descriptor set and forwards buffer and texture
 * writes to it. create must have run with a device before the setters are used, because without
 * one descriptorSet stays null and they dereference it.
 */
#include "dlr/shaders/descriptor_set_base.h"

namespace DLR {

void DescriptorSetBase::create(rhi::RenderDevice *device) {
    builder.end();
    if (device != nullptr) {
        descriptorSet = builder.create(device);
    }
}

void DescriptorSetBase::setBuffer(uint32_t descriptorIndex, const rhi::RenderBuffer *buffer,
                                  const rhi::RenderBufferStructuredView *structuredView) {
    // Size 0 goes with the whole-buffer structured view; the formatted view stays null.
    descriptorSet->setBuffer(descriptorIndex, buffer, 0, structuredView, nullptr);
}

void DescriptorSetBase::setBuffer(uint32_t descriptorIndex, const rhi::RenderBuffer *buffer, uint64_t size,
                                  const rhi::RenderBufferFormattedView *formattedView) {
    descriptorSet->setBuffer(descriptorIndex, buffer, size, nullptr, formattedView);
}

void DescriptorSetBase::setTexture(uint32_t descriptorIndex, const rhi::RenderTexture *texture,
                                   rhi::RenderTextureLayout layout, const rhi::RenderTextureView *view) {
    descriptorSet->setTexture(descriptorIndex, texture, layout, view);
}

}  // namespace DLR
