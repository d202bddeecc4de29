#pragma once
// One local-multiplayer player: the full card of the controls page (heading,
// device icon, profile drop-down, Edit Profile) or the compact card of the
// assign-players modal, whose icon follows the running assignment.
#include <cstdint>
#include <functional>
#include <string_view>

#include "zrvui/element.h"

namespace zrvui {

class Button;
class PillButton;
class Select;
class Svg;

enum class PlayerCardIcon : uint32_t { None = 0, Keyboard = 1, Controller = 2, Waiting = 3, Next = 4 };

class PlayerCard : public Element {
public:
    PlayerCard(ResourceId id, Element* parent, int player_index, bool compact);
    ~PlayerCard() override;

    // Per-frame refresh of a compact card.
    void update();
    void update_state_icon();
    // The edit button takes the focus at the card's next update.
    void queue_edit_profile_focus();

    void process_event(const Event& event) override;
    // A full card hears its elements' focus on the way down.
    void ProcessEvent(Rml::Event& event) override;
    std::string_view get_type_name() override { return "PlayerCard"; }

    PlayerCardIcon get_icon_state() const { return icon_state; }
    Svg* get_state_icon() const { return state_icon; }
    PillButton* get_add_keyboard_button() const { return add_keyboard_button; }
    Button* get_edit_button() const { return edit_button; }
    Select* get_profile_select() const { return profile_select; }
    int get_player_index() const { return player_index; }

    std::function<void(int, int)> on_profile_changed;
    std::function<void(int)> on_edit_profile_pressed;

private:
    // The in-progress table for a compact card while assignment runs.
    bool reads_in_progress() const;
    void build_profile_select();

    Element* icon_frame = nullptr;
    Svg* state_icon = nullptr;
    PillButton* add_keyboard_button = nullptr;
    Button* edit_button = nullptr;
    Select* profile_select = nullptr;
    int player_index = 0;
    bool compact = false;
    PlayerCardIcon icon_state = PlayerCardIcon::None;
    bool was_next_slot = false;
    bool focus_pending = false;
    bool instant_scroll = false;
};

}  // namespace zrvui
