// A synthetic frame of 2,000 flat-shaded triangles (1,000 calls of two,
// split by primitive-colour changes, vertices loaded 32 at a time) through
// the application on lavapipe: the CPU time of interpretation and full sync
// on the graphics thread plus the workload thread's recording of the frame
// (up to its execution), against recording the same 2,000 triangles
// directly through the GPU interface: pipeline, descriptor set and push
// constants per call and its draw, on one command list.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <memory>

#include "dlr/app/application.h"
#include "dlr/app/frame_rendering.h"
#include "flat_scene.h"
#include "guestmem/guest_memory.h"
#include "platform/memory.h"
#include "offscreen_swap_chain.h"

namespace {

using namespace dlr_test;
using namespace dlr_test::flat_scene;

// Both benchmarks share one Frame, opened on first use. Opening it sets up the application and
// writes a display list into guest memory, which run() then plays once per iteration. The direct
// benchmark borrows the same application's device and texture-copy pipeline but records into its
// own command list. Both report their time by hand, so that waiting for the frame to execute is
// left out.
constexpr uint32_t ListAddress = 0x40000, ColorImage = 0x100000, DepthImage = 0x200000;
constexpr uint32_t Calls = 1000, VertexCount = 32;

// Guest memory as the runtime lays it out.
struct Memory {
    uint8_t *base = static_cast<uint8_t *>(platform::reserve_no_access(zrv::kGuestWindowSize));
    Memory() { platform::protect_read_write(base, zrv::kGuestMemorySize); }
    ~Memory() { platform::release(base, zrv::kGuestWindowSize); }
    uint8_t *rdram() const { return base; }
};

// Members are destroyed in reverse order, so the application goes before the guest memory and the
// interrupt word it points to.
struct Frame {
    Memory memory;
    uint32_t mi = 0;
    std::unique_ptr<DLR::Application> app;
    uint64_t frames = 0;

    bool open() {
        // Set before setup, as the Vulkan loader reads the environment when it looks for drivers;
        // older loaders know only the first name.
        setenv("VK_ICD_FILENAMES", "/usr/share/vulkan/icd.d/lvp_icd.x86_64.json", 1);
        setenv("VK_DRIVER_FILES", "/usr/share/vulkan/icd.d/lvp_icd.x86_64.json", 1);
        DLR::Application::Core core;
        core.window.window = 1;
        core.rdram = memory.rdram();
        core.miInterruptRegister = &mi;
        core.checkInterrupts = [] {};
        DLR::ApplicationConfiguration configuration;
        configuration.useLocalAppData = false;
        configuration.useConfigurationFile = false;
        DLR::ApplicationFactories factories = DLR::ApplicationFactories::defaults();
        // The lambda reads app when it is called, not here, where app is still null; it may run
        // only once the device exists.
        factories.createSwapChain = [this](rhi::RenderCommandQueue &queue, const rhi::RenderSwapChainDesc &) {
            return std::unique_ptr<rhi::RenderSwapChain>(
                std::make_unique<rhi_test::OffscreenSwapChain>(app->device.get(), &queue, 320, 240));
        };
        app = std::make_unique<DLR::Application>(core, configuration, factories);
        app->emulatorConfig.framebuffer.renderToRAM = false;
        if (app->setup(0) != DLR::Application::SetupResult::Success) {
            return false;
        }
        app->interpreter = setUp(memory.rdram());
        // The interpreter was replaced after setup, so the new one must be given the application's
        // state.
        app->interpreter->setState(app->state.get());
        // Waits here so that pipeline creation does not fall into the timed frames.
        app->rasterShaderCache->getUberShader()->waitForPipelineCreation();
        writeList();
        return true;
    }

    void writeList() {
        uint8_t *rdram = memory.rdram();
        for (uint32_t v = 0; v < VertexCount; v++) {
            const uint8_t color[4] = {uint8_t(v * 8), uint8_t(255 - v * 8), 128, 255};
            // Positions run over a 3 by 3 grid from -1 to 1 and repeat every nine vertices: vertex
            // 5 lies at x 1, y 0.
            writeVertex(rdram, v, int16_t(v % 3) - 1, int16_t((v / 3) % 3) - 1, color);
        }
        ListWriter writer{rdram, ListAddress};
        // Scissor coordinates are in quarter pixels, hence the factor of four.
        writer.cmd(imageW0(0xFF, 0, 2, 320), ColorImage).cmd(0xFE000000, DepthImage).cmd(0xED000000, (320 * 4) << 12 | (240 * 4));
        openScene(writer, VertexCount);
        for (uint32_t c = 0; c < Calls; c++) {
            if (c % 16 == 0) {
                writer.cmd(f3dex2::vertex(VertexCount, VertexCount), VertexAddress);
            }
            if (c % 4 == 0) {
                writer.cmd(0xFA000000, 0xFF0000FF + c);  // primitive colour: a new call
            }
            // Steps through the loaded vertices three at a time: call 9 starts at 27, and call 10
            // is back at 0. The highest index is 29, within the 32 loaded.
            const uint32_t a = (c * 3) % 30;
            // The second triangle has the same corners in rotated order, so it keeps the winding
            // of the first.
            writer.cmd(0x06000000 | f3dex2::tri2Half(a, a + 1, a + 2), f3dex2::tri2Half(a + 1, a + 2, a));
        }
        writer.cmd(0xE9000000).cmd(f3dex2::EndDisplayList);
    }

    // Microseconds of CPU work for one frame.
    double run() {
        const auto start = std::chrono::steady_clock::now();
        // State and microcode are set again for each frame, so every run starts alike; this counts
        // towards the time.
        app->state->rsp->reset();
        app->interpreter->loadMicrocode(F3DEX2Text, F3DEX2Data, true);
        app->processDisplayLists(memory.rdram(), ListAddress, 0, true);
        // Taken before the waits below, so only this thread's own work is in it.
        const double graphics = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
        // The recording time comes from the workload thread, so the frame must be finished there
        // before it is read.
        app->workloadQueue->waitForWorkloadId(app->state->workloadCount);
        app->workloadQueue->synchronize();
        auto *renderer = static_cast<DLR::WorkloadFrameRenderer *>(app->workloadQueue->ext.renderer);
        return graphics + double(renderer->recordingMicroseconds);
    }
};

Frame &frame() {
    static Frame f;
    static bool opened = f.open();
    // A null app is how the benchmarks learn that setup failed.
    if (!opened) {
        f.app.reset();
    }
    return f;
}

void BM_DisplayListFrame(benchmark::State &state) {
    Frame &f = frame();
    if (f.app == nullptr) {
        state.SkipWithError("no lavapipe device");
        return;
    }
    f.run();  // the first frame makes the targets
    for (auto _ : state) {
        // run() gives microseconds, and the library expects seconds.
        state.SetIterationTime(f.run() / 1e6);
    }
    state.counters["triangles"] = double(f.app->workloadQueue->workloads[0].faceIndices.size() / 3);
}

// The same triangles straight through the GPU interface.
void BM_DirectDraws(benchmark::State &state) {
    Frame &f = frame();
    if (f.app == nullptr) {
        state.SkipWithError("no lavapipe device");
        return;
    }
    rhi::RenderDevice *device = f.app->device.get();
    const DLR::ShaderLibrary &library = *f.app->shaderLibrary;
    rhi::RenderTextureDesc desc;
    desc.dimension = rhi::RenderTextureDimension::TEXTURE_2D;
    desc.width = 320;
    desc.height = 240;
    desc.depth = desc.mipLevels = desc.arraySize = 1;
    desc.format = DLR::RenderTarget::colorBufferFormat(false);
    desc.flags = rhi::RenderTextureFlag::RENDER_TARGET;
    auto target = device->createTexture(desc);
    // The same description serves both textures, so they differ only in their flags.
    desc.flags = rhi::RenderTextureFlag::NONE;
    auto source = device->createTexture(desc);
    const rhi::RenderTexture *color = target.get();
    rhi::RenderFramebufferDesc framebufferDesc;
    framebufferDesc.colorAttachments = &color;
    framebufferDesc.colorAttachmentsCount = 1;
    auto framebuffer = device->createFramebuffer(framebufferDesc);
    DLR::TextureCopyDescriptorSet set(device);
    set.setTexture(set.gInput, source.get(), rhi::RenderTextureLayout::SHADER_READ);
    auto queue = device->createCommandQueue(rhi::RenderCommandListType::DIRECT);
    auto list = queue->createCommandList();
    auto fence = device->createCommandFence();
    const rhi::RenderViewport viewport = {0, 0, 320, 240, 0, 1};
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        list->begin();
        const rhi::RenderTextureBarrier barriers[] = {{target.get(), rhi::RenderTextureLayout::COLOR_WRITE},
                                                      {source.get(), rhi::RenderTextureLayout::SHADER_READ}};
        list->barriers(rhi::RenderBarrierStage::GRAPHICS, nullptr, 0, barriers, 2);
        list->setFramebuffer(framebuffer.get());
        list->setViewports(&viewport, 1);
        for (uint32_t c = 0; c < Calls; c++) {
            // The left edge moves with each call, so no two calls in a row set the same rectangle.
            const rhi::RenderRect scissor = {int32_t(c % 16), 0, 320, 240};
            DLR::TextureCopyCB constants;
            constants.uvScale[0] = float(c);
            list->setPipeline(library.textureCopy.pipeline.get());
            list->setGraphicsPipelineLayout(library.textureCopy.layout.get());
            list->setGraphicsDescriptorSet(set.get(), 0);
            list->setGraphicsPushConstants(0, &constants);
            list->setScissors(&scissor, 1);
            // Six vertices make two triangles, so 1,000 calls draw 2,000.
            list->drawInstanced(6, 1, 0, 0);
        }
        list->end();
        // Read before the list is submitted, so only recording counts.
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        queue->executeCommandLists(list.get(), fence.get());
        // The next iteration records into the same list, so its execution must have ended first.
        queue->waitForCommandFence(fence.get());
    }
}

BENCHMARK(BM_DirectDraws)->UseManualTime()->Iterations(20)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DisplayListFrame)->UseManualTime()->Iterations(20)->Unit(benchmark::kMicrosecond);

}  // namespace
