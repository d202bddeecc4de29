// Painting: backgrounds and borders in stacking order, with opacity and
// the scissor region of clipping boxes.
#include <algorithm>
#include <cmath>

#include "layout_engine.h"
#include "rml/context.h"
#include "rml/core.h"

namespace Rml {

namespace {

struct Scissor {
    bool enabled = false;
    int x = 0, y = 0, w = 0, h = 0;
};

class Painter {
public:
    explicit Painter(RenderInterfaceCompatibility& target) : target(target) {}

    void paint(Element& e, float opacity) {
        if (!e.IsVisible() || LayoutEngine::IsText(e)) return;
        const Property* o = e.GetProperty(PropertyId::Opacity);
        opacity *= o ? std::clamp(o->Get<float>(), 0.0f, 1.0f) : 1.0f;
        const Box& box = e.GetBox();
        Vector2f corner = e.GetAbsoluteOffset(BoxArea::Border);
        Vector2f size = box.GetSize(BoxArea::Border);
        fill(corner, {0, 0}, size, colour(e, PropertyId::BackgroundColor, opacity));
        static const PropertyId colours[4] = {PropertyId::BorderTopColor, PropertyId::BorderRightColor,
                                              PropertyId::BorderBottomColor, PropertyId::BorderLeftColor};
        const float* b = box.edges[1];
        fill(corner, {0, 0}, {size.x, b[0]}, colour(e, colours[0], opacity));
        fill(corner, {size.x - b[1], b[0]}, {b[1], size.y - b[0] - b[2]}, colour(e, colours[1], opacity));
        fill(corner, {0, size.y - b[2]}, {size.x, b[2]}, colour(e, colours[2], opacity));
        fill(corner, {0, b[0]}, {b[3], size.y - b[0] - b[2]}, colour(e, colours[3], opacity));

        Scissor saved = scissor;
        if (LayoutEngine::IsScrollContainer(e)) {
            Vector2f p = e.GetAbsoluteOffset(BoxArea::Padding);
            Vector2f s = box.GetSize(BoxArea::Padding);
            int x0 = static_cast<int>(std::floor(p.x)), y0 = static_cast<int>(std::floor(p.y));
            int x1 = static_cast<int>(std::ceil(p.x + s.x)), y1 = static_cast<int>(std::ceil(p.y + s.y));
            if (scissor.enabled) {
                x0 = std::max(x0, scissor.x), y0 = std::max(y0, scissor.y);
                x1 = std::min(x1, scissor.x + scissor.w), y1 = std::min(y1, scissor.y + scissor.h);
            }
            apply({true, x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)});
        }
        // Boxes in flow first, then positioned ones: later ones paint above.
        int count = e.GetNumChildren(true);
        for (int pass = 0; pass < 2; ++pass)
            for (int i = 0; i < count; ++i) {
                Element& child = *e.GetChild(i);
                int position = child.GetPropertyKeyword(PropertyId::Position);
                if ((position > 0) == (pass == 1)) paint(child, opacity);
            }
        if (LayoutEngine::IsScrollContainer(e)) apply(saved);
    }

private:
    static Colourb colour(const Element& e, PropertyId id, float opacity) {
        const Property* p = e.GetProperty(id);
        Colourb c = p ? p->Get<Colourb>() : Colourb{0, 0, 0, 0};
        c.alpha = static_cast<byte>(std::lround(c.alpha * opacity));
        return c;
    }

    void fill(Vector2f translation, Vector2f at, Vector2f size, Colourb c) {
        if (c.alpha == 0 || size.x <= 0 || size.y <= 0) return;
        Vertex v[4] = {{{at.x, at.y}, c, {0, 0}},
                       {{at.x + size.x, at.y}, c, {1, 0}},
                       {{at.x + size.x, at.y + size.y}, c, {1, 1}},
                       {{at.x, at.y + size.y}, c, {0, 1}}};
        int indices[6] = {0, 1, 2, 0, 2, 3};
        target.RenderGeometry(v, 4, indices, 6, 0, translation);
    }

    void apply(const Scissor& s) {
        if (s.enabled) {
            if (!scissor.enabled) target.EnableScissorRegion(true);
            target.SetScissorRegion(s.x, s.y, s.w, s.h);
        } else if (scissor.enabled) {
            target.EnableScissorRegion(false);
        }
        scissor = s;
    }

    RenderInterfaceCompatibility& target;
    Scissor scissor;
};

}  // namespace

bool Context::Render() {
    RenderInterface* render_interface = GetRenderInterface();
    if (!render_interface) return true;
    Painter painter(render_interface->Target());
    for (int i = 0; i < GetNumDocuments(); ++i) painter.paint(*GetDocument(i), 1.0f);
    return true;
}

}  // namespace Rml
