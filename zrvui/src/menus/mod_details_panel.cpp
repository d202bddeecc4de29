/*
 * Shows one mod's details in a column: a header with thumbnail, title and version, a scrolling
 * body with authors and description, and a row with the enable toggle and the configure button.
 * The constructor builds the elements once, and set_mod_details() refills them for each mod shown.
 * The panel does not enable or configure a mod itself; it passes those actions to two callbacks
 * set by its owner.
 */
#include "zrvui/menus/mod_details_panel.h"

#include "zrv/mods/mods.h"
#include "zrvui/button.h"
#include "zrvui/container.h"
#include "zrvui/image.h"
#include "zrvui/label.h"
#include "zrvui/theme.h"
#include "zrvui/toggle.h"

namespace zrvui {

namespace {

using theme::ThemeColor;

// Shown when set_mod_details() is asked for a message with code 0, that is, when there is no error
// to report.
constexpr const char* required_text = "A currently enabled mod requires this mod";

}  // namespace

// Two authors "A" and "B" give "Authors: A, B"; an empty list leaves just the heading "Authors:".
std::string authors_text(const std::vector<std::string>& authors) {
    std::string text = "Authors:";
    for (size_t i = 0; i < authors.size(); i++) text += (i == 0 ? " " : ", ") + authors[i];
    return text;
}

ModDetailsPanel::ModDetailsPanel(ResourceId id, Element* parent) : Element(id, parent, 0u, "div", false) {
    // Marks the details as belonging to no mod until set_mod_details() stores real ones.
    details.version = zrv::Version{-1, -1, -1, ""};
    const ContextId context = get_current_context();
    set_flex(1, 1, 200, Unit::Percent);
    set_height(100, Unit::Percent);
    set_display(Display::Flex);
    set_flex_direction(FlexDirection::Column);
    set_background_color(ThemeColor::BGOverlay);

    header_container = context.create_element<Container>(this, FlexDirection::Row, JustifyContent::FlexStart, 0u);
    // The header and the button row neither grow nor shrink, so a long description scrolls in the
    // body between them instead of squeezing them.
    header_container->set_flex(0, 0);
    header_container->set_padding(16, Unit::Dp);
    header_container->set_gap(16, Unit::Dp);
    header_container->set_background_color(ThemeColor::BGShadow);
    header_container->set_border_bottom_width(theme::border_width(), Unit::Dp);
    header_container->set_border_bottom_color(ThemeColor::BorderSoft);

    thumbnail_container =
        context.create_element<Container>(header_container, FlexDirection::Column, JustifyContent::SpaceEvenly, 0u);
    thumbnail_container->set_flex(0, 0);
    thumbnail_image = context.create_element<Image>(thumbnail_container, "");
    thumbnail_image->set_width(100, Unit::Dp);
    thumbnail_image->set_height(100, Unit::Dp);
    thumbnail_image->set_background_color(ThemeColor::BGOverlay);

    header_details_container =
        context.create_element<Container>(header_container, FlexDirection::Column, JustifyContent::SpaceEvenly, 0u);
    // Takes the width left beside the thumbnail, which has a fixed size of 100 by 100.
    header_details_container->set_flex(1, 1, 100, Unit::Percent);
    header_details_container->set_text_align(TextAlign::Left);
    title_label = context.create_element<Label>(header_details_container, LabelStyle::Title);
    version_label = context.create_element<Label>(header_details_container, LabelStyle::Large);

    body_container = context.create_element<ScrollContainer>(this, ScrollDirection::Vertical);
    body_container->set_text_align(TextAlign::Left);
    body_container->set_padding(16, Unit::Dp);
    authors_label = context.create_element<Label>(body_container, LabelStyle::Large);
    authors_label->set_margin_bottom(16, Unit::Dp);
    description_label = context.create_element<Label>(body_container, LabelStyle::Large);

    buttons_container = context.create_element<Container>(this, FlexDirection::Row, JustifyContent::SpaceBetween, 0u);
    buttons_container->set_as_navigation_container(NavigationType::Horizontal);
    buttons_container->set_flex(0, 0);
    buttons_container->set_padding(16, Unit::Dp);
    buttons_container->set_border_top_width(theme::border_width(), Unit::Dp);
    buttons_container->set_border_top_color(ThemeColor::BorderSoft);
    buttons_container->set_background_color(ThemeColor::BGShadow);

    enable_container =
        context.create_element<Container>(buttons_container, FlexDirection::Row, JustifyContent::FlexStart, 0u);
    enable_container->set_align_items(AlignItems::Center);
    enable_container->set_gap(16, Unit::Dp);
    enable_toggle = context.create_element<Toggle>(enable_container, ToggleSize::Large);
    // The lambda reads the member when the toggle changes, so the owner may set or replace the
    // callback after construction. While none is set, the change is ignored.
    enable_toggle->add_checked_callback([this](bool checked) {
        if (mod_toggled_callback) mod_toggled_callback(checked);
    });
    enable_label = context.create_element<Label>(enable_container, "", LabelStyle::Small);
    enable_label->set_color(ThemeColor::Primary);
    // Hidden from the start, as no message applies before a mod is shown.
    enable_label->set_display(Display::None);

    configure_button = context.create_element<Button>(buttons_container, "Configure", ButtonStyle::Secondary, 72);
    // Tests the callback at press time, like the toggle, so a press without one does nothing.
    configure_button->add_pressed_callback([this] {
        if (mod_configure_pressed_callback) mod_configure_pressed_callback();
    });
}

ModDetailsPanel::~ModDetailsPanel() = default;

// Replaces everything the panel shows, so nothing from the previous mod stays visible. The caller
// decides whether the toggle and button can be used; the panel does not derive that from the
// details.
void ModDetailsPanel::set_mod_details(const zrv::mods::ModDetails& shown, const std::string& thumbnail,
                                      bool mod_enabled, bool toggle_enabled, bool show_message,
                                      bool configure_enabled, uint32_t message_code) {
    // The panel keeps its own copy, so the caller's object need not outlive this call.
    details = shown;
    thumbnail_image->set_src(thumbnail);
    title_label->set_text(details.display_name);
    version_label->set_text(details.version.to_string());
    authors_label->set_text(authors_text(details.authors));
    description_label->set_text(details.description);
    enable_toggle->set_checked(mod_enabled);
    enable_toggle->set_enabled(toggle_enabled);
    configure_button->set_enabled(configure_enabled);
    // A nonzero code selects the text for that error, and zero the notice that another enabled mod
    // requires this one. Without a message the label is only hidden: its old text remains but is
    // always overwritten before it is shown again.
    if (show_message) {
        enable_label->set_display(Display::Block);
        enable_label->set_text(message_code != 0 ? zrv::mods::get_mod_error_text(message_code) : required_text);
    } else {
        enable_label->set_display(Display::None);
    }
}

// Replaces the earlier callback; passing an empty function detaches it.
void ModDetailsPanel::set_mod_toggled_callback(std::function<void(bool)> callback) {
    mod_toggled_callback = std::move(callback);
}

void ModDetailsPanel::set_mod_configure_pressed_callback(std::function<void()> callback) {
    mod_configure_pressed_callback = std::move(callback);
}

// Blocks the toggle but leaves its checked state as it was. The next set_mod_details() call sets
// the enabled state anew, so this lasts only for the mod now shown.
void ModDetailsPanel::disable_toggle() { enable_toggle->set_enabled(false); }

}  // namespace zrvui
