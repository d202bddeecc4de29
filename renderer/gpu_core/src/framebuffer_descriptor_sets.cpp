/*
 * Declares the descriptor layouts of the framebuffer change, upload and readback passes. Each
 * constructor adds its ranges, stores the returned indices for the later setter calls, and ends
 * with create, after which no range can join the layout. The binding numbers and kinds must agree
 * with the shaders that use the set.
 */
#include "dlr/gpu_core/framebuffer_descriptor_sets.h"

namespace DLR {

using Kind = rhi::RenderDescriptorRangeType;

FramebufferChangeDescriptorSet::FramebufferChangeDescriptorSet(rhi::RenderDevice *device) {
    gColor = addRange(Kind::TEXTURE, 1);
    gDepth = addRange(Kind::TEXTURE, 2);
    gBoolean = addRange(Kind::TEXTURE, 3);
    create(device);
}

FramebufferChangeOutputDescriptorSet::FramebufferChangeOutputDescriptorSet(rhi::RenderDevice *device) {
    gOutputChangeColor = addRange(Kind::READ_WRITE_TEXTURE, 0);
    gOutputChangeDepth = addRange(Kind::READ_WRITE_TEXTURE, 1);
    gOutputChangeBoolean = addRange(Kind::READ_WRITE_TEXTURE, 2);
    create(device);
}

FramebufferUploadDescriptorSet::FramebufferUploadDescriptorSet(rhi::RenderDevice *device) {
    gOutputCount = addRange(Kind::READ_WRITE_STRUCTURED_BUFFER, 0);
    create(device);
}

// Both inputs are formatted buffers, so they are bound through the setBuffer overload that takes a
// formatted view; the count takes the structured one.
FramebufferUploadAuxDescriptorSet::FramebufferUploadAuxDescriptorSet(rhi::RenderDevice *device) {
    gNewInput = addRange(Kind::FORMATTED_BUFFER, 1);
    gCurInput = addRange(Kind::FORMATTED_BUFFER, 2);
    gOutputCount = addRange(Kind::READ_WRITE_STRUCTURED_BUFFER, 3);
    create(device);
}

FramebufferReadbackDescriptorSet::FramebufferReadbackDescriptorSet(rhi::RenderDevice *device) {
    gOutput = addRange(Kind::READ_WRITE_FORMATTED_BUFFER, 1);
    create(device);
}

// Holds the texture to read at binding 0, in a set apart from the buffer that receives the output.
FramebufferReadbackAuxDescriptorSet::FramebufferReadbackAuxDescriptorSet(rhi::RenderDevice *device) {
    gInput = addRange(Kind::TEXTURE, 0);
    create(device);
}

}  // namespace DLR
