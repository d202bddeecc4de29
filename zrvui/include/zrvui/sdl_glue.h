#pragma once
// The document engine on SDL: time, cursors and the clipboard, SDL events
// handed to an engine context, the key, modifier and button conversions,
// and the pulsing focus colour.
#include <SDL.h>

#include <chrono>
#include <cstdint>
#include <functional>

#include "rml/context.h"
#include "rml/system_interface.h"

namespace zrvui {

class SystemInterface_SDL : public Rml::SystemInterface {
public:
    SystemInterface_SDL();
    ~SystemInterface_SDL() override;
    void AttachWindow(SDL_Window* attached) { window = attached; }

    double GetElapsedTime() override;
    void SetMouseCursor(const std::string& cursor_name) override;
    void SetClipboardText(const std::string& text) override;
    void GetClipboardText(std::string& text) override;

private:
    SDL_Window* window = nullptr;
    SDL_Cursor* cursor_default = nullptr;
    SDL_Cursor* cursor_move = nullptr;
    SDL_Cursor* cursor_pointer = nullptr;
    SDL_Cursor* cursor_resize = nullptr;
    SDL_Cursor* cursor_cross = nullptr;
    SDL_Cursor* cursor_text = nullptr;
    SDL_Cursor* cursor_unavailable = nullptr;
};

// True when the event may go on to others (the engine did not consume it).
bool process_sdl_event(Rml::Context* context, const SDL_Event& event);
uint8_t sdl_key_to_rml(int32_t sdl_key);
int sdl_key_modifier_state();
int sdl_mouse_button_to_rml(int sdl_button);

// A triangle wave from SecondaryL (start of each period) to Secondary (its
// middle) and back; RGBA with red in the lowest byte.
uint32_t get_pulse_color(uint32_t period_ms);
// The runtime's time since its start, or the test clock: the time of the
// pulse and of the widgets' animations.
std::chrono::nanoseconds ui_time_since_start();
// Tests replace the runtime clock behind the pulse and the animations;
// empty restores it.
void set_pulse_clock_for_testing(std::function<std::chrono::nanoseconds()> clock);

}  // namespace zrvui
