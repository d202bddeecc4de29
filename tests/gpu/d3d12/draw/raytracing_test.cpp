// Direct3D 12 raytracing records and layouts over a fake of the raytracing
// seam (no device here traces rays): geometry and instance descriptions,
// shader-binding-table records, and the state object of a pipeline.
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "d3d12_test_env.h"

namespace {

using namespace rhi;

// Checks the byte layouts and API descriptions that the device, pipelines and command list hand to
// the raytracing seam, by replacing the seam with a fake that copies what it is given and answers
// with fixed sizes. The fixture installs the fake in the device during set-up and keeps a raw
// pointer to it, so a test drives the public interface first and then reads the recorded inputs.
// State objects come from the fake too, with shader identifiers made from the length of the name,
// which lets a test recognise a record in a table by its bytes.
struct FakeStateObject : D3D12StateObject {
    std::map<std::u16string, std::vector<uint8_t>> identifiers;
    // Fills 32 bytes with the length of the name, so "main" gives 4 in each byte, and names of
    // equal length can't be told apart. The bytes live in the map, whose entries stay put when
    // others are added, so an earlier pointer remains usable while the state object lives.
    const void *getShaderIdentifier(const std::u16string &name) override {
        auto &id = identifiers[name];
        id.assign(32, uint8_t(name.size()));
        return id.data();
    }
    void setName(const std::u16string &) override {}
};

struct FakeRaytracing : D3D12RaytracingSeam {
    std::vector<D3D12RaytracingInputs> prebuilds;
    std::vector<D3D12StateObjectDesc> created, added;
    D3D12StateObject *addedTo = nullptr;
    // Neither size is a multiple of 256, so rounding done by the caller shows: 1000 turns up as
    // 1024 and 300 as 512 in the build info.
    void getPrebuildInfo(const D3D12RaytracingInputs &inputs, D3D12RaytracingPrebuildInfo &info) override {
        prebuilds.push_back(inputs);
        info.resultDataMaxSize = 1000;
        info.scratchDataSize = 300;
    }
    HRESULT createStateObject(const D3D12StateObjectDesc &desc, std::unique_ptr<D3D12StateObject> &object) override {
        created.push_back(desc);
        object = std::make_unique<FakeStateObject>();
        return S_OK;
    }
    // Logged apart from created, so a test can tell an extension from a fresh creation; previous
    // is noted to check which state object was extended.
    HRESULT addToStateObject(const D3D12StateObjectDesc &desc, D3D12StateObject *previous,
                             std::unique_ptr<D3D12StateObject> &object) override {
        added.push_back(desc);
        addedTo = previous;
        object = std::make_unique<FakeStateObject>();
        return S_OK;
    }
    std::vector<D3D12RaytracingBuild> builds;
    std::vector<D3D12DispatchRaysDesc> dispatches;
    std::vector<D3D12StateObject *> pipelineStates;
    void buildAccelerationStructure(ID3D12GraphicsCommandList *, const D3D12RaytracingBuild &build) override {
        builds.push_back(build);
    }
    void dispatchRays(ID3D12GraphicsCommandList *, const D3D12DispatchRaysDesc &rays) override { dispatches.push_back(rays); }
    void setPipelineState1(ID3D12GraphicsCommandList *, D3D12StateObject *state) override { pipelineStates.push_back(state); }
};

class D3D12RaytracingTest : public rhi_test::D3D12Test {
protected:
    void SetUp() override {
        D3D12Test::SetUp();
        // A fatal failure in the base set-up only returns from that function, so without this
        // check the lines below would go on to use a device that may not exist.
        if (HasFatalFailure()) return;
        auto seam = std::make_unique<FakeRaytracing>();
        // The pointer has to be taken before the move, which hands ownership to the device and
        // leaves seam empty.
        fake = seam.get();
        d3d12Device()->raytracing = std::move(seam);
    }
    // A layout of n root constants, one root parameter each.
    std::unique_ptr<RenderPipelineLayout> layoutOf(uint32_t n) {
        std::vector<RenderPushConstantRange> ranges(n);
        for (uint32_t i = 0; i < n; i++) {
            ranges[i].binding = i;
            ranges[i].size = 4;
        }
        RenderPipelineLayoutDesc desc;
        desc.pushConstantRanges = ranges.data();
        desc.pushConstantRangesCount = n;
        return device->createPipelineLayout(desc);
    }
    FakeRaytracing *fake = nullptr;
};

TEST_F(D3D12RaytracingTest, BottomLevelBuildInfoHoldsOneGeometryDescriptionPerMesh) {
    RenderBufferDesc bufferDesc;
    bufferDesc.size = 4096;
    std::unique_ptr<RenderBuffer> buffer = device->createBuffer(bufferDesc);
    RenderBottomLevelASMesh meshes[3];
    meshes[0].vertexBuffer = {buffer.get(), 256};
    meshes[0].indexBuffer = {buffer.get(), 1024};
    meshes[0].vertexFormat = RenderFormat::R32G32B32_FLOAT;
    meshes[0].indexFormat = RenderFormat::R16_UINT;
    meshes[0].vertexStride = 12;
    meshes[0].vertexCount = 30;
    meshes[0].indexCount = 36;
    meshes[0].isOpaque = true;
    RenderBottomLevelASBuildInfo info;
    // Three descriptions of 56 bytes make the 168 below. The last two arguments decide the build
    // flags: true, false gives 8 here, while false, true gives 4 in the command list test.
    device->setBottomLevelASBuildInfo(info, meshes, 3, true, false);
    ASSERT_EQ(info.buildData.size(), 168u);
    EXPECT_EQ(info.scratchSize, 512u);
    EXPECT_EQ(info.accelerationStructureSize, 1024u);
    EXPECT_EQ(info.meshCount, 3u);
    ASSERT_EQ(fake->prebuilds.size(), 1u);
    EXPECT_EQ(fake->prebuilds[0].type, D3D12RaytracingInputs::BottomLevel);
    EXPECT_EQ(fake->prebuilds[0].flags, 8u);
    D3D12RaytracingGeometryDesc first, second;
    std::memcpy(&first, info.buildData.data(), sizeof(first));
    std::memcpy(&second, info.buildData.data() + 56, sizeof(second));
    // Only mesh 0 sets isOpaque, which shows as the low bit: 3 against 2.
    EXPECT_EQ(first.flags, 3u);
    EXPECT_EQ(second.flags, 2u);
    EXPECT_EQ(first.vertexBufferStart, buffer->getDeviceAddress() + 256);
    EXPECT_EQ(first.indexBuffer, buffer->getDeviceAddress() + 1024);
    EXPECT_EQ(second.indexBuffer, 0u);  // not indexed
    EXPECT_EQ(first.vertexFormat, uint32_t(DXGI_FORMAT_R32G32B32_FLOAT));
    EXPECT_EQ(first.indexFormat, uint32_t(DXGI_FORMAT_R16_UINT));
    EXPECT_EQ(first.vertexBufferStride, 12u);
}

TEST_F(D3D12RaytracingTest, TopLevelBuildInfoPacksInstancesIntoWholeAlignmentUnits) {
    RenderTopLevelASInstance instances[5];
    // The ID and the hit group contribution are both wider than their 24-bit fields, so the
    // leading digit has to be cut: 0x1234567 becomes 0x234567 under the mask byte, and 0xABCDEF1
    // becomes 0xBCDEF1 under the flag byte.
    instances[0].instanceID = 0x1234567;
    instances[0].instanceMask = 0xFF;
    instances[0].instanceContributionToHitGroupIndex = 0xABCDEF1;
    instances[0].cullDisable = true;
    instances[0].transform[2][3] = 4.5f;
    RenderTopLevelASBuildInfo info;
    device->setTopLevelASBuildInfo(info, instances, 5, false, true);
    // Five instances of 64 bytes take 320 bytes, rounded up to 512, the next multiple of 256. The
    // 192 bytes left over must be zero, as the loop at the end checks.
    ASSERT_EQ(info.instancesBufferData.size(), 512u);
    EXPECT_EQ(info.instanceCount, 5u);
    EXPECT_EQ(fake->prebuilds.back().flags, 4u);
    D3D12RaytracingInstanceDesc first;
    std::memcpy(&first, info.instancesBufferData.data(), sizeof(first));
    EXPECT_EQ(first.instanceIDAndMask, 0xFF234567u);
    EXPECT_EQ(first.hitGroupIndexAndFlags, 0x01BCDEF1u);
    EXPECT_EQ(first.transform[2][3], 4.5f);
    for (size_t i = 320; i < 512; i++) ASSERT_EQ(info.instancesBufferData[i], 0) << i;
}

TEST_F(D3D12RaytracingTest, ShaderBindingTableRecordsFollowTheLocalLayout) {
    struct StrideCase {
        uint32_t rootParameters, stride;
    };
    RenderRaytracingPipelineLibrarySymbol symbol;
    symbol.importName = "main";
    D3D12Shader library(d3d12Device(), "lib", 3, nullptr, RenderShaderFormat::DXIL);
    RenderRaytracingPipelineLibrary lib{&library, &symbol, 1};
    // A record is a 32-byte identifier followed by its root arguments, rounded up to a multiple of
    // 64. At eight bytes a parameter, three make 56 and fit in 64, while five make 72 and need
    // 128.
    for (StrideCase c : {StrideCase{3, 64}, StrideCase{5, 128}}) {
        std::unique_ptr<RenderPipelineLayout> layout = layoutOf(c.rootParameters);
        ASSERT_EQ(static_cast<D3D12PipelineLayout *>(layout.get())->rootCount, c.rootParameters);
        RenderRaytracingPipelineDesc desc;
        desc.libraries = &lib;
        desc.librariesCount = 1;
        desc.pipelineLayout = layout.get();
        std::unique_ptr<RenderPipeline> pipeline = device->createRaytracingPipeline(desc, nullptr);
        const RenderPipelineProgram programs[3] = {};
        RenderShaderBindingGroups groups;
        groups.rayGen = {programs, 1};
        groups.miss = {programs, 2};
        groups.hitGroup = {programs, 3};
        RenderShaderBindingTableInfo table;
        device->setShaderBindingTableInfo(table, groups, pipeline.get(), nullptr);
        EXPECT_EQ(table.groups.rayGen.stride, c.stride);
        // The offsets below are worked out for 64-byte records, so the wider case ends here.
        if (c.stride != 64) continue;
        EXPECT_EQ(table.groups.rayGen.offset, 0u);
        // Groups follow one another without gaps: one ray generation record ends at 64, two miss
        // records at 192 and three hit group records at 384, which the table pads to 512. The
        // empty callable group gets zeros, not the running offset.
        EXPECT_EQ(table.groups.miss.offset, 64u);
        EXPECT_EQ(table.groups.hitGroup.offset, 192u);
        EXPECT_EQ(table.groups.callable.offset, 0u);
        EXPECT_EQ(table.groups.miss.size, 128u);
        EXPECT_EQ(table.groups.hitGroup.size, 192u);
        EXPECT_EQ(table.groups.callable.size, 0u);
        EXPECT_EQ(table.groups.callable.stride, 0u);
        ASSERT_EQ(table.tableBufferData.size(), 512u);
        // Byte 64 opens the first miss record and byte 32 comes right after the ray generation
        // identifier, so the pair looks at both parts of a record.
        EXPECT_EQ(table.tableBufferData[64], 4);  // the identifier of "main"
        EXPECT_EQ(table.tableBufferData[32], 0);  // a root constant's argument
    }
}

TEST_F(D3D12RaytracingTest, APipelinesProgramsAreItsSymbolsAndHitGroupsNotTheirMembers) {
    std::unique_ptr<RenderPipelineLayout> layout = layoutOf(0);
    const RenderRaytracingPipelineLibrarySymbol symbols[] = {
        {"rayGenImpl", RenderRaytracingPipelineLibrarySymbolType::UNKNOWN, "rayGen"},
        {"miss"},
        {"closest"}};
    D3D12Shader library(d3d12Device(), "lib", 3, nullptr, RenderShaderFormat::DXIL);
    RenderRaytracingPipelineLibrary lib{&library, symbols, 3};
    RenderRaytracingPipelineHitGroup hitGroup{"hits", "closest", nullptr, nullptr};
    RenderRaytracingPipelineDesc desc;
    desc.libraries = &lib;
    desc.librariesCount = 1;
    desc.hitGroups = &hitGroup;
    desc.hitGroupsCount = 1;
    desc.pipelineLayout = layout.get();
    desc.maxPayloadSize = 16;
    desc.maxRecursionDepth = 2;
    std::unique_ptr<RenderPipeline> pipeline = device->createRaytracingPipeline(desc, nullptr);
    ASSERT_EQ(fake->created.size(), 1u);
    // This reference, like exports below, points into fake->created, which may reallocate when
    // another pipeline is created, so both are used only before that happens.
    const D3D12StateObjectDesc &state = fake->created[0];
    // One library, one hit group and eight further subobjects, in that order. The indexes checked
    // below shift if the number of libraries or hit groups changes.
    ASSERT_EQ(state.subobjects.size(), 1u + 1u + 8u);
    EXPECT_EQ(state.subobjects[0].type, D3D12SubobjectType::DxilLibrary);
    const std::vector<D3D12ExportDesc> &exports = state.subobjects[0].library.exports;
    ASSERT_EQ(exports.size(), 3u);
    EXPECT_EQ(exports[0].name, u"rayGen");
    EXPECT_EQ(exports[0].exportToRename, u"rayGenImpl");
    EXPECT_EQ(state.subobjects[1].hitGroup.closestHitShaderImport, u"closest");
    EXPECT_EQ(state.subobjects[2].maxPayloadSize, 16u);
    // This association names the programs in sorted order, with hits in place of closest. The one
    // at index 5 names the library's exports in the order of symbols, closest included.
    EXPECT_EQ(state.subobjects[3].associationExports, (std::vector<std::u16string>{u"hits", u"miss", u"rayGen"}));
    EXPECT_EQ(state.subobjects[5].associationExports, (std::vector<std::u16string>{u"rayGen", u"miss", u"closest"}));
    EXPECT_EQ(state.subobjects[8].flags, 0u);
    EXPECT_EQ(state.subobjects[9].maxTraceRecursionDepth, 2u);

    auto *d3d12Pipeline = static_cast<D3D12RaytracingPipeline *>(pipeline.get());
    EXPECT_EQ(d3d12Pipeline->nameProgramMap.size(), 3u);
    EXPECT_EQ(d3d12Pipeline->nameProgramMap.count("closest"), 0u);
    EXPECT_EQ(pipeline->getProgram("rayGen").programIndex, d3d12Pipeline->nameProgramMap.at("rayGen"));

    // Extending needs state updates; without them the previous pipeline is ignored.
    std::unique_ptr<RenderPipeline> unrelated = device->createRaytracingPipeline(desc, pipeline.get());
    EXPECT_EQ(fake->created.size(), 2u);
    EXPECT_TRUE(fake->added.empty());
    // With this switch on, the same description and the same previous pipeline go to
    // addToStateObject, and the flags of subobject 8 change from 0 to 4.
    desc.stateUpdateEnabled = true;
    std::unique_ptr<RenderPipeline> extended = device->createRaytracingPipeline(desc, pipeline.get());
    ASSERT_EQ(fake->added.size(), 1u);
    EXPECT_EQ(fake->addedTo, d3d12Pipeline->stateObject.get());
    EXPECT_EQ(fake->added[0].subobjects[8].flags, 4u);
}

TEST_F(D3D12RaytracingTest, TheCommandListRecordsBuildsAndRaysAtTheirBuffersAddresses) {
    RenderBufferDesc bufferDesc;
    bufferDesc.size = 8192;  // vkd3d refuses acceleration-structure buffers: a plain one holds the ranges
    std::unique_ptr<RenderBuffer> buffer = device->createBuffer(bufferDesc);
    const uint64_t base = buffer->getDeviceAddress();
    RenderAccelerationStructureDesc structureDesc;
    structureDesc.buffer = {buffer.get(), 1024};
    structureDesc.size = 512;
    std::unique_ptr<RenderAccelerationStructure> structure = device->createAccelerationStructure(structureDesc);
    RenderBottomLevelASMesh mesh;
    RenderBottomLevelASBuildInfo bottom;
    device->setBottomLevelASBuildInfo(bottom, &mesh, 1, false, true);
    RenderTopLevelASBuildInfo top;
    RenderTopLevelASInstance instances[2];
    device->setTopLevelASBuildInfo(top, instances, 2, true, false);

    std::unique_ptr<RenderCommandQueue> queue = device->createCommandQueue(RenderCommandListType::DIRECT);
    std::unique_ptr<RenderCommandList> list = queue->createCommandList();
    list->begin();
    list->buildBottomLevelAS(structure.get(), {buffer.get(), 4096}, bottom);
    list->buildTopLevelAS(structure.get(), {buffer.get(), 4096}, {buffer.get(), 6144}, top);
    RenderShaderBindingGroupsInfo groups;
    groups.rayGen = {0, 64, 64, 0};
    // Offset 64, size 128, stride 64 and first record 1: with the table at 256, the miss range
    // starts at 256 + 64 + 1 * 64 = 384 bytes past base.
    groups.miss = {64, 128, 64, 1};
    list->traceRays(8, 4, 1, {buffer.get(), 256}, groups);
    list->end();

    ASSERT_EQ(fake->builds.size(), 2u);
    EXPECT_EQ(fake->builds[0].destination, base + 1024);
    EXPECT_EQ(fake->builds[0].scratch, base + 4096);
    EXPECT_EQ(fake->builds[0].inputs.type, D3D12RaytracingInputs::BottomLevel);
    EXPECT_EQ(fake->builds[0].inputs.flags, 4u);
    // The recorded build points into bottom.buildData and holds no copy, so the build info has to
    // stay alive and unchanged for as long as the pointer is used.
    EXPECT_EQ(fake->builds[0].inputs.geometries, bottom.buildData.data());
    EXPECT_EQ(fake->builds[1].inputs.type, D3D12RaytracingInputs::TopLevel);
    EXPECT_EQ(fake->builds[1].inputs.count, 2u);
    EXPECT_EQ(fake->builds[1].inputs.instances, base + 6144);
    ASSERT_EQ(fake->dispatches.size(), 1u);
    const D3D12DispatchRaysDesc &rays = fake->dispatches[0];
    EXPECT_EQ(rays.rayGeneration.startAddress, base + 256);
    EXPECT_EQ(rays.miss.startAddress, base + 256 + 64 + 64);  // from its record 1
    EXPECT_EQ(rays.miss.strideInBytes, 64u);
    EXPECT_EQ(rays.hitGroup.startAddress, 0u);  // empty
    EXPECT_EQ(rays.width, 8u);
}

} // namespace
