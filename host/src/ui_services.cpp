#include "host/ui_services.h"

#include <array>
#include <atomic>
#include <cstring>
#include <cstdio>
#include <mutex>
#include <stdexcept>

#include "guestos/events.h"
#include "guestmem/guest_memory.h"
#include "zrv/game.h"
#include "zrv/runtime.h"
#include "zrvinput/controls_file.h"

namespace zrvui {
namespace fs = std::filesystem;

namespace {

std::atomic<SDL_Window*> g_window{nullptr};
std::function<void(LauncherMenu&)> g_launcher_init;

}  // namespace

void update_mod_menu() {}
void close_assign_players_modal() {}

void set_game_window(SDL_Window* window) {
    g_window = window;
}
SDL_Window* get_game_window() {
    return g_window;
}

void GameOptionsMenu::add_start_game_or_load_rom_option(const std::string& load_rom_text,
                                                        const std::string& start_game_text) {
    options.push_back({"start_or_load", load_rom_text, start_game_text});
}
void GameOptionsMenu::add_setup_controls_option(const std::string& label) {
    options.push_back({"controls", label, ""});
}
void GameOptionsMenu::add_settings_option(const std::string& label) {
    options.push_back({"settings", label, ""});
}
void GameOptionsMenu::add_mods_option(const std::string& label) {
    options.push_back({"mods", label, ""});
}
void GameOptionsMenu::add_exit_option(const std::string& label) {
    options.push_back({"exit", label, ""});
}
std::string GameOptionsMenu::start_or_load_label() const {
    for (const Option& o : options) {
        if (o.kind == "start_or_load") {
            return zrv::is_rom_valid(game_id) ? o.second_label : o.label;
        }
    }
    return {};
}

GameOptionsMenu* LauncherMenu::init_game_options_menu(const std::string& game_id, const std::string& mod_game_id,
                                                      const std::string& display_name,
                                                      const std::vector<uint8_t>& thumbnail, bool show_options) {
    game_options_ = std::make_unique<GameOptionsMenu>();
    game_options_->game_id = game_id;
    game_options_->mod_game_id = mod_game_id;
    game_options_->display_name = display_name;
    game_options_->thumbnail = thumbnail;
    game_options_->show_options = show_options;
    return game_options_.get();
}

void register_launcher_init_callback(std::function<void(LauncherMenu&)> callback) {
    g_launcher_init = std::move(callback);
}

std::unique_ptr<LauncherMenu> build_launcher() {
    auto menu = std::make_unique<LauncherMenu>();
    if (g_launcher_init) {
        g_launcher_init(*menu);
    }
    return menu;
}

namespace config {
namespace {

using zrv::config::Config;
using zrv::config::ConfigOptionEnumOption;

struct Pages {
    std::mutex mutex;
    std::unique_ptr<Config> general, graphics, sound;
    std::vector<std::string> titles;
    bool finalized = false;
};

Pages& pages() {
    static Pages p;
    return p;
}

std::atomic<double> g_main_volume{100.0};

std::unique_ptr<Config> make_store(const std::string& title, const std::string& id) {
    auto store = std::make_unique<Config>(title, id, false);
    store->set_folder_path(programconfig::get_app_folder_path());
    return store;
}

int32_t enum_or_number(const zrv::config::ConfigValue& v) {
    if (const uint32_t* e = std::get_if<uint32_t>(&v)) return int32_t(*e);
    if (const double* d = std::get_if<double>(&v)) return int32_t(*d);
    if (const bool* b = std::get_if<bool>(&v)) return *b ? 1 : 0;
    return 0;
}

void publish_graphics_config(const Config& store) {
    guestos::renderer::GraphicsConfig c;
    c.developer_mode = enum_or_number(store.get_option_value("developer_mode")) != 0;
    c.res_option = enum_or_number(store.get_option_value("res_option"));
    c.wm_option = enum_or_number(store.get_option_value("wm_option"));
    c.hr_option = enum_or_number(store.get_option_value("hr_option"));
    c.api_option = enum_or_number(store.get_option_value("api_option"));
    c.ar_option = enum_or_number(store.get_option_value("ar_option"));
    c.msaa_option = enum_or_number(store.get_option_value("msaa_option"));
    c.rr_option = enum_or_number(store.get_option_value("rr_option"));
    c.hpfb_option = enum_or_number(store.get_option_value("hpfb_option"));
    c.rr_manual_value = enum_or_number(store.get_option_value("rr_manual_value"));
    c.ds_option = enum_or_number(store.get_option_value("ds_option"));
    guestos::renderer::set_graphics_config(c);
}

std::vector<ConfigOptionEnumOption> choices(std::initializer_list<std::pair<const char*, const char*>> list) {
    std::vector<ConfigOptionEnumOption> out;
    uint32_t value = 0;
    for (const auto& [key, label] : list) {
        out.push_back({value++, key, label});
    }
    return out;
}

Config& require(const std::unique_ptr<Config>& store, const char* what) {
    if (!store) {
        throw std::runtime_error(std::string("The ") + what + " settings page has not been created.");
    }
    return *store;
}

}  // namespace

Config& create_general_tab(const std::string& title) {
    Pages& p = pages();
    std::lock_guard lock(p.mutex);
    p.general = make_store(title, "general");
    p.titles.push_back(title);
    return *p.general;
}

Config& create_graphics_tab(const std::string& title) {
    Pages& p = pages();
    std::lock_guard lock(p.mutex);
    p.graphics = make_store(title, "graphics");
    Config& g = *p.graphics;
    g.add_bool_option("developer_mode", "Developer Mode", "", false, true);
    g.add_enum_option("res_option", "Resolution", "",
                      choices({{"Original", "Original"}, {"Original2x", "Original 2x"}, {"Auto", "Auto"}}), 2);
    g.add_enum_option("wm_option", "Window Mode", "", choices({{"Windowed", "Windowed"}, {"Fullscreen", "Fullscreen"}}),
                      0);
    g.add_enum_option("hr_option", "HUD Placement", "",
                      choices({{"Original", "Original"}, {"Clamp16x9", "16:9"}, {"Expand", "Expand"}}), 0);
    g.add_enum_option("api_option", "Graphics API", "",
                      choices({{"Auto", "Auto"}, {"D3D12", "D3D12"}, {"Vulkan", "Vulkan"}}), 0);
    g.add_enum_option("ar_option", "Aspect Ratio", "", choices({{"Original", "Original"}, {"Expand", "Expand"}}), 0);
    g.add_enum_option("msaa_option", "Multisampling", "",
                      choices({{"None", "None"}, {"MSAA2X", "2X"}, {"MSAA4X", "4X"}}), 0);
    g.add_enum_option("rr_option", "Frame Rate", "",
                      choices({{"Original", "Original"}, {"Display", "Display"}, {"Manual", "Manual"}}), 1);
    g.add_enum_option("hpfb_option", "High Precision Framebuffer", "",
                      choices({{"Auto", "Auto"}, {"On", "On"}, {"Off", "Off"}}), 0);
    g.add_number_option("rr_manual_value", "Manual Frame Rate", "", 20, 360, 1, 0, false, 60);
    g.add_number_option("ds_option", "Downsampling", "", 1, 4, 1, 0, false, 1);
    Config* store = &g;
    for (const auto& option : g.get_config_schema().options) {
        g.set_option_change_callback(option.id, [store](auto, auto, auto) { publish_graphics_config(*store); });
    }
    g.set_load_callback([store] { publish_graphics_config(*store); });
    p.titles.push_back(title);
    return g;
}

Config& create_sound_tab(const std::string& title) {
    Pages& p = pages();
    std::lock_guard lock(p.mutex);
    p.sound = make_store(title, "sound");
    p.sound->add_percent_option("main_volume", "Main Volume", "", 100.0);
    // Audio reads the volume on guest threads while the UI changes it: the
    // store publishes each change.
    g_main_volume.store(100.0);
    p.sound->set_option_change_callback("main_volume",
                                        [](zrv::config::ConfigValue value, zrv::config::ConfigValue,
                                           zrv::config::OptionChangeContext) {
                                            if (const double* d = std::get_if<double>(&value)) {
                                                g_main_volume.store(*d);
                                            }
                                        });
    p.titles.push_back(title);
    return *p.sound;
}

void create_controls_tab(const std::string& title) {
    Pages& p = pages();
    std::lock_guard lock(p.mutex);
    p.titles.push_back(title);
}

void create_mods_tab(const std::string& title) {
    Pages& p = pages();
    std::lock_guard lock(p.mutex);
    p.titles.push_back(title);
}

std::vector<std::string> tab_titles() {
    Pages& p = pages();
    std::lock_guard lock(p.mutex);
    return p.titles;
}

void finalize() {
    Pages& p = pages();
    std::lock_guard lock(p.mutex);
    if (p.finalized) {
        throw std::runtime_error("Configurations have already been loaded.");
    }
    p.finalized = true;
    for (Config* store : {p.general.get(), p.graphics.get(), p.sound.get()}) {
        if (store != nullptr) {
            store->set_folder_path(programconfig::get_app_folder_path());
            store->load_config();
        }
    }
    zrvinput::load_controls_config(programconfig::get_app_folder_path() / "controls.json");
}

Config& get_general_config() {
    return require(pages().general, "general");
}
Config& get_graphics_config() {
    return require(pages().graphics, "graphics");
}
Config& get_sound_config() {
    return require(pages().sound, "sound");
}

double get_main_volume() {
    return g_main_volume.load(std::memory_order_relaxed);
}

namespace {
// A general-page number option, or the fallback while the page lacks it.
double general_number(const char* id, double fallback) {
    Pages& p = pages();
    std::lock_guard lock(p.mutex);
    if (!p.general || !p.general->has_option(id)) {
        return fallback;
    }
    const zrv::config::ConfigValue v = p.general->get_option_value(id);
    const double* d = std::get_if<double>(&v);
    return d != nullptr ? *d : fallback;
}
}  // namespace

void toggle_window_mode() {
    Pages& p = pages();
    std::lock_guard lock(p.mutex);
    if (!p.graphics) {
        return;
    }
    const int32_t mode = enum_or_number(p.graphics->get_option_value("wm_option"));
    p.graphics->set_option_value("wm_option", zrv::config::ConfigValue(uint32_t(mode == 0 ? 1 : 0)));
    p.graphics->save_config();
}

double get_joystick_deadzone() {
    return general_number("joystick_deadzone", 5.0);
}
double get_rumble_strength() {
    return general_number("rumble_strength", 25.0);
}
// The general page is built with rumble_strength in this program.
bool has_rumble_strength_option() {
    return true;
}
bool has_mouse_sensitivity_option() {
    return false;
}
double get_mouse_sensitivity() {
    return general_number("mouse_sensitivity", 0.0);
}

void reset_for_testing() {
    Pages& p = pages();
    std::lock_guard lock(p.mutex);
    g_main_volume.store(100.0);
    p.general.reset();
    p.graphics.reset();
    p.sound.reset();
    p.titles.clear();
    p.finalized = false;
}

}  // namespace config

namespace renderer {
namespace {

// The latest frame, handed from the graphics thread to the main thread,
// which owns the window's surface.
struct Frame {
    std::mutex mutex;
    std::vector<uint32_t> pixels;  // XRGB8888
    int width = 0;
    int height = 0;
    bool fresh = false;
};

Frame& frame() {
    static Frame f;
    return f;
}

class FramebufferContext final : public guestos::renderer::RendererContext {
public:
    FramebufferContext(uint8_t* rdram, SDL_Window* window) : rdram_(rdram), window_(window) {
        if (window_ == nullptr) {
            setup_result = guestos::renderer::SetupResult::GraphicsDeviceNotFound;
        }
        chosen_api = guestos::renderer::GraphicsApi::Vulkan;
        vi_regs_ = guestos::get_vi_regs();
    }
    bool valid() override { return window_ != nullptr; }
    bool update_config(const guestos::renderer::GraphicsConfig& old_config,
                       const guestos::renderer::GraphicsConfig& new_config) override {
        return !(old_config == new_config);
    }
    void enable_instant_present() override {}
    void send_dl(const guestos::OSTask*) override {}
    void send_dummy_workload(uint32_t framebuffer) override {
        const uint32_t base = framebuffer & 0x00FFFFFFu;
        if (base + 320u * 240u * 2u <= zrv::kConsoleRamSize) {
            std::memset(rdram_ + base, 0, 320u * 240u * 2u);
        }
    }
    void update_screen() override;
    void shutdown() override {}
    int32_t get_display_framerate() const override { return 60; }
    float get_resolution_scale() const override { return 1.0f; }

private:
    uint8_t* rdram_;
    SDL_Window* window_;
    const uint32_t* vi_regs_;
    std::vector<uint32_t> scratch_;
};

void FramebufferContext::update_screen() {
    namespace reg = guestos::vi_reg;
    const uint32_t origin = vi_regs_[reg::origin] & 0x00FFFFFFu;
    const int width = int(vi_regs_[reg::width] & 0xFFFu);
    const uint32_t type = vi_regs_[reg::status] & 3u;
    if (width <= 0 || width > 1024 || type < 2) {
        return;
    }
    const int height = width * 3 / 4;
    const uint32_t bpp = type == 3 ? 4 : 2;
    if (uint64_t(origin) + uint64_t(width) * uint64_t(height) * bpp > zrv::kConsoleRamSize) {
        return;
    }
    // Converted on this thread; the window is redrawn only when the picture
    // changed, so an idle launcher costs no blits.
    std::vector<uint32_t>& pixels = scratch_;
    pixels.resize(size_t(width) * size_t(height));
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const uint32_t at = zrv::kGuestBase + origin + uint32_t(y * width + x) * bpp;
            uint32_t rgb;
            if (bpp == 2) {
                const uint16_t p = zrv::mem_hu(rdram_, at);
                const uint32_t r = (p >> 11) & 31, g = (p >> 6) & 31, b = (p >> 1) & 31;
                rgb = ((r << 3 | r >> 2) << 16) | ((g << 3 | g >> 2) << 8) | (b << 3 | b >> 2);
            } else {
                rgb = uint32_t(zrv::mem_w(rdram_, at)) >> 8;
            }
            pixels[size_t(y * width + x)] = rgb;
        }
    }
    Frame& f = frame();
    std::lock_guard lock(f.mutex);
    if (f.width == width && f.height == height && f.pixels == pixels) {
        return;
    }
    f.pixels.swap(pixels);
    f.width = width;
    f.height = height;
    f.fresh = true;
}

}  // namespace

std::unique_ptr<guestos::renderer::RendererContext> create_render_context(uint8_t* rdram,
                                                                          guestos::renderer::WindowHandle, int,
                                                                          bool) {
    return std::make_unique<FramebufferContext>(rdram, get_game_window());
}

}  // namespace renderer

// Main thread: shows the latest frame in the game window.
void present_latest_frame() {
    SDL_Window* window = get_game_window();
    renderer::Frame& f = renderer::frame();
    std::lock_guard lock(f.mutex);
    if (window == nullptr || !f.fresh) {
        return;
    }
    f.fresh = false;
    SDL_Surface* target = SDL_GetWindowSurface(window);
    if (target == nullptr) {
        return;
    }
    SDL_Surface* source = SDL_CreateRGBSurfaceWithFormatFrom(f.pixels.data(), f.width, f.height, 32, f.width * 4,
                                                             SDL_PIXELFORMAT_RGB888);
    if (source != nullptr) {
        SDL_BlitScaled(source, nullptr, target, nullptr);
        SDL_FreeSurface(source);
        SDL_UpdateWindowSurface(window);
    }
}

}  // namespace zrvui
