#include "layout_fixture.h"
#include "rml/core.h"

using namespace Rml;
using zrvtest::LayoutTest;

namespace {

// Records what the engine draws, in order.
class RecordingRenderer : public RenderInterfaceCompatibility {
public:
    struct Draw {
        std::vector<Vertex> vertices;
        std::vector<int> indices;
        Vector2f translation;
    };
    std::vector<Draw> draws;
    std::vector<std::string> calls;

    void RenderGeometry(Vertex* v, int nv, int* idx, int ni, TextureHandle, const Vector2f& t) override {
        draws.push_back({{v, v + nv}, {idx, idx + ni}, t});
        calls.push_back("draw");
    }
    void EnableScissorRegion(bool enable) override { calls.push_back(enable ? "enable" : "disable"); }
    void SetScissorRegion(int x, int y, int w, int h) override {
        calls.push_back("scissor " + std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(w) + " " +
                        std::to_string(h));
    }
    bool LoadTexture(TextureHandle&, Vector2i&, const String&) override { return false; }
    bool GenerateTexture(TextureHandle&, const byte*, const Vector2i&) override { return false; }
    void ReleaseTexture(TextureHandle) override {}
    void SetTransform(const float*) override {}
};

class RenderTest : public LayoutTest {
protected:
    void SetUp() override {
        LayoutTest::SetUp();
        SetRenderInterface(recorder.GetAdaptedInterface());
    }
    void TearDown() override {
        SetRenderInterface(nullptr);
        LayoutTest::TearDown();
    }
    void render() {
        recorder.draws.clear();
        recorder.calls.clear();
        context->Render();
    }
    RecordingRenderer recorder;
};

}  // namespace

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
