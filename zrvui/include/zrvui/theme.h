#pragma once
// The UI's one theme: 93 named colours, eight text styles and four border
// metrics; the colour parser that lets style sheets name theme colours; the
// "zrv-color" element.
#include <cstdint>

#include "rml/element.h"
#include "rml/factory.h"
#include "rml/property_parser.h"

namespace zrvui {

struct Color {
    uint8_t r = 0, g = 0, b = 0, a = 255;
    bool operator==(const Color&) const = default;
};

enum class FontStyle : uint32_t { Normal = 0, Italic = 1 };

namespace theme {

enum class ThemeColor : uint32_t {
    Background1,
    Background2,
    Background3,
    BGOverlay,
    ModalOverlay,
    BGShadow,
    BGShadow2,
    Text,
    TextActive,
    TextDim,
    TextInactive,
    TextA5,
    TextA20,
    TextA30,
    TextA50,
    TextA80,
    Primary,
    PrimaryL,
    PrimaryD,
    PrimaryA5,
    PrimaryA20,
    PrimaryA30,
    PrimaryA50,
    PrimaryA80,
    Secondary,
    SecondaryL,
    SecondaryD,
    SecondaryA5,
    SecondaryA20,
    SecondaryA30,
    SecondaryA50,
    SecondaryA80,
    Warning,
    WarningL,
    WarningD,
    WarningA5,
    WarningA20,
    WarningA30,
    WarningA50,
    WarningA80,
    Danger,
    DangerL,
    DangerD,
    DangerA5,
    DangerA20,
    DangerA30,
    DangerA50,
    DangerA80,
    Success,
    SuccessL,
    SuccessD,
    SuccessA5,
    SuccessA20,
    SuccessA30,
    SuccessA50,
    SuccessA80,
    Border,
    BorderSoft,
    BorderHard,
    BorderSolid,
    Elevated,
    ElevatedSoft,
    ElevatedBorder,
    ElevatedBorderHard,
    Transparent,
    A,
    AL,
    AD,
    AA5,
    AA20,
    AA30,
    AA50,
    AA80,
    White,
    WhiteA5,
    WhiteA20,
    WhiteA30,
    WhiteA50,
    WhiteA80,
    BW05,
    BW10,
    BW25,
    BW50,
    BW75,
    BW90,
    Player1,
    Player2,
    Player3,
    Player4,
    Player5,
    Player6,
    Player7,
    Player8
};
constexpr uint32_t theme_color_count = 93;

enum class TypographyPreset : uint32_t {
    Header1, Header2, Header3, LabelLarge, LabelMedium, LabelSmall, BodySmall, Body
};

struct Typography {
    float font_size;
    float line_height;
    float letter_spacing;
    uint32_t font_weight;
    FontStyle font_style;
};

const Color& get_theme_color(ThemeColor color);
const char* get_theme_color_name(ThemeColor color);
const Typography& get_typography(TypographyPreset preset);
void set_theme_color(ThemeColor color, Color value);
// Line height = size, letter spacing = size x ratio.
void set_typography(TypographyPreset preset, float size, float letter_spacing_ratio, uint32_t weight, FontStyle style);

float border_radius_sm();
float border_radius_md();
float border_radius_lg();
float border_width();
void set_border_radius_sm(float value);
void set_border_radius_md(float value);
void set_border_radius_lg(float value);
void set_border_width(float value);

}  // namespace theme

// Colour values: "#rgb", "#rgba", "#rrggbb", "#rrggbbaa", "rgb(...)",
// "rgba(...)", the CSS keywords and the theme colour names in any case.
class PropertyParserColorHack : public Rml::PropertyParser {
public:
    PropertyParserColorHack();
    bool ParseValue(Rml::Property& property, const std::string& value,
                    const Rml::ParameterMap& parameters) const override;
};

// Puts the colour parser in place of the engine's "color" parser through
// the parser registry, so every colour property in sheets and in code uses it.
void register_color_property_parser();

// "zrv-color": inline text coloured by a theme colour that an attribute
// names (primary, secondary, warning, danger, success).
class ElementColor : public Rml::Element {
public:
    explicit ElementColor(const std::string& tag);
    ~ElementColor() override;

protected:
    void OnAttributeChange(const Rml::ElementAttributes& changed_attributes) override;
};

struct CustomElement {
    const char* name;
    Rml::ElementInstancer* instancer;
};
// The program's own elements, registered with the engine's factory when
// the UI starts, before the colour parser is installed.
extern const CustomElement custom_elements[1];
void register_element_instancers();

bool mouse_aim_default_enabled();

}  // namespace zrvui
