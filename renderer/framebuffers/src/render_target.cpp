#include "dlr/framebuffers/render_target.h"

namespace DLR {

RenderTarget::RenderTarget(uint32_t addressForName_, uint32_t usage_, const rhi::RenderMultisampling &multisampling_,
                           bool usesHDR_)
    : multisampling(multisampling_), addressForName(addressForName_), usage(usage_), usesHDR(usesHDR_) {}

rhi::RenderFormat RenderTarget::colorBufferFormat(bool usesHDR) {
    return usesHDR ? rhi::RenderFormat::R16G16B16A16_UNORM : rhi::RenderFormat::R8G8B8A8_UNORM;
}

rhi::RenderFormat RenderTarget::depthBufferFormat() {
    return rhi::RenderFormat::D32_FLOAT;
}

}  // namespace DLR
