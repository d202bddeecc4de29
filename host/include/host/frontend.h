#pragma once
// The windowed front end: SDL set-up with the controller mappings, the game
// window, its event loop, the windowed renderer context, the launcher's
// registration, and the windowed input callbacks for the runtime.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "guestos/input.h"
#include "guestos/renderer_context.h"
#include "zrv/game.h"

union SDL_Event;

namespace host {

inline constexpr int kWindowWidth = 1600;
inline constexpr int kWindowHeight = 900;
// The least size a user can give the window: every settings tab, its
// header and its footers are whole down to it.
inline constexpr int kLeastWindowWidth = 640;
inline constexpr int kLeastWindowHeight = 480;
inline constexpr const char* kWindowTitle = "Steel Fist Saga PC";

// A line the window shows in its title (what to do when no ROM is stored);
// given before the window is made.
void set_window_notice(const std::string& text);

struct WindowPlace {
    int x, y, width, height;
};
// The window in a display's usable area: the size when it fits, else the
// largest of the same aspect that does, centred. An empty area gives the
// size, centred by SDL.
WindowPlace fit_window(int width, int height, int usable_x, int usable_y, int usable_width, int usable_height);

// The window with its frame inside its display's usable area: fitted again
// (fit_window, less the frame) once the window manager's frame is known and
// whenever the usable area changes, unless the window already lies inside
// it; a full-screen, maximised or minimised window is left as it is. A frame
// counts while a window manager runs: without one the window is fitted to
// the X server's monitors as they are at each move. Runs on the event
// thread with every update; the area is looked at every 100 ms.
void keep_window_on_screen();

// The runtime's gfx callbacks of windowed runs. Without a display to show
// the window on, pre_init says so and ends the program with status 1.
void* frontend_pre_init();
guestos::renderer::WindowHandle frontend_create_window(void* gfx_data);
void frontend_update(void* gfx_data);
std::unique_ptr<guestos::renderer::RendererContext> frontend_create_render_context(
    uint8_t* rdram, guestos::renderer::WindowHandle window, bool developer_mode);

// Gives the input layer its hand-overs to the UI and the settings.
void connect_input_layer();

// Controller mappings for joysticks SDL does not know as game controllers.
int on_sdl_device_added(void* userdata, SDL_Event* event);
void open_added_controllers();
void add_generic_pad_mapping(int joystick_index);
// The mapping text for a pad with these counts; it ends with the running
// platform's name so that SDL applies it here.
std::string generic_pad_mapping(const std::string& guid, const std::string& name, int buttons, int axes, int hats);
// Joystick indices added since the last poll (for diagnostics and tests).
std::vector<int> pending_added_devices();

// Called once by main with the game's registration record; fills its thumbnail.
void register_launcher(zrv::GameEntry& record);
// Records given to register_launcher, in order.
const std::vector<zrv::GameEntry>& launcher_games();

// The windowed input callbacks.
void frontend_poll_input();
bool frontend_get_input(int controller, uint16_t* buttons, float* x, float* y);
void frontend_set_rumble(int controller, bool on);
guestos::input::ConnectedDeviceInfo frontend_controller_connected(int controller);

}  // namespace host
