// Vulkan buffers, textures, views, samplers, shaders, pools and query pools
// on lavapipe: created, uploaded through an upload buffer, copied and read
// back byte for byte.
#include <atomic>
#include <cstring>
#include <thread>

#include <gtest/gtest.h>

#include "../common/gpu_work.h"
#include "../common/vulkan_test_env.h"
#include "fill_comp.h"
#include "vulkan_conversions.h"

using namespace rhi;
using rhi_test::GpuWork;
using rhi_test::VulkanTest;

namespace {

using BF = RenderBufferFlag::Bits;
using TF = RenderTextureFlag::Bits;

// Shorthand for the tests below. A buffer comes back even if Vulkan refuses it, so tests that
// depend on it check the handle.
std::unique_ptr<RenderBuffer> makeBuffer(RenderDevice *device, uint64_t size, RenderHeapType heap, RenderBufferFlags flags = 0,
                                         bool committed = false) {
    RenderBufferDesc desc;
    desc.size = size;
    desc.heapType = heap;
    desc.flags = flags;
    desc.committed = committed;
    return device->createBuffer(desc);
}

// Gives the same bytes for the same size and seed, so expected data can be made again instead of
// kept. As i * 31 repeats every 256 bytes, i >> 8 is added to tell the pages apart: with seed 5,
// byte 0 is 35 and byte 256 is 36.
std::vector<uint8_t> pattern(size_t size, uint32_t seed) {
    std::vector<uint8_t> bytes(size);
    for (size_t i = 0; i < size; i++) {
        bytes[i] = uint8_t((i * 31 + seed * 7 + (i >> 8)) & 0xFF);
    }
    return bytes;
}

// Returns void because ASSERT_NE needs that; a failed map ends just this helper, not the calling
// test. The buffer must be in a heap the CPU can map, and offset plus the byte count must fit in
// it.
void write(RenderBuffer *buffer, const std::vector<uint8_t> &bytes, size_t offset = 0) {
    auto *data = static_cast<uint8_t *>(buffer->map());
    ASSERT_NE(data, nullptr);
    memcpy(data + offset, bytes.data(), bytes.size());
    buffer->unmap();
}

// Copies the range out before unmapping, so the result does not depend on the mapping. After GPU
// work, call it only once submitAndWait has returned, or the bytes may not be there yet.
std::vector<uint8_t> read(RenderBuffer *buffer, size_t offset, size_t size) {
    auto *data = static_cast<uint8_t *>(buffer->map());
    std::vector<uint8_t> bytes(data + offset, data + offset + size);
    buffer->unmap();
    return bytes;
}

// Assumes a buffer made by the Vulkan backend, as the cast is not checked.
VkBuffer handle(const RenderBuffer *buffer) {
    return static_cast<const VulkanBuffer *>(buffer)->vk;
}

} // namespace

// Buffers.

TEST_F(VulkanTest, BuffersOfEveryKindRoundTrip) {
    // Each row is a buffer that must pass bytes through unchanged. The heap decides the path: a
    // default buffer is filled and read by copies, an upload buffer is written by the CPU, and a
    // read-back buffer is the target of the copy.
    struct Row {
        const char *name;
        RenderHeapType heap;
        RenderBufferFlags flags;
        bool committed;
        uint64_t size;
    } rows[] = {
        {"vertex", RenderHeapType::DEFAULT, BF::VERTEX, false, 1000},
        {"index", RenderHeapType::DEFAULT, BF::INDEX, false, 1000},
        {"storage", RenderHeapType::DEFAULT, BF::STORAGE, false, 1000},
        {"constant of one byte", RenderHeapType::DEFAULT, BF::CONSTANT, false, 1},
        {"formatted", RenderHeapType::DEFAULT, BF::FORMATTED, false, 1024},
        {"storage formatted", RenderHeapType::DEFAULT, BF::STORAGE | BF::FORMATTED, false, 1024},
        {"unordered access", RenderHeapType::DEFAULT, BF::UNORDERED_ACCESS, false, 1000},
        {"scratch", RenderHeapType::DEFAULT, BF::ACCELERATION_STRUCTURE_SCRATCH, false, 1000},
        {"committed vertex", RenderHeapType::DEFAULT, BF::VERTEX | BF::INDEX, true, 4096},
        {"upload constant", RenderHeapType::UPLOAD, BF::CONSTANT, false, 256},
        {"readback", RenderHeapType::READBACK, BF::NONE, false, 777},
        {"gpu upload", RenderHeapType::GPU_UPLOAD, BF::VERTEX, false, 512},
    };
    // One work object serves all rows; each row begins a list and waits for it before the next row
    // starts.
    GpuWork work(device.get());
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        auto buffer = makeBuffer(device.get(), row.size, row.heap, row.flags, row.committed);
        ASSERT_NE(handle(buffer.get()), VK_NULL_HANDLE);
        const auto *vulkan = static_cast<const VulkanBuffer *>(buffer.get());
        EXPECT_EQ(vulkan->desc.size, row.size) << "no rounding of the size";
        // The allocator may hand out more than was asked for, through alignment, but not less.
        EXPECT_GE(vulkan->allocationInfo.size, row.size);
        // Declared after the buffer and outside the if, so it lives through the copies and is
        // destroyed before the buffer it looks into.
        std::unique_ptr<RenderBufferFormattedView> view;
        if (row.flags & BF::FORMATTED) {
            view = buffer->createBufferFormattedView(RenderFormat::R32_UINT);
            EXPECT_NE(static_cast<VulkanBufferFormattedView *>(view.get())->vk, VK_NULL_HANDLE);
        }

        // The seed depends on the size, so rows of different sizes also differ in content.
        const std::vector<uint8_t> bytes = pattern(row.size, uint32_t(row.size));
        auto readback = makeBuffer(device.get(), row.size, RenderHeapType::READBACK);
        RenderCommandList *list = work.begin();
        if (row.heap == RenderHeapType::READBACK) {
            // A read-back buffer is only ever a copy destination.
            auto upload = makeBuffer(device.get(), row.size, RenderHeapType::UPLOAD);
            // The bytes must be in the upload buffer before the list is submitted, since the copy
            // reads them when it executes.
            write(upload.get(), bytes);
            list->copyBuffer(buffer.get(), upload.get());
            work.submitAndWait();
            // The buffer under test takes the place of the spare read-back buffer, so the common
            // check at the end reads it. The spare was not used by the list and can be freed here.
            readback = std::move(buffer);
        } else if (row.heap == RenderHeapType::DEFAULT) {
            // The upload buffer is local to this branch, so the branch must wait for the GPU
            // itself before the buffer goes away.
            auto upload = makeBuffer(device.get(), row.size, RenderHeapType::UPLOAD);
            write(upload.get(), bytes);
            list->copyBuffer(buffer.get(), upload.get());
            // Both copies are in one list. Without this barrier the second could read the buffer
            // before the first one's writes are visible.
            RenderBufferBarrier barrier(buffer.get(), RenderBufferAccess::READ);
            list->barriers(RenderBarrierStage::COPY, &barrier, 1, nullptr, 0);
            list->copyBuffer(readback.get(), buffer.get());
            work.submitAndWait();
        } else {
            // Host-visible heaps are written directly and act as copy sources.
            write(buffer.get(), bytes);
            // No barrier is needed: the CPU wrote the bytes before the submission, which makes
            // them visible to the commands in it.
            list->copyBuffer(readback.get(), buffer.get());
            work.submitAndWait();
            // The copy must leave its source as it was, and the CPU must be able to read it back.
            EXPECT_EQ(read(buffer.get(), 0, row.size), bytes);
        }
        EXPECT_EQ(read(readback.get(), 0, row.size), bytes);
    }
}

// Uses odd offsets and a length of 17, so an offset that is dropped, swapped or rounded to 4 gives
// different bytes.
TEST_F(VulkanTest, BufferRegionsCopyAtTheirOffsets) {
    auto upload = makeBuffer(device.get(), 64, RenderHeapType::UPLOAD);
    auto middle = makeBuffer(device.get(), 64, RenderHeapType::DEFAULT, BF::STORAGE);
    auto readback = makeBuffer(device.get(), 64, RenderHeapType::READBACK);
    const std::vector<uint8_t> bytes = pattern(64, 5);
    write(upload.get(), bytes);
    // The filler shows whether the copy writes outside its range, since the expected result keeps
    // 0xEE everywhere else.
    write(readback.get(), std::vector<uint8_t>(64, 0xEE));

    GpuWork work(device.get());
    RenderCommandList *list = work.begin();
    // The destination comes first, then the source, then the size: bytes 3 to 19 of the upload go
    // to 5 to 21 of the middle buffer.
    list->copyBufferRegion({middle.get(), 5}, {upload.get(), 3}, 17);
    RenderBufferBarrier barrier(middle.get(), RenderBufferAccess::READ);
    list->barriers(RenderBarrierStage::COPY, &barrier, 1, nullptr, 0);
    list->copyBufferRegion({readback.get(), 40}, {middle.get(), 5}, 17);
    work.submitAndWait();

    std::vector<uint8_t> expected(64, 0xEE);
    // The two copies together move bytes 3 to 19 of the source to 40 to 56 of the read-back
    // buffer.
    std::copy(bytes.begin() + 3, bytes.begin() + 20, expected.begin() + 40);
    EXPECT_EQ(read(readback.get(), 0, 64), expected);
    // The buffer remembers the stages of its last barrier.
    EXPECT_EQ(static_cast<VulkanBuffer *>(middle.get())->barrierStages, RenderBarrierStage::COPY);
}

// Covers a non-null device address for a constant buffer and the counting of nested maps.
TEST_F(VulkanTest, DeviceAddressesAndMappingCounts) {
    auto constant = makeBuffer(device.get(), 256, RenderHeapType::UPLOAD, BF::CONSTANT);
    EXPECT_NE(constant->getDeviceAddress(), 0u);
    // Nested maps return the same memory; the data survives the last unmap.
    auto *first = static_cast<uint8_t *>(constant->map());
    auto *second = static_cast<uint8_t *>(constant->map());
    EXPECT_EQ(first, second);
    // Written while two maps are open, then both are closed. The pointers must not be used after
    // the second unmap, so the check below maps again.
    first[10] = 0x5A;
    constant->unmap();
    constant->unmap();
    EXPECT_EQ(read(constant.get(), 10, 1)[0], 0x5A);
}

TEST_F(VulkanTest, RejectedBufferIsHalfBuiltAndSafeToDestroy) {
    testing::internal::CaptureStderr();
    // 2^50 bytes is a pebibyte, far more than the device can give, so the allocation has to fail.
    auto buffer = makeBuffer(device.get(), uint64_t(1) << 50, RenderHeapType::DEFAULT, BF::STORAGE);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(handle(buffer.get()), VK_NULL_HANDLE);
    // Just the start of the message is compared, because the error code depends on where the
    // allocation was refused.
    EXPECT_NE(err.find("vmaCreateBuffer failed with error code 0x"), std::string::npos) << err;
    // Destroying an object with a null handle must work, as callers still own what they were
    // given.
    buffer.reset();
    rhi_test::ValidationLog::get().take(); // the oversized request itself is what the layer reports
}

// Textures.

namespace {

// Describes a texture and how its data lies in a buffer. depth matters for 3D textures and
// arraySize for the others; footprints() picks between them by dimension.
struct TextureCase {
    const char *name;
    RenderTextureDimension dimension;
    uint32_t width, height, depth, mipLevels, arraySize;
    RenderFormat format;
    RenderTextureFlags flags;
    bool committed;
    uint32_t rowPadding; // extra texels per buffer row
};

// Where one mip level of one layer lies in a buffer. Width, height and rowWidth count texels,
// while rows counts rows of blocks and offset, rowBytes and size count bytes.
struct Footprint {
    uint32_t level, layer;
    uint32_t width, height, depth, rowWidth;
    uint64_t offset, rowBytes, rows, size;
};

// Such formats cannot take the arbitrary byte pattern: it could hold NaNs, or depths outside 0 to
// 1, which need not survive a copy bit for bit.
bool isFloatFormat(RenderFormat format) {
    return format == RenderFormat::R32_FLOAT || format == RenderFormat::R32G32B32A32_FLOAT || format == RenderFormat::D32_FLOAT;
}

// Lays the subresources out one after another, layer by layer and level by level within each
// layer. Upload, read-back and comparison all use this one list, so they agree on the offsets.
std::vector<Footprint> footprints(const TextureCase &c) {
    std::vector<Footprint> result;
    const uint32_t block = isRenderFormatBlockCompressed(c.format) ? 4 : 1;
    const uint32_t blockSize = getRenderFormatBlockSize(c.format);
    const bool volume = c.dimension == RenderTextureDimension::TEXTURE_3D;
    uint64_t offset = 0;
    // A 3D texture has one layer; its slices are counted in the size of each level instead.
    for (uint32_t layer = 0; layer < (volume ? 1 : c.arraySize); layer++) {
        for (uint32_t level = 0; level < c.mipLevels; level++) {
            Footprint f;
            f.level = level;
            f.layer = layer;
            // A mip level never falls below one texel: a height of 1 stays 1 at each level.
            f.width = std::max(c.width >> level, 1u);
            f.height = std::max(c.height >> level, 1u);
            f.depth = volume ? std::max(c.depth >> level, 1u) : 1u;
            f.rowWidth = f.width + c.rowPadding;
            // Rounded up to whole blocks: a 16-texel row with 5 of padding at 4 bytes takes 84
            // bytes, and a 2-texel BC1 row still takes one 8-byte block.
            f.rowBytes = uint64_t((f.rowWidth + block - 1) / block) * blockSize;
            f.rows = (f.height + block - 1) / block;
            f.offset = offset;
            f.size = f.rowBytes * f.rows * f.depth;
            // Vulkan wants copy offsets to be multiples of the block size, and 16 is the largest
            // in these tests. For the 8x8 BC1 case the levels take 32, 8 and 8 bytes and start at
            // 0, 32 and 48.
            offset += (f.size + 15) / 16 * 16;
            result.push_back(f);
        }
    }
    return result;
}

// The last footprint ends the data without the rounding, so the BC1 case takes 48 + 8 = 56 bytes.
// The list must not be empty.
uint64_t totalSize(const std::vector<Footprint> &fs) {
    return fs.back().offset + fs.back().size;
}

// The type tells which half of the location counts: here the texture with its level and layer, in
// placed() the buffer with its footprint.
RenderTextureCopyLocation subresource(const RenderTexture *texture, uint32_t level, uint32_t layer) {
    RenderTextureCopyLocation location;
    location.texture = texture;
    location.type = RenderTextureCopyType::SUBRESOURCE;
    location.subresource.index = level;
    location.subresource.arrayIndex = layer;
    return location;
}

// rowWidth is passed in texels with the padding included, while width is the part that is really
// copied. The difference is what the copy has to skip at the end of each row.
RenderTextureCopyLocation placed(const RenderBuffer *buffer, RenderFormat format, const Footprint &f) {
    RenderTextureCopyLocation location;
    location.buffer = buffer;
    location.type = RenderTextureCopyType::PLACED_FOOTPRINT;
    location.placedFootprint.format = format;
    location.placedFootprint.width = f.width;
    location.placedFootprint.height = f.height;
    location.placedFootprint.depth = f.depth;
    location.placedFootprint.rowWidth = f.rowWidth;
    location.placedFootprint.offset = f.offset;
    return location;
}

// rowPadding is left out, as it concerns the buffer's layout and not the texture.
RenderTextureDesc textureDesc(const TextureCase &c) {
    RenderTextureDesc desc;
    desc.dimension = c.dimension;
    desc.width = c.width;
    desc.height = c.height;
    desc.depth = c.depth;
    desc.mipLevels = c.mipLevels;
    desc.arraySize = c.arraySize;
    desc.format = c.format;
    desc.flags = c.flags;
    desc.committed = c.committed;
    return desc;
}

// The bytes of a footprint that hold texels (row padding excluded).
std::vector<uint8_t> texelBytes(const uint8_t *base, const Footprint &f, RenderFormat format) {
    // Measured by width and not by rowWidth: a padded row of 84 bytes holds 16 * 4 = 64 bytes of
    // texels. The copy never writes the rest in a read-back buffer, so it must stay out of the
    // comparison.
    const uint32_t block = isRenderFormatBlockCompressed(format) ? 4 : 1;
    const uint64_t used = uint64_t((f.width + block - 1) / block) * getRenderFormatBlockSize(format);
    std::vector<uint8_t> bytes;
    // Slices of a 3D level follow each other without gaps, so they can be walked as one run of
    // rows.
    for (uint64_t row = 0; row < f.rows * f.depth; row++) {
        const uint8_t *start = base + f.offset + row * f.rowBytes;
        bytes.insert(bytes.end(), start, start + used);
    }
    return bytes;
}

} // namespace

// Uploads each subresource into a source texture, copies that to a second texture, and reads both
// back. A fault in the upload or read-back shows in the first comparison, one in the texture copy
// just in the second.
TEST_F(VulkanTest, TexturesOfEveryKindRoundTrip) {
    using D = RenderTextureDimension;
    using F = RenderFormat;
    // The fields after the dimension are width, height, depth, levels, layers, format, flags,
    // committed and row padding. The layer counts 6 and 12 are one cube and two, and BC7's padding
    // is a whole block of 4 texels.
    const TextureCase cases[] = {
        {"1D", D::TEXTURE_1D, 64, 1, 1, 1, 1, F::R8G8B8A8_UNORM, TF::NONE, false, 0},
        {"1D array", D::TEXTURE_1D, 32, 1, 1, 2, 4, F::R16_UINT, TF::NONE, false, 0},
        {"2D with mips and padded rows", D::TEXTURE_2D, 16, 8, 1, 3, 1, F::R8G8B8A8_UNORM, TF::RENDER_TARGET, false, 5},
        {"2D array storage", D::TEXTURE_2D, 8, 8, 1, 1, 3, F::R32_FLOAT, TF::STORAGE | TF::UNORDERED_ACCESS, false, 0},
        {"3D", D::TEXTURE_3D, 8, 4, 4, 2, 1, F::R8_UNORM, TF::NONE, false, 0},
        {"cube", D::TEXTURE_2D, 4, 4, 1, 1, 6, F::R8G8B8A8_UNORM, TF::CUBE, false, 0},
        {"cube array", D::TEXTURE_2D, 4, 4, 1, 2, 12, F::B8G8R8A8_UNORM, TF::CUBE, true, 0},
        {"BC1 with a mip below one block", D::TEXTURE_2D, 8, 8, 1, 3, 1, F::BC1_UNORM, TF::NONE, false, 0},
        {"BC7", D::TEXTURE_2D, 16, 8, 1, 1, 1, F::BC7_UNORM, TF::NONE, false, 4},
        {"128-bit float", D::TEXTURE_2D, 4, 4, 1, 1, 1, F::R32G32B32A32_FLOAT, TF::NONE, false, 0},
        {"depth", D::TEXTURE_2D, 8, 8, 1, 1, 1, F::D32_FLOAT, TF::DEPTH_TARGET, false, 0},
    };
    GpuWork work(device.get());
    for (const TextureCase &c : cases) {
        SCOPED_TRACE(c.name);
        const RenderTextureDesc desc = textureDesc(c);
        // Both textures share one description, because a whole-texture copy needs matching sizes,
        // levels and formats.
        auto source = device->createTexture(desc);
        auto copy = device->createTexture(desc);
        const auto *vulkanSource = static_cast<const VulkanTexture *>(source.get());
        ASSERT_NE(vulkanSource->vk, VK_NULL_HANDLE);
        ASSERT_NE(vulkanSource->imageView, VK_NULL_HANDLE);
        EXPECT_TRUE(vulkanSource->ownership);
        // The contents are undefined until the first barrier, which may discard them; that is fine
        // because each level is then written in full.
        EXPECT_EQ(vulkanSource->textureLayout, RenderTextureLayout::UNKNOWN);

        const std::vector<Footprint> fs = footprints(c);
        const uint64_t size = totalSize(fs);
        std::vector<uint8_t> bytes = pattern(size, uint32_t(c.width * 13 + c.arraySize));
        if (isFloatFormat(c.format)) {
            auto *floats = reinterpret_cast<float *>(bytes.data());
            for (size_t i = 0; i < size / 4; i++) {
                // Values from 0 up to 96 / 97, so they are valid as depth too. 97 is prime and
                // does not divide the row lengths, so neighbouring rows differ.
                floats[i] = float(i % 97) / 97.0f;
            }
        }
        auto upload = makeBuffer(device.get(), size, RenderHeapType::UPLOAD);
        auto readSource = makeBuffer(device.get(), size, RenderHeapType::READBACK);
        auto readCopy = makeBuffer(device.get(), size, RenderHeapType::READBACK);
        write(upload.get(), bytes);

        RenderCommandList *list = work.begin();
        // Both textures are only written at first, so one barrier call moves them to the copy
        // destination layout together.
        RenderTextureBarrier toDest[] = {{source.get(), RenderTextureLayout::COPY_DEST}, {copy.get(), RenderTextureLayout::COPY_DEST}};
        list->barriers(RenderBarrierStage::COPY, nullptr, 0, toDest, 2);
        for (const Footprint &f : fs) {
            // One copy for each level and layer, all from the same upload buffer at different
            // offsets.
            list->copyTextureRegion(subresource(source.get(), f.level, f.layer), placed(upload.get(), c.format, f));
        }
        // The source is read from here on. The barrier also makes the uploads above finish before
        // the copy below starts.
        RenderTextureBarrier toSource(source.get(), RenderTextureLayout::COPY_SOURCE);
        list->barriers(RenderBarrierStage::COPY, nullptr, 0, &toSource, 1);
        list->copyTexture(copy.get(), source.get()); // every level of layer 0
        // The second texture was the destination until now and has to change layout before it can
        // be read back.
        RenderTextureBarrier copyToSource(copy.get(), RenderTextureLayout::COPY_SOURCE);
        list->barriers(RenderBarrierStage::COPY, nullptr, 0, &copyToSource, 1);
        for (const Footprint &f : fs) {
            list->copyTextureRegion(placed(readSource.get(), c.format, f), subresource(source.get(), f.level, f.layer));
            // Further layers of the second texture were never written, so their contents are
            // undefined and are not read.
            if (f.layer == 0) {
                list->copyTextureRegion(placed(readCopy.get(), c.format, f), subresource(copy.get(), f.level, 0));
            }
        }
        work.submitAndWait();

        auto *sourceData = static_cast<const uint8_t *>(readSource->map());
        auto *copyData = static_cast<const uint8_t *>(readCopy->map());
        for (const Footprint &f : fs) {
            SCOPED_TRACE(testing::Message() << "level " << f.level << " layer " << f.layer);
            const std::vector<uint8_t> expected = texelBytes(bytes.data(), f, c.format);
            EXPECT_EQ(texelBytes(sourceData, f, c.format), expected);
            if (f.layer == 0) {
                EXPECT_EQ(texelBytes(copyData, f, c.format), expected);
            }
        }
        readSource->unmap();
        readCopy->unmap();
        // The texture object keeps the layout named in its last barrier, from which the next
        // barrier would start.
        EXPECT_EQ(vulkanSource->textureLayout, RenderTextureLayout::COPY_SOURCE);
    }
}

// Copies a 3x2 box to another place in a zeroed texture and checks both the moved texels and the
// untouched ones.
TEST_F(VulkanTest, TextureRegionCopyWithABox) {
    const TextureCase c = {"2D", RenderTextureDimension::TEXTURE_2D, 8, 8, 1, 1, 1, RenderFormat::R8_UINT, TF::NONE, false, 0};
    auto source = device->createTexture(textureDesc(c));
    auto target = device->createTexture(textureDesc(c));
    // One byte a texel and no padding, so the texel at x, y is byte y * 8 + x of the buffer.
    const Footprint f = footprints(c)[0];
    std::vector<uint8_t> bytes(64);
    for (size_t i = 0; i < 64; i++) {
        // Each texel holds its own position, so a wrong box or target shows where the data came
        // from.
        bytes[i] = uint8_t(i);
    }
    auto upload = makeBuffer(device.get(), 64, RenderHeapType::UPLOAD);
    auto zeros = makeBuffer(device.get(), 64, RenderHeapType::UPLOAD);
    auto readback = makeBuffer(device.get(), 64, RenderHeapType::READBACK);
    write(upload.get(), bytes);
    // The target has to be filled too, as a new texture's contents are undefined and the test
    // compares the texels around the box.
    write(zeros.get(), std::vector<uint8_t>(64, 0));

    GpuWork work(device.get());
    RenderCommandList *list = work.begin();
    RenderTextureBarrier toDest[] = {{source.get(), RenderTextureLayout::COPY_DEST}, {target.get(), RenderTextureLayout::COPY_DEST}};
    list->barriers(RenderBarrierStage::COPY, nullptr, 0, toDest, 2);
    list->copyTextureRegion(subresource(source.get(), 0, 0), placed(upload.get(), c.format, f));
    list->copyTextureRegion(subresource(target.get(), 0, 0), placed(zeros.get(), c.format, f));
    RenderTextureBarrier toSource(source.get(), RenderTextureLayout::COPY_SOURCE);
    list->barriers(RenderBarrierStage::COPY, nullptr, 0, &toSource, 1);
    RenderBox box;
    // Right, bottom and back are exclusive: x from 2 to 4, y from 1 to 2 and a single slice.
    box.left = 2, box.top = 1, box.front = 0, box.right = 5, box.bottom = 3, box.back = 1;
    // 4, 5, 0 is the position in the target where the box's first corner lands.
    list->copyTextureRegion(subresource(target.get(), 0, 0), subresource(source.get(), 0, 0), 4, 5, 0, &box);
    RenderTextureBarrier targetToSource(target.get(), RenderTextureLayout::COPY_SOURCE);
    list->barriers(RenderBarrierStage::COPY, nullptr, 0, &targetToSource, 1);
    list->copyTextureRegion(placed(readback.get(), c.format, f), subresource(target.get(), 0, 0));
    work.submitAndWait();

    std::vector<uint8_t> expected(64, 0);
    for (int y = 0; y < 2; y++) {
        for (int x = 0; x < 3; x++) {
            // For x = 0 and y = 0 this is expected[44] = bytes[10], from texel (2, 1) to texel (4,
            // 5).
            expected[(5 + y) * 8 + 4 + x] = bytes[(1 + y) * 8 + 2 + x];
        }
    }
    EXPECT_EQ(read(readback.get(), 0, 64), expected);
}

// Runs once for each of the pool's two algorithms and counts device allocations to show that
// resources share the pool's memory and give it back.
TEST_F(VulkanTest, PoolsHoldBuffersAndTextures) {
    VmaAllocator allocator = vulkanDevice()->allocator;
    for (bool linear : {false, true}) {
        SCOPED_TRACE(linear ? "linear" : "first fit");
        RenderPoolDesc poolDesc;
        poolDesc.heapType = RenderHeapType::UPLOAD;
        poolDesc.useLinearAlgorithm = linear;
        auto pool = device->createPool(poolDesc);
        ASSERT_NE(static_cast<VulkanPool *>(pool.get())->vk, nullptr);
        // Counted after the pool exists but before it holds anything; the block appears with the
        // first buffer.
        const uint32_t before = vmaGetDeviceMemoryCount(allocator);
        std::vector<std::unique_ptr<RenderBuffer>> buffers;
        for (uint32_t i = 0; i < 4; i++) {
            RenderBufferDesc desc;
            // Sizes of 1000 to 1003 bytes, so the pool has to align the next buffer itself.
            desc.size = 1000 + i;
            desc.heapType = RenderHeapType::UPLOAD;
            desc.flags = BF::CONSTANT;
            buffers.push_back(pool->createBuffer(desc));
            ASSERT_NE(handle(buffers.back().get()), VK_NULL_HANDLE);
            EXPECT_EQ(static_cast<VulkanBuffer *>(buffers.back().get())->pool, pool.get());
            // All four are written before any is read, so buffers that overlap would spoil each
            // other's pattern.
            write(buffers.back().get(), pattern(desc.size, i));
        }
        EXPECT_EQ(vmaGetDeviceMemoryCount(allocator), before + 1) << "the four buffers share one block";
        for (uint32_t i = 0; i < 4; i++) {
            EXPECT_EQ(read(buffers[i].get(), 0, 1000 + i), pattern(1000 + i, i));
        }
        RenderTextureDesc textureDesc;
        textureDesc.dimension = RenderTextureDimension::TEXTURE_2D;
        textureDesc.width = textureDesc.height = 16;
        textureDesc.depth = textureDesc.mipLevels = textureDesc.arraySize = 1;
        textureDesc.format = RenderFormat::R8G8B8A8_UNORM;
        auto texture = pool->createTexture(textureDesc);
        EXPECT_NE(static_cast<VulkanTexture *>(texture.get())->vk, VK_NULL_HANDLE);
        // The texture and the buffers have to go before the last count, since the block is
        // released only once it is empty.
        texture.reset();
        buffers.clear();
        EXPECT_EQ(vmaGetDeviceMemoryCount(allocator), before) << "an empty block is given back";
    }
}

// Resources made outside a pool share blocks of their memory type: drivers
// cap live device allocations (often at 4096). Committed ones keep memory of
// their own.
TEST_F(VulkanTest, SmallResourcesOutsidePoolsShareBlocks) {
    VmaAllocator allocator = vulkanDevice()->allocator;
    const uint32_t before = vmaGetDeviceMemoryCount(allocator);
    std::vector<std::unique_ptr<RenderBuffer>> buffers;
    // Far more than 4096, so the test could not stay under such a cap with one allocation for each
    // buffer.
    for (uint32_t i = 0; i < 10000; i++) {
        RenderBufferDesc desc;
        // Seven sizes from 256 to 352 bytes; buffer 1 gets 272 and buffer 3 gets 304, which the
        // checks below rely on.
        desc.size = 256 + (i % 7) * 16;
        // Even buffers go to the default heap and odd ones to the upload heap, which is why 1 and
        // 3 are the ones mapped below.
        desc.heapType = i % 2 ? RenderHeapType::UPLOAD : RenderHeapType::DEFAULT;
        desc.flags = BF::CONSTANT;
        buffers.push_back(device->createBuffer(desc));
        ASSERT_NE(handle(buffers.back().get()), VK_NULL_HANDLE) << i;
    }
    // The buffers come to about 3 MB in total, so a few blocks are enough; the 8 leaves room for
    // how the allocator sizes them.
    EXPECT_LE(vmaGetDeviceMemoryCount(allocator), before + 8);
    // Neighbours in a block don't overlap.
    write(buffers[1].get(), pattern(256 + 16, 1));
    write(buffers[3].get(), pattern(256 + 48, 3));
    EXPECT_EQ(read(buffers[1].get(), 0, 256 + 16), pattern(256 + 16, 1));
    EXPECT_EQ(read(buffers[3].get(), 0, 256 + 48), pattern(256 + 48, 3));

    RenderBufferDesc committedDesc;
    committedDesc.size = 256;
    committedDesc.heapType = RenderHeapType::UPLOAD;
    committedDesc.committed = true;
    // Counted while the shared blocks are still in use, so the next allocation stands out.
    const uint32_t sharing = vmaGetDeviceMemoryCount(allocator);
    auto committed = device->createBuffer(committedDesc);
    // One more allocation, although a buffer of 256 bytes would easily fit into a shared block.
    EXPECT_EQ(vmaGetDeviceMemoryCount(allocator), sharing + 1);
    committed.reset();
    buffers.clear();
    // At most one empty block per memory type stays for reuse.
    EXPECT_LE(vmaGetDeviceMemoryCount(allocator), before + 2);
}

// Creates views over cube textures with different layer and level choices, then checks that depth
// formats expose just their depth aspect.
TEST_F(VulkanTest, ViewsPickCubesArraysAndDepthAspects) {
    RenderTextureDesc desc;
    desc.dimension = RenderTextureDimension::TEXTURE_2D;
    desc.width = desc.height = 8;
    desc.depth = 1;
    desc.mipLevels = 3;
    desc.format = RenderFormat::R8G8B8A8_UNORM;
    // Vulkan needs the cube flag on the image before a cube view can be made; plain 2D views of
    // the same texture stay possible.
    desc.flags = TF::CUBE;
    struct Row {
        uint32_t textureLayers;
        RenderTextureViewDimension dimension;
        // 0xFFFFFFFF asks for the layers that remain from arrayIndex on, so the last row gets 12 -
        // 4 = 8. The third row picks the second cube, layers 6 to 11, at level 1.
        uint32_t viewLayers, arrayIndex, mipSlice;
    } rows[] = {
        {6, RenderTextureViewDimension::TEXTURE_CUBE, 0xFFFFFFFF, 0, 0},
        {12, RenderTextureViewDimension::TEXTURE_CUBE, 12, 0, 0},
        {12, RenderTextureViewDimension::TEXTURE_CUBE, 6, 6, 1},
        {12, RenderTextureViewDimension::TEXTURE_CUBE, 0xFFFFFFFF, 0, 2}, // clamped to the 12 layers and 1 level
        {12, RenderTextureViewDimension::TEXTURE_2D, 1, 11, 0},
        {12, RenderTextureViewDimension::TEXTURE_2D, 0xFFFFFFFF, 4, 0},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(testing::Message() << row.textureLayers << " layers, view " << row.viewLayers << " from " << row.arrayIndex);
        desc.arraySize = row.textureLayers;
        auto texture = device->createTexture(desc);
        RenderTextureViewDesc viewDesc;
        viewDesc.format = RenderFormat::R8G8B8A8_UNORM;
        viewDesc.dimension = row.dimension;
        viewDesc.arraySize = row.viewLayers;
        viewDesc.arrayIndex = row.arrayIndex;
        viewDesc.mipSlice = row.mipSlice;
        // Swaps red and blue and forces alpha to one; green keeps its default. So the views are
        // also made with a mapping that is not the identity.
        viewDesc.componentMapping[0] = RenderSwizzle::B;
        viewDesc.componentMapping[2] = RenderSwizzle::R;
        viewDesc.componentMapping[3] = RenderSwizzle::ONE;
        auto view = texture->createTextureView(viewDesc);
        EXPECT_NE(static_cast<VulkanTextureView *>(view.get())->vk, VK_NULL_HANDLE);
    }

    // Depth textures and their views see the depth aspect only, also for
    // the depth-stencil format.
    for (RenderFormat format : {RenderFormat::D32_FLOAT, RenderFormat::D32_FLOAT_S8X24_UINT}) {
        RenderTextureDesc depthDesc;
        depthDesc.dimension = RenderTextureDimension::TEXTURE_2D;
        depthDesc.width = depthDesc.height = 8;
        depthDesc.depth = depthDesc.mipLevels = depthDesc.arraySize = 1;
        depthDesc.format = format;
        depthDesc.flags = TF::DEPTH_TARGET;
        auto depth = device->createTexture(depthDesc);
        const auto *vulkan = static_cast<const VulkanTexture *>(depth.get());
        ASSERT_NE(vulkan->vk, VK_NULL_HANDLE);
        // A view that shaders sample may name only one of depth and stencil, so the range leaves
        // the stencil out even where the format has it.
        EXPECT_EQ(vulkan->imageSubresourceRange.aspectMask, VkImageAspectFlags(VK_IMAGE_ASPECT_DEPTH_BIT));
        RenderTextureViewDesc viewDesc;
        viewDesc.format = format;
        viewDesc.dimension = RenderTextureViewDimension::TEXTURE_2D;
        auto view = depth->createTextureView(viewDesc);
        EXPECT_NE(static_cast<VulkanTextureView *>(view.get())->vk, VK_NULL_HANDLE);
        // A barrier takes depth and stencil together for the depth-stencil format.
        GpuWork work(device.get());
        // Vulkan wants both aspects named when the layout of a combined format changes, unless
        // separate depth and stencil layouts are enabled. So the barrier cannot simply reuse the
        // depth-only range checked above.
        RenderTextureBarrier barrier(depth.get(), RenderTextureLayout::DEPTH_WRITE);
        work.begin()->barriers(RenderBarrierStage::GRAPHICS, nullptr, 0, &barrier, 1);
        // Waits here because the texture and its view are destroyed at the end of each pass.
        work.submitAndWait();
    }
}

// Checks that varied sampler descriptions are accepted and that a shader keeps its entry point
// name and format.
TEST_F(VulkanTest, SamplersAndShaders) {
    // Left at its defaults, which must already describe a valid sampler.
    RenderSamplerDesc plain;
    RenderSamplerDesc anisotropic;
    anisotropic.anisotropyEnabled = true;
    anisotropic.maxAnisotropy = 8;
    anisotropic.addressU = RenderTextureAddressMode::MIRROR_ONCE;
    // The border colour counts only with this address mode, so V uses it to give the white border
    // an effect.
    anisotropic.addressV = RenderTextureAddressMode::BORDER;
    anisotropic.borderColor = RenderBorderColor::OPAQUE_WHITE;
    RenderSamplerDesc comparison;
    comparison.comparisonEnabled = true;
    comparison.comparisonFunc = RenderComparisonFunction::GREATER_EQUAL;
    comparison.minFilter = comparison.magFilter = RenderFilter::NEAREST;
    comparison.mipmapMode = RenderMipmapMode::NEAREST;
    comparison.addressW = RenderTextureAddressMode::MIRROR;
    comparison.borderColor = RenderBorderColor::TRANSPARENT_BLACK;
    for (const RenderSamplerDesc *desc : {&plain, &anisotropic, &comparison}) {
        auto sampler = device->createSampler(*desc);
        EXPECT_NE(static_cast<VulkanSampler *>(sampler.get())->vk, VK_NULL_HANDLE);
    }

    auto shader = device->createShader(fill_comp, sizeof(fill_comp), "main", RenderShaderFormat::SPIRV);
    const auto *vulkan = static_cast<const VulkanShader *>(shader.get());
    EXPECT_NE(vulkan->vk, VK_NULL_HANDLE);
    EXPECT_EQ(vulkan->entryPointName, "main");
    EXPECT_EQ(vulkan->format, RenderShaderFormat::SPIRV);
    // A null entry point must become an empty name; building a std::string straight from the null
    // pointer would be undefined.
    auto unnamed = device->createShader(fill_comp, sizeof(fill_comp), nullptr, RenderShaderFormat::SPIRV);
    EXPECT_TRUE(static_cast<const VulkanShader *>(unnamed.get())->entryPointName.empty());
}

// Timestamps.

TEST_F(VulkanTest, TimestampsReadBackInNanoseconds) {
    auto pool = device->createQueryPool(2);
    ASSERT_EQ(pool->getCount(), 2u);
    GpuWork work(device.get());
    RenderCommandList *list = work.begin();
    // Vulkan requires queries to be reset before they are written.
    list->resetQueryPool(pool.get(), 0, 2);
    list->writeTimestamp(pool.get(), 0);
    // A copy of 1 MiB between the two timestamps gives the GPU something to do. The bytes
    // themselves do not matter, so the buffer is not filled.
    auto upload = makeBuffer(device.get(), 1 << 20, RenderHeapType::UPLOAD);
    auto target = makeBuffer(device.get(), 1 << 20, RenderHeapType::DEFAULT);
    list->copyBuffer(target.get(), upload.get());
    list->writeTimestamp(pool.get(), 1);
    work.submitAndWait();
    // Fetches the values into the pool, where getResults finds them. It comes after the wait, as
    // before that the timestamps may not have been written.
    pool->queryResults();
    const uint64_t *results = pool->getResults();
    EXPECT_GT(results[0], 0u);
    // Equal values are allowed: a timer need not advance between two writes.
    EXPECT_GE(results[1], results[0]);
    // Lavapipe counts in nanoseconds already (a period of 1).
    EXPECT_EQ(vulkanDevice()->physicalDeviceProperties.limits.timestampPeriod, 1.0f);
}

// Reads queries that were reset but never written, which must be reported and leave the results at
// zero.
TEST_F(VulkanTest, UnwrittenTimestampsAreNotReady) {
    auto pool = device->createQueryPool(3);
    GpuWork work(device.get());
    // The reset is still needed here: it puts the queries into the defined state "not available",
    // which the read below then reports.
    work.begin()->resetQueryPool(pool.get(), 0, 3);
    work.submitAndWait();
    testing::internal::CaptureStderr();
    pool->queryResults();
    // Code 1 is VK_NOT_READY, a positive status and not a Vulkan error, but it is reported in the
    // same way.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "vkGetQueryPoolResults failed with error code 0x1.\n");
    EXPECT_EQ(pool->getResults()[0], 0u);
}

// Threads.

TEST_F(VulkanTest, TwoThreadsRecordCommandListsAtOnce) {
    // The test needs two lists in one submission, so it works with a queue of its own rather than
    // GpuWork.
    auto queue = device->createCommandQueue(RenderCommandListType::DIRECT);
    constexpr uint32_t Copies = 200;
    constexpr uint32_t Size = Copies * 16;
    // What one thread works on. Nothing in it is shared with the other thread, because a Vulkan
    // command buffer and its pool may be used by one thread at a time.
    struct Work {
        std::unique_ptr<RenderCommandList> list;
        std::unique_ptr<RenderBuffer> upload, middle, readback;
        std::vector<uint8_t> bytes;
    } work[2];
    for (uint32_t t = 0; t < 2; t++) {
        // Lists and buffers are made here, before the threads start, so that the threads do
        // nothing but record.
        work[t].list = queue->createCommandList();
        work[t].upload = makeBuffer(device.get(), Size, RenderHeapType::UPLOAD);
        work[t].middle = makeBuffer(device.get(), Size, RenderHeapType::DEFAULT, BF::STORAGE);
        work[t].readback = makeBuffer(device.get(), Size, RenderHeapType::READBACK);
        work[t].bytes = pattern(Size, t + 1);
        write(work[t].upload.get(), work[t].bytes);
    }
    // Copies the upload into the middle buffer in pieces of 16 bytes in reverse order, then the
    // whole to the read-back buffer. Each list is begun and ended by the thread that records it.
    auto record = [&](Work &w) {
        w.list->begin();
        for (uint32_t i = 0; i < Copies; i++) {
            // For i = 0, bytes 3184 to 3199 go to offset 0. The reversal makes a lost or mixed-up
            // copy visible, where a straight copy might hide it.
            w.list->copyBufferRegion({w.middle.get(), i * 16}, {w.upload.get(), (Copies - 1 - i) * 16}, 16);
            // Write access covers the next piece, read access the final copy to the read-back
            // buffer.
            RenderBufferBarrier barrier(w.middle.get(), RenderBufferAccess::READ | RenderBufferAccess::WRITE);
            w.list->barriers(RenderBarrierStage::COPY, &barrier, 1, nullptr, 0);
        }
        w.list->copyBuffer(w.readback.get(), w.middle.get());
        w.list->end();
    };
    // std::thread copies its arguments, and Work cannot be copied because it holds unique
    // pointers, so it is passed by reference.
    std::thread first(record, std::ref(work[0]));
    std::thread second(record, std::ref(work[1]));
    // Both lists must be ended before they are submitted, so the threads are joined first.
    first.join();
    second.join();

    auto fence = device->createCommandFence();
    const RenderCommandList *lists[] = {work[0].list.get(), work[1].list.get()};
    // Both lists go in one submission without semaphores, and the one fence covers them together.
    queue->executeCommandLists(lists, 2, nullptr, 0, nullptr, 0, fence.get());
    queue->waitForCommandFence(fence.get());
    for (uint32_t t = 0; t < 2; t++) {
        std::vector<uint8_t> expected(Size);
        for (uint32_t i = 0; i < Copies; i++) {
            // Rebuilds the reversed order on the CPU from the bytes that were uploaded.
            std::copy_n(work[t].bytes.begin() + (Copies - 1 - i) * 16, 16, expected.begin() + i * 16);
        }
        EXPECT_EQ(read(work[t].readback.get(), 0, Size), expected) << "thread " << t;
    }
}

// Sends depth values into a depth-stencil texture, on to a second one and back to a buffer, and
// compares them byte for byte.
TEST_F(VulkanTest, DepthStencilTexturesCopyTheirDepthThroughBuffers) {
    const TextureCase c = {"depth stencil", RenderTextureDimension::TEXTURE_2D, 8, 4, 1, 1, 1, RenderFormat::D32_FLOAT_S8X24_UINT,
                           TF::DEPTH_TARGET, false, 0};
    auto source = device->createTexture(textureDesc(c));
    auto copy = device->createTexture(textureDesc(c));
    // The depth aspect is 4 bytes a texel in the buffer.
    Footprint f = footprints(c)[0];
    // footprints() goes by the block size of the whole format, so the sizes are worked out again
    // for depth alone: 8 * 4 = 32 bytes a row and 128 for the 4 rows. The offset stays 0, as there
    // is one level.
    f.rowBytes = f.rowWidth * 4;
    f.size = f.rowBytes * f.rows;
    std::vector<float> depths(32);
    for (size_t i = 0; i < depths.size(); i++) {
        // Multiples of 1 / 32 below 1 are exact as floats and valid as depth, so a comparison of
        // bytes is fair.
        depths[i] = float(i) / 32.0f;
    }
    std::vector<uint8_t> bytes(f.size);
    memcpy(bytes.data(), depths.data(), bytes.size());
    auto upload = makeBuffer(device.get(), f.size, RenderHeapType::UPLOAD);
    auto readback = makeBuffer(device.get(), f.size, RenderHeapType::READBACK);
    write(upload.get(), bytes);

    GpuWork work(device.get());
    RenderCommandList *list = work.begin();
    RenderTextureBarrier toDest[] = {{source.get(), RenderTextureLayout::COPY_DEST}, {copy.get(), RenderTextureLayout::COPY_DEST}};
    list->barriers(RenderBarrierStage::COPY, nullptr, 0, toDest, 2);
    // The location still names the combined format; the copy has to take the depth aspect from it,
    // since a buffer copy can address one aspect only.
    list->copyTextureRegion(subresource(source.get(), 0, 0), placed(upload.get(), c.format, f));
    RenderTextureBarrier toSource(source.get(), RenderTextureLayout::COPY_SOURCE);
    list->barriers(RenderBarrierStage::COPY, nullptr, 0, &toSource, 1);
    list->copyTexture(copy.get(), source.get()); // depth and stencil together
    RenderTextureBarrier copyToSource(copy.get(), RenderTextureLayout::COPY_SOURCE);
    list->barriers(RenderBarrierStage::COPY, nullptr, 0, &copyToSource, 1);
    list->copyTextureRegion(placed(readback.get(), c.format, f), subresource(copy.get(), 0, 0));
    work.submitAndWait();
    EXPECT_EQ(read(readback.get(), 0, f.size), bytes);
}

// Two threads create, use and destroy objects on one device, with a pool and a sampler shared
// between them, to exercise whatever the device has to lock.
TEST_F(VulkanTest, ObjectsAreCreatedOnSeveralThreadsAtOnce) {
    RenderPoolDesc poolDesc;
    poolDesc.heapType = RenderHeapType::DEFAULT;
    auto pool = device->createPool(poolDesc);
    auto sampler = device->createSampler(RenderSamplerDesc());
    // Two textures at binding 0 and one sampler at binding 1. The indices used below count through
    // the ranges, so 0 and 1 are textures and 2 is the sampler.
    const RenderDescriptorRange ranges[] = {{RenderDescriptorRangeType::TEXTURE, 0, 2},
                                            {RenderDescriptorRangeType::SAMPLER, 1, 1, nullptr}};
    // Atomic because both threads may add to it; the result is checked once, on the main thread
    // after the joins.
    std::atomic<int> failures{0};
    auto create = [&](uint32_t seed) {
        for (uint32_t i = 0; i < 40; i++) {
            // The seed shifts the sizes, so the two threads ask for different ones at the same
            // step.
            auto buffer = makeBuffer(device.get(), 256 + seed + i, RenderHeapType::UPLOAD, BF::CONSTANT);
            RenderBufferDesc pooledDesc;
            pooledDesc.size = 512 + i;
            pooledDesc.flags = BF::STORAGE;
            // Both threads take memory from the same pool here.
            auto pooled = pool->createBuffer(pooledDesc);
            const TextureCase c = {"2D", RenderTextureDimension::TEXTURE_2D, 8, 8, 1, 1, 1, RenderFormat::R8G8B8A8_UNORM, TF::NONE,
                                   false, 0};
            auto texture = device->createTexture(textureDesc(c));
            // Declared after the texture it refers to, so it is destroyed first at the end of each
            // pass.
            auto set = device->createDescriptorSet({ranges, 2, false, 0});
            set->setTexture(1, texture.get(), RenderTextureLayout::SHADER_READ);
            set->setSampler(2, sampler.get());
            auto *mapped = static_cast<uint8_t *>(buffer->map());
            // Buffers from both threads may share a memory block, so maps and unmaps of that block
            // can overlap too.
            mapped[0] = uint8_t(i);
            buffer->unmap();
            if (handle(buffer.get()) == VK_NULL_HANDLE || handle(pooled.get()) == VK_NULL_HANDLE ||
                static_cast<VulkanDescriptorSet *>(set.get())->vk == VK_NULL_HANDLE) {
                failures++;
            }
        }
    };
    std::thread first(create, 1);
    std::thread second(create, 2);
    // The lambda refers to the pool, the sampler and the counter on this stack, so both threads
    // must end before the test does.
    first.join();
    second.join();
    EXPECT_EQ(failures.load(), 0);
}
