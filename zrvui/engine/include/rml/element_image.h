#pragma once
// The img element: a texture by its "src" (a path resolved against the
// document's source URL, or a name beginning with "?" that the render
// interface resolves itself), drawn over the content box tinted by
// image-color; its intrinsic size is the texture's.
#include "rml/drawable.h"
#include "rml/element.h"

namespace Rml {

class ElementImage : public Element, public Drawable {
public:
    explicit ElementImage(const String& tag = "img") : Element(tag) {}

    // The name the texture is loaded under.
    String GetSource() const;

    bool GetIntrinsicDimensions(Vector2f& dimensions, float& ratio) override;
    void Draw(DrawContext& draw) override;
    bool DrawsInsideBox() const override { return true; }

protected:
    void OnAttributeChange(const ElementAttributes& changed_attributes) override;
};

}  // namespace Rml
