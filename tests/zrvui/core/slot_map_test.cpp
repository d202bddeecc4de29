/*
 * Pins down the keys SlotMap hands out and the life of its slots. The low 20 bits of a key are an
 * index (8 bits of page, 12 bits of slot), the next 10 a generation that goes up with each reuse.
 * Freed slots wait in a queue before they are used again, and a slot whose generation has reached
 * 1023 is retired when it is freed. The tests drive these limits from outside, through insert,
 * erase, take, get and for_each.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "zrvui/slot_map.h"

using zrvui::SlotMap;

TEST(SlotMapTest, KeysPagesAndReuse) {
    SlotMap<int> map;
    // Generation 1, page 0, slot 0; a fresh slot starts at generation 1, so key 0 is not handed
    // out.
    EXPECT_EQ(map.insert(1), 0x00100000u);
    EXPECT_EQ(map.insert(2), 0x00100001u);
    for (int i = 2; i < 4096; ++i) map.insert(i);
    EXPECT_EQ(map.insert(4096), 0x00101000u) << "the 4097th insert opens page 1";

    // Freed slots wait until more than 64 are queued, first freed first.
    for (uint32_t i = 0; i < 64; ++i) ASSERT_EQ(map.erase(0x00100000u + i), 1);
    // With exactly 64 slots queued the map still takes a fresh one, 0x1001 on page 1. The 65th
    // erase below tips it into reuse.
    EXPECT_EQ(map.insert(0), 0x00101001u);
    ASSERT_EQ(map.erase(0x00100000u + 64), 1);
    EXPECT_EQ(map.insert(0), 0x00200000u) << "the first erased slot with generation 2";
}

TEST(SlotMapTest, KeysThatNeverResolve) {
    SlotMap<int> empty;
    for (uint32_t key : {0u, 0x00100000u, 0x3FFFFFFFu, 0xC0000000u})
        EXPECT_EQ(empty.get(key), nullptr) << "an empty map, key " << std::hex << key;
    SlotMap<int> map;
    uint32_t key = map.insert(7);
    EXPECT_EQ(*map.get(key | 0x40000000u), 7) << "bits 30 and 31 are ignored";
    EXPECT_EQ(*map.get(key | 0x80000000u), 7);
    EXPECT_EQ(map.get(key & 0x000FFFFFu), nullptr) << "generation 0";
    EXPECT_EQ(map.get(0x00101000u), nullptr) << "a page beyond the last";
    EXPECT_EQ(map.get(0x00100001u), nullptr) << "an index above the highest used";
    EXPECT_EQ(map.erase(key), 1);
    EXPECT_EQ(map.get(key), nullptr);
    EXPECT_EQ(map.erase(key), 0);
    EXPECT_FALSE(map.take(key).has_value());
}

TEST(SlotMapTest, TakeMovesTheValueOutAndClearStartsOver) {
    SlotMap<std::unique_ptr<int>> map;
    uint32_t key = map.insert(std::make_unique<int>(5));
    std::optional<std::unique_ptr<int>> taken = map.take(key);
    ASSERT_TRUE(taken.has_value());
    EXPECT_EQ(**taken, 5);
    EXPECT_EQ(map.size(), 0u);
    map.insert(nullptr);
    map.clear();
    // Without the reset of generations slot 0 would come back as 0x00200000, since take freed it
    // once.
    EXPECT_EQ(map.insert(nullptr), 0x00100000u);
}

TEST(SlotMapTest, RetiredSlotsAndReleasedPages) {
    SlotMap<int> map;
    // Keep more than 64 keys queued so that slot 0 comes back again and again.
    std::vector<uint32_t> filler;
    uint32_t key = map.insert(0);
    for (int i = 0; i < 70; ++i) filler.push_back(map.insert(i));
    for (uint32_t k : filler) map.erase(k);
    int result = 0;
    // The key erased in a round has that round's number as its generation, so round 1023 is slot
    // 0's last use.
    for (int round = 1; round <= 1023; ++round) {
        result = map.erase(key);
        if (round < 1023) {
            // Cycle the queue until slot 0's key comes out again.
            for (;;) {
                // In the first round the queue holds 71 keys with slot 0's at the back, so 70
                // others come out and are put back before it.
                uint32_t next = map.insert(0);
                if ((next & 0xFFFFF) == 0) {
                    key = next;
                    break;
                }
                map.erase(next);
            }
        }
    }
    // The result is 1 and not 2, as the page still has slots that are not retired.
    EXPECT_EQ(result, 1);
    EXPECT_EQ(map.get(key), nullptr);
    for (int i = 0; i < 200; ++i) EXPECT_NE(map.insert(0) & 0xFFFFF, 0u) << "a retired slot is never handed out";
}

TEST(SlotMapTest, IterationInIndexOrderAndFullMapRefused) {
    SlotMap<int> map;
    int seen = 0;
    map.for_each([&](uint32_t, int&) { ++seen; });
    EXPECT_EQ(seen, 0);
    uint32_t a = map.insert(1), b = map.insert(2), c = map.insert(3);
    map.erase(b);
    std::vector<uint32_t> keys;
    map.for_each([&](uint32_t key, int&) { keys.push_back(key); });
    EXPECT_EQ(keys, (std::vector<uint32_t>{a, c}));

    SlotMap<char> full;
    // 256 pages of 4096 slots use up all 2^20 indexes.
    for (uint32_t i = 0; i < 256u * 4096u; ++i) full.insert('x');
    EXPECT_THROW(full.insert('y'), std::length_error) << "a 257th page would alias page 0";
}

// Every slot of page 0 used 1023 times: the last retirement releases the
// page, its keys stop resolving, and the map goes on in a new page.
TEST(SlotMapTest, AFullyRetiredPageIsReleased) {
    SlotMap<int> map;
    std::vector<uint32_t> live;
    for (int i = 0; i < 4096; ++i) live.push_back(map.insert(i));
    // Kept in step with the map's own queue by hand: an erase that doesn't retire adds one, an
    // insert that reuses a slot takes one off.
    size_t queued = 0;  // freed slots that wait in the map's queue
    std::vector<uint32_t> retired;
    while (retired.size() < 4096) {
        for (uint32_t key : live) {
            const bool last_use = ((key >> 20) & 0x3FF) == 1023;
            ASSERT_EQ(map.erase(key), last_use && retired.size() == 4095 ? 2 : 1) << std::hex << key;
            if (last_use) retired.push_back(key);
            else ++queued;
        }
        live.clear();
        // At 64 or fewer the map would stop reusing, and the page 0 slots still waiting would not
        // reach their last generation. With 64 waiting, 65 fresh keys queue up behind them to make
        // 129, and the 65 inserts below then draw out all the old ones.
        if (queued <= 64) {
            // Push the last waiting keys out with fresh slots of page 1.
            std::vector<uint32_t> fresh;
            for (int i = 0; i < 65; ++i) fresh.push_back(map.insert(2));
            for (uint32_t key : fresh) map.erase(key);
            queued += fresh.size();
        }
        for (; queued > 64; --queued) {
            const uint32_t key = map.insert(1);
            // Keys of page 1 are left in the map; just page 0 is being worn out.
            if ((key & 0xFFFFF) < 4096) live.push_back(key);
        }
    }
    for (uint32_t key : retired) ASSERT_EQ(map.get(key), nullptr) << std::hex << key;
    EXPECT_EQ(map.erase(retired.back()), 0);
    EXPECT_GE(map.insert(3) & 0xFFFFF, 4096u) << "new slots come from the pages after it";
}
