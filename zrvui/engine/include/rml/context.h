#pragma once
// A context: a named set of documents sharing one focus, one size and one
// density-independent pixel ratio, fed with input.
#include "rml/element_document.h"
#include "rml/input.h"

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
    bool ProcessKeyUp(Input::KeyIdentifier key, int key_modifier_state);
    bool ProcessTextInput(const String& text);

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

    String name;
    Vector2i dimensions;
    float dp_ratio = 1.0f;
    ElementPtr root;
    std::weak_ptr<Element* const> focus;
    std::vector<ElementPtr> closed_documents;
};

}  // namespace Rml
