// One specialised raster shader with its pipeline.
#pragma once

#include <cstdint>
#include <memory>

#include "dlr/shaders/raster_shader_text.h"
#include "dlr/shaders/shader_description.h"

namespace rhi {
struct RenderDevice;
struct RenderPipeline;
struct RenderPipelineLayout;
struct RenderMultisampling;
enum class RenderShaderFormat : uint32_t;
}  // namespace rhi

namespace DLR {

struct RasterSpecializationModules;

struct RasterShader {
    ShaderDescription description;
    rhi::RenderDevice *device = nullptr;
    std::unique_ptr<rhi::RenderPipeline> pipeline;

    RasterShader();
    ~RasterShader();

    // The vertex and pixel entry texts that fix the description's
    // RenderParams as constants and forward to RasterVS and RasterPS.
    static RasterShaderText generateShaderText(const ShaderDescription &description) {
        return generateRasterShaderText(description);
    }

    // The description's specialised shader: on Vulkan the specialisation
    // modules with the description's RenderParams as constants, folded by
    // the optimiser. None when the optimiser fails (one line on standard
    // error) and on devices of another shader format, whose draws keep the
    // ubershader.
    static std::unique_ptr<RasterShader> compile(rhi::RenderDevice *device, const ShaderDescription &description,
                                                 const rhi::RenderPipelineLayout *pipelineLayout,
                                                 rhi::RenderShaderFormat shaderFormat,
                                                 const rhi::RenderMultisampling &multisampling,
                                                 const RasterSpecializationModules *modules);
};

} // namespace DLR
