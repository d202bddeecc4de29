#pragma once
// Reusable pairs of textures that carry guest-memory pixels to a render
// target: the decoded values and a mask of the pixels to draw.
#include <cstdint>
#include <map>
#include <memory>

#include "dlr/gpu_core/render_worker.h"
#include "dlr/gpu_core/framebuffer_descriptor_sets.h"
#include "rhi/rhi.h"

namespace DLR {

struct FramebufferChange {
    enum Type : uint32_t { Color = 0, Depth = 1 };

    uint64_t id = 0;
    uint32_t type = Color;
    // Texture sizes: the requested size rounded up to multiples of 32.
    uint32_t width = 0;
    uint32_t height = 0;
    std::unique_ptr<rhi::RenderTexture> pixelTexture;
    std::unique_ptr<rhi::RenderTexture> booleanTexture;
    std::unique_ptr<FramebufferChangeDescriptorSet> drawDescriptorSet;
    std::unique_ptr<FramebufferChangeOutputDescriptorSet> outputDescriptorSet;
    bool used = false;
};

struct FramebufferChangePool {
    uint64_t nextId = 1;
    // Every entry ever made, in id order; entries stay in place.
    std::map<uint64_t, FramebufferChange> changeMap;

    FramebufferChangePool() = default;
    FramebufferChangePool(const FramebufferChangePool &) = delete;
    FramebufferChangePool &operator=(const FramebufferChangePool &) = delete;

    // A free entry of this type and rounded size, or a new one; marked used.
    // Only the worker's device is used; nothing is recorded.
    FramebufferChange &get(RenderWorker *worker, uint32_t type, uint32_t width, uint32_t height, bool usesHDR);
    FramebufferChange *find(uint64_t id);
    void release(uint64_t id);
    void reset();
};

}  // namespace DLR
