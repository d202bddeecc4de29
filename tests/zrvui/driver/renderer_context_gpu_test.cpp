// The renderer context on lavapipe with the real renderer application and
// the validation layer: the launcher's dummy workload fills the frame, the
// UI drawn by the hooks the context registered composites a test context
// over it in the presented image, and the multisampling probe finds no
// programmable sample locations.
#include <SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <thread>

#include "dlr/app/app_support.h"
#include "gpu_work.h"
#include "guest_memory_fixture.h"
#include "guestos/events.h"
#include "offscreen_swap_chain.h"
#include "rml/core.h"
#include "vulkan_test_env.h"
#include "zrv/runtime.h"
#include "zrvui/container.h"
#include "zrvui/menus/launcher.h"
#include "zrvui/menus/settings_modal.h"
#include "zrvui/menus/settings_tabs.h"
#include "zrvui/program_config.h"
#include "zrvui/renderer_context.h"
#include "zrvui/ui_driver.h"
#include "zrvui/ui_engine.h"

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
        setenv("SDL_VIDEODRIVER", "dummy", 1);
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
            memory.rdram(), {reinterpret_cast<void*>(uintptr_t(1)), 0}, 2, false,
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
    zrvui::ContextId test_context = zrvui::create_context();
    test_context.open();
    zrvui::Element* root = test_context.get_root_element();
    auto* box = test_context.create_element<zrvui::Container>(root, zrvui::FlexDirection::Row,
                                                              zrvui::JustifyContent::FlexStart, 0);
    box->set_position(zrvui::Position::Absolute);
    box->set_left(300, zrvui::Unit::Px);
    box->set_top(150, zrvui::Unit::Px);
    box->set_width(120, zrvui::Unit::Px);
    box->set_height(100, zrvui::Unit::Px);
    box->set_background_color(zrvui::Color{0, 255, 0, 255});
    test_context.close();
    zrvui::hide_all_contexts();
    zrvui::show_context(test_context);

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
