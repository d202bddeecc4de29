/*
 * Brings up Vulkan in two stages and tears it down again. VulkanInterface creates the instance and
 * lists device names; VulkanDevice then picks a physical device, settles extensions and features,
 * creates the logical device, its queues and the memory allocator, and fills in the capabilities.
 * The constructors report failure by printing to stderr and returning early, so the two create
 * functions test isValid() and give back null. An interface must outlive its devices, which are
 * created from its instance. An optional hook, held in one file-level pointer, can add to instance
 * creation and is called after creation and before destruction.
 */
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "rhi/vulkan.h"
#include "rhi/vulkan_test_hook.h"
#include "vulkan_choice.h"
#include "vulkan_conversions.h"

namespace rhi {

namespace {

// Borrowed, not owned: the hook object must stay alive while an interface may still read it, which
// includes the interface's destructor. Null means no hook.
const VulkanInstanceHook *instanceHook = nullptr;

// Copies the fixed-size name arrays into strings, so the result does not depend on the property
// list staying alive.
std::vector<std::string> extensionNames(const std::vector<VkExtensionProperties> &properties) {
    std::vector<std::string> names;
    names.reserve(properties.size());
    for (const VkExtensionProperties &p : properties) {
        names.emplace_back(p.extensionName);
    }
    return names;
}

void printMissing(const std::vector<std::string> &missing) {
    for (const std::string &name : missing) {
        fprintf(stderr, "Missing required extension: %s.\n", name.c_str());
    }
}

// Links the records into one pNext chain behind head, in order.
void linkChain(void *head, const std::vector<void *> &records) {
    // Works on any Vulkan structure because they share the leading sType and pNext members that
    // VkBaseOutStructure describes. Whatever pNext held before is overwritten, so the same records
    // can be linked again in another selection.
    auto *previous = static_cast<VkBaseOutStructure *>(head);
    for (void *record : records) {
        auto *current = static_cast<VkBaseOutStructure *>(record);
        previous->pNext = current;
        previous = current;
    }
    // Ends the chain at the last record and cuts any link left from an earlier chain. With no
    // records this clears the head's own pNext.
    previous->pNext = nullptr;
}

// A two-call enumeration into `out`, repeated while the second call says the
// list grew in between (VK_INCOMPLETE). A failure, or a list that keeps
// growing, is reported and leaves `out` empty.
template <typename T, typename Enumerate>
bool enumerateAll(const char *function, std::vector<T> &out, Enumerate enumerate) {
    out.clear();
    // Starting from VK_INCOMPLETE lets the loop run its first pass. The same value after the
    // second call asks for another pass, up to eight.
    VkResult res = VK_INCOMPLETE;
    for (int attempt = 0; attempt < 8 && res == VK_INCOMPLETE; attempt++) {
        uint32_t count = 0;
        res = enumerate(&count, nullptr);
        if (res != VK_SUCCESS) {
            break;
        }
        // The size from the first call is also the capacity passed to the second. If 3 items are
        // counted and a fourth appears in between, the second call writes 3 and returns
        // VK_INCOMPLETE, and the next pass counts again.
        out.resize(count);
        res = enumerate(&count, out.data());
        // The second call rewrites count with the number of items written, which can be lower than
        // the first answer. Shrinking drops the unwritten tail.
        out.resize(count);
    }
    // Reached with VK_INCOMPLETE after eight passes as well as with a real error. Clearing the
    // list keeps a partial result from being taken for a full one.
    if (res != VK_SUCCESS) {
        reportVulkanError(function, res);
        out.clear();
        return false;
    }
    return true;
}

} // namespace

// Negative error codes print as their 32-bit two's complement: VK_ERROR_INITIALIZATION_FAILED,
// which is -3, appears as 0xFFFFFFFD. Positive status codes such as VK_INCOMPLETE print as they
// are, 0x5.
void reportVulkanError(const char *function, VkResult result) {
    fprintf(stderr, "%s failed with error code 0x%X.\n", function, unsigned(uint32_t(result)));
}

// Stores the pointer without copying the hook. Set it before creating the interface, since the
// constructor reads the extensions, layers and createInfoNext once. The destructor reads the
// pointer again, so changing it in between means a different hook hears of the instance's end.
void setVulkanInstanceHook(const VulkanInstanceHook *hook) {
    instanceHook = hook;
}

// Interface.

VulkanInterface::VulkanInterface() {
    // Must come first: volk's function pointers are unset until it has found the Vulkan loader. At
    // this stage only the global functions, such as those for instance creation, become callable.
    VkResult res = volkInitialize();
    if (res != VK_SUCCESS) {
        reportVulkanError("volkInitialize", res);
        return;
    }

    appInfo.sType = VK_STRUCTURE_TYPE_APPLICATION_INFO;
    appInfo.pApplicationName = "rhi";
    appInfo.applicationVersion = VK_MAKE_VERSION(1, 0, 0);
    appInfo.pEngineName = "rhi";
    appInfo.engineVersion = VK_MAKE_VERSION(1, 0, 0);
    // The device constructor gives the allocator this same version. Change the two together,
    // because the allocator must not assume a newer API than the instance asked for.
    appInfo.apiVersion = VK_API_VERSION_1_2;

    std::vector<VkExtensionProperties> available;
    if (!enumerateAll("vkEnumerateInstanceExtensionProperties", available, [](uint32_t *count, VkExtensionProperties *data) {
            return vkEnumerateInstanceExtensionProperties(nullptr, count, data);
        })) {
        return;
    }

    vkchoice::ExtensionCheck check = vkchoice::checkExtensions(vkchoice::RequiredInstanceExtensions,
                                                               vkchoice::OptionalInstanceExtensions, extensionNames(available));
    // Stops before vkCreateInstance so that the missing names can be listed. Vulkan's own error
    // code would not say which extension was absent.
    if (!check.missing.empty()) {
        printMissing(check.missing);
        fprintf(stderr, "Unable to create instance. Required extensions are missing.\n");
        return;
    }

    // Holds bare pointers into the vkchoice lists, into check and into the hook. Those strings
    // must stay unchanged until vkCreateInstance returns.
    std::vector<const char *> enabled;
    for (const std::string &name : vkchoice::RequiredInstanceExtensions) {
        enabled.push_back(name.c_str());
    }
    for (const std::string &name : check.supported) {
        enabled.push_back(name.c_str());
    }
    std::vector<const char *> layers;
    const void *next = nullptr;
    if (instanceHook != nullptr) {
        // Hook extensions are added without being checked against the available list, so an
        // unsupported one makes vkCreateInstance fail rather than being skipped.
        enabled.insert(enabled.end(), instanceHook->extensions.begin(), instanceHook->extensions.end());
        layers = instanceHook->layers;
        next = instanceHook->createInfoNext;
    }

    VkInstanceCreateInfo createInfo = {VK_STRUCTURE_TYPE_INSTANCE_CREATE_INFO};
    createInfo.pNext = next;
    createInfo.pApplicationInfo = &appInfo;
    createInfo.enabledLayerCount = uint32_t(layers.size());
    createInfo.ppEnabledLayerNames = layers.empty() ? nullptr : layers.data();
    createInfo.enabledExtensionCount = uint32_t(enabled.size());
    createInfo.ppEnabledExtensionNames = enabled.data();
    res = vkCreateInstance(&createInfo, nullptr, &instance);
    if (res != VK_SUCCESS) {
        reportVulkanError("vkCreateInstance", res);
        // The destructor tests this handle, so it is set to null explicitly instead of relying on
        // what a failed call left in it.
        instance = VK_NULL_HANDLE;
        return;
    }

    // Loads the functions that need an instance, among them the physical device queries below. It
    // also loads device-level functions through the loader's dispatch, which lets one set of
    // pointers serve several devices.
    volkLoadInstance(instance);
    capabilities.shaderFormat = RenderShaderFormat::SPIRV;
    // Runs after the function pointers are loaded, so the callback can already use instance-level
    // functions, and before physical devices are enumerated.
    if (instanceHook != nullptr && instanceHook->created != nullptr) {
        instanceHook->created(instance, instanceHook->user);
    }

    std::vector<VkPhysicalDevice> devices;
    // The result is not tested because a failure does not undo the instance: the list is then
    // empty, no names are recorded and the interface stays usable. Creating a device enumerates
    // again and reports its own failure.
    enumerateAll("vkEnumeratePhysicalDevices", devices, [this](uint32_t *count, VkPhysicalDevice *data) {
        return vkEnumeratePhysicalDevices(instance, count, data);
    });
    for (VkPhysicalDevice device : devices) {
        VkPhysicalDeviceProperties properties;
        vkGetPhysicalDeviceProperties(device, &properties);
        // Devices of a type that vkchoice does not know are left out of the names offered to
        // callers.
        if (vkchoice::isKnownDeviceType(properties.deviceType)) {
            deviceNames.emplace_back(properties.deviceName);
        }
    }
}

VulkanInterface::~VulkanInterface() {
    // A constructor that stopped early leaves no instance, and then neither the hook nor Vulkan is
    // called.
    if (instance != VK_NULL_HANDLE) {
        // The hook is told while the instance still exists, so it can destroy objects it made from
        // the instance in its created callback.
        if (instanceHook != nullptr && instanceHook->destroying != nullptr) {
            instanceHook->destroying(instance, instanceHook->user);
        }
        vkDestroyInstance(instance, nullptr);
    }
}

// Returns null if any stage of the device constructor failed; the reason has been printed by then.
// The device is given a raw pointer to this interface, and Vulkan requires it to be destroyed
// before the instance.
std::unique_ptr<RenderDevice> VulkanInterface::createDevice(const std::string &preferredDeviceName) {
    auto device = std::make_unique<VulkanDevice>(this, preferredDeviceName);
    if (!device->isValid()) {
        return nullptr;
    }
    return device;
}

const std::vector<std::string> &VulkanInterface::getDeviceNames() const {
    return deviceNames;
}

const RenderInterfaceCapabilities &VulkanInterface::getCapabilities() const {
    return capabilities;
}

// Returns null when no instance could be made. An interface that found no physical devices is
// still returned, and the lack shows up later in createDevice.
std::unique_ptr<RenderInterface> createVulkanInterface() {
    auto renderInterface = std::make_unique<VulkanInterface>();
    if (!renderInterface->isValid()) {
        return nullptr;
    }
    return renderInterface;
}

// Device.

VulkanDevice::VulkanDevice(VulkanInterface *renderInterface, const std::string &preferredDeviceName)
    : renderInterface(renderInterface) {
    VkInstance instance = renderInterface->instance;

    // Physical device.
    std::vector<VkPhysicalDevice> devices;
    if (!enumerateAll("vkEnumeratePhysicalDevices", devices, [instance](uint32_t *count, VkPhysicalDevice *data) {
            return vkEnumeratePhysicalDevices(instance, count, data);
        })) {
        return;
    }
    if (devices.empty()) {
        fprintf(stderr, "Unable to find devices that support Vulkan.\n");
        return;
    }
    std::vector<vkchoice::PhysicalDeviceCandidate> candidates;
    // Sized in full up front so that index i means the same device in devices, allProperties and
    // candidates. The index chosen below relies on this.
    std::vector<VkPhysicalDeviceProperties> allProperties(devices.size());
    for (size_t i = 0; i < devices.size(); i++) {
        vkGetPhysicalDeviceProperties(devices[i], &allProperties[i]);
        candidates.push_back({allProperties[i].deviceType, allProperties[i].deviceName});
    }
    // Yields an index into candidates, or a negative number when none is acceptable, which must be
    // ruled out before the index is used.
    int chosen = vkchoice::choosePhysicalDevice(candidates, preferredDeviceName);
    if (chosen < 0) {
        fprintf(stderr, "Unable to find a device with the required features.\n");
        return;
    }
    physicalDevice = devices[chosen];
    description.name = allProperties[chosen].deviceName;
    description.type = vkchoice::toDeviceType(allProperties[chosen].deviceType);
    description.vendor = allProperties[chosen].vendorID;
    // Kept as the raw number from the driver. Vendors pack their versions differently, so it
    // cannot be split into parts without looking at the vendor as well.
    description.driverVersion = allProperties[chosen].driverVersion;

    // Extensions.
    std::vector<VkExtensionProperties> available;
    if (!enumerateAll("vkEnumerateDeviceExtensionProperties", available,
                      [this](uint32_t *count, VkExtensionProperties *data) {
                          return vkEnumerateDeviceExtensionProperties(physicalDevice, nullptr, count, data);
                      })) {
        return;
    }
    vkchoice::ExtensionCheck check = vkchoice::checkExtensions(vkchoice::RequiredDeviceExtensions,
                                                               vkchoice::OptionalDeviceExtensions, extensionNames(available));
    if (!check.missing.empty()) {
        printMissing(check.missing);
        fprintf(stderr, "Unable to create device. Required extensions are missing.\n");
        return;
    }
    std::unordered_set<std::string> supported(check.supported.begin(), check.supported.end());
    // Answers from check.supported, not from the driver's full list. Since those names are also
    // enabled below, a true answer means that the extension will be active on the device.
    auto has = [&](const char *name) { return supported.count(name) != 0; };
    std::vector<const char *> enabledExtensions;
    for (const std::string &name : vkchoice::RequiredDeviceExtensions) {
        enabledExtensions.push_back(name.c_str());
    }
    for (const std::string &name : check.supported) {
        enabledExtensions.push_back(name.c_str());
    }

    // Features.
    vkGetPhysicalDeviceProperties(physicalDevice, &physicalDeviceProperties);
    VkPhysicalDeviceDescriptorIndexingFeatures indexingFeatures = {VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_DESCRIPTOR_INDEXING_FEATURES};
    VkPhysicalDeviceScalarBlockLayoutFeatures scalarBlockFeatures = {VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_SCALAR_BLOCK_LAYOUT_FEATURES};
    VkPhysicalDevicePresentIdFeaturesKHR presentIdFeatures = {VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_PRESENT_ID_FEATURES_KHR};
    VkPhysicalDevicePresentWaitFeaturesKHR presentWaitFeatures = {VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_PRESENT_WAIT_FEATURES_KHR};
    VkPhysicalDeviceRobustness2FeaturesEXT robustnessFeatures = {VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_ROBUSTNESS_2_FEATURES_EXT};
    VkPhysicalDeviceBufferDeviceAddressFeatures addressFeatures = {
        VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_BUFFER_DEVICE_ADDRESS_FEATURES};
    VkPhysicalDevicePortabilitySubsetFeaturesKHR portabilityFeatures = {
        VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_PORTABILITY_SUBSET_FEATURES_KHR};
    VkPhysicalDeviceRayTracingPipelineFeaturesKHR rtPipelineFeatures = {
        VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_RAY_TRACING_PIPELINE_FEATURES_KHR};
    VkPhysicalDeviceAccelerationStructureFeaturesKHR accelerationFeatures = {
        VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_ACCELERATION_STRUCTURE_FEATURES_KHR};

    // These flags record which structures go into the query. A feature is read later only together
    // with its flag, so a structure that was never filled in is not consulted. Presentation and
    // ray tracing each need two extensions and are taken as a pair or not at all.
    const bool indexingChained = has("VK_EXT_descriptor_indexing");
    const bool scalarChained = has("VK_EXT_scalar_block_layout");
    const bool presentChained = has("VK_KHR_present_id") && has("VK_KHR_present_wait");
    const bool robustnessChained = has("VK_EXT_robustness2");
    const bool addressChained = has("VK_KHR_buffer_device_address");
    const bool portabilityChained = has("VK_KHR_portability_subset");
    const bool rtChained = has("VK_KHR_ray_tracing_pipeline") && has("VK_KHR_acceleration_structure");

    std::vector<void *> queried;
    if (indexingChained) queried.push_back(&indexingFeatures);
    if (scalarChained) queried.push_back(&scalarBlockFeatures);
    if (presentChained) {
        queried.push_back(&presentIdFeatures);
        queried.push_back(&presentWaitFeatures);
    }
    if (robustnessChained) queried.push_back(&robustnessFeatures);
    if (addressChained) queried.push_back(&addressFeatures);
    if (portabilityChained) queried.push_back(&portabilityFeatures);
    if (rtChained) {
        queried.push_back(&rtPipelineFeatures);
        queried.push_back(&accelerationFeatures);
    }
    VkPhysicalDeviceFeatures2 features = {VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_FEATURES_2};
    // The query writes into the linked structures in place, and the same structures are passed on
    // to device creation further down.
    linkChain(&features, queried);
    vkGetPhysicalDeviceFeatures2(physicalDevice, &features);

    // Properties are queried apart from features because they are limits to read, not switches to
    // enable. The query is skipped when neither structure would be linked.
    if (rtChained || has("VK_EXT_sample_locations")) {
        rtPipelineProperties.sType = VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_RAY_TRACING_PIPELINE_PROPERTIES_KHR;
        sampleLocationProperties.sType = VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_SAMPLE_LOCATIONS_PROPERTIES_EXT;
        std::vector<void *> propertyRecords;
        if (rtChained) propertyRecords.push_back(&rtPipelineProperties);
        if (has("VK_EXT_sample_locations")) propertyRecords.push_back(&sampleLocationProperties);
        VkPhysicalDeviceProperties2 properties2 = {VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_PROPERTIES_2};
        linkChain(&properties2, propertyRecords);
        vkGetPhysicalDeviceProperties2(physicalDevice, &properties2);
        // The two structures are members that outlive the query, so the links are cut to leave
        // each one standing alone.
        rtPipelineProperties.pNext = nullptr;
        sampleLocationProperties.pNext = nullptr;
    }

    // A supported extension does not guarantee its features. Each group is kept only if the
    // features named here were reported, and the capabilities below repeat these results. For
    // example, descriptor indexing without runtimeDescriptorArray counts as absent, though its
    // extension stays enabled.
    const bool rtKept = rtChained && rtPipelineFeatures.rayTracingPipeline && accelerationFeatures.accelerationStructure;
    const bool indexingKept = indexingChained && indexingFeatures.descriptorBindingPartiallyBound &&
                              indexingFeatures.descriptorBindingVariableDescriptorCount &&
                              indexingFeatures.runtimeDescriptorArray;
    const bool scalarKept = scalarChained && scalarBlockFeatures.scalarBlockLayout;
    const bool presentKept = presentChained && presentIdFeatures.presentId && presentWaitFeatures.presentWait;
    const bool robustnessKept = robustnessChained && robustnessFeatures.nullDescriptor;
    const bool addressKept = addressChained && addressFeatures.bufferDeviceAddress;

    // Lists the structures to enable. Each still holds the query's answers, so keeping one turns
    // on what the driver reported in it, not just the features tested above.
    std::vector<void *> kept;
    if (indexingKept) kept.push_back(&indexingFeatures);
    if (scalarKept) kept.push_back(&scalarBlockFeatures);
    if (presentKept) {
        kept.push_back(&presentIdFeatures);
        kept.push_back(&presentWaitFeatures);
    }
    if (robustnessKept) kept.push_back(&robustnessFeatures);
    if (addressKept) kept.push_back(&addressFeatures);
    // Has no test of its own, since no single feature decides its use. What the driver reported is
    // enabled as it stands.
    if (portabilityChained) kept.push_back(&portabilityFeatures);
    if (rtKept) {
        kept.push_back(&rtPipelineFeatures);
        kept.push_back(&accelerationFeatures);
    }

    // Queue families.
    uint32_t familyCount = 0;
    vkGetPhysicalDeviceQueueFamilyProperties(physicalDevice, &familyCount, nullptr);
    std::vector<VkQueueFamilyProperties> familyProperties(familyCount);
    vkGetPhysicalDeviceQueueFamilyProperties(physicalDevice, &familyCount, familyProperties.data());
    familyProperties.resize(familyCount);
    vkchoice::QueueFamilyChoice familyChoice = vkchoice::chooseQueueFamilies(familyProperties);
    // Copies as many entries as the choice holds, so the member array must be at least that long.
    std::copy(std::begin(familyChoice.familyIndices), std::end(familyChoice.familyIndices), queueFamilyIndices);
    // Vulkan reads one priority for each queue requested, so this array must cover the largest
    // count a family can be given. Equal values favour no queue.
    static const float priorities[vkchoice::MaxQueuesPerFamily] = {1.0f, 1.0f, 1.0f, 1.0f};
    std::vector<VkDeviceQueueCreateInfo> queueInfos;
    // Keeps one entry for each family, even unused ones, so that a family index can be used
    // directly as a subscript. A family with no queues requested keeps an empty list.
    queueFamilies.resize(familyCount);
    for (uint32_t f = 0; f < familyCount; f++) {
        uint32_t queueCount = familyChoice.queueCounts[f];
        // Vulkan does not accept a request for zero queues, so such a family must be left out of
        // queueInfos.
        if (queueCount == 0) {
            continue;
        }
        VkDeviceQueueCreateInfo info = {VK_STRUCTURE_TYPE_DEVICE_QUEUE_CREATE_INFO};
        info.queueFamilyIndex = f;
        info.queueCount = queueCount;
        info.pQueuePriorities = priorities;
        queueInfos.push_back(info);
        queueFamilies[f].resize(queueCount);
    }

    // Device.
    VkPhysicalDeviceFeatures2 enabledFeatures = {VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_FEATURES_2};
    // Turns on each core feature the device reported. They travel in the pNext chain, and for that
    // reason pEnabledFeatures stays null: Vulkan forbids using both.
    enabledFeatures.features = features.features;
    // Links the structures a second time, now without the rejected ones. If the query linked A, B
    // and C and B was dropped, A now points straight to C.
    linkChain(&enabledFeatures, kept);
    VkDeviceCreateInfo createInfo = {VK_STRUCTURE_TYPE_DEVICE_CREATE_INFO};
    createInfo.pNext = &enabledFeatures;
    createInfo.queueCreateInfoCount = uint32_t(queueInfos.size());
    createInfo.pQueueCreateInfos = queueInfos.data();
    createInfo.enabledExtensionCount = uint32_t(enabledExtensions.size());
    createInfo.ppEnabledExtensionNames = enabledExtensions.data();
    VkResult res = vkCreateDevice(physicalDevice, &createInfo, nullptr, &vk);
    if (res != VK_SUCCESS) {
        reportVulkanError("vkCreateDevice", res);
        vk = VK_NULL_HANDLE;
        return;
    }
    // Uses the same family indices and counts as the creation request, as vkGetDeviceQueue
    // demands. Families with an empty list are passed over.
    for (uint32_t f = 0; f < familyCount; f++) {
        for (uint32_t q = 0; q < queueFamilies[f].size(); q++) {
            vkGetDeviceQueue(vk, f, q, &queueFamilies[f][q].queue);
        }
    }

    // Allocator.
    VmaAllocatorCreateInfo allocatorInfo;
    allocatorInfo.flags = addressKept ? VMA_ALLOCATOR_CREATE_BUFFER_DEVICE_ADDRESS_BIT : 0u;
    allocatorInfo.physicalDevice = physicalDevice;
    allocatorInfo.device = vk;
    allocatorInfo.instance = instance;
    allocatorInfo.vulkanApiVersion = VK_API_VERSION_1_2;
    res = vmaCreateAllocator(&allocatorInfo, &allocator);
    if (res != VK_SUCCESS) {
        reportVulkanError("vmaCreateAllocator", res);
        // The logical device already exists here. With the allocator pointer null, release() skips
        // the allocator and destroys just the device, leaving the object in its failed state.
        allocator = nullptr;
        release();
        return;
    }

    // Capabilities and description.
    VkPhysicalDeviceMemoryProperties memoryProperties;
    vkGetPhysicalDeviceMemoryProperties(physicalDevice, &memoryProperties);
    for (uint32_t i = 0; i < memoryProperties.memoryHeapCount; i++) {
        if (memoryProperties.memoryHeaps[i].flags & VK_MEMORY_HEAP_DEVICE_LOCAL_BIT) {
            // Takes the largest device-local heap, not the sum. Heaps of 8 GiB and 256 MiB give 8
            // GiB.
            description.dedicatedVideoMemory = std::max(description.dedicatedVideoMemory, memoryProperties.memoryHeaps[i].size);
        }
    }
    bool sharedMemoryType = false;
    for (uint32_t i = 0; i < memoryProperties.memoryTypeCount; i++) {
        const VkMemoryPropertyFlags shared = VK_MEMORY_PROPERTY_DEVICE_LOCAL_BIT | VK_MEMORY_PROPERTY_HOST_VISIBLE_BIT;
        // Both bits must be present in one memory type. A device-local type and a separate
        // host-visible type do not count.
        if ((memoryProperties.memoryTypes[i].propertyFlags & shared) == shared) {
            sharedMemoryType = true;
        }
    }
    // The limit is 512 MiB and the comparison is strict, so a largest heap of exactly that size
    // does not qualify.
    capabilities.preferHDR = description.dedicatedVideoMemory > 0x20000000ull;
    capabilities.geometryShader = features.features.geometryShader;
    capabilities.raytracing = rtKept;
    capabilities.raytracingStateUpdate = false;
    capabilities.sampleLocations = sampleLocationProperties.sampleLocationSampleCounts != 0;
    capabilities.resolveModes = true;
    capabilities.programmableSamplePositions = false;
    capabilities.descriptorIndexing = indexingKept;
    capabilities.scalarBlockLayout = scalarKept;
    capabilities.presentWait = presentKept;
    capabilities.bufferDeviceAddress = addressKept;
    capabilities.samplerMirrorClampToEdge = has("VK_KHR_sampler_mirror_clamp_to_edge");
    capabilities.displayTiming = has("VK_GOOGLE_display_timing");
    capabilities.maxTextureSize = physicalDeviceProperties.limits.maxImageDimension2D;
    capabilities.reservedFlagA = true;
    capabilities.reservedFlagB = true;
    capabilities.reservedFlagD = true;
    // Needs both signs: a discrete card can also offer device-local memory that the host can map,
    // so the memory type alone would not tell the two apart.
    capabilities.uma = description.type == RenderDeviceType::INTEGRATED && sharedMemoryType;
    capabilities.reservedFlagC = capabilities.uma;
    // Read by VulkanFramebuffer, which may use the NONE load and store operations only if this
    // extension is enabled.
    loadStoreOpNoneSupported = has("VK_EXT_load_store_op_none");
    nullDescriptorSupported = robustnessKept;
    // Without the nullDescriptor feature Vulkan does not accept a null handle where a buffer is
    // expected, so a small real buffer is kept for the device's lifetime. It is created last, once
    // the device and allocator exist.
    if (!nullDescriptorSupported) {
        RenderBufferDesc nullDesc;
        nullDesc.size = 16;
        nullDesc.heapType = RenderHeapType::DEFAULT;
        nullDesc.flags = RenderBufferFlag::VERTEX;
        nullBuffer = std::make_unique<VulkanBuffer>(this, nullptr, nullDesc);
    }
}

VulkanDevice::~VulkanDevice() {
    release();
    description.name.clear();
    queueFamilies.clear();
}

// Tears down in reverse order of creation: the buffer, then the allocator, then the device.
// Handles are set to null as they go, so a second call does nothing. That happens when the
// constructor fails at the allocator and the destructor runs later. Queues need no call because
// they belong to the device.
void VulkanDevice::release() {
    nullBuffer.reset();
    if (allocator != nullptr) {
        vmaDestroyAllocator(allocator);
        allocator = nullptr;
    }
    if (vk != VK_NULL_HANDLE) {
        vkDestroyDevice(vk, nullptr);
        vk = VK_NULL_HANDLE;
    }
}

// Like the other factories below, passes this device to the new object and hands it over without
// testing it. Vulkan requires objects made from a device to be destroyed before the device itself.
std::unique_ptr<RenderDescriptorSet> VulkanDevice::createDescriptorSet(const RenderDescriptorSetDesc &desc) {
    return std::make_unique<VulkanDescriptorSet>(this, desc);
}

std::unique_ptr<RenderShader> VulkanDevice::createShader(const void *data, uint64_t size, const char *entryPointName,
                                                         RenderShaderFormat format) {
    return std::make_unique<VulkanShader>(this, data, size, entryPointName, format);
}

std::unique_ptr<RenderSampler> VulkanDevice::createSampler(const RenderSamplerDesc &desc) {
    return std::make_unique<VulkanSampler>(this, desc);
}

std::unique_ptr<RenderCommandQueue> VulkanDevice::createCommandQueue(RenderCommandListType type) {
    return std::make_unique<VulkanCommandQueue>(this, type);
}

std::unique_ptr<RenderBuffer> VulkanDevice::createBuffer(const RenderBufferDesc &desc) {
    return std::make_unique<VulkanBuffer>(this, nullptr, desc);
}

std::unique_ptr<RenderTexture> VulkanDevice::createTexture(const RenderTextureDesc &desc) {
    return std::make_unique<VulkanTexture>(this, nullptr, desc);
}

std::unique_ptr<RenderPool> VulkanDevice::createPool(const RenderPoolDesc &desc) {
    return std::make_unique<VulkanPool>(this, desc);
}

std::unique_ptr<RenderPipelineLayout> VulkanDevice::createPipelineLayout(const RenderPipelineLayoutDesc &desc) {
    return std::make_unique<VulkanPipelineLayout>(this, desc);
}

std::unique_ptr<RenderCommandFence> VulkanDevice::createCommandFence() {
    return std::make_unique<VulkanCommandFence>(this);
}

std::unique_ptr<RenderCommandSemaphore> VulkanDevice::createCommandSemaphore() {
    return std::make_unique<VulkanCommandSemaphore>(this);
}

std::unique_ptr<RenderQueryPool> VulkanDevice::createQueryPool(uint32_t queryCount) {
    return std::make_unique<VulkanQueryPool>(this, queryCount);
}

const RenderDeviceCapabilities &VulkanDevice::getCapabilities() const {
    return capabilities;
}

const RenderDeviceDescription &VulkanDevice::getDescription() const {
    return description;
}

// Returns a bit mask of counts, not a maximum: 0x7 means 1, 2 and 4 samples. It comes from the
// general framebuffer limits, so formats differ only in being depth or not.
RenderSampleCounts VulkanDevice::getSampleCountsSupported(RenderFormat format) const {
    const VkPhysicalDeviceLimits &limits = physicalDeviceProperties.limits;
    if (vkconv::isDepthFormat(format)) {
        return RenderSampleCounts(limits.framebufferDepthSampleCounts);
    }
    return RenderSampleCounts(limits.framebufferColorSampleCounts);
}

bool VulkanDevice::queryReservedA() const {
    return false;
}

bool VulkanDevice::queryReservedB() const {
    return false;
}

// Makes a pool for exactly one set. The flag for freeing single sets is not given, so the set's
// memory comes back when the pool is reset or destroyed. The caller owns the handle and must
// handle the null returned on failure.
VkDescriptorPool VulkanDevice::createDescriptorPool(const std::vector<VkDescriptorPoolSize> &poolSizes, bool updateAfterBind) {
    VkDescriptorPoolCreateInfo info = {VK_STRUCTURE_TYPE_DESCRIPTOR_POOL_CREATE_INFO};
    // Vulkan requires this flag on the pool when the set's layout was created for updates after
    // binding.
    info.flags = updateAfterBind ? VK_DESCRIPTOR_POOL_CREATE_UPDATE_AFTER_BIND_BIT : 0;
    info.maxSets = 1;
    info.poolSizeCount = uint32_t(poolSizes.size());
    info.pPoolSizes = poolSizes.empty() ? nullptr : poolSizes.data();
    VkDescriptorPool pool = VK_NULL_HANDLE;
    VkResult res = vkCreateDescriptorPool(vk, &info, nullptr, &pool);
    if (res != VK_SUCCESS) {
        reportVulkanError("vkCreateDescriptorPool", res);
        return VK_NULL_HANDLE;
    }
    return pool;
}

} // namespace rhi
