// Raster pipeline state from shader descriptions, the ubershader set's job
// lists, and the specialisation modules under the optimiser; no device.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "dlr/gpu_core/raster_pipeline.h"
#include "dlr/gpu_core/raster_shader_uber.h"
#include "spirv_tools.h"

namespace {

using DLR::RasterShaderUber;

// Request i goes to list i mod n, where n is the count asked for, held between 1 and 8. With 3
// lists, indices 0, 3 and 6 share the first and the last gets only 2 and 5.
TEST(RasterShaderUber, RequestsAreSpreadOverAtMostEightLists) {
    using Lists = std::vector<std::vector<uint32_t>>;
    // The parentheses around each Lists value are needed because the preprocessor splits macro
    // arguments at commas inside braces.
    EXPECT_EQ(RasterShaderUber::distributeRequests(1), (Lists{{0, 1, 2, 3, 4, 5, 6, 7}}));
    EXPECT_EQ(RasterShaderUber::distributeRequests(3), (Lists{{0, 3, 6}, {1, 4, 7}, {2, 5}}));
    // There are eight pipeline indices, so 12 threads would leave four lists empty; the count
    // stops at 8. A count of 0 still gives one list, so the work always has a taker.
    EXPECT_EQ(RasterShaderUber::distributeRequests(12).size(), 8u);
    EXPECT_EQ(RasterShaderUber::distributeRequests(0).size(), 1u);
}

// getPipeline(1, 0, 1) is index 5: depth compared with less, not written,
// coverage accumulated in alpha.
TEST(RasterPipeline, IndexFiveComparesLessWritesNoDepthAndAddsCoverage) {
    EXPECT_EQ(RasterShaderUber::pipelineIndex(true, false, true), 5u);
    DLR::RasterPipelineRequest request;
    // Only three members are set, so the depth write checked below must be off by default.
    request.depthTest = true;
    request.coverageAdd = true;
    request.dualSourceBlend = true;
    DLR::RasterPipelineDesc out;
    DLR::describeRasterPipeline(request, out);
    const rhi::RenderGraphicsPipelineDesc &d = out.desc;
    EXPECT_TRUE(d.depthEnabled);
    EXPECT_EQ(d.depthFunction, rhi::RenderComparisonFunction::LESS);
    EXPECT_FALSE(d.depthWriteEnabled);
    const rhi::RenderBlendDesc &blend = d.renderTargetBlend[0];
    EXPECT_TRUE(blend.blendEnabled);
    // The blend factor is the alpha of the pixel program's second output, not of the colour
    // itself. With a second alpha of 0.25 the result is 0.25 of the new colour plus 0.75 of the
    // stored one.
    EXPECT_EQ(blend.srcBlend, rhi::RenderBlend::SRC1_ALPHA);
    EXPECT_EQ(blend.dstBlend, rhi::RenderBlend::INV_SRC1_ALPHA);
    // Alpha has its own factors: one and one sum the new and stored values, which is how coverage
    // accumulates while colour blends differently.
    EXPECT_EQ(blend.srcBlendAlpha, rhi::RenderBlend::ONE);
    EXPECT_EQ(blend.dstBlendAlpha, rhi::RenderBlend::ONE);
    EXPECT_EQ(d.inputSlotsCount, 3u);
    EXPECT_EQ(d.inputSlots[1].stride, 8u);
    EXPECT_EQ(d.depthTargetFormat, rhi::RenderFormat::D32_FLOAT);

    // Coverage add alone keeps the colour at (one, zero).
    request.dualSourceBlend = false;
    // The same out is filled twice, so the call has to overwrite the dual-source factors left by
    // the first one.
    DLR::describeRasterPipeline(request, out);
    EXPECT_EQ(out.desc.renderTargetBlend[0].srcBlend, rhi::RenderBlend::ONE);
    EXPECT_EQ(out.desc.renderTargetBlend[0].dstBlend, rhi::RenderBlend::ZERO);
}

// Other-mode words: cycle type in omH bits 20-21; blender selectors of the
// first cycle P 30-31, A 26-27, M 22-23, B 18-19; force blend bit 14.
uint32_t blender1(uint32_t p, uint32_t a, uint32_t m, uint32_t b) {
    // Nothing is masked, so each selector must be 0 to 3 or it spills into a neighbouring field.
    // For example blender1(1, 3, 0, 0) is 0x40000000 | 0x0C000000 = 0x4C000000.
    return (p << 30) | (a << 26) | (m << 22) | (b << 18);
}

TEST(RasterPipeline, RequestsFromDescriptions) {
    struct Case {
        const char *name;
        DLR::ShaderDescription d;
        // These are the expected results, in the order in which the rows below list them.
        bool dualSourceBlend, cullFront, depthTest, depthWrite, coverageAdd, noDepthClip;
    };
    const uint32_t depth = (1u << 4) | (1u << 5), wrap = 1u << 8, force = 1u << 14, copy = 2u << 20,
                   twoCycle = 1u << 20;
    const uint32_t cull = DLR::RenderFlags::cullFront, noClip = DLR::RenderFlags::noDepthClip;
    // Each description is listed as the two combiner words, omL, omH and flags. Rows two and three
    // differ in force blend and A: reading memory through P blends until force blend is set with A
    // 3. The two-cycle row puts its P selector at bit 28, the second cycle's place. The decal
    // bits, 3 << 10, switch off the depth test but leave the write on. In the copy row the wrap
    // bit and noDepthClip still get through.
    const Case cases[] = {
        // Copy mode: no blending, culling or depth, whatever the words ask.
        {"copy", {0, 0, depth | wrap | force | blender1(1, 0, 1, 0), copy, cull | noClip},
         false, false, false, false, true, true},
        {"one cycle, P memory, no force blend", {0, 0, blender1(1, 0, 0, 0), 0, 0}, true, false, false, false, false,
         false},
        {"one cycle, P memory, force blend, A zero", {0, 0, force | blender1(1, 3, 0, 0), 0, 0}, false, false, false,
         false, false, false},
        {"one cycle, M memory, force blend", {0, 0, force | blender1(0, 0, 1, 0), 0, cull}, true, true, false, false,
         false, false},
        {"two cycle, second P memory", {0, 0, depth | (1u << 28), twoCycle, 0}, true, false, true, true, false, false},
        {"decal does not test depth", {0, 0, depth | (3u << 10), 0, 0}, false, false, false, true, false, false},
        {"fill", {0, 0, force | blender1(1, 0, 1, 0), 3u << 20, 0}, false, false, false, false, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        DLR::RasterPipelineRequest r;
        DLR::fillRasterPipelineRequest(c.d, r);
        EXPECT_EQ(r.dualSourceBlend, c.dualSourceBlend);
        EXPECT_EQ(r.cullFront, c.cullFront);
        EXPECT_EQ(r.depthTest, c.depthTest);
        EXPECT_EQ(r.depthWrite, c.depthWrite);
        EXPECT_EQ(r.coverageAdd, c.coverageAdd);
        EXPECT_EQ(r.noDepthClip, c.noDepthClip);
    }
}

// Every specialisation module of both forms is read by the optimiser and
// specialised into a valid module.
TEST(RasterSpecializationModules, SpecializeIntoValidModules) {
    for (bool boundless : {false, true}) {
        DLR::RasterSpecializationModules modules(boundless);
        // The pointers refer to members of modules, so they hold only within this pass. The two
        // vertex modules must stay first, since the loop tells the stages apart by position.
        const DLR::SpirvShader *all[] = {&modules.vertex,    &modules.vertexFlat, &modules.pixel,
                                         &modules.pixelMS,   &modules.pixelFlat,  &modules.pixelFlatMS};
        // One-cycle textured, two-cycle untextured with a decal, copy, fill.
        const DLR::ShaderDescription descriptions[] = {
            {0xFC121824u, 0xFF33FFFFu, (1u << 28) | 0x0C184240u, 0, DLR::RenderFlags::usesTexel0},
            {0xFC127E24u, 0xFFFFF9FCu, 0x00553078u | (3u << 10), 1u << 20, DLR::RenderFlags::smoothShade},
            {0, 0, 0, 2u << 20, DLR::RenderFlags::usesTexel0 | (2u << 30)},
            {0, 0, 0, 3u << 20, 0},
        };
        int index = 0;
        for (const DLR::SpirvShader *shader : all) {
            const bool vertex = index++ < 2;
            for (const DLR::ShaderDescription &d : descriptions) {
                SCOPED_TRACE(testing::Message() << (boundless ? "boundless " : "small ") << index - 1 << " "
                                                << d.toString());
                const DLR::SpirvSpecConstant constants[5] = {{0, {d.omL}}, {1, {d.omH}}, {2, {d.ccL}}, {3, {d.ccH}},
                                                             {4, {d.flags}}};
                // Vertex modules get omL, omH and flags only. Constants are matched by id, so the
                // flags keep id 4 although they are third here.
                const DLR::SpirvSpecConstant vertexConstants[3] = {constants[0], constants[1], constants[4]};
                std::vector<uint8_t> out;
                // The conditional turns both arrays into plain pointers, so the length has to be
                // passed alongside and must match the array chosen. A failed run ends the test, as
                // there would be no module to validate.
                ASSERT_TRUE(DLR::SpirvOptimizer::run(*shader, vertex ? vertexConstants : constants, vertex ? 3 : 5,
                                                     out, true));
                EXPECT_EQ(spirv_test::validate(out), "");
                // Folding leaves less than the module held.
                EXPECT_LT(out.size(), shader->wordCount * 4);
            }
        }
    }
}

}  // namespace
