/*
 * Collects typed style settings as RmlUi properties in property_map, one entry per property id.
 * The public setters convert their arguments to an engine value and pass it to set_property,
 * mostly by way of set_length, set_keyword or set_colour, so a later call for the same property
 * replaces the earlier one. Shorthands such as set_margin write each single property in turn. Two
 * features read the map back: hide and show, which remember the display mode, and add_transform,
 * which merges a new primitive into the stored list.
 */
#include "zrvui/style.h"

namespace zrvui {

namespace {

using Rml::PropertyId;

// Maps by name, so the two enumerations need not share an order. A value outside Unit ends as
// UNKNOWN.
Rml::Unit engine_unit(Unit unit) {
    switch (unit) {
    case Unit::Px: return Rml::Unit::PX;
    case Unit::Dp: return Rml::Unit::DP;
    case Unit::Percent: return Rml::Unit::PERCENT;
    }
    return Rml::Unit::UNKNOWN;
}

// The property of a direction; Invalid outside 0-3.
PropertyId nav_property(NavDirection direction) {
    switch (direction) {
    case NavDirection::Up: return PropertyId::NavUp;
    case NavDirection::Right: return PropertyId::NavRight;
    case NavDirection::Down: return PropertyId::NavDown;
    case NavDirection::Left: return PropertyId::NavLeft;
    }
    return PropertyId::Invalid;
}

// An alpha of -1 keeps the alpha of the theme colour. Other values are cut to their low eight
// bits, not clamped: 128 stays 128, but 256 becomes 0 and -2 becomes 254.
Color theme_with_alpha(theme::ThemeColor color, int32_t alpha) {
    Color c = theme::get_theme_color(color);
    if (alpha != -1) c.a = static_cast<uint8_t>(alpha & 0xFF);
    return c;
}

constexpr int keyword_auto = 0;  // "auto" of the length properties
// Keyword indices shared by the four nav properties; they must match the engine's order, in which
// none comes before auto.
constexpr int nav_none = 0, nav_auto = 1;

}  // namespace

Style::Style(ResourceId id) : resource_id(id) {}

Style::~Style() = default;

// Inserts or overwrites, so the map never holds two entries for one id and the last call wins.
void Style::set_property(Rml::PropertyId id, const Rml::Property& property) { property_map[id] = property; }

// Does nothing if the property was not set. Removing differs from setting a default: the style
// then has no entry for the property at all.
void Style::remove_property(Rml::PropertyId id) { property_map.erase(id); }

// Common path of the length setters. The number is stored unchanged with its unit, so percentages
// and dp are left for the engine to resolve, and negative values pass through, as the slider's
// margins need.
void Style::set_length(PropertyId id, float value, Unit unit) { set_property(id, Rml::Property(value, engine_unit(unit))); }

// The keyword is not checked here; callers must pass an index that is valid for the given
// property.
void Style::set_keyword(PropertyId id, int keyword) { set_property(id, Rml::Property(keyword, Rml::Unit::KEYWORD)); }

// Repacks the four channels into the engine's colour type without scaling or premultiplying them.
void Style::set_colour(PropertyId id, Color color) {
    set_property(id, Rml::Property(Rml::Colourb{color.r, color.g, color.b, color.a}, Rml::Unit::COLOUR));
}

void Style::set_width(float v, Unit u) { set_length(PropertyId::Width, v, u); }
void Style::set_height(float v, Unit u) { set_length(PropertyId::Height, v, u); }
void Style::set_min_width(float v, Unit u) { set_length(PropertyId::MinWidth, v, u); }
void Style::set_min_height(float v, Unit u) { set_length(PropertyId::MinHeight, v, u); }
void Style::set_max_width(float v, Unit u) { set_length(PropertyId::MaxWidth, v, u); }
void Style::set_max_height(float v, Unit u) { set_length(PropertyId::MaxHeight, v, u); }
void Style::set_top(float v, Unit u) { set_length(PropertyId::Top, v, u); }
void Style::set_right(float v, Unit u) { set_length(PropertyId::Right, v, u); }
void Style::set_bottom(float v, Unit u) { set_length(PropertyId::Bottom, v, u); }
void Style::set_left(float v, Unit u) { set_length(PropertyId::Left, v, u); }
void Style::set_margin_top(float v, Unit u) { set_length(PropertyId::MarginTop, v, u); }
void Style::set_margin_right(float v, Unit u) { set_length(PropertyId::MarginRight, v, u); }
void Style::set_margin_bottom(float v, Unit u) { set_length(PropertyId::MarginBottom, v, u); }
void Style::set_margin_left(float v, Unit u) { set_length(PropertyId::MarginLeft, v, u); }
void Style::set_padding_top(float v, Unit u) { set_length(PropertyId::PaddingTop, v, u); }
void Style::set_padding_right(float v, Unit u) { set_length(PropertyId::PaddingRight, v, u); }
void Style::set_padding_bottom(float v, Unit u) { set_length(PropertyId::PaddingBottom, v, u); }
void Style::set_padding_left(float v, Unit u) { set_length(PropertyId::PaddingLeft, v, u); }
void Style::set_border_top_width(float v, Unit u) { set_length(PropertyId::BorderTopWidth, v, u); }
void Style::set_border_right_width(float v, Unit u) { set_length(PropertyId::BorderRightWidth, v, u); }
void Style::set_border_bottom_width(float v, Unit u) { set_length(PropertyId::BorderBottomWidth, v, u); }
void Style::set_border_left_width(float v, Unit u) { set_length(PropertyId::BorderLeftWidth, v, u); }
void Style::set_border_top_left_radius(float v, Unit u) { set_length(PropertyId::BorderTopLeftRadius, v, u); }
void Style::set_border_top_right_radius(float v, Unit u) { set_length(PropertyId::BorderTopRightRadius, v, u); }
void Style::set_border_bottom_left_radius(float v, Unit u) { set_length(PropertyId::BorderBottomLeftRadius, v, u); }
void Style::set_border_bottom_right_radius(float v, Unit u) { set_length(PropertyId::BorderBottomRightRadius, v, u); }
void Style::set_row_gap(float v, Unit u) { set_length(PropertyId::RowGap, v, u); }
void Style::set_column_gap(float v, Unit u) { set_length(PropertyId::ColumnGap, v, u); }
void Style::set_flex_basis(float v, Unit u) { set_length(PropertyId::FlexBasis, v, u); }
void Style::set_font_size(float v, Unit u) { set_length(PropertyId::FontSize, v, u); }
void Style::set_letter_spacing(float v, Unit u) { set_length(PropertyId::LetterSpacing, v, u); }
void Style::set_line_height(float v, Unit u) { set_length(PropertyId::LineHeight, v, u); }

// Stored as four separate sides with no entry for the shorthand. Order of calls therefore counts:
// set_margin_left after set_margin changes one side, while set_margin after set_margin_left
// overwrites it. The other shorthands below work the same way.
void Style::set_margin(float v, Unit u) {
    set_margin_left(v, u);
    set_margin_top(v, u);
    set_margin_right(v, u);
    set_margin_bottom(v, u);
}
void Style::set_padding(float v, Unit u) {
    set_padding_left(v, u);
    set_padding_top(v, u);
    set_padding_right(v, u);
    set_padding_bottom(v, u);
}
void Style::set_border_width(float v, Unit u) {
    set_border_top_width(v, u);
    set_border_bottom_width(v, u);
    set_border_left_width(v, u);
    set_border_right_width(v, u);
}
void Style::set_border_radius(float v, Unit u) {
    set_border_top_left_radius(v, u);
    set_border_top_right_radius(v, u);
    set_border_bottom_left_radius(v, u);
    set_border_bottom_right_radius(v, u);
}
// Sets all four offsets. They matter for layout only together with a position such as Absolute.
void Style::set_inset(float v, Unit u) {
    set_top(v, u);
    set_left(v, u);
    set_right(v, u);
    set_bottom(v, u);
}
void Style::set_gap(float v, Unit u) {
    set_row_gap(v, u);
    set_column_gap(v, u);
}

// The auto variants write the same property as their length counterparts, as a keyword in place of
// a number, so whichever is called last decides.
void Style::set_width_auto() { set_keyword(PropertyId::Width, keyword_auto); }
void Style::set_height_auto() { set_keyword(PropertyId::Height, keyword_auto); }
void Style::set_flex_basis_auto() { set_keyword(PropertyId::FlexBasis, keyword_auto); }
void Style::set_margin_top_auto() { set_keyword(PropertyId::MarginTop, keyword_auto); }
void Style::set_margin_right_auto() { set_keyword(PropertyId::MarginRight, keyword_auto); }
void Style::set_margin_bottom_auto() { set_keyword(PropertyId::MarginBottom, keyword_auto); }
void Style::set_margin_left_auto() { set_keyword(PropertyId::MarginLeft, keyword_auto); }
void Style::set_margin_auto() {
    set_margin_left_auto();
    set_margin_top_auto();
    set_margin_right_auto();
    set_margin_bottom_auto();
}

void Style::set_opacity(float v) { set_property(PropertyId::Opacity, Rml::Property(v, Rml::Unit::NUMBER)); }
void Style::set_flex_grow(float v) { set_property(PropertyId::FlexGrow, Rml::Property(v, Rml::Unit::NUMBER)); }
void Style::set_flex_shrink(float v) { set_property(PropertyId::FlexShrink, Rml::Property(v, Rml::Unit::NUMBER)); }
// Always resets the basis to auto, so a basis set earlier is lost. Use the overload below to give
// one, or call set_flex_basis afterwards.
void Style::set_flex(float grow, float shrink) {
    set_flex_grow(grow);
    set_flex_shrink(shrink);
    set_flex_basis_auto();
}
void Style::set_flex(float grow, float shrink, float basis, Unit unit) {
    set_flex_grow(grow);
    set_flex_shrink(shrink);
    set_flex_basis(basis, unit);
}

void Style::set_color(Color c) { set_colour(PropertyId::Color, c); }
// The theme colour is looked up now and stored as a plain colour. A later change of theme does not
// reach this entry until the setter is called again; the same holds for the other theme overloads.
void Style::set_color(theme::ThemeColor c, int32_t a) { set_color(theme_with_alpha(c, a)); }
void Style::set_background_color(Color c) { set_colour(PropertyId::BackgroundColor, c); }
void Style::set_background_color(theme::ThemeColor c, int32_t a) { set_background_color(theme_with_alpha(c, a)); }
void Style::set_image_color(Color c) { set_colour(PropertyId::ImageColor, c); }
void Style::set_image_color(theme::ThemeColor c, int32_t a) { set_image_color(theme_with_alpha(c, a)); }
void Style::set_border_top_color(Color c) { set_colour(PropertyId::BorderTopColor, c); }
void Style::set_border_top_color(theme::ThemeColor c, int32_t a) { set_border_top_color(theme_with_alpha(c, a)); }
void Style::set_border_right_color(Color c) { set_colour(PropertyId::BorderRightColor, c); }
void Style::set_border_right_color(theme::ThemeColor c, int32_t a) { set_border_right_color(theme_with_alpha(c, a)); }
void Style::set_border_bottom_color(Color c) { set_colour(PropertyId::BorderBottomColor, c); }
void Style::set_border_bottom_color(theme::ThemeColor c, int32_t a) { set_border_bottom_color(theme_with_alpha(c, a)); }
void Style::set_border_left_color(Color c) { set_colour(PropertyId::BorderLeftColor, c); }
void Style::set_border_left_color(theme::ThemeColor c, int32_t a) { set_border_left_color(theme_with_alpha(c, a)); }
void Style::set_border_color(Color c) {
    set_border_top_color(c);
    set_border_bottom_color(c);
    set_border_left_color(c);
    set_border_right_color(c);
}
void Style::set_border_color(theme::ThemeColor c, int32_t a) { set_border_color(theme_with_alpha(c, a)); }

// Keyword setters: most enumerations equal the engine's keyword index;
// the table of each says what an out-of-range value does.
void Style::set_display(Display display) {
    uint32_t v = static_cast<uint32_t>(display);
    // Out of range becomes Block. Both variables change together, because display is remembered
    // below and v is what gets stored.
    if (v > static_cast<uint32_t>(Display::TableCell)) display = Display::Block, v = 1;
    // None is left out, so show still has a visible mode to go back to after set_display(None).
    if (display != Display::None) display_before_hide = display;
    set_keyword(PropertyId::Display, static_cast<int>(v));
}
// A value outside the enumeration matches no case and leaves the stored position untouched.
void Style::set_position(Position position) {
    switch (position) {
    case Position::Absolute: set_keyword(PropertyId::Position, static_cast<int>(Rml::Style::Position::Absolute)); break;
    case Position::Relative: set_keyword(PropertyId::Position, static_cast<int>(Rml::Style::Position::Relative)); break;
    }
}
void Style::set_align_items(AlignItems v) {
    // The unsigned cast turns a negative value into a huge one, so a single upper bound check
    // covers both ends. Out of range falls back to keyword 0. The other setters with this pattern
    // differ only in their upper bound.
    uint32_t k = static_cast<uint32_t>(v);
    set_keyword(PropertyId::AlignItems, k <= 4 ? static_cast<int>(k) : 0);
}
void Style::set_justify_content(JustifyContent v) {
    uint32_t k = static_cast<uint32_t>(v);
    set_keyword(PropertyId::JustifyContent, k <= 5 ? static_cast<int>(k) : 0);
}
// Translated case by case, so the order of the enumerators here is independent of the engine's. An
// unknown value changes nothing.
void Style::set_flex_direction(FlexDirection direction) {
    using E = Rml::Style::FlexDirection;
    switch (direction) {
    case FlexDirection::Row: set_keyword(PropertyId::FlexDirection, static_cast<int>(E::Row)); break;
    case FlexDirection::Column: set_keyword(PropertyId::FlexDirection, static_cast<int>(E::Column)); break;
    case FlexDirection::RowReverse: set_keyword(PropertyId::FlexDirection, static_cast<int>(E::RowReverse)); break;
    case FlexDirection::ColumnReverse: set_keyword(PropertyId::FlexDirection, static_cast<int>(E::ColumnReverse)); break;
    }
}
void Style::set_flex_wrap(FlexWrap v) {
    // Unlike the setters that fall back to keyword 0, this one ignores an invalid value and keeps
    // the old entry. Visibility, pointer events and font style do the same.
    if (static_cast<uint32_t>(v) <= 2) set_keyword(PropertyId::FlexWrap, static_cast<int>(v));
}
// The engine has one property per axis, so a later set_overflow_x or set_overflow_y can still
// override one of them.
void Style::set_overflow(Overflow v) {
    set_overflow_x(v);
    set_overflow_y(v);
}
void Style::set_overflow_x(Overflow v) {
    uint32_t k = static_cast<uint32_t>(v);
    set_keyword(PropertyId::OverflowX, k <= 3 ? static_cast<int>(k) : 0);
}
void Style::set_overflow_y(Overflow v) {
    uint32_t k = static_cast<uint32_t>(v);
    set_keyword(PropertyId::OverflowY, k <= 3 ? static_cast<int>(k) : 0);
}
void Style::set_visibility(Visibility v) {
    if (static_cast<uint32_t>(v) <= 1) set_keyword(PropertyId::Visibility, static_cast<int>(v));
}
void Style::set_pointer_events(PointerEvents v) {
    if (static_cast<uint32_t>(v) <= 1) set_keyword(PropertyId::PointerEvents, static_cast<int>(v));
}
// The cursor is a string property, named rather than indexed. None also writes an entry instead of
// removing the property.
void Style::set_cursor(Cursor cursor) {
    switch (cursor) {
    case Cursor::None: set_property(PropertyId::Cursor, Rml::Property(std::string(), Rml::Unit::STRING)); break;
    case Cursor::Pointer: set_property(PropertyId::Cursor, Rml::Property(std::string("pointer"), Rml::Unit::STRING)); break;
    }
}
void Style::set_font_style(FontStyle v) {
    if (static_cast<uint32_t>(v) <= 1) set_keyword(PropertyId::FontStyle, static_cast<int>(v));
}
void Style::set_text_align(TextAlign v) {
    uint32_t k = static_cast<uint32_t>(v);
    set_keyword(PropertyId::TextAlign, k <= 3 ? static_cast<int>(k) : 0);
}
void Style::set_text_transform(TextTransform v) {
    uint32_t k = static_cast<uint32_t>(v);
    set_keyword(PropertyId::TextTransform, k <= 3 ? static_cast<int>(k) : 0);
}
void Style::set_white_space(WhiteSpace v) {
    uint32_t k = static_cast<uint32_t>(v);
    set_keyword(PropertyId::WhiteSpace, k <= 4 ? static_cast<int>(k) : 0);
}
void Style::set_drag(Drag v) {
    uint32_t k = static_cast<uint32_t>(v);
    set_keyword(PropertyId::Drag, k <= 4 ? static_cast<int>(k) : 0);
}
// Anything other than Auto counts as none.
void Style::set_tab_index(TabIndex v) { set_keyword(PropertyId::TabIndex, v == TabIndex::Auto ? 1 : 0); }
void Style::set_tab_index_auto() { set_keyword(PropertyId::TabIndex, 1); }
void Style::set_tab_index_none() { set_keyword(PropertyId::TabIndex, 0); }
// Sets whether the element can take focus; it does not move the focus. The widgets call focus()
// for that.
void Style::set_focus(bool focus) { set_keyword(PropertyId::Focus, focus ? 1 : 0); }
// The weight itself, such as 400, is stored as the keyword value; it is neither an index nor
// checked.
void Style::set_font_weight(uint16_t weight) { set_keyword(PropertyId::FontWeight, weight); }
void Style::set_font_family(const std::string& family) {
    set_property(PropertyId::FontFamily, Rml::Property(family, Rml::Unit::STRING));
}

// Reads only this style's own entry, not what the engine computes. Without an entry the answer is
// Block.
Display Style::get_display() const {
    auto it = property_map.find(PropertyId::Display);
    if (it == property_map.end()) return Display::Block;
    // The argument 1 is the fallback if the stored value cannot be read as an int; it leads to
    // Block below.
    int k = it->second.value.Get<int>(1);
    // Filters before the cast, since set_property can store any number. Keyword 1 is missing here
    // because the final return gives Block for it anyway.
    if (k == 0 || (k >= 2 && k <= 13)) return static_cast<Display>(k);
    return Display::Block;
}

void Style::hide() {
    Display current = get_display();
    // A second hide must not store None as the mode to restore. With Flex set, hide, hide, show
    // ends at Flex again.
    if (current == Display::None) return;
    // Needed although set_display also remembers modes: the current one may come from set_property
    // or from the Block default, which set_display never saw.
    display_before_hide = current;
    set_display(Display::None);
}

// Goes through set_display, so showing a visible element just writes the remembered mode once
// more.
void Style::show() { set_display(display_before_hide); }

// A primitive of the same kind replaces the old one in place; others keep
// their order; a new kind goes at the end.
void Style::add_transform(const Rml::TransformPrimitive& primitive) {
    Rml::Transform::PrimitiveList list;
    bool replaced = false;
    auto it = property_map.find(PropertyId::Transform);
    // Null if there is no entry or if it holds something other than a transform; the list then
    // starts empty.
    Rml::TransformPtr old = it == property_map.end() ? nullptr : it->second.value.Get<Rml::TransformPtr>();
    if (old) {
        for (const Rml::TransformPrimitive& p : old->GetPrimitives()) {
            // Replacing by kind makes the transform setters absolute: set_rotation(10) twice gives
            // 10 degrees, not 20. Keeping the position matters because transforms do not commute.
            // For example, translate, rotate, then a new translate gives the new translate
            // followed by the old rotate.
            if (p.kind == primitive.kind) {
                list.push_back(primitive);
                replaced = true;
            } else {
                list.push_back(p);
            }
        }
    }
    if (!replaced) list.push_back(primitive);
    // Stores a newly built transform instead of editing the old one, which is held through a
    // shared pointer and may be in use elsewhere.
    set_property(PropertyId::Transform, Rml::Property(Rml::Transform::MakeProperty(std::move(list)), Rml::Unit::TRANSFORM));
}

void Style::set_translate(float x, float y, Unit unit) { add_transform(Rml::Transforms::Translate2D(x, y, engine_unit(unit))); }
void Style::set_scale(float x, float y) { add_transform(Rml::Transforms::Scale2D(x, y)); }
void Style::set_rotation(float degrees) { add_transform(Rml::Transforms::Rotate2D(degrees)); }

// Writes five ordinary properties, so a single one, for instance the font size, can be overridden
// afterwards. Calling it again replaces such changes.
void Style::set_typography(theme::TypographyPreset preset) {
    const theme::Typography& t = theme::get_typography(preset);
    set_font_size(t.font_size, Unit::Dp);
    set_letter_spacing(t.letter_spacing, Unit::Dp);
    set_line_height(t.line_height, Unit::Dp);
    set_font_weight(static_cast<uint16_t>(t.font_weight));
    set_font_style(t.font_style);
}

void Style::set_nav_auto(NavDirection direction) {
    if (PropertyId id = nav_property(direction); id != PropertyId::Invalid) set_keyword(id, nav_auto);
}
void Style::set_nav_none(NavDirection direction) {
    if (PropertyId id = nav_property(direction); id != PropertyId::Invalid) set_keyword(id, nav_none);
}
// Takes a bare id and adds the "#": "ok" is stored as "#ok". A caller that already has a selector
// should use set_nav_manual, which stores the string as given.
void Style::set_nav(NavDirection direction, const std::string& target_element_id) {
    set_nav_manual(direction, "#" + target_element_id);
}
void Style::set_nav_manual(NavDirection direction, const std::string& target) {
    // Shares its property with set_nav_auto and set_nav_none, as a string instead of a keyword, so
    // the last of these calls wins.
    if (PropertyId id = nav_property(direction); id != PropertyId::Invalid)
        set_property(id, Rml::Property(target, Rml::Unit::STRING));
}

}  // namespace zrvui
