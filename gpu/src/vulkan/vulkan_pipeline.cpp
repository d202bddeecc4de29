// Compute, graphics and raytracing pipelines.
#include "rhi/vulkan.h"
#include "vulkan_conversions.h"
#include "vulkan_pipeline_state.h"

namespace rhi {

namespace vkpipe {

// Each call rebuilds the block from scratch, and the returned pointer refers to this object's own
// info, entries and data. The block must therefore stay in place, and not be filled again, until
// the pipeline that uses the pointer has been created.
const VkSpecializationInfo *SpecializationBlock::fill(const RenderSpecConstant *constants, uint32_t count) {
    entries.clear();
    data.clear();
    for (uint32_t i = 0; i < count; i++) {
        // The entry ties a constant's id to its place in the list, so ids need no order and may
        // have gaps. Constants {index 7, value 2} and {index 3, value 5} give the entries {7, 0,
        // 4} and {3, 4, 4} over the data {2, 5}, with a dataSize of 8.
        entries.push_back({constants[i].index, 4 * i, 4});
        data.push_back(constants[i].value);
    }
    // The pointers are taken only after the loop, because push_back may move the storage of both
    // vectors while they grow.
    info.mapEntryCount = uint32_t(entries.size());
    info.pMapEntries = entries.data();
    info.dataSize = data.size() * sizeof(uint32_t);
    info.pData = data.data();
    return count > 0 ? &info : nullptr;
}

float sampleLocationCoordinate(int8_t value, float rangeMin, float rangeMax) {
    return float(value + 8) * (rangeMax - rangeMin) / 15.0f + rangeMin;
}

namespace {

// The shader must not be null; fill tests that before calling. The stage borrows the module and
// the entry point's characters from the shader, so the shader has to live until the pipeline has
// been created.
VkPipelineShaderStageCreateInfo shaderStage(VkShaderStageFlagBits stage, const RenderShader *shader,
                                            const VkSpecializationInfo *specialization) {
    const auto *vulkanShader = static_cast<const VulkanShader *>(shader);
    VkPipelineShaderStageCreateInfo info = {VK_STRUCTURE_TYPE_PIPELINE_SHADER_STAGE_CREATE_INFO};
    info.stage = stage;
    info.module = vulkanShader->vk;
    info.pName = vulkanShader->entryPointName.c_str();
    info.pSpecializationInfo = specialization;
    return info;
}

// Only the operations and the comparison differ between faces. Both masks and the reference come
// from the pipeline description, so front and back get the same three values.
VkStencilOpState stencilFace(const RenderStencilFaceDesc &face, const RenderGraphicsPipelineDesc &desc) {
    VkStencilOpState state = {};
    state.failOp = vkconv::toStencilOp(face.failOp);
    state.passOp = vkconv::toStencilOp(face.passOp);
    state.depthFailOp = vkconv::toStencilOp(face.depthFailOp);
    state.compareOp = vkconv::toCompareOp(face.compareFunction);
    state.compareMask = desc.stencilReadMask;
    state.writeMask = desc.stencilWriteMask;
    state.reference = desc.stencilReference;
    return state;
}

} // namespace

// Every pointer in createInfo leads to a member of this object or to memory the description's
// shaders own, so the record is usable only while both exist and until the next fill. The layout
// and render pass must be set after this call, since it resets createInfo as a whole.
void GraphicsPipelineState::fill(const RenderGraphicsPipelineDesc &desc,
                                 const VkPhysicalDeviceSampleLocationsPropertiesEXT &sampleLocationProperties) {
    // The object is reused from one pipeline to the next, so entries of the last description have
    // to go first. Clearing a vector keeps its capacity, which spares later fills the allocations.
    stages.clear();
    bindings.clear();
    attributes.clear();
    blendAttachments.clear();
    dynamicStates.clear();
    sampleLocations.clear();
    colorFormats.clear();

    // All stages share this one block. A shader without a constant of a given id simply ignores
    // that entry, as Vulkan allows.
    const VkSpecializationInfo *specializationInfo = specialization.fill(desc.specConstants, desc.specConstantsCount);
    // A null shader adds no stage, so a depth-only pipeline with just a vertex shader ends up with
    // a stageCount of 1.
    if (desc.vertexShader != nullptr) {
        stages.push_back(shaderStage(VK_SHADER_STAGE_VERTEX_BIT, desc.vertexShader, specializationInfo));
    }
    if (desc.geometryShader != nullptr) {
        stages.push_back(shaderStage(VK_SHADER_STAGE_GEOMETRY_BIT, desc.geometryShader, specializationInfo));
    }
    if (desc.pixelShader != nullptr) {
        stages.push_back(shaderStage(VK_SHADER_STAGE_FRAGMENT_BIT, desc.pixelShader, specializationInfo));
    }

    for (uint32_t i = 0; i < desc.inputSlotsCount; i++) {
        const RenderInputSlot &slot = desc.inputSlots[i];
        // The binding number is the slot's own index and not its position in the list. Attributes
        // refer to it through slotIndex, so the two numbers must agree for an attribute to find
        // its buffer.
        bindings.push_back({slot.index, slot.stride, vkconv::toInputRate(slot.classification)});
    }
    for (uint32_t i = 0; i < desc.inputElementsCount; i++) {
        const RenderInputElement &element = desc.inputElements[i];
        attributes.push_back({element.location, element.slotIndex, vkconv::toVk(element.format), element.alignedByteOffset});
    }
    // Assigning a braced value with only sType set also zeroes the remaining members. The records
    // below rely on this to drop whatever an earlier fill left in them, pNext included.
    vertexInput = {VK_STRUCTURE_TYPE_PIPELINE_VERTEX_INPUT_STATE_CREATE_INFO};
    vertexInput.vertexBindingDescriptionCount = uint32_t(bindings.size());
    vertexInput.pVertexBindingDescriptions = bindings.data();
    vertexInput.vertexAttributeDescriptionCount = uint32_t(attributes.size());
    vertexInput.pVertexAttributeDescriptions = attributes.data();

    inputAssembly = {VK_STRUCTURE_TYPE_PIPELINE_INPUT_ASSEMBLY_STATE_CREATE_INFO};
    inputAssembly.topology = vkconv::toTopology(desc.primitiveTopology);
    // With restart on, an index with all bits set ends the current strip and begins a new one.
    // List topologies keep it off, since core Vulkan does not permit it there.
    inputAssembly.primitiveRestartEnable = desc.primitiveTopology == RenderPrimitiveTopology::LINE_STRIP ||
                                           desc.primitiveTopology == RenderPrimitiveTopology::TRIANGLE_STRIP;

    // One dynamic viewport and scissor, whatever the number of targets.
    viewport = {VK_STRUCTURE_TYPE_PIPELINE_VIEWPORT_STATE_CREATE_INFO};
    // The counts are still needed although the viewport and scissor pointers stay null: the values
    // come from commands, because both states are listed as dynamic further down.
    viewport.viewportCount = 1;
    viewport.scissorCount = 1;

    rasterization = {VK_STRUCTURE_TYPE_PIPELINE_RASTERIZATION_STATE_CREATE_INFO};
    // Core Vulkan has no separate switch for depth clipping. Enabling the clamp turns clipping
    // off, hence the negation.
    rasterization.depthClampEnable = !desc.depthClipEnabled;
    rasterization.rasterizerDiscardEnable = VK_FALSE;
    rasterization.polygonMode = VK_POLYGON_MODE_FILL;
    rasterization.cullMode = vkconv::toCullMode(desc.cullMode);
    rasterization.frontFace = vkconv::toFrontFace(desc.frontFace);
    if (desc.dynamicDepthBiasEnabled) {
        // The three bias factors stay zero here, because Vulkan ignores them once the depth bias
        // is a dynamic state and takes the values set on the command buffer.
        rasterization.depthBiasEnable = VK_TRUE;
    } else {
        // One nonzero term is enough to enable the bias. A depthBias of 0 with a slope factor of
        // 1.5 still enables it, while three zeros leave it off.
        rasterization.depthBiasEnable =
            desc.depthBias != 0 || desc.depthBiasClamp != 0.0f || desc.slopeScaledDepthBias != 0.0f;
        rasterization.depthBiasConstantFactor = float(desc.depthBias);
        rasterization.depthBiasClamp = desc.depthBiasClamp;
        rasterization.depthBiasSlopeFactor = desc.slopeScaledDepthBias;
    }
    // The line width is not dynamic, so it must be valid here; any value other than 1.0 would need
    // the wideLines device feature.
    rasterization.lineWidth = 1.0f;

    const uint32_t sampleCount = desc.multisampling.sampleCount;
    multisample = {VK_STRUCTURE_TYPE_PIPELINE_MULTISAMPLE_STATE_CREATE_INFO};
    // Vulkan's sample count bits have the same value as the count they stand for, so 4 casts
    // straight to VK_SAMPLE_COUNT_4_BIT. This holds only for powers of two from 1 to 64.
    multisample.rasterizationSamples = VkSampleCountFlagBits(sampleCount);
    multisample.sampleShadingEnable = VK_FALSE;
    multisample.alphaToCoverageEnable = desc.alphaToCoverageEnabled;
    if (desc.multisampling.sampleLocationsEnabled) {
        // Vulkan gives one coordinate range for both axes, so x and y are mapped with the same two
        // bounds. The description must hold at least sampleCount locations.
        const float *range = sampleLocationProperties.sampleLocationCoordinateRange;
        for (uint32_t i = 0; i < sampleCount; i++) {
            const RenderMultisamplingLocation &location = desc.multisampling.sampleLocations[i];
            sampleLocations.push_back({sampleLocationCoordinate(location.x, range[0], range[1]),
                                       sampleLocationCoordinate(location.y, range[0], range[1])});
        }
        sampleLocationsState = {VK_STRUCTURE_TYPE_PIPELINE_SAMPLE_LOCATIONS_STATE_CREATE_INFO_EXT};
        sampleLocationsState.sampleLocationsEnable = VK_TRUE;
        VkSampleLocationsInfoEXT &info = sampleLocationsState.sampleLocationsInfo;
        info = {VK_STRUCTURE_TYPE_SAMPLE_LOCATIONS_INFO_EXT};
        info.sampleLocationsPerPixel = VkSampleCountFlagBits(sampleCount);
        // The locations repeat for every pixel. Vulkan expects the count to be samples per pixel
        // times grid width times grid height, which with a 1 by 1 grid is sampleCount itself, such
        // as 4 * 1 * 1 = 4.
        info.sampleLocationGridSize = {1, 1};
        info.sampleLocationsCount = uint32_t(sampleLocations.size());
        info.pSampleLocations = sampleLocations.data();
        // The extension record is chained only when custom locations are asked for. Without them
        // pNext stays null from the reset above, even if the previous pipeline used them.
        multisample.pNext = &sampleLocationsState;
    }

    depthStencil = {VK_STRUCTURE_TYPE_PIPELINE_DEPTH_STENCIL_STATE_CREATE_INFO};
    depthStencil.depthTestEnable = desc.depthEnabled;
    depthStencil.depthWriteEnable = desc.depthWriteEnabled;
    depthStencil.depthCompareOp = vkconv::toCompareOp(desc.depthFunction);
    depthStencil.depthBoundsTestEnable = VK_FALSE;
    depthStencil.stencilTestEnable = desc.stencilEnabled;
    depthStencil.front = stencilFace(desc.stencilFrontFace, desc);
    depthStencil.back = stencilFace(desc.stencilBackFace, desc);
    depthStencil.minDepthBounds = 0.0f;
    depthStencil.maxDepthBounds = 1.0f;

    // Blend state and colour format are appended in the same pass, which keeps the two lists equal
    // in length and order. The render pass is created from colorFormats, and its colour
    // attachments must match the blend attachments one for one.
    for (uint32_t i = 0; i < desc.renderTargetCount; i++) {
        const RenderBlendDesc &blend = desc.renderTargetBlend[i];
        VkPipelineColorBlendAttachmentState attachment = {};
        attachment.blendEnable = blend.blendEnabled;
        attachment.srcColorBlendFactor = vkconv::toBlendFactor(blend.srcBlend);
        attachment.dstColorBlendFactor = vkconv::toBlendFactor(blend.dstBlend);
        attachment.colorBlendOp = vkconv::toBlendOp(blend.blendOp);
        attachment.srcAlphaBlendFactor = vkconv::toBlendFactor(blend.srcBlendAlpha);
        attachment.dstAlphaBlendFactor = vkconv::toBlendFactor(blend.dstBlendAlpha);
        attachment.alphaBlendOp = vkconv::toBlendOp(blend.blendOpAlpha);
        // The mask is copied without conversion, so its bits have to follow Vulkan's order: red 1,
        // green 2, blue 4, alpha 8.
        attachment.colorWriteMask = blend.renderTargetWriteMask;
        blendAttachments.push_back(attachment);
        colorFormats.push_back(vkconv::toVk(desc.renderTargetFormat[i]));
    }
    // No record in createInfo reads this format. It is kept for the constructor, which passes it
    // to createVulkanRenderPass along with the colour formats.
    depthFormat = vkconv::toVk(desc.depthTargetFormat);
    colorBlend = {VK_STRUCTURE_TYPE_PIPELINE_COLOR_BLEND_STATE_CREATE_INFO};
    colorBlend.logicOpEnable = desc.logicOpEnabled;
    colorBlend.logicOp = vkconv::toLogicOp(desc.logicOp);
    colorBlend.attachmentCount = uint32_t(blendAttachments.size());
    colorBlend.pAttachments = blendAttachments.data();

    dynamicStates.push_back(VK_DYNAMIC_STATE_VIEWPORT);
    dynamicStates.push_back(VK_DYNAMIC_STATE_SCISSOR);
    // This condition has to stay the same as the one that leaves the static bias factors at zero.
    // If the state were not listed here, those zeros would be used as the bias.
    if (desc.dynamicDepthBiasEnabled) {
        dynamicStates.push_back(VK_DYNAMIC_STATE_DEPTH_BIAS);
    }
    dynamic = {VK_STRUCTURE_TYPE_PIPELINE_DYNAMIC_STATE_CREATE_INFO};
    dynamic.dynamicStateCount = uint32_t(dynamicStates.size());
    dynamic.pDynamicStates = dynamicStates.data();

    createInfo = {VK_STRUCTURE_TYPE_GRAPHICS_PIPELINE_CREATE_INFO};
    createInfo.stageCount = uint32_t(stages.size());
    createInfo.pStages = stages.data();
    createInfo.pVertexInputState = &vertexInput;
    createInfo.pInputAssemblyState = &inputAssembly;
    createInfo.pViewportState = &viewport;
    createInfo.pRasterizationState = &rasterization;
    createInfo.pMultisampleState = &multisample;
    createInfo.pDepthStencilState = &depthStencil;
    createInfo.pColorBlendState = &colorBlend;
    createInfo.pDynamicState = &dynamic;
    createInfo.subpass = 0;
}

// Symbols become stages, while raygen and miss symbols and hit groups become shader groups;
// nameProgramMap holds group indices, not stage indices. For the symbols raygen, closest hit, miss
// and one hit group, the stages are 0, 1 and 2, and the groups are raygen 0, miss 1 and hit group
// 2, whose closestHitShader is stage 1.
void RaytracingPipelineState::fill(const RenderRaytracingPipelineDesc &desc) {
    stages.clear();
    groups.clear();
    specializations.clear();
    nameProgramMap.clear();
    std::unordered_map<std::string, uint32_t> stageIndices;

    auto group = [](VkRayTracingShaderGroupTypeKHR type) {
        VkRayTracingShaderGroupCreateInfoKHR info = {VK_STRUCTURE_TYPE_RAY_TRACING_SHADER_GROUP_CREATE_INFO_KHR};
        info.type = type;
        // Zero is a valid stage index, so each unused member needs the explicit marker; a zeroed
        // record would refer to the first stage four times.
        info.generalShader = VK_SHADER_UNUSED_KHR;
        info.closestHitShader = VK_SHADER_UNUSED_KHR;
        info.anyHitShader = VK_SHADER_UNUSED_KHR;
        info.intersectionShader = VK_SHADER_UNUSED_KHR;
        return info;
    };

    for (uint32_t l = 0; l < desc.librariesCount; l++) {
        const RenderRaytracingPipelineLibrary &library = desc.libraries[l];
        const auto *shader = static_cast<const VulkanShader *>(library.shader);
        for (uint32_t s = 0; s < library.symbolsCount; s++) {
            const RenderRaytracingPipelineLibrarySymbol &symbol = library.symbols[s];
            // The export name, when given, is the one that hit groups and getProgram look up. The
            // import name must be set in either case, because it is also the entry point inside
            // the module.
            const std::string programName = symbol.exportName != nullptr ? symbol.exportName : symbol.importName;
            // The index is read before the stage is appended at the end of the loop body, so it is
            // the position that stage will take.
            const uint32_t stageIndex = uint32_t(stages.size());
            if (symbol.type == RenderRaytracingPipelineLibrarySymbolType::RAYGEN ||
                symbol.type == RenderRaytracingPipelineLibrarySymbolType::MISS) {
                // A raygen or miss shader forms a group alone. Symbols of other types get only a
                // stage here and reach a group when a hit group names them.
                VkRayTracingShaderGroupCreateInfoKHR general = group(VK_RAY_TRACING_SHADER_GROUP_TYPE_GENERAL_KHR);
                general.generalShader = stageIndex;
                nameProgramMap[programName] = uint32_t(groups.size());
                groups.push_back(general);
            }
            VkPipelineShaderStageCreateInfo stage = {VK_STRUCTURE_TYPE_PIPELINE_SHADER_STAGE_CREATE_INFO};
            stage.stage = vkconv::toShaderStage(symbol.type);
            stage.module = shader != nullptr ? shader->vk : VK_NULL_HANDLE;
            stage.pName = symbol.importName;
            if (symbol.specConstantsCount > 0) {
                // Stages keep pointers into these blocks, so adding a block must not move the
                // earlier ones. A deque guarantees that for emplace_back, while a vector would
                // leave the pointers dangling once it grew.
                specializations.emplace_back();
                stage.pSpecializationInfo = specializations.back().fill(symbol.specConstants, symbol.specConstantsCount);
            }
            // If two symbols share a name, the later one replaces the earlier in the map, though
            // both remain in the stage list.
            stageIndices[programName] = stageIndex;
            stages.push_back(stage);
        }
    }

    // Members that name no symbol stay unused.
    auto stageOf = [&](const char *name) {
        if (name == nullptr) {
            return VK_SHADER_UNUSED_KHR;
        }
        auto it = stageIndices.find(name);
        return it != stageIndices.end() ? it->second : VK_SHADER_UNUSED_KHR;
    };
    // Hit groups are handled after all libraries, so they may name symbols from any of them, and
    // their indices follow those of the raygen and miss groups.
    for (uint32_t h = 0; h < desc.hitGroupsCount; h++) {
        const RenderRaytracingPipelineHitGroup &hitGroup = desc.hitGroups[h];
        VkRayTracingShaderGroupCreateInfoKHR info = group(VK_RAY_TRACING_SHADER_GROUP_TYPE_TRIANGLES_HIT_GROUP_KHR);
        info.closestHitShader = stageOf(hitGroup.closestHitName);
        info.anyHitShader = stageOf(hitGroup.anyHitName);
        info.intersectionShader = stageOf(hitGroup.intersectionName);
        nameProgramMap[hitGroup.hitGroupName] = uint32_t(groups.size());
        groups.push_back(info);
    }
}

} // namespace vkpipe

// Compute pipeline.

VulkanComputePipeline::VulkanComputePipeline(VulkanDevice *device, const RenderComputePipelineDesc &desc)
    : VulkanPipeline(device, Type::Compute) {
    // The block is a local of the constructor because the create call below reads its pointers; it
    // has to outlive that call and nothing more.
    vkpipe::SpecializationBlock specialization;
    VkComputePipelineCreateInfo info = {VK_STRUCTURE_TYPE_COMPUTE_PIPELINE_CREATE_INFO};
    const auto *shader = static_cast<const VulkanShader *>(desc.computeShader);
    info.stage = {VK_STRUCTURE_TYPE_PIPELINE_SHADER_STAGE_CREATE_INFO};
    info.stage.stage = VK_SHADER_STAGE_COMPUTE_BIT;
    info.stage.module = shader->vk;
    info.stage.pName = shader->entryPointName.c_str();
    info.stage.pSpecializationInfo = specialization.fill(desc.specConstants, desc.specConstantsCount);
    info.layout = static_cast<const VulkanPipelineLayout *>(desc.pipelineLayout)->vk;
    VkResult res = vkCreateComputePipelines(device->vk, VK_NULL_HANDLE, 1, &info, nullptr, &vk);
    if (res != VK_SUCCESS) {
        reportVulkanError("vkCreateComputePipelines", res);
        // The handle is reset after a failure so that the destructor has nothing to destroy.
        vk = VK_NULL_HANDLE;
    }
}

VulkanComputePipeline::~VulkanComputePipeline() {
    if (vk != VK_NULL_HANDLE) {
        vkDestroyPipeline(device->vk, vk, nullptr);
    }
}

void VulkanComputePipeline::setName(const std::string &) {}

RenderPipelineProgram VulkanComputePipeline::getProgram(const std::string &) const {
    return {};
}

// Graphics pipeline.

VulkanGraphicsPipeline::VulkanGraphicsPipeline(VulkanDevice *device, const RenderGraphicsPipelineDesc &desc)
    : VulkanPipeline(device, Type::Graphics) {
    // One state per thread keeps its vectors' capacity between pipelines and lets threads create
    // pipelines at the same time without sharing records.
    thread_local vkpipe::GraphicsPipelineState state;
    state.fill(desc, device->sampleLocationProperties);
    // The render pass comes first because createInfo must name it. It is built from the formats
    // that fill has just gathered, and with the same sample count as the multisample state, as
    // Vulkan requires the two to agree.
    renderPass = createVulkanRenderPass(device, state.colorFormats.data(), uint32_t(state.colorFormats.size()),
                                        state.depthFormat, VkSampleCountFlagBits(desc.multisampling.sampleCount));
    if (renderPass == VK_NULL_HANDLE) {
        return;
    }
    state.createInfo.layout = static_cast<const VulkanPipelineLayout *>(desc.pipelineLayout)->vk;
    state.createInfo.renderPass = renderPass;
    VkResult res = vkCreateGraphicsPipelines(device->vk, VK_NULL_HANDLE, 1, &state.createInfo, nullptr, &vk);
    if (res != VK_SUCCESS) {
        reportVulkanError("vkCreateGraphicsPipelines", res);
        vk = VK_NULL_HANDLE;
    }
}

// The two handles are tested separately, since a failed pipeline creation leaves a render pass
// behind that still has to be released.
VulkanGraphicsPipeline::~VulkanGraphicsPipeline() {
    if (vk != VK_NULL_HANDLE) {
        vkDestroyPipeline(device->vk, vk, nullptr);
    }
    if (renderPass != VK_NULL_HANDLE) {
        vkDestroyRenderPass(device->vk, renderPass, nullptr);
    }
}

void VulkanGraphicsPipeline::setName(const std::string &) {}

RenderPipelineProgram VulkanGraphicsPipeline::getProgram(const std::string &) const {
    return {};
}

// Raytracing pipeline.

VulkanRaytracingPipeline::VulkanRaytracingPipeline(VulkanDevice *device, const RenderRaytracingPipelineDesc &desc)
    : VulkanPipeline(device, Type::Raytracing) {
    vkpipe::RaytracingPipelineState state;
    state.fill(desc);
    // The map is copied before the capability test, so getProgram can resolve names even when no
    // native pipeline was created.
    nameProgramMap = state.nameProgramMap;
    // Without the extension there is no function to call.
    if (!device->capabilities.raytracing) {
        reportVulkanError("vkCreateRayTracingPipelinesKHR", VK_ERROR_EXTENSION_NOT_PRESENT);
        return;
    }
    VkRayTracingPipelineCreateInfoKHR info = {VK_STRUCTURE_TYPE_RAY_TRACING_PIPELINE_CREATE_INFO_KHR};
    info.stageCount = uint32_t(state.stages.size());
    info.pStages = state.stages.data();
    info.groupCount = uint32_t(state.groups.size());
    info.pGroups = state.groups.data();
    info.maxPipelineRayRecursionDepth = desc.maxRecursionDepth;
    info.layout = static_cast<const VulkanPipelineLayout *>(desc.pipelineLayout)->vk;
    VkResult res = vkCreateRayTracingPipelinesKHR(device->vk, VK_NULL_HANDLE, VK_NULL_HANDLE, 1, &info, nullptr, &vk);
    if (res != VK_SUCCESS) {
        reportVulkanError("vkCreateRayTracingPipelinesKHR", res);
        vk = VK_NULL_HANDLE;
        return;
    }
    // The count is stored only after success. It is the bound that setShaderBindingTable later
    // uses to fetch handles and to reject program indices.
    groupCount = uint32_t(state.groups.size());
}

VulkanRaytracingPipeline::~VulkanRaytracingPipeline() {
    if (vk != VK_NULL_HANDLE) {
        vkDestroyPipeline(device->vk, vk, nullptr);
    }
    nameProgramMap.clear();
}

void VulkanRaytracingPipeline::setName(const std::string &) {}

// The result is the shader group index, or 0xFFFFFFFF for an unknown name. That value is not below
// any group count, so the shader binding table leaves a zero record for it.
RenderPipelineProgram VulkanRaytracingPipeline::getProgram(const std::string &name) const {
    auto it = nameProgramMap.find(name);
    return {it != nameProgramMap.end() ? it->second : 0xFFFFFFFFu};
}

// Device factories.

std::unique_ptr<RenderPipeline> VulkanDevice::createComputePipeline(const RenderComputePipelineDesc &desc) {
    // The constructor reports a native failure instead of throwing, so the factories here return
    // an object even then, and a non-null result does not prove that the pipeline exists.
    return std::make_unique<VulkanComputePipeline>(this, desc);
}

std::unique_ptr<RenderPipeline> VulkanDevice::createGraphicsPipeline(const RenderGraphicsPipelineDesc &desc) {
    return std::make_unique<VulkanGraphicsPipeline>(this, desc);
}

// The second pipeline argument is ignored; each call builds the whole pipeline from the
// description.
std::unique_ptr<RenderPipeline> VulkanDevice::createRaytracingPipeline(const RenderRaytracingPipelineDesc &desc,
                                                                       const RenderPipeline *) {
    return std::make_unique<VulkanRaytracingPipeline>(this, desc);
}

// Binding.

void VulkanCommandList::setPipeline(const RenderPipeline *pipeline) {
    // The native handle is read through the concrete classes, so the stored type selects both the
    // cast and the bind point. The pipeline must not be null, since its type is read at once.
    const auto *vulkanPipeline = static_cast<const VulkanPipeline *>(pipeline);
    switch (vulkanPipeline->type) {
    case VulkanPipeline::Type::Compute:
        vkCmdBindPipeline(vk, VK_PIPELINE_BIND_POINT_COMPUTE, static_cast<const VulkanComputePipeline *>(pipeline)->vk);
        break;
    case VulkanPipeline::Type::Graphics:
        vkCmdBindPipeline(vk, VK_PIPELINE_BIND_POINT_GRAPHICS, static_cast<const VulkanGraphicsPipeline *>(pipeline)->vk);
        break;
    case VulkanPipeline::Type::Raytracing:
        vkCmdBindPipeline(vk, VK_PIPELINE_BIND_POINT_RAY_TRACING_KHR,
                          static_cast<const VulkanRaytracingPipeline *>(pipeline)->vk);
        break;
    default: break;
    }
}

} // namespace rhi
