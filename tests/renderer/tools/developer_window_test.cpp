// The "Game editor" window in a headless UI context with scripted input and
// scripted platform dialogs: its tabs, the graphics API texts, which changes
// are handed on with the discard flag, "Load packs" gathering packs until a
// dialog is cancelled, and F4 only while the debugger is shown.
#include <gtest/gtest.h>

#include <deque>

#include "dlr/display_lists/state.h"
#include "dlr/tools/developer_dialogs.h"
#include "dlr/tools/developer_window.h"
#include "guest_memory_fixture.h"
#include "platform/file_dialog.h"
#include "recording_cache.h"
#include "ui_driver.h"

namespace {

using dlr_test::UiDriver;
namespace fs = std::filesystem;

// Returns the same workload on every call and ignores the cursor, so the state and the tests
// always look at one and the same frame.
struct OneWorkload : DLR::WorkloadProducer {
    DLR::Workload workload;
    DLR::Workload &writeWorkload() override { return workload; }
    void advanceWriteCursor() override {}
};

// The real dialogs, with the pack loads recorded.
struct RecordedLoads : DLR::TextureCacheDialogs {
    // One entry is kept per call, so a single load of two packs can be told from two loads of one
    // pack.
    std::vector<std::vector<DLR::ReplacementDirectory>> loads;
    RecordedLoads() : DLR::TextureCacheDialogs(nullptr) {}
    // Does not call the base, which was built with a null pointer, so choosing a pack never starts
    // a real load.
    void loadReplacementDirectories(const std::vector<DLR::ReplacementDirectory> &directories) override {
        loads.push_back(directories);
    }
};

// Runs the editor window against a real state whose context points at the members here. Input goes
// in through the driver and dialog answers through a queue. The changes reported by each frame are
// gathered until handOn() passes them on, after which the tests read the shared render state.
struct DeveloperWindowUi : ::testing::Test {
    zrv::test::GuestMemory memory;
    uint32_t miInterrupt = 0;
    OneWorkload queue;
    cache_test::RecordingCache cache;
    DLR::UserConfiguration user;
    DLR::EmulatorConfiguration emulator;
    DLR::EnhancementConfiguration enhancement;
    DLR::SharedRenderState shared;
    // The state takes the guest memory and the interrupt word in its initialiser, so both have to
    // stay declared above it.
    DLR::State state{memory.rdram(), &miInterrupt, [] {}};
    RecordedLoads dialogs;
    std::unique_ptr<DLR::DeveloperWindow> window;
    DLR::DeveloperWindow::Changes changes;
    UiDriver driver;
    std::deque<platform::FileDialogResult> answers;
    std::vector<platform::FileDialogRequest> requests;

    void SetUp() override {
        // The context holds plain pointers to fixture members, all set before the window draws its
        // first frame.
        state.context.workloadQueue = &queue;
        state.context.userConfig = &user;
        state.context.emulatorConfig = &emulator;
        state.context.enhancementConfig = &enhancement;
        state.context.sharedRenderState = &shared;
        state.context.textureCache = cache.cache.get();
        state.context.device = &cache.device;
        queue.workload.framebufferPairs.clear();
        queue.workload.framebufferPairCount = 0;
        DLR::DeveloperWindow::Host host;
        host.fileDialogs = &dialogs;
        window = std::make_unique<DLR::DeveloperWindow>(host);
        // This matches the API passed to buildFrame as the running one, so the window starts
        // without a restart notice.
        user.graphicsAPI = DLR::UserConfiguration::GraphicsAPI::Vulkan;
        driver.body = [this] {
            // ImGui ignores a position or size set by name until a window of that name exists, so
            // both take hold only in the second frame.
            ImGui::SetWindowPos("Game editor", ImVec2(0, 0));
            ImGui::SetWindowSize("Game editor", ImVec2(880, 3280));
            const DLR::DeveloperWindow::Changes frame =
                window->buildFrame(state, DLR::UserConfiguration::GraphicsAPI::Vulkan);
            // A click or a choice can span several frames while each result covers just its own,
            // so the flags are joined with "or" and none is lost.
            changes.user |= frame.user;
            changes.discard |= frame.discard;
            changes.emulator |= frame.emulator;
            changes.enhancement |= frame.enhancement;
        };
        platform::set_file_dialog_provider([this](const platform::FileDialogRequest &request) {
            requests.push_back(request);
            platform::FileDialogResult answer;
            // With the queue empty a default answer is returned, which the window treats as a
            // cancelled dialog.
            if (!answers.empty()) {
                answer = answers.front();
                answers.pop_front();
            }
            return answer;
        });
        // The first frame creates the window and the second draws it at its set place and size.
        driver.frame();
        driver.frame();
    }
    // The provider is global and its lambda holds this fixture's address, so it has to go before
    // the fixture does.
    void TearDown() override { platform::set_file_dialog_provider({}); }

    ImGuiWindow *editor() { return UiDriver::window("Game editor"); }
    // The tab's ID is the seed of the hash, so equal labels on different tabs stay distinct.
    ImGuiID inTab(const char *tab, const char *label) { return UiDriver::id(label, UiDriver::tabId(tab)); }
    bool has(const char *line) { return driver.text.find(line) != std::string::npos; }

    // Hands the frame's changes on and starts a new record of them.
    void handOn() {
        window->handOn(state, changes, user.msaaSampleCount());
        // Without the reset, a later call would hand on changes that were already delivered.
        changes = {};
    }
};

TEST_F(DeveloperWindowUi, HasItsFourTabsInOrder) {
    EXPECT_EQ(UiDriver::tabNames(), (std::vector<std::string>{"Configuration", "Textures", "Debugger", "Render"}));
}

TEST_F(DeveloperWindowUi, GraphicsApiTextsFollowTheChoice) {
    ASSERT_TRUE(driver.choose(editor(), inTab("Configuration", "Graphics API"), 2, "Metal"));
    EXPECT_EQ(user.graphicsAPI, DLR::UserConfiguration::GraphicsAPI::Metal);
    // The choice alters the configuration while a frame is being built, so one more frame is
    // needed for the texts to reflect it.
    driver.frame();
    EXPECT_TRUE(has("This API is not available on this platform!"));
    // The notice about a missing API takes the place of the restart notice, although Metal also
    // differs from the running Vulkan.
    EXPECT_FALSE(has("You must restart the application"));

    ASSERT_TRUE(driver.choose(editor(), inTab("Configuration", "Graphics API"), 0, "D3D12"));
    driver.frame();
    EXPECT_TRUE(has("You must restart the application for this change to be applied."));
    // Going back to the running API removes both notices, since nothing is left to apply.
    ASSERT_TRUE(driver.choose(editor(), inTab("Configuration", "Graphics API"), 1, "Vulkan"));
    driver.frame();
    EXPECT_FALSE(has("You must restart the application"));
    EXPECT_FALSE(has("This API is not available"));
}

TEST_F(DeveloperWindowUi, OnlyDiscardingSettingsHandTheConfigurationOnWithTheDiscardFlag) {
    struct Case {
        const char *combo;
        int index;
        const char *item;
        bool discard;
    };
    const Case cases[] = {
        {"Aspect Ratio Mode", 1, "Expand", true},
        {"Filtering", 1, "Linear", false},
    };
    for (const Case &c : cases) {
        shared.userConfigChanged = false;
        // The flag starts as the opposite of what is expected. Aspect ratio has to raise it from
        // false, filtering has to lower it from true, so a hand-on that leaves it untouched fails
        // either way.
        shared.discardFramebuffers = !c.discard;
        state.configurationChanged = false;
        ASSERT_TRUE(driver.choose(editor(), inTab("Configuration", c.combo), c.index, c.item)) << c.combo;
        handOn();
        EXPECT_TRUE(shared.userConfigChanged) << c.combo;
        EXPECT_EQ(shared.discardFramebuffers, c.discard) << c.combo;
        EXPECT_TRUE(state.configurationChanged) << c.combo;
    }
    // Both choices are present after the loop, so the second hand-on kept the first.
    EXPECT_EQ(shared.userConfig.aspectRatio, DLR::UserConfiguration::AspectRatio::Expand);
    EXPECT_EQ(shared.userConfig.filtering, DLR::UserConfiguration::Filtering::Linear);
    // The manual aspect field shows only in manual mode.
    driver.frame();
    EXPECT_FALSE(driver.find(editor(), inTab("Configuration", "Aspect Ratio")).has_value());
}

TEST_F(DeveloperWindowUi, EnhancementSwitchesAreHandedOnOnlyWhenTheyCount) {
    ASSERT_TRUE(driver.click(editor(), inTab("Configuration", "Force Branch")));
    EXPECT_TRUE(enhancement.f3dex.forceBranch);
    handOn();
    // The switch has changed the local configuration but is not enough by itself to have it passed
    // on.
    EXPECT_FALSE(shared.enhancementConfig.f3dex.forceBranch);
    ASSERT_TRUE(driver.click(editor(), inTab("Configuration", "Scale LOD")));
    handOn();
    EXPECT_TRUE(shared.enhancementConfig.textures.scaleLOD);
    // Scale LOD sends the whole configuration, so the earlier Force Branch change travels along
    // with it.
    EXPECT_TRUE(shared.enhancementConfig.f3dex.forceBranch);
}

TEST_F(DeveloperWindowUi, LoadPacksGathersEveryChosenPackAndLoadsThemTogetherOnCancel) {
    ASSERT_TRUE(driver.selectTab("Textures"));
    // Two packs are chosen, and the empty third answer is the cancel that ends the gathering.
    answers = {{true, {"/packs/first.dlz"}}, {true, {"/packs/second.dlz"}}, {}};
    ASSERT_TRUE(driver.click(editor(), inTab("Textures", "Load packs")));
    // The chain of dialogs needs further frames to reach the cancelled answer, and the load is
    // recorded only then.
    for (int i = 0; i < 3; i++) {
        driver.frame();
    }
    ASSERT_EQ(dialogs.loads.size(), 1u);
    ASSERT_EQ(dialogs.loads[0].size(), 2u);
    EXPECT_EQ(dialogs.loads[0][0].directoryOrZipPath, fs::path("/packs/first.dlz"));
    EXPECT_EQ(dialogs.loads[0][1].directoryOrZipPath, fs::path("/packs/second.dlz"));
    // Two choices and the cancel make three dialogs.
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[0].kind, platform::FileDialogKind::Open);
    ASSERT_EQ(requests[0].filters.size(), 1u);
    EXPECT_EQ(requests[0].filters[0].name, "DLZ Files");
    EXPECT_EQ(requests[0].filters[0].extensions, "dlz");

    // A first dialog cancelled loads nothing.
    dialogs.loads.clear();
    // The queue is used up by now, so the first dialog already comes back cancelled.
    ASSERT_TRUE(driver.click(editor(), inTab("Textures", "Load packs")));
    driver.frame();
    EXPECT_TRUE(dialogs.loads.empty());
}

TEST_F(DeveloperWindowUi, StartDumpingThenCancelLeavesDumpingOff) {
    ASSERT_TRUE(driver.selectTab("Textures"));
    ASSERT_TRUE(driver.click(editor(), inTab("Textures", "Start dumping textures")));
    // No answer was queued, so the dialog was cancelled. The button also keeps its "Start" label,
    // which the second click relies on to find it.
    EXPECT_TRUE(state.textureDumpPath.empty());
    answers = {{true, {"/dumps"}}};
    ASSERT_TRUE(driver.click(editor(), inTab("Textures", "Start dumping textures")));
    // The dialog's answer is taken in the frame after it.
    driver.frame();
    EXPECT_EQ(state.textureDumpPath, fs::path("/dumps"));
    ASSERT_TRUE(driver.click(editor(), inTab("Textures", "Stop dumping textures")));
    EXPECT_TRUE(state.textureDumpPath.empty());
}

TEST_F(DeveloperWindowUi, HoldingF4TogglesThePauseAtTheKeyRepeatRateOnlyOnTheDebuggerTab) {
    constexpr int F4 = 61;  // the SDL back end's scancode
    ImGuiIO &io = ImGui::GetIO();
    // Holds the key for a number of frames and returns how often the pause flipped and in how many
    // frames ImGui reported the key as pressed, repeats included. The two can be compared because
    // both are sampled after the same frame.
    auto hold = [&](int frames) {
        int toggles = 0, repeats = 0;
        bool before = state.debugger.paused;
        io.KeysDown[F4] = true;
        for (int i = 0; i < frames; i++) {
            driver.frame();
            repeats += ImGui::IsKeyPressed(F4, true) ? 1 : 0;
            toggles += state.debugger.paused != before ? 1 : 0;
            before = state.debugger.paused;
        }
        io.KeysDown[F4] = false;
        // A frame with the key up ends the hold, so the next one begins as a new press.
        driver.frame();
        return std::pair(toggles, repeats);
    };
    // Only the flips matter here; a debugger tab that is not shown must ignore the key.
    const auto [shownElsewhere, unused] = hold(40);
    EXPECT_EQ(shownElsewhere, 0);

    ASSERT_TRUE(driver.selectTab("Debugger"));
    const auto [toggles, repeats] = hold(60);
    // More than two reports mean that repeating set in after the first press, and fewer than 60
    // that it does not fire in every frame. Equal counts then tie each flip to one report.
    EXPECT_GT(repeats, 2);
    EXPECT_LT(repeats, 60);
    EXPECT_EQ(toggles, repeats);
}

TEST_F(DeveloperWindowUi, ANewInspectorSwitchesTheFreeCameraOff) {
    bool created = true;
    // The window keeps this pointer to a local variable, so no frame may be drawn once the test
    // has returned.
    window->host.inspectorCreated = &created;
    state.debugger.camera.enabled = true;
    driver.frame();
    EXPECT_FALSE(state.debugger.camera.enabled);
    // The flag is consumed as well: the window lowers it, so a later frame does not switch the
    // camera off again.
    EXPECT_FALSE(created);
}

TEST_F(DeveloperWindowUi, RenderTabShowsTheTimingsAndTheDeviceFacts) {
    cache.device.capabilities.sampleLocations = true;
    // The timer averages over all four of its slots, so a single 10 ms value gives 10 / 4 = 2.5
    // ms, and 1000 / 2.5 = 400 FPS.
    DLR::ProfilingTimer present(4);
    present.addValue(10.0);
    window->host.presentTimer = &present;
    ASSERT_TRUE(driver.selectTab("Render"));
    driver.frame();
    EXPECT_TRUE(has("Sample Locations: 1"));
    EXPECT_TRUE(has("Graphics API: Vulkan"));
    EXPECT_TRUE(has("Average Present (OS): 2.500000ms (400.0 FPS)"));
    EXPECT_TRUE(has("Specialized Shaders: 0"));
    // The plot hides "Update Screen (API)" once; its legend entry shows it.
    EXPECT_TRUE(window->plot.isHidden("Update Screen (API)"));
    EXPECT_FALSE(window->plot.isHidden("Present"));
}

}  // namespace
