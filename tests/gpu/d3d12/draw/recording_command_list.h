// A native command list that records what reaches it, for what leaves
// nothing on the GPU to read back.
#pragma once

#include <string>
#include <vector>

#include "rhi/d3d12.h"

namespace rhi_test {

// Takes the place of a Direct3D 12 command list where a test wants to know which native calls were
// made, not what they drew. Each interface method except the three of IUnknown appends its own
// name to one shared log in order of arrival, and a few also keep arguments for comparison.
// Nothing is forwarded or validated. Code under test records into the list, and the test then
// counts names or reads the kept values. These records only grow, apart from the vertex strides,
// which describe the latest binding.
struct RecordingCommandList : ID3D12GraphicsCommandList1 {
    // Filled by position in this order. All three members are UINT, so swapping two of them would
    // still compile and give wrong records.
    struct Constants {
        UINT rootIndex, count, destinationOffset;
    };
    // Tells how many colour targets were bound and whether a depth descriptor came with them, not
    // which ones. A depth-only pass reads {0, true}; two colour targets without depth read {2,
    // false}.
    struct RenderTargets {
        UINT count;
        bool depth;
    };
    // One sequence across all methods, so order can be checked as well as number. The vectors
    // below have indexes of their own: stencilRefs[0] belongs to the first OMSetStencilRef, not to
    // calls[0].
    std::vector<std::string> calls;
    std::vector<uint32_t> topologies;
    std::vector<UINT> stencilRefs;
    std::vector<UINT> samplePositionCounts;
    // One inner vector per ResourceBarrier call, so two barriers sent together (one batch of two)
    // differ from two separate calls (two batches of one).
    std::vector<std::vector<D3D12_RESOURCE_BARRIER>> barrierBatches;
    // Compute and graphics calls share this list; only the names in calls tell which kind an entry
    // came from.
    std::vector<Constants> constants;
    std::vector<UINT> vertexBufferStrides;
    std::vector<RenderTargets> renderTargets;
    // Counts SetDescriptorHeaps calls, not heaps: binding two heaps in one call adds one.
    int heapBindings = 0;
    ULONG references = 1;

    // Adds one per exact match, since a comparison converts to 0 or 1. ResolveSubresourceRegion is
    // therefore not counted under ResolveSubresource, and a misspelt name gives zero, not an
    // error.
    size_t count(const std::string &name) const {
        size_t n = 0;
        for (const std::string &call : calls) n += call == name;
        return n;
    }

    // Refuses each interface, even the one implemented here, and clears the output pointer as COM
    // asks of a failed query. Code that looks for a newer command list interface has to manage
    // without it. The query leaves no trace in calls.
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void **object) override {
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++references; }
    // Only the number changes: reaching zero doesn't destroy the object, whose lifetime stays with
    // the code that declared it. An instance can therefore live on the stack or as a member.
    ULONG STDMETHODCALLTYPE Release() override { return --references; }

    // From here on each override logs its name first, and those returning an HRESULT report S_OK
    // whatever they were given, so a caller's handling of failed calls can't be exercised through
    // this list. A new override has to log the exact method name, because count() compares text.
    HRESULT STDMETHODCALLTYPE GetPrivateData(REFGUID guid, UINT *data_size, void *data) override { calls.push_back("GetPrivateData"); return S_OK; }
    HRESULT STDMETHODCALLTYPE SetPrivateData(REFGUID guid, UINT data_size, const void *data) override { calls.push_back("SetPrivateData"); return S_OK; }
    HRESULT STDMETHODCALLTYPE SetPrivateDataInterface(REFGUID guid, const IUnknown *data) override { calls.push_back("SetPrivateDataInterface"); return S_OK; }
    HRESULT STDMETHODCALLTYPE SetName(const WCHAR *name) override { calls.push_back("SetName"); return S_OK; }
    HRESULT STDMETHODCALLTYPE GetDevice(REFIID riid, void **device) override { calls.push_back("GetDevice"); return S_OK; }
    D3D12_COMMAND_LIST_TYPE STDMETHODCALLTYPE GetType() override { calls.push_back("GetType"); return D3D12_COMMAND_LIST_TYPE_DIRECT; }
    HRESULT STDMETHODCALLTYPE Close() override { calls.push_back("Close"); return S_OK; }
    // Leaves the log and the kept arguments as they are, so entries from before and after a reset
    // stand in one sequence. A test that needs a fresh start has to clear the vectors itself.
    HRESULT STDMETHODCALLTYPE Reset(ID3D12CommandAllocator *allocator, ID3D12PipelineState *initial_state) override { calls.push_back("Reset"); return S_OK; }
    HRESULT STDMETHODCALLTYPE ClearState(ID3D12PipelineState *pipeline_state) override { calls.push_back("ClearState"); return S_OK; }
    // Draw arguments are dropped: a test can see how many draws there were and where they fall
    // among state changes, but not their vertex or instance counts.
    void STDMETHODCALLTYPE DrawInstanced(UINT vertex_count_per_instance, UINT instance_count, UINT start_vertex_location, UINT start_instance_location) override { calls.push_back("DrawInstanced"); }
    void STDMETHODCALLTYPE DrawIndexedInstanced(UINT index_count_per_instance, UINT instance_count, UINT start_vertex_location, INT base_vertex_location, UINT start_instance_location) override { calls.push_back("DrawIndexedInstanced"); }
    void STDMETHODCALLTYPE Dispatch(UINT x, UINT u, UINT z) override { calls.push_back("Dispatch"); }
    void STDMETHODCALLTYPE CopyBufferRegion(ID3D12Resource *dst_buffer, UINT64 dst_offset, ID3D12Resource *src_buffer, UINT64 src_offset, UINT64 byte_count) override { calls.push_back("CopyBufferRegion"); }
    void STDMETHODCALLTYPE CopyTextureRegion(const D3D12_TEXTURE_COPY_LOCATION *dst, UINT dst_x, UINT dst_y, UINT dst_z, const D3D12_TEXTURE_COPY_LOCATION *src, const D3D12_BOX *src_box) override { calls.push_back("CopyTextureRegion"); }
    void STDMETHODCALLTYPE CopyResource(ID3D12Resource *dst_resource, ID3D12Resource *src_resource) override { calls.push_back("CopyResource"); }
    void STDMETHODCALLTYPE CopyTiles(ID3D12Resource *tiled_resource, const D3D12_TILED_RESOURCE_COORDINATE *tile_region_start_coordinate, const D3D12_TILE_REGION_SIZE *tile_region_size, ID3D12Resource *buffer, UINT64 buffer_offset, D3D12_TILE_COPY_FLAGS flags) override { calls.push_back("CopyTiles"); }
    void STDMETHODCALLTYPE ResolveSubresource(ID3D12Resource *dst_resource, UINT dst_sub_resource, ID3D12Resource *src_resource, UINT src_sub_resource, DXGI_FORMAT format) override { calls.push_back("ResolveSubresource"); }
    // Equal topologies in a row give two entries, so a redundant set stays visible.
    void STDMETHODCALLTYPE IASetPrimitiveTopology(D3D12_PRIMITIVE_TOPOLOGY primitive_topology) override { calls.push_back("IASetPrimitiveTopology"); topologies.push_back(uint32_t(primitive_topology)); }
    void STDMETHODCALLTYPE RSSetViewports(UINT viewport_count, const D3D12_VIEWPORT *viewports) override { calls.push_back("RSSetViewports"); }
    void STDMETHODCALLTYPE RSSetScissorRects(UINT rect_count, const D3D12_RECT *rects) override { calls.push_back("RSSetScissorRects"); }
    void STDMETHODCALLTYPE OMSetBlendFactor(const FLOAT blend_factor[4]) override { calls.push_back("OMSetBlendFactor"); }
    void STDMETHODCALLTYPE OMSetStencilRef(UINT stencil_ref) override { calls.push_back("OMSetStencilRef"); stencilRefs.push_back(stencil_ref); }
    void STDMETHODCALLTYPE SetPipelineState(ID3D12PipelineState *pipeline_state) override { calls.push_back("SetPipelineState"); }
    // Building the batch from a pointer range copies the barriers, so the caller may reuse its
    // array at once. Resource pointers inside are copied without taking a reference. A count of
    // zero still adds an empty batch.
    void STDMETHODCALLTYPE ResourceBarrier(UINT barrier_count, const D3D12_RESOURCE_BARRIER *barriers) override { calls.push_back("ResourceBarrier"); barrierBatches.emplace_back(barriers, barriers + barrier_count); }
    void STDMETHODCALLTYPE ExecuteBundle(ID3D12GraphicsCommandList *command_list) override { calls.push_back("ExecuteBundle"); }
    void STDMETHODCALLTYPE SetDescriptorHeaps(UINT heap_count, ID3D12DescriptorHeap *const *heaps) override { calls.push_back("SetDescriptorHeaps"); heapBindings++; }
    void STDMETHODCALLTYPE SetComputeRootSignature(ID3D12RootSignature *root_signature) override { calls.push_back("SetComputeRootSignature"); }
    void STDMETHODCALLTYPE SetGraphicsRootSignature(ID3D12RootSignature *root_signature) override { calls.push_back("SetGraphicsRootSignature"); }
    void STDMETHODCALLTYPE SetComputeRootDescriptorTable(UINT root_parameter_index, D3D12_GPU_DESCRIPTOR_HANDLE base_descriptor) override { calls.push_back("SetComputeRootDescriptorTable"); }
    void STDMETHODCALLTYPE SetGraphicsRootDescriptorTable(UINT root_parameter_index, D3D12_GPU_DESCRIPTOR_HANDLE base_descriptor) override { calls.push_back("SetGraphicsRootDescriptorTable"); }
    // The single-constant forms leave only their name; constants is filled by the array forms
    // below.
    void STDMETHODCALLTYPE SetComputeRoot32BitConstant(UINT root_parameter_index, UINT data, UINT dst_offset) override { calls.push_back("SetComputeRoot32BitConstant"); }
    void STDMETHODCALLTYPE SetGraphicsRoot32BitConstant(UINT root_parameter_index, UINT data, UINT dst_offset) override { calls.push_back("SetGraphicsRoot32BitConstant"); }
    // The values behind data are not kept, only where they would go: four constants for parameter
    // 2 at offset 8 give {2, 4, 8}.
    void STDMETHODCALLTYPE SetComputeRoot32BitConstants(UINT root_parameter_index, UINT constant_count, const void *data, UINT dst_offset) override { calls.push_back("SetComputeRoot32BitConstants"); constants.push_back({root_parameter_index, constant_count, dst_offset}); }
    void STDMETHODCALLTYPE SetGraphicsRoot32BitConstants(UINT root_parameter_index, UINT constant_count, const void *data, UINT dst_offset) override { calls.push_back("SetGraphicsRoot32BitConstants"); constants.push_back({root_parameter_index, constant_count, dst_offset}); }
    void STDMETHODCALLTYPE SetComputeRootConstantBufferView(UINT root_parameter_index, D3D12_GPU_VIRTUAL_ADDRESS address) override { calls.push_back("SetComputeRootConstantBufferView"); }
    void STDMETHODCALLTYPE SetGraphicsRootConstantBufferView(UINT root_parameter_index, D3D12_GPU_VIRTUAL_ADDRESS address) override { calls.push_back("SetGraphicsRootConstantBufferView"); }
    void STDMETHODCALLTYPE SetComputeRootShaderResourceView(UINT root_parameter_index, D3D12_GPU_VIRTUAL_ADDRESS address) override { calls.push_back("SetComputeRootShaderResourceView"); }
    void STDMETHODCALLTYPE SetGraphicsRootShaderResourceView(UINT root_parameter_index, D3D12_GPU_VIRTUAL_ADDRESS address) override { calls.push_back("SetGraphicsRootShaderResourceView"); }
    void STDMETHODCALLTYPE SetComputeRootUnorderedAccessView(UINT root_parameter_index, D3D12_GPU_VIRTUAL_ADDRESS address) override { calls.push_back("SetComputeRootUnorderedAccessView"); }
    void STDMETHODCALLTYPE SetGraphicsRootUnorderedAccessView(UINT root_parameter_index, D3D12_GPU_VIRTUAL_ADDRESS address) override { calls.push_back("SetGraphicsRootUnorderedAccessView"); }
    void STDMETHODCALLTYPE IASetIndexBuffer(const D3D12_INDEX_BUFFER_VIEW *view) override { calls.push_back("IASetIndexBuffer"); }
    // Replaces the former strides. start_slot isn't kept, so index 0 is the first view of the
    // call, not slot 0: two views with strides 12 and 16 from slot 3 give {12, 16}. A null views
    // pointer, which Direct3D 12 allows, leaves the list empty whatever view_count says, and its
    // test has to stay ahead of views[i].
    void STDMETHODCALLTYPE IASetVertexBuffers(UINT start_slot, UINT view_count, const D3D12_VERTEX_BUFFER_VIEW *views) override { calls.push_back("IASetVertexBuffers"); vertexBufferStrides.clear(); for (UINT i = 0; views != nullptr && i < view_count; i++) vertexBufferStrides.push_back(views[i].StrideInBytes); }
    void STDMETHODCALLTYPE SOSetTargets(UINT start_slot, UINT view_count, const D3D12_STREAM_OUTPUT_BUFFER_VIEW *views) override { calls.push_back("SOSetTargets"); }
    // The depth pointer is compared with null but never read, and the colour handles are not
    // looked at.
    void STDMETHODCALLTYPE OMSetRenderTargets(UINT render_target_descriptor_count, const D3D12_CPU_DESCRIPTOR_HANDLE *render_target_descriptors, BOOL single_descriptor_handle, const D3D12_CPU_DESCRIPTOR_HANDLE *depth_stencil_descriptor) override { calls.push_back("OMSetRenderTargets"); renderTargets.push_back({render_target_descriptor_count, depth_stencil_descriptor != nullptr}); }
    void STDMETHODCALLTYPE ClearDepthStencilView(D3D12_CPU_DESCRIPTOR_HANDLE dsv, D3D12_CLEAR_FLAGS flags, FLOAT depth, UINT8 stencil, UINT rect_count, const D3D12_RECT *rects) override { calls.push_back("ClearDepthStencilView"); }
    void STDMETHODCALLTYPE ClearRenderTargetView(D3D12_CPU_DESCRIPTOR_HANDLE rtv, const FLOAT color[4], UINT rect_count, const D3D12_RECT *rects) override { calls.push_back("ClearRenderTargetView"); }
    void STDMETHODCALLTYPE ClearUnorderedAccessViewUint(D3D12_GPU_DESCRIPTOR_HANDLE gpu_handle, D3D12_CPU_DESCRIPTOR_HANDLE cpu_handle, ID3D12Resource *resource, const UINT values[4], UINT rect_count, const D3D12_RECT *rects) override { calls.push_back("ClearUnorderedAccessViewUint"); }
    void STDMETHODCALLTYPE ClearUnorderedAccessViewFloat(D3D12_GPU_DESCRIPTOR_HANDLE gpu_handle, D3D12_CPU_DESCRIPTOR_HANDLE cpu_handle, ID3D12Resource *resource, const float values[4], UINT rect_count, const D3D12_RECT *rects) override { calls.push_back("ClearUnorderedAccessViewFloat"); }
    void STDMETHODCALLTYPE DiscardResource(ID3D12Resource *resource, const D3D12_DISCARD_REGION *region) override { calls.push_back("DiscardResource"); }
    void STDMETHODCALLTYPE BeginQuery(ID3D12QueryHeap *heap, D3D12_QUERY_TYPE type, UINT index) override { calls.push_back("BeginQuery"); }
    void STDMETHODCALLTYPE EndQuery(ID3D12QueryHeap *heap, D3D12_QUERY_TYPE type, UINT index) override { calls.push_back("EndQuery"); }
    void STDMETHODCALLTYPE ResolveQueryData(ID3D12QueryHeap *heap, D3D12_QUERY_TYPE type, UINT start_index, UINT query_count, ID3D12Resource *dst_buffer, UINT64 aligned_dst_buffer_offset) override { calls.push_back("ResolveQueryData"); }
    void STDMETHODCALLTYPE SetPredication(ID3D12Resource *buffer, UINT64 aligned_buffer_offset, D3D12_PREDICATION_OP operation) override { calls.push_back("SetPredication"); }
    void STDMETHODCALLTYPE SetMarker(UINT metadata, const void *data, UINT size) override { calls.push_back("SetMarker"); }
    void STDMETHODCALLTYPE BeginEvent(UINT metadata, const void *data, UINT size) override { calls.push_back("BeginEvent"); }
    void STDMETHODCALLTYPE EndEvent() override { calls.push_back("EndEvent"); }
    // One entry per call, however many commands the buffers describe.
    void STDMETHODCALLTYPE ExecuteIndirect(ID3D12CommandSignature *command_signature, UINT max_command_count, ID3D12Resource *arg_buffer, UINT64 arg_buffer_offset, ID3D12Resource *count_buffer, UINT64 count_buffer_offset) override { calls.push_back("ExecuteIndirect"); }
    // The methods from here on are those ID3D12GraphicsCommandList1 adds to the base list. All
    // pure virtual methods need an override before the struct can be instantiated, so moving to a
    // later interface means adding its methods as well.
    void STDMETHODCALLTYPE AtomicCopyBufferUINT(ID3D12Resource *dst_buffer, UINT64 dst_offset, ID3D12Resource *src_buffer, UINT64 src_offset, UINT dependent_resource_count, ID3D12Resource *const *dependent_resources, const D3D12_SUBRESOURCE_RANGE_UINT64 *dependent_sub_resource_ranges) override { calls.push_back("AtomicCopyBufferUINT"); }
    void STDMETHODCALLTYPE AtomicCopyBufferUINT64(ID3D12Resource *dst_buffer, UINT64 dst_offset, ID3D12Resource *src_buffer, UINT64 src_offset, UINT dependent_resource_count, ID3D12Resource *const *dependent_resources, const D3D12_SUBRESOURCE_RANGE_UINT64 *dependent_sub_resource_ranges) override { calls.push_back("AtomicCopyBufferUINT64"); }
    void STDMETHODCALLTYPE OMSetDepthBounds(FLOAT min, FLOAT max) override { calls.push_back("OMSetDepthBounds"); }
    // Only the samples per pixel are kept. Zero, which in Direct3D 12 restores the default
    // positions, is recorded like other counts.
    void STDMETHODCALLTYPE SetSamplePositions(UINT sample_count, UINT pixel_count, D3D12_SAMPLE_POSITION *sample_positions) override { calls.push_back("SetSamplePositions"); samplePositionCounts.push_back(sample_count); }
    void STDMETHODCALLTYPE ResolveSubresourceRegion(ID3D12Resource *dst_resource, UINT dst_sub_resource_idx, UINT dst_x, UINT dst_y, ID3D12Resource *src_resource, UINT src_sub_resource_idx, D3D12_RECT *src_rect, DXGI_FORMAT format, D3D12_RESOLVE_MODE mode) override { calls.push_back("ResolveSubresourceRegion"); }
    void STDMETHODCALLTYPE SetViewInstanceMask(UINT mask) override { calls.push_back("SetViewInstanceMask"); }
};

}  // namespace rhi_test
