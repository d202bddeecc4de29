#pragma once
// Property parsers, the registry that names them, and the definitions of
// every property and shorthand the engine knows.
#include <map>

#include "rml/property_id.h"
#include "rml/types.h"

namespace Rml {

// Keyword name → value, as a definition gives it to the keyword parser.
using ParameterMap = std::unordered_map<String, int>;

class PropertyParser {
public:
    virtual ~PropertyParser() = default;
    // Fills property from value and answers true; leaves it unchanged and
    // answers false when the text is not a value of this kind.
    virtual bool ParseValue(Property& property, const String& value, const ParameterMap& parameters) const = 0;
};

// "#rgb", "#rgba", "#rrggbb", "#rrggbbaa", "rgb(r, g, b)", "rgba(r, g, b, a)"
// with 0-255 or percent channels and alpha 0-1, and the CSS colour names.
class PropertyParserColour : public PropertyParser {
public:
    bool ParseValue(Property& property, const String& value, const ParameterMap& parameters) const override;
};

// The CSS colour keywords the engine's colour parser knows, by lower-case name.
const std::unordered_map<String, Colourb>& CssColourNames();

struct PropertyDefinition {
    PropertyId id = PropertyId::Invalid;
    String name;
    bool inherited = false;
    Property default_value;
    // Parser names, tried in order, each with its keyword parameters.
    std::vector<std::pair<String, ParameterMap>> parsers;
};

struct ShorthandDefinition;

// One declaration after shorthand expansion.
using PropertyList = std::vector<std::pair<PropertyId, Property>>;

namespace StyleSheetSpecification {

// Registers a parser under a name; a name already taken is refused (false).
bool RegisterParser(const String& name, PropertyParser* parser);
// Puts a parser in place of the one registered under name, so that every
// property parsed by that name uses it from now on. Answers the previous
// parser (still owned by whoever registered it), or null when the name was
// free (the parser is then registered).
PropertyParser* ReplaceParser(const String& name, PropertyParser* parser);
PropertyParser* GetParser(const String& name);

const PropertyDefinition* GetProperty(PropertyId id);
const PropertyDefinition* GetProperty(const String& name);
PropertyId GetPropertyId(const String& name);
const String& GetPropertyName(PropertyId id);

// Parses "name: value" into one or more properties (shorthands expand);
// false for an unknown name or a value that does not parse.
bool ParsePropertyDeclaration(PropertyList& out, const String& name, const String& value);

}  // namespace StyleSheetSpecification

}  // namespace Rml
