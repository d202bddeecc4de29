/*
 * Keeps one document's style and layout current and handles its header, visibility, focus and
 * place in the context. Changes are recorded as dirty marks, and UpdateDocument works them off:
 * first the style cascade, then layout if it is due, then a second cascade. Layout needs a
 * context, while the cascade runs without one. Loading a header swaps in a new style sheet
 * container and marks style dirty.
 */
#include <atomic>

#include "engine_state.h"
#include "font_engine.h"
#include "layout_engine.h"
#include "rml/context.h"
#include "platform/files.h"
#include "rml/core.h"

namespace Rml {

ElementDocument::ElementDocument(const String& tag) : Element(tag) { owner_document = this; }

ElementDocument::~ElementDocument() = default;

String ElementDocument::ResolvePath(const String& path) const {
    String joined;
    GetSystemInterface()->JoinPath(joined, source_url, path);
    return joined;
}

void ElementDocument::ProcessHeader(const DocumentHeader* header) {
    if (!header) return;
    source_url = header->source;
    // Only a warning: the style sheets of such a header are still loaded below.
    if (!header->template_resources.empty() || !header->scripts.empty())
        Log::Message(Log::LT_WARNING, "%s: templates and scripts are not supported; ignored", source_url.c_str());
    if (header->rcss.empty()) return;
    // Works on a copy, since the current container is held by shared_ptr and other holders must
    // not see it change while sheets are added.
    auto sheet = style_sheet ? std::make_shared<StyleSheetContainer>(*style_sheet) : std::make_shared<StyleSheetContainer>();
    for (const DocumentHeader::Resource& resource : header->rcss) {
        if (resource.is_inline) {
            // Inline rules are loaded under the document's own source, linked sheets under their
            // resolved path.
            sheet->LoadStyleSheetContainer(resource.content, source_url);
            continue;
        }
        String path = ResolvePath(resource.path);
        String content, reason;
        if (!platform::read_regular_file(path, MaxSourceFileSize, content, reason)) {
            Log::Message(Log::LT_ERROR, "%s: could not read the style sheet '%s': %s", source_url.c_str(), path.c_str(),
                         reason.c_str());
            // One unreadable sheet is skipped; the others in the header still load, in order.
            continue;
        }
        sheet->LoadStyleSheetContainer(content, path);
    }
    SetStyleSheetContainer(std::move(sheet));
}

void ElementDocument::SetStyleSheetContainer(std::shared_ptr<StyleSheetContainer> sheet) {
    style_sheet = std::move(sheet);
    DirtyStyle();
}

void ElementDocument::Show(ModalFlag modal_flag, FocusFlag focus_flag) {
    if (modal_flag != ModalFlag::Keep) modal = modal_flag == ModalFlag::Modal;
    SetProperty(PropertyId::Visibility, Property(static_cast<int>(Style::Visibility::Visible), Unit::KEYWORD));
    DispatchEvent(EventId::Show, {});
    switch (focus_flag) {
    case FocusFlag::None:
    case FocusFlag::Keep:
        break;
    case FocusFlag::Document:
        Focus();
        break;
    case FocusFlag::Auto: {
        Element* target = nullptr;
        // Depth-first walk with an explicit stack. Children are pushed last to first so they pop
        // in document order: for children A and B, B goes in first and A comes out first, so the
        // earliest autofocus element wins.
        std::vector<Element*> pending{this};
        while (!pending.empty() && !target) {
            Element* e = pending.back();
            pending.pop_back();
            if (e != this && e->HasAttribute("autofocus")) target = e;
            for (int i = e->GetNumChildren() - 1; i >= 0; --i) pending.push_back(e->GetChild(i));
        }
        // The document itself takes focus when nothing asks for it or the chosen element refuses
        // it.
        if (!target || !target->Focus()) Focus();
        break;
    }
    }
}

void ElementDocument::Hide() {
    SetProperty(PropertyId::Visibility, Property(static_cast<int>(Style::Visibility::Hidden), Unit::KEYWORD));
    // Brings style up to date before the event, so Hide listeners run after the hidden state has
    // gone through the cascade.
    UpdateDocument();
    DispatchEvent(EventId::Hide, {});
    if (context) {
        Element* focus = context->GetFocusElement();
        // Focus is dropped only if it lies in this document; focus held elsewhere stays.
        if (focus && (focus == this || IsAncestorOf(focus))) context->SetFocus(nullptr);
    }
}

void ElementDocument::Close() {
    if (context) context->UnloadDocument(this);
}

void ElementDocument::PullToFront() {
    if (context) context->MoveDocument(this, true);
}

void ElementDocument::PushToBack() {
    if (context) context->MoveDocument(this, false);
}

ElementPtr ElementDocument::CreateElement(const String& tag) { return Factory::InstanceElement(nullptr, tag, tag, {}); }

ElementPtr ElementDocument::CreateTextNode(const String& text) {
    ElementPtr element = Factory::InstanceElement(nullptr, "#text", "#text", {});
    if (auto* text_element = dynamic_cast<ElementText*>(element.get())) text_element->SetText(text);
    return element;
}

void ElementDocument::UpdateDocument() {
    // A nested call made while style or layout is running returns at once instead of starting a
    // second pass.
    if (in_update) return;
    in_update = true;
    CascadeDirty();
    // A changed font generation can alter text sizes, so it forces layout even when no element
    // asked for one.
    if (font_generation != fonts::generation()) {
        font_generation = fonts::generation();
        layout_dirty = true;
    }
    // Without a context layout_dirty stays set, and layout runs on the first update after one is
    // present.
    if (layout_dirty && context) {
        LayoutEngine engine(*this);
        engine.Run();
        box_layout_count += engine.BoxLayouts();
        // Style read during layout (new scroll bars) may have set it again.
        CascadeDirty();
        layout_dirty = false;
        ++layout_count;
        // Shared by all documents, so each pass gets its own rising number, starting at 1;
        // layout_count is per document.
        static std::atomic<uint64_t> passes{0};
        layout_pass = ++passes;
    }
    in_update = false;
}

// The cascade visits only what is dirty and the paths down to it: the
// children each element lists as dirty, not every child.
void ElementDocument::CascadeDirty() {
    std::vector<const Element*> pending{this};
    while (!pending.empty()) {
        const Element* e = pending.back();
        pending.pop_back();
        ++style_visit_count;
        // Must come before dirty_children is read: children that this call adds to the list are
        // then visited in the same walk, and parents are styled before their children.
        e->UpdateStyle();
        e->subtree_dirty = false;
        for (Element* child : e->dirty_children) {
            child->listed_dirty = false;
            pending.push_back(child);
        }
        e->dirty_children.clear();
    }
}

}  // namespace Rml
