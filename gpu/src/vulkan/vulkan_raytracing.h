// The layout rules of acceleration-structure builds and shader binding
// tables, over a small table of native calls so that they run (and are
// tested) without a device that has ray tracing. Private to the back end.
#pragma once

#include <cstdint>
#include <vector>

#include <volk.h>

#include "rhi/rhi.h"

namespace rhi::vkrt {

struct RaytracingCalls {
    void (*getBuildSizes)(VkDevice device, VkAccelerationStructureBuildTypeKHR buildType,
                          const VkAccelerationStructureBuildGeometryInfoKHR *buildInfo, const uint32_t *maxPrimitiveCounts,
                          VkAccelerationStructureBuildSizesInfoKHR *sizeInfo);
    VkResult (*getGroupHandles)(VkDevice device, VkPipeline pipeline, uint32_t firstGroup, uint32_t groupCount,
                                size_t dataSize, void *data);
    VkDeviceAddress (*getBufferAddress)(VkDevice device, const VkBufferDeviceAddressInfo *info);
};

// The device's functions.
const RaytracingCalls &nativeCalls();
// For a device without ray tracing: sizes stay 0, handles fail, addresses are 0.
const RaytracingCalls &absentCalls();

constexpr uint64_t GeometryRecordSize = 96;
constexpr uint64_t InstanceRecordSize = 64;

// Acceleration-structure sizes are kept in multiples of 256 bytes.
constexpr uint64_t roundToStructureAlignment(uint64_t size) {
    return (size + 255) & ~uint64_t(255);
}

void setBottomLevelBuildInfo(const RaytracingCalls &calls, VkDevice device, RenderBottomLevelASBuildInfo &buildInfo,
                             const RenderBottomLevelASMesh *meshes, uint32_t meshCount, bool preferFastBuild,
                             bool preferFastTrace);
void setTopLevelBuildInfo(const RaytracingCalls &calls, VkDevice device, RenderTopLevelASBuildInfo &buildInfo,
                          const RenderTopLevelASInstance *instances, uint32_t instanceCount, bool preferFastBuild,
                          bool preferFastTrace);

// One build range per mesh with that mesh's triangle count.
void bottomLevelBuildRanges(const RenderBottomLevelASBuildInfo &buildInfo,
                            std::vector<VkAccelerationStructureBuildRangeInfoKHR> &ranges);

// The handle size rounded up to the handle alignment, then to the base alignment.
uint32_t shaderRecordStride(uint32_t handleSize, uint32_t handleAlignment, uint32_t baseAlignment);

// Places the four groups one after the other; returns the bytes they take.
uint64_t layoutShaderBindingGroups(const RenderShaderBindingGroups &groups, uint32_t stride, RenderShaderBindingGroupsInfo &info);

struct ShaderGroupProperties {
    uint32_t handleSize = 0;
    uint32_t handleAlignment = 0;
    uint32_t baseAlignment = 0;
};

// Fills the table with the group handles of the pipeline; false (table
// unchanged) when the handles cannot be read.
bool setShaderBindingTable(const RaytracingCalls &calls, VkDevice device, VkPipeline pipeline, uint32_t groupCount,
                           const ShaderGroupProperties &properties, RenderShaderBindingTableInfo &tableInfo,
                           const RenderShaderBindingGroups &groups);

// The region traceRays passes for one group.
VkStridedDeviceAddressRegionKHR shaderBindingRegion(VkDeviceAddress tableAddress, const RenderShaderBindingGroupInfo &group,
                                                    bool rayGeneration);

} // namespace rhi::vkrt
