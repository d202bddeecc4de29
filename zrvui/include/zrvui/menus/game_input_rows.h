#pragma once
// The rows of the controls page: one per game input (its name, a binding
// button per slot and a clear or reset button), the block of one group of
// rows with its optional title, and the invisible box around a row that
// scrolling into view keeps visible.
#include <array>
#include <functional>
#include <string>
#include <string_view>

#include "zrvinput/game_input.h"
#include "zrvui/element.h"

namespace zrvui {

class BindingButton;

// The data of one row.
struct GameInputContext {
    std::string name;
    std::string description;
    zrvinput::GameInput input;
    // A clear button; else (Toggle Menu, Accept (Menu)) a reset button.
    bool clearable;
};

class ScrollBuffer : public Element {
public:
    // Sticks out by inset (dp) on every side.
    ScrollBuffer(ResourceId id, Element* parent, float inset);
    ~ScrollBuffer() override;
    std::string_view get_type_name() override { return "ScrollBuffer"; }
};

class GameInputRow : public Element {
public:
    GameInputRow(ResourceId id, Element* parent, const GameInputContext& context, std::function<void()> on_focus,
                 std::function<void(zrvinput::GameInput, int)> on_bind,
                 std::function<void(zrvinput::GameInput, bool)> on_clear_or_reset);
    ~GameInputRow() override;

    // Ends both buttons' recording look and shows the bindings that changed.
    void update_bindings(const std::array<zrvinput::InputField, 2>& bindings);
    void focus_first_binding();

    // Focus and pointer moves of the row's own elements reach the row: it
    // hears focus in the capture phase and the pointer as it bubbles, and
    // settles losing either at its next update, once the engine's focus
    // and hover chain show where they went.
    void ProcessEvent(Rml::Event& event) override;
    void process_event(const Event& event) override;
    std::string_view get_type_name() override { return "GameInputRow"; }

    zrvinput::GameInput input;
    std::array<zrvinput::InputField, 2> shown_bindings{};
    ScrollBuffer* scroll_buffer = nullptr;
    std::array<BindingButton*, 2> binding_buttons{};
    Element* action_button = nullptr;
    Style active_style{ResourceId{0}};
    std::function<void()> on_focus;
    bool focus_within = false;
    bool blur_pending = false;
    bool hover_within = false;

private:
    void set_active(bool focused, bool hovered);
};

class GameInputRowsWrapper : public Element {
public:
    GameInputRowsWrapper(ResourceId id, Element* parent, std::string_view title, bool is_menu_group);
    ~GameInputRowsWrapper() override;
    std::string_view get_type_name() override { return "GameInputRowsWrapper"; }

    bool is_menu_group;
};

}  // namespace zrvui
