// The full sync end to end on lavapipe with the validation layer: display
// lists the test writes go through the interpreter, the state, the
// framebuffer renderer and the render targets into guest memory, and the
// finished workload through the real workload queue to its renderer.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <thread>

#include "flat_scene.h"
#include "dlr/app/workload_queue.h"
#include "dlr/display_lists/interpreter.h"
#include "dlr/display_lists/state.h"
#include "dlr/gpu_core/multisampling.h"
#include "dlr/gpu_core/raster_shader_cache.h"
#include "dlr/textures/texture_cache.h"
#include "frame_queue_fixture.h"
#include "guest_memory_fixture.h"
#include "vulkan_test_env.h"

namespace {

using dlr_test::ListWriter;
namespace f3dex2 = dlr_test::f3dex2;

using namespace dlr_test::flat_scene;
// The display lists, the images and the scene's own data share one guest memory, so their ranges
// must stay apart. A 320 x 240 image of 16-bit pixels takes 0x25800 bytes: the colour image ends
// at 0x125800, well before the depth image at 0x200000.
constexpr uint32_t ListAddress = 0x40000, SecondList = 0x48000;
constexpr uint32_t ColorImage = 0x100000, DepthImage = 0x200000;
constexpr uint32_t Width = 320, Height = 240;
// A fill word carries two 16-bit pixels, here 0xF801 twice, which is full red with the alpha bit.
constexpr uint32_t FillWord = 0xF801F801u;
// The same 5-5-5-1 layout as the fill word. Background is black with the alpha bit set, not 0, so
// a pixel that was written back as black can be told from guest memory that was never touched.
constexpr uint16_t Green = 0x07C1, Blue = 0x003F, Background = 0x0001;

// One device with the renderer's shared objects for the program: pipeline
// creation on lavapipe is slow.
struct Shared {
    // Members are destroyed in reverse order, so the workers, shaders and uploaders go before the
    // device they were made from, and the interface goes last. Keep new device objects below the
    // device.
    std::unique_ptr<rhi::RenderInterface> renderInterface;
    std::unique_ptr<rhi::RenderDevice> device;
    std::unique_ptr<DLR::RenderWorker> worker;
    std::unique_ptr<DLR::RenderWorker> copyWorker;
    std::unique_ptr<DLR::RenderWorker> queueWorker;
    std::unique_ptr<DLR::RenderWorker> readbackWorker;
    std::unique_ptr<DLR::ShaderLibrary> library;
    std::unique_ptr<DLR::RasterShaderCache> cache;
    std::unique_ptr<DLR::BufferUploader> uploaders[3];
    // The workload queue renders on a thread of its own, so it gets its own uploaders and graphics
    // worker instead of sharing those of the state.
    std::unique_ptr<DLR::BufferUploader> queueUploaders[3];
    // Validation messages from the shared set-up, kept here so that SetUp can report them as
    // failures in each test.
    std::vector<std::string> setupMessages;
};
Shared *shared = nullptr;

// Each test gets fresh guest memory, configuration, state, interpreter and queue around the shared
// device. The configurations and the interrupt word are plain members that the state is given by
// address, so a test can change a setting after SetUp and read the interrupt directly.
class FullSyncGPUTest : public testing::Test {
protected:
    zrv::test::GuestMemory memory;
    uint32_t miInterrupt = 0;
    DLR::UserConfiguration user;
    DLR::EmulatorConfiguration emulator;
    DLR::EnhancementConfiguration enhancements;
    DLR::SharedRenderState sharedState;
    frame_queue_test::RecordingFrameRenderer frameRenderer;
    frame_queue_test::FakeClock clock;
    std::unique_ptr<DLR::TextureCache> textureCache;
    std::unique_ptr<DLR::State> state;
    std::unique_ptr<DLR::Interpreter> interpreter;
    std::unique_ptr<DLR::WorkloadQueue> queue;

    static void SetUpTestSuite() {
        rhi_test::selectLavapipe();
        shared = new Shared();
        shared->renderInterface = rhi::createVulkanInterface();
        if (shared->renderInterface == nullptr) {
            return;
        }
        shared->device = shared->renderInterface->createDevice("");
        if (shared->device == nullptr) {
            return;
        }
        rhi::RenderDevice *device = shared->device.get();
        using Type = rhi::RenderCommandListType;
        shared->worker = std::make_unique<DLR::RenderWorker>(device, "Framebuffer Graphics", Type::DIRECT);
        shared->copyWorker = std::make_unique<DLR::RenderWorker>(device, "Copy", Type::COPY);
        shared->queueWorker = std::make_unique<DLR::RenderWorker>(device, "Workload Graphics", Type::DIRECT);
        shared->readbackWorker = std::make_unique<DLR::RenderWorker>(device, "Readback", Type::DIRECT);
        shared->library = std::make_unique<DLR::ShaderLibrary>(false, false);
        shared->library->setupCommonShaders(shared->renderInterface.get(), device);
        shared->library->setupMultisamplingShaders(shared->renderInterface.get(), device, rhi::RenderMultisampling());
        shared->cache = std::make_unique<DLR::RasterShaderCache>(2, 4);
        shared->cache->setup(device, rhi::RenderShaderFormat::SPIRV, *shared->library, DLR::createMultisampling(1, false));
        // Waits for the uber shader's pipelines here, so that their slow creation does not run
        // into the first test.
        shared->cache->getUberShader()->waitForPipelineCreation();
        for (int i = 0; i < 3; i++) {
            shared->uploaders[i] = std::make_unique<DLR::BufferUploader>(device);
            shared->queueUploaders[i] = std::make_unique<DLR::BufferUploader>(device);
        }
        // Taking the messages also empties the log, which separates those of the shared set-up
        // from those of the tests.
        shared->setupMessages = rhi_test::ValidationLog::get().take();
    }

    static void TearDownTestSuite() {
        // The shared objects go before the log is read, so that messages raised by destroying them
        // are reported too.
        delete shared;
        shared = nullptr;
        for (const std::string &message : rhi_test::ValidationLog::get().take()) {
            ADD_FAILURE() << "validation: " << message;
        }
    }

    void SetUp() override {
        ASSERT_NE(shared->device, nullptr) << "no Vulkan device on lavapipe";
        for (const std::string &message : shared->setupMessages) {
            ADD_FAILURE() << "validation during set-up: " << message;
        }
        // Empties the log, so that what TearDown reports was raised during this test.
        rhi_test::ValidationLog::get().take();
        textureCache = std::make_unique<DLR::TextureCache>(shared->worker.get(), shared->copyWorker.get(), 1,
                                                           shared->library.get());
        // The state writes to this test's guest memory and raises its interrupts in miInterrupt,
        // which the tests read after a list has run.
        state = std::make_unique<DLR::State>(memory.rdram(), &miInterrupt, [] {});
        queue = std::make_unique<DLR::WorkloadQueue>();
        frameRenderer.queue = queue.get();
        DLR::WorkloadQueue::External external;
        external.device = shared->device.get();
        external.worker = shared->queueWorker.get();
        for (int i = 0; i < 3; i++) {
            external.uploaders[i] = shared->queueUploaders[i].get();
        }
        // The shared render state, shader cache, texture cache and shader library below are the
        // same objects the state's context receives. Both sides must refer to one set, because the
        // queue renders the workloads that the state prepares.
        external.sharedRenderState = &sharedState;
        external.rasterShaderCache = shared->cache.get();
        external.textureCache = textureCache.get();
        external.shaderLibrary = shared->library.get();
        // A recording renderer stands at the end of the queue; waitForFrame looks through the
        // frames it has taken.
        external.renderer = &frameRenderer;
        external.clock = &clock;
        queue->setup(external);

        DLR::StateContext context;
        context.device = shared->device.get();
        context.framebufferGraphicsWorker = shared->worker.get();
        context.shaderLibrary = shared->library.get();
        for (int i = 0; i < 3; i++) {
            context.bufferUploaders[i] = shared->uploaders[i].get();
        }
        context.workloadQueue = queue.get();
        context.sharedRenderState = &sharedState;
        context.rasterShaderCache = shared->cache.get();
        context.textureCache = textureCache.get();
        context.emulatorConfig = &emulator;
        context.enhancementConfig = &enhancements;
        context.userConfig = &user;
        state->setup(context);

        // Also writes the microcode segments, the viewport and the identity matrix into guest
        // memory, which the lists of each test rely on.
        interpreter = setUp(memory.rdram());
        interpreter->setState(state.get());
    }

    void TearDown() override {
        // The workload thread must end first, as it uses the objects released below. The rest goes
        // from user to used: the interpreter points to the state, the state to the queue and the
        // texture cache, and the queue to the texture cache.
        queue->stop();
        interpreter.reset();
        state.reset();
        queue.reset();
        textureCache.reset();
        // Read last, so that messages from the destruction above count against this test.
        for (const std::string &message : rhi_test::ValidationLog::get().take()) {
            ADD_FAILURE() << "validation: " << message;
        }
    }

    // Pixel (x, y) of a 320-wide 16-bit image in guest memory.
    uint16_t pixel(uint32_t image, uint32_t x, uint32_t y) const {
        uint16_t value;
        // Console byte a lives at a ^ 3, so on a little-endian host a whole halfword is found at
        // its address ^ 2. Pixel (20, 10) has the byte offset 2 * (10 * 320 + 20) = 6440 and is
        // read at 6442.
        std::memcpy(&value, memory.rdram() + ((image + 2 * (y * Width + x)) ^ 2), 2);
        return value;
    }
    void setPixel(uint32_t image, uint32_t x, uint32_t y, uint16_t value) {
        // Stands in for a CPU write by the game: it goes straight to guest memory without telling
        // the state. The address is formed as in pixel().
        std::memcpy(memory.rdram() + ((image + 2 * (y * Width + x)) ^ 2), &value, 2);
    }

    // The fill rectangle (200, 20)-(300, 100), a green triangle over the top
    // left quarter's upper half and a blue one in the bottom right quarter,
    // then the full sync.
    void runTriangles() {
        writeFillAndTriangles(memory.rdram(), ListAddress, ColorImage, DepthImage, FillWord);
        state->rsp->reset();
        // The microcode has to be loaded before the list is processed, since it decides how the
        // commands are read. It stays loaded, so a later list in the same test can be processed
        // without this step.
        interpreter->loadMicrocode(F3DEX2Text, F3DEX2Data, true);
        // The list is passed twice, as its guest address and as the host pointer to the same
        // place; the two must agree.
        interpreter->processDisplayLists(ListAddress, reinterpret_cast<DLR::DisplayList *>(memory.rdram() + ListAddress));
    }

    // Waits until the workload thread has rendered the workload.
    bool waitForFrame(uint64_t workloadId) {
        // The frame is rendered on another thread, so this polls for it. The deadline turns a
        // frame that never comes into a false result instead of a test that hangs.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (std::chrono::steady_clock::now() < deadline) {
            for (const frame_queue_test::RecordedFrame &frame : frameRenderer.taken()) {
                if (frame.workloadId == workloadId) {
                    return true;
                }
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return false;
    }

    // The bytes of a workload's GPU buffer, copied back on the GPU.
    std::vector<uint8_t> readBuffer(const DLR::BufferUploadTarget &target, uint64_t bytes) {
        rhi::RenderBufferDesc desc;
        desc.size = bytes;
        desc.heapType = rhi::RenderHeapType::READBACK;
        auto readback = shared->device->createBuffer(desc);
        {
            // The inner scope ends the execution object before the readback buffer is mapped; the
            // mapping has to stay outside it.
            DLR::RenderWorkerExecution execution(shared->readbackWorker.get());
            rhi::RenderCommandList *list = shared->readbackWorker->commandList.get();
            // The buffer was last used for the renderer's own purposes, so it is moved to a
            // readable state for the copy stage before it serves as the source.
            rhi::RenderBufferBarrier barrier(target.gpuBuffer.get(), rhi::RenderBufferAccess::READ);
            list->barriers(rhi::RenderBarrierStage::COPY, &barrier, 1, nullptr, 0);
            list->copyBufferRegion(readback.get(), target.gpuBuffer.get(), bytes);
        }
        std::vector<uint8_t> out(bytes);
        std::memcpy(out.data(), readback->map(), bytes);
        readback->unmap();
        return out;
    }
};

// Uses no display list: the fill colour is set on the RDP directly, and the whole 320 x 240 image
// is expected to take it.
TEST_F(FullSyncGPUTest, TheDummyWorkloadFillsTheColourImage) {
    state->rdp->setFillColor(FillWord);
    state->sendDummyWorkload(ColorImage);
    for (uint32_t y = 0; y < Height; y++) {
        for (uint32_t x = 0; x < Width; x++) {
            ASSERT_EQ(pixel(ColorImage, x, y), 0xF801) << x << " " << y;
        }
    }
    EXPECT_EQ(state->workloadCount, 1u);
    EXPECT_EQ(miInterrupt, 0u) << "the dummy workload raises no interrupt";
    EXPECT_TRUE(waitForFrame(1));
}

TEST_F(FullSyncGPUTest, TrianglesReachGuestMemoryAndTheWorkloadItsRenderer) {
    runTriangles();
    // The full sync that ends the list raises this bit.
    EXPECT_EQ(miInterrupt & 0x20, 0x20u);
    // A sample of the rectangle: steps of 7 and 9 still reach its first row and column, and its
    // last column at x = 299.
    for (uint32_t y = 20; y < 100; y += 7) {
        for (uint32_t x = 200; x < 300; x += 9) {
            ASSERT_EQ(pixel(ColorImage, x, y), FillWord & 0xFFFF) << x << " " << y;
        }
    }
    // The viewport maps the green triangle to (0, 0), (160, 0) and (0, 120), so a pixel is inside
    // while x / 160 + y / 120 is below 1. For (10, 100) that is about 0.90, close to the slanted
    // edge.
    for (const auto &[x, y] : {std::pair{20u, 10u}, {100u, 20u}, {10u, 100u}}) {
        EXPECT_EQ(pixel(ColorImage, x, y), Green) << x << " " << y;
    }
    // The blue triangle has its corners at (160, 240), (320, 240) and (320, 120), so here the sum
    // must be above 3. For (310, 130) it is about 3.02.
    for (const auto &[x, y] : {std::pair{300u, 220u}, {200u, 230u}, {310u, 130u}}) {
        EXPECT_EQ(pixel(ColorImage, x, y), Blue) << x << " " << y;
    }
    // Just outside the slanted edges: the sums are about 1.46 for this pixel and 2.67 for the
    // next, between the two triangles' limits of 1 and 3.
    EXPECT_EQ(pixel(ColorImage, 100, 100), Background);
    EXPECT_EQ(pixel(ColorImage, 160, 200), Background);

    ASSERT_TRUE(waitForFrame(1));
    // The first workload takes the first slot and has id 1. Its contents are read after
    // waitForFrame, when the workload thread has rendered it.
    DLR::Workload &handed = queue->workloads[0];
    ASSERT_EQ(handed.workloadId, 1u);
    // Two triangles of three indices, at four bytes each, give the 24 bytes read back below.
    ASSERT_EQ(handed.faceIndices.size(), 6u);
    const std::vector<uint8_t> faces = readBuffer(handed.gpuBuffer(DLR::Destination::FaceIndices), 6 * 4);
    EXPECT_EQ(std::memcmp(faces.data(), handed.faceIndices.data(), faces.size()), 0) << "the indices were uploaded";
    const std::vector<uint8_t> params =
        readBuffer(handed.gpuBuffer(DLR::Destination::RenderParams), sizeof(DLR::ShaderDescription));
    EXPECT_EQ(std::memcmp(params.data(), handed.renderParams.data(), params.size()), 0);
}

TEST_F(FullSyncGPUTest, PixelsTheCPUWroteSurviveTheNextWriteBack) {
    runTriangles();
    // The block painted next lies outside both triangles and both fills, so green there can come
    // only from the CPU's writes.
    ASSERT_EQ(pixel(ColorImage, 150, 200), Background);
    for (uint32_t y = 200; y < 204; y++) {
        for (uint32_t x = 150; x < 154; x++) {
            setPixel(ColorImage, x, y, Green);
        }
    }
    // The next frame fills another rectangle of the same image.
    ListWriter{memory.rdram(), SecondList}
        .cmd(dlr_test::imageW0(0xFF, 0, 2, Width), ColorImage)
        .cmd(0xE3000A01, 3u << 20)
        .cmd(0xF7000000, 0x003F003F)
        .cmd(0xF6000000 | (59u * 4) << 12 | (159u * 4), (40u * 4) << 12 | (140u * 4))
        .cmd(0xE9000000)
        .cmd(f3dex2::EndDisplayList);
    // The fill covers pixels (40, 140) to (59, 159) and misses the CPU's block at (150, 200) to
    // (153, 203). The block must therefore survive a write-back of the image it did not take part
    // in.
    interpreter->processDisplayLists(SecondList, reinterpret_cast<DLR::DisplayList *>(memory.rdram() + SecondList));
    // The state has to notice the CPU's pixels before it draws. If it missed them, its own copy
    // would still hold background there and could be written over them.
    EXPECT_EQ(state->changedFramebufferAddresses, std::vector<uint64_t>{ColorImage});
    EXPECT_EQ(pixel(ColorImage, 50, 150), Blue) << "the second frame's fill";
    EXPECT_EQ(pixel(ColorImage, 151, 201), Green) << "the CPU's pixels were uploaded and kept";
    EXPECT_EQ(pixel(ColorImage, 20, 10), Green) << "the first frame stays";
    EXPECT_EQ(pixel(ColorImage, 100, 100), Background);
}

TEST_F(FullSyncGPUTest, WithoutRenderToRAMGuestMemoryIsLeftAlone) {
    // Takes effect after SetUp because the state was given the address of this configuration.
    emulator.framebuffer.renderToRAM = false;
    runTriangles();
    // Guest memory starts at zero, and this pixel would be green after a write-back.
    EXPECT_EQ(pixel(ColorImage, 20, 10), 0u);
    EXPECT_EQ(state->renderSubmissionCount, 0u);
    // Only the path to guest memory is switched off: the workload still goes to the queue and its
    // indices are still uploaded.
    ASSERT_TRUE(waitForFrame(1));
    DLR::Workload &handed = queue->workloads[0];
    const std::vector<uint8_t> faces = readBuffer(handed.gpuBuffer(DLR::Destination::FaceIndices), 6 * 4);
    EXPECT_EQ(std::memcmp(faces.data(), handed.faceIndices.data(), faces.size()), 0);
}

TEST_F(FullSyncGPUTest, WithoutCopyWithGPUEachPairIsItsOwnSubmission) {
    emulator.framebuffer.copyWithGPU = false;
    // Three fills into three images, and an image change that draws nothing.
    ListWriter writer{memory.rdram(), SecondList};
    // Cycle type and fill colour are set once and hold for all the images that follow.
    writer.cmd(0xE3000A01, 3u << 20).cmd(0xF7000000, FillWord);
    for (uint32_t i = 0; i < 3; i++) {
        // The images start 0x40000 bytes apart, more than the 0x25800 that one takes, so no fill
        // can reach into its neighbour.
        writer.cmd(dlr_test::imageW0(0xFF, 0, 2, Width), ColorImage + i * 0x40000)
            .cmd(0xF6000000 | (19u * 4) << 12 | (19u * 4), 0);
    }
    writer.cmd(dlr_test::imageW0(0xFF, 0, 2, Width), 0x300000).cmd(0xE9000000).cmd(f3dex2::EndDisplayList);
    state->rsp->reset();
    interpreter->loadMicrocode(F3DEX2Text, F3DEX2Data, true);
    interpreter->processDisplayLists(SecondList, reinterpret_cast<DLR::DisplayList *>(memory.rdram() + SecondList));
    // Four colour images are set but three are drawn to, so the last one adds no submission.
    EXPECT_EQ(state->renderSubmissionCount, 3u);
    for (uint32_t i = 0; i < 3; i++) {
        EXPECT_EQ(pixel(ColorImage + i * 0x40000, 10, 10), 0xF801) << i;
    }
    EXPECT_EQ(state->framebufferManager.find(0x300000), nullptr) << "a pair that drew nothing has no framebuffer";
}

// One picture of colour indexes drawn twice, each time through its own
// palette, in two frames that both start with a fill: the second frame's
// fill, a call without tiles, sets up none of the later calls' tiles, so
// each rectangle shows its own palette's colour there too.
TEST_F(FullSyncGPUTest, SameIndexesUnderTwoPalettesShowTwoColoursFrameAfterFrame) {
    constexpr uint32_t Texels = 0x50000, Palettes[2] = {0x51000, 0x51200};
    constexpr uint16_t Colours[2] = {Green, Blue};
    // An 8 x 8 picture of one-byte texels that all select palette entry 1, so its colour depends
    // on the palette alone.
    const uint8_t ones[64] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,
                              1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,
                              1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
    dlr_test::writeConsoleBytes(memory.rdram(), Texels, ones, sizeof(ones));
    for (int p = 0; p < 2; p++) {
        // Entry 0 is left at 0 and entry 1 gets the colour, so a texel read with the wrong index
        // would not show the expected colour. Both colours are below 0x8000 and keep their value
        // in the cast.
        dlr_test::writeConsoleHalfwords(memory.rdram(), Palettes[p], {0, int16_t(Colours[p])});
    }
    ListWriter writer{memory.rdram(), ListAddress};
    writer.cmd(dlr_test::imageW0(0xFF, 0, 2, Width), ColorImage)
        .cmd(0xED000000, (Width * 4) << 12 | (Height * 4))
        .cmd(0xE3000A01, 3u << 20)  // fill cycle
        .cmd(0xF7000000, FillWord)
        .cmd(0xF6000000 | (319u * 4) << 12 | (239u * 4), 0)
        .cmd(0xE7000000)
        .cmd(0xE3000A01, 0)             // one cycle
        .cmd(0xE3001001, 0x8000)        // 16-bit palettes
        .cmd(0xE3001201, 0)             // point sampling
        .cmd(0xFCFFFFFF, 0xFFFCF279);   // the texel's colour and alpha
    for (int p = 0; p < 2; p++) {
        // The rectangles cover x 10 to 17 and 30 to 37. Both palettes are loaded to the same place
        // in texture memory, so the second replaces the first while the indexes stay equal: a
        // texture told apart by its indexes alone would give both rectangles one colour.
        const uint32_t x = 10 + 20 * p;
        // The palette into texture memory from word 0x100, then the 8 x 8
        // picture through tile 7, drawn through tile 0.
        writer.cmd(0xFD100000, Palettes[p])
            .cmd(0xE8000000)
            .cmd(0xF5000100, 0x07000000)
            .cmd(0xE6000000)
            .cmd(0xF0000000, 0x07000000 | (1u * 4) << 12)
            .cmd(0xE7000000)
            .cmd(0xFD480007, Texels)
            .cmd(0xF5480200, 0x07000000)
            .cmd(0xE6000000)
            .cmd(0xF4000000, 0x07000000 | (7u * 4) << 12 | (7u * 4))
            .cmd(0xE7000000)
            .cmd(0xF5480200, 0)
            .cmd(0xF2000000, (7u * 4) << 12 | (7u * 4))
            .cmd(0xE4000000 | ((x + 8) * 4) << 12 | (18u * 4), (x * 4) << 12 | (10u * 4))
            .cmd(0xE1000000, 0)
            .cmd(0xF1000000, 0x04000400);
    }
    writer.cmd(0xE9000000).cmd(f3dex2::EndDisplayList);
    state->rsp->reset();
    interpreter->loadMicrocode(F3DEX2Text, F3DEX2Data, true);
    // The same list runs twice with nothing reset in between, so the second frame meets the
    // textures and tiles that the first one left behind.
    for (int frame = 0; frame < 2; frame++) {
        interpreter->processDisplayLists(ListAddress, reinterpret_cast<DLR::DisplayList *>(memory.rdram() + ListAddress));
        for (int p = 0; p < 2; p++) {
            // Samples the fifth column and row of each rectangle, at x = 14 and x = 34.
            EXPECT_EQ(pixel(ColorImage, 14 + 20 * p, 14), Colours[p]) << "frame " << frame << ", palette " << p;
        }
        // Lies in the gap between the rectangles, so the frame's opening fill must show.
        EXPECT_EQ(pixel(ColorImage, 24, 14), FillWord & 0xFFFF) << "frame " << frame;
    }
}

TEST_F(FullSyncGPUTest, ImagesPastTheGuestWindowAreNeitherWrittenNorCaptured) {
    // 100 rows of the 240 fit before the end of guest memory.
    const uint32_t nearEnd = zrv::kGuestMemorySize - 100 * Width * 2;
    // A pattern that the fill colour does not contain, so a single written byte would stand out.
    std::memset(memory.rdram() + nearEnd, 0x5A, 100 * Width * 2);
    state->extended.rdramExtended = true;
    state->rdp->setFillColor(FillWord);
    state->sendDummyWorkload(0x80000000u | nearEnd);
    // An image that fits only in part is not written in part: even the 100 rows inside guest
    // memory must keep the pattern. The odd step makes the samples fall on changing byte positions
    // within a word.
    for (uint32_t offset = 0; offset < 100 * Width * 2; offset += 997) {
        ASSERT_EQ(memory.rdram()[nearEnd + offset], 0x5A) << offset;
    }
    EXPECT_EQ(state->renderSubmissionCount, 1u) << "the frame was drawn";

    // Hands out the same record each time and counts the advances, so the test can inspect what
    // the state filled in and whether it was presented.
    struct OnePresent : DLR::PresentProducer {
        DLR::PresentRecord record;
        uint32_t advances = 0;
        DLR::PresentRecord &writePresent() override { return record; }
        void advanceWriteCursor() override { advances++; }
    } presents;
    state->context.presentQueue = &presents;
    DLR::VI vi = frame_queue_test::visibleVI(nearEnd);
    state->updateScreen(vi, false);
    EXPECT_TRUE(presents.record.ramImage.empty()) << "nothing is captured";
    EXPECT_EQ(presents.advances, 1u) << "the new snapshot is still presented";
    // The next display list's check does not read past the window either.
    ListWriter{memory.rdram(), SecondList}.cmd(f3dex2::EndDisplayList);
    // The dummy workload needed no microcode, so this is the first load in this test.
    interpreter->loadMicrocode(F3DEX2Text, F3DEX2Data, true);
    interpreter->processDisplayLists(SecondList, reinterpret_cast<DLR::DisplayList *>(memory.rdram() + SecondList));
    // The image that runs past the end is not compared with guest memory, so it is not reported as
    // changed, although the pattern there differs from what was drawn.
    EXPECT_TRUE(state->changedFramebufferAddresses.empty());
}

}  // namespace
