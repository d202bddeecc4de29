/*
 * Hands out render targets and framebuffers from maps keyed by a hash, creating each on first
 * request. Overrides redirect a key to another target without owning it. Framebuffers keep plain
 * pointers to their targets and are built from the textures of that moment, so they must be
 * dropped when a target goes away or replaces its textures.
 */
#include "dlr/framebuffers/render_target_manager.h"

#include <xxhash.h>

namespace DLR {

uint64_t RenderTargetKey::hash() const {
    // Hashes the raw bytes, so any padding would count too and has to hold fixed values.
    return XXH3_64bits(this, sizeof(*this));
}

RenderTarget *RenderTargetManager::get(const RenderTargetKey &key, bool ignoreOverrides) {
    const uint64_t h = key.hash();
    if (!ignoreOverrides) {
        auto it = overrideMap.find(h);
        if (it != overrideMap.end()) {
            return it->second;
        }
    }
    // Inserts an empty slot for an unknown key, filled just below. The new target has no textures
    // until it is resized.
    std::unique_ptr<RenderTarget> &target = targetMap[h];
    if (target == nullptr) {
        target = std::make_unique<RenderTarget>(key.address, key.usage, multisampling, usesHDR);
    }
    return target.get();
}

// Replaces an earlier override for the key. The target must outlive it.
void RenderTargetManager::setOverride(const RenderTargetKey &key, RenderTarget *target) {
    overrideMap[key.hash()] = target;
}

void RenderTargetManager::removeOverride(const RenderTargetKey &key) {
    overrideMap.erase(key.hash());
}

// Affects targets created afterwards; existing ones keep their setting until destroyAll.
void RenderTargetManager::setMultisampling(const rhi::RenderMultisampling &value) {
    multisampling = value;
}

void RenderTargetManager::setUsesHDR(bool value) {
    usesHDR = value;
}

void RenderTargetManager::destroyAll() {
    targetMap.clear();
}

uint64_t RenderFramebufferKey::hash() const {
    return XXH3_64bits(this, sizeof(*this));
}

RenderFramebufferStorage &RenderFramebufferManager::get(const RenderFramebufferKey &key, RenderTarget *colorTarget,
                                                        RenderTarget *depthTarget) {
    RenderFramebufferStorage &storage = storageMap[key.hash()];
    // A filled entry is returned as it is, without comparing the targets passed in.
    if (storage.colorTarget != nullptr || storage.depthTarget != nullptr) {
        return storage;
    }
    storage.key = key;
    storage.colorTarget = colorTarget;
    storage.depthTarget = depthTarget;
    // Without a colour target the depth target's dummy stands in: the raster
    // pipelines are made for one colour attachment, and a framebuffer
    // without one is not compatible with them.
    if (colorTarget == nullptr && depthTarget != nullptr) {
        depthTarget->setupDummy(device);
    }
    const rhi::RenderTexture *color = colorTarget != nullptr ? colorTarget->texture.get()
                                      : depthTarget != nullptr ? depthTarget->dummyTexture.get()
                                                               : nullptr;
    rhi::RenderFramebufferDesc desc;
    desc.colorAttachments = color != nullptr ? &color : nullptr;
    desc.colorAttachmentsCount = color != nullptr ? 1 : 0;
    desc.depthAttachment = depthTarget != nullptr ? depthTarget->texture.get() : nullptr;
    storage.framebuffer = device->createFramebuffer(desc);
    if (depthTarget != nullptr) {
        // Same attachments again, with depth read-only.
        desc.depthAttachmentReadOnly = true;
        storage.readOnlyDepthFramebuffer = device->createFramebuffer(desc);
    }
    return storage;
}

// Compares pointers only. Needed after a resize that returned true, as get would otherwise return
// framebuffers with the old textures.
void RenderFramebufferManager::destroyAllWithRenderTarget(const RenderTarget *target) {
    std::erase_if(storageMap, [target](const auto &entry) {
        return entry.second.colorTarget == target || entry.second.depthTarget == target;
    });
}

void RenderFramebufferManager::destroyAll() {
    storageMap.clear();
}

}  // namespace DLR
