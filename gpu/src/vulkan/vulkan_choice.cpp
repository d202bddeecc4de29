/*
 * Holds the selection rules used when setting up Vulkan: which extensions are required or
 * optional, which physical device wins, and which queue families serve direct, compute and copy
 * work. The functions work on lists the caller has already queried and make no Vulkan calls, so
 * the same input gives the same choice. Device choice filters by type and then ranks by score,
 * while queue choice prefers the most specialised family for each kind of work.
 */
#include "vulkan_choice.h"

#include <algorithm>
#include <bit>

namespace rhi::vkchoice {

// The window system's surface extension: X11 here.
const std::unordered_set<std::string> RequiredInstanceExtensions = {
    VK_KHR_SURFACE_EXTENSION_NAME,
    "VK_KHR_xlib_surface",
};

const std::unordered_set<std::string> OptionalInstanceExtensions = {};

const std::unordered_set<std::string> RequiredDeviceExtensions = {
    VK_KHR_SWAPCHAIN_EXTENSION_NAME,
};

// Absence of these is not an error; checkExtensions reports which ones exist. Vulkan requires
// VK_KHR_portability_subset to be enabled on a device that advertises it, so dropping it here
// would affect such devices.
const std::unordered_set<std::string> OptionalDeviceExtensions = {
    "VK_EXT_descriptor_indexing",
    "VK_EXT_scalar_block_layout",
    "VK_EXT_robustness2",
    "VK_KHR_buffer_device_address",
    "VK_KHR_sampler_mirror_clamp_to_edge",
    "VK_KHR_acceleration_structure",
    "VK_KHR_ray_tracing_pipeline",
    "VK_KHR_pipeline_library",
    "VK_KHR_deferred_host_operations",
    "VK_EXT_sample_locations",
    "VK_EXT_load_store_op_none",
    "VK_KHR_present_id",
    "VK_KHR_present_wait",
    "VK_GOOGLE_display_timing",
    "VK_KHR_portability_subset",
};

// Starts with everything required as missing and strikes out names as they turn up. For required
// {A, B}, optional {C} and available [C, B, C], missing is [A] and supported is [C]: the search
// before push_back keeps a repeated name from being listed twice.
ExtensionCheck checkExtensions(const std::unordered_set<std::string> &required, const std::unordered_set<std::string> &optional,
                               const std::vector<std::string> &available) {
    ExtensionCheck check;
    std::unordered_set<std::string> missing = required;
    for (const std::string &name : available) {
        missing.erase(name);
        if (optional.count(name) != 0 &&
            std::find(check.supported.begin(), check.supported.end(), name) == check.supported.end()) {
            check.supported.push_back(name);
        }
    }
    check.missing.assign(missing.begin(), missing.end());
    // Set iteration order is unspecified, so sorting keeps the reported list stable.
    std::sort(check.missing.begin(), check.missing.end());
    return check;
}

// Accepts the five core types, including OTHER. Any other value makes choosePhysicalDevice skip
// the device, even when its name matches.
bool isKnownDeviceType(VkPhysicalDeviceType type) {
    switch (type) {
    case VK_PHYSICAL_DEVICE_TYPE_OTHER:
    case VK_PHYSICAL_DEVICE_TYPE_INTEGRATED_GPU:
    case VK_PHYSICAL_DEVICE_TYPE_DISCRETE_GPU:
    case VK_PHYSICAL_DEVICE_TYPE_VIRTUAL_GPU:
    case VK_PHYSICAL_DEVICE_TYPE_CPU: return true;
    default: return false;
    }
}

RenderDeviceType toDeviceType(VkPhysicalDeviceType type) {
    switch (type) {
    case VK_PHYSICAL_DEVICE_TYPE_INTEGRATED_GPU: return RenderDeviceType::INTEGRATED;
    case VK_PHYSICAL_DEVICE_TYPE_DISCRETE_GPU: return RenderDeviceType::DISCRETE;
    case VK_PHYSICAL_DEVICE_TYPE_VIRTUAL_GPU: return RenderDeviceType::VIRTUAL;
    case VK_PHYSICAL_DEVICE_TYPE_CPU: return RenderDeviceType::CPU;
    default: return RenderDeviceType::UNKNOWN;
    }
}

// Ranking used by choosePhysicalDevice. A score of 0 can never beat the starting best score, so a
// device of type OTHER is chosen only by name.
static uint32_t deviceTypeScore(VkPhysicalDeviceType type) {
    switch (type) {
    case VK_PHYSICAL_DEVICE_TYPE_DISCRETE_GPU: return 4;
    case VK_PHYSICAL_DEVICE_TYPE_INTEGRATED_GPU: return 3;
    case VK_PHYSICAL_DEVICE_TYPE_VIRTUAL_GPU: return 2;
    case VK_PHYSICAL_DEVICE_TYPE_CPU: return 1;
    default: return 0;
    }
}

// An exact name match wins at once, whatever its score; a preferred name that matches nothing
// falls back to the ranking. The comparison is strict, so the earlier device wins a tie:
// integrated, discrete, discrete scores 3, 4, 4 and returns index 1.
int choosePhysicalDevice(const std::vector<PhysicalDeviceCandidate> &devices, const std::string &preferredName) {
    int chosen = -1;
    uint32_t bestScore = 0;
    for (size_t i = 0; i < devices.size(); i++) {
        const PhysicalDeviceCandidate &device = devices[i];
        if (!isKnownDeviceType(device.type)) {
            continue;
        }
        const uint32_t score = deviceTypeScore(device.type);
        const bool named = !preferredName.empty() && device.name == preferredName;
        if (score > bestScore || named) {
            chosen = int(i);
            if (named) {
                break;
            }
            bestScore = score;
        }
    }
    return chosen;
}

// For each kind of work, takes the family that has all needed flags and the fewest flags overall.
// With families graphics+compute+transfer, compute+transfer and transfer, the result is 0, 1, 2.
// With only the first of them, all three kinds share family 0.
QueueFamilyChoice chooseQueueFamilies(const std::vector<VkQueueFamilyProperties> &families) {
    static const VkQueueFlags needed[3] = {
        VK_QUEUE_GRAPHICS_BIT | VK_QUEUE_COMPUTE_BIT | VK_QUEUE_TRANSFER_BIT,
        VK_QUEUE_COMPUTE_BIT | VK_QUEUE_TRANSFER_BIT,
        VK_QUEUE_TRANSFER_BIT,
    };
    QueueFamilyChoice choice;
    std::vector<bool> used(families.size(), false);
    for (uint32_t type = 0; type < 3; type++) {
        int kept = -1;
        int keptBits = 0;
        for (size_t f = 0; f < families.size(); f++) {
            const VkQueueFlags flags = families[f].queueFlags;
            if ((flags & needed[type]) != needed[type]) {
                continue;
            }
            const int bits = std::popcount(uint32_t(flags));
            bool take = kept < 0 || bits < keptBits;
            // On equal flag counts, either more queues or being unused where the kept family is
            // already used is enough to switch. The kept index is valid here, since take is
            // already true while kept is negative.
            if (!take && bits == keptBits) {
                take = families[f].queueCount > families[kept].queueCount || (used[kept] && !used[f]);
            }
            if (take) {
                kept = int(f);
                keptBits = bits;
            }
        }
        if (kept < 0) {
            kept = 0;
        }
        choice.familyIndices[type] = uint32_t(kept);
        // If nothing matched, the index is 0 even for an empty list, and this check keeps that
        // case from writing outside used.
        if (size_t(kept) < used.size()) {
            used[kept] = true;
        }
    }
    choice.queueCounts.assign(families.size(), 0);
    for (size_t f = 0; f < families.size(); f++) {
        if (used[f]) {
            // Caps the request per family: 16 available queues give 4, a single one gives 1.
            choice.queueCounts[f] = std::min(families[f].queueCount, MaxQueuesPerFamily);
        }
    }
    return choice;
}

} // namespace rhi::vkchoice
