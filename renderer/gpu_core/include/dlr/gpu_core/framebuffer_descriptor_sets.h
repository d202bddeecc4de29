#pragma once
// Descriptor sets of the framebuffer change, upload and readback passes. Each
// is built with a device, or with none for its layout only. The members hold
// the descriptor index of each binding.
#include "dlr/gpu_core/descriptor_set_base.h"

namespace DLR {

// Read by the pass that draws a change onto a render target.
struct FramebufferChangeDescriptorSet : DescriptorSetBase {
    uint32_t gColor, gDepth, gBoolean;
    explicit FramebufferChangeDescriptorSet(rhi::RenderDevice *device = nullptr);
};

// Written by the upload passes (their set 1).
struct FramebufferChangeOutputDescriptorSet : DescriptorSetBase {
    uint32_t gOutputChangeColor, gOutputChangeDepth, gOutputChangeBoolean;
    explicit FramebufferChangeOutputDescriptorSet(rhi::RenderDevice *device = nullptr);
};

// The pass that zeroes the change count.
struct FramebufferUploadDescriptorSet : DescriptorSetBase {
    uint32_t gOutputCount;
    explicit FramebufferUploadDescriptorSet(rhi::RenderDevice *device = nullptr);
};

// The upload passes' set 0.
struct FramebufferUploadAuxDescriptorSet : DescriptorSetBase {
    uint32_t gNewInput, gCurInput, gOutputCount;
    explicit FramebufferUploadAuxDescriptorSet(rhi::RenderDevice *device = nullptr);
};

// The readback passes' set 0.
struct FramebufferReadbackDescriptorSet : DescriptorSetBase {
    uint32_t gOutput;
    explicit FramebufferReadbackDescriptorSet(rhi::RenderDevice *device = nullptr);
};

// The readback passes' set 1: the render target read.
struct FramebufferReadbackAuxDescriptorSet : DescriptorSetBase {
    uint32_t gInput;
    explicit FramebufferReadbackAuxDescriptorSet(rhi::RenderDevice *device = nullptr);
};

}  // namespace DLR
