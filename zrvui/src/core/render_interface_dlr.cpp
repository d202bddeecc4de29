/*
 * Draws the geometry RmlUi hands over on a DLR render device and keeps the textures it uses. A
 * frame runs start, then RenderGeometry calls, then end: start maps the vertex and index buffers
 * and binds a pipeline, each draw appends its data to them and records into the list given to
 * start, and end unmaps them and forgets the list. With multisampling, draws go to a private
 * target that end resolves and draws onto the caller's framebuffer. Texture pixels go through a
 * separate copy queue that is waited for, and released textures stay until the next start.
 */
#include "zrvui/render_interface_dlr.h"

#include <cfloat>
#include <cstring>

#include "dlr/textures/texture.h"
#include "dlr/textures/texture_decoding.h"
#include "ui_frag.h"
#include "ui_vert.h"

namespace zrvui {

namespace {

using namespace rhi;

constexpr uint32_t initial_vertex_bytes = 10240;
constexpr uint32_t initial_index_bytes = 4096;
// Eighteen floats of four bytes: a 16-float matrix, then the x and y translation. The constants
// arrays in RenderGeometry and end are pushed with this size, so all three have to change
// together.
constexpr uint32_t push_constant_bytes = 72;

const RenderInputSlot vertex_slot = {0, sizeof(Rml::Vertex), RenderInputSlotClassification::PER_VERTEX_DATA};
// The offsets follow Rml::Vertex: position in bytes 0 to 7, colour in 8 to 11, texture coordinates
// from 12. Vertices are copied byte for byte, so a change to that struct has to be matched here.
const RenderInputElement vertex_elements[] = {
    {"POSITION", 0, 0, RenderFormat::R32G32_FLOAT, 0, 0},
    {"COLOR", 0, 1, RenderFormat::R8G8B8A8_UNORM, 0, 8},
    {"TEXCOORD", 0, 2, RenderFormat::R32G32_FLOAT, 0, 12},
};

void set_identity(float* m) {
    std::memset(m, 0, 16 * sizeof(float));
    m[0] = m[5] = m[10] = m[15] = 1.0f;
}

// Column-major: element (row r, column c) at c * 4 + r.
void multiply(float* out, const float* a, const float* b) {
    // Built in a local array first, so out may be the same matrix as a or b.
    float result[16];
    for (int c = 0; c < 4; c++)
        for (int r = 0; r < 4; r++) {
            float sum = 0.0f;
            // Row r of a times column c of b: the product applies b first and then a, which is why
            // combined is transform followed by projection.
            for (int k = 0; k < 4; k++) sum += a[k * 4 + r] * b[c * 4 + k];
            result[c * 4 + r] = sum;
        }
    std::memcpy(out, result, sizeof(result));
}

// Rounds up to a multiple of 256: 1 gives 256, 256 stays 256 and 257 gives 512.
uint32_t round_up_256(uint64_t value) { return uint32_t((value + 255) / 256 * 256); }

}  // namespace

RmlRenderInterface_DLR_impl::RmlRenderInterface_DLR_impl(rhi::RenderInterface* render_interface,
                                                         rhi::RenderDevice* device)
    : render_interface(render_interface), device(device) {
    // Either eight samples or the default count; nothing in between is tried. Other methods test
    // sampleCount to choose between the caller's framebuffer and the private target.
    if ((device->getSampleCountsSupported(RenderFormat::B8G8R8A8_UNORM) & RenderSampleCount::COUNT_8) != 0)
        multisampling.sampleCount = 8;
    set_identity(projection);
    set_identity(transform);
    set_identity(combined);

    vertices.flags = RenderBufferFlag::VERTEX;
    indices.flags = RenderBufferFlag::INDEX;
    // Left unmapped, since start maps both buffers. The flags above have to be set first, because
    // resize copies them into the buffer description.
    resize(vertices, initial_vertex_bytes, false);
    resize(indices, initial_index_bytes, false);

    RenderSamplerDesc sampler_desc;
    sampler_desc.addressU = sampler_desc.addressV = sampler_desc.addressW = RenderTextureAddressMode::CLAMP;
    sampler_desc.mipLODBias = -0.5f;
    sampler_desc.maxLOD = FLT_MAX;
    sampler = device->createSampler(sampler_desc);

    // Only SPIR-V is built here.
    const RenderShaderFormat format = render_interface->getCapabilities().shaderFormat;
    vertex_shader = device->createShader(ui_vert, sizeof(ui_vert), "main", format);
    pixel_shader = device->createShader(ui_frag, sizeof(ui_frag), "main", format);

    DescriptorSetBuilder set0_builder;
    set0_builder.begin();
    // The sampler is the same for all draws and sits in set 0. Only the texture is in set 1, so
    // that set alone changes from draw to draw.
    set0_builder.addImmutableSampler(1, sampler.get());
    set0_builder.end();
    set0 = set0_builder.create(device);

    set1_builder.begin();
    // The builder is a member because add_texture creates a set from it for each texture, writing
    // to the index returned here.
    texture_descriptor = set1_builder.addRange(RenderDescriptorRangeType::TEXTURE, 2, 1);
    set1_builder.end();

    PipelineLayoutBuilder layout_builder;
    layout_builder.begin(false, true);
    layout_builder.addPushConstantRange(0, 0, push_constant_bytes, RenderShaderStageFlag::VERTEX, 0);
    layout_builder.addDescriptorSetLayout(set0_builder.descriptorSetDesc);
    layout_builder.addDescriptorSetLayout(set1_builder.descriptorSetDesc);
    layout_builder.end();
    layout = layout_builder.create(device);

    RenderGraphicsPipelineDesc desc;
    desc.pipelineLayout = layout.get();
    desc.vertexShader = vertex_shader.get();
    desc.pixelShader = pixel_shader.get();
    desc.primitiveTopology = RenderPrimitiveTopology::TRIANGLE_LIST;
    desc.cullMode = RenderCullMode::NONE;
    desc.depthClipEnabled = false;
    desc.renderTargetFormat[0] = RenderFormat::B8G8R8A8_UNORM;
    desc.renderTargetCount = 1;
    RenderBlendDesc& blend = desc.renderTargetBlend[0];
    blend.blendEnabled = true;
    blend.srcBlend = RenderBlend::SRC_ALPHA;
    blend.dstBlend = RenderBlend::INV_SRC_ALPHA;
    blend.blendOp = RenderBlendOperation::ADD;
    // Alpha adds up as coverage, unlike colour: 0.5 over 0.5 gives 0.5 + 0.5 * 0.5 = 0.75, where
    // SRC_ALPHA would give 0.5.
    blend.srcBlendAlpha = RenderBlend::ONE;
    blend.dstBlendAlpha = RenderBlend::INV_SRC_ALPHA;
    blend.blendOpAlpha = RenderBlendOperation::ADD;
    blend.renderTargetWriteMask = 0xF;
    desc.inputSlots = &vertex_slot;
    desc.inputSlotsCount = 1;
    desc.inputElements = vertex_elements;
    desc.inputElementsCount = 3;
    pipeline = device->createGraphicsPipeline(desc);

    if (multisampling.sampleCount > 1) {
        // The description is reused, so the two pipelines differ in multisampling alone. The plain
        // one is still needed, because end draws the resolved picture with it.
        desc.multisampling = multisampling;
        pipeline_ms = device->createGraphicsPipeline(desc);
        resolved_set = set1_builder.create(device);
        RenderBufferDesc buffer_desc;
        buffer_desc.size = 3 * sizeof(Rml::Vertex);
        buffer_desc.heapType = RenderHeapType::UPLOAD;
        buffer_desc.flags = RenderBufferFlag::VERTEX;
        fullscreen_triangle = device->createBuffer(buffer_desc);
        const Rml::Colourb white{255, 255, 255, 255};
        // One triangle larger than the screen: with corners at x = 3 and y = -3 it covers the
        // whole clip square. Its texture coordinates reach 2 at those corners and so exactly 1 at
        // the square's edges, for example (1, 1) at the point (1, -1).
        const Rml::Vertex triangle[3] = {
            {{-1.0f, 1.0f}, white, {0.0f, 0.0f}},
            {{-1.0f, -3.0f}, white, {0.0f, 2.0f}},
            {{3.0f, 1.0f}, white, {2.0f, 0.0f}},
        };
        std::memcpy(fullscreen_triangle->map(), triangle, sizeof(triangle));
        fullscreen_triangle->unmap();
    }

    copy_queue = device->createCommandQueue(RenderCommandListType::COPY);
    copy_list = copy_queue->createCommandList();
    copy_fence = device->createCommandFence();
}

// The buffers are still mapped here only if start ran without its end.
RmlRenderInterface_DLR_impl::~RmlRenderInterface_DLR_impl() {
    if (vertices.mapped != nullptr) vertices.buffer->unmap();
    if (indices.mapped != nullptr) indices.buffer->unmap();
}

// Replaces the buffer without carrying its contents over. Draws already recorded still refer to
// the old one, so it is kept in retired until the next start.
void RmlRenderInterface_DLR_impl::resize(DynamicBuffer& buffer, uint32_t bytes, bool map) {
    if (buffer.mapped != nullptr) {
        buffer.buffer->unmap();
        buffer.mapped = nullptr;
    }
    if (buffer.buffer) retired.push_back(std::move(buffer.buffer));
    RenderBufferDesc desc;
    desc.size = bytes;
    desc.heapType = RenderHeapType::UPLOAD;
    desc.flags = buffer.flags;
    buffer.buffer = device->createBuffer(desc);
    buffer.capacity = bytes;
    buffer.used = 0;
    if (map) buffer.mapped = static_cast<uint8_t*>(buffer.buffer->map());
}

// Reserves bytes and returns their offset, growing the buffer when they do not fit. With a
// capacity of 10240, 10000 used and 1000 asked for, needed is 11000 and the new buffer gets 16500.
uint32_t RmlRenderInterface_DLR_impl::allocate(DynamicBuffer& buffer, uint32_t bytes) {
    const uint32_t needed = buffer.used + bytes;
    if (buffer.capacity < needed) resize(buffer, needed + needed / 2, true);
    // Read after the resize, which sets used back to 0: in a new buffer the data begins at offset
    // 0.
    const uint32_t offset = buffer.used;
    buffer.used += bytes;
    return offset;
}

// Without multisampling no framebuffer is set here, so the caller has to bind the target itself.
void RmlRenderInterface_DLR_impl::start(rhi::RenderCommandList* list, uint32_t width, uint32_t height) {
    current_list = list;
    if (multisampling.sampleCount == 1) {
        list->setPipeline(pipeline.get());
    } else {
        // target_width and target_height still hold the previous frame's size at this point, so
        // the comparison has to come before they are updated below.
        if (int32_t(width) != target_width || int32_t(height) != target_height) {
            ms_framebuffer.reset();
            RenderTextureDesc desc;
            desc.dimension = RenderTextureDimension::TEXTURE_2D;
            desc.width = width;
            desc.height = height;
            desc.depth = 1;
            desc.mipLevels = 1;
            desc.arraySize = 1;
            desc.format = RenderFormat::B8G8R8A8_UNORM;
            desc.flags = RenderTextureFlag::RENDER_TARGET;
            desc.committed = true;
            // Created before multisampling is added to the description, so this texture has single
            // samples and can receive the resolve.
            resolved_texture = device->createTexture(desc);
            desc.multisampling = multisampling;
            ms_texture = device->createTexture(desc);
            const RenderTexture* attachment = ms_texture.get();
            RenderFramebufferDesc framebuffer_desc;
            framebuffer_desc.colorAttachments = &attachment;
            framebuffer_desc.colorAttachmentsCount = 1;
            ms_framebuffer = device->createFramebuffer(framebuffer_desc);
            resolved_set->setTexture(0, resolved_texture.get(), RenderTextureLayout::SHADER_READ);
        }
        list->setPipeline(pipeline_ms.get());
    }
    list->setGraphicsPipelineLayout(layout.get());
    list->setGraphicsDescriptorSet(set0.get(), 0);

    target_width = int32_t(width);
    target_height = int32_t(height);
    set_identity(projection);
    // Maps pixels to clip space with y pointing down: x from 0 to width becomes -1 to 1, and y
    // from 0 to height becomes 1 to -1.
    projection[0] = 2.0f / float(width);
    projection[5] = -2.0f / float(height);
    // Depth is shrunk, so a transform that moves geometry by 1000 units changes z by only 0.1.
    projection[10] = 0.0001f;
    projection[12] = -1.0f;
    projection[13] = 1.0f;
    multiply(combined, projection, transform);

    // Buffers outgrown in the previous frame and textures released since are dropped here and not
    // earlier, because the previous list refers to them.
    retired.clear();
    release_pending();
    vertices.mapped = static_cast<uint8_t*>(vertices.buffer->map());
    indices.mapped = static_cast<uint8_t*>(indices.buffer->map());
    // Only the write positions go back to 0; a buffer that grew keeps its size for later frames.
    vertices.used = 0;
    indices.used = 0;

    if (multisampling.sampleCount > 1) {
        const RenderTextureBarrier barrier(ms_texture.get(), RenderTextureLayout::COLOR_WRITE);
        list->barriers(RenderBarrierStage::GRAPHICS, nullptr, 0, &barrier, 1);
        list->setFramebuffer(ms_framebuffer.get());
        list->clearColor(0, RenderColor{0.0f, 0.0f, 0.0f, 0.0f});
    }
}

void RmlRenderInterface_DLR_impl::RenderGeometry(Rml::Vertex* vertex_data, int num_vertices, int* index_data,
                                                 int num_indices, Rml::TextureHandle texture,
                                                 const Rml::Vector2f& translation) {
    // current_list is set only between start and end, so geometry that arrives outside a frame is
    // dropped, as is empty geometry.
    if (current_list == nullptr || num_vertices <= 0 || num_indices <= 0) return;
    // Handles 0 and 1 are one-pixel textures made on first use: 0 is opaque white, 1 is
    // transparent black. GenerateTexture gives out 0 for an empty source and LoadTexture gives out
    // 1 for an unknown name.
    if (texture < 2 && textures.find(texture) == textures.end()) {
        const uint8_t pixel[4] = {uint8_t(texture == 0 ? 0xFF : 0), uint8_t(texture == 0 ? 0xFF : 0),
                                  uint8_t(texture == 0 ? 0xFF : 0), uint8_t(texture == 0 ? 0xFF : 0)};
        create_texture(texture, pixel, 1, 1);
    }
    auto found = textures.find(texture);
    // Handles the engine never had are outside the contract: nothing is drawn.
    if (found == textures.end()) return;

    const uint32_t vertex_bytes = uint32_t(num_vertices) * sizeof(Rml::Vertex);
    const uint32_t index_bytes = uint32_t(num_indices) * sizeof(uint32_t);
    // Both reservations have to precede the views below, since either may replace its buffer.
    const uint32_t vo = allocate(vertices, vertex_bytes);
    const uint32_t io = allocate(indices, index_bytes);
    std::memcpy(vertices.mapped + vo, vertex_data, vertex_bytes);
    std::memcpy(indices.mapped + io, index_data, index_bytes);

    RenderCommandList* list = current_list;
    const RenderViewport viewport = {0.0f, 0.0f, float(target_width), float(target_height), 0.0f, 1.0f};
    list->setViewports(&viewport, 1);
    RenderRect scissor;
    if (scissor_enabled) {
        // The rectangle holds edges, not a size: x = 10 with a width of 100 gives 10 and 110.
        scissor = {scissor_x, scissor_y, scissor_x + scissor_width, scissor_y + scissor_height};
    } else {
        scissor = {0, 0, target_width, target_height};
    }
    list->setScissors(&scissor, 1);
    RenderIndexBufferView index_view;
    // Each view begins at this draw's own data, so the indices stay relative to its first vertex
    // and the draw call can pass offsets of 0.
    index_view.buffer = RenderBufferReference(indices.buffer.get(), io);
    index_view.size = index_bytes;
    index_view.format = RenderFormat::R32_UINT;
    list->setIndexBuffer(&index_view);
    RenderVertexBufferView vertex_view;
    vertex_view.buffer = RenderBufferReference(vertices.buffer.get(), vo);
    vertex_view.size = vertex_bytes;
    list->setVertexBuffers(0, &vertex_view, 1, &vertex_slot);

    TextureData& data = found->second;
    // A new texture needs one change to SHADER_READ before it is sampled; the flag keeps later
    // draws and frames from repeating it.
    if (!data.transitioned) {
        const RenderTextureBarrier barrier(data.texture.get(), RenderTextureLayout::SHADER_READ);
        list->barriers(RenderBarrierStage::GRAPHICS, nullptr, 0, &barrier, 1);
        data.transitioned = true;
    }
    list->setGraphicsDescriptorSet(data.set.get(), 1);
    float constants[18];
    std::memcpy(constants, combined, sizeof(combined));
    constants[16] = translation.x;
    constants[17] = translation.y;
    list->setGraphicsPushConstants(0, constants, 0, push_constant_bytes);
    list->drawIndexedInstanced(uint32_t(num_indices), 1, 0, 0, 0);
}

// framebuffer is used only with multisampling; otherwise the draws have already gone to the target
// the caller bound.
void RmlRenderInterface_DLR_impl::end(rhi::RenderCommandList* list, rhi::RenderFramebuffer* framebuffer) {
    if (multisampling.sampleCount > 1) {
        const RenderTextureBarrier to_resolve[2] = {
            RenderTextureBarrier(ms_texture.get(), RenderTextureLayout::RESOLVE_SOURCE),
            RenderTextureBarrier(resolved_texture.get(), RenderTextureLayout::RESOLVE_DEST),
        };
        list->barriers(RenderBarrierStage::COPY, nullptr, 0, to_resolve, 2);
        list->resolveTexture(resolved_texture.get(), ms_texture.get());
        const RenderTextureBarrier to_read(resolved_texture.get(), RenderTextureLayout::SHADER_READ);
        list->barriers(RenderBarrierStage::GRAPHICS, nullptr, 0, &to_read, 1);
        list->setFramebuffer(framebuffer);
        // Replaces pipeline_ms, which start bound and which is meant for the multisampled target.
        list->setPipeline(pipeline.get());
        list->setGraphicsPipelineLayout(layout.get());
        list->setGraphicsDescriptorSet(set0.get(), 0);
        list->setGraphicsDescriptorSet(resolved_set.get(), 1);
        const RenderRect scissor = {0, 0, target_width, target_height};
        list->setScissors(&scissor, 1);
        RenderVertexBufferView view;
        view.buffer = RenderBufferReference(fullscreen_triangle.get(), 0);
        view.size = 3 * sizeof(Rml::Vertex);
        list->setVertexBuffers(0, &view, 1, &vertex_slot);
        float constants[18];
        // The triangle is already in clip coordinates, so it gets an identity matrix. set_identity
        // fills 16 floats, and the two translation slots are set separately.
        set_identity(constants);
        constants[16] = constants[17] = 0.0f;
        list->setGraphicsPushConstants(0, constants, 0, push_constant_bytes);
        list->drawInstanced(3, 1, 0, 0);
    }
    if (vertices.mapped != nullptr) vertices.buffer->unmap();
    if (indices.mapped != nullptr) indices.buffer->unmap();
    // Null tells resize and the destructor that there is nothing left to unmap.
    vertices.mapped = nullptr;
    indices.mapped = nullptr;
    current_list = nullptr;
}

void RmlRenderInterface_DLR_impl::EnableScissorRegion(bool enable) { scissor_enabled = enable; }

void RmlRenderInterface_DLR_impl::SetScissorRegion(int x, int y, int width, int height) {
    scissor_x = x;
    scissor_y = y;
    scissor_width = width;
    scissor_height = height;
}

// Null stands for no transform. Draws already recorded keep the matrix pushed with them; only
// later ones see the new product.
void RmlRenderInterface_DLR_impl::SetTransform(const float* new_transform) {
    if (new_transform == nullptr) {
        set_identity(transform);
    } else {
        std::memcpy(transform, new_transform, sizeof(transform));
    }
    multiply(combined, projection, transform);
}

// Blocks until the copy has finished. This wait is what allows the single upload buffer, command
// list and fence to be used again, and LoadTexture to free its staging buffer on return.
void RmlRenderInterface_DLR_impl::submit_upload() {
    copy_list->end();
    copy_queue->executeCommandLists(copy_list.get(), copy_fence.get());
    copy_queue->waitForCommandFence(copy_fence.get());
}

// Takes ownership of the texture. Its set is written before the move, because the pointer is null
// afterwards. An entry already stored under the handle is replaced.
void RmlRenderInterface_DLR_impl::add_texture(Rml::TextureHandle handle, std::unique_ptr<rhi::RenderTexture> texture) {
    TextureData data;
    data.set = set1_builder.create(device);
    data.set->setTexture(texture_descriptor, texture.get(), RenderTextureLayout::SHADER_READ);
    data.texture = std::move(texture);
    textures[handle] = std::move(data);
}

bool RmlRenderInterface_DLR_impl::create_texture(Rml::TextureHandle handle, const uint8_t* pixels, uint32_t width,
                                                 uint32_t height) {
    RenderTextureDesc desc;
    desc.dimension = RenderTextureDimension::TEXTURE_2D;
    desc.width = width;
    desc.height = height;
    desc.depth = 1;
    desc.mipLevels = 1;
    desc.arraySize = 1;
    desc.format = RenderFormat::R8G8B8A8_UNORM;
    std::unique_ptr<RenderTexture> texture = device->createTexture(desc);
    if (!texture) return false;

    const uint32_t row_bytes = width * 4;
    // Rows in the upload buffer are padded to 256 bytes: a width of 100 has 400 bytes per row and
    // a pitch of 512, while a width of 64 has exactly 256 and is copied in one piece.
    const uint32_t row_pitch = round_up_256(row_bytes);
    const uint64_t needed = uint64_t(height) * row_pitch;
    // The extra half spares a new buffer for slightly larger textures. The old one can go at once,
    // since submit_upload has waited for its last use.
    if (needed > upload_capacity) {
        upload_capacity = needed * 3 / 2;
        RenderBufferDesc buffer_desc;
        buffer_desc.size = upload_capacity;
        buffer_desc.heapType = RenderHeapType::UPLOAD;
        upload_buffer = device->createBuffer(buffer_desc);
    }
    auto* mapped = static_cast<uint8_t*>(upload_buffer->map());
    if (row_pitch == row_bytes) {
        std::memcpy(mapped, pixels, size_t(height) * row_bytes);
    } else {
        for (uint32_t row = 0; row < height; row++)
            std::memcpy(mapped + size_t(row) * row_pitch, pixels + size_t(row) * row_bytes, row_bytes);
    }
    upload_buffer->unmap();

    copy_list->begin();
    const RenderTextureBarrier barrier(texture.get(), RenderTextureLayout::COPY_DEST);
    copy_list->barriers(RenderBarrierStage::COPY, nullptr, 0, &barrier, 1);
    RenderTextureCopyLocation dst;
    dst.texture = texture.get();
    dst.type = RenderTextureCopyType::SUBRESOURCE;
    dst.subresource.index = 0;
    dst.subresource.arrayIndex = 0;
    RenderTextureCopyLocation src;
    src.buffer = upload_buffer.get();
    src.type = RenderTextureCopyType::PLACED_FOOTPRINT;
    src.placedFootprint.format = RenderFormat::R8G8B8A8_UNORM;
    src.placedFootprint.width = width;
    src.placedFootprint.height = height;
    src.placedFootprint.depth = 1;
    // Counted in texels, hence the division by four bytes: a pitch of 512 gives 128.
    src.placedFootprint.rowWidth = row_pitch / 4;
    src.placedFootprint.offset = 0;
    copy_list->copyTextureRegion(dst, src, 0, 0, 0);
    submit_upload();
    add_texture(handle, std::move(texture));
    return true;
}

bool RmlRenderInterface_DLR_impl::LoadTexture(Rml::TextureHandle& texture_handle, Rml::Vector2i& texture_dimensions,
                                              const Rml::String& source) {
    ImageFromBytes record;
    // Drains the queue first, so images queued before this call can be found. try_emplace keeps
    // the first image under a name; a later duplicate has no effect.
    while (image_queue.try_dequeue(record)) {
        std::string name = record.name;
        images.try_emplace(std::move(name), std::move(record));
    }
    auto found = images.find(source);
    if (found == images.end()) {
        // An unknown name still counts as loaded and gets the transparent pixel. An image queued
        // afterwards is found only by another LoadTexture call.
        texture_handle = 1;
        texture_dimensions = {1, 1};
        return true;
    }
    const ImageFromBytes& image = found->second;
    std::unique_ptr<DLR::Texture> loaded;
    std::unique_ptr<RenderBuffer> staging;
    if (image.kind == 1) {
        // Refused rather than read past the vector's end.
        const uint64_t expected = uint64_t(uint32_t(image.width)) * uint32_t(image.height) * 4;
        // Tested before the copy list is begun, so a refusal leaves it closed. A 100 by 50 image
        // needs 20000 bytes. The 64-bit product holds even the largest positive sizes, and others
        // are refused whatever it comes to.
        if (image.width <= 0 || image.height <= 0 || image.bytes.size() < expected) return false;
        copy_list->begin();
        loaded = std::make_unique<DLR::Texture>();
        loaded->setRGBA32(device, copy_list.get(), image.bytes.data(), uint32_t(image.width), uint32_t(image.height),
                          uint32_t(image.width) * 4, staging);
    } else if (image.kind == 0) {
        copy_list->begin();
        // The decoder gets a copy, so the entry in images stays whole for a later load.
        std::vector<uint8_t> bytes = image.bytes;
        loaded = DLR::loadTextureFromBytes(device, copy_list.get(), bytes, staging);
    } else {
        return false;
    }
    // Comes before the result is checked, because the list has been begun and has to be ended even
    // when decoding failed. staging is declared outside the branches so that it outlives this
    // wait.
    submit_upload();
    if (!loaded || !loaded->texture) return false;
    texture_handle = next_handle++;
    texture_dimensions = {int(loaded->width), int(loaded->height)};
    add_texture(texture_handle, std::move(loaded->texture));
    return true;
}

bool RmlRenderInterface_DLR_impl::GenerateTexture(Rml::TextureHandle& texture_handle, const Rml::byte* source,
                                                  const Rml::Vector2i& source_dimensions) {
    // An empty source gets the shared white pixel and uses up no handle.
    if (source_dimensions.x == 0 || source_dimensions.y == 0) {
        texture_handle = 0;
        return true;
    }
    texture_handle = next_handle++;
    return create_texture(texture_handle, source, uint32_t(source_dimensions.x), uint32_t(source_dimensions.y));
}

// Only notes the handle, because the current list may still draw with the texture. The shared
// handles 0 and 1 are kept.
void RmlRenderInterface_DLR_impl::ReleaseTexture(Rml::TextureHandle texture) {
    if (texture < 2) return;
    std::lock_guard lock(release_mutex);
    pending_releases.push_back(texture);
}

// Swaps the list out under the lock and destroys the textures after it, so ReleaseTexture waits
// only for the swap. A handle released twice is simply not found the second time.
void RmlRenderInterface_DLR_impl::release_pending() {
    std::vector<Rml::TextureHandle> handles;
    {
        std::lock_guard lock(release_mutex);
        handles.swap(pending_releases);
    }
    for (Rml::TextureHandle handle : handles) textures.erase(handle);
}

void RmlRenderInterface_DLR_impl::queue_image(ImageFromBytes&& image) { image_queue.enqueue(std::move(image)); }

RmlRenderInterface_DLR::RmlRenderInterface_DLR() = default;
RmlRenderInterface_DLR::~RmlRenderInterface_DLR() = default;

// The new implementation is complete before it replaces the old one, so if its construction
// throws, the old one remains. start, end and the queue functions use impl unchecked and need this
// call first.
void RmlRenderInterface_DLR::init(rhi::RenderInterface* render_interface, rhi::RenderDevice* device) {
    auto fresh = std::make_unique<RmlRenderInterface_DLR_impl>(render_interface, device);
    impl = std::move(fresh);
}

Rml::RenderInterface* RmlRenderInterface_DLR::get_rml_interface() {
    return impl ? impl->GetAdaptedInterface() : nullptr;
}

void RmlRenderInterface_DLR::start(rhi::RenderCommandList* list, uint32_t width, uint32_t height) {
    impl->start(list, width, height);
}

void RmlRenderInterface_DLR::end(rhi::RenderCommandList* list, rhi::RenderFramebuffer* framebuffer) {
    impl->end(list, framebuffer);
}

// Kind 0 is an encoded file whose size is known only after decoding, hence the zeros.
void RmlRenderInterface_DLR::queue_image_from_bytes_file(const std::string& name, const std::vector<uint8_t>& bytes) {
    impl->queue_image(ImageFromBytes{0, 0, 0, name, bytes});
}

void RmlRenderInterface_DLR::queue_image_from_bytes_rgba32(const std::string& name, const std::vector<uint8_t>& bytes,
                                                           int32_t width, int32_t height) {
    impl->queue_image(ImageFromBytes{1, width, height, name, bytes});
}

}  // namespace zrvui
