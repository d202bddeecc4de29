// Test-only hook into Vulkan instance creation: extra layers and extensions,
// a chain for the instance create info, and callbacks around the instance's
// life (to install and remove a debug messenger).
#pragma once

#include <vector>

#include <volk.h>

namespace rhi {

struct VulkanInstanceHook {
    std::vector<const char *> layers;
    std::vector<const char *> extensions;
    const void *createInfoNext = nullptr;
    void (*created)(VkInstance instance, void *user) = nullptr;
    void (*destroying)(VkInstance instance, void *user) = nullptr;
    void *user = nullptr;
};

// Applies to interfaces created afterwards; null removes the hook.
void setVulkanInstanceHook(const VulkanInstanceHook *hook);

} // namespace rhi
