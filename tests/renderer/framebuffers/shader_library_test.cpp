#include <gtest/gtest.h>

#include "dlr/gpu_core/shader_library.h"
#include "vulkan_test_env.h"

namespace {

using ShaderLibraryTest = rhi_test::VulkanTest;

// Every upload and readback entry gets a layout and a pipeline, and the
// programs pass validation with the layouts of their descriptor sets.
TEST_F(ShaderLibraryTest, CommonShadersCreateTheFramebufferEntries) {
    DLR::ShaderLibrary library(true, false);
    EXPECT_TRUE(library.usesHDR);
    EXPECT_FALSE(library.hardwareResolve);
    library.setupCommonShaders(renderInterface.get(), device.get());
    for (const DLR::ShaderLibrary::Entry *entry :
         {&library.fbUploadCountClear, &library.fbUploadCompare, &library.fbUpload, &library.fbReadbackColor,
          &library.fbReadbackDepth, &library.fbReadbackDepthMS}) {
        EXPECT_NE(entry->layout, nullptr);
        EXPECT_NE(entry->pipeline, nullptr);
    }
}

}  // namespace

namespace {

rhi::RenderMultisampling samples(uint32_t count) {
    rhi::RenderMultisampling multisampling;
    multisampling.sampleCount = count;
    return multisampling;
}

// The render targets' entries: the multisampled copies and the resolve exist
// only for a sample count with a program, and a change to one sample keeps
// those of the earlier count while replacing the others.
TEST_F(ShaderLibraryTest, MultisamplingEntriesFollowTheSampleCount) {
    DLR::ShaderLibrary library(false, false);
    library.setupCommonShaders(renderInterface.get(), device.get());
    EXPECT_NE(library.boxFilter.pipeline, nullptr);
    library.setupMultisamplingShaders(renderInterface.get(), device.get(), samples(1));
    for (const DLR::ShaderLibrary::Entry *entry :
         {&library.fbChangesDrawColor, &library.fbChangesDrawDepth, &library.depthToColorCopy, &library.colorToDepthCopy,
          &library.rspVertexTestZ, &library.rspVertexTestZMS}) {
        EXPECT_NE(entry->pipeline, nullptr);
        EXPECT_NE(entry->layout, nullptr);
    }
    for (const DLR::ShaderLibrary::Entry *entry :
         {&library.depthToColorCopyMS, &library.colorToDepthCopyMS, &library.textureResolve}) {
        EXPECT_EQ(entry->pipeline, nullptr);
    }

    library.setupMultisamplingShaders(renderInterface.get(), device.get(), samples(4));
    const rhi::RenderPipeline *resolve = library.textureResolve.pipeline.get();
    const rhi::RenderPipeline *copyMS = library.colorToDepthCopyMS.pipeline.get();
    EXPECT_NE(resolve, nullptr);
    EXPECT_NE(copyMS, nullptr);
    EXPECT_NE(library.depthToColorCopyMS.pipeline, nullptr);
    library.setupMultisamplingShaders(renderInterface.get(), device.get(), samples(1));
    EXPECT_EQ(library.textureResolve.pipeline.get(), resolve);
    EXPECT_EQ(library.colorToDepthCopyMS.pipeline.get(), copyMS);
}

}  // namespace
