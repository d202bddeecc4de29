// Direct3D 12 pipeline states: the native descriptions built from the
// interface's (checked field by field, since no shader here can be compiled
// for this back end) and the reports of failed creations on vkd3d.
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "d3d12_test_env.h"

namespace {

using namespace rhi;
using D3D12PipelinesTest = rhi_test::D3D12Test;

TEST(D3D12PipelineDescription, TopologyGivesTheStripCutOnlyForStrips) {
    // The cut value depends on whether the topology is a strip, the type on its primitive. The two
    // triangle rows therefore share a type but differ in the cut.
    struct Case {
        RenderPrimitiveTopology topology;
        D3D12_INDEX_BUFFER_STRIP_CUT_VALUE cut;
        D3D12_PRIMITIVE_TOPOLOGY_TYPE type;
    };
    for (const Case &c : {Case{RenderPrimitiveTopology::TRIANGLE_STRIP, D3D12_INDEX_BUFFER_STRIP_CUT_VALUE_0xFFFF,
                               D3D12_PRIMITIVE_TOPOLOGY_TYPE_TRIANGLE},
                          Case{RenderPrimitiveTopology::LINE_STRIP, D3D12_INDEX_BUFFER_STRIP_CUT_VALUE_0xFFFF,
                               D3D12_PRIMITIVE_TOPOLOGY_TYPE_LINE},
                          Case{RenderPrimitiveTopology::TRIANGLE_LIST, D3D12_INDEX_BUFFER_STRIP_CUT_VALUE_DISABLED,
                               D3D12_PRIMITIVE_TOPOLOGY_TYPE_TRIANGLE}}) {
        RenderGraphicsPipelineDesc desc;
        desc.primitiveTopology = c.topology;
        D3D12_GRAPHICS_PIPELINE_STATE_DESC native;
        // The native description points into this vector for its input layout, so the vector has
        // to live as long as the description is used.
        std::vector<D3D12_INPUT_ELEMENT_DESC> elements;
        ASSERT_TRUE(D3D12GraphicsPipeline::describe(desc, native, elements));
        EXPECT_EQ(native.IBStripCutValue, c.cut);
        EXPECT_EQ(native.PrimitiveTopologyType, c.type);
    }
}

TEST(D3D12PipelineDescription, ADepthOnlyPipelineHasNoPixelShaderAndNoTargets) {
    // No pipeline state is created from this shader, so four bytes and a null device are enough.
    // The test only follows the length of 4 into the description.
    D3D12Shader vertex(nullptr, "\x44\x58\x42\x43", 4, "main", RenderShaderFormat::DXIL);
    RenderGraphicsPipelineDesc desc;
    desc.vertexShader = &vertex;
    desc.depthTargetFormat = RenderFormat::D32_FLOAT_S8X24_UINT;
    desc.depthEnabled = true;
    desc.depthWriteEnabled = true;
    desc.depthFunction = RenderComparisonFunction::LESS;
    desc.cullMode = RenderCullMode::BACK;
    desc.frontFace = RenderFrontFace::COUNTER_CLOCKWISE;
    // Direct3D 12 holds the stencil masks in 8 bits, so of 0x1F0 only the low byte 0xF0 can
    // arrive.
    desc.stencilReadMask = 0x1F0;
    D3D12_GRAPHICS_PIPELINE_STATE_DESC native;
    std::vector<D3D12_INPUT_ELEMENT_DESC> elements;
    ASSERT_TRUE(D3D12GraphicsPipeline::describe(desc, native, elements));
    EXPECT_EQ(native.VS.BytecodeLength, 4u);
    // Both the pointer and the length must be zero, which is how Direct3D 12 is told that a stage
    // is absent.
    EXPECT_EQ(native.PS.pShaderBytecode, nullptr);
    EXPECT_EQ(native.PS.BytecodeLength, 0u);
    EXPECT_EQ(native.NumRenderTargets, 0u);
    EXPECT_EQ(native.DSVFormat, DXGI_FORMAT_D32_FLOAT_S8X24_UINT);
    EXPECT_EQ(native.DepthStencilState.DepthWriteMask, D3D12_DEPTH_WRITE_MASK_ALL);
    EXPECT_EQ(native.DepthStencilState.DepthFunc, D3D12_COMPARISON_FUNC_LESS);
    EXPECT_EQ(native.DepthStencilState.StencilReadMask, 0xF0);
    EXPECT_EQ(native.RasterizerState.CullMode, D3D12_CULL_MODE_BACK);
    EXPECT_TRUE(native.RasterizerState.FrontCounterClockwise);
    // The description above never mentions samples. All mask bits have to be set regardless,
    // because a zero bit would stop writes to that sample, and the sample count has to be 1 and
    // not 0.
    EXPECT_EQ(native.SampleMask, 0xFFFFFFFFu);
    EXPECT_EQ(native.SampleDesc.Count, 1u);
}

TEST(D3D12PipelineDescription, InputElementsTakeTheClassOfTheirSlotAndTargetsTheirBlend) {
    const RenderInputSlot slots[] = {{0, 16, RenderInputSlotClassification::PER_VERTEX_DATA},
                                     {1, 32, RenderInputSlotClassification::PER_INSTANCE_DATA}};
    // The three elements read from slots 0, 1 and 5. Slot 5 is missing from the slots above, which
    // tests the fallback to per-vertex data.
    const RenderInputElement inputs[] = {{"POSITION", 0, 0, RenderFormat::R32G32B32_FLOAT, 0, 0},
                                         {"TEXCOORD", 2, 1, RenderFormat::R32G32_FLOAT, 1, 8},
                                         {"COLOR", 0, 2, RenderFormat::R8G8B8A8_UNORM, 5, 4}};
    RenderGraphicsPipelineDesc desc;
    desc.inputSlots = slots;
    desc.inputSlotsCount = 2;
    desc.inputElements = inputs;
    desc.inputElementsCount = 3;
    desc.renderTargetCount = 2;
    // Only target 1 is filled in, so the checks below prove that settings are carried over by
    // index and not just for the first target.
    desc.renderTargetFormat[1] = RenderFormat::R16G16B16A16_FLOAT;
    desc.renderTargetBlend[1].blendEnabled = true;
    desc.renderTargetBlend[1].srcBlend = RenderBlend::SRC_ALPHA;
    // The mask 0x7 is red, green and blue without alpha, which would be 0x8.
    desc.renderTargetBlend[1].renderTargetWriteMask = 0x7;
    D3D12_GRAPHICS_PIPELINE_STATE_DESC native;
    std::vector<D3D12_INPUT_ELEMENT_DESC> elements;
    ASSERT_TRUE(D3D12GraphicsPipeline::describe(desc, native, elements));
    ASSERT_EQ(native.InputLayout.NumElements, 3u);
    // The layout refers to the caller's vector and holds no copy, so resizing or destroying the
    // vector would leave this pointer dangling.
    EXPECT_EQ(native.InputLayout.pInputElementDescs, elements.data());
    EXPECT_EQ(elements[0].InputSlotClass, D3D12_INPUT_CLASSIFICATION_PER_VERTEX_DATA);
    // Direct3D 12 requires a step rate of 0 for per-vertex data. An instance slot gets 1, so it
    // moves on by one element for each instance.
    EXPECT_EQ(elements[0].InstanceDataStepRate, 0u);
    EXPECT_EQ(elements[1].InputSlotClass, D3D12_INPUT_CLASSIFICATION_PER_INSTANCE_DATA);
    EXPECT_EQ(elements[1].InstanceDataStepRate, 1u);
    EXPECT_EQ(elements[1].SemanticIndex, 2u);
    EXPECT_EQ(elements[1].AlignedByteOffset, 8u);
    EXPECT_EQ(elements[2].InputSlotClass, D3D12_INPUT_CLASSIFICATION_PER_VERTEX_DATA);  // no slot 5
    EXPECT_EQ(native.NumRenderTargets, 2u);
    EXPECT_EQ(native.RTVFormats[1], DXGI_FORMAT_R16G16B16A16_FLOAT);
    EXPECT_TRUE(native.BlendState.RenderTarget[1].BlendEnable);
    EXPECT_EQ(native.BlendState.RenderTarget[1].SrcBlend, D3D12_BLEND_SRC_ALPHA);
    EXPECT_EQ(native.BlendState.RenderTarget[1].RenderTargetWriteMask, 0x7);
    EXPECT_FALSE(native.BlendState.IndependentBlendEnable);
}

TEST_F(D3D12PipelinesTest, FailedAndRefusedCreationsReportAsTheyShould) {
    // A cull mode of 0: no pipeline state and no report.
    RenderGraphicsPipelineDesc graphics;
    graphics.cullMode = RenderCullMode::UNKNOWN;
    testing::internal::CaptureStderr();
    std::unique_ptr<RenderPipeline> refused = device->createGraphicsPipeline(graphics);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    // A pipeline object comes back even when no native state was made, so callers have to look at
    // d3d and not at the returned pointer to tell the two apart.
    ASSERT_NE(refused, nullptr);
    EXPECT_EQ(static_cast<D3D12GraphicsPipeline *>(refused.get())->d3d, nullptr);
    // Asking such a pipeline for a program must still work and gives index 0.
    EXPECT_EQ(refused->getProgram("anything").programIndex, 0u);

    // vkd3d refuses a compute state without a shader: the failure is reported.
    RenderPipelineLayoutDesc layoutDesc;
    std::unique_ptr<RenderPipelineLayout> layout = device->createPipelineLayout(layoutDesc);
    RenderComputePipelineDesc compute;
    // The layout is valid and only the shader is left out, so the missing shader is what makes the
    // creation fail.
    compute.pipelineLayout = layout.get();
    testing::internal::CaptureStderr();
    std::unique_ptr<RenderPipeline> failed = device->createComputePipeline(compute);
    const std::string report = testing::internal::GetCapturedStderr();
    // Only the start of the message is compared, up to the 0x, because the code after it is up to
    // the driver.
    EXPECT_NE(report.find("CreateComputePipelineState failed with error code 0x"), std::string::npos) << report;
    ASSERT_NE(failed, nullptr);
    EXPECT_EQ(static_cast<D3D12ComputePipeline *>(failed.get())->d3d, nullptr);
}

} // namespace

namespace {

// A compute program of shader model 5.0 that does nothing, in a DXBC
// container written word by word: one SHEX chunk of dcl_thread_group 1, 1, 1
// and ret, under the container checksum of exactly these bytes.
std::vector<uint8_t> emptyComputeProgram() {
    // The container's checksum covers these words, so changing any of them also means computing a
    // new checksum for the header below.
    const uint32_t program[] = {0x00050050u, 7u, 0x0400009Bu, 1u, 1u, 1u, 0x0100003Eu};
    // "DXBC", checksum, version, size, chunk count, chunk offset.
    std::vector<uint32_t> words = {0x43425844u, 0x03f71758u, 0xe61445ffu, 0xb4e04ebbu, 0xfecd4226u, 1u, 0, 1u, 36u};
    words.push_back(0x58454853u);  // "SHEX"
    // The chunk size counts the program alone: 7 words, or 28 bytes, without the two words of the
    // chunk's own header.
    words.push_back(uint32_t(sizeof(program)));
    words.insert(words.end(), std::begin(program), std::end(program));
    // The total size is known only now: 9 header words, 2 for the chunk header and 7 of program
    // make 18 words, or 72 bytes. The chunk offset of 36 is likewise the 9 header words.
    words[6] = uint32_t(words.size() * 4);
    std::vector<uint8_t> bytes(words.size() * 4);
    std::memcpy(bytes.data(), words.data(), bytes.size());
    return bytes;
}

TEST_F(D3D12PipelinesTest, ATinyComputeProgramBecomesAPipelineStateOnVkd3d) {
    const std::vector<uint8_t> program = emptyComputeProgram();
    std::unique_ptr<RenderShader> shader = device->createShader(program.data(), program.size(), "main", RenderShaderFormat::DXIL);
    // The program reads and writes no resources, so a layout without any ranges or sets is enough
    // for it.
    RenderPipelineLayoutDesc layoutDesc;
    std::unique_ptr<RenderPipelineLayout> layout = device->createPipelineLayout(layoutDesc);
    RenderComputePipelineDesc desc;
    desc.pipelineLayout = layout.get();
    desc.computeShader = shader.get();
    std::unique_ptr<RenderPipeline> pipeline = device->createComputePipeline(desc);
    auto *compute = static_cast<D3D12ComputePipeline *>(pipeline.get());
    // The check is fatal because naming the pipeline and dispatching it make sense only with a
    // native state behind it.
    ASSERT_NE(compute->d3d, nullptr);
    pipeline->setName("empty");

    // It runs: bound and dispatched through a command list of this back end.
    std::unique_ptr<RenderCommandQueue> queue = device->createCommandQueue(RenderCommandListType::COMPUTE);
    std::unique_ptr<RenderCommandList> list = queue->createCommandList();
    std::unique_ptr<RenderCommandFence> fence = device->createCommandFence();
    list->begin();
    // The layout is bound before the dispatch because Direct3D 12 needs a compute root signature
    // in place when the dispatch is recorded, even for a program without resources.
    list->setComputePipelineLayout(layout.get());
    list->setPipeline(pipeline.get());
    list->dispatch(2, 1, 1);
    list->end();
    queue->executeCommandLists(list.get(), fence.get());
    // The program leaves no output to compare, so the run counts as passed once the fence is
    // reached. Waiting also keeps the list, pipeline and layout alive until the GPU has finished
    // with them.
    queue->waitForCommandFence(fence.get());
}

} // namespace
