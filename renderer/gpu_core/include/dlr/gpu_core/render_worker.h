#pragma once
// A named GPU submission context for synchronous jobs: one queue, one
// command list, one fence.
#include <memory>
#include <string>

#include "rhi/rhi.h"

namespace DLR {

struct RenderWorker {
    rhi::RenderDevice *device = nullptr;
    std::string name;
    std::unique_ptr<rhi::RenderCommandQueue> commandQueue;
    std::unique_ptr<rhi::RenderCommandList> commandList;
    std::unique_ptr<rhi::RenderCommandFence> commandFence;

    RenderWorker(rhi::RenderDevice *device, const std::string &name, rhi::RenderCommandListType commandListType);
    ~RenderWorker();
    RenderWorker(const RenderWorker &) = delete;
    RenderWorker &operator=(const RenderWorker &) = delete;

    // Submits the list, signalling the fence.
    void execute();
    // Blocks until the last submission is done.
    void wait();
};

// Records one job on a worker: the list is begun here and, when the scope
// ends, ended, submitted and waited for. One scope per worker at a time.
struct RenderWorkerExecution {
    RenderWorker *worker;

    explicit RenderWorkerExecution(RenderWorker *worker);
    ~RenderWorkerExecution();
    RenderWorkerExecution(const RenderWorkerExecution &) = delete;
    RenderWorkerExecution &operator=(const RenderWorkerExecution &) = delete;
};

}  // namespace DLR
