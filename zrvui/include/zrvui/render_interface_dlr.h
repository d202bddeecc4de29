/*
 * Wraps drawing state around a frame that the caller opens with start and closes with end. The
 * outer class owns the implementation and hands it to the engine as a plain render interface; the
 * engine's draw calls then reach the implementation between those two calls. Textures are looked
 * up by handle, while images wait by name. The GPU objects are held in owning pointers, but the
 * device, the render interface and the frame's command list are borrowed.
 */
#pragma once
// The engine's render interface on the GPU interface: the UI's geometry is
// drawn into the command list that presents a frame, over the game's image.
// Images handed over by name from any thread wait in a queue until the
// engine loads them.
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include <concurrentqueue/concurrentqueue.h>

#include "rhi/rhi.h"
#include "rml/render_interface.h"

namespace zrvui {

// kind 0: a complete image file; kind 1: raw RGBA8 pixels, rows from the top.
struct ImageFromBytes {
    int32_t kind = 0;
    // The call that queues a complete image file takes no size; the raw pixel call does.
    int32_t width = 0;
    int32_t height = 0;
    std::string name;
    // Raw pixels take four bytes each, so a 64 by 32 image needs 64 * 32 * 4 = 8192 bytes.
    std::vector<uint8_t> bytes;
};

class RmlRenderInterface_DLR_impl : public Rml::RenderInterfaceCompatibility {
public:
    struct TextureData {
        std::unique_ptr<rhi::RenderTexture> texture;
        // Declared after the texture, so it is destroyed first and the set does not outlive what
        // it refers to.
        std::unique_ptr<rhi::RenderDescriptorSet> set;
        bool transitioned = false;
    };

    // Starts with no buffer and zero capacity, so nothing can be written before one has been made
    // and mapped. The mapped pointer belongs to the current buffer and must not be kept across a
    // replacement.
    struct DynamicBuffer {
        std::unique_ptr<rhi::RenderBuffer> buffer;
        uint32_t capacity = 0;
        uint32_t used = 0;
        uint8_t* mapped = nullptr;
        rhi::RenderBufferFlags flags = rhi::RenderBufferFlag::NONE;
    };

    RmlRenderInterface_DLR_impl(rhi::RenderInterface* render_interface, rhi::RenderDevice* device);
    ~RmlRenderInterface_DLR_impl() override;

    void RenderGeometry(Rml::Vertex* vertices, int num_vertices, int* indices, int num_indices,
                        Rml::TextureHandle texture, const Rml::Vector2f& translation) override;
    void EnableScissorRegion(bool enable) override;
    void SetScissorRegion(int x, int y, int width, int height) override;
    bool LoadTexture(Rml::TextureHandle& texture_handle, Rml::Vector2i& texture_dimensions,
                     const Rml::String& source) override;
    bool GenerateTexture(Rml::TextureHandle& texture_handle, const Rml::byte* source,
                         const Rml::Vector2i& source_dimensions) override;
    // Deferred: the texture goes at a later start, once the frames that
    // could read it have completed. Safe from any thread.
    void ReleaseTexture(Rml::TextureHandle texture) override;
    void SetTransform(const float* transform) override;

    // RenderGeometry has no command list parameter, so the list given here has to stay valid until
    // end.
    void start(rhi::RenderCommandList* list, uint32_t width, uint32_t height);
    // The destination framebuffer is first given here; start receives just the size.
    void end(rhi::RenderCommandList* list, rhi::RenderFramebuffer* framebuffer);
    // Takes an rvalue so the pixel bytes can be moved along instead of copied; the caller should
    // not rely on the image's contents afterwards.
    void queue_image(ImageFromBytes&& image);

    uint32_t sample_count() const { return multisampling.sampleCount; }
    const DynamicBuffer& vertex_buffer() const { return vertices; }
    // A released texture still counts until a later start removes it.
    size_t texture_count() const { return textures.size(); }
    size_t retired_buffer_count() const { return retired.size(); }

private:
    bool create_texture(Rml::TextureHandle handle, const uint8_t* pixels, uint32_t width, uint32_t height);
    // Ownership of the texture passes in with the call, leaving the caller's pointer null.
    void add_texture(Rml::TextureHandle handle, std::unique_ptr<rhi::RenderTexture> texture);
    void submit_upload();
    uint32_t allocate(DynamicBuffer& buffer, uint32_t bytes);
    void resize(DynamicBuffer& buffer, uint32_t bytes, bool map);
    void release_pending();

    // Neither pointer is owned: both objects must outlive this one, whose resources come from
    // them.
    rhi::RenderInterface* render_interface;
    rhi::RenderDevice* device;
    int32_t scissor_x = 0, scissor_y = 0, scissor_width = 0, scissor_height = 0;
    bool scissor_enabled = false;
    int32_t target_width = 0, target_height = 0;
    rhi::RenderMultisampling multisampling;
    // These matrices have no initialiser here, so each must be written before it is first read.
    float projection[16];
    float transform[16];
    float combined[16];
    std::unordered_map<Rml::TextureHandle, TextureData> textures;
    Rml::TextureHandle next_handle = 2;
    DynamicBuffer vertices;
    DynamicBuffer indices;
    std::unique_ptr<rhi::RenderSampler> sampler;
    std::unique_ptr<rhi::RenderShader> vertex_shader;
    std::unique_ptr<rhi::RenderShader> pixel_shader;
    std::unique_ptr<rhi::RenderDescriptorSet> set0;
    rhi::DescriptorSetBuilder set1_builder;
    uint32_t texture_descriptor = 0;
    std::unique_ptr<rhi::RenderPipelineLayout> layout;
    std::unique_ptr<rhi::RenderPipeline> pipeline;
    // A pipeline's sample count has to match its render target, so multisampled drawing needs a
    // pipeline of its own.
    std::unique_ptr<rhi::RenderPipeline> pipeline_ms;
    std::unique_ptr<rhi::RenderTexture> ms_texture;
    std::unique_ptr<rhi::RenderTexture> resolved_texture;
    std::unique_ptr<rhi::RenderFramebuffer> ms_framebuffer;
    std::unique_ptr<rhi::RenderDescriptorSet> resolved_set;
    std::unique_ptr<rhi::RenderBuffer> fullscreen_triangle;
    std::unique_ptr<rhi::RenderCommandQueue> copy_queue;
    std::unique_ptr<rhi::RenderCommandList> copy_list;
    std::unique_ptr<rhi::RenderCommandFence> copy_fence;
    std::unique_ptr<rhi::RenderBuffer> upload_buffer;
    uint64_t upload_capacity = 0;
    rhi::RenderCommandList* current_list = nullptr;
    // Replaced buffers stay alive here because commands already recorded may still read them.
    std::vector<std::unique_ptr<rhi::RenderBuffer>> retired;
    // The queue keeps no order between different producer threads, so two threads queuing the same
    // name cannot count on which image comes out last.
    moodycamel::ConcurrentQueue<ImageFromBytes> image_queue;
    // Holds at most one image per name.
    std::unordered_map<std::string, ImageFromBytes> images;
    std::mutex release_mutex;
    std::vector<Rml::TextureHandle> pending_releases;
};

class RmlRenderInterface_DLR {
public:
    RmlRenderInterface_DLR();
    ~RmlRenderInterface_DLR();
    // The implementation cannot be built without the device, which arrives here, so this call must
    // come before any that draws or queues an image.
    void init(rhi::RenderInterface* render_interface, rhi::RenderDevice* device);
    Rml::RenderInterface* get_rml_interface();
    void start(rhi::RenderCommandList* list, uint32_t width, uint32_t height);
    void end(rhi::RenderCommandList* list, rhi::RenderFramebuffer* framebuffer);
    void queue_image_from_bytes_file(const std::string& name, const std::vector<uint8_t>& bytes);
    void queue_image_from_bytes_rgba32(const std::string& name, const std::vector<uint8_t>& bytes, int32_t width,
                                       int32_t height);
    // The pointer stays owned by this object and must not be deleted or kept beyond it.
    RmlRenderInterface_DLR_impl* get_impl() { return impl.get(); }

private:
    std::unique_ptr<RmlRenderInterface_DLR_impl> impl;
};

}  // namespace zrvui
