/*
 * Turns SDL window, key, text and mouse events into calls on an RmlUi context, and serves that
 * library's requests for time, cursors and clipboard through SDL. process_sdl_event is the entry
 * for input: it picks the context call for the event type and translates key codes, buttons and
 * modifiers with the helpers above it. Apart from input, a pulsing theme colour is computed from a
 * clock that can be swapped at run time; the swap and the reads share one mutex.
 */
#include "zrvui/sdl_glue.h"

#include <algorithm>
#include <cmath>
#include <mutex>

#include "guestos/timers.h"
#include "rml/input.h"
#include "zrvui/theme.h"

namespace zrvui {

namespace {

using namespace Rml::Input;

// SDL key code → engine key identifier; every other code gives KI_UNKNOWN.
const std::pair<int32_t, uint8_t> key_table[] = {
    {SDLK_SPACE, KI_SPACE}, {SDLK_0, KI_0}, {SDLK_1, KI_1}, {SDLK_2, KI_2}, {SDLK_3, KI_3}, {SDLK_4, KI_4},
    {SDLK_5, KI_5}, {SDLK_6, KI_6}, {SDLK_7, KI_7}, {SDLK_8, KI_8}, {SDLK_9, KI_9},
    {SDLK_a, KI_A}, {SDLK_b, KI_B}, {SDLK_c, KI_C}, {SDLK_d, KI_D}, {SDLK_e, KI_E}, {SDLK_f, KI_F},
    {SDLK_g, KI_G}, {SDLK_h, KI_H}, {SDLK_i, KI_I}, {SDLK_j, KI_J}, {SDLK_k, KI_K}, {SDLK_l, KI_L},
    {SDLK_m, KI_M}, {SDLK_n, KI_N}, {SDLK_o, KI_O}, {SDLK_p, KI_P}, {SDLK_q, KI_Q}, {SDLK_r, KI_R},
    {SDLK_s, KI_S}, {SDLK_t, KI_T}, {SDLK_u, KI_U}, {SDLK_v, KI_V}, {SDLK_w, KI_W}, {SDLK_x, KI_X},
    {SDLK_y, KI_Y}, {SDLK_z, KI_Z},
    {SDLK_SEMICOLON, KI_OEM_1}, {SDLK_PLUS, KI_OEM_PLUS}, {SDLK_COMMA, KI_OEM_COMMA}, {SDLK_MINUS, KI_OEM_MINUS},
    {SDLK_PERIOD, KI_OEM_PERIOD}, {SDLK_SLASH, KI_OEM_2}, {SDLK_BACKQUOTE, KI_OEM_3}, {SDLK_LEFTBRACKET, KI_OEM_4},
    {SDLK_BACKSLASH, KI_OEM_5}, {SDLK_RIGHTBRACKET, KI_OEM_6}, {SDLK_QUOTEDBL, KI_OEM_7},
    {SDLK_BACKSPACE, KI_BACK}, {SDLK_TAB, KI_TAB}, {SDLK_RETURN, KI_RETURN}, {SDLK_ESCAPE, KI_ESCAPE},
    {SDLK_DELETE, KI_DELETE}, {SDLK_CAPSLOCK, KI_CAPITAL}, {SDLK_SCROLLLOCK, KI_SCROLL}, {SDLK_PAUSE, KI_PAUSE},
    {SDLK_INSERT, KI_INSERT}, {SDLK_HOME, KI_HOME}, {SDLK_PAGEUP, KI_PRIOR}, {SDLK_END, KI_END},
    {SDLK_PAGEDOWN, KI_NEXT}, {SDLK_RIGHT, KI_RIGHT}, {SDLK_LEFT, KI_LEFT}, {SDLK_DOWN, KI_DOWN}, {SDLK_UP, KI_UP},
    {SDLK_NUMLOCKCLEAR, KI_NUMLOCK}, {SDLK_HELP, KI_HELP}, {SDLK_CLEAR, KI_CLEAR},
    {SDLK_F1, KI_F1}, {SDLK_F2, KI_F2}, {SDLK_F3, KI_F3}, {SDLK_F4, KI_F4}, {SDLK_F5, KI_F5}, {SDLK_F6, KI_F6},
    {SDLK_F7, KI_F7}, {SDLK_F8, KI_F8}, {SDLK_F9, KI_F9}, {SDLK_F10, KI_F10}, {SDLK_F11, KI_F11},
    {SDLK_F12, KI_F12}, {SDLK_F13, KI_F13}, {SDLK_F14, KI_F14}, {SDLK_F15, KI_F15},
    {SDLK_KP_1, KI_NUMPAD1}, {SDLK_KP_2, KI_NUMPAD2}, {SDLK_KP_3, KI_NUMPAD3}, {SDLK_KP_4, KI_NUMPAD4},
    {SDLK_KP_5, KI_NUMPAD5}, {SDLK_KP_6, KI_NUMPAD6}, {SDLK_KP_7, KI_NUMPAD7}, {SDLK_KP_8, KI_NUMPAD8},
    {SDLK_KP_9, KI_NUMPAD9}, {SDLK_KP_0, KI_NUMPAD0}, {SDLK_KP_ENTER, KI_NUMPADENTER},
    {SDLK_KP_MULTIPLY, KI_MULTIPLY}, {SDLK_KP_PLUS, KI_ADD}, {SDLK_KP_MINUS, KI_SUBTRACT},
    {SDLK_KP_PERIOD, KI_DECIMAL}, {SDLK_KP_DIVIDE, KI_DIVIDE}, {SDLK_KP_EQUALS, KI_OEM_NEC_EQUAL},
    {SDLK_LSHIFT, KI_LSHIFT}, {SDLK_RSHIFT, KI_RSHIFT}, {SDLK_LCTRL, KI_LCONTROL}, {SDLK_RCTRL, KI_RCONTROL},
    {SDLK_LALT, KI_LMENU}, {SDLK_RALT, KI_RMENU}, {SDLK_LGUI, KI_LMETA}, {SDLK_RGUI, KI_RMETA},
};

// Guards pulse_clock, which one thread may replace while another calls it. While pulse_clock is
// empty, the time comes from guestos.
std::mutex clock_mutex;
std::function<std::chrono::nanoseconds()> pulse_clock;

}  // namespace

// SDL returns null for a cursor it can't create. The null is kept, and both SetMouseCursor and the
// destructor test for it.
SystemInterface_SDL::SystemInterface_SDL()
    : cursor_default(SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_ARROW)),
      cursor_move(SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_SIZEALL)),
      cursor_pointer(SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_HAND)),
      cursor_resize(SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_SIZENWSE)),
      cursor_cross(SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_CROSSHAIR)),
      cursor_text(SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_IBEAM)),
      cursor_unavailable(SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_NO)) {}

SystemInterface_SDL::~SystemInterface_SDL() {
    for (SDL_Cursor* cursor : {cursor_default, cursor_move, cursor_pointer, cursor_resize, cursor_cross, cursor_text,
                               cursor_unavailable})
        if (cursor) SDL_FreeCursor(cursor);
}

// Seconds since the first call of this function, not since the program began, so the first result
// is close to 0. The counters are subtracted as integers before the conversion to double, which
// keeps the fine digits even when the raw counter is huge.
double SystemInterface_SDL::GetElapsedTime() {
    static const uint64_t start = SDL_GetPerformanceCounter();
    static const uint64_t frequency = SDL_GetPerformanceFrequency();
    return static_cast<double>(SDL_GetPerformanceCounter() - start) / static_cast<double>(frequency);
}

void SystemInterface_SDL::SetMouseCursor(const std::string& name) {
    SDL_Cursor* cursor = nullptr;
    if (name.empty() || name == "arrow") cursor = cursor_default;
    else if (name == "move" || name.starts_with("rmlui-scroll")) cursor = cursor_move;
    else if (name == "pointer") cursor = cursor_pointer;
    else if (name == "resize") cursor = cursor_resize;
    else if (name == "cross") cursor = cursor_cross;
    else if (name == "text") cursor = cursor_text;
    else if (name == "unavailable") cursor = cursor_unavailable;
    // An unknown name, or a cursor that couldn't be created, leaves the cursor on screen as it is.
    if (cursor) SDL_SetCursor(cursor);
}

void SystemInterface_SDL::SetClipboardText(const std::string& text) { SDL_SetClipboardText(text.c_str()); }

void SystemInterface_SDL::GetClipboardText(std::string& text) {
    // SDL hands over an allocated string that the caller must release with SDL_free, so the text
    // is copied out first. A null result becomes an empty text.
    char* copy = SDL_GetClipboardText();
    text = copy ? copy : "";
    SDL_free(copy);
}

uint8_t sdl_key_to_rml(int32_t sdl_key) {
    // The first match wins, so a second entry for a code already in the table would have no
    // effect.
    for (const auto& [key, identifier] : key_table)
        if (key == sdl_key) return identifier;
    return KI_UNKNOWN;
}

// Reads the modifiers SDL holds at the time of the call, not those stored in an event. The CTRL,
// SHIFT and ALT masks each cover the left and the right key: right Shift with caps lock on gives
// KM_SHIFT | KM_CAPSLOCK.
int sdl_key_modifier_state() {
    SDL_Keymod state = SDL_GetModState();
    int flags = 0;
    if (state & KMOD_CTRL) flags |= KM_CTRL;
    if (state & KMOD_SHIFT) flags |= KM_SHIFT;
    if (state & KMOD_ALT) flags |= KM_ALT;
    if (state & KMOD_CAPS) flags |= KM_CAPSLOCK;
    if (state & KMOD_NUM) flags |= KM_NUMLOCK;
    return flags;
}

// The two numberings differ in order: SDL counts left 1, middle 2, right 3, while the result is
// left 0, right 1, middle 2. Further buttons all become 3 and can't be told apart afterwards.
int sdl_mouse_button_to_rml(int sdl_button) {
    switch (sdl_button) {
    case SDL_BUTTON_LEFT: return 0;
    case SDL_BUTTON_RIGHT: return 1;
    case SDL_BUTTON_MIDDLE: return 2;
    default: return 3;
    }
}

// The result follows RmlUi's convention: true means the context did not consume the event, so the
// caller may use it elsewhere. Window events and types not handled here give true.
bool process_sdl_event(Rml::Context* context, const SDL_Event& event) {
    switch (event.type) {
    case SDL_WINDOWEVENT:
        if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) context->SetDimensions({event.window.data1, event.window.data2});
        else if (event.window.event == SDL_WINDOWEVENT_LEAVE) context->ProcessMouseLeave();
        return true;
    case SDL_KEYDOWN: {
        int32_t key = event.key.keysym.sym;
        bool result = context->ProcessKeyDown(static_cast<KeyIdentifier>(sdl_key_to_rml(key)), sdl_key_modifier_state());
        // SDL sends no text event for Enter, so the line break is supplied here. ProcessTextInput
        // stands left of && so that it runs even when the key press was consumed; with the
        // operands swapped, the line break would then be lost.
        if (key == SDLK_RETURN || key == SDLK_KP_ENTER) result = context->ProcessTextInput("\n") && result;
        return result;
    }
    case SDL_KEYUP:
        return context->ProcessKeyUp(static_cast<KeyIdentifier>(sdl_key_to_rml(event.key.keysym.sym)),
                                     sdl_key_modifier_state());
    case SDL_TEXTINPUT:
        return context->ProcessTextInput(event.text.text);
    case SDL_MOUSEMOTION:
        return context->ProcessMouseMove(event.motion.x, event.motion.y, sdl_key_modifier_state());
    // The pointer's capture while a button is held is set by the input
    // layer on the main thread: SDL's mouse state is not safe to change here.
    case SDL_MOUSEBUTTONDOWN:
        return context->ProcessMouseButtonDown(sdl_mouse_button_to_rml(event.button.button), sdl_key_modifier_state());
    case SDL_MOUSEBUTTONUP:
        return context->ProcessMouseButtonUp(sdl_mouse_button_to_rml(event.button.button), sdl_key_modifier_state());
    case SDL_MOUSEWHEEL:
        // SDL counts scrolling up as positive and RmlUi scrolling down, hence the sign: a wheel.y
        // of 1 is passed as -1.
        return context->ProcessMouseWheel(static_cast<float>(-event.wheel.y), sdl_key_modifier_state());
    default:
        return true;
    }
}

std::chrono::nanoseconds ui_time_since_start() {
    // The lock is held while the clock runs, so a replacement clock must not call this function or
    // set_pulse_clock_for_testing: the mutex is not recursive.
    std::lock_guard lock(clock_mutex);
    return pulse_clock ? pulse_clock() : guestos::time_since_start();
}

// The blend x is a triangle wave. With a period of 1000 ms it is 1 at 0 ms (SecondaryL), 0.5 at
// 250, 0 at 500 (Secondary) and 0.5 again at 750. period_ms must not be 0, as it is a divisor.
uint32_t get_pulse_color(uint32_t period_ms) {
    const std::chrono::nanoseconds now = ui_time_since_start();
    uint64_t t = static_cast<uint64_t>(now.count()) / 1000000;
    // The remainder is taken in integers before the change to float: a float holds whole
    // milliseconds exactly only up to 2^24, under five hours.
    uint64_t r = t % period_ms;
    float x = std::fabs(static_cast<float>(r) * 2.0f / static_cast<float>(period_ms) - 1.0f);
    const Color& from = theme::get_theme_color(theme::ThemeColor::Secondary);
    const Color& to = theme::get_theme_color(theme::ThemeColor::SecondaryL);
    // x stays within 0 to 1, so the result lies between a and b and fits a byte; the fraction is
    // cut off. For a = 100, b = 200 and x = 0.25 it is 125.
    auto lerp = [x](uint8_t a, uint8_t b) {
        return static_cast<uint32_t>(static_cast<uint8_t>(static_cast<float>(a) + (static_cast<float>(b) - a) * x));
    };
    // Red goes to the lowest byte and alpha to the highest: r 0x11, g 0x22, b 0x33, a 0x44 give
    // 0x44332211.
    return lerp(from.r, to.r) | lerp(from.g, to.g) << 8 | lerp(from.b, to.b) << 16 | lerp(from.a, to.a) << 24;
}

// An empty function brings the guestos clock back.
void set_pulse_clock_for_testing(std::function<std::chrono::nanoseconds()> clock) {
    std::lock_guard lock(clock_mutex);
    pulse_clock = std::move(clock);
}

}  // namespace zrvui
