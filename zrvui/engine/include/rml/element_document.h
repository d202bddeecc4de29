#pragma once
// A document: the root element of one loaded or created page, with its
// style sheet and its place among the context's documents.
#include "rml/element.h"
#include "rml/style_sheet.h"

namespace Rml {

enum class ModalFlag { None, Modal, Keep };
// Where focus goes when a document is shown: nowhere new, the document,
// unchanged, or the element with the "autofocus" attribute (else the document).
enum class FocusFlag { None, Document, Keep, Auto };

struct DocumentHeader {
    struct Resource {
        String path;     // external resources: relative to the source
        String content;  // inline resources
        bool is_inline = false;
    };
    String source;
    StringList template_resources;
    std::vector<Resource> rcss;
    std::vector<Resource> scripts;
};

class ElementDocument : public Element {
public:
    explicit ElementDocument(const String& tag = "body");
    ~ElementDocument() override;

    // Sets the source URL and loads the listed style sheets into the
    // document's container. Templates and scripts are not supported.
    void ProcessHeader(const DocumentHeader* header);
    const String& GetSourceURL() const { return source_url; }
    void SetSourceURL(const String& url) { source_url = url; }
    // A path relative to the source URL's folder (absolute paths unchanged).
    String ResolvePath(const String& path) const;

    const String& GetTitle() const { return title; }
    void SetTitle(const String& new_title) { title = new_title; }

    const std::shared_ptr<StyleSheetContainer>& GetStyleSheetContainer() const { return style_sheet; }
    void SetStyleSheetContainer(std::shared_ptr<StyleSheetContainer> sheet);

    void Show(ModalFlag modal = ModalFlag::None, FocusFlag focus = FocusFlag::Auto);
    // Visibility hidden, a hide event, and focus taken out of the document.
    void Hide();
    // Hides the document and has the context release it at its next update.
    void Close();
    void PullToFront();
    void PushToBack();
    bool IsModal() const { return modal; }

    ElementPtr CreateElement(const String& tag);
    ElementPtr CreateTextNode(const String& text);

    // Runs the cascade for whatever changed since the last update, then the
    // layout when anything it depends on changed.
    void UpdateDocument();
    void DirtyLayout() { layout_dirty = true; }
    bool IsLayoutDirty() const { return layout_dirty; }
    // How many layouts this document has run (for tests and benchmarks).
    uint64_t GetLayoutCount() const { return layout_count; }
    // How many boxes those layouts laid out, a box kept for the same room
    // not counted again (for tests and benchmarks).
    uint64_t GetBoxLayoutCount() const { return box_layout_count; }
    // How many elements the cascades of its updates have looked at (for
    // tests and benchmarks).
    uint64_t GetStyleVisitCount() const { return style_visit_count; }
    // A number no other layout pass of any document had, for what is kept
    // until the next layout.
    uint64_t GetLayoutPass() const { return layout_pass; }

private:
    friend class Context;
    friend class Element;
    Context* context = nullptr;
    String source_url;
    String title;
    std::shared_ptr<StyleSheetContainer> style_sheet;
    bool modal = false;
    void CascadeDirty();
    bool layout_dirty = true;
    bool in_update = false;
    uint64_t layout_count = 0;
    uint64_t box_layout_count = 0;
    uint64_t style_visit_count = 0;
    uint64_t layout_pass = 0;
    uint64_t font_generation = 0;
};

}  // namespace Rml
