/*
 * Builds a descriptor set from ranges and writes resources into it by stable indices. Derived sets
 * call addRange for each range, keep the returned index, then call create once; the setters later
 * translate that index through builderIndices to the one the builder gave out. An index out of
 * range is reported and ignored.
 */
#include "dlr/gpu_core/descriptor_set_base.h"

#include <cstdio>

namespace DLR {

// Returns the position of the range's first descriptor; the others follow it. In an empty set, a
// range of 1 returns 0, and a following range of 3 returns 1 and fills positions 1 to 3.
uint32_t DescriptorSetBase::addRange(rhi::RenderDescriptorRangeType type, uint32_t binding, uint32_t count) {
    const uint32_t index = uint32_t(builderIndices.size());
    const uint32_t first = builder.addRange(type, binding, count);
    for (uint32_t i = 0; i < count; i++) {
        builderIndices.push_back(first + i);
    }
    return index;
}

// With a null device only the layout description is completed, which is enough to build a pipeline
// layout. The setters need descriptorSet, so they require a set created with a device.
void DescriptorSetBase::create(rhi::RenderDevice *device, bool lastRangeIsBoundless, uint32_t boundlessRangeSize) {
    builder.end(lastRangeIsBoundless, boundlessRangeSize);
    if (device != nullptr) {
        descriptorSet = builder.create(device);
    }
}

bool DescriptorSetBase::known(uint32_t descriptorIndex) const {
    if (descriptorIndex >= builderIndices.size()) {
        fprintf(stderr, "DescriptorSetBase: descriptor index %u is past the set's %zu descriptors.\n", descriptorIndex,
                builderIndices.size());
        return false;
    }
    return true;
}

void DescriptorSetBase::setBuffer(uint32_t descriptorIndex, const rhi::RenderBuffer *buffer,
                                  const rhi::RenderBufferStructuredView *structuredView) {
    if (!known(descriptorIndex)) {
        return;
    }
    descriptorSet->setBuffer(builderIndices[descriptorIndex], buffer, 0, structuredView, nullptr);
}

void DescriptorSetBase::setBuffer(uint32_t descriptorIndex, const rhi::RenderBuffer *buffer, uint64_t size,
                                  const rhi::RenderBufferFormattedView *formattedView) {
    if (!known(descriptorIndex)) {
        return;
    }
    descriptorSet->setBuffer(builderIndices[descriptorIndex], buffer, size, nullptr, formattedView);
}

void DescriptorSetBase::setTexture(uint32_t descriptorIndex, const rhi::RenderTexture *texture,
                                   rhi::RenderTextureLayout layout, const rhi::RenderTextureView *view) {
    if (!known(descriptorIndex)) {
        return;
    }
    descriptorSet->setTexture(builderIndices[descriptorIndex], texture, layout, view);
}

}  // namespace DLR
