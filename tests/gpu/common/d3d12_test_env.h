// Shared set-up of the Direct3D 12 tests: vkd3d over lavapipe, one interface
// and device per test, and native command lists that the tests record
// themselves and submit through the interface's queue and fence.
#pragma once

#include <cstdlib>
#include <memory>

#include <gtest/gtest.h>

#include "vulkan_test_env.h"

#include "rhi/d3d12.h"

namespace rhi_test {

// vkd3d makes its own Vulkan instance on the only driver there is; the
// validation layer of the Vulkan tests does not watch it.
inline void selectLavapipeForD3D12() {
    expectGpuTestRules();
    setenv("VK_ICD_FILENAMES", LavapipeIcd, 1);
    setenv("VK_DRIVER_FILES", LavapipeIcd, 1);
}

class D3D12Test : public ::testing::Test {
protected:
    std::unique_ptr<rhi::RenderInterface> renderInterface;
    std::unique_ptr<rhi::RenderDevice> device;

    rhi::D3D12Device *d3d12Device() const { return static_cast<rhi::D3D12Device *>(device.get()); }

    void SetUp() override {
        selectLavapipeForD3D12();
        renderInterface = rhi::createD3D12Interface();
        ASSERT_NE(renderInterface, nullptr) << "vkd3d found no Vulkan driver: is lavapipe (mesa-vulkan-drivers) installed?";
        device = renderInterface->createDevice("");
        ASSERT_NE(device, nullptr) << "no Direct3D 12 device on lavapipe";
    }

    void TearDown() override {
        device.reset();
        renderInterface.reset();
    }
};

// One native direct command list, submitted on an interface queue that then
// signals an interface fence.
struct NativeWork {
    std::unique_ptr<rhi::RenderCommandQueue> queue;
    std::unique_ptr<rhi::RenderCommandFence> fence;
    ID3D12CommandAllocator *allocator = nullptr;
    ID3D12GraphicsCommandList *list = nullptr;

    explicit NativeWork(rhi::RenderDevice *device)
        : queue(device->createCommandQueue(rhi::RenderCommandListType::DIRECT)), fence(device->createCommandFence()) {
        ID3D12Device *d3d = static_cast<rhi::D3D12Device *>(device)->d3d;
        d3d->CreateCommandAllocator(D3D12_COMMAND_LIST_TYPE_DIRECT, __uuidof(ID3D12CommandAllocator),
                                    reinterpret_cast<void **>(&allocator));
        d3d->CreateCommandList(0, D3D12_COMMAND_LIST_TYPE_DIRECT, allocator, nullptr, __uuidof(ID3D12GraphicsCommandList),
                               reinterpret_cast<void **>(&list));
    }

    ~NativeWork() {
        rhi::releaseCom(list);
        rhi::releaseCom(allocator);
    }

    ID3D12CommandQueue *nativeQueue() const { return static_cast<rhi::D3D12CommandQueue *>(queue.get())->d3d; }

    void submitAndWait() {
        list->Close();
        ID3D12CommandList *lists[] = {list};
        nativeQueue()->ExecuteCommandLists(1, lists);
        queue->executeCommandLists(nullptr, 0, nullptr, 0, nullptr, 0, fence.get());
        queue->waitForCommandFence(fence.get());
        allocator->Reset();
        list->Reset(allocator, nullptr);
    }

    void transition(ID3D12Resource *resource, D3D12_RESOURCE_STATES before, D3D12_RESOURCE_STATES after) {
        D3D12_RESOURCE_BARRIER barrier = {};
        barrier.Type = D3D12_RESOURCE_BARRIER_TYPE_TRANSITION;
        barrier.Transition.pResource = resource;
        barrier.Transition.Subresource = D3D12_RESOURCE_BARRIER_ALL_SUBRESOURCES;
        barrier.Transition.StateBefore = before;
        barrier.Transition.StateAfter = after;
        list->ResourceBarrier(1, &barrier);
    }
};

} // namespace rhi_test
