// The low-mip cache reader on the recording GPU interface: textures and map
// entries per record, one barrier call before the copies, the 512-byte
// placement of the level data, skipped and repeated names, and files that
// are refused (bad magic or version, records that reach past the end).
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "dlr/textures/low_mip_cache.h"
#include "recording_render.h"

namespace {
using namespace DLR;

constexpr uint32_t RGBA8 = 28, BC1 = 71;

struct Record {
    std::string name;
    uint32_t width = 4, height = 4, format = RGBA8, version = 3;
    std::vector<uint32_t> sizes{64}, pitches{16};
};

// Records back to back, each level at the next multiple of 512; a level
// declared above 4096 bytes gets only 64 written.
std::vector<uint8_t> build(const std::vector<Record> &records) {
    std::vector<uint8_t> out;
    auto put = [&](uint32_t v) {
        for (int i = 0; i < 4; i++) out.push_back(uint8_t(v >> (8 * i)));
    };
    for (const Record &r : records) {
        for (uint32_t v : {0x434D4F4Cu, r.version, r.width, r.height, r.format, uint32_t(r.sizes.size()),
                           uint32_t(r.name.size())})
            put(v);
        for (uint32_t s : r.sizes) put(s);
        for (uint32_t p : r.pitches) put(p);
        out.insert(out.end(), r.name.begin(), r.name.end());
        for (uint32_t s : r.sizes) {
            out.resize((out.size() + 511) / 512 * 512, 0xEE);
            out.resize(out.size() + (s > 4096 ? 64 : s), 0x11);
        }
    }
    return out;
}

struct Loader {
    rhi_test::RecordingDevice device;
    std::unique_ptr<rhi::RenderCommandQueue> queue = device.createCommandQueue(rhi::RenderCommandListType::COPY);
    std::unique_ptr<rhi::RenderCommandList> list = queue->createCommandList();
    std::unique_ptr<rhi::RenderBuffer> buffer;
    LowMipCacheTextures map;
    uint64_t total = 0;
    std::vector<std::unique_ptr<Texture>> released;

    bool load(const std::vector<uint8_t> &bytes) {
        return loadLowMipCache(&device, list.get(), bytes.data(), bytes.size(), buffer, map, total, released);
    }
    std::vector<rhi_test::RecordedCall> calls() {
        std::vector<rhi_test::RecordedCall> out;
        for (const auto &call : device.log.calls)
            if (call.name == "RenderCommandList::barriers" || call.name == "RenderCommandList::copyTextureRegion")
                out.push_back(call);
        return out;
    }
};

TEST(LowMipCache, RecordsBecomeTexturesWithOneBarrierCallBeforeTheCopies) {
    Record a{"a\\one.dds"};
    a.sizes = {64, 16};
    a.pitches = {16, 8};
    Record b{"b.png", 64, 64, BC1};
    b.sizes = {2048};
    b.pitches = {128};
    Loader l;
    ASSERT_TRUE(l.load(build({a, b})));
    ASSERT_EQ(l.map.size(), 2u);
    ASSERT_TRUE(l.map.contains("a/one.dds"));
    const Texture &ta = *l.map["a/one.dds"].texture;
    const Texture &tb = *l.map["b.png"].texture;
    EXPECT_EQ(ta.mipmaps, 2u);
    EXPECT_EQ(ta.memorySize, 80u);
    EXPECT_EQ(tb.format, rhi::RenderFormat::BC1_UNORM);
    EXPECT_FALSE(l.map["b.png"].transitioned);
    EXPECT_EQ(l.total, 80u + 2048u);

    const auto calls = l.calls();
    ASSERT_EQ(calls.size(), 4u);
    EXPECT_EQ(calls[0].name, "RenderCommandList::barriers");
    EXPECT_EQ(calls[0].args[3], 3u);
    struct Copy {
        const Texture *texture;
        uint64_t level, offset, rowWidth, width;
    };
    // Record a's name ends at 28 + 16 + 9; its levels sit at 512 and 1024;
    // b follows right after and its level is placed at 1536. BC1 rows of
    // 128 bytes are 16 blocks, 64 texels.
    const Copy expected[] = {{&ta, 0, 512, 4, 4}, {&ta, 1, 1024, 2, 2}, {&tb, 0, 1536, 64, 64}};
    for (int i = 0; i < 3; i++) {
        const auto &args = calls[1 + i].args;
        EXPECT_EQ(args[1], rhi_test::ptr(expected[i].texture->texture.get())) << i;
        EXPECT_EQ(args[6], expected[i].level) << i;
        EXPECT_EQ(args[7], expected[i].offset) << i;
        EXPECT_EQ(args[8], expected[i].rowWidth) << i;
        EXPECT_EQ(args[9], expected[i].width) << i;
    }
}

TEST(LowMipCache, NamesAlreadyKnownAndRepeatedNames) {
    Loader l;
    ASSERT_TRUE(l.load(build({{"x"}})));
    Texture *first = l.map["x"].texture.get();
    l.device.log.clear();
    // Known from an earlier pack: skipped, the next record read.
    ASSERT_TRUE(l.load(build({{"x"}, {"y"}})));
    EXPECT_EQ(l.map["x"].texture.get(), first);
    EXPECT_EQ(l.map.size(), 2u);
    EXPECT_EQ(l.calls().size(), 2u);
    // Every record known: true, nothing recorded.
    l.device.log.clear();
    ASSERT_TRUE(l.load(build({{"x"}, {"y"}})));
    EXPECT_TRUE(l.calls().empty());
    // Twice in one file: both uploaded, the later kept, the earlier handed
    // back for release once the list has run.
    l.device.log.clear();
    ASSERT_TRUE(l.load(build({{"z"}, {"z"}})));
    EXPECT_EQ(l.calls().size(), 3u);
    ASSERT_EQ(l.released.size(), 1u);
    EXPECT_EQ(l.map["z"].texture->memorySize, 64u);
}

TEST(LowMipCache, FirstLevelAfterANameEndingAt1000IsAt1024) {
    Record r{std::string(1000 - 28 - 16, 'n')};
    r.sizes = {100, 16};
    r.pitches = {16, 8};
    Loader l;
    ASSERT_TRUE(l.load(build({r})));
    const auto calls = l.calls();
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[1].args[7], 1024u);
    EXPECT_EQ(calls[2].args[7], 1536u);
}

TEST(LowMipCache, RefusedFilesLeaveNothing) {
    Record bad{"c"};
    bad.version = 4;
    const std::vector<uint8_t> good = build({{"a"}, {"b"}});
    std::vector<uint8_t> withBad = build({{"a"}, {"b"}, bad});
    std::vector<uint8_t> badMagic = good;
    badMagic[0] = 'X';
    Record huge{"h"};
    huge.sizes = {0xFFFFFFF0u};
    Record manyLevels{"m"};
    const std::vector<uint8_t> many = [&] {
        std::vector<uint8_t> b = build({manyLevels});
        b[20] = 0xFF, b[21] = 0xFF, b[22] = 0xFF, b[23] = 0xFF;  // mipCount
        return b;
    }();
    struct Case {
        const char *name;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"version 4 after two good records", withBad},
        {"bad magic", badMagic},
        {"header cut", std::vector<uint8_t>(good.begin(), good.begin() + 20)},
        {"name cut", std::vector<uint8_t>(good.begin(), good.begin() + 36)},
        {"level data cut", std::vector<uint8_t>(good.begin(), good.begin() + 560)},
        {"second record cut", std::vector<uint8_t>(good.begin(), good.end() - 1)},
        {"level past the file", build({huge})},
        {"size arrays past the file", many},
    };
    for (const Case &c : cases) {
        Loader l;
        EXPECT_FALSE(l.load(c.bytes)) << c.name;
        EXPECT_TRUE(l.map.empty()) << c.name;
        EXPECT_EQ(l.total, 0u) << c.name;
        EXPECT_TRUE(l.calls().empty()) << c.name;
    }
}

}  // namespace
