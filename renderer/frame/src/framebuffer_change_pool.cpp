/*
 * Hands out change entries, each a pixel texture and a boolean texture with the descriptor sets
 * that read and write them, and recycles them so that repeated requests create no new GPU objects.
 * get marks an entry as used; release and reset only clear that mark, so textures and id stay and
 * a later get can return the same entry with its old contents. Nothing here waits for the GPU.
 */
#include "dlr/frame/framebuffer_change_pool.h"

#include "dlr/gpu_core/texture_desc.h"

namespace DLR {

namespace {

// Rounds up to a multiple of 32: 320 stays 320, 321 becomes 352.
uint32_t roundUp32(uint32_t v) {
    return (v + 31) & ~31u;
}

std::unique_ptr<rhi::RenderTexture> createStorageTexture(rhi::RenderDevice *device, uint32_t width, uint32_t height,
                                                         rhi::RenderFormat format) {
    return device->createTexture(
        texture2DDesc(width, height, format, rhi::RenderTextureFlag::STORAGE | rhi::RenderTextureFlag::UNORDERED_ACCESS));
}

}  // namespace

FramebufferChange &FramebufferChangePool::get(RenderWorker *worker, uint32_t type, uint32_t width, uint32_t height,
                                              bool usesHDR) {
    const uint32_t w = roundUp32(width);
    const uint32_t h = roundUp32(height);
    // Sizes are compared after rounding, so a request for 310 x 230 can take a free 320 x 256
    // entry.
    for (auto &[id, change] : changeMap) {
        if (!change.used && change.type == type && change.width == w && change.height == h) {
            change.used = true;
            return change;
        }
    }

    const uint64_t id = nextId++;
    FramebufferChange &change = changeMap[id];
    change.id = id;
    change.type = type;
    change.width = w;
    change.height = h;
    change.used = true;

    rhi::RenderDevice *device = worker->device;
    const rhi::RenderFormat pixelFormat =
        type == FramebufferChange::Depth ? rhi::RenderFormat::R32_FLOAT : colorTargetFormat(usesHDR);
    change.pixelTexture = createStorageTexture(device, w, h, pixelFormat);
    change.booleanTexture = createStorageTexture(device, w, h, rhi::RenderFormat::R8_UINT);

    const auto shaderRead = rhi::RenderTextureLayout::SHADER_READ;
    change.drawDescriptorSet = std::make_unique<FramebufferChangeDescriptorSet>(device);
    FramebufferChangeDescriptorSet &draw = *change.drawDescriptorSet;
    // An entry holds either colour or depth, its type having picked the format, so one pixel
    // texture fills both bindings.
    draw.setTexture(draw.gColor, change.pixelTexture.get(), shaderRead);
    draw.setTexture(draw.gDepth, change.pixelTexture.get(), shaderRead);
    draw.setTexture(draw.gBoolean, change.booleanTexture.get(), shaderRead);

    // Shader writes need the GENERAL layout, so the textures must change layout between use
    // through this set and through the draw set.
    const auto general = rhi::RenderTextureLayout::GENERAL;
    change.outputDescriptorSet = std::make_unique<FramebufferChangeOutputDescriptorSet>(device);
    FramebufferChangeOutputDescriptorSet &output = *change.outputDescriptorSet;
    output.setTexture(output.gOutputChangeColor, change.pixelTexture.get(), general);
    output.setTexture(output.gOutputChangeDepth, change.pixelTexture.get(), general);
    output.setTexture(output.gOutputChangeBoolean, change.booleanTexture.get(), general);
    return change;
}

FramebufferChange *FramebufferChangePool::find(uint64_t id) {
    auto it = changeMap.find(id);
    return it != changeMap.end() ? &it->second : nullptr;
}

void FramebufferChangePool::release(uint64_t id) {
    if (FramebufferChange *change = find(id)) {
        change->used = false;
    }
}

void FramebufferChangePool::reset() {
    for (auto &[id, change] : changeMap) {
        change.used = false;
    }
}

}  // namespace DLR
