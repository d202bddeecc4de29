/*
 * Builds the fixed compute and full-screen graphics pipelines from embedded SPIR-V programs,
 * together with two sampler sets. An entry pairs a pipeline with its layout, and the small helpers
 * below derive both from descriptor set descriptions, a push-constant size and some fixed state.
 * setupCommonShaders makes what does not depend on the sample count, and setupMultisamplingShaders
 * makes the rest; neither needs the other to have run. Both return without creating anything when
 * the interface reports another shader format, so the entries then stay as they were.
 */
#include "dlr/gpu_core/shader_library.h"

#include <cfloat>
#include <cstdio>
#include <initializer_list>

#include "dlr/gpu_core/texture_desc.h"
#include "dlr/gpu_core/framebuffer_descriptor_sets.h"
#include "dlr/gpu_core/pass_descriptor_sets.h"
#include "dlr/gpu_core/raster_descriptor_sets.h"
#include "box_filter_comp.h"
#include "color_to_depth_copy_frag.h"
#include "color_to_depth_copy_ms2_frag.h"
#include "color_to_depth_copy_ms4_frag.h"
#include "color_to_depth_copy_ms8_frag.h"
#include "depth_to_color_copy_frag.h"
#include "depth_to_color_copy_ms2_frag.h"
#include "depth_to_color_copy_ms4_frag.h"
#include "depth_to_color_copy_ms8_frag.h"
#include "embedded_program.h"
#include "fb_changes_draw_color_frag.h"
#include "fb_changes_draw_depth_frag.h"
#include "fb_readback_color_comp.h"
#include "fb_readback_depth_comp.h"
#include "fb_readback_depth_ms_comp.h"
#include "fb_reinterpret_comp.h"
#include "fb_upload_comp.h"
#include "fb_upload_compare_comp.h"
#include "fb_upload_count_clear_comp.h"
#include "fullscreen_vert.h"
#include "idle_comp.h"
#include "rsp_modify_comp.h"
#include "rsp_process_comp.h"
#include "rsp_vertex_test_z_comp.h"
#include "rsp_vertex_test_z_ms_comp.h"
#include "rsp_world_comp.h"
#include "texture_copy_frag.h"
#include "texture_decode_comp.h"
#include "texture_resolve_ms2_frag.h"
#include "texture_resolve_ms4_frag.h"
#include "texture_resolve_ms8_frag.h"
#include "video_interface_frag.h"
#include "video_interface_pixel_scaling_frag.h"

namespace DLR {

// Samplers.

std::array<rhi::RenderSamplerDesc, SamplerSet::Count> SamplerSet::descriptions(bool linear) {
    using Mode = rhi::RenderTextureAddressMode;
    // The row order is shared with the pointer table in create and the list in members, and all
    // three must change together. Row 5, for example, is MIRROR on U and CLAMP on V, which create
    // stores in mirrorClamp.
    const Mode modes[Count][2] = {{Mode::WRAP, Mode::WRAP},     {Mode::WRAP, Mode::MIRROR},
                                  {Mode::WRAP, Mode::CLAMP},    {Mode::MIRROR, Mode::WRAP},
                                  {Mode::MIRROR, Mode::MIRROR}, {Mode::MIRROR, Mode::CLAMP},
                                  {Mode::CLAMP, Mode::WRAP},    {Mode::CLAMP, Mode::MIRROR},
                                  {Mode::CLAMP, Mode::CLAMP},   {Mode::BORDER, Mode::BORDER}};
    rhi::RenderSamplerDesc desc;
    desc.minFilter = desc.magFilter = linear ? rhi::RenderFilter::LINEAR : rhi::RenderFilter::NEAREST;
    // Blending between mip levels stays linear in the nearest set too; only the filter within a
    // level follows the argument.
    desc.mipmapMode = rhi::RenderMipmapMode::LINEAR;
    desc.addressW = Mode::CLAMP;
    // Shifts the choice of mip level towards the sharper one: a computed level of 1.0 is sampled
    // at 0.75.
    desc.mipLODBias = -0.25f;
    desc.maxAnisotropy = 16;
    // The nearest set turns anisotropy off, so the maximum above has an effect only in the linear
    // set.
    desc.anisotropyEnabled = linear;
    desc.comparisonFunc = rhi::RenderComparisonFunction::NEVER;
    desc.comparisonEnabled = false;
    desc.borderColor = rhi::RenderBorderColor::OPAQUE_BLACK;
    desc.minLOD = 0.0f;
    // Sets no upper limit, leaving the texture's own mip count as the bound.
    desc.maxLOD = FLT_MAX;
    desc.shaderVisibility = rhi::RenderShaderVisibility::ALL;
    std::array<rhi::RenderSamplerDesc, Count> descs;
    for (uint32_t i = 0; i < Count; i++) {
        descs[i] = desc;
        descs[i].addressU = modes[i][0];
        descs[i].addressV = modes[i][1];
    }
    return descs;
}

void SamplerSet::create(rhi::RenderDevice *device, bool linear) {
    // Pointers to the members, so that one loop can fill them by index from the descriptions.
    std::unique_ptr<rhi::RenderSampler> *samplers[Count] = {&wrapWrap,   &wrapMirror,   &wrapClamp,   &mirrorWrap,
                                                            &mirrorMirror, &mirrorClamp, &clampWrap,   &clampMirror,
                                                            &clampClamp, &borderBorder};
    const auto descs = descriptions(linear);
    for (uint32_t i = 0; i < Count; i++) {
        *samplers[i] = device->createSampler(descs[i]);
    }
}

// Gives non-owning pointers in the same order as descriptions. They are null before create has
// run, and the set must outlive their use.
std::array<const rhi::RenderSampler *, SamplerSet::Count> SamplerSet::members() const {
    return {wrapWrap.get(),  wrapMirror.get(),  wrapClamp.get(),   mirrorWrap.get(), mirrorMirror.get(),
            mirrorClamp.get(), clampWrap.get(), clampMirror.get(), clampClamp.get(), borderBorder.get()};
}

// Entries.

namespace {

using Program = EmbeddedProgram;

// Taking the array by reference lets N be deduced; passed as a plain pointer, the program would
// lose its length.
template <size_t N>
Program program(const uint32_t (&words)[N]) {
    return embeddedProgram(words);
}

// The format is fixed to SPIR-V, so both setup methods check hasSpirvPrograms before they get
// here.
std::unique_ptr<rhi::RenderShader> createShader(rhi::RenderDevice *device, Program code) {
    return device->createShader(code.words, code.size, "main", rhi::RenderShaderFormat::SPIRV);
}

// The layout from the sets (in set order) and an optional push-constant block
// visible to the given stage.
std::unique_ptr<rhi::RenderPipelineLayout> createLayout(rhi::RenderDevice *device,
                                                        std::initializer_list<const DescriptorSetBase *> sets,
                                                        uint32_t pushConstantSize, rhi::RenderShaderStageFlags stage) {
    rhi::PipelineLayoutBuilder builder;
    builder.begin();
    for (const DescriptorSetBase *set : sets) {
        // The position in the list becomes the set number: {&uploadSet, &outputSet} makes
        // uploadSet set 0 and outputSet set 1. Swapping two entries would break the match with the
        // program's bindings.
        builder.addDescriptorSetLayout(set->getDescriptorSetDesc());
    }
    // A size of zero means the program takes no constants, and the layout then gets no range at
    // all.
    if (pushConstantSize > 0) {
        builder.addPushConstantRange(0, 0, pushConstantSize, stage);
    }
    builder.end();
    return builder.create(device);
}

// Fills the entry with a layout and a pipeline built on it. The entry owns the layout, which has
// to stay alive for binding sets and constants later, while the shader object is needed only
// during pipeline creation and goes at return.
void createComputeEntry(rhi::RenderDevice *device, ShaderLibrary::Entry &entry, Program code,
                        std::initializer_list<const DescriptorSetBase *> sets, uint32_t pushConstantSize) {
    entry.layout = createLayout(device, sets, pushConstantSize, rhi::RenderShaderStageFlag::COMPUTE);
    std::unique_ptr<rhi::RenderShader> shader = createShader(device, code);
    rhi::RenderComputePipelineDesc desc;
    desc.pipelineLayout = entry.layout.get();
    desc.computeShader = shader.get();
    entry.pipeline = device->createComputePipeline(desc);
}

// The fixed state of a full-screen pass that differs between entries.
struct GraphicsState {
    // Has to equal the format of the target the pass draws into. The default is only a
    // placeholder, since createGraphicsEntry declares one colour target for every entry.
    rhi::RenderFormat colorFormat = rhi::RenderFormat::UNKNOWN;
    // A D32_FLOAT attachment written with every fragment (comparison always).
    bool depthCopy = false;
    bool alphaBlending = false;
    // Borrowed and copied into the pipeline description, so it need only outlive the
    // createGraphicsEntry call. Null keeps the description's default sample state.
    const rhi::RenderMultisampling *multisampling = nullptr;
};

// Graphics counterpart of createComputeEntry. The vertex shader is passed in because one
// full-screen program serves all the entries of a setup call; the pixel shader is created here and
// released once the pipeline exists. Push constants are visible to the pixel stage only.
void createGraphicsEntry(rhi::RenderDevice *device, ShaderLibrary::Entry &entry, const rhi::RenderShader *vertexShader,
                         Program pixelCode, std::initializer_list<const DescriptorSetBase *> sets,
                         uint32_t pushConstantSize, const GraphicsState &state) {
    entry.layout = createLayout(device, sets, pushConstantSize, rhi::RenderShaderStageFlag::PIXEL);
    std::unique_ptr<rhi::RenderShader> pixelShader = createShader(device, pixelCode);
    rhi::RenderGraphicsPipelineDesc desc;
    desc.pipelineLayout = entry.layout.get();
    desc.vertexShader = vertexShader;
    desc.pixelShader = pixelShader.get();
    desc.renderTargetCount = 1;
    desc.renderTargetFormat[0] = state.colorFormat;
    if (state.alphaBlending) {
        rhi::RenderBlendDesc &blend = desc.renderTargetBlend[0];
        blend.blendEnabled = true;
        blend.srcBlend = rhi::RenderBlend::SRC_ALPHA;
        blend.dstBlend = rhi::RenderBlend::INV_SRC_ALPHA;
        blend.blendOp = rhi::RenderBlendOperation::ADD;
        blend.srcBlendAlpha = rhi::RenderBlend::ONE;
        blend.dstBlendAlpha = rhi::RenderBlend::INV_SRC_ALPHA;
        blend.blendOpAlpha = rhi::RenderBlendOperation::ADD;
    }
    if (state.depthCopy) {
        desc.depthTargetFormat = rhi::RenderFormat::D32_FLOAT;
        // The depth test must be on for depth writes to happen at all; the ALWAYS comparison then
        // lets every fragment through, whatever the attachment held before.
        desc.depthEnabled = true;
        desc.depthWriteEnabled = true;
        desc.depthFunction = rhi::RenderComparisonFunction::ALWAYS;
    }
    if (state.multisampling != nullptr) {
        desc.multisampling = *state.multisampling;
    }
    entry.pipeline = device->createGraphicsPipeline(desc);
}

// The multisampled forms of the copy and resolve programs for one sample
// count; none for a count without a form.
struct MultisampledPrograms {
    bool exists = false;
    Program depthToColor = {};
    Program colorToDepth = {};
    Program resolve = {};
};

MultisampledPrograms multisampledPrograms(uint32_t sampleCount) {
    switch (sampleCount) {
    case 2: return {true, program(depth_to_color_copy_ms2_frag), program(color_to_depth_copy_ms2_frag),
                    program(texture_resolve_ms2_frag)};
    case 4: return {true, program(depth_to_color_copy_ms4_frag), program(color_to_depth_copy_ms4_frag),
                    program(texture_resolve_ms4_frag)};
    case 8: return {true, program(depth_to_color_copy_ms8_frag), program(color_to_depth_copy_ms8_frag),
                    program(texture_resolve_ms8_frag)};
    // Leaves exists false and the programs empty, so callers must test exists before using them. A
    // sample count of 1 ends here.
    default: return {};
    }
}

// Reports on stderr and returns false for any other format, which the setup methods take as a
// reason to leave early.
bool hasSpirvPrograms(rhi::RenderInterface *renderInterface) {
    if (renderInterface->getCapabilities().shaderFormat != rhi::RenderShaderFormat::SPIRV) {
        fprintf(stderr, "ShaderLibrary: no programs for this device's shader format.\n");
        return false;
    }
    return true;
}

}  // namespace

// Only stores the choices; GPU objects come with the setup calls. usesHDR selects the colour
// format that the pipelines drawing into render targets are built for.
ShaderLibrary::ShaderLibrary(bool usesHDR_, bool hardwareResolve_) : usesHDR(usesHDR_), hardwareResolve(hardwareResolve_) {}

void ShaderLibrary::setupCommonShaders(rhi::RenderInterface *renderInterface, rhi::RenderDevice *device) {
    if (!hasSpirvPrograms(renderInterface)) {
        return;
    }
    // Shared by the graphics entries below and released at the end of the method, after the last
    // pipeline has been created.
    std::unique_ptr<rhi::RenderShader> vertexShader = createShader(device, program(fullscreen_vert));
    // Both sets must exist before the video-interface descriptor sets further down, which take
    // borderBorder samplers from them.
    nearestSamplers.create(device, false);
    linearSamplers.create(device, true);

    // The descriptor sets in this method are locals that serve only to describe a layout; the sets
    // bound at draw or dispatch time are separate objects that must match them.
    RenderTargetDownsampleDescriptorSet downsampleSet;
    createComputeEntry(device, boxFilter, program(box_filter_comp), {&downsampleSet}, sizeof(BoxFilterCB));

    // An empty list and a zero size give a layout with neither sets nor constants.
    createComputeEntry(device, idle, program(idle_comp), {}, 0);

    FramebufferUploadDescriptorSet countSet;
    createComputeEntry(device, fbUploadCountClear, program(fb_upload_count_clear_comp), {&countSet}, 0);

    const uint32_t common = sizeof(FbCommonCB);
    FramebufferUploadAuxDescriptorSet uploadSet;
    FramebufferChangeOutputDescriptorSet outputSet;
    // The compare and upload programs get identical set lists and constant sizes, so both read the
    // same bindings and the same FbCommonCB. A change to either structure affects the two
    // together, and the readback programs below share that constant block as well.
    createComputeEntry(device, fbUploadCompare, program(fb_upload_compare_comp), {&uploadSet, &outputSet}, common);
    createComputeEntry(device, fbUpload, program(fb_upload_comp), {&uploadSet, &outputSet}, common);

    FramebufferReinterpretDescriptorSet reinterpretSet;
    createComputeEntry(device, fbReinterpret, program(fb_reinterpret_comp), {&reinterpretSet}, sizeof(FbReinterpretCB));

    FramebufferReadbackDescriptorSet readbackSet;
    FramebufferReadbackAuxDescriptorSet readbackAuxSet;
    createComputeEntry(device, fbReadbackColor, program(fb_readback_color_comp), {&readbackSet, &readbackAuxSet}, common);
    createComputeEntry(device, fbReadbackDepth, program(fb_readback_depth_comp), {&readbackSet, &readbackAuxSet}, common);
    createComputeEntry(device, fbReadbackDepthMS, program(fb_readback_depth_ms_comp), {&readbackSet, &readbackAuxSet},
                       common);

    VertexModifyDescriptorSet modifySet;
    createComputeEntry(device, rspModify, program(rsp_modify_comp), {&modifySet}, sizeof(RSPModifyCB));
    VertexTransformDescriptorSet processSet;
    createComputeEntry(device, rspProcess, program(rsp_process_comp), {&processSet}, sizeof(RSPProcessCB));
    WorldTransformDescriptorSet worldSet;
    createComputeEntry(device, rspWorld, program(rsp_world_comp), {&worldSet}, sizeof(RSPWorldCB));

    TextureCopyDescriptorSet copySet;
    GraphicsState copyState;
    // Follows usesHDR like the targets themselves, because a pipeline can draw only into an
    // attachment of the format it was built for.
    copyState.colorFormat = colorTargetFormat(usesHDR);
    createGraphicsEntry(device, textureCopy, vertexShader.get(), program(texture_copy_frag), {&copySet},
                        sizeof(TextureCopyCB), copyState);

    TextureDecodeDescriptorSet decodeSet;
    createComputeEntry(device, textureDecode, program(texture_decode_comp), {&decodeSet}, sizeof(TextureDecodeCB));

    // The video-interface output into the swap chain's 8-bit BGRA images;
    // the sampler is part of each layout.
    GraphicsState viState;
    viState.colorFormat = rhi::RenderFormat::B8G8R8A8_UNORM;
    // The nearest and linear entries run the same program and differ only in this sampler, so
    // choosing the filter means choosing the pipeline.
    VideoInterfaceDescriptorSet viNearestSet(nearestSamplers.borderBorder.get());
    VideoInterfaceDescriptorSet viLinearSet(linearSamplers.borderBorder.get());
    const uint32_t viConstants = sizeof(VideoInterfaceCB);
    createGraphicsEntry(device, videoInterfaceNearest, vertexShader.get(), program(video_interface_frag), {&viNearestSet},
                        viConstants, viState);
    createGraphicsEntry(device, videoInterfaceLinear, vertexShader.get(), program(video_interface_frag), {&viLinearSet},
                        viConstants, viState);
    // Reuses the linear set and the same constants, so it can take the place of
    // videoInterfaceLinear without other bindings.
    createGraphicsEntry(device, videoInterfacePixelScaling, vertexShader.get(),
                        program(video_interface_pixel_scaling_frag), {&viLinearSet}, viConstants, viState);
}

// Builds the entries that draw into multisampled targets or read from them, along with their
// single-sample partners. The sample count is baked into the pipelines, so a different count needs
// another call. For a count other than 2, 4 or 8, the MS copies and the resolve are skipped and
// their entries keep what they held.
void ShaderLibrary::setupMultisamplingShaders(rhi::RenderInterface *renderInterface, rhi::RenderDevice *device,
                                              const rhi::RenderMultisampling &multisampling) {
    if (!hasSpirvPrograms(renderInterface)) {
        return;
    }
    std::unique_ptr<rhi::RenderShader> vertexShader = createShader(device, program(fullscreen_vert));
    const MultisampledPrograms ms = multisampledPrograms(multisampling.sampleCount);
    const rhi::RenderFormat colorFormat = colorTargetFormat(usesHDR);

    FramebufferChangeDescriptorSet changeSet;
    GraphicsState changeState;
    changeState.colorFormat = colorFormat;
    changeState.multisampling = &multisampling;
    createGraphicsEntry(device, fbChangesDrawColor, vertexShader.get(), program(fb_changes_draw_color_frag),
                        {&changeSet}, sizeof(FbChangesDrawCommonCB), changeState);
    // The same state goes on to the depth pass, which therefore keeps the colour format and the
    // sample count and gains a depth attachment.
    changeState.depthCopy = true;
    createGraphicsEntry(device, fbChangesDrawDepth, vertexShader.get(), program(fb_changes_draw_depth_frag),
                        {&changeSet}, sizeof(FbChangesDrawCommonCB), changeState);

    RenderTargetCopyDescriptorSet copySet;
    const uint32_t copyConstants = sizeof(RenderTargetCopyCB);
    GraphicsState toColor;
    toColor.colorFormat = colorFormat;
    // The four states are derived by copying, so the order matters: toDepth takes the colour
    // format from toColor, and toDepthMS takes both that format and depthCopy from toDepth. A
    // field set on toColor after these copies would not reach the others.
    GraphicsState toColorMS = toColor;
    toColorMS.multisampling = &multisampling;
    GraphicsState toDepth = toColor;
    toDepth.depthCopy = true;
    GraphicsState toDepthMS = toDepth;
    toDepthMS.multisampling = &multisampling;
    // Built without a sample state, for single-sample targets, and therefore created whatever the
    // sample count is.
    createGraphicsEntry(device, depthToColorCopy, vertexShader.get(), program(depth_to_color_copy_frag), {&copySet},
                        copyConstants, toColor);
    if (ms.exists) {
        createGraphicsEntry(device, depthToColorCopyMS, vertexShader.get(), ms.depthToColor, {&copySet}, copyConstants,
                            toColorMS);
    }
    createGraphicsEntry(device, colorToDepthCopy, vertexShader.get(), program(color_to_depth_copy_frag), {&copySet},
                        copyConstants, toDepth);
    if (ms.exists) {
        createGraphicsEntry(device, colorToDepthCopyMS, vertexShader.get(), ms.colorToDepth, {&copySet}, copyConstants,
                            toDepthMS);
    }

    FramebufferRendererAuxDescriptorSet testSet;
    RasterFramebufferDescriptorSet framebufferSet;
    // testSet is set 0 and framebufferSet set 1 in both test programs.
    createComputeEntry(device, rspVertexTestZ, program(rsp_vertex_test_z_comp), {&testSet, &framebufferSet},
                       sizeof(RSPVertexTestZCB));
    // Created at any sample count, unlike the copies above, because one program covers the
    // multisampled case instead of one per count.
    createComputeEntry(device, rspVertexTestZMS, program(rsp_vertex_test_z_ms_comp), {&testSet, &framebufferSet},
                       sizeof(RSPVertexTestZCB));

    if (ms.exists) {
        TextureCopyDescriptorSet resolveSet;
        GraphicsState resolveState;
        // No sample state is set, because the pass writes a single-sample target; the samples are
        // read in the pixel program, which is why that program is chosen by count.
        resolveState.colorFormat = colorFormat;
        createGraphicsEntry(device, textureResolve, vertexShader.get(), ms.resolve, {&resolveSet},
                            sizeof(TextureCopyCB), resolveState);
    }
}

}  // namespace DLR
