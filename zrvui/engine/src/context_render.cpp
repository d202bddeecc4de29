// Painting: backgrounds, rounded borders, text, and what drawn elements
// draw, in stacking order, with opacity, transforms and the scissor region
// of clipping boxes; then the debugger's overlay.
#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>

#include "box_geometry.h"
#include "glyph_atlas.h"
#include "layout_engine.h"
#include "rml/context.h"
#include "rml/core.h"
#include "rml/drawable.h"
#include "subtree_reach.h"
#include "texture_cache.h"
#include "top_layer.h"

namespace Rml {

namespace debugger_detail {
// Gives null while the debugger is hidden or shown on another context; Render then skips the
// overlay.
Element* overlay_element(Context* context);
}

namespace {

// The clip in whole pixels. The right and bottom edges, x + w and y + h, lie outside it; when
// enabled is false the numbers mean nothing.
struct Scissor {
    bool enabled = false;
    int x = 0, y = 0, w = 0, h = 0;
};

// An exact comparison: a transform that is off by a rounding error counts as a real one and is
// handed to the target as a matrix.
bool is_identity(const Matrix2D& m) { return m.a == 1 && m.b == 0 && m.c == 0 && m.d == 1 && m.e == 0 && m.f == 0; }

Matrix2D translation(Vector2f t) { return {1, 0, 0, 1, t.x, t.y}; }

// The axis-aligned bounds of a box under a transform.
struct Bounds {
    // Starts inside out, so that the first point folded in sets all four sides.
    float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
};

// All four corners are needed because under a rotation or skew any of them can be the outermost. A
// quarter turn, for example, makes a 10 by 20 box into bounds of 20 by 10.
Bounds transformed_bounds(Vector2f at, Vector2f size, const Matrix2D& transform) {
    Bounds b;
    for (Vector2f p : {at, Vector2f{at.x + size.x, at.y}, Vector2f{at.x, at.y + size.y},
                       Vector2f{at.x + size.x, at.y + size.y}}) {
        Vector2f q = transform.Apply(p);
        b.x0 = std::min(b.x0, q.x), b.y0 = std::min(b.y0, q.y), b.x1 = std::max(b.x1, q.x), b.y1 = std::max(b.y1, q.y);
    }
    return b;
}

// A missing property comes back fully transparent, so callers need no null check and simply paint
// nothing in that colour.
Colourb property_colour(const Element& e, PropertyId id) {
    const Property* p = e.GetProperty(id);
    return p ? p->Get<Colourb>() : Colourb{0, 0, 0, 0};
}

// Paints one frame. It keeps its own copy of the target's scissor and transform and passes on
// differences only, so whatever changes those on the target directly goes unseen here. Drawables
// get it as their DrawContext.
class Painter : public DrawContext {
public:
    explicit Painter(RenderInterfaceCompatibility& target) : target(target) {}

    // Paints a laid-out element; parent_content is the corner of the
    // parent's border box with its scrolling applied (as children see it).
    void paint(Element& e, float parent_opacity, const Matrix2D& parent_transform, Vector2f parent_corner,
               Vector2f parent_scroll) {
        // Ends the walk for the whole subtree: a child that sets itself visible under a hidden
        // parent is still not painted.
        if (!e.IsVisible()) return;
        // A raised element is put aside with the arguments of this call and painted after all
        // documents. While the raised ones are being painted, one nested in another is painted in
        // place, since adding to the list would disturb the loop that reads it.
        if (!painting_top_layer && top_layer::contains(&e)) {
            deferred.push_back({&e, parent_opacity, parent_transform, parent_corner, parent_scroll});
            return;
        }
        Vector2f corner{parent_corner.x + e.layout.origin.x, parent_corner.y + e.layout.origin.y};
        // Scrolling moves the document's children but not the engine's own. With the parent at y
        // 100, an origin of 40 and a scroll of 25, a child lands at 115, while a scroll bar stays
        // at 140.
        if (!e.IsNonDomElement()) corner = {corner.x - parent_scroll.x, corner.y - parent_scroll.y};
        if (LayoutEngine::IsText(e)) {
            // Opacity is not put back after an element is painted, so a sibling painted just
            // before may have left its own here. The transform needs no such step: each element
            // restores its parent's when it finishes.
            opacity = parent_opacity;
            paint_text(static_cast<ElementText&>(e), corner);
            return;
        }
        // The element's transform turns about its own box, which sits at
        // its absolute corner in the untransformed plane.
        Matrix2D local = e.GetLocalTransform();
        // Read from the right: the corner moves to the origin, the local transform applies, the
        // corner moves back, then the parent's transform follows. With a corner at (100, 50) and a
        // scale of 2, the corner stays put and (110, 50) goes to (120, 50).
        Matrix2D transform = is_identity(local) ? parent_transform
                                                : parent_transform * translation(corner) * local *
                                                      translation({-corner.x, -corner.y});
        // A subtree wholly outside the clip (an entry scrolled out of its
        // list) draws nothing: what it holds is not visited. A pixel more
        // on each side stands for the snapping of edges to whole pixels.
        if (scissor.enabled) {
            // The reach is measured from this element's corner and covers what its subtree may
            // paint, so one test stands for all of it. A reach of 200 by 30 from (0, 0) at corner
            // (10, 500) is tested as 202 by 32 from (9, 499). An unbounded reach is never skipped.
            const subtree_reach::Reach& reach = subtree_reach::of(e);
            const bool empty = reach.x1 <= reach.x0 || reach.y1 <= reach.y0;
            if (!reach.unbounded && (empty || clipped_out({corner.x + reach.x0 - 1, corner.y + reach.y0 - 1},
                                                          {reach.x1 - reach.x0 + 2, reach.y1 - reach.y0 + 2},
                                                          transform)))
                return;
        }
        // Counted after the test above, so skipped subtrees do not add to the number.
        ++painted;
        const Property* o = e.GetProperty(PropertyId::Opacity);
        // Opacity multiplies down the tree: 0.5 inside 0.5 gives 0.25. It fades each colour on its
        // own, not the finished group, so overlapping children of a faded parent show through one
        // another.
        float own_opacity = parent_opacity * (o ? std::clamp(o->Get<float>(), 0.0f, 1.0f) : 1.0f);
        const Box& box = e.layout.box;
        // Both must be set before the style is filled in and tested: Fade reads the opacity, and
        // clipped_out reads the transform in place.
        apply_transform(transform);
        opacity = own_opacity;

        BoxStyle style;
        style.size = box.GetSize(BoxArea::Border);
        // The order top, right, bottom, left has to match the edges of the box, as one index reads
        // both; the radii go clockwise from the top left.
        static const PropertyId colours[4] = {PropertyId::BorderTopColor, PropertyId::BorderRightColor,
                                              PropertyId::BorderBottomColor, PropertyId::BorderLeftColor};
        static const PropertyId radii[4] = {PropertyId::BorderTopLeftRadius, PropertyId::BorderTopRightRadius,
                                            PropertyId::BorderBottomRightRadius, PropertyId::BorderBottomLeftRadius};
        for (int i = 0; i < 4; ++i) {
            style.border[i] = box.edges[1][i];
            style.border_colour[i] = Fade(property_colour(e, colours[i]));
            style.radius[i] = LayoutEngine::ResolveLength(e, radii[i], std::min(style.size.x, style.size.y), 0);
        }
        style.background = Fade(property_colour(e, PropertyId::BackgroundColor));
        // Snapping works on a copy. The clip and the children below still start from the unrounded
        // corner, so rounding does not add up from level to level.
        Vector2f box_corner = corner;
        snap_bordered_box(style, box_corner);
        // A box wholly outside the clip draws nothing, though what it holds
        // may reach into view.
        const bool hidden = clipped_out(box_corner, style.size);
        if (!hidden) {
            // Clearing keeps the memory, so the buffers soon stop growing from box to box.
            vertices.clear();
            indices.clear();
            build_box_geometry(style, vertices, indices);
            // A box that yields no triangles makes no call to the target.
            if (!indices.empty())
                target.RenderGeometry(vertices.data(), static_cast<int>(vertices.size()), indices.data(),
                                      static_cast<int>(indices.size()), 0, box_corner);
        }

        // Comes after the background and before the children, so drawn content sits between them.
        // It goes by the border box alone: when that box is out of the clip, Draw is not called.
        if (auto* drawable = dynamic_cast<Drawable*>(&e); drawable && !hidden) {
            drawable->Draw(*this);
            apply_transform(transform);
            opacity = own_opacity;
        }

        // Taken after the element's own box is painted, because the clip to the padding area must
        // cut the contents and not the border.
        Scissor saved = scissor;
        bool clips = LayoutEngine::IsScrollContainer(e);
        if (clips) {
            Vector2f padding = box.GetPosition(BoxArea::Padding);
            clip_to({corner.x + padding.x, corner.y + padding.y}, box.GetSize(BoxArea::Padding), transform);
        }
        // Boxes in flow first, then positioned ones: later ones paint
        // above; the engine's own children (scroll bars) above them all.
        int count = e.GetNumChildren();
        // Of a long column only the children near the clip are looked at.
        int first = 0, last = count;
        // Going back from the clip to child positions by subtraction holds only while the
        // transform is a pure shift; under a scale or rotation all children are visited.
        if (scissor.enabled && transform.a == 1 && transform.b == 0 && transform.c == 0 && transform.d == 1) {
            // With the scissor at y 200 and 100 high, no shift, a corner at 150 and a scroll of
            // 300, top is 350 and children between 349 and 451 are asked for. The extra pixel
            // allows for snapping.
            const float top = float(scissor.y) - transform.f - corner.y + e.layout.scroll.y;
            std::tie(first, last) = subtree_reach::children_near(e, top - 1, top + float(scissor.h) + 1);
        }
        for (int pass = 0; pass < 2; ++pass)
            for (int i = first; i < last; ++i) {
                Element& child = *e.GetChild(i);
                // Keyword 0 is in flow and anything greater is positioned. A value that is no
                // keyword reads as -1 and goes with the first pass. Within a pass the order of the
                // children decides.
                int position = child.GetPropertyKeyword(PropertyId::Position);
                if ((position > 0) == (pass == 1)) paint(child, own_opacity, transform, corner, e.layout.scroll);
            }
        // These are not narrowed to the range near the clip, but the clip itself still applies to
        // them.
        for (int i = count; i < e.GetNumChildren(true); ++i)
            paint(*e.GetChild(i), own_opacity, transform, corner, e.layout.scroll);
        if (clips) apply_scissor(saved);
        // The text runs and siblings that come next count on finding the parent's transform in
        // place.
        apply_transform(parent_transform);
    }

    // The hovered element's border box outlined, its tag and id above it.
    void paint_overlay(Element& e) {
        // The last element painted may have left a transform or a clip, and the overlay should
        // have neither.
        apply_transform({});
        apply_scissor({});
        opacity = 1;
        Vector2f at = e.GetAbsoluteOffset(BoxArea::Border);
        Vector2f size = e.GetBox().GetSize(BoxArea::Border);
        const Colourb outline{255, 0, 255, 255};
        // Four lines one pixel thick, just inside the edges: a box of 100 by 40 at (10, 20) gets
        // its bottom line at y 59 and its right line at x 109.
        Quad(at, {size.x, 1}, outline);
        Quad({at.x, at.y + size.y - 1}, {size.x, 1}, outline);
        Quad(at, {1, size.y}, outline);
        Quad({at.x + size.x - 1, at.y}, {1, size.y}, outline);
        String label = e.GetTagName();
        if (!e.GetId().empty()) label += "#" + e.GetId();
        // Text takes its font from its parent, as in paint_text.
        Element* style = LayoutEngine::IsText(e) ? e.GetParentNode() : &e;
        float spacing = 0;
        fonts::FontChoice font = LayoutEngine::TextFont(*style, spacing);
        FontMetrics m = fonts::metrics(font);
        // Without metrics the height is 0 and Quad drops the label's background.
        float height = m.found ? m.ascent + m.descent : 0;
        float width = fonts::measure(font, label, spacing);
        // Near the top there is no room above: at y 5 with a label 16 high the sum gives -11, so
        // the label moves to 0 and covers part of the box.
        Vector2f label_at{at.x, std::max(0.0f, at.y - height)};
        Quad(label_at, {width, height}, {0, 0, 0, 200});
        Text(*style, label, {label_at.x, label_at.y + (m.found ? m.ascent : 0)}, {255, 255, 255, 255});
    }

    // Scales the alpha alone: 200 at an opacity of 0.5 becomes 100. Quad and Text use colours as
    // given, so a caller that wants the element's opacity must pass its colours through here
    // first.
    Colourb Fade(Colourb c) const override {
        c.alpha = static_cast<byte>(std::lround(c.alpha * opacity));
        return c;
    }

    void Quad(Vector2f at, Vector2f size, Colourb c, TextureHandle texture = 0, Vector2f uv0 = {0, 0},
              Vector2f uv1 = {1, 1}) override {
        if (c.alpha == 0 || size.x <= 0 || size.y <= 0 || clipped_out(at, size)) return;
        // Corners run clockwise from the top left and are relative to the position, which goes to
        // the target as a separate offset. The two triangles share the diagonal from corner 0 to
        // corner 2.
        Vertex v[4] = {{{0, 0}, c, uv0},
                       {{size.x, 0}, c, {uv1.x, uv0.y}},
                       {{size.x, size.y}, c, uv1},
                       {{0, size.y}, c, {uv0.x, uv1.y}}};
        int quad_indices[6] = {0, 1, 2, 0, 2, 3};
        target.RenderGeometry(v, 4, quad_indices, 6, texture, at);
    }

    void Text(const Element& style, const String& text, Vector2f pen, Colourb colour) override {
        if (colour.alpha == 0 || text.empty()) return;
        use_font(style);
        // One batch per atlas page (nearly always one); glyphs sit on whole pixels.
        for (Batch& b : batches) b.vertices.clear(), b.indices.clear();
        // The pen and the glyph offsets are rounded separately: a pen at 10.4 and a glyph at 7.6
        // give 10 + 8 = 18. Glyphs therefore keep the same spacing wherever the run starts.
        Vector2f origin{std::round(pen.x), std::round(pen.y)};
        for (const fonts::ShapedGlyph& g : fonts::shape(font, text, spacing)) {
            fonts::AtlasGlyph a = fonts::atlas_glyph(g.face, g.index, font.size_px);
            // Skipping a glyph without a picture does not shift the others, as their positions
            // come from the shaping.
            if (a.page < 0) continue;
            // Looks for the page's own batch, then for one left empty, then adds a new one. Since
            // an empty batch is taken over only when no batch has the page, two batches never
            // share one.
            auto batch = std::find_if(batches.begin(), batches.end(), [&](const Batch& b) { return b.page == a.page; });
            if (batch == batches.end()) batch = std::find_if(batches.begin(), batches.end(), [](const Batch& b) {
                                             return b.vertices.empty();
                                         });
            if (batch == batches.end()) batch = batches.insert(batches.end(), Batch{});
            batch->page = a.page;
            auto& v = batch->vertices;
            float x = std::round(g.x) + static_cast<float>(a.left);
            float y = std::round(g.y) - static_cast<float>(a.top);
            float w = static_cast<float>(a.width), h = static_cast<float>(a.height);
            // Glyphs with colours of their own are tinted white, which leaves those colours alone
            // and takes over just the alpha.
            Colourb c = a.colour ? Colourb{255, 255, 255, colour.alpha} : colour;
            // Indices count from the glyph's first vertex: the second glyph of a batch uses 4, 5,
            // 6, 4, 6, 7.
            int base = static_cast<int>(v.size());
            v.push_back({{x, y}, c, {a.u0, a.v0}});
            v.push_back({{x + w, y}, c, {a.u1, a.v0}});
            v.push_back({{x + w, y + h}, c, {a.u1, a.v1}});
            v.push_back({{x, y + h}, c, {a.u0, a.v1}});
            for (int i : {0, 1, 2, 0, 2, 3}) batch->indices.push_back(base + i);
        }
        for (Batch& batch : batches) {
            if (batch.vertices.empty()) continue;
            TextureHandle handle = fonts::atlas_texture(batch.page, target);
            // Handle 0 means no texture, and drawing with it would give solid rectangles in place
            // of letters.
            if (!handle) continue;
            target.RenderGeometry(batch.vertices.data(), static_cast<int>(batch.vertices.size()), batch.indices.data(),
                                  static_cast<int>(batch.indices.size()), handle, origin);
        }
    }

    bool Texture(const String& source, TextureHandle& handle, Vector2i& dimensions) override {
        textures::Loaded loaded = textures::load(target, source);
        handle = loaded.handle;
        dimensions = loaded.dimensions;
        return loaded.ok;
    }

    void PushClip(Vector2f at, Vector2f size) override {
        // The state is saved even when no clip is in place, so that the matching PopClip can
        // switch clipping off again. A pushed clip can only narrow the one around it.
        clip_stack.push_back(scissor);
        clip_to(at, size, current_transform);
    }

    void PopClip() override {
        if (clip_stack.empty()) return;
        apply_scissor(clip_stack.back());
        clip_stack.pop_back();
    }

    RenderInterfaceCompatibility& Target() override { return target; }

    // Raised boxes last, above everything and outside every clip.
    void paint_top_layer() {
        // The raised elements keep the opacity and transform of their place in the tree, and lose
        // only the clips around them. They are painted in the order in which the walk met them.
        painting_top_layer = true;
        apply_scissor({});
        for (const Deferred& d : deferred) paint(*d.element, d.opacity, d.transform, d.corner, d.scroll);
        deferred.clear();
        painting_top_layer = false;
    }

    // Leaves the target without clip or transform, which is the state the next Painter assumes
    // when it starts.
    void finish() {
        apply_scissor({});
        apply_transform({});
    }

    uint64_t painted = 0;  // elements painted, text runs aside

private:
    void paint_text(ElementText& text, Vector2f corner) {
        Element* parent = text.GetParentNode();
        if (!parent) return;
        Colourb colour = Fade(property_colour(*parent, PropertyId::Color));
        // Must come before the font size is read below; the calls to Text then find the font
        // already chosen.
        use_font(*parent);
        // Glyphs may reach past a fragment's slice by about a font size.
        const float reach = font.size_px;
        for (const TextFragment& f : text.GetTextFragments()) {
            Vector2f at{corner.x + f.position.x, corner.y + f.position.y};
            // The margin goes on all sides: at size 16, a fragment 80 wide with its baseline at 12
            // is tested as 112 by 44. The part below the baseline leaves room for descenders.
            if (clipped_out({at.x - reach, at.y - reach}, {f.width + 2 * reach, f.baseline + 2 * reach})) continue;
            Text(*parent, f.text, {at.x, at.y + f.baseline}, colour);
        }
    }

    // Fragments of one text come in a row: their style is looked up once.
    void use_font(const Element& style) {
        // Compares addresses, not styles. A Painter lasts for one Render call, so the cached font
        // does not carry over into the next frame.
        if (&style == font_style) return;
        font_style = &style;
        font = LayoutEngine::TextFont(style, spacing);
    }

    // Whether a box at this corner, under the transform (the one in place
    // unless given), lies wholly outside the scissor region.
    bool clipped_out(Vector2f at, Vector2f size) const { return clipped_out(at, size, current_transform); }
    bool clipped_out(Vector2f at, Vector2f size, const Matrix2D& transform) const {
        if (!scissor.enabled) return false;
        const Bounds b = transformed_bounds(at, size, transform);
        // Touching edges count as outside: with the scissor ending at 100, a box starting at 100
        // is out and one starting at 99.5 is in.
        return b.x1 <= float(scissor.x) || b.y1 <= float(scissor.y) || b.x0 >= float(scissor.x + scissor.w) ||
               b.y0 >= float(scissor.y + scissor.h);
    }

    // Clips to the box, or to its axis-aligned bounds under a transform,
    // within the scissor region already in place.
    void clip_to(Vector2f at, Vector2f size, const Matrix2D& transform) {
        const Bounds b = transformed_bounds(at, size, transform);
        // Rounds outwards so that partly covered pixels stay visible: 10.3 to 20.2 becomes 10 to
        // 21.
        int ix0 = static_cast<int>(std::floor(b.x0)), iy0 = static_cast<int>(std::floor(b.y0));
        int ix1 = static_cast<int>(std::ceil(b.x1)), iy1 = static_cast<int>(std::ceil(b.y1));
        if (scissor.enabled) {
            ix0 = std::max(ix0, scissor.x), iy0 = std::max(iy0, scissor.y);
            ix1 = std::min(ix1, scissor.x + scissor.w), iy1 = std::min(iy1, scissor.y + scissor.h);
        }
        // Regions that do not meet would give a negative size. For 10 to 20 inside 30 to 50 the
        // width is 20 - 30, held at 0: the clip stays on and is empty.
        apply_scissor({true, ix0, iy0, std::max(0, ix1 - ix0), std::max(0, iy1 - iy0)});
    }

    void apply_scissor(const Scissor& s) {
        if (s.enabled) {
            if (!scissor.enabled) target.EnableScissorRegion(true);
            // The region is sent again whenever clipping was off, even if its numbers match the
            // stored ones.
            if (!scissor.enabled || s.x != scissor.x || s.y != scissor.y || s.w != scissor.w || s.h != scissor.h)
                target.SetScissorRegion(s.x, s.y, s.w, s.h);
        } else if (scissor.enabled) {
            target.EnableScissorRegion(false);
        }
        scissor = s;
    }

    // Hands the transform on when it changes: a column-major 4 x 4 matrix,
    // null for the identity.
    void apply_transform(const Matrix2D& m) {
        // A reference to the member, so the comparison has to come before the assignment.
        const Matrix2D& c = current_transform;
        if (m.a == c.a && m.b == c.b && m.c == c.c && m.d == c.d && m.e == c.e && m.f == c.f) return;
        current_transform = m;
        if (is_identity(m)) {
            target.SetTransform(nullptr);
            return;
        }
        const float matrix[16] = {m.a, m.b, 0, 0, m.c, m.d, 0, 0, 0, 0, 1, 0, m.e, m.f, 0, 1};
        target.SetTransform(matrix);
    }

    struct Batch {
        // Glyphs with a negative page are skipped, so a fresh batch matches no glyph until it is
        // given a page.
        int page = -1;
        std::vector<Vertex> vertices;
        std::vector<int> indices;
    };
    std::vector<Batch> batches;  // reused by every run of text
    // The arguments of a paint call that was put off. The element is not owned.
    struct Deferred {
        Element* element;
        float opacity;
        Matrix2D transform;
        Vector2f corner, scroll;
    };
    std::vector<Deferred> deferred;
    bool painting_top_layer = false;
    RenderInterfaceCompatibility& target;
    const Element* font_style = nullptr;  // whose font and spacing these are
    fonts::FontChoice font;
    float spacing = 0;
    Scissor scissor;
    std::vector<Scissor> clip_stack;
    Matrix2D current_transform;
    float opacity = 1;
    std::vector<Vertex> vertices;
    std::vector<int> indices;
};

}  // namespace

bool Context::Render() {
    RenderInterface* render_interface = GetRenderInterface();
    // With nothing to draw on, the call still counts as a success; the documents are not updated
    // either.
    if (!render_interface) return true;
    fonts::release_retired(render_interface->Target());
    Painter painter(render_interface->Target());
    for (int i = 0; i < GetNumDocuments(); ++i) {
        ElementDocument* document = GetDocument(i);
        // Must run before painting, which reads the layout stored in the elements.
        document->UpdateDocument();
        painter.paint(*document, 1.0f, {}, {}, {});
    }
    // Runs after the loop, so a raised element of the first document also covers the last
    // document.
    painter.paint_top_layer();
    if (Element* hovered = debugger_detail::overlay_element(this)) painter.paint_overlay(*hovered);
    painter.finish();
    painted_elements = painter.painted;
    return true;
}

}  // namespace Rml
