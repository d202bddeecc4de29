#pragma once
// What the windowed host and the input layer use of the UI, in the small
// form this build has until those layers are complete: a renderer context that shows the video output's framebuffer,
// and the input layer's hand-overs to the UI. Program identity, folders and the
// message box are the UI's own (zrvui/program_config.h), and so is the
// primary font (zrvui/ui_engine.h).
#include <SDL.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "guestos/renderer_context.h"
#include "zrv/config/config.h"
#include "zrvui/menus/mod_menu.h"
#include "zrvui/menus/settings_modal.h"
#include "zrvui/menus/settings_tabs.h"
#include "zrvui/program_config.h"
#include "zrvui/ui_driver.h"
#include "zrvui/ui_engine.h"

namespace zrvui {


// The game window the host created (null before).
void set_game_window(SDL_Window* window);
SDL_Window* get_game_window();
// Main thread: shows the renderer's latest frame in the game window.
void present_latest_frame();

namespace renderer {
// The windowed renderer context: shows the 16-bit framebuffer the video
// registers describe, scaled to the window.
std::unique_ptr<guestos::renderer::RendererContext> create_render_context(uint8_t* rdram,
                                                                          guestos::renderer::WindowHandle window,
                                                                          int mode, bool developer_mode);
}  // namespace renderer

}  // namespace zrvui
