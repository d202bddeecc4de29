#pragma once
// The present thread's GPU work with the renderer's passes: the records'
// framebuffer operations, the depth-to-colour conversion of a shown
// framebuffer, the image read straight from guest memory, resolve and
// downsample of the shown target, and the VI output into the swap chain.
#include <memory>

#include "dlr/app/present_queue.h"
#include "dlr/frame/framebuffer_change_pool.h"
#include "dlr/framebuffers/framebuffer.h"
#include "dlr/rendering/vi_renderer.h"

namespace DLR {

struct PresentFrameRenderer final : PresentRenderer {
    PresentQueue &queue;
    VIRenderer viRenderer;
    // The picture of the RDRAM path and the changes that carry it.
    Framebuffer ramFramebuffer;
    FramebufferChangePool changePool;

    explicit PresentFrameRenderer(PresentQueue &queue) : queue(queue) {}

    void performOperations(const std::vector<FramebufferOperation> &operations, FramebufferChangePool &pool) override;
    void copyFromTarget(RenderTarget *target, RenderTarget *source, const Framebuffer &framebuffer) override;
    RenderTarget *targetFromRAM(const VI &vi, const std::vector<uint8_t> &ramImage, uint32_t width, uint32_t height) override;
    PresentImage prepareImage(rhi::RenderCommandList *commandList, RenderTarget *target) override;
    void renderVI(rhi::RenderCommandList *commandList, const PresentImage &image, const VI &vi,
                  UserConfiguration::Filtering filtering, bool removeBlackBorders) override;
};

}  // namespace DLR
