// The Vulkan interface and device on lavapipe, and the device-choice,
// extension and queue-family rules on synthetic lists.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <utility>

#include "../common/vulkan_test_env.h"
#include "vulkan_choice.h"

using namespace rhi;
using rhi_test::VulkanTest;

namespace {

// Short names keep the rows of the choice table below readable.
constexpr VkPhysicalDeviceType Discrete = VK_PHYSICAL_DEVICE_TYPE_DISCRETE_GPU;
constexpr VkPhysicalDeviceType Integrated = VK_PHYSICAL_DEVICE_TYPE_INTEGRATED_GPU;
constexpr VkPhysicalDeviceType Virtual = VK_PHYSICAL_DEVICE_TYPE_VIRTUAL_GPU;
constexpr VkPhysicalDeviceType Cpu = VK_PHYSICAL_DEVICE_TYPE_CPU;
constexpr VkPhysicalDeviceType Other = VK_PHYSICAL_DEVICE_TYPE_OTHER;
// A value that matches no named device type, to reach the path for types the chooser does not
// know. The cast is well defined because the Vulkan enum has a MAX_ENUM member that makes its
// range wide enough.
constexpr VkPhysicalDeviceType Unknown = VkPhysicalDeviceType(77);

} // namespace

// A Vulkan test that ctest runs without the GPU rules fails; run by hand or
// with the rules it passes.
TEST(VulkanTestRules, MissingLabelsFailTheTest) {
    const char *saved = std::getenv("ZRV_GPU_RULES");
    // Copies the value before the first setenv, which may invalidate the pointer from getenv.
    // Afterwards saved is only compared with null and not read through.
    const std::string kept = saved != nullptr ? saved : "";
    setenv("ZRV_GPU_RULES", "0", 1);
    // The macro catches the failure that the call raises, so it does not count against this test.
    // It passes only if there is exactly one non-fatal failure and its message contains the given
    // text.
    EXPECT_NONFATAL_FAILURE(rhi_test::expectGpuTestRules(), "LABELS gpu and RESOURCE_LOCK lavapipe");
    setenv("ZRV_GPU_RULES", "1", 1);
    // Called without a catching macro: a failure raised for the value 1, or below for an unset
    // variable, fails this test directly.
    rhi_test::expectGpuTestRules();
    unsetenv("ZRV_GPU_RULES");
    rhi_test::expectGpuTestRules();
    // The variable is unset at this point, so there is something to put back only if it had a
    // value before.
    if (saved != nullptr) {
        setenv("ZRV_GPU_RULES", kept.c_str(), 1);
    }
}

TEST(RhiDeviceChoice, ScoresNamesAndUnknownTypes) {
    // The expected value is an index into devices, or -1 when no device may be used.
    struct Row {
        std::vector<vkchoice::PhysicalDeviceCandidate> devices;
        std::string preferred;
        int expected;
    } rows[] = {
        {{{Discrete, "d"}, {Integrated, "i"}}, "", 0},
        {{{Integrated, "i"}, {Discrete, "d"}}, "", 1},
        // A name stops the walk, even before a better device.
        {{{Integrated, "i"}, {Discrete, "d"}}, "i", 0},
        {{{Discrete, "d"}, {Integrated, "i"}, {Discrete, "d2"}}, "i", 1},
        // A name that matches nothing is the same as no name.
        {{{Integrated, "i"}, {Discrete, "d"}}, "missing", 1},
        {{{Discrete, "first"}, {Discrete, "second"}}, "", 0},
        {{{Cpu, "c"}, {Virtual, "v"}}, "", 1},
        {{{Cpu, "c"}}, "", 0},
        {{{Other, "o"}}, "", -1},
        {{{Other, "o"}}, "o", 0},
        {{{Unknown, "u"}}, "u", -1},
        {{{Unknown, "u"}, {Cpu, "c"}}, "", 1},
        {{}, "", -1},
    };
    for (size_t i = 0; i < std::size(rows); i++) {
        // The rows also fix the edge cases. Between equal devices the first wins; a device of type
        // Other is taken only when its name is asked for; a device of an unknown type is not taken
        // even by name; an empty list gives -1.
        EXPECT_EQ(vkchoice::choosePhysicalDevice(rows[i].devices, rows[i].preferred), rows[i].expected) << "row " << i;
    }
    EXPECT_EQ(vkchoice::toDeviceType(Cpu), RenderDeviceType::CPU);
    EXPECT_EQ(vkchoice::toDeviceType(Discrete), RenderDeviceType::DISCRETE);
    EXPECT_EQ(vkchoice::toDeviceType(Integrated), RenderDeviceType::INTEGRATED);
    EXPECT_EQ(vkchoice::toDeviceType(Virtual), RenderDeviceType::VIRTUAL);
    // The public type has no separate value for Other, so it is reported as UNKNOWN.
    EXPECT_EQ(vkchoice::toDeviceType(Other), RenderDeviceType::UNKNOWN);
}

TEST(RhiDeviceChoice, QueueFamilies) {
    // One letter per capability keeps a family on one line. Each family below gives its flags and
    // its queue count, and the remaining Vulkan fields are zero.
    const VkQueueFlags G = VK_QUEUE_GRAPHICS_BIT, C = VK_QUEUE_COMPUTE_BIT, T = VK_QUEUE_TRANSFER_BIT,
                       S = VK_QUEUE_SPARSE_BINDING_BIT;
    // The three numbers are the family chosen for direct, compute and copy work. The counts list
    // how many queues to create in each family, with 0 for a family that nobody picked.
    struct Row {
        std::vector<VkQueueFamilyProperties> families;
        uint32_t direct, compute, copy;
        std::vector<uint32_t> counts;
    } rows[] = {
        {{{G | C | T, 16}}, 0, 0, 0, {4}},
        {{{G | C | T, 1}, {C | T, 2}}, 0, 1, 1, {1, 2}},
        {{{G | C | T, 1}, {C | T, 2}, {T, 2}}, 0, 1, 2, {1, 2, 2}},
        // A family not yet picked wins a tie against a picked one.
        {{{G | C | T, 1}, {G | C | T, 1}}, 0, 1, 0, {1, 1}},
        // More queues win a tie.
        {{{C | T, 1}, {C | T, 3}, {G | C | T, 1}}, 2, 1, 1, {0, 3, 1}},
        // Fewer flag bits win over more queues.
        {{{G | C | T | S, 8}, {G | C | T, 1}}, 1, 1, 1, {0, 1}},
        // Nothing qualifies: family 0.
        {{{T, 2}}, 0, 0, 0, {2}},
    };
    for (size_t i = 0; i < std::size(rows); i++) {
        SCOPED_TRACE(i);
        // In the third row compute goes to family 1, which has two flag bits against three, and
        // copy to family 2, which has one. In the fourth row direct takes family 0 and compute the
        // unused family 1; copy then finds both picked and returns to 0.
        vkchoice::QueueFamilyChoice choice = vkchoice::chooseQueueFamilies(rows[i].families);
        EXPECT_EQ(choice.familyIndices[0], rows[i].direct);
        EXPECT_EQ(choice.familyIndices[1], rows[i].compute);
        EXPECT_EQ(choice.familyIndices[2], rows[i].copy);
        // The counts cover every family, picked or not. A family with 16 queues is asked for 4,
        // while families with 3 or fewer are asked for all they have.
        EXPECT_EQ(choice.queueCounts, rows[i].counts);
    }
}

// The sizes pin the lists, so adding or removing an extension has to be matched here.
TEST(RhiDeviceChoice, ExtensionSets) {
    EXPECT_EQ(vkchoice::RequiredDeviceExtensions.size(), 1u);
    EXPECT_EQ(vkchoice::OptionalDeviceExtensions.size(), 15u);
    EXPECT_TRUE(vkchoice::OptionalInstanceExtensions.empty());
    EXPECT_EQ(vkchoice::RequiredInstanceExtensions.count("VK_KHR_surface"), 1u);

    // The available list holds an optional extension twice and one that is in neither list. The
    // duplicate must be reported once, the stranger not at all, and the absent required extension
    // must appear in missing.
    vkchoice::ExtensionCheck noSwapchain = vkchoice::checkExtensions(
        vkchoice::RequiredDeviceExtensions, vkchoice::OptionalDeviceExtensions,
        {"VK_EXT_robustness2", "VK_KHR_maintenance1", "VK_KHR_present_id", "VK_EXT_robustness2"});
    EXPECT_EQ(noSwapchain.missing, std::vector<std::string>{"VK_KHR_swapchain"});
    // The extra parentheses keep the commas of the braced list from splitting the macro's
    // arguments. The comparison also depends on the order of the names.
    EXPECT_EQ(noSwapchain.supported, (std::vector<std::string>{"VK_EXT_robustness2", "VK_KHR_present_id"}));

    vkchoice::ExtensionCheck complete = vkchoice::checkExtensions(vkchoice::RequiredDeviceExtensions,
                                                                  vkchoice::OptionalDeviceExtensions, {"VK_KHR_swapchain"});
    EXPECT_TRUE(complete.missing.empty());
    // The swapchain extension was found but is not listed: supported holds optional extensions,
    // and a found required one shows only by its absence from missing.
    EXPECT_TRUE(complete.supported.empty());
}

// The values describe the software driver that the tests run on, not limits of the back end. A
// different driver may change them without any fault in the device code.
TEST_F(VulkanTest, LavapipeDeviceAndCapabilities) {
    const RenderDeviceDescription &description = device->getDescription();
    EXPECT_EQ(description.type, RenderDeviceType::CPU);
    EXPECT_NE(description.name.find("llvmpipe"), std::string::npos) << description.name;
    EXPECT_GT(description.dedicatedVideoMemory, 0u);
    EXPECT_EQ(renderInterface->getCapabilities().shaderFormat, RenderShaderFormat::SPIRV);
    const std::vector<std::string> &names = renderInterface->getDeviceNames();
    // The device must report the same name as the interface's list, because createDevice takes
    // such a name to select a device.
    EXPECT_NE(std::find(names.begin(), names.end(), description.name), names.end());

    const RenderDeviceCapabilities &caps = device->getCapabilities();
    EXPECT_FALSE(caps.raytracing);
    EXPECT_FALSE(caps.raytracingStateUpdate);
    EXPECT_FALSE(caps.descriptorIndexing);
    EXPECT_FALSE(caps.presentWait);
    EXPECT_FALSE(caps.displayTiming);
    EXPECT_FALSE(caps.programmableSamplePositions);
    EXPECT_FALSE(caps.sampleLocations);
    EXPECT_FALSE(caps.uma); // a CPU device, not an integrated one
    EXPECT_FALSE(caps.reservedFlagC);
    EXPECT_TRUE(caps.geometryShader);
    EXPECT_TRUE(caps.resolveModes);
    EXPECT_TRUE(caps.scalarBlockLayout);
    EXPECT_TRUE(caps.bufferDeviceAddress);
    EXPECT_TRUE(caps.samplerMirrorClampToEdge);
    EXPECT_TRUE(caps.reservedFlagA);
    EXPECT_TRUE(caps.reservedFlagB);
    EXPECT_TRUE(caps.reservedFlagD);
    // The limit is 0x20000000 bytes, which is 512 MiB, and the comparison is strict: exactly 512
    // MiB does not prefer HDR.
    EXPECT_EQ(caps.preferHDR, description.dedicatedVideoMemory > 0x20000000ull);

    VulkanDevice *vulkan = vulkanDevice();
    EXPECT_EQ(caps.maxTextureSize, vulkan->physicalDeviceProperties.limits.maxImageDimension2D);
    EXPECT_TRUE(vulkan->nullDescriptorSupported);
    EXPECT_EQ(vulkan->nullBuffer, nullptr);
    EXPECT_FALSE(vulkan->loadStoreOpNoneSupported);
    EXPECT_FALSE(device->queryReservedA());
    EXPECT_FALSE(device->queryReservedB());

    // Lavapipe has one family with one queue for every type.
    EXPECT_EQ(vulkan->queueFamilies.size(), 1u);
    EXPECT_EQ(vulkan->queueFamilies[0].size(), 1u);
    EXPECT_NE(vulkan->queueFamilies[0][0].queue, VK_NULL_HANDLE);
    // Direct and copy work both land in family 0 because it is the only one.
    EXPECT_EQ(vulkan->queueFamilyIndices[0], 0u);
    EXPECT_EQ(vulkan->queueFamilyIndices[2], 0u);
}

TEST_F(VulkanTest, SampleCountsFollowTheFramebufferLimits) {
    const VkPhysicalDeviceLimits &limits = vulkanDevice()->physicalDeviceProperties.limits;
    // Lavapipe reports 1 and 4 samples.
    EXPECT_EQ(limits.framebufferColorSampleCounts, uint32_t(VK_SAMPLE_COUNT_1_BIT | VK_SAMPLE_COUNT_4_BIT));
    for (RenderFormat f : {RenderFormat::D32_FLOAT, RenderFormat::D32_FLOAT_S8X24_UINT, RenderFormat::D16_UNORM}) {
        // Compared without conversion: the public sample count bits have the same values as
        // Vulkan's, 0x1 for one sample and 0x4 for four.
        EXPECT_EQ(device->getSampleCountsSupported(f), limits.framebufferDepthSampleCounts);
    }
    // All formats without depth follow the colour limit here, even a block-compressed one: the
    // answer depends on depth or colour and not on whether the format can be rendered to.
    for (RenderFormat f : {RenderFormat::R8G8B8A8_UNORM, RenderFormat::R32_FLOAT, RenderFormat::BC1_UNORM}) {
        EXPECT_EQ(device->getSampleCountsSupported(f), limits.framebufferColorSampleCounts);
    }
    EXPECT_EQ(device->getSampleCountsSupported(RenderFormat::R8G8B8A8_UNORM),
              RenderSampleCounts(RenderSampleCount::COUNT_1 | RenderSampleCount::COUNT_4));
}

TEST_F(VulkanTest, NamedAndUnmatchedDeviceNames) {
    // A copy, not a reference, because the description belongs to the device that the next line
    // destroys.
    const std::string name = device->getDescription().name;
    device.reset();
    auto named = renderInterface->createDevice(name);
    ASSERT_NE(named, nullptr);
    EXPECT_EQ(named->getDescription().name, name);
    named.reset();
    // An unmatched name is not an error. The choice falls back to the one made without a name,
    // which is the same device since there is no other.
    auto unmatched = renderInterface->createDevice("No Such GPU");
    ASSERT_NE(unmatched, nullptr);
    EXPECT_EQ(unmatched->getDescription().name, name);
}

// Driver enumerations replaced after the real call.
struct ForcedEnumerations {
    // The state is static because the replacement functions are lambdas without captures, the only
    // kind that converts to a plain Vulkan function pointer.
    static inline int incompleteCalls = 0;
    static inline VkResult failure = VK_SUCCESS;
    static inline PFN_vkEnumeratePhysicalDevices realDevices = nullptr;
    static inline PFN_vkEnumerateDeviceExtensionProperties realExtensions = nullptr;
};

// Enumerations: a list that grew between the two calls (VK_INCOMPLETE) is
// read again; a failure is reported and no device is made.
TEST_F(VulkanTest, EnumerationsRetryIncompleteListsAndReportFailures) {
    // Only the device goes; the interface stays, and the test makes new devices from it through
    // the replaced functions.
    device.reset();
    // The exchange installs the replacement and hands back the real function in one step, so the
    // wrapper has something to forward to when it is first called.
    ForcedEnumerations::realDevices = std::exchange(vkEnumeratePhysicalDevices, [](VkInstance i, uint32_t *count, VkPhysicalDevice *d) {
        const VkResult real = ForcedEnumerations::realDevices(i, count, d);
        // Vulkan lists are read in two calls, first for the count with a null array and then for
        // the data. Only the second is disturbed, as if the list had grown in between.
        if (d != nullptr && ForcedEnumerations::incompleteCalls > 0) {
            ForcedEnumerations::incompleteCalls--;
            *count = 0;
            return VK_INCOMPLETE;
        }
        return real;
    });
    ForcedEnumerations::realExtensions = std::exchange(
        vkEnumerateDeviceExtensionProperties, [](VkPhysicalDevice p, const char *layer, uint32_t *count, VkExtensionProperties *e) {
            // A forced failure returns before the driver is asked, so it hits the count call
            // already.
            if (ForcedEnumerations::failure != VK_SUCCESS) {
                return ForcedEnumerations::failure;
            }
            const VkResult real = ForcedEnumerations::realExtensions(p, layer, count, e);
            if (e != nullptr && ForcedEnumerations::incompleteCalls > 0) {
                ForcedEnumerations::incompleteCalls--;
                *count = 1;
                return VK_INCOMPLETE;
            }
            return real;
        });

    // Both wrappers draw on this one number. Three incomplete answers need more than a single
    // retry, and a count of 0 afterwards shows that all three were met.
    ForcedEnumerations::incompleteCalls = 3;
    auto retried = renderInterface->createDevice("");
    EXPECT_NE(retried, nullptr) << "read again until complete";
    EXPECT_EQ(ForcedEnumerations::incompleteCalls, 0);
    retried.reset();

    // Only the extension wrapper looks at this value, so the physical devices are still listed and
    // the failure comes from the later step.
    ForcedEnumerations::failure = VK_ERROR_OUT_OF_HOST_MEMORY;
    testing::internal::CaptureStderr();
    auto failed = renderInterface->createDevice("");
    const std::string messages = testing::internal::GetCapturedStderr();
    EXPECT_EQ(failed, nullptr);
    // VK_ERROR_OUT_OF_HOST_MEMORY is -1, which prints as 0xFFFFFFFF when shown as 32 unsigned
    // bits.
    EXPECT_NE(messages.find("vkEnumerateDeviceExtensionProperties failed with error code 0xFFFFFFFF.\n"), std::string::npos)
        << messages;

    // The entry points are global and outlive this test, so they have to be put back. The checks
    // above are EXPECT and not ASSERT, which lets a failing run reach this line too.
    vkEnumeratePhysicalDevices = ForcedEnumerations::realDevices;
    vkEnumerateDeviceExtensionProperties = ForcedEnumerations::realExtensions;
}

TEST_F(VulkanTest, FencesAndSemaphoresOrderSubmissions) {
    auto queue = device->createCommandQueue(RenderCommandListType::DIRECT);
    auto fence = device->createCommandFence();
    auto semaphore = device->createCommandSemaphore();
    ASSERT_NE(static_cast<VulkanCommandFence *>(fence.get())->vk, VK_NULL_HANDLE);
    ASSERT_NE(static_cast<VulkanCommandSemaphore *>(semaphore.get())->vk, VK_NULL_HANDLE);
    // The raw handle lets the test ask Vulkan for the fence state without going through the
    // wrapper, whose wait also resets the fence.
    VkFence native = static_cast<VulkanCommandFence *>(fence.get())->vk;
    VkDevice vk = vulkanDevice()->vk;

    // No lists but a fence: an empty batch that still signals.
    queue->executeCommandLists(nullptr, 0, nullptr, 0, nullptr, 0, fence.get());
    queue->waitForCommandFence(fence.get());
    EXPECT_EQ(vkGetFenceStatus(vk, native), VK_NOT_READY) << "the wait resets the fence";

    // Signal, then wait on the semaphore in the next submission.
    auto list = queue->createCommandList();
    list->begin();
    list->end();
    RenderCommandSemaphore *semaphores[] = {semaphore.get()};
    const RenderCommandList *lists[] = {list.get()};
    // The third and fourth arguments are the semaphores to wait on, the fifth and sixth those to
    // signal. This submission signals, and the next one waits on the same semaphore and would
    // never finish without it.
    queue->executeCommandLists(lists, 1, nullptr, 0, semaphores, 1, nullptr);
    queue->executeCommandLists(nullptr, 0, semaphores, 1, nullptr, 0, fence.get());
    // The fence belongs to the second submission, which cannot complete before the first. One wait
    // therefore covers both, and the list may be recorded again.
    queue->waitForCommandFence(fence.get());

    // The one-list form with no fence signals nothing.
    list->begin();
    list->end();
    queue->executeCommandLists(list.get(), nullptr);
    // Without a fence there is nothing else to wait on. The queue has to be idle before the fence
    // state means anything and before the list is destroyed.
    vkQueueWaitIdle(vulkanDevice()->queueFamilies[0][0].queue);
    EXPECT_EQ(vkGetFenceStatus(vk, native), VK_NOT_READY);
}

TEST_F(VulkanTest, CommandQueuesShareTheLeastUsedNativeQueue) {
    VulkanDevice *vulkan = vulkanDevice();
    std::vector<VulkanQueue> &family = vulkan->queueFamilies[vulkan->queueFamilyIndices[0]];
    // Stand in a family of four native queues (all the one lavapipe has).
    family.resize(4);
    for (VulkanQueue &q : family) {
        q.queue = family[0].queue;
    }
    std::vector<std::unique_ptr<RenderCommandQueue>> queues;
    std::vector<uint32_t> indices;
    for (int i = 0; i < 5; i++) {
        queues.push_back(device->createCommandQueue(RenderCommandListType::DIRECT));
        indices.push_back(static_cast<VulkanCommandQueue *>(queues.back().get())->queueIndex);
    }
    // Each new queue takes the entry with the fewest users, the lowest index on a tie: four queues
    // fill 0 to 3 and the fifth returns to 0.
    EXPECT_EQ(indices, (std::vector<uint32_t>{0, 1, 2, 3, 0}));
    EXPECT_EQ(family[0].virtualQueues.size(), 2u);
    // Vulkan requires callers to synchronise access to a VkQueue, and two command queues now
    // submit through this one.
    EXPECT_NE(family[0].mutex, nullptr);
    // A destroyed queue detaches; the next one takes its place.
    queues[2].reset();
    EXPECT_TRUE(family[2].virtualQueues.empty());
    // The entries now have 2, 1, 0 and 1 users, so index 2 is the least used. A copy queue
    // competes for the same entries because copy work shares family 0 on this device.
    auto next = device->createCommandQueue(RenderCommandListType::COPY);
    EXPECT_EQ(static_cast<VulkanCommandQueue *>(next.get())->queueIndex, 2u);
}

TEST(RhiVulkanInterface, MissingDriverGivesNoInterfaceAndSaysWhy) {
    // The Vulkan loader knows both variable names for the driver list, so both are pointed at a
    // path that does not exist.
    setenv("VK_ICD_FILENAMES", "/nonexistent/no_icd.json", 1);
    setenv("VK_DRIVER_FILES", "/nonexistent/no_icd.json", 1);
    testing::internal::CaptureStderr();
    auto renderInterface = createVulkanInterface();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(renderInterface, nullptr);
    // Without a driver the loader does not offer the surface extension. The missing driver
    // therefore shows up as a missing required extension, followed by the refusal to create the
    // instance.
    EXPECT_NE(err.find("Missing required extension: VK_KHR_surface.\n"), std::string::npos) << err;
    EXPECT_NE(err.find("Unable to create instance. Required extensions are missing.\n"), std::string::npos) << err;
}
