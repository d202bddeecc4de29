/*
 * Keeps a lock-guarded list of live texture owners, so that one call can release what a given
 * render interface made, or everything when given null; each owner joins the list when constructed
 * and leaves it when destroyed.
 */
#include "owned_texture.h"

#include <mutex>
#include <unordered_set>

namespace Rml {

namespace {

struct Registry {
    std::mutex mutex;
    std::unordered_set<OwnedTexture*> textures;
};

Registry& registry() {
    // Allocated once and never deleted, so owners with static lifetime can still leave the list
    // during program exit.
    static Registry* r = new Registry;
    return *r;
}

}  // namespace

OwnedTexture::OwnedTexture() {
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    r.textures.insert(this);
}

OwnedTexture::~OwnedTexture() {
    Release();
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    r.textures.erase(this);
}

bool OwnedTexture::Generate(RenderInterfaceCompatibility& target, const byte* pixels, Vector2i size) {
    Release();
    TextureHandle made = 0;
    if (!target.GenerateTexture(made, pixels, size) || !made) return false;
    owner = &target;
    handle = made;
    return true;
}

void OwnedTexture::Release() {
    if (owner && handle) owner->ReleaseTexture(handle);
    owner = nullptr;
    handle = 0;
}

void release_element_textures(RenderInterfaceCompatibility* target) {
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    for (OwnedTexture* texture : r.textures)
        if (!target || texture->Get(*target)) texture->Release();
}

}  // namespace Rml
