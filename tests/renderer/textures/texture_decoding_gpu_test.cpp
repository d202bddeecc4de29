// Decoded replacement images on lavapipe with the validation layer: the
// recorded uploads run clean and the texels read back as the file holds them.
#include <gtest/gtest.h>

#include <cstring>

#include "dds_builder.h"
#include "dlr/textures/texture_decoding.h"
#include "gpu_work.h"
#include "texture_readback.h"
#include "vulkan_test_env.h"

namespace {
using namespace DLR;

class TextureDecodingGpu : public rhi_test::VulkanTest {
protected:
    // One level of an RGBA8 texture (in the copy-destination layout).
    std::vector<uint8_t> readBack(Texture &texture, uint32_t level) {
        return texture_test::readBackLevel(device.get(), texture, level);
    }
};

TEST_F(TextureDecodingGpu, DdsLevelsAndBlocksUploadClean) {
    const std::vector<uint8_t> file = dds_test::rgba8(8, 8, 2, 8 * 8 * 4 + 4 * 4 * 4).build();
    std::unique_ptr<rhi::RenderBuffer> staging;
    rhi_test::GpuWork work(device.get());
    auto texture = loadTextureFromBytes(device.get(), work.begin(), file, staging);
    ASSERT_NE(texture, nullptr);
    work.submitAndWait();
    const std::vector<uint8_t> level0 = readBack(*texture, 0);
    for (int row = 0; row < 8; row++) {
        EXPECT_EQ(0, std::memcmp(&level0[row * 256], &file[128 + row * 32], 32)) << row;
    }
    const std::vector<uint8_t> level1 = readBack(*texture, 1);
    for (int row = 0; row < 4; row++) {
        EXPECT_EQ(0, std::memcmp(&level1[row * 256], &file[384 + row * 16], 16)) << row;
    }

    // A block-compressed chain with a partial block row, and its one-block levels.
    uint64_t data = 0;
    for (uint32_t w = 16, h = 9; w >= 1; w /= 2, h = std::max(h / 2, 1u)) data += ((w + 3) / 4) * ((h + 3) / 4) * 8;
    std::unique_ptr<rhi::RenderBuffer> bcStaging;
    rhi_test::GpuWork bcWork(device.get());
    auto blocks = loadTextureFromBytes(device.get(), bcWork.begin(), dds_test::bc1(16, 9, 5, data).build(), bcStaging);
    ASSERT_NE(blocks, nullptr);
    bcWork.submitAndWait();

    // A volume of three slices and two levels.
    dds_test::DDSFile volume = dds_test::rgba8(4, 4, 2, 3 * 64 + 2 * 2 * 4);
    volume.headerFlags |= 0x800000;
    volume.depth = 3;
    std::unique_ptr<rhi::RenderBuffer> volumeStaging;
    rhi_test::GpuWork volumeWork(device.get());
    auto slices = loadTextureFromBytes(device.get(), volumeWork.begin(), volume.build(), volumeStaging);
    ASSERT_NE(slices, nullptr);
    volumeWork.submitAndWait();
}

TEST_F(TextureDecodingGpu, Rgba32RowsUploadClean) {
    std::vector<uint8_t> pixels(100 * 4 * 50);
    for (size_t i = 0; i < pixels.size(); i++) pixels[i] = uint8_t(i * 7);
    Texture image;
    std::unique_ptr<rhi::RenderBuffer> staging;
    rhi_test::GpuWork work(device.get());
    image.setRGBA32(device.get(), work.begin(), pixels.data(), 100, 50, 400, staging);
    work.submitAndWait();
    EXPECT_EQ(image.memorySize, 25600u);
}

}  // namespace
