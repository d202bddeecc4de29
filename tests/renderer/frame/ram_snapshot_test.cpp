/*
 * Checks a store that appends copies of memory ranges to one growing byte buffer, each described
 * by an entry with id, address, offset and size, and looks them up again by id and address.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "dlr/frame/ram_snapshot.h"

using namespace DLR;

TEST(RAMSnapshot, FindTakesTheNewestNotLaterThanTheId) {
    RAMSnapshot s;
    const uint8_t bytes[4] = {1, 2, 3, 4};
    s.add(3, 0x1000, bytes, 4);
    s.add(3, 0x2000, bytes, 4);
    s.add(5, 0x1000, bytes, 4);
    struct Case {
        uint32_t id;
        uint32_t address;
        int entry;  // index into entries, -1 none
    };
    // At 0x1000 the ids are 3 and 5: asking for 4 gives entry 0, asking for 5 or 7 gives entry 2,
    // and 2 is earlier than both. 0x1004 is the first byte past those ranges.
    for (const Case c : {Case{4, 0x1000, 0}, Case{7, 0x1000, 2}, Case{5, 0x1000, 2}, Case{2, 0x1000, -1},
                         Case{9, 0x2000, 1}, Case{9, 0x1004, -1}}) {
        const RAMSnapshot::Entry *e = s.find(c.id, c.address);
        if (c.entry < 0) {
            EXPECT_EQ(e, nullptr) << c.id << " " << c.address;
        } else {
            EXPECT_EQ(e, &s.entries[c.entry]) << c.id << " " << c.address;
        }
    }
}

TEST(RAMSnapshot, AddCopiesAndGrows) {
    RAMSnapshot s;
    std::vector<uint8_t> first(100), second(60);
    for (size_t i = 0; i < first.size(); i++) first[i] = static_cast<uint8_t>(i + 1);
    for (size_t i = 0; i < second.size(); i++) second[i] = static_cast<uint8_t>(200 + i);

    const RAMSnapshot::Entry a = s.add(1, 0x10, first.data(), 100);
    EXPECT_EQ(a.offset, 0u);
    EXPECT_EQ(a.size, 100u);
    // Growth reserves half more than the total needed: 100 gives 150, then 160 no longer fits and
    // gives 240. The spare bytes are zero.
    EXPECT_EQ(s.buffer.size(), 150u);
    EXPECT_EQ(s.buffer[120], 0);
    const RAMSnapshot::Entry b = s.add(2, 0x20, second.data(), 60);
    EXPECT_EQ(b.offset, 100u);
    EXPECT_EQ(b.id, 2u);
    EXPECT_EQ(b.address, 0x20u);
    EXPECT_EQ(s.totalBytes, 160u);
    EXPECT_EQ(s.buffer.size(), 240u);
    EXPECT_EQ(std::memcmp(s.data(s.entries[0]), first.data(), 100), 0);
    EXPECT_EQ(std::memcmp(s.data(s.entries[1]), second.data(), 60), 0);
    // An empty range still gets an entry, at the current end, and adds no bytes.
    const RAMSnapshot::Entry empty = s.add(3, 0x30, nullptr, 0);
    EXPECT_EQ(empty.offset, 160u);
    EXPECT_EQ(s.entries.size(), 3u);

    // Clearing keeps the storage; the next entry starts at offset 0.
    s.clear();
    EXPECT_EQ(s.totalBytes, 0u);
    EXPECT_TRUE(s.entries.empty());
    EXPECT_EQ(s.buffer.size(), 240u);
    EXPECT_EQ(s.find(9, 0x10), nullptr);
    EXPECT_EQ(s.add(4, 0x10, second.data(), 8).offset, 0u);
    EXPECT_EQ(s.buffer.size(), 240u);
}
