// The cartridge DMA queue against fakes of the OS calls: chunks of whole
// transfers and their records, the mended case of more than 32 chunks, the
// issue order of the lists, the cache calls by flag, a pending reset, the
// callbacks, and the list operations.
#include <gtest/gtest.h>

#include <deque>
#include <vector>

#include "call.h"
#include "fakes.h"
#include "game_memory.h"
#include "hook_fakes.h"
#include "recompiled/funcs.h"
#include "zrv/overlays.h"

using namespace kit;

// Drives the DMA queue with no real thread behind it. func_80082FDC queues a single request and
// returns, while func_80082EE0 cuts a transfer into requests and waits for them by giving its turn
// away. The game_yield fake uses that turn to run the dma thread, func_800830B0, for one message,
// which completes the current request and starts the next. Started transfers collect in
// g_transfers and pending messages in g_messages; both are globals, so SetUp has to clear them.
ZRV_FAKE(osWritebackDCacheAll_zrv)
ZRV_FAKE(osInvalDCache_zrv)
ZRV_FAKE(osInvalICache_zrv)
ZRV_FAKE(osWritebackDCache_zrv)

namespace {

// The seven arguments of one osPiStartDma_zrv call, in the order in which they are passed.
struct Transfer {
    uint32_t io, priority, direction, cart, ram, size, queue;
    bool operator==(const Transfer&) const = default;
};
std::ostream& operator<<(std::ostream& os, const Transfer& t) {
    return os << std::hex << "{cart 0x" << t.cart << " ram 0x" << t.ram << " size 0x" << t.size << " dir " << t.direction
              << "}";
}

std::vector<Transfer> g_transfers;
std::deque<uint32_t> g_messages;

}  // namespace

extern "C" void osPiStartDma_zrv(uint8_t* rdram, zrv_context* ctx) {
    fakes().enter("osPiStartDma_zrv", rdram, ctx);
    // The calling convention puts the first four arguments in registers and the rest on the stack,
    // starting 0x10 bytes above the stack pointer.
    g_transfers.push_back({uint32_t(ctx->r4), uint32_t(ctx->r5), uint32_t(ctx->r6), uint32_t(ctx->r7),
                           zrv::mem_wu(rdram, ctx->r29 + 0x10), zrv::mem_wu(rdram, ctx->r29 + 0x14),
                           zrv::mem_wu(rdram, ctx->r29 + 0x18)});
    fakes().leave("osPiStartDma_zrv", ctx);
}

// The dma thread's completion queue: one message per turn of the thread.
extern "C" void osRecvMesg_zrv(uint8_t* rdram, zrv_context* ctx) {
    fakes().enter("osRecvMesg_zrv", rdram, ctx);
    // A real receive would block here. Throwing is how the test gets out of the thread's endless
    // loop.
    if (g_messages.empty()) {
        throw GuestExit{"osRecvMesg_zrv", uint32_t(ctx->r4)};
    }
    zrv::mem_wu(rdram, ctx->r5) = g_messages.front();
    g_messages.pop_front();
    fakes().leave("osRecvMesg_zrv", ctx);
}

namespace {

// There are 32 records of 0x20 bytes, so they end at 0x802AD950.
constexpr uint32_t kRecords = 0x802AD550;
// Address of the request being transferred; 0 means the queue is idle.
constexpr uint32_t kCurrent = 0x802AD548;
// The two lists of waiting requests, whose first word is 0 when the list is empty, and the table
// of finished requests whose callbacks have yet to run.
constexpr uint32_t kNormal = 0x802AD538, kHigh = 0x802AD540, kCallbacks = 0x802AEE00;

class DmaQueue : public testing::Test {
protected:
    void SetUp() override {
        fakes().reset();
        g_transfers.clear();
        g_messages.clear();
        // Every turn given away lets the dma thread complete one transfer.
        fakes().on("game_yield", [this](uint8_t*, zrv_context*) {
            // With no current request there is nothing to complete, so the turn passes without a
            // message. Without these turns the wait in func_80082EE0 would not end.
            if (m.w(kCurrent) != 0) {
                dma_thread_turn();
            }
        });
    }
    // One message to the dma thread, which completes the current request
    // and starts the next; the thread then blocks again.
    void dma_thread_turn() {
        // The turn can come in the middle of a call made through c, so the thread gets a caller of
        // its own and leaves the registers of c alone.
        Caller thread(m);
        g_messages.push_back(0);
        thread.prepare({0});
        // The thread function is entered afresh for each turn. That works because the state of the
        // queue lies in guest memory and not in the thread's registers.
        EXPECT_THROW(func_800830B0(m.rdram(), &thread.ctx()), GuestExit);
    }
    void transfer(uint32_t cart, uint32_t ram, uint32_t size, uint32_t flags = 0) {
        c.call(func_80082EE0, {cart, ram, size, flags});
    }
    // Fills a request record and queues it without waiting for it. The words at offsets 0 and 4
    // are left alone; the list operations keep their links there.
    uint32_t request(uint32_t r, uint32_t cart, uint32_t flags, uint32_t callback = 0) {
        m.w(r + 0x08) = callback;
        m.w(r + 0x0C) = cart;
        m.w(r + 0x10) = 0x80400000;
        m.w(r + 0x14) = 0x10;
        m.w(r + 0x18) = flags;
        return c.call(func_80082FDC, {r});
    }
    std::vector<uint32_t> issued_carts() const {
        std::vector<uint32_t> out;
        for (const Transfer& t : g_transfers) {
            out.push_back(t.cart);
        }
        return out;
    }

    GameMemory m;
    Caller c{m};
};

TEST_F(DmaQueue, TransfersAreCutIntoChunksOfAtMost0x6000) {
    struct Case {
        uint32_t size;
        std::vector<uint32_t> chunks;
    };
    // The sizes surround the limit: 0x6000 still fits one chunk and 0x6001 needs a second of one
    // byte. Size 0 still issues one transfer, of length 0. 0x12345 is three times 0x6000, which is
    // 0x12000, plus 0x345.
    const Case cases[] = {
        {0, {0}}, {1, {1}}, {0x6000, {0x6000}}, {0x6001, {0x6000, 1}}, {0x12345, {0x6000, 0x6000, 0x6000, 0x345}},
    };
    for (const Case& k : cases) {
        // Just the trace is emptied here, because the game_yield handler from SetUp is still
        // needed for the transfer to finish.
        fakes().calls.clear();
        g_transfers.clear();
        transfer(0x10123400, 0x80200000, k.size, 0x2);
        ASSERT_EQ(g_transfers.size(), k.chunks.size()) << k.size;
        uint32_t offset = 0;
        for (size_t i = 0; i < k.chunks.size(); ++i) {
            // Completion is reported to the queue at 0x802AD500, the one the start-up code creates
            // before it starts the dma thread.
            EXPECT_EQ(g_transfers[i], (Transfer{0x802AD520, 0, 0, 0x10123400 + offset, 0x80200000 + offset,
                                                k.chunks[i], 0x802AD500}))
                << k.size << " chunk " << i;
            const uint32_t r = kRecords + 0x20 * uint32_t(i);
            EXPECT_EQ(m.w(r + 0x0C), 0x10123400 + offset);
            EXPECT_EQ(m.w(r + 0x14), k.chunks[i]);
            // The done bit 0x8000 is added to the caller's flags, here 0x2, and does not replace
            // them.
            EXPECT_EQ(m.w(r + 0x18), 0x8002u) << "done";
            offset += k.chunks[i];
        }
        // The hook is called ahead of the cache and DMA calls and gets the whole size, not that of
        // the first chunk.
        EXPECT_EQ(fakes().calls.front().name, "on_rom_dma");
        EXPECT_EQ(fakes().calls.front().a[0], 0x10123400u);
        EXPECT_EQ(fakes().calls.front().a[1], 0x80200000u);
        EXPECT_EQ(fakes().calls.front().a[2], k.size);
        EXPECT_EQ(m.w(0x802AD964), 0u);
        EXPECT_EQ(m.w(0x802AD968), 2u);
        EXPECT_EQ(m.w(kCurrent), 0u) << "idle again";
    }
    // The second chunk of 0x6001 bytes is the record at 0x802AD570.
    transfer(0x10000000, 0x80200000, 0x6001);
    EXPECT_EQ(m.w(0x802AD570 + 0x0C), 0x10006000u);
    EXPECT_EQ(m.w(0x802AD570 + 0x10), 0x80206000u);
    EXPECT_EQ(m.w(0x802AD570 + 0x14), 1u);
}

TEST_F(DmaQueue, MoreThan32ChunksReuseTheRecords) {
    // These marks lie directly behind the last record. Without reuse, chunk 33 would be written at
    // 0x802AD950 and chunk 34 at 0x802AD970, over the record of another thread.
    m.w(0x802AD950) = 0x11111111;
    m.w(0x802AD954) = 0x22222222;
    m.w(0x802AD96C) = 0x33333333;
    for (uint32_t a = 0x802AD970; a < 0x802AD9A0; a += 4) {
        m.w(a) = 0x44444444;  // the next thread's record
    }
    // 33 full chunks and 5 bytes make 34 chunks, two more than there are records. Chunk 33 goes
    // into the first record again and chunk 34 into the second.
    const uint32_t size = 33 * 0x6000 + 5;
    transfer(0x10000000, 0x80200000, size);
    ASSERT_EQ(g_transfers.size(), 34u);
    uint32_t offset = 0;
    for (const Transfer& t : g_transfers) {
        // Adding up the sizes as they were issued shows that the chunks follow each other without
        // gap or overlap, although their records were used twice.
        EXPECT_EQ(t.cart, 0x10000000 + offset);
        EXPECT_EQ(t.ram, 0x80200000 + offset);
        offset += t.size;
    }
    EXPECT_EQ(offset, size);
    EXPECT_EQ(g_transfers.back().size, 5u);
    EXPECT_EQ(m.w(kRecords + 0x20 + 0x14), 5u) << "chunk 34 in record 2";
    EXPECT_EQ(m.w(0x802AD950), 0x11111111u);
    EXPECT_EQ(m.w(0x802AD954), 0x22222222u);
    EXPECT_EQ(m.w(0x802AD96C), 0x33333333u);
    for (uint32_t a = 0x802AD970; a < 0x802AD9A0; a += 4) {
        EXPECT_EQ(m.w(a), 0x44444444u) << std::hex << a;
    }
}

TEST_F(DmaQueue, HookSeesATransferBeforeItsFirstChunkWhileTheThreadIsBusy) {
    const uint32_t other = 0x80300000;
    // This request becomes current and stays so, because nothing here gives the dma thread a turn
    // until the transfer starts to wait.
    request(other, 0x10999000, 0);
    ASSERT_EQ(m.w(kCurrent), other);
    fakes().calls.clear();
    g_transfers.clear();
    transfer(0x10000000, 0x80200000, 0x100);
    EXPECT_EQ(fakes().calls.front().name, "on_rom_dma");
    // The list was emptied after the first request was issued, so it holds just the new transfer.
    // That one could start once a turn had completed the older request.
    EXPECT_EQ(issued_carts(), (std::vector<uint32_t>{0x10000000}));
    EXPECT_EQ(m.w(other + 0x18) & 0x8000, 0x8000u);
}

TEST_F(DmaQueue, HighPriorityAndFrontRequestsOvertake) {
    const uint32_t r = 0x80300000;
    // The queue is idle, so this one starts immediately, and later requests of higher priority
    // cannot displace it.
    request(r, 0xA0, 0);  // issued at once
    request(r + 0x20, 0xA1, 0);
    request(r + 0x40, 0xA2, 0);
    request(r + 0x60, 0xF0, 0x10);  // front of the normal list
    request(r + 0x80, 0xB0, 0x08);  // high
    request(r + 0xA0, 0xB1, 0x18);  // front of the high list
    // This record was not filled in, so its cart address and flags are 0. It goes to the end of
    // the normal list and shows up as the final 0 in the issue order.
    EXPECT_EQ(c.call(func_80082FDC, {r + 0xC0}), r + 0xC0) << "v0 is the request";
    // Each turn finishes one request and starts the next. The seventh finishes the last one and
    // finds both lists empty.
    for (int i = 0; i < 7; ++i) {
        dma_thread_turn();
    }
    // The high list goes first, with B1 put in front of B0. The normal list follows as F0, A1, A2
    // and the unfilled record, since F0 was put at its front.
    EXPECT_EQ(issued_carts(), (std::vector<uint32_t>{0xA0, 0xB1, 0xB0, 0xF0, 0xA1, 0xA2, 0}));
    EXPECT_EQ(m.w(kCurrent), 0u);
    EXPECT_EQ(m.w(kNormal), 0u);
    EXPECT_EQ(m.w(kHigh), 0u);
    for (uint32_t i = 0; i < 7; ++i) {
        EXPECT_EQ(m.w(r + 0x20 * i + 0x18) & 0x8000, 0x8000u) << i;
    }
}

TEST_F(DmaQueue, CacheCallsAndDirectionByFlags) {
    struct Case {
        uint32_t flags;
        std::vector<std::string> calls;
        uint32_t direction;
    };
    // Bit 0x1 sets the direction. With direction 0, bit 0x2 writes back the whole data cache
    // before invalidating the range, and bit 0x4 invalidates the instruction cache. With direction
    // 1, bit 0x2 just writes the range back and bit 0x4 has no effect.
    const Case cases[] = {
        {0x0, {}, 0},
        {0x2, {"osWritebackDCacheAll_zrv", "osInvalDCache_zrv"}, 0},
        {0x4, {"osInvalICache_zrv"}, 0},
        {0x6, {"osWritebackDCacheAll_zrv", "osInvalDCache_zrv", "osInvalICache_zrv"}, 0},
        {0x1, {}, 1},
        {0x3, {"osWritebackDCache_zrv"}, 1},
        {0x5, {}, 1},
    };
    for (const Case& k : cases) {
        fakes().calls.clear();
        g_transfers.clear();
        // Nothing completes the request of the previous case, so the queue is set idle by hand;
        // otherwise the next request would wait in the list and no transfer would be issued.
        m.w(kCurrent) = 0;
        request(0x80300000, 0x1000, k.flags);
        std::vector<std::string> cache;
        for (const FakeCall& f : fakes().calls) {
            if (f.name != "osPiStartDma_zrv") {
                cache.push_back(f.name);
                // osWritebackDCacheAll_zrv takes no range, so its argument registers are not
                // compared. The others must get the request's RAM address and size.
                EXPECT_TRUE(f.name == "osWritebackDCacheAll_zrv" || (f.a[0] == 0x80400000 && f.a[1] == 0x10)) << f.name;
            }
        }
        EXPECT_EQ(cache, k.calls) << k.flags;
        ASSERT_EQ(g_transfers.size(), 1u);
        EXPECT_EQ(g_transfers[0].direction, k.direction) << k.flags;
    }
}

TEST_F(DmaQueue, NoTransferStartsWhileAResetIsPending) {
    // The scheduler thread sets this word when it receives its message 5.
    m.w(0x80169C04) = 1;
    request(0x80300000, 0x1000, 0);
    EXPECT_TRUE(g_transfers.empty());
    // The request is still taken as the current one, although no transfer was started for it.
    EXPECT_EQ(m.w(kCurrent), 0x80300000u);
}

int g_callbacks_run = 0;
uint32_t g_callback_a0[4];
// Keeps the first argument of each run, so the test can check which request was passed and in
// which order.
void callback(uint8_t*, zrv_context* ctx) {
    g_callback_a0[g_callbacks_run++] = uint32_t(ctx->r4);
}

TEST_F(DmaQueue, FinishedRequestsWithACallbackRunItInOrder) {
    // Ties the host function to the guest address that the requests carry, through which the call
    // is looked up.
    zrv::overlays::add_loaded_function(int32_t(0x80123450), callback);
    const uint32_t r = 0x80300000;
    request(r, 0xA0, 0, 0x80123450);
    request(r + 0x20, 0xA1, 0);
    request(r + 0x40, 0xA2, 0, 0x80123450);
    for (int i = 0; i < 3; ++i) {
        dma_thread_turn();
    }
    // After the three turns the callbacks are still waiting. The dma thread just enters the
    // finished request in the table, and func_800844B4 runs it later. The middle request has no
    // callback and leaves no gap: the third takes the second entry.
    EXPECT_EQ(m.w(kCallbacks), r);
    EXPECT_EQ(m.w(kCallbacks + 4), r + 0x40);
    c.call(func_800844B4);
    EXPECT_EQ(g_callbacks_run, 2);
    EXPECT_EQ(g_callback_a0[0], r);
    EXPECT_EQ(g_callback_a0[1], r + 0x40);
    EXPECT_EQ(m.w(kCallbacks), 0u);
    EXPECT_EQ(c.ctx().r4, 0u);
}

TEST_F(DmaQueue, ListOperations) {
    const uint32_t list = 0x80310000, pool = 0x80320000, a = pool, b = pool + 0x30, d = pool + 0x60;
    // Reads two neighbouring words. In a list head they are the first and the last node, in a node
    // the previous and the next one, with 0 for none.
    auto links = [this](uint32_t n) { return std::pair<uint32_t, uint32_t>{m.w(n), m.w(n + 4)}; };
    using L = std::pair<uint32_t, uint32_t>;

    // Links three nodes, 0x30 bytes apart, in address order into a list.
    c.call(func_80084354, {list, pool, 0x30, 3});
    EXPECT_EQ(links(list), (L{a, d}));
    EXPECT_EQ(links(a), (L{0, b}));
    EXPECT_EQ(links(b), (L{a, d}));
    EXPECT_EQ(links(d), (L{b, 0}));

    // Removing the middle node joins its neighbours and clears its own links.
    EXPECT_EQ(c.call(func_80084230, {list, b}), b);
    EXPECT_EQ(links(b), (L{0, 0}));
    EXPECT_EQ(links(a), (L{0, d}));
    EXPECT_EQ(links(d), (L{a, 0}));
    // func_80084310 takes the last node and func_800842CC the first. When the last remaining node
    // goes, both words of the head must become 0.
    EXPECT_EQ(c.call(func_80084310, {list}), d);
    EXPECT_EQ(links(list), (L{a, a}));
    EXPECT_EQ(c.call(func_800842CC, {list}), a);
    EXPECT_EQ(links(list), (L{0, 0}));
    EXPECT_EQ(c.call(func_800842CC, {list}), 0u);
    EXPECT_EQ(c.call(func_80084310, {list}), 0u);
    EXPECT_EQ(c.call(func_80084230, {list, b}), 0u) << "empty list";

    // func_800841C0 appends and func_80084150 puts in front, so adding a, then b in front, then d
    // gives the order b, a, d.
    EXPECT_EQ(c.call(func_800841C0, {list, a}), a);
    EXPECT_EQ(c.call(func_80084150, {list, b}), b);
    EXPECT_EQ(c.call(func_800841C0, {list, d}), d);
    EXPECT_EQ(links(list), (L{b, d}));
    EXPECT_EQ(links(b), (L{0, a}));
    EXPECT_EQ(links(a), (L{b, d}));
    // A null node is refused with 0 by both functions, and the list stays as it was.
    EXPECT_EQ(c.call(func_80084150, {list, 0}), 0u);
    EXPECT_EQ(c.call(func_800841C0, {list, 0}), 0u);
    EXPECT_EQ(links(list), (L{b, d}));

    // Setting up with a count of 0 empties the head even though it still held nodes. With a count
    // of 1 the single node is both first and last and has no neighbours.
    c.call(func_80084354, {list, pool, 0x30, 0});
    EXPECT_EQ(links(list), (L{0, 0}));
    c.call(func_80084354, {list, pool, 0x30, 1});
    EXPECT_EQ(links(list), (L{a, a}));
    EXPECT_EQ(links(a), (L{0, 0}));
}

}  // namespace
