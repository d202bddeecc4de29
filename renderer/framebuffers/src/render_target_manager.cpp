#include "dlr/framebuffers/render_target_manager.h"

#include <xxhash.h>

namespace DLR {

uint64_t RenderTargetKey::hash() const {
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
    std::unique_ptr<RenderTarget> &target = targetMap[h];
    if (target == nullptr) {
        target = std::make_unique<RenderTarget>(key.address, key.usage, multisampling, usesHDR);
    }
    return target.get();
}

void RenderTargetManager::setOverride(const RenderTargetKey &key, RenderTarget *target) {
    overrideMap[key.hash()] = target;
}

void RenderTargetManager::removeOverride(const RenderTargetKey &key) {
    overrideMap.erase(key.hash());
}

void RenderTargetManager::setMultisampling(const rhi::RenderMultisampling &value) {
    multisampling = value;
}

void RenderTargetManager::setUsesHDR(bool value) {
    usesHDR = value;
}

void RenderTargetManager::destroyAll() {
    targetMap.clear();
}

}  // namespace DLR
