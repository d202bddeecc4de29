// A display list the test writes, interpreted into a workload on the real
// guest-memory window and drawn by the transform passes, the framebuffer
// renderer and its recording into render targets on lavapipe with the
// validation layer, then read back into guest memory.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <thread>
#include <utility>

#include "flat_scene.h"
#include "dlr/display_lists/interpreter.h"
#include "dlr/frame/draw_data_uploads.h"
#include "dlr/framebuffers/framebuffer_storage.h"
#include "dlr/framebuffers/render_target.h"
#include "dlr/framebuffers/render_target_manager.h"
#include "dlr/gpu_core/texture_desc.h"
#include "dlr/rendering/framebuffer_renderer.h"
#include "dlr/gpu_core/multisampling.h"
#include "state_fixture.h"
#include "vulkan_test_env.h"

namespace {

using dlr_test::ListWriter;
namespace f3dex2 = dlr_test::f3dex2;

using namespace dlr_test::flat_scene;
constexpr uint32_t ListAddress = 0x40000;
// The areas must not overlap. A 16-bit image of 320 x 240 takes 0x25800 bytes, and the readback at
// scale 2 takes 0x96000, so it ends at 0x396000.
constexpr uint32_t ColorImage = 0x100000, DepthImage = 0x200000, ReadbackArea = 0x300000;
constexpr uint32_t Width = 320, Height = 240;
// The word holds the same 16-bit pixel twice, which is why the tests compare single pixels with
// its lower half.
constexpr uint32_t FillWord = 0xF801F801u;  // red, coverage set
// Five bits each of red, green and blue stand above one lowest bit, which is set in all four
// values. Background is therefore black with that bit set, not zero.
constexpr uint16_t Green = 0x07C1, Blue = 0x003F, Yellow = 0xFFC1, Background = 0x0001;
// The hash the texture of the textured triangle is cached under.
constexpr uint64_t TextureHash = 0x5EED;

// One device, shader library and raster shader cache for the program:
// pipeline creation on lavapipe is slow.
struct Shared {
    // Members are destroyed in reverse order, so the cache, the library and the workers go before
    // the device, and the device before its interface. Keep this order when adding a member that
    // uses the device.
    std::unique_ptr<rhi::RenderInterface> renderInterface;
    std::unique_ptr<rhi::RenderDevice> device;
    std::unique_ptr<DLR::RenderWorker> worker;
    std::unique_ptr<DLR::RenderWorker> copyWorker;
    std::unique_ptr<DLR::ShaderLibrary> library;
    std::unique_ptr<DLR::RasterShaderCache> cache;
    // Messages logged while the shared objects were built. They are kept here because SetUp
    // empties the log, and each test then reports them as its own failures.
    std::vector<std::string> setupMessages;
};
// A plain pointer, so that TearDownTestSuite decides when the Vulkan objects are destroyed, rather
// than leaving it to the destruction of globals at program exit.
Shared *shared = nullptr;

class FramebufferPixelsTest : public dlr_test::StateFixture {
protected:
    std::unique_ptr<DLR::Interpreter> interpreter;

    static void SetUpTestSuite() {
        rhi_test::selectLavapipe();
        shared = new Shared();
        shared->renderInterface = rhi::createVulkanInterface();
        // Returning early leaves `device` null while `shared` itself is set. SetUp relies on this
        // to fail with a readable message instead of dereferencing a null pointer.
        if (shared->renderInterface == nullptr) {
            return;
        }
        shared->device = shared->renderInterface->createDevice("");
        if (shared->device == nullptr) {
            return;
        }
        rhi::RenderDevice *device = shared->device.get();
        shared->worker = std::make_unique<DLR::RenderWorker>(device, "Test", rhi::RenderCommandListType::DIRECT);
        shared->copyWorker = std::make_unique<DLR::RenderWorker>(device, "Copy", rhi::RenderCommandListType::COPY);
        shared->library = std::make_unique<DLR::ShaderLibrary>(false, false);
        shared->library->setupCommonShaders(shared->renderInterface.get(), device);
        shared->library->setupMultisamplingShaders(shared->renderInterface.get(), device, rhi::RenderMultisampling());
        shared->cache = std::make_unique<DLR::RasterShaderCache>(2, 4);
        shared->cache->setup(device, rhi::RenderShaderFormat::SPIRV, *shared->library, DLR::createMultisampling(1, false));
        // Waiting here puts the messages of pipeline creation into the log before it is taken
        // below, and the first test starts with the ubershader's pipelines already built.
        shared->cache->getUberShader()->waitForPipelineCreation();
        shared->setupMessages = rhi_test::ValidationLog::get().take();
    }

    static void TearDownTestSuite() {
        // The objects are deleted before the log is read, so messages raised by their destruction
        // are reported too.
        delete shared;
        shared = nullptr;
        for (const std::string &message : rhi_test::ValidationLog::get().take()) {
            ADD_FAILURE() << "validation: " << message;
        }
    }

    void SetUp() override {
        StateFixture::SetUp();
        // A fatal failure in SetUp makes GoogleTest skip the test body but still run TearDown,
        // which therefore touches only the log and not the interpreter.
        ASSERT_NE(shared->device, nullptr) << "no Vulkan device on lavapipe";
        for (const std::string &message : shared->setupMessages) {
            ADD_FAILURE() << "validation during set-up: " << message;
        }
        // Drops what is left in the log, so that TearDown blames this test only for messages
        // raised after this point.
        rhi_test::ValidationLog::get().take();
        interpreter = setUp(memory.rdram());
        interpreter->setState(&state);
    }

    void TearDown() override {
        // This is where validation is checked for the tests of this fixture: any message logged
        // during the body becomes a failure, although the bodies do not mention it.
        for (const std::string &message : rhi_test::ValidationLog::get().take()) {
            ADD_FAILURE() << "validation: " << message;
        }
    }

    void writeVertex(uint32_t index, int16_t x, int16_t y, const uint8_t (&rgba)[4]) {
        // The qualified name is needed, because inside the class the plain name finds this member,
        // which takes no memory pointer.
        dlr_test::flat_scene::writeVertex(memory.rdram(), index, x, y, rgba);
    }

    // The fill rectangle (200, 20)-(300, 100), a green triangle over the top
    // left quarter's upper half and a blue one in the bottom right quarter,
    // both with one colour on every vertex, and one in the bottom left
    // quarter sampling a 4 x 4 texture of tile 0.
    void runDisplayList() {
        // Positions run from -1 to 1 with y upwards. Vertices 0 to 2 thus land on pixels (0, 0),
        // (160, 0) and (0, 120), and vertices 3 to 5 on (160, 240), (320, 240) and (320, 120).
        const uint8_t green[4] = {0, 255, 0, 255}, blue[4] = {0, 0, 255, 255};
        writeVertex(0, -1, 1, green);
        writeVertex(1, 0, 1, green);
        writeVertex(2, -1, 0, green);
        writeVertex(3, 0, -1, blue);
        writeVertex(4, 1, -1, blue);
        writeVertex(5, 1, 0, blue);
        // The vertices of the textured triangle are blue on purpose: a yellow pixel there can only
        // come from the texture, and a blue one would show that the vertex colour was used.
        writeVertex(6, -1, 0, blue);
        writeVertex(7, 0, -1, blue);
        writeVertex(8, -1, -1, blue);
        // These two words make the combiner put out the texel alone. They are sent after the first
        // two triangles, which keep the vertex colour.
        const uint32_t texelCombine0 = 0xFC000000u | 15u << 20 | 31u << 15 | 7u << 12 | 7u << 9 | 15u << 5 | 31u;
        const uint32_t texelCombine1 = 15u << 28 | 15u << 24 | 7u << 21 | 7u << 18 | 1u << 15 | 7u << 12 | 1u << 9 |
                                       1u << 6 | 7u << 3 | 1u;
        ListWriter writer{memory.rdram(), ListAddress};
        // The scissor and the fill rectangle are given in quarter pixels, hence the factors of 4.
        // In the fill cycle the lower right corner is included, so 299 and 99 are the last pixels
        // filled and the rectangle ends at (300, 100).
        writer.cmd(dlr_test::imageW0(0xFF, 0, 2, Width), ColorImage)
            .cmd(0xFE000000, DepthImage)
            .cmd(0xED000000, (Width * 4) << 12 | (Height * 4))
            .cmd(0xE3000A01, 3u << 20)  // fill cycle
            .cmd(0xF7000000, FillWord)
            .cmd(0xF6000000 | (299u * 4) << 12 | (99u * 4), (200u * 4) << 12 | (20u * 4));
        openScene(writer, 9)
            .cmd(f3dex2::tri1(0, 1, 2))
            .cmd(f3dex2::tri1(3, 4, 5))
            // Tile 0: RGBA16, one 8-byte line, clamped, (0, 0)-(3, 3).
            .cmd(0xF5000000u | 0u << 21 | 2u << 19 | 1u << 9, 0u << 24 | 2u << 18 | 2u << 8)
            .cmd(0xF2000000u, 0u << 24 | 12u << 12 | 12u)
            .cmd(0xD7000002u, 0xFFFFFFFFu)
            .cmd(texelCombine0, texelCombine1)
            .cmd(f3dex2::tri1(6, 7, 8))
            .cmd(f3dex2::EndDisplayList);
        // The state is reset and the microcode loaded before the list is interpreted, and the
        // flush follows it. After that the workload can be read by fillCallRecords and draw.
        state.rsp->reset();
        interpreter->loadMicrocode(F3DEX2Text, F3DEX2Data, true);
        interpreter->processDisplayLists(ListAddress, reinterpret_cast<DLR::DisplayList *>(memory.rdram() + ListAddress));
        state.flush();
    }

    // What the full synchronisation fills per call: the shader description
    // and the per-call arrays, the starts in the index and rectangle streams.
    void fillCallRecords() {
        // Must run between runDisplayList and draw: it sizes the two parameter arrays by the
        // number of draw calls and fills them by call.uid.
        DLR::Workload &w = workload();
        w.rdpParams.resize(w.drawCallCounter);
        w.renderParams.resize(w.drawCallCounter);
        // Indexed triangles and rectangles live in separate streams, so each has its own running
        // start. The green and blue triangles take indices 0 to 5, the textured one starts at 6,
        // and the fill advances only the rectangle stream.
        uint32_t faceStart = 0, rectStart = 0;
        for (uint32_t p = 0; p < std::max<uint32_t>(w.framebufferPairCount, 1); p++) {
            DLR::FramebufferPair &pair = w.framebufferPairs[p];
            for (uint32_t j = 0; j < pair.projectionCount; j++) {
                DLR::Projection &projection = pair.projections[j];
                for (uint32_t c = 0; c < projection.drawCallCount; c++) {
                    DLR::DrawCall &call = projection.drawCalls[c];
                    // The 64-bit combiner value is split into its lower and upper half, in that
                    // order.
                    call.renderParams = {uint32_t(call.colorCombiner), uint32_t(call.colorCombiner >> 32),
                                         call.otherMode.L, call.otherMode.H, 0};
                    if (!projection.usesIndexedTriangles()) {
                        call.renderParams.flags |= DLR::RenderFlags::rect;
                    }
                    if (call.tileCount > 0) {
                        call.renderParams.flags |= DLR::RenderFlags::usesTexel0;
                    }
                    // The texture-memory hash of each sampled tile.
                    for (uint32_t t = 0; t < call.tileCount; t++) {
                        // Every sampled tile gets the key under which addYellowTexture registers
                        // its texture. With another value the lookup for the tile would not find
                        // that texture.
                        w.drawTiles[call.tileIndex + t].tileCopyId = TextureHash;
                    }
                    w.rdpParams[call.uid] = call.rdpParams;
                    w.renderParams[call.uid] = call.renderParams;
                    if (projection.usesIndexedTriangles()) {
                        call.faceIndicesStart = faceStart;
                        faceStart += 3 * call.triangleCount;
                    } else {
                        call.rectVertexStart = rectStart;
                        rectStart += 3 * call.triangleCount;
                    }
                    call.syncMarker = 1;
                }
            }
        }
        // One GPU tile per draw tile, as setupGPUTiles is given both arrays with one count and
        // draw uploads the whole of gpuTiles.
        w.gpuTiles.resize(w.drawTiles.size());
    }

    struct Targets {
        DLR::RenderTarget color{ColorImage, 1, rhi::RenderMultisampling(), false};
        DLR::RenderTarget depth{DepthImage, 2, rhi::RenderMultisampling(), false};
    };

    // Draws the workload into fresh targets at the scale and returns the
    // colour target's 16-bit pixels as guest memory then holds them.
    std::vector<uint16_t> draw(uint32_t scale, bool ubershadersOnly, bool withColor = true) {
        rhi::RenderDevice *device = shared->device.get();
        DLR::RenderWorker *worker = shared->worker.get();
        const DLR::ShaderLibrary &library = *shared->library;
        DLR::Workload &w = workload();
        // The targets are new for each call, so no pixels of an earlier draw can be mistaken for a
        // result of this one.
        Targets targets;
        for (DLR::RenderTarget *target : {&targets.color, &targets.depth}) {
            target->resolutionScale = {float(scale), float(scale)};
            target->resize(worker, Width * scale, Height * scale);
        }
        DLR::RenderFramebufferManager framebuffers(device);
        DLR::RenderFramebufferKey key;
        key.depthTargetKey = DLR::RenderTargetKey(DepthImage, Width, 2, 2);
        // Without a colour target the key's colour part stays at its default and a null pointer is
        // passed along with it, so the framebuffer has depth alone.
        if (withColor) {
            key.colorTargetKey = DLR::RenderTargetKey(ColorImage, Width, 2, 1);
        }
        DLR::RenderFramebufferStorage &storage = framebuffers.get(key, withColor ? &targets.color : nullptr, &targets.depth);

        // These uploaders are declared outside the renderer's block because recordSetup receives
        // their addresses and waitForUploaders still needs them at the end.
        DLR::BufferUploader drawUploader(device), transformUploader(device), tileUploader(device);
        // The ranges are brought up to date first, since the uploads on the next line are built
        // from the workload.
        w.updateDataRanges();
        drawUploader.submit(worker, DLR::toBufferUploads(w.drawDataUploads(false), w.gpuBuffers));
        std::vector<DLR::BufferUpload> transforms(2);
        // Each transform is 64 bytes, a 4 x 4 matrix of floats.
        transforms[0] = {w.viewProjTransforms.data(), 0, w.viewProjTransforms.size(), 64, rhi::RenderBufferFlag::STORAGE,
                         {}, &w.gpuBuffer(DLR::Destination::ViewProjTransforms)};
        transforms[1] = {w.worldTransforms.data(), 0, w.worldTransforms.size(), 64, rhi::RenderBufferFlag::STORAGE,
                         {}, &w.gpuBuffer(DLR::Destination::WorldTransforms)};
        transformUploader.submit(worker, transforms);
        // The process buffers must exist before the vertex pass is prepared, as the pass is given
        // a pointer to them. It is prepared here but recorded only later, by recordSetup.
        w.ensureProcessBuffers(device);
        w.resetVertexProcessRanges();

        DLR::VertexTransformPass vertexPass(device);
        vertexPass.prepare({worker, &w, &w.gpuBuffers, &w.processBuffers, 0.0f, 1.0f});
        DLR::TextureCache textureCache(worker, shared->copyWorker.get(), 1, shared->library.get());
        // The texture has to be in the cache before the renderer copies the cache's state and
        // resolves the tiles below.
        addYellowTexture(textureCache);
        DLR::FramebufferManager framebufferManager;
        std::vector<uint16_t> pixels;
        {
            DLR::FramebufferRenderer renderer(worker, &library);
            renderer.startFrame(worker, false, 1.0f, rhi::RenderMultisampling());
            DLR::FramebufferRenderer::PairParams params;
            params.worker = worker;
            params.framebufferStorage = &storage;
            params.workload = &w;
            params.fbWidth = Width;
            params.targetWidth = Width * scale;
            params.targetHeight = Height * scale;
            params.rasterShaderCache = shared->cache.get();
            params.resolutionScale = {float(scale), float(scale), 1.0f, 1.0f};
            params.ubershadersOnly = ubershadersOnly;
            // Counts the entries made, which are not pair numbers: if pair 0 had no calls and pair
            // 1 had some, pair 1 would become entry 0. The recording loop therefore runs up to
            // `drawn`, not to framebufferPairCount.
            uint32_t drawn = 0;
            for (uint32_t p = 0; p < w.framebufferPairCount; p++) {
                if (w.framebufferPairs[p].drawCallCount > 0) {
                    params.pairIndex = p;
                    renderer.addFramebufferPair(params);
                    drawn++;
                }
            }
            renderer.copyTextureCacheState(textureCache);
            // Fills gpuTiles on the CPU, so it must come before tileUploader submits that array.
            renderer.setupGPUTiles(w.drawTiles.data(), uint32_t(w.drawTiles.size()), w.gpuTiles.data(),
                                   framebufferManager, textureCache, 1);
            tileUploader.submit(worker, {{w.gpuTiles.data(), 0, w.gpuTiles.size(), sizeof(DLR::GPUTile),
                                          rhi::RenderBufferFlag::STORAGE, {}, &w.gpuBuffer(DLR::Destination::GpuTiles)}});
            renderer.uploadBuffers(worker, w.gpuBuffers, w.processBuffers);
            // Copied because the renderer ends with this block. The pipeline pointers inside stay
            // valid, as the pipelines belong to the shared cache.
            lastInstances = renderer.instances;
            {
                DLR::RenderWorkerExecution execution(worker);
                // Both targets are cleared before any draw is recorded, which gives untouched
                // pixels the known Background value that the tests look for.
                targets.color.clearColorTarget(worker);
                targets.depth.clearDepthTarget(worker);
                renderer.recordSetup(worker, {&drawUploader, &transformUploader, &tileUploader}, &vertexPass, nullptr,
                                     w.processBuffers);
                for (uint32_t e = 0; e < drawn; e++) {
                    renderer.recordFramebuffer(worker, e);
                }
                renderer.waitForUploaders();
            }
            renderer.unlockTextureCache();
            renderer.advanceFrame(0);
        }
        w.markDataUploaded();

        // The whole target, one texel per guest pixel, into guest memory.
        DLR::FramebufferStorage readback;
        const uint32_t width = Width * scale, height = Height * scale;
        {
            // The copy is recorded and executed within this block. The readback buffer may be read
            // only after the block has ended.
            DLR::RenderWorkerExecution execution(worker);
            readback.copyToRAM(worker, withColor ? targets.color : targets.depth, width, 0, height, 2,
                               withColor ? 0 : 5, 0, 0, library);
        }
        std::vector<uint8_t> bytes(DLR::FramebufferStorage::imageBytes(width, height, 2));
        // EXPECT is used because ASSERT cannot be used in a function that returns a value. After a
        // failure the test goes on with whatever `bytes` holds.
        EXPECT_TRUE(readback.copyNextReadback(0, height, width, 2, bytes.data()));
        writeBytes(ReadbackArea, bytes.data(), bytes.size());
        pixels.resize(size_t(width) * height);
        for (size_t i = 0; i < pixels.size(); i++) {
            // The two 16-bit halves of each 32-bit word are swapped in guest memory, so pixel 0 is
            // read at offset 2 and pixel 1 at offset 0.
            std::memcpy(&pixels[i], memory.rdram() + ((ReadbackArea + 2 * i) ^ 2), 2);
        }
        return pixels;
    }

    // Replaced by each call of draw, so a test that draws twice must look at it before drawing
    // again.
    std::vector<DLR::FramebufferRenderer::RenderInstance> lastInstances;

    // What an upload of the tile's texture memory would have cached: a 4 x 4
    // yellow texture, ready to be sampled.
    void addYellowTexture(DLR::TextureCache &cache) {
        rhi::RenderDevice *device = shared->device.get();
        DLR::RenderWorker *worker = shared->worker.get();
        auto *texture = new DLR::Texture();
        texture->width = texture->height = 4;
        texture->texture = device->createTexture(DLR::texture2DDesc(4, 4, rhi::RenderFormat::R8G8B8A8_UNORM, 0));
        // In memory the bytes of each texel are FF, FF, 00, FF on a little-endian machine: full
        // red and green, no blue, opaque. In 16 bits this becomes 0xFFC1, the value of Yellow.
        const std::vector<uint32_t> texels(16, 0xFF00FFFFu);
        rhi::RenderBufferDesc desc;
        desc.size = texels.size() * 4;
        desc.heapType = rhi::RenderHeapType::UPLOAD;
        auto staging = device->createBuffer(desc);
        std::memcpy(staging->map(), texels.data(), desc.size);
        staging->unmap();
        {
            DLR::RenderWorkerExecution execution(worker);
            rhi::RenderCommandList *list = worker->commandList.get();
            // The texture must be in the copy layout before the copy and in the shader-read layout
            // before it is sampled, so the same barrier is used twice with a changed layout.
            rhi::RenderTextureBarrier barrier(texture->texture.get(), rhi::RenderTextureLayout::COPY_DEST);
            list->barriers(rhi::RenderBarrierStage::COPY, nullptr, 0, &barrier, 1);
            rhi::RenderTextureCopyLocation dst, src;
            dst.texture = texture->texture.get();
            dst.type = rhi::RenderTextureCopyType::SUBRESOURCE;
            src.buffer = staging.get();
            src.type = rhi::RenderTextureCopyType::PLACED_FOOTPRINT;
            src.placedFootprint.format = rhi::RenderFormat::R8G8B8A8_UNORM;
            src.placedFootprint.width = src.placedFootprint.height = src.placedFootprint.rowWidth = 4;
            src.placedFootprint.depth = 1;
            list->copyTextureRegion(dst, src);
            barrier.layout = rhi::RenderTextureLayout::SHADER_READ;
            list->barriers(rhi::RenderBarrierStage::GRAPHICS, nullptr, 0, &barrier, 1);
        }
        // The cache's map is guarded by this mutex, so it is held while the entry is added.
        std::lock_guard lock(cache.textureMapMutex);
        cache.textureMap.add(TextureHash, 0, texture);
    }
};

// Console pixel (x, y) of an image drawn at the scale: the target pixel at
// the centre of its block.
uint16_t at(const std::vector<uint16_t> &pixels, uint32_t scale, uint32_t x, uint32_t y) {
    // At scale 2, pixel (299, 99) reads row 199 and column 599, which is index 199 x 640 + 599 =
    // 127959. The scale must be the one the image was drawn at, since it also sets the row length.
    return pixels[size_t(y * scale + scale / 2) * (Width * scale) + x * scale + scale / 2];
}

TEST_F(FramebufferPixelsTest, FillAndFlatTrianglesAtScaleOneAndTwo) {
    runDisplayList();
    fillCallRecords();
    const DLR::Workload &w = workload();
    ASSERT_GE(w.framebufferPairCount, 1u);
    // Three triangles with three indices each; the fill adds none.
    ASSERT_EQ(w.faceIndices.size(), 9u);
    for (uint32_t scale : {1u, 2u}) {
        SCOPED_TRACE(scale);
        const std::vector<uint16_t> pixels = draw(scale, true);
        // One instance for the fill, one for the green and blue triangles together and one for the
        // textured triangle.
        ASSERT_EQ(lastInstances.size(), 3u);
        // The fill area holds the exact fill word, to its last pixel.
        for (uint32_t y = 20; y < 100; y += 7) {
            for (uint32_t x = 200; x < 300; x += 9) {
                ASSERT_EQ(at(pixels, scale, x, y), FillWord & 0xFFFF) << x << " " << y;
            }
        }
        // The loop above ends at row 97, so the last corner is checked here. The next two checks
        // look one pixel past the right edge and one before the left.
        EXPECT_EQ(at(pixels, scale, 299, 99), FillWord & 0xFFFF);
        EXPECT_EQ(at(pixels, scale, 300, 99), Background);
        EXPECT_EQ(at(pixels, scale, 199, 20), Background);
        // Triangle interiors hold their flat colours; outside stays clear.
        for (const auto &[x, y] : {std::pair{20u, 10u}, {100u, 20u}, {10u, 100u}}) {
            EXPECT_EQ(at(pixels, scale, x, y), Green) << x << " " << y;
        }
        for (const auto &[x, y] : {std::pair{300u, 220u}, {200u, 230u}, {310u, 130u}}) {
            EXPECT_EQ(at(pixels, scale, x, y), Blue) << x << " " << y;
        }
        // The textured triangle holds its texture's colour.
        for (const auto &[x, y] : {std::pair{20u, 220u}, {10u, 140u}, {100u, 230u}}) {
            EXPECT_EQ(at(pixels, scale, x, y), Yellow) << x << " " << y;
        }
        // These three points lie in the same quarters as the triangles but across their
        // hypotenuses. For (100, 100), 100/160 + 100/120 is above 1, so it is outside the green
        // one.
        EXPECT_EQ(at(pixels, scale, 100, 100), Background);
        EXPECT_EQ(at(pixels, scale, 160, 200), Background);
        EXPECT_EQ(at(pixels, scale, 100, 150), Background);
        // Coverage: each triangle is half of a 160 x 120 rectangle; only the
        // pixels along its hypotenuse may go either way, and no pixel holds
        // anything but the four values.
        size_t green = 0, blue = 0, yellow = 0, other = 0;
        for (uint16_t p : pixels) {
            green += p == Green;
            blue += p == Blue;
            yellow += p == Yellow;
            other += p != Green && p != Blue && p != Yellow && p != Background && p != (FillWord & 0xFFFF);
        }
        const double area = 160.0 * 120.0 / 2.0 * scale * scale;
        // The hypotenuse of a 160 x 120 triangle is 200 pixels long, so the counts may differ by
        // 200 from 9600 at scale 1, and by 400 from 38400 at scale 2.
        const double edge = 200.0 * scale;
        EXPECT_NEAR(double(green), area, edge);
        EXPECT_NEAR(double(blue), area, edge);
        EXPECT_NEAR(double(yellow), area, edge);
        EXPECT_EQ(other, 0u);
    }
}

// The same workload with its specialised shaders gives the same pixels as
// with ubershaders only.
TEST_F(FramebufferPixelsTest, SpecializedShadersDrawLikeTheUbershader) {
    runDisplayList();
    fillCallRecords();
    const std::vector<uint16_t> uber = draw(1, true);
    const DLR::Workload &w = workload();
    // The triangles' description (the fill draws nothing).
    const DLR::ShaderDescription &triangles = w.renderParams.at(1);
    // The shader is built in the background, so the test polls until it appears. The limit of 200
    // seconds turns a build that never finishes into a failure instead of a hang.
    shared->cache->submit(triangles);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(200);
    while (shared->cache->getSpecializedShader(triangles) == nullptr) {
        ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "the specialised shader was not built";
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    const std::vector<uint16_t> specialized = draw(1, false);
    // Equal pixels alone would prove nothing if the second draw had fallen back to the ubershader.
    // One matching instance is enough, as the loop above waits for a single description.
    bool usesSpecialized = false;
    for (const auto &instance : lastInstances) {
        const DLR::RasterShader *shader = shared->cache->getSpecializedShader(instance.shaderDescription);
        usesSpecialized = usesSpecialized || (shader != nullptr && instance.pipeline == shader->pipeline.get());
    }
    EXPECT_TRUE(usesSpecialized);
    // Comparing inside EXPECT_TRUE keeps a mismatch from printing the pixel arrays.
    EXPECT_TRUE(uber == specialized);
}

// A pair drawn without colour target records its draws with the raster state
// bound and validation stays clean; its fill clears the depth.
TEST_F(FramebufferPixelsTest, APairWithoutColourTargetDrawsCleanly) {
    runDisplayList();
    fillCallRecords();
    // With withColor false the returned values are those of the depth target, so they are compared
    // with each other and not with the colour constants.
    const std::vector<uint16_t> depths = draw(1, true, false);
    ASSERT_EQ(lastInstances.size(), 3u);
    EXPECT_EQ(at(depths, 1, 20, 10), at(depths, 1, 100, 100)) << "the triangles write no depth";
    EXPECT_NE(at(depths, 1, 250, 50), at(depths, 1, 100, 100)) << "the fill clears its rectangle";
}

}  // namespace
