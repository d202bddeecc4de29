// The adapter layer that stands where DXGI would: a list of adapters built
// from the Vulkan physical devices, each of which opens a Direct3D 12 device
// through vkd3d, and the walk that picks one of them.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "rhi/d3d12.h"

namespace rhi {

constexpr uint32_t DXGI_ADAPTER_FLAG_REMOTE = 0x1;
constexpr uint32_t DXGI_ADAPTER_FLAG_SOFTWARE = 0x2;

struct D3D12AdapterDesc {
    std::u16string description;
    uint32_t flags = 0;
    uint64_t dedicatedVideoMemory = 0;
    uint32_t vendorId = 0;
    uint64_t driverVersion = 0;
};

struct D3D12Factory {
    vkd3d_instance *instance = nullptr;
    std::vector<D3D12AdapterDesc> adapters;
    // The physical device behind each adapter.
    std::vector<VkPhysicalDevice> physicalDevices;

    ~D3D12Factory();
    // The adapters of the Vulkan physical devices (CreateDXGIFactory2).
    static HRESULT create(std::unique_ptr<D3D12Factory> &factory);
    // Synthetic adapters for tests, each opening its device on the first
    // physical device there is.
    static HRESULT createWithAdapters(std::vector<D3D12AdapterDesc> adapters, std::unique_ptr<D3D12Factory> &factory);

    // S_OK, or DXGI_ERROR_NOT_FOUND past the last adapter.
    HRESULT enumAdapter(uint32_t index, D3D12AdapterDesc &desc) const;
    HRESULT createDevice(uint32_t index, D3D_FEATURE_LEVEL featureLevel, ID3D12Device **device) const;
    // Presents never tear here.
    HRESULT checkTearingSupport(BOOL &allowTearing) const;
};

inline bool isD3D12AdapterSkipped(uint32_t flags) {
    return (flags & (DXGI_ADAPTER_FLAG_REMOTE | DXGI_ADAPTER_FLAG_SOFTWARE)) != 0;
}

// The device's adapter choice, fed one opened adapter at a time: the first
// usable one, then any with strictly more dedicated memory, and one whose
// name equals the preferred name, which ends the walk.
struct D3D12AdapterChoice {
    std::string preferredName;
    int held = -1;
    uint64_t heldMemory = 0;
    bool done = false;

    explicit D3D12AdapterChoice(std::string preferredName) : preferredName(std::move(preferredName)) {}
    bool offer(int index, const std::string &name, uint64_t dedicatedVideoMemory);
};

// The names the interface lists: every adapter that is neither remote nor
// software.
std::vector<std::string> listD3D12DeviceNames(const std::vector<D3D12AdapterDesc> &adapters);

// The whole walk over a list; `open` makes a device on adapter i and says
// whether it can be used. The chosen index, or -1.
int chooseD3D12Adapter(const std::vector<D3D12AdapterDesc> &adapters, const std::string &preferredName,
                       const std::function<bool(uint32_t)> &open);

} // namespace rhi
