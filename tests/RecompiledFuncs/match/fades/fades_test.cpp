// Fades and palette animation: the white fade-in's colour sequence, the
// palette fade and palette-script processes with the colours they queue,
// the choice of slots, the brightness and flicker processes, the fade
// sequences and the script starters.
#include <gtest/gtest.h>

#include "call.h"
#include "fakes.h"
#include "records.h"
#include "recompiled/funcs.h"

using namespace kit;

// Runs the fade and palette routines with sleeping, process creation and the update queue faked,
// and compares the colours they produce step by step. Starters are checked by the parameters they
// write into the new process's block; process routines are then run directly on such a block,
// since kBlock is both the first block handed out and the current process. A process routine ends
// by throwing GuestExit, from either func_8005A69C or pause_self. The sequence tests turn the call
// log into short text traces and compare those.
ZRV_FAKE_SLEEP(func_8005A88C)
ZRV_FAKE_NORETURN(func_8005A69C)
ZRV_FAKE(func_80002914)
ZRV_FAKE(func_80093DF0)

[[noreturn]] void pause_self(uint8_t*) {
    kit::fakes().calls.push_back(kit::FakeCall{"pause_self", {0, 0, 0, 0}, {0, 0}});
    throw kit::GuestExit{"pause_self", 0};
}

namespace {

constexpr uint32_t kBlock = 0x80380000;  // the block every process start returns
constexpr uint32_t kFadeColour = 0x8025772A;
// Both lists are global because the extern "C" fakes cannot reach the fixture; SetUp empties them.
std::vector<std::vector<uint16_t>> g_queued;  // colours handed to the update queue
std::vector<uint16_t> g_colour_at_sleep;

}  // namespace

// Each start returns the next block from kBlock on.
extern "C" void func_8005A380(uint8_t* rdram, zrv_context* ctx) {
    fakes().enter("func_8005A380", rdram, ctx);
    // enter has already logged this call, so the count less one is its index: the first start gets
    // kBlock, the second kBlock + 0x450.
    const uint32_t n = uint32_t(fakes().calls_of("func_8005A380").size()) - 1;
    fakes().leave("func_8005A380", ctx);
    // Set after leave, so that this block is the result the caller sees.
    ctx->r2 = sx(kBlock + n * 0x450);
}

// Reads the palette it is handed as the queue does (the colour count in the
// low half of word 0, the colours from +4) and keeps the count and the
// first 4 colours.
extern "C" void func_80002EA8(uint8_t* rdram, zrv_context* ctx) {
    fakes().enter("func_80002EA8", rdram, ctx);
    // The count is the low halfword of a big-endian word, hence +2.
    std::vector<uint16_t> colours{zrv::mem_hu(rdram, uint32_t(ctx->r5) + 2)};
    for (uint32_t i = 0; i < 4; ++i) {
        colours.push_back(zrv::mem_hu(rdram, uint32_t(ctx->r5) + 4 + 2 * i));
    }
    g_queued.push_back(colours);
    fakes().leave("func_80002EA8", ctx);
}

namespace {

class Fades : public testing::Test {
protected:
    void SetUp() override {
        fakes().reset();
        g_queued.clear();
        g_colour_at_sleep.clear();
        // The current process is the first block handed out, so a routine run after its starter
        // finds the parameters that the starter stored.
        m.w(addr::kProcessCurrent) = kBlock;
        fakes().on("func_8005A88C", [](uint8_t* rdram, zrv_context*) {
            g_colour_at_sleep.push_back(zrv::mem_hu(rdram, kFadeColour));
        });
    }
    // Runs a process routine to its end.
    void run_process(zrv_func_t* f) {
        c.prepare();
        // A process routine must not return; coming back normally fails the test.
        EXPECT_THROW(f(m.rdram(), &c.ctx()), GuestExit);
    }
    void halfwords(uint32_t a, std::initializer_list<uint16_t> values) {
        for (uint16_t v : values) {
            m.hu(a) = v;
            a += 2;
        }
    }
    GameMemory m;
    Caller c{m};
};

// Packs 5 bits a channel with the flag in bit 0: rgb(2, 2, 2, 0) is 0x1000 + 0x80 + 4 = 0x1084.
// Nothing is masked, so channels must stay within 0 to 31.
uint16_t rgb(uint32_t r, uint32_t g, uint32_t b, uint32_t flag) {
    return uint16_t(r << 11 | g << 6 | b << 1 | flag);
}

TEST_F(Fades, FadeInColourWhiteThenGreysThenZero) {
    m.hu(kFadeColour) = 0x1234;
    run_process(func_80001FC0);
    std::vector<uint16_t> expect = {0x7FFF};
    // level is unsigned: after 1 it wraps to 65535, and the upper bound is what ends the loop.
    // That leaves the 15 odd levels from 29 down to 1.
    for (uint16_t level = 29; level >= 1 && level <= 29; level -= 2) {
        // 0x421 has bits 0, 5 and 10 set, so the product repeats the level in three 5-bit fields:
        // 29 gives 0x77BD.
        expect.push_back(uint16_t(level * 0x421));
    }
    EXPECT_EQ(g_colour_at_sleep, expect);
    // White and 15 greys, one tick each.
    EXPECT_EQ(fakes().ticks, 16u);
    EXPECT_EQ(m.hu(kFadeColour), 0u);
    EXPECT_EQ(fakes().names().back(), "func_8005A69C");
}

TEST_F(Fades, PaletteFadeMovesChannelsAndClamps) {
    constexpr uint32_t kPalette = 0x80390000, kList = 0x80391000;
    // The palette says 16 colours but four are filled in, as many as the queue's fake keeps. They
    // cover a channel at 0, a channel at 31 and both values of the flag.
    halfwords(kPalette, {0, 16, rgb(0, 10, 31, 1), rgb(30, 1, 5, 0), rgb(31, 31, 31, 1), 0});
    // One step of +2 and one of -12, then the end mark 0xFFFF.
    halfwords(kList, {2, uint16_t(-12), 0xFFFF});
    m.w(0x8015D9F8 + 7 * 8) = kPalette;
    // Slot, frames per step and value by their low 16 bits, in words.
    c.call(func_80001DA0, {0x10007, 0x20003, 0x30055, kList});
    auto start = fakes().calls_of("func_8005A380").at(0);
    EXPECT_EQ(start.a[0], 281u);
    EXPECT_EQ(start.a[1], 0x80001DF4u);
    EXPECT_EQ(m.w(kBlock + 0x41C), 7u);
    EXPECT_EQ(m.w(kBlock + 0x418), 3u);
    EXPECT_EQ(m.w(kBlock + 0x440), 0x55u);
    EXPECT_EQ(m.w(kBlock + 0x444), kList);

    // Clears the log but not memory, so the process runs on the slot, frame count and list that
    // the starter just stored.
    fakes().reset();
    run_process(func_80001DF4);
    ASSERT_EQ(g_queued.size(), 2u);
    // 10 becomes 12, 30 stops at 31 instead of 32, and the flag bit is left as it was.
    EXPECT_EQ(g_queued[0], (std::vector<uint16_t>{16, rgb(2, 12, 31, 1), rgb(31, 3, 7, 0), rgb(31, 31, 31, 1), rgb(2, 2, 2, 0)}));
    // The second step starts again from the stored palette, not from the first result: red 30 - 12
    // gives 18, where 31 - 12 would give 19. Values below 0 stop at 0.
    EXPECT_EQ(g_queued[1], (std::vector<uint16_t>{16, rgb(0, 0, 19, 1), rgb(18, 0, 0, 0), rgb(19, 19, 19, 1), 0}));
    for (const FakeCall& q : fakes().calls_of("func_80002EA8")) {
        EXPECT_EQ(q.a[0], 7u);
    }
    // Two steps of 3 frames each.
    EXPECT_EQ(fakes().ticks, 6u);
    // The list pointer ends on the end mark, two halfwords further on.
    EXPECT_EQ(m.w(kBlock + 0x444), kList + 4);
}

TEST_F(Fades, PaletteProcessesForSlotsInUseButTheExceptions) {
    const uint32_t a = 0x80390000, b = 0x80390200, d = 0x80390400;
    // Table entries are 8 bytes, the palette's address first and the use count at +4.
    auto slot = [&](uint32_t i, uint32_t palette, uint16_t uses) {
        m.w(0x8015D9F8 + 8 * i) = palette;
        m.hu(0x8015D9F8 + 8 * i + 4) = uses;
    };
    slot(0, a, 1);
    // A palette with a use count of 0 gets no process, even though its address is set.
    slot(1, 0x80390600, 0);
    slot(2, b, 3);
    // Slot 93 is the last in the table, so the search must include it.
    slot(93, d, 1);
    // The exceptions are palette addresses, not slot numbers, and a zero word ends them. This one
    // takes out slot 2, leaving 0 and 93.
    m.w(0x80392000) = b;
    m.w(0x80392004) = 0;
    c.call(func_80002498, {0x80392000, 0x80393000});
    EXPECT_EQ(fakes().calls_of("func_8005A380").size(), 2u);
    EXPECT_EQ(m.w(kBlock + 0x41C), 0u);
    EXPECT_EQ(m.w(kBlock + 0x418), a);
    EXPECT_EQ(m.w(kBlock + 0x450 + 0x41C), 93u);
    EXPECT_EQ(m.w(kBlock + 0x450 + 0x418), d);
    EXPECT_EQ(m.w(kBlock + 0x450 + 0x444), 0x80393000u);
    EXPECT_EQ(fakes().calls_of("func_8005A380").at(0).a[0], 257u);
    EXPECT_EQ(fakes().calls_of("func_8005A380").at(0).a[1], 0x80002578u);

    fakes().reset();
    // A null list means no exceptions, so slot 2 gets its process as well.
    c.call(func_80002498, {0, 0x80393000});
    EXPECT_EQ(fakes().calls_of("func_8005A380").size(), 3u);
}

TEST_F(Fades, PaletteScriptScalesEachFrameAndEndsAFrameLater) {
    constexpr uint32_t kPalette = 0x80390000, kScript = 0x80391000;
    halfwords(kPalette, {0, 2, rgb(10, 20, 31, 1), rgb(1, 2, 3, 0), 0, 0});
    // 0x100 would be full strength: 0x80 halves and 0x200 doubles.
    halfwords(kScript, {0x80, 0x200, 0xFFFF});
    m.w(kBlock + 0x418) = kPalette;
    m.w(kBlock + 0x41C) = 12;
    m.w(kBlock + 0x444) = kScript;
    run_process(func_80002578);
    ASSERT_EQ(g_queued.size(), 2u);
    // Fractions are dropped: 31 becomes 15 and 1 becomes 0.
    EXPECT_EQ(g_queued[0], (std::vector<uint16_t>{2, rgb(5, 10, 15, 1), rgb(0, 1, 1, 0), 0, 0}));
    // Scaled from the stored palette again: 10 becomes 20, not twice the earlier 5, and 20 doubled
    // to 40 stops at 31.
    EXPECT_EQ(g_queued[1], (std::vector<uint16_t>{2, rgb(20, 31, 31, 1), rgb(2, 4, 6, 0), 0, 0}));
    // One tick for each of the two factors and one more before the process ends.
    EXPECT_EQ(fakes().ticks, 3u);
}

// Slots run from 0 to 93; a fade for any other slot stops for good before it
// queues anything.
TEST_F(Fades, FadeOfASlotPastTheTableStops) {
    // 94 is the first number past the table and 0xFFFF the largest 16-bit one.
    for (uint32_t slot : {94u, 0xFFFFu}) {
        fakes().reset();
        g_queued.clear();
        m.w(kBlock + 0x41C) = slot;
        run_process(func_80001DF4);
        // The whole log is compared, so the routine must stop before any sleep as well.
        EXPECT_EQ(fakes().names(), (std::vector<std::string>{"pause_self"})) << slot;
        EXPECT_TRUE(g_queued.empty());
    }
}

TEST_F(Fades, BrightnessFallsByTheStep) {
    m.hu(kFadeColour) = 0x7FFF;
    m.w(kBlock + 0x41C) = 0x4000;
    // Made-up results, so that the colours seen below can have come only from the scaling call and
    // not from arithmetic in the routine.
    fakes().script("func_80002914", {0x6000, 0x4000, 0x2000});
    std::vector<uint32_t> published;
    // Takes the place of the fixture's hook on the same callee, which is why it has to record the
    // fade colour itself.
    fakes().on("func_8005A88C", [&](uint8_t* rdram, zrv_context*) {
        published.push_back(zrv::mem_wu(rdram, 0x8025765C));
        g_colour_at_sleep.push_back(zrv::mem_hu(rdram, kFadeColour));
    });
    run_process(func_80002708);
    EXPECT_EQ(published, (std::vector<uint32_t>{0x6000, 0x4000, 0x2000}));
    EXPECT_EQ(g_colour_at_sleep, (std::vector<uint16_t>{0x6000, 0x4000, 0x2000}));
    auto scale = fakes().calls_of("func_80002914");
    ASSERT_EQ(scale.size(), 3u);
    EXPECT_EQ(scale[0].a[0], 0x7FFFu);
    // The factor starts at 0x10000 and drops by 0x4000 before its first use. The three calls get
    // 0xC000, 0x8000 and 0x4000; at 0 the routine clears both values and ends without scaling.
    EXPECT_EQ(scale[0].a[1], 0xC000u);
    EXPECT_EQ(scale[2].a[1], 0x4000u);
    EXPECT_EQ(m.w(0x8025765C), 0u);
    EXPECT_EQ(m.hu(kFadeColour), 0u);
}

TEST_F(Fades, FlickerScalesByTheListValues) {
    m.hu(kFadeColour) = 0x5555;
    // The values sit at and around the limits: 64 gives 0x8000, 80 and 96 give 0xC000, and 97 and
    // 100 give 0x10000. 0xFFFF ends the list.
    halfwords(0x800A15BC, {100, 64, 80, 96, 97, 0xFFFF});
    run_process(func_800027B0);
    std::vector<uint32_t> factors;
    for (const FakeCall& call : fakes().calls_of("func_80002914")) {
        // Each call scales the colour found at the start, so the flicker does not build up on its
        // own results.
        EXPECT_EQ(call.a[0], 0x5555u);
        factors.push_back(call.a[1]);
    }
    EXPECT_EQ(factors, (std::vector<uint32_t>{0x10000, 0x8000, 0xC000, 0xC000, 0x10000}));
    EXPECT_EQ(fakes().ticks, 5u);
}

// The fade sequences as traces: processes started (palette scripts by
// script and slot), sleeps and the screen shown. Slots 0-2 are in use; the
// game's list at 0x800A172C names the palettes of slots 1 and 2, and the
// list at 0x800A1730 (its tail) that of slot 2.
class Sequences : public Fades {
protected:
    static constexpr uint32_t kCallersList = 0x80392000;
    void SetUp() override {
        // Has to come first, since it resets the fakes and hooks; the slots and lists are laid
        // over that.
        Fades::SetUp();
        m.w(0x8015D9F8) = 0x80390000;
        m.hu(0x8015D9F8 + 4) = 1;
        m.w(0x8015D9F8 + 8) = 0x80390200;
        m.hu(0x8015D9F8 + 12) = 1;
        m.w(0x8015D9F8 + 16) = 0x80390400;
        m.hu(0x8015D9F8 + 20) = 1;
        m.w(0x800A172C) = 0x80390200;
        // Both lists share the zero at 0x800A1734. Starting one word later leaves out slot 1's
        // palette, so a script started with the shorter list also runs on slot 1.
        m.w(0x800A1730) = 0x80390400;
        m.w(0x800A1734) = 0;
        m.w(kCallersList) = 0x80390000;
        m.w(kCallersList + 4) = 0;
        m.hu(kFadeColour) = 0x1CE7;
    }
    // Reads each started process's parameters from its block after the run, so it relies on the
    // routines not overwriting a block once it is handed out.
    std::vector<std::string> trace() {
        std::vector<std::string> out;
        uint32_t block = kBlock;
        char text[64];
        for (const FakeCall& call : fakes().calls) {
            if (call.name == "func_8005A380") {
                // The entry address decides which fields mean something; a start with any other
                // address is shown by address and kind.
                if (call.a[1] == 0x80002578) {
                    snprintf(text, sizeof text, "palette %08X slot %u", m.w(block + 0x444), m.w(block + 0x41C));
                } else if (call.a[1] == 0x80002868) {
                    snprintf(text, sizeof text, "brighten %u %04X", m.w(block + 0x41C), m.w(block + 0x440));
                } else if (call.a[1] == 0x80002708) {
                    snprintf(text, sizeof text, "brightness %u", m.w(block + 0x41C));
                } else {
                    snprintf(text, sizeof text, "process %08X kind %u", call.a[1], call.a[0]);
                }
                // Must move on for every start, whatever its text, to stay in step with the blocks
                // that the func_8005A380 fake returns.
                block += 0x450;
            } else if (call.name == "func_8005A88C") {
                snprintf(text, sizeof text, "sleep %u", call.a[0]);
            } else if (call.name == "func_80093DF0") {
                snprintf(text, sizeof text, "blanking %u", call.a[0]);
            } else {
                snprintf(text, sizeof text, "%s", call.name.c_str());
            }
            out.push_back(text);
        }
        return out;
    }
};

TEST_F(Sequences, FadeInOutAndCrossFades) {
    struct Case { zrv_func_t* f; uint32_t a0; std::vector<std::string> trace; };
    // The palette scripts here run on slot 0 alone because the game's list exempts slots 1 and 2.
    // The 1CE7 in the brighten lines is the fade colour that SetUp put in place.
    const Case cases[] = {
        {func_80001F64, 0, {"palette 800A1728 slot 0", "blanking 0", "palette 800A16C0 slot 0",
                            "process 80001FC0 kind 257", "sleep 3"}},
        {func_80002094, 7, {"brightness 2048", "sleep 5", "palette 800A167C slot 0", "sleep 7"}},
        {func_80002094, 0, {"brightness 2048", "sleep 5", "palette 800A167C slot 0"}},
        {func_800020E0, 4, {"brightness 2048", "palette 800A1598 slot 0", "sleep 4"}},
        {func_80002234, 4, {"brightness 2048", "palette 800A1598 slot 0"}},
        {func_8000210C, 2, {"palette 800A1678 slot 0", "brighten 2048 1CE7", "sleep 5", "palette 800A1690 slot 0",
                            "blanking 0", "sleep 2"}},
        {func_80002184, 2, {"palette 800A1678 slot 0", "sleep 5", "blanking 0", "palette 800A1570 slot 0",
                            "brighten 2048 1CE7", "sleep 2"}},
        {func_80002200, 9, {"sleep 9"}},
        {func_80002200, 0, {}},
    };
    for (const Case& k : cases) {
        SetUp();
        // Memory outlives SetUp, so the 1 from an earlier case is cleared here.
        m.hu(0x8014C3E4) = 0;
        c.call(k.f, {k.a0});
        EXPECT_EQ(trace(), k.trace) << k.trace.size();
        // The halfword at 0x8014C3E4 must become 1 in exactly those sequences that also call
        // func_80093DF0 with 0.
        const bool shows = std::find(k.trace.begin(), k.trace.end(), "blanking 0") != k.trace.end();
        EXPECT_EQ(m.hu(0x8014C3E4), shows ? 1u : 0u);
    }
}

TEST_F(Sequences, ScriptStartersPassTheirScriptAndList) {
    // The caller's list names slot 0's palette.
    struct Case { zrv_func_t* f; std::vector<std::string> trace; };
    auto one = [](const char* script, unsigned slot) {
        char text[64];
        snprintf(text, sizeof text, "palette %s slot %u", script, slot);
        return std::string(text);
    };
    // The helpers differ in which slots are exempt: the caller's list leaves 1 and 2, the game's
    // list 0, its tail 0 and 1, and no list all three.
    auto callers = [&](const char* s) { return std::vector<std::string>{one(s, 1), one(s, 2)}; };
    auto games = [&](const char* s) { return std::vector<std::string>{one(s, 0)}; };
    auto tail = [&](const char* s) { return std::vector<std::string>{one(s, 0), one(s, 1)}; };
    auto none = [&](const char* s) { return std::vector<std::string>{one(s, 0), one(s, 1), one(s, 2)}; };
    const Case cases[] = {
        {func_80002028, callers("800A16C0")}, {func_8000204C, callers("800A1728")},
        {func_80002070, callers("800A15BC")}, {func_80002294, tail("800A16A4")},
        {func_800022C0, tail("800A16A8")}, {func_800022EC, none("800A16A4")},
        {func_80002314, none("800A16A8")},    {func_8000233C, callers("800A1678")},
        {func_80002360, callers("800A1630")}, {func_80002384, callers("800A1570")},
        {func_800023A8, callers("800A16AC")}, {func_800023CC, callers("800A16B0")},
        {func_800023F0, games("800A1690")},   {func_80002448, games("800A1690")},
        {func_8000241C, games("800A167C")},   {func_80002474, callers("800A1598")},
        {func_80002270, games("800A1598")},
    };
    for (const Case& k : cases) {
        SetUp();
        // Every starter is handed the caller's list, including those that use a list of the game's
        // or none, so the slots in the trace show which list was really used.
        c.call(k.f, {kCallersList});
        EXPECT_EQ(trace(), k.trace) << k.trace.at(0);
    }
}

}  // namespace
