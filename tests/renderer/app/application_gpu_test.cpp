// The application end to end on lavapipe with the validation layer and no
// display server: a display list the test writes goes through
// processDisplayLists, the interpreter, the full sync, the workload thread,
// the framebuffer renderer and the present thread into an offscreen swap
// chain, and the presented texture is read back.
#include <gtest/gtest.h>

#include <SDL.h>
#include <imgui.h>
#include <stb_image.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>

#include "application_gpu_fixture.h"
#include "dlr/app/app_support.h"
#include "platform/dialog_thread.h"
#include "platform/file_dialog.h"
#include "rhi/vulkan.h"
#include "sdl_keys.h"
#include "ui_driver.h"

namespace {

using namespace app_test;
namespace fs = std::filesystem;

// Holds the GPU inside one present: the draw hook's commands raise started
// and then wait for release, an event only the host sets.
struct GpuHold {
    VkDevice device = VK_NULL_HANDLE;
    VkEvent started = VK_NULL_HANDLE, release = VK_NULL_HANDLE;
    std::atomic<bool> armed{false};

    void make(rhi::RenderDevice *renderDevice) {
        device = static_cast<rhi::VulkanDevice *>(renderDevice)->vk;
        const VkEventCreateInfo info = {VK_STRUCTURE_TYPE_EVENT_CREATE_INFO};
        ASSERT_EQ(vkCreateEvent(device, &info, nullptr, &started), VK_SUCCESS);
        ASSERT_EQ(vkCreateEvent(device, &info, nullptr, &release), VK_SUCCESS);
    }
    void destroy() {
        vkDestroyEvent(device, started, nullptr);
        vkDestroyEvent(device, release, nullptr);
    }
    bool isSet(VkEvent event) const { return vkGetEventStatus(device, event) == VK_EVENT_SET; }

    static GpuHold &get() {
        static GpuHold hold;
        return hold;
    }
    // The draw hook: only the first present after arming is held.
    static void draw(rhi::RenderCommandList *commandList, rhi::RenderFramebuffer *) {
        GpuHold &hold = get();
        if (!hold.armed.exchange(false)) {
            return;
        }
        auto *list = static_cast<rhi::VulkanCommandList *>(commandList);
        // A wait for the host is recorded outside a render pass.
        list->endActiveRenderPass();
        vkCmdSetEvent(list->vk, hold.started, VK_PIPELINE_STAGE_TOP_OF_PIPE_BIT);
        vkCmdWaitEvents(list->vk, 1, &hold.release, VK_PIPELINE_STAGE_HOST_BIT, VK_PIPELINE_STAGE_ALL_COMMANDS_BIT, 0,
                        nullptr, 0, nullptr, 0, nullptr);
    }
};

// One present held on the GPU from hold() until release(). Should a call
// wait for the frame, a guard lets the GPU go after a minute, so that the
// test ends and says so.
class HeldFrame {
public:
    ~HeldFrame() { release(); }

    // Arms the draw hook, hands over a screen update and waits until the GPU
    // holds its frame.
    void hold(DLR::Application &app, Scene &scene) {
        ASSERT_NO_FATAL_FAILURE(gpu_.make(app.device.get()));
        app_ = &app;
        guard_ = std::thread([this] {
            std::unique_lock lock(mutex_);
            if (!done_.wait_for(lock, std::chrono::seconds(60), [&] { return stopped_; })) {
                vkSetEvent(gpu_.device, gpu_.release);
            }
        });
        DLR::setRenderHooks(nullptr, GpuHold::draw, nullptr);
        gpu_.armed = true;
        scene.vi[3]++;
        app.updateScreen(false);
        for (int i = 0; i < 12000 && !gpu_.isSet(gpu_.started); i++) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        ASSERT_TRUE(gpu_.isSet(gpu_.started)) << "the held present never reached the GPU";
    }
    // Whether the frame is still held: the guard did not have to let it go.
    bool stillHeld() const { return !gpu_.isSet(gpu_.release); }
    // Lets the GPU go and waits until every screen update handed over was
    // presented.
    void release() {
        if (guard_.joinable()) {
            {
                std::lock_guard lock(mutex_);
                stopped_ = true;
            }
            done_.notify_all();
            guard_.join();
        }
        if (app_ == nullptr) {
            return;
        }
        vkSetEvent(gpu_.device, gpu_.release);
        app_->presentQueue->waitForPresentId(app_->state->presentCount);
        app_->presentQueue->synchronize();
        DLR::setRenderHooks(nullptr, nullptr, nullptr);
        gpu_.destroy();
        app_ = nullptr;
    }

private:
    GpuHold &gpu_ = GpuHold::get();
    DLR::Application *app_ = nullptr;
    std::thread guard_;
    std::mutex mutex_;
    std::condition_variable done_;
    bool stopped_ = false;
};

}  // namespace

TEST_F(ApplicationGPUTest, ADisplayListEndsAsThePresentedPicture) {
    start();
    ASSERT_FALSE(HasFatalFailure());
    scene.drawFrame(*app);
    EXPECT_EQ(scene.miInterrupt & 0x20, 0x20u) << "the full sync raised the DP interrupt";
    EXPECT_EQ(scene.guestPixel(ColorImage, 250, 60), FillWord & 0xFFFF) << "the frame was rendered into guest memory";
    EXPECT_EQ(scene.guestPixel(ColorImage, 20, 10), Green);
    EXPECT_EQ(scene.guestPixel(ColorImage, 300, 220), Blue);
    present();
    ASSERT_FALSE(HasFatalFailure());
    expectTheScene(readPresented());

    // The picture straight from guest memory: a frame without a display list.
    app->presentQueue->presentFromRAM = true;
    for (uint32_t y = 0; y < Height; y++) {
        for (uint32_t x = 0; x < Width; x++) {
            scene.setGuestPixel(RamImage, x, y, x < Width / 2 ? Blue : Green);
        }
    }
    scene.showImage(RamImage);
    present();
    ASSERT_FALSE(HasFatalFailure());
    const std::vector<uint8_t> image = readPresented();
    EXPECT_EQ(picture(image)(10, 100), BluePixel);
    EXPECT_EQ(picture(image)(300, 100), GreenPixel);
    EXPECT_EQ(at(image, 40, 100), Black);
}

// With four samples the shown target is resolved first. Lavapipe places no
// samples, where the configuration's record always has one sample: the
// test applies a record of four the way a change of the setting does.
TEST_F(ApplicationGPUTest, AMultisampledTargetIsResolvedBeforeItIsShown) {
    start();
    ASSERT_FALSE(HasFatalFailure());
    rhi::RenderMultisampling fourSamples;
    fourSamples.sampleCount = 4;
    app->applyMultisampling(fourSamples);
    // Only the workload thread draws.
    app->emulatorConfig.framebuffer.renderToRAM = false;
    scene.drawFrame(*app);
    present();
    ASSERT_FALSE(HasFatalFailure());
    expectTheScene(readPresented());
    DLR::RenderTarget *shown = app->sharedRenderState->renderTargetManager.get(DLR::RenderTargetKey(ColorImage, Width, 2, 1), true);
    EXPECT_EQ(shown->multisampling.sampleCount, 4u);
    EXPECT_TRUE(shown->hasResolvedTexture()) << "the picture came from the resolved texture";
}

// Without render to RAM guest memory stays empty and the picture is the
// workload thread's own drawing (it loads the empty rows, then draws).
TEST_F(ApplicationGPUTest, WithoutRenderToRAMTheWorkloadThreadDrawsThePicture) {
    start();
    ASSERT_FALSE(HasFatalFailure());
    app->emulatorConfig.framebuffer.renderToRAM = false;
    scene.drawFrame(*app);
    EXPECT_EQ(scene.guestPixel(ColorImage, 250, 60), 0u);
    present();

    ASSERT_FALSE(HasFatalFailure());
    expectTheScene(readPresented());

    // The game's CPU then writes into the shown image: the next screen
    // update brings its pixels onto the picture.
    for (uint32_t y = 195; y < 205; y++) {
        for (uint32_t x = 155; x < 165; x++) {
            scene.setGuestPixel(ColorImage, x, y, Blue);
        }
    }
    present();
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(picture(readPresented())(160, 200), BluePixel) << "the CPU's own pixels over the background";
}

// While the debugger pauses, display lists are not interpreted; the game's
// tasks end at once so that it runs on.
TEST_F(ApplicationGPUTest, APausedDebuggerDrawsNothingButEndsTheTasks) {
    start();
    ASSERT_FALSE(HasFatalFailure());
    app->state->debugger.paused = true;
    const uint64_t workloads = app->state->workloadCount;
    scene.drawFrame(*app);
    EXPECT_EQ(scene.miInterrupt & 0x21, 0x21u) << "DP and SP interrupts";
    EXPECT_EQ(scene.guestPixel(ColorImage, 250, 60), 0u) << "nothing was rendered";
    EXPECT_EQ(app->state->workloadCount, workloads);
    scene.miInterrupt = 0;
    app->processDisplayLists(scene.memory.rdram(), ListAddress, ListAddress + 8, false);
    EXPECT_EQ(scene.miInterrupt, 0x20u) << "raw display-processor commands end with the DP interrupt only";

    app->state->debugger.paused = false;
    scene.drawFrame(*app);
    EXPECT_EQ(scene.guestPixel(ColorImage, 250, 60), FillWord & 0xFFFF);
}

// Developer mode with an SDL window of the dummy driver, which the
// application takes as its window: F1 makes the inspector, the developer
// window is built at the end of each display list and drawn over the game's
// picture from then on, and F1 again removes it.
TEST_F(ApplicationGPUTest, F1InDeveloperModeDrawsTheInspectorsFrameOverThePicture) {
    ASSERT_NO_FATAL_FAILURE(openWindow());
    developerMode = true;
    start();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(app->appWindow->sdlWindow, window);
    scene.drawFrame(*app);
    present();  // also hooks the window's events
    ASSERT_FALSE(HasFatalFailure());
    const std::vector<uint8_t> game = readPresented();
    expectTheScene(game);

    auto pressF1 = [] { return keyReachesGame(SDL_KEYDOWN, SDL_SCANCODE_F1); };
    EXPECT_FALSE(pressF1()) << "the hotkey is consumed";
    ASSERT_NO_FATAL_FAILURE(waitForInspector());
    EXPECT_TRUE(app->inspectorCreated);
    ASSERT_NO_FATAL_FAILURE(expectTheDeveloperWindowOver(game));
    EXPECT_FALSE(app->inspectorCreated) << "the developer window took the new inspector";

    EXPECT_FALSE(pressF1());
    {
        std::lock_guard lock(app->presentQueue->inspectorMutex);
        EXPECT_EQ(app->presentQueue->inspector, nullptr);
    }
    scene.vi[3]++;
    scene.drawFrame(*app);
    present();
    ASSERT_FALSE(HasFatalFailure());
    expectTheScene(readPresented());
}

// While the present thread waits for a frame the GPU still draws, the game's
// screen updates, the window's events and F1 go on: none waits for that
// frame. The inspector F1 removes meanwhile goes only once the GPU is done
// with it, which the validation layer would report otherwise.
TEST_F(ApplicationGPUTest, AFrameTheGpuStillDrawsHoldsNeitherTheGameNorTheEventFilter) {
    ASSERT_NO_FATAL_FAILURE(openWindow());
    ASSERT_NO_FATAL_FAILURE(startWithInspector());
    scene.drawFrame(*app);  // also builds a frame of the developer window
    present();
    ASSERT_FALSE(HasFatalFailure());

    HeldFrame held;
    ASSERT_NO_FATAL_FAILURE(held.hold(*app, scene));
    {
        std::lock_guard lock(app->presentQueue->inspectorMutex);
        EXPECT_NE(app->presentQueue->drawnInspector, nullptr) << "the held frame draws the inspector";
    }

    EXPECT_TRUE(app->developerWindow->isShown());
    scene.vi[3]++;
    app->updateScreen(false);  // builds the developer window's frame, then the present record
    EXPECT_TRUE(keyReachesGame(SDL_KEYDOWN, SDL_SCANCODE_A)) << "a key the UI does not want reaches the game";
    EXPECT_FALSE(keyReachesGame(SDL_KEYDOWN, SDL_SCANCODE_F1)) << "F1 removes the inspector";
    EXPECT_TRUE(held.stillHeld()) << "a call waited for the frame the GPU was drawing";
    {
        std::lock_guard lock(app->presentQueue->inspectorMutex);
        EXPECT_EQ(app->presentQueue->inspector, nullptr);
    }

    held.release();
    std::lock_guard lock(app->presentQueue->inspectorMutex);
    EXPECT_EQ(app->presentQueue->retiredInspector, nullptr) << "the removed inspector went after the frame";
}

// F1's show while the GPU holds a frame: the inspector, whose set-up waits
// for the GPU, is built off the event filter and the game's thread, so the
// key, isShown, a screen update and a key for the game return while the
// frame is held; once the GPU is let go the inspector is shown and its
// frames are drawn over the picture.
TEST_F(ApplicationGPUTest, F1sShowWhileTheGpuHoldsAFrameHoldsNeitherTheGameNorTheEventFilter) {
    ASSERT_NO_FATAL_FAILURE(openWindow());
    developerMode = true;
    start();
    ASSERT_FALSE(HasFatalFailure());
    scene.drawFrame(*app);
    present();  // also hooks the window's events
    ASSERT_FALSE(HasFatalFailure());
    const std::vector<uint8_t> game = readPresented();

    HeldFrame held;
    ASSERT_NO_FATAL_FAILURE(held.hold(*app, scene));
    EXPECT_FALSE(keyReachesGame(SDL_KEYDOWN, SDL_SCANCODE_F1)) << "F1 shows the inspector";
    app->developerWindow->isShown();
    scene.vi[3]++;
    app->updateScreen(false);
    EXPECT_TRUE(keyReachesGame(SDL_KEYDOWN, SDL_SCANCODE_A)) << "a key the UI does not want reaches the game";
    EXPECT_TRUE(held.stillHeld()) << "a call waited for the frame the GPU was drawing";

    held.release();
    ASSERT_NO_FATAL_FAILURE(waitForInspector());
    EXPECT_TRUE(app->inspectorCreated);
    expectTheDeveloperWindowOver(game);
}

// With the developer window shown every retrace redraws it, but such a
// redraw never waits for a slot of the present ring: while the GPU holds a
// frame, a second of the game's retraces goes by (before, the fourth waited
// for the held frame), and once the GPU is let go the window is drawn over
// the picture.
TEST_F(ApplicationGPUTest, TheDeveloperWindowsRedrawsLetTheRetracesGoOnWhileTheGpuHoldsAFrame) {
    ASSERT_NO_FATAL_FAILURE(openWindow());
    developerMode = true;
    start();
    ASSERT_FALSE(HasFatalFailure());
    scene.drawFrame(*app);
    present();
    ASSERT_FALSE(HasFatalFailure());
    const std::vector<uint8_t> game = readPresented();
    app->handleHotkeyAction(0);
    ASSERT_NO_FATAL_FAILURE(waitForInspector());

    HeldFrame held;
    ASSERT_NO_FATAL_FAILURE(held.hold(*app, scene));
    // The same registers and image: each retrace only redraws the window.
    for (int retrace = 0; retrace < 60 && held.stillHeld(); retrace++) {
        app->updateScreen(false);
    }
    EXPECT_TRUE(held.stillHeld()) << "a retrace waited for the frame the GPU was drawing";

    held.release();
    expectTheDeveloperWindowOver(game);
}

// The debugger through the real application: a textured rectangle drawn,
// the frame paused and shown again, the rectangle picked with a right click
// on the picture, its details opened from the popup and its texture dumped
// to a PNG of the rectangle's texture size.
TEST_F(ApplicationGPUTest, APausedFramesPickedCallDumpsItsTextureToAPng) {
    ASSERT_NO_FATAL_FAILURE(startWithInspector());

    writeTexture();
    drawTexturedFrame();
    present();
    ASSERT_FALSE(HasFatalFailure());
    const DLR::Workload &drawn = app->workloadQueue->workloads[app->workloadQueue->previousCursor()];
    ASSERT_EQ(drawn.framebufferPairCount, 1u);

    // Paused: the next screen update builds the window and shows the last
    // frame again instead of the game's registers.
    app->state->debugger.paused = true;
    const uint64_t presented = app->presentQueue->getPresentedId();
    present();
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_GT(app->presentQueue->getPresentedId(), presented);
    EXPECT_TRUE(app->presentQueue->presents[app->presentQueue->previousCursor()].paused);

    // The UI frames of the paused application, built without presenting.
    dlr_test::UiDriver driver([&] { app->developerWindow->inspect(*app->state); });
    driver.frame();
    ImGui::SetWindowCollapsed("Game editor", true);
    driver.frame();

    // The rectangle's centre, (116, 108), is shown at twice the size right
    // of the 80-pixel bar.
    driver.clickAt(ImVec2(80 + 2 * 116, 2 * 108), 1);
    const DLR::DebuggerInspector &debugger = app->state->debugger;
    // The fill and the rectangle over it: the later call first.
    ASSERT_EQ(debugger.pickedCalls.size(), 2u);
    const DLR::DebuggerInspector::CallIndices picked = debugger.pickedCalls[0];
    EXPECT_LT(debugger.pickedCalls[1], picked);
    const DLR::Workload &shown = app->state->inspectedWorkload();
    ASSERT_LT(picked.framebufferPairIndex, shown.framebufferPairCount);
    const DLR::DrawCall &call =
        shown.framebufferPairs[picked.framebufferPairIndex].projections[picked.projectionIndex].drawCalls[picked.drawCallIndex];
    EXPECT_EQ(call.rect.ulx, 400);
    ASSERT_EQ(call.tileCount, 1u);

    ImGui::SetWindowCollapsed("Game editor", false);
    ImGui::SetWindowPos("Game editor", ImVec2(0, 0));
    ImGui::SetWindowSize("Game editor", ImVec2(WindowWidth, WindowHeight));
    driver.frame();
    driver.frame();
    // The popup of picked calls, the one open popup.
    ImGuiWindow *popup = dlr_test::UiDriver::window("##Popup_");
    ASSERT_NE(popup, nullptr);
    const std::string entry = DLR::DebuggerInspector::framebufferPairLabel(picked.framebufferPairIndex) + " - " +
                              DLR::DebuggerInspector::projectionLabel(shown, picked.framebufferPairIndex,
                                                                      picked.projectionIndex) +
                              " - Call #" + std::to_string(picked.drawCallIndex);
    const int scope = 0;
    ASSERT_TRUE(driver.click(popup, ImHashStr(entry.c_str(), 0, popup->ID)) ||
                driver.click(popup, ImHashStr(entry.c_str(), 0, ImHashData(&scope, sizeof(scope), popup->ID))));
    EXPECT_EQ(debugger.selectedCall, picked);
    driver.frame();
    EXPECT_EQ(dlr_test::UiDriver::tabNames().size(), 4u);

    // The details of the call: its texture tile, opened, then dumped.
    ImGuiWindow *child = dlr_test::UiDriver::window("##debugger");
    ASSERT_NE(child, nullptr);
    ImGuiID callScope = child->ID;
    for (uint32_t index : {picked.framebufferPairIndex, picked.projectionIndex, picked.drawCallIndex, 0u}) {
        const int value = int(index);
        callScope = ImHashData(&value, sizeof(value), callScope);
    }
    const ImGuiID tileNode = ImHashStr("Texture tile", 0, callScope);
    const std::optional<ImVec2> tileAt = driver.find(child, tileNode);
    ASSERT_TRUE(tileAt.has_value()) << "the call's details show its tile";
    driver.clickAt(*tileAt);
    // The open tile's content fits below it once it is at the top.
    ImGui::SetScrollY(child, child->Scroll.y + (tileAt->y - child->Pos.y));
    driver.frame();
    driver.frame();

    const fs::path folder = fs::temp_directory_path() / ("zrv-debugger-dump-" + std::to_string(getpid()));
    fs::create_directories(folder);
    const fs::path png = folder / "tile.png";
    platform::set_file_dialog_provider([&](const platform::FileDialogRequest &request) {
        EXPECT_EQ(request.kind, platform::FileDialogKind::Save);
        return platform::FileDialogResult{true, {png}};
    });
    const bool clicked = driver.click(child, ImHashStr("Dump PNG", 0, tileNode));
    // The dialog answers on the dialog thread; the frame after it writes.
    platform::wait_for_dialogs();
    platform::set_file_dialog_provider({});
    ASSERT_TRUE(clicked);
    driver.frame();
    int width = 0, height = 0, channels = 0;
    EXPECT_EQ(stbi_info(png.string().c_str(), &width, &height, &channels), 1) << "a PNG was written";
    EXPECT_EQ(width, int(TexWidth));
    EXPECT_EQ(height, int(TexHeight));
    EXPECT_EQ(channels, 4);
    fs::remove_all(folder);
    app->state->debugger.paused = false;
}
