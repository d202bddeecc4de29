#pragma once
// A context: a named set of documents sharing one focus, one size and one
// density-independent pixel ratio, fed with input.
#include "rml/element_document.h"
#include "rml/input.h"

#include <optional>

namespace Rml {

class Context {
public:
    explicit Context(const String& name);
    ~Context();
    Context(const Context&) = delete;
    Context& operator=(const Context&) = delete;

    const String& GetName() const { return name; }
    void SetDimensions(Vector2i new_dimensions);
    Vector2i GetDimensions() const { return dimensions; }
    void SetDensityIndependentPixelRatio(float ratio);
    float GetDensityIndependentPixelRatio() const { return dp_ratio; }

    // A new empty document made by the named instancer; plugins are told
    // of it before this returns.
    ElementDocument* CreateDocument(const String& instancer_name = "body");
    // A document from a markup file (its head: title, inline and linked
    // sheets; its body); null with a log line when the file cannot be read.
    ElementDocument* LoadDocument(const String& document_path);
    ElementDocument* LoadDocumentFromMemory(const String& rml, const String& source_url = "[from memory]");
    void UnloadDocument(ElementDocument* document);
    void UnloadAllDocuments();

    int GetNumDocuments() const;
    ElementDocument* GetDocument(int index) const;
    ElementDocument* GetDocument(const String& id) const;
    Element* GetRootElement() const { return root.get(); }
    // The focus leaf; null when nothing has focus.
    Element* GetFocusElement() const;

    // Runs the cascade of every document and releases closed documents.
    bool Update();
    bool Render();

    // Input: each answers true when the event was left unconsumed (nothing
    // stopped its propagation).
    bool ProcessKeyDown(Input::KeyIdentifier key, int key_modifier_state);
    // A key besides Escape that an open list takes first, closing it.
    void SetListCloseKey(Input::KeyIdentifier key) { list_close_key = key; }
    bool ProcessKeyUp(Input::KeyIdentifier key, int key_modifier_state);
    bool ProcessTextInput(const String& text);
    // Pointer input in context pixels; buttons 0 left, 1 right, 2 middle.
    bool ProcessMouseMove(int x, int y, int key_modifier_state);
    bool ProcessMouseButtonDown(int button_index, int key_modifier_state);
    bool ProcessMouseButtonUp(int button_index, int key_modifier_state);
    // Positive delta scrolls down (towards the end of the content).
    bool ProcessMouseWheel(float wheel_delta, int key_modifier_state);
    bool ProcessMouseWheel(Vector2f wheel_delta, int key_modifier_state);
    bool ProcessMouseLeave();

    // The topmost element under a point that takes pointer events; null
    // when the point is over no document.
    Element* GetElementAtPoint(Vector2f point) const;
    Element* GetHoverElement() const;
    // Moves a scroll container's scroll position to target over the next
    // updates, ending exactly there.
    void ScrollSmoothly(Element* container, Vector2f target);

    // How many elements the last Render painted and the last hit test
    // visited; what lies wholly outside a clip or away from the point is
    // passed by with what it holds (for tests and benchmarks).
    uint64_t GetPaintedElementCount() const { return painted_elements; }
    uint64_t GetHitTestedElementCount() const { return hit_tested_elements; }

private:
    friend class Element;
    friend class ElementDocument;
    bool SetFocus(Element* element);
    void OnElementDetach(Element* element);
    void MoveDocument(ElementDocument* document, bool to_front);
    Element* KeyTarget() const;
    bool DispatchKey(EventId id, Input::KeyIdentifier key, int modifiers);
    bool TabFocus(bool backwards);
    ElementDocument* Adopt(ElementPtr document);

    void UpdateHover(int modifiers);
    Dictionary MouseParameters(int button) const;
    void StepScrollAnimations();

    String name;
    Vector2i dimensions;
    float dp_ratio = 1.0f;
    ElementPtr root;
    std::weak_ptr<Element* const> focus;
    std::vector<ElementPtr> closed_documents;

    using Handle = std::weak_ptr<Element* const>;
    Vector2i mouse_position;
    bool mouse_inside = false;
    Handle hover;
    std::vector<Handle> hover_chain;
    std::vector<Handle> active_chain;
    Handle pressed;          // target of the last button-down, for click
    Handle drag_element;     // element being dragged (drag property set)
    bool drag_started = false;
    bool drag_suppresses_click = false;
    struct BarDrag {
        Handle container;
        bool vertical = true;
        float start_mouse = 0;
        float start_scroll = 0;
    };
    std::optional<BarDrag> bar_drag;
    String cursor_name;
    Input::KeyIdentifier list_close_key = Input::KI_UNKNOWN;
    struct ScrollAnimation {
        Handle container;
        Vector2f start, target;
        double start_time;
    };
    std::vector<ScrollAnimation> scroll_animations;
    uint64_t painted_elements = 0;
    mutable uint64_t hit_tested_elements = 0;
};

}  // namespace Rml
