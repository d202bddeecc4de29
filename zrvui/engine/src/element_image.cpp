/*
 * Draws a picture named by the src attribute over the content box and supplies the picture's own
 * size to layout; both go through GetSource, so they agree on the file.
 */
#include "rml/element_image.h"

#include "rml/core.h"
#include "texture_cache.h"

namespace Rml {

String ElementImage::GetSource() const {
    String src = GetAttribute<String>("src", "");
    // A source starting with "?" is passed on as written and not resolved against the document's
    // path.
    if (src.empty() || src[0] == '?') return src;
    ElementDocument* document = GetOwnerDocument();
    return document ? document->ResolvePath(src) : src;
}

bool ElementImage::GetIntrinsicDimensions(Vector2f& dimensions, float& ratio) {
    RenderInterface* render_interface = GetRenderInterface();
    String source = GetSource();
    if (!render_interface || source.empty()) return false;
    textures::Loaded loaded = textures::load(render_interface->Target(), source);
    // Rejecting empty pictures also keeps the ratio below from dividing by zero.
    if (!loaded.ok || loaded.dimensions.x <= 0 || loaded.dimensions.y <= 0) return false;
    dimensions = {static_cast<float>(loaded.dimensions.x), static_cast<float>(loaded.dimensions.y)};
    ratio = dimensions.x / dimensions.y;
    return true;
}

void ElementImage::Draw(DrawContext& draw) {
    String source = GetSource();
    if (source.empty()) return;
    TextureHandle handle = 0;
    Vector2i size;
    if (!draw.Texture(source, handle, size)) return;
    const Property* tint = GetProperty(PropertyId::ImageColor);
    Colourb colour = draw.Fade(tint ? tint->Get<Colourb>() : Colourb{255, 255, 255, 255});
    draw.Quad(GetAbsoluteOffset(BoxArea::Content), GetBox().GetSize(BoxArea::Content), colour, handle);
}

void ElementImage::OnAttributeChange(const ElementAttributes& changed_attributes) {
    Element::OnAttributeChange(changed_attributes);
    // The new picture can have another natural size, so the layout has to ask again.
    if (changed_attributes.count("src")) DirtyLayout();
}

}  // namespace Rml
