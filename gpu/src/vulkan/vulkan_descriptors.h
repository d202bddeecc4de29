// Sizing of a descriptor set's own pool.
#pragma once

#include <vector>

#include <volk.h>

#include "rhi/rhi.h"

namespace rhi::vkdesc {

struct PoolSizing {
    std::vector<VkDescriptorPoolSize> poolSizes;
    // The descriptor count of a boundless last range; 0 without one.
    uint32_t variableDescriptorCount = 0;
};

PoolSizing sizeDescriptorPool(const RenderDescriptorSetDesc &desc);

} // namespace rhi::vkdesc
