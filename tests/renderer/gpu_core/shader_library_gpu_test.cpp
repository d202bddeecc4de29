// The shader library's pipelines and programs on lavapipe with the validation
// layer: each program against values worked out by hand from its rules.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <vector>

#include "dlr/gpu_core/texture_desc.h"
#include "dlr/gpu_core/multisampling.h"
#include "dlr/gpu_core/pass_descriptor_sets.h"
#include "dlr/gpu_core/raster_descriptor_sets.h"
#include "gpu_fixture.h"

namespace {

using Layout = rhi::RenderTextureLayout;
using Stage = rhi::RenderBarrierStage;
using Vec4 = std::array<float, 4>;

// Fixture for running single programs. A test fills buffers or textures, binds them to a
// descriptor set, calls dispatch and reads the result back. Each helper that uses the GPU opens
// its own execution scope on the shared worker, so its job is finished when the helper returns and
// the next step can rely on it.
class ShaderLibraryGpuTest : public dlr_test::ShaderLibraryWorkerTest {
protected:
    void SetUp() override {
        ShaderLibraryWorkerTest::SetUp();
        // A fatal failure in the base SetUp only returns from that function, so without this check
        // the next line would run with a device or library that may not exist.
        if (HasFatalFailure()) {
            return;
        }
        // The entries that depend on the sample count are made by this separate call, here for one
        // sample. A test may call it again with another record to replace them.
        library->setupMultisamplingShaders(renderInterface.get(), device.get(), DLR::createMultisampling(1, false));
    }

    void TearDown() override {
        // Views are made from the buffers, so they go first, and both go before the base class
        // tears down what they were created with.
        views.clear();
        buffers.clear();
        ShaderLibraryWorkerTest::TearDown();
    }

    std::unique_ptr<rhi::RenderTexture> texture(rhi::RenderTextureDimension dimension, uint32_t width, uint32_t height,
                                                rhi::RenderFormat format, rhi::RenderTextureFlags flags) {
        rhi::RenderTextureDesc desc = DLR::texture2DDesc(width, height, format, flags);
        // The description helper describes a 2D texture, so the dimension is replaced afterwards.
        // That is how the 4096 x 1 texture-memory image becomes a 1D texture.
        desc.dimension = dimension;
        return device->createTexture(desc);
    }

    // A host-visible buffer holding the bytes given.
    std::unique_ptr<rhi::RenderBuffer> input(const void *data, uint64_t size, rhi::RenderBufferFlags flags) {
        rhi::RenderBufferDesc desc;
        desc.size = size;
        desc.heapType = rhi::RenderHeapType::UPLOAD;
        desc.flags = flags;
        auto result = device->createBuffer(desc);
        // The bytes are copied at once, so data needs to live only for this call.
        std::memcpy(result->map(), data, size);
        result->unmap();
        return result;
    }

    template <typename T>
    std::unique_ptr<rhi::RenderBuffer> input(const std::vector<T> &values, rhi::RenderBufferFlags flags) {
        // The other overload counts bytes, so the element count is scaled: 15 floats become 60
        // bytes.
        return input(values.data(), values.size() * sizeof(T), flags);
    }

    // A GPU buffer that compute programs write, starting with the bytes given.
    template <typename T>
    std::unique_ptr<rhi::RenderBuffer> output(const std::vector<T> &initial) {
        const uint64_t size = initial.size() * sizeof(T);
        rhi::RenderBufferDesc desc;
        desc.size = size;
        desc.heapType = rhi::RenderHeapType::DEFAULT;
        desc.flags = rhi::RenderBufferFlag::STORAGE | rhi::RenderBufferFlag::UNORDERED_ACCESS;
        auto result = device->createBuffer(desc);
        // The default heap is not mapped by the CPU, so the bytes go through an upload buffer. It
        // must be declared before the execution scope: locals are destroyed in reverse order, so
        // the scope ends and the copy is complete before the staging buffer is freed.
        auto staging = input(initial, rhi::RenderBufferFlag::NONE);
        DLR::RenderWorkerExecution execution(worker.get());
        worker->commandList->copyBufferRegion(result.get(), staging.get(), size);
        // Makes the copied bytes visible to compute programs, which may read the buffer as well as
        // write it.
        rhi::RenderBufferBarrier barrier(result.get(), rhi::RenderBufferAccess::WRITE);
        worker->commandList->barriers(Stage::COMPUTE, &barrier, 1, nullptr, 0);
        return result;
    }

    // count is in elements of T, and count * sizeof(T) must not exceed the size of the source.
    template <typename T>
    std::vector<T> read(rhi::RenderBuffer *source, size_t count) {
        const uint64_t size = count * sizeof(T);
        auto readback = buffer(rhi::RenderHeapType::READBACK, size);
        {
            // The inner braces matter: the scope has to end, and with it the GPU copy, before the
            // readback buffer is mapped below. The barrier orders the copy after earlier compute
            // writes to the source.
            DLR::RenderWorkerExecution execution(worker.get());
            rhi::RenderBufferBarrier barrier(source, rhi::RenderBufferAccess::READ);
            worker->commandList->barriers(Stage::COPY, &barrier, 1, nullptr, 0);
            worker->commandList->copyBufferRegion(readback.get(), source, size);
        }
        std::vector<T> values(count);
        std::memcpy(values.data(), readback->map(), size);
        readback->unmap();
        return values;
    }

    // Runs an entry once over the sets given, in set order.
    void dispatch(const DLR::ShaderLibrary::Entry &entry, std::initializer_list<const DLR::DescriptorSetBase *> sets,
                  const void *constants, uint32_t groupsX, uint32_t groupsY = 1,
                  std::initializer_list<rhi::RenderTextureBarrier> textures = {}) {
        // This assertion leaves only dispatch, not the calling test, which goes on to its own
        // checks.
        ASSERT_NE(entry.pipeline, nullptr);
        DLR::RenderWorkerExecution execution(worker.get());
        rhi::RenderCommandList *list = worker->commandList.get();
        // Textures must be in the layout named in the descriptor set before the program reads or
        // writes them, so their transitions are recorded ahead of the dispatch.
        if (textures.size() > 0) {
            list->barriers(Stage::COMPUTE, nullptr, 0, textures.begin(), uint32_t(textures.size()));
        }
        list->setPipeline(entry.pipeline.get());
        list->setComputePipelineLayout(entry.layout.get());
        uint32_t index = 0;
        for (const DLR::DescriptorSetBase *set : sets) {
            // The position in the list is the set index the program sees, so the order of the
            // arguments is part of the call: {&set, &framebufferSet} binds sets 0 and 1.
            list->setComputeDescriptorSet(set->get(), index++);
        }
        if (constants != nullptr) {
            list->setComputePushConstants(0, constants);
        }
        list->dispatch(groupsX, groupsY, 1);
    }

    // Binds values as a stream read through a formatted view; the buffer and
    // the view stay with the test.
    template <typename T>
    rhi::RenderBuffer *bindStream(DLR::DescriptorSetBase &set, uint32_t index, const std::vector<T> &values,
                                  rhi::RenderFormat format) {
        // The buffer needs the FORMATTED flag for a typed view to be made from it. The returned
        // pointer stays valid as the vector grows, because only the owning pointers move; it lets
        // a test bind a second view of the same bytes.
        buffers.push_back(input(values, rhi::RenderBufferFlag::FORMATTED));
        bindView(set, index, buffers.back().get(), values.size() * sizeof(T), format);
        return buffers.back().get();
    }

    void bindView(DLR::DescriptorSetBase &set, uint32_t index, rhi::RenderBuffer *source, uint64_t size,
                  rhi::RenderFormat format) {
        // The set is handed a raw pointer to the view, so the fixture keeps the view alive until
        // TearDown. The size is in bytes, not elements.
        views.push_back(source->createBufferFormattedView(format));
        set.setBuffer(index, source, size, views.back().get());
    }

    // For buffers read as arrays of structures. No view object is needed; the caller passes a
    // structured view whose stride must equal sizeof(T).
    template <typename T>
    rhi::RenderBuffer *records(const std::vector<T> &values) {
        buffers.push_back(input(values, rhi::RenderBufferFlag::STORAGE));
        return buffers.back().get();
    }

    // Owns what bindStream and records create, so that tests can pass the raw pointers straight to
    // descriptor sets without keeping the buffers themselves.
    std::vector<std::unique_ptr<rhi::RenderBuffer>> buffers;
    std::vector<std::unique_ptr<rhi::RenderBufferFormattedView>> views;

    // Each texel takes 16 bytes and rows follow each other without gaps, so texel (x, y) is at y *
    // width + x. The texture must be R32G32B32A32_FLOAT.
    std::vector<Vec4> readFloat4(rhi::RenderTexture *source, uint32_t width, uint32_t height) {
        const std::vector<uint8_t> bytes = readTexture(source, rhi::RenderFormat::R32G32B32A32_FLOAT, 16, width, height);
        std::vector<Vec4> texels(width * height);
        std::memcpy(texels.data(), bytes.data(), bytes.size());
        return texels;
    }
};

// Gives the value an 8-bit channel has once normalised: 0x88 is 136 / 255, about 0.533.
Vec4 bytes4(uint32_t r, uint32_t g, uint32_t b, uint32_t a) {
    return {r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f};
}

// A tolerance of 0 asks for exact equality, which some callers use where the values are exact in a
// float.
void expectNear(const Vec4 &found, const Vec4 &expected, float tolerance, const char *what) {
    for (int i = 0; i < 4; i++) {
        EXPECT_NEAR(found[i], expected[i], tolerance) << what << " channel " << i;
    }
}

// Entries.

TEST_F(ShaderLibraryGpuTest, EntriesWithProgramsExistAndTheOthersStayNull) {
    const DLR::ShaderLibrary &l = *library;
    for (const DLR::ShaderLibrary::Entry *entry :
         {&l.idle, &l.fbUploadCountClear, &l.fbUploadCompare, &l.fbUpload, &l.fbReinterpret, &l.fbReadbackColor,
          &l.fbReadbackDepth, &l.fbReadbackDepthMS, &l.rspModify, &l.rspProcess, &l.rspWorld, &l.rspVertexTestZ,
          &l.rspVertexTestZMS, &l.textureCopy, &l.textureDecode, &l.videoInterfaceLinear, &l.videoInterfaceNearest,
          &l.videoInterfacePixelScaling}) {
        EXPECT_NE(entry->layout, nullptr);
        EXPECT_NE(entry->pipeline, nullptr);
    }
    // Only the pipeline is checked for these entries. Giving one of them a program means moving it
    // to the list above.
    for (const DLR::ShaderLibrary::Entry *entry :
         {&l.bicubicScaling, &l.rtCompose, &l.rtDebugView, &l.textureFilter, &l.histogramAverage, &l.histogramClear,
          &l.histogramSet, &l.luminanceHistogram, &l.rspSmoothNormal, &l.rtPostProcess, &l.depthToColorCopyMS,
          &l.colorToDepthCopyMS, &l.textureResolve}) {
        EXPECT_EQ(entry->pipeline, nullptr);
    }
    for (const DLR::SamplerSet *set : {&l.linearSamplers, &l.nearestSamplers}) {
        for (const rhi::RenderSampler *sampler : set->members()) {
            EXPECT_NE(sampler, nullptr);
        }
    }
}

// A record of four samples without custom locations (lavapipe places no
// samples) replaces the multisampling entries.
TEST_F(ShaderLibraryGpuTest, FourSampleRecordReplacesTheMultisamplingEntries) {
    rhi::RenderMultisampling fourSamples;
    fourSamples.sampleCount = 4;
    // Only the address is kept, to be compared after the call; the pipeline behind it must not be
    // used once the entry has been replaced.
    const rhi::RenderPipeline *before = library->rspVertexTestZMS.pipeline.get();
    library->setupMultisamplingShaders(renderInterface.get(), device.get(), fourSamples);
    EXPECT_NE(library->rspVertexTestZ.pipeline, nullptr);
    EXPECT_NE(library->rspVertexTestZMS.pipeline, nullptr);
    EXPECT_NE(library->rspVertexTestZMS.pipeline.get(), before);
}

// The raster layout with its four sets, in the small-array form lavapipe
// needs, and the common set made with a device.
TEST_F(ShaderLibraryGpuTest, RasterLayoutAndSetsAreCreated) {
    // The device's capabilities choose the form of the layout and the upper bound of the texture
    // array, so the same record is passed to each of them.
    const rhi::RenderDeviceCapabilities &capabilities = device->getCapabilities();
    EXPECT_NE(DLR::createRasterPipelineLayout(device.get(), *library, capabilities), nullptr);
    DLR::RasterCommonDescriptorSet common(*library, capabilities.raytracing, device.get());
    EXPECT_NE(common.get(), nullptr);
    DLR::TextureArrayDescriptorSet textures(device.get(), DLR::textureArrayUpperBound(capabilities),
                                            capabilities.descriptorIndexing);
    EXPECT_NE(textures.get(), nullptr);
}

// The full-screen triangle's coordinate runs from (0, 0) at the top-left to
// (1, 1) at the bottom-right: the texture copy lands each texel one to one,
// the right way up.
TEST_F(ShaderLibraryGpuTest, TextureCopyThroughTheFullScreenTriangle) {
    // The source is larger than the target so that a scrolled window of it can be copied: x 2 to 5
    // and y 3 to 6 all lie inside the 8 x 8 image.
    const uint32_t sourceSize = 8, size = 4;
    auto source = texture(rhi::RenderTextureDimension::TEXTURE_2D, sourceSize, sourceSize,
                          rhi::RenderFormat::R8G8B8A8_UNORM, rhi::RenderTextureFlag::NONE);
    std::vector<uint32_t> texels(sourceSize * sourceSize);
    for (uint32_t y = 0; y < sourceSize; y++) {
        for (uint32_t x = 0; x < sourceSize; x++) {
            // Each texel holds its own position, x in red and y in green, so a shifted or flipped
            // copy shows which texel was read. Texel (2, 3) is 0xFF000302.
            texels[y * sourceSize + x] = 0xFF000000u | (y << 8) | x;
        }
    }
    writeTexture(source.get(), rhi::RenderFormat::R8G8B8A8_UNORM, texels.data(), 4, sourceSize, sourceSize);
    auto target = texture(rhi::RenderTextureDimension::TEXTURE_2D, size, size, rhi::RenderFormat::R8G8B8A8_UNORM,
                          rhi::RenderTextureFlag::RENDER_TARGET);
    rhi::RenderFramebufferDesc framebufferDesc;
    const rhi::RenderTexture *colors[] = {target.get()};
    framebufferDesc.colorAttachments = colors;
    framebufferDesc.colorAttachmentsCount = 1;
    auto framebuffer = device->createFramebuffer(framebufferDesc);
    DLR::TextureCopyDescriptorSet set(device.get());
    set.setTexture(set.gInput, source.get(), Layout::SHADER_READ);
    DLR::TextureCopyCB cb;
    // The scale turns the 0 to 1 coordinate into target pixels and the scroll moves it into the
    // source. The centre of pixel 1 is 1.5 / 4 = 0.375, times 4 is 1.5, plus 2 is 3.5, which falls
    // in source texel 3.
    cb.uvScroll[0] = 2.0f;
    cb.uvScroll[1] = 3.0f;
    cb.uvScale[0] = cb.uvScale[1] = float(size);
    {
        DLR::RenderWorkerExecution execution(worker.get());
        rhi::RenderCommandList *list = worker->commandList.get();
        const rhi::RenderTextureBarrier barriers[] = {{source.get(), Layout::SHADER_READ},
                                                      {target.get(), Layout::COLOR_WRITE}};
        list->barriers(Stage::GRAPHICS, nullptr, 0, barriers, 2);
        list->setFramebuffer(framebuffer.get());
        list->setPipeline(library->textureCopy.pipeline.get());
        list->setGraphicsPipelineLayout(library->textureCopy.layout.get());
        list->setGraphicsDescriptorSet(set.get(), 0);
        list->setGraphicsPushConstants(0, &cb);
        const rhi::RenderViewport viewport{0.0f, 0.0f, float(size), float(size), 0.0f, 1.0f};
        const rhi::RenderRect scissor{0, 0, int32_t(size), int32_t(size)};
        list->setViewports(&viewport, 1);
        list->setScissors(&scissor, 1);
        // No vertex buffer is bound; the three vertices follow from the vertex index alone. The
        // viewport and scissor cut the oversized triangle to the target.
        list->drawInstanced(3, 1, 0, 0);
    }
    const std::vector<uint8_t> bytes = readTexture(target.get(), rhi::RenderFormat::R8G8B8A8_UNORM, 4, size, size);
    for (uint32_t y = 0; y < size; y++) {
        for (uint32_t x = 0; x < size; x++) {
            uint32_t texel;
            std::memcpy(&texel, &bytes[(y * size + x) * 4], 4);
            EXPECT_EQ(texel, texels[(y + 3) * sourceSize + x + 2]) << x << ", " << y;
        }
    }
}

// Texture decoding over a table of texture-memory contents.

struct DecodeCase {
    const char *name;
    DLR::TextureDecodeCB cb;
    // Bytes not listed are 0, so a case names only the memory that matters to it.
    std::vector<std::pair<uint32_t, uint8_t>> bytes;  // (address, value)
    // Only the texels listed are compared; the others are not looked at.
    std::vector<std::pair<std::pair<uint32_t, uint32_t>, Vec4>> texels;  // ((x, y), colour)
};

TEST_F(ShaderLibraryGpuTest, TextureDecodeTable) {
    auto cb = [](uint32_t w, uint32_t h, uint32_t fmt, uint32_t siz, uint32_t address, uint32_t stride,
                 uint32_t tlut = 0, uint32_t palette = 0) {
        DLR::TextureDecodeCB c;
        c.Resolution[0] = w, c.Resolution[1] = h, c.fmt = fmt, c.siz = siz, c.address = address, c.stride = stride;
        c.tlut = tlut, c.palette = palette;
        return c;
    };
    const float r5 = 1.0f;  // 5-bit 31 widened
    // In the odd-row case +8 and +9 hold 0x003F, opaque blue, as a decoy: reading without the word
    // swap gives blue instead of the red 0xF801. Without a palette type, CI4 joins palette 3 and
    // the 4-bit value, so 5 gives 0x35. With one, palette 3 starts 3 x 16 x 8 = 384 bytes into the
    // upper half and value 5 adds 5 x 8 = 40; the second texel has value 0, whose entry is zero
    // and so transparent. RGBA32 finds blue and alpha 0x800 above red and green, at 0x820.
    const DecodeCase cases[] = {
        // Row 1 of a 16-bit texture with stride 8: texel 0 is at +12 and +13
        // (the row's two words swapped), not +8 and +9.
        {"RGBA16 odd row",
         cb(4, 2, 0, 2, 0x100, 8),
         {{0x100, 0x07}, {0x101, 0xC1}, {0x108, 0x00}, {0x109, 0x3F}, {0x10C, 0xF8}, {0x10D, 0x01}},
         {{{0, 0}, {0.0f, r5, 0.0f, 1.0f}}, {{0, 1}, {r5, 0.0f, 0.0f, 1.0f}}}},
        // IA4: 0xF is white and opaque, 0x1 black and opaque; I4 0x8 is 0x88.
        {"IA4", cb(2, 1, 3, 0, 0x40, 8), {{0x40, 0xF1}}, {{{0, 0}, {1, 1, 1, 1}}, {{1, 0}, {0, 0, 0, 1}}}},
        {"I4", cb(2, 1, 4, 0, 0x40, 8), {{0x40, 0x83}}, {{{0, 0}, bytes4(0x88, 0x88, 0x88, 0x88)}}},
        // YUV is opaque black whatever memory holds.
        {"YUV", cb(2, 1, 1, 2, 0x40, 8), {{0x40, 0xFF}, {0x41, 0xFF}}, {{{0, 0}, {0, 0, 0, 1}}, {{1, 0}, {0, 0, 0, 1}}}},
        // A 4-bit colour index with palette 3 and no palette type, then with a
        // 16-bit palette: entry 0x800 + 384 + 8n.
        {"CI4 no palette",
         cb(2, 1, 2, 0, 0x40, 8, 0, 3),
         {{0x40, 0x5A}},
         {{{0, 0}, bytes4(0x35, 0x35, 0x35, 0x35)}, {{1, 0}, bytes4(0x3A, 0x3A, 0x3A, 0x3A)}}},
        {"CI4 palette",
         cb(2, 1, 2, 0, 0x40, 8, 0x8000, 3),
         {{0x40, 0x50}, {0x800 + 384 + 40, 0xF8}, {0x800 + 384 + 41, 0x01}},
         {{{0, 0}, {r5, 0, 0, 1}}, {{1, 0}, {0, 0, 0, 0}}}},
        // 32-bit RGBA: red and green low, blue and alpha at the same place in
        // the upper half.
        {"RGBA32",
         cb(1, 1, 0, 3, 0x20, 8),
         {{0x20, 0x11}, {0x21, 0x22}, {0x820, 0x33}, {0x821, 0x44}},
         {{{0, 0}, bytes4(0x11, 0x22, 0x33, 0x44)}}},
    };
    auto tmem = texture(rhi::RenderTextureDimension::TEXTURE_1D, 4096, 1, rhi::RenderFormat::R8_UINT,
                        rhi::RenderTextureFlag::NONE);
    for (const DecodeCase &c : cases) {
        SCOPED_TRACE(c.name);
        // The whole memory is rebuilt for each case because the texture is shared; otherwise
        // palette entries of an earlier case would still be there.
        std::vector<uint8_t> memory(4096, 0);
        for (const auto &[address, value] : c.bytes) {
            memory[address] = value;
        }
        writeTexture(tmem.get(), rhi::RenderFormat::R8_UINT, memory.data(), 1, 4096, 1);
        const uint32_t w = c.cb.Resolution[0], h = c.cb.Resolution[1];
        // The output is made anew as the resolution differs from case to case. Float texels keep
        // the program's values unrounded, which the tolerance of 1e-6 depends on.
        auto out = texture(rhi::RenderTextureDimension::TEXTURE_2D, w, h, rhi::RenderFormat::R32G32B32A32_FLOAT,
                           rhi::RenderTextureFlag::STORAGE | rhi::RenderTextureFlag::UNORDERED_ACCESS);
        DLR::TextureDecodeDescriptorSet set(device.get());
        set.setTexture(set.TMEM, tmem.get(), Layout::SHADER_READ);
        set.setTexture(set.RGBA32, out.get(), Layout::GENERAL);
        dispatch(library->textureDecode, {&set}, &c.cb, 1, 1,
                 {{tmem.get(), Layout::SHADER_READ}, {out.get(), Layout::GENERAL}});
        const std::vector<Vec4> found = readFloat4(out.get(), w, h);
        for (const auto &[position, colour] : c.texels) {
            expectNear(found[position.second * w + position.first], colour, 1e-6f, c.name);
        }
    }
}

// Reinterpretation: a 16-bit colour image read as CI8 without a palette is
// copied; with one, even x take the high byte of the word and odd x the low
// byte, whatever the sample scale.
TEST_F(ShaderLibraryGpuTest, ReinterpretationCases) {
    // Texel 0 is red 31, alpha 1: word 0xF801.
    auto input = texture(rhi::RenderTextureDimension::TEXTURE_2D, 2, 1, rhi::RenderFormat::R32G32B32A32_FLOAT,
                         rhi::RenderTextureFlag::NONE);
    // The second texel differs from the first so that the copy case proves both are read, and the
    // palette case would show a wrong colour if x = 1 read it. The local named input hides the
    // fixture's helper of that name in this test.
    const Vec4 inputTexels[2] = {{1.0f, 0.0f, 0.0f, 1.0f}, {0.25f, 0.5f, 0.75f, 1.0f}};
    writeTexture(input.get(), rhi::RenderFormat::R32G32B32A32_FLOAT, inputTexels, 16, 2, 1);
    auto tlut = texture(rhi::RenderTextureDimension::TEXTURE_1D, 4096, 1, rhi::RenderFormat::R8_UINT,
                        rhi::RenderTextureFlag::NONE);
    std::vector<uint8_t> memory(4096, 0);
    // Entry 0xF8: blue 31 opaque (0x003F); entry 0x01: green 31 opaque (0x07C1).
    memory[0x800 + 0xF8 * 8] = 0x00, memory[0x800 + 0xF8 * 8 + 1] = 0x3F;
    // Entries are 8 bytes apart, with the high byte of the 16-bit colour first. Entry 0xF8 starts
    // at 2048 + 1984 = 4032, still within the 4096 bytes; entry 0x01 starts at 2056.
    memory[0x800 + 0x01 * 8] = 0x07, memory[0x800 + 0x01 * 8 + 1] = 0xC1;
    writeTexture(tlut.get(), rhi::RenderFormat::R8_UINT, memory.data(), 1, 4096, 1);

    struct Case {
        const char *name;
        uint32_t tlutFormat;
        float sampleScale;
        std::vector<Vec4> expected;
    };
    // At scale 0.5 both output pixels read input texel 0, since 1 x 0.5 still falls inside it. Its
    // word 0xF801 splits into 0xF8 for x = 0, which the palette makes blue, and 0x01 for x = 1,
    // which it makes green.
    const Case cases[] = {
        {"no palette copies", 0, 1.0f, {inputTexels[0], inputTexels[1]}},
        {"palette, scale 0.5", 0x8001, 0.5f, {{0, 0, 1, 1}, {0, 1, 0, 1}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto out = texture(rhi::RenderTextureDimension::TEXTURE_2D, 2, 1, rhi::RenderFormat::R32G32B32A32_FLOAT,
                           rhi::RenderTextureFlag::STORAGE | rhi::RenderTextureFlag::UNORDERED_ACCESS);
        DLR::FramebufferReinterpretDescriptorSet set(device.get());
        set.setTexture(set.gInputColor, input.get(), Layout::SHADER_READ);
        set.setTexture(set.gInputTLUT, tlut.get(), Layout::SHADER_READ);
        set.setTexture(set.gOutput, out.get(), Layout::GENERAL);
        DLR::FbReinterpretCB cb;
        cb.resolution[0] = 2, cb.resolution[1] = 1;
        cb.sampleScale = c.sampleScale;
        // The source is 16-bit RGBA and the destination 8-bit colour index, in the same size and
        // format numbers as the decode table.
        cb.srcSiz = 2, cb.srcFmt = 0, cb.dstSiz = 1, cb.dstFmt = 2;
        cb.tlutFormat = c.tlutFormat;
        cb.ditherPattern = 3;  // no dither
        dispatch(library->fbReinterpret, {&set}, &cb, 1, 1,
                 {{input.get(), Layout::SHADER_READ}, {tlut.get(), Layout::SHADER_READ}, {out.get(), Layout::GENERAL}});
        const std::vector<Vec4> found = readFloat4(out.get(), 2, 1);
        for (size_t i = 0; i < c.expected.size(); i++) {
            expectNear(found[i], c.expected[i], 1e-6f, c.name);
        }
    }
}

// Vertex programs over small hand-filled streams.

using Matrix = std::array<float, 16>;
const Matrix Identity = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

// This and the three structures below are copied byte for byte into structured buffers, so the
// order and size of their members must match what the vertex programs read.
struct Viewport {
    float scale[3];
    float translate[3];
};
struct Fog {
    float mul, offset;
};
struct Light {
    float posDir[3], col[3], colc[3];
    uint32_t kc, kl, kq;
};
struct LookAt {
    float x[3], y[3];
};
// The views below give these sizes as literal strides. If a structure grew without its view, every
// record after the first would be read from the wrong offset.
static_assert(sizeof(Viewport) == 24 && sizeof(Light) == 48 && sizeof(LookAt) == 24);

// Vertex 0 has a clip w of 0; 1 and 2 generate coordinates from a zero
// look-at vector (projected, then linear); 3 and 4 are lit by a point light
// with kc 1 and kc 8 and a black ambient light.
TEST_F(ShaderLibraryGpuTest, VertexProcessing) {
    const uint32_t n = 5;
    // A position is a row vector with w 1 times the matrix, so the clip w comes from the last
    // column. That column is all zero here: (2, 4, 6) keeps x, y and z and gets w 0.
    const Matrix noW = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0};
    std::vector<float> pos = {2, 4, 6, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    std::vector<float> zeros3(3 * n, 0.0f), tc(2 * n, 65536.0f), zeros2(2 * n, 0.0f);
    // These four bytes per vertex are bound twice, as unsigned colour and as signed normal. (0, 0,
    // 127, 255) is thus a normal along +z and also supplies the alpha of 1 expected of the lit
    // vertices. Vertex 0 has no lights, so its bytes are checked as a plain colour.
    std::vector<uint8_t> normCol = {10, 20, 30, 40, 0, 0, 127, 255, 0, 0, 127, 255, 0, 0, 127, 255, 0, 0, 127, 255};
    // Each stream has one entry per vertex. A light index is the start of a run and the count its
    // length: vertex 3 uses lights 0 and 1, vertex 4 lights 2 and 3. Vertices 1 and 2 have look-at
    // values 1 and 3; both have bit 0 set, and bit 1 chooses the linear mode.
    std::vector<uint32_t> viewProj = {0, 1, 1, 1, 1}, world(n, 0), fog(n, 0), lightIndex = {0, 0, 0, 0, 2},
                          lightCount = {0, 0, 0, 2, 2}, lookAt = {0, 1, 3, 0, 0};
    const std::vector<Viewport> viewports = {{{1, 1, 1}, {0, 0, 0}}, {{1, 1, 1}, {0, 0, 0}}};
    const std::vector<Fog> fogs = {{1, 0}};
    // Each pair is a point light followed by its ambient light. The two point lights differ only
    // in kc, so any difference between vertices 3 and 4 comes from that.
    const std::vector<Light> lights = {{{0, 0, 10}, {1, 1, 1}, {}, 1, 0, 0},
                                       {{}, {0, 0, 0}, {}, 0, 0, 0},
                                       {{0, 0, 10}, {1, 1, 1}, {}, 8, 0, 0},
                                       {{}, {0, 0, 0}, {}, 0, 0, 0}};
    const std::vector<LookAt> lookAts = {{{0, 0, 0}, {0, 0, 0}}};
    const std::vector<Matrix> viewProjMats = {noW, Identity}, worldMats = {Identity};

    DLR::VertexTransformDescriptorSet set(device.get());
    using F = rhi::RenderFormat;
    bindStream(set, set.srcPos, pos, F::R32_FLOAT);
    bindStream(set, set.srcVel, zeros3, F::R32_FLOAT);
    bindStream(set, set.srcTc, tc, F::R32_FLOAT);
    bindStream(set, set.srcTcVel, zeros2, F::R32_FLOAT);
    rhi::RenderBuffer *normBuffer = bindStream(set, set.srcCol, normCol, F::R8_UINT);
    // The same buffer is read as signed bytes here, so no second upload is needed.
    bindView(set, set.srcNorm, normBuffer, normCol.size(), F::R8_SINT);
    bindStream(set, set.srcViewProjIndices, viewProj, F::R32_UINT);
    bindStream(set, set.srcWorldIndices, world, F::R32_UINT);
    bindStream(set, set.srcFogIndices, fog, F::R32_UINT);
    bindStream(set, set.srcLightIndices, lightIndex, F::R32_UINT);
    bindStream(set, set.srcLightCounts, lightCount, F::R32_UINT);
    bindStream(set, set.srcLookAtIndices, lookAt, F::R32_UINT);
    // The first number is the stride in bytes, 64 for a matrix of sixteen floats, and must follow
    // the structure sizes asserted above.
    const rhi::RenderBufferStructuredView viewportView{24, 0}, fogView{8, 0}, lightView{48, 0}, lookAtView{24, 0},
        matrixView{64, 0}, float4View{16, 0}, float2View{8, 0};
    set.setBuffer(set.rspViewportVector, records(viewports), &viewportView);
    set.setBuffer(set.rspFogVector, records(fogs), &fogView);
    set.setBuffer(set.rspLightVector, records(lights), &lightView);
    set.setBuffer(set.rspLookAtVector, records(lookAts), &lookAtView);
    set.setBuffer(set.viewProjTransforms, records(viewProjMats), &matrixView);
    set.setBuffer(set.worldTransforms, records(worldMats), &matrixView);
    // Unlike the inputs, these buffers are owned by the test and have to live until the read calls
    // below. Coordinates take two floats per vertex, the others four.
    auto dstPos = output(std::vector<Vec4>(n)), dstTc = output(std::vector<float>(2 * n)),
         dstCol = output(std::vector<Vec4>(n));
    set.setBuffer(set.dstPos, dstPos.get(), &float4View);
    set.setBuffer(set.dstTc, dstTc.get(), &float2View);
    set.setBuffer(set.dstCol, dstCol.get(), &float4View);

    DLR::RSPProcessCB cb;
    cb.vertexCount = n;
    dispatch(library->rspProcess, {&set}, &cb, 1);
    const std::vector<Vec4> screen = read<Vec4>(dstPos.get(), n), colour = read<Vec4>(dstCol.get(), n);
    const std::vector<float> coords = read<float>(dstTc.get(), 2 * n);

    // w 0 is written as 1e-6, and x, y, z are divided by it (y negated).
    const float w = 9.999999974752427e-07f;
    // The results are in the millions, so they are compared relative to their size instead of with
    // a fixed tolerance: 2 / 1e-6 is about 2000000.
    EXPECT_FLOAT_EQ(screen[0][0], 2.0f / w);
    EXPECT_FLOAT_EQ(screen[0][1], 4.0f / -w);
    EXPECT_FLOAT_EQ(screen[0][2], 6.0f / w);
    EXPECT_FLOAT_EQ(screen[0][3], w);
    expectNear(colour[0], bytes4(10, 20, 30, 40), 1e-6f, "unlit vertex colour");
    // A zero look-at vector gives 512 in both modes.
    for (uint32_t v : {1u, 2u}) {
        EXPECT_NEAR(coords[2 * v], 512.0f, 1e-3f) << v;
        EXPECT_NEAR(coords[2 * v + 1], 512.0f, 1e-3f) << v;
    }
    // a = fmod(1 / 0.5625, 1 + 2^-20), not 1.7778; with kc 8, a = 1.
    const float wrapped = 1.0f / 0.5625f - 1.0000009536743164f;
    // 1 / 0.5625 is about 1.7778, and one wrap of about 1.000001 is taken off, leaving 0.7778. A
    // clamped value would be 1 instead. Alpha is not lit and keeps its vertex value.
    expectNear(colour[3], {wrapped, wrapped, wrapped, 1.0f}, 1e-5f, "point light kc 1");
    expectNear(colour[4], {1.0f, 1.0f, 1.0f, 1.0f}, 1e-6f, "point light kc 8");
    // Checks the plain number too, so that a slip in the expression for wrapped does not go
    // unnoticed.
    EXPECT_NEAR(colour[3][0], 0.7778f, 1e-4f);
}

// Z of vertex 1 from a modification with bit 0 set; x and y of vertex 2
// from one with it clear; a modification past the end changes nothing.
TEST_F(ShaderLibraryGpuTest, VertexModification) {
    const std::vector<Vec4> initial = {{1, 2, 3, 4}, {5, 6, 7, 8}, {9, 10, 11, 12}, {13, 14, 15, 16}};
    auto screenPos = output(initial);
    // Entries are pairs: vertex * 2 plus the mode bit, then a value. 65536 is 1.0 in z, so the
    // first pair sets z of vertex 1. In the second, x is the high half and y the low half, both
    // signed in quarter pixels: -4 gives -1 and 8 gives 2. The cast to uint16_t keeps the sign of
    // -4 out of the other bits. The last two pairs name vertices 100 and 4, beyond the four that
    // exist.
    const std::vector<uint32_t> modifications = {1 * 2 + 1, 65536, 2 * 2, (uint32_t(uint16_t(-4)) << 16) | 8u,
                                                 100 * 2, 0, 4 * 2 + 1, 65536};
    DLR::VertexModifyDescriptorSet set(device.get());
    bindStream(set, set.srcModifyPos, modifications, rhi::RenderFormat::R32_UINT);
    const rhi::RenderBufferStructuredView float4View{16, 0};
    set.setBuffer(set.screenPos, screenPos.get(), &float4View);
    DLR::RSPModifyCB cb;
    // Counts pairs, not words: the eight numbers above make four modifications.
    cb.modifyCount = 4;
    dispatch(library->rspModify, {&set}, &cb, 1);
    // Starting from the initial values means that every component that should stay untouched is
    // checked as well. The results are exact in a float, hence the tolerance of 0 below.
    std::vector<Vec4> expected = initial;
    expected[1][2] = 1.0f;
    expected[2][0] = -1.0f;
    expected[2][1] = 2.0f;
    const std::vector<Vec4> found = read<Vec4>(screenPos.get(), 4);
    for (size_t i = 0; i < 4; i++) {
        expectNear(found[i], expected[i], 0.0f, "screen position");
    }
}

// A zero normal is written as (0, 0, 0, 1); another is normalised. Positions
// are row vectors times the matrix (translation in row 3).
TEST_F(ShaderLibraryGpuTest, WorldTransform) {
    const Matrix translate = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 10, 0, 0, 1};
    // Both vertices have the same position and velocity and differ only in their normals, so
    // checking vertex 1 is enough for the other outputs.
    const std::vector<float> pos = {1, 2, 3, 1, 2, 3}, vel = {1, 0, 0, 1, 0, 0};
    // Four bytes per vertex. The second normal (3, 4, 0) has length 5, which gives the exact
    // fractions 0.6 and 0.8.
    const std::vector<uint8_t> norm = {0, 0, 0, 0, 3, 4, 0, 0};
    const std::vector<uint32_t> indices = {0, 0};
    DLR::WorldTransformDescriptorSet set(device.get());
    bindStream(set, set.srcPos, pos, rhi::RenderFormat::R32_FLOAT);
    bindStream(set, set.srcVel, vel, rhi::RenderFormat::R32_FLOAT);
    bindStream(set, set.srcNorm, norm, rhi::RenderFormat::R8_SINT);
    bindStream(set, set.srcIndices, indices, rhi::RenderFormat::R32_UINT);
    const rhi::RenderBufferStructuredView matrixView{64, 0}, float4View{16, 0};
    set.setBuffer(set.worldMats, records(std::vector<Matrix>{translate}), &matrixView);
    set.setBuffer(set.invTWorldMats, records(std::vector<Matrix>{Identity}), &matrixView);
    // The previous matrix equals the current one, so the translation by 10 must cancel out of the
    // velocity. What is left is 0.5 in x, the vertex's own velocity of 1 times prevFrameWeight.
    set.setBuffer(set.prevWorldMats, records(std::vector<Matrix>{translate}), &matrixView);
    auto dstPos = output(std::vector<Vec4>(2)), dstNorm = output(std::vector<Vec4>(2)),
         dstVel = output(std::vector<Vec4>(2));
    set.setBuffer(set.dstPos, dstPos.get(), &float4View);
    set.setBuffer(set.dstNorm, dstNorm.get(), &float4View);
    set.setBuffer(set.dstVel, dstVel.get(), &float4View);
    DLR::RSPWorldCB cb;
    cb.vertexCount = 2;
    cb.curFrameWeight = 1.0f;
    cb.prevFrameWeight = 0.5f;
    dispatch(library->rspWorld, {&set}, &cb, 1);
    const std::vector<Vec4> positions = read<Vec4>(dstPos.get(), 2), normals = read<Vec4>(dstNorm.get(), 2),
                            velocities = read<Vec4>(dstVel.get(), 2);
    expectNear(normals[0], {0, 0, 0, 1}, 0.0f, "zero normal");
    expectNear(normals[1], {0.6f, 0.8f, 0, 1}, 1e-6f, "normalised normal");
    expectNear(positions[1], {11, 2, 3, 1}, 1e-6f, "position");
    expectNear(velocities[1], {0.5f, 0, 0, 0}, 1e-6f, "velocity");
}

// A vertex exactly at the stored depth hides its group; a nearer one, one
// off the image and one past the positions copy it; a count of 0 writes
// nothing.
TEST_F(ShaderLibraryGpuTest, VertexDepthTest) {
    auto depth = texture(rhi::RenderTextureDimension::TEXTURE_2D, 4, 4, rhi::RenderFormat::R32_FLOAT,
                         rhi::RenderTextureFlag::NONE);
    const std::vector<float> depths(16, 0.5f);
    writeTexture(depth.get(), rhi::RenderFormat::R32_FLOAT, depths.data(), 4, 4, 4);
    // Vertices 2 and 3 lie outside the 4 x 4 image and are given z 0.9, behind the stored 0.5. If
    // they were compared with any depth they would be hidden, so a copied group proves that they
    // skip the test.
    const std::vector<Vec4> positions = {{1.5f, 1.5f, 0.5f, 1}, {1.5f, 1.5f, 0.25f, 1}, {10, 10, 0.9f, 1},
                                         {-1, 1, 0.9f, 1}};
    const std::vector<uint32_t> source = {7, 8, 9};
    // Six cases get four slots each, though a group writes three indices at most. The marker
    // 0xDEAD in the fourth slot shows a write past the group, and in the last block any write at
    // all.
    auto dst = output(std::vector<uint32_t>(24, 0xDEAD));
    DLR::FramebufferRendererAuxDescriptorSet set(device.get());
    const rhi::RenderBufferStructuredView float4View{16, 0}, uintView{4, 0};
    set.setBuffer(set.screenPos, records(positions), &float4View);
    set.setBuffer(set.srcFaceIndices, records(source), &uintView);
    set.setBuffer(set.dstFaceIndices, dst.get(), &uintView);
    DLR::RasterFramebufferDescriptorSet framebufferSet(device.get());
    framebufferSet.setTexture(framebufferSet.gBackgroundDepth, depth.get(), Layout::SHADER_READ);

    struct Case {
        uint32_t vertex;
        uint32_t count;
    };
    // Vertex 9 is past the four positions. The last case repeats the hidden vertex 0 with a count
    // of 0, so even the zeros of a hidden group must not be written.
    const Case cases[] = {{0, 3}, {1, 3}, {2, 3}, {3, 3}, {9, 3}, {0, 0}};
    for (uint32_t k = 0; k < std::size(cases); k++) {
        DLR::RSPVertexTestZCB cb;
        cb.vertexIndex = cases[k].vertex;
        cb.indexCount = cases[k].count;
        // Gives each case its own block, starting at 0, 4, 8 and so on, so one read at the end
        // covers them all.
        cb.dstIndexStart = 4 * k;
        // The depth image is in the second set, so the order of the two sets must stay as it is.
        dispatch(library->rspVertexTestZ, {&set, &framebufferSet}, &cb, 1, 1, {{depth.get(), Layout::SHADER_READ}});
    }
    const std::vector<uint32_t> found = read<uint32_t>(dst.get(), 24);
    // A hidden group is written as three zeros, a triangle without area, instead of being left
    // out. Blocks two to five hold the copied 7, 8, 9 and the last keeps its markers.
    const std::vector<uint32_t> expected = {0, 0, 0, 0xDEAD, 7, 8, 9, 0xDEAD, 7, 8, 9, 0xDEAD,
                                            7, 8, 9, 0xDEAD, 7, 8, 9, 0xDEAD, 0xDEAD, 0xDEAD, 0xDEAD, 0xDEAD};
    EXPECT_EQ(found, expected);
}

}  // namespace
