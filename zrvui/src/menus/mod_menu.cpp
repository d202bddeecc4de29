/*
 * Shows the mods tab: a list that can be reordered by dragging, a details panel for the selected
 * mod, and a footer with file actions. The list is rebuilt from mod_details, and buttons, spacers
 * and details are matched by position, so they have to change together. Outside code reaches the
 * living menu through active_menu and only marks work, which the menu does at its next update.
 * Configuring a mod fills one shared sub-modal, whose closing saves the settings and applies a
 * texture pack switch.
 */
#include "zrvui/menus/mod_menu.h"

#include <atomic>
#include <cmath>
#include <limits>
#include <list>
#include <stdexcept>

#include "platform/process.h"
#include "zrv/mods/mods.h"
#include "zrv/runtime.h"
#include "zrvui/button.h"
#include "zrvui/container.h"
#include "zrvui/icon_button.h"
#include "zrvui/label.h"
#include "zrvui/menus/config_page.h"
#include "zrvui/menus/config_page_options_menu.h"
#include "zrvui/menus/launcher.h"
#include "zrvui/menus/mod_details_panel.h"
#include "zrvui/menus/modal.h"
#include "zrvui/menus/settings_modal.h"
#include "zrvui/program_config.h"
#include "zrvui/texture_pack_actions.h"
#include "zrvui/theme.h"
#include "zrvui/toggle.h"
#include "zrvui/ui_driver.h"

namespace zrvui {

namespace {

using theme::ThemeColor;

// Written and read with the settings modal's context open.
std::atomic<ModMenu*> active_menu{nullptr};
// One sub-modal serves all mods: it is created once, and its header and body are refilled each
// time a mod is configured.
Modal* config_modal = nullptr;
std::function<void(const std::string&)> open_folder_override;

// The height of one row in dp: the 120 dp thumbnail plus 4 dp of padding above and below. The gap
// therefore takes the room the hidden entry leaves.
constexpr float gap_height = 128;

Element* div(Element* parent) { return get_current_context().create_element<Element>(parent, 0u, "div", false); }

// Runs with the settings modal's context open while a menu lives.
template <typename F>
void with_live_menu(F&& f) {
    // Returns early when there is no menu, before the modal context is needed. The pointer is
    // loaded again once the context is open, since the menu may have gone in between.
    if (active_menu.load() == nullptr) return;
    ContextId context = ContextId::null();
    try {
        context = config::get_modal_context_id();
    } catch (const std::runtime_error&) {
        // Without a settings modal context there is nothing to open, so the request is dropped.
        return;
    }
    // A caller may already have this context open; it is closed below only if it was opened here.
    const bool opened = context.open_if_not_already();
    if (ModMenu* menu = active_menu.load()) f(*menu);
    if (opened) context.close();
}

// The closing steps of the sub-modal, for whichever menu lives then.
void mod_configuration_closed() {
    if (ModMenu* menu = active_menu.load()) menu->close_mod_configuration();
}

}  // namespace

bool is_mod_enabled_or_auto(const zrv::mods::ModDetails& details) {
    return zrv::mods::is_mod_enabled(details.mod_id) || zrv::mods::is_mod_auto_enabled(details.mod_id);
}

void create_mod_config_modal() {
    // Makes repeated calls harmless: the menu's constructor and each configure request call this,
    // and only the first creates a modal, unless forget_mod_config_modal has cleared the pointer
    // since.
    if (config_modal != nullptr) return;
    config_modal = Modal::create_modal(ModalType::Default);
    config_modal->context.set_captures_input(true);
    config_modal->context.set_captures_mouse(true);
}

ModMenu* get_active_mod_menu() { return active_menu.load(); }

Modal* get_mod_config_modal() { return config_modal; }

void forget_mod_config_modal() { config_modal = nullptr; }

void set_open_folder_for_testing(std::function<void(const std::string&)> open) {
    open_folder_override = std::move(open);
}

void refresh_mod_menu(bool scan) {
    with_live_menu([scan](ModMenu& menu) {
        // The flags are set before the update is queued, and the list is rebuilt in process_event,
        // not inside this call.
        menu.refresh_pending = true;
        menu.refresh_scan = scan;
        menu.queue_update();
    });
}

void update_mod_menu() {
    // Leaves the list as it is; the Update only checks again whether the game has started and
    // whether the selected mod is locked.
    with_live_menu([](ModMenu& menu) { menu.queue_update(); });
}

ModMenu::ModMenu(ResourceId id, Element* parent) : Element(id, parent, 0u, "div", false) {
    if (get_game_mod_id().empty()) {
        // The parent must not keep a pointer to the element the throw destroys.
        if (parent != nullptr) parent->remove_child(id, false);
        throw std::runtime_error("ModMenu created before game mod ID was set. call update_game_mod_id() first.");
    }
    menu_game_mod_id = get_game_mod_id();
    // Comes after the throw above, so a menu that failed to construct is never published.
    active_menu = this;

    ContextId context = get_current_context();
    set_display(Display::Flex);
    set_position(Position::Relative);
    set_flex(1, 1, 100, Unit::Percent);
    set_flex_direction(FlexDirection::Column);
    set_align_items(AlignItems::Center);
    set_justify_content(JustifyContent::FlexStart);
    set_width(100, Unit::Percent);
    set_height(100, Unit::Percent);

    body_container = context.create_element<Container>(this, FlexDirection::Row, JustifyContent::FlexStart, 0u);
    // Navigation is nested: horizontal between the list and the panel, vertical within the list.
    body_container->set_as_navigation_container(NavigationType::Horizontal);
    body_container->set_flex(1, 1, 100, Unit::Percent);
    body_container->set_width(100, Unit::Percent);
    body_container->set_height(100, Unit::Percent);

    list_container = context.create_element<Container>(body_container, FlexDirection::Column, JustifyContent::Center, 0u);
    list_container->set_as_navigation_container(NavigationType::Vertical);
    list_container->set_as_primary_focus(true);
    list_container->set_display(Display::Block);
    list_container->set_flex_basis(100, Unit::Percent);
    list_container->set_align_items(AlignItems::Center);
    list_container->set_height(100, Unit::Percent);
    list_container->set_background_color(ThemeColor::BGShadow);
    list_container->set_border_bottom_left_radius(16, Unit::Dp);

    list_scroll_container = context.create_element<ScrollContainer>(list_container, ScrollDirection::Vertical);

    mod_details_panel = context.create_element<ModDetailsPanel>(body_container);
    mod_details_panel->set_mod_toggled_callback([this](bool enabled) { mod_toggled(enabled); });
    mod_details_panel->set_mod_configure_pressed_callback([this] { mod_configure_requested(); });

    // Stands in for the body while there are no mods; create_mod_list shows one of the two and
    // hides the other.
    no_mods_container = context.create_element<Container>(this, FlexDirection::Column, JustifyContent::SpaceBetween, 0u);
    no_mods_container->set_flex(1, 1, 100, Unit::Percent);
    no_mods_container->set_display(Display::None);
    // An empty element before and after the label makes it the middle one of three, so
    // SpaceBetween puts it in the centre.
    div(no_mods_container);
    Label* no_mods = context.create_element<Label>(no_mods_container, "You have no mods. Go get some!", LabelStyle::Title);
    no_mods->set_typography(theme::TypographyPreset::Header3);
    div(no_mods_container);

    footer_container = context.create_element<Container>(this, FlexDirection::Row, JustifyContent::FlexStart, 0u);
    footer_container->set_as_navigation_container(NavigationType::Horizontal);
    footer_container->set_width(100, Unit::Percent);
    footer_container->set_align_items(AlignItems::Center);
    footer_container->set_background_color(ThemeColor::BGShadow);
    footer_container->set_border_top_width(theme::border_width(), Unit::Dp);
    footer_container->set_border_top_color(ThemeColor::BorderSoft);
    footer_container->set_padding(20, Unit::Dp);
    footer_container->set_gap(20, Unit::Dp);
    footer_container->set_border_bottom_left_radius(16, Unit::Dp);
    footer_container->set_border_bottom_right_radius(16, Unit::Dp);

    install_mods_button = context.create_element<Button>(footer_container, "Install Mods", ButtonStyle::Primary, 72);
    install_mods_button->add_pressed_callback([this] { open_install_dialog(); });
    // Grows into the free width, which pushes the refresh and folder buttons to the right end.
    Element* filler = div(footer_container);
    filler->set_flex_grow(1);
    filler->set_flex_shrink(0);
    filler->set_flex_basis_auto();
    refresh_button = context.create_element<IconButton>(footer_container, "icons/Reset.svg", ButtonStyle::Secondary, 72);
    refresh_button->add_pressed_callback([this] { refresh_mods(true); });
    mods_folder_button =
        context.create_element<Button>(footer_container, "Open Mods Folder", ButtonStyle::Elevated, 72);
    mods_folder_button->add_pressed_callback([this] { open_mods_folder(); });

    // The copy of an entry that follows the pointer during a drag. It is placed absolutely within
    // this menu, hence the subtraction of the menu's top in mod_dragged.
    mod_entry_floating_view = context.create_element<ModEntryView>(this);
    mod_entry_floating_view->set_display(Display::None);
    mod_entry_floating_view->set_position(Position::Absolute);
    mod_entry_floating_view->set_style_enabled("checked", true);

    // Creating the sub-modal opens a context of its own.
    context.close();
    create_mod_config_modal();
    context.open();
    // Comes last, because building the list uses the containers, the details panel and the
    // floating view's siblings created above.
    refresh_mods(false);
}

ModMenu::~ModMenu() {
    ModMenu* self = this;
    // Clears the pointer only if it still names this menu. If a newer menu was built before this
    // one is destroyed, that one stays active.
    active_menu.compare_exchange_strong(self, nullptr);
    for (const std::string& name : loaded_thumbnails) release_image(name);
}

void ModMenu::refresh_mods(bool scan) {
    // Releases the images of the previous list before the new one queues its own.
    for (const std::string& name : loaded_thumbnails) release_image(name);
    // A scan asked for while the game runs is passed over, but the list is still rebuilt from the
    // mods already known.
    if (scan && !zrv::is_game_started()) zrv::mods::scan_mods();
    mod_details = zrv::mods::get_all_mod_details(menu_game_mod_id);
    create_mod_list();
}

void ModMenu::create_mod_list() {
    ContextId context = get_current_context();
    // This removes the elements that both vectors point to, so the vectors must be emptied along
    // with it.
    list_scroll_container->clear_children();
    mod_entry_buttons.clear();
    mod_entry_spacers.clear();
    // The entries it named are gone.
    active_mod_index = -1;

    for (size_t i = 0; i < mod_details.size(); i++) {
        const zrv::mods::ModDetails& details = mod_details[i];
        const std::vector<char> bytes = zrv::mods::get_mod_thumbnail(details.mod_id);
        const std::string source = generate_thumbnail_src_for_mod(details);
        // A mod without thumbnail bytes queues no image and adds no name to release, though its
        // entry still gets the source name.
        if (!bytes.empty()) {
            queue_image_from_bytes_file(source, std::vector<uint8_t>(bytes.begin(), bytes.end()));
            loaded_thumbnails.insert(source);
        }
        mod_entry_spacers.push_back(context.create_element<ModEntrySpacer>(list_scroll_container));
        // The index is the row's position, not the mod's identity. After a drag the buttons stay
        // where they are and their contents change, so the index remains right.
        auto* entry = context.create_element<ModEntryButton>(list_scroll_container, uint32_t(i));
        entry->set_mod_selected_callback([this](uint32_t index) { mod_selected(index); });
        entry->set_mod_drag_callback([this](uint32_t index, const EventDrag& drag) { mod_dragged(index, drag); });
        entry->set_mod_details(details);
        entry->set_mod_thumbnail(source);
        entry->set_mod_enabled(is_mod_enabled_or_auto(details));
        mod_entry_buttons.push_back(entry);
    }
    // With n entries there are n + 2 spacers: one before each entry, one after the last entry for
    // a drop at the end, and a final one that only adds room during a drag. Three mods give five
    // spacers.
    mod_entry_spacers.push_back(context.create_element<ModEntrySpacer>(list_scroll_container));
    mod_entry_spacers.push_back(context.create_element<ModEntrySpacer>(list_scroll_container));
    // Sized here and filled at the start of a drag.
    mod_entry_tops.resize(mod_entry_buttons.size());

    if (mod_details.empty()) {
        body_container->set_display(Display::None);
        no_mods_container->set_display(Display::Flex);
    } else {
        body_container->set_display(Display::Flex);
        no_mods_container->set_display(Display::None);
        // Needs the complete button list, so it runs after the loop.
        mod_selected(0);
    }
}

void ModMenu::mod_selected(uint32_t index) {
    // The old entry is cleared before the new index is checked, so an index out of range leaves no
    // mod selected. Selecting the same entry again clears it and sets it once more below.
    if (active_mod_index >= 0 && size_t(active_mod_index) < mod_entry_buttons.size())
        mod_entry_buttons[size_t(active_mod_index)]->set_selected(false);
    if (index >= mod_details.size() || index >= mod_entry_buttons.size()) {
        active_mod_index = -1;
        return;
    }
    active_mod_index = int32_t(index);
    const zrv::mods::ModDetails& details = mod_details[index];
    const std::string source = generate_thumbnail_src_for_mod(details);
    const zrv::config::ConfigSchema schema = zrv::mods::get_mod_config_schema(details.mod_id);
    const bool enabled = is_mod_enabled_or_auto(details);
    const bool auto_enabled = zrv::mods::is_mod_auto_enabled(details.mod_id);
    const uint32_t flag = zrv::mods::get_unsupported_mod_reason(details.mod_id);
    const bool unsupported = zrv::mods::is_mod_version_unsupported(details.mod_id, details.version);
    // A toggle is locked for a mod that is enabled automatically, for an unsupported version, and,
    // while the game runs, for a mod that cannot be switched at runtime. The panel also gets the
    // first two causes by themselves, so it can tell them from the lock that comes with a running
    // game.
    const bool locked = auto_enabled || unsupported || (!details.runtime_toggleable && zrv::is_game_started());
    mod_details_panel->set_mod_details(details, source, enabled, !locked, auto_enabled || unsupported,
                                       !schema.options.empty(), flag);
    mod_entry_buttons[index]->set_selected(true);
}

bool ModMenu::selected_mod_locked() const {
    // With no selection there is no toggle to lock.
    if (active_mod_index < 0 || size_t(active_mod_index) >= mod_details.size()) return false;
    const zrv::mods::ModDetails& details = mod_details[size_t(active_mod_index)];
    // The same rule as in mod_selected, worked out afresh because the game may have started since
    // the mod was selected.
    return zrv::mods::is_mod_auto_enabled(details.mod_id) ||
           zrv::mods::is_mod_version_unsupported(details.mod_id, details.version) ||
           (!details.runtime_toggleable && zrv::is_game_started());
}

void ModMenu::mod_toggled(bool enabled) {
    if (active_mod_index < 0 || size_t(active_mod_index) >= mod_details.size()) return;
    zrv::mods::enable_mod(mod_details[size_t(active_mod_index)].mod_id, enabled);
    // All rows are refreshed, not just the toggled one, since a change to one mod can alter which
    // others are enabled automatically.
    for (size_t i = 0; i < mod_entry_buttons.size() && i < mod_details.size(); i++)
        mod_entry_buttons[i]->set_mod_enabled(is_mod_enabled_or_auto(mod_details[i]));
}

void ModMenu::process_event(const Event& event) {
    if (event.type != EventType::Update) return;
    if (refresh_pending) {
        // Both flags are copied and cleared before the refresh runs, so a request that arrives
        // during it is kept for the next update.
        const bool scan = refresh_scan;
        refresh_pending = false;
        refresh_scan = false;
        refresh_mods(scan);
    }
    if (zrv::is_game_started()) {
        install_mods_button->set_enabled(false);
        refresh_button->set_enabled(false);
    }
    // Runs after a pending refresh, so it judges the selection the refresh has made.
    if (selected_mod_locked()) mod_details_panel->disable_toggle();
}

// With entry a hidden, the gap that puts it at position t lies before entry
// t when t <= a and after it when t > a.
ModEntrySpacer* ModMenu::gap_spacer(uint32_t position, uint32_t dragged) const {
    // With entry 1 of three dragged, positions 0, 1 and 2 give spacers 0, 1 and 3. Spacer 2 lies
    // directly behind the hidden entry, in the same visible place as spacer 1, and is skipped. The
    // final spacer is never returned for a valid position.
    const size_t index = position > dragged ? size_t(position) + 1 : size_t(position);
    return index < mod_entry_spacers.size() ? mod_entry_spacers[index] : nullptr;
}

void ModMenu::mod_dragged(uint32_t a, const EventDrag& drag) {
    const uint32_t count = uint32_t(mod_entry_buttons.size());
    // Guards the indexing below: a is a valid row, so count is at least 1, and the spacers have
    // the layout made by create_mod_list.
    if (a >= count || mod_entry_spacers.size() != size_t(count) + 2) return;
    ModEntryButton* entry = mod_entry_buttons[a];
    ModEntrySpacer* last = mod_entry_spacers.back();
    switch (drag.phase) {
    case DragPhase::Start: {
        const float menu_top = get_absolute_top();
        // All positions and sizes are read before the entry is hidden, because hiding it moves the
        // rows below. The moves that follow compare against this unchanged picture of the list.
        for (uint32_t i = 0; i < count; i++) mod_entry_tops[i] = mod_entry_buttons[i]->get_offset_top();
        const float width = entry->get_client_width(), height = entry->get_client_height();
        const float left = entry->get_absolute_left(), top = entry->get_absolute_top();
        entry->set_display(Display::None);
        entry->set_focused(false);
        mod_entry_floating_view->set_display(Display::Flex);
        mod_entry_floating_view->set_mod_details(mod_details[a]);
        mod_entry_floating_view->set_mod_thumbnail(generate_thumbnail_src_for_mod(mod_details[a]));
        mod_entry_floating_view->set_mod_enabled(is_mod_enabled_or_auto(mod_details[a]));
        mod_entry_floating_view->set_left(0, Unit::Px);
        // Turns an absolute position into one relative to the menu.
        mod_entry_floating_view->set_top(top - menu_top, Unit::Px);
        mod_entry_floating_view->set_width(width, Unit::Px);
        mod_entry_floating_view->set_height(height, Unit::Px);
        drag_start_position = {drag.x, drag.y};
        drag_entry_position = {left, top};
        drag_target_index = a;
        ModEntrySpacer* gap = gap_spacer(a, a);
        // Opens at once and in the entry's own place, so the list does not jump when the entry
        // disappears.
        gap->set_target_height(gap_height, false);
        gap->set_highlighted(true);
        last->set_target_height(gap_height, false);
        break;
    }
    case DragPhase::Move: {
        const float menu_top = get_absolute_top();
        const float scroll = list_scroll_container->get_scroll_top();
        const float dy = drag.y - drag_start_position.y;
        mod_entry_floating_view->set_left(0, Unit::Px);
        mod_entry_floating_view->set_top(dy + drag_entry_position.top - menu_top, Unit::Px);
        // Brings the dragged entry's top into the terms of the recorded tops by adding the scroll
        // offset. An entry that began at 300, moved down by 150, with 40 scrolled and the menu at
        // 100, gives 390; among tops 0, 128, 256 and 384 the nearest is the last, so the target is
        // 3.
        const float at = dy + drag_entry_position.top + scroll - menu_top;
        float best = std::numeric_limits<float>::max();
        uint32_t target = 0;
        for (uint32_t i = 0; i < count; i++) {
            const float distance = std::fabs(at - mod_entry_tops[i]);
            // The tops ascend, so distances shrink up to the nearest row and then grow; the first
            // that does not shrink ends the search. On a tie the upper row wins: 64 lies equally
            // far from 0 and 128 and gives 0.
            if (!(distance < best)) break;
            best = distance;
            target = i;
        }
        // Without this every small movement would close and reopen the same gap.
        if (target == drag_target_index) break;
        ModEntrySpacer* previous = gap_spacer(drag_target_index, a);
        // The old gap closes while the new one opens at the same speed, so the list's total height
        // hardly changes.
        previous->set_target_height(0, true);
        previous->set_highlighted(false);
        drag_target_index = target;
        ModEntrySpacer* gap = gap_spacer(target, a);
        gap->set_target_height(gap_height, true);
        gap->scroll_into_view(true);
        gap->set_highlighted(true);
        break;
    }
    case DragPhase::End: {
        const uint32_t n = std::min(drag_target_index, count - 1);
        entry->set_display(Display::Block);
        // The dragged row's button will show another mod if the order changes, so its selected
        // look is removed; mod_selected below sets it on row n.
        entry->set_selected(false);
        ModEntrySpacer* gap = gap_spacer(n, a);
        gap->set_target_height(0, false);
        gap->set_highlighted(false);
        mod_entry_floating_view->set_display(Display::None);
        zrv::mods::set_mod_order(menu_game_mod_id, mod_details[a].mod_id, n);
        // The order is read back, and the existing buttons are refilled from it instead of being
        // rebuilt. The loop stops at the shorter of the two lists.
        mod_details = zrv::mods::get_all_mod_details(menu_game_mod_id);
        for (size_t i = 0; i < mod_entry_buttons.size() && i < mod_details.size(); i++) {
            mod_entry_buttons[i]->set_mod_details(mod_details[i]);
            mod_entry_buttons[i]->set_mod_thumbnail(generate_thumbnail_src_for_mod(mod_details[i]));
            mod_entry_buttons[i]->set_mod_enabled(is_mod_enabled_or_auto(mod_details[i]));
        }
        mod_selected(n);
        // For the last row the final spacer is scrolled to instead, while it still has its height;
        // it is collapsed just after.
        if (n + 1 < count) mod_entry_buttons[n]->scroll_into_view(true);
        else last->scroll_into_view(true);
        last->set_target_height(0, false);
        break;
    }
    default: break;
    }
}

// ---- Configuration and file actions ----

void ModMenu::mod_configure_requested() {
    if (active_mod_index < 0 || size_t(active_mod_index) >= mod_details.size()) return;
    // A copy, so it does not depend on the list staying unchanged while the sub-modal is built.
    const zrv::mods::ModDetails details = mod_details[size_t(active_mod_index)];
    create_mod_config_modal();
    Modal* modal = config_modal;
    const ContextId previous = get_current_context();
    // The menu's context is closed while the modal's is filled and opened again before the modal
    // is shown.
    previous.close();
    modal->context.open();
    modal->set_on_close_callback(mod_configuration_closed);

    Container* left = modal->header->left;
    left->set_padding(16, Unit::Dp);
    left->set_padding_left(20, Unit::Dp);
    left->set_gap(24, Unit::Dp);
    left->set_flex(1, 1, 100, Unit::Percent);
    // The modal is reused, so the header and, further down, the body still hold the content of the
    // mod configured before.
    left->clear_children();
    Button* back = modal->context.create_element<Button>(left, "Back", ButtonStyle::Secondary, 48);
    back->add_pressed_callback([modal] { modal->close(); });
    // The first Back press moves the focus to the Back button, and a press while it has the focus
    // closes the modal.
    modal->set_menu_action_callback(
        MenuAction::Back,
        [modal, back] {
            if (modal->context.get_focused_element() == back) modal->close();
            else back->focus();
        },
        "Back");
    modal->context.create_element<Label>(left, details.display_name, LabelStyle::Large);

    modal->body->clear_children();
    // A mod without a config leaves the body empty.
    if (zrv::config::Config* settings = zrv::mods::get_mod_config(details.mod_id))
        modal->context.create_element<ConfigPageOptionsMenu>(modal->body, settings, false);
    modal->context.close();
    previous.open();
    modal->open();
    back->focus();
}

void ModMenu::close_mod_configuration() {
    if (active_mod_index < 0 || size_t(active_mod_index) >= mod_details.size()) return;
    const std::string mod_id = mod_details[size_t(active_mod_index)].mod_id;
    // A rescan meanwhile may have closed the mod: nothing left to save.
    zrv::config::Config* settings = zrv::mods::get_mod_config(mod_id);
    if (settings == nullptr) return;
    // Saved before the texture pack options are looked at, so the settings are kept whatever those
    // options do.
    settings->save_config();
    mod_details_panel->configure_button->focus();
    const zrv::config::ConfigSchema schema = settings->copy_config_schema();
    // Stops at the first option that is a texture pack toggle; later ones are not looked at.
    for (const zrv::config::ConfigOption& option : schema.options)
        if (apply_texture_pack_option(option, settings->get_option_value(option.id))) break;
}

bool ModMenu::apply_texture_pack_option(const zrv::config::ConfigOption& option,
                                        const zrv::config::ConfigValue& value) {
    if (!renderer::is_texture_pack_toggle_option(option, true)) return false;
    if (option.type == zrv::config::ConfigOptionType::Enum) {
        // Choice 0 means off and every other choice on. A value of another type changes nothing,
        // yet the option still counts as found and ends the caller's loop.
        if (const auto* index = std::get_if<uint32_t>(&value)) set_mod_texture_pack_enabled(*index != 0);
    } else if (option.type == zrv::config::ConfigOptionType::Bool) {
        if (const auto* flag = std::get_if<bool>(&value)) set_mod_texture_pack_enabled(*flag);
    }
    return true;
}

void ModMenu::set_mod_texture_pack_enabled(bool enabled) {
    if (active_mod_index < 0 || size_t(active_mod_index) >= mod_details.size()) return;
    const std::string& mod_id = mod_details[size_t(active_mod_index)].mod_id;
    if (enabled) renderer::secondary_enable_texture_pack(mod_id);
    else renderer::secondary_disable_texture_pack(mod_id);
}

void ModMenu::open_install_dialog() {
    open_file_dialog_multiple([](bool success, const std::list<std::filesystem::path>& paths) {
        if (!success) return;
        // The files are handed over with no context open, and the closed one is opened again
        // afterwards. A null id means none was open, so there is nothing to restore.
        const ContextId closed = try_close_current_context();
        drop_files(std::vector<std::filesystem::path>(paths.begin(), paths.end()));
        if (!(closed == ContextId::null())) closed.open();
    });
}

void ModMenu::open_mods_folder() {
    const std::string path = zrv::mods::get_mods_folder_path().string();
    // A function set through set_open_folder_for_testing takes the place of starting a program.
    if (open_folder_override) open_folder_override(path);
    else platform::start_program({"xdg-open", path});
}

namespace config {

void create_mods_tab(const std::string& title) {
    create_custom_tab(
        title, "mods", [](ContextId context, Element* parent) { context.create_element<ModMenu>(parent); }, {}, {});
    // Reaches a menu only if one already lives; otherwise the call does nothing, and a menu
    // created later fills its own list.
    refresh_mod_menu(false);
}

}  // namespace config

}  // namespace zrvui
