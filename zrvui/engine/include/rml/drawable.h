#pragma once
// Elements that draw content of their own (images, icons, form controls)
// and may have an intrinsic size, and what they draw through.
#include "rml/render_interface.h"

namespace Rml {

class Element;

// Drawing during Context::Render, in context pixels before the element's
// transform (which the render interface applies).
class DrawContext {
public:
    virtual ~DrawContext() = default;
    // The colour with the opacity of the element and its ancestors applied.
    virtual Colourb Fade(Colourb colour) const = 0;
    // An axis-aligned quad; uv0 and uv1 are the texture's corners on it.
    virtual void Quad(Vector2f at, Vector2f size, Colourb colour, TextureHandle texture = 0, Vector2f uv0 = {0, 0},
                      Vector2f uv1 = {1, 1}) = 0;
    // One line of text in the font of style, its pen starting on the baseline.
    virtual void Text(const Element& style, const String& text, Vector2f baseline_start, Colourb colour) = 0;
    // A texture by source name through the engine's cache: one load per
    // source until it is released. False when the load failed.
    virtual bool Texture(const String& source, TextureHandle& handle, Vector2i& dimensions) = 0;
    // Clips what follows to a rectangle (its bounds under the element's
    // transform), within the clipping already in place, until PopClip.
    virtual void PushClip(Vector2f at, Vector2f size) = 0;
    virtual void PopClip() = 0;
    virtual RenderInterfaceCompatibility& Target() = 0;
};

class Drawable {
public:
    virtual ~Drawable() = default;
    // The content size the element has when width or height is auto, and
    // its width-to-height ratio (0: none); false when it has none. A
    // negative width leaves the width to the layout.
    virtual bool GetIntrinsicDimensions(Vector2f& dimensions, float& ratio) { return false; }
    // Runs after the element's background and borders, before its children.
    virtual void Draw(DrawContext& draw) = 0;
    // Whether Draw stays inside the element's border box; painting and hit
    // tests may then pass the element by where its box does not show.
    virtual bool DrawsInsideBox() const { return false; }
};

}  // namespace Rml
