/*
 * Prepares the data that DXR needs on the CPU side: acceleration structure inputs and sizes, state
 * objects and shader binding tables. The two build info methods pack descriptors into byte vectors
 * and query the memory a build would take. A raytracing pipeline turns its description into a list
 * of subobjects, creates a state object from it and numbers its programs by name. getProgram hands
 * out those numbers, and setShaderBindingTableInfo uses them to find the shader identifiers it
 * writes into the table.
 */
#include <cstring>
#include <set>
#include <vector>

#include "d3d12_formats.h"
#include "rhi/d3d12.h"

namespace rhi {

namespace {

constexpr uint32_t GeometryFlagOpaque = 1;
constexpr uint32_t GeometryFlagNoDuplicateAnyHit = 2;
constexpr uint32_t InstanceFlagTriangleCullDisable = 1;
constexpr uint32_t ShaderIdentifierSize = 32;
constexpr uint32_t StateObjectFlagAllowAdditions = 4;

// A reference without a buffer gives address 0, whatever its offset.
uint64_t addressOf(RenderBufferReference reference) {
    const auto *buffer = static_cast<const D3D12Buffer *>(reference.ref);
    return buffer != nullptr ? buffer->getDeviceAddress() + reference.offset : 0;
}

// A null name becomes an empty string, which describe reads as a hit group member that is not
// present.
std::u16string wide(const char *name) { return name != nullptr ? Utf8ToUtf16(name) : std::u16string(); }

void prebuild(D3D12Device *device, const D3D12RaytracingInputs &inputs, uint64_t &scratchSize, uint64_t &structureSize) {
    D3D12RaytracingPrebuildInfo info;
    if (device->raytracing != nullptr) {
        device->raytracing->getPrebuildInfo(inputs, info);
    }
    scratchSize = d3d12rt::roundUp(info.scratchDataSize);
    structureSize = d3d12rt::roundUp(info.resultDataMaxSize);
}

} // namespace

void D3D12Device::setBottomLevelASBuildInfo(RenderBottomLevelASBuildInfo &buildInfo, const RenderBottomLevelASMesh *meshes,
                                            uint32_t meshCount, bool preferFastBuild, bool preferFastTrace) {
    // The descriptors are kept as raw bytes, and inputs.geometries below points straight into this
    // vector. It must therefore reach its full size before the loop and must not be resized until
    // the prebuild query has run.
    buildInfo.buildData.resize(uint64_t(meshCount) * sizeof(D3D12RaytracingGeometryDesc));
    for (uint32_t i = 0; i < meshCount; i++) {
        const RenderBottomLevelASMesh &mesh = meshes[i];
        D3D12RaytracingGeometryDesc geometry;
        // NoDuplicateAnyHit is set either way, so the flags are 3 for an opaque mesh and 2 for any
        // other.
        geometry.flags = mesh.isOpaque ? GeometryFlagOpaque | GeometryFlagNoDuplicateAnyHit : GeometryFlagNoDuplicateAnyHit;
        geometry.indexFormat = d3d12conv::toDXGI(mesh.indexFormat);
        geometry.vertexFormat = d3d12conv::toDXGI(mesh.vertexFormat);
        geometry.indexCount = mesh.indexCount;
        geometry.vertexCount = mesh.vertexCount;
        geometry.indexBuffer = addressOf(mesh.indexBuffer);
        geometry.vertexBufferStart = addressOf(mesh.vertexBuffer);
        geometry.vertexBufferStride = mesh.vertexStride;
        std::memcpy(buildInfo.buildData.data() + i * sizeof(geometry), &geometry, sizeof(geometry));
    }
    D3D12RaytracingInputs inputs;
    inputs.type = D3D12RaytracingInputs::BottomLevel;
    inputs.flags = d3d12rt::buildFlags(preferFastBuild, preferFastTrace);
    inputs.count = meshCount;
    inputs.geometries = buildInfo.buildData.data();
    prebuild(this, inputs, buildInfo.scratchSize, buildInfo.accelerationStructureSize);
    buildInfo.meshCount = meshCount;
    buildInfo.preferFastBuild = preferFastBuild;
    buildInfo.preferFastTrace = preferFastTrace;
}

void D3D12Device::setTopLevelASBuildInfo(RenderTopLevelASBuildInfo &buildInfo, const RenderTopLevelASInstance *instances,
                                         uint32_t instanceCount, bool preferFastBuild, bool preferFastTrace) {
    // The size is rounded up, so the vector can be longer than its descriptors; instanceCount
    // tells how many entries are real.
    buildInfo.instancesBufferData.resize(d3d12rt::roundUp(uint64_t(instanceCount) * sizeof(D3D12RaytracingInstanceDesc)));
    for (uint32_t i = 0; i < instanceCount; i++) {
        const RenderTopLevelASInstance &instance = instances[i];
        D3D12RaytracingInstanceDesc native;
        std::memcpy(native.transform, instance.transform, sizeof(native.transform));
        // The low 24 bits hold the ID and the high 8 the mask: ID 5 with mask 0xFF gives
        // 0xFF000005. Without the AND, an ID of 2^24 or more would spill into the mask. The hit
        // group index and the flags share the next word in the same way.
        native.instanceIDAndMask = (instance.instanceID & 0xFFFFFF) | (uint32_t(instance.instanceMask) << 24);
        const uint32_t flags = instance.cullDisable ? InstanceFlagTriangleCullDisable : 0;
        native.hitGroupIndexAndFlags = (instance.instanceContributionToHitGroupIndex & 0xFFFFFF) | (flags << 24);
        native.accelerationStructure = addressOf(instance.bottomLevelAS);
        std::memcpy(buildInfo.instancesBufferData.data() + i * sizeof(native), &native, sizeof(native));
    }
    D3D12RaytracingInputs inputs;
    inputs.type = D3D12RaytracingInputs::TopLevel;
    inputs.flags = d3d12rt::buildFlags(preferFastBuild, preferFastTrace);
    // Only type, flags and count are set for the query, not the instance data, so the sizes can be
    // known before the instances have been uploaded.
    inputs.count = instanceCount;
    prebuild(this, inputs, buildInfo.scratchSize, buildInfo.accelerationStructureSize);
    buildInfo.instanceCount = instanceCount;
    buildInfo.preferFastBuild = preferFastBuild;
    buildInfo.preferFastTrace = preferFastTrace;
}

void D3D12Device::setShaderBindingTableInfo(RenderShaderBindingTableInfo &tableInfo, const RenderShaderBindingGroups &groups,
                                            const RenderPipeline *pipeline, RenderDescriptorSet **descriptorSets) {
    const auto *raytracingPipeline = static_cast<const D3D12RaytracingPipeline *>(pipeline);
    const auto *layout = static_cast<const D3D12PipelineLayout *>(raytracingPipeline->pipelineLayout);
    // A record is a shader identifier followed by one 8 byte argument per root parameter, rounded
    // up to a multiple of 64. With 3 root parameters, 32 + 24 = 56 becomes 64; with 5, 72 becomes
    // 128.
    const uint32_t stride = (ShaderIdentifierSize + 8 * layout->rootCount + 63) & ~63u;

    const RenderShaderBindingGroup *sources[] = {&groups.rayGen, &groups.miss, &groups.hitGroup, &groups.callable};
    RenderShaderBindingGroupInfo *infos[] = {&tableInfo.groups.rayGen, &tableInfo.groups.miss, &tableInfo.groups.hitGroup,
                                             &tableInfo.groups.callable};
    uint64_t total = 0;
    // Places the groups one after another. Since the stride is a multiple of 64, each group starts
    // at a multiple of 64, the alignment D3D12 demands of a table start. With stride 64 and 1 ray
    // generation, 2 miss and 3 hit programs, the offsets are 0, 64 and 192 and the total is 384.
    // An empty group takes no space.
    for (int g = 0; g < 4; g++) {
        *infos[g] = {};
        const uint32_t n = sources[g]->pipelineProgramsCount;
        if (n > 0) {
            *infos[g] = {total, uint64_t(stride) * n, stride, 0};
            total += infos[g]->size;
        }
    }
    // resize fills only the elements it adds, so without clear a reused vector would keep bytes of
    // the earlier table.
    tableInfo.tableBufferData.clear();
    tableInfo.tableBufferData.resize(d3d12rt::roundUp(total), 0);

    thread_local std::vector<uint64_t> arguments;
    // One slot per root parameter, shared by all records. Slots stay 0 for a set that is absent or
    // has no views or no samplers, and assign wipes what the last call on this thread left behind.
    arguments.assign(layout->rootCount, 0);
    for (uint32_t i = 0; i < layout->setCount; i++) {
        const auto *set = static_cast<const D3D12DescriptorSet *>(descriptorSets != nullptr ? descriptorSets[i] : nullptr);
        if (set == nullptr) {
            continue;
        }
        if (set->viewAllocation.count != 0) {
            // The handle is captured as a number at this moment; the table does not follow a set
            // whose heap allocation changes later.
            arguments[layout->setViewRootIndices[i]] = viewHeapAllocator->getGPUHandleAt(set->viewAllocation.offset).ptr;
        }
        if (set->samplerAllocation.count != 0) {
            arguments[layout->setSamplerRootIndices[i]] = samplerHeapAllocator->getGPUHandleAt(set->samplerAllocation.offset).ptr;
        }
    }
    for (int g = 0; g < 4; g++) {
        for (uint32_t j = 0; j < sources[g]->pipelineProgramsCount; j++) {
            uint8_t *record = tableInfo.tableBufferData.data() + infos[g]->offset + uint64_t(j) * stride;
            const uint32_t program = sources[g]->pipelinePrograms[j].programIndex;
            // A record without a known identifier keeps its zeros, which DXR treats as a null
            // shader identifier: no shader runs for it.
            if (program < raytracingPipeline->programShaderIdentifiers.size() &&
                raytracingPipeline->programShaderIdentifiers[program] != nullptr) {
                std::memcpy(record, raytracingPipeline->programShaderIdentifiers[program], ShaderIdentifierSize);
            }
            if (!arguments.empty()) {
                // The local root signature reads its arguments from the bytes directly behind the
                // identifier, so their order must match the layout's root indices.
                std::memcpy(record + ShaderIdentifierSize, arguments.data(), arguments.size() * sizeof(uint64_t));
            }
        }
    }
}

// Builds the subobject list and collects in programNames the names that can have a table record:
// the hit groups, and the library symbols that no hit group uses. Symbols raygen, miss and chs
// with a group hg that uses chs give hg, miss and raygen. The result points at bytecode owned by
// the shaders, so these must stay alive until the state object has been created.
D3D12StateObjectDesc D3D12RaytracingPipeline::describe(const D3D12Device &device, const RenderRaytracingPipelineDesc &desc,
                                                       std::set<std::u16string> &programNames) {
    D3D12StateObjectDesc stateObject;
    std::vector<std::u16string> symbolNames;
    std::vector<D3D12DxilLibraryDesc> libraries(desc.librariesCount);
    for (uint32_t i = 0; i < desc.librariesCount; i++) {
        const RenderRaytracingPipelineLibrary &library = desc.libraries[i];
        const auto *shader = static_cast<const D3D12Shader *>(library.shader);
        libraries[i].bytecode = shader->d3d.data();
        libraries[i].bytecodeLength = shader->d3d.size();
        for (uint32_t s = 0; s < library.symbolsCount; s++) {
            const RenderRaytracingPipelineLibrarySymbol &symbol = library.symbols[s];
            const std::u16string name = wide(symbol.exportName != nullptr ? symbol.exportName : symbol.importName);
            libraries[i].exports.push_back({name, wide(symbol.importName), 0});
            programNames.insert(name);
            symbolNames.push_back(name);
        }
    }
    std::vector<D3D12HitGroupDesc> hitGroups(desc.hitGroupsCount);
    for (uint32_t i = 0; i < desc.hitGroupsCount; i++) {
        const RenderRaytracingPipelineHitGroup &group = desc.hitGroups[i];
        hitGroups[i] = {wide(group.hitGroupName), 0, wide(group.anyHitName), wide(group.closestHitName), wide(group.intersectionName)};
        programNames.insert(hitGroups[i].hitGroupExport);
        for (const std::u16string *member : {&hitGroups[i].anyHitShaderImport, &hitGroups[i].closestHitShaderImport,
                                             &hitGroups[i].intersectionShaderImport}) {
            // A shader inside a hit group is reached through the group's identifier and gets no
            // program of its own. This relies on the libraries having been read first, and on the
            // group naming its members by their exported names.
            if (!member->empty()) programNames.erase(*member);
        }
    }

    // The returned reference holds only until the next add, because push_back may move the
    // elements. Each subobject is therefore filled in before another is added, and the
    // associations name their target by index.
    auto add = [&stateObject](D3D12SubobjectType type) -> D3D12StateSubobject & {
        stateObject.subobjects.push_back({});
        stateObject.subobjects.back().type = type;
        return stateObject.subobjects.back();
    };
    for (D3D12DxilLibraryDesc &library : libraries) add(D3D12SubobjectType::DxilLibrary).library = std::move(library);
    for (D3D12HitGroupDesc &group : hitGroups) add(D3D12SubobjectType::HitGroup).hitGroup = std::move(group);
    D3D12StateSubobject &shaderConfig = add(D3D12SubobjectType::RaytracingShaderConfig);
    shaderConfig.maxPayloadSize = desc.maxPayloadSize;
    shaderConfig.maxAttributeSize = desc.maxAttributeSize;
    const uint32_t shaderConfigIndex = uint32_t(stateObject.subobjects.size() - 1);
    D3D12StateSubobject &configAssociation = add(D3D12SubobjectType::SubobjectToExportsAssociation);
    configAssociation.associatedSubobject = shaderConfigIndex;
    // Hit groups stand in for their member shaders in this association.
    configAssociation.associationExports.assign(programNames.begin(), programNames.end());
    add(D3D12SubobjectType::LocalRootSignature).rootSignature =
        static_cast<const D3D12PipelineLayout *>(desc.pipelineLayout)->rootSignature;
    const uint32_t localIndex = uint32_t(stateObject.subobjects.size() - 1);
    D3D12StateSubobject &localAssociation = add(D3D12SubobjectType::SubobjectToExportsAssociation);
    localAssociation.associatedSubobject = localIndex;
    // Unlike the shader config, the local root signature is tied to the individual library
    // symbols, hit group members included.
    localAssociation.associationExports = symbolNames;
    add(D3D12SubobjectType::GlobalRootSignature).rootSignature =
        device.rtDummyGlobalPipelineLayout != nullptr ? device.rtDummyGlobalPipelineLayout->rootSignature : nullptr;
    add(D3D12SubobjectType::LocalRootSignature).rootSignature =
        device.rtDummyLocalPipelineLayout != nullptr ? device.rtDummyLocalPipelineLayout->rootSignature : nullptr;
    add(D3D12SubobjectType::StateObjectConfig).flags = desc.stateUpdateEnabled ? StateObjectFlagAllowAdditions : 0;
    add(D3D12SubobjectType::RaytracingPipelineConfig).maxTraceRecursionDepth = desc.maxRecursionDepth;
    return stateObject;
}

D3D12RaytracingPipeline::D3D12RaytracingPipeline(D3D12Device *device, const RenderRaytracingPipelineDesc &desc,
                                                 const RenderPipeline *previousPipeline)
    : D3D12Pipeline(device, Type::Raytracing), pipelineLayout(desc.pipelineLayout) {
    D3D12RaytracingSeam *raytracing = device->raytracing.get();
    // Without a raytracing interface the pipeline has no state object and no programs; setName
    // checks for that.
    if (raytracing == nullptr) {
        return;
    }
    std::set<std::u16string> programNames;
    const D3D12StateObjectDesc stateDesc = describe(*device, desc, programNames);
    // An addition needs both the flag and an earlier pipeline; with the flag alone, a full state
    // object is created that can be extended later.
    if (desc.stateUpdateEnabled && previousPipeline != nullptr) {
        auto *previous = static_cast<const D3D12RaytracingPipeline *>(previousPipeline);
        HRESULT hr = raytracing->addToStateObject(stateDesc, previous->stateObject.get(), stateObject);
        if (FAILED(hr)) {
            reportD3D12Error("AddToStateObject", hr);
            stateObject.reset();
            return;
        }
    } else {
        HRESULT hr = raytracing->createStateObject(stateDesc, stateObject);
        if (FAILED(hr)) {
            reportD3D12Error("CreateStateObject", hr);
            stateObject.reset();
            return;
        }
    }
    for (const std::u16string &name : programNames) {
        // The set iterates in sorted order, so the index follows from the names and not from the
        // order of declaration: hg, miss and raygen get 0, 1 and 2. The index is the vector's size
        // before the push, so map and vector must be filled together.
        nameProgramMap[Utf16ToUtf8(name)] = uint32_t(programShaderIdentifiers.size());
        programShaderIdentifiers.push_back(stateObject->getShaderIdentifier(name));
    }
}

void D3D12RaytracingPipeline::setName(const std::string &name) {
    if (stateObject != nullptr) {
        stateObject->setName(Utf8ToUtf16(name));
    }
}

RenderPipelineProgram D3D12RaytracingPipeline::getProgram(const std::string &name) const {
    auto found = nameProgramMap.find(name);
    // An unknown name yields 0, which is also the index of the first program in sorted order.
    return {found != nameProgramMap.end() ? found->second : 0};
}

} // namespace rhi
