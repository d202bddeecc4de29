/*
 * Keeps a registry of UI contexts, where each record ties an Rml document to a store that owns the
 * elements and styles made for it. A thread opens one context at a time, which locks that record,
 * and then creates, queues and destroys resources through thread-local state. Queued element
 * updates and texts wait until process_updates runs on the open context. A context's document,
 * autofocus element and capture flags are reached under the registry's own mutex and need no open
 * context. Misuse, such as opening a second context before closing the first, ends in
 * context_error. The base style sheet is also built here and combined into documents as they load.
 */
#include "zrvui/ui_context.h"
#include "zrvui/ui_driver.h"

#include <algorithm>
#include <cstring>
#include <cstdio>
#include <mutex>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "guestos/error_handling.h"
#include "platform/files.h"
#include "rml/core.h"
#include "zrvui/document.h"
#include "zrvui/element.h"
#include "zrvui/menus/settings_modal.h"
#include "zrvui/program_config.h"
#include "zrvui/slot_map.h"
#include "zrvui/ui_engine.h"

namespace zrvui {

namespace {

// Marks an id as an element's. process_updates tests it with id >> 30 == 1 before it casts a
// stored Style to Element.
constexpr uint32_t element_bit = 1u << 30;

// Holds the target's id rather than a pointer, so an element destroyed before the text is applied
// is simply skipped.
struct QueuedText {
    std::string text;
    ResourceId id;
};

struct Context {
    explicit Context(Rml::ElementDocument* document) : document(document), root(ResourceId{0}, document) {}

    // Held from open() to close(), so one thread at a time works on the store and the queues.
    std::mutex mutex;
    SlotMap<std::unique_ptr<Style>> resources;
    Rml::ElementDocument* document;
    Document root;
    // Not owned. Guarded by the registry's mutex, not this record's, as are the two capture flags
    // below, so they can be read while another thread has the context open.
    Element* autofocus_element = nullptr;
    // Not owned: the store holds the elements, and forget_element drops an entry before its
    // element is destroyed.
    std::vector<Element*> loose_elements;
    // A set, so an element queued several times between two process_updates calls gets one update
    // event.
    std::unordered_set<uint32_t> to_update;
    std::vector<QueuedText> to_set_text;
    bool captures_input = true;
    bool captures_mouse = true;
};

struct ContextRegistry {
    std::recursive_mutex mutex;
    SlotMap<Context> contexts;
    std::unordered_map<Rml::ElementDocument*, ContextId> documents;
    std::shared_ptr<Rml::StyleSheetContainer> style_sheet;
};

ContextRegistry& registry() {
    static ContextRegistry instance;
    return instance;
}

InitializeBaseRcssPlugin base_rcss_plugin;

// These two are set and cleared together. They belong to the thread, so what is open on one thread
// says nothing about another.
thread_local ContextId current_context_id = ContextId::null();
thread_local Context* current_context = nullptr;

// The record of an id under the registry's mutex; records never move.
Context* find_context(ContextId id) {
    ContextRegistry& r = registry();
    std::lock_guard lock(r.mutex);
    return r.contexts.get(id.slot_id);
}

// The open record when it is this id's; the error for none open or another.
Context* require_open(ContextId id, uint32_t none_open, uint32_t other_open) {
    if (current_context == nullptr) context_error(id, none_open);
    if (current_context_id != id) context_error(id, other_open);
    return current_context;
}

// The codes at the call sites are indexes into this table, so a new message goes at the end, or
// the callers' numbers must change too. For example, destroy_resource passes 16 for an id that is
// not in the store, and 20 is the general internal error.
const char* error_message(uint32_t code) {
    static const char* const messages[] = {
        "Attempted to open a UI context without closing another UI context",
        "Attempted to open an invalid UI context",
        "Attempted to close a UI context without one being open",
        "Attempted to close a different UI context than the one that's open",
        "Attempted to destroy an invalid UI element",
        "Attempted to get the current UI context with no UI context open",
        "Attempted to create a UI resource with no open UI context",
        "Attempted to create a UI resource in a different UI context than the one that's open",
        "Attempted to update a UI element with no open UI context",
        "Attempted to update a UI element in a different UI context than the one that's open",
        "Attempted to set the text of a UI element with no open UI context",
        "Attempted to set the text of a UI element in a different UI context than the one that's open",
        "Attempted to get a UI resource with no open UI context",
        "Failed to get a UI resource from the current open UI context",
        "Attempted to destroy a UI resource with no open UI context",
        "Attempted to destroy a UI resource in a different UI context than the one that's open",
        "Attempted to destroy a UI resource that doesn't exist in the current context",
        "Attempted to get the document of an invalid UI context",
        "Attempted to get the autofocus element of an invalid UI context",
        "Attempted to set the autofocus element of an invalid UI context",
        "Internal error in UI context",
    };
    return code < std::size(messages) ? messages[code] : "Unknown UI context error";
}

// Unregisters an element that is being destroyed from everything in its
// context that points to it without owning it, so that neither clearing nor
// showing the context can reach it afterwards.
void forget_element(Context& record, Element* element) {
    record.root.clear_element_references(element);
    std::erase(record.loose_elements, element);
    std::lock_guard lock(registry().mutex);
    if (record.autofocus_element == element) record.autofocus_element = nullptr;
}

// Null when the text holds no rule at all.
std::shared_ptr<Rml::StyleSheetContainer> parse_sheet(const std::string& text, const std::string& source_url) {
    auto sheet = std::make_shared<Rml::StyleSheetContainer>();
    Rml::StreamMemory stream(text);
    stream.SetSourceURL(source_url);
    return sheet->LoadStyleSheetContainer(&stream) ? sheet : nullptr;
}

}  // namespace

// Callers go straight on to use the pointer they have just found to be null, so they depend on
// this not returning.
void context_error(ContextId, uint32_t code) {
    std::string text = std::string("Fatal error in mod - ") + error_message(code) + ".";
    fatal_message_box(text);
    guestos::error_handling::quick_exit("zrvui/src/core/ui_context", __LINE__, "context_error", 1);
}

ContextId create_context() {
    Rml::ElementDocument* document = create_document();
    if (document == nullptr) context_error(ContextId::null(), 20);
    // The document has to be registered first, since open() looks the record up by id.
    ContextId id = register_document(document);
    id.open();
    Rml::DocumentHeader header;
    header.source = get_asset_path("").string();
    document->ProcessHeader(&header);
    // Closed before the UI mutex is taken: draw_hook holds that mutex while it opens contexts, so
    // taking the two in the opposite order here could deadlock.
    id.close();
    std::lock_guard lock(ui_mutex());
    document->Hide();
    return id;
}

ContextId register_document(Rml::ElementDocument* document) {
    ContextRegistry& r = registry();
    std::lock_guard lock(r.mutex);
    ContextId id{r.contexts.insert(document)};
    Context* record = r.contexts.get(id.slot_id);
    // The slot is reserved empty because the wrapper needs its id at construction. This id does
    // not go through create_resource_id and so lacks the element bit, which is why process_updates
    // compares against the root's id before it tests the bit.
    ResourceId root_id{record->resources.insert(nullptr)};
    record->root.set_resource_id(root_id);
    record->resources.get(root_id.id)->reset(new Element(root_id, document));
    r.documents[document] = id;
    return id;
}

// Blocks while another thread has this context open. It is not reentrant: a thread that already
// has a context open, even this one, fails with code 0. The registry's lock is released inside
// find_context before the record's lock is taken.
void ContextId::open() const {
    if (current_context != nullptr) context_error(*this, 0);
    Context* record = find_context(*this);
    if (record == nullptr) context_error(*this, 1);
    record->mutex.lock();
    current_context = record;
    current_context_id = *this;
}

void ContextId::close() const {
    if (current_context == nullptr) context_error(*this, 2);
    if (current_context_id != *this) context_error(*this, 3);
    current_context->mutex.unlock();
    current_context = nullptr;
    current_context_id = ContextId::null();
}

// Returns true when this call did the opening, and so the caller has to close. With a different
// context open it fails in open() rather than switching.
bool ContextId::open_if_not_already() const {
    if (current_context != nullptr && current_context_id == *this) return false;
    open();
    return true;
}

ContextId get_current_context() {
    if (current_context == nullptr) context_error(ContextId::null(), 5);
    return current_context_id;
}

// Returns the id so that the caller can reopen the context later, or null when none was open.
ContextId try_close_current_context() {
    if (current_context == nullptr) return ContextId::null();
    ContextId id = current_context_id;
    id.close();
    return id;
}

// An unregistered document gives the null id, not an error.
ContextId get_context_from_document(Rml::ElementDocument* document) {
    ContextRegistry& r = registry();
    std::lock_guard lock(r.mutex);
    auto it = r.documents.find(document);
    return it == r.documents.end() ? ContextId::null() : it->second;
}

bool ContextId::exists() const {
    return find_context(*this) != nullptr;
}

Rml::ElementDocument* ContextId::get_rml_document() const {
    Context* record = find_context(*this);
    if (record == nullptr) context_error(*this, 17);
    return record->document;
}

Document* ContextId::get_root_element() const {
    Context* record = find_context(*this);
    if (record == nullptr) context_error(*this, 17);
    return &record->root;
}

Element* ContextId::get_last_focused_element() const {
    Document* root = get_root_element();
    std::lock_guard lock(registry().mutex);
    return root->last_focused_element;
}

// Needs no open context. forget_element resets the pointer under the same mutex when the element
// is destroyed.
void ContextId::set_autofocus_element(Element* element) const {
    std::lock_guard lock(registry().mutex);
    Context* record = registry().contexts.get(slot_id);
    if (record == nullptr) context_error(*this, 19);
    record->autofocus_element = element;
}

Element* ContextId::get_autofocus_element() const {
    std::lock_guard lock(registry().mutex);
    Context* record = registry().contexts.get(slot_id);
    if (record == nullptr) context_error(*this, 18);
    return record->autofocus_element;
}

// An id with no record counts as not capturing, where the document and autofocus getters treat it
// as fatal.
bool ContextId::captures_input() const {
    std::lock_guard lock(registry().mutex);
    Context* record = registry().contexts.get(slot_id);
    return record != nullptr && record->captures_input;
}

bool ContextId::captures_mouse() const {
    std::lock_guard lock(registry().mutex);
    Context* record = registry().contexts.get(slot_id);
    return record != nullptr && record->captures_mouse;
}

// Silently does nothing for an id with no record.
void ContextId::set_captures_input(bool captures) const {
    std::lock_guard lock(registry().mutex);
    if (Context* record = registry().contexts.get(slot_id)) record->captures_input = captures;
}

void ContextId::set_captures_mouse(bool captures) const {
    std::lock_guard lock(registry().mutex);
    if (Context* record = registry().contexts.get(slot_id)) record->captures_mouse = captures;
}

// Reserves an empty slot; add_resource fills it afterwards, and until then lookups have to cope
// with a null entry. A key of 5 stays 5 for a style and becomes 0x40000005 for an element.
ResourceId ContextId::create_resource_id(bool is_element) const {
    Context* record = require_open(*this, 6, 7);
    uint32_t key = record->resources.insert(nullptr);
    return ResourceId{is_element ? (key & 0x3FFFFFFFu) | element_bit : key};
}

Style* ContextId::add_resource(ResourceId id, std::unique_ptr<Style> resource) const {
    Context* record = require_open(*this, 6, 7);
    std::unique_ptr<Style>* slot = record->resources.get(id.id);
    // An id that is not in this store is a caller's error: the resource
    // would have no owner.
    if (slot == nullptr) context_error(*this, 20);
    // Read before the move, which leaves resource null.
    bool is_element = resource->is_element();
    *slot = std::move(resource);
    Style* stored = slot->get();
    if (is_element) {
        auto* element = static_cast<Element*>(stored);
        // The string id joins the type name and the decimal id, so type "div" with id 0x40000005
        // gives "div-1073741829". get_focused_element finds elements by this string.
        element->set_id(std::string(element->get_type_name()) + "-" + std::to_string(id.id));
        // A new element gets its first update event without anyone having to queue it.
        record->to_update.insert(id.id);
    }
    return stored;
}

Style* ContextId::create_style() const {
    ResourceId id = create_resource_id(false);
    return add_resource(id, std::make_unique<Style>(id));
}

void ContextId::add_loose_element(Element* element) const {
    Context* record = require_open(*this, 6, 7);
    record->loose_elements.push_back(element);
}

void ContextId::destroy_resource(ResourceId id) const {
    Context* record = require_open(*this, 14, 15);
    // The slot leaves the store before the resource is destroyed, so code that runs during
    // destruction no longer finds this id. A slot that was reserved but not filled is taken here
    // as well, and holds null.
    std::optional<std::unique_ptr<Style>> taken = record->resources.take(id.id);
    if (!taken) context_error(*this, 16);
    // Must come before the reset, while the element's address is still that of a live object.
    if (*taken && (*taken)->is_element()) forget_element(*record, static_cast<Element*>(taken->get()));
    taken->reset();
}

// The context must be open, as destroy_resource checks. The element pointer is dangling once this
// returns.
void ContextId::destroy_element(Element* element) const {
    Document* root = get_root_element();
    root->clear_element_references(element);
    destroy_resource(element->get_resource_id());
}

void ContextId::clear_children() const {
    Context* record = require_open(*this, 14, 15);
    record->root.clear_children();
    // Destroying one takes it off the list.
    while (!record->loose_elements.empty()) destroy_resource(record->loose_elements.front()->get_resource_id());
}

Element* ContextId::get_focused_element() const {
    Context* record = require_open(*this, 6, 7);
    Rml::ElementDocument* document = get_rml_document();
    Rml::Context* engine = document != nullptr ? document->GetContext() : nullptr;
    Rml::Element* focused = engine != nullptr ? engine->GetFocusElement() : nullptr;
    // Wrappers carry no id: an element without one (the body itself) names
    // no element of the store.
    if (focused == nullptr || focused->GetId().empty()) return nullptr;
    Element* found = nullptr;
    // for_each visits the remaining slots even after a match, so the test on found keeps the first
    // one.
    record->resources.for_each([&](uint32_t, std::unique_ptr<Style>& resource) {
        if (found != nullptr || !resource || !resource->is_element()) return;
        auto* element = static_cast<Element*>(resource.get());
        if (element->get_id() == focused->GetId()) found = element;
    });
    return found;
}

// The thread's open context is closed before the target is opened, as open() refuses a second one.
// Switching to the context that is already open therefore works too.
ContextSwitch::ContextSwitch(ContextId target) : previous(try_close_current_context()), target(target) {
    target.open();
}

// Closes in the reverse order. The previous context was unlocked for the whole switch, so other
// threads may have changed it. The target must still be the open context here, or close() fails.
ContextSwitch::~ContextSwitch() {
    target.close();
    if (!(previous == ContextId::null())) previous.open();
}

// The root is accepted without a lookup in the store; other ids must be present or the call fails
// with code 9.
void ContextId::queue_element_update(ResourceId id) const {
    if (current_context == nullptr) context_error(*this, 8);
    if (current_context_id != *this ||
        (id != root_resource_id && current_context->resources.get(id.id) == nullptr))
        context_error(*this, 9);
    current_context->to_update.insert(id.id);
}

void ContextId::queue_set_text(Element* element, std::string&& text) const {
    Context* record = require_open(*this, 10, 11);
    record->to_set_text.push_back({std::move(text), element->get_resource_id()});
}

// Runs the updates first and the texts second, so a text queued by an update handler is applied in
// this same call. An update queued by a handler waits for the next call. draw_hook calls this for
// each shown context before the engine's own update and render.
void ContextId::process_updates() const {
    if (current_context == nullptr || current_context_id != *this) context_error(*this, 20);
    Context* record = current_context;
    // Handlers may queue more updates, and inserting into the set being iterated could invalidate
    // its iterators. The clear afterwards is needed because a moved-from container has unspecified
    // contents.
    std::unordered_set<uint32_t> updates = std::move(record->to_update);
    record->to_update.clear();
    const Event update = Event::update();
    for (uint32_t id : updates) {
        Element* target = nullptr;
        if (ResourceId{id} == record->root.get_resource_id()) {
            target = &record->root;
        } else if ((id >> 30) == 1) {
            // The element may have been destroyed since it was queued, by an earlier handler in
            // this loop for instance.
            std::unique_ptr<Style>* resource = record->resources.get(id);
            if (resource == nullptr || !*resource) continue;
            target = static_cast<Element*>(resource->get());
        } else {
            continue;
        }
        target->handle_event(update);
    }
    std::vector<QueuedText> texts = std::move(record->to_set_text);
    record->to_set_text.clear();
    // Applied in queue order, so the last of several texts for one element is the one that stays.
    for (QueuedText& entry : texts) {
        std::unique_ptr<Style>* resource = record->resources.get(entry.id.id);
        if (resource == nullptr || !*resource || !(*resource)->is_element()) continue;
        auto* element = static_cast<Element*>(resource->get());
        // Done before SetInnerRML, which replaces the content these children belong to.
        element->destroy_text_children();
        element->get_rml_element()->SetInnerRML(entry.text);
    }
}

// The calling thread must have no context open, or it would lock a record's mutex that it already
// holds.
void destroy_all_contexts() {
    hide_all_contexts();
    ContextRegistry& r = registry();
    // A thread with a context open takes its record's lock before the
    // registry's; so the records are cleared without the registry's lock
    // held, each as soon as no other thread has it open.
    std::vector<std::pair<ContextId, Context*>> records;
    {
        std::lock_guard lock(r.mutex);
        r.contexts.for_each([&](uint32_t key, Context& record) { records.push_back({ContextId{key}, &record}); });
    }
    for (auto& [id, record] : records) {
        std::lock_guard record_lock(record->mutex);
        // Set by hand because open() would lock the record's mutex a second time. Without these
        // two, clear_children and destroy_resource would find no open context.
        current_context = record;
        current_context_id = id;
        id.clear_children();
        // What is left (elements made without a parent, bare styles, the
        // root's wrapper) goes while the context is still open, since an
        // element's destructor destroys its children through it.
        std::vector<uint32_t> keys;
        record->resources.for_each([&](uint32_t key, std::unique_ptr<Style>&) { keys.push_back(key); });
        for (uint32_t key : keys)
            if (record->resources.get(key) != nullptr) id.destroy_resource(ResourceId{key});
        current_context = nullptr;
        current_context_id = ContextId::null();
    }
    {
        std::lock_guard lock(r.mutex);
        r.contexts.clear();
        r.documents.clear();
    }
    // The settings' modal lived in one of them.
    config::release_modal();
}

// For ids that must resolve: no open context, an unknown id and a reserved but empty slot are each
// fatal. find_resource returns null in the same cases.
Style* get_resource(ResourceId id) {
    if (current_context == nullptr) context_error(ContextId::null(), 12);
    std::unique_ptr<Style>* resource = current_context->resources.get(id.id);
    if (resource == nullptr || !*resource) context_error(current_context_id, 13);
    return resource->get();
}

Style* find_resource(ResourceId id) {
    if (current_context == nullptr) return nullptr;
    std::unique_ptr<Style>* resource = current_context->resources.get(id.id);
    return resource != nullptr ? resource->get() : nullptr;
}

Style* ResourceId::get() const { return get_resource(*this); }

void load_style_sheets(const std::filesystem::path& path) {
    ContextRegistry& r = registry();
    r.style_sheet = parse_sheet(create_base_style_sheet(), "zrvui base styles");
    // Keeps the pointer non-null, so the merge below has a container to merge into.
    if (!r.style_sheet) r.style_sheet = std::make_shared<Rml::StyleSheetContainer>();
    // A missing or broken file leaves the documents with the base sheet.
    std::string content, reason;
    if (!platform::read_regular_file(path, Rml::MaxSourceFileSize, content, reason)) {
        std::printf("Could not read the style sheet \"%s\" (%s); the UI uses its base styles only\n",
                    path.string().c_str(), reason.c_str());
    } else {
        auto sheet = parse_sheet(content, path.filename().string());
        if (!sheet) {
            std::printf("The style sheet \"%s\" holds no rule that parses; the UI uses its base styles only\n",
                        path.string().c_str());
        } else {
            r.style_sheet->MergeStyleSheetContainer(*sheet);
        }
    }
    // Registered once the sheet is ready, because OnDocumentLoad reads it. init_hook loads the
    // sheets before it builds the menus.
    Rml::RegisterPlugin(&base_rcss_plugin);
}

int InitializeBaseRcssPlugin::GetEventClasses() { return Rml::Plugin::EVT_DOCUMENT; }

void InitializeBaseRcssPlugin::OnDocumentLoad(Rml::ElementDocument* document) {
    const std::shared_ptr<Rml::StyleSheetContainer>& base = registry().style_sheet;
    if (!base) return;
    if (const auto& own = document->GetStyleSheetContainer()) {
        // Combining produces a new container, so the shared base sheet is not altered by a
        // document's own rules. A document without a sheet gets the base combined with an empty
        // one, which amounts to its own copy.
        document->SetStyleSheetContainer(own->CombineStyleSheetContainer(*base));
    } else {
        document->SetStyleSheetContainer(base->CombineStyleSheetContainer(Rml::StyleSheetContainer()));
    }
}

}  // namespace zrvui
