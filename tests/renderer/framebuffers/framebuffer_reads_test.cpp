#include <gtest/gtest.h>

#include <vector>

#include <xxhash.h>

#include "dlr/framebuffers/framebuffer_manager.h"
#include "guest_memory_fixture.h"

using namespace DLR;

namespace {

constexpr uint32_t A = 0x200000;

// A 16-bit colour framebuffer of 320 x 240 at A.
Framebuffer &colorImage(FramebufferManager &m) {
    Framebuffer &fb = m.get(A, 2, 320, 240);
    fb.lastWriteFormat = 0;
    return fb;
}

struct Range {
    uint32_t start, end;
    friend bool operator==(const Range &, const Range &) = default;
};

std::vector<Range> ranges(const FramebufferManager &m) {
    std::vector<Range> out;
    for (const TrackedRange &r : m.trackedRanges) {
        out.push_back({r.start, r.end});
    }
    return out;
}

// One tracked range holding a usable area of the given pixel size and format.
TrackedRange &trackArea(FramebufferManager &m, uint32_t start, uint32_t end, uint8_t siz, uint8_t fmt,
                        uint32_t lineWidth, uint64_t tileCopyId) {
    std::vector<TrackedRange *> added;
    m.addTrackedRanges(A, start, end - start, 511, false, false, &added);
    TrackedRange &r = *added.at(0);
    r.readRange = {A, siz, fmt, 0, 0, lineWidth, 8, lineWidth, 0};
    r.tileCopyId = tileCopyId;
    return r;
}

}  // namespace

TEST(FramebufferReads, TileCopiesAreHandedOutOncePerFrame) {
    FramebufferManager m;
    EXPECT_EQ(m.findOrCreateTileCopy(100, 50), 1u);
    EXPECT_EQ(m.findOrCreateTileCopy(100, 50), 2u);
    EXPECT_EQ(m.tileCopies.at(1).width, 100u);
    EXPECT_EQ(m.tileCopies.at(1).texture, nullptr);

    // Next frame: a copy whose texture has the rounded size is reused.
    m.tileCopies.at(1).textureWidth = 128;
    m.tileCopies.at(1).textureHeight = 64;
    m.nextFrame();
    EXPECT_EQ(m.findOrCreateTileCopy(120, 60), 1u);
    EXPECT_EQ(m.tileCopies.at(1).width, 120u);
    EXPECT_EQ(m.tileCopies.at(1).height, 60u);
    EXPECT_EQ(m.tileCopies.at(1).lastUsedFrame, 1u);
    // Copy 2 has no texture of that size: a new id past the largest.
    EXPECT_EQ(m.findOrCreateTileCopy(120, 60), 3u);
}

TEST(FramebufferReads, CreateTileCopyCarriesTheReadRange) {
    const FramebufferReadRange range{A, 2, 0, 10, 0, 74, 16, 64, 3};
    const FramebufferOperation op = createTileCopy(7, range);
    EXPECT_EQ(op.type, FramebufferOperation::Type::CreateTileCopy);
    EXPECT_EQ(op.createTileCopy.address, A);
    EXPECT_EQ(op.createTileCopy.tileCopyId, 7u);
    EXPECT_EQ(op.createTileCopy.readRange, range);

    const FramebufferOperation r = reinterpretTile(1, 2, 0, 2, 1, 2, true, false, 3, 4, 5, 6, 0xABC, 2);
    EXPECT_EQ(r.type, FramebufferOperation::Type::ReinterpretTile);
    EXPECT_EQ(r.reinterpretTile.destinationId, 2u);
    EXPECT_EQ(r.reinterpretTile.destinationSiz, 1u);
    EXPECT_EQ(r.reinterpretTile.ulScaleS, 1u);
    EXPECT_EQ(r.reinterpretTile.texelMaskT, 6u);
    EXPECT_EQ(r.reinterpretTile.tlutHash, 0xABCu);
    EXPECT_EQ(r.reinterpretTile.tlutType, 2u);
}

TEST(FramebufferReads, ReadRangeOfFramebuffer) {
    FramebufferManager m;
    Framebuffer &fb = colorImage(m);
    fb.ditherCounts[2] = 5;
    struct Case {
        const char *name;
        uint32_t start, end, lineWidth, rows;
        bool ok;
        uint32_t left, top, right, bottom, readLineWidth;
    };
    const Case cases[] = {
        {"two whole rows", A + 640 * 10, A + 640 * 12, 0, 0, true, 0, 10, 320, 12, 320},
        {"several rows not at a row start", A + 642, A + 642 + 1280, 0, 0, false},
        {"not on a pixel boundary", A + 1, A + 9, 0, 0, false},
        {"moved forward by whole rows", A - 3 * 640 + 64, A + 704, 0, 0, true, 32, 0, 320, 1, 288},
        {"tile rows", A + 640 * 100 + 128, A + 640 * 107 + 256, 64, 8, true, 64, 100, 128, 108, 64},
        {"clipped at the last row", A + 640 * 239, A + 640 * 245, 0, 0, true, 0, 239, 320, 240, 320},
        {"past the end", A + 640 * 240, A + 640 * 241, 0, 0, false},
        {"before the start", A - 640, A - 2, 0, 0, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        FramebufferReadRange range;
        ASSERT_EQ(FramebufferManager::readRangeOfFramebuffer(fb, c.start, c.end, c.lineWidth, c.rows, range), c.ok);
        if (c.ok) {
            EXPECT_EQ(range, (FramebufferReadRange{A, 2, 0, c.left, c.top, c.right, c.bottom, c.readLineWidth, 2}));
        }
    }
}

// Pixel size 0 or width 0 would divide by zero: such images are not read.
TEST(FramebufferReads, ImagesTexturesCannotStepThroughAreNotRead) {
    FramebufferManager m;
    FramebufferReadRange range;
    Framebuffer &fourBit = m.get(A, 0, 320, 240);
    EXPECT_FALSE(FramebufferManager::readRangeOfFramebuffer(fourBit, A, A + 640, 0, 0, range));
    Framebuffer &noWidth = m.get(A + 0x100000, 2, 0, 240);
    EXPECT_FALSE(FramebufferManager::readRangeOfFramebuffer(noWidth, A + 0x100000, A + 0x100100, 0, 0, range));
}

TEST(FramebufferReads, ClipTrackedRanges) {
    FramebufferManager m;
    TrackedRange &r = trackArea(m, 90, 140, 2, 0, 64, 4);
    r.overlapsDrawn = 1;
    m.clipTrackedRanges(100, 20, 511);
    ASSERT_EQ(ranges(m), (std::vector<Range>{{90, 100}, {120, 140}}));
    for (const TrackedRange &left : m.trackedRanges) {
        EXPECT_EQ(left.readRange, FramebufferReadRange{});
        EXPECT_EQ(left.tileCopyId, 4u);
        EXPECT_EQ(left.overlapsDrawn, 1u);
    }

    // A range inside the clipped words goes; one across the start is cut.
    m.trackedRanges.clear();
    m.addTrackedRanges(A, 100, 20, 511, false, false);
    m.addTrackedRanges(A, 110, 30, 511, false, false);
    m.clipTrackedRanges(100, 20, 511);
    EXPECT_EQ(ranges(m), (std::vector<Range>{{120, 140}}));

    // A clip past the end of texture memory wraps to its start, never back
    // past the first start.
    m.trackedRanges.clear();
    m.addTrackedRanges(A, 0, 16, 511, false, false);
    m.addTrackedRanges(A, 480, 32, 511, false, false);
    m.clipTrackedRanges(500, 20, 511);
    EXPECT_EQ(ranges(m), (std::vector<Range>{{480, 500}, {8, 16}}));
}

TEST(FramebufferReads, AddTrackedRangesStandInFrontAndWrapLikeClips) {
    FramebufferManager m;
    std::vector<TrackedRange *> added;
    m.addTrackedRanges(A, 0x120, 32, 255, true, true, &added);
    // The masked start in both halves, the upper one in front.
    EXPECT_EQ(ranges(m), (std::vector<Range>{{288, 320}, {32, 64}}));
    ASSERT_EQ(added.size(), 2u);
    EXPECT_EQ(added[1], &m.trackedRanges.front());
    EXPECT_EQ(added[0]->readRange.address, A);
    EXPECT_EQ(added[0]->overlapsDrawn, 1u);

    // Past the end of its half a range wraps to the half's start, and the
    // same clip removes it whole.
    m.trackedRanges.clear();
    m.addTrackedRanges(A, 240, 24, 255, true, false, &added);
    EXPECT_EQ(ranges(m), (std::vector<Range>{{256, 264}, {496, 512}, {0, 8}, {240, 256}}));
    EXPECT_EQ(added.size(), 4u);
    m.clipTrackedRanges(240, 24, 511);
    m.clipTrackedRanges(496, 24, 511);
    EXPECT_TRUE(m.trackedRanges.empty());
}

TEST(FramebufferReads, FindTileCopyConvertsPixelSizes) {
    FramebufferManager m;
    // A 16-bit framebuffer read as an 8-bit tile: twice the pixels per line.
    trackArea(m, 0, 128, 2, 0, 64, 9);
    TrackedTileCopy copy = m.findTileCopyForTMEM(0, 64, 128, 1, 2, false, 0);
    EXPECT_EQ(copy.tileCopyId, 9u);
    EXPECT_EQ(copy.width, 128u);
    EXPECT_EQ(copy.lineWidth, 128u);
    EXPECT_EQ(copy.height, 8u);
    EXPECT_EQ(copy.siz, 2u);
    EXPECT_TRUE(copy.reinterpret);
    EXPECT_EQ(m.findTileCopyForTMEM(0, 64, 100, 1, 2, false, 0).tileCopyId, 0u);
    // Words outside the range decide nothing.
    EXPECT_EQ(m.findTileCopyForTMEM(0, 129, 128, 1, 2, false, 0).tileCopyId, 0u);

    struct Case {
        uint8_t rangeSiz, rangeFmt, tileSiz, tileFmt;
        bool reinterpret;
    };
    const Case cases[] = {
        {2, 5, 2, 0, false},  // a depth image read as 16-bit RGBA
        {2, 0, 2, 5, false},
        {2, 0, 2, 3, true},   // an IA tile reading an RGBA framebuffer
        {2, 0, 2, 0, false},
        {1, 2, 1, 2, true},   // 8-bit framebuffers are always reinterpreted
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.rangeFmt) << " as " << int(c.tileFmt));
        m.trackedRanges.clear();
        trackArea(m, 0, 128, c.rangeSiz, c.rangeFmt, 64, 3);
        copy = m.findTileCopyForTMEM(0, 64, 64, c.tileSiz, c.tileFmt, false, 0);
        EXPECT_EQ(copy.tileCopyId, 3u);
        EXPECT_EQ(bool(copy.reinterpret), c.reinterpret);
    }
}

TEST(FramebufferReads, ThirtyTwoBitTilesNeedBothHalvesOfOneCopy) {
    FramebufferManager m;
    trackArea(m, 0, 64, 3, 0, 32, 5);
    EXPECT_EQ(m.findTileCopyForTMEM(0, 32, 32, 3, 0, false, 0).tileCopyId, 0u);
    TrackedRange &upper = trackArea(m, 256, 320, 3, 0, 32, 6);
    EXPECT_EQ(m.findTileCopyForTMEM(0, 32, 32, 3, 0, false, 0).tileCopyId, 0u);
    upper.tileCopyId = 5;
    EXPECT_EQ(m.findTileCopyForTMEM(0, 32, 32, 3, 0, false, 0).tileCopyId, 5u);
}

// After two 32-bit RGBA loads into the same words, the first load's upper
// range stays behind the second's, which decides a tile over those words.
TEST(FramebufferReads, LaterLoadsDecideOverlappingWords) {
    FramebufferManager m;
    std::vector<TrackedRange *> added;
    for (uint64_t id : {1u, 2u}) {
        m.clipTrackedRanges(0, 32, 255);
        m.addTrackedRanges(A, 0, 32, 255, true, false, &added);
        for (TrackedRange *r : added) {
            r->readRange = {A, 3, 0, 0, 0, 16, 4, 16, 0};
            r->tileCopyId = id;
        }
    }
    EXPECT_EQ(ranges(m), (std::vector<Range>{{256, 288}, {0, 32}, {256, 288}}));
    const TrackedTileCopy copy = m.findTileCopyForTMEM(256, 288, 16, 3, 3, false, 0);
    EXPECT_EQ(copy.tileCopyId, 2u);
}

TEST(FramebufferReads, ReadsOfDrawnMemoryAreFlagged) {
    FramebufferManager m;
    m.addTrackedRanges(A, 300, 8, 511, false, true);
    EXPECT_TRUE(m.findTileCopyForTMEM(296, 304, 16, 2, 0, false, 0).readsFramebuffer);
    EXPECT_FALSE(m.findTileCopyForTMEM(0, 8, 16, 2, 0, false, 0).readsFramebuffer);
    // The upper half is tested for palettes and split tiles when asked.
    EXPECT_TRUE(m.findTileCopyForTMEM(0, 8, 16, 2, 0, true, 0).readsFramebuffer);
    EXPECT_TRUE(m.findTileCopyForTMEM(0, 8, 16, 0, 2, true, 2).readsFramebuffer);
    EXPECT_FALSE(m.findTileCopyForTMEM(0, 8, 16, 0, 2, true, 4).readsFramebuffer);
    EXPECT_TRUE(m.findTileCopyForTMEM(40, 48, 16, 3, 0, true, 0).readsFramebuffer);
    m.clearTrackedRangeFlags();
    EXPECT_FALSE(m.findTileCopyForTMEM(296, 304, 16, 2, 0, true, 0).readsFramebuffer);
}

TEST(FramebufferReads, TileCopyCacheHoldsForOneFrameAndOneWrite) {
    FramebufferManager m;
    Framebuffer &fb = colorImage(m);
    const FramebufferReadRange range{A, 2, 0, 0, 0, 64, 8, 64, 0};
    bool created = false;
    const uint64_t id = m.tileCopyForReadRange(fb, range, created);
    EXPECT_TRUE(created);
    EXPECT_EQ(m.tileCopyForReadRange(fb, range, created), id);
    EXPECT_FALSE(created);
    fb.lastWriteTimestamp = m.nextWriteTimestamp();
    EXPECT_NE(m.tileCopyForReadRange(fb, range, created), id);
    EXPECT_TRUE(created);
    m.nextFrame();
    m.tileCopyForReadRange(fb, range, created);
    EXPECT_TRUE(created);
}

// A record whose tracked bytes leave the guest memory is kept but never read;
// one ending exactly at the end is hashed as before.
TEST(FramebufferReads, RecordsPastTheGuestMemoryAreNotRead) {
    zrv::test::GuestMemory memory;
    uint8_t *rdram = memory.rdram();
    FramebufferManager m;
    const uint32_t lastRow = zrv::kGuestMemorySize - 640;
    Framebuffer &inside = m.get(lastRow, 2, 320, 1);
    inside.ramTrackedBytes = 640;
    Framebuffer &past = m.get(lastRow + 64, 2, 320, 1);
    past.ramTrackedBytes = 640;
    past.ramHash = 17;

    std::vector<Framebuffer *> changed;
    m.hashTracking(rdram, changed, true);
    EXPECT_EQ(changed, std::vector<Framebuffer *>{&inside});
    EXPECT_EQ(inside.ramHash, XXH3_64bits(rdram + lastRow, 640));
    EXPECT_EQ(past.ramHash, 17u);
    m.rehashRAM(rdram);
    EXPECT_EQ(past.ramHash, 17u);

    RAMSnapshot snapshot;
    m.snapshotRAM(snapshot, rdram, 0);
    ASSERT_EQ(snapshot.entries.size(), 1u);
    EXPECT_EQ(snapshot.entries[0].address, lastRow);

    // Nothing is uploaded for it (no GPU needed: nothing is touched).
    std::vector<FramebufferOperation> operations;
    std::vector<uint32_t> discards;
    Framebuffer *records[] = {&past};
    ShaderLibrary library(false, false);
    m.uploadRAMChanges(nullptr, records, 1, m.changePool, rdram, true, operations, discards, library);
    EXPECT_TRUE(operations.empty());
    EXPECT_TRUE(discards.empty());
    EXPECT_NE(m.find(lastRow + 64), nullptr);
}
