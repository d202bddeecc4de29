/*
 * Draws the video interface's picture into the swap chain: it picks the pipeline and sampler for a
 * filter, fits the picture into the window with one scale for both axes, and records a single
 * three-vertex draw. render takes its viewport and scissor from computeOutputRect, whose
 * swap-chain overload only supplies the window size. The descriptor set is kept between calls and
 * rebuilt when the sampler differs from the one it was built with.
 */
#include "dlr/rendering/vi_renderer.h"

#include <cmath>

namespace DLR {

void VIRenderer::computeOutputRect(const rhi::RenderSwapChain &swapChain, const VI &vi, float2 resolutionScale,
                                   uint32_t downsampleMultiplier, bool removeBlackBorders, rhi::RenderViewport &viewport,
                                   rhi::RenderRect &scissor) {
    computeOutputRect(swapChain.getWidth(), swapChain.getHeight(), vi, resolutionScale, downsampleMultiplier,
                      removeBlackBorders, viewport, scissor);
}

void VIRenderer::computeOutputRect(uint32_t windowWidth, uint32_t windowHeight, const VI &vi, float2 resolutionScale,
                                   uint32_t downsampleMultiplier, bool removeBlackBorders, rhi::RenderViewport &viewport,
                                   rhi::RenderRect &scissor) {
    const uint2 view = vi.viewRect();
    // With border removal the view's own size is fitted to the window, otherwise a fixed 320x240
    // frame.
    const float vx = removeBlackBorders ? static_cast<float>(view.x) : 320.0f;
    const float vy = removeBlackBorders ? static_cast<float>(view.y) : 240.0f;
    const float down = static_cast<float>(downsampleMultiplier);
    const float rx = resolutionScale.x * vx / down;
    const float ry = resolutionScale.y * vy / down;
    const float kx = rx / vx;
    const float ky = ry / vy;
    const float w = static_cast<float>(windowWidth);
    const float h = static_cast<float>(windowHeight);
    // The smaller of the two window-to-picture ratios wins, so the picture fits on both axes. A
    // 1920x1080 window with a 320x240 frame, scale 2 and no downsampling gives rx 640, ry 480 and
    // s = 1080 / 480 = 2.25.
    const float s = (rx / ry < w / h) ? h / ry : w / rx;
    // Takes a normalised position, with 0.5 landing on the window's centre. In the same example 0
    // maps to 2.25 * -320 + 960 = 240 and 1 maps to 1680, which leaves 240 pixels on each side.
    auto mapX = [&](float x) { return s * (kx * x * vx - rx / 2.0f) + w / 2.0f; };
    auto mapY = [&](float y) { return s * (ky * y * vy - ry / 2.0f) + h / 2.0f; };

    const float4 v = vi.normalizedViewportRect();
    const float px = mapX(v.x), py = mapY(v.y);
    const float qx = mapX(v.x + v.z), qy = mapY(v.y + v.w);
    viewport = {px, py, qx - px, qy - py, 0.0f, 1.0f};

    const float4 c = vi.normalizedScissorRect();
    // Each edge is rounded on its own, since the scissor is in whole pixels; the viewport keeps
    // its fractions.
    scissor.left = static_cast<int32_t>(std::lround(mapX(c.x)));
    scissor.top = static_cast<int32_t>(std::lround(mapY(c.y)));
    scissor.right = static_cast<int32_t>(std::lround(mapX(c.x + c.z)));
    scissor.bottom = static_cast<int32_t>(std::lround(mapY(c.y + c.w)));
}

void VIRenderer::render(const RenderParams &params) {
    const ShaderLibrary &library = *params.shaderLibrary;
    const rhi::RenderSampler *sampler = nullptr;
    const ShaderLibrary::Entry *entry = nullptr;
    switch (params.filtering) {
    case Nearest:
        sampler = library.nearestSamplers.borderBorder.get();
        entry = &library.videoInterfaceNearest;
        break;
    case AntiAliasedPixelScaling:
        sampler = library.linearSamplers.borderBorder.get();
        entry = &library.videoInterfacePixelScaling;
        break;
    default:
        sampler = library.linearSamplers.borderBorder.get();
        entry = &library.videoInterfaceLinear;
        break;
    }
    // Leaves before the descriptor set or command list is touched, so a filter without a pipeline
    // draws nothing.
    if (entry->pipeline == nullptr) {
        return;
    }
    // The sampler goes in through the set's constructor, so a new sampler needs a new set. The two
    // filters that share the linear sampler can follow each other without a rebuild.
    if (descriptorSet == nullptr || sampler != descriptorSetSampler) {
        auto created = std::make_unique<VideoInterfaceDescriptorSet>(sampler, params.device);
        descriptorSet = std::move(created);
        descriptorSetSampler = sampler;
    }
    descriptorSet->setTexture(descriptorSet->gInput, params.texture, rhi::RenderTextureLayout::SHADER_READ);

    const VI &vi = *params.vi;
    rhi::RenderViewport viewport;
    rhi::RenderRect scissor;
    const float2 scale = {params.resolutionScale.x, params.resolutionScale.y};
    computeOutputRect(*params.swapChain, vi, scale, params.downsampleMultiplier, params.removeBlackBorders, viewport,
                      scissor);
    rhi::RenderCommandList *list = params.commandList;
    list->setViewports(&viewport, 1);
    list->setScissors(&scissor, 1);

    const uint2 view = vi.viewRect();
    const float down = static_cast<float>(params.downsampleMultiplier);
    VideoInterfaceCB constants;
    constants.videoResolution[0] = scale.x * static_cast<float>(view.x) / down;
    constants.videoResolution[1] = scale.y * static_cast<float>(view.y) / down;
    constants.textureResolution[0] = static_cast<float>(params.textureWidth);
    constants.textureResolution[1] = static_cast<float>(params.textureHeight);
    constants.gamma = vi.gamma();

    list->setPipeline(entry->pipeline.get());
    list->setGraphicsPipelineLayout(entry->layout.get());
    list->setGraphicsDescriptorSet(descriptorSet->get(), 0);
    list->setGraphicsPushConstants(0, &constants, 0, 0);
    // No vertex buffer is bound, so the vertex shader has to make its three positions from the
    // vertex index.
    list->setVertexBuffers(0, nullptr, 0, nullptr);
    list->drawInstanced(3, 1, 0, 0);
}

}  // namespace DLR
