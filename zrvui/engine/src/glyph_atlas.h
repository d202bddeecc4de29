#pragma once
// Engine-internal: glyph images packed into RGBA atlas pages, one set of
// pages per face and pixel size, made into textures for each render
// interface when first drawn and again after glyphs were added.
#include "font_engine.h"
#include "rml/render_interface.h"

namespace Rml::fonts {

struct AtlasGlyph {
    int page = -1;  // -1: nothing to draw (a space, or a glyph that failed)
    float u0 = 0, v0 = 0, u1 = 0, v1 = 0;
    int left = 0, top = 0, width = 0, height = 0;
    bool colour = false;  // keeps its own colours instead of the text colour
};

// The glyph's place in its atlas, rendered and packed on first use.
AtlasGlyph atlas_glyph(FaceRecord* face, uint32_t index, float size_px);
// The texture of an atlas page for the render interface, made or remade
// when the page changed since (the old one is retired, not released: the
// frame may have drawn with it); 0 when the texture cannot be made.
TextureHandle atlas_texture(int page, RenderInterfaceCompatibility& target);
// Releases the textures of pages remade since the last frame; called when
// a frame starts, once the previous one is done with them.
void release_retired(RenderInterfaceCompatibility& target);
// Releases every atlas texture made through the render interface (all of
// them for null) and forgets the pages (the engine's shut-down).
void release_atlases(RenderInterfaceCompatibility* target, bool forget_pages);

}  // namespace Rml::fonts
