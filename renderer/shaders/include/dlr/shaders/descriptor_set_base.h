#pragma once
// The renderer's descriptor-set wrapper: ranges are added in order, each gets
// the index of its first descriptor, and the set is created when a device is
// given. Without a device only the layout description is kept, for building
// pipeline layouts.
#include <cstdint>
#include <memory>

#include "rhi/rhi.h"

namespace DLR {

struct DescriptorSetBase {
    rhi::DescriptorSetBuilder builder;
    std::unique_ptr<rhi::RenderDescriptorSet> descriptorSet;

    DescriptorSetBase() { builder.begin(); }
    virtual ~DescriptorSetBase() = default;
    // The description points into the builder: the object stays in place.
    DescriptorSetBase(const DescriptorSetBase &) = delete;
    DescriptorSetBase &operator=(const DescriptorSetBase &) = delete;

    // Returns the first descriptor index of the range.
    uint32_t addRange(rhi::RenderDescriptorRangeType type, uint32_t binding, uint32_t count = 1) {
        return builder.addRange(type, binding, count);
    }
    uint32_t addImmutableSampler(uint32_t binding, const rhi::RenderSampler *sampler) {
        return builder.addImmutableSampler(binding, sampler);
    }

    // Closes the description; with a device, creates the set.
    void create(rhi::RenderDevice *device);

    const rhi::RenderDescriptorSetDesc &getDescriptorSetDesc() const { return builder.descriptorSetDesc; }
    rhi::RenderDescriptorSet *get() const { return descriptorSet.get(); }

    // The whole buffer through a structured view.
    void setBuffer(uint32_t descriptorIndex, const rhi::RenderBuffer *buffer,
                   const rhi::RenderBufferStructuredView *structuredView);
    // size bytes through a formatted view.
    void setBuffer(uint32_t descriptorIndex, const rhi::RenderBuffer *buffer, uint64_t size,
                   const rhi::RenderBufferFormattedView *formattedView);
    void setTexture(uint32_t descriptorIndex, const rhi::RenderTexture *texture, rhi::RenderTextureLayout layout,
                    const rhi::RenderTextureView *view = nullptr);
};

}  // namespace DLR
