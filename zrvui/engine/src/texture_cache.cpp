/*
 * Keeps the result of each texture load under its render interface and source name, with one mutex
 * guarding the whole map. A load looks there first and calls the render interface only on a miss.
 * Releasing takes entries out under the lock, then gives their handles back to the interface that
 * made them.
 */
#include "texture_cache.h"

#include <map>
#include <mutex>
#include <unordered_map>

namespace Rml::textures {

namespace {

struct Cache {
    std::mutex mutex;
    std::map<RenderInterfaceCompatibility*, std::unordered_map<String, Loaded>> by_target;
};

Cache& cache() {
    // Not destroyed at exit, so static objects torn down late can still reach it.
    static Cache* c = new Cache;
    return *c;
}

}  // namespace

Loaded load(RenderInterfaceCompatibility& target, const String& source) {
    Cache& c = cache();
    {
        std::lock_guard lock(c.mutex);
        auto& entries = c.by_target[&target];
        if (auto it = entries.find(source); it != entries.end()) return it->second;
    }
    // The render interface may take its time (a synchronous upload); the
    // cache is not held meanwhile.
    Loaded loaded;
    loaded.ok = target.LoadTexture(loaded.handle, loaded.dimensions, source);
    if (!loaded.ok) loaded = {};
    std::lock_guard lock(c.mutex);
    // The map is looked up afresh because a release may have erased the target's entries while the
    // lock was open.
    auto [it, fresh] = c.by_target[&target].try_emplace(source, loaded);
    if (!fresh && loaded.ok) target.ReleaseTexture(loaded.handle);  // loaded twice at once: keep the first
    return it->second;
}

bool release(const String& source, RenderInterfaceCompatibility* target) {
    std::vector<std::pair<RenderInterfaceCompatibility*, TextureHandle>> released;
    {
        Cache& c = cache();
        std::lock_guard lock(c.mutex);
        for (auto& [owner, entries] : c.by_target) {
            if (target && owner != target) continue;
            auto it = entries.find(source);
            if (it == entries.end()) continue;
            // A remembered failure has no texture to give back, but dropping its entry lets the
            // next load try again.
            if (it->second.ok) released.emplace_back(owner, it->second.handle);
            entries.erase(it);
        }
    }
    for (auto [owner, handle] : released) owner->ReleaseTexture(handle);
    return !released.empty();
}

void release_all(RenderInterfaceCompatibility* target) {
    std::vector<std::pair<RenderInterfaceCompatibility*, TextureHandle>> released;
    {
        Cache& c = cache();
        std::lock_guard lock(c.mutex);
        for (auto it = c.by_target.begin(); it != c.by_target.end();) {
            if (target && it->first != target) {
                ++it;
                continue;
            }
            for (auto& [source, loaded] : it->second)
                if (loaded.ok) released.emplace_back(it->first, loaded.handle);
            // erase already yields the next entry, so only the skipping branch advances.
            it = c.by_target.erase(it);
        }
    }
    for (auto [owner, handle] : released) owner->ReleaseTexture(handle);
}

}  // namespace Rml::textures
