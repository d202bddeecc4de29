// The driver's lifecycle: the work memory a bank needs, the layout of a
// load, loading over a loaded bank, refused loads, the registered loader,
// the error callback, the system start and stop, the sound-number check.
#include "driver_fixture.h"

using namespace drv;
using kit::fakes;

// Both fakes are reached through an address held in game memory: a test registers the function at
// that address and stores the address in the driver's pointer word before making the call.
ZRV_FAKE(bank_loader)
ZRV_FAKE(error_callback)

namespace {

// These two addresses lie past the channel handlers, which bind_type places from kHandlerBase
// (0x80391000) up to 0x803911D0, so registering them replaces no handler entry.
constexpr uint32_t kLoaderAddress = 0x80392000, kCallbackAddress = 0x80392100;

// The size query lays the bank out from offset 8 and leaves the offsets in the live instance, so
// slot() and channel() give no usable address until the next load. The sum runs 8 + 0x100 data =
// 0x108, 2 slots of 0x18 = 0x138, 3 channels of 0x50 = 0x228, 4 voices of 0x14 = 0x278, 2 markers
// of 8 = 0x288. Areas of 3, 5 and 3 bytes, rounded up to 4, 8 and 4, take 0x20 for two slots, and
// 3 stacks of 2 words take 0x18, ending at 0x2C0.
TEST_F(Driver, SizeOfTheExampleLayout) {
    const uint32_t tuning[7] = {2, 3, 3, 5, 2, 3, 2};
    for (uint32_t i = 0; i < 7; ++i) m.w(0x800F7B54 + 4 * i) = tuning[i];
    m.w(0x800F7B4C) = 4;
    put32(rom(), kBankRom + 0x18, 0x100);
    EXPECT_EQ(c.call(func_80089B50, {kBankRom}), 0x2C0u);
    EXPECT_EQ(m.w(0x802AFEA8 + 0x18), 8u);
    EXPECT_EQ(m.w(kInstance + 0x18), 0x108u);
    EXPECT_EQ(m.w(kInstance + 0x1C), 0x138u);
    EXPECT_EQ(m.w(kInstance + 0x20), 0x228u);
    EXPECT_EQ(m.w(kInstance + 0x10), 0x278u);
    EXPECT_EQ(c.call(func_80089B50, {0}), 0u);
}

// The memory is passed 4 bytes off on purpose, to show that the data then starts at kWork + 8 and
// that the layout still fits the size the query gave.
TEST_F(Driver, LoadLaysOutEveryRecordBehindTheBankData) {
    EXPECT_EQ(c.call(func_80089B50, {kBankRom}), 0x380u);
    handler_calls().clear();
    ASSERT_EQ(load(kBankRom, kWork + 4, kWorkSize - 4), 1u);
    const uint32_t base = kWork + 8;
    EXPECT_EQ(m.w(0x802AFEA8 + 0x18), base);
    for (uint32_t i = 0; i < kBankData; ++i) EXPECT_EQ(m.bu(base + i), 0xA0 + i) << i;
    EXPECT_EQ(m.w(kInstance + 0x18), base + 0x40);
    EXPECT_EQ(m.w(kInstance + 0x1C), base + 0xA0);
    EXPECT_EQ(m.w(kInstance + 0x20), base + 0x280);
    EXPECT_EQ(m.w(kInstance + 0x10), base + 0x2D0);
    EXPECT_EQ(m.w(kInstance + 0x00), 0x800F7B78u);
    EXPECT_EQ(m.bu(kInstance + 0x07), kVoices);
    EXPECT_EQ(m.bu(kInstance + 0x0A), kListLength);
    EXPECT_EQ(m.bu(kInstance + 0x0B), kWords);
    EXPECT_EQ(m.w(kInstance + 0x0C), 0x802AFE80u);
    EXPECT_EQ(m.w(kInstance + 0x14), 0x802AFEA8u);
    EXPECT_EQ(m.w(0x802AFEEC), kInstance);
    for (uint32_t i = 0; i < kVoices; ++i) {
        EXPECT_EQ(m.bu(base + 0x280 + 0x14 * i + 1), 1u);
        EXPECT_EQ(m.bu(base + 0x280 + 0x14 * i + 2), i);
    }
    // The small areas follow the 3 markers (0x2D0 + 0x18 = 0x2E8), 12 bytes a slot, with the
    // channel list last. An unused list entry is 0xFF, because 0 is a real channel index.
    for (uint32_t i = 0; i < kSlots; ++i) {
        const uint32_t at = base + 0x2E8 + 12 * i;
        EXPECT_EQ(m.w(slot(i) + 0x10), at);
        EXPECT_EQ(m.w(slot(i) + 0x14), at + 4);
        EXPECT_EQ(m.w(slot(i) + 0x0C), at + 8);
        EXPECT_EQ(listed(slot(i)), (std::vector<uint32_t>{0xFF, 0xFF, 0xFF, 0xFF}));
    }
    // A channel's stack begins after the 4 slots' areas (0x2E8 + 0x30 = 0x318) and spans 4 words.
    // The end pointer at +0x44 is therefore also the start of the next channel's stack.
    for (uint32_t i = 0; i < kChannels; ++i) {
        EXPECT_EQ(m.bu(channel(i) + 1), i);
        EXPECT_EQ(m.w(channel(i) + 0x3C), base + 0x318 + 16 * i);
        EXPECT_EQ(m.w(channel(i) + 0x44), base + 0x318 + 16 * i + 16);
    }
    EXPECT_EQ(m.w(0x800F7AC8), base + 0x378);
    EXPECT_EQ(m.w(0x800F7AC8) - (kWork + 4), 0x378u + 4) << "within the size answered";
    EXPECT_EQ(m.w(kLoaded), 1u);
    EXPECT_EQ(m.w(0x800F7B7C), 1u) << "tick work on";
    const auto starts = calls_of(kBankStart);
    ASSERT_EQ(starts.size(), 2u);
    EXPECT_EQ(starts[0].type, 0u);
    EXPECT_EQ(starts[1].type, 1u);
    for (const HandlerCall& h : starts) EXPECT_EQ(h.a0, kInstance);
}

// The stop request is still in the queue after the load, since nothing ticks here, which is why no
// kStop call shows up among the handler calls.
TEST_F(Driver, LoadingOverALoadedBankUnloadsItFirst) {
    ASSERT_NE(c.call(func_8008AA30, {1}), 0u);
    EXPECT_EQ(load(), 1u);
    EXPECT_EQ(queued(), std::vector<uint32_t>{0}) << "its sounds were asked to stop";
    std::vector<uint32_t> order;
    // Packs entry and type into one number, so a single comparison checks both the order of the
    // calls and the order of the types: bank end gives 2 and 3, bank start 0 and 1.
    for (const HandlerCall& h : handler_calls()) order.push_back(h.entry * 2 + h.type);
    EXPECT_EQ(order, (std::vector<uint32_t>{2 * kBankEnd, 2 * kBankEnd + 1, 2 * kBankStart, 2 * kBankStart + 1}));
    EXPECT_EQ(m.w(slot(0)), 0u) << "the new layout is cleared";
    EXPECT_EQ(m.w(kLoaded), 1u);
}

// The first case starts with the bank that SetUp loaded, so it also shows that a refused load
// still drops the bank before it. The later cases start unloaded.
TEST_F(Driver, RefusedLoadsAnswerZeroAndLeaveTheDriverStartedAndUnloaded) {
    m.w(0x800F7AD0) = kCallbackAddress;
    zrv::overlays::add_loaded_function(int32_t(kCallbackAddress), error_callback);
    struct Case {
        const char* what;
        uint32_t version, rom, memory;
        bool stopped;
    } cases[] = {
        {"version 1", 1, kBankRom, kWork, false},
        {"no memory given", 2, kBankRom, 0, false},
        {"no bank", 2, 0, kWork, false},
        {"driver stopped", 2, kBankRom, kWork, true},
    };
    for (const Case& k : cases) {
        write_bank(k.version);
        if (k.stopped) m.w(kStarted) = 0;
        fakes().reset();
        EXPECT_EQ(c.call(func_80089E1C, {k.rom, k.memory, kWorkSize}), 0u) << k.what;
        EXPECT_EQ(m.w(kLoaded), 0u) << k.what;
        EXPECT_TRUE(fakes().calls_of("error_callback").empty()) << k.what;
        EXPECT_EQ(m.w(kStarted), k.stopped ? 0u : 1u) << k.what;
        m.w(kStarted) = 1;
    }
    EXPECT_EQ(m.w(0x800F7AC0), 0u) << "no memory of its own kept";
}

// A loader kind other than 0 hands the copy to the registered function: kind, ROM address, offset
// of the data in the file and memory in registers, the data size on the stack. An answer of 0
// means success; with -1 the load answers 0 and no bank counts as loaded, though the memory
// address stays recorded.
TEST_F(Driver, OtherLoaderKindsGoThroughTheRegisteredLoader) {
    zrv::overlays::add_loaded_function(int32_t(kLoaderAddress), bank_loader);
    m.w(0x802AFF3C) = kLoaderAddress;
    write_bank(2, 3);
    fakes().script("bank_loader", {0});
    EXPECT_EQ(load(), 1u);
    const auto calls = fakes().calls_of("bank_loader");
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].a[0], 3u);
    EXPECT_EQ(calls[0].a[1], kBankRom);
    EXPECT_EQ(calls[0].a[2], 0x38u);
    EXPECT_EQ(calls[0].a[3], kWork);
    EXPECT_EQ(calls[0].stack[0], kBankData);
    fakes().script("bank_loader", {0xFFFFFFFF});
    EXPECT_EQ(load(), 0u);
    EXPECT_EQ(m.w(0x800F7AC4), kWork) << "memory kept";
    EXPECT_EQ(m.w(kLoaded), 0u);
}

// With no callback registered the error report calls nothing.
TEST_F(Driver, ErrorCallbackGetsItsArgumentAndTheCode) {
    c.call(func_800897E0, {1});
    EXPECT_TRUE(fakes().calls.empty());
    zrv::overlays::add_loaded_function(int32_t(kCallbackAddress), error_callback);
    m.w(0x800F7AD0) = kCallbackAddress;
    m.w(0x800F7AD4) = 0x1234;
    c.call(func_800897E0, {2});
    const auto calls = fakes().calls_of("error_callback");
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].a[0], 0x1234u);
    EXPECT_EQ(calls[0].a[1], 2u);
}

// SetUp has already started the system, so the first start here answers 0. The order matters: the
// second stop must find the system stopped to show that the bank-end handlers, one per type, do
// not run again. The work memory's address outlives the stop and the restart.
TEST_F(Driver, SystemStartsOnceAndStopUnloads) {
    EXPECT_EQ(c.call(func_80089984), 0u);
    EXPECT_EQ(c.call(func_80089864), 1u);
    EXPECT_EQ(m.w(0x800F7B70), 1u);
    c.call(func_800899E8, {0});
    EXPECT_EQ(c.call(func_80089888), 0u);
    EXPECT_EQ(c.call(func_80089864), 0u);
    EXPECT_EQ(m.w(0x800F7B70), 0u) << "the porting layer ran, so it stops";
    EXPECT_EQ(calls_of(kBankEnd).size(), 2u);
    c.call(func_800899E8, {1});
    EXPECT_EQ(calls_of(kBankEnd).size(), 2u) << "stopped already";
    EXPECT_EQ(c.call(func_80089984), 1u);
    EXPECT_EQ(m.w(0x800F7B70), 1u);
    EXPECT_EQ(c.call(func_80089A64), kWork);
    c.call(func_80089920);
    EXPECT_EQ(m.w(0x800F7ABC), 1u);
}

// With a count of 4, sound 2 is refused for its missing track list, while sound 3 passes with a
// list of no tracks. The number -1 travels as 0xFFFFFFFF and must still be refused.
TEST_F(Driver, SoundNumberCheck) {
    const struct {
        int32_t number;
        uint32_t valid;
    } cases[] = {{-1, 0}, {0, 1}, {1, 1}, {2, 0}, {3, 1}, {4, 0}};
    for (const auto& k : cases) EXPECT_EQ(c.call(func_800898AC, {uint32_t(k.number)}), k.valid) << k.number;
}

}  // namespace
