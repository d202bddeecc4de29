// Raytracing records: geometry and instance packing, the 256-byte rounding,
// the shader-binding-table layout and the pipeline's groups, checked with
// faked prebuild sizes and group handles (lavapipe has no ray tracing); and
// what a device without ray tracing does.
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../common/gpu_work.h"
#include "../common/vulkan_test_env.h"
#include "vulkan_pipeline_state.h"
#include "vulkan_raytracing.h"

using namespace rhi;
using rhi_test::GpuWork;
using rhi_test::VulkanTest;

namespace {

// What the faked calls saw and give back.
struct Fake {
    // Static members let the captureless lambdas in FakeCalls reach this state, so it is shared by
    // the whole process and carries over from one test to the next. MAX_ENUM marks that no size
    // query has run yet.
    static inline VkAccelerationStructureTypeKHR type = VK_ACCELERATION_STRUCTURE_TYPE_MAX_ENUM_KHR;
    static inline VkBuildAccelerationStructureFlagsKHR flags = 0;
    // The arrays are copied during the call, because the pointers in the build info belong to the
    // caller and may dangle once it returns.
    static inline std::vector<VkAccelerationStructureGeometryKHR> geometries;
    static inline std::vector<uint32_t> maxPrimitiveCounts;
    // Both default sizes lie off the 256-byte boundary, so the rounding shows: 1000 becomes 1024
    // and 300 becomes 512.
    static inline VkDeviceSize structureSize = 1000;
    static inline VkDeviceSize scratchSize = 300;
    static inline VkResult handleResult = VK_SUCCESS;
    // Must equal the handleSize in the properties a table test passes in, since the fake writes
    // count times this many bytes into the caller's memory.
    static inline uint32_t handleSize = 32;

    // Leaves type, flags and the two sizes alone: a test that changes structureSize or scratchSize
    // has to put them back itself.
    static void reset() {
        geometries.clear();
        maxPrimitiveCounts.clear();
        handleResult = VK_SUCCESS;
    }
};

// The entries are positional, so their order must follow the members of RaytracingCalls: build
// sizes, then group handles, then buffer address.
const vkrt::RaytracingCalls FakeCalls = {
    [](VkDevice, VkAccelerationStructureBuildTypeKHR, const VkAccelerationStructureBuildGeometryInfoKHR *info,
       const uint32_t *counts, VkAccelerationStructureBuildSizesInfoKHR *sizes) {
        // The arguments are recorded before the answer is written, so a test can compare what was
        // asked for with the record that was built from the reply.
        Fake::type = info->type;
        Fake::flags = info->flags;
        Fake::geometries.assign(info->pGeometries, info->pGeometries + info->geometryCount);
        Fake::maxPrimitiveCounts.assign(counts, counts + info->geometryCount);
        sizes->accelerationStructureSize = Fake::structureSize;
        sizes->buildScratchSize = Fake::scratchSize;
    },
    // Group g's handle is handleSize bytes of value g + 1.
    [](VkDevice, VkPipeline, uint32_t first, uint32_t count, size_t size, void *data) {
        // On failure the caller's memory stays untouched, as a caller must not rely on it then.
        if (Fake::handleResult != VK_SUCCESS) {
            return Fake::handleResult;
        }
        // Handles come back packed tightly at handleSize, not at the record stride, so the caller
        // has to spread them out over its records itself.
        EXPECT_EQ(size, size_t(count) * Fake::handleSize);
        for (uint32_t g = 0; g < count; g++) {
            // The + 1 keeps group 0 apart from zeroed memory: group 0 gives bytes of 1, group 3
            // bytes of 4, and a byte of 0 means that no handle was written.
            memset(static_cast<uint8_t *>(data) + g * Fake::handleSize, int(first + g + 1), Fake::handleSize);
        }
        return VK_SUCCESS;
    },
    // A buffer's address is its handle's value.
    [](VkDevice, const VkBufferDeviceAddressInfo *info) { return VkDeviceAddress(uint64_t(info->buffer)); },
};

// Mirrors the address lambda above, so a test can work out the expected device address from the
// buffer alone, without asking a device.
VkDeviceAddress addressOf(const RenderBuffer *buffer) {
    return VkDeviceAddress(uint64_t(static_cast<const VulkanBuffer *>(buffer)->vk));
}

// Copies through memcpy because the offset into the byte vector need not suit T's alignment. The
// caller must keep offset + sizeof(T) within bytes; nothing here checks it.
template <typename T>
T readAt(const std::vector<uint8_t> &bytes, size_t offset) {
    T value;
    memcpy(&value, bytes.data() + offset, sizeof(T));
    return value;
}

// For the tests that need real buffers from a device. The plain TEST cases below run without one
// and call Fake::reset themselves if they use the fake.
class RaytracingTest : public VulkanTest {
protected:
    // The base sets up first; then the recordings left behind by an earlier test are dropped,
    // since Fake outlives each fixture.
    void SetUp() override {
        VulkanTest::SetUp();
        Fake::reset();
    }

    // The contents are never filled in: the tests use these buffers for their handles and offsets.
    // One flag set serves vertex, index and structure storage alike.
    std::unique_ptr<RenderBuffer> makeBuffer(uint64_t size) {
        RenderBufferDesc desc;
        desc.size = size;
        desc.flags = RenderBufferFlag::VERTEX | RenderBufferFlag::INDEX;
        return device->createBuffer(desc);
    }
};

// Packs a non-indexed mesh, a 16-bit indexed one and a 32-bit indexed one in one call, then checks
// the stored geometries, what the size query was given and the build ranges, and finally fills the
// same record again with fewer meshes.
TEST_F(RaytracingTest, BottomLevelGeometryPacking) {
    auto vertices = makeBuffer(4096);
    auto indices = makeBuffer(4096);
    RenderBottomLevelASMesh meshes[3];
    // Mesh 0 has no index buffer, so its triangles come from the vertices: 30 / 3 = 10, with 29 as
    // the highest vertex index.
    meshes[0].vertexBuffer = {vertices.get(), 16};
    meshes[0].vertexFormat = RenderFormat::R32G32B32_FLOAT;
    meshes[0].vertexCount = 30;
    meshes[0].vertexStride = 12;
    meshes[0].isOpaque = true;
    meshes[1].vertexBuffer = {vertices.get(), 512};
    meshes[1].indexBuffer = {indices.get(), 64};
    meshes[1].vertexFormat = RenderFormat::R32G32B32_FLOAT;
    meshes[1].indexFormat = RenderFormat::R16_UINT;
    // With indices present, the count comes from them and not from the vertices: 30 / 3 = 10
    // triangles over 8 vertices, whose highest index is 7.
    meshes[1].indexCount = 30;
    meshes[1].vertexCount = 8;
    meshes[1].vertexStride = 16;
    meshes[2] = meshes[1];
    meshes[2].indexFormat = RenderFormat::R32_UINT;
    // Not a multiple of three: 7 / 3 gives 2 triangles and the last index is dropped.
    meshes[2].indexCount = 7;
    meshes[2].vertexCount = 3;

    RenderBottomLevelASBuildInfo info;
    vkrt::setBottomLevelBuildInfo(FakeCalls, vulkanDevice()->vk, info, meshes, 3, true, false);
    // The build data is an array of Vulkan geometry structs held as raw bytes, 96 bytes each on a
    // 64-bit target, so three meshes take 288.
    ASSERT_EQ(info.buildData.size(), 288u);
    EXPECT_EQ(info.meshCount, 3u);
    // The sum of the per-mesh counts: 10 + 10 + 2.
    EXPECT_EQ(info.primitiveCount, 22u);
    EXPECT_EQ(info.meshPrimitiveCounts, (std::vector<uint32_t>{10, 10, 2}));
    EXPECT_TRUE(info.preferFastBuild);
    EXPECT_FALSE(info.preferFastTrace);
    EXPECT_EQ(info.accelerationStructureSize, 1024u);
    EXPECT_EQ(info.scratchSize, 512u);

    // This pointer looks into buildData, so it must not be used after the record is filled again
    // further down.
    const auto *geometry = reinterpret_cast<const VkAccelerationStructureGeometryKHR *>(info.buildData.data());
    const struct {
        uint32_t maxVertex;
        VkIndexType indexType;
        VkDeviceAddress vertexAddress, indexAddress;
        VkDeviceSize stride;
        // Raw Vulkan bits: 1 is OPAQUE and 2 is NO_DUPLICATE_ANY_HIT_INVOCATION. Each mesh is
        // expected to carry 2, and the opaque mesh 0 adds 1, which gives 3.
        VkGeometryFlagsKHR flags;
    } expected[3] = {
        {29, VK_INDEX_TYPE_NONE_KHR, addressOf(vertices.get()) + 16, 0, 12, 3},
        {7, VK_INDEX_TYPE_UINT16, addressOf(vertices.get()) + 512, addressOf(indices.get()) + 64, 16, 2},
        {2, VK_INDEX_TYPE_UINT32, addressOf(vertices.get()) + 512, addressOf(indices.get()) + 64, 16, 2},
    };
    for (int i = 0; i < 3; i++) {
        SCOPED_TRACE(i);
        const VkAccelerationStructureGeometryTrianglesDataKHR &triangles = geometry[i].geometry.triangles;
        EXPECT_EQ(geometry[i].sType, VK_STRUCTURE_TYPE_ACCELERATION_STRUCTURE_GEOMETRY_KHR);
        EXPECT_EQ(geometry[i].geometryType, VK_GEOMETRY_TYPE_TRIANGLES_KHR);
        EXPECT_EQ(geometry[i].flags, expected[i].flags);
        EXPECT_EQ(triangles.vertexFormat, VK_FORMAT_R32G32B32_SFLOAT);
        EXPECT_EQ(triangles.maxVertex, expected[i].maxVertex);
        EXPECT_EQ(triangles.indexType, expected[i].indexType);
        // The mesh's buffer offset is already part of the address, for example the vertex buffer's
        // address + 512 for meshes 1 and 2.
        EXPECT_EQ(triangles.vertexData.deviceAddress, expected[i].vertexAddress);
        EXPECT_EQ(triangles.indexData.deviceAddress, expected[i].indexAddress);
        EXPECT_EQ(triangles.vertexStride, expected[i].stride);
        // A zero transform address means that the vertices are used as they are.
        EXPECT_EQ(triangles.transformData.deviceAddress, 0u);
    }

    // The size query saw the same geometries and the per-mesh counts.
    EXPECT_EQ(Fake::type, VK_ACCELERATION_STRUCTURE_TYPE_BOTTOM_LEVEL_KHR);
    // The last two arguments of the call were true and false, fast build and fast trace in that
    // order, so just the build bit is set.
    EXPECT_EQ(Fake::flags, VkBuildAccelerationStructureFlagsKHR(VK_BUILD_ACCELERATION_STRUCTURE_PREFER_FAST_BUILD_BIT_KHR));
    EXPECT_EQ(Fake::geometries.size(), 3u);
    EXPECT_EQ(Fake::maxPrimitiveCounts, (std::vector<uint32_t>{10, 10, 2}));

    // One build range per mesh.
    std::vector<VkAccelerationStructureBuildRangeInfoKHR> ranges;
    // The ranges are derived from the record alone, so a caller can make them later without the
    // meshes at hand.
    vkrt::bottomLevelBuildRanges(info, ranges);
    ASSERT_EQ(ranges.size(), 3u);
    EXPECT_EQ(ranges[0].primitiveCount, 10u);
    EXPECT_EQ(ranges[2].primitiveCount, 2u);
    // The offset stays 0 because the geometry's addresses already include it; adding it here too
    // would apply it twice.
    EXPECT_EQ(ranges[1].primitiveOffset, 0u);

    // Sizes already on the boundary stay; a reused record shrinks.
    Fake::structureSize = 512;
    // The smallest size that still needs room: 1 is rounded up to 256, while 512 stays 512.
    Fake::scratchSize = 1;
    // The record still holds three meshes. Filling it with one must replace the old data, leaving
    // 96 bytes rather than adding to the 288. The preferences are swapped as well.
    vkrt::setBottomLevelBuildInfo(FakeCalls, vulkanDevice()->vk, info, meshes, 1, false, true);
    EXPECT_EQ(info.buildData.size(), 96u);
    EXPECT_EQ(info.accelerationStructureSize, 512u);
    EXPECT_EQ(info.scratchSize, 256u);
    EXPECT_EQ(Fake::flags, VkBuildAccelerationStructureFlagsKHR(VK_BUILD_ACCELERATION_STRUCTURE_PREFER_FAST_TRACE_BIT_KHR));
    // Fake::reset does not restore the sizes, and the top-level test expects the 1024 and 512 that
    // come from these defaults.
    Fake::structureSize = 1000;
    Fake::scratchSize = 300;
}

// Packs five instances and reads two of them back from the raw bytes: instance 2 with oversized
// fields, and instance 1 with plain ones to show that nothing spilled over from its neighbour.
TEST_F(RaytracingTest, TopLevelInstancePacking) {
    auto structures = makeBuffer(1 << 16);
    RenderTopLevelASInstance instances[5];
    for (int i = 0; i < 5; i++) {
        // Vulkan requires acceleration structures to start at multiples of 256 in their buffer.
        // Instance 2 therefore refers to offset 512.
        instances[i].bottomLevelAS = {structures.get(), uint64_t(i) * 256};
        instances[i].instanceMask = 0x0F;
        for (int r = 0; r < 3; r++) {
            for (int c = 0; c < 4; c++) {
                // Each entry differs, so a transposed or shifted matrix cannot compare equal:
                // instance 2, row 1, column 3 holds 213.
                instances[i].transform[r][c] = float(i * 100 + r * 10 + c);
            }
        }
    }
    // One digit wider than the 24-bit field that Vulkan gives it: 0x1234567 is cut to 0x234567,
    // and the 1 must not leak into the mask above it.
    instances[2].instanceID = 0x1234567;
    instances[2].instanceMask = 0xFF;
    // Also too wide: 0xABCDEF12 is cut to 0xCDEF12, which leaves the top byte to the instance
    // flags.
    instances[2].instanceContributionToHitGroupIndex = 0xABCDEF12;
    instances[2].cullDisable = true;

    RenderTopLevelASBuildInfo info;
    vkrt::setTopLevelBuildInfo(FakeCalls, vulkanDevice()->vk, info, instances, 5, false, true);
    // A Vulkan instance takes 64 bytes, so five take 320 and instance i starts at i * 64.
    ASSERT_EQ(info.instancesBufferData.size(), 320u);
    EXPECT_EQ(info.instanceCount, 5u);
    EXPECT_EQ(info.accelerationStructureSize, 1024u);
    EXPECT_EQ(info.scratchSize, 512u);
    const std::vector<uint8_t> &bytes = info.instancesBufferData;
    // Instance 2 starts at 128. Its 3x4 float matrix fills the first 48 bytes in the same row
    // order as the input, so it can be compared as one block.
    EXPECT_EQ(memcmp(bytes.data() + 128, instances[2].transform, 48), 0);
    // The mask sits in the top 8 bits and the ID in the lower 24: 0xFF and 0x234567.
    EXPECT_EQ(readAt<uint32_t>(bytes, 128 + 48), 0xFF234567u);
    // The flags sit above the hit group offset: 0x01 is the bit that turns facing culling off, set
    // by cullDisable, over 0xCDEF12.
    EXPECT_EQ(readAt<uint32_t>(bytes, 128 + 52), 0x01CDEF12u);
    // The last 8 bytes refer to the bottom-level structure by address: the buffer's address plus
    // the instance's offset of 512.
    EXPECT_EQ(readAt<uint64_t>(bytes, 128 + 56), addressOf(structures.get()) + 512);
    // Instance 1 set just its mask, so the ID bits and the whole next word are zero.
    EXPECT_EQ(readAt<uint32_t>(bytes, 64 + 48), 0x0F000000u);
    EXPECT_EQ(readAt<uint32_t>(bytes, 64 + 52), 0u);

    EXPECT_EQ(Fake::type, VK_ACCELERATION_STRUCTURE_TYPE_TOP_LEVEL_KHR);
    ASSERT_EQ(Fake::geometries.size(), 1u);
    EXPECT_EQ(Fake::geometries[0].geometryType, VK_GEOMETRY_TYPE_INSTANCES_KHR);
    // The instances lie one after another in the buffer, rather than as a list of pointers to
    // them.
    EXPECT_FALSE(Fake::geometries[0].geometry.instances.arrayOfPointers);
    // A top-level build has a single geometry, and its primitive count is the number of instances.
    EXPECT_EQ(Fake::maxPrimitiveCounts, (std::vector<uint32_t>{5}));
}

// The stride is the handle size rounded up until both alignments are met.
TEST(VulkanShaderBindingTable, RecordStride) {
    const struct {
        // Traced: a 20-byte handle needs 32 for its own alignment, then 64 for the base alignment;
        // 72 goes to 96, then 128. With a base alignment of 0 that step has no effect, so 32 stays
        // 32.
        uint32_t handle, handleAlignment, baseAlignment, stride;
    } cases[] = {{32, 32, 64, 64}, {32, 32, 32, 32}, {20, 32, 64, 64}, {32, 16, 0, 32}, {48, 32, 64, 64}, {72, 32, 64, 128}};
    for (const auto &c : cases) {
        EXPECT_EQ(vkrt::shaderRecordStride(c.handle, c.handleAlignment, c.baseAlignment), c.stride)
            << c.handle << "/" << c.handleAlignment << "/" << c.baseAlignment;
    }
}

// Needs no device: the fake ignores the device and pipeline it is handed, so null handles do. The
// test checks where the groups lie, then the bytes of each record, then that a failed call changes
// nothing.
TEST(VulkanShaderBindingTable, GroupLayoutAndHandles) {
    const RenderPipelineProgram rayGen[] = {{0}};
    const RenderPipelineProgram miss[] = {{1}, {2}};
    // Program 3 appears twice and must get its handle in both records. 0xFFFFFFFF, which
    // getProgram gives for an unknown name, stands for no program and leaves its record zeroed.
    const RenderPipelineProgram hit[] = {{3}, {3}, {0xFFFFFFFFu}};
    RenderShaderBindingGroups groups;
    groups.rayGen = {rayGen, 1};
    groups.miss = {miss, 2};
    groups.hitGroup = {hit, 3};
    vkrt::ShaderGroupProperties properties;
    properties.handleSize = 32;
    properties.handleAlignment = 32;
    // Larger than the 32-byte handle, so the stride becomes 64 and each record ends in 32 bytes of
    // padding that the test can look at.
    properties.baseAlignment = 64;

    RenderShaderBindingTableInfo table;
    Fake::reset();
    // The 4 is the pipeline's group count, enough for programs 0 to 3.
    ASSERT_TRUE(vkrt::setShaderBindingTable(FakeCalls, VK_NULL_HANDLE, VK_NULL_HANDLE, 4, properties, table, groups));
    const RenderShaderBindingGroupsInfo &info = table.groups;
    // The groups follow each other at stride 64: one ray generation record at 0, two miss records
    // at 64, three hit records at 64 + 128 = 192. The callable group was not given, so it is zero
    // throughout, offset included.
    const struct {
        const RenderShaderBindingGroupInfo *group;
        uint64_t offset, size;
        uint32_t stride;
    } expected[] = {{&info.rayGen, 0, 64, 64}, {&info.miss, 64, 128, 64}, {&info.hitGroup, 192, 192, 64}, {&info.callable, 0, 0, 0}};
    for (const auto &e : expected) {
        EXPECT_EQ(e.group->offset, e.offset);
        EXPECT_EQ(e.group->size, e.size);
        EXPECT_EQ(e.group->stride, e.stride);
        EXPECT_EQ(e.group->startIndex, 0u);
    }
    ASSERT_EQ(table.tableBufferData.size(), 512u) << "384 bytes rounded up";

    // Each record holds its program's handle, then zeros.
    const struct {
        // The value is the program index + 1, as the fake writes it: offset 128 is the second miss
        // record, program 2, hence 3. The records at 192 and 256 share program 3, and 320 is the
        // one without a program.
        size_t offset;
        uint8_t value;
    } records[] = {{0, 1}, {64, 2}, {128, 3}, {192, 4}, {256, 4}, {320, 0}};
    for (const auto &r : records) {
        SCOPED_TRACE(r.offset);
        std::vector<uint8_t> handle(32, r.value);
        EXPECT_EQ(memcmp(table.tableBufferData.data() + r.offset, handle.data(), 32), 0);
        std::vector<uint8_t> zeros(32, 0);
        EXPECT_EQ(memcmp(table.tableBufferData.data() + r.offset + 32, zeros.data(), 32), 0);
    }
    // The bytes from the end of the last record, 192 + 192 = 384, up to the rounded size must be
    // zero as well.
    for (size_t i = 384; i < 512; i++) {
        ASSERT_EQ(table.tableBufferData[i], 0u) << i;
    }

    // Handles that cannot be read leave the table as it was.
    Fake::handleResult = VK_ERROR_OUT_OF_HOST_MEMORY;
    // Laid out for real, this single record would give a table of 256 bytes with an empty miss
    // group. The old sizes checked below therefore prove that nothing was replaced.
    RenderShaderBindingGroups other;
    other.rayGen = {rayGen, 1};
    testing::internal::CaptureStderr();
    EXPECT_FALSE(vkrt::setShaderBindingTable(FakeCalls, VK_NULL_HANDLE, VK_NULL_HANDLE, 4, properties, table, other));
    // VK_ERROR_OUT_OF_HOST_MEMORY is -1, printed as an unsigned 32-bit number.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "vkGetRayTracingShaderGroupHandlesKHR failed with error code 0xFFFFFFFF.\n");
    EXPECT_EQ(table.tableBufferData.size(), 512u);
    EXPECT_EQ(table.groups.miss.size, 128u);
    // Puts the result back to success, as the failure set above would otherwise reach later users
    // of the fake.
    Fake::reset();
}

// Turns a group's offset, size, stride and start index, in that order in the initialisers, into
// the address region that a trace call takes.
TEST(VulkanShaderBindingTable, TraceRegions) {
    RenderShaderBindingGroupInfo rayGen = {0, 64, 64, 0};
    RenderShaderBindingGroupInfo miss = {64, 128, 64, 1};
    RenderShaderBindingGroupInfo empty;
    const VkDeviceAddress base = 0x10000;
    // Vulkan requires the size of the ray generation region to equal its stride; both are 64 here.
    VkStridedDeviceAddressRegionKHR region = vkrt::shaderBindingRegion(base, rayGen, true);
    EXPECT_EQ(region.deviceAddress, 0x10000u);
    EXPECT_EQ(region.stride, 64u);
    EXPECT_EQ(region.size, 64u);
    region = vkrt::shaderBindingRegion(base, miss, false);
    // The base plus the group's offset of 64 plus start index 1 times stride 64, which is 0x10080.
    EXPECT_EQ(region.deviceAddress, 0x10000u + 64 + 64);
    EXPECT_EQ(region.stride, 64u);
    EXPECT_EQ(region.size, 128u);
    region = vkrt::shaderBindingRegion(base, empty, false);
    // An empty group gives a null address instead of the base, so it does not point at another
    // group's records.
    EXPECT_EQ(region.deviceAddress, 0u);
    EXPECT_EQ(region.size, 0u);
}

// Fills the pipeline state from a description without creating a pipeline, then checks stages,
// groups, the name map and the specialization data.
TEST(VulkanRaytracingPipelineState, GroupsStagesAndPrograms) {
    const RenderSpecConstant constants[] = {{1, 10}, {2, 20}, {5, 50}};
    // The first symbol has an export name that differs from its import name in case, so a mix-up
    // of the two shows. The third is the one with specialization constants.
    const RenderRaytracingPipelineLibrarySymbol symbols[] = {
        {"rayGen", RenderRaytracingPipelineLibrarySymbolType::RAYGEN, "RayGen"},
        {"miss0", RenderRaytracingPipelineLibrarySymbolType::MISS},
        {"miss1", RenderRaytracingPipelineLibrarySymbolType::MISS, nullptr, constants, 3},
        {"closestHit", RenderRaytracingPipelineLibrarySymbolType::CLOSEST_HIT},
        {"anyHit", RenderRaytracingPipelineLibrarySymbolType::ANY_HIT},
    };
    // No shader object is attached, which is enough here because the state is inspected and never
    // handed to Vulkan.
    const RenderRaytracingPipelineLibrary library = {nullptr, symbols, 5};
    // The hit group names its shaders by symbol; filling the state has to turn these names into
    // stage indices. The null entry leaves the intersection shader out.
    const RenderRaytracingPipelineHitGroup hitGroup = {"hitGroup", "closestHit", "anyHit", nullptr};
    RenderRaytracingPipelineDesc desc;
    desc.libraries = &library;
    desc.librariesCount = 1;
    desc.hitGroups = &hitGroup;
    desc.hitGroupsCount = 1;

    vkpipe::RaytracingPipelineState state;
    state.fill(desc);
    ASSERT_EQ(state.stages.size(), 5u);
    EXPECT_STREQ(state.stages[0].pName, "rayGen") << "stages use the import name";
    EXPECT_EQ(state.stages[0].stage, VK_SHADER_STAGE_RAYGEN_BIT_KHR);
    EXPECT_EQ(state.stages[3].stage, VK_SHADER_STAGE_CLOSEST_HIT_BIT_KHR);
    // Five stages make four groups: ray generation and the two miss shaders get one each, while
    // closest hit and any hit share the hit group.
    ASSERT_EQ(state.groups.size(), 4u);
    for (uint32_t g = 0; g < 3; g++) {
        EXPECT_EQ(state.groups[g].type, VK_RAY_TRACING_SHADER_GROUP_TYPE_GENERAL_KHR);
        // The general symbols come first in the library, so group g refers to stage g here.
        EXPECT_EQ(state.groups[g].generalShader, g);
        EXPECT_EQ(state.groups[g].closestHitShader, VK_SHADER_UNUSED_KHR);
    }
    EXPECT_EQ(state.groups[3].type, VK_RAY_TRACING_SHADER_GROUP_TYPE_TRIANGLES_HIT_GROUP_KHR);
    EXPECT_EQ(state.groups[3].generalShader, VK_SHADER_UNUSED_KHR);
    EXPECT_EQ(state.groups[3].closestHitShader, 3u);
    EXPECT_EQ(state.groups[3].anyHitShader, 4u);
    EXPECT_EQ(state.groups[3].intersectionShader, VK_SHADER_UNUSED_KHR);
    // A program goes by its export name if it has one, otherwise by its import name. The hit
    // shaders have no entry of their own; the hit group is found by its name, at the index after
    // the general groups.
    const std::unordered_map<std::string, uint32_t> programs = {{"RayGen", 0}, {"miss0", 1}, {"miss1", 2}, {"hitGroup", 3}};
    EXPECT_EQ(state.nameProgramMap, programs);

    EXPECT_EQ(state.stages[1].pSpecializationInfo, nullptr);
    const VkSpecializationInfo *info = state.stages[2].pSpecializationInfo;
    ASSERT_NE(info, nullptr);
    ASSERT_EQ(info->mapEntryCount, 3u);
    for (uint32_t k = 0; k < 3; k++) {
        // The ID is the constant's own index (1, 2, 5), not its place in the list, while the
        // values are packed at offsets 0, 4 and 8.
        EXPECT_EQ(info->pMapEntries[k].constantID, constants[k].index);
        EXPECT_EQ(info->pMapEntries[k].offset, 4 * k);
        EXPECT_EQ(info->pMapEntries[k].size, 4u);
        EXPECT_EQ(static_cast<const uint32_t *>(info->pData)[k], constants[k].value);
    }
    EXPECT_EQ(info->dataSize, 12u);
}

// A device without ray tracing.

TEST_F(RaytracingTest, LavapipeHasNoRaytracingAndCallsNothing) {
    // The rest of the test depends on this: with ray tracing present, the calls below would
    // succeed instead of failing.
    EXPECT_FALSE(device->getCapabilities().raytracing);

    auto buffer = makeBuffer(4096);
    RenderAccelerationStructureDesc structureDesc;
    structureDesc.type = RenderAccelerationStructureType::BOTTOM_LEVEL;
    structureDesc.buffer = {buffer.get(), 0};
    structureDesc.size = 1024;
    testing::internal::CaptureStderr();
    auto structure = device->createAccelerationStructure(structureDesc);
    // 0xFFFFFFF9 is -7, VK_ERROR_EXTENSION_NOT_PRESENT. The caller still gets an object back, with
    // a null handle inside.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "vkCreateAccelerationStructureKHR failed with error code 0xFFFFFFF9.\n");
    EXPECT_EQ(static_cast<const VulkanAccelerationStructure *>(structure.get())->vk, VK_NULL_HANDLE);

    const RenderRaytracingPipelineLibrarySymbol symbol = {"main", RenderRaytracingPipelineLibrarySymbolType::RAYGEN};
    const RenderRaytracingPipelineLibrary library = {nullptr, &symbol, 1};
    auto layout = device->createPipelineLayout(RenderPipelineLayoutDesc());
    RenderRaytracingPipelineDesc pipelineDesc;
    pipelineDesc.libraries = &library;
    pipelineDesc.librariesCount = 1;
    pipelineDesc.pipelineLayout = layout.get();
    testing::internal::CaptureStderr();
    auto pipeline = device->createRaytracingPipeline(pipelineDesc, nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "vkCreateRayTracingPipelinesKHR failed with error code 0xFFFFFFF9.\n");
    const auto *vulkanPipeline = static_cast<const VulkanRaytracingPipeline *>(pipeline.get());
    EXPECT_EQ(vulkanPipeline->vk, VK_NULL_HANDLE);
    // No groups are counted for a pipeline that was not created, although its program names stay
    // available, as checked below.
    EXPECT_EQ(vulkanPipeline->groupCount, 0u);
    EXPECT_EQ(vulkanPipeline->type, VulkanPipeline::Type::Raytracing);
    EXPECT_EQ(pipeline->getProgram("main").programIndex, 0u) << "the half-built pipeline keeps its programs";
    // An unknown name gives the same index that marks a record without a program in the binding
    // table.
    EXPECT_EQ(pipeline->getProgram("other").programIndex, 0xFFFFFFFFu);

    // The records are still laid out; the sizes stay 0.
    RenderBottomLevelASMesh meshes[2];
    // No buffers are set, so the triangles come from the vertex counts: 9 / 3 + 3 / 3 = 4. Two
    // geometries take 2 * 96 = 192 bytes.
    meshes[0].vertexCount = 9;
    meshes[1].vertexCount = 3;
    RenderBottomLevelASBuildInfo bottom;
    device->setBottomLevelASBuildInfo(bottom, meshes, 2, false, false);
    EXPECT_EQ(bottom.buildData.size(), 192u);
    EXPECT_EQ(bottom.primitiveCount, 4u);
    EXPECT_EQ(bottom.accelerationStructureSize, 0u);
    RenderTopLevelASInstance instance;
    RenderTopLevelASBuildInfo top;
    device->setTopLevelASBuildInfo(top, &instance, 1, false, false);
    EXPECT_EQ(top.instancesBufferData.size(), 64u);
    EXPECT_EQ(top.scratchSize, 0u);

    // The commands record nothing.
    GpuWork work(device.get());
    RenderCommandList *list = work.begin();
    // The structure has a null handle and the groups are empty, so none of these commands could be
    // recorded validly; each must return without touching the command buffer.
    list->buildBottomLevelAS(structure.get(), {buffer.get(), 0}, bottom);
    list->buildTopLevelAS(structure.get(), {buffer.get(), 0}, {buffer.get(), 0}, top);
    list->traceRays(1, 1, 1, {buffer.get(), 0}, RenderShaderBindingGroupsInfo());
    // Submitting the list shows that it can still be ended and executed after the ignored
    // commands.
    work.submitAndWait();
}

} // namespace
