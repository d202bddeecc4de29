/*
 * Lays out a page as a column of header, body and footer, with a left and a right part in each for
 * other code to fill. The bars are created with the page but start undisplayed; show_header() and
 * show_footer() reveal one and return it. Showing or hiding a bar leaves its contents alone, so a
 * caller that fills it again has to clear it first or reuse what is there.
 */
#include "zrvui/menus/config_page.h"

#include "zrvui/container.h"

namespace zrvui {

using theme::ThemeColor;

ConfigHeaderFooter::ConfigHeaderFooter(ResourceId id, Element* parent, bool is_header)
    : Element(id, parent, 0, "div", false) {
    set_display(Display::Flex);
    set_position(Position::Relative);
    set_flex_direction(FlexDirection::Row);
    set_align_items(AlignItems::Center);
    set_justify_content(JustifyContent::SpaceBetween);
    set_width(100, Unit::Percent);
    set_height_auto();
    set_as_navigation_container(NavigationType::Horizontal);
    set_padding(20, Unit::Dp);
    set_background_color(ThemeColor::BGShadow);
    // The one border line faces the body: below a header, above a footer. The footer also rounds
    // its lower corners, since it forms the bottom edge of the page when shown.
    if (is_header) {
        set_border_bottom_width(theme::border_width(), Unit::Dp);
        set_border_bottom_color(ThemeColor::BorderSoft);
    } else {
        set_border_top_width(theme::border_width(), Unit::Dp);
        set_border_top_color(ThemeColor::BorderSoft);
        set_border_bottom_left_radius(theme::border_radius_lg(), Unit::Dp);
        set_border_bottom_right_radius(theme::border_radius_lg(), Unit::Dp);
    }
    ContextId context = get_current_context();
    left = context.create_element<Container>(this, FlexDirection::Row, JustifyContent::FlexStart, 0u);
    right = context.create_element<Container>(this, FlexDirection::Row, JustifyContent::FlexEnd, 0u);
    for (Container* group : {left, right}) {
        group->set_align_items(AlignItems::Center);
        group->set_width_auto();
        group->set_height_auto();
        group->set_flex_basis_auto();
        group->set_gap(8, Unit::Dp);
        group->set_as_navigation_container(NavigationType::Horizontal);
    }
}

ConfigHeaderFooter::~ConfigHeaderFooter() = default;

ConfigBody::ConfigBody(ResourceId id, Element* parent) : Element(id, parent, 0, "div", false) {
    set_display(Display::Flex);
    set_position(Position::Relative);
    set_flex_grow(1);
    set_flex_shrink(1);
    set_flex_basis_auto();
    set_flex_direction(FlexDirection::Row);
    set_width(100, Unit::Percent);
    ContextId context = get_current_context();
    left = context.create_element<Element>(this, 0u, "div", false);
    right = context.create_element<Element>(this, 0u, "div", false);
    for (Element* half : {left, right}) {
        // Both halves ask for the full width and shrink at the same rate, so they end up equal: in
        // a 1000 dp body, 500 each. If one half is undisplayed, the other takes the whole width.
        half->set_flex_grow(1);
        half->set_flex_shrink(1);
        half->set_flex_basis(100, Unit::Percent);
        half->set_width_auto();
        half->set_height_auto();
        half->set_padding(16, Unit::Dp);
    }
}

ConfigBody::~ConfigBody() = default;

ConfigPage::ConfigPage(ResourceId id, Element* parent, uint32_t events_enabled)
    : Element(id, parent, events_enabled, "div", false) {
    set_display(Display::Flex);
    set_position(Position::Relative);
    set_flex_grow(1);
    set_flex_shrink(1);
    set_flex_basis(100, Unit::Percent);
    set_flex_direction(FlexDirection::Column);
    set_justify_content(JustifyContent::SpaceBetween);
    set_width(100, Unit::Percent);
    set_height(100, Unit::Percent);
    ContextId context = get_current_context();
    // Creation order is the order on screen, as the page is a column. A hidden bar still exists,
    // so the header and footer pointers can be used at any time after construction.
    header = context.create_element<ConfigHeaderFooter>(this, true);
    header->set_display(Display::None);
    body = context.create_element<ConfigBody>(this);
    // With the footer hidden the page itself forms the bottom edge and carries the rounded
    // corners.
    set_border_bottom_left_radius(theme::border_radius_lg(), Unit::Dp);
    set_border_bottom_right_radius(theme::border_radius_lg(), Unit::Dp);
    footer = context.create_element<ConfigHeaderFooter>(this, false);
    footer->set_display(Display::None);
}

ConfigPage::~ConfigPage() = default;

ConfigHeaderFooter* ConfigPage::show_header() {
    header->set_display(Display::Flex);
    return header;
}

void ConfigPage::hide_header() { header->set_display(Display::None); }

// The footer now has the rounded corners, so the page squares off its own. hide_footer() has to
// put them back, and both may be called repeatedly with the same result.
ConfigHeaderFooter* ConfigPage::show_footer() {
    footer->set_display(Display::Flex);
    set_border_bottom_left_radius(0, Unit::Dp);
    set_border_bottom_right_radius(0, Unit::Dp);
    return footer;
}

void ConfigPage::hide_footer() {
    footer->set_display(Display::None);
    set_border_bottom_left_radius(theme::border_radius_lg(), Unit::Dp);
    set_border_bottom_right_radius(theme::border_radius_lg(), Unit::Dp);
}

}  // namespace zrvui
