// A recording fake of the GPU interface for CPU tests: a device, queues,
// command lists, buffers (host memory behind map), textures, views,
// descriptor sets, fences and the rest, with a configurable description and
// capabilities. Every call is appended to one log with its arguments
// (numbers, and pointers as numbers), so a test can check what was asked.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "rhi/rhi.h"

namespace rhi_test {

// The device owns the log, and the queues, lists, buffers, textures, sets and pools made from it
// write to that log through a plain pointer, so they must not be used after the device is gone. No
// GPU work happens: a copy, draw or submission only leaves an entry, and a fence wait returns at
// once. Only a buffer has real memory behind it, which changes when someone writes through map. A
// test sets the device's public fields, runs the code under test, then looks its calls up by name
// with count or named.
struct RecordedCall {
    std::string name;
    // Calls on a list, queue, buffer, texture, set or pool begin with that object's address; calls
    // on the device leave it out. Positions therefore differ between similar calls: a buffer's
    // size is args[0] from the device but args[1] from a pool.
    std::vector<uint64_t> args;
};

// Calls may come from several threads (an uploader's thread maps buffers
// while the test records); each operation takes the log's lock.
struct CallLog {
    // Reading this directly takes no lock, so do it only when no other thread can still add a
    // call.
    std::vector<RecordedCall> calls;
    // Mutable because count and named are const but must lock too.
    mutable std::mutex mutex;

    void add(std::string name, std::vector<uint64_t> args = {}) {
        std::lock_guard lock(mutex);
        calls.push_back({std::move(name), std::move(args)});
    }
    // Compares whole names, so "RenderDevice::createBuffer" does not count buffers made by
    // "RenderPool::createBuffer".
    size_t count(const std::string &name) const {
        std::lock_guard lock(mutex);
        size_t n = 0;
        for (const RecordedCall &call : calls) {
            n += call.name == name;
        }
        return n;
    }
    // The calls of one name, in order.
    std::vector<RecordedCall> named(const std::string &name) const {
        std::lock_guard lock(mutex);
        // Copies are returned, not references: they stay valid when a later add moves the vector's
        // storage or clear empties it.
        std::vector<RecordedCall> found;
        for (const RecordedCall &call : calls) {
            if (call.name == name) {
                found.push_back(call);
            }
        }
        return found;
    }
    // Lets a test drop the calls of its set-up and check only what follows; objects made before
    // keep logging here.
    void clear() {
        std::lock_guard lock(mutex);
        calls.clear();
    }
};

// Turns an address into a number that a test can compare with ptr of the object it holds. It
// identifies an object only while that object lives, since a later one may get the same address.
inline uint64_t ptr(const void *p) {
    return static_cast<uint64_t>(reinterpret_cast<uintptr_t>(p));
}

// Keeps the format for a test to look at, but no link to its buffer.
struct RecordingBufferView : rhi::RenderBufferFormattedView {
    rhi::RenderFormat format;
    explicit RecordingBufferView(rhi::RenderFormat f) : format(f) {}
};

struct RecordingBuffer : rhi::RenderBuffer {
    CallLog *log;
    rhi::RenderBufferDesc desc;
    // Sized once from the description and zero-filled. Nothing here resizes it, which keeps the
    // addresses given out by map and getDeviceAddress valid for the buffer's life; a test should
    // not resize it either.
    std::vector<uint8_t> bytes;
    std::string name;

    RecordingBuffer(CallLog *l, const rhi::RenderBufferDesc &d) : log(l), desc(d), bytes(d.size) {}
    // Works for a buffer of any heap type and returns the start of the memory whatever range is
    // asked for. The memory itself has no lock, so threads that share it must agree among
    // themselves.
    void *map(uint32_t subresource, const rhi::RenderRange *) override {
        log->add("RenderBuffer::map", {ptr(this), subresource});
        return bytes.data();
    }
    // Only logs: the bytes written stay, and the mapped pointer remains usable until the buffer is
    // destroyed.
    void unmap(uint32_t subresource, const rhi::RenderRange *) override { log->add("RenderBuffer::unmap", {ptr(this), subresource}); }
    std::unique_ptr<rhi::RenderBufferFormattedView> createBufferFormattedView(rhi::RenderFormat format) override {
        log->add("RenderBuffer::createBufferFormattedView", {ptr(this), uint64_t(format)});
        return std::make_unique<RecordingBufferView>(format);
    }
    // The log entry tells that a name was set, not which; the text is in the name field.
    void setName(const std::string &n) override {
        log->add("RenderBuffer::setName", {ptr(this)});
        name = n;
    }
    // The host address stands in for a GPU address, so address plus offset points into bytes. This
    // call is not logged.
    uint64_t getDeviceAddress() const override { return ptr(bytes.data()); }
};

struct RecordingTextureView : rhi::RenderTextureView {
    rhi::RenderTextureViewDesc desc;
    explicit RecordingTextureView(const rhi::RenderTextureViewDesc &d) : desc(d) {}
};

// Has no texel storage: what is copied, cleared or drawn to it can be checked only through the
// log.
struct RecordingTexture : rhi::RenderTexture {
    CallLog *log;
    rhi::RenderTextureDesc desc;
    std::string name;

    RecordingTexture(CallLog *l, const rhi::RenderTextureDesc &d) : log(l), desc(d) {}
    std::unique_ptr<rhi::RenderTextureView> createTextureView(const rhi::RenderTextureViewDesc &d) override {
        // The arguments are the texture, the format, the first mip level and the number of levels;
        // the rest of the description is in the view returned.
        log->add("RenderTexture::createTextureView", {ptr(this), uint64_t(d.format), d.mipSlice, d.mipLevels});
        return std::make_unique<RecordingTextureView>(d);
    }
    void setName(const std::string &n) override {
        log->add("RenderTexture::setName", {ptr(this)});
        name = n;
    }
};

// Remembers no bindings. To find what is bound at an index, take the last logged call for that set
// and index.
struct RecordingDescriptorSet : rhi::RenderDescriptorSet {
    CallLog *log;
    explicit RecordingDescriptorSet(CallLog *l) : log(l) {}
    void setBuffer(uint32_t index, const rhi::RenderBuffer *buffer, uint64_t size, const rhi::RenderBufferStructuredView *,
                   const rhi::RenderBufferFormattedView *view) override {
        // The structured view is not recorded, so a binding with one looks the same as a binding
        // without; the last number is the formatted view, 0 for none.
        log->add("RenderDescriptorSet::setBuffer", {ptr(this), index, ptr(buffer), size, ptr(view)});
    }
    void setTexture(uint32_t index, const rhi::RenderTexture *texture, rhi::RenderTextureLayout layout,
                    const rhi::RenderTextureView *view) override {
        log->add("RenderDescriptorSet::setTexture", {ptr(this), index, ptr(texture), uint64_t(layout), ptr(view)});
    }
    void setSampler(uint32_t index, const rhi::RenderSampler *sampler) override {
        log->add("RenderDescriptorSet::setSampler", {ptr(this), index, ptr(sampler)});
    }
    void setAccelerationStructure(uint32_t index, const rhi::RenderAccelerationStructure *structure) override {
        log->add("RenderDescriptorSet::setAccelerationStructure", {ptr(this), index, ptr(structure)});
    }
};

struct RecordingShader : rhi::RenderShader {
    void setName(const std::string &) override {}
};

struct RecordingPipeline : rhi::RenderPipeline {
    void setName(const std::string &) override {}
    // Any name gives the same default program, and the lookup is not logged.
    rhi::RenderPipelineProgram getProgram(const std::string &) const override { return {}; }
};

struct RecordingSampler : rhi::RenderSampler {};
struct RecordingPipelineLayout : rhi::RenderPipelineLayout {};
// Holds no signalled state, so waiting for a fence that was never submitted goes unnoticed except
// in the order of the log.
struct RecordingFence : rhi::RenderCommandFence {};
struct RecordingSemaphore : rhi::RenderCommandSemaphore {};
struct RecordingAccelerationStructure : rhi::RenderAccelerationStructure {};

struct RecordingFramebuffer : rhi::RenderFramebuffer {
    // These stay 0 unless a test sets them; createFramebuffer does not take them from the
    // attachments.
    uint32_t width = 0, height = 0;
    uint32_t getWidth() const override { return width; }
    uint32_t getHeight() const override { return height; }
};

struct RecordingQueryPool : rhi::RenderQueryPool {
    // One zero per query at first. Neither writeTimestamp nor queryResults changes them, so a test
    // that needs timings writes them here, without changing the length that getCount reports.
    std::vector<uint64_t> results;
    explicit RecordingQueryPool(uint32_t count) : results(count) {}
    void queryResults() override {}
    const uint64_t *getResults() const override { return results.data(); }
    uint32_t getCount() const override { return uint32_t(results.size()); }
};

// Checks no order or state: a call before begin or after end is logged like any other, so a test
// that cares must compare positions in the log.
struct RecordingCommandList : rhi::RenderCommandList {
    CallLog *log;
    explicit RecordingCommandList(CallLog *l) : log(l) {}

    void begin() override { log->add("RenderCommandList::begin", {ptr(this)}); }
    void end() override { log->add("RenderCommandList::end", {ptr(this)}); }
    void barriers(rhi::RenderBarrierStage stages, const rhi::RenderBufferBarrier *, uint32_t bufferCount,
                  const rhi::RenderTextureBarrier *textureBarriers, uint32_t textureCount) override {
        // One entry gives the counts, then one follows for each texture. With one buffer and two
        // textures that is {list, stages, 1, 2} and two textureBarrier entries, which hold the
        // texture and its new layout but not the list. Each entry locks the log by itself, so
        // calls of other threads may fall in between. Buffer barriers are only counted.
        log->add("RenderCommandList::barriers", {ptr(this), uint64_t(stages), bufferCount, textureCount});
        for (uint32_t i = 0; i < textureCount; i++) {
            log->add("RenderCommandList::textureBarrier", {ptr(textureBarriers[i].texture), uint64_t(textureBarriers[i].layout)});
        }
    }
    void dispatch(uint32_t x, uint32_t y, uint32_t z) override { log->add("RenderCommandList::dispatch", {ptr(this), x, y, z}); }
    void traceRays(uint32_t w, uint32_t h, uint32_t d, rhi::RenderBufferReference, const rhi::RenderShaderBindingGroupsInfo &) override {
        // Only the size of the launch is kept; the shader binding table's buffer and groups are
        // not.
        log->add("RenderCommandList::traceRays", {ptr(this), w, h, d});
    }
    void drawInstanced(uint32_t vertices, uint32_t instances, uint32_t startVertex, uint32_t startInstance) override {
        log->add("RenderCommandList::drawInstanced", {ptr(this), vertices, instances, startVertex, startInstance});
    }
    void drawIndexedInstanced(uint32_t indices, uint32_t instances, uint32_t startIndex, int32_t baseVertex,
                              uint32_t startInstance) override {
        // The braces refuse an implicit change from signed to unsigned, hence the casts. They keep
        // the sign bits: a base vertex of -1 is logged as 0xFFFFFFFFFFFFFFFF, and casting it back
        // to int32_t gives -1.
        log->add("RenderCommandList::drawIndexedInstanced",
                 {ptr(this), indices, instances, startIndex, uint64_t(int64_t(baseVertex)), startInstance});
    }
    void setPipeline(const rhi::RenderPipeline *p) override { log->add("RenderCommandList::setPipeline", {ptr(this), ptr(p)}); }
    void setComputePipelineLayout(const rhi::RenderPipelineLayout *l) override {
        log->add("RenderCommandList::setComputePipelineLayout", {ptr(this), ptr(l)});
    }
    void setComputePushConstants(uint32_t range, const void *, uint32_t offset, uint32_t size) override {
        // The constants themselves are neither read nor logged, only where they go and how many
        // bytes they take. The graphics and raytracing versions do the same.
        log->add("RenderCommandList::setComputePushConstants", {ptr(this), range, offset, size});
    }
    void setComputeDescriptorSet(rhi::RenderDescriptorSet *set, uint32_t index) override {
        log->add("RenderCommandList::setComputeDescriptorSet", {ptr(this), ptr(set), index});
    }
    void setGraphicsPipelineLayout(const rhi::RenderPipelineLayout *l) override {
        log->add("RenderCommandList::setGraphicsPipelineLayout", {ptr(this), ptr(l)});
    }
    void setGraphicsPushConstants(uint32_t range, const void *, uint32_t offset, uint32_t size) override {
        log->add("RenderCommandList::setGraphicsPushConstants", {ptr(this), range, offset, size});
    }
    void setGraphicsDescriptorSet(rhi::RenderDescriptorSet *set, uint32_t index) override {
        log->add("RenderCommandList::setGraphicsDescriptorSet", {ptr(this), ptr(set), index});
    }
    void setGraphicsRootDescriptor(rhi::RenderBufferReference reference, uint32_t index) override {
        // Logs the buffer, then the offset into it, then the root index.
        log->add("RenderCommandList::setGraphicsRootDescriptor", {ptr(this), ptr(reference.ref), reference.offset, index});
    }
    void setRaytracingPipelineLayout(const rhi::RenderPipelineLayout *l) override {
        log->add("RenderCommandList::setRaytracingPipelineLayout", {ptr(this), ptr(l)});
    }
    void setRaytracingPushConstants(uint32_t range, const void *, uint32_t offset, uint32_t size) override {
        log->add("RenderCommandList::setRaytracingPushConstants", {ptr(this), range, offset, size});
    }
    void setRaytracingDescriptorSet(rhi::RenderDescriptorSet *set, uint32_t index) override {
        log->add("RenderCommandList::setRaytracingDescriptorSet", {ptr(this), ptr(set), index});
    }
    void setIndexBuffer(const rhi::RenderIndexBufferView *view) override {
        // This is the address of the view structure, not of the index buffer. Two different views
        // built in turn in the same local variable may log the same number.
        log->add("RenderCommandList::setIndexBuffer", {ptr(this), ptr(view)});
    }
    void setVertexBuffers(uint32_t startSlot, const rhi::RenderVertexBufferView *, uint32_t count, const rhi::RenderInputSlot *) override {
        // Gives the slots touched but not which buffers went into them.
        log->add("RenderCommandList::setVertexBuffers", {ptr(this), startSlot, count});
    }
    void setViewports(const rhi::RenderViewport *, uint32_t count) override {
        log->add("RenderCommandList::setViewports", {ptr(this), count});
    }
    void setScissors(const rhi::RenderRect *, uint32_t count) override {
        log->add("RenderCommandList::setScissors", {ptr(this), count});
    }
    void setFramebuffer(const rhi::RenderFramebuffer *f) override { log->add("RenderCommandList::setFramebuffer", {ptr(this), ptr(f)}); }
    // Tells only that a bias was set; the three values are not in the log.
    void setDepthBias(float, float, float) override { log->add("RenderCommandList::setDepthBias", {ptr(this)}); }
    void clearColor(uint32_t attachment, rhi::RenderColor, const rhi::RenderRect *, uint32_t count) override {
        // The count is that of the rectangles; the colour and the rectangles are left out.
        log->add("RenderCommandList::clearColor", {ptr(this), attachment, count});
    }
    void clearDepth(bool depth, bool stencil, float, uint32_t, const rhi::RenderRect *, uint32_t count) override {
        // The two flags become 0 or 1; the clear values are left out.
        log->add("RenderCommandList::clearDepth", {ptr(this), depth, stencil, count});
    }
    void copyBufferRegion(rhi::RenderBufferReference dst, rhi::RenderBufferReference src, uint64_t size) override {
        // No bytes move, so the destination keeps its old contents: a readback buffer that nobody
        // wrote still holds zeros.
        log->add("RenderCommandList::copyBufferRegion", {ptr(this), ptr(dst.ref), dst.offset, ptr(src.ref), src.offset, size});
    }
    void copyTextureRegion(const rhi::RenderTextureCopyLocation &dst, const rhi::RenderTextureCopyLocation &src, uint32_t x,
                           uint32_t y, uint32_t z, const rhi::RenderBox *) override {
        // Then the destination subresource and the source footprint's
        // offset, row width, width and height (0 where they do not apply).
        const bool toSubresource = dst.type == rhi::RenderTextureCopyType::SUBRESOURCE;
        // The other fields are read only when the location's type says they apply. Copying a
        // footprint at offset 512, row width 256, 200 x 100, to the origin of subresource 3 ends
        // in 0, 0, 0, 3, 512, 256, 200, 100 after the list and the two textures. The buffers and
        // the box are not logged, so tell two staging buffers apart by other calls.
        const bool fromFootprint = src.type == rhi::RenderTextureCopyType::PLACED_FOOTPRINT;
        log->add("RenderCommandList::copyTextureRegion",
                 {ptr(this), ptr(dst.texture), ptr(src.texture), x, y, z, toSubresource ? dst.subresource.index : 0u,
                  fromFootprint ? src.placedFootprint.offset : 0u, fromFootprint ? src.placedFootprint.rowWidth : 0u,
                  fromFootprint ? src.placedFootprint.width : 0u, fromFootprint ? src.placedFootprint.height : 0u});
    }
    void copyBuffer(const rhi::RenderBuffer *dst, const rhi::RenderBuffer *src) override {
        log->add("RenderCommandList::copyBuffer", {ptr(this), ptr(dst), ptr(src)});
    }
    void copyTexture(const rhi::RenderTexture *dst, const rhi::RenderTexture *src) override {
        log->add("RenderCommandList::copyTexture", {ptr(this), ptr(dst), ptr(src)});
    }
    void resolveTexture(const rhi::RenderTexture *dst, const rhi::RenderTexture *src) override {
        log->add("RenderCommandList::resolveTexture", {ptr(this), ptr(dst), ptr(src)});
    }
    void resolveTextureRegion(const rhi::RenderTexture *dst, uint32_t x, uint32_t y, const rhi::RenderTexture *src,
                              const rhi::RenderRect *, rhi::RenderResolveMode mode) override {
        // The source rectangle is left out; the mode is the last number.
        log->add("RenderCommandList::resolveTextureRegion", {ptr(this), ptr(dst), x, y, ptr(src), uint64_t(mode)});
    }
    void buildBottomLevelAS(const rhi::RenderAccelerationStructure *dst, rhi::RenderBufferReference,
                            const rhi::RenderBottomLevelASBuildInfo &) override {
        // Logs only the structure to be built, not its buffers or build information.
        log->add("RenderCommandList::buildBottomLevelAS", {ptr(this), ptr(dst)});
    }
    void buildTopLevelAS(const rhi::RenderAccelerationStructure *dst, rhi::RenderBufferReference, rhi::RenderBufferReference,
                         const rhi::RenderTopLevelASBuildInfo &) override {
        log->add("RenderCommandList::buildTopLevelAS", {ptr(this), ptr(dst)});
    }
    void discardTexture(const rhi::RenderTexture *t) override { log->add("RenderCommandList::discardTexture", {ptr(this), ptr(t)}); }
    void resetQueryPool(const rhi::RenderQueryPool *pool, uint32_t first, uint32_t count) override {
        log->add("RenderCommandList::resetQueryPool", {ptr(this), ptr(pool), first, count});
    }
    void writeTimestamp(const rhi::RenderQueryPool *pool, uint32_t index) override {
        // Logs the request alone; the pool's result at this index keeps its value.
        log->add("RenderCommandList::writeTimestamp", {ptr(this), ptr(pool), index});
    }
};

struct RecordingCommandQueue : rhi::RenderCommandQueue {
    CallLog *log;
    // Kept so that a test holding the queue can see which kind was asked for.
    rhi::RenderCommandListType type;
    RecordingCommandQueue(CallLog *l, rhi::RenderCommandListType t) : log(l), type(t) {}

    std::unique_ptr<rhi::RenderCommandList> createCommandList() override {
        // The entry names the queue, not the new list. As with the other create calls, the new
        // object's number comes from calling ptr on the pointer returned.
        log->add("RenderCommandQueue::createCommandList", {ptr(this)});
        return std::make_unique<RecordingCommandList>(log);
    }
    std::unique_ptr<rhi::RenderSwapChain> createSwapChain(const rhi::RenderSwapChainDesc &) override {
        log->add("RenderCommandQueue::createSwapChain", {ptr(this)});
        // There is no fake swap chain, so a caller gets null here and must cope with it.
        return nullptr;
    }
    void executeCommandLists(const rhi::RenderCommandList **lists, uint32_t count, rhi::RenderCommandSemaphore **,
                             uint32_t waitCount, rhi::RenderCommandSemaphore **, uint32_t signalCount,
                             rhi::RenderCommandFence *fence) override {
        // Only the first list is identified, and lists is not read when count is 0, so it may be
        // null for a submission that only signals. For three lists the entry starts {queue, 3,
        // first list}; semaphores are counted, not named.
        log->add("RenderCommandQueue::executeCommandLists",
                 {ptr(this), count, count > 0 ? ptr(lists[0]) : 0, waitCount, signalCount, ptr(fence)});
    }
    void waitForCommandFence(rhi::RenderCommandFence *fence) override {
        // Returns at once, as nothing is ever pending; the entry shows that the caller did wait.
        log->add("RenderCommandQueue::waitForCommandFence", {ptr(this), ptr(fence)});
    }
};

// Sets no limit on what is made from it: sizes and block counts are not added up or checked.
struct RecordingPool : rhi::RenderPool {
    CallLog *log;
    explicit RecordingPool(CallLog *l) : log(l) {}
    std::unique_ptr<rhi::RenderBuffer> createBuffer(const rhi::RenderBufferDesc &desc) override {
        log->add("RenderPool::createBuffer", {ptr(this), desc.size, desc.flags});
        // The buffer gets memory of its own and does not depend on the pool's life, only on that
        // of the log.
        return std::make_unique<RecordingBuffer>(log, desc);
    }
    std::unique_ptr<rhi::RenderTexture> createTexture(const rhi::RenderTextureDesc &desc) override {
        log->add("RenderPool::createTexture", {ptr(this), desc.width, desc.height, uint64_t(desc.format)});
        return std::make_unique<RecordingTexture>(log, desc);
    }
};

struct RecordingDevice : rhi::RenderDevice {
    // Its mutex makes the device impossible to copy or move, so the pointers to this log that
    // other objects hold cannot go stale while the device lives.
    CallLog log;
    // Filled by the test, usually before the code under test sees the device. The getters return
    // references to these fields, so a later change shows through to code that kept one.
    rhi::RenderDeviceCapabilities capabilities;
    rhi::RenderDeviceDescription description;
    // One answer for every format: a single sample unless the test sets more.
    rhi::RenderSampleCounts sampleCounts = rhi::RenderSampleCount::COUNT_1;

    std::unique_ptr<rhi::RenderDescriptorSet> createDescriptorSet(const rhi::RenderDescriptorSetDesc &desc) override {
        log.add("RenderDevice::createDescriptorSet", {desc.descriptorRangesCount, desc.lastRangeIsBoundless, desc.boundlessRangeSize});
        return std::make_unique<RecordingDescriptorSet>(&log);
    }
    std::unique_ptr<rhi::RenderShader> createShader(const void *, uint64_t size, const char *, rhi::RenderShaderFormat format) override {
        // Neither the code nor the entry name is looked at, so any bytes make a shader; only their
        // size and format are logged.
        log.add("RenderDevice::createShader", {size, uint64_t(format)});
        return std::make_unique<RecordingShader>();
    }
    std::unique_ptr<rhi::RenderSampler> createSampler(const rhi::RenderSamplerDesc &) override {
        log.add("RenderDevice::createSampler");
        return std::make_unique<RecordingSampler>();
    }
    std::unique_ptr<rhi::RenderPipeline> createComputePipeline(const rhi::RenderComputePipelineDesc &) override {
        log.add("RenderDevice::createComputePipeline");
        // Succeeds for any description, and what was in it is not recorded; the same goes for
        // graphics pipelines.
        return std::make_unique<RecordingPipeline>();
    }
    std::unique_ptr<rhi::RenderPipeline> createGraphicsPipeline(const rhi::RenderGraphicsPipelineDesc &) override {
        log.add("RenderDevice::createGraphicsPipeline");
        return std::make_unique<RecordingPipeline>();
    }
    std::unique_ptr<rhi::RenderPipeline> createRaytracingPipeline(const rhi::RenderRaytracingPipelineDesc &,
                                                                  const rhi::RenderPipeline *previous) override {
        // 0 when there is no earlier pipeline to build on.
        log.add("RenderDevice::createRaytracingPipeline", {ptr(previous)});
        return std::make_unique<RecordingPipeline>();
    }
    std::unique_ptr<rhi::RenderCommandQueue> createCommandQueue(rhi::RenderCommandListType type) override {
        log.add("RenderDevice::createCommandQueue", {uint64_t(type)});
        return std::make_unique<RecordingCommandQueue>(&log, type);
    }
    std::unique_ptr<rhi::RenderBuffer> createBuffer(const rhi::RenderBufferDesc &desc) override {
        // The heap type is logged but makes no difference to the buffer, which is host memory in
        // every case.
        log.add("RenderDevice::createBuffer", {desc.size, uint64_t(desc.heapType), desc.flags});
        return std::make_unique<RecordingBuffer>(&log, desc);
    }
    std::unique_ptr<rhi::RenderTexture> createTexture(const rhi::RenderTextureDesc &desc) override {
        // The array size and dimension are not among the numbers; read them from the desc of the
        // texture.
        log.add("RenderDevice::createTexture", {desc.width, desc.height, desc.depth, desc.mipLevels, uint64_t(desc.format), desc.flags});
        return std::make_unique<RecordingTexture>(&log, desc);
    }
    std::unique_ptr<rhi::RenderAccelerationStructure> createAccelerationStructure(
        const rhi::RenderAccelerationStructureDesc &desc) override {
        log.add("RenderDevice::createAccelerationStructure", {uint64_t(desc.type), desc.size});
        return std::make_unique<RecordingAccelerationStructure>();
    }
    std::unique_ptr<rhi::RenderPool> createPool(const rhi::RenderPoolDesc &desc) override {
        log.add("RenderDevice::createPool", {uint64_t(desc.heapType), desc.minBlockCount, desc.maxBlockCount});
        return std::make_unique<RecordingPool>(&log);
    }
    std::unique_ptr<rhi::RenderPipelineLayout> createPipelineLayout(const rhi::RenderPipelineLayoutDesc &) override {
        log.add("RenderDevice::createPipelineLayout");
        return std::make_unique<RecordingPipelineLayout>();
    }
    std::unique_ptr<rhi::RenderCommandFence> createCommandFence() override {
        log.add("RenderDevice::createCommandFence");
        return std::make_unique<RecordingFence>();
    }
    std::unique_ptr<rhi::RenderCommandSemaphore> createCommandSemaphore() override {
        log.add("RenderDevice::createCommandSemaphore");
        return std::make_unique<RecordingSemaphore>();
    }
    std::unique_ptr<rhi::RenderFramebuffer> createFramebuffer(const rhi::RenderFramebufferDesc &desc) override {
        // Colour attachments are only counted, while the depth attachment is logged by address, 0
        // for none.
        log.add("RenderDevice::createFramebuffer",
                {desc.colorAttachmentsCount, ptr(desc.depthAttachment), desc.depthAttachmentReadOnly});
        return std::make_unique<RecordingFramebuffer>();
    }
    std::unique_ptr<rhi::RenderQueryPool> createQueryPool(uint32_t count) override {
        log.add("RenderDevice::createQueryPool", {count});
        return std::make_unique<RecordingQueryPool>(count);
    }
    void setBottomLevelASBuildInfo(rhi::RenderBottomLevelASBuildInfo &, const rhi::RenderBottomLevelASMesh *, uint32_t meshCount,
                                   bool, bool) override {
        // The build information is left as the caller passed it, so sizes read from it afterwards
        // are the caller's own starting values. The same holds for the top level and the shader
        // binding table.
        log.add("RenderDevice::setBottomLevelASBuildInfo", {meshCount});
    }
    void setTopLevelASBuildInfo(rhi::RenderTopLevelASBuildInfo &, const rhi::RenderTopLevelASInstance *, uint32_t count, bool,
                                bool) override {
        log.add("RenderDevice::setTopLevelASBuildInfo", {count});
    }
    void setShaderBindingTableInfo(rhi::RenderShaderBindingTableInfo &, const rhi::RenderShaderBindingGroups &,
                                   const rhi::RenderPipeline *pipeline, rhi::RenderDescriptorSet **) override {
        log.add("RenderDevice::setShaderBindingTableInfo", {ptr(pipeline)});
    }
    // This and the getters below add nothing to the log, so asking for them does not disturb a
    // test that compares whole sequences of calls.
    const rhi::RenderDeviceCapabilities &getCapabilities() const override { return capabilities; }
    const rhi::RenderDeviceDescription &getDescription() const override { return description; }
    rhi::RenderSampleCounts getSampleCountsSupported(rhi::RenderFormat) const override { return sampleCounts; }
    bool queryReservedA() const override { return false; }
    bool queryReservedB() const override { return false; }
};

// An interface of SPIR-V devices that the test makes (none by default).
struct RecordingInterface : rhi::RenderInterface {
    // Called anew for each createDevice. The caller then owns the device and its log with it, so a
    // test that wants the log should keep a plain pointer from here and read it while the device
    // lives.
    std::function<std::unique_ptr<rhi::RenderDevice>()> makeDevice;
    // Empty unless the test fills it; createDevice does not check its argument against it.
    std::vector<std::string> names;
    rhi::RenderInterfaceCapabilities capabilities;

    // Only the shader format is chosen here; a test may change it, or the other capabilities,
    // before handing the interface on.
    RecordingInterface() { capabilities.shaderFormat = rhi::RenderShaderFormat::SPIRV; }
    std::unique_ptr<rhi::RenderDevice> createDevice(const std::string &) override {
        // The name asked for is ignored. With no function set, the result is null, which lets a
        // test take the path where no device is found.
        return makeDevice ? makeDevice() : nullptr;
    }
    const std::vector<std::string> &getDeviceNames() const override { return names; }
    const rhi::RenderInterfaceCapabilities &getCapabilities() const override { return capabilities; }
};

}  // namespace rhi_test
