#pragma once
// The last step of every presented frame: the picture the video interface
// shows, fitted whole into the window with its aspect kept, centred, sampled
// with the chosen filtering and the VI's gamma, as one full-screen triangle.
#include <cstdint>
#include <memory>

#include "dlr/common/records.h"
#include "dlr/common/vector_types.h"
#include "dlr/gpu_core/pass_descriptor_sets.h"
#include "dlr/gpu_core/shader_library.h"
#include "rhi/rhi.h"

namespace DLR {

struct VIRenderer {
    enum Filtering : int32_t { Nearest = 0, Linear = 1, AntiAliasedPixelScaling = 2 };

    struct RenderParams {
        rhi::RenderDevice *device = nullptr;
        rhi::RenderCommandList *commandList = nullptr;  // the swap-chain framebuffer bound
        const rhi::RenderTexture *texture = nullptr;
        const rhi::RenderSwapChain *swapChain = nullptr;
        const ShaderLibrary *shaderLibrary = nullptr;
        float4 resolutionScale = {1.0f, 1.0f, 1.0f, 1.0f};
        uint32_t downsampleMultiplier = 1;
        uint32_t textureWidth = 0;
        uint32_t textureHeight = 0;
        int32_t filtering = Linear;
        const VI *vi = nullptr;
        bool removeBlackBorders = true;
    };

    std::unique_ptr<VideoInterfaceDescriptorSet> descriptorSet;
    const rhi::RenderSampler *descriptorSetSampler = nullptr;

    void render(const RenderParams &params);
    // Where the picture goes in a window of the swap chain's size.
    static void computeOutputRect(const rhi::RenderSwapChain &swapChain, const VI &vi, float2 resolutionScale,
                                  uint32_t downsampleMultiplier, bool removeBlackBorders, rhi::RenderViewport &viewport,
                                  rhi::RenderRect &scissor);
    // The same for a window of width x height.
    static void computeOutputRect(uint32_t windowWidth, uint32_t windowHeight, const VI &vi, float2 resolutionScale,
                                  uint32_t downsampleMultiplier, bool removeBlackBorders, rhi::RenderViewport &viewport,
                                  rhi::RenderRect &scissor);
};

}  // namespace DLR
