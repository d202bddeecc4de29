// Recording 1,000 draw calls of one framebuffer pair on lavapipe through the
// framebuffer renderer, submitted and waited for in every iteration. The
// reported time is the CPU time of recording only; the baseline records the
// same number of bare render-interface draws, each with its pipeline and
// four descriptor sets.
#include <chrono>
#include <cstdlib>
#include <memory>

#include <benchmark/benchmark.h>

#include "dlr/frame/draw_data_uploads.h"
#include "dlr/framebuffers/render_target.h"
#include "dlr/framebuffers/render_target_manager.h"
#include "dlr/rendering/framebuffer_renderer.h"
#include "dlr/gpu_core/multisampling.h"
#include "dlr/gpu_core/raster_shader_cache.h"
#include "rhi/vulkan.h"

namespace {

// Prepares one framebuffer pair of rectangle draws and times two ways of putting it on a command
// list: the renderer's own recording and a hand-written loop over the instances it prepared. Both
// benchmarks share one Scene, built on first use. An iteration runs beginFrame(), then the timed
// callback, then submit(), so uploads, setup, execution and the wait stay outside the measured
// span. Callbacks rely on the command list being open, which beginFrame() ensures and submit()
// ends.
constexpr uint32_t Draws = 1000;

// Members are destroyed in reverse order of declaration, so the device and the interface outlive
// everything created from them. Keep new members below what they depend on.
struct Scene {
    std::unique_ptr<rhi::RenderInterface> renderInterface;
    std::unique_ptr<rhi::RenderDevice> device;
    std::unique_ptr<DLR::RenderWorker> worker;
    std::unique_ptr<DLR::ShaderLibrary> library;
    std::unique_ptr<DLR::RasterShaderCache> cache;
    std::unique_ptr<DLR::RenderTarget> color, depth;
    std::unique_ptr<DLR::RenderFramebufferManager> framebuffers;
    // Borrowed from framebuffers, which must stay alive while this is used.
    DLR::RenderFramebufferStorage *storage = nullptr;
    std::unique_ptr<DLR::Workload> workload;
    std::unique_ptr<DLR::BufferUploader> uploader;
    std::unique_ptr<DLR::FramebufferRenderer> renderer;

    // Assigns renderer last, so a null renderer tells run() that setup did not finish.
    bool open() {
        // The Vulkan loader reads these variables while looking for drivers, so they are set
        // before the interface exists. VK_DRIVER_FILES is the newer name of VK_ICD_FILENAMES;
        // setting both covers older and newer loaders.
        setenv("VK_ICD_FILENAMES", "/usr/share/vulkan/icd.d/lvp_icd.x86_64.json", 1);
        setenv("VK_DRIVER_FILES", "/usr/share/vulkan/icd.d/lvp_icd.x86_64.json", 1);
        renderInterface = rhi::createVulkanInterface();
        if (!renderInterface) return false;
        device = renderInterface->createDevice("");
        if (!device) return false;
        worker = std::make_unique<DLR::RenderWorker>(device.get(), "Bench", rhi::RenderCommandListType::DIRECT);
        library = std::make_unique<DLR::ShaderLibrary>(false, false);
        library->setupCommonShaders(renderInterface.get(), device.get());
        library->setupMultisamplingShaders(renderInterface.get(), device.get(), rhi::RenderMultisampling());
        cache = std::make_unique<DLR::RasterShaderCache>(1, 4);
        cache->setup(device.get(), rhi::RenderShaderFormat::SPIRV, *library, DLR::createMultisampling(1, false));
        // Waiting here keeps pipeline creation from running alongside the timed iterations.
        cache->getUberShader()->waitForPipelineCreation();
        color = std::make_unique<DLR::RenderTarget>(0x100000, 1, rhi::RenderMultisampling(), false);
        depth = std::make_unique<DLR::RenderTarget>(0x200000, 2, rhi::RenderMultisampling(), false);
        color->resize(worker.get(), 320, 240);
        depth->resize(worker.get(), 320, 240);
        framebuffers = std::make_unique<DLR::RenderFramebufferManager>(device.get());
        DLR::RenderFramebufferKey key;
        // The address and the last argument repeat those given to the colour target above; the
        // depth key does the same with 0x200000 and 2.
        key.colorTargetKey = DLR::RenderTargetKey(0x100000, 320, 2, 1);
        key.depthTargetKey = DLR::RenderTargetKey(0x200000, 320, 2, 2);
        storage = &framebuffers->get(key, color.get(), depth.get());

        // One rectangle projection of small rectangles, every other one
        // writing depth.
        workload = std::make_unique<DLR::Workload>();
        DLR::Workload &w = *workload;
        DLR::FramebufferPair &pair = w.framebufferPairs[0];
        w.framebufferPairCount = 1;
        // Rectangles are in quarter pixels, hence the factor 4: a width of 320 becomes 1280.
        pair.scissorRect = DLR::FixedRect(0, 0, 320 * 4, 240 * 4);
        pair.addProjection(0, DLR::Projection::Rectangle);
        for (uint32_t i = 0; i < Draws; i++) {
            DLR::DrawCall call;
            call.uid = w.drawCallCounter++;
            // Lays the draws on a grid of 32 columns and 24 rows, 10 pixels apart. Draw 100 lands
            // at x = 40, y = 30. The grid has 768 cells, so later draws wrap onto earlier ones:
            // draw 800 is at x = 0, y = 10. The 8-pixel rectangles end at 318 and 238 at most,
            // inside the target.
            const int32_t x = int32_t(i % 32) * 10, y = int32_t(i / 32 % 24) * 10;
            call.rect = DLR::FixedRect(x * 4, y * 4, (x + 8) * 4, (y + 8) * 4);
            call.scissorRect = pair.scissorRect;
            call.triangleCount = 2;
            // Must agree with the six vertices appended per draw below: draw 2 starts at vertex
            // 12.
            call.rectVertexStart = 6 * i;
            call.renderParams.omL = (i & 1) != 0 ? 0x20u : 0u;
            call.renderParams.flags = DLR::RenderFlags::rect;
            pair.addDrawCall(call);
            // One entry is pushed per draw, so index i in these arrays belongs to draw i.
            w.renderParams.push_back(call.renderParams);
            w.rdpParams.push_back(call.rdpParams);
            // Two triangles sharing the diagonal from (1, 1) to (-1, -1). They are the same for
            // every draw; the position is carried by call.rect alone.
            const float corners[6][2] = {{-1, 1}, {1, 1}, {-1, -1}, {1, -1}, {1, 1}, {-1, -1}};
            for (const auto &c : corners) {
                w.rectPositions.insert(w.rectPositions.end(), {c[0], c[1], 0.0f, 1.0f});
                w.rectTexcoords.insert(w.rectTexcoords.end(), {0.0f, 0.0f});
                w.rectColors.insert(w.rectColors.end(), {1.0f, 1.0f, 1.0f, 1.0f});
            }
        }
        // Runs once the arrays are full and before they are uploaded; draws added later would miss
        // the uploads below.
        w.updateDataRanges();
        uploader = std::make_unique<DLR::BufferUploader>(device.get());
        uploader->submit(worker.get(), DLR::toBufferUploads(w.drawDataUploads(false), w.gpuBuffers));
        uploader->submit(worker.get(), {{w.gpuTiles.data(), 0, 1, sizeof(DLR::GPUTile), rhi::RenderBufferFlag::STORAGE, {},
                                         &w.gpuBuffer(DLR::Destination::GpuTiles)}});
        w.ensureProcessBuffers(device.get());
        renderer = std::make_unique<DLR::FramebufferRenderer>(worker.get(), library.get());
        return true;
    }

    // The sizes must match the 320 x 240 the targets were resized to in open().
    DLR::FramebufferRenderer::PairParams params() {
        DLR::FramebufferRenderer::PairParams p;
        p.worker = worker.get();
        p.framebufferStorage = storage;
        p.workload = workload.get();
        p.fbWidth = 320;
        p.targetWidth = 320;
        p.targetHeight = 240;
        p.rasterShaderCache = cache.get();
        return p;
    }

    // The pair is added before the buffers are uploaded, and the list is begun before
    // recordSetup() writes to it. The list stays open for the timed callback.
    void beginFrame() {
        renderer->startFrame(worker.get(), false, 1.0f, rhi::RenderMultisampling());
        renderer->addFramebufferPair(params());
        renderer->uploadBuffers(worker.get(), workload->gpuBuffers, workload->processBuffers);
        worker->commandList->begin();
        renderer->recordSetup(worker.get(), {}, nullptr, nullptr, workload->processBuffers);
    }

    // Waiting for the worker lets the next iteration begin the same command list again.
    void submit() {
        renderer->waitForUploaders();
        worker->commandList->end();
        worker->execute();
        worker->wait();
        renderer->advanceFrame(0);
    }
};

Scene &scene() {
    static Scene s;
    // A static initialiser runs once, so a failed open() is not retried and both benchmarks skip.
    static bool opened = s.open();
    (void)opened;
    return s;
}

template <typename Record>
void run(benchmark::State &state, Record record) {
    Scene &s = scene();
    if (!s.renderer) {
        state.SkipWithError("no lavapipe device");
        return;
    }
    double recording = 0.0;
    for (auto _ : state) {
        s.beginFrame();
        const auto start = std::chrono::steady_clock::now();
        record(s);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(seconds);
        recording += seconds;
        s.submit();
    }
    // Averages over all iterations: 2 ms of recording per iteration gives 2,000 ns per draw.
    state.counters["ns_per_draw"] = recording * 1e9 / (double(state.iterations()) * Draws);
}

// The baseline: per draw its pipeline, the four raster sets and one draw.
void BM_BareDraws(benchmark::State &state) {
    run(state, [](Scene &s) {
        rhi::RenderCommandList *list = s.worker->commandList.get();
        DLR::FramebufferRenderer &r = *s.renderer;
        const DLR::FramebufferRenderer::FramebufferEntry &entry = r.entries[0];
        list->setFramebuffer(s.storage->framebuffer.get());
        list->setGraphicsPipelineLayout(r.rasterPipelineLayout);
        list->setViewports(&entry.viewport, 1);
        const rhi::RenderRect scissor{0, 0, 320, 240};
        list->setScissors(&scissor, 1);
        list->setVertexBuffers(0, r.rectVertexViews, 3, r.inputSlots);
        for (uint32_t i = 0; i < Draws; i++) {
            // Instances were prepared in the untimed part, so this loop does not pay for choosing
            // pipelines. It counts on one instance per draw.
            const DLR::FramebufferRenderer::RenderInstance &n = r.instances[i];
            list->setPipeline(n.pipeline);
            list->setGraphicsDescriptorSet(r.rasterCommonSet->get(), 0);
            list->setGraphicsDescriptorSet(r.textureArraySet->get(), 1);
            // Without a TMEM set the texture set is bound again, which keeps the count at four
            // binds per draw.
            list->setGraphicsDescriptorSet(r.tmemArraySet ? r.tmemArraySet->get() : r.textureArraySet->get(), 2);
            list->setGraphicsDescriptorSet(entry.depthWriteSet->get(), 3);
            DLR::RasterParams params;
            params.renderIndex = i;
            list->setGraphicsPushConstants(0, &params, 0, sizeof(params));
            list->drawInstanced(6, 1, n.start, 0);
        }
    });
}

void BM_RecordFramebuffer(benchmark::State &state) {
    run(state, [](Scene &s) { s.renderer->recordFramebuffer(s.worker.get(), 0); });
}

// Manual time also decides how many iterations run, so the benchmark takes longer on the clock
// than its reported time suggests.
BENCHMARK(BM_BareDraws)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RecordFramebuffer)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
