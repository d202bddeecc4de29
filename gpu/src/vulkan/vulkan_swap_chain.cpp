/*
 * Ties a Vulkan swap chain to a window: it picks the surface settings once, then builds and
 * rebuilds the native chain and a texture for each of its images. Construction settles the
 * surface, alpha mode, texture count and format but creates no images; resize() has to succeed
 * before acquireTexture() can return one. A frame then runs acquireTexture(), drawing, present()
 * and, for latency control, wait(). setVsyncEnabled() records a wish that needsResize() notices
 * and the next successful resize() carries out. The command queue supplies the device and the lock
 * for presenting, so it must outlive the swap chain.
 */
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include "rhi/vulkan.h"
#include "vulkan_conversions.h"
#include "vulkan_window.h"

namespace rhi {

// Failures are reported on the spot and end construction early without throwing. The caller still
// gets an object, but resize() refuses it, so it stays empty.
VulkanSwapChain::VulkanSwapChain(VulkanCommandQueue *commandQueue, const RenderSwapChainDesc &desc)
    : desc(desc), commandQueue(commandQueue) {
    VulkanDevice *device = commandQueue->device;
    VkInstance instance = device->renderInterface->instance;
    VkResult res = vkwin::createSurface(instance, desc.window, &surface);
    if (res != VK_SUCCESS) {
        reportVulkanError(vkwin::CreateSurfaceFunction, res);
        // Null tells resize() and the destructor that there is no surface to use or destroy.
        surface = VK_NULL_HANDLE;
        return;
    }

    VkBool32 presentSupported = VK_FALSE;
    // Present support depends on the pairing of queue family and surface, so it can be asked only
    // once the surface exists.
    res = vkGetPhysicalDeviceSurfaceSupportKHR(device->physicalDevice, commandQueue->familyIndex, surface, &presentSupported);
    if (res != VK_SUCCESS) {
        reportVulkanError("vkGetPhysicalDeviceSurfaceSupportKHR", res);
        return;
    }
    if (!presentSupported) {
        fprintf(stderr, "Command queue does not support present.\n");
        return;
    }

    VkSurfaceCapabilitiesKHR capabilities;
    res = vkGetPhysicalDeviceSurfaceCapabilitiesKHR(device->physicalDevice, surface, &capabilities);
    if (res != VK_SUCCESS) {
        reportVulkanError("vkGetPhysicalDeviceSurfaceCapabilitiesKHR", res);
        return;
    }
    // Opaque is preferred, so the desktop does not show through the window; inherit leaves
    // blending to the window system. A surface offering neither is refused.
    if (capabilities.supportedCompositeAlpha & VK_COMPOSITE_ALPHA_OPAQUE_BIT_KHR) {
        compositeAlpha = VK_COMPOSITE_ALPHA_OPAQUE_BIT_KHR;
    } else if (capabilities.supportedCompositeAlpha & VK_COMPOSITE_ALPHA_INHERIT_BIT_KHR) {
        compositeAlpha = VK_COMPOSITE_ALPHA_INHERIT_BIT_KHR;
    } else {
        fprintf(stderr, "No known supported alpha compositing mode\n");
        return;
    }
    // The parameter hides the member of the same name, hence this->. resize() later reads the
    // adjusted count from the member.
    this->desc.textureCount =
        vkwin::clampTextureCount(desc.textureCount, capabilities.minImageCount, capabilities.maxImageCount);

    uint32_t formatCount = 0;
    // The first call yields the count and the second fills the array. The second may write fewer
    // entries than announced, so the vector is cut to what was written.
    vkGetPhysicalDeviceSurfaceFormatsKHR(device->physicalDevice, surface, &formatCount, nullptr);
    std::vector<VkSurfaceFormatKHR> formats(formatCount);
    vkGetPhysicalDeviceSurfaceFormatsKHR(device->physicalDevice, surface, &formatCount, formats.data());
    formats.resize(formatCount);
    uint32_t modeCount = 0;
    vkGetPhysicalDeviceSurfacePresentModesKHR(device->physicalDevice, surface, &modeCount, nullptr);
    std::vector<VkPresentModeKHR> modes(modeCount);
    vkGetPhysicalDeviceSurfacePresentModesKHR(device->physicalDevice, surface, &modeCount, modes.data());
    modes.resize(modeCount);
    // Only immediate mode has to be looked for: Vulkan guarantees FIFO on every surface that can
    // present.
    for (VkPresentModeKHR mode : modes) {
        if (mode == VK_PRESENT_MODE_IMMEDIATE_KHR) {
            immediateModeSupported = true;
        }
    }

    const VkFormat wanted = vkconv::toVk(desc.format);
    bool found = false;
    // The first entry with the wanted format wins, and its colour space is kept with it for the
    // creation in resize().
    for (const VkSurfaceFormatKHR &format : formats) {
        if (format.format == wanted) {
            surfaceFormat = format;
            found = true;
            break;
        }
    }
    if (!found || wanted == VK_FORMAT_UNDEFINED) {
        fprintf(stderr, "No compatible surface formats were found.\n");
        return;
    }

    // Only sets the mode to ask for (FIFO); nothing native is built here.
    setVsyncEnabled(true);
    // Reached only when every check above has passed, so the queue's set holds no half-built swap
    // chains.
    commandQueue->swapChains.insert(this);
}

// Vulkan requires the swap chain to be destroyed before the surface it was made from.
VulkanSwapChain::~VulkanSwapChain() {
    VulkanDevice *device = commandQueue->device;
    destroyNative();
    if (surface != VK_NULL_HANDLE) {
        vkDestroySurfaceKHR(device->renderInterface->instance, surface, nullptr);
    }
    commandQueue->swapChains.erase(this);
}

// The order matters: views refer to images, and the images belong to the native chain, so views go
// first and the chain last. Resetting the handle makes a second call harmless and makes
// needsResize() answer true.
void VulkanSwapChain::destroyNative() {
    releaseImageViews();
    textures.clear();
    if (vk != VK_NULL_HANDLE) {
        vkDestroySwapchainKHR(commandQueue->device->vk, vk, nullptr);
        vk = VK_NULL_HANDLE;
    }
}

// Handles are nulled as they are destroyed because resize() calls this and then reaches it again
// through destroyNative(), over the same textures.
void VulkanSwapChain::releaseImageViews() {
    VulkanDevice *device = commandQueue->device;
    for (std::unique_ptr<VulkanTexture> &texture : textures) {
        if (texture->imageView != VK_NULL_HANDLE) {
            vkDestroyImageView(device->vk, texture->imageView, nullptr);
            texture->imageView = VK_NULL_HANDLE;
        }
    }
}

// Builds a new native chain from the old one at the window's present size. True means the textures
// are ready; texture pointers obtained earlier are then invalid, since the objects are replaced.
bool VulkanSwapChain::resize() {
    // A construction that stopped early has no surface format.
    if (surface == VK_NULL_HANDLE || surfaceFormat.format == VK_FORMAT_UNDEFINED) {
        return false;
    }
    // Writes straight into the members, so a hidden window leaves 0 × 0 and isEmpty() answers
    // true, while the existing chain and its views stay untouched.
    vkwin::clientSize(desc.window, width, height);
    if (width == 0 || height == 0) {
        return false;
    }
    releaseImageViews();

    VulkanDevice *device = commandQueue->device;
    VkSurfaceCapabilitiesKHR capabilities;
    // Asked anew on every resize because the extent limits can follow the window's size.
    VkResult res = vkGetPhysicalDeviceSurfaceCapabilitiesKHR(device->physicalDevice, surface, &capabilities);
    if (res != VK_SUCCESS) {
        reportVulkanError("vkGetPhysicalDeviceSurfaceCapabilitiesKHR", res);
        return false;
    }
    // Creation fails outside the surface's limits: a width of 5000 with a maximum of 4096 becomes
    // 4096.
    width = std::clamp(width, capabilities.minImageExtent.width, capabilities.maxImageExtent.width);
    height = std::clamp(height, capabilities.minImageExtent.height, capabilities.maxImageExtent.height);

    swapchainCreateInfo = {VK_STRUCTURE_TYPE_SWAPCHAIN_CREATE_INFO_KHR};
    swapchainCreateInfo.surface = surface;
    swapchainCreateInfo.minImageCount = desc.textureCount;
    swapchainCreateInfo.imageFormat = surfaceFormat.format;
    swapchainCreateInfo.imageColorSpace = surfaceFormat.colorSpace;
    swapchainCreateInfo.imageExtent = {width, height};
    swapchainCreateInfo.imageArrayLayers = 1;
    swapchainCreateInfo.imageUsage =
        VK_IMAGE_USAGE_COLOR_ATTACHMENT_BIT | VK_IMAGE_USAGE_SAMPLED_BIT | VK_IMAGE_USAGE_TRANSFER_DST_BIT;
    swapchainCreateInfo.imageSharingMode = VK_SHARING_MODE_EXCLUSIVE;
    swapchainCreateInfo.preTransform = VK_SURFACE_TRANSFORM_IDENTITY_BIT_KHR;
    swapchainCreateInfo.compositeAlpha = compositeAlpha;
    swapchainCreateInfo.presentMode = requiredPresentMode;
    swapchainCreateInfo.clipped = VK_TRUE;
    // Handing over the old chain lets the driver reuse its resources. It is retired by this but
    // not destroyed, so destroyNative() must still run on it. On the first call it is null.
    swapchainCreateInfo.oldSwapchain = vk;
    VkSwapchainKHR created = VK_NULL_HANDLE;
    res = vkCreateSwapchainKHR(device->vk, &swapchainCreateInfo, nullptr, &created);
    if (res != VK_SUCCESS) {
        reportVulkanError("vkCreateSwapchainKHR", res);
        return false;
    }
    // Updated only after creation succeeds, so until then needsResize() keeps seeing the
    // difference.
    presentMode = requiredPresentMode;
    // Must run while vk still holds the old handle; assigning the new one first would leak the old
    // chain and destroy the new one.
    destroyNative();
    vk = created;

    uint32_t imageCount = 0;
    vkGetSwapchainImagesKHR(device->vk, vk, &imageCount, nullptr);
    // The count asked for was a minimum. More images are accepted, fewer are a failure.
    if (imageCount < desc.textureCount) {
        destroyNative();
        fprintf(stderr, "Image count differs from the texture count.\n");
        return false;
    }
    // Asking for 2 and receiving 3 makes getTextureCount() answer 3, and the next resize asks for
    // at least 3.
    desc.textureCount = imageCount;
    std::vector<VkImage> images(imageCount);
    res = vkGetSwapchainImagesKHR(device->vk, vk, &imageCount, images.data());
    if (res != VK_SUCCESS) {
        destroyNative();
        reportVulkanError("vkGetSwapchainImagesKHR", res);
        return false;
    }

    // Fresh texture objects: a new image starts with an undefined layout.
    textures.resize(imageCount);
    for (uint32_t i = 0; i < imageCount; i++) {
        auto texture = std::make_unique<VulkanTexture>(device, images[i]);
        texture->desc.dimension = RenderTextureDimension::TEXTURE_2D;
        texture->desc.width = width;
        texture->desc.height = height;
        texture->desc.depth = 1;
        texture->desc.mipLevels = 1;
        texture->desc.arraySize = 1;
        texture->desc.format = desc.format;
        texture->desc.flags = RenderTextureFlag::RENDER_TARGET;
        texture->imageFormat = surfaceFormat.format;
        texture->imageSubresourceRange = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 1, 0, 1};
        // This view is the one releaseImageViews() destroys.
        texture->createImageView(surfaceFormat.format);
        textures[i] = std::move(texture);
    }
    return true;
}

// A hidden window reads as 0 × 0, so a 1280 × 720 chain needs a resize. That resize stores 0 × 0
// and returns false, after which the sizes match and this stays quiet until the window is shown
// again.
bool VulkanSwapChain::needsResize() const {
    uint32_t clientWidth = 0;
    uint32_t clientHeight = 0;
    vkwin::clientSize(desc.window, clientWidth, clientHeight);
    return vk == VK_NULL_HANDLE || clientWidth != width || clientHeight != height || presentMode != requiredPresentMode;
}

// Without immediate mode, switching vsync off still selects FIFO.
void VulkanSwapChain::setVsyncEnabled(bool vsyncEnabled) {
    requiredPresentMode = !vsyncEnabled && immediateModeSupported ? VK_PRESENT_MODE_IMMEDIATE_KHR : VK_PRESENT_MODE_FIFO_KHR;
}

// Answers for the mode in use, not the one requested, so the answer changes only after a
// successful resize().
bool VulkanSwapChain::isVsyncEnabled() const {
    return presentMode == VK_PRESENT_MODE_FIFO_KHR || presentMode == VK_PRESENT_MODE_MAILBOX_KHR;
}

bool VulkanSwapChain::acquireTexture(RenderCommandSemaphore *signalSemaphore, uint32_t *textureIndex) {
    if (vk == VK_NULL_HANDLE) {
        return false;
    }
    VkSemaphore semaphore =
        signalSemaphore != nullptr ? static_cast<VulkanCommandSemaphore *>(signalSemaphore)->vk : VK_NULL_HANDLE;
    // The maximum timeout means waiting without limit for a free image.
    VkResult res = vkAcquireNextImageKHR(commandQueue->device->vk, vk, std::numeric_limits<uint64_t>::max(), semaphore,
                                         VK_NULL_HANDLE, textureIndex);
    // A suboptimal result still delivers an image and signals the semaphore, so it counts as
    // success. An out-of-date chain gives false.
    return res == VK_SUCCESS || res == VK_SUBOPTIMAL_KHR;
}

bool VulkanSwapChain::present(uint32_t textureIndex, RenderCommandSemaphore **waitSemaphores, uint32_t waitSemaphoreCount) {
    // Kept per thread so that its storage is reused from frame to frame.
    thread_local std::vector<VkSemaphore> waitHandles;
    waitHandles.clear();
    for (uint32_t i = 0; i < waitSemaphoreCount; i++) {
        waitHandles.push_back(static_cast<VulkanCommandSemaphore *>(waitSemaphores[i])->vk);
    }
    VkPresentInfoKHR info = {VK_STRUCTURE_TYPE_PRESENT_INFO_KHR};
    info.waitSemaphoreCount = uint32_t(waitHandles.size());
    info.pWaitSemaphores = waitHandles.empty() ? nullptr : waitHandles.data();
    info.swapchainCount = 1;
    info.pSwapchains = &vk;
    info.pImageIndices = &textureIndex;
    // Presents are numbered only where they can be waited for.
    VkPresentIdKHR presentId = {VK_STRUCTURE_TYPE_PRESENT_ID_KHR};
    // Counting before use makes the first id 1, as id 0 means no id. Both presentId and the
    // counter are passed by pointer, so presentId is declared outside this block to live until the
    // present call.
    if (desc.syncByWait && commandQueue->device->capabilities.presentWait) {
        presentCount++;
        presentId.swapchainCount = 1;
        presentId.pPresentIds = &presentCount;
        info.pNext = &presentId;
    }
    VkResult res;
    {
        // Vulkan forbids simultaneous use of one queue, so the lock is held for the call.
        std::lock_guard lock(*commandQueue->queue->mutex);
        res = vkQueuePresentKHR(commandQueue->queue->queue, &info);
    }
    return res == VK_SUCCESS || res == VK_SUBOPTIMAL_KHR;
}

uint64_t VulkanSwapChain::presentIdToWaitFor() const {
    if (!desc.syncByWait || !commandQueue->device->capabilities.presentWait) {
        return 0;
    }
    return vkwin::presentIdToWaitFor(presentCount, desc.maxFrameLatency);
}

void VulkanSwapChain::wait() {
    const uint64_t id = presentIdToWaitFor();
    if (id != 0) {
        // The limit is in nanoseconds: a present that never completes holds the caller for 100 ms,
        // not for good.
        vkWaitForPresentKHR(commandQueue->device->vk, vk, id, 100000000ull);
    }
}

uint32_t VulkanSwapChain::getWidth() const {
    return width;
}

uint32_t VulkanSwapChain::getHeight() const {
    return height;
}

// Null when the swap chain has no images (or the index is past them).
RenderTexture *VulkanSwapChain::getTexture(uint32_t textureIndex) {
    return textureIndex < textures.size() ? textures[textureIndex].get() : nullptr;
}

uint32_t VulkanSwapChain::getTextureCount() const {
    return desc.textureCount;
}

RenderWindow VulkanSwapChain::getWindow() const {
    return desc.window;
}

// A chain can exist and still be empty, namely after a resize attempted while the window was
// hidden.
bool VulkanSwapChain::isEmpty() const {
    return vk == VK_NULL_HANDLE || width == 0 || height == 0;
}

uint32_t VulkanSwapChain::getRefreshRate() const {
    const VulkanDevice *device = commandQueue->device;
    // Without the extension there is no function to call.
    if (!device->capabilities.displayTiming) {
        reportVulkanError("vkGetRefreshCycleDurationGOOGLE", VK_ERROR_EXTENSION_NOT_PRESENT);
        return 0;
    }
    VkRefreshCycleDurationGOOGLE duration = {};
    VkResult res = vkGetRefreshCycleDurationGOOGLE(device->vk, vk, &duration);
    if (res != VK_SUCCESS) {
        reportVulkanError("vkGetRefreshCycleDurationGOOGLE", res);
        return 0;
    }
    // A zero duration would be a division by zero below; 0 stands for an unknown rate.
    if (duration.refreshDuration == 0) {
        return 0;
    }
    // Nanoseconds per refresh become whole hertz: 16666667 gives 59.9999988, rounded to 60.
    return uint32_t(std::llround(1e9 / double(duration.refreshDuration)));
}

// Never returns null for a failed set-up; the caller learns of it when resize() returns false.
std::unique_ptr<RenderSwapChain> VulkanCommandQueue::createSwapChain(const RenderSwapChainDesc &desc) {
    return std::make_unique<VulkanSwapChain>(this, desc);
}

} // namespace rhi
