// Building one specialised raster shader on lavapipe (specialisation of the
// two modules, shader objects and pipeline) against creating one ubershader
// pipeline from its programs, in the same run. Mesa's shader cache is off so
// that every iteration compiles.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

#include "dlr/gpu_core/multisampling.h"
#include "dlr/gpu_core/raster_shader.h"
#include "dlr/gpu_core/raster_shader_uber.h"
#include "dlr/gpu_core/shader_library.h"
#include "raster_uber_frag.h"
#include "raster_uber_vert.h"
#include "rhi/vulkan.h"

namespace {

// Times two ways to a usable raster pipeline on one shared device: compiling a shader specialised
// for a fixed description, and building the ubershader pipeline from its embedded SPIR-V. Device
// is created on first use and sets the driver variables before the Vulkan interface, because the
// drivers read them from the environment. It also finishes the ubershader's own pipelines up
// front, so their creation does not overlap the timed loops. Both benchmarks then use that
// ubershader's pipeline layout, and the specialised path also reuses modules prepared once.
struct Device {
    std::unique_ptr<rhi::RenderInterface> renderInterface;
    std::unique_ptr<rhi::RenderDevice> device;
    std::unique_ptr<DLR::ShaderLibrary> library;
    std::unique_ptr<DLR::RasterShaderUber> uber;
    std::unique_ptr<DLR::RasterSpecializationModules> modules;

    static Device &get() {
        static Device d;
        return d;
    }

    Device() {
        setenv("VK_ICD_FILENAMES", "/usr/share/vulkan/icd.d/lvp_icd.x86_64.json", 1);
        setenv("MESA_SHADER_CACHE_DISABLE", "true", 1);
        renderInterface = rhi::createVulkanInterface();
        device = renderInterface->createDevice("");
        library = std::make_unique<DLR::ShaderLibrary>(false, false);
        library->setupCommonShaders(renderInterface.get(), device.get());
        uber = std::make_unique<DLR::RasterShaderUber>(device.get(), rhi::RenderShaderFormat::SPIRV,
                                                       DLR::createMultisampling(1, false), *library, 1);
        uber->waitForPipelineCreation();
        modules = std::make_unique<DLR::RasterSpecializationModules>(device->getCapabilities().descriptorIndexing);
    }
};

// One-cycle texel times shade, alpha compare, a fog blend.
DLR::ShaderDescription description() {
    DLR::ShaderDescription d;
    // The terms occupy separate bits, so none disturbs another; the word comes to 0xFFFE24.
    d.ccL = (15u << 20) | (31u << 15) | (7u << 12) | (7u << 9) | (1u << 5) | 4u;
    d.ccH = (15u << 28) | (15u << 24) | (1u << 21) | (4u << 18) | (7u << 15) | (7u << 12) | (7u << 9) |
            (7u << 6) | (7u << 3) | 7u;
    d.omL = (1u << 14) | (3u << 30) | (2u << 26) | 1u;
    // These flags go with the combiner above, which reads the texel and the shade; change them
    // together.
    d.flags = DLR::RenderFlags::usesTexel0 | DLR::RenderFlags::smoothShade;
    return d;
}

void BM_SpecializedShader(benchmark::State &state) {
    Device &d = Device::get();
    const DLR::ShaderDescription desc = description();
    for (auto _ : state) {
        // The same description is compiled each time, so a cache would hide the work after the
        // first iteration. The result goes out of scope inside the loop, so its destruction is
        // timed too.
        auto shader = DLR::RasterShader::compile(d.device.get(), desc, d.uber->pipelineLayout.get(),
                                                 rhi::RenderShaderFormat::SPIRV, DLR::createMultisampling(1, false),
                                                 d.modules.get());
        benchmark::DoNotOptimize(shader);
    }
}
BENCHMARK(BM_SpecializedShader)->Unit(benchmark::kMillisecond);

void BM_UberPipeline(benchmark::State &state) {
    Device &d = Device::get();
    for (auto _ : state) {
        // Shader objects are created inside the loop because the specialised path creates its own
        // as well; moving them out would make the comparison uneven.
        auto vertex = d.device->createShader(raster_uber_vert, sizeof(raster_uber_vert), "main",
                                             rhi::RenderShaderFormat::SPIRV);
        auto pixel = d.device->createShader(raster_uber_frag, sizeof(raster_uber_frag), "main",
                                            rhi::RenderShaderFormat::SPIRV);
        DLR::RasterPipelineRequest request;
        request.device = d.device.get();
        request.pipelineLayout = d.uber->pipelineLayout.get();
        // The request holds plain pointers, so both shader objects must live until
        // createRasterPipeline() returns.
        request.vertexShader = vertex.get();
        request.pixelShader = pixel.get();
        request.dualSourceBlend = true;
        request.noDepthClip = true;
        auto pipeline = DLR::createRasterPipeline(request);
        benchmark::DoNotOptimize(pipeline);
    }
}
BENCHMARK(BM_UberPipeline)->Unit(benchmark::kMillisecond);

}  // namespace
