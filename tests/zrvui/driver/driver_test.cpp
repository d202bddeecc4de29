// The UI driver through its hooks on lavapipe, driven as the present queue
// drives them: frames, the launcher at start, the pixel ratio, queued
// events, navigation, shown contexts and the shared prompt.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

#include "dlr/app/app_support.h"
#include "platform/message_box.h"
#include "../common/settings_fixture.h"
#include "render_fixture.h"
#include "rml/core.h"
#include "rml/debugger.h"
#include "rml/font.h"
#include "zip_fixture.h"
#include "zrv/mods/mods.h"
#include "zrv/runtime.h"
#include "zrvinput/binding_capture.h"
#include "zrvinput/glyphs.h"
#include "zrvinput/profiles.h"
#include "zrvui/button.h"
#include "zrvui/document.h"
#include "zrvui/menus/settings_modal.h"
#include "zrvui/menus/launcher.h"
#include "zrvui/prompts.h"
#include "zrvui/program_config.h"
#include "zrvui/ui_driver.h"
#include "zrvui/ui_engine.h"

namespace {

namespace fs = std::filesystem;

class DriverTest : public rhi_test::VulkanTest {
protected:
    void SetUp() override {
        VulkanTest::SetUp();
        if (HasFatalFailure()) return;
        folder = fs::temp_directory_path() / ("zrvui-driver-" + std::to_string(::getpid()));
        fs::create_directories(folder / "assets");
        previous = fs::current_path();
        fs::current_path(folder);
        zrvui::register_primary_font("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", "DejaVu Sans");
        ui_test::register_test_settings(folder);
        zrvui::set_repeat_clock_for_testing([this] { return clock; });
        zrvui::programconfig::set_program_name("ZRV Test");
        zrvui::set_render_hooks();
        DLR::getRenderHookInit()(renderInterface.get(), device.get());
        target = std::make_unique<ui_test::OffscreenTarget>(device.get(), 192, 108);
    }
    void TearDown() override {
        if (zrvui::ui_state_exists()) DLR::getRenderHookDeinit()();
        zrvui::set_repeat_clock_for_testing({});
        SDL_Event drained;
        (void)drained;
        target.reset();
        fs::current_path(previous);
        fs::remove_all(folder);
        VulkanTest::TearDown();
    }
    void frame() { frame_on(*target); }
    void frame_on(ui_test::OffscreenTarget& on) {
        on.frame({0.0f, 0.0f, 1.0f, 1.0f}, [](rhi::RenderCommandList* list, rhi::RenderFramebuffer* framebuffer) {
            DLR::getRenderHookDraw()(list, framebuffer);
        });
    }
    Rml::Context* engine() { return zrvui::get_engine_context(); }

    // A context of three buttons that records presses.
    struct ButtonsContext {
        zrvui::ContextId id;
        zrvui::Button* buttons[3];
        int pressed[3] = {0, 0, 0};
    };
    std::unique_ptr<ButtonsContext> make_buttons() {
        auto made = std::make_unique<ButtonsContext>();
        made->id = zrvui::create_context();
        made->id.open();
        zrvui::Element* root = made->id.get_root_element();
        for (int i = 0; i < 3; i++) {
            made->buttons[i] = made->id.create_element<zrvui::Button>(root, "B", zrvui::ButtonStyle::Primary, 40);
            int* count = &made->pressed[i];
            made->buttons[i]->add_pressed_callback([count] { ++*count; });
        }
        made->id.set_autofocus_element(made->buttons[0]);
        made->id.close();
        made->id.set_captures_input(true);
        made->id.set_captures_mouse(true);
        return made;
    }
    bool focused(zrvui::Element* element) { return engine()->GetFocusElement() == element->get_rml_element(); }
    bool nothing_focused_in(const ButtonsContext& ctx) {
        for (zrvui::Element* button : ctx.buttons)
            if (focused(button)) return false;
        return true;
    }
    static SDL_Event key(SDL_Keycode code, SDL_Scancode scancode) {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.keysym.sym = code;
        e.key.keysym.scancode = scancode;
        return e;
    }

    fs::path folder, previous;
    int64_t clock = 0;
    std::unique_ptr<ui_test::OffscreenTarget> target;
};

TEST_F(DriverTest, InitWithoutPrimaryFontFails) {
    DLR::getRenderHookDeinit()();
    zrvui::register_primary_font("", "");
    try {
        DLR::getRenderHookInit()(renderInterface.get(), device.get());
        FAIL() << "no error";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "No primary font was registered with zrvui::register_primary_font");
    }
    EXPECT_FALSE(zrvui::ui_state_exists());
    // The image entry points and queries do nothing without a UI state.
    zrvui::queue_image_from_bytes_file("x", {1, 2});
    EXPECT_FALSE(zrvui::release_image("x"));
    EXPECT_FALSE(zrvui::is_input_captured());
    EXPECT_FALSE(zrvui::is_context_shown(zrvui::ContextId{0}));
    frame();
}

TEST_F(DriverTest, FirstFrameShowsTheLauncherAndSizesTheContext) {
    int updates = 0;
    zrvui::register_launcher_update_callback([&updates](zrvui::LauncherMenu&) { ++updates; });
    EXPECT_FALSE(zrvui::is_any_context_shown());
    EXPECT_FALSE(DLR::getRenderHookCovers()()) << "nothing shown yet";
    frame();
    EXPECT_TRUE(zrvui::is_context_shown(zrvui::get_launcher_context_id()));
    EXPECT_TRUE(DLR::getRenderHookCovers()()) << "the launcher covers the frame";
    EXPECT_TRUE(zrvui::was_last_frame_covered());
    EXPECT_EQ(updates, 1);
    zrvui::register_launcher_update_callback({});
    EXPECT_EQ(engine()->GetDimensions(), Rml::Vector2i(192, 108));
    EXPECT_FLOAT_EQ(engine()->GetDensityIndependentPixelRatio(), 0.1f);
    // An unchanged size does not set the dimensions again; a new one does.
    engine()->SetDimensions({5, 5});
    frame();
    EXPECT_EQ(engine()->GetDimensions(), Rml::Vector2i(5, 5));
    ui_test::OffscreenTarget hd(device.get(), 1280, 720);
    frame_on(hd);
    EXPECT_EQ(engine()->GetDimensions(), Rml::Vector2i(1280, 720));
    EXPECT_NEAR(engine()->GetDensityIndependentPixelRatio(), 0.6667f, 1e-4);
}

TEST_F(DriverTest, EventsQueuedBeforeInitReachTheFirstFrame) {
    DLR::getRenderHookDeinit()();
    std::thread([] {
        zrvui::queue_event(key(SDLK_TAB, SDL_SCANCODE_TAB));
        zrvui::queue_event(key(SDLK_TAB, SDL_SCANCODE_TAB));
    }).join();
    EXPECT_TRUE(zrvui::has_queued_events());
    DLR::getRenderHookInit()(renderInterface.get(), device.get());
    auto ctx = make_buttons();
    zrvui::show_context(ctx->id);
    EXPECT_TRUE(focused(ctx->buttons[0]));
    frame();
    EXPECT_FALSE(zrvui::has_queued_events());
    EXPECT_FALSE(DLR::getRenderHookCovers()()) << "another context than the launcher";
    EXPECT_FALSE(zrvui::was_last_frame_covered());
    EXPECT_TRUE(focused(ctx->buttons[2]));
    EXPECT_TRUE(zrvui::is_input_captured());
}

TEST_F(DriverTest, DuringAGameNothingShownIsNeitherUpdatedNorDrawn) {
    zrv::start_game("test", "");
    zrvui::queue_event(key(SDLK_a, SDL_SCANCODE_A));
    engine()->SetDimensions({7, 7});
    frame();
    zrv::abandon_game_start();
    EXPECT_FALSE(zrvui::is_any_context_shown());
    EXPECT_EQ(engine()->GetDimensions(), Rml::Vector2i(7, 7));
    EXPECT_TRUE(ui_test::near(target->at(50, 50), {0, 0, 255, 255}));
    EXPECT_FALSE(zrvui::is_mouse_mode_active());
}

TEST_F(DriverTest, InlineEventValuesShareOneListener) {
    zrvui::UiEventListenerInstancer instancer;
    static std::string seen;
    zrvui::register_event(instancer, "go", [](const std::string& parameter, Rml::Event&) { seen = parameter; });
    Rml::EventListener* first = instancer.InstanceEventListener("go:left", nullptr);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(instancer.InstanceEventListener("go:left", nullptr), first);
    EXPECT_NE(instancer.InstanceEventListener("go", nullptr), first);
    EXPECT_EQ(instancer.InstanceEventListener("stop:x", nullptr), nullptr);
}

TEST_F(DriverTest, ControllerButtonsSendTheirMenuKeys) {
    zrvinput::clear_profile_store();
    zrvinput::create_builtin_profiles();
    const int profile = zrvinput::get_player_profile_index(0, zrvinput::InputDevice::Controller);
    ASSERT_GE(profile, 0);
    struct Row {
        zrvinput::GameInput input;
        uint8_t rml_key;
    };
    const Row rows[] = {
        {zrvinput::GameInput::BACK_MENU, 121},   {zrvinput::GameInput::TAB_LEFT_MENU, 122},
        {zrvinput::GameInput::TAB_RIGHT_MENU, 123}, {zrvinput::GameInput::ACCEPT_MENU, Rml::Input::KI_RETURN},
        {zrvinput::GameInput::APPLY_MENU, Rml::Input::KI_F}, {zrvinput::GameInput::TOGGLE_MENU, Rml::Input::KI_ESCAPE},
    };
    for (const Row& row : rows) zrvinput::clear_input_bindings(profile, row.input);
    for (int i = 0; i < 6; i++) {
        zrvinput::clear_profile_buttons(profile);
        zrvinput::set_input_binding(profile, rows[i].input, 0,
                                    {zrvinput::InputType::ControllerButton, int32_t(i)});
        SDL_Event e{};
        e.type = SDL_CONTROLLERBUTTONDOWN;
        e.cbutton.button = uint8_t(i);
        EXPECT_EQ(zrvui::convert_key(zrvui::map_button_to_key(e)), rows[i].rml_key) << i;
    }
    SDL_Event dpad{};
    dpad.type = SDL_CONTROLLERBUTTONDOWN;
    dpad.cbutton.button = SDL_CONTROLLER_BUTTON_DPAD_LEFT;
    EXPECT_EQ(zrvui::map_button_to_key(dpad), SDLK_LEFT);
    EXPECT_EQ(zrvui::get_menu_action_input(zrvui::MenuAction::Back), zrvinput::GameInput::BACK_MENU);
    EXPECT_TRUE(zrvui::is_reserved_menu_key(107));
    EXPECT_FALSE(zrvui::is_reserved_menu_key(105));
}

TEST_F(DriverTest, StickRepeatsAfterHalfASecondThenEvery50ms) {
    auto ctx = make_buttons();
    zrvui::show_context(ctx->id);
    int downs = 0;
    struct Counter : Rml::EventListener {
        int* count;
        void ProcessEvent(Rml::Event& event) override {
            if (event.GetParameter<int>("key_identifier", 0) == Rml::Input::KI_RIGHT) ++*count;
        }
    } counter;
    counter.count = &downs;
    ctx->id.get_rml_document()->AddEventListener(Rml::EventId::Keydown, &counter, true);
    SDL_Event axis{};
    axis.type = SDL_CONTROLLERAXISMOTION;
    axis.caxis.axis = 0;
    axis.caxis.value = 30000;
    zrvui::queue_event(axis);
    frame();
    EXPECT_EQ(downs, 1);
    clock += 4'999'999;
    frame();
    EXPECT_EQ(downs, 1);
    clock += 1;
    frame();
    EXPECT_EQ(downs, 2);
    // Long past: still one repeat a frame.
    clock += 5'000'000;
    frame();
    EXPECT_EQ(downs, 3);
    axis.caxis.value = 10000;  // 0.3: held
    zrvui::queue_event(axis);
    frame();
    EXPECT_EQ(downs, 4);
    axis.caxis.value = 1000;  // below 0.15: released
    zrvui::queue_event(axis);
    clock += 5'000'000;
    frame();
    EXPECT_EQ(downs, 4);
    ctx->id.get_rml_document()->RemoveEventListener(Rml::EventId::Keydown, &counter, true);
}

// While the input layer records a binding nothing reaches the engine or
// the navigation, but a button's release still ends its repeat.
TEST_F(DriverTest, CaptureWithholdsEventsButReleasesStopTheRepeat) {
    zrvinput::clear_profile_store();
    zrvinput::create_builtin_profiles();
    auto ctx = make_buttons();
    zrvui::show_context(ctx->id);
    frame();
    int keys = 0;
    struct Counter : Rml::EventListener {
        int* count;
        void ProcessEvent(Rml::Event&) override { ++*count; }
    } counter;
    counter.count = &keys;
    ctx->id.get_rml_document()->AddEventListener(Rml::EventId::Keydown, &counter, true);
    SDL_Event button{};
    button.type = SDL_CONTROLLERBUTTONDOWN;
    button.cbutton.button = SDL_CONTROLLER_BUTTON_DPAD_RIGHT;
    zrvui::queue_event(button);
    frame();
    EXPECT_EQ(keys, 1);

    zrvinput::start_scanning_binding(0, zrvinput::GameInput::A, 0, zrvinput::InputDevice::Keyboard);
    SDL_Event motion{};
    motion.type = SDL_MOUSEMOTION;
    motion.motion.x = 500;
    zrvui::queue_event(motion);
    zrvui::queue_event(key(SDLK_a, SDL_SCANCODE_A));
    button.type = SDL_CONTROLLERBUTTONUP;
    zrvui::queue_event(button);
    frame();
    zrvinput::stop_scanning_binding();
    EXPECT_EQ(keys, 1);
    EXPECT_FALSE(zrvui::is_mouse_mode_active());
    clock += 10'000'000;
    frame();
    EXPECT_EQ(keys, 1);  // the repeat ended
    ctx->id.get_rml_document()->RemoveEventListener(Rml::EventId::Keydown, &counter, true);
}

TEST_F(DriverTest, MouseModeAfterOneHundredPixels) {
    auto ctx = make_buttons();
    zrvui::show_context(ctx->id);
    frame();
    zrvui::set_last_input_controller(false);
    SDL_Event escape = key(SDLK_ESCAPE, SDL_SCANCODE_ESCAPE);
    zrvui::queue_event(escape);
    SDL_Event motion{};
    motion.type = SDL_MOUSEMOTION;
    motion.motion.x = 99;
    zrvui::queue_event(motion);
    frame();
    EXPECT_FALSE(zrvui::is_mouse_mode_active());
    EXPECT_TRUE(focused(ctx->buttons[0]));
    motion.motion.x = 100;
    zrvui::queue_event(motion);
    frame();
    EXPECT_TRUE(zrvui::is_mouse_mode_active());
    EXPECT_TRUE(nothing_focused_in(*ctx));
    // A key brings keyboard navigation and focus back.
    zrvui::queue_event(key(SDLK_DOWN, SDL_SCANCODE_DOWN));
    frame();
    EXPECT_FALSE(zrvui::is_mouse_mode_active());
    EXPECT_FALSE(nothing_focused_in(*ctx));
}

// Escape closes the open settings whatever had the focus before it: a key,
// the pointer's switch to mouse navigation (which blurs the focus), a move
// too short to switch, a context above it that went again. Where Escape
// closes nothing, mouse navigation keeps nothing focused.
TEST_F(DriverTest, EscapeClosesTheSettingsWhateverTheFocusAndTheMode) {
    frame();
    zrvui::set_last_input_controller(false);
    const zrvui::ContextId settings = zrvui::config::get_modal_context_id();
    // Back and forth along a line, each move the distance from the last.
    int pointer_x = 0;
    bool forward = true;
    SDL_Event motion{};
    motion.type = SDL_MOUSEMOTION;
    auto move = [&](int distance) {
        pointer_x += forward ? distance : -distance;
        forward = !forward;
        motion.motion.x = pointer_x;
        zrvui::queue_event(motion);
    };
    auto above = make_buttons();
    struct Case {
        const char* name;
        std::function<void()> before;
        bool mouse_mode;
    };
    const Case cases[] = {
        {"a key", [&] { zrvui::queue_event(key(SDLK_DOWN, SDL_SCANCODE_DOWN)); }, false},
        {"a key, then the pointer",
         [&] {
             zrvui::queue_event(key(SDLK_DOWN, SDL_SCANCODE_DOWN));
             frame();
             move(100);
         },
         true},
        {"the pointer twice", [&] { move(150); frame(); move(150); }, true},
        {"a short move there and back",
         [&] {
             zrvui::queue_event(key(SDLK_DOWN, SDL_SCANCODE_DOWN));
             frame();
             move(99);
             move(99);
         },
         false},
        {"a context above, gone, then the pointer",
         [&] {
             zrvui::queue_event(key(SDLK_DOWN, SDL_SCANCODE_DOWN));
             frame();
             zrvui::show_context(above->id);
             frame();
             zrvui::hide_context(above->id);
             frame();
             move(100);
         },
         true},
    };
    for (const Case& c : cases) {
        zrvui::config::open_modal();
        frame();
        ASSERT_TRUE(zrvui::is_context_shown(settings)) << c.name;
        c.before();
        frame();
        EXPECT_EQ(zrvui::is_mouse_mode_active(), c.mouse_mode) << c.name;
        zrvui::queue_event(key(SDLK_ESCAPE, SDL_SCANCODE_ESCAPE));
        frame();
        EXPECT_FALSE(zrvui::is_context_shown(settings)) << c.name;
        EXPECT_EQ(zrvui::is_mouse_mode_active(), c.mouse_mode) << c.name;
        zrvui::hide_all_contexts();
    }

    zrvui::show_context(above->id);
    move(100);
    frame();
    ASSERT_TRUE(zrvui::is_mouse_mode_active());
    ASSERT_TRUE(nothing_focused_in(*above));
    zrvui::queue_event(key(SDLK_ESCAPE, SDL_SCANCODE_ESCAPE));
    frame();
    EXPECT_TRUE(nothing_focused_in(*above));
    EXPECT_TRUE(zrvui::is_mouse_mode_active());
}

TEST_F(DriverTest, HintDebuggerMixedInputAndEscapeInAGame) {
    zrv::config::Config& general = zrvui::config::get_general_config();
    auto hint = [] { return std::string(SDL_GetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS)); };
    // The background hint follows the option and is set again only when
    // the option changes.
    frame();
    EXPECT_EQ(hint(), "1");
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "x");
    frame();
    EXPECT_EQ(hint(), "x");
    general.set_option_value("background_input_mode", uint32_t(0));
    frame();
    EXPECT_EQ(hint(), "0");

    // F8 toggles the debugger in debug mode only.
    const SDL_Event f8 = key(SDLK_F8, SDL_SCANCODE_F8);
    zrvui::queue_event(f8);
    frame();
    EXPECT_FALSE(Rml::Debugger::IsVisible());
    general.set_option_value("debug_mode", true);
    zrvui::queue_event(f8);
    frame();
    EXPECT_TRUE(Rml::Debugger::IsVisible());
    zrvui::queue_event(f8);
    frame();
    EXPECT_FALSE(Rml::Debugger::IsVisible());

    // A key and a click in one frame: keyboard navigation wins; the click
    // alone switches.
    auto ctx = make_buttons();
    zrvui::show_context(ctx->id);
    SDL_Event click{};
    click.type = SDL_MOUSEBUTTONDOWN;
    click.button.button = SDL_BUTTON_LEFT;
    zrvui::queue_event(click);
    zrvui::queue_event(key(SDLK_a, SDL_SCANCODE_A));
    frame();
    EXPECT_FALSE(zrvui::is_mouse_mode_active());
    zrvui::queue_event(click);
    frame();
    EXPECT_TRUE(zrvui::is_mouse_mode_active());

    // During a game Escape opens the settings modal and switches nothing.
    zrvui::hide_all_contexts();
    zrv::start_game("test", "");
    zrvui::queue_event(key(SDLK_ESCAPE, SDL_SCANCODE_ESCAPE));
    frame();
    zrv::abandon_game_start();
    EXPECT_TRUE(zrvui::is_context_shown(zrvui::config::get_modal_context_id()));
    EXPECT_TRUE(zrvui::is_mouse_mode_active());
}

TEST_F(DriverTest, ShownContextsAndFocusHandOver) {
    auto below = make_buttons();
    auto above = make_buttons();
    zrvui::show_context(below->id);
    below->buttons[1]->focus();
    frame();
    zrvui::show_context(above->id);
    EXPECT_TRUE(focused(above->buttons[0]));
    // Shown twice: two entries, one hide removes both. (The box is shown
    // by SDL without a window; under the dummy driver it returns at once.)
    zrvui::show_context(above->id);
    int entries = 0;
    zrvui::with_ui_state([&](zrvui::UIState& state) {
        for (const auto& e : state.shown_contexts) entries += e.context == above->id;
    });
    EXPECT_EQ(entries, 2);
    zrvui::hide_context(above->id);
    EXPECT_FALSE(zrvui::is_context_shown(above->id));
    EXPECT_TRUE(focused(below->buttons[1]));
    // Destroying every context hides the shown ones first.
    zrvui::show_context(above->id);
    zrvui::destroy_all_contexts();
    EXPECT_FALSE(zrvui::is_any_context_shown());
    // The settings' modal went with its context: nothing points at it.
    EXPECT_THROW(zrvui::config::get_modal(), std::runtime_error);
}

TEST_F(DriverTest, PromptsReplaceAndRunTheirActions) {
    int cancels = 0, confirms = 0;
    std::string header_when_cancelled;
    zrvui::PromptContext& prompt = zrvui::get_prompt_context();
    zrvui::open_notification("Working", "Please Wait");
    EXPECT_TRUE(zrvui::is_context_shown(prompt.ui_context));
    zrvui::open_choice_prompt("First", "one", "Yes", "No", [&] { ++confirms; }, [&] { ++cancels; });
    EXPECT_EQ(cancels, 0);
    zrvui::open_choice_prompt(
        "Second", "two", "Yes", "No", [&] { ++confirms; }, [&] { ++cancels; });
    EXPECT_EQ(cancels, 1);
    EXPECT_TRUE(zrvui::is_context_shown(prompt.ui_context));
    zrvui::prompt_confirm_pressed();
    EXPECT_EQ(confirms, 1);
    EXPECT_EQ(cancels, 1);
    EXPECT_FALSE(zrvui::is_context_shown(prompt.ui_context));
    // The next prompt drops the stored cancel action.
    zrvui::open_info_prompt("Info", "text", "OK", [&] { ++cancels; });
    EXPECT_EQ(cancels, 1);
    zrvui::close_prompt();
    EXPECT_EQ(cancels, 2);
    zrvui::close_prompt();
    EXPECT_EQ(cancels, 2);
}

TEST_F(DriverTest, QuitPromptFromAnotherThreadTakesReturn) {
    frame();
    std::atomic<bool> drawing{true};
    std::thread presenter([&] {
        while (drawing) frame();
    });
    zrvui::open_quit_game_prompt();
    drawing = false;
    presenter.join();
    zrvui::PromptContext& prompt = zrvui::get_prompt_context();
    ASSERT_TRUE(zrvui::is_context_shown(prompt.ui_context));
    ASSERT_TRUE(focused(prompt.cancel_button));
    // Return reaches the focused Cancel button and presses it.
    struct Returns : Rml::EventListener {
        int count = 0;
        void ProcessEvent(Rml::Event& event) override {
            count += event.GetParameter<int>("key_identifier", 0) == Rml::Input::KI_RETURN;
        }
    } returns;
    Rml::Element* cancel = prompt.cancel_button->get_rml_element();
    cancel->AddEventListener(Rml::EventId::Keydown, &returns);
    zrvui::queue_event(key(SDLK_RETURN, SDL_SCANCODE_RETURN));
    frame();
    cancel->RemoveEventListener(Rml::EventId::Keydown, &returns);
    EXPECT_EQ(returns.count, 1);
    EXPECT_FALSE(zrvui::is_context_shown(prompt.ui_context));
    EXPECT_FALSE(zrv::exit_requested());
}

// Dropped files install for real into the mods folder of the data folder,
// with the mods the real mod context opened from it.
class DroppedFilesTest : public DriverTest {
protected:
    struct Zip : zrv::mods::test::PackageFolder {
        using PackageFolder::bytes;
        using PackageFolder::write_zip;
    };
    void SetUp() override {
        DriverTest::SetUp();
        if (HasFatalFailure()) return;
        mods = folder / "mods";
        fs::create_directories(mods);
        fs::create_directories(folder / "drop");
        zrv::mods::register_game("sfs");
    }
    void TearDown() override {
        zrv::mods::clear_mods();
        DriverTest::TearDown();
    }
    static std::string manifest(const char* id, const char* name, const char* version) {
        return std::string(R"({"game_id": "sfs", "id": ")") + id + R"(", "display_name": ")" + name +
               R"(", "version": ")" + version + R"(", "authors": ["me"], "minimum_zrv_version": "0.1.0"})";
    }
    // Each in a folder of its own, so that several can share a file name.
    fs::path package(const char* file, const char* id, const char* name, const char* version) {
        const fs::path path = folder / "drop" / std::to_string(packages++) / file;
        fs::create_directories(path.parent_path());
        Zip::write_zip(path, {{"mod.json", manifest(id, name, version)}});
        return path;
    }
    void scan() {
        testing::internal::CaptureStdout();
        zrv::mods::scan_mods();
        testing::internal::GetCapturedStdout();
    }
    std::vector<std::string> folder_files() const {
        std::vector<std::string> out;
        for (const auto& e : fs::directory_iterator(mods)) out.push_back(e.path().filename().string());
        std::sort(out.begin(), out.end());
        return out;
    }
    std::string shown_content() {
        frame();
        return zrvui::get_prompt_context().content->get_rml_element()->GetInnerRML();
    }
    using Files = std::vector<std::string>;
    fs::path mods;
    int packages = 0;
};

TEST_F(DroppedFilesTest, InstallAskToOverwriteOrRefuseAll) {
    zrvui::PromptContext& prompt = zrvui::get_prompt_context();
    const fs::path a1 = package("a.zrm", "a", "A", "1.0.0");
    std::ofstream(folder / "drop" / "notes.txt") << "notes";

    // During a game nothing happens.
    zrv::start_game("test", "");
    zrvui::drop_files({a1});
    zrv::abandon_game_start();
    EXPECT_EQ(folder_files(), Files{});

    // An invalid file among two: the error prompt, and neither is installed.
    zrvui::drop_files({a1, folder / "drop" / "notes.txt"});
    EXPECT_TRUE(zrvui::is_context_shown(zrvui::config::get_modal_context_id()));
    EXPECT_TRUE(zrvui::is_context_shown(prompt.ui_context));
    EXPECT_EQ(shown_content(), "notes.txt is not a valid zip or mod.");
    EXPECT_EQ(prompt.header->get_rml_element()->GetInnerRML(), "Error Installing Mods");
    EXPECT_EQ(folder_files(), Files{});
    zrvui::prompt_cancel_pressed();
    EXPECT_FALSE(zrvui::is_context_shown(prompt.ui_context));

    // Nothing to replace: committed at once.
    zrvui::drop_files({a1});
    EXPECT_FALSE(zrvui::is_context_shown(prompt.ui_context));
    EXPECT_EQ(folder_files(), Files{"a.zrm"});
    scan();

    // A new version asks; Cancel removes the staged file, Overwrite commits.
    const fs::path a2 = package("a.zrm", "a", "A", "1.1.0");
    zrvui::drop_files({a2});
    EXPECT_TRUE(zrvui::is_context_shown(prompt.ui_context));
    EXPECT_EQ(shown_content(), "A (1.0.0 -&gt; 1.1.0)");
    EXPECT_EQ(prompt.header->get_rml_element()->GetInnerRML(), "Overwrite Mods?");
    EXPECT_EQ(folder_files(), (Files{"a.zrm", "a.zrm.new"}));
    zrvui::prompt_cancel_pressed();
    EXPECT_EQ(folder_files(), Files{"a.zrm"});
    EXPECT_NE(Zip::bytes(mods / "a.zrm"), Zip::bytes(a2));
    zrvui::drop_files({a2});
    zrvui::prompt_confirm_pressed();
    EXPECT_EQ(folder_files(), Files{"a.zrm"});
    EXPECT_EQ(Zip::bytes(mods / "a.zrm"), Zip::bytes(a2));
    // The opened mods were dropped before the commit.
    EXPECT_EQ(zrv::mods::get_mod_id_from_filename("a.zrm"), "");
}

// A game that starts while the overwrite prompt is open runs the opened
// mods: confirming then keeps them and installs nothing.
TEST_F(DroppedFilesTest, OverwriteConfirmedAfterAGameStartedKeepsTheMods) {
    platform::set_headless_message_boxes(true);
    const fs::path a1 = package("a.zrm", "a", "A", "1.0.0");
    zrvui::drop_files({a1});
    scan();
    zrvui::drop_files({package("a.zrm", "a", "A", "1.1.0")});
    ASSERT_TRUE(zrvui::is_context_shown(zrvui::get_prompt_context().ui_context));
    zrv::start_game("test", "");
    testing::internal::CaptureStdout();
    zrvui::prompt_confirm_pressed();
    const std::string printed = testing::internal::GetCapturedStdout();
    zrv::abandon_game_start();
    EXPECT_NE(printed.find("[ERROR] The mods were not installed"), std::string::npos) << printed;
    EXPECT_EQ(zrv::mods::get_mod_id_from_filename("a.zrm"), "a") << "the opened mod stays";
    EXPECT_EQ(folder_files(), Files{"a.zrm"}) << "the staged file is removed";
    EXPECT_EQ(Zip::bytes(mods / "a.zrm"), Zip::bytes(a1));
}

// Overwrite lines name the installed mod as the real mod context opened it.
TEST_F(DroppedFilesTest, OverwriteLinesNameTheInstalledMods) {
    Zip::write_zip(mods / "a.zrm", {{"mod.json", manifest("a", "A", "1.0.0")}});
    Zip::write_zip(mods / "c.zrm", {{"mod.json", manifest("c", "C", "1.0.0")}});
    scan();
    // Written after the scan: no opened mod has it.
    Zip::write_zip(mods / "gone.zrm", {{"mod.json", manifest("g", "G", "1.0.0")}});
    struct Case {
        std::vector<fs::path> files;
        const char* content;
    } const cases[] = {
        {{package("a.zrm", "a", "B", "1.1.0")}, "A (1.0.0) -&gt; B (1.1.0)"},
        {{package("a.zrm", "a", "A", "1.1.0")}, "A (1.0.0 -&gt; 1.1.0)"},
        {{package("gone.zrm", "g", "B", "1.1.0")}, "? (0.0.0) -&gt; B (1.1.0)"},
        {{package("a.zrm", "a", "B", "1.1.0"), package("c.zrm", "c", "C", "1.1.0")},
         "A (1.0.0) -&gt; B (1.1.0)<br/>C (1.0.0 -&gt; 1.1.0)"},
    };
    for (const Case& c : cases) {
        zrvui::drop_files(c.files);
        EXPECT_EQ(shown_content(), c.content);
        zrvui::prompt_cancel_pressed();
        EXPECT_EQ(folder_files(), (Files{"a.zrm", "c.zrm", "gone.zrm"}));
    }
}

// The faces of the build's assets: every binding text of the input layer
// has its glyphs in the prompt font, and the static Inter faces answer to
// "Inter Variable" with their own weights.
TEST_F(DriverTest, AssetFacesCoverBindingTextsAndInterWeights) {
    DLR::getRenderHookDeinit()();
    fs::current_path(fs::path(ZRV_TEST_ASSETS).parent_path());
    zrvui::register_primary_font("inter/Inter-Regular.otf", "Inter Variable");
    for (const char* weight : {"Thin", "Medium", "SemiBold", "Bold", "Black"})
        zrvui::register_font(std::string("inter/Inter-") + weight + ".otf", "Inter Variable");
    DLR::getRenderHookInit()(renderInterface.get(), device.get());

    std::vector<std::string> texts;
    for (int button = 0; button < 21; button++) texts.push_back(zrvinput::get_button_glyph(button));
    for (int axis = 1; axis <= 6; axis++) {
        texts.push_back(zrvinput::get_axis_glyph(axis));
        texts.push_back(zrvinput::get_axis_glyph(-axis));
    }
    for (int scancode = 0; scancode < SDL_NUM_SCANCODES; scancode++) texts.push_back(zrvinput::get_key_glyph(scancode));
    size_t checked = 0;
    for (const std::string& text : texts) {
        if (text == "UNKNOWN") continue;
        for (size_t i = 0; i < text.size();) {
            const unsigned char lead = text[i];
            const int length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
            char32_t cp = length == 1 ? lead : lead & (0xFF >> (length + 1));
            for (int k = 1; k < length; k++) cp = (cp << 6) | (text[i + k] & 0x3F);
            i += length;
            EXPECT_EQ(Rml::GetFaceFamilyForCharacter(cp, "promptfont", Rml::Style::FontStyle::Normal, 400), "promptfont")
                << std::hex << uint32_t(cp) << " of " << text;
            ++checked;
        }
    }
    EXPECT_GT(checked, 100u);

    EXPECT_EQ(Rml::GetFaceFamilyForCharacter('A', "Inter Variable", Rml::Style::FontStyle::Normal, 400),
              "inter variable");
    // Heavier weights set the same text wider: each resolves to its face.
    auto width = [](int weight) {
        return Rml::GetStringWidth("Settings", "Inter Variable", Rml::Style::FontStyle::Normal, weight, 20);
    };
    EXPECT_LT(width(100), width(400));
    EXPECT_LT(width(400), width(600));
    EXPECT_LT(width(600), width(900));
    EXPECT_EQ(width(650), width(600));  // the nearest face
    // Emoji come from the colour face.
    EXPECT_NE(Rml::GetFaceFamilyForCharacter(0x1F600, "Inter Variable", Rml::Style::FontStyle::Normal, 400), "");
}

}  // namespace
