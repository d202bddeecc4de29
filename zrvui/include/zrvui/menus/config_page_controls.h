#pragma once
// The settings modal's controls page: the rows of the 24 game inputs with
// two bindings each, recording, clearing and resetting them, and the
// single-player toggle between the controller and keyboard profiles. In
// multiplayer it starts on a grid of player cards with "Assign players" and
// edits one player's profile.
#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "zrvinput/game_input.h"
#include "zrvui/menus/config_page.h"
#include "zrvui/menus/game_input_rows.h"

namespace zrvui {

class Button;
class IconToggle;
class Label;
class PlayerCard;

struct GameInputGroup {
    std::string title;
    std::vector<GameInputContext> contexts;
};

class ConfigPageControls : public ConfigPage {
public:
    ConfigPageControls(ResourceId id, Element* parent);
    ~ConfigPageControls() override;

    // Any thread: the page renders again at its next update.
    void request_update();
    // Any thread: request_update on the live page, if there is one; the
    // page cannot go away meanwhile.
    static void request_instance_update();

    void process_event(const Event& event) override;
    std::string_view get_type_name() override { return "ConfigPageControls"; }

    void render();
    void render_header();
    void render_body();
    void render_body_players();
    void render_body_mappings();
    void render_control_mappings();
    void render_footer();
    void build_input_contexts();
    void update_control_mappings();
    void update_sp_profile();
    zrvinput::InputDevice get_input_device();
    bool is_showing_mappings() const { return !multiplayer || editing_profile; }

    void bind_input(zrvinput::GameInput input, int slot);
    void clear_input(zrvinput::GameInput input, bool reset);
    void show_input_description(zrvinput::GameInput input);
    void edit_player_profile(int player);
    void set_player_profile(int player, int profile);
    void go_back();
    void assign_players();
    void on_device_toggled(bool value);
    void reset_to_defaults();

    // The live page; read under instance_lock off the UI thread.
    static ConfigPageControls* instance;
    static std::mutex instance_lock;

    int rendered_update_count = 0;
    std::atomic<int> update_count{0};
    int player_index = 0;
    int profile_index = -1;
    uint64_t player_count = 1;
    bool multiplayer = false;
    bool editing_profile = true;
    bool keyboard_selected = false;
    bool awaiting_binding = false;
    bool awaiting_menu_binding = false;
    bool focus_first_row = false;
    bool focus_player_card = false;
    GameInputGroup game_inputs;
    GameInputGroup menu_inputs{"Menu Inputs", {}};
    std::vector<PlayerCard*> player_cards;
    std::vector<GameInputRowsWrapper*> row_groups;
    std::vector<GameInputRow*> input_rows;
    IconToggle* device_toggle = nullptr;
    Element* description_label = nullptr;
    // The input whose description the panel shows, if any.
    std::optional<zrvinput::GameInput> described_input;
    Label* editing_label = nullptr;
    std::string editing_label_text;
    Button* back_button = nullptr;
    Button* assign_players_button = nullptr;
};

namespace config {
// Registers the "controls" tab, whose content is a new controls page each
// time it is built; before_build, when given, runs first each time (the
// page takes the input layer's player mode as it is then).
void create_controls_tab(const std::string& title, std::function<void()> before_build = {});
}  // namespace config

}  // namespace zrvui
