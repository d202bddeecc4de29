// The sample-fetch cache over four buffers of 0x500 bytes: hits, misses in
// ROM order, odd addresses, the request table's bound, ageing; and the
// blocking ROM read.
#include <gtest/gtest.h>

#include <deque>

#include "call.h"
#include "fakes.h"
#include "game_memory.h"
#include "physical_fake.h"
#include "recompiled/funcs.h"

using namespace kit;

// The synthesizer's open and close, beside the heap.
ZRV_FAKE(func_80096A90)
ZRV_FAKE(func_8009A560)
ZRV_FAKE(osInvalDCache_zrv)
ZRV_FAKE(osPiStartDma_zrv)
ZRV_FAKE(func_8008F31C)

namespace {
// Completion messages waiting in the fetch queue.
int g_waiting = 0;
}  // namespace

// Takes one waiting message and answers 0, or answers -1 when none is left. It never waits, so
// even a blocking receive returns at once, and a test must set g_waiting first to see it succeed.
extern "C" void osRecvMesg_zrv(uint8_t* rdram, zrv_context* ctx) {
    fakes().enter("osRecvMesg_zrv", rdram, ctx);
    const bool got = g_waiting > 0;
    g_waiting -= got ? 1 : 0;
    fakes().leave("osRecvMesg_zrv", ctx);
    ctx->r2 = got ? 0 : gpr(-1);
}

namespace {

// The buffers are spaced 0x1000 apart although each holds 0x500 bytes, so an address shows at once
// which buffer it lies in.
constexpr uint32_t kDescriptors = 0x80400000, kBuffers = 0x80410000, kRequests = 0x80420000;
constexpr uint32_t kInUse = 0x802AFDE4, kFree = 0x802AFDE8, kCounter = 0x800F7A90, kDmas = 0x800F7A94;

// Builds by hand the descriptor chain that the manager's start-up would allocate, so the cache
// runs without it. A descriptor holds the next and previous links, the ROM start of its window,
// the frame of its last use and its buffer.
class SampleFetch : public testing::Test {
protected:
    void SetUp() override {
        fakes().reset();
        g_waiting = 0;
        for (uint32_t i = 0; i < 4; ++i) {
            const uint32_t d = desc(i);
            m.w(d) = i < 3 ? desc(i + 1) : 0;
            m.w(d + 4) = i > 0 ? desc(i - 1) : 0;
            m.w(d + 0x10) = kBuffers + 0x1000 * i;
        }
        m.w(0x802AFDEC) = kDescriptors;
        // Buffers of 0x500 bytes, at most 3 DMAs in a frame, and windows kept for 2 frames after
        // their last use.
        m.w(0x800F7B40) = 0x500;
        m.w(0x800F7B3C) = 3;
        m.w(0x800F7B48) = 2;
        m.w(0x802AFE20) = kRequests;
        m.w(kCounter) = 10;
        // The set-up call returns the address of the fetch function that `fetch` calls.
        EXPECT_EQ(c.call(func_80089320), 0x8008914Cu);
    }
    static uint32_t desc(uint32_t i) { return kDescriptors + 0x14 * i; }
    uint32_t fetch(uint32_t addr, uint32_t len) { return c.call(func_8008914C, {addr, len, 0}); }
    // Gives the ROM start of each loaded window in list order, which the tests expect to be
    // ascending.
    std::vector<uint32_t> windows() {
        std::vector<uint32_t> out;
        for (uint32_t d : m.list(kInUse)) out.push_back(m.w(d + 8));
        return out;
    }
    std::vector<FakeCall> dmas() { return fakes().calls_of("osPiStartDma_zrv"); }
    void age() { c.call(func_80089354); }
    GameMemory m;
    Caller c{m};
};

TEST_F(SampleFetch, SetUpPutsEveryBufferOnTheFreeListOnce) {
    EXPECT_EQ(m.w(kFree), kDescriptors);
    EXPECT_EQ(m.w(kInUse), 0u);
    EXPECT_EQ(m.bu(0x802AFDE0), 1u);
    // With the list emptied by hand, a second set-up must leave it empty. Relinking the chain then
    // would put buffers that are in use back on the free list.
    m.w(kFree) = 0;
    c.call(func_80089320);
    EXPECT_EQ(m.w(kFree), 0u);
}

TEST_F(SampleFetch, TwoRequestsInOneWindowMakeOneDma) {
    EXPECT_EQ(fetch(0x2000, 0x100), kBuffers & 0x1FFFFFFF);
    // The first load covers 0x2000 to 0x2500, so 0x2200 to 0x2280 lies inside it and is answered
    // from the same buffer, 0x200 bytes in.
    EXPECT_EQ(fetch(0x2200, 0x80), (kBuffers + 0x200) & 0x1FFFFFFF);
    ASSERT_EQ(dmas().size(), 1u);
    const FakeCall d = dmas()[0];
    EXPECT_EQ(d.a[0], kRequests);
    EXPECT_EQ(d.a[1], 1u);
    EXPECT_EQ(d.a[2], 0u);
    EXPECT_EQ(d.a[3], 0x2000u);
    EXPECT_EQ(d.stack[0], kBuffers);
    EXPECT_EQ(d.stack[1], 0x500u);
    EXPECT_EQ(m.w(kDmas), 1u);
    // The descriptor records the frame counter, which ageing later compares.
    EXPECT_EQ(m.w(desc(0) + 0xC), 10u);
}

TEST_F(SampleFetch, OddAddressLoadsFromTheByteBelow) {
    // A cartridge DMA needs an even address, so the load starts at 0x3000 and the answer skips the
    // extra byte.
    EXPECT_EQ(fetch(0x3001, 0x10), (kBuffers & 0x1FFFFFFF) + 1);
    EXPECT_EQ(dmas().at(0).a[3], 0x3000u);
    EXPECT_EQ(windows(), std::vector<uint32_t>{0x3000});
}

TEST_F(SampleFetch, WindowEndDecidesAHitAndMissesKeepRomOrder) {
    fetch(0x0C00, 0x10);
    // The window ends at 0x0C00 + 0x500 = 0x1100. A request up to 0x1080 fits, but the next one,
    // up to 0x1200, misses although it starts inside.
    EXPECT_EQ(fetch(0x1000, 0x80), (kBuffers + 0x400) & 0x1FFFFFFF);
    EXPECT_EQ(dmas().size(), 1u);
    EXPECT_EQ(fetch(0x1000, 0x200), (kBuffers + 0x1000) & 0x1FFFFFFF);
    EXPECT_EQ(dmas().size(), 2u);
    // A DMA in the same frame takes the next 0x14-byte request, because the one before may still
    // be in progress.
    EXPECT_EQ(dmas()[1].a[0], kRequests + 0x14);
    EXPECT_EQ(windows(), (std::vector<uint32_t>{0x0C00, 0x1000}));
    // Below every window: at the head.
    fetch(0x0100, 0x10);
    EXPECT_EQ(windows(), (std::vector<uint32_t>{0x0100, 0x0C00, 0x1000}));
    // Inserting at the head has to fix links on both sides: the new head has no previous entry,
    // and the old head points back to it.
    EXPECT_EQ(m.w(m.w(kInUse) + 4), 0u);
    EXPECT_EQ(m.w(desc(0) + 4), m.w(kInUse));
}

TEST_F(SampleFetch, FullTableOrNoFreeBufferAnswersTheHeadAndChangesNothing) {
    fetch(0x1000, 0x10);
    fetch(0x3000, 0x10);
    fetch(0x5000, 0x10);
    // Three DMAs fill this frame's table: the fourth buffer stays free.
    fakes().reset();
    EXPECT_EQ(fetch(0x7000, 0x10), m.w(kInUse) & 0x1FFFFFFF);
    EXPECT_TRUE(dmas().empty());
    EXPECT_EQ(fakes().calls_of("func_8008F31C").at(0).a[0], 0x800F9780u);
    EXPECT_EQ(m.w(kFree), desc(3));
    EXPECT_EQ(m.w(kDmas), 3u);
    EXPECT_EQ(windows().size(), 3u);
    // Next frame the fourth loads; then none is free.
    g_waiting = 3;
    age();
    fetch(0x7000, 0x10);
    fakes().reset();
    // Only one DMA has been made in this frame, so here it is the empty free list that turns the
    // request away.
    EXPECT_EQ(fetch(0x9000, 0x10), m.w(kInUse) & 0x1FFFFFFF);
    EXPECT_EQ(fakes().calls_of("func_8008F31C").size(), 1u);
    EXPECT_TRUE(dmas().empty());
    EXPECT_EQ(windows(), (std::vector<uint32_t>{0x1000, 0x3000, 0x5000, 0x7000}));
}

TEST_F(SampleFetch, AgeingDrainsCompletionsAndFreesWindowsPastTheirKeep) {
    fetch(0x1000, 0x10);  // used in frame 10
    fetch(0x3000, 0x10);
    g_waiting = 1;  // one completion missing
    fakes().reset();
    age();
    // One receive for each of the two DMAs, without blocking. The second finds no message, which
    // prints once and still lets the count return to 0.
    EXPECT_EQ(fakes().calls_of("osRecvMesg_zrv").size(), 2u);
    EXPECT_EQ(fakes().calls_of("osRecvMesg_zrv")[0].a[0], 0x802AFE08u);
    EXPECT_EQ(fakes().calls_of("osRecvMesg_zrv")[0].a[2], 0u);
    ASSERT_EQ(fakes().calls_of("func_8008F31C").size(), 1u);
    EXPECT_EQ(fakes().calls_of("func_8008F31C")[0].a[0], 0x800F978Cu);
    EXPECT_EQ(m.w(kDmas), 0u);
    EXPECT_EQ(m.w(kCounter), 11u);
    fetch(0x3000, 0x10);  // used again in frame 11
    // A window goes when its last use plus 2 is below the counter as it stands before this call
    // raises it.
    age();                // counter 11 -> 12: 10 + 2 is not below 11
    EXPECT_EQ(windows().size(), 2u);
    age();  // 12: still kept
    EXPECT_EQ(windows().size(), 2u);
    age();  // 13 > 12: the 0x1000 window goes
    EXPECT_EQ(windows(), std::vector<uint32_t>{0x3000});
    // desc(2) was the first free descriptor and stays so; the freed one is linked in second.
    EXPECT_EQ(m.w(kFree + 0), desc(2));
    EXPECT_EQ(m.w(desc(2)), desc(0)) << "behind the free head";
    age();  // 14 > 13
    EXPECT_TRUE(windows().empty());
    EXPECT_EQ(m.list(kFree).size(), 4u);
}

TEST_F(SampleFetch, BlockingReadWaitsForItsDmaOnceTheManagerRuns) {
    // The word at 0x800F7AA4, which the manager's start-up sets to 1, is still 0, so the read
    // returns 0 and starts nothing.
    EXPECT_EQ(c.call(func_80088714, {0xA8F550, 0x80500000, 0x20}), 0u);
    EXPECT_TRUE(fakes().calls.empty());
    m.w(0x800F7AA4) = 1;
    EXPECT_EQ(c.call(func_80088714, {0xA8F550, 0x80500000, 0}), 0u);
    EXPECT_TRUE(fakes().calls.empty());
    g_waiting = 1;
    EXPECT_EQ(c.call(func_80088714, {0xA8F550, 0x80500000, 0x20}), 0x20u);
    // The cache is invalidated before the DMA, so stale lines cannot hide the loaded bytes or be
    // written back over them.
    ASSERT_EQ(fakes().names(), (std::vector<std::string>{"osInvalDCache_zrv", "osPiStartDma_zrv", "osRecvMesg_zrv"}));
    const FakeCall& d = fakes().calls[1];
    EXPECT_EQ(d.a[1], 1u);
    EXPECT_EQ(d.a[2], 0u);
    EXPECT_EQ(d.a[3], 0xA8F550u);
    EXPECT_EQ(d.stack[0], 0x80500000u);
    EXPECT_EQ(d.stack[1], 0x20u);
    EXPECT_EQ(fakes().calls[2].a[0], 0x802AFE28u);
    // A flag of 1 makes the receive block, unlike the one in ageing, so the data has arrived when
    // the length is returned.
    EXPECT_EQ(fakes().calls[2].a[2], 1u);
}

}  // namespace
