// A paused frame drawn again through the real application on lavapipe
// shows the texture replacements in force: those the running frame showed,
// and those loaded while paused.
#include <gtest/gtest.h>

#include "application_gpu_fixture.h"
#include "pack_fixture.h"
#include "ui_driver.h"

namespace {

using namespace app_test;

class PausedReplacementGPUTest : public ApplicationGPUTest {
protected:
    zip_test::TempFolder packs;

    // A PNG of the texture's size in one opaque colour.
    static std::vector<uint8_t> solidPng(Pixel colour) {
        std::vector<uint8_t> pixels;
        for (uint32_t i = 0; i < TexWidth * TexHeight; i++) {
            pixels.insert(pixels.end(), {uint8_t(colour[0]), uint8_t(colour[1]), uint8_t(colour[2]), 0xFF});
        }
        return pack_test::pngOf(pixels, TexWidth, TexHeight);
    }

    // A pack folder of one image for the hash, loaded alone.
    void loadPack(const std::string &name, uint64_t hash, Pixel colour) {
        const std::filesystem::path folder = packs.path / name;
        zip_test::writeFile(folder / "dlr.json", zip_test::bytesOf(pack_test::manifest({{hash, "image"}})));
        zip_test::writeFile(folder / "image.png", solidPng(colour));
        // The load clears the replacements; the upload thread then matches
        // the cache's textures against the pack.
        ASSERT_TRUE(app->textureCache->loadReplacementDirectory({folder}));
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (replacementOf(hash) == nullptr && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        ASSERT_NE(replacementOf(hash), nullptr);
    }
    const DLR::Texture *replacementOf(uint64_t hash) {
        std::lock_guard lock(app->textureCache->textureMapMutex);
        const DLR::TextureMap &map = app->textureCache->textureMap;
        const auto found = map.hashMap.find(hash);
        return found != map.hashMap.end() ? map.replacements[found->second] : nullptr;
    }
    // The middle of the rectangle on the presented picture.
    Pixel rectangle() { return picture(readPresented())(116, 108); }
    uint64_t onlyHash() {
        std::lock_guard lock(app->textureCache->textureMapMutex);
        const DLR::TextureMap &map = app->textureCache->textureMap;
        EXPECT_EQ(map.hashMap.size(), 1u) << "the rectangle's texture";
        return map.hashMap.empty() ? 0 : map.hashMap.begin()->first;
    }
};

TEST_F(PausedReplacementGPUTest, TheRerenderedFrameShowsTheReplacementsInForce) {
    start();
    ASSERT_FALSE(HasFatalFailure());
    writeTexture();
    drawTexturedFrame();
    present();
    ASSERT_FALSE(HasFatalFailure());
    app->textureCache->waitForUploads();
    const uint64_t hash = onlyHash();
    const Pixel original = rectangle();
    const Pixel Yellow = {255, 255, 0};
    ASSERT_NE(original, Red);

    // Running: the replacement shows.
    ASSERT_NO_FATAL_FAILURE(loadPack("red", hash, Red));
    drawTexturedFrame();
    present(true);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(rectangle(), Red);

    // Paused: the frame drawn again shows it too, and a pack loaded while
    // paused shows at the next screen update.
    app->state->debugger.paused = true;
    present();
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(rectangle(), Red) << "the paused frame";
    ASSERT_NO_FATAL_FAILURE(loadPack("yellow", hash, Yellow));
    present();
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(rectangle(), Yellow) << "the paused frame after a pack was loaded";
    app->state->debugger.paused = false;
}

// F4 pressed in the application's window over the developer window's
// "Debugger" tab pauses and leaves the replacements on; over another tab it
// is the replacements' switch.
TEST_F(PausedReplacementGPUTest, F4OverTheDebuggerPausesWithTheReplacementsInForce) {
    ASSERT_NO_FATAL_FAILURE(openWindow());
    ASSERT_NO_FATAL_FAILURE(startWithInspector());
    // The window right of the rectangle, (116, 108) on the picture.
    dlr_test::UiDriver driver([&] { app->developerWindow->inspect(*app->state); });
    driver.frame();
    ImGui::SetWindowPos("Game editor", ImVec2(420, 0));
    ImGui::SetWindowSize("Game editor", ImVec2(380, 480));
    driver.frame();

    writeTexture();
    drawTexturedFrame();
    present();
    ASSERT_FALSE(HasFatalFailure());
    app->textureCache->waitForUploads();
    ASSERT_NO_FATAL_FAILURE(loadPack("red", onlyHash(), Red));
    drawTexturedFrame();
    present(true);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(rectangle(), Red);

    // The SDL back end takes the mouse from the window: the tab is chosen
    // as its click would.
    auto show = [&](const char *tab) {
        ImGuiTabBar *owner = nullptr;
        const ImGuiTabItem *item = dlr_test::UiDriver::findTab(
            [&](ImGuiTabBar &bar, const ImGuiTabItem &, const std::string &name) {
                owner = &bar;
                return name == tab;
            });
        ASSERT_NE(item, nullptr) << tab;
        owner->NextSelectedTabId = item->ID;
        driver.frame();
        driver.frame();
    };
    auto pressF4 = [&] {
        for (uint32_t type : {SDL_KEYDOWN, SDL_KEYUP}) {
            SDL_Event event = {};
            event.type = type;
            event.key.keysym.scancode = SDL_SCANCODE_F4;
            EXPECT_EQ(app->sdlEventFilter(&event), type == SDL_KEYDOWN);
            driver.frame();
        }
    };
    ASSERT_NO_FATAL_FAILURE(show("Debugger"));
    pressF4();
    EXPECT_TRUE(app->state->debugger.paused);
    EXPECT_TRUE(app->textureCache->textureMap.replacementsEnabled);
    present();
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_TRUE(app->presentQueue->presents[app->presentQueue->previousCursor()].paused);
    EXPECT_EQ(rectangle(), Red) << "the paused frame";
    pressF4();
    EXPECT_FALSE(app->state->debugger.paused);
    EXPECT_TRUE(app->textureCache->textureMap.replacementsEnabled);

    ASSERT_NO_FATAL_FAILURE(show("Textures"));
    pressF4();
    EXPECT_FALSE(app->state->debugger.paused);
    EXPECT_FALSE(app->textureCache->textureMap.replacementsEnabled) << "the switch";
}

}  // namespace
