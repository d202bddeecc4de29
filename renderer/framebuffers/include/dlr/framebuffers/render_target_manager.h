#pragma once
// Render targets by framebuffer key, created on first use with the current
// multisampling and HDR settings, and per-frame redirections of a key to
// another target.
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

}  // namespace DLR
