#pragma once
// A texture cache on the recording GPU interface, with its two workers and
// a shader library whose entries stay empty.
#include <memory>

#include "dlr/gpu_core/render_worker.h"
#include "dlr/gpu_core/shader_library.h"
#include "dlr/textures/texture_cache.h"
#include "recording_render.h"

namespace cache_test {

struct RecordingCache {
    rhi_test::RecordingDevice device;
    DLR::RenderWorker direct{&device, "Texture Direct", rhi::RenderCommandListType::DIRECT};
    DLR::RenderWorker copy{&device, "Texture Copy", rhi::RenderCommandListType::COPY};
    DLR::ShaderLibrary library{false, false};
    std::unique_ptr<DLR::TextureCache> cache = std::make_unique<DLR::TextureCache>(&direct, &copy, 1, &library);

    // The texture of a hash once its upload is published, or null.
    DLR::Texture *texture(uint64_t hash) {
        cache->waitForUploads();
        uint32_t index = 0;
        return cache->useTexture(hash, 0, index) ? cache->getTexture(index) : nullptr;
    }
    static const rhi_test::RecordingTexture *recorded(const std::unique_ptr<rhi::RenderTexture> &texture) {
        return static_cast<const rhi_test::RecordingTexture *>(texture.get());
    }
};

}  // namespace cache_test
