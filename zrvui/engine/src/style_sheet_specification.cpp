// Every property the engine knows (name, inheritance, default, parsers),
// the shorthands that expand into them, and the parser registry.
#include <algorithm>
#include <mutex>

#include "property_parsers.h"
#include "rml/string_utilities.h"
#include "rml/system_interface.h"

namespace Rml {

namespace {

using P = PropertyId;

// Process-wide tables behind the functions below. definitions and ids are filled once, while
// spec() builds the object, and are read without a lock afterwards; parsers can be swapped at run
// time, so parser_mutex guards that map alone.
struct Specification {
    // Indexed by PropertyId and given its full size at once. It must not be resized later:
    // GetProperty() returns pointers into it, and parse_with() stores them in each parsed
    // Property.
    std::vector<PropertyDefinition> definitions{NumPropertyIds};
    std::unordered_map<String, PropertyId> ids;
    std::unordered_map<String, PropertyParser*> parsers;
    std::mutex parser_mutex;
};

// "none, block, inline" → none 0, block 1, inline 2; "normal=400" sets the value.
ParameterMap keywords(const char* list) {
    ParameterMap map;
    StringList names;
    StringUtilities::ExpandString(names, list, ',');
    int next = 0;
    for (const String& entry : names) {
        size_t eq = entry.find('=');
        if (eq != String::npos) {
            // An explicit value also sets where counting goes on: "a=5, b" gives a 5 and b 6.
            // std::stoi throws if no number follows the '='.
            next = std::stoi(entry.substr(eq + 1));
            map[StringUtilities::StripWhitespace(entry.substr(0, eq))] = next++;
        } else {
            map[entry] = next++;
        }
    }
    return map;
}

struct ParserUse {
    const char* parser;
    const char* keyword_list = "";
};

Specification& spec();

// Tries the definition's parsers in order; the registry is given while the
// property table is being built, otherwise the current one is looked up.
bool parse_with(const PropertyDefinition& definition, const String& value, Property& out,
                const std::unordered_map<String, PropertyParser*>* building = nullptr) {
    // The first parser that accepts the text wins, so the list order in define_all() is a
    // priority. A name with no registered parser is passed over, and so is a null one.
    for (const auto& [parser_name, parameters] : definition.parsers) {
        PropertyParser* parser = nullptr;
        if (building) {
            auto it = building->find(parser_name);
            parser = it == building->end() ? nullptr : it->second;
        } else {
            parser = StyleSheetSpecification::GetParser(parser_name);
        }
        // A fresh candidate for each attempt, so whatever a refusing parser wrote into it reaches
        // neither the next parser nor the caller.
        Property candidate;
        if (parser && parser->ParseValue(candidate, value, parameters)) {
            candidate.definition = &definition;
            out = std::move(candidate);
            return true;
        }
    }
    return false;
}

// Fills the table slot and the name index, then parses the default with the parsers just listed.
// The registry is passed in explicitly, because spec() is still initialising its static here and
// going through GetParser() would enter it again.
void define(Specification& s, PropertyId id, const char* name, bool inherited, const char* default_value,
            std::initializer_list<ParserUse> uses) {
    PropertyDefinition& d = s.definitions[static_cast<size_t>(id)];
    d.id = id;
    d.name = name;
    d.inherited = inherited;
    for (const ParserUse& use : uses) d.parsers.emplace_back(use.parser, keywords(use.keyword_list));
    s.ids[name] = id;
    if (!parse_with(d, default_value, d.default_value, &s.parsers)) {
        // A default that no parser accepts is kept as plain text, so that the property still has a
        // value and a definition.
        d.default_value = Property(String(default_value), Unit::STRING);
        d.default_value.definition = &d;
    }
}

// Each keyword's number is its place in the list unless given with '=': for display, none is 0,
// block 1 and inline 2. Inserting a name in the middle shifts all that follow, so code that relies
// on the numbers must change with it.
void define_all(Specification& s) {
    const ParserUse auto_length[] = {{"keyword", "auto"}, {"length_percent"}};
    auto length_auto = [&](P id, const char* name, const char* def) {
        define(s, id, name, false, def, {auto_length[0], auto_length[1]});
    };
    auto length = [&](P id, const char* name, const char* def) { define(s, id, name, false, def, {{"length"}}); };
    auto length_percent = [&](P id, const char* name, const char* def) {
        define(s, id, name, false, def, {{"length_percent"}});
    };
    auto colour = [&](P id, const char* name, bool inherited, const char* def) {
        define(s, id, name, inherited, def, {{"color"}});
    };

    // The six table kinds reach the engine only through mods: layout treats them as block.
    define(s, P::Display, "display", false, "inline",
           {{"keyword", "none, block, inline, inline-block, flow-root, flex, inline-flex, table, inline-table, "
                        "table-row, table-row-group, table-column, table-column-group, table-cell"}});
    define(s, P::Position, "position", false, "static", {{"keyword", "static, relative, absolute, fixed"}});
    define(s, P::BoxSizing, "box-sizing", false, "content-box", {{"keyword", "content-box, border-box"}});
    length_auto(P::Width, "width", "auto");
    length_auto(P::Height, "height", "auto");
    length_auto(P::MinWidth, "min-width", "auto");
    length_auto(P::MinHeight, "min-height", "auto");
    // The maximum sizes take the keyword "none", and "auto" is not in their list, unlike the
    // minimum sizes.
    define(s, P::MaxWidth, "max-width", false, "none", {{"keyword", "none"}, {"length_percent"}});
    define(s, P::MaxHeight, "max-height", false, "none", {{"keyword", "none"}, {"length_percent"}});
    length_auto(P::Top, "top", "auto");
    length_auto(P::Right, "right", "auto");
    length_auto(P::Bottom, "bottom", "auto");
    length_auto(P::Left, "left", "auto");
    length_auto(P::MarginTop, "margin-top", "0px");
    length_auto(P::MarginRight, "margin-right", "0px");
    length_auto(P::MarginBottom, "margin-bottom", "0px");
    length_auto(P::MarginLeft, "margin-left", "0px");
    // Padding takes no "auto" keyword as margins do, and the border widths below go through
    // "length" alone, not "length_percent".
    length_percent(P::PaddingTop, "padding-top", "0px");
    length_percent(P::PaddingRight, "padding-right", "0px");
    length_percent(P::PaddingBottom, "padding-bottom", "0px");
    length_percent(P::PaddingLeft, "padding-left", "0px");
    length(P::BorderTopWidth, "border-top-width", "0px");
    length(P::BorderRightWidth, "border-right-width", "0px");
    length(P::BorderBottomWidth, "border-bottom-width", "0px");
    length(P::BorderLeftWidth, "border-left-width", "0px");
    colour(P::BorderTopColor, "border-top-color", false, "transparent");
    colour(P::BorderRightColor, "border-right-color", false, "transparent");
    colour(P::BorderBottomColor, "border-bottom-color", false, "transparent");
    colour(P::BorderLeftColor, "border-left-color", false, "transparent");
    length_percent(P::BorderTopLeftRadius, "border-top-left-radius", "0px");
    length_percent(P::BorderTopRightRadius, "border-top-right-radius", "0px");
    length_percent(P::BorderBottomRightRadius, "border-bottom-right-radius", "0px");
    length_percent(P::BorderBottomLeftRadius, "border-bottom-left-radius", "0px");
    define(s, P::OverflowX, "overflow-x", false, "visible", {{"keyword", "visible, hidden, auto, scroll"}});
    define(s, P::OverflowY, "overflow-y", false, "visible", {{"keyword", "visible, hidden, auto, scroll"}});
    define(s, P::Visibility, "visibility", true, "visible", {{"keyword", "visible, hidden"}});
    define(s, P::Opacity, "opacity", false, "1", {{"number"}});
    colour(P::Color, "color", true, "white");
    colour(P::BackgroundColor, "background-color", false, "transparent");
    colour(P::ImageColor, "image-color", false, "white");
    define(s, P::FontFamily, "font-family", true, "", {{"string"}});
    define(s, P::FontSize, "font-size", true, "12px", {{"length_percent"}});
    define(s, P::FontStyle, "font-style", true, "normal", {{"keyword", "normal, italic"}});
    // Names and numbers share one scale: "bold" yields 700 from the keyword map, and text that is
    // no keyword is offered to the number parser.
    define(s, P::FontWeight, "font-weight", true, "normal",
           {{"keyword", "normal=400, bold=700, auto=0"}, {"number"}});
    define(s, P::LetterSpacing, "letter-spacing", true, "0px", {{"keyword", "normal"}, {"length"}});
    // The number parser comes before length_percent, so the default 1.2 is offered as a plain
    // factor first.
    define(s, P::LineHeight, "line-height", true, "1.2", {{"number"}, {"length_percent"}});
    define(s, P::TextAlign, "text-align", true, "left", {{"keyword", "left, right, center, justify"}});
    define(s, P::TextTransform, "text-transform", true, "none",
           {{"keyword", "none, capitalize, uppercase, lowercase"}});
    define(s, P::WhiteSpace, "white-space", true, "normal",
           {{"keyword", "normal, pre, nowrap, pre-wrap, pre-line"}});
    define(s, P::Cursor, "cursor", true, "", {{"string"}});
    define(s, P::PointerEvents, "pointer-events", true, "auto", {{"keyword", "none, auto"}});
    define(s, P::Drag, "drag", false, "none", {{"keyword", "none, drag, drag-drop, block, clone"}});
    define(s, P::TabIndex, "tab-index", false, "none", {{"keyword", "none, auto"}});
    define(s, P::Focus, "focus", true, "auto", {{"keyword", "none, auto"}});
    for (auto [id, name] : {std::pair{P::NavUp, "nav-up"}, {P::NavRight, "nav-right"}, {P::NavDown, "nav-down"},
                            {P::NavLeft, "nav-left"}})
        define(s, id, name, false, "none", {{"keyword", "none, auto"}, {"string"}});
    define(s, P::Transform, "transform", false, "none", {{"transform"}});
    define(s, P::FlexDirection, "flex-direction", false, "row",
           {{"keyword", "row, row-reverse, column, column-reverse"}});
    define(s, P::FlexWrap, "flex-wrap", false, "nowrap", {{"keyword", "nowrap, wrap, wrap-reverse"}});
    define(s, P::JustifyContent, "justify-content", false, "flex-start",
           {{"keyword", "flex-start, flex-end, center, space-between, space-around, space-evenly"}});
    define(s, P::AlignItems, "align-items", false, "stretch",
           {{"keyword", "flex-start, flex-end, center, baseline, stretch"}});
    define(s, P::FlexGrow, "flex-grow", false, "0", {{"number"}});
    define(s, P::FlexShrink, "flex-shrink", false, "1", {{"number"}});
    length_auto(P::FlexBasis, "flex-basis", "auto");
    length_percent(P::RowGap, "row-gap", "0px");
    length_percent(P::ColumnGap, "column-gap", "0px");
}

// Built on the first call; C++ makes other threads wait until the static is set. The object is
// never deleted, so pointers and references into it stay valid until the process ends, even while
// other statics are destroyed. Built-in parsers must be registered before define_all(), which uses
// them for the defaults.
Specification& spec() {
    static Specification* s = [] {
        auto* created = new Specification;
        register_builtin_parsers(created->parsers);
        define_all(*created);
        return created;
    }();
    return *s;
}

// Appends to out only on success, so callers also use it with an empty probe list to test whether
// a part suits a property.
bool parse_single(PropertyList& out, PropertyId id, const String& value) {
    const PropertyDefinition* definition = StyleSheetSpecification::GetProperty(id);
    Property property;
    if (!definition || !parse_with(*definition, value, property)) return false;
    out.emplace_back(id, std::move(property));
    return true;
}

// Top, right, bottom, left from one to four values, CSS style.
bool parse_box(PropertyList& out, const PropertyId (&ids)[4], const String& value) {
    StringList parts;
    StringUtilities::ExpandString(parts, value, ' ');
    if (parts.empty() || parts.size() > 4) return false;
    // The row is the number of values minus one, the column the side. "4px 8px" uses row 1, {0, 1,
    // 0, 1}: top and bottom 4px, right and left 8px. With three values the left side repeats the
    // second.
    static constexpr int pick[4][4] = {{0, 0, 0, 0}, {0, 1, 0, 1}, {0, 1, 2, 1}, {0, 1, 2, 3}};
    PropertyList parsed;
    for (int side = 0; side < 4; ++side)
        if (!parse_single(parsed, ids[side], parts[pick[parts.size() - 1][side]])) return false;
    out.insert(out.end(), parsed.begin(), parsed.end());
    return true;
}

// Whole-value keywords are turned into three fixed parts first; otherwise one to three parts are
// sorted by type. "none" gives 0 0 auto, "auto" gives 1 1 auto and "initial" gives 0 1 auto.
bool parse_flex(PropertyList& out, const String& value) {
    String lower = StringUtilities::ToLower(StringUtilities::StripWhitespace(value));
    const char* grow = nullptr;
    const char* shrink = nullptr;
    const char* basis = nullptr;
    if (lower == "none") grow = "0", shrink = "0", basis = "auto";
    else if (lower == "auto") grow = "1", shrink = "1", basis = "auto";
    else if (lower == "initial") grow = "0", shrink = "1", basis = "auto";
    if (grow) {
        return parse_single(out, P::FlexGrow, grow) && parse_single(out, P::FlexShrink, shrink) &&
               parse_single(out, P::FlexBasis, basis);
    }
    StringList parts;
    StringUtilities::ExpandString(parts, value, ' ');
    if (parts.empty() || parts.size() > 3) return false;
    PropertyList parsed;
    size_t numbers = 0;
    for (const String& part : parts) {
        PropertyList probe;
        // The first number is grow and the second shrink; after two, a further part can only be
        // the basis. In "1 2 50%" the third part therefore skips the number test and gives basis
        // 50%.
        if (numbers < 2 && parse_single(probe, numbers == 0 ? P::FlexGrow : P::FlexShrink, part)) {
            parsed.push_back(probe[0]);
            ++numbers;
        } else if (parse_single(probe, P::FlexBasis, part)) {
            parsed.push_back(probe[0]);
        } else {
            return false;
        }
    }
    // Omitted parts: grow 1 (basis alone), shrink 1, basis 0%.
    auto has = [&](PropertyId id) {
        return std::any_of(parsed.begin(), parsed.end(), [&](const auto& p) { return p.first == id; });
    };
    // With "3" only grow is set, so shrink becomes 1 and the basis 0%, not the "auto" that
    // flex-basis has on its own.
    if (!has(P::FlexGrow)) parse_single(parsed, P::FlexGrow, "1");
    if (!has(P::FlexShrink)) parse_single(parsed, P::FlexShrink, "1");
    if (!has(P::FlexBasis)) parse_single(parsed, P::FlexBasis, "0%");
    out.insert(out.end(), parsed.begin(), parsed.end());
    return true;
}

// Width and colour in any order; style keywords are accepted and ignored.
bool parse_border(PropertyList& out, const String& value) {
    static const PropertyId widths[4] = {P::BorderTopWidth, P::BorderRightWidth, P::BorderBottomWidth,
                                         P::BorderLeftWidth};
    static const PropertyId colours[4] = {P::BorderTopColor, P::BorderRightColor, P::BorderBottomColor,
                                          P::BorderLeftColor};
    StringList parts;
    StringUtilities::ExpandString(parts, value, ' ');
    if (parts.empty()) return false;
    PropertyList parsed;
    // Each part is tried as a style word, then a width, then a colour: "2px solid red" sets four
    // widths, skips solid and sets four colours. One part that fits none of these fails the whole
    // value.
    for (const String& part : parts) {
        String lower = StringUtilities::ToLower(part);
        if (lower == "none") {
            // define_all() has no border style property, so "none" is expressed as zero width on
            // all sides.
            for (PropertyId id : widths) parse_single(parsed, id, "0px");
        } else if (lower == "solid" || lower == "hidden") {
            continue;
        } else if (PropertyList probe; parse_single(probe, widths[0], part)) {
            for (PropertyId id : widths) parsed.emplace_back(id, probe[0].second);
        } else if (PropertyList probe_colour; parse_single(probe_colour, colours[0], part)) {
            for (PropertyId id : colours) parsed.emplace_back(id, probe_colour[0].second);
        } else {
            return false;
        }
    }
    out.insert(out.end(), parsed.begin(), parsed.end());
    return true;
}

bool parse_pair(PropertyList& out, PropertyId first, PropertyId second, const String& value) {
    StringList parts;
    StringUtilities::ExpandString(parts, value, ' ');
    if (parts.empty() || parts.size() > 2) return false;
    PropertyList parsed;
    // parts.back() is parts[0] when one value is given, so "4px" sets both properties and "4px
    // 8px" sets them in turn.
    if (!parse_single(parsed, first, parts[0]) || !parse_single(parsed, second, parts.back())) return false;
    out.insert(out.end(), parsed.begin(), parsed.end());
    return true;
}

// known separates a shorthand with a bad value from a name that is no shorthand; only the second
// may go on to the single property lookup.
bool parse_shorthand(PropertyList& out, const String& name, const String& value, bool& known) {
    static const PropertyId margin[4] = {P::MarginTop, P::MarginRight, P::MarginBottom, P::MarginLeft};
    static const PropertyId padding[4] = {P::PaddingTop, P::PaddingRight, P::PaddingBottom, P::PaddingLeft};
    static const PropertyId border_width[4] = {P::BorderTopWidth, P::BorderRightWidth, P::BorderBottomWidth,
                                               P::BorderLeftWidth};
    static const PropertyId border_color[4] = {P::BorderTopColor, P::BorderRightColor, P::BorderBottomColor,
                                               P::BorderLeftColor};
    // Corners run clockwise from top left, so parse_box() gives two values to opposite corners:
    // the first to top left and bottom right.
    static const PropertyId radius[4] = {P::BorderTopLeftRadius, P::BorderTopRightRadius,
                                         P::BorderBottomRightRadius, P::BorderBottomLeftRadius};
    static const PropertyId inset[4] = {P::Top, P::Right, P::Bottom, P::Left};
    known = true;
    if (name == "margin") return parse_box(out, margin, value);
    if (name == "padding") return parse_box(out, padding, value);
    if (name == "border-width") return parse_box(out, border_width, value);
    if (name == "border-color") return parse_box(out, border_color, value);
    if (name == "border-radius") return parse_box(out, radius, value);
    if (name == "inset") return parse_box(out, inset, value);
    if (name == "border") return parse_border(out, value);
    if (name == "background") return parse_single(out, P::BackgroundColor, value);
    if (name == "flex") return parse_flex(out, value);
    if (name == "overflow") return parse_pair(out, P::OverflowX, P::OverflowY, value);
    if (name == "gap") return parse_pair(out, P::RowGap, P::ColumnGap, value);
    known = false;
    return false;
}

}  // namespace

namespace StyleSheetSpecification {

// Never replaces: emplace() leaves an existing name alone and the result is false. The map stores
// a bare pointer, so the parser must live as long as it may be looked up.
bool RegisterParser(const String& name, PropertyParser* parser) {
    Specification& s = spec();
    std::lock_guard lock(s.parser_mutex);
    return s.parsers.emplace(name, parser).second;
}

// Also adds the name if it is new, and then returns null because operator[] creates an empty slot.
// Passing null switches the parser off: parse_with() skips it, and the name stays taken for
// RegisterParser(). Defaults and values parsed earlier are not parsed again.
PropertyParser* ReplaceParser(const String& name, PropertyParser* parser) {
    Specification& s = spec();
    std::lock_guard lock(s.parser_mutex);
    PropertyParser*& slot = s.parsers[name];
    PropertyParser* previous = slot;
    slot = parser;
    return previous;
}

PropertyParser* GetParser(const String& name) {
    Specification& s = spec();
    std::lock_guard lock(s.parser_mutex);
    auto it = s.parsers.find(name);
    return it == s.parsers.end() ? nullptr : it->second;
}

const PropertyDefinition* GetProperty(PropertyId id) {
    size_t index = static_cast<size_t>(id);
    // Slot 0 and ids from NumPropertyIds up are refused before indexing, so callers must expect
    // null. Any other result stays valid for the life of the process.
    if (index == 0 || index >= static_cast<size_t>(NumPropertyIds)) return nullptr;
    return &spec().definitions[index];
}

const PropertyDefinition* GetProperty(const String& name) { return GetProperty(GetPropertyId(name)); }

// Case does not matter in the query, as the table's names are all lower case. No lock is taken
// because ids does not change after spec() has built it.
PropertyId GetPropertyId(const String& name) {
    const Specification& s = spec();
    auto it = s.ids.find(StringUtilities::ToLower(name));
    return it == s.ids.end() ? PropertyId::Invalid : it->second;
}

const String& GetPropertyName(PropertyId id) {
    // Static, so that the reference returned for an unknown id stays valid.
    static const String none;
    const PropertyDefinition* definition = GetProperty(id);
    return definition ? definition->name : none;
}

// Shorthands are tried before single properties, and one declaration may add several entries to
// out. "!important" and all after it are cut off first, so "4px !important" is parsed as "4px"; a
// value with nothing left fails.
bool ParsePropertyDeclaration(PropertyList& out, const String& name, const String& value) {
    String key = StringUtilities::ToLower(StringUtilities::StripWhitespace(name));
    String text = StringUtilities::StripWhitespace(value);
    if (size_t bang = text.find("!important"); bang != String::npos)
        text = StringUtilities::StripWhitespace(text.substr(0, bang));
    if (text.empty()) return false;
    bool known = false;
    if (parse_shorthand(out, key, text, known)) return true;
    if (known) return false;
    PropertyId id = GetPropertyId(key);
    return id != PropertyId::Invalid && parse_single(out, id, text);
}

}  // namespace StyleSheetSpecification

}  // namespace Rml
