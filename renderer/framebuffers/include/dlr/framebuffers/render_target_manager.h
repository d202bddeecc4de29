#pragma once
// Render targets by framebuffer key, created on first use with the current
// multisampling and HDR settings, and per-frame redirections of a key to
// another target; the cache of device framebuffers over pairs of targets.
#include <cstdint>
#include <memory>
#include <unordered_map>

#include "dlr/framebuffers/render_target.h"
#include "rhi/rhi.h"

namespace DLR {

struct RenderTargetKey {
    uint32_t address = 0;
    uint32_t width = 0;
    uint32_t siz = 0;
    uint32_t usage = 0;  // 1 colour, 2 depth

    RenderTargetKey() = default;
    RenderTargetKey(uint32_t address_, uint32_t width_, uint32_t siz_, uint32_t usage_)
        : address(address_), width(width_), siz(siz_), usage(usage_) {}

    // XXH3 of the 16 bytes: keys with equal hashes name one target.
    uint64_t hash() const;
    bool isEmpty() const { return width == 0 || usage == 0; }
};
static_assert(sizeof(RenderTargetKey) == 16);

struct RenderTargetManager {
    std::unordered_map<uint64_t, std::unique_ptr<RenderTarget>> targetMap;
    // Not owned.
    std::unordered_map<uint64_t, RenderTarget *> overrideMap;
    rhi::RenderMultisampling multisampling;
    bool usesHDR = false;

    RenderTargetManager() = default;
    RenderTargetManager(const RenderTargetManager &) = delete;
    RenderTargetManager &operator=(const RenderTargetManager &) = delete;

    // The override of the key unless ignoreOverrides, else the key's own
    // target, created empty on first use.
    RenderTarget *get(const RenderTargetKey &key, bool ignoreOverrides = false);
    void setOverride(const RenderTargetKey &key, RenderTarget *target);
    void removeOverride(const RenderTargetKey &key);
    // For targets created from now on.
    void setMultisampling(const rhi::RenderMultisampling &multisampling);
    void setUsesHDR(bool usesHDR);
    // Drops every owned target; overrides are left to their owner.
    void destroyAll();
};

// A colour and a depth target drawn together; a missing target's key is all
// zero. The discriminator tells apart pairs whose colour target is a frame's
// override.
struct RenderFramebufferKey {
    RenderTargetKey colorTargetKey;
    RenderTargetKey depthTargetKey;
    uint32_t discriminator = 0;

    // XXH3 of the 36 bytes.
    uint64_t hash() const;
};
static_assert(sizeof(RenderFramebufferKey) == 36);

struct RenderFramebufferStorage {
    RenderFramebufferKey key;
    // Not owned.
    RenderTarget *colorTarget = nullptr;
    RenderTarget *depthTarget = nullptr;
    std::unique_ptr<rhi::RenderFramebuffer> framebuffer;
    // The same attachments with a read-only depth; only with a depth target.
    // A pair without colour target draws into its depth target's dummy.
    std::unique_ptr<rhi::RenderFramebuffer> readOnlyDepthFramebuffer;
};

struct RenderFramebufferManager {
    rhi::RenderDevice *device = nullptr;
    std::unordered_map<uint64_t, RenderFramebufferStorage> storageMap;

    explicit RenderFramebufferManager(rhi::RenderDevice *device) : device(device) {}
    RenderFramebufferManager(const RenderFramebufferManager &) = delete;
    RenderFramebufferManager &operator=(const RenderFramebufferManager &) = delete;

    // The pair's framebuffers, made on first use; valid until one of the two
    // calls below drops them. A target that is recreated must be named to
    // destroyAllWithRenderTarget before its pair is looked up again.
    RenderFramebufferStorage &get(const RenderFramebufferKey &key, RenderTarget *colorTarget, RenderTarget *depthTarget);
    void destroyAllWithRenderTarget(const RenderTarget *target);
    void destroyAll();
};

}  // namespace DLR
