#pragma once
// The UI's one engine context "main", the recursive UI mutex that guards
// every use of the engine, the primary font, and the documents made in it.
#include <mutex>
#include <string>

#include "rml/context.h"

namespace zrvui {

std::recursive_mutex& ui_mutex();

// Creates the engine context "main" (the engine must be initialised);
// null when it already exists.
Rml::Context* create_engine_context(Rml::Vector2i dimensions);
// The context "main", or null.
Rml::Context* get_engine_context();

// A new empty document made by the "body" instancer in "main"; null
// without the context.
Rml::ElementDocument* create_document();

void register_primary_font(const std::string& font_file, const std::string& family);
const std::string& get_primary_font_file();
const std::string& get_primary_font_family();

}  // namespace zrvui
