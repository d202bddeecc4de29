// A queue, a command list and a fence for tests that record, submit and
// wait for one batch of work.
#pragma once

#include <memory>

#include "rhi/rhi.h"

namespace rhi_test {

struct GpuWork {
    std::unique_ptr<rhi::RenderCommandQueue> queue;
    std::unique_ptr<rhi::RenderCommandList> list;
    std::unique_ptr<rhi::RenderCommandFence> fence;

    explicit GpuWork(rhi::RenderDevice *device, rhi::RenderCommandListType type = rhi::RenderCommandListType::DIRECT)
        : queue(device->createCommandQueue(type)), list(queue->createCommandList()), fence(device->createCommandFence()) {}

    rhi::RenderCommandList *begin() {
        list->begin();
        return list.get();
    }

    void submitAndWait() {
        list->end();
        queue->executeCommandLists(list.get(), fence.get());
        queue->waitForCommandFence(fence.get());
    }
};

} // namespace rhi_test
