/*
 * Owns a command queue, list and fence, and lets a RenderWorkerExecution scope bracket the
 * recording. Its constructor begins the list; its destructor ends it, submits it and blocks on the
 * fence, so the submitted work has finished when the scope closes.
 */
#include "dlr/gpu_core/render_worker.h"

namespace DLR {

RenderWorker::RenderWorker(rhi::RenderDevice *device_, const std::string &name_, rhi::RenderCommandListType commandListType)
    : device(device_), name(name_) {
    commandQueue = device->createCommandQueue(commandListType);
    commandList = commandQueue->createCommandList();
    commandFence = device->createCommandFence();
}

RenderWorker::~RenderWorker() {
    // Released in reverse order of creation, the queue last because the list came from it.
    commandFence.reset();
    commandList.reset();
    commandQueue.reset();
}

void RenderWorker::execute() {
    const rhi::RenderCommandList *list = commandList.get();
    commandQueue->executeCommandLists(&list, 1, nullptr, 0, nullptr, 0, commandFence.get());
}

void RenderWorker::wait() {
    commandQueue->waitForCommandFence(commandFence.get());
}

RenderWorkerExecution::RenderWorkerExecution(RenderWorker *worker_) : worker(worker_) {
    worker->commandList->begin();
}

RenderWorkerExecution::~RenderWorkerExecution() {
    worker->commandList->end();
    worker->execute();
    worker->wait();
}

}  // namespace DLR
