// The renderer context on lavapipe with the real renderer application and
// the validation layer: the launcher's dummy workload fills the frame, the
// UI drawn by the hooks the context registered composites a test context
// over it in the presented image, and the multisampling probe finds no
// programmable sample locations.
#include <SDL.h>
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <pthread.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <set>
#include <string>
#include <thread>

#include "dlr/app/app_support.h"
#include "gpu_work.h"
#include "guest_memory_fixture.h"
#include "guestos/events.h"
#include "offscreen_swap_chain.h"
#include "rml/core.h"
#include "vulkan_test_env.h"
#include "x_server.h"
#include "zrv/runtime.h"
#include "zrvui/container.h"
#include "zrvui/menus/launcher.h"
#include "zrvui/menus/settings_modal.h"
#include "zrvui/menus/settings_tabs.h"
#include "zrvui/program_config.h"
#include "zrvui/renderer_context.h"
#include "zrvui/ui_driver.h"
#include "zrvui/ui_engine.h"

// SDL's cursor calls as the program makes them, seen on their way to SDL:
// which threads make or free a cursor, how often the list is walked to set
// one, and whether a walk and a change were ever under way on two threads at
// once (each call is drawn out a little, so that such an overlap shows).
namespace cursor_probe {

struct Probe {
    std::mutex mutex;
    std::atomic<bool> recording{false};
    std::set<std::thread::id> walking, changing;
    std::set<std::string> changedOn;  // names of the threads that made or freed one
    std::set<std::string> walkedOn;
    int overlaps = 0;
    int walks = 0;
    int made = 0;
    int freed = 0;
};

Probe& probe() {
    static Probe p;
    return p;
}

std::string thread_name() {
    char name[32] = {};
    pthread_getname_np(pthread_self(), name, sizeof name);
    return name;
}

template <typename F>
F real(const char* name) {
    return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

enum class Call { Make, Free, Walk };

// A change of the list (a cursor made or freed), or a walk of it.
template <typename Body>
void watched(Call kind, Body body) {
    Probe& p = probe();
    if (!p.recording) {
        body();
        return;
    }
    const bool change = kind != Call::Walk;
    const std::thread::id self = std::this_thread::get_id();
    {
        std::lock_guard lock(p.mutex);
        const std::set<std::thread::id>& others = change ? p.walking : p.changing;
        if (others.size() > others.count(self)) p.overlaps++;
        (change ? p.changing : p.walking).insert(self);
        (change ? p.changedOn : p.walkedOn).insert(thread_name());
        (kind == Call::Make ? p.made : kind == Call::Free ? p.freed : p.walks)++;
    }
    std::this_thread::sleep_for(std::chrono::microseconds(300));
    body();
    std::lock_guard lock(p.mutex);
    (change ? p.changing : p.walking).erase(self);
}

}  // namespace cursor_probe

extern "C" {

SDL_Cursor* SDL_CreateSystemCursor(SDL_SystemCursor id) {
    static auto next = cursor_probe::real<SDL_Cursor* (*)(SDL_SystemCursor)>("SDL_CreateSystemCursor");
    SDL_Cursor* made = nullptr;
    cursor_probe::watched(cursor_probe::Call::Make, [&] { made = next(id); });
    return made;
}

void SDL_FreeCursor(SDL_Cursor* cursor) {
    static auto next = cursor_probe::real<void (*)(SDL_Cursor*)>("SDL_FreeCursor");
    if (cursor == nullptr) return next(cursor);
    cursor_probe::watched(cursor_probe::Call::Free, [&] { next(cursor); });
}

void SDL_SetCursor(SDL_Cursor* cursor) {
    static auto next = cursor_probe::real<void (*)(SDL_Cursor*)>("SDL_SetCursor");
    if (cursor == nullptr) return next(cursor);
    cursor_probe::watched(cursor_probe::Call::Walk, [&] { next(cursor); });
}

}  // extern "C"

namespace {

namespace fs = std::filesystem;
using Pixel = std::array<int, 3>;

constexpr uint32_t kWidth = 800, kHeight = 480;
constexpr uint32_t kFramebuffer = 0x100000;
constexpr uint32_t kRed = 0xF801F801u;
constexpr uint32_t kBlue = 0x003F003Fu;

class RendererContextGpuTest : public testing::Test {
protected:
    void SetUp() override {
        rhi_test::selectLavapipe();
        rhi_test::ValidationLog::get().take();
        setenv("SDL_VIDEODRIVER", video_driver, 1);
        ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS), 0) << SDL_GetError();
        folder = fs::temp_directory_path() / ("zrvui-renderer-context-" + std::to_string(::getpid()));
        fs::remove_all(folder);
        fs::create_directories(folder);
        // The renderer's own folder goes under the test's.
        setenv("XDG_DATA_HOME", folder.c_str(), 1);
        zrv::set_app_folder_path(folder);
        zrvui::config::reset_for_testing();
        zrvui::config::create_general_tab({true, false, false}, "General");
        zrvui::config::create_graphics_tab("Graphics");
        testing::internal::CaptureStdout();
        zrvui::config::finalize();
        testing::internal::GetCapturedStdout();
        previous = fs::current_path();
        fs::current_path(fs::path(ZRV_TEST_ASSETS).parent_path());
        zrvui::register_primary_font("inter/Inter-Regular.otf", "Inter Variable");
        zrvui::programconfig::set_program_name("ZRV Test");

        // The VI shows a 320 x 240 16-bit image at the dummy framebuffer.
        uint32_t* vi = guestos::get_vi_regs();
        std::memset(vi, 0, 14 * sizeof(uint32_t));
        vi[0] = 2;
        vi[1] = kFramebuffer + 320 * 2;
        vi[2] = 320;
        vi[9] = (108u << 16) | (108u + 640);
        vi[10] = (37u << 16) | (37u + 480 - 4);
        vi[12] = 0x200;
        vi[13] = 0x400;
    }
    void TearDown() override {
        if (context != nullptr) {
            context->shutdown();
            EXPECT_FALSE(zrvui::ui_state_exists()) << "the application's end ran the deinit hook";
            context.reset();
        }
        SDL_Quit();
        fs::current_path(previous);
        zrvui::config::reset_for_testing();
        zrv::set_app_folder_path({});
        unsetenv("XDG_DATA_HOME");
        fs::remove_all(folder);
        for (const std::string& message : rhi_test::ValidationLog::get().take()) {
            ADD_FAILURE() << "validation: " << message;
        }
    }

    void create() {
        DLR::ApplicationFactories factories = DLR::ApplicationFactories::defaults();
        factories.createSwapChain = [this](rhi::RenderCommandQueue& queue, const rhi::RenderSwapChainDesc&) {
            auto chain = std::make_unique<rhi_test::OffscreenSwapChain>(app->device.get(), &queue, kWidth, kHeight);
            swap_chain = chain.get();
            return std::unique_ptr<rhi::RenderSwapChain>(std::move(chain));
        };
        const zrvui::renderer::RendererCallsFactory real = zrvui::renderer::application_calls(factories);
        testing::internal::CaptureStdout();
        context = zrvui::renderer::create_render_context(
            memory.rdram(), {reinterpret_cast<void*>(uintptr_t(1)), 0}, 2, developer_mode,
            [&](const DLR::Application::Core& core, const DLR::ApplicationConfiguration& startup) {
                std::unique_ptr<zrvui::renderer::RendererCalls> calls = real(core, startup);
                app = calls->application();
                return calls;
            });
        testing::internal::GetCapturedStdout();
    }

    // Two retraces without a game, as the runtime runs them: each screen
    // update records the VI, and the dummy workload's full sync presents at
    // once (the host asks to present early); without input the frame of
    // only one of the two is drawn. Waits until the present thread showed
    // the picture and reads it back.
    void retrace() {
        const uint32_t before = swap_chain->presents;
        for (int i = 0; i < 2; i++) one_retrace();
        wait_for_present(before);
    }
    void one_retrace() {
        context->update_screen();
        context->send_dummy_workload(kFramebuffer);
    }
    void wait_for_present(uint32_t before) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
        while (swap_chain->presents == before && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        ASSERT_GT(swap_chain->presents, before) << "nothing was presented";
        app->presentQueue->synchronize();
        rhi::RenderTexture* texture = swap_chain->getTexture(uint32_t(swap_chain->lastPresented.load()));
        image = rhi_test::readBack4ByteTexture(app->device.get(), texture, rhi::RenderFormat::B8G8R8A8_UNORM, kWidth,
                                               kHeight, rhi::RenderTextureLayout::PRESENT);
    }
    // A test context shown alone: a green box of 120 x 100 at (300, 150).
    zrvui::Container* show_box(zrvui::Cursor cursor = zrvui::Cursor::None) {
        test_context = zrvui::create_context();
        test_context.open();
        auto* box = test_context.create_element<zrvui::Container>(
            test_context.get_root_element(), zrvui::FlexDirection::Row, zrvui::JustifyContent::FlexStart, 0);
        box->set_position(zrvui::Position::Absolute);
        box->set_left(300, zrvui::Unit::Px);
        box->set_top(150, zrvui::Unit::Px);
        box->set_width(120, zrvui::Unit::Px);
        box->set_height(100, zrvui::Unit::Px);
        box->set_background_color(zrvui::Color{0, 255, 0, 255});
        if (cursor != zrvui::Cursor::None) box->set_cursor(cursor);
        test_context.close();
        zrvui::hide_all_contexts();
        zrvui::show_context(test_context);
        return box;
    }
    Pixel at(uint32_t x, uint32_t y) const {
        const uint8_t* p = &image[(size_t(y) * kWidth + x) * 4];
        return {p[2], p[1], p[0]};
    }
    uint16_t guest_pixel(uint32_t x, uint32_t y) const {
        uint16_t value;
        std::memcpy(&value, memory.rdram() + ((kFramebuffer + 2 * (y * 320 + x)) ^ 2), 2);
        return value;
    }

    zrv::test::GuestMemory memory;
    const char* video_driver = "dummy";
    zrvui::ContextId test_context{};
    bool developer_mode = false;
    fs::path folder, previous;
    std::unique_ptr<zrvui::renderer::DLRContext> context;
    DLR::Application* app = nullptr;
    rhi_test::OffscreenSwapChain* swap_chain = nullptr;
    std::vector<uint8_t> image;
};

TEST_F(RendererContextGpuTest, TheDummyWorkloadDrawsTheFrameAndTheUiCompositesOverIt) {
    // The picture in its own aspect (the settings' record, not the store's).
    guestos::renderer::set_graphics_config({});
    create();
    ASSERT_TRUE(context->valid());
    EXPECT_EQ(context->get_setup_result(), guestos::renderer::SetupResult::Success);
    EXPECT_EQ(context->get_chosen_api(), guestos::renderer::GraphicsApi::Vulkan);
    ASSERT_TRUE(zrvui::ui_state_exists()) << "the renderer ran the UI's init hook";

    // Lavapipe places no samples: the probe finds level 0 and the setting
    // says multisampling is unavailable.
    EXPECT_EQ(zrvui::renderer::get_max_msaa_level(), 0);
    EXPECT_FALSE(zrvui::renderer::get_sample_positions_supported());
    zrv::config::Config& graphics = zrvui::config::get_graphics_config();
    const size_t msaa = graphics.get_config_schema().options_by_id.at("msaa_option");
    EXPECT_TRUE(graphics.is_option_disabled(msaa));

    // A test context in place of the launcher: one green box.
    zrvui::Container* box = show_box();

    // The launcher's frame: the fill colour the display processor holds.
    std::memset(memory.rdram() + kFramebuffer, 0x5A, 320 * 240 * 2);
    app->state->rdp->setFillColor(kRed);
    retrace();
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(guest_pixel(0, 0), kRed & 0xFFFF) << "the fill reached guest memory";
    EXPECT_EQ(guest_pixel(319, 239), kRed & 0xFFFF);
    // Again: the UI's first frame lays the context out.
    retrace();
    ASSERT_FALSE(HasFatalFailure());

    // The filled picture, 4:3 in the 5:3 image (80 black columns on either
    // side), and the UI's box over it where the engine placed it.
    EXPECT_EQ(at(40, 400), (Pixel{0, 0, 0})) << "the bar left of the picture";
    EXPECT_EQ(at(760, 400), (Pixel{0, 0, 0})) << "the bar right of it";
    EXPECT_EQ(at(100, 400), (Pixel{255, 0, 0})) << "the fill";
    EXPECT_EQ(at(700, 40), (Pixel{255, 0, 0}));
    EXPECT_EQ(at(400, 460), (Pixel{255, 0, 0}));
    float left = 0, top = 0, width = 0, height = 0;
    {
        std::lock_guard lock(zrvui::ui_mutex());
        Rml::Element* e = box->get_rml_element();
        const Rml::Vector2f offset = e->GetAbsoluteOffset(Rml::BoxArea::Border);
        left = offset.x, top = offset.y, width = e->GetOffsetWidth(), height = e->GetOffsetHeight();
    }
    ASSERT_GT(width, 10.0f);
    ASSERT_GT(height, 10.0f);
    EXPECT_EQ(at(uint32_t(left + width / 2), uint32_t(top + height / 2)), (Pixel{0, 255, 0})) << "the UI's box";
    EXPECT_EQ(at(uint32_t(left + width + 8), uint32_t(top + height / 2)), (Pixel{255, 0, 0})) << "right of the box";

    // A settings change reaches the renderer: the expanded picture fills the image.
    guestos::renderer::GraphicsConfig expanded;
    expanded.ar_option = 1;
    EXPECT_TRUE(context->update_config({}, expanded));
    retrace();
    ASSERT_FALSE(HasFatalFailure());
    retrace();
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(at(40, 400), (Pixel{255, 0, 0})) << "the picture where the bar was";
    EXPECT_EQ(at(uint32_t(left + width / 2), uint32_t(top + height / 2)), (Pixel{0, 255, 0})) << "the UI's box";

    // Input waiting for the UI is drawn at the next retrace, even right after
    // a drawn frame.
    uint32_t before = swap_chain->presents;
    one_retrace();
    wait_for_present(before);
    ASSERT_FALSE(HasFatalFailure());
    SDL_Event input{};
    input.type = SDL_USEREVENT;
    zrvui::queue_event(input);
    before = swap_chain->presents;
    one_retrace();
    wait_for_present(before);
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_FALSE(zrvui::has_queued_events()) << "the frame's draw took the event";

    // Once a frame showed the launcher, which covers the window, the filled
    // framebuffer is not filled again: its frames are presented as they
    // are, the launcher's background all over. Without it the fill is back.
    zrvui::hide_all_contexts();
    zrvui::show_context(zrvui::get_launcher_context_id());
    retrace();
    ASSERT_FALSE(HasFatalFailure());
    app->state->rdp->setFillColor(kBlue);
    for (int i = 0; i < 2; i++) {
        retrace();
        ASSERT_FALSE(HasFatalFailure());
    }
    EXPECT_EQ(guest_pixel(0, 0), kRed & 0xFFFF) << "not filled under the launcher";
    for (const auto& [x, y] : {std::pair{40u, 400u}, {100u, 400u}, {700u, 40u}})
        EXPECT_EQ(at(x, y), (Pixel{2, 7, 18})) << x << "," << y;
    zrvui::hide_all_contexts();
    zrvui::show_context(test_context);
    for (int i = 0; i < 2; i++) {
        retrace();
        ASSERT_FALSE(HasFatalFailure());
    }
    EXPECT_EQ(guest_pixel(0, 0), kBlue & 0xFFFF) << "filled again";
    EXPECT_EQ(at(100, 400), (Pixel{0, 0, 255}));
}

}  // namespace

namespace {

// SDL's X11 driver on an X server of the test's own, which makes real
// cursors (the dummy driver makes none).
class RendererContextOnX11Test : public RendererContextGpuTest {
protected:
    void SetUp() override {
        std::string error;
        const std::string xvfb = rhi_test::findProgram("Xvfb");
        ASSERT_FALSE(xvfb.empty()) << "Xvfb is not installed";
        ASSERT_TRUE(server.start(xvfb, error)) << error;
        const char* display = getenv("DISPLAY");
        previous_display = display != nullptr ? display : "";
        setenv("DISPLAY", server.display.c_str(), 1);
        video_driver = "x11";
        RendererContextGpuTest::SetUp();
    }
    void TearDown() override {
        RendererContextGpuTest::TearDown();
        if (previous_display.empty()) {
            unsetenv("DISPLAY");
        } else {
            setenv("DISPLAY", previous_display.c_str(), 1);
        }
    }

    rhi_test::XServer server;
    std::string previous_display;
};

// F1 pressed and pressed again soon after, over and over, while the pointer
// goes back and forth between a box with the hand cursor and the picture
// beside it: the UI sets its cursors on the present thread, and the
// inspector's SDL cursors are made and freed there too, never on the thread
// that builds it or the one that pressed F1, nor while another thread walks
// SDL's list of cursors.
TEST_F(RendererContextOnX11Test, TheInspectorsCursorsAreMadeAndFreedWhereTheUiSetsItsOwn) {
    SDL_Window* window = SDL_CreateWindow("game", 0, 0, kWidth, kHeight, SDL_WINDOW_SHOWN);
    ASSERT_NE(window, nullptr) << SDL_GetError();
    guestos::renderer::set_graphics_config({});
    developer_mode = true;
    create();
    ASSERT_TRUE(context->valid());
    ASSERT_EQ(app->appWindow->sdlWindow, window);

    show_box(zrvui::Cursor::Pointer);
    retrace();
    ASSERT_FALSE(HasFatalFailure());

    auto move_to = [](int x, int y) {
        SDL_Event motion{};
        motion.type = SDL_MOUSEMOTION;
        motion.motion.x = x;
        motion.motion.y = y;
        zrvui::queue_event(motion);
    };
    cursor_probe::Probe& probe = cursor_probe::probe();
    probe.recording = true;
    constexpr int kRounds = 24;
    std::atomic<bool> pressed{false};
    std::thread keys([&] {
        for (int round = 0; round < kRounds; round++) {
            app->handleHotkeyAction(0);
            std::this_thread::sleep_for(std::chrono::milliseconds(round % 6 * 4));
            app->handleHotkeyAction(0);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        pressed = true;
    });
    // The game's retraces meanwhile, each drawn with the pointer's moves.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(200);
    while (!pressed && std::chrono::steady_clock::now() < deadline) {
        move_to(360, 200);
        move_to(100, 400);
        move_to(360, 200);
        const uint32_t before = swap_chain->presents;
        one_retrace();
        while (swap_chain->presents == before && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    keys.join();
    ASSERT_TRUE(pressed) << "waited 200 s for F1's presses and a present after each retrace";
    // The last press removed what was shown or built; the present thread
    // ends it.
    auto ended = [&] {
        std::lock_guard lock(app->presentQueue->inspectorMutex);
        return app->presentQueue->inspector == nullptr && app->presentQueue->readyInspector == nullptr &&
               app->presentQueue->retiredInspector == nullptr;
    };
    const auto end_deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (!ended() && std::chrono::steady_clock::now() < end_deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_TRUE(ended()) << "waited 120 s for the last inspector to end";
    probe.recording = false;

    {
        std::lock_guard lock(probe.mutex);
        EXPECT_GT(probe.walks, 0) << "the UI never set a cursor";
        EXPECT_GT(probe.made, 0) << "no inspector got its window";
        EXPECT_EQ(probe.made, probe.freed) << "each inspector's cursors are freed";
        EXPECT_EQ(probe.changedOn, (std::set<std::string>{"DLR Present"}));
        EXPECT_EQ(probe.overlaps, 0) << "a cursor was made or freed while another thread walked the list";
    }
    context->shutdown();
    context.reset();
    SDL_DestroyWindow(window);
}

}  // namespace
