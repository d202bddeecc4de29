#include "host/frontend.h"

#include <SDL.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <thread>

#include "host/config_pages.h"
#include "host/host_callbacks.h"
#include "host/online.h"
#include "host/scripted_input.h"
#include "host/timing_context.h"
#include "zrvui/menus/mod_menu.h"
#include "zrvui/menus/settings_modal.h"
#include "zrvui/menus/settings_tabs.h"
#include "zrvui/program_config.h"
#include "zrvui/renderer_context.h"
#include "zrvui/ui_driver.h"
#include "zrvui/ui_engine.h"
#include "zrvui/menus/launcher.h"
#include "zrv/guest_call.h"
#include "zrv/runtime.h"
#include "zrvui/menus/assign_players_modal.h"
#include "zrvui/menus/config_page_controls.h"
#include "zrvui/ui_api.h"
#include "zrvui/ui_callbacks.h"
#include "zrvinput/devices.h"
#include "zrvinput/players.h"
#include "zrvinput/rumble.h"
#include "zrvinput/ui_hooks.h"
#include "platform/files.h"
#include "platform/message_box.h"
#include "platform/modal_dialog.h"
#include "platform/thread.h"

// Last: the X11 headers it brings define macros such as None.
#include <SDL_syswm.h>

namespace host {
namespace {

constexpr const char* kTrueHints[] = {
    "SDL_JOYSTICK_ALLOW_BACKGROUND_EVENTS",
    "SDL_JOYSTICK_HIDAPI",
    "SDL_JOYSTICK_HIDAPI_PS5",
    "SDL_JOYSTICK_HIDAPI_PS4",
    "SDL_JOYSTICK_HIDAPI_PS5_RUMBLE",
    "SDL_JOYSTICK_HIDAPI_PS4_RUMBLE",
    "SDL_JOYSTICK_HIDAPI_PS5_PLAYER_LED",
    "SDL_JOYSTICK_HIDAPI_SWITCH",
    "SDL_JOYSTICK_HIDAPI_JOY_CONS",
    "SDL_JOYSTICK_HIDAPI_COMBINE_JOY_CONS",
    "SDL_JOYSTICK_HIDAPI_GAMECUBE",
    "SDL_JOYSTICK_HIDAPI_STEAM",
    "SDL_JOYSTICK_HIDAPI_STADIA",
    "SDL_JOYSTICK_HIDAPI_LUNA",
    "SDL_JOYSTICK_HIDAPI_SHIELD",
    "SDL_JOYSTICK_HIDAPI_SWITCH_HOME_LED",
    "SDL_JOYSTICK_HIDAPI_SWITCH_PLAYER_LED",
    "SDL_JOYSTICK_RAWINPUT",
    "SDL_XINPUT_ENABLED",
    "SDL_JOYSTICK_WGI",
};

std::mutex g_pending_mutex;
std::vector<int> g_pending_devices;
std::vector<uint8_t> g_thumbnail;
std::vector<zrv::GameEntry> g_launcher_games;
std::string g_window_notice;

// What keep_window_on_screen last fitted the window to.
struct ScreenFit {
    SDL_Window* window = nullptr;
    bool framed = false;
    SDL_Rect usable{};
    uint32_t next_look = 0;
    // The window's place at the last look, and whether it was fitted to
    // the X server's monitors there.
    SDL_Rect place{};
    bool by_server = false;
    // Whether the window had frame extents at the last look.
    bool bordered = false;
};
ScreenFit g_fit;

constexpr guestos::input::ConnectedDeviceInfo kNoDevice{0, 0};
constexpr guestos::input::ConnectedDeviceInfo kControllerOnly{1, 0};
constexpr guestos::input::ConnectedDeviceInfo kControllerWithPak{1, 1};

// No database is the normal case here (SDL has mappings of its own), so an
// absent file is passed over; one that is there and can't be read says so.
void load_controller_database() {
    const std::string path = zrvui::get_asset_path("controllerdb.txt").string();
    const bool trace = SDL_getenv("ZRV_TRACE_INPUT") != nullptr;
    // Read here rather than by SDL, which would wait on a FIFO and size a
    // folder as the largest offset.
    platform::RegularFileStream in(path);
    if (!in) {
        if (!in.file().absent()) {
            std::fprintf(stderr, "[controller] The controller database %s couldn't be read: %s\n", path.c_str(),
                         in.file().reason().c_str());
        } else if (trace) {
            std::printf("[controller] no controller database at %s; pads SDL does not know get a generic layout\n",
                        path.c_str());
        }
        return;
    }
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    SDL_RWops* file = SDL_RWFromConstMem(text.data(), int(std::min<size_t>(text.size(), INT32_MAX)));
    const int loaded = SDL_GameControllerAddMappingsFromRW(file, 1);
    if (loaded < 0) {
        std::fprintf(stderr, "[controller] The controller database %s couldn't be read: %s\n", path.c_str(),
                     SDL_GetError());
    } else if (trace) {
        std::printf("[controller] %d mappings loaded\n", loaded);
    }
}

std::vector<uint8_t> read_asset(const std::string& name) {
    platform::RegularFileStream in(zrvui::get_asset_path(name));
    std::vector<char> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

void build_launcher_menu(zrvui::LauncherMenu& menu) {
    if (g_launcher_games.empty()) {
        return;
    }
    const zrv::GameEntry& game = g_launcher_games.front();
    zrvui::GameOptionsMenu* options =
        menu.init_game_options_menu(game.game_id, game.mod_game_id, game.display_name, g_thumbnail,
                                    zrvui::GameOptionsMenuLayout::Center);
    if (game.rom_hash == 0) options->set_no_rom_check_text(no_hash_text(game));
    options->add_start_game_or_load_rom_option("Load ROM", "Start Game");
    options->add_setup_controls_option("Controls");
    options->add_settings_option("Settings");
    options->add_mods_option("Mods");
    options->add_exit_option("Exit");
}

}  // namespace

std::string generic_pad_mapping(const std::string& guid, const std::string& name, int buttons, int axes, int hats) {
    std::string m = guid + "," + name + ",";
    auto add = [&m](const char* target, const char* source) {
        m += target;
        m += ":";
        m += source;
        m += ",";
    };
    const char* face[][2] = {{"a", "b0"}, {"b", "b1"}, {"x", "b2"}, {"y", "b3"},
                             {"leftshoulder", "b4"}, {"rightshoulder", "b5"}};
    for (int i = 0; i < 6 && i < buttons; ++i) {
        add(face[i][0], face[i][1]);
    }
    if (buttons == 7) {
        add("start", "b6");
    } else if (buttons == 8 || buttons == 9) {
        add("back", "b6");
        add("start", "b7");
    } else if (buttons >= 10) {
        add("lefttrigger", "b6");
        add("righttrigger", "b7");
        add("back", "b8");
        add("start", "b9");
    }
    if (buttons >= 11) add("leftstick", "b10");
    if (buttons >= 12) add("rightstick", "b11");
    if (axes >= 2) {
        add("leftx", "a0");
        add("lefty", "a1");
    }
    if (axes >= 4) {
        add("rightx", "a2");
        add("righty", "a3");
    }
    if (hats >= 1) {
        add("dpup", "h0.1");
        add("dpright", "h0.2");
        add("dpdown", "h0.4");
        add("dpleft", "h0.8");
    }
    m += "platform:";
    m += SDL_GetPlatform();
    m += ",";
    return m;
}

void add_generic_pad_mapping(int joystick_index) {
    if (SDL_IsGameController(joystick_index)) {
        return;
    }
    SDL_Joystick* joystick = SDL_JoystickOpen(joystick_index);
    if (joystick == nullptr) {
        return;
    }
    const int buttons = SDL_JoystickNumButtons(joystick);
    const int axes = SDL_JoystickNumAxes(joystick);
    const int hats = SDL_JoystickNumHats(joystick);
    // Without the name checksum SDL stores in some GUIDs: SDL matches a
    // mapping that carries one to no device.
    SDL_JoystickGUID id = SDL_JoystickGetGUID(joystick);
    id.data[2] = 0;
    id.data[3] = 0;
    char guid[64];
    SDL_JoystickGetGUIDString(id, guid, sizeof(guid));
    const char* joystick_name = SDL_JoystickName(joystick);
    const std::string name = joystick_name != nullptr && joystick_name[0] != '\0' ? joystick_name : "Gamepad";
    const std::string mapping = generic_pad_mapping(guid, name, buttons, axes, hats);
    SDL_JoystickClose(joystick);
    if (SDL_GameControllerAddMapping(mapping.c_str()) >= 0) {
        std::printf("[controller] generic layout for unknown pad: %s\n", mapping.c_str());
    }
}

int on_sdl_device_added(void*, SDL_Event* event) {
    if (event->type == SDL_JOYDEVICEADDED) {
        std::lock_guard lock(g_pending_mutex);
        g_pending_devices.push_back(event->jdevice.which);
    }
    return 0;
}

std::vector<int> pending_added_devices() {
    std::lock_guard lock(g_pending_mutex);
    return g_pending_devices;
}

void open_added_controllers() {
    std::vector<int> added;
    {
        std::lock_guard lock(g_pending_mutex);
        added.swap(g_pending_devices);
    }
    for (int index : added) {
        add_generic_pad_mapping(index);
    }
}

void set_window_notice(const std::string& text) {
    g_window_notice = text;
}

void connect_input_layer() {
    zrvinput::UiHooks hooks;
    hooks.queue_event = zrvui::queue_event;
    hooks.is_input_captured = zrvui::is_input_captured;
    hooks.is_mouse_mode_active = zrvui::is_mouse_mode_active;
    hooks.activate_mouse_mode = zrvui::activate_mouse_mode;
    hooks.open_quit_game_prompt = zrvui::open_quit_game_prompt;
    hooks.ask_before_quit = zrvui::config::ask_before_quit;
    hooks.queued_events = zrvui::queued_event_count;
    hooks.handled_events = zrvui::handled_event_count;
    hooks.drop_files = zrvui::drop_files;
    hooks.update_mod_menu = zrvui::update_mod_menu;
    hooks.close_assign_players_modal = zrvui::close_assign_players_modal;
    hooks.request_controls_update = zrvui::ConfigPageControls::request_instance_update;
    hooks.toggle_window_mode = zrvui::config::toggle_window_mode;
    hooks.has_mouse_sensitivity_option = zrvui::config::has_mouse_sensitivity_option;
    hooks.get_mouse_sensitivity = zrvui::config::get_mouse_sensitivity;
    hooks.get_joystick_deadzone = zrvui::config::get_joystick_deadzone;
    hooks.has_rumble_strength_option = zrvui::config::has_rumble_strength_option;
    hooks.get_rumble_strength = zrvui::config::get_rumble_strength;
    zrvinput::set_ui_hooks(std::move(hooks));
    platform::set_modal_dialog_listener(zrvinput::note_modal_dialog);
}

void* frontend_pre_init() {
    SDL_SetHint("SDL_WINDOWS_DPI_AWARENESS", "permonitorv2");
    SDL_SetHint("SDL_GAMECONTROLLER_USE_BUTTON_LABELS", "0");
    // Not SDL's signal handlers: they would turn SIGINT and SIGTERM into
    // SDL_QUIT, which a running game answers with the quit prompt, so a
    // log-out could not end it. The program's own end them as a quit.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    for (const char* hint : kTrueHints) {
        SDL_SetHint(hint, "1");
    }
    const bool init_failed =
        SDL_Init(SDL_INIT_VIDEO | SDL_INIT_JOYSTICK | SDL_INIT_EVENTS | SDL_INIT_GAMECONTROLLER) != 0;
    // SDL falls back to its invisible drivers when there is no display; they
    // count only when asked for by name.
    const char* driver = SDL_GetCurrentVideoDriver();
    const char* asked = SDL_getenv("SDL_VIDEODRIVER");
    const bool invisible = driver != nullptr && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0) &&
                           (asked == nullptr || std::strcmp(asked, driver) != 0);
    if (init_failed || invisible) {
        // Nothing would ever be seen: say so rather than run invisibly.
        const std::string reason = init_failed ? SDL_GetError() : std::string("only the ") + driver + " driver";
        std::fprintf(stderr,
                     "[frontend] There is no display to show the window on (SDL: %s); start with --headless to run "
                     "without one\n",
                     reason.c_str());
        std::printf("[frontend] no display: ending\n");
        std::exit(1);
    }
    load_controller_database();
    const int count = SDL_NumJoysticks();
    for (int i = 0; i < count; ++i) {
        add_generic_pad_mapping(i);
    }
    SDL_AddEventWatch(on_sdl_device_added, nullptr);
    connect_input_layer();
    for (int i = 0; i < count; ++i) {
        const bool controller = SDL_IsGameController(i);
        const char* name = controller ? SDL_GameControllerNameForIndex(i) : SDL_JoystickNameForIndex(i);
        std::printf("[controller] %d: %s (%s)\n", i, name != nullptr ? name : "?",
                    controller ? "game controller" : "joystick only");
    }
    // The file dialogs run as a helper process when asked for; nothing to set up.
    return nullptr;
}

WindowPlace fit_window(int width, int height, int usable_x, int usable_y, int usable_width, int usable_height) {
    WindowPlace p{usable_x, usable_y, width, height};
    if (usable_width <= 0 || usable_height <= 0 || width <= 0 || height <= 0) {
        return {SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height};
    }
    if (width > usable_width || height > usable_height) {
        // The largest size of the same aspect that fits.
        if (int64_t(usable_width) * height <= int64_t(usable_height) * width) {
            p.width = usable_width;
            p.height = int(int64_t(usable_width) * height / width);
        } else {
            p.height = usable_height;
            p.width = int(int64_t(usable_height) * width / height);
        }
        p.width = std::max(p.width, 1);
        p.height = std::max(p.height, 1);
    }
    p.x = usable_x + (usable_width - p.width) / 2;
    p.y = usable_y + (usable_height - p.height) / 2;
    return p;
}

guestos::renderer::WindowHandle frontend_create_window(void*) {
    Uint32 flags = SDL_WINDOW_RESIZABLE;
    WindowPlace place{SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, kWindowWidth, kWindowHeight};
    if (SDL_getenv("ZRV_TEST_OFFSCREEN") != nullptr) {
        SDL_SetHint("SDL_WINDOW_NO_ACTIVATION_WHEN_SHOWN", "1");
        flags |= SDL_WINDOW_SKIP_TASKBAR;
        place.x = 30000;
        place.y = 30000;
    } else if (SDL_Rect usable; SDL_GetDisplayUsableBounds(0, &usable) == 0) {
        // Within the first display's usable area, centred on it.
        place = fit_window(kWindowWidth, kWindowHeight, usable.x, usable.y, usable.w, usable.h);
    }
    const std::string title = g_window_notice.empty() ? kWindowTitle : std::string(kWindowTitle) + " - " + g_window_notice;
    SDL_Window* window = SDL_CreateWindow(title.c_str(), place.x, place.y, place.width, place.height, flags);
    zrvui::set_ui_window(window);
    if (window == nullptr) {
        std::fprintf(stderr, "[frontend] SDL_CreateWindow failed: %s\n", SDL_GetError());
        return {};
    }
    SDL_SetWindowMinimumSize(window, kLeastWindowWidth, kLeastWindowHeight);
    zrvui::renderer::hook_window_events();
    if ((flags & SDL_WINDOW_SKIP_TASKBAR) == 0) g_fit = {window, false, {}, 0, {}, false, false};
    guestos::renderer::WindowHandle handle;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window, &info) == SDL_TRUE && info.subsystem == SDL_SYSWM_X11) {
        handle.window = reinterpret_cast<void*>(info.info.x11.window);
        platform::set_message_box_parent(uint64_t(info.info.x11.window));
    } else {
        handle.window = window;
    }
    handle.thread_id = platform::current_thread_id();
    return handle;
}

void frontend_update(void*) {
    // Until a game starts nothing polls the controllers for it: the
    // launcher's settings follow the two-player option here.
    if (!zrv::is_game_started()) sync_two_player_mode();
    zrvinput::poll_events();
    zrvui::renderer::apply_window_requests();
    keep_window_on_screen();
}

void keep_window_on_screen() {
    SDL_Window* window = g_fit.window;
    const uint32_t now = SDL_GetTicks();
    if (window == nullptr || int32_t(now - g_fit.next_look) < 0) return;
    g_fit.next_look = now + 100;
    if ((SDL_GetWindowFlags(window) & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_MAXIMIZED | SDL_WINDOW_MINIMIZED)) != 0)
        return;
    int top = 0, left = 0, bottom = 0, right = 0;
    const bool bordered = SDL_GetWindowBordersSize(window, &top, &left, &bottom, &right) == 0 &&
                          (top != 0 || left != 0 || bottom != 0 || right != 0);
    int x = 0, y = 0, width = 0, height = 0;
    SDL_GetWindowPosition(window, &x, &y);
    SDL_GetWindowSize(window, &width, &height);
    // Without a window manager the window stays inside a monitor as the X
    // server has them: SDL keeps the monitors it found at start. A change
    // of the monitors is fitted where they are read, so only a window that
    // moved or changed size, or whose frame came or went, is looked at here.
    const SDL_Rect place_now{x, y, width, height};
    const bool moved = SDL_RectEquals(&place_now, &g_fit.place) == SDL_FALSE;
    g_fit.place = place_now;
    const bool borders_changed = bordered != g_fit.bordered;
    g_fit.bordered = bordered;
    if (g_fit.by_server && !moved && !borders_changed) return;
    SDL_Rect usable;
    const bool by_server = zrvui::renderer::monitor_without_window_manager(place_now, usable);
    g_fit.by_server = by_server;
    // A frame is a running window manager's: one that was killed leaves its
    // extents on the window.
    const bool framed = bordered && !by_server;
    // SDL places the frame it believes in; a left one is made up for.
    const int shift_x = framed ? 0 : left, shift_y = framed ? 0 : top;
    if (!framed) top = left = bottom = right = 0;
    const int display = SDL_GetWindowDisplayIndex(window);
    if (!by_server && SDL_GetDisplayUsableBounds(display < 0 ? 0 : display, &usable) != 0) return;
    const bool first = g_fit.usable.w == 0;
    const bool new_frame = framed && !g_fit.framed;
    const bool new_area = by_server || SDL_RectEquals(&usable, &g_fit.usable) == SDL_FALSE;
    g_fit.framed = g_fit.framed || framed;
    g_fit.usable = usable;
    // Made fitted to the area; the frame is taken in once it is known.
    if ((first && !framed) || (!new_frame && !new_area)) return;
    const SDL_Rect inner{usable.x + left, usable.y + top, usable.w - left - right, usable.h - top - bottom};
    if (x >= inner.x && y >= inner.y && x + width <= inner.x + inner.w && y + height <= inner.y + inner.h) return;
    const WindowPlace place = fit_window(width, height, inner.x, inner.y, inner.w, inner.h);
    SDL_SetWindowSize(window, place.width, place.height);
    SDL_SetWindowPosition(window, place.x + shift_x, place.y + shift_y);
}

std::unique_ptr<guestos::renderer::RendererContext> frontend_create_render_context(
    uint8_t* rdram, guestos::renderer::WindowHandle window, bool developer_mode) {
    const bool dev = developer_mode || SDL_getenv("ZRV_DEV_MODE") != nullptr;
    return std::make_unique<TimingContext>(zrvui::renderer::create_render_context(rdram, window, 2, dev));
}

void register_launcher(zrv::GameEntry& record) {
    zrvui::programconfig::set_program_name(kWindowTitle);
    zrvui::programconfig::set_program_id("SteelFistPC");
    g_thumbnail = read_asset("thumbnail.png");
    record.thumbnail = g_thumbnail;
    g_launcher_games.push_back(record);
    zrvui::register_launcher_init_callback(build_launcher_menu);
    // Inter comes as static faces: the regular one is the primary face, and
    // the other upright weights join it under the same family.
    zrvui::register_primary_font("inter/Inter-Regular.otf", "Inter Variable");
    for (const char* weight : {"Thin", "ExtraLight", "Light", "Medium", "SemiBold", "Bold", "ExtraBold", "Black"})
        zrvui::register_font(std::string("inter/Inter-") + weight + ".otf", "Inter Variable");
    zrvui::register_ui_exports();
    zrvinput::set_single_player(true);
    register_config_pages();
}

const std::vector<zrv::GameEntry>& launcher_games() {
    return g_launcher_games;
}

void frontend_poll_input() {
    open_added_controllers();
    sync_two_player_mode();
    zrvinput::update_device_state();
    // One rumble step per poll: at 60 polls a second a request fades in over
    // about 0.1 s and out over about 0.45 s.
    zrvinput::update_rumble();
    // Mods' UI callbacks run here, on the game thread that reads the
    // controllers, once per poll.
    if (const zrv::GuestCall* call = zrv::current_controller_read()) zrvui::run_ui_callbacks(call->rdram, call->ctx);
}

bool frontend_get_input(int controller, uint16_t* buttons, float* x, float* y) {
    if (online_is_connected() && controller != 0) {
        *buttons = 0;
        *x = 0.0f;
        *y = 0.0f;
        return true;
    }
    zrvinput::get_n64_input(controller, buttons, x, y);
    get_scripted_input(controller, get_vi_count(), *buttons, *x, *y);
    static const bool trace = SDL_getenv("ZRV_TRACE_INPUT") != nullptr;
    static uint32_t last_vi = 0;
    if (trace && controller == 0) {
        const uint32_t vi = get_vi_count();
        if (vi >= last_vi + 60) {
            last_vi = vi;
            std::printf("[input] VI %u buttons %04X x %.2f y %.2f menu_capture %d\n", vi, *buttons, *x, *y,
                        zrvinput::is_menu_open() ? 1 : 0);
        }
    }
    return true;
}

void frontend_set_rumble(int controller, bool on) {
    zrvinput::set_rumble(controller, on);
}

guestos::input::ConnectedDeviceInfo frontend_controller_connected(int controller) {
    const bool online = online_is_connected();
    if (online && (controller == 0 || controller == 1)) {
        return kControllerOnly;
    }
    if (controller > (online ? 1 : 0) && script_drives_controller(controller)) {
        return kControllerOnly;
    }
    if (zrvinput::is_single_player()) {
        return controller == 0 ? kControllerWithPak : kNoDevice;
    }
    return zrvinput::is_player_assigned(controller, false) ? kControllerWithPak : kNoDevice;
}

}  // namespace host
