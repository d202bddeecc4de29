#pragma once
// The UI driver: the one UI state behind the renderer's three hooks, the
// event queue from the input layer, the fonts, the image entry points,
// navigation, the shown contexts, the quit prompt and dropped files.
#include <SDL.h>

#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "rhi/rhi.h"
#include "rml/event.h"
#include "zrvui/menu_actions.h"
#include "zrvui/render_interface_dlr.h"
#include "zrvui/sdl_glue.h"
#include "zrvui/ui_context.h"

namespace zrvui {

class Element;

using UiEventCallback = void (*)(const std::string& parameter, Rml::Event& event);

class UiEventListener : public Rml::EventListener {
public:
    UiEventListener(UiEventCallback callback, std::string parameter)
        : callback(callback), parameter(std::move(parameter)) {}
    void ProcessEvent(Rml::Event& event) override { callback(parameter, event); }

private:
    UiEventCallback callback;
    std::string parameter;
};

class UiEventListenerInstancer : public Rml::EventListenerInstancer {
public:
    Rml::EventListener* InstanceEventListener(const Rml::String& value, Rml::Element* element) override;
    void register_event(const std::string& name, UiEventCallback callback);

private:
    std::unordered_map<std::string, UiEventCallback> callbacks;
    std::unordered_map<std::string, std::unique_ptr<UiEventListener>> listeners;
};

struct ShownContext {
    ContextId context;
    Rml::ElementDocument* document;
};

struct UIState {
    bool mode_changed = false;
    std::vector<ShownContext> shown_contexts;
    bool navigation_decided = false;
    bool mouse_mode = false;
    bool last_input_was_controller = false;
    bool stick_x_held = false;
    bool stick_y_held = false;
    int32_t last_mouse_x = 0;
    int32_t last_mouse_y = 0;
    std::unique_ptr<SystemInterface_SDL> system_interface;
    std::unique_ptr<RmlRenderInterface_DLR> render_interface;
    Rml::Context* context = nullptr;
    std::unique_ptr<UiEventListenerInstancer> event_listener_instancer;

    UIState(SDL_Window* window, rhi::RenderInterface* gpu, rhi::RenderDevice* device);
    ~UIState();
    void set_navigation_mode(bool mouse, bool keyboard_or_controller);
    void update_focus(bool mouse, bool keyboard_or_controller);
    Rml::ElementDocument* get_top_input_document();
};

// The window the UI reads its size from and gives the engine's cursors;
// set by the host before the renderer starts.
void set_ui_window(SDL_Window* window);

void set_render_hooks();
void init_hook(rhi::RenderInterface* gpu, rhi::RenderDevice* device);
void draw_hook(rhi::RenderCommandList* list, rhi::RenderFramebuffer* framebuffer);
void deinit_hook();
// True while the launcher is shown: it covers the whole frame.
bool covers_hook();
// The covers hook's last answer, read without the UI mutex.
bool was_last_frame_covered();
// Whether a UI state exists (between the init and the deinit hook).
bool ui_state_exists();
// Runs the function with the UI state under the UI mutex; false without one.
bool with_ui_state(const std::function<void(UIState&)>& function);

// Runs the action at the start of the next frame's draw, once the frame
// being drawn now has been presented; outside a draw, at once. A message
// that follows a dialog which held this frame (a file chooser) then shows
// over the window drawn again, not over the dialog's last picture.
void run_after_frame(std::function<void()> action);

// A native dialog (a file chooser, a message box) asked for in the draw
// hook runs on the dialog thread, off the UI's lock, so that the window
// goes on drawing and answering; the action it gives back runs in a later
// draw with the context open that its caller had open. Outside the draw
// hook both run at once on the calling thread. A dialog that a quit's close
// drops before it ran runs dropped (if any) on the dialog thread instead.
void run_native_dialog(std::function<std::function<void()>()> dialog, std::function<void()> dropped = {});
// For an error that ends the program: the box, then the caller ends. From
// the draw hook it waits on the dialog thread's box, which a quit closes.
void fatal_message_box(const std::string& text);
// A frame waits on a fatal box, holding the UI's lock until the box closes.
bool fatal_box_waiting();

void queue_event(const SDL_Event& event);
// The events queued so far, and those of them that finished frames have
// handled (all of them while no UI state exists).
uint64_t queued_event_count();
uint64_t handled_event_count();
// Whether events wait for the next draw (from any thread).
bool has_queued_events();

// A further face; with a family it is found under that name (the static
// faces of one family, each with its own weight), else under its own.
void register_font(const std::string& font_file, const std::string& family = {});
Rml::ElementDocument* load_document(const std::filesystem::path& path);

// Without a UI state these do nothing (and release answers false).
void queue_image_from_bytes_file(const std::string& name, const std::vector<uint8_t>& bytes);
void queue_image_from_bytes_rgba32(const std::string& name, const std::vector<uint8_t>& bytes, uint32_t width,
                                   uint32_t height);
bool release_image(const std::string& source);

void register_event(UiEventListenerInstancer& instancer, const std::string& name, UiEventCallback callback);

// Navigation.
void activate_mouse_mode();
bool is_mouse_mode_active();
void set_mouse_mode_active(bool active);
bool last_input_was_controller();
void set_last_input_controller(bool controller);
bool is_input_captured();
bool is_mouse_captured();
Rml::Element* find_autofocus_element(Rml::Element* start);
Rml::Element* find_next_tab_element(Rml::Element* element, bool forward);
zrvinput::GameInput get_menu_action_input(MenuAction action);
bool is_reserved_menu_key(uint32_t scancode);
int32_t map_button_to_key(const SDL_Event& event);
int32_t map_axis_to_key(const SDL_Event& event, float value);
uint8_t convert_key(int32_t sdl_key);
// One event through the navigation rules (the draw hook's drain, under the
// UI mutex); the frame's flags are or-ed into the three.
struct FrameInput {
    bool mouse = false;
    bool keyboard_or_controller = false;
    bool controller = false;
};
void handle_ui_event(UIState& state, const SDL_Event& event, bool input_layer_capturing, bool modal_was_shown,
                     FrameInput& frame);
void process_key_repeat(UIState& state);
// Tests replace the steady clock of the key repeat (100 ns ticks); empty
// restores it.
void set_repeat_clock_for_testing(std::function<int64_t()> clock);

// Shown contexts.
void show_context(ContextId context, std::string_view parameter = "");
void hide_context(ContextId context);
void hide_all_contexts();
bool is_context_shown(ContextId context);
bool is_any_context_shown();
void open_quit_game_prompt();
void drop_files(const std::vector<std::filesystem::path>& files);

}  // namespace zrvui
