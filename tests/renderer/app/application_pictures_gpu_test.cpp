// Pictures that test depth, shading and texturing through the real
// application on lavapipe: the presented pixels and the words render to RAM
// leaves in guest memory, against the values the display lists give.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include "application_gpu_fixture.h"
#include "pixel_scene.h"

namespace {

using namespace app_test;
namespace px = dlr_test::pixel_scene;

// The 8-bit colour the VI shows for a 5-bit channel word.
Pixel pixelOf(uint16_t word) {
    auto widen = [](uint32_t v) { return int((v << 3) | (v >> 2)); };
    return {widen(word >> 11 & 31), widen(word >> 6 & 31), widen(word >> 1 & 31)};
}

class PicturesGPUTest : public ApplicationGPUTest {
protected:
    void fillGuestImage(uint32_t image, uint16_t word) {
        for (uint32_t y = 0; y < Height; y++) {
            for (uint32_t x = 0; x < Width; x++) {
                scene.setGuestPixel(image, x, y, word);
            }
        }
    }
};

// {depth cleared by a fill, by the CPU} x {depth compare on, off} x {render
// to RAM on, off}, each case a frame of its own images: red A is nearer than
// blue B, so with compare the overlap stays A's and without it B's, and the
// depth image holds the nearer (or the later) quad's depth there. Without
// render to RAM guest memory keeps what it held.
TEST_F(PicturesGPUTest, DepthTestedQuadsOverAFilledOrCPUClearedDepthImage) {
    start();
    ASSERT_FALSE(HasFatalFailure());
    using Q = px::DepthQuads;
    const uint16_t nearDepth = px::depthWord(px::depthOfVertexZ(Q::NearZ));
    const uint16_t farDepth = px::depthWord(px::depthOfVertexZ(Q::FarZ));
    ASSERT_NE(nearDepth, farDepth);
    constexpr uint16_t Untouched = 0x1357;
    uint32_t index = 0;
    for (const bool byFill : {true, false}) {
        for (const bool compare : {true, false}) {
            for (const bool toRAM : {true, false}) {
                SCOPED_TRACE(std::string("depth cleared by ") + (byFill ? "a fill" : "the CPU") + ", compare " +
                             (compare ? "on" : "off") + ", render to RAM " + (toRAM ? "on" : "off"));
                const uint32_t color = 0x400000 + index * 0x60000, depth = color + 0x30000;
                index++;
                fillGuestImage(color, Untouched);
                fillGuestImage(depth, byFill ? Untouched : px::FarDepth);
                app->emulatorConfig.framebuffer.renderToRAM = toRAM;
                px::writeDepthQuads(scene.memory.rdram(), ListAddress, color, depth, byFill, compare);
                scene.showImage(color);
                scene.runList(*app);
                present();
                ASSERT_FALSE(HasFatalFailure());
                const std::vector<uint8_t> image = readPresented();

                struct Expected {
                    Q::Point point;
                    uint16_t color, depth;
                };
                const Expected expected[] = {
                    {Q::OnlyA, px::Red16, nearDepth},
                    {Q::OnlyB, px::Blue16, farDepth},
                    {Q::Overlap, compare ? px::Red16 : px::Blue16, compare ? nearDepth : farDepth},
                    {Q::Beside, px::Grey16, px::FarDepth},
                    {Q::Corner, px::Grey16, px::FarDepth},
                };
                for (const Expected &e : expected) {
                    const uint32_t x = e.point.x, y = e.point.y;
                    EXPECT_EQ(picture(image)(x, y), pixelOf(e.color)) << "presented, " << e.point.what;
                    const uint16_t guestColor = scene.guestPixel(color, x, y);
                    const uint16_t guestDepth = scene.guestPixel(depth, x, y);
                    const uint16_t wantColor = toRAM ? e.color : Untouched;
                    const uint16_t wantDepth = toRAM ? e.depth : (byFill ? Untouched : px::FarDepth);
                    EXPECT_EQ(guestColor, wantColor) << std::hex << "guest colour, " << e.point.what;
                    EXPECT_EQ(guestDepth, wantDepth) << std::hex << "guest depth, " << e.point.what;
                }
            }
        }
    }
}

// The strip's pixels are its checker's texels times its Gouraud shade, at
// its corners and on both sides of texel boundaries across and down. Texel
// choice and the constant green are exact; red and blue follow the shade's
// interpolation across the strip and are rounded to 8 bits in the target (2
// of 255 allowed) and to 5 bits in guest memory (1 of 31 allowed).
TEST_F(PicturesGPUTest, AGouraudShadedStripShowsItsCheckerTimesItsShade) {
    start();
    ASSERT_FALSE(HasFatalFailure());
    px::writeTexturedStrip(scene.memory.rdram(), ListAddress, ColorImage);
    scene.runList(*app);
    present();
    ASSERT_FALSE(HasFatalFailure());
    const std::vector<uint8_t> image = readPresented();
    using S = px::TexturedStrip;
    struct Probe {
        uint32_t x, y;
        const char *what;
    };
    const uint32_t left = S::Left, top = S::Top, right = S::Left + S::Size - 1, bottom = S::Top + S::Size - 1;
    const Probe probes[] = {
        {left, top, "top left"},
        {right, top, "top right"},
        {left, bottom, "bottom left"},
        {right, bottom, "bottom right"},
        {left + 8 * 4 - 1, top + 3 * 4 + 1, "left of the boundary between texels 7 and 8"},
        {left + 8 * 4, top + 3 * 4 + 1, "right of it"},
        {left + 21 * 4 - 1, top + 20 * 4 + 2, "left of the boundary between texels 20 and 21"},
        {left + 21 * 4, top + 20 * 4 + 2, "right of it"},
        {left + 14 * 4 + 1, top + 11 * 4 - 1, "above the boundary between rows 10 and 11"},
        {left + 14 * 4 + 1, top + 11 * 4, "below it"},
        {left + 27 * 4 + 2, top + 30 * 4 - 1, "above the boundary between rows 29 and 30"},
        {left + 27 * 4 + 2, top + 30 * 4, "below it"},
    };
    for (const Probe &p : probes) {
        SCOPED_TRACE(p.what);
        const uint32_t s = (p.x - S::Left) / S::PixelsPerTexel, t = (p.y - S::Top) / S::PixelsPerTexel;
        const bool white = S::texel(s, t) == px::White16;
        const double red = white ? S::shadeRed(p.x) : 0.0, blue = S::shadeBlue(p.x);

        const Pixel shown = picture(image)(p.x, p.y);
        EXPECT_NEAR(shown[0], red, white ? 2.0 : 0.0) << "presented red";
        EXPECT_EQ(shown[1], 255) << "presented green";
        EXPECT_NEAR(shown[2], blue, 2.0) << "presented blue";

        const uint16_t word = scene.guestPixel(ColorImage, p.x, p.y);
        EXPECT_NEAR(word >> 11 & 31, red * 31.0 / 255.0, white ? 1.0 : 0.0) << std::hex << word;
        EXPECT_EQ(word >> 6 & 31, 31u) << std::hex << word;
        EXPECT_NEAR(word >> 1 & 31, blue * 31.0 / 255.0, 1.0) << std::hex << word;
        EXPECT_EQ(word & 1, 1u) << std::hex << word;
    }
    EXPECT_EQ(picture(image)(30, 30), pixelOf(px::Grey16)) << "the fill around the strip";
    EXPECT_EQ(scene.guestPixel(ColorImage, 300, 200), px::Grey16);
}

}  // namespace
