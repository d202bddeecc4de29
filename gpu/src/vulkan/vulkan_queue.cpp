/*
 * Spreads command queues over the native queues of a family and submits command lists with their
 * semaphores and fence. A new command queue attaches itself to the least used native queue, and
 * several may share one, so the mutex kept beside the native queue guards each submission. A fence
 * goes through a fixed cycle: created unsignalled, passed to executeCommandLists, then waited on
 * and reset by waitForCommandFence, after which it can be submitted again. Native failures are
 * reported through reportVulkanError and not returned.
 */
#include <limits>

#include "rhi/vulkan.h"
#include "vulkan_choice.h"

namespace rhi {

// Command queue.

VulkanCommandQueue::VulkanCommandQueue(VulkanDevice *device, RenderCommandListType type) : device(device), type(type) {
    familyIndex = device->queueFamilyIndices[vkchoice::queueTypeIndex(type)];
    std::vector<VulkanQueue> &family = device->queueFamilies[familyIndex];
    if (family.empty()) {
        return;
    }
    // The native queue with the fewest command queues attached; the first on a tie.
    uint32_t best = 0;
    // Starting at 1 with a strict comparison keeps the earlier queue on equal counts: for 2, 1 and
    // 1 attached queues, index 1 is chosen.
    for (uint32_t i = 1; i < family.size(); i++) {
        if (family[i].virtualQueues.size() < family[best].virtualQueues.size()) {
            best = i;
        }
    }
    queueIndex = best;
    queue = &family[best];
    // The first command queue to attach creates the mutex, and later ones on the same native queue
    // reuse it.
    if (queue->mutex == nullptr) {
        queue->mutex = std::make_unique<std::mutex>();
    }
    queue->virtualQueues.insert(this);
}

VulkanCommandQueue::~VulkanCommandQueue() {
    // Leaving the set lowers this native queue's count, so the next command queue created may pick
    // it again.
    if (queue != nullptr) {
        queue->virtualQueues.erase(this);
    }
}

std::unique_ptr<RenderCommandList> VulkanCommandQueue::createCommandList() {
    return std::make_unique<VulkanCommandList>(this);
}

void VulkanCommandQueue::executeCommandLists(const RenderCommandList **commandLists, uint32_t commandListCount,
                                             RenderCommandSemaphore **waitSemaphores, uint32_t waitSemaphoreCount,
                                             RenderCommandSemaphore **signalSemaphores, uint32_t signalSemaphoreCount,
                                             RenderCommandFence *signalFence) {
    // These lists are rebuilt on every call and are per thread, so submitting threads do not
    // disturb each other and the storage is reused.
    thread_local std::vector<VkSemaphore> waitHandles;
    thread_local std::vector<VkPipelineStageFlags> waitStages;
    thread_local std::vector<VkSemaphore> signalHandles;
    thread_local std::vector<VkCommandBuffer> commandBuffers;
    waitHandles.clear();
    waitStages.clear();
    signalHandles.clear();
    commandBuffers.clear();
    for (uint32_t i = 0; i < waitSemaphoreCount; i++) {
        waitHandles.push_back(static_cast<VulkanCommandSemaphore *>(waitSemaphores[i])->vk);
        // Vulkan pairs each wait semaphore with the stage at the same position. Only colour output
        // and what depends on it waits; earlier stages such as vertex work may begin before the
        // semaphore is signalled.
        waitStages.push_back(VK_PIPELINE_STAGE_COLOR_ATTACHMENT_OUTPUT_BIT);
    }
    for (uint32_t i = 0; i < signalSemaphoreCount; i++) {
        signalHandles.push_back(static_cast<VulkanCommandSemaphore *>(signalSemaphores[i])->vk);
    }
    for (uint32_t i = 0; i < commandListCount; i++) {
        commandBuffers.push_back(static_cast<const VulkanCommandList *>(commandLists[i])->vk);
    }

    VkSubmitInfo submit = {VK_STRUCTURE_TYPE_SUBMIT_INFO};
    submit.waitSemaphoreCount = uint32_t(waitHandles.size());
    submit.pWaitSemaphores = waitHandles.empty() ? nullptr : waitHandles.data();
    submit.pWaitDstStageMask = waitStages.empty() ? nullptr : waitStages.data();
    submit.commandBufferCount = uint32_t(commandBuffers.size());
    submit.pCommandBuffers = commandBuffers.empty() ? nullptr : commandBuffers.data();
    submit.signalSemaphoreCount = uint32_t(signalHandles.size());
    submit.pSignalSemaphores = signalHandles.empty() ? nullptr : signalHandles.data();
    VkFence fence = signalFence != nullptr ? static_cast<VulkanCommandFence *>(signalFence)->vk : VK_NULL_HANDLE;

    VkResult res;
    {
        // Vulkan forbids concurrent use of one queue, and other command queues may hold the same
        // one. The lock covers only the submission, not the gathering of handles.
        std::lock_guard lock(*queue->mutex);
        res = vkQueueSubmit(queue->queue, 1, &submit, fence);
    }
    if (res != VK_SUCCESS) {
        reportVulkanError("vkQueueSubmit", res);
    }
}

// The wait has no practical time limit, so the fence must already have been submitted.
void VulkanCommandQueue::waitForCommandFence(RenderCommandFence *fence) {
    VkFence handle = static_cast<VulkanCommandFence *>(fence)->vk;
    VkResult res = vkWaitForFences(device->vk, 1, &handle, VK_TRUE, std::numeric_limits<uint64_t>::max());
    if (res != VK_SUCCESS) {
        reportVulkanError("vkWaitForFences", res);
        return;
    }
    // The reset readies the fence for its next submission, which Vulkan requires to start
    // unsignalled. After a failed wait it is skipped.
    vkResetFences(device->vk, 1, &handle);
}

// Fence and semaphore.

VulkanCommandFence::VulkanCommandFence(VulkanDevice *device) : device(device) {
    VkFenceCreateInfo info = {VK_STRUCTURE_TYPE_FENCE_CREATE_INFO};
    VkResult res = vkCreateFence(device->vk, &info, nullptr, &vk);
    if (res != VK_SUCCESS) {
        reportVulkanError("vkCreateFence", res);
        vk = VK_NULL_HANDLE;
    }
}

VulkanCommandFence::~VulkanCommandFence() {
    if (vk != VK_NULL_HANDLE) {
        vkDestroyFence(device->vk, vk, nullptr);
    }
}

VulkanCommandSemaphore::VulkanCommandSemaphore(VulkanDevice *device) : device(device) {
    VkSemaphoreCreateInfo info = {VK_STRUCTURE_TYPE_SEMAPHORE_CREATE_INFO};
    VkResult res = vkCreateSemaphore(device->vk, &info, nullptr, &vk);
    if (res != VK_SUCCESS) {
        reportVulkanError("vkCreateSemaphore", res);
        vk = VK_NULL_HANDLE;
    }
}

VulkanCommandSemaphore::~VulkanCommandSemaphore() {
    if (vk != VK_NULL_HANDLE) {
        vkDestroySemaphore(device->vk, vk, nullptr);
    }
}

} // namespace rhi
