// The block copy that allows overlap, the block clear, the list pop, the
// global read and the lock-queue set-up.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "call.h"
#include "fakes.h"
#include "game_memory.h"
#include "recompiled/funcs.h"

using namespace kit;

namespace {

constexpr uint32_t kArea = 0x80100000;
constexpr uint32_t kAreaSize = 0x200;

class SupportRoutines : public testing::Test {
protected:
    void SetUp() override { fakes().reset(); }
    std::vector<uint8_t> area() const {
        std::vector<uint8_t> out(kAreaSize);
        for (uint32_t i = 0; i < kAreaSize; ++i) {
            out[i] = m.bu(kArea + i);
        }
        return out;
    }
    void fill_pattern() {
        for (uint32_t i = 0; i < kAreaSize; ++i) {
            m.bu(kArea + i) = uint8_t(i * 7 + 1);
        }
    }

    GameMemory m;
    Caller c{m};
};

TEST_F(SupportRoutines, BlockCopyMatchesAnOverlapSafeCopy) {
    struct Case {
        uint32_t src, dst, count;
    };
    const Case cases[] = {
        {1, 3, 20},      // overlap, destination above: downward
        {3, 1, 20},      // overlap, destination below: upward
        {0x10, 0x40, 15},  // equally aligned but short: bytes
        {0x11, 0x31, 100},   // equally aligned: bytes to a word, then blocks
        {0x13, 0x27, 150},   // equally aligned, overlapping, downward by words
        {0x27, 0x13, 150},   // the same upward
        {0x12, 0x41, 77},    // different alignments
        {0x40, 0x40, 50},    // the same place
        {0x40, 0x80, 0},
        {0x00, 0x100, 0x100},  // destination right after the source
    };
    for (const Case& k : cases) {
        fill_pattern();
        std::vector<uint8_t> expect = area();
        std::memmove(expect.data() + k.dst, expect.data() + k.src, k.count);
        EXPECT_EQ(c.call(func_80099FD0, {kArea + k.src, kArea + k.dst, k.count}), kArea + k.dst);
        EXPECT_EQ(area(), expect) << std::hex << k.src << " -> " << k.dst << " x " << k.count;
    }
}

TEST_F(SupportRoutines, BlockClearTouchesOnlyItsBytes) {
    const std::pair<uint32_t, uint32_t> cases[] = {{0x01, 11}, {0x01, 12}, {0x00, 12}, {0x03, 100}, {0x20, 64},
                                                   {0x05, 0}, {0x07, 1}, {0x02, 45}};
    for (auto [offset, count] : cases) {
        fill_pattern();
        std::vector<uint8_t> expect = area();
        std::memset(expect.data() + offset, 0, count);
        c.call(func_800995D0, {kArea + offset, count});
        EXPECT_EQ(area(), expect) << offset << " x " << count;
    }
}

TEST_F(SupportRoutines, ListPopAndTheGlobalRead) {
    const uint32_t head = 0x80300000, a = 0x80300010, b = 0x80300020;
    m.w(head) = a;
    m.w(a) = b;
    m.w(b) = 0;
    EXPECT_EQ(c.call(func_800993B8, {head}), a);
    EXPECT_EQ(m.w(head), b);
    EXPECT_EQ(c.call(func_800993B8, {head}), b);
    EXPECT_EQ(m.w(head), 0u);
    // An empty list gives 0 and stays empty (no read through address 0).
    EXPECT_EQ(c.call(func_800993B8, {head}), 0u);
    EXPECT_EQ(m.w(head), 0u);

    m.w(0x800F86F0) = 0x80123456;
    EXPECT_EQ(c.call(func_80099AD0), 0x80123456u);
}

TEST_F(SupportRoutines, LockQueueStartsWithItsToken) {
    m.w(0x800F8750) = 0;
    c.call(func_80099EF0);
    EXPECT_EQ(m.w(0x800F8750), 1u);
    EXPECT_EQ(fakes().names(), (std::vector<std::string>{"osCreateMesgQueue_zrv", "osSendMesg_zrv"}));
    const FakeCall create = fakes().calls[0], send = fakes().calls[1];
    EXPECT_EQ(create.a[0], 0x802B5498u);
    EXPECT_EQ(create.a[1], 0x802B5490u);
    EXPECT_EQ(create.a[2], 1u);
    EXPECT_EQ(send.a[0], 0x802B5498u);
    EXPECT_EQ(send.a[1], 0u);
    EXPECT_EQ(send.a[2], 0u) << "not blocking";
}

}  // namespace
