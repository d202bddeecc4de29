// The 2D sprite microcodes' commands and the raw display-processor
// triangles, through the families' command tables.
#include <gtest/gtest.h>

#include <vector>

#include "dlr/display_lists/gbi.h"
#include "pack_fixture.h"
#include "recording_cache.h"
#include "state_fixture.h"

namespace {

using DLR::DisplayList;
using DLR::GBI;

constexpr uint32_t Image = 0x00300000, Record = 0x00050000, ListAddress = 0x00060000;

class SpriteCommandTest : public dlr_test::StateFixture {
protected:
    GBI s2dex2;
    DLR::RDP &rdp = *state.rdp;

    void SetUp() override {
        StateFixture::SetUp();
        s2dex2.setupS2DEX2();
        s2dex2.resetFromTask(&state);
        rdp.setColorImage(0, 2, 320, 0x00100000);
    }

    // Runs one command placed in guest memory, as the walk would.
    void run(uint32_t w0, uint32_t w1) {
        auto *dl = reinterpret_cast<DisplayList *>(memory.rdram() + ListAddress);
        dl->w0 = w0;
        dl->w1 = w1;
        s2dex2.functions[w0 >> 24](&state, &dl);
    }

    void writeWord(uint32_t address, uint32_t value) {
        const uint8_t bytes[4] = {uint8_t(value >> 24), uint8_t(value >> 16), uint8_t(value >> 8), uint8_t(value)};
        writeBytes(address, bytes, 4);
    }

    struct BackgroundRecord {
        uint16_t imageX = 0, imageW = 320 << 2;
        int16_t frameX = 0;
        uint16_t frameW = 320 << 2;
        uint16_t imageY = 0, imageH = 240 << 2;
        int16_t frameY = 0;
        uint16_t frameH = 240 << 2;
        uint8_t fmt = 0, siz = 2;
        uint16_t field28 = 0, field30 = 0;
    };
    void writeBackground(const BackgroundRecord &r) {
        writeHalfwords(Record, {int16_t(r.imageX), int16_t(r.imageW), r.frameX, int16_t(r.frameW), int16_t(r.imageY),
                                int16_t(r.imageH), r.frameY, int16_t(r.frameH)});
        writeWord(Record + 16, Image);
        writeHalfwords(Record + 20, {0, int16_t(r.fmt << 8 | r.siz), 0, 0, int16_t(r.field28), int16_t(r.field30)});
        writeWord(Record + 32, 0);
    }

    size_t rectangles() { return workload().rectPositions.size() / 24; }
    size_t loads() { return workload().loadOperations.size(); }
};

TEST_F(SpriteCommandTest, ObjectTexturesLoadOnceWhileTheStatusMatches) {
    // A block load of the object texture record: type, image, tmem, size,
    // line, status id, flag, mask.
    writeWord(Record, 0x33);
    writeWord(Record + 4, Image);
    writeHalfwords(Record + 8, {0, 0x3F, 0x800, 4});
    writeWord(Record + 16, 0x1);
    writeWord(Record + 20, 0xF);
    run(0x05000000 | 23, Record);
    EXPECT_EQ(loads(), 1u);
    EXPECT_EQ(state.rsp->objStatus[1], 1u);
    EXPECT_EQ(state.rsp->objLoadState, 0x81u);
    run(0x05000000 | 23, Record);
    EXPECT_EQ(loads(), 1u) << "unchanged status words skip the load";
    writeWord(Record + 16, 0x2);
    run(0x06000000 | 23, Record);
    EXPECT_EQ(loads(), 2u);
    // The reset clears the status words and area.
    s2dex2.resetFromTask(&state);
    EXPECT_EQ(state.rsp->objStatus[1], 0u);
    EXPECT_EQ(state.rsp->objLoadState, 0x80u);
}

TEST_F(SpriteCommandTest, BackgroundCopiesDrawInBands) {
    BackgroundRecord r;
    r.field30 = 60 << 2;
    writeBackground(r);
    run(0x0A000000, Record);
    EXPECT_EQ(rectangles(), 4u);
    EXPECT_EQ(loads(), 4u);
    EXPECT_EQ(workload().loadOperations[3].ult, 180u << 2);

    // Colour-indexed images halve the lines per load.
    r.fmt = 2;
    writeBackground(r);
    run(0x0A000000, Record);
    EXPECT_EQ(rectangles(), 12u);

    // No lines per load: nothing is drawn.
    r.fmt = 0;
    r.field30 = 0;
    writeBackground(r);
    run(0x0A000000, Record);
    EXPECT_EQ(rectangles(), 12u);
}

// With the fast path on, a copy whose image a pack replaces is one
// rectangle (tile 0 samples the replacement by the load's hash).
TEST_F(SpriteCommandTest, ReplacedBackgroundCopiesAreOneRectangle) {
    cache_test::RecordingCache c;
    state.context.textureLookup = c.cache.get();
    enhancements.s2dex.framebufferFastPath = true;
    BackgroundRecord r;
    r.field30 = 60 << 2;
    writeBackground(r);
    run(0x0A000000, Record);
    ASSERT_EQ(rectangles(), 4u);

    // The hash of the whole image's load, as the copy computes it.
    const DLR::TextureImage image = rdp.textureImage;
    uint64_t hash = 0;
    EXPECT_FALSE(rdp.hashTileLoad(7, 0, 0, r.imageW - 4, r.imageH - 4, image.fmt, image.siz, image.width, r.imageH - 4, hash));
    ASSERT_NE(hash, 0u);
    zip_test::TempFolder temp;
    zip_test::writeFile(temp.path / "dlr.json", zip_test::bytesOf(pack_test::manifest({{hash, "bg"}})));
    zip_test::writeFile(temp.path / "bg.png", pack_test::png(8, 8));
    ASSERT_TRUE(c.cache->loadReplacementDirectory({temp.path}));

    queue.workload.drawCallRanges.clear();
    run(0x0A000000, Record);
    EXPECT_EQ(rectangles(), 5u);
    EXPECT_TRUE(c.cache->hasReplacement(hash));
    // The one rectangle is the background's range, named by the hash.
    ASSERT_EQ(queue.workload.drawCallRanges.size(), 1u);
    EXPECT_EQ(queue.workload.drawCallRanges[0].textureHash, hash);
    EXPECT_EQ(queue.workload.drawCallRanges[0].callCount, 1u);

    // Without packs the bands come back, in no range.
    c.cache->clearReplacements();
    queue.workload.drawCallRanges.clear();
    run(0x0A000000, Record);
    EXPECT_EQ(rectangles(), 9u);
    EXPECT_TRUE(queue.workload.drawCallRanges.empty());
    state.context.textureLookup = nullptr;
}

TEST_F(SpriteCommandTest, OneCycleBackgrounds) {
    BackgroundRecord r;
    r.field28 = r.field30 = 1024;  // scale 1.0
    writeBackground(r);
    run(0x09000000, Record);
    const size_t drawn = rectangles();
    EXPECT_GT(drawn, 1u);
    EXPECT_EQ(loads(), drawn);

    // A scale of 0 is taken as 1.
    auto drawAt = [&](uint16_t scale) {
        workload().rectTexcoords.clear();
        workload().loadOperations.clear();
        r.field28 = r.field30 = scale;
        writeBackground(r);
        run(0x09000000, Record);
        return std::make_pair(workload().rectTexcoords, loads());
    };
    EXPECT_EQ(drawAt(0), drawAt(1));

    // Outside the scissor, and with no lines per load, nothing is drawn.
    const size_t before = rectangles();
    rdp.setScissor(0, 0, 0, 320 << 2, 240 << 2);
    r.field28 = r.field30 = 1024;
    r.frameX = 400 << 2;
    writeBackground(r);
    run(0x09000000, Record);
    r.frameX = 0;
    r.fmt = 2;
    r.imageW = 0xFFFC;
    r.frameW = 4000;
    r.field28 = 0xFFFF;
    writeBackground(r);
    run(0x09000000, Record);
    EXPECT_EQ(rectangles(), before);
}

class RawTriangleTest : public dlr_test::StateFixture {
protected:
    GBI raw;

    void SetUp() override {
        StateFixture::SetUp();
        raw.setupRDPCommands(false);
        state.rdp->setColorImage(0, 2, 320, 0x00100000);
    }

    // Edge block: YL, YM, YH in 10.2; XL, XH and its slope in 16.16.
    static std::vector<DisplayList> edges(uint32_t opcode, int32_t yl, int32_t ym, int32_t yh, int32_t xl, int32_t xh,
                                          int32_t dxhdy) {
        return {{opcode << 24 | (uint32_t(yl) & 0x3FFF), (uint32_t(ym) & 0x3FFF) << 16 | (uint32_t(yh) & 0x3FFF)},
                {uint32_t(xl), 0},
                {uint32_t(xh), uint32_t(dxhdy)},
                {0, 0}};
    }
    void draw(std::vector<DisplayList> command) {
        DisplayList *dl = command.data();
        raw.functions[command[0].w0 >> 24](&state, &dl);
    }
    const float *positions() const { return queue.workload.rectPositions.data() + queue.workload.rectPositions.size() - 12; }
    const float *texcoords() const { return queue.workload.rectTexcoords.data() + queue.workload.rectTexcoords.size() - 6; }
    const float *colors() const { return queue.workload.rectColors.data() + queue.workload.rectColors.size() - 12; }
};

TEST_F(RawTriangleTest, EdgesOnly) {
    // Top at y 10, middle 20, bottom 30; the major edge from x 100 with slope 0.5.
    draw(edges(0x08, 30 << 2, 20 << 2, 10 << 2, 150 << 16, 100 << 16, 1 << 15));
    const float *p = positions();
    const float expected[12] = {100, 10, 0, 1, 110, 30, 0, 1, 150, 20, 0, 1};
    for (int i = 0; i < 12; i++) {
        EXPECT_FLOAT_EQ(p[i], expected[i]) << i;
        EXPECT_EQ(colors()[i], 0.0f);
    }
    for (int i = 0; i < 6; i++) {
        EXPECT_EQ(texcoords()[i], 0.0f);
    }
}

TEST_F(RawTriangleTest, FlatTopAndAttributes) {
    // Shade and texture: red starts at 255 and falls by 1 a line along the
    // edge; S starts at 16384 (s = 1024 without perspective).
    std::vector<DisplayList> command = edges(0x0E, 40 << 2, 10 << 2, 10 << 2, 200 << 16, 100 << 16, 0);
    std::vector<DisplayList> shade(8, DisplayList{0, 0});
    shade[0].w0 = 255u << 16;
    shade[4].w0 = 0xFFFFu << 16;  // red edge slope -1
    std::vector<DisplayList> texture(8, DisplayList{0, 0});
    texture[0].w0 = 16384u << 16;
    command.insert(command.end(), shade.begin(), shade.end());
    command.insert(command.end(), texture.begin(), texture.end());
    draw(command);
    const float *p = positions();
    EXPECT_FLOAT_EQ(p[1], p[9]) << "vertices 0 and 2 share the top scanline";
    EXPECT_FLOAT_EQ(p[8], 200.0f);
    EXPECT_FLOAT_EQ(colors()[0], 1.0f);
    EXPECT_FLOAT_EQ(colors()[4], (255.0f - 30.0f) / 255.0f);
    EXPECT_FLOAT_EQ(texcoords()[0], 1024.0f);
    EXPECT_FLOAT_EQ(p[3], 1.0f);
}

}  // namespace
