/*
 * Keeps a stack of documents as children of one root element, loads and closes them, and routes
 * focus and key input among them. Loading turns markup into nodes, builds a body element from them
 * and hands it to Adopt, which puts it in the tree before Load listeners run. The order of the
 * root's children is the stacking order, last on top, and keys fall back on it when nothing has
 * focus. Closing a document only takes it out of the tree; the next Update destroys it. Focus is a
 * weak handle, because listeners may destroy elements during an event.
 */
#include <algorithm>

#include "engine_state.h"
#include "platform/files.h"
#include "rml/core.h"
#include "rml/element_form_control_select.h"
#include "top_layer.h"

namespace Rml {

namespace {

// Closes the last opened list of the context that is shown; false when none
// is open.
bool close_open_list(const Context* context) {
    std::vector<Element*> raised = top_layer::elements(context);
    // Walked from the back, so that with several lists open one call closes just the latest
    // raised.
    for (auto it = raised.rbegin(); it != raised.rend(); ++it) {
        // A raised box counts as a list when its parent is a select. The cast gives null for
        // another kind of parent, or for none, and the box is passed over.
        auto* select = dynamic_cast<ElementFormControlSelect*>((*it)->GetParentNode());
        if (select != nullptr && select->IsOpen() && select->IsVisibleInTree()) {
            select->Close();
            return true;
        }
    }
    return false;
}

}  // namespace

Context::Context(const String& name) : name(name), root(std::make_unique<Element>("#root")) {}

// Unloading goes through the normal path, so plugins and Unload listeners still find a working
// context. It only parks the documents in closed_documents, hence the clear while the other
// members still exist.
Context::~Context() {
    UnloadAllDocuments();
    closed_documents.clear();
}

void Context::SetDimensions(Vector2i new_dimensions) {
    // Setting the same size again costs no layout and sends no Resize.
    if (dimensions == new_dimensions) return;
    dimensions = new_dimensions;
    for (int i = 0; i < GetNumDocuments(); ++i) {
        GetDocument(i)->DirtyLayout();
        GetDocument(i)->DispatchEvent(EventId::Resize, {});
    }
}

void Context::SetDensityIndependentPixelRatio(float ratio) {
    // An exact comparison: the smallest change of ratio restyles the whole tree from the root and
    // lays out each document again.
    if (dp_ratio == ratio) return;
    dp_ratio = ratio;
    root->DirtyStyle();
    for (int i = 0; i < GetNumDocuments(); ++i) GetDocument(i)->DirtyLayout();
}

ElementDocument* Context::Adopt(ElementPtr element) {
    // The cast borrows the pointer while element keeps ownership, so on failure the element is
    // released on return.
    auto* document = dynamic_cast<ElementDocument*>(element.get());
    if (!document) {
        Log::Message(Log::LT_ERROR, "Context '%s': the instancer made no document", name.c_str());
        return nullptr;
    }
    // The root owns the element from here on. The raw document pointer stays good because only the
    // ownership moved, not the object.
    if (!root->AppendChild(std::move(element))) return nullptr;
    document->context = this;
    document->DirtyLayout();
    notify_plugins(Plugin::EVT_DOCUMENT, [&](Plugin& plugin) { plugin.OnDocumentLoad(document); });
    // The context is set and the document is in the tree by now, so a Load listener can use both.
    // If it unloads the document, the returned pointer still lasts until the next Update clears
    // closed_documents.
    document->DispatchEvent(EventId::Load, {});
    return document;
}

ElementDocument* Context::CreateDocument(const String& instancer_name) {
    return Adopt(Factory::InstanceElement(nullptr, instancer_name, "body", {}));
}

ElementDocument* Context::LoadDocument(const String& document_path) {
    // Plugins hear of the attempt before the file is read, so this call may be followed by no
    // OnDocumentLoad.
    notify_plugins(Plugin::EVT_DOCUMENT, [&](Plugin& plugin) { plugin.OnDocumentOpen(this, document_path); });
    String content, reason;
    if (!platform::read_regular_file(document_path, MaxSourceFileSize, content, reason)) {
        Log::Message(Log::LT_ERROR, "Could not read the document '%s': %s", document_path.c_str(), reason.c_str());
        return nullptr;
    }
    return LoadDocumentFromMemory(content, document_path);
}

namespace {

// Looks at the given nodes only, not below them, and returns the first match. The pointer points
// into the vector, which has to outlive it.
const MarkupNode* find_child(const std::vector<MarkupNode>& nodes, const char* tag) {
    for (const MarkupNode& node : nodes)
        if (node.tag == tag) return &node;
    return nullptr;
}

}  // namespace

// A document file: <rml> with <head> (title, <style>, <link type="text/rcss">)
// and <body>. Markup without those wrappers is taken as the body's content.
ElementDocument* Context::LoadDocumentFromMemory(const String& rml, const String& source_url) {
    // top, head and body all point into this vector, so it must stay unchanged until the markup
    // has been built.
    std::vector<MarkupNode> nodes = parse_markup(rml);
    const std::vector<MarkupNode>* top = &nodes;
    if (const MarkupNode* wrapper = find_child(nodes, "rml")) top = &wrapper->children;
    const MarkupNode* head = find_child(*top, "head");
    const MarkupNode* body = find_child(*top, "body");

    DocumentHeader header;
    header.source = source_url;
    String title;
    if (head) {
        for (const MarkupNode& node : head->children) {
            if (node.tag == "title" && !node.children.empty()) {
                // Only the first child's text is taken, and with several titles the last one that
                // has content wins.
                title = node.children[0].text;
            } else if (node.tag == "style") {
                DocumentHeader::Resource resource;
                resource.is_inline = true;
                for (const MarkupNode& text : node.children) resource.content += text.text;
                // Inline styles and linked sheets go into the same list, which keeps their order
                // in the head.
                header.rcss.push_back(std::move(resource));
            } else if (node.tag == "link") {
                auto type = node.attributes.find("type");
                auto href = node.attributes.find("href");
                // A style sheet link without an href is dropped, while a template link without one
                // still adds an entry, with an empty path.
                if (type != node.attributes.end() && type->second.Get<String>() == "text/rcss" &&
                    href != node.attributes.end()) {
                    DocumentHeader::Resource resource;
                    resource.path = href->second.Get<String>();
                    header.rcss.push_back(std::move(resource));
                } else if (type != node.attributes.end() && type->second.Get<String>() == "text/template") {
                    header.template_resources.push_back(href != node.attributes.end() ? href->second.Get<String>() : "");
                }
            } else if (node.tag == "script") {
                header.scripts.push_back({});
            }
        }
    }

    ElementPtr element = Factory::InstanceElement(nullptr, "body", "body", body ? body->attributes : ElementAttributes{});
    auto* document = dynamic_cast<ElementDocument*>(element.get());
    if (!document) {
        Log::Message(Log::LT_ERROR, "Context '%s': the instancer made no document", name.c_str());
        return nullptr;
    }
    // Header, title and content are all in place before Adopt, so plugins and Load listeners see
    // the finished document. The header is a local and lives only until this function returns.
    document->ProcessHeader(&header);
    document->SetTitle(title);
    // Without a body, a head means there is no content, and with neither the nodes themselves are
    // the content. So "<p>Hi</p>" alone gives a body holding that paragraph, while an rml with
    // just a head gives an empty body.
    build_markup(document, body ? body->children : (head ? std::vector<MarkupNode>{} : *top));
    return Adopt(std::move(element));
}

void Context::UnloadDocument(ElementDocument* document) {
    // Also stops a second unload of the same document: its context is null after the first, and
    // the object can still be read until the next Update.
    if (!document || document->context != this || document->GetParentNode() != root.get()) return;
    // Plugins and Unload listeners run while the document is still in the tree with its context
    // set; only then is it taken out.
    notify_plugins(Plugin::EVT_DOCUMENT, [&](Plugin& plugin) { plugin.OnDocumentUnload(document); });
    document->DispatchEvent(EventId::Unload, {});
    ElementPtr owned = root->RemoveChild(document);
    document->context = nullptr;
    // Released at the next update, so that a listener may close its own document.
    closed_documents.push_back(std::move(owned));
}

void Context::UnloadAllDocuments() {
    while (GetNumDocuments() > 0) UnloadDocument(GetDocument(0));
}

int Context::GetNumDocuments() const { return root->GetNumChildren(); }

ElementDocument* Context::GetDocument(int index) const { return dynamic_cast<ElementDocument*>(root->GetChild(index)); }

// With a duplicated id the document lowest in the stack is found.
ElementDocument* Context::GetDocument(const String& id) const {
    for (int i = 0; i < GetNumDocuments(); ++i)
        if (GetDocument(i)->GetId() == id) return GetDocument(i);
    return nullptr;
}

Element* Context::GetFocusElement() const {
    // The handle expires with its element, so a destroyed element reads as no focus instead of a
    // dangling pointer.
    auto alive = focus.lock();
    return alive ? *alive : nullptr;
}

bool Context::Update() {
    // Pointers to documents unloaded since the last update become invalid here. A listener running
    // on such a document must therefore not call Update.
    closed_documents.clear();
    for (int i = 0; i < GetNumDocuments(); ++i) GetDocument(i)->UpdateDocument();
    StepScrollAnimations();
    // Boxes that moved under a still pointer take the hover from it, as if
    // it had moved.
    if (mouse_inside) UpdateHover(0);
    return true;
}


// Returns true when the focus is where the caller asked for it, including when it already was.
// Null clears the focus. The checks come before the comparison with the old element, so asking
// again for a focused element that has since been hidden gives false and leaves the focus alone.
bool Context::SetFocus(Element* element) {
    Element* old = GetFocusElement();
    if (element) {
        if (!root->IsAncestorOf(element)) return false;
        if (element->GetPropertyKeyword(PropertyId::Focus) == static_cast<int>(Style::Focus::None)) return false;
        if (!element->IsVisibleInTree()) return false;
        if (element == old) return true;
    } else if (!old) {
        return true;
    }
    // Taken before Blur is sent, since a listener may destroy the element and the raw pointer
    // could then no longer be asked for its observer.
    std::weak_ptr<Element* const> wanted = element ? element->GetObserver() : std::weak_ptr<Element* const>();
    // Cleared before Blur, so that a focus found afterwards can only have been set by a listener.
    focus.reset();
    if (old) {
        old->SetPseudoClass("focus", false);
        old->DispatchEvent(EventId::Blur, {});
    }
    // A blur listener may have moved focus itself or destroyed the element.
    if (GetFocusElement()) return GetFocusElement() == element;
    auto alive = wanted.lock();
    // Two cases end here: a null request, which has succeeded, and an element destroyed by a Blur
    // listener, which has not.
    if (!alive) return !element;
    focus = wanted;
    (*alive)->SetPseudoClass("focus", true);
    (*alive)->DispatchEvent(EventId::Focus, {});
    return true;
}

void Context::OnElementDetach(Element* element) {
    Element* current = GetFocusElement();
    // Removing an ancestor takes the focus away as well. The state is dropped quietly: no Blur is
    // sent.
    if (current && (current == element || element->IsAncestorOf(current))) {
        current->SetPseudoClass("focus", false);
        focus.reset();
    }
}

void Context::MoveDocument(ElementDocument* document, bool to_front) {
    if (document->GetParentNode() != root.get()) return;
    Element* first = root->GetChild(0);
    // Already in place, so the child list is not touched.
    if (to_front ? root->GetChild(GetNumDocuments() - 1) == document : first == document) return;
    // Moved without the detach bookkeeping: focus stays where it is.
    auto& children = root->children;
    auto it = std::find_if(children.begin(), children.end(), [&](const ElementPtr& c) { return c.get() == document; });
    // The local holds the document while the list is without it. The insert position is worked out
    // after the erase, which invalidates earlier iterators.
    ElementPtr owned = std::move(*it);
    children.erase(it);
    // The root's non-DOM children sit at the end of the list and have to stay there. With three
    // documents and one such child, the front is just before the last entry.
    children.insert(to_front ? children.end() - root->num_non_dom_children : children.begin(), std::move(owned));
}

// Never null: the focused element, else the topmost visible document, else the root.
Element* Context::KeyTarget() const {
    if (Element* element = GetFocusElement()) return element;
    for (int i = GetNumDocuments() - 1; i >= 0; --i)
        if (GetDocument(i)->IsVisible()) return GetDocument(i);
    return root.get();
}

bool Context::DispatchKey(EventId id, Input::KeyIdentifier key, int modifiers) {
    Dictionary parameters = {
        {"key_identifier", static_cast<int>(key)},
        {"ctrl_key", (modifiers & Input::KM_CTRL) ? 1 : 0},
        {"shift_key", (modifiers & Input::KM_SHIFT) ? 1 : 0},
        {"alt_key", (modifiers & Input::KM_ALT) ? 1 : 0},
        {"meta_key", (modifiers & Input::KM_META) ? 1 : 0},
        {"caps_lock_key", (modifiers & Input::KM_CAPSLOCK) ? 1 : 0},
        {"num_lock_key", (modifiers & Input::KM_NUMLOCK) ? 1 : 0},
    };
    return KeyTarget()->DispatchEvent(id, parameters);
}

bool Context::ProcessKeyDown(Input::KeyIdentifier key, int key_modifier_state) {
    // An open list takes Escape wherever the focus is, as it takes a press
    // outside it: the key goes no further.
    const bool closes_list = key == Input::KI_ESCAPE || (key != Input::KI_UNKNOWN && key == list_close_key);
    // False tells the caller that the key was used; no Keydown is sent for it.
    if (closes_list && close_open_list(this)) return false;
    bool propagating = DispatchKey(EventId::Keydown, key, key_modifier_state);
    // Tab moves the focus only if no listener stopped the key. When there is nowhere to go, the
    // key is reported as unused.
    if (propagating && key == Input::KI_TAB && TabFocus((key_modifier_state & Input::KM_SHIFT) != 0)) return false;
    // Return that nothing consumed presses the focused element, as a click
    // would; a focused document is not pressed.
    if (propagating && (key == Input::KI_RETURN || key == Input::KI_NUMPADENTER)) {
        // Asked again after the Keydown, whose listeners may have moved the focus.
        Element* focus = GetFocusElement();
        if (focus && focus != focus->GetOwnerDocument()) focus->DispatchEvent(EventId::Click, {});
    }
    return propagating;
}

bool Context::ProcessKeyUp(Input::KeyIdentifier key, int key_modifier_state) {
    return DispatchKey(EventId::Keyup, key, key_modifier_state);
}

bool Context::ProcessTextInput(const String& text) {
    return KeyTarget()->DispatchEvent(EventId::Textinput, {{"text", text}});
}

// Moves focus to the next (or previous) element with tab-index auto in
// document order, wrapping at the ends; true when focus moved.
bool Context::TabFocus(bool backwards) {
    Element* current = GetFocusElement();
    ElementDocument* document = current ? current->GetOwnerDocument() : nullptr;
    if (!document) {
        // With nothing focused, the topmost visible document is searched. The root as target means
        // no document is visible.
        Element* target = KeyTarget();
        document = target == root.get() ? nullptr : target->GetOwnerDocument();
    }
    if (!document) return false;
    std::vector<Element*> order;
    // A stack in place of recursion. Children are pushed last to first, so the first one is popped
    // next and the order is that of the document.
    std::vector<Element*> pending{document};
    while (!pending.empty()) {
        Element* e = pending.back();
        pending.pop_back();
        // Skips the whole subtree, as its children are never pushed.
        if (!e->IsVisible()) continue;
        if (e->GetPropertyKeyword(PropertyId::TabIndex) == static_cast<int>(Style::TabIndex::Auto)) order.push_back(e);
        for (int i = e->GetNumChildren() - 1; i >= 0; --i) pending.push_back(e->GetChild(i));
    }
    if (order.empty()) return false;
    auto it = std::find(order.begin(), order.end(), current);
    size_t count = order.size();
    // Without a current element, start is chosen so that the first step lands on an end: with
    // three entries, forwards starts at 2 and steps to 0, backwards starts at 0 and steps to 2.
    size_t start = it == order.end() ? (backwards ? 0 : count - 1) : static_cast<size_t>(it - order.begin());
    for (size_t step = 1; step <= count; ++step) {
        // The count is added before subtracting because size_t cannot go below zero: from 0, one
        // step back of three is (0 + 3 - 1) % 3 = 2.
        size_t index = backwards ? (start + count - step % count) % count : (start + step) % count;
        // A full lap is over and the other candidates have refused the focus.
        if (order[index] == current) break;
        if (order[index]->Focus()) return true;
    }
    return false;
}

}  // namespace Rml
