/*
 * Holds the theme's colours, typography and border sizes in tables that can change at run time,
 * and lets RmlUi's "color" properties use the colours by name. The first parser copies the CSS
 * keywords and the theme colours into one name map, and ParseValue looks up there whatever is
 * neither a hex nor an rgb value. ElementColor, behind the zrv-color tag, goes round the map and
 * reads the colour table when one of its attributes changes. The two register functions hook the
 * parser and the tag into RmlUi.
 */
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <unordered_map>

#include "rml/factory.h"
#include "rml/string_utilities.h"
#include "zrvui/style.h"
#include "zrvui/theme.h"

namespace zrvui {

namespace theme {

namespace {

// The name does double duty: get_theme_color_name returns it, and its lower-case form is the key
// in the parser's name map.
struct NamedColor {
    const char* name;
    Color color;
};

// Indexed by the numeric value of ThemeColor, so the rows must keep the order of that enum; a
// swapped row gives a wrong colour and name without an error. Names ending in A and a number
// repeat their base colour with that percentage of 255 as alpha, rounded: 5 gives 13, 30 gives 77,
// 50 gives 128. They are separate entries, so changing Primary leaves PrimaryA50 as it was.
NamedColor colors[theme_color_count] = {
    {"Background1", {2, 7, 18, 255}},
    {"Background2", {7, 15, 34, 255}},
    {"Background3", {18, 24, 38, 255}},
    {"BGOverlay", {182, 194, 221, 26}},
    {"ModalOverlay", {2, 7, 18, 229}},
    {"BGShadow", {0, 0, 0, 89}},
    {"BGShadow2", {2, 7, 18, 184}},
    {"Text", {242, 242, 242, 255}},
    {"TextActive", {245, 245, 245, 255}},
    {"TextDim", {204, 204, 204, 255}},
    {"TextInactive", {255, 255, 255, 153}},
    {"TextA5", {242, 242, 242, 13}},
    {"TextA20", {242, 242, 242, 51}},
    {"TextA30", {242, 242, 242, 77}},
    {"TextA50", {242, 242, 242, 128}},
    {"TextA80", {242, 242, 242, 204}},
    {"Primary", {29, 93, 226, 255}},
    {"PrimaryL", {167, 191, 241, 255}},
    {"PrimaryD", {0, 38, 117, 255}},
    {"PrimaryA5", {29, 93, 226, 13}},
    {"PrimaryA20", {29, 93, 226, 51}},
    {"PrimaryA30", {29, 93, 226, 77}},
    {"PrimaryA50", {29, 93, 226, 128}},
    {"PrimaryA80", {29, 93, 226, 204}},
    {"Secondary", {247, 158, 8, 255}},
    {"SecondaryL", {255, 215, 148, 255}},
    {"SecondaryD", {224, 141, 0, 255}},
    {"SecondaryA5", {247, 158, 8, 13}},
    {"SecondaryA20", {247, 158, 8, 51}},
    {"SecondaryA30", {247, 158, 8, 77}},
    {"SecondaryA50", {247, 158, 8, 128}},
    {"SecondaryA80", {247, 158, 8, 204}},
    {"Warning", {255, 254, 0, 255}},
    {"WarningL", {255, 254, 143, 255}},
    {"WarningD", {197, 163, 2, 255}},
    {"WarningA5", {255, 254, 0, 13}},
    {"WarningA20", {255, 254, 0, 51}},
    {"WarningA30", {255, 254, 0, 77}},
    {"WarningA50", {255, 254, 0, 128}},
    {"WarningA80", {255, 254, 0, 204}},
    {"Danger", {255, 53, 31, 255}},
    {"DangerL", {255, 149, 138, 255}},
    {"DangerD", {163, 16, 0, 255}},
    {"DangerA5", {255, 53, 31, 13}},
    {"DangerA20", {255, 53, 31, 51}},
    {"DangerA30", {255, 53, 31, 77}},
    {"DangerA50", {255, 53, 31, 128}},
    {"DangerA80", {255, 53, 31, 204}},
    {"Success", {40, 238, 32, 255}},
    {"SuccessL", {155, 247, 151, 255}},
    {"SuccessD", {18, 157, 12, 255}},
    {"SuccessA5", {40, 238, 32, 13}},
    {"SuccessA20", {40, 238, 32, 51}},
    {"SuccessA30", {40, 238, 32, 77}},
    {"SuccessA50", {40, 238, 32, 128}},
    {"SuccessA80", {40, 238, 32, 204}},
    {"Border", {255, 255, 255, 51}},
    {"BorderSoft", {255, 255, 255, 26}},
    {"BorderHard", {255, 255, 255, 77}},
    {"BorderSolid", {255, 255, 255, 153}},
    {"Elevated", {182, 194, 221, 26}},
    {"ElevatedSoft", {182, 194, 221, 13}},
    {"ElevatedBorder", {182, 194, 221, 204}},
    {"ElevatedBorderHard", {182, 194, 221, 255}},
    {"Transparent", {0, 0, 0, 0}},
    {"A", {51, 51, 255, 255}},
    {"AL", {178, 178, 255, 255}},
    {"AD", {32, 32, 172, 255}},
    {"AA5", {51, 51, 255, 13}},
    {"AA20", {51, 51, 255, 51}},
    {"AA30", {51, 51, 255, 77}},
    {"AA50", {51, 51, 255, 128}},
    {"AA80", {51, 51, 255, 204}},
    {"White", {255, 255, 255, 255}},
    {"WhiteA5", {255, 255, 255, 13}},
    {"WhiteA20", {255, 255, 255, 51}},
    {"WhiteA30", {255, 255, 255, 77}},
    {"WhiteA50", {255, 255, 255, 128}},
    {"WhiteA80", {255, 255, 255, 204}},
    {"BW05", {13, 13, 13, 255}},
    {"BW10", {26, 26, 26, 255}},
    {"BW25", {64, 64, 64, 255}},
    {"BW50", {128, 128, 128, 255}},
    {"BW75", {191, 191, 191, 255}},
    {"BW90", {229, 229, 229, 255}},
    {"Player1", {0, 185, 253, 255}},
    {"Player2", {253, 76, 0, 255}},
    {"Player3", {253, 194, 0, 255}},
    {"Player4", {147, 253, 0, 255}},
    {"Player5", {0, 253, 164, 255}},
    {"Player6", {253, 0, 189, 255}},
    {"Player7", {140, 74, 255, 255}},
    {"Player8", {255, 186, 118, 255}},
};

Typography make(float size, float ratio, uint32_t weight, FontStyle style) {
    return {size, size, size * ratio, weight, style};
}

// Indexed by TypographyPreset, so the order matters here too. The third and fourth entries differ
// just in their ratio.
Typography typographies[8] = {
    make(68, 0.07f, 700, FontStyle::Normal), make(52, 0.07f, 700, FontStyle::Normal),
    make(36, 0.07f, 700, FontStyle::Normal), make(36, 0.11f, 700, FontStyle::Normal),
    make(28, 0.11f, 700, FontStyle::Normal), make(20, 0.14f, 700, FontStyle::Normal),
    make(18, 0.14f, 400, FontStyle::Normal), make(20, 0.0f, 400, FontStyle::Normal),
};

// Widgets such as TextInput and Toggle read these while they are built and keep the result, so a
// later setter call does not restyle them.
float radius_sm = 8, radius_md = 12, radius_lg = 16, width = 1.1f;

}  // namespace

// The reference points into the table, so a later set_theme_color shows through it. The index is
// not checked.
const Color& get_theme_color(ThemeColor color) { return colors[static_cast<uint32_t>(color)].color; }
const char* get_theme_color_name(ThemeColor color) { return colors[static_cast<uint32_t>(color)].name; }
const Typography& get_typography(TypographyPreset preset) { return typographies[static_cast<uint32_t>(preset)]; }
// Changes the table alone. The parser's map holds copies, so a colour name in a style sheet gives
// the new value just when this runs before the first parser is made.
void set_theme_color(ThemeColor color, Color value) { colors[static_cast<uint32_t>(color)].color = value; }
void set_typography(TypographyPreset preset, float size, float ratio, uint32_t weight, FontStyle style) {
    typographies[static_cast<uint32_t>(preset)] = make(size, ratio, weight, style);
}

float border_radius_sm() { return radius_sm; }
float border_radius_md() { return radius_md; }
float border_radius_lg() { return radius_lg; }
float border_width() { return width; }
void set_border_radius_sm(float v) { radius_sm = v; }
void set_border_radius_md(float v) { radius_md = v; }
void set_border_radius_lg(float v) { radius_lg = v; }
void set_border_width(float v) { width = v; }

}  // namespace theme

namespace {

// The colour names, filled once by the first parser: the CSS keywords, then
// the theme colours in lower case (White and Transparent land on the
// keywords' entries with the same values).
std::unordered_map<std::string, Color>& color_map() {
    static std::unordered_map<std::string, Color> map;
    return map;
}

// Returns the digit's value, 0 to 15, or -1 for any other character, which ParseValue takes as a
// failed parse.
int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// A colour channel: "50%" is 50 x 2.55 truncated; otherwise an integer, or
// for alpha a fraction of 1. Clamped to 0-255.
int channel(const std::string& part, bool alpha) {
    double v;
    if (!part.empty() && part.back() == '%') {
        // The product has to stay in float: 100 * 2.55f rounds there to exactly 255, while in
        // double it would lie just below and truncate to 254.
        float percent = static_cast<float>(std::strtod(part.substr(0, part.size() - 1).c_str(), nullptr));
        v = std::trunc(percent * 2.55f);
    } else if (alpha) {
        // An alpha of "0.5" becomes 127.5 and then 127; any number from 1 up ends at 255 after the
        // clamp.
        v = std::trunc(std::strtod(part.c_str(), nullptr) * 255.0);
    } else {
        // Text that does not start with a number reads as 0 instead of failing, and "12.7" reads
        // as 12.
        v = static_cast<double>(std::strtol(part.c_str(), nullptr, 10));
    }
    // Clamped while still a double, since converting a double outside int's range is undefined.
    return static_cast<int>(std::clamp(v, 0.0, 255.0));
}

}  // namespace

PropertyParserColorHack::PropertyParserColorHack() {
    auto& map = color_map();
    // A parser made later finds the map filled and leaves it alone, so it does not pick up theme
    // colours changed in between.
    if (!map.empty()) return;
    for (const auto& [name, c] : Rml::CssColourNames()) map[name] = {c.red, c.green, c.blue, c.alpha};
    for (uint32_t i = 0; i < theme::theme_color_count; ++i) {
        auto color = static_cast<theme::ThemeColor>(i);
        // Keys are lower case because ParseValue lowers the name it looks up: "PrimaryA50" is
        // stored and found as "primarya50".
        map[Rml::StringUtilities::ToLower(theme::get_theme_color_name(color))] = theme::get_theme_color(color);
    }
}

// Tries the forms in turn: '#' for hex, "rgb" for the function forms, anything else as a name. The
// property is written after the last check, so a false return leaves it untouched.
bool PropertyParserColorHack::ParseValue(Rml::Property& property, const std::string& value,
                                         const Rml::ParameterMap&) const {
    if (value.empty()) return false;
    uint8_t rgba[4];
    if (value[0] == '#') {
        size_t length = value.size();
        // The lengths count the '#': three or four single digits, or three or four pairs.
        if (length != 4 && length != 5 && length != 7 && length != 9) return false;
        // Starting from all 'f' leaves the alpha pair at 255 when the value has no alpha digits.
        char digits[8] = {'f', 'f', 'f', 'f', 'f', 'f', 'f', 'f'};
        if (length <= 5) {
            // Short forms double each digit: "#1a3" becomes 11 aa 33 ff, so 17, 170, 51, 255.
            for (size_t i = 1; i < length; ++i) digits[(i - 1) * 2] = digits[(i - 1) * 2 + 1] = value[i];
        } else {
            for (size_t i = 1; i < length; ++i) digits[i - 1] = value[i];
        }
        for (int i = 0; i < 4; ++i) {
            int high = hex_digit(digits[2 * i]), low = hex_digit(digits[2 * i + 1]);
            if (high < 0 || low < 0) return false;
            rgba[i] = static_cast<uint8_t>(high * 16 + low);
        }
    } else if (value.compare(0, 3, "rgb") == 0) {
        // The "rgb" test is case-sensitive, and a value that passes it is not tried as a colour
        // name when it fails here.
        size_t open = value.find('(');
        if (open == std::string::npos) return false;
        size_t close = value.rfind(')');
        // Without a ')' after the '(' the rest of the string is taken, so "rgb(1,2,3" still
        // parses. Text behind the last ')' is ignored.
        std::string inner = value.substr(open + 1, close == std::string::npos || close < open ? std::string::npos
                                                                                             : close - open - 1);
        Rml::StringList parts;
        Rml::StringUtilities::ExpandString(parts, inner, ',');
        bool has_alpha = value.size() > 3 && value[3] == 'a';
        // The count must match the form: "rgb(1,2,3,4)" and "rgba(1,2,3)" are both refused.
        if (parts.size() != (has_alpha ? 4u : 3u)) return false;
        if (!has_alpha) parts.push_back("255");
        for (int i = 0; i < 3; ++i) rgba[i] = static_cast<uint8_t>(channel(parts[i], false));
        // The appended "255" of an "rgb" value is read like any alpha and clamps to 255.
        rgba[3] = static_cast<uint8_t>(channel(parts[3], true));
    } else {
        auto it = color_map().find(Rml::StringUtilities::ToLower(value));
        if (it == color_map().end()) return false;
        rgba[0] = it->second.r, rgba[1] = it->second.g, rgba[2] = it->second.b, rgba[3] = it->second.a;
    }
    property.value = Rml::Colourb{rgba[0], rgba[1], rgba[2], rgba[3]};
    property.unit = Rml::Unit::COLOUR;
    return true;
}

void register_color_property_parser() {
    // Lives for the rest of the program; every "color" property parses with it.
    static PropertyParserColorHack* parser = new PropertyParserColorHack();
    Rml::StyleSheetSpecification::ReplaceParser("color", parser);
}

ElementColor::ElementColor(const std::string& tag) : Rml::Element(tag) {
    // Set on the element itself, so it outranks a display rule from a style sheet.
    SetProperty(Rml::PropertyId::Display, Rml::Property(static_cast<int>(Rml::Style::Display::Inline), Rml::Unit::KEYWORD));
}

ElementColor::~ElementColor() = default;

// The base class goes first, as it handles the standard attributes such as "style"; a colour
// attribute in the same change is applied after it. The attribute's value is not looked at, so
// primary="false" colours the element too. If a change names several colours, the last one visited
// wins.
void ElementColor::OnAttributeChange(const Rml::ElementAttributes& changed_attributes) {
    Rml::Element::OnAttributeChange(changed_attributes);
    static const std::pair<const char*, theme::ThemeColor> names[] = {
        {"primary", theme::ThemeColor::Primary}, {"secondary", theme::ThemeColor::Secondary},
        {"warning", theme::ThemeColor::Warning}, {"danger", theme::ThemeColor::Danger},
        {"success", theme::ThemeColor::Success},
    };
    for (const auto& [attribute, value] : changed_attributes) {
        for (const auto& [name, color] : names) {
            if (attribute != name) continue;
            // Read at the time of the change: an element coloured earlier keeps its colour when
            // the theme changes.
            const Color& c = theme::get_theme_color(color);
            SetProperty(Rml::PropertyId::Color, Rml::Property(Rml::Colourb{c.r, c.g, c.b, c.a}, Rml::Unit::COLOUR));
        }
    }
}

namespace {
// RmlUi does not own a registered instancer, so it lives at namespace scope to stay valid as long
// as the factory may use it.
Rml::ElementInstancerGeneric<ElementColor> color_instancer;
}  // namespace

// The array bound is written out, so a further tag needs it raised as well.
const CustomElement custom_elements[1] = {{"zrv-color", &color_instancer}};

// Has to run before a document that uses the tag is loaded, as RmlUi picks the instancer when it
// creates the element.
void register_element_instancers() {
    for (const CustomElement& element : custom_elements) Rml::Factory::RegisterElementInstancer(element.name, element.instancer);
}

bool mouse_aim_default_enabled() { return false; }

}  // namespace zrvui
