// A swap chain without a window: real textures of the device, handed out in
// turn. Acquiring signals the semaphore with an empty submission on the
// queue; presenting waits for the release semaphores the same way and
// remembers which texture was shown, so a test can read it back.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

#include "rhi/rhi.h"

namespace rhi_test {

// Pairs acquireTexture with present. An acquire picks the next texture in rotation and makes the
// queue signal the caller's semaphore, and a present blocks until the queue has reached the fence.
// When present returns, work whose semaphores it waited for is done, and lastPresented names a
// texture that can be read back. The device and queue are borrowed and must outlive this object,
// which owns the textures and the fence.
struct OffscreenSwapChain : rhi::RenderSwapChain {
    rhi::RenderDevice *device;
    rhi::RenderCommandQueue *queue;
    std::vector<std::unique_ptr<rhi::RenderTexture>> textures;
    std::unique_ptr<rhi::RenderCommandFence> fence;
    uint32_t width, height;
    uint32_t nextIndex = 0;
    // -1 until the first present. It is stored before presents goes up, so a thread that sees the
    // count rise also finds an index at least that new.
    std::atomic<int32_t> lastPresented{-1};
    std::atomic<uint32_t> presents{0};

    OffscreenSwapChain(rhi::RenderDevice *device_, rhi::RenderCommandQueue *queue_, uint32_t width_, uint32_t height_,
                       uint32_t count = 2)
        : device(device_), queue(queue_), fence(device_->createCommandFence()), width(width_), height(height_) {
        // At least one texture is needed, as acquireTexture divides by their number.
        for (uint32_t i = 0; i < count; i++) {
            rhi::RenderTextureDesc desc;
            desc.dimension = rhi::RenderTextureDimension::TEXTURE_2D;
            desc.width = width;
            desc.height = height;
            desc.depth = 1;
            desc.mipLevels = 1;
            desc.arraySize = 1;
            desc.format = rhi::RenderFormat::B8G8R8A8_UNORM;
            desc.flags = rhi::RenderTextureFlag::RENDER_TARGET;
            textures.push_back(device->createTexture(desc));
        }
    }

    bool present(uint32_t index, rhi::RenderCommandSemaphore **waitSemaphores, uint32_t count) override {
        // One fence serves every present, so it is waited for here before a later call can submit
        // it again.
        queue->executeCommandLists(nullptr, 0, waitSemaphores, count, nullptr, 0, fence.get());
        queue->waitForCommandFence(fence.get());
        lastPresented = int32_t(index);
        presents++;
        return true;
    }
    void wait() override {}
    bool resize() override { return true; }
    bool needsResize() const override { return false; }
    void setVsyncEnabled(bool) override {}
    bool isVsyncEnabled() const override { return false; }
    uint32_t getWidth() const override { return width; }
    uint32_t getHeight() const override { return height; }
    rhi::RenderTexture *getTexture(uint32_t index) override { return textures[index].get(); }
    uint32_t getTextureCount() const override { return uint32_t(textures.size()); }
    bool acquireTexture(rhi::RenderCommandSemaphore *signalSemaphore, uint32_t *index) override {
        // The address of the parameter serves as an array of one semaphore.
        queue->executeCommandLists(nullptr, 0, nullptr, 0, &signalSemaphore, 1, nullptr);
        *index = nextIndex;
        // With the default two textures the indices run 0, 1, 0, 1, whether or not the last one
        // was presented.
        nextIndex = (nextIndex + 1) % uint32_t(textures.size());
        return true;
    }
    rhi::RenderWindow getWindow() const override { return {}; }
    bool isEmpty() const override { return false; }
    uint32_t getRefreshRate() const override { return 0; }
};

}  // namespace rhi_test
