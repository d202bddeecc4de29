// What the application's end-to-end tests share: guest memory with a VI
// showing a 320 x 240 16-bit image, the core record over it, the user
// settings that show the picture as it is, and the scene (a fill, a green
// and a blue flat-shaded triangle) as a display list through
// processDisplayLists.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <memory>

#include "dlr/app/application.h"
#include "flat_scene.h"
#include "guest_memory_fixture.h"

namespace app_test {

using dlr_test::ListWriter;
namespace f3dex2 = dlr_test::f3dex2;
using namespace dlr_test::flat_scene;

constexpr uint32_t ListAddress = 0x40000;
constexpr uint32_t ColorImage = 0x100000, DepthImage = 0x200000, RamImage = 0x300000;
constexpr uint32_t Width = 320, Height = 240;
constexpr uint32_t FillWord = 0xF801F801u;
constexpr uint16_t Green = 0x07C1, Blue = 0x003F;

using Pixel = std::array<int, 3>;
inline const Pixel Red = {255, 0, 0}, GreenPixel = {0, 255, 0}, BluePixel = {0, 0, 255}, Black = {0, 0, 0};

struct Scene {
    zrv::test::GuestMemory memory;
    uint32_t miInterrupt = 0;
    uint32_t vi[DLR::VI::RegisterCount] = {};

    Scene() { showImage(ColorImage); }

    // The VI shows a 320 x 240 16-bit image at address.
    void showImage(uint32_t address) {
        vi[0] = 2;
        vi[1] = address + Width * 2;
        vi[2] = Width;
        vi[9] = (108u << 16) | (108u + 2 * Width);
        vi[10] = (37u << 16) | (37u + 2 * Height - 4);  // lines are rounded to fours
        vi[12] = 0x200;
        vi[13] = 0x400;
    }

    DLR::Application::Core core() {
        DLR::Application::Core core;
        core.rdram = memory.rdram();
        core.miInterruptRegister = &miInterrupt;
        core.checkInterrupts = [] {};
        for (int i = 0; i < DLR::VI::RegisterCount; i++) {
            core.viRegisters[i] = &vi[i];
        }
        return core;
    }

    static DLR::ApplicationConfiguration noUserFolder() {
        DLR::ApplicationConfiguration configuration;
        configuration.useLocalAppData = false;
        configuration.useConfigurationFile = false;
        return configuration;
    }

    // The picture as it is: original resolution and aspect, nearest
    // filtering, one display frame per game frame.
    static void showAsItIs(DLR::Application &app, DLR::UserConfiguration::Antialiasing antialiasing) {
        using Config = DLR::UserConfiguration;
        app.userConfig.resolution = Config::Resolution::Original;
        app.userConfig.aspectRatio = Config::AspectRatio::Original;
        app.userConfig.refreshRate = Config::RefreshRate::Original;
        app.userConfig.filtering = Config::Filtering::Nearest;
        app.userConfig.antialiasing = antialiasing;
        app.userConfig.downsampleMultiplier = 1;
        app.enhancementConfig.presentation.removeBlackBorders = true;
    }

    // After set-up: the interpreter of the test's own microcode rows.
    void useTestMicrocode(DLR::Application &app) {
        app.interpreter = setUp(memory.rdram());
        app.interpreter->setState(app.state.get());
    }

    // The scene's display list through processDisplayLists.
    void drawFrame(DLR::Application &app) {
        writeFillAndTriangles(memory.rdram(), ListAddress, ColorImage, DepthImage, FillWord);
        runList(app);
    }

    // The display list at ListAddress as one graphics task.
    void runList(DLR::Application &app) {
        app.state->rsp->reset();
        app.interpreter->loadMicrocode(F3DEX2Text, F3DEX2Data, true);
        app.processDisplayLists(memory.rdram(), ListAddress, 0, true);
    }

    uint16_t guestPixel(uint32_t image, uint32_t x, uint32_t y) const {
        uint16_t value;
        std::memcpy(&value, memory.rdram() + ((image + 2 * (y * Width + x)) ^ 2), 2);
        return value;
    }
    void setGuestPixel(uint32_t image, uint32_t x, uint32_t y, uint16_t value) {
        std::memcpy(memory.rdram() + ((image + 2 * (y * Width + x)) ^ 2), &value, 2);
    }

    // The scene at console pixel positions through pixel(x, y).
    template <typename PixelAt>
    static void expectTheScene(PixelAt pixel) {
        EXPECT_EQ(pixel(250, 60), Red) << "the fill";
        EXPECT_EQ(pixel(20, 10), GreenPixel);
        EXPECT_EQ(pixel(100, 20), GreenPixel);
        EXPECT_EQ(pixel(300, 220), BluePixel);
        EXPECT_EQ(pixel(160, 200), Black) << "the cleared background";
    }
};

}  // namespace app_test
