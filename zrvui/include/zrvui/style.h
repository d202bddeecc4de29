/*
 * Holds a set of engine properties under typed setters, so that callers pass enumerations, colours
 * and lengths with units instead of style sheet text. The public setters are not virtual;
 * set_property and remove_property are, so a derived class can change where values go without
 * touching a setter. A plain style and an element share this interface, which lets one handle,
 * ResourceId, stand for either. Handles resolve through the context open on the calling thread, so
 * a context has to be opened before get is called.
 */
#pragma once
// The typed style record behind every element and mod style: one setter per
// property, each building an engine property and handing it to set_property.
// The numbers of Unit, NavDirection and the keyword enumerations (all but
// FlexWrap, PointerEvents, TextTransform and WhiteSpace) are part of the mod
// interface and never change.
#include <cstdint>
#include <map>
#include <string>

#include "rml/property_id.h"
#include "rml/types.h"
#include "zrvui/theme.h"

namespace zrvui {

// Declared ahead because ResourceId::get returns a Style pointer while Style itself holds a
// ResourceId by value.
class Style;

// A handle of a style or element in its UI context; bit 30 marks elements.
struct ResourceId {
    // The generation starts at bit 20, above the index: the root's 0x00100000 is index 0,
    // generation 1. An element with the same index and generation would be 0x40100000.
    uint32_t id;
    // Compares the whole word, so handles with the same index but another generation or element
    // bit differ. The context is not part of the handle: the root of every context has the same
    // id, so equal ids from two contexts can name different resources.
    bool operator==(const ResourceId&) const = default;
    // The resource in the thread's open context (zrvui::get_resource).
    Style* get() const;
};

enum class Unit : uint32_t { Px = 0, Dp = 1, Percent = 2 };
enum class NavDirection : uint32_t { Up = 0, Right = 1, Down = 2, Left = 3 };

// The numbers come from the position in the list, from None = 0 and Block = 1 up to TableCell =
// 13. A value inserted anywhere but at the end would renumber those after it.
enum class Display : uint32_t {
    None, Block, Inline, InlineBlock, FlowRoot, Flex, InlineFlex,
    Table, InlineTable, TableRow, TableRowGroup, TableColumn, TableColumnGroup, TableCell
};
// Zero is Absolute, so a zero-initialised value does not mean normal flow.
enum class Position : uint32_t { Absolute = 0, Relative = 1 };
enum class AlignItems : uint32_t { FlexStart, FlexEnd, Center, Baseline, Stretch };
enum class JustifyContent : uint32_t { FlexStart, FlexEnd, Center, SpaceBetween, SpaceAround, SpaceEvenly };
// Column is 1 and RowReverse 2, so the two row directions are not neighbours; convert by name
// where another list orders them differently.
enum class FlexDirection : uint32_t { Row = 0, Column = 1, RowReverse = 2, ColumnReverse = 3 };
enum class FlexWrap : uint32_t { NoWrap, Wrap, WrapReverse };
enum class Overflow : uint32_t { Visible, Hidden, Auto, Scroll };
enum class Visibility : uint32_t { Visible, Hidden };
enum class PointerEvents : uint32_t { None, Auto };
enum class Cursor : uint32_t { None, Pointer };
enum class TextAlign : uint32_t { Left, Right, Center, Justify };
enum class TextTransform : uint32_t { None, Capitalize, Uppercase, Lowercase };
enum class WhiteSpace : uint32_t { Normal, Pre, Nowrap, PreWrap, PreLine };
enum class Drag : uint32_t { None, Drag, DragDrop, Block, Clone };
enum class TabIndex : uint32_t { None, Auto };

class Element;

// Contexts own these objects through pointers to this base, elements included.
class Style {
public:
    // Widgets that keep state styles as plain members, such as Tab and Toggle, pass id 0. That is
    // not the root's id, which carries generation 1.
    explicit Style(ResourceId id);
    virtual void set_property(Rml::PropertyId id, const Rml::Property& property);
    virtual void remove_property(Rml::PropertyId id);
    // Must stay virtual: a context's store holds elements as unique_ptr of Style and destroys them
    // through this type.
    virtual ~Style();
    virtual void set_nav_auto(NavDirection direction);
    virtual void set_nav_none(NavDirection direction);
    // "#" and the target element's id (the id its context gave it).
    virtual void set_nav(NavDirection direction, const std::string& target_element_id);
    virtual void set_nav_manual(NavDirection direction, const std::string& target);
    // Lets the holder of a bare Style pointer tell an element apart before casting down.
    virtual bool is_element() const { return false; }

    ResourceId get_resource_id() const { return resource_id; }
    // A context's root gets its id once the context's store exists.
    void set_resource_id(ResourceId id) { resource_id = id; }
    // A reference to the live map, valid only as long as this style; later changes to the map show
    // through it.
    const std::map<Rml::PropertyId, Rml::Property>& get_property_map() const { return property_map; }

    void set_width(float value, Unit unit);
    void set_height(float value, Unit unit);
    void set_min_width(float value, Unit unit);
    void set_min_height(float value, Unit unit);
    void set_max_width(float value, Unit unit);
    void set_max_height(float value, Unit unit);
    void set_top(float value, Unit unit);
    void set_right(float value, Unit unit);
    void set_bottom(float value, Unit unit);
    void set_left(float value, Unit unit);
    void set_margin_top(float value, Unit unit);
    void set_margin_right(float value, Unit unit);
    void set_margin_bottom(float value, Unit unit);
    void set_margin_left(float value, Unit unit);
    void set_padding_top(float value, Unit unit);
    void set_padding_right(float value, Unit unit);
    void set_padding_bottom(float value, Unit unit);
    void set_padding_left(float value, Unit unit);
    void set_border_top_width(float value, Unit unit);
    void set_border_right_width(float value, Unit unit);
    void set_border_bottom_width(float value, Unit unit);
    void set_border_left_width(float value, Unit unit);
    void set_border_top_left_radius(float value, Unit unit);
    void set_border_top_right_radius(float value, Unit unit);
    void set_border_bottom_left_radius(float value, Unit unit);
    void set_border_bottom_right_radius(float value, Unit unit);
    void set_row_gap(float value, Unit unit);
    void set_column_gap(float value, Unit unit);
    void set_flex_basis(float value, Unit unit);
    void set_font_size(float value, Unit unit);
    void set_letter_spacing(float value, Unit unit);
    void set_line_height(float value, Unit unit);

    void set_margin(float value, Unit unit);
    void set_padding(float value, Unit unit);
    void set_border_width(float value, Unit unit);
    void set_border_radius(float value, Unit unit);
    void set_inset(float value, Unit unit);
    void set_gap(float value, Unit unit);

    void set_width_auto();
    void set_height_auto();
    void set_flex_basis_auto();
    void set_margin_top_auto();
    void set_margin_right_auto();
    void set_margin_bottom_auto();
    void set_margin_left_auto();
    void set_margin_auto();

    void set_opacity(float value);
    void set_flex_grow(float value);
    void set_flex_shrink(float value);
    void set_flex(float grow, float shrink);
    void set_flex(float grow, float shrink, float basis, Unit unit);

    void set_color(Color color);
    // The signed 32-bit alpha leaves room for -1 outside the 0 to 255 of Color::a, so an explicit
    // 0 stays distinct from an omitted alpha.
    void set_color(theme::ThemeColor color, int32_t alpha = -1);
    void set_background_color(Color color);
    void set_background_color(theme::ThemeColor color, int32_t alpha = -1);
    void set_image_color(Color color);
    void set_image_color(theme::ThemeColor color, int32_t alpha = -1);
    void set_border_top_color(Color color);
    void set_border_top_color(theme::ThemeColor color, int32_t alpha = -1);
    void set_border_right_color(Color color);
    void set_border_right_color(theme::ThemeColor color, int32_t alpha = -1);
    void set_border_bottom_color(Color color);
    void set_border_bottom_color(theme::ThemeColor color, int32_t alpha = -1);
    void set_border_left_color(Color color);
    void set_border_left_color(theme::ThemeColor color, int32_t alpha = -1);
    void set_border_color(Color color);
    void set_border_color(theme::ThemeColor color, int32_t alpha = -1);

    void set_display(Display display);
    void set_position(Position position);
    void set_align_items(AlignItems align);
    void set_justify_content(JustifyContent justify);
    void set_flex_direction(FlexDirection direction);
    void set_flex_wrap(FlexWrap wrap);
    void set_overflow(Overflow overflow);
    void set_overflow_x(Overflow overflow);
    void set_overflow_y(Overflow overflow);
    void set_visibility(Visibility visibility);
    void set_pointer_events(PointerEvents pointer_events);
    void set_cursor(Cursor cursor);
    void set_font_style(FontStyle style);
    void set_text_align(TextAlign align);
    void set_text_transform(TextTransform transform);
    void set_white_space(WhiteSpace white_space);
    void set_drag(Drag drag);
    void set_tab_index(TabIndex tab_index);
    void set_tab_index_auto();
    void set_tab_index_none();
    void set_focus(bool focus);
    void set_font_weight(uint16_t weight);
    void set_font_family(const std::string& family);

    // The display recorded in this style (not the computed one); Block when none.
    Display get_display() const;
    void hide();
    void show();

    // Both axes share one unit; a mix such as 50 percent by 10 px cannot be given in one call.
    void set_translate(float x, float y, Unit unit);
    void set_scale(float x, float y);
    void set_rotation(float degrees);
    void set_typography(theme::TypographyPreset preset);

private:
    void set_length(Rml::PropertyId id, float value, Unit unit);
    // Takes an int so that one helper serves all the enumerations; they are scoped, so each caller
    // has to convert explicitly.
    void set_keyword(Rml::PropertyId id, int keyword);
    void set_colour(Rml::PropertyId id, Color color);
    void add_transform(const Rml::TransformPrimitive& primitive);

    // Holds at most one value per property id, iterated in id order rather than in the order of
    // the calls.
    std::map<Rml::PropertyId, Rml::Property> property_map;
    // Starts as Block, the same answer get_display gives when no display is recorded. It has room
    // for one display only, so nested hides are not counted.
    Display display_before_hide = Display::Block;
    ResourceId resource_id;
};

}  // namespace zrvui
