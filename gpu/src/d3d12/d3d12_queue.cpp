/*
 * Submits command lists to a D3D12 queue and keeps that work in step with other queues and with
 * the CPU. Semaphores and fences are both ID3D12Fence objects paired with a counter that
 * executeCommandLists advances as it signals. The queue itself waits on semaphores, while a
 * command fence also arms an event on which waitForCommandFence blocks the calling thread.
 */
#include <vector>

#include <vkd3d_utils.h>

#include "d3d12_conversions.h"
#include "rhi/d3d12.h"

namespace rhi {

D3D12CommandQueue::D3D12CommandQueue(D3D12Device *device, RenderCommandListType type) : device(device), type(type) {
    const uint32_t nativeType = d3d12conv::toCommandListType(type);
    if (nativeType == d3d12conv::Invalid) {
        return;
    }
    D3D12_COMMAND_QUEUE_DESC desc = {};
    desc.Type = D3D12_COMMAND_LIST_TYPE(nativeType);
    desc.Priority = D3D12_COMMAND_QUEUE_PRIORITY_NORMAL;
    desc.Flags = D3D12_COMMAND_QUEUE_FLAG_NONE;
    HRESULT hr = device->d3d->CreateCommandQueue(&desc, __uuidof(ID3D12CommandQueue), reinterpret_cast<void **>(&d3d));
    if (FAILED(hr)) {
        reportD3D12Error("CreateCommandQueue", hr);
        d3d = nullptr;
    }
}

D3D12CommandQueue::~D3D12CommandQueue() {
    releaseCom(d3d);
}

std::unique_ptr<RenderCommandList> D3D12CommandQueue::createCommandList() {
    auto list = std::make_unique<D3D12CommandList>(this);
    if (!list->isValid()) {
        return nullptr;
    }
    return list;
}

std::unique_ptr<RenderSwapChain> D3D12CommandQueue::createSwapChain(const RenderSwapChainDesc &desc) {
    return std::make_unique<D3D12SwapChain>(this, desc);
}

namespace {

ID3D12CommandList *nativeCommandList(const RenderCommandList *list) {
    return static_cast<const D3D12CommandList *>(list)->d3d;
}

} // namespace

// The queue handles these calls in the order they are made, so waits must come before the lists
// and signals after them. The waits hold back the GPU, not this thread. Waits and signals are
// issued even when there is no list to run.
void D3D12CommandQueue::executeCommandLists(const RenderCommandList **commandLists, uint32_t commandListCount,
                                            RenderCommandSemaphore **waitSemaphores, uint32_t waitSemaphoreCount,
                                            RenderCommandSemaphore **signalSemaphores, uint32_t signalSemaphoreCount,
                                            RenderCommandFence *signalFence) {
    for (uint32_t i = 0; i < waitSemaphoreCount; i++) {
        auto *semaphore = static_cast<D3D12CommandSemaphore *>(waitSemaphores[i]);
        d3d->Wait(semaphore->d3d, semaphore->semaphoreValue);
    }

    // Kept per thread to reuse its capacity; it must be cleared first because it still holds the
    // previous call's pointers.
    thread_local std::vector<ID3D12CommandList *> lists;
    lists.clear();
    for (uint32_t i = 0; i < commandListCount; i++) {
        if (ID3D12CommandList *list = nativeCommandList(commandLists[i])) {
            lists.push_back(list);
        }
    }
    if (!lists.empty()) {
        d3d->ExecuteCommandLists(UINT(lists.size()), lists.data());
    }

    for (uint32_t i = 0; i < signalSemaphoreCount; i++) {
        auto *semaphore = static_cast<D3D12CommandSemaphore *>(signalSemaphores[i]);
        // Raised before signalling: the first signal writes 2, and a later wait reads that same 2
        // from the field.
        semaphore->semaphoreValue++;
        d3d->Signal(semaphore->d3d, semaphore->semaphoreValue);
    }

    if (signalFence != nullptr) {
        auto *fence = static_cast<D3D12CommandFence *>(signalFence);
        // Here the counter rises last, so Signal and the event share one value: 1 for the first
        // submission, 2 for the next.
        d3d->Signal(fence->d3d, fence->fenceValue);
        fence->d3d->SetEventOnCompletion(fence->fenceValue, fence->fenceEvent);
        fence->fenceValue++;
    }
}

void D3D12CommandQueue::waitForCommandFence(RenderCommandFence *fence) {
    // There is no timeout, so the fence must first have been passed to executeCommandLists, which
    // arms the event.
    vkd3d_wait_event(static_cast<D3D12CommandFence *>(fence)->fenceEvent, VKD3D_INFINITE);
}

D3D12CommandFence::D3D12CommandFence(D3D12Device *device) : device(device) {
    HRESULT hr = device->d3d->CreateFence(0, D3D12_FENCE_FLAG_NONE, __uuidof(ID3D12Fence), reinterpret_cast<void **>(&d3d));
    if (FAILED(hr)) {
        reportD3D12Error("CreateFence", hr);
        d3d = nullptr;
        return;
    }
    fenceEvent = vkd3d_create_event();
    fenceValue = 1;
}

D3D12CommandFence::~D3D12CommandFence() {
    if (fenceEvent != nullptr) {
        vkd3d_destroy_event(fenceEvent);
    }
    releaseCom(d3d);
}

D3D12CommandSemaphore::D3D12CommandSemaphore(D3D12Device *device) : device(device) {
    // The fence starts at 1, equal to semaphoreValue, so a wait issued before any signal passes at
    // once.
    HRESULT hr = device->d3d->CreateFence(1, D3D12_FENCE_FLAG_NONE, __uuidof(ID3D12Fence), reinterpret_cast<void **>(&d3d));
    if (FAILED(hr)) {
        reportD3D12Error("CreateFence", hr);
        d3d = nullptr;
        return;
    }
    semaphoreValue = 1;
}

D3D12CommandSemaphore::~D3D12CommandSemaphore() {
    releaseCom(d3d);
}

} // namespace rhi
