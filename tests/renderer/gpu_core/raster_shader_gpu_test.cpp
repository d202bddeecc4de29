// Raster programs on lavapipe with the validation layer: pixels of the
// ubershader against values worked out from the rules, specialised shaders
// against the ubershader, post-blend noise, and the shader cache.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <thread>

#include "raster_fixture.h"

namespace {

using namespace raster_test;
using DLR::RenderFlags::rect;
using DLR::RenderFlags::smoothShade;
using DLR::RenderFlags::usesTexel0;
using DLR::RenderFlags::usesTexel1;

// Selectors of one combiner cycle: colour A, B, C, D and alpha A, B, C, D.
struct Cycle {
    uint32_t a, b, c, d, aa, ab, ac, ad;
};
// Colour D and alpha D alone ((0 - 0) x 0 + D).
constexpr Cycle passD(uint32_t d, uint32_t ad) {
    return {15, 15, 31, d, 7, 7, 7, ad};
}

void setCombiner(DLR::ShaderDescription &s, Cycle first, Cycle second) {
    s.ccL = (first.a << 20) | (first.c << 15) | (first.aa << 12) | (first.ac << 9) | (second.a << 5) | second.c;
    s.ccH = (first.b << 28) | (second.b << 24) | (second.aa << 21) | (second.ac << 18) | (first.d << 15) |
            (first.ab << 12) | (first.ad << 9) | (second.d << 6) | (second.ab << 3) | second.ad;
}

constexpr uint32_t CombinedSel = 0, Texel0Sel = 1, Texel1Sel = 2, PrimSel = 3, ShadeSel = 4, ZeroD = 7;
constexpr uint32_t TwoCycle = 1u << 20, Copy = 2u << 20, Fill = 3u << 20;

// A draw of one cycle whose colour and alpha are D of the second cycle.
Draw basicDraw(uint32_t colorD, uint32_t alphaD, uint32_t flags = smoothShade) {
    Draw d;
    setCombiner(d.description, passD(0, 0), passD(colorD, alphaD));
    d.description.flags = flags;
    d.vertices = quad(0.5f, (flags & rect) != 0, {0.25f, 0.5f, 0.75f, 1.0f});
    d.rdp.primColor = {0.2f, 0.4f, 0.6f, 0.8f};
    return d;
}

// A 1 x 1 tile reading texel (0, 0) of its texture slot.
void addTile(Draw &d, uint32_t slot) {
    DLR::RDPTile tile;
    tile.shifts = tile.shiftt = 1.0f;
    DLR::GPUTile gpu;
    gpu.ulScale[0] = gpu.ulScale[1] = 1.0f;
    gpu.tcScale[0] = gpu.tcScale[1] = 1.0f;
    gpu.texelMask[0] = gpu.texelMask[1] = 0xFFFFFFFFu;
    gpu.textureIndex = slot;
    gpu.textureDimensions[0] = gpu.textureDimensions[1] = gpu.textureDimensions[2] = 1.0f;
    d.tiles.push_back(tile);
    d.gpuTiles.push_back(gpu);
    d.indices.rdpTileCount = uint32_t(d.tiles.size());
}

std::array<int, 4> pixel(const std::vector<uint32_t> &image, uint32_t x = 1, uint32_t y = 1) {
    return channels(image[y * Size + x]);
}

using RasterShaderTest = RasterTest;

// A one-cycle combiner that selects combined reads (0, 0, 0, 0).
TEST_F(RasterShaderTest, OneCycleCombinedIsZero) {
    Draw d = basicDraw(CombinedSel, CombinedSel);
    EXPECT_EQ(pixel(draw(d, uberPipeline(d.description))), (std::array<int, 4>{0, 0, 0, 7}));
    // The same draw selecting shade shows the vertex colour.
    d = basicDraw(ShadeSel, ShadeSel);
    EXPECT_EQ(pixel(draw(d, uberPipeline(d.description))), (std::array<int, 4>{64, 128, 191, 7}));
}

// In two-cycle mode the second cycle's texel 0 selector reads the texel 1
// sample and its texel 1 selector the texel 0 sample.
TEST_F(RasterShaderTest, TwoCycleSwapsTheTexels) {
    for (const auto &[selector, expected] :
         {std::pair{Texel0Sel, std::array<int, 4>{0, 255, 0, 7}}, std::pair{Texel1Sel, std::array<int, 4>{255, 0, 0, 7}}}) {
        Draw d;
        setCombiner(d.description, passD(Texel0Sel, Texel0Sel), passD(selector, selector));
        d.description.omH = TwoCycle;
        d.description.flags = smoothShade | usesTexel0 | usesTexel1;
        d.vertices = quad(0.5f, false);
        d.textureTexels = {0xFF0000FFu, 0xFF00FF00u};  // red, green
        addTile(d, 0);
        addTile(d, 1);
        EXPECT_EQ(pixel(draw(d, uberPipeline(d.description))), expected) << selector;
    }
}

// Coverage times alpha: an alpha below 1/8 discards the pixel.
TEST_F(RasterShaderTest, CoverageTimesAlphaDiscardsBelowOneStep) {
    for (const auto &[alpha, drawn] : {std::pair{0.1f, false}, std::pair{0.2f, true}}) {
        Draw d = basicDraw(ShadeSel, PrimSel);
        d.description.omL = 1u << 12;
        d.rdp.primColor.w = alpha;
        d.clearColor = 0x11223344u;
        const auto found = pixel(draw(d, uberPipeline(d.description)));
        if (drawn) {
            EXPECT_EQ(found[0], 64) << alpha;
            EXPECT_EQ(found[3], 2) << "8 x 0.2 / 255 is 1.6 steps";
        } else {
            EXPECT_EQ(found, channels(0x11223344u)) << alpha;
        }
    }
}

// Coverage destination full writes 7/255 whatever the coverage; save adds 0.
TEST_F(RasterShaderTest, CoverageDestinations) {
    Draw d = basicDraw(ShadeSel, ShadeSel);
    d.description.omL = 2u << 8;
    d.clearColor = 0x40000000u;
    EXPECT_EQ(pixel(draw(d, uberPipeline(d.description)))[3], 7);
    d.description.omL = 3u << 8;
    EXPECT_EQ(pixel(draw(d, uberPipeline(d.description)))[3], 0x40);
}

// A triangle pixel at depth 0.999 with the interpolated depth source is past
// the clip limit 511/512; a rectangle at the same depth is drawn.
TEST_F(RasterShaderTest, DepthClipOfTrianglesAndRectangles) {
    Draw triangle = basicDraw(ShadeSel, ShadeSel);
    triangle.vertices = quad(0.999f, false, {0.25f, 0.5f, 0.75f, 1.0f});
    EXPECT_EQ(pixel(draw(triangle, uberPipeline(triangle.description))), channels(0xFFFFFFFFu));
    Draw rectangle = basicDraw(ShadeSel, ShadeSel, smoothShade | rect);
    rectangle.vertices = quad(0.999f, true, {0.25f, 0.5f, 0.75f, 1.0f});
    EXPECT_EQ(pixel(draw(rectangle, uberPipeline(rectangle.description))), (std::array<int, 4>{64, 128, 191, 7}));
}

// A 4-bit palette texel with palette 3 and value 5 reads the entry at bytes
// 0x800 + 384 + 40 and + 41 of texture memory.
TEST_F(RasterShaderTest, PaletteTexelFromTextureMemory) {
    Draw d = basicDraw(Texel0Sel, Texel0Sel, smoothShade | usesTexel0 | DLR::RenderFlags::tmemOverflow);
    d.description.omH = 2u << 14;  // RGBA16 palette
    addTile(d, 0);
    d.tiles[0].fmt = 2;
    d.tiles[0].siz = 0;
    d.tiles[0].palette = 3;
    d.tiles[0].stride = 8;
    d.gpuTiles[0].flags = 8;  // decoded from texture memory
    d.tmem.assign(4096, 0);
    d.tmem[0] = 0x50;
    d.tmem[0x800 + 384 + 40] = 0xF8;  // red 31, alpha 1
    d.tmem[0x800 + 384 + 41] = 0x01;
    EXPECT_EQ(pixel(draw(d, uberPipeline(d.description))), (std::array<int, 4>{255, 0, 0, 7}));
}

// A draw with highlightColor 0xFF000080 comes out about half red.
TEST_F(RasterShaderTest, HighlightMixesInItsColour) {
    Draw d = basicDraw(ZeroD, ShadeSel);
    d.indices.highlightColor = 0xFF000080u;
    const auto found = pixel(draw(d, uberPipeline(d.description)));
    EXPECT_NEAR(found[0], 128, 1);
    EXPECT_EQ(found[1], 0);
    EXPECT_EQ(found[2], 0);
}

// Post-blend noise: over black at strength 1 the add pipeline gives the
// generator's values less 3.5/255; add then subtract leaves the image within
// 3.5/255 of where it started.
uint32_t teaSeed(uint32_t a, uint32_t b) {
    uint32_t sum = 0;
    for (int i = 0; i < 16; i++) {
        sum += 0x9E3779B9u;
        a += ((b << 4) + 0xA341316Cu) ^ (b + sum) ^ ((b >> 5) + 0xC8013EA4u);
        b += ((a << 4) + 0xAD90777Du) ^ (a + sum) ^ ((a >> 5) + 0x7E95761Eu);
    }
    return a;
}

TEST_F(RasterShaderTest, PostBlendNoiseFollowsTheRecipe) {
    Draw d = basicDraw(ShadeSel, ShadeSel, smoothShade | rect);
    d.vertices = quad(0.5f, true);
    d.frame.frameCount = 77;
    d.frame.ditherNoiseStrength = 1.0f;
    d.clearColor = 0xFF000000u;
    const uint32_t renderIndex = 2;
    d.renderIndex = renderIndex;
    const std::vector<uint32_t> added = draw(d, uber()->postBlendNoiseAddPipeline.get());
    for (uint32_t y = 0; y < Size; y++) {
        for (uint32_t x = 0; x < Size; x++) {
            uint32_t state = teaSeed(d.frame.frameCount, renderIndex * (y * 65536 + x));
            const auto found = channels(added[y * Size + x]);
            for (int c = 0; c < 3; c++) {
                state = state * 1664525u + 1013904223u;
                const float value = float(state & 0xFFFFFF) / 16777216.0f * (7.0f / 255.0f);
                const float expected = std::max(value - 3.5f / 255.0f, 0.0f) * 255.0f;
                EXPECT_NEAR(found[c], expected, 1.0) << x << ", " << y << " channel " << c;
            }
            EXPECT_EQ(found[3], 255) << "the stored alpha stays";
        }
    }
    d.clearColor = 0xFF808080u;
    const std::vector<uint32_t> both = draw(d, uber()->postBlendNoiseAddPipeline.get(),
                                            {{uber()->postBlendNoiseSubtractPipeline.get(), renderIndex}});
    for (uint32_t texel : both) {
        for (int c = 0; c < 3; c++) {
            EXPECT_NEAR(channels(texel)[c], 0x80, 3.5 + 1.0);
        }
    }
}

// Specialised shaders draw what the ubershader draws, over a table of
// descriptions: every cycle type, each blender class, textured or not,
// smooth or flat.
TEST_F(RasterShaderTest, SpecializedMatchesTheUbershader) {
    auto blender1 = [](uint32_t p, uint32_t a, uint32_t m, uint32_t b) {
        return (p << 30) | (a << 26) | (m << 22) | (b << 18);
    };
    auto blender2 = [](uint32_t p, uint32_t a, uint32_t m, uint32_t b) {
        return (p << 28) | (a << 24) | (m << 20) | (b << 16);
    };
    const uint32_t force = 1u << 14, tex0 = usesTexel0, tex1 = usesTexel1;
    struct Case {
        const char *name;
        Cycle first, second;
        uint32_t omL, omH, flags;
    };
    const Cycle texTimesShade = {Texel0Sel, 15, ShadeSel, ZeroD, Texel0Sel, 7, ShadeSel, 7};
    const Case cases[] = {
        {"one cycle shade, flat", passD(0, 0), passD(ShadeSel, ShadeSel), 0, 0, 0},
        {"one cycle shade, smooth", passD(0, 0), passD(ShadeSel, ShadeSel), 0, 0, smoothShade},
        {"one cycle texel x shade", passD(0, 0), texTimesShade, 0, 0, smoothShade | tex0},
        {"one cycle prim, fog blend", passD(0, 0), passD(PrimSel, PrimSel), force | blender1(3, 2, 0, 0), 0, 0},
        {"one cycle memory blend", passD(0, 0), passD(ShadeSel, PrimSel), force | blender1(0, 0, 1, 0), 0,
         smoothShade},
        {"one cycle P memory, no force", passD(0, 0), passD(PrimSel, PrimSel), blender1(1, 0, 0, 0), 0, 0},
        {"two cycle texels", passD(Texel0Sel, Texel0Sel), passD(Texel1Sel, CombinedSel), 0, TwoCycle,
         smoothShade | tex0 | tex1},
        {"two cycle combined x shade", passD(PrimSel, PrimSel),
         {CombinedSel, 15, ShadeSel, ZeroD, CombinedSel, 7, ShadeSel, 7}, 0, TwoCycle, 0},
        {"two cycle deferred blend", passD(PrimSel, ShadeSel), passD(CombinedSel, CombinedSel),
         force | blender1(0, 3, 0, 0) | blender2(0, 0, 1, 0), TwoCycle, smoothShade},
        {"two cycle general blend", passD(ShadeSel, ShadeSel), passD(CombinedSel, CombinedSel),
         force | blender1(2, 0, 0, 0) | blender2(0, 2, 3, 0), TwoCycle, 0},
        {"copy", passD(0, 0), passD(0, 0), 0, Copy, tex0 | rect},
        {"fill", passD(0, 0), passD(PrimSel, PrimSel), 0, Fill, rect},
        {"alpha compare and coverage times alpha", passD(0, 0), passD(ShadeSel, PrimSel), 1u | (1u << 12), 0,
         smoothShade},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Draw d;
        setCombiner(d.description, c.first, c.second);
        d.description.omL = c.omL;
        d.description.omH = c.omH;
        d.description.flags = c.flags;
        d.description.flags |= DLR::blenderFastPath(c.omL, c.omH) << DLR::RenderFlags::blenderFastPathShift;
        d.vertices = quad(0.5f, (c.flags & rect) != 0, {0.25f, 0.5f, 0.75f, 0.6f},
                          std::array<float, 4>{1.0f, 0.0f, 0.5f, 0.3f});
        d.rdp.primColor = {0.2f, 0.4f, 0.6f, 0.8f};
        d.rdp.blendColor = {0.9f, 0.1f, 0.3f, 0.5f};
        d.rdp.fogColor = {0.1f, 0.7f, 0.2f, 0.4f};
        d.textureTexels = {0x80FF4020u, 0xC02080FFu};
        d.clearColor = 0x80406080u;
        addTile(d, 0);
        addTile(d, 1);
        const std::vector<uint32_t> expected = draw(d, uberPipeline(d.description));
        std::unique_ptr<DLR::RasterShader> shader = specialized(d.description);
        ASSERT_NE(shader, nullptr);
        EXPECT_EQ(draw(d, shader->pipeline.get()), expected);
    }
}

// The cache queues a description once until a reset; a cleared queue is
// not compiled and keeps its descriptions requested; descriptions differing
// only in flags are separate shaders.
TEST_F(RasterShaderTest, CacheQueuesEachDescriptionOnce) {
    DLR::RasterShaderCache &cache = *shared->cache;
    cache.resetSpecializedShaders();
    auto waitIdle = [&] {
        while (cache.queuedCount() > 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        cache.clearQueue();  // returns once no compile thread is busy
    };
    DLR::ShaderDescription a = basicDraw(ShadeSel, ShadeSel).description;
    DLR::ShaderDescription b = a;
    b.flags ^= smoothShade;
    cache.submit(a);
    EXPECT_EQ(cache.getSpecializedShader(a), nullptr) << "still compiling";
    cache.submit(a);
    cache.submit(b);
    waitIdle();
    EXPECT_EQ(cache.specializedShaderCount(), 2u);
    EXPECT_NE(cache.getSpecializedShader(a), nullptr);
    EXPECT_NE(cache.getSpecializedShader(b), nullptr);
    cache.submit(a);
    EXPECT_EQ(cache.queuedCount(), 0u) << "a is requested already";

    // A queued description dropped by clearQueue is not compiled, and not
    // queued again until a reset.
    cache.resetSpecializedShaders();
    DLR::ShaderDescription c = a;
    c.omL = 1u << 12;
    cache.submit(a);
    while (cache.queuedCount() > 0) {
        std::this_thread::yield();
    }
    cache.submit(c);  // the one thread is busy with a
    cache.clearQueue();
    EXPECT_EQ(cache.getSpecializedShader(c), nullptr);
    cache.submit(c);
    EXPECT_EQ(cache.queuedCount(), 0u);
    cache.resetSpecializedShaders();
    cache.submit(c);
    waitIdle();
    EXPECT_NE(cache.getSpecializedShader(c), nullptr);
    cache.resetSpecializedShaders();
}

// A failed specialisation stores nothing: the draw keeps the ubershader,
// and the description is not queued again.
TEST_F(RasterShaderTest, FailedSpecializationStoresNothing) {
    DLR::RasterShaderCache &cache = *shared->cache;
    cache.resetSpecializedShaders();
    DLR::RasterShaderTestSeam::failSpecialization = true;
    const DLR::ShaderDescription a = basicDraw(PrimSel, PrimSel).description;
    cache.submit(a);
    while (cache.queuedCount() > 0) {
        std::this_thread::yield();
    }
    cache.clearQueue();
    DLR::RasterShaderTestSeam::failSpecialization = false;
    EXPECT_EQ(cache.getSpecializedShader(a), nullptr);
    EXPECT_EQ(cache.specializedShaderCount(), 0u);
    cache.submit(a);
    EXPECT_EQ(cache.queuedCount(), 0u);
    cache.resetSpecializedShaders();
}

// When pipeline 0 cannot be made, the other threads still run and the set
// finishes with that entry null; a second wait returns at once.
TEST_F(RasterShaderTest, MissingFirstPipelineLetsTheSetFinish) {
    DLR::RasterShaderTestSeam::failFirstUberPipeline = true;
    DLR::RasterShaderUber set(device(), rhi::RenderShaderFormat::SPIRV, DLR::createMultisampling(1, false),
                              *shared->library, 3);
    set.waitForPipelineCreation();
    DLR::RasterShaderTestSeam::failFirstUberPipeline = false;
    EXPECT_EQ(set.pipelines[0], nullptr);
    for (uint32_t i = 1; i < DLR::RasterShaderUber::PipelineCount; i++) {
        EXPECT_NE(set.pipelines[i], nullptr) << i;
    }
    set.waitForPipelineCreation();
    EXPECT_TRUE(set.pipelinesCreated);
}

// With a record of four samples (locations off, as lavapipe places none)
// the set and a specialised shader take the multisampled programs.
TEST_F(RasterShaderTest, FourSampleSetAndShader) {
    rhi::RenderMultisampling fourSamples;
    fourSamples.sampleCount = 4;
    DLR::RasterShaderUber set(device(), rhi::RenderShaderFormat::SPIRV, fourSamples, *shared->library, 4);
    set.waitForPipelineCreation();
    for (uint32_t i = 0; i < DLR::RasterShaderUber::PipelineCount; i++) {
        EXPECT_NE(set.pipelines[i], nullptr) << i;
    }
    DLR::ShaderDescription d = basicDraw(ShadeSel, ShadeSel).description;
    d.omL |= 3u << 10;  // decal: reads every sample of the background depth
    d.flags |= 2u << DLR::RenderFlags::sampleCountShiftShift;
    auto shader = DLR::RasterShader::compile(device(), d, set.pipelineLayout.get(), rhi::RenderShaderFormat::SPIRV,
                                             fourSamples, shared->modules.get());
    ASSERT_NE(shader, nullptr);
    EXPECT_NE(shader->pipeline, nullptr);
}

}  // namespace
