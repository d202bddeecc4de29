#pragma once
// Engine-internal: the layout of one document: block and inline flow,
// single-line flexbox, relative and absolute positioning, scroll containers.
#include <memory>
#include <unordered_map>

#include "font_engine.h"
#include "rml/element_document.h"

namespace Rml {

class LayoutEngine {
public:
    explicit LayoutEngine(ElementDocument& document);
    ~LayoutEngine();
    void Run();
    // How many boxes the pass laid out (a box kept for the same room is not
    // laid out again).
    uint64_t BoxLayouts() const { return box_layouts; }

    // Places the scroll bar parts of a scroll container for its current
    // scroll position (after layout and after every scroll change).
    static void PlaceScrollbars(Element& element);
    // Length of a property in pixels: percentages of percent_base, em of the
    // element's font size; fallback for auto and for unresolvable values.
    static float ResolveLength(const Element& element, PropertyId id, float percent_base, float fallback);
    static float FontSize(const Element& element);
    static float DpRatio(const Element& element);
    static bool IsScrollContainer(const Element& element);
    static bool IsText(const Element& element);
    // The font text inside the element is set in, and its letter spacing.
    static fonts::FontChoice TextFont(const Element& element, float& letter_spacing);
    // The height of one line of the element's text.
    static float LineHeight(const Element& element);

    // A text's style and words as measured: the same in every layout of a pass.
    struct MeasuredText;
    using MeasuredTexts = std::unordered_map<const Element*, std::unique_ptr<MeasuredText>>;

private:
    struct Edges {
        float margin[4], border[4], padding[4];
        bool margin_auto[4];
    };
    struct AbsoluteFrame {
        Element* container;
        std::vector<std::pair<Element*, Vector2f>> children;  // with their static position in the container
    };
    struct Rect {
        float x = 0, y = 0, w = 0, h = 0;
    };

    Edges resolve_edges(const Element& e, float cb_width) const;
    using Key = Element::LayoutState::Key;
    Key key_of(Element& e, float cb_width, float cb_height, float forced_width, float forced_height,
               unsigned flags) const;
    Key size_key(Element& e, float cb_width, float cb_height, unsigned flags) const;
    unsigned facts(Element& e) const;
    unsigned subtree_facts(Element& e) const;
    bool scrolls_inside(Element& e) const;
    Element::LayoutState& kept(Element& e) const;
    void touch(Element& e) const;
    void layout_box(Element& e, float cb_width, float cb_height, float forced_width, float forced_height,
                    bool shrink_to_fit);
    // The box a layout for this room gives, laid out only when the pass has
    // not laid it out for it yet (the subtree may hold another layout).
    Box measure_box(Element& e, float cb_width, float cb_height, float forced_width, float forced_height,
                    bool shrink_to_fit);
    // False when the subtree holds the layout for the room it resolves to.
    bool lay_out_box(Element& e, float cb_width, float cb_height, float forced_width, float forced_height,
                     bool shrink_to_fit, unsigned flags, Element::LayoutState::Room& room);
    float layout_children(Element& e, float content_width, float content_height);
    float layout_flow(Element& e, float content_width, float content_height);
    float layout_flex(Element& e, float content_width, float content_height, float& used_width);
    float max_content_width(Element& e, float cb_width, float cb_height, bool minimum = false);
    float work_out_content_width(Element& e, float cb_width, float cb_height, bool minimum);
    float automatic_minimum(Element& item, bool row, float line_width);
    float work_out_automatic_minimum(Element& item, bool row, float line_width);
    // A width kept for the key in this pass, or worked out by make and kept
    // when no absolute box it reaches is placed outside it.
    template <typename Make>
    float kept_size(Element& e, const Key& key, Make make);
    void layout_absolute(size_t frame_index);
    void apply_relative(Element& e, float cb_width, float cb_height);
    void layout_scrollbars(Element& e, float content_width, float content_height, float& bar_width,
                           float& bar_height);
    Element* scrollbar(Element& e, bool vertical, bool wanted);
    void hide_subtree(Element& e);

    ElementDocument& document;
    std::vector<AbsoluteFrame> absolute_frames;
    std::vector<Element*> unwanted_bars;  // boxes with a bar that a layout of this pass did without
    const Element* block_flow_child = nullptr;  // the block being laid out by a block flow
    int probe_depth = 0;  // inside a max-content measurement
    int scrollers_collapse = 0;  // inside a column item's automatic minimum
    uint64_t pass;               // this pass's number, which the kept results carry
    uint64_t box_layouts = 0;
    MeasuredTexts measured_texts;
};

}  // namespace Rml
