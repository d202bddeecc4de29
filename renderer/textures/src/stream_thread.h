#pragma once
// One "DLR Stream" thread of the texture cache: takes the newest request,
// reads and decodes the image, uploads it on its own copy queue and posts
// the result for the upload thread.
#include <atomic>
#include <memory>
#include <thread>

#include "dlr/gpu_core/render_worker.h"
#include "dlr/textures/texture_cache.h"

namespace DLR {

struct TextureCache::StreamThread {
    std::unique_ptr<RenderWorker> worker;
    TextureCache *textureCache;
    std::unique_ptr<std::thread> thread;
    std::atomic<bool> running{true};
    std::unique_ptr<rhi::RenderBuffer> stagingSlot;

    explicit StreamThread(TextureCache *textureCache);
    // Serves a request it already took, then ends.
    ~StreamThread();
    StreamThread(const StreamThread &) = delete;
    StreamThread &operator=(const StreamThread &) = delete;

    void loop();
    // Reads, decodes and uploads one image and posts it; false (nothing
    // posted) when it is missing, unreadable or no image.
    bool stream(const StreamRequest &request, std::vector<uint8_t> &bytes);
};

}  // namespace DLR
