// Shared set-up of the Vulkan tests: lavapipe as the only driver, the Khronos
// validation layer with a debug messenger that counts every warning and
// error, and one interface and device per test.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "rhi/vulkan.h"
#include "rhi/vulkan_test_hook.h"

namespace rhi_test {

inline const char *LavapipeIcd = "/usr/share/vulkan/icd.d/lvp_icd.x86_64.json";

struct ValidationLog {
    std::mutex mutex;
    std::vector<std::string> messages;
    VkDebugUtilsMessengerEXT messenger = VK_NULL_HANDLE;

    static ValidationLog &get() {
        static ValidationLog log;
        return log;
    }

    void add(const char *message) {
        std::lock_guard lock(mutex);
        messages.emplace_back(message);
    }

    std::vector<std::string> take() {
        std::lock_guard lock(mutex);
        std::vector<std::string> result;
        result.swap(messages);
        return result;
    }
};

inline VKAPI_ATTR VkBool32 VKAPI_CALL onDebugMessage(VkDebugUtilsMessageSeverityFlagBitsEXT,
                                                     VkDebugUtilsMessageTypeFlagsEXT,
                                                     const VkDebugUtilsMessengerCallbackDataEXT *data, void *) {
    ValidationLog::get().add(data->pMessage != nullptr ? data->pMessage : "(no message)");
    return VK_FALSE;
}

inline VkDebugUtilsMessengerCreateInfoEXT messengerInfo() {
    VkDebugUtilsMessengerCreateInfoEXT info = {VK_STRUCTURE_TYPE_DEBUG_UTILS_MESSENGER_CREATE_INFO_EXT};
    info.messageSeverity = VK_DEBUG_UTILS_MESSAGE_SEVERITY_WARNING_BIT_EXT | VK_DEBUG_UTILS_MESSAGE_SEVERITY_ERROR_BIT_EXT;
    info.messageType = VK_DEBUG_UTILS_MESSAGE_TYPE_GENERAL_BIT_EXT | VK_DEBUG_UTILS_MESSAGE_TYPE_VALIDATION_BIT_EXT |
                       VK_DEBUG_UTILS_MESSAGE_TYPE_PERFORMANCE_BIT_EXT;
    info.pfnUserCallback = onDebugMessage;
    return info;
}

inline void onInstanceCreated(VkInstance instance, void *) {
    VkDebugUtilsMessengerCreateInfoEXT info = messengerInfo();
    if (vkCreateDebugUtilsMessengerEXT != nullptr) {
        vkCreateDebugUtilsMessengerEXT(instance, &info, nullptr, &ValidationLog::get().messenger);
    }
}

inline void onInstanceDestroying(VkInstance instance, void *) {
    ValidationLog &log = ValidationLog::get();
    if (log.messenger != VK_NULL_HANDLE) {
        vkDestroyDebugUtilsMessengerEXT(instance, log.messenger, nullptr);
        log.messenger = VK_NULL_HANDLE;
    }
}

// Fails the running test when ctest runs it without the label gpu and the
// lavapipe lock (zrv_add_test sets ZRV_GPU_RULES to 0 then); a program run
// by hand has no such variable.
inline void expectGpuTestRules() {
    const char *rules = std::getenv("ZRV_GPU_RULES");
    if (rules != nullptr && std::strcmp(rules, "0") == 0) {
        ADD_FAILURE() << "this test creates a Vulkan device: its zrv_add_test needs LABELS gpu and RESOURCE_LOCK lavapipe";
    }
}

// Selects lavapipe and installs the validation hook for the whole process.
inline void selectLavapipe() {
    expectGpuTestRules();
    static bool done = false;
    if (done) {
        return;
    }
    done = true;
    setenv("VK_ICD_FILENAMES", LavapipeIcd, 1);
    setenv("VK_DRIVER_FILES", LavapipeIcd, 1);
    static VkDebugUtilsMessengerCreateInfoEXT chained = messengerInfo();
    static rhi::VulkanInstanceHook hook;
    hook.layers = {"VK_LAYER_KHRONOS_validation"};
    hook.extensions = {VK_EXT_DEBUG_UTILS_EXTENSION_NAME};
    hook.createInfoNext = &chained;
    hook.created = onInstanceCreated;
    hook.destroying = onInstanceDestroying;
    rhi::setVulkanInstanceHook(&hook);
}

// One interface and device on lavapipe; fails the test when there is none
// and when validation reported anything.
class VulkanTest : public ::testing::Test {
protected:
    std::unique_ptr<rhi::RenderInterface> renderInterface;
    std::unique_ptr<rhi::RenderDevice> device;

    rhi::VulkanDevice *vulkanDevice() const { return static_cast<rhi::VulkanDevice *>(device.get()); }

    void SetUp() override {
        selectLavapipe();
        ValidationLog::get().take();
        renderInterface = rhi::createVulkanInterface();
        ASSERT_NE(renderInterface, nullptr) << "no Vulkan instance: is lavapipe (mesa-vulkan-drivers) installed?";
        device = renderInterface->createDevice("");
        ASSERT_NE(device, nullptr) << "no Vulkan device found on lavapipe";
    }

    void TearDown() override {
        device.reset();
        renderInterface.reset();
        expectNoValidationMessages();
    }

    static void expectNoValidationMessages() {
        for (const std::string &message : ValidationLog::get().take()) {
            ADD_FAILURE() << "validation: " << message;
        }
    }
};

} // namespace rhi_test
