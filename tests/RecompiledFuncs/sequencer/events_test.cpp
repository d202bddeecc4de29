// The common event handlers and class 0, called on channels set up by the
// fixture: loops, switches, labels, the return stack, tempo, markers, end
// of track, and stopping and freeing a channel.
#include <gtest/gtest.h>

#include "sequencer_fixture.h"

using namespace kit;
using namespace seq;

// Runs event handlers one at a time: the tests start channels on small byte scripts, leave the
// script pointer on an event and call its handler directly, with no driver tick in between.
// Results are read back from guest memory, mainly the script pointer, the delta, the flags and the
// shared switch, counter and player bytes. Handlers read their operands through the script
// pointer, so tests also patch operands in place or point a channel at event bytes in scratch
// memory. The marker routine is a recording fake reached through its guest address.
ZRV_FAKE(marker_routine)

namespace {

constexpr uint32_t kMarkerRoutine = 0x80370800;

class Events : public Sequencer {
protected:
    void SetUp() override {
        Sequencer::SetUp();
        // The marker table holds guest addresses, so the fake must be registered under one before
        // a handler can call it.
        zrv::overlays::add_loaded_function(int32_t(kMarkerRoutine), marker_routine);
    }
    // Tells a jump from an event that leaves the pointer alone.
    bool moved(uint32_t ch) { return (m.bu(ch + kFlags) & kMoved) != 0; }
    // Counts from the start of the track data, the same base that labels use, so a jump to label
    // value 0x20 reads as 0x20.
    uint32_t script_offset(uint32_t ch) { return m.w(ch + kScript) - m.w(ch + kStart); }
};

// Labels 0 and 1 at offsets 0x10 and 0x20 of a script that the handlers
// read their operands from.
Script with_labels(std::initializer_list<uint8_t> event) {
    // A delta of 0 is one byte, which puts the event at offset 1, the value the tests hand to
    // at_event.
    Script s;
    s.d(0).e(event);
    s.labels = {0x10, 0x20};
    return s;
}

TEST_F(Events, CountedLoopJumpsThreeTimesForOperand2) {
    // The operands are counter 1, value 2 and label 1, low byte first. The unset counter (0xFF)
    // takes 2 and jumps, then 1 and 0 jump as well, which makes three jumps; a counter found at 0
    // falls through and stays 0.
    const uint32_t ch = start(0, with_labels({0x15, 1, 2, 1, 0}));
    const struct {
        bool jumps;
        uint8_t counter;
    } passes[] = {{true, 2}, {true, 1}, {true, 0}, {false, 0}, {false, 0}};
    for (const auto& pass : passes) {
        // Puts the pointer back on the event for every pass. A pass that falls through shows as
        // offset 1 with the delta still 0x55, while a jump clears the delta.
        at_event(ch, 1);
        c.call(func_8008FEA8, {ch});
        EXPECT_EQ(moved(ch), pass.jumps);
        EXPECT_EQ(script_offset(ch), pass.jumps ? 0x20u : 1u);
        EXPECT_EQ(m.w(ch + kDelta), pass.jumps ? 0u : 0x55u);
        EXPECT_EQ(m.bu(kCounters + 1), pass.counter);
    }
    // Event 0x17 resets the counter, and the loop starts over.
    m.w(kScripts + 0x100) = 0x17010000;  // event 0x17 with operand 1
    m.w(ch + kScript) = kScripts + 0x100;
    c.call(func_80090060, {ch});
    EXPECT_EQ(m.bu(kCounters + 1), 0xFF);
    at_event(ch, 1);
    c.call(func_8008FEA8, {ch});
    EXPECT_TRUE(moved(ch));
}

TEST_F(Events, ConditionalJumpOnAnUnsetSwitchSetsItAndJumpsEvenForZero) {
    // Switch 2 is unset, so it takes the value 0 and jumps to label 0. The second pass finds that
    // stored 0 and falls through: unset and zero are different states.
    const uint32_t ch = start(0, with_labels({0x14, 2, 0, 0, 0}));
    at_event(ch, 1);
    c.call(func_8008FDC8, {ch});
    EXPECT_TRUE(moved(ch));
    EXPECT_EQ(script_offset(ch), 0x10u);
    EXPECT_EQ(m.bu(kSwitches + 2), 0);
    at_event(ch, 1);
    c.call(func_8008FDC8, {ch});
    EXPECT_FALSE(moved(ch));
    // A set switch jumps and stays.
    m.bu(kSwitches + 2) = 3;
    // The pass before did not jump, so the pointer still rests on the event and needs no at_event.
    c.call(func_8008FDC8, {ch});
    EXPECT_TRUE(moved(ch));
    EXPECT_EQ(m.bu(kSwitches + 2), 3);
}

TEST_F(Events, SwitchAndCounterResetsAndSet) {
    const uint32_t ch = start(0, with_labels({0x16, 0xFF}));
    m.w(kSwitches) = 0x01020304;
    m.w(kCounters) = 0x01020304;
    m.w(kSwitches + 4) = 0x05050505;  // past the four switches
    at_event(ch, 1);
    c.call(func_8008FF94, {ch});
    EXPECT_EQ(m.w(kSwitches), 0xFFFFFFFFu);
    EXPECT_EQ(m.w(kSwitches + 4), 0x05050505u);
    // Turns the operand from 0xFF, which resets all four bytes, into index 2, so only the third
    // counter goes: 0x01020304 becomes 0x0102FF04.
    m.bu(m.w(ch + kScript) + 1) = 2;
    c.call(func_80090060, {ch});
    EXPECT_EQ(m.w(kCounters), 0x0102FF04u);
    // The set takes its index from byte 1, still 2, and its value from byte 2. The code byte is
    // still 0x16, but it does not pick the handler here.
    m.bu(m.w(ch + kScript) + 2) = 9;
    c.call(func_8009012C, {ch});
    EXPECT_EQ(m.bu(kCounters + 2), 9);
}

TEST_F(Events, LabelsOutsideTheTableDoNothing) {
    struct Case {
        zrv_func_t* handler;
        uint8_t code;
        bool label_at_3;
    };
    const Case cases[] = {{func_8008FDC8, 0x14, true}, {func_8008FEA8, 0x15, true}, {func_80090308, 0x1A, false},
                          {func_800904C0, 0x1B, false}, {func_80090A7C, 0x1F, false}, {func_80090B04, 0x20, false}};
    for (const Case& k : cases) {
        // With two labels, 2 is the first number past the table. 0xFFFF and 0x8000 are negative as
        // signed halfwords, so an upper bound checked with a signed compare would let them
        // through.
        for (uint16_t label : {uint16_t(0xFFFF), uint16_t(2), uint16_t(0x8000)}) {
            const uint32_t ch = start(0, Script());
            const uint32_t at = kScripts + 0x200;
            m.bu(at) = k.code;
            m.bu(at + 1) = 0;
            // Events 0x14 and 0x15 keep this as their value, after index 0 in byte 1; for the
            // others the label overwrites both bytes.
            m.bu(at + 2) = 5;
            m.bu(at + (k.label_at_3 ? 3 : 1)) = uint8_t(label);
            m.bu(at + (k.label_at_3 ? 4 : 2)) = uint8_t(label >> 8);
            // The empty script brings no labels, so the count is set by hand after start.
            m.hu(ch + kLabelCount) = 2;
            m.w(ch + kScript) = at;
            m.w(ch + kDelta) = 0x55;
            c.call(k.handler, {ch});
            EXPECT_EQ(m.w(ch + kScript), at) << std::hex << int(k.code) << " label " << label;
            EXPECT_EQ(m.w(ch + kDelta), 0x55u);
            EXPECT_FALSE(moved(ch));
            // 0x1A and 0x1F are calls, and a refused call must not leave a return address on the
            // stack.
            EXPECT_EQ(m.w(ch + kStackPointer), m.w(ch + kStackBase));
        }
    }
}

TEST_F(Events, CallAndReturnKeepTheirStackInBounds) {
    // d0 call(1) d7 vol ... the return lands on the volume after the delta.
    Script s;
    // Offsets: delta 0, call 1 to 3, delta 4, volume 5.
    s.d(0).e({0x1F, 1, 0}).d(7).e({0x0C, 1});
    s.labels = {0x10, 0x20};
    const uint32_t ch = start(0, s);
    const uint32_t base = m.w(ch + kStackBase);
    for (uint32_t i = 0; i < kStackEntries; ++i) {
        at_event(ch, 1);
        c.call(func_80090A7C, {ch});
        EXPECT_TRUE(moved(ch));
        EXPECT_EQ(script_offset(ch), 0x20u);
        // The call at offset 1 is 3 bytes long, so it pushes offset 4, where the stored delta
        // lies.
        EXPECT_EQ(m.w(base + 4 * i), m.w(ch + kStart) + 4) << "the address after the call event";
    }
    // Full: the call is stepped over and nothing is written past the end.
    m.w(base + 4 * kStackEntries) = 0xABCD;
    at_event(ch, 1);
    c.call(func_80090A7C, {ch});
    EXPECT_FALSE(moved(ch));
    EXPECT_EQ(m.w(ch + kStackPointer), base + 4 * kStackEntries);
    EXPECT_EQ(m.w(base + 4 * kStackEntries), 0xABCDu);

    for (uint32_t i = 0; i < kStackEntries; ++i) {
        // Starts from an offset unrelated to the call, so that landing on 5 can only come from the
        // popped address 4 plus the one-byte delta.
        at_event(ch, 0x20);
        c.call(func_80090B70, {ch});
        EXPECT_TRUE(moved(ch));
        EXPECT_EQ(script_offset(ch), 5u) << "the event after the stored delta";
        EXPECT_EQ(m.w(ch + kDelta), 0u);
    }
    // Empty: nothing is read below the base.
    at_event(ch, 0x20);
    c.call(func_80090B70, {ch});
    EXPECT_FALSE(moved(ch));
    EXPECT_EQ(m.w(ch + kStackPointer), base);
}

TEST_F(Events, AllChannelCallsJumpsAndReturnsUseEachChannelsOwnLabels) {
    Script s0, s1;
    s0.d(0).e({0x1A, 1, 0});
    s0.labels = {0x10, 0x20};
    s1.d(0).e({0x0C, 1});
    s1.labels = {0x30, 0x40};
    const uint32_t a = start(0, s0), b = start(1, s1);
    // 0xFF marks an empty position. Channel 0 moves to the last one, so the walk has to step over
    // gaps to reach both channels.
    m.bu(kIndex) = 0xFF;  // positions: 255, 1, 255, 0
    m.bu(kIndex + 1) = 1;
    m.bu(kIndex + 3) = 0;
    m.hu(kDirectory) = 4;  // the bank entry's tracks: all four positions
    at_event(a, 1);
    c.call(func_80090308, {a});
    EXPECT_EQ(script_offset(a), 0x20u);
    EXPECT_EQ(script_offset(b), 0x40u);
    EXPECT_EQ(m.w(m.w(a + kStackBase)), m.w(a + kStart) + 4);
    // Channel b rests at offset 1 on a two-byte volume event, yet it pushes 1 + 3 = 4, because the
    // length added is that of the caller's 0x1A.
    EXPECT_EQ(m.w(m.w(b + kStackBase)), m.w(b + kStart) + 4) << "each pushes its own pointer + the call's length";
    EXPECT_TRUE(moved(a) && moved(b));

    // The all-channel return takes the popped address as it is.
    m.w(a + kScript) = kScripts + 0x300;
    m.bu(kScripts + 0x300) = 0x1C;
    c.call(func_80090650, {a});
    EXPECT_EQ(script_offset(a), 4u);
    EXPECT_EQ(script_offset(b), 4u);
    EXPECT_EQ(m.w(a + kStackPointer), m.w(a + kStackBase));

    m.w(a + kScript) = kScripts + 0x300;
    m.bu(kScripts + 0x300) = 0x1B;
    m.bu(kScripts + 0x301) = 0;
    m.bu(kScripts + 0x302) = 0;
    c.call(func_800904C0, {a});
    EXPECT_EQ(script_offset(a), 0x10u);
    EXPECT_EQ(script_offset(b), 0x30u);
}

TEST_F(Events, TempoEventsRecomputeTheRate) {
    Script s;
    s.d(0).e({0x19, 150, 0});
    const uint32_t a = start(0, s), b = start(1, Script().d(0).e({0x22}));
    m.hu(b + kTimebase) = 96;
    at_event(a, 1);
    c.call(func_8009016C, {a});
    EXPECT_EQ(m.hu(a + kTempo), 150);
    // Rates are 16.16 fixed point: 163840 is 2.5 track ticks per driver tick, 131072 is 2.0. The
    // new tempo reaches both channels, but b's timebase of 96 gives it the lower rate.
    EXPECT_EQ(m.w(a + kRate), 163840u);
    EXPECT_EQ(m.w(b + kRate), 131072u);
    m.bu(m.w(a + kScript)) = 0x1E;
    // Only the low tempo byte changes; the high byte is still 0 from the first event. Going from
    // 150 to 60 takes the rate from 2.5 to 1.0.
    m.bu(m.w(a + kScript) + 1) = 60;
    c.call(func_80090A18, {a});
    EXPECT_EQ(m.w(a + kRate), 65536u);
    EXPECT_EQ(m.hu(b + kTempo), 150) << "0x1E changes this channel only";
}

TEST_F(Events, MarkerCallsTheMatchingEnabledEntry) {
    const uint32_t ch = start(0, with_labels({0x13, 7, 0x34, 0xF2}));
    // The first word holds an enabled byte, the id and a halfword for the last value; the second
    // holds the routine. The middle entry has id 7 but is disabled, so the search must pass it and
    // call the third.
    const uint32_t entries[][2] = {{0x01050000, kMarkerRoutine}, {0x00070000, kMarkerRoutine},
                                   {0x01070000, kMarkerRoutine}};
    for (uint32_t i = 0; i < 3; ++i) {
        m.w(kMarkers + 8 * i) = entries[i][0];
        m.w(kMarkers + 8 * i + 4) = entries[i][1];
    }
    struct Case {
        uint8_t enabled, id;
        bool called;
    };
    // With one enabled entry counted, the search gives up after the first.
    const Case cases[] = {{2, 7, true}, {2, 9, false}, {1, 7, false}, {0, 5, false}};
    for (const Case& k : cases) {
        fakes().reset();
        m.hu(kMarkers + 16 + 2) = 0;
        m.bu(kDriver + 9) = k.enabled;
        m.bu(m.w(ch + kScript) + 1) = k.id;
        c.call(func_8008FCA4, {ch});
        const auto calls = fakes().calls_of("marker_routine");
        ASSERT_EQ(calls.size(), k.called ? 1u : 0u) << int(k.enabled) << " " << int(k.id);
        if (k.called) {
            EXPECT_EQ(calls[0].a[0], 7u);
            // The value bytes 0x34, 0xF2 make 0xF234, which is negative as a halfword; the table
            // entry keeps the 16 bits.
            EXPECT_EQ(calls[0].a[1], 0xFFFFF234u) << "the value sign-extended";
            EXPECT_EQ(m.hu(kMarkers + 16 + 2), 0xF234);
        } else {
            EXPECT_EQ(m.hu(kMarkers + 16 + 2), 0);
        }
    }
}

TEST_F(Events, EndOfTrackRestartsALoopPastSixteenTicksElseStops) {
    struct Case {
        uint8_t flags;
        uint32_t tick;
        bool restarts;
    };
    const Case cases[] = {{kLoops, 16, true}, {kLoops, 15, false}, {0, 100, false}};
    for (const Case& k : cases) {
        const uint32_t ch = start(0, Script().d(9).e({0x0C, 1}).d(0).e({0x22}), k.flags);
        m.w(ch + kTick) = k.tick;
        at_event(ch, 3);
        c.call(func_80090BCC, {ch});
        EXPECT_TRUE(moved(ch));
        EXPECT_EQ((m.bu(ch + kFlags) & kStopped) != 0, !k.restarts);
        if (k.restarts) {
            // A restart goes back to the first event and reads its delta of 9 again, but the tick
            // count runs on.
            EXPECT_EQ(script_offset(ch), 1u);
            EXPECT_EQ(m.w(ch + kDelta), 9u);
            EXPECT_EQ(m.w(ch + kTick), k.tick);
        } else {
            EXPECT_EQ(m.bu(kPlayers + 1), 0);
        }
        // Clears the counts of the player, the driver and the bank entry, so that the next case
        // starts its channel from zero.
        m.bu(kPlayers + 4) = 0;
        m.bu(kPlayers + 5) = 0;
        m.bu(kDriver + 5) = 0;
        m.hu(kDirectory) = 0;
    }
}

TEST_F(Events, StopFreesAChannelItsPlayerLetGo) {
    const uint32_t a = start(0, Script()), b = start(1, Script());
    m.bu(kPlayers + 1) = 1;
    m.bu(a + kFlags) |= kEndSet;
    c.call(func_8008FA5C, {a});  // allocated: stopped, kept
    // Stopping also drops kEndSet, which was set above.
    EXPECT_EQ(m.bu(a + kFlags), kInUse | kAllocated | kStopped | 0x01);
    EXPECT_EQ(m.bu(kPlayers + 5), 1);
    EXPECT_EQ(m.bu(kPlayers + 1), 1);
    EXPECT_EQ(m.bu(kIndex), 0);

    // Without kAllocated a channel is given back as soon as it stops, so its index position
    // returns to 0xFF.
    for (uint32_t ch : {a, b}) m.bu(ch + kFlags) &= uint8_t(~kAllocated);
    c.call(func_8008FA5C, {b});
    EXPECT_EQ(m.bu(kPlayers + 5), 0);
    EXPECT_EQ(m.bu(kPlayers + 1), 0) << "the last playing channel stopped";
    EXPECT_EQ(m.bu(kIndex + 1), 0xFF);
    EXPECT_EQ(m.bu(b + kFlags) & kInUse, 0);
    EXPECT_EQ(m.bu(kDriver + 5), 1);
    EXPECT_EQ(m.bu(kPlayers + 4), 1);
    // Bit 31 is the in-use bit. It stays while a still belongs to the player, so the top two bits
    // read 3 here and 1 once a is freed.
    EXPECT_EQ(m.w(kPlayers) >> 30, 3u);
    c.call(func_8008FA5C, {a});  // already stopped: only freed
    EXPECT_EQ(m.bu(kPlayers + 5), 0);
    EXPECT_EQ(m.bu(kIndex), 0xFF);
    EXPECT_EQ(m.bu(kPlayers + 4), 0);
    EXPECT_EQ(m.w(kPlayers) >> 30, 1u) << "the player's in-use bit goes with its last channel";
    EXPECT_EQ(m.bu(kDriver + 4), 0);
    EXPECT_EQ(m.bu(kDriver + 5), 0);
}

TEST_F(Events, StopAllStopsThePlayersChannelsAndMarksTheCaller) {
    const uint32_t a = start(0, Script().d(0).e({0x1D})), b = start(1, Script());
    c.call(func_80090788, {a});
    EXPECT_NE(m.bu(a + kFlags) & kStopped, 0);
    EXPECT_NE(m.bu(b + kFlags) & kStopped, 0);
    // Only the channel that runs the event is marked as moved; b is just stopped.
    EXPECT_TRUE(moved(a));
    EXPECT_FALSE(moved(b));
    EXPECT_EQ(m.bu(kPlayers + 1), 0);
}

TEST_F(Events, Class0KeepsTheChannelsParameters) {
    const uint32_t ch = start(0, with_labels({0x07, 0x34, 0x12}));
    EXPECT_EQ(c.call(func_8008FBE0, {ch}), 0x1234u);
    // The operand reads as 0x1234, but the program keeps only its low byte, while the bend below
    // keeps the whole halfword.
    EXPECT_EQ(m.hu(ch + kProgram), 0x34);
    c.call(func_8008FC10, {ch});
    EXPECT_EQ(m.hu(ch + kBend), 0x1234);
    c.call(func_8008FC44, {ch});
    EXPECT_EQ(m.bu(ch + kVolume), 0x34);
    c.call(func_8008FC60, {ch});
    EXPECT_EQ(m.bu(ch + kPan), 0x34);
    EXPECT_EQ(m.w(0x800F7CC8), kChannels);
    EXPECT_EQ(m.w(0x800F7CCC), kPlayers);
    EXPECT_EQ(m.w(0x800F7CD0), kDriver);
    EXPECT_EQ(m.bu(0x800F7CC4), 4);
}

}  // namespace
