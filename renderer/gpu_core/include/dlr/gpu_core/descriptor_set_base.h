#pragma once
// The renderer's descriptor-set wrapper: ranges are added in order, each gets
// the index of its first descriptor, and the set is created when a device is
// given. Without a device only the layout description is kept, for building
// pipeline layouts. Immutable samplers take no index: the wrapper's indices
// count the descriptors that are written, and it maps them to the device's.
#include <cstdint>
#include <memory>
#include <vector>

#include "rhi/rhi.h"

namespace DLR {

struct DescriptorSetBase {
    rhi::DescriptorSetBuilder builder;
    std::unique_ptr<rhi::RenderDescriptorSet> descriptorSet;
    // The builder's flat index of each of the wrapper's descriptor indices.
    std::vector<uint32_t> builderIndices;

    DescriptorSetBase() { builder.begin(); }
    virtual ~DescriptorSetBase() = default;
    // The description points into the builder: the object stays in place.
    DescriptorSetBase(const DescriptorSetBase &) = delete;
    DescriptorSetBase &operator=(const DescriptorSetBase &) = delete;

    // Returns the first descriptor index of the range.
    uint32_t addRange(rhi::RenderDescriptorRangeType type, uint32_t binding, uint32_t count = 1);
    void addImmutableSampler(uint32_t binding, const rhi::RenderSampler *sampler) {
        builder.addImmutableSampler(binding, sampler);
    }

    // Closes the description; with a device, creates the set. A boundless
    // last range gets the upper bound given.
    void create(rhi::RenderDevice *device, bool lastRangeIsBoundless = false, uint32_t boundlessRangeSize = 0);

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

private:
    bool known(uint32_t descriptorIndex) const;
};

}  // namespace DLR
