// The rules that pick a physical device, its extensions and its queue
// families, as pure functions over plain lists.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_set>
#include <vector>

#include <volk.h>

#include "rhi/rhi.h"

namespace rhi::vkchoice {

extern const std::unordered_set<std::string> RequiredInstanceExtensions;
extern const std::unordered_set<std::string> OptionalInstanceExtensions;
extern const std::unordered_set<std::string> RequiredDeviceExtensions;
extern const std::unordered_set<std::string> OptionalDeviceExtensions;

struct ExtensionCheck {
    std::vector<std::string> missing;   // required ones not available, sorted
    std::vector<std::string> supported; // available optional ones, in availability order
};

ExtensionCheck checkExtensions(const std::unordered_set<std::string> &required, const std::unordered_set<std::string> &optional,
                               const std::vector<std::string> &available);

struct PhysicalDeviceCandidate {
    VkPhysicalDeviceType type = VK_PHYSICAL_DEVICE_TYPE_OTHER;
    std::string name;
};

bool isKnownDeviceType(VkPhysicalDeviceType type);
RenderDeviceType toDeviceType(VkPhysicalDeviceType type);

// Index of the chosen device, or -1 when none qualifies.
int choosePhysicalDevice(const std::vector<PhysicalDeviceCandidate> &devices, const std::string &preferredName);

constexpr uint32_t MaxQueuesPerFamily = 4;

struct QueueFamilyChoice {
    uint32_t familyIndices[3] = {}; // DIRECT, COMPUTE, COPY
    std::vector<uint32_t> queueCounts; // per family; 0 for unused families
};

QueueFamilyChoice chooseQueueFamilies(const std::vector<VkQueueFamilyProperties> &families);

// Index into familyIndices for a command-list type (DIRECT 0, COMPUTE 1, COPY 2).
inline uint32_t queueTypeIndex(RenderCommandListType type) {
    switch (type) {
    case RenderCommandListType::COMPUTE: return 1;
    case RenderCommandListType::COPY: return 2;
    default: return 0;
    }
}

} // namespace rhi::vkchoice
