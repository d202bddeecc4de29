#pragma once
// Engine-internal: textures by source name, one load per source and render
// interface until the source is released.
#include "rml/render_interface.h"

namespace Rml::textures {

struct Loaded {
    TextureHandle handle = 0;
    Vector2i dimensions;
    bool ok = false;
};

// Loads on first use; a failed load is remembered as well, so a missing
// file is not read again every frame.
Loaded load(RenderInterfaceCompatibility& target, const String& source);
// Releases the source's texture on the render interface (every one for
// null); true when a texture was released.
bool release(const String& source, RenderInterfaceCompatibility* target);
// Releases every cached texture of the render interface (all for null).
void release_all(RenderInterfaceCompatibility* target);

}  // namespace Rml::textures
