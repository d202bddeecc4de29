/*
 * Creates and finds the engine context named "main" and opens documents in it, with ui_mutex held
 * around each engine call. It also remembers the primary font's file and family for later readers.
 */
#include "zrvui/ui_engine.h"

#include "rml/core.h"
#include "zrvui/menu_actions.h"

namespace zrvui {

namespace {
std::string primary_font_file;
std::string primary_font_family;
}  // namespace

// Recursive, so a thread that already holds the lock can still call the functions below, which
// take it again.
std::recursive_mutex& ui_mutex() {
    static std::recursive_mutex mutex;
    return mutex;
}

Rml::Context* create_engine_context(Rml::Vector2i dimensions) {
    std::lock_guard lock(ui_mutex());
    Rml::Context* context = Rml::CreateContext("main", dimensions);
    // The menus' Back closes an open list first, as Escape does.
    if (context != nullptr)
        for (const auto& [key, mapping] : menu_action_mappings)
            if (mapping.action == MenuAction::Back) context->SetListCloseKey(Rml::Input::KeyIdentifier(key));
    return context;
}

Rml::Context* get_engine_context() {
    std::lock_guard lock(ui_mutex());
    return Rml::GetContext("main");
}

Rml::ElementDocument* create_document() {
    std::lock_guard lock(ui_mutex());
    Rml::Context* context = Rml::GetContext("main");
    return context != nullptr ? context->CreateDocument("body") : nullptr;
}

// Register the font before create_base_style_sheet first runs: that text is built once and keeps
// the family found then.
void register_primary_font(const std::string& font_file, const std::string& family) {
    primary_font_file = font_file;
    primary_font_family = family;
}

const std::string& get_primary_font_file() { return primary_font_file; }

const std::string& get_primary_font_family() { return primary_font_family; }

}  // namespace zrvui
