#include "zrvui/ui_driver.h"

#include <algorithm>

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <utility>
#include <mutex>
#include <stdexcept>

#include <concurrentqueue/concurrentqueue.h>

#include "dlr/app/app_support.h"
#include "platform/dialog_thread.h"
#include "rml/core.h"
#include "rml/font.h"
#include "zrv/runtime.h"
#include "zrvinput/devices.h"
#include "zrvui/menus/assign_players_modal.h"
#include "zrvui/menus/mod_menu.h"
#include "zrvui/menus/settings_modal.h"
#include "zrvui/menus/settings_tabs.h"
#include "zrvui/menus/launcher.h"
#include "zrvui/program_config.h"
#include "zrvui/prompts.h"
#include "zrvui/save_failures.h"
#include "zrvui/theme.h"
#include "zrvui/ui_engine.h"

namespace zrvui {

namespace {

// The state pointer is written with both the UI mutex and this one held,
// and read under either; the image entry points take only this one, for
// one lock-free enqueue.
std::mutex state_pointer_mutex;
std::unique_ptr<UIState> ui_state;
SDL_Window* ui_window = nullptr;

moodycamel::ConcurrentQueue<SDL_Event>& event_queue() {
    static moodycamel::ConcurrentQueue<SDL_Event> queue;
    return queue;
}

// Events queued to the UI, and those that finished frames have handled.
std::atomic<uint64_t> queued_event_total{0};
std::atomic<uint64_t> handled_event_total{0};

// The last answer of the covers hook, for threads that must not wait for
// the UI mutex.
std::atomic<bool> last_frame_covered{false};
uint32_t last_width = 0;
uint32_t last_height = 0;
bool background_hint_applied = false;
bool background_hint_value = false;
struct FurtherFont {
    std::string file;
    std::string family;
};
std::vector<FurtherFont> further_fonts;
// Under the UI mutex: what waits for the frame under way to be presented.
std::vector<std::function<void()>> after_frame;
thread_local bool in_draw = false;
// Fatal boxes a frame waits on, holding the UI's lock.
std::atomic<int> fatal_boxes_waiting{0};

// The actions of native dialogs that have ended, for the next draw.
struct DialogAnswer {
    ContextId context;
    std::function<void()> action;
};
std::mutex dialog_answers_mutex;
std::vector<DialogAnswer> dialog_answers;
// Whether the draw hook has closed the dialogs for the quit.
bool dialogs_closed_for_quit = false;

void run_dialog_answers() {
    std::vector<DialogAnswer> answers;
    {
        std::lock_guard lock(dialog_answers_mutex);
        answers.swap(dialog_answers);
    }
    for (DialogAnswer& answer : answers) {
        const bool open = !(answer.context == ContextId::null());
        if (open) answer.context.open();
        answer.action();
        if (open) answer.context.close();
    }
}

void apply_background_input_hint() {
    const bool enabled = config::is_background_input_enabled();
    if (background_hint_applied && enabled == background_hint_value) return;
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, enabled ? "1" : "0");
    background_hint_applied = true;
    background_hint_value = enabled;
}

void load_face(const std::string& name, bool fallback, const std::string& family = {}) {
    Rml::LoadFontFace(get_asset_path(name).string(), fallback, Rml::Style::FontWeight::Auto, family);
}

}  // namespace

UIState::UIState(SDL_Window* window, rhi::RenderInterface* gpu, rhi::RenderDevice* device) {
    event_listener_instancer = std::make_unique<UiEventListenerInstancer>();
    system_interface = std::make_unique<SystemInterface_SDL>();
    system_interface->AttachWindow(window);
    render_interface = std::make_unique<RmlRenderInterface_DLR>();
    render_interface->init(gpu, device);
    Rml::SetSystemInterface(system_interface.get());
    Rml::SetRenderInterface(render_interface->get_rml_interface());
    Rml::Factory::RegisterEventListenerInstancer(event_listener_instancer.get());
    Rml::Initialise();
    register_element_instancers();
    register_color_property_parser();
    int width = 0;
    int height = 0;
    if (window != nullptr) SDL_GetWindowSizeInPixels(window, &width, &height);
    context = create_engine_context({width, height});
    Rml::Debugger::Initialise(context);
    load_face("NotoEmoji-Regular.ttf", true);
    load_face("promptfont/promptfont.ttf", false);
    if (get_primary_font_file().empty()) {
        Rml::Debugger::Shutdown();
        Rml::Shutdown();
        Rml::SetRenderInterface(nullptr);
        throw std::runtime_error("No primary font was registered with zrvui::register_primary_font");
    }
    // Documents ask for the primary face by the family it was registered with.
    load_face(get_primary_font_file(), false, get_primary_font_family());
    for (const FurtherFont& font : further_fonts) load_face(font.file, false, font.family);
}

UIState::~UIState() = default;

Rml::ElementDocument* UIState::get_top_input_document() {
    for (auto it = shown_contexts.rbegin(); it != shown_contexts.rend(); ++it)
        if (it->context.captures_mouse()) return it->document;
    return nullptr;
}

void set_ui_window(SDL_Window* window) { ui_window = window; }

void set_render_hooks() { DLR::setRenderHooks(init_hook, draw_hook, deinit_hook, covers_hook); }

void init_hook(rhi::RenderInterface* gpu, rhi::RenderDevice* device) {
    {
        std::lock_guard lock(ui_mutex());
        std::unique_ptr<UIState> old;
        {
            std::lock_guard pointer_lock(state_pointer_mutex);
            old = std::move(ui_state);
        }
        old.reset();
        auto fresh = std::make_unique<UIState>(ui_window, gpu, device);
        std::lock_guard pointer_lock(state_pointer_mutex);
        ui_state = std::move(fresh);
        last_width = last_height = 0;
        // A fresh state starts in keyboard navigation; the mirror follows it.
        set_mouse_mode_active(false);
    }
    load_style_sheets(get_asset_path("zrv.rcss"));
    init_launcher_menu();
    init_prompt_context();
    init_assign_players_modal();
    config::init_modal();
}

void draw_hook(rhi::RenderCommandList* list, rhi::RenderFramebuffer* framebuffer) {
    // A quit closes the dialogs open when it came; those the end opens show.
    if (!dialogs_closed_for_quit && zrv::exit_requested()) {
        dialogs_closed_for_quit = true;
        platform::close_dialogs();
    }
    apply_background_input_hint();
    std::lock_guard lock(ui_mutex());
    UIState* state = ui_state.get();
    if (state == nullptr) return;
    struct Drawing {
        Drawing() { in_draw = true; }
        ~Drawing() { in_draw = false; }
    } drawing;
    // The frame before, which ran into what waits here, is on the screen.
    for (auto& action : std::exchange(after_frame, {})) action();
    run_dialog_answers();
    if (!is_any_context_shown() && !zrv::is_game_started()) show_context(get_launcher_context_id());
    show_save_failure_notices();

    const bool modal_shown = is_context_shown(config::get_modal_context_id());
    const bool capturing = zrvinput::is_input_capture_active();
    FrameInput frame;
    SDL_Event event;
    // Counted handled once the frame's updates have acted on them.
    struct Handled {
        uint64_t taken = 0;
        ~Handled() { handled_event_total.fetch_add(taken); }
    } handled;
    while (event_queue().try_dequeue(event)) {
        handled.taken++;
        handle_ui_event(*state, event, capturing, modal_shown, frame);
    }
    process_key_repeat(*state);
    if (frame.controller || frame.keyboard_or_controller || frame.mouse) set_last_input_controller(frame.controller);
    state->set_navigation_mode(frame.mouse, frame.keyboard_or_controller);
    state->update_focus(frame.mouse, frame.keyboard_or_controller);

    if (state->shown_contexts.empty()) return;
    if (is_context_shown(get_launcher_context_id())) update_launcher_menu();
    const std::vector<ShownContext> shown = state->shown_contexts;
    for (const ShownContext& entry : shown) {
        entry.context.open();
        entry.context.process_updates();
        entry.context.close();
    }

    const uint32_t width = framebuffer->getWidth();
    const uint32_t height = framebuffer->getHeight();
    // The UI scales with the window's height, and no further than leaves it
    // 1200 dp wide: in a narrow window every page, header and footer lays
    // out whole.
    state->context->SetDensityIndependentPixelRatio(std::min(float(height) / 1080.0f, float(width) / 1200.0f));
    state->render_interface->start(list, width, height);
    if (width != last_width || height != last_height) {
        state->context->SetDimensions({int(width), int(height)});
        last_width = width;
        last_height = height;
    }
    state->context->Update();
    state->context->Render();
    state->render_interface->end(list, framebuffer);
}

// The launcher fills the window with its opaque background, and whatever
// is shown with it lies over it.
bool covers_hook() {
    std::lock_guard lock(ui_mutex());
    const bool covers = ui_state != nullptr && is_context_shown(get_launcher_context_id());
    last_frame_covered.store(covers);
    return covers;
}

bool was_last_frame_covered() { return last_frame_covered.load(); }

void deinit_hook() {
    last_frame_covered.store(false);
    // Before any lock: a dialog's job takes none, and its answer is dropped.
    platform::finish_dialogs();
    {
        std::lock_guard lock(dialog_answers_mutex);
        dialog_answers.clear();
    }
    {
        std::lock_guard lock(ui_mutex());
        after_frame.clear();
    }
    // The program ends: the page the settings show keeps its changes, as
    // if they had been closed.
    if (ui_state_exists()) config::save_open_tab();
    destroy_all_contexts();
    forget_launcher_menu();
    forget_mod_config_modal();
    std::lock_guard lock(ui_mutex());
    if (!ui_state) return;
    Rml::Debugger::Shutdown();
    Rml::Shutdown();
    Rml::SetRenderInterface(nullptr);
    std::unique_ptr<UIState> old;
    {
        std::lock_guard pointer_lock(state_pointer_mutex);
        old = std::move(ui_state);
    }
    old.reset();
}

bool ui_state_exists() {
    std::lock_guard lock(state_pointer_mutex);
    return ui_state != nullptr;
}

bool with_ui_state(const std::function<void(UIState&)>& function) {
    std::lock_guard lock(ui_mutex());
    if (!ui_state) return false;
    function(*ui_state);
    return true;
}

void run_after_frame(std::function<void()> action) {
    if (!in_draw) {
        action();
        return;
    }
    after_frame.push_back(std::move(action));
}

void run_native_dialog(std::function<std::function<void()>()> dialog, std::function<void()> dropped) {
    if (!in_draw) {
        if (std::function<void()> action = dialog()) action();
        return;
    }
    // The caller's context, if it has one open, stays open.
    const ContextId context = try_close_current_context();
    if (!(context == ContextId::null())) context.open();
    platform::run_on_dialog_thread(
        [dialog = std::move(dialog), context] {
            std::function<void()> action = dialog();
            if (!action) return;
            std::lock_guard lock(dialog_answers_mutex);
            dialog_answers.push_back({context, std::move(action)});
        },
        std::move(dropped));
}

void fatal_message_box(const std::string& text) {
    if (!in_draw) {
        message_box(text);
        return;
    }
    struct Shown {
        std::mutex mutex;
        std::condition_variable ended;
        bool done = false;
        bool dropped = false;
        void end(bool was_dropped) {
            std::lock_guard lock(mutex);
            done = true;
            dropped = was_dropped;
            ended.notify_all();
        }
    };
    auto shown = std::make_shared<Shown>();
    platform::run_on_dialog_thread(
        [shown, text] {
            message_box(text);
            shown->end(false);
        },
        [shown] { shown->end(true); });
    fatal_boxes_waiting.fetch_add(1);
    std::unique_lock lock(shown->mutex);
    bool closed = false;
    while (!shown->ended.wait_for(lock, std::chrono::milliseconds(20), [&] { return shown->done; })) {
        if (!closed && zrv::exit_requested()) {
            closed = true;
            platform::close_dialogs();
        }
    }
    fatal_boxes_waiting.fetch_sub(1);
    // A box a quit dropped before it showed: the error still reaches the
    // console, as the box's close would have left it.
    if (shown->dropped) {
        std::printf("[ERROR] %s\n", text.c_str());
        std::fflush(stdout);
    }
}

bool fatal_box_waiting() { return fatal_boxes_waiting.load() > 0; }

void queue_event(const SDL_Event& event) {
    queued_event_total.fetch_add(1);
    event_queue().enqueue(event);
}

uint64_t queued_event_count() { return queued_event_total.load(); }

uint64_t handled_event_count() {
    // Without a UI state no frame takes them.
    if (!ui_state_exists()) return queued_event_total.load();
    return handled_event_total.load();
}

bool has_queued_events() { return event_queue().size_approx() != 0; }

void register_font(const std::string& font_file, const std::string& family) {
    for (const FurtherFont& font : further_fonts)
        if (font.file == font_file && font.family == family) return;
    further_fonts.push_back({font_file, family});
}

Rml::ElementDocument* load_document(const std::filesystem::path& path) {
    std::lock_guard lock(ui_mutex());
    Rml::Context* context = get_engine_context();
    return context != nullptr ? context->LoadDocument(path.string()) : nullptr;
}

void queue_image_from_bytes_file(const std::string& name, const std::vector<uint8_t>& bytes) {
    std::lock_guard lock(state_pointer_mutex);
    if (ui_state) ui_state->render_interface->queue_image_from_bytes_file(name, bytes);
}

void queue_image_from_bytes_rgba32(const std::string& name, const std::vector<uint8_t>& bytes, uint32_t width,
                                   uint32_t height) {
    std::lock_guard lock(state_pointer_mutex);
    if (ui_state)
        ui_state->render_interface->queue_image_from_bytes_rgba32(name, bytes, int32_t(width), int32_t(height));
}

bool release_image(const std::string& source) {
    std::lock_guard lock(ui_mutex());
    if (!ui_state) return false;
    return Rml::ReleaseTexture(source);
}

Rml::EventListener* UiEventListenerInstancer::InstanceEventListener(const Rml::String& value, Rml::Element*) {
    auto cached = listeners.find(value);
    if (cached != listeners.end()) return cached->second.get();
    const size_t colon = value.find(':');
    const std::string name = colon == std::string::npos ? value : value.substr(0, colon);
    const std::string parameter = colon == std::string::npos ? std::string() : value.substr(colon);
    auto callback = callbacks.find(name);
    if (callback == callbacks.end()) return nullptr;
    auto listener = std::make_unique<UiEventListener>(callback->second, parameter);
    UiEventListener* raw = listener.get();
    listeners.emplace(value, std::move(listener));
    return raw;
}

void UiEventListenerInstancer::register_event(const std::string& name, UiEventCallback callback) {
    callbacks.try_emplace(name, callback);
}

void register_event(UiEventListenerInstancer& instancer, const std::string& name, UiEventCallback callback) {
    instancer.register_event(name, callback);
}

}  // namespace zrvui
