// img and svg elements: the texture cache by source name, release by
// name, and SVG icons rasterised by size and colour.
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "render_fixture.h"

using namespace Rml;
using zrvtest::RenderTest;

namespace {

// Gives each test a new folder for the files it writes, so SVG sources have real paths and tests
// cannot meet each other's files. TearDown deletes the folder with its contents unless
// ZRV_KEEP_SCREENSHOTS is set, to whatever value.
class ImageTest : public RenderTest {
protected:
    void SetUp() override {
        RenderTest::SetUp();
        // An array and not a pointer to a literal, since mkdtemp writes the chosen name over the X
        // characters in place.
        char pattern[] = "/tmp/zrv-image-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
    }
    void TearDown() override {
        RenderTest::TearDown();
        if (std::getenv("ZRV_KEEP_SCREENSHOTS") == nullptr) std::filesystem::remove_all(folder);
    }
    std::string write(const std::string& name, const std::string& text) {
        std::string path = folder + "/" + name;
        // The temporary stream is closed at the end of this statement, so the text is on disk
        // before the path reaches an element.
        std::ofstream(path) << text;
        return path;
    }
    static zrvtest::RecordingRenderer::Texture solid(int w, int h, Colourb c) {
        zrvtest::RecordingRenderer::Texture t{w, h, {}};
        // Four bytes a pixel in the order red, green, blue, alpha: an 8 x 4 picture gives 32
        // pixels and 128 bytes.
        for (int i = 0; i < w * h; ++i) t.rgba.insert(t.rgba.end(), {c.red, c.green, c.blue, c.alpha});
        return t;
    }
    std::string folder;
};

// Left half currentColor, right half red, on a 24 x 24 view box.
constexpr const char* two_halves =
    "<svg xmlns='http://www.w3.org/2000/svg' width='24' height='24' viewBox='0 0 24 24'>"
    "<rect x='0' y='0' width='12' height='24' fill='currentColor'/>"
    "<rect x='12' y='0' width='12' height='24' fill='#ff0000'/></svg>";

}  // namespace

TEST_F(ImageTest, AnImageNameIsLoadedOnceUntilReleasedByName) {
    recorder.images["?/game/x/thumb"] = solid(8, 4, {0, 0, 255, 255});
    Element* img = add(document, "img");
    img->SetAttribute("src", "?/game/x/thumb");
    img->SetAttribute("style", "position: absolute; left: 10px; top: 10px;");
    std::vector<std::string> all_loads;
    for (int frame = 0; frame < 5; ++frame) {
        render();
        // The recorder's list covers the latest frame alone, so the loads of all five are gathered
        // here; a reload in any later frame would show up as a second entry.
        all_loads.insert(all_loads.end(), recorder.loads.begin(), recorder.loads.end());
    }
    EXPECT_EQ(all_loads, std::vector<std::string>{"?/game/x/thumb"});
    EXPECT_EQ(img->GetOffsetWidth(), 8) << "the texture's size without a width";
    EXPECT_EQ(img->GetOffsetHeight(), 4);
    auto image = recorder.rasterise(30, 20);
    // The image covers x 10 to 18 and y 10 to 14, so this pixel is inside it.
    EXPECT_EQ(image.at(12, 12), (std::array<int, 4>{0, 0, 255, 255}));
    // Taken before the release, to check that the handle given back is the very one that was
    // drawn.
    TextureHandle shown = recorder.draws.back().texture;

    EXPECT_TRUE(ReleaseTexture("?/game/x/thumb"));
    EXPECT_EQ(recorder.released, std::vector<TextureHandle>{shown});
    EXPECT_FALSE(ReleaseTexture("?/game/x/thumb")) << "nothing left to release";
    render();
    EXPECT_EQ(recorder.loads, std::vector<std::string>{"?/game/x/thumb"}) << "the next frame loads it again";
}

TEST_F(ImageTest, APathIsResolvedAgainstTheDocumentAndAFailedLoadIsNotRetried) {
    document->SetSourceURL("/ui/menu.rml");
    Element* img = add(document, "img");
    // No picture is registered under the resolved name, so the load fails. The name is resolved
    // from the document's folder: "/ui/menu.rml" and "thumbs/a.png" give "/ui/thumbs/a.png".
    img->SetAttribute("src", "thumbs/a.png");
    img->SetAttribute("style", "width: 10px; height: 10px;");
    render();
    EXPECT_EQ(recorder.loads, std::vector<std::string>{"/ui/thumbs/a.png"});
    render();
    EXPECT_TRUE(recorder.loads.empty()) << "the failure is remembered";
    EXPECT_TRUE(recorder.draws.empty()) << "a failed image draws nothing";
    recorder.clear();
    ReleaseTextures();
    render();
    EXPECT_EQ(recorder.loads, std::vector<std::string>{"/ui/thumbs/a.png"}) << "released failures are tried again";
}

TEST_F(ImageTest, SvgTakesCurrentColorFromColorAndIsTintedByImageColor) {
    Element* icon = add(document, "svg");
    icon->SetAttribute("src", write("halves.svg", two_halves));
    // At 24px one view box unit is one pixel, so the halves meet at x = 12 and the samples at 4
    // and 20 lie well inside each.
    icon->SetAttribute("style", "position: absolute; left: 0; top: 0; width: 24px; height: 24px; color: #00ff00;");
    render();
    auto image = recorder.rasterise(24, 24);
    EXPECT_EQ(image.at(4, 12), (std::array<int, 4>{0, 255, 0, 255}));
    EXPECT_EQ(image.at(20, 12), (std::array<int, 4>{255, 0, 0, 255}));
    auto* svg = dynamic_cast<ElementSvg*>(icon);
    ASSERT_NE(svg, nullptr);
    render();
    EXPECT_EQ(svg->GetRasterCount(), 1) << "unchanged: the raster is kept";

    // The colour is painted into the raster through currentColor, so a change needs a new raster
    // and not just another vertex colour.
    icon->SetProperty("color", "#0000ff");
    render();
    EXPECT_EQ(svg->GetRasterCount(), 2);
    EXPECT_EQ(recorder.rasterise(24, 24).at(4, 12), (std::array<int, 4>{0, 0, 255, 255}));
    EXPECT_EQ(recorder.released.size(), 1u) << "the old raster is released";

    icon->SetProperty("width", "48px");
    // Width and height both change before the next frame, which makes one new raster for the two:
    // the count goes from 2 to 3.
    icon->SetProperty("height", "48px");
    render();
    EXPECT_EQ(svg->GetRasterCount(), 3) << "a new size rasterises again";
    ASSERT_EQ(recorder.draws.size(), 1u);
    EXPECT_EQ(recorder.textures.at(recorder.draws[0].texture).width, 48);

    // The tint travels in the vertex colours. It is expected as written, 0x80 = 128 in each
    // channel; multiplied by its alpha, the colour channels would be about 64.
    icon->SetProperty("image-color", "#80808080");
    render();
    EXPECT_EQ(recorder.draws[0].vertices[0].colour, (Colourb{128, 128, 128, 128}));
}

TEST_F(ImageTest, SvgWithoutASizeTakesTheFilesAndABrokenFileDrawsNothing) {
    Element* icon = add(document, "svg");
    icon->SetAttribute("src", write("halves.svg", two_halves));
    icon->SetAttribute("style", "position: absolute; left: 0; top: 0; width: 48px;");
    // The 24 x 24 file has a ratio of 1, so a width of 48 gives a height of 48. This is asked
    // before any render, so the size must not depend on a frame having been drawn.
    EXPECT_EQ(icon->GetOffsetHeight(), 48) << "the file's ratio";
    Element* broken = add(document, "svg");
    broken->SetAttribute("src", write("broken.svg", "<svg"));
    // The broken and the missing icon both get a real box, so that they draw nothing because of
    // their files and not because they are empty in size.
    broken->SetAttribute("style", "width: 10px; height: 10px;");
    Element* missing = add(document, "svg");
    missing->SetAttribute("src", folder + "/none.svg");
    missing->SetAttribute("style", "width: 10px; height: 10px;");
    render();
    EXPECT_EQ(recorder.draws.size(), 1u) << "only the readable icon";
}

// The whole path at once, written to "zrv-document-drawing.png" in the
// temporary folder for looking at: a rounded button, a label and an icon.
TEST_F(ImageTest, ATestDocumentShowsItsButtonLabelAndIconWhereTheirBoxesAre) {
    std::string icon_path = write("halves.svg", two_halves);
    document->SetInnerRML(
        "<div id='button' style='position: absolute; left: 20px; top: 20px; width: 120px; height: 40px;"
        " background-color: #3050ff; border-radius: 12px;'></div>"
        "<div id='label' style='position: absolute; left: 20px; top: 80px; color: #000000;'>Play</div>"
        "<svg id='icon' src='" + icon_path + "' style='position: absolute; left: 160px; top: 20px;"
        " width: 32px; height: 32px; color: #00ff00;'/>");
    render();
    auto image = recorder.rasterise(220, 120);
    // In the test's own folder, which ZRV_KEEP_SCREENSHOTS keeps for a
    // person to look at.
    std::string png = folder + "/document-drawing.png";
    image.write_png(png);
    RecordProperty("png", png);

    // #3050ff is 48, 80, 255, and the button spans x 20 to 140 and y 20 to 60.
    EXPECT_EQ(image.at(80, 40), (std::array<int, 4>{48, 80, 255, 255})) << "the button's middle";
    // The corner's circle is centred on (32, 32) with radius 12. This pixel's centre is 10.5 away
    // on both axes, about 14.8 in all, so it lies outside.
    EXPECT_EQ(image.at(21, 21)[3], 0) << "outside its rounded corner";
    EXPECT_EQ(image.at(20, 40)[3], 255) << "its straight left edge";
    int label_pixels = 0;
    // Counts pixels more than half opaque over four advances, one for each letter of "Play". The
    // low threshold of 30 keeps the check free of exact glyph shapes.
    for (int y = 80; y < 100; ++y)
        for (int x = 20; x < 20 + 4 * mono_advance(); ++x) label_pixels += image.at(x, y)[3] > 128;
    EXPECT_GT(label_pixels, 30) << "the label's glyphs";
    EXPECT_EQ(image.at(70, 90)[3], 0) << "nothing right of the label";
    // The 24-unit view box is scaled to 32px, so the halves meet 16px in, at x = 176, and the icon
    // ends at x = 192.
    EXPECT_EQ(image.at(165, 36), (std::array<int, 4>{0, 255, 0, 255})) << "the icon's currentColor half";
    EXPECT_EQ(image.at(185, 36), (std::array<int, 4>{255, 0, 0, 255})) << "the icon's red half";
    EXPECT_EQ(image.at(200, 36)[3], 0) << "right of the icon";
}

TEST_F(ImageTest, ReplacingTheRenderInterfaceReleasesWhatWasMadeThroughIt) {
    zrvtest::RecordingRenderer second;
    // Both recorders know the picture, so the load can succeed again after the switch.
    for (auto* r : {&recorder, &second}) r->images["?/mod/pic"] = solid(2, 2, {255, 255, 255, 255});
    Element* img = add(document, "img");
    img->SetAttribute("src", "?/mod/pic");
    // Text is there to make the engine build a glyph atlas page, a texture that belongs to no
    // element's source.
    add(document, "div")->SetInnerRML("text");
    Element* icon = add(document, "svg");
    icon->SetAttribute("src", write("halves.svg", two_halves));
    render();
    ASSERT_EQ(recorder.textures.size(), 3u) << "the image, an atlas page and the icon's raster";
    SetRenderInterface(second.GetAdaptedInterface());
    EXPECT_TRUE(recorder.textures.empty()) << "all three released through the replaced interface";
    context->Render();
    // Three textures but one load: only the img asks for a picture by name, while the atlas page
    // and the SVG raster are generated from pixels.
    EXPECT_EQ(second.loads, std::vector<std::string>{"?/mod/pic"});
    EXPECT_EQ(second.textures.size(), 3u) << "made again through the new one";
    // The fixture's recorder must be back in place before the test ends, because second is a local
    // and is destroyed before TearDown runs.
    SetRenderInterface(recorder.GetAdaptedInterface());
    EXPECT_TRUE(second.textures.empty());
}
