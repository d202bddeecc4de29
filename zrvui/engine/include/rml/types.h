#pragma once
// Value types shared by the whole document engine: colours, vectors, the
// variant behind attributes and event parameters, and style properties.
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <variant>
#include <vector>

namespace Rml {

using String = std::string;
using StringList = std::vector<String>;
using byte = unsigned char;

class Element;
class ElementDocument;
class Context;
class Event;
class EventListener;
class StyleSheetContainer;

template <typename T>
struct Vector2 {
    T x{}, y{};
    bool operator==(const Vector2&) const = default;
};
using Vector2i = Vector2<int>;
using Vector2f = Vector2<float>;

struct Colourb {
    byte red = 0, green = 0, blue = 0, alpha = 255;
    bool operator==(const Colourb&) const = default;
};

// One primitive of a transform list; lengths keep their unit until layout.
struct TransformPrimitive;
class Transform;
using TransformPtr = std::shared_ptr<const Transform>;

// A tagged value: booleans, numbers, text, colours and transforms. Get<T>
// converts between the numeric kinds and to and from text where that is
// meaningful, and answers the default otherwise.
class Variant {
public:
    using Storage = std::variant<std::monostate, bool, int, float, double, String, Colourb, TransformPtr>;

    Variant() = default;
    Variant(bool v) : data(v) {}
    Variant(int v) : data(v) {}
    Variant(float v) : data(v) {}
    Variant(double v) : data(v) {}
    Variant(String v) : data(std::move(v)) {}
    Variant(const char* v) : data(String(v)) {}
    Variant(Colourb v) : data(v) {}
    Variant(TransformPtr v) : data(std::move(v)) {}

    bool empty() const { return data.index() == 0; }
    template <typename T>
    bool holds() const { return std::holds_alternative<T>(data); }
    template <typename T>
    T Get(T fallback = T()) const;

    bool operator==(const Variant& other) const;
    const Storage& storage() const { return data; }

private:
    Storage data;
};

template <> bool Variant::Get<bool>(bool) const;
template <> int Variant::Get<int>(int) const;
template <> unsigned Variant::Get<unsigned>(unsigned) const;
template <> float Variant::Get<float>(float) const;
template <> double Variant::Get<double>(double) const;
template <> String Variant::Get<String>(String) const;
template <> Colourb Variant::Get<Colourb>(Colourb) const;
template <> TransformPtr Variant::Get<TransformPtr>(TransformPtr) const;

using Dictionary = std::unordered_map<String, Variant>;
using ElementAttributes = Dictionary;

enum class Unit : uint8_t {
    UNKNOWN,
    KEYWORD,    // value: index into the property's keyword list (int)
    STRING,     // value: String
    NUMBER,     // plain number (float)
    PX,
    DP,         // density-independent pixel
    PERCENT,
    EM,
    REM,
    DEG,
    RAD,
    COLOUR,     // value: Colourb
    TRANSFORM,  // value: TransformPtr
};

bool IsLengthUnit(Unit unit);

// A length with its unit, as transform primitives keep them.
struct NumericValue {
    float number = 0;
    Unit unit = Unit::PX;
    bool operator==(const NumericValue&) const = default;
};

struct TransformPrimitive {
    enum class Kind : uint8_t { Translate, Scale, Rotate };
    Kind kind = Kind::Translate;
    NumericValue values[2];  // translate x, y; scale x, y; rotate: angle in RAD
    bool operator==(const TransformPrimitive&) const = default;
};

class Transform {
public:
    using PrimitiveList = std::vector<TransformPrimitive>;
    Transform() = default;
    explicit Transform(PrimitiveList list) : primitives(std::move(list)) {}
    static TransformPtr MakeProperty(PrimitiveList list) { return std::make_shared<const Transform>(std::move(list)); }

    const PrimitiveList& GetPrimitives() const { return primitives; }
    bool operator==(const Transform&) const = default;

private:
    PrimitiveList primitives;
};

namespace Transforms {
TransformPrimitive Translate2D(float x, float y, Unit unit = Unit::PX);
TransformPrimitive Scale2D(float x, float y);
TransformPrimitive Rotate2D(float degrees);
}  // namespace Transforms

struct PropertyDefinition;

// One style property: a value and its unit. Properties that the cascade
// keeps also carry the specificity of the rule they came from.
class Property {
public:
    Property() = default;
    template <typename T>
    Property(T v, Unit u, int spec = -1) : value(std::move(v)), unit(u), specificity(spec) {}

    template <typename T>
    T Get() const { return value.Get<T>(); }
    // The value as the style sheet language writes it ("12dp", "auto", "#ff0000ff").
    String ToString() const;

    bool operator==(const Property& other) const { return unit == other.unit && value == other.value; }

    Variant value;
    Unit unit = Unit::UNKNOWN;
    int specificity = -1;
    const PropertyDefinition* definition = nullptr;
};

}  // namespace Rml
