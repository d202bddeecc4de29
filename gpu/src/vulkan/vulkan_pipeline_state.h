// The native creation records of compute, graphics and raytracing
// pipelines, filled from the interface's descriptions without creating
// anything. Private to the Vulkan back end (and its tests).
#pragma once

#include <deque>
#include <string>
#include <unordered_map>
#include <vector>

#include <volk.h>

#include "rhi/rhi.h"

namespace rhi::vkpipe {

// Constant k at offset 4 × k, 4 bytes each, over the values as u32.
struct SpecializationBlock {
    std::vector<VkSpecializationMapEntry> entries;
    std::vector<uint32_t> data;
    VkSpecializationInfo info = {};

    // The info, or null when there are no constants.
    const VkSpecializationInfo *fill(const RenderSpecConstant *constants, uint32_t count);
};

// A sample-location coordinate from -8..7 into the device's range.
float sampleLocationCoordinate(int8_t value, float rangeMin, float rangeMax);

// Everything vkCreateGraphicsPipelines reads except the layout and the
// render pass, which the caller sets on createInfo.
struct GraphicsPipelineState {
    SpecializationBlock specialization;
    std::vector<VkPipelineShaderStageCreateInfo> stages;
    std::vector<VkVertexInputBindingDescription> bindings;
    std::vector<VkVertexInputAttributeDescription> attributes;
    std::vector<VkPipelineColorBlendAttachmentState> blendAttachments;
    std::vector<VkDynamicState> dynamicStates;
    std::vector<VkSampleLocationEXT> sampleLocations;
    std::vector<VkFormat> colorFormats;
    VkFormat depthFormat = VK_FORMAT_UNDEFINED;

    VkPipelineVertexInputStateCreateInfo vertexInput = {};
    VkPipelineInputAssemblyStateCreateInfo inputAssembly = {};
    VkPipelineViewportStateCreateInfo viewport = {};
    VkPipelineRasterizationStateCreateInfo rasterization = {};
    VkPipelineSampleLocationsStateCreateInfoEXT sampleLocationsState = {};
    VkPipelineMultisampleStateCreateInfo multisample = {};
    VkPipelineDepthStencilStateCreateInfo depthStencil = {};
    VkPipelineColorBlendStateCreateInfo colorBlend = {};
    VkPipelineDynamicStateCreateInfo dynamic = {};
    VkGraphicsPipelineCreateInfo createInfo = {};

    GraphicsPipelineState() = default;
    GraphicsPipelineState(const GraphicsPipelineState &) = delete;
    GraphicsPipelineState &operator=(const GraphicsPipelineState &) = delete;

    void fill(const RenderGraphicsPipelineDesc &desc, const VkPhysicalDeviceSampleLocationsPropertiesEXT &sampleLocationProperties);
};

// Stages and shader groups of a raytracing pipeline, with the program map.
struct RaytracingPipelineState {
    std::vector<VkPipelineShaderStageCreateInfo> stages;
    std::vector<VkRayTracingShaderGroupCreateInfoKHR> groups;
    std::deque<SpecializationBlock> specializations;
    std::unordered_map<std::string, uint32_t> nameProgramMap;

    RaytracingPipelineState() = default;
    RaytracingPipelineState(const RaytracingPipelineState &) = delete;
    RaytracingPipelineState &operator=(const RaytracingPipelineState &) = delete;

    void fill(const RenderRaytracingPipelineDesc &desc);
};

} // namespace rhi::vkpipe
