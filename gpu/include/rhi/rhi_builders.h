// Builders that assemble descriptor-set and pipeline-layout descriptions step
// by step and own every array the description points to. The pointers inside
// the description are fixed by end(); use begin, additions, end, create.
#pragma once

#include <cstdint>
#include <list>
#include <memory>
#include <vector>

#include "rhi/rhi.h"

namespace rhi {

// Builds the description of one descriptor set. The description keeps raw pointers into this
// object's own containers, so the builder must outlive every use of descriptorSetDesc, and a
// copied builder's description would still point at the original's arrays.
struct DescriptorSetBuilder {
    // Each node holds one copied sampler array. A list does not relocate its elements as it grows,
    // so the data() pointers already stored in ranges stay valid when more arrays are added.
    std::list<std::vector<const RenderSampler *>> samplerPointerVectorList;
    std::vector<RenderDescriptorRange> descriptorRanges;
    RenderDescriptorSetDesc descriptorSetDesc;
    bool open = false;
    // Running total of descriptors over the ranges added so far; it is also the flat index the
    // next range will start at.
    uint32_t descriptorCount = 0;

    void begin() {
        descriptorRanges.clear();
        samplerPointerVectorList.clear();
        descriptorSetDesc = RenderDescriptorSetDesc();
        descriptorCount = 0;
        open = true;
    }

    // Returns the flat index of the range's first descriptor.
    uint32_t addRange(RenderDescriptorRangeType type, uint32_t binding, uint32_t count,
                      const RenderSampler *const *immutableSampler = nullptr) {
        // The immutableSampler pointer is stored as given, so an array passed here directly must
        // stay alive as long as the description is used. Ranges of 1, 4 and 2 descriptors return
        // 0, 1 and 5.
        descriptorRanges.emplace_back(type, binding, count, immutableSampler);
        descriptorSetDesc.descriptorRangesCount++;
        uint32_t index = descriptorCount;
        descriptorCount += count;
        return index;
    }

    uint32_t addImmutableSampler(uint32_t binding, const RenderSampler *sampler) {
        // The address of the parameter is enough here, because the callee copies the pointer into
        // its own storage before this call returns.
        return addImmutableSamplerRange(binding, &sampler, 1);
    }

    uint32_t addImmutableSamplerRange(uint32_t binding, const RenderSampler *const *samplers, uint32_t count) {
        auto &stored = samplerPointerVectorList.emplace_back(samplers, samplers + count);
        return addRange(RenderDescriptorRangeType::SAMPLER, binding, count, stored.data());
    }

    // Must follow the last addRange(), since a growing vector may reallocate and leave an earlier
    // data() pointer dangling. With no ranges the pointer is set to null.
    void end(bool lastRangeIsBoundless = false, uint32_t boundlessRangeSize = 0) {
        descriptorSetDesc.lastRangeIsBoundless = lastRangeIsBoundless;
        descriptorSetDesc.boundlessRangeSize = boundlessRangeSize;
        descriptorSetDesc.descriptorRanges = descriptorRanges.empty() ? nullptr : descriptorRanges.data();
        open = false;
    }

    std::unique_ptr<RenderDescriptorSet> create(RenderDevice *device) const {
        return device->createDescriptorSet(descriptorSetDesc);
    }
};

// Gathers push constants, descriptor sets and root descriptors into one layout description. Ranges
// of all sets share one flat vector, which end() divides up again by set.
struct PipelineLayoutBuilder {
    std::vector<RenderPushConstantRange> pushConstantRanges;
    std::list<std::vector<const RenderSampler *>> samplerPointerVectorList;
    std::vector<RenderDescriptorRange> descriptorRanges;
    std::vector<RenderDescriptorSetDesc> descriptorSetDescs;
    // For each set, the position in descriptorRanges where its ranges begin.
    std::vector<uint32_t> descriptorRangeIndexPerSet;
    std::vector<RenderRootDescriptorDesc> rootDescriptorDescs;
    RenderPipelineLayoutDesc pipelineLayoutDesc;
    bool open = false;

    void begin(bool isLocal = false, bool allowInputLayout = false) {
        // The fresh description zeroes the counts that the add methods return as indices, so it
        // must be reset together with the vectors below.
        pipelineLayoutDesc = RenderPipelineLayoutDesc();
        pipelineLayoutDesc.isLocal = isLocal;
        pipelineLayoutDesc.allowInputLayout = allowInputLayout;
        pushConstantRanges.clear();
        samplerPointerVectorList.clear();
        descriptorRanges.clear();
        descriptorSetDescs.clear();
        descriptorRangeIndexPerSet.clear();
        rootDescriptorDescs.clear();
        open = true;
    }

    // Returns the range's index (its root-parameter index in Direct3D 12).
    uint32_t addPushConstantRange(uint32_t binding, uint32_t set, uint32_t size, RenderShaderStageFlags stageFlags,
                                  uint32_t offset = 0) {
        RenderPushConstantRange range;
        range.binding = binding;
        range.set = set;
        range.offset = offset;
        range.size = size;
        range.stageFlags = stageFlags;
        pushConstantRanges.push_back(range);
        // The post-increment returns the count before this addition, so the first range gets 0.
        return pipelineLayoutDesc.pushConstantRangesCount++;
    }

    // Returns the set index.
    uint32_t addDescriptorSetLayout(const RenderDescriptorSetDesc &desc) {
        // Recorded before the set's ranges are appended: sets with 2 and 3 ranges record 0 and 2.
        descriptorRangeIndexPerSet.push_back(uint32_t(descriptorRanges.size()));
        // This copy still carries the caller's descriptorRanges pointer; end() replaces it with
        // one into this builder's storage. The boundless settings come along unchanged.
        descriptorSetDescs.push_back(desc);
        // Reads the ranges through desc, so a description from DescriptorSetBuilder must already
        // have been through its end(). Ranges and sampler pointer arrays are copied, which lets
        // the caller reset that builder afterwards; the sampler objects themselves are not copied.
        for (uint32_t i = 0; i < desc.descriptorRangesCount; i++) {
            RenderDescriptorRange range = desc.descriptorRanges[i];
            if (range.immutableSampler != nullptr) {
                auto &stored = samplerPointerVectorList.emplace_back(range.immutableSampler, range.immutableSampler + range.count);
                range.immutableSampler = stored.data();
            }
            descriptorRanges.push_back(range);
        }
        return pipelineLayoutDesc.descriptorSetDescsCount++;
    }

    // Returns the root descriptor's index.
    uint32_t addRootDescriptor(uint32_t shaderRegister, uint32_t registerSpace, RenderRootDescriptorType type) {
        RenderRootDescriptorDesc desc;
        desc.shaderRegister = shaderRegister;
        desc.registerSpace = registerSpace;
        desc.type = type;
        rootDescriptorDescs.push_back(desc);
        // Counted separately from push constants and sets, so the first root descriptor returns 0
        // whatever else was added.
        return pipelineLayoutDesc.rootDescriptorDescsCount++;
    }

    void end() {
        if (pipelineLayoutDesc.pushConstantRangesCount > 0) {
            pipelineLayoutDesc.pushConstantRanges = pushConstantRanges.data();
        }
        if (pipelineLayoutDesc.descriptorSetDescsCount > 0) {
            for (size_t i = 0; i < descriptorSetDescs.size(); i++) {
                // Offsets become pointers only now, when descriptorRanges has stopped growing.
                // With recorded starts 0 and 2, the second set points at the third element, and
                // its own descriptorRangesCount bounds how far it reads.
                descriptorSetDescs[i].descriptorRanges =
                    descriptorRanges.empty() ? nullptr : descriptorRanges.data() + descriptorRangeIndexPerSet[i];
            }
            pipelineLayoutDesc.descriptorSetDescs = descriptorSetDescs.data();
        }
        if (pipelineLayoutDesc.rootDescriptorDescsCount > 0) {
            pipelineLayoutDesc.rootDescriptorDescs = rootDescriptorDescs.data();
        }
        open = false;
    }

    std::unique_ptr<RenderPipelineLayout> create(RenderDevice *device) const {
        return device->createPipelineLayout(pipelineLayoutDesc);
    }
};

} // namespace rhi
