// Two channels in guest memory played for 240 driver ticks by the real
// tick, queue, interpreters, common events and class 0: a call and return,
// a tempo change, a counted loop, a looping track, and markers whose
// routine records itself and posts a command for the next tick.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sequencer_fixture.h"

using namespace kit;
using namespace seq;

ZRV_FAKE(scenario_marker)
ZRV_FAKE(scenario_command)

namespace {

constexpr uint32_t kMarker = 0x80370900, kCommand = 0x80370A00, kSource = 0x80510000, kPopped = 0x80520000;

class Scenario : public Sequencer {
protected:
    void SetUp() override {
        Sequencer::SetUp();
        zrv::overlays::add_loaded_function(int32_t(kMarker), scenario_marker);
        zrv::overlays::add_loaded_function(int32_t(kCommand), scenario_command);
        m.w(0x800F7B7C) = 1;
        m.w(0x800F7B74) = 0;
        m.w(0x800F7BCC) = 0;
        m.w(0x800F7BD0) = 0x802AFF50;
        m.w(0x800F7B90) = kCommand;
        m.w(kMarkers) = 0x01010000;
        m.w(kMarkers + 4) = kMarker;
        m.w(kMarkers + 8) = 0x01020000;
        m.w(kMarkers + 12) = kMarker;
        m.bu(kDriver + 9) = 2;
        // Markers of id 1 post their value as a one-byte command.
        fakes().on("scenario_marker", [this](uint8_t* rdram, zrv_context* ctx) {
            const uint32_t id = uint32_t(ctx->r4), value = uint32_t(ctx->r5);
            note("marker " + std::to_string(id) + " " + std::to_string(value));
            if (id == 1) post(rdram, ctx, uint8_t(value));
        });
        fakes().on("scenario_command", [this](uint8_t* rdram, zrv_context* ctx) {
            ctx->r4 = sx(kPopped);
            ctx->r5 = 1;
            func_8008F738(rdram, ctx);
            note("command " + std::to_string(m.bu(kPopped)));
        });
    }
    void post(uint8_t* rdram, zrv_context* ctx, uint8_t value) {
        m.bu(kSource) = value;
        ctx->r4 = 0;
        func_8008F6B0(rdram, ctx);
        ctx->r4 = sx(kSource);
        ctx->r5 = 1;
        func_8008F6EC(rdram, ctx);
    }
    void note(const std::string& what) { trace.push_back(std::to_string(m.w(0x800F7B74)) + ": " + what); }

    std::vector<std::string> trace;
};

TEST_F(Scenario, EventsAndCommandsHappenOnTheirTicksInOrder) {
    Script s0;
    s0.d(0).e({0x13, 1, 1, 0})
        .d(10).e({0x1F, 1, 0})               // tick 10 of the track: call label 1
        .d(4).label().e({0x13, 1, 2, 0})     // label 0, reached by the return
        .d(8).e({0x15, 0, 1, 0, 0})          // back to label 0 twice
        .d(0).e({0x22})
        .label().e({0x1E, 60, 0})            // label 1: half the tempo
        .d(6).e({0x13, 1, 3, 0})
        .d(2).e({0x21});
    Script s1;
    s1.d(0).e({0x13, 2, 10, 0}).d(40).e({0x22});
    const uint32_t a = start(0, s0);
    const uint32_t b = start(1, s1, kLoops);
    post(m.rdram(), &c.ctx(), 0x50);
    for (int k = 0; k < 240; ++k) {
        c.call(func_8008F4D8);
    }

    // Rate 2.0 until the tempo change at driver tick 5, then 1.0; the
    // return skips the delta after the call; channel 1 restarts every 40
    // track ticks (20 driver ticks).
    std::vector<std::string> expected = {
        "1: command 80", "1: marker 1 1", "1: marker 2 10", "2: command 1",  "11: marker 1 3", "12: command 3",
        "13: marker 1 2", "14: command 2", "20: marker 2 10", "21: marker 1 2", "22: command 2", "29: marker 1 2",
        "30: command 2",
    };
    for (int k = 40; k <= 240; k += 20) expected.push_back(std::to_string(k) + ": marker 2 10");
    EXPECT_EQ(trace, expected);
    EXPECT_NE(m.bu(a + kFlags) & kStopped, 0) << "channel 0 ended at driver tick 37";
    EXPECT_EQ(m.w(a + kTick), 42u);
    EXPECT_EQ(m.w(a + kRate), 65536u);
    EXPECT_EQ(m.w(a + kStackPointer), m.w(a + kStackBase));
    EXPECT_EQ(m.bu(b + kFlags) & kStopped, 0);
    EXPECT_EQ(m.w(b + kTick), 480u);
    EXPECT_EQ(m.bu(kPlayers + 5), 1);
    EXPECT_EQ(m.bu(kCounters), 0);
    EXPECT_EQ(m.w(0x800F7BCC), 0u);
    EXPECT_EQ(m.w(0x800F7B84), 0u);
    EXPECT_EQ(m.w(0x800F7B78), 1999u);
}

}  // namespace
