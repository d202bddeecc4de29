#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include <xxhash.h>

#include "dlr/framebuffers/framebuffer_manager.h"

using namespace DLR;

namespace {

constexpr uint32_t A = 0x100000;

// A record drawn this frame whose first bytes are tracked.
Framebuffer &drawn(FramebufferManager &m, uint32_t address, uint32_t trackedBytes) {
    Framebuffer &fb = m.get(address, 2, 16, 4);
    fb.ramTrackedBytes = trackedBytes;
    return fb;
}

}  // namespace

TEST(FramebufferManager, GetGrowsWithinAFrame) {
    FramebufferManager m;
    Framebuffer &fb = m.get(A, 2, 320, 240);
    EXPECT_TRUE(fb.widthChanged);
    EXPECT_TRUE(fb.sizChanged);
    EXPECT_EQ(fb.address, A);
    EXPECT_EQ(fb.height, 240u);
    EXPECT_EQ(fb.drawnHeight, 240u);
    EXPECT_EQ(fb.addressEnd, A + 153600);

    fb.loadedHeight = 50;
    fb.ditherCounts[2] = 7;
    Framebuffer &again = m.get(A, 2, 320, 200);
    EXPECT_EQ(&again, &fb);
    EXPECT_FALSE(fb.widthChanged);
    EXPECT_FALSE(fb.sizChanged);
    EXPECT_EQ(fb.height, 240u);
    EXPECT_EQ(fb.loadedHeight, 50u);

    m.resetTracking();
    EXPECT_EQ(fb.drawnHeight, 0u);
    EXPECT_EQ(fb.ditherCounts[2], 0u);
    m.get(A, 2, 320, 200);
    EXPECT_EQ(fb.height, 200u);
    EXPECT_EQ(fb.addressEnd, A + 128000);

    // A new pixel size starts the height afresh and forgets the loaded rows.
    m.get(A, 3, 320, 100);
    EXPECT_TRUE(fb.sizChanged);
    EXPECT_FALSE(fb.widthChanged);
    EXPECT_EQ(fb.height, 100u);
    EXPECT_EQ(fb.loadedHeight, 0u);
    EXPECT_EQ(fb.addressEnd, A + 128000);

    // A new record of width 0 and pixel size 0 reports no change.
    Framebuffer &empty = m.get(0x200000, 0, 0, 10);
    EXPECT_FALSE(empty.widthChanged);
    EXPECT_FALSE(empty.sizChanged);
    EXPECT_EQ(empty.addressEnd, 0x200000u);
}

TEST(FramebufferManager, FindDiscardAndClear) {
    FramebufferManager m;
    EXPECT_EQ(m.find(A), nullptr);
    Framebuffer *first = &m.get(A, 2, 320, 240);
    // Records stay in place while others are added.
    for (uint32_t i = 1; i <= 200; i++) {
        m.get(A + i * 0x10000, 2, 320, 240);
    }
    EXPECT_EQ(m.find(A), first);
    EXPECT_EQ(first->width, 320u);

    m.discardFramebuffers({0x42, A + 0x10000});
    EXPECT_EQ(m.framebuffers.size(), 200u);
    EXPECT_EQ(m.find(A + 0x10000), nullptr);
    EXPECT_EQ(m.find(A), first);
    m.discardFramebuffers({0x42});
    EXPECT_EQ(m.framebuffers.size(), 200u);

    m.clear();
    EXPECT_TRUE(m.framebuffers.empty());
    EXPECT_EQ(m.find(A), nullptr);
}

TEST(FramebufferManager, MostRecentOverlapping) {
    FramebufferManager m;
    Framebuffer &a = m.get(A, 2, 320, 240);  // [A, A + 153600)
    Framebuffer &b = m.get(A + 0x10000, 2, 320, 240);
    Framebuffer &c = m.get(A + 0x80000, 2, 320, 10);
    a.lastWriteTimestamp = 7;
    b.lastWriteTimestamp = 9;
    c.lastWriteTimestamp = 20;
    EXPECT_EQ(m.findMostRecentOverlapping(A + 0x10000, A + 0x10010), &b);
    EXPECT_EQ(m.findMostRecentOverlapping(A, A + 0x10), &a);
    // Only the first byte after a's end: b still overlaps, a does not.
    EXPECT_EQ(m.findMostRecentOverlapping(A + 153600, A + 153601), &b);
    EXPECT_EQ(m.findMostRecentOverlapping(c.addressEnd, c.addressEnd + 1), nullptr);
    EXPECT_EQ(m.findMostRecentOverlapping(0, A), nullptr);

    // Equal timestamps: the one visited last.
    a.lastWriteTimestamp = b.lastWriteTimestamp = 9;
    const Framebuffer *last = nullptr;
    for (auto &[address, fb] : m.framebuffers) {
        if (&fb != &c) {
            last = &fb;
        }
    }
    EXPECT_EQ(m.findMostRecentOverlapping(A + 0x10000, A + 0x10010), last);
}

TEST(FramebufferManager, MarkOverlappingSkipsTheRecordItself) {
    FramebufferManager m;
    Framebuffer &a = m.get(A, 2, 320, 240);
    Framebuffer &b = m.get(A + 0x10000, 2, 320, 240);
    Framebuffer &far = m.get(A + 0x80000, 2, 320, 240);
    m.markOverlapping(a, a.address, a.addressEnd);
    EXPECT_FALSE(a.overlapped);
    EXPECT_TRUE(b.overlapped);
    EXPECT_FALSE(far.overlapped);
}

TEST(FramebufferManager, CountersAndFrames) {
    FramebufferManager m;
    EXPECT_EQ(m.nextWriteTimestamp(), 1u);
    EXPECT_EQ(m.nextWriteTimestamp(), 2u);
    EXPECT_EQ(m.nextWriteTimestamp(), 3u);
    EXPECT_EQ(m.getFrameCounter(), 0u);
    m.reinterpretationCache[5] = 6;
    m.nextFrame();
    EXPECT_EQ(m.getFrameCounter(), 1u);
    EXPECT_TRUE(m.reinterpretationCache.empty());
    EXPECT_EQ(m.writeTimestamp, 3u);
}

TEST(FramebufferManager, HashTracking) {
    std::vector<uint8_t> rdram(0x200000);
    for (size_t i = 0; i < rdram.size(); i++) {
        rdram[i] = static_cast<uint8_t>(i * 7);
    }
    FramebufferManager m;
    Framebuffer &a = drawn(m, A, 128);
    Framebuffer &b = drawn(m, A + 0x1000, 64);
    Framebuffer &untracked = drawn(m, A + 0x2000, 0);
    std::vector<Framebuffer *> changed;

    // Nothing stored yet: every record differs, the empty range included.
    m.hashTracking(rdram.data(), changed, false);
    EXPECT_EQ(changed.size(), 3u);
    EXPECT_EQ(a.ramHash, 0u);
    m.hashTracking(rdram.data(), changed, true);
    EXPECT_EQ(changed.size(), 3u);
    EXPECT_EQ(a.ramHash, XXH3_64bits(rdram.data() + A, 128));
    EXPECT_EQ(untracked.ramHash, XXH3_64bits(nullptr, 0));
    m.hashTracking(rdram.data(), changed, true);
    EXPECT_TRUE(changed.empty());

    // A CPU write inside b's tracked bytes; one just past them is not seen.
    rdram[A + 0x1000 + 63] ^= 1;
    rdram[A + 0x1000 + 64] ^= 1;
    m.hashTracking(rdram.data(), changed, false);
    ASSERT_EQ(changed.size(), 1u);
    EXPECT_EQ(changed[0], &b);
    // Without the store flag the change is reported again.
    m.hashTracking(rdram.data(), changed, false);
    EXPECT_EQ(changed.size(), 1u);

    // rehashRAM takes the GPU's own write-back as the stored state, except
    // for records not drawn this frame.
    rdram[A] ^= 1;
    b.drawnHeight = 0;
    m.rehashRAM(rdram.data());
    m.hashTracking(rdram.data(), changed, false);
    ASSERT_EQ(changed.size(), 1u);
    EXPECT_EQ(changed[0], &b);
}

TEST(FramebufferManager, SnapshotRAM) {
    std::vector<uint8_t> rdram(0x200000);
    for (size_t i = 0; i < rdram.size(); i++) {
        rdram[i] = static_cast<uint8_t>(i * 13);
    }
    FramebufferManager m;
    drawn(m, A, 96);
    drawn(m, A + 0x1000, 32);
    RAMSnapshot snapshot;
    m.snapshotRAM(snapshot, rdram.data(), 3);
    ASSERT_EQ(snapshot.entries.size(), 2u);
    EXPECT_EQ(snapshot.totalBytes, 128u);
    for (uint32_t address : {A, A + 0x1000}) {
        const RAMSnapshot::Entry *entry = snapshot.find(3, address);
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->id, 3u);
        EXPECT_EQ(std::memcmp(snapshot.data(*entry), rdram.data() + address, entry->size), 0);
    }
    EXPECT_EQ(snapshot.find(3, A)->size, 96u);
    // A later pair finds this snapshot; an earlier one does not.
    EXPECT_NE(snapshot.find(8, A), nullptr);
    EXPECT_EQ(snapshot.find(2, A), nullptr);
}
