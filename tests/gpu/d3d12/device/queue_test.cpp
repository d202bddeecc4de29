// Direct3D 12 queues, fences and semaphores on vkd3d.
#include <atomic>
#include <chrono>
#include <thread>

#include <gtest/gtest.h>

#include "d3d12_test_env.h"

namespace {

using namespace rhi;
using D3D12QueueTest = rhi_test::D3D12Test;

D3D12CommandFence *nativeFence(const std::unique_ptr<RenderCommandFence> &fence) {
    return static_cast<D3D12CommandFence *>(fence.get());
}

TEST_F(D3D12QueueTest, QueuesOfEachTypeAndNoneForAnUnknownType) {
    for (auto [type, native] : {std::pair{RenderCommandListType::DIRECT, D3D12_COMMAND_LIST_TYPE_DIRECT},
                                std::pair{RenderCommandListType::COMPUTE, D3D12_COMMAND_LIST_TYPE_COMPUTE},
                                std::pair{RenderCommandListType::COPY, D3D12_COMMAND_LIST_TYPE_COPY}}) {
        auto queue = device->createCommandQueue(type);
        ID3D12CommandQueue *d3d = static_cast<D3D12CommandQueue *>(queue.get())->d3d;
        ASSERT_NE(d3d, nullptr);
        EXPECT_EQ(d3d->GetDesc().Type, native);
    }
    auto unknown = device->createCommandQueue(RenderCommandListType::UNKNOWN);
    ASSERT_NE(unknown, nullptr);
    EXPECT_EQ(static_cast<D3D12CommandQueue *>(unknown.get())->d3d, nullptr);
}

TEST_F(D3D12QueueTest, ASubmissionWithoutListsSignalsItsFence) {
    auto queue = device->createCommandQueue(RenderCommandListType::DIRECT);
    auto fence = device->createCommandFence();
    EXPECT_EQ(nativeFence(fence)->fenceValue, 1u);
    queue->executeCommandLists(nullptr, 0, nullptr, 0, nullptr, 0, fence.get());
    queue->waitForCommandFence(fence.get());
    EXPECT_EQ(nativeFence(fence)->d3d->GetCompletedValue(), 1u);
    EXPECT_EQ(nativeFence(fence)->fenceValue, 2u);
}

// A watchdog: the second wait must still be blocked when the test looks, and
// the next signalling submission must release it.
TEST_F(D3D12QueueTest, ASecondWaitWithoutANewSignalBlocksUntilTheNextOne) {
    auto queue = device->createCommandQueue(RenderCommandListType::DIRECT);
    auto fence = device->createCommandFence();
    queue->executeCommandLists(nullptr, 0, nullptr, 0, nullptr, 0, fence.get());
    queue->waitForCommandFence(fence.get());

    std::atomic<bool> returned{false};
    std::thread waiter([&] {
        queue->waitForCommandFence(fence.get());
        returned = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_FALSE(returned.load()) << "the wait returned without a new signal";
    queue->executeCommandLists(nullptr, 0, nullptr, 0, nullptr, 0, fence.get());
    waiter.join();
    EXPECT_TRUE(returned.load());
    EXPECT_EQ(nativeFence(fence)->d3d->GetCompletedValue(), 2u);
}

// Signal first, then wait: each signal moves the semaphore to its next value
// and the waiting queue's work completes after it. (vkd3d 1.2 cannot wait for
// a value whose signal has not been submitted yet, so only this order runs.)
TEST_F(D3D12QueueTest, ASemaphoreLinksASignallingSubmissionToTheNextWaitingOne) {
    auto first = device->createCommandQueue(RenderCommandListType::DIRECT);
    auto second = device->createCommandQueue(RenderCommandListType::COMPUTE);
    auto semaphore = device->createCommandSemaphore();
    auto fence = device->createCommandFence();
    auto *native = static_cast<D3D12CommandSemaphore *>(semaphore.get());
    EXPECT_EQ(native->semaphoreValue, 1u);
    EXPECT_EQ(native->d3d->GetCompletedValue(), 1u);

    RenderCommandSemaphore *semaphores[] = {semaphore.get()};
    for (uint64_t round = 2; round <= 3; round++) {
        first->executeCommandLists(nullptr, 0, nullptr, 0, semaphores, 1, nullptr);
        EXPECT_EQ(native->semaphoreValue, round);
        second->executeCommandLists(nullptr, 0, semaphores, 1, nullptr, 0, fence.get());
        second->waitForCommandFence(fence.get());
        EXPECT_EQ(nativeFence(fence)->d3d->GetCompletedValue(), round - 1);
    }
}

} // namespace
