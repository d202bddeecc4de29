#pragma once
// Engine-internal: a texture an element generated itself (a rasterised
// icon). It is released with its owner, and also when the engine stops
// using the render interface that made it.
#include "rml/render_interface.h"

namespace Rml {

class OwnedTexture {
public:
    OwnedTexture();
    ~OwnedTexture();
    OwnedTexture(const OwnedTexture&) = delete;
    OwnedTexture& operator=(const OwnedTexture&) = delete;

    // The handle for this render interface, 0 when none is held for it.
    TextureHandle Get(const RenderInterfaceCompatibility& target) const { return owner == &target ? handle : 0; }
    // Releases the held texture and generates one from RGBA pixels.
    bool Generate(RenderInterfaceCompatibility& target, const byte* pixels, Vector2i size);
    void Release();

private:
    RenderInterfaceCompatibility* owner = nullptr;
    TextureHandle handle = 0;
};

// Releases every element texture made through the render interface.
void release_element_textures(RenderInterfaceCompatibility* target);

}  // namespace Rml
