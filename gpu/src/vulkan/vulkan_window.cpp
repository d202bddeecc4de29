/*
 * Connects the swap chain to X11, creating the surface and measuring the window, and holds the
 * arithmetic for image counts and present ids. The arithmetic functions touch no window or device.
 */
#include "vulkan_window.h"

#include <algorithm>

#include <X11/Xlib.h>
#include <vulkan/vulkan_xlib.h>

namespace rhi::vkwin {

const char *const CreateSurfaceFunction = "vkCreateXlibSurfaceKHR";

VkResult createSurface(VkInstance instance, const RenderWindow &window, VkSurfaceKHR *surface) {
    // The lookup gives null when the instance was created without the Xlib surface extension.
    auto create = reinterpret_cast<PFN_vkCreateXlibSurfaceKHR>(vkGetInstanceProcAddr(instance, CreateSurfaceFunction));
    if (create == nullptr) {
        return VK_ERROR_EXTENSION_NOT_PRESENT;
    }
    // A window of another kind (no X display) makes no surface.
    if (window.display == nullptr || window.window == 0) {
        return VK_ERROR_INITIALIZATION_FAILED;
    }
    VkXlibSurfaceCreateInfoKHR info = {VK_STRUCTURE_TYPE_XLIB_SURFACE_CREATE_INFO_KHR};
    info.dpy = static_cast<Display *>(window.display);
    info.window = ::Window(window.window);
    return create(instance, &info, nullptr, surface);
}

void clientSize(const RenderWindow &window, uint32_t &width, uint32_t &height) {
    // Zeroed first, so every early return reports 0 × 0.
    width = 0;
    height = 0;
    if (window.display == nullptr || window.window == 0) {
        return;
    }
    XWindowAttributes attributes;
    if (XGetWindowAttributes(static_cast<Display *>(window.display), ::Window(window.window), &attributes) == 0) {
        return;
    }
    // An unmapped window (minimised or hidden) has no client area.
    if (attributes.map_state != IsViewable) {
        return;
    }
    width = uint32_t(std::max(attributes.width, 0));
    height = uint32_t(std::max(attributes.height, 0));
}

// The maximum is applied last: 2 requested with limits 3 and 0 gives 3; 5 with limits 2 and 4
// gives 4.
uint32_t clampTextureCount(uint32_t requested, uint32_t minImageCount, uint32_t maxImageCount) {
    uint32_t count = std::max(requested, minImageCount);
    if (maxImageCount != 0) {
        count = std::min(count, maxImageCount);
    }
    return count;
}

uint64_t presentIdToWaitFor(uint64_t presentCount, uint32_t maxFrameLatency) {
    // Also keeps the subtraction from wrapping below zero.
    if (maxFrameLatency == 0 || presentCount < maxFrameLatency) {
        return 0;
    }
    // After 5 presents, a latency of 1 waits for id 5 and a latency of 2 for id 4.
    return presentCount - (maxFrameLatency - 1);
}

} // namespace rhi::vkwin
