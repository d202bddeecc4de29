// Acceleration structures, their build records and builds, shader binding
// tables and ray dispatch.
#include "vulkan_raytracing.h"

#include <cstring>

#include "rhi/vulkan.h"
#include "vulkan_conversions.h"

namespace rhi {

namespace vkrt {

// The build records are kept as plain bytes, sized with these constants and then accessed as the
// Vulkan structures. If a size differed, records would overlap or run past the buffer, so a
// mismatch stops the compilation.
static_assert(sizeof(VkAccelerationStructureGeometryKHR) == GeometryRecordSize);
static_assert(sizeof(VkAccelerationStructureInstanceKHR) == InstanceRecordSize);

// The Vulkan entry points are function pointers that volk loads at run time. Wrapping them in
// lambdas means each pointer is read when the call is made, not when this table is first built.
const RaytracingCalls &nativeCalls() {
    static const RaytracingCalls calls = {
        [](VkDevice device, VkAccelerationStructureBuildTypeKHR buildType,
           const VkAccelerationStructureBuildGeometryInfoKHR *buildInfo, const uint32_t *maxPrimitiveCounts,
           VkAccelerationStructureBuildSizesInfoKHR *sizeInfo) {
            vkGetAccelerationStructureBuildSizesKHR(device, buildType, buildInfo, maxPrimitiveCounts, sizeInfo);
        },
        [](VkDevice device, VkPipeline pipeline, uint32_t firstGroup, uint32_t groupCount, size_t dataSize, void *data) {
            return vkGetRayTracingShaderGroupHandlesKHR(device, pipeline, firstGroup, groupCount, dataSize, data);
        },
        [](VkDevice device, const VkBufferDeviceAddressInfo *info) { return vkGetBufferDeviceAddress(device, info); },
    };
    return calls;
}

const RaytracingCalls &absentCalls() {
    static const RaytracingCalls calls = {
        [](VkDevice, VkAccelerationStructureBuildTypeKHR, const VkAccelerationStructureBuildGeometryInfoKHR *,
           const uint32_t *, VkAccelerationStructureBuildSizesInfoKHR *) {},
        [](VkDevice, VkPipeline, uint32_t, uint32_t, size_t, void *) { return VK_ERROR_EXTENSION_NOT_PRESENT; },
        [](VkDevice, const VkBufferDeviceAddressInfo *) { return VkDeviceAddress(0); },
    };
    return calls;
}

namespace {

// A null reference gives 0 and its offset is ignored. Otherwise the offset is added to the start
// of the buffer, so an offset of 256 yields an address 256 bytes into it.
VkDeviceAddress bufferAddress(const RaytracingCalls &calls, VkDevice device, const RenderBufferReference &reference) {
    if (reference.ref == nullptr) {
        return 0;
    }
    VkBufferDeviceAddressInfo info = {VK_STRUCTURE_TYPE_BUFFER_DEVICE_ADDRESS_INFO};
    info.buffer = static_cast<const VulkanBuffer *>(reference.ref)->vk;
    return calls.getBufferAddress(device, &info) + reference.offset;
}

// Vulkan does not accept both bits in one build, so callers should ask for at most one. The size
// query and the later build both use this function, which keeps their flags equal for the same two
// preferences.
VkBuildAccelerationStructureFlagsKHR buildFlags(bool preferFastBuild, bool preferFastTrace) {
    VkBuildAccelerationStructureFlagsKHR flags = 0;
    if (preferFastBuild) flags |= VK_BUILD_ACCELERATION_STRUCTURE_PREFER_FAST_BUILD_BIT_KHR;
    if (preferFastTrace) flags |= VK_BUILD_ACCELERATION_STRUCTURE_PREFER_FAST_TRACE_BIT_KHR;
    return flags;
}

// The size query and the build share this description, so the structure is measured in the form in
// which it is built. Without arrayOfPointers, the address leads to the instance records
// themselves, packed one after another.
VkAccelerationStructureGeometryKHR instancesGeometry(VkDeviceAddress data) {
    VkAccelerationStructureGeometryKHR geometry = {VK_STRUCTURE_TYPE_ACCELERATION_STRUCTURE_GEOMETRY_KHR};
    geometry.geometryType = VK_GEOMETRY_TYPE_INSTANCES_KHR;
    geometry.geometry.instances = {VK_STRUCTURE_TYPE_ACCELERATION_STRUCTURE_GEOMETRY_INSTANCES_DATA_KHR};
    geometry.geometry.instances.arrayOfPointers = VK_FALSE;
    geometry.geometry.instances.data.deviceAddress = data;
    return geometry;
}

// An alignment of 0 or 1 returns the value as it is, which also avoids dividing by zero. The
// division works for alignments that are not powers of two: 50 rounded to 48 is 97 / 48 * 48 = 96.
uint32_t roundUp(uint32_t value, uint32_t alignment) {
    return alignment > 1 ? (value + alignment - 1) / alignment * alignment : value;
}

} // namespace

// The geometry records written here are the same bytes that buildBottomLevelAS later hands to
// Vulkan. They contain device addresses, so the mesh buffers must still exist, at those addresses,
// when the build runs.
void setBottomLevelBuildInfo(const RaytracingCalls &calls, VkDevice device, RenderBottomLevelASBuildInfo &buildInfo,
                             const RenderBottomLevelASMesh *meshes, uint32_t meshCount, bool preferFastBuild,
                             bool preferFastTrace) {
    // The buffer gets its final size before the pointer into it is taken; resizing it later could
    // leave that pointer dangling.
    buildInfo.buildData.resize(meshCount * GeometryRecordSize);
    buildInfo.meshPrimitiveCounts.clear();
    auto *geometries = reinterpret_cast<VkAccelerationStructureGeometryKHR *>(buildInfo.buildData.data());
    uint32_t primitiveCount = 0;
    for (uint32_t i = 0; i < meshCount; i++) {
        const RenderBottomLevelASMesh &mesh = meshes[i];
        VkAccelerationStructureGeometryKHR &geometry = geometries[i];
        // The buffer may hold records from an earlier call, which resize does not clear. Zeroing
        // also leaves pNext null and the optional transform address 0, meaning no transform.
        std::memset(&geometry, 0, sizeof(geometry));
        geometry.sType = VK_STRUCTURE_TYPE_ACCELERATION_STRUCTURE_GEOMETRY_KHR;
        geometry.geometryType = VK_GEOMETRY_TYPE_TRIANGLES_KHR;
        VkAccelerationStructureGeometryTrianglesDataKHR &triangles = geometry.geometry.triangles;
        triangles.sType = VK_STRUCTURE_TYPE_ACCELERATION_STRUCTURE_GEOMETRY_TRIANGLES_DATA_KHR;
        triangles.vertexFormat = vkconv::toVk(mesh.vertexFormat);
        triangles.vertexData.deviceAddress = bufferAddress(calls, device, mesh.vertexBuffer);
        triangles.vertexStride = mesh.vertexStride;
        // Vulkan wants the highest vertex index, not the count: 24 vertices give 23. The test
        // keeps an empty mesh from wrapping to 0xFFFFFFFF.
        triangles.maxVertex = mesh.vertexCount > 0 ? mesh.vertexCount - 1 : 0;
        const bool indexed = mesh.indexBuffer.ref != nullptr;
        if (indexed) {
            triangles.indexType = vkconv::toIndexType(mesh.indexFormat);
            triangles.indexData.deviceAddress = bufferAddress(calls, device, mesh.indexBuffer);
        } else {
            // Without an index buffer the vertices are taken in order, three to a triangle, which
            // is why the primitive count below comes from vertexCount in this case.
            triangles.indexType = VK_INDEX_TYPE_NONE_KHR;
        }
        // The no-duplicate bit is set in both cases, so an any-hit shader runs at most once for
        // each primitive a ray meets. The opaque bit means that any-hit shaders are not run for
        // the mesh unless the ray or instance overrides it.
        geometry.flags = mesh.isOpaque ? (VK_GEOMETRY_OPAQUE_BIT_KHR | VK_GEOMETRY_NO_DUPLICATE_ANY_HIT_INVOCATION_BIT_KHR)
                                       : VK_GEOMETRY_NO_DUPLICATE_ANY_HIT_INVOCATION_BIT_KHR;
        // Whole triangles only: 36 indices make 12, and 10 unindexed vertices make 3 with the last
        // one left over.
        const uint32_t count = (indexed ? mesh.indexCount : mesh.vertexCount) / 3;
        buildInfo.meshPrimitiveCounts.push_back(count);
        primitiveCount += count;
    }

    VkAccelerationStructureBuildGeometryInfoKHR geometryInfo = {VK_STRUCTURE_TYPE_ACCELERATION_STRUCTURE_BUILD_GEOMETRY_INFO_KHR};
    geometryInfo.type = VK_ACCELERATION_STRUCTURE_TYPE_BOTTOM_LEVEL_KHR;
    geometryInfo.flags = buildFlags(preferFastBuild, preferFastTrace);
    geometryInfo.mode = VK_BUILD_ACCELERATION_STRUCTURE_MODE_BUILD_KHR;
    geometryInfo.geometryCount = meshCount;
    geometryInfo.pGeometries = geometries;
    VkAccelerationStructureBuildSizesInfoKHR sizes = {VK_STRUCTURE_TYPE_ACCELERATION_STRUCTURE_BUILD_SIZES_INFO_KHR};
    // The query reads one primitive count per geometry, in the same order as the records. Sizes
    // are zeroed first, so they stay zero when the call does nothing.
    calls.getBuildSizes(device, VK_ACCELERATION_STRUCTURE_BUILD_TYPE_DEVICE_KHR, &geometryInfo,
                        buildInfo.meshPrimitiveCounts.data(), &sizes);

    buildInfo.meshCount = meshCount;
    buildInfo.primitiveCount = primitiveCount;
    // The build takes its flags from these stored preferences. Changing them in between would
    // build with flags the sizes were not computed for.
    buildInfo.preferFastBuild = preferFastBuild;
    buildInfo.preferFastTrace = preferFastTrace;
    buildInfo.scratchSize = roundToStructureAlignment(sizes.buildScratchSize);
    buildInfo.accelerationStructureSize = roundToStructureAlignment(sizes.accelerationStructureSize);
}

// The instance records are only prepared in host memory. buildTopLevelAS reads them from the
// buffer passed to it, so the caller has to copy instancesBufferData there before the build runs.
void setTopLevelBuildInfo(const RaytracingCalls &calls, VkDevice device, RenderTopLevelASBuildInfo &buildInfo,
                          const RenderTopLevelASInstance *instances, uint32_t instanceCount, bool preferFastBuild,
                          bool preferFastTrace) {
    buildInfo.instancesBufferData.resize(instanceCount * InstanceRecordSize);
    auto *records = reinterpret_cast<VkAccelerationStructureInstanceKHR *>(buildInfo.instancesBufferData.data());
    for (uint32_t i = 0; i < instanceCount; i++) {
        const RenderTopLevelASInstance &instance = instances[i];
        VkAccelerationStructureInstanceKHR &record = records[i];
        // The copy takes the 48 bytes of Vulkan's matrix, three rows of four floats, so the
        // instance's transform must have that layout.
        std::memcpy(&record.transform, instance.transform, sizeof(record.transform));
        // The custom index and the table offset below are 24-bit fields, and the mask makes the
        // cut explicit: 0x1000005 is stored as 5.
        record.instanceCustomIndex = instance.instanceID & 0xFFFFFF;
        record.mask = instance.instanceMask;
        record.instanceShaderBindingTableRecordOffset = instance.instanceContributionToHitGroupIndex & 0xFFFFFF;
        record.flags = instance.cullDisable ? VK_GEOMETRY_INSTANCE_TRIANGLE_FACING_CULL_DISABLE_BIT_KHR : 0;
        // An instance without a bottom level structure gets the reference 0, which Vulkan treats
        // as an inactive instance that rays do not hit.
        record.accelerationStructureReference = bufferAddress(calls, device, instance.bottomLevelAS);
    }

    // The size query does not read the instance data, so address 0 will do; the real address is
    // supplied when the build is recorded.
    const VkAccelerationStructureGeometryKHR geometry = instancesGeometry(0);
    VkAccelerationStructureBuildGeometryInfoKHR geometryInfo = {VK_STRUCTURE_TYPE_ACCELERATION_STRUCTURE_BUILD_GEOMETRY_INFO_KHR};
    geometryInfo.type = VK_ACCELERATION_STRUCTURE_TYPE_TOP_LEVEL_KHR;
    geometryInfo.flags = buildFlags(preferFastBuild, preferFastTrace);
    geometryInfo.mode = VK_BUILD_ACCELERATION_STRUCTURE_MODE_BUILD_KHR;
    geometryInfo.geometryCount = 1;
    geometryInfo.pGeometries = &geometry;
    VkAccelerationStructureBuildSizesInfoKHR sizes = {VK_STRUCTURE_TYPE_ACCELERATION_STRUCTURE_BUILD_SIZES_INFO_KHR};
    // All instances form a single geometry whose primitives are the instances, so the address of
    // instanceCount serves as the array of one count.
    calls.getBuildSizes(device, VK_ACCELERATION_STRUCTURE_BUILD_TYPE_DEVICE_KHR, &geometryInfo, &instanceCount, &sizes);

    buildInfo.instanceCount = instanceCount;
    buildInfo.preferFastBuild = preferFastBuild;
    buildInfo.preferFastTrace = preferFastTrace;
    buildInfo.scratchSize = roundToStructureAlignment(sizes.buildScratchSize);
    buildInfo.accelerationStructureSize = roundToStructureAlignment(sizes.accelerationStructureSize);
}

void bottomLevelBuildRanges(const RenderBottomLevelASBuildInfo &buildInfo,
                            std::vector<VkAccelerationStructureBuildRangeInfoKHR> &ranges) {
    ranges.clear();
    for (uint32_t i = 0; i < buildInfo.meshCount; i++) {
        VkAccelerationStructureBuildRangeInfoKHR range = {};
        // Vulkan reads one range per geometry, so meshCount ranges are made even if the list of
        // counts is shorter; the surplus meshes get 0 primitives. The offsets stay zero because
        // the addresses in the records already include the buffer offsets.
        range.primitiveCount = i < buildInfo.meshPrimitiveCounts.size() ? buildInfo.meshPrimitiveCounts[i] : 0;
        ranges.push_back(range);
    }
}

// Aligning every record to the group base alignment, not just to the handle alignment, lets any
// record begin a region. A handle size of 32, handle alignment of 32 and base alignment of 64 give
// a stride of 64.
uint32_t shaderRecordStride(uint32_t handleSize, uint32_t handleAlignment, uint32_t baseAlignment) {
    return roundUp(roundUp(handleSize, handleAlignment), baseAlignment);
}

// Groups lie one after another in a fixed order, and the return value is the size they take
// together. At a stride of 64, one raygen, two miss and three hit programs get the offsets 0, 64
// and 192, for a total of 384.
uint64_t layoutShaderBindingGroups(const RenderShaderBindingGroups &groups, uint32_t stride, RenderShaderBindingGroupsInfo &info) {
    uint64_t total = 0;
    auto place = [&](const RenderShaderBindingGroup &group, RenderShaderBindingGroupInfo &groupInfo) {
        // Resetting first removes the values of an earlier layout. An empty group stops here and
        // takes no space.
        groupInfo = {};
        if (group.pipelineProgramsCount == 0) {
            return;
        }
        groupInfo.offset = total;
        groupInfo.stride = stride;
        // Widening the stride before multiplying keeps the product in 64 bits.
        groupInfo.size = uint64_t(stride) * group.pipelineProgramsCount;
        total += groupInfo.size;
    };
    place(groups.rayGen, info.rayGen);
    place(groups.miss, info.miss);
    place(groups.hitGroup, info.hitGroup);
    place(groups.callable, info.callable);
    return total;
}

// Three steps depend on each other: the handles are fetched, the groups are laid out, and each
// program's handle is copied to its record. When fetching fails, the method returns before it
// touches tableInfo.
bool setShaderBindingTable(const RaytracingCalls &calls, VkDevice device, VkPipeline pipeline, uint32_t groupCount,
                           const ShaderGroupProperties &properties, RenderShaderBindingTableInfo &tableInfo,
                           const RenderShaderBindingGroups &groups) {
    const uint32_t handleSize = properties.handleSize;
    thread_local std::vector<uint8_t> handles;
    // Vulkan returns the handles packed by handleSize, with no padding, in the order of the
    // pipeline's groups. The table uses the wider stride, so the handles cannot be fetched
    // straight into it.
    handles.resize(size_t(handleSize) * groupCount);
    VkResult res = calls.getGroupHandles(device, pipeline, 0, groupCount, handles.size(), handles.data());
    if (res != VK_SUCCESS) {
        reportVulkanError("vkGetRayTracingShaderGroupHandlesKHR", res);
        return false;
    }
    const uint32_t stride = shaderRecordStride(handleSize, properties.handleAlignment, properties.baseAlignment);
    const uint64_t total = layoutShaderBindingGroups(groups, stride, tableInfo.groups);
    // Clearing first makes resize fill the whole buffer with zeros. Resizing alone would keep old
    // bytes, and skipped programs or the padding after a handle would then hold stale data.
    tableInfo.tableBufferData.clear();
    tableInfo.tableBufferData.resize(roundToStructureAlignment(total), 0);

    auto write = [&](const RenderShaderBindingGroup &group, const RenderShaderBindingGroupInfo &groupInfo) {
        for (uint32_t j = 0; j < group.pipelineProgramsCount; j++) {
            const uint32_t program = group.pipelinePrograms[j].programIndex;
            if (program >= groupCount) {
                continue; // a program the pipeline does not hold keeps a zero record
            }
            // Destination and source advance by different steps. With a stride of 64, a handle
            // size of 32 and a group at offset 192, program 3 at position 1 is copied from byte 96
            // of the handles to byte 256 of the table.
            std::memcpy(tableInfo.tableBufferData.data() + groupInfo.offset + uint64_t(j) * stride,
                        handles.data() + size_t(program) * handleSize, handleSize);
        }
    };
    write(groups.rayGen, tableInfo.groups.rayGen);
    write(groups.miss, tableInfo.groups.miss);
    write(groups.hitGroup, tableInfo.groups.hitGroup);
    write(groups.callable, tableInfo.groups.callable);
    return true;
}

// The start index moves the region's address by whole records. A ray generation region covers
// exactly one record, since Vulkan requires its size to equal its stride: start index 1 at a
// stride of 64 and offset 0 gives the table address plus 64, with size 64.
VkStridedDeviceAddressRegionKHR shaderBindingRegion(VkDeviceAddress tableAddress, const RenderShaderBindingGroupInfo &group,
                                                    bool rayGeneration) {
    VkStridedDeviceAddressRegionKHR region = {};
    // An empty group keeps address 0, which tells Vulkan that there is no table of that kind.
    if (group.size != 0) {
        region.deviceAddress = tableAddress + group.offset + uint64_t(group.startIndex) * group.stride;
    }
    region.stride = group.stride;
    region.size = rayGeneration ? group.stride : group.size;
    return region;
}

} // namespace vkrt

namespace {

// Choosing the table here lets the build record functions run unchanged whether or not the device
// supports ray tracing.
const vkrt::RaytracingCalls &deviceCalls(const VulkanDevice *device) {
    return device->capabilities.raytracing ? vkrt::nativeCalls() : vkrt::absentCalls();
}

} // namespace

// Acceleration structure.

VulkanAccelerationStructure::VulkanAccelerationStructure(VulkanDevice *device, const RenderAccelerationStructureDesc &desc)
    : device(device), type(desc.type) {
    // Without the extension there is no function to call.
    if (!device->capabilities.raytracing) {
        reportVulkanError("vkCreateAccelerationStructureKHR", VK_ERROR_EXTENSION_NOT_PRESENT);
        return;
    }
    VkAccelerationStructureCreateInfoKHR info = {VK_STRUCTURE_TYPE_ACCELERATION_STRUCTURE_CREATE_INFO_KHR};
    // The structure lives inside the caller's buffer at the given offset, which Vulkan requires to
    // be a multiple of 256. The buffer is not owned here and must outlive the structure.
    info.buffer = static_cast<const VulkanBuffer *>(desc.buffer.ref)->vk;
    info.offset = desc.buffer.offset;
    info.size = desc.size;
    info.type = vkconv::toAccelerationStructureType(desc.type);
    VkResult res = vkCreateAccelerationStructureKHR(device->vk, &info, nullptr, &vk);
    if (res != VK_SUCCESS) {
        reportVulkanError("vkCreateAccelerationStructureKHR", res);
        vk = VK_NULL_HANDLE;
    }
}

// Only the handle is released; the buffer that held the structure is left to its owner.
VulkanAccelerationStructure::~VulkanAccelerationStructure() {
    if (vk != VK_NULL_HANDLE) {
        vkDestroyAccelerationStructureKHR(device->vk, vk, nullptr);
    }
}

std::unique_ptr<RenderAccelerationStructure> VulkanDevice::createAccelerationStructure(const RenderAccelerationStructureDesc &desc) {
    return std::make_unique<VulkanAccelerationStructure>(this, desc);
}

// Build records and the shader binding table.

void VulkanDevice::setBottomLevelASBuildInfo(RenderBottomLevelASBuildInfo &buildInfo, const RenderBottomLevelASMesh *meshes,
                                             uint32_t meshCount, bool preferFastBuild, bool preferFastTrace) {
    // Without ray tracing this still fills the geometry records and primitive counts, while the
    // sizes are computed from zero.
    vkrt::setBottomLevelBuildInfo(deviceCalls(this), vk, buildInfo, meshes, meshCount, preferFastBuild, preferFastTrace);
}

void VulkanDevice::setTopLevelASBuildInfo(RenderTopLevelASBuildInfo &buildInfo, const RenderTopLevelASInstance *instances,
                                          uint32_t instanceCount, bool preferFastBuild, bool preferFastTrace) {
    vkrt::setTopLevelBuildInfo(deviceCalls(this), vk, buildInfo, instances, instanceCount, preferFastBuild, preferFastTrace);
}

// The pipeline is cast without a check, so it must be a ray tracing pipeline. The descriptor sets
// are ignored, and each record carries only a shader group handle. A failed handle query is
// reported inside the call and its result is dropped here.
void VulkanDevice::setShaderBindingTableInfo(RenderShaderBindingTableInfo &tableInfo, const RenderShaderBindingGroups &groups,
                                             const RenderPipeline *pipeline, RenderDescriptorSet **) {
    const auto *raytracingPipeline = static_cast<const VulkanRaytracingPipeline *>(pipeline);
    vkrt::ShaderGroupProperties properties;
    properties.handleSize = rtPipelineProperties.shaderGroupHandleSize;
    properties.handleAlignment = rtPipelineProperties.shaderGroupHandleAlignment;
    properties.baseAlignment = rtPipelineProperties.shaderGroupBaseAlignment;
    vkrt::setShaderBindingTable(deviceCalls(this), vk, raytracingPipeline->vk, raytracingPipeline->groupCount, properties,
                                tableInfo, groups);
}

// Descriptor.

void VulkanDescriptorSet::setAccelerationStructure(uint32_t descriptorIndex, const RenderAccelerationStructure *accelerationStructure) {
    // A null structure leaves the descriptor as it was.
    if (accelerationStructure == nullptr) {
        return;
    }
    // Acceleration structures are passed in a record chained through pNext, not in the usual image
    // or buffer fields. That record points to this local handle, so both must stay alive until
    // writeDescriptor returns.
    const VkAccelerationStructureKHR handle = static_cast<const VulkanAccelerationStructure *>(accelerationStructure)->vk;
    VkWriteDescriptorSetAccelerationStructureKHR structureWrite = {
        VK_STRUCTURE_TYPE_WRITE_DESCRIPTOR_SET_ACCELERATION_STRUCTURE_KHR};
    structureWrite.accelerationStructureCount = 1;
    structureWrite.pAccelerationStructures = &handle;
    VkWriteDescriptorSet write = {};
    write.pNext = &structureWrite;
    writeDescriptor(descriptorIndex, write);
}

// Commands. A device without ray tracing records none of them.

void VulkanCommandList::traceRays(uint32_t width, uint32_t height, uint32_t depth, RenderBufferReference shaderBindingTable,
                                  const RenderShaderBindingGroupsInfo &shaderBindingGroupsInfo) {
    // A ray tracing pipeline has to be bound first, and the buffer must already contain the table
    // bytes that setShaderBindingTable produced.
    const VulkanDevice *device = queue->device;
    if (!device->capabilities.raytracing) {
        return;
    }
    VkBufferDeviceAddressInfo info = {VK_STRUCTURE_TYPE_BUFFER_DEVICE_ADDRESS_INFO};
    info.buffer = static_cast<const VulkanBuffer *>(shaderBindingTable.ref)->vk;
    // The group offsets are relative to the start of the table, so this base has to meet the
    // device's group base alignment itself; the stride only preserves an alignment that is already
    // there.
    const VkDeviceAddress base = vkGetBufferDeviceAddress(device->vk, &info) + shaderBindingTable.offset;
    const VkStridedDeviceAddressRegionKHR rayGen = vkrt::shaderBindingRegion(base, shaderBindingGroupsInfo.rayGen, true);
    const VkStridedDeviceAddressRegionKHR miss = vkrt::shaderBindingRegion(base, shaderBindingGroupsInfo.miss, false);
    const VkStridedDeviceAddressRegionKHR hit = vkrt::shaderBindingRegion(base, shaderBindingGroupsInfo.hitGroup, false);
    const VkStridedDeviceAddressRegionKHR callable = vkrt::shaderBindingRegion(base, shaderBindingGroupsInfo.callable, false);
    vkCmdTraceRaysKHR(vk, &rayGen, &miss, &hit, &callable, width, height, depth);
}

// The info must have been filled by setBottomLevelASBuildInfo on this device. The destination and
// the scratch buffer need at least the two sizes stored there.
void VulkanCommandList::buildBottomLevelAS(const RenderAccelerationStructure *dstAccelerationStructure,
                                           RenderBufferReference scratchBuffer, const RenderBottomLevelASBuildInfo &buildInfo) {
    const VulkanDevice *device = queue->device;
    if (!device->capabilities.raytracing) {
        return;
    }
    VkAccelerationStructureBuildGeometryInfoKHR info = {VK_STRUCTURE_TYPE_ACCELERATION_STRUCTURE_BUILD_GEOMETRY_INFO_KHR};
    info.type = VK_ACCELERATION_STRUCTURE_TYPE_BOTTOM_LEVEL_KHR;
    info.flags = vkrt::buildFlags(buildInfo.preferFastBuild, buildInfo.preferFastTrace);
    info.mode = VK_BUILD_ACCELERATION_STRUCTURE_MODE_BUILD_KHR;
    info.dstAccelerationStructure = static_cast<const VulkanAccelerationStructure *>(dstAccelerationStructure)->vk;
    info.geometryCount = buildInfo.meshCount;
    info.pGeometries = reinterpret_cast<const VkAccelerationStructureGeometryKHR *>(buildInfo.buildData.data());
    // The native calls are used directly, because the capability test above has already returned
    // for devices that lack them.
    info.scratchData.deviceAddress = vkrt::bufferAddress(vkrt::nativeCalls(), device->vk, scratchBuffer);
    thread_local std::vector<VkAccelerationStructureBuildRangeInfoKHR> ranges;
    vkrt::bottomLevelBuildRanges(buildInfo, ranges);
    // Vulkan expects an array with one range pointer per structure being built. There is a single
    // build, so the address of this one pointer is that array. The ranges are read while the
    // command is recorded, so the list can be reused afterwards.
    const VkAccelerationStructureBuildRangeInfoKHR *rangePointer = ranges.data();
    vkCmdBuildAccelerationStructuresKHR(vk, 1, &info, &rangePointer);
}

// No barrier is recorded here. The bottom level builds and the upload of the instance records must
// be made visible to this build by the caller.
void VulkanCommandList::buildTopLevelAS(const RenderAccelerationStructure *dstAccelerationStructure,
                                        RenderBufferReference scratchBuffer, RenderBufferReference instancesBuffer,
                                        const RenderTopLevelASBuildInfo &buildInfo) {
    const VulkanDevice *device = queue->device;
    if (!device->capabilities.raytracing) {
        return;
    }
    // The geometry is described again with the real address of the instances, and the record is
    // local because Vulkan reads it only during the recording call.
    const VkAccelerationStructureGeometryKHR geometry =
        vkrt::instancesGeometry(vkrt::bufferAddress(vkrt::nativeCalls(), device->vk, instancesBuffer));
    VkAccelerationStructureBuildGeometryInfoKHR info = {VK_STRUCTURE_TYPE_ACCELERATION_STRUCTURE_BUILD_GEOMETRY_INFO_KHR};
    info.type = VK_ACCELERATION_STRUCTURE_TYPE_TOP_LEVEL_KHR;
    info.flags = vkrt::buildFlags(buildInfo.preferFastBuild, buildInfo.preferFastTrace);
    info.mode = VK_BUILD_ACCELERATION_STRUCTURE_MODE_BUILD_KHR;
    info.dstAccelerationStructure = static_cast<const VulkanAccelerationStructure *>(dstAccelerationStructure)->vk;
    info.geometryCount = 1;
    info.pGeometries = &geometry;
    info.scratchData.deviceAddress = vkrt::bufferAddress(vkrt::nativeCalls(), device->vk, scratchBuffer);
    VkAccelerationStructureBuildRangeInfoKHR range = {};
    // The instances are the primitives of the single geometry, so one range covers them all. The
    // count must not exceed the one used for the size query, which holds as long as buildInfo is
    // passed on unchanged.
    range.primitiveCount = buildInfo.instanceCount;
    const VkAccelerationStructureBuildRangeInfoKHR *rangePointer = &range;
    vkCmdBuildAccelerationStructuresKHR(vk, 1, &info, &rangePointer);
}

} // namespace rhi
