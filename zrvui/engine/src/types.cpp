/*
 * Converts property values between their stored form, other types and style text. Variant::Get
 * returns the stored alternative, converts it where a conversion exists, or else gives the
 * caller's fallback; numbers, booleans and numeric text convert among each other, while colours
 * and transforms come back only as themselves. Property::ToString picks the text form by the
 * property's unit and draws on the same getters and number formatting.
 */
#include <charconv>
#include <cmath>
#include <cstdio>
#include <numbers>

#include "rml/property_parser.h"
#include "rml/types.h"

namespace Rml {

namespace {

// Reads a whole text as a number; false when anything else is in it.
template <typename T>
bool parse_number(const String& text, T& out) {
    const char* end = text.data() + text.size();
    auto result = std::from_chars(text.data(), end, out);
    // from_chars stops at the first character it can't use, so "12px" parses 12 but fails the end
    // test; empty text, a leading space or a leading plus fail too.
    return result.ec == std::errc() && result.ptr == end;
}

// Text is read as a double and then cast, so "2.7" asked for as an int gives 2, while "abc" gives
// the fallback.
template <typename T>
T number_of(const Variant::Storage& data, T fallback) {
    if (auto* b = std::get_if<bool>(&data)) return static_cast<T>(*b);
    if (auto* i = std::get_if<int>(&data)) return static_cast<T>(*i);
    if (auto* f = std::get_if<float>(&data)) return static_cast<T>(*f);
    if (auto* d = std::get_if<double>(&data)) return static_cast<T>(*d);
    if (auto* s = std::get_if<String>(&data)) {
        double value = 0;
        if (parse_number(*s, value)) return static_cast<T>(value);
    }
    return fallback;
}

String format_number(double value) {
    char buffer[32];
    // %g keeps six significant digits and drops trailing zeros: 0.50 gives "0.5", 1234567 gives
    // "1.23457e+06".
    std::snprintf(buffer, sizeof buffer, "%g", value);
    return buffer;
}

}  // namespace

template <>
bool Variant::Get<bool>(bool fallback) const {
    if (auto* s = std::get_if<String>(&data)) {
        if (*s == "true") return true;
        if (*s == "false") return false;
    }
    // Other text counts as a number: "0" is false, "2" is true and "yes" gives the fallback, which
    // travels as 1 or 0.
    return number_of<double>(data, fallback ? 1.0 : 0.0) != 0.0;
}
template <>
int Variant::Get<int>(int fallback) const { return number_of<int>(data, fallback); }
template <>
unsigned Variant::Get<unsigned>(unsigned fallback) const { return number_of<unsigned>(data, fallback); }
template <>
float Variant::Get<float>(float fallback) const { return number_of<float>(data, fallback); }
template <>
double Variant::Get<double>(double fallback) const { return number_of<double>(data, fallback); }
template <>
String Variant::Get<String>(String fallback) const {
    if (auto* s = std::get_if<String>(&data)) return *s;
    if (auto* b = std::get_if<bool>(&data)) return *b ? "true" : "false";
    if (auto* i = std::get_if<int>(&data)) return std::to_string(*i);
    if (auto* f = std::get_if<float>(&data)) return format_number(*f);
    if (auto* d = std::get_if<double>(&data)) return format_number(*d);
    return fallback;
}
template <>
Colourb Variant::Get<Colourb>(Colourb fallback) const {
    if (auto* c = std::get_if<Colourb>(&data)) return *c;
    return fallback;
}
template <>
TransformPtr Variant::Get<TransformPtr>(TransformPtr fallback) const {
    if (auto* t = std::get_if<TransformPtr>(&data)) return *t;
    return fallback;
}

bool Variant::operator==(const Variant& other) const {
    // Values of different types are unequal even when they would convert alike, such as int 1 and
    // float 1.
    if (data.index() != other.data.index()) return false;
    if (auto* t = std::get_if<TransformPtr>(&data)) {
        const TransformPtr& u = std::get<TransformPtr>(other.data);
        // Transforms compare by content, not by pointer. This line settles the null cases first,
        // two nulls being equal, so that both can be dereferenced below.
        if (!*t || !u) return *t == u;
        return **t == *u;
    }
    return data == other.data;
}

bool IsLengthUnit(Unit unit) {
    switch (unit) {
    case Unit::NUMBER:
    case Unit::PX:
    case Unit::DP:
    case Unit::PERCENT:
    case Unit::EM:
    case Unit::REM:
        return true;
    default:
        return false;
    }
}

namespace {

const char* unit_suffix(Unit unit) {
    switch (unit) {
    case Unit::PX: return "px";
    case Unit::DP: return "dp";
    case Unit::PERCENT: return "%";
    case Unit::EM: return "em";
    case Unit::REM: return "rem";
    case Unit::DEG: return "deg";
    case Unit::RAD: return "rad";
    default: return "";
    }
}

String numeric_text(const NumericValue& value) { return format_number(value.number) + unit_suffix(value.unit); }

}  // namespace

namespace Transforms {
TransformPrimitive Translate2D(float x, float y, Unit unit) {
    return {TransformPrimitive::Kind::Translate, {{x, unit}, {y, unit}}};
}
TransformPrimitive Scale2D(float x, float y) {
    return {TransformPrimitive::Kind::Scale, {{x, Unit::NUMBER}, {y, Unit::NUMBER}}};
}
TransformPrimitive Rotate2D(float degrees) {
    // Stored in radians, so 90 becomes about 1.5708; the second value stays at its default because
    // a rotation needs only one.
    return {TransformPrimitive::Kind::Rotate, {{degrees * std::numbers::pi_v<float> / 180.0f, Unit::RAD}, {}}};
}
}  // namespace Transforms

String Property::ToString() const {
    switch (unit) {
    case Unit::KEYWORD: {
        int index = value.Get<int>(0);
        // The first name that any of the definition's parsers maps to this index wins; with no
        // definition or no match, the index itself is written.
        if (definition) {
            for (const auto& parser : definition->parsers)
                for (const auto& [name, keyword] : parser.second)
                    if (keyword == index) return name;
        }
        return std::to_string(index);
    }
    case Unit::STRING:
        return value.Get<String>();
    case Unit::COLOUR: {
        Colourb c = value.Get<Colourb>();
        char buffer[16];
        // Alpha is written even when opaque: red 255, alpha 255 and the rest 0 give "#ff0000ff".
        std::snprintf(buffer, sizeof buffer, "#%02x%02x%02x%02x", c.red, c.green, c.blue, c.alpha);
        return buffer;
    }
    case Unit::TRANSFORM: {
        TransformPtr transform = value.Get<TransformPtr>();
        if (!transform || transform->GetPrimitives().empty()) return "none";
        String out;
        for (const TransformPrimitive& p : transform->GetPrimitives()) {
            if (!out.empty()) out += ' ';
            switch (p.kind) {
            case TransformPrimitive::Kind::Translate:
                // Each offset keeps its own unit, as in "translate(10px, 50%)".
                out += "translate(" + numeric_text(p.values[0]) + ", " + numeric_text(p.values[1]) + ")";
                break;
            case TransformPrimitive::Kind::Scale:
                out += "scale(" + format_number(p.values[0].number) + ", " + format_number(p.values[1].number) + ")";
                break;
            case TransformPrimitive::Kind::Rotate:
                // Turns radians back into degrees; six digits hide the float rounding, so
                // Rotate2D(90) reads "rotate(90deg)".
                out += "rotate(" + format_number(p.values[0].number * 180.0 / std::numbers::pi) + "deg)";
                break;
            }
        }
        return out;
    }
    case Unit::UNKNOWN:
        return value.Get<String>();
    default:
        // Covers the numeric units: 12.5 in PX gives "12.5px", while a unit without a suffix gives
        // the bare number.
        return format_number(value.Get<float>()) + unit_suffix(unit);
    }
}

}  // namespace Rml
