// The multisampling record, the sampler sets' descriptions and the raster
// descriptor sets' indices, built without a device.
#include <gtest/gtest.h>

#include <cfloat>
#include <set>
#include <vector>

#include "dlr/gpu_core/multisampling.h"
#include "dlr/gpu_core/raster_descriptor_sets.h"
#include "dlr/gpu_core/shader_library.h"

namespace {

using Location = std::pair<int, int>;

// Copying into pairs lets gtest compare whole lists and print both when they differ. A count of 0
// gives an empty list, which is what the table rows without locations expect.
std::vector<Location> locations(const rhi::RenderMultisampling &m, uint32_t count) {
    std::vector<Location> out;
    for (uint32_t i = 0; i < count; i++) {
        out.push_back({m.sampleLocations[i].x, m.sampleLocations[i].y});
    }
    return out;
}

TEST(Multisampling, CountsAndStandardLocations) {
    struct Case {
        uint32_t asked;
        bool supported;
        uint32_t count;
        bool enabled;
        std::vector<Location> locations;
    };
    // An unsupported request falls back to one sample with locations off, whatever count was
    // asked: 8 with false gives 1. Asking for 0 is raised to 1. A count without a standard
    // pattern, such as 3, keeps its count and the enabled flag, but its locations stay at zero.
    const Case cases[] = {
        {4, true, 4, true, {{3, 1}, {7, 3}, {1, 5}, {5, 7}}},
        {2, true, 2, true, {{2, 2}, {6, 6}}},
        {8, true, 8, true, {{4, 2}, {3, 5}, {6, 4}, {2, 1}, {1, 6}, {0, 3}, {5, 7}, {7, 0}}},
        {8, false, 1, false, {}},
        {4, false, 1, false, {}},
        {1, true, 1, false, {}},
        {0, true, 1, false, {}},
        {3, true, 3, true, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.asked << " samples, locations " << c.supported);
        const rhi::RenderMultisampling m = DLR::createMultisampling(c.asked, c.supported);
        EXPECT_EQ(m.sampleCount, c.count);
        EXPECT_EQ(m.sampleLocationsEnabled, c.enabled);
        EXPECT_EQ(locations(m, uint32_t(c.locations.size())), c.locations);
        // The entries past the pattern must be zero too. For the 3-sample row the expected list is
        // empty, so this loop starts at 0 and checks all 16 entries.
        for (size_t i = c.locations.size(); i < 16; i++) {
            EXPECT_EQ(Location(m.sampleLocations[i].x, m.sampleLocations[i].y), Location(0, 0)) << i;
        }
    }
    // Each x and each y of the 8-sample pattern occurs once.
    const rhi::RenderMultisampling eight = DLR::createMultisampling(8, true);
    // Sets drop duplicates, so eight values left from eight points mean that no two samples share
    // a column or a row.
    std::set<int> xs, ys;
    for (const Location &l : locations(eight, 8)) {
        xs.insert(l.first);
        ys.insert(l.second);
    }
    EXPECT_EQ(xs.size(), 8u);
    EXPECT_EQ(ys.size(), 8u);
}

TEST(SamplerSet, DescriptionsInOrder) {
    using Mode = rhi::RenderTextureAddressMode;
    // The position in this table is the sampler's index, so the order matters. For the first nine
    // rows it is 3 * U + V with WRAP 0, MIRROR 1 and CLAMP 2: MIRROR with CLAMP is 3 * 1 + 2 = 5.
    // The border sampler comes last, at 9.
    const Mode expected[10][2] = {{Mode::WRAP, Mode::WRAP},     {Mode::WRAP, Mode::MIRROR},
                                  {Mode::WRAP, Mode::CLAMP},    {Mode::MIRROR, Mode::WRAP},
                                  {Mode::MIRROR, Mode::MIRROR}, {Mode::MIRROR, Mode::CLAMP},
                                  {Mode::CLAMP, Mode::WRAP},    {Mode::CLAMP, Mode::MIRROR},
                                  {Mode::CLAMP, Mode::CLAMP},   {Mode::BORDER, Mode::BORDER}};
    // Both sets keep the same address order; the flag changes just the min and mag filters and
    // whether anisotropy is on. The mipmap mode stays LINEAR even for the nearest set.
    for (bool linear : {true, false}) {
        const auto descs = DLR::SamplerSet::descriptions(linear);
        for (uint32_t i = 0; i < 10; i++) {
            SCOPED_TRACE(testing::Message() << (linear ? "linear " : "nearest ") << i);
            const rhi::RenderSamplerDesc &d = descs[i];
            const rhi::RenderFilter filter = linear ? rhi::RenderFilter::LINEAR : rhi::RenderFilter::NEAREST;
            EXPECT_EQ(d.minFilter, filter);
            EXPECT_EQ(d.magFilter, filter);
            EXPECT_EQ(d.mipmapMode, rhi::RenderMipmapMode::LINEAR);
            EXPECT_EQ(d.addressU, expected[i][0]);
            EXPECT_EQ(d.addressV, expected[i][1]);
            EXPECT_EQ(d.addressW, Mode::CLAMP);
            EXPECT_EQ(d.mipLODBias, -0.25f);
            EXPECT_EQ(d.maxAnisotropy, 16u);
            EXPECT_EQ(d.anisotropyEnabled, linear);
            EXPECT_FALSE(d.comparisonEnabled);
            EXPECT_EQ(d.borderColor, rhi::RenderBorderColor::OPAQUE_BLACK);
            EXPECT_EQ(d.minLOD, 0.0f);
            EXPECT_EQ(d.maxLOD, 3.4028235e38f);
            // The decimal literal above and FLT_MAX are the same float, so the two checks pin one
            // value in both spellings.
            EXPECT_EQ(d.maxLOD, FLT_MAX);
            EXPECT_EQ(d.shaderVisibility, rhi::RenderShaderVisibility::ALL);
        }
    }
}

// Indices follow the bindings, skipping the eighteen immutable samplers; a
// device without ray tracing has no binding 26 and the later indices move
// down by one.
TEST(RasterCommonDescriptorSet, IndicesSkipTheSamplers) {
    // No device is handed to the library or to the sets, so what is tested here is the layout and
    // the index table, not descriptor writes.
    DLR::ShaderLibrary library(false, false);
    DLR::RasterCommonDescriptorSet withRT(library, true);
    DLR::RasterCommonDescriptorSet withoutRT(library, false);
    for (const DLR::RasterCommonDescriptorSet *set : {&withRT, &withoutRT}) {
        EXPECT_EQ(set->FrParams, 0u);
        EXPECT_EQ(set->DynamicRenderParams, 5u);
        EXPECT_EQ(set->RtParams, 6u);
        // Binding 25 lands on 6 because six indices, 0 to 5, are in use before it and the samplers
        // at 7 to 24 take none.
        EXPECT_EQ(set->bindingIndices[25], 6u);
        for (uint32_t binding = 7; binding <= 24; binding++) {
            EXPECT_EQ(set->bindingIndices[binding], DLR::RasterCommonDescriptorSet::NoIndex) << binding;
        }
    }
    EXPECT_EQ(withRT.bindingIndices[26], 7u);
    EXPECT_EQ(withoutRT.bindingIndices[26], DLR::RasterCommonDescriptorSet::NoIndex);
    // With ray tracing, 27 - 19 = 8 follows binding 26 at index 7. Without it, 27 - 20 = 7
    // directly follows binding 25 at index 6, so the indices have no gap in either case.
    for (uint32_t binding = 27; binding <= 67; binding++) {
        EXPECT_EQ(withRT.bindingIndices[binding], binding - 19) << binding;
        EXPECT_EQ(withoutRT.bindingIndices[binding], binding - 20) << binding;
    }
    // The named ray-tracing targets take their bindings' indices.
    EXPECT_EQ(withRT.gShadingPosition, 46u - 19);
    EXPECT_EQ(withoutRT.gShadingPosition, 46u - 20);
    EXPECT_EQ(withoutRT.gDepth, 60u - 20);
    EXPECT_EQ(withoutRT.gFilteredIndirectLight, 66u - 20);

    // The layout lists every binding once, the samplers as immutable ones.
    const rhi::RenderDescriptorSetDesc &desc = withoutRT.getDescriptorSetDesc();
    // Without ray tracing the highest index is 67 - 20 = 47, which makes 48 indexed bindings; the
    // 18 samplers bring the layout to 66 ranges.
    ASSERT_EQ(desc.descriptorRangesCount, 66u);
    uint32_t samplers = 0;
    for (uint32_t i = 0; i < desc.descriptorRangesCount; i++) {
        const rhi::RenderDescriptorRange &range = desc.descriptorRanges[i];
        EXPECT_EQ(range.count, 1u);
        // Samplers are still part of the layout although they have no index to write to. The
        // limits 7 and 24 span exactly eighteen binding numbers, matching the total checked after
        // the loop.
        if (range.type == rhi::RenderDescriptorRangeType::SAMPLER) {
            EXPECT_NE(range.immutableSampler, nullptr);
            EXPECT_GE(range.binding, 7u);
            EXPECT_LE(range.binding, 24u);
            samplers++;
        }
    }
    EXPECT_EQ(samplers, 18u);
}

TEST(TextureArrayDescriptorSet, BoundlessOrSmall) {
    // For a boundless set the declared range is the upper bound, 8192, while the size asked for,
    // 1024, goes to boundlessRangeSize. The small set below declares just the 32 slots asked for.
    DLR::TextureArrayDescriptorSet boundless(nullptr, 1024, true);
    const rhi::RenderDescriptorSetDesc &b = boundless.getDescriptorSetDesc();
    ASSERT_EQ(b.descriptorRangesCount, 1u);
    EXPECT_EQ(b.descriptorRanges[0].count, 8192u);
    EXPECT_TRUE(b.lastRangeIsBoundless);
    EXPECT_EQ(b.boundlessRangeSize, 1024u);

    DLR::TextureArrayDescriptorSet small(nullptr, 32, false);
    const rhi::RenderDescriptorSetDesc &s = small.getDescriptorSetDesc();
    ASSERT_EQ(s.descriptorRangesCount, 1u);
    EXPECT_EQ(s.descriptorRanges[0].count, 32u);
    EXPECT_FALSE(s.lastRangeIsBoundless);

    rhi::RenderDeviceCapabilities capabilities;
    EXPECT_EQ(DLR::textureArrayUpperBound(capabilities), 32u);
    // Setting this one capability is enough to move the upper bound from 32 to 8192.
    capabilities.descriptorIndexing = true;
    EXPECT_EQ(DLR::textureArrayUpperBound(capabilities), 8192u);
}

}  // namespace
