// The built-in property parsers: numbers, lengths, keywords, strings,
// colours and transforms.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <numbers>

#include "property_parsers.h"
#include "rml/string_utilities.h"

namespace Rml {

namespace {

// A number followed by an optional unit suffix ("12.5dp", "-3", "50%").
bool split_number(const String& text, float& number, String& suffix) {
    const char* begin = text.data();
    const char* end = begin + text.size();
    // std::from_chars takes a minus sign but no plus, and skips no white space; hence this step,
    // and callers strip the text first.
    if (begin != end && *begin == '+') ++begin;
    auto result = std::from_chars(begin, end, number);
    // from_chars also reads inf and nan, which the finite test turns away.
    if (result.ec != std::errc() || !std::isfinite(number)) return false;
    // In 2em the e starts no exponent, as no digit follows it, so the result is 2 and em. A space
    // before the unit stays in the suffix, which then matches no unit.
    suffix = StringUtilities::ToLower(String(result.ptr, end));
    return true;
}

bool length_unit(const String& suffix, bool allow_percent, Unit& unit) {
    // The empty name makes a bare number a pixel length: 12 means 12px.
    static const std::pair<const char*, Unit> units[] = {
        {"", Unit::PX}, {"px", Unit::PX}, {"dp", Unit::DP}, {"em", Unit::EM}, {"rem", Unit::REM}, {"%", Unit::PERCENT},
    };
    for (const auto& [name, u] : units) {
        if (suffix == name) {
            // A percentage where none is allowed fails like an unknown unit, and unit stays
            // unwritten.
            if (u == Unit::PERCENT && !allow_percent) return false;
            unit = u;
            return true;
        }
    }
    return false;
}

bool parse_length(const String& text, bool allow_percent, NumericValue& out) {
    String suffix;
    float number = 0;
    if (!split_number(StringUtilities::StripWhitespace(text), number, suffix)) return false;
    Unit unit;
    if (!length_unit(suffix, allow_percent, unit)) return false;
    out = {number, unit};
    return true;
}

// The number is stored before the suffix is checked, so out may have changed even when the answer
// is false.
bool parse_plain_number(const String& text, float& out) {
    String suffix;
    return split_number(StringUtilities::StripWhitespace(text), out, suffix) && suffix.empty();
}

bool parse_angle(const String& text, float& radians) {
    String suffix;
    float number = 0;
    if (!split_number(StringUtilities::StripWhitespace(text), number, suffix)) return false;
    // Zero is the same angle in every unit, so it may stand alone, while a bare 45 is refused.
    // 90deg becomes 90 * pi / 180, about 1.571.
    if (suffix == "deg" || (suffix.empty() && number == 0)) {
        radians = number * std::numbers::pi_v<float> / 180.0f;
        return true;
    }
    if (suffix == "rad") {
        radians = number;
        return true;
    }
    return false;
}

// Like the other parsers here, it writes to the property only once the value is accepted, so a
// refused value leaves the property as it was.
class NumberParser : public PropertyParser {
public:
    bool ParseValue(Property& property, const String& value, const ParameterMap&) const override {
        float number = 0;
        if (!parse_plain_number(value, number)) return false;
        property.value = number;
        property.unit = Unit::NUMBER;
        return true;
    }
};

class LengthParser : public PropertyParser {
public:
    explicit LengthParser(bool allow_percent) : allow_percent(allow_percent) {}
    bool ParseValue(Property& property, const String& value, const ParameterMap&) const override {
        NumericValue length;
        if (!parse_length(value, allow_percent, length)) return false;
        // Stored in the unit it was written in; nothing is converted to pixels here, since em and
        // percentages depend on the element.
        property.value = length.number;
        property.unit = length.unit;
        return true;
    }

private:
    bool allow_percent;
};

class KeywordParser : public PropertyParser {
public:
    bool ParseValue(Property& property, const String& value, const ParameterMap& parameters) const override {
        // The text is lower-cased before the lookup, so the names in parameters must be lower case
        // to be found.
        auto it = parameters.find(StringUtilities::ToLower(StringUtilities::StripWhitespace(value)));
        if (it == parameters.end()) return false;
        property.value = it->second;
        property.unit = Unit::KEYWORD;
        return true;
    }
};

class StringParser : public PropertyParser {
public:
    bool ParseValue(Property& property, const String& value, const ParameterMap&) const override {
        String text = StringUtilities::StripWhitespace(value);
        // The size test keeps a lone quote character from counting as both the opening and the
        // closing one. Only one matching outer pair is removed, and the case of the text is kept.
        if (text.size() >= 2 && (text.front() == '"' || text.front() == '\'') && text.back() == text.front())
            text = text.substr(1, text.size() - 2);
        property.value = text;
        property.unit = Unit::STRING;
        return true;
    }
};

// "none", or primitives: translate(x[, y]), translateX(x), translateY(y),
// scale(x[, y]), scaleX(x), scaleY(y), rotate(angle).
class TransformParser : public PropertyParser {
public:
    bool ParseValue(Property& property, const String& value, const ParameterMap&) const override {
        String text = StringUtilities::StripWhitespace(value);
        Transform::PrimitiveList primitives;
        if (StringUtilities::ToLower(text) != "none") {
            StringList parts;
            StringUtilities::ExpandString(parts, text, ' ');
            for (const String& part : parts) {
                size_t open = part.find('(');
                // The search for '(' comes first, so back() is never called on an empty part.
                if (open == String::npos || part.back() != ')') return false;
                String name = StringUtilities::ToLower(StringUtilities::StripWhitespace(part.substr(0, open)));
                StringList args;
                // In rotate(45deg), 13 characters with '(' at 6, the argument text has 13 - 6 - 2
                // = 5 characters. The closing parenthesis checked above keeps this length from
                // going below zero.
                StringUtilities::ExpandString(args, part.substr(open + 1, part.size() - open - 2), ',');
                TransformPrimitive primitive;
                if (!make_primitive(name, args, primitive)) return false;
                primitives.push_back(primitive);
            }
            // Only the word none may give an empty list; other text without a primitive is
            // refused.
            if (primitives.empty()) return false;
        }
        property.value = Transform::MakeProperty(std::move(primitives));
        property.unit = Unit::TRANSFORM;
        return true;
    }

private:
    static bool make_primitive(const String& name, const StringList& args, TransformPrimitive& out) {
        using Kind = TransformPrimitive::Kind;
        if (name == "translate" || name == "translatex" || name == "translatey") {
            // An axis that is not given stays at 0px, so translate with one argument moves along x
            // only.
            NumericValue x{0, Unit::PX}, y{0, Unit::PX};
            if (name == "translate") {
                if (args.empty() || args.size() > 2 || !parse_length(args[0], true, x)) return false;
                if (args.size() == 2 && !parse_length(args[1], true, y)) return false;
            } else {
                if (args.size() != 1 || !parse_length(args[0], true, name == "translatex" ? x : y)) return false;
            }
            out = {Kind::Translate, {x, y}};
            return true;
        }
        if (name == "scale" || name == "scalex" || name == "scaley") {
            float x = 1, y = 1;
            if (name == "scale") {
                if (args.empty() || args.size() > 2 || !parse_plain_number(args[0], x)) return false;
                // Unlike translate, a single argument applies to both axes: scale(2) doubles both,
                // while scalex(2) leaves y at 1.
                y = x;
                if (args.size() == 2 && !parse_plain_number(args[1], y)) return false;
            } else {
                if (args.size() != 1 || !parse_plain_number(args[0], name == "scalex" ? x : y)) return false;
            }
            out = {Kind::Scale, {{x, Unit::NUMBER}, {y, Unit::NUMBER}}};
            return true;
        }
        if (name == "rotate") {
            float radians = 0;
            if (args.size() != 1 || !parse_angle(args[0], radians)) return false;
            // Stored in radians whichever unit was written.
            out = {Kind::Rotate, {{radians, Unit::RAD}, {}}};
            return true;
        }
        return false;
    }
};

int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool parse_hex_colour(const String& text, Colourb& out) {
    // The caller has already seen the leading '#', so the size is at least 1 and the subtraction
    // cannot wrap.
    size_t digits = text.size() - 1;
    if (digits != 3 && digits != 4 && digits != 6 && digits != 8) return false;
    int v[8];
    for (size_t i = 0; i < digits; ++i)
        if ((v[i] = hex_digit(text[i + 1])) < 0) return false;
    // Alpha starts opaque and stays so for the forms with 3 or 6 digits.
    byte channels[4] = {0, 0, 0, 255};
    bool short_form = digits <= 4;
    size_t count = short_form ? digits : digits / 2;
    // A short digit stands for itself written twice, which is what times 17 does: 8 gives 136, or
    // 0x88. In the long form, 80 gives 8 * 16 + 0 = 128.
    for (size_t i = 0; i < count; ++i)
        channels[i] = short_form ? static_cast<byte>(v[i] * 17) : static_cast<byte>(v[2 * i] * 16 + v[2 * i + 1]);
    out = {channels[0], channels[1], channels[2], channels[3]};
    return true;
}

bool parse_channel(const String& part, bool alpha, byte& out) {
    String text = StringUtilities::StripWhitespace(part);
    float number = 0;
    String suffix;
    if (!split_number(text, number, suffix)) return false;
    // A percentage means the same for every channel. Without the sign, colours count to 255 and
    // alpha to 1, so 50% and an alpha of 0.5 both end as 127 after truncation.
    float scaled;
    if (suffix == "%")
        scaled = number * 2.55f;
    else if (suffix.empty())
        scaled = alpha ? number * 255.0f : number;
    else
        return false;
    // Clamping has to precede the cast, because converting a float outside the byte range is
    // undefined: 300 gives 255 and -5 gives 0.
    out = static_cast<byte>(std::clamp(std::trunc(scaled), 0.0f, 255.0f));
    return true;
}

}  // namespace

// Keys must be lower case, because the colour parser looks them up with lower-cased text.
const std::unordered_map<String, Colourb>& CssColourNames() {
    static const std::unordered_map<String, Colourb> names = {
        {"black", {0, 0, 0, 255}},        {"silver", {192, 192, 192, 255}}, {"gray", {128, 128, 128, 255}},
        {"grey", {128, 128, 128, 255}},   {"white", {255, 255, 255, 255}},  {"maroon", {128, 0, 0, 255}},
        {"red", {255, 0, 0, 255}},        {"orange", {255, 165, 0, 255}},   {"purple", {128, 0, 128, 255}},
        {"fuchsia", {255, 0, 255, 255}},  {"green", {0, 128, 0, 255}},      {"lime", {0, 255, 0, 255}},
        {"olive", {128, 128, 0, 255}},    {"yellow", {255, 255, 0, 255}},   {"navy", {0, 0, 128, 255}},
        {"blue", {0, 0, 255, 255}},       {"teal", {0, 128, 128, 255}},     {"aqua", {0, 255, 255, 255}},
        {"transparent", {0, 0, 0, 0}},    {"whitesmoke", {245, 245, 245, 255}},
    };
    return names;
}

bool PropertyParserColour::ParseValue(Property& property, const String& value, const ParameterMap&) const {
    String text = StringUtilities::StripWhitespace(value);
    // Empty text has to go here, before its first character is read.
    if (text.empty()) return false;
    Colourb colour;
    if (text[0] == '#') {
        if (!parse_hex_colour(text, colour)) return false;
    } else if (String lower = StringUtilities::ToLower(text); lower.starts_with("rgb")) {
        size_t open = lower.find('('), close = lower.rfind(')');
        // With the parentheses in the wrong order, the length close - open - 1 below would wrap.
        if (open == String::npos || close == String::npos || close < open) return false;
        StringList parts;
        StringUtilities::ExpandString(parts, text.substr(open + 1, close - open - 1), ',');
        bool has_alpha = lower.starts_with("rgba");
        // The count must fit the name: rgb with an alpha is refused, and so is rgba without one.
        if (parts.size() != (has_alpha ? 4u : 3u)) return false;
        byte channels[4] = {0, 0, 0, 255};
        for (size_t i = 0; i < parts.size(); ++i)
            if (!parse_channel(parts[i], i == 3, channels[i])) return false;
        colour = {channels[0], channels[1], channels[2], channels[3]};
    } else {
        auto it = CssColourNames().find(lower);
        if (it == CssColourNames().end()) return false;
        colour = it->second;
    }
    property.value = colour;
    property.unit = Unit::COLOUR;
    return true;
}

// The registry receives plain pointers to function-local statics: they last until program exit,
// must not be deleted, and are the same on each call.
void register_builtin_parsers(std::unordered_map<String, PropertyParser*>& registry) {
    static NumberParser number;
    static LengthParser length(false);
    static LengthParser length_percent(true);
    static KeywordParser keyword;
    static StringParser string;
    static TransformParser transform;
    static PropertyParserColour colour;
    // Assigning replaces the whole map, so parsers added to it earlier are dropped; others have to
    // be added after this call.
    registry = {
        {"number", &number},   {"length", &length},       {"length_percent", &length_percent},
        {"keyword", &keyword}, {"string", &string},       {"transform", &transform},
        {"color", &colour},
    };
}

}  // namespace Rml
