/*
 * Translates the interface's compute and graphics pipeline descriptions into native Direct3D 12
 * ones and creates the pipeline states from them. The describe methods only fill structures, and
 * the constructors pass the result to the device and report a failed creation. The native
 * descriptions borrow shader bytecode, semantic names and the input element array, so the sources
 * of these must stay alive until the create call returns. The graphics pipeline also keeps the
 * state that Direct3D 12 sets on the command list instead of in the pipeline.
 */
#include "d3d12_conversions.h"
#include "d3d12_formats.h"
#include "rhi/d3d12.h"

namespace rhi {

namespace {

D3D12_SHADER_BYTECODE bytecode(const RenderShader *shader) {
    if (shader == nullptr) {
        // Empty bytecode tells Direct3D 12 that the stage is unused, so optional stages such as
        // the geometry shader can be passed on as null.
        return {nullptr, 0};
    }
    const auto *d3d12Shader = static_cast<const D3D12Shader *>(shader);
    // Points into the shader object's own storage; nothing is copied.
    return {d3d12Shader->d3d.data(), d3d12Shader->d3d.size()};
}

ID3D12RootSignature *rootSignature(const RenderPipelineLayout *layout) {
    return layout != nullptr ? static_cast<const D3D12PipelineLayout *>(layout)->rootSignature : nullptr;
}

D3D12_DEPTH_STENCILOP_DESC stencilFace(const RenderStencilFaceDesc &face) {
    D3D12_DEPTH_STENCILOP_DESC d = {};
    d.StencilFailOp = D3D12_STENCIL_OP(d3d12conv::toStencilOp(face.failOp));
    d.StencilDepthFailOp = D3D12_STENCIL_OP(d3d12conv::toStencilOp(face.depthFailOp));
    d.StencilPassOp = D3D12_STENCIL_OP(d3d12conv::toStencilOp(face.passOp));
    d.StencilFunc = D3D12_COMPARISON_FUNC(d3d12conv::toComparisonFunc(face.compareFunction));
    return d;
}

void setPipelineName(ID3D12PipelineState *state, const std::string &name) {
    // The state is null after a failed creation, and naming such a pipeline does nothing.
    if (state != nullptr) {
        const std::u16string wide = Utf8ToUtf16(name);
        // SetName takes UTF-16 text, hence the conversion; the cast relies on WCHAR being 16 bits
        // wide, like char16_t.
        state->SetName(reinterpret_cast<const WCHAR *>(wide.c_str()));
    }
}

} // namespace

D3D12_COMPUTE_PIPELINE_STATE_DESC D3D12ComputePipeline::describe(const RenderComputePipelineDesc &desc) {
    D3D12_COMPUTE_PIPELINE_STATE_DESC native = {};
    native.pRootSignature = rootSignature(desc.pipelineLayout);
    native.CS = bytecode(desc.computeShader);
    native.NodeMask = 0;
    native.Flags = D3D12_PIPELINE_STATE_FLAG_NONE;
    return native;
}

D3D12ComputePipeline::D3D12ComputePipeline(D3D12Device *device, const RenderComputePipelineDesc &desc)
    : D3D12Pipeline(device, Type::Compute) {
    const D3D12_COMPUTE_PIPELINE_STATE_DESC native = describe(desc);
    HRESULT hr = device->d3d->CreateComputePipelineState(&native, __uuidof(ID3D12PipelineState), reinterpret_cast<void **>(&d3d));
    // A failure does not throw: the object exists with a null d3d, after the error has been
    // reported.
    if (FAILED(hr)) {
        reportD3D12Error("CreateComputePipelineState", hr);
        d3d = nullptr;
    }
}

D3D12ComputePipeline::~D3D12ComputePipeline() { releaseCom(d3d); }
void D3D12ComputePipeline::setName(const std::string &name) { setPipelineName(d3d, name); }
RenderPipelineProgram D3D12ComputePipeline::getProgram(const std::string &) const { return {}; }

// Returns false when the cull mode has no native value, leaving native partly filled and
// inputElements untouched, so the caller must not use either. On success native.InputLayout points
// into inputElements, which the caller has to keep alive and unchanged until the pipeline is
// created.
bool D3D12GraphicsPipeline::describe(const RenderGraphicsPipelineDesc &desc, D3D12_GRAPHICS_PIPELINE_STATE_DESC &native,
                                     std::vector<D3D12_INPUT_ELEMENT_DESC> &inputElements) {
    // Clears whatever the caller passed in, so its structure may be uninitialized, and the fields
    // not set below, such as the hull and domain shaders, stay empty.
    native = {};
    native.pRootSignature = rootSignature(desc.pipelineLayout);
    native.VS = bytecode(desc.vertexShader);
    native.GS = bytecode(desc.geometryShader);
    native.PS = bytecode(desc.pixelShader);

    D3D12_RASTERIZER_DESC &rasterizer = native.RasterizerState;
    rasterizer.FillMode = D3D12_FILL_MODE_SOLID;
    const uint32_t cullMode = d3d12conv::toCullMode(desc.cullMode);
    // Zero is not a D3D12_CULL_MODE value; the enum starts at 1 with NONE.
    if (cullMode == 0) {
        return false;
    }
    rasterizer.CullMode = D3D12_CULL_MODE(cullMode);
    rasterizer.FrontCounterClockwise = d3d12conv::isFrontCounterClockwise(desc.frontFace);
    rasterizer.DepthBias = desc.depthBias;
    rasterizer.DepthBiasClamp = desc.depthBiasClamp;
    rasterizer.SlopeScaledDepthBias = desc.slopeScaledDepthBias;
    rasterizer.DepthClipEnable = desc.depthClipEnabled;
    // This does not switch multisampling off. The sample count is set through SampleDesc below,
    // while this flag concerns how lines are antialiased.
    rasterizer.MultisampleEnable = FALSE;
    rasterizer.AntialiasedLineEnable = FALSE;
    rasterizer.ForcedSampleCount = 0;
    rasterizer.ConservativeRaster = D3D12_CONSERVATIVE_RASTERIZATION_MODE_OFF;

    D3D12_DEPTH_STENCIL_DESC &depthStencil = native.DepthStencilState;
    depthStencil.DepthEnable = desc.depthEnabled;
    depthStencil.DepthWriteMask = desc.depthWriteEnabled ? D3D12_DEPTH_WRITE_MASK_ALL : D3D12_DEPTH_WRITE_MASK_ZERO;
    depthStencil.DepthFunc = D3D12_COMPARISON_FUNC(d3d12conv::toComparisonFunc(desc.depthFunction));
    depthStencil.StencilEnable = desc.stencilEnabled;
    // The native masks are 8 bits wide, so only the low byte is kept: 0xFFFFFFFF becomes 0xFF.
    depthStencil.StencilReadMask = UINT8(desc.stencilReadMask & 0xFF);
    depthStencil.StencilWriteMask = UINT8(desc.stencilWriteMask & 0xFF);
    depthStencil.FrontFace = stencilFace(desc.stencilFrontFace);
    depthStencil.BackFace = stencilFace(desc.stencilBackFace);

    D3D12_BLEND_DESC &blend = native.BlendState;
    blend.AlphaToCoverageEnable = desc.alphaToCoverageEnabled;
    blend.IndependentBlendEnable = FALSE;
    for (uint32_t i = 0; i < desc.renderTargetCount && i < RenderGraphicsPipelineDesc::MaxRenderTargets; i++) {
        const RenderBlendDesc &source = desc.renderTargetBlend[i];
        D3D12_RENDER_TARGET_BLEND_DESC &target = blend.RenderTarget[i];
        target.BlendEnable = source.blendEnabled;
        target.LogicOpEnable = desc.logicOpEnabled;
        target.SrcBlend = D3D12_BLEND(d3d12conv::toBlend(source.srcBlend));
        target.DestBlend = D3D12_BLEND(d3d12conv::toBlend(source.dstBlend));
        target.BlendOp = D3D12_BLEND_OP(d3d12conv::toBlendOp(source.blendOp));
        target.SrcBlendAlpha = D3D12_BLEND(d3d12conv::toBlend(source.srcBlendAlpha));
        target.DestBlendAlpha = D3D12_BLEND(d3d12conv::toBlend(source.dstBlendAlpha));
        target.BlendOpAlpha = D3D12_BLEND_OP(d3d12conv::toBlendOp(source.blendOpAlpha));
        target.LogicOp = D3D12_LOGIC_OP(d3d12conv::toLogicOp(desc.logicOp));
        target.RenderTargetWriteMask = source.renderTargetWriteMask;
        // Uses the same table as the framebuffer's render-target views, so one RenderFormat gives
        // the pipeline and the view the same native format.
        native.RTVFormats[i] = DXGI_FORMAT(d3d12conv::toDXGI(desc.renderTargetFormat[i]));
    }
    native.NumRenderTargets = desc.renderTargetCount;
    // Goes through the helper that depth views use, so the combined depth-stencil format becomes
    // 20 here as well. UNKNOWN stays 0, which means no depth target.
    native.DSVFormat = DXGI_FORMAT(d3d12conv::toDepthStencilViewFormat(desc.depthTargetFormat));
    // All bits set lets every sample be written; the zero left by clearing the structure would
    // discard them all.
    native.SampleMask = 0xFFFFFFFF;
    native.SampleDesc.Count = desc.multisampling.sampleCount;
    native.SampleDesc.Quality = 0;
    native.PrimitiveTopologyType = D3D12_PRIMITIVE_TOPOLOGY_TYPE(d3d12conv::toPrimitiveTopologyType(desc.primitiveTopology));
    // The cut value 0xFFFF is the enumerator D3D12_INDEX_BUFFER_STRIP_CUT_VALUE_0xFFFF.
    native.IBStripCutValue = d3d12conv::toStripCutValue(desc.primitiveTopology) == 0xFFFF
                                 ? D3D12_INDEX_BUFFER_STRIP_CUT_VALUE_0xFFFF
                                 : D3D12_INDEX_BUFFER_STRIP_CUT_VALUE_DISABLED;
    native.NodeMask = 0;

    // Lets a caller reuse its vector without old elements ending up in the new layout.
    inputElements.clear();
    for (uint32_t i = 0; i < desc.inputElementsCount; i++) {
        const RenderInputElement &source = desc.inputElements[i];
        D3D12_INPUT_ELEMENT_DESC element = {};
        // Only the pointer is stored, so the name must outlive the create call.
        element.SemanticName = source.semanticName;
        element.SemanticIndex = source.semanticIndex;
        element.Format = DXGI_FORMAT(d3d12conv::toDXGI(source.format));
        element.InputSlot = source.slotIndex;
        element.AlignedByteOffset = source.alignedByteOffset;
        // Per-vertex is the fallback for an element whose slot is not listed in inputSlots.
        element.InputSlotClass = D3D12_INPUT_CLASSIFICATION_PER_VERTEX_DATA;
        for (uint32_t s = 0; s < desc.inputSlotsCount; s++) {
            // Elements refer to slots by index value, not by position in the array, hence the
            // search. The first match wins if an index is listed twice.
            if (desc.inputSlots[s].index == source.slotIndex) {
                element.InputSlotClass = D3D12_INPUT_CLASSIFICATION(d3d12conv::toInputClassification(desc.inputSlots[s].classification));
                break;
            }
        }
        // Direct3D 12 requires a step rate of 0 for per-vertex data; 1 moves per-instance data on
        // by one element for each instance.
        element.InstanceDataStepRate = element.InputSlotClass == D3D12_INPUT_CLASSIFICATION_PER_INSTANCE_DATA ? 1 : 0;
        inputElements.push_back(element);
    }
    // Taken after the last push_back, because growing the vector may move its storage and leave an
    // earlier pointer dangling.
    native.InputLayout = {inputElements.empty() ? nullptr : inputElements.data(), UINT(inputElements.size())};
    return true;
}

D3D12GraphicsPipeline::D3D12GraphicsPipeline(D3D12Device *device, const RenderGraphicsPipelineDesc &desc)
    : D3D12Pipeline(device, Type::Graphics) {
    // Slots, topology and stencil reference are copied because the native state does not carry
    // them: vertex buffer strides, the exact topology and the reference value are set while
    // recording commands. They are stored before describe runs, so they are filled in even if it
    // fails.
    inputSlots.assign(desc.inputSlots, desc.inputSlots + desc.inputSlotsCount);
    topology = d3d12conv::toPrimitiveTopology(desc.primitiveTopology);
    stencilReference = desc.stencilReference;
    D3D12_GRAPHICS_PIPELINE_STATE_DESC native;
    std::vector<D3D12_INPUT_ELEMENT_DESC> inputElements;
    // On failure no native call is made and nothing is reported from here.
    if (!describe(desc, native, inputElements)) {
        return;
    }
    HRESULT hr = device->d3d->CreateGraphicsPipelineState(&native, __uuidof(ID3D12PipelineState), reinterpret_cast<void **>(&d3d));
    if (FAILED(hr)) {
        reportD3D12Error("CreateGraphicsPipelineState", hr);
        d3d = nullptr;
    }
}

D3D12GraphicsPipeline::~D3D12GraphicsPipeline() { releaseCom(d3d); }
void D3D12GraphicsPipeline::setName(const std::string &name) { setPipelineName(d3d, name); }
RenderPipelineProgram D3D12GraphicsPipeline::getProgram(const std::string &) const { return {}; }

} // namespace rhi
