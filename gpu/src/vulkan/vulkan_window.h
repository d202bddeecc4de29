// The window system behind the swap chain (X11 here), and the swap chain's
// small counting rules. Private to the Vulkan back end (and its tests).
#pragma once

#include <cstdint>

#include <volk.h>

#include "rhi/rhi.h"

namespace rhi::vkwin {

VkResult createSurface(VkInstance instance, const RenderWindow &window, VkSurfaceKHR *surface);
// The name of the function createSurface calls, for its error line.
extern const char *const CreateSurfaceFunction;

// The size of the window's client area; 0 × 0 while the window is not
// shown (minimised or hidden) or cannot be read.
void clientSize(const RenderWindow &window, uint32_t &width, uint32_t &height);

// The wanted texture count within the surface's image counts (a maximum of
// 0 sets no limit).
uint32_t clampTextureCount(uint32_t requested, uint32_t minImageCount, uint32_t maxImageCount);

// The present id a frame-latency wait waits for after presentCount
// numbered presents; 0 when it need not wait.
uint64_t presentIdToWaitFor(uint64_t presentCount, uint32_t maxFrameLatency);

} // namespace rhi::vkwin
