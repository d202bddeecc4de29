/*
 * Calls the OS replacement functions as guest code would and checks what comes back in registers
 * and guest memory. Each step builds a GuestCall, which sets up argument registers and stack
 * words, runs one function and hands out the resulting context. Registers start afresh with each
 * GuestCall, while guest memory lasts for the whole test, so a queue made by one call is there for
 * the next. The thread case also needs a started game and a registered entry function before it
 * creates its thread.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>

#include "guest_memory_fixture.h"
#include "own_process.h"
#include "guestos/input.h"
#include "guestos/message_queue.h"
#include "guestos/threads.h"
#include "guestos/timers.h"
#include "zrv/game.h"
#include "zrv/os_replacements.h"
#include "zrv/overlays.h"
#include "zrv/runtime.h"

namespace {

constexpr uint32_t kSp = 0x80400000;
constexpr uint32_t kQueue = 0x80100000;
constexpr uint32_t kQueueBuffer = 0x80100100;

// Calls a replacement by the guest convention: a0-a3 sign-extended in
// r4-r7, further words at sp + 0x10 upward.
class GuestCall {
public:
    explicit GuestCall(uint8_t* rdram) : rdram_(rdram) {
        zrv::init_context(&ctx_);
        // Sign extension turns 0x80400000 into 0xFFFFFFFF80400000, the form a 64-bit register has
        // for a 32-bit address.
        ctx_.r29 = uint64_t(int64_t(int32_t(kSp)));
    }
    // Takes at most four register words, one for each slot of r. Registers not listed keep what
    // init_context gave them.
    GuestCall& args(std::initializer_list<uint32_t> regs, std::initializer_list<uint32_t> stack = {}) {
        gpr* r[] = {&ctx_.r4, &ctx_.r5, &ctx_.r6, &ctx_.r7};
        int i = 0;
        for (uint32_t v : regs) *r[i++] = uint64_t(int64_t(int32_t(v)));
        // The first 16 bytes at sp are the home area of a0-a3, so the fifth argument is at
        // 0x80400010 and the sixth at 0x80400014.
        uint32_t off = 0x10;
        for (uint32_t v : stack) {
            zrv::mem_wu(rdram_, kSp + off) = v;
            off += 4;
        }
        return *this;
    }
    // The reference points into this object. With a temporary GuestCall it may be read only within
    // the same full expression, as in call(f).r2.
    zrv_context& call(zrv_func_t* f) {
        ctx_.r2 = 0x5A5A5A5A5A5A5A5Aull;  // to see whether v0 is left alone
        f(rdram_, &ctx_);
        return ctx_;
    }

private:
    // Not owned: the fixture's GuestMemory has to outlive the call.
    uint8_t* rdram_;
    zrv_context ctx_;
};

// Googletest builds a new fixture for each test, so guest memory written by one test is not
// carried into another.
class OsReplacements : public ::testing::Test {
protected:
    uint8_t* rdram() { return mem_.rdram(); }
    zrv::test::GuestMemory mem_;
};

TEST_F(OsReplacements, TableIsSortedAndComplete) {
    auto table = zrv::os_replacements();
    ASSERT_FALSE(table.empty());
    for (size_t i = 0; i < table.size(); ++i) {
        EXPECT_NE(table[i].func, nullptr) << table[i].name;
        if (i > 0) {
            // Strictly less, so a duplicate address fails as well as a wrong order.
            EXPECT_LT(table[i - 1].guest_address, table[i].guest_address) << table[i].name;
        }
    }
}

TEST_F(OsReplacements, TimeTakesAndGivesRegisterPairs) {
    GuestCall(rdram()).args({0x00000001, 0x80000000}).call(osSetTime_zrv);
    // Copies: the call's context dies with its GuestCall.
    const zrv_context c = GuestCall(rdram()).call(osGetTime_zrv);
    // The clock runs on between the calls, so the low word is only held to a lower bound. The high
    // word stays 1 until another 0x80000000 ticks have passed.
    EXPECT_EQ(c.r2, 1u);  // high word, sign-extended
    EXPECT_EQ(c.r3 >> 32, 0xFFFFFFFFu);  // low word 0x8xxxxxxx, sign-extended
    EXPECT_GE(uint32_t(c.r3), 0x80000000u);
    const zrv_context count = GuestCall(rdram()).call(osGetCount_zrv);
    EXPECT_EQ(count.r2 >> 32, 0u);  // zero-extended
}

TEST_F(OsReplacements, NoOpsLeaveV0Alone) {
    for (zrv_func_t* f : {__osDisableInt_zrv, __osRestoreInt_zrv, osSetIntMask_zrv, osInitialize_zrv,
                          osWritebackDCacheAll_zrv, osInvalICache_zrv, zrv_lib_nothing}) {
        EXPECT_EQ(GuestCall(rdram()).args({1, 2, 3, 4}).call(f).r2, 0x5A5A5A5A5A5A5A5Aull);
    }
    EXPECT_EQ(GuestCall(rdram()).call(zrv_lib_return_zero).r2, 0u);
    EXPECT_EQ(GuestCall(rdram()).call(osSpTaskYielded_zrv).r2, 0u);
}

TEST_F(OsReplacements, MessageQueuesThroughTheConvention) {
    guestos::set_game_thread_flag();
    // Room for two messages: the send and the jam below fill it.
    GuestCall(rdram()).args({kQueue, kQueueBuffer, 2}).call(osCreateMesgQueue_zrv);
    EXPECT_EQ(GuestCall(rdram()).args({kQueue, 11, 0}).call(osSendMesg_zrv).r2, 0u);
    EXPECT_EQ(GuestCall(rdram()).args({kQueue, 22, 0}).call(osJamMesg_zrv).r2, 0u);
    // The third argument 0 means don't block, so a full queue gives an error at once instead of a
    // wait.
    EXPECT_EQ(GuestCall(rdram()).args({kQueue, 33, 0}).call(osSendMesg_zrv).r2, ~0ull);  // full: -1
    const uint32_t out = 0x80100200;
    EXPECT_EQ(GuestCall(rdram()).args({kQueue, out, 0}).call(osRecvMesg_zrv).r2, 0u);
    EXPECT_EQ(zrv::mem_wu(rdram(), out), 22u);  // the jammed one first
    // With a null destination the message is still taken off the queue, which is why the next
    // receive finds it empty.
    EXPECT_EQ(GuestCall(rdram()).args({kQueue, 0, 0}).call(osRecvMesg_zrv).r2, 0u);  // discarded
    EXPECT_EQ(GuestCall(rdram()).args({kQueue, out, 0}).call(osRecvMesg_zrv).r2, ~0ull);  // empty: -1
}

TEST_F(OsReplacements, PiDmaReadsTheCartridgeWithStackArguments) {
    guestos::set_game_thread_flag();
    std::vector<uint8_t> rom(0x3000);
    // Each byte follows from its offset: the data at 0x2000 begins 5C 5D 5E 5F.
    for (size_t i = 0; i < rom.size(); ++i) rom[i] = uint8_t(i ^ 0x5C);
    zrv::set_rom_contents(std::move(rom));
    GuestCall(rdram()).args({kQueue, kQueueBuffer, 4}).call(osCreateMesgQueue_zrv);
    const uint32_t dest = 0x80200000;
    // a3 carries a cartridge address without the ROM base; it is added.
    const zrv_context c =
        GuestCall(rdram()).args({0x80300000, 0, 0, 0xB0002000}, {dest, 0x40, kQueue}).call(osPiStartDma_zrv);
    EXPECT_EQ(c.r2, 0u);
    for (uint32_t k = 0; k < 0x40; ++k) ASSERT_EQ(zrv::mem_bu(rdram(), dest + k), uint8_t((0x2000 + k) ^ 0x5C)) << k;
    // Puts waiting external messages into their guest queues, and so has to come before the count
    // is read.
    guestos::deliver_external_messages(rdram());
    EXPECT_EQ(zrv::mem_w(rdram(), kQueue + guestos::mesg_queue_field::valid_count), 1);
}

TEST_F(OsReplacements, SetTimerReadsItsSixtyFourBitStackPair) {
    const uint32_t timer = 0x80110000;
    // A 64-bit argument takes an aligned register pair, so a1 is skipped and a2:a3 hold the
    // countdown 0x0000000200000010. The interval is at sp + 0x10 and 0x14, the queue at 0x18 and
    // the message at 0x1C.
    const zrv_context c = GuestCall(rdram())
                               .args({timer, 0, 0x00000002, 0x00000010}, {0x00000003, 0x00000020, kQueue, 0x77})
                               .call(osSetTimer_zrv);
    EXPECT_EQ(c.r2, 0u);
    uint64_t interval;  // one host-order value in the record
    std::memcpy(&interval, rdram() + zrv::guest_offset(timer + guestos::timer_field::interval), 8);
    EXPECT_EQ(interval, 0x0000000300000020ull);
    EXPECT_EQ(zrv::mem_wu(rdram(), timer + guestos::timer_field::queue), kQueue);
    EXPECT_EQ(zrv::mem_wu(rdram(), timer + guestos::timer_field::message), 0x77u);
    // The timer's record lies in this test's guest memory, so the timer is stopped before that
    // memory goes.
    guestos::stop_timer(timer);
}

std::atomic<uint64_t> g_seen_arg{0}, g_seen_sp{0};
std::atomic<bool> g_ran{false};
// A guest thread that never ends, as the game's don't: it idles until the
// OS layer stops it.
void thread_entry(uint8_t* rdram, zrv_context* ctx) {
    g_seen_arg = ctx->r4;
    g_seen_sp = ctx->r29;
    // Set last: once the test sees it true, the two values above are visible to it as well.
    g_ran = true;
    for (;;) guestos::pump_external_messages_and_yield(rdram);
}

// A started game and a guest thread stay for the rest of a process: this
// case runs in a process of its own.
TEST_F(OsReplacements, CreatedThreadRunsItsEntryWithArgumentAndStack) {
    zrvtest::in_own_process([&] {
        zrv::GameEntry game;
        game.display_name = "Test";
        game.game_id = "sfs.test";
        zrv::register_game(game);
        zrv::connect_os_layer();
        zrv::start_game("sfs.test", "");
        // Ties guest address 0x80001000 to the host function, so it must be done before a thread
        // with that entry is started.
        zrv::overlays::add_loaded_function(int32_t(0x80001000), thread_entry);
        guestos::set_game_thread_flag();

        const uint32_t t = 0x80120000;
        // The registers hold the thread record, id 7, entry and argument; the stack words hold the
        // stack address and priority 20.
        GuestCall(rdram()).args({t, 7, 0x80001000, 0x80654321}, {0x80380000, 20}).call(osCreateThread_zrv);
        EXPECT_EQ(GuestCall(rdram()).args({t}).call(osGetThreadPri_zrv).r2, 20u);
        GuestCall(rdram()).args({t}).call(osStartThread_zrv);
        // Polls for about two seconds at least before giving up.
        for (int i = 0; i < 2000 && !g_ran; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ASSERT_TRUE(g_ran);
        // Bit 31 of the argument is set, so a zero-extended value would fail here.
        EXPECT_EQ(g_seen_arg.load(), 0xFFFFFFFF80654321ull);
        EXPECT_EQ(uint32_t(g_seen_sp.load()), zrv::mem_wu(rdram(), t + guestos::thread_field::stack));
        EXPECT_TRUE(guestos::stop_guest_threads(1000));
    });
}

TEST_F(OsReplacements, TheGamesTableBindsEveryLibraryFunction) {
    auto table = zrv::os_replacements();
    // An exact count: adding or removing a table entry means changing it too.
    EXPECT_EQ(table.size(), 51u);  // the main section's entries without guest code
    auto at = [&](uint32_t address) -> zrv_func_t* {
        for (const auto& r : table) {
            if (r.guest_address == address) return r.func;
        }
        // An address not in the table gives null, which then fails the comparison below.
        return nullptr;
    };
    EXPECT_EQ(at(0x80095CD0), osPiStartDma_zrv);
    EXPECT_EQ(at(0x80095F84), osContGetReadData_zrv);
    EXPECT_EQ(at(0x8009E2B0), osDestroyThread_zrv);
}

bool one_controller(int controller, uint16_t* buttons, float* x, float* y) {
    // The outputs stay unwritten for other ports.
    if (controller != 0) return false;
    *buttons = 0x8001;
    *x = 1.0f;
    *y = -1.0f;
    return true;
}
guestos::input::ConnectedDeviceInfo first_port_only(int controller) {
    return {controller == 0 ? 1u : 0u, 0};
}

TEST_F(OsReplacements, ControllersThroughTheConvention) {
    guestos::input::callbacks_t cb;
    cb.get_input = one_controller;
    cb.get_connected_device_info = first_port_only;
    guestos::input::set_callbacks(cb);

    const uint32_t pattern = 0x80130000, status = 0x80130010, pads = 0x80130040;
    EXPECT_EQ(GuestCall(rdram()).args({kQueue, pattern, status}).call(osContInit_zrv).r2, 0u);
    // A bit mask with bit 0 for the first port.
    EXPECT_EQ(zrv::mem_bu(rdram(), pattern), 1u);  // controller 1 only
    EXPECT_EQ(zrv::mem_hu(rdram(), status + guestos::cont_status_field::type), guestos::kContTypeStandard);

    // Four pads of six bytes. The fill shows which bytes the read writes.
    for (uint32_t k = 0; k < 24; ++k) zrv::mem_bu(rdram(), pads + k) = 0xEE;
    GuestCall(rdram()).args({pads}).call(osContGetReadData_zrv);
    EXPECT_EQ(zrv::mem_hu(rdram(), pads), 0x8001u);
    int8_t x = 0, y = 0;
    // The expected stick values come from the layer's own conversion, so no particular range is
    // fixed here.
    guestos::get_analog_stick(1.0f, -1.0f, &x, &y);
    EXPECT_EQ(zrv::mem_b(rdram(), pads + 2), x);
    EXPECT_EQ(zrv::mem_b(rdram(), pads + 3), y);
    EXPECT_EQ(zrv::mem_bu(rdram(), pads + 4), 0u);
    for (uint32_t k = 6; k < 24; ++k) EXPECT_EQ(zrv::mem_bu(rdram(), pads + k), 0xEEu) << k;  // left as they were
    // The callbacks are global and would otherwise still be set for later tests.
    guestos::input::set_callbacks({});
}

TEST_F(OsReplacements, VideoAndAudioResults) {
    // Dropping the 0x80000000 segment base leaves the physical address.
    EXPECT_EQ(GuestCall(rdram()).args({0x80123456}).call(osVirtualToPhysical_zrv).r2, 0x00123456u);
    EXPECT_EQ(GuestCall(rdram()).args({44100}).call(osAiSetFrequency_zrv).r2, 44100u);
    EXPECT_EQ(GuestCall(rdram()).call(osAiGetLength_zrv).r2 >> 32, 0u);
    GuestCall(rdram()).args({0x80700000}).call(osViSwapBuffer_zrv);
}

TEST(OsReplacementsDeath, RawDmaIsAStub) {
    // The statement ends its process, so googletest runs it in a child and matches the text as a
    // regular expression against its stderr.
    EXPECT_EXIT(
        {
            zrv_context ctx{};
            osPiRawStartDma_zrv(nullptr, &ctx);
        },
        testing::ExitedWithCode(1),
        "Stub `osPiRawStartDma_zrv` function called!\nMost games do not call this function directly, which means the "
        "libultra function\nthat uses this function was not properly named.\n\n\nExiting with exit status '1'. "
        "Function osPiRawStartDma_zrv");
}

}  // namespace
