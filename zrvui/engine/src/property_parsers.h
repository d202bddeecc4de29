#pragma once
// Engine-internal: the built-in parsers and the CSS colour names.
#include "rml/property_parser.h"

namespace Rml {

// Fills the registry with the built-in parsers (static objects).
void register_builtin_parsers(std::unordered_map<String, PropertyParser*>& registry);

}  // namespace Rml
