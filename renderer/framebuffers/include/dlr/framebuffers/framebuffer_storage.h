#pragma once
// The GPU side of a framebuffer's copies between guest memory and the GPU:
// uploads of guest bytes decoded into change-pool entries (optionally
// compared with the previous upload, counting the pixels that differ), and
// readbacks of render-target rows encoded in the console's formats.
//
// Bytes handed in and out are in the console's memory order.
#include <cstdint>
#include <memory>
#include <vector>

#include "dlr/gpu_core/render_worker.h"
#include "dlr/frame/framebuffer_change_pool.h"
#include "dlr/framebuffers/render_target.h"
#include "dlr/gpu_core/framebuffer_descriptor_sets.h"
#include "dlr/gpu_core/shader_library.h"
#include "rhi/rhi.h"

namespace DLR {

// One GPU image of the framebuffer's bytes.
struct FramebufferStorageCopy {
    std::unique_ptr<rhi::RenderBuffer> buffer;
    // Upload heap: the bytes of the last upload.
    std::unique_ptr<rhi::RenderBuffer> stagingBuffer;
    std::unique_ptr<rhi::RenderBufferFormattedView> uploadView;
    std::unique_ptr<rhi::RenderBufferFormattedView> compareView;
    std::unique_ptr<rhi::RenderBufferFormattedView> readbackView;
    std::unique_ptr<FramebufferUploadAuxDescriptorSet> descriptorSet;
    uint32_t bufferSize = 0;
    uint8_t uploadViewSiz = 0;
    uint8_t compareViewSiz = 0;
    uint8_t readbackViewSiz = 0;
};

struct FramebufferStorageReadback {
    std::unique_ptr<FramebufferReadbackDescriptorSet> descriptorSet;
    std::unique_ptr<rhi::RenderBuffer> buffer;
    uint32_t bufferSize = 0;
};

struct FramebufferStorage {
    std::unique_ptr<rhi::RenderBuffer> changeCountBuffer;
    std::unique_ptr<rhi::RenderBuffer> changeCountReadbackBuffer;
    std::unique_ptr<FramebufferUploadDescriptorSet> changeCountDescriptorSet;
    // One per upload of the frame; the newest at copyCount - 1.
    std::vector<FramebufferStorageCopy> copies;
    std::vector<FramebufferStorageReadback> readbacks;
    uint32_t copyCount = 0;
    uint32_t readbackCount = 0;
    uint32_t readbackIndex = 0;

    // Bytes of width x height pixels at pixel size code siz.
    static uint32_t imageBytes(uint32_t width, uint32_t height, uint8_t siz) { return height * ((width << siz) >> 1); }

    // Uploads imageBytes(width, height, siz) bytes and decodes them into the
    // change at row 0. Returns width x height without a comparison, else the
    // number of pixels that differ from the previous upload; comparing
    // submits the worker's list, waits for it and begins it again. A previous
    // upload smaller than this one is not compared with. 0, with one line,
    // when the upload buffer cannot be mapped.
    uint32_t copyFromRAM(RenderWorker *worker, FramebufferChange &change, uint32_t width, uint32_t height, uint8_t siz,
                         uint8_t fmt, const uint8_t *bytes, bool noCompare, const ShaderLibrary &shaderLibrary);
    // Records the encoding of rows [rowStart, rowEnd) of the target (read one
    // texel per console pixel) and their copy into a readback buffer.
    void copyToRAM(RenderWorker *worker, RenderTarget &target, uint32_t width, uint32_t rowStart, uint32_t rowEnd,
                   uint8_t siz, uint8_t fmt, uint32_t ditherPattern, uint32_t ditherRandomSeed,
                   const ShaderLibrary &shaderLibrary);
    // Once the readbacks' GPU work is done: copies the rows of the next
    // readback, in recording order, to destination. False, with nothing
    // written, when every recorded readback was handed out or its buffer
    // cannot be mapped.
    bool copyNextReadback(uint32_t rowStart, uint32_t rowEnd, uint32_t width, uint8_t siz, uint8_t *destination);
    // At frame boundaries: keeps the newest copy, at index 0, as the reference
    // of the next comparison and rewinds the readbacks.
    void trimCopies();
};

}  // namespace DLR
