// The UI's render interface drawing on lavapipe: texture handles 0 and 1,
// queued images by name, scissors, blending, the growing vertex buffer and
// texture uploads with padded rows.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "recording_render.h"
#include "render_fixture.h"
#include "stb_image_write.h"
#include "zrvui/render_interface_dlr.h"

namespace {

using ui_test::near;
using ui_test::Rgba;

// Drives the render interface directly, with no UI engine above it, and checks single pixels of a
// small offscreen target. The fixture's frame() puts the test's drawing between the interface's
// start and end; textures are made or loaded by handle before the frame or inside it. The clear is
// blue, so a pixel that nothing touched can be told from one that was drawn. The last test runs
// the same class on a recording device and checks the logged calls instead of pixels.
constexpr rhi::RenderColor blue_clear{0.0f, 0.0f, 1.0f, 1.0f};

// A quad of one colour from (x0, y0) to (x1, y1), texture coordinates 0..1.
struct Quad {
    std::vector<Rml::Vertex> vertices;
    // Two triangles that share the diagonal from the top left corner to the bottom right.
    std::vector<int> indices{0, 1, 2, 0, 2, 3};
    Quad(float x0, float y0, float x1, float y1, Rml::Colourb colour) {
        vertices = {{{x0, y0}, colour, {0, 0}}, {{x1, y0}, colour, {1, 0}}, {{x1, y1}, colour, {1, 1}},
                    {{x0, y1}, colour, {0, 1}}};
    }
    // The interface gets plain pointers into this quad, which in the tests is mostly a temporary,
    // gone before the frame is submitted.
    void draw(zrvui::RmlRenderInterface_DLR_impl* ri, Rml::TextureHandle texture, Rml::Vector2f translation = {0, 0}) {
        ri->RenderGeometry(vertices.data(), int(vertices.size()), indices.data(), int(indices.size()), texture,
                           translation);
    }
};

std::vector<uint8_t> png_of(int width, int height, const std::vector<uint8_t>& rgba) {
    std::vector<uint8_t> out;
    // The writer hands over its output through a callback, possibly in pieces, so each piece is
    // appended. The lambda can't capture and gets the vector through the context pointer.
    stbi_write_png_to_func(
        [](void* context, void* data, int size) {
            auto* bytes = static_cast<std::vector<uint8_t>*>(context);
            bytes->insert(bytes->end(), static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
        },
        &out, width, height, 4, rgba.data(), width * 4);
    return out;
}

class RenderInterfaceTest : public rhi_test::VulkanTest {
protected:
    void SetUp() override {
        VulkanTest::SetUp();
        if (HasFatalFailure()) return;
        owner = std::make_unique<zrvui::RmlRenderInterface_DLR>();
        owner->init(renderInterface.get(), device.get());
        target = std::make_unique<ui_test::OffscreenTarget>(device.get(), 128, 96);
    }
    void TearDown() override {
        // Both hold objects of the device, which the base class takes down afterwards.
        target.reset();
        owner.reset();
        VulkanTest::TearDown();
    }
    zrvui::RmlRenderInterface_DLR_impl* ri() { return owner->get_impl(); }
    // Geometry may be drawn only between start and end: start supplies the command list and the
    // size, end the framebuffer to finish into.
    void frame(const std::function<void()>& draw, rhi::RenderColor clear = blue_clear) {
        target->frame(clear, [&](rhi::RenderCommandList* list, rhi::RenderFramebuffer* framebuffer) {
            owner->start(list, target->width, target->height);
            draw();
            owner->end(list, framebuffer);
        });
    }

    std::unique_ptr<zrvui::RmlRenderInterface_DLR> owner;
    std::unique_ptr<ui_test::OffscreenTarget> target;
};

TEST_F(RenderInterfaceTest, HandleZeroDrawsVertexColoursAndHandleOneNothing) {
    // With one sample a pixel the edges are hard, so the exact positions below hold.
    ASSERT_EQ(ri()->sample_count(), 1u) << "lavapipe offers no 8 samples";
    EXPECT_NE(owner->get_rml_interface(), nullptr);
    frame([&] {
        Quad(0, 0, 32, 32, {255, 0, 0, 255}).draw(ri(), 0);
        Quad(32, 0, 64, 32, {0, 255, 0, 255}).draw(ri(), 1);
        // The translation moves the geometry.
        Quad(0, 0, 16, 16, {255, 255, 0, 255}).draw(ri(), 0, {80, 40});
    });
    EXPECT_TRUE(near(target->at(10, 10), {255, 0, 0, 255}));
    EXPECT_TRUE(near(target->at(40, 10), {0, 0, 255, 255}));
    // The quad covers 0 to 16 both ways and moves to x 80 to 96, y 40 to 56; this is its middle.
    EXPECT_TRUE(near(target->at(88, 48), {255, 255, 0, 255}));
    // Where the quad would lie if the horizontal part of the translation were lost.
    EXPECT_TRUE(near(target->at(8, 48), {0, 0, 255, 255}));
    // Pixel (0, 0) is the top left corner.
    EXPECT_TRUE(near(target->at(0, 0), {255, 0, 0, 255}));
    // An upside-down image would show the red quad here.
    EXPECT_TRUE(near(target->at(0, 95), {0, 0, 255, 255}));
    EXPECT_EQ(ri()->texture_count(), 2u);
}

TEST_F(RenderInterfaceTest, ImagesByName) {
    // A value that the call has to overwrite, so the check on the handle can't pass by chance.
    Rml::TextureHandle handle = 99;
    Rml::Vector2i size{0, 0};
    // Never queued: the transparent placeholder.
    ASSERT_TRUE(ri()->LoadTexture(handle, size, "thumb"));
    EXPECT_EQ(handle, 1u);
    EXPECT_EQ(size, Rml::Vector2i(1, 1));

    // The first bytes queued under a name stay.
    std::vector<uint8_t> green;
    for (int i = 0; i < 4; i++) green.insert(green.end(), {0, 255, 0, 255});
    owner->queue_image_from_bytes_rgba32("thumb", green, 2, 2);
    // Transparent black under the same name; the green read back below proves that it was dropped.
    owner->queue_image_from_bytes_rgba32("thumb", std::vector<uint8_t>(2 * 2 * 4, 0), 2, 2);
    // Released placeholder, then the name again: the queued image.
    ri()->ReleaseTexture(handle);
    ASSERT_TRUE(ri()->LoadTexture(handle, size, "thumb"));
    // Handles 0 and 1 have fixed meanings, so real textures begin at 2.
    EXPECT_GE(handle, 2u);
    EXPECT_EQ(size, Rml::Vector2i(2, 2));
    const Rml::TextureHandle raw = handle;

    std::vector<uint8_t> red;
    for (int i = 0; i < 9; i++) red.insert(red.end(), {255, 0, 0, 255});
    owner->queue_image_from_bytes_file("file", png_of(3, 3, red));
    ASSERT_TRUE(ri()->LoadTexture(handle, size, "file"));
    EXPECT_EQ(handle, raw + 1);
    EXPECT_EQ(size, Rml::Vector2i(3, 3));
    const Rml::TextureHandle png = handle;

    // White vertices leave the texture's colours as they are.
    frame([&] {
        Quad(0, 0, 32, 32, {255, 255, 255, 255}).draw(ri(), raw);
        Quad(32, 0, 64, 32, {255, 255, 255, 255}).draw(ri(), png);
    });
    EXPECT_TRUE(near(target->at(16, 16), {0, 255, 0, 255}));
    EXPECT_TRUE(near(target->at(48, 16), {255, 0, 0, 255}));

    // Refused: bytes of no known file, a short pixel vector, an unknown kind.
    handle = 77;
    // Queuing reports nothing; a bad image shows only when its name is loaded.
    owner->queue_image_from_bytes_file("junk", {1, 2, 3, 4, 5, 6, 7, 8});
    EXPECT_FALSE(ri()->LoadTexture(handle, size, "junk"));
    // 4 x 4 pixels need 64 bytes and this has 63.
    owner->queue_image_from_bytes_rgba32("short", std::vector<uint8_t>(4 * 4 * 4 - 1, 0), 4, 4);
    EXPECT_FALSE(ri()->LoadTexture(handle, size, "short"));
    // The size and the four bytes agree, so the kind alone is the reason for the refusal.
    zrvui::ImageFromBytes odd{2, 1, 1, "odd", {0, 0, 0, 0}};
    ri()->queue_image(std::move(odd));
    EXPECT_FALSE(ri()->LoadTexture(handle, size, "odd"));
    // None of the three failed loads touched the caller's handle.
    EXPECT_EQ(handle, 77u);
}

TEST_F(RenderInterfaceTest, ScissorClipsToItsRectangle) {
    frame([&] {
        // Position, then size: the region covers x 10 to 109 and y 20 to 69.
        ri()->SetScissorRegion(10, 20, 100, 50);
        ri()->EnableScissorRegion(true);
        Quad(0, 0, 128, 96, {255, 255, 255, 255}).draw(ri(), 0);
        ri()->EnableScissorRegion(false);
        // Lies wholly below the region's rows, so it shows only if clipping is really off.
        Quad(0, 90, 128, 96, {255, 0, 0, 255}).draw(ri(), 0);
    });
    const Rgba white{255, 255, 255, 255}, bg{0, 0, 255, 255};
    EXPECT_TRUE(near(target->at(10, 20), white));
    EXPECT_TRUE(near(target->at(109, 69), white));
    // This and the next three checks step one pixel over the left, top, right and bottom edge.
    EXPECT_TRUE(near(target->at(9, 20), bg));
    EXPECT_TRUE(near(target->at(10, 19), bg));
    EXPECT_TRUE(near(target->at(110, 69), bg));
    EXPECT_TRUE(near(target->at(109, 70), bg));
    // Disabled again: the whole target.
    EXPECT_TRUE(near(target->at(0, 92), {255, 0, 0, 255}));
    EXPECT_TRUE(near(target->at(127, 95), {255, 0, 0, 255}));
}

TEST_F(RenderInterfaceTest, TranslucentQuadsBlendOverTheImage) {
    // (200, 100, 50, 255) texture times the vertex colour.
    const uint8_t texel[4] = {200, 100, 50, 255};
    Rml::TextureHandle texture = 0;
    ASSERT_TRUE(ri()->GenerateTexture(texture, texel, {1, 1}));
    frame(
        [&] {
            Quad(0, 0, 64, 64, {255, 0, 0, 128}).draw(ri(), 0);
            // Overlaps the first quad from 32 to 64 both ways, so the order of drawing matters
            // there.
            Quad(32, 32, 96, 96, {0, 255, 0, 64}).draw(ri(), 0);
            Quad(100, 0, 128, 32, {255, 255, 255, 128}).draw(ri(), texture);
        },
        {0.0f, 0.0f, 1.0f, 1.0f});
    // Colour is weighted by the source's alpha; the alpha channel adds up as a + dst * (1 - a), so
    // over an opaque image it stays 1.
    auto blend = [](std::array<double, 4> dst, std::array<double, 4> src) {
        const double a = src[3];
        return std::array<double, 4>{src[0] * a + dst[0] * (1 - a), src[1] * a + dst[1] * (1 - a),
                                     src[2] * a + dst[2] * (1 - a), a + dst[3] * (1 - a)};
    };
    auto rgba = [](std::array<double, 4> c) {
        return Rgba{int(c[0] * 255 + 0.5), int(c[1] * 255 + 0.5), int(c[2] * 255 + 0.5), int(c[3] * 255 + 0.5)};
    };
    const std::array<double, 4> bg{0, 0, 1, 1};
    // Half red over blue: (128, 0, 127) in bytes.
    const auto red = blend(bg, {1, 0, 0, 128 / 255.0});
    // Uses the red result as its background, as the second draw does: about (96, 64, 95).
    const auto both = blend(red, {0, 1, 0, 64 / 255.0});
    const auto green = blend(bg, {0, 1, 0, 64 / 255.0});
    // The texel's alpha of 255 times the vertex's 128 leaves 128, which gives about (100, 50,
    // 152).
    const auto textured = blend(bg, {200 / 255.0, 100 / 255.0, 50 / 255.0, 128 / 255.0});
    EXPECT_TRUE(near(target->at(10, 10), rgba(red)));
    EXPECT_TRUE(near(target->at(48, 48), rgba(both)));
    EXPECT_TRUE(near(target->at(80, 80), rgba(green)));
    EXPECT_TRUE(near(target->at(110, 10), rgba(textured)));
}

TEST_F(RenderInterfaceTest, VertexBufferGrowsWithinAFrame) {
    EXPECT_EQ(ri()->vertex_buffer().capacity, 10240u);
    // 600 vertices (12000 bytes), of which the first four make a quad.
    Quad big(64, 0, 128, 48, {0, 255, 0, 255});
    // The indices still name just the first four vertices; the other 596 take up room without
    // being drawn.
    big.vertices.resize(600, big.vertices[0]);
    frame([&] {
        Quad(0, 0, 32, 32, {255, 0, 0, 255}).draw(ri(), 0);
        big.draw(ri(), 0);
    });
    // The first quad used 4 * 20 = 80 bytes, and 12080 don't fit in 10240. The new capacity is
    // half as much again as the need: 18120.
    EXPECT_EQ(ri()->vertex_buffer().capacity, (80u + 12000u) * 3 / 2);
    // The causing draw starts the new buffer.
    EXPECT_EQ(ri()->vertex_buffer().used, 12000u);
    // The red quad's draw still reads the old buffer, so it has to outlive this frame.
    EXPECT_EQ(ri()->retired_buffer_count(), 1u);
    EXPECT_TRUE(near(target->at(10, 10), {255, 0, 0, 255}));
    EXPECT_TRUE(near(target->at(100, 20), {0, 255, 0, 255}));
    // An empty frame is enough to let the old buffer go.
    frame([] {});
    EXPECT_EQ(ri()->retired_buffer_count(), 0u);
}

TEST_F(RenderInterfaceTest, PaddedRowsUploadEveryTexel) {
    // 3 x 2 texels, each its own colour, drawn texel for pixel.
    std::vector<uint8_t> texels;
    // Red rises and green falls by 40 a texel, from (0, 255) to (200, 55), so a texel in the wrong
    // place shows.
    for (int i = 0; i < 6; i++) texels.insert(texels.end(), {uint8_t(40 * i), uint8_t(255 - 40 * i), 7, 255});
    Rml::TextureHandle generated = 0;
    ASSERT_TRUE(ri()->GenerateTexture(generated, texels.data(), {3, 2}));
    owner->queue_image_from_bytes_rgba32("pixels", texels, 3, 2);
    Rml::TextureHandle loaded = 0;
    Rml::Vector2i size;
    ASSERT_TRUE(ri()->LoadTexture(loaded, size, "pixels"));
    // A zero size gives handle 0.
    Rml::TextureHandle none = 5;
    // The call succeeds although there is nothing to upload; the 5 above has to be replaced.
    EXPECT_TRUE(ri()->GenerateTexture(none, texels.data(), {0, 5}));
    EXPECT_EQ(none, 0u);
    frame([&] {
        // The quad is as large as the texture, so every pixel centre meets one texel's centre.
        Quad(0, 0, 3, 2, {255, 255, 255, 255}).draw(ri(), generated);
        Quad(10, 0, 13, 2, {255, 255, 255, 255}).draw(ri(), loaded);
    });
    for (int i = 0; i < 6; i++) {
        const Rgba want{40 * i, 255 - 40 * i, 7, 255};
        // Texels run along the rows: number 4 is at x 1, y 1. A wrong row distance in the upload
        // would spoil the second row.
        EXPECT_TRUE(near(target->at(i % 3, i / 3), want)) << "generated texel " << i;
        EXPECT_TRUE(near(target->at(10 + i % 3, i / 3), want)) << "loaded texel " << i;
    }
}

TEST_F(RenderInterfaceTest, ImagesFromAnotherThreadLoadOnceEach) {
    constexpr int count = 24;
    std::atomic<bool> done{false};
    std::thread producer([&] {
        for (int i = 0; i < count; i++) {
            // Red tells the images apart: 10 * i reaches 230 at the last one and still fits in a
            // byte.
            std::vector<uint8_t> pixel{uint8_t(10 * i), 0, 255, 255};
            const std::string name = "image" + std::to_string(i);
            // Alternates between raw pixels and PNG files, so both ways in are used from the other
            // thread.
            if (i % 2 == 0) {
                owner->queue_image_from_bytes_rgba32(name, pixel, 1, 1);
            } else {
                owner->queue_image_from_bytes_file(name, png_of(1, 1, pixel));
            }
        }
        done = true;
    });
    // Handle 1 is the placeholder, so here it means that the image hasn't come yet.
    std::vector<Rml::TextureHandle> handles(count, 1);
    bool all = false;
    for (int f = 0; f < 1000 && !all; f++) {
        // Read before the frame: if the producer had finished by then, this frame must find every
        // image, and a missing one ends the loop as a failure.
        const bool finished = done.load();
        frame([&] {
            all = true;
            for (int i = 0; i < count; i++) {
                if (handles[i] == 1) {
                    Rml::Vector2i size;
                    ASSERT_TRUE(ri()->LoadTexture(handles[i], size, "image" + std::to_string(i)));
                }
                all = all && handles[i] != 1;
                // Images that came earlier are drawn again each time, because every frame starts
                // from a clear and the last one is checked.
                if (handles[i] != 1) Quad(float(i * 4), 0, float(i * 4 + 4), 4, {255, 255, 255, 255}).draw(ri(), handles[i]);
            }
        });
        if (finished && !all) break;
    }
    // Joined before the assertion, which may return from the test; destroying a joinable thread
    // would end the program.
    producer.join();
    ASSERT_TRUE(all);
    // Sorting brings equal handles together, where std::unique can find them.
    std::sort(handles.begin(), handles.end());
    EXPECT_EQ(std::unique(handles.begin(), handles.end()), handles.end()) << "one handle per name";
    for (int i = 0; i < count; i++) EXPECT_TRUE(near(target->at(i * 4 + 1, 1), {10 * i, 0, 255, 255})) << i;
}

TEST_F(RenderInterfaceTest, ReleaseWaitsForTheNextFrame) {
    const uint8_t texel[4] = {255, 0, 255, 255};
    Rml::TextureHandle texture = 0;
    ASSERT_TRUE(ri()->GenerateTexture(texture, texel, {1, 1}));
    frame([&] {
        Quad(0, 0, 16, 16, {255, 255, 255, 255}).draw(ri(), texture);
        // Released by another thread while the frame still uses it.
        std::thread([&] { ri()->ReleaseTexture(texture); }).join();
        // The released handle has to keep drawing until this frame is over.
        Quad(16, 0, 32, 16, {255, 255, 255, 255}).draw(ri(), texture);
        // Releasing the two fixed handles, or one that was never given out, must do no harm.
        ri()->ReleaseTexture(0);
        ri()->ReleaseTexture(1);
        ri()->ReleaseTexture(12345);
    });
    EXPECT_TRUE(near(target->at(20, 8), {255, 0, 255, 255}));
    // The generated texture, still held after its release. Handles 0 and 1 weren't drawn in this
    // test and don't count.
    EXPECT_EQ(ri()->texture_count(), 1u);
    frame([] {});
    EXPECT_EQ(ri()->texture_count(), 0u);
}

// The eight-sample path against the recording fake: the UI draws into its
// own target, resolved and composited with one full-screen triangle.
struct RecordingInterface : rhi::RenderInterface {
    rhi::RenderInterfaceCapabilities capabilities;
    std::vector<std::string> names;
    RecordingInterface() { capabilities.shaderFormat = rhi::RenderShaderFormat::SPIRV; }
    // Not needed, since init is given the recording device directly.
    std::unique_ptr<rhi::RenderDevice> createDevice(const std::string&) override { return nullptr; }
    const std::vector<std::string>& getDeviceNames() const override { return names; }
    const rhi::RenderInterfaceCapabilities& getCapabilities() const override { return capabilities; }
};

TEST(RenderInterfaceMultisampleTest, EightSamplesResolveAndComposite) {
    RecordingInterface gpu;
    rhi_test::RecordingDevice fake;
    fake.sampleCounts = rhi::RenderSampleCount::COUNT_1 | rhi::RenderSampleCount::COUNT_4 | rhi::RenderSampleCount::COUNT_8;
    zrvui::RmlRenderInterface_DLR owner;
    owner.init(&gpu, &fake);
    ASSERT_EQ(owner.get_impl()->sample_count(), 8u);
    EXPECT_EQ(fake.log.count("RenderDevice::createGraphicsPipeline"), 2u);
    // Logs into the device's log, so the calls of both can be counted in one place.
    rhi_test::RecordingCommandList list(&fake.log);
    rhi_test::RecordingFramebuffer presented;
    // Draws nothing in between, so the logged calls belong to the eight-sample path itself.
    auto frame = [&](uint32_t w, uint32_t h) {
        owner.start(&list, w, h);
        owner.end(&list, &presented);
    };
    // Drops the calls that init made.
    fake.log.clear();
    frame(64, 32);
    // The resolve needs a multisampled source and a single-sample destination; just one of them
    // gets a framebuffer.
    EXPECT_EQ(fake.log.count("RenderDevice::createTexture"), 2u);
    EXPECT_EQ(fake.log.count("RenderDevice::createFramebuffer"), 1u);
    EXPECT_EQ(fake.log.count("RenderCommandList::clearColor"), 1u);
    EXPECT_EQ(fake.log.count("RenderCommandList::resolveTexture"), 1u);
    const auto draws = fake.log.named("RenderCommandList::drawInstanced");
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].args[1], 3u);
    const auto bound = fake.log.named("RenderCommandList::setFramebuffer");
    ASSERT_EQ(bound.size(), 2u);
    // The first binding is the UI's own target; the composite then goes to the framebuffer passed
    // to end.
    EXPECT_EQ(bound[1].args[1], rhi_test::ptr(&presented));
    // Same size: the target stays; a new size rebuilds it.
    fake.log.clear();
    frame(64, 32);
    EXPECT_EQ(fake.log.count("RenderDevice::createTexture"), 0u);
    // A change in the width alone is enough.
    frame(80, 32);
    EXPECT_EQ(fake.log.count("RenderDevice::createTexture"), 2u);

    // A 3 x 2 image goes through an upload buffer of rows 256 bytes apart.
    fake.log.clear();
    const uint8_t texels[24] = {};
    Rml::TextureHandle handle = 0;
    ASSERT_TRUE(owner.get_impl()->GenerateTexture(handle, texels, {3, 2}));
    const auto buffers = fake.log.named("RenderDevice::createBuffer");
    ASSERT_EQ(buffers.size(), 1u);
    // Three texels are 12 bytes, padded to 256 a row; two rows make 512, and half as much again
    // gives 768.
    EXPECT_EQ(buffers[0].args[0], 2u * 256u * 3u / 2u);
}

}  // namespace
