// The audio start-up's tuning and start record, the bank loads from their
// cartridge addresses with a stop on an exhausted heap, and the
// decompression callback's work area.
#include <gtest/gtest.h>

#include "call.h"
#include "fakes.h"
#include "game_memory.h"
#include "recompiled/funcs.h"

using namespace kit;

// The synthesizer's open and close, beside the heap.
ZRV_FAKE(func_80096A90)
ZRV_FAKE(func_8009A560)
ZRV_FAKE(func_8008F310)
ZRV_FAKE(func_8008F348)
ZRV_FAKE(func_80089728)
ZRV_FAKE(func_80089560)
ZRV_FAKE(func_800887FC)
ZRV_FAKE(func_80089B50)
ZRV_FAKE(func_80089E1C)
ZRV_FAKE(func_80089854)
ZRV_FAKE(func_80093550)
ZRV_FAKE(func_80093614)
ZRV_FAKE(func_80093B60)
ZRV_FAKE(func_80093BDC)
ZRV_FAKE(func_80088624)

namespace {

// The record at kHeap holds the base, the next free address and the size, in that order.
constexpr uint32_t kHeap = 0x801699A0, kHeapBase = 0x80257A70, kAudioOn = 0x800CA6A0;

// Unlike the manager's fixture, this one sets up no heap, since the start-up under test does that
// itself.
class AudioStartup : public testing::Test {
protected:
    void SetUp() override { fakes().reset(); }
    GameMemory m;
    Caller c{m};
};

TEST_F(AudioStartup, WritesTheSevenTuningChangesAndStartsTheManager) {
    m.w(kAudioOn) = 1;
    // The tuning values read back as 100 + i.
    fakes().on("func_80089728", [](uint8_t* rdram, zrv_context* ctx) {
        // Each value reads back different from its neighbours, so a value copied to the wrong
        // place or left out shows up in the comparison.
        zrv::mem_wu(rdram, ctx->r4) = 0;
        for (uint32_t i = 0; i < 14; ++i) zrv::mem_wu(rdram, ctx->r4 + 4 + 4 * i) = 100 + i;
    });
    // Both records are copied inside the hooks, because r4 gives their address only during the
    // call.
    uint32_t written[15] = {};
    fakes().on("func_80089560", [&](uint8_t* rdram, zrv_context* ctx) {
        for (uint32_t i = 0; i < 15; ++i) written[i] = zrv::mem_wu(rdram, ctx->r4 + 4 * i);
    });
    uint32_t config[7] = {};
    fakes().on("func_800887FC", [&](uint8_t* rdram, zrv_context* ctx) {
        EXPECT_EQ(zrv::mem_wu(rdram, kAudioOn), 0u) << "audio off before the manager starts";
        for (uint32_t i = 0; i < 7; ++i) config[i] = zrv::mem_wu(rdram, ctx->r4 + 4 * i);
    });
    c.call(func_80082CA4);

    EXPECT_EQ(fakes().names(), (std::vector<std::string>{"func_8008F310", "func_80089728", "func_80089560",
                                                          "func_800887FC"}));
    EXPECT_EQ(fakes().calls[0].a[0], 0x80005B38u);
    EXPECT_EQ(m.w(kHeap), kHeapBase);
    // The manager's start is faked here, so nothing has been allocated and the next free address
    // still equals the base.
    EXPECT_EQ(m.w(kHeap + 4), kHeapBase);
    EXPECT_EQ(m.w(kHeap + 8), 0x52800u);
    // 0x16F sets bits 0, 1, 2, 3, 5, 6 and 8, one for each changed value.
    EXPECT_EQ(written[0], 0x16Fu);
    // Values outside the mask keep what was read, such as 104 at index 4. Among the changed ones,
    // index 5 is 105 + 4 = 109, while index 2 is the plain 0x500.
    const uint32_t want[14] = {112, 125, 0x500, 0xAA, 104, 109, 130, 107, 113, 109, 110, 111, 112, 113};
    for (uint32_t i = 0; i < 14; ++i) EXPECT_EQ(written[1 + i], want[i]) << "value " << i;
    // 0x42700000 is 60.0f, the retrace rate in the start record.
    const uint32_t want_config[7] = {0x42700000, 22050, 0xC00, kHeap, 0xAB4370, 0, 0};
    for (uint32_t i = 0; i < 7; ++i) EXPECT_EQ(config[i], want_config[i]) << "config word " << i;
}

// Adds a working heap and the answers the load needs: sizes of 0x1008, 0x200 and 0x30 bytes, and
// the same handle for both opens.
class BankLoads : public AudioStartup {
protected:
    void SetUp() override {
        AudioStartup::SetUp();
        c.call(func_80095A80, {kHeap, kHeapBase, 0x52800});
        fakes().script("func_80089B50", {0x1008});
        fakes().script("func_80089854", {0x802AFEC8, 0x802AFEC8});
        fakes().script("func_80093550", {0x200});
        fakes().script("func_80093B60", {0x30});
    }
};

TEST_F(BankLoads, LoadsBothBanksAndTheEntriesIntoTheHeap) {
    c.call(func_80082D94);
    const auto calls = fakes().calls;
    ASSERT_EQ(fakes().names(), (std::vector<std::string>{"func_8008F348", "func_80089B50", "func_80089E1C",
                                                          "func_80089854", "func_80093550", "func_80089854",
                                                          "func_80093614", "func_80093B60", "func_80093BDC"}));
    EXPECT_EQ(calls[0].a[0], 0x80082C0Cu);
    EXPECT_EQ(calls[1].a[0], 0xA8F550u);
    // Blocks start on multiples of 16. kHeapBase is one already, so the first block begins right
    // there.
    const uint32_t base = (kHeapBase + 15) & ~15u;
    EXPECT_EQ(calls[2].a[0], 0xA8F550u);
    EXPECT_EQ(calls[2].a[1], base);
    EXPECT_EQ(calls[2].a[2], 0x1008u);
    EXPECT_EQ(calls[4].a[0], 0x802AFEC8u);
    EXPECT_EQ(calls[4].a[1], 0xAA7070u);
    // The first bank's 0x1008 bytes round up to 0x1010, which places the second bank.
    const uint32_t second = base + 0x1010;
    EXPECT_EQ(calls[6].a[0], 0x802AFEC8u);
    EXPECT_EQ(calls[6].a[1], 0xAA7070u);
    EXPECT_EQ(calls[6].a[2], 0u);
    EXPECT_EQ(calls[6].a[3], second);
    // The size is the fifth argument, so it is passed on the stack.
    EXPECT_EQ(calls[6].stack[0], 0x200u);
    EXPECT_EQ(calls[7].a[0], 0u);
    EXPECT_EQ(calls[7].a[1], 0x248u);
    // 0x200 is a multiple of 16, so the entries follow the second bank without a gap; their 0x30
    // bytes then put the next block at 0x230.
    EXPECT_EQ(calls[8].a[2], second + 0x200);
    EXPECT_EQ(m.w(0x80169940), second + 0x230);
    // 20,000 bytes, then 4 more (16 after rounding) not kept.
    EXPECT_EQ(m.w(kHeap + 4), second + 0x230 + 20000 + 16);
}

TEST_F(BankLoads, StopsWithAMessageWhenTheHeapCannotHoldABank) {
    // 0x1000 bytes is 8 short of the 0x1008 that the first bank asks for.
    c.call(func_80095A80, {kHeap, kHeapBase, 0x1000});
    EXPECT_EXIT(c.call(func_80082D94), testing::ExitedWithCode(1),
                "The audio heap is exhausted: 4104 bytes for the sound bank could not be allocated.");
}

TEST_F(AudioStartup, CallbackInflatesOverTheWorkHeapOfTheFrameBeingBuilt) {
    // The frame records are 20 bytes apart, and the word at offset 4 points to the work heap.
    m.w(0x80169C28 + 4) = 0x801D7D28;
    m.w(0x80169C28 + 20 + 4) = 0x80217928;
    // `building` picks the frame whose heap is used, with 0x1E000 bytes. At -1 the callback takes
    // frame 0's heap with twice that, 0x3C000. A result of 3 turns into -1, but 0x00030000 comes
    // back unchanged, so being nonzero is not enough to change a result.
    struct Case {
        int32_t building;
        uint32_t inflate_result, work, size, result;
    } cases[] = {
        {1, 0, 0x80217928, 0x1E000, 0},
        {0, 0x00030000, 0x801D7D28, 0x1E000, 0x00030000},
        {-1, 0, 0x801D7D28, 0x3C000, 0},
        {-1, 0x00000003, 0x801D7D28, 0x3C000, 0xFFFFFFFF},
    };
    for (const Case& k : cases) {
        fakes().reset();
        // Written after the reset and before the call, since the callback reads the index from
        // game memory.
        m.w(0x80169B40) = uint32_t(k.building);
        fakes().script("func_80088624", {k.inflate_result});
        uint32_t destination = 0;
        // The second argument is the address of a word that holds the destination, so that word is
        // read while the call runs.
        fakes().on("func_80088624", [&](uint8_t* rdram, zrv_context* ctx) {
            destination = zrv::mem_wu(rdram, ctx->r5);
        });
        EXPECT_EQ(c.call(func_80082C0C, {7, 0xB00000, 0x1234, 0x80400000}), k.result) << k.building;
        const FakeCall& inflate = fakes().calls.at(0);
        // The cartridge base and the offset are added: 0xB00000 + 0x1234.
        EXPECT_EQ(inflate.a[0], 0xB01234u);
        EXPECT_EQ(destination, 0x80400000u);
        EXPECT_EQ(inflate.a[2], k.work) << k.building;
        EXPECT_EQ(inflate.a[3], k.size) << k.building;
    }
}

}  // namespace
