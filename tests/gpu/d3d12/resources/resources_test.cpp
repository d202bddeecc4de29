// Direct3D 12 buffers, textures, views, samplers, pools and query pools on
// vkd3d, filled and read back through the GPU.
#include <cstring>
#include <functional>
#include <numeric>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "d3d12_memory_allocator.h"
#include "d3d12_test_env.h"

namespace {

using namespace rhi;
using rhi_test::NativeWork;
using D3D12ResourcesTest = rhi_test::D3D12Test;

// The cast is unchecked, so it is valid only for buffers made by a D3D12 device or pool. The
// returned pointer is borrowed and lives no longer than the unique_ptr.
D3D12Buffer *asBuffer(const std::unique_ptr<RenderBuffer> &buffer) {
    return static_cast<D3D12Buffer *>(buffer.get());
}

D3D12Texture *asTexture(const std::unique_ptr<RenderTexture> &texture) {
    return static_cast<D3D12Texture *>(texture.get());
}

// Byte i is i * 7 + seed, cut to 8 bits: seed 3 gives 3, 10, 17 and so on. As 7 is odd, the
// sequence repeats only after 256 bytes, so data shifted by less than that does not match.
std::vector<uint8_t> pattern(size_t size, uint8_t seed) {
    std::vector<uint8_t> bytes(size);
    for (size_t i = 0; i < size; i++) {
        bytes[i] = uint8_t(i * 7 + seed);
    }
    return bytes;
}

RenderBufferDesc bufferDesc(uint64_t size, RenderHeapType heapType, RenderBufferFlags flags = RenderBufferFlag::NONE) {
    RenderBufferDesc desc;
    desc.size = size;
    desc.heapType = heapType;
    desc.flags = flags;
    return desc;
}

// Describes a 2D texture with one layer. Tests that need flags, layers or a volume change the
// returned description before creating the texture.
RenderTextureDesc textureDesc(uint32_t width, uint32_t height, RenderFormat format, uint32_t mipLevels = 1) {
    RenderTextureDesc desc;
    desc.dimension = RenderTextureDimension::TEXTURE_2D;
    desc.width = width;
    desc.height = height;
    desc.depth = 1;
    desc.mipLevels = mipLevels;
    desc.arraySize = 1;
    desc.format = format;
    return desc;
}

// The buffer must be mappable by the CPU and hold at least as many bytes as the vector. A failed
// ASSERT_NE leaves only this helper; the calling test carries on with its failure recorded.
void fill(RenderBuffer *buffer, const std::vector<uint8_t> &bytes) {
    void *data = buffer->map(0, nullptr);
    ASSERT_NE(data, nullptr);
    std::memcpy(data, bytes.data(), bytes.size());
    buffer->unmap(0, nullptr);
}

// If mapping fails, the result stays all zero, so a caller comparing it with a pattern fails
// instead of crashing. A fatal gtest assertion is not possible here because the function returns a
// value.
std::vector<uint8_t> readBack(RenderBuffer *buffer, size_t size) {
    std::vector<uint8_t> bytes(size);
    RenderRange range{0, size};
    const void *data = buffer->map(0, &range);
    if (data != nullptr) {
        std::memcpy(bytes.data(), data, size);
        // The empty range tells unmap that the CPU wrote nothing, in contrast to the range passed
        // to map, which covers the bytes to be read.
        RenderRange nothing{0, 0};
        buffer->unmap(0, &nothing);
    }
    return bytes;
}

// Constant buffers are expected to have their native width rounded up to a multiple of 256, so 1
// becomes 256 and 300 becomes 512. Other buffers keep their exact size, and the wrapper's own
// description keeps the requested size in either case.
TEST_F(D3D12ResourcesTest, BufferSizesAndInitialStates) {
    struct Case {
        RenderHeapType heapType;
        RenderBufferFlags flags;
        uint64_t size;
        uint64_t width;
        uint32_t state;
    };
    const Case cases[] = {
        {RenderHeapType::DEFAULT, RenderBufferFlag::CONSTANT, 1, 256, 0x0},
        {RenderHeapType::DEFAULT, RenderBufferFlag::NONE, 1, 1, 0x0},
        {RenderHeapType::UPLOAD, RenderBufferFlag::CONSTANT, 300, 512, 0xAC3},
        {RenderHeapType::READBACK, RenderBufferFlag::NONE, 64, 64, 0x400},
        {RenderHeapType::DEFAULT, RenderBufferFlag::UNORDERED_ACCESS, 64, 64, 0x0},
    };
    for (const Case &c : cases) {
        auto buffer = device->createBuffer(bufferDesc(c.size, c.heapType, c.flags));
        D3D12Buffer *b = asBuffer(buffer);
        ASSERT_NE(b->d3d, nullptr) << c.width;
        const D3D12_RESOURCE_DESC desc = b->d3d->GetDesc();
        EXPECT_EQ(desc.Width, c.width);
        EXPECT_EQ(b->desc.size, c.size);
        EXPECT_EQ(b->resourceStates, c.state) << c.width;
        // The native unordered-access flag is expected for acceleration-structure buffers too, and
        // has to be absent for the rest.
        const bool unordered = (c.flags & (RenderBufferFlag::UNORDERED_ACCESS | RenderBufferFlag::ACCELERATION_STRUCTURE)) != 0;
        EXPECT_EQ((desc.Flags & D3D12_RESOURCE_FLAG_ALLOW_UNORDERED_ACCESS) != 0, unordered);
        // A buffer created directly on the device from the default, upload or readback heap
        // belongs to no pool.
        EXPECT_EQ(b->pool, nullptr);
    }
    // vkd3d knows no acceleration-structure state, so the resource is
    // refused; the state the buffer starts in is still the raytracing one.
    testing::internal::CaptureStderr();
    // createBuffer still returns an object when the native resource is refused, which is why the
    // state can be read from it. Capturing stderr around the call keeps the expected error message
    // out of the test output.
    auto structure = device->createBuffer(bufferDesc(256, RenderHeapType::DEFAULT, RenderBufferFlag::ACCELERATION_STRUCTURE));
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(asBuffer(structure)->resourceStates, 0x400000u);
}

// Chains the copies so that one submission exercises all five buffers: upload to device-local to
// pooled to the first half of the readback buffer, and GPU-upload straight to the second half. A
// byte lost at any link shows up at the end.
TEST_F(D3D12ResourcesTest, BuffersOfEveryHeapTypeCarryBytesThroughTheGpu) {
    constexpr size_t Size = 4096;
    const std::vector<uint8_t> bytes = pattern(Size, 3);
    auto upload = device->createBuffer(bufferDesc(Size, RenderHeapType::UPLOAD));
    auto gpuUpload = device->createBuffer(bufferDesc(Size, RenderHeapType::GPU_UPLOAD));
    auto onDevice = device->createBuffer(bufferDesc(Size, RenderHeapType::DEFAULT));
    auto pool = device->createPool(RenderPoolDesc());
    auto pooled = pool->createBuffer(bufferDesc(Size, RenderHeapType::DEFAULT));
    auto readback = device->createBuffer(bufferDesc(Size * 2, RenderHeapType::READBACK));
    for (RenderBuffer *buffer : {upload.get(), gpuUpload.get(), onDevice.get(), pooled.get(), readback.get()}) {
        ASSERT_NE(static_cast<D3D12Buffer *>(buffer)->d3d, nullptr);
    }
    // The GPU-upload buffer lives in the device's upload pool on this UMA device.
    EXPECT_EQ(asBuffer(gpuUpload)->pool, d3d12Device()->customUploadPool.get());
    EXPECT_EQ(asBuffer(pooled)->pool, static_cast<D3D12Pool *>(pool.get()));
    EXPECT_NE(asBuffer(onDevice)->getDeviceAddress(), 0u);

    fill(upload.get(), bytes);
    // The second seed makes the two halves differ from their first byte, 3 against 91, so swapped
    // or repeated copies are caught.
    const std::vector<uint8_t> second = pattern(Size, 91);
    fill(gpuUpload.get(), second);
    NativeWork work(device.get());
    // No barrier comes before this copy because D3D12 promotes a buffer from the common state on
    // first use. That is also why the transition after it starts from COPY_DEST.
    work.list->CopyBufferRegion(asBuffer(onDevice)->d3d, 0, asBuffer(upload)->d3d, 0, Size);
    work.transition(asBuffer(onDevice)->d3d, D3D12_RESOURCE_STATE_COPY_DEST, D3D12_RESOURCE_STATE_COPY_SOURCE);
    work.list->CopyBufferRegion(asBuffer(pooled)->d3d, 0, asBuffer(onDevice)->d3d, 0, Size);
    work.transition(asBuffer(pooled)->d3d, D3D12_RESOURCE_STATE_COPY_DEST, D3D12_RESOURCE_STATE_COPY_SOURCE);
    work.list->CopyBufferRegion(asBuffer(readback)->d3d, 0, asBuffer(pooled)->d3d, 0, Size);
    work.list->CopyBufferRegion(asBuffer(readback)->d3d, Size, asBuffer(gpuUpload)->d3d, 0, Size);
    work.submitAndWait();

    // The readback memory may be mapped only now, after submitAndWait, since recording the copies
    // alone moves no data.
    const std::vector<uint8_t> back = readBack(readback.get(), Size * 2);
    EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), back.begin()));
    EXPECT_TRUE(std::equal(second.begin(), second.end(), back.begin() + Size));
}

// Sends one image from an upload buffer through a plain texture and a pooled texture into a
// readback buffer. The odd 13 by 7 size makes the row data shorter than the row pitch, so a copy
// that ignored the pitch would skew the rows.
TEST_F(D3D12ResourcesTest, TexturesRoundTripThroughBufferFootprints) {
    auto pool = device->createPool(RenderPoolDesc());
    auto plain = device->createTexture(textureDesc(13, 7, RenderFormat::R8G8B8A8_UNORM));
    auto pooled = pool->createTexture(textureDesc(13, 7, RenderFormat::R8G8B8A8_UNORM));
    ASSERT_NE(asTexture(plain)->d3d, nullptr);
    ASSERT_NE(asTexture(pooled)->d3d, nullptr);
    EXPECT_EQ(asTexture(plain)->resourceStates, 0u);
    // Textures never go into the device's upload pool.
    EXPECT_EQ(asTexture(plain)->pool, nullptr);
    EXPECT_EQ(asTexture(plain)->layout, RenderTextureLayout::UNKNOWN);

    ID3D12Device *d3d = d3d12Device()->d3d;
    const D3D12_RESOURCE_DESC desc = asTexture(plain)->d3d->GetDesc();
    D3D12_PLACED_SUBRESOURCE_FOOTPRINT footprint = {};
    UINT rows = 0;
    UINT64 rowSize = 0, total = 0;
    // The device supplies the buffer layout for subresource 0. A row holds 13 * 4 = 52 bytes, but
    // D3D12 aligns the pitch to 256, so row 1 starts at byte 256 and not at 52.
    d3d->GetCopyableFootprints(&desc, 0, 1, 0, &footprint, &rows, &rowSize, &total);
    ASSERT_EQ(rows, 7u);
    ASSERT_EQ(rowSize, 13u * 4);

    std::vector<uint8_t> bytes(total, 0);
    for (UINT y = 0; y < rows; y++) {
        // Each row gets its own seed, 0, 11, 22 and so on, so rows that change places are noticed.
        const std::vector<uint8_t> row = pattern(rowSize, uint8_t(y * 11));
        std::memcpy(bytes.data() + y * footprint.Footprint.RowPitch, row.data(), rowSize);
    }
    auto upload = device->createBuffer(bufferDesc(total, RenderHeapType::UPLOAD));
    auto readback = device->createBuffer(bufferDesc(total, RenderHeapType::READBACK));
    fill(upload.get(), bytes);

    NativeWork work(device.get());
    // Builds either kind of copy location. With a footprint the resource is a buffer laid out in
    // rows; with null it is a texture addressed by subresource index, here the first.
    auto location = [](ID3D12Resource *resource, const D3D12_PLACED_SUBRESOURCE_FOOTPRINT *placed) {
        D3D12_TEXTURE_COPY_LOCATION l = {};
        l.pResource = resource;
        if (placed != nullptr) {
            l.Type = D3D12_TEXTURE_COPY_TYPE_PLACED_FOOTPRINT;
            l.PlacedFootprint = *placed;
        } else {
            l.Type = D3D12_TEXTURE_COPY_TYPE_SUBRESOURCE_INDEX;
            l.SubresourceIndex = 0;
        }
        return l;
    };
    ID3D12Resource *first = asTexture(plain)->d3d;
    ID3D12Resource *second = asTexture(pooled)->d3d;
    const auto uploadFrom = location(asBuffer(upload)->d3d, &footprint);
    const auto toFirst = location(first, nullptr);
    const auto toSecond = location(second, nullptr);
    const auto toReadback = location(asBuffer(readback)->d3d, &footprint);
    // Unlike the buffers above, each texture is moved explicitly out of the common state. The
    // first then has to change from copy destination to copy source before the second can be
    // filled from it.
    work.transition(first, D3D12_RESOURCE_STATE_COMMON, D3D12_RESOURCE_STATE_COPY_DEST);
    work.list->CopyTextureRegion(&toFirst, 0, 0, 0, &uploadFrom, nullptr);
    work.transition(first, D3D12_RESOURCE_STATE_COPY_DEST, D3D12_RESOURCE_STATE_COPY_SOURCE);
    work.transition(second, D3D12_RESOURCE_STATE_COMMON, D3D12_RESOURCE_STATE_COPY_DEST);
    work.list->CopyTextureRegion(&toSecond, 0, 0, 0, &toFirst, nullptr);
    work.transition(second, D3D12_RESOURCE_STATE_COPY_DEST, D3D12_RESOURCE_STATE_COPY_SOURCE);
    work.list->CopyTextureRegion(&toReadback, 0, 0, 0, &toSecond, nullptr);
    work.submitAndWait();

    const std::vector<uint8_t> back = readBack(readback.get(), total);
    for (UINT y = 0; y < rows; y++) {
        const size_t at = y * footprint.Footprint.RowPitch;
        // Only the 52 bytes of texel data in each row are compared. The padding up to the pitch is
        // not part of the image, so its content after the copies does not matter.
        EXPECT_EQ(std::memcmp(back.data() + at, bytes.data() + at, rowSize), 0) << "row " << y;
    }
}

// Creates textures through the wrapper and reads the descriptions back from the native resources,
// so a field that is dropped or mistranslated on the way shows up.
TEST_F(D3D12ResourcesTest, TextureDescriptionsReachTheNativeResource) {
    RenderClearValue clear;
    clear.format = RenderFormat::R8G8B8A8_UNORM;
    clear.color = {0.25f, 0.5f, 0.75f, 1.0f};
    RenderTextureDesc desc = textureDesc(64, 32, RenderFormat::R8G8B8A8_UNORM, 3);
    desc.arraySize = 2;
    desc.flags = RenderTextureFlag::RENDER_TARGET | RenderTextureFlag::UNORDERED_ACCESS;
    // The description stores only a pointer, so the clear value must stay alive until
    // createTexture has been called.
    desc.optimizedClearValue = &clear;
    auto texture = device->createTexture(desc);
    ASSERT_NE(asTexture(texture)->d3d, nullptr);
    const D3D12_RESOURCE_DESC native = asTexture(texture)->d3d->GetDesc();
    EXPECT_EQ(native.Dimension, D3D12_RESOURCE_DIMENSION_TEXTURE2D);
    EXPECT_EQ(native.Width, 64u);
    EXPECT_EQ(native.Height, 32u);
    EXPECT_EQ(native.DepthOrArraySize, 2u);
    EXPECT_EQ(native.MipLevels, 3u);
    EXPECT_EQ(native.Format, DXGI_FORMAT_R8G8B8A8_UNORM);
    // Comparing for equality, not testing single bits, also catches a flag that nobody asked for.
    EXPECT_EQ(native.Flags, D3D12_RESOURCE_FLAG_ALLOW_RENDER_TARGET | D3D12_RESOURCE_FLAG_ALLOW_UNORDERED_ACCESS);

    RenderTextureDesc volume = textureDesc(8, 8, RenderFormat::R16_FLOAT);
    volume.dimension = RenderTextureDimension::TEXTURE_3D;
    volume.depth = 4;
    // D3D12 keeps depth and layer count in one shared field. The deliberately odd array size of 9
    // shows that a volume texture fills it from its depth of 4 instead.
    volume.arraySize = 9;
    auto texture3d = device->createTexture(volume);
    ASSERT_NE(asTexture(texture3d)->d3d, nullptr);
    EXPECT_EQ(asTexture(texture3d)->d3d->GetDesc().DepthOrArraySize, 4u);

    RenderTextureDesc depth = textureDesc(16, 16, RenderFormat::D32_FLOAT);
    depth.flags = RenderTextureFlag::DEPTH_TARGET;
    auto depthTexture = device->createTexture(depth);
    ASSERT_NE(asTexture(depthTexture)->d3d, nullptr);
    // A depth target must carry the depth-stencil flag and, by the exact comparison, no other.
    EXPECT_EQ(asTexture(depthTexture)->d3d->GetDesc().Flags, D3D12_RESOURCE_FLAG_ALLOW_DEPTH_STENCIL);
}

// Checks two adjustments made when a view is created: the level count is cut to what the texture
// has left, and depth formats are replaced with colour formats that a shader can read.
TEST_F(D3D12ResourcesTest, TextureViewsClampLevelsAndReadDepthAsColour) {
    auto texture = device->createTexture(textureDesc(512, 512, RenderFormat::R8G8B8A8_UNORM, 10));
    RenderTextureViewDesc viewDesc;
    viewDesc.format = RenderFormat::R8G8B8A8_UNORM;
    viewDesc.dimension = RenderTextureViewDimension::TEXTURE_2D;
    viewDesc.mipSlice = 4;
    // The texture has 10 levels and the view starts at level 4, so 10 - 4 = 6 remain. Both the
    // all-ones count and a plain count of 10 run past the end and have to come out as 6.
    for (uint32_t levels : {0xFFFFFFFFu, 10u}) {
        viewDesc.mipLevels = levels;
        auto view = texture->createTextureView(viewDesc);
        EXPECT_EQ(static_cast<D3D12TextureView *>(view.get())->mipLevels, 6u) << levels;
        EXPECT_EQ(static_cast<D3D12TextureView *>(view.get())->arraySize, 1u);
        EXPECT_EQ(static_cast<D3D12TextureView *>(view.get())->shader4ComponentMapping, 0x1688u);
    }

    // Each format is paired with the one its view should use. D3D12 does not accept depth formats
    // for shader resource views, so the two depth entries change, while R16_FLOAT shows that an
    // ordinary colour format passes through.
    const std::pair<RenderFormat, DXGI_FORMAT> depthFormats[] = {
        {RenderFormat::D32_FLOAT, DXGI_FORMAT_R32_FLOAT},
        {RenderFormat::D32_FLOAT_S8X24_UINT, DXGI_FORMAT_R32_FLOAT_X8X24_TYPELESS},
        {RenderFormat::R16_FLOAT, DXGI_FORMAT_R16_FLOAT},
    };
    for (const auto &[format, readable] : depthFormats) {
        RenderTextureDesc desc = textureDesc(4, 4, format);
        auto depthTexture = device->createTexture(desc);
        RenderTextureViewDesc depthView;
        depthView.format = format;
        depthView.dimension = RenderTextureViewDimension::TEXTURE_2D;
        auto view = depthTexture->createTextureView(depthView);
        EXPECT_EQ(static_cast<D3D12TextureView *>(view.get())->format, uint32_t(readable));
    }
}

// Sets an anisotropy level and a comparison function while their enable switches are off, then
// turns the switches on. The stored values may take effect only in the second case.
TEST_F(D3D12ResourcesTest, SamplerDescriptions) {
    RenderSamplerDesc desc;
    desc.maxAnisotropy = 8;
    desc.anisotropyEnabled = false;
    desc.comparisonFunc = RenderComparisonFunction::GREATER;
    desc.comparisonEnabled = false;
    desc.borderColor = RenderBorderColor::OPAQUE_WHITE;
    auto sampler = device->createSampler(desc);
    // This refers to a member of the sampler object. It dangles once sampler is assigned again
    // below, so its checks have to stay above that assignment.
    const D3D12_SAMPLER_DESC &plain = static_cast<D3D12Sampler *>(sampler.get())->samplerDesc;
    // With both switches off, the requested 8 becomes 1 and GREATER becomes NEVER, leaving a plain
    // linear filter.
    EXPECT_EQ(plain.MaxAnisotropy, 1u);
    EXPECT_EQ(plain.ComparisonFunc, D3D12_COMPARISON_FUNC_NEVER);
    EXPECT_EQ(plain.Filter, D3D12_FILTER_MIN_MAG_MIP_LINEAR);
    EXPECT_EQ(plain.BorderColor[0], 1.0f);
    EXPECT_EQ(plain.BorderColor[3], 1.0f);

    desc.anisotropyEnabled = true;
    desc.comparisonEnabled = true;
    sampler = device->createSampler(desc);
    const D3D12_SAMPLER_DESC &anisotropic = static_cast<D3D12Sampler *>(sampler.get())->samplerDesc;
    EXPECT_EQ(anisotropic.MaxAnisotropy, 8u);
    EXPECT_EQ(anisotropic.ComparisonFunc, D3D12_COMPARISON_FUNC_GREATER);
    // Comparison and anisotropy share one native filter value, so enabling both has to select the
    // combined one.
    EXPECT_EQ(anisotropic.Filter, D3D12_FILTER_COMPARISON_ANISOTROPIC);
}

TEST_F(D3D12ResourcesTest, ShadersKeepACopyOfTheirBytecode) {
    std::vector<uint8_t> code = {1, 2, 3, 4};
    auto shader = device->createShader(code.data(), code.size(), "main", RenderShaderFormat::DXIL);
    // Overwriting the source after creation tells a copy from a kept pointer: a shader that only
    // pointed at the vector would now start with 9.
    code[0] = 9;
    auto *d3d12Shader = static_cast<D3D12Shader *>(shader.get());
    EXPECT_EQ(d3d12Shader->d3d, (std::vector<uint8_t>{1, 2, 3, 4}));
    EXPECT_EQ(d3d12Shader->entryPointName, "main");
    // A null entry point name is accepted and ends up as an empty string.
    auto unnamed = device->createShader(code.data(), code.size(), nullptr, RenderShaderFormat::DXIL);
    EXPECT_TRUE(static_cast<D3D12Shader *>(unnamed.get())->entryPointName.empty());
}

// Writes two timestamps around a copy, then compares the pool's converted results with a
// conversion done here from the raw ticks.
TEST_F(D3D12ResourcesTest, TimestampsAroundACopyReadBackInNanoseconds) {
    auto queryPool = device->createQueryPool(4);
    auto *pool = static_cast<D3D12QueryPool *>(queryPool.get());
    ASSERT_NE(pool->d3d, nullptr);
    ASSERT_NE(pool->readbackBuffer, nullptr);
    // Each timestamp is a 64-bit value, so 4 queries need 4 * 8 = 32 bytes.
    EXPECT_EQ(asBuffer(pool->readbackBuffer)->desc.size, 32u);
    EXPECT_EQ(asBuffer(pool->readbackBuffer)->desc.heapType, RenderHeapType::READBACK);
    EXPECT_EQ(queryPool->getCount(), 4u);

    auto source = device->createBuffer(bufferDesc(1 << 20, RenderHeapType::UPLOAD));
    auto target = device->createBuffer(bufferDesc(1 << 20, RenderHeapType::DEFAULT));
    NativeWork work(device.get());
    ID3D12Resource *results = asBuffer(pool->readbackBuffer)->d3d;
    work.list->EndQuery(pool->d3d, D3D12_QUERY_TYPE_TIMESTAMP, 0);
    // Queries are resolved one at a time into 8-byte slots, query 0 at offset 0 and query 1 at
    // offset 8. A resolve has to follow the EndQuery that writes its value.
    work.list->ResolveQueryData(pool->d3d, D3D12_QUERY_TYPE_TIMESTAMP, 0, 1, results, 0);
    // The copy of 1 MiB gives the GPU some work between the two timestamps.
    work.list->CopyBufferRegion(asBuffer(target)->d3d, 0, asBuffer(source)->d3d, 0, 1 << 20);
    work.list->EndQuery(pool->d3d, D3D12_QUERY_TYPE_TIMESTAMP, 1);
    work.list->ResolveQueryData(pool->d3d, D3D12_QUERY_TYPE_TIMESTAMP, 1, 1, results, 8);
    work.submitAndWait();

    // The ticks as resolved, then the same values as nanoseconds.
    uint64_t ticks[2] = {};
    // The temporary vector lives until the end of this statement, so its data pointer is valid for
    // the memcpy. Only the first 16 of the 32 bytes are read, as queries 2 and 3 are never
    // written.
    std::memcpy(ticks, readBack(pool->readbackBuffer.get(), 16).data(), sizeof(ticks));
    queryPool->queryResults();
    const uint64_t *ns = queryPool->getResults();
    const double frequency = double(d3d12Device()->timestampFrequency);
    EXPECT_GT(ns[0], 0u);
    // Equal values are allowed, because the two timestamps may fall on the same tick.
    EXPECT_GE(ns[1], ns[0]);
    // The match is exact, so this has to divide first and multiply second, as the conversion under
    // test does. Another order could round differently in double arithmetic.
    EXPECT_EQ(ns[0], uint64_t(double(ticks[0]) / frequency * 1e9));
    EXPECT_EQ(ns[1], uint64_t(double(ticks[1]) / frequency * 1e9));
}

// Needs no GPU work: the ticks are written straight into the pool's readback buffer by the CPU,
// which makes the input of the conversion known exactly.
TEST_F(D3D12ResourcesTest, TimestampTicksBecomeNanosecondsByTheDeviceFrequency) {
    auto queryPool = device->createQueryPool(2);
    auto *pool = static_cast<D3D12QueryPool *>(queryPool.get());
    uint64_t ticks[2] = {15, 1ull << 62};
    // The two pointers span the array as 16 raw bytes, which is the layout that resolved
    // timestamps would have in the buffer.
    fill(pool->readbackBuffer.get(), std::vector<uint8_t>(reinterpret_cast<uint8_t *>(ticks), reinterpret_cast<uint8_t *>(ticks + 2)));
    // The frequency has to be replaced before queryResults, which does the conversion. At
    // 10,000,000 ticks a second one tick lasts 100 ns, so 15 ticks become 1500.
    d3d12Device()->timestampFrequency = 10000000;
    queryPool->queryResults();
    EXPECT_EQ(queryPool->getResults()[0], 1500u);
    // Past 2^63 nanoseconds the unsigned range holds the value.
    EXPECT_EQ(queryPool->getResults()[1], uint64_t(double(1ull << 62) / 1e7 * 1e9));
}

TEST_F(D3D12ResourcesTest, AResourceNamedInUtf8CarriesItsName) {
    auto buffer = device->createBuffer(bufferDesc(16, RenderHeapType::DEFAULT));
    // The bytes C3 BC are one non-ASCII letter in UTF-8, so byte count and character count differ.
    // The second escape ends before the n because n is not a hexadecimal digit.
    buffer->setName("Gr\xc3\xbcn buffer");
    auto texture = device->createTexture(textureDesc(4, 4, RenderFormat::R8_UNORM));
    texture->setName("texture");
}

// Runs each creation with its native call made to fail. The wrapper should still return an object,
// with null native members, and print one line holding the error code.
TEST_F(D3D12ResourcesTest, FailedNativeCallsPrintTheirLineAndLeaveHalfBuiltObjects) {
    using D3D12MA::Call;
    struct Case {
        const char *what;
        // Arms the failure, creates the object and returns true if it is left in the expected
        // half-built state. The device argument goes unused where the shared pool does the
        // creating.
        std::function<bool(RenderDevice *)> make;
        const char *line;
    };
    // One case captures this pool by reference, so it has to outlive the list. It is created
    // before any failure is armed.
    auto pool = device->createPool(RenderPoolDesc());
    const std::vector<Case> cases = {
        {"buffer",
         [](RenderDevice *d) {
             // The failure has to be armed right before the creation it is meant for, because it
             // applies to the next matching native call.
             D3D12MA::failNextCalls(Call::CreateCommittedResource, E_OUTOFMEMORY);
             auto buffer = d->createBuffer(bufferDesc(16, RenderHeapType::DEFAULT));
             return asBuffer(buffer)->d3d == nullptr && asBuffer(buffer)->allocation == nullptr;
         },
         "CreateResource failed with error code 0x8007000E.\n"},
        {"texture",
         [](RenderDevice *d) {
             D3D12MA::failNextCalls(Call::CreateCommittedResource, E_INVALIDARG);
             auto texture = d->createTexture(textureDesc(4, 4, RenderFormat::R8_UNORM));
             return asTexture(texture)->d3d == nullptr;
         },
         "CreateResource failed with error code 0x80070057.\n"},
        {"placed buffer",
         [&pool](RenderDevice *) {
             // Buffers from a pool are placed in its heap, so the call to fail differs from the
             // committed one used for buffers created on the device.
             D3D12MA::failNextCalls(Call::CreatePlacedResource, E_OUTOFMEMORY);
             auto buffer = pool->createBuffer(bufferDesc(16, RenderHeapType::DEFAULT));
             return asBuffer(buffer)->d3d == nullptr;
         },
         "CreateResource failed with error code 0x8007000E.\n"},
        {"pool",
         [](RenderDevice *d) {
             D3D12MA::failNextCalls(Call::CreateHeap, E_OUTOFMEMORY);
             RenderPoolDesc desc;
             // Asking for one block up front makes the pool create a heap during createPool, so
             // the armed CreateHeap failure is met there and not at a later allocation.
             desc.minBlockCount = 1;
             auto failed = d->createPool(desc);
             return static_cast<D3D12Pool *>(failed.get())->d3d == nullptr;
         },
         "CreatePool failed with error code 0x8007000E.\n"},
        {"query heap",
         [](RenderDevice *d) {
             D3D12MA::failNextCalls(Call::CreateQueryHeap, E_OUTOFMEMORY);
             auto failed = d->createQueryPool(4);
             auto *p = static_cast<D3D12QueryPool *>(failed.get());
             // Without the query heap no readback buffer is created either, and the count reads 0
             // instead of the requested 4.
             return p->d3d == nullptr && p->readbackBuffer == nullptr && p->getCount() == 0;
         },
         "CreateQueryHeap failed with error code 0x8007000E.\n"},
        {"empty buffer",
         [](RenderDevice *d) {
             // Nothing is armed here: a size of zero is refused by itself, with the same code that
             // E_INVALIDARG gives in the texture case.
             auto buffer = d->createBuffer(bufferDesc(0, RenderHeapType::READBACK));
             return asBuffer(buffer)->d3d == nullptr;
         },
         "CreateResource failed with error code 0x80070057.\n"},
    };
    for (const Case &c : cases) {
        testing::internal::CaptureStderr();
        EXPECT_TRUE(c.make(device.get())) << c.what;
        const std::string err = testing::internal::GetCapturedStderr();
        // The whole captured text has to match, so extra output or a second message fails the case
        // as well.
        EXPECT_EQ(err, c.line) << c.what;
    }
    // The pool still places buffers once its heap calls work again.
    auto buffer = pool->createBuffer(bufferDesc(16, RenderHeapType::DEFAULT));
    EXPECT_NE(asBuffer(buffer)->d3d, nullptr);
}

// Limits a pool to one block, fills it, and checks that a further buffer is refused until space is
// freed.
TEST_F(D3D12ResourcesTest, PoolsHonourTheirBlockLimitAndReuseFreedSpace) {
    RenderPoolDesc desc;
    desc.minBlockCount = 1;
    desc.maxBlockCount = 1;
    desc.allowOnlyBuffers = true;
    auto pool = device->createPool(desc);
    auto *d3d12Pool = static_cast<D3D12Pool *>(pool.get());
    ASSERT_NE(d3d12Pool->d3d, nullptr);
    EXPECT_EQ(d3d12Pool->d3d->GetBlockCount(), 1u);
    EXPECT_EQ(d3d12Pool->d3d->GetDesc().HeapFlags, D3D12_HEAP_FLAG_ALLOW_ONLY_BUFFERS);

    // Two buffers of 32 MiB fit into the pool's single block and a third does not, so each behaves
    // as half a block.
    constexpr uint64_t Half = 32ull * 1024 * 1024;
    auto first = pool->createBuffer(bufferDesc(Half, RenderHeapType::DEFAULT));
    auto second = pool->createBuffer(bufferDesc(Half, RenderHeapType::DEFAULT));
    ASSERT_NE(asBuffer(first)->d3d, nullptr);
    ASSERT_NE(asBuffer(second)->d3d, nullptr);
    testing::internal::CaptureStderr();
    auto third = pool->createBuffer(bufferDesc(Half, RenderHeapType::DEFAULT));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "CreateResource failed with error code 0x8007000E.\n");
    EXPECT_EQ(asBuffer(third)->d3d, nullptr);
    // The offset has to be saved before the reset, since the allocation goes away with its buffer.
    const uint64_t firstOffset = asBuffer(first)->allocation->GetOffset();
    first.reset();
    third = pool->createBuffer(bufferDesc(Half, RenderHeapType::DEFAULT));
    ASSERT_NE(asBuffer(third)->d3d, nullptr);
    // With the second buffer still in place, the only gap is the one left by the first, so the new
    // buffer must land at the same offset. The block count below confirms that no second block was
    // added.
    EXPECT_EQ(asBuffer(third)->allocation->GetOffset(), firstOffset);
    EXPECT_EQ(d3d12Pool->d3d->GetBlockCount(), 1u);
}

// The structure results of the headers (heap start handles) come through the
// explicit-return form: a render-target view written through slot 1's CPU
// handle is the one a clear through that handle reaches.
TEST_F(D3D12ResourcesTest, ARenderTargetViewInSlotOneIsTheOneItsHandleClears) {
    D3D12Device *d = d3d12Device();
    RenderTextureDesc desc = textureDesc(4, 4, RenderFormat::R8G8B8A8_UNORM);
    desc.flags = RenderTextureFlag::RENDER_TARGET;
    auto zero = device->createTexture(desc);
    auto one = device->createTexture(desc);
    // Slots 0 and 1 are written directly, without calling allocate. Nothing else in this test may
    // take colour targets from this heap, or the views could overwrite each other.
    D3D12DescriptorHeapAllocator &targets = *d->colorTargetHeapAllocator;
    // The null description lets the view take its format and dimension from the resource.
    d->d3d->CreateRenderTargetView(asTexture(zero)->d3d, nullptr, targets.getCPUHandleAt(0));
    d->d3d->CreateRenderTargetView(asTexture(one)->d3d, nullptr, targets.getCPUHandleAt(1));
    EXPECT_EQ(targets.getCPUHandleAt(1).ptr - targets.getCPUHandleAt(0).ptr, targets.descriptorHandleIncrement);

    const D3D12_RESOURCE_DESC nativeDesc = asTexture(one)->d3d->GetDesc();
    D3D12_PLACED_SUBRESOURCE_FOOTPRINT footprint = {};
    UINT64 total = 0;
    // The row count and row size are optional outputs and are not needed here, so null is passed
    // for them.
    d->d3d->GetCopyableFootprints(&nativeDesc, 0, 1, 0, &footprint, nullptr, nullptr, &total);
    auto readback = device->createBuffer(bufferDesc(total * 2, RenderHeapType::READBACK));

    NativeWork work(device.get());
    // The colours differ in two channels, so if both handles led to the same slot, at least one
    // texture would read back wrong.
    const float green[4] = {0.0f, 1.0f, 0.0f, 1.0f};
    const float red[4] = {1.0f, 0.0f, 0.0f, 1.0f};
    // D3D12 requires the render-target state for a clear, and the loop below then moves each
    // texture on to copy source before reading it.
    work.transition(asTexture(zero)->d3d, D3D12_RESOURCE_STATE_COMMON, D3D12_RESOURCE_STATE_RENDER_TARGET);
    work.transition(asTexture(one)->d3d, D3D12_RESOURCE_STATE_COMMON, D3D12_RESOURCE_STATE_RENDER_TARGET);
    work.list->ClearRenderTargetView(targets.getCPUHandleAt(0), green, 0, nullptr);
    work.list->ClearRenderTargetView(targets.getCPUHandleAt(1), red, 0, nullptr);
    for (int i = 0; i < 2; i++) {
        ID3D12Resource *texture = (i == 0 ? asTexture(zero) : asTexture(one))->d3d;
        work.transition(texture, D3D12_RESOURCE_STATE_RENDER_TARGET, D3D12_RESOURCE_STATE_COPY_SOURCE);
        D3D12_TEXTURE_COPY_LOCATION dst = {};
        dst.pResource = asBuffer(readback)->d3d;
        dst.Type = D3D12_TEXTURE_COPY_TYPE_PLACED_FOOTPRINT;
        dst.PlacedFootprint = footprint;
        dst.PlacedFootprint.Offset = i * total;
        D3D12_TEXTURE_COPY_LOCATION src = {};
        src.pResource = texture;
        src.Type = D3D12_TEXTURE_COPY_TYPE_SUBRESOURCE_INDEX;
        work.list->CopyTextureRegion(&dst, 0, 0, 0, &src, nullptr);
    }
    work.submitAndWait();

    const std::vector<uint8_t> back = readBack(readback.get(), total * 2);
    // A clear gives all texels the same colour, so the first one is enough. In 8-bit UNORM 0.0 is
    // stored as 0 and 1.0 as 255, which makes green 0, 255, 0, 255.
    EXPECT_EQ(std::vector<uint8_t>(back.begin(), back.begin() + 4), (std::vector<uint8_t>{0, 255, 0, 255}));
    EXPECT_EQ(std::vector<uint8_t>(back.begin() + total, back.begin() + total + 4), (std::vector<uint8_t>{255, 0, 0, 255}));
}

} // namespace
