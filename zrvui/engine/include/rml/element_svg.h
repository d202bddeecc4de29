#pragma once
// The svg element: an SVG file by its "src", rasterised at the content
// box's pixel size with currentColor taken from the computed color, drawn
// tinted by image-color; rasterised again when the size or colour changes.
#include <memory>

#include "rml/drawable.h"
#include "rml/element.h"

namespace Rml {

class ElementSvg : public Element, public Drawable {
public:
    explicit ElementSvg(const String& tag = "svg");
    ~ElementSvg() override;

    bool GetIntrinsicDimensions(Vector2f& dimensions, float& ratio) override;
    void Draw(DrawContext& draw) override;
    bool DrawsInsideBox() const override { return true; }

    // How many times the icon was rasterised (for tests).
    int GetRasterCount() const;

    struct State;  // the engine's: the parsed file and the raster

protected:
    void OnAttributeChange(const ElementAttributes& changed_attributes) override;

private:
    std::unique_ptr<State> state;
};

}  // namespace Rml
