#pragma once
// The settings modal's mods tab: the game's mods in load order as a
// scrolling column of entries that drag to reorder, the selected mod's
// details with its switch and configure button, a sub-modal for the mod's
// own settings, and the install, refresh and mods-folder buttons.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "zrv/config/config.h"
#include "zrv/mods/mod_context.h"
#include "zrvui/element.h"

namespace zrvui {

class Button;
class IconButton;
class Image;
class Label;
class Modal;
class ModDetailsPanel;

// The visual part of an entry: thumbnail, name and short description.
class ModEntryView : public Element {
public:
    ModEntryView(ResourceId id, Element* parent);
    ~ModEntryView() override;

    void set_mod_details(const zrv::mods::ModDetails& details);
    void set_mod_thumbnail(const std::string& source);
    void set_mod_enabled(bool enabled);
    void set_selected(bool selected);
    void set_focused(bool focused);

    void process_event(const Event& event) override;
    std::string_view get_type_name() override { return "ModEntryView"; }

    Image* thumbnail_image = nullptr;
    Element* text_container = nullptr;
    Label* name_label = nullptr;
    Label* description_label = nullptr;
    Style checked_style{ResourceId{0}};
    Style hover_style{ResourceId{0}};
    Style checked_hover_style{ResourceId{0}};
    Style focus_style{ResourceId{0}};
};

// One mod of the list: takes focus, hover and drags, and reports focus
// changes and drags with its position in the list.
class ModEntryButton : public Element {
public:
    ModEntryButton(ResourceId id, Element* parent, uint32_t mod_index);
    ~ModEntryButton() override;

    void set_mod_selected_callback(std::function<void(uint32_t)> callback);
    void set_mod_drag_callback(std::function<void(uint32_t, const EventDrag&)> callback);
    void set_mod_details(const zrv::mods::ModDetails& details);
    void set_mod_thumbnail(const std::string& source);
    void set_mod_enabled(bool enabled);
    void set_selected(bool selected);
    void set_focused(bool focused);

    void process_event(const Event& event) override;
    std::string_view get_type_name() override { return "ModEntryButton"; }

    uint32_t mod_index;
    ModEntryView* view = nullptr;
    std::function<void(uint32_t)> selected_callback;
    std::function<void(uint32_t, const EventDrag&)> drag_callback;
};

// The gap before each entry; the drop target grows to an entry's height at
// 1000 dp per second and is highlighted.
class ModEntrySpacer : public Element {
public:
    ModEntrySpacer(ResourceId id, Element* parent);

    void set_target_height(float height, bool animate);
    void check_height_distance();
    void set_highlighted(bool highlighted);

    void process_event(const Event& event) override;
    std::string_view get_type_name() override { return "ModEntrySpacer"; }

    float height = 0;
    float target_height = 0;
    bool highlighted = false;
    int64_t last_update_time = 0;
};

class ModMenu : public Element {
public:
    // Throws std::runtime_error while the game mod id is empty.
    ModMenu(ResourceId id, Element* parent);
    ~ModMenu() override;

    void refresh_mods(bool scan);
    void mod_selected(uint32_t index);
    void mod_toggled(bool enabled);
    void mod_dragged(uint32_t index, const EventDrag& drag);
    // True when the option is the mod's texture-pack switch.
    bool apply_texture_pack_option(const zrv::config::ConfigOption& option, const zrv::config::ConfigValue& value);
    void set_mod_texture_pack_enabled(bool enabled);
    void open_mods_folder();
    // The sub-modal's closing steps: saves the selected mod's settings and
    // applies its texture-pack switch.
    void close_mod_configuration();

    void process_event(const Event& event) override;
    std::string_view get_type_name() override { return "ModMenu"; }

    Element* body_container = nullptr;
    Element* list_container = nullptr;
    Element* list_scroll_container = nullptr;
    ModDetailsPanel* mod_details_panel = nullptr;
    Element* no_mods_container = nullptr;
    Element* footer_container = nullptr;
    Button* install_mods_button = nullptr;
    IconButton* refresh_button = nullptr;
    Button* mods_folder_button = nullptr;
    int32_t active_mod_index = -1;
    std::vector<ModEntryButton*> mod_entry_buttons;
    std::vector<ModEntrySpacer*> mod_entry_spacers;
    std::vector<float> mod_entry_tops;
    ModEntryView* mod_entry_floating_view = nullptr;
    struct {
        float x = 0, y = 0;
    } drag_start_position;
    struct {
        float left = 0, top = 0;
    } drag_entry_position;
    uint32_t drag_target_index = 0;
    std::vector<zrv::mods::ModDetails> mod_details;
    std::unordered_set<std::string> loaded_thumbnails;
    std::string menu_game_mod_id;
    bool refresh_pending = false;
    bool refresh_scan = false;

private:
    void create_mod_list();
    void mod_configure_requested();
    void open_install_dialog();
    ModEntrySpacer* gap_spacer(uint32_t position, uint32_t dragged) const;
    bool selected_mod_locked() const;
};

// With the settings modal's context open (opened here unless it already is):
// asks the live menu to rebuild at its next update, rescanning first when
// scan is set. Nothing while no menu lives.
void refresh_mod_menu(bool scan);
// The same without the rebuild: the next update disables what a running
// game locks.
void update_mod_menu();
bool is_mod_enabled_or_auto(const zrv::mods::ModDetails& details);
void create_mod_config_modal();
// The live menu (null when no mods tab is built) and the configuration
// sub-modal (null before the first menu).
ModMenu* get_active_mod_menu();
Modal* get_mod_config_modal();
// The UI's shut-down destroyed the sub-modal with every context.
void forget_mod_config_modal();
// Tests: runs in place of opening the folder in the file browser.
void set_open_folder_for_testing(std::function<void(const std::string&)> open);

namespace config {
// The settings modal's "mods" tab, whose body is a mod menu.
void create_mods_tab(const std::string& title);
}  // namespace config

}  // namespace zrvui
