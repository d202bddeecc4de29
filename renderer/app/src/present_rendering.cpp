/*
 * Does the GPU side of presenting for PresentQueue: it brings framebuffers up to date, turns a RAM
 * image into a render target and draws the chosen target through the VI renderer. For each frame
 * with a picture, prepareImage first yields a texture that can be sampled, then renderVI draws it
 * with the sizes and scales found there. The worker, the shader library and the shared state come
 * from the queue's ext, so they have to be set before any call.
 */
#include "dlr/app/present_rendering.h"

#include <algorithm>

#include "dlr/gpu_core/shader_library.h"

namespace DLR {

void PresentFrameRenderer::performOperations(const std::vector<FramebufferOperation> &operations,
                                             FramebufferChangePool &pool) {
    SharedRenderState &shared = *queue.ext.sharedRenderState;
    float2 scale;
    {
        // The scale is copied and this lock released before framebufferMutex is taken, so the two
        // are not nested here.
        std::lock_guard lock(shared.mutex);
        scale = shared.resolutionScale;
    }
    std::lock_guard lock(shared.framebufferMutex);
    // Declared after the lock, so it is destroyed first and the execution ends while the
    // framebuffers are still locked.
    RenderWorkerExecution execution(queue.ext.worker);
    shared.framebufferManager.performOperations(queue.ext.worker, pool, nullptr, *queue.ext.shaderLibrary, nullptr,
                                                operations, shared.renderTargetManager, scale, 0, 0, nullptr);
}

// Copies just the area that was modified. Negative values are clamped before the cast, since -1
// would become 4294967295 as unsigned. The caller holds framebufferMutex.
void PresentFrameRenderer::copyFromTarget(RenderTarget *target, RenderTarget *source, const Framebuffer &framebuffer) {
    const FixedRect &area = framebuffer.modifiedArea;
    RenderWorkerExecution execution(queue.ext.worker);
    target->copyFromTarget(queue.ext.worker, *source, uint32_t(std::max(0, area.left(false))),
                           uint32_t(std::max(0, area.top(false))), uint32_t(std::max(0, area.width(false, true))),
                           uint32_t(std::max(0, area.height(false, true))), *queue.ext.shaderLibrary);
}

RenderTarget *PresentFrameRenderer::targetFromRAM(const VI &vi, const std::vector<uint8_t> &ramImage, uint32_t width,
                                                  uint32_t height) {
    SharedRenderState &shared = *queue.ext.sharedRenderState;
    RenderWorker *worker = queue.ext.worker;
    const ShaderLibrary &library = *queue.ext.shaderLibrary;
    ramFramebuffer.address = vi.framebufferAddress();
    ramFramebuffer.width = width;
    ramFramebuffer.height = height;
    ramFramebuffer.siz = vi.pixelSize();
    // With rows of 640 bytes and a height of 240, the end lies 153600 bytes after the address.
    ramFramebuffer.addressEnd = ramFramebuffer.address + ramFramebuffer.imageRowBytes(width) * height;
    RenderTarget *target = nullptr;
    {
        std::lock_guard lock(shared.framebufferMutex);
        target = shared.renderTargetManager.get(RenderTargetKey(ramFramebuffer.address, width, ramFramebuffer.siz, 1), true);
    }
    RenderWorkerExecution execution(worker);
    // The RAM image has the game's own size, so the target gets exactly that, with scale 1 and no
    // downsampling, whatever the user's resolution setting is.
    target->resize(worker, width, height);
    target->resolutionScale = {1.0f, 1.0f};
    target->downsampleMultiplier = 1;
    ramFramebuffer.storage.trimCopies();
    // Rows that the image does not reach keep this clear instead of an earlier picture.
    target->clearColorTarget(worker);
    // Counts whole rows only, so the copy does not read past the image: 100000 bytes at 640 a row
    // give 156 rows, and the partial one is left out. An empty image gives 0 and skips the copy.
    const uint32_t rows = ramFramebuffer.imageRowBytes(width) > 0
                              ? std::min<uint32_t>(height, uint32_t(ramImage.size() / ramFramebuffer.imageRowBytes(width)))
                              : 0;
    if (rows > 0) {
        FramebufferChange *change =
            ramFramebuffer.copyRAMToChangePool(worker, changePool, 1, 0, ramImage.data(), rows, library);
        if (change != nullptr) {
            target->copyFromChanges(worker, *change, width, rows, 0, library);
        }
    }
    changePool.reset();
    return target;
}

PresentImage PresentFrameRenderer::prepareImage(rhi::RenderCommandList *, RenderTarget *target) {
    RenderWorker *worker = queue.ext.worker;
    const ShaderLibrary &library = *queue.ext.shaderLibrary;
    PresentImage image;
    image.resolutionScale = target->resolutionScale;
    image.format = target->format;
    // The size handed on is that of the chosen texture: a 1280x960 target with a multiplier of 2
    // gives 640x480. Otherwise the target is resolved and keeps its full size.
    if (target->downsampleMultiplier > 1) {
        target->downsampleTarget(worker, library);
        image.texture = target->downsampledTexture.get();
        image.downsampleFactor = target->downsampleMultiplier;
        image.width = target->width / target->downsampleMultiplier;
        image.height = target->height / target->downsampleMultiplier;
    } else {
        target->resolveTarget(worker, library);
        image.texture = target->getResolvedTexture();
        image.width = target->width;
        image.height = target->height;
    }
    return image;
}

void PresentFrameRenderer::renderVI(rhi::RenderCommandList *commandList, const PresentImage &image, const VI &vi,
                                    UserConfiguration::Filtering filtering, bool removeBlackBorders) {
    VIRenderer::RenderParams params;
    params.device = queue.ext.device;
    params.commandList = commandList;
    params.texture = image.texture;
    params.swapChain = queue.ext.swapChain;
    params.shaderLibrary = queue.ext.shaderLibrary;
    params.resolutionScale = {image.resolutionScale.x, image.resolutionScale.y, 1.0f, 1.0f};
    params.downsampleMultiplier = image.downsampleFactor;
    params.textureWidth = image.width;
    params.textureHeight = image.height;
    params.filtering = int32_t(filtering);
    // Passed by address, so the VI has to outlive the render call below.
    params.vi = &vi;
    params.removeBlackBorders = removeBlackBorders;
    viRenderer.render(params);
}

}  // namespace DLR
