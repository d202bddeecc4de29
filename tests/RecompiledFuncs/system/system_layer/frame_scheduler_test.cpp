// The frame scheduler against fakes of the OS calls, the audio manager and
// the controller timer: buffers and framebuffers through whole frames, the
// first words of a frame's display list, dropped frames, the retrace's
// ticks and framebuffer bookkeeping, the audio task going first, the
// start-up wait and the message dispatch of the scheduler thread.
#include <gtest/gtest.h>

#include <deque>
#include <vector>

#include "call.h"
#include "fakes.h"
#include "game_memory.h"
#include "hook_fakes.h"
#include "recompiled/funcs.h"

using namespace kit;

ZRV_FAKE(osSendMesg_zrv)
ZRV_FAKE(osSpTaskYielded_zrv)
ZRV_FAKE(osSpTaskYield_zrv)
ZRV_FAKE(osViSwapBuffer_zrv)
ZRV_FAKE(osViGetCurrentFramebuffer_zrv)
ZRV_FAKE(osWritebackDCacheAll_zrv)
ZRV_FAKE(osSpTaskLoad_zrv)
ZRV_FAKE(osSpTaskStartGo_zrv)
ZRV_FAKE(func_80084440)
ZRV_FAKE(func_80084460)
ZRV_FAKE(func_80088F04)
ZRV_FAKE(func_80083944)
ZRV_FAKE(func_8008B048)

// The scheduler thread's queue: scripted messages, then the test ends the
// thread's loop.
std::deque<uint32_t> g_messages;
extern "C" void osRecvMesg_zrv(uint8_t* rdram, zrv_context* ctx) {
    fakes().enter("osRecvMesg_zrv", rdram, ctx);
    if (g_messages.empty()) {
        throw GuestExit{"osRecvMesg_zrv", uint32_t(ctx->r4)};
    }
    zrv::mem_wu(rdram, ctx->r5) = g_messages.front();
    g_messages.pop_front();
    fakes().leave("osRecvMesg_zrv", ctx);
}

namespace {

constexpr uint32_t kFb0 = 0x80396540, kFb1 = 0x803BBD40;
constexpr uint32_t kDl0 = 0x801B3D20, kDl1 = 0x801C5D20;
constexpr uint32_t kGfxTask = 0x800CA6B0;
constexpr uint32_t kAudioTask = 0x80300000;

namespace at {
constexpr uint32_t prepared = 0x80169A80, building = 0x80169B40, queued = 0x80169BCC, rsp = 0x80169BD4,
                   drawing = 0x80169BDC, finished = 0x80169BE4, swapped = 0x80169BF0, shown = 0x80169BFC,
                   reset = 0x80169C04, cursor = 0x80169C54, retraces = 0x80169C5C, replaced = 0x80169C64,
                   submitted = 0x80169C6C, heap_cursor = 0x802575E0, palette = 0x80169988,
                   audio_built = 0x802AC738, audio_waiting = 0x802AC73C, audio_active = 0x802AC740,
                   yielding = 0x802AC744, audio_started = 0x802AC746, audio_on = 0x800CA6A0,
                   retrace_ticks = 0x8012C69C, game_tick = 0x802AC74C, scaled_tick = 0x8012C6A4,
                   freeze = 0x801B3D00;
}  // namespace at

uint32_t gfx(uint32_t i, uint32_t field) {
    return 0x80169C28 + 20 * i + field;
}
uint32_t fb_free(uint32_t i) {
    return 0x80169C14 + 8 * i;
}

class FrameScheduler : public testing::Test {
protected:
    // The state after start-up: buffer 0 prepared, framebuffer 0 shown.
    void SetUp() override {
        fakes().reset();
        g_messages.clear();
        for (uint32_t i = 0; i < 2; ++i) {
            m.w(gfx(i, 0)) = kDl0 + 0x12000 * i;
            m.w(gfx(i, 4)) = 0x801D7D28 + 0x3FC00 * i;
            m.w(gfx(i, 0xC)) = i;
            m.w(0x80169C10 + 8 * i) = kFb0 + 0x25800 * i;
            m.w(fb_free(i)) = i;
        }
        m.w(at::prepared) = 0;
        for (uint32_t a : {at::building, at::queued, at::rsp, at::drawing, at::finished, at::swapped}) {
            m.w(a) = uint32_t(-1);
        }
        m.w(at::shown) = 0;
        m.w(at::audio_on) = 0;
        current_fb = kFb0;
        fakes().on("osViGetCurrentFramebuffer_zrv",
                   [this](uint8_t*, zrv_context*) { fakes().script("osViGetCurrentFramebuffer_zrv", {current_fb}); });
    }

    int32_t s(uint32_t a) const { return int32_t(m.w(a)); }
    size_t messages_posted() const {
        size_t n = 0;
        for (const FakeCall& c : fakes().calls_of("osSendMesg_zrv")) {
            EXPECT_EQ(c.a[0], 0x80169CF8u);
            EXPECT_EQ(c.a[1], 4u);
            EXPECT_EQ(c.a[2], 1u) << "blocking";
            ++n;
        }
        return n;
    }
    std::vector<uint32_t> started_tasks() const {
        std::vector<uint32_t> out;
        for (const FakeCall& c : fakes().calls_of("osSpTaskStartGo_zrv")) {
            out.push_back(c.a[0]);
        }
        return out;
    }
    // The main loop's part of a frame: take the buffer, append `commands`.
    void build_frame(uint32_t commands) {
        ASSERT_EQ(c.call(func_80081230), 0u);
        m.w(at::cursor) = m.w(at::cursor) + 8 * commands;
    }
    void retrace() { c.call(func_800816F0); }

    GameMemory m;
    Caller c{m};
    uint32_t current_fb = kFb0;
};

TEST_F(FrameScheduler, StartOfFrameTakesThePreparedBuffer) {
    m.w(at::prepared) = uint32_t(-1);
    EXPECT_EQ(c.call(func_80081230), 1u);
    EXPECT_EQ(s(at::building), -1);

    m.w(at::prepared) = 1;
    m.w(at::retraces) = 77;
    m.w(at::palette) = 0x1234;
    EXPECT_EQ(c.call(func_80081230), 0u);
    EXPECT_EQ(m.w(at::cursor), kDl1);
    EXPECT_EQ(m.w(at::heap_cursor), 0x80217928u);
    EXPECT_EQ(m.w(at::palette), 0u);
    EXPECT_EQ(m.w(gfx(1, 0x10)), 77u);
    EXPECT_EQ(s(at::building), 1);
    EXPECT_EQ(s(at::prepared), -1);
}

TEST_F(FrameScheduler, AFrameGoesToTheSignalProcessorWithTheFramebufferInSegment2) {
    build_frame(10);
    fakes().script("func_80084440", {0xCAFE});
    c.call(func_800812D8);
    EXPECT_EQ(m.w(gfx(0, 8)), 80u);
    EXPECT_EQ(s(at::queued), 0);
    EXPECT_EQ(s(at::building), -1);
    EXPECT_EQ(m.w(at::submitted), 1u);
    EXPECT_EQ(messages_posted(), 1u);
    // The brackets pass v0 of the first to a0 of the second.
    EXPECT_EQ(fakes().calls_of("func_80084460").at(0).a[0], 0xCAFEu);

    c.call(func_800818E8);
    EXPECT_EQ(started_tasks(), (std::vector<uint32_t>{kGfxTask}));
    EXPECT_EQ(s(at::rsp), 0);
    EXPECT_EQ(s(at::drawing), 1);
    EXPECT_EQ(s(at::queued), -1);
    EXPECT_EQ(m.w(fb_free(1)), 0u);
    EXPECT_EQ(m.w(kDl0), 0xBC000806u);
    EXPECT_EQ(m.w(kDl0 + 4), kFb1);
    EXPECT_EQ(m.w(kGfxTask + 0x04), 2u);
    EXPECT_EQ(m.w(kGfxTask + 0x0C), 0xD0u);
    EXPECT_EQ(m.w(kGfxTask + 0x30), kDl0);
    EXPECT_EQ(m.w(kGfxTask + 0x34), 80u);
    // Start order: caches, load, the audio-buffer hold, go.
    EXPECT_EQ(fakes().names(), (std::vector<std::string>{"func_80084440", "osSendMesg_zrv", "func_80084460",
                                                         "osWritebackDCacheAll_zrv", "osSpTaskLoad_zrv",
                                                         "hold_audio_task_buffer", "osSpTaskStartGo_zrv"}));
    EXPECT_EQ(fakes().calls_of("hold_audio_task_buffer")[0].a[0], kGfxTask);
}

TEST_F(FrameScheduler, TwoSubmissionsBeforeAStartDropTheFirstAndPostOneMessage) {
    m.w(at::retraces) = 5;
    build_frame(3);
    c.call(func_800812D8);
    retrace();  // prepares buffer 1; framebuffer 0 still shown
    EXPECT_EQ(s(at::prepared), 1);
    m.w(at::retraces) = 9;
    build_frame(4);
    fakes().calls.clear();
    c.call(func_800812D8);
    EXPECT_EQ(messages_posted(), 0u);
    EXPECT_EQ(m.w(gfx(0, 0xC)), 1u) << "dropped buffer freed";
    EXPECT_EQ(s(at::queued), 1);
    EXPECT_EQ(m.w(at::replaced), 9u);
    EXPECT_EQ(m.w(at::submitted), 2u);

    c.call(func_800818E8);
    EXPECT_EQ(started_tasks(), (std::vector<uint32_t>{kGfxTask}));
    EXPECT_EQ(m.w(kGfxTask + 0x30), kDl1);
    EXPECT_EQ(m.w(kGfxTask + 0x34), 32u);
    EXPECT_EQ(m.w(kDl1), 0xBC000806u);
    EXPECT_EQ(m.w(kDl1 + 4), kFb1);
}

TEST_F(FrameScheduler, FramebuffersFromDrawingToShownToFree) {
    build_frame(1);
    c.call(func_800812D8);
    c.call(func_800818E8);  // draws into framebuffer 1
    c.call(func_8008159C);  // graphics task done
    EXPECT_EQ(s(at::rsp), -1);
    EXPECT_EQ(m.w(gfx(0, 0xC)), 1u);
    c.call(func_80081684);  // display processor done: straight to the video output
    EXPECT_EQ(s(at::drawing), -1);
    EXPECT_EQ(s(at::swapped), 1);
    EXPECT_EQ(fakes().calls_of("osViSwapBuffer_zrv").back().a[0], kFb1);

    // Not shown yet: nothing changes; shown: the old one is freed.
    retrace();
    EXPECT_EQ(s(at::shown), 0);
    EXPECT_EQ(m.w(fb_free(0)), 0u);
    current_fb = kFb1;
    fakes().calls.clear();
    retrace();
    EXPECT_EQ(s(at::shown), 1);
    EXPECT_EQ(s(at::swapped), -1);
    EXPECT_EQ(m.w(fb_free(0)), 1u);
    EXPECT_EQ(messages_posted(), 1u);
    EXPECT_EQ(fakes().calls_of("trace_vi_framebuffers").at(0).a[0], kFb1);

    // A frame finished while another waits to be shown waits behind it.
    m.w(at::swapped) = 0;
    m.w(at::drawing) = 1;
    c.call(func_80081684);
    EXPECT_EQ(s(at::finished), 1);
    EXPECT_EQ(s(at::swapped), 0);
    current_fb = kFb0;
    fakes().calls.clear();
    retrace();
    EXPECT_EQ(s(at::shown), 0);
    EXPECT_EQ(s(at::swapped), 1);
    EXPECT_EQ(s(at::finished), -1);
    EXPECT_EQ(fakes().calls_of("osViSwapBuffer_zrv").at(0).a[0], kFb1);
}

TEST_F(FrameScheduler, ARetraceShowingNeitherFramebufferFreesTheShownOne) {
    current_fb = 0x80123450;
    retrace();
    EXPECT_EQ(s(at::shown), -1);
    EXPECT_EQ(m.w(fb_free(0)), 1u);
    EXPECT_EQ(s(at::swapped), -1);
}

TEST_F(FrameScheduler, RetraceTicksAndTheScaledTick) {
    struct Case {
        uint16_t tick;
        int16_t freeze;
        uint16_t tick_after, scaled;
    };
    const Case cases[] = {
        {58, 0, 59, 54}, {59, 2, 60, 55}, {0, 0, 1, 0}, {11, -1, 12, 11},
        {59, 3, 59, 54},            // frozen: the tick stands still
        {60, 7, 60, 55},            //
        {0xFFFF, 0, 0, 0},          // wraps
        {0x9000, 0, 0x9001, 0x8400},  // 32-bit product, not 16
    };
    for (const Case& k : cases) {
        m.hu(at::game_tick) = k.tick;
        m.h(at::freeze) = k.freeze;
        m.hu(at::retrace_ticks) = 0xFFFF;
        m.w(at::retraces) = 41;
        retrace();
        EXPECT_EQ(m.hu(at::game_tick), k.tick_after) << k.tick;
        EXPECT_EQ(m.hu(at::scaled_tick), k.scaled) << k.tick;
        EXPECT_EQ(m.hu(at::retrace_ticks), 0u);
        EXPECT_EQ(m.w(at::retraces), 42u);
    }
    // Online play overwrites the tick between the step and the scaling.
    m.h(at::freeze) = 0;
    fakes().on("online_publish_tick", [this](uint8_t*, zrv_context*) { m.hu(at::game_tick) = 600; });
    retrace();
    EXPECT_EQ(m.hu(at::scaled_tick), 550u);
    EXPECT_EQ(fakes().names().back(), "func_80083944") << "the controller timer comes last";
}

TEST_F(FrameScheduler, NoAudioTaskIsBuiltWhileAudioIsOff) {
    for (int i = 0; i < 3; ++i) {
        retrace();
    }
    EXPECT_TRUE(fakes().calls_of("func_80088F04").empty());
    for (uint32_t a : {at::audio_built, at::audio_waiting, at::audio_active}) {
        EXPECT_EQ(m.w(a), 0u);
    }
    EXPECT_EQ(m.hu(at::audio_started), 0u);
}

TEST_F(FrameScheduler, AudioTaskBuiltAtOneRetraceStartsAtTheNext) {
    m.w(at::audio_on) = 1;
    fakes().script("func_80088F04", {kAudioTask, 0});
    retrace();
    EXPECT_EQ(m.w(at::audio_built), kAudioTask);
    EXPECT_TRUE(started_tasks().empty());
    retrace();
    EXPECT_EQ(started_tasks(), (std::vector<uint32_t>{kAudioTask}));
    EXPECT_EQ(fakes().calls_of("hold_audio_task_buffer").at(0).a[0], kAudioTask);
    EXPECT_EQ(m.w(at::audio_active), kAudioTask);
    EXPECT_EQ(m.hu(at::audio_started), 1u);
    EXPECT_EQ(m.w(at::audio_built), 0u) << "the second call built none";
    EXPECT_EQ(fakes().calls_of("func_80088F04").size(), 2u);

    // Its signal-processor-done message ends it; a queued frame then starts.
    build_frame(1);
    c.call(func_800812D8);
    c.call(func_800818E8);
    EXPECT_EQ(started_tasks().size(), 1u) << "the audio task holds the signal processor";
    c.call(func_8008159C);
    EXPECT_EQ(m.w(at::audio_active), 0u);
    c.call(func_800818E8);
    EXPECT_EQ(started_tasks(), (std::vector<uint32_t>{kAudioTask, kGfxTask}));
}

TEST_F(FrameScheduler, AudioTaskArrivingDuringAFrameStartsWhenTheFrameEnds) {
    build_frame(1);
    c.call(func_800812D8);
    c.call(func_800818E8);
    m.w(at::audio_built) = kAudioTask;
    retrace();  // the audio task waits; the graphics task is asked to give way
    EXPECT_EQ(m.hu(at::yielding), 1u);
    EXPECT_EQ(m.hu(at::audio_started), 0u);
    EXPECT_EQ(fakes().calls_of("osSpTaskYield_zrv").size(), 1u);
    EXPECT_EQ(started_tasks(), (std::vector<uint32_t>{kGfxTask}));

    fakes().calls.clear();
    c.call(func_8008159C);  // the graphics task ended (it never reports giving way)
    EXPECT_EQ(fakes().calls_of("osSpTaskYielded_zrv").at(0).a[0], kGfxTask);
    EXPECT_EQ(started_tasks(), (std::vector<uint32_t>{kAudioTask}));
    EXPECT_EQ(m.hu(at::yielding), 0u);
    EXPECT_EQ(m.hu(at::audio_started), 1u);
    EXPECT_EQ(s(at::rsp), -1);
    EXPECT_EQ(m.w(gfx(0, 0xC)), 1u) << "buffer freed at the same moment";
    EXPECT_EQ(messages_posted(), 0u);

    // Had it given way, it would be started again after the audio task.
    m.hu(at::yielding) = 1;
    m.w(at::audio_active) = 0;
    fakes().calls.clear();
    c.call(func_800818E8);
    EXPECT_EQ(started_tasks(), (std::vector<uint32_t>{kGfxTask}));
    EXPECT_EQ(m.hu(at::yielding), 0u);
}

// The retrace that takes the task built at the last one hands that task's
// buffer over (the audio manager queues the last frame). A task that must
// wait for the graphics task to give way starts only after that: its buffer
// is held first. Before, the output took it at once, before the task had
// written it.
TEST_F(FrameScheduler, AnAudioTaskWaitingForTheGraphicsTaskHasItsBufferHeldBeforeTheHandOver) {
    m.w(at::audio_on) = 1;
    build_frame(1);
    c.call(func_800812D8);
    c.call(func_800818E8);
    m.w(at::audio_built) = kAudioTask;
    fakes().calls.clear();
    retrace();
    ASSERT_EQ(fakes().calls_of("osSpTaskYield_zrv").size(), 1u);
    EXPECT_TRUE(started_tasks().empty());
    std::vector<std::string> order;
    for (const FakeCall& call : fakes().calls) {
        if (call.name == "hold_audio_task_buffer" || call.name == "func_80088F04") order.push_back(call.name);
    }
    EXPECT_EQ(order, (std::vector<std::string>{"hold_audio_task_buffer", "func_80088F04"}));
    EXPECT_EQ(fakes().calls_of("hold_audio_task_buffer").at(0).a[0], kAudioTask);

    // Started once the graphics task gave way: held once more, which the
    // output takes as the same hold.
    fakes().script("osSpTaskYielded_zrv", {1});
    c.call(func_8008159C);
    EXPECT_EQ(started_tasks(), (std::vector<uint32_t>{kAudioTask}));
    EXPECT_EQ(fakes().calls_of("hold_audio_task_buffer").size(), 2u);
}

// Only a task that is sure to start is held, so that the output lets its
// buffer go once it has run: one that waits behind the audio task still
// running is replaced by the next retrace's and never runs. Before, the
// retrace held every task it took over, and a replaced one's buffer stayed
// held.
TEST_F(FrameScheduler, AnAudioTaskThatIsReplacedBeforeItStartsIsNotHeld) {
    constexpr uint32_t kRunning = 0x80300100, kNext = 0x80300200;
    m.w(at::audio_on) = 1;
    m.w(at::audio_active) = kRunning;
    m.hu(at::audio_started) = 1;
    fakes().script("func_80088F04", {kNext});
    m.w(at::audio_built) = kAudioTask;
    retrace();  // waits behind the running task, and the next is built
    EXPECT_EQ(m.w(at::audio_waiting), kAudioTask);
    retrace();  // the next takes its place
    EXPECT_EQ(m.w(at::audio_waiting), kNext);
    c.call(func_8008159C);  // the running task ended
    c.call(func_800818E8);
    EXPECT_EQ(started_tasks(), (std::vector<uint32_t>{kNext}));
    for (const FakeCall& hold : fakes().calls_of("hold_audio_task_buffer")) {
        EXPECT_EQ(hold.a[0], kNext) << "a held task that never starts";
    }
}

TEST_F(FrameScheduler, NoFrameStartsWithoutAFreeFramebuffer) {
    m.w(fb_free(1)) = 0;
    build_frame(1);
    c.call(func_800812D8);
    c.call(func_800818E8);
    EXPECT_TRUE(started_tasks().empty());
    EXPECT_EQ(s(at::queued), 0);
    m.w(fb_free(0)) = 1;
    c.call(func_800818E8);
    EXPECT_EQ(started_tasks(), (std::vector<uint32_t>{kGfxTask}));
    EXPECT_EQ(m.w(kDl0 + 4), kFb0);
}

TEST_F(FrameScheduler, StartUpWaitHoldsUntilTheFirstFramebufferIsShown) {
    // As the initialisation leaves it: framebuffer 0 handed over, none shown.
    m.w(at::shown) = uint32_t(-1);
    m.w(at::swapped) = 0;
    current_fb = 0;
    int yields = 0;
    fakes().on("game_yield", [&](uint8_t*, zrv_context*) {
        if (++yields == 3) {
            current_fb = kFb0;
        }
        retrace();
    });
    EXPECT_EQ(c.call(func_8008140C), 0u);
    EXPECT_EQ(yields, 3);
    EXPECT_EQ(fakes().calls_of("trace_slots").size(), 3u);
    EXPECT_EQ(s(at::swapped), -1);
}

TEST_F(FrameScheduler, ThreadDispatchesMessagesOneToFiveAndSkipsTheRest) {
    g_messages = {0, 6, 0xFFFFFFFF, 0x80000000, 5, 3, 1, 2, 4};
    m.w(at::rsp) = 0;
    m.w(at::drawing) = 1;
    c.prepare({0});
    EXPECT_THROW(func_800814DC(m.rdram(), &c.ctx()), GuestExit);
    EXPECT_EQ(fakes().calls_of("osRecvMesg_zrv").size(), 10u);
    for (const FakeCall& r : fakes().calls_of("osRecvMesg_zrv")) {
        EXPECT_EQ(r.a[0], 0x80169CF8u);
        EXPECT_EQ(r.a[2], 1u) << "blocking";
    }
    std::vector<std::string> handled;
    for (const std::string& n : fakes().names()) {
        if (n == "func_8008B048" || n == "online_publish_tick" || n == "trace:sp done (msg 1)" ||
            n == "trace:dp done (msg 2)") {
            handled.push_back(n);
        }
    }
    EXPECT_EQ(handled, (std::vector<std::string>{"func_8008B048", "online_publish_tick", "trace:sp done (msg 1)",
                                                 "trace:dp done (msg 2)"}));
    EXPECT_EQ(m.w(at::reset), 1u);
}

}  // namespace
