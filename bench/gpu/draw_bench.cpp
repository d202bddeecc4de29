// Recording 10,000 draws of one triangle into one command list on lavapipe,
// submitted and waited for in every iteration. The reported time is the CPU
// time of recording only; the baseline records the same draws with vkCmdDraw
// on the list's command buffer directly.
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>

#include <benchmark/benchmark.h>

#include "rhi/vulkan.h"
#include "triangle_pipeline.h"

using namespace rhi;

namespace {

// Divides the recorded time in run(), so both benchmarks have to record exactly this many draws
// for ns_per_draw to hold.
constexpr int Draws = 10000;

// Members are destroyed in reverse order, so the buffer, pipeline, framebuffer and texture go
// before the device that made them, and the device before its interface.
struct Scene {
    std::unique_ptr<RenderInterface> renderInterface;
    std::unique_ptr<RenderDevice> device;
    std::unique_ptr<RenderCommandQueue> queue;
    std::unique_ptr<RenderCommandList> list;
    std::unique_ptr<RenderCommandFence> fence;
    std::unique_ptr<RenderTexture> target;
    std::unique_ptr<RenderFramebuffer> framebuffer;
    rhi_test::TrianglePipeline triangle;
    std::unique_ptr<RenderBuffer> vertices;

    bool open() {
        // Both variables must be set before createVulkanInterface(), because the Vulkan loader
        // reads them to choose its drivers. The final 1 overwrites a value already in the
        // environment.
        setenv("VK_ICD_FILENAMES", "/usr/share/vulkan/icd.d/lvp_icd.x86_64.json", 1);
        setenv("VK_DRIVER_FILES", "/usr/share/vulkan/icd.d/lvp_icd.x86_64.json", 1);
        renderInterface = createVulkanInterface();
        if (!renderInterface) return false;
        device = renderInterface->createDevice("");
        if (!device) return false;
        queue = device->createCommandQueue(RenderCommandListType::DIRECT);
        list = queue->createCommandList();
        fence = device->createCommandFence();
        RenderTextureDesc desc;
        desc.dimension = RenderTextureDimension::TEXTURE_2D;
        desc.width = desc.height = 64;
        desc.depth = desc.mipLevels = desc.arraySize = 1;
        desc.format = RenderFormat::R8G8B8A8_UNORM;
        desc.flags = RenderTextureFlag::RENDER_TARGET;
        target = device->createTexture(desc);
        // colorAttachments takes an array of pointers; the address of this one local serves as an
        // array of one.
        const RenderTexture *color = target.get();
        RenderFramebufferDesc framebufferDesc;
        framebufferDesc.colorAttachments = &color;
        framebufferDesc.colorAttachmentsCount = 1;
        framebuffer = device->createFramebuffer(framebufferDesc);
        // The pipeline's format has to match the target's, set above.
        triangle = rhi_test::makeTrianglePipeline(device.get(), RenderFormat::R8G8B8A8_UNORM);
        const rhi_test::TriangleVertex corners[] = {
            {-0.5f, -0.5f, 0.5f, 1, 0, 0}, {0.5f, -0.5f, 0.5f, 1, 0, 0}, {0.0f, 0.5f, 0.5f, 1, 0, 0}};
        vertices = rhi_test::makeTriangleVertices(device.get(), corners, 3);
        return true;
    }

    // Opens the list inside the framebuffer's render pass, ready to draw.
    void beginFrame() {
        // Everything a draw needs is recorded here, before the clock starts: vkCmdDraw on the raw
        // command buffer gets no help from the list.
        list->begin();
        RenderTextureBarrier barrier(target.get(), RenderTextureLayout::COLOR_WRITE);
        list->barriers(RenderBarrierStage::GRAPHICS, nullptr, 0, &barrier, 1);
        list->setFramebuffer(framebuffer.get());
        rhi_test::bindTrianglePipeline(list.get(), triangle, vertices.get(), 3, 64, 64);
        list->clearColor(0, RenderColor{});
    }

    // Waiting on the fence lets the next iteration begin the same list again, and keeps lavapipe's
    // rendering, which uses the CPU, out of the next recording.
    void submit() {
        list->end();
        queue->executeCommandLists(list.get(), fence.get());
        queue->waitForCommandFence(fence.get());
    }
};

Scene &scene() {
    static Scene s;
    // The static's initializer runs open() on the first call only. A failure is not retried:
    // device stays null, and run() tests for that.
    static bool opened = s.open();
    (void)opened;
    return s;
}

// Times record alone; beginFrame() and submit() fall outside the two clock reads.
template <typename Record>
void run(benchmark::State &state, Record record) {
    Scene &s = scene();
    if (!s.device) {
        state.SkipWithError("no lavapipe device");
        return;
    }
    double recording = 0.0;
    for (auto _ : state) {
        s.beginFrame();
        const auto start = std::chrono::steady_clock::now();
        record(s);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        // UseManualTime() makes the library report this value in place of its own measurement.
        state.SetIterationTime(seconds);
        recording += seconds;
        s.submit();
    }
    // For example, 10 iterations of 0.001 s each give 0.01 * 1e9 / (10 * 10000) = 100 ns.
    state.counters["ns_per_draw"] = recording * 1e9 / (double(state.iterations()) * Draws);
}

void BM_RecordDrawsNative(benchmark::State &state) {
    run(state, [](Scene &s) {
        // The cast is unchecked; it holds because the list comes from a device of
        // createVulkanInterface().
        VkCommandBuffer buffer = static_cast<VulkanCommandList *>(s.list.get())->vk;
        for (int i = 0; i < Draws; i++) {
            vkCmdDraw(buffer, 3, 1, 0, 0);
        }
    });
}

void BM_RecordDraws(benchmark::State &state) {
    run(state, [](Scene &s) {
        RenderCommandList *list = s.list.get();
        for (int i = 0; i < Draws; i++) {
            list->drawInstanced(3, 1, 0, 0);
        }
    });
}

BENCHMARK(BM_RecordDrawsNative)->UseManualTime()->Iterations(10)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RecordDraws)->UseManualTime()->Iterations(10)->Unit(benchmark::kMicrosecond);

} // namespace
