#pragma once
// UI contexts: one engine document each, with a root element and a store
// that owns every style and element made in it. A thread opens one context
// at a time; every misuse is a fatal context error that ends the program.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>

#include "rml/element_document.h"
#include "rml/plugin.h"
#include "zrvui/style.h"

namespace zrvui {

class Element;
class Document;

// A key of the registry's slot map; 0xFFFFFFFF is no context.
struct ContextId {
    uint32_t slot_id;

    static constexpr ContextId null() { return {0xFFFFFFFFu}; }
    bool operator==(const ContextId&) const = default;

    void open() const;
    void close() const;
    // False when it was already the thread's open context.
    bool open_if_not_already() const;

    // Queries on any context, from any thread.
    bool exists() const;
    Rml::ElementDocument* get_rml_document() const;
    Document* get_root_element() const;
    Element* get_last_focused_element() const;
    void set_autofocus_element(Element* element) const;
    Element* get_autofocus_element() const;
    // False (and no effect) for an id that does not resolve.
    bool captures_input() const;
    bool captures_mouse() const;
    void set_captures_input(bool captures) const;
    void set_captures_mouse(bool captures) const;

    // Resources; this context must be the one open on the calling thread.
    ResourceId create_resource_id(bool is_element) const;
    Style* add_resource(ResourceId id, std::unique_ptr<Style> resource) const;
    Style* create_style() const;
    void add_loose_element(Element* element) const;
    void destroy_resource(ResourceId id) const;
    void destroy_element(Element* element) const;
    void clear_children() const;
    Element* get_focused_element() const;
    void queue_element_update(ResourceId id) const;
    void queue_set_text(Element* element, std::string&& text) const;
    // Delivers the queued Update events, then applies the queued texts.
    void process_updates() const;

    // A new element of type T (constructed with its resource id first),
    // owned by this open context.
    template <typename T, typename... Args>
    T* create_element(Args&&... args) const {
        ResourceId id = create_resource_id(true);
        auto element = std::make_unique<T>(id, std::forward<Args>(args)...);
        T* raw = element.get();
        add_resource(id, std::move(element));
        return raw;
    }
};

// Opens target on this thread for the scope, closing the thread's open
// context first and opening it again afterwards.
class ContextSwitch {
public:
    explicit ContextSwitch(ContextId target);
    ~ContextSwitch();
    ContextSwitch(const ContextSwitch&) = delete;
    ContextSwitch& operator=(const ContextSwitch&) = delete;

private:
    ContextId previous;
    ContextId target;
};

// The root id of every context: index 0, generation 1, no element bit.
constexpr ResourceId root_resource_id{0x00100000u};

ContextId create_context();
ContextId register_document(Rml::ElementDocument* document);
ContextId get_current_context();
ContextId try_close_current_context();
ContextId get_context_from_document(Rml::ElementDocument* document);
void destroy_all_contexts();

Style* get_resource(ResourceId id);
// The same without the errors: null with no context open or an id that
// does not resolve (or names an empty entry) in the open context.
Style* find_resource(ResourceId id);

// The base sheet, then the file's rules; documents get them through the
// base-sheet plugin, which this registers.
void load_style_sheets(const std::filesystem::path& path);

// Shows the error as a fatal error of a mod, then ends the program.
[[noreturn]] void context_error(ContextId id, uint32_t code);

// Gives every document the engine creates or loads the base style sheet.
class InitializeBaseRcssPlugin : public Rml::Plugin {
public:
    int GetEventClasses() override;
    void OnDocumentLoad(Rml::ElementDocument* document) override;
};

}  // namespace zrvui
