// One lavapipe device, shader library and raster shader cache (with its
// ubershader set) for a whole test program, since pipeline creation on
// lavapipe is slow; each test draws into a small target and reads it back.
#pragma once

#include <array>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "dlr/frame/frame_records.h"
#include "dlr/gpu_core/render_worker.h"
#include "dlr/gpu_core/texture_desc.h"
#include "dlr/gpu_core/multisampling.h"
#include "dlr/gpu_core/raster_descriptor_sets.h"
#include "dlr/gpu_core/raster_shader_cache.h"
#include "dlr/gpu_core/shader_library.h"
#include "vulkan_test_env.h"

namespace raster_test {

using Layout = rhi::RenderTextureLayout;

using DLR::FrameParams;
using DLR::FramebufferParams;
using DLR::RenderIndices;

// draw() splits these fields into three tightly packed streams with strides of 16, 8 and 16 bytes.
// Changing the size of a field here means changing the copy loop and the input slots there.
struct Vertex {
    float position[4];
    float texcoord[2];
    float color[4];
};

// Everything one draw reads.
struct Draw {
    // Plays two parts: draw() uploads it as the parameters the shader reads, and uberPipeline() or
    // specialized() derive a pipeline from it. Use the same description for both, or the pipeline
    // state and the shader's parameters disagree.
    DLR::ShaderDescription description;
    DLR::RDPParams rdp;
    // May stay empty, as may gpuTiles: draw() then uploads a single value-initialized record, so
    // there is still a buffer to bind.
    std::vector<DLR::RDPTile> tiles;
    std::vector<DLR::GPUTile> gpuTiles;
    RenderIndices indices;
    FrameParams frame;
    // Six vertices: two triangles.
    std::vector<Vertex> vertices;
    // RGBA8 texels of 1 x 1 textures in slots 0, 1, ...
    std::vector<uint32_t> textureTexels;
    // Texture memory in slot 0 of set 2.
    std::vector<uint8_t> tmem;
    // The draw's render index; the index records hold four copies.
    uint32_t renderIndex = 0;
    // Fills the texture bound as gBackgroundDepth. The depth attachment is separate and is cleared
    // to 1.0 whatever this value is.
    float backgroundDepth = 1.0f;
    uint32_t clearColor = 0xFFFFFFFFu;  // RGBA8 as stored (r in the low byte)
};

constexpr uint32_t Size = 4;

// A quad over the whole target in native pixels at depth z, or in clip space
// for rectangles; every vertex has the colour given but the last, which has
// lastColor (the same unless given).
inline std::vector<Vertex> quad(float z, bool rect, std::array<float, 4> color = {1, 1, 1, 1},
                                std::optional<std::array<float, 4>> lastColorGiven = std::nullopt) {
    // The last vertex belongs to the second triangle alone. A different lastColor therefore leaves
    // the first triangle in one flat colour and makes the second one vary.
    const std::array<float, 4> lastColor = lastColorGiven.value_or(color);
    // Rectangles span -1 to 1 in clip space; other quads span 0 to 4, which matches the resolution
    // draw() puts in FramebufferParams.
    const float lo = rect ? -1.0f : 0.0f, hi = rect ? 1.0f : float(Size);
    auto v = [&](float x, float y, std::array<float, 4> c) {
        return Vertex{{x, y, z, 1.0f}, {0.0f, 0.0f}, {c[0], c[1], c[2], c[3]}};
    };
    // The triangles share the diagonal from (hi, lo) to (lo, hi), so these two corners appear
    // twice and together the triangles cover the square once.
    return {v(lo, lo, color), v(hi, lo, color), v(lo, hi, color), v(hi, lo, color), v(hi, hi, color),
            v(lo, hi, lastColor)};
}

// Tests derive from this fixture to reuse the expensive objects in Shared, while targets, buffers
// and descriptor sets are made anew for each draw. Validation messages are collected at each stage
// of a test's life and turned into failures, so a draw with the right texels still fails if it
// broke a Vulkan rule.
class RasterTest : public ::testing::Test {
protected:
    // Members are destroyed in reverse order, so the order here is the ownership order: modules,
    // cache, library and worker go before the device, and the device goes before the interface
    // that made it. Put new device objects below the device.
    struct Shared {
        std::unique_ptr<rhi::RenderInterface> renderInterface;
        std::unique_ptr<rhi::RenderDevice> device;
        std::unique_ptr<DLR::RenderWorker> worker;
        std::unique_ptr<DLR::ShaderLibrary> library;
        std::unique_ptr<DLR::RasterShaderCache> cache;
        std::unique_ptr<DLR::RasterSpecializationModules> modules;
        // What validation reported while the set-up made the ubershader set.
        std::vector<std::string> setupMessages;
    };
    // Set just between SetUpTestSuite() and TearDownTestSuite(). Being static inline, it is a
    // single pointer for the program even when several test sources include this header.
    static inline Shared *shared = nullptr;

    static void SetUpTestSuite() {
        rhi_test::selectLavapipe();
        shared = new Shared();
        shared->renderInterface = rhi::createVulkanInterface();
        // An early return leaves the device null but shared itself set, so SetUp() can still look
        // into it and report the failure for each test.
        if (shared->renderInterface == nullptr) {
            return;
        }
        shared->device = shared->renderInterface->createDevice("");
        if (shared->device == nullptr) {
            return;
        }
        rhi::RenderDevice *device = shared->device.get();
        shared->worker = std::make_unique<DLR::RenderWorker>(device, "Test", rhi::RenderCommandListType::DIRECT);
        shared->library = std::make_unique<DLR::ShaderLibrary>(false, false);
        shared->library->setupCommonShaders(shared->renderInterface.get(), device);
        shared->cache = std::make_unique<DLR::RasterShaderCache>(1, 4);
        // One sample, matching the single-sampled targets in draw() and the multisampling that
        // specialized() compiles with.
        shared->cache->setup(device, rhi::RenderShaderFormat::SPIRV, *shared->library, DLR::createMultisampling(1, false));
        // uberPipeline() fetches pipelines without waiting, so their creation has to be finished
        // here. Waiting also brings messages from that work into setupMessages below.
        shared->cache->getUberShader()->waitForPipelineCreation();
        // Takes the same descriptorIndexing capability that sizes the texture arrays in draw(), so
        // modules and descriptor sets follow one setting.
        shared->modules =
            std::make_unique<DLR::RasterSpecializationModules>(device->getCapabilities().descriptorIndexing);
        // Kept apart from the messages of tests so that SetUp() can name their origin. The list is
        // read there but not emptied, so a set-up problem fails each test of the suite and not
        // just the first.
        shared->setupMessages = rhi_test::ValidationLog::get().take();
    }

    static void TearDownTestSuite() {
        // Destroying the objects comes before the log is read, so messages raised by their
        // destruction are reported too.
        delete shared;
        shared = nullptr;
        for (const std::string &message : rhi_test::ValidationLog::get().take()) {
            ADD_FAILURE() << "validation: " << message;
        }
    }

    void SetUp() override {
        // A fatal failure in SetUp() makes gtest skip the test body, so tests can use device() and
        // the other helpers without a null check.
        ASSERT_NE(shared->device, nullptr) << "no Vulkan device on lavapipe";
        for (const std::string &message : shared->setupMessages) {
            ADD_FAILURE() << "validation during set-up: " << message;
        }
        // The cache's background threads may report after the test that
        // started their work has ended: such a message fails this test.
        for (const std::string &message : rhi_test::ValidationLog::get().take()) {
            ADD_FAILURE() << "validation (arrived after the previous test ended): " << message;
        }
    }

    void TearDown() override {
        // The test body's local objects are already destroyed at this point, so messages about
        // their release count as well. A derived fixture with its own TearDown() has to call this
        // one to keep the check.
        for (const std::string &message : rhi_test::ValidationLog::get().take()) {
            ADD_FAILURE() << "validation: " << message;
        }
    }

    rhi::RenderDevice *device() const { return shared->device.get(); }
    DLR::RasterShaderUber *uber() const { return shared->cache->getUberShader(); }

    // The ubershader pipeline a description draws with.
    rhi::RenderPipeline *uberPipeline(const DLR::ShaderDescription &d) const {
        // Three flags of the request select the pipeline: depth test, depth write and coverage
        // add. Descriptions that differ in other ways get the same pipeline, and their differences
        // reach the shader through the parameter buffer that draw() fills.
        DLR::RasterPipelineRequest request;
        DLR::fillRasterPipelineRequest(d, request);
        return uber()->getPipeline(request.depthTest, request.depthWrite, request.coverageAdd);
    }

    std::unique_ptr<DLR::RasterShader> specialized(const DLR::ShaderDescription &d) const {
        // Compiled against the ubershader's pipeline layout, so draw() can bind one layout and the
        // same four descriptor sets for either kind of pipeline. The caller owns the shader
        // returned.
        return DLR::RasterShader::compile(device(), d, uber()->pipelineLayout.get(), rhi::RenderShaderFormat::SPIRV,
                                          DLR::createMultisampling(1, false), shared->modules.get());
    }

    std::unique_ptr<rhi::RenderBuffer> buffer(const void *data, uint64_t size, rhi::RenderBufferFlags flags) {
        rhi::RenderBufferDesc desc;
        desc.size = size;
        // The upload heap lets the CPU map the buffer and write it directly, with no staging copy.
        // The source needs to hold size bytes and may go away after the call, but the buffer has
        // to live until the GPU work that reads it is done.
        desc.heapType = rhi::RenderHeapType::UPLOAD;
        desc.flags = flags;
        auto result = device()->createBuffer(desc);
        std::memcpy(result->map(), data, size);
        result->unmap();
        return result;
    }

    // A constant buffer of 256 bytes, the value's bytes first.
    template <typename T> std::unique_ptr<rhi::RenderBuffer> constants(const T &value) {
        // Bytes after the value are zero. A type larger than 256 bytes is refused at compile time
        // rather than cut off.
        std::array<uint8_t, 256> bytes{};
        static_assert(sizeof(T) <= sizeof(bytes));
        std::memcpy(bytes.data(), &value, sizeof(T));
        return buffer(bytes.data(), bytes.size(), rhi::RenderBufferFlag::CONSTANT);
    }

    std::unique_ptr<rhi::RenderTexture> texture(rhi::RenderTextureDimension dimension, uint32_t width, uint32_t height,
                                                rhi::RenderFormat format, rhi::RenderTextureFlags flags) {
        rhi::RenderTextureDesc desc = DLR::texture2DDesc(width, height, format, flags);
        // The description starts as a 2D one and just its dimension is replaced, which is how
        // draw() gets the 4096 x 1 texture for texture memory from the same helper.
        desc.dimension = dimension;
        return device()->createTexture(desc);
    }

    void upload(rhi::RenderTexture *target, rhi::RenderFormat format, const void *data, uint32_t texelBytes,
                uint32_t width, uint32_t height) {
        // Declared before the execution, so it is destroyed after it and outlives the copy. The
        // rows are tightly packed: a 4 x 4 R32_FLOAT image takes 4 * 4 * 4 = 64 bytes. The cast
        // comes first so that the whole product is computed in 64 bits.
        auto staging = buffer(data, uint64_t(width) * height * texelBytes, rhi::RenderBufferFlag::NONE);
        DLR::RenderWorkerExecution execution(shared->worker.get());
        rhi::RenderCommandList *list = shared->worker->commandList.get();
        // The texture is left in COPY_DEST when this function ends. Before a shader samples it the
        // caller has to move it to SHADER_READ, which draw() does for all its textures in one
        // barrier call.
        rhi::RenderTextureBarrier barrier(target, Layout::COPY_DEST);
        list->barriers(rhi::RenderBarrierStage::COPY, nullptr, 0, &barrier, 1);
        rhi::RenderTextureCopyLocation dst, src;
        dst.texture = target;
        dst.type = rhi::RenderTextureCopyType::SUBRESOURCE;
        src.buffer = staging.get();
        src.type = rhi::RenderTextureCopyType::PLACED_FOOTPRINT;
        src.placedFootprint.format = format;
        src.placedFootprint.width = width;
        src.placedFootprint.height = height;
        src.placedFootprint.depth = 1;
        // The row width is in texels and equals the width because the staging data has no padding
        // between rows.
        src.placedFootprint.rowWidth = width;
        list->copyTextureRegion(dst, src);
    }

    // Draws the quad with the pipeline (the ubershader's when none is given)
    // into a cleared Size x Size RGBA8 target and returns its texels.
    std::vector<uint32_t> draw(const Draw &d, rhi::RenderPipeline *pipeline,
                               const std::vector<std::pair<rhi::RenderPipeline *, uint32_t>> &extra = {}) {
        using Kind = rhi::RenderBufferFlag::Bits;
        rhi::RenderDevice *dev = device();
        auto color = texture(rhi::RenderTextureDimension::TEXTURE_2D, Size, Size, rhi::RenderFormat::R8G8B8A8_UNORM,
                             rhi::RenderTextureFlag::RENDER_TARGET);
        auto depth = texture(rhi::RenderTextureDimension::TEXTURE_2D, Size, Size, rhi::RenderFormat::D32_FLOAT,
                             rhi::RenderTextureFlag::DEPTH_TARGET);
        const rhi::RenderTexture *colors[] = {color.get()};
        rhi::RenderFramebufferDesc framebufferDesc;
        framebufferDesc.colorAttachments = colors;
        framebufferDesc.colorAttachmentsCount = 1;
        framebufferDesc.depthAttachment = depth.get();
        auto framebuffer = dev->createFramebuffer(framebufferDesc);

        // Set 0.
        const rhi::RenderDeviceCapabilities &caps = dev->getCapabilities();
        // The ray tracing flag decides whether binding 26 exists and so shifts the indices after
        // it. It has to be the device's own capability for the set to fit the layout in use.
        DLR::RasterCommonDescriptorSet common(*shared->library, caps.raytracing, dev);
        auto frame = constants(d.frame);
        auto rdp = buffer(&d.rdp, sizeof(d.rdp), Kind::STORAGE);
        std::vector<DLR::RDPTile> tiles = d.tiles;
        std::vector<DLR::GPUTile> gpuTiles = d.gpuTiles;
        // An empty vector would ask for a buffer of zero bytes, so at least one record is kept.
        // The resize works on copies because the draw is const.
        tiles.resize(std::max<size_t>(tiles.size(), 1));
        gpuTiles.resize(std::max<size_t>(gpuTiles.size(), 1));
        auto tileBuffer = buffer(tiles.data(), tiles.size() * sizeof(DLR::RDPTile), Kind::STORAGE);
        auto gpuTileBuffer = buffer(gpuTiles.data(), gpuTiles.size() * sizeof(DLR::GPUTile), Kind::STORAGE);
        // With four equal records, a render index from 0 to 3, in the draw or in an extra pass,
        // reads the same indices.
        const RenderIndices indexRecords[4] = {d.indices, d.indices, d.indices, d.indices};
        auto indices = buffer(indexRecords, sizeof(indexRecords), Kind::STORAGE);
        auto params = buffer(&d.description, sizeof(d.description), Kind::STORAGE);
        // The record sizes are written out here instead of taken from sizeof, so a change to the
        // layout of one of these records has to be repeated in its view.
        const rhi::RenderBufferStructuredView rdpView{128, 0}, tileView{64, 0}, gpuTileView{52, 0},
            indicesView{20, 0}, paramsView{20, 0};
        common.setBuffer(common.FrParams, frame.get(), sizeof(FrameParams), nullptr);
        common.setBuffer(common.instanceRDPParams, rdp.get(), &rdpView);
        common.setBuffer(common.RDPTiles, tileBuffer.get(), &tileView);
        common.setBuffer(common.GPUTiles, gpuTileBuffer.get(), &gpuTileView);
        common.setBuffer(common.instanceRenderIndices, indices.get(), &indicesView);
        common.setBuffer(common.DynamicRenderParams, params.get(), &paramsView);

        // Sets 1 and 2: every slot written, the unused ones with a dummy.
        const uint32_t bound = DLR::textureArrayUpperBound(caps);
        // Both arrays use the same bound, 8192 with descriptor indexing and 32 without, and the
        // same boundless flag.
        DLR::TextureArrayDescriptorSet textures(dev, bound, caps.descriptorIndexing);
        DLR::TextureArrayDescriptorSet tmemSet(dev, bound, caps.descriptorIndexing);
        std::vector<std::unique_ptr<rhi::RenderTexture>> owned;
        std::vector<rhi::RenderTextureBarrier> reads;
        const uint32_t black = 0xFF000000u;
        // Runs at least once, so a draw without texels still gets one opaque black texture, and
        // the fallback to owned[0] below has something to use.
        for (uint32_t slot = 0; slot < std::max<size_t>(d.textureTexels.size(), 1); slot++) {
            const uint32_t texel = slot < d.textureTexels.size() ? d.textureTexels[slot] : black;
            owned.push_back(texture(rhi::RenderTextureDimension::TEXTURE_2D, 1, 1, rhi::RenderFormat::R8G8B8A8_UNORM,
                                    rhi::RenderTextureFlag::NONE));
            upload(owned.back().get(), rhi::RenderFormat::R8G8B8A8_UNORM, &texel, 4, 1, 1);
            // Growing owned moves the unique pointers but not the textures they point to, so the
            // raw pointers stored here stay valid.
            reads.push_back({owned.back().get(), Layout::SHADER_READ});
        }
        // Taken before the texture memory joins the same vector; otherwise the slot loop below
        // would count it as one of the colour textures.
        const size_t textureCount = owned.size();
        std::vector<uint8_t> memory = d.tmem;
        // Shorter contents are padded with zeros and longer ones are cut, so the upload below can
        // read exactly 4096 bytes.
        memory.resize(4096, 0);
        owned.push_back(texture(rhi::RenderTextureDimension::TEXTURE_1D, 4096, 1, rhi::RenderFormat::R8_UINT,
                                rhi::RenderTextureFlag::NONE));
        rhi::RenderTexture *tmem = owned.back().get();
        upload(tmem, rhi::RenderFormat::R8_UINT, memory.data(), 1, 4096, 1);
        reads.push_back({tmem, Layout::SHADER_READ});
        // Stops at the smaller of the bound and SmallArraySize, so a boundless array does not need
        // thousands of writes. With two textures, slots 0 and 1 get their own and slot 2 onwards
        // repeats slot 0. The texture memory goes into each slot written.
        for (uint32_t slot = 0; slot < bound && slot < DLR::TextureArrayDescriptorSet::SmallArraySize; slot++) {
            rhi::RenderTexture *t = owned[slot < textureCount ? slot : 0].get();
            textures.setTexture(textures.gTextures + slot, t, Layout::SHADER_READ);
            tmemSet.setTexture(tmemSet.gTextures + slot, tmem, Layout::SHADER_READ);
        }

        // Set 3.
        DLR::RasterFramebufferDescriptorSet framebufferSet(dev);
        FramebufferParams fb;
        fb.resolution[0] = fb.resolution[1] = float(Size);
        auto fbParams = constants(fb);
        framebufferSet.setBuffer(framebufferSet.FbParams, fbParams.get(), sizeof(fb), nullptr);
        auto background = texture(rhi::RenderTextureDimension::TEXTURE_2D, Size, Size, rhi::RenderFormat::R32_FLOAT,
                                  rhi::RenderTextureFlag::NONE);
        const std::vector<float> depths(Size * Size, d.backgroundDepth);
        upload(background.get(), rhi::RenderFormat::R32_FLOAT, depths.data(), 4, Size, Size);
        reads.push_back({background.get(), Layout::SHADER_READ});
        framebufferSet.setTexture(framebufferSet.gBackgroundDepth, background.get(), Layout::SHADER_READ);

        // Vertex streams.
        std::vector<float> positions, texcoords, colorsData;
        // Splits the interleaved vertices into one array per attribute. Six vertices give 24
        // position floats, 12 texture coordinate floats and 24 colour floats.
        for (const Vertex &v : d.vertices) {
            positions.insert(positions.end(), v.position, v.position + 4);
            texcoords.insert(texcoords.end(), v.texcoord, v.texcoord + 2);
            colorsData.insert(colorsData.end(), v.color, v.color + 4);
        }
        auto posBuffer = buffer(positions.data(), positions.size() * 4, Kind::VERTEX);
        auto tcBuffer = buffer(texcoords.data(), texcoords.size() * 4, Kind::VERTEX);
        auto colBuffer = buffer(colorsData.data(), colorsData.size() * 4, Kind::VERTEX);
        const rhi::RenderVertexBufferView views[3] = {{posBuffer.get(), uint32_t(positions.size() * 4)},
                                                      {tcBuffer.get(), uint32_t(texcoords.size() * 4)},
                                                      {colBuffer.get(), uint32_t(colorsData.size() * 4)}};
        // The strides are the float counts times four bytes: 4 * 4 = 16, 2 * 4 = 8 and 4 * 4 = 16.
        // The slots stand in the same order as the views above.
        const rhi::RenderInputSlot slots[3] = {{0, 16, rhi::RenderInputSlotClassification::PER_VERTEX_DATA},
                                               {1, 8, rhi::RenderInputSlotClassification::PER_VERTEX_DATA},
                                               {2, 16, rhi::RenderInputSlotClassification::PER_VERTEX_DATA}};
        {
            // The inner scope matters: the execution has to end before readColor() starts another
            // one on the same worker. Everything the list refers to is declared outside the scope
            // and so outlives it.
            DLR::RenderWorkerExecution execution(shared->worker.get());
            rhi::RenderCommandList *list = shared->worker->commandList.get();
            reads.push_back({color.get(), Layout::COLOR_WRITE});
            reads.push_back({depth.get(), Layout::DEPTH_WRITE});
            // One call takes the sampled textures from COPY_DEST to SHADER_READ and the two
            // targets to their write layouts. It has to come before the clears and the draws.
            list->barriers(rhi::RenderBarrierStage::GRAPHICS, nullptr, 0, reads.data(), uint32_t(reads.size()));
            list->setFramebuffer(framebuffer.get());
            const uint32_t c = d.clearColor;
            // Unpacks the bytes from the low end up: 0xFF000080 becomes red 128 / 255, green 0,
            // blue 0 and alpha 1. The UNORM target stores that red as 128 again, so an untouched
            // pixel reads back as clearColor.
            list->clearColor(0, rhi::RenderColor{(c & 0xFF) / 255.0f, ((c >> 8) & 0xFF) / 255.0f,
                                                 ((c >> 16) & 0xFF) / 255.0f, (c >> 24) / 255.0f});
            list->clearDepth(true, false, 1.0f, 0);
            list->setGraphicsPipelineLayout(uber()->pipelineLayout.get());
            list->setGraphicsDescriptorSet(common.get(), 0);
            list->setGraphicsDescriptorSet(textures.get(), 1);
            list->setGraphicsDescriptorSet(tmemSet.get(), 2);
            list->setGraphicsDescriptorSet(framebufferSet.get(), 3);
            const rhi::RenderViewport viewport{0.0f, 0.0f, float(Size), float(Size), 0.0f, 1.0f};
            const rhi::RenderRect scissor{0, 0, int32_t(Size), int32_t(Size)};
            list->setViewports(&viewport, 1);
            list->setScissors(&scissor, 1);
            list->setVertexBuffers(0, views, 3, slots);
            // The extra passes run after the main one in the order given. There is no clear
            // between them, so a later pass meets the colour and depth left by earlier ones. Just
            // the pipeline and the render index change; vertices and descriptor sets are shared.
            std::vector<std::pair<rhi::RenderPipeline *, uint32_t>> passes = {{pipeline, d.renderIndex}};
            passes.insert(passes.end(), extra.begin(), extra.end());
            for (const auto &[p, renderIndex] : passes) {
                DLR::RasterParams rasterParams;
                rasterParams.renderIndex = renderIndex;
                list->setPipeline(p);
                list->setGraphicsPushConstants(0, &rasterParams);
                list->drawInstanced(uint32_t(d.vertices.size()), 1, 0, 0);
            }
        }
        return readColor(color.get());
    }

    std::vector<uint32_t> readColor(rhi::RenderTexture *color) {
        rhi::RenderBufferDesc desc;
        desc.size = Size * Size * 4;
        desc.heapType = rhi::RenderHeapType::READBACK;
        auto readback = device()->createBuffer(desc);
        {
            DLR::RenderWorkerExecution execution(shared->worker.get());
            rhi::RenderCommandList *list = shared->worker->commandList.get();
            // Expects the target after drawing and leaves it in COPY_SOURCE, so drawing into it
            // again would need another barrier.
            rhi::RenderTextureBarrier barrier(color, Layout::COPY_SOURCE);
            list->barriers(rhi::RenderBarrierStage::COPY, nullptr, 0, &barrier, 1);
            rhi::RenderTextureCopyLocation dst, src;
            src.texture = color;
            src.type = rhi::RenderTextureCopyType::SUBRESOURCE;
            dst.buffer = readback.get();
            dst.type = rhi::RenderTextureCopyType::PLACED_FOOTPRINT;
            dst.placedFootprint.format = rhi::RenderFormat::R8G8B8A8_UNORM;
            dst.placedFootprint.width = Size;
            dst.placedFootprint.height = Size;
            dst.placedFootprint.depth = 1;
            dst.placedFootprint.rowWidth = Size;
            list->copyTextureRegion(dst, src);
        }
        std::vector<uint32_t> texels(Size * Size);
        // The mapping is read after the execution's scope has closed, when the copy is complete.
        // Rows are packed, so pixel (x, y) is at y * Size + x: pixel (1, 2) is texel 9.
        std::memcpy(texels.data(), readback->map(), texels.size() * 4);
        readback->unmap();
        return texels;
    }
};

// Channels of an RGBA8 texel as read back (red in the low byte).
inline std::array<int, 4> channels(uint32_t texel) {
    // For example, 0xFF804020 gives 32, 64, 128 and 255. Plain ints let a test subtract channels
    // without wrapping around and make gtest print them as numbers.
    return {int(texel & 0xFF), int((texel >> 8) & 0xFF), int((texel >> 16) & 0xFF), int(texel >> 24)};
}

}  // namespace raster_test
