// The native state a graphics pipeline description turns into, checked on
// the creation records without a device; and real creation on lavapipe.
#include <gtest/gtest.h>

#include "../common/vulkan_test_env.h"
#include "triangle_vert.h"
#include "vulkan_pipeline_state.h"

using namespace rhi;
using rhi::vkpipe::GraphicsPipelineState;

namespace {

// Builds the device limits by hand so that fill() can run with no physical device. Everything but
// the coordinate range stays zero, sType and pNext included, so the result is fit for reading here
// but not for passing to a Vulkan call. Tests that leave custom sample locations off pass (0, 0).
VkPhysicalDeviceSampleLocationsPropertiesEXT sampleRange(float min, float max) {
    VkPhysicalDeviceSampleLocationsPropertiesEXT properties = {};
    properties.sampleLocationCoordinateRange[0] = min;
    properties.sampleLocationCoordinateRange[1] = max;
    return properties;
}

// Linear search by value, so callers do not depend on the order in which fill() lists the dynamic
// states.
bool hasDynamicState(const GraphicsPipelineState &state, VkDynamicState wanted) {
    for (VkDynamicState s : state.dynamicStates) {
        if (s == wanted) return true;
    }
    return false;
}

// Static bias is enabled as soon as one of the three inputs is nonzero. Dynamic bias is enabled
// whatever the inputs are, and its static factors stay zero because the values come from the
// command buffer.
TEST(VulkanGraphicsPipelineState, DepthBias) {
    struct Case {
        const char *name;
        int32_t bias;
        float clamp;
        float slope;
        bool dynamic;
        bool enabled;
        // Expected constant factor: the integer bias converted to float, so 1 gives 1.0f, but 0.0f
        // in the dynamic case even though its bias is 5.
        float constantFactor;
    };
    const Case cases[] = {
        {"all zero", 0, 0.0f, 0.0f, false, false, 0.0f},
        {"constant only", 1, 0.0f, 0.0f, false, true, 1.0f},
        {"clamp only", 0, 0.5f, 0.0f, false, true, 0.0f},
        {"slope only", 0, 0.0f, 2.0f, false, true, 0.0f},
        {"dynamic", 5, 1.0f, 3.0f, true, true, 0.0f},
    };
    // One state serves all the cases, so each fill() must overwrite what the last one left. After
    // "constant only" has set the factor to 1, "clamp only" still expects 0.
    GraphicsPipelineState state;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        RenderGraphicsPipelineDesc desc;
        desc.depthBias = c.bias;
        desc.depthBiasClamp = c.clamp;
        desc.slopeScaledDepthBias = c.slope;
        desc.dynamicDepthBiasEnabled = c.dynamic;
        state.fill(desc, sampleRange(0, 0));
        // VkBool32 is an integer type; the cast lets it compare with the bool in the table.
        EXPECT_EQ(bool(state.rasterization.depthBiasEnable), c.enabled);
        EXPECT_EQ(state.rasterization.depthBiasConstantFactor, c.constantFactor);
        EXPECT_EQ(hasDynamicState(state, VK_DYNAMIC_STATE_DEPTH_BIAS), c.dynamic);
        // Two dynamic states are present in every case, and depth bias adds a third only when it
        // is dynamic. The count also catches a duplicate entry, which the search above would miss.
        EXPECT_EQ(state.dynamicStates.size(), c.dynamic ? 3u : 2u);
        if (c.dynamic) {
            EXPECT_EQ(state.rasterization.depthBiasClamp, 0.0f);
            EXPECT_EQ(state.rasterization.depthBiasSlopeFactor, 0.0f);
        } else {
            EXPECT_EQ(state.rasterization.depthBiasClamp, c.clamp);
            EXPECT_EQ(state.rasterization.depthBiasSlopeFactor, c.slope);
        }
    }
}

// Runs three groups of checks on one description and one state, so later groups inherit earlier
// settings: the input checks still run with a point list and three colour targets.
TEST(VulkanGraphicsPipelineState, TopologyTargetsAndInput) {
    RenderGraphicsPipelineDesc desc;
    GraphicsPipelineState state;
    // Primitive restart is derived from the topology: on for the two strips, off for the lists.
    const struct {
        RenderPrimitiveTopology topology;
        bool restart;
    } topologies[] = {{RenderPrimitiveTopology::TRIANGLE_LIST, false},
                      {RenderPrimitiveTopology::TRIANGLE_STRIP, true},
                      {RenderPrimitiveTopology::LINE_STRIP, true},
                      {RenderPrimitiveTopology::LINE_LIST, false},
                      {RenderPrimitiveTopology::POINT_LIST, false}};
    for (const auto &t : topologies) {
        desc.primitiveTopology = t.topology;
        state.fill(desc, sampleRange(0, 0));
        EXPECT_EQ(bool(state.inputAssembly.primitiveRestartEnable), t.restart) << uint32_t(t.topology);
    }

    // One viewport and scissor for no target, a depth target only, or three targets.
    for (uint32_t targets : {0u, 1u, 3u}) {
        // UNKNOWN comes first in each round, so from the second round on it also proves that the
        // depth format left by D32_FLOAT is cleared back to undefined.
        for (RenderFormat depth : {RenderFormat::UNKNOWN, RenderFormat::D32_FLOAT}) {
            desc.renderTargetCount = targets;
            desc.depthTargetFormat = depth;
            for (uint32_t i = 0; i < targets; i++) {
                desc.renderTargetFormat[i] = RenderFormat::R8G8B8A8_UNORM;
            }
            state.fill(desc, sampleRange(0, 0));
            EXPECT_EQ(state.viewport.viewportCount, 1u);
            EXPECT_EQ(state.viewport.scissorCount, 1u);
            EXPECT_EQ(state.colorBlend.attachmentCount, targets);
            EXPECT_EQ(state.colorFormats.size(), targets);
            EXPECT_EQ(state.depthFormat, depth == RenderFormat::UNKNOWN ? VK_FORMAT_UNDEFINED : VK_FORMAT_D32_SFLOAT);
        }
    }

    // The slots give binding 0 a 12-byte stride per vertex and binding 1 a 64-byte stride per
    // instance. The description keeps only pointers to these arrays, so they must outlive the
    // fill() call.
    const RenderInputSlot slots[] = {{0, 12, RenderInputSlotClassification::PER_VERTEX_DATA},
                                     {1, 64, RenderInputSlotClassification::PER_INSTANCE_DATA}};
    // Location 4, slot 1 and offset 16 of the second element all differ from one another and from
    // its array index, so a mix-up between these fields shows in the checks below.
    const RenderInputElement elements[] = {{"POSITION", 0, 0, RenderFormat::R32G32B32_FLOAT, 0, 0},
                                           {"TRANSFORM", 0, 4, RenderFormat::R32G32B32A32_FLOAT, 1, 16}};
    desc.inputSlots = slots;
    desc.inputSlotsCount = 2;
    desc.inputElements = elements;
    desc.inputElementsCount = 2;
    state.fill(desc, sampleRange(0, 0));
    // Stops the test here on a wrong count, before the array entries are read.
    ASSERT_EQ(state.vertexInput.vertexBindingDescriptionCount, 2u);
    EXPECT_EQ(state.bindings[1].binding, 1u);
    EXPECT_EQ(state.bindings[1].stride, 64u);
    EXPECT_EQ(state.bindings[1].inputRate, VK_VERTEX_INPUT_RATE_INSTANCE);
    EXPECT_EQ(state.bindings[0].inputRate, VK_VERTEX_INPUT_RATE_VERTEX);
    ASSERT_EQ(state.vertexInput.vertexAttributeDescriptionCount, 2u);
    EXPECT_EQ(state.attributes[1].location, 4u);
    EXPECT_EQ(state.attributes[1].binding, 1u);
    EXPECT_EQ(state.attributes[1].format, VK_FORMAT_R32G32B32A32_SFLOAT);
    EXPECT_EQ(state.attributes[1].offset, 16u);
}

TEST(VulkanGraphicsPipelineState, SampleLocationsMapIntoTheDeviceRange) {
    // Positions run from -8 to 7 in sixteenths of a pixel: -8 gives 0/16, 0 gives 8/16 = 0.5 and 7
    // gives 15/16 = 0.9375. These are exact in binary, so plain equality is enough.
    EXPECT_EQ(vkpipe::sampleLocationCoordinate(-8, 0.0f, 0.9375f), 0.0f);
    EXPECT_EQ(vkpipe::sampleLocationCoordinate(7, 0.0f, 0.9375f), 0.9375f);
    EXPECT_EQ(vkpipe::sampleLocationCoordinate(0, 0.0f, 0.9375f), 0.5f);

    RenderGraphicsPipelineDesc desc;
    desc.multisampling.sampleCount = 4;
    desc.multisampling.sampleLocationsEnabled = true;
    // Opposite extremes on x and y, reversed for sample 3, expose swapped axes or a wrong sample
    // index. Samples 1 and 2 keep their defaults and are not checked.
    desc.multisampling.sampleLocations[0] = {-8, 7};
    desc.multisampling.sampleLocations[3] = {7, -8};
    GraphicsPipelineState state;
    state.fill(desc, sampleRange(0.0f, 0.9375f));
    // The chain points into the state object itself, so that object must stay alive and in place
    // for as long as the multisample record is used.
    ASSERT_EQ(state.multisample.pNext, &state.sampleLocationsState);
    const VkSampleLocationsInfoEXT &info = state.sampleLocationsState.sampleLocationsInfo;
    EXPECT_EQ(info.sampleLocationsPerPixel, VK_SAMPLE_COUNT_4_BIT);
    EXPECT_EQ(info.sampleLocationGridSize.width, 1u);
    ASSERT_EQ(info.sampleLocationsCount, 4u);
    EXPECT_EQ(info.pSampleLocations[0].x, 0.0f);
    EXPECT_EQ(info.pSampleLocations[0].y, 0.9375f);
    EXPECT_EQ(info.pSampleLocations[3].x, 0.9375f);
    EXPECT_EQ(info.pSampleLocations[3].y, 0.0f);

    // Refilling the same state must unhook the sample location record, while the sample count of 4
    // stays in force.
    desc.multisampling.sampleLocationsEnabled = false;
    state.fill(desc, sampleRange(0.0f, 0.9375f));
    EXPECT_EQ(state.multisample.pNext, nullptr);
    EXPECT_EQ(state.multisample.rasterizationSamples, VK_SAMPLE_COUNT_4_BIT);
}

// Real creation.

using VulkanPipelineTest = rhi_test::VulkanTest;

// The vertex module stands in both stages, which is enough here because the description is only
// filled into records and never passed to pipeline creation.
TEST_F(VulkanPipelineTest, SpecializationConstantsServeEveryStage) {
    // Each pair is a constant ID and its value: ID 3 holds 7 and ID 9 holds 1. The IDs are not
    // consecutive, so an ID taken from the array index would fail.
    const RenderSpecConstant constants[] = {{3, 7}, {9, 1}};
    RenderGraphicsPipelineDesc desc;
    auto shader = device->createShader(triangle_vert, sizeof(triangle_vert), "main", RenderShaderFormat::SPIRV);
    desc.vertexShader = shader.get();
    desc.pixelShader = shader.get();
    desc.specConstants = constants;
    desc.specConstantsCount = 2;
    GraphicsPipelineState state;
    state.fill(desc, sampleRange(0, 0));
    ASSERT_EQ(state.stages.size(), 2u);
    EXPECT_EQ(state.stages[0].stage, VK_SHADER_STAGE_VERTEX_BIT);
    EXPECT_EQ(state.stages[1].stage, VK_SHADER_STAGE_FRAGMENT_BIT);
    EXPECT_STREQ(state.stages[0].pName, "main");
    const VkSpecializationInfo *info = state.stages[0].pSpecializationInfo;
    ASSERT_NE(info, nullptr);
    // Pointer equality: both stages share one specialization record instead of holding a copy
    // each.
    EXPECT_EQ(state.stages[1].pSpecializationInfo, info);
    ASSERT_EQ(info->mapEntryCount, 2u);
    EXPECT_EQ(info->pMapEntries[0].constantID, 3u);
    // Values are packed as 32-bit words in array order, so entry 0 sits at byte 0, entry 1 at byte
    // 4, and the data is 8 bytes long.
    EXPECT_EQ(info->pMapEntries[0].offset, 0u);
    EXPECT_EQ(info->pMapEntries[0].size, 4u);
    EXPECT_EQ(info->pMapEntries[1].constantID, 9u);
    EXPECT_EQ(info->pMapEntries[1].offset, 4u);
    ASSERT_EQ(info->dataSize, 8u);
    EXPECT_EQ(static_cast<const uint32_t *>(info->pData)[0], 7u);
    EXPECT_EQ(static_cast<const uint32_t *>(info->pData)[1], 1u);

    // The constants pointer is still set, so the count alone must decide that no record is
    // attached.
    desc.specConstantsCount = 0;
    state.fill(desc, sampleRange(0, 0));
    EXPECT_EQ(state.stages[0].pSpecializationInfo, nullptr) << "no constants, no info";
}

TEST_F(VulkanPipelineTest, DepthOnlyPipelineHasOneStageAndNoTargets) {
    // The description borrows raw pointers to the shader and layout, so both owners have to live
    // until the pipeline has been created.
    auto shader = device->createShader(triangle_vert, sizeof(triangle_vert), "main", RenderShaderFormat::SPIRV);
    auto layout = device->createPipelineLayout(RenderPipelineLayoutDesc());
    // The stride of 24 is two tightly packed three-float attributes of 12 bytes each, which puts
    // the second one at offset 12.
    const RenderInputSlot slot = {0, 24, RenderInputSlotClassification::PER_VERTEX_DATA};
    const RenderInputElement elements[] = {{"POSITION", 0, 0, RenderFormat::R32G32B32_FLOAT, 0, 0},
                                           {"COLOR", 0, 1, RenderFormat::R32G32B32_FLOAT, 0, 12}};
    // With no pixel shader and no colour targets set, depth is the only output. Dynamic bias and a
    // strip topology are switched on too, so creation also covers those settings.
    RenderGraphicsPipelineDesc desc;
    desc.pipelineLayout = layout.get();
    desc.vertexShader = shader.get();
    desc.depthTargetFormat = RenderFormat::D32_FLOAT;
    desc.depthEnabled = true;
    desc.depthWriteEnabled = true;
    desc.depthFunction = RenderComparisonFunction::LESS_EQUAL;
    desc.depthClipEnabled = true;
    desc.dynamicDepthBiasEnabled = true;
    desc.cullMode = RenderCullMode::BACK;
    desc.frontFace = RenderFrontFace::COUNTER_CLOCKWISE;
    desc.primitiveTopology = RenderPrimitiveTopology::TRIANGLE_STRIP;
    desc.inputSlots = &slot;
    desc.inputSlotsCount = 1;
    desc.inputElements = elements;
    desc.inputElementsCount = 2;
    auto pipeline = device->createGraphicsPipeline(desc);
    // The cast is unchecked and relies on the device being the Vulkan backend, as the fixture
    // provides.
    const auto *vulkan = static_cast<const VulkanGraphicsPipeline *>(pipeline.get());
    EXPECT_EQ(vulkan->type, VulkanPipeline::Type::Graphics);
    EXPECT_NE(vulkan->vk, VK_NULL_HANDLE);
    EXPECT_NE(vulkan->renderPass, VK_NULL_HANDLE);
    EXPECT_EQ(pipeline->getProgram("main").programIndex, 0u);
}

} // namespace
