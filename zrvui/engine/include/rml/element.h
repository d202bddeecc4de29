#pragma once
// Elements: the nodes of a document tree, with attributes, classes, pseudo
// classes, local and computed style, and event listeners.
#include <array>
#include <map>

#include "rml/event.h"
#include "rml/property_parser.h"

namespace Rml {

class Element;
using ElementPtr = std::unique_ptr<Element>;

enum class BoxArea { Margin, Border, Padding, Content };
enum class BoxEdge { Top, Right, Bottom, Left };

// A laid-out box: the content size and the three edges around it, in pixels.
struct Box {
    Vector2f content;
    float edges[3][4] = {};  // margin, border, padding; each top, right, bottom, left

    float GetEdge(BoxArea area, BoxEdge edge) const { return edges[static_cast<int>(area)][static_cast<int>(edge)]; }
    // Width and height of the area (content plus the edges inside it).
    Vector2f GetSize(BoxArea area = BoxArea::Content) const;
    // Offset of the area's top-left corner from the border box's.
    Vector2f GetPosition(BoxArea area) const;
};

enum class ScrollAlignment { Start, Center, End, Nearest };
enum class ScrollBehavior { Instant, Smooth };
struct ScrollIntoViewOptions {
    ScrollAlignment vertical = ScrollAlignment::Nearest;
    ScrollAlignment horizontal = ScrollAlignment::Nearest;
    ScrollBehavior behavior = ScrollBehavior::Instant;
};

// A 2-D affine map: x' = a x + c y + e, y' = b x + d y + f.
struct Matrix2D {
    float a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;
    Matrix2D operator*(const Matrix2D& o) const {
        return {a * o.a + c * o.b, b * o.a + d * o.b, a * o.c + c * o.d, b * o.c + d * o.d, a * o.e + c * o.f + e,
                b * o.e + d * o.f + f};
    }
    Vector2f Apply(Vector2f p) const { return {a * p.x + c * p.y + e, b * p.x + d * p.y + f}; }
    // The inverse, or false when the map is singular.
    bool Invert(Matrix2D& out) const;
};

// One line's piece of a text element, placed relative to the element's
// parent's border box.
struct TextFragment {
    String text;
    Vector2f position;  // top-left of the line box slice
    float width = 0;
    float baseline = 0;  // from position.y
};
using ElementList = std::vector<Element*>;
using PropertyMap = std::map<PropertyId, Property>;

class Element {
public:
    explicit Element(const String& tag);
    virtual ~Element();
    Element(const Element&) = delete;
    Element& operator=(const Element&) = delete;

    const String& GetTagName() const { return tag; }
    const String& GetId() const { return id; }
    void SetId(const String& new_id);

    void SetClass(const String& name, bool activate);
    bool IsClassSet(const String& name) const;
    void SetClassNames(const String& names);
    String GetClassNames() const;
    const StringList& GetClassList() const { return classes; }

    void SetPseudoClass(const String& name, bool activate);
    bool IsPseudoClassSet(const String& name) const;

    // Attributes are text or booleans; every change is announced to
    // OnAttributeChange. "id", "class" and "style" also set the element's
    // id, classes and local properties, "on<event>" an inline listener.
    void SetAttribute(const String& name, const String& value);
    void SetAttribute(const String& name, const char* value) { SetAttribute(name, String(value)); }
    void SetAttribute(const String& name, bool value);
    void SetAttributes(const ElementAttributes& attributes);
    void RemoveAttribute(const String& name);
    bool HasAttribute(const String& name) const { return attributes.count(name) != 0; }
    const Variant* GetAttribute(const String& name) const;
    template <typename T>
    T GetAttribute(const String& name, const T& fallback) const {
        const Variant* value = GetAttribute(name);
        return value ? value->Get<T>(fallback) : fallback;
    }
    const ElementAttributes& GetAttributes() const { return attributes; }

    // Children: the document's children first, then the engine's own
    // (non-document) children such as scroll bars. Indices run over both.
    // A document child that would make its tree deeper than MaxTreeDepth
    // levels is refused with one logged line: the answer is null and the
    // child stays with the caller (the markup flattens deeper nesting).
    static constexpr int MaxTreeDepth = 256;
    Element* AppendChild(ElementPtr&& child, bool dom_element = true);
    Element* InsertBefore(ElementPtr&& child, Element* adjacent);
    ElementPtr RemoveChild(Element* child);
    bool HasChildNodes() const { return !children.empty(); }
    Element* GetChild(int index) const;
    int GetNumChildren(bool include_non_dom_elements = false) const;
    Element* GetParentNode() const { return parent; }
    Element* GetFirstChild() const { return GetChild(0); }
    Element* GetNextSibling() const;
    Element* GetPreviousSibling() const;
    bool IsAncestorOf(const Element* element) const;

    ElementDocument* GetOwnerDocument() const;
    Context* GetContext() const;

    Element* GetElementById(const String& id);
    void GetElementsByTagName(ElementList& out, const String& tag);

    // Markup of the children; setting it replaces the document children.
    String GetInnerRML() const;
    void SetInnerRML(const String& rml);

    // Local (inline) properties win over every style sheet rule.
    bool SetProperty(const String& name, const String& value);
    bool SetProperty(PropertyId id, const Property& property);
    void RemoveProperty(PropertyId id);
    bool RemoveProperty(const String& name);
    const Property* GetLocalProperty(PropertyId id) const;
    const PropertyMap& GetLocalStyleProperties() const { return local_properties; }

    // The computed value: local, then the best matching rule, then the
    // parent's value for inherited properties, then the default.
    const Property* GetProperty(PropertyId id) const;
    const Property* GetProperty(const String& name) const;
    int GetPropertyKeyword(PropertyId id) const;

    // The element's own visibility: display is not none and visibility is
    // visible. Ancestors are not consulted.
    bool IsVisible() const;
    // Visible here and in every ancestor up to its document.
    bool IsVisibleInTree() const;

    // Geometry of the last layout (run first when anything changed).
    const Box& GetBox();
    // Top-left corner of the area in the context, scrolling applied and
    // transforms not.
    Vector2f GetAbsoluteOffset(BoxArea area = BoxArea::Border);
    float GetAbsoluteLeft() { return GetAbsoluteOffset().x; }
    float GetAbsoluteTop() { return GetAbsoluteOffset().y; }
    // The padding box less any scroll bar, from the border box's corner.
    float GetClientLeft();
    float GetClientTop();
    float GetClientWidth();
    float GetClientHeight();
    // The nearest positioned ancestor (or the document), and the offset of
    // this border box from that element's padding box.
    Element* GetOffsetParent();
    float GetOffsetLeft();
    float GetOffsetTop();
    float GetOffsetWidth() { return GetBox().GetSize(BoxArea::Border).x; }
    float GetOffsetHeight() { return GetBox().GetSize(BoxArea::Border).y; }
    // Scrolling of a scroll container; positions clamp to the content.
    float GetScrollLeft();
    float GetScrollTop();
    void SetScrollLeft(float value);
    void SetScrollTop(float value);
    float GetScrollWidth();
    float GetScrollHeight();
    void ScrollIntoView(const ScrollIntoViewOptions& options);
    // The transform of this element's box within its parent's coordinates.
    Matrix2D GetLocalTransform();
    const std::vector<TextFragment>& GetTextFragments() const { return layout.fragments; }

    // Asks the context to move focus here; refused (false) when focus is
    // none, the element is hidden, or it is in no context.
    bool Focus(bool focus_visible = false);
    void Blur();

    // A listener added twice for one event and phase is kept once.
    void AddEventListener(EventId event, EventListener* listener, bool in_capture_phase = false);
    void AddEventListener(const String& event, EventListener* listener, bool in_capture_phase = false);
    void RemoveEventListener(EventId event, EventListener* listener, bool in_capture_phase = false);
    void RemoveEventListener(const String& event, EventListener* listener, bool in_capture_phase = false);
    // Sends an event to this element: capture from the root down, the
    // target, then the bubble phase up (for events that bubble). Answers
    // whether it was still propagating at the end.
    bool DispatchEvent(EventId event, const Dictionary& parameters);
    bool DispatchEvent(const String& type, const Dictionary& parameters);

    // Marks this element and its descendants for a new cascade.
    void DirtyStyle();

    // Lives as long as the element; a copy answers null afterwards.
    std::weak_ptr<Element* const> GetObserver() const { return observer; }

protected:
    virtual void OnAttributeChange(const ElementAttributes& changed_attributes);
    virtual void OnChildAdd(Element* child) {}
    virtual void OnChildRemove(Element* child) {}
    // Serialises this element (tag, attributes, children) as markup.
    virtual void GetRML(String& out) const;

public:
    // Marks the owner document for a new layout.
    void DirtyLayout();
    bool IsNonDomElement() const { return non_dom; }

    // Layout results, written by the layout engine.
    struct LayoutState {
        Box box;
        Vector2f origin;        // border box corner relative to the parent's border box
        Vector2f scroll;        // scroll offset of this element's content
        Vector2f scroll_size;   // size of the scrollable overflow (padding box at least)
        Vector2f client_size;   // padding box less scroll bars
        bool scroll_x = false, scroll_y = false;  // scroll bars shown
        std::vector<TextFragment> fragments;      // text elements only
        // Margins of the first and last in-flow children that collapse
        // through this box: (largest positive, most negative).
        Vector2f collapsed_top, collapsed_bottom;
        float baseline = -1;  // of the last line box from the border-box top; -1: none
        uint64_t signature = 0;                   // hash of the layout properties

        // What one layout pass keeps of this box, so that a box laid out
        // again for the same room is not laid out anew.
        struct Key {
            float cb_width = 0, cb_height = 0, forced_width = 0, forced_height = 0;
            unsigned flags = 0;
            bool operator==(const Key&) const = default;
        };
        struct Measured {
            Key key;
            Box box;
        };
        struct Sized {
            Key key;
            float size;
        };
        // The sizes a layout resolved its room to.
        struct Room {
            float width = 0, height = 0, min_height = 0, max_height = 0;
            float edges[12] = {};
            unsigned flags = 0;
            bool operator==(const Room&) const = default;
        };
        uint64_t kept_pass = 0;        // the pass the kept results belong to
        std::vector<Measured> measured;  // the box of each layout of the pass
        std::vector<Sized> sized;        // content widths and minimums worked out in the pass
        Key laid;                        // the layout the subtree holds now,
        Room laid_room;                  // the sizes it resolved to and
        float laid_used = 0;             // the content height its children took...
        bool laid_valid = false;         // ...unless anything in it was laid out since
        unsigned kept_facts = 0;         // what of the room the box's layout reads
        bool edges_kept = false;         // margins, borders and paddings for one width
        float edges_width = 0;
        float edges[12] = {};
        unsigned margins_auto = 0;

        // The area the box and its subtree may paint or be hit in
        // (subtree_reach.h), from its border-box corner, before its own
        // transform; known for the layout pass it was worked out after.
        struct Reach {
            float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
            bool unbounded = false;
            bool known = false;
            uint64_t pass = 0;
        };
        Reach reach;
        // What the document children reach, in the content's coordinates
        // (before scrolling): their union, and for a long column of them
        // where each one starts and how far down it and those before reach.
        struct ChildrenReach {
            Reach all;
            std::vector<float> tops, bottoms;
        };
        ChildrenReach children_reach;
    };
    LayoutState layout;

private:
    friend class Context;
    friend class ElementDocument;
    friend class LayoutEngine;
    void UpdateStyle() const;
    void SetParent(Element* new_parent);
    void Unlist();
    void SetOwnerDocument(ElementDocument* document);
    bool RoomForChild(const Element& child) const;
    void ApplyAttribute(const String& name, const Variant* value);
    void ParseStyleAttribute(const String& value);

    String tag;
    String id;
    StringList classes;
    StringList pseudo_classes;
    ElementAttributes attributes;

    Element* parent = nullptr;
    ElementDocument* owner_document = nullptr;  // the nearest document, this one included
    std::vector<ElementPtr> children;
    int num_non_dom_children = 0;
    bool non_dom = false;  // one of the parent's non-document children

    PropertyMap local_properties;
    mutable std::array<const Property*, NumPropertyIds> computed{};
    mutable uint64_t layout_signature = 0;
    mutable bool style_dirty = true;
    mutable bool subtree_dirty = true;  // this element or a descendant needs the cascade
    // The children that need the cascade or hold one that does, so that the
    // cascade goes down only the paths to what changed; listed: this one
    // is in its parent's, at listed_at.
    mutable std::vector<Element*> dirty_children;
    mutable size_t listed_at = 0;
    mutable bool listed_dirty = false;
    // The font size in pixels, kept until the next cascade of this element
    // (which every change it depends on brings), for the pixel ratio it
    // was worked out with; negative: none.
    mutable float font_size = -1;
    mutable float font_size_dp = 0;

    struct ListenerEntry {
        EventId event;
        EventListener* listener;
        bool capture;
    };
    std::vector<ListenerEntry> listeners;
    std::unordered_map<String, EventListener*> inline_listeners;

    std::shared_ptr<Element* const> observer;
};

// A run of text inside a document.
class ElementText : public Element {
public:
    explicit ElementText(const String& tag = "#text") : Element(tag) {}
    const String& GetText() const { return text; }
    void SetText(const String& new_text);

protected:
    void GetRML(String& out) const override;

private:
    String text;
};

// Escapes text for markup: < > & " become entities.
String EscapeRML(const String& text);

}  // namespace Rml
