// The command queue and the driver tick: posting order, the bounds of the
// code queue and parameter buffer (a post is all or nothing), posts made by
// a handler during a drain, the millisecond clock, and commands 4 and 5.
#include <gtest/gtest.h>

#include <vector>

#include "call.h"
#include "fakes.h"
#include "game_memory.h"
#include "recompiled/funcs.h"
#include "zrv/overlays.h"

using namespace kit;

// The channel lookup answers the scripted channel; the scratch invocation
// and the channel step are recorded.
ZRV_FAKE(func_8008CF40)
ZRV_FAKE(func_8008E2B8)
ZRV_FAKE(func_80090CEC)
ZRV_FAKE(byte_command)
ZRV_FAKE(word_command)
ZRV_FAKE(class_event_11)

namespace {

constexpr uint32_t kQueued = 0x800F7BCC, kWrite = 0x800F7BD0, kRead = 0x802B2150, kTicksOn = 0x800F7B7C;
// The parameter buffer is 0x2000 bytes and the code queue starts right at its end, so a parameter
// written past the buffer would overwrite queued codes.
constexpr uint32_t kParams = 0x802AFF50, kParamsEnd = 0x802B1F50, kCodes = 0x802B1F50;
constexpr uint32_t kHandlers = 0x800F7B90, kLock = 0x800F7B84;
constexpr uint32_t kByteCommand = 0x80370300, kWordCommand = 0x80370400, kClassEvent = 0x80370500;
constexpr uint32_t kChannel = 0x80500000, kClassTable = 0x80501000, kSource = 0x80510000;
constexpr uint32_t kPopped = 0x80520000;

// Fixture for the queue: post() fills it through the game's own routines, and tick() or a direct
// call of func_8008F77C drains it. The fake handlers pop their parameters into bytes and words,
// which then show what ran and in what order.
class Commands : public testing::Test {
protected:
    void SetUp() override {
        fakes().reset();
        m.w(kQueued) = 0;
        m.w(kWrite) = kParams;
        m.w(kTicksOn) = 1;
        m.w(kLock) = 0;
        m.w(0x800F7AB8) = 1;
        // The table is indexed by command code and holds game addresses, so each one also has to
        // be registered with its host function below. Codes 4 and 5 run the real recompiled
        // handlers; 2 and 3 stay empty.
        const uint32_t handlers[] = {kByteCommand, kWordCommand, 0, 0, 0x8008EC90, 0x8008E75C};
        for (uint32_t i = 0; i < std::size(handlers); ++i) {
            m.w(kHandlers + 4 * i) = handlers[i];
        }
        zrv::overlays::add_loaded_function(int32_t(kByteCommand), byte_command);
        zrv::overlays::add_loaded_function(int32_t(kWordCommand), word_command);
        zrv::overlays::add_loaded_function(int32_t(0x8008EC90), func_8008EC90);
        zrv::overlays::add_loaded_function(int32_t(0x8008E75C), func_8008E75C);
        zrv::overlays::add_loaded_function(int32_t(kClassEvent), class_event_11);
        // Code 0 pops one byte, code 1 one word, each into its own record.
        fakes().on("byte_command", [this](uint8_t* rdram, zrv_context* ctx) {
            pop(rdram, ctx, 1);
            bytes.push_back(m.bu(kPopped));
        });
        fakes().on("word_command", [this](uint8_t* rdram, zrv_context* ctx) {
            pop(rdram, ctx, 4);
            words.push_back(m.w(kPopped));
        });
    }
    // Calls the game's pop routine on the running handler's own context, as a handler in the game
    // would. It must take exactly the bytes that were posted, or the next command would read its
    // parameters from the wrong place.
    void pop(uint8_t* rdram, zrv_context* ctx, uint32_t n) {
        ctx->r4 = sx(kPopped);
        ctx->r5 = n;
        func_8008F738(rdram, ctx);
    }
    // Posts code with parameters of the given sizes taken from kSource.
    void post(uint32_t code, std::initializer_list<uint32_t> sizes) {
        // The code goes first because parameters attach to the code posted last; if that one was
        // refused, its parameters are refused with it.
        c.call(func_8008F6B0, {code});
        uint32_t from = kSource;
        for (uint32_t n : sizes) {
            c.call(func_8008F6EC, {from, n});
            from += n;
        }
    }
    void post_byte(uint8_t v) {
        m.bu(kSource) = v;
        post(0, {1});
    }
    void tick() { c.call(func_8008F4D8); }

    GameMemory m;
    Caller c{m};
    std::vector<uint32_t> bytes, words;
};

TEST_F(Commands, FullQueueRunsInPostingOrderAndDropsThe513thWhole) {
    // One byte each uses only 512 of the 8192 parameter bytes, so it is the code queue that fills
    // up. The values wrap, giving 0 to 255 twice.
    for (uint32_t i = 0; i < 512; ++i) {
        post_byte(uint8_t(i));
    }
    const uint32_t write = m.w(kWrite);
    post_byte(0xEE);
    EXPECT_EQ(m.w(kQueued), 512u);
    EXPECT_EQ(m.w(kWrite), write) << "a refused code stores none of its parameters";
    tick();
    ASSERT_EQ(bytes.size(), 512u);
    for (uint32_t i = 0; i < 512; ++i) {
        ASSERT_EQ(bytes[i], i & 0xFF);
    }
    EXPECT_EQ(fakes().names().back(), "func_80090CEC") << "the channels run after the drain";
    EXPECT_EQ(m.w(kQueued), 0u);
    // The drain also rewinds the write pointer; without that the buffer would run out after a
    // number of ticks.
    EXPECT_EQ(m.w(kWrite), kParams);
    EXPECT_EQ(m.w(kLock), 0u);
}

TEST_F(Commands, ParametersPastTheBufferDropTheirCommandWhole) {
    post(0, {kParamsEnd - kParams - 8});  // leaves 8 bytes
    for (uint32_t i = 0; i < 12; ++i) m.bu(kSource + i) = uint8_t(0xA0 + i);
    // The 4-byte word leaves 4 bytes, too few for the 8 that follow. Dropping the command also
    // takes back the word, so the write pointer returns to kParamsEnd - 8.
    post(1, {4, 8});  // the word fits, the second parameter does not
    EXPECT_EQ(m.w(kQueued), 1u);
    EXPECT_EQ(m.w(kWrite), kParamsEnd - 8);
    post(1, {4, 4});  // fits exactly
    EXPECT_EQ(m.w(kQueued), 2u);
    EXPECT_EQ(m.bu(kCodes + 1), 1u);
    EXPECT_EQ(m.w(kWrite), kParamsEnd);
    EXPECT_EQ(m.w(kParamsEnd - 8), m.w(kSource));
    EXPECT_EQ(m.bu(kCodes + 2), 0u) << "nothing of the dropped command is left in the code queue";
}

TEST_F(Commands, CommandPostedByAHandlerRunsInTheSameDrain) {
    fakes().on("byte_command", [this](uint8_t* rdram, zrv_context* ctx) {
        pop(rdram, ctx, 1);
        bytes.push_back(m.bu(kPopped));
        // Post on the first run only. The new command joins the end of the queue, so it runs after
        // the 8 that was already waiting.
        if (bytes.size() == 1) {
            m.w(kSource) = 0xC0FFEE;
            post(1, {4});
        }
    });
    post_byte(7);
    post_byte(8);
    // Draining directly instead of through tick() keeps the channel step out of the recorded
    // names.
    func_8008F77C(m.rdram(), &c.ctx());
    EXPECT_EQ(bytes, (std::vector<uint32_t>{7, 8}));
    EXPECT_EQ(words, (std::vector<uint32_t>{0xC0FFEE}));
    EXPECT_EQ(fakes().names(), (std::vector<std::string>{"byte_command", "byte_command", "word_command"}));
    EXPECT_EQ(m.w(kQueued), 0u);
}

TEST_F(Commands, ClockAdvancesWithTickProcessingOffAndCommandsWait) {
    m.w(kTicksOn) = 0;
    m.w(0x800F7B78) = 1000;
    m.w(0x800F7B80) = 0;
    m.w(0x800F7B74) = 5;
    post_byte(1);
    tick();
    EXPECT_EQ(m.w(0x800F7B78), 1008u);
    // A tick adds 0x85555 in 16.16 fixed point, that is 8 ms and a fraction of 0x5555, about 1/120
    // of a second.
    EXPECT_EQ(m.w(0x800F7B80), 0x5555u);
    for (int i = 1; i < 120; ++i) tick();
    EXPECT_EQ(m.w(0x800F7B78), 1999u) << "120 ticks are 999 ms, the fraction carrying the rest";
    // 0x85555 * 120 is 65535960, or 999 * 65536 + 65496, so the fraction left is 0xFFD8, just
    // short of one more millisecond.
    EXPECT_EQ(m.w(0x800F7B80), (0x85555u * 120) & 0xFFFF);
    EXPECT_EQ(m.w(0x800F7B74), 125u);
    EXPECT_TRUE(fakes().calls.empty());
    EXPECT_EQ(m.w(kQueued), 1u);
    // Switching tick processing back on is enough for the waiting command to run at the next tick;
    // it need not be posted again.
    c.call(func_8008F3CC);
    tick();
    EXPECT_EQ(bytes, (std::vector<uint32_t>{1}));
}

TEST_F(Commands, SwitchesSetTheirFlags) {
    c.call(func_8008F55C);
    EXPECT_EQ(m.w(kTicksOn), 0u);
    EXPECT_EQ(m.w(0x800F7B70), 1u);
    c.call(func_8008F3CC);
    EXPECT_EQ(m.w(kTicksOn), 1u);
    c.call(func_8008F574);
    EXPECT_EQ(m.w(0x800F7B70), 0u);
    c.call(func_8008F3C0);
    EXPECT_EQ(m.w(kTicksOn), 0u);
}

TEST_F(Commands, OperationWrappersReachTheScratchInvocationThroughTheQueue) {
    struct Case {
        zrv_func_t* wrapper;
        uint32_t value_in, value_out, operation;
    };
    // Each input has bits above its operation's width. The first keeps an unsigned halfword, the
    // second a signed one (0x1FFFE becomes -2), and the rest an unsigned byte, so 0x180 gives 0x80
    // without sign extension.
    const Case cases[] = {
        {func_8008E6D0, 0x12345, 0x2345, 0x8008E140}, {func_8008E914, 0x1FFFE, 0xFFFFFFFE, 0x8008E1A4},
        {func_8008E99C, 0x1FF, 0xFF, 0x8008E944},     {func_8008EA20, 0x180, 0x80, 0x8008E9C8},
        {func_8008EA4C, 0x17F, 0x7F, 0x8008E208},     {func_8008EA78, 0x140, 0x40, 0x8008E260},
        {func_8008EAFC, 0x100, 0x00, 0x8008EAA4},     {func_8008EB80, 0x101, 0x01, 0x8008EB28},
        {func_8008EC04, 0x102, 0x02, 0x8008EBAC},     {func_8008E8E8, 0x103, 0x03, 0x8008E890},
    };
    for (const Case& k : cases) {
        fakes().reset();
        fakes().script("func_8008CF40", {kChannel});
        // The wrapper only posts; the lookup and the scratch invocation happen in the drain on the
        // next line.
        c.call(k.wrapper, {2, 3, k.value_in});
        func_8008F77C(m.rdram(), &c.ctx());
        ASSERT_EQ(fakes().names(), (std::vector<std::string>{"func_8008CF40", "func_8008E2B8"}));
        EXPECT_EQ(fakes().calls[0].a[0], 2u);
        EXPECT_EQ(fakes().calls[0].a[1], 3u);
        EXPECT_EQ(fakes().calls[1].a[0], kChannel);
        EXPECT_EQ(fakes().calls[1].a[1], k.value_out);
        EXPECT_EQ(fakes().calls[1].a[2], k.operation);
        EXPECT_EQ(m.w(kLock), 0u);
    }
    // A missing channel, or a driver not initialised, does nothing.
    fakes().reset();
    c.call(func_8008EA4C, {2, 3, 1});
    func_8008F77C(m.rdram(), &c.ctx());
    m.w(0x800F7AB8) = 0;
    c.call(func_8008EA4C, {2, 3, 1});
    func_8008F77C(m.rdram(), &c.ctx());
    // One name for two posts: the first gets as far as the lookup, which has no scripted channel
    // to answer, and the second stops before it. The lock has to be released on these early ways
    // out as well.
    EXPECT_EQ(fakes().names(), (std::vector<std::string>{"func_8008CF40"}));
    EXPECT_EQ(m.w(kLock), 0u);
}

TEST_F(Commands, Event11RunsFromTheScratchBufferAndTheScriptPointerComesBack) {
    m.w(0x800F7B10) = kClassTable;
    // The class table is indexed by event code, one word each. The channel's byte at 0x10 is 0,
    // which goes with the table pointer at 0x800F7B10.
    m.w(kClassTable + 4 * 0x11) = kClassEvent;
    m.bu(kChannel + 0x10) = 0;
    m.w(kChannel + 0x34) = 0x80600000;
    uint32_t seen_script = 0, seen_bytes = 0;
    fakes().on("class_event_11", [&](uint8_t*, zrv_context* ctx) {
        // The script pointer has to be sampled inside the handler, because it points at the
        // scratch buffer only while the event runs.
        seen_script = m.w(uint32_t(ctx->r4) + 0x34);
        seen_bytes = m.bu(seen_script) << 16 | m.bu(seen_script + 1) << 8 | m.bu(seen_script + 2);
    });
    fakes().script("func_8008CF40", {kChannel});
    c.call(func_8008E6FC, {1, 2, 0x1AB, 0x2CD});
    EXPECT_EQ(m.w(kWrite), kParams + 10);
    tick();
    EXPECT_EQ(fakes().calls[0].a[0], 1u);
    EXPECT_EQ(fakes().calls[0].a[1], 2u);
    ASSERT_EQ(fakes().calls_of("class_event_11").size(), 1u);
    EXPECT_EQ(fakes().calls_of("class_event_11")[0].a[0], kChannel);
    EXPECT_EQ(seen_script, 0x802AFF00u);
    // The event code 0x11 comes first, then both arguments cut to their low bytes: 0x1AB gives
    // 0xAB and 0x2CD gives 0xCD.
    EXPECT_EQ(seen_bytes, 0x11ABCDu);
    EXPECT_EQ(m.w(kChannel + 0x34), 0x80600000u);
    EXPECT_EQ(m.w(kLock), 0u);
}

}  // namespace
