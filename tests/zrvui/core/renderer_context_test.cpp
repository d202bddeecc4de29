// The renderer context over a recording fake of the renderer calls: the
// construction with its multisampling probe, the settings mapping, settings
// changes, display lists with the texture-pack actions before them, the
// dummy workload, screen updates and the frame-rate texts. The settings
// stores and the mod context are the real ones, over a temporary folder;
// the test mods are packages the test writes.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "dlr/app/app_support.h"
#include "guestos/events.h"
#include "zip_fixture.h"
#include "zrv/mods/mods.h"
#include "zrv/runtime.h"
#include "zrvui/menus/settings_modal.h"
#include "zrvui/menus/settings_tabs.h"
#include "zrvui/renderer_context.h"
#include "zrvui/texture_pack_actions.h"
#include "zrvui/ui_driver.h"

namespace {

namespace fs = std::filesystem;
using namespace zrvui::renderer;
using DLR::UserConfiguration;
using guestos::renderer::GraphicsConfig;
using Calls = std::vector<std::string>;

// Stands in for the renderer. Calls that act on it become lines of text in one log, while queries
// return what the test set and leave no line, so the expected lists hold actions only.
struct Fake final : RendererCalls {
    // What the test sets up.
    DLR::Application::SetupResult result = DLR::Application::SetupResult::Success;
    // The API the renderer reports after set-up, independent of the one requested in user.
    UserConfiguration::GraphicsAPI chosen = UserConfiguration::GraphicsAPI::Vulkan;
    bool locations = false;
    // Bit masks of sample counts. The default 0 offers no multisampling at all.
    rhi::RenderSampleCounts colour = 0, depth = 0;
    uint32_t rate = 0, height = 0;
    // What the context did.
    DLR::Application::Core core;
    // Filled by the factory in create, before the context owns the fake.
    DLR::ApplicationConfiguration startup;
    UserConfiguration user;
    DLR::EnhancementConfiguration enhancement;
    // Shared with the fixture, so the line written by the destructor can still be read once the
    // fake is gone.
    std::shared_ptr<Calls> log = std::make_shared<Calls>();
    // One entry per load call; clearing adds none, so the size counts rebuilds.
    std::vector<std::vector<DLR::ReplacementDirectory>> loads;

    ~Fake() override { log->push_back("destroyed"); }
    void add(const std::string& call) { log->push_back(call); }

    UserConfiguration& user_config() override { return user; }
    DLR::EnhancementConfiguration& enhancement_config() override { return enhancement; }
    DLR::Application::SetupResult setup(uint32_t thread_id) override {
        add("setup " + std::to_string(thread_id));
        return result;
    }
    UserConfiguration::GraphicsAPI chosen_graphics_api() override { return chosen; }
    void set_full_screen(bool on) override { add(std::string("full screen ") + (on ? "on" : "off")); }
    void update_user_configuration(bool discard) override { add("user configuration " + std::to_string(discard)); }
    void update_enhancement_configuration() override { add("enhancement configuration"); }
    void update_multisampling() override { add("multisampling"); }
    void update_screen() override { add("update screen"); }
    void present_screen() override { add("present screen"); }
    void process_display_lists(uint8_t* rdram, uint32_t start, uint32_t end, bool high_level) override {
        // A pointer other than the fixture's memory adds a word to the line, which makes every
        // exact comparison fail.
        add("display lists " + hex(start) + " " + std::to_string(end) + " " + std::to_string(high_level) +
            (rdram == memory ? "" : " elsewhere"));
    }
    void end() override { add("end"); }
    uint32_t display_refresh_rate() override { return rate; }
    uint32_t output_height() override { return height; }
    bool sample_locations_supported() override { return locations; }
    rhi::RenderSampleCounts sample_counts(rhi::RenderFormat format) override {
        // Colour and depth are answered separately, so a test can make them disagree; any other
        // format has no sample counts.
        if (format == rhi::RenderFormat::R8G8B8A8_UNORM) return colour;
        if (format == rhi::RenderFormat::D32_FLOAT) return depth;
        return 0;
    }
    void reset_rsp() override { add("reset rsp"); }
    void load_microcode(uint32_t text, uint32_t data, bool start) override {
        add("microcode " + hex(text) + " " + hex(data) + " " + std::to_string(start));
    }
    void begin_display_list_timing() override { add("begin timing"); }
    void set_color_image(uint8_t format, uint8_t size, uint16_t width, uint32_t address) override {
        add("color image " + std::to_string(format) + " " + std::to_string(size) + " " + std::to_string(width) + " " +
            hex(address));
    }
    void set_other_mode(uint32_t high, uint32_t low) override { add("other mode " + hex(high) + " " + hex(low)); }
    void fill_rect(int32_t ulx, int32_t uly, int32_t lrx, int32_t lry) override {
        add("fill " + std::to_string(ulx) + " " + std::to_string(uly) + " " + std::to_string(lrx) + " " +
            std::to_string(lry));
    }
    void full_sync() override { add("full sync"); }
    void end_display_list_timing() override { add("end timing"); }
    void load_replacement_directories(const std::vector<DLR::ReplacementDirectory>& directories) override {
        add("load packs");
        loads.push_back(directories);
    }
    void clear_replacements() override { add("clear packs"); }

    // Upper case without prefix or leading zeros, so 0x02001000 becomes 2001000.
    static std::string hex(uint32_t v) {
        char text[16];
        std::snprintf(text, sizeof text, "%X", v);
        return text;
    }
    // Static because it is set in SetUp, before a fake exists.
    static inline uint8_t* memory = nullptr;
};

// extra is pasted in just before the closing brace, so it has to begin with a comma.
std::string manifest(const std::string& id, const std::string& extra = "") {
    return R"({"game_id": "sfs", "id": ")" + id + R"(", "display_name": "Name )" + id +
           R"(", "version": "1.0.0", "authors": ["A"], "minimum_zrv_version": "0.1.0")" + extra + "}";
}

// Gives each test real settings stores and a real mod context over a temporary folder, with only
// the renderer faked. Much of that state is global, so SetUp and TearDown both reset it. A test
// shapes a fake through create, acts on context, then compares calls() with the expected lines.
class RendererContextTest : public zrv::mods::test::PackageFolder {
protected:
    void SetUp() override {
        // Runs first because dir_ is used from here on.
        PackageFolder::SetUp();
        fs::create_directories(dir_ / "mods");
        fs::create_directories(dir_ / "mod_config");
        // The stores keep their files under this folder, so it is set before they are created and
        // finalized.
        zrv::set_app_folder_path(dir_);
        zrvui::config::reset_for_testing();
        zrvui::config::create_graphics_tab("Graphics");
        // Captured and thrown away, to keep what finalize prints out of the test output.
        testing::internal::CaptureStdout();
        zrvui::config::finalize();
        testing::internal::GetCapturedStdout();
        // The graphics settings and the multisampling level are global, so an earlier test's
        // values would otherwise leak in.
        guestos::renderer::set_graphics_config({});
        set_max_msaa_level(0);
        Fake::memory = rdram.data();
        drain();
    }
    void TearDown() override {
        // The context goes first, while the mods, the stores and the folder are still there.
        context.reset();
        drain();
        zrv::mods::clear_mods();
        zrvui::config::reset_for_testing();
        zrv::set_app_folder_path({});
        PackageFolder::TearDown();
    }
    // The action queue is global too: an action left in it would add a texture-pack call to the
    // next test's first display list.
    static void drain() {
        TexturePackAction action;
        while (texture_pack_action_queue.try_dequeue(action)) {
        }
    }

    // A context over a fresh fake that set_up may shape first.
    template <typename F>
    void create(F&& set_up, int mode = 2, bool developer = false) {
        auto fake = std::make_unique<Fake>();
        set_up(*fake);
        // Ownership moves to the context below, so this plain pointer is good only while that
        // context lives.
        fake_ = fake.get();
        // Each fake has its own log. The assignment below builds the new context before it
        // destroys the old one, and the old fake's last line goes to the old log.
        log = fake->log;
        seen = 0;
        // The window value and thread ID 77 are arbitrary markers that the tests look for again in
        // the core record and in the set-up line.
        context = create_render_context(rdram.data(), {reinterpret_cast<void*>(uintptr_t(0x4200005)), 77}, mode,
                                        developer, [&](const DLR::Application::Core& core,
                                                       const DLR::ApplicationConfiguration& startup) {
                                            // Copied before the move, which leaves fake empty; the
                                            // factory can therefore run only once per create.
                                            fake->core = core;
                                            fake->startup = startup;
                                            return std::unique_ptr<RendererCalls>(std::move(fake));
                                        });
        // After a failed set-up the context has already destroyed the renderer, so the pointer
        // would dangle.
        if (!context->valid()) fake_ = nullptr;
    }
    void create() {
        create([](Fake&) {});
    }
    // The calls made since the last look.
    Calls calls() {
        // seen is the index of the first unread line. Reading through the shared log also works
        // after the fake is destroyed.
        Calls out(log->begin() + seen, log->end());
        seen = log->size();
        return out;
    }
    static zrv::config::Config& graphics() { return zrvui::config::get_graphics_config(); }
    // The disabled-state queries take an option's index, not its ID; at() throws if the ID is not
    // in the schema.
    static size_t msaa() { return graphics().get_config_schema().options_by_id.at("msaa_option"); }

    // Small on purpose: the fake compares the address and never reads through it, so the task
    // addresses used below need not fit.
    std::vector<uint8_t> rdram = std::vector<uint8_t>(0x1000);
    std::unique_ptr<DLRContext> context;
    Fake* fake_ = nullptr;
    std::shared_ptr<Calls> log;
    size_t seen = 0;
};

TEST_F(RendererContextTest, ConstructionFillsTheRecordsRegistersTheHooksAndSetsUp) {
    GraphicsConfig settings;
    settings.wm_option = 1;
    settings.msaa_option = 2;
    settings.rr_option = 2;
    settings.rr_manual_value = 90;
    // The context picks its settings up from this global store, not from an argument, so they have
    // to be in place before create.
    guestos::renderer::set_graphics_config(settings);
    // Clears hooks that an earlier context registered, which would make the checks below pass by
    // themselves.
    DLR::setRenderHooks(nullptr, nullptr, nullptr);
    create([](Fake&) {}, 1, true);
    ASSERT_TRUE(context->valid());
    EXPECT_EQ(DLR::getRenderHookDraw(), &zrvui::draw_hook);
    EXPECT_EQ(DLR::getRenderHookInit(), &zrvui::init_hook);
    EXPECT_EQ(DLR::getRenderHookDeinit(), &zrvui::deinit_hook);
    EXPECT_EQ(DLR::getRenderHookCovers(), &zrvui::covers_hook);

    const DLR::Application::Core& core = fake_->core;
    EXPECT_EQ(core.window.window, 0x4200005u);
    EXPECT_EQ(core.rdram, rdram.data());
    for (void* block : {core.runtimeBuffer0, core.runtimeBuffer1, core.runtimeBuffer2}) ASSERT_NE(block, nullptr);
    // Reads the last byte of 4 KiB, so the block has to be at least that long and start zeroed.
    EXPECT_EQ(static_cast<uint8_t*>(core.runtimeBuffer1)[4095], 0);
    ASSERT_NE(core.miInterruptRegister, nullptr);
    // The eight registers follow the interrupt register in one run: index 0 is one past it, index
    // 7 is eight past it.
    for (int i = 0; i < 8; i++) EXPECT_EQ(core.runtimeRegisters[i], core.miInterruptRegister + i + 1);
    // These point at the guest system's own registers rather than copies, so the renderer sees
    // each write to them.
    for (int i = 0; i < DLR::VI::RegisterCount; i++) EXPECT_EQ(core.viRegisters[i], guestos::get_vi_regs() + i);
    ASSERT_NE(core.checkInterrupts, nullptr);
    // The callback has to be callable, not just set.
    core.checkInterrupts();
    EXPECT_EQ(fake_->startup.appId, "dlr");
    EXPECT_TRUE(fake_->startup.userPath.empty());
    EXPECT_TRUE(fake_->startup.useLocalAppData);
    EXPECT_FALSE(fake_->startup.useConfigurationFile);

    // Option 2 stands for 4x, not for two samples.
    EXPECT_EQ(fake_->user.antialiasing, UserConfiguration::Antialiasing::MSAA4X);
    EXPECT_EQ(fake_->user.refreshRate, UserConfiguration::RefreshRate::Manual);
    EXPECT_EQ(fake_->user.refreshRateTarget, 90);
    EXPECT_TRUE(fake_->user.developerMode);
    EXPECT_TRUE(fake_->enhancement.f3dex.forceBranch);
    EXPECT_TRUE(fake_->enhancement.textures.scaleLOD);
    EXPECT_EQ(fake_->enhancement.presentation.mode, DLR::EnhancementConfiguration::PresentationMode::SkipBuffering);
    // The request stays Automatic although the renderer chose Vulkan; get_chosen_api below reports
    // the choice.
    EXPECT_EQ(fake_->user.graphicsAPI, UserConfiguration::GraphicsAPI::Automatic);
    // No update call appears: at construction the records are filled without being pushed to the
    // renderer. The full-screen line comes from wm_option 1.
    EXPECT_EQ(calls(), (Calls{"setup 77", "full screen on"}));
    EXPECT_EQ(context->get_setup_result(), guestos::renderer::SetupResult::Success);
    EXPECT_EQ(context->get_chosen_api(), guestos::renderer::GraphicsApi::Vulkan);

    context->enable_instant_present();
    // Changing the record alone would not reach the renderer, so the push is checked with it.
    EXPECT_EQ(fake_->enhancement.presentation.mode, DLR::EnhancementConfiguration::PresentationMode::PresentEarly);
    EXPECT_EQ(calls(), (Calls{"enhancement configuration"}));
    context->shutdown();
    EXPECT_EQ(calls(), (Calls{"end"}));
    // Shutdown only ended the renderer; it is destroyed with the context.
    context.reset();
    EXPECT_EQ(calls(), (Calls{"destroyed"}));
}

TEST_F(RendererContextTest, TheGraphicsChoiceMapsToTheRendererAndBack) {
    using API = UserConfiguration::GraphicsAPI;
    using guestos::renderer::GraphicsApi;
    // requested is checked in the user record, while chosen is what the fake answers and reported
    // is how the context passes that on. The first row shows the two can differ, and the last that
    // a number outside the list falls back to Automatic.
    const struct {
        int32_t option;
        API requested;
        API chosen;
        GraphicsApi reported;
    } cases[] = {{0, API::Automatic, API::Vulkan, GraphicsApi::Vulkan},
                 {1, API::D3D12, API::D3D12, GraphicsApi::D3D12},
                 {2, API::Vulkan, API::Vulkan, GraphicsApi::Vulkan},
                 {3, API::Metal, API::Metal, GraphicsApi::Metal},
                 {7, API::Automatic, API::Automatic, GraphicsApi::Auto}};
    for (const auto& c : cases) {
        GraphicsConfig settings;
        settings.api_option = c.option;
        guestos::renderer::set_graphics_config(settings);
        create([&](Fake& f) { f.chosen = c.chosen; });
        EXPECT_EQ(fake_->user.graphicsAPI, c.requested) << c.option;
        EXPECT_EQ(context->get_chosen_api(), c.reported) << c.option;
    }
}

TEST_F(RendererContextTest, TheProbeFindsTheMultisamplingLevelAndTellsTheSettings) {
    using Count = rhi::RenderSampleCount::Bits;
    // Only counts that colour and depth share matter, and the level climbs 2x, 4x, 8x until the
    // first gap. Row one shares 2 and 4, so level 2. Row two shares 2 and 8 but not 4, so it stops
    // at 1. The last shares 4 but not 2, so it stays at 0.
    const struct {
        bool locations;
        rhi::RenderSampleCounts colour, depth;
        int32_t level;
        bool two_off, four_off;
    } cases[] = {
        {true, Count::COUNT_1 | Count::COUNT_2 | Count::COUNT_4 | Count::COUNT_8, Count::COUNT_2 | Count::COUNT_4, 2,
         false, false},
        {true, Count::COUNT_2 | Count::COUNT_8, Count::COUNT_2 | Count::COUNT_8, 1, false, true},
        {true, Count::COUNT_2 | Count::COUNT_4 | Count::COUNT_8, Count::COUNT_2 | Count::COUNT_4 | Count::COUNT_8, 3,
         false, false},
        {true, Count::COUNT_1 | Count::COUNT_4, Count::COUNT_4, 0, true, true},
    };
    for (const auto& c : cases) {
        // The disabled marks live in the settings store, which outlasts each context, so a row
        // would otherwise inherit them from the one before.
        for (uint32_t v : {1u, 2u}) graphics().set_enum_option_value_disabled("msaa_option", v, false);
        create([&](Fake& f) {
            f.locations = c.locations;
            f.colour = c.colour;
            f.depth = c.depth;
        });
        EXPECT_EQ(get_max_msaa_level(), c.level);
        EXPECT_TRUE(get_sample_positions_supported());
        // Even at level 0 the option as a whole stays available; only its 2x and 4x values are
        // marked.
        EXPECT_FALSE(graphics().is_option_disabled(msaa()));
        EXPECT_EQ(graphics().is_enum_option_value_disabled(msaa(), 1), c.two_off) << c.level;
        EXPECT_EQ(graphics().is_enum_option_value_disabled(msaa(), 2), c.four_off) << c.level;
    }
    // Without sample locations (lavapipe): level 0, and the setting is unavailable.
    create([](Fake& f) {
        // Both counts are on offer, so only the missing sample locations can bring the level down
        // to 0.
        f.colour = f.depth = rhi::RenderSampleCount::COUNT_2 | rhi::RenderSampleCount::COUNT_4;
    });
    EXPECT_EQ(get_max_msaa_level(), 0);
    EXPECT_FALSE(get_sample_positions_supported());
    EXPECT_TRUE(graphics().is_option_disabled(msaa()));
    EXPECT_EQ(graphics().get_option_disabled_reason(msaa()), "Not available (missing sample positions support)");
}

TEST_F(RendererContextTest, AFailedSetUpLeavesNoApplicationAndTheSettingsAlone) {
    set_max_msaa_level(0);
    for (auto result : {DLR::Application::SetupResult::DynamicLibrariesNotFound,
                        DLR::Application::SetupResult::GraphicsDeviceNotFound}) {
        create([&](Fake& f) {
            f.result = result;
            f.chosen = UserConfiguration::GraphicsAPI::Vulkan;
            // With locations on and no sample counts, a probe would mark 2x and 4x as disabled,
            // which the checks after the loop would notice.
            f.locations = true;
        });
        EXPECT_FALSE(context->valid());
        // The two results are separate enum types and are compared by number, so their values have
        // to stay in step.
        EXPECT_EQ(uint32_t(context->get_setup_result()), uint32_t(result));
        // The chosen API is still reported although the renderer itself is gone.
        EXPECT_EQ(context->get_chosen_api(), guestos::renderer::GraphicsApi::Vulkan);
        // Destroyed inside create, before the test looks, and without a full-screen call.
        EXPECT_EQ(calls(), (Calls{"setup 77", "destroyed"}));
        // Has to return normally with no renderer left to end.
        context->shutdown();
    }
    // Neither form of set_msaa_support ran.
    EXPECT_FALSE(graphics().is_option_disabled(msaa()));
    EXPECT_FALSE(graphics().is_enum_option_value_disabled(msaa(), 1));
}

TEST_F(RendererContextTest, AnUnknownSetUpResultEndsTheProgram) {
    // The child process runs the test binary afresh instead of only forking, which matters once
    // other threads may exist.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // 9 is not a value of the enum. The statement runs in the child, so the context here stays
    // empty. The doubled backslash makes the question mark literal in the pattern.
    EXPECT_EXIT(create([](Fake& f) { f.result = DLR::Application::SetupResult(9); }), testing::ExitedWithCode(1),
                "Unhandled `DLR::Application::SetupResult` \\?");
    EXPECT_EXIT(map_graphics_api(UserConfiguration::GraphicsAPI(9)), testing::ExitedWithCode(1),
                "Unhandled `DLR::UserConfiguration::GraphicsAPI` \\?");
}

TEST_F(RendererContextTest, TheSettingsMapOntoTheUserConfiguration) {
    using Res = UserConfiguration::Resolution;
    struct Case {
        int32_t res, ds;
        Res resolution;
        double multiplier;
        int32_t downsample;
    };
    // Downsampling is paid for with extra resolution: option 1 means 2x, and with ds 4 that is 2 *
    // 4 = 8. A ds of 0 or -3 counts as 1. Window scaling ignores ds and leaves the multiplier
    // alone.
    for (const Case& c : {Case{1, 4, Res::Manual, 8.0, 4}, Case{1, 1, Res::Manual, 2.0, 1},
                          Case{0, 2, Res::Manual, 2.0, 2}, Case{0, 0, Res::Manual, 1.0, 1},
                          Case{1, -3, Res::Manual, 2.0, 1}, Case{2, 4, Res::WindowIntegerScale, 5.5, 1}}) {
        UserConfiguration user;
        // A marker that no row works out, so it shows whether the multiplier was written.
        user.resolutionMultiplier = 5.5;
        GraphicsConfig settings;
        settings.res_option = c.res;
        settings.ds_option = c.ds;
        set_application_user_config(user, settings);
        EXPECT_EQ(user.resolution, c.resolution) << c.res << " " << c.ds;
        EXPECT_EQ(user.resolutionMultiplier, c.multiplier) << c.res << " " << c.ds;
        EXPECT_EQ(user.downsampleMultiplier, c.downsample) << c.res << " " << c.ds;
    }

    // The extended aspect: the target stays when the choice goes back to Original.
    UserConfiguration user;
    // Another marker, replaced once the manual aspect is chosen.
    user.extAspectTarget = 1.25;
    GraphicsConfig settings;
    settings.hr_option = 1;
    set_application_user_config(user, settings);
    EXPECT_EQ(user.extAspectRatio, UserConfiguration::AspectRatio::Manual);
    // 16/9 as the nearest double, so an exact comparison is right here.
    EXPECT_EQ(user.extAspectTarget, 1.7777777777777777);
    settings.hr_option = 0;
    set_application_user_config(user, settings);
    EXPECT_EQ(user.extAspectRatio, UserConfiguration::AspectRatio::Original);
    EXPECT_EQ(user.extAspectTarget, 1.7777777777777777);
    settings.hr_option = 2;
    set_application_user_config(user, settings);
    EXPECT_EQ(user.extAspectRatio, UserConfiguration::AspectRatio::Expand);

    // The high-precision choice is not the colour format's number.
    using Format = UserConfiguration::InternalColorFormat;
    // Indexed by the option: 1 gives High and 2 gives Standard.
    const Format formats[] = {Format::Automatic, Format::High, Format::Standard};
    for (int32_t option = 0; option < 3; option++) {
        settings.hpfb_option = option;
        set_application_user_config(user, settings);
        EXPECT_EQ(user.internalColorFormat, formats[option]) << option;
    }
    settings.ar_option = 1;
    settings.msaa_option = 3;
    settings.rr_option = 1;
    // The target rate is stored even though the Display choice does not call for a manual one.
    settings.rr_manual_value = 144;
    user.filtering = UserConfiguration::Filtering::Nearest;
    set_application_user_config(user, settings);
    EXPECT_EQ(user.aspectRatio, UserConfiguration::AspectRatio::Expand);
    EXPECT_EQ(user.antialiasing, UserConfiguration::Antialiasing::MSAA8X);
    EXPECT_EQ(user.refreshRate, UserConfiguration::RefreshRate::Display);
    EXPECT_EQ(user.refreshRateTarget, 144);
    EXPECT_EQ(user.displayBuffering, UserConfiguration::DisplayBuffering(1));
    EXPECT_EQ(user.filtering, UserConfiguration::Filtering::Nearest) << "what no setting names stays";
}

TEST_F(RendererContextTest, SettingsChangesReachTheRendererInOrder) {
    create();
    // Drops the lines from construction, so the lists below hold only what update_config causes.
    calls();
    GraphicsConfig old_settings;
    GraphicsConfig settings = old_settings;
    // Equal records report no change and must not touch the renderer.
    EXPECT_FALSE(context->update_config(old_settings, settings));
    EXPECT_EQ(calls(), Calls{});

    // The rows build on each other: going back to windowed needs the full-screen row before it.
    // Multisampling, resolution, aspect and downsampling pass 1 as the discard flag, the rest 0.
    // The full-screen call precedes the configuration update, and the multisampling call follows
    // it.
    const struct {
        const char* what;
        void (*change)(GraphicsConfig&);
        Calls expected;
    } cases[] = {
        {"window mode", [](GraphicsConfig& s) { s.wm_option = 1; }, {"full screen on", "user configuration 0"}},
        {"back to windowed", [](GraphicsConfig& s) { s.wm_option = 0; }, {"full screen off", "user configuration 0"}},
        {"multisampling", [](GraphicsConfig& s) { s.msaa_option = 1; }, {"user configuration 1", "multisampling"}},
        {"resolution", [](GraphicsConfig& s) { s.res_option = 2; }, {"user configuration 1"}},
        {"aspect", [](GraphicsConfig& s) { s.ar_option = 1; }, {"user configuration 1"}},
        {"downsampling", [](GraphicsConfig& s) { s.ds_option = 2; }, {"user configuration 1"}},
        {"refresh rate", [](GraphicsConfig& s) { s.rr_option = 2; }, {"user configuration 0"}},
        {"developer mode", [](GraphicsConfig& s) { s.developer_mode = true; }, {"user configuration 0"}},
    };
    for (const auto& c : cases) {
        settings = old_settings;
        c.change(settings);
        EXPECT_TRUE(context->update_config(old_settings, settings)) << c.what;
        EXPECT_EQ(calls(), c.expected) << c.what;
        // Carries the change over, so the next row again differs from its start in one field.
        old_settings = settings;
    }
    EXPECT_EQ(fake_->user.refreshRate, UserConfiguration::RefreshRate::Manual) << "the new record was applied";
}

TEST_F(RendererContextTest, DisplayListsAndTheDummyWorkloadReachTheRenderer) {
    create();
    calls();
    guestos::OSTask task{};
    // The addresses reach the renderer with only their low 26 bits: 0xA6001000 becomes 0x2001000
    // and 0x8E3FFFF8 becomes 0x23FFFF8.
    task.ucode = 0x80123456;
    task.ucode_data = 0xA6001000;
    task.data_ptr = 0x8E3FFFF8;
    // No mod has this ID, yet the action still causes a load.
    texture_pack_action_queue.enqueue(TexturePackEnableAction{"ghost"});
    context->send_dl(&task);
    // Packs are handled before the list is processed, so the list already draws with the new set.
    EXPECT_EQ(calls(), (Calls{"load packs", "reset rsp", "microcode 123456 2001000 1", "display lists 23FFFF8 0 1"}));

    context->send_dummy_workload(0x80200000);
    // The image address is passed on unmasked, unlike the task's. The rectangle is in quarter
    // pixels: 320 * 4 = 1280 and 240 * 4 = 960.
    EXPECT_EQ(calls(), (Calls{"begin timing", "color image 0 2 320 80200000", "other mode 382C30 0", "fill 0 0 1280 960",
                              "full sync", "end timing"}));
    // Actions wait for the next display list: a dummy workload leaves them.
    texture_pack_action_queue.enqueue(TexturePackDisableAction{"ghost"});
    // Two calls, because without input every second workload is skipped. The one above was drawn,
    // so this one is not and the next is; front() needs at least one line.
    context->send_dummy_workload(0x80200000);
    context->send_dummy_workload(0x80200000);
    EXPECT_EQ(calls().front(), "begin timing");
    context->send_dl(&task);
    // With its only pack disabled the set is empty, so the cache is cleared rather than loaded.
    EXPECT_EQ(calls().front(), "clear packs");
}

// Each dummy workload draws and presents a frame: with no input waiting for
// the UI, only every second one is drawn.
TEST_F(RendererContextTest, DummyWorkloadsWithoutInputDrawEverySecondOne) {
    // Queued input would change the rhythm, so the test stops here if an earlier one left any.
    ASSERT_FALSE(zrvui::has_queued_events());
    create();
    calls();
    std::string drawn;
    for (uint32_t i = 0; i < 6; i++) {
        // Switches between two image addresses that are one frame apart: 320 * 240 * 2 bytes =
        // 0x25800.
        context->send_dummy_workload(0x80700000 + (i % 2) * 0x25800);
        // calls() takes the new lines each time round, so an empty answer means this workload was
        // skipped.
        drawn += calls().empty() ? '-' : 'x';
    }
    EXPECT_EQ(drawn, "x-x-x-");
}

TEST_F(RendererContextTest, ScreenUpdatesKeepTheFrameRateTextsAndTheScale) {
    create();
    calls();
    auto described = [] { return graphics().get_option_description("rr_option"); };
    // Both frame-rate options have to show the same text, so comparing one with the expected text
    // and the other with the first covers both.
    auto texts_name = [&](int32_t rate) {
        return described() == zrvui::config::framerate_description(rate) &&
               graphics().get_option_description("rr_manual_value") == described();
    };
    fake_->rate = 75;
    context->update_screen();
    // Reading the refresh rate leaves no line, so the screen update is the only one.
    EXPECT_EQ(calls(), Calls{"update screen"});
    EXPECT_TRUE(texts_name(75));
    EXPECT_EQ(context->last_display_refresh_rate, 75u);
    // A rate of 0 is remembered but not shown; the next rate is shown again.
    fake_->rate = 0;
    context->update_screen();
    EXPECT_EQ(context->last_display_refresh_rate, 0u);
    EXPECT_TRUE(texts_name(75));
    // Overwrites the text so that a fresh write can be told from an old one. The rate then goes
    // from 0 to 75, which counts as a change although 75 was shown before.
    graphics().set_option_description("rr_option", "stale");
    fake_->rate = 75;
    context->update_screen();
    EXPECT_TRUE(texts_name(75));
    graphics().set_option_description("rr_option", "stale");
    // The rate is now the remembered one, so the marker has to survive.
    context->update_screen();
    EXPECT_EQ(described(), "stale") << "an unchanged rate is not written again";
    EXPECT_EQ(context->get_display_framerate(), 75);

    using Res = UserConfiguration::Resolution;
    // Window scaling divides the height by 240, rounds up and never goes below 1: 720 gives 3, 721
    // gives 4, and 100 and 0 give 1. Original is 1 whatever the height, and Manual returns the
    // multiplier.
    const struct {
        Res resolution;
        uint32_t height;
        float scale;
    } cases[] = {{Res::WindowIntegerScale, 720, 3.0f}, {Res::WindowIntegerScale, 721, 4.0f},
                 {Res::WindowIntegerScale, 0, 1.0f},   {Res::WindowIntegerScale, 100, 1.0f},
                 {Res::Original, 960, 1.0f},           {Res::Manual, 960, 2.5f}};
    for (const auto& c : cases) {
        fake_->user.resolution = c.resolution;
        // Set for each row, to show that the window and original modes ignore it.
        fake_->user.resolutionMultiplier = 2.5;
        fake_->height = c.height;
        EXPECT_EQ(context->get_resolution_scale(), c.scale) << c.height;
    }
}

TEST_F(RendererContextTest, TexturePacksGoToTheCacheInLoadOrderOncePerBurst) {
    for (const char* id : {"alpha", "bravo", "charlie"}) {
        // The packages hold nothing but a manifest, which is enough for a mod to have an ID, a
        // place in the order and a path.
        write_zip(dir_ / "mods" / (std::string(id) + ".zrm"), {{"mod.json", manifest(id)}});
    }
    // This mod has a switch of its own for its pack, off by default; the last part of the test
    // depends on that default.
    write_zip(dir_ / "mods" / "toggled.zrm",
              {{"mod.json", manifest("toggled", R"(, "config_schema": {"options": [)"
                                                R"({"id": "_zrv_texture_pack_enabled", "name": "HD",)"
                                                R"( "type": "Bool", "default": false}]})")}});
    // The manifests name this game, so it is registered before the scan.
    zrv::mods::register_game("sfs");
    testing::internal::CaptureStdout();
    zrv::mods::scan_mods();
    testing::internal::GetCapturedStdout();
    // Load order: bravo, charlie, toggled, alpha.
    zrv::mods::set_mod_order("sfs", "alpha", 3);
    // Positions count from 0, so 3 is the last of the four mods. Moving alpha there keeps load
    // order and alphabetical order apart.
    ASSERT_EQ(zrv::mods::get_mod_order_index("alpha"), 3);
    ASSERT_EQ(zrv::mods::get_mod_order_index("bravo"), 0);
    create();
    guestos::OSTask task{};
    // Lists the paths of the latest load in the order given, so at least one load must have
    // happened.
    auto packs = [&] {
        std::vector<fs::path> out;
        for (const DLR::ReplacementDirectory& d : fake_->loads.back()) {
            EXPECT_EQ(d.zipBasePath, "");
            out.push_back(d.directoryOrZipPath);
        }
        return out;
    };

    // A burst: every pack on, one held off, an unknown mod among them.
    for (const char* id : {"bravo", "alpha", "ghost", "charlie"}) texture_pack_action_queue.enqueue(TexturePackEnableAction{id});
    // Holding off is separate from disabling: charlie stays enabled but is left out until the hold
    // is lifted.
    secondary_disable_texture_pack("charlie");
    trigger_texture_pack_update();
    // Drops the lines from construction, so front() below belongs to the display list.
    calls();
    context->send_dl(&task);
    EXPECT_EQ(calls().front(), "load packs");
    ASSERT_EQ(fake_->loads.size(), 1u) << "one rebuild for the burst";
    // The list runs against the load order: alpha (3) comes before bravo (0). The unknown mod has
    // no file, so it shows up as an empty path, ahead of the rest.
    EXPECT_EQ(packs(), (std::vector<fs::path>{fs::path(), zrv::mods::get_mod_file_path("alpha"),
                                              zrv::mods::get_mod_file_path("bravo")}));
    // Guards the comparison above, since two empty paths would be equal as well.
    EXPECT_FALSE(zrv::mods::get_mod_file_path("alpha").empty());
    // Nothing queued: the cache is left alone.
    context->send_dl(&task);
    EXPECT_EQ(fake_->loads.size(), 1u);
    EXPECT_EQ(calls().front(), "reset rsp");

    // The mod's own switch lets charlie's pack back in.
    secondary_enable_texture_pack("charlie");
    // Takes the empty path out of the next list.
    texture_pack_action_queue.enqueue(TexturePackDisableAction{"ghost"});
    context->send_dl(&task);
    // charlie was never disabled, so lifting the hold is enough; at position 1 it goes between
    // alpha and bravo.
    EXPECT_EQ(packs(), (std::vector<fs::path>{zrv::mods::get_mod_file_path("alpha"),
                                              zrv::mods::get_mod_file_path("charlie"),
                                              zrv::mods::get_mod_file_path("bravo")}));

    // Enabled through the content hook, the toggled mod's own option (off)
    // holds its pack off; with the others gone, the cache is cleared.
    for (const char* id : {"alpha", "bravo"}) texture_pack_action_queue.enqueue(TexturePackDisableAction{id});
    // charlie is still enabled, so it has to be held off again for no pack to remain.
    secondary_disable_texture_pack("charlie");
    {
        // Held while the mods are walked and the hook is called; the braces release it before the
        // display list is sent.
        std::lock_guard lock(zrv::mods::mod_context_mutex());
        zrv::mods::ModContext& mods = zrv::mods::mod_context();
        for (size_t i = 0; i < mods.opened_mod_count(); i++) {
            if (mods.opened_mod(i).manifest.mod_id == "toggled") enable_texture_pack(mods, mods.opened_mod(i));
        }
    }
    calls();
    context->send_dl(&task);
    EXPECT_EQ(calls().front(), "clear packs");
    // Still two: clearing the cache does not go through a load with an empty list.
    EXPECT_EQ(fake_->loads.size(), 2u);
    // The mod is in both sets: the hook enabled its pack, and its own option keeps that pack out
    // of the cache.
    EXPECT_TRUE(context->enabled_texture_packs.contains("toggled"));
    EXPECT_TRUE(context->secondary_disabled_texture_packs.contains("toggled"));
}

}  // namespace
