/*
 * Presents the Vulkan physical devices of a vkd3d instance as D3D12 adapters, opens D3D12 devices
 * on them and chooses which adapter to use. A factory holds the instance and two parallel lists,
 * so an index that enumAdapter accepts names the same entry in createDevice. Both ways of making a
 * factory build it locally and hand it over as the last step, so a failure leaves the caller's
 * pointer as it was. The choice works on descriptors alone and leaves the opening of an adapter to
 * a callback.
 */
#include <volk.h>

#include "d3d12_adapters.h"

#include <vkd3d_utils.h>

namespace rhi {

namespace {

// Takes the largest single heap, not the sum: device-local heaps of 8 GiB and 256 MiB give 8 GiB.
// Without a device-local heap the result is 0.
uint64_t largestDeviceLocalHeap(const VkPhysicalDeviceMemoryProperties &memory) {
    uint64_t largest = 0;
    for (uint32_t i = 0; i < memory.memoryHeapCount; i++) {
        if ((memory.memoryHeaps[i].flags & VK_MEMORY_HEAP_DEVICE_LOCAL_BIT) != 0 && memory.memoryHeaps[i].size > largest) {
            largest = memory.memoryHeaps[i].size;
        }
    }
    return largest;
}

HRESULT openInstance(vkd3d_instance **instance) {
    // Has to come first: it loads the Vulkan loader and sets vkGetInstanceProcAddr, which is
    // handed to vkd3d below.
    if (volkInitialize() != VK_SUCCESS) {
        return E_FAIL;
    }
    vkd3d_instance_create_info info = {};
    info.type = VKD3D_STRUCTURE_TYPE_INSTANCE_CREATE_INFO;
    info.pfn_signal_event = vkd3d_signal_event;
    info.wchar_size = sizeof(WCHAR);
    info.pfn_vkGetInstanceProcAddr = vkGetInstanceProcAddr;
    return vkd3d_create_instance(&info, instance);
}

HRESULT listPhysicalDevices(vkd3d_instance *instance, std::vector<VkPhysicalDevice> &devices) {
    VkInstance vk = vkd3d_instance_get_vk_instance(instance);
    // Looked up through vkd3d's instance, because volkInitialize loads only the functions that
    // need no instance.
    auto enumerate = reinterpret_cast<PFN_vkEnumeratePhysicalDevices>(vkGetInstanceProcAddr(vk, "vkEnumeratePhysicalDevices"));
    if (enumerate == nullptr) {
        return E_FAIL;
    }
    uint32_t count = 0;
    if (enumerate(vk, &count, nullptr) != VK_SUCCESS) {
        return E_FAIL;
    }
    devices.resize(count);
    if (enumerate(vk, &count, devices.data()) != VK_SUCCESS) {
        devices.clear();
        return E_FAIL;
    }
    // The second call may return fewer devices than the first counted; this drops the unused null
    // handles at the end.
    devices.resize(count);
    return S_OK;
}

} // namespace

D3D12Factory::~D3D12Factory() {
    // Null when opening the instance failed. If a later step of creation fails, this destructor
    // releases the instance as the local factory goes out of scope.
    if (instance != nullptr) {
        vkd3d_instance_decref(instance);
    }
}

HRESULT D3D12Factory::create(std::unique_ptr<D3D12Factory> &factory) {
    auto made = std::make_unique<D3D12Factory>();
    HRESULT hr = openInstance(&made->instance);
    if (FAILED(hr)) {
        return hr;
    }
    hr = listPhysicalDevices(made->instance, made->physicalDevices);
    if (FAILED(hr)) {
        return hr;
    }
    VkInstance vk = vkd3d_instance_get_vk_instance(made->instance);
    auto getProperties =
        reinterpret_cast<PFN_vkGetPhysicalDeviceProperties>(vkGetInstanceProcAddr(vk, "vkGetPhysicalDeviceProperties"));
    auto getMemory = reinterpret_cast<PFN_vkGetPhysicalDeviceMemoryProperties>(
        vkGetInstanceProcAddr(vk, "vkGetPhysicalDeviceMemoryProperties"));
    if (getProperties == nullptr || getMemory == nullptr) {
        return E_FAIL;
    }
    for (VkPhysicalDevice physicalDevice : made->physicalDevices) {
        VkPhysicalDeviceProperties properties = {};
        VkPhysicalDeviceMemoryProperties memory = {};
        getProperties(physicalDevice, &properties);
        getMemory(physicalDevice, &memory);
        D3D12AdapterDesc desc;
        desc.description = Utf8ToUtf16(properties.deviceName);
        // The device that runs here is the CPU one, so nothing counts as
        // the software rasteriser.
        desc.flags = 0;
        desc.dedicatedVideoMemory = largestDeviceLocalHeap(memory);
        desc.vendorId = properties.vendorID;
        desc.driverVersion = properties.driverVersion;
        made->adapters.push_back(std::move(desc));
    }
    factory = std::move(made);
    return S_OK;
}

HRESULT D3D12Factory::createWithAdapters(std::vector<D3D12AdapterDesc> adapters, std::unique_ptr<D3D12Factory> &factory) {
    auto made = std::make_unique<D3D12Factory>();
    HRESULT hr = openInstance(&made->instance);
    if (FAILED(hr)) {
        return hr;
    }
    std::vector<VkPhysicalDevice> devices;
    hr = listPhysicalDevices(made->instance, devices);
    if (FAILED(hr)) {
        return hr;
    }
    // Every supplied descriptor is backed by the first real device: three adapters give three
    // copies of one handle. With no device the handles are null, so enumAdapter still works but
    // createDevice returns E_INVALIDARG. The size must be read before the list is moved away
    // below.
    made->physicalDevices.assign(adapters.size(), devices.empty() ? VK_NULL_HANDLE : devices.front());
    made->adapters = std::move(adapters);
    factory = std::move(made);
    return S_OK;
}

HRESULT D3D12Factory::enumAdapter(uint32_t index, D3D12AdapterDesc &desc) const {
    // The first index past the end gives this code, so a caller can count upwards until it
    // appears.
    if (index >= adapters.size()) {
        return DXGI_ERROR_NOT_FOUND;
    }
    desc = adapters[index];
    return S_OK;
}

HRESULT D3D12Factory::createDevice(uint32_t index, D3D_FEATURE_LEVEL featureLevel, ID3D12Device **device) const {
    *device = nullptr;
    if (index >= physicalDevices.size() || physicalDevices[index] == VK_NULL_HANDLE) {
        return E_INVALIDARG;
    }
    vkd3d_device_create_info info = {};
    info.type = VKD3D_STRUCTURE_TYPE_DEVICE_CREATE_INFO;
    info.minimum_feature_level = featureLevel;
    info.instance = instance;
    info.vk_physical_device = physicalDevices[index];
    return vkd3d_create_device(&info, __uuidof(ID3D12Device), reinterpret_cast<void **>(device));
}

HRESULT D3D12Factory::checkTearingSupport(BOOL &allowTearing) const {
    // Tearing is reported as unsupported, and the call itself still succeeds.
    allowTearing = FALSE;
    return S_OK;
}

// The first offer is taken, later ones only with strictly more memory or the preferred name.
// Offers of 4, 8 and 8 GiB hold index 1, as the tie keeps the earlier one; a name match with 2 GiB
// would replace it. Callers must stop once done is set, since a larger offer would still displace
// the match.
bool D3D12AdapterChoice::offer(int index, const std::string &name, uint64_t dedicatedVideoMemory) {
    const bool nameMatches = !name.empty() && name == preferredName;
    if (held >= 0 && dedicatedVideoMemory <= heldMemory && !nameMatches) {
        return false;
    }
    held = index;
    heldMemory = dedicatedVideoMemory;
    done = nameMatches;
    return true;
}

std::vector<std::string> listD3D12DeviceNames(const std::vector<D3D12AdapterDesc> &adapters) {
    std::vector<std::string> names;
    for (const D3D12AdapterDesc &adapter : adapters) {
        // Skipped adapters leave no gap, so a position in this list is not an adapter index.
        if (!isD3D12AdapterSkipped(adapter.flags)) {
            names.push_back(Utf16ToUtf8(adapter.description));
        }
    }
    return names;
}

int chooseD3D12Adapter(const std::vector<D3D12AdapterDesc> &adapters, const std::string &preferredName,
                       const std::function<bool(uint32_t)> &open) {
    D3D12AdapterChoice choice(preferredName);
    for (uint32_t i = 0; i < adapters.size() && !choice.done; i++) {
        // The flags are tested first, so open is never called on a skipped adapter. A preferred
        // adapter that fails to open is passed over and the largest of the others wins.
        if (isD3D12AdapterSkipped(adapters[i].flags) || !open(i)) {
            continue;
        }
        choice.offer(int(i), Utf16ToUtf8(adapters[i].description), adapters[i].dedicatedVideoMemory);
    }
    // An index into the full list, skipped entries included.
    return choice.held;
}

} // namespace rhi
