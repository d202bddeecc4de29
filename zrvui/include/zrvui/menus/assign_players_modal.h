#pragma once
// The dialog in which the local players claim their devices: a compact
// player card per player, "Keep players", "Retry"/"Reassign" and "Confirm",
// in a UI context of its own over the settings modal.
#include <string_view>
#include <vector>

#include "zrvui/element.h"
#include "zrvui/ui_context.h"

namespace zrvui {

class Button;
class Document;
class PlayerCard;

class AssignPlayersModal : public Element {
public:
    AssignPlayersModal(ResourceId id, Document* parent);
    ~AssignPlayersModal() override;

    void rebuild_cards();
    void update_buttons();
    void update_focus_sink(bool waiting);
    // Empties the running assignment and starts it again (the retry button).
    void restart();

    void process_event(const Event& event) override;
    std::string_view get_type_name() override { return "AssignPlayersModal"; }

    // The live modal (UI thread).
    static AssignPlayersModal* get();

    bool open = false;
    Element* card_holder = nullptr;
    Element* focus_sink = nullptr;
    std::vector<PlayerCard*> cards;
    Button* keep_button = nullptr;
    Button* retry_button = nullptr;
    Button* confirm_button = nullptr;

private:
    // The close the main thread asked for, carried out here.
    void close_now();
    // The running state the buttons were last laid out for.
    bool laid_out_assigning = false;
};

// Start-up: the modal in a hidden context of its own.
void init_assign_players_modal();
// UI thread: shows the modal over the caller's context.
void open_assign_players_modal();
// Any thread: the modal hides at its next update.
void close_assign_players_modal();
// The modal's context (null before start-up).
ContextId get_assign_players_context_id();

}  // namespace zrvui
