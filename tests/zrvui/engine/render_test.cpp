#include <functional>

#include "render_fixture.h"

using namespace Rml;
using zrvtest::RenderTest;


TEST_F(RenderTest, ABackgroundIsOneQuadAtTheBoxCorners) {
    box(document, "position: absolute; left: 30px; top: 10px; width: 100px; height: 40px; background-color: #ff0000;");
    render();
    ASSERT_EQ(recorder.draws.size(), 1u);
    const auto& d = recorder.draws[0];
    ASSERT_EQ(d.vertices.size(), 4u);
    EXPECT_EQ(d.indices.size(), 6u);
    float xs[2] = {1e9f, -1e9f}, ys[2] = {1e9f, -1e9f};
    for (const Vertex& v : d.vertices) {
        EXPECT_EQ(v.colour, (Colourb{255, 0, 0, 255}));
        xs[0] = std::min(xs[0], v.position.x + d.translation.x), xs[1] = std::max(xs[1], v.position.x + d.translation.x);
        ys[0] = std::min(ys[0], v.position.y + d.translation.y), ys[1] = std::max(ys[1], v.position.y + d.translation.y);
    }
    EXPECT_FLOAT_EQ(xs[0], 30);
    EXPECT_FLOAT_EQ(xs[1], 130);
    EXPECT_FLOAT_EQ(ys[0], 10);
    EXPECT_FLOAT_EQ(ys[1], 50);
}

TEST_F(RenderTest, OverflowHiddenClipsItsChildrenAndOpacityHalvesTheirAlpha) {
    Element* clip = box(document, "position: absolute; left: 10px; top: 20px; width: 100px; height: 50px; overflow: hidden;"
                                  " opacity: 0.5;");
    box(clip, "height: 200px; background-color: #00ff00ff;");
    box(document, "position: absolute; top: 0; width: 5px; height: 5px; background-color: #0000ff;");
    render();
    std::vector<std::string> expected = {"enable", "scissor 10 20 100 50", "draw", "disable", "draw"};
    EXPECT_EQ(recorder.calls, expected);
    ASSERT_EQ(recorder.draws.size(), 2u);
    EXPECT_EQ(recorder.draws[0].vertices[0].colour.alpha, 128);
    EXPECT_EQ(recorder.draws[1].vertices[0].colour.alpha, 255) << "a sibling outside keeps its alpha";
}

TEST_F(RenderTest, RoundedCornersStayInsideTheBoxAndLeaveTheCornerPixelsEmpty) {
    box(document, "position: absolute; left: 10px; top: 10px; width: 100px; height: 40px; background-color: #ff0000;"
                  " box-sizing: border-box; border: 2px #0000ff; border-radius: 16px;");
    render();
    ASSERT_FALSE(recorder.draws.empty());
    size_t count = 0;
    for (const auto& d : recorder.draws)
        for (const Vertex& v : d.vertices) {
            ++count;
            float x = v.position.x + d.translation.x, y = v.position.y + d.translation.y;
            EXPECT_TRUE(x >= 10 - 1e-3f && x <= 110 + 1e-3f && y >= 10 - 1e-3f && y <= 50 + 1e-3f) << x << "," << y;
        }
    EXPECT_GT(count, 8u) << "the corners are tessellated";
    auto image = recorder.rasterise(120, 60);
    EXPECT_EQ(image.at(11, 11)[3], 0) << "the corner's outer pixel stays empty";
    EXPECT_EQ(image.at(60, 30), (std::array<int, 4>{255, 0, 0, 255}));
    EXPECT_EQ(image.at(60, 10), (std::array<int, 4>{0, 0, 255, 255})) << "the top border";
    EXPECT_EQ(image.at(10, 30), (std::array<int, 4>{0, 0, 255, 255})) << "the left border";
}

TEST_F(RenderTest, RadiiLargerThanTheBoxAreScaledDownTogether) {
    // A 40 px tall box with 100 px radii becomes a capsule of radius 20.
    box(document, "position: absolute; left: 0; top: 0; width: 100px; height: 40px; background-color: #00ff00;"
                  " border-radius: 100px;");
    render();
    auto image = recorder.rasterise(100, 40);
    EXPECT_EQ(image.at(50, 1)[3], 255) << "the straight top edge between the two half circles";
    EXPECT_EQ(image.at(1, 1)[3], 0);
    EXPECT_EQ(image.at(20, 20)[3], 255);
}

// Thin lines at fractional places (what a 1.1 dp line comes to on a small
// window): each still lights a whole row or column of device pixels, straight
// or along a rounded box's straight edges, and a thicker one keeps its width.
TEST_F(RenderTest, ABorderOfAnyWidthLightsWholeDevicePixels) {
    struct Case {
        float left, top, width;
    };
    // Each case in a band of 100 rows of its own.
    const Case cases[] = {{10.4f, 20.3f, 0.73f}, {10.6f, 120.7f, 0.73f}, {10.5f, 220.5f, 0.92f},
                          {10.2f, 320.2f, 0.3f}, {10.7f, 420.4f, 2.2f}};
    for (Case c : cases) {
        auto at = [&](float dy) {
            return "position: absolute; left: " + std::to_string(c.left) + "px; top: " + std::to_string(c.top + dy) +
                   "px; box-sizing: border-box; ";
        };
        const std::string line = std::to_string(c.width) + "px";
        // An underline, and a capsule outlined all round 40 px lower.
        box(document, at(0) + "width: 50.3px; height: 10.6px; border-bottom-width: " + line + "; border-bottom-color: #ffffff;");
        box(document, at(40) + "width: 64.5px; height: 22.6px; border: " + line +
                          " #ff0000; border-radius: 11.3px;");
    }
    render();
    auto image = recorder.rasterise(120, 500);
    // Lit pixels down a column, and along a row.
    auto down = [&](int x, int y0, int y1) {
        int n = 0;
        for (int y = y0; y < y1; ++y) n += image.at(x, y)[3] == 255;
        return n;
    };
    auto along = [&](int y, int x0, int x1) {
        int n = 0;
        for (int x = x0; x < x1; ++x) n += image.at(x, y)[3] == 255;
        return n;
    };
    for (Case c : cases) {
        SCOPED_TRACE(std::to_string(c.left) + "," + std::to_string(c.top) + " width " + std::to_string(c.width));
        const int band = int(c.top) / 100 * 100, expected = std::max(1, int(std::lround(c.width)));
        for (int x : {12, 35, 58}) EXPECT_EQ(down(x, band, band + 35), expected) << "the underline at column " << x;
        // The underline's row is lit all along the box.
        const int underline = int(std::lround(c.top + 10.6f)) - 1;
        EXPECT_GE(along(underline, 0, 120), 49);
        // The capsule's straight top and bottom edges, at several columns.
        const int middle = int(c.top + 40 + 11.3f);
        for (int x : {25, 40, 55}) {
            EXPECT_EQ(down(x, band + 50, middle), expected) << "the capsule's top at column " << x;
            EXPECT_EQ(down(x, middle, band + 100), expected) << "the capsule's bottom at column " << x;
        }
        // Its round ends: across the middle row, a line at each end.
        EXPECT_EQ(along(middle, 0, 40), expected) << "the capsule's left end";
        EXPECT_EQ(along(middle, 40, 120), expected) << "the capsule's right end";
    }
}

TEST_F(RenderTest, TextIsDrawnFromAGlyphAtlasInItsColour) {
    Element* label = box(document, "position: absolute; left: 5px; top: 5px; color: #00ff00;");
    label->SetInnerRML("Hi");
    render();
    ASSERT_EQ(recorder.draws.size(), 1u);
    const auto& d = recorder.draws[0];
    EXPECT_NE(d.texture, 0u);
    EXPECT_EQ(d.vertices.size(), 8u) << "one quad a glyph";
    for (const Vertex& v : d.vertices) EXPECT_EQ(v.colour, (Colourb{0, 255, 0, 255}));
    auto image = recorder.rasterise(60, 40);
    int lit = 0;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 60; ++x)
            if (image.at(x, y)[3] > 128) {
                ++lit;
                EXPECT_TRUE(x >= 5 && x < 5 + 2 * mono_advance() + 1 && y >= 5 && y < 25) << x << "," << y;
                EXPECT_EQ(image.at(x, y)[1], 255);
            }
    EXPECT_GT(lit, 20);
    // Later frames reuse the atlas texture.
    int generated = static_cast<int>(std::count(recorder.calls.begin(), recorder.calls.end(), "generate"));
    EXPECT_EQ(generated, 1);
    render();
    EXPECT_EQ(std::count(recorder.calls.begin(), recorder.calls.end(), "generate"), 0);
}

TEST_F(RenderTest, ColourEmojiKeepTheirOwnColours) {
    Element* label = box(document, "position: absolute; left: 0; top: 0; color: #000000;");
    label->SetInnerRML("\xF0\x9F\x94\xB4");  // U+1F534 large red circle
    render();
    ASSERT_EQ(recorder.draws.size(), 1u);
    EXPECT_EQ(recorder.draws[0].vertices[0].colour, (Colourb{255, 255, 255, 255})) << "untinted";
    auto image = recorder.rasterise(40, 30);
    int red = 0;
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x) {
            auto p = image.at(x, y);
            if (p[3] > 200 && p[0] > 180 && p[1] < 100 && p[2] < 100) ++red;
        }
    EXPECT_GT(red, 30) << "the circle's red pixels";
}

TEST_F(RenderTest, TransformsReachTheRenderInterfaceAndClipToTheTransformedBounds) {
    Element* turned = box(document, "position: absolute; left: 100px; top: 100px; width: 100px; height: 100px;"
                                    " transform: rotate(45deg); overflow: hidden; background-color: #ff0000;");
    box(turned, "height: 10px; background-color: #00ff00;");
    box(document, "position: absolute; left: 0; top: 0; width: 5px; height: 5px; background-color: #0000ff;");
    render();
    std::vector<std::string> expected = {"transform", "draw", "enable", "scissor 79 79 142 142", "draw", "disable",
                                         "transform none", "draw"};
    EXPECT_EQ(recorder.calls, expected);
    auto image = recorder.rasterise(260, 260);
    EXPECT_EQ(image.at(150, 150)[0], 255) << "the centre stays in place";
    EXPECT_EQ(image.at(150, 82)[3], 255) << "the top corner points up";
    EXPECT_EQ(image.at(101, 101)[3], 0) << "the untransformed corner is empty";
}

// A transform taken off and put back before the next frame, its value made
// first as the UI's styles make it, so that it may take the address the
// removed one freed: the box that it moves into a clipping box's sight, from
// a holder out of it, is painted and hit where it went.
TEST_F(RenderTest, ATransformPutBackInOneFrameIsPaintedAndHitWhereItWent) {
    Element* clip = box(document, "position: absolute; left: 0; top: 0; width: 200px; height: 100px; overflow: hidden;");
    Element* holder = box(clip, "position: absolute; left: 0; top: -200px; width: 20px; height: 20px;");
    Element* moving = box(holder, "width: 20px; height: 20px; background-color: #00ff00;");
    moving->SetProperty("transform", "translate(0px, 0px)");
    render();
    ASSERT_EQ(recorder.draws.size(), 0u) << "the holder is out of sight";
    const Property moved(Transform::MakeProperty({Transforms::Translate2D(100, 250)}), Unit::TRANSFORM);
    moving->RemoveProperty(PropertyId::Transform);
    moving->SetProperty(PropertyId::Transform, moved);
    render();
    EXPECT_EQ(recorder.rasterise(200, 100).at(110, 60), (std::array<int, 4>{0, 255, 0, 255})) << "not painted";
    EXPECT_EQ(at(110, 60), moving) << "not hit";
}

TEST_F(RenderTest, TheDebuggerOutlinesTheHoveredElementWithItsTagAndId) {
    Element* target = box(document, "position: absolute; left: 100px; top: 100px; width: 50px; height: 20px;");
    target->SetId("play");
    move(120, 110);
    render();
    EXPECT_TRUE(recorder.draws.empty()) << "no overlay while the debugger is hidden";
    ASSERT_TRUE(Debugger::Initialise(context));
    Debugger::SetVisible(true);
    render();
    auto image = recorder.rasterise(200, 200);
    EXPECT_EQ(image.at(100, 110), (std::array<int, 4>{255, 0, 255, 255})) << "left edge of the outline";
    EXPECT_EQ(image.at(149, 110), (std::array<int, 4>{255, 0, 255, 255})) << "right edge";
    EXPECT_EQ(image.at(120, 110)[3], 0) << "inside stays clear";
    int label = 0;
    for (int y = 70; y < 100; ++y)
        for (int x = 100; x < 200; ++x) label += image.at(x, y)[3] > 0;
    EXPECT_GT(label, 100) << "the label above the box";
    Debugger::Shutdown();
}

TEST_F(RenderTest, AnAtlasPageRemadeDuringAFrameKeepsItsOldTextureUntilTheNextFrame) {
    // The second label adds glyphs to the page the first one drew with.
    box(document, "position: absolute; left: 0; top: 0;")->SetInnerRML("ab");
    box(document, "position: absolute; left: 0; top: 30px;")->SetInnerRML("cd");
    render();
    ASSERT_EQ(recorder.draws.size(), 2u);
    EXPECT_NE(recorder.draws[0].texture, recorder.draws[1].texture);
    EXPECT_TRUE(recorder.released.empty()) << "nothing drawn this frame is released in it";
    TextureHandle old = recorder.draws[0].texture;
    render();
    EXPECT_EQ(recorder.released, std::vector<TextureHandle>{old});
    EXPECT_EQ(recorder.draws[0].texture, recorder.draws[1].texture) << "both from the new page texture";
}

// A long scrolled list draws only what shows in its box; what an entry out
// of view holds still draws where it reaches into view.
TEST_F(RenderTest, AScrolledListDrawsOnlyTheEntriesInItsBox) {
    Element* list = box(document, "position: absolute; left: 0; top: 0; width: 200px; height: 100px; overflow: hidden;");
    for (int i = 0; i < 1000; ++i) {
        Element* row = box(list, "height: 20px; margin-left: 20px; background-color: #ff0000;");
        row->SetInnerRML("Row " + std::to_string(i));
    }
    box(list->GetChild(0), "position: relative; left: -20px; top: 10010px; width: 10px; height: 10px; background-color: #0000ff;");
    context->Update();
    list->SetScrollTop(10000);  // rows 500 to 504 in view
    render();
    EXPECT_LE(recorder.draws.size(), 25u) << "the rows in and near the box, their words and the blue box";
    auto image = recorder.rasterise(200, 100);
    EXPECT_EQ(image.at(190, 50), (std::array<int, 4>{255, 0, 0, 255})) << "a row in view";
    EXPECT_EQ(image.at(5, 35), (std::array<int, 4>{0, 0, 255, 255})) << "the first row's box, moved into view";
}

// A frame of a long scrolled list paints, and a hit test looks into, only
// the entries near the box and the path to them; what comes into view
// without a layout (a transform changed in place, a scroll) is painted and
// hit where it went.
TEST_F(RenderTest, AScrolledListPaintsAndHitTestsOnlyWhatReachesTheBox) {
    Element* list = box(document, "position: absolute; left: 0; top: 0; width: 200px; height: 100px; overflow: hidden;");
    for (int i = 0; i < 1000; ++i) {
        // Each entry a view of a picture box and a text, as a mod entry is.
        Element* view = box(box(list, "width: 100px; height: 20px;"), "height: 20px; background-color: #ff0000;");
        box(view, "width: 10px; height: 10px; background-color: #00ff00;");
        box(view, "margin-left: 20px;")->SetInnerRML("Row " + std::to_string(i));
    }
    Element* first_view = list->GetChild(0)->GetChild(0);
    first_view->SetProperty("transform", "translate(0px, 0px)");
    context->Update();
    list->SetScrollTop(10000);  // rows 500 to 504 in view
    render();
    const uint64_t layouts = document->GetLayoutCount();
    EXPECT_LE(context->GetPaintedElementCount(), 50u) << "the document, the list and the rows in and near it";
    EXPECT_EQ(at(50, 55), list->GetChild(502)->GetChild(0)->GetChild(1)) << "row 502's text";
    EXPECT_LE(context->GetHitTestedElementCount(), 30u);

    struct Case {
        const char* what;
        std::function<void()> change;
        int x, y;          // where the picture box shows in the list
        Element* picture;  // and which one it is
    };
    const Case cases[] = {
        {"a transform changed in place", [&] { first_view->SetProperty("transform", "translate(150px, 10040px)"); },
         155, 45, first_view->GetChild(0)},
        {"a scroll", [&] { list->SetScrollTop(2000); }, 5, 5, list->GetChild(100)->GetChild(0)->GetChild(0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.change();
        render();
        auto image = recorder.rasterise(200, 100);
        EXPECT_EQ(image.at(c.x, c.y), (std::array<int, 4>{0, 255, 0, 255})) << "the picture box in view";
        EXPECT_EQ(at(float(c.x), float(c.y)), c.picture);
        EXPECT_LE(context->GetPaintedElementCount(), 50u);
    }
    EXPECT_EQ(document->GetLayoutCount(), layouts) << "neither change was laid out";
}
