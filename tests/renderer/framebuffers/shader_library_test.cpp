#include <gtest/gtest.h>

#include "dlr/shaders/shader_library.h"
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
