/*
 * Records Direct3D 12 commands for one queue, translating the renderer's types into native
 * structures on the way. A list is closed after construction; begin() opens it, the recording
 * calls follow, and end() closes it and forgets the cached bindings. The list remembers its
 * pipeline, layouts, framebuffer, topology and stencil reference, partly to skip repeated calls
 * and partly because later calls look things up in them. Resource states are kept on the buffers
 * and textures themselves, and custom sample positions are switched on around the commands that
 * need them.
 */
#include <algorithm>
#include <vector>

#include "d3d12_conversions.h"
#include "d3d12_formats.h"
#include "rhi/d3d12.h"

namespace rhi {

namespace {

// One barrier covers all subresources, which fits the single state kept per resource. Direct3D 12
// requires `before` to be the state the resource is really in and to differ from `after`, so the
// caller compares the two first.
D3D12_RESOURCE_BARRIER transition(ID3D12Resource *resource, uint32_t before, uint32_t after) {
    D3D12_RESOURCE_BARRIER barrier = {};
    barrier.Type = D3D12_RESOURCE_BARRIER_TYPE_TRANSITION;
    barrier.Flags = D3D12_RESOURCE_BARRIER_FLAG_NONE;
    barrier.Transition.pResource = resource;
    barrier.Transition.Subresource = D3D12_RESOURCE_BARRIER_ALL_SUBRESOURCES;
    barrier.Transition.StateBefore = D3D12_RESOURCE_STATES(before);
    barrier.Transition.StateAfter = D3D12_RESOURCE_STATES(after);
    return barrier;
}

// Makes earlier unordered accesses to the resource finish before later ones start. It serves where
// the state stays the same and no transition would order them.
D3D12_RESOURCE_BARRIER uavBarrier(ID3D12Resource *resource) {
    D3D12_RESOURCE_BARRIER barrier = {};
    barrier.Type = D3D12_RESOURCE_BARRIER_TYPE_UAV;
    barrier.UAV.pResource = resource;
    return barrier;
}

// A reference without a buffer gives address 0, the null address, and its offset is ignored.
// Otherwise the offset is in bytes: a buffer at 0x10000 with offset 0x40 gives 0x10040.
D3D12_GPU_VIRTUAL_ADDRESS addressOf(RenderBufferReference reference) {
    const auto *buffer = static_cast<const D3D12Buffer *>(reference.ref);
    return buffer != nullptr ? buffer->d3d->GetGPUVirtualAddress() + reference.offset : 0;
}

// Returns `out` itself, so the result lasts until that vector is next filled. With a count of 0
// the pointer is not read and may be null.
const std::vector<D3D12_RECT> &toRects(const RenderRect *rects, uint32_t count, std::vector<D3D12_RECT> &out) {
    out.clear();
    for (uint32_t i = 0; i < count; i++) {
        out.push_back({rects[i].left, rects[i].top, rects[i].right, rects[i].bottom});
    }
    return out;
}

} // namespace

// The allocator comes first because the list is created recording into it. Each failure returns
// early, leaving the later members unset; a queue type with no native counterpart returns without
// a report.
D3D12CommandList::D3D12CommandList(D3D12CommandQueue *queue) : queue(queue) {
    const uint32_t type = d3d12conv::toCommandListType(queue->type);
    if (type == d3d12conv::Invalid) {
        return;
    }
    ID3D12Device *device = queue->device->d3d;
    HRESULT hr = device->CreateCommandAllocator(D3D12_COMMAND_LIST_TYPE(type), __uuidof(ID3D12CommandAllocator),
                                                reinterpret_cast<void **>(&commandAllocator));
    if (FAILED(hr)) {
        reportD3D12Error("CreateCommandAllocator", hr);
        commandAllocator = nullptr;
        return;
    }
    hr = device->CreateCommandList(0, D3D12_COMMAND_LIST_TYPE(type), commandAllocator, nullptr,
                                   __uuidof(ID3D12GraphicsCommandList), reinterpret_cast<void **>(&d3d));
    if (FAILED(hr)) {
        reportD3D12Error("CreateCommandList", hr);
        d3d = nullptr;
        return;
    }
    // QueryInterface adds a reference of its own, which the destructor gives back separately from
    // d3d. This newer interface carries SetSamplePositions and ResolveSubresourceRegion.
    if (FAILED(d3d->QueryInterface(__uuidof(ID3D12GraphicsCommandList1), reinterpret_cast<void **>(&d3d1)))) {
        d3d1 = nullptr;
    }
    // A new list is born open, while begin() calls Reset, which needs a closed one.
    d3d->Close();
}

// Wraps a list that someone else created, without making an allocator. It takes two references
// because the destructor releases d3d and d3d1 one by one; the caller's own reference is
// untouched.
D3D12CommandList::D3D12CommandList(D3D12CommandQueue *queue, ID3D12GraphicsCommandList1 *list) : queue(queue) {
    d3d = list;
    d3d->AddRef();
    d3d1 = list;
    d3d1->AddRef();
}

D3D12CommandList::~D3D12CommandList() {
    releaseCom(d3d1);
    releaseCom(d3d);
    releaseCom(commandAllocator);
}

bool D3D12CommandList::isCopyQueue() const { return queue->type == RenderCommandListType::COPY; }

// The allocator's Reset reclaims the memory of the commands recorded before, so the GPU must have
// finished executing them. The list is reset after it and starts with no pipeline, which means
// setPipeline has to come before any draw or dispatch.
void D3D12CommandList::begin() {
    if (commandAllocator != nullptr) {
        commandAllocator->Reset();
    }
    d3d->Reset(commandAllocator, nullptr);
    open = true;
}

// Resetting the native list drops its bindings, so the cached ones must go too. If activeTopology
// survived, for instance, prepareDraw() would skip a call that the next recording needs. The
// sample positions are put back first, since that records a command and the list must still be
// open.
void D3D12CommandList::end() {
    resetSamplePositions();
    d3d->Close();
    targetFramebuffer = nullptr;
    activeComputePipelineLayout = nullptr;
    activeGraphicsPipelineLayout = nullptr;
    activeGraphicsPipeline = nullptr;
    descriptorHeapsSet = false;
    activeTopology = 0;
    activeStencilRef = 0;
    targetFramebufferSamplePositionsSet = false;
    open = false;
}

// Brings each resource to the state its access or layout asks for. A different state gives a
// transition, an unchanged state on a resource with unordered access gives a UAV barrier, and
// otherwise nothing is recorded. The new state is stored at recording time, so lists that share
// resources must be executed in the order they were recorded.
void D3D12CommandList::barriers(RenderBarrierStage stages, const RenderBufferBarrier *bufferBarriers, uint32_t bufferBarriersCount,
                                const RenderTextureBarrier *textureBarriers, uint32_t textureBarriersCount) {
    // Kept per thread to reuse its memory between calls without sharing it, hence the clear before
    // use.
    thread_local std::vector<D3D12_RESOURCE_BARRIER> batch;
    batch.clear();
    const bool copyQueue = isCopyQueue();
    for (uint32_t i = 0; i < bufferBarriersCount; i++) {
        auto *buffer = static_cast<D3D12Buffer *>(bufferBarriers[i].buffer);
        const uint32_t target = d3d12conv::toBufferState(stages, bufferBarriers[i].accessBits, buffer->desc.flags);
        if (!copyQueue) {
            // A buffer already in COPY_DEST that is asked for COPY_DEST again, with neither flag
            // set, adds nothing to the batch.
            if (buffer->resourceStates != target) {
                batch.push_back(transition(buffer->d3d, buffer->resourceStates, target));
            } else if (buffer->desc.flags & (RenderBufferFlag::UNORDERED_ACCESS | RenderBufferFlag::ACCELERATION_STRUCTURE)) {
                batch.push_back(uavBarrier(buffer->d3d));
            }
        }
        buffer->resourceStates = target;
    }

    bool recordedAtOnce = false;
    for (uint32_t i = 0; i < textureBarriersCount; i++) {
        auto *texture = static_cast<D3D12Texture *>(textureBarriers[i].texture);
        const RenderTextureLayout layout = textureBarriers[i].layout;
        const uint32_t target = d3d12conv::toTextureState(layout, stages, texture->desc.flags);
        // On a copy queue the state and layout are noted but no barrier is recorded, as for
        // buffers above.
        if (copyQueue) {
            texture->resourceStates = target;
            texture->layout = layout;
            continue;
        }
        D3D12_RESOURCE_BARRIER barrier;
        if (texture->resourceStates != target) {
            barrier = transition(texture->d3d, texture->resourceStates, target);
        } else if (texture->desc.flags & RenderTextureFlag::UNORDERED_ACCESS) {
            barrier = uavBarrier(texture->d3d);
        } else {
            texture->layout = layout;
            continue;
        }
        texture->resourceStates = target;
        texture->layout = layout;
        const RenderMultisampling &multisampling = texture->desc.multisampling;
        // Direct3D 12 wants a multisampled depth texture with custom sample positions to change
        // state under the positions it was rendered with. Each such texture may have its own, so
        // its barrier is recorded alone right after setting them instead of joining the batch.
        if ((texture->desc.flags & RenderTextureFlag::DEPTH_TARGET) && multisampling.sampleCount > 1 &&
            multisampling.sampleLocationsEnabled) {
            applySamplePositions(texture);
            d3d->ResourceBarrier(1, &barrier);
            recordedAtOnce = true;
        } else {
            batch.push_back(barrier);
        }
    }
    if (recordedAtOnce) {
        resetSamplePositions();
    }
    // The batch goes out after the barriers recorded singly, so the native order can differ from
    // the order of the input array.
    if (!batch.empty()) {
        d3d->ResourceBarrier(UINT(batch.size()), batch.data());
    }
}

// Sets the texture's own sample positions, or goes back to the standard ones if it has none, so
// that positions left from another texture don't leak into the next command.
void D3D12CommandList::applySamplePositions(const D3D12Texture *texture) {
    const RenderMultisampling &multisampling = texture->desc.multisampling;
    if (!multisampling.sampleLocationsEnabled) {
        resetSamplePositions();
        return;
    }
    thread_local std::vector<D3D12_SAMPLE_POSITION> positions;
    positions.clear();
    for (uint32_t i = 0; i < multisampling.sampleCount; i++) {
        // Native positions are in sixteenths of a pixel from its centre, from -8 to 7, and the
        // values pass through unscaled: x = 4 lies a quarter of a pixel to the right.
        positions.push_back({multisampling.sampleLocations[i].x, multisampling.sampleLocations[i].y});
    }
    // The 1 means that a single pattern is repeated for every pixel, so the array needs exactly
    // sampleCount entries.
    d3d1->SetSamplePositions(multisampling.sampleCount, 1, positions.data());
    activeSamplePositions = true;
}

// Zero counts and a null array restore the standard pattern. Clearing the framebuffer flag as well
// makes the next draw or clear set the framebuffer's positions again after a copy or barrier has
// disturbed them.
void D3D12CommandList::resetSamplePositions() {
    if (activeSamplePositions) {
        d3d1->SetSamplePositions(0, 0, nullptr);
        activeSamplePositions = false;
        targetFramebufferSamplePositionsSet = false;
    }
}

// Applies the positions of the depth target on the first draw or clear after a framebuffer is set.
// The flag is also raised when there is no depth target, so later draws skip the check; without a
// framebuffer it stays down.
void D3D12CommandList::applyFramebufferSamplePositions() {
    if (!targetFramebufferSamplePositionsSet && targetFramebuffer != nullptr) {
        if (targetFramebuffer->depthTarget != nullptr) {
            applySamplePositions(targetFramebuffer->depthTarget);
        }
        targetFramebufferSamplePositionsSet = true;
    }
}

// The pipeline object holds the topology and stencil reference, but natively both are list state,
// so they are passed on here when they differ from the last values sent. Two draws with the same
// pipeline thus set them at most once. A graphics pipeline must have been set since the last
// end(), because it is read without a test.
void D3D12CommandList::prepareDraw() {
    if (activeGraphicsPipeline->topology != activeTopology) {
        d3d->IASetPrimitiveTopology(D3D12_PRIMITIVE_TOPOLOGY(activeGraphicsPipeline->topology));
        activeTopology = activeGraphicsPipeline->topology;
    }
    if (activeGraphicsPipeline->stencilReference != activeStencilRef) {
        d3d->OMSetStencilRef(activeGraphicsPipeline->stencilReference);
        activeStencilRef = activeGraphicsPipeline->stencilReference;
    }
    applyFramebufferSamplePositions();
}

void D3D12CommandList::dispatch(uint32_t x, uint32_t y, uint32_t z) { d3d->Dispatch(x, y, z); }

// Without a raytracing interface on the device the call records nothing.
void D3D12CommandList::traceRays(uint32_t width, uint32_t height, uint32_t depth, RenderBufferReference shaderBindingTable,
                                 const RenderShaderBindingGroupsInfo &groups) {
    D3D12RaytracingSeam *raytracing = queue->device->raytracing.get();
    if (raytracing == nullptr) {
        return;
    }
    const uint64_t base = addressOf(shaderBindingTable);
    auto range = [base](const RenderShaderBindingGroupInfo &group) {
        D3D12GpuAddressRange r;
        // The first record used is startIndex strides into the group: base 0x10000, offset 64,
        // index 2 and stride 32 give 0x10080. The cast keeps the product in 64 bits. An empty
        // group gets address 0 instead of a pointer into its neighbour.
        r.startAddress = group.size != 0 ? base + group.offset + uint64_t(group.startIndex) * group.stride : 0;
        r.sizeInBytes = group.size;
        r.strideInBytes = group.stride;
        return r;
    };
    D3D12DispatchRaysDesc rays;
    const D3D12GpuAddressRange rayGen = range(groups.rayGen);
    // Ray generation uses a single record, so its range has no stride.
    rays.rayGeneration = {rayGen.startAddress, rayGen.sizeInBytes};
    rays.miss = range(groups.miss);
    rays.hitGroup = range(groups.hitGroup);
    rays.callable = range(groups.callable);
    rays.width = width;
    rays.height = height;
    rays.depth = depth;
    raytracing->dispatchRays(d3d, rays);
}

void D3D12CommandList::drawInstanced(uint32_t vertexCountPerInstance, uint32_t instanceCount, uint32_t startVertexLocation,
                                     uint32_t startInstanceLocation) {
    prepareDraw();
    d3d->DrawInstanced(vertexCountPerInstance, instanceCount, startVertexLocation, startInstanceLocation);
}

void D3D12CommandList::drawIndexedInstanced(uint32_t indexCountPerInstance, uint32_t instanceCount, uint32_t startIndexLocation,
                                            int32_t baseVertexLocation, uint32_t startInstanceLocation) {
    prepareDraw();
    d3d->DrawIndexedInstanced(indexCountPerInstance, instanceCount, startIndexLocation, baseVertexLocation, startInstanceLocation);
}

// The type tag decides the downcast, so it must match the real class. A list has one native
// pipeline slot for compute and graphics together: after a compute pipeline, the graphics one must
// be set again before drawing, although activeGraphicsPipeline still points to it. That pointer is
// borrowed, and the pipeline has to outlive the recording.
void D3D12CommandList::setPipeline(const RenderPipeline *pipeline) {
    const auto *base = static_cast<const D3D12Pipeline *>(pipeline);
    switch (base->type) {
    case D3D12Pipeline::Type::Compute:
        d3d->SetPipelineState(static_cast<const D3D12ComputePipeline *>(base)->d3d);
        break;
    case D3D12Pipeline::Type::Graphics: {
        const auto *graphics = static_cast<const D3D12GraphicsPipeline *>(base);
        d3d->SetPipelineState(graphics->d3d);
        activeGraphicsPipeline = graphics;
        break;
    }
    case D3D12Pipeline::Type::Raytracing:
        if (D3D12RaytracingSeam *raytracing = queue->device->raytracing.get()) {
            raytracing->setPipelineState1(d3d, static_cast<const D3D12RaytracingPipeline *>(base)->stateObject.get());
        }
        break;
    default: break;
    }
}

// The layout is remembered because push constants and descriptor sets find their root parameters
// through it, so it must be set before them. Changing to a different root signature also
// invalidates the arguments bound under the old one.
void D3D12CommandList::setComputePipelineLayout(const RenderPipelineLayout *pipelineLayout) {
    activeComputePipelineLayout = static_cast<const D3D12PipelineLayout *>(pipelineLayout);
    d3d->SetComputeRootSignature(activeComputePipelineLayout->rootSignature);
}

// A size of 0 means the whole range. Native constants are counted in 32-bit values, rounded up: 10
// bytes become (10 + 3) / 4 = 3 values, so 12 bytes of `data` are read, and offset 16 becomes
// destination 4. The range index is used directly as the root parameter index, so the layout has
// to place its push constant ranges first.
void D3D12CommandList::setPushConstants(bool graphics, const D3D12PipelineLayout *layout, uint32_t rangeIndex,
                                        const void *data, uint32_t offset, uint32_t size) {
    const uint32_t bytes = size != 0 ? size : layout->pushConstantRanges[rangeIndex].size;
    const UINT values = (bytes + 3) / 4;
    const UINT destination = (offset + 3) / 4;
    if (graphics) {
        d3d->SetGraphicsRoot32BitConstants(rangeIndex, values, data, destination);
    } else {
        d3d->SetComputeRoot32BitConstants(rangeIndex, values, data, destination);
    }
}

void D3D12CommandList::setComputePushConstants(uint32_t rangeIndex, const void *data, uint32_t offset, uint32_t size) {
    setPushConstants(false, activeComputePipelineLayout, rangeIndex, data, offset, size);
}

// Direct3D 12 allows one view heap and one sampler heap to be bound at a time, and both are shared
// by the whole device. Binding them once per recording is therefore enough; end() lowers the flag.
void D3D12CommandList::setDescriptorHeaps() {
    if (descriptorHeapsSet) {
        return;
    }
    ID3D12DescriptorHeap *heaps[] = {queue->device->viewHeapAllocator->heap, queue->device->samplerHeapAllocator->heap};
    d3d->SetDescriptorHeaps(2, heaps);
    descriptorHeapsSet = true;
}

// A set can need two tables, since samplers live in a heap of their own. An empty part is skipped,
// and its root index is not looked up. The heaps are bound first because the table handles point
// into them.
void D3D12CommandList::setDescriptorSet(bool graphics, const D3D12PipelineLayout *layout, RenderDescriptorSet *descriptorSet,
                                        uint32_t setIndex) {
    setDescriptorHeaps();
    const auto *set = static_cast<const D3D12DescriptorSet *>(descriptorSet);
    D3D12Device *device = queue->device;
    auto bind = [&](uint32_t rootIndex, D3D12_GPU_DESCRIPTOR_HANDLE handle) {
        if (graphics) {
            d3d->SetGraphicsRootDescriptorTable(rootIndex, handle);
        } else {
            d3d->SetComputeRootDescriptorTable(rootIndex, handle);
        }
    };
    if (set->viewAllocation.count != 0) {
        bind(layout->setViewRootIndices[setIndex], device->viewHeapAllocator->getGPUHandleAt(set->viewAllocation.offset));
    }
    if (set->samplerAllocation.count != 0) {
        bind(layout->setSamplerRootIndices[setIndex], device->samplerHeapAllocator->getGPUHandleAt(set->samplerAllocation.offset));
    }
}

void D3D12CommandList::setComputeDescriptorSet(RenderDescriptorSet *descriptorSet, uint32_t setIndex) {
    setDescriptorSet(false, activeComputePipelineLayout, descriptorSet, setIndex);
}

void D3D12CommandList::setGraphicsPipelineLayout(const RenderPipelineLayout *pipelineLayout) {
    activeGraphicsPipelineLayout = static_cast<const D3D12PipelineLayout *>(pipelineLayout);
    d3d->SetGraphicsRootSignature(activeGraphicsPipelineLayout->rootSignature);
}

void D3D12CommandList::setGraphicsPushConstants(uint32_t rangeIndex, const void *data, uint32_t offset, uint32_t size) {
    setPushConstants(true, activeGraphicsPipelineLayout, rangeIndex, data, offset, size);
}

void D3D12CommandList::setGraphicsDescriptorSet(RenderDescriptorSet *descriptorSet, uint32_t setIndex) {
    setDescriptorSet(true, activeGraphicsPipelineLayout, descriptorSet, setIndex);
}

// Binds a buffer address straight into the root signature, with no descriptor heap involved. The
// layout supplies both the root index and the kind of view.
void D3D12CommandList::setGraphicsRootDescriptor(RenderBufferReference bufferReference, uint32_t rootDescriptorIndex) {
    const auto &[rootIndex, type] = activeGraphicsPipelineLayout->rootDescriptorRootIndicesAndTypes[rootDescriptorIndex];
    const D3D12_GPU_VIRTUAL_ADDRESS address = addressOf(bufferReference);
    switch (type) {
    case RenderRootDescriptorType::CONSTANT_BUFFER: d3d->SetGraphicsRootConstantBufferView(rootIndex, address); break;
    case RenderRootDescriptorType::SHADER_RESOURCE: d3d->SetGraphicsRootShaderResourceView(rootIndex, address); break;
    case RenderRootDescriptorType::UNORDERED_ACCESS: d3d->SetGraphicsRootUnorderedAccessView(rootIndex, address); break;
    default: break;
    }
}

// Ray dispatches read the compute root signature and its arguments, so these three calls go to the
// compute versions. Setting a raytracing layout therefore replaces the compute layout.
void D3D12CommandList::setRaytracingPipelineLayout(const RenderPipelineLayout *pipelineLayout) {
    setComputePipelineLayout(pipelineLayout);
}

void D3D12CommandList::setRaytracingPushConstants(uint32_t rangeIndex, const void *data, uint32_t offset, uint32_t size) {
    setComputePushConstants(rangeIndex, data, offset, size);
}

void D3D12CommandList::setRaytracingDescriptorSet(RenderDescriptorSet *descriptorSet, uint32_t setIndex) {
    setComputeDescriptorSet(descriptorSet, setIndex);
}

void D3D12CommandList::setIndexBuffer(const RenderIndexBufferView *view) {
    if (view == nullptr) {
        d3d->IASetIndexBuffer(nullptr);
        return;
    }
    D3D12_INDEX_BUFFER_VIEW native = {};
    native.BufferLocation = addressOf(view->buffer);
    native.SizeInBytes = view->size;
    native.Format = DXGI_FORMAT(d3d12conv::toDXGI(view->format));
    d3d->IASetIndexBuffer(&native);
}

// Null views unbind viewCount slots from startSlot on. Strides come from inputSlots, which must
// hold at least viewCount entries when given.
void D3D12CommandList::setVertexBuffers(uint32_t startSlot, const RenderVertexBufferView *views, uint32_t viewCount,
                                        const RenderInputSlot *inputSlots) {
    if (views == nullptr) {
        d3d->IASetVertexBuffers(startSlot, viewCount, nullptr);
        return;
    }
    thread_local std::vector<D3D12_VERTEX_BUFFER_VIEW> natives;
    natives.clear();
    for (uint32_t i = 0; i < viewCount; i++) {
        D3D12_VERTEX_BUFFER_VIEW native = {};
        native.BufferLocation = addressOf(views[i].buffer);
        native.SizeInBytes = views[i].size;
        // Slots are matched by number and not by position: with startSlot 2, the view at i = 1
        // looks for index 3. If none matches, the stride stays 0 and every vertex reads the same
        // data.
        for (uint32_t s = 0; inputSlots != nullptr && s < viewCount; s++) {
            if (inputSlots[s].index == startSlot + i) {
                native.StrideInBytes = inputSlots[s].stride;
                break;
            }
        }
        natives.push_back(native);
    }
    d3d->IASetVertexBuffers(startSlot, viewCount, natives.data());
}

void D3D12CommandList::setViewports(const RenderViewport *viewports, uint32_t count) {
    // The cast needs the same field order as well as the same size, and the assertion tests just
    // the size. A count of 0 is handled like 1, so one viewport must always be readable.
    static_assert(sizeof(RenderViewport) == sizeof(D3D12_VIEWPORT));
    if (count <= 1) {
        d3d->RSSetViewports(1, reinterpret_cast<const D3D12_VIEWPORT *>(viewports));
        return;
    }
    thread_local std::vector<D3D12_VIEWPORT> copies;
    copies.assign(reinterpret_cast<const D3D12_VIEWPORT *>(viewports), reinterpret_cast<const D3D12_VIEWPORT *>(viewports) + count);
    d3d->RSSetViewports(count, copies.data());
}

void D3D12CommandList::setScissors(const RenderRect *scissorRects, uint32_t count) {
    thread_local std::vector<D3D12_RECT> copies;
    // As with viewports, a count of 0 still reads and sets the first rectangle.
    if (count <= 1) {
        const D3D12_RECT rect = {scissorRects[0].left, scissorRects[0].top, scissorRects[0].right, scissorRects[0].bottom};
        d3d->RSSetScissorRects(1, &rect);
        return;
    }
    d3d->RSSetScissorRects(count, toRects(scissorRects, count, copies).data());
}

// Null unbinds all targets. FALSE says that the colour handles are a list of separate descriptors,
// not the start of a contiguous range. Lowering the flag lets the next draw or clear apply the new
// depth target's sample positions. The framebuffer is borrowed and must stay alive while it is
// set.
void D3D12CommandList::setFramebuffer(const RenderFramebuffer *framebuffer) {
    if (framebuffer == nullptr) {
        d3d->OMSetRenderTargets(0, nullptr, FALSE, nullptr);
        targetFramebuffer = nullptr;
        return;
    }
    const auto *target = static_cast<const D3D12Framebuffer *>(framebuffer);
    const bool hasDepth = target->depthHandleIndex != D3D12Framebuffer::NoHandle;
    d3d->OMSetRenderTargets(UINT(target->colorHandles.size()), target->colorHandles.empty() ? nullptr : target->colorHandles.data(),
                            FALSE, hasDepth ? &target->depthHandle : nullptr);
    targetFramebufferSamplePositionsSet = false;
    targetFramebuffer = target;
}

// Records nothing and drops its arguments, so a depth bias has to come from the pipeline state.
void D3D12CommandList::setDepthBias(float, float, float) {}

// Needs a framebuffer to be set. With no rectangles a null pointer is passed, which clears the
// whole view.
void D3D12CommandList::clearColor(uint32_t attachmentIndex, RenderColor colorValue, const RenderRect *clearRects,
                                  uint32_t clearRectsCount) {
    applyFramebufferSamplePositions();
    // An attachment that a full heap left out has no view to clear.
    if (attachmentIndex >= targetFramebuffer->colorHandles.size()) {
        return;
    }
    thread_local std::vector<D3D12_RECT> rects;
    toRects(clearRects, clearRectsCount, rects);
    const FLOAT rgba[4] = {colorValue.r, colorValue.g, colorValue.b, colorValue.a};
    d3d->ClearRenderTargetView(targetFramebuffer->colorHandles[attachmentIndex], rgba, UINT(rects.size()),
                               rects.empty() ? nullptr : rects.data());
}

void D3D12CommandList::clearDepth(bool clearDepth, bool clearStencil, float depthValue, uint32_t stencilValue,
                                  const RenderRect *clearRects, uint32_t clearRectsCount) {
    applyFramebufferSamplePositions();
    if (targetFramebuffer->depthHandleIndex == D3D12Framebuffer::NoHandle) {
        return;
    }
    thread_local std::vector<D3D12_RECT> rects;
    toRects(clearRects, clearRectsCount, rects);
    uint32_t flags = 0;
    if (clearDepth) flags |= D3D12_CLEAR_FLAG_DEPTH;
    if (clearStencil) flags |= D3D12_CLEAR_FLAG_STENCIL;
    // The native stencil value has eight bits, so higher ones are cut off: 0x1FF clears to 0xFF.
    d3d->ClearDepthStencilView(targetFramebuffer->depthHandle, D3D12_CLEAR_FLAGS(flags), depthValue, UINT8(stencilValue & 0xFF),
                               UINT(rects.size()), rects.empty() ? nullptr : rects.data());
}

void D3D12CommandList::copyBufferRegion(RenderBufferReference dstBuffer, RenderBufferReference srcBuffer, uint64_t size) {
    d3d->CopyBufferRegion(static_cast<const D3D12Buffer *>(dstBuffer.ref)->d3d, dstBuffer.offset,
                          static_cast<const D3D12Buffer *>(srcBuffer.ref)->d3d, srcBuffer.offset, size);
}

D3D12_TEXTURE_COPY_LOCATION D3D12CommandList::copyLocation(const RenderTextureCopyLocation &location) {
    D3D12_TEXTURE_COPY_LOCATION native = {};
    if (location.type == RenderTextureCopyType::SUBRESOURCE) {
        const auto *texture = static_cast<const D3D12Texture *>(location.texture);
        native.pResource = texture->d3d;
        native.Type = D3D12_TEXTURE_COPY_TYPE_SUBRESOURCE_INDEX;
        // Native subresources count all mips of one array layer before the next: layer 2, mip 1 of
        // a texture with 5 mips is 2 * 5 + 1 = 11.
        native.SubresourceIndex = location.subresource.arrayIndex * texture->desc.mipLevels + location.subresource.index;
    } else if (location.type == RenderTextureCopyType::PLACED_FOOTPRINT) {
        const auto &footprint = location.placedFootprint;
        // Block-compressed footprints must be whole blocks, so a width of 10 becomes 12. The row
        // pitch counts blocks: a rowWidth of 256 at 8 bytes a block gives 64 * 8 = 512 bytes.
        // Other formats use a block of 1, which leaves sizes unchanged. Direct3D 12 also wants the
        // pitch to be a multiple of 256, and nothing here rounds it up to that.
        const uint32_t block = isRenderFormatBlockCompressed(footprint.format) ? 4 : 1;
        native.pResource = static_cast<const D3D12Buffer *>(location.buffer)->d3d;
        native.Type = D3D12_TEXTURE_COPY_TYPE_PLACED_FOOTPRINT;
        native.PlacedFootprint.Offset = footprint.offset;
        native.PlacedFootprint.Footprint.Format = DXGI_FORMAT(d3d12conv::toDXGI(footprint.format));
        native.PlacedFootprint.Footprint.Width = (footprint.width + block - 1) / block * block;
        native.PlacedFootprint.Footprint.Height = (footprint.height + block - 1) / block * block;
        native.PlacedFootprint.Footprint.Depth = footprint.depth;
        native.PlacedFootprint.Footprint.RowPitch =
            (footprint.rowWidth + block - 1) / block * getRenderFormatBlockSize(footprint.format);
    }
    return native;
}

// Sample positions matter for a texture destination, not for a buffer, hence the test. A null box
// copies the whole source. The reset at the end makes a following draw set its framebuffer's
// positions anew.
void D3D12CommandList::copyTextureRegion(const RenderTextureCopyLocation &dstLocation, const RenderTextureCopyLocation &srcLocation,
                                         uint32_t dstX, uint32_t dstY, uint32_t dstZ, const RenderBox *srcBox) {
    if (dstLocation.type == RenderTextureCopyType::SUBRESOURCE) {
        applySamplePositions(static_cast<const D3D12Texture *>(dstLocation.texture));
    }
    const D3D12_TEXTURE_COPY_LOCATION dst = copyLocation(dstLocation);
    const D3D12_TEXTURE_COPY_LOCATION src = copyLocation(srcLocation);
    static_assert(sizeof(RenderBox) == sizeof(D3D12_BOX));
    d3d->CopyTextureRegion(&dst, dstX, dstY, dstZ, &src, reinterpret_cast<const D3D12_BOX *>(srcBox));
    resetSamplePositions();
}

void D3D12CommandList::copyBuffer(const RenderBuffer *dstBuffer, const RenderBuffer *srcBuffer) {
    d3d->CopyResource(static_cast<const D3D12Buffer *>(dstBuffer)->d3d, static_cast<const D3D12Buffer *>(srcBuffer)->d3d);
}

void D3D12CommandList::copyTexture(const RenderTexture *dstTexture, const RenderTexture *srcTexture) {
    const auto *dst = static_cast<const D3D12Texture *>(dstTexture);
    applySamplePositions(dst);
    d3d->CopyResource(dst->d3d, static_cast<const D3D12Texture *>(srcTexture)->d3d);
    resetSamplePositions();
}

void D3D12CommandList::resolveTexture(const RenderTexture *dstTexture, const RenderTexture *srcTexture) {
    const auto *dst = static_cast<const D3D12Texture *>(dstTexture);
    applySamplePositions(dst);
    // Resolves subresource 0 into subresource 0, so other mips and layers are untouched. The
    // destination's format decides how samples are interpreted.
    d3d->ResolveSubresource(dst->d3d, 0, static_cast<const D3D12Texture *>(srcTexture)->d3d, 0,
                            DXGI_FORMAT(d3d12conv::toDXGI(dst->desc.format)));
    resetSamplePositions();
}

void D3D12CommandList::resolveTextureRegion(const RenderTexture *dstTexture, uint32_t dstX, uint32_t dstY,
                                            const RenderTexture *srcTexture, const RenderRect *srcRect,
                                            RenderResolveMode resolveMode) {
    const auto *dst = static_cast<const D3D12Texture *>(dstTexture);
    applySamplePositions(dst);
    D3D12_RECT rect = {};
    if (srcRect != nullptr) {
        rect = {srcRect->left, srcRect->top, srcRect->right, srcRect->bottom};
    }
    // A null source rectangle resolves the whole subresource, which is why the zeroed `rect` is
    // not passed in that case.
    d3d1->ResolveSubresourceRegion(dst->d3d, 0, dstX, dstY, static_cast<const D3D12Texture *>(srcTexture)->d3d, 0,
                                   srcRect != nullptr ? &rect : nullptr, DXGI_FORMAT(d3d12conv::toDXGI(dst->desc.format)),
                                   D3D12_RESOLVE_MODE(d3d12conv::toResolveMode(resolveMode)));
    resetSamplePositions();
}

void D3D12CommandList::buildAccelerationStructure(const RenderAccelerationStructure *dstAccelerationStructure,
                                                  RenderBufferReference scratchBuffer, const D3D12RaytracingInputs &inputs) {
    D3D12RaytracingSeam *raytracing = queue->device->raytracing.get();
    if (raytracing == nullptr) {
        return;
    }
    const auto *destination = static_cast<const D3D12AccelerationStructure *>(dstAccelerationStructure);
    D3D12RaytracingBuild build;
    // The structure lives inside a larger buffer, so its address is that buffer's address plus its
    // own offset.
    build.destination = addressOf({destination->buffer, destination->offset});
    build.inputs = inputs;
    build.scratch = addressOf(scratchBuffer);
    raytracing->buildAccelerationStructure(d3d, build);
}

void D3D12CommandList::buildBottomLevelAS(const RenderAccelerationStructure *dstAccelerationStructure,
                                          RenderBufferReference scratchBuffer, const RenderBottomLevelASBuildInfo &buildInfo) {
    D3D12RaytracingInputs inputs;
    inputs.type = D3D12RaytracingInputs::BottomLevel;
    inputs.flags = d3d12rt::buildFlags(buildInfo.preferFastBuild, buildInfo.preferFastTrace);
    inputs.count = buildInfo.meshCount;
    // Points into buildInfo without copying, so buildData must hold at least meshCount entries and
    // stay alive through the call.
    inputs.geometries = buildInfo.buildData.data();
    buildAccelerationStructure(dstAccelerationStructure, scratchBuffer, inputs);
}

void D3D12CommandList::buildTopLevelAS(const RenderAccelerationStructure *dstAccelerationStructure, RenderBufferReference scratchBuffer,
                                       RenderBufferReference instancesBuffer, const RenderTopLevelASBuildInfo &buildInfo) {
    D3D12RaytracingInputs inputs;
    inputs.type = D3D12RaytracingInputs::TopLevel;
    inputs.flags = d3d12rt::buildFlags(buildInfo.preferFastBuild, buildInfo.preferFastTrace);
    inputs.count = buildInfo.instanceCount;
    // Unlike the geometries, the instances are given by GPU address, so their buffer must be
    // filled by the time the GPU runs the build.
    inputs.instances = addressOf(instancesBuffer);
    buildAccelerationStructure(dstAccelerationStructure, scratchBuffer, inputs);
}

// The null region covers the whole resource, whose contents are undefined afterwards until they
// are written again.
void D3D12CommandList::discardTexture(const RenderTexture *texture) {
    d3d->DiscardResource(static_cast<const D3D12Texture *>(texture)->d3d, nullptr);
}

// Direct3D 12 has no command to reset queries; the next EndQuery on an index overwrites it.
void D3D12CommandList::resetQueryPool(const RenderQueryPool *, uint32_t, uint32_t) {}

// Timestamps have an end but no begin. The result is resolved at once into the pool's readback
// buffer, 8 bytes per query, so query 5 lands at byte 40. The CPU can read it once the GPU has
// executed the list.
void D3D12CommandList::writeTimestamp(const RenderQueryPool *queryPool, uint32_t queryIndex) {
    const auto *pool = static_cast<const D3D12QueryPool *>(queryPool);
    d3d->EndQuery(pool->d3d, D3D12_QUERY_TYPE_TIMESTAMP, queryIndex);
    d3d->ResolveQueryData(pool->d3d, D3D12_QUERY_TYPE_TIMESTAMP, queryIndex, 1,
                          static_cast<const D3D12Buffer *>(pool->readbackBuffer.get())->d3d, uint64_t(queryIndex) * 8);
}

} // namespace rhi
