// Boot and the game's initialisation against fakes of the OS calls and the
// game functions they call: the threads with their records, stacks and
// priorities, the queues, the event wiring, the controller retries, the
// video mode, the timer delay, the start values of the globals and the
// order of the start-up calls.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <vector>

#include "call.h"
#include "fakes.h"
#include "game_memory.h"
#include "hook_fakes.h"
#include "recompiled/funcs.h"

using namespace kit;

// Runs the start-up chain one function at a time: func_80080B1C starts the idle thread,
// func_80080B74 the main thread, and func_80080BF0 sets up the system and ends in the main loop
// func_80013EB8, which is a fake here. The fakes record calls in one shared trace, and os_calls
// cuts that trace down to the arguments worth comparing. The Boot fixture first fills the guest
// memory words that the code reads, then a test calls a function and compares trace and memory
// with literal guest addresses. Tests that loop over cases and count calls reset the trace on each
// pass, because the counts cover the whole trace.
ZRV_FAKE(osInitialize_zrv)
ZRV_FAKE(osCreateThread_zrv)
ZRV_FAKE(osStartThread_zrv)
ZRV_FAKE(osCreatePiManager_zrv)
ZRV_FAKE(osCreateMesgQueue_zrv)
ZRV_FAKE(osSetEventMesg_zrv)
ZRV_FAKE(osViSetEvent_zrv)
ZRV_FAKE(osCreateViManager_zrv)
ZRV_FAKE(osViSetMode_zrv)
ZRV_FAKE(osViSetSpecialFeatures_zrv)
ZRV_FAKE(osContInit_zrv)
ZRV_FAKE(osViSwapBuffer_zrv)
ZRV_FAKE(func_80093DF0)
ZRV_FAKE(func_800832E8)
ZRV_FAKE(func_80005BB0)
ZRV_FAKE(func_8008140C)
ZRV_FAKE(func_80080330)
ZRV_FAKE(func_80082CA4)
ZRV_FAKE(func_80004FA0)
ZRV_FAKE(func_80013EB8)

namespace {

// Arguments that count per call: register count, stack words.
const std::map<std::string, std::pair<int, int>> kArgCounts = {
    {"osCreateThread_zrv", {4, 2}}, {"osStartThread_zrv", {1, 0}},   {"osCreatePiManager_zrv", {4, 0}},
    {"osCreateMesgQueue_zrv", {3, 0}}, {"osSetEventMesg_zrv", {3, 0}}, {"osViSetEvent_zrv", {3, 0}},
};

// One recorded call reduced to its name and meaningful arguments, so that a whole sequence can be
// compared with a literal list.
struct Call {
    std::string name;
    std::vector<uint32_t> args;
    bool operator==(const Call&) const = default;
};

// Lets GoogleTest show the calls in hex when two lists differ; the expected values are mostly
// guest addresses.
std::ostream& operator<<(std::ostream& os, const Call& c) {
    os << c.name << "(";
    for (uint32_t a : c.args) {
        os << std::hex << "0x" << a << " ";
    }
    return os << ")";
}

// The thread, queue and event calls of the trace, with their arguments.
std::vector<Call> os_calls() {
    std::vector<Call> out;
    for (const FakeCall& c : fakes().calls) {
        auto k = kArgCounts.find(c.name);
        // Calls without an entry in kArgCounts drop out here. Their order is checked separately
        // through names_without.
        if (k == kArgCounts.end()) {
            continue;
        }
        Call call{c.name, {}};
        // Registers beyond the counted ones may hold leftovers of earlier code, so they must not
        // enter the comparison.
        for (int i = 0; i < k->second.first; ++i) {
            call.args.push_back(c.a[i]);
        }
        for (int i = 0; i < k->second.second; ++i) {
            call.args.push_back(c.stack[i]);
        }
        out.push_back(call);
    }
    return out;
}

// Builds the expected thread creation. The fixed 0 is the thread's argument, which is the same for
// the threads created here. The stack value is the upper end, since stacks grow down: the idle
// thread's 0x802AA3F0 is also where the main thread's record begins.
Call thread(uint32_t t, uint32_t id, uint32_t entry, uint32_t stack, uint32_t priority) {
    return {"osCreateThread_zrv", {t, id, entry, 0, stack, priority}};
}
Call start(uint32_t t) {
    return {"osStartThread_zrv", {t}};
}
Call queue(uint32_t q, uint32_t buffer, uint32_t count) {
    return {"osCreateMesgQueue_zrv", {q, buffer, count}};
}
Call event(uint32_t e, uint32_t q, uint32_t message) {
    return {"osSetEventMesg_zrv", {e, q, message}};
}

// Gives each test fresh guest memory and a trace without earlier calls. A test that needs other
// start conditions overwrites the words after SetUp and before the call.
class Boot : public testing::Test {
protected:
    void SetUp() override {
        fakes().reset();
        // The counter rate is a 64-bit value with its high word first; here it is 62500000 with a
        // high word of 0.
        m.w(0x800F7D50) = 0;
        m.w(0x800F7D54) = 62500000;
        // With 1 in this word the video mode record at 0x800F7D60 is chosen; other values tried
        // below give the one at 0x800F81C0.
        m.w(0x80000300) = 1;
        // This halfword becomes the argument of func_80013EB8.
        m.h(0x800CA6AA) = 7;
        // Controllers: port 0 connected, the rest absent.
        fakes().on("osContInit_zrv", [this](uint8_t*, zrv_context*) { write_status({0, 8, 8, 8}); });
    }
    void write_status(std::array<uint8_t, 4> errors) {
        for (uint32_t p = 0; p < 4; ++p) {
            // A status record takes four bytes and the error is its last one, so port 2 is written
            // at 0x802AECDB. The base is the address that osContInit_zrv receives as its third
            // argument.
            m.bu(0x802AECD0 + 4 * p + 3) = errors[p];
        }
    }
    size_t count(const std::string& name) const { return fakes().calls_of(name).size(); }
    // Returns the trace in order without the named calls, so the remaining order can be checked
    // without repeating calls already compared in full.
    std::vector<std::string> names_without(std::initializer_list<std::string> drop) const {
        std::vector<std::string> out;
        for (const std::string& n : fakes().names()) {
            if (std::find(drop.begin(), drop.end(), n) == drop.end()) {
                out.push_back(n);
            }
        }
        return out;
    }

    // The memory must be declared before the caller, because members are built in this order and
    // the caller is built from the memory.
    GameMemory m;
    Caller c{m};
};

TEST_F(Boot, BootStartsTheIdleThreadAndReturns) {
    c.call(func_80080B1C);
    EXPECT_EQ(fakes().names(),
              (std::vector<std::string>{"osInitialize_zrv", "osCreateThread_zrv", "osStartThread_zrv"}));
    EXPECT_EQ(os_calls(), (std::vector<Call>{thread(0x802578C0, 1, 0x80080B74, 0x802AA3F0, 0), start(0x802578C0)}));
}

TEST_F(Boot, IdleThreadStartsTheMainThreadThenStopsForGood) {
    // 0x1234 is the idle thread's own argument. The main thread is still expected to get 0, so it
    // must not be passed on.
    c.prepare({0x1234});
    // This function does not return, so the test leaves it through the GuestExit exception; the
    // last name in the trace shows that it got as far as pause_self.
    EXPECT_THROW(func_80080B74(m.rdram(), &c.ctx()), GuestExit);
    // The message buffer at 0x802AB1A0 holds 500 words, or 0x7D0 bytes, and so ends exactly at the
    // queue at 0x802AB970. The same 0x802AB1A0 is the upper end of the main thread's stack, which
    // grows away from the buffer.
    EXPECT_EQ(os_calls(), (std::vector<Call>{{"osCreatePiManager_zrv", {150, 0x802AB970, 0x802AB1A0, 500}},
                                             thread(0x802AA3F0, 2, 0x80080BF0, 0x802AB1A0, 10),
                                             start(0x802AA3F0)}));
    EXPECT_EQ(fakes().names().back(), "pause_self");
}

TEST_F(Boot, MainThreadWiresThreadsQueuesAndEvents) {
    c.call(func_80080BF0);
    // The list is compared in order. The numbers wired to the queue at 0x80169CF8 must agree with
    // the scheduler thread's dispatch: 1 for the signal processor done, 2 for the display
    // processor done, 3 for the retrace and 5 for the reset. Message 4 has no event here, because
    // the scheduler's submit function posts it itself.
    const std::vector<Call> expect = {
        queue(0x802AD500, 0x802AD518, 1),
        thread(0x802AC750, 3, 0x800830B0, 0x802AD500, 50),
        start(0x802AC750),
        queue(0x80169E60, 0x80169ED0, 10),
        event(5, 0x80169E60, 0),
        queue(0x80169F00, 0x80169F20, 10),
        event(5, 0x80169F00, 0),
        queue(0x80169CF8, 0x80169D68, 40),
        event(14, 0x80169CF8, 5),
        event(4, 0x80169CF8, 1),
        event(9, 0x80169CF8, 2),
        {"osViSetEvent_zrv", {0x80169CF8, 3, 1}},
        queue(0x80169F50, 0x80169F70, 10),
        thread(0x802AB988, 4, 0x800814DC, 0x802AC738, 90),
        start(0x802AB988),
        thread(0x802AD970, 7, 0x80083CA4, 0x802AE320, 70),
        start(0x802AD970),
        thread(0x802AE320, 8, 0x80083BE0, 0x802AECD0, 85),
        start(0x802AE320),
    };
    EXPECT_EQ(os_calls(), expect);
    EXPECT_EQ(count("osContInit_zrv"), 1u);
    const FakeCall init = fakes().calls_of("osContInit_zrv")[0];
    EXPECT_EQ(init.a[0], 0x80169E60u);
    EXPECT_EQ(init.a[1], 0x802AECF8u);
    EXPECT_EQ(init.a[2], 0x802AECD0u);

    // The order of everything else, the trace point first.
    EXPECT_EQ(names_without({"osCreateThread_zrv", "osStartThread_zrv", "osCreateMesgQueue_zrv",
                             "osSetEventMesg_zrv", "osViSetEvent_zrv"}),
              (std::vector<std::string>{"trace:main thread", "trace:game init", "osCreateViManager_zrv",
                                        "osViSetMode_zrv", "osViSetSpecialFeatures_zrv", "func_80093DF0",
                                        "osContInit_zrv", "func_800832E8", "func_80005BB0", "func_80005BB0",
                                        "osViSwapBuffer_zrv", "func_8008140C", "func_80093DF0", "func_80093DF0",
                                        "func_80080330", "func_80082CA4", "func_80004FA0", "func_80013EB8"}));
    // The argument goes to 0 after func_8008140C, which waits until the first framebuffer is on
    // display, and back to 1 in the very next call.
    const auto blank = fakes().calls_of("func_80093DF0");
    EXPECT_EQ(blank[0].a[0], 1u);
    EXPECT_EQ(blank[1].a[0], 0u);
    EXPECT_EQ(blank[2].a[0], 1u);
    EXPECT_EQ(fakes().calls_of("osCreateViManager_zrv")[0].a[0], 0xFEu);
    EXPECT_EQ(fakes().calls_of("osViSetSpecialFeatures_zrv")[0].a[0], 2u);
    const auto clears = fakes().calls_of("func_80005BB0");
    EXPECT_EQ(clears[0].a[0], 0x80396540u);
    // 0x9600 words of four bytes are 0x25800 bytes, exactly the distance between the two
    // framebuffers at 0x80396540 and 0x803BBD40.
    EXPECT_EQ(clears[0].a[1], 0x9600u);
    EXPECT_EQ(clears[1].a[0], 0x803BBD40u);
    EXPECT_EQ(clears[1].a[1], 0x9600u);
    EXPECT_EQ(fakes().calls_of("osViSwapBuffer_zrv")[0].a[0], 0x80396540u);
}

TEST_F(Boot, MainLoopGetsTheHalfwordSignExtended) {
    // The values sit on both sides of the sign change: 0x7FFF stays positive, while 0x8000 must
    // arrive as -32768 with the upper register bits set.
    for (uint16_t v : {uint16_t(0x0007), uint16_t(0x7FFF), uint16_t(0x8000), uint16_t(0xFFFF)}) {
        fakes().reset();
        m.hu(0x800CA6AA) = v;
        // No case expects 0, so a main loop that was never reached fails the comparison too.
        gpr seen = 0;
        fakes().on("func_80013EB8", [&seen](uint8_t*, zrv_context* ctx) { seen = ctx->r4; });
        c.call(func_80080BF0);
        EXPECT_EQ(seen, gpr(int64_t(int16_t(v)))) << v;
    }
}

TEST_F(Boot, ControllerInitialisationRetriesWhileAPortReportsError4) {
    struct Case {
        std::vector<std::array<uint8_t, 4>> errors;  // per call
        size_t calls;
    };
    // A 4 on any port causes another try, while an 8 does not, even on all four ports. The last
    // case offers a good status on a fourth call, so a count of 3 proves that the limit ended the
    // tries.
    const Case cases[] = {
        {{{0, 8, 8, 8}}, 1},
        {{{8, 8, 8, 8}}, 1},
        {{{4, 0, 8, 8}, {0, 0, 8, 8}}, 2},
        {{{0, 0, 0, 4}, {8, 4, 8, 8}, {0, 8, 8, 8}}, 3},
        {{{4, 4, 4, 4}, {4, 4, 4, 4}, {4, 4, 4, 4}, {0, 0, 0, 0}}, 3},  // at most three tries
    };
    for (const Case& k : cases) {
        fakes().reset();
        size_t n = 0;
        // Calls beyond the listed statuses get the last one again, which keeps the index in range
        // if the code tries too often.
        fakes().on("osContInit_zrv", [&](uint8_t*, zrv_context*) { write_status(k.errors[std::min(n++, k.errors.size() - 1)]); });
        c.call(func_80080C74);
        EXPECT_EQ(count("osContInit_zrv"), k.calls) << "first status " << int(k.errors[0][0]);
    }
}

TEST_F(Boot, VideoModeRecordByTheWordAt0x80000300) {
    // Just the value 1 selects the first record. 0xFFFFFFFF is there to show that out-of-range
    // words fall to the second one as well.
    const std::pair<uint32_t, uint32_t> cases[] = {{1, 0x800F7D60}, {0, 0x800F81C0}, {2, 0x800F81C0}, {0xFFFFFFFF, 0x800F81C0}};
    for (auto [tv, mode] : cases) {
        fakes().reset();
        m.w(0x80000300) = tv;
        c.call(func_80080C74);
        EXPECT_EQ(fakes().calls_of("osViSetMode_zrv")[0].a[0], mode) << tv;
    }
}

TEST_F(Boot, ControllerDelayIs13666MicrosecondsInCounterTicks) {
    struct Case {
        uint64_t rate, ticks;
    };
    // The expected ticks are rate * 13666 / 1000000, rounded down: 46875000 gives 640593.75 and so
    // 640593. The larger rates fail if the high word of the rate or of the product is lost.
    const Case cases[] = {
        {62500000, 854125},
        {46875000, 640593},                          // truncated
        {0x100000000ull, 58695023},                  // a rate over 32 bits
        {0x0000123456789ABCull, 273538633367ull},    // a 64-bit product
    };
    for (const Case& k : cases) {
        m.w(0x800F7D50) = uint32_t(k.rate >> 32);
        m.w(0x800F7D54) = uint32_t(k.rate);
        c.call(func_80080C74);
        // The first check follows the formula and the second a literal, so a mistake in the
        // formula itself would also show.
        EXPECT_EQ((uint64_t(m.w(0x802AED98)) << 32) | m.w(0x802AED9C), k.rate * 13666 / 1000000) << k.rate;
        EXPECT_EQ((uint64_t(m.w(0x802AED98)) << 32) | m.w(0x802AED9C), k.ticks) << k.rate;
    }
    EXPECT_EQ(m.w(0x802AED28), 60u);
}

TEST_F(Boot, GameInitialisationGivesTheGlobalsTheirStartValues) {
    // Junk where the initialisation writes.
    for (uint32_t a = 0x80169A80; a < 0x8016A040; a += 4) {
        // With junk in place, a value checked below must have been written by the call, even where
        // it is 0, and words that should stay untouched can be recognised.
        m.w(a) = 0xA5A5A5A5;
    }
    m.w(0x800F96B0) = 0x3E4CCCCD;  // 0.2f
    // These words lie outside the junk range and must become 0, so they need a nonzero value
    // beforehand.
    m.hu(0x8014C3E4) = 0x1234;
    m.w(0x80169990) = 9;
    m.w(0x80169988) = 9;
    // Starting from junk, these also fail if the fake is never called. They capture memory at the
    // moment of the call, which a check after the return could not do.
    uint32_t swapped_at_swap = 0xA5A5A5A5;
    uint32_t first_free_at_clear = 0xA5A5A5A5;
    fakes().on("osViSwapBuffer_zrv", [&](uint8_t*, zrv_context*) { swapped_at_swap = m.w(0x80169BF0); });
    fakes().on("func_80005BB0", [&](uint8_t*, zrv_context*) { first_free_at_clear = m.w(0x80169C14); });
    c.call(func_80080C74);

    // The first two tables are equal. The third differs from them at indexes 2, 3, 4 and 7; index
    // 2, for example, holds 0x10 in the first two and 8 in the third.
    const uint16_t remap[16] = {4, 8, 0x10, 0x80, 8, 0x20, 0x40, 4, 0x100, 0, 0, 0x800, 0x1000, 0x2000, 0x4000, 0x8000};
    const uint16_t third[16] = {4, 8, 8, 4, 0x10, 0x20, 0x40, 0x80, 0x100, 0, 0, 0x800, 0x1000, 0x2000, 0x4000, 0x8000};
    for (uint32_t i = 0; i < 16; ++i) {
        EXPECT_EQ(m.hu(0x80169FD8 + 2 * i), remap[i]) << i;
        EXPECT_EQ(m.hu(0x80169FB0 + 2 * i), remap[i]) << i;
        EXPECT_EQ(m.hu(0x8016A000 + 2 * i), third[i]) << i;
    }
    // GfxBuffer records: display list, work heap, free flag.
    EXPECT_EQ(m.w(0x80169C28), 0x801B3D20u);
    EXPECT_EQ(m.w(0x80169C2C), 0x801D7D28u);
    EXPECT_EQ(m.w(0x80169C34), 0u);
    EXPECT_EQ(m.w(0x80169C3C), 0x801C5D20u);
    EXPECT_EQ(m.w(0x80169C40), 0x80217928u);
    EXPECT_EQ(m.w(0x80169C48), 1u);
    EXPECT_EQ(m.w(0x80169C50), 0xA5A5A5A5u) << "no third record";
    // Framebuffer slots: the first one in use (shown), the second free.
    EXPECT_EQ(m.w(0x80169C10), 0x80396540u);
    EXPECT_EQ(m.w(0x80169C14), 0u);
    EXPECT_EQ(m.w(0x80169C18), 0x803BBD40u);
    EXPECT_EQ(m.w(0x80169C1C), 1u);
    EXPECT_EQ(first_free_at_clear, 0u);
    // Scheduler slots.
    EXPECT_EQ(m.w(0x80169A80), 0u);
    // Slots hold an index, and 0 is a valid one, so empty is -1. The shown slot at 0x80169BFC is
    // empty too: framebuffer 0 has been handed over, but no retrace has yet found it on display.
    for (uint32_t a : {0x80169B40u, 0x80169BCCu, 0x80169BD4u, 0x80169BDCu, 0x80169BE4u, 0x80169BFCu}) {
        EXPECT_EQ(int32_t(m.w(a)), -1) << std::hex << a;
    }
    // The index of the swapped framebuffer must already be stored when osViSwapBuffer_zrv is
    // called, not just by the time the function returns.
    EXPECT_EQ(swapped_at_swap, 0u);
    EXPECT_EQ(m.w(0x80169BF0), 0u);
    // Sticks.
    EXPECT_EQ(m.w(0x802AED10), 0x3E4CCCCDu);
    EXPECT_EQ(m.w(0x802AED14), 0x3E4CCCCDu);
    for (uint32_t a = 0x802AED18; a <= 0x802AED24; a += 4) {
        // 0x3F000000 is 0.5f, expected in four consecutive words. The two words before them take
        // the value read from 0x800F96B0.
        EXPECT_EQ(m.w(a), 0x3F000000u) << std::hex << a;
    }
    EXPECT_EQ(m.hu(0x8014C3E4), 0u);
    EXPECT_EQ(m.w(0x80169990), 0u);
    EXPECT_EQ(m.w(0x80169988), 0u);
    EXPECT_EQ(m.hu(0x80257648), 0x41u);
    EXPECT_EQ(m.hu(0x80257652), 0x73u);
}

}  // namespace
