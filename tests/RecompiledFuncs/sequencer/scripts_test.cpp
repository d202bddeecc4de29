// The delta codec, the real-time step of the channels and the two seeks,
// on the real class 0 and common handlers; class events that a test
// watches go to a recording fake.
#include <gtest/gtest.h>

#include "sequencer_fixture.h"

using namespace kit;
using namespace seq;

// Callees of the driver's other topics, not reached by these tests.
ZRV_FAKE(func_80088714)
ZRV_FAKE(func_80097570)
ZRV_FAKE(func_80099FD0)
ZRV_FAKE(func_8008CF40)
ZRV_FAKE(func_8008E2B8)
ZRV_FAKE(class_event)
ZRV_FAKE(tick_hook)

namespace {

constexpr uint32_t kClassEvent = 0x80370600, kTickHook = 0x80370700, kOut = 0x80500000;

class Scripts : public Sequencer {
protected:
    void SetUp() override {
        Sequencer::SetUp();
        zrv::overlays::add_loaded_function(int32_t(kClassEvent), class_event);
        zrv::overlays::add_loaded_function(int32_t(kTickHook), tick_hook);
        fakes().on("class_event", [this](uint8_t*, zrv_context* ctx) {
            const uint32_t at = m.w(uint32_t(ctx->r4) + kScript);
            seen.push_back({ticks, m.bu(at), m.bu(at + 1)});
        });
    }
    // Class events `codes` go to the recording fake.
    void watch(std::initializer_list<uint8_t> codes) {
        for (uint8_t code : codes) m.w(kClass0 + 4 * code) = kClassEvent;
    }
    void run(int n) {
        for (int i = 0; i < n; ++i) {
            ++ticks;
            step();
        }
    }
    struct Seen {
        int tick;
        uint32_t code, operand;
        bool operator==(const Seen&) const = default;
    };
    std::vector<Seen> seen;
    int ticks = 0;
};

TEST_F(Scripts, DeltaCodecRoundTrips) {
    struct Case {
        uint32_t value;
        std::vector<uint8_t> bytes;
    };
    const Case cases[] = {
        {0, {0x00}}, {0x7F, {0x7F}}, {0x80, {0x81, 0x00}}, {0x3FFF, {0xFF, 0x7F}}, {0x4000, {0x81, 0x80, 0x00}},
        {0xFFFFFFFF, {0x8F, 0xFF, 0xFF, 0xFF, 0x7F}},
    };
    for (const Case& k : cases) {
        const uint32_t n = uint32_t(k.bytes.size());
        EXPECT_EQ(c.call(func_8008F914, {kOut, k.value}), kOut + n);
        for (uint32_t i = 0; i < n; ++i) {
            EXPECT_EQ(m.bu(kOut + i), k.bytes[i]) << std::hex << k.value << " byte " << i;
        }
        EXPECT_EQ(c.call(func_8008F984, {k.value}), n);
        m.bu(0x802B2164) = 0xAA;
        m.w(kOut + 0x20) = 0x12345678;
        EXPECT_EQ(c.call(func_8008F8C0, {kOut, kOut + 0x20}), kOut + n);
        EXPECT_EQ(m.w(kOut + 0x20), k.value);
        EXPECT_EQ(m.w(0x802B2160), k.value);
        EXPECT_EQ(m.bu(0x802B2164), n > 1 ? k.bytes.back() : 0xAA);
    }
}

TEST_F(Scripts, EventsFireOnTheTicksTheirDeltasAndRateGive) {
    watch({0x0C, 0x0D});
    // Rate 2.0: an event on the first tick and one of delta 0 with it, a
    // delta of 5 on the third tick after, then the end stops the channel.
    const uint32_t ch = start(0, Script()
                                     .d(2).e({0x0C, 10})
                                     .d(0).e({0x0C, 20})
                                     .d(5).e({0x0D, 30})
                                     .d(1).e({0x22}));
    run(6);
    EXPECT_EQ(seen, (std::vector<Seen>{{1, 0x0C, 10}, {1, 0x0C, 20}, {4, 0x0D, 30}}));
    EXPECT_NE(m.bu(ch + kFlags) & kStopped, 0);
    EXPECT_EQ(m.w(ch + kTick), 8u) << "the clock stops with the channel";
    EXPECT_EQ(m.bu(kPlayers + 1), 0) << "the player's last playing channel stopped";
}

TEST_F(Scripts, FractionalRateCarriesTheTickFraction) {
    watch({0x0C});
    const uint32_t ch = start(0, Script().d(3).e({0x0C, 1}).d(100).e({0x22}));
    m.w(ch + kRate) = 0x8000;  // half a tick per driver tick
    run(6);
    EXPECT_EQ(seen, (std::vector<Seen>{{6, 0x0C, 1}}));
    EXPECT_EQ(m.w(ch + kFraction), 0u);
    EXPECT_EQ(m.w(ch + kSince), 0u);
}

TEST_F(Scripts, EndTickStopsTheChannel) {
    watch({0x0C});
    const uint32_t ch = start(0, Script().d(50).e({0x0C, 1}).d(0).e({0x22}), kEndSet);
    m.w(ch + kEndTick) = 4;
    run(1);
    EXPECT_EQ(m.bu(ch + kFlags) & kStopped, 0);
    run(1);
    EXPECT_EQ(m.bu(ch + kFlags) & (kStopped | kEndSet), kStopped);
    EXPECT_TRUE(seen.empty());
}

TEST_F(Scripts, WalkCoversTheChannelsInUseAndTheHookRunsEveryTick) {
    m.w(kClass0 + 4 * 2) = kTickHook;
    const uint32_t stopped = start(1, Script().d(0).e({0x22}));
    const uint32_t playing = start(2, Script().d(100).e({0x22}));
    const uint32_t beyond = start(3, Script().d(100).e({0x22}));
    m.bu(stopped + kFlags) |= kStopped;
    m.bu(kDriver + 5) = 2;  // the walk ends after two records in use
    run(2);
    EXPECT_EQ(m.w(stopped + kTick), 0u);
    EXPECT_EQ(m.w(playing + kTick), 4u);
    EXPECT_EQ(m.w(beyond + kTick), 0u);
    m.bu(kDriver + 5) = 0;
    run(1);
    EXPECT_EQ(m.w(playing + kTick), 4u);
    const auto hooks = fakes().calls_of("tick_hook");
    ASSERT_EQ(hooks.size(), 3u);
    EXPECT_EQ(hooks[0].a[0], channel(0));
}

TEST_F(Scripts, LoopingTrackWithoutDeltasRestartsOncePerTick) {
    watch({0x0C});
    const uint32_t ch = start(0, Script().d(0).e({0x0C, 7}).d(0).e({0x22}), kLoops);
    m.w(ch + kTick) = 16;
    run(3);
    // The first tick plays the event, restarts and plays it again; the
    // second end of track waits for the next tick, which restarts once.
    EXPECT_EQ(seen.size(), 4u);
    EXPECT_EQ(seen[1].tick, 1);
    EXPECT_EQ(seen[2].tick, 2);
    EXPECT_EQ(seen.back().tick, 3);
    EXPECT_EQ(m.bu(ch + kFlags) & (kStopped | kMoved), 0);
    EXPECT_EQ(m.bu(m.w(ch + kScript)), 0x22);
}

TEST_F(Scripts, SeekStopsAtTheTargetOrAtTheEnd) {
    watch({0x11, 0x12});
    // Events at ticks 4 (volume), 6 (note: stepped over), 16 (pan), 26 end.
    const Script s = Script()
                         .d(4).e({0x0C, 90})
                         .d(2).e({0x11, 60, 100})
                         .d(10).e({0x0D, 20})
                         .d(10).e({0x22});
    const uint32_t ch = start(0, s);
    m.w(ch + kSince) = 77;
    EXPECT_EQ(c.call(func_8008D950, {ch, 12, kOut}), 12u);
    EXPECT_EQ(m.w(ch + kDelta), 4u) << "the rest of the delta to the pan";
    EXPECT_EQ(m.w(ch + kTick), 12u);
    EXPECT_EQ(m.w(ch + kFraction), 0u);
    EXPECT_EQ(m.w(ch + kSince), 77u);
    EXPECT_EQ(m.bu(ch + kVolume), 90);
    EXPECT_EQ(m.w(kOut), m.w(ch + kStart) + 7) << "the delta before the pan";
    EXPECT_EQ(m.bu(m.w(ch + kScript)), 0x0D);
    EXPECT_TRUE(seen.empty()) << "notes are stepped over";

    EXPECT_EQ(c.call(func_8008D950, {ch, 1000, kOut}), 26u);
    EXPECT_EQ(m.w(ch + kDelta), 0u);
    EXPECT_EQ(m.w(ch + kTick), 26u);
    EXPECT_EQ(m.bu(ch + kPan), 20);
    EXPECT_EQ(m.bu(m.w(ch + kScript)), 0x22);

    // From the start: the volume again, and the position of the note's delta.
    m.bu(ch + kVolume) = 0;
    EXPECT_EQ(c.call(func_8008DB84, {ch, 5, kOut}), 5u);
    EXPECT_EQ(m.bu(ch + kVolume), 90);
    EXPECT_EQ(m.w(ch + kDelta), 1u);
    EXPECT_EQ(m.w(ch + kTick), 5u);
    EXPECT_EQ(m.w(kOut), m.w(ch + kStart) + 3);
}

TEST_F(Scripts, SeekFollowsJumpsWithTheLastDelta) {
    // A jump keeps the seek's last delta: the jumped-to event counts it again.
    const Script s = Script()
                         .d(3).e({0x20, 0, 0})
                         .d(50).label().e({0x0C, 33})
                         .d(5).e({0x22});
    const uint32_t ch = start(0, s);
    EXPECT_EQ(c.call(func_8008DB84, {ch, 100, kOut}), 11u);
    EXPECT_EQ(m.bu(ch + kVolume), 33);
}

}  // namespace
